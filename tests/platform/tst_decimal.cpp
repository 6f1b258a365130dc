/*
 * Checks the decimal type's text parsing, exact arithmetic, rounding, comparison and conversion
 * from database values, comparing results as text so that digits and scale count. Qt Test runs
 * each private slot as a test and pairs it with the slot of the same name ending in _data, which
 * fills a table first; the test then runs once per row and fetches its columns by name. An empty
 * expected text in the parsing and database tables stands for a refused value. The tests without a
 * table build their operands from literals through one helper.
 */
#include "platform/decimal.h"

#include <QTest>

using platform::Decimal;

namespace {

// Stops the whole run through qFatal when a literal does not parse, so a typing error in a test
// can't pass for a wrong result. Use it only for text that must be a number.
Decimal num(const char *text)
{
    const std::optional<Decimal> d = Decimal::parse(QString::fromLatin1(text));
    if (!d)
        qFatal("not a number in the test table: %s", text);
    return *d;
}

} // namespace

class TstDecimal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("whole") << "12" << "12";
        QTest::newRow("blanks and scale zeros") << " -3.50 " << "-3.5";
        QTest::newRow("leading point") << ".5" << "0.5";
        QTest::newRow("trailing point") << "5." << "5";
        QTest::newRow("leading zeros") << "0123" << "123";
        QTest::newRow("zero with decimals") << "0.000" << "0";
        QTest::newRow("negative zero") << "-0" << "0";
        QTest::newRow("plus sign") << "+2" << "2";
        QTest::newRow("small") << "0.0021" << "0.0021";
        // Has 29 digits, one more than the 28 that sums and quotients are rounded to below:
        // parsing must keep them all.
        QTest::newRow("long") << "12345678901234567890.123456789" << "12345678901234567890.123456789";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("point alone") << "." << "";
        QTest::newRow("sign alone") << "-" << "";
        QTest::newRow("exponent") << "1e3" << "";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("two points") << "1.2.3" << "";
        QTest::newRow("thousands separator") << "1,000" << "";
        QTest::newRow("inner blank") << "1 000" << "";
        // Unicode counts these as digits, so a parser relying on QChar::isDigit would let them
        // through; only ASCII digits may pass.
        QTest::newRow("full-width digits") << QStringLiteral("１２") << "";
        QTest::newRow("sql fragment") << "1;drop table SF_ST" << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<Decimal> d = Decimal::parse(text);
        if (expected.isEmpty()) {
            QVERIFY(!d);
        } else {
            // QVERIFY returns from the slot on failure, so the next line never dereferences an
            // empty optional.
            QVERIFY(d);
            QCOMPARE(d->toString(), expected);
        }
    }

    void arithmetic_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QChar>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        // The same sum in double gives 0.30000000000000004.
        QTest::newRow("no binary drift") << "0.1" << QChar('+') << "0.2" << "0.3";
        QTest::newRow("difference below zero") << "100" << QChar('-') << "120" << "-20";
        QTest::newRow("mixed signs") << "-2.5" << QChar('+') << "1.25" << "-1.25";
        QTest::newRow("usage times price") << "1600" << QChar('*') << "2" << "3200";
        QTest::newRow("days times amount times rate") << "21" << QChar('*') << "1.05" << "22.05";
        QTest::newRow("product of decimals") << "500" << QChar('*') << "0.0021" << "1.05";
        QTest::newRow("negative product") << "-3" << QChar('*') << "0.5" << "-1.5";
        QTest::newRow("exact quotient") << "3200" << QChar('/') << "8" << "400";
        QTest::newRow("quotient with decimals") << "1500" << QChar('/') << "8" << "187.5";
        QTest::newRow("yuan to dollars") << "100" << QChar('/') << "8" << "12.5";
        // Two digits before the point leave 26 after it: the quotient goes on ...428|571..., so
        // the last kept digit rises to 9.
        QTest::newRow("seventh rounds at 28 digits") << "100" << QChar('/') << "7" << "14.28571428571428571428571429";
        QTest::newRow("thirds round half even") << "2" << QChar('/') << "3" << "0.6666666666666666666666666667";
        QTest::newRow("by a decimal rate") << "100" << QChar('/') << "7.5" << "13.33333333333333333333333333";
        // The zeros after the point don't count towards the 28 digits, which start at the first 3.
        QTest::newRow("small quotient") << "1" << QChar('/') << "3000" << "0.0003333333333333333333333333333";
        QTest::newRow("negative quotient") << "-1" << QChar('/') << "4" << "-0.25";
        // The exact sum needs 29 digits and is a tie. The last kept digit, 8, is even, so it
        // stays; rounding half up would end in 679.
        QTest::newRow("sum rounded to 28 digits")
            << "1234567890123456789012345678" << QChar('+') << "0.5" << "1234567890123456789012345678";
    }
    void arithmetic()
    {
        QFETCH(QString, a);
        QFETCH(QChar, op);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        // Both operands are dereferenced unchecked, so the table may hold only text that parses.
        const Decimal x = *Decimal::parse(a);
        const Decimal y = *Decimal::parse(b);
        Decimal r;
        switch (op.unicode()) {
        case '+': r = x + y; break;
        case '-': r = x - y; break;
        case '*': r = x * y; break;
        // Every operator other than +, - and * lands here, so a mistyped one in the table would be
        // tested as division.
        default: {
            const std::optional<Decimal> q = x.dividedBy(y);
            QVERIFY(q);
            r = *q;
        }
        }
        QCOMPARE(r.toString(), expected);
    }

    void divisionByZero()
    {
        QVERIFY(!num("5").dividedBy(num("0")));
        // Zero divided by zero is refused too, and a zero written with decimals counts as zero. A
        // zero dividend alone is an ordinary case giving 0.
        QVERIFY(!num("0").dividedBy(num("0.000")));
        QCOMPARE(num("0").dividedBy(num("7"))->toString(), QStringLiteral("0"));
    }

    void rounding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("halfEven");
        QTest::addColumn<QString>("halfUp");
        QTest::newRow("half down to even") << "1234.5" << 0 << "1234" << "1235";
        QTest::newRow("half up to even") << "1235.5" << 0 << "1236" << "1236";
        QTest::newRow("two and a half") << "2.5" << 0 << "2" << "3";
        // Half up goes by magnitude, away from zero: -2.5 becomes -3, not -2.
        QTest::newRow("negative half") << "-2.5" << 0 << "-2" << "-3";
        // A single nonzero digit after the 5 ends the tie, so half even must look at all dropped
        // digits, not just the first.
        QTest::newRow("just above half") << "2.5000001" << 0 << "3" << "3";
        QTest::newRow("below half") << "9999.4" << 0 << "9999" << "9999";
        QTest::newRow("carries into a new digit") << "9999.6" << 0 << "10000" << "10000";
        QTest::newRow("half below one") << "0.5" << 0 << "0" << "1";
        QTest::newRow("far below one") << "0.004" << 0 << "0" << "0";
        QTest::newRow("cents") << "2.345" << 2 << "2.34" << "2.35";
        QTest::newRow("negative cents") << "-2.345" << 2 << "-2.34" << "-2.35";
        // A result of zero prints as 0, not 0.00: rounding sets a limit on decimals and doesn't
        // pad.
        QTest::newRow("half a cent") << "0.005" << 2 << "0" << "0.01";
        QTest::newRow("already short") << "7.5" << 2 << "7.5" << "7.5";
    }
    void rounding()
    {
        QFETCH(QString, value);
        QFETCH(int, decimals);
        QFETCH(QString, halfEven);
        QFETCH(QString, halfUp);
        const Decimal d = *Decimal::parse(value);
        QCOMPARE(d.roundedHalfEven(decimals).toString(), halfEven);
        QCOMPARE(d.roundedHalfUp(decimals).toString(), halfUp);
    }

    void significantDigits()
    {
        // The 18 digits are cut after 15: ...345|678 rounds to ...346, and three zeros keep the
        // magnitude.
        QCOMPARE(num("123456789012345678").roundedSignificant(15).toString(), QStringLiteral("123456789012346000"));
        QCOMPARE(num("0.12345678901234567").roundedSignificant(15).toString(), QStringLiteral("0.123456789012346"));
        QCOMPARE(num("42").roundedSignificant(15).toString(), QStringLiteral("42"));
    }

    void comparisonAndParts()
    {
        QVERIFY(num("9950") > num("30"));
        QVERIFY(num("-1") < num("0.5"));
        QVERIFY(num("-2") < num("-1.5"));
        QVERIFY(num("1.50") == num("1.5"));
        QVERIFY(num("0") == Decimal());
        QCOMPARE(num("-1234.5").integerDigits(), 4);
        // The zero before the point counts as one digit, while the sign in the line above counts
        // for none.
        QCOMPARE(num("0.5").integerDigits(), 1);
        QCOMPARE(num("-999").toInt64(), std::optional<qint64>(-999));
        // A fraction gives no integer instead of being truncated, and neither does a value above
        // 9223372036854775807.
        QVERIFY(!num("2.5").toInt64());
        QVERIFY(!num("12345678901234567890").toInt64());
        // The magnitude of the smallest qint64 doesn't fit in qint64, so negating it there to get
        // the digits would overflow.
        QCOMPARE(Decimal::fromInt(std::numeric_limits<qint64>::min()).toString(),
                 QStringLiteral("-9223372036854775808"));
    }

    void fromDatabaseValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected"); // empty: no number
        QTest::newRow("integer") << QVariant(-999) << "-999";
        QTest::newRow("long long") << QVariant(qlonglong(120000)) << "120000";
        // The double must become its shortest text that reads back the same; printing more digits
        // would expose its binary tail.
        QTest::newRow("double keeps its digits") << QVariant(0.0021) << "0.0021";
        // Here the tail belongs to the value itself, so all 17 digits stay and nothing is rounded
        // to 0.3.
        QTest::newRow("double with binary tail") << QVariant(0.1 + 0.2) << "0.30000000000000004";
        QTest::newRow("whole double") << QVariant(1600.0) << "1600";
        QTest::newRow("numeric text with scale") << QVariant(QStringLiteral("-999.00")) << "-999";
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("empty text") << QVariant(QString()) << "";
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << "";
    }
    void fromDatabaseValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const std::optional<Decimal> d = Decimal::fromVariant(value);
        if (expected.isEmpty()) {
            QVERIFY(!d);
        } else {
            QVERIFY(d);
            QCOMPARE(d->toString(), expected);
        }
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstDecimal)
#include "tst_decimal.moc"
