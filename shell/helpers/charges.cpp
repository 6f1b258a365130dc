/*
 * Two stateless calculations turn dates or box texts into Decimal, compute there, and round only
 * as the last step before returning text.
 */
#include "shell/helpers/charges.h"

#include "platform/decimal.h"

using platform::Decimal;

namespace pelora {

namespace {
constexpr int kShownDigits = 15;
}

QString periodMonths(const QDate &start, const QDate &end)
{
    // A divisor of 30 is never zero.
    const Decimal months = *Decimal::fromInt(start.daysTo(end)).dividedBy(Decimal::fromInt(30));
    // Halves go to even on the negative side too: -45 days make -1.5, which gives "-2".
    return months.roundedHalfEven(0).toString();
}

std::optional<QString> productText(const QString &a, const QString &b)
{
    const std::optional<Decimal> x = Decimal::parse(a);
    const std::optional<Decimal> y = Decimal::parse(b);
    if (!x || !y)
        return std::nullopt;
    return (*x * *y).roundedSignificant(kShownDigits).toString();
}

} // namespace pelora
