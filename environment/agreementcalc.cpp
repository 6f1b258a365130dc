/*
 * Computes agreement figures in decimals rather than binary floating point; productText ends in
 * generalForm, so its result is ready for a box.
 */
#include "environment/agreementcalc.h"

namespace pelora::environment {

namespace {
constexpr int kShownDigits = 15;
}

qint64 serviceMonths(const QDate &start, const QDate &end)
{
    const Decimal days = Decimal::fromInt(start.daysTo(end));
    // The divisor is a constant 30, never zero, so the quotient exists; -45 days give -1.5, then
    // -2.
    const Decimal months = days.dividedBy(Decimal::fromInt(30))->roundedHalfEven(0);
    return months.toInt64().value_or(0);
}

QString generalForm(const Decimal &value)
{
    return value.roundedSignificant(kShownDigits).toString();
}

std::optional<QString> productText(const QString &a, const QString &b)
{
    const std::optional<Decimal> x = Decimal::parse(a);
    const std::optional<Decimal> y = Decimal::parse(b);
    if (!x || !y)
        return std::nullopt;
    return generalForm(*x * *y);
}

} // namespace pelora::environment
