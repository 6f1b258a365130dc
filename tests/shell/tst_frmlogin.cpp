/*
 * Drives the sign-in window and its password dialog with simulated typing and clicks, then checks
 * the message boxes, the signed-in user name and the stored rows. Most tests build a Session,
 * which prepares a database and Connect.ini, loads the window and shows it; those about a broken
 * start build the pieces by hand. Message boxes and program ends go into recorders, so a test can
 * run on past a refusal or an exit. The current user and the main connection are globals shared by
 * the tests, so a Session clears the name before it loads the window.
 */
#include "shell/frmLogin.h"
#include "shell/frmMainten.h"
#include "shell/frmPSW.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/passwordhash.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::ProgramRecorder;
using testsupport::TestDatabase;
using testsupport::typeText;

namespace {

// The same text answers a wrong password, a user deleted meanwhile and an empty selection, so the
// tests below compare against it in all three cases.
const QString kWrong = QStringLiteral("密码错误，请重新输入!");
const QString kFourth = QStringLiteral("口令不正确，重试次数超 3 次，系统将退出！");

// Users whose names and passwords hold what users do type.
void addUsers(const TestDatabase &db)
{
    // Three rows are added here. Together with the administrator, who is already in the database,
    // they make the four users that later tests count.
    db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (?, ?, ?)"),
            {2, QStringLiteral("O'Neil"), hashPassword(QStringLiteral("a'b\"c"))});
    // This password is stored as plain text on purpose: it lets a test watch the row being changed
    // to a hash at sign-in.
    db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (?, ?, ?)"),
            {3, QStringLiteral("x' or 1=1"), QStringLiteral("plain")});
    db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (?, ?, ?)"),
            {4, QStringLiteral("张三"), hashPassword(QStringLiteral("口令四个"))});
}

// The window is declared last, so it is destroyed first, while the database and the recorders it
// may still use exist.
struct Session {
    TestDatabase db;
    MsgBoxRecorder boxes;
    ProgramRecorder program;
    std::unique_ptr<frmLogin> login;

    // The users and the ini file must be in place before start(), because loading the window reads
    // both. Passing false for either leaves that part out.
    explicit Session(bool withUsers = true, bool withIni = true)
    {
        if (withUsers)
            addUsers(db);
        if (withIni)
            db.writeConnectIni();
        strCurUser.clear();
        start();
    }
    // Kept apart from the constructor so that a test can change the database and load a fresh
    // window. The window is made active because the focus checks rely on
    // QApplication::focusWidget().
    void start()
    {
        login.reset(new frmLogin);
        login->Form_Load();
        login->show();
        QApplication::setActiveWindow(login.get());
    }
    // A successful sign-in leaves a main window that Session does not own. It is deleted here,
    // before the members go, so that the next test does not find it.
    ~Session()
    {
        if (frmMainten::instance())
            delete frmMainten::instance();
    }
    // findText gives -1 for a name that is not listed, and setting that index leaves nothing
    // selected.
    void choose(const QString &user) { login->Combo1->setCurrentIndex(login->Combo1->findText(user)); }
    void signIn(const QString &user, const QString &password)
    {
        // The user is chosen first and the field emptied after that, so text left by an earlier
        // try cannot join the new password. The click is handled before mouseClick returns, so
        // callers can check results at once.
        choose(user);
        login->txtPassword->clear();
        typeText(login->txtPassword, password);
        QTest::mouseClick(login->cmdok, Qt::LeftButton);
    }
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Every test makes its own database, so none depends on rows another has changed.
class TstFrmLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsUsersAndSignsIn()
    {
        Session s;
        QCOMPARE(s.login->windowTitle(), QStringLiteral("Pelora(B) Pelora"));
        QStringList users;
        for (int i = 0; i < s.login->Combo1->count(); ++i)
            users << s.login->Combo1->itemText(i);
        // Both lists are sorted before the comparison, so the test fixes which names are offered
        // but not their order.
        users.sort();
        QStringList expected{QStringLiteral("O'Neil"), QStringLiteral("x' or 1=1"), QStringLiteral("张三"), kAdminUser};
        expected.sort();
        QCOMPARE(users, expected);
        QCOMPARE(s.login->Combo1->currentIndex(), 0);

        // The blanks around the password are part of what is typed, and the sign-in must still
        // succeed without a box.
        s.signIn(kAdminUser, QStringLiteral("  admin-pw "));
        QVERIFY(s.boxes.calls.isEmpty());
        QCOMPARE(strCurUser, kAdminUser);
        QVERIFY(frmMainten::instance());
        QVERIFY(frmMainten::instance()->isVisible());
        QCOMPARE(frmMainten::instance()->windowTitle(), QStringLiteral("Pelora(B)"));
        QVERIFY(!s.login->isVisible());
        // Signing in hides this window and shows the main one. That handover must not count as
        // ending the program.
        QCOMPARE(s.program.ends, 0);
    }

    // Each row gives a user, the typed text and whether it is accepted. The quotes and SQL
    // fragments must be treated as plain data: they work where they are the real name or password
    // and open nothing elsewhere.
    void signInWithTypedText_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("quotes in name and password") << "O'Neil" << "a'b\"c" << true;
        QTest::newRow("sql in the name, plain row") << "x' or 1=1" << "plain" << true;
        QTest::newRow("sql as the password") << "O'Neil" << "' or '1'='1" << false;
        QTest::newRow("chinese password") << "张三" << "口令四个" << true;
        QTest::newRow("case matters") << "x' or 1=1" << "PLAIN" << false;
        QTest::newRow("200 characters") << "张三" << QString(200, u'口') << false;
    }
    void signInWithTypedText()
    {
        QFETCH(QString, user);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        Session s;
        s.signIn(user, typed);
        QVERIFY(s.login->txtPassword->text().size() <= 20);
        // A refused try must leave the global name empty, as Session set it.
        QCOMPARE(strCurUser, accepted ? user : QString());
        QCOMPARE(s.boxes.texts(), accepted ? QStringList() : QStringList{kWrong});
        // Still the same four users, so no typed text has added or removed a row.
        QCOMPARE(s.db.scalar(QStringLiteral("select count(*) from qx_yh")).toInt(), 4);
        // A plain row is given its hash at the first sign-in it lets through.
        const QString stored = s.db.scalar(QStringLiteral("select mm from qx_yh where yhm=?"), {user}).toString();
        if (user == QStringLiteral("x' or 1=1")) {
            // "plain" is accepted and its row becomes a hash, while "PLAIN" is refused and the row
            // stays as it was. The next check holds in both cases because passwordMatches also
            // takes a stored plain password.
            QCOMPARE(isHashedPassword(stored), accepted);
            QVERIFY(passwordMatches(QStringLiteral("plain"), stored));
        }
    }

    // Each of the first three failures shows one box, keeps the chosen user, empties the field and
    // puts the focus back in it, so the next try can be typed straight away.
    void threeTriesThenTheEnd()
    {
        Session s;
        s.choose(QStringLiteral("张三"));
        for (int i = 1; i <= 3; ++i) {
            typeText(s.login->txtPassword, QStringLiteral("wrong"));
            QTest::mouseClick(s.login->cmdok, Qt::LeftButton);
            QCOMPARE(s.boxes.calls.size(), i);
            QCOMPARE(s.boxes.last(), kWrong);
            QCOMPARE(s.boxes.calls.last().icon(), int(platform::vbInformation));
            QCOMPARE(s.login->Combo1->currentText(), QStringLiteral("张三"));
            QVERIFY(s.login->txtPassword->text().isEmpty());
            QCOMPARE(QApplication::focusWidget(), s.login->txtPassword);
            QVERIFY(s.login->isEnabled());
        }
        // The fourth press ends the program, even with the right password.
        typeText(s.login->txtPassword, QStringLiteral("口令四个"));
        // The tries are counted before the password is looked at, which is why the correct
        // password does not help here.
        QTest::keyClick(s.login->txtPassword, Qt::Key_Return);
        QCOMPARE(s.boxes.last(), kFourth);
        QCOMPARE(s.boxes.calls.last().icon(), int(platform::vbExclamation));
        QCOMPARE(s.program.ends, 1);
        QVERIFY(strCurUser.isEmpty());
    }

    void enterSignsIn()
    {
        Session s;
        s.choose(QStringLiteral("张三"));
        // The stored hash was made without the leading blank, so this passes only if that blank is
        // ignored.
        typeText(s.login->txtPassword, QStringLiteral(" 口令四个"));
        QTest::keyClick(s.login->txtPassword, Qt::Key_Return);
        QCOMPARE(strCurUser, QStringLiteral("张三"));
    }

    // The name stays in the list because the list was filled before the row was deleted. The
    // lookup at sign-in then finds no row and answers as for a wrong password.
    void deletedUserIsRefused()
    {
        Session s;
        s.db.exec(QStringLiteral("delete from qx_yh where yhm='张三'"));
        s.signIn(QStringLiteral("张三"), QStringLiteral("口令四个"));
        QCOMPARE(s.boxes.texts(), QStringList{kWrong});
        QVERIFY(strCurUser.isEmpty());
    }

    // A missing file is reported but does not end the program: the window stays with an empty
    // list, and its presses are still counted as tries.
    void missingConnectIni()
    {
        Session s(true, false);
        QCOMPARE(s.boxes.texts(), QStringList{QStringLiteral("配置文件 Connect.ini 已经被破坏，请与软件供应商联系！")});
        QCOMPARE(s.program.ends, 0);
        QCOMPARE(s.login->Combo1->count(), 0);
        // Dropping the box from loading makes the count below cover the presses alone: three
        // presses with two boxes each give 6.
        s.boxes.clear();
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(s.login->cmdok, Qt::LeftButton);
        // Each press: the lookup's own error, then the refusal.
        QCOMPARE(s.boxes.calls.size(), 6);
        QCOMPARE(s.boxes.texts().at(0), QStringLiteral("对象关闭时，不允许操作。"));
        QCOMPARE(s.boxes.texts().at(1), kWrong);
        QTest::mouseClick(s.login->cmdok, Qt::LeftButton);
        QCOMPARE(s.boxes.last(), kFourth);
        QCOMPARE(s.program.ends, 1);
    }

    // Here the file exists but cannot be used, and unlike a missing file this ends the program
    // after a single box.
    void badConnectIniEndsProgram_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file") << QByteArray() << "输入超出文件尾";
        // A good connection string on the second line does not help, since the first line is the
        // one that counts.
        QTest::newRow("empty first line") << QByteArray("\nDriver=SQLite;Database=x.db\n") << "没有指定数据库驱动程序";
        QTest::newRow("garbage") << QByteArray("\xff\xfe garbage \x01\n") << "连接字符串格式不正确";
        QTest::newRow("no such file") << QByteArray("Driver=SQLite;Database=missing.db\n") << "数据库文件不存在";
        QTest::newRow("unreachable server")
            << QByteArray("Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;Uid=pelora\n") << "";
    }
    void badConnectIniEndsProgram()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        TestDatabase db;
        db.writeConnectIni(content);
        MsgBoxRecorder boxes;
        ProgramRecorder program;
        frmLogin login;
        login.Form_Load();
        QCOMPARE(program.ends, 1);
        QCOMPARE(boxes.calls.size(), 1);
        QVERIFY2(boxes.last().contains(message) && !boxes.last().isEmpty(), qPrintable(boxes.last()));
        QCOMPARE(boxes.calls[0].icon(), int(platform::vbInformation));
        QVERIFY(!cnMain().isOpen());
        // The failed start must also restore the cursor; an override left behind would show in the
        // whole application.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // The connection itself opens here; it is the missing user table that ends the program.
    void missingTablesEndProgram()
    {
        TestDatabase db;
        db.exec(QStringLiteral("drop table qx_yh"));
        db.writeConnectIni();
        MsgBoxRecorder boxes;
        ProgramRecorder program;
        frmLogin login;
        login.Form_Load();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("数据库格式不对或数据遭到破坏,请与系统管理员联系!")});
        QCOMPARE(program.ends, 1);
    }

    void noUsersRefusesEveryTry()
    {
        Session s(false);
        s.db.exec(QStringLiteral("delete from qx_yh"));
        // The first window had already loaded the administrator. It is dropped and the connection
        // closed, so that start() connects and reads the now empty table.
        s.login.reset();
        cnMain().Close();
        s.start();
        QCOMPARE(s.login->Combo1->count(), 0);
        QCOMPARE(s.login->Combo1->currentIndex(), -1);
        QTest::mouseClick(s.login->cmdok, Qt::LeftButton);
        QCOMPARE(s.boxes.texts(), QStringList{kWrong});
    }

    void cancelEndsProgram()
    {
        Session s;
        QTest::mouseClick(s.login->cmdcancel, Qt::LeftButton);
        QCOMPARE(s.program.ends, 1);
    }

    // The password dialog, opened from the sign-in window's button.
    void passwordDialogChangesPassword()
    {
        Session s;
        s.choose(QStringLiteral("张三"));
        QTest::mouseClick(s.login->txtPassword, Qt::LeftButton);
        typeText(s.login->txtPassword, QStringLiteral("bad"));
        QTest::mouseClick(s.login->cmdok, Qt::LeftButton); // one try used
        QCOMPARE(s.login->tries(), 1);
        bool driven = false;
        // The click on SSCommand1 does not return while the dialog is open, so the steps are
        // queued beforehand and run inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<frmPSW *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            // Whatever fails below, the modal loop must end.
            auto closer = qScopeGuard([dlg] { if (dlg->isVisible()) dlg->reject(); });
            QApplication::setActiveWindow(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("设置口令"));
            typeText(dlg->txtOldPW, QStringLiteral("口令四个"));
            typeText(dlg->txtNewPW, QStringLiteral("n'ew"));
            QTest::keyClick(dlg->txtNewPW, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), dlg->txtConfr);
            typeText(dlg->txtConfr, QStringLiteral("n'ew"));
            QTest::keyClick(dlg->txtConfr, Qt::Key_Return);
            // A failed check in the lambda leaves only the lambda. This flag, tested after the
            // click, shows that the steps ran to their end.
            driven = true;
        });
        QTest::mouseClick(s.login->SSCommand1, Qt::LeftButton);
        QVERIFY(driven);
        QCOMPARE(s.login->strUser, QStringLiteral("张三"));
        QCOMPARE(s.boxes.last(), QStringLiteral("恭喜，密码修改成功！"));
        QVERIFY(!QApplication::activeModalWidget());
        const QString stored = s.db.scalar(QStringLiteral("select mm from qx_yh where yhm=?"), {QStringLiteral("张三")}).toString();
        QVERIFY(isHashedPassword(stored));
        QCOMPARE(s.login->tries(), 1); // the dialog is no try
        s.signIn(QStringLiteral("张三"), QStringLiteral("n'ew"));
        QCOMPARE(strCurUser, QStringLiteral("张三"));
    }

    // Wrong old passwords and mismatched new ones are counted apart: two of the first and three of
    // the second leave the dialog open, though that makes five failures. The checks run in the
    // order length, old password, match.
    void passwordDialogCounters()
    {
        Session s;
        s.choose(QStringLiteral("张三"));
        s.login->strUser = QStringLiteral("张三");
        // The dialog is shown rather than run modally, so the test can press its button directly
        // without a timer.
        frmPSW dlg(s.login.get(), s.login->strUser);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        auto press = [&](const QString &oldPw, const QString &newPw, const QString &confirm) {
            for (QLineEdit *e : {dlg.txtOldPW, dlg.txtNewPW, dlg.txtConfr})
                e->clear();
            typeText(dlg.txtOldPW, oldPw);
            typeText(dlg.txtNewPW, newPw);
            typeText(dlg.txtConfr, confirm);
            // Emptied just before the click, so the text returned belongs to this press.
            s.boxes.clear();
            QTest::mouseClick(dlg.Command1, Qt::LeftButton);
            return s.boxes.last();
        };
        const QString wrongOld = QStringLiteral("旧密码错误，请重新输入！");
        const QString mismatch = QStringLiteral("新密码和确认密码不相同，请重新输入！");
        // Length first: five Chinese characters are 10 bytes, and no try.
        QCOMPARE(press(QStringLiteral("x"), QStringLiteral("五个汉字啊"), QString()), QStringLiteral("新密码不能超过 8 个字符!"));
        QCOMPARE(QApplication::focusWidget(), dlg.txtNewPW);
        // Four Chinese characters are 8 bytes and just fit, so the check moves on to the
        // confirmation, whose 9 digits are too many.
        QCOMPARE(press(QStringLiteral("x"), QStringLiteral("四个汉字"), QStringLiteral("123456789")),
                 QStringLiteral("确认密码不能超过 8 个字符!"));
        QCOMPARE(press(QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b")), wrongOld); // wrong old wins
        QCOMPARE(QApplication::focusWidget(), dlg.txtOldPW);
        QCOMPARE(press(QStringLiteral("y"), QStringLiteral("a"), QStringLiteral("a")), wrongOld);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(press(QStringLiteral("口令四个"), QStringLiteral("a"), QStringLiteral("b")), mismatch);
            QCOMPARE(QApplication::focusWidget(), dlg.txtNewPW);
        }
        QVERIFY(dlg.isVisible());
        // Everything typed is right this time, but three mismatches have used up the tries. The
        // dialog closes and the old password stays valid.
        QCOMPARE(press(QStringLiteral("口令四个"), QStringLiteral("a"), QStringLiteral("a")),
                 QStringLiteral("新密码和确认密码输入错误超过 3 次，将退出密码修改！"));
        QVERIFY(!dlg.isVisible());
        QVERIFY(passwordMatches(QStringLiteral("口令四个"),
                                s.db.scalar(QStringLiteral("select mm from qx_yh where yhm=?"), {QStringLiteral("张三")}).toString()));

        frmPSW again(s.login.get(), s.login->strUser); // a new dialog counts from 0
        again.show();
        QApplication::setActiveWindow(&again);
        for (int i = 0; i < 3; ++i) {
            typeText(again.txtOldPW, QStringLiteral("z"));
            QTest::mouseClick(again.Command1, Qt::LeftButton);
        }
        s.boxes.clear();
        // setText replaces whatever the earlier presses left in the field, so the old password is
        // exactly right and only the counter can refuse it.
        again.txtOldPW->setText(QStringLiteral("口令四个"));
        QTest::mouseClick(again.Command1, Qt::LeftButton);
        QCOMPARE(s.boxes.last(), QStringLiteral("旧密码输入错误超过 3 次，将退出密码修改！"));
        QVERIFY(!again.isVisible());
    }

    // The new password and its confirmation are left blank, which is accepted, and the user can
    // then sign in with nothing typed.
    void passwordDialogEmptyPassword()
    {
        Session s;
        s.login->strUser = QStringLiteral("O'Neil");
        frmPSW dlg(s.login.get(), s.login->strUser);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        typeText(dlg.txtOldPW, QStringLiteral("a'b\"c"));
        QTest::mouseClick(dlg.Command1, Qt::LeftButton);
        QCOMPARE(s.boxes.last(), QStringLiteral("恭喜，密码修改成功！"));
        s.signIn(QStringLiteral("O'Neil"), QString());
        QCOMPARE(strCurUser, QStringLiteral("O'Neil"));
    }
};

// Supplies main() with a QApplication. The moc output is included after it because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TstFrmLogin)
#include "tst_frmlogin.moc"
