// The fee store writes a fee record with the marks of the values that do
// not apply to it, and answers the one-fee-a-month question, on a
// connection of its own or the program's, without any window.

#include "fees/feecalc.h"
#include "fees/feestore.h"
#include "shell/helpers/module1.h"
#include "support/testsupport.h"

#include "platform/ado.h"

#include <QTest>

#include <stdexcept>

using namespace pelora;
using platform::ado::Connection;
using platform::ado::Error;
using testsupport::TestDatabase;

namespace {

const QString kRegular = QStringLiteral("常规类费用");
const QString kMetered = QStringLiteral("走表类费用");

// A fee record as the record tab gives it: every column from its box, the
// meter boxes holding what was typed whether or not it applies.
FeeStore::FeeRecord fee(const QString &type, const QString &meter, bool change)
{
    return {{"id", "SSYF", "fylx", "GSMC", "XMmc", "bmc", "CBRQ", "SYDS", "BYDS", "FYJE", "JFXQ", "JFQK", "JFRQ",
             "ZNJ", "JKR", "BZ", "cl", "hl", "Btype", "sjyl", "TType", "OldB", "NewB"},
            {7, QStringLiteral("200307"), type, QStringLiteral("华泰贸易有限公司"), QStringLiteral("电费"), meter,
             QStringLiteral("2003-07-01"), QStringLiteral("9000"), QStringLiteral("9950"), QStringLiteral("1900"),
             QStringLiteral("2003-07-10"), QStringLiteral("未交"), QStringLiteral("2003-07-01"), 0, QString(""),
             QStringLiteral("  抄表 "), QStringLiteral("20"), QStringLiteral("8"), QStringLiteral("4"),
             QStringLiteral("19000"), change ? 1 : 0, QStringLiteral("9990"), QStringLiteral("10")}, {}};
}

// The customers the records name: a record is written only while its
// customer stands.
void addCustomers(const TestDatabase &db)
{
    db.exec(QStringLiteral("insert into kg_kh (id,zwmc) values (1,'华泰贸易有限公司'),(2,'星河科技')"));
}

void set(FeeStore::FeeRecord &r, const QString &column, const QVariant &value)
{
    r.values[r.columns.indexOf(column)] = value;
}

// The stored columns the marks concern, as the grid would show them.
QStringList storedMarks(const TestDatabase &db, int id)
{
    QStringList out;
    for (const char *c : {"SYDS", "BYDS", "sjyl", "cl", "OldB", "NewB", "bmc", "Btype", "BZ", "TType"}) {
        const QVariant v = db.scalar(QStringLiteral("select %1 from SF_ST where id=?").arg(QLatin1String(c)), {id});
        // The remarks as stored, blanks and all.
        out << (qstrcmp(c, "BZ") == 0 ? v.toString() : fees::numberText(v));
    }
    return out;
}

} // namespace

class TstFeeStore : public QObject {
    Q_OBJECT
private slots:
    // Which columns keep their value, by fee type, meter and change tick.
    void keeps_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("metered");
        QTest::addColumn<QString>("meter");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("regular reading") << "SYDS" << false << "" << false << false;
        QTest::newRow("metered reading") << "byds" << true << "水表" << false << true;
        QTest::newRow("metered usage") << "SJYL" << true << "水表" << false << true;
        QTest::newRow("water multiplier") << "cl" << true << "水表" << true << false;
        QTest::newRow("electricity multiplier") << "CL" << true << " 电表 " << false << true;
        QTest::newRow("regular multiplier") << "cl" << false << "电表" << false << false;
        QTest::newRow("old reading, no tick") << "OldB" << true << "电表" << false << false;
        QTest::newRow("old reading, ticked") << "oldb" << true << "水表" << true << true;
        QTest::newRow("new reading, regular") << "NewB" << false << "" << true << false;
        QTest::newRow("amount") << "FYJE" << false << "" << false << true;
        QTest::newRow("customer") << "GSMC" << true << "电表" << true << true;
    }
    void keeps()
    {
        QFETCH(QString, column);
        QFETCH(bool, metered);
        QFETCH(QString, meter);
        QFETCH(bool, change);
        QFETCH(bool, kept);
        QCOMPARE(FeeStore::keeps(column, metered, meter, change), kept);
    }

    // The insert and the update store the marks the same way; the insert
    // alone empties a regular fee's digits and trims the remarks.
    void marks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("meter");
        QTest::addColumn<bool>("change");
        QTest::addColumn<QStringList>("inserted");
        QTest::addColumn<QStringList>("updated");
        //                          SYDS    BYDS    sjyl     cl      OldB    NewB    bmc     Btype  BZ          TType
        QTest::newRow("regular") << kRegular << "电表" << true
            << QStringList{"-999", "-999", "-999", "-999", "-999", "-999", "", "", "抄表", "1"}
            << QStringList{"-999", "-999", "-999", "-999", "-999", "-999", "", "4", "  抄表 ", "1"};
        QTest::newRow("electricity, no change") << kMetered << "电表" << false
            << QStringList{"9000", "9950", "19000", "20", "-999", "-999", "电表", "4", "抄表", "0"}
            << QStringList{"9000", "9950", "19000", "20", "-999", "-999", "电表", "4", "  抄表 ", "0"};
        QTest::newRow("electricity, changed") << kMetered << "电表" << true
            << QStringList{"9000", "9950", "19000", "20", "9990", "10", "电表", "4", "抄表", "1"}
            << QStringList{"9000", "9950", "19000", "20", "9990", "10", "电表", "4", "  抄表 ", "1"};
        QTest::newRow("water, changed") << kMetered << "水表" << true
            << QStringList{"9000", "9950", "19000", "-999", "9990", "10", "水表", "4", "抄表", "1"}
            << QStringList{"9000", "9950", "19000", "-999", "9990", "10", "水表", "4", "  抄表 ", "1"};
    }
    void marks()
    {
        QFETCH(QString, type);
        QFETCH(QString, meter);
        QFETCH(bool, change);
        QFETCH(QStringList, inserted);
        QFETCH(QStringList, updated);
        TestDatabase db;
        addCustomers(db);
        Connection cn;
        cn.Open(db.connectionString());
        FeeStore store(cn);

        store.insert(fee(type, meter, change));
        QCOMPARE(storedMarks(db, 7), inserted);

        // The update writes over the whole record, its values as given.
        db.exec(QStringLiteral("update SF_ST set SYDS=1,BYDS=1,sjyl=1,cl=1,OldB=1,NewB=1,bmc='x',Btype='x',BZ='x'"));
        FeeStore::FeeRecord r = fee(type, meter, change);
        r.columns.removeFirst();
        r.values.removeFirst();
        QVERIFY(store.update(7, r));
        QCOMPARE(storedMarks(db, 7), updated);
    }

    // A record the window left out a value of (one that does not apply) is
    // still stored whole, with the mark.
    void leftOutValuesMarked()
    {
        TestDatabase db;
        addCustomers(db);
        Connection cn;
        cn.Open(db.connectionString());
        FeeStore::FeeRecord r = fee(kMetered, QStringLiteral("水表"), false);
        for (const QString &c : {QStringLiteral("cl"), QStringLiteral("OldB"), QStringLiteral("NewB")}) {
            const qsizetype i = r.columns.indexOf(c);
            r.columns.removeAt(i);
            r.values.removeAt(i);
        }
        FeeStore(cn).insert(r);
        QCOMPARE(storedMarks(db, 7).mid(0, 6), (QStringList{"9000", "9950", "19000", "-999", "-999", "-999"}));
    }

    // An update of a record another desk deleted writes nothing; a taken id
    // or a record without one writes nothing either.
    void failuresWriteNothing()
    {
        TestDatabase db;
        addCustomers(db);
        db.openMain();
        FeeStore store;
        FeeStore::FeeRecord r = fee(kRegular, QString(), false);
        store.insert(r);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from SF_ST")).toInt(), 1);

        FeeStore::FeeRecord other = r;
        set(other, QStringLiteral("GSMC"), QStringLiteral("星河科技"));
        QVERIFY_THROWS_EXCEPTION(Error, store.insert(other));
        other.columns.removeFirst();
        other.values.removeFirst();
        QVERIFY(!store.update(8, other));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, store.insert(other));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from SF_ST")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select GSMC from SF_ST where id=7")).toString(),
                 QStringLiteral("华泰贸易有限公司"));
    }

    // One record of a fee a month: the same customer, month, fee type and
    // item; any of the four different is another fee.
    void sameFee_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same fee") << "200307" << kRegular << "华泰贸易有限公司" << "电费" << true;
        QTest::newRow("another month") << "200308" << kRegular << "华泰贸易有限公司" << "电费" << false;
        QTest::newRow("metered") << "200307" << kMetered << "华泰贸易有限公司" << "电费" << false;
        QTest::newRow("another customer") << "200307" << kRegular << "星河科技" << "电费" << false;
        QTest::newRow("another item") << "200307" << kRegular << "华泰贸易有限公司" << "水费" << false;
        QTest::newRow("a quote") << "200307" << kRegular << "华泰' or '1'='1" << "电费" << false;
    }
    void sameFee()
    {
        QFETCH(QString, month);
        QFETCH(QString, type);
        QFETCH(QString, customer);
        QFETCH(QString, item);
        QFETCH(bool, same);
        TestDatabase db;
        addCustomers(db);
        Connection cn;
        cn.Open(db.connectionString());
        FeeStore store(cn);
        store.insert(fee(kRegular, QString(), false));
        QCOMPARE(store.sameFee(month, type, customer, item), same);
    }

    // Two desks storing the same fee of a customer for one month: the
    // database keeps the first and refuses the second as a duplicate.
    void theSameFeeFromTwoDesksIsStoredOnce()
    {
        TestDatabase db;
        addCustomers(db);
        Connection first;
        first.Open(db.connectionString());
        Connection second;
        second.Open(db.connectionString());
        FeeStore(first).insert(fee(kRegular, QString(), false));
        FeeStore::FeeRecord again = fee(kRegular, QString(), false);
        set(again, QStringLiteral("id"), 8);
        try {
            FeeStore(second).insert(again);
            QFAIL("the same fee was stored twice");
        } catch (const Error &e) {
            QCOMPARE(int(e.failure()), int(platform::ado::Failure::Duplicate));
        }
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from SF_ST")).toInt(), 1);
        // Another item of the same month is another fee.
        set(again, QStringLiteral("XMmc"), QStringLiteral("水费"));
        FeeStore(second).insert(again);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from SF_ST")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TstFeeStore)
#include "tst_feestore.moc"
