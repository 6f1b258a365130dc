/*
 * Checks that TestDatabase hands out databases that are new and apart from one another. The
 * central case takes a snapshot of one database with contents(), damages it through a function
 * from the data table, then demands the same snapshot from a second database. Further cases cover
 * a connection that outlives its database, two databases alive together, the administrator's
 * password, and SQLite's sync setting. The cases share no state of their own, so they can run in
 * any order.
 */
#include "database/dbsetup.h"
#include "platform/ado.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/passwordhash.h"
#include "support/testsupport.h"

#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>

using platform::ado::Connection;
using testsupport::TestDatabase;

namespace {

// What a new database holds: the row count of every table, the parameter
// names, the administrator's password.
QStringList contents(const TestDatabase &db)
{
    // The order is fixed (table counts, then csmc for ids 0 to 17, then mm), so two lists can be
    // compared whole. As the stored mm text is part of it, two databases made with the same
    // password must hold the identical text there.
    QStringList out;
    for (const QString &t : dbsetup::tableNames())
        out << t + u':' + db.scalar(QStringLiteral("select count(*) from %1").arg(t)).toString();
    for (int id = 0; id < 18; ++id)
        out << db.scalar(QStringLiteral("select csmc from csm where id=?"), {id}).toString();
    out << db.scalar(QStringLiteral("select mm from qx_yh where yhid=1")).toString();
    return out;
}

// A statement the schema allows and a case's own trigger may refuse.
const QString kNewValue = QStringLiteral("insert into csz (id, csz) values (0, '坏值')");

void refuseNewValues(const TestDatabase &db)
{
    // PostgreSQL triggers call a function, so that has to exist before the trigger. It needs no
    // return since the exception ends it first. SQLite carries the refusal in the trigger's own
    // body.
    if (testsupport::isPostgres()) {
        db.exec(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                               "$$ begin raise exception 'refused'; end $$"));
        db.exec(QStringLiteral("create trigger refuse before insert on csz for each row execute function refuse()"));
    } else {
        db.exec(QStringLiteral("create trigger refuse before insert on csz begin select raise(abort, 'refused'); end"));
    }
}

} // namespace

class TstTestSupport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever a case does to its database, the next case's is as new.
    void nextCaseStartsFresh_data()
    {
        QTest::addColumn<std::function<void(const TestDatabase &)>>("write");
        QTest::newRow("rows") << std::function<void(const TestDatabase &)>([](const TestDatabase &db) {
            db.exec(QStringLiteral("insert into fc_zy (id, dlmc) values (1, '一号楼')"));
            db.exec(QStringLiteral("update csm set csmc='改过' where id=13"));
            db.exec(QStringLiteral("delete from csm where id=17"));
            db.exec(QStringLiteral("update qx_yh set mm='plain' where yhid=1"));
        });
        // Leaves the rows as they were, but works through a second connection, which closes when
        // cn goes out of scope.
        QTest::newRow("rows written and rolled back") << std::function<void(const TestDatabase &)>([](const TestDatabase &db) {
            Connection cn;
            cn.Open(db.connectionString());
            cn.BeginTrans();
            cn.Execute(QStringLiteral("insert into kg_kh (id, zwmc) values (1, '客户')"));
            cn.RollbackTrans();
        });
        // Changes the schema rather than the rows: on a reused database contents() would ask for
        // tables that are gone, and the extra table would still answer a count.
        QTest::newRow("tables dropped and added") << std::function<void(const TestDatabase &)>([](const TestDatabase &db) {
            db.exec(QStringLiteral("drop table kg_zl"));
            db.exec(QStringLiteral("alter table csm rename to csm_away"));
            db.exec(QStringLiteral("create table extra (id int)"));
        });
        QTest::newRow("trigger") << std::function<void(const TestDatabase &)>(refuseNewValues);
    }
    void nextCaseStartsFresh()
    {
        QFETCH(std::function<void(const TestDatabase &)>, write);
        QStringList fresh;
        {
            // The snapshot must come before write(), and the inner scope ends this database before
            // the next one is made.
            TestDatabase db;
            fresh = contents(db);
            write(db);
        }
        TestDatabase db;
        QCOMPARE(contents(db), fresh);
        // The snapshot shows neither triggers nor unknown tables, so both are probed here: a
        // surviving trigger would make this insert throw, and a surviving extra table would make
        // the count below succeed.
        db.exec(kNewValue);
        QVERIFY_THROWS_EXCEPTION(platform::ado::Error, db.scalar(QStringLiteral("select count(*) from extra")));
    }

    // A connection a case left open cannot write into a later case's database.
    void leftOpenConnectionCannotReachNextCase()
    {
        // Declared outside the block so that it outlives the first database, with row 7 still
        // uncommitted.
        auto left = std::make_unique<Connection>();
        {
            TestDatabase db;
            left->Open(db.connectionString());
            left->BeginTrans();
            left->Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (7, '留下')"));
        }
        TestDatabase db;
        // Either outcome is accepted, an error or a quiet success. If the commit throws, the
        // insert of row 8 is skipped. What decides is the count of 0 in the new database.
        try {
            left->CommitTrans();
            left->Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (8, '留下')"));
        } catch (const platform::ado::Error &) {
            // Ended with its database.
        }
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from fc_zy")).toInt(), 0);
    }

    void severalAtOnceAreApart()
    {
        TestDatabase a;
        TestDatabase b;
        QVERIFY(a.connectionString() != b.connectionString());
        a.exec(QStringLiteral("insert into fc_zy (id, dlmc) values (1, 'a')"));
        refuseNewValues(a);
        QCOMPARE(b.scalar(QStringLiteral("select count(*) from fc_zy")).toInt(), 0);
        // Would throw if the trigger put on a also applied to b.
        b.exec(kNewValue);
        QCOMPARE(a.scalar(QStringLiteral("select count(*) from fc_zy")).toInt(), 1);
    }

    // Each case gets the administrator's password it asks for, whichever
    // password the case before asked for.
    void adminPasswordAsAsked()
    {
        // The first password returns in third place, so a database kept from the round before
        // would be caught in both directions. The apostrophe and the Chinese characters test that
        // the text survives unharmed on its way into the database.
        const QStringList passwords{QStringLiteral("甲'pw"), QStringLiteral("乙pw"), QStringLiteral("甲'pw")};
        for (const QString &password : passwords) {
            TestDatabase db(password);
            const QString mm = db.scalar(QStringLiteral("select mm from qx_yh where yhm=?"), {pelora::kAdminUser}).toString();
            QVERIFY2(pelora::passwordMatches(password, mm), qPrintable(password));
            for (const QString &other : passwords)
                QVERIFY(other == password || !pelora::passwordMatches(other, mm));
        }
    }

    // Test copies are thrown away, so the program's own connection does not
    // wait for the disk at each commit.
    void sqliteCopiesSkipSyncs()
    {
        if (testsupport::isPostgres())
            QSKIP("the test server runs without syncs");
        TestDatabase db;
        db.openMain();
        // SQLite keeps this setting per connection, so it has to be read through cnMain() itself;
        // db.scalar() would report on another connection. The value 0 means OFF.
        QSqlQuery q(pelora::cnMain().database());
        QVERIFY(q.exec(QStringLiteral("pragma synchronous")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TstTestSupport)
#include "tst_testsupport.moc"
