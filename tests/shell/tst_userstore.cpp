#include "shell/helpers/module1.h"
#include "shell/helpers/passwordhash.h"
#include "shell/userstore.h"
#include "support/testsupport.h"

#include "platform/ado.h"

#include <QTest>

using namespace pelora;
using platform::ado::Error;
using testsupport::TestDatabase;

namespace {

using Levels = UserStore::Levels;

Levels levelsOf(const QList<std::pair<int, int>> &codes)
{
    Levels out{};
    for (const auto &[code, level] : codes)
        out[code - 1] = qint16(level);
    return out;
}

// "code:level" for every permission row of the user, in code order.
QStringList storedRows(const TestDatabase &db, int id)
{
    platform::ado::Connection cn;
    cn.Open(db.connectionString());
    platform::ado::Recordset rs;
    rs.Open(QStringLiteral("select mkdh, qyz from qx_qx where yhid=? order by mkdh"), cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {id});
    QStringList out;
    for (; !rs.isEOF(); rs.MoveNext())
        out << QStringLiteral("%1:%2").arg(rs.Fields(0).Value().toInt()).arg(rs.Fields(1).Value().toInt());
    return out;
}

QStringList rowsOf(const Levels &levels)
{
    QStringList out;
    for (int code = 1; code <= UserStore::kModuleCount; ++code)
        out << QStringLiteral("%1:%2").arg(code).arg(levels[code - 1]);
    return out;
}

QString nameOf(const TestDatabase &db, int id)
{
    return db.scalar(QStringLiteral("select yhm from qx_yh where yhid=?"), {id}).toString();
}

QVariant passwordOf(const TestDatabase &db, int id)
{
    return db.scalar(QStringLiteral("select mm from qx_yh where yhid=?"), {id});
}

// A user as an older program left it: any password text, a few rows.
void seedUser(const TestDatabase &db, int id, const QString &name, const QString &mm,
              const QList<std::pair<int, int>> &rows)
{
    db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (?, ?, ?)"), {id, name, mm});
    for (const auto &[code, level] : rows)
        db.exec(QStringLiteral("insert into qx_qx (yhid, mkdh, qyz) values (?, ?, ?)"), {id, code, level});
}

void seedFullUser(const TestDatabase &db, int id, const QString &name, const QString &mm, const Levels &levels)
{
    QList<std::pair<int, int>> rows;
    for (int code = 1; code <= UserStore::kModuleCount; ++code)
        rows << std::pair{code, int(levels[code - 1])};
    seedUser(db, id, name, mm, rows);
}

// The database refuses from now on the insert of a permission row of code
// 15, or any delete of permission rows.
void refuse(const TestDatabase &db, bool insert)
{
    db.refuse(insert ? QStringLiteral("insert") : QStringLiteral("delete"), QStringLiteral("qx_qx"),
              insert ? QStringLiteral("new.mkdh = 15") : QString(), QStringLiteral("refused by test"));
}

// Every row of both tables, for comparing before and after.
QString everything(const TestDatabase &db)
{
    platform::ado::Connection cn;
    cn.Open(db.connectionString());
    QStringList out;
    for (const char *sql : {"select yhid, yhm, mm from qx_yh order by yhid", "select yhid, mkdh, qyz from qx_qx order by yhid, mkdh"}) {
        platform::ado::Recordset rs;
        rs.Open(QString::fromLatin1(sql), cn, platform::ado::adOpenKeyset, platform::ado::adLockReadOnly);
        for (; !rs.isEOF(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs.fieldCount(); ++i)
                row << rs.Fields(i).text();
            out << row.join(u'|');
        }
    }
    return out.join(u'\n');
}

const QString kOldHash = hashPassword(QStringLiteral("old pw"));

} // namespace

class TstUserStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new user is its row and 28 rows in code order, on the connection
    // the store was given.
    void addWritesTheUserAndItsRows()
    {
        TestDatabase db;
        platform::ado::Connection cn;
        cn.Open(db.connectionString());
        const Levels levels = levelsOf({{1, 2}, {15, 1}, {28, 2}});
        UserStore(cn).add(7, QStringLiteral(" O'Neil "), QStringLiteral(" 口令 "), levels);

        QCOMPARE(nameOf(db, 7), QStringLiteral("O'Neil"));
        const QString mm = passwordOf(db, 7).toString();
        QVERIFY(isHashedPassword(mm));
        QVERIFY(passwordMatches(QStringLiteral("口令"), mm));
        QCOMPARE(storedRows(db, 7), rowsOf(levels));
        QCOMPARE(UserStore(cn).levels(7), levels);

        // The name is stored as every text is: a control character goes
        // before the blanks.
        UserStore(cn).add(8, QStringLiteral("王五 ") + QChar(0), QStringLiteral("口令"), levels);
        QCOMPARE(nameOf(db, 8), QStringLiteral("王五"));
    }

    // An edit keeps the id, writes the name and exactly 28 rows again, and
    // keeps or replaces the password.
    void modifyRewritesTheUser_data()
    {
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<bool>("newPassword");
        QTest::addColumn<QString>("signsInWith");
        QTest::newRow("stored password kept") << kOldHash << false << "old pw";
        QTest::newRow("plain password from an older database gets its stored form") << "old pw" << false << "old pw";
        QTest::newRow("new password") << kOldHash << true << "new pw";
    }
    void modifyRewritesTheUser()
    {
        QFETCH(QString, storedBefore);
        QFETCH(bool, newPassword);
        QFETCH(QString, signsInWith);
        TestDatabase db;
        // Rows of an older program: codes missing, one out of range.
        seedUser(db, 2, QStringLiteral("张三"), storedBefore, {{1, 2}, {3, 1}, {29, 2}});
        seedFullUser(db, 3, QStringLiteral("李四"), kOldHash, levelsOf({{5, 1}}));
        const QStringList otherRows = storedRows(db, 3);
        db.openMain();

        const Levels levels = levelsOf({{2, 1}, {28, 2}});
        UserStore().modify(2, QStringLiteral("张三丰"),
                           newPassword ? std::optional<QString>(QStringLiteral("new pw")) : std::nullopt, levels);

        QCOMPARE(nameOf(db, 2), QStringLiteral("张三丰"));
        QCOMPARE(storedRows(db, 2), rowsOf(levels));
        const QString mm = passwordOf(db, 2).toString();
        QVERIFY(isHashedPassword(mm));
        QVERIFY(passwordMatches(signsInWith, mm));
        if (storedBefore == kOldHash && !newPassword)
            QCOMPARE(mm, kOldHash); // copied, not hashed again
        if (newPassword)
            QVERIFY(!passwordMatches(QStringLiteral("old pw"), mm));
        QCOMPARE(nameOf(db, 3), QStringLiteral("李四"));
        QCOMPARE(storedRows(db, 3), otherRows);
    }

    // Another desk deleted the user, or changed it, since this desk showed
    // it: the save writes nothing and never brings a user back without a
    // password.
    void modifyRefusesAUserGoneOrChanged_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("deleted") << "delete from qx_yh where yhid=2";
        QTest::newRow("renamed") << "update qx_yh set yhm='别人改的' where yhid=2";
        QTest::newRow("a level changed") << "update qx_qx set qyz=0 where yhid=2 and mkdh=1";
    }
    void modifyRefusesAUserGoneOrChanged()
    {
        QFETCH(QString, other);
        TestDatabase db;
        seedFullUser(db, 2, QStringLiteral("张三"), kOldHash, levelsOf({{1, 2}}));
        db.openMain();
        const UserStore::Shown shown{QStringLiteral("张三"), levelsOf({{1, 2}})};
        db.exec(other);
        const QString nameBefore = nameOf(db, 2);
        const QStringList rowsBefore = storedRows(db, 2);
        QVERIFY(!UserStore().modify(2, QStringLiteral("张三丰"), std::nullopt, levelsOf({{2, 1}}), shown));
        QCOMPARE(nameOf(db, 2), nameBefore);
        QCOMPARE(storedRows(db, 2), rowsBefore);
        // Unchanged since shown, the same save goes through.
        if (other.startsWith(u"update")) {
            const UserStore::Shown now{nameBefore, UserStore().levels(2)};
            QVERIFY(UserStore().modify(2, QStringLiteral("张三丰"), std::nullopt, levelsOf({{2, 1}}), now));
            QCOMPARE(nameOf(db, 2), QStringLiteral("张三丰"));
        }
    }

    // Two desks adding users at the same moment: each user lands under an id
    // of its own although the password is hashed between taking the id and
    // the insert.
    void simultaneousUserAddsAllLand()
    {
        TestDatabase db;
        const QStringList failures = db.atOnce(2, 10, [](platform::ado::Connection &cn, int desk, int round) {
            UserStore(cn).add(QStringLiteral("用户%1-%2").arg(desk).arg(round), QStringLiteral("pw"), Levels{});
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(db.scalar(QStringLiteral("select count(distinct yhid) from qx_yh where yhm like '用户%'")).toInt(), 20);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from qx_qx")).toInt(), 20 * UserStore::kModuleCount);
    }

    void removeTakesTheUserWithItsRowsOnly()
    {
        TestDatabase db;
        seedFullUser(db, 2, QStringLiteral("张三"), kOldHash, levelsOf({{1, 2}}));
        seedFullUser(db, 3, QStringLiteral("李四"), kOldHash, levelsOf({{5, 1}}));
        db.openMain();
        UserStore().remove(2);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from qx_yh where yhid=2")).toInt(), 0);
        QVERIFY(storedRows(db, 2).isEmpty());
        QCOMPARE(storedRows(db, 3), rowsOf(levelsOf({{5, 1}})));
    }

    // Codes without a row read 0; rows of other codes are passed over.
    void levelsByCode()
    {
        TestDatabase db;
        seedUser(db, 2, QStringLiteral("张三"), kOldHash, {{0, 2}, {1, 1}, {14, 2}, {28, 1}, {29, 2}});
        seedUser(db, 3, QStringLiteral("李四"), kOldHash, {});
        db.openMain();
        QCOMPARE(UserStore().levels(2), levelsOf({{1, 1}, {14, 2}, {28, 1}}));
        QCOMPARE(UserStore().levels(3), Levels{});
        QCOMPARE(UserStore().levels(99), Levels{});
        db.exec(QStringLiteral("drop table qx_qx"));
        QVERIFY_THROWS_EXCEPTION(Error, UserStore().levels(2));
    }

    // A write the database refuses part way throws and leaves every row
    // as it was.
    void refusedWriteLeavesTheRows_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("add: permission row 15") << "add";
        QTest::newRow("modify: permission row 15 after the deletes") << "modify";
        QTest::newRow("remove: permission rows after the user row") << "remove";
    }
    void refusedWriteLeavesTheRows()
    {
        QFETCH(QString, call);
        TestDatabase db;
        seedFullUser(db, 2, QStringLiteral("张三"), kOldHash, levelsOf({{1, 2}, {15, 1}}));
        db.openMain();
        refuse(db, call != u"remove");
        const QString before = everything(db);
        const Levels levels = levelsOf({{15, 2}});
        try {
            if (call == u"add")
                UserStore().add(3, QStringLiteral("新人"), QStringLiteral("pw"), levels);
            else if (call == u"modify")
                UserStore().modify(2, QStringLiteral("改名"), QStringLiteral("pw"), levels);
            else
                UserStore().remove(2);
            QFAIL("the refused write went through");
        } catch (const Error &e) {
            QVERIFY2(e.description().contains(QStringLiteral("refused by test")), qPrintable(e.description()));
        }
        QCOMPARE(everything(db), before);
        QCOMPARE(cnMain().transactionDepth(), 0);
    }
};

QTEST_MAIN(TstUserStore)
#include "tst_userstore.moc"
