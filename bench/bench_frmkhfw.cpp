// How long the customer-service window takes with large registers: opening
// it (its whole load: four record grids, the lists, each tab's first
// record) against the bare cost of reading the same rows with a
// forward-only QSqlQuery.
//
//   bench_frmkhfw [records per tab]      (default 7500: 30 000 in all)
//
// Builds a temporary SQLite database with that many renovation
// applications, commissioned services, dispatch orders and complaints over
// 1 000 rooms and 1 000 customers, signs in as the administrator, opens the
// window through the main window's menu and prints plain "name: value"
// lines.

#include "benchsupport.h"
#include "database/dbsetup.h"
#include "platform/ado.h"
#include "platform/grid.h"
#include "service/frmKHFW.h"
#include "shell/frmMainten.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using bench::bareRead;
using bench::fail;
using bench::Filler;

// Rows in the registers reach a room through (i - 1) % kRooms + 1, so each fhid written names a
// room that exists.
constexpr int kRooms = 1000;
// Keep this no larger than kRooms: the kg_zl rows pair customer c with room c, and a higher count
// would point at rooms never written.
constexpr int kCustomers = 1000;

// Writes the rooms and customers first, then the four registers that refer to them by id or by
// room number. One Filler serves every table: each prepare sets the statement for the runs after
// it, and the single commit at the end covers them all.
void fill(const QString &file, int records)
{
    Filler f(file);
    // Spreads the rooms over 20 names: room 20 gives number 20, room 21 wraps to 01. For 1 to 20
    // the number passes through unchanged, so the same lambda also names the fc_zy rows and the
    // two tables agree.
    auto building = [](int room) { return QStringLiteral("大厦%1").arg((room - 1) % 20 + 1, 2, 10, QLatin1Char('0')); };
    // Room 7 becomes R00007. The commissioned services store this text instead of an id, so both
    // tables must take it from here.
    auto roomNo = [](int room) { return QStringLiteral("R%1").arg(room, 5, 10, QLatin1Char('0')); };
    auto customer = [](int c) { return QStringLiteral("客户%1有限公司").arg(c, 4, 10, QLatin1Char('0')); };
    f.prepare(QStringLiteral("insert into fc_zy (id,dlmc) values (?,?)"));
    for (int b = 1; b <= 20; ++b)
        f.run({b, building(b)});
    f.prepare(QStringLiteral("insert into fc_cc (id,dlmc,fjh) values (?,?,?)"));
    for (int r = 1; r <= kRooms; ++r)
        f.run({r, building(r), roomNo(r)});
    f.prepare(QStringLiteral("insert into kg_kh (id,zwmc,lxr,dh) values (?,?,?,?)"));
    for (int c = 1; c <= kCustomers; ++c)
        f.run({c, customer(c), QStringLiteral("联系人%1").arg(c), QStringLiteral("6000%1").arg(c)});
    f.prepare(QStringLiteral("insert into kg_zl (id,kssj,khid,fjid) values (?,?,?,?)"));
    for (int c = 1; c <= kCustomers; ++c)
        f.run({c, QStringLiteral("2003-05-07"), c, c});
    // The complaints below carry these same two texts in tsfs and tslx.
    f.prepare(QStringLiteral("insert into csz (id,csz) values (?,?)"));
    f.run({11, QStringLiteral("电话")});
    f.run({12, QStringLiteral("噪音")});
    // Row 1001 wraps round to room 1 and customer 1, so past 1000 records the rooms and customers
    // repeat.
    f.prepare(QStringLiteral("insert into kf_zx (id,sqbh,fhid,khid,xm,ksrq,wcrq,sqrq,gcsp,gcyj,wysp,wyyj) "
                             "values (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= records; ++i)
        f.run({i, QStringLiteral("ZX-%1").arg(i, 6, 10, QLatin1Char('0')), (i - 1) % kRooms + 1,
               (i - 1) % kCustomers + 1, QStringLiteral("吊顶和刷墙"), QStringLiteral("2024-03-02"),
               QStringLiteral("2024-03-20"), QStringLiteral("2024-03-01"), QStringLiteral("张工"),
               QStringLiteral("同意施工"), QStringLiteral("刘经理"), QStringLiteral("同意")});
    // Company_name is free text and Room_ID holds the room number, so the bare read of this table
    // needs no join. The empty QVariant leaves Late_fee NULL.
    f.prepare(QStringLiteral("insert into wt_fw (ID,Company_name,Room_ID,Service_content,Plight_time,Finish_date,"
                             "Inform_department,Inform_date,Unit_price,Total_price,Capture_date,Late_fee,Capture_man) "
                             "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= records; ++i)
        f.run({i, QStringLiteral("委托客户%1").arg(i), roomNo((i - 1) % kRooms + 1), QStringLiteral("清洗空调"),
               QStringLiteral("2024-05-01"), QStringLiteral("2024-05-03"), QStringLiteral("工程部"),
               QStringLiteral("2024-04-30"), 100, 200, QStringLiteral("2024-05-04"), QVariant(), QStringLiteral("李明")});
    // QString("") is empty but not null, so bz is given an empty text, unlike Late_fee above.
    f.prepare(QStringLiteral("insert into kf_pg (id,fwbh,fhid,khid,xm,ksrq,wcrq,jdrq,wxr,jlr,wlf,fwf,wlmc,yhys,bz) "
                             "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= records; ++i)
        f.run({i, QStringLiteral("PG-%1").arg(i, 6, 10, QLatin1Char('0')), (i - 1) % kRooms + 1,
               (i - 1) % kCustomers + 1, QStringLiteral("换灯管"), QStringLiteral("2024-06-02"),
               QStringLiteral("2024-06-03"), QStringLiteral("2024-06-01"), QStringLiteral("小陈"),
               QStringLiteral("小王"), 12.5, 30, QStringLiteral("灯管"), QStringLiteral("满意"), QString("")});
    f.prepare(QStringLiteral("insert into kf_wz (id,gh,khid,tsrq,tsfs,tslx,tsbm,tsnr,jbr,bz) values (?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= records; ++i)
        f.run({i, QStringLiteral("TS-%1").arg(i, 6, 10, QLatin1Char('0')), (i - 1) % kCustomers + 1,
               QStringLiteral("2024-07-01"), QStringLiteral("电话"), QStringLiteral("噪音"), QStringLiteral("工程部"),
               QStringLiteral("夜间施工"), QStringLiteral("小王"), QString("")});
    f.commit();
}

} // namespace

// Takes one timing of each side, the bare reads before the window. A slow opening does not fail
// the run: only setup errors or a wrong row count do.
int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which picks the platform plugin then. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which the range check then rejects.
    const int records = argc > 1 ? std::atoi(argv[1]) : 7500;
    // Register ids run from 1 to records, so this also caps the highest id.
    if (records < 1 || records > 32767)
        fail(QStringLiteral("records per tab: 1 to 32767"));

    // Declared ahead of the main window so that it is destroyed after it: the folder holding the
    // database goes last.
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString file = dir.filePath(QStringLiteral("pelora.db"));
    try {
        dbsetup::createDatabase(QStringLiteral("Driver=SQLite;Database=") + file, QStringLiteral("bench"), dir.path());
    } catch (const dbsetup::SetupError &e) {
        fail(e.message());
    }
    fill(file, records);

    // The bare reads: every row of the four registers with the room and
    // customer each shows, and the lists' values.
    const QString reads[] = {
        QStringLiteral("select * from kf_zx left join fc_cc on fc_cc.id=kf_zx.fhid left join kg_kh on kg_kh.id=kf_zx.khid"),
        QStringLiteral("select * from wt_fw"),
        QStringLiteral("select * from kf_pg left join fc_cc on fc_cc.id=kf_pg.fhid left join kg_kh on kg_kh.id=kf_pg.khid"),
        QStringLiteral("select * from kf_wz left join kg_kh on kg_kh.id=kf_wz.khid"),
        QStringLiteral("select distinct zwmc from kg_kh"),
        QStringLiteral("select distinct dlmc from fc_zy"),
        QStringLiteral("select distinct fjh from fc_cc"),
    };
    qint64 bare = 0;
    // At the default 7500 the filled rows come to 30 000 from the registers plus 1000 customer
    // names, 20 buildings and 1000 room numbers: 32 020. The total is printed, not checked.
    int rows = 0;
    for (const QString &sql : reads) {
        int n = 0;
        bare += bareRead(file, sql, &n);
        rows += n;
    }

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
    main.menuItem(QStringLiteral("khfw"))->trigger();
    // Read before the lookup and the grid checks, so neither counts towards the opening.
    const qint64 open = t.elapsed();
    auto *w = qobject_cast<pelora::frmKHFW *>(main.openWindow(QStringLiteral("khfw")));
    // RowCount includes the heading row, so 7500 records make 7501. The null test comes first
    // because the other operands dereference w.
    if (!w || w->FG_ZXSQ->RowCount() != records + 1 || w->FG_WT->RowCount() != records + 1
        || w->FG_FWPG->RowCount() != records + 1 || w->FG_TSDJ->RowCount() != records + 1)
        fail(QStringLiteral("the window did not list every record"));

    std::printf("records across the four registers: %d\n", 4 * records);
    std::printf("rows read bare (registers and lists): %d\n", rows);
    std::printf("bare read (ms): %lld\n", static_cast<long long>(bare));
    std::printf("open window, Form_Load (ms): %lld\n", static_cast<long long>(open));
    // Whole milliseconds can come to 0 on a tiny database, hence the guard. The cast keeps the
    // fraction: 60 over 40 prints 1.50.
    std::printf("open window / bare read: %.2f\n", bare ? double(open) / bare : 0.0);
    pelora::cnMain().Close();
    return 0;
}
