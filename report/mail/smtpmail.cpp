/*
 * Sends a mail with an optional attachment over SMTP through libcurl, and reads the server
 * settings and address book it needs from QSettings. The usual path is readServerSettings, then
 * resolveRecipients with the list from addressBook, then send, which checks its input again before
 * it connects. Failures are thrown as VelliumError with one common code, so the text alone tells
 * them apart. send blocks until the transfer ends and touches no widgets, so it can run on a
 * worker thread.
 */
#include "report/mail/smtpmail.h"

#include "report/common/errors.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace vellium::mail {

namespace {

constexpr int ErrMail = int(0x80004005);

// The [[noreturn]] matters in send(): the cases of its switch end in fail() without a break.
[[noreturn]] void fail(const QString &text) { throw VelliumError(ErrMail, text); }

// Headers and envelope take no line breaks or angle brackets from what the
// user typed, so a typed text cannot add headers or recipients.
bool plainAddress(const QString &address)
{
    // Something must stand on both sides of the last "@", but no dot is asked for:
    // "root@localhost" passes, while "@host" and "Bo <a@b>" do not.
    static const QRegularExpression pattern(QStringLiteral("^[^\\s<>,;\"()\\x00-\\x1f\\x7f]+@[^\\s<>,;\"()@\\x00-\\x1f\\x7f]+$"));
    return pattern.match(address).hasMatch();
}

// Each break character becomes its own blank, so "a\r\nb" ends up with two blanks between the
// letters.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Global initialization is not thread-safe in every libcurl build, and curl_easy_init would
// trigger it implicitly, so it runs once here, ahead of the first handle.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns the curl objects of one send, so they are released on return and also when fail() throws
// halfway. The free functions accept null, which covers members not yet filled. It must not be
// copied, as two owners would free the same lists.
struct Easy {
    CURL *handle = curl_easy_init();
    curl_mime *mime = nullptr;
    curl_slist *recipients = nullptr;
    curl_slist *headers = nullptr;
    ~Easy()
    {
        curl_slist_free_all(recipients);
        curl_slist_free_all(headers);
        curl_mime_free(mime);
        curl_easy_cleanup(handle);
    }
};

} // namespace

ServerSettings readServerSettings()
{
    QSettings settings(QStringLiteral("Pelora"), QStringLiteral("Pelora"));
    settings.beginGroup(QStringLiteral("mail"));
    ServerSettings server;
    server.host = settings.value(QStringLiteral("host")).toString().trimmed();
    // Read before the port because it decides the default: "ssl" gives 465, anything else 25.
    // Trimming and lower case make " SSL" count as "ssl".
    server.tls = settings.value(QStringLiteral("tls"), server.tls).toString().trimmed().toLower();
    server.port = settings.value(QStringLiteral("port"), server.tls == u"ssl" ? 465 : 25).toInt();
    server.sender = settings.value(QStringLiteral("sender")).toString().trimmed();
    server.timeoutSeconds = settings.value(QStringLiteral("timeout"), server.timeoutSeconds).toInt();
    // Also catches a text that is no number, which toInt() turns into 0. libcurl takes a timeout
    // of 0 as no limit at all.
    if (server.timeoutSeconds <= 0)
        server.timeoutSeconds = 60;
    return server;
}

AddressEntry parseAddressEntry(const QString &entry)
{
    const QString text = entry.trimmed();
    // The last "<" counts, so a name may contain one itself. For "Bo <a@b>" open is 3 and the size
    // 8, so the address is the 3 characters from position 4, "a@b", and the name "Bo". Without
    // brackets the text serves as both.
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && text.endsWith(QLatin1Char('>'))) {
        const QString address = text.mid(open + 1, text.size() - open - 2).trimmed();
        const QString name = text.left(open).trimmed();
        return {name.isEmpty() ? address : name, address};
    }
    return {text, text};
}

// The settings are read anew on each call; a missing key gives an empty list.
QList<AddressEntry> addressBook()
{
    QSettings settings(QStringLiteral("Pelora"), QStringLiteral("Pelora"));
    QList<AddressEntry> book;
    for (const QString &entry : settings.value(QStringLiteral("mail/addresses")).toStringList()) {
        if (!entry.trimmed().isEmpty())
            book << parseAddressEntry(entry);
    }
    return book;
}

// A part with an "@" is taken as an address, any other must equal a display name exactly, and the
// first match wins. With Bo listed as b@c, "Bo; a@b;;a@b;" gives b@c and a@b: blank parts and
// repeats are dropped. One bad part fails the whole call.
QStringList resolveRecipients(const QString &addressText, const QList<AddressEntry> &book)
{
    QStringList out;
    for (const QString &raw : addressText.split(QLatin1Char(';'))) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        QString address;
        if (part.contains(QLatin1Char('@'))) {
            address = part;
        } else {
            for (const AddressEntry &entry : book) {
                if (entry.displayName == part) {
                    address = entry.address;
                    break;
                }
            }
            if (address.isEmpty())
                fail(QStringLiteral("地址簿中没有收件人“%1”。").arg(part));
        }
        if (!plainAddress(address))
            fail(QStringLiteral("收件人地址“%1”不正确。").arg(address));
        if (!out.contains(address))
            out << address;
    }
    return out;
}

QByteArray encodedHeaderText(const QString &text)
{
    const QByteArray utf8 = oneLine(text).toUtf8();
    bool ascii = true;
    // The cast keeps bytes above 0x7f from counting as negative where char is signed.
    for (char c : utf8)
        ascii = ascii && uchar(c) >= 0x20 && uchar(c) < 0x7f;
    // Plain text containing "=?" is encoded too, or a mail reader could take it for an encoded
    // word. As an example, "é" becomes "=?UTF-8?B?w6k=?=".
    if (ascii && !utf8.contains("=?"))
        return utf8;
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

void send(const ServerSettings &server, const Message &message, const Login &login)
{
    // These checks need no network, so a wrong setting or missing file is reported before a
    // connection is tried.
    if (server.host.isEmpty())
        fail(QStringLiteral("没有设置邮件服务器，请在系统设置中填写邮件服务器。"));
    if (!plainAddress(server.sender))
        fail(QStringLiteral("系统设置中的发件人地址“%1”不正确。").arg(server.sender));
    if (message.recipients.isEmpty())
        fail(QStringLiteral("请输入收件人。"));
    if (!message.attachmentPath.isEmpty() && !QFileInfo(message.attachmentPath).isReadable())
        fail(QStringLiteral("无法读取要发送的文件“%1”。").arg(message.attachmentPath));

    initCurl();
    Easy easy;
    if (!easy.handle)
        fail(QStringLiteral("邮件发送失败：无法初始化邮件组件。"));
    CURL *c = easy.handle;
    const QByteArray scheme = server.tls == u"ssl" ? "smtps" : "smtp";
    const QByteArray url = scheme + "://" + server.host.toUtf8() + ":" + QByteArray::number(server.port);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (server.tls == u"starttls")
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Connecting gets at most 30 seconds of the total: a timeout of 60 allows 30 for it, a timeout
    // of 10 allows 10.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(qMin(server.timeoutSeconds, 30)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(server.timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    const QByteArray user = login.user.toUtf8();
    QByteArray password = login.password.toUtf8();
    // With no user typed neither option is set, a typed password is ignored, and libcurl looks for
    // the login in ~/.netrc.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray from = "<" + server.sender.toUtf8() + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    QByteArrayList to;
    for (const QString &recipient : message.recipients) {
        const QByteArray rcpt = "<" + recipient.toUtf8() + ">";
        // The list keeps its own copy of the text, so rcpt may go at the end of the round. These
        // envelope entries decide who gets the mail; the "To:" header below is only shown to the
        // reader.
        easy.recipients = curl_slist_append(easy.recipients, rcpt.constData());
        to << rcpt;
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, easy.recipients);

    const QByteArrayList headers = {
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + from,
        "To: " + to.join(", "),
        "Subject: " + encodedHeaderText(message.subject),
    };
    for (const QByteArray &header : headers)
        easy.headers = curl_slist_append(easy.headers, header.constData());
    // libcurl keeps only the pointer to a list, so easy must hold both lists until the transfer is
    // over.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, easy.headers);

    easy.mime = curl_mime_init(c);
    curl_mimepart *body = curl_mime_addpart(easy.mime);
    const QByteArray text = message.text.toUtf8();
    curl_mime_data(body, text.constData(), size_t(text.size()));
    curl_mime_type(body, "text/plain; charset=UTF-8");
    // Base64 carries UTF-8 text and binary files through servers that pass only 7-bit characters.
    curl_mime_encoder(body, "base64");
    if (!message.attachmentPath.isEmpty()) {
        curl_mimepart *file = curl_mime_addpart(easy.mime);
        const QByteArray path = QFile::encodeName(message.attachmentPath);
        // The file may have vanished since the check at the top, so the result is tested as well.
        if (curl_mime_filedata(file, path.constData()) != CURLE_OK)
            fail(QStringLiteral("无法读取要发送的文件“%1”。").arg(message.attachmentPath));
        const QByteArray name = oneLine(message.attachmentName).toUtf8();
        // Has to follow curl_mime_filedata, which sets a file name of its own from the path.
        curl_mime_filename(file, name.constData());
        curl_mime_type(file, "application/octet-stream");
        curl_mime_encoder(file, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, easy.mime);

    // Zero-filled because libcurl may fail without writing a text; errors[0] then sends the
    // message below to the general curl_easy_strerror wording.
    char errors[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    const CURLcode result = curl_easy_perform(c);
    // The typed password lives no longer than the send.
    password.fill('\0');
    switch (result) {
    case CURLE_OK:
        return;
    case CURLE_OPERATION_TIMEDOUT:
        fail(QStringLiteral("邮件服务器 %1 在 %2 秒内没有应答，邮件没有发出。").arg(server.host).arg(server.timeoutSeconds));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        fail(QStringLiteral("无法连接邮件服务器 %1:%2，邮件没有发出。").arg(server.host).arg(server.port));
    case CURLE_LOGIN_DENIED:
        fail(QStringLiteral("邮件服务器拒绝了登录，请检查用户名和密码。"));
    default:
        break;
    }
    const QString detail = errors[0] ? QString::fromLocal8Bit(errors) : QString::fromLatin1(curl_easy_strerror(result));
    fail(QStringLiteral("邮件发送失败：%1").arg(detail));
}

} // namespace vellium::mail
