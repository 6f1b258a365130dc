#pragma once
// The stored form of passwords: salted Argon2id hashes that cannot be read
// back. A row that still holds a plain password (an older database) is
// compared as it stands. No database and no widgets here, so the database
// set-up stores the administrator's password with the same code.

#include <QString>

namespace pelora {

// The stored form of a password (trimmed first). Throws std::runtime_error
// when the hashing library fails (out of memory).
QString hashPassword(const QString &password);
// Whether a typed password matches a stored one, hashed or plain; both
// sides trimmed, exact and case-sensitive.
bool passwordMatches(const QString &typed, const QString &stored);
bool isHashedPassword(const QString &stored);

} // namespace pelora
