#include "support/testsupport.h"

#include "database/dbsetup.h"
#include "platform/ado.h"
#include "platform/program.h"
#include "shell/helpers/module1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QHash>
#include <QLineEdit>
#include <QMimeData>
#include <QMutex>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

#include <sqlite3.h>
#include <thread>
#include <vector>

namespace testsupport {

// An unset variable and an empty one both give sqlite. Lower-casing makes "Postgres" and
// "postgres" the same choice.
QString driver()
{
    const QString d = qEnvironmentVariable("PELORA_TEST_DRIVER").toLower();
    return d.isEmpty() ? QStringLiteral("sqlite") : d;
}

// Only the exact name postgres counts; every other value takes the SQLite branches.
bool isPostgres()
{
    return driver() == u"postgres";
}

namespace {

// A test's database is thrown away after its case, so waiting for the disk
// at every commit only costs time (thousands of syncs in a window test).
// Every SQLite connection the process opens, the program's own included,
// runs this as it opens.
int withoutSyncs(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    // SQLite fails the whole open when this statement fails, and it can
    // meet another connection's write: it waits as the program's own
    // statements do.
    sqlite3_busy_timeout(db, platform::ado::kLockWaitSeconds * 1000);
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

// An automatic extension acts only on connections opened after it is registered, so this has to
// run before a test opens its first one. The static does the registration once per process,
// however many databases the tests create.
void skipSqliteSyncs()
{
    // SQLite declares the parameter as a function without arguments but calls it with the
    // extension entry signature that withoutSyncs has, hence the cast.
    static const int registered = sqlite3_auto_extension(reinterpret_cast<void (*)()>(&withoutSyncs));
    if (registered != SQLITE_OK)
        qFatal("cannot register the SQLite connection set-up");
}

// SQLite: one file per administrator password is built from the schema in
// a test run; each case gets a copy of it.
struct SqliteTemplates {
    // Lives as long as the static that holds it, so the templates last for the whole process and
    // are deleted at its end.
    QTemporaryDir dir;
    QHash<QString, QString> byPassword;

    // Files are numbered by the passwords seen so far: the first gets template-0.db, the second
    // template-1.db. A file enters the hash only once createDatabase has returned, so a build that
    // threw is not handed out later.
    QString fileFor(const QString &adminPassword)
    {
        QString file = byPassword.value(adminPassword);
        if (file.isEmpty()) {
            file = dir.filePath(QStringLiteral("template-%1.db").arg(byPassword.size()));
            dbsetup::createDatabase(QStringLiteral("Driver=SQLite;Database=") + file, adminPassword);
            byPassword.insert(adminPassword, file);
        }
        return file;
    }
};

SqliteTemplates &sqliteTemplates()
{
    static SqliteTemplates t;
    return t;
}

// PostgreSQL: creating and dropping a database per case is slow (every drop
// forces a checkpoint), so a test process keeps one database for each
// TestDatabase alive at the same time (and for each administrator password)
// and puts it back to the schema and seed rows before the next case uses it.
// The seed rows are kept in a schema of their own, copied once from the
// newly built database. An event trigger notes any change to the schema a
// case made (a dropped table, a trigger), and then the tables are built
// anew; otherwise emptying the tables a case wrote to is enough.
class PgPool {
public:
    ~PgPool() { dropAll(); }

    // The name of a database that holds exactly the schema and seed rows,
    // with `adminPassword` as the administrator's.
    QString acquire(const QString &connectionBase, const QString &adminPassword)
    {
        m_base = connectionBase;
        // A free database is reused only for the same administrator password, since that is part
        // of its seed rows. Cleaning happens here rather than in release, and the slot is marked
        // in use only after reset succeeded. Two TestDatabase objects alive together therefore get
        // two slots, while cases that follow one another share the first.
        for (Slot &s : m_slots) {
            if (!s.inUse && s.adminPassword == adminPassword) {
                reset(s);
                s.inUse = true;
                return s.name;
            }
        }
        Slot s;
        // The process id keeps test programs running side by side on one server apart; the slot
        // count separates the databases of one process, as in t_4711_0 and t_4711_1.
        s.name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(m_slots.size());
        s.connection = QStringLiteral("testsupport-") + s.name;
        s.adminPassword = adminPassword;
        dbsetup::createDatabase(m_base + s.name, adminPassword);
        // Listed as soon as the database exists, so that dropAll also removes it if open or
        // snapshot throws. From here on the work is done on the listed element, because snapshot
        // fills its seeded list.
        m_slots.push_back(s);
        Slot &added = m_slots.back();
        open(added);
        snapshot(added);
        added.inUse = true;
        return added.name;
    }

    // Only marks the slot free. The rows of the finished case stay until acquire hands the
    // database out again.
    void release(const QString &name)
    {
        for (Slot &s : m_slots)
            if (s.name == name)
                s.inUse = false;
    }

    void dropAll()
    {
        for (const Slot &s : m_slots) {
            // The pool's own session has to end before the database can be dropped. The handle is
            // a temporary that is gone at the end of the statement, as removeDatabase requires;
            // false keeps Qt from opening the connection again.
            QSqlDatabase::database(s.connection, false).close();
            QSqlDatabase::removeDatabase(s.connection);
            try {
                dbsetup::dropPostgresDatabase(m_base + s.name);
            } catch (const dbsetup::SetupError &e) {
                // A failed drop is only reported, so the databases after it are still dropped.
                qWarning("cannot drop %s: %s", qPrintable(s.name), qPrintable(e.message()));
            }
        }
        m_slots.clear();
    }

private:
    struct Slot {
        QString name;
        QString connection;
        QString adminPassword;
        bool inUse = false;
        QStringList seeded; // tables the new database had rows in
    };

    // Each statement runs on the slot's one connection, which is what puts the statements of reset
    // inside the transaction it opens.
    static QSqlQuery run(const Slot &s, const QString &sql, const QVariantList &params = {})
    {
        return dbsetup::runStatement(QSqlDatabase::database(s.connection, false), sql, params);
    }

    void open(const Slot &s)
    {
        const auto kv = platform::ado::parseConnectionString(m_base + s.name);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), s.connection);
        db.setHostName(kv.value(QStringLiteral("server")));
        db.setPort(kv.value(QStringLiteral("port")).toInt());
        db.setUserName(kv.value(QStringLiteral("uid")));
        db.setDatabaseName(s.name);
        if (!db.open())
            throw dbsetup::SetupError(db.lastError().text());
        // Waiting for a lock a case left behind must end in a message, not a hang.
        run(s, QStringLiteral("set lock_timeout = '20s'"));
        // Silences notices, such as those about the objects a cascading drop in reset takes along.
        run(s, QStringLiteral("set client_min_messages = warning"));
    }

    // Copies every table, empty ones included, but lists only those with rows, so reset has no
    // pointless inserts to run. The event trigger is created last: made earlier, it would note the
    // pool's own tables, and the first reset would rebuild the schema for nothing.
    void snapshot(Slot &s)
    {
        run(s, QStringLiteral("create schema pelora_seed"));
        for (const QString &t : dbsetup::tableNames()) {
            run(s, QStringLiteral("create table pelora_seed.%1 as table public.%1").arg(t));
            if (run(s, QStringLiteral("select 1 from pelora_seed.%1 limit 1").arg(t)).next())
                s.seeded << t;
        }
        run(s, QStringLiteral("create table pelora_seed.ddl (at timestamptz not null default now())"));
        // The note is written in the transaction of the statement that fired the trigger, so a
        // schema change that a case rolled back leaves no note. The table is named with its
        // schema, which makes the insert independent of the caller's search path.
        run(s, QStringLiteral("create function pelora_seed.note_ddl() returns event_trigger language plpgsql as "
                              "$$ begin insert into pelora_seed.ddl default values; end $$"));
        run(s, QStringLiteral("create event trigger pelora_seed_ddl on ddl_command_end "
                              "execute function pelora_seed.note_ddl()"));
    }

    // Puts the tables back in one of two ways, then refills the seeded ones. Everything after the
    // ending of foreign sessions is one transaction, so a failure leaves no half-restored
    // database.
    void reset(const Slot &s)
    {
        // Connections a case left open could still write; a dropped
        // database ended them too.
        run(s, QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity "
                              "where datname = current_database() and pid <> pg_backend_pid()"));
        QSqlDatabase db = QSqlDatabase::database(s.connection, false);
        if (!db.transaction())
            throw dbsetup::SetupError(db.lastError().text());
        try {
            // One note is enough to choose the rebuild. Truncate does not fire this trigger, so
            // the cheaper branch below leaves no note for the next reset.
            if (run(s, QStringLiteral("select 1 from pelora_seed.ddl limit 1")).next()) {
                // The seed copies, the notes and the trigger function survive this because they
                // live in pelora_seed, not in public.
                run(s, QStringLiteral("drop schema public cascade"));
                run(s, QStringLiteral("create schema public"));
                for (const QString &statement : dbsetup::schemaStatements())
                    run(s, statement);
                // The drop and create statements just above were noted as well, so the notes are
                // cleared after them. Cleared earlier, they would make every later reset rebuild.
                run(s, QStringLiteral("delete from pelora_seed.ddl"));
            } else {
                // A table whose file is still empty was never written to
                // (rows rolled back or deleted leave it grown); a sequence a
                // table owns may have moved without a row.
                QSqlQuery q = run(s, QStringLiteral(
                    "select string_agg(format('%I', c.relname), ', ') from pg_class c "
                    "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' "
                    "and (pg_relation_size(c.oid) > 0 or exists (select 1 from pg_depend d "
                    "join pg_class q on q.oid = d.objid and q.relkind = 'S' where d.refobjid = c.oid))"));
                // string_agg yields null when no table qualifies. That becomes an empty string
                // here, and the truncate, which needs at least one table name, is skipped.
                const QString written = q.next() ? q.value(0).toString() : QString();
                if (!written.isEmpty())
                    run(s, QStringLiteral("truncate table %1 restart identity").arg(written));
            }
            // Needed after both branches. Selecting * is enough because each seed table was
            // created from its public table and so has the same columns in the same order.
            for (const QString &t : s.seeded)
                run(s, QStringLiteral("insert into public.%1 select * from pelora_seed.%1").arg(t));
        } catch (...) {
            // Ends the transaction before the error travels on to the TestDatabase constructor,
            // which stops the run for a SetupError.
            db.rollback();
            throw;
        }
        if (!db.commit())
            throw dbsetup::SetupError(db.lastError().text());
    }

    QString m_base;
    // Growing the vector may move its elements, so users outside the pool refer to a slot by its
    // database name and keep no reference.
    std::vector<Slot> m_slots;
};

PgPool &pgPool()
{
    // Allocated and never deleted, so no static destructor runs for it after main. The clean-up is
    // left to the post routine, which Qt calls while the application object is being destroyed.
    static PgPool *pool = [] {
        auto *created = new PgPool;
        // Dropped while the database drivers are still loaded.
        qAddPostRoutine([] { pgPool().dropAll(); });
        return created;
    }();
    return *pool;
}

} // namespace

// Leaves the database ready and the program folder pointing at this case's temporary folder, but
// opens neither the main nor the side connection. Without a database no test can run, so a failure
// ends the process instead of failing one case.
TestDatabase::TestDatabase(const QString &adminPassword)
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary folder");
    skipSqliteSyncs();
    try {
        if (isPostgres()) {
            const QString port = qEnvironmentVariable("PELORA_TEST_PGPORT");
            if (port.isEmpty())
                qFatal("PELORA_TEST_PGPORT is not set: run the tests through scripts/test.sh, which starts the test server");
            const QString host = qEnvironmentVariable("PELORA_TEST_PGHOST", QStringLiteral("127.0.0.1"));
            const QString base = QStringLiteral("Driver=PostgreSQL;Server=%1;Port=%2;Uid=pelora;Database=").arg(host, port);
            // Stays empty on SQLite, which is how the destructor knows whether there is a database
            // to give back.
            m_pgDatabase = pgPool().acquire(base, adminPassword);
            m_connectionString = base + m_pgDatabase;
        } else {
            const QString target = m_dir.filePath(QStringLiteral("pelora.db"));
            const QString file = sqliteTemplates().fileFor(adminPassword);
            if (!QFile::copy(file, target))
                throw dbsetup::SetupError(QStringLiteral("cannot copy %1").arg(file));
            // QFile::copy takes over the permissions of the source, so the copy is made writable
            // for its owner whatever the template has.
            QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            m_connectionString = QStringLiteral("Driver=SQLite;Database=") + target;
        }
    } catch (const dbsetup::SetupError &e) {
        qFatal("cannot create the test database: %s", qPrintable(e.message()));
    } catch (const platform::ado::Error &e) {
        qFatal("cannot create the test database: %s", qPrintable(e.description()));
    }
    platform::setProgramFolder(m_dir.path());
}

// The connections are closed before the database is released, so the slot is not offered for reuse
// while this case still holds sessions on it.
TestDatabase::~TestDatabase()
{
    m_side.reset();
    pelora::cnMain().Close();
    platform::setProgramFolder(QString());
    if (!m_pgDatabase.isEmpty())
        pgPool().release(m_pgDatabase);
}

// Takes raw bytes and replaces the whole file, so a test can also write content that is not a
// valid connection line.
void TestDatabase::writeConnectIni(const QByteArray &content) const
{
    QFile f(QDir(m_dir.path()).filePath(QStringLiteral("connect.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write connect.ini");
    f.write(content);
    platform::setProgramFolder(m_dir.path());
}

void TestDatabase::writeConnectIni() const
{
    writeConnectIni(m_connectionString.toUtf8() + "\n");
}

// Closing first lets a test call this again to get a fresh main connection. Rows seeded through
// exec beforehand need no main connection.
void TestDatabase::openMain() const
{
    pelora::cnMain().Close();
    pelora::cnMain().Open(m_connectionString);
}

// Being separate from cnMain, it does not take part in a transaction the program has open: to the
// program, statements sent here look like the work of another desk.
platform::ado::Connection &TestDatabase::side() const
{
    // One connection of the test's own for the whole test: a new server
    // connection per statement costs more than the statement.
    if (!m_side) {
        m_side = std::make_unique<platform::ado::Connection>();
        m_side->Open(m_connectionString);
    }
    return *m_side;
}

void TestDatabase::exec(const QString &sql, const QVariantList &params) const
{
    side().Execute(sql, params);
}

// The trigger is named after event and table, for example refuse_insert_qx_qx, which is how allow
// finds it again; so one refusal per pair can stand at a time. Condition and message go into the
// SQL as plain text, so the message must hold no single quote, nor a percent sign, which
// PostgreSQL's raise reads as a placeholder.
void TestDatabase::refuse(const QString &event, const QString &table, const QString &condition,
                          const QString &message) const
{
    const QString name = QStringLiteral("refuse_%1_%2").arg(event, table);
    // The leading space matters, as the clause is appended directly to the text before it. With
    // new.mkdh = 15 it reads " when (new.mkdh = 15)"; without a condition every row is refused.
    const QString when = condition.isEmpty() ? QString() : QStringLiteral(" when (%1)").arg(condition);
    if (isPostgres()) {
        exec(QStringLiteral("create function %1() returns trigger language plpgsql as "
                            "$$ begin raise exception '%2'; end $$")
                 .arg(name, message));
        exec(QStringLiteral("create trigger %1 before %2 on %3 for each row%4 execute function %1()")
                 .arg(name, event, table, when));
    } else {
        // SQLite triggers work per row without saying so. Abort undoes the current statement but
        // leaves the transaction open, so earlier writes disappear only if the code under test
        // rolls back.
        exec(QStringLiteral("create trigger %1 before %2 on %3%4 begin select raise(abort, '%5'); end")
                 .arg(name, event, table, when, message));
    }
}

// PostgreSQL names triggers per table and needs the table in the drop; in SQLite the trigger name
// alone is enough.
void TestDatabase::allow(const QString &event, const QString &table) const
{
    const QString name = QStringLiteral("refuse_%1_%2").arg(event, table);
    exec(QStringLiteral("drop trigger %1").arg(name) + (isPostgres() ? QStringLiteral(" on ") + table : QString()));
}

// Returns the first column only. Sorting here rather than in the query gives the same order on
// both backends, whatever collation the database uses.
QStringList TestDatabase::sortedTexts(const QString &sql, const QVariantList &params) const
{
    platform::ado::Recordset rs;
    rs.Open(sql, side(), platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, params);
    QStringList out;
    for (; !rs.isEOF(); rs.MoveNext())
        out << rs.Fields(0).text();
    out.sort();
    return out;
}

// Runs step on one thread per desk, with desks numbered from 1 and rounds from 0: two desks and
// ten rounds make twenty calls. A database error in a round is recorded and the desk goes on with
// its next round, while a failed open ends that desk. Other exceptions are not caught and would
// terminate the process, so step should throw nothing else.
QStringList TestDatabase::atOnce(int desks, int rounds,
                                 const std::function<void(platform::ado::Connection &, int, int)> &step) const
{
    QMutex guard;
    QStringList failures;
    const auto desk = [&](int number) {
        try {
            // Opened inside the thread because a Qt SQL connection may be used only by the thread
            // that created it.
            platform::ado::Connection cn;
            cn.Open(m_connectionString);
            for (int round = 0; round < rounds; ++round) {
                try {
                    step(cn, number, round);
                } catch (const platform::ado::Error &e) {
                    QMutexLocker lock(&guard);
                    failures << e.description();
                }
            }
        } catch (const platform::ado::Error &e) {
            QMutexLocker lock(&guard);
            failures << e.description();
        }
    };
    std::vector<std::thread> threads;
    for (int n = 1; n <= desks; ++n)
        threads.emplace_back(desk, n);
    // The threads refer to guard and failures on this stack frame, so each must have ended before
    // the function returns. After the joins the list can be read without the lock.
    for (std::thread &t : threads)
        t.join();
    return failures;
}

// Gives the first column of the first row. Without a row the QVariant is invalid, which toInt
// turns into 0 and toString into an empty text.
QVariant TestDatabase::scalar(const QString &sql, const QVariantList &params) const
{
    platform::ado::Recordset rs;
    rs.Open(sql, side(), platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, params);
    if (rs.isEOF())
        return QVariant();
    return rs.Fields(0).Value();
}

MsgBoxRecorder::MsgBoxRecorder()
{
    // The hook keeps a pointer to this recorder, so the destructor has to clear it. It clears the
    // hook rather than restoring an earlier one, so recorders must not be nested.
    platform::setMsgBoxHook([this](const platform::MsgBoxCall &call) {
        calls.append(call);
        // Queued answers go first, one per box in the order they were queued, and are returned
        // without checking that the box has such a button.
        if (!m_answers.empty()) {
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        // With nothing queued the box gets a fixed answer, so no test waits for a user: a yes/no
        // box, for example, is answered Yes.
        switch (call.buttons()) {
        case platform::vbOKCancel: return int(platform::vbOK);
        case platform::vbYesNo:
        case platform::vbYesNoCancel: return int(platform::vbYes);
        case platform::vbRetryCancel: return int(platform::vbRetry);
        case platform::vbAbortRetryIgnore: return int(platform::vbAbort);
        default: return int(platform::vbOK);
        }
    });
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    platform::setMsgBoxHook({});
}

QStringList MsgBoxRecorder::texts() const
{
    QStringList out;
    for (const auto &c : calls)
        out << c.text;
    return out;
}

// ASCII characters are sent as ordinary key clicks. Others, such as Chinese characters, have no
// key code here and travel as the text of a press and release, which is where an edit field takes
// its input from.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// The focus column is meant for focusZeroBox, and route and typed for enterIntoZeroBox; the rest
// is what to expect afterwards. The total is twice the price in each row, as in 12345.67 and
// 24691.34.
void zeroBoxCases()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("beeps");
    QTest::newRow("clicked") << "mouse" << "keys" << "350" << "350" << "700" << 0;
    QTest::newRow("by Tab") << "tab" << "keys" << "350" << "350" << "700" << 0;
    QTest::newRow("emptied and refilled") << "emptied" << "keys" << "350" << "350" << "700" << 0;
    QTest::newRow("up to the limit") << "mouse" << "keys" << "12345.67" << "12345.67" << "24691.34" << 0;
    // Nine digits are typed and eight stay: the last is refused with the one beep expected.
    QTest::newRow("past the limit") << "mouse" << "keys" << "123456789" << "12345678" << "24691356" << 1;
    QTest::newRow("dropped") << "none" << "drop" << "350" << "350" << "700" << 0;
    // The letter is left out of the dropped text and costs one beep, while the digits on both
    // sides of it are kept.
    QTest::newRow("dropped with a letter") << "none" << "drop" << "7x8" << "78" << "156" << 1;
    QTest::newRow("dropped on the focused box") << "mouse" << "drop" << "350" << "350" << "700" << 0;
    QTest::newRow("dropped, emptied and refilled") << "emptied" << "drop" << "350" << "350" << "700" << 0;
}

// Expects a box showing 0 and brings it into the state the case names. For "tab", the widget
// before must directly precede the box in the tab order. A failed QCOMPARE leaves only this
// function, so the caller goes on unless it checks for the failure.
void focusZeroBox(QLineEdit *box, QWidget *before, const QString &focus)
{
    QCOMPARE(box->text(), QStringLiteral("0"));
    const int middle = box->height() / 2;
    if (focus == u"tab") {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
    } else if (focus == u"emptied") {
        // A click near the right edge puts the caret behind the 0, so that Backspace removes it.
        // The box is then expected to show 0 again by itself.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 3, middle));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("0"));
    } else if (focus == u"none") {
        // The focus stays where it is: a drop needs none.
        before->setFocus();
    } else {
        // Left of the right-aligned 0: the caret stands before it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, middle));
    }
}

// Typed text goes to the box where focusZeroBox left the caret; a drop carries its own position
// instead.
void enterIntoZeroBox(QLineEdit *box, const QString &route, const QString &text)
{
    if (route == u"keys") {
        typeText(box, text);
        return;
    }
    // Dragged in from elsewhere and let go left of the right-aligned 0, with
    // the events a desktop sends on the way.
    QMimeData mime;
    // The three events below hold only a pointer to this object, so it has to outlive them.
    mime.setText(text);
    const QPoint at(3, box->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    // Fails here if the box turned the drop away, instead of later on a wrong price.
    QVERIFY(drop.isAccepted());
}

ProgramRecorder::ProgramRecorder()
{
    // The exit code is ignored; only the number of requests is kept. Both hooks point to this
    // recorder, so the destructor removes them.
    platform::setEndProgramHook([this](int) { ++ends; });
    platform::setBeepHook([this] { ++beeps; });
}

ProgramRecorder::~ProgramRecorder()
{
    platform::setEndProgramHook({});
    platform::setBeepHook({});
}

// The registration runs once per process and its result is kept, a failure included, so later
// calls neither repeat it nor wait again.
bool registerReportLibrary()
{
    static const bool registered = [] {
        static QTemporaryDir dir;
        // Set before the process starts, because a child inherits the environment as it is at that
        // moment. The folder is static so that the registry file outlasts this call.
        qputenv("PELORA_COM_REGISTRY", dir.filePath(QStringLiteral("registry.json")).toUtf8());
        QProcess reg;
        reg.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vellium-register"),
                  {QCoreApplication::applicationDirPath() + QStringLiteral("/libVellium.so")});
        // A tool that cannot start, crashes, takes longer than a minute or returns a non-zero code
        // all give false.
        return reg.waitForFinished(60000) && reg.exitStatus() == QProcess::NormalExit && reg.exitCode() == 0;
    }();
    return registered;
}

// Replaces PATH with one folder, so a program looked up by name is found only there. With an exit
// code the folder holds an xdg-open that returns it; without one the folder is empty, as on a
// desktop that has no opener.
StandInOpener::StandInOpener(std::optional<int> exitCode) : m_path(qgetenv("PATH"))
{
    if (exitCode) {
        const QString script = m_dir.filePath(QStringLiteral("xdg-open"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the stand-in opener");
        // The script gets by with shell built-ins because PATH leads to no other tools. Cutting
        // the last part off its own path gives its folder: /tmp/a/xdg-open writes to
        // /tmp/a/handed. The argument is stored without a newline, so handed() returns it
        // unchanged.
        f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/handed\"\nexit " + QByteArray::number(*exitCode) + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(m_dir.path()));
}

StandInOpener::~StandInOpener()
{
    qputenv("PATH", m_path);
}

// Empty when no opener ran, as the file then does not exist.
QString StandInOpener::handed() const
{
    QFile f(m_dir.filePath(QStringLiteral("handed")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace testsupport
