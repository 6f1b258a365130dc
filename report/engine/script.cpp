/*
 * Runs the small script language in which report formulas are written. A formula text first loses
 * its braced references in cutReferences, then passes through Lexer and Compiler, which turn it
 * into a list of stack instructions that ScriptModule::Impl::run executes. References are looked
 * up and converted before the run and reach the program only as finished values, so a field's
 * content is never read as script. Variables belong to the module: a formula leaves its result in
 * one, later formulas see it, and a caller reads it with value() after execute(). Compiled
 * programs are kept by formula text and address variables by slot number, so slots must stay where
 * they are. Failures leave through the fail functions, which do not return.
 */
#include "report/engine/script.h"

#include "report/common/errors.h"
#include "report/engine/format.h"
#include "report/engine/vbconvert.h"

#include <QDateTime>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace vellium::engine {

namespace {

// ------------------------------------------------------------------ errors

enum : int {
    // These numbers go to vb::fail unchanged, and failNamed asks vb::errorText for the text that
    // belongs to one, so changing a value here changes the error a formula reports.
    errInvalidCall = 5,
    errOverflow = 6,
    errDivisionByZero = 11,
    errTypeMismatch = 13,
    errStringSpace = 14,
    errStepLimit = 17,
    errNesting = 28,
    errPermission = 70,
    errNull = 94,
    errArgumentCount = 450,
    errIllegalAssignment = 501,
    errSyntax = 1002,
    errExpectedLParen = 1005,
    errExpectedRParen = 1006,
    errExpectedIdentifier = 1010,
    errExpectedIf = 1012,
    errInvalidNumber = 1013,
    errInvalidCharacter = 1014,
    errUnterminatedString = 1015,
    errExpectedThen = 1017,
    errExpectedStatement = 1024,
    errExpectedEndOfStatement = 1025,
    errNameRedefined = 1041,
    errItemNotFound = 3265,
};

[[noreturn]] void fail(int number)
{
    vb::fail(number);
}

// Builds the number's usual text followed by the name in single quotes, so that the message shows
// which word of the formula was refused. Callers pass the name as written and not in its
// lower-case form.
[[noreturn]] void failNamed(int number, const QString &name)
{
    vb::fail(number, vb::errorText(number) + QStringLiteral(": '") + name + u'\'');
}

// The longest text a formula may build; more fails as running out of string space.
constexpr qsizetype kMaxText = qsizetype(1) << 22;
// How deep statements and expressions may nest.
constexpr int kMaxNesting = 200;
// One step is one instruction, plus one for each full 64 characters of a text that an operator, a
// call or a literal with references yields. setStepLimit replaces this value for a single module.
constexpr qint64 kDefaultStepLimit = 1'000'000;

// ------------------------------------------------------------------ values

enum class VT : quint8 { Empty, Null, Bool, Int, Long, Double, Date, String };

// One script value. Which member counts depends on t: i for Bool, Int and Long, d for Double and
// Date, s for String. The others keep their zero defaults, and the arithmetic relies on that: add
// and multiply read i of an Empty operand and get 0 without a special case.
struct Value {
    VT t = VT::Empty;
    // Written in the formula (a literal or a braced value): a comparison with
    // a text converts towards the literal's type, as the language does.
    bool literal = false;
    qint32 i = 0; // Bool (0 or -1), Int, Long
    double d = 0; // Double, Date serial
    QString s;

    static Value empty() { return Value(); }
    static Value null() { Value v; v.t = VT::Null; return v; }
    // True is stored as -1, all bits set, so the bitwise operators in logical() and logicalNot()
    // give correct truth values without separate Boolean code.
    static Value boolean(bool b) { Value v; v.t = VT::Bool; v.i = b ? -1 : 0; return v; }
    static Value int16(qint32 i) { Value v; v.t = VT::Int; v.i = i; return v; }
    static Value int32(qint32 i) { Value v; v.t = VT::Long; v.i = i; return v; }
    static Value real(double d)
    {
        // Every computed Double passes here, so infinity and NaN turn into an overflow error at
        // the operation that produced them. A negative zero equals 0 and is stored as plain 0,
        // which keeps a stray minus sign out of later texts.
        if (!std::isfinite(d))
            fail(errOverflow);
        Value v; v.t = VT::Double; v.d = d == 0 ? 0.0 : d; return v;
    }
    static Value date(double serial)
    {
        // Date arithmetic ends here as well, so adding too many days fails at the addition and not
        // later, when the date is split into its parts.
        if (!vb::isDateSerial(serial))
            fail(errOverflow);
        Value v; v.t = VT::Date; v.d = serial; return v;
    }
    static Value text(QString s)
    {
        // The limit counts UTF-16 units and is 4,194,304. Text results are built through this
        // function, so none longer than that can enter the stack or a variable.
        if (s.size() > kMaxText)
            fail(errStringSpace);
        Value v; v.t = VT::String; v.s = std::move(s); return v;
    }
    // The smallest of Integer, Long and Double that holds a whole number.
    static Value whole(qint64 n)
    {
        if (n >= -32768 && n <= 32767)
            return int16(qint32(n));
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            return int32(qint32(n));
        // For example, 1200 becomes an Integer, 40000 misses the first range and becomes a Long,
        // and 3000000000 misses both and becomes a Double.
        return real(double(n));
    }

    bool isNumeric() const { return t == VT::Bool || t == VT::Int || t == VT::Long || t == VT::Double || t == VT::Date; }
    // Empty belongs here because its i is 0. Date and String do not, so an operation that finds
    // one of them works on doubles instead.
    bool isIntegral() const { return t == VT::Empty || t == VT::Bool || t == VT::Int || t == VT::Long; }
};

// Rank of the numeric types in arithmetic: the wider operand decides.
int rank(VT t)
{
    // Null, Double, Date and String share rank 4. A test for rank 2 or less therefore means that
    // an operand is Empty, Boolean or Integer and the result may stay an Integer.
    switch (t) {
    case VT::Empty: return 0;
    case VT::Bool: return 1;
    case VT::Int: return 2;
    case VT::Long: return 3;
    default: return 4;
    }
}

double toDouble(const Value &v)
{
    // True counts as -1, Empty as 0 and a Date as its serial number, which is how dates take part
    // in sums and comparisons. A text counts only if vb::numberFromText can read it; Null and
    // other texts fail, so operators that pass Null on must test for it first.
    switch (v.t) {
    case VT::Empty: return 0;
    case VT::Null: fail(errNull);
    case VT::Bool: case VT::Int: case VT::Long: return v.i;
    case VT::Double: case VT::Date: return v.d;
    case VT::String:
        if (const auto n = vb::numberFromText(v.s))
            return *n;
        fail(errTypeMismatch);
    }
    return 0;
}

// A whole number by banker's rounding, within the given range.
qint64 toWhole(const Value &v, qint64 low, qint64 high)
{
    // Values that are whole already only need the range test. The comma expression is there to
    // give the failing branch a type; its 0 is not reached.
    if (v.t == VT::Bool || v.t == VT::Int || v.t == VT::Long)
        return v.i >= low && v.i <= high ? v.i : (fail(errOverflow), 0);
    const double r = vb::roundHalfEven(toDouble(v));
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range is tested after
    // rounding, and the negated form would also turn away a NaN, for which both comparisons are
    // false. Only then is the cast to an integer well defined.
    if (!(r >= double(low) && r <= double(high)))
        fail(errOverflow);
    return qint64(r);
}

qint32 toLong(const Value &v)
{
    return qint32(toWhole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Null has no text and fails. Code that wants Null to read as nothing, such as concat and
// templateValue, tests for it before calling.
QString toText(const Value &v)
{
    switch (v.t) {
    case VT::Empty: return QString();
    case VT::Null: fail(errNull);
    case VT::Bool: return v.i ? QStringLiteral("True") : QStringLiteral("False");
    case VT::Int: case VT::Long: return QString::number(v.i);
    case VT::Double: return vb::numberText(v.d);
    case VT::Date: return vb::dateText(v.d);
    case VT::String: return v.s;
    }
    return QString();
}

// The Boolean of a value; nothing for Null.
std::optional<bool> toBoolean(const Value &v)
{
    switch (v.t) {
    case VT::Empty: return false;
    case VT::Null: return std::nullopt;
    case VT::Bool: case VT::Int: case VT::Long: return v.i != 0;
    case VT::Double: case VT::Date: return v.d != 0;
    case VT::String:
        // The two words are accepted in any mixture of case. Any other text must read as a number,
        // where nonzero means true, so "2" is true, "0" is false and "yes" is a type mismatch.
        if (v.s.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (v.s.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        if (const auto n = vb::numberFromText(v.s))
            return *n != 0;
        fail(errTypeMismatch);
    }
    return false;
}

double toDateSerial(const Value &v)
{
    switch (v.t) {
    case VT::Null: fail(errNull);
    case VT::String: {
        // A text is tried as a date before it is tried as a number, so one that reads as both is
        // taken as a date. A number outside the date range is an overflow, while a text that is
        // neither is a type mismatch.
        if (const auto d = vb::dateFromText(v.s))
            return *d;
        if (const auto n = vb::numberFromText(v.s)) {
            if (vb::isDateSerial(*n))
                return *n;
            fail(errOverflow);
        }
        fail(errTypeMismatch);
    }
    default: {
        const double d = toDouble(v);
        if (!vb::isDateSerial(d))
            fail(errOverflow);
        return d;
    }
    }
}

// Splits any value that converts to a date into year, month, day and time. Null and unreadable
// texts fail inside toDateSerial, so callers that want Null to pass through must test for it
// beforehand.
vb::DateParts toDateParts(const Value &v)
{
    const auto p = vb::dateParts(toDateSerial(v));
    if (!p)
        fail(errOverflow);
    return *p;
}

QVariant toVariant(const Value &v)
{
    switch (v.t) {
    case VT::Empty: return QVariant();
    // Null leaves as a variant that holds nullptr and Empty as an invalid one, so a receiver can
    // still tell the two apart.
    case VT::Null: return QVariant::fromValue(nullptr);
    case VT::Bool: return QVariant(v.i != 0);
    case VT::Int: case VT::Long: return QVariant(v.i);
    case VT::Double: return QVariant(v.d);
    case VT::Date: {
        // The time is rebuilt from whole hours, minutes and seconds, so smaller fractions are
        // dropped. A serial that cannot be split into parts is handed over as the bare number.
        const auto p = vb::dateParts(v.d);
        if (!p)
            return QVariant(v.d);
        return QVariant(QDateTime(p->date(), QTime(p->hour, p->minute, p->second)));
    }
    case VT::String: return QVariant(v.s);
    }
    return QVariant();
}

// A number written the way a formula writes one, with an optional minus:
// what a value's text would have read as had it been put into the formula.
std::optional<Value> plainNumber(const QString &text)
{
    // The whole text must match, with nothing before or after it: "-12", ".5" and "1.5E3" pass,
    // while "+5", "1,000", " 7" and "1e" are no numbers here and stay text in fieldValue.
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'-')
        ++i;
    const qsizetype start = i;
    bool point = false, exponent = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i < n && text[i] == u'.') {
        point = true;
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    }
    // No digit has been seen if i has not moved, as for "" or "-", or if it has moved over the
    // point alone, as for "." or "-.".
    if (i == start || (point && i == start + 1))
        return std::nullopt;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        exponent = true;
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype digits = i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
        if (i == digits)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // Digits alone give the smallest whole type that holds them. A run of digits too long for 64
    // bits falls through and is read as a Double.
    if (!point && !exponent) {
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return Value::whole(whole);
    }
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return Value::real(d);
}

// A column's value as the formula sees it.
Value fieldValue(const FieldValue &f)
{
    Value v;
    const QVariant &q = f.value;
    // A missing value becomes "" in a text column and Empty in the others, not the script's Null.
    // IsNull on a reference is therefore False, and an empty amount adds up as 0.
    const bool null = !q.isValid() || q.isNull();
    if (f.isText) {
        v = Value::text(null ? QString() : variantText(q, false));
    } else if (null) {
        v = Value::empty();
    } else {
        switch (q.typeId()) {
        case QMetaType::Bool:
            v = Value::boolean(q.toBool());
            break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
        case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        case QMetaType::Long: case QMetaType::ULong:
            v = Value::whole(q.toLongLong());
            break;
        case QMetaType::Double: case QMetaType::Float: {
            const double d = q.toDouble();
            // A Double without a fraction is narrowed to a whole type, so 3.0 arrives as the
            // Integer 3 and 2.5 stays a Double. The bound lies just below 2^63 and keeps the cast
            // to qint64 in range. Infinity and NaN take the other branch and fail there.
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
                v = Value::whole(qint64(d));
            else
                v = Value::real(d);
            break;
        }
        case QMetaType::QDate:
            v = Value::date(vb::dateSerial(q.toDate()));
            break;
        case QMetaType::QDateTime: {
            const QDateTime dt = q.toDateTime();
            v = Value::date(vb::dateSerial(dt.date(), dt.time()));
            break;
        }
        case QMetaType::QTime:
            // A bare time is placed on 1899-12-30, day zero of the date serial, so that only the
            // fraction of a day remains.
            v = Value::date(vb::dateSerial(QDate(1899, 12, 30), q.toTime()));
            break;
        default: {
            // Types not listed above are judged by their text: one that plainNumber reads in full
            // becomes a number. Columns marked isText do not come this way, so a code such as
            // "007" keeps its zeros there.
            const QString text = variantText(q, false);
            if (const auto n = plainNumber(text))
                v = *n;
            else
                v = Value::text(text);
            break;
        }
        }
    }
    // Field values carry the same mark as constants written in the formula. order() depends on it
    // when a number meets a text.
    v.literal = true;
    return v;
}

// ------------------------------------------------------------ arithmetic

Value add(const Value &a, const Value &b, bool concatenate)
{
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    // The flag is true for + and false for -. With +, two texts are joined and a text plus Empty
    // is the text itself. In any other mixture the text must read as a number: "1" + 2 gives 3,
    // and "a" + 2 is a type mismatch.
    if (concatenate) {
        if (a.t == VT::String && b.t == VT::String)
            return Value::text(a.s + b.s);
        if (a.t == VT::String && b.t == VT::Empty)
            return Value::text(a.s);
        if (b.t == VT::String && a.t == VT::Empty)
            return Value::text(b.s);
    }
    if (a.t == VT::String || b.t == VT::String || a.t == VT::Double || b.t == VT::Double
        || a.t == VT::Date || b.t == VT::Date) {
        const double r = concatenate ? toDouble(a) + toDouble(b) : toDouble(a) - toDouble(b);
        // A date plus or minus a number of days stays a date. The difference of two dates is the
        // exception and gives a plain Double, the days between them.
        if ((a.t == VT::Date || b.t == VT::Date) && !(a.t == VT::Date && b.t == VT::Date && !concatenate))
            return Value::date(r);
        return Value::real(r);
    }
    const qint64 r = concatenate ? qint64(a.i) + b.i : qint64(a.i) - b.i;
    const int wide = qMax(rank(a.t), rank(b.t));
    // The type grows only when the result needs it: 30000 + 10000 leaves the Integer range and
    // becomes a Long. Two operands of this size cannot leave the Long range, so no further test is
    // needed. Where a Long takes part, the result is at least a Long and turns into a Double
    // beyond 32 bits.
    if (wide <= 2) {
        if (r >= -32768 && r <= 32767)
            return Value::int16(qint32(r));
        return Value::int32(qint32(r));
    }
    if (r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max())
        return Value::int32(qint32(r));
    return Value::real(double(r));
}

Value multiply(const Value &a, const Value &b)
{
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    if (!a.isIntegral() || !b.isIntegral())
        return Value::real(toDouble(a) * toDouble(b));
    // Two 32-bit factors fit in 64 bits, so the product is exact before its type is chosen. 300 *
    // 200 is 60000, too large for an Integer, and becomes a Long.
    const qint64 r = qint64(a.i) * b.i;
    const int wide = qMax(rank(a.t), rank(b.t));
    if (wide <= 2 && r >= -32768 && r <= 32767)
        return Value::int16(qint32(r));
    if (r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max())
        return Value::int32(qint32(r));
    return Value::real(double(r));
}

Value divide(const Value &a, const Value &b)
{
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    const double x = toDouble(a), y = toDouble(b);
    // Division by zero has two outcomes: 5 / 0 reports a division by zero, and 0 / 0 an overflow.
    // The result is a Double even when it comes out whole.
    if (y == 0)
        fail(x == 0 ? errOverflow : errDivisionByZero);
    return Value::real(x / y);
}

Value integerDivide(const Value &a, const Value &b, bool remainder)
{
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    const qint64 x = toLong(a), y = toLong(b);
    if (y == 0)
        fail(errDivisionByZero);
    const qint64 r = remainder ? x % y : x / y;
    if (qMax(rank(a.t), rank(b.t)) <= 2 && r >= -32768 && r <= 32767)
        return Value::int16(qint32(r));
    if (r > std::numeric_limits<qint32>::max())
        fail(errOverflow);
    return Value::int32(qint32(r));
}

Value power(const Value &a, const Value &b)
{
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    const double x = toDouble(a), y = toDouble(b);
    // Catches what std::pow has no finite real answer for, such as 0 ^ -1 or (-8) ^ 0.5. Without
    // the test these would reach Value::real and be reported as an overflow instead of an invalid
    // call.
    if ((x == 0 && y < 0) || (x < 0 && y != std::trunc(y)))
        fail(errInvalidCall);
    return Value::real(std::pow(x, y));
}

Value concat(const Value &a, const Value &b)
{
    if (a.t == VT::Null && b.t == VT::Null)
        return Value::null();
    // A single Null operand counts as an empty text; only two of them give Null. The length is
    // tested before joining, so an oversized text is not built first.
    const QString x = a.t == VT::Null ? QString() : toText(a);
    const QString y = b.t == VT::Null ? QString() : toText(b);
    if (x.size() + y.size() > kMaxText)
        fail(errStringSpace);
    return Value::text(x + y);
}

Value negate(const Value &a)
{
    switch (a.t) {
    case VT::Null: return Value::null();
    case VT::Empty: return Value::int16(0);
    // Negating True gives the Integer 1, since its i is -1.
    case VT::Bool: return Value::int16(-a.i);
    // whole() is needed because -(-32768) no longer fits an Integer and must become a Long. The
    // smallest Long likewise turns into a Double on the next line.
    case VT::Int: return Value::whole(-qint64(a.i));
    case VT::Long: return a.i == std::numeric_limits<qint32>::min() ? Value::real(-double(a.i)) : Value::int32(-a.i);
    case VT::Date: return Value::date(-a.d);
    default: return Value::real(-toDouble(a));
    }
}

// The integer an operand of a logical operator stands for, and whether it
// is a Boolean.
qint64 logicalOperand(const Value &v)
{
    if (v.t == VT::String) {
        if (v.s.compare(u"true", Qt::CaseInsensitive) == 0)
            return -1;
        if (v.s.compare(u"false", Qt::CaseInsensitive) == 0)
            return 0;
    }
    // Fractions are rounded first, so 2.5 And 3 combines 2 with 3 and gives 2. Null must not come
    // here, because toLong fails on it; logical() and logicalNot() deal with it beforehand.
    return toLong(v);
}

Value logicalResult(qint64 r, const Value &a, const Value &b)
{
    // Two Booleans give a Boolean. Operands of Integer size or less give an Integer, as in 5 And
    // 3, which is 1. Anything wider, or a text, gives a Long. The cut to 16 bits loses nothing,
    // since bitwise results of sign-extended Integers still fit.
    if (a.t == VT::Bool && b.t == VT::Bool)
        return Value::boolean(r != 0);
    if (rank(a.t) <= 2 && rank(b.t) <= 2 && a.t != VT::String && b.t != VT::String)
        return Value::int16(qint16(r));
    return Value::int32(qint32(r));
}

enum class Logic { And, Or, Xor, Eqv, Imp };

Value logical(Logic op, const Value &a, const Value &b)
{
    const bool an = a.t == VT::Null, bn = b.t == VT::Null;
    if (an || bn) {
        if (an && bn)
            return Value::null();
        // With one Null the result is known only if the other side settles it alone: And with 0,
        // Or with -1, and Imp with a false left or a true right side. All other cases stay Null.
        // logicalResult gets the known operand twice so that the result takes its type.
        const Value &other = an ? b : a;
        const qint64 o = logicalOperand(other);
        switch (op) {
        case Logic::And:
            if (o == 0)
                return other.t == VT::Bool ? Value::boolean(false) : logicalResult(0, other, other);
            return Value::null();
        case Logic::Or:
            if (o == -1)
                return other.t == VT::Bool ? Value::boolean(true) : logicalResult(-1, other, other);
            return Value::null();
        case Logic::Imp:
            if ((an && o == -1) || (bn && o == 0))
                return other.t == VT::Bool ? Value::boolean(true) : logicalResult(-1, other, other);
            return Value::null();
        default:
            return Value::null();
        }
    }
    const qint64 x = logicalOperand(a), y = logicalOperand(b);
    qint64 r = 0;
    // The operators work on bits, so 6 And 3 is 2. With True as -1 and False as 0 the same
    // operations give ordinary logic.
    switch (op) {
    case Logic::And: r = x & y; break;
    case Logic::Or: r = x | y; break;
    case Logic::Xor: r = x ^ y; break;
    case Logic::Eqv: r = ~(x ^ y); break;
    case Logic::Imp: r = ~x | y; break;
    }
    return logicalResult(r, a, b);
}

Value logicalNot(const Value &a)
{
    switch (a.t) {
    case VT::Null: return Value::null();
    case VT::Empty: return Value::int16(-1);
    case VT::Bool: return Value::boolean(a.i == 0);
    case VT::Int: return Value::int16(~a.i);
    // All bits are turned over, so Not 5 is -6, which still counts as true in an If. Only for
    // Boolean operands is Not a plain reversal.
    default: return Value::int32(qint32(~logicalOperand(a)));
    }
}

enum class Compare { Eq, Ne, Lt, Gt, Le, Ge };

// -1, 0 or 1; nothing when either side is Null.
std::optional<int> order(const Value &a, const Value &b)
{
    if (a.t == VT::Null || b.t == VT::Null)
        return std::nullopt;
    auto numeric = [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; };
    auto textual = [](const QString &x, const QString &y) {
        // Code units are compared without regard to language, so capital letters sort before small
        // ones: "B" is below "a".
        const int c = x.compare(y, Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    const bool as = a.t == VT::String, bs = b.t == VT::String;
    if (as && bs)
        return textual(a.s, b.s);
    if (a.t == VT::Empty && b.t == VT::Empty)
        return 0;
    if (as && b.t == VT::Empty)
        return textual(a.s, QString());
    if (bs && a.t == VT::Empty)
        return textual(QString(), b.s);
    if (!as && !bs)
        return numeric(toDouble(a), toDouble(b));
    // A number against a text: a number written in the formula turns the
    // text into a number when it reads as one; a text written in the formula
    // turns the number into text; otherwise every number is below every text.
    const Value &num = as ? b : a;
    const Value &txt = as ? a : b;
    const int sign = as ? -1 : 1; // result is num against txt, turned when a is the text
    // Take the number 10 against the text "9". If the number is written in the formula or comes
    // from a field, "9" is converted and 10 is greater. If the number comes from a variable and
    // only the text is written, "10" is compared with "9" as text and is smaller. If both come
    // from variables, the number is below the text whatever they hold.
    if (num.literal) {
        if (const auto n = vb::numberFromText(txt.s))
            return sign * numeric(toDouble(num), *n);
    } else if (txt.literal) {
        return sign * textual(toText(num), txt.s);
    }
    return sign * -1;
}

Value compare(Compare op, const Value &a, const Value &b)
{
    const auto o = order(a, b);
    // A comparison with Null is neither true nor false but Null, which an If then treats as not
    // met.
    if (!o)
        return Value::null();
    switch (op) {
    case Compare::Eq: return Value::boolean(*o == 0);
    case Compare::Ne: return Value::boolean(*o != 0);
    case Compare::Lt: return Value::boolean(*o < 0);
    case Compare::Gt: return Value::boolean(*o > 0);
    case Compare::Le: return Value::boolean(*o <= 0);
    case Compare::Ge: return Value::boolean(*o >= 0);
    }
    return Value::null();
}

// ---------------------------------------------------------------- built-ins

enum class Fn : quint8 {
    Abs, Asc, AscW, Atn, CBool, CByte, CDate, CDbl, Chr, ChrW, CInt, CLng, Cos, CSng, CStr,
    Date, DateAdd, DateDiff, DatePart, DateSerial, DateValue, Day, Exp, Fix, Format,
    FormatDateTime, FormatNumber, Hex, Hour, InStr, InStrRev, Int, IsDate, IsEmpty, IsNull,
    IsNumeric, LCase, Left, Len, Log, LTrim, Mid, Minute, Month, MonthName, Now, Oct, Replace,
    Right, Round, RTrim, Second, Sgn, Sin, Space, Sqr, StrComp, String, StrReverse, Tan, Time,
    TimeSerial, TimeValue, Trim, TypeName, UCase, VarType, Weekday, WeekdayName, Year,
};

// The limits for the argument count are applied by Compiler::call when the formula is compiled.
// callBuiltin can therefore read the required arguments without a test and asks for the size only
// where an argument is optional.
struct Builtin {
    Fn fn;
    int minArgs;
    int maxArgs;
};

// Keys are in lower case, so callers must lower a name before looking it up. The compiler also
// uses the table to refuse built-in names as variables in Dim and on the left of an assignment.
const QHash<QString, Builtin> &builtins()
{
    static const QHash<QString, Builtin> table = {
        {QStringLiteral("abs"), {Fn::Abs, 1, 1}},
        {QStringLiteral("asc"), {Fn::Asc, 1, 1}},
        {QStringLiteral("ascw"), {Fn::AscW, 1, 1}},
        {QStringLiteral("atn"), {Fn::Atn, 1, 1}},
        {QStringLiteral("cbool"), {Fn::CBool, 1, 1}},
        {QStringLiteral("cbyte"), {Fn::CByte, 1, 1}},
        {QStringLiteral("cdate"), {Fn::CDate, 1, 1}},
        {QStringLiteral("cdbl"), {Fn::CDbl, 1, 1}},
        {QStringLiteral("chr"), {Fn::Chr, 1, 1}},
        {QStringLiteral("chrw"), {Fn::ChrW, 1, 1}},
        {QStringLiteral("cint"), {Fn::CInt, 1, 1}},
        {QStringLiteral("clng"), {Fn::CLng, 1, 1}},
        {QStringLiteral("cos"), {Fn::Cos, 1, 1}},
        {QStringLiteral("csng"), {Fn::CSng, 1, 1}},
        {QStringLiteral("cstr"), {Fn::CStr, 1, 1}},
        {QStringLiteral("date"), {Fn::Date, 0, 0}},
        {QStringLiteral("dateadd"), {Fn::DateAdd, 3, 3}},
        {QStringLiteral("datediff"), {Fn::DateDiff, 3, 5}},
        {QStringLiteral("datepart"), {Fn::DatePart, 2, 4}},
        {QStringLiteral("dateserial"), {Fn::DateSerial, 3, 3}},
        {QStringLiteral("datevalue"), {Fn::DateValue, 1, 1}},
        {QStringLiteral("day"), {Fn::Day, 1, 1}},
        {QStringLiteral("exp"), {Fn::Exp, 1, 1}},
        {QStringLiteral("fix"), {Fn::Fix, 1, 1}},
        {QStringLiteral("format"), {Fn::Format, 1, 2}},
        {QStringLiteral("formatdatetime"), {Fn::FormatDateTime, 1, 2}},
        {QStringLiteral("formatnumber"), {Fn::FormatNumber, 1, 5}},
        {QStringLiteral("hex"), {Fn::Hex, 1, 1}},
        {QStringLiteral("hour"), {Fn::Hour, 1, 1}},
        {QStringLiteral("instr"), {Fn::InStr, 2, 4}},
        {QStringLiteral("instrrev"), {Fn::InStrRev, 2, 4}},
        {QStringLiteral("int"), {Fn::Int, 1, 1}},
        {QStringLiteral("isdate"), {Fn::IsDate, 1, 1}},
        {QStringLiteral("isempty"), {Fn::IsEmpty, 1, 1}},
        {QStringLiteral("isnull"), {Fn::IsNull, 1, 1}},
        {QStringLiteral("isnumeric"), {Fn::IsNumeric, 1, 1}},
        {QStringLiteral("lcase"), {Fn::LCase, 1, 1}},
        {QStringLiteral("left"), {Fn::Left, 2, 2}},
        {QStringLiteral("len"), {Fn::Len, 1, 1}},
        {QStringLiteral("log"), {Fn::Log, 1, 1}},
        {QStringLiteral("ltrim"), {Fn::LTrim, 1, 1}},
        {QStringLiteral("mid"), {Fn::Mid, 2, 3}},
        {QStringLiteral("minute"), {Fn::Minute, 1, 1}},
        {QStringLiteral("month"), {Fn::Month, 1, 1}},
        {QStringLiteral("monthname"), {Fn::MonthName, 1, 2}},
        {QStringLiteral("now"), {Fn::Now, 0, 0}},
        {QStringLiteral("oct"), {Fn::Oct, 1, 1}},
        {QStringLiteral("replace"), {Fn::Replace, 3, 6}},
        {QStringLiteral("right"), {Fn::Right, 2, 2}},
        {QStringLiteral("round"), {Fn::Round, 1, 2}},
        {QStringLiteral("rtrim"), {Fn::RTrim, 1, 1}},
        {QStringLiteral("second"), {Fn::Second, 1, 1}},
        {QStringLiteral("sgn"), {Fn::Sgn, 1, 1}},
        {QStringLiteral("sin"), {Fn::Sin, 1, 1}},
        {QStringLiteral("space"), {Fn::Space, 1, 1}},
        {QStringLiteral("sqr"), {Fn::Sqr, 1, 1}},
        {QStringLiteral("strcomp"), {Fn::StrComp, 2, 3}},
        {QStringLiteral("string"), {Fn::String, 2, 2}},
        {QStringLiteral("strreverse"), {Fn::StrReverse, 1, 1}},
        {QStringLiteral("tan"), {Fn::Tan, 1, 1}},
        {QStringLiteral("time"), {Fn::Time, 0, 0}},
        {QStringLiteral("timeserial"), {Fn::TimeSerial, 3, 3}},
        {QStringLiteral("timevalue"), {Fn::TimeValue, 1, 1}},
        {QStringLiteral("trim"), {Fn::Trim, 1, 1}},
        {QStringLiteral("typename"), {Fn::TypeName, 1, 1}},
        {QStringLiteral("ucase"), {Fn::UCase, 1, 1}},
        {QStringLiteral("vartype"), {Fn::VarType, 1, 1}},
        {QStringLiteral("weekday"), {Fn::Weekday, 1, 2}},
        {QStringLiteral("weekdayname"), {Fn::WeekdayName, 1, 3}},
        {QStringLiteral("year"), {Fn::Year, 1, 1}},
    };
    return table;
}

// Names that would reach beyond a formula's values (objects, code as text,
// windows): refused wherever they stand.
bool isForbidden(const QString &lower)
{
    // The comparison is exact, so the argument must already be in lower case. The compiler asks at
    // each place where a name can begin a statement, a declaration, a call or an operand; "is" is
    // tested once more in comparison(), where it would stand between two operands.
    static const QStringList names = {
        QStringLiteral("createobject"), QStringLiteral("getobject"), QStringLiteral("getref"),
        QStringLiteral("eval"), QStringLiteral("execute"), QStringLiteral("executeglobal"),
        QStringLiteral("msgbox"), QStringLiteral("inputbox"), QStringLiteral("loadpicture"),
        QStringLiteral("setlocale"), QStringLiteral("set"), QStringLiteral("class"),
        QStringLiteral("sub"), QStringLiteral("function"), QStringLiteral("property"),
        QStringLiteral("with"), QStringLiteral("new"), QStringLiteral("me"),
        QStringLiteral("nothing"), QStringLiteral("is"),
    };
    return names.contains(lower);
}

// Words that cannot name a variable.
bool isReserved(const QString &lower)
{
    // The list also holds words for which the compiler has no statement, such as for, do and
    // select. Such a word ends in a syntax error this way and does not silently become a new,
    // empty variable.
    static const QStringList words = {
        QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"), QStringLiteral("xor"),
        QStringLiteral("eqv"), QStringLiteral("imp"), QStringLiteral("mod"), QStringLiteral("if"),
        QStringLiteral("then"), QStringLiteral("else"), QStringLiteral("elseif"), QStringLiteral("end"),
        QStringLiteral("dim"), QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("empty"),
        QStringLiteral("null"), QStringLiteral("call"), QStringLiteral("rem"), QStringLiteral("for"),
        QStringLiteral("next"), QStringLiteral("do"), QStringLiteral("loop"), QStringLiteral("while"),
        QStringLiteral("wend"), QStringLiteral("until"), QStringLiteral("select"), QStringLiteral("case"),
        QStringLiteral("exit"), QStringLiteral("redim"), QStringLiteral("const"), QStringLiteral("erase"),
        QStringLiteral("option"), QStringLiteral("on"), QStringLiteral("error"), QStringLiteral("resume"),
        QStringLiteral("public"), QStringLiteral("private"), QStringLiteral("each"), QStringLiteral("in"),
        QStringLiteral("to"), QStringLiteral("step"), QStringLiteral("let"), QStringLiteral("get"),
        QStringLiteral("randomize"), QStringLiteral("stop"), QStringLiteral("preserve"),
    };
    return words.contains(lower) || isForbidden(lower);
}

// A text of the office's code page, one character from its code.
QString codePageChar(qint64 code)
{
    // Asc returns two-byte codes as signed 16-bit numbers, and this undoes it: -20319 becomes
    // 45217, which is 0xB0A1 and is decoded from the bytes B0 and A1, high byte first.
    if (code < 0)
        code += 65536;
    if (code < 0 || code > 65535)
        fail(errInvalidCall);
    if (code < 128)
        return QString(QChar(char16_t(code)));
    QByteArray bytes;
    if (code > 255)
        bytes.append(char(code >> 8));
    bytes.append(char(code & 0xFF));
    QStringDecoder decoder("GBK");
    // Where Qt offers no GBK codec, the code is taken as a Unicode number. codePageCode falls back
    // the same way, so Chr and Asc still match each other.
    if (!decoder.isValid())
        return QString(QChar(char16_t(code)));
    const QString s = decoder.decode(bytes);
    // The bytes must yield exactly one character. A lead byte without its second byte, for
    // example, is an invalid call.
    if (decoder.hasError() || s.size() != 1)
        fail(errInvalidCall);
    return s;
}

// The reverse of codePageChar for the first character of a text. Plain ASCII is returned directly;
// a two-byte code is packed with its first byte high and made signed, so it fits the Integer that
// Asc returns.
qint64 codePageCode(const QString &s)
{
    if (s.isEmpty())
        fail(errInvalidCall);
    const QChar c = s[0];
    if (c.unicode() < 128)
        return c.unicode();
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return qint16(c.unicode());
    const QByteArray bytes = encoder.encode(QStringView(s).left(1));
    if (encoder.hasError() || bytes.isEmpty())
        return 63; // "?"
    if (bytes.size() == 1)
        return quint8(bytes[0]);
    return qint16(quint16((quint8(bytes[0]) << 8) | quint8(bytes[1])));
}

Value dateOf(const vb::DateParts &p)
{
    return Value::date(vb::dateSerial(p));
}

int firstWeekday(std::span<const Value> args, size_t at)
{
    // A missing or Empty argument and an explicit 0 all mean day 1, so the result is between 1 and
    // 7 and can go straight into the modulo formulas.
    if (args.size() <= at || args[at].t == VT::Empty)
        return 1;
    const qint64 f = toWhole(args[at], 0, 7);
    return f == 0 ? 1 : int(f);
}

// Seconds since 1899-12-30 of a date, counting forward through the time.
qint64 absoluteSeconds(const vb::DateParts &p)
{
    return (p.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay()) * 86400 + p.hour * 3600 + p.minute * 60
        + p.second;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ rounds a quotient towards zero, and this one rounds down: -1 by 60 gives -1 and not 0.
    // Times before 1899-12-30 count as negative seconds, and without this they would land in the
    // wrong day, hour or minute.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 datePart(const QString &interval, const vb::DateParts &p, int firstDay)
{
    const QString i = interval.toLower();
    if (i == u"yyyy") return p.year;
    if (i == u"q") return (p.month - 1) / 3 + 1;
    if (i == u"m") return p.month;
    if (i == u"y") return p.dayOfYear;
    if (i == u"d") return p.day;
    // Counts from the chosen first day. With weeks starting on day 2, day 1 gives (1 - 2 + 7) % 7
    // + 1 = 7, the last of the week; adding 7 keeps the modulo from going negative.
    if (i == u"w") return (p.weekday - firstDay + 7) % 7 + 1;
    if (i == u"ww") {
        // Qt numbers Monday 1 to Sunday 7, and this turns it into Sunday 1 to Saturday 7. Week 1
        // is the one that holds 1 January: if that is a Saturday and weeks start on Sunday, offset
        // is 6, and 2 January gives (1 + 6) / 7 + 1 = 2.
        const int jan1 = QDate(p.year, 1, 1).dayOfWeek() % 7 + 1;
        const int offset = (jan1 - firstDay + 7) % 7;
        return (p.dayOfYear - 1 + offset) / 7 + 1;
    }
    if (i == u"h") return p.hour;
    if (i == u"n") return p.minute;
    if (i == u"s") return p.second;
    fail(errInvalidCall);
}

Value dateAdd(const QString &interval, const Value &count, const Value &when)
{
    if (when.t == VT::Null || count.t == VT::Null)
        fail(errNull);
    // The bound keeps the later products in 64 bits; the largest is the count times 3600 for
    // hours. The narrower limits in the branches keep the month count within an int and the day
    // counts within reach of QDate.
    const qint64 n = toWhole(count, -10000000000LL, 10000000000LL);
    const vb::DateParts p = toDateParts(when);
    const QString i = interval.toLower();
    QDate date = p.date();
    qint64 seconds = 0;
    if (i == u"yyyy" || i == u"q" || i == u"m") {
        const qint64 months = n * (i == u"yyyy" ? 12 : i == u"q" ? 3 : 1);
        if (std::llabs(months) > 12 * 10000)
            fail(errInvalidCall);
        // QDate moves to the last day of a shorter month, so one month after 31 January is the end
        // of February.
        date = date.addMonths(int(months));
    } else if (i == u"y" || i == u"d" || i == u"w") {
        if (std::llabs(n) > 4000000)
            fail(errInvalidCall);
        date = date.addDays(n);
    } else if (i == u"ww") {
        if (std::llabs(n) > 600000)
            fail(errInvalidCall);
        date = date.addDays(n * 7);
    } else if (i == u"h") {
        seconds = n * 3600;
    } else if (i == u"n") {
        seconds = n * 60;
    } else if (i == u"s") {
        seconds = n;
    } else {
        fail(errInvalidCall);
    }
    // Date and time are joined into one count of seconds so that a time interval can carry into
    // the next day. 23:30 plus one hour is 84600 + 3600 = 88200 seconds, which splits into one day
    // and 1800 seconds, or 00:30.
    qint64 total = (date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()) * 86400
        + p.hour * 3600 + p.minute * 60 + p.second + seconds;
    const qint64 days = floorDiv(total, 86400);
    const qint64 rest = total - days * 86400;
    const QDate result = QDate(1899, 12, 30).addDays(days);
    if (!result.isValid() || result.year() < 100 || result.year() > 9999)
        fail(errInvalidCall);
    return Value::date(vb::dateSerial(result, QTime(0, 0).addSecs(int(rest))));
}

Value dateDiff(std::span<const Value> args)
{
    if (args[1].t == VT::Null || args[2].t == VT::Null)
        return Value::null();
    const QString i = toText(args[0]).toLower();
    const vb::DateParts a = toDateParts(args[1]), b = toDateParts(args[2]);
    const int firstDay = firstWeekday(args, 3);
    const qint64 dayA = a.date().toJulianDay(), dayB = b.date().toJulianDay();
    qint64 r = 0;
    // The larger units count the boundaries crossed, not the time elapsed: from 31 December to 1
    // January is one year, one quarter and one month. Hours and minutes follow the same rule
    // through floorDiv, so 10:59 to 11:01 is one hour.
    if (i == u"yyyy") r = b.year - a.year;
    else if (i == u"q") r = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
    else if (i == u"m") r = (b.year * 12 + b.month) - (a.year * 12 + a.month);
    else if (i == u"y" || i == u"d") r = dayB - dayA;
    else if (i == u"w") r = (dayB - dayA) / 7;
    else if (i == u"ww") {
        // Moves a date back to the first day of its week, so that "ww" counts the week starts
        // crossed. From a Saturday to the next day that is 1 when weeks start on Sunday, while "w"
        // divides the single day by 7 and gives 0.
        auto weekStart = [firstDay](const vb::DateParts &p) {
            return p.date().toJulianDay() - (p.weekday - firstDay + 7) % 7;
        };
        r = (weekStart(b) - weekStart(a)) / 7;
    } else if (i == u"h") r = floorDiv(absoluteSeconds(b), 3600) - floorDiv(absoluteSeconds(a), 3600);
    else if (i == u"n") r = floorDiv(absoluteSeconds(b), 60) - floorDiv(absoluteSeconds(a), 60);
    else if (i == u"s") r = absoluteSeconds(b) - absoluteSeconds(a);
    else fail(errInvalidCall);
    return Value::whole(r);
}

Value roundValue(const Value &v, int places)
{
    if (v.t == VT::Null)
        return Value::null();
    if (places < 0)
        fail(errInvalidCall);
    // Whole numbers need no rounding and keep their type, except that a Boolean becomes an
    // Integer: Round(True) is -1.
    if (v.isIntegral() && v.t != VT::Empty)
        return v.t == VT::Bool ? Value::int16(v.i) : v;
    if (v.t == VT::Empty)
        return Value::int16(0);
    // Rounding works on the decimal digits of the number, which are then written as text and read
    // back as a Double. A 0 is put in when no whole digits are left, so that the text stays
    // readable as a number. A date also comes out as a Double.
    vb::Digits d = vb::digitsOf(toDouble(v));
    vb::roundDigits(d, places, true);
    QString text = d.negative ? QStringLiteral("-") : QString();
    text += QString::fromStdString(vb::integerDigits(d));
    const std::string frac = vb::fractionDigits(d);
    if (text.isEmpty() || text == u"-")
        text += u'0';
    if (!frac.empty())
        text += u'.' + QString::fromStdString(frac);
    return Value::real(text.toDouble());
}

QString formatNumber(std::span<const Value> args)
{
    if (args[0].t == VT::Null)
        fail(errNull);
    // A missing or Empty argument takes the default given by the caller, and for the number of
    // places so does -1. -2 is let through by the range and then refused as a negative number of
    // places.
    auto option = [&](size_t at, qint64 regional) {
        if (args.size() <= at || args[at].t == VT::Empty)
            return regional;
        const qint64 v = toWhole(args[at], -2, 255);
        return v == -1 && at == 1 ? regional : v;
    };
    const int places = int(option(1, 2));
    if (places < 0)
        fail(errInvalidCall);
    const qint64 leading = option(2, -2), parens = option(3, -2), grouping = option(4, -2);
    vb::Digits d = vb::digitsOf(toDouble(args[0]));
    vb::roundDigits(d, places);
    QString ints = QString::fromStdString(vb::integerDigits(d));
    // Commas are set from the right, so earlier insertions do not move the later positions:
    // 1234567 first becomes 1234,567 and then 1,234,567.
    if (grouping != 0)
        for (qsizetype k = ints.size() - 3; k > 0; k -= 3)
            ints.insert(k, u',');
    // Only an explicit 0 as the third argument drops the zero before the point: FormatNumber(0.5,
    // 1, 0) gives ".5".
    if (ints.isEmpty() && leading != 0)
        ints = QStringLiteral("0");
    std::string frac = vb::fractionDigits(d);
    frac.resize(size_t(places), '0');
    QString out = ints;
    if (places > 0)
        out += u'.' + QString::fromStdString(frac);
    // A value with nothing left after rounding loses its sign, so -0.001 gives "0.00". Parentheses
    // replace the minus only for -1 as the fourth argument. With the defaults, -1234.5 gives
    // "-1,234.50".
    if (d.negative && !d.isZero())
        out = parens == -1 ? u'(' + out + u')' : u'-' + out;
    return out;
}

// Computes one built-in from its arguments, which lie in the order they were written. The span
// points into the stack of the running program, so nothing here may push or pop; run() removes the
// arguments after the result is there. Null is handled function by function: some return Null,
// others fail with it.
Value callBuiltin(Fn fn, std::span<const Value> a)
{
    auto text = [&](size_t k) { return toText(a[k]); };
    auto nullArg = [&](size_t k) { return a.size() > k && a[k].t == VT::Null; };
    // Reads a count or position that must be zero or more. Left, Right and Mid call it before they
    // look at their text, so a negative length fails even when the text is Null.
    auto length = [&](size_t k) {
        if (a[k].t == VT::Null)
            fail(errNull);
        const qint64 n = toWhole(a[k], std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        if (n < 0)
            fail(errInvalidCall);
        return n;
    };
    auto real = [&](double d) { return Value::real(d); };
    switch (fn) {
    case Fn::Abs:
        switch (a[0].t) {
        case VT::Null: return Value::null();
        case VT::Empty: return Value::int16(0);
        // Works in 64 bits because the absolute value of -32768 needs a Long. Abs(True) is 1.
        case VT::Bool: case VT::Int: return Value::whole(std::llabs(qint64(a[0].i)));
        case VT::Long: return a[0].i == std::numeric_limits<qint32>::min() ? real(-double(a[0].i)) : Value::int32(std::abs(a[0].i));
        default: return real(std::fabs(toDouble(a[0])));
        }
    case Fn::Int:
    case Fn::Fix: {
        const Value &v = a[0];
        if (v.t == VT::Null)
            return Value::null();
        if (v.t == VT::Empty)
            return Value::int16(0);
        if (v.t == VT::Bool)
            return Value::int16(v.i);
        if (v.t == VT::Int || v.t == VT::Long)
            return v;
        const double d = toDouble(v);
        // The two differ only below zero: Int(-2.5) is -3 and Fix(-2.5) is -2. A date stays a date
        // and loses its time of day.
        const double r = fn == Fn::Int ? std::floor(d) : std::trunc(d);
        return v.t == VT::Date ? Value::date(r) : real(r);
    }
    case Fn::Round:
        return roundValue(a[0], a.size() > 1 ? int(toWhole(a[1], -1, 1000)) : 0);
    case Fn::Sgn: {
        const double d = toDouble(a[0]);
        return Value::int16(d > 0 ? 1 : d < 0 ? -1 : 0);
    }
    case Fn::Sqr: {
        const double d = toDouble(a[0]);
        if (d < 0)
            fail(errInvalidCall);
        return real(std::sqrt(d));
    }
    case Fn::Exp: return real(std::exp(toDouble(a[0])));
    case Fn::Log: {
        const double d = toDouble(a[0]);
        if (d <= 0)
            fail(errInvalidCall);
        return real(std::log(d));
    }
    case Fn::Sin: return real(std::sin(toDouble(a[0])));
    case Fn::Cos: return real(std::cos(toDouble(a[0])));
    case Fn::Tan: return real(std::tan(toDouble(a[0])));
    case Fn::Atn: return real(std::atan(toDouble(a[0])));
    case Fn::CInt: return Value::int16(qint32(toWhole(a[0], -32768, 32767)));
    case Fn::CLng: return Value::int32(toLong(a[0]));
    case Fn::CByte: return Value::int16(qint32(toWhole(a[0], 0, 255)));
    case Fn::CDbl: return real(toDouble(a[0]));
    case Fn::CSng: {
        const double d = toDouble(a[0]);
        if (std::fabs(d) > double(std::numeric_limits<float>::max()))
            fail(errOverflow);
        // The trip through float cuts the precision, but the result is kept as a Double, so
        // CSng(0.1) is no longer equal to 0.1.
        return real(double(float(d)));
    }
    case Fn::CStr: return Value::text(toText(a[0]));
    case Fn::CDate: return Value::date(toDateSerial(a[0]));
    case Fn::CBool: {
        const auto b = toBoolean(a[0]);
        if (!b)
            fail(errNull);
        return Value::boolean(*b);
    }
    case Fn::Len:
        if (a[0].t == VT::Null)
            return Value::null();
        // Numbers and dates are measured by their text, so Len(1000) is 4.
        return Value::int32(qint32(text(0).size()));
    case Fn::Left:
    case Fn::Right: {
        const qint64 n = length(1);
        if (a[0].t == VT::Null)
            return Value::null();
        const QString s = text(0);
        return Value::text(fn == Fn::Left ? s.left(qsizetype(qMin<qint64>(n, s.size())))
                                          : s.right(qsizetype(qMin<qint64>(n, s.size()))));
    }
    case Fn::Mid: {
        const qint64 start = length(1);
        if (start < 1)
            fail(errInvalidCall);
        // Without a third argument the length is the largest Long, which the qMin below cuts down
        // to the text. Positions start at 1: Mid("report", 3, 2) gives "po", and a start behind
        // the end gives an empty text.
        const qint64 n = a.size() > 2 ? length(2) : std::numeric_limits<qint32>::max();
        if (a[0].t == VT::Null)
            return Value::null();
        const QString s = text(0);
        if (start > s.size())
            return Value::text(QString());
        return Value::text(s.mid(qsizetype(start - 1), qsizetype(qMin<qint64>(n, s.size()))));
    }
    case Fn::Trim:
    case Fn::LTrim:
    case Fn::RTrim: {
        if (a[0].t == VT::Null)
            return Value::null();
        QString s = text(0);
        // Only the ordinary blank is removed; tabs, line ends and full-width blanks stay.
        qsizetype b = 0, e = s.size();
        if (fn != Fn::RTrim)
            while (b < e && s[b] == u' ')
                ++b;
        if (fn != Fn::LTrim)
            while (e > b && s[e - 1] == u' ')
                --e;
        return Value::text(s.mid(b, e - b));
    }
    case Fn::UCase:
    case Fn::LCase:
        if (a[0].t == VT::Null)
            return Value::null();
        return Value::text(fn == Fn::UCase ? text(0).toUpper() : text(0).toLower());
    case Fn::StrReverse: {
        if (a[0].t == VT::Null)
            fail(errNull);
        QString s = text(0);
        std::reverse(s.begin(), s.end());
        return Value::text(s);
    }
    case Fn::InStr: {
        // InStr([start,] text, sought[, compare])
        qint64 start = 1;
        // Index of the searched text among the arguments. It moves to 1 when three or more are
        // given, because the first is then the start. The compare mode can therefore be given only
        // together with a start.
        size_t at = 0;
        if (a.size() >= 3) {
            if (a[0].t == VT::Null)
                fail(errNull);
            start = toWhole(a[0], std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            if (start < 1)
                fail(errInvalidCall);
            at = 1;
        }
        const bool ci = a.size() == 4 && toWhole(a[3], 0, 1) == 1;
        if (nullArg(at) || nullArg(at + 1))
            return Value::null();
        const QString s = text(at), sought = text(at + 1);
        // Tested before the empty search text, so a search in an empty text gives 0 even for "".
        // In a text that is long enough, an empty search text is found at the start position
        // itself.
        if (start > s.size())
            return Value::int32(0);
        if (sought.isEmpty())
            return Value::int32(qint32(start));
        const qsizetype found = s.indexOf(sought, qsizetype(start - 1), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
        // indexOf counts from 0 and gives -1 for no match, so adding 1 yields both the position
        // and the 0 that means not found.
        return Value::int32(qint32(found + 1));
    }
    case Fn::InStrRev: {
        // InStrRev(text, sought[, start[, compare]])
        if (nullArg(0) || nullArg(1))
            return Value::null();
        const QString s = text(0), sought = text(1);
        qint64 start = a.size() > 2 ? toWhole(a[2], std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()) : -1;
        if (start == 0 || start < -1)
            fail(errInvalidCall);
        const bool ci = a.size() == 4 && toWhole(a[3], 0, 1) == 1;
        if (start == -1)
            start = s.size();
        if (start > s.size())
            return Value::int32(0);
        if (sought.isEmpty())
            return Value::int32(qint32(start));
        // The match must end at or before start, so the search begins that much earlier. For
        // InStrRev("abcabc", "c", 5), from is 4, the "c" at index 5 is out of reach, and the
        // result is 3.
        const qsizetype from = qsizetype(start) - sought.size();
        if (from < 0)
            return Value::int32(0);
        const qsizetype found = s.lastIndexOf(sought, from, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return Value::int32(qint32(found + 1));
    }
    case Fn::Replace: {
        if (nullArg(0) || nullArg(1) || nullArg(2))
            fail(errNull);
        QString s = text(0);
        const QString find = text(1), with = text(2);
        const qint64 start = a.size() > 3 ? toWhole(a[3], std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()) : 1;
        qint64 count = a.size() > 4 ? toWhole(a[4], std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()) : -1;
        const bool ci = a.size() > 5 && toWhole(a[5], 0, 1) == 1;
        if (start < 1 || count < -1)
            fail(errInvalidCall);
        if (start > s.size())
            return Value::text(QString());
        // What lies before start is dropped from the result, not just skipped: Replace("aXbX",
        // "X", "-", 3) gives "b-".
        s = s.mid(qsizetype(start - 1));
        if (find.isEmpty() || count == 0)
            return Value::text(s);
        QString out;
        qsizetype pos = 0;
        // A count of -1 is not reduced and so means all matches. The search runs over s and goes
        // on behind each match, so inserted text is not searched again; since find is not empty,
        // pos moves forward each time.
        while (count != 0) {
            const qsizetype hit = s.indexOf(find, pos, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            if (hit < 0)
                break;
            out += QStringView(s).mid(pos, hit - pos);
            out += with;
            if (out.size() > kMaxText)
                fail(errStringSpace);
            pos = hit + find.size();
            if (count > 0)
                --count;
        }
        out += QStringView(s).mid(pos);
        return Value::text(out);
    }
    case Fn::Space: {
        const qint64 n = length(0);
        if (n > kMaxText)
            fail(errStringSpace);
        return Value::text(QString(qsizetype(n), u' '));
    }
    case Fn::String: {
        const qint64 n = length(0);
        if (a[1].t == VT::Null)
            return Value::null();
        if (n > kMaxText)
            fail(errStringSpace);
        QString c;
        if (a[1].t == VT::String) {
            if (a[1].s.isEmpty())
                fail(errInvalidCall);
            c = a[1].s.left(1);
        } else {
            c = codePageChar(toWhole(a[1], -32768, 65535) % 256);
        }
        return Value::text(QString(qsizetype(n), c[0]));
    }
    case Fn::StrComp: {
        if (nullArg(0) || nullArg(1))
            return Value::null();
        const bool ci = a.size() > 2 && toWhole(a[2], 0, 1) == 1;
        const int c = text(0).compare(text(1), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return Value::int16(c < 0 ? -1 : c > 0 ? 1 : 0);
    }
    case Fn::Chr: return Value::text(codePageChar(toWhole(a[0], -32768, 65535)));
    // The mask brings back codes that AscW returned as negative: character 40857 comes out of AscW
    // as -24679, and the lower 16 bits of that are 40857 again.
    case Fn::ChrW: return Value::text(QString(QChar(char16_t(toWhole(a[0], -32768, 65535) & 0xFFFF))));
    case Fn::Asc:
        if (a[0].t == VT::Null)
            fail(errNull);
        return Value::int16(qint32(codePageCode(text(0))));
    case Fn::AscW: {
        if (a[0].t == VT::Null)
            fail(errNull);
        const QString s = text(0);
        if (s.isEmpty())
            fail(errInvalidCall);
        return Value::int16(qint16(s[0].unicode()));
    }
    case Fn::Hex:
    case Fn::Oct: {
        if (a[0].t == VT::Null)
            return Value::null();
        const qint64 n = toLong(a[0]);
        // A negative number is shown in the width of its type: Hex(-1) gives FFFF for an Integer,
        // while a Long, a Double or a text gives FFFFFFFF.
        const bool small = rank(a[0].t) <= 2 && a[0].t != VT::String;
        const quint64 bits = n >= 0 ? quint64(n) : small && n >= -32768 ? quint64(quint16(qint16(n))) : quint64(quint32(qint32(n)));
        return Value::text(QString::number(bits, fn == Fn::Hex ? 16 : 8).toUpper());
    }
    case Fn::IsNull: return Value::boolean(a[0].t == VT::Null);
    case Fn::IsEmpty: return Value::boolean(a[0].t == VT::Empty);
    case Fn::IsNumeric:
        switch (a[0].t) {
        // Empty counts as a number and a date does not, although isNumeric() in Value includes
        // dates.
        case VT::Empty: case VT::Bool: case VT::Int: case VT::Long: case VT::Double: return Value::boolean(true);
        case VT::String: return Value::boolean(vb::numberFromText(a[0].s).has_value());
        default: return Value::boolean(false);
        }
    case Fn::IsDate:
        return Value::boolean(a[0].t == VT::Date || (a[0].t == VT::String && vb::dateFromText(a[0].s)));
    case Fn::Year: case Fn::Month: case Fn::Day: case Fn::Hour: case Fn::Minute: case Fn::Second: {
        if (a[0].t == VT::Null)
            return Value::null();
        const vb::DateParts p = toDateParts(a[0]);
        switch (fn) {
        case Fn::Year: return Value::int16(p.year);
        case Fn::Month: return Value::int16(p.month);
        case Fn::Day: return Value::int16(p.day);
        case Fn::Hour: return Value::int16(p.hour);
        case Fn::Minute: return Value::int16(p.minute);
        default: return Value::int16(p.second);
        }
    }
    case Fn::Weekday: {
        if (a[0].t == VT::Null)
            return Value::null();
        const vb::DateParts p = toDateParts(a[0]);
        return Value::int16((p.weekday - firstWeekday(a, 1) + 7) % 7 + 1);
    }
    case Fn::Date:
    case Fn::Now:
    case Fn::Time: {
        // The clock is read once, so that Now cannot combine a date from before midnight with a
        // time from after it. Milliseconds are dropped.
        const QDateTime now = QDateTime::currentDateTime();
        const QTime t(now.time().hour(), now.time().minute(), now.time().second());
        if (fn == Fn::Date)
            return Value::date(vb::dateSerial(now.date()));
        if (fn == Fn::Time)
            return Value::date(vb::dateSerial(QDate(1899, 12, 30), t));
        return Value::date(vb::dateSerial(now.date(), t));
    }
    case Fn::DateAdd: return dateAdd(text(0), a[1], a[2]);
    case Fn::DateDiff: return dateDiff(a);
    case Fn::DatePart: {
        if (a[1].t == VT::Null)
            return Value::null();
        return Value::int16(qint32(datePart(text(0), toDateParts(a[1]), firstWeekday(a, 2))));
    }
    case Fn::DateSerial: {
        for (const Value &v : a)
            if (v.t == VT::Null)
                fail(errNull);
        qint64 y = toWhole(a[0], -32768, 32767);
        const qint64 m = toWhole(a[1], -32768, 32767), d = toWhole(a[2], -32768, 32767);
        // Two-digit years are completed here: 0 to 29 become 2000 to 2029, and 30 to 99 become
        // 1930 to 1999.
        if (y >= 0 && y < 30)
            y += 2000;
        else if (y >= 30 && y < 100)
            y += 1900;
        if (y < 1 || y > 9999)
            fail(errInvalidCall);
        // Month and day may lie outside the calendar and are carried over from 1 January.
        // DateSerial(2024, 3, 0) goes on two months to 1 March and back one day to 29 February.
        const QDate date = QDate(int(y), 1, 1).addMonths(int(m - 1)).addDays(d - 1);
        if (!date.isValid() || date.year() < 100 || date.year() > 9999)
            fail(errInvalidCall);
        return Value::date(vb::dateSerial(date));
    }
    case Fn::TimeSerial: {
        for (const Value &v : a)
            if (v.t == VT::Null)
                fail(errNull);
        const qint64 seconds = toWhole(a[0], -32768, 32767) * 3600 + toWhole(a[1], -32768, 32767) * 60
            + toWhole(a[2], -32768, 32767);
        // Values beyond one day carry into the date: 25 hours are 90000 seconds, which is day 1
        // and 01:00. Minus one minute gives day -1 and 86340 seconds, or 23:59 of the day before.
        const qint64 days = floorDiv(seconds, 86400);
        const qint64 rest = seconds - days * 86400;
        return Value::date(vb::dateSerial(QDate(1899, 12, 30).addDays(days), QTime(0, 0).addSecs(int(rest))));
    }
    case Fn::DateValue: {
        if (a[0].t == VT::Null)
            return Value::null();
        vb::DateParts p = toDateParts(a[0]);
        p.hour = p.minute = p.second = 0;
        return dateOf(p);
    }
    case Fn::TimeValue: {
        if (a[0].t == VT::Null)
            return Value::null();
        vb::DateParts p = toDateParts(a[0]);
        return Value::date(vb::dateSerial(QDate(1899, 12, 30), QTime(p.hour, p.minute, p.second)));
    }
    case Fn::MonthName: {
        // The wide upper bound lets a month such as 13 reach the next test and fail as an invalid
        // call. A 0 is stopped here as an overflow. WeekdayName works the same way.
        const qint64 m = toWhole(a[0], 1, 12 * 1000);
        if (m > 12)
            fail(errInvalidCall);
        const bool abbreviated = a.size() > 1 && toBoolean(a[1]).value_or(false);
        return Value::text(vb::monthName(int(m), abbreviated));
    }
    case Fn::WeekdayName: {
        const qint64 w = toWhole(a[0], 1, 7 * 1000);
        if (w > 7)
            fail(errInvalidCall);
        const bool abbreviated = a.size() > 1 && toBoolean(a[1]).value_or(false);
        const int first = firstWeekday(a, 2);
        // The number counts from the chosen first day. WeekdayName(1, False, 2) gives (1 - 1 + 2 -
        // 1) % 7 + 1 = 2, the name of day 2.
        return Value::text(vb::weekdayName(int((w - 1 + first - 1) % 7 + 1), abbreviated));
    }
    case Fn::FormatNumber: return Value::text(formatNumber(a));
    case Fn::FormatDateTime: {
        if (a[0].t == VT::Null)
            fail(errNull);
        const vb::DateParts p = toDateParts(a[0]);
        switch (a.size() > 1 ? toWhole(a[1], 0, 4) : 0) {
        case 1: return Value::text(vb::longDateText(p));
        case 2: return Value::text(vb::shortDateText(p));
        case 3: return Value::text(vb::longTimeText(p));
        case 4: return Value::text(QStringLiteral("%1:%2").arg(p.hour, 2, 10, QChar(u'0')).arg(p.minute, 2, 10, QChar(u'0')));
        default: return Value::text(vb::dateText(toDateSerial(a[0])));
        }
    }
    case Fn::Format: {
        const QString pattern = a.size() > 1 && a[1].t != VT::Null ? text(1) : QString();
        const QString out = formatValue(toVariant(a[0]), pattern);
        // Null stays Null only when the pattern made no text of it; a pattern that writes
        // something for Null wins.
        if (a[0].t == VT::Null && out.isEmpty())
            return Value::null();
        return Value::text(out);
    }
    case Fn::VarType: {
        // Indexed by the VT enumerator, like the names under TypeName, so both tables must follow
        // the order of VT. A type added there needs an entry at the same place in each.
        static const int codes[] = {0, 1, 11, 2, 3, 5, 7, 8};
        return Value::int16(codes[int(a[0].t)]);
    }
    case Fn::TypeName: {
        static const char *const names[] = {"Empty", "Null", "Boolean", "Integer", "Long", "Double", "Date", "String"};
        return Value::text(QString::fromLatin1(names[int(a[0].t)]));
    }
    }
    fail(errInvalidCall);
}

// ------------------------------------------------------------------- lexer

// The formula text with its braced references cut out: a reference is the
// text between a "{" and the first "}" after it, found left to right in the
// formula as written (values are never searched).
struct Source {
    QString text;
    std::vector<int> refAt; // reference index at a position of text, or -1
    QStringList refs;
};

// Stands in the text where a reference was; refAt tells it from the same
// character written in the formula.
constexpr char16_t kRefMark = u'\uFFFF';

Source cutReferences(const QString &formula)
{
    Source s;
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = formula.indexOf(u'{', pos);
        if (open < 0)
            break;
        const qsizetype close = formula.indexOf(u'}', open + 1);
        // An opening brace without a closing one ends the search and stays in the text. The lexer
        // then refuses it, unless it stands in a quoted text or a comment.
        if (close < 0)
            break;
        s.text += QStringView(formula).mid(pos, open - pos);
        // refAt must stay as long as text, index for index. The resize fills in -1 for the
        // ordinary characters just added, and the next line adds the entry of the mark. "{a.b}+1"
        // gives the mark followed by "+1", with refAt 0, -1, -1 and "a.b" as the only reference.
        s.refAt.resize(size_t(s.text.size()), -1);
        s.refAt.push_back(int(s.refs.size()));
        s.refs << formula.mid(open + 1, close - open - 1);
        s.text += QChar(kRefMark);
        pos = close + 1;
    }
    s.text += QStringView(formula).mid(pos);
    s.refAt.resize(size_t(s.text.size()), -1);
    return s;
}

enum class Tk : quint8 { End, Newline, Colon, Literal, Template, Ref, Ident, Op, LParen, RParen, Comma, Dot };

// A text or date literal with references inside it: the pieces are joined
// when the formula runs.
struct Template {
    bool isDate = false;
    std::vector<QString> texts; // texts[k] precedes refs[k]; one more text than refs
    std::vector<int> refs;
};

struct Token {
    Tk kind = Tk::End;
    QString text; // identifier as written, operator
    int index = 0; // constant, template or reference index
};

struct Lexed {
    std::vector<Token> tokens;
    std::vector<Value> constants;
    std::vector<Template> templates;
};

// Turns the cut text into tokens, with constants and templates in lists of their own that the
// tokens address by index. It keeps a reference to the Source, which must live until run() has
// returned, and run() moves the result out, so one lexer serves for one pass.
class Lexer {
public:
    explicit Lexer(const Source &src) : m_src(src), m_text(src.text) {}

    Lexed run()
    {
        const qsizetype n = m_text.size();
        while (m_pos < n) {
            const QChar c = m_text[m_pos];
            // This test comes first because the mark would otherwise reach symbol() and be refused
            // as an invalid character.
            if (isRef(m_pos)) {
                push(Tk::Ref, QString(), m_src.refAt[size_t(m_pos)]);
                ++m_pos;
            } else if (c == u' ' || c == u'\t' || c == u'\u3000') {
                ++m_pos;
            } else if (c == u'\r' || c == u'\n') {
                // CR LF counts as one line end, as do a single CR and a single LF.
                if (c == u'\r' && m_pos + 1 < n && m_text[m_pos + 1] == u'\n')
                    ++m_pos;
                ++m_pos;
                push(Tk::Newline);
            } else if (c == u'\'') {
                skipComment();
            } else if (c == u'"') {
                stringLiteral();
            } else if (c == u'#') {
                dateLiteral();
            } else if (c.isDigit() && c.unicode() < 128) {
                number();
            } else if (c == u'.' && m_pos + 1 < n && m_text[m_pos + 1].isDigit() && m_text[m_pos + 1].unicode() < 128) {
                number();
            } else if (c == u'&' && m_pos + 1 < n && (m_text[m_pos + 1].toUpper() == u'H' || m_text[m_pos + 1].toUpper() == u'O')) {
                // An & directly followed by H or O starts a number and is not a concatenation.
                // With a blank in between, symbol() takes it as the operator.
                radixNumber();
            } else if (isIdentStart(c)) {
                identifier();
            } else if (c == u'_' && continuesLine()) {
                // line continuation: handled by continuesLine
            } else {
                symbol();
            }
        }
        push(Tk::End);
        return std::move(m_out);
    }

private:
    const Source &m_src;
    const QString &m_text;
    qsizetype m_pos = 0;
    Lexed m_out;

    // The character alone does not decide. If it was written in the formula itself, its refAt
    // entry is -1 and it is treated like any other character.
    bool isRef(qsizetype at) const { return m_text[at] == kRefMark && m_src.refAt[size_t(at)] >= 0; }
    static bool isIdentStart(QChar c) { return c.isLetter() && c != QChar(kRefMark); }
    static bool isIdentPart(QChar c) { return (c.isLetterOrNumber() || c == u'_') && c != QChar(kRefMark); }

    void push(Tk kind, const QString &text = QString(), int index = 0)
    {
        m_out.tokens.push_back({kind, text, index});
    }
    void pushConstant(Value v)
    {
        v.literal = true;
        m_out.constants.push_back(std::move(v));
        push(Tk::Literal, QString(), int(m_out.constants.size() - 1));
    }

    void skipComment()
    {
        while (m_pos < m_text.size() && m_text[m_pos] != u'\r' && m_text[m_pos] != u'\n')
            ++m_pos;
    }

    // "_" followed by blanks and a line end joins the next line to this one.
    bool continuesLine()
    {
        // The position moves only on success. No Newline token is made, so the compiler sees one
        // line. An underscore in any other place falls through to symbol(), since a name cannot
        // begin with one.
        qsizetype k = m_pos + 1;
        while (k < m_text.size() && (m_text[k] == u' ' || m_text[k] == u'\t'))
            ++k;
        if (k < m_text.size() && (m_text[k] == u'\r' || m_text[k] == u'\n')) {
            if (m_text[k] == u'\r' && k + 1 < m_text.size() && m_text[k + 1] == u'\n')
                ++k;
            m_pos = k + 1;
            return true;
        }
        return false;
    }

    // Quoted literals: pieces of text and references; "" stands for one quote.
    Template pieces(QChar close, int unterminatedError)
    {
        // Collects a literal up to its closing sign. "ab{x}c" gives the texts ab and c with one
        // reference between them; a reference at the edge leaves an empty text there, so texts
        // stays one longer than refs. A doubled quote is kept as one quote, while # has no such
        // form.
        Template t;
        t.texts.emplace_back();
        ++m_pos;
        while (true) {
            if (m_pos >= m_text.size() || m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n')
                fail(unterminatedError);
            const QChar c = m_text[m_pos];
            if (isRef(m_pos)) {
                t.refs.push_back(m_src.refAt[size_t(m_pos)]);
                t.texts.emplace_back();
                ++m_pos;
                continue;
            }
            if (c == close) {
                if (close == u'"' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'"') {
                    t.texts.back() += u'"';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return t;
            }
            t.texts.back() += c;
            ++m_pos;
        }
    }

    void stringLiteral()
    {
        Template t = pieces(u'"', errUnterminatedString);
        // Without references the text is fixed and becomes a constant. Otherwise it is kept in
        // pieces and templateValue joins it at each run, because the field values change from run
        // to run.
        if (t.refs.empty()) {
            pushConstant(Value::text(t.texts.front()));
            return;
        }
        m_out.templates.push_back(std::move(t));
        push(Tk::Template, QString(), int(m_out.templates.size() - 1));
    }

    void dateLiteral()
    {
        Template t = pieces(u'#', errSyntax);
        t.isDate = true;
        if (t.refs.empty()) {
            // A date without references is checked while compiling and fails there as a syntax
            // error. One with references can be checked only at run time, where the error is a
            // type mismatch.
            const auto d = vb::dateFromText(t.texts.front());
            if (!d)
                fail(errSyntax);
            pushConstant(Value::date(*d));
            return;
        }
        m_out.templates.push_back(std::move(t));
        push(Tk::Template, QString(), int(m_out.templates.size() - 1));
    }

    void number()
    {
        const qsizetype start = m_pos, n = m_text.size();
        auto digit = [&](qsizetype k) { return k < n && m_text[k].isDigit() && m_text[k].unicode() < 128; };
        bool real = false;
        while (digit(m_pos))
            ++m_pos;
        if (m_pos < n && m_text[m_pos] == u'.' && !isRef(m_pos)) {
            real = true;
            ++m_pos;
            while (digit(m_pos))
                ++m_pos;
        }
        if (m_pos < n && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            qsizetype k = m_pos + 1;
            if (k < n && (m_text[k] == u'+' || m_text[k] == u'-'))
                ++k;
            // The e belongs to the number only if digits follow it, after an optional sign.
            // Otherwise the number ends before it and the e starts a name.
            if (digit(k)) {
                real = true;
                m_pos = k;
                while (digit(m_pos))
                    ++m_pos;
            }
        }
        const QString text = m_text.mid(start, m_pos - start);
        // Whole literals take the smallest type that holds them. One too long for 64 bits falls
        // through and is read as a Double.
        if (!real) {
            bool ok = false;
            const qint64 whole = text.toLongLong(&ok);
            if (ok) {
                pushConstant(Value::whole(whole));
                return;
            }
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            fail(errOverflow);
        pushConstant(Value::real(d));
    }

    void radixNumber()
    {
        const bool hex = m_text[m_pos + 1].toUpper() == u'H';
        m_pos += 2;
        const qsizetype start = m_pos;
        quint64 value = 0;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            int d = -1;
            if (c >= u'0' && c <= u'9')
                d = c.unicode() - u'0';
            else if (hex && c.toLower() >= u'a' && c.toLower() <= u'f')
                d = c.toLower().unicode() - u'a' + 10;
            if (d < 0 || d >= (hex ? 16 : 8))
                break;
            value = value * (hex ? 16 : 8) + quint64(d);
            // Tested after each digit, so value stays within 32 bits before the next
            // multiplication and cannot wrap around.
            if (value > 0xFFFFFFFFull)
                fail(errOverflow);
            ++m_pos;
        }
        if (m_pos == start)
            fail(errInvalidNumber);
        if (m_pos < m_text.size() && m_text[m_pos] == u'&')
            ++m_pos;
        // Short forms are signed 16-bit numbers: &HFFFF is -1. The length decides along with the
        // value, and a closing & counts in it, so &HFFFF& has length 5 and is the Long 65535. In
        // the longer form &HFFFFFFFF is again -1.
        if (value <= 0xFFFF && m_pos - start <= (hex ? 4 : 6))
            pushConstant(Value::int16(qint16(quint16(value))));
        else
            pushConstant(Value::int32(qint32(quint32(value))));
    }

    void identifier()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isIdentPart(m_text[m_pos]))
            ++m_pos;
        const QString word = m_text.mid(start, m_pos - start);
        // Rem starts a comment where a statement starts.
        if (word.compare(u"rem", Qt::CaseInsensitive) == 0 && atStatementStart()) {
            skipComment();
            return;
        }
        push(Tk::Ident, word);
    }

    bool atStatementStart() const
    {
        // Then and Else count as starts because a single-line If may have a statement directly
        // after them.
        if (m_out.tokens.empty())
            return true;
        const Token &t = m_out.tokens.back();
        if (t.kind == Tk::Newline || t.kind == Tk::Colon)
            return true;
        return t.kind == Tk::Ident
            && (t.text.compare(u"then", Qt::CaseInsensitive) == 0 || t.text.compare(u"else", Qt::CaseInsensitive) == 0);
    }

    void symbol()
    {
        const QChar c = m_text[m_pos];
        // A null character at the end of the text, which matches none of the second signs.
        // Two-character operators must be written without a blank between their signs.
        const QChar next = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : QChar();
        ++m_pos;
        switch (c.unicode()) {
        case u':': push(Tk::Colon); return;
        case u'(': push(Tk::LParen); return;
        case u')': push(Tk::RParen); return;
        case u',': push(Tk::Comma); return;
        case u'.': push(Tk::Dot); return;
        case u'+': case u'-': case u'*': case u'/': case u'\\': case u'^': case u'&': case u'=':
            push(Tk::Op, QString(c));
            return;
        case u'<':
            if (next == u'>' || next == u'=') {
                ++m_pos;
                push(Tk::Op, QString(c) + next);
            } else {
                push(Tk::Op, QStringLiteral("<"));
            }
            return;
        case u'>':
            if (next == u'=') {
                ++m_pos;
                push(Tk::Op, QStringLiteral(">="));
            } else {
                push(Tk::Op, QStringLiteral(">"));
            }
            return;
        default:
            fail(errInvalidCharacter);
        }
    }
};

// ---------------------------------------------------------------- compiler

enum class Op : quint8 {
    Const, Ref, Template, Load, Store, Call, Pop, Jump, JumpIfFalse, Fail,
    Neg, Not, Add, Sub, Mul, Div, IntDiv, Mod, Pow, Cat,
    Eq, Ne, Lt, Gt, Le, Ge, And, Or, Xor, Eqv, Imp,
};

// The meaning of a and b depends on op. For Const, Ref, Template, Load and Store, a is an index
// into the matching list; for the jumps it is the target position. Call holds the function in a
// and the argument count in b, Fail the error number and the index of the name. The operators use
// neither and work on the stack alone.
struct Instr {
    Op op;
    int a = 0;
    int b = 0;
};

// A compiled formula, shared unchanged between runs. Its Load and Store slots belong to the
// Variables it was compiled with, so it can run only in that module.
struct Program {
    std::vector<Instr> code;
    std::vector<Value> constants;
    std::vector<Template> templates;
    QStringList refs;
    QStringList failNames; // names of the calls that fail when they run
};

// The variables of one module: every formula of the module shares them.
struct Variables {
    QHash<QString, int> indexOf;
    std::vector<Value> values;

    int slotOf(const QString &name)
    {
        // Names differ only by letters, not by case. A slot is added at the first mention and
        // holds Empty; none is removed or renumbered, and the stored programs depend on that.
        const QString key = name.toLower();
        auto it = indexOf.constFind(key);
        if (it != indexOf.constEnd())
            return it.value();
        const int slot = int(values.size());
        indexOf.insert(key, slot);
        values.emplace_back();
        return slot;
    }
};

// Reads the tokens once from left to right and writes the instructions as it goes, with one method
// for each rule of the language. Operands are written before their operator, so 1 + 2 becomes
// Const, Const, Add. An expression leaves exactly one value on the stack, and a statement leaves
// none.
class Compiler {
public:
    Compiler(Lexed lexed, Variables &vars, Program &out) : m_toks(std::move(lexed.tokens)), m_vars(vars), m_out(out)
    {
        m_out.constants = std::move(lexed.constants);
        m_out.templates = std::move(lexed.templates);
    }

    void run()
    {
        statements(Block::Top);
        if (peek().kind != Tk::End)
            fail(errExpectedStatement);
    }

private:
    enum class Block { Top, IfBlock, SingleLine };

    std::vector<Token> m_toks;
    size_t m_at = 0;
    Variables &m_vars;
    Program &m_out;
    int m_depth = 0;
    QStringList m_declared;

    // Counts the depth for as long as the object lives. The methods call each other recursively,
    // so without this limit a formula with thousands of nested parentheses or minus signs could
    // use up the C++ stack.
    struct Nest {
        explicit Nest(int &depth) : m_depth(depth)
        {
            if (++m_depth > kMaxNesting)
                fail(errNesting);
        }
        ~Nest() { --m_depth; }
        int &m_depth;
    };

    const Token &peek(size_t ahead = 0) const
    {
        // The last token is End and is not passed, so looking ahead or reading on at the end keeps
        // returning End.
        const size_t k = qMin(m_at + ahead, m_toks.size() - 1);
        return m_toks[k];
    }
    const Token &next() { const Token &t = peek(); if (m_at < m_toks.size() - 1) ++m_at; return t; }
    bool isWord(const Token &t, QStringView word) const
    {
        return t.kind == Tk::Ident && t.text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isOp(const Token &t, QStringView op) const { return t.kind == Tk::Op && t.text == op; }
    bool atWord(QStringView word) const { return isWord(peek(), word); }
    void expectWord(QStringView word, int error)
    {
        if (!atWord(word))
            fail(error);
        next();
    }

    // Returns the position of the new instruction, which jumps need so that patch() can fill in
    // their target later.
    int put(Op op, int a = 0, int b = 0)
    {
        m_out.code.push_back({op, a, b});
        return int(m_out.code.size() - 1);
    }
    // Sets the target to the next instruction to be written. Jumps are patched after the code they
    // skip, so they lead forwards only, and a program cannot loop.
    void patch(int at) { m_out.code[size_t(at)].a = int(m_out.code.size()); }

    bool atStatementEnd() const
    {
        const Tk k = peek().kind;
        return k == Tk::Newline || k == Tk::Colon || k == Tk::End;
    }

    // Statements until the end, or until a word that closes the block.
    void statements(Block block)
    {
        Nest nest(m_depth);
        while (true) {
            const Token &t = peek();
            if (t.kind == Tk::End)
                return;
            // Colons and blank lines between statements are skipped. In a single-line If the line
            // end is left alone, because it closes the If and the caller still has to see it.
            if (t.kind == Tk::Colon || (t.kind == Tk::Newline && block != Block::SingleLine)) {
                next();
                continue;
            }
            if (t.kind == Tk::Newline)
                return;
            if (block != Block::Top && (atWord(u"else") || atWord(u"elseif") || atWord(u"end")))
                return;
            statement();
            // After a statement only a separator may follow, or inside an If one of the words that
            // close the branch, as in If a Then b = 1 Else b = 2.
            if (!atStatementEnd() && !(block != Block::Top && (atWord(u"else") || atWord(u"elseif") || atWord(u"end"))))
                fail(errExpectedEndOfStatement);
        }
    }

    void statement()
    {
        const Token t = peek();
        if (t.kind != Tk::Ident)
            fail(errExpectedStatement);
        const QString word = t.text.toLower();
        if (isForbidden(word))
            failNamed(errPermission, t.text);
        if (word == u"dim")
            return declaration();
        if (word == u"if")
            return ifStatement();
        if (word == u"call") {
            next();
            return callStatement(true);
        }
        if (isReserved(word))
            fail(word == u"else" || word == u"elseif" || word == u"end" ? errSyntax : errExpectedStatement);
        // One token of look-ahead separates an assignment from a call. The first = assigns and any
        // later one compares, so x = a = b stores a truth value in x.
        if (isOp(peek(1), u"=")) {
            next();
            next();
            // The right side is compiled before the built-in name is refused, so a mistake in that
            // expression is reported first.
            const bool builtin = builtins().contains(word);
            expression();
            if (builtin)
                failNamed(errIllegalAssignment, t.text);
            put(Op::Store, m_vars.slotOf(t.text));
            return;
        }
        callStatement(false);
    }

    void declaration()
    {
        next();
        while (true) {
            const Token t = next();
            if (t.kind != Tk::Ident)
                fail(errExpectedIdentifier);
            const QString word = t.text.toLower();
            if (isForbidden(word))
                failNamed(errPermission, t.text);
            if (isReserved(word) || builtins().contains(word))
                fail(errExpectedIdentifier);
            // The list lives as long as this compiler, so a second Dim of a name is refused only
            // within one formula.
            if (m_declared.contains(word))
                failNamed(errNameRedefined, t.text);
            m_declared << word;
            // Dim just reserves the slot. If an earlier formula of the module has already used the
            // name, the variable keeps its value.
            m_vars.slotOf(t.text);
            if (peek().kind != Tk::Comma)
                return;
            next();
        }
    }

    // name [args] or Call name(args): a built-in whose result is dropped.
    void callStatement(bool withCall)
    {
        const Token t = next();
        if (t.kind != Tk::Ident)
            fail(errExpectedIdentifier);
        const QString word = t.text.toLower();
        if (isForbidden(word))
            failNamed(errPermission, t.text);
        if (peek().kind == Tk::Dot)
            failNamed(errPermission, t.text);
        int argc = 0;
        if (peek().kind == Tk::LParen) {
            argc = arguments();
        } else if (!withCall && !atStatementEnd() && !atWord(u"else")) {
            // The arguments of a plain call may stand without parentheses, separated by commas.
            // After the word Call they need parentheses.
            while (true) {
                expression();
                ++argc;
                if (peek().kind != Tk::Comma)
                    break;
                next();
            }
        }
        call(t.text, argc);
        put(Op::Pop);
    }

    int arguments()
    {
        // Each argument leaves its value on the stack, so the arguments end up in written order
        // with the last on top, the layout that Op::Call expects.
        next(); // (
        int argc = 0;
        if (peek().kind != Tk::RParen) {
            while (true) {
                expression();
                ++argc;
                if (peek().kind != Tk::Comma)
                    break;
                next();
            }
        }
        if (peek().kind != Tk::RParen)
            fail(errExpectedRParen);
        next();
        return argc;
    }

    void call(const QString &name, int argc)
    {
        const auto it = builtins().constFind(name.toLower());
        if (it == builtins().constEnd()) {
            // An unknown function is no error yet: the failure is compiled in and occurs when the
            // instruction runs. A formula with such a call in a branch that is not taken still
            // works. A wrong argument count, in contrast, stops the compilation.
            m_out.failNames << name;
            put(Op::Fail, errTypeMismatch, int(m_out.failNames.size() - 1));
            return;
        }
        if (argc < it->minArgs || argc > it->maxArgs)
            failNamed(errArgumentCount, name);
        put(Op::Call, int(it->fn), argc);
    }

    void ifStatement()
    {
        Nest nest(m_depth);
        next(); // If
        expression();
        expectWord(u"then", errExpectedThen);
        // What follows Then decides the form: a line end opens a block that needs End If, anything
        // else is a single-line If. Comments are gone by now, so one after Then does not matter.
        if (peek().kind == Tk::Newline || peek().kind == Tk::End)
            blockIf();
        else
            singleLineIf();
    }

    void blockIf()
    {
        // Each condition is followed by a JumpIfFalse to the next branch, and each body that has a
        // branch after it by a Jump to the end. The end is unknown until End If is read, so these
        // jumps are collected and patched together.
        std::vector<int> toEnd;
        int skip = put(Op::JumpIfFalse);
        statements(Block::IfBlock);
        while (atWord(u"elseif")) {
            toEnd.push_back(put(Op::Jump));
            patch(skip);
            next();
            expression();
            expectWord(u"then", errExpectedThen);
            skip = put(Op::JumpIfFalse);
            statements(Block::IfBlock);
        }
        if (atWord(u"else")) {
            toEnd.push_back(put(Op::Jump));
            patch(skip);
            // Else has no condition, and the last JumpIfFalse already leads to it. The -1 keeps
            // that jump from being patched again to the end.
            skip = -1;
            next();
            statements(Block::IfBlock);
        }
        expectWord(u"end", errExpectedStatement);
        expectWord(u"if", errExpectedIf);
        if (skip >= 0)
            patch(skip);
        for (int j : toEnd)
            patch(j);
    }

    void singleLineIf()
    {
        const int skip = put(Op::JumpIfFalse);
        statements(Block::SingleLine);
        if (atWord(u"elseif"))
            fail(errSyntax);
        if (atWord(u"else")) {
            const int toEnd = put(Op::Jump);
            patch(skip);
            next();
            statements(Block::SingleLine);
            patch(toEnd);
        } else {
            patch(skip);
        }
        // An End If at the end of a single-line If is accepted and skipped; it is not required.
        if (atWord(u"end") && isWord(peek(1), u"if")) {
            next();
            next();
        }
    }

    // ----------------------------------------------------------- expressions
    // Lowest first: Imp, Eqv, Xor, Or, And, Not, comparisons, &, + -, Mod,
    // \, * /, unary minus, ^.

    void expression()
    {
        Nest nest(m_depth);
        binaryLevel(0);
    }

    struct Level {
        const char16_t *word;
        Op op;
    };

    // Position in the table is the binding strength, loosest first. binaryLevel climbs through it
    // by index, so a change of order changes how formulas are grouped.
    static constexpr Level kLevels[] = {
        {u"imp", Op::Imp}, {u"eqv", Op::Eqv}, {u"xor", Op::Xor}, {u"or", Op::Or}, {u"and", Op::And},
    };

    std::optional<Op> levelOp(size_t level) const
    {
        if (isWord(peek(), kLevels[level].word))
            return kLevels[level].op;
        return std::nullopt;
    }

    void binaryLevel(size_t level)
    {
        if (level >= std::size(kLevels))
            return notLevel();
        binaryLevel(level + 1);
        // The loop groups from the left: a Or b Or c becomes (a Or b) Or c. No jumps are written,
        // so both sides of And and Or are worked out even when the left one settles the result,
        // and an error on the right still counts.
        while (const auto op = levelOp(level)) {
            next();
            binaryLevel(level + 1);
            put(*op);
        }
    }

    void notLevel()
    {
        // Not takes in a whole comparison, so Not a = b means Not (a = b).
        if (atWord(u"not")) {
            Nest nest(m_depth);
            next();
            notLevel();
            put(Op::Not);
            return;
        }
        comparison();
    }

    void comparison()
    {
        // Comparisons chain from the left: 1 < 2 < 3 compares True, which is -1, with 3.
        concatenation();
        while (true) {
            const Token &t = peek();
            if (isWord(t, u"is"))
                failNamed(errPermission, t.text);
            if (t.kind != Tk::Op)
                return;
            Op op;
            if (t.text == u"=") op = Op::Eq;
            else if (t.text == u"<>") op = Op::Ne;
            else if (t.text == u"<") op = Op::Lt;
            else if (t.text == u">") op = Op::Gt;
            else if (t.text == u"<=") op = Op::Le;
            else if (t.text == u">=") op = Op::Ge;
            else return;
            next();
            concatenation();
            put(op);
        }
    }

    void concatenation()
    {
        // Sums bind tighter than &, so "a" & 1 + 2 gives "a3".
        additive();
        while (isOp(peek(), u"&")) {
            next();
            additive();
            put(Op::Cat);
        }
    }

    void additive()
    {
        modulo();
        while (isOp(peek(), u"+") || isOp(peek(), u"-")) {
            const Op op = peek().text == u"+" ? Op::Add : Op::Sub;
            next();
            modulo();
            put(op);
        }
    }

    void modulo()
    {
        integerDivision();
        while (atWord(u"mod")) {
            next();
            integerDivision();
            put(Op::Mod);
        }
    }

    void integerDivision()
    {
        multiplicative();
        while (isOp(peek(), u"\\")) {
            next();
            multiplicative();
            put(Op::IntDiv);
        }
    }

    void multiplicative()
    {
        unary();
        while (isOp(peek(), u"*") || isOp(peek(), u"/")) {
            const Op op = peek().text == u"*" ? Op::Mul : Op::Div;
            next();
            unary();
            put(op);
        }
    }

    void unary()
    {
        // The sign applies to the finished power, so -2 ^ 2 is -4. A plus sign is read and leaves
        // no instruction.
        if (isOp(peek(), u"-") || isOp(peek(), u"+")) {
            Nest nest(m_depth);
            const bool minus = next().text == u"-";
            unary();
            if (minus)
                put(Op::Neg);
            return;
        }
        exponentiation();
    }

    void exponentiation()
    {
        primary();
        // Powers group from the left: 2 ^ 3 ^ 2 is 8 ^ 2, or 64. The exponent may carry its own
        // sign, as in 2 ^ -1, which unary() could not see at this place; exponentOperand reads it
        // without taking in a following ^.
        while (isOp(peek(), u"^")) {
            next();
            exponentOperand();
            put(Op::Pow);
        }
    }

    void exponentOperand()
    {
        if (isOp(peek(), u"-") || isOp(peek(), u"+")) {
            Nest nest(m_depth);
            const bool minus = next().text == u"-";
            exponentOperand();
            if (minus)
                put(Op::Neg);
            return;
        }
        primary();
    }

    void primary()
    {
        const Token t = next();
        switch (t.kind) {
        case Tk::Literal:
            put(Op::Const, t.index);
            break;
        case Tk::Template:
            put(Op::Template, t.index);
            break;
        case Tk::Ref:
            put(Op::Ref, t.index);
            break;
        case Tk::LParen:
            expression();
            if (peek().kind != Tk::RParen)
                fail(errExpectedRParen);
            next();
            break;
        case Tk::Ident:
            name(t);
            break;
        case Tk::Dot:
            fail(errPermission);
        default:
            fail(errSyntax);
        }
        // A dot after an operand would mean a member of an object. The language has none here, so
        // it is refused whatever the operand is.
        if (peek().kind == Tk::Dot)
            fail(errPermission);
    }

    void name(const Token &t)
    {
        const QString word = t.text.toLower();
        if (isForbidden(word))
            failNamed(errPermission, t.text);
        // Constant words are marked like written numbers, so that order() treats them as literals
        // in comparisons.
        auto constant = [&](Value v) {
            v.literal = true;
            m_out.constants.push_back(std::move(v));
            put(Op::Const, int(m_out.constants.size() - 1));
        };
        if (word == u"true")
            return constant(Value::boolean(true));
        if (word == u"false")
            return constant(Value::boolean(false));
        if (word == u"empty")
            return constant(Value::empty());
        if (word == u"null")
            return constant(Value::null());
        if (isReserved(word))
            fail(errSyntax);
        if (peek().kind == Tk::Dot)
            failNamed(errPermission, t.text);
        // A built-in without parentheses is called with no arguments. That suits Date, Time and
        // Now; others fail on the argument count.
        if (builtins().contains(word)) {
            const int argc = peek().kind == Tk::LParen ? arguments() : 0;
            call(t.text, argc);
            return;
        }
        if (peek().kind == Tk::LParen) {
            const int argc = arguments();
            // The arguments are still worked out, so an error among them comes before the one for
            // the unknown name. Their values are then taken off the stack again.
            for (int k = 0; k < argc; ++k)
                put(Op::Pop);
            call(t.text, 0);
            return;
        }
        // A name seen for the first time creates its variable, which reads as Empty until
        // something is stored. Dim is not needed.
        put(Op::Load, m_vars.slotOf(t.text));
    }
};

} // namespace

// ----------------------------------------------------------------- module

struct ScriptModule::Impl {
    Variables vars;
    // Keyed by the formula as written, with the reference names and not their values, so one entry
    // serves all records of a report.
    QHash<QString, std::shared_ptr<const Program>> programs;
    qint64 stepLimit = kDefaultStepLimit;
    std::vector<Value> stack;
    // Values of the references for the current run, in the same order as Program::refs. Ref
    // instructions and templates index into it.
    std::vector<Value> refValues;

    std::shared_ptr<const Program> programOf(const QString &text)
    {
        if (const auto it = programs.constFind(text); it != programs.constEnd())
            return it.value();
        auto program = std::make_shared<Program>();
        const Source source = cutReferences(text);
        program->refs = source.refs;
        Compiler(Lexer(source).run(), vars, *program).run();
        // The store is emptied as a whole when it is full. The program in use is not affected,
        // since execute() holds its own shared pointer. A formula that does not compile is not
        // stored and is compiled again the next time.
        if (programs.size() >= 1024)
            programs.clear();
        programs.insert(text, program);
        return program;
    }

    Value templateValue(const Template &t) const
    {
        // Field values are joined in as plain text after lexing, so a quote sign inside a value
        // cannot end the literal. "No. {x}" with the value 7 gives "No. 7".
        QString text = t.texts.front();
        for (size_t k = 0; k < t.refs.size(); ++k) {
            const Value &v = refValues[size_t(t.refs[k])];
            text += v.t == VT::Null ? QString() : toText(v);
            text += t.texts[k + 1];
            if (text.size() > kMaxText)
                fail(errStringSpace);
        }
        if (!t.isDate)
            return Value::text(text);
        // Only the joined text shows whether the literal is a date, so this is checked in each
        // run.
        const auto d = vb::dateFromText(text);
        if (!d)
            fail(errTypeMismatch);
        Value v = Value::date(*d);
        v.literal = true;
        return v;
    }

    void run(const Program &p)
    {
        // A run that failed may have left values behind, so the stack is emptied before use and
        // not after.
        stack.clear();
        qint64 steps = 0;
        const auto &code = p.code;
        size_t pc = 0;
        auto pop = [&] {
            Value v = std::move(stack.back());
            stack.pop_back();
            return v;
        };
        // Long texts cost steps by their length, so that no run builds more
        // text than its steps allow.
        auto charge = [&](const Value &v) {
            if (v.t == VT::String)
                steps += v.s.size() / 64;
        };
        while (pc < code.size()) {
            // Checked before each instruction. Steps charged for a long text are therefore noticed
            // at the next instruction, while kMaxText limits the single text.
            if (++steps > stepLimit)
                vb::fail(errStepLimit, QStringLiteral("公式运行的步数超出上限"));
            // The counter moves on before the instruction is carried out, so a jump only has to
            // overwrite it.
            const Instr &in = code[pc++];
            switch (in.op) {
            case Op::Const: stack.push_back(p.constants[size_t(in.a)]); break;
            case Op::Ref: stack.push_back(refValues[size_t(in.a)]); break;
            case Op::Template: {
                Value v = templateValue(p.templates[size_t(in.a)]);
                charge(v);
                v.literal = true;
                stack.push_back(std::move(v));
                break;
            }
            case Op::Load: {
                Value v = vars.values[size_t(in.a)];
                // A value loses its literal mark by passing through a variable. x = 10 followed by
                // x > "9" therefore compares as text, while 10 > "9" compares as numbers.
                v.literal = false;
                stack.push_back(std::move(v));
                break;
            }
            case Op::Store: {
                Value v = pop();
                v.literal = false;
                vars.values[size_t(in.a)] = std::move(v);
                break;
            }
            case Op::Call: {
                const size_t argc = size_t(in.b);
                // A view of the topmost argc values without copying them. It is valid only while
                // the stack is unchanged, which is why the result is computed before the stack is
                // shortened.
                std::span<const Value> args(stack.data() + stack.size() - argc, argc);
                Value r = callBuiltin(Fn(in.a), args);
                charge(r);
                stack.resize(stack.size() - argc);
                r.literal = false;
                stack.push_back(std::move(r));
                break;
            }
            case Op::Pop: stack.pop_back(); break;
            case Op::Jump: pc = size_t(in.a); break;
            case Op::JumpIfFalse: {
                const Value v = pop();
                // A condition that is Null counts as not met, so the program goes on with the next
                // branch or after the If.
                if (!toBoolean(v).value_or(false))
                    pc = size_t(in.a);
                break;
            }
            case Op::Fail: failNamed(in.a, p.failNames[in.b]);
            // Unlike the other operators this one keeps the mark, so that -5 counts as a written
            // number just as 5 does.
            case Op::Neg: { Value v = negate(stack.back()); v.literal = stack.back().literal; stack.back() = std::move(v); break; }
            case Op::Not: stack.back() = logicalNot(stack.back()); break;
            default: {
                // The right operand was pushed last and comes off first. The left one stays on the
                // stack and is overwritten with the result.
                const Value b = pop();
                Value &a = stack.back();
                switch (in.op) {
                case Op::Add: a = add(a, b, true); break;
                case Op::Sub: a = add(a, b, false); break;
                case Op::Mul: a = multiply(a, b); break;
                case Op::Div: a = divide(a, b); break;
                case Op::IntDiv: a = integerDivide(a, b, false); break;
                case Op::Mod: a = integerDivide(a, b, true); break;
                case Op::Pow: a = power(a, b); break;
                case Op::Cat: a = concat(a, b); break;
                case Op::Eq: a = compare(Compare::Eq, a, b); break;
                case Op::Ne: a = compare(Compare::Ne, a, b); break;
                case Op::Lt: a = compare(Compare::Lt, a, b); break;
                case Op::Gt: a = compare(Compare::Gt, a, b); break;
                case Op::Le: a = compare(Compare::Le, a, b); break;
                case Op::Ge: a = compare(Compare::Ge, a, b); break;
                case Op::And: a = logical(Logic::And, a, b); break;
                case Op::Or: a = logical(Logic::Or, a, b); break;
                case Op::Xor: a = logical(Logic::Xor, a, b); break;
                case Op::Eqv: a = logical(Logic::Eqv, a, b); break;
                case Op::Imp: a = logical(Logic::Imp, a, b); break;
                default: break;
                }
                charge(a);
                a.literal = false;
                break;
            }
            }
        }
    }
};

ScriptModule::ScriptModule() : d(std::make_unique<Impl>())
{
    // Creates the variable Formula with the value 0, so reading it before any formula has set it
    // gives 0 and not an invalid variant. Both texts have no references, so an empty lookup is
    // enough.
    execute(QStringLiteral("Dim Formula"), {});
    execute(QStringLiteral("Formula=0"), {});
}

// The destructor and the move members are defined here because Impl is complete only in this file,
// and destroying it through its smart pointer needs the complete type.
ScriptModule::~ScriptModule() = default;
ScriptModule::ScriptModule(ScriptModule &&) noexcept = default;
ScriptModule &ScriptModule::operator=(ScriptModule &&) noexcept = default;

void ScriptModule::execute(const QString &formulaText, const FieldLookup &lookup)
{
    const auto program = d->programOf(formulaText);
    d->refValues.clear();
    d->refValues.reserve(size_t(program->refs.size()));
    // All references are looked up before the first instruction runs, including those in comments
    // and in branches that will not be taken. A name that is not found therefore fails while the
    // variables are still unchanged, and an empty lookup function fails on any reference. A name
    // used twice is asked for twice.
    for (const QString &ref : program->refs) {
        const std::optional<FieldValue> f = lookup ? lookup(ref) : std::nullopt;
        if (!f)
            vb::fail(errItemNotFound, QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"));
        d->refValues.push_back(fieldValue(*f));
    }
    d->run(*program);
}

QVariant ScriptModule::value(const QString &variable) const
{
    // The name is trimmed and compared without regard to case. An unknown name gives an invalid
    // variant, the same as a variable that holds Empty.
    const auto it = d->vars.indexOf.constFind(variable.trimmed().toLower());
    if (it == d->vars.indexOf.constEnd())
        return QVariant();
    return toVariant(d->vars.values[size_t(it.value())]);
}

void ScriptModule::setStepLimit(qint64 steps)
{
    // The limit applies to each run separately, since run() counts from 0. With 0 or less the
    // first instruction already fails.
    d->stepLimit = steps;
}

qint64 ScriptModule::stepLimit() const
{
    return d->stepLimit;
}

double leadingNumber(const QString &text)
{
    // Blanks, tabs and line feeds do not count wherever they stand.
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; };
    QString t;
    if (std::none_of(text.cbegin(), text.cend(), isBlank)) {
        t = text; // the usual case: nothing to take out
    } else {
        t.reserve(text.size());
        for (const QChar c : text)
            if (!isBlank(c))
                t += c;
    }
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (n >= 2 && t[0] == u'&' && (t[1].toUpper() == u'H' || t[1].toUpper() == u'O')) {
        const int base = t[1].toUpper() == u'H' ? 16 : 8;
        quint64 value = 0;
        int digits = 0;
        for (i = 2; i < n; ++i) {
            const int d = QStringView(t).mid(i, 1).toInt(nullptr, base);
            const QChar c = t[i];
            const bool isDigit = (c >= u'0' && c <= u'9' && c.unicode() - u'0' < base)
                || (base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f');
            if (!isDigit)
                break;
            value = value * quint64(base) + quint64(d);
            if (value > 0xFFFFFFFFull)
                fail(errOverflow);
            ++digits;
        }
        if (!digits)
            return 0;
        // The same signed reading as for literals: "&HFFFF" is -1 and "&H0FFFF", with five digits,
        // is 65535. Only digits count here, so a closing & changes nothing.
        if (value <= 0xFFFF && digits <= (base == 16 ? 4 : 6))
            return qint16(quint16(value));
        return qint32(quint32(value));
    }
    std::string plain;
    // Only signs, digits, a point and an exponent are copied to plain, so the conversion below
    // sees nothing else.
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        plain += char(t[i++].unicode());
    bool point = false;
    int digits = 0;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            plain += char(c.unicode());
            ++digits;
        } else if (c == u'.' && !point) {
            point = true;
            plain += '.';
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    // D is accepted as an exponent letter too and written as e for strtod, so "1D3" gives 1000.
    // The exponent is added only if it has digits; "5e" stays 5.
    if (i < n && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
        qsizetype k = i + 1;
        std::string exponent = "e";
        if (k < n && (t[k] == u'+' || t[k] == u'-'))
            exponent += char(t[k++].unicode());
        const qsizetype first = k;
        while (k < n && t[k] >= u'0' && t[k] <= u'9')
            exponent += char(t[k++].unicode());
        if (k > first)
            plain += exponent;
    }
    const double v = std::strtod(plain.c_str(), nullptr);
    // An exponent that is too large, as in "1e999", makes strtod return infinity, which is
    // reported as an overflow.
    if (!std::isfinite(v))
        fail(errOverflow);
    return v;
}

} // namespace vellium::engine
