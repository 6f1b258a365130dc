#include "shell/childwindow.h"

#include "shell/accessibility.h"
#include "shell/helpers/boxrules.h"

#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

namespace pelora {

namespace {

// Whether the Esc being handled was pressed in an open list or calendar:
// Qt closes the popup on that key and still hands it to the window's
// shortcut, which would close the window, dropping a record being edited.
class EscWatch : public QObject {
public:
    using QObject::QObject;
    bool pressedInPopup = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The popup may pass the key on once it has closed; the press ends
        // with its release.
        const auto isEsc = [event] { return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape; };
        if (event->type() == QEvent::ShortcutOverride && isEsc() && QApplication::activePopupWidget())
            pressedInPopup = true;
        else if (event->type() == QEvent::KeyRelease && isEsc())
            pressedInPopup = false;
        return false;
    }
};

} // namespace

const QColor ChildWindow::kLockedColour = lockedFieldColour();

ChildWindow::ChildWindow(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_madeAccessible) {
        m_madeAccessible = true;
        makeAccessible(this);
    }
}

QWidget *ChildWindow::frame()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub;
    return this;
}

void ChildWindow::moveFrame(int left, int top)
{
    frame()->move(left, top);
}

namespace {
// The area the window is placed in: the workspace for a child, the screen
// for a top-level window.
QSize placementArea(QWidget *frame)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame)) {
        if (QMdiArea *area = sub->mdiArea())
            return area->viewport()->size();
    }
    if (QScreen *s = frame->screen())
        return s->availableGeometry().size();
    return QSize(1024, 768);
}
} // namespace

void ChildWindow::centreOnScreen()
{
    QWidget *f = frame();
    const QSize area = placementArea(f);
    moveFrame(qMax(0, (area.width() - f->width()) / 2), qMax(0, (area.height() - f->height()) / 3));
}

void ChildWindow::centreOnMainWindow()
{
    QWidget *f = frame();
    const QSize area = placementArea(f);
    moveFrame(qMax(0, (area.width() - f->width()) / 2), qMax(0, (area.height() - f->height()) / 2));
}

void ChildWindow::setSizeTwips(int width, int height)
{
    const QSize s = platform::twipsToPixels(width, height);
    setFixedSize(s);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->adjustSize();
}

bool ChildWindow::closeWindow()
{
    return frame()->close();
}

QColor ChildWindow::windowColour()
{
    return openFieldColour();
}

QLabel *ChildWindow::caption(QWidget *parent, const QString &text, int leftTwips, int topTwips, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->adjustSize();
    l->move(platform::twipsToPixelsX(leftTwips), platform::twipsToPixelsY(topTwips));
    // A caption whose text would reach its field moves left to keep 4 pixels free.
    if (buddy && buddy->parentWidget() == parent && buddy->x() > l->x()
        && l->geometry().adjusted(0, 0, 4, 0).intersects(buddy->geometry()))
        l->move(qMax(0, buddy->x() - 4 - l->width()), l->y());
    l->setBuddy(buddy);
    return l;
}

platform::Toolbar *ChildWindow::createRecordToolbar(bool spaced)
{
    auto *bar = new platform::Toolbar(this);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    QStyle *s = style();
    const struct {
        const char16_t *caption;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {u"添加", QStyle::SP_FileDialogNewFolder}, {u"修改", QStyle::SP_FileDialogDetailedView},
        {u"删除", QStyle::SP_TrashIcon},           {nullptr, {}},
        {u"保存", QStyle::SP_DialogSaveButton},    {u"取消", QStyle::SP_DialogCancelButton},
        {nullptr, {}},                             {u"打印", QStyle::SP_FileIcon},
        {nullptr, {}},                             {u"退出", QStyle::SP_DialogCloseButton},
    };
    for (const auto &b : buttons) {
        if (!b.caption) {
            bar->addSeparator();
            continue;
        }
        const QString tip = QString::fromUtf16(b.caption);
        const QString caption = spaced ? QString(tip.at(0)) + u' ' + tip.at(1) : tip;
        bar->addButton(caption, tip, s->standardIcon(b.icon));
    }
    return bar;
}

QPushButton *ChildWindow::createEscButton(QWidget *parent)
{
    auto *button = new QPushButton(parent ? parent : this);
    button->setObjectName(QStringLiteral("Command1"));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    static EscWatch *watch = [] {
        auto *w = new EscWatch(qApp);
        qApp->installEventFilter(w);
        return w;
    }();
    connect(esc, &QShortcut::activated, button, [button] {
        // Esc in an open list or calendar closes that, not the window.
        if (!watch->pressedInPopup)
            button->click();
    });
    return button;
}

} // namespace pelora
