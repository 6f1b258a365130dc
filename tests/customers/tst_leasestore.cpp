// The lease store writes a lease and its handed-over items together, on a
// connection of its own or the program's, without any window.

#include "customers/leasestore.h"
#include "support/testsupport.h"

#include "platform/ado.h"

#include <QTest>

#include <stdexcept>

using namespace pelora;
using platform::ado::Connection;
using platform::ado::Error;
using platform::ado::Recordset;
using testsupport::TestDatabase;

namespace {

// Two rooms, two customers, lease 1 of room 1 with two items.
void standardData(const TestDatabase &db)
{
    db.exec(QStringLiteral("insert into fc_cc (id,dlmc,fjh) values (1,'东方大厦','A101'),(2,'东方大厦','A102')"));
    db.exec(QStringLiteral("insert into kg_kh (id,zwmc,frdb) values (1,'华泰贸易有限公司','王强'),(2,'星河科技','李明')"));
    db.exec(QStringLiteral("insert into kg_zl (id,kssj,qx,khid,fjid,jbr) values (1,'2003-05-07',12,1,1,'经办1')"));
    db.exec(QStringLiteral("insert into kf_wp (khid,wpmc,wpsl) values (1,'钥匙',3),(1,'门禁卡',2)"));
}

// The database refuses an item named 坏物品.
void refuseBadItems(const TestDatabase &db)
{
    db.refuse(QStringLiteral("insert"), QStringLiteral("kf_wp"), QStringLiteral("new.wpmc = '坏物品'"),
              QStringLiteral("item refused"));
}

// The lease's columns as the lease tab writes them.
LeaseStore::Lease lease(int id, int customer, int room, const QString &handler)
{
    LeaseStore::Lease l{{"khid", "fjid", "kssj", "qx", "zymj", "jbr", "bz"},
                        {customer, room, QStringLiteral("2024-02-01"), 6.5, 88.25, handler, QString("")}, {}};
    if (id != 0) {
        l.columns.prepend(QStringLiteral("id"));
        l.values.prepend(id);
    }
    return l;
}

QList<LeaseItem> someItems(const QStringList &names)
{
    QList<LeaseItem> items;
    int quantity = 1;
    for (const QString &n : names)
        items << LeaseItem{n, quantity++};
    return items;
}

// The items of a lease as "name=quantity", in the order written.
QStringList items(const TestDatabase &db, int lease)
{
    Connection cn;
    cn.Open(db.connectionString());
    Recordset rs;
    rs.Open(QStringLiteral("select wpmc, wpsl from kf_wp where khid=?"), cn, platform::ado::adOpenKeyset,
            platform::ado::adLockOptimistic, -1, {lease});
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.cell(r, 0).toString() + u'=' + rs.cell(r, 1).toString();
    return out;
}

int count(const TestDatabase &db, const QString &table)
{
    return db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace

class TstLeaseStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new lease lands with its items in their order; on the program's
    // connection as on a given one.
    void insertsALeaseWithItsItems_data()
    {
        QTest::addColumn<bool>("programConnection");
        QTest::newRow("program's connection") << true;
        QTest::newRow("given connection") << false;
    }
    void insertsALeaseWithItsItems()
    {
        QFETCH(bool, programConnection);
        TestDatabase db;
        standardData(db);
        Connection own;
        if (programConnection)
            db.openMain();
        else
            own.Open(db.connectionString());
        LeaseStore store = programConnection ? LeaseStore() : LeaseStore(own);
        store.insert(lease(2, 2, 2, QStringLiteral("经办2")), someItems({"遥控器", "钥匙", "门卡"}));
        QCOMPARE(db.scalar(QStringLiteral("select khid from kg_zl where id=2")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("select fjid from kg_zl where id=2")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("select jbr from kg_zl where id=2")).toString(), QStringLiteral("经办2"));
        QCOMPARE(db.scalar(QStringLiteral("select qx from kg_zl where id=2")).toDouble(), 6.5);
        QCOMPARE(items(db, 2), (QStringList{"遥控器=1", "钥匙=2", "门卡=3"}));
        QCOMPARE(items(db, 1), (QStringList{"钥匙=3", "门禁卡=2"}));
        // A lease without items stores none.
        db.exec(QStringLiteral("insert into fc_cc (id,dlmc,fjh) values (3,'东方大厦','A103')"));
        store.insert(lease(3, 1, 3, QStringLiteral("经办3")), {});
        QCOMPARE(count(db, "kg_zl"), 3);
        QCOMPARE(items(db, 3), QStringList{});
        // The id is what ties the items to the lease.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, store.insert(lease(0, 1, 4, QString()), someItems({"钥匙"})));
        QCOMPARE(count(db, "kg_zl"), 3);
        QCOMPARE(count(db, "kf_wp"), 5);
    }

    // An update writes the lease and replaces its whole set of items.
    void updateReplacesTheItems()
    {
        TestDatabase db;
        standardData(db);
        db.exec(QStringLiteral("insert into kf_wp (khid,wpmc,wpsl) values (9,'别家的',1)"));
        db.openMain();
        LeaseStore store;
        QVERIFY(store.update(1, lease(0, 2, 1, QStringLiteral("新经办")), someItems({"门禁卡", "遥控器"})));
        QCOMPARE(db.scalar(QStringLiteral("select khid from kg_zl where id=1")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("select jbr from kg_zl where id=1")).toString(), QStringLiteral("新经办"));
        QCOMPARE(items(db, 1), (QStringList{"门禁卡=1", "遥控器=2"}));
        // An item's name is stored as every text is: a control character
        // goes before the blanks, a lone half of a pair becomes U+FFFD.
        QVERIFY(store.update(1, lease(0, 2, 1, QStringLiteral("新经办")),
                             someItems({QStringLiteral("门卡 ") + QChar(0), QStringLiteral("钥") + QChar(0xD800) + u'匙'})));
        QCOMPARE(items(db, 1), (QStringList{"门卡=1", "钥\uFFFD匙=2"}));
        QVERIFY(store.update(1, lease(0, 2, 1, QStringLiteral("新经办")), {}));
        QCOMPARE(items(db, 1), QStringList{});
        // Another lease's items stay.
        QCOMPARE(items(db, 9), QStringList{"别家的=1"});
    }

    // Another desk changed the lease or its items since this desk showed
    // them: nothing is written. Unchanged, the save goes through.
    void updateOfALeaseChangedElsewhere_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("unchanged") << QString();
        QTest::newRow("an item added") << "insert into kf_wp (khid,wpmc,wpsl) values (1,'遥控器',1)";
        QTest::newRow("a quantity changed") << "update kf_wp set wpsl=9 where khid=1 and wpmc='钥匙'";
        QTest::newRow("the handler changed") << "update kg_zl set jbr='别人' where id=1";
    }
    void updateOfALeaseChangedElsewhere()
    {
        QFETCH(QString, other);
        TestDatabase db;
        standardData(db);
        db.openMain();
        LeaseStore::Lease changed = lease(0, 2, 1, QStringLiteral("新经办"));
        changed.shown = {{QStringLiteral("jbr"), db.scalar(QStringLiteral("select jbr from kg_zl where id=1"))}};
        const QList<LeaseItem> shownItems{{QStringLiteral("门禁卡"), 2}, {QStringLiteral("钥匙"), 3}};
        if (!other.isEmpty())
            db.exec(other);
        const QStringList before = items(db, 1);
        const bool saved = LeaseStore().update(1, changed, someItems({"遥控器"}), shownItems);
        QCOMPARE(saved, other.isEmpty());
        QCOMPARE(items(db, 1), saved ? QStringList{"遥控器=1"} : before);
        QCOMPARE(db.scalar(QStringLiteral("select jbr from kg_zl where id=1")).toString() == QStringLiteral("新经办"), saved);
    }

    // A lease that went since it was listed: nothing is written, its old
    // items included.
    void updateOfAVanishedLease()
    {
        TestDatabase db;
        standardData(db);
        db.openMain();
        db.exec(QStringLiteral("delete from kg_zl where id=1"));
        QVERIFY(!LeaseStore().update(1, lease(0, 2, 1, QStringLiteral("新经办")), someItems({"遥控器"})));
        QCOMPARE(count(db, "kg_zl"), 0);
        QCOMPARE(items(db, 1), (QStringList{"钥匙=3", "门禁卡=2"}));
    }

    // The database refuses one item: neither the lease nor any item is
    // written, and the old items of an edited lease stay.
    void refusedItemWritesNothing_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("insert") << true;
        QTest::newRow("update") << false;
    }
    void refusedItemWritesNothing()
    {
        QFETCH(bool, adding);
        TestDatabase db;
        standardData(db);
        refuseBadItems(db);
        db.openMain();
        LeaseStore store;
        const QList<LeaseItem> lines = someItems({"钥匙", "坏物品", "门卡"});
        try {
            if (adding)
                store.insert(lease(2, 2, 2, QStringLiteral("经办2")), lines);
            else
                store.update(1, lease(0, 2, 1, QStringLiteral("新经办")), lines);
            QFAIL("the refused item was written");
        } catch (const Error &e) {
            QVERIFY2(e.description().contains(QStringLiteral("item refused")), qPrintable(e.description()));
        }
        QCOMPARE(count(db, "kg_zl"), 1);
        QCOMPARE(db.scalar(QStringLiteral("select jbr from kg_zl where id=1")).toString(), QStringLiteral("经办1"));
        QCOMPARE(db.scalar(QStringLiteral("select khid from kg_zl where id=1")).toInt(), 1);
        QCOMPARE(items(db, 1), (QStringList{"钥匙=3", "门禁卡=2"}));
        QCOMPARE(count(db, "kf_wp"), 2);
    }

    // The database keeps one lease per room: a second lease of a room is
    // refused whole.
    void oneLeasePerRoom()
    {
        TestDatabase db;
        standardData(db);
        db.openMain();
        LeaseStore store;
        QVERIFY_THROWS_EXCEPTION(Error, store.insert(lease(2, 2, 1, QStringLiteral("经办2")), someItems({"钥匙"})));
        QCOMPARE(count(db, "kg_zl"), 1);
        QCOMPARE(count(db, "kf_wp"), 2);
        store.insert(lease(2, 2, 2, QStringLiteral("经办2")), someItems({"遥控器"}));
        QVERIFY_THROWS_EXCEPTION(Error, store.update(2, lease(0, 2, 1, QStringLiteral("经办2")), {}));
        QCOMPARE(db.scalar(QStringLiteral("select fjid from kg_zl where id=2")).toInt(), 2);
        QCOMPARE(items(db, 2), QStringList{"遥控器=1"});
    }

    // Removing a lease removes its items, and only its own.
    void removesALeaseWithItsItems()
    {
        TestDatabase db;
        standardData(db);
        db.exec(QStringLiteral("insert into kg_zl (id,kssj,khid,fjid) values (2,'2004-01-01',2,2)"));
        db.exec(QStringLiteral("insert into kf_wp (khid,wpmc,wpsl) values (2,'遥控器',1)"));
        db.openMain();
        LeaseStore().remove(1);
        QCOMPARE(count(db, "kg_zl"), 1);
        QCOMPARE(items(db, 1), QStringList{});
        QCOMPARE(items(db, 2), QStringList{"遥控器=1"});
        // The room and the customer stay.
        QCOMPARE(count(db, "fc_cc"), 2);
        QCOMPARE(count(db, "kg_kh"), 2);
    }
};

QTEST_GUILESS_MAIN(TstLeaseStore)
#include "tst_leasestore.moc"
