// The exports: a prepared report written in every format and read back with
// that format's own reader; the overwrite question; a failure half-way that
// leaves the old file whole; the file-name endings; the table-name dialog;
// the grid export.

#include "report/common/errors.h"
#include "report/controls/report.h"
#include "report/export/clsexport.h"
#include "report/export/clsgridexport.h"
#include "report/export/exportio.h"
#include "report/export/tableform.h"
#include "platform/msgbox.h"
#include "tst_engine_fixtures.h"
#include "tst_export_fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QXmlStreamReader>

#include <shapefil.h>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace enginefixtures;
namespace ado = platform::ado;
using Table = QList<QStringList>;

namespace {

// The value carries a character for each hazard of the formats: quotes, a tag and "&" that HTML
// has to escape, Chinese text, and a line break that a text line or a table cell cannot show as it
// stands.
const QString Special = QStringLiteral("引\"号\" <b> & c\nd");

// Answers the message boxes (Yes or No to questions) and keeps their texts.
struct Boxes {
    Boxes()
    {
        // The hook holds a pointer to this object, so the destructor takes it out again. A box
        // shown after that would otherwise append to a dead list. Keep the object alive for as
        // long as the test can raise a box.
        platform::setMsgBoxHook([this](const platform::MsgBoxCall &call) {
            texts << call.text;
            return call.buttons() == platform::vbYesNo ? answer : int(platform::vbOK);
        });
    }
    ~Boxes() { platform::setMsgBoxHook({}); }
    int answer = platform::vbYes;
    QStringList texts;
};

// The staff report with a value with quotes, "<", "&" and a line break, its
// group totals' labels in their columns, and header and footer labels.
Bound staffReport()
{
    // The rows are changed before the body is built from them. Row 1, column 2 is the name in the
    // second detail row, so the prepared line to look for is East, A, the special value, 3, 6.
    QList<QVariantList> rows = staffRows();
    rows[1][2] = Special;
    Bound b = staffReportBody(rows);
    Report *r = b.report.get();
    for (ClsGroup *group : {r->groups()->at(0), r->groups()->at(1)})
        group->groupFooter()->labels()->at(0)->setSite(SiteType::RptColumns);
    addLabel(r->reportHeader()->labels(), QStringLiteral("员工 <名册>"), 0)->setSite(SiteType::RptLeft);
    ClsLabel *page = addLabel(r->pageHeader()->labels(), QStringLiteral("第"), 0);
    page->setSite(SiteType::RptLeft);
    page->setLabelType(LabelTypeSet::LblPageNum);
    addLabel(r->reportFooter()->labels(), QStringLiteral("完"), 0)->setSite(SiteType::RptRight);
    return b;
}

// Two regions on two pages: three columns of the given widths, a centred
// report-header label, page numbers in the page header and in a fax page
// footer that sits in the last column.
Bound twoPageReport(const QList<float> &widths)
{
    Bound f;
    f.report = std::make_unique<Report>();
    // The recordset stays in the returned Bound next to the report. The report is handed a bare
    // QObject pointer to it, so the two have to live equally long.
    f.rs = recordset({{QStringLiteral("region"), ado::adVarWChar},
                      {QStringLiteral("name"), ado::adVarWChar},
                      {QStringLiteral("qty"), ado::adInteger}},
                     {{QStringLiteral("East"), QStringLiteral("甲"), 2}, {QStringLiteral("West"), QStringLiteral("乙"), 3}});
    Report *r = f.report.get();
    r->setDataMode(DataMode::rptrecordset);
    r->setDbConnect(QVariant::fromValue<QObject *>(f.rs.get()));
    // The widths come after the data connection because nothing here adds detail fields, yet three
    // of them are addressed by index. The group, in contrast, has to be added before it can be
    // addressed.
    for (int i = 0; i < 3; ++i)
        r->detail()->fields()->at(i)->setWidth(widths.at(i));
    r->groups()->Add();
    r->groups()->at(0)->setGroupField(QStringLiteral("region"));
    const auto label = [](CltLabels *labels, const QString &caption, SiteType site) {
        labels->Add();
        ClsLabel *l = labels->at(labels->count() - 1);
        l->setCaption(caption);
        l->setSite(site);
        return l;
    };
    label(r->reportHeader()->labels(), QStringLiteral("ABCDEFG"), SiteType::Rptcenter);
    label(r->pageHeader()->labels(), QStringLiteral("第"), SiteType::RptLeft)->setLabelType(LabelTypeSet::LblPageNum);
    ClsLabel *fax = label(r->faxPageFooter()->labels(), QStringLiteral("传真"), SiteType::RptColumns);
    fax->setLabelType(LabelTypeSet::LblPageNum);
    // Columns count from 0, so this is the third and last one. With text columns of 12 characters
    // it starts after 2 * 12 characters, which is what textPages measures.
    fax->setColumn(2);
    return f;
}

// The rows table of the current preparation, "repdet" cells only.
Table preparedCells()
{
    // The table names are taken from the global work table list, so this has to run after an
    // export or preparation has filled it, and before init() clears it for the next row.
    const WorkContent content = readWorkTables(WorkTables::parse(WorkTableList()));
    return Table(content.cells.cbegin(), content.cells.cend());
}

// A file that cannot be opened and an empty file both give an empty array. A test that compares
// two readings should first check that the earlier one is not empty, or a missing file would count
// as unchanged.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The cells of sheet 1 by row and column (from 1).
QMap<QPair<int, int>, QString> sheetCells(const QString &path)
{
    // An .xlsx file is a zip archive, and "-p" sends the named member to standard output. The test
    // machine needs the unzip command: without it the output is empty, the map stays empty and the
    // comparisons of the callers fail.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished();
    QXmlStreamReader xml(unzip.readAllStandardOutput());
    QMap<QPair<int, int>, QString> cells;
    QString ref, text;
    while (!xml.atEnd()) {
        xml.readNext();
        // A cell is collected from its start tag to its end tag: the reference first, then the
        // text of each "t" element inside it, and the insert at the end. A cell element without
        // such text still enters the map, with an empty string, so contains() tells an absent cell
        // from an empty one.
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            text.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("t")) {
            text += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
            // The letters of the reference are a number in base 26 with A as 1: "C3" gives column
            // 3 and row 3, and "AA1" gives 1 * 26 + 1 = 27. The key is row first, then column.
            int column = 0, i = 0;
            for (; i < ref.size() && ref.at(i).isLetter(); ++i)
                column = column * 26 + (ref.at(i).unicode() - 'A' + 1);
            cells.insert({ref.mid(i).toInt(), column}, text);
        }
    }
    return cells;
}

// The table's rows, as the database file holds them.
Table databaseRows(const QString &path, const QString &table)
{
    // The connection and the query live in an inner block so that both are gone before
    // removeDatabase, since Qt complains about a connection removed while still in use. Rows come
    // back in rowid order, which for a freshly filled table is the order of writing. A table that
    // cannot be read gives no rows.
    Table rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("readback"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            rows << row;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("readback"));
    return rows;
}

// All three members stay empty when the file cannot be opened as dBase. Field names and cells are
// already decoded from GBK; the code page is the text that shapelib reports.
struct DbfContent {
    QString codePage;
    QStringList fields;
    Table rows;
};

DbfContent dbfRows(const QString &path)
{
    DbfContent out;
    DBFHandle dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!dbf)
        return out;
    out.codePage = QString::fromLatin1(DBFGetCodePage(dbf));
    for (int i = 0; i < DBFGetFieldCount(dbf); ++i) {
        // Shapelib writes up to 11 characters and a closing zero, so the buffer needs 12 bytes.
        // The null pointers say that width and decimals are not wanted.
        char name[12] = {};
        DBFGetFieldInfo(dbf, i, name, nullptr, nullptr);
        out.fields << vellium::exporting::fromGbk(name);
    }
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        QStringList row;
        // Shapelib returns a pointer into a buffer of its own that a later read may overwrite, so
        // each value is decoded into a QString at once.
        for (int i = 0; i < DBFGetFieldCount(dbf); ++i)
            row << vellium::exporting::fromGbk(DBFReadStringAttribute(dbf, r, i));
        out.rows << row;
    }
    DBFClose(dbf);
    return out;
}

// The first table of an HTML page, cell texts as a browser shows them.
Table htmlTable(const QString &path)
{
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(fileBytes(path)));
    Table rows;
    // The tables that Qt's HTML reader builds are frames below the root frame. Other frames are
    // skipped, and the break after the first table leaves any later one unread.
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                // The selection runs from the first to the last position in the cell and so covers
                // all its paragraphs. In selected text Qt uses its own separator characters for
                // paragraph and line breaks; both become plain line feeds so that the result
                // compares with ordinary strings.
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                row << cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                           .replace(QChar::LineSeparator, QLatin1Char('\n'));
            }
            rows << row;
        }
        break;
    }
    return rows;
}

// Works on its own copy, so the caller's row is unchanged. It serves for formats whose padding is
// not part of the value, such as blanks at the end of a dBase field.
QStringList trimmed(QStringList row)
{
    for (QString &cell : row)
        cell = cell.trimmed();
    return row;
}

// As a browser shows a cell: white space, line breaks too, as one blank.
QStringList simplified(QStringList row)
{
    for (QString &cell : row)
        cell = cell.simplified();
    return row;
}

// The hidden files are included so that a temporary file whose name starts with a dot shows up as
// well. Tests compare the whole list, which makes any extra file a failure, and init() deletes
// what is listed here.
QStringList leftoverFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The file's identity on disk: a file replaced under its name gets another.
ino_t inodeOf(const QString &path)
{
    // A failed stat gives 0. Writing inside an existing file keeps the number, while putting a new
    // file in its place under the same name gives another, so equal numbers before and after show
    // that the file was changed in place.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Another desk's connection to a database file: none of this program's
// connections, and one that never waits for a lock.
class OtherDesk {
public:
    explicit OtherDesk(const QString &file)
    {
        // The CREATE flag makes the file if it is absent, so a test can use this object to set up
        // its database. No busy timeout is set, and SQLite then reports a conflicting lock at once
        // as SQLITE_BUSY.
        sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
    }
    ~OtherDesk() { sqlite3_close(m_db); }
    // The object owns the database handle. A copy would close the same handle a second time.
    OtherDesk(const OtherDesk &) = delete;
    OtherDesk &operator=(const OtherDesk &) = delete;
    // SQLite's result code.
    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // The first value of the first row, as text.
    QString value(const char *sql)
    {
        // The statement is finalized on every path, because a read left unfinished would keep its
        // lock on the file and disturb the export under test. Finalizing a null statement does
        // nothing. An error, no row and a NULL value all give an empty string.
        sqlite3_stmt *statement = nullptr;
        QString out;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

// Each test builds a report or a grid, sets m_chosen, calls Export() and then inspects the folder,
// the message texts and the global ExportFileName(). Export reaches the tests through three hooks:
// the save dialog for the whole run, the message boxes for the life of a Boxes object, and the row
// hook until cleanup(). Qt Test calls init() and cleanup() around every data row, so rows do not
// see each other's files.
class TstExport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_chosen; // what the save dialog answers; empty: cancel

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // What the control's Export says when it refuses; empty when it does not.
    static QString refusalOf(Bound &f)
    {
        // Errors of other types pass through and fail the test. An error without a description
        // would read like a success, so callers compare with the full expected text.
        try {
            f.report->Export();
        } catch (const platform::com::Error &e) {
            return e.description();
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        // Pins the default locale so that number and date texts made with it do not depend on the
        // machine the tests run on.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // A dialog with the wrong title, filter or cancel setting is answered like a cancel. The
        // export then writes no file, and the tests that expect one fail. The hook captures this
        // object, so cleanupTestCase() has to take it out.
        setSaveDialogHook([this](const SaveDialog &dialog) {
            // The dialog is set up as the user sees it.
            if (dialog.DialogTitle != QStringLiteral("数据另存为") || !dialog.CancelError
                || !dialog.Filter.startsWith(QStringLiteral("文本文件(*.txt)\r\n|*.txt|")))
                return QString();
            return m_chosen;
        });
    }
    void cleanupTestCase() { setSaveDialogHook({}); }

    void init()
    {
        // These three are globals of the program and outlast a test. The folder is shared too and
        // rows reuse file names such as r.txt, so a file left from the row before would raise the
        // overwrite question where none is expected.
        WorkTableList().clear();
        ExportFileName().clear();
        InputTableName().clear();
        for (const QString &name : leftoverFiles(m_dir.path()))
            QFile::remove(path(name));
    }
    // Row hooks capture local variables of a test by reference. Clearing them here also covers a
    // test that a failed check left early, so the next export cannot call into variables that are
    // gone.
    void cleanup() { vellium::exporting::setRowHook({}); }

    void readsTheWorkTableList()
    {
        Bound f = staffReport();
        ClsExport exporter;
        exporter.setRepNew(f.report.get());
        // The list ends in a comma; its first name is taken as the rows table and its second as
        // the page table. The column value is the highest index: four fields and one formula are
        // columns 0 to 4.
        exporter.ReadWorkTableList(QStringLiteral("rep95,temp95,"));
        QCOMPARE(exporter.strRowsTable, QStringLiteral("rep95"));
        QCOMPARE(exporter.strPageTable, QStringLiteral("temp95"));
        QCOMPARE(exporter.intMaxColumn, short(4));
        // With the four fields unselected and the formula at width 0, the second reading of the
        // same list has to bring the value down from 4 to 0. It must be worked out afresh and not
        // carried over from the first call.
        for (int i = 0; i < 4; ++i)
            f.report->detail()->fields()->at(i)->setSelected(false);
        f.report->detail()->formulas()->at(0)->setWidth(0);
        exporter.ReadWorkTableList(QStringLiteral("rep95,temp95,"));
        QCOMPARE(exporter.intMaxColumn, short(0));
    }

    // Every format from the control's Export, read back with the format's
    // own reader: the caption row and every prepared line, in order.
    void writesEveryFormat_data()
    {
        // The two names differ where the format written is not the one typed: .xls becomes .xlsx
        // and .mdb becomes .db. The row with capitals shows that the ending is recognised in any
        // letter case and that the file keeps the spelling typed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("text") << "staff.txt" << "staff.txt";
        QTest::newRow("html") << "staff.HTM" << "staff.HTM";
        QTest::newRow("xls") << "staff.xls" << "staff.xlsx";
        QTest::newRow("xlsx") << "staff.xlsx" << "staff.xlsx";
        QTest::newRow("dbase") << "staff.dbf" << "staff.dbf";
        QTest::newRow("access") << "staff.mdb" << "staff.db";
    }
    void writesEveryFormat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Bound f = staffReport();
        Boxes boxes;
        TableFormAnswers names({QStringLiteral("staff")});
        m_chosen = path(typed);
        f.report->Export();

        // Prepared by the export and kept for later requests.
        QVERIFY(!WorkTableList().isEmpty());
        QCOMPARE(ExportFileName(), path(written));
        // The folder has to hold the written file and nothing else, so a temporary file left
        // beside it fails the check as well.
        QCOMPARE(leftoverFiles(m_dir.path()), QStringList{written});
        QVERIFY(boxes.texts.isEmpty());
        const Table lines = preparedCells();
        // These 11 lines are detail lines and group lines together. The caption row is not among
        // them, which is why a database table of this report holds 12 rows.
        QCOMPARE(lines.size(), 11);
        const QStringList captions{QStringLiteral("地区"), QStringLiteral("部门"), QStringLiteral("姓名"),
                                   QStringLiteral("数量"), QStringLiteral("双倍")};
        QVERIFY(lines.contains(QStringList{QStringLiteral("East"), QStringLiteral("A"), Special, QStringLiteral("3"),
                                           QStringLiteral("6")}));

        const QString file = path(written);
        const QString ending = QFileInfo(written).suffix().toLower();
        if (ending == QStringLiteral("db")) {
            // The captions are stored as an ordinary first row of the table, ahead of the prepared
            // lines. The dBase file does the same, under field names made of "repdet" and the
            // column number.
            QCOMPARE(databaseRows(file, QStringLiteral("staff")), Table{captions} + lines);
        } else if (ending == QStringLiteral("dbf")) {
            const DbfContent dbf = dbfRows(file);
            QCOMPARE(dbf.codePage, QStringLiteral("LDID/122"));
            QCOMPARE(dbf.fields, (QStringList{"repdet0", "repdet1", "repdet2", "repdet3", "repdet4"}));
            Table expected{captions};
            for (const QStringList &line : lines)
                expected << trimmed(line); // dBase pads with blanks
            QCOMPARE(dbf.rows, expected);
        } else if (ending == QStringLiteral("xlsx")) {
            const auto cells = sheetCells(file);
            // Sheet rows count from 1: the report header is in row 1, the captions in row 2 and
            // the lines from row 3. With 11 lines the footer is in row 3 + 11 = 14, and its
            // right-hand site puts it in the fifth column.
            QCOMPARE(cells.value({1, 1}), QStringLiteral("员工 <名册>"));
            for (int c = 0; c < 5; ++c)
                QCOMPARE(cells.value({2, c + 1}), captions.at(c));
            for (int r = 0; r < lines.size(); ++r)
                for (int c = 0; c < 5; ++c)
                    QCOMPARE(cells.value({3 + r, c + 1}), QChar(127) + lines.at(r).at(c));
            QCOMPARE(cells.value({3 + int(lines.size()), 5}), QStringLiteral("完"));
        } else if (ending == QStringLiteral("htm")) {
            const QByteArray raw = fileBytes(file);
            QVERIFY(raw.contains("charset=UTF-8"));
            // The raw bytes are checked before the parsed table, because a parser would hide a
            // missing escape: the value's "<b>" must appear as text and must not occur as a tag
            // anywhere in the page.
            QVERIFY(raw.contains("引&quot;号&quot; &lt;b&gt; &amp; c"));
            QVERIFY(!raw.contains("<b>"));
            const Table table = htmlTable(file);
            // The width row, the header label row, the caption row, the
            // lines, the footer label row.
            QCOMPARE(table.size(), 1 + 1 + 1 + lines.size() + 1);
            QCOMPARE(table.at(1).at(0), QStringLiteral("员工 <名册>"));
            QCOMPARE(trimmed(table.at(2)), captions);
            for (int r = 0; r < lines.size(); ++r)
                QCOMPARE(simplified(table.at(3 + r)), simplified(lines.at(r)));
            QCOMPARE(table.last().at(4), QStringLiteral("完"));
        } else {
            const QString text = QString::fromUtf8(fileBytes(file));
            QVERIFY(text.endsWith(QStringLiteral("\r\n")));
            // The last line ends in a line break too. It is cut off before the split, as it would
            // otherwise add an empty entry and the count of lines at the end would be one too
            // high.
            const QStringList out = text.chopped(2).split(QStringLiteral("\r\n"));
            const QString rule(114, QLatin1Char('-'));
            // Report header, page header with its number, captions, rule.
            QVERIFY(out.at(0).startsWith(QStringLiteral("员工 <名册>")));
            QVERIFY(out.at(1).startsWith(QStringLiteral("第1")));
            QVERIFY(out.at(2).startsWith(QStringLiteral("地区")));
            QCOMPARE(out.at(3), rule);
            // Each line in its cells; a group line after a rule of its own.
            const QStringList marks = readWorkTables(WorkTables::parse(WorkTableList())).marks;
            // This index walks the file while r walks the prepared lines. Four lines come first (0
            // to 3); then a line with a blank mark takes one file line, and a line with a mark
            // takes two, its rule and itself. After the loop it stands on the first footer line,
            // so the total is at + 2.
            int at = 4;
            for (int r = 0; r < lines.size(); ++r) {
                if (!marks.at(r).trimmed().isEmpty())
                    QCOMPARE(out.at(at++), rule);
                QVERIFY2(out.at(at).startsWith(lines.at(r).at(0)), qPrintable(out.at(at)));
                ++at;
            }
            // Every cell fills 13 characters. The special value ends at its "&": ten characters
            // and three blanks, with neither its "c" nor the text after its line break in the
            // line.
            QVERIFY(out.contains(QStringLiteral("East         A            引\"号\" <b> &   3            6            ")));
            QCOMPARE(out.size(), at + 2); // the fax page footer, the report footer
            QVERIFY(out.last().endsWith(QStringLiteral("完")));
        }
    }

    void asksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("answer");
        // There is no database row here, since that export adds a table to an existing file and
        // does not replace it. For .xls the file in the way is r.xlsx, so the question has to be
        // about the name written and not the one typed.
        for (const char *answer : {"no", "yes"}) {
            const int a = qstrcmp(answer, "no") == 0 ? platform::vbNo : platform::vbYes;
            QTest::addRow("text %s", answer) << "r.txt" << "r.txt" << a;
            QTest::addRow("html %s", answer) << "r.htm" << "r.htm" << a;
            QTest::addRow("xls %s", answer) << "r.xls" << "r.xlsx" << a;
            QTest::addRow("dbase %s", answer) << "r.dbf" << "r.dbf" << a;
        }
    }
    void asksBeforeReplacing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(int, answer);
        Bound f = staffReport();
        Boxes boxes;
        boxes.answer = answer;
        QFile old(path(written));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old file");
        old.close();
        // Read and write for the owner and read for the group differ from what a new file usually
        // gets, so permissions carried over can be told from fresh ones. The value is read back
        // for the comparison because Qt can also report flags for the current user.
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QFile::Permissions permissions = old.permissions();
        m_chosen = path(typed);
        f.report->Export();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("这个文件已经存在，想覆盖它吗？")});
        QCOMPARE(leftoverFiles(m_dir.path()), QStringList{written});
        if (answer == platform::vbNo) {
            QCOMPARE(fileBytes(path(written)), QByteArray("old file"));
            QCOMPARE(ExportFileName(), QString()); // nothing to mail
        } else {
            QVERIFY(fileBytes(path(written)) != QByteArray("old file"));
            QCOMPARE(ExportFileName(), path(written));
            // The new file takes the old one's place with its permissions.
            QCOMPARE(QFile::permissions(path(written)), permissions);
        }
    }

    // A writer that fails half-way passes its error on and leaves the file
    // that was there as it was, with no temporary file beside it.
    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("text") << "r.txt" << "r.txt";
        QTest::newRow("html") << "r.htm" << "r.htm";
        QTest::newRow("xls") << "r.xls" << "r.xlsx";
        QTest::newRow("dbase") << "r.dbf" << "r.dbf";
        QTest::newRow("access") << "r.mdb" << "r.db";
    }
    void failureKeepsTheOldFile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Bound f = staffReport();
        Boxes boxes;
        {
            // The old file: for the database, one that holds a table already.
            TableFormAnswers first({QStringLiteral("first")});
            m_chosen = path(typed);
            f.report->Export();
        }
        TableFormAnswers names({QStringLiteral("second")});
        const QByteArray before = fileBytes(path(written));
        // Without this check a first export that wrote nothing would let the test pass, because a
        // missing file reads as empty both times.
        QVERIFY(!before.isEmpty());
        int rows = 0;
        // The hook is called as the writer handles its rows and throws at the first one, when the
        // target is already in work. The VelliumError has to reach the caller of Export() as a
        // platform::com::Error that still has number 7.
        vellium::exporting::setRowHook([&rows] {
            if (++rows == 1)
                throw VelliumError(7, QStringLiteral("内存不足"));
        });
        // The first export succeeded and left its file name here. Clearing it makes sure that the
        // last check speaks about the failed export.
        ExportFileName().clear();
        int number = 0;
        try {
            f.report->Export();
        } catch (const platform::com::Error &e) {
            number = e.number();
        }
        QCOMPARE(number, 7);
        QCOMPARE(fileBytes(path(written)), before);
        QCOMPARE(leftoverFiles(m_dir.path()), QStringList{written});
        QCOMPARE(ExportFileName(), QString());
    }

    // The text file's pages: labels placed by their site, the fax page
    // footer numbering the page that ends, the separator (character 14)
    // between pages.
    void textPages()
    {
        // Each column as wide as the widest text column, 12 characters.
        Bound f = twoPageReport({5000, 5000, 5000});
        Boxes boxes;
        m_chosen = path(QStringLiteral("pages.txt"));
        f.report->Export();
        QCOMPARE(preparedPageRows(WorkTableList()).size(), 2);
        const QStringList out = QString::fromUtf8(fileBytes(path(QStringLiteral("pages.txt")))).split(QStringLiteral("\r\n"));
        const QString blanks(36, QLatin1Char(' '));
        // Centred: 36 / 2 - 7 / 2 = 14.5, which rounds to the even 14.
        QCOMPARE(out.at(0), QString(13, QLatin1Char(' ')) + QStringLiteral("ABCDEFG") + QString(16, QLatin1Char(' ')));
        QCOMPARE(out.at(1), QStringLiteral("第1") + QString(34, QLatin1Char(' ')));
        // Two pages have exactly one separator, so none may follow the last page.
        QCOMPARE(out.count(QString(QChar(14))), 1);
        const int separator = int(out.indexOf(QString(QChar(14))));
        // The fax footer at the start of column 2 (position 24), its
        // measure the column's 12 characters.
        QCOMPARE(out.at(separator - 1), QString(23, QLatin1Char(' ')) + QStringLiteral("传真1") + QLatin1Char(' '));
        QCOMPARE(out.at(separator + 1), QStringLiteral("第2") + QString(34, QLatin1Char(' ')));
        // After the separator come the page header, two lines for the caption row and its rule,
        // and then the page's first line. The report header is not repeated on page 2.
        QVERIFY(out.at(separator + 4).startsWith(QStringLiteral("West")));
        // The last page's fax footer, then the empty report footer.
        QCOMPARE(out.mid(out.size() - 3), (QStringList{QString(23, QLatin1Char(' ')) + QStringLiteral("传真2 "), blanks, QString()}));
    }

    // The HTML page: relative widths, the centred label in the middle
    // column, the caption row again on page 2 after the spacer line.
    void htmlPages()
    {
        Bound f = twoPageReport({1000, 1500, 2000});
        Boxes boxes;
        m_chosen = path(QStringLiteral("pages.htm"));
        f.report->Export();
        const QStringList out = QString::fromUtf8(fileBytes(path(QStringLiteral("pages.htm")))).split(QStringLiteral("\r\n"));
        // Each width is the column's share of the sum 4500: 1000 gives 22.2 %, 1500 gives 33.3 %
        // and 2000 gives 44.4 %, written with 15 significant digits.
        QCOMPARE(out.at(3), QStringLiteral("<TR> <TD WIDTH=22.2222222222222%> </TD><TD WIDTH=33.3333333333333%> </TD>"
                                           "<TD WIDTH=44.4444444444444%> </TD></TR>"));
        QCOMPARE(out.mid(4, 5), (QStringList{QStringLiteral("<TR VALIGN=TOP>"), QStringLiteral("<TD ></TD>"),
                                             QStringLiteral("<TD ALIGN=LEFT ><FONT SIZE=2 FACE=\"宋体\">ABCDEFG</FONT></TD>"),
                                             QStringLiteral("<TD ></TD>"), QStringLiteral("</TR>")}));
        // The blank at the end matters: it sets the caption rows apart from the header label's
        // row, whose tag has none. Two matches mean one caption row for each page.
        QCOMPARE(out.count(QStringLiteral("<TR VALIGN=TOP> ")), 2);
        const int spacer = int(out.indexOf(QStringLiteral("<TD> </TD>   <TD> </TD>")));
        QVERIFY(spacer > 0);
        QCOMPARE(out.at(spacer + 1), QStringLiteral("<TR VALIGN=TOP> "));
        QCOMPARE(out.count(QStringLiteral("<TD> </TD>   <TD> </TD>")), 1);
    }

    void fileNameEndings_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("letter case") << "Report.TxT" << "Report.TxT" << QStringList();
        QTest::newRow("html ending") << "report.html" << "" << QStringList{QStringLiteral("请输入正确的文件名！")};
        QTest::newRow("no ending") << "report" << "" << QStringList{QStringLiteral("请输入正确的文件名！")};
        // This name and the next end the export without a message, while longer names with a wrong
        // ending or none are told to the user. The dialog hook answers with the full path, so they
        // are short in their last part only.
        QTest::newRow("four characters") << "a.db" << "" << QStringList();
        QTest::newRow("three characters") << "abc" << "" << QStringList();
        QTest::newRow("cancel") << "" << "" << QStringList();
    }
    void fileNameEndings()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QStringList, messages);
        Bound f = staffReport();
        Boxes boxes;
        // An empty name must not go through path(), which would answer with the folder itself and
        // not with a cancel.
        m_chosen = typed.isEmpty() ? QString() : path(typed);
        f.report->Export();
        QCOMPARE(boxes.texts, messages);
        QCOMPARE(ExportFileName(), written.isEmpty() ? QString() : path(written));
        QCOMPARE(leftoverFiles(m_dir.path()), written.isEmpty() ? QStringList() : QStringList{written});
    }

    void tableNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The cases fix the range of names: "Z" alone and "Y9" are accepted, but a longer name
        // beginning with Z is refused in either letter case, as are names beginning with a digit
        // or a Chinese character. Blanks alone get a message of their own, and blanks around a
        // valid name are cut off.
        QTest::newRow("Zone") << "Zone" << "请输入正确的数据库表名！";
        QTest::newRow("z9") << "z9" << "请输入正确的数据库表名！";
        QTest::newRow("9abc") << "9abc" << "请输入正确的数据库表名！";
        QTest::newRow("chinese") << "表一" << "请输入正确的数据库表名！";
        QTest::newRow("blanks") << "   " << "请输入数据库表名！";
        QTest::newRow("Z") << "Z" << "";
        QTest::newRow("Y9") << "Y9" << "";
        QTest::newRow("padded") << " fees " << "";
    }
    void tableNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Boxes boxes;
        // A name from an earlier dialog is put in first, so the checks show that both OK and
        // Cancel replace it and that a cancelled dialog cannot hand an old name to the export.
        InputTableName() = QStringLiteral("earlier");
        Table_Form form;
        // Shown without its own event loop, so the test goes on and can click the buttons itself.
        // A refused name has to leave the dialog open for another try.
        form.show();
        form.txtTable->setText(typed);
        QTest::mouseClick(form.cmdOK, Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY(boxes.texts.isEmpty());
            QCOMPARE(InputTableName(), typed.trimmed());
            QCOMPARE(form.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(boxes.texts, QStringList{message});
            QVERIFY(form.isVisible());
            // Cancel after a refused name leaves no name.
            QTest::mouseClick(form.cmdCancle, Qt::LeftButton);
            QCOMPARE(InputTableName(), QString());
            QVERIFY(!form.isVisible());
        }
    }

    // The database export adds a table to a file: a name the file holds
    // already is asked again; a cancel writes nothing and names no file.
    void databaseTableNames()
    {
        Bound f = staffReport();
        Boxes boxes;
        m_chosen = path(QStringLiteral("all.mdb"));
        {
            // An empty answer stands for Cancel in the table-name dialog. By then the database
            // file has already been opened, so an empty all.db exists although no name is
            // reported.
            TableFormAnswers names({QString()});
            f.report->Export();
            QCOMPARE(names.shown, 1);
        }
        QCOMPARE(ExportFileName(), QString());
        QVERIFY(QFileInfo::exists(path(QStringLiteral("all.db")))); // created, empty
        {
            TableFormAnswers names({QStringLiteral("first")});
            f.report->Export();
        }
        {
            // The answers are used up in order: "first" is in the file and brings the message,
            // then "second" is accepted. That makes two dialogs and one message.
            TableFormAnswers names({QStringLiteral("first"), QStringLiteral("second")});
            f.report->Export();
            QCOMPARE(names.shown, 2);
        }
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("这个表已经存在，请重新输入！")});
        QCOMPARE(ExportFileName(), path(QStringLiteral("all.db")));
        const Table first = databaseRows(path(QStringLiteral("all.db")), QStringLiteral("first"));
        // The 11 prepared lines and the caption row. Both tables come from the same report, so the
        // second has to equal the first.
        QCOMPARE(first.size(), 12);
        QCOMPARE(databaseRows(path(QStringLiteral("all.db")), QStringLiteral("second")), first);
        // A file of the user's, its texts in UTF-8: the table joins what it
        // holds.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mine"));
            db.setDatabaseName(path(QStringLiteral("mine.db")));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE keep (x TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("mine"));
        m_chosen = path(QStringLiteral("mine.mdb"));
        {
            TableFormAnswers names({QStringLiteral("staff")});
            f.report->Export();
        }
        QCOMPARE(databaseRows(path(QStringLiteral("mine.db")), QStringLiteral("staff")), first);
        QCOMPARE(databaseRows(path(QStringLiteral("mine.db")), QStringLiteral("keep")), Table());
        m_chosen = path(QStringLiteral("all.mdb"));
        // A name that differs in letter case only is one name to SQLite: it
        // is asked again like any name the file holds.
        boxes.texts.clear();
        {
            // The first answer is refused as a name already present and the second cancels, so the
            // dialog is shown twice with one message. The name reported by the export before it
            // has to be gone afterwards.
            TableFormAnswers names({QStringLiteral("FIRST"), QString()});
            f.report->Export();
            QCOMPARE(names.shown, 2);
        }
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("这个表已经存在，请重新输入！")});
        QCOMPARE(ExportFileName(), QString());
    }

    // The database export adds its table inside the file another desk has
    // open, in one transaction that holds the file's write lock: the other
    // desk waits its turn, keeps what it wrote and writes on afterwards; a
    // failure half-way leaves no table and no temporary file.
    void databaseExportWithAnotherConnection()
    {
        Bound f = staffReport();
        Boxes boxes;
        const QString file = path(QStringLiteral("shared.db"));
        OtherDesk other(file);
        QCOMPARE(other.exec("CREATE TABLE keep (x TEXT); INSERT INTO keep VALUES ('before')"), SQLITE_OK);
        // Taken once the other connection has created the file. Had the export written a new file
        // and renamed it into place, this number would change and the other desk would go on
        // working in a file that no longer has a name.
        const ino_t inode = inodeOf(file);
        m_chosen = path(QStringLiteral("shared.mdb"));

        QString tablesDuring;
        // Starts at a value that is not SQLite's busy code, so the check below also fails if the
        // hook is never called.
        int writeDuring = -1;
        QStringList filesDuring;
        // Runs inside the export's open transaction. SQLite lets another connection read while a
        // writer holds the write lock, but shows it the last committed state, so the new table
        // must not be listed yet. The insert has to be turned away at once, since this connection
        // does not wait.
        vellium::exporting::setRowHook([&] {
            tablesDuring = other.value("SELECT group_concat(name) FROM sqlite_master");
            writeDuring = other.exec("INSERT INTO keep VALUES ('during')");
            filesDuring = leftoverFiles(m_dir.path());
        });
        {
            TableFormAnswers names({QStringLiteral("staff")});
            f.report->Export();
        }
        QCOMPARE(tablesDuring, QStringLiteral("keep"));
        QCOMPARE(writeDuring, SQLITE_BUSY);
        for (const QString &name : filesDuring)
            QVERIFY2(name.startsWith(QStringLiteral("shared.db")), qPrintable(name)); // SQLite's journal at most
        QCOMPARE(ExportFileName(), file);
        QCOMPARE(inodeOf(file), inode);
        QCOMPARE(leftoverFiles(m_dir.path()), QStringList{QStringLiteral("shared.db")});
        QCOMPARE(other.value("SELECT count(*) FROM staff"), QStringLiteral("12"));
        QCOMPARE(other.exec("INSERT INTO keep VALUES ('after')"), SQLITE_OK);
        QCOMPARE(databaseRows(file, QStringLiteral("staff")).size(), 12);

        // A failure at the first row: the file as it was.
        vellium::exporting::setRowHook([] { throw VelliumError(7, QStringLiteral("内存不足")); });
        {
            TableFormAnswers names({QStringLiteral("second")});
            // SQLite rolls back a CREATE TABLE together with the rows, so after the failure the
            // file lists the same two tables as before, and the other connection can write again
            // at once.
            QVERIFY_THROWS_EXCEPTION(platform::com::Error, f.report->Export());
        }
        QCOMPARE(other.value("SELECT group_concat(name) FROM sqlite_master"), QStringLiteral("keep,staff"));
        QCOMPARE(inodeOf(file), inode);
        QCOMPARE(leftoverFiles(m_dir.path()), QStringList{QStringLiteral("shared.db")});
        QCOMPARE(other.exec("INSERT INTO keep VALUES ('last')"), SQLITE_OK);
        // "during" is missing because its insert was refused while the export held the lock. The
        // other three were written outside the export's transaction and have to survive both
        // exports.
        QCOMPARE(databaseRows(file, QStringLiteral("keep")),
                 (Table{{QStringLiteral("before")}, {QStringLiteral("after")}, {QStringLiteral("last")}}));
    }

    // A file another program keeps locked past the driver's wait (its write
    // lock, its exclusive lock, or a read it keeps open over the commit) is
    // told in Chinese with its path, and stays as it was.
    void databaseExportOnALockedFile_data()
    {
        QTest::addColumn<QByteArray>("hold");
        // The three holds stop the export at different points. IMMEDIATE takes the write lock, so
        // a second writer cannot begin. EXCLUSIVE keeps readers out as well. The last holds a read
        // lock until its transaction ends, which lets a writer start but keeps it from committing.
        QTest::newRow("another writer") << QByteArray("BEGIN IMMEDIATE");
        QTest::newRow("an exclusive lock") << QByteArray("BEGIN EXCLUSIVE");
        QTest::newRow("a reader over the commit") << QByteArray("BEGIN; SELECT count(*) FROM keep");
    }
    void databaseExportOnALockedFile()
    {
        QFETCH(QByteArray, hold);
        Bound f = staffReport();
        Boxes boxes;
        const QString file = path(QStringLiteral("held.db"));
        OtherDesk other(file);
        QCOMPARE(other.exec("CREATE TABLE keep (x TEXT); INSERT INTO keep VALUES ('mine')"), SQLITE_OK);
        // The transaction stays open across the whole export and ends with the COMMIT further
        // down. The export therefore has to give up by itself, after its wait, and cannot succeed
        // late.
        QCOMPARE(other.exec(hold.constData()), SQLITE_OK);
        const QByteArray before = fileBytes(file);
        m_chosen = path(QStringLiteral("held.mdb"));
        TableFormAnswers names({QStringLiteral("staff")});
        const QString text = refusalOf(f);
        QCOMPARE(text, QStringLiteral("文件写入失败：%1（其他程序正在使用这个文件，请稍后再试。）").arg(file));
        QCOMPARE(ExportFileName(), QString());
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(leftoverFiles(m_dir.path()), QStringList{QStringLiteral("held.db")});
        // The holder has to be able to finish its own transaction after the export gave up. The
        // table list is read after that and shows that nothing of the export stayed in the file.
        QCOMPARE(other.exec("COMMIT"), SQLITE_OK);
        QCOMPARE(other.value("SELECT group_concat(name) FROM sqlite_master"), QStringLiteral("keep"));
        QCOMPARE(databaseRows(file, QStringLiteral("keep")), (Table{{QStringLiteral("mine")}}));
    }

    // A name that lands on a database this program has open (its own) is
    // refused before anything is asked or written, in the grid's export too.
    void databaseExportRefusesTheProgramsDatabase()
    {
        const QString file = path(QStringLiteral("pelora.db"));
        // This temporary object creates the file and closes it at the end of the statement, so the
        // connection opened below is the one that keeps the database in use.
        OtherDesk(file).exec("CREATE TABLE keep (x TEXT)");
        const QByteArray before = fileBytes(file);
        ado::Connection program;
        program.Open(QStringLiteral("Driver=SQLite;Database=") + file);
        Bound f = staffReport();
        Boxes boxes;
        m_chosen = path(QStringLiteral("pelora.mdb"));
        TableFormAnswers names({QStringLiteral("staff")});
        const QString text = refusalOf(f);
        QCOMPARE(text, QStringLiteral("不能导出到程序正在使用的数据库：%1，请另选一个文件名。").arg(file));
        // The dialog for the table name never came up, so the refusal happens before the user is
        // asked for anything.
        QCOMPARE(names.shown, 0);
        QCOMPARE(ExportFileName(), QString());

        // The grid is declared before its report and so is destroyed after it, which matters
        // because the report is given a bare pointer to the grid.
        ExportGrid grid;
        grid.add(QStringLiteral("Amount"), 0, {QStringLiteral("12.50")});
        Report gridReport;
        gridReport.setDataMode(DataMode::RptGrid);
        gridReport.setGridSource(&grid);
        // Called without a catch: where the report's export raises an error, the grid's returns
        // normally. Its refusal shows in the empty file name, the absence of any box and the
        // unchanged bytes.
        gridReport.Export();
        QCOMPARE(ExportFileName(), QString());
        QCOMPARE(boxes.texts, QStringList()); // not even the overwrite question
        QCOMPARE(fileBytes(file), before);
    }

    // The grid: caption, the visible columns in display order (a hidden one
    // between them), every row, in each format.
    void gridExport_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("text") << "grid.TxT" << "grid.TxT";
        QTest::newRow("html") << "grid.htm" << "grid.htm";
        QTest::newRow("xls") << "grid.xls" << "grid.xlsx";
        QTest::newRow("access") << "grid.mdb" << "grid.db";
        QTest::newRow("dbase") << "grid.dbf" << "grid.dbf";
        // The grid's export passes over an unknown ending in silence, while the report's export
        // answers the same ending with a message.
        QTest::newRow("other ending") << "grid.html" << "";
    }
    void gridExport()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Boxes boxes;
        ExportGrid grid;
        grid.caption = QStringLiteral(" Fees ");
        // The second argument is the display position, and the columns are added in reverse order.
        // The expected order, Name before Amount, therefore proves that the position decides and
        // not the order of adding.
        grid.add(QStringLiteral("Amount"), 2, {QStringLiteral("12.50"), QString()});
        grid.add(QStringLiteral("Hidden"), 1, {QStringLiteral("x"), QStringLiteral("y")}, false);
        grid.add(QStringLiteral("Name"), 0, {QStringLiteral("张三"), Special});
        Report report;
        report.setDataMode(DataMode::RptGrid);
        report.setGridSource(&grid);
        m_chosen = path(typed);
        report.Export();
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(ExportFileName(), written.isEmpty() ? QString() : path(written));
        QCOMPARE(leftoverFiles(m_dir.path()), written.isEmpty() ? QStringList() : QStringList{written});
        const QString file = path(written);
        const QString ending = QFileInfo(written).suffix().toLower();
        const Table rows{{QStringLiteral("张三"), QStringLiteral("12.50")}, {Special, QString()}};
        if (ending == QStringLiteral("txt")) {
            QCOMPARE(QString::fromUtf8(fileBytes(file)),
                     QStringLiteral("Fees\r\n\r\nName\tAmount\r\n\r\n张三\t12.50\r\n\r\n") + Special
                         + QStringLiteral("\t\r\n\r\n"));
        } else if (ending == QStringLiteral("htm")) {
            QVERIFY(fileBytes(file).contains("<h1 align=center>Fees</h1>"));
            QVERIFY(fileBytes(file).contains("charset=\"UTF-8\""));
            const Table table = htmlTable(file);
            QCOMPARE(table.size(), 3);
            QCOMPARE(trimmed(table.at(0)), (QStringList{QStringLiteral("Name"), QStringLiteral("Amount")}));
            for (int r = 0; r < 2; ++r)
                QCOMPARE(simplified(table.at(1 + r)), simplified(rows.at(r)));
        } else if (ending == QStringLiteral("xlsx")) {
            const auto cells = sheetCells(file);
            // The sheet keeps the blanks around the caption that the text and HTML files drop.
            // Columns keep their display positions: Name at position 0 is in column 1, Amount at 2
            // is in column 3, and column 2 has no cell at all.
            QCOMPARE(cells.value({1, 1}), QStringLiteral(" Fees "));
            QCOMPARE(cells.value({2, 1}), QStringLiteral("Name"));
            QCOMPARE(cells.value({2, 3}), QStringLiteral("Amount"));
            QVERIFY(!cells.contains({2, 2})); // the hidden column's place
            QCOMPARE(cells.value({3, 1}), QStringLiteral("张三"));
            QCOMPARE(cells.value({4, 1}), Special);
            QCOMPARE(cells.value({3, 3}), QStringLiteral("12.50"));
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("docProps/core.xml")});
            QVERIFY(unzip.waitForFinished());
            QVERIFY(unzip.readAllStandardOutput().contains("<dc:title>Grid Save As Excel</dc:title>"));
        } else if (ending == QStringLiteral("db")) {
            Table expected = rows;
            // An empty grid cell is stored in the database as one blank. The table is named after
            // the trimmed caption and, unlike the report's table, has no caption row among its
            // rows.
            expected[1][1] = QStringLiteral(" "); // an empty cell
            QCOMPARE(databaseRows(file, QStringLiteral("Fees")), expected);
        } else if (ending == QStringLiteral("dbf")) {
            const DbfContent dbf = dbfRows(file);
            QCOMPARE(dbf.codePage, QStringLiteral("LDID/122"));
            QCOMPARE(dbf.fields, (QStringList{QStringLiteral("Name"), QStringLiteral("Amount")}));
            // The empty cell reads back as an empty string here, unlike in the database, and the
            // line break in the special value is kept.
            QCOMPARE(dbf.rows, (Table{{QStringLiteral("张三"), QStringLiteral("12.50")}, {Special, QString()}}));
        }
    }

    // Grids without a caption, with a hidden group, with no visible column,
    // a caption that dBase cannot take whole, and an existing file kept.
    void gridShapes_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("written");
        QTest::newRow("no caption, text") << "plain" << "g.txt" << true;
        QTest::newRow("no caption, database") << "plain" << "g.mdb" << true;
        QTest::newRow("hidden group") << "group" << "g.txt" << true;
        QTest::newRow("nothing visible, text") << "none" << "g.txt" << false;
        QTest::newRow("nothing visible, dBase") << "none" << "g.dbf" << false;
        QTest::newRow("slash in a dBase name") << "slash" << "g.dbf" << true;
        QTest::newRow("overwrite declined") << "keep" << "g.txt" << false;
    }
    void gridShapes()
    {
        QFETCH(QString, shape);
        QFETCH(QString, typed);
        QFETCH(bool, written);
        Boxes boxes;
        ExportGrid grid;
        ExportColumn *a = grid.add(shape == QStringLiteral("slash") ? QStringLiteral("Date/Time") : QStringLiteral("A"),
                                   0, {QStringLiteral("a1")});
        ExportColumn *b = grid.add(QStringLiteral("B"), 1, {QStringLiteral("b1")});
        if (shape == QStringLiteral("group")) {
            // Both groups get the grid as their parent, so it deletes them. Column B points to the
            // second group by index, so B has to disappear through its group although its own
            // visible flag is still set; column A stays.
            auto *shown = new ExportGroup;
            auto *hidden = new ExportGroup;
            hidden->visible = false;
            shown->setParent(&grid);
            hidden->setParent(&grid);
            grid.groups.items << shown << hidden;
            b->group = 1;
        }
        if (shape == QStringLiteral("none"))
            a->visible = b->visible = false;
        // Gives the name the export will really write: g.mdb becomes g.db, and g.txt and g.dbf
        // stay as they are. The same value serves for the old file, the reported name and the
        // listing.
        const QString file = ClsExport::databasePath(path(typed));
        if (shape == QStringLiteral("keep")) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            // The answer has to be No before Export() runs, since the box is raised inside that
            // call.
            boxes.answer = platform::vbNo;
        }
        Report report;
        report.setDataMode(DataMode::RptGrid);
        report.setGridSource(&grid);
        m_chosen = path(typed);
        report.Export();
        QCOMPARE(ExportFileName(), written ? file : QString());
        if (shape == QStringLiteral("keep")) {
            QCOMPARE(boxes.texts, QStringList{QStringLiteral("这个文件已经存在，想覆盖它吗？")});
            QCOMPARE(fileBytes(file), QByteArray("old"));
            return;
        }
        QVERIFY(boxes.texts.isEmpty());
        // With no visible column the export ends without a file, a message or a file name, and
        // that is checked before the return below.
        QCOMPARE(leftoverFiles(m_dir.path()), written ? QStringList{QFileInfo(file).fileName()} : QStringList());
        if (!written)
            return;
        if (typed.endsWith(QStringLiteral(".mdb"))) {
            // A grid without a caption has nothing to name its table after, so this fixed name is
            // used.
            QCOMPARE(databaseRows(file, QStringLiteral("GridToAccess")),
                     (Table{{QStringLiteral("a1"), QStringLiteral("b1")}}));
        } else if (typed.endsWith(QStringLiteral(".dbf"))) {
            QCOMPARE(dbfRows(file).fields, (QStringList{QStringLiteral("DateTime"), QStringLiteral("B")}));
        } else {
            const QString header = shape == QStringLiteral("group") ? QStringLiteral("A") : QStringLiteral("A\tB");
            const QString row = shape == QStringLiteral("group") ? QStringLiteral("a1") : QStringLiteral("a1\tb1");
            // Without a caption the text begins with the header row; no empty line is left where
            // the caption would be.
            QCOMPARE(QString::fromUtf8(fileBytes(file)), header + QStringLiteral("\r\n\r\n") + row + QStringLiteral("\r\n\r\n"));
        }
    }

    // dBase cells are cut at their width in GBK bytes, never inside a
    // character; what GBK lacks becomes "?".
    void gbkCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("kept");
        QTest::newRow("ascii") << "abcdef" << 4 << "abcd";
        // Each Chinese character takes two bytes in GBK: of 6 bytes 5 would fit, but that would
        // split the third character, so 4 are kept. In the next row the limit of 2 falls inside
        // the second character, and "a" alone remains.
        QTest::newRow("whole characters") << "中文字" << 5 << "中文";
        QTest::newRow("mixed") << "a中b" << 2 << "a";
        QTest::newRow("fits") << "名册" << 100 << "名册";
        // The character takes two UTF-16 units in a QString, yet has to come out as one question
        // mark and not two.
        QTest::newRow("not in GBK") << QStringLiteral("a\U0001F600b") << 10 << "a?b";
    }
    void gbkCells()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(QString, kept);
        const QByteArray cut = vellium::exporting::gbkPrefix(text, bytes);
        QVERIFY(cut.size() <= bytes);
        QCOMPARE(vellium::exporting::fromGbk(cut), kept);
    }

    void gridColumnNames()
    {
        ExportGrid grid;
        for (const char *caption : {"Qty", "Qty", "Qty", "A/B", "AB", "AB"})
            grid.add(QString::fromLatin1(caption), int(grid.columns.items.size()), {});
        const platform::com::Dispatch source(&grid);
        // The last of several equal names stays as it is, and each earlier one gets the number of
        // equal names after it: three times Qty gives Qty_2, Qty_1, Qty. "A/B" counts as different
        // from "AB" and keeps its slash.
        QCOMPARE(clsGridExport::DbColumnNames(source), (QStringList{"Qty_2", "Qty_1", "Qty", "A/B", "AB_1", "AB"}));
        // Here the slash is dropped before names are compared, so "A/B" joins the two "AB" columns
        // and the three become ABtemp2, ABtemp1, AB.
        QCOMPARE(clsGridExport::UniqueColumnNames(source),
                 (QStringList{"Qtytemp2", "Qtytemp1", "Qty", "ABtemp2", "ABtemp1", "AB"}));
    }
};

// Creates the application object before the tests run, which the table-name dialog and its buttons
// need. The moc file is included after it because the test class is declared in this source file
// and not in a header.
QTEST_MAIN(TstExport)
#include "tst_export.moc"
