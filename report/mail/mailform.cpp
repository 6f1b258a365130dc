/*
 * Lets the user write a mail and sends it with the last exported file attached. The constructor
 * builds the fields and reads the server settings once into m_server, throwing when host or sender
 * is empty. pickAddresses adds names from the address book to the address box, and sendMail
 * resolves that text to addresses and runs mail::send on a worker thread while a local event loop
 * keeps the window painting. m_ending is set just before the dialog finishes, and closeEvent
 * refuses a close until then.
 */
#include "report/mail/mailform.h"

#include "platform/msgbox.h"
#include "platform/twips.h"
#include "report/common/errors.h"
#include "report/common/grpmain.h"
#include "report/controls/outputs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <exception>

namespace vellium {

namespace {

QRect twipsRect(int left, int top, int width, int height) { return platform::twipsRect(left, top, width, height); }

void hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }

// Override cursors form a stack, so one restore would undo only the latest hourglass(). The loop
// empties the stack, including cursors pushed by other code.
void normalPointer()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

QLabel *label(const QString &text, const QRect &place, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

} // namespace

// Without a parent the form attaches itself to the active window. The current flags are handed to
// setParent because the one-argument form resets them, which would turn the dialog into a child
// widget inside that window.
MailForm::MailForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    hourglass();
    // Kept over the window it was opened from, and out of the task bar.
    if (!parent && QApplication::activeWindow())
        setParent(QApplication::activeWindow(), windowFlags());
    setObjectName(QStringLiteral("Mail_Form"));
    setWindowTitle(QStringLiteral("电子邮件："));
    setModal(true);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    // Room below the note for the login of one send.
    setFixedSize(platform::twipsToPixels(4680, 5085));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 3, area.height() / 3);
    }

    label(QStringLiteral("地址 ："), twipsRect(210, 570, 1005, 285), this);
    m_txtAdress = new QLineEdit(this);
    m_txtAdress->setObjectName(QStringLiteral("txtAdress"));
    m_txtAdress->setGeometry(twipsRect(960, 480, 2685, 300));
    m_cmdAdress = new QPushButton(QStringLiteral("..."), this);
    m_cmdAdress->setObjectName(QStringLiteral("cmdAdress"));
    QFont dots(QStringLiteral("Times New Roman"));
    dots.setPointSizeF(9.75);
    dots.setBold(true);
    m_cmdAdress->setFont(dots);
    m_cmdAdress->setGeometry(twipsRect(3630, 480, 300, 300));
    label(QStringLiteral("主题 ："), twipsRect(210, 1050, 975, 300), this);
    m_txtSubject = new QLineEdit(this);
    m_txtSubject->setObjectName(QStringLiteral("txtSubject"));
    m_txtSubject->setGeometry(twipsRect(960, 960, 3075, 300));
    label(QStringLiteral("内容 ："), twipsRect(210, 1470, 1095, 300), this);
    m_txtNote = new QPlainTextEdit(this);
    m_txtNote->setObjectName(QStringLiteral("txtNote"));
    m_txtNote->setGeometry(twipsRect(240, 1800, 4212, 2052));
    m_txtNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    label(QStringLiteral("用户 ："), twipsRect(240, 4005, 700, 300), this);
    m_txtUser = new QLineEdit(this);
    m_txtUser->setObjectName(QStringLiteral("txtUser"));
    m_txtUser->setGeometry(twipsRect(900, 3960, 1400, 300));
    label(QStringLiteral("密码 ："), twipsRect(2400, 4005, 700, 300), this);
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_txtPassword->setGeometry(twipsRect(3060, 3960, 1392, 300));

    m_cmdSend = new QPushButton(QStringLiteral("发送"), this);
    m_cmdSend->setObjectName(QStringLiteral("cmdSend"));
    m_cmdSend->setGeometry(twipsRect(720, 4440, 1200, 300));
    m_cmdCancle = new QPushButton(QStringLiteral("取消"), this);
    m_cmdCancle->setObjectName(QStringLiteral("cmdCancle"));
    m_cmdCancle->setGeometry(twipsRect(2760, 4440, 1200, 300));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in one of the
    // line edits would then press one of these three.
    m_cmdSend->setAutoDefault(false);
    m_cmdCancle->setAutoDefault(false);
    m_cmdAdress->setAutoDefault(false);

    // sendMail rethrows what the send threw, and Qt does not support exceptions leaving a slot, so
    // the work is passed to showingErrors instead of being called directly.
    connect(m_cmdAdress, &QPushButton::clicked, this, [this] { showingErrors([this] { pickAddresses(); }); });
    connect(m_cmdSend, &QPushButton::clicked, this, [this] { showingErrors([this] { sendMail(); }); });
    connect(m_cmdCancle, &QPushButton::clicked, this, [this] {
        // Set before done() so that a close event raised while the dialog ends is let through.
        // reject() would not end it, being overridden to do nothing.
        m_ending = true;
        done(QDialog::Rejected);
    });

    // Signing on: the server must be known before anything is typed.
    try {
        // This copy serves the form for its whole life; settings changed while it is open take
        // effect with the next form. A throw here leaves the constructor, so the catch puts the
        // pointer back first.
        m_server = mail::readServerSettings();
        if (m_server.host.isEmpty())
            throw VelliumError(int(0x80004005), QStringLiteral("没有设置邮件服务器，请在系统设置中填写邮件服务器。"));
        if (m_server.sender.isEmpty())
            throw VelliumError(int(0x80004005), QStringLiteral("没有设置发件人地址，请在系统设置中填写发件人。"));
    } catch (...) {
        normalPointer();
        throw;
    }
    normalPointer();
}

MailForm::~MailForm() = default;


void MailForm::closeEvent(QCloseEvent *event)
{
    if (m_ending)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void MailForm::pickAddresses()
{
    // The book lives on the stack and owns its layout, list and buttons, so they go with it on
    // both ways out.
    QDialog book(this);
    book.setObjectName(QStringLiteral("AddressBook"));
    book.setWindowTitle(resString(300));
    auto *layout = new QVBoxLayout(&book);
    auto *list = new QListWidget(&book);
    list->setObjectName(QStringLiteral("lstAddress"));
    const QList<mail::AddressEntry> entries = mail::addressBook();
    for (const mail::AddressEntry &entry : entries) {
        // parseAddressEntry returns the address as the name when an entry has none, and such an
        // entry is shown once. The two-argument arg() fills both places in one pass, so a "%2"
        // inside a name stays as it is.
        auto *item = new QListWidgetItem(entry.displayName == entry.address
                                             ? entry.address
                                             : QStringLiteral("%1 <%2>").arg(entry.displayName, entry.address),
                                         list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so the unchecked state has to
        // be set explicitly.
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &book);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, &book, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &book, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancelling the book is no error: the dialog stays as it was.
    if (book.exec() != QDialog::Accepted)
        return;
    QString text = m_txtAdress->text();
    // Row i stands for entries.at(i) because the items were added in that order and the list is
    // not sorted; sorting it would pick the wrong people. Display names go into the box, and
    // resolveRecipients turns them into addresses at sending.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            text += entries.at(i).displayName + QLatin1Char(';');
    }
    m_txtAdress->setText(text);
}

void MailForm::sendMail()
{
    hourglass();
    mail::Message message;
    message.subject = m_txtSubject->text().trimmed();
    // The text starts with a blank, so an empty note is sent as a single space.
    message.text = QLatin1Char(' ') + m_txtNote->toPlainText().trimmed();
    const QString file = ExportFileName().trimmed();
    if (!file.isEmpty()) {
        message.attachmentPath = file;
        message.attachmentName = file;
    }
    // An empty box becomes ";", which resolves to no recipients, and mail::send then refuses the
    // message.
    if (!m_txtAdress->text().endsWith(QLatin1Char(';')))
        m_txtAdress->setText(m_txtAdress->text() + QLatin1Char(';'));
    message.recipients = mail::resolveRecipients(m_txtAdress->text(), mail::addressBook());

    // The password has to be read before the box is cleared below. After a failed send it must be
    // typed again.
    mail::Login login{m_txtUser->text().trimmed(), m_txtPassword->text()};
    // The typed password serves this one send.
    m_txtPassword->clear();
    const mail::ServerSettings server = m_server;
    std::exception_ptr failure;
    // The send runs beside the window, which keeps painting; the dialog
    // takes no input meanwhile, and the server's silence ends at the
    // settings' timeout.
    QThread *worker = QThread::create([&] {
        try {
            mail::send(server, message, login);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QEventLoop wait;
    // finished is emitted in the worker thread, so quit arrives as a queued event. Even a send
    // that ends before the loop starts still stops it.
    connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    setEnabled(false);
    worker->start();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // finished comes shortly before the thread has really ended, and deleting a running QThread
    // aborts the program. The wait also makes failure safe to read.
    worker->wait();
    delete worker;
    login.password.fill(QChar(0));
    setEnabled(true);
    // Thrown only after the window is enabled again and with m_ending still false, so the dialog
    // stays open for another try.
    if (failure)
        std::rethrow_exception(failure);
    normalPointer();
    m_ending = true;
    done(QDialog::Accepted);
}

namespace {
// Built during static initialization, before any form is needed. The factory can throw, since the
// constructor checks the server settings.
const InstallAtLoad installed(OutputClass::MailForm, [] { return new MailForm; });
} // namespace

} // namespace vellium
