/*
 * Checks how two dates become a count of months and how two numbers written as text are
 * multiplied. Qt Test runs each method ending in _data first to fill a table, then the method of
 * the same name once per row, which reads its row with QFETCH. periodMonths and productText are
 * each driven from two tables. Results are compared as text, so a right value in another written
 * form fails.
 */
#include "shell/helpers/charges.h"

#include <QTest>

using namespace pelora;

// The months and products of agreements let by the month, worked out by hand.
class TstCharges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Days between the service dates over 30, halves to the even count.
    void monthsBetweenDates_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // Text rather than a number, so that the written form counts too: "2.0" would fail where
        // "2" is expected.
        QTest::addColumn<QString>("expected");
        const QDate d(2003, 3, 1);
        QTest::newRow("same day") << d << d << "0";
        QTest::newRow("14 days") << d << d.addDays(14) << "0";
        QTest::newRow("15 days, half to even 0") << d << d.addDays(15) << "0";
        QTest::newRow("29 days") << d << d.addDays(29) << "1";
        QTest::newRow("44 days") << d << d.addDays(44) << "1";
        QTest::newRow("45 days, half to even 2") << d << d.addDays(45) << "2";
        // 75 / 30 = 2.5 stays at 2, where rounding halves up would give 3. The 45-day row, 1.5 to
        // 2, cannot tell the two rules apart.
        QTest::newRow("75 days, half to even 2") << d << d.addDays(75) << "2";
        QTest::newRow("91 days") << d << d.addDays(91) << "3";
        QTest::newRow("105 days, half to even 4") << d << d.addDays(105) << "4";
        QTest::newRow("end 45 days before") << d << d.addDays(-45) << "-2";
        // -15 / 30 = -0.5 goes to the even 0 and is written without a minus sign.
        QTest::newRow("end 15 days before") << d << d.addDays(-15) << "0";
        // Month ends and a leap February counted in days, not calendar months.
        QTest::newRow("Jan 31 to Feb 29, leap") << QDate(2004, 1, 31) << QDate(2004, 2, 29) << "1";
        QTest::newRow("Feb 1 to Mar 1, leap year: 29 days") << QDate(2004, 2, 1) << QDate(2004, 3, 1) << "1";
        // 14 days left in February and 31 in March make 45, hence 1.5 and then 2; starting a day
        // later, two rows down, gives 44 and 1.
        QTest::newRow("Feb 14 to Mar 31, 2003: 45 days") << QDate(2003, 2, 14) << QDate(2003, 3, 31) << "2";
        QTest::newRow("Feb 15 to Mar 31, 2004: 45 days") << QDate(2004, 2, 15) << QDate(2004, 3, 31) << "2";
        QTest::newRow("Feb 15 to Mar 31, 2003: 44 days") << QDate(2003, 2, 15) << QDate(2003, 3, 31) << "1";
        QTest::newRow("a year, 2003") << QDate(2003, 1, 1) << QDate(2004, 1, 1) << "12";   // 365 / 30 = 12.17
        QTest::newRow("a leap year, 2004") << QDate(2004, 1, 1) << QDate(2005, 1, 1) << "12"; // 366 / 30 = 12.2
        QTest::newRow("across a year end: 76 days") << QDate(2003, 11, 16) << QDate(2004, 1, 31) << "3";
    }
    void monthsBetweenDates()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, expected);
        QCOMPARE(periodMonths(start, end), expected);
    }

    // days / 30, halves to the even neighbour, from a start in a leap year.
    void monthsByDays_data()
    {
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
    void monthsByDays()
    {
        QFETCH(int, days);
        QFETCH(QString, months);
        // February 2024 has 29 days, and the rows from 44 days up run past its end: 44 days lead
        // to March 25. The -45 row runs back to December 27, 2023.
        const QDate start(2024, 2, 10);
        QCOMPARE(periodMonths(start, start.addDays(days)), months);
    }

    // Products worked by hand, fen included, shown without trailing zeros.
    void product_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected"); // "none": no number to show
        QTest::newRow("area 100 at 2.5") << "2.5" << "100" << "250";
        QTest::newRow("3 months at 250") << "3" << "250" << "750";
        QTest::newRow("1.1 by 3, no float error") << "1.1" << "3" << "3.3";
        // Four decimals stay: the product of two amounts in fen is not rounded back to two.
        QTest::newRow("fen by fen") << "12.34" << "56.78" << "700.6652";
        QTest::newRow("0.1 by 0.2") << "0.1" << "0.2" << "0.02";
        QTest::newRow("fen that end in zero") << "2.50" << "4" << "10";
        QTest::newRow("0.05 by 20") << "0.05" << "20" << "1";
        QTest::newRow("negative months") << "-2" << "250.5" << "-501";
        QTest::newRow("zero") << "0" << "88.88" << "0";
        QTest::newRow("point at the end") << "5." << "3" << "15";
        QTest::newRow("point at the start") << ".5" << "3" << "1.5";
        // The cut to 15 digits drops the .01, and the result is still written out in full, without
        // an exponent.
        QTest::newRow("large") << "99999999.99" << "9999999999" << "999999999800000000"; // 999999999800000000.01
        // Ten digits before the point leave five after it: .1425098 is rounded to .14251, not cut
        // to .14250.
        QTest::newRow("15 significant digits") << "1234567.891" << "1234.5678" << "1524157765.14251"; // 1524157765.1425098
        // Text that is no number gives no result rather than 0, which would look like a true
        // product of zero.
        QTest::newRow("point alone") << "." << "3" << "none";
        QTest::newRow("empty") << "" << "3" << "none";
        QTest::newRow("a word") << "12a" << "3" << "none";
    }
    void product()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        // An empty optional becomes the word none, which no product is written as, so one text
        // column covers both outcomes.
        const std::optional<QString> p = productText(a, b);
        QCOMPARE(p.value_or(QStringLiteral("none")), expected);
    }
    // Months at a monthly price.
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
        // The second factor is judged too; the rows of product() put bad text only in the first.
        QTest::newRow("no figure") << "3" << "" << "-";
    }
    void total()
    {
        QFETCH(QString, months);
        QFETCH(QString, price);
        QFETCH(QString, total);
        QCOMPARE(productText(months, price).value_or(QStringLiteral("-")), total);
    }
};

// This macro creates no application object, so periodMonths and productText have to work without
// one.
QTEST_APPLESS_MAIN(TstCharges)
#include "tst_charges.moc"
