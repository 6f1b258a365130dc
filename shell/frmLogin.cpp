/*
 * Runs the login: reads the connection string from connect.ini, opens the shared connection, lists
 * the users and checks the password before opening the main window. The constructor only builds
 * the controls; Form_Load has to be called to connect, reset the try count and fill the list
 * through LoadUser. The button and the Enter key in the password box both lead to cmdok_Click,
 * which either replaces this window with the main one or hands it back for another try. A flag
 * shared by showWait and restoreCursor keeps the wait cursor balanced along all these paths.
 */
#include "shell/frmLogin.h"

#include "shell/accessibility.h"
#include "shell/appsetup.h"
#include "shell/frmMainten.h"
#include "shell/frmPSW.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/passwordhash.h"
#include "shell/helpers/passwordstore.h"

#include "platform/msgbox.h"
#include "platform/program.h"
#include "platform/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace platform;

namespace pelora {

namespace {

// The first line of the file, as it stands but for its line break.
// Throws ado::Error with the reason when it cannot be read.
QString readFirstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ado::Error(QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    // Tested before reading, because readLine gives an empty array at the end of the file, too; an
    // empty file thus raises an error, while a blank first line returns an empty string.
    if (f.atEnd())
        throw ado::Error(QStringLiteral("输入超出文件尾"), 62);
    // Reading is bounded at 64 KB. A UTF-8 byte order mark is cut off as bytes, before decoding,
    // so that it does not end up at the front of the connection string.
    QByteArray line = f.readLine(64 * 1024);
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    // Handles both line endings: "abc\r\n" loses \n, then \r, and leaves "abc".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

frmLogin::frmLogin(QWidget *parent) : QWidget(parent, Qt::Window)
{
    presentAsDialog(this);
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Pelora(B) Pelora"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    SSFrame1 = new QGroupBox(QStringLiteral("登录窗口"), this);
    lblLabels[0] = new QLabel(QStringLiteral("用  户："), SSFrame1);
    lblLabels[1] = new QLabel(QStringLiteral("密  码："), SSFrame1);
    Combo1 = new QComboBox(SSFrame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    txtPassword = new QLineEdit(SSFrame1);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    showPasswordStars(txtPassword);
    txtPassword->setMaxLength(20);
    lblLabels[0]->setBuddy(Combo1);
    lblLabels[1]->setBuddy(txtPassword);
    Image5 = new QLabel(SSFrame1);
    Image5->setPixmap(programIcon().pixmap(32, 32));
    // The focus marker stays out of the grid layout, so eventFilter can move it freely; the
    // layout's left margin leaves room for it. Clicks on it pass through to what lies beneath.
    Image3 = new QLabel(SSFrame1);
    Image3->setPixmap(focusMarkerPixmap());
    Image3->adjustSize();
    Image3->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *grid = new QGridLayout(SSFrame1);
    grid->setContentsMargins(22, 8, 8, 8);
    grid->setVerticalSpacing(6);
    grid->addWidget(Image5, 0, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(lblLabels[0], 0, 1);
    grid->addWidget(Combo1, 0, 2);
    grid->addWidget(lblLabels[1], 1, 1);
    grid->addWidget(txtPassword, 1, 2);
    grid->setColumnStretch(2, 1);

    cmdok = new QPushButton(QStringLiteral("    确定(&Y)"), this);
    cmdcancel = new QPushButton(QStringLiteral("    取消(&C)"), this);
    SSCommand1 = new QPushButton(QStringLiteral("密码更改"), this);
    for (QPushButton *b : {cmdok, cmdcancel, SSCommand1})
        b->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdok);
    buttons->addWidget(cmdcancel);
    buttons->addWidget(SSCommand1);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 6);
    outer->addWidget(SSFrame1, 1);
    outer->addLayout(buttons);

    setTabChain({Combo1, txtPassword, cmdok, cmdcancel, SSCommand1});

    Combo1->installEventFilter(this);
    txtPassword->installEventFilter(this);

    connect(cmdok, &QPushButton::clicked, this, &frmLogin::cmdok_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &frmLogin::cmdcancel_Click);
    connect(SSCommand1, &QPushButton::clicked, this, &frmLogin::SSCommand1_Click);
    connect(txtPassword, &QLineEdit::returnPressed, this, &frmLogin::cmdok_Click);

    makeAccessible(this);
    // Takes the larger of the two sizes in each direction, so wide fonts cannot squeeze the
    // layout: 363 x 111 against a hint of 400 x 100 gives 400 x 111.
    resize(twipsToPixels(5445, 1665).expandedTo(sizeHint()));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.left() + (r.width() - width()) / 2, r.top() + (r.height() - height()) / 2);
    }
}

// Takes back a wait cursor still set when the window goes, since Qt's override cursor belongs to
// the whole application and would outlive it.
frmLogin::~frmLogin()
{
    restoreCursor();
}

// Qt stacks override cursors, so each set needs exactly one restore. The flag lets repeated calls
// push just one, and makes restoreCursor harmless when none is set.
void frmLogin::showWait()
{
    if (!m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
}

void frmLogin::restoreCursor()
{
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
}

void frmLogin::Form_Load()
{
    const QString path = QDir(programFolder()).filePath(QStringLiteral("connect.ini"));
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("配置文件 Connect.ini 已经被破坏，请与软件供应商联系！"), vbInformation);
        return;
    }
    try {
        const QString connection = readFirstLine(path);
        showWait();
        ado::Connection &cn = cnMain();
        // The connection's settings are made before Open, which is the call they are meant to
        // govern.
        cn.CursorLocation = ado::adUseClient;
        cn.ConnectionTimeout = 6;
        cn.Open(connection, QString(), QString(), -1);
        restoreCursor();
    } catch (const ado::Error &e) {
        // The cursor is restored before the message box appears. The return keeps LoadUser from
        // running on a connection that failed to open, should EndProgram come back.
        restoreCursor();
        ShowDbError(e, vbInformation);
        EndProgram();
        return;
    }
    m_tries = 0;
    LoadUser();
}

// Refills the list from the user table in whatever order the database returns the rows, as the
// query sorts nothing. The first entry is preselected; an empty table leaves no selection, which
// cmdok_Click turns into an empty user name. A database error ends the program.
void frmLogin::LoadUser()
{
    try {
        ado::Recordset rs;
        rs.Open(QStringLiteral("select yhm from Qx_yh "), cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1);
        const int count = rs.RecordCount();
        Combo1->clear();
        for (int i = 0; i < count; ++i) {
            Combo1->addItem(rs.Fields(QStringLiteral("yhm")).text().trimmed());
            rs.MoveNext();
        }
        if (Combo1->count() > 0)
            Combo1->setCurrentIndex(0);
    } catch (const ado::Error &) {
        restoreCursor();
        MsgBox(QStringLiteral("数据库格式不对或数据遭到破坏,请与系统管理员联系!"), vbInformation);
        EndProgram();
    }
}

void frmLogin::cmdok_Click()
{
    // Disabling the form guards against a second call while this one is still running, for
    // instance while a message box processes events.
    if (!isEnabled())
        return;
    showWait();
    setEnabled(false);
    ++m_tries;
    // Every attempt counts before it is checked, including one with no user selected. Tries 1 to 3
    // reach the password check; the fourth ends the program without looking at what was typed.
    if (m_tries > 3) {
        restoreCursor();
        MsgBox(QStringLiteral("口令不正确，重试次数超 3 次，系统将退出！"), vbExclamation);
        EndProgram();
        return;
    }
    const QString user = Combo1->currentIndex() >= 0 ? Combo1->currentText().trimmed() : QString();
    // Blanks around the typed password are dropped, so " abc " is compared as "abc"; blanks inside
    // it count.
    const QString typed = txtPassword->text().trimmed();

    // Starts as Failed, and only Found lets the comparison run, so an empty result from an
    // unsuccessful look-up can never match an empty password. An unsuccessful look-up gets the
    // same message as a wrong password.
    MmLookup lookup = MmLookup::Failed;
    const QString stored = Get_Mm(user, &lookup);
    const bool accepted = lookup == MmLookup::Found && passwordMatches(typed, stored);
    if (accepted) {
        // Reached only after a match. The user's name is set before the main window is
        // constructed, so code run by its constructor already sees it.
        Upgrade_Mm(user, stored);
        strCurUser = user;
        restoreCursor();
        auto *main = new frmMainten;
        main->setAttribute(Qt::WA_DeleteOnClose);
        // Shown before this window closes: by default Qt quits once the last visible window is
        // closed.
        main->showMaximized();
        close();
        return;
    }
    restoreCursor();
    MsgBox(QStringLiteral("密码错误，请重新输入!"), vbInformation);
    // Enabling comes first because a disabled widget cannot take the focus. Setting the focus then
    // brings the marker back to the password row through eventFilter.
    setEnabled(true);
    txtPassword->clear();
    txtPassword->setFocus();
}

void frmLogin::cmdcancel_Click()
{
    restoreCursor();
    EndProgram();
}

// The dialog is modal and lives on the stack, so this returns only once it is closed. Its result
// is not read, and the try count stays as it was.
void frmLogin::SSCommand1_Click()
{
    strUser = Combo1->currentText().trimmed();
    frmPSW dialog(this, strUser);
    dialog.exec();
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // The marker keeps its column and follows the focused field's label.
        const int x = Image3->x() > 0 ? Image3->x() : 4;
        // Marker and labels share the same parent, so their coordinates compare directly. Half the
        // height difference centres the marker: a label 16 high and a marker 10 high give 3
        // pixels, before the small twips offset of each row.
        if (watched == Combo1) {
            Image3->move(x, lblLabels[0]->y() - twipsToPixelsY(25) + (lblLabels[0]->height() - Image3->height()) / 2);
        } else if (watched == txtPassword) {
            txtPassword->selectAll();
            Image3->move(x, lblLabels[1]->y() + twipsToPixelsY(10) + (lblLabels[1]->height() - Image3->height()) / 2);
        }
        Image3->raise();
    }
    // The event is passed on, so the focused box still does its own focus handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace pelora
