#pragma once
// Permission levels: what a user may do in a module, by the module's code.

#include <QString>

namespace pelora {

// The reserved administrator: level 2 for every module, the only user who
// manages users and permissions.
inline const QString kAdminUser = QStringLiteral("系统管理员");

// Level 0, 1 or 2 of the user for a module code; 2 for the administrator
// without asking the database; 0 after the error box when the query fails.
qint16 Get_Qx(int code, const QString &user);

} // namespace pelora
