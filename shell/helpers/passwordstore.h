#pragma once
// The password store: reading and changing a user's password in qx_yh.mm,
// kept in the stored form of passwordhash.h.

#include <QString>

namespace pelora {

enum class MmLookup { Found, NoRow, Failed };

// The stored password of the user (trimmed), or empty text. `lookup` tells
// a missing row from a failed lookup (error box shown; a Null password
// counts as a failed lookup).
QString Get_Mm(const QString &user, MmLookup *lookup = nullptr);

// After a successful sign-in: a row that still holds the plain password is
// given its hash. Only a row still holding exactly that plain text is
// changed, so a password changed meanwhile at another desk stays. A failure
// is not the user's concern (the sign-in stands) and is left for the next.
void Upgrade_Mm(const QString &user, const QString &stored);

// 0 old password wrong or no such user, 1 new and confirmation differ,
// 2 changed, 3 the update failed after its error box.
int Change_Mm(const QString &oldPassword, const QString &newPassword, const QString &confirm, const QString &user);

} // namespace pelora
