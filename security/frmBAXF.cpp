/*
 * Builds a window of three record tabs, over the tables ba_db, ba_tc and ba_xf, each with entry
 * fields, a query group and a grid. Each build method creates its tab's widgets and describes them
 * in a FieldTable, which ties a widget to a database column, a grid column and a caption and is
 * handed to the shared DataWindow code. Form_Load then fills grids and lists, reads the user's
 * rights and sets the starting state of fields and buttons. The tab numbers 0, 1 and 2 link pages,
 * grids, field tables, search pictures and rights, so their order must agree throughout.
 */
#include "security/frmBAXF.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimeEdit>

using namespace platform;
using platform::ado::Recordset;

namespace pelora {

frmBAXF::frmBAXF(QWidget *parent) : DataWindow(parent)
{
    setObjectName(QStringLiteral("frmBAXF"));
    setWindowTitle(QStringLiteral("保安消防"));
    setFont(songti(9));
    setSizeTwips(9075, 6870);

    // No hidden cancel button: Esc leaves this window open.
    createToolbar(9075, 555);

    BATab = new TabControl(this);
    BATab->setObjectName(QStringLiteral("BATab"));
    BATab->setGeometry(twipsRect(0, 600, 9075, 6255));
    auto *duty = new QWidget;
    auto *parking = new QWidget;
    auto *fire = new QWidget;
    // The order of these calls fixes the tab numbers used by setTabGrid, setFieldTable,
    // Row_selected and searchPicture.
    BATab->addTab(duty, QStringLiteral("保安当班信息"));
    BATab->addTab(parking, QStringLiteral("地下停车场信息"));
    BATab->addTab(fire, QStringLiteral("消防记录信息"));
    // The build methods create the grids, pickers and search pictures that the rest of the
    // constructor uses, so they must run before the setTabGrid and connect calls.
    buildDutyTab(duty);
    buildParkingTab(parking);
    buildFireTab(fire);

    // The captions of fields and criteria are a size larger than the rest.
    for (QLabel *label : findChildren<QLabel *>())
        if (label->buddy()) {
            // Only labels tied to a field have a buddy, which leaves other labels as they are. The
            // larger font needs more room, hence the new size after it.
            label->setFont(songti(10.5));
            label->adjustSize();
        }

    setTabControl(BATab);
    setTabGrid(0, FG_DB, true);
    setTabGrid(1, FG_TC, true);
    setTabGrid(2, FG_XF, true);

    // Each grid passes its own tab number, so a selection is matched with the right field table
    // even while another tab is in front.
    connect(FG_DB, &Grid::SelectionChanged, this, [this] { Row_selected(0); });
    connect(FG_TC, &Grid::SelectionChanged, this, [this] { Row_selected(1); });
    connect(FG_XF, &Grid::SelectionChanged, this, [this] { Row_selected(2); });
    connect(Label25, &SearchPicture::Click, this, &frmBAXF::Label25_Click);
    connect(Image1, &SearchPicture::Click, this, &frmBAXF::Image1_Click);
    connect(Label33, &SearchPicture::Click, this, &frmBAXF::Label33_Click);

    // Either end of the period leads to the same slot, and so do the months and the unit price
    // below; a slot therefore can't tell from the call which of its two fields changed.
    connect(Start_date, &QDateEdit::dateChanged, this, &frmBAXF::periodChanged);
    connect(End_date, &QDateEdit::dateChanged, this, &frmBAXF::periodChanged);
    connect(Months, &QLineEdit::textChanged, this, &frmBAXF::priceChanged);
    connect(Unit_price, &QLineEdit::textChanged, this, &frmBAXF::priceChanged);
}

// The tab pages are shorter than the tab control by its strip of tabs: the
// grids end a little above the control's edge.
static constexpr int kGridShortening = 450;

void frmBAXF::buildDutyTab(QWidget *page)
{
    // The numbers are left, top and width in twips within the tab page; the captions are placed
    // further down from tables of their own.
    txtDBXM = textBox(page, "txtDBXM", 1350, 247, 1695);
    txtDBWZ = textBox(page, "txtDBWZ", 4710, 247, 4215);
    dtDBRQ = datePicker(page, "dtDBRQ", 1350, 660, 1695);
    dtDBQSSJ = timePicker(page, "dtDBQSSJ", 4710, 660, 1095);
    dtDBZZSJ = timePicker(page, "dtDBZZSJ", 7830, 660, 1095);
    dtDBSJSJ = timePicker(page, "dtDBSJSJ", 1350, 1117, 1095);
    txtDBSJMS = textBox(page, "txtDBSJMS", 3630, 1117, 5295);
    txtDBBZ = textBox(page, "txtDBBZ", 1350, 1575, 7575);

    // Nine headings but ten widths: the first width, 240, is for the fixed column 0, so the
    // headings start at column 1 and the id is column 9. The grid's height comes to 2895 - 450 =
    // 2445 twips.
    FG_DB = makeGrid(page, "FG_DB",
                     {"当班人姓名", "当班位置", "当班日期", "起始时间", "终止时间", "事件时间", "事件描述", "备注", "id"},
                     {240, 1275, 3360, 1335, 960, 960, 960, 3060, 3795, 270},
                     QRect(120, 3000, 8895, 2895 - kGridShortening));
    for (int c : {1, 3, 4, 5, 6})
        FG_DB->setColAlignment(c, Qt::AlignCenter);
    // The id stays in the grid, out of sight, so that a row can still be traced to its record.
    FG_DB->setColHidden(kDutyIdCol, true);

    using K = FieldKind;
    // The grid column of each entry must match the order of the headings above, and the order of
    // the entries must match the two caption arrays below. Times of day are entered with the same
    // kind as dates.
    FieldTable duty(QStringLiteral("ba_db"), FG_DB, kDutyIdCol, {
        // widget     column  grid kind     caption (pickers of dates and of times)
        {txtDBXM,   "xm",    1,  K::Text,  "当班人姓名"},
        {txtDBWZ,   "dbwz",  2,  K::Text,  "当班位置"},
        {dtDBRQ,    "dbrq",  3,  K::Date,  "当班日期"},
        {dtDBQSSJ,  "qssj",  4,  K::Date,  "当班起始时间"},
        {dtDBZZSJ,  "zzsj",  5,  K::Date,  "当班终止时间"},
        {dtDBSJSJ,  "sjsj",  6,  K::Date,  "事件时间"},
        {txtDBSJMS, "sjms",  7,  K::Text,  "事件描述"},
        {txtDBBZ,   "bz",    8,  K::Text,  "备    注"},
    });
    duty.first = txtDBXM;
    // Read in step with duty.fields, one entry for each of its eight fields. A field added to the
    // table needs a place in both arrays, or the loop reads past their end.
    const int labelLeft[] = {150, 3390, 150, 3390, 6540, 150, 2700, 150};
    const int labelTop[] = {277, 277, 690, 690, 690, 1147, 1147, 1605};
    for (int i = 0; i < duty.fields.size(); ++i)
        caption(page, duty.fields[i].caption, labelLeft[i], labelTop[i], duty.fields[i].widget);
    // The table is moved away here, so the captions, which read duty.fields, have to be placed
    // before this call.
    setFieldTable(0, std::move(duty));

    // The criteria are children of the group box, so their positions count from its corner and not
    // from the page's.
    Frame1_1 = new QGroupBox(QStringLiteral("查询"), page);
    Frame1_1->setObjectName(QStringLiteral("Frame1_1"));
    Frame1_1->setFont(songti(10.5));
    Frame1_1->setGeometry(twipsRect(120, 2040, 8895, 855));
    Text1 = textBox(Frame1_1, "Text1", 1560, 397, 2175);
    // The criterion is not part of the field table, so its key filter is attached by hand.
    useKeyText(Text1);
    DTPicker1 = datePicker(Frame1_1, "DTPicker1", 5640, 397, 1695);
    // Placed 255 twips to the left of the picker it belongs to, at 5385; if the picker moves, both
    // numbers have to follow.
    chkDTPicker1 = dateSwitch(Frame1_1, "chkDTPicker1", DTPicker1, 5640 - 255, 397);
    caption(Frame1_1, QStringLiteral("当班人姓名"), 300, 427, Text1);
    caption(Frame1_1, QStringLiteral("当班日期"), 4500, 427, DTPicker1);
    Label25 = SearchPicture::place(Frame1_1, "Label25", 7680, 390, 690, 315, 300);

    // The order runs through the entry fields, then the criteria with the switch ahead of its
    // picker, then the search picture and the grid. A new control must be added here to get its
    // place in the chain.
    setTabChain({txtDBXM, txtDBWZ, dtDBRQ, dtDBQSSJ, dtDBZZSJ, dtDBSJSJ, txtDBSJMS, txtDBBZ, Text1, chkDTPicker1, DTPicker1,
           Label25, FG_DB});
}

void frmBAXF::buildParkingTab(QWidget *page)
{
    // Two columns of seven rows: caption and field on each side.
    const int labelX[2] = {270, 6030};
    // The width of the right column is smaller than that of the left, so a field moved to the
    // other side has to take that side's width too.
    const int fieldX[2] = {1710, 7590};
    const int fieldW[2] = {2700, 1365};
    // Rows lie 435 twips apart from 120 on: row 2 starts at 990 and row 6 at 2730, which ends
    // above the query group at 3270.
    auto top = [](int row) { return 120 + row * 435; };

    // An editable list, so a name can be typed as well as picked; Form_Load fills it with the
    // customers.
    Company_name = typedList(page, "Company_name", fieldX[0], top(0), fieldW[0]);
    CP_num = numberBox(page, "CP_num", fieldX[1], top(0), fieldW[1]);
    CP_total_nums = numberBox(page, "CP_total_nums", fieldX[0], top(1), fieldW[0]);
    Start_date = datePicker(page, "Start_date", fieldX[1], top(1), fieldW[1]);
    End_date = datePicker(page, "End_date", fieldX[0], top(2), fieldW[0]);
    Months = numberBox(page, "Months", fieldX[1], top(2), fieldW[1]);
    Unit_price = numberBox(page, "Unit_price", fieldX[0], top(3), fieldW[0]);
    Total_price = numberBox(page, "Total_price", fieldX[1], top(3), fieldW[1]);
    Capture_to_date = datePicker(page, "Capture_to_date", fieldX[0], top(4), fieldW[0]);
    Capture_date = datePicker(page, "Capture_date", fieldX[1], top(4), fieldW[1]);
    // Wider than its column: it runs up to 120 twips before the captions on the right, 6030 - 120
    // - 1710 = 4200.
    Capture_log = textBox(page, "Capture_log", fieldX[0], top(5), labelX[1] - 120 - fieldX[0]);
    Late_fee = numberBox(page, "Late_fee", fieldX[1], top(5), fieldW[1]);
    Capture_man = textBox(page, "Capture_man", fieldX[0], top(6), fieldW[0]);
    Underwrite_date = datePicker(page, "Underwrite_date", fieldX[1], top(6), fieldW[1]);

    // Fifteen headings and sixteen widths, the first again for column 0; the id is column 15. With
    // the shortening the grid is 1245 twips high.
    FG_TC = makeGrid(page, "FG_TC",
                     {"业主名称", "车位号", "车位总数", "租用起始日期", "租用终止日期", "月数", "每月价格", "总价",
                      "缴费期限", "缴费日期", "缴费情况", "滞纳金", "缴费人", "协议签定日期", "id"},
                     {240, 3090, 1035, 1380, 1650, 1650, 1020, 1575, 1320, 1335, 1335, 3420, 1020, 1020, 1395, 480},
                     QRect(150, 4200, 8805, 1695 - kGridShortening));
    FG_TC->setColHidden(kParkingIdCol, true);

    using K = FieldKind;
    // The entries go left, right, left, right down the rows, because the captions below are placed
    // by index alone. An entry put in between would shift the captions after it away from their
    // fields.
    FieldTable parking(QStringLiteral("ba_tc"), FG_TC, kParkingIdCol, {
        // widget           column             grid kind     caption        box limit
        {Company_name,    "Company_name",    1,  K::Text,  "业主名称"},
        {CP_num,          "CP_num",          2,  K::Text,  "车位号"},
        {CP_total_nums,   "CP_total_nums",   3,  K::Text,  "车位数目",     8},
        {Start_date,      "Start_date",      4,  K::Date,  "租用起始日期"},
        {End_date,        "End_date",        5,  K::Date,  "租用终止日期"},
        {Months,          "Months",          6,  K::Text,  "月  数",       8},
        {Unit_price,      "Unit_price",      7,  K::Text,  "每月价格",     8},
        {Total_price,     "Total_price",     8,  K::Text,  "总  价",       8},
        {Capture_to_date, "Capture_to_date", 9,  K::Date,  "缴费期限"},
        {Capture_date,    "Capture_date",    10, K::Date,  "缴费日期"},
        {Capture_log,     "Capture_log",     11, K::Text,  "缴费情况"},
        {Late_fee,        "Late_fee",        12, K::Text,  "滞纳金",       8},
        {Capture_man,     "Capture_man",     13, K::Text,  "缴 费 人"},
        {Underwrite_date, "Underwrite_date", 14, K::Date,  "协议签定日期"},
    });
    parking.first = Company_name;
    // The figures are kept as the text typed, an empty box as the empty
    // text, so they take the number filters but are written as texts.
    for (QLineEdit *figure : {Months, Unit_price, Total_price, Late_fee, CP_total_nums})
        parking.field(figure).ownKeys = true;
    for (int i = 0; i < parking.fields.size(); ++i) {
        const Field &f = parking.fields[i];
        // The index gives side and row: Months, at 5, goes to side 1 and row 2, so its caption
        // stands at 6030 and 990 + 30 = 1020. The 30 twips bring the caption's text down to the
        // level of the field's.
        caption(page, f.caption, labelX[i % 2], top(i / 2) + 30, f.widget);
    }
    setFieldTable(1, std::move(parking));
    // The number filters are attached here one by one for the fields marked with ownKeys. The
    // marks had to be set earlier, while `parking` still held its entries: the call above has
    // moved them away.
    for (QLineEdit *figure : {Months, Unit_price, Total_price, Late_fee})
        useKeyNum(figure, QStringLiteral("DBL"), 2);
    useKeyNum(CP_total_nums, QStringLiteral("INT"));

    Frame1_0 = new QGroupBox(QStringLiteral("查询"), page);
    Frame1_0->setObjectName(QStringLiteral("Frame1_0"));
    Frame1_0->setFont(songti(10.5));
    Frame1_0->setGeometry(twipsRect(150, 3270, 8805, 855));
    // Holds the same customers as Company_name, put in by the same loop in Form_Load, so that a
    // search offers the names a record can be given.
    Search_company = typedList(Frame1_0, "Search_company", 1290, 367, 2700);
    useListKeyText(Search_company);
    Search_date = datePicker(Frame1_0, "Search_date", 5700, 367, 1695);
    // As on the first tab, the switch stands 255 twips left of its picker, at 5445.
    chkSearch_date = dateSwitch(Frame1_0, "chkSearch_date", Search_date, 5700 - 255, 367);
    caption(Frame1_0, QStringLiteral("业主名称"), 210, 397, Search_company);
    caption(Frame1_0, QStringLiteral("协议签定日期"), 4080, 397, Search_date);
    Image1 = SearchPicture::place(Frame1_0, "Image1", 7650, 360, 690, 315, 300);

    // Follows the two columns row by row, as the fields are read on the screen, and ends with the
    // criteria, the search picture and the grid.
    setTabChain({Company_name, CP_num, CP_total_nums, Start_date, End_date, Months, Unit_price, Total_price, Capture_to_date,
           Capture_date, Capture_log, Late_fee, Capture_man, Underwrite_date, Search_company, chkSearch_date,
           Search_date, Image1, FG_TC});
}

void frmBAXF::buildFireTab(QWidget *page)
{
    dtXFSJRQ = datePicker(page, "dtXFSJRQ", 1470, 135, 1695);
    dtXFSJSJ = timePicker(page, "dtXFSJSJ", 4230, 135, 1455);
    // A list of fixed choices, still empty here; Form_Load fills it.
    cmbXFSJLX = comboBox(page, "cmbXFSJLX", 7230, 135, 1695);
    txtXXDZ = textBox(page, "txtXXDZ", 1470, 630, 4215);
    txtQRRY = textBox(page, "txtQRRY", 7230, 630, 1695);
    txtFSYY = textBox(page, "txtFSYY", 1470, 1070, 4215);
    txtJLR = textBox(page, "txtJLR", 7230, 1070, 1695);
    txtCLJG = textBox(page, "txtCLJG", 1470, 1470, 7455);
    txtXFBZ = textBox(page, "txtXFBZ", 1470, 1875, 7455);

    // Ten headings and eleven widths, column 0 being the narrow fixed one, so the id is column 10.
    // The grid's height is 2700 - 450 = 2250 twips.
    FG_XF = makeGrid(page, "FG_XF",
                     {"事件日期", "事件时间", "事件类型", "详细地址", "发生原因", "记录人", "处理结果", "确认人员", "备注",
                      "id"},
                     {240, 1230, 1425, 1500, 2535, 2220, 1500, 2730, 1500, 2820, 345},
                     QRect(30, 3195, 8925, 2700 - kGridShortening));
    for (int c : {1, 2, 3, 6, 8})
        FG_XF->setColAlignment(c, Qt::AlignCenter);
    FG_XF->setColHidden(kFireIdCol, true);

    using K = FieldKind;
    // The entries follow the grid's columns and not the screen: txtQRRY is eighth here though it
    // stands in the second row, beside the address.
    FieldTable fire(QStringLiteral("ba_xf"), FG_XF, kFireIdCol, {
        // widget      column  grid kind      caption
        {dtXFSJRQ,   "sjrq",  1,  K::Date,   "事件日期"},
        {dtXFSJSJ,   "sjsj",  2,  K::Date,   "事件时间"},
        {cmbXFSJLX,  "sjlx",  3,  K::Choice, "事件类型"},
        {txtXXDZ,    "xxdz",  4,  K::Text,   "详细地址"},
        {txtFSYY,    "fsyy",  5,  K::Text,   "发生原因"},
        {txtJLR,     "jlr",   6,  K::Text,   "记 录 人"},
        {txtCLJG,    "cljg",  7,  K::Text,   "处理结果"},
        {txtQRRY,    "qrry",  8,  K::Text,   "确认人员"},
        {txtXFBZ,    "bz",    9,  K::Text,   "备    注"},
    });
    fire.first = dtXFSJRQ;
    // Captions stand left of their fields, in three columns.
    const int labelLeft[] = {270, 3270, 6150, 270, 270, 6150, 270, 6150, 270};
    // Read by the index of fire.fields, so the jumps are meant: entry 7 belongs to txtQRRY and
    // leads back to 660, which is the field's top of 630 plus 30. Both arrays need one number for
    // each of the nine fields.
    const int labelTop[] = {165, 165, 165, 660, 1100, 1100, 1500, 660, 1905};
    for (int i = 0; i < fire.fields.size(); ++i)
        caption(page, fire.fields[i].caption, labelLeft[i], labelTop[i], fire.fields[i].widget);
    setFieldTable(2, std::move(fire));

    Frame1_2 = new QGroupBox(QStringLiteral("查询"), page);
    Frame1_2->setObjectName(QStringLiteral("Frame1_2"));
    Frame1_2->setFont(songti(10.5));
    Frame1_2->setGeometry(twipsRect(30, 2310, 8925, 855));
    Text3 = textBox(Frame1_2, "Text3", 1320, 367, 2055);
    useKeyText(Text3);
    DTPicker6 = datePicker(Frame1_2, "DTPicker6", 5400, 367, 1815);
    chkDTPicker6 = dateSwitch(Frame1_2, "chkDTPicker6", DTPicker6, 5400 - 255, 367);
    caption(Frame1_2, QStringLiteral("记录人"), 300, 397, Text3);
    caption(Frame1_2, QStringLiteral("事件日期"), 4200, 397, DTPicker6);
    Label33 = SearchPicture::place(Frame1_2, "Label33", 7560, 360, 690, 315, 300);

    // Goes by the places on the screen, so txtQRRY comes right after txtXXDZ here, unlike in the
    // field table.
    setTabChain({dtXFSJRQ, dtXFSJSJ, cmbXFSJLX, txtXXDZ, txtQRRY, txtFSYY, txtJLR, txtCLJG, txtXFBZ, Text3, chkDTPicker6,
           DTPicker6, Label33, FG_XF});
}

SearchPicture *frmBAXF::searchPicture(int tab) const
{
    // The numbers are those of the addTab order. Any other number gives a null pointer, which a
    // caller has to allow for.
    switch (tab) {
    case 0:
        return Label25;
    case 1:
        return Image1;
    case 2:
        return Label33;
    default:
        return nullptr;
    }
}

// Fills the grids and lists first and sets the state of fields and buttons afterwards, as the
// first records can be shown only once the grids have rows.
void frmBAXF::Form_Load()
{
    BATab->setTab(0);
    centreOnMainWindow();

    // Each list as the database returns it; record columns 1 on go to grid
    // columns 1 on, the id to the hidden last column.
    const auto fill = [this](int tab) {
        Grid *grid = tabGrid(tab);
        // Cuts the grid down to its heading row, so a repeated load does not add to old rows. If
        // the query does not open, the grid stays with the heading alone.
        grid->setRowCount(1);
        // The columns come in the order of the database table, and idFirstColumns() maps them by
        // position. The table must therefore keep the id first and the others in the order of the
        // grid; a column inserted between them would shift the rest.
        RecordsetPtr rs = OpenRs(QStringLiteral("select * from ") + fieldTable(tab).table);
        if (rs->isOpen())
            grid->fillFromRecordset(*rs, idFirstColumns(tab));
    };
    fill(0);

    // The customers of both pickers: the name shown, the id kept with it.
    Company_name->clear();
    // Both lists are emptied before the query, so loading again does not double the customers, and
    // a query that does not open leaves them empty.
    Search_company->clear();
    // Distinct applies to id and name together, so two customers of the same name both stay in the
    // list, each with its own id.
    RecordsetPtr customers = OpenRs(QStringLiteral("select distinct id,zwmc from kg_kh"));
    if (customers->isOpen())
        for (int r = 0; r < customers->rowCount(); ++r) {
            // A customer without a name still gets an entry, with an empty text, and keeps the id.
            const QVariant name = customers->cell(r, 1);
            const QString text = name.isNull() ? QString() : name.toString();
            Company_name->addItem(text, customers->cell(r, 0));
            Search_company->addItem(text, customers->cell(r, 0));
        }
    for (QComboBox *box : {Company_name, Search_company}) {
        // Adding the first item to an empty box makes Qt select it. The selection and the text are
        // cleared, so that neither the record nor the search starts with a customer nobody chose.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }

    fill(1);
    fill(2);

    // The event types must be in the list before Show_first() turns to the third tab, whose type
    // field takes its value from these choices.
    fillList(cmbXFSJLX, firstColumn(Get_Csz(9), true));

    // One right for each tab, in tab order: 22 for tab 0, 23 for tab 1, 24 for tab 2. They are
    // read before applyLevels() runs.
    Tab_right = {Get_Qx(22, strCurUser), Get_Qx(23, strCurUser), Get_Qx(24, strCurUser)};

    // All three tabs get the same starting state, not only the one in front, since the user can
    // change tabs without another load.
    for (int t = 0; t < 3; ++t)
        Lock_fields(0, t);

    // The state with no edit under way: records can be added, changed or deleted, and there is
    // nothing yet to save or cancel.
    Toolbar1->Buttons(kAdd).setEnabled(true);
    Toolbar1->Buttons(kEdit).setEnabled(true);
    Toolbar1->Buttons(kDelete).setEnabled(true);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);

    for (int t = 0; t < 3; ++t)
        Show_first(t);
    allTabsSelectable();
    // Comes after the buttons have been switched on above; in the other order those lines would
    // overwrite whatever it sets on them.
    applyLevels();

    // Stands last, so printing is off in this window whatever the levels have set.
    Toolbar1->Buttons(kPrint).setEnabled(false);
}

} // namespace pelora
