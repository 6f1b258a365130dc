// pelora-setupdb: creates a new Pelora database from the schema and seed rows.
//
//   pelora-setupdb "Driver=SQLite;Database=pelora.db"
//   pelora-setupdb "Driver=PostgreSQL;Server=db.example;Port=5432;Database=pelora;Uid=pelora"
//
// The administrator's initial password comes from PELORA_ADMIN_PASSWORD, or
// is asked for on the terminal. A relative SQLite path is taken from the
// folder of this program, which is the folder of pelora.

#include "database/dbsetup.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

QString readHidden(const char *prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (tty)
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fputs("\n", stderr);
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args.at(1).startsWith(QLatin1String("-"))) {
        err << "用法：pelora-setupdb \"Driver=SQLite;Database=pelora.db\"\n"
               "      pelora-setupdb \"Driver=PostgreSQL;Server=HOST;Port=5432;Database=pelora;Uid=USER\"\n"
               "管理员“系统管理员”的初始密码取自环境变量 PELORA_ADMIN_PASSWORD，未设置时在终端上询问。\n";
        return 2;
    }
    QString password = qEnvironmentVariable("PELORA_ADMIN_PASSWORD");
    if (!qEnvironmentVariableIsSet("PELORA_ADMIN_PASSWORD")) {
        if (!isatty(STDIN_FILENO)) {
            err << "请在环境变量 PELORA_ADMIN_PASSWORD 中给出管理员的初始密码。\n";
            return 2;
        }
        password = readHidden("管理员“系统管理员”的初始密码：");
        if (readHidden("再输入一次：") != password) {
            err << "两次输入的密码不相同，数据库未创建。\n";
            return 2;
        }
    }
    // The sign-in box takes at most 20 characters: a longer password could
    // never be typed there.
    if (password.trimmed().size() > 20) {
        err << "密码不能超过 20 个字符，数据库未创建。\n";
        return 2;
    }
    try {
        dbsetup::createDatabase(args.at(1), password);
    } catch (const dbsetup::SetupError &e) {
        err << e.message() << "\n";
        return 1;
    } catch (const std::exception &e) {
        err << QString::fromLocal8Bit(e.what()) << "\n";
        return 1;
    }
    err << "数据库已创建。\n";
    return 0;
}
