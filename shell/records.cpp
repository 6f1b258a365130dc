#include "shell/records.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

using platform::ado::Connection;
using platform::ado::Error;
using platform::ado::Recordset;
using platform::ado::Transaction;

namespace pelora {

namespace ado = platform::ado;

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

int textWidth(Connection &cn, const QString &table, const QString &column)
{
    const ColumnFact fact = columnFact(cn, table, column);
    return fact.kind == ColumnFact::Text ? fact.length : 0;
}

QString storableText(QString text, Blanks blanks)
{
    // Control characters (a NUL above all) are no part of an office's text
    // and break the statement on some databases; tabs and line breaks stay.
    text.removeIf([](QChar c) { return (c.unicode() < 32 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 127; });
    // A lone half of a pair is no character: SQLite would join it with the
    // character after it into another one, PostgreSQL's driver would write
    // '?' for it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return blanks == Blanks::Trimmed ? text.trimmed() : text;
}

std::optional<QString> RecordStatement::textOf(const QString &column) const
{
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return storableText(values[i].toString(), Blanks::Trimmed);
    return std::nullopt;
}

std::optional<QString> RecordStatement::shownTextOf(const QString &column) const
{
    for (const auto &[c, v] : shown)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return storableText(v.toString(), Blanks::Trimmed);
    return std::nullopt;
}

void insertRow(ado::Connection &cn, const QString &table, const RecordStatement &s)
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

bool updateRow(ado::Connection &cn, const QString &table, const QString &idColumn, int id,
               const RecordStatement &s)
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

StoredRow readStoredRow(ado::Connection &cn, const QString &table, const QString &idColumn, int id,
                        const QStringList &columns)
{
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

// ---------------------------------------------------------------------------
// The ties

namespace {

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QList<Tie> allTies()
{
    const QString customerGone = QStringLiteral("您要添加的客户不存在，或客户信息已经被改动！");
    const QString roomGone = QStringLiteral("您要租赁的房间不存在，或房间信息已被改动！");
    // The customer window's lease and checklist tabs say it in their own words.
    const QString leaseCustomerGone = QStringLiteral("您要添加的客户不存在!");
    const QString leaseRoomGone = QStringLiteral("您要租赁的房间不存在！");
    return {
        {QStringLiteral("kg_kh"), QStringLiteral("id"), QStringLiteral("kg_zl"), QStringLiteral("khid"),
         QStringLiteral("本客户信息已被租赁信息使用，您可先删除其租赁信息！"), leaseCustomerGone},
        {QStringLiteral("kg_kh"), QStringLiteral("zwmc"), QStringLiteral("yan_list"), QStringLiteral("Owner"),
         QStringLiteral("本客户信息已被入住清单使用，您可先删除其入住清单信息！"), leaseCustomerGone},
        {QStringLiteral("kg_kh"), QStringLiteral("zwmc"), QStringLiteral("ba_tc"), QStringLiteral("Company_name"),
         QStringLiteral("本客户信息已被地下停车场使用，您可先删除其停车场信息！"), customerGone},
        {QStringLiteral("kg_kh"), QStringLiteral("zwmc"), QStringLiteral("SF_ST"), QStringLiteral("GSMC"),
         QStringLiteral("本客户信息已被收费管理中的费用明细使用，您可先删除其信息！"), customerGone},
        {QStringLiteral("kg_kh"), QStringLiteral("zwmc"), QStringLiteral("qj_fw"), QStringLiteral("Company_name"),
         QStringLiteral("本客户信息已被环境管理中的清洁服务申请使用，您可先删除其信息！"), customerGone},
        {QStringLiteral("kg_kh"), QStringLiteral("zwmc"), QStringLiteral("wt_fw"), QStringLiteral("Company_name"),
         QStringLiteral("本客户信息已被客户服务中的委托服务申请使用，您可先删除其信息！"), customerGone},

        {QStringLiteral("fc_cc"), QStringLiteral("id"), QStringLiteral("kg_zl"), QStringLiteral("fjid"),
         QStringLiteral("本房间信息已被租赁信息使用，您可先删除其租赁信息！"), leaseRoomGone},
        {QStringLiteral("fc_cc"), QStringLiteral("fjh"), QStringLiteral("yan_list"), QStringLiteral("RoomNum"),
         QStringLiteral("本房间信息已被入住清单使用，您可先删除其信息！"), leaseRoomGone},
        {QStringLiteral("fc_cc"), QStringLiteral("fjh"), QStringLiteral("qj_fw"), QStringLiteral("Room_ID"),
         QStringLiteral("本房间信息已被清洁服务申请使用，您可先删除其信息！"), roomGone},
        {QStringLiteral("fc_cc"), QStringLiteral("fjh"), QStringLiteral("wt_fw"), QStringLiteral("Room_ID"),
         QStringLiteral("本房间信息已被委托服务使用，您可先删除其信息！"), roomGone},

        {QStringLiteral("fc_zy"), QStringLiteral("dlmc"), QStringLiteral("fc_cc"), QStringLiteral("dlmc"),
         QStringLiteral("本大楼信息已被房间信息使用，您可先删除其房间信息！"),
         QStringLiteral("该大楼信息已不存在（可能已被删除），请重新选择大楼名称！")},

        {QStringLiteral("kf_zx"), QStringLiteral("id"), QStringLiteral("kf_ys"), QStringLiteral("xzid"),
         QStringLiteral("本申请信息已被验收信息使用，您可先删除其相应的验收信息！"), QStringLiteral("您要验收的申请单不存在！")},
    };
}

QList<Tie> tiesWhere(bool parentSide, const QString &table)
{
    QList<Tie> out;
    for (const Tie &t : ties())
        if (same(parentSide ? t.parent : t.child, table))
            out << t;
    return out;
}

// A value as the other end compares it: texts without the blanks a
// fixed-width column pads them with.
QVariant compared(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed();
    return v;
}

// The first of the ties that names the parent row read into `rs` (its
// columns those of `uses`, in order).
std::optional<Tie> firstUse(Connection &cn, const QList<Tie> &uses, const QStringList &columns, const Recordset &rs)
{
    for (const Tie &t : uses) {
        const QVariant value = compared(rs.cell(0, int(columns.indexOf(t.parentColumn))));
        Recordset n;
        n.Open(QStringLiteral("select count(*) from %1 where %2=?").arg(t.child, t.childColumn), cn,
               platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, {value});
        if (n.cell(0, 0).toInt() > 0)
            return t;
    }
    return std::nullopt;
}

// Reads the parent's columns the ties compare; false when no row has the id.
bool readParent(Connection &cn, const QString &table, const QString &idColumn, int id, const QList<Tie> &uses,
                bool hold, QStringList &columns, Recordset &rs)
{
    for (const Tie &t : uses)
        if (!columns.contains(t.parentColumn))
            columns << t.parentColumn;
    rs.Open(QStringLiteral("select %1 from %2 where %3=?%4")
                .arg(columns.join(u','), table, idColumn, hold ? cn.rowLock() : QString()),
            cn, platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, {id});
    return rs.rowCount() > 0;
}

} // namespace

const QList<Tie> &ties()
{
    static const QList<Tie> all = allTies();
    return all;
}

ParentInUse::ParentInUse(const Tie &tie_) : Error(tie_.inUse), tie(tie_) {}

ParentGone::ParentGone(const Tie &tie_) : Error(tie_.gone), tie(tie_) {}

std::optional<Tie> namedBy(Connection &cn, const QString &table, int id)
{
    const QList<Tie> uses = tiesWhere(true, table);
    if (uses.isEmpty())
        return std::nullopt;
    QStringList columns;
    Recordset rs;
    if (!readParent(cn, table, QStringLiteral("id"), id, uses, false, columns, rs))
        return std::nullopt;
    return firstUse(cn, uses, columns, rs);
}

void removeUnlessNamed(Connection &cn, const QString &table, const QString &idColumn, int id)
{
    const QString sql = QStringLiteral("delete from %1 where %2=?").arg(table, idColumn);
    const QList<Tie> uses = tiesWhere(true, table);
    if (uses.isEmpty()) {
        cn.Execute(sql, {id});
        return;
    }
    JoinedTransaction t(cn);
    QStringList columns;
    Recordset rs;
    if (!readParent(cn, table, idColumn, id, uses, true, columns, rs))
        return;
    if (const std::optional<Tie> t = firstUse(cn, uses, columns, rs))
        throw ParentInUse(*t);
    cn.Execute(sql, {id});
    t.commit();
}

namespace {

// Where the statement writes the column; -1 when it leaves it alone.
qsizetype writtenAt(const RecordStatement &s, const QString &column)
{
    for (qsizetype i = 0; i < s.columns.size() && i < s.values.size(); ++i)
        if (same(s.columns[i], column))
            return i;
    return -1;
}

// Holds the tie's parent that `value` names; throws ParentGone when none does.
void holdParent(Connection &cn, const Tie &t, const QVariant &value)
{
    Recordset rs;
    rs.Open(QStringLiteral("select id from %1 where %2=?%3").arg(t.parent, t.parentColumn, cn.rowLock()), cn,
            platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, {compared(value)});
    if (rs.rowCount() == 0)
        throw ParentGone(t);
}

// A name as a record holds it: its text without the blanks around it, a
// Null the empty name a window writes back for it.
QString nameText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

void holdNamed(Connection &cn, const QString &table, const RecordStatement &s)
{
    for (const Tie &t : tiesWhere(false, table))
        // A write that leaves the column alone keeps the tie it had.
        if (const qsizetype at = writtenAt(s, t.childColumn); at >= 0)
            holdParent(cn, t, s.values.at(at));
}

void holdNamedAnew(Connection &cn, const QString &table, const QString &idColumn, int id,
                   const RecordStatement &s)
{
    QList<std::pair<Tie, QVariant>> written;
    QStringList columns;
    for (const Tie &t : tiesWhere(false, table)) {
        const qsizetype at = writtenAt(s, t.childColumn);
        if (at < 0)
            continue;
        written.append({t, s.values.at(at)});
        if (!columns.contains(t.childColumn, Qt::CaseInsensitive))
            columns << t.childColumn;
    }
    if (written.isEmpty())
        return;
    // The row as stored now, held until the write, so the name compared is
    // the name the write replaces, whatever this desk was shown.
    Recordset rs;
    rs.Open(QStringLiteral("select %1 from %2 where %3=?%4").arg(columns.join(u','), table, idColumn, cn.rowLock()),
            cn, platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, {id});
    // No row: the update writes nothing, and names nothing.
    if (rs.rowCount() == 0)
        return;
    for (const auto &[t, value] : written) {
        qsizetype at = 0;
        while (!same(columns[at], t.childColumn))
            ++at;
        // A name kept as stored names nothing anew: the record keeps it even
        // when its parent has been renamed or deleted since.
        if (nameText(rs.cell(0, int(at))) == nameText(value))
            continue;
        holdParent(cn, t, value);
    }
}

void insertNaming(Connection &cn, const QString &table, const RecordStatement &s)
{
    if (tiesWhere(false, table).isEmpty()) {
        insertRow(cn, table, s);
        return;
    }
    JoinedTransaction t(cn);
    holdNamed(cn, table, s);
    insertRow(cn, table, s);
    t.commit();
}

bool updateNaming(Connection &cn, const QString &table, const QString &idColumn, int id,
                  const RecordStatement &s)
{
    if (tiesWhere(false, table).isEmpty())
        return updateRow(cn, table, idColumn, id, s);
    JoinedTransaction t(cn);
    holdNamedAnew(cn, table, idColumn, id, s);
    if (!updateRow(cn, table, idColumn, id, s))
        return false;
    t.commit();
    return true;
}

} // namespace pelora
