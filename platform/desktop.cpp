#include "platform/desktop.h"

#include <QDesktopServices>

namespace platform {

namespace {
std::function<void(const QUrl &)> g_hook;
}

void openUrl(const QUrl &url)
{
    if (g_hook) {
        g_hook(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void setOpenUrlHook(std::function<void(const QUrl &)> hook)
{
    g_hook = std::move(hook);
}

} // namespace platform
