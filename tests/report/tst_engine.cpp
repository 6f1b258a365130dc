// The layout and print engine: the prepared lines of a report with two
// group levels, page, group and report totals and a script formula; the
// model errors; page breaks against the bottom margin; wide reports in both
// paper modes; the print job's page choice; a second preparation; a bound
// record set read from the caller's record; a grid source; PDF output read
// back.

#include "report/common/errors.h"
#include "report/controls/outputs.h"
#include "report/controls/picturebox.h"
#include "report/controls/preview.h"
#include "report/controls/systemprinter.h"
#include "report/engine/checked.h"
#include "report/engine/rptpre.h"
#include "platform/msgbox.h"
#include "tst_engine_fixtures.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace enginefixtures;
namespace ado = platform::ado;

// A grid source: the members a grid offers the engine, by name.
class GridColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption)
    Q_PROPERTY(double Width MEMBER width)
    Q_PROPERTY(bool Visible MEMBER visible)
    Q_PROPERTY(int Position MEMBER position)
    Q_PROPERTY(int Group MEMBER group)
    Q_PROPERTY(int captionalignment MEMBER captionAlignment)
    Q_PROPERTY(int Alignment MEMBER alignment)
public:
    // Turns a bookmark back into a row index by taking off the 1000 that FakeGrid::AddItemBookmark
    // adds, then joins it to the caption. Column "A" with bookmark 1007 gives " A7 ". The blank at
    // either end is part of the value the grid hands out, while the tests look for the text
    // without it.
    Q_INVOKABLE QVariant cellvalue(const QVariant &bookmark) const
    {
        return QStringLiteral(" %1%2 ").arg(caption).arg(bookmark.toInt() - 1000);
    }
    QString caption;
    double width = 1000;
    bool visible = true;
    int position = 0;
    int group = 0;
    // The tests set 1 here, and in alignment below, for right-aligned text. The default 0 leaves
    // text at the left end of its cell.
    int captionAlignment = 0;
    int alignment = 0;
};

// A band of columns with a caption of its own. The columns list only refers to GridColumn objects
// that FakeGrid::addColumn has made and parented to the grid, so a group doesn't own them.
// Membership is stated twice, in this list and in each column's group number, and a test has to
// keep the two in step.
class GridGroup : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption)
    Q_PROPERTY(double Width MEMBER width)
    Q_PROPERTY(bool Visible MEMBER visible)
    Q_PROPERTY(int Position MEMBER position)
    Q_PROPERTY(int captionalignment MEMBER captionAlignment)
    Q_PROPERTY(QObject *Columns READ columnList)
public:
    // Hands out the address of a member, so the pointer is good for as long as the group lives and
    // the caller must not delete it.
    QObject *columnList() { return &columns; }
    QString caption;
    double width = 0;
    bool visible = true;
    int position = 0;
    int captionAlignment = 0;
    GridList columns;
};

// The grid as the engine meets it through Qt's meta-object system. Property and method names are
// case sensitive there, so the mix of cols, Rows and AddItemBookmark is part of the interface, and
// tidying the spelling would break lookups by name. Rows hold no data: cell texts are made on
// demand from the column caption and the row number.
class FakeGrid : public QObject {
    Q_OBJECT
    Q_PROPERTY(int cols READ cols)
    Q_PROPERTY(int Rows MEMBER rows)
    Q_PROPERTY(QObject *Columns READ columnList)
    Q_PROPERTY(QObject *Groups READ groupList)
public:
    // Counts hidden columns too, since it is the size of the index-ordered list and not the number
    // of columns on show.
    int cols() const { return columns.count(); }
    QObject *columnList() { return &columns; }
    QObject *groupList() { return &groups; }
    // Bookmarks are kept apart from row indexes by 1000, so that mixing the two up shows in the
    // text. Row 5 has bookmark 1005, and cellvalue gives "A5" for it; if the bare index 5 were
    // passed instead, the cell would read "A-995".
    Q_INVOKABLE QVariant AddItemBookmark(int row) const { return row + 1000; }
    Q_INVOKABLE int AddItemRowIndex(const QVariant &bookmark) const { return bookmark.toInt() - 1000; }
    // Appends a column, so its index is the order of the calls, while position says where it is
    // displayed; the two may differ. The grid becomes the parent and deletes the column with
    // itself. The pointer is returned so that a test can set further members such as alignment or
    // group.
    GridColumn *addColumn(const QString &caption, double width, int position, bool visible = true)
    {
        auto *column = new GridColumn;
        column->setParent(this);
        column->caption = caption;
        column->width = width;
        column->position = position;
        column->visible = visible;
        columns.items.append(column);
        return column;
    }
    int rows = 0;
    GridList columns;
    GridList groups;
};

namespace {

// The error number expected when a coordinate doesn't fit into a 16-bit short.
constexpr int Overflow = 6;

// Answers the library's message boxes and keeps them.
class MsgBoxRecorder {
public:
    // The hook captures this, so the recorder has to stay at one address while it is installed,
    // which is why the test class holds it through a unique_ptr. Each call is answered with vbOK,
    // so a test doesn't stop at a dialog waiting for a user.
    MsgBoxRecorder()
    {
        platform::setMsgBoxHook([this](const platform::MsgBoxCall &call) {
            calls.append(call);
            return int(platform::vbOK);
        });
    }
    // Takes the hook out whichever recorder put it in. Two recorders must therefore not overlap:
    // the end of the older one would also silence the newer one.
    ~MsgBoxRecorder() { platform::setMsgBoxHook({}); }
    // The message texts in the order in which the boxes were raised, so a test can check a
    // sequence of messages and not just their presence.
    QStringList texts() const
    {
        QStringList out;
        for (const auto &call : calls)
            out << call.text;
        return out;
    }
    void clear() { calls.clear(); }
    QList<platform::MsgBoxCall> calls;
};

// Runs the call and turns a thrown com::Error into its number, with 0 for a call that returns
// normally. The description is written only when an error is caught, so a string passed in keeps
// its old content otherwise. Exceptions of other types pass through and fail the test.
int errorOf(const std::function<void()> &call, QString *description = nullptr)
{
    try {
        call();
    } catch (const platform::com::Error &e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

// The report font every fixture uses, and its line height.
FontSpec reportFont()
{
    FontSpec f;
    f.name = QStringLiteral("宋体");
    f.size = 10.5;
    return f;
}
// The tests' own reckoning of a line: the height of an "H" in the report font plus 50 twips of
// spacing. Expected positions are built from it, so it has to agree with the engine's value;
// gridSourcePrintsDirectly compares the two directly.
int lineHeight() { return TextMeasure::height(reportFont(), QStringLiteral("H")) + 50; }

// The staff report: its body, with page and report totals and a page
// header.
Bound staffReport(const QList<QVariantList> &rows = staffRows())
{
    Bound b = staffReportBody(rows);
    Report *r = b.report.get();
    addLabel(r->pageFooter()->labels(), QStringLiteral("本页"), 0);
    addFunction(r->pageFooter()->functions(), FunType::Rptsum, FunDataType::Field, 3, 3);
    // Field 3 is summed and shown in column 3. With the site set to RptColumns the total is placed
    // by the table's columns, so its box starts at the right boundary of column 2, as
    // preparesGroupsTotalsAndFormulas checks.
    ClsAggFun *total = addFunction(r->reportFooter()->functions(), FunType::Rptsum, FunDataType::Field, 3, 3);
    total->setSite(SiteType::RptColumns);
    addLabel(r->pageHeader()->labels(), QStringLiteral("员工名册"), 0);
    return b;
}

// The prepared lines expected for the staff rows. The first cell marks a group header (GH) or
// group footer (GF) and is blank for records and the page footer. The inner footer sums the
// quantity, 2 + 3 = 5 and then 1, and the outer one sums the formula, 0 + 6 + 0 = 6 for East. The
// page line adds the four quantities: 2 + 3 + 1 + 4 = 10.
QStringList staffLines()
{
    return {
        QStringLiteral("GH|East| | | | "),
        QStringLiteral(" |East|A|甲|2|0"),
        QStringLiteral(" |East|A|乙|3|6"),
        QStringLiteral("GF|小计| | | 5| "),
        QStringLiteral(" |East|B|丙|1|0"),
        QStringLiteral("GF|小计| | | 1| "),
        QStringLiteral("GF|合计| | | | 6"),
        QStringLiteral("GH|West| | | | "),
        QStringLiteral(" |West|A|丁|4|8"),
        QStringLiteral("GF|小计| | | 4| "),
        QStringLiteral("GF|合计| | | | 8"),
        QStringLiteral(" |本页| | |10| "),
    };
}

// Every physical page of the last RepPrint.
QList<DisplayPage> allPages(ClsPrint &print)
{
    // Page numbers are 1-based, and intMaxPage counts physical pages. A report too wide for its
    // paper therefore gives several entries here for one page of data.
    QList<DisplayPage> pages;
    for (short p = 1; p <= print.intMaxPage(); ++p)
        pages << print.renderPhysicalPage(p);
    return pages;
}

} // namespace

// Each test builds a report, gives it and a recording target to a ClsPrint and calls RepPrint,
// then checks the prepared tables, the recorded pages or the PDF files. Some state is shared by
// the process: the list of work tables, the message box hook, the default locale, the work clock
// and the print folder variable. A test that changes one of these has to put it back, apart from
// the first two, which init() and cleanup() look after.
class TstEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<MsgBoxRecorder> m_boxes;

private slots:
    // Error descriptions are chosen by the default locale, and the tests compare the Chinese
    // wording. Without this line the results would depend on the machine's language.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void init()
    {
        // A filled list makes RepPrint draw the tables already prepared instead of preparing anew,
        // as anotherObjectDrawsThePreparedTables shows. Tables left over from one test would
        // otherwise be drawn by the next.
        WorkTableList().clear();
        m_boxes = std::make_unique<MsgBoxRecorder>();
    }
    // Has to run before the next init(). There the new recorder is built first and the old one is
    // destroyed by the assignment, so a recorder still held at that point would remove the hook
    // that had just been installed. Qt Test calls cleanup() after a failed test as well.
    void cleanup() { m_boxes.reset(); }

    void preparesGroupsTotalsAndFormulas()
    {
        Bound b = staffReport();
        RecordingTarget surface;
        ClsPrint print;
        print.setRepNew(b.report.get());
        print.setObjPrint(&surface);
        print.RepPrint();

        // The list is one string of table names with a comma after each name, such as
        // "rep957,temp957,". Two commas therefore mean one pair of tables, made by one
        // preparation.
        const QString list = WorkTableList();
        QCOMPARE(list.count(QLatin1Char(',')), 2);
        QCOMPARE(preparedLines(list), staffLines());
        // The page starts are row numbers in the prepared table. A single 0 means that one page
        // holds the lot, starting at the first line.
        QCOMPARE(preparedPageRows(list), QList<int>{0});
        QCOMPARE(b.rs->AbsolutePosition(), 1); // where the caller had it

        // The first page is drawn: page header, captions, the lines, then
        // the report footer's total under the quantity column.
        QCOMPARE(surface.shown.size(), 1);
        const QStringList texts = surface.shown.first().texts();
        QCOMPARE(texts.mid(0, 6), (QStringList{QStringLiteral("员工名册"), QStringLiteral("地区"), QStringLiteral("部门"),
                                               QStringLiteral("姓名"), QStringLiteral("数量"), QStringLiteral("双倍")}));
        QCOMPARE(texts.last(), QStringLiteral("10"));
        // The total is the last text: a label whose box starts at the right
        // boundary of column 2.
        const DisplayItem &total = surface.shown.first().items.last();
        QCOMPARE(total.text, QStringLiteral("10"));
        QCOMPARE(total.x1, double(print.columnRights().at(2)));
        QCOMPARE(print.intMaxPage(), short(1));
        // The model is as it was: no group added, one total label.
        QCOMPARE(b.report->groups()->count(), 2);
        // The total is worked out while printing and put into the report footer as a label.
        // Exactly one label shows that drawing didn't add a second copy.
        QCOMPARE(b.report->reportFooter()->labels()->count(), 1);
        QCOMPARE(b.report->detail()->fields()->count(), 4);
    }

    void drawsCellsInTwips()
    {
        // Columns 0..2 of widths 1500, 1200, 1800 with a field space of 100
        // from a left edge of 550.
        Bound b = bindReport({{QStringLiteral("a"), ado::adVarWChar},
                        {QStringLiteral("b"), ado::adVarWChar},
                        {QStringLiteral("c"), ado::adInteger}},
                       {{QStringLiteral("x"), QStringLiteral("y"), 7}});
        Report *r = b.report.get();
        const float widths[] = {1500, 1200, 1800};
        for (int i = 0; i < 3; ++i) {
            r->detail()->fields()->at(i)->setWidth(widths[i]);
            r->detail()->fields()->at(i)->setFieldCaption(QStringLiteral("C%1").arg(i));
        }
        r->detail()->fields()->at(2)->setAlignment(AlignType::alignRight);
        r->detail()->setFieldSpace(100);
        r->setLeftMargin(500);
        r->setRightMargin(500);
        r->setTopMargin(1000);
        addLabel(r->pageHeader()->labels(), QStringLiteral("页头"), 0);
        RecordingTarget surface(false, QSizeF(11906, 16838));
        ClsPrint print;
        print.setRepNew(r);
        print.setObjPrint(&surface);
        print.RepPrint();

        // The left margin of 500 plus 50.
        QCOMPARE(print.leftEdge(), short(550));
        // Each column takes its width plus the field space of 100: 550 + 1500 + 100 = 2150, then
        // 2150 + 1200 + 100 = 3450, then 3450 + 1800 + 100 = 5350.
        QCOMPARE(print.columnRights().mid(0, 3), (QVector<short>{2150, 3450, 5350}));
        // Each entry is the first column of a piece, and the last entry closes the list. {0, 3} is
        // therefore one piece with columns 0 to 2, so the table fits the paper's width.
        QCOMPARE(print.pieceStarts(), (QVector<short>{0, 3}));
        const DisplayPage &page = surface.shown.first();
        const int lh = lineHeight();
        const int h = lh - 50;
        // The top of the table. As h is the line height less 50, this comes to the top margin plus
        // one whole line.
        const double T = 1000 + h + 50; // under the page header
        QCOMPARE(textY(page, QStringLiteral("页头")), 1000.0);
        // Left-aligned text starts 50 inside its cell: 550 + 50 = 600 for the first column and
        // 2150 + 50 = 2200 for the second.
        QCOMPARE(textX(page, QStringLiteral("x")), 600.0);
        QCOMPARE(textX(page, QStringLiteral("y")), 2200.0);
        // The first record stands one line below the captions, which themselves start 50 under the
        // top border.
        QCOMPARE(textY(page, QStringLiteral("x")), T + 50 + lh);
        // Right-aligned: 100 inside the cell's right end.
        QCOMPARE(textX(page, QStringLiteral("7")),
                 3500.0 + 1800 - TextMeasure::width(reportFont(), QStringLiteral("7")) - 100);
        // Centred captions: half the free width, less 25.
        QCOMPARE(textX(page, QStringLiteral("C1")),
                 2200.0 + (1200 - TextMeasure::width(reportFont(), QStringLiteral("C1"))) / 2.0 - 25);
        // The grid: the top border at T, the caption line, the row's line
        // 50 above the next row.
        bool top = false, rowLine = false;
        // The lines are searched for by their coordinates, so the order in which the engine draws
        // borders doesn't matter. The comparisons are exact, because the expected values are whole
        // twips.
        for (const DisplayItem &item : page.items) {
            if (item.kind != DisplayItem::Line)
                continue;
            top = top || (item.y1 == T && item.y2 == T && item.x1 == 550 && item.x2 == 5350);
            // The next row's text would start at T + 50 + 2 * lh, and the rule stands 50 above
            // that, at T + 2 * lh.
            rowLine = rowLine || (item.y1 == T + 50 + 2 * lh - 50 && item.y2 == item.y1);
        }
        QVERIFY(top);
        QVERIFY(rowLine);
    }

    void modelErrors_data()
    {
        // The fault number picks a case in the switch of modelErrors(), so a new row needs a
        // matching case there. Each fault breaks one rule of the model, except 14, which breaks
        // two to pin down the order of the checks.
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::newRow("no source") << 0 << 536 << QStringLiteral("你必需有一个数据源！");
        QTest::newRow("field name") << 1 << 522 << QStringLiteral("Detail的Field1为空！");
        QTest::newRow("group field") << 2 << 523 << QStringLiteral("Group的GroupField0为空！");
        QTest::newRow("footer label") << 3 << 533 << QStringLiteral("Group0GroupFooter的Label0Columns溢出。");
        QTest::newRow("footer field name") << 4 << 524 << QStringLiteral("Group0的GroupFooter的Field0为空！");
        QTest::newRow("footer field column") << 5 << 529 << QStringLiteral("Group0的GroupFooter的Field0Columns溢出。");
        QTest::newRow("footer function column") << 6 << 530 << QStringLiteral("Group0的GroupFooter的Function0Columns溢出。");
        QTest::newRow("footer function formula") << 7 << 539
                                                 << QStringLiteral("Group0的GroupFooter的Function0DataField Index超过了Formulas的数量");
        QTest::newRow("header label") << 8 << 531 << QStringLiteral("Group0GroupHeader的Label0Columns溢出。");
        QTest::newRow("header field name") << 9 << 526 << QStringLiteral("Group0GroupHeader的Field0为空！");
        QTest::newRow("header field column") << 10 << 534 << QStringLiteral("Group0GroupHeader的Field0Columns溢出。");
        QTest::newRow("page function formula") << 11 << 532
                                               << QStringLiteral("PageFooter的Function0DataField Index超过了Formulas的数量");
        QTest::newRow("page function column") << 12 << 540 << QStringLiteral("PageFooter的Function0Columns溢出。");
        QTest::newRow("page label") << 13 << 535 << QStringLiteral("PageFooter的Label0Columns溢出。");
        QTest::newRow("first fault wins") << 14 << 523 << QStringLiteral("Group的GroupField1为空！");
        QTest::newRow("field function") << 15 << 539
                                        << QStringLiteral("Group0的GroupFooter的Function0DataField Index超过了Field的数量。");
    }

    void modelErrors()
    {
        QFETCH(int, fault);
        QFETCH(int, number);
        QFETCH(QString, description);
        // Two fields at columns 0 and 1: the highest column is 1.
        Bound b = bindReport({{QStringLiteral("a"), ado::adVarWChar}, {QStringLiteral("b"), ado::adVarWChar}},
                       {{QStringLiteral("x"), QStringLiteral("y")}});
        Report *r = b.report.get();
        CltGroups *groups = r->groups();
        // One group is added for every row, because most faults sit in its header or footer. It
        // gets a valid group field except for fault 2, which is why the switch has no case for
        // that number.
        groups->Add();
        ClsGroup *g = groups->at(0);
        if (fault != 2)
            g->setGroupField(QStringLiteral("a"));
        ClsGrpFT *footer = g->groupFooter();
        ClsGrpHD *header = g->groupHeader();
        switch (fault) {
        case 0: r->setDbConnect(QVariant()); break;
        case 1: r->detail()->fields()->at(1)->setFieldName(QString()); break;
        // The detail fields stand at columns 0 and 1, so 2 is the first column that is out of
        // range.
        case 3: addLabel(footer->labels(), QStringLiteral("x"), 2); break;
        // A newly added field has no name, and that alone is the fault here. Cases 5 and 10 have
        // to set a name, or the empty name would be reported before the column.
        case 4: footer->fields()->Add(); break;
        case 5:
            footer->fields()->Add();
            footer->fields()->at(0)->setFieldName(QStringLiteral("a"));
            footer->fields()->at(0)->setColumn(2);
            break;
        case 6: addFunction(footer->functions(), FunType::Rptsum, FunDataType::Field, 0, 2); break;
        // The report has no formulas, so index 0 is already past the end. Column 0 is valid, which
        // leaves the formula index as the only thing to refuse.
        case 7: addFunction(footer->functions(), FunType::Rptsum, FunDataType::Field, 0, 0)->setDataType(FunDataType::Formula); break;
        case 8: addLabel(header->labels(), QStringLiteral("x"), 5); break;
        case 9: header->fields()->Add(); break;
        case 10:
            header->fields()->Add();
            header->fields()->at(0)->setFieldName(QStringLiteral("a"));
            header->fields()->at(0)->setColumn(3);
            break;
        case 11: addFunction(r->pageFooter()->functions(), FunType::Rptsum, FunDataType::Field, 0, 0)->setDataType(FunDataType::Formula); break;
        case 12: addFunction(r->pageFooter()->functions(), FunType::RptMax, FunDataType::Field, 1, 2); break;
        case 13: addLabel(r->pageFooter()->labels(), QStringLiteral("x"), 2); break;
        // The second group has no group field, and the page label's column is also out of range.
        // The expected result is 523 for group 1, which shows that groups are checked before the
        // page footer.
        case 14:
            groups->Add();
            addLabel(r->pageFooter()->labels(), QStringLiteral("x"), 2);
            break;
        case 15: {
            ClsAggFun *f = addFunction(footer->functions(), FunType::Rptsum, FunDataType::Field, 1, 0);
            // The function refers to field 1, and removing that field leaves field 0 alone. The
            // function's own column, 0, stays valid, so the error is about the field index and not
            // the column.
            r->detail()->fields()->Remove(QVariant(1));
            (void)f;
            break;
        }
        }
        RecordingTarget surface;
        ClsPrint print;
        print.setRepNew(r);
        print.setObjPrint(&surface);
        QString text;
        QCOMPARE(errorOf([&] { print.RepPrint(); }, &text), number);
        QCOMPARE(text, description);
        if (fault == 1) {
            // The descriptions follow the catalogue's language.
            QLocale::setDefault(QLocale(QLocale::English));
            errorOf([&] { print.RepPrint(); }, &text);
            QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
            QCOMPARE(text, QStringLiteral("Datail's Field1Is Empty!"));
        }
        // Refused before anything was written.
        QVERIFY(WorkTableList().isEmpty());
        QVERIFY(surface.shown.isEmpty());
    }

    // These failures are shown in a message box and RepPrint returns normally, unlike the model
    // errors, which are thrown. The three blocks share one recorder, so it is cleared between them
    // to keep each list of texts to its own block.
    void stopsByMessage()
    {
        // No detail field: 2009.
        {
            Bound b = bindReport({{QStringLiteral("a"), ado::adVarWChar}}, {});
            b.report->detail()->fields()->RemoveAll();
            RecordingTarget surface;
            ClsPrint print;
            print.setRepNew(b.report.get());
            print.setObjPrint(&surface);
            print.RepPrint();
            QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("数据库创建表失败！")});
            QCOMPARE(m_boxes->calls.first().icon(), int(platform::vbCritical));
            QVERIFY(surface.shown.isEmpty());
        }
        m_boxes->clear();
        // A page too short for one line: 2007, then 2009.
        {
            Bound b = bindReport({{QStringLiteral("a"), ado::adVarWChar}}, {{QStringLiteral("x")}});
            RecordingTarget surface(false, QSizeF(11906, 1500));
            ClsPrint print;
            print.setRepNew(b.report.get());
            print.setObjPrint(&surface);
            print.RepPrint();
            QCOMPARE(m_boxes->texts(), (QStringList{QStringLiteral("每页的高度太短！"), QStringLiteral("数据库创建表失败！")}));
            QCOMPARE(m_boxes->calls.first().icon(), int(platform::vbInformation));
            QVERIFY(WorkTableList().isEmpty());
        }
        m_boxes->clear();
        // No printer: 2101, nothing prepared.
        {
            Bound b = staffReport();
            RecordingTarget printer(true);
            // With no printer installed the print has to stop before it prepares anything or opens
            // the print dialog. The checks below cover both: no work tables, and no dialog asked
            // for.
            printer.printers = 0;
            ClsPrint print;
            print.setRepNew(b.report.get());
            print.setObjPrint(&printer);
            print.RepPrint();
            QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("未找到打印机！")});
            QCOMPARE(m_boxes->calls.first().icon(), int(platform::vbCritical));
            QVERIFY(WorkTableList().isEmpty());
            QVERIFY(printer.asked.isEmpty());
        }
    }

    void pagesKeepTheirBottomMargin_data()
    {
        // extra is added to the page height in twips, headerLines is the number of report header
        // lines, and footerOwnPage goes to setRepFootChange. The 40 twips of slack must not tempt
        // the engine into fitting one more line.
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("headerLines");
        QTest::addColumn<bool>("footerOwnPage");
        // A page whose lines fill it exactly, one with a little left over,
        // and one whose report header is taller than a page's lines.
        QTest::newRow("exact") << 0 << 0 << false;
        QTest::newRow("slack") << 40 << 0 << false;
        QTest::newRow("tall header") << 0 << 9 << false;
        QTest::newRow("footer page") << 0 << 0 << true;
    }

    void pagesKeepTheirBottomMargin()
    {
        QFETCH(int, extra);
        QFETCH(int, headerLines);
        QFETCH(bool, footerOwnPage);
        QList<QVariantList> rows;
        for (int i = 0; i < 60; ++i)
            rows << QVariantList{QStringLiteral("r%1").arg(i), i};
        Bound b = bindReport({{QStringLiteral("name"), ado::adVarWChar}, {QStringLiteral("n"), ado::adInteger}}, rows);
        Report *r = b.report.get();
        addLabel(r->pageFooter()->labels(), QStringLiteral("页计"), 0);
        addFunction(r->pageFooter()->functions(), FunType::Rptsum, FunDataType::Field, 1, 1);
        for (int i = 0; i < headerLines; ++i)
            addLabel(r->reportHeader()->labels(), QStringLiteral("表头%1").arg(i), 0, short(i));
        for (int i = 0; i < 3; ++i)
            addLabel(r->reportFooter()->labels(), QStringLiteral("报表尾%1").arg(i), 0, short(i));
        r->setRepFootChange(footerOwnPage);
        // Ten body lines: eight records and the page-footer line, plus one
        // spare line for the captions.
        const int lh = lineHeight();
        // Two margins of 500, another 100 twips for the table, and ten lines. The captions take
        // one of the ten, which leaves nine for the table's rows.
        const int height = 500 + 500 + 100 + 10 * lh + extra;
        RecordingTarget surface(false, QSizeF(11906, height));
        ClsPrint print;
        print.setRepNew(r);
        print.setObjPrint(&surface);
        print.RepPrint();
        const QList<DisplayPage> pages = allPages(print);
        QVERIFY(pages.size() > 2);
        for (int p = 0; p < pages.size(); ++p)
            QVERIFY2(pages.at(p).bottom() <= height - 500,
                     qPrintable(QStringLiteral("page %1 reaches %2 of %3").arg(p + 1).arg(pages.at(p).bottom()).arg(height - 500)));
        // A full page holds its eight lines and the page footer.
        const QList<int> starts = preparedPageRows(WorkTableList());
        if (headerLines == 0) {
            // The starts count prepared rows, and the page-footer line is one of them. Eight
            // records and one footer line make nine rows a page, so the second page starts at row
            // 9 and the third at 18.
            QCOMPARE(starts.at(1), 9);
            QCOMPARE(starts.at(2), 18);
        } else {
            // The header leaves no room for a line and the page footer: the
            // first page holds the header alone.
            QCOMPARE(starts.at(1), 0);
            QCOMPARE(starts.at(2), 9);
        }
        // Every record is printed once.
        QStringList all;
        for (const DisplayPage &page : pages)
            all << page.texts();
        for (int i = 0; i < 60; ++i)
            QCOMPARE(all.count(QStringLiteral("r%1").arg(i)), 1);
        QCOMPARE(all.count(QStringLiteral("报表尾2")), 1);
        QCOMPARE(pages.last().texts().contains(QStringLiteral("报表尾0")), true);
    }

    void widePaperSplitsIntoPieces()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 30; ++i)
            rows << QVariantList{QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i), QStringLiteral("c%1").arg(i)};
        Bound b = bindReport({{QStringLiteral("a"), ado::adVarWChar}, {QStringLiteral("b"), ado::adVarWChar}, {QStringLiteral("c"), ado::adVarWChar}},
                 rows);
        Report *r = b.report.get();
        const float widths[] = {1500, 1200, 1800};
        for (int i = 0; i < 3; ++i)
            r->detail()->fields()->at(i)->setWidth(widths[i]);
        r->detail()->setFieldSpace(100);
        addLabel(r->pageHeader()->labels(), QStringLiteral("页次:"), 0)->setLabelType(LabelTypeSet::LblPageNum);
        const int lh = lineHeight();
        // Margins and table spacing as 500 + 500 + 100, eight lines for the table, and one more
        // line for the page header, written as its text height plus 50. One of the eight goes to
        // the captions, which leaves seven rows a page.
        const int height = 500 + 500 + 100 + lh * 8 + (lh - 50) + 50;

        // AutoPaper: column c opens a second piece, printed as a page of its own.
        {
            RecordingTarget surface(false, QSizeF(4000, height));
            ClsPrint print;
            print.setRepNew(r);
            print.setObjPrint(&surface);
            print.RepPrint();
            // The paper ends at 4000 - 500 = 3500. Columns a and b end at 2150 and 3450 and fit,
            // while c would end at 5350. The first piece therefore holds columns 0 and 1, and the
            // second holds column 2 alone.
            QCOMPARE(print.pieceStarts(), (QVector<short>{0, 2, 3}));
            // Boundaries start again in the new piece: c is measured from the left edge of 550 and
            // not from the end of b.
            QCOMPARE(print.columnRights().at(2), short(550 + 1800));
            const short dataPages = print.dataPages();
            QCOMPARE(dataPages, short(5)); // seven lines a page
            // The pieces of a data page are printed one after the other, so physical pages 3 and 4
            // are both data page 2. The page label then reads "2/1" and "2/2". With seven rows a
            // page, data page 2 starts at row 7, hence a7, b7 and c7.
            QCOMPARE(print.intMaxPage(), short(2 * dataPages));
            const DisplayPage p3 = print.renderPhysicalPage(3);
            const DisplayPage p4 = print.renderPhysicalPage(4);
            QCOMPARE(p3.texts().mid(0, 3), (QStringList{QStringLiteral("页次:2/1"), QStringLiteral("a7"), QStringLiteral("b7")}));
            QCOMPARE(p4.texts().mid(0, 2), (QStringList{QStringLiteral("页次:2/2"), QStringLiteral("c7")}));
            QCOMPARE(textX(p4, QStringLiteral("c7")), 600.0);
        }
        // Without this the next RepPrint would draw the tables prepared for the split layout. The
        // record set goes back to its first row, because a preparation reads from the current
        // record onwards.
        WorkTableList().clear();
        b.rs->MoveFirst();
        // Wrapped: every row takes two lines, the second starting at the
        // left edge again.
        {
            r->setAutoPaper(false);
            RecordingTarget surface(false, QSizeF(4000, height));
            ClsPrint print;
            print.setRepNew(r);
            print.setObjPrint(&surface);
            print.RepPrint();
            // Wrapping keeps a data page on one sheet, so the two counts agree and the page label
            // has no "/1" part.
            QCOMPARE(print.intMaxPage(), print.dataPages());
            QCOMPARE(print.dataPages(), short(10)); // three rows a page
            const DisplayPage page = surface.shown.first();
            QCOMPARE(page.texts().mid(0, 4), (QStringList{QStringLiteral("页次:1"), QStringLiteral("a0"),
                                                          QStringLiteral("b0"), QStringLiteral("c0")}));
            QCOMPARE(textX(page, QStringLiteral("c0")), 600.0);
            // c0 stands one line under a0 because it starts the second line of the same record.
            // The next record, a1, then comes two lines under a0.
            QCOMPARE(textY(page, QStringLiteral("c0")) - textY(page, QStringLiteral("a0")), double(lh));
            QCOMPARE(textY(page, QStringLiteral("a1")) - textY(page, QStringLiteral("a0")), double(2 * lh));
            bool dotted = false;
            // A line of style 2 has to be somewhere on the page. In wrapped mode the engine draws
            // such dotted lines beside the ordinary ones.
            for (const DisplayItem &item : page.items)
                dotted = dotted || (item.kind == DisplayItem::Line && item.style == 2);
            QVERIFY(dotted);
            const QList<DisplayPage> pages = allPages(print);
            for (const DisplayPage &p : pages)
                QVERIFY(p.bottom() <= height - 500);
            // Formula columns stay out of the model.
            QCOMPARE(r->detail()->fields()->count(), 3);
        }
    }

    void printJobChoosesPages_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("firstTexts");
        // The flags are what the user's answer in the dialog would leave behind. Against the "all"
        // row, "first page" and "pages 2 and 3" have the bit 0x2 set, "selection" has 0x1, and the
        // 0x10 of the collated row doesn't change which pages come out.
        QTest::newRow("all") << 0x100004 << 0 << 0 << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("all collated") << 0x100014 << 0 << 0 << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("first page") << 0x100006 << 0 << 0 << QStringList{QStringLiteral("1")};
        // From and to are 0-based, in step with the dialog's range of 0 to 2: 1 and 2 mean the
        // second and third pages.
        QTest::newRow("pages 2 and 3") << 0x100016 << 1 << 2 << QStringList{QStringLiteral("2"), QStringLiteral("3")};
        // A selection gives no pages, and then no print job may be started at all. An empty job
        // would fail the check in the test.
        QTest::newRow("selection") << 0x100005 << 0 << 0 << QStringList{};
    }

    void printJobChoosesPages()
    {
        QFETCH(int, flags);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, firstTexts);
        QList<QVariantList> rows;
        for (int i = 0; i < 3; ++i)
            rows << QVariantList{QStringLiteral("g%1").arg(i), i};
        Bound b = bindReport({{QStringLiteral("g"), ado::adVarWChar}, {QStringLiteral("n"), ado::adInteger}}, rows);
        Report *r = b.report.get();
        r->groups()->Add();
        r->groups()->at(0)->setGroupField(QStringLiteral("g"));
        // The label has an empty caption, so its text on the page is the bare page number. That
        // lets the test read off the chosen pages by the first text of each sheet.
        addLabel(r->pageHeader()->labels(), QString(), 0)->setLabelType(LabelTypeSet::LblPageNum);
        RecordingTarget printer(true);
        // Stands in for the user: it overwrites the dialog's values and returns true for OK. The
        // values in printer.asked are the ones the engine offered, which is why they are the same
        // for each data row.
        printer.dialog = [&](PrintDialogData &d) {
            d.flags = flags;
            d.fromPage = from;
            d.toPage = to;
            return true;
        };
        ClsPrint print;
        print.setRepNew(r);
        print.setObjPrint(&printer);
        print.RepPrint();
        // Each group on a page of its own; the dialog offers pages 0 to 2.
        QCOMPARE(print.intMaxPage(), short(3));
        QCOMPARE(printer.asked.size(), 1);
        QCOMPARE(printer.asked.first().flags, 0x100004);
        QCOMPARE(printer.asked.first().minPage, 0);
        QCOMPARE(printer.asked.first().maxPage, 2);
        QStringList numbers;
        if (firstTexts.isEmpty()) {
            QVERIFY(printer.jobs.isEmpty());
        } else {
            QCOMPARE(printer.jobs.size(), 1);
            for (const DisplayPage &sheet : printer.jobs.first())
                numbers << sheet.texts().first();
        }
        QCOMPARE(numbers, firstTexts);
        QVERIFY(printer.shown.isEmpty());

        // A cancelled dialog prints nothing and raises nothing.
        printer.dialog = [](PrintDialogData &) { return false; };
        // Cleared so that an empty list afterwards can only come from the cancelled call.
        // CreatePrintForm prints the pages RepPrint has already prepared, so no second preparation
        // is needed.
        printer.jobs.clear();
        QCOMPARE(errorOf([&] { print.CreatePrintForm(); }), 0);
        QVERIFY(printer.jobs.isEmpty());
    }

    void pageChangeClamps()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 3; ++i)
            rows << QVariantList{QStringLiteral("g%1").arg(i)};
        Bound b = bindReport({{QStringLiteral("g"), ado::adVarWChar}}, rows);
        b.report->groups()->Add();
        b.report->groups()->at(0)->setGroupField(QStringLiteral("g"));
        RecordingTarget surface;
        ClsPrint print;
        print.setRepNew(b.report.get());
        print.setObjPrint(&surface);
        print.RepPrint();
        QCOMPARE(print.intMaxPage(), short(3));
        short page = 0;
        // The page is passed by reference and written back after clamping to 1..intMaxPage. 0
        // becomes 1 and 9 becomes 3, and the page drawn is the corrected one.
        print.pageChange(page);
        QCOMPARE(page, short(1));
        QVERIFY(surface.shown.last().texts().contains(QStringLiteral("g0")));
        page = 9;
        print.pageChange(page);
        QCOMPARE(page, short(3));
        QVERIFY(surface.shown.last().texts().contains(QStringLiteral("g2")));
        // The drawing's group is gone again: the model has none.
        QCOMPARE(b.report->groups()->count(), 1);
    }

    void secondPreparationDrawsTheSamePages()
    {
        Bound b = staffReport();
        Report *r = b.report.get();
        // A model without groups: the drawing's own group must not stay.
        r->groups()->RemoveAll();
        QList<QList<DisplayPage>> runs;
        QStringList lists;
        for (int run = 0; run < 2; ++run) {
            // Forces a real second preparation. With the first run's tables still listed, the
            // second run would merely redraw them and the comparison would prove nothing.
            WorkTableList().clear();
            RecordingTarget surface(false, QSizeF(11906, 4000));
            ClsPrint print;
            print.setRepNew(r);
            print.setObjPrint(&surface);
            print.RepPrint();
            lists << WorkTableList();
            runs << allPages(print);
            // Checked after each run, as the drawing changes the model for a while. A group, label
            // or formula column left behind would be counted here, and would shift the pages of
            // the next run. The record set's cursor has to be back on its first row for the same
            // reason.
            QCOMPARE(r->groups()->count(), 0);
            QCOMPARE(r->reportFooter()->labels()->count(), 1);
            QCOMPARE(r->detail()->fields()->count(), 4);
            QCOMPARE(b.rs->AbsolutePosition(), 1);
        }
        // The names have to differ, because the first run's tables still exist when the second run
        // picks its own. Equal names would mean that nothing new was prepared.
        QVERIFY(lists.at(0) != lists.at(1));
        QCOMPARE(runs.at(0).size(), runs.at(1).size());
        for (int p = 0; p < runs.at(0).size(); ++p)
            QVERIFY2(runs.at(0).at(p) == runs.at(1).at(p), qPrintable(QStringLiteral("page %1").arg(p + 1)));
        QVERIFY(runs.at(0).last().texts().contains(QStringLiteral("10")));
    }

    void anotherObjectDrawsThePreparedTables()
    {
        Bound b = staffReport();
        RecordingTarget surface;
        ClsPrint first;
        first.setRepNew(b.report.get());
        first.setObjPrint(&surface);
        first.RepPrint();
        const QString list = WorkTableList();
        // A second ClsPrint carries nothing over from the first. It finds the work table list
        // filled and draws from those tables, so the list stays the same and the two pages are
        // equal.
        ClsPrint second;
        second.setRepNew(b.report.get());
        second.setObjPrint(&surface);
        second.RepPrint();
        QCOMPARE(WorkTableList(), list);
        QCOMPARE(surface.shown.size(), 2);
        QVERIFY(surface.shown.at(0) == surface.shown.at(1));
    }

    void positionsPastSixteenBitsOverflow()
    {
        Bound b = bindReport({{QStringLiteral("a"), ado::adVarWChar}}, {{QStringLiteral("x")}});
        // 40000 is above 32767, the largest 16-bit value. The position has to end in an error and
        // must not wrap round to a negative coordinate.
        b.report->detail()->setLeftLon(40000);
        RecordingTarget surface;
        ClsPrint print;
        print.setRepNew(b.report.get());
        print.setObjPrint(&surface);
        QCOMPARE(errorOf([&] { print.RepPrint(); }), Overflow);
        // The arguments are the left end, the width, the text's width and the alignment. Centred
        // (2) gives 100 + (1000 - 300) / 2 = 450. Right-aligned (1) gives 100 + 1000 - 300 - 50 =
        // 750.
        QCOMPARE(ClsPrint::AlignedX(100, 1000, 300, 2), short(450));
        QCOMPARE(ClsPrint::AlignedX(100, 1000, 300, 1), short(750));
        // 32000 + 1000 - 0 - 50 = 32950, just past the limit of 32767.
        QCOMPARE(errorOf([] { ClsPrint::AlignedX(32000, 1000, 0, 1); }), Overflow);
    }

    void gridSourcePrintsDirectly()
    {
        FakeGrid grid;
        grid.rows = 100;
        // Index order differs from display order; a hidden column takes no room.
        grid.addColumn(QStringLiteral("B"), 1200, 1);
        grid.addColumn(QStringLiteral("H"), 900, 2, false);
        grid.addColumn(QStringLiteral("A"), 1500, 0);
        grid.addColumn(QStringLiteral("C"), 1800, 3)->alignment = 1;
        Report report;
        report.setDataMode(DataMode::RptGrid);
        report.setGridSource(&grid);
        report.reportFont()->setName(QStringLiteral("宋体"));
        report.reportFont()->setSize(10.5);
        report.setTopMargin(1000);
        report.setBottomMargin(1000);
        addLabel(report.reportHeader()->labels(), QStringLiteral("报表头"), 0);
        addLabel(report.pageHeader()->labels(), QStringLiteral("页头"), 0);
        addLabel(report.faxPageFooter()->labels(), QStringLiteral("传真尾"), 0);
        addLabel(report.reportFooter()->labels(), QStringLiteral("报表尾"), 0);
        const double height = 16838;
        RecordingTarget surface(false, QSizeF(11906, height));
        ClsPrint print;
        print.setRepNew(&report);
        print.setObjPrint(&surface);
        print.RepPrint();

        // Maps display columns to grid indexes. A is index 2, B is 0 and C is 3, and the hidden H
        // at index 1 is left out.
        QCOMPARE(print.columnFields().mid(0, 3), (QVector<short>{2, 0, 3}));
        // Grid columns have no field space between them, unlike record set fields: 550 + 1500 =
        // 2050, then + 1200 = 3250, then + 1800 = 5050. H's width of 900 isn't counted.
        QCOMPARE(print.columnRights().mid(0, 3), (QVector<short>{2050, 3250, 5050}));
        const DisplayPage &first = surface.shown.first();
        QCOMPARE(textX(first, QStringLiteral("A0")), 600.0);
        QCOMPARE(textX(first, QStringLiteral("B0")), 2100.0);
        QCOMPARE(textX(first, QStringLiteral("C0")), 3300.0 + 1800 - TextMeasure::width(reportFont(), QStringLiteral("C0")) - 100);
        QVERIFY(!first.texts().contains(QStringLiteral("H0")));
        QCOMPARE(first.texts().first(), QStringLiteral("报表头"));

        // The first page gives the report header's lines up; every row is
        // printed once, on pages that stay inside the bottom margin.
        const int lh = lineHeight();
        QCOMPARE(print.lineHeight(), short(lh));
        const int perPage = print.rowsPerPage();
        // Integer division rounded up. The lines to place are the 100 rows, the report header's
        // lines, which the first page gives up, and one line for the report footer.
        QCOMPARE(print.dataPages(), short((100 + print.headerLines() + 1 + perPage - 1) / perPage));
        const QList<DisplayPage> pages = allPages(print);
        QStringList all;
        for (const DisplayPage &page : pages) {
            all << page.texts();
            QVERIFY(page.bottom() <= height - 1000);
            QVERIFY(page.texts().contains(QStringLiteral("传真尾")));
        }
        for (int r = 0; r < 100; ++r)
            QCOMPARE(all.count(QStringLiteral("A%1").arg(r)), 1);
        // Report header, page header, three captions, the rows, the fax footer.
        QCOMPARE(pages.first().texts().count() - 2 - 3 - 1, (perPage - print.headerLines()) * 3);
        QCOMPARE(all.count(QStringLiteral("报表尾")), 1);
        QVERIFY(pages.last().texts().contains(QStringLiteral("报表尾")));

        // Narrow paper: column C opens a second piece.
        ClsPrint narrow;
        RecordingTarget small(false, QSizeF(4000, height));
        narrow.setRepNew(&report);
        narrow.setObjPrint(&small);
        narrow.RepPrint();
        // The paper ends at 3500. B ends at 3250 and still fits, while C would end at 5050, so C
        // moves to a piece of its own. Physical page 2 is then the second piece of the first data
        // page, with C0 but without A0.
        QCOMPARE(narrow.pieceStarts(), (QVector<short>{0, 2, 3}));
        QCOMPARE(narrow.intMaxPage(), short(2 * narrow.dataPages()));
        const DisplayPage second = narrow.renderPhysicalPage(2);
        QVERIFY(second.texts().contains(QStringLiteral("C0")));
        QVERIFY(!second.texts().contains(QStringLiteral("A0")));
    }

    void gridGroupsCaptionTheirColumns()
    {
        FakeGrid grid;
        grid.rows = 2;
        GridColumn *a = grid.addColumn(QStringLiteral("A"), 1500, 0);
        GridColumn *b = grid.addColumn(QStringLiteral("B"), 1200, 1);
        GridColumn *c = grid.addColumn(QStringLiteral("C"), 1800, 2);
        auto *left = new GridGroup;
        left->setParent(&grid);
        left->caption = QStringLiteral("甲组");
        // The sum of the two columns below it, 1500 + 1200, so the group caption spans exactly
        // these two.
        left->width = 2700;
        left->position = 0;
        left->columns.items = {a, b};
        auto *right = new GridGroup;
        right->setParent(&grid);
        right->caption = QStringLiteral("乙组");
        right->width = 1800;
        right->position = 1;
        right->captionAlignment = 1;
        right->columns.items = {c};
        grid.groups.items = {left, right};
        // Columns name their group by its index in grid.groups, so these numbers have to match the
        // order in which the groups are listed there.
        a->group = b->group = 0;
        c->group = 1;
        Report report;
        report.setDataMode(DataMode::RptGrid);
        report.setGridSource(&grid);
        report.reportFont()->setName(QStringLiteral("宋体"));
        report.reportFont()->setSize(10.5);
        RecordingTarget surface;
        ClsPrint print;
        print.setRepNew(&report);
        print.setObjPrint(&surface);
        print.RepPrint();
        const DisplayPage &page = surface.shown.first();
        // Each group caption once, over its columns; the right one
        // right-aligned within its width, cut at the table's right edge.
        QCOMPARE(page.texts().mid(0, 5), (QStringList{QStringLiteral("甲组"), QStringLiteral("乙组"), QStringLiteral("A"),
                                                      QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(textX(page, QStringLiteral("甲组")), 600.0);
        QCOMPARE(textX(page, QStringLiteral("乙组")),
                 5050.0 - TextMeasure::width(reportFont(), QStringLiteral("乙组")) - 50);
    }

    void previewControlShowsWhatPrints()
    {
        QTemporaryDir folder;
        // Print jobs are written as PDF files into the folder this variable names. A fresh
        // temporary folder means that the files found there come from this test alone.
        qputenv("PELORA_PRINT_DIR", folder.path().toLocal8Bit());
        QList<QVariantList> rows;
        for (int i = 0; i < 3; ++i)
            rows << QVariantList{QStringLiteral("组%1").arg(i), QStringLiteral("记录%1").arg(i)};
        auto rs = recordset({{QStringLiteral("g"), ado::adVarWChar}, {QStringLiteral("t"), ado::adVarWChar}}, rows);
        Preview preview;
        preview.resize(400, 300);
        preview.setDataMode(DataMode::rptrecordset);
        // The variant carries a bare pointer and keeps nothing alive. rs is declared before
        // preview and so destroyed after it, and that order has to stay.
        preview.setDbConnect(QVariant::fromValue<QObject *>(rs.get()));
        preview.groups()->Add();
        preview.groups()->at(0)->setGroupField(QStringLiteral("g"));
        PictureBox *surface = preview.pageSurface();
        // Counts the dark pixels, grey below 128, on the preview surface. A count above 0 shows
        // that something was drawn without tying the test to exact glyph shapes. The image is
        // converted first so that pixel() gives plain RGB whatever format the canvas has.
        const auto inkOf = [surface] {
            const QImage image = surface->canvas().convertToFormat(QImage::Format_RGB32);
            int ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ink += qGray(image.pixel(x, y)) < 128;
            return ink;
        };
        preview.ReportPreview();
        QCOMPARE(preview.reportPages(), short(3));
        QVERIFY(surface->isVisibleTo(&preview));
        // copy() makes a deep copy, so drawing the next page onto the canvas can't change the
        // image it is later compared with.
        const QImage first = surface->canvas().copy();
        QVERIFY(inkOf() > 0);
        preview.MoveNextPage();
        QCOMPARE(preview.repCurrentPage(), short(2));
        QVERIFY(surface->canvas() != first);
        // The print takes the surface's page and breaks alike.
        preview.ReportPrint();
        // Put back before the checks below, because a failing check leaves the function and the
        // variable would then reach the tests that follow.
        qunsetenv("PELORA_PRINT_DIR");
        const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QProcess info;
        // pdfinfo and pdftotext are command line tools that have to be on the path. If one can't
        // be started, waitForFinished() returns false and the test fails there.
        info.start(QStringLiteral("pdfinfo"), {QDir(folder.path()).filePath(files.first())});
        QVERIFY(info.waitForFinished());
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
        // Page moves after the print draw on the surface again.
        preview.MoveNextPage();
        QCOMPARE(preview.repCurrentPage(), short(3));
    }

    void tablesAreNamedByTheClock()
    {
        Bound b = bindReport({{QStringLiteral("a"), ado::adVarWChar}}, {{QStringLiteral("x")}});
        int reads = 0;
        // The first preparation reads 09:05:07 twice; the second meets its
        // names taken and reads again until the clock moves on.
        setWorkClock([&reads] { return reads++ < 4 ? QTime(9, 5, 7) : QTime(9, 5, 8); });
        QStringList lists;
        for (int run = 0; run < 2; ++run) {
            b.rs->MoveFirst();
            RecordingTarget surface;
            ClsPrint print;
            print.setRepNew(b.report.get());
            print.setObjPrint(&surface);
            lists << print.CallPageFirst();
        }
        // Hour, minute and second are joined without leading zeros, so 9, 5 and 7 give "957".
        QCOMPARE(lists, (QStringList{QStringLiteral("rep957,temp957,"), QStringLiteral("rep958,temp958,")}));
        // A clock that never moves on: the name stays taken and the
        // creation gives up with error 519.
        setWorkClock([] { return QTime(9, 5, 8); });
        RecordingTarget surface;
        ClsPrint print;
        print.setRepNew(b.report.get());
        print.setObjPrint(&surface);
        QString text;
        QCOMPARE(errorOf([&] { print.CallPageFirst(); }, &text), 519);
        QCOMPARE(text, QStringLiteral("数据库创建表失败！"));
        // An empty function takes the test's clock out again, so that later tests get fresh table
        // names.
        setWorkClock({});
    }

    void groupHeadersWithNewPagerGoAboveTheTable()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 2; ++i)
            rows << QVariantList{QStringLiteral("g%1").arg(i), QStringLiteral("t%1").arg(i)};
        Bound b = bindReport({{QStringLiteral("g"), ado::adVarWChar}, {QStringLiteral("t"), ado::adVarWChar}}, rows);
        Report *r = b.report.get();
        // The group keeps its default of starting a new page, and that setting is what sends its
        // header lines above the table. recordSetPrintsFromTheCallersRecord turns it off and gets
        // the header among the rows.
        r->groups()->Add();
        ClsGroup *group = r->groups()->at(0);
        group->setGroupField(QStringLiteral("g"));
        group->groupHeader()->fields()->Add();
        group->groupHeader()->fields()->at(0)->setFieldName(QStringLiteral("g"));
        group->groupHeader()->fields()->at(0)->setColumn(1);
        // Two page-header lines: the second is the band the header lines go to.
        addLabel(r->pageHeader()->labels(), QStringLiteral("标题"), 0, 0);
        // The caption is blank because the label is there for its line: it makes the page header
        // two lines tall and supplies the font for the group header drawn in its place.
        addLabel(r->pageHeader()->labels(), QStringLiteral("  "), 0, 1);
        RecordingTarget surface;
        ClsPrint print;
        print.setRepNew(r);
        print.setObjPrint(&surface);
        print.RepPrint();
        QCOMPARE(preparedLines(WorkTableList()).first(), QStringLiteral("GH| |g0"));
        const DisplayPage &page = surface.shown.first();
        const int lh = lineHeight();
        const double T = 500 + 2 * lh; // two page-header lines
        QCOMPARE(print.groupHeadHeight(), short(lh));
        // The header line stands in the band above the table, from the left
        // edge, in the second page-header label's font; the rows close up.
        QCOMPARE(textY(page, QStringLiteral("g0")), T - lh);
        // The first record comes straight after the captions. The GH line is still in the prepared
        // table but takes no room among the rows.
        QCOMPARE(textY(page, QStringLiteral("t0")), T + 50 + lh);
        // The header field is in column 1, yet g0 doesn't decide this value: t0 is the record's
        // second cell, at 550 + 1000 for the first column plus the inset of 50.
        QCOMPARE(textX(page, QStringLiteral("t0")), 1600.0);
    }

    // A preparation from a bound record set starts at the caller's record
    // and prints the rows from there to the last; it leaves the cursor where
    // the caller had it, so a second print is the first again; and every
    // total, group, page and report footer, field and formula, covers the
    // rows printed.
    void recordSetPrintsFromTheCallersRecord_data()
    {
        QTest::addColumn<int>("moves");    // MoveNext from the first row; -1 MovePrevious
        QTest::addColumn<int>("position"); // AbsolutePosition before and after
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("totals"); // report footer: sum, average, maximum, minimum, formula sum
        QTest::addColumn<int>("error");

        const QString a1 = QStringLiteral(" |A|甲|1|10"), a2 = QStringLiteral(" |A|乙|2|20"),
                      a3 = QStringLiteral(" |A|丙|3|30"), b4 = QStringLiteral(" |B|丁|4|40"),
                      b5 = QStringLiteral(" |B|戊|5|50");
        const QString headA = QStringLiteral("GH|A| | | "), headB = QStringLiteral("GH|B| | | ");
        const QString footB = QStringLiteral("GF|小计| | 9| ");
        // Starting at row 3 leaves one record of group A, so its subtotal is 3 and not 6. The
        // totals cover 3, 4 and 5: sum 12, average 12 / 3 = 4.00, largest 5, smallest 3, and the
        // formula 30 + 40 + 50 = 120.00.
        QTest::newRow("row 3 of 5: rows 3 to 5")
            << 2 << 3
            << QStringList{headA, a3, QStringLiteral("GF|小计| | 3| "), headB, b4, b5, footB,
                           QStringLiteral(" |本页| |12| ")}
            << QStringList{QStringLiteral("12"), QStringLiteral("4.00"), QStringLiteral("5"), QStringLiteral("3"),
                           QStringLiteral("120.00")}
            << 0;
        QTest::newRow("row 1: every row")
            << 0 << 1
            << QStringList{headA, a1, a2, a3, QStringLiteral("GF|小计| | 6| "), headB, b4, b5, footB,
                           QStringLiteral(" |本页| |15| ")}
            << QStringList{QStringLiteral("15"), QStringLiteral("3.00"), QStringLiteral("5"), QStringLiteral("1"),
                           QStringLiteral("150.00")}
            << 0;
        QTest::newRow("row 5: the last row")
            << 4 << 5 << QStringList{headB, b5, QStringLiteral("GF|小计| | 5| "), QStringLiteral(" |本页| |5| ")}
            << QStringList{QStringLiteral("5"), QStringLiteral("5.00"), QStringLiteral("5"), QStringLiteral("5"),
                           QStringLiteral("50.00")}
            << 0;
        // A set the caller left at its end gives an empty report: no line,
        // and totals of nothing.
        QTest::newRow("EOF: empty report")
            << 5 << -3 << QStringList{}
            << QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral(" "), QStringLiteral(" "),
                           QStringLiteral("0.00")}
            << 0;
        // Before the first record there is no current record to read: the
        // first value read fails with the set's own error, as any read of
        // the current record there does, and nothing is printed.
        QTest::newRow("BOF: no current record")
            << -1 << -2 << QStringList{} << QStringList{} << int(ado::adErrNoCurrentRecord);
    }

    void recordSetPrintsFromTheCallersRecord()
    {
        QFETCH(int, moves);
        QFETCH(int, position);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, totals);
        QFETCH(int, error);

        const QList<QVariantList> rows{
            {QStringLiteral("A"), QStringLiteral("甲"), 1}, {QStringLiteral("A"), QStringLiteral("乙"), 2},
            {QStringLiteral("A"), QStringLiteral("丙"), 3}, {QStringLiteral("B"), QStringLiteral("丁"), 4},
            {QStringLiteral("B"), QStringLiteral("戊"), 5}};
        Bound b = bindReport({{QStringLiteral("grp"), ado::adVarWChar},
                              {QStringLiteral("name"), ado::adVarWChar},
                              {QStringLiteral("qty"), ado::adInteger}},
                             rows);
        Report *r = b.report.get();
        r->detail()->formulas()->Add();
        ClsFormula *formula = r->detail()->formulas()->at(0);
        formula->setExpression(QStringLiteral("Formula = {qty} * 10"));
        formula->setColumn(3);
        r->groups()->Add();
        ClsGroup *group = r->groups()->at(0);
        group->setGroupField(QStringLiteral("grp"));
        // Both groups stay on one page, so the page starts are {0} and a single page sum covers
        // all the rows printed.
        group->setNewPager(false);
        group->groupHeader()->fields()->Add();
        group->groupHeader()->fields()->at(0)->setFieldName(QStringLiteral("grp"));
        group->groupHeader()->fields()->at(0)->setColumn(0);
        addLabel(group->groupFooter()->labels(), QStringLiteral("小计"), 0);
        addFunction(group->groupFooter()->functions(), FunType::Rptsum, FunDataType::Field, 2, 2);
        addLabel(r->pageFooter()->labels(), QStringLiteral("本页"), 0);
        addFunction(r->pageFooter()->functions(), FunType::Rptsum, FunDataType::Field, 2, 2);
        // The report footer: sum, average, maximum and minimum of the
        // quantity and the sum of the formula, one a line.
        const FunType kinds[] = {FunType::Rptsum, FunType::RptAve, FunType::RptMax, FunType::RptMin};
        // The order of kinds is the order of the expected totals, each on its own line level, with
        // the formula's sum on level 4 after them. The average is declared sqlNumeric and so shows
        // two decimals, "4.00", where the integer totals show none.
        for (short i = 0; i < 4; ++i)
            addFunction(r->reportFooter()->functions(), kinds[i], FunDataType::Field, 2, 2,
                        kinds[i] == FunType::RptAve ? DataType::sqlNumeric : DataType::sqlinteger)
                ->setLineLevel(i);
        addFunction(r->reportFooter()->functions(), FunType::Rptsum, FunDataType::Formula, 0, 3)->setLineLevel(4);

        // For -1 the forward loop below doesn't run at all, so the row before the first is reached
        // by this one step back.
        if (moves < 0)
            b.rs->MovePrevious();
        for (int i = 0; i < moves; ++i)
            b.rs->MoveNext();
        QCOMPARE(b.rs->AbsolutePosition(), position);

        QList<QStringList> runLines;
        QList<QList<DisplayPage>> runPages;
        for (int run = 0; run < 2; ++run) {
            // As every print or preview of the control starts: nothing prepared.
            WorkTableList().clear();
            RecordingTarget surface;
            ClsPrint print;
            print.setRepNew(r);
            print.setObjPrint(&surface);
            QCOMPARE(errorOf([&] { print.RepPrint(); }), error);
            QCOMPARE(b.rs->AbsolutePosition(), position); // where the caller had it
            // A failed print has to leave things as they were: nothing shown, no total label in
            // the model and the cursor in place. The loop goes on to the second run, which has to
            // fail in the same way.
            if (error != 0) {
                QVERIFY(surface.shown.isEmpty());
                QCOMPARE(r->reportFooter()->labels()->count(), 0);
                continue;
            }
            const QString list = WorkTableList();
            runLines << preparedLines(list);
            QCOMPARE(runLines.last(), lines);
            QCOMPARE(preparedPageRows(list), QList<int>{0});
            // The totals are read from the labels the print put into the report footer. In the
            // second run the list would be twice as long if the first run's labels had stayed.
            QStringList captions;
            for (ClsLabel *label : r->reportFooter()->labels()->items())
                captions << label->caption();
            QCOMPARE(captions, totals);
            runPages << allPages(print);
            // The drawn page ends with the lines' cells and the totals.
            const QStringList texts = runPages.last().last().texts();
            QStringList cells;
            // Builds the expected texts from the prepared lines: the first cell is dropped because
            // the GH and GF marks aren't drawn, and blank cells are dropped on both sides of the
            // comparison.
            for (const QString &line : lines)
                for (const QString &cell : line.split(QLatin1Char('|')).mid(1))
                    if (!cell.trimmed().isEmpty())
                        cells << cell.trimmed();
            QStringList drawn;
            for (const QString &text : texts)
                if (!text.trimmed().isEmpty())
                    drawn << text.trimmed();
            QStringList printedTotals;
            for (const QString &total : totals)
                if (!total.trimmed().isEmpty())
                    printedTotals << total;
            // Compares just the tail of the page, which passes over the column captions at its
            // start. For the row 5 case the lines give 1 + 4 + 2 + 2 = 9 texts and the totals 5,
            // so the last 14 texts are compared.
            QCOMPARE(drawn.mid(drawn.size() - cells.size() - printedTotals.size()), cells + printedTotals);
        }
        // With an expected error both lists are empty, and at(1) would be out of range.
        if (error == 0) {
            // The second print is the first again.
            QCOMPARE(runLines.at(1), runLines.at(0));
            QCOMPARE(runPages.at(1).size(), runPages.at(0).size());
            for (int p = 0; p < runPages.at(0).size(); ++p)
                QVERIFY2(runPages.at(1).at(p) == runPages.at(0).at(p), qPrintable(QStringLiteral("page %1").arg(p + 1)));
        }
    }

    // Two prints through the control's own print entry from one bound
    // record set, the caller's cursor on its second row: both print the
    // rows from the second on, with the same totals over those rows, and
    // leave the cursor where it was.
    void secondPrintFromARecordSet()
    {
        Bound b = staffReport();
        ClsAggFun *formulaTotal =
            addFunction(b.report->reportFooter()->functions(), FunType::Rptsum, FunDataType::Formula, 0, 4);
        // Places the formula's total by the table's columns, like the quantity total from
        // staffReport(), so both end up on one line and the pattern at the end can match them
        // together.
        formulaTotal->setSite(SiteType::RptColumns);
        b.rs->MoveNext();
        QStringList printed;
        for (int run = 0; run < 2; ++run) {
            // A new folder for each run, so exactly one file is expected and the second run can't
            // pick up the first one's PDF.
            QTemporaryDir folder;
            qputenv("PELORA_PRINT_DIR", folder.path().toLocal8Bit());
            b.report->ReportPrint();
            qunsetenv("PELORA_PRINT_DIR");
            const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
            QCOMPARE(files.size(), 1);
            QProcess text;
            // The -layout option keeps texts that stand side by side on one output line. The check
            // on the two totals depends on that.
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), folder.filePath(files.first()),
                                                     QStringLiteral("-")});
            QVERIFY(text.waitForFinished());
            printed << QString::fromUtf8(text.readAllStandardOutput());
            QCOMPARE(b.rs->AbsolutePosition(), 2);
        }
        // Comes first, so the checks on the second print below hold for the first one too.
        QCOMPARE(printed.at(1), printed.at(0));
        for (const QString &name : {QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")})
            QVERIFY2(printed.at(1).contains(name), qPrintable(printed.at(1)));
        QVERIFY2(!printed.at(1).contains(QStringLiteral("甲")), qPrintable(printed.at(1)));
        // The report footer: the quantity over the printed rows (3 + 1 + 4)
        // beside the doubled quantities' total (6 + 0 + 8).
        QVERIFY2(printed.at(1).contains(QRegularExpression(QStringLiteral("\\b8\\s+14\\.00\\s*$"))),
                 qPrintable(printed.at(1)));
    }

    // A name with characters outside the basic plane prints from a face
    // that has them and reads back from the PDF.
    void rareCharactersPrint()
    {
        QTemporaryDir folder;
        qputenv("PELORA_PRINT_DIR", folder.path().toLocal8Bit());
        // The two rare characters lie above U+FFFF and take two UTF-16 units each in a QString.
        // The comparison is on the whole name, so a split pair or a missing glyph mapping in the
        // PDF would make it fail.
        const QString name = QStringLiteral("张\U00020000\U00020BB7商贸");
        Bound b = bindReport({{QStringLiteral("t"), ado::adVarWChar}}, {QVariantList{name}});
        b.report->ReportPrint();
        qunsetenv("PELORA_PRINT_DIR");
        const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QDir(folder.path()).filePath(files.first()), QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(name), qPrintable(out));
    }

    void printsOnePdfPerJob()
    {
        QTemporaryDir folder;
        qputenv("PELORA_PRINT_DIR", folder.path().toLocal8Bit());
        // Three rows with three different group values. The group starts a new page by default, so
        // the job has three pages with one record each.
        QList<QVariantList> rows;
        for (int i = 0; i < 3; ++i)
            rows << QVariantList{QStringLiteral("组%1").arg(i), QStringLiteral("记录%1").arg(i)};
        Bound b = bindReport({{QStringLiteral("g"), ado::adVarWChar}, {QStringLiteral("t"), ado::adVarWChar}}, rows);
        b.report->groups()->Add();
        b.report->groups()->at(0)->setGroupField(QStringLiteral("g"));
        addLabel(b.report->pageHeader()->labels(), QStringLiteral("第页"), 0)->setLabelType(LabelTypeSet::LblPageNum);
        // The control's own print entry, through the library's printer.
        b.report->ReportPrint();
        qunsetenv("PELORA_PRINT_DIR");
        const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString pdf = QDir(folder.path()).filePath(files.first());
        for (int page = 1; page <= 3; ++page) {
            QProcess text;
            // Reads a single page, with the first and last page set to the same number, so a text
            // found here is known to be on that page and not just somewhere in the file.
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                     QString::number(page), pdf, QStringLiteral("-")});
            QVERIFY(text.waitForFinished());
            const QString out = QString::fromUtf8(text.readAllStandardOutput());
            QVERIFY2(out.contains(QStringLiteral("第页%1").arg(page)), qPrintable(out));
            QVERIFY2(out.contains(QStringLiteral("记录%1").arg(page - 1)), qPrintable(out));
            // A record that belongs to another page: page 1 is checked against record 1, page 2
            // against record 2, and page 3 wraps round to record 0.
            QVERIFY(!out.contains(QStringLiteral("记录%1").arg(page % 3)));
        }
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished());
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+3"))));
    }
};

// Builds a QApplication, which the preview widgets and the font measuring need. The moc file is
// included below because the Q_OBJECT classes are declared in this source file and not in a
// header.
QTEST_MAIN(TstEngine)
#include "tst_engine.moc"
