/*
 * Builds the controls a form is made of and carries values between those controls and the
 * database. The makers take twips, convert them to pixels and leave disabled text readable; lists
 * and number boxes are built on the plainer makers. On the way in, cell text is parsed into
 * pickers and lists and grid rows are filled. On the way out, box text becomes a value to store,
 * and text that is no number is refused, either by an exception or by a message handed back to the
 * caller.
 */
#include "shell/helpers/fields.h"

#include "platform/ado.h"
#include "platform/decimal.h"
#include "platform/grid.h"
#include "platform/twips.h"
#include "shell/helpers/module1.h"
#include "shell/records.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QHeaderView>
#include <QPalette>
#include <QRect>
#include <QRegularExpression>
#include <QTimeEdit>

namespace pelora {

// A locked field is a disabled one: its text keeps the colour of open text,
// which reads on the grey, where the style's faded grey does not.
void keepTextReadable(QWidget *field)
{
    // The palette is changed as a copy, so nothing shows until setPalette puts it back. The open
    // colours are read at this moment; a later change to them needs another call.
    QPalette p = field->palette();
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, p.color(QPalette::Active, QPalette::ButtonText));
    field->setPalette(p);
}

QFont songti(qreal points)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    return f;
}

void setTabChain(const QList<QWidget *> &order)
{
    // Each call links one neighbouring pair, and the pairs must run from first to last for the
    // chain to hold. A list of none or one does nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QLineEdit *textBox(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    // The parent owns the box and deletes it. The name is read as Latin-1, so it must stay plain
    // ASCII to be found again by that name.
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(platform::twipsRect(left, top, width, height));
    keepTextReadable(e);
    return e;
}

QLineEdit *numberBox(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    QLineEdit *e = textBox(parent, name, left, top, width, height);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

QComboBox *comboBox(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(platform::twipsRect(left, top, width, height));
    keepTextReadable(c);
    return c;
}

QComboBox *typedList(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    QComboBox *c = comboBox(parent, name, left, top, width, height);
    // This must come before setCompleter: making the box editable gives it a line edit with Qt's
    // default completer, which is then removed. NoInsert keeps Enter from adding the typed text to
    // the items.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    return c;
}

QDateEdit *datePicker(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setGeometry(platform::twipsRect(left, top, width, height));
    d->setCalendarPopup(true);
    d->setDisplayFormat(kDateFormat);
    d->setDate(QDate::currentDate());
    keepTextReadable(d);
    return d;
}

QTimeEdit *timePicker(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *t = new QTimeEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setGeometry(platform::twipsRect(left, top, width, height));
    t->setDisplayFormat(kTimeFormat);
    t->setTime(currentMinute());
    keepTextReadable(t);
    return t;
}

platform::Grid *makeGrid(QWidget *parent, const char *name, const QStringList &headers, const QList<int> &widths)
{
    auto *g = new platform::Grid(parent);
    g->setObjectName(QLatin1String(name));
    // Captions start at column 1, so three of them need four columns, while widths count from
    // column 0. With three captions and five widths the grid gets five columns.
    g->setCols(int(std::max(headers.size() + 1, widths.size())));
    for (int c = 1; c <= headers.size(); ++c)
        g->setCellAt(0, c, headers[c - 1]);
    for (int c = 0; c < widths.size(); ++c)
        g->setColWidthTwips(c, widths[c]);
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    g->setEditingMode(0);
    return g;
}

platform::Grid *makeGrid(QWidget *parent, const char *name, const QStringList &headers, const QList<int> &widths,
                         const QRect &place)
{
    platform::Grid *g = makeGrid(parent, name, headers, widths);
    g->setGeometry(platform::twipsRect(place.x(), place.y(), place.width(), place.height()));
    return g;
}

QCheckBox *dateSwitch(QWidget *parent, const char *name, QDateEdit *picker, int left, int top, const QString &caption)
{
    auto *tick = new QCheckBox(caption, parent);
    tick->setObjectName(QLatin1String(name));
    if (caption.isEmpty()) {
        tick->setGeometry(platform::twipsRect(left, top, 255, 300));
        tick->setAccessibleName(QStringLiteral("按日期查询"));
    } else {
        // A captioned tick box takes the size its text needs, so only its position is converted
        // from twips.
        tick->adjustSize();
        tick->move(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top));
        picker->setAccessibleName(caption);
    }
    tick->setChecked(false);
    // A new tick box is already unchecked, so no toggled signal would arrive to disable the
    // picker; it is done by hand here, and the connection keeps the two in step afterwards.
    picker->setEnabled(false);
    QObject::connect(tick, &QCheckBox::toggled, picker, &QWidget::setEnabled);
    return tick;
}

void setFieldColour(QWidget *field, const QColor &colour)
{
    QPalette p = field->palette();
    // Without a colour group, setColor covers the active, inactive and disabled states alike.
    p.setColor(QPalette::Base, colour);
    field->setPalette(p);
    keepTextReadable(field);
}

QString dateText(const QDateEdit *picker)
{
    return picker->date().toString(kDateFormat);
}

QDate cellDate(const QString &cell)
{
    const QString text = cell.trimmed();
    // The first ten characters drop a time that follows, so "2024-03-05 00:00:00" reads as
    // 2024-03-05. The second form takes months and days without a leading zero, such as
    // "2024-3-5".
    QDate d = QDate::fromString(text.left(10), kDateFormat);
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    return d;
}

void setDateFromCell(QDateEdit *picker, const QString &cell)
{
    const QDate d = cellDate(cell);
    picker->setDate(d.isValid() ? d : QDate::currentDate());
}

QTime currentMinute()
{
    const QTime now = QTime::currentTime();
    // Leaving the seconds at zero makes the picker hold exactly the minute it displays.
    return QTime(now.hour(), now.minute());
}

void setTimeFromCell(QTimeEdit *picker, const QString &cell)
{
    const QString text = cell.trimmed();
    // Three forms are tried in turn: "08:30", then "8:30", then "08:30:15", where cutting to eight
    // characters drops a fraction of a second. The time is rebuilt from hour and minute, so the
    // last gives 08:30.
    QTime t = QTime::fromString(text, kTimeFormat);
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!t.isValid())
        t = QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
    picker->setTime(t.isValid() ? QTime(t.hour(), t.minute()) : currentMinute());
}

QVariant numberValue(const QWidget *box, bool signAllowed)
{
    const QString text = controlText(box).trimmed();
    if (text.isEmpty())
        return 0;
    // Both patterns want at least one digit: "12." and ".5" pass, while "." does not. Group
    // separators and exponents fail, so "1,000" throws. A sign passes only when the caller allows
    // it.
    static const QRegularExpression plain(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    static const QRegularExpression signedNumber(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!(signAllowed ? signedNumber : plain).match(text).hasMatch())
        throw platform::ado::Error(QStringLiteral("类型不匹配"));
    // The text itself is returned, not a converted number, so no digit is lost in a floating-point
    // value. The caller must be ready for the exception above.
    return text;
}

QVariant textValue(const QString &text)
{
    // isEmpty holds for a null string as well as an empty one, so both leave here as empty but not
    // null.
    return QVariant(text.isEmpty() ? QStringLiteral("") : text);
}

QString trimmed(const QWidget *field)
{
    return storableText(controlText(field), Blanks::Trimmed);
}

QString typedText(const QWidget *box)
{
    // Only line edits and combo boxes keep their outer blanks; any other widget falls through to
    // the trimmed text.
    if (auto *edit = qobject_cast<const QLineEdit *>(box))
        return storableText(edit->text(), Blanks::Kept);
    if (auto *list = qobject_cast<const QComboBox *>(box))
        return storableText(list->currentText(), Blanks::Kept);
    return trimmed(box);
}

void fillList(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
    // Adding items to an empty combo box can make Qt select the first one, so the choice is
    // cleared after the filling, not before. Handlers of the index change may run meanwhile.
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}

void writeRow(platform::Grid *grid, int row, const QStringList &cells, int firstColumn)
{
    for (int c = 0; c < cells.size(); ++c)
        grid->setCellAt(row, c + firstColumn, cells[c]);
}

std::optional<platform::Decimal> columnValue(const platform::Decimal &value, int precision, int scale)
{
    // Rounding comes before the range test because it can add a digit. With precision 5 and scale
    // 2 three integer digits fit: 999.994 is kept as 999.99, but 999.995 becomes 1000.00 and gives
    // nothing. Zero fits whatever the precision and scale.
    const platform::Decimal kept = value.roundedHalfUp(scale);
    if (!kept.isZero() && kept.integerDigits() > precision - scale)
        return std::nullopt;
    return kept;
}

std::optional<QVariant> columnNumber(const QWidget *box, int precision, int scale, const QString &label,
                                     QString *refusal)
{
    // Unlike numberValue, this reports bad text through the return value and does not throw for
    // it. `refusal` must point to a string; it is written only on refusal and otherwise keeps what
    // it held.
    const QString text = controlText(box).trimmed();
    if (text.isEmpty())
        return QVariant(0);
    const std::optional<platform::Decimal> value = platform::Decimal::parse(text);
    if (!value) {
        *refusal = label + QStringLiteral("必须用数字填写!");
        return std::nullopt;
    }
    const std::optional<platform::Decimal> kept = columnValue(*value, precision, scale);
    if (!kept) {
        *refusal = label + QStringLiteral("的数值超出范围！");
        return std::nullopt;
    }
    // The rounded value goes on as decimal text, which keeps its digits exact; a blank box gives
    // the integer 0 instead.
    return QVariant(kept->toString());
}

} // namespace pelora
