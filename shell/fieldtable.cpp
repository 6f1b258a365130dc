/*
 * Carries a record between three places: the boxes of a tab, its grid row and its database row. A
 * save runs in two steps: insertValues or updateValues turns the boxes into a Statement by way of
 * value(), or fills the Refusal and yields nothing, and insert or update then sends the finished
 * statement. The way back goes through the grid: writeRow and showStoredInRow fill cells, and
 * showRow copies cells into boxes without asking the database, so a row must be brought up to date
 * before it is shown. The record's contents live in the widgets and the grid, not in the table
 * object.
 */
#include "shell/fieldtable.h"

#include "shell/helpers/boxrules.h"
#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/decimal.h"
#include "platform/gbk.h"
#include "platform/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include <algorithm>
#include <stdexcept>

using namespace platform;

namespace pelora {

QString Field::label() const
{
    // A caption spaced out for the screen reads normally in messages: "名 称" becomes "名称". An
    // explicit name is used unchanged, spaces included.
    if (!name.isEmpty())
        return name;
    QString out = caption;
    out.remove(u' ');
    return out;
}

FieldTable::FieldTable(QString table_, Grid *grid_, int idGridColumn_, QList<Field> fields_)
    : table(std::move(table_)), grid(grid_), idGridColumn(idGridColumn_), fields(std::move(fields_))
{
}

// For a box that must be in the table: an unlisted one throws, where find() returns null. The
// reference points into the field list, so adding or removing fields can invalidate it.
Field &FieldTable::field(const QWidget *widget)
{
    for (Field &f : fields)
        if (f.widget == widget)
            return f;
    throw std::out_of_range("the field table holds no such box");
}

const Field *FieldTable::find(const QWidget *widget) const
{
    for (const Field &f : fields)
        if (f.widget == widget)
            return &f;
    return nullptr;
}

int FieldTable::byteLimit(const QWidget *box) const
{
    const Field *f = find(box);
    // 0 stands both for a box outside the table and for a field without a column.
    return f && !f->column.isEmpty() ? textWidth(cnMain(), table, f->column) : 0;
}

void FieldTable::applyInputRules() const
{
    for (const Field &f : fields) {
        // The filter installed last sees a key first: the key filter must
        // judge (and beep at) a key before the typing limit swallows it.
        if (auto *edit = qobject_cast<QLineEdit *>(f.widget); edit && f.limit > 0)
            limitTyping(edit, f.limit);
        // A field that handles its own keys takes only its typing limit.
        const FieldKind filter = f.ownKeys ? FieldKind::Check : f.kind;
        // Check doubles as "no filter" here, so an ownKeys field passes through untouched; an
        // ownKeys Choice is therefore not made choose-only either.
        switch (filter) {
        case FieldKind::Text:
            if (auto *box = qobject_cast<QComboBox *>(f.widget))
                useListKeyText(box);
            else
                useKeyText(f.widget);
            break;
        case FieldKind::Number:
            useKeyNum(f.widget, f.decimals > 0 ? QStringLiteral("DBL") : QStringLiteral("INT"), f.decimals);
            break;
        case FieldKind::Choice:
            if (auto *box = qobject_cast<QComboBox *>(f.widget))
                makeChooseOnly(box);
            break;
        case FieldKind::Date:
        case FieldKind::Check:
            break;
        }
    }
}

// The same text feeds the statement and, through writeRow, the grid, so its forms must stay
// readable by showRow: a ticked box is "1" in both directions. A Date or Check field on an
// unexpected widget type gives an empty text.
QString FieldTable::text(const Field &f)
{
    switch (f.kind) {
    case FieldKind::Date:
        if (auto *d = qobject_cast<const QDateEdit *>(f.widget))
            return dateText(d);
        if (auto *t = qobject_cast<const QTimeEdit *>(f.widget))
            return t->time().toString(kTimeFormat);
        return QString();
    case FieldKind::Check:
        if (auto *c = qobject_cast<const QCheckBox *>(f.widget))
            return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return QString();
    default:
        return trimmed(f.widget);
    }
}

// Three outcomes: a value, a Null QVariant (a valid result that skips the column checks), or
// nullopt with the refusal filled in. The source is chosen in order: the typed text when asTyped
// is set, then the field's own `stored`, then the box read by its kind.
std::optional<QVariant> FieldTable::value(const Field &f, Refusal &refusal, const ColumnFact &fact, bool asTyped)
{
    const auto refuse = [&](const QString &why) -> std::optional<QVariant> {
        refusal.text = f.label() + why;
        refusal.field = f.widget;
        return std::nullopt;
    };
    QVariant v;
    if (asTyped) {
        v = textValue(typedText(f.widget));
    } else if (f.stored) {
        v = f.stored();
    } else {
        switch (f.kind) {
        case FieldKind::Number: {
            int precision = f.precision;
            int scale = f.scale;
            // A precision declared on the field wins over the column's. For a whole-number column
            // 19 digits are let through, because the real range is checked against fact.maximum
            // further down.
            if (precision == 0 && fact.kind == ColumnFact::Fixed) {
                precision = fact.precision;
                scale = fact.scale;
            } else if (precision == 0 && fact.kind == ColumnFact::Whole) {
                precision = 19;
            }
            // With no precision from the field or the column, the number is returned at once and
            // the column checks below do not run.
            if (precision == 0)
                return numberValue(f.widget, f.signAllowed);
            std::optional<QVariant> n = columnNumber(f.widget, precision, scale, f.label(), &refusal.text);
            if (!n) {
                // columnNumber has already written the message, so only the box is added; going
                // through refuse() would overwrite that text.
                refusal.field = f.widget;
                return n;
            }
            v = *n;
            break;
        }
        case FieldKind::Date:
            v = QVariant(text(f));
            break;
        case FieldKind::Check:
            return QVariant(text(f) == u"1" ? 1 : 0);
        default:
            v = textValue(text(f));
            break;
        }
    }
    // The column's own limits hold for every value, a field's exception
    // included: the database must never be the one to refuse it. A box's
    // text comes prepared (trimmed, typedText); a text a field makes its
    // own way is prepared here, its blanks kept as made.
    if (v.isNull())
        return v;
    if (fact.kind == ColumnFact::Text && v.typeId() == QMetaType::QString) {
        const QString clean = storableText(v.toString(), Blanks::Kept);
        // Length is measured on the prepared text, in GBK bytes: with a limit of 10, five Chinese
        // characters fit and six (12 bytes) are refused, never cut. A limit of 0 means none is
        // checked.
        if (fact.length > 0 && gbkByteLength(clean) > fact.length)
            return refuse(QStringLiteral("的内容太长，最多只能填写 %1 个字节（一个汉字占 2 个字节）！").arg(fact.length));
        return QVariant(clean);
    }
    if (fact.kind == ColumnFact::Whole || fact.kind == ColumnFact::Fixed) {
        const std::optional<Decimal> number = Decimal::parse(v.toString().trimmed());
        if (!number)
            return v.toString().trimmed().isEmpty() ? v : refuse(QStringLiteral("必须用数字填写!"));
        if (fact.kind == ColumnFact::Fixed) {
            // What is stored is the figure as columnValue fits it to the column, which may be
            // written differently from the box; showStored brings the box into line afterwards.
            const std::optional<Decimal> kept = columnValue(*number, fact.precision, fact.scale);
            if (!kept)
                return refuse(QStringLiteral("的数值超出范围！"));
            return QVariant(kept->toString());
        }
        // Rounding comes before the range check. With a maximum of 32767, a value of 32767.4
        // becomes 32767 and passes, while 32767.5 becomes 32768 and is refused.
        const Decimal whole = number->roundedHalfUp(0);
        if (fact.maximum > 0) {
            const std::optional<Decimal> top = Decimal::parse(QString::number(fact.maximum));
            // The lowest value lies one further from zero than the highest: 32767 gives -32768.
            // Negating before subtracting avoids the overflow that maximum + 1 could cause.
            const std::optional<Decimal> bottom = Decimal::parse(QString::number(-fact.maximum - 1));
            if (whole > *top || whole < *bottom)
                return refuse(QStringLiteral("的数值超出范围！"));
        }
        return QVariant(whole.toString());
    }
    return v;
}

int FieldTable::currentId() const
{
    // Row 0 holds the captions, so it counts as no record. A cell that is not a number also gives
    // 0.
    if (!grid || grid->CurrentRow() < 1 || idGridColumn < 0)
        return 0;
    return grid->CellAt(grid->CurrentRow(), idGridColumn).trimmed().toInt();
}

void FieldTable::showRow(int row) const
{
    if (!grid || row < 1)
        return;
    for (const Field &f : fields) {
        if (f.gridColumn < 0)
            continue;
        const QString cell = grid->CellAt(row, f.gridColumn).trimmed();
        // A field's own `show` replaces the whole display step and receives the trimmed cell text.
        if (f.show) {
            f.show(cell);
            continue;
        }
        switch (f.kind) {
        case FieldKind::Date:
            if (auto *d = qobject_cast<QDateEdit *>(f.widget))
                setDateFromCell(d, cell);
            else if (auto *t = qobject_cast<QTimeEdit *>(f.widget))
                setTimeFromCell(t, cell);
            break;
        case FieldKind::Check:
            if (auto *c = qobject_cast<QCheckBox *>(f.widget))
                c->setChecked(cell == u"1");
            break;
        default:
            if (auto *e = qobject_cast<QLineEdit *>(f.widget))
                e->setText(cell);
            else if (auto *p = qobject_cast<QPlainTextEdit *>(f.widget))
                p->setPlainText(cell);
            else if (auto *c = qobject_cast<QComboBox *>(f.widget))
                setChoiceText(c, cell);
            break;
        }
    }
}

void FieldTable::clear() const
{
    for (const Field &f : fields) {
        // A kept field skips its initial value as well, since both steps sit behind this test.
        if (f.keptOnClear)
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(f.widget))
            e->clear();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(f.widget))
            p->clear();
        else if (auto *c = qobject_cast<QComboBox *>(f.widget))
            setChoiceText(c, QString());
        else if (auto *d = qobject_cast<QDateEdit *>(f.widget))
            d->setDate(QDate::currentDate());
        else if (auto *t = qobject_cast<QTimeEdit *>(f.widget))
            t->setTime(currentMinute());
        else if (auto *k = qobject_cast<QCheckBox *>(f.widget))
            k->setChecked(false);
        // Initial values reach only line edits and combo boxes; dates stay at today and times at
        // the current minute.
        if (f.initial.isEmpty())
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(f.widget))
            e->setText(f.initial);
        else if (auto *c = qobject_cast<QComboBox *>(f.widget))
            setChoiceText(c, f.initial);
    }
}

void FieldTable::lock(int mode) const
{
    if (mode != 0 && mode != 1)
        return;
    QList<QWidget *> coloured;
    QList<QWidget *> plain;
    for (const Field &f : fields) {
        if (f.kind == FieldKind::Date || f.kind == FieldKind::Check)
            plain << f.widget;
        else
            coloured << f.widget;
    }
    // This opens every field in mode 1, the neverUnlocked ones included, so the loop that shuts
    // those again has to follow it.
    lockFields(mode, coloured, plain, first);
    // A box that stays locked while the others open keeps the locked grey,
    // so it does not look open.
    if (mode == 1)
        for (const Field &f : fields)
            if (f.neverUnlocked) {
                if (f.kind != FieldKind::Date && f.kind != FieldKind::Check)
                    setFieldColour(f.widget, lockedFieldColour());
                f.widget->setEnabled(false);
            }
}

void FieldTable::writeRow(int row, bool newRow) const
{
    if (!grid || row < 1)
        return;
    for (const Field &f : fields) {
        if (f.gridColumn < 0)
            continue;
        // newCell counts only while a row is being appended; a later rewrite of the same row uses
        // `cell`, or the box's text without one.
        if (newRow && f.newCell)
            grid->setCellAt(row, f.gridColumn, f.newCell());
        else
            grid->setCellAt(row, f.gridColumn, f.cell ? f.cell() : text(f));
    }
}

void FieldTable::appendRow(int id) const
{
    if (!grid)
        return;
    // Rows count from 0 with the captions first, so the old count is the new row's index: captions
    // and four records make 5, and the new record goes to row 5.
    const int row = grid->RowCount();
    grid->setRowCount(row + 1);
    if (idGridColumn >= 0)
        grid->setCellAt(row, idGridColumn, QString::number(id));
    writeRow(row, true);
    // Made current only after its cells are filled, so that a handler of the selection change,
    // such as Row_selected, meets a complete row.
    grid->setCurrentRow(row);
    grid->ScrollToCell(row, 0);
}

// The fields' columns and values, then the extra columns; the update
// skips the fields only a new record receives.
std::optional<FieldTable::Statement> FieldTable::statement(Statement s, bool forUpdate, Refusal &refusal) const
{
    // The first refused value ends the build, so the message concerns the first failing field in
    // table order and no partial statement leaves here.
    for (const Field &f : fields) {
        // A skipped field's column is not named in the statement at all, which differs from
        // writing a Null to it.
        if (f.column.isEmpty() || (forUpdate && f.insertOnly) || (leftOut && leftOut(f)))
            continue;
        const std::optional<QVariant> v = value(f, refusal, columnFact(cnMain(), table, f.column),
                                                forUpdate ? f.typedOnUpdate : f.typedOnInsert);
        if (!v)
            return std::nullopt;
        // Columns and values grow in pairs; showStored relies on equal positions to find a field's
        // value.
        s.columns << f.column;
        s.values << *v;
    }
    for (const ExtraColumn &x : forUpdate ? updateExtras : insertExtras) {
        s.columns << x.column;
        s.values << x.value();
    }
    return s;
}

std::optional<FieldTable::Statement> FieldTable::insertValues(int id, Refusal &refusal) const
{
    // The new id opens the insert's columns. An update starts empty, because its id is handed to
    // update() separately.
    return statement({{idColumn}, {id}, {}}, false, refusal);
}

std::optional<FieldTable::Statement> FieldTable::updateValues(Refusal &refusal) const
{
    return statement({}, true, refusal);
}

// Reads the columns an update may write, so an edit can be compared with the row it started from.
// Insert-only columns are absent, and two fields on one column, in whatever letter case, read it
// once. Fields that leftOut would skip are still read.
FieldTable::StoredRow FieldTable::storedRow(ado::Connection &cn, int id) const
{
    QStringList columns;
    const auto add = [&](const QString &column) {
        if (!column.isEmpty() && !columns.contains(column, Qt::CaseInsensitive))
            columns << column;
    };
    for (const Field &f : fields)
        if (!f.insertOnly)
            add(f.column);
    for (const ExtraColumn &x : updateExtras)
        add(x.column);
    return readStoredRow(cn, table, idColumn, id, columns);
}

std::function<bool(int, int)> FieldTable::rowFromQuery(Grid *grid, const QString &sql,
                                                       const QVector<int> &gridColumnOfField,
                                                       const RowAdjust &adjust)
{
    // The returned function keeps the grid pointer, so the grid must outlive it. The SQL needs a
    // single '?' for the id, and false reports that no row was found.
    return [grid, sql, gridColumnOfField, adjust](int id, int row) {
        ado::Recordset rs;
        rs.Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockReadOnly, -1, {id});
        if (rs.rowCount() == 0)
            return false;
        grid->fillRowFromRecordset(row, rs, 0, gridColumnOfField, true, adjust);
        return true;
    };
}

// False means the record is gone; true is also returned when there is no grid row to fill. A
// readRow takes over completely and `stored` is then not looked at.
bool FieldTable::showStoredInRow(int id, int row, const StoredRow &stored) const
{
    if (readRow)
        return readRow(id, row);
    if (stored.isEmpty())
        return false;
    if (!grid || row < 1)
        return true;
    for (const Field &f : fields) {
        // A value the save finds has a cell of its table's own (readRow).
        if (f.gridColumn < 0 || f.column.isEmpty() || f.foundBySave)
            continue;
        // Names are compared without regard to case because storedRow keeps only the first
        // spelling of a shared column. A field with no match, such as an insert-only one, keeps
        // its present cell.
        for (const auto &[column, value] : stored)
            if (column.compare(f.column, Qt::CaseInsensitive) == 0) {
                grid->setCellAt(row, f.gridColumn, platform::loadedCellText(value));
                break;
            }
    }
    return true;
}

// Puts the figures of the statement back into the number boxes: where the box reads 12.5 and the
// statement carries 12.50, the box becomes 12.50. Called before writeRow, it gives the grid the
// same figure, since writeRow reads the boxes.
void FieldTable::showStored(const Statement &s) const
{
    for (const Field &f : fields) {
        auto *box = qobject_cast<QLineEdit *>(f.widget);
        if (!box || f.kind != FieldKind::Number || f.stored || f.column.isEmpty())
            continue;
        const qsizetype at = s.columns.indexOf(f.column);
        // An empty box stays empty whatever the statement carries, and a field the statement
        // skipped is left alone.
        if (at < 0 || box->text().trimmed().isEmpty())
            continue;
        const QString stored = s.values.at(at).toString();
        if (stored != box->text().trimmed())
            box->setText(stored);
    }
}

void FieldTable::insert(const Statement &s) const
{
    if (insertBy)
        insertBy(s);
    else
        insertNaming(cnMain(), table, s);
}

bool FieldTable::update(int id, const Statement &s) const
{
    // The result is passed on unchanged, so an updateBy must give its answer the same meaning as
    // updateNaming does.
    return updateBy ? updateBy(id, s) : updateNaming(cnMain(), table, idColumn, id, s);
}

void FieldTable::remove(int id) const
{
    // Deletes go to the table by id even where insertBy or updateBy write the record.
    removeUnlessNamed(cnMain(), table, idColumn, id);
}

} // namespace pelora
