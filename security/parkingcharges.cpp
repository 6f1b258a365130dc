/*
 * Turns a rental period into a month count and multiplies months by price, working in decimals and
 * returning text.
 */
#include "security/parkingcharges.h"

#include "platform/decimal.h"

using platform::Decimal;

namespace pelora::security {

QString monthsText(const QDate &start, const QDate &end)
{
    // Equal dates give 0; an end before the start gives negative days, which are not refused here.
    const qint64 days = start.daysTo(end);
    // A divisor of 30 is never zero.
    const Decimal months = *Decimal::fromInt(days).dividedBy(Decimal::fromInt(30));
    return months.roundedHalfEven(0).toString();
}

std::optional<QString> totalText(const QString &months, const QString &unitPrice)
{
    const std::optional<Decimal> m = Decimal::parse(months);
    const std::optional<Decimal> p = Decimal::parse(unitPrice);
    if (!m || !p)
        return std::nullopt;
    return (*p * *m).roundedSignificant(15).toString();
}

} // namespace pelora::security
