// The exports' speed, run by hand:
//
//   bench_export [rows [format]]
//
// 1. The report export: `rows` lines (default 100 000) of five cells in the
//    work tables, exported to text, HTML, .xlsx, dBase and the database
//    file. A prepared report counts its lines in 16 bits, so the lines go
//    out in parts of 25 000, one export each; the figure is the sum.
// 2. The grid export: a grid of `rows` rows and five columns, one export
//    per format.
// Against each, in the same run, the bare library loop writing the same
// cells into the same number of files: a plain buffered file write for text
// and HTML, libxlsxwriter, shapelib, an SQLite insert in one transaction.

#include "report/common/grpmain.h"
#include "report/controls/report.h"
#include "report/engine/workdb.h"
#include "report/export/clsexport.h"
#include "report/export/clsgridexport.h"
#include "report/export/exportio.h"
#include "platform/gbk.h"
#include "platform/msgbox.h"
#include "tst_export_fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <shapefil.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <functional>

using namespace vellium;

namespace {

constexpr int PartSize = 25000;
constexpr int Cells = 5;

// The texts of every row, made before anything is timed: the work tables,
// the grid and the bare loops all take them from here.
QVector<QStringList> &texts()
{
    static QVector<QStringList> rows;
    return rows;
}

void makeTexts(int rows)
{
    texts().resize(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < Cells; ++c)
            texts()[r] << (c == 2 ? QStringLiteral("姓名%1").arg(r) : QString::number(r * 7 + c));
}

const QString &cellOf(int row, int column) { return texts().at(row).at(column); }

double seconds(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
}

// ------------------------------------------------------------- bare loops

// The same lines the exports write: fixed-width cells (11 display
// positions and two blanks) for text, one table cell a line for HTML.
void bareText(const QString &path, int first, int count, bool html)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray buffer;
    buffer.reserve(1 << 21);
    const QByteArray start = QStringLiteral("<TD ALIGN=LEFT  NOWRAP><FONT SIZE=2 Face=\"宋体\"> ").toUtf8();
    for (int r = first; r < first + count; ++r) {
        if (html)
            buffer += "<TR> ";
        for (int c = 0; c < Cells; ++c) {
            const QString cell = cellOf(r, c);
            if (html) {
                buffer += start;
                buffer += cell.toHtmlEscaped().toUtf8();
                buffer += "</FONT></TD>\r\n";
            } else {
                const int width = platform::gbkByteLength(cell);
                buffer += (width > 11 ? cell.left(11) + QStringLiteral("  ")
                                      : cell + QString(11 - width + 2, QLatin1Char(' ')))
                              .toUtf8();
            }
        }
        if (html)
            buffer += "</TR> ";
        buffer += "\r\n";
        if (buffer.size() > (1 << 20)) {
            file.write(buffer);
            buffer.resize(0);
        }
    }
    file.write(buffer);
}

// The grid's text and HTML: tabbed lines, or one table row of cells, each
// line followed by an empty one.
void bareGridText(const QString &path, int count, bool html)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray buffer;
    buffer.reserve(1 << 21);
    for (int r = 0; r < count; ++r) {
        if (html)
            buffer += "<tr align=center>\r\n\r\n";
        for (int c = 0; c < Cells; ++c) {
            const QString cell = cellOf(r, c);
            if (html) {
                buffer += "<td>\r\n\r\n&nbsp;";
                buffer += cell.toHtmlEscaped().toUtf8();
                buffer += "\r\n\r\n</td>\r\n";
            } else {
                if (c)
                    buffer += '\t';
                buffer += cell.toUtf8();
            }
        }
        buffer += html ? "</tr>\r\n\r\n" : "\r\n\r\n";
        if (buffer.size() > (1 << 20)) {
            file.write(buffer);
            buffer.resize(0);
        }
    }
    file.write(buffer);
}

void bareXlsx(const QString &path, int first, int count, const QString &prefix)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = first; r < first + count; ++r)
        for (int c = 0; c < Cells; ++c)
            worksheet_write_string(sheet, lxw_row_t(r - first), lxw_col_t(c),
                                   (prefix + cellOf(r, c)).toUtf8().constData(), nullptr);
    workbook_close(book);
}

void bareDbf(const QString &path, int first, int count)
{
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/122");
    for (int c = 0; c < Cells; ++c)
        DBFAddField(dbf, QStringLiteral("repdet%1").arg(c).toLatin1().constData(), FTString, 100, 0);
    for (int r = first; r < first + count; ++r)
        for (int c = 0; c < Cells; ++c)
            DBFWriteStringAttribute(dbf, r - first, c, exporting::toGbk(cellOf(r, c)).constData());
    DBFClose(dbf);
}

void bareSqlite(const QString &path, int first, int count)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE t (c0 TEXT, c1 TEXT, c2 TEXT, c3 TEXT, c4 TEXT)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO t VALUES (?,?,?,?,?)"));
        for (int r = first; r < first + count; ++r) {
            for (int c = 0; c < Cells; ++c)
                q.bindValue(c, cellOf(r, c));
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

// What the export of a report (or of a grid) writes, in a plain loop.
void bare(const QString &format, const QString &path, int first, int count, bool grid)
{
    if (format == QStringLiteral("txt") || format == QStringLiteral("htm")) {
        if (grid)
            bareGridText(path, count, format == QStringLiteral("htm"));
        else
            bareText(path, first, count, format == QStringLiteral("htm"));
    } else if (format == QStringLiteral("xls"))
        // A report's data cells begin with the character 127.
        bareXlsx(path + QLatin1Char('x'), first, count, grid ? QString() : QString(QChar(127)));
    else if (format == QStringLiteral("dbf"))
        bareDbf(path, first, count);
    else
        bareSqlite(path, first, count);
}

// ------------------------------------------------------------ the exports

// A prepared report of `count` lines starting at line `first`.
void prepare(Report &report, int first, int count)
{
    WorkTableList().clear();
    const engine::WorkTables tables = engine::createWorkTables(Cells - 1, 0);
    {
        engine::WorkWriter writer(tables, Cells - 1, 0);
        for (int r = 0; r < count; ++r) {
            QStringList cells;
            for (int c = 0; c < Cells; ++c)
                cells << cellOf(first + r, c);
            writer.addLine(cells, qint16(r), QStringLiteral(" "));
        }
        writer.addPage(0, 1);
        writer.commit();
    }
    WorkTableList() = tables.list();
    Q_UNUSED(report);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    makeTexts(rows);
    QTemporaryDir dir;
    platform::setMsgBoxHook([](const platform::MsgBoxCall &) { return int(platform::vbYes); });
    QString chosen;
    setSaveDialogHook([&chosen](const SaveDialog &) { return chosen; });
    Report report;
    report.setDataMode(DataMode::RptSql);
    // The font the bare HTML loop names in every cell.
    report.reportFont()->setName(QStringLiteral("宋体"));
    for (int c = 0; c < Cells; ++c) {
        report.detail()->fields()->Add();
        ClsField *field = report.detail()->fields()->at(c);
        field->setFieldCaption(QStringLiteral("列%1").arg(c));
        field->setColumn(short(c));
    }

    ExportGrid grid;
    grid.caption = QStringLiteral("Bench");
    for (int c = 0; c < Cells; ++c) {
        QStringList cells;
        cells.reserve(rows);
        for (int r = 0; r < rows; ++r)
            cells << cellOf(r, c);
        grid.add(QStringLiteral("C%1").arg(c), c, cells);
    }

    std::printf("%d rows of %d cells; times in seconds\n", rows, Cells);
    std::printf("%-8s %10s %10s %7s | %10s %10s %7s\n", "format", "report", "bare", "ratio", "grid", "bare",
                "ratio");
    const QStringList formats{QStringLiteral("txt"), QStringLiteral("htm"), QStringLiteral("xls"),
                              QStringLiteral("dbf"), QStringLiteral("mdb")};
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const QString &format : formats) {
        if (!only.isEmpty() && format != only)
            continue;
        // The best of three runs of each, against the noise of a shared
        // machine.
        double reportTime = 1e9, reportBare = 1e9, gridTime = 1e9, gridBare = 1e9;
        for (int run = 0; run < 3; ++run) {
            double exported = 0, plain = 0;
            int part = 0;
            for (int first = 0; first < rows; first += PartSize, ++part) {
                const int count = qMin(PartSize, rows - first);
                prepare(report, first, count);
                chosen = dir.filePath(QStringLiteral("r%1-%2.%3").arg(run).arg(part).arg(format));
                const TableFormAnswers answer({QStringLiteral("rows")});
                exported += seconds([&] {
                    ClsExport exporter;
                    exporter.setRepNew(&report);
                    exporter.Export();
                });
                if (ExportFileName().isEmpty()) {
                    std::fprintf(stderr, "bench_export: the %s export wrote nothing\n", qPrintable(format));
                    return 1;
                }
                const QString plainName = dir.filePath(QStringLiteral("b%1-%2.%3").arg(run).arg(part).arg(format));
                plain += seconds([&] { bare(format, plainName, first, count, false); });
            }
            reportTime = qMin(reportTime, exported);
            reportBare = qMin(reportBare, plain);

            chosen = dir.filePath(QStringLiteral("g%1.%2").arg(run).arg(format));
            gridTime = qMin(gridTime, seconds([&] {
                clsGridExport exporter;
                exporter.Export(&grid);
            }));
            if (ExportFileName().isEmpty()) {
                std::fprintf(stderr, "bench_export: the grid %s export wrote nothing\n", qPrintable(format));
                return 1;
            }
            const QString plainName = dir.filePath(QStringLiteral("gb%1.%2").arg(run).arg(format));
            gridBare = qMin(gridBare, seconds([&] { bare(format, plainName, 0, rows, true); }));
        }
        std::printf("%-8s %10.3f %10.3f %7.2f | %10.3f %10.3f %7.2f\n", qPrintable(format), reportTime, reportBare,
                    reportTime / reportBare, gridTime, gridBare, gridTime / gridBare);
    }
    return 0;
}

