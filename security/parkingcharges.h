#pragma once
// The charges of a car-park agreement, apart from any window: the months a
// rental period covers and the total of the months at the monthly price.
// Exact decimals throughout (platform::Decimal), so a price of 33.33 for
// 1.5 months gives 49.995 and not a binary neighbour of it.

#include <QDate>
#include <QString>

#include <optional>

namespace pelora::security {

// The months from the first to the last day of a rental: the days between
// them divided by 30, rounded to a whole number with halves going to the
// even neighbour (45 days give 2, 75 days give 2, -45 days give -2).
QString monthsText(const QDate &start, const QDate &end);

// The total of a number of months at a monthly price, as plain decimal text
// of at most 15 significant digits, without trailing zeros or a thousands
// separator (3 months at 150.5 give "451.5"). Nothing when either text is no
// plain number (a point alone).
std::optional<QString> totalText(const QString &months, const QString &unitPrice);

} // namespace pelora::security
