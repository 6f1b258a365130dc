#pragma once
// Mail through SMTP: the server the program's settings name (group "mail/":
// host, port, tls, sender, timeout, addresses), the login from the user's
// ~/.netrc or typed for one send, one message with one file attached.
// Nothing here shows a window; failures are VelliumErrors with a Chinese
// sentence.

#include <QString>
#include <QStringList>

namespace vellium::mail {

// The server settings, read from QSettings("Pelora", "Pelora").
struct ServerSettings {
    QString host;
    int port = 25;
    // "none", "starttls" (required) or "ssl" (TLS from the start).
    QString tls = QStringLiteral("starttls");
    QString sender;
    int timeoutSeconds = 60;
};
ServerSettings readServerSettings();

// One entry of the address book: "名字 <a@b.cn>" or a bare address.
struct AddressEntry {
    QString displayName;
    QString address;
};
AddressEntry parseAddressEntry(const QString &entry);
// The address book the settings keep (mail/addresses), in their order.
QList<AddressEntry> addressBook();

// The recipients of an address text: its parts between ";", blank parts
// skipped, each trimmed; a part with "@" is an address, any other a
// display name looked up in the book. The same recipient is taken once.
// Raises when a name is not in the book or an address is malformed.
QStringList resolveRecipients(const QString &addressText, const QList<AddressEntry> &book);

struct Message {
    QStringList recipients;
    QString subject;
    QString text;
    QString attachmentPath; // empty: no attachment
    QString attachmentName;
};

// A login typed for one send; empty: the ~/.netrc entry of the host, if any.
struct Login {
    QString user;
    QString password;
};

// Sends the message, blocking the calling thread until the server has
// answered or the settings' timeout has passed. Safe to call on a worker
// thread. Raises on failure.
void send(const ServerSettings &server, const Message &message, const Login &login);

// The subject as an RFC 2047 header word (UTF-8, base64).
QByteArray encodedHeaderText(const QString &text);

} // namespace vellium::mail
