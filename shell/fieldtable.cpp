#include "shell/fieldtable.h"

#include "shell/datawindow.h"
#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <stdexcept>

using namespace platform;

namespace pelora {

QString Field::label() const
{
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

void FieldTable::applyInputRules() const
{
    for (const Field &f : fields) {
        // The filter installed last sees a key first: the key filter must
        // judge (and beep at) a key before the typing limit swallows it.
        if (auto *edit = qobject_cast<QLineEdit *>(f.widget); edit && f.limit > 0)
            DataWindow::limitTyping(edit, f.limit);
        // A field that handles its own keys takes only its typing limit.
        const FieldKind filter = f.ownKeys ? FieldKind::Check : f.kind;
        switch (filter) {
        case FieldKind::Text:
            if (auto *box = qobject_cast<QComboBox *>(f.widget))
                DataWindow::useListKeyText(box);
            else
                useKeyText(f.widget);
            break;
        case FieldKind::Number:
            useKeyNum(f.widget, f.decimals > 0 ? QStringLiteral("DBL") : QStringLiteral("INT"), f.decimals);
            break;
        case FieldKind::Choice:
            if (auto *box = qobject_cast<QComboBox *>(f.widget))
                DataWindow::makeChooseOnly(box);
            break;
        case FieldKind::Date:
        case FieldKind::Check:
            break;
        }
    }
}

QString FieldTable::text(const Field &f)
{
    switch (f.kind) {
    case FieldKind::Date:
        if (auto *d = qobject_cast<const QDateEdit *>(f.widget))
            return dateText(d);
        return QString();
    case FieldKind::Check:
        if (auto *c = qobject_cast<const QCheckBox *>(f.widget))
            return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return QString();
    default:
        return trimmed(f.widget);
    }
}

std::optional<QVariant> FieldTable::value(const Field &f, Refusal &refusal)
{
    if (f.stored)
        return f.stored();
    switch (f.kind) {
    case FieldKind::Number:
        if (f.precision > 0) {
            std::optional<QVariant> v = columnNumber(f.widget, f.precision, f.scale, f.label(), &refusal.text);
            if (!v)
                refusal.field = f.widget;
            return v;
        }
        return numberValue(f.widget, f.signAllowed);
    case FieldKind::Date:
        return QVariant(text(f));
    case FieldKind::Check:
        return QVariant(text(f) == u"1" ? 1 : 0);
    default:
        return textValue(text(f));
    }
}

int FieldTable::currentId() const
{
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
        if (f.show) {
            f.show(cell);
            continue;
        }
        switch (f.kind) {
        case FieldKind::Date:
            if (auto *d = qobject_cast<QDateEdit *>(f.widget))
                setDateFromCell(d, cell);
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
                DataWindow::setChoiceText(c, cell);
            break;
        }
    }
}

void FieldTable::clear() const
{
    for (const Field &f : fields) {
        if (f.keptOnClear)
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(f.widget))
            e->clear();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(f.widget))
            p->clear();
        else if (auto *c = qobject_cast<QComboBox *>(f.widget))
            DataWindow::setChoiceText(c, QString());
        else if (auto *d = qobject_cast<QDateEdit *>(f.widget))
            d->setDate(QDate::currentDate());
        else if (auto *k = qobject_cast<QCheckBox *>(f.widget))
            k->setChecked(false);
        if (f.initial.isEmpty())
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(f.widget))
            e->setText(f.initial);
        else if (auto *c = qobject_cast<QComboBox *>(f.widget))
            DataWindow::setChoiceText(c, f.initial);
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
    DataWindow::lockFields(mode, coloured, plain, first);
    if (mode == 1)
        for (const Field &f : fields)
            if (f.neverUnlocked)
                f.widget->setEnabled(false);
}

void FieldTable::writeRow(int row, bool newRow) const
{
    if (!grid || row < 1)
        return;
    for (const Field &f : fields) {
        if (f.gridColumn < 0)
            continue;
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
    const int row = grid->RowCount();
    grid->setRowCount(row + 1);
    if (idGridColumn >= 0)
        grid->setCellAt(row, idGridColumn, QString::number(id));
    writeRow(row, true);
    grid->setCurrentRow(row);
    grid->ScrollToCell(row, 0);
}

// The fields' columns and values, then the extra columns; the update
// skips the fields only a new record receives.
std::optional<FieldTable::Statement> FieldTable::statement(Statement s, bool forUpdate, Refusal &refusal) const
{
    for (const Field &f : fields) {
        if (f.column.isEmpty() || (forUpdate && f.insertOnly) || (leftOut && leftOut(f)))
            continue;
        const std::optional<QVariant> v = value(f, refusal);
        if (!v)
            return std::nullopt;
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
    return statement({{idColumn}, {id}}, false, refusal);
}

std::optional<FieldTable::Statement> FieldTable::updateValues(Refusal &refusal) const
{
    return statement({}, true, refusal);
}

void FieldTable::insertRow(ado::Connection &cn, const QString &table, const Statement &s)
{
    QStringList marks;
    for (qsizetype i = 0; i < s.columns.size(); ++i)
        marks << QStringLiteral("?");
    cn.Execute(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, s.columns.join(u','), marks.join(u',')),
               s.values);
}

bool FieldTable::updateRow(ado::Connection &cn, const QString &table, const QString &idColumn, int id,
                           const Statement &s)
{
    QStringList sets;
    for (const QString &c : s.columns)
        sets << c + QStringLiteral("=?");
    QVariantList values = s.values;
    values << id;
    return cn.Execute(QStringLiteral("update %1 set %2 where %3=?").arg(table, sets.join(u','), idColumn), values) > 0;
}

void FieldTable::insert(const Statement &s) const
{
    if (insertBy)
        insertBy(s);
    else
        insertRow(cnMain(), table, s);
}

bool FieldTable::update(int id, const Statement &s) const
{
    return updateBy ? updateBy(id, s) : updateRow(cnMain(), table, idColumn, id, s);
}

void FieldTable::remove(int id) const
{
    cnMain().Execute(QStringLiteral("delete from %1 where %2=?").arg(table, idColumn), {id});
}

} // namespace pelora
