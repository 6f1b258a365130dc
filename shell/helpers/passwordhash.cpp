/*
 * Turns passwords into self-describing Argon2id strings and checks typed ones against them through
 * libsodium. The form of the stored text decides how passwordMatches compares: by hash or as plain
 * text.
 */
#include "shell/helpers/passwordhash.h"

#include <sodium.h>
#include <stdexcept>

namespace pelora {

namespace {

void ensureSodium()
{
    // The static initialiser runs sodium_init once, on the first call; a result of 1, already
    // initialised, also counts as success.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

const char kHashPrefix[] = "$argon2";

} // namespace

bool isHashedPassword(const QString &stored)
{
    // A plain password is at most 8 bytes; a hash is far longer than that.
    return stored.startsWith(QLatin1String(kHashPrefix)) && stored.size() > 20;
}

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray pw = password.trimmed().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    // The string carries its own salt and cost limits, so verification needs nothing but this
    // text.
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString &typed, const QString &stored)
{
    const QString s = stored.trimmed();
    if (!isHashedPassword(s))
        return typed.trimmed() == s;
    ensureSodium();
    const QByteArray pw = typed.trimmed().toUtf8();
    const QByteArray hash = s.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), quint64(pw.size())) == 0;
}

} // namespace pelora
