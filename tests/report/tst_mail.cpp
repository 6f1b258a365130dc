// The mail dialog against an SMTP sink the test runs on the loopback: the
// recipients of the address text, the address book, the message and the
// exported file as the server receives them, the login from ~/.netrc or the
// dialog, and a failed send that keeps the dialog open.

#include "platform/msgbox.h"
#include "report/common/grpmain.h"
#include "report/controls/outputs.h"
#include "report/controls/report.h"
#include "report/mail/mailform.h"
#include "report/mail/smtpmail.h"
#include "tst_mail_sink.h"
#include "tst_report_fixtures.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vellium;
using fixtures::descriptionOf;
using mailsink::parse;
using mailsink::Received;

namespace {

// The export's stand-in: writes the file the mail must carry.
class FakeExport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *RepNew MEMBER repNew)
public:
    // Sets the global export file name first, then writes the bytes. An empty path plays an export
    // that produced no file: the name is left empty and nothing is written.
    Q_INVOKABLE void Export()
    {
        ExportFileName() = path;
        if (path.isEmpty())
            return;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    QObject *repNew = nullptr;
    // Path and bytes are static because the output maker creates the object itself and the tests
    // never hold it. They set the file here beforehand, and init() restores both for each test.
    inline static QString path;
    inline static QByteArray bytes;
};

} // namespace

// A fresh local SMTP sink in each sending test records what arrives, while settings, home
// directory and exported file live in one temporary directory. Modal dialogs block the test, so
// the code that fills them is queued on a timer before the blocking call. Message box texts
// collect in m_messages.
class TstMail : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_messages;

    // Writes one key of the mail group. It relies on initTestCase() having moved the settings path
    // into the temporary directory.
    static void setMail(const QString &key, const QVariant &value)
    {
        QSettings(QStringLiteral("Pelora"), QStringLiteral("Pelora")).setValue(QStringLiteral("mail/") + key, value);
    }

    // Points the mail settings at a running sink, whose port is known only once it exists. Call it
    // after init(), which clears the group, and before a test changes single keys.
    void useSink(const SmtpSink &sink)
    {
        setMail(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        setMail(QStringLiteral("port"), sink.port());
        setMail(QStringLiteral("tls"), QStringLiteral("none"));
        setMail(QStringLiteral("sender"), QStringLiteral("office@pelora.cn"));
    }

    // Runs `fill` on the mail dialog once it is shown modal.
    static void whenShown(std::function<void(MailForm *)> fill)
    {
        // The zero timer fires inside the event loop of the modal dialog, so this must be called
        // before the dialog opens. If another widget or none is modal by then, `fill` is skipped.
        // Whatever `fill` captures by reference has to live until the timer has fired.
        QTimer::singleShot(0, [fill] {
            if (auto *form = qobject_cast<MailForm *>(QApplication::activeModalWidget()))
                fill(form);
        });
    }

private slots:
    void initTestCase()
    {
        // Must come before the first QSettings object, since objects made earlier keep their old
        // location. It keeps the test out of the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
        // ~/.netrc is looked up in this home.
        qputenv("HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
        QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        setOutputMaker(OutputClass::ClsExport, [] { return new FakeExport; });
        // Records the text and answers 1 for each box, so no test waits for a click. An empty
        // m_messages afterwards shows that no box was raised.
        platform::setMsgBoxHook([this](const platform::MsgBoxCall &call) {
            m_messages << call.text;
            return 1;
        });
    }

    void init()
    {
        m_messages.clear();
        // Removes the whole group so that host, port or sender of the previous test cannot carry
        // over; the address book is then written anew. It has two named entries and one bare
        // address, and the tests rely on that order.
        QSettings(QStringLiteral("Pelora"), QStringLiteral("Pelora")).remove(QStringLiteral("mail"));
        setMail(QStringLiteral("addresses"), QStringList{QStringLiteral("张三 <zs@pelora.cn>"), QStringLiteral("李四 <ls@pelora.cn>"),
                                                          QStringLiteral("cw@pelora.cn")});
        // A login file left by the login test would otherwise be found by the tests after it.
        QFile::remove(m_dir.filePath(QStringLiteral("home/.netrc")));
        FakeExport::path = m_dir.filePath(QStringLiteral("三月租金.txt"));
        FakeExport::bytes.clear();
        // The 600 bytes run twice through 0 to 255 and then on to 87. They include zero bytes,
        // line ends and bytes above 127, so damage done by the mail encoding would show in the
        // comparison.
        for (int i = 0; i < 600; ++i)
            FakeExport::bytes.append(char(i % 256));
    }

    void recipientsOfTheAddressText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("error");
        QTest::newRow("address and name") << "a@x.cn;张三;" << QStringList{"a@x.cn", "zs@pelora.cn"} << "";
        // Parts are trimmed, blank ones dropped and repeats sent once, so five separators leave a
        // single address.
        QTest::newRow("blank parts and a repeat") << ";;  ;a@x.cn; a@x.cn ;" << QStringList{"a@x.cn"} << "";
        QTest::newRow("letter case counts") << "A@x.cn;a@x.cn" << QStringList{"A@x.cn", "a@x.cn"} << "";
        QTest::newRow("bare address in the book") << "cw@pelora.cn" << QStringList{"cw@pelora.cn"} << "";
        QTest::newRow("unknown name") << "王五;" << QStringList{} << "地址簿中没有收件人“王五”。";
        // A line break inside an address would begin a new line in the SMTP dialogue, so the whole
        // part is refused and nobody receives the mail. The message quotes the part unchanged.
        QTest::newRow("header in an address") << "a@x.cn>\r\nRCPT TO:<b@y.cn;" << QStringList{}
                                              << "收件人地址“a@x.cn>\r\nRCPT TO:<b@y.cn”不正确。";
    }

    void recipientsOfTheAddressText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, recipients);
        QFETCH(QString, error);
        // Stays empty when resolveRecipients throws, because the assignment is never reached; the
        // error rows therefore expect an empty list.
        QStringList got;
        QCOMPARE(descriptionOf([&] { got = mail::resolveRecipients(text, mail::addressBook()); }), error);
        QCOMPARE(got, recipients);
    }

    void reportMailSendsTheExportedFile()
    {
        SmtpSink sink;
        useSink(sink);
        Report report;
        QString boxAfterSend;
        whenShown([&](MailForm *form) {
            form->addressBox()->setText(QStringLiteral("a@x.cn;张三"));
            form->subjectBox()->setText(QStringLiteral("  三月租金 "));
            form->noteBox()->setPlainText(QStringLiteral("  请查收。\n谢谢 "));
            form->sendButton()->click();
            // The send has finished when click() returns, and the form can still be read here. The
            // box now shows the address text with a closing semicolon added.
            boxAfterSend = form->addressBox()->text();
        });
        report.Mail();
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(boxAfterSend, QStringLiteral("a@x.cn;张三;"));
        QCOMPARE(sink.sessions.size(), 1);
        const SmtpSink::Session &session = sink.sessions.first();
        QCOMPARE(session.from, QStringLiteral("office@pelora.cn"));
        QCOMPARE(session.recipients, (QStringList{QStringLiteral("a@x.cn"), QStringLiteral("zs@pelora.cn")}));
        const Received mail = parse(session.data);
        QCOMPARE(mail.subject, QStringLiteral("三月租金"));
        QCOMPARE(mail.to, QStringLiteral("<a@x.cn>, <zs@pelora.cn>"));
        // The two leading blanks arrive as one and the trailing blank is gone, while the line
        // break inside the note is kept. The subject loses its outer blanks altogether.
        QCOMPARE(mail.text, QStringLiteral(" 请查收。\n谢谢"));
        // The attachment goes under the full path of the exported file, not just its last part.
        QCOMPARE(mail.fileName, FakeExport::path);
        QCOMPARE(mail.file, FakeExport::bytes);
    }

    void noExportNoDialog()
    {
        SmtpSink sink;
        useSink(sink);
        FakeExport::path.clear();
        bool shown = false;
        // Should the dialog appear after all, Cancel ends it, so the test fails on the flag
        // instead of waiting forever.
        whenShown([&](MailForm *form) {
            shown = true;
            form->cancelButton()->click();
        });
        Report report;
        report.Mail();
        // Mail() may return without running an event loop, which leaves the timer pending. Running
        // it here gives a dialog the chance to be noticed and keeps the callback from firing after
        // `shown` has gone out of scope.
        QCoreApplication::processEvents();
        QVERIFY(!shown);
        QCOMPARE(sink.sessions.size(), 0);
    }

    void signOnNeedsServerAndSender_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("error");
        QTest::newRow("server") << "host" << "没有设置邮件服务器，请在系统设置中填写邮件服务器。";
        QTest::newRow("sender") << "sender" << "没有设置发件人地址，请在系统设置中填写发件人。";
    }

    void signOnNeedsServerAndSender()
    {
        QFETCH(QString, missing);
        QFETCH(QString, error);
        SmtpSink sink;
        useSink(sink);
        // Blanks one setting after useSink() has filled them all, so the error can come only from
        // that one. The error leaves Mail() itself, before a dialog needs an answer.
        setMail(missing, QString());
        Report report;
        QCOMPARE(descriptionOf([&] { report.Mail(); }), error);
    }

    void addressBookAppendsPickedNames()
    {
        SmtpSink sink;
        useSink(sink);
        MailForm form;
        form.show();
        form.addressBox()->setText(QStringLiteral("a@x.cn;"));
        QStringList offered;
        // Queues the answer for the address book, which runs modal inside the click that opens it.
        // It ticks the first and third entry both times and differs only in how it closes, so the
        // first round proves that a cancelled choice changes nothing.
        const auto pick = [&offered](bool accept) {
            QTimer::singleShot(0, [&offered, accept] {
                auto *book = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!book)
                    return;
                QCOMPARE(book->windowTitle(), QStringLiteral("选择收件人："));
                auto *list = book->findChild<QListWidget *>();
                // Emptied on each round; otherwise the second one would list the three entries
                // twice.
                offered.clear();
                for (int i = 0; i < list->count(); ++i)
                    offered << list->item(i)->text();
                list->item(0)->setCheckState(Qt::Checked);
                list->item(2)->setCheckState(Qt::Checked);
                accept ? book->accept() : book->reject();
            });
        };
        pick(false);
        form.addressButton()->click();
        QCOMPARE(form.addressBox()->text(), QStringLiteral("a@x.cn;"));
        pick(true);
        form.addressButton()->click();
        QCOMPARE(offered, (QStringList{QStringLiteral("张三 <zs@pelora.cn>"), QStringLiteral("李四 <ls@pelora.cn>"),
                                       QStringLiteral("cw@pelora.cn")}));
        // Entries with a name are added by name and the bare one by its address. They follow the
        // text already in the box, each with a semicolon.
        QCOMPARE(form.addressBox()->text(), QStringLiteral("a@x.cn;张三;cw@pelora.cn;"));
        // Escape does not end the dialog; only its buttons do.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
    }

    void failedSendKeepsTheDialog()
    {
        quint16 closedPort = 0;
        {
            // The inner sink is used only to obtain a port that was free a moment ago. It closes
            // at the end of the block, so a connection to that port is refused.
            SmtpSink gone;
            closedPort = gone.port();
        }
        SmtpSink sink;
        useSink(sink);
        // Has to follow useSink(), which writes the port of the live sink.
        setMail(QStringLiteral("port"), closedPort);
        // The form is opened directly here, without Report::Mail() and its export, so the test
        // sets the file name that the form sends.
        ExportFileName() = FakeExport::path;
        MailForm form;
        form.show();
        form.addressBox()->setText(QStringLiteral("a@x.cn"));
        form.subjectBox()->setText(QStringLiteral("租金"));
        form.sendButton()->click();
        QCOMPARE(m_messages, QStringList{QStringLiteral("无法连接邮件服务器 127.0.0.1:%1，邮件没有发出。").arg(closedPort)});
        QVERIFY(form.isVisible());
        // A result of 0 together with the visible window shows that the dialog was not accepted.
        // The entered subject is kept for another try, and the wait cursor must be gone after a
        // failure too.
        QCOMPARE(form.result(), 0);
        QCOMPARE(form.subjectBox()->text(), QStringLiteral("租金"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void loginFromNetrcOrTheDialog_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("login");
        // User and password are joined by a zero byte, so the length is given explicitly; without
        // it the text would end at that byte. The first row counts 6 + 1 + 6 = 13, the second 5 +
        // 1 + 4 = 10.
        QTest::newRow("netrc") << "" << "" << QByteArray("office\0s3cret", 13);
        QTest::newRow("typed") << "clerk" << "pw-1" << QByteArray("clerk\0pw-1", 10);
    }

    void loginFromNetrcOrTheDialog()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QByteArray, login);
        // This sink asks for a login, unlike those of the other tests. The netrc file exists in
        // both rows and its machine matches the host from useSink(), so the second row also proves
        // that a typed login wins over the file.
        SmtpSink sink(true);
        useSink(sink);
        QFile netrc(m_dir.filePath(QStringLiteral("home/.netrc")));
        QVERIFY(netrc.open(QIODevice::WriteOnly));
        netrc.write("machine 127.0.0.1 login office password s3cret\n");
        netrc.close();
        ExportFileName() = FakeExport::path;
        QFile file(FakeExport::path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(FakeExport::bytes);
        // Closing writes out the buffered bytes before the form reads the file.
        file.close();
        MailForm form;
        form.show();
        form.addressBox()->setText(QStringLiteral("a@x.cn;"));
        form.userBox()->setText(user);
        form.passwordBox()->setText(password);
        form.sendButton()->click();
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(sink.sessions.size(), 1);
        QCOMPARE(sink.sessions.first().login, login);
        // An empty note goes as one blank.
        QCOMPARE(parse(sink.sessions.first().data).text, QStringLiteral(" "));
        // The password is cleared from the box once the mail has gone.
        QVERIFY(form.passwordBox()->text().isEmpty());
        // Nothing of the login is kept in the settings.
        const QSettings settings(QStringLiteral("Pelora"), QStringLiteral("Pelora"));
        for (const QString &key : settings.allKeys())
            QVERIFY2(!settings.value(key).toString().contains(QStringLiteral("pw-1")), qPrintable(key));
    }
};

// The dialogs are widgets, so this test needs a full QApplication.
QTEST_MAIN(TstMail)
#include "tst_mail.moc"
