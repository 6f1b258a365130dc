/*
 * Runs the Qt event loop from the login window, heap-allocated because WA_DeleteOnClose deletes it
 * on closing.
 */
#include "shell/appsetup.h"
#include "shell/frmLogin.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    pelora::setupApplication(app);
    auto *login = new pelora::frmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->Form_Load();
    login->show();
    return app.exec();
}
