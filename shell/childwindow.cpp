#include "shell/childwindow.h"

#include "platform/twips.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

namespace pelora {

ChildWindow::ChildWindow(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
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

} // namespace pelora
