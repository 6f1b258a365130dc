#pragma once
// Conversions of the Basic language that the display-pattern formatter and
// the formula interpreter share: numbers and dates read from text, the text
// of a number or a date, date serial numbers, and the decimal digits of a
// number for exact rounding. Regional settings are the office's (see
// format.h): a point for decimals, a comma for thousands, dates year first.

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>
#include <string>

namespace vellium::engine::vb {

// A date is a serial number: whole days since 1899-12-30, the time of day as
// the fraction (for days before that date the fraction still counts forward
// from midnight, as the language keeps it). Serials outside 100-01-01 to
// 9999-12-31 are no date.
constexpr double kMinDateSerial = -657434.0;
constexpr double kMaxDateSerial = 2958465.999994;

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    int weekday = 7;    // 1 Sunday .. 7 Saturday
    int dayOfYear = 364;
    bool hasDate() const { return !(year == 1899 && month == 12 && day == 30); }
    bool hasTime() const { return hour || minute || second; }
    QDate date() const { return QDate(year, month, day); }
};

double dateSerial(QDate date, QTime time = QTime(0, 0));
double dateSerial(const DateParts &parts);
bool isDateSerial(double serial);
// Nothing for a serial outside the date range; times are rounded to the second.
std::optional<DateParts> dateParts(double serial);
// Week of the year: weeks start on Sunday, the week holding 1 January is the first.
int weekOfYear(const DateParts &parts);

// A number written the way the language reads one from text: blanks around
// it, a sign, digits with thousands commas, one point, an exponent (E or D),
// or &H / &O followed by hexadecimal or octal digits. Nothing otherwise
// (also for an empty text, and for a number beyond the range of a double).
std::optional<double> numberFromText(QStringView text);
// A date or time written year first (2000-1-31, 2000/1/31, 2000.1.31,
// 2000年1月31日), month first with the year last (1/31/2000), with an optional
// time (13:05, 1:05:09 PM, 下午 1:05), or a time alone. Nothing otherwise.
std::optional<double> dateFromText(QStringView text);

// The text of a number: at most 15 significant digits, no grouping, an
// exponent below 1E-04 and from 1E+15 on ("0.5", "-12.25", "1E+20").
QString numberText(double value);
// The text of a date: the short date, the long time, or both; the time alone
// for a serial of day 0 (1899-12-30).
QString dateText(double serial);
QString shortDateText(const DateParts &parts);   // 2000-1-31
QString longDateText(const DateParts &parts);    // 2000年1月31日
QString longTimeText(const DateParts &parts);    // 13:05:09

// Names of the office's language.
QString monthName(int month, bool abbreviated);     // 一月 / 1月
QString weekdayName(int weekday, bool abbreviated); // 星期日 / 周日 (1 = Sunday)
QString amPmText(bool pm);                          // 上午 / 下午

// A number as decimal digits: value = 0.d1 d2 ... dn * 10^pointPos, the
// digits without leading or trailing zeros (none for zero).
struct Digits {
    bool negative = false;
    std::string digits;
    int pointPos = 0;
    bool isZero() const { return digits.empty(); }
};
// A double taken to its 15 significant digits, as the language shows it.
Digits digitsOf(double value);
Digits digitsOf(qint64 value);
// Rounded to `decimals` places behind the point, halves away from zero (or
// to the even neighbour).
void roundDigits(Digits &number, int decimals, bool halfEven = false);
// The digits before the point ("" for a value below 1) and behind it.
std::string integerDigits(const Digits &number);
std::string fractionDigits(const Digits &number);

// Banker's rounding of a double to a whole number (halves to even).
double roundHalfEven(double value);

// The language's run-time errors, with the office's descriptions: 5 invalid
// procedure call, 6 overflow, 11 division by zero, 13 type mismatch, 94
// invalid use of Null, the syntax errors from 1002 on, and the others the
// interpreter raises. errorText gives the empty text for a number it does
// not know.
QString errorText(int number);
[[noreturn]] void fail(int number);
[[noreturn]] void fail(int number, const QString &description);

} // namespace vellium::engine::vb
