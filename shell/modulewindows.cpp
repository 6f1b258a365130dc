#include "shell/modulewindows.h"

#include <QHash>
#include <QtGlobal>

namespace pelora {

namespace {

// Filled while the program's static objects are built, before main(); a
// function's own static is there whichever entry comes first.
QHash<QString, WindowFactory> &registry()
{
    static QHash<QString, WindowFactory> windows;
    return windows;
}

} // namespace

ModuleWindow::ModuleWindow(const QString &item, WindowFactory create)
{
    if (registry().contains(item))
        qFatal("two module windows are registered for the menu item \"%s\"", qPrintable(item));
    registry().insert(item, std::move(create));
}

WindowFactory ModuleWindow::find(const QString &item)
{
    return registry().value(item);
}

QStringList ModuleWindow::items()
{
    QStringList out = registry().keys();
    out.sort();
    return out;
}

} // namespace pelora
