/*
 * Replaces a parameter's description and value rows in one transaction, first comparing them, when
 * the caller passes what was shown, with what is stored now. A mismatch returns before the commit,
 * so nothing is written.
 */
#include "shell/parameterstore.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/records.h"

#include "platform/ado.h"

using platform::ado::Connection;
using platform::ado::Recordset;
using platform::ado::Transaction;

namespace pelora {

ParameterStore::ParameterStore() : m_cn(cnMain()) {}

ParameterStore::ParameterStore(Connection &cn) : m_cn(cn) {}

namespace {

// The values as a list shows them, whatever order the table returns.
QStringList sortedValues(QStringList values)
{
    // Order and blank entries do not count, but repeats do: "b", " a" equals "a", "b", while "a",
    // "a" differs from "a".
    QStringList out;
    for (const QString &v : values)
        if (!v.trimmed().isEmpty())
            out << v.trimmed();
    out.sort();
    return out;
}

} // namespace

bool ParameterStore::save(int id, const QString &description, const QStringList &values,
                          const std::optional<Shown> &shown) const
{
    Transaction t(m_cn);
    if (shown) {
        // The parameter's row is held until the commit, so no other desk's
        // save falls between this look and the write.
        Recordset rs;
        rs.Open(QStringLiteral("select csms from csm where id=?") + m_cn.rowLock(),
                m_cn, platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, {id});
        if (rs.rowCount() == 0 || rs.cell(0, 0).toString().trimmed() != shown->description.trimmed())
            return false;
        // The value rows take no lock of their own: a save here locks or updates the csm row
        // first, so that row guards the list too.
        Recordset stored;
        stored.Open(QStringLiteral("select csz from csz where id=?"), m_cn, platform::ado::adOpenKeyset,
                    platform::ado::adLockReadOnly, -1, {id});
        QStringList now;
        for (int r = 0; r < stored.rowCount(); ++r)
            now << stored.cell(r, 0).toString();
        if (sortedValues(now) != sortedValues(shown->values))
            return false;
    }
    m_cn.Execute(QStringLiteral("update csm set csms=? where id=?"),
                 {textValue(storableText(description, Blanks::Trimmed)), id});
    // The old rows go before the inserts, since this delete by id would take the new ones as well.
    m_cn.Execute(QStringLiteral("delete from csz where id=?"), {id});
    for (const QString &value : values) {
        // Emptiness is judged after the cleaning, because a value of only control characters and
        // blanks becomes empty here.
        const QString text = storableText(value, Blanks::Trimmed);
        if (!text.isEmpty())
            m_cn.Execute(QStringLiteral("insert into csz (id, csz) values (?, ?)"), {id, text});
    }
    t.commit();
    return true;
}

} // namespace pelora
