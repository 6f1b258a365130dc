/*
 * Checks the fee arithmetic and its text helpers against results worked out by hand: meter usage,
 * counter limits, yuan and dollar amounts, late fees, month keys, column rounding and number
 * display. Qt Test calls a slot whose name ends in _data first, then runs the slot of the same
 * name once per row it added, fetching columns by name. Figures travel through the tables as text,
 * become exact decimals through a small parser, and are compared as text again, so both the value
 * and its printed form are pinned. Rows share no state.
 */
#include "fees/feecalc.h"
#include "shell/helpers/fields.h"

#include <QTest>

using namespace pelora::fees;
using platform::Decimal;

namespace {

// Turns table text into a decimal without passing through a binary double, so 0.0021 is exactly
// that. Text that doesn't parse ends the whole program through qFatal, because a broken table is a
// mistake in the test and not a failing case. Columns that may be blank are handled by the caller
// before it gets here.
Decimal num(const QString &text)
{
    const std::optional<Decimal> d = Decimal::parse(text);
    if (!d)
        qFatal("not a number in the test table: %s", qPrintable(text));
    return *d;
}

// Any text other than "4" or "6" becomes None, not just the empty one, so a mistyped size in a
// table would silently run as "no size chosen".
CounterDigits digitsOf(const QString &option)
{
    if (option == u"4")
        return CounterDigits::Four;
    if (option == u"6")
        return CounterDigits::Six;
    return CounterDigits::None;
}

} // namespace

// A test and its table are joined by name alone, so renaming one slot of a pair means renaming the
// other. months() has no table and runs once.
class TstFeeCalc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The usage of a month, worked by hand for each case.
    void usage_data()
    {
        QTest::addColumn<bool>("electric");
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("digits"); // "4", "6" or ""
        QTest::addColumn<QString>("S");
        QTest::addColumn<QString>("B");
        QTest::addColumn<QString>("O");
        // S and B are the earlier and current readings. O is the old meter's final reading and N
        // the new meter's starting one, and both are blank in the rows without a meter change. The
        // typed multiplier m is blank only where the result doesn't depend on it.
        QTest::addColumn<QString>("N");
        QTest::addColumn<QString>("m");
        QTest::addColumn<int>("prevCl");      // the earlier record's multiplier, -111 for none
        QTest::addColumn<QString>("expected"); // a figure, or "unchanged", "no earlier", "overflow"
        // The multiplier is passed in and may be written back, so its value after the call is part
        // of the expected result. It changes only when an electric meter has no earlier multiplier
        // and the typed one is usable.
        QTest::addColumn<int>("prevClAfter");

        // Without a meter change.
        QTest::newRow("plain difference times earlier multiplier")
            << true << false << "4" << "1200" << "1350" << "" << "" << "5" << 20 << "3000" << 20;
        QTest::newRow("four digits roll over") // (10000 - 9950 + 30) * 20
            << true << false << "4" << "9950" << "30" << "" << "" << "" << 20 << "1600" << 20;
        QTest::newRow("six digits roll over") // 1000000 - 999900 + 100
            << true << false << "6" << "999900" << "100" << "" << "" << "" << 1 << "200" << 1;
        // Without a meter change a missing size falls back to six digits: 1000000 - 999900 + 100 =
        // 200. With a change, the same missing size stops the calculation once a meter has rolled
        // over, as a later row shows.
        QTest::newRow("no digits chosen rolls at six")
            << true << false << "" << "999900" << "100" << "" << "" << "" << 1 << "200" << 1;
        QTest::newRow("equal readings use nothing")
            << true << false << "4" << "500" << "500" << "" << "" << "" << 20 << "0" << 20;
        // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The rounded
        // multiplier is used, giving 100 * 2 = 200, and is also written back.
        QTest::newRow("no earlier record: typed 2.5 rounds to 2")
            << true << false << "4" << "100" << "200" << "" << "" << "2.5" << -111 << "200" << 2;
        QTest::newRow("no earlier record: typed 3.5 rounds to 4")
            << true << false << "4" << "100" << "200" << "" << "" << "3.5" << -111 << "400" << 4;
        QTest::newRow("the earlier multiplier wins over the typed one")
            << true << false << "4" << "100" << "200" << "" << "" << "7" << 3 << "300" << 3;
        // Each reading is rounded before subtracting: 1234.5 goes to 1234 and 1235.5 to 1236, a
        // difference of 2. Subtracting first would give 1, and so would rounding halves up.
        QTest::newRow("readings round halves to even") // (1236 - 1234) * 1
            << true << false << "4" << "1234.5" << "1235.5" << "" << "" << "" << 1 << "2" << 1;
        // A qint16 ends at 32767, so 40000 is refused as an overflow and the caller's -111 stays
        // untouched.
        QTest::newRow("typed multiplier beyond 16 bits")
            << true << false << "4" << "100" << "200" << "" << "" << "40000" << -111 << "overflow" << -111;

        // With a meter change: the old meter at the earlier multiplier, the
        // new one at the typed multiplier.
        QTest::newRow("change without roll-over") // 150 * 10 + 120 * 20
            << true << true << "4" << "9800" << "120" << "9950" << "0" << "20" << 10 << "3900" << 10;
        QTest::newRow("change, old meter rolled") // (10000 - 9900 + 50) * 10 + 100 * 20
            << true << true << "4" << "9900" << "100" << "50" << "0" << "20" << 10 << "3500" << 10;
        // A meter whose two readings are equal counts as idle, not as rolled over, so the new
        // meter adds 0 and only (10000 - 9900 + 50) * 10 = 1500 remains.
        QTest::newRow("change, old rolled, new meter idle")
            << true << true << "4" << "9900" << "120" << "50" << "120" << "20" << 10 << "1500" << 10;
        QTest::newRow("change, new meter rolled, old idle") // (10000 - 9990 + 10) * 20
            << true << true << "4" << "100" << "10" << "100" << "9990" << "20" << 10 << "400" << 10;
        QTest::newRow("change, both rolled, six digits") // (1000000-999000+10)*2 + (1000000-999990+5)*3
            << true << true << "6" << "999000" << "5" << "10" << "999990" << "3" << 2 << "2065" << 2;
        // On a meter change the typed multiplier keeps its fraction, unlike the case with no
        // earlier record, where 2.5 is rounded to 2. The new meter therefore gives 250 here, not
        // 200.
        QTest::newRow("change with a decimal multiplier") // 100 * 1 + 100 * 2.5
            << true << true << "4" << "0" << "100" << "100" << "0" << "2.5" << 1 << "350" << 1;
        // The old meter went from 9900 to 50, and without a size the roll-over can't be worked
        // out. The outcome is Unchanged and no figure is compared.
        QTest::newRow("change, a meter rolled, no digits chosen")
            << true << true << "" << "9900" << "100" << "50" << "0" << "20" << 10 << "unchanged" << 10;
        QTest::newRow("change without roll-over needs no digits")
            << true << true << "" << "100" << "300" << "200" << "0" << "2" << 1 << "700" << 1;
        // The old meter's share needs the earlier multiplier. The typed one belongs to the new
        // meter and isn't taken in its place.
        QTest::newRow("change without an earlier record")
            << true << true << "4" << "100" << "300" << "200" << "0" << "2" << -111 << "no earlier" << -111;

        // Other meters: a plain counter.
        QTest::newRow("water meter may run backwards")
            << false << false << "" << "120" << "100" << "" << "" << "" << -111 << "-20" << -111;
        // Only current minus last counts: 30 - 9950 = -9920. The roll-over, the replacement
        // readings and both multipliers play no part.
        QTest::newRow("water meter ignores digits and change")
            << false << true << "4" << "9950" << "30" << "9990" << "0" << "20" << 20 << "-9920" << 20;
    }
    void usage()
    {
        QFETCH(bool, electric);
        QFETCH(bool, change);
        QFETCH(QString, digits);
        QFETCH(QString, S);
        QFETCH(QString, B);
        QFETCH(QString, O);
        QFETCH(QString, N);
        QFETCH(QString, m);
        QFETCH(int, prevCl);
        QFETCH(QString, expected);
        QFETCH(int, prevClAfter);

        UsageInput in;
        in.electric = electric;
        in.meterChange = change;
        in.digits = digitsOf(digits);
        in.last = num(S);
        in.current = num(B);
        // Blank cells become a default Decimal here, so num() is never asked to parse an empty
        // text.
        in.oldFinal = O.isEmpty() ? Decimal() : num(O);
        in.newStart = N.isEmpty() ? Decimal() : num(N);
        in.multiplier = m.isEmpty() ? Decimal() : num(m);
        // The table column is an int because QFETCH must name exactly the type the column was
        // added with. The call needs a qint16 variable of its own that it can write to.
        qint16 cl = qint16(prevCl);
        const UsageResult r = pelora::fees::usage(in, cl);
        if (expected == u"unchanged")
            QCOMPARE(r.outcome, UsageOutcome::Unchanged);
        else if (expected == u"no earlier")
            QCOMPARE(r.outcome, UsageOutcome::NoEarlierMultiplier);
        else if (expected == u"overflow")
            QCOMPARE(r.outcome, UsageOutcome::Overflow);
        else {
            // A failed QCOMPARE leaves the function at once, so the value is looked at only after
            // the outcome is known to be Computed.
            QCOMPARE(r.outcome, UsageOutcome::Computed);
            QCOMPARE(r.value.toString(), expected);
        }
        // Reached for the failing outcomes too, which proves that a refused calculation leaves the
        // multiplier alone.
        QCOMPARE(int(cl), prevClAfter);
    }

    void counterDigits_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("fits");
        QTest::newRow("four digits fit") << "9999" << "4" << true;
        QTest::newRow("five digits do not") << "10000" << "4" << false;
        // The limit applies to the rounded reading: 9999.6 becomes 10000, which has five digits,
        // while 9999.4 becomes 9999 and fits.
        QTest::newRow("rounds up past four") << "9999.6" << "4" << false;
        QTest::newRow("rounds down within four") << "9999.4" << "4" << true;
        QTest::newRow("leading zero is no digit") << "0123" << "4" << true;
        QTest::newRow("six digits fit") << "999999" << "6" << true;
        QTest::newRow("seven do not") << "1000000" << "6" << false;
        QTest::newRow("no size chosen tests nothing") << "12345678" << "" << true;
    }
    void counterDigits()
    {
        QFETCH(QString, reading);
        QFETCH(QString, digits);
        QFETCH(bool, fits);
        QCOMPARE(fitsCounter(num(reading), digitsOf(digits)), fits);
        // With no size chosen, any reading fits, yet the roll-over point is still the six-digit
        // 1000000.
        QCOMPARE(rollOver(digitsOf(digits)), digits == u"4" ? 10000 : 1000000);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("yuan");    // empty: no amounts at all
        QTest::addColumn<QString>("dollars"); // empty: no dollar figure
        QTest::newRow("yuan item: 2 a unit, 1600 units") << kYuan << "3200" << "8" << "3200" << "400";
        QTest::newRow("dollar item: 2 a unit, 1600 units") << kDollar << "3200" << "8" << "25600" << "3200";
        QTest::newRow("regular fee in yuan") << kYuan << "1500" << "8" << "1500" << "187.5";
        // The division keeps 28 significant digits and rounds the last one. Cutting to cents is a
        // separate step, tested under columnValues.
        QTest::newRow("all the digits of a seventh") << kYuan << "100" << "7" << "100" << "14.28571428571428571428571429";
        QTest::newRow("currency with blanks") << QStringLiteral(" 美元 ") << "10" << "6.5" << "65" << "10";
        // A zero rate removes only the dollar figure, since dividing by it is impossible; the yuan
        // figure stands. An unknown currency, in the next row, yields no amounts at all.
        QTest::newRow("rate of zero gives no dollars") << kYuan << "100" << "0" << "100" << "";
        QTest::newRow("unknown currency") << QStringLiteral("港币") << "100" << "8" << "" << "";
    }
    void amounts()
    {
        QFETCH(QString, currency);
        QFETCH(QString, figure);
        QFETCH(QString, rate);
        QFETCH(QString, yuan);
        QFETCH(QString, dollars);
        const std::optional<Amounts> a = amountsIn(currency, num(figure), num(rate));
        // An empty yuan cell means the whole result must be absent. The return keeps the lines
        // below from reading an optional that holds nothing.
        if (yuan.isEmpty()) {
            QVERIFY(!a);
            return;
        }
        QVERIFY(a);
        QCOMPARE(a->yuan.toString(), yuan);
        if (dollars.isEmpty())
            QVERIFY(!a->dollars);
        else
            QCOMPARE(a->dollars->toString(), dollars);
    }

    void lateFees_data()
    {
        QTest::addColumn<QDate>("deadline");
        QTest::addColumn<QDate>("paid");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("fee");
        const QDate deadline(2003, 7, 10);
        QTest::newRow("paid early") << deadline << QDate(2003, 7, 5) << "1000" << "0.0021" << "0";
        QTest::newRow("paid on the day") << deadline << deadline << "1000" << "0.0021" << "0";
        // The fee is days late times amount times daily rate: 10 * 1000 * 0.0021 = 21. Paying on
        // the deadline itself counts as zero days.
        QTest::newRow("ten days late") << deadline << QDate(2003, 7, 20) << "1000" << "0.0021" << "21";
        QTest::newRow("21 days late") << deadline << QDate(2003, 7, 31) << "500" << "0.0021" << "22.05";
        // Two days across the year end: 2 * 333.33 * 0.0021 = 1.399986. The fee comes back
        // unrounded.
        QTest::newRow("across a year end") << QDate(2003, 12, 31) << QDate(2004, 1, 2) << "333.33" << "0.0021"
                                           << "1.399986";
        QTest::newRow("empty amount counts as 0") << deadline << QDate(2003, 8, 1) << "0" << "0.0021" << "0";
    }
    void lateFees()
    {
        QFETCH(QDate, deadline);
        QFETCH(QDate, paid);
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, fee);
        QCOMPARE(lateFee(deadline, paid, num(amount), num(rate)).toString(), fee);
    }

    void months()
    {
        QCOMPARE(monthText(QStringLiteral("2003"), QStringLiteral("7")), QStringLiteral("200307"));
        QCOMPARE(monthText(QStringLiteral(" 2003 "), QStringLiteral(" 07 ")), QStringLiteral("200307"));
        QCOMPARE(monthText(QStringLiteral("2003"), QStringLiteral("12")), QStringLiteral("200312"));
        QCOMPARE(monthCell(QStringLiteral("200307")), QStringLiteral("2003/07"));
        // Keys sort as months: December before the next January.
        QVERIFY(monthText(QStringLiteral("2003"), QStringLiteral("12")) < monthText(QStringLiteral("2004"), QStringLiteral("1")));
        // Month keys are compared as text, which works only because the month is padded to two
        // digits: "200309" sorts before "200310", while "20039" would sort after it.
        QVERIFY(monthText(QStringLiteral("2003"), QStringLiteral("9")) < monthText(QStringLiteral("2003"), QStringLiteral("10")));
    }

    void columnValues_data()
    {
        QTest::addColumn<QString>("value");
        // Precision counts all digits and scale those after the point, so 14 and 2 leave twelve
        // digits before the point, and 10 and 2 leave eight.
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("kept"); // empty: too large
        QTest::newRow("cents kept") << "22.05" << 14 << 2 << "22.05";
        QTest::newRow("rounded to cents, half up") << "1.399986" << 14 << 2 << "1.4";
        QTest::newRow("a seventh in yuan") << "14.28571428571428571428571429" << 14 << 2 << "14.29";
        QTest::newRow("not-applicable mark") << "-999" << 10 << 2 << "-999";
        QTest::newRow("late-fee rate") << "0.0021" << 15 << 7 << "0.0021";
        QTest::newRow("largest amount") << "999999999999.99" << 14 << 2 << "999999999999.99";
        // Rounding comes before the size check: the value becomes 1000000000000.00, whose thirteen
        // whole digits no longer fit, so nothing is returned.
        QTest::newRow("rounds past the column") << "999999999999.995" << 14 << 2 << "";
        QTest::newRow("reading too large") << "123456789" << 10 << 2 << "";
        QTest::newRow("negative too large") << "-123456789" << 10 << 2 << "";
        QTest::newRow("zero") << "0" << 10 << 2 << "0";
    }
    void columnValues()
    {
        QFETCH(QString, value);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(QString, kept);
        const std::optional<Decimal> v = pelora::columnValue(num(value), precision, scale);
        if (kept.isEmpty()) {
            QVERIFY(!v);
        } else {
            QVERIFY(v);
            QCOMPARE(v->toString(), kept);
        }
    }

    void numberTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("scale zeros of a numeric column") << QVariant(QStringLiteral("-999.00")) << "-999";
        QTest::newRow("rate with scale zeros") << QVariant(QStringLiteral("0.0021000")) << "0.0021";
        QTest::newRow("half") << QVariant(QStringLiteral("12.50")) << "12.5";
        QTest::newRow("zero") << QVariant(QStringLiteral("0.00")) << "0";
        QTest::newRow("double") << QVariant(12.5) << "12.5";
        QTest::newRow("whole double") << QVariant(-999.0) << "-999";
        QTest::newRow("small double") << QVariant(0.0021) << "0.0021";
        QTest::newRow("integer") << QVariant(7) << "7";
        // Null shows as empty text, which keeps it apart from a stored zero, shown as "0".
        QTest::newRow("null") << QVariant() << "";
        // Text that isn't a number loses its outer blanks but keeps the zero in 1.20, since zeros
        // are dropped only from real numbers.
        QTest::newRow("not a number stays") << QVariant(QStringLiteral(" 1.20abc ")) << "1.20abc";
        QTest::newRow("blanks") << QVariant(QStringLiteral(" 1.50 ")) << "1.5";
        // Only zeros after a decimal point may go; the ones in 100 are part of the value.
        QTest::newRow("whole text") << QVariant(QStringLiteral("100")) << "100";
    }
    void numberTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(numberText(value), text);
    }
};

// Supplies a main() that needs no display. The moc output is included below it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstFeeCalc)
#include "tst_feecalc.moc"
