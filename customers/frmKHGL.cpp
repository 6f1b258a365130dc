/*
 * Builds and loads a window with three tabs, for customers, leases and move-in checklists, each
 * pairing entry fields with a grid of records. The build methods create the widgets and describe
 * each tab in a FieldTable, which ties a widget to its database column, grid column and caption
 * and is handed to the base window. Form_Load then queries the database, fills the grids and
 * choice lists, reads the user's rights and shows the first row of each tab. Lease rows take a
 * path of their own, since they join the room and customer that the lease refers to by id.
 */
#include "customers/frmKHGL.h"

#include "customers/leasestore.h"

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
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QStyle>
#include <QTabBar>

using namespace platform;
using platform::ado::Recordset;

namespace pelora {

namespace {

// The lease columns after kg_zl.* in the queries that fill FG2.
constexpr int kLeaseRoomId = 16;     // fc_cc.id, Null when the room is gone
// Both positions hold only while kg_zl has sixteen columns, 0 to 15, and leaseColumns() keeps its
// order: the room's id, building, number, type and standard at 16 to 20, then the customer's id at
// 21 and name at 22. A column added to kg_zl shifts these and the numbers used in fillLeaseRow.
constexpr int kLeaseCustomerId = 21; // kg_kh.id, Null when the customer is gone

} // namespace

// ---------------------------------------------------------------------------
// Building the window

frmKHGL::frmKHGL(QWidget *parent) : DataWindow(parent)
{
    setObjectName(QStringLiteral("frmKHGL"));
    setWindowTitle(QStringLiteral("客户管理"));
    setFont(songti(9));
    setSizeTwips(9795, 8535);

    createToolbar(9795);
    createCancelButton();

    KGTab = new TabControl(this);
    KGTab->setObjectName(QStringLiteral("KGTab"));
    // The tab control fills the window below the toolbar: 840 + 7695 gives the window's height of
    // 8535 twips.
    KGTab->setGeometry(twipsRect(0, 840, 9795, 7695));
    auto *customers = new QWidget;
    auto *leases = new QWidget;
    auto *checklists = new QWidget;
    // The order of these calls sets the tab numbers, 0 for customers, 1 for leases and 2 for
    // checklists, which setTabGrid, setFieldTable, Row_selected and Form_Load use as plain
    // numbers.
    KGTab->addTab(customers, QStringLiteral("客户信息"));
    KGTab->addTab(leases, QStringLiteral("租赁信息"));
    KGTab->addTab(checklists, QStringLiteral("入住清单"));
    buildCustomerTab(customers);
    buildLeaseTab(leases);
    buildChecklistTab(checklists);

    // Must follow the three build calls, which create the grids; 7695 repeats the height given to
    // KGTab above and has to change with it.
    fitGridsToPage(KGTab, 7695, {FG1, FG2, FG3});

    setTabControl(KGTab);
    setTabGrid(0, FG1, false);
    setTabGrid(1, FG2, true);
    setTabGrid(2, FG3, true);

    // Connected only when the grids and fields exist and their tables are set, so no selection
    // change made while building reaches Row_selected.
    connect(FG1, &Grid::SelectionChanged, this, [this] { Row_selected(0); });
    connect(FG2, &Grid::SelectionChanged, this, [this] { Row_selected(1); });
    connect(FG3, &Grid::SelectionChanged, this, [this] { Row_selected(2); });
    connect(Label30, &SearchPicture::Click, this, &frmKHGL::Label30_Click);
    connect(Label33, &SearchPicture::Click, this, &frmKHGL::Label33_Click);
    connect(Image1, &SearchPicture::Click, this, &frmKHGL::Image1_Click);
    // QComboBox sends activated for a choice made by the user, not for an index set by code. The
    // lambdas drop the index it passes, as the handlers take none.
    connect(cmbDLMC, &QComboBox::activated, this, [this] { cmbDLMC_Click(); });
    connect(cmbKGMC, &QComboBox::activated, this, [this] { cmbKGMC_Click(); });
    connect(txtFJH, &QComboBox::activated, this, [this] { txtFJH_Click(); });
    connect(cmbKGMC2, &QComboBox::activated, this, [this] { cmbKGMC2_Click(); });
    connect(Text4, &QComboBox::activated, this, [this] { Text4_Click(); });
    connect(FG_WP, &Grid::EditKeyPress, this, &frmKHGL::FG_WP_EditKeyPress);
    connect(FG_WP, &Grid::GridMouseButton, this, &frmKHGL::FG_WP_GridMouseButton);
}

// Creates the customer fields, the search frame and the grid, then describes the fields in a table
// that also supplies the caption texts. Positions are remembered by widget, so the table can
// follow the grid's column order while the screen follows another. A field listed in the table but
// not put through place() would get its caption at 0, 0, the default QPoint.
void frmKHGL::buildCustomerTab(QWidget *page)
{
    const int labelX[3] = {120, 3300, 6480};
    const int fieldX[3] = {1260, 4260, 7440};
    const int rowY[5] = {150, 510, 870, 1230, 1590};
    // Each field's caption stands left of it, in its column's caption place.
    QHash<QWidget *, QPoint> captionAt;
    // Records where the caption goes and hands the box back, so it wraps the creation. For txtLXR,
    // column 1 and row 2 give x 3300 and y 870 + 30 = 900; the 30 twips lower the text towards the
    // middle of the box.
    auto place = [&](QLineEdit *box, int column, int row) {
        captionAt.insert(box, {labelX[column], rowY[row] + 30});
        return box;
    };

    txtQYMC_C = place(textBox(page, "txtQYMC_C", fieldX[0], rowY[0], 5040), 0, 0);
    txtQYMC_E = place(textBox(page, "txtQYMC_E", fieldX[0], rowY[1], 5040), 0, 1);
    txtQYXZ = place(textBox(page, "txtQYXZ", fieldX[2], rowY[0], 2100), 2, 0);
    txtZCZJ = place(textBox(page, "txtZCZJ", fieldX[2], rowY[1], 2100), 2, 1);
    txtFRDB = place(textBox(page, "txtFRDB", fieldX[0], rowY[2], 1800), 0, 2);
    txtLXR = place(textBox(page, "txtLXR", fieldX[1], rowY[2], 1800), 1, 2);
    txtDH = place(textBox(page, "txtDH", fieldX[2], rowY[2], 2100), 2, 2);
    txtCZ = place(textBox(page, "txtCZ", fieldX[0], rowY[3], 1800), 0, 3);
    // Spans the second and third columns: 4260 + 5280 ends at 9540, as does the third column's
    // 7440 + 2100.
    txtMail = place(textBox(page, "txtMail", fieldX[1], rowY[3], 5280), 1, 3);
    txtJYFW = place(textBox(page, "txtJYFW", fieldX[0], rowY[4], 8280), 0, 4);

    Frame1 = new QGroupBox(QStringLiteral("查询"), page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 2010, 9420, 720));
    Text1 = textBox(Frame1, "Text1", 1380, 270, 2700);
    Text2 = textBox(Frame1, "Text2", 5460, 270, 2700);
    caption(Frame1, QStringLiteral("业主名称(中)"), 180, 300, Text1);
    caption(Frame1, QStringLiteral("业主名称(英)"), 4260, 300, Text2);
    useKeyText(Text1);
    useKeyText(Text2);
    Label30 = SearchPicture::place(Frame1, "Label30", 8640, 180);

    // Twelve widths stand against eleven headings, because the first width is for column 0 at the
    // grid's left edge. The headings therefore start at column 1, which is what the grid column
    // numbers in the table below count from.
    FG1 = makeGrid(page, "FG1",
                   {"业主名称（中）", "企业名称（英）", "业主性质", "注册资金", "企业经营范围", "法人代表", "联系人",
                    "电话", "传真", "电子邮件", "id"},
                   {240, 2850, 2415, 1500, 1500, 2910, 1500, 1500, 1680, 1740, 1995, 420});
    FG1->setGeometry(twipsRect(120, 2820, 9420, 4400));
    // The id stays in the grid though hidden, so that a row can be traced back to its record.
    FG1->setColHidden(kCustomerIdCol, true);
    for (int c = 1; c <= 10; ++c)
        FG1->setColAlignment(c, (c == 1 || c == 2 || c == 5 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);

    using K = FieldKind;
    // The grid columns 1 to 10 must also match the positions of these columns in kg_kh, because
    // Form_Load copies field f of a select * into grid column f.
    FieldTable customers(QStringLiteral("kg_kh"), FG1, kCustomerIdCol, {
        // widget     column    grid kind     caption          limit
        {txtQYMC_C, "zwmc",   1,   K::Text, "业主名称(中)"},
        {txtQYMC_E, "ywmc",   2,   K::Text, "业主名称(英)"},
        {txtQYXZ,   "qyxz",   3,   K::Text, "企业性质"},
        {txtZCZJ,   "zczj",   4,   K::Text, "注册资金",      8},
        {txtJYFW,   "qyjyfw", 5,   K::Text, "企业经营范围"},
        {txtFRDB,   "frdb",   6,   K::Text, "法人代表"},
        {txtLXR,    "lxr",    7,   K::Text, "联系人"},
        {txtDH,     "dh",     8,   K::Text, "电话"},
        {txtCZ,     "cz",     9,   K::Text, "传真"},
        {txtMail,   "mail",   10,  K::Text, "电子邮件"},
    });
    customers.first = txtQYMC_C;
    // The registered capital is typed as free text and stored as a number,
    // 0 for a blank box; the grid shows it as typed.
    customers.field(txtZCZJ).stored = [this] { return numberValue(txtZCZJ, true); };
    // Another desk may have saved the same name since the check.
    customers.uniqueColumn = QStringLiteral("zwmc");
    customers.uniqueField = txtQYMC_C;
    customers.duplicateMessage = QStringLiteral("您输入的企业名称(中)已经存在!");
    for (const Field &f : customers.fields)
        caption(page, f.caption, captionAt[f.widget].x(), captionAt[f.widget].y(), f.widget);
    // The table is moved away here, so the caption loop has to run before it. The functions stored
    // in the table capture the window and not the local table, and so stay valid after the move.
    setFieldTable(0, std::move(customers));

    // Follows the screen and not the table: txtJYFW, fifth in the table, comes after txtMail
    // because it stands on the bottom row.
    setTabChain({txtQYMC_C, txtQYMC_E, txtQYXZ, txtZCZJ, txtFRDB, txtLXR, txtDH,
                 txtCZ, txtMail, txtJYFW, Text1, Text2, FG1});
}

// Creates the lease fields, the item grid FG_WP, the search frame and the lease grid. The table
// then bridges two views of a lease: the widgets and the grid show names and room numbers, while
// the record stores ids, so several fields carry functions that replace the plain copying of text.
void frmKHGL::buildLeaseTab(QWidget *page)
{
    const int labelX[2] = {120, 3360};
    const int fieldX[2] = {1140, 4380};
    const int fieldW = 2100;
    // Makes a box reach from the first field column to the end of the second: 4380 + 2100 - 1140 =
    // 5340.
    const int wide = fieldX[1] + fieldW - fieldX[0];
    auto rowY = [](int row) { return 150 + 360 * row; };
    // Each field's caption stands left of it, in its column's caption place.
    QHash<QWidget *, QPoint> captionAt;
    // Takes any widget type and returns the same type, so combo boxes, date pickers and line edits
    // can each be assigned to their own members.
    auto place = [&](auto *field, int column, int row) {
        captionAt.insert(field, {labelX[column], rowY(row) + 30});
        return field;
    };

    cmbKGMC = place(typedList(page, "cmbKGMC", fieldX[0], rowY(0), fieldW), 0, 0);
    dtKSSJ = place(datePicker(page, "dtKSSJ", fieldX[1], rowY(0), fieldW), 1, 0);
    cmbDLMC = place(comboBox(page, "cmbDLMC", fieldX[0], rowY(1), fieldW), 0, 1);
    txtFJH = place(comboBox(page, "txtFJH", fieldX[1], rowY(1), fieldW), 1, 1);
    cmbFJLX = place(textBox(page, "cmbFJLX", fieldX[0], rowY(2), fieldW), 0, 2);
    cmbFJBZ = place(textBox(page, "cmbFJBZ", fieldX[1], rowY(2), fieldW), 1, 2);
    Xian = place(numberBox(page, "Xian", fieldX[0], rowY(3), fieldW), 0, 3);
    txtZYMJ = place(numberBox(page, "txtZYMJ", fieldX[1], rowY(3), fieldW), 1, 3);
    txtDJ = place(numberBox(page, "txtDJ", fieldX[0], rowY(4), fieldW), 0, 4);
    txtWYGLF = place(numberBox(page, "txtWYGLF", fieldX[1], rowY(4), fieldW), 1, 4);
    txtSBDS = place(numberBox(page, "txtSBDS", fieldX[0], rowY(5), fieldW), 0, 5);
    txtDBDS = place(numberBox(page, "txtDBDS", fieldX[1], rowY(5), fieldW), 1, 5);
    txtQBDS = place(numberBox(page, "txtQBDS", fieldX[0], rowY(6), fieldW), 0, 6);
    txtKHDB = place(textBox(page, "txtKHDB", fieldX[1], rowY(6), fieldW), 1, 6);
    txtJBR = place(textBox(page, "txtJBR", fieldX[0], rowY(7), fieldW), 0, 7);
    txtMZQK = place(textBox(page, "txtMZQK", fieldX[1], rowY(7), fieldW), 1, 7);
    txtTBTJ = place(textBox(page, "txtTBTJ", fieldX[0], rowY(8), wide), 0, 8);
    txtBZ = place(textBox(page, "txtBZ", fieldX[0], rowY(9), wide), 0, 9);

    FG_WP = makeGrid(page, "FG_WP", {"物品名称", "数量", ""}, {315, 1515, 840, 1020});
    FG_WP->setGeometry(twipsRect(6750, 150, 2790, 3540));
    FG_WP->setColHidden(3, true);
    FG_WP->setAccessibleName(QStringLiteral("物品")); // the tab's name goes to the lease grid
    FG_WP->setColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    FG_WP->setColAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    mnuLines = new LineMenu(FG_WP, QStringLiteral("添加物品"), QStringLiteral("删除物品"), this);
    mnuAddLine = mnuLines->addCommand();
    mnuDeleteLine = mnuLines->deleteCommand();

    Frame2 = new QGroupBox(QStringLiteral("查询"), page);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(120, 3780, 9420, 720));
    Combo1 = typedList(Frame2, "Combo1", 1140, 270, 2700);
    Combo2 = typedList(Frame2, "Combo2", 4860, 270, 1500);
    caption(Frame2, QStringLiteral("业主名称"), 180, 300, Combo1);
    caption(Frame2, QStringLiteral("房间号"), 4080, 300, Combo2);
    useListKeyText(Combo1);
    useListKeyText(Combo2);
    HZCheck = new QCheckBox(QStringLiteral("汇总"), Frame2);
    HZCheck->setObjectName(QStringLiteral("HZCheck"));
    HZCheck->setGeometry(twipsRect(6660, 270, 1200, 300));
    Label33 = SearchPicture::place(Frame2, "Label33", 8640, 180);

    // Nineteen headings with twenty widths, the first width being for column 0; the id thus
    // follows the eighteen field columns as column 19.
    FG2 = makeGrid(page, "FG2",
                   {"业主名称", "大楼名称 ", "房间号", "房间类型", "房间标准", "租赁开始时间", "期限", "租用面积",
                    "单价", "物业管理费", "水表读数", "电表读数", "煤气读数", "客户代表", "经办人", "特别条件",
                    "免租条件", "备注", "id"},
                   {240, 3120, 1605, 1020, 1455, 1635, 1485, 840, 1215, 810, 1350, 1020, 1035, 1020, 1020, 1020,
                    3465, 3075, 3360, 1020});
    FG2->setGeometry(twipsRect(120, 4590, 9420, 2600));
    FG2->setColHidden(kLeaseIdCol, true);
    // The customer's name and the free texts in columns 16 to 18 are set left, since they can run
    // long; the short values between them are centred.
    for (int c = 1; c <= 18; ++c)
        FG2->setColAlignment(c, (c == 1 || c >= 16 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);

    using K = FieldKind;
    // Building, room type and room standard are listed for their captions and grid columns, but
    // their values belong to the room in fc_cc and reach the grid through the join in
    // leaseColumns().
    FieldTable leases(QStringLiteral("kg_zl"), FG2, kLeaseIdCol, {
        // widget    column  grid kind       caption         limit decimals
        {cmbKGMC,  "khid", 1,   K::Text,   "业主名称"},
        {cmbDLMC,  "",     2,   K::Choice, "大楼名称"},
        {txtFJH,   "fjid", 3,   K::Choice, "房间号"},
        {cmbFJLX,  "",     4,   K::Text,   "房间类型"},
        {cmbFJBZ,  "",     5,   K::Text,   "房间标准"},
        {dtKSSJ,   "kssj", 6,   K::Date,   "开始时间"},
        {Xian,     "qx",   7,   K::Number, "期限（月）",    0,    1},
        {txtZYMJ,  "zymj", 8,   K::Number, "租用面积",      8,    2},
        {txtDJ,    "dj",   9,   K::Number, "单价",          8,    2},
        {txtWYGLF, "glf",  10,  K::Number, "物业管理费",    8,    2},
        {txtSBDS,  "sbds", 11,  K::Number, "水表读数",      8,    2},
        {txtDBDS,  "dbds", 12,  K::Number, "电表读数",      8,    2},
        {txtQBDS,  "qbds", 13,  K::Number, "煤气读数",      8,    2},
        {txtKHDB,  "khdb", 14,  K::Text,   "客户代表"},
        {txtJBR,   "jbr",  15,  K::Text,   "经办人"},
        {txtTBTJ,  "tbtj", 16,  K::Text,   "特别条件"},
        {txtMZQK,  "mztj", 17,  K::Text,   "免租情况"},
        {txtBZ,    "bz",   18,  K::Text,   "备   注"},
    });
    leases.first = cmbKGMC;
    // The lease keeps ids: its customer's, found by the name, and its
    // room's, found by building and number, both looked up by the save.
    leases.field(cmbKGMC).stored = [this] { return QVariant(int(m_leaseCustomer)); };
    // The members are read when the function is called, not when it is set here, so both ids must
    // have been looked up before the stored values are asked for.
    leases.field(txtFJH).stored = [this] { return QVariant(int(m_leaseRoom)); };
    leases.field(cmbKGMC).foundBySave = true;
    leases.field(txtFJH).foundBySave = true;
    // The grid names the customer and the room the ids stand for.
    leases.readRow = [this](int id, int row) { return readLeaseRow(id, row); };
    // The room's type and standard come from the room register only.
    leases.field(cmbFJLX).neverUnlocked = true;
    leases.field(cmbFJBZ).neverUnlocked = true;
    // An edited lease lists a blank term as the 0 it stores; a new one lists
    // it blank until the leases are read again.
    leases.field(Xian).cell = [this] { return IsEmpty(Xian) ? QStringLiteral("0") : trimmed(Xian); };
    leases.field(Xian).newCell = [this] { return trimmed(Xian); };
    // A lease and the items of FG_WP are written together.
    leases.insertBy = [this](const FieldTable::Statement &s) { LeaseStore().insert(s, itemLines()); };
    // Unlike an insert, an update also passes m_shownItems beside the lines now in FG_WP, and it
    // returns the store's result to its caller. itemLines() is called at the moment of saving, so
    // it gives the grid's lines as they are then.
    leases.updateBy = [this](int id, const FieldTable::Statement &s) {
        return LeaseStore().update(id, s, itemLines(), m_shownItems);
    };
    // The database keeps one lease per room: a desk that leased the room
    // since the check gets the check's message.
    leases.uniqueColumn = QStringLiteral("fjid");
    leases.uniqueField = txtFJH;
    leases.duplicateMessage = kRoomRented;
    for (const Field &f : leases.fields)
        caption(page, f.caption, captionAt[f.widget].x(), captionAt[f.widget].y(), f.widget);
    setFieldTable(1, std::move(leases));
    activateOnChoiceOnly(cmbKGMC);

    // cmbFJLX and cmbFJBZ are left out of the chain because they are never unlocked for typing.
    setTabChain({cmbKGMC, dtKSSJ, cmbDLMC, txtFJH, Xian, txtZYMJ, txtDJ, txtWYGLF, txtSBDS,
                 txtDBDS, txtQBDS, txtKHDB, txtJBR, txtMZQK, txtTBTJ, txtBZ, FG_WP, Combo1,
                 Combo2, HZCheck, FG2});
}

// Lays the checklist out in titled frames and describes its fields in one table. That table's
// order is used again for the select list, the filling of the grid and the tab chain, so moving an
// entry changes all three.
void frmKHGL::buildChecklistTab(QWidget *page)
{
    // Each field's caption stands left of it in the same frame.
    QHash<QWidget *, QPoint> captionAt;
    // The position counts from the corner of the field's own parent, page or frame. Text5, at top
    // 300 in its frame, gets its caption at x 120 and y 330 inside that frame.
    auto place = [&](auto *field, int labelX, int top) {
        captionAt.insert(field, {labelX, top + 30});
        return field;
    };

    cmbKGMC2 = place(typedList(page, "cmbKGMC2", 1440, 150, 2775), 360, 150);
    Combo3 = place(comboBox(page, "Combo3", 6480, 150, 855), 5400, 150);
    Text4 = place(comboBox(page, "Text4", 1440, 510, 1695), 360, 510);
    Combo4 = place(comboBox(page, "Combo4", 6480, 510, 855), 5400, 510);

    auto frame = [page](const QString &title, int left, int top, int width, int height) {
        auto *f = new QGroupBox(title, page);
        f->setGeometry(twipsRect(left, top, width, height));
        return f;
    };
    // A box in a frame, its caption at labelX.
    auto box = [&](QGroupBox *f, const char *name, int labelX, int boxX, int top, int width, bool number) {
        QLineEdit *e = number ? numberBox(f, name, boxX, top, width, 315) : textBox(f, name, boxX, top, width, 315);
        return place(e, labelX, top);
    };

    QGroupBox *building = frame(QStringLiteral("建筑状况"), 120, 870, 7455, 1215);
    Text5 = box(building, "Text5", 120, 1080, 300, 2415, false);
    Text6 = box(building, "Text6", 3720, 5040, 300, 2055, false);
    Text7 = box(building, "Text7", 120, 1080, 720, 2415, false);
    Text8 = box(building, "Text8", 3720, 5040, 720, 2055, false);

    QGroupBox *electric = frame(QStringLiteral("电气设备（只）"), 120, 2160, 7455, 1335);
    const int eLabel[3] = {150, 2610, 5070};
    const int eBox[3] = {1560, 4020, 6480};
    // Eight boxes fill a grid of three by three, row by row, which leaves the last cell of the
    // bottom row empty.
    const int eRow[3] = {270, 630, 990};
    Text9 = box(electric, "Text9", eLabel[0], eBox[0], eRow[0], 855, true);
    Text10 = box(electric, "Text10", eLabel[1], eBox[1], eRow[0], 855, true);
    Text11 = box(electric, "Text11", eLabel[2], eBox[2], eRow[0], 855, true);
    Text12 = box(electric, "Text12", eLabel[0], eBox[0], eRow[1], 855, true);
    Text13 = box(electric, "Text13", eLabel[1], eBox[1], eRow[1], 855, true);
    Text14 = box(electric, "Text14", eLabel[2], eBox[2], eRow[1], 855, true);
    Text15 = box(electric, "Text15", eLabel[0], eBox[0], eRow[2], 855, true);
    Text16 = box(electric, "Text16", eLabel[1], eBox[1], eRow[2], 855, true);

    // Starts higher than the building frame beside it but ends level with it: 390 + 1695 and 870 +
    // 1215 both give 2085.
    QGroupBox *fire = frame(QStringLiteral("消防（只）"), 7680, 390, 2055, 1695);
    Text17 = box(fire, "Text17", 120, 1080, 300, 855, true);
    Text18 = box(fire, "Text18", 120, 1080, 720, 855, true);
    Text19 = box(fire, "Text19", 120, 1080, 1140, 855, true);

    QGroupBox *meters = frame(QStringLiteral("单位（度）"), 7680, 2160, 2055, 1335);
    Text24 = box(meters, "Text24", 120, 1080, 300, 855, true);
    Text25 = box(meters, "Text25", 120, 1080, 780, 855, true);

    QGroupBox *other = frame(QStringLiteral("其它"), 120, 3600, 4935, 1335);
    Text26 = box(other, "Text26", 120, 1080, 300, 855, false);
    auto *colour = new QLabel(QStringLiteral("色"), other);
    colour->adjustSize();
    // Puts the unit right after the box, which ends at 1080 + 855 = 1935, and level with the
    // caption, whose top is 300 + 30 = 330.
    colour->move(twipsToPixelsX(1995), twipsToPixelsY(330));
    Text27 = box(other, "Text27", 120, 1080, 780, 3735, false);

    QGroupBox *keys = frame(QStringLiteral("单位（把）"), 5280, 3600, 2295, 1335);
    Text22 = box(keys, "Text22", 120, 1200, 300, 855, true);
    Text23 = box(keys, "Text23", 120, 1200, 780, 855, true);

    QGroupBox *air = frame(QStringLiteral("中央空调（只）"), 7680, 3600, 2055, 1335);
    Text20 = box(air, "Text20", 120, 1080, 300, 855, true);
    Text21 = box(air, "Text21", 120, 1080, 780, 855, true);

    Frame3 = frame(QStringLiteral("查询"), 120, 5040, 9615, 855);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    cmbKGMC3 = typedList(Frame3, "cmbKGMC3", 1200, 300, 2775);
    Combo5 = typedList(Frame3, "Combo5", 5160, 300, 1695);
    caption(Frame3, QStringLiteral("业主名称"), 240, 330, cmbKGMC3);
    caption(Frame3, QStringLiteral("房间号"), 4320, 330, Combo5);
    useListKeyText(cmbKGMC3);
    useListKeyText(Combo5);
    Image1 = SearchPicture::place(Frame3, "Image1", 7320, 240);

    // The 28 headings are the 27 fields followed by the id, so the id falls in column 28; the
    // extra first width is again for column 0.
    FG3 = makeGrid(page, "FG3",
                   {"业主名称", "位置", "房号", "租赁方式", "墙面", "窗玻璃", "天花板", "开天窗把手", "电气插座",
                    "电话插座", "空调开关", "照明电箱", "日光灯开关", "日光灯灯管", "筒灯", "射灯", "喷淋", "烟感",
                    "应急广播", "出风口", "回风口", "门钥匙", "信箱钥匙", "水表", "电表", "地毯", "备注", "id"},
                   {240,  2790, 1005, 1020, 1485, 1440, 1350, 1020, 1245, 1020, 1020, 1035, 1020, 1095, 1155,
                    570,  540,  510,  600,  1020, 1020, 1020, 1020, 1020, 1020, 1020, 1020, 3120, 360});
    FG3->setGeometry(twipsRect(120, 6000, 9615, 1545));
    FG3->setColHidden(kChecklistIdCol, true);

    // The field of grid column k is cmbKGMC2, Combo3, Text4, Combo4 for k = 1
    // to 4, else Text<k>; the grid lists the columns in this order.
    using K = FieldKind;
    FieldTable checklists(QStringLiteral("yan_list"), FG3, kChecklistIdCol, {
        // widget    column         grid kind       caption         limit decimals
        {cmbKGMC2, "Owner",        1,   K::Text,   "业主名称"},
        {Combo3,   "Location",     2,   K::Choice, "位    置"},
        {Text4,    "RoomNum",      3,   K::Choice, "房    号"},
        {Combo4,   "UseType",      4,   K::Choice, "租赁方式"},
        {Text5,    "Qiangmian",    5,   K::Text,   "墙面"},
        {Text6,    "ChuangB",      6,   K::Text,   "窗玻璃"},
        {Text7,    "Tianhua",      7,   K::Text,   "天花板"},
        {Text8,    "Skylight",     8,   K::Text,   "开天窗把手"},
        {Text9,    "DianQiCha",    9,   K::Number, "电气插座"},
        {Text10,   "DianHCha",     10,  K::Number, "电话插座"},
        {Text11,   "KongKai",      11,  K::Number, "中央空调开关"},
        {Text12,   "LightBox",     12,  K::Number, "照明电箱"},
        {Text13,   "DaylightKai",  13,  K::Number, "日光灯开关"},
        {Text14,   "DaylightGuan", 14,  K::Number, "日光灯灯管"},
        {Text15,   "TongDeng",     15,  K::Number, "筒灯"},
        {Text16,   "SheDeng",      16,  K::Number, "射灯"},
        {Text17,   "Sprayer",      17,  K::Number, "喷    淋"},
        {Text18,   "SmokeSensor",  18,  K::Number, "烟    感"},
        {Text19,   "Speaker",      19,  K::Number, "应急广播"},
        {Text20,   "WindOuter",    20,  K::Number, "出风口"},
        {Text21,   "AirReturn",    21,  K::Number, "回风口"},
        {Text22,   "DoorKey",      22,  K::Number, "门 钥 匙"},
        {Text23,   "MaiboxKey",    23,  K::Number, "信箱钥匙"},
        {Text24,   "WaterB",       24,  K::Number, "水表度数",      20,   2},
        {Text25,   "ElectricB",    25,  K::Number, "电表度数",      20,   2},
        // The carpet colour stands at position 17 of the table, but the grid
        // and its queries put it after the meter readings.
        {Text26,   "CarpetColor",  26,  K::Text,   "地毯"},
        {Text27,   "Other",        27,  K::Text,   "备注"},
    });
    // Counts and meter readings are text columns: a new checklist stores a
    // blank one as 0 and lists it so, an edit stores and lists it blank.
    for (QLineEdit *count : {Text9, Text10, Text11, Text12, Text13, Text14, Text15, Text16, Text17, Text18, Text19,
                             Text20, Text21, Text22, Text23, Text24, Text25}) {
        // A reference, so that the functions are set in the table's own entry and not in a copy.
        Field &f = checklists.field(count);
        f.newCell = [this, count] { return IsEmpty(count) ? QStringLiteral("0") : trimmed(count); };
        // Add_mode is read at the time of the save, so one function serves new and edited
        // checklists. newCell and count are captured by value because the loop variables are gone
        // by then and the table itself is moved below. A blank Text9 gives 0 for a new checklist
        // and blank text for an edit.
        f.stored = [this, newCell = f.newCell, count] { return textValue(Add_mode == 1 ? newCell() : trimmed(count)); };
    }
    // The database keeps one checklist per owner.
    checklists.uniqueColumn = QStringLiteral("Owner");
    checklists.uniqueField = cmbKGMC2;
    checklists.duplicateMessage = QStringLiteral("您输入的业主名称已经存在!");
    // The caption is given the field's own parent, since the remembered position counts from that
    // parent's corner; with the page as parent, captions of framed fields would land in the wrong
    // place.
    for (const Field &f : checklists.fields)
        caption(f.widget->parentWidget(), f.caption, captionAt[f.widget].x(), captionAt[f.widget].y(), f.widget);
    setFieldTable(2, std::move(checklists));
    activateOnChoiceOnly(cmbKGMC2);
    // The lists of fixed choices start with none chosen.
    Combo3->addItems({QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("W"), QStringLiteral("N")});
    Combo4->addItems({QStringLiteral("租"), QStringLiteral("购")});
    // Adding items to an empty QComboBox makes the first one current, so the choice has to be
    // taken back after the lists are filled.
    for (QComboBox *c : {Combo3, Combo4})
        setChoiceText(c, QString());

    // Reads the table back through fieldTable(2), because the local one has been moved from; this
    // must stay below setFieldTable.
    QList<QWidget *> order;
    for (const Field &f : fieldTable(2).fields)
        order << f.widget;
    order << cmbKGMC3 << Combo5 << FG3;
    setTabChain(order);
}

// Searches the table for the field shown in a grid column; column 3, for example, gives Text4. A
// column without a field, such as column 0 or the id's, gives a null pointer, which the caller has
// to expect.
QWidget *frmKHGL::checklistField(int column) const
{
    for (const Field &f : fieldTable(2).fields)
        if (f.gridColumn == column)
            return f.widget;
    return nullptr;
}

// Builds the select list from the table, beginning "ID,Owner,Location,RoomNum". ID has to stay
// first, because fillChecklistRows sends the first field to the hidden id column. The names go
// into the SQL as they stand, so each field of this tab needs a real column of yan_list.
QString frmKHGL::checklistColumns() const
{
    const FieldTable &t = fieldTable(2);
    QStringList columns{QStringLiteral("ID")};
    for (const Field &f : t.fields)
        columns << f.column;
    return columns.join(u',');
}

// Builds a map whose entry i is the grid column for field i of the query: the id column first,
// then 1, 2, 3 and so on from the table. It fits only a query that selects checklistColumns().
void frmKHGL::fillChecklistRows(const Recordset &rs)
{
    // The query's fields in the order of checklistColumns().
    QVector<int> columns{kChecklistIdCol};
    for (const Field &f : fieldTable(2).fields)
        columns << f.gridColumn;
    FG3->fillFromRecordset(rs, columns);
}

// ---------------------------------------------------------------------------
// Loading

QString frmKHGL::shown(const QVariant &value)
{
    // The test for null comes first because a null QVariant of a number type can convert to "0",
    // which would show a missing value as a real zero.
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Shared by Form_Load and readLeaseRow, so a lease looks the same after a full load and after a
// single reread. The query around it must join fc_cc and kg_kh. The rows are read by position,
// which makes the order here binding.
QString frmKHGL::leaseColumns()
{
    return QStringLiteral("kg_zl.*, fc_cc.id as room_id, fc_cc.dlmc as room_dlmc, fc_cc.fjh as room_fjh, "
                          "fc_cc.fjlx as room_fjlx, fc_cc.fjbz as room_fjbz, kg_kh.id as customer_id, "
                          "kg_kh.zwmc as customer_zwmc");
}

// Fills the three grids and the choice lists first, then reads the rights, sets the locks and
// button states, and shows the first rows. Each grid is cut back to its heading row before it is
// filled, so a repeated load does not add to old rows.
void frmKHGL::Form_Load()
{
    KGTab->setTab(0);
    centreOnMainWindow();

    // Customers, newest first; the columns by position, the id by name.
    FG1->setRowCount(1);
    Grid_lock = 99;
    // A query that does not open leaves the grid with its heading row, and the load goes on with
    // the next step.
    if (RecordsetPtr rs = OpenRs(QStringLiteral("select * from kg_kh order by id desc")); rs->isOpen()) {
        // Entry f is the grid column for field f, and -1 leaves a field out. With twelve fields
        // and id at position 0, the map holds the id column, then 1 to 10, then -1. The loop also
        // stops at the field count, so a narrower table does not write past the end of the map.
        QVector<int> columns(rs->fieldCount(), -1);
        for (int f = 1; f <= 10 && f < columns.size(); ++f)
            columns[f] = f;
        if (const int id = rs->fieldIndex(QStringLiteral("id")); id >= 0)
            columns[id] = kCustomerIdCol;
        FG1->fillFromRecordset(*rs, columns);
    }

    FG3->setRowCount(1);
    if (RecordsetPtr rs = OpenRs(QStringLiteral("select ") + checklistColumns() + QStringLiteral(" from yan_list order by ID desc"));
        rs->isOpen())
        fillChecklistRows(*rs);

    fillCustomerLists(false);
    // Read once and used for three lists. The same number can occur in several buildings, hence
    // the distinct.
    const QStringList rooms = firstColumn(OpenRs(QStringLiteral("select distinct fjh from fc_cc")));
    for (QComboBox *c : {Combo2, Combo5, Text4})
        fillList(c, rooms);

    FG2->setRowCount(1);
    // Left joins keep a lease whose room or customer no longer exists; it comes back with Null
    // ids, which fillLeaseRow reports. An inner join would drop such leases from the list without
    // a word.
    if (RecordsetPtr rs = OpenRs(QStringLiteral("select ") + leaseColumns()
                                 + QStringLiteral(" from kg_zl left join fc_cc on fc_cc.id=kg_zl.fjid "
                                                  "left join kg_kh on kg_kh.id=kg_zl.khid order by kg_zl.id desc"));
        rs->isOpen())
        fillLeaseRows(*rs);

    fillList(cmbDLMC, firstColumn(OpenRs(QStringLiteral("select dlmc from fc_zy"))));

    // One entry for each tab in tab order; leases and checklists share the same right.
    Tab_right = {Get_Qx(3, strCurUser), Get_Qx(4, strCurUser), Get_Qx(4, strCurUser)};

    Lock_fields(0, 0);
    Lock_fields(0, 1);
    Lock_fields(0, 2);
    // Comes before Show_first, which switches to the state without rows when it meets an empty
    // grid. In the opposite order that state would be overwritten.
    viewStateWithRows();
    Show_first(0);
    Show_first(1);
    Show_first(2);
    allTabsSelectable();
    applyLevels();
    // Done at the end of the load, so that no earlier step decides how the print button is left.
    Toolbar1->Buttons(kPrint).setVisible(false);
    Toolbar1->Buttons(kPrint).setEnabled(false);
}

// Clears the name lists and refills them from a single query, so they agree with one another.
// Clearing also drops the current choice in each list. Combo1, the name list of the lease search,
// takes part only when withSearchList is true; Form_Load passes false.
void frmKHGL::fillCustomerLists(bool withSearchList)
{
    QList<QComboBox *> lists{cmbKGMC, cmbKGMC2, cmbKGMC3};
    if (withSearchList)
        lists << Combo1;
    for (QComboBox *c : lists)
        c->clear();
    const QStringList names = firstColumn(OpenRs(QStringLiteral("select distinct zwmc from kg_kh")));
    for (QComboBox *c : lists)
        fillList(c, names);
}

// Adds the rows below those already in the grid, growing it once for the whole set. With only the
// heading row present, three records make four rows and land in rows 1 to 3. A caller that wants
// to replace the list must cut the grid to one row first.
void frmKHGL::fillLeaseRows(const Recordset &rs)
{
    const int first = FG2->RowCount();
    FG2->setRowCount(first + rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        fillLeaseRow(rs, r, first + r);
}

// Writes one joined record into an existing grid row, for the full load as well as for a single
// reread. A missing room or customer is reported in a message box for each such lease, and the row
// is still filled with what remains.
void frmKHGL::fillLeaseRow(const Recordset &rs, int r, int row)
{
    auto field = [&](int f) { return shown(rs.cell(r, f)); };
    FG2->setCellAt(row, kLeaseIdCol, field(0));
    if (rs.cell(r, kLeaseRoomId).isNull())
        MsgBox(QStringLiteral("房间信息已被破坏！"), vbInformation);
    // Four empty texts, not an empty list, so that columns 2 to 5 are blanked when a row that
    // showed a room before is written again.
    writeRow(FG2, row, rs.cell(r, kLeaseRoomId).isNull() ? QStringList(4)
                                                          : QStringList{field(17), field(18), field(19), field(20)},
             2);
    if (rs.cell(r, kLeaseCustomerId).isNull())
        MsgBox(QStringLiteral("客户信息已被破坏！"), vbInformation);
    FG2->setCellAt(row, 1, rs.cell(r, kLeaseCustomerId).isNull() ? QString() : field(22));
    // A Null term is listed as 0, while the other Null values of the lease go through shown() and
    // appear blank.
    const QString term = rs.cell(r, 2).isNull() ? QStringLiteral("0") : field(2);
    // The thirteen values go to columns 6 to 18, in grid order and not table order: field 5 lands
    // in column 8 as the area, while fields 9 and 8 land in columns 16 and 17, the special and
    // rent-free terms.
    writeRow(FG2, row,
             {field(1), term, field(5), field(6), field(7), field(10), field(11), field(12), field(13), field(14),
              field(9), field(8), field(15)},
             6);
}

// Rereads one lease and rewrites its grid row, which must already exist. When the lease is no
// longer in the database it returns false and leaves the row as it was. The lease table uses it as
// its readRow function.
bool frmKHGL::readLeaseRow(int id, int row)
{
    // The lease as the load lists it: its room and customer by name.
    Recordset rs;
    rs.Open(QStringLiteral("select ") + leaseColumns()
                + QStringLiteral(" from kg_zl left join fc_cc on fc_cc.id=kg_zl.fjid "
                                 "left join kg_kh on kg_kh.id=kg_zl.khid where kg_zl.id=?"),
            cnMain(), ado::adOpenKeyset, ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return false;
    fillLeaseRow(rs, 0, row);
    return true;
}

// Selects and displays the first record of a tab, or puts the tab into its empty state. Row 0 is
// the heading, so records exist only when the count is above 1. A tab without a grid is left
// untouched.
void frmKHGL::Show_first(int tab)
{
    Grid *g = tabGrid(tab);
    if (!g)
        return;
    if (g->RowCount() > 1) {
        g->setCurrentRow(1);
        Show_row(tab);
        g->ScrollToCell(1, 0);
        return;
    }
    // Tabs at level 0 are hidden only at the end of the load.
    Clear_fields(tab);
    viewStateWithoutRows();
    // Applied after the state without rows, so that the read-only rule has the last word on a tab
    // at level 1.
    if (level(tab) == 1)
        readOnlyRule();
}

} // namespace pelora
