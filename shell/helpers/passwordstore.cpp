#include "shell/helpers/passwordstore.h"
#include "shell/helpers/module1.h"

#include "platform/msgbox.h"

#include <sodium.h>
#include <stdexcept>

using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

namespace {

void ensureSodium()
{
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
        if (mm.isNull())
            throw Error(QStringLiteral("无效使用 Null"), 94);
        result = MmLookup::Found;
        return mm.toString().trimmed();
    } catch (const Error &e) {
        ShowErrorBox(e.description());
        result = MmLookup::Failed;
        return QString();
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
        ShowErrorBox(e.description());
        return 0;
    }
    if (stored.isNull() || !passwordMatches(oldPassword, stored.toString()))
        return 0;
    if (confirm.trimmed() != newPassword.trimmed())
        return 1;
    try {
        const QString hashed = hashPassword(newPassword);
        const qlonglong n = cnMain().Execute(QStringLiteral("update qx_yh set mm=? where yhm=?"), {hashed, user});
        return n > 0 ? 2 : 0;
    } catch (const Error &e) {
        ShowErrorBox(e.description());
        return 3;
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
        return 3;
    }
}

} // namespace pelora
