/*
 * Builds a window of six tabs and loads its grids. The constructor makes the boxes, a grid and a
 * FieldTable for each tab; the table ties a box to its database and grid columns and holds the
 * callbacks that store or re-read a record. Form_Load then fills four grids and the drop-down
 * lists, reads the user's levels and sets the toolbar and the visible tabs. The same query texts
 * and cell lists serve the full load and readGridRow, which refreshes one row. Tabs 1 and 5 show
 * what belongs to the record chosen on tabs 0 and 4.
 */
#include "service/frmKHFW.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPoint>
#include <QStyle>
#include <QTabBar>

using namespace platform;
using platform::ado::Recordset;

namespace pelora {

namespace {

// The places of a tab's fields: three columns of a caption and a box, rows
// 360 twips apart.
constexpr int kLabelX[3] = {120, 3120, 6120};
// Each box starts 1200 twips right of its caption and is 1680 wide. Column 0 thus ends at 3000,
// leaving 120 before the caption at 3120, and column 2 ends at 9000, inside the page width of
// 9135. A change to one of these constants must keep the gaps.
constexpr int kFieldX[3] = {1320, 4320, 7320};
constexpr int kFieldW = 1680;
// Rows count from 0: rowY(0) is 120 and rowY(6) is 2280. The search frames and grids are placed
// from the first row the fields leave free, so an added row of fields means raising that number as
// well.
constexpr int rowY(int row) { return 120 + 360 * row; }
// A box that spans `span` columns.
constexpr int spanW(int column, int span) { return kFieldX[column + span - 1] + kFieldW - kFieldX[column]; }

// The page's height below the tab bar, in twips.
constexpr int kTabHeight = 6375;
constexpr int kWindowWidth = 9150;
constexpr int kPageWidth = 9135;

} // namespace

// ---------------------------------------------------------------------------
// Building the window

frmKHFW::frmKHFW(QWidget *parent) : DataWindow(parent)
{
    setObjectName(QStringLiteral("frmKHFW"));
    setWindowTitle(QStringLiteral("客户服务"));
    setFont(songti(10.5));
    // 6975 is the 600 of the toolbar plus kTabHeight, 6375. The tab control begins at 600, so the
    // three figures have to change together.
    setSizeTwips(kWindowWidth, 6975);

    createToolbar(kWindowWidth, 600);
    createCancelButton();

    KFTab_T = new TabControl(this);
    KFTab_T->setObjectName(QStringLiteral("KFTab_T"));
    KFTab_T->setGeometry(twipsRect(0, 600, kPageWidth, kTabHeight));
    const QString captions[6] = {QStringLiteral("装修申请"),     QStringLiteral("装修验收"),
                                 QStringLiteral("委托服务申请"), QStringLiteral("服务派工信息"),
                                 QStringLiteral("违章投诉登记"), QStringLiteral("违章投诉处理")};
    // A page's index is its tab number everywhere else: in setTabGrid, setFieldTable,
    // Row_selected, readGridRow and Tab_right. Moving a caption without its builder and these
    // numbers would join a tab to another tab's table.
    QWidget *pages[6];
    for (int i = 0; i < 6; ++i) {
        pages[i] = new QWidget;
        KFTab_T->addTab(pages[i], captions[i]);
    }
    // The builders come first because they assign the grid, list and picture pointers that
    // fitGridsToPage, setTabGrid and the connections below take.
    buildApplicationTab(pages[0]);
    buildAcceptanceTab(pages[1]);
    buildServiceTab(pages[2]);
    buildDispatchTab(pages[3]);
    buildComplaintTab(pages[4]);
    buildHandlingTab(pages[5]);

    fitGridsToPage(KFTab_T, kTabHeight, {FG_ZXSQ, FG_ZXYS, FG_WT, FG_FWPG, FG_TSDJ, FG_TSCL});

    setTabControl(KFTab_T);
    // The print button serves tabs 0, 2, 3 and 4: a card or a list.
    setTabGrid(0, FG_ZXSQ, true);
    setTabGrid(1, FG_ZXYS, false);
    setTabGrid(2, FG_WT, true);
    setTabGrid(3, FG_FWPG, true);
    setTabGrid(4, FG_TSDJ, true);
    setTabGrid(5, FG_TSCL, false);

    // Four grids report a new selection. FG_ZXYS and FG_TSCL are not connected here, since their
    // tabs follow the application of tab 0 and the complaint of tab 4.
    connect(FG_ZXSQ, &Grid::SelectionChanged, this, [this] { Row_selected(0); });
    connect(FG_WT, &Grid::SelectionChanged, this, [this] { Row_selected(2); });
    connect(FG_FWPG, &Grid::SelectionChanged, this, [this] { Row_selected(3); });
    connect(FG_TSDJ, &Grid::SelectionChanged, this, [this] { Row_selected(4); });
    connect(Label20, &SearchPicture::Click, this, &frmKHFW::Label20_Click);
    connect(Image1, &SearchPicture::Click, this, &frmKHFW::Image1_Click);
    connect(Label25, &SearchPicture::Click, this, &frmKHFW::Label25_Click);
    connect(Label37, &SearchPicture::Click, this, &frmKHFW::Label37_Click);
    // activated is sent when the user picks an entry, not when code changes the list or its index,
    // so filling the lists in Form_Load runs none of these handlers. The lambdas drop the index
    // the signal carries.
    connect(cmbDLMC, &QComboBox::activated, this, [this] { cmbDLMC_Click(); });
    connect(cmbDLMC_PG, &QComboBox::activated, this, [this] { cmbDLMC_PG_Click(); });
    connect(cmbQYMC, &QComboBox::activated, this, [this] { cmbQYMC_Click(); });
    connect(cmbKHMC_PG, &QComboBox::activated, this, [this] { cmbKHMC_PG_Click(); });
    connect(cmbKHMC_DJ, &QComboBox::activated, this, [this] { cmbKHMC_DJ_Click(); });
    connect(company_name, &QComboBox::activated, this, [this] { company_name_Click(); });
    connect(Room_id, &QComboBox::activated, this, [this] { Room_id_Click(); });
    connect(txtFJH, &QComboBox::activated, this, [this] { txtFJH_Click(); });
    connect(txtFJH_PG, &QComboBox::activated, this, [this] { txtFJH_PG_Click(); });
    connect(FG_FY, &Grid::EditKeyPress, this, &frmKHFW::FG_FY_EditKeyPress);
    connect(FG_FY, &Grid::GridMouseButton, this, &frmKHFW::FG_FY_GridMouseButton);
}

// Puts the captions of a table's fields on the page, each tied to its box. A field whose widget
// has no position in at gets no caption. The text is the table's own and may differ from the
// grid's heading, as 开始日期 does from 开始时间.
void frmKHFW::captionFields(QWidget *page, const FieldTable &table, const QHash<QWidget *, QPoint> &at)
{
    for (const Field &f : table.fields)
        if (at.contains(f.widget))
            caption(page, f.caption, at[f.widget].x(), at[f.widget].y(), f.widget);
}

// Works in a fixed order: the boxes, the search frame, the grid, then the field table, which
// refers to them by pointer and so needs them made. The other builders go the same way, and what
// is said here of the table's parts holds there too.
void frmKHFW::buildApplicationTab(QWidget *page)
{
    QHash<QWidget *, QPoint> captionAt;
    // place remembers where a box's caption goes and hands the box back with its own type, so it
    // can be assigned to the member. It does not move the box: the column and row given twice in
    // each line must agree, or the caption stands beside another box. The 30 twips set the caption
    // a little below the box's top edge.
    auto place = [&](auto *box, int column, int row) {
        captionAt.insert(box, {kLabelX[column], rowY(row) + 30});
        return box;
    };
    txtSQDH = place(textBox(page, "txtSQDH", kFieldX[0], rowY(0), kFieldW), 0, 0);
    cmbDLMC = place(comboBox(page, "cmbDLMC", kFieldX[1], rowY(0), kFieldW), 1, 0);
    txtFJH = place(comboBox(page, "txtFJH", kFieldX[2], rowY(0), kFieldW), 2, 0);
    cmbQYMC = place(comboBox(page, "cmbQYMC", kFieldX[0], rowY(1), kFieldW), 0, 1);
    txtLXR = place(textBox(page, "txtLXR", kFieldX[1], rowY(1), kFieldW), 1, 1);
    txtDH = place(textBox(page, "txtDH", kFieldX[2], rowY(1), kFieldW), 2, 1);
    // spanW(0, 3) is 7320 + 1680 - 1320 = 7680, from the left edge of column 0 to the right edge
    // of column 2; spanW(1, 2) is 4680 and starts in column 1.
    txtZXXM = place(textBox(page, "txtZXXM", kFieldX[0], rowY(2), spanW(0, 3)), 0, 2);
    dtSQRQ = place(datePicker(page, "dtSQRQ", kFieldX[0], rowY(3), kFieldW), 0, 3);
    dtKSSJ = place(datePicker(page, "dtKSSJ", kFieldX[1], rowY(3), kFieldW), 1, 3);
    dtWCSJ = place(datePicker(page, "dtWCSJ", kFieldX[2], rowY(3), kFieldW), 2, 3);
    txtWYSP = place(textBox(page, "txtWYSP", kFieldX[0], rowY(4), kFieldW), 0, 4);
    txtWYYJ = place(textBox(page, "txtWYYJ", kFieldX[1], rowY(4), spanW(1, 2)), 1, 4);
    txtGCSP = place(textBox(page, "txtGCSP", kFieldX[0], rowY(5), kFieldW), 0, 5);
    txtGCYJ = place(textBox(page, "txtGCYJ", kFieldX[1], rowY(5), spanW(1, 2)), 1, 5);

    Frame1 = new QGroupBox(QStringLiteral("查询"), page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, rowY(6) + 60, 8880, 660));
    Combo1 = typedList(Frame1, "Combo1", 1200, 240, 2700);
    Combo2 = typedList(Frame1, "Combo2", 5100, 240, 1500);
    caption(Frame1, QStringLiteral("业主名称"), 180, 270, Combo1);
    caption(Frame1, QStringLiteral("房间号"), 4200, 270, Combo2);
    useListKeyText(Combo1);
    useListKeyText(Combo2);
    Label20 = SearchPicture::place(Frame1, "Label20", 8160, 150);

    // Fifteen headings go with sixteen widths: the first width, 240, belongs to column 0, which
    // gets no heading here. The headings therefore begin at column 1, and id falls in column 15,
    // where the last entry of kApplicationCells puts it.
    FG_ZXSQ = makeGrid(page, "FG_ZXSQ",
                       {"申请单号", "大楼名称", "房间号", "业主名称", "联系人", "电话", "装修项目", "开始时间",
                        "完成时间", "申请时间", "工程审批人", "工程部意见", "物业审批人", "物业部意见", "id"},
                       {240, 1530, 2250, 1110, 2925, 1500, 1500, 2820, 1290, 1245, 1305, 1170, 2325, 1260, 3030, 0});
    FG_ZXSQ->setGeometry(twipsRect(120, rowY(6) + 780, 8880, 1800));
    FG_ZXSQ->setColHidden(kApplicationIdCol, true);

    using K = FieldKind;
    // Fields with an empty column name are shown but have no column in kf_zx: the building,
    // contact and phone come from fc_cc and kg_kh through the query's joins. The grid number must
    // match the value's position in kApplicationRows, such as 10 for sqrq, the tenth field
    // selected.
    FieldTable applications(QStringLiteral("kf_zx"), FG_ZXSQ, kApplicationIdCol, {
        // widget   column  grid kind       caption
        {txtSQDH, "sqbh", 1,   K::Text,   "申请单号"},
        {cmbDLMC, "",     2,   K::Choice, "大楼名称"},
        {txtFJH,  "fhid", 3,   K::Choice, "房间号"},
        {cmbQYMC, "khid", 4,   K::Choice, "业主名称"},
        {txtLXR,  "",     5,   K::Text,   "联系人"},
        {txtDH,   "",     6,   K::Text,   "电  话"},
        {txtZXXM, "xm",   7,   K::Text,   "装修项目"},
        {dtKSSJ,  "ksrq", 8,   K::Date,   "开始日期"},
        {dtWCSJ,  "wcrq", 9,   K::Date,   "完成日期"},
        {dtSQRQ,  "sqrq", 10,  K::Date,   "申请日期"},
        {txtGCSP, "gcsp", 11,  K::Text,   "工程审批人"},
        {txtGCYJ, "gcyj", 12,  K::Text,   "工程部门意见"},
        {txtWYSP, "wysp", 13,  K::Text,   "物业审批人"},
        {txtWYYJ, "wyyj", 14,  K::Text,   "物业部门意见"},
    });
    applications.first = cmbDLMC;
    // The number is given when the tab is cleared and follows the id the
    // insert stores; the contact and phone come from the customer record.
    for (QWidget *w : {static_cast<QWidget *>(txtSQDH), static_cast<QWidget *>(txtLXR), static_cast<QWidget *>(txtDH)})
        applications.field(w).neverUnlocked = true;
    // The application keeps the ids of its room and customer, found by the save.
    applications.field(txtFJH).stored = [this] { return QVariant(int(m_roomId)); };
    applications.field(txtFJH).foundBySave = true;
    // The lambda reads m_customerId when it is called, so it gives the id held at the save and not
    // the one at building time. The list shows a name, while khid is joined to kg_kh.id and needs
    // the id.
    applications.field(cmbQYMC).stored = [this] { return QVariant(int(m_customerId)); };
    applications.field(cmbQYMC).foundBySave = true;
    // The box changes only once insertNumbered has returned; if that throws, the number shown
    // before stays. The 0 is this tab's number; tabs 3 and 4 pass theirs.
    applications.insertBy = [this](const FieldTable::Statement &s) { txtSQDH->setText(insertNumbered(cnMain(), 0, s)); };
    // The captions are made before the table is handed over, because the std::move below leaves
    // applications in no state to be read.
    captionFields(page, applications, captionAt);
    // The grid names the room and the customer the ids stand for.
    applications.readRow = [this](int id, int row) { return readGridRow(0, id, row); };
    setFieldTable(0, std::move(applications));

    // The order follows the page from left to right and row by row, so the application date comes
    // before the start and completion dates although the table lists it after them.
    setTabChain({txtSQDH, cmbDLMC, txtFJH, cmbQYMC, txtLXR, txtDH, txtZXXM, dtSQRQ, dtKSSJ, dtWCSJ,
                 txtWYSP, txtWYYJ, txtGCSP, txtGCYJ, Combo1, Combo2, Label20, FG_ZXSQ});
}

void frmKHFW::buildAcceptanceTab(QWidget *page)
{
    // Two columns of fields left of the fee-line grid.
    const int labelX[2] = {120, 3000};
    // Column 0 ends at 1200 + 1680 = 2880 and column 1 at 4080 + 1680 = 5760, which leaves 240
    // twips before FG_FY at 6000. The shared third column, at 7320, would lie under that grid.
    const int fieldX[2] = {1200, 4080};
    const int fieldW = 1680;
    QHash<QWidget *, QPoint> captionAt;
    auto place = [&](auto *box, int column, int row) {
        captionAt.insert(box, {labelX[column], rowY(row) + 30});
        return box;
    };
    txtSQDH_YS = place(textBox(page, "txtSQDH_YS", fieldX[0], rowY(0), fieldW), 0, 0);
    txtDLMC_YS = place(textBox(page, "txtDLMC_YS", fieldX[1], rowY(0), fieldW), 1, 0);
    txtFJH_YS = place(textBox(page, "txtFJH_YS", fieldX[0], rowY(1), fieldW), 0, 1);
    txtQYMC = place(textBox(page, "txtQYMC", fieldX[1], rowY(1), fieldW), 1, 1);
    txtLXR_YS = place(textBox(page, "txtLXR_YS", fieldX[0], rowY(2), fieldW), 0, 2);
    txtDH_YS = place(textBox(page, "txtDH_YS", fieldX[1], rowY(2), fieldW), 1, 2);
    dtYSRQ = place(datePicker(page, "dtYSRQ", fieldX[0], rowY(3), fieldW), 0, 3);
    txtYSXM = place(textBox(page, "txtYSXM", fieldX[1], rowY(3), fieldW), 1, 3);
    txtYSJG = new QPlainTextEdit(page);
    txtYSJG->setObjectName(QStringLiteral("txtYSJG"));
    // The box is 5760 - 1200 = 4560 wide. It starts at rowY(4), 1560, and ends at 2260, just above
    // rowY(6) at 2280, so row 5 has no box of its own.
    txtYSJG->setGeometry(twipsRect(fieldX[0], rowY(4), fieldX[1] + fieldW - fieldX[0], 700));
    txtYSJG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this the Tab key would type a tab character into the result and the keyboard chain
    // would stop at this box.
    txtYSJG->setTabChangesFocus(true);
    keepTextReadable(txtYSJG);
    // This box is not made through place, so its caption position is entered by hand; without it
    // captionFields would leave the box uncaptioned.
    captionAt.insert(txtYSJG, {labelX[0], rowY(4) + 30});
    txtYSBZ = place(textBox(page, "txtYSBZ", fieldX[0], rowY(6), fieldX[1] + fieldW - fieldX[0]), 0, 6);

    FG_FY = makeGrid(page, "FG_FY", {"费用名称", "金额"}, {285, 1680, 1020, 0, 600, 600, 600, 600, 600, 600});
    // Two headings are given but the grid has ten columns, so the count is set before columns 3 to
    // 9 are hidden. What stays in view is 285 + 1680 + 1020 = 2985 twips, within the grid's 3000.
    FG_FY->setCols(10);
    FG_FY->setGeometry(twipsRect(6000, 120, 3000, 2460));
    FG_FY->setColHidden(3, true);
    for (int c = 4; c <= 9; ++c)
        FG_FY->setColHidden(c, true);
    FG_FY->setAccessibleName(QStringLiteral("费用")); // the tab's name goes to the acceptance grid
    FG_FY->setColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    FG_FY->setColAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    mnuLines = new LineMenu(FG_FY, QStringLiteral("添加费用"), QStringLiteral("删除费用"), this);
    mnuAddLine = mnuLines->addCommand();
    mnuDeleteLine = mnuLines->deleteCommand();

    FG_ZXYS = makeGrid(page, "FG_ZXYS", {"申请单号 ", "验收日期", "验收项目", "验收结果", "备注", "id"},
                       {240, 1680, 2490, 2250, 1500, 3735, 0});
    FG_ZXYS->setGeometry(twipsRect(120, 2760, 8880, 1800));
    FG_ZXYS->setColHidden(kAcceptanceIdCol, true);

    using K = FieldKind;
    // A grid number of -1 marks a value without a column in FG_ZXYS: the building, room, customer,
    // contact and phone. Of the six leading boxes only the application number is also in the grid.
    // None of the six names a column of kf_ys, because the link to the application is the id in
    // xzid.
    FieldTable acceptances(QStringLiteral("kf_ys"), FG_ZXYS, kAcceptanceIdCol, {
        // widget      column  grid kind     caption
        {txtSQDH_YS, "",     1,   K::Text, "申请单号"},
        {txtDLMC_YS, "",     -1,  K::Text, "大楼名称"},
        {txtFJH_YS,  "",     -1,  K::Text, "房间号"},
        {txtQYMC,    "",     -1,  K::Text, "业主名称"},
        {txtLXR_YS,  "",     -1,  K::Text, "联系人"},
        {txtDH_YS,   "",     -1,  K::Text, "电话"},
        {dtYSRQ,     "yssj", 2,   K::Date, "验收日期"},
        {txtYSXM,    "ysxm", 3,   K::Text, "验收项目"},
        {txtYSJG,    "ysjg", 4,   K::Text, "验收结果"},
        {txtYSBZ,    "bz",   5,   K::Text, "验收备注"},
    });
    acceptances.first = dtYSRQ;
    // The six boxes show the application chosen on tab 0.
    for (QWidget *w : {static_cast<QWidget *>(txtSQDH_YS), static_cast<QWidget *>(txtDLMC_YS),
                       static_cast<QWidget *>(txtFJH_YS), static_cast<QWidget *>(txtQYMC),
                       static_cast<QWidget *>(txtLXR_YS), static_cast<QWidget *>(txtDH_YS)})
        acceptances.field(w).neverUnlocked = true;
    // A blank date cell leaves the picker's date as it is.
    acceptances.field(dtYSRQ).show = [this](const QString &cell) {
        if (!cell.isEmpty())
            setDateFromCell(dtYSRQ, cell);
    };
    // The acceptance names its application by id, found by the save.
    acceptances.insertExtras = {{QStringLiteral("xzid"), [this] { return QVariant(int(m_applicationId)); }}};
    // An update carries xzid just as an insert does; both use the same lambda, which takes
    // m_applicationId at the time of the write.
    acceptances.updateExtras = acceptances.insertExtras;
    // An acceptance and the lines of FG_FY are written together.
    acceptances.insertBy = [this](const FieldTable::Statement &s) { ServiceStore().insert(s, feeLines()); };
    // The update hands over two sets of lines: those feeLines() gives now and those in
    // m_shownLines. The insert passes only the first. The callbacks are needed because the fee
    // lines are not among the table's fields.
    acceptances.updateBy = [this](int id, const FieldTable::Statement &s) {
        return ServiceStore().update(id, s, feeLines(), m_shownLines);
    };
    // One acceptance an application: another desk's, saved first, wins.
    acceptances.uniqueColumn = QStringLiteral("xzid");
    acceptances.uniqueField = txtSQDH_YS;
    // The box shows the application's number, but the unique column is xzid, which holds an id.
    // stored supplies that id in place of the box's text.
    acceptances.field(txtSQDH_YS).stored = [this] { return QVariant(int(m_applicationId)); };
    acceptances.field(txtSQDH_YS).foundBySave = true;
    acceptances.duplicateMessage = QStringLiteral("本申请已有验收信息！");
    captionFields(page, acceptances, captionAt);
    // The acceptance is read as the tab shows it when entered, with its
    // fee lines.
    acceptances.readRow = [this](int id, int row) { return readGridRow(1, id, row); };
    setFieldTable(1, std::move(acceptances));

    setTabChain({txtSQDH_YS, txtDLMC_YS, txtFJH_YS, txtQYMC, txtLXR_YS, txtDH_YS,
                 dtYSRQ, txtYSXM, txtYSJG, txtYSBZ, FG_FY, FG_ZXYS});
}

void frmKHFW::buildServiceTab(QWidget *page)
{
    QHash<QWidget *, QPoint> captionAt;
    auto place = [&](auto *box, int column, int row) {
        captionAt.insert(box, {kLabelX[column], rowY(row) + 30});
        return box;
    };
    // The customer is a typed list and not a plain choice, because wt_fw keeps the name itself:
    // Company_name is stored as text, so no customer id has to be found for the save.
    company_name = place(typedList(page, "company_name", kFieldX[0], rowY(0), spanW(0, 2)), 0, 0);
    Room_id = place(comboBox(page, "Room_id", kFieldX[2], rowY(0), kFieldW), 2, 0);
    Service_content = place(textBox(page, "Service_content", kFieldX[0], rowY(1), spanW(0, 3)), 0, 1);
    Plight_time = place(datePicker(page, "Plight_time", kFieldX[0], rowY(2), kFieldW), 0, 2);
    Finish_date = place(datePicker(page, "Finish_date", kFieldX[1], rowY(2), kFieldW), 1, 2);
    Inform_department = place(textBox(page, "Inform_department", kFieldX[0], rowY(3), kFieldW), 0, 3);
    Inform_date = place(datePicker(page, "Inform_date", kFieldX[1], rowY(3), kFieldW), 1, 3);
    Unit_price = place(numberBox(page, "Unit_price", kFieldX[0], rowY(4), kFieldW), 0, 4);
    Total_price = place(numberBox(page, "Total_price", kFieldX[1], rowY(4), kFieldW), 1, 4);
    Capture_date = place(datePicker(page, "Capture_date", kFieldX[0], rowY(5), kFieldW), 0, 5);
    Late_fee = place(numberBox(page, "Late_fee", kFieldX[1], rowY(5), kFieldW), 1, 5);
    Capture_man = place(textBox(page, "Capture_man", kFieldX[2], rowY(5), kFieldW), 2, 5);

    Frame2 = new QGroupBox(QStringLiteral("查询"), page);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(120, rowY(6) + 60, 8880, 660));
    Search_company = typedList(Frame2, "Search_company", 1200, 240, 2700);
    search_room = typedList(Frame2, "search_room", 5100, 240, 1500);
    caption(Frame2, QStringLiteral("业主名称"), 180, 270, Search_company);
    caption(Frame2, QStringLiteral("房号"), 4200, 270, search_room);
    useListKeyText(Search_company);
    useListKeyText(search_room);
    Image1 = SearchPicture::place(Frame2, "Image1", 8160, 150);

    FG_WT = makeGrid(page, "FG_WT",
                     {"业主名称", "房号", "维修服务事项", "约定服务日期", "完成日期", "通知服务部门", "通知日期", "单价",
                      "总价", "缴费日期", "滞纳金", "缴费人", "id"},
                     {240, 2895, 1005, 2535, 1500, 1350, 1395, 1290, 1020, 1020, 1305, 1020, 1560, 0});
    FG_WT->setGeometry(twipsRect(120, rowY(6) + 780, 8880, 1800));
    FG_WT->setColHidden(kServiceIdCol, true);

    using K = FieldKind;
    // Each field here names a column of wt_fw, the customer and the room included, so a row is
    // stored and read back without a join.
    FieldTable services(QStringLiteral("wt_fw"), FG_WT, kServiceIdCol, {
        // widget             column               grid kind       caption          limit decimals
        {company_name,      "Company_name",      1,   K::Text,   "业主名称"},
        {Room_id,           "Room_ID",           2,   K::Choice, "房    号"},
        {Service_content,   "Service_content",   3,   K::Text,   "维修服务事项"},
        {Plight_time,       "Plight_time",       4,   K::Date,   "约定服务日期"},
        {Finish_date,       "Finish_date",       5,   K::Date,   "完成日期"},
        {Inform_department, "Inform_department", 6,   K::Text,   "通知服务部门"},
        {Inform_date,       "Inform_date",       7,   K::Date,   "通知日期"},
        {Unit_price,        "Unit_price",        8,   K::Number, "单    价",       0,    2},
        {Total_price,       "Total_price",       9,   K::Number, "总    价",       0,    2},
        {Capture_date,      "Capture_date",      10,  K::Date,   "缴费日期"},
        {Late_fee,          "Late_fee",          11,  K::Number, "滞 纳 金",       0,    2},
        {Capture_man,       "Capture_man",       12,  K::Text,   "缴 费 人"},
    });
    services.idColumn = QStringLiteral("ID");
    services.first = company_name;
    // An amount left blank is stored as none, not as 0.
    for (QLineEdit *amount : {Unit_price, Total_price, Late_fee}) {
        // amount is captured by value, since the loop variable is gone when the save calls the
        // lambda. A box with only blanks gives an invalid QVariant, which stands for null; 12.50
        // is passed on as the text 12.50.
        services.field(amount).stored = [amount] {
            const QString t = trimmed(amount);
            return t.isEmpty() ? QVariant() : QVariant(t);
        };
    }
    // One commissioned service a customer: another desk's, saved first, wins.
    services.uniqueColumn = QStringLiteral("Company_name");
    services.uniqueField = company_name;
    services.duplicateMessage = QStringLiteral("您输入的委托业主已经存在!");
    captionFields(page, services, captionAt);
    services.readRow = [this](int id, int row) { return readGridRow(2, id, row); };
    setFieldTable(2, std::move(services));
    // Typing a name chooses nothing: only a pick runs the look-up.
    activateOnChoiceOnly(company_name);

    setTabChain({company_name, Room_id, Service_content, Plight_time, Finish_date,
                 Inform_department, Inform_date, Unit_price, Total_price, Capture_date,
                 Late_fee, Capture_man, Search_company, search_room, Image1, FG_WT});
}

void frmKHFW::buildDispatchTab(QWidget *page)
{
    QHash<QWidget *, QPoint> captionAt;
    auto place = [&](auto *box, int column, int row) {
        captionAt.insert(box, {kLabelX[column], rowY(row) + 30});
        return box;
    };
    txtPGDH = place(textBox(page, "txtPGDH", kFieldX[0], rowY(0), kFieldW), 0, 0);
    cmbDLMC_PG = place(comboBox(page, "cmbDLMC_PG", kFieldX[1], rowY(0), kFieldW), 1, 0);
    txtFJH_PG = place(comboBox(page, "txtFJH_PG", kFieldX[2], rowY(0), kFieldW), 2, 0);
    cmbKHMC_PG = place(comboBox(page, "cmbKHMC_PG", kFieldX[0], rowY(1), kFieldW), 0, 1);
    txtLXR_PG = place(textBox(page, "txtLXR_PG", kFieldX[1], rowY(1), kFieldW), 1, 1);
    txtDH_PG = place(textBox(page, "txtDH_PG", kFieldX[2], rowY(1), kFieldW), 2, 1);
    dtSQRQ_PG = place(datePicker(page, "dtSQRQ_PG", kFieldX[0], rowY(2), kFieldW), 0, 2);
    dtKGRQ_PG = place(datePicker(page, "dtKGRQ_PG", kFieldX[1], rowY(2), kFieldW), 1, 2);
    dtWGRQ_PG = place(datePicker(page, "dtWGRQ_PG", kFieldX[2], rowY(2), kFieldW), 2, 2);
    txtWXXM_PG = place(textBox(page, "txtWXXM_PG", kFieldX[0], rowY(3), spanW(0, 2)), 0, 3);
    txtFWF_PG = place(numberBox(page, "txtFWF_PG", kFieldX[2], rowY(3), kFieldW), 2, 3);
    txtSXWL_PG = place(textBox(page, "txtSXWL_PG", kFieldX[0], rowY(4), spanW(0, 2)), 0, 4);
    txtWLF_PG = place(numberBox(page, "txtWLF_PG", kFieldX[2], rowY(4), kFieldW), 2, 4);
    txtWXY_PG = place(textBox(page, "txtWXY_PG", kFieldX[0], rowY(5), kFieldW), 0, 5);
    txtJLR_PG = place(textBox(page, "txtJLR_PG", kFieldX[1], rowY(5), kFieldW), 1, 5);
    txtYHYS_PG = place(textBox(page, "txtYHYS_PG", kFieldX[0], rowY(6), spanW(0, 3)), 0, 6);
    txtPGBZ = place(textBox(page, "txtPGBZ", kFieldX[0], rowY(7), spanW(0, 3)), 0, 7);

    Frame3 = new QGroupBox(QStringLiteral("查询"), page);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    // Eight rows of fields reach down to rowY(7), so the frame starts from rowY(8), 3000, and not
    // from rowY(6). The grid below gives up height for it: 1200 twips against 1800 on tabs 0, 2
    // and 4.
    Frame3->setGeometry(twipsRect(120, rowY(8) + 60, 8880, 660));
    Combo3 = typedList(Frame3, "Combo3", 1200, 240, 2700);
    Combo4 = typedList(Frame3, "Combo4", 5100, 240, 1500);
    caption(Frame3, QStringLiteral("业主名称"), 180, 270, Combo3);
    caption(Frame3, QStringLiteral("房间号"), 4200, 270, Combo4);
    useListKeyText(Combo3);
    useListKeyText(Combo4);
    Label25 = SearchPicture::place(Frame3, "Label25", 8160, 150);

    FG_FWPG = makeGrid(page, "FG_FWPG",
                       {"派工编号", "大楼名称", "房间号", "业主名称", "联系人", "电话", "维修项目", "开工日期",
                        "完工日期", "申请日期", "维修员", "记录人", "物料费", "服务费", "物料名称", "验收项目", "备注",
                        "id", ""},
                       {240, 1860, 2040, 1020, 2520, 1320, 1530, 3345, 900, 1020, 1035, 1020, 1020, 945, 1020, 2520,
                        2700, 2655, 0, 0});
    FG_FWPG->setGeometry(twipsRect(120, rowY(8) + 780, 8880, 1200));
    FG_FWPG->setColHidden(kDispatchIdCol, true);
    // Column 19 has an empty heading and kDispatchCells does not fill it; the cells end with the
    // id in column 18.
    FG_FWPG->setColHidden(19, true);

    using K = FieldKind;
    // The grid order is not the page order: the material cost is column 13 and the service fee
    // column 14, while the page puts the service fee first. The grid numbers follow kDispatchRows,
    // where wlf is the 13th field and fwf the 14th.
    FieldTable dispatches(QStringLiteral("kf_pg"), FG_FWPG, kDispatchIdCol, {
        // widget      column  grid kind       caption     limit decimals
        {txtPGDH,    "fwbh", 1,   K::Text,   "派工单号"},
        {cmbDLMC_PG, "",     2,   K::Choice, "大楼名称"},
        {txtFJH_PG,  "fhid", 3,   K::Choice, "房间号"},
        {cmbKHMC_PG, "khid", 4,   K::Choice, "客户名称"},
        {txtLXR_PG,  "",     5,   K::Text,   "联系人"},
        {txtDH_PG,   "",     6,   K::Text,   "联系电话"},
        {txtWXXM_PG, "xm",   7,   K::Text,   "维修项目"},
        {dtKGRQ_PG,  "ksrq", 8,   K::Date,   "开工日期"},
        {dtWGRQ_PG,  "wcrq", 9,   K::Date,   "完工日期"},
        {dtSQRQ_PG,  "jdrq", 10,  K::Date,   "申请日期"},
        {txtWXY_PG,  "wxr",  11,  K::Text,   "维修员"},
        {txtJLR_PG,  "jlr",  12,  K::Text,   "记录人"},
        {txtWLF_PG,  "wlf",  13,  K::Number, "物料费",     8,    2},
        {txtFWF_PG,  "fwf",  14,  K::Number, "服务费",     8,    2},
        {txtSXWL_PG, "wlmc", 15,  K::Text,   "所需物料"},
        {txtYHYS_PG, "yhys", 16,  K::Text,   "用户验收"},
        {txtPGBZ,    "bz",   17,  K::Text,   "备   注"},
    });
    dispatches.first = cmbDLMC_PG;
    // The number is given when the tab is cleared and follows the id the
    // insert stores.
    dispatches.field(txtPGDH).neverUnlocked = true;
    // m_roomId and m_customerId also serve tab 0, so a value left by work there may still be in
    // them. foundBySave marks them as ids the save has to look up for this record.
    dispatches.field(txtFJH_PG).stored = [this] { return QVariant(int(m_roomId)); };
    dispatches.field(txtFJH_PG).foundBySave = true;
    dispatches.field(cmbKHMC_PG).stored = [this] { return QVariant(int(m_customerId)); };
    dispatches.field(cmbKHMC_PG).foundBySave = true;
    dispatches.insertBy = [this](const FieldTable::Statement &s) { txtPGDH->setText(insertNumbered(cnMain(), 3, s)); };
    captionFields(page, dispatches, captionAt);
    // The grid names the room and the customer the ids stand for.
    dispatches.readRow = [this](int id, int row) { return readGridRow(3, id, row); };
    setFieldTable(3, std::move(dispatches));

    setTabChain({txtPGDH, cmbDLMC_PG, txtFJH_PG, cmbKHMC_PG, txtLXR_PG, txtDH_PG, dtSQRQ_PG,
                 dtKGRQ_PG, dtWGRQ_PG, txtWXXM_PG, txtFWF_PG, txtSXWL_PG, txtWLF_PG, txtWXY_PG,
                 txtJLR_PG, txtYHYS_PG, txtPGBZ, Combo3, Combo4, Label25, FG_FWPG});
}

void frmKHFW::buildComplaintTab(QWidget *page)
{
    QHash<QWidget *, QPoint> captionAt;
    auto place = [&](auto *box, int column, int row) {
        captionAt.insert(box, {kLabelX[column], rowY(row) + 30});
        return box;
    };
    txtDJH_DJ = place(textBox(page, "txtDJH_DJ", kFieldX[0], rowY(0), kFieldW), 0, 0);
    cmbKHMC_DJ = place(comboBox(page, "cmbKHMC_DJ", kFieldX[0], rowY(1), kFieldW), 0, 1);
    txtLXR_DJ = place(textBox(page, "txtLXR_DJ", kFieldX[1], rowY(1), kFieldW), 1, 1);
    txtDH_DJ = place(textBox(page, "txtDH_DJ", kFieldX[2], rowY(1), kFieldW), 2, 1);
    dtTSRQ_DJ = place(datePicker(page, "dtTSRQ_DJ", kFieldX[0], rowY(2), kFieldW), 0, 2);
    cmbTSFS_DJ = place(comboBox(page, "cmbTSFS_DJ", kFieldX[1], rowY(2), kFieldW), 1, 2);
    cmbTSLX_DJ = place(comboBox(page, "cmbTSLX_DJ", kFieldX[2], rowY(2), kFieldW), 2, 2);
    txtTSBM_DJ = place(textBox(page, "txtTSBM_DJ", kFieldX[0], rowY(3), kFieldW), 0, 3);
    txtJLR_DJ = place(textBox(page, "txtJLR_DJ", kFieldX[1], rowY(3), kFieldW), 1, 3);
    txtTSNR_DJ = place(textBox(page, "txtTSNR_DJ", kFieldX[0], rowY(4), spanW(0, 3)), 0, 4);
    txtTSBZ = place(textBox(page, "txtTSBZ", kFieldX[0], rowY(5), spanW(0, 3)), 0, 5);

    Frame4 = new QGroupBox(QStringLiteral("查询"), page);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setGeometry(twipsRect(120, rowY(6) + 60, 8880, 660));
    Combo5 = typedList(Frame4, "Combo5", 1200, 240, 2700);
    Text1 = textBox(Frame4, "Text1", 5100, 240, 1500);
    caption(Frame4, QStringLiteral("业主名称"), 180, 270, Combo5);
    caption(Frame4, QStringLiteral("登记单号"), 4200, 270, Text1);
    useListKeyText(Combo5);
    // Text1 is a plain text box, the one search field of this frame that is no list, hence
    // useKeyText and not useListKeyText.
    useKeyText(Text1);
    Label37 = SearchPicture::place(Frame4, "Label37", 8160, 150);

    FG_TSDJ = makeGrid(page, "FG_TSDJ",
                       {"投诉登记号", "业主名称", "联系人", "电话", "投诉日期", "投诉方式", "投诉类型", "被投诉部门",
                        "投诉内容", "记录人", "备注", "id"},
                       {240, 1875, 2760, 1260, 1410, 1335, 1020, 1095, 1395, 3255, 1110, 3780, 0});
    FG_TSDJ->setGeometry(twipsRect(120, rowY(6) + 780, 8880, 1800));
    FG_TSDJ->setColHidden(kComplaintIdCol, true);

    using K = FieldKind;
    // A complaint and its handling are one record of kf_wz. This table names the registration
    // columns, such as gh and tsrq, and the table in buildHandlingTab names the handling columns.
    // No column is in both, and a new one should likewise go to one tab only, or each save could
    // overwrite the other's value.
    FieldTable complaints(QStringLiteral("kf_wz"), FG_TSDJ, kComplaintIdCol, {
        // widget      column  grid kind       caption
        {txtDJH_DJ,  "gh",   1,   K::Text,   "投诉登记号"},
        {cmbKHMC_DJ, "khid", 2,   K::Choice, "业主名称"},
        {txtLXR_DJ,  "",     3,   K::Text,   "联系人"},
        {txtDH_DJ,   "",     4,   K::Text,   "联系电话"},
        {dtTSRQ_DJ,  "tsrq", 5,   K::Date,   "投诉日期"},
        {cmbTSFS_DJ, "tsfs", 6,   K::Choice, "投诉方式"},
        {cmbTSLX_DJ, "tslx", 7,   K::Choice, "投诉类型"},
        {txtTSBM_DJ, "tsbm", 8,   K::Text,   "被投诉部门"},
        {txtTSNR_DJ, "tsnr", 9,   K::Text,   "投诉内容"},
        {txtJLR_DJ,  "jbr",  10,  K::Text,   "记 录 人"},
        {txtTSBZ,    "bz",   11,  K::Text,   "备    注"},
    });
    complaints.first = cmbKHMC_DJ;
    // The number is given when the tab is cleared and follows the id the
    // insert stores; the contact and phone come from the customer record.
    for (QWidget *w : {static_cast<QWidget *>(txtDJH_DJ), static_cast<QWidget *>(txtLXR_DJ),
                       static_cast<QWidget *>(txtDH_DJ)})
        complaints.field(w).neverUnlocked = true;
    complaints.field(cmbKHMC_DJ).stored = [this] { return QVariant(int(m_customerId)); };
    complaints.field(cmbKHMC_DJ).foundBySave = true;
    complaints.insertBy = [this](const FieldTable::Statement &s) { txtDJH_DJ->setText(insertNumbered(cnMain(), 4, s)); };
    captionFields(page, complaints, captionAt);
    // The grid names the customer the id stands for.
    complaints.readRow = [this](int id, int row) { return readGridRow(4, id, row); };
    setFieldTable(4, std::move(complaints));

    setTabChain({txtDJH_DJ, cmbKHMC_DJ, txtLXR_DJ, txtDH_DJ, dtTSRQ_DJ, cmbTSFS_DJ, cmbTSLX_DJ,
                 txtTSBM_DJ, txtJLR_DJ, txtTSNR_DJ, txtTSBZ, Combo5, Text1, Label37, FG_TSDJ});
}

void frmKHFW::buildHandlingTab(QWidget *page)
{
    QHash<QWidget *, QPoint> captionAt;
    auto place = [&](auto *box, int column, int row) {
        captionAt.insert(box, {kLabelX[column], rowY(row) + 30});
        return box;
    };
    txtDJH_CL = place(textBox(page, "txtDJH_CL", kFieldX[0], rowY(0), kFieldW), 0, 0);
    txtKHMC_CL = place(textBox(page, "txtKHMC_CL", kFieldX[0], rowY(1), kFieldW), 0, 1);
    txtLXR_CL = place(textBox(page, "txtLXR_CL", kFieldX[1], rowY(1), kFieldW), 1, 1);
    txtDH_CL = place(textBox(page, "txtDH_CL", kFieldX[2], rowY(1), kFieldW), 2, 1);
    txtCLBM_CL = place(textBox(page, "txtCLBM_CL", kFieldX[0], rowY(2), kFieldW), 0, 2);
    txtCLR_CL = place(textBox(page, "txtCLR_CL", kFieldX[1], rowY(2), kFieldW), 1, 2);
    dtCLRQ_CL = place(datePicker(page, "dtCLRQ_CL", kFieldX[2], rowY(2), kFieldW), 2, 2);
    txtCLJG_CL = place(textBox(page, "txtCLJG_CL", kFieldX[0], rowY(3), kFieldW), 0, 3);
    txtHFR_CL = place(textBox(page, "txtHFR_CL", kFieldX[1], rowY(3), kFieldW), 1, 3);
    txtHFFS_CL = place(textBox(page, "txtHFFS_CL", kFieldX[2], rowY(3), kFieldW), 2, 3);
    dtHFRQ_CL = place(datePicker(page, "dtHFRQ_CL", kFieldX[0], rowY(4), kFieldW), 0, 4);
    txtMYD_CL = place(textBox(page, "txtMYD_CL", kFieldX[1], rowY(4), kFieldW), 1, 4);
    txtZGYJ_CL = place(textBox(page, "txtZGYJ_CL", kFieldX[2], rowY(4), kFieldW), 2, 4);
    txtCLBZ = place(textBox(page, "txtCLBZ", kFieldX[0], rowY(5), spanW(0, 3)), 0, 5);

    FG_TSCL = makeGrid(page, "FG_TSCL",
                       {"投诉登记号", "业主名称", "联系人", "电话", "处理部门", "处理人", "处理日期", "处理结果",
                        "回访人", "回访方式", "回访日期", "满意度", "整改意见", "备注", "id"},
                       {240, 1335, 0, 0, 0, 2325, 1020, 1140, 2640, 1020, 1650, 1020, 1995, 3180, 2940, 0});
    FG_TSCL->setGeometry(twipsRect(120, rowY(6) + 60, 8880, 1800));
    // The customer's name, contact and phone stand in the boxes above, whose grid number is -1, so
    // these three columns are hidden along with the id. They keep their places, which is why the
    // handling department is in column 5.
    for (int c : {2, 3, 4, kHandlingIdCol})
        FG_TSCL->setColHidden(c, true);

    using K = FieldKind;
    // The complaint number has an empty column name, so this tab shows it without writing gh. No
    // insertBy is set, since no number is given here.
    FieldTable handlings(QStringLiteral("kf_wz"), FG_TSCL, kHandlingIdCol, {
        // widget      column  grid kind     caption
        {txtDJH_CL,  "",     1,   K::Text, "投诉登记号"},
        {txtKHMC_CL, "",     -1,  K::Text, "业主名称"},
        {txtLXR_CL,  "",     -1,  K::Text, "联系人"},
        {txtDH_CL,   "",     -1,  K::Text, "联系电话"},
        {txtCLBM_CL, "clbm", 5,   K::Text, "处理部门"},
        {txtCLR_CL,  "clr",  6,   K::Text, "处理人"},
        {dtCLRQ_CL,  "clrq", 7,   K::Date, "处理日期"},
        {txtCLJG_CL, "cljg", 8,   K::Text, "处理结果"},
        {txtHFR_CL,  "hfr",  9,   K::Text, "回访人"},
        {txtHFFS_CL, "hffs", 10,  K::Text, "回访方式"},
        {dtHFRQ_CL,  "hfrq", 11,  K::Date, "回访日期"},
        {txtMYD_CL,  "myd",  12,  K::Text, "满意度"},
        {txtZGYJ_CL, "zgyj", 13,  K::Text, "整改意见"},
        {txtCLBZ,    "clbz", 14,  K::Text, "备    注"},
    });
    handlings.first = txtCLBM_CL;
    // The four boxes show the complaint chosen on tab 4.
    for (QWidget *w : {static_cast<QWidget *>(txtDJH_CL), static_cast<QWidget *>(txtKHMC_CL),
                       static_cast<QWidget *>(txtLXR_CL), static_cast<QWidget *>(txtDH_CL)})
        handlings.field(w).neverUnlocked = true;
    captionFields(page, handlings, captionAt);
    // A handling not yet stored shows today's dates.
    handlings.readRow = [this](int id, int row) { return readGridRow(5, id, row); };
    setFieldTable(5, std::move(handlings));

    setTabChain({txtDJH_CL, txtKHMC_CL, txtLXR_CL, txtDH_CL, txtCLBM_CL, txtCLR_CL, dtCLRQ_CL, txtCLJG_CL,
                 txtHFR_CL, txtHFFS_CL, dtHFRQ_CL, txtMYD_CL, txtZGYJ_CL, txtCLBZ, FG_TSCL});
}

// ---------------------------------------------------------------------------
// Loading

namespace {

// The grids' queries as the load reads them; the room and the customer
// joined in, one that is gone leaving its cells empty.
const QString kApplicationRows = QStringLiteral(
    "select kf_zx.sqbh, fc_cc.dlmc, fc_cc.fjh, kg_kh.zwmc, kg_kh.lxr, kg_kh.dh, kf_zx.xm, kf_zx.ksrq, kf_zx.wcrq, "
    "kf_zx.sqrq, kf_zx.gcsp, kf_zx.gcyj, kf_zx.wysp, kf_zx.wyyj, kf_zx.id from kf_zx "
    "left join fc_cc on fc_cc.id=kf_zx.fhid left join kg_kh on kg_kh.id=kf_zx.khid");
// Entry n is the grid column for field n of the select, counted from 0: field 0, sqbh, goes to
// column 1 and field 14, the id, to column 15. A field added in the middle shifts the rest unless
// this list and the table's grid numbers change too.
const QVector<int> kApplicationCells{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// No join is needed, because wt_fw holds the customer's name and the room itself. Like the other
// queries it ends without a where or an order by, so readGridRow can append its condition.
const QString kServiceRows = QStringLiteral(
    "select Company_name, Room_ID, Service_content, Plight_time, Finish_date, Inform_department, Inform_date, "
    "Unit_price, Total_price, Capture_date, Late_fee, Capture_man, ID from wt_fw");
const QVector<int> kServiceCells{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
const QString kDispatchRows = QStringLiteral(
    "select kf_pg.fwbh, fc_cc.dlmc, fc_cc.fjh, kg_kh.zwmc, kg_kh.lxr, kg_kh.dh, kf_pg.xm, kf_pg.ksrq, kf_pg.wcrq, "
    "kf_pg.jdrq, kf_pg.wxr, kf_pg.jlr, kf_pg.wlf, kf_pg.fwf, kf_pg.wlmc, kf_pg.yhys, kf_pg.bz, kf_pg.id, "
    "fc_cc.id, kg_kh.id from kf_pg left join fc_cc on fc_cc.id=kf_pg.fhid left join kg_kh on kg_kh.id=kf_pg.khid");
// Eighteen cells for twenty fields: the last two, fc_cc.id and kg_kh.id, are read only for the
// tests in adjustDispatchRow and reach no column.
const QVector<int> kDispatchCells{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
const QString kComplaintRows = QStringLiteral(
    "select kf_wz.gh, kg_kh.zwmc, kg_kh.lxr, kg_kh.dh, kf_wz.tsrq, kf_wz.tsfs, kf_wz.tslx, kf_wz.tsbm, kf_wz.tsnr, "
    "kf_wz.jbr, kf_wz.bz, kf_wz.id, kg_kh.id from kf_wz left join kg_kh on kg_kh.id=kf_wz.khid");
// Twelve cells for thirteen fields: field 12, kg_kh.id, serves adjustComplaintRow alone.
const QVector<int> kComplaintCells{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A dispatch whose room or customer is gone: the messages its row gives,
// and no number shown for a customer gone.
void adjustDispatchRow(const Recordset &set, int record, QString *cells, QList<QString> &messages)
{
    // Field 18 is fc_cc.id. The left join gives null there when no room matches fhid, which tells
    // a lost room from one whose texts are merely empty.
    if (set.cell(record, 18).isNull())
        messages << QStringLiteral("房间信息已被破坏！");
    if (set.cell(record, 19).isNull()) {
        messages << QStringLiteral("客户信息已被破坏！");
        // cells is indexed by grid column, so 1 is the dispatch number. A lost room leaves the
        // number in place; only a lost customer clears it. With both lost, the row yields two
        // messages, the room's first.
        cells[1].clear();
    }
}

// A complaint whose customer is gone shows no number.
void adjustComplaintRow(const Recordset &set, int record, QString *cells, int &missing)
{
    if (set.cell(record, 12).isNull()) {
        ++missing;
        cells[1].clear();
    }
}

} // namespace

void frmKHFW::fillApplications()
{
    // Cutting the grid to one row drops the old records and keeps the heading. It comes before the
    // query, so a query that does not open leaves an empty list and not stale rows. The other
    // three fill methods do the same.
    FG_ZXSQ->setRowCount(1);
    RecordsetPtr rs = OpenRs(kApplicationRows);
    if (rs->isOpen())
        FG_ZXSQ->fillFromRecordset(*rs, kApplicationCells);
}

void frmKHFW::fillServices()
{
    FG_WT->setRowCount(1);
    RecordsetPtr rs = OpenRs(kServiceRows);
    if (rs->isOpen())
        FG_WT->fillFromRecordset(*rs, kServiceCells);
}

void frmKHFW::fillDispatches()
{
    FG_FWPG->setRowCount(1);
    RecordsetPtr rs = OpenRs(kDispatchRows);
    if (!rs->isOpen())
        return;
    QList<QString> messages;
    // Messages are gathered while the rows are filled and shown when the grid is complete, so no
    // box interrupts the fill. Each broken link has its own box: two dispatches that lost both
    // room and customer give four.
    FG_FWPG->fillFromRecordset(*rs, kDispatchCells, true, [&](const Recordset &set, int record, QString *cells) {
        adjustDispatchRow(set, record, cells, messages);
    });
    for (const QString &m : messages)
        MsgBox(m, vbInformation);
}

void frmKHFW::fillComplaints()
{
    FG_TSDJ->setRowCount(1);
    RecordsetPtr rs = OpenRs(kComplaintRows);
    if (!rs->isOpen())
        return;
    int missing = 0;
    FG_TSDJ->fillFromRecordset(*rs, kComplaintCells, true, [&](const Recordset &set, int record, QString *cells) {
        adjustComplaintRow(set, record, cells, missing);
    });
    // The same box is shown once for each complaint without a customer, so three such records give
    // three boxes.
    for (int i = 0; i < missing; ++i)
        MsgBox(QStringLiteral("客户信息已被破坏！"), vbInformation);
}

// Reads one record again and writes it into the given row, with the query and cells of the full
// load, so a refreshed row looks like a loaded one. On tabs 0, 2, 3 and 4 a record that is no
// longer there gives false and leaves the row untouched. Tabs 1 and 5 have readers of their own,
// and an unknown tab gives false.
bool frmKHFW::readGridRow(int tab, int id, int row)
{
    // Opens the query with the id bound to its question mark and tells whether a record came back.
    // It fills the caller's rs, which the calls below then read at record 0.
    const auto read = [id](const QString &sql, Recordset &rs) {
        rs.Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockReadOnly, -1, {id});
        return rs.rowCount() > 0;
    };
    Recordset rs;
    switch (tab) {
    case 0:
        // The id is qualified because fc_cc and kg_kh have an id as well, and a bare id would be
        // ambiguous in the join. The service query reads one table and does without.
        if (!read(kApplicationRows + QStringLiteral(" where kf_zx.id=?"), rs))
            return false;
        FG_ZXSQ->fillRowFromRecordset(row, rs, 0, kApplicationCells);
        return true;
    case 1:
        return readAcceptanceRow(id, row);
    case 2:
        if (!read(kServiceRows + QStringLiteral(" where ID=?"), rs))
            return false;
        FG_WT->fillRowFromRecordset(row, rs, 0, kServiceCells);
        return true;
    // The braces give messages a scope of its own: C++ does not allow a jump to a later case past
    // an initialised variable.
    case 3: {
        if (!read(kDispatchRows + QStringLiteral(" where kf_pg.id=?"), rs))
            return false;
        QList<QString> messages;
        FG_FWPG->fillRowFromRecordset(row, rs, 0, kDispatchCells, true, [&](const Recordset &set, int record, QString *cells) {
            adjustDispatchRow(set, record, cells, messages);
        });
        for (const QString &m : messages)
            MsgBox(m, vbInformation);
        return true;
    }
    case 4: {
        if (!read(kComplaintRows + QStringLiteral(" where kf_wz.id=?"), rs))
            return false;
        int missing = 0;
        FG_TSDJ->fillRowFromRecordset(row, rs, 0, kComplaintCells, true, [&](const Recordset &set, int record, QString *cells) {
            adjustComplaintRow(set, record, cells, missing);
        });
        for (int i = 0; i < missing; ++i)
            MsgBox(QStringLiteral("客户信息已被破坏！"), vbInformation);
        return true;
    }
    case 5:
        return readHandlingRow(id, row);
    default:
        return false;
    }
}

void frmKHFW::Form_Load()
{
    KFTab_T->setTab(0);
    centreOnMainWindow();
    Grid_lock = 99;

    // Only tabs 0, 2, 3 and 4 have a fill method called here; the acceptance and handling grids
    // have none.
    fillApplications();
    // One query serves eight lists, four for entry and four for searching. distinct makes a name
    // that several customers share appear once.
    const QStringList customers = firstColumn(OpenRs(QStringLiteral("select distinct zwmc from kg_kh")), true);
    for (QComboBox *c : {cmbQYMC, company_name, cmbKHMC_PG, cmbKHMC_DJ, Combo1, Search_company, Combo3, Combo5})
        fillList(c, customers);
    const QStringList buildings = firstColumn(OpenRs(QStringLiteral("select distinct dlmc from fc_zy")), true);
    for (QComboBox *c : {cmbDLMC, cmbDLMC_PG})
        fillList(c, buildings);
    fillDispatches();
    // Rooms of all buildings are read together, and a number found in two buildings appears once,
    // so an entry alone does not tell which room is meant.
    const QStringList rooms = firstColumn(OpenRs(QStringLiteral("select distinct fjh from fc_cc")), true);
    for (QComboBox *c : {Room_id, Combo2, search_room, Combo4})
        fillList(c, rooms);
    fillComplaints();
    fillList(cmbTSFS_DJ, firstColumn(Get_Csz(11), true));
    fillList(cmbTSLX_DJ, firstColumn(Get_Csz(12), true));
    fillServices();

    // The levels by tab: code 5 for tabs 0 and 1, 10 for tab 2, 7 for tab 3,
    // 8 for tabs 4 and 5.
    const qint16 code5 = Get_Qx(5, strCurUser);
    const qint16 code7 = Get_Qx(7, strCurUser);
    const qint16 code8 = Get_Qx(8, strCurUser);
    const qint16 code10 = Get_Qx(10, strCurUser);
    Tab_right = {code5, code5, code10, code7, code8, code8};

    for (int tab = 0; tab < 6; ++tab)
        Lock_fields(0, tab);
    viewStateWithRows();
    for (int tab = 0; tab < 6; ++tab)
        Show_first(tab);
    allTabsSelectable();
    // The toolbar as tab 0 needs it, whatever the other tabs' first
    // displays left on it.
    if (hasRows(0))
        viewStateWithRows();
    else
        viewStateWithoutRows();
    // Hiding a tab moves the current tab on and sets it up as a switch does.
    for (int tab = 0; tab < 6; ++tab)
        if (level(tab) == 0)
            KFTab_T->setTabVisible(tab, false);
    // The loop above may have hidden tab 0, and the tab shown instead has then been set up by the
    // switch. Only while tab 0 is still current does its level of 1 need the read-only rule
    // applied here.
    if (KFTab_T->Tab() == 0 && level(0) == 1)
        readOnlyRule();
    // This stands last because the state calls above may set the buttons; moved up, it could be
    // undone by them.
    Toolbar1->Buttons(kPrint).setEnabled(false);
}

} // namespace pelora
