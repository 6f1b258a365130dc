/*
 * Reads, upgrades and changes the password kept in qx_yh.mm, leaving hashing and comparison to the
 * passwordhash functions. Get_Mm hands back the stored text trimmed, the form Upgrade_Mm needs as
 * its second argument, since its update matches on that text. Change_Mm does its own read and
 * depends on neither.
 */
#include "shell/helpers/passwordstore.h"

#include "shell/helpers/module1.h"
#include "shell/helpers/passwordhash.h"

#include "platform/ado.h"

#include <stdexcept>

using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

QString Get_Mm(const QString &user, MmLookup *lookup)
{
    MmLookup dummy;
    MmLookup &result = lookup ? *lookup : dummy;
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select mm from qx_yh where yhm=?"), cnMain(), platform::ado::adOpenKeyset,
                platform::ado::adLockOptimistic, -1, {user});
        if (rs.RecordCount() == 0) {
            result = MmLookup::NoRow;
            return QString();
        }
        const QVariant mm = rs.Fields(0).Value();
        // Thrown inside the try so that a Null goes through the same handler as a database
        // failure: error box, Failed, empty text.
        if (mm.isNull())
            throw Error(QStringLiteral("无效使用 Null"), 94);
        result = MmLookup::Found;
        return mm.toString().trimmed();
    } catch (const Error &e) {
        ShowDbError(e);
        result = MmLookup::Failed;
        return QString();
    }
}

void Upgrade_Mm(const QString &user, const QString &stored)
{
    // A row already hashed is left alone; hashing it again would make the hash text itself the
    // password.
    if (stored.isEmpty() || isHashedPassword(stored))
        return;
    try {
        // The row is compared trimmed, as Get_Mm read it.
        cnMain().Execute(QStringLiteral("update qx_yh set mm=? where yhm=? and trim(mm)=?"),
                         {hashPassword(stored), user, stored});
    } catch (const Error &) {
    } catch (const std::exception &) {
    }
}

int Change_Mm(const QString &oldPassword, const QString &newPassword, const QString &confirm, const QString &user)
{
    QVariant stored;
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select mm from qx_yh where yhm=?"), cnMain(), platform::ado::adOpenKeyset,
                platform::ado::adLockOptimistic, -1, {user});
        if (rs.RecordCount() == 0)
            return 0;
        stored = rs.Fields(0).Value();
    } catch (const Error &e) {
        ShowDbError(e);
        return 0;
    }
    // A Null password matches nothing, not even an empty old password, which would otherwise equal
    // its empty text.
    if (stored.isNull() || !passwordMatches(oldPassword, stored.toString()))
        return 0;
    if (confirm.trimmed() != newPassword.trimmed())
        return 1;
    try {
        const QString hashed = hashPassword(newPassword);
        // No row updated means the user is gone since the read above, which answers 0 like an
        // unknown user.
        const qlonglong n = cnMain().Execute(QStringLiteral("update qx_yh set mm=? where yhm=?"), {hashed, user});
        return n > 0 ? 2 : 0;
    } catch (const Error &e) {
        ShowDbError(e);
        return 3;
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
        return 3;
    }
}

} // namespace pelora
