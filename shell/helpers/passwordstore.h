#pragma once
// The password store. Passwords are kept in qx_yh.mm
// as salted Argon2id hashes that cannot be read back; rows that still hold
// a plain password (older databases) are compared as they stand.

#include "shell/helpers/levels.h"

#include <QString>

namespace pelora {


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
