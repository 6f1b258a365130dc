// How long the engineering equipment window takes with large registers, on
// SQLite and on PostgreSQL:
//   - opening it (its whole load: five record grids, the lists, each tab's
//     first record) against the bare reads of the same five tables with a
//     forward-only QSqlQuery;
//   - a search of the equipment listing every item, against the bare read
//     of the same query;
//   - switching to the repair log, which reads only the request numbers,
//     against the bare read of those numbers;
//   - saving an edit of a repair-log entry, which rewrites its grid row in
//     place, against the bare reload of the log that it spares; the first
//     save of the log is shown apart, as it also reads the table's column
//     limits once.
//
//   bench_frmgsgl [equipment plans records requests entries]
//                                   (default 3000 6000 10000 5000 5000)
//
// SQLite runs in a temporary folder. PostgreSQL runs when PELORA_BENCH_PGHOST
// and PELORA_BENCH_PGPORT name a server (user PELORA_BENCH_PGUSER, default
// "pelora"); a database of its own is created there and dropped afterwards.
// The window needs the report library, so the benchmark registers the one
// built beside it in a registry of its own. Each figure is the best of seven
// runs, the bare reads' too.
//
// Prints plain "name: value" lines. Ends with a failure when a grid does
// not hold what it should, when the switch or a save reloads a grid (a row
// written behind the window's back shows up), when the loading (the
// opening less the making of its widgets, a cost that does not grow with the
// records) or the search takes more than twice its bare read, or when a save
// takes as long
// as the reload it spares: the budget follows the machine, not a number of
// seconds.

#include "benchsupport.h"
#include "database/dbsetup.h"
#include "engineering/frmgsgl.h"
#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "shell/frmMainten.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using bench::fail;

struct Counts {
    int equipment = 3000;
    int plans = 6000;
    int records = 10000;
    int requests = 5000;
    int entries = 5000;
};

// Where a run goes: the window's connection string, and the same database
// for the direct connections that fill it, read it bare and write behind
// the window's back.
struct Target {
    QString kind;
    QString connectionString;
    QString file; // SQLite
    QString host, port, database, user; // PostgreSQL

    bool isSqlite() const { return !file.isEmpty(); }

    QSqlDatabase open(const QString &name) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(isSqlite() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                                    name);
        if (isSqlite()) {
            db.setDatabaseName(file);
        } else {
            db.setHostName(host);
            db.setPort(port.toInt());
            db.setDatabaseName(database);
            db.setUserName(user);
        }
        if (!db.open())
            fail(db.lastError().text());
        return db;
    }
};

// The rows written into PostgreSQL in one transaction, as bench::Filler
// writes them into an SQLite file.
class ServerFiller {
public:
    explicit ServerFiller(const Target &target) : m_db(target.open(QStringLiteral("fill-server")))
    {
        m_db.transaction();
        m_query.emplace(m_db);
    }
    ~ServerFiller()
    {
        m_query.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("fill-server"));
    }
    ServerFiller(const ServerFiller &) = delete;
    ServerFiller &operator=(const ServerFiller &) = delete;

    void prepare(const QString &sql)
    {
        if (!m_query->prepare(sql))
            fail(m_query->lastError().text());
    }
    void run(const QVariantList &values)
    {
        for (int v = 0; v < values.size(); ++v)
            m_query->bindValue(v, values[v]);
        if (!m_query->exec())
            fail(m_query->lastError().text());
    }
    void commit()
    {
        m_query->finish();
        if (!m_db.commit())
            fail(m_db.lastError().text());
        // The planner sees the tables as filled, as it would in use.
        QSqlQuery analyze(m_db);
        if (!analyze.exec(QStringLiteral("analyze")))
            fail(analyze.lastError().text());
    }

private:
    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_query;
};

QString requestNumber(int i)
{
    return QStringLiteral("WX%1").arg(i, 6, 10, QLatin1Char('0'));
}

QString assetNumber(int i)
{
    return QStringLiteral("ZC-%1").arg(i, 6, 10, QLatin1Char('0'));
}

// A day of 2024 for row i, so the dates spread over the year.
QString day(int i)
{
    return QDate(2024, 1, 1).addDays(i % 366).toString(QStringLiteral("yyyy-MM-dd"));
}

template <class Filler>
void fill(Filler &f, const Counts &n)
{
    const char16_t *types[] = {u"空调机组", u"电梯", u"水泵", u"配电柜", u"消防设备"};
    const char16_t *natures[] = {u"日常维修", u"紧急维修", u"大修"};
    const char16_t *results[] = {u"已修复", u"未修复"};
    f.prepare(QStringLiteral("insert into csz (id,csz) values (?,?)"));
    for (const char16_t *t : types)
        f.run({0, QString::fromUtf16(t)});
    for (const char16_t *t : natures)
        f.run({2, QString::fromUtf16(t)});
    for (const char16_t *t : results)
        f.run({3, QString::fromUtf16(t)});

    f.prepare(QStringLiteral("insert into gs_sb (id,sblx,sbmc,zcbh,sybm,sccj,ccrq,azwz,azrq,yz,zjnx,bz) "
                             "values (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= n.equipment; ++i)
        f.run({i, QString::fromUtf16(types[i % 5]), QStringLiteral("设备%1").arg(i), assetNumber(i),
               QStringLiteral("工程部"), QStringLiteral("上海机电设备制造有限公司"), QStringLiteral("2019-06-15"),
               QStringLiteral("%1号楼%2层设备间").arg(i % 20 + 1).arg(i % 30 + 1), QStringLiteral("2020-03-01"),
               12000.5 + i, 10, QStringLiteral("定期检查")});

    f.prepare(QStringLiteral("insert into gs_bj (id,zcbh,bydw,fzr,byr,ksrq,byzq,bz) values (?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= n.plans; ++i)
        f.run({i, assetNumber((i - 1) % n.equipment + 1), QStringLiteral("物业工程维保公司"), QStringLiteral("王工"),
               QStringLiteral("李师傅"), day(i), QStringLiteral("每季度一次"), QStringLiteral("按合同执行")});

    f.prepare(QStringLiteral("insert into gs_br (id,zcbh,bydw,byr,byrq,bynr,bz) values (?,?,?,?,?,?,?)"));
    for (int i = 1; i <= n.records; ++i)
        f.run({i, assetNumber((i - 1) % n.equipment + 1), QStringLiteral("物业工程维保公司"), QStringLiteral("李师傅"),
               day(i), QStringLiteral("清洗滤网，检查电机和皮带"), QString("")});

    f.prepare(QStringLiteral("insert into gs_ws (id,sqdh,sqr,sqdw,sqrq,sqyy,lxdh,bz) values (?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= n.requests; ++i)
        f.run({i, requestNumber(i), QStringLiteral("张先生"), QStringLiteral("业主%1").arg(i % 800 + 1), day(i),
               QStringLiteral("空调不制冷，噪音大"), QStringLiteral("1380000%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
               QString("")});

    f.prepare(QStringLiteral("insert into gs_wr (id,wxsqdh,zcbh,wxfzr,bxyyfx,fprs,wxrq,wxxz,gzyy,wxnr,wcrq,wxfy,fyms,"
                             "wxjg,wxfyy,ysr,bz) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= n.entries; ++i)
        f.run({i, requestNumber((i - 1) % n.requests + 1), assetNumber((i - 1) % n.equipment + 1),
               QStringLiteral("赵工"), QStringLiteral("压缩机老化"), QStringLiteral("2"), day(i),
               QString::fromUtf16(natures[i % 3]), QStringLiteral("电容损坏"), QStringLiteral("更换电容"), day(i + 2),
               QStringLiteral("150"), QStringLiteral("材料费和人工费"), QString::fromUtf16(results[i % 2]), QString(""),
               QStringLiteral("钱经理"), QString("")});
    f.commit();
}

// The bare reads: every value of every row, read with a forward-only
// QSqlQuery and kept as a window's record set keeps them (as bench::bareRead
// does), on one connection of their own that stays open for the run, as the
// window's does.
class BareReader {
public:
    explicit BareReader(const Target &target) : m_db(target.open(QStringLiteral("bare"))) {}
    ~BareReader()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    }
    BareReader(const BareReader &) = delete;
    BareReader &operator=(const BareReader &) = delete;

    // The milliseconds taken, and the rows read in `rows`.
    double read(const QString &sql, int *rows)
    {
        QElapsedTimer t;
        t.start();
        *rows = bench::readEveryValue(m_db, sql);
        return t.nsecsElapsed() / 1e6;
    }

private:
    QSqlDatabase m_db;
};

// One statement on a connection of its own: another desk's write, which
// the window learns of only by reading the table again.
void behindTheWindow(const Target &target, const QString &sql, const QVariantList &values)
{
    {
        QSqlDatabase db = target.open(QStringLiteral("other-desk"));
        QSqlQuery q(db);
        q.prepare(sql);
        for (int v = 0; v < values.size(); ++v)
            q.bindValue(v, values[v]);
        if (!q.exec())
            fail(q.lastError().text());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-desk"));
}

// Each figure is the best of a few runs, the bare reads' as the window's: a
// shared machine slows single runs at random.
constexpr int kRuns = 7;

template <class Measure>
double best(Measure measure)
{
    double fastest = measure();
    for (int i = 1; i < kRuns; ++i)
        fastest = std::min(fastest, measure());
    return fastest;
}

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

void figure(const Target &target, const char *name, double ms)
{
    std::printf("%s %s (ms): %.1f\n", qPrintable(target.kind), name, ms);
}

void ratio(const Target &target, const char *name, double took, double bare)
{
    std::printf("%s %s: %.2f\n", qPrintable(target.kind), name, bare > 0 ? took / bare : 0.0);
}

// Twice the bare read; false, after saying so, when over it.
bool withinBudget(const Target &target, const char *what, double took, double bare)
{
    const double budget = 2 * bare;
    const bool within = took <= budget;
    std::printf("%s %s budget (ms): %.1f, %s\n", qPrintable(target.kind), what, budget,
                within ? "within" : "OVER BUDGET");
    return within;
}

void press(pelora::frmgsgl *w, int button)
{
    QAbstractButton *b = w->Toolbar1->buttonWidget(button);
    if (!b || !b->isEnabled())
        fail(QStringLiteral("toolbar button %1 is not enabled").arg(button));
    b->click();
}

const char *const kGridReads[5] = {
    "select id,sblx,sbmc,zcbh,sybm,sccj,ccrq,azwz,azrq,yz,zjnx,bz from gs_sb ",
    "select id,zcbh,bydw,fzr,byr,ksrq,byzq,bz from gs_bj ",
    "select id,zcbh,bydw,byr,byrq,bynr,bz from gs_br ",
    "select id,sqdh,sqr,sqdw,sqrq,sqyy,lxdh,bz from gs_ws ",
    "select id,wxsqdh,zcbh,wxfzr,bxyyfx,fprs,wxrq,wxxz,gzyy,wxnr,wcrq,wxfy,fyms,wxjg,wxfyy,ysr,bz from gs_wr ",
};

// One run on one database; false when a figure is over its budget.
bool run(const Target &target, const QString &folder, const Counts &n)
{
    dbsetup::createDatabase(target.connectionString, QStringLiteral("bench"), folder);
    if (target.isSqlite()) {
        bench::Filler f(target.file);
        fill(f, n);
    } else {
        ServerFiller f(target);
        fill(f, n);
    }

    BareReader bare(target);
    const int expected = n.equipment + n.plans + n.records + n.requests + n.entries;
    auto bareFive = [&] {
        double ms = 0;
        int rows = 0;
        for (const char *sql : kGridReads) {
            int r = 0;
            ms += bare.read(QLatin1String(sql), &r);
            rows += r;
        }
        if (rows != expected)
            fail(QStringLiteral("%1 rows read bare, %2 written").arg(rows).arg(expected));
        return ms;
    };

    pelora::cnMain().Open(target.connectionString);
    pelora::strCurUser = pelora::kAdminUser;
    bool within = true;
    {
        pelora::frmMainten main;
        main.resize(1200, 900);
        main.show();

        // Opening the window, each opening but the last closed again before
        // the next bare reads, so that the window and the bare reads meet
        // the machine in one state.
        pelora::frmgsgl *w = nullptr;
        auto close = [&] {
            w->frame()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (main.openWindow(QStringLiteral("gcsb")))
                fail(QStringLiteral("the window did not close"));
            w = nullptr;
        };
        auto openOnce = [&] {
            QElapsedTimer t;
            t.start();
            main.menuItem(QStringLiteral("gcsb"))->trigger();
            const double ms = msSince(t);
            w = qobject_cast<pelora::frmgsgl *>(main.openWindow(QStringLiteral("gcsb")));
            if (!w)
                fail(QStringLiteral("the window did not open"));
            const int counts[5] = {n.equipment, n.plans, n.records, n.requests, n.entries};
            platform::Grid *grids[5] = {w->GD1, w->GD2, w->GD3, w->GD4, w->GD5};
            for (int tab = 0; tab < 5; ++tab)
                if (grids[tab]->RowCount() != counts[tab] + 1)
                    fail(QStringLiteral("grid %1 lists %2 rows of %3")
                             .arg(tab + 1)
                             .arg(grids[tab]->RowCount() - 1)
                             .arg(counts[tab]));
            return ms;
        };
        double bareOpen = bareFive();
        double open = openOnce();
        for (int i = 1; i < kRuns; ++i) {
            close();
            bareOpen = std::min(bareOpen, bareFive());
            open = std::min(open, openOnce());
        }
        // Of the opening, what making the window's widgets takes before its
        // load reads anything.
        const double construction = best([] {
            QElapsedTimer t;
            t.start();
            std::unique_ptr<pelora::frmgsgl> made(pelora::frmgsgl::create());
            const double ms = msSince(t);
            if (!made)
                fail(QStringLiteral("the window could not be made"));
            return ms;
        });

        // A search of the equipment with no criteria: every item, by id.
        const double search = best([&] {
            w->Csblx->setCurrentIndex(-1);
            w->Csbmc->clear();
            w->Czcbh->clear();
            w->GD1->setRowCount(1);
            QElapsedTimer t;
            t.start();
            w->Image1_Click();
            const double ms = msSince(t);
            if (w->GD1->RowCount() != n.equipment + 1 || w->GD1->CellAt(1, 1) != QLatin1String("1")
                || w->GD1->CellAt(n.equipment, 1) != QString::number(n.equipment))
                fail(QStringLiteral("the search did not list every item in id order"));
            return ms;
        });
        const double bareSearch = best([&] {
            int rows = 0;
            return bare.read(
                QStringLiteral("select id,sblx,sbmc,zcbh,sybm,sccj,ccrq,azwz,azrq,yz,zjnx,bz from gs_sb order by id"), &rows);
        });

        // Another desk adds a request and a log entry. Each switch to the
        // log offers the new number, and lists neither new record: it reads
        // the numbers, not the registers.
        const QString newNumber = QStringLiteral("WXNEW1");
        behindTheWindow(target, QStringLiteral("insert into gs_ws (id,sqdh,sqr,sqdw,sqrq) values (?,?,?,?,?)"),
                        {32001, newNumber, QStringLiteral("孙先生"), QStringLiteral("业主1"), day(1)});
        behindTheWindow(target, QStringLiteral("insert into gs_wr (id,wxsqdh,zcbh,wxrq) values (?,?,?,?)"),
                        {32001, newNumber, assetNumber(1), day(1)});
        const double tabSwitch = best([&] {
            w->stbSB->setTab(0);
            QElapsedTimer t;
            t.start();
            w->stbSB->setTab(4);
            const double ms = msSince(t);
            if (w->stbSB->currentIndex() != 4 || w->cmbwxsqdh->count() != n.requests + 1
                || w->cmbwxsqdh->findText(newNumber) < 0)
                fail(QStringLiteral("the switch to the log did not offer every request number"));
            if (w->GD5->RowCount() != n.entries + 1 || w->GD4->RowCount() != n.requests + 1)
                fail(QStringLiteral("the switch to the log read a register again"));
            return ms;
        });
        const double bareNumbers = best([&] {
            int rows = 0;
            return bare.read(QStringLiteral("select distinct sqdh from gs_ws"), &rows);
        });

        // Edits of the log's first entries, each saved: the row is rewritten
        // in place, the entry another desk added stays unlisted. The first
        // save of the log also reads the table's column limits, once.
        auto saveEdit = [&](int row, const QString &who) {
            // Picked as the user picks it, so the row shows in the fields.
            const QModelIndex cell = w->GD5->model()->index(row - 1, 2);
            w->GD5->scrollTo(cell);
            QTest::mouseClick(w->GD5->viewport(), Qt::LeftButton, {}, w->GD5->visualRect(cell).center());
            if (w->GD5->CurrentRow() != row || w->txtwxfzr->text() != w->GD5->CellAt(row, 4))
                fail(QStringLiteral("row %1 of the log could not be picked").arg(row));
            press(w, pelora::ChildWindow::kEdit);
            w->txtwxfzr->setText(who);
            QElapsedTimer t;
            t.start();
            press(w, pelora::ChildWindow::kSave);
            const double ms = msSince(t);
            if (w->GD5->CellAt(row, 4) != who || w->Toolbar1->Buttons(pelora::ChildWindow::kSave).Enabled())
                fail(QStringLiteral("the edit was not saved into its row"));
            if (w->GD5->RowCount() != n.entries + 1)
                fail(QStringLiteral("the save read the log again"));
            int stored = 0;
            QSqlQuery q(pelora::cnMain().database());
            q.prepare(QStringLiteral("select count(*) from gs_wr where id=? and wxfzr=?"));
            q.addBindValue(w->GD5->CellAt(row, 1).toInt());
            q.addBindValue(who);
            if (q.exec() && q.next())
                stored = q.value(0).toInt();
            if (stored != 1)
                fail(QStringLiteral("the edit is not in the database"));
            return ms;
        };
        const double firstSave = saveEdit(1, QStringLiteral("周工"));
        int row = 1;
        const double save = best([&] {
            ++row;
            return saveEdit(row, QStringLiteral("吴工%1").arg(row));
        });
        const double bareLog = best([&] {
            int rows = 0;
            return bare.read(QLatin1String(kGridReads[4]), &rows);
        });

        std::printf("%s rows: %d equipment, %d plans, %d records, %d requests, %d log entries\n", qPrintable(target.kind),
                    n.equipment, n.plans, n.records, n.requests, n.entries);
        figure(target, "bare read of the five grids' tables", bareOpen);
        figure(target, "open window, Form_Load", open);
        figure(target, "  of which making the window's widgets", construction);
        ratio(target, "open window / bare read", open, bareOpen);
        ratio(target, "open window less its widgets / bare read", open - construction, bareOpen);
        // Making the widgets costs the same whatever the tables hold; the
        // budget is on what the records cost.
        within = withinBudget(target, "open window less its widgets", open - construction, bareOpen) && within;
        figure(target, "bare read of the equipment in id order", bareSearch);
        figure(target, "search listing every item, Image1_Click", search);
        ratio(target, "search / bare read", search, bareSearch);
        within = withinBudget(target, "search", search, bareSearch) && within;
        figure(target, "bare read of the distinct request numbers", bareNumbers);
        figure(target, "switch from tab 0 to the repair log", tabSwitch);
        ratio(target, "switch / bare read of the numbers", tabSwitch, bareNumbers);
        figure(target, "bare read of the repair log (a reload)", bareLog);
        figure(target, "first save of an edited log entry (reads the log's column limits)", firstSave);
        ratio(target, "first save / bare reload of the log", firstSave, bareLog);
        figure(target, "save of an edited log entry, row patched", save);
        ratio(target, "save / bare reload of the log", save, bareLog);
        // A save that reloaded the log would cost at least the reload.
        const bool saveWithin = save < bareLog;
        std::printf("%s save budget (ms): below %.1f, %s\n", qPrintable(target.kind), bareLog,
                    saveWithin ? "within" : "OVER BUDGET");
        within = saveWithin && within;
        std::fflush(stdout);
        main.close();
    }
    pelora::cnMain().Close();
    return within;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Counts n;
    int *fields[] = {&n.equipment, &n.plans, &n.records, &n.requests, &n.entries};
    for (int i = 1; i < argc && i <= 5; ++i) {
        *fields[i - 1] = std::atoi(argv[i]);
        // Ids are small integers; the rows another desk adds take 32001.
        if (*fields[i - 1] < 1 || *fields[i - 1] > 32000)
            fail(QStringLiteral("usage: bench_frmgsgl [equipment plans records requests entries], each 1 to 32000"));
    }
    // The only question is the edit's; any other box is a failure.
    platform::setMsgBoxHook([](const platform::MsgBoxCall &c) {
        if (c.buttons() == platform::vbOKCancel)
            return int(platform::vbOK);
        fail(QStringLiteral("message: ") + c.text);
    });

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(dir.errorString());
    // The window holds a report control: the library built beside this
    // program, registered in a registry of this run's own.
    qputenv("PELORA_COM_REGISTRY", dir.filePath(QStringLiteral("registry.json")).toUtf8());
    if (QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/vellium-register"),
                          {QCoreApplication::applicationDirPath() + QStringLiteral("/libVellium.so")})
        != 0)
        fail(QStringLiteral("the report library could not be registered"));

    bool within = true;
    try {
        Target sqlite;
        sqlite.kind = QStringLiteral("sqlite");
        sqlite.file = dir.filePath(QStringLiteral("pelora.db"));
        sqlite.connectionString = QStringLiteral("Driver=SQLite;Database=") + sqlite.file;
        within = run(sqlite, dir.path(), n) && within;

        const QString host = qEnvironmentVariable("PELORA_BENCH_PGHOST");
        const QString port = qEnvironmentVariable("PELORA_BENCH_PGPORT");
        if (!host.isEmpty() && !port.isEmpty()) {
            Target pg;
            pg.kind = QStringLiteral("postgres");
            pg.host = host;
            pg.port = port;
            pg.user = qEnvironmentVariable("PELORA_BENCH_PGUSER", QStringLiteral("pelora"));
            pg.database = QStringLiteral("bench_frmgsgl_%1").arg(QCoreApplication::applicationPid());
            pg.connectionString = QStringLiteral("Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;Uid=%4")
                                      .arg(host, port, pg.database, pg.user);
            try {
                within = run(pg, dir.path(), n) && within;
            } catch (...) {
                pelora::cnMain().Close();
                dbsetup::dropPostgresDatabase(pg.connectionString);
                throw;
            }
            dbsetup::dropPostgresDatabase(pg.connectionString);
        } else {
            std::printf("postgres: skipped (PELORA_BENCH_PGHOST and PELORA_BENCH_PGPORT not set)\n");
        }
    } catch (const dbsetup::SetupError &e) {
        fail(e.message());
    } catch (const platform::ado::Error &e) {
        fail(e.description() + QStringLiteral(" ") + e.detail());
    }
    if (!within)
        fail(QStringLiteral("over budget"));
    return 0;
}
