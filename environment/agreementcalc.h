#pragma once
// The charges of a cleaning-service agreement, apart from any window: the
// months between the service dates, the monthly price and the total, in
// exact decimals (platform::Decimal), written back as the boxes show them.

#include "platform/decimal.h"

#include <QDate>
#include <QString>

#include <optional>

namespace pelora::environment {

using platform::Decimal;

// The days from start to end divided by 30, to the nearest whole number,
// halves to the even one (45 days give 2, 75 days give 2, 15 days 0); an
// end before the start gives a negative count.
qint64 serviceMonths(const QDate &start, const QDate &end);

// A computed figure as a box shows it: at most 15 significant digits, no
// trailing zeros, no point for a whole number, "-" when negative.
QString generalForm(const Decimal &value);

// The product of two box texts in general form ("2.5" and "100" give
// "250"); nothing while either text is no number (a point alone, a
// pasted word), so the box it would fill keeps its text.
std::optional<QString> productText(const QString &a, const QString &b);

} // namespace pelora::environment
