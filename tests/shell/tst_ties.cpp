// Every tie between records, from two desks: one desk deletes the record
// others name while the other writes a record naming it, in both orders.
// Whichever comes first, no record is left naming one that is gone: the
// delete is refused with its in-use message, or the write with the
// message for a record gone. On PostgreSQL the second desk waits for the
// first desk's transaction; on SQLite the desks take turns.
//
// An edit that keeps the name a record holds names nothing anew: it is
// stored even when the record named has been renamed or deleted since (a
// building renamed leaves its rooms' building name as it was); an edit that
// changes the name to one nothing has is refused.

#include "customers/leasestore.h"
#include "engineering/repairstore.h"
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
RecordStatement naming(const QString &table)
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
void write(Connection &cn, const QString &table, const RecordStatement &s)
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

// A record of the child table naming the seeded parents: its id column,
// the row (id 9) as stored, and a column an edit changes, with two values.
struct Child {
    QString idColumn;
    QString insert;
    QString edited;
};

Child childOf(const QString &table)
{
    if (table == u"kg_zl")
        return {"id", "insert into kg_zl (id,khid,fjid,mztj) values (9,1,1,'旧')", "mztj"};
    if (table == u"yan_list")
        return {"ID", "insert into yan_list (ID,Owner,RoomNum,Location) values (9,'华夏公司','A101','旧')", "Location"};
    if (table == u"ba_tc")
        return {"id", "insert into ba_tc (id,Company_name,CP_num) values (9,'华夏公司','旧')", "CP_num"};
    if (table == u"SF_ST")
        // Stored as the store marks a regular fee, so its update changes
        // nothing but what it is given.
        return {"ID",
                "insert into SF_ST (ID,SSYF,fylx,GSMC,XMmc,bmc,SYDS,BYDS,sjyl,cl,OldB,NewB) "
                "values (9,'202401','固定费用','华夏公司','旧','',-999,-999,-999,-999,-999,-999)",
                "XMmc"};
    if (table == u"qj_fw")
        return {"Q_ID", "insert into qj_fw (Q_ID,Company_name,Room_ID,Service_area) values (9,'华夏公司','A101','旧')",
                "Service_area"};
    if (table == u"wt_fw")
        return {"ID", "insert into wt_fw (ID,Company_name,Room_ID,Service_content) values (9,'华夏公司','A101','旧')",
                "Service_content"};
    if (table == u"fc_cc")
        return {"id", "insert into fc_cc (id,dlmc,fjh,symj,bz) values (9,'一号楼','B202',50,'旧')", "bz"};
    if (table == u"kf_ys")
        return {"id", "insert into kf_ys (id,xzid,ysxm) values (9,1,'旧')", "ysxm"};
    if (table == u"gs_wr")
        return {"id", "insert into gs_wr (id,wxsqdh,zcbh) values (9,'WX-1','旧')", "zcbh"};
    qFatal("no record of %s", qPrintable(table));
}

// The columns by which the child table names its parents, as its window
// writes them back on every edit.
QStringList namingColumns(const QString &child)
{
    if (child == u"gs_wr")
        return {QStringLiteral("wxsqdh")};
    QStringList out;
    for (const Tie &t : ties())
        if (t.child == child)
            out << t.childColumn;
    return out;
}

// The child's row 9 as stored, column by column.
QStringList storedRow(Connection &cn, const QString &table, const Child &c)
{
    platform::ado::Recordset rs;
    rs.Open(QStringLiteral("select * from %1 where %2=9").arg(table, c.idColumn), cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly);
    QStringList out;
    for (int i = 0; rs.rowCount() > 0 && i < rs.fieldCount(); ++i)
        out << rs.fieldInfo(i).name.toLower() + u'=' + rs.cell(0, i).toString().trimmed();
    return out;
}

// Edits row 9 through the writer its window uses; true when stored.
bool edit(Connection &cn, const QString &table, const Child &c, const RecordStatement &s)
{
    if (table == u"kg_zl")
        return LeaseStore(cn).update(9, s, {}, std::nullopt);
    if (table == u"kf_ys")
        return ServiceStore(cn).update(9, s, {}, std::nullopt);
    if (table == u"SF_ST")
        return FeeStore(cn).update(9, s);
    if (table == u"gs_wr")
        return RepairStore(cn).updateEntry(9, s);
    return updateNaming(cn, table, c.idColumn, 9, s);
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
        const RecordStatement record = naming(child);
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

    // Every tie: the parent of a record is renamed or deleted (by a rename
    // the ties allow, or by other means), then the record is edited.
    void keptNameOfAParentGone_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("parentColumn");
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("childColumn");
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<QString>("gone");
        QList<Tie> all = ties();
        // The repair log names its request in the repair store.
        all << Tie{"gs_ws", "sqdh", "gs_wr", "wxsqdh", {}, QStringLiteral("NoSuchRequest")};
        for (const Tie &t : all)
            for (const bool renamed : {true, false}) {
                // A parent named by its id has no name to change.
                if (renamed && t.parentColumn == u"id")
                    continue;
                QTest::addRow("%s.%s, %s %s", qPrintable(t.child), qPrintable(t.childColumn), qPrintable(t.parent),
                              renamed ? "renamed" : "deleted")
                    << t.parent << t.parentColumn << t.child << t.childColumn << renamed << t.gone;
            }
    }
    void keptNameOfAParentGone()
    {
        QFETCH(QString, parent);
        QFETCH(QString, parentColumn);
        QFETCH(QString, child);
        QFETCH(QString, childColumn);
        QFETCH(bool, renamed);
        QFETCH(QString, gone);
        TestDatabase db;
        seed(db);
        db.exec(QStringLiteral("insert into gs_ws (id,sqdh) values (1,'WX-1')"));
        const Child c = childOf(child);
        db.exec(c.insert);
        if (renamed)
            db.exec(QStringLiteral("update %1 set %2='新的名称' where id=1").arg(parent, parentColumn));
        else
            db.exec(QStringLiteral("delete from %1 where id=1").arg(parent));
        Connection cn;
        cn.Open(db.connectionString());
        const QStringList naming = namingColumns(child);
        QVariantList names;
        for (const QString &column : naming)
            names << db.scalar(QStringLiteral("select %1 from %2 where %3=9").arg(column, child, c.idColumn));
        const QString editedLower = c.edited.toLower();
        const auto expectedRow = [&](const QStringList &before, const QString &value) {
            QStringList out = before;
            for (QString &cell : out)
                if (cell.startsWith(editedLower + u'='))
                    cell = editedLower + u'=' + value;
            return out;
        };

        // Kept names and one edited column, as a store without a window
        // writes them (nothing shown) and as a window does (the columns as
        // stored when its edit began): stored, only the edited column changes.
        for (const bool shown : {false, true}) {
            const QString value = shown ? QStringLiteral("窗口") : QStringLiteral("新");
            const QStringList before = storedRow(cn, child, c);
            RecordStatement s{naming, names, {}};
            if (shown) {
                for (qsizetype i = 0; i < naming.size(); ++i)
                    s.shown.append({naming[i], names[i]});
                s.shown.append({c.edited, db.scalar(QStringLiteral("select %1 from %2 where %3=9")
                                                        .arg(c.edited, child, c.idColumn))});
            }
            s.columns << c.edited;
            s.values << value;
            QString met;
            bool stored = false;
            try {
                stored = edit(cn, child, c, s);
            } catch (const platform::ado::Error &e) {
                met = e.description();
            } catch (const NoSuchRequest &) {
                met = QStringLiteral("NoSuchRequest");
            }
            QVERIFY2(met.isEmpty(), qPrintable(met));
            QVERIFY(stored);
            QCOMPARE(storedRow(cn, child, c), expectedRow(before, value));
            QCOMPARE(cn.transactionDepth(), 0);
        }

        // The name changed to one no parent has: refused with the tie's
        // message, nothing stored.
        const QStringList before = storedRow(cn, child, c);
        RecordStatement s{naming, names, {}};
        const qsizetype at = naming.indexOf(childColumn);
        s.values[at] = parentColumn == u"id" ? QVariant(99) : QVariant(QStringLiteral("无此名称"));
        s.columns << c.edited;
        s.values << QStringLiteral("不存");
        QString met;
        try {
            edit(cn, child, c, s);
        } catch (const platform::ado::Error &e) {
            met = e.description();
        } catch (const NoSuchRequest &) {
            met = QStringLiteral("NoSuchRequest");
        }
        QCOMPARE(met, gone);
        QCOMPARE(storedRow(cn, child, c), before);
        QCOMPARE(cn.transactionDepth(), 0);
    }
};

QTEST_GUILESS_MAIN(TstTies)
#include "tst_ties.moc"
