/*
 * Reads and writes the employee data that hangs on the staff number. Each write opens a
 * transaction, selects the employee's row with the connection's row lock, checks the rule and only
 * then writes and commits. Writes of naming records lock that row by staff number, and employee
 * changes lock it by id, so the two kinds meet on the same row. Leaving by an exception or an
 * early return skips the commit.
 */
#include "personnel/staffstore.h"

#include "shell/helpers/module1.h"

#include "platform/ado.h"

using platform::ado::Connection;
using platform::ado::Recordset;
using platform::ado::Transaction;

namespace pelora {

const QString StaffStore::kTraining = QStringLiteral("rs_px");
const QString StaffStore::kPositions = QStringLiteral("rs_gb");

namespace {

// The table name is put into the SQL as text, since a name cannot be bound as a parameter, so only
// the two known tables are let through.
void requireNamingTable(const QString &table)
{
    if (table != StaffStore::kTraining && table != StaffStore::kPositions)
        throw std::invalid_argument("not a table that names an employee");
}

} // namespace

// Only a reference is kept, so the connection must outlive the store.
StaffStore::StaffStore() : m_cn(cnMain()) {}

StaffStore::StaffStore(Connection &cn) : m_cn(cn) {}

int StaffStore::usage(const QString &gh)
{
    int used = 0;
    // The weights add up without overlapping: training alone gives 1, positions alone 2, and both
    // 1 + 2 = 3.
    const std::pair<const QString *, int> tables[] = {{&kTraining, 1}, {&kPositions, 2}};
    for (const auto &[table, weight] : tables) {
        Recordset rs;
        rs.Open(QStringLiteral("select count(*) from %1 where GH=?").arg(*table), m_cn, platform::ado::adOpenKeyset,
                platform::ado::adLockReadOnly, -1, {gh});
        if (rs.cell(0, 0).toInt() > 0)
            used += weight;
    }
    return used;
}

std::optional<QString> StaffStore::name(const QString &gh)
{
    Recordset rs;
    rs.Open(QStringLiteral("select xm from rs_yg where gh=?"), m_cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {gh});
    // No row means no employee; an employee with a blank name still gives a value, the empty
    // string.
    if (rs.rowCount() == 0)
        return std::nullopt;
    return rs.cell(0, 0).toString().trimmed();
}

bool StaffStore::holdByNumber(const QString &gh)
{
    Recordset rs;
    // The lock lasts only as long as a transaction, so the caller must have opened one first.
    rs.Open(QStringLiteral("select id from rs_yg where gh=?") + m_cn.rowLock(), m_cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {gh});
    return rs.rowCount() > 0;
}

void StaffStore::insertNaming(const QString &table, const RecordStatement &s)
{
    requireNamingTable(table);
    Transaction t(m_cn);
    // A statement without GH is looked up as the empty number. The row stays held until the
    // commit, so the employee cannot be deleted or renumbered before the insert is in.
    if (!holdByNumber(s.textOf(QStringLiteral("GH")).value_or(QString())))
        throw NoSuchEmployee();
    insertRow(m_cn, table, s);
    t.commit();
}

bool StaffStore::updateNaming(const QString &table, int id, const RecordStatement &s)
{
    requireNamingTable(table);
    Transaction t(m_cn);
    // The number held is the one being written, which may differ from the one the record named
    // before.
    if (!holdByNumber(s.textOf(QStringLiteral("GH")).value_or(QString())))
        throw NoSuchEmployee();
    if (!updateRow(m_cn, table, QStringLiteral("ID"), id, s))
        return false;
    t.commit();
    return true;
}

bool StaffStore::updateEmployee(int id, const RecordStatement &s)
{
    Transaction t(m_cn);
    Recordset rs;
    rs.Open(QStringLiteral("select gh from rs_yg where id=?") + m_cn.rowLock(), m_cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return false;
    const QString stored = rs.cell(0, 0).toString().trimmed();
    // Another desk renumbered the employee since this one showed it.
    if (const std::optional<QString> shown = s.shownTextOf(QStringLiteral("gh")); shown && *shown != stored)
        return false;
    const std::optional<QString> wanted = s.textOf(QStringLiteral("gh"));
    // Usage is counted for the stored number, because that is what the other records name.
    // Changing 0012 to 0013 with one training record on 0012 gives usage 1 and throws; an
    // unchanged or absent number skips the count.
    if (wanted && *wanted != stored) {
        if (const int used = usage(stored); used > 0)
            throw StaffNumberInUse(used);
    }
    if (!updateRow(m_cn, QStringLiteral("rs_yg"), QStringLiteral("id"), id, s))
        return false;
    t.commit();
    return true;
}

void StaffStore::removeEmployee(int id)
{
    Transaction t(m_cn);
    Recordset rs;
    rs.Open(QStringLiteral("select gh from rs_yg where id=?") + m_cn.rowLock(), m_cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return;
    // Counted while the row is held: an insert naming this employee has to wait for the same row,
    // so none can slip in between the count and the delete.
    if (const int used = usage(rs.cell(0, 0).toString().trimmed()); used > 0)
        throw StaffNumberInUse(used);
    m_cn.Execute(QStringLiteral("delete from rs_yg where id=?"), {id});
    t.commit();
}

} // namespace pelora
