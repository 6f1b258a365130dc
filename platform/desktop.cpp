#include "platform/desktop.h"

#include "platform/msgbox.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

namespace platform {

namespace {

std::function<bool(const QUrl &)> g_hook;
int g_running = 0;

// How an opening that did not open the address ended: the desktop has no
// program for it, or one was there and the opening failed, or the program
// ended in failure (a word processor that crashed with the document open),
// where telling the user that no program exists would send them looking
// for one.
enum class NotOpened { NoProgram, Failed };

// The desktop says nothing when it does not open the address, so the click
// would seem to do nothing at all.
void tell(const QUrl &url, NotOpened why)
{
    const bool noProgram = why == NotOpened::NoProgram;
    if (url.isLocalFile()) {
        const QString what = noProgram ? QStringLiteral("没有找到能打开此文档的程序。")
                                       : QStringLiteral("无法打开此文档，或打开它的程序出错退出。");
        MsgBox(what + QStringLiteral("文档的工作副本在：\n%1\n请用文字处理程序手动打开它。")
                          .arg(QDir::toNativeSeparators(url.toLocalFile())),
               vbExclamation);
    } else {
        const QString what = noProgram ? QStringLiteral("没有找到能打开此地址的程序：")
                                       : QStringLiteral("无法打开此地址，或打开它的程序出错退出：");
        // A mail address as the user types it into a mail program.
        MsgBox(what + u'\n' + (url.scheme() == QLatin1String("mailto") ? url.path() : url.toDisplayString()),
               vbExclamation);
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
    // xdg-open exits 3 when it finds no program for the address; any other
    // failure is the opening's or the program's own.
    constexpr int kNoProgram = 3;
    const auto ended = [process, url](std::optional<NotOpened> failure) {
        --g_running;
        process->deleteLater();
        if (failure)
            tell(url, *failure);
    };
    QObject::connect(process, &QProcess::finished, process, [ended](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0)
            ended(std::nullopt);
        else
            ended(status == QProcess::NormalExit && code == kNoProgram ? NotOpened::NoProgram : NotOpened::Failed);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(NotOpened::Failed);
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
            tell(url, NotOpened::NoProgram);
        return;
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (startOpener(url))
        return;
#endif
    if (!QDesktopServices::openUrl(url))
        tell(url, NotOpened::NoProgram);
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
