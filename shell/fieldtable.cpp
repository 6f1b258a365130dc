#include "shell/fieldtable.h"

#include "shell/datawindow.h"
#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/ties.h"

#include "platform/ado.h"
#include "platform/decimal.h"
#include "platform/gbk.h"
#include "platform/grid.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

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

// What the database says of a column: the limits every value written to it
// must keep, read once per table from the schema itself so each window need
// not repeat them.
namespace {

// A column's limits from its declared type as the schema writes it
// ("smallint", "numeric(10,2)", "varchar(20)", "character varying(20)").
ColumnFact factOfType(const QString &declared)
{
    static const QRegularExpression sized(QStringLiteral("^\\s*([a-z ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    ColumnFact f;
    const auto m = sized.match(declared.toLower());
    const QString type = m.captured(1);
    if (type == u"smallint" || type == u"integer" || type == u"int" || type == u"bigint") {
        f.kind = ColumnFact::Whole;
        f.maximum = type == u"smallint" ? 32767 : type == u"bigint" ? 0 : 2147483647LL;
    } else if ((type == u"numeric" || type == u"decimal") && !m.captured(2).isEmpty()) {
        f.kind = ColumnFact::Fixed;
        f.precision = m.captured(2).toInt();
        f.scale = m.captured(3).toInt();
    } else if (type.contains(QLatin1String("char")) || type == u"text") {
        f.kind = ColumnFact::Text;
        f.length = m.captured(2).toInt();
    }
    return f;
}

} // namespace

ColumnFact columnFact(ado::Connection &cn, const QString &table, const QString &column)
{
    static QMutex guard;
    static QHash<QString, QHash<QString, ColumnFact>> known; // "connection string|table" -> column -> fact
    const QString key = cn.ConnectionString() + u'|' + table.toLower();
    {
        QMutexLocker lock(&guard);
        const auto it = known.constFind(key);
        if (it != known.constEnd())
            return it->value(column.toLower());
    }
    // Our own table names only: the name cannot be bound on SQLite.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!name.match(table).hasMatch())
        return ColumnFact();
    QHash<QString, ColumnFact> facts;
    try {
        // Each column's name and declared type. On PostgreSQL the catalogue
        // answers at once where information_schema takes tens of
        // milliseconds.
        ado::Recordset rs;
        int nameField = 0;
        int typeField = 1;
        if (cn.isPostgres()) {
            rs.Open(QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod) from pg_attribute a "
                                   "where a.attrelid=to_regclass(?) and a.attnum>0 and not a.attisdropped"),
                    cn, ado::adOpenKeyset, ado::adLockReadOnly, -1, {table.toLower()});
        } else {
            rs.Open(QStringLiteral("pragma table_info(%1)").arg(table), cn, ado::adOpenKeyset, ado::adLockReadOnly);
            nameField = 1;
            typeField = 2;
        }
        for (int r = 0; r < rs.rowCount(); ++r)
            facts.insert(rs.cell(r, nameField).toString().toLower(), factOfType(rs.cell(r, typeField).toString()));
    } catch (const ado::Error &) {
        // Without the schema's word the database judges on its own.
        return ColumnFact();
    }
    QMutexLocker lock(&guard);
    known.insert(key, facts);
    return facts.value(column.toLower());
}

QString storableText(QString text)
{
    // Control characters (a NUL above all) are no part of an office's text
    // and break the statement on some databases; tabs and line breaks stay.
    text.removeIf([](QChar c) { return (c.unicode() < 32 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 127; });
    return text;
}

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
            if (precision == 0 && fact.kind == ColumnFact::Fixed) {
                precision = fact.precision;
                scale = fact.scale;
            } else if (precision == 0 && fact.kind == ColumnFact::Whole) {
                precision = 19;
            }
            if (precision == 0)
                return numberValue(f.widget, f.signAllowed);
            std::optional<QVariant> n = columnNumber(f.widget, precision, scale, f.label(), &refusal.text);
            if (!n) {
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
    // included: the database must never be the one to refuse it.
    if (v.isNull())
        return v;
    if (fact.kind == ColumnFact::Text && v.typeId() == QMetaType::QString) {
        const QString clean = storableText(v.toString());
        if (fact.length > 0 && gbkByteLength(clean) > fact.length)
            return refuse(QStringLiteral("的内容太长，最多只能填写 %1 个字节（一个汉字占 2 个字节）！").arg(fact.length));
        return QVariant(clean);
    }
    if (fact.kind == ColumnFact::Whole || fact.kind == ColumnFact::Fixed) {
        const std::optional<Decimal> number = Decimal::parse(v.toString().trimmed());
        if (!number)
            return v.toString().trimmed().isEmpty() ? v : refuse(QStringLiteral("必须用数字填写!"));
        if (fact.kind == ColumnFact::Fixed) {
            const std::optional<Decimal> kept = columnValue(*number, fact.precision, fact.scale);
            if (!kept)
                return refuse(QStringLiteral("的数值超出范围！"));
            return QVariant(kept->toString());
        }
        const Decimal whole = number->roundedHalfUp(0);
        if (fact.maximum > 0) {
            const std::optional<Decimal> top = Decimal::parse(QString::number(fact.maximum));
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
        else if (auto *t = qobject_cast<QTimeEdit *>(f.widget))
            t->setTime(currentMinute());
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
    // A box that stays locked while the others open keeps the locked grey,
    // so it does not look open.
    if (mode == 1)
        for (const Field &f : fields)
            if (f.neverUnlocked) {
                if (f.kind != FieldKind::Date && f.kind != FieldKind::Check)
                    setFieldColour(f.widget, DataWindow::kLockedColour);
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
        const std::optional<QVariant> v = value(f, refusal, columnFact(cnMain(), table, f.column),
                                                forUpdate ? f.typedOnUpdate : f.typedOnInsert);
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

std::optional<QString> FieldTable::Statement::textOf(const QString &column) const
{
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return values[i].toString().trimmed();
    return std::nullopt;
}

std::optional<QString> FieldTable::Statement::shownTextOf(const QString &column) const
{
    for (const auto &[c, v] : shown)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return v.toString().trimmed();
    return std::nullopt;
}

std::optional<FieldTable::Statement> FieldTable::insertValues(int id, Refusal &refusal) const
{
    return statement({{idColumn}, {id}, {}}, false, refusal);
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

namespace {

// Whether a column still holds the value it held: both sides come from the
// database through the same driver, so they are compared as they are.
bool sameValue(const QVariant &now, const QVariant &then)
{
    if (now.isNull() || then.isNull())
        return now.isNull() == then.isNull();
    return now.toString() == then.toString();
}

} // namespace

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
    StoredRow out;
    if (columns.isEmpty() || table.isEmpty())
        return out;
    ado::Recordset rs;
    rs.Open(QStringLiteral("select %1 from %2 where %3=?").arg(columns.join(u','), table, idColumn), cn,
            ado::adOpenKeyset, ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return out;
    for (qsizetype i = 0; i < columns.size(); ++i)
        out.append({columns.at(i), rs.cell(0, int(i))});
    return out;
}

namespace {

// A cell as a grid's load writes a value: Null as empty text, the blanks at
// both ends dropped (the office's Trim), nothing else.
QString loadedCell(const QVariant &value)
{
    QString text = ado::valueText(value);
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace

void FieldTable::fillRow(Grid *grid, int row, const ado::Recordset &rs, int record,
                         const QVector<int> &gridColumnOfField, const RowAdjust &adjust)
{
    if (!grid || row < 1 || row >= grid->RowCount() || record < 0 || record >= rs.rowCount())
        return;
    const int cols = grid->Cols();
    QVector<QString> cells(cols);
    for (int c = 0; c < cols; ++c)
        cells[c] = grid->CellAt(row, c);
    const QVector<QString> before = cells;
    const int n = std::min<int>(rs.fieldCount(), int(gridColumnOfField.size()));
    for (int f = 0; f < n; ++f)
        if (gridColumnOfField[f] >= 0 && gridColumnOfField[f] < cols)
            cells[gridColumnOfField[f]] = loadedCell(rs.cell(record, f));
    if (adjust)
        adjust(rs, record, cells.data());
    for (int c = 0; c < cols; ++c)
        if (cells[c] != before[c])
            grid->setCellAt(row, c, cells[c]);
}

std::function<bool(int, int)> FieldTable::rowFromQuery(Grid *grid, const QString &sql,
                                                       const QVector<int> &gridColumnOfField, const RowAdjust &adjust)
{
    return [grid, sql, gridColumnOfField, adjust](int id, int row) {
        ado::Recordset rs;
        rs.Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockReadOnly, -1, {id});
        if (rs.rowCount() == 0)
            return false;
        fillRow(grid, row, rs, 0, gridColumnOfField, adjust);
        return true;
    };
}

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
        for (const auto &[column, value] : stored)
            if (column.compare(f.column, Qt::CaseInsensitive) == 0) {
                grid->setCellAt(row, f.gridColumn, loadedCell(value));
                break;
            }
    }
    return true;
}

void FieldTable::showStored(const Statement &s) const
{
    for (const Field &f : fields) {
        auto *box = qobject_cast<QLineEdit *>(f.widget);
        if (!box || f.kind != FieldKind::Number || f.stored || f.column.isEmpty())
            continue;
        const qsizetype at = s.columns.indexOf(f.column);
        if (at < 0 || box->text().trimmed().isEmpty())
            continue;
        const QString stored = s.values.at(at).toString();
        if (stored != box->text().trimmed())
            box->setText(stored);
    }
}

bool FieldTable::updateRow(ado::Connection &cn, const QString &table, const QString &idColumn, int id,
                           const Statement &s)
{
    std::optional<ado::JoinedTransaction> own;
    if (!s.shown.isEmpty()) {
        // The row is read and written in one transaction that holds it, so
        // no other desk's save can fall between the comparison and the write.
        own.emplace(cn);
        QStringList compared;
        QVariantList expected;
        for (const auto &[column, value] : s.shown)
            if (s.columns.contains(column, Qt::CaseInsensitive)) {
                compared << column;
                expected << value;
            }
        if (!compared.isEmpty()) {
            ado::Recordset rs;
            rs.Open(QStringLiteral("select %1 from %2 where %3=?%4").arg(compared.join(u','), table, idColumn, cn.rowLock()),
                    cn, ado::adOpenKeyset, ado::adLockReadOnly, -1, {id});
            if (rs.rowCount() == 0)
                return false;
            for (qsizetype i = 0; i < compared.size(); ++i)
                if (!sameValue(rs.cell(0, int(i)), expected.at(i)))
                    return false;
        }
    }
    QStringList sets;
    for (const QString &c : s.columns)
        sets << c + QStringLiteral("=?");
    QVariantList values = s.values;
    values << id;
    const bool written =
        cn.Execute(QStringLiteral("update %1 set %2 where %3=?").arg(table, sets.join(u','), idColumn), values) > 0;
    if (own && written)
        own->commit();
    return written;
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
    return updateBy ? updateBy(id, s) : updateNaming(cnMain(), table, idColumn, id, s);
}

void FieldTable::remove(int id) const
{
    removeUnlessNamed(cnMain(), table, idColumn, id);
}

} // namespace pelora
