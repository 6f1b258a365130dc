#pragma once
// What the windows' fields share: the forms' font, dates as the database
// keeps them, and the values a number or text box writes.

#include <QFont>
#include <QString>
#include <QVariant>

class QDateEdit;
class QWidget;

namespace pelora {

// Dates reach the database as this text.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// "宋体" at the given size: the font the forms were laid out in.
QFont songti(qreal points);

// The picker's date as "yyyy-mm-dd".
QString dateText(const QDateEdit *picker);
// A cell written as "yyyy-mm-dd" (or with a time, as some databases give it
// back). A cell that holds no date shows today, as a new record would,
// rather than the date of the record shown before.
void setDateFromCell(QDateEdit *picker, const QString &cell);

// What a number column receives from its box: 0 for a blank box, else the
// number the trimmed text denotes. A text that is no number (a point alone,
// a number with a unit) throws platform::ado::Error "类型不匹配" rather than
// being left to each database to store or refuse in its own way.
QVariant numberValue(const QWidget *box, bool signAllowed = false);

// What a text column receives: never NULL, an empty box stores the empty
// text (a null string would be bound as NULL).
QVariant textValue(const QString &text);

} // namespace pelora
