// How long the fee window takes with a large fee register: opening it (its
// whole load) and a fee-record query without criteria that finds every
// record, against the bare cost of reading the same rows with a
// forward-only QSqlQuery.
//
//   bench_frmfygl [tenants] [items] [months]      (default 200, 10 and 60)
//
// Builds a temporary SQLite database with tenants x items x months fee
// records (ids past 32767 are fine in SQLite), signs in as the
// administrator, opens the window through the main window's menu and prints
// plain "name: value" lines.

#include "benchsupport.h"
#include "database/dbsetup.h"
#include "fees/frmfygl.h"
#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "shell/frmMainten.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using bench::bareRead;
using bench::fail;
using bench::Filler;

// The text holds a single lower-case " order", since main cuts the string there to put the query's
// own ordering in its place; without that match left(-1) would keep the whole text and a second
// "order by" would follow the first.
const QString kRecordQuery = QStringLiteral(
    "select ID,SSYF,fylx,GSMC,XMmc,bmc,CBRQ,SYDS,BYDS,FYJE,JFXQ,JFQK,JFRQ,ZNJ,JKR,BZ,cl,hl,Btype,sjyl,TType,OldB,NewB "
    "from SF_ST order by ssyf,fylx asc");

// Only inserts, so the tables must already exist. Every row goes through the same Filler, which
// holds one prepared statement at a time: each prepare serves the run calls that follow it, and
// the commit comes after the last row.
void fill(const QString &file, int tenants, int items, int months)
{
    Filler f(file);
    f.prepare(QStringLiteral("insert into kg_kh (id,zwmc) values (?,?)"));
    for (int t = 1; t <= tenants; ++t)
        f.run({t, QStringLiteral("租户%1有限公司").arg(t, 4, 10, QLatin1Char('0'))});
    f.prepare(QStringLiteral("insert into SF_SX (ID,XMMC,XMSM,ZNJSQBL,BZDJ,DJFS,BZ) values (?,?,?,?,?,?,?)"));
    // Every fourth item (4, 8, ...) is priced in 美元, the rest in 人民币.
    for (int i = 1; i <= items; ++i)
        f.run({i, QStringLiteral("项目%1").arg(i), QStringLiteral("每月收取"), 0.0021, 1.5 * i,
               i % 4 ? QStringLiteral("人民币") : QStringLiteral("美元"), QString("")});
    // Both rows take id 17 and differ only in their text, the two meter names that the metered
    // records below carry in bmc.
    f.prepare(QStringLiteral("insert into csz (id,csz) values (17,?)"));
    f.run({QStringLiteral("电表")});
    f.run({QStringLiteral("水表")});

    // The 23 placeholders are filled by position, so the list passed to run in the loop must keep
    // exactly this column order.
    f.prepare(QStringLiteral("insert into SF_ST (ID,SSYF,fylx,GSMC,XMmc,bmc,CBRQ,SYDS,BYDS,FYJE,JFXQ,JFQK,JFRQ,ZNJ,"
                             "JKR,BZ,cl,hl,Btype,sjyl,TType,OldB,NewB) "
                             "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Counts on through all three loops, so ids are unique and end at tenants x items x months,
    // 120000 by default.
    int id = 0;
    for (int t = 1; t <= tenants; ++t)
        for (int i = 1; i <= items; ++i)
            for (int m = 0; m < months; ++m) {
                ++id;
                // Months count from January 2001: m = 14 gives year 2002 and month 3, so ssyf
                // "200203" and day "2002-03-". The padded month makes text order the same as date
                // order.
                const int year = 2001 + m / 12;
                const int month = m % 12 + 1;
                const QString ssyf = QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
                const QString day = QStringLiteral("%1-%2-").arg(year).arg(month, 2, 10, QLatin1Char('0'));
                // The first half of the items is metered, odd ones electric and even ones water:
                // of 10 items, 1, 3 and 5 are electric, 2 and 4 water, 6 to 10 unmetered. Numeric
                // columns that do not apply to a row get -999.
                const bool metered = i <= items / 2;
                const bool electric = metered && i % 2;
                // One month in three stays unpaid, shifted by tenant: for tenant 1 these are m =
                // 2, 5, 8 and so on.
                const bool paid = (t + m) % 3 != 0;
                // Readings join up from month to month: m = 0 runs from 1000 to 1010, m = 1 from
                // 1010 to 1020. An electric row has cl 20, so its sjyl is 10 x 20 = 200; a water
                // row has 10.
                const double last = 1000 + 10 * m;
                f.run({id, ssyf, metered ? QStringLiteral("走表类费用") : QStringLiteral("常规类费用"),
                       QStringLiteral("租户%1有限公司").arg(t, 4, 10, QLatin1Char('0')), QStringLiteral("项目%1").arg(i),
                       metered ? (electric ? QStringLiteral("电表") : QStringLiteral("水表")) : QString(""),
                       day + QStringLiteral("01"), metered ? last : -999, metered ? last + 10 : -999, 25.5 * i,
                       day + QStringLiteral("10"), paid ? QStringLiteral("已交") : QStringLiteral("未交"),
                       day + QStringLiteral("08"), 0, paid ? QStringLiteral("张三") : QString(""),
                       m % 7 ? QString("") : QStringLiteral("月底抄表"), electric ? 20 : -999, 8.27,
                       electric ? QStringLiteral("4") : QString(""), metered ? (electric ? 200 : 10) : -999,
                       electric && m % 12 == 0 ? 1 : 0, electric && m % 12 == 0 ? last + 5 : -999,
                       electric && m % 12 == 0 ? 0 : -999});
            }
    f.commit();
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, which is when Qt picks its platform plugin; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tenants = argc > 1 ? std::atoi(argv[1]) : 200;
    const int items = argc > 2 ? std::atoi(argv[2]) : 10;
    const int months = argc > 3 ? std::atoi(argv[3]) : 60;
    const int records = tenants * items * months;

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString file = dir.filePath(QStringLiteral("pelora.db"));
    try {
        dbsetup::createDatabase(QStringLiteral("Driver=SQLite;Database=") + file, QStringLiteral("bench"), dir.path());
    } catch (const dbsetup::SetupError &e) {
        fail(e.message());
    }
    fill(file, tenants, items, months);

    int recordRows = 0, itemRows = 0;
    const qint64 bareRecords = bareRead(file, kRecordQuery, &recordRows);
    const qint64 bareItems = bareRead(file, QStringLiteral("select ID,XMMC,XMSM,ZNJSQBL,BZDJ,DJFS,BZ from SF_SX "), &itemRows);
    const qint64 bareLoad = bareRecords + bareItems;

    try {
        pelora::cnMain().Open(QStringLiteral("Driver=SQLite;Database=") + file);
    } catch (const platform::ado::Error &e) {
        fail(e.description());
    }
    pelora::strCurUser = pelora::kAdminUser;
    pelora::frmMainten main;
    main.resize(1200, 900);
    main.show();

    QElapsedTimer t;
    t.start();
    // trigger() returns once the directly connected handlers have run, so the time taken covers
    // their work; the window is looked up after the clock is read.
    main.menuItem(QStringLiteral("sfgl"))->trigger();
    const qint64 open = t.elapsed();
    auto *w = qobject_cast<pelora::frmfygl *>(main.openWindow(QStringLiteral("sfgl")));
    // The grids count one row beyond the data, so 120000 records mean a RowCount of 120001.
    if (!w || w->GD2->RowCount() != records + 1 || w->GD1->RowCount() != items + 1)
        fail(QStringLiteral("the window did not list every record"));

    // The tab is switched before the clock restarts, which keeps that cost out of the query's
    // time.
    w->stbSB->setTab(1);
    t.restart();
    w->Image1_Click();
    const qint64 query = t.elapsed();
    if (w->GD2->RowCount() != records + 1)
        fail(QStringLiteral("the query did not find every record"));
    int queryRows = 0;
    const qint64 bareQuery = bareRead(
        file, kRecordQuery.left(kRecordQuery.indexOf(QStringLiteral(" order"))) + QStringLiteral(" order by SSYF,fylx"),
        &queryRows);

    std::printf("fee items: %d\n", itemRows);
    std::printf("fee records: %d\n", recordRows);
    std::printf("bare read of items and records (ms): %lld\n", static_cast<long long>(bareLoad));
    std::printf("open window, Form_Load (ms): %lld\n", static_cast<long long>(open));
    // A bare read of less than a millisecond counts as 0; the ratio is then printed as 0.00
    // instead of being divided by zero.
    std::printf("open window / bare read: %.2f\n", bareLoad ? double(open) / bareLoad : 0.0);
    std::printf("bare read of the query's records (ms): %lld\n", static_cast<long long>(bareQuery));
    std::printf("query of every record, Image1_Click (ms): %lld\n", static_cast<long long>(query));
    std::printf("query / bare read: %.2f\n", bareQuery ? double(query) / bareQuery : 0.0);
    std::fflush(stdout);
    pelora::cnMain().Close();
    return 0;
}
