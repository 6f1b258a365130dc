/*
 * Checks password hashing, access levels, password lookup and password change. Apart from the
 * hashing and unreachable-database tests, each case builds its own database, adds the same users
 * and opens the shared main connection, which the functions under test use without being handed
 * one. A message box recorder is in place before those calls, so a case can also tell a quiet
 * answer from a reported failure.
 */
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/passwordhash.h"
#include "shell/helpers/passwordstore.h"
#include "support/testsupport.h"

#include <QTest>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::TestDatabase;

namespace {
// A user with a plain-text password, as older databases hold them, and one
// with a hashed password; levels for codes 1 and 2.
void addUsers(const TestDatabase &db)
{
    // The trailing blank is deliberate: lookup has to return the text trimmed, and a change has to
    // accept the old password despite it.
    db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (2, '张三', 'Ab1 ')"));
    db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (3, ?, ?)"),
            {QStringLiteral("李四"), hashPassword(QStringLiteral("it's"))});
    // A row with a Null password, to keep apart from a user with no row at all.
    db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (4, '王五', null)"));
    // The last row stores level 0 outright, so that a stored 0 and a missing row can both be
    // checked to give 0.
    db.exec(QStringLiteral("insert into qx_qx (yhid, mkdh, qyz) values (2, 1, 1), (2, 2, 2), (3, 1, 0)"));
}
} // namespace

class TstPasswordStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hashing()
    {
        const QString h = hashPassword(QStringLiteral(" 密码 "));
        QVERIFY(isHashedPassword(h));
        QVERIFY(!h.contains(QStringLiteral("密码")));
        QVERIFY(h != hashPassword(QStringLiteral("密码"))); // salted
        QVERIFY(passwordMatches(QStringLiteral("密码"), h));
        QVERIFY(passwordMatches(QStringLiteral("  密码"), h));
        QVERIFY(!passwordMatches(QStringLiteral("密"), h));
        // A stored value that is not a hash is compared as text: outer blanks are ignored, case
        // counts.
        QVERIFY(passwordMatches(QStringLiteral("Ab1"), QStringLiteral(" Ab1 ")));
        QVERIFY(!passwordMatches(QStringLiteral("ab1"), QStringLiteral("Ab1")));
        QVERIFY(passwordMatches(QString(), hashPassword(QString())));
    }

    void getQx_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("level");
        QTest::newRow("admin any code") << "系统管理员" << 17 << 2;
        QTest::newRow("admin needs no row") << "系统管理员" << 99 << 2;
        QTest::newRow("read-only") << "张三" << 1 << 1;
        QTest::newRow("read-write") << "张三" << 2 << 2;
        QTest::newRow("trimmed name") << " 张三 " << 2 << 2;
        QTest::newRow("no row") << "张三" << 3 << 0;
        QTest::newRow("level 0") << "李四" << 1 << 0;
        QTest::newRow("unknown user") << "x' or '1'='1" << 1 << 0;
        // Full access without a row depends on the exact name: one leading blank gives 0 instead
        // of 2, though blanks around an ordinary name are ignored.
        QTest::newRow("admin name is not trimmed") << " 系统管理员" << 5 << 0;
    }
    void getQx()
    {
        QFETCH(QString, user);
        QFETCH(int, code);
        QFETCH(int, level);
        TestDatabase db;
        addUsers(db);
        db.openMain();
        MsgBoxRecorder boxes;
        QCOMPARE(int(Get_Qx(code, user)), level);
        QVERIFY(boxes.calls.isEmpty());
    }

    void getQxUnreachable()
    {
        MsgBoxRecorder boxes;
        // With the connection closed, the administrator still gets 2 and no box, so that answer
        // needs no database. Another user drops to 0, with one box.
        cnMain().Close();
        QCOMPARE(int(Get_Qx(1, kAdminUser)), 2);
        QVERIFY(boxes.calls.isEmpty());
        QCOMPARE(int(Get_Qx(1, QStringLiteral("张三"))), 0);
        QCOMPARE(boxes.calls.size(), 1);
        QCOMPARE(boxes.calls[0].kind, int(platform::vbOKOnly));
    }

    void getMm()
    {
        TestDatabase db;
        addUsers(db);
        db.openMain();
        MsgBoxRecorder boxes;
        MmLookup lookup;
        QCOMPARE(Get_Mm(QStringLiteral("张三"), &lookup), QStringLiteral("Ab1"));
        QCOMPARE(lookup, MmLookup::Found);
        QVERIFY(isHashedPassword(Get_Mm(QStringLiteral("李四"), &lookup)));
        QCOMPARE(Get_Mm(QStringLiteral("nobody"), &lookup), QString());
        QCOMPARE(lookup, MmLookup::NoRow);
        QVERIFY(boxes.calls.isEmpty());
        // Null and a missing row both return empty text; only the lookup result tells them apart,
        // and only Null raises a box.
        QCOMPARE(Get_Mm(QStringLiteral("王五"), &lookup), QString());
        QCOMPARE(lookup, MmLookup::Failed);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("无效使用 Null")});
        // The administrator's seeded password is stored hashed.
        QVERIFY(isHashedPassword(Get_Mm(kAdminUser, &lookup)));
        QVERIFY(passwordMatches(QStringLiteral("admin-pw"), Get_Mm(kAdminUser)));
    }

    // Result 0 means the old password was not accepted, 1 that the new one and its confirmation
    // differ, 2 that it was stored. The old password is judged first, so a row failing both checks
    // gives 0.
    void changeMm_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("result");
        QTest::newRow("wrong old, new agree") << "张三" << "ab1" << "x" << "x" << 0;
        QTest::newRow("wrong old and mismatch") << "张三" << "zz" << "x" << "y" << 0;
        QTest::newRow("mismatch") << "张三" << "Ab1" << "x" << "y" << 1;
        // Blanks are ignored on both sides: " Ab1" matches the stored "Ab1 ", and " n'1 " agrees
        // with "n'1", giving 2.
        QTest::newRow("plain row changed") << "张三" << " Ab1" << " n'1 " << "n'1" << 2;
        QTest::newRow("hashed row changed") << "李四" << "it's" << "新密码" << "新密码" << 2;
        QTest::newRow("empty new password") << "张三" << "Ab1" << "" << "" << 2;
        QTest::newRow("no such user") << "nobody" << "" << "" << "" << 0;
        QTest::newRow("null password never matches") << "王五" << "" << "a" << "a" << 0;
    }
    void changeMm()
    {
        QFETCH(QString, user);
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, confirm);
        QFETCH(int, result);
        TestDatabase db;
        addUsers(db);
        db.openMain();
        MsgBoxRecorder boxes;
        const QVariant before = db.scalar(QStringLiteral("select mm from qx_yh where yhm=?"), {user});
        QCOMPARE(Change_Mm(oldPw, newPw, confirm, user), result);
        const QVariant after = db.scalar(QStringLiteral("select mm from qx_yh where yhm=?"), {user});
        if (result == 2) {
            QVERIFY(isHashedPassword(after.toString()));
            QVERIFY(passwordMatches(newPw, after.toString()));
            // Every text contains the empty one, so an empty new password is exempt from this
            // check.
            QVERIFY(!after.toString().contains(newPw.trimmed()) || newPw.trimmed().isEmpty());
        } else {
            // A refused change leaves the stored value untouched; a plain-text password is not
            // hashed along the way.
            QCOMPARE(after, before);
        }
        QVERIFY(boxes.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstPasswordStore)
#include "tst_passwordstore.moc"
