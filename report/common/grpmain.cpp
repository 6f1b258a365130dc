#include "report/common/grpmain.h"

#include "platform/ado.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>

#include <memory>

namespace vellium {

namespace {

// The folder and the counts every thread shares.
struct WorkFolder {
    QMutex mutex;
    std::unique_ptr<QTemporaryDir> dir;
    int controls = 0;
    int openConnections = 0; // work connections open in any thread
};

WorkFolder &workFolder()
{
    static WorkFolder folder;
    return folder;
}

struct ThreadState {
    QString workTableList;
    QString exportFileName;
    QString inputTableName;
    std::unique_ptr<platform::ado::Connection> workConnection;

    void release()
    {
        if (!workConnection)
            return;
        workConnection.reset();
        WorkFolder &f = workFolder();
        QMutexLocker locker(&f.mutex);
        --f.openConnections;
    }

    ~ThreadState()
    {
        // Closing a connection needs the database drivers, which go with the
        // application object; a thread that outlives it leaves its
        // connection to the process's end.
        if (workConnection && !QCoreApplication::instance()) {
            (void)workConnection.release();
            WorkFolder &f = workFolder();
            QMutexLocker locker(&f.mutex);
            --f.openConnections;
            return;
        }
        release();
    }
};

ThreadState &state()
{
    thread_local ThreadState s;
    return s;
}

const QString kWorkDatabase = QStringLiteral("repnew.db");

// The work database file when the folder exists; empty otherwise.
QString existingWorkDatabasePath()
{
    WorkFolder &f = workFolder();
    QMutexLocker locker(&f.mutex);
    return f.dir ? f.dir->filePath(kWorkDatabase) : QString();
}

bool usedByAnotherThread()
{
    WorkFolder &f = workFolder();
    QMutexLocker locker(&f.mutex);
    return f.openConnections > 0;
}

// The drop phase: the tables of the current preparation go one by one, and
// each failure is passed over.
void dropWorkTables()
{
    const QString list = WorkTableList();
    if (!list.contains(QLatin1Char(','))) {
        releaseWorkConnection();
        return;
    }
    const QString rows = list.section(QLatin1Char(','), 0, 0);
    const QString page = list.section(QLatin1Char(','), 1, 1);
    const QString formula = list.section(QLatin1Char(','), 2);
    platform::ado::Connection *cn = nullptr;
    try {
        cn = &openWorkConnection();
    } catch (...) {
    }
    if (cn) {
        for (const QString &table : {page, rows, formula}) {
            if (table.trimmed().isEmpty())
                continue;
            try {
                cn->Execute(QStringLiteral("drop table  ") + table);
            } catch (...) {
            }
        }
    }
    releaseWorkConnection();
}

} // namespace

QString &WorkTableList() { return state().workTableList; }
QString &ExportFileName() { return state().exportFileName; }
QString &InputTableName() { return state().inputTableName; }

platform::ado::Connection *WorkConnection() { return state().workConnection.get(); }

void releaseWorkConnection() { state().release(); }

platform::ado::Connection &openWorkConnection()
{
    ThreadState &s = state();
    s.release();
    const QString path = workDatabasePath();
    if (path.isEmpty())
        throw platform::ado::Error(QStringLiteral("不能创建工作数据库的临时文件夹"));
    if (!QFileInfo::exists(path)) {
        // An empty file is an empty SQLite database.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw platform::ado::Error(QStringLiteral("不能创建工作数据库：%1").arg(file.errorString()));
    }
    auto cn = std::make_unique<platform::ado::Connection>();
    cn->Open(QStringLiteral("Driver=SQLite;Database=") + path);
    s.workConnection = std::move(cn);
    WorkFolder &f = workFolder();
    QMutexLocker locker(&f.mutex);
    ++f.openConnections;
    return *s.workConnection;
}

QString workDatabasePath()
{
    WorkFolder &f = workFolder();
    QMutexLocker locker(&f.mutex);
    if (!f.dir) {
        // Made with owner-only permissions under a name no other process
        // can predict, so no other user sees or replaces the work tables.
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vellium-XXXXXX"));
        if (!dir->isValid())
            return QString();
        f.dir = std::move(dir);
    }
    return f.dir->filePath(kWorkDatabase);
}

void ClearTempDatabase()
{
    bool removed = false;
    try {
        releaseWorkConnection();
        const QString path = existingWorkDatabasePath();
        if (path.isEmpty() || !QFileInfo::exists(path))
            removed = true;
        else
            removed = !usedByAnotherThread() && QFile::remove(path);
    } catch (...) {
        removed = false;
    }
    if (!removed)
        dropWorkTables();
}

void controlCreated()
{
    WorkFolder &f = workFolder();
    QMutexLocker locker(&f.mutex);
    ++f.controls;
}

void controlDestroyed()
{
    WorkFolder &f = workFolder();
    QMutexLocker locker(&f.mutex);
    if (f.controls > 0)
        --f.controls;
    if (f.controls == 0)
        f.dir.reset(); // removes the folder and what is left in it
}

int liveControls()
{
    WorkFolder &f = workFolder();
    QMutexLocker locker(&f.mutex);
    return f.controls;
}

} // namespace vellium
