/*
 * Guards the number that ties log entries to requests by having both sides lock the same gs_ws
 * row: changes to a request find it by id, entries that take a new number find it by that number.
 * Whoever comes second decides on what the first one committed. Commit is the last database step
 * of each write, so a return or a throw before it keeps nothing.
 */
#include "engineering/repairstore.h"

#include "shell/helpers/module1.h"

#include "platform/ado.h"

using platform::ado::Connection;
using platform::ado::Recordset;
using platform::ado::Transaction;

namespace pelora {

namespace {

const QString kRequests = QStringLiteral("gs_ws");
const QString kLog = QStringLiteral("gs_wr");

} // namespace

RepairStore::RepairStore() : m_cn(cnMain()) {}

// Keeps a reference, so the connection must outlive the store.
RepairStore::RepairStore(Connection &cn) : m_cn(cn) {}

bool RepairStore::inUse(const QString &requestNumber)
{
    Recordset rs;
    // Only the stored side is trimmed here, so the number passed in must carry no outer blanks;
    // both callers trim it. A count yields one row even when nothing matches.
    rs.Open(QStringLiteral("select count(*) from gs_wr where trim(wxsqdh)=?"), m_cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {requestNumber});
    return rs.cell(0, 0).toInt() > 0;
}

bool RepairStore::holdByNumber(const QString &requestNumber)
{
    Recordset rs;
    rs.Open(QStringLiteral("select id from gs_ws where trim(sqdh)=?") + m_cn.rowLock(), m_cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {requestNumber});
    return rs.rowCount() > 0;
}

bool RepairStore::updateRequest(int id, const RecordStatement &s)
{
    Transaction t(m_cn);
    Recordset rs;
    rs.Open(QStringLiteral("select sqdh from gs_ws where id=?") + m_cn.rowLock(), m_cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return false;
    const QString stored = rs.cell(0, 0).toString().trimmed();
    // Another desk renumbered it since this one showed it: changed
    // meanwhile, whatever entries name its number now.
    const std::optional<QString> shown = s.shownTextOf(QStringLiteral("sqdh"));
    if (shown && *shown != stored)
        return false;
    const std::optional<QString> wanted = s.textOf(QStringLiteral("sqdh"));
    // Counted after the row is locked, so no insertEntry can come between this and the update.
    // Changing R1 to R2 while an entry names R1 throws; keeping R1, or a statement without sqdh,
    // skips the count.
    if (wanted && *wanted != stored && inUse(stored))
        throw RequestInUse();
    if (!updateRow(m_cn, kRequests, QStringLiteral("id"), id, s))
        return false;
    t.commit();
    return true;
}

void RepairStore::removeRequest(int id)
{
    Transaction t(m_cn);
    Recordset rs;
    rs.Open(QStringLiteral("select sqdh from gs_ws where id=?") + m_cn.rowLock(), m_cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return;
    if (inUse(rs.cell(0, 0).toString().trimmed()))
        throw RequestInUse();
    m_cn.Execute(QStringLiteral("delete from gs_ws where id=?"), {id});
    t.commit();
}

void RepairStore::insertEntry(const RecordStatement &s)
{
    Transaction t(m_cn);
    if (!holdByNumber(s.textOf(QStringLiteral("wxsqdh")).value_or(QString())))
        throw NoSuchRequest();
    insertRow(m_cn, kLog, s);
    t.commit();
}

bool RepairStore::updateEntry(int id, const RecordStatement &s)
{
    Transaction t(m_cn);
    // Only a number the edit changes names a request anew: one kept as the
    // entry holds it now is not checked (shell/records.h).
    if (const std::optional<QString> wanted = s.textOf(QStringLiteral("wxsqdh"))) {
        Recordset rs;
        rs.Open(QStringLiteral("select wxsqdh from gs_wr where id=?") + m_cn.rowLock(), m_cn,
                platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, {id});
        // An entry that is gone counts as kept, so updateRow reports it with false instead of
        // NoSuchRequest being thrown.
        const bool kept = rs.rowCount() == 0 || rs.cell(0, 0).toString().trimmed() == *wanted;
        if (!kept && !holdByNumber(*wanted))
            throw NoSuchRequest();
    }
    if (!updateRow(m_cn, kLog, QStringLiteral("id"), id, s))
        return false;
    t.commit();
    return true;
}

} // namespace pelora
