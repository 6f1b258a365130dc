// A list printout on a damaged template: the guard duty list whose heading
// cell holds megabytes of text, printed through the list printout every
// list window uses, to one PDF. Gives the time on the clock, the processor
// time and the process's peak memory; each text of the sheet is laid out
// once, however often the printout fits its sheets.
//
//   bench_printout [megabytes] [records] [kind]   (default 20, 10 and words)
//
// The megabytes may be a fraction (0.05 for 50 000 letters). The kinds of
// damaged text:
//   words    Chinese with a blank after every ten characters, in the
//            heading cell G3
//   letters  letters without a blank, in the only cell A1 (wrapped) of a
//            sheet of seven columns of 30 mm: Qt's wrapping scans such a run
//            again for every line it makes, unless the run is broken
//            beforehand, so its cost shows the rescanning
//   spaced   letters with a blank after every ten, in that cell A1
//   chinese  Chinese without a blank, in that cell A1
//
// Prints plain "name: value" lines.

#include "benchsupport.h"
#include "platform/workbook.h"
#include "shell/helpers/printjob.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// About `bytes` of UTF-8 of the kind, as a damaged file may hold.
QString damagedText(qint64 bytes, const QString &kind)
{
    if (kind == QLatin1String("letters") || kind == QLatin1String("spaced")) {
        const bool blanks = kind == QLatin1String("spaced");
        QString text(bytes, Qt::Uninitialized);
        for (qint64 i = 0; i < bytes; ++i)
            text[i] = blanks && i % 11 == 10 ? QChar(u' ') : QChar(char16_t(u'a' + i % 26));
        return text;
    }
    const bool blanks = kind == QLatin1String("words");
    const QString pool = QStringLiteral("当班记录表损坏的模板文字保安消防巡逻");
    QString text;
    text.reserve(bytes / 3 + bytes / 30);
    for (qint64 i = 0; i * 3 < bytes; ++i) {
        text += pool.at(i % pool.size());
        if (blanks && i % 10 == 9)
            text += u' ';
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 20;
    const int records = argc > 2 ? std::atoi(argv[2]) : 10;
    const QString kind = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("words");
    if (!QStringList{QStringLiteral("words"), QStringLiteral("letters"), QStringLiteral("spaced"), QStringLiteral("chinese")}
             .contains(kind))
        bench::fail(QStringLiteral("the kind is words, letters, spaced or chinese"));

    QTemporaryDir dir;
    if (!dir.isValid())
        bench::fail(QStringLiteral("no temporary folder"));
    QFile source(QStringLiteral(PELORA_REPORT_SOURCE_DIR "/ALL_BA.vts"));
    if (!source.open(QIODevice::ReadOnly))
        bench::fail(QStringLiteral("cannot read ALL_BA.vts"));
    QJsonObject layout = QJsonDocument::fromJson(source.readAll()).object();
    const QString text = damagedText(qint64(megabytes * (1 << 20)), kind);
    if (kind == QLatin1String("words")) {
        QJsonArray cells = layout.value(QStringLiteral("cells")).toArray();
        cells.append(QJsonObject{{QStringLiteral("at"), QStringLiteral("G3")}, {QStringLiteral("text"), text}});
        layout.insert(QStringLiteral("cells"), cells);
    } else {
        layout.insert(QStringLiteral("columns"), QJsonArray{30, 30, 30, 30, 30, 30, 30});
        layout.insert(QStringLiteral("cells"),
                      QJsonArray{QJsonObject{{QStringLiteral("at"), QStringLiteral("A1")},
                                             {QStringLiteral("wrap"), true},
                                             {QStringLiteral("text"), text}}});
    }
    const QString damaged = dir.filePath(QStringLiteral("ALL_BA.vts"));
    QFile out(damaged);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(layout).toJson(QJsonDocument::Compact)) < 0)
        bench::fail(QStringLiteral("cannot write the damaged template"));
    out.close();
    const QString printDir = dir.filePath(QStringLiteral("print"));
    QDir().mkpath(printDir);
    qputenv("PELORA_PRINT_DIR", QFile::encodeName(printDir));

    const long before = bench::peakKilobytes();
    QElapsedTimer t;
    t.start();
    const std::clock_t cpuBefore = std::clock();
    platform::Workbook book;
    pelora::ListSheets list;
    list.templatePath = damaged;
    list.records = records;
    list.writeSheet = [](platform::Workbook &b, int sheet, int sheets) {
        b.setSheetCell(2, 4, QStringLiteral("打印日期：2024-03-09"));
        b.setSheetCell(33, 1, QStringLiteral("第： %1 页 / 共： %2页").arg(sheet).arg(sheets));
    };
    list.writeRecord = [](platform::Workbook &b, int record, int row) {
        const QStringList values = {QStringLiteral("张三%1").arg(record), QStringLiteral("东门岗亭"),
                                    QStringLiteral("2024-03-09"), QStringLiteral("08:00"), QStringLiteral("16:00"),
                                    QStringLiteral("10:30"), QStringLiteral("巡逻时发现消防通道堆放杂物，已清理。")};
        for (int c = 0; c < values.size(); ++c)
            b.setSheetCell(row, c + 1, values[c]);
    };
    try {
        platform::PrintJob job(book);
        pelora::printListSheets(book, list);
        job.finish();
    } catch (const platform::WorkbookError &e) {
        bench::fail(e.description());
    }
    const qint64 ms = t.elapsed();
    const double cpu = double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
    std::printf("text in the damaged cell (MB): %g\n", megabytes);
    std::printf("kind: %s\n", qPrintable(kind));
    std::printf("records: %d\n", records);
    std::printf("print (ms): %lld\n", static_cast<long long>(ms));
    std::printf("print, processor time (ms): %.0f\n", cpu);
    std::printf("peak memory before the print (MB): %ld\n", before / 1024);
    std::printf("peak memory (MB): %ld\n", bench::peakKilobytes() / 1024);
    std::printf("PDF size (MB): %.1f\n", double(QFileInfo(book.lastOutputFile()).size()) / (1 << 20));
    std::printf("printed pages: %d\n", bench::pdfPages(book.lastOutputFile()));
    return 0;
}
