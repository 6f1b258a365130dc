// The report library's shared state per thread and its work database: a
// private folder of this process, removed when the last control ends, and
// ClearTempDatabase's two ways of clearing it.

#include "platform/ado.h"
#include "report/common/grpmain.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>

#include <memory>
#include <unistd.h>

using vellium::ControlLifetime;

namespace {

// Reads the table names from the file over a connection of its own, so a test sees what is stored
// there and not what the library's connection believes. A file that can't be opened gives an empty
// list.
QStringList tablesIn(const QString &file)
{
    QStringList tables;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        if (db.open())
            tables = db.tables();
        // Sorted, so that callers can compare with a fixed list whatever order the driver reports.
        tables.sort();
        db.close();
    }
    // The inner block has already destroyed the QSqlDatabase handle. Removing a connection that a
    // handle still refers to makes Qt warn that it is in use. The removal also frees the name for
    // the next call.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return tables;
}

void createTables(const QStringList &names)
{
    // The tables go in over the calling thread's work connection, which stays open afterwards. A
    // test that needs it closed must release or clear it.
    platform::ado::Connection &cn = vellium::openWorkConnection();
    for (const QString &name : names)
        cn.Execute(QStringLiteral("create table %1 (id integer)").arg(name));
}

// A thread that keeps the work database open while the test runs on.
class OtherThread {
public:
    // The context object lives in the new thread, so calls queued to it run there, in the event
    // loop that QThread runs by default.
    OtherThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    // The order matters: the connection belongs to the other thread and must be released there,
    // while its event loop still runs. Only then may the loop quit and be waited for.
    ~OtherThread()
    {
        run([] { vellium::releaseWorkConnection(); });
        m_thread.quit();
        m_thread.wait();
    }
    template <class F>
    void run(F f)
    {
        // Blocks until f has finished over there, so its effect is in place when run returns.
        // Called from the thread itself it would deadlock.
        QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};

} // namespace

class TestVelliumShared : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void stateIsPerThread();
    void workFolderIsPrivateAndEndsWithTheLastControl();
    void clearWithoutADatabaseOnlyReleasesTheConnection();
    void clearRemovesTheDatabase();
    void clearDropsTheListedTablesWhileInUse();
};

// Runs after each test, when the test's local controls are gone, so a count other than 0 means a
// control was left behind.
void TestVelliumShared::cleanup()
{
    vellium::releaseWorkConnection();
    vellium::WorkTableList().clear();
    QCOMPARE(vellium::liveControls(), 0);
}

void TestVelliumShared::stateIsPerThread()
{
    vellium::WorkTableList() = QStringLiteral("r1,p1,f1");
    vellium::ExportFileName() = QStringLiteral("/tmp/out.xls");
    vellium::InputTableName() = QStringLiteral("fees");

    QStringList seen;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        seen << vellium::WorkTableList() << vellium::ExportFileName() << vellium::InputTableName();
        // The fourth entry stands for the connection: empty text when this thread has none.
        seen << (vellium::WorkConnection() ? QStringLiteral("open") : QString());
        vellium::WorkTableList() = QStringLiteral("r2,p2,");
        vellium::ExportFileName() = QStringLiteral("/tmp/other.txt");
    }));
    thread->start();
    // After the wait the lambda is done, so its list can be read without a lock.
    QVERIFY(thread->wait(30000));
    QCOMPARE(seen, (QStringList{QString(), QString(), QString(), QString()}));
    QCOMPARE(vellium::WorkTableList(), QStringLiteral("r1,p1,f1"));
    QCOMPARE(vellium::ExportFileName(), QStringLiteral("/tmp/out.xls"));
    QCOMPARE(vellium::InputTableName(), QStringLiteral("fees"));
    // cleanup() empties only the table list, so these two are reset here.
    vellium::ExportFileName().clear();
    vellium::InputTableName().clear();
}

void TestVelliumShared::workFolderIsPrivateAndEndsWithTheLastControl()
{
    // Held by pointer so that each control can be ended at a chosen moment.
    auto first = std::make_unique<ControlLifetime>();
    auto second = std::make_unique<ControlLifetime>();
    QCOMPARE(vellium::liveControls(), 2);
    const QString path = vellium::workDatabasePath();
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // folder is the directory that holds the database, so its own absolutePath() is the parent,
    // the temporary directory.
    QCOMPARE(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(folder.fileName().startsWith(QStringLiteral("vellium-")));
    QVERIFY(folder.isDir());
    QCOMPARE(folder.ownerId(), uint(getuid()));
    // Nobody but the owner may look in, let alone write.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(folder.permissions() & others, QFile::Permissions());

    createTables({QStringLiteral("rows1")});
    QVERIFY(QFileInfo::exists(path));
    vellium::releaseWorkConnection();

    first.reset();
    QVERIFY(QFileInfo::exists(path));
    second.reset();
    // The static call asks the disk again, while folder may answer from results it cached above.
    QVERIFY(!QFileInfo::exists(folder.absoluteFilePath()));

    // A later control gets a new folder.
    ControlLifetime third;
    const QString next = vellium::workDatabasePath();
    QVERIFY(QFileInfo(QFileInfo(next).absolutePath()).isDir());
    QVERIFY(next != path);
}

void TestVelliumShared::clearWithoutADatabaseOnlyReleasesTheConnection()
{
    ControlLifetime control;
    vellium::openWorkConnection();
    const QString path = vellium::workDatabasePath();
    // The file is taken away under the open connection, so ClearTempDatabase finds a connection
    // but no database.
    QVERIFY(QFile::remove(path));
    vellium::WorkTableList() = QStringLiteral("rows1,page1,formula1");
    vellium::ClearTempDatabase();
    QVERIFY(!vellium::WorkConnection());
    // Nothing was opened again to drop tables.
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(vellium::WorkTableList(), QStringLiteral("rows1,page1,formula1"));
}

void TestVelliumShared::clearRemovesTheDatabase()
{
    ControlLifetime control;
    createTables({QStringLiteral("rows1"), QStringLiteral("page1")});
    vellium::WorkTableList() = QStringLiteral("rows1,page1,");
    const QString path = vellium::workDatabasePath();
    QVERIFY(vellium::WorkConnection());
    vellium::ClearTempDatabase();
    QVERIFY(!vellium::WorkConnection());
    QVERIFY(!QFileInfo::exists(path));
}

void TestVelliumShared::clearDropsTheListedTablesWhileInUse()
{
    ControlLifetime control;
    const QString path = vellium::workDatabasePath();
    createTables({QStringLiteral("rows0"), QStringLiteral("rows1"), QStringLiteral("page1"), QStringLiteral("keep")});
    {
        // Leaving this block destroys other, which gives up the second hold on the file before the
        // last clear.
        OtherThread other;
        other.run([] { vellium::openWorkConnection(); });
        // The list names a rows and a page table, and no formula table.
        vellium::WorkTableList() = QStringLiteral("rows1,page1,");
        vellium::ClearTempDatabase();
        QVERIFY(!vellium::WorkConnection());
        QVERIFY(QFileInfo::exists(path));
        // rows1 and page1 were listed and are gone; rows0 and keep were not listed and remain.
        QCOMPARE(tablesIn(path), (QStringList{QStringLiteral("keep"), QStringLiteral("rows0")}));

        // A list without a comma drops nothing.
        vellium::WorkTableList() = QStringLiteral("rows0");
        vellium::ClearTempDatabase();
        QCOMPARE(tablesIn(path), (QStringList{QStringLiteral("keep"), QStringLiteral("rows0")}));
    }
    // Once nobody holds it, the file goes.
    vellium::ClearTempDatabase();
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_MAIN(TestVelliumShared)
#include "tst_vellium_shared.moc"
