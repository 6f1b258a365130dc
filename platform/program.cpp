#include "platform/program.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
QString g_folder;
std::function<void(int)> g_endHook;
} // namespace

QString programFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString &folder)
{
    g_folder = folder;
}

void EndProgram(int code)
{
    if (g_endHook) {
        g_endHook(code);
        return;
    }
    // At once means at once: no event loop turn, no window closing. Every
    // save is a finished statement or transaction by then, so nothing is lost.
    std::fflush(nullptr);
    std::_Exit(code);
}

void setEndProgramHook(std::function<void(int)> hook)
{
    g_endHook = std::move(hook);
}

} // namespace platform
