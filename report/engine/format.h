#pragma once
// Display patterns (`Numformat` and the totals' "#,##0" and "#,##0.00"):
// the pattern language of the Basic Format function, written here for the
// layout engine and the exports alike.
//
// What it knows:
// - named formats, in any letter case: General Number, Currency, Fixed,
//   Standard, Percent, Scientific, Yes/No, True/False, On/Off, General Date,
//   Long Date, Medium Date, Short Date, Long Time, Medium Time, Short Time;
// - number patterns: 0 # . , % E+ E- e+ e-, literal characters, "quoted
//   text", \x escapes, and up to four sections separated by ";" for positive,
//   negative, zero and Null values;
// - date and time patterns: c d dd ddd dddd ddddd dddddd w ww m mm mmm mmmm
//   q y yy yyyy h hh n nn s ss ttttt AM/PM am/pm A/P a/p AMPM, with / and :
//   as the date and time separators; the week starts on Sunday and the week
//   of 1 January is the first week of the year;
// - text patterns: @ & < > !.
//
// Regional settings are the office's (Simplified Chinese): the decimal point
// is ".", the thousands separator ",", the date separator "-" (the office
// writes its dates as "yyyy-mm-dd"), the time separator ":"; short date
// "yyyy-m-d", long date "yyyy年m月d日", long time "h:mm:ss" on the 24-hour
// clock, "上午"/"下午" for AM/PM, the currency sign "￥" and day and month
// names in Chinese. Numbers are rounded half away from zero to the places a
// pattern shows, exactly: a value is taken by its shortest decimal text, so
// 2.675 shown with two places gives 2.68.
//
// A text that reads as a number is formatted as that number. For a date
// pattern a text that reads as a date is formatted as that date. Any other
// text is formatted by a text pattern, or given back unchanged (so the
// office's "yyyy-mm-dd" date texts pass number patterns such as
// "####/##/##" untouched). A date value given a number pattern is formatted
// as its serial number (days since 1899-12-30).

#include <QString>
#include <QVariant>

namespace vellium::engine {

// The value formatted with the pattern; an empty pattern gives the value's
// own text. Throws VelliumError with the language's error numbers: 13 (type
// mismatch) for a value that cannot be formatted (an object, a list) and 5
// (invalid procedure call or argument) for a pattern that cannot be used.
QString formatValue(const QVariant &value, const QString &pattern);

// Throws as formatValue does when the pattern cannot be used at all.
void checkPattern(const QString &pattern);

} // namespace vellium::engine
