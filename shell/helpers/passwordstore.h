#pragma once
// Permission levels and the password store. Passwords are kept in qx_yh.mm
// as salted Argon2id hashes that cannot be read back; rows that still hold
// a plain password (older databases) are compared as they stand.

#include <QString>

namespace pelora {

// The reserved administrator: level 2 for every module, the only user who
// manages users and permissions.
inline const QString kAdminUser = QStringLiteral("系统管理员");

// Level 0, 1 or 2 of the user for a module code; 2 for the administrator
// without asking the database; 0 after the error box when the query fails.
qint16 Get_Qx(int code, const QString &user);

enum class MmLookup { Found, NoRow, Failed };

// The stored password of the user (trimmed), or empty text. `lookup` tells
// a missing row from a failed lookup (error box shown; a Null password
// counts as a failed lookup).
QString Get_Mm(const QString &user, MmLookup *lookup = nullptr);

// 0 old password wrong or no such user, 1 new and confirmation differ,
// 2 changed, 3 the update failed after its error box.
int Change_Mm(const QString &oldPassword, const QString &newPassword, const QString &confirm, const QString &user);

// The stored form of a password (trimmed first). Throws std::runtime_error
// when the hashing library fails (out of memory).
QString hashPassword(const QString &password);
// Whether a typed password matches a stored one, hashed or plain; both
// sides trimmed, exact and case-sensitive.
bool passwordMatches(const QString &typed, const QString &stored);
bool isHashedPassword(const QString &stored);

} // namespace pelora
