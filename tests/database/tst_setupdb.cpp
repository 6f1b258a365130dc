/*
 * Tests the creation of a new database, partly by calling dbsetup::createDatabase in process and
 * partly by starting the built set-up program in child processes. targetFor turns a name into a
 * connection string for SQLite or the PostgreSQL test server, runSetups starts the program and
 * collects exit codes and output, and problemsOf then opens the result and names the first thing
 * wrong with it. Databases made on the server by name are dropped by scope guards, while SQLite
 * files go with their temporary folder. The only state kept between test functions is the copy of
 * the program that another user can start.
 */
#include "database/dbsetup.h"
#include "platform/ado.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/passwordhash.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

using testsupport::TestDatabase;

namespace {

// Where a run of the set-up program creates the database `name`: a file in
// `folder` on SQLite, a database of that name on the test server otherwise.
QString targetFor(const QString &name, const QString &folder)
{
    // The folder counts on SQLite only: "Race_7_0" in /tmp/x gives
    // "Driver=SQLite;Database=/tmp/x/Race_7_0.db". PostgreSQL cases may therefore pass an empty
    // folder.
    if (!testsupport::isPostgres())
        return QStringLiteral("Driver=SQLite;Database=%1").arg(QDir(folder).filePath(name + QStringLiteral(".db")));
    const QString port = qEnvironmentVariable("PELORA_TEST_PGPORT");
    // The host below has a default but the port has none; qFatal ends the whole test program
    // rather than failing one case.
    if (port.isEmpty())
        qFatal("PELORA_TEST_PGPORT is not set: run the tests through scripts/test.sh, which starts the test server");
    // One arg() call with three values fills the places in a single pass, so a percent sign inside
    // a value is not taken for a place marker.
    return QStringLiteral("Driver=PostgreSQL;Server=%1;Port=%2;Uid=pelora;Database=%3")
        .arg(qEnvironmentVariable("PELORA_TEST_PGHOST", QStringLiteral("127.0.0.1")), port, name);
}

// Swaps only the Database field, up to the next semicolon or the end:
// "Port=5;Uid=pelora;Database=Race_7_0" becomes "Port=5;Uid=pelora;Database=postgres".
QString withDatabase(const QString &connection, const QString &database)
{
    QString c = connection;
    return c.replace(QRegularExpression(QStringLiteral("Database=[^;]*")), QStringLiteral("Database=") + database);
}

// How many databases on the test server bear the name in any letter case.
int serverDatabasesNamed(const QString &connection, const QString &name)
{
    // Connects to the server's "postgres" database instead of the named one, so that a name that
    // does not exist gives 0 and not a failed connection. Two databases that differ only in letter
    // case give 2, which the callers' checks for 1 catch.
    platform::ado::Connection c;
    c.Open(withDatabase(connection, QStringLiteral("postgres")));
    platform::ado::Recordset rs;
    rs.Open(QStringLiteral("select count(*) from pg_database where lower(datname)=lower(?)"), c,
            platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, {name});
    return rs.Fields(0).Value().toInt();
}

// What is wrong with the database the connection string names (empty when
// nothing): every table of the schema, the seed rows, and the administrator
// with `password` and not `otherPassword`.
QString problemsOf(const QString &connection, const QString &password, const QString &otherPassword = QString())
{
    // A database error at any step becomes the returned text, so callers can print it with their
    // own details. Other exceptions pass through.
    try {
        platform::ado::Connection c;
        c.Open(connection);
        auto scalar = [&c](const QString &sql, const QVariantList &params = {}) {
            platform::ado::Recordset rs;
            rs.Open(sql, c, platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, params);
            // No row gives an invalid QVariant, which toString below turns into an empty string.
            return rs.isEOF() ? QVariant() : rs.Fields(0).Value();
        };
        // The counts are thrown away; the query is there for the error it raises when a table is
        // missing.
        for (const QString &t : dbsetup::tableNames())
            scalar(QStringLiteral("select count(*) from %1").arg(t));
        // Expects one row in csm per seed statement, so a build that stopped partway through the
        // seed shows up here.
        if (scalar(QStringLiteral("select count(*) from csm")).toInt() != dbsetup::seedStatements().size())
            return QStringLiteral("seed rows missing");
        const QString mm = scalar(QStringLiteral("select mm from qx_yh where yhm=?"), {pelora::kAdminUser}).toString();
        if (!pelora::passwordMatches(password, mm))
            return QStringLiteral("the administrator's password is not %1").arg(password);
        // Tells a clean win from a mixture of two runs: if the run with 甲-0 won, 乙-0 must not open
        // the account. Skipped when the caller has no second password.
        if (!otherPassword.isEmpty() && pelora::passwordMatches(otherPassword, mm))
            return QStringLiteral("the administrator's password is also %1").arg(otherPassword);
    } catch (const platform::ado::Error &e) {
        return e.description();
    }
    return QString();
}

struct Run {
    // Stays -1 when the program did not start or crashed, so it cannot be mistaken for an exit
    // code the program chose.
    int exitCode = -1;
    QString output;
};

// Starts one set-up program per password on the same target together, so
// they build at the same time, and waits for them all.
std::vector<Run> runSetups(const QString &connection, const QStringList &passwords,
                           const std::function<void()> &inChild = {},
                           const QString &program = QStringLiteral(PELORA_SETUPDB_PROGRAM))
{
    // Held by pointer because a QProcess can be neither copied nor moved into the vector.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString &password : passwords) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set in the child's own copy of the environment, so runs started side by side get
        // different passwords and the test's environment stays as it was.
        env.insert(QStringLiteral("PELORA_ADMIN_PASSWORD"), password);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        if (inChild)
            p->setChildProcessModifier(inChild);
        // Returns without waiting for the program to end. Waiting inside this loop would run the
        // programs one after another and no race would take place.
        p->start(program, {connection});
        processes.push_back(std::move(p));
    }
    std::vector<Run> runs;
    for (auto &p : processes) {
        Run r;
        // -1 means no time limit, so a program that hangs holds up the test. Results are gathered
        // in starting order: runs[i] belongs to passwords[i].
        if (p->waitForFinished(-1) && p->exitStatus() == QProcess::NormalExit)
            r.exitCode = p->exitCode();
        r.output = QString::fromUtf8(p->readAll()).trimmed();
        runs.push_back(r);
    }
    return runs;
}

// In the child: a user other than root, for whom file permissions hold.
void asOrdinaryUser()
{
    // An ordinary user is already bound by file permissions and could not change to another user
    // anyway.
    if (::geteuid() != 0)
        return;
    const passwd *nobody = ::getpwnam("nobody");
    // The order matters: once setuid has given up root, the groups can no longer be changed. On
    // any failure the child leaves with 126 before the program starts, as running on as root would
    // make the permission cases meaningless. _exit skips the exit handlers inherited from the test
    // process.
    if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
        ::_exit(126);
}

// Whether a user other than the owner can reach the file: readable by
// others, in folders all of which others may enter.
bool othersReach(const QString &path)
{
    // Links are resolved first, so the folders walked below are those that really hold the file. A
    // missing file gives an empty path and counts as out of reach.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty() || !(QFile::permissions(file) & QFileDevice::ReadOther))
        return false;
    // Climbs to the root: for /root/build/setup it checks /root/build, /root and /, and a /root
    // closed to others gives false. The root is its own parent, so the loop has to stop there
    // itself.
    for (QString folder = QFileInfo(file).path();; folder = QFileInfo(folder).path()) {
        if (!(QFile::permissions(folder) & QFileDevice::ExeOther))
            return false;
        if (folder == u"/")
            return true;
    }
}

// The set-up program where the user of asOrdinaryUser can start it. A
// checkout in a folder others cannot enter (a root user's clone in its home
// folder) keeps the built program from that user: the program and the
// libraries it loads that the user cannot reach are then copied to a
// temporary folder anyone may enter, where the program finds them beside
// itself. `path` is empty, and `why` says why, when the program does not
// start as that user even so.
struct ProgramForOthers {
    QString path;
    QString why;
    // Deletes its folder when destroyed, so this object must outlive every run of the copied
    // program.
    QTemporaryDir copy;
};

// Uses the built program in place when others can reach it, and a copy otherwise. Either way a
// trial start as the other user has the last word, so a library missed in copying ends in `why`
// and not in a puzzling test failure.
std::unique_ptr<ProgramForOthers> programForOthers()
{
    auto p = std::make_unique<ProgramForOthers>();
    const QString built = QStringLiteral(PELORA_SETUPDB_PROGRAM);
    const QFileDevice::Permissions everyoneReads =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    p->path = built;
    if (!othersReach(built)) {
        const QString folder = p->copy.path();
        p->path = QDir(folder).filePath(QFileInfo(built).fileName());
        QList<std::pair<QString, QString>> files{{built, p->path}};
        QProcess ldd;
        // If ldd fails its output is empty and only the program itself is copied; the trial start
        // below then decides.
        ldd.start(QStringLiteral("ldd"), {built});
        ldd.waitForFinished();
        // In "libx.so.1 => /opt/lib/libx.so.1 (0x7f)" the first capture is the name the loader
        // asks for and the second the file it found. Lines without an absolute path, such as "not
        // found", do not match.
        static const QRegularExpression library(QStringLiteral("^\\s*(\\S+)\\s+=>\\s+(/\\S+)"),
                                                QRegularExpression::MultilineOption);
        for (auto it = library.globalMatch(QString::fromLocal8Bit(ldd.readAllStandardOutput())); it.hasNext();) {
            const auto m = it.next();
            // Copied under the name the loader asks for, which may differ from the name of the
            // file a link leads to. Libraries others can already read stay where they are.
            if (!othersReach(m.captured(2)))
                files.append({m.captured(2), QDir(folder).filePath(m.captured(1))});
        }
        // QTemporaryDir makes its folder for the owner alone, so it has to be opened to others
        // first. After one failure the && below skips the remaining copies.
        bool copied = p->copy.isValid() && QFile::setPermissions(folder, everyoneReads);
        for (const auto &[from, to] : files)
            copied = copied && QFile::copy(from, to) && QFile::setPermissions(to, everyoneReads);
        if (!copied) {
            p->why = QStringLiteral("cannot copy the set-up program to %1").arg(folder);
            p->path.clear();
            return p;
        }
    }
    // Without arguments the program only tells its use: it has started.
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.setChildProcessModifier(asOrdinaryUser);
    probe.start(p->path, {});
    const bool finished = probe.waitForFinished(-1) && probe.exitStatus() == QProcess::NormalExit;
    // Exit code 2 is the program's answer to missing arguments. Anything else, including 126 from
    // asOrdinaryUser, counts as not started.
    if (!finished || probe.exitCode() != 2) {
        p->why = QStringLiteral("user nobody cannot start %1 (%2) %3")
                     .arg(p->path, finished ? QStringLiteral("exit code %1").arg(probe.exitCode()) : probe.errorString(),
                          QString::fromLocal8Bit(probe.readAll()).trimmed())
                     .trimmed();
        p->path.clear();
    }
    return p;
}

// A database a case made on the test server goes when the case ends, passed
// or failed.
void dropOnServer(const QString &connection)
{
    // On SQLite there is nothing to drop: the file lies in the case's temporary folder.
    if (!testsupport::isPostgres())
        return;
    try {
        dbsetup::dropPostgresDatabase(connection);
    } catch (const dbsetup::SetupError &e) {
        // Only a warning, because this runs from a scope guard, where an exception getting out
        // would end the test program.
        qWarning("cannot drop a test database: %s", qPrintable(e.message()));
    }
}

// Hidden and system entries are listed too, so a leftover working file with a leading dot is
// noticed. A missing or unreadable folder also gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TstSetupDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createsEveryTableAndSeed()
    {
        // The quote and the Chinese characters would show a password that is put into SQL
        // unescaped or loses its encoding.
        TestDatabase db(QStringLiteral("初始'pw"));
        const QStringList expected{
            "qx_yh", "qx_qx", "csm", "csz", "fc_zy", "fc_cc", "kg_kh", "kg_zl", "kf_wp", "yan_list", "sf_sx",
            "sf_st", "kf_zx", "kf_ys", "kf_sf", "wt_fw", "kf_pg", "kf_wz", "wd_wd", "gs_sb", "gs_bj", "gs_br",
            "gs_ws", "gs_wr", "bh_bj", "bh_lh", "qj_fw", "ba_db", "ba_tc", "ba_xf", "rs_yg", "rs_px", "rs_gb"};
        QStringList names = dbsetup::tableNames();
        // Equal sizes together with the contains check on each of the 33 distinct names mean that
        // the two lists agree, whatever their order.
        QCOMPARE(names.size(), expected.size());
        for (const QString &t : expected) {
            QVERIFY2(names.contains(t), qPrintable(t));
            // Each really exists in the new database.
            QVERIFY(db.scalar(QStringLiteral("select count(*) from %1").arg(t)).isValid());
        }
        // A fixed number, unlike the check in problemsOf, which counts the seed statements and so
        // would not notice one being removed.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from csm")).toInt(), 18);
        QCOMPARE(db.scalar(QStringLiteral("select csmc from csm where id=13")).toString(), QStringLiteral("房间类型"));
        QCOMPARE(db.scalar(QStringLiteral("select csmc from csm where id=17")).toString(), QStringLiteral("表名称"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from qx_yh")).toInt(), 1);
        const QString mm = db.scalar(QStringLiteral("select mm from qx_yh where yhm=?"), {pelora::kAdminUser}).toString();
        QVERIFY(pelora::isHashedPassword(mm));
        QVERIFY(pelora::passwordMatches(QStringLiteral("初始'pw"), mm));
    }

    void refusesToOverwrite()
    {
        TestDatabase db;
        // A marker row: if the tables were made anew, the last check would no longer find 'keep'.
        db.exec(QStringLiteral("insert into fc_zy (id, dlmc) values (1, 'keep')"));
        try {
            dbsetup::createDatabase(db.connectionString(), QStringLiteral("x"), db.folder());
            QFAIL("overwrote an existing database");
        } catch (const dbsetup::SetupError &e) {
            QVERIFY(e.message().contains(QStringLiteral("不会覆盖")));
        }
        QCOMPARE(db.scalar(QStringLiteral("select dlmc from fc_zy")).toString(), QStringLiteral("keep"));
    }

    void refusesBadTargets_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("no driver") << "Database=x.db";
        QTest::newRow("unknown driver") << "Driver=Access;Database=x.mdb";
        QTest::newRow("name with SQL") << "Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;drop";
        QTest::newRow("name with quote") << "Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=a\"b";
    }
    void refusesBadTargets()
    {
        QFETCH(QString, connection);
        QTemporaryDir dir;
        // Only SetupError passes; another exception type, such as a raw database error, fails the
        // case.
        QVERIFY_THROWS_EXCEPTION(dbsetup::SetupError,
                                 dbsetup::createDatabase(connection, QStringLiteral("x"), dir.path()));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Two runs at once on one database: exactly one reports success, the
    // other that the database exists, and what is left is the winner's,
    // complete. Repeated, as the race is lost only sometimes.
    void concurrentRunsOneWinner()
    {
        const int rounds = 20;
        int firstWon = 0;
        for (int round = 0; round < rounds; ++round) {
            QTemporaryDir dir;
            // A name in mixed letter case, kept as given on PostgreSQL.
            const QString name = QStringLiteral("Race_%1_%2").arg(QCoreApplication::applicationPid()).arg(round);
            const QString connection = targetFor(name, dir.path());
            // Declared after the connection string it refers to, so it runs while that still
            // exists, also when a QVERIFY2 leaves the function early.
            const auto dropped = qScopeGuard([&] { dropOnServer(connection); });
            // Each run has its own password, so the one stored at the end tells whose data was
            // kept.
            const QStringList passwords{QStringLiteral("甲-%1").arg(round), QStringLiteral("乙-%1").arg(round)};
            const std::vector<Run> runs = runSetups(connection, passwords);
            const QString seen = QStringLiteral("round %1: [%2] %3 | [%4] %5")
                                     .arg(round)
                                     .arg(runs[0].exitCode)
                                     .arg(runs[0].output)
                                     .arg(runs[1].exitCode)
                                     .arg(runs[1].output);
            // 0 means both runs failed and 2 that both claim to have created the database; either
            // fails the round.
            const int winners = int(runs[0].exitCode == 0) + int(runs[1].exitCode == 0);
            QVERIFY2(winners == 1, qPrintable(seen));
            // With exactly one winner, 1 - w is the loser: w = 0 gives 1 and w = 1 gives 0.
            const int w = runs[0].exitCode == 0 ? 0 : 1;
            firstWon += w == 0;
            QVERIFY2(runs[w].output.endsWith(QStringLiteral("数据库已创建。")), qPrintable(seen));
            QVERIFY2(runs[1 - w].exitCode == 1 && runs[1 - w].output.contains(QStringLiteral("不会覆盖")),
                     qPrintable(seen));
            const QString problems = problemsOf(connection, passwords[w], passwords[1 - w]);
            QVERIFY2(problems.isEmpty(), qPrintable(seen + u'\n' + problems));
            if (testsupport::isPostgres()) {
                QCOMPARE(serverDatabasesNamed(connection, name), 1);
            } else {
                // Neither run's private file is left behind.
                QCOMPARE(filesIn(dir.path()), QStringList{name + QStringLiteral(".db")});
            }
        }
        // For information only. Which run wins depends on timing, so nothing is checked about the
        // split.
        qInfo("%d rounds: the first run won %d, the second %d", rounds, firstWon, rounds - firstWon);
    }

    void postgresNameInAnyCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("mixed") << "PeloraMixed";
        QTest::newRow("upper") << "PELORA_UPPER";
        QTest::newRow("lower") << "pelora_lower";
    }
    void postgresNameInAnyCase()
    {
        if (!testsupport::isPostgres())
            QSKIP("PostgreSQL database names only");
        QFETCH(QString, name);
        // The process id keeps test programs that share a server apart: "PeloraMixed" becomes,
        // say, "PeloraMixed_4711".
        name += QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
        const QString connection = targetFor(name, QString());
        const auto dropped = qScopeGuard([&] { dropOnServer(connection); });
        dbsetup::createDatabase(connection, QStringLiteral("pw"));
        // The program opens it with the same line in connect.ini.
        const QString problems = problemsOf(connection, QStringLiteral("pw"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(serverDatabasesNamed(connection, name), 1);
        QString again;
        // Needs no QFAIL: if nothing is thrown, `again` stays empty and the contains check below
        // fails.
        try {
            dbsetup::createDatabase(connection, QStringLiteral("other"));
        } catch (const dbsetup::SetupError &e) {
            again = e.message();
        }
        QVERIFY2(again.contains(QStringLiteral("已经有本系统的表")), qPrintable(again));
        // The first password must still hold and the second must not, which shows that the refused
        // call left the account alone.
        const QString after = problemsOf(connection, QStringLiteral("pw"), QStringLiteral("other"));
        QVERIFY2(after.isEmpty(), qPrintable(after));
    }

    void blankAdminPasswordRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
        QTest::newRow("tab") << "\t \t";
    }
    void blankAdminPasswordRefused()
    {
        QFETCH(QString, password);
        QTemporaryDir dir;
        const QString name = QStringLiteral("Blank_%1").arg(QCoreApplication::applicationPid());
        // Matters when the check fails: a database created in spite of the blank password would
        // otherwise stay on the server.
        const auto dropped = qScopeGuard([&] { dropOnServer(targetFor(name, QString())); });
        const std::vector<Run> runs = runSetups(targetFor(name, dir.path()), {password});
        QCOMPARE(runs[0].exitCode, 1);
        QVERIFY2(runs[0].output.contains(QStringLiteral("密码不能为空")), qPrintable(runs[0].output));
        if (testsupport::isPostgres())
            QCOMPARE(serverDatabasesNamed(targetFor(name, QString()), name), 0);
        else
            QVERIFY(filesIn(dir.path()).isEmpty());
    }

    void folderItCannotWriteNamed_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        QTest::newRow("read-only folder") << true << true << "无法在文件夹";
        QTest::newRow("folder it cannot look into") << true << false << "无法在文件夹";
        QTest::newRow("missing folder") << false << true << "文件夹不存在";
    }
    void folderItCannotWriteNamed()
    {
        if (testsupport::isPostgres())
            QSKIP("SQLite files only");
        // Qt Test calls the function for each data row on the same object, so the copying and
        // trial start happen for the first row only.
        if (!m_forOthers)
            m_forOthers = programForOthers();
        if (m_forOthers->path.isEmpty())
            QSKIP(qPrintable(m_forOthers->why));
        QFETCH(bool, exists);
        // Withholds the right of others to enter the parent folder. It bites when the tests run as
        // root and the program as nobody; otherwise the program runs as the folder's owner, still
        // gets in and is stopped by the read-only folder.
        QFETCH(bool, reachable);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("只读"));
        if (exists) {
            QVERIFY(QDir().mkdir(folder));
            // The owner loses the write right as well, because without root the program runs as
            // the very user who made the folder.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther));
        }
        // The program runs as another user (asOrdinaryUser) than the owner.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | (reachable ? QFileDevice::ExeOther : QFileDevice::Permissions())));
        const std::vector<Run> runs =
            runSetups(QStringLiteral("Driver=SQLite;Database=%1/pelora.db").arg(folder), {QStringLiteral("pw")},
                      asOrdinaryUser, m_forOthers->path);
        QCOMPARE(runs[0].exitCode, 1);
        // The folder may follow the message after a space or a full-width colon; both forms name
        // the folder, which is what the case is about.
        QVERIFY2(runs[0].output.contains(message + u' ' + folder) || runs[0].output.contains(message + u'：' + folder),
                 qPrintable(runs[0].output));
        if (exists)
            QCOMPARE(filesIn(folder), QStringList());
    }

private:
    // The set-up program as asOrdinaryUser's user can start it, found once.
    std::unique_ptr<ProgramForOthers> m_forOthers;
};

// Runs with a QCoreApplication and needs no display. The moc file is included after it because a
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstSetupDb)
#include "tst_setupdb.moc"
