#pragma once
// The charges of an agreement that lets something for a period at a
// monthly price (a cleaning service, car-park spaces), apart from any
// window: the months of the period and the products of figures typed in
// boxes, in exact decimals (platform::Decimal), written back as the boxes
// show them, so a price of 33.33 for 1.5 months gives 49.995 and not a
// binary neighbour of it.

#include <QDate>
#include <QString>

#include <optional>

namespace pelora {

// The days from the first to the last day divided by 30, to a whole number
// with halves going to the even neighbour (45 days give "2", 75 days "2",
// 15 days "0"); an end before the start gives a negative count.
QString periodMonths(const QDate &start, const QDate &end);

// The product of two box texts as a box shows it: at most 15 significant
// digits, no trailing zeros, no point for a whole number, no thousands
// separator ("2.5" and "100" give "250"). Nothing while either text is no
// plain number (a point alone, a pasted word), so the box it would fill
// keeps its text.
std::optional<QString> productText(const QString &a, const QString &b);

} // namespace pelora
