#include "platform/program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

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

namespace {

// "pelora-run-<process id>-XXXXXX": the id tells a later start whether the
// run that made it still runs.
const QString kRunPrefix = QStringLiteral("pelora-run-");

bool processRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // A process of another user answers "not permitted": it runs.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

// The run's own folder, removed with everything in it when the program
// ends normally (its windows, and their folders in it, are gone by then).
struct RunFolder {
    std::unique_ptr<QTemporaryDir> dir;
    bool tried = false;
};

RunFolder &runFolder()
{
    static RunFolder folder;
    return folder;
}

} // namespace

QString privateTempFolder()
{
    RunFolder &folder = runFolder();
    if (!folder.tried) {
        folder.tried = true;
        auto dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(
            kRunPrefix + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")));
        if (dir->isValid())
            folder.dir = std::move(dir);
    }
    return folder.dir ? folder.dir->path() : QString();
}

QString privateTempTemplate(const QString &name)
{
    const QString own = privateTempFolder();
    return QDir(own.isEmpty() ? QDir::tempPath() : own).filePath(name + QStringLiteral("-XXXXXX"));
}

void removeStaleTempFolders()
{
    const QDir temp(QDir::tempPath());
    const QFileInfoList folders = temp.entryInfoList({kRunPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        // pelora-run-<id>-XXXXXX
        const QStringList parts = folder.fileName().mid(kRunPrefix.size()).split(u'-');
        bool ok = false;
        const qint64 pid = parts.size() == 2 ? parts.first().toLongLong(&ok) : 0;
        if (!ok || folder.isSymLink() || processRuns(pid))
            continue;
        QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

// Each start clears what runs that ended abnormally left behind.
static void removeStaleTempFoldersAtStart()
{
    removeStaleTempFolders();
}
Q_COREAPP_STARTUP_FUNCTION(removeStaleTempFoldersAtStart)

void EndProgram(int code)
{
    if (g_endHook) {
        g_endHook(code);
        return;
    }
    // At once means at once: no event loop turn, no window closing. Every
    // save is a finished statement or transaction by then, so nothing is lost.
    // The run's own folder goes as in a normal end.
    runFolder().dir.reset();
    std::fflush(nullptr);
    std::_Exit(code);
}

void setEndProgramHook(std::function<void(int)> hook)
{
    g_endHook = std::move(hook);
}

} // namespace platform
