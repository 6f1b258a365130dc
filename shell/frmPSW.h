#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pelora {

// Changes the password of the user chosen in the sign-in window (`user`). The old
// password must be known; three wrong old passwords, or three mismatches of
// the new password and its confirmation, close the dialog.
class frmPSW : public QDialog {
    Q_OBJECT
public:
    frmPSW(QWidget *parent, QString user);

    QLabel *Label1[3];
    QLineEdit *txtOldPW;
    QLineEdit *txtNewPW;
    QLineEdit *txtConfr;
    QPushButton *Command1;
    QPushButton *Command2;

private:
    void Command1_Click();
    QString m_user;
    qint16 m_wrongOld = 0;
    qint16 m_mismatch = 0;
};

} // namespace pelora
