/*
 * Builds the two-tab window for buildings and rooms and loads its data. The constructor creates
 * both pages, each with its entry fields, its grid and a field table that ties every field to a
 * database column and a grid column. It then registers the grids and connects the signals.
 * Form_Load, which needs all of that in place, fills the grids and choice lists, reads the user's
 * rights, locks the fields and shows the first record of each tab. The field tables are handed to
 * the base window, whose shared record handling works from them.
 */
#include "property/frmZYGL.h"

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
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

using namespace platform;
using platform::ado::Recordset;

namespace pelora {

namespace {

// The names of a query's first field, each once, in the order returned.
QStringList distinctTexts(const Recordset &rs, int field)
{
    // A null field counts as an empty text, so nulls and empty names together give at most one
    // blank entry. Names that differ only in case or in blanks stay separate.
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QVariant v = rs.cell(r, field);
        const QString text = v.isNull() ? QString() : v.toString();
        if (!out.contains(text))
            out << text;
    }
    return out;
}

// Places a unit behind a field. `left` and `top` are twips, and `top` is the field's own top: the
// added 30 twips put the text on the same height as the captions, which get the same offset.
QLabel *unitLabel(QWidget *parent, const QString &text, int left, int top)
{
    auto *l = new QLabel(text, parent);
    l->adjustSize();
    l->move(twipsToPixelsX(left), twipsToPixelsY(top + 30));
    return l;
}

} // namespace

frmZYGL::frmZYGL(QWidget *parent) : DataWindow(parent)
{
    setObjectName(QStringLiteral("frmZYGL"));
    setWindowTitle(QStringLiteral("房产资源"));
    setFont(songti(9));
    setSizeTwips(9210, 6855);

    createToolbar(9210);
    createCancelButton();

    // The pages must be built before the grids are registered and the signals connected below:
    // FG1, FG2, Label22 and cmbDLMC_CX are uninitialised pointers until buildBuildingTab and
    // buildRoomTab have run.
    ZYTab = new TabControl(this);
    ZYTab->setObjectName(QStringLiteral("ZYTab"));
    ZYTab->setGeometry(twipsRect(0, 840, 9210, 6015));
    auto *buildings = new QWidget;
    auto *rooms = new QWidget;
    ZYTab->addTab(buildings, QStringLiteral("大楼资源信息"));
    ZYTab->addTab(rooms, QStringLiteral("房间资源信息"));
    buildBuildingTab(buildings);
    buildRoomTab(rooms);

    setTabControl(ZYTab);
    setTabGrid(0, FG1, false);
    setTabGrid(1, FG2, true);

    // Each grid reports under its own tab number, so one Row_selected serves both.
    connect(FG1, &Grid::SelectionChanged, this, [this] { Row_selected(0); });
    connect(FG2, &Grid::SelectionChanged, this, [this] { Row_selected(1); });
    connect(Label22, &SearchPicture::Click, this, &frmZYGL::Label22_Click);
    // Only a building picked from the list refills the room numbers; a name
    // typed and confirmed with Enter keeps the room number typed beside it.
    activateOnChoiceOnly(cmbDLMC_CX);
    // QComboBox emits activated for a user's choice only, so filling the list in Form_Load does
    // not start a query for room numbers.
    connect(cmbDLMC_CX, &QComboBox::activated, this, [this] { cmbDLMC_CX_Click(); });
}

void frmZYGL::buildBuildingTab(QWidget *page)
{
    // Three columns of caption, field and unit, in the table's order.
    const int labelX[3] = {90, 3120, 6150};
    // Twips, like all positions here. A field's index gives its place, counted row by row: index 7
    // (txtLCS) is in column 7 % 3 = 1 and row 7 / 3 = 2, thus at 4080, 870. Thirteen fields need
    // five rows, the last holding txtFGL alone.
    const int fieldX[3] = {1050, 4080, 7110};
    const int fieldW = 1290;
    const int rowY[5] = {150, 510, 870, 1230, 1590};
    auto x = [&](int i) { return fieldX[i % 3]; };
    auto y = [&](int i) { return rowY[i / 3]; };

    txtDLMC = textBox(page, "txtDLMC", x(0), y(0), fieldW);
    txtDLWZ = textBox(page, "txtDLWZ", x(1), y(1), fieldW);
    txtKFS = textBox(page, "txtKFS", x(2), y(2), fieldW);
    txtCJS = textBox(page, "txtCJS", x(3), y(3), fieldW);
    // A date picker's arrow takes more room than the boxes' frames: the
    // pickers are a little wider, so that a whole date shows.
    const int dateW = fieldW + 60;
    dtKGRQ = datePicker(page, "dtKGRQ", x(4), y(4), dateW);
    dtJGRQ = datePicker(page, "dtJGRQ", x(5), y(5), dateW);
    dtRZRQ = datePicker(page, "dtRZRQ", x(6), y(6), dateW);
    txtLCS = numberBox(page, "txtLCS", x(7), y(7), fieldW);
    txtFJS = numberBox(page, "txtFJS", x(8), y(8), fieldW);
    txtZDMJ = numberBox(page, "txtZDMJ", x(9), y(9), fieldW);
    txtJZMJ = numberBox(page, "txtJZMJ", x(10), y(10), fieldW);
    txtSYMJ = numberBox(page, "txtSYMJ", x(11), y(11), fieldW);
    txtFGL = numberBox(page, "txtFGL", x(12), y(12), fieldW);

    FG1 = new Grid(page);
    FG1->setObjectName(QStringLiteral("FG1"));
    FG1->setGeometry(twipsRect(45, 2010, 9060, 3510));
    // Column 0 is the narrow one at the left edge, 1 to 13 hold the fields and 14 the hidden id.
    FG1->setCols(15);
    FG1->setColWidthTwips(0, 240);
    FG1->setColWidthTwips(1, 2490);
    FG1->setColWidthTwips(2, 2250);
    for (int c = 3; c <= 13; ++c)
        FG1->setColWidthTwips(c, 1500);
    FG1->setColWidthTwips(kBuildingIdCol, 1020);
    FG1->setColHidden(kBuildingIdCol, true);
    FG1->setEditingMode(0);

    using K = FieldKind;
    // The order of these entries matters twice: the entry's index places its caption below, and it
    // must agree with the index given to x() and y() when the widget was created. Otherwise a
    // caption stands beside another field.
    FieldTable buildings(QStringLiteral("fc_zy"), FG1, kBuildingIdCol, {
        // widget   column   grid kind     caption          limit decimals
        {txtDLMC, "dlmc",   1,  K::Text,   "大楼名称",       0},
        {txtDLWZ, "dlwz",   2,  K::Text,   "地理位置",       0},
        {txtKFS,  "kfs",    3,  K::Text,   "开发商",         0},
        {txtCJS,  "cjs",    4,  K::Text,   "承建商",         0},
        {dtKGRQ,  "kgrq",   5,  K::Date,   "开工日期  "},
        {dtJGRQ,  "jgrq",   6,  K::Date,   "竣工日期"},
        {dtRZRQ,  "rzrq",   7,  K::Date,   "入住日期"},
        {txtLCS,  "lcs",    8,  K::Number, "楼层数",         2},
        {txtFJS,  "fjs",    9,  K::Number, "房 间 数",       4},
        {txtZDMJ, "zdmj",   10, K::Number, "占地面积",       8, 2},
        {txtJZMJ, "jzmj",   11, K::Number, "建筑面积 ",      8, 2},
        {txtSYMJ, "symj",   12, K::Number, "使用面积",       8, 2},
        {txtFGL,  "lhfgl",  13, K::Number, "绿化覆盖率",     6, 2},
    });
    buildings.first = txtDLMC;
    // The grid's captions name the columns without the form's spacing.
    const QStringList headers{"大楼名称", "地理位置", "开发商", "承建商", "开工日期", "竣工日期", "入住日期",
                              "楼层数", "房间数", "占地面积", "建筑面积", "使用面积", "绿化覆盖率", "id"};
    // Row 0 is the heading row. The list counts from 0 and the grid's captioned columns from 1,
    // hence c - 1; the 14th heading belongs to the id column.
    for (int c = 1; c <= 14; ++c)
        FG1->setCellAt(0, c, headers[c - 1]);

    // One label pointer per entry of the field table, in the same order. The loop runs to the
    // table's size, so a field added there needs its label here too, or the loop reads past this
    // array.
    QLabel **labels[] = {&lblDLMC, &lblDLWZ, &lblKFS, &lblCJS, &lblKGRQ, &lblJGRQ, &lblRZRQ,
                         &lblLCS,  &lblFJS,  &lblZDMJ, &lblJZMJ, &lblSYMJ, &lblFGL};
    for (int i = 0; i < buildings.fields.size(); ++i) {
        const Field &f = buildings.fields[i];
        *labels[i] = caption(page, f.caption, labelX[i % 3], y(i) + 30, f.widget);
    }
    // The three areas are fields 9 to 11 and so fill the whole fourth row, one in each column; the
    // percent sign follows field 12 in the row below.
    for (int i = 0; i < 3; ++i)
        unitLabel(page, QStringLiteral("平方米"), fieldX[i] + fieldW + 45, rowY[3]);
    unitLabel(page, QStringLiteral("%"), fieldX[0] + fieldW + 45, rowY[4]);
    // The table is moved away here, so everything that reads `buildings`, such as the caption
    // loop, has to come before this line.
    setFieldTable(0, std::move(buildings));

    setTabChain({txtDLMC, txtDLWZ, txtKFS, txtCJS, dtKGRQ, dtJGRQ, dtRZRQ,
                 txtLCS, txtFJS, txtZDMJ, txtJZMJ, txtSYMJ, txtFGL, FG1});
}

// Uses the same three columns as the building tab, but only three rows of fields, because the
// search frame takes the space between them and the grid.
void frmZYGL::buildRoomTab(QWidget *page)
{
    const int labelX[3] = {90, 3120, 6150};
    const int fieldX[3] = {1050, 4080, 7110};
    const int fieldW = 1290;
    const int rowY[3] = {150, 510, 870};

    cmbDLMC = comboBox(page, "cmbDLMC", fieldX[0], rowY[0], fieldW);
    txtFJH = numberBox(page, "txtFJH", fieldX[1], rowY[0], fieldW);
    txtFJMJ = numberBox(page, "txtFJMJ", fieldX[2], rowY[0], fieldW);
    cmbFJLX = comboBox(page, "cmbFJLX", fieldX[0], rowY[1], fieldW);
    cmbFJBZ = comboBox(page, "cmbFJBZ", fieldX[1], rowY[1], fieldW);
    cmbZLZK = comboBox(page, "cmbZLZK", fieldX[2], rowY[1], fieldW);
    // The remark runs across all three columns: from 1050 with a width of 7935 it ends at 8985
    // twips.
    txtBZ = textBox(page, "txtBZ", fieldX[0], rowY[2], 8985 - fieldX[0]);

    FG2 = new Grid(page);
    FG2->setObjectName(QStringLiteral("FG2"));
    FG2->setGeometry(twipsRect(45, 2010, 9060, 3510));
    FG2->setCols(9);
    const QStringList headers{"大楼名称", "房间号", "房间面积", "房间类型", "房间标准", "租赁状况", "备注", "id"};
    for (int c = 1; c <= 8; ++c)
        FG2->setCellAt(0, c, headers[c - 1]);
    const int widths[9] = {240, 2055, 1290, 1020, 1440, 1920, 2340, 3510, 480};
    // Column 0 is the narrow left one, 1 to 7 follow the field table and the last width is that of
    // the hidden id.
    for (int c = 0; c < 9; ++c)
        FG2->setColWidthTwips(c, widths[c]);
    FG2->setColHidden(kRoomIdCol, true);
    FG2->setEditingMode(0);

    using K = FieldKind;
    FieldTable rooms(QStringLiteral("fc_cc"), FG2, kRoomIdCol, {
        // widget   column  grid kind     caption      limit decimals
        {cmbDLMC, "dlmc",  1,  K::Choice, "大楼名称"},
        // A room number may hold letters: it takes free text.
        {txtFJH,  "fjh",   2,  K::Text,   "房 间 号"},
        {txtFJMJ, "symj",  3,  K::Number, "房间面积",   8, 2},
        {cmbFJLX, "fjlx",  4,  K::Choice, "房间类型"},
        {cmbFJBZ, "fjbz",  5,  K::Choice, "房间标准"},
        {cmbZLZK, "zlzk",  6,  K::Choice, "租赁状况"},
        {txtBZ,   "bz",    7,  K::Text,   "备    注"},
    });
    rooms.first = cmbDLMC;
    QLabel **labels[] = {&lblDLMC2, &lblFJH, &lblFJMJ, &lblFJLX, &lblFJBZ, &lblZLZK, &lblBZ};
    // The seventh field, txtBZ, has index 6 and so gets its caption in column 0 of the third row.
    for (int i = 0; i < rooms.fields.size(); ++i) {
        const Field &f = rooms.fields[i];
        *labels[i] = caption(page, f.caption, labelX[i % 3], rowY[i / 3] + 30, f.widget);
    }
    unitLabel(page, QStringLiteral("平方米"), fieldX[2] + fieldW + 45, rowY[0]);
    setFieldTable(1, std::move(rooms));

    // The frame ends at 1230 + 720 = 1950 twips, just above the grid at 2010. The positions of the
    // widgets inside it count from the frame's corner, not from the page's.
    Frame1 = new QGroupBox(QStringLiteral("查询"), page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(45, 1230, 9060, 720));
    cmbDLMC_CX = typedList(Frame1, "cmbDLMC_CX", 1095, 300, 2400);
    cmbFJH = typedList(Frame1, "cmbFJH", 4590, 300, 1800);
    for (QComboBox *c : {cmbDLMC_CX, cmbFJH})
        useListKeyText(c);
    lblDLMC_CX = caption(Frame1, QStringLiteral("大楼名称"), 135, 330, cmbDLMC_CX);
    lblFJH_CX = caption(Frame1, QStringLiteral("房间号"), 3750, 330, cmbFJH);
    Label22 = new SearchPicture(Frame1);
    Label22->setObjectName(QStringLiteral("Label22"));
    Label22->setGeometry(twipsRect(6720, 225, 480, 420));
    Label22->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(twipsToPixelsY(360)));
    Label22->setToolTip(QStringLiteral("查询"));

    setTabChain({cmbDLMC, txtFJH, txtFJMJ, cmbFJLX, cmbFJBZ, cmbZLZK, txtBZ, cmbDLMC_CX, cmbFJH, FG2});
}

// Refills the building choice of the room fields only; the search panel's list keeps what
// Form_Load gave it. If the query did not open, the choice list becomes empty.
void frmZYGL::fillBuildingList()
{
    RecordsetPtr rs = OpenRs(QStringLiteral("select dlmc from fc_zy"));
    fillList(cmbDLMC, rs->isOpen() ? distinctTexts(*rs, 0) : QStringList());
}

// Lists and grids are filled before Show_first, so that the first records can be displayed with
// their choices already present. The button states come in two passes, the second after
// applyLevels.
void frmZYGL::Form_Load()
{
    ZYTab->setTab(0);
    centreOnMainWindow();

    // Buildings in the order the database gives them; the id goes last.
    FG1->setRowCount(1);
    // The numbers below are target columns in the order of the query's fields: field 0, the id,
    // goes to column 14 and fields 1 to 13 to the columns of the same number. With `select *` this
    // depends on the column order of the database table; distinctTexts likewise takes field 1 as
    // the name.
    RecordsetPtr buildings = OpenRs(QStringLiteral("select * from fc_zy"));
    QStringList names;
    if (buildings->isOpen()) {
        FG1->fillFromRecordset(*buildings, {kBuildingIdCol, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        names = distinctTexts(*buildings, 1);
    }
    fillList(cmbDLMC, names);

    fillList(cmbDLMC_CX, firstColumn(OpenRs(QStringLiteral("select dlmc from fc_zy")), false));

    // One row remains, the heading, so a query that does not open leaves an empty grid.
    FG2->setRowCount(1);
    RecordsetPtr rooms = OpenRs(QStringLiteral("select * from fc_cc order by dlmc,fjh"));
    if (rooms->isOpen())
        FG2->fillFromRecordset(*rooms, {kRoomIdCol, 1, 2, 3, 4, 5, 6, 7});

    // Each choice list is read through Get_Csz under its own number.
    const std::pair<QComboBox *, int> lists[] = {{cmbFJLX, 13}, {cmbFJBZ, 14}, {cmbZLZK, 15}};
    for (const auto &[box, id] : lists)
        fillList(box, firstColumn(Get_Csz(id), true));

    // Indexed by tab, while the module codes start at 1: index 0 holds the right for code 1, index
    // 1 that for code 2.
    Tab_right = {Get_Qx(1, strCurUser), Get_Qx(2, strCurUser)};

    Lock_fields(0, 0);
    Lock_fields(0, 1);

    Toolbar1->Buttons(kAdd).setEnabled(true);
    Toolbar1->Buttons(kEdit).setEnabled(true);
    Toolbar1->Buttons(kDelete).setEnabled(true);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
    Toolbar1->Buttons(kPrint).setEnabled(false);

    Show_first(0);
    Show_first(1);
    allTabsSelectable();
    applyLevels();

    // Printing needs the query that a room search stores, so the button stays disabled until
    // Label22_Click has found rooms. It is shown on the room tab only.
    Toolbar1->Buttons(kPrint).setEnabled(false);
    Toolbar1->Buttons(kPrint).setVisible(ZYTab->Tab() == 1);
}

} // namespace pelora
