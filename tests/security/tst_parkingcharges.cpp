/*
 * Checks monthsText and totalText through Qt's data-driven tests, where each test slot runs once
 * per row that its _data partner adds. The months rows turn a day count into a date span, and the
 * total rows pass month and price texts straight in. Results are compared as text, so rounding and
 * number format are both pinned.
 */
#include "security/parkingcharges.h"

#include <QTest>

using namespace pelora::security;

// The months and the total of a car-park agreement, worked out by hand.
class TstParkingCharges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void months_data()
    {
        // Column names and types must match the QFETCH calls in months(), and row values follow
        // the column order.
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("months");
        // days / 30, halves to the even neighbour.
        QTest::newRow("same day") << 0 << "0";
        QTest::newRow("14 days: 0.47") << 14 << "0";
        QTest::newRow("15 days: 0.5, to even 0") << 15 << "0";
        QTest::newRow("16 days: 0.53") << 16 << "1";
        QTest::newRow("44 days: 1.47") << 44 << "1";
        QTest::newRow("45 days: 1.5, to even 2") << 45 << "2";
        QTest::newRow("46 days: 1.53") << 46 << "2";
        QTest::newRow("75 days: 2.5, to even 2") << 75 << "2";
        QTest::newRow("105 days: 3.5, to even 4") << 105 << "4";
        QTest::newRow("365 days: 12.17") << 365 << "12";
        QTest::newRow("366 days: 12.2") << 366 << "12";
        QTest::newRow("-45 days: -1.5, to even -2") << -45 << "-2";
    }
    void months()
    {
        QFETCH(int, days);
        QFETCH(QString, months);
        // The span crosses 29 February: 45 days ends on 2024-03-26, and 366 days on 2025-02-10.
        const QDate start(2024, 2, 10);
        QCOMPARE(monthsText(start, start.addDays(days)), months);
    }

    void total_data()
    {
        QTest::addColumn<QString>("months");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("total"); // "-": no total
        QTest::newRow("3 x 150.5") << "3" << "150.5" << "451.5";
        QTest::newRow("1.5 x 33.33, not rounded to cents") << "1.5" << "33.33" << "49.995";
        QTest::newRow("12 x 0.1, exact") << "12" << "0.1" << "1.2";
        QTest::newRow("2 x 100") << "2" << "100" << "200";
        QTest::newRow("trailing zeros go") << "2.50" << "4.00" << "10";
        QTest::newRow("no months") << "0" << "0" << "0";
        QTest::newRow("negative months") << "-2" << "100" << "-200";
        QTest::newRow("a leading zero") << "03" << "0150.5" << "451.5";
        // 9999999800000001 has 16 digits: 15 are kept.
        QTest::newRow("15 significant digits") << "99999999" << "99999999" << "9999999800000000";
        QTest::newRow("a point alone") << "." << "5" << "-";
        // An empty price gives no total, unlike the price "0" above, which gives "0".
        QTest::newRow("no figure") << "3" << "" << "-";
    }
    void total()
    {
        QFETCH(QString, months);
        QFETCH(QString, price);
        QFETCH(QString, total);
        // An empty result becomes "-", so it can be compared like any other text.
        QCOMPARE(totalText(months, price).value_or(QStringLiteral("-")), total);
    }
};

// No application object is created, as these tests use only dates and strings.
QTEST_APPLESS_MAIN(TstParkingCharges)
#include "tst_parkingcharges.moc"
