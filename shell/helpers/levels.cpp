/*
 * Looks up a user's permission level for a module by joining the user and permission tables,
 * answering for the administrator before any query runs.
 */
#include "shell/helpers/levels.h"

#include "shell/helpers/module1.h"

#include "platform/ado.h"

namespace pelora {

using platform::ado::Error;
using platform::ado::Recordset;

qint16 Get_Qx(int code, const QString &user)
{
    if (user == kAdminUser)
        return 2;
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select qx_qx.qyz from qx_yh, qx_qx where qx_qx.yhid=qx_yh.yhid "
                               "and qx_qx.mkdh=%1 and qx_yh.yhm=?")
                    .arg(code),
                cnMain(), platform::ado::adOpenKeyset, platform::ado::adLockOptimistic, -1, {user.trimmed()});
        if (rs.RecordCount() == 0)
            return 0;
        // A Null or non-numeric value converts to 0, the same answer as a missing row or a failed
        // query.
        return qint16(rs.Fields(0).Value().toInt());
    } catch (const Error &e) {
        ShowDbError(e);
        return 0;
    }
}

} // namespace pelora
