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
// (6 overflow, 11 division by zero, 13 type mismatch, 94 invalid use of
// Null, 1002 syntax error, ...) and Chinese descriptions.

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
