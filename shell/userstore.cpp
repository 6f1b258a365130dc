#include "shell/userstore.h"

#include "shell/helpers/module1.h"
#include "shell/helpers/passwordhash.h"
#include "shell/records.h"

#include "platform/ado.h"

#include <stdexcept>

using platform::ado::Connection;
using platform::ado::Error;
using platform::ado::Recordset;
using platform::ado::Transaction;

namespace pelora {

namespace {

// The stored form, with a failing hashing library (out of memory) reported
// as the database errors are, so a caller has one error to show.
QString storedForm(const QString &password)
{
    try {
        return hashPassword(password);
    } catch (const std::exception &e) {
        throw Error(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

UserStore::UserStore() : m_cn(cnMain()) {}

UserStore::UserStore(Connection &cn) : m_cn(cn) {}

void UserStore::add(int id, const QString &name, const QString &password, const Levels &levels) const
{
    // Hashing takes a while: done before the transaction holds any lock.
    const QString stored = storedForm(password);
    Transaction t(m_cn);
    insertRows(id, name, stored, levels);
    t.commit();
}

qint16 UserStore::add(const QString &name, const QString &password, const Levels &levels) const
{
    // Hashed once: a new id taken after a race writes the same row.
    const QString stored = storedForm(password);
    return insertWithNewId(m_cn, QStringLiteral("qx_yh"), QStringLiteral("yhid"), [&](qint16 id) {
        Transaction t(m_cn);
        insertRows(id, name, stored, levels);
        t.commit();
    });
}

bool UserStore::modify(int id, const QString &name, const std::optional<QString> &password,
                       const Levels &levels, const std::optional<Shown> &shown) const
{
    QString stored;
    if (password)
        stored = storedForm(*password);
    Transaction t(m_cn);
    // The row is held until the commit, so no other desk's save falls
    // between this look and the write.
    Recordset rs;
    rs.Open(QStringLiteral("select yhm, mm from qx_yh where yhid=?") + m_cn.rowLock(),
            m_cn, platform::ado::adOpenKeyset, platform::ado::adLockOptimistic, -1, {id});
    // A user deleted at another desk is not brought back.
    if (rs.isEOF())
        return false;
    if (shown && (rs.Fields(QStringLiteral("yhm")).text().trimmed() != shown->name.trimmed() || this->levels(id) != shown->levels))
        return false;
    if (!password) {
        // Copied as stored, never hashed again.
        const QVariant mm = rs.Fields(QStringLiteral("mm")).Value();
        if (!mm.isNull())
            stored = isHashedPassword(mm.toString()) ? mm.toString() : storedForm(mm.toString());
    }
    deleteRows(id);
    insertRows(id, name, stored, levels);
    t.commit();
    return true;
}

void UserStore::remove(int id) const
{
    Transaction t(m_cn);
    deleteRows(id);
    t.commit();
}

UserStore::Levels UserStore::levels(int id) const
{
    Levels out{};
    Recordset rs;
    rs.Open(QStringLiteral("select qx_qx.mkdh, qx_qx.qyz from qx_yh, qx_qx "
                           "where qx_qx.yhid=qx_yh.yhid and qx_yh.yhid=? order by qx_qx.mkdh"),
            m_cn, platform::ado::adOpenKeyset, platform::ado::adLockOptimistic, -1, {id});
    for (; !rs.isEOF(); rs.MoveNext()) {
        const int code = rs.Fields(QStringLiteral("mkdh")).Value().toInt();
        if (code >= 1 && code <= kModuleCount)
            out[code - 1] = qint16(rs.Fields(QStringLiteral("qyz")).Value().toInt());
    }
    return out;
}

void UserStore::deleteRows(int id) const
{
    m_cn.Execute(QStringLiteral("delete from qx_yh where yhid=?"), {id});
    m_cn.Execute(QStringLiteral("delete from qx_qx where yhid=?"), {id});
}

void UserStore::insertRows(int id, const QString &name, const QString &storedPassword, const Levels &levels) const
{
    Recordset user;
    user.Open(QStringLiteral("select * from qx_yh where 1=0"), m_cn, platform::ado::adOpenKeyset,
              platform::ado::adLockOptimistic);
    user.AddNew();
    user.Fields(QStringLiteral("yhid")).setValue(id);
    user.Fields(QStringLiteral("yhm")).setValue(storableText(name, Blanks::Trimmed));
    user.Fields(QStringLiteral("mm")).setValue(storedPassword.isNull() ? QVariant() : QVariant(storedPassword));
    user.Update();

    Recordset rights;
    rights.Open(QStringLiteral("select * from qx_qx where 1=0"), m_cn, platform::ado::adOpenKeyset,
                platform::ado::adLockOptimistic);
    for (int code = 1; code <= kModuleCount; ++code) {
        rights.AddNew();
        rights.Fields(QStringLiteral("yhid")).setValue(id);
        rights.Fields(QStringLiteral("mkdh")).setValue(code);
        rights.Fields(QStringLiteral("qyz")).setValue(levels[code - 1]);
        rights.Update();
    }
}

} // namespace pelora
