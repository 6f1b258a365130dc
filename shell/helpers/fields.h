#pragma once
// What the windows' fields share: the forms' font and controls, the locked
// colour, dates as the database keeps them, and the values a number or text
// box writes.

#include <QDate>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <optional>

class QCheckBox;
class QColor;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRect;
class QTimeEdit;
class QWidget;

namespace platform {
class Decimal;
class Grid;
} // namespace platform

namespace pelora {

// Dates reach the database as this text.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Times of day reach the database as this text, seconds dropped.
inline const QString kTimeFormat = QStringLiteral("HH:mm");

// "宋体" at the given size: the font the forms were laid out in.
QFont songti(qreal points);

// Tab goes through the controls in the order given.
void setTabChain(const QList<QWidget *> &order);

// The forms' controls, named as the forms name them and placed in twips.
QLineEdit *textBox(QWidget *parent, const char *name, int left, int top, int width, int height = 300);
// A text box for figures: right-aligned.
QLineEdit *numberBox(QWidget *parent, const char *name, int left, int top, int width, int height = 300);
// A drop-down list.
QComboBox *comboBox(QWidget *parent, const char *name, int left, int top, int width, int height = 300);
// An editable list that takes typed text and completes nothing by itself.
QComboBox *typedList(QWidget *parent, const char *name, int left, int top, int width, int height = 300);
// A date picker with a calendar, showing dates as the database keeps them,
// today at first.
QDateEdit *datePicker(QWidget *parent, const char *name, int left, int top, int width, int height = 300);

// A time picker showing hours and minutes, the current minute at first.
QTimeEdit *timePicker(QWidget *parent, const char *name, int left, int top, int width, int height = 300);

// A grid of records: the captions in row 0 from column 1, the widths in
// twips from the fixed column 0 on, as many columns as either names, its
// cells locked. Placed (in twips) when `place` is given.
platform::Grid *makeGrid(QWidget *parent, const char *name, const QStringList &headers, const QList<int> &widths,
                         const QRect &place);
platform::Grid *makeGrid(QWidget *parent, const char *name, const QStringList &headers, const QList<int> &widths);

// The switch of a search's optional date: the picker gives its date only
// while the tick box is ticked; unticked, the search leaves the date out.
// A tick box with a caption names the picker by it; one without stands
// bare, a tick box wide, at its place beside the picker.
QCheckBox *dateSwitch(QWidget *parent, const char *name, QDateEdit *picker, int left, int top,
                      const QString &caption = QString());

// A field's background in every state, the disabled one too, so that a
// locked field shows its grey.
void setFieldColour(QWidget *field, const QColor &colour);
// A disabled field shows its text in the colour of open text. The field
// makers and setFieldColour do this; a field made otherwise calls it.
void keepTextReadable(QWidget *field);

// The picker's date as "yyyy-mm-dd".
QString dateText(const QDateEdit *picker);
// A cell written as "yyyy-mm-dd" (or with a time, as some databases give it
// back). A cell that holds no date shows today, as a new record would,
// rather than the date of the record shown before.
void setDateFromCell(QDateEdit *picker, const QString &cell);
// The current time of day to the minute.
QTime currentMinute();
// A cell written as "hh:mm" (seconds, if any, dropped). A cell that holds
// no time shows the current minute, as a new record would.
void setTimeFromCell(QTimeEdit *picker, const QString &cell);
// The date a cell holds, read as setDateFromCell reads it; invalid when it
// holds none.
QDate cellDate(const QString &cell);

// What a number column receives from its box: 0 for a blank box, else the
// number the trimmed text denotes. A text that is no number (a point alone,
// a number with a unit) throws platform::ado::Error "类型不匹配" rather than
// being left to each database to store or refuse in its own way.
QVariant numberValue(const QWidget *box, bool signAllowed = false);

// What a text column receives: never NULL, an empty box stores the empty
// text (a null string would be bound as NULL).
QVariant textValue(const QString &text);

// The text of a field as a save stores it, without the blanks around it
// (storableText in shell/records.h): what the checks judge and the
// look-ups before a save seek is what will be stored.
QString trimmed(const QWidget *field);
// A box's text with the blanks around it, as a save that writes it as typed
// stores it (other fields: trimmed).
QString typedText(const QWidget *box);

// Every item of the list, the box's text left empty: filling a list must
// not choose an entry.
void fillList(QComboBox *box, const QStringList &items);

// The cells of a grid row from `firstColumn` on.
void writeRow(platform::Grid *grid, int row, const QStringList &cells, int firstColumn = 1);

// A value rounded into a number column of the precision and scale, halves
// away from zero as the database rounds; nothing when it does not fit.
std::optional<platform::Decimal> columnValue(const platform::Decimal &value, int precision, int scale);

// What a number column of that precision and scale receives from its box:
// 0 for a blank box, else the number rounded to the column. A text that is
// no number, or a number too large for the column, gives nothing and puts
// the reason, naming the label, into `refusal`.
std::optional<QVariant> columnNumber(const QWidget *box, int precision, int scale, const QString &label,
                                     QString *refusal);

} // namespace pelora
