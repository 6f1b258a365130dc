/*
 * Drives Workbook from loading a JSON template through filling cells to printing, and judges the
 * result mainly by reading the PDF back with the poppler command line tools. Before each test
 * init() makes a fresh folder and names it in PELORA_PRINT_DIR, so printouts land there and a
 * listing of the folder shows what a print left behind. Settings go to a folder of the run and are
 * cleared before each test. Errors arrive as WorkbookError, and the tests compare parts of its
 * description. Word boxes and rendered pixels are checked against positions worked out from the
 * template's millimetres.
 */
#include "platform/workbook.h"
#include "platform/printfonts.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>

using platform::Workbook;
using platform::WorkbookError;

namespace {

// PELORA_REPORTFILES_SOURCE has to be a string literal, because it is joined to the file name at
// compile time.
const QString kRoomList = QStringLiteral(PELORA_REPORTFILES_SOURCE "/ALL_FC.vts");
const QStringList kRoomListHeads = {
    QStringLiteral("大楼名称"), QStringLiteral("房间号"), QStringLiteral("房间面积"), QStringLiteral("房间类型"),
    QStringLiteral("房间标准"), QStringLiteral("租赁状况"), QStringLiteral("备注")};

// Returns what the tool wrote to standard output, or an empty array if it did not start, took over
// 30 seconds, crashed or exited with a code other than 0. A failed tool therefore looks like an
// empty printout, and a test that expects a text to be absent needs a check for a present one
// beside it.
QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

// With -layout the cells of a table row stay on one line of text, which the row patterns rely on,
// and the last "-" sends the text to standard output. pdftotext ends each page with a form feed,
// so counting these counts the pages.
QString pdfText(const QString &pdf)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

// pdftotext splits words at blanks, so a cell text with a blank in it comes back as several of
// these and cannot be looked up whole.
struct Word {
    QString text;
    QRectF box; // points, from the page's top left
};

// With -bbox pdftotext writes one word element with its four edges for each word. The text is
// taken as it stands in that markup, entities included, so the texts looked up here should hold no
// characters such as & or <. If the tool fails the list is empty.
QList<Word> pdfWords(const QString &pdf)
{
    const QString html = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    // The raw string needs its own delimiter, re, because the pattern itself contains a closing
    // bracket followed by a quote, which would end a plain raw string.
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> words;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words << Word{m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return words;
}

// The box of a word that occurs once on the page; an empty box otherwise.
QRectF boxOf(const QList<Word> &words, const QString &text)
{
    QRectF found;
    int count = 0;
    for (const Word &w : words) {
        if (w.text == text) {
            found = w.box;
            ++count;
        }
    }
    // A text found twice gives a null box, so that a test cannot measure the wrong copy. Callers
    // check isNull() before they compare edges.
    return count == 1 ? found : QRectF();
}

// Turns the outcome of f into a text to compare: the description of the WorkbookError it threw, or
// an empty string if it threw nothing. Exceptions of other types pass through and fail the test.
QString descriptionOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const WorkbookError &e) {
        return e.description();
    }
    return QString();
}

} // namespace

class TstWorkbook : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    // Replaced by init() before each test. The assignment deletes the previous folder with its
    // files, so a path kept from an earlier test no longer leads anywhere.
    std::unique_ptr<QTemporaryDir> m_out;

    // Returns the full path, or an empty string if the file could not be opened or took fewer
    // bytes than given. The QFile closes as the function returns, so the content has left its
    // buffer before the caller hands the path on.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_out->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return QString();
        return path;
    }

    // Hidden files are listed too, so that a temporary file left behind spoils the comparison
    // whatever its name. Files a test writes into the folder itself also show up here.
    QStringList printed() const
    {
        return QDir(m_out->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_settingsDir.isValid());
        // Both formats are redirected before the first QSettings object exists. Without this, the
        // clear() in init() would wipe the settings of the person who runs the tests.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        for (const char *tool : {"pdftotext", "pdftoppm", "pdffonts"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     "poppler-utils is needed to read the printouts back");
    }

    void init()
    {
        // init() also runs before each row of a data-driven test, so every row starts with an
        // empty folder and can count its printouts from nothing.
        m_out = std::make_unique<QTemporaryDir>();
        QVERIFY(m_out->isValid());
        // Removes a print/pdfDir or print/printer that an earlier test stored. The variable below
        // is set anew each time as well, since some tests unset it or point it elsewhere.
        QSettings(QStringLiteral("Pelora"), QStringLiteral("Pelora")).clear();
        qputenv("PELORA_PRINT_DIR", QFile::encodeName(m_out->path()));
    }

    void cleanup() { qunsetenv("PELORA_PRINT_DIR"); }

    // Pins down the layout that the other tests count on: the title in row 1, the print date in
    // column 4 of row 2, seven heads in row 3, rooms in rows 4 to 32 and the page number in row
    // 33. If the template moves one of these, the positions used throughout must follow.
    void roomListTemplateTexts()
    {
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        QCOMPARE(wb.SheetCell(1, 1), QStringLiteral("房间资源列表"));
        for (int c = 1; c <= 7; ++c)
            QCOMPARE(wb.SheetCell(3, c), kRoomListHeads.at(c - 1));
        // The cells the room list fills start empty.
        QCOMPARE(wb.SheetCell(2, 4), QString());
        QCOMPARE(wb.SheetCell(33, 1), QString());
        for (int r = 4; r <= 32; ++r)
            for (int c = 1; c <= 7; ++c)
                QVERIFY2(wb.SheetCell(r, c).isEmpty(), qPrintable(QStringLiteral("(%1, %2)").arg(r).arg(c)));
    }

    // A full page as the room list prints it, read back from the PDF.
    void printedRoomListReadsBack()
    {
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        wb.setSheetCell(2, 4, QStringLiteral("打印日期：2024-03-09"));
        // Fills all 29 room rows, 4 to 32. For k = 0 the room is F1201 with the area 80.50, for k
        // = 28 it is F1229 with 108.50. As the values change from row to row, a row printed twice
        // or left out is noticed.
        for (int k = 0; k < 29; ++k) {
            const QStringList row = {QStringLiteral("金融大厦"), QStringLiteral("F%1").arg(1201 + k),
                                     QString::number(80.5 + k, 'f', 2), QStringLiteral("写字间"),
                                     QStringLiteral("精装修"), k % 2 ? QStringLiteral("已租") : QStringLiteral("空置"),
                                     QStringLiteral("备注%1").arg(k)};
            for (int c = 1; c <= 7; ++c)
                wb.setSheetCell(4 + k, c, row.at(c - 1));
        }
        wb.setSheetCell(33, 1, QStringLiteral("第： 2 页 / 共： 3页"));
        QCOMPARE(wb.SheetCell(33, 1), QStringLiteral("第： 2 页 / 共： 3页"));
        wb.PrintSheet();

        const QString pdf = wb.lastOutputFile();
        QCOMPARE(QFileInfo(pdf).absolutePath(), QDir(m_out->path()).absolutePath());
        // The name begins with the template's base name and goes on with digit groups of fixed
        // width. The fixed width is what lets names sort as plain text, which
        // eachPrintMakesItsOwnFile() depends on.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^ALL_FC-\d{8}-\d{6}-\d{3}\.pdf$)")).match(QFileInfo(pdf).fileName()).hasMatch(),
                 qPrintable(pdf));
        QCOMPARE(printed(), QStringList{QFileInfo(pdf).fileName()}); // no temporary file left behind

        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("房间资源列表")));
        QVERIFY(text.contains(QStringLiteral("打印日期：2024-03-09")));
        QVERIFY(text.contains(QStringLiteral("第： 2 页 / 共： 3页")));
        // Heads and every room on one line each, in column order.
        QVERIFY(text.contains(QRegularExpression(kRoomListHeads.join(QStringLiteral("\\s+")))));
        for (int k = 0; k < 29; ++k) {
            // The cells are joined with " +", which takes blanks but no line break, so a match
            // proves that all seven texts stand on one line in column order.
            const QString line = QStringList{QStringLiteral("金融大厦"), QStringLiteral("F%1").arg(1201 + k),
                                             QString::number(80.5 + k, 'f', 2), QStringLiteral("写字间"), QStringLiteral("精装修"),
                                             k % 2 ? QStringLiteral("已租") : QStringLiteral("空置"), QStringLiteral("备注%1").arg(k)}
                                     .join(QStringLiteral(" +"));
            QVERIFY2(text.contains(QRegularExpression(line)), qPrintable(line));
        }

        // The Chinese font travels inside the PDF.
        const QString fonts = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf}));
        // pdffonts prints two heading lines first, so index 2 is the first font. The size check
        // guards that index: the output of a failed run splits into a single empty line.
        const QStringList lines = fonts.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() > 2 && lines.at(2).contains(QStringLiteral("UMing")) && lines.at(2).contains(QStringLiteral(" yes ")),
                 qPrintable(fonts));
    }

    // Written texts take the template's alignment and font of their cell:
    // a short and a long text in one column line up as the template says.
    void writtenCellsKeepAlignment_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("alignment");
        QTest::newRow("building, left") << 1 << QStringLiteral("left");
        QTest::newRow("room, centred") << 2 << QStringLiteral("center");
        QTest::newRow("area, right") << 3 << QStringLiteral("right");
        QTest::newRow("remarks, left") << 7 << QStringLiteral("left");
    }
    void writtenCellsKeepAlignment()
    {
        QFETCH(int, col);
        QFETCH(QString, alignment);
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        const QString shortText = QStringLiteral("7"), longText = QStringLiteral("12345678");
        wb.setSheetCell(4, col, shortText);
        wb.setSheetCell(5, col, longText);
        wb.PrintSheet();
        const QList<Word> words = pdfWords(wb.lastOutputFile());
        const QRectF a = boxOf(words, shortText), b = boxOf(words, longText);
        QVERIFY(!a.isNull() && !b.isNull());
        // The two texts must differ clearly in width. If they were equally wide, their left edges,
        // right edges and centres would all agree at once, and the checks below could not tell one
        // alignment from another.
        QVERIFY(b.width() > 3 * a.width());
        const double tolerance = 0.5; // points
        if (alignment == QLatin1String("left"))
            QVERIFY2(qAbs(a.left() - b.left()) < tolerance, qPrintable(QStringLiteral("%1 vs %2").arg(a.left()).arg(b.left())));
        else if (alignment == QLatin1String("right"))
            QVERIFY2(qAbs(a.right() - b.right()) < tolerance, qPrintable(QStringLiteral("%1 vs %2").arg(a.right()).arg(b.right())));
        else
            QVERIFY2(qAbs(a.center().x() - b.center().x()) < tolerance,
                     qPrintable(QStringLiteral("%1 vs %2").arg(a.center().x()).arg(b.center().x())));
        QVERIFY(a.top() < b.top()); // row 4 above row 5
    }

    void writtenCellsKeepFontAndMergedCentre()
    {
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        wb.setSheetCell(1, 1, QStringLiteral("新标题"));       // 18 pt, merged A1:G1, centred
        wb.setSheetCell(4, 1, QStringLiteral("正文"));         // 10.5 pt
        wb.setSheetCell(33, 1, QStringLiteral("第：1页"));     // merged A33:G33, centred
        wb.PrintSheet();
        const QList<Word> words = pdfWords(wb.lastOutputFile());
        const QRectF title = boxOf(words, QStringLiteral("新标题")), body = boxOf(words, QStringLiteral("正文")),
                     page = boxOf(words, QStringLiteral("第：1页"));
        QVERIFY(!title.isNull() && !body.isNull() && !page.isNull());
        // 18 pt against 10.5 pt is a ratio of about 1.7. The limit of 1.5 leaves room for how the
        // boxes are measured, while a title printed at the body's size would give 1 and fail.
        QVERIFY2(title.height() > 1.5 * body.height(), qPrintable(QStringLiteral("%1 vs %2").arg(title.height()).arg(body.height())));
        // Both cells are merged from A to G, so both centres fall on the middle of the columns: 15
        // + 180 / 2 = 105 mm, about 297.6 pt, which is also the middle of the page checked below.
        QVERIFY(qAbs(title.center().x() - page.center().x()) < 0.5);
        QVERIFY(page.top() > body.bottom());
        // The sheet is centred on the page: 15 mm margins, 180 mm of columns.
        QVERIFY2(qAbs(page.center().x() - 595.0 / 2) < 1.0, qPrintable(QString::number(page.center().x())));
    }

    // Characters outside the basic plane, which AR PL UMing lacks, print
    // from a face that has them and come back from the PDF.
    void rareCharactersPrint_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("list") << QStringLiteral("ALL_FC.vts") << 4 << 1;
        QTest::newRow("card") << QStringLiteral("Book_KH.vts") << 3 << 2;
    }
    void rareCharactersPrint()
    {
        QFETCH(QString, templateName);
        QFETCH(int, row);
        QFETCH(int, col);
        // The two \U characters lie above U+FFFF, so each takes a surrogate pair in the QString.
        // With ordinary characters on both sides, the name reads back whole only if the glyphs of
        // every face used map to the right text and keep their order.
        const QString name = QStringLiteral("张\U00020000\U00020BB7商贸");
        Workbook wb;
        wb.LoadTemplate(QStringLiteral(PELORA_REPORTFILES_SOURCE "/") + templateName);
        wb.setSheetCell(row, col, name);
        wb.PrintSheet();
        QVERIFY2(pdfText(wb.lastOutputFile()).contains(name), qPrintable(pdfText(wb.lastOutputFile())));
        // The machine needs a font with HanaMin in its name; text that merely reads back right is
        // not enough for this check.
        const QString fonts = QString::fromUtf8(run(QStringLiteral("pdffonts"), {wb.lastOutputFile()}));
        QVERIFY2(fonts.contains(QStringLiteral("HanaMin")), qPrintable(fonts));
    }

    // Where the character maps of a printout cannot be mended (here the
    // file may not grow past the size it was drawn at), the printout still
    // comes out as drawn and reads again; only its rare characters may not
    // read back. A file the mending would leave unreadable is not touched.
    void printoutStandsWhenItsCharacterMapsCannotBeMended()
    {
        const QString name = QStringLiteral("张\U00020000\U00020BB7商贸");
        // Prints the same sheet on each call, so that the size of the first file, made without a
        // limit, can serve as the measure for the second.
        auto print = [&] {
            Workbook wb;
            wb.LoadTemplate(kRoomList);
            wb.setSheetCell(4, 1, name);
            wb.setSheetCell(5, 1, QStringLiteral("金融大厦"));
            wb.PrintSheet();
            return wb.lastOutputFile();
        };
        const QString mended = print();
        QVERIFY(pdfText(mended).contains(name));
        const qint64 size = QFileInfo(mended).size();

        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit before = limit;
        // One byte less than the mended file needs: if that has 50000 bytes, the limit is 49999.
        // The drawing, which is smaller, still fits, but the mending cannot finish.
        limit.rlim_cur = rlim_t(size - 1);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
        // ignored the write fails with an error instead, and the code under test can react to it.
        // This has to be in place before the limit is lowered.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        QString drawn, failure;
        // The error is only noted here and checked after the limit and the signal are restored. A
        // check that fails returns from the test at once, and the tests after it would then run
        // under the limit.
        try {
            drawn = print();
        } catch (const WorkbookError &e) {
            failure = e.description();
        }
        // Only the soft limit was lowered and the hard one left alone, so a process without
        // special rights may raise it again.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(QFileInfo(drawn).size() < size);
        QVERIFY(QString::fromUtf8(run(QStringLiteral("pdfinfo"), {drawn})).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
        const QString text = pdfText(drawn);
        QVERIFY2(text.contains(QStringLiteral("金融大厦")) && text.contains(QStringLiteral("商贸")), qPrintable(text));
        QVERIFY(!printed().filter(QStringLiteral(".part")).size());

        // The same file with a cross-reference entry that points amiss: the
        // mending gives up and leaves it byte for byte as it was.
        QFile file(drawn);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // An entry in use is ten digits of offset, a blank, five digits of generation and an n, so
        // the match begins just behind the offset. Adding 7 and padding to ten digits, 0000000015
        // to 0000000022 for example, keeps the file's length and leaves every other offset right.
        // The check below also covers a search that finds nothing and returns -1.
        const qsizetype entry = bytes.indexOf(" 00000 n \n", bytes.lastIndexOf("\nxref\n"));
        QVERIFY(entry > 10);
        bytes.replace(entry - 10, 10, QByteArray::number(bytes.mid(entry - 10, 10).toLongLong() + 7).rightJustified(10, '0'));
        const QString damaged = writeFile(QStringLiteral("damaged.pdf"), bytes);
        QVERIFY(!platform::addSupplementaryCharacterMaps(damaged, name));
        QFile after(damaged);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);

        // Undamaged, the file as drawn is mended and reads back whole.
        QVERIFY(QFile::copy(drawn, m_out->filePath(QStringLiteral("drawn.pdf"))));
        // With the limit lifted the mending succeeds on a copy of the drawn file, so neither the
        // drawing nor the name itself stood in its way.
        QVERIFY(platform::addSupplementaryCharacterMaps(m_out->filePath(QStringLiteral("drawn.pdf")), name));
        QVERIFY(pdfText(m_out->filePath(QStringLiteral("drawn.pdf"))).contains(name));
    }

    // Borders stay when a cell is written, and a merged cell is drawn as
    // one box without the lines inside it.
    void bordersAndMergedOutline()
    {
        // The edges the pixel checks use follow from this: with 10 mm margins, A1 spans 10 to 50
        // mm across and 10 to 30 mm down, B1 spans 50 to 90 mm across, and the merged A2:B2 spans
        // 10 to 90 mm across and 30 to 50 mm down.
        const QString path = writeFile(QStringLiteral("boxes.vts"), R"({
            "page": { "size": "A4", "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
            "columns": [40, 40],
            "rows": { "count": 2, "height": 20 },
            "cells": [
                { "at": "A1", "border": "all" },
                { "at": "A2:B2", "merge": true, "border": "all" }
            ]
        })");
        QVERIFY(!path.isEmpty());
        Workbook wb;
        wb.LoadTemplate(path);
        wb.setSheetCell(1, 1, QStringLiteral("有框"));
        wb.setSheetCell(1, 2, QStringLiteral("无框"));
        wb.setSheetCell(2, 1, QStringLiteral("合并"));
        wb.PrintSheet();
        QVERIFY(pdfText(wb.lastOutputFile()).contains(QStringLiteral("有框")));

        const QString png = m_out->filePath(QStringLiteral("page"));
        // With -singlefile pdftoppm adds only .png to the name and no page number, which is why
        // the path opened below can be known beforehand.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"),
                                         QStringLiteral("-singlefile"), wb.lastOutputFile(), png});
        QImage image(png + QStringLiteral(".png"));
        QVERIFY(!image.isNull());
        // At 254 dpi a millimetre is 10 pixels. For a line at `at` mm, from
        // `from` to `to` mm along it: at each point the darkest pixel within
        // 0.3 mm across; a drawn line is dark at every point, an absent one
        // at none.
        auto lineAt = [&](bool horizontal, double at, double from, double to) {
            int lightest = 0, darkest = 255;
            for (int along = qRound(from * 10); along <= qRound(to * 10); ++along) {
                int dark = 255;
                for (int across = qRound(at * 10) - 3; across <= qRound(at * 10) + 3; ++across)
                    dark = qMin(dark, qGray(image.pixel(horizontal ? QPoint(along, across) : QPoint(across, along))));
                lightest = qMax(lightest, dark);
                darkest = qMin(darkest, dark);
            }
            // Both ends of the range are needed: a gap in a line raises the lightest value, and a
            // single dark spot where no line should be lowers the darkest one.
            return std::pair{lightest, darkest};
        };
        // A line counts as drawn if even its lightest point is below 128, and as absent if even
        // its darkest is above 200. A faint line at 150 throughout is neither and fails whichever
        // check is made.
        auto drawn = [&](bool h, double at, double from, double to) { return lineAt(h, at, from, to).first < 128; };
        auto absent = [&](bool h, double at, double from, double to) { return lineAt(h, at, from, to).second > 200; };
        // Each stretch stops 2 mm short of the corners, 12 to 48 instead of 10 to 50, so that
        // lines crossing at the ends are not taken for the line under test.
        QVERIFY(drawn(true, 10, 12, 48));  // top of A1
        QVERIFY(drawn(false, 10, 12, 28)); // left of A1
        QVERIFY(drawn(false, 50, 12, 28)); // right of A1
        QVERIFY(absent(true, 10, 52, 88));  // top of B1: none
        QVERIFY(absent(false, 90, 12, 28)); // right of B1: none
        QVERIFY(drawn(true, 50, 12, 88));  // bottom of the merged A2:B2
        QVERIFY(drawn(false, 90, 32, 48)); // its right edge
        QVERIFY(absent(false, 50, 32, 48)); // no line inside it
    }

    void loadErrors_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<missing>" and "<folder>" are not files
        QTest::addColumn<QString>("expected");
        // Left open on purpose: each row that uses it adds the cells and the closing brace. It
        // makes a sheet of two columns and three rows, so column C and row 4 are outside.
        const QByteArray head = R"({ "columns": [20, 20], "rows": { "count": 3 }, )";
        QTest::newRow("missing file") << QByteArray("<missing>") << QStringLiteral("找不到报表模板文件");
        QTest::newRow("a folder") << QByteArray("<folder>") << QStringLiteral("不是文件");
        QTest::newRow("not JSON") << QByteArray("{ \"columns\": [20,\n 30, ") << QStringLiteral("不是有效的 JSON 文本：第 2 行附近");
        // The byte b7 cannot begin a character in UTF-8, so the file has to be refused for its
        // encoding before its structure matters.
        QTest::newRow("GBK text") << QByteArray("{ \"columns\": [20], \"rows\": { \"count\": 1 }, \"cells\": [ { \"at\": \"A1\", \"text\": \"\xb7\xbf\" } ] }")
                                  << QStringLiteral("UTF-8");
        QTest::newRow("array at the top") << QByteArray("[1, 2]") << QStringLiteral("{ } 对象");
        QTest::newRow("cell outside") << head + R"("cells": [ { "at": "C1", "text": "x" } ] })" << QStringLiteral("cells[1].at：“C1”在表格之外");
        // Messages count entries from 1: the faulty range is the second cell and is reported as
        // cells[2], just as the second width below is columns[2].
        QTest::newRow("range outside") << head + R"("cells": [ { "at": "A1" }, { "at": "A2:B4", "border": "all" } ] })"
                                       << QStringLiteral("cells[2].at：“A2:B4”在表格之外");
        QTest::newRow("negative row") << head + R"("cells": [ { "at": "A-1" } ] })" << QStringLiteral("“A-1”不是单元格");
        QTest::newRow("negative row count") << QByteArray(R"({ "columns": [20], "rows": { "count": -3 } })") << QStringLiteral("rows.count：-3 不在允许的范围内");
        QTest::newRow("row zero height") << QByteArray(R"({ "columns": [20], "rows": { "count": 3, "heights": { "0": 9 } } })")
                                         << QStringLiteral("“0”不是 1 到 3 之间的行号");
        QTest::newRow("negative width") << QByteArray(R"({ "columns": [20, -5], "rows": { "count": 1 } })") << QStringLiteral("columns[2]：-5 不在允许的范围内");
        QTest::newRow("no columns") << QByteArray(R"({ "rows": { "count": 1 } })") << QStringLiteral("columns：");
        QTest::newRow("misspelt key") << head + R"("cells": [ { "at": "A1", "algin": "center" } ] })" << QStringLiteral("不认识的设置“algin”");
        QTest::newRow("unknown alignment") << head + R"("cells": [ { "at": "A1", "align": "centre" } ] })" << QStringLiteral("cells[1].align：“centre”");
        QTest::newRow("text not text") << head + R"("cells": [ { "at": "A1", "text": 5 } ] })" << QStringLiteral("cells[1].text：");
        QTest::newRow("overlapping merges") << head + R"("cells": [ { "at": "A1:B2", "merge": true }, { "at": "B2:B3", "merge": true } ] })"
                                            << QStringLiteral("重叠");
        QTest::newRow("unknown paper") << QByteArray(R"({ "page": { "size": "A9" }, "columns": [20], "rows": { "count": 1 } })")
                                       << QStringLiteral("不认识的纸张“A9”");
        QTest::newRow("margins fill the page") << QByteArray(R"({ "page": { "margins": { "left": 100, "right": 100 } }, "columns": [20], "rows": { "count": 1 } })")
                                               << QStringLiteral("页边距太大");
        QTest::newRow("rows to repeat beyond the sheet") << QByteArray(R"({ "columns": [20], "rows": { "count": 3, "repeat": "2:5" } })")
                                                         << QStringLiteral("rows.repeat：“2:5”");
        QTest::newRow("rows to repeat not rows") << QByteArray(R"({ "columns": [20], "rows": { "count": 3, "repeat": "A1" } })")
                                                 << QStringLiteral("rows.repeat：“A1”");
    }
    void loadErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        // In the missing case nothing is created at this path. Each message must contain it, so
        // that the user learns which file is meant.
        QString path = m_out->filePath(QStringLiteral("bad.vts"));
        if (content == "<folder>")
            QVERIFY(QDir().mkpath(path));
        else if (content != "<missing>")
            QCOMPARE(writeFile(QStringLiteral("bad.vts"), content), path);

        Workbook wb;
        // A good template and a written cell come first, to give the failed load something to
        // lose. Loading must not touch the current sheet until the new file has been accepted as a
        // whole.
        wb.LoadTemplate(kRoomList);
        wb.setSheetCell(5, 2, QStringLiteral("保留"));
        const QString description = descriptionOf([&] { wb.LoadTemplate(path); });
        QVERIFY2(description.contains(path), qPrintable(description));
        QVERIFY2(description.contains(expected), qPrintable(description));
        // The failed load leaves the sheet as it was, and it still prints.
        QCOMPARE(wb.SheetCell(1, 1), QStringLiteral("房间资源列表"));
        QCOMPARE(wb.SheetCell(5, 2), QStringLiteral("保留"));
        wb.PrintSheet();
        QVERIFY(pdfText(wb.lastOutputFile()).contains(QStringLiteral("保留")));
    }

    void loadingAgainResetsTheSheet()
    {
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        wb.setSheetCell(1, 1, QStringLiteral("改过的标题"));
        wb.setSheetCell(3, 2, QStringLiteral("改过的表头"));
        wb.setSheetCell(17, 5, QStringLiteral("第一页的房间"));
        // This cell lies outside the template. Loading again therefore has to drop cells that were
        // added, not only put the template's own texts back.
        wb.setSheetCell(40, 9, QStringLiteral("表格之外"));
        QCOMPARE(wb.SheetCell(40, 9), QStringLiteral("表格之外"));
        wb.LoadTemplate(kRoomList);
        QCOMPARE(wb.SheetCell(1, 1), QStringLiteral("房间资源列表"));
        QCOMPARE(wb.SheetCell(3, 2), QStringLiteral("房间号"));
        QCOMPARE(wb.SheetCell(17, 5), QString());
        QCOMPARE(wb.SheetCell(40, 9), QString());
        wb.PrintSheet();
        const QString text = pdfText(wb.lastOutputFile());
        // The title is looked for first because an empty text, as from a failed pdftotext, would
        // satisfy every check for absence that follows.
        QVERIFY(text.contains(QStringLiteral("房间资源列表")));
        QVERIFY(!text.contains(QStringLiteral("改过的")));
        QVERIFY(!text.contains(QStringLiteral("第一页的房间")));
        QVERIFY(!text.contains(QStringLiteral("表格之外")));
    }

    // Each print is its own file with the contents of that moment; what
    // the next page writes does not reach the page printed before.
    void eachPrintMakesItsOwnFile()
    {
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        wb.setSheetCell(4, 1, QStringLiteral("第一页大楼"));
        wb.PrintSheet();
        const QString first = wb.lastOutputFile();
        // The bytes are read at once, before the second print, so that a later change to the first
        // file shows up in the comparison. A file that cannot be opened gives an empty array,
        // which the next line catches.
        const QByteArray firstBytes = [&] { QFile f(first); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
        QVERIFY(!firstBytes.isEmpty());

        wb.LoadTemplate(kRoomList);
        wb.setSheetCell(4, 1, QStringLiteral("第二页大楼"));
        // The other print call is used for the second page, as it must write to the same folder
        // and follow the same naming as PrintSheet().
        wb.PrintSheetDirect(false);
        const QString second = wb.lastOutputFile();

        QVERIFY(first != second);
        // Names sort in the order of printing.
        QCOMPARE(printed(), (QStringList{QFileInfo(first).fileName(), QFileInfo(second).fileName()}));
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), firstBytes);
        const QString t1 = pdfText(first), t2 = pdfText(second);
        QVERIFY(t1.contains(QStringLiteral("第一页大楼")) && !t1.contains(QStringLiteral("第二页大楼")));
        QVERIFY(t2.contains(QStringLiteral("第二页大楼")) && !t2.contains(QStringLiteral("第一页大楼")));
    }

    // The sheets of a job are the pages of one PDF, in order, with the
    // Chinese font embedded once; a later page's texts never reach an
    // earlier one.
    void aJobIsOneDocument()
    {
        Workbook wb;
        wb.BeginJob();
        // The template is loaded afresh for each page within the open job. That resets the sheet,
        // but must not disturb the pages already printed from it.
        for (int page = 1; page <= 3; ++page) {
            wb.LoadTemplate(kRoomList);
            wb.setSheetCell(4, 1, QStringLiteral("大楼%1").arg(page));
            wb.setSheetCell(33, 1, QStringLiteral("第： %1 页 / 共： 3页").arg(page));
            wb.PrintSheet();
            // Only .pdf files are looked for, because a job that is still open may keep a
            // temporary file in the folder.
            QCOMPARE(printed().filter(QStringLiteral(".pdf")), QStringList()); // nothing complete yet
            // overrideCursor() is null while no override is set, so the pointer is checked before
            // its shape is read. The wait cursor has to last from page to page and go with
            // EndJob().
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        wb.EndJob();
        QVERIFY(!QGuiApplication::overrideCursor());

        const QString pdf = wb.lastOutputFile();
        QCOMPARE(printed(), QStringList{QFileInfo(pdf).fileName()});
        QVERIFY(QFileInfo(pdf).fileName().startsWith(QStringLiteral("ALL_FC-")));
        // The form feed after the last page would leave an empty piece at the end. Skipping empty
        // parts makes three pages give three pieces and not four.
        const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        for (int page = 1; page <= 3; ++page) {
            const QString &text = pages.at(page - 1);
            QVERIFY2(text.contains(QStringLiteral("大楼%1").arg(page)) && text.contains(QStringLiteral("房间资源列表"))
                         && text.contains(QStringLiteral("第： %1 页 / 共： 3页").arg(page)),
                     qPrintable(text));
            for (int other = 1; other <= 3; ++other)
                QVERIFY(other == page || !text.contains(QStringLiteral("大楼%1").arg(other)));
        }
        const QStringList fonts = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // pdffonts lists one line for each embedded font, so a font embedded once per page would
        // show up three times here.
        QCOMPARE(fonts.filter(QStringLiteral("UMing")).size(), 1);

        // Outside a job each sheet is a file again.
        wb.PrintSheet();
        QVERIFY(wb.lastOutputFile() != pdf);
        QCOMPARE(printed().size(), 2);
    }

    // A job that is dropped, on purpose or by leaving its scope on an error,
    // or that printed nothing, leaves no file behind, not even a temporary
    // one.
    void jobsThatWriteNothing_data()
    {
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QString>("ending");
        QTest::newRow("aborted") << 2 << QStringLiteral("abort");
        QTest::newRow("scope left on an error") << 2 << QStringLiteral("throw");
        QTest::newRow("no pages") << 0 << QStringLiteral("end");
        QTest::newRow("no pages, scoped") << 0 << QStringLiteral("finish");
    }
    void jobsThatWriteNothing()
    {
        QFETCH(int, sheets);
        QFETCH(QString, ending);
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        const QString description = descriptionOf([&] {
            // The scoped job is optional so that the other endings can call BeginJob() themselves.
            // It lives inside the lambda, so an exception from the failing load destroys it with
            // its pages still pending, before descriptionOf() catches the error.
            std::optional<platform::PrintJob> scoped;
            if (ending == QLatin1String("throw") || ending == QLatin1String("finish"))
                scoped.emplace(wb);
            else
                wb.BeginJob();
            for (int i = 0; i < sheets; ++i)
                wb.PrintSheet();
            if (ending == QLatin1String("abort"))
                wb.AbortJob();
            else if (ending == QLatin1String("end"))
                wb.EndJob();
            else if (ending == QLatin1String("finish"))
                scoped->finish();
            else
                wb.LoadTemplate(m_out->filePath(QStringLiteral("missing.vts")));
        });
        // Only the failed load may report an error. Aborting a job, or ending one without pages,
        // has to pass silently.
        QCOMPARE(description.isEmpty(), ending != QLatin1String("throw"));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(printed(), QStringList());
        // Stays empty even where two sheets were printed first: pages of a dropped job never count
        // as output.
        QCOMPARE(wb.lastOutputFile(), QString());

        // The workbook prints on as before.
        wb.LoadTemplate(kRoomList);
        wb.PrintSheet();
        QCOMPARE(printed().size(), 1);
    }

    // Jobs nest: an inner job's end does not complete the outer one.
    void nestedJobs()
    {
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        wb.BeginJob();
        wb.PrintSheet();
        // The inner job adds its page to the outer one. After its EndJob() the wait cursor is
        // still up and no .pdf exists, so only the call that matches the first BeginJob()
        // completes the file, and the calls must be paired.
        wb.BeginJob();
        wb.PrintSheet();
        wb.EndJob();
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(printed().filter(QStringLiteral(".pdf")), QStringList());
        wb.PrintSheet();
        wb.EndJob();
        QCOMPARE(printed().size(), 1);
        QVERIFY(!QGuiApplication::overrideCursor());
        // One form feed for each page: one sheet before the inner job, one in it and one after it.
        QCOMPARE(pdfText(wb.lastOutputFile()).count(QLatin1Char('\f')), 3);
    }

    void cellPositions_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("row 0") << 0 << 1;
        QTest::newRow("column 0") << 1 << 0;
        QTest::newRow("negative row") << -1 << 3;
        // This is a limit of the workbook and not of the template: column 9 is past the template
        // too, yet writing there works in writesBeyondTheTemplate().
        QTest::newRow("beyond the last column") << 1 << 257;
    }
    void cellPositions()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        // Reading an impossible position gives an empty text, while writing to it throws. Code
        // that loops over cells may read past the edges but has to keep its writes in range.
        QCOMPARE(wb.SheetCell(row, col), QString());
        const QString description = descriptionOf([&] { wb.setSheetCell(row, col, QStringLiteral("x")); });
        QVERIFY2(description.contains(QStringLiteral("无效")), qPrintable(description));
        QCOMPARE(wb.SheetCell(row, col), QString());
    }

    // A write past the template's last row or column enlarges the printed
    // sheet instead of being lost; a cell under a merged cell is kept but,
    // as in any spreadsheet, not shown.
    void writesBeyondTheTemplate()
    {
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        wb.setSheetCell(36, 1, QStringLiteral("第三十六行"));
        wb.setSheetCell(4, 9, QStringLiteral("第九列"));
        // Column 3 of row 1 lies under the title merged from A to G. The text is stored and can be
        // read, but only the merged cell's own text may reach the page.
        wb.setSheetCell(1, 3, QStringLiteral("被合并遮住"));
        QCOMPARE(wb.SheetCell(1, 3), QStringLiteral("被合并遮住"));
        wb.PrintSheet();
        const QString text = pdfText(wb.lastOutputFile());
        QVERIFY(text.contains(QStringLiteral("第三十六行")));
        QVERIFY(text.contains(QStringLiteral("第九列")));
        QVERIFY(text.contains(QStringLiteral("房间资源列表")));
        QVERIFY(!text.contains(QStringLiteral("被合并遮住")));
    }

    // A label of the template wider than its cell runs on at its own size
    // into the empty cells on the side its alignment leaves open; a cell
    // with a text or a ruled line stops it, and then it shrinks. The
    // program's own texts never run on.
    void labelRunsOnIntoEmptyCells_data()
    {
        QTest::addColumn<QString>("align");
        QTest::addColumn<QString>("neighbours"); // "", "text" or "ruled"
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("first"); // the columns it takes
        QTest::addColumn<int>("last");
        QTest::newRow("left, to the right") << "left" << "" << false << 3 << 4;
        QTest::newRow("right, to the left") << "right" << "" << false << 2 << 3;
        QTest::newRow("centred, to both sides") << "center" << "" << false << 2 << 4;
        QTest::newRow("a text beside it") << "left" << "text" << false << 3 << 3;
        QTest::newRow("a ruled line beside it") << "right" << "ruled" << false << 3 << 3;
        QTest::newRow("written by the program") << "left" << "" << true << 3 << 3;
    }
    void labelRunsOnIntoEmptyCells()
    {
        QFETCH(QString, align);
        QFETCH(QString, neighbours);
        QFETCH(bool, written);
        QFETCH(int, first);
        QFETCH(int, last);
        // Eight full-width characters at 10.5 pt take 84 pt, about 29.6 mm, so the label is too
        // wide for one 20 mm column and fits into two. Centred, it sticks out by some 4.8 mm on
        // each side and needs both neighbours.
        const QString label = QStringLiteral("所属月份所属月：");
        // Who supplies the label decides whether it may run on. Normally it is part of the
        // template; in the written case C1 gets only its alignment here, and setSheetCell() adds
        // the same text after loading.
        QByteArray cells = QStringLiteral(R"({ "at": "C1", "align": "%1" %2})")
                               .arg(align, written ? QString() : QStringLiteral(R"(, "text": "%1" )").arg(label))
                               .toUtf8();
        // The text case fills both neighbours, so it holds for any alignment. The ruled case names
        // C1 a second time and gives the cell itself a border, which is added to what the first
        // entry set.
        if (neighbours == QLatin1String("text"))
            cells += R"(, { "at": "B1", "text": "甲" }, { "at": "D1", "text": "乙" })";
        else if (neighbours == QLatin1String("ruled"))
            cells += R"(, { "at": "C1", "border": "all" })";
        const QString path = writeFile(QStringLiteral("label.vts"), R"({
            "page": { "size": "A4", "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
            "columns": [20, 20, 20, 20, 20],
            "rows": { "count": 1, "height": 10 },
            "cells": [ )" + cells + " ] }");
        Workbook wb;
        wb.LoadTemplate(path);
        if (written)
            wb.setSheetCell(1, 3, label);
        const QVector<Workbook::PrintedText> placed = wb.printedTexts();
        const auto it = std::find_if(placed.cbegin(), placed.cend(), [](const Workbook::PrintedText &t) { return t.col == 3; });
        QVERIFY(it != placed.cend());
        const double mm = 72 / 25.4;
        // Column n begins at 10 + 20 * (n - 1) mm. For columns 3 to 4 the space taken must run
        // from 50 to 90 mm, for column 3 alone from 50 to 70 mm.
        QVERIFY2(qAbs(it->cell.left() - (10 + 20 * (first - 1)) * mm) < 0.5 && qAbs(it->cell.right() - (10 + 20 * last) * mm) < 0.5,
                 qPrintable(QStringLiteral("%1 to %2").arg(it->cell.left() / mm).arg(it->cell.right() / mm)));
        QCOMPARE(it->lines, 1);
        // Kept to 20 mm, about 56.7 pt, eight full-width characters can be no larger than some 7
        // pt each, well below 10. A label that runs on has to keep exactly the template's 10.5.
        if (first == last)
            QVERIFY2(it->points < 10, qPrintable(QString::number(it->points)));
        else
            QCOMPARE(it->points, 10.5);
        wb.PrintSheet();
        QVERIFY(pdfText(wb.lastOutputFile()).contains(label));
    }

    // Rows that grow take the height of the empty rows below the last one
    // written first: the sheet keeps its scale and its page. Where there is
    // none to take, the sheet shrinks as a whole, its text no smaller than
    // 6 pt.
    void grownRowsTakeEmptyRowsFirst_data()
    {
        QTest::addColumn<int>("rooms");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("3 rooms") << 3 << false;
        QTest::newRow("29 rooms") << 29 << true;
    }
    void grownRowsTakeEmptyRowsFirst()
    {
        QFETCH(int, rooms);
        QFETCH(bool, shrinks);
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        for (int k = 0; k < rooms; ++k) {
            wb.setSheetCell(4 + k, 1, QStringLiteral("金融大厦"));
            wb.setSheetCell(4 + k, 7, QStringLiteral("朝南"));
        }
        wb.setSheetCell(33, 1, QStringLiteral("第： 1 页 / 共： 1页"));
        // Asks for the placed texts on each call, so it can be used before and after a write. A
        // cell that is not placed gives 0, which fails the size checks instead of passing
        // unnoticed.
        const auto pointsOf = [&](int row, int col) {
            for (const Workbook::PrintedText &t : wb.printedTexts())
                if (t.row == row && t.col == col)
                    return t.points;
            return 0.0;
        };
        // This cell's short text stays the same throughout, so a change in its size can only come
        // from the sheet shrinking as a whole.
        const double before = pointsOf(4, 1);
        QCOMPARE(before, 10.5);
        // The remark becomes 110 characters long, so its row has to grow. With 3 rooms this is row
        // 6, and rows 7 to 32 are empty and can give up height. With 29 rooms it is row 32, and no
        // empty room row is left.
        wb.setSheetCell(4 + rooms - 1, 7, QStringLiteral("朝南带阳台，门窗完好，").repeated(10));
        QCOMPARE(wb.printedPages(), 1);
        const double after = pointsOf(4, 1);
        QVERIFY2(shrinks ? after < before && after >= 6 : after == before, qPrintable(QString::number(after)));
        // The hundredth below 6 allows for rounding in the scaled size. The long remark itself has
        // to respect the lower bound too, not only the short texts.
        QVERIFY(pointsOf(4 + rooms - 1, 7) >= 5.99);
        wb.PrintSheet();
        const QString text = pdfText(wb.lastOutputFile());
        QCOMPARE(text.count(QLatin1Char('\f')), 1);
        QVERIFY(text.contains(QStringLiteral("第： 1 页 / 共： 1页")));
    }

    // Rows written past the template's last row take its format: its
    // height, merged cells, alignment and borders; the line that closes the
    // table moves down to the new last row.
    void rowsPastTheTemplateTakeItsLastRowsFormat()
    {
        // Columns end at 30, 50 and 90 mm and rows are 10 mm high from 10 mm down, so rows 3 and
        // 4, which the template lacks, must begin at 30 and 40 mm. The thick edge is given under
        // row 2 and has to end up under row 4.
        const QString path = writeFile(QStringLiteral("table.vts"), R"({
            "page": { "size": "A4", "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
            "columns": [20, 20, 40],
            "rows": { "count": 2, "height": 10 },
            "cells": [
                { "at": "A1:B1", "merge": true, "text": "名称" },
                { "at": "C1", "text": "金额" },
                { "at": "A2:B2", "merge": true },
                { "at": "C2", "align": "right" },
                { "at": "A1:C2", "border": "all" },
                { "at": "A2:C2", "border": { "bottom": "thick" } }
            ]
        })");
        QVERIFY(!path.isEmpty());
        Workbook wb;
        wb.LoadTemplate(path);
        const QString longName = QStringLiteral("第二十三号费用名称");
        // Row 2 is the template's own, rows 3 and 4 lie past it. The names have 7, 8 and 9
        // characters and the amounts are 22, 333 and 4444, so equal right edges prove the
        // alignment and not just equal widths.
        for (int r = 2; r <= 4; ++r) {
            wb.setSheetCell(r, 1, longName.left(r + 5));
            wb.setSheetCell(r, 3, QString::number(r).repeated(r));
        }
        // Columns A and B together are as wide as C, 40 mm, so one width fits names and amounts
        // alike. A name in row 3 or 4 that missed the merge would have only 20 mm.
        for (const Workbook::PrintedText &t : wb.printedTexts()) {
            // A row's name has the two merged columns, its amount its own.
            QCOMPARE(t.cell.width(), 40 * 72 / 25.4);
            if (t.row == 4)
                QCOMPARE(t.cell.top(), 40 * 72 / 25.4);
        }
        wb.PrintSheet();
        const QList<Word> words = pdfWords(wb.lastOutputFile());
        const QRectF two = boxOf(words, QStringLiteral("22")), four = boxOf(words, QStringLiteral("4444"));
        QVERIFY(!two.isNull() && !four.isNull());
        QVERIFY2(qAbs(two.right() - four.right()) < 0.5, qPrintable(QStringLiteral("%1 vs %2").arg(two.right()).arg(four.right())));

        const QString png = m_out->filePath(QStringLiteral("table"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"),
                                         QStringLiteral("-singlefile"), wb.lastOutputFile(), png});
        QImage image(png + QStringLiteral(".png"));
        QVERIFY(!image.isNull());
        // At 254 dpi a millimetre is 10 pixels: the dark pixels across a
        // line at `at` mm, at `along` mm.
        auto thickness = [&](bool horizontal, double at, double along) {
            int dark = 0;
            for (int across = qRound(at * 10) - 8; across <= qRound(at * 10) + 8; ++across)
                dark += qGray(image.pixel(horizontal ? QPoint(qRound(along * 10), across) : QPoint(across, qRound(along * 10)))) < 128;
            return dark;
        };
        // These points lie 1.5 mm below the tops of rows 3 and 4, clear of the lines between the
        // rows. At 30 mm across, where A and B meet, any dark pixel would count as a line through
        // the merged name.
        for (double y : {31.5, 41.5}) {
            QVERIFY(thickness(false, 10, y) > 0);  // the table's left edge
            QVERIFY(thickness(false, 50, y) > 0);  // between name and amount
            QCOMPARE(thickness(false, 30, y), 0); // none inside the merged name
        }
        // Thin between the rows, thick only under the last.
        QVERIFY2(thickness(true, 30, 60) > 0 && thickness(true, 30, 60) < thickness(true, 50, 60),
                 qPrintable(QStringLiteral("%1 %2").arg(thickness(true, 30, 60)).arg(thickness(true, 50, 60))));
        // The lines under rows 2 and 3 must be equally thin. A copy of row 2's format with its
        // closing line would have put a thick one under row 3.
        QCOMPARE(thickness(true, 40, 60), thickness(true, 30, 60));
    }

    void pdfFolderFromSettings()
    {
        QTemporaryDir fromSettings;
        // The temporary QSettings object is gone at the end of the statement and writes its value
        // out then, before the workbook looks for it.
        QSettings(QStringLiteral("Pelora"), QStringLiteral("Pelora")).setValue(QStringLiteral("print/pdfDir"), fromSettings.path());
        Workbook wb;
        wb.LoadTemplate(kRoomList);

        // The environment variable wins over the setting.
        wb.PrintSheet();
        QCOMPARE(QFileInfo(wb.lastOutputFile()).absolutePath(), QDir(m_out->path()).absolutePath());

        // The same workbook prints again without a new load, so the folder has to be looked up at
        // each print and not remembered from the first.
        qunsetenv("PELORA_PRINT_DIR");
        wb.PrintSheet();
        QCOMPARE(QFileInfo(wb.lastOutputFile()).absolutePath(), QDir(fromSettings.path()).absolutePath());
        QVERIFY(pdfText(wb.lastOutputFile()).contains(QStringLiteral("房间资源列表")));
    }

    void pdfFolderThatCannotBeMade()
    {
        // An ordinary file where a parent folder would have to be stops the folder from being made
        // for any user, even one whom missing write permission would not stop.
        const QString blocker = writeFile(QStringLiteral("a-file"), "x");
        QVERIFY(!blocker.isEmpty());
        qputenv("PELORA_PRINT_DIR", QFile::encodeName(blocker + QStringLiteral("/pdf")));
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        const QString description = descriptionOf([&] { wb.PrintSheet(); });
        QVERIFY2(description.contains(blocker + QStringLiteral("/pdf")), qPrintable(description));
        QCOMPARE(wb.lastOutputFile(), QString());
    }

    void printerThatDoesNotExist()
    {
        qunsetenv("PELORA_PRINT_DIR");
        // With the variable unset and no folder in the settings, which init() cleared, the print
        // goes to the printer named here. An unknown name must end in an error that repeats it,
        // not in a silent change to another printer.
        QSettings(QStringLiteral("Pelora"), QStringLiteral("Pelora")).setValue(QStringLiteral("print/printer"), QStringLiteral("四楼走廊打印机"));
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        const QString description = descriptionOf([&] { wb.PrintSheet(); });
        QVERIFY2(description.contains(QStringLiteral("找不到")) && description.contains(QStringLiteral("四楼走廊打印机")),
                 qPrintable(description));
    }

    void noPrinterAtAll()
    {
        // With a printer installed the message could not appear, and the sheet might really be
        // printed.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        qunsetenv("PELORA_PRINT_DIR");
        Workbook wb;
        wb.LoadTemplate(kRoomList);
        // Only the first nine characters, the opening sentence, are compared, so the advice that
        // follows it may change freely.
        QCOMPARE(descriptionOf([&] { wb.PrintSheetDirect(false); }).left(9), QStringLiteral("没有可用的打印机。"));
    }
};

QTEST_MAIN(TstWorkbook)
#include "tst_workbook.moc"
