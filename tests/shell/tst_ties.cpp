// Every tie between records, from two desks: one desk deletes the record
// others name while the other writes a record naming it, in both orders.
// Whichever comes first, no record is left naming one that is gone: the
// delete is refused with its in-use message, or the write with the
// message for a record gone. On PostgreSQL the second desk waits for the
// first desk's transaction; on SQLite the desks take turns.

#include "customers/leasestore.h"
#include "fees/feestore.h"
#include "service/servicestore.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/ties.h"
#include "support/testsupport.h"

#include "platform/ado.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace pelora;
using platform::ado::Connection;
using testsupport::TestDatabase;

namespace {

// Two buildings, the second with one room; one customer, one renovation
// application.
void seed(const TestDatabase &db)
{
    db.exec(QStringLiteral("insert into fc_zy (id,dlmc) values (1,'一号楼'),(2,'二号楼')"));
    db.exec(QStringLiteral("insert into fc_cc (id,dlmc,fjh) values (1,'二号楼','A101')"));
    db.exec(QStringLiteral("insert into kg_kh (id,zwmc,frdb) values (1,'华夏公司','张三')"));
    db.exec(QStringLiteral("insert into kf_zx (id,sqbh,fhid,khid) values (1,'ZX-000001',1,1)"));
}

// A new record of the table naming the seeded building, room, customer or
// application, as its window writes it.
FieldTable::Statement naming(const QString &table)
{
    const QString customer = QStringLiteral("华夏公司");
    const QString room = QStringLiteral("A101");
    if (table == u"kg_zl")
        return {{"id", "khid", "fjid"}, {9, 1, 1}, {}};
    if (table == u"yan_list")
        return {{"ID", "Owner", "RoomNum"}, {9, customer, room}, {}};
    if (table == u"ba_tc")
        return {{"id", "Company_name"}, {9, customer}, {}};
    if (table == u"SF_ST")
        return {{"id", "GSMC", "fylx"}, {9, customer, QStringLiteral("固定费用")}, {}};
    if (table == u"qj_fw")
        return {{"Q_ID", "Company_name", "Room_ID"}, {9, customer, room}, {}};
    if (table == u"wt_fw")
        return {{"ID", "Company_name", "Room_ID"}, {9, customer, room}, {}};
    if (table == u"fc_cc")
        return {{"id", "dlmc", "fjh"}, {9, QStringLiteral("一号楼"), QStringLiteral("B202")}, {}};
    if (table == u"kf_ys")
        return {{"id", "xzid", "ysxm"}, {9, 1, QStringLiteral("水电")}, {}};
    qFatal("no record of %s", qPrintable(table));
}

// Writes the record through the writer its window uses.
void write(Connection &cn, const QString &table, const FieldTable::Statement &s)
{
    if (table == u"kg_zl")
        LeaseStore(cn).insert(s, {{QStringLiteral("钥匙"), 2}});
    else if (table == u"kf_ys")
        ServiceStore(cn).insert(s, {{QStringLiteral("押金"), QStringLiteral("100")}});
    else if (table == u"SF_ST")
        FeeStore(cn).insert(s);
    else
        insertNaming(cn, table, s);
}

QString idColumnOf(const QString &table)
{
    return table == u"qj_fw" ? QStringLiteral("Q_ID") : QStringLiteral("id");
}

// What one desk met: the message of the refusal, empty when it went through.
QString attempt(const std::function<void()> &step)
{
    try {
        step();
        return QString();
    } catch (const platform::ado::Error &e) {
        return e.description();
    }
}

} // namespace

class TstTies : public QObject {
    Q_OBJECT

private slots:
    void twoDesks_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("child");
        QTest::addColumn<bool>("childFirst");
        QTest::addColumn<QString>("message");
        const struct {
            const char *parent, *child, *inUse, *gone;
        } ties[] = {
            {"kg_kh", "kg_zl", "本客户信息已被租赁信息使用，您可先删除其租赁信息！", "您要添加的客户不存在!"},
            {"kg_kh", "yan_list", "本客户信息已被入住清单使用，您可先删除其入住清单信息！", "您要添加的客户不存在!"},
            {"kg_kh", "ba_tc", "本客户信息已被地下停车场使用，您可先删除其停车场信息！",
             "您要添加的客户不存在，或客户信息已经被改动！"},
            {"kg_kh", "SF_ST", "本客户信息已被收费管理中的费用明细使用，您可先删除其信息！",
             "您要添加的客户不存在，或客户信息已经被改动！"},
            {"kg_kh", "qj_fw", "本客户信息已被环境管理中的清洁服务申请使用，您可先删除其信息！",
             "您要添加的客户不存在，或客户信息已经被改动！"},
            {"kg_kh", "wt_fw", "本客户信息已被客户服务中的委托服务申请使用，您可先删除其信息！",
             "您要添加的客户不存在，或客户信息已经被改动！"},
            {"fc_cc", "kg_zl", "本房间信息已被租赁信息使用，您可先删除其租赁信息！", "您要租赁的房间不存在！"},
            {"fc_cc", "yan_list", "本房间信息已被入住清单使用，您可先删除其信息！", "您要租赁的房间不存在！"},
            {"fc_cc", "qj_fw", "本房间信息已被清洁服务申请使用，您可先删除其信息！",
             "您要租赁的房间不存在，或房间信息已被改动！"},
            {"fc_cc", "wt_fw", "本房间信息已被委托服务使用，您可先删除其信息！",
             "您要租赁的房间不存在，或房间信息已被改动！"},
            {"fc_zy", "fc_cc", "本大楼信息已被房间信息使用，您可先删除其房间信息！",
             "该大楼信息已不存在（可能已被删除），请重新选择大楼名称！"},
            {"kf_zx", "kf_ys", "本申请信息已被验收信息使用，您可先删除其相应的验收信息！", "您要验收的申请单不存在！"},
        };
        for (const auto &t : ties) {
            QTest::addRow("%s names %s, written first", t.child, t.parent)
                << t.parent << t.child << true << QString::fromUtf8(t.inUse);
            QTest::addRow("%s names %s, deleted first", t.child, t.parent)
                << t.parent << t.child << false << QString::fromUtf8(t.gone);
        }
    }
    void twoDesks()
    {
        QFETCH(QString, parent);
        QFETCH(QString, child);
        QFETCH(bool, childFirst);
        QFETCH(QString, message);
        TestDatabase db;
        seed(db);
        const FieldTable::Statement record = naming(child);
        const auto remove = [&](Connection &cn) { removeUnlessNamed(cn, parent, QStringLiteral("id"), 1); };
        const auto add = [&](Connection &cn) { write(cn, child, record); };

        // The first desk acts in a transaction it keeps open until the
        // second desk waits for it (PostgreSQL) or commits at once (SQLite).
        const bool pg = testsupport::isPostgres();
        std::atomic<bool> sawWait{false};
        QString firstFailure;
        QSemaphore acted;
        std::thread first([&] {
            firstFailure = attempt([&] {
                Connection cn;
                cn.Open(db.connectionString());
                Connection watch;
                watch.Open(db.connectionString());
                cn.BeginTrans();
                childFirst ? add(cn) : remove(cn);
                if (!pg) {
                    cn.CommitTrans();
                    acted.release();
                    return;
                }
                acted.release();
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!sawWait && std::chrono::steady_clock::now() < until) {
                    platform::ado::Recordset rs;
                    rs.Open(QStringLiteral("select count(*) from pg_locks where not granted"), watch);
                    sawWait = rs.cell(0, 0).toInt() > 0;
                }
                cn.CommitTrans();
            });
            if (!firstFailure.isEmpty())
                acted.release();
        });
        acted.acquire();
        Connection cn;
        cn.Open(db.connectionString());
        const QString met = attempt([&] { childFirst ? remove(cn) : add(cn); });
        first.join();
        QVERIFY2(firstFailure.isEmpty(), qPrintable(firstFailure));
        if (pg)
            QVERIFY(sawWait);
        QCOMPARE(met, message);

        // The record written first stands; the other desk's wrote nothing.
        const int parents = db.scalar(QStringLiteral("select count(*) from %1 where id=1").arg(parent)).toInt();
        const int children =
            db.scalar(QStringLiteral("select count(*) from %1 where %2=9").arg(child, idColumnOf(child))).toInt();
        QCOMPARE(parents, childFirst ? 1 : 0);
        QCOMPARE(children, childFirst ? 1 : 0);
        if (child == u"kg_zl")
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from kf_wp where khid=9")).toInt(), childFirst ? 1 : 0);
        if (child == u"kf_ys")
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from kf_sf where xzid=9")).toInt(), childFirst ? 1 : 0);
    }

    // Without a record naming it, the delete goes through and the checks
    // before its question find nothing; a record already gone deletes
    // nothing and is named by nothing.
    void unnamedParentGoes_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::newRow("customer") << "kg_kh";
        QTest::newRow("room") << "fc_cc";
        QTest::newRow("application") << "kf_zx";
    }
    void unnamedParentGoes()
    {
        QFETCH(QString, parent);
        TestDatabase db;
        seed(db);
        db.openMain();
        QVERIFY(!namedBy(cnMain(), parent, 1));
        removeUnlessNamed(cnMain(), parent, QStringLiteral("id"), 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from %1").arg(parent)).toInt(), 0);
        QVERIFY(!namedBy(cnMain(), parent, 1));
        removeUnlessNamed(cnMain(), parent, QStringLiteral("id"), 1);
        QCOMPARE(cnMain().transactionDepth(), 0);
    }

    // The checks compare what the record holds now, not what a desk showed:
    // a customer renamed at another desk is still named by the checklist
    // that names it by its new name.
    void checksReadTheStoredRow()
    {
        TestDatabase db;
        seed(db);
        db.exec(QStringLiteral("update kg_kh set zwmc='新华公司' where id=1"));
        db.exec(QStringLiteral("insert into yan_list (ID,Owner,RoomNum) values (3,'新华公司','A101')"));
        db.openMain();
        const std::optional<Tie> t = namedBy(cnMain(), QStringLiteral("kg_kh"), 1);
        QVERIFY(t);
        QCOMPARE(t->child, QStringLiteral("yan_list"));
        QVERIFY_THROWS_EXCEPTION(ParentInUse, removeUnlessNamed(cnMain(), QStringLiteral("kg_kh"), QStringLiteral("id"), 1));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from kg_kh")).toInt(), 1);
        QCOMPARE(cnMain().transactionDepth(), 0);
    }
};

QTEST_GUILESS_MAIN(TstTies)
#include "tst_ties.moc"
