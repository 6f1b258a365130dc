// The staff number ties training records and position changes to their
// employee: the store refuses a record naming no employee, and deleting or
// renumbering an employee whose number is in use, also when two desks act
// at once.

#include "personnel/staffstore.h"
#include "support/testsupport.h"

#include "platform/ado.h"

#include <QTest>

using namespace pelora;
using platform::ado::Connection;
using testsupport::TestDatabase;

namespace {

// Every employee added here gets the department 办公室. employee() names that same department as the
// one shown, so a fresh row meets its conditions until a test changes it.
void addEmployee(const TestDatabase &db, int id, const QString &gh, const QString &name = QStringLiteral("张三"))
{
    db.exec(QStringLiteral("insert into rs_yg (id,gh,xm,bm) values (?,?,?,'办公室')"), {id, gh, name});
}

// Writes through the test database and not through the store, so a record can name a number no
// employee has; usage() relies on that. The table name is put into the text because SQL cannot
// bind a table name as a value.
void addNaming(const TestDatabase &db, const QString &table, int id, const QString &gh)
{
    db.exec(QStringLiteral("insert into %1 (ID,GH,BZ) values (?,?,'')").arg(table), {id, gh});
}

// The three parts are the columns, their values in the same order, and the values shown when an
// edit began. The last is empty here, so nothing is compared with the stored row; the store is
// left only the staff number to judge.
RecordStatement naming(int id, const QString &gh)
{
    return {{QStringLiteral("ID"), QStringLiteral("GH"), QStringLiteral("BZ")}, {id, gh, QStringLiteral("备注")}, {}};
}

// The employee's staff number and department written, as the employee tab
// writes them, the number shown when the edit began.
RecordStatement employee(const QString &gh, const QString &department, const QString &shownGh)
{
    // A shown number that no longer matches the row makes updateEmployee() return false, and so
    // does a changed department, even where the number is still the same.
    return {{QStringLiteral("gh"), QStringLiteral("bm")},
            {gh, department},
            {{QStringLiteral("gh"), shownGh}, {QStringLiteral("bm"), QStringLiteral("办公室")}}};
}

int count(const TestDatabase &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toInt();
}

// Records that name a staff number no employee has.
int orphans(const TestDatabase &db)
{
    // NOT IN is never true once the inner list holds a null, so an employee with a null gh would
    // turn both counts to 0. The check tells something only while every employee in the test has a
    // number.
    return count(db, QStringLiteral("select count(*) from rs_px where GH not in (select gh from rs_yg)"))
           + count(db, QStringLiteral("select count(*) from rs_gb where GH not in (select gh from rs_yg)"));
}

} // namespace

class TstStaffStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected value is a sum of flags, 1 for training and 2 for position changes, not a
    // number of records. One position change alone gives 2, and in "both" two of them still add
    // only 2, so 1 + 2 = 3.
    void usage_data()
    {
        QTest::addColumn<QStringList>("training");
        QTest::addColumn<QStringList>("positions");
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << QStringList{"B02"} << QStringList{"B03"} << 0;
        QTest::newRow("training") << QStringList{"B01", "B02"} << QStringList{} << 1;
        QTest::newRow("position changes") << QStringList{} << QStringList{"B01"} << 2;
        QTest::newRow("both") << QStringList{"B01"} << QStringList{"B01", "B01"} << 3;
        // A staff number that only contains the asked one is another.
        QTest::newRow("longer number") << QStringList{"B011"} << QStringList{"XB01"} << 0;
    }
    // No employee is added, as usage() is asked about the number alone. One running id serves both
    // tables, so the records of a row never share one.
    void usage()
    {
        QFETCH(QStringList, training);
        QFETCH(QStringList, positions);
        QFETCH(int, expected);
        TestDatabase db;
        int id = 1;
        for (const QString &gh : training)
            addNaming(db, StaffStore::kTraining, id++, gh);
        for (const QString &gh : positions)
            addNaming(db, StaffStore::kPositions, id++, gh);
        Connection cn;
        cn.Open(db.connectionString());
        QCOMPARE(StaffStore(cn).usage(QStringLiteral("B01")), expected);
    }

    // The stored name has a blank on either side and must come back without them. "B0" is only the
    // beginning of "B01", so a lookup matching by prefix would find 李四 where no employee is
    // expected.
    void name()
    {
        TestDatabase db;
        db.exec(QStringLiteral("insert into rs_yg (id,gh,xm) values (1,'B01',' 李四 ')"));
        Connection cn;
        cn.Open(db.connectionString());
        StaffStore store(cn);
        QCOMPARE(store.name(QStringLiteral("B01")), std::optional<QString>(QStringLiteral("李四")));
        QCOMPARE(store.name(QStringLiteral("B0")), std::nullopt);
    }

    // A training record or position change lands only when its staff
    // number names an employee, added or changed.
    void namingRecordsNeedTheirEmployee_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("gh");
        QTest::addColumn<bool>("lands");
        // Each table is tried with a number that exists and one that does not, which gives four
        // rows. B99 is never added by the test.
        for (const QString &table : {StaffStore::kTraining, StaffStore::kPositions}) {
            QTest::addRow("%s, employee", qPrintable(table)) << table << "B01" << true;
            QTest::addRow("%s, no employee", qPrintable(table)) << table << "B99" << false;
        }
    }
    // Tries the same number twice, first in a new record and then in a change of an existing one,
    // since either could leave a record naming nobody. Record 1 is set up beforehand with B02, so
    // the change has a valid number to fall back on.
    void namingRecordsNeedTheirEmployee()
    {
        QFETCH(QString, table);
        QFETCH(QString, gh);
        QFETCH(bool, lands);
        TestDatabase db;
        addEmployee(db, 1, QStringLiteral("B01"));
        addEmployee(db, 2, QStringLiteral("B02"));
        addNaming(db, table, 1, QStringLiteral("B02"));
        Connection cn;
        cn.Open(db.connectionString());
        StaffStore store(cn);

        // Set only in the catch, so a store that silently skipped the record without throwing
        // would fail the comparison with lands as well.
        bool refused = false;
        try {
            store.insertNaming(table, naming(2, gh));
        } catch (const NoSuchEmployee &) {
            refused = true;
        }
        QCOMPARE(refused, !lands);
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1 where ID=2").arg(table)), lands ? 1 : 0);

        // Cleared so that a refused insert cannot pass for a refused update. When updateNaming()
        // throws, the assignment to written is skipped and it stays false, which is why it can be
        // compared with lands in both cases.
        refused = false;
        bool written = false;
        try {
            written = store.updateNaming(table, 1, naming(1, gh));
        } catch (const NoSuchEmployee &) {
            refused = true;
        }
        QCOMPARE(refused, !lands);
        QCOMPARE(written, lands);
        // With B01 the record moves from B02 to B01; with B99 it must still hold B02.
        QCOMPARE(db.scalar(QStringLiteral("select GH from %1 where ID=1").arg(table)).toString(),
                 lands ? gh : QStringLiteral("B02"));
        QCOMPARE(orphans(db), 0);
    }

    // The employee's staff number may change only while no record uses it;
    // other columns change either way.
    void renumbering_data()
    {
        // refusedWith is the usage carried by the exception, with 0 for no refusal. The last row
        // writes B01 over B01: the number is in use but does not change, so the new department
        // must land.
        QTest::addColumn<QString>("usedBy");
        QTest::addColumn<QString>("newGh");
        QTest::addColumn<int>("refusedWith");
        QTest::newRow("free, renumbered") << "" << "B10" << 0;
        QTest::newRow("training, renumbered") << "rs_px" << "B10" << 1;
        QTest::newRow("position change, renumbered") << "rs_gb" << "B10" << 2;
        QTest::newRow("training, same number") << "rs_px" << "B01" << 0;
    }
    void renumbering()
    {
        QFETCH(QString, usedBy);
        QFETCH(QString, newGh);
        QFETCH(int, refusedWith);
        TestDatabase db;
        addEmployee(db, 1, QStringLiteral("B01"));
        if (!usedBy.isEmpty())
            addNaming(db, usedBy, 1, QStringLiteral("B01"));
        Connection cn;
        cn.Open(db.connectionString());
        int refused = 0;
        bool written = false;
        try {
            // The shown values equal the stored ones, B01 and 办公室, so a refusal here can come only
            // from the records using the number and not from a change by another desk.
            written = StaffStore(cn).updateEmployee(1, employee(newGh, QStringLiteral("工程部"), QStringLiteral("B01")));
        } catch (const StaffNumberInUse &e) {
            refused = e.usage;
        }
        QCOMPARE(refused, refusedWith);
        QCOMPARE(written, refusedWith == 0);
        QCOMPARE(db.scalar(QStringLiteral("select gh from rs_yg where id=1")).toString(),
                 refusedWith ? QStringLiteral("B01") : newGh);
        // The department is checked besides the number because a refusal must leave the whole row
        // alone. Writing 工程部 while keeping B01 would be half an edit.
        QCOMPARE(db.scalar(QStringLiteral("select bm from rs_yg where id=1")).toString(),
                 refusedWith ? QStringLiteral("办公室") : QStringLiteral("工程部"));
        QCOMPARE(orphans(db), 0);
    }

    // Another desk renumbered or deleted the employee since it was shown:
    // nothing is written.
    void anotherDesksChangeIsNotUndone_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("renumbered") << "update rs_yg set gh='B05' where id=1";
        QTest::newRow("department changed") << "update rs_yg set bm='财务部' where id=1";
        QTest::newRow("deleted") << "delete from rs_yg where id=1";
    }
    // The other desk's statement runs before the store is called, while employee() still carries
    // B01 and 办公室. One of the two differs by then, or the row is gone, and the store must answer
    // false without throwing.
    void anotherDesksChangeIsNotUndone()
    {
        QFETCH(QString, other);
        TestDatabase db;
        addEmployee(db, 1, QStringLiteral("B01"));
        db.exec(other);
        // Taken after the other desk's change, so the final comparison proves that this change
        // survived, not that the first state came back.
        const QString before = db.sortedTexts(QStringLiteral("select gh || '|' || bm from rs_yg")).join(u',');
        Connection cn;
        cn.Open(db.connectionString());
        QVERIFY(!StaffStore(cn).updateEmployee(1, employee(QStringLiteral("B07"), QStringLiteral("工程部"),
                                                           QStringLiteral("B01"))));
        QCOMPARE(db.sortedTexts(QStringLiteral("select gh || '|' || bm from rs_yg")).join(u','), before);
    }

    void removing_data()
    {
        QTest::addColumn<QString>("usedBy");
        QTest::addColumn<int>("refusedWith");
        QTest::newRow("free") << "" << 0;
        QTest::newRow("training") << "rs_px" << 1;
        QTest::newRow("position change") << "rs_gb" << 2;
    }
    // The second employee is never touched: B02 must remain in either case, which shows that
    // removeEmployee() took the one row asked for and no more.
    void removing()
    {
        QFETCH(QString, usedBy);
        QFETCH(int, refusedWith);
        TestDatabase db;
        addEmployee(db, 1, QStringLiteral("B01"));
        addEmployee(db, 2, QStringLiteral("B02"));
        if (!usedBy.isEmpty())
            addNaming(db, usedBy, 1, QStringLiteral("B01"));
        Connection cn;
        cn.Open(db.connectionString());
        int refused = 0;
        try {
            StaffStore(cn).removeEmployee(1);
        } catch (const StaffNumberInUse &e) {
            refused = e.usage;
        }
        QCOMPARE(refused, refusedWith);
        QCOMPARE(db.sortedTexts(QStringLiteral("select gh from rs_yg")),
                 refusedWith ? (QStringList{"B01", "B02"}) : (QStringList{"B02"}));
    }

    // One desk adds a training record or position change naming each
    // employee in turn while the other deletes or renumbers them, from the
    // other end of the list, so the desks meet on the same employees:
    // whichever comes first, no record is left naming nobody.
    void twoDesksNeverLeaveAnOrphan_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("renumber");
        for (const QString &table : {StaffStore::kTraining, StaffStore::kPositions}) {
            QTest::addRow("%s against a delete", qPrintable(table)) << table << false;
            QTest::addRow("%s against a renumbering", qPrintable(table)) << table << true;
        }
    }
    // No order of the two desks is forced. The test accepts either winner for each employee and
    // checks only what must hold afterwards, so the counts may differ from run to run.
    void twoDesksNeverLeaveAnOrphan()
    {
        QFETCH(QString, table);
        QFETCH(bool, renumber);
        constexpr int kRounds = 40;
        TestDatabase db;
        for (int i = 1; i <= kRounds; ++i)
            addEmployee(db, i, QStringLiteral("G%1").arg(i));
        // Atomic because both desks run the same lambda at once and it reaches these counters by
        // reference.
        std::atomic<int> added{0};
        std::atomic<int> removed{0};
        const QStringList failures = db.atOnce(2, kRounds, [&](Connection &cn, int desk, int round) {
            StaffStore store(cn);
            // Rounds count from 0, so with 40 rounds the adding desk goes from 1 up to 40 and the
            // other from 40 down to 1. Both ranges cover every employee exactly once, which the
            // sum of the counters needs.
            const int id = desk == 1 ? round + 1 : kRounds - round;
            const QString gh = QStringLiteral("G%1").arg(id);
            // Losing a meeting is expected and counts for neither desk: NoSuchEmployee when the
            // employee went first, StaffNumberInUse when the record came first. The counters are
            // raised after the store's call returns, so a throw skips them.
            try {
                if (desk == 1) {
                    store.insertNaming(table, naming(id, gh));
                    ++added;
                } else if (renumber) {
                    // A false result means the row no longer matched what was shown. It is not
                    // counted, so it would show up as a sum below kRounds.
                    if (store.updateEmployee(id, employee(QStringLiteral("N%1").arg(id), QStringLiteral("办公室"), gh)))
                        ++removed;
                } else {
                    store.removeEmployee(id);
                    ++removed;
                }
            } catch (const NoSuchEmployee &) {
            } catch (const StaffNumberInUse &) {
            }
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(orphans(db), 0);
        // Each employee went one way: named by its record, or gone or renumbered.
        QCOMPARE(added + removed, kRounds);
        // The table starts empty, so its rows must equal the inserts reported as done; an insert
        // that returned without storing would be caught here.
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1").arg(table)), added.load());
        qInfo("%d records added, %d employees %s first", added.load(), removed.load(),
              renumber ? "renumbered" : "deleted");
    }
};

// Runs the tests without a GUI application. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstStaffStore)
#include "tst_staffstore.moc"
