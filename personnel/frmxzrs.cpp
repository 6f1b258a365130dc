/*
 * Builds and fills the personnel window, whose three tabs hold employees, training records and
 * position changes. The constructor makes the tabs, and each build method lays out its fields,
 * sets up its grid and registers a FieldTable that ties widgets, database columns and grid columns
 * together for the DataWindow base. Training and position records store a staff number but no
 * name, so both the load and the rereading of a single row look the name up in rs_yg. Form_Load
 * reads the user's levels, fills the grids and lists, shows the first rows, locks the fields and
 * finally sets the view state of the tab that is left open.
 */
#include "personnel/frmxzrs.h"

#include "personnel/staffstore.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

using namespace platform;

namespace pelora {

// Marks the looked-up name boxes txtXM1 and txtXM2, which take no typing.
const QColor frmxzrs::kNameBoxColour(232, 240, 244);

namespace {

// Expects one width more than headers, because column 0 has a width but no heading. Header 0
// therefore goes to column 1: nine headers and ten widths make the training grid. A header list
// that is too short leaves blank headings, since value() returns an empty text past the end.
void setupGrid(Grid *grid, const QStringList &headers, const QList<int> &widths)
{
    grid->setCols(int(widths.size()));
    for (int c = 0; c < widths.size(); ++c)
        grid->setColWidthTwips(c, widths[c]);
    for (int c = 1; c < widths.size(); ++c)
        grid->setCellAt(0, c, headers.value(c - 1));
    // The id stays in the row for later updates and rereads, but the user does not see it.
    grid->setColHidden(frmxzrs::kIdCol, true);
    grid->setEditingMode(0);
}

// The queries of the training and position grids, and where their fields
// go: the id, the staff number, then the record's own columns after the
// staff name of column 3.
const QString kTrainingQuery = QStringLiteral("select ID,GH,PXSJQJ,PXNR,PXDX,PXFS,PXFY,BZ from rs_px ");
// The blank at the end of both queries is needed: readNamingRow appends its where clause directly.
const QString kPositionQuery = QStringLiteral("select ID,GH,BDRQ,YBM,YZW,XBM,XZW,BZ from rs_gb ");
// Entry i is the grid column of query field i, for both queries: field 2, PXSJQJ or BDRQ, goes to
// column 4. Column 3 is skipped for the looked-up name. A column added to or moved in either query
// must be changed here and in the grid columns of its field table as well.
const QVector<int> kNamingColumns{1, 2, 4, 5, 6, 7, 8, 9};

// The names of the staff numbers of the staff record set (gh, xm), the
// first employee of a number winning.
QHash<QString, QString> staffNames(const ado::Recordset &staff)
{
    // The keys are trimmed, so a number looked up with blanks around it finds nothing.
    QHash<QString, QString> names;
    // The walk runs backwards because insert replaces an earlier value: if rows 0 and 4 hold the
    // same number, row 4 goes in first and row 0 then overwrites it.
    for (int r = staff.rowCount() - 1; r >= 0; --r)
        names.insert(staff.cell(r, 0).toString().trimmed(), staff.cell(r, 1).toString().trimmed());
    return names;
}

} // namespace

// Only widgets and their wiring are made here; the records, the lists and the user's levels come
// with Form_Load.
frmxzrs::frmxzrs(QWidget *parent) : DataWindow(parent)
{
    setObjectName(QStringLiteral("frmxzrs"));
    setWindowTitle(QStringLiteral("行政人事"));
    setFont(songti(10.5));
    setSizeTwips(9180, 6795);

    createToolbar(9180, 555);
    createCancelButton();

    stbSB = new TabControl(this);
    stbSB->setObjectName(QStringLiteral("stbSB"));
    stbSB->setGeometry(twipsRect(0, 600, 9165, 6195));
    // The index of a page is the tab number used by setTabGrid, setFieldTable and Tab_right, so a
    // change in the order of the tabs must be made in all of them.
    QWidget *pages[3];
    const QStringList captions{QStringLiteral("员工信息"), QStringLiteral("培训记录"), QStringLiteral("岗位变动")};
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget;
        // The boxes of the tabs are set in the smaller size.
        pages[i]->setFont(songti(9));
        stbSB->addTab(pages[i], captions[i]);
    }
    buildEmployeeTab(pages[0]);
    buildTrainingTab(pages[1]);
    buildPositionTab(pages[2]);

    setTabControl(stbSB);
    // Only the employee tab prints (its record card).
    setTabGrid(0, GD1, true);
    setTabGrid(1, GD2, false);
    setTabGrid(2, GD3, false);
    // The handlers pass the current tab, not the grid's own, so a selection set by code in a grid
    // behind another tab counts for the tab in front. Form_Load therefore calls Show_row itself.
    connect(GD1, &Grid::SelectionChanged, this, [this] { Row_selected(currentTab()); });
    connect(GD2, &Grid::SelectionChanged, this, [this] { Row_selected(currentTab()); });
    connect(GD3, &Grid::SelectionChanged, this, [this] { Row_selected(currentTab()); });
    connect(Image1, &SearchPicture::Click, this, &frmxzrs::Image1_Click);
}

void frmxzrs::buildEmployeeTab(QWidget *page)
{
    // Eight rows of captions and fields. Row 1 has four places; the other
    // rows three, the remark reaching over two.
    const auto rowY = [](int row) { return 90 + (row - 1) * 360; };
    // Horizontal places in twips. The rows count from 1: rowY(1) is 90 and rowY(8) is 90 + 7 * 360
    // = 2610, which keeps the last row above the search frame at 3000.
    struct Place {
        int label, field, width;
    };
    const Place four[4] = {{60, 900, 1290}, {2310, 3150, 1290}, {4560, 5160, 900}, {6240, 7080, 1350}};
    const Place three[3] = {{60, 1140, 1800}, {3060, 4140, 1800}, {6060, 7140, 1800}};

    txtGH = textBox(page, "txtGH", four[0].field, rowY(1), four[0].width);
    TXTXM = textBox(page, "TXTXM", four[1].field, rowY(1), four[1].width);
    CMBXB = comboBox(page, "CMBXB", four[2].field, rowY(1), four[2].width);
    DTPCSRQ = datePicker(page, "DTPCSRQ", four[3].field, rowY(1), four[3].width);
    TXTZZMM = textBox(page, "TXTZZMM", three[0].field, rowY(2), three[0].width);
    TXTSFZ = textBox(page, "TXTSFZ", three[1].field, rowY(2), three[1].width);
    CMBHYZK = comboBox(page, "CMBHYZK", three[2].field, rowY(2), three[2].width);
    CMBWHCD = comboBox(page, "CMBWHCD", three[0].field, rowY(3), three[0].width);
    TXTBYXX = textBox(page, "TXTBYXX", three[1].field, rowY(3), three[1].width);
    DTPBYRQ = datePicker(page, "DTPBYRQ", three[2].field, rowY(3), three[2].width);
    TXTJTZZ = textBox(page, "TXTJTZZ", three[0].field, rowY(4), three[0].width);
    TXTJTDH = textBox(page, "TXTJTDH", three[1].field, rowY(4), three[1].width);
    TXTYZBM = textBox(page, "TXTYZBM", three[2].field, rowY(4), three[2].width);
    TXTHKSZD = textBox(page, "TXTHKSZD", three[0].field, rowY(5), three[0].width);
    CMBBM = comboBox(page, "CMBBM", three[1].field, rowY(5), three[1].width);
    TXTZW = textBox(page, "TXTZW", three[2].field, rowY(5), three[2].width);
    TXTZC = textBox(page, "TXTZC", three[0].field, rowY(6), three[0].width);
    DTPRZRQ = datePicker(page, "DTPRZRQ", three[1].field, rowY(6), three[1].width);
    DTPZZRQ = datePicker(page, "DTPZZRQ", three[2].field, rowY(6), three[2].width);
    // Narrower than its column of 1800, to leave room for the unit label that follows the box.
    years = textBox(page, "years", three[0].field, rowY(7), 1200);
    CMBHTLX = comboBox(page, "CMBHTLX", three[1].field, rowY(7), three[1].width);
    TXTYGZDW = textBox(page, "TXTYGZDW", three[0].field, rowY(8), three[0].width);
    // The width runs from the start of the second place to the end of the third: 7140 + 1800 -
    // 4140 = 4800.
    TXTBZ = textBox(page, "TXTBZ", three[1].field, rowY(8), three[2].field + three[2].width - three[1].field);

    // These three lists are fixed; CMBBM and CMBHTLX get their entries in Form_Load.
    CMBXB->addItems({QStringLiteral("男"), QStringLiteral("女")});
    CMBHYZK->addItems({QStringLiteral("未婚"), QStringLiteral("已婚")});
    CMBWHCD->addItems({QStringLiteral("高中以下"), QStringLiteral("高中/中专"), QStringLiteral("大学/专科"),
                       QStringLiteral("研究生以上")});

    GD1 = new Grid(page);
    GD1->setObjectName(QStringLiteral("GD1"));
    GD1->setGeometry(twipsRect(60, 3780, 9015, 1800));
    setupGrid(GD1,
              {"id", "工号", "姓名", "性别", "出生日期", "政治面貌", "身份证", "婚姻状况", "文化程度", "毕业学校",
               "毕业日期", "家庭住址", "家庭电话", "户口所在地", "邮政编码", "部门", "职务", "职称", "入职日期",
               "转正日期", "合同时间", "合同类型", "原工作单位", "备注"},
              {165, 390, 1350, 1335, 555, 1245, 1020, 3315, 1020, 1200, 2535, 1290, 2970, 1215, 2685, 1365, 1620,
               2460, 1485, 1290, 1275, 1020, 1380, 2205, 1530});

    using K = FieldKind;
    // The number in each line is the grid column and must agree with the select in Form_Load,
    // where id fills column 1, gh column 2 and bz column 24. The order is that of the grid, not of
    // the form: hkszd comes before yzbm here but after it on the page.
    FieldTable employees(QStringLiteral("rs_yg"), GD1, kIdCol, {
        // widget    column   grid kind      caption        limit decimals
        {txtGH,    "gh",    2,  K::Text,   "工    号"},
        {TXTXM,    "xm",    3,  K::Text,   "姓    名"},
        {CMBXB,    "xb",    4,  K::Choice, "性别"},
        {DTPCSRQ,  "csrq",  5,  K::Date,   "出生日期"},
        {TXTZZMM,  "zzmm",  6,  K::Text,   "政治面貌"},
        {TXTSFZ,   "sfz",   7,  K::Text,   "身 份 证",    18},
        {CMBHYZK,  "hyzk",  8,  K::Choice, "婚姻状况"},
        {CMBWHCD,  "whcd",  9,  K::Choice, "文化程度"},
        {TXTBYXX,  "byxx",  10, K::Text,   "毕业学校"},
        {DTPBYRQ,  "byrq",  11, K::Date,   "毕业日期"},
        {TXTJTZZ,  "jtzz",  12, K::Text,   "家庭住址"},
        {TXTJTDH,  "jtdh",  13, K::Text,   "家庭电话"},
        {TXTHKSZD, "hkszd", 14, K::Text,   "户口所在地"},
        {TXTYZBM,  "yzbm",  15, K::Text,   "邮政编码",    6},
        {CMBBM,    "bm",    16, K::Choice, "部    门"},
        {TXTZW,    "zw",    17, K::Text,   "职    务"},
        {TXTZC,    "zc",    18, K::Text,   "职    称"},
        {DTPRZRQ,  "rzrq",  19, K::Date,   "入职日期"},
        {DTPZZRQ,  "zzrq",  20, K::Date,   "转正日期"},
        {years,    "years", 21, K::Text,   "合同时间"},
        {CMBHTLX,  "htlx",  22, K::Choice, "合同类型"},
        {TXTYGZDW, "ygzdw", 23, K::Text,   "原工作单位"},
        {TXTBZ,    "bz",    24, K::Text,   "备注"},
    });
    employees.first = txtGH;
    // A new employee is a man until chosen otherwise.
    employees.field(CMBXB).initial = QStringLiteral("男");
    // The identity card, the postcode and the contract term are digits the
    // office keeps as typed (an identity card's leading zeros and final X,
    // a term of 2.5 years), so their columns hold text behind key filters
    // of their own.
    for (QWidget *w : {static_cast<QWidget *>(TXTSFZ), static_cast<QWidget *>(TXTYZBM), static_cast<QWidget *>(years)})
        employees.field(w).ownKeys = true;
    // Training and position records refer to an employee by this number and not by the id, so with
    // a repeated number staffNames could give only one of the names.
    employees.uniqueColumn = QStringLiteral("gh");
    employees.uniqueField = txtGH;
    employees.duplicateMessage = QStringLiteral("您输入的工号已经存在!");
    // A new staff number is refused while training records or position
    // changes name the old one.
    employees.updateBy = [](int id, const FieldTable::Statement &s) { return StaffStore().updateEmployee(id, s); };

    // The captions in the order of the form, which is not the table's.
    const struct {
        // The row counts from 1 and the place from 0, as an index into four for row 1 and into
        // three for the others. The array size must equal the number of entries: a missing one
        // would leave a null field for the loops below. The same list also gives the tab order.
        QWidget *field;
        int row, place;
    } placed[23] = {{txtGH, 1, 0},    {TXTXM, 1, 1},   {CMBXB, 1, 2},    {DTPCSRQ, 1, 3}, {TXTZZMM, 2, 0},
                    {TXTSFZ, 2, 1},   {CMBHYZK, 2, 2}, {CMBWHCD, 3, 0},  {TXTBYXX, 3, 1}, {DTPBYRQ, 3, 2},
                    {TXTJTZZ, 4, 0},  {TXTJTDH, 4, 1}, {TXTYZBM, 4, 2},  {TXTHKSZD, 5, 0}, {CMBBM, 5, 1},
                    {TXTZW, 5, 2},    {TXTZC, 6, 0},   {DTPRZRQ, 6, 1},  {DTPZZRQ, 6, 2}, {years, 7, 0},
                    {CMBHTLX, 7, 1},  {TXTYGZDW, 8, 0}, {TXTBZ, 8, 1}};
    for (const auto &p : placed) {
        // For TXTSFZ, row 2 and place 1, the caption starts at three[1].label = 3060, and its top
        // is rowY(2) + 30 = 480, slightly below the top of the box.
        const int left = p.row == 1 ? four[p.place].label : three[p.place].label;
        caption(page, employees.field(p.field).caption, left, rowY(p.row) + 30, p.field);
    }
    // The table is moved away here, so everything that reads or changes employees, the captions
    // included, must come before this line.
    setFieldTable(0, std::move(employees));
    // An identity number is 18 digits, or 17 and the check character X.
    useKeySfz(TXTSFZ);
    useKeyNum(TXTYZBM, QStringLiteral("INT"), 0);
    useKeyNum(years, QStringLiteral("DBL"), 2);
    auto *yearUnit = new QLabel(QStringLiteral("年"), page);
    yearUnit->adjustSize();
    // The label starts 60 twips behind the shortened box, at 1140 + 1200 + 60 = 2400, and so
    // before the next caption at 3060.
    yearUnit->move(twipsToPixelsX(three[0].field + 1200 + 60), twipsToPixelsY(rowY(7) + 30));

    // The boxes in this frame are search criteria and not part of a record, so they have no line
    // in the field table.
    Frame1 = new QGroupBox(QStringLiteral(" 查询 "), page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(60, 3000, 9015, 720));
    Cgh = textBox(Frame1, "Cgh", 1080, 300, 1425);
    Cxm = textBox(Frame1, "Cxm", 3690, 300, 1455);
    Cbm = typedList(Frame1, "Cbm", 6180, 300, 1365);
    useKeyText(Cgh);
    useKeyText(Cxm);
    useListKeyText(Cbm);
    caption(Frame1, QStringLiteral("工号"), 480, 330, Cgh);
    caption(Frame1, QStringLiteral("姓名"), 3090, 330, Cxm);
    caption(Frame1, QStringLiteral("部门"), 5580, 330, Cbm);
    Image1 = new SearchPicture(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(7800, 255, 690, 375));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(twipsToPixelsY(300)));
    Image1->setToolTip(QStringLiteral("查询"));

    // Tab moves through the fields as they are placed on the form, then through the search boxes
    // to the grid.
    QList<QWidget *> order;
    for (const auto &p : placed)
        order << p.field;
    setTabChain(order << Cgh << Cxm << Cbm << Image1 << GD1);
}

void frmxzrs::buildTrainingTab(QWidget *page)
{
    txtGH1 = textBox(page, "txtGH1", 1680, 337, 1785);
    txtXM1 = textBox(page, "txtXM1", 4620, 337, 1155);
    txtPXDX = textBox(page, "txtPXDX", 7050, 337, 1725);
    txtPXSJQJ = textBox(page, "txtPXSJQJ", 1680, 817, 3855);
    cmbPXFS = comboBox(page, "cmbPXFS", 7050, 817, 1725);
    txtPXNR = textBox(page, "txtPXNR", 1680, 1327, 7095);
    txtPXFY = numberBox(page, "txtPXFY", 1680, 1837, 1275);
    txtBZ1 = textBox(page, "txtBZ1", 3840, 1837, 4935);
    cmbPXFS->addItems({QStringLiteral("内部培训"), QStringLiteral("外部培训")});

    GD2 = new Grid(page);
    GD2->setObjectName(QStringLiteral("GD2"));
    GD2->setGeometry(twipsRect(120, 2490, 8925, 3090));
    setupGrid(GD2, {"ID", "工号", "姓名", "培训时间区间", "培训内容", "培训对象", "培训方式", "培训费用", "备注"},
              {240, 435, 1425, 885, 2445, 2415, 1365, 1245, 1065, 3750});

    using K = FieldKind;
    // The name has an empty column name because rs_px has no such column in use here; its grid
    // column 3 is filled by the look-up in readNamingRow and fillNamingGrid.
    FieldTable training(QStringLiteral("rs_px"), GD2, kIdCol, {
        // widget     column    grid kind      caption          limit
        {txtGH1,    "GH",     2,  K::Text,   "工    号"},
        {txtXM1,    "",       3,  K::Text,   "姓名"},
        {txtPXSJQJ, "PXSJQJ", 4,  K::Text,   "培训时间区间"},
        {txtPXNR,   "PXNR",   5,  K::Text,   "培训内容"},
        {txtPXDX,   "PXDX",   6,  K::Text,   "培训对象"},
        {cmbPXFS,   "PXFS",   7,  K::Choice, "培训方式"},
        {txtPXFY,   "PXFY",   8,  K::Text,   "培训费用",       8},
        {txtBZ1,    "BZ",     9,  K::Text,   "备注"},
    });
    training.idColumn = QStringLiteral("ID");
    training.first = txtGH1;
    // Any character may be typed as a staff number; Enter looks it up.
    training.field(txtGH1).ownKeys = true;
    // The name is looked up, never typed nor stored.
    training.field(txtXM1).neverUnlocked = true;
    // The cost is kept as typed text behind a numeric key filter; none is 0.
    training.field(txtPXFY).ownKeys = true;
    training.field(txtPXFY).initial = QStringLiteral("0");
    // The record names its employee, who must still be there when it lands.
    training.insertBy = [](const FieldTable::Statement &s) { StaffStore().insertNaming(StaffStore::kTraining, s); };
    // Inserts and updates both go through StaffStore, with kTraining naming the kind of record;
    // the position tab does the same with kPositions. The two must be kept apart, as nothing else
    // in these calls tells the tables from each other.
    training.updateBy = [](int id, const FieldTable::Statement &s) {
        return StaffStore().updateNaming(StaffStore::kTraining, id, s);
    };
    // The grid shows the name of the staff number, as the load does.
    training.readRow = [this](int id, int row) { return readNamingRow(GD2, kTrainingQuery, id, row); };
    caption(page, QStringLiteral("工    号"), 270, 360, txtGH1);
    caption(page, QStringLiteral("姓名"), 3960, 360, txtXM1);
    caption(page, QStringLiteral("培训对象"), 6060, 360, txtPXDX);
    caption(page, QStringLiteral("培训时间区间"), 270, 840, txtPXSJQJ);
    caption(page, QStringLiteral("培训方式"), 6060, 840, cmbPXFS);
    caption(page, QStringLiteral("培训内容"), 270, 1350, txtPXNR);
    caption(page, QStringLiteral("培训费用"), 270, 1860, txtPXFY);
    caption(page, QStringLiteral("备注"), 3330, 1860, txtBZ1);
    setFieldTable(1, std::move(training));
    useKeyNum(txtPXFY, QStringLiteral("DBL"), 2);
    // The box starts disabled and in its own colour, as its text follows from the staff number.
    txtXM1->setEnabled(false);
    setFieldColour(txtXM1, kNameBoxColour);
    // Enter in a staff-number box runs its look-up instead of any filter.
    onEnter(txtGH1, [this] { txtGH1_KeyDown(13); });

    // The name box is left out because it is disabled and cannot take the focus.
    setTabChain({txtGH1, txtPXDX, txtPXSJQJ, cmbPXFS, txtPXNR, txtPXFY, txtBZ1, GD2});
}

void frmxzrs::buildPositionTab(QWidget *page)
{
    txtGH2 = textBox(page, "txtGH2", 1170, 390, 1785);
    txtXM2 = textBox(page, "txtXM2", 4080, 390, 1785);
    DTPBDRQ = datePicker(page, "DTPBDRQ", 7050, 390, 1665, 315);
    cmbYBM = comboBox(page, "cmbYBM", 1170, 960, 1785);
    txtYZW = textBox(page, "txtYZW", 4080, 960, 1785);
    cmbXBM = comboBox(page, "cmbXBM", 7050, 960, 1665);
    txtXZW = textBox(page, "txtXZW", 1170, 1500, 1785);
    txtBZ2 = textBox(page, "txtBZ2", 4080, 1500, 4635);

    GD3 = new Grid(page);
    GD3->setObjectName(QStringLiteral("GD3"));
    GD3->setGeometry(twipsRect(120, 2040, 8955, 3540));
    setupGrid(GD3, {"ID", "工号", "姓名", "变动日期", "原部门", "原职务", "现部门", "现职务", "备注"},
              {240, 375, 1650, 885, 1275, 1335, 1260, 1155, 1335, 3270});

    using K = FieldKind;
    // Columns 4 to 9 stand in the order of kPositionQuery after its first two fields, so that a
    // loaded row and the fields of the form agree.
    FieldTable positions(QStringLiteral("rs_gb"), GD3, kIdCol, {
        // widget   column  grid kind      caption
        {txtGH2,  "GH",   2,  K::Text,   "工  号"},
        {txtXM2,  "",     3,  K::Text,   "姓  名"},
        {DTPBDRQ, "BDRQ", 4,  K::Date,   "变动日期"},
        {cmbYBM,  "YBM",  5,  K::Choice, "原部门"},
        {txtYZW,  "YZW",  6,  K::Text,   "原职务"},
        {cmbXBM,  "XBM",  7,  K::Choice, "现 部 门"},
        {txtXZW,  "XZW",  8,  K::Text,   "现职务"},
        {txtBZ2,  "BZ",   9,  K::Text,   "备  注"},
    });
    positions.idColumn = QStringLiteral("ID");
    positions.first = txtGH2;
    // Any character may be typed as a staff number; Enter looks it up.
    positions.field(txtGH2).ownKeys = true;
    // The name is looked up, never typed nor stored.
    positions.field(txtXM2).neverUnlocked = true;
    // The record names its employee, who must still be there when it lands.
    positions.insertBy = [](const FieldTable::Statement &s) { StaffStore().insertNaming(StaffStore::kPositions, s); };
    positions.updateBy = [](int id, const FieldTable::Statement &s) {
        return StaffStore().updateNaming(StaffStore::kPositions, id, s);
    };
    // GD3 and kPositionQuery belong together. Both naming queries return eight fields, so the
    // training query would fit this grid too and could show a wrong record without any error.
    positions.readRow = [this](int id, int row) { return readNamingRow(GD3, kPositionQuery, id, row); };
    caption(page, QStringLiteral("工  号"), 390, 420, txtGH2);
    caption(page, QStringLiteral("姓  名"), 3270, 420, txtXM2);
    caption(page, QStringLiteral("变动日期"), 6060, 420, DTPBDRQ);
    caption(page, QStringLiteral("原部门"), 390, 990, cmbYBM);
    caption(page, QStringLiteral("原职务"), 3270, 990, txtYZW);
    caption(page, QStringLiteral("现 部 门"), 6060, 990, cmbXBM);
    caption(page, QStringLiteral("现职务"), 390, 1560, txtXZW);
    caption(page, QStringLiteral("备  注"), 3270, 1560, txtBZ2);
    setFieldTable(2, std::move(positions));
    txtXM2->setEnabled(false);
    setFieldColour(txtXM2, kNameBoxColour);
    // 13 is the character code of Enter, passed on because the handler is written as a key
    // handler.
    onEnter(txtGH2, [this] { txtGH2_KeyDown(13); });

    setTabChain({txtGH2, DTPBDRQ, cmbYBM, txtYZW, cmbXBM, txtXZW, txtBZ2, GD3});
}

// Loads all records of one naming query into the grid. If the records cannot be read, the grid
// keeps only its heading; if just the staff list cannot be read, the records still appear, with
// empty names.
void frmxzrs::fillNamingGrid(Grid *grid, const QString &sql)
{
    grid->setRowCount(1);
    RecordsetPtr rs = OpenRs(sql);
    if (!rs->isOpen())
        return;
    // The names of the staff numbers, read once rather than once a row.
    QHash<QString, QString> names;
    if (RecordsetPtr staff = OpenRs(QStringLiteral("select gh,xm from rs_yg")); staff->isOpen())
        names = staffNames(*staff);
    // The cells are indexed by grid column: the staff number in 2 gives the name in 3. A number
    // without an employee gets an empty name, and its record stays in the list.
    grid->fillFromRecordset(*rs, kNamingColumns, true,
                            [&](const ado::Recordset &, int, QString *cells) { cells[3] = names.value(cells[2]); });
}

// Rereads one record into an existing grid row, with its name found as in the full load. It
// returns false and leaves the row as it was when the id is no longer in the table. Nothing is
// caught here, so an error thrown by either Open goes on to the caller.
bool frmxzrs::readNamingRow(Grid *grid, const QString &sql, int id, int row)
{
    ado::Recordset rs;
    rs.Open(sql + QStringLiteral("where ID=?"), cnMain(), ado::adOpenKeyset, ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return false;
    // The whole staff list is read even for one row, so that staffNames applies the same rule for
    // repeated numbers as in the load.
    ado::Recordset staff;
    staff.Open(QStringLiteral("select gh,xm from rs_yg"), cnMain(), ado::adOpenKeyset, ado::adLockReadOnly);
    const QHash<QString, QString> names = staffNames(staff);
    grid->fillRowFromRecordset(row, rs, 0, kNamingColumns, true,
                        [&](const ado::Recordset &, int, QString *cells) { cells[3] = names.value(cells[2]); });
    return true;
}

// The order of the steps matters: levels and data first, then the lists, the first rows and the
// locks, and only then the tab that stays open and its buttons.
void frmxzrs::Form_Load()
{
    stbSB->setTab(0);
    centreOnScreen();

    // The entries stand in tab order, employees, training and positions, and must be set before
    // applyLevels runs.
    Tab_right = {Get_Qx(19, strCurUser), Get_Qx(20, strCurUser), Get_Qx(21, strCurUser)};

    GD1->setRowCount(1);
    RecordsetPtr staff = OpenRs(QStringLiteral("select id,gh,xm,xb,csrq,zzmm,sfz,hyzk,whcd,byxx,byrq,jtzz,jtdh,hkszd,"
                                               "yzbm,bm,zw,zc,rzrq,zzrq,years,htlx,ygzdw,bz from rs_yg "));
    if (staff->isOpen()) {
        QVector<int> columns;
        // Shifts each field one column to the right, past column 0: field 0, the id, goes to
        // column 1 and field 23, bz, to column 24. The 24 must follow the number of columns in the
        // select.
        for (int c = 0; c < 24; ++c)
            columns << c + 1;
        GD1->fillFromRecordset(*staff, columns);
    }
    fillNamingGrid(GD2, kTrainingQuery);
    fillNamingGrid(GD3, kPositionQuery);
    // The lists are filled before a row is shown: filling one empties its text.
    const QStringList departments = firstColumn(Get_Csz(1), true);
    // One list of departments serves the employee field, the search box and both the old and the
    // new department of a position change.
    for (QComboBox *box : {CMBBM, Cbm, cmbYBM, cmbXBM})
        fillList(box, departments);
    fillList(CMBHTLX, firstColumn(Get_Csz(5), true));

    for (int tab = 0; tab < 3; ++tab) {
        Grid *g = tabGrid(tab);
        // Row 0 is the heading, so a count of 1 means that there is no record to show.
        if (g->RowCount() > 1) {
            g->setCurrentRow(1);
            // Called directly because the selection signal is handled for the current tab, which
            // is still the first one while this loop fills the others.
            Show_row(tab);
        }
    }

    // Tabs without rows are locked as well, so no field is open before an add or edit begins.
    for (int tab = 0; tab < 3; ++tab)
        Lock_fields(0, tab);
    allTabsSelectable();
    Toolbar1->Buttons(kPrint).setEnabled(false);
    // A tab of level 0 is hidden; the window then opens on the first one
    // left, in that tab's view state.
    applyLevels();
    // Read only now, because hiding tabs may have brought another one to the front.
    const int tab = currentTab();
    if (!hasRows(tab))
        Clear_fields(tab);
    if (hasRows(tab))
        viewStateWithRows();
    else
        viewStateWithoutRows();
    // Whatever the view state has done to the print button, showPrintForTab starts from a disabled
    // one.
    Toolbar1->Buttons(kPrint).setEnabled(false);
    showPrintForTab(tab);
    // This comes last so that the view state and the print button set above cannot undo the limits
    // of a read-only level.
    if (level(tab) == 1)
        readOnlyRule();
}

} // namespace pelora
