#pragma once
// The report formulas' script language: our own interpreter of the part of
// VBScript that formulas are written in (Dim, assignments, If blocks and
// one-line Ifs, the operators, literals and the pure built-in functions).
//
// It is a sandbox: there are no objects, members, procedures, files or
// processes, every statement that would reach one is refused with an error,
// a run ends with an error after a fixed number of steps, and the nesting of
// statements and expressions is bounded so that no text can exhaust the
// stack.
//
// Braced references ({column name} or {0-based ordinal}) are read as values
// in one pass when the formula runs: a value holding quotes, braces or
// statements stays a value and never becomes script text. A formula text is
// parsed once and kept; running it again with other values does not parse
// it again.
//
// Errors are VelliumError with the run-time error numbers of the language
// (5 invalid procedure call, 6 overflow, 11 division by zero, 13 type
// mismatch, 94 invalid use of Null, 450 wrong number of arguments, 1002 and
// up for syntax errors) and Chinese descriptions. The sandbox adds: 70 for
// anything refused (checked before a formula runs, in every branch), 17 when
// a run takes more steps than its limit (long texts cost steps by their
// length), 28 when statements or expressions nest too deeply and 14 for a
// text longer than 4 194 304 characters.
//
// A braced value enters the formula as a literal of its type: a character
// column's value as a text, a number as a number, a date as a date, a Null
// text as the empty text and a Null of any other column as Empty. Inside a
// quoted text (or a #date#) a reference adds the value's text to it. As with
// the language's literals, comparing a number with a text converts towards
// the literal: "15" > 9 compares numbers; two values that are not literals
// compare every number below every text.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace vellium::engine {

// A braced reference {name} or {0-based ordinal} of a formula: the current
// record's value and whether the column is a character column (the value then
// counts as a string literal) - nullopt when no such column.
struct FieldValue {
    QVariant value;
    bool isText = false;
};
using FieldLookup = std::function<std::optional<FieldValue>(const QString &reference)>;

// One script module of one preparation: "Dim Formula" and "Formula=0" are
// run when it is made, and `Formula` is shared by every formula and record of
// the preparation.
class ScriptModule {
public:
    ScriptModule();
    ~ScriptModule();
    ScriptModule(ScriptModule &&) noexcept;
    ScriptModule &operator=(ScriptModule &&) noexcept;
    ScriptModule(const ScriptModule &) = delete;
    ScriptModule &operator=(const ScriptModule &) = delete;

    // Runs the statements of a formula text once. Braced references are read
    // as values in one pass, never as script text. A reference the lookup
    // does not know fails as a record set does for a column it lacks (3265).
    // Throws VelliumError (number, description).
    void execute(const QString &formulaText, const FieldLookup &lookup);

    // The value of a module variable, as evaluating its name gives it
    // (Eval("Formula")): an invalid QVariant for Empty, a null QVariant of
    // type std::nullptr_t for Null. A name that was never assigned is Empty.
    QVariant value(const QString &variable) const;

    // Steps one execute may take before it ends with an error.
    void setStepLimit(qint64 steps);
    qint64 stepLimit() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The leading-number rule: the number at the start of the value's text,
// blanks skipped, a point the only decimal separator, 0 when there is none.
double leadingNumber(const QString &text);

// The system's conversion of a value to text: numbers without grouping,
// dates as the regional settings show them, Booleans as words. Null fails
// with error 94 when nullFails is set and gives the empty text otherwise.
QString variantText(const QVariant &v, bool nullFails = true);

} // namespace vellium::engine
