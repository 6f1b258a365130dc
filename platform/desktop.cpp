#include "platform/desktop.h"

#include "platform/msgbox.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

std::function<bool(const QUrl &)> g_hook;
int g_running = 0;

// The desktop says nothing when it has no program for the address, so the
// click would seem to do nothing at all.
void tellNoProgram(const QUrl &url)
{
    if (url.isLocalFile()) {
        MsgBox(QStringLiteral("没有找到能打开此文档的程序。文档的工作副本在：\n%1\n请用文字处理程序手动打开它。")
                   .arg(QDir::toNativeSeparators(url.toLocalFile())),
               vbExclamation);
    } else {
        // A mail address as the user types it into a mail program.
        const QString address = url.scheme() == QLatin1String("mailto") ? url.path() : url.toDisplayString();
        MsgBox(QStringLiteral("没有找到能打开此地址的程序：\n%1").arg(address), vbExclamation);
    }
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// Qt hands the address to xdg-open and counts it opened once xdg-open has
// started, while xdg-open itself finds out only then that no program takes
// the address, and says so by its exit code. It may wait for the program it
// starts, so it is watched, not waited for. The process is nobody's child:
// the program may end before it does, and neither it nor the word processor
// it started is stopped then.
bool startOpener(const QUrl &url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : QString::fromLatin1(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    // What it says of a failure goes where the program's own warnings go.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const auto ended = [process, url](bool opened) {
        --g_running;
        process->deleteLater();
        if (!opened)
            tellNoProgram(url);
    };
    QObject::connect(process, &QProcess::finished, process, [ended](int code, QProcess::ExitStatus status) {
        ended(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(false);
    });
    ++g_running;
    process->start();
    return true;
}
#endif

} // namespace

void openUrlOrTell(const QUrl &url)
{
    if (g_hook) {
        if (!g_hook(url))
            tellNoProgram(url);
        return;
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (startOpener(url))
        return;
#endif
    if (!QDesktopServices::openUrl(url))
        tellNoProgram(url);
}

int openersRunning()
{
    return g_running;
}

void setOpenUrlHook(std::function<bool(const QUrl &)> hook)
{
    g_hook = std::move(hook);
}

} // namespace platform
