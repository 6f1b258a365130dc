#pragma once
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

namespace pelora {

// The About box: the program, what it serves, and the maker's mail and web
// addresses (settings "about/mail" and "about/web"), opened by the desktop.
// One instance, separate from the main window and not modal.
class frmAbout : public QWidget {
    Q_OBJECT
public:
    // Shows the one About box, creating it when none is open.
    static frmAbout *showAbout();
    static frmAbout *instance();

    static QString mailAddress();
    static QString webAddress();

    QGroupBox *frame;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
    QPushButton *cmdok;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmAbout();
};

} // namespace pelora
