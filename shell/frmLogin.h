#pragma once
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pelora {

// The sign-in window: the program starts here. It opens the one connection
// from connect.ini, lists the users, and on a right password opens the main
// window. Three wrong tries are allowed; the fourth press of OK ends the
// program.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    // Reads connect.ini, opens the connection, lists the users. Call once,
    // before showing the window.
    void Form_Load();

    // The user whose password the password dialog changes.
    QString strUser;
    int tries() const { return m_tries; }

    QGroupBox *SSFrame1;
    QLabel *lblLabels[2];
    QComboBox *Combo1;
    QLineEdit *txtPassword;
    QLabel *Image5;
    QLabel *Image3;
    QPushButton *cmdok;
    QPushButton *cmdcancel;
    QPushButton *SSCommand1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadUser();
    void cmdok_Click();
    void cmdcancel_Click();
    void SSCommand1_Click();

    qint16 m_tries = 0;
    bool m_waitCursor = false;
    void showWait();
    void restoreCursor();
};

} // namespace pelora
