/*
 * Does exact decimal arithmetic on a sign, a scale and a list of digits held least significant
 * first, so the value is the digits divided by 10^scale. The helpers at the top work on bare digit
 * lists without sign or point. The operators align the scales, hand the digits to a helper, set
 * sign and scale, and then normalise, which gives each value a single form. Comparison, integer
 * conversion and text output rely on that form. Division and the rounding methods share
 * dropDigits, the one place where digits are rounded away.
 */
#include "platform/decimal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

using Digits = std::vector<quint8>; // least significant first

void trimLeadingZeros(Digits &d)
{
    while (!d.empty() && d.back() == 0)
        d.pop_back();
}

// Both lists must be free of leading zeros, because the longer one is taken as the larger without
// looking at its digits. Zero is the empty list.
int compareMagnitude(const Digits &a, const Digits &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

Digits addMagnitude(const Digits &a, const Digits &b)
{
    Digits r;
    r.reserve(std::max(a.size(), b.size()) + 1);
    int carry = 0;
    // The loop runs on while a carry is left, so 95 + 7 gets its third digit: 2 carry 1, 0 carry
    // 1, then 1.
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int s = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        r.push_back(quint8(s % 10));
        carry = s / 10;
    }
    return r;
}

// a - b for a >= b.
Digits subtractMagnitude(const Digits &a, const Digits &b)
{
    Digits r(a);
    int borrow = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        // s can fall to -10, which a single borrow of ten still covers. For 102 - 95 the digits
        // come out as 7, 0, 0, and the trim leaves 7.
        int s = int(r[i]) - borrow - (i < b.size() ? b[i] : 0);
        borrow = s < 0;
        r[i] = quint8(s + (borrow ? 10 : 0));
    }
    trimLeadingZeros(r);
    return r;
}

Digits multiplyMagnitude(const Digits &a, const Digits &b)
{
    if (a.empty() || b.empty())
        return {};
    // Columns are summed first and carried afterwards. 12 * 34 gives the columns 8, 10, 3 from the
    // lowest up, which the carry pass turns into 8, 0, 4, that is 408.
    std::vector<quint32> acc(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            acc[i + j] += quint32(a[i]) * b[j];
    Digits r(acc.size());
    quint64 carry = 0;
    for (size_t i = 0; i < acc.size(); ++i) {
        const quint64 s = acc[i] + carry;
        r[i] = quint8(s % 10);
        carry = s / 10;
    }
    while (carry) {
        r.push_back(quint8(carry % 10));
        carry /= 10;
    }
    trimLeadingZeros(r);
    return r;
}

Digits shiftedLeft(const Digits &a, int places) // a * 10^places
{
    // Zero must stay the empty list; padding it with zeros would make it look longer, and so
    // larger, than other numbers.
    if (a.empty() || places <= 0)
        return a;
    Digits r(size_t(places), 0);
    r.insert(r.end(), a.begin(), a.end());
    return r;
}

// Long division of magnitudes: the quotient, and whether a remainder is left.
Digits divideMagnitude(const Digits &a, const Digits &b, bool &remainder)
{
    Digits q(a.size(), 0);
    Digits rest;
    // Brings down one digit at a time from the top. b must not be zero, or the inner loop would
    // never end. rest is below b before each step, so a quotient digit is at most 9. 100 / 7 takes
    // rest through 1, 10 and 30, giving 0, 1, 4 with 2 left over.
    for (size_t i = a.size(); i-- > 0;) {
        rest.insert(rest.begin(), a[i]);
        trimLeadingZeros(rest);
        quint8 digit = 0;
        while (compareMagnitude(rest, b) >= 0) {
            rest = subtractMagnitude(rest, b);
            ++digit;
        }
        q[i] = digit;
    }
    trimLeadingZeros(q);
    remainder = !rest.empty();
    return q;
}

} // namespace

Decimal Decimal::fromInt(qint64 value)
{
    Decimal d;
    d.m_negative = value < 0;
    // Through unsigned, so the smallest qint64 has its magnitude too.
    quint64 magnitude = d.m_negative ? 0 - quint64(value) : quint64(value);
    while (magnitude) {
        d.m_digits.push_back(quint8(magnitude % 10));
        magnitude /= 10;
    }
    d.normalise();
    return d;
}

// Accepts blanks around the text, one sign, ASCII digits and one point, so ".5" and "5." are read,
// while exponents and group separators give nothing. "-12.50" is collected as 1250 with scale 2
// and normalised to 125 with scale 1.
std::optional<Decimal> Decimal::parse(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    Digits reversed; // most significant first while reading
    int scale = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            reversed.push_back(quint8(c.unicode() - u'0'));
            anyDigit = true;
            if (point)
                ++scale;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    Decimal d;
    d.m_digits.assign(reversed.rbegin(), reversed.rend());
    d.m_scale = scale;
    d.m_negative = negative;
    d.normalise();
    return d;
}

std::optional<Decimal> Decimal::fromVariant(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return fromInt(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const quint64 u = value.toULongLong();
        // fromInt takes a signed value, so anything above its range goes through text instead.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return parse(QString::number(u));
        return fromInt(qint64(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return std::nullopt;
        // The shortest digits that read back as the same double, in fixed
        // notation: what the number was written as.
        return parse(QString::number(v, 'f', QLocale::FloatingPointShortest));
    }
    default:
        return parse(value.toString());
    }
}

// Brings a value to its single form: no leading zeros, no trailing zeros after the point, no
// negative scale and no negative zero. 1.500 becomes 15 with scale 1, and 2 with scale -1 becomes
// 20.
void Decimal::normalise()
{
    trimLeadingZeros(m_digits);
    if (m_scale < 0) {
        m_digits = shiftedLeft(m_digits, -m_scale);
        m_scale = 0;
    }
    size_t zeros = 0;
    // Stops at the scale, so the zeros of a whole number such as 1200 stay.
    while (zeros < m_digits.size() && int(zeros) < m_scale && m_digits[zeros] == 0)
        ++zeros;
    if (zeros) {
        m_digits.erase(m_digits.begin(), m_digits.begin() + qsizetype(zeros));
        m_scale -= int(zeros);
    }
    if (m_digits.empty()) {
        m_scale = 0;
        m_negative = false;
    }
}

QString Decimal::toString() const
{
    if (m_digits.empty())
        return QStringLiteral("0");
    QString s;
    s.reserve(int(m_digits.size()) + 3);
    if (m_negative)
        s += u'-';
    const int len = int(m_digits.size());
    // No digit stands before the point here. 0.05 is the digit 5 with scale 2, so one zero is
    // filled in after "0.".
    if (m_scale >= len) {
        s += QStringLiteral("0.");
        s += QString(m_scale - len, u'0');
        for (int i = len; i-- > 0;)
            s += QChar(u'0' + m_digits[size_t(i)]);
        return s;
    }
    for (int i = len; i-- > 0;) {
        s += QChar(u'0' + m_digits[size_t(i)]);
        if (i == m_scale && i > 0)
            s += u'.';
    }
    return s;
}

int Decimal::integerDigits() const
{
    // 123.45 has 5 digits and scale 2, giving 3. Values below one count their single 0.
    return std::max(1, int(m_digits.size()) - m_scale);
}

std::optional<qint64> Decimal::toInt64() const
{
    if (m_scale != 0)
        return std::nullopt;
    // Eighteen digits stay below 10^18, so neither the loop nor the negation can overflow.
    if (m_digits.size() > 18)
        return std::nullopt;
    qint64 v = 0;
    for (size_t i = m_digits.size(); i-- > 0;)
        v = v * 10 + m_digits[i];
    return m_negative ? -v : v;
}

Decimal Decimal::operator-() const
{
    Decimal d(*this);
    if (!d.m_digits.empty())
        d.m_negative = !d.m_negative;
    return d;
}

Decimal operator+(const Decimal &a, const Decimal &b)
{
    // The value with fewer decimals is padded: 1.5 + (-2.25) becomes 150 against 225. With unlike
    // signs the smaller magnitude is taken from the larger, whose sign wins, giving -0.75.
    const int scale = std::max(a.m_scale, b.m_scale);
    const Digits x = shiftedLeft(a.m_digits, scale - a.m_scale);
    const Digits y = shiftedLeft(b.m_digits, scale - b.m_scale);
    Decimal r;
    r.m_scale = scale;
    if (a.m_negative == b.m_negative) {
        r.m_digits = addMagnitude(x, y);
        r.m_negative = a.m_negative;
    } else if (compareMagnitude(x, y) >= 0) {
        r.m_digits = subtractMagnitude(x, y);
        r.m_negative = a.m_negative;
    } else {
        r.m_digits = subtractMagnitude(y, x);
        r.m_negative = b.m_negative;
    }
    r.normalise();
    return r.limited();
}

Decimal operator-(const Decimal &a, const Decimal &b)
{
    return a + (-b);
}

Decimal operator*(const Decimal &a, const Decimal &b)
{
    Decimal r;
    r.m_digits = multiplyMagnitude(a.m_digits, b.m_digits);
    r.m_scale = a.m_scale + b.m_scale;
    r.m_negative = a.m_negative != b.m_negative;
    r.normalise();
    return r.limited();
}

std::optional<Decimal> Decimal::dividedBy(const Decimal &divisor) const
{
    if (divisor.isZero())
        return std::nullopt;
    if (isZero())
        return Decimal();
    // Enough digits in the quotient for 28 significant ones and two more
    // to round by; whatever is left over only says "more than nothing".
    const int extra = std::max(0, kSignificantDigits + 2 + int(divisor.m_digits.size()) - int(m_digits.size()));
    bool remainder = false;
    Decimal q;
    q.m_digits = divideMagnitude(shiftedLeft(m_digits, extra), divisor.m_digits, remainder);
    q.m_scale = m_scale - divisor.m_scale + extra;
    q.m_negative = m_negative != divisor.m_negative;
    // 1 / 3 is worked out as 10^30 / 3, thirty threes, of which two are dropped, leaving scale 28.
    // The remainder is passed on so that a dropped 5 with more behind it is not mistaken for a
    // tie.
    const int drop = int(q.m_digits.size()) - kSignificantDigits;
    if (drop > 0)
        q.dropDigits(drop, true, remainder);
    q.normalise();
    return q;
}

// Removes the lowest digits and rounds the magnitude, so half up moves negative values away from
// zero. sticky says that something non-zero was already lost below the lowest digit. Dropping one
// digit of 2.345 gives 2.34 half even, as 4 is even, and 2.35 half up.
void Decimal::dropDigits(int drop, bool halfEven, bool sticky)
{
    if (drop <= 0)
        return;
    if (size_t(drop) > m_digits.size()) {
        // Every digit goes and the first dropped one is a leading zero: the
        // value is below half a unit of what is kept.
        m_digits.clear();
        m_scale -= drop;
        normalise();
        return;
    }
    const int first = m_digits[size_t(drop - 1)];
    bool rest = sticky;
    for (int i = 0; i < drop - 1 && !rest; ++i)
        rest = m_digits[size_t(i)] != 0;
    m_digits.erase(m_digits.begin(), m_digits.begin() + drop);
    m_scale -= drop;
    bool up;
    if (first != 5)
        up = first > 5;
    else if (rest || !halfEven)
        up = true;
    else
        up = !m_digits.empty() && (m_digits[0] % 2) == 1;
    if (up)
        m_digits = addMagnitude(m_digits, Digits{1});
    // Dropping into the whole part leaves a negative scale, which is padded back here: 15 rounded
    // to -1 decimals becomes 2 with scale -1, then 20.
    normalise();
}

Decimal Decimal::roundedHalfEven(int decimals) const
{
    Decimal d(*this);
    d.dropDigits(m_scale - decimals, true);
    return d;
}

Decimal Decimal::roundedHalfUp(int decimals) const
{
    Decimal d(*this);
    d.dropDigits(m_scale - decimals, false);
    return d;
}

Decimal Decimal::roundedSignificant(int digits) const
{
    Decimal d(*this);
    // Counts from the first non-zero digit, wherever the point is: 12345 to 2 digits gives 12000.
    d.dropDigits(int(m_digits.size()) - digits, true);
    return d;
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    // Differing signs settle the order at once, which holds only because zero never carries a
    // minus.
    if (a.m_negative != b.m_negative)
        return a.m_negative ? std::strong_ordering::less : std::strong_ordering::greater;
    const int scale = std::max(a.m_scale, b.m_scale);
    int c = compareMagnitude(shiftedLeft(a.m_digits, scale - a.m_scale), shiftedLeft(b.m_digits, scale - b.m_scale));
    if (a.m_negative)
        c = -c;
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

} // namespace platform
