/*
 * Writes a lease row in kg_zl together with its item rows in kf_wp, which refer to it through
 * khid. Adding and editing both hold the records the lease names before writing its row, then pass
 * the items to writeItems, which opens no transaction and relies on its caller's. update and
 * remove open their own, while insert can join one already running.
 */
#include "customers/leasestore.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/records.h"

#include "platform/ado.h"

#include <stdexcept>

using platform::ado::Connection;
using platform::ado::Error;
using platform::ado::Transaction;

namespace pelora {

LeaseStore::LeaseStore() : m_cn(cnMain()) {}

LeaseStore::LeaseStore(Connection &cn) : m_cn(cn) {}

void LeaseStore::insert(const Lease &lease, const QList<LeaseItem> &items)
{
    // The first match wins, whatever its case: columns {khmc, ID} give 1, so values must have at
    // least two entries. Without a match it stays -1 and is refused before the transaction starts.
    qsizetype idAt = -1;
    for (qsizetype i = 0; i < lease.columns.size() && idAt < 0; ++i)
        if (lease.columns[i].compare(u"id", Qt::CaseInsensitive) == 0)
            idAt = i;
    if (idAt < 0 || idAt >= lease.values.size())
        throw std::invalid_argument("a lease is written with its id");
    const int id = lease.values.at(idAt).toInt();
    JoinedTransaction t(m_cn);
    holdNamed(m_cn, QStringLiteral("kg_zl"), lease);
    insertRow(m_cn, QStringLiteral("kg_zl"), lease);
    writeItems(id, items);
    t.commit();
}

namespace {

// Item lines as "name=quantity", in one order whatever order they are kept in.
QStringList lineTexts(const QList<LeaseItem> &items)
{
    QStringList out;
    for (const LeaseItem &item : items)
        out << item.name.trimmed() + u'=' + QString::number(item.quantity);
    // Sorting makes row order irrelevant, yet duplicates still count: {key 2, card 1} equals {card
    // 1, key 2}, but not {card 1, key 2, key 2}.
    out.sort();
    return out;
}

} // namespace

bool LeaseStore::update(int id, const Lease &lease, const QList<LeaseItem> &items,
                        const std::optional<QList<LeaseItem>> &shownItems)
{
    Transaction t(m_cn);
    holdNamedAnew(m_cn, QStringLiteral("kg_zl"), QStringLiteral("id"), id, lease);
    // The lease row is compared and held first, so the items read next are
    // no other desk's half-saved ones.
    if (!updateRow(m_cn, QStringLiteral("kg_zl"), QStringLiteral("id"), id, lease))
        return false;
    // Without shown items this comparison is skipped and the stored lines are replaced unchecked.
    if (shownItems) {
        platform::ado::Recordset rs;
        rs.Open(QStringLiteral("select wpmc, wpsl from kf_wp where khid=?"), m_cn, platform::ado::adOpenKeyset,
                platform::ado::adLockReadOnly, -1, {id});
        QList<LeaseItem> stored;
        for (int r = 0; r < rs.rowCount(); ++r)
            stored << LeaseItem{rs.cell(r, 0).toString(), rs.cell(r, 1).toInt()};
        if (lineTexts(stored) != lineTexts(*shownItems))
            return false;
    }
    // Must follow the comparison, which reads the rows deleted here.
    m_cn.Execute(QStringLiteral("delete from kf_wp where khid=?"), {id});
    writeItems(id, items);
    t.commit();
    return true;
}

void LeaseStore::remove(int id)
{
    Transaction t(m_cn);
    m_cn.Execute(QStringLiteral("delete from kg_zl where id=?"), {id});
    m_cn.Execute(QStringLiteral("delete from kf_wp where khid=?"), {id});
    t.commit();
}

void LeaseStore::writeItems(int id, const QList<LeaseItem> &items)
{
    // An empty list inserts nothing, so an edit with no items leaves the lease without any.
    for (const LeaseItem &item : items)
        m_cn.Execute(QStringLiteral("insert into kf_wp (khid,wpmc,wpsl) values (?,?,?)"),
                     {id, textValue(storableText(item.name, Blanks::Trimmed)), item.quantity});
}

} // namespace pelora
