/*
 * Builds the single About window on demand and turns clicks on its two address labels into
 * requests to the desktop. showAbout creates the window or reuses the open one, and a guarded
 * pointer shared with instance tracks it until it is destroyed. The two address functions supply
 * both the label texts at construction and the targets at a click, which the event filter picks up
 * from the labels.
 */
#include "shell/frmAbout.h"

#include "platform/desktop.h"
#include "platform/twips.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

using namespace platform;

namespace pelora {

namespace {
// Becomes null by itself when the window is destroyed, so the next showAbout builds a new one
// instead of using a dangling pointer.
QPointer<frmAbout> g_about;
}

// The fallback applies only when the key is absent; a key stored with an empty value gives an
// empty address.
QString frmAbout::mailAddress()
{
    return QSettings().value(QStringLiteral("about/mail"), QStringLiteral("support@pelora.example")).toString();
}

QString frmAbout::webAddress()
{
    return QSettings().value(QStringLiteral("about/web"), QStringLiteral("https://pelora.example/")).toString();
}

frmAbout *frmAbout::instance()
{
    return g_about.data();
}

frmAbout *frmAbout::showAbout()
{
    if (!g_about)
        g_about = new frmAbout;
    g_about->show();
    g_about->raise();
    g_about->activateWindow();
    return g_about;
}

frmAbout::frmAbout() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Closing destroys the window, which has no parent to own it; g_about relies on this to become
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("关于Pelora(B)"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Must come before the frame is laid out, because the frame takes its size from width() and
    // height().
    setFixedSize(twipsToPixels(4665, 3240));

    frame = new QGroupBox(QStringLiteral("Pelora"), this);
    frame->setGeometry(0, 0, width(), height());
    // No layout manages these labels, so each is sized to its own text; positions are twips within
    // the frame.
    auto label = [this](const QString &text, int left, int top) {
        auto *l = new QLabel(text, frame);
        l->move(twipsToPixelsX(left), twipsToPixelsY(top));
        l->adjustSize();
        return l;
    };
    Label1 = label(QStringLiteral("Pelora（B）  Pelora"), 480, 480);
    Label5 = label(QStringLiteral("系统可运行于Windows9x/Me/NT/2000/XP"), 480, 720);
    Label2 = label(QStringLiteral("适用范围:商业写字楼物业管理"), 480, 1200);
    Label3 = label(QStringLiteral("楼宇、租户、收费与服务的日常记录"), 480, 1440);
    Label8 = label(QStringLiteral("电邮："), 480, 1920);
    Label4 = label(mailAddress(), 1080, 1920);
    Label6 = label(QStringLiteral("主页："), 480, 2160);
    Label7 = label(webAddress(), 1080, 2160);
    // A QLabel has no clicked signal, so the window filters the events of these two itself.
    for (QLabel *link : {Label4, Label7}) {
        link->setStyleSheet(QStringLiteral("color: #0000FF;"));
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    cmdok = new QPushButton(QStringLiteral("    确定(&Y)"), frame);
    cmdok->setGeometry(twipsRect(3120, 2520, 1155, 390));
    connect(cmdok, &QPushButton::clicked, this, &QWidget::close);

    // Centres within the area left free by taskbars: with 1920 pixels available from 0 and a width
    // of 320, the left edge is (1920 - 320) / 2 = 800.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.left() + (r.width() - width()) / 2, r.top() + (r.height() - height()) / 2);
    }
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first, since the cast to QMouseEvent is valid only for mouse events.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Label7)
            openUrlOrTell(QUrl(webAddress()));
        else if (watched == Label4)
            openUrlOrTell(QUrl(QStringLiteral("mailto:") + mailAddress()));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pelora
