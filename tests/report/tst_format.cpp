// Display patterns: the results worked out by hand for the named formats,
// number, date and text patterns, sections and rounding, and the patterns
// that cannot be used.

#include "report/common/errors.h"
#include "report/engine/format.h"
#include "report/engine/script.h"
#include "report/model/items.h"

#include <QDateTime>
#include <QTest>

using namespace vellium;
using namespace vellium::engine;

namespace {

// Dates enter the tables as a QVariant holding a QDate, so a formatter sees a date without any
// time part, unlike the midnight value that dateTime() can build.
QVariant date(int y, int m, int d)
{
    return QDate(y, m, d);
}

QVariant dateTime(int y, int m, int d, int h, int n, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}

// A Null value: a valid QVariant that holds a null pointer. It differs from the default
// QVariant(), which valueTexts expects to read as empty text, while this one makes variantText
// fail with error 94.
QVariant null()
{
    return QVariant::fromValue(nullptr);
}

// Runs the call and turns its outcome into a number that QCOMPARE can check. 0 means that no
// VelliumError was thrown, so a refusal that stops happening shows up as 0 against the expected
// number. Exceptions of other types pass through.
int errorNumber(const std::function<void()> &f)
{
    try {
        f();
    } catch (const VelliumError &e) {
        return e.number();
    }
    return 0;
}

} // namespace

// The tables in the _data slots feed the slot of the same name, which runs once per row. Results
// go through formatValue, variantText and leadingNumber, refusals through errorNumber. The slots
// share no state, so rows can be added or moved freely.
class TstFormat : public QObject {
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // Pattern and result are decoded as UTF-8 because many rows hold Chinese text or the ￥
        // sign. The value keeps its own type, so number, text, date and boolean rows reach the
        // formatter as different variants.
        auto row = [](const char *name, const QVariant &v, const char *pattern, const char *expected) {
            QTest::newRow(name) << v << QString::fromUtf8(pattern) << QString::fromUtf8(expected);
        };
        // Named formats, in any letter case.
        row("standard", 12305.0045, "standard", "12,305.00");
        row("Standard", -1234567.891, "Standard", "-1,234,567.89");
        row("fixed", 1234.5, "Fixed", "1234.50");
        row("fixed small", -0.5, "fixed", "-0.50");
        row("percent", 0.1234, "Percent", "12.34%");
        row("scientific", 12345, "Scientific", "1.23E+04");
        row("currency", 1234.567, "Currency", "￥1,234.57");
        // The minus stands between the currency sign and the digits here, whereas a literal text
        // in a pattern gets the minus in front of it, as in the row "minus before text".
        row("currency negative", -1234.567, "Currency", "￥-1,234.57");
        row("general number", 1234567.891, "General Number", "1234567.891");
        row("yes", 5, "Yes/No", "Yes");
        row("no", 0, "yes/no", "No");
        row("true", -1, "True/False", "True");
        row("off", 0, "On/Off", "Off");
        row("general date", dateTime(2000, 1, 31, 13, 5, 9), "General Date", "2000-1-31 13:05:09");
        // With no time of day in the value, General Date leaves the time out; the row above shows
        // both parts.
        row("general date, day only", date(2000, 1, 31), "General Date", "2000-1-31");
        row("long date", date(2000, 1, 31), "Long Date", "2000年1月31日");
        row("medium date", date(2000, 1, 31), "Medium Date", "00-01-31");
        row("short date", date(2000, 1, 31), "short date", "2000-1-31");
        row("long time", dateTime(2000, 1, 31, 13, 5, 9), "Long Time", "13:05:09");
        row("medium time", dateTime(2000, 1, 31, 13, 5, 9), "Medium Time", "01:05 下午");
        row("short time", dateTime(2000, 1, 31, 13, 5, 9), "Short Time", "13:05");

        // Totals of the report footer.
        row("total whole", 1234567.5, "#,##0", "1,234,568");
        row("total money", 1234567.891, "#,##0.00", "1,234,567.89");
        row("total money small", 0.5, "#,##0.00", "0.50");
        row("total negative", -1234.5, "#,##0", "-1,235");

        // Rounding: halves away from zero, by the decimal value.
        row("half up", 2.5, "0", "3");
        row("half down", -2.5, "0", "-3");
        // A double holds 2.675 as slightly less than that, so rounding the binary value would give
        // 2.67. Working on the decimal digits gives 2.68, and 1.005 gives 1.01 for the same
        // reason.
        row("two places", 2.675, "0.00", "2.68");
        row("two places again", 1.005, "0.00", "1.01");
        row("three-place average", 10.0 / 3, "0.00", "3.33");
        // The rounding carry runs through the point and adds a digit in front: 9.996 becomes
        // 10.00.
        row("carry", 9.996, "0.00", "10.00");

        // Digit placeholders.
        row("hash fraction", 0.5, "#.##", ".5");
        // The decimal point of the pattern is written even when no digit follows it, so 1 ends as
        // "1.".
        row("point stays", 1, "0.##", "1.");
        row("leading zeros", 5, "00", "05");
        // Once a 0 has appeared, the # places to its right are filled too: 5 fills the last of
        // three places and the other two become zeros.
        row("zero leads", 5, "0##", "005");
        row("more digits than places", 123456, "00", "123456");
        row("zero with hashes", 0, "#", "");
        row("date digits", 20000101, "####/##/##", "2000/01/01");
        // A real date under a number pattern is taken as its day number, 36526 for 1 January 2000.
        // The digits fill the places from the right: 26, then 65, then the 3 that is left. Date
        // text is treated differently, see "date text with number pattern".
        row("date digits of a date", date(2000, 1, 1), "####/##/##", "3/65/26");
        row("date digits of a sample", 12305.0045, "####/##/##", "1/23/05");
        row("exponent", 1234, "0.00E+00", "1.23E+03");
        // E- writes a sign only for a negative exponent, and the single 0 after it asks for at
        // least one digit. E+ in the other rows writes the plus as well.
        row("small exponent", 0.00012, "0.0E-0", "1.2E-4");
        row("lower exponent", 12345, "0.00e+00", "1.23e+04");
        // Rounding 9.999 to two places gives 10.00, so the mantissa has to be brought back to 1.00
        // and the exponent raised from 0 to 1.
        row("exponent carry", 9.999, "0.00E+00", "1.00E+01");
        row("percent sign", 0.256, "0%", "26%");
        row("percent one place", 0.256, "0.0%", "25.6%");
        // A comma after the last digit place divides by a thousand: 1234567 becomes 1234.567 and
        // rounds to 1,235. The comma between the places still groups.
        row("thousands scaled", 1234567, "#,##0,", "1,235");
        row("quoted text", 5, "\"共\"0\"件\"", "共5件");
        row("escaped text", 5, "0\\k", "5k");
        row("currency sign", 1234.5, "￥#,##0.00", "￥1,234.50");
        row("minus before text", -5, "\"共\"0", "-共5");

        // Sections: positive; negative; zero; Null.
        row("negative section", -5, "0.00;(0.00)", "(5.00)");
        row("zero section", 0, "0.00;(0.00);\"零\"", "零");
        row("positive of sections", 5, "0.00;(0.00);\"零\"", "5.00");
        row("null section", null(), "0;0;0;\"空\"", "空");
        row("null without section", null(), "0.00", "");
        // An empty section falls back to the first one, and the minus is then written, since no
        // section of its own shows the sign. With a filled second section the minus is dropped, as
        // in "(5.00)".
        row("empty negative section", -5, "0.00;;\"零\"", "-5.00");

        // Texts that read as numbers or dates are formatted as such.
        row("numeric text", QStringLiteral("1234.5"), "#,##0.00", "1,234.50");
        row("text with leading blank", QStringLiteral(" .5"), "0.00", "0.50");
        row("plain text", QStringLiteral("abc"), "0.00", "abc");
        // Text that reads as a date is left as it stands under a number pattern; it is not turned
        // into a day number. Only a date pattern, two rows down, reformats it.
        row("date text with number pattern", QStringLiteral("2003-05-06"), "####/##/##", "2003-05-06");
        row("date text with named number", QStringLiteral("2003-05-06"), "Standard", "2003-05-06");
        row("date text", QStringLiteral("2000-01-31"), "yyyy年m月d日", "2000年1月31日");
        // True counts as -1 once a number pattern is applied; without a pattern it reads "True".
        row("boolean", true, "0", "-1");

        // Date and time patterns; the date separator is the office's "-".
        row("days", date(2000, 1, 2), "d dd ddd dddd", "2 02 周日 星期日");
        row("iso", date(2000, 1, 2), "yyyy-mm-dd", "2000-01-02");
        row("separator", date(2000, 1, 2), "yyyy/mm/dd", "2000-01-02");
        row("short year", date(2000, 1, 2), "m/d/yy", "1-2-00");
        row("month names", date(2000, 1, 2), "mmm mmmm", "1月 一月");
        // 1 May 2000 is day 31 + 29 + 31 + 30 + 1 = 122, so the leap day is counted.
        row("quarter and day of year", date(2000, 5, 1), "q y", "2 122");
        row("times", dateTime(2000, 1, 2, 13, 5, 9), "hh:mm:ss", "13:05:09");
        // An m that follows an hour means minutes, not the month: the 5 is from 13:05, where the
        // month would give 1.
        row("minutes after hours", dateTime(2000, 1, 2, 13, 5, 9), "h:m", "13:5");
        row("am/pm", dateTime(2000, 1, 2, 13, 5, 9), "h:mm AM/PM", "1:05 PM");
        row("lower am/pm", dateTime(2000, 1, 2, 9, 5, 9), "h:mm am/pm", "9:05 am");
        row("a/p", dateTime(2000, 1, 2, 13, 5, 9), "h A/P", "1 P");
        // AMPM writes the Chinese day half, while AM/PM and A/P write the Latin letters of the
        // pattern. Each of them also switches the hour to the 12-hour clock, so 13 becomes 01 and
        // midnight 12.
        row("ampm", dateTime(2000, 1, 2, 13, 5, 9), "hh AMPM", "01 下午");
        row("midnight", dateTime(2000, 1, 2, 0, 0, 0), "h AM/PM", "12 AM");
        row("nn", dateTime(2000, 1, 2, 13, 5, 9), "n nn s ss", "5 05 9 09");
        row("ddddd dddddd", date(2000, 1, 2), "ddddd|dddddd", "2000-1-2|2000年1月2日");
        row("ttttt", dateTime(2000, 1, 2, 8, 5, 9), "ttttt", "8:05:09");
        row("c", dateTime(2000, 1, 2, 8, 5, 9), "c", "2000-1-2 8:05:09");
        // The whole part of a number is the day and the fraction the time of day, so .5 is noon.
        row("number as date", 36526.5, "yyyy-mm-dd hh:nn", "2000-01-01 12:00");
        row("quoted letters", date(2000, 1, 2), "yyyy\"年\"", "2000年");
        // Runs longer than the longest token, and a long pattern, are read a
        // token at a time.
        row("thirteen d", date(2000, 1, 31), "ddddddddddddd", "2000年1月31日2000年1月31日31");
        row("seven y", date(2000, 1, 31), "yyyyyyy", "20000031");
        // An a that starts no am/pm mark is plain text. The length shows that a long run of such
        // letters comes out complete after the day of the year.
        QTest::newRow("64000 letters") << date(2000, 1, 31) << QStringLiteral("y") + QString(64000, u'a')
                                       << QStringLiteral("31") + QString(64000, u'a');

        // Weeks start on Sunday; the week of 1 January is the first.
        row("saturday", date(2000, 1, 1), "w", "7");
        row("sunday", date(2000, 1, 2), "w", "1");
        row("first week", date(2000, 1, 1), "ww", "1");
        row("second week from sunday", date(2000, 1, 2), "ww", "2");
        // 1 January 2000 is a Saturday and fills week 1 alone, so week 2 starts on day 2. Day 366
        // lies 364 days, or 52 weeks, after that and falls in week 54.
        row("week 54", date(2000, 12, 31), "ww", "54");
        row("monday new year", date(2001, 1, 1), "ww", "1");
        row("next sunday", date(2001, 1, 7), "ww", "2");

        // Text patterns.
        row("right aligned", QStringLiteral("abc"), "@@@@@", "  abc");
        // Text fills the @ places from the right and pads with blanks on the left; the ! turns
        // this round. An & place without a character gives nothing, and text longer than the
        // places is kept whole.
        row("left aligned", QStringLiteral("abc"), "!@@@@@", "abc  ");
        row("ampersand", QStringLiteral("abc"), "&&&&&", "abc");
        row("too long", QStringLiteral("abcdef"), "@@@", "abcdef");
        row("upper", QStringLiteral("abc"), ">", "ABC");
        row("lower", QStringLiteral("ABC"), "<@@@@", " abc");
        row("literal inside", QStringLiteral("5551234"), "@@@-@@@@", "555-1234");
        row("empty text section", QString(), "@;\"空\"", "空");
        row("number as text", 123, "@@@@@", "  123");

        // No pattern: the value's own text.
        row("no pattern number", 1.5, "", "1.5");
        row("no pattern boolean", true, "", "True");
        row("no pattern date", date(2000, 1, 31), "", "2000-1-31");
        row("no pattern null", null(), "", "");
    }

    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(formatValue(value, pattern), expected);
    }

    // Two kinds of refusal: error 5 where the pattern cannot be read or the number lies outside
    // the dates, and 13 where the value itself, a list, cannot be formatted.
    void refusals_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("error");
        QTest::newRow("open quote") << QVariant(1) << QStringLiteral("0\"abc") << 5;
        QTest::newRow("closing backslash") << QVariant(1) << QStringLiteral("0\\") << 5;
        QTest::newRow("five sections") << QVariant(1) << QStringLiteral("0;0;0;0;0") << 5;
        QTest::newRow("date out of range") << QVariant(1e10) << QStringLiteral("yyyy") << 5;
        QTest::newRow("a list") << QVariant(QVariantList{1, 2}) << QStringLiteral("0") << 13;
    }

    void refusals()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, pattern);
        QFETCH(int, error);
        QCOMPARE(errorNumber([&] { formatValue(value, pattern); }), error);
    }

    // Patterns can be checked without a value. The accepted ones hold sections and quoted text, so
    // these must not be mistaken for errors.
    void checkPatternRefusesOnlyUnusablePatterns()
    {
        QCOMPARE(errorNumber([] { checkPattern(QStringLiteral("#,##0.00;(#,##0.00);\"-\"")); }), 0);
        QCOMPARE(errorNumber([] { checkPattern(QStringLiteral("yyyy-mm-dd \"at\" hh:nn")); }), 0);
        QCOMPARE(errorNumber([] { checkPattern(QStringLiteral("\"unfinished")); }), 5);
    }

    // The library installs the formatter as the items' pattern probe.
    void itemsTryPatternsWithTheFormatter()
    {
        // The order of the steps matters, since each one starts from the pattern the last one
        // left. A refused pattern must leave the old one in place, and a change of data type
        // replaces the pattern with the default of the new type, here dropping "#,##0.0".
        ClsField field;
        field.setDataType(DataType::sqlNumeric);
        QCOMPARE(field.numformat(), QStringLiteral("standard"));
        QCOMPARE(errorNumber([&] { field.setNumformat(QStringLiteral("0.00\"")); }), 5);
        QCOMPARE(field.numformat(), QStringLiteral("standard"));
        field.setNumformat(QStringLiteral("#,##0.0"));
        QCOMPARE(field.numformat(), QStringLiteral("#,##0.0"));
        field.setDataType(DataType::sqlDateTime);
        QCOMPARE(field.numformat(), QStringLiteral("####/##/##"));
        field.setNumformat(QStringLiteral("yyyy年mm月dd日"));
        QCOMPARE(field.numformat(), QStringLiteral("yyyy年mm月dd日"));
    }

    void valueTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << QVariant(12) << QStringLiteral("12");
        QTest::newRow("fraction") << QVariant(0.5) << QStringLiteral("0.5");
        QTest::newRow("negative") << QVariant(-12.25) << QStringLiteral("-12.25");
        // The sum is 0.30000000000000004 as a double; writing at most fifteen significant digits
        // brings back 0.3.
        QTest::newRow("fifteen digits") << QVariant(0.1 + 0.2) << QStringLiteral("0.3");
        QTest::newRow("large") << QVariant(1e20) << QStringLiteral("1E+20");
        QTest::newRow("small") << QVariant(0.00001) << QStringLiteral("1E-05");
        QTest::newRow("date") << date(2000, 1, 31) << QStringLiteral("2000-1-31");
        QTest::newRow("date and time") << dateTime(2000, 1, 31, 8, 5, 0) << QStringLiteral("2000-1-31 8:05:00");
        QTest::newRow("boolean") << QVariant(false) << QStringLiteral("False");
        QTest::newRow("text") << QVariant(QStringLiteral("中文")) << QStringLiteral("中文");
        QTest::newRow("empty") << QVariant() << QString();
    }

    void valueTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(variantText(value), expected);
    }

    // Null fails by default and becomes empty text only when the second argument is false. A
    // QVariant that has the type double but no value counts as Null too.
    void nullTextFailsWhenAsked()
    {
        QCOMPARE(errorNumber([] { variantText(null()); }), 94);
        QCOMPARE(variantText(null(), false), QString());
        QCOMPARE(errorNumber([] { variantText(QVariant(QMetaType::fromType<double>())); }), 94);
    }

    // The number is read up to the first character that cannot continue it, and text without a
    // leading number gives 0 instead of an error. A grouping comma therefore ends the number:
    // "1,234" gives 1.
    void leadingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("unit") << QStringLiteral("12.5kg") << 12.5;
        QTest::newRow("grouping") << QStringLiteral("1,234") << 1.0;
        QTest::newRow("letters") << QStringLiteral("abc") << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        // Blanks, tabs and line breaks are skipped even between digits, so the four digits join to
        // 1234.
        QTest::newRow("blanks anywhere") << QStringLiteral(" 1 2\t3\n4") << 1234.0;
        QTest::newRow("function text") << QStringLiteral(" .5") << 0.5;
        QTest::newRow("signed exponent") << QStringLiteral("  -3.5e2x") << -350.0;
        QTest::newRow("d exponent") << QStringLiteral("1D3") << 1000.0;
        QTest::newRow("bare exponent") << QStringLiteral("1e") << 1.0;
        QTest::newRow("second point") << QStringLiteral("1.2.3") << 1.2;
        QTest::newRow("hex") << QStringLiteral("&HFF") << 255.0;
        // Four hex digits are read as a signed 16-bit number: 65535 - 65536 = -1. &HFF stays 255
        // because it does not reach the sign bit.
        QTest::newRow("hex word") << QStringLiteral("&HFFFF") << -1.0;
        QTest::newRow("octal") << QStringLiteral("&O17") << 15.0;
        QTest::newRow("sign only") << QStringLiteral("-") << 0.0;
    }

    void leadingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(leadingNumber(text), expected);
    }
};

// The formatter is tested without windows, so a core application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TstFormat)
#include "tst_format.moc"
