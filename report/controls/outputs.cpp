/*
 * Creates output objects through replaceable makers, reports errors from handlers in a box, and
 * shows windows modally. A maker has to be installed for a kind before makeOutput is asked for it;
 * the registry behind both is shared and has no lock.
 */
#include "report/controls/outputs.h"

#include "platform/msgbox.h"
#include "report/common/errors.h"
#include "report/common/registration.h"
#include "report/export/exportio.h"
#include "report/model/modelobject.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace vellium {

namespace {

QHash<int, OutputMaker> &makers()
{
    static QHash<int, OutputMaker> installed;
    return installed;
}

// Ends a local event loop when the watched window closes or hides.
class CloseWatch : public QObject {
public:
    // The filter only observes: it passes the event on, so the window still handles its own
    // closing.
    CloseWatch(QWidget *window, QEventLoop *loop) : m_loop(loop) { window->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *m_loop;
};

} // namespace

// Returns the previous maker, so a caller can put it back later; an empty maker removes the entry.
OutputMaker setOutputMaker(OutputClass kind, OutputMaker maker)
{
    OutputMaker old = makers().value(int(kind));
    if (maker)
        makers().insert(int(kind), std::move(maker));
    else
        makers().remove(int(kind));
    return old;
}

QObject *makeOutput(OutputClass kind)
{
    const OutputMaker maker = makers().value(int(kind));
    QObject *object = maker ? maker() : nullptr;
    // Checked before counting, so a failed creation does not leave the server's count raised.
    if (!object)
        raisePlatform(ErrCannotCreate);
    // A print object or a modeless preview window keeps the library loaded
    // while it lives, as the model's objects do.
    server().objectCreated();
    QObject::connect(object, &QObject::destroyed, [] { server().objectDestroyed(); });
    return object;
}

void showingErrors(const std::function<void()> &handler)
{
    const auto show = [](const QString &text) {
        exporting::normalPointer();
        platform::MsgBox(text, platform::vbOKOnly | platform::vbCritical, findResString(resTitle).value_or(QString()));
    };
    try {
        handler();
    } catch (const platform::com::Error &e) {
        // The description is already Unicode; what() below has to be converted from the local
        // 8-bit encoding.
        show(e.description());
    } catch (const std::exception &e) {
        show(QString::fromLocal8Bit(e.what()));
    }
}

void showModal(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        return;
    }
    // The window may delete itself on closing, so it is reached only through this guard once
    // shown.
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    CloseWatch watch(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // A window closed during show() has already sent its quit, which a loop not yet running
    // ignores; entering it then would wait forever.
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->removeEventFilter(&watch);
}

} // namespace vellium
