// How long the property window takes with a large register: opening it
// (its whole load), a room search that finds every room, against the bare
// cost of reading the same rows with a forward-only QSqlQuery; and the room
// list printout of every room, one print job, to a PDF file, in pages per
// second on the clock and per second of processor time.
//
//   bench_frmzygl [buildings] [rooms]      (default 2000 and 100000)
//
// Builds a temporary SQLite database, signs in as the administrator, opens
// the window through the main window's menu and prints plain
// "name: value" lines. The printout goes to a temporary folder through
// PELORA_PRINT_DIR, and is skipped with PELORA_BENCH_NO_PRINT=1.

#include "benchsupport.h"
#include "database/dbsetup.h"
#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/program.h"
#include "platform/tabcontrol.h"
#include "property/frmZYGL.h"
#include "shell/frmMainten.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

using bench::bareRead;
using bench::fail;
using bench::pdfPages;
using bench::Filler;

void fill(const QString &file, int buildings, int rooms)
{
    Filler f(file);
    f.prepare(QStringLiteral("insert into fc_zy (id,dlmc,dlwz,kfs,cjs,kgrq,jgrq,rzrq,lcs,fjs,zdmj,jzmj,symj,lhfgl) "
                             "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= buildings; ++i) {
        const QVariantList values{i, QStringLiteral("大厦%1").arg(i, 4, 10, QLatin1Char('0')),
                                  QStringLiteral("中山路%1号").arg(i), QStringLiteral("城建开发公司"),
                                  QStringLiteral("第三建筑公司"), QStringLiteral("2001-03-01"),
                                  QStringLiteral("2003-06-30"), QStringLiteral("2003-09-01"), 28, 50,
                                  QStringLiteral("1200.5"), QStringLiteral("30000"), QStringLiteral("25000.25"),
                                  QStringLiteral("35.5")};
        f.run(values);
    }
    f.prepare(QStringLiteral("insert into fc_cc (id,dlmc,fjh,symj,fjlx,fjbz,zlzk,bz) values (?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= rooms; ++i) {
        const int b = (i - 1) % buildings + 1;
        const QVariantList values{i, QStringLiteral("大厦%1").arg(b, 4, 10, QLatin1Char('0')),
                                  QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("88.5"),
                                  QStringLiteral("写字间"), QStringLiteral("甲级"),
                                  i % 3 ? QStringLiteral("已租") : QStringLiteral("未租"),
                                  i % 5 ? QString() : QStringLiteral("朝南，带阳台")};
        f.run(values);
    }
    f.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int buildings = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rooms = argc > 2 ? std::atoi(argv[2]) : 100000;

    QTemporaryDir dir;
    QTemporaryDir printDir;
    if (!dir.isValid() || !printDir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString file = dir.filePath(QStringLiteral("pelora.db"));
    try {
        dbsetup::createDatabase(QStringLiteral("Driver=SQLite;Database=") + file, QStringLiteral("bench"), dir.path());
    } catch (const dbsetup::SetupError &e) {
        fail(e.message());
    }
    fill(file, buildings, rooms);

    // The template beside the "program", as installed.
    platform::setProgramFolder(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("ReportFiles"));
    if (!QFile::copy(QStringLiteral(PELORA_REPORT_SOURCE_DIR "/ALL_FC.vts"),
                     dir.filePath(QStringLiteral("ReportFiles/ALL_FC.vts"))))
        fail(QStringLiteral("cannot copy ALL_FC.vts"));

    int roomRows = 0, buildingRows = 0;
    const qint64 bareRooms = bareRead(file, QStringLiteral("select * from fc_cc order by dlmc,fjh"), &roomRows);
    const qint64 bareBuildings = bareRead(file, QStringLiteral("select * from fc_zy"), &buildingRows);
    const qint64 bareLoad = bareRooms + bareBuildings;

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
    main.menuItem(QStringLiteral("fczy"))->trigger();
    const qint64 open = t.elapsed();
    auto *w = qobject_cast<pelora::frmZYGL *>(main.openWindow(QStringLiteral("fczy")));
    if (!w || w->FG2->RowCount() != rooms + 1 || w->FG1->RowCount() != buildings + 1)
        fail(QStringLiteral("the window did not list every record"));

    w->ZYTab->setTab(1);
    w->cmbDLMC_CX->setEditText(QString());
    w->cmbFJH->setEditText(QString());
    t.restart();
    w->Label22_Click();
    const qint64 search = t.elapsed();
    if (w->FG2->RowCount() != rooms + 1)
        fail(QStringLiteral("the search did not find every room"));

    std::printf("buildings: %d\n", buildingRows);
    std::printf("rooms: %d\n", roomRows);
    std::printf("bare read of the rooms (ms): %lld\n", static_cast<long long>(bareRooms));
    std::printf("bare read of buildings and rooms (ms): %lld\n", static_cast<long long>(bareLoad));
    std::printf("open window, Form_Load (ms): %lld\n", static_cast<long long>(open));
    std::printf("open window / bare read of both tables: %.2f\n", bareLoad ? double(open) / bareLoad : 0.0);
    std::printf("room search of every room (ms): %lld\n", static_cast<long long>(search));
    std::printf("room search / bare read of the rooms: %.2f\n", bareRooms ? double(search) / bareRooms : 0.0);
    std::fflush(stdout);

    if (qEnvironmentVariable("PELORA_BENCH_NO_PRINT") != QStringLiteral("1")) {
        qputenv("PELORA_PRINT_DIR", printDir.path().toLocal8Bit());
        t.restart();
        const std::clock_t cpuBefore = std::clock();
        w->Print_FC(w->Print_sql);
        const qint64 print = t.elapsed();
        // The processor time of the printout besides the time on the clock:
        // on a machine shared with other work the clock alone varies by half.
        const double cpu = double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
        // A printout is one print job: its pages are counted in its files.
        const QStringList files = QDir(printDir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        int pages = 0;
        for (const QString &f : files)
            pages += pdfPages(QDir(printDir.path()).filePath(f));
        const int expected = rooms / 29 + (rooms % 29 ? 1 : 0);
        std::printf("PDF files: %lld\n", static_cast<long long>(files.size()));
        std::printf("printed pages: %d (expected %d)\n", pages, expected);
        std::printf("print (ms): %lld\n", static_cast<long long>(print));
        std::printf("pages per second: %.1f\n", print ? pages * 1000.0 / print : 0.0);
        std::printf("print, processor time (ms): %.0f\n", cpu);
        std::printf("pages per processor second: %.1f\n", cpu > 0 ? pages * 1000.0 / cpu : 0.0);
    }
    pelora::cnMain().Close();
    return 0;
}
