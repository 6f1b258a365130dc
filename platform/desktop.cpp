#include "platform/desktop.h"

#include "platform/msgbox.h"

#include <QDesktopServices>
#include <QDir>

namespace platform {

namespace {
std::function<bool(const QUrl &)> g_hook;
}

bool openUrl(const QUrl &url)
{
    if (g_hook)
        return g_hook(url);
    return QDesktopServices::openUrl(url);
}

bool openUrlOrTell(const QUrl &url)
{
    if (openUrl(url))
        return true;
    // The desktop says nothing when it has no program for the address, so
    // the click would seem to do nothing at all.
    if (url.isLocalFile()) {
        MsgBox(QStringLiteral("没有找到能打开此文档的程序。文档的工作副本在：\n%1\n请用文字处理程序手动打开它。")
                   .arg(QDir::toNativeSeparators(url.toLocalFile())),
               vbExclamation);
    } else {
        // A mail address as the user types it into a mail program.
        const QString address = url.scheme() == QLatin1String("mailto") ? url.path() : url.toDisplayString();
        MsgBox(QStringLiteral("没有找到能打开此地址的程序：\n%1").arg(address), vbExclamation);
    }
    return false;
}

void setOpenUrlHook(std::function<bool(const QUrl &)> hook)
{
    g_hook = std::move(hook);
}

} // namespace platform
