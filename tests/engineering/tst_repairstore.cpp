// A repair-log entry names its repair request by the request number: the
// store refuses an entry naming no request, and deleting or renumbering a
// request that entries name, also when two desks act at once.

#include "engineering/repairstore.h"
#include "support/testsupport.h"

#include "platform/ado.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace pelora;
using platform::ado::Connection;
using testsupport::TestDatabase;

namespace {

void addRequest(const TestDatabase &db, int id, const QString &sqdh)
{
    db.exec(QStringLiteral("insert into gs_ws (id,sqdh,sqr,sqdw,sqrq,sqyy,lxdh,bz) values (?,?,'张三','华夏公司','2003-05-01','漏水','','')"),
            {id, sqdh});
}

void addEntry(const TestDatabase &db, int id, const QString &wxsqdh)
{
    db.exec(QStringLiteral("insert into gs_wr (id,wxsqdh,zcbh) values (?,?,'')"), {id, wxsqdh});
}

// A log entry as the repair-log tab writes it: the id first on an insert.
RecordStatement entry(int id, const QString &wxsqdh)
{
    return {{QStringLiteral("id"), QStringLiteral("wxsqdh"), QStringLiteral("zcbh")},
            {id, wxsqdh, QStringLiteral("ZC-1")},
            {}};
}

RecordStatement entryUpdate(const QString &wxsqdh, const QString &shownWxsqdh)
{
    return {{QStringLiteral("wxsqdh"), QStringLiteral("zcbh")},
            {wxsqdh, QStringLiteral("ZC-2")},
            {{QStringLiteral("wxsqdh"), shownWxsqdh}}};
}

// The request's number and applicant written, as the request tab writes
// them, the number and applicant shown when the edit began.
RecordStatement request(const QString &sqdh, const QString &sqr, const QString &shownSqdh)
{
    return {{QStringLiteral("sqdh"), QStringLiteral("sqr")},
            {sqdh, sqr},
            {{QStringLiteral("sqdh"), shownSqdh}, {QStringLiteral("sqr"), QStringLiteral("张三")}}};
}

int count(const TestDatabase &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toInt();
}

// Log entries that name a request number no request has.
int orphans(const TestDatabase &db)
{
    return count(db, QStringLiteral("select count(*) from gs_wr where trim(wxsqdh) not in (select trim(sqdh) from gs_ws)"));
}

// What a store call met: 0 written, 1 request in use, 2 no such request,
// 3 not written (the record went or changed).
template <class F>
int outcome(F &&call)
{
    try {
        return call() ? 0 : 3;
    } catch (const RequestInUse &) {
        return 1;
    } catch (const NoSuchRequest &) {
        return 2;
    }
}

} // namespace

class TstRepairStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inUse_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no entries") << QStringList{} << false;
        QTest::newRow("another request") << QStringList{"R2"} << false;
        QTest::newRow("named") << QStringList{"R2", "R1"} << true;
        QTest::newRow("named with blanks") << QStringList{" R1 "} << true;
        // A number that only contains the asked one is another.
        QTest::newRow("longer number") << QStringList{"R10", "XR1"} << false;
    }
    void inUse()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, expected);
        TestDatabase db;
        int id = 1;
        for (const QString &n : entries)
            addEntry(db, id++, n);
        Connection cn;
        cn.Open(db.connectionString());
        QCOMPARE(RepairStore(cn).inUse(QStringLiteral("R1")), expected);
    }

    // A request goes only while no entry names it; one already gone is no
    // failure.
    void removing_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<int>("removedId");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("free") << "R9" << 1 << 0 << QStringList{"R2"};
        QTest::newRow("named") << "R1" << 1 << 1 << QStringList{"R1", "R2"};
        QTest::newRow("named with blanks") << " R1 " << 1 << 1 << QStringList{"R1", "R2"};
        QTest::newRow("already gone") << "R1" << 7 << 0 << QStringList{"R1", "R2"};
    }
    void removing()
    {
        QFETCH(QString, named);
        QFETCH(int, removedId);
        QFETCH(int, expected);
        QFETCH(QStringList, left);
        TestDatabase db;
        addRequest(db, 1, QStringLiteral("R1"));
        addRequest(db, 2, QStringLiteral("R2"));
        addEntry(db, 1, named);
        Connection cn;
        cn.Open(db.connectionString());
        QCOMPARE(outcome([&] {
                     RepairStore(cn).removeRequest(removedId);
                     return true;
                 }),
                 expected);
        QCOMPARE(db.sortedTexts(QStringLiteral("select sqdh from gs_ws")), left);
        // The connection is free for the next save.
        QCOMPARE(cn.transactionDepth(), 0);
    }

    // A request's number changes only while no entry names it; its other
    // columns change either way; a request another desk changed or deleted
    // is not written.
    void renumbering_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("other"); // what another desk did first
        QTest::addColumn<QString>("newSqdh");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("stored"); // number and applicant afterwards
        QTest::newRow("free, renumbered") << "R9" << "" << "R5" << 0 << "R5|李四";
        QTest::newRow("named, renumbered") << "R1" << "" << "R5" << 1 << "R1|张三";
        QTest::newRow("named, same number") << "R1" << "" << "R1" << 0 << "R1|李四";
        QTest::newRow("changed meanwhile") << "R9" << "update gs_ws set sqr='王五' where id=1" << "R5" << 3
                                           << "R1|王五";
        QTest::newRow("deleted meanwhile") << "R9" << "delete from gs_ws where id=1" << "R5" << 3 << "";
        // Renumbered at another desk, and the new number named since: this
        // desk's save is refused as changed meanwhile, not as a renumbering.
        QTest::newRow("renumbered meanwhile, number kept here") << "R7" << "update gs_ws set sqdh='R7' where id=1"
                                                                << "R1" << 3 << "R7|张三";
        QTest::newRow("renumbered meanwhile, renumbered here too") << "R7" << "update gs_ws set sqdh='R7' where id=1"
                                                                   << "R5" << 3 << "R7|张三";
    }
    void renumbering()
    {
        QFETCH(QString, named);
        QFETCH(QString, other);
        QFETCH(QString, newSqdh);
        QFETCH(int, expected);
        QFETCH(QString, stored);
        TestDatabase db;
        addRequest(db, 1, QStringLiteral("R1"));
        addEntry(db, 1, named);
        if (!other.isEmpty())
            db.exec(other);
        Connection cn;
        cn.Open(db.connectionString());
        QCOMPARE(outcome([&] {
                     return RepairStore(cn).updateRequest(1, request(newSqdh, QStringLiteral("李四"),
                                                                     QStringLiteral("R1")));
                 }),
                 expected);
        QCOMPARE(db.sortedTexts(QStringLiteral("select sqdh || '|' || sqr from gs_ws")).join(u','), stored);
        QCOMPARE(cn.transactionDepth(), 0);
    }

    // An entry is added or changed only while its number names a request.
    void entriesNeedTheirRequest_data()
    {
        QTest::addColumn<QString>("wxsqdh");
        QTest::addColumn<int>("expected");
        QTest::newRow("request") << "R2" << 0;
        QTest::newRow("request, stored with blanks") << "R3" << 0;
        QTest::newRow("no request") << "R7" << 2;
        QTest::newRow("empty") << "" << 2;
    }
    void entriesNeedTheirRequest()
    {
        QFETCH(QString, wxsqdh);
        QFETCH(int, expected);
        TestDatabase db;
        addRequest(db, 1, QStringLiteral("R1"));
        addRequest(db, 2, QStringLiteral("R2"));
        addRequest(db, 3, QStringLiteral(" R3 "));
        addEntry(db, 1, QStringLiteral("R1"));
        Connection cn;
        cn.Open(db.connectionString());
        RepairStore store(cn);
        QCOMPARE(outcome([&] {
                     store.insertEntry(entry(2, wxsqdh));
                     return true;
                 }),
                 expected);
        QCOMPARE(count(db, QStringLiteral("select count(*) from gs_wr where id=2 and wxsqdh=? and zcbh='ZC-1'"), {wxsqdh}),
                 expected == 0 ? 1 : 0);
        QCOMPARE(outcome([&] { return store.updateEntry(1, entryUpdate(wxsqdh, QStringLiteral("R1"))); }), expected);
        QCOMPARE(db.scalar(QStringLiteral("select wxsqdh || '|' || zcbh from gs_wr where id=1")).toString(),
                 expected == 0 ? wxsqdh + QStringLiteral("|ZC-2") : QStringLiteral("R1|"));
        QCOMPARE(orphans(db), 0);
        QCOMPARE(cn.transactionDepth(), 0);
    }

    // Another desk's entry changed meanwhile: this desk's change is not written.
    void entryChangedMeanwhile()
    {
        TestDatabase db;
        addRequest(db, 1, QStringLiteral("R1"));
        addRequest(db, 2, QStringLiteral("R2"));
        addEntry(db, 1, QStringLiteral("R1"));
        db.exec(QStringLiteral("update gs_wr set wxsqdh='R2' where id=1"));
        Connection cn;
        cn.Open(db.connectionString());
        QVERIFY(!RepairStore(cn).updateEntry(1, entryUpdate(QStringLiteral("R1"), QStringLiteral("R1"))));
        QCOMPARE(db.scalar(QStringLiteral("select wxsqdh || '|' || zcbh from gs_wr where id=1")).toString(),
                 QStringLiteral("R2|"));
    }

    // Another desk is in the middle of a write that holds request R1, as
    // the store holds it, when this desk acts on it: this desk waits, and
    // then meets what the other desk did.
    void waitsForTheOtherDesk_data()
    {
        QTest::addColumn<QString>("otherWrite");
        QTest::addColumn<int>("thisDesk"); // 0 delete request 1, 1 add an entry naming R1
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("entry added, then the delete") << "insert into gs_wr (id,wxsqdh,zcbh) values (5,'R1','')" << 0
                                                      << 1 << QStringList{"R1"} << QStringList{"R1"};
        QTest::newRow("request deleted, then an entry") << "delete from gs_ws where id=1" << 1 << 2 << QStringList{}
                                                        << QStringList{};
        QTest::newRow("request renumbered, then an entry") << "update gs_ws set sqdh='R8' where id=1" << 1 << 2
                                                           << QStringList{"R8"} << QStringList{};
    }
    void waitsForTheOtherDesk()
    {
        QFETCH(QString, otherWrite);
        QFETCH(int, thisDesk);
        QFETCH(int, expected);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, entries);
        if (!testsupport::isPostgres())
            QSKIP("only the shared server shows that a desk waits for another");
        TestDatabase db;
        addRequest(db, 1, QStringLiteral("R1"));
        Connection other;
        other.Open(db.connectionString());
        other.BeginTrans();
        other.Execute(QStringLiteral("select id from gs_ws where trim(sqdh)='R1'") + other.rowLock());
        other.Execute(otherWrite);

        std::atomic<int> result{-1};
        // This desk's connection lives on its thread, as each desk's does.
        std::thread desk([&] {
            Connection mine;
            mine.Open(db.connectionString());
            result = outcome([&] {
                if (thisDesk == 0)
                    RepairStore(mine).removeRequest(1);
                else
                    RepairStore(mine).insertEntry(entry(6, QStringLiteral("R1")));
                return true;
            });
        });
        // The other desk commits once this desk waits for it.
        Connection watch;
        watch.Open(db.connectionString());
        bool waited = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!waited && std::chrono::steady_clock::now() < until) {
            platform::ado::Recordset rs;
            rs.Open(QStringLiteral("select count(*) from pg_locks where not granted"), watch);
            waited = rs.cell(0, 0).toInt() > 0;
        }
        other.CommitTrans();
        desk.join();
        QVERIFY(waited);
        QCOMPARE(result.load(), expected);
        QCOMPARE(db.sortedTexts(QStringLiteral("select sqdh from gs_ws")), requests);
        QCOMPARE(db.sortedTexts(QStringLiteral("select wxsqdh from gs_wr")), entries);
        QCOMPARE(orphans(db), 0);
    }

    // One desk adds an entry naming each request in turn while the other
    // deletes or renumbers them from the other end of the list, so the
    // desks meet on the same requests: whichever comes first, no entry is
    // left naming nobody.
    void twoDesksNeverLeaveAnOrphan_data()
    {
        QTest::addColumn<bool>("renumber");
        QTest::newRow("against a delete") << false;
        QTest::newRow("against a renumbering") << true;
    }
    void twoDesksNeverLeaveAnOrphan()
    {
        QFETCH(bool, renumber);
        constexpr int kRounds = 40;
        TestDatabase db;
        for (int i = 1; i <= kRounds; ++i)
            addRequest(db, i, QStringLiteral("Q%1").arg(i));
        std::atomic<int> added{0};
        std::atomic<int> removed{0};
        const QStringList failures = db.atOnce(2, kRounds, [&](Connection &cn, int desk, int round) {
            RepairStore store(cn);
            const int id = desk == 1 ? round + 1 : kRounds - round;
            const QString number = QStringLiteral("Q%1").arg(id);
            try {
                if (desk == 1) {
                    store.insertEntry(entry(id, number));
                    ++added;
                } else if (renumber) {
                    if (store.updateRequest(id, request(QStringLiteral("N%1").arg(id), QStringLiteral("张三"), number)))
                        ++removed;
                } else {
                    store.removeRequest(id);
                    ++removed;
                }
            } catch (const NoSuchRequest &) {
            } catch (const RequestInUse &) {
            }
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(orphans(db), 0);
        // Each request went one way: named by its entry, or gone or renumbered.
        QCOMPARE(added + removed, kRounds);
        QCOMPARE(count(db, QStringLiteral("select count(*) from gs_wr")), added.load());
    }
};

QTEST_GUILESS_MAIN(TstRepairStore)
#include "tst_repairstore.moc"
