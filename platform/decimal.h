#pragma once
// Exact decimal numbers for money, rates and meter readings: what the
// forms' Decimal arithmetic gave, so that the same typed figures always
// give the same amount text, without binary floating-point drift.
//
// A value is a sign, a whole number of digits and a scale (digits behind
// the point). Sums, differences and products are exact; a quotient and any
// result longer than 28 significant digits are rounded to 28 significant
// digits, halves to even. Texts are plain: no exponent, no trailing zeros
// behind the point, no point after a whole number ("3200", "187.5", "-20").

#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <optional>
#include <vector>

namespace platform {

class Decimal {
public:
    static constexpr int kSignificantDigits = 28;

    Decimal() = default; // 0
    static Decimal fromInt(qint64 value);

    // A plain number with blanks at either end: an optional sign, digits with
    // at most one point ("12", "-3.5", ".5", "5."). Anything else (empty, a
    // point alone, exponents, letters, thousands separators) gives nothing.
    static std::optional<Decimal> parse(QStringView text);
    // A value read from the database: a number, or a text that parse takes.
    // Null, an empty text or a text that is no number gives nothing. A
    // double is taken by its shortest text, so 0.0021 stays 0.0021.
    static std::optional<Decimal> fromVariant(const QVariant &value);

    QString toString() const;

    bool isZero() const { return m_digits.empty(); }
    bool isNegative() const { return m_negative; }
    bool isInteger() const { return m_scale == 0; }
    // Digits before the point, at least 1 ("0.5" has 1, "-1234.5" has 4).
    int integerDigits() const;
    // Digits behind the point once trailing zeros are dropped.
    int scale() const { return m_scale; }
    // The whole value when it is whole and fits; otherwise nothing.
    std::optional<qint64> toInt64() const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    // Nothing for a zero divisor.
    std::optional<Decimal> dividedBy(const Decimal &divisor) const;

    // Rounded to the given decimals (0: a whole number), halves to even:
    // 1234.5 gives 1234, 1235.5 gives 1236.
    Decimal roundedHalfEven(int decimals = 0) const;
    // Rounded to the given decimals, halves away from zero, as a database
    // rounds a value into a column with that many decimals.
    Decimal roundedHalfUp(int decimals) const;
    // Rounded to the given number of significant digits, halves to even.
    Decimal roundedSignificant(int digits) const;

    friend bool operator==(const Decimal &a, const Decimal &b) = default;
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);

private:
    // Magnitude as decimal digits, least significant first, no leading
    // zeros; value = magnitude * 10^-scale. Zero has no digits, no sign and
    // scale 0; trailing zero digits behind the point are always dropped.
    // The figures of a fee have a few dozen digits at most, so plain digit
    // arithmetic is fast enough and easy to check.
    std::vector<quint8> m_digits;
    int m_scale = 0;
    bool m_negative = false;

    void normalise();
    Decimal limited() const { return roundedSignificant(kSignificantDigits); }
    // Drops the lowest `drop` digits, rounding by them (and by `sticky`, a
    // remainder already dropped), halves to even or away from zero.
    void dropDigits(int drop, bool halfEven, bool sticky = false);
};

} // namespace platform
