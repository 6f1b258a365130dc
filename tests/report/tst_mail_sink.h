/*
 * Listens on a loopback port the system picks and drives each connection as a small state machine
 * from its socket's readyRead signal, so the test's event loop has to run before any reply goes
 * out. The lines of one connection fill one session, which joins the sink's list only when a lone
 * dot ends the message data. The parser knows nothing of sockets: it takes the raw bytes of such a
 * session, cuts them at the first blank line and then at the boundary marker, and sorts the parts
 * into text or attachment by their disposition.
 */
#pragma once
// An SMTP sink for the mail tests, run on the loopback by the test itself,
// and a reader that takes a received message apart.

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// Speaks enough SMTP to take one message per connection and keeps what it
// was given. Offering a login, it takes AUTH PLAIN and keeps what it got.
class SmtpSink : public QObject {
    Q_OBJECT
public:
    struct Session {
        QString from;
        QStringList recipients;
        QByteArray data;
        QByteArray login; // "user\0password"
    };

    explicit SmtpSink(bool offerLogin = false) : m_offerLogin(offerLogin)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is drained.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QList<Session> sessions;

private:
    void serve(QTcpSocket *socket)
    {
        // The handler below outlives this call and copies its captures, so the state sits behind
        // shared pointers and goes when the socket takes the handler with it.
        auto session = std::make_shared<Session>();
        auto inData = std::make_shared<bool>(false);
        auto awaitingLogin = std::make_shared<bool>(false);
        socket->write("220 sink ESMTP\r\n");
        connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
            // A read may bring half a line or several; an unfinished line stays buffered until the
            // next signal.
            while (socket->canReadLine()) {
                QByteArray line = socket->readLine();
                line.chop(line.endsWith("\r\n") ? 2 : 1);
                if (*inData) {
                    if (line == ".") {
                        *inData = false;
                        // The session is stored before the reply, so a client that has seen the
                        // 250 can count on the entry.
                        sessions << *session;
                        socket->write("250 queued\r\n");
                    } else {
                        // Undoes dot stuffing, "..x" becoming ".x", and puts back the line end
                        // chopped above, which the parser needs to find blank lines.
                        session->data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
                    }
                    continue;
                }
                if (*awaitingLogin) {
                    *awaitingLogin = false;
                    // The answer decodes to an empty identity, a NUL, the user, a NUL and the
                    // password; mid(1) drops the first NUL. "AHUAcA==" gives "u\0p".
                    session->login = QByteArray::fromBase64(line).mid(1);
                    socket->write("235 accepted\r\n");
                    continue;
                }
                const QByteArray verb = line.left(4).toUpper();
                if (verb == "EHLO")
                    socket->write(m_offerLogin ? "250-sink\r\n250 AUTH PLAIN\r\n" : "250 sink\r\n");
                else if (verb == "HELO" || verb == "RSET" || verb == "NOOP")
                    socket->write("250 ok\r\n");
                else if (verb == "AUTH") {
                    const QList<QByteArray> words = line.split(' ');
                    // Three words mean the credentials came with the command; with two, they are
                    // asked for and taken from the next line.
                    if (words.size() > 2) {
                        session->login = QByteArray::fromBase64(words.at(2)).mid(1);
                        socket->write("235 accepted\r\n");
                    } else {
                        *awaitingLogin = true;
                        socket->write("334 \r\n");
                    }
                } else if (verb == "MAIL") {
                    // For "MAIL FROM:<x>" the cut after the bracket leaves "x>", and chopped(1)
                    // leaves "x". The closing bracket must therefore end the line.
                    session->from = QString::fromUtf8(line.mid(line.indexOf('<') + 1).chopped(1));
                    socket->write("250 ok\r\n");
                } else if (verb == "RCPT") {
                    session->recipients << QString::fromUtf8(line.mid(line.indexOf('<') + 1).chopped(1));
                    socket->write("250 ok\r\n");
                } else if (verb == "DATA") {
                    *inData = true;
                    socket->write("354 go on\r\n");
                } else if (verb == "QUIT") {
                    socket->write("221 bye\r\n");
                    socket->disconnectFromHost();
                } else {
                    socket->write("502 no\r\n");
                }
            }
        });
    }

    QTcpServer m_server;
    // Changes only the EHLO reply; AUTH is answered either way.
    bool m_offerLogin;
};

namespace mailsink {

// A received message taken apart: its subject, its text and its attachment.
struct Received {
    QString subject;
    QString to;
    QString text;
    QString fileName;
    QByteArray file;
};

// Ignores the case of the name and returns the first match, or an empty array. It reads a single
// line, so a folded continuation is not included; trimmed() also drops the "\r" that splitting at
// "\n" leaves.
inline QByteArray headerValue(const QByteArray &headers, const QByteArray &name)
{
    for (const QByteArray &line : headers.split('\n')) {
        if (line.toLower().startsWith(name.toLower() + ":"))
            return line.mid(name.size() + 1).trimmed();
    }
    return QByteArray();
}

inline Received parse(const QByteArray &data)
{
    Received out;
    const qsizetype split = data.indexOf("\r\n\r\n");
    const QByteArray headers = data.left(split);
    QByteArray subject = headerValue(headers, "Subject");
    // Ten is the length of the encoded word's prefix, and the last two characters are its "?=".
    // This expects the whole subject to be one encoded word.
    if (subject.startsWith("=?UTF-8?B?"))
        subject = QByteArray::fromBase64(subject.mid(10).chopped(2));
    out.subject = QString::fromUtf8(subject);
    out.to = QString::fromUtf8(headerValue(headers, "To"));
    const QRegularExpressionMatch boundary = QRegularExpression(QStringLiteral("boundary=\"?([^\";\\r\\n]+)"))
                                                 .match(QString::fromLatin1(headerValue(headers, "Content-Type")));
    const QByteArray marker = "--" + boundary.captured(1).toLatin1();
    const QList<QByteArray> parts = [&] {
        QList<QByteArray> list;
        // The search starts after the headers, so the boundary named there is not taken for a
        // marker.
        qsizetype at = data.indexOf(marker, split);
        while (at >= 0) {
            // A part lies between two markers, so three markers give two parts and the closing one
            // only ends the last.
            const qsizetype next = data.indexOf(marker, at + marker.size());
            if (next < 0)
                break;
            list << data.mid(at + marker.size(), next - at - marker.size());
            at = next;
        }
        return list;
    }();
    for (const QByteArray &part : parts) {
        const qsizetype gap = part.indexOf("\r\n\r\n");
        const QByteArray partHeaders = part.left(gap);
        QByteArray body = part.mid(gap + 4);
        // Wrapped base64 loses its line breaks before decoding. Any other body keeps the line end
        // that stands before the next marker.
        if (headerValue(partHeaders, "Content-Transfer-Encoding").toLower() == "base64")
            body = QByteArray::fromBase64(body.simplified().replace(" ", ""));
        const QByteArray disposition = headerValue(partHeaders, "Content-Disposition");
        if (disposition.startsWith("attachment")) {
            const QRegularExpressionMatch name =
                QRegularExpression(QStringLiteral("filename=\"([^\"]*)\"")).match(QString::fromUtf8(disposition));
            out.fileName = name.captured(1);
            out.file = body;
        } else {
            // With several parts that are not attachments, the last one wins.
            out.text = QString::fromUtf8(body);
        }
    }
    return out;
}

} // namespace mailsink
