/*
 * Builds a data window with three tabs and loads its first contents. For each tab a builder
 * creates the boxes, the grid, a search frame and a FieldTable that ties each box to a database
 * column and a grid column. The constructor registers the grids and connects the signals after
 * that, so the handlers it connects stay quiet while the pages are being made. Form_Load then
 * fills pickers and grids, locks the fields and shows each tab's first record. Tab numbers 0, 1
 * and 2 follow the addTab order and index the tables, grids and rights alike.
 */
#include "environment/frmHJGL.h"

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
#include <QMouseEvent>
#include <QStyle>

#include <functional>

using namespace platform;

namespace pelora {

namespace {

// Three pairs of caption and field a row; a row every 400 twips.
constexpr int kLabelX[3] = {90, 3180, 6270};
// Each field starts 1470 twips after its caption, and the columns repeat every 3090. A field of
// normal width ends at 1560 + 1450 = 3010, which leaves 170 before the next caption at 3180.
constexpr int kFieldX[3] = {1560, 4650, 7740};
constexpr int kFieldW = 1450;
// The grids end above the tab page's bottom edge.
constexpr int kGridBottom = 6450;
// Row 3, for example, lies at 150 + 3 * 400 = 1350. Captions are placed 30 lower than their boxes.
constexpr int rowY(int row) { return 150 + 400 * row; }
// A field that runs from its column to the right edge of `lastColumn`.
constexpr int spanW(int column, int lastColumn) { return kFieldX[lastColumn] + kFieldW - kFieldX[column]; }

// Runs an action on every mouse click that an enabled control receives.
class ClickWatcher : public QObject {
public:
    // The parent owns the watcher and deletes it with itself. The action must not use anything
    // that dies before the parent.
    ClickWatcher(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts on the release of the left button, so one click runs the action once. The enabled
        // test keeps a locked picker from changing the record on show.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isEnabled() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                m_action();
        }
        // The event is passed on, so the control still handles the click itself; the action has
        // run by then.
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

frmHJGL::frmHJGL(QWidget *parent) : DataWindow(parent)
{
    setObjectName(QStringLiteral("frmHJGL"));
    setWindowTitle(QStringLiteral("环境管理"));
    setFont(songti(9));
    // The toolbar is tall enough to show its captions under the pictures;
    // the tabs and the window grow by the same amount.
    setSizeTwips(9330, 8040);

    createToolbar(9330);
    createCancelButton();

    HJTab = new TabControl(this);
    HJTab->setObjectName(QStringLiteral("HJTab"));
    HJTab->setGeometry(twipsRect(0, 840, 9315, 7200));
    auto *areas = new QWidget;
    auto *greening = new QWidget;
    auto *agreements = new QWidget;
    HJTab->addTab(areas, QStringLiteral("卫生保洁信息"));
    HJTab->addTab(greening, QStringLiteral("绿化信息"));
    HJTab->addTab(agreements, QStringLiteral("清洁服务申请"));
    // The builders create the grids, boxes and search pictures that the lines below register and
    // connect, so they must run first.
    buildAreaTab(areas);
    buildGreeningTab(greening);
    buildAgreementTab(agreements);

    setTabControl(HJTab);
    setTabGrid(0, FG1, false);
    setTabGrid(1, FG2, false);
    setTabGrid(2, FG3, true);

    connect(FG1, &Grid::SelectionChanged, this, [this] { Row_selected(0); });
    connect(FG2, &Grid::SelectionChanged, this, [this] { Row_selected(1); });
    connect(FG3, &Grid::SelectionChanged, this, [this] { Row_selected(2); });
    connect(Label9, &SearchPicture::Click, this, &frmHJGL::Label9_Click);
    connect(Label21, &SearchPicture::Click, this, &frmHJGL::Label21_Click);
    connect(Image1, &SearchPicture::Click, this, &frmHJGL::Image1_Click);

    // A click on the owner's picker, on its text, its button or an entry of
    // its list, looks up the owner's room; a name typed and confirmed with
    // Enter is left as typed.
    activateOnChoiceOnly(Company_name);
    connect(Company_name, &QComboBox::activated, this, [this] { Company_name_Click(); });
    auto *ownerClicks = new ClickWatcher(Company_name, [this] { Company_name_Click(); });
    Company_name->installEventFilter(ownerClicks);
    // Clicks on the text go to the line edit inside the combo box and not to the box, so both need
    // the filter. lineEdit() is null on a combo box that cannot be typed in, so typedList has to
    // return an editable one.
    Company_name->lineEdit()->installEventFilter(ownerClicks);
    connect(Room_id, &QComboBox::activated, this, [this] { Room_id_Click(); });
    // Every change counts, the program's own too: showing a record fills the
    // computed boxes after the boxes they come from.
    connect(start_date, &QDateEdit::dateChanged, this, [this] { dates_Change(); });
    connect(end_date, &QDateEdit::dateChanged, this, [this] { dates_Change(); });
    // textChanged also fires when the program sets the text, which textEdited would not do; a
    // month count written by code therefore reaches total_Change as well.
    connect(months, &QLineEdit::textChanged, this, [this] { total_Change(); });
    connect(per_price, &QLineEdit::textChanged, this, [this] { total_Change(); });
    connect(unit_price, &QLineEdit::textChanged, this, [this] { unit_price_Change(); });
}

// The steps build on each other: the FieldTable keeps pointers to the boxes and the grid, the
// captions are read from the table, and the tab chain names the search controls too. A box has to
// exist before any step that takes its pointer.
void frmHJGL::buildAreaTab(QWidget *page)
{
    txtBJQY = textBox(page, "txtBJQY", kFieldX[0], rowY(0), kFieldW);
    cmbQYLX = comboBox(page, "cmbQYLX", kFieldX[1], rowY(0), kFieldW);
    dtBJRQ = datePicker(page, "dtBJRQ", kFieldX[2], rowY(0), kFieldW);
    txtFZR_BJ = textBox(page, "txtFZR_BJ", kFieldX[0], rowY(1), kFieldW);
    txtBJZQ = textBox(page, "txtBJZQ", kFieldX[1], rowY(1), kFieldW);
    dtKSSJ = datePicker(page, "dtKSSJ", kFieldX[2], rowY(1), kFieldW);
    dtWCSJ = datePicker(page, "dtWCSJ", kFieldX[0], rowY(2), kFieldW);
    // Runs from the second column to the right edge of the third: 7740 + 1450 - 4650 = 4540 twips.
    txtGWYQ = textBox(page, "txtGWYQ", kFieldX[1], rowY(2), spanW(1, 2));
    txtBZ_BJ = textBox(page, "txtBZ_BJ", kFieldX[0], rowY(3), spanW(0, 2));

    // There is one width more than there are captions, because the first width belongs to column
    // 0, which has no caption. The grid starts 120 twips under the search frame, which ends at
    // 2760 + 840 = 3600, and is 6450 - 3720 = 2730 high.
    FG1 = makeGrid(page, "FG1",
                   {"保洁区域", "保洁区域类型", "保洁日期", "负责人", "保洁周期", "开始时间", "结束时间", "岗位要求",
                    "备注", "id"},
                   {240, 2490, 2250, 1500, 1500, 1500, 1500, 1500, 1500, 2325, 1500},
                   QRect(120, 3720, 9060, kGridBottom - 3720));
    // With column 0 counted, the tenth caption "id" is column 10. It is hidden and not left out,
    // so each row still carries its record's id.
    FG1->setColHidden(10, true);

    using K = FieldKind;
    // The grid numbers must follow the caption order of FG1, and the order of the rows is also the
    // order the two label arrays below rely on.
    FieldTable areas(QStringLiteral("bh_bj"), FG1, kAreaIdCol, {
        // widget     column  grid kind      caption          limit
        {txtBJQY,   "bjmc",  1,  K::Text,   "保洁区域",       20},
        {cmbQYLX,   "bjlx",  2,  K::Choice, "保洁区域类型",   20},
        {dtBJRQ,    "bjrq",  3,  K::Date,   "保洁日期"},
        {txtFZR_BJ, "fzr",   4,  K::Text,   "负 责 人",       10},
        {txtBJZQ,   "bjzq",  5,  K::Text,   "保洁周期",       10},
        {dtKSSJ,    "kssj",  6,  K::Date,   "开始日期"},
        {dtWCSJ,    "jssj",  7,  K::Date,   "结束日期"},
        {txtGWYQ,   "gwyq",  8,  K::Text,   "岗位要求",       50},
        {txtBZ_BJ,  "bz",    9,  K::Text,   "备    注",       100},
    });
    areas.first = txtBJQY;
    // Another desk may save the same area name a moment before this one.
    areas.uniqueColumn = QStringLiteral("bjmc");
    areas.uniqueField = txtBJQY;
    areas.duplicateMessage = QStringLiteral("您输入的保洁区域名称已经存在!");
    // These two arrays run parallel to the table's nine rows: entry 7, txtGWYQ, stands in column 1
    // of row 2. A field added to the table needs an entry in both, or the loop reads past their
    // end.
    const int labelColumn[] = {0, 1, 2, 0, 1, 2, 0, 1, 0};
    const int labelRow[] = {0, 0, 0, 1, 1, 1, 2, 2, 3};
    for (int i = 0; i < areas.fields.size(); ++i)
        caption(page, areas.fields[i].caption, kLabelX[labelColumn[i]], rowY(labelRow[i]) + 30, areas.fields[i].widget);
    // The table is moved away here, so anything that reads or changes it has to come before.
    setFieldTable(0, std::move(areas));

    Frame2 = new QGroupBox(QStringLiteral("查询"), page);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(120, 2760, 9100, 840));
    Text1 = textBox(Frame2, "Text1", 1320, 330, 2400);
    useKeyText(Text1);
    caption(Frame2, QStringLiteral("保洁区域"), 135, 360, Text1);
    DTPicker1 = datePicker(Frame2, "DTPicker1", 5640, 330, 1600);
    DTPicker1Set = dateSwitch(Frame2, "DTPicker1Set", DTPicker1, 4080, 360, QStringLiteral("保洁日期"));
    Label9 = SearchPicture::place(Frame2, "Label9", 8160, 255);

    setTabChain({txtBJQY, cmbQYLX, dtBJRQ, txtFZR_BJ, txtBJZQ, dtKSSJ, dtWCSJ, txtGWYQ, txtBZ_BJ, Text1, DTPicker1Set,
           DTPicker1, Label9, FG1});
}

void frmHJGL::buildGreeningTab(QWidget *page)
{
    txtPZMC = textBox(page, "txtPZMC", kFieldX[0], rowY(0), kFieldW);
    txtSSQY = textBox(page, "txtSSQY", kFieldX[1], rowY(0), kFieldW);
    txtFZR_LH = textBox(page, "txtFZR_LH", kFieldX[2], rowY(0), kFieldW);
    txtZZDD = textBox(page, "txtZZDD", kFieldX[0], rowY(1), kFieldW);
    dtZZSJ = datePicker(page, "dtZZSJ", kFieldX[1], rowY(1), kFieldW);
    txtSFJG = textBox(page, "txtSFJG", kFieldX[2], rowY(1), kFieldW);
    dtSFSJ = datePicker(page, "dtSFSJ", kFieldX[0], rowY(2), kFieldW);
    txtJSJG = textBox(page, "txtJSJG", kFieldX[1], rowY(2), kFieldW);
    dtJSSJ = datePicker(page, "dtJSSJ", kFieldX[2], rowY(2), kFieldW);
    txtZYSX = textBox(page, "txtZYSX", kFieldX[0], rowY(3), spanW(0, 2));
    txtGZYQ = textBox(page, "txtGZYQ", kFieldX[0], rowY(4), spanW(0, 2));
    txtBZ_LH = textBox(page, "txtBZ_LH", kFieldX[0], rowY(5), spanW(0, 2));

    FG2 = makeGrid(page, "FG2",
                   {"品种名称", "所属区域", "负责人", "种植地点", "种植时间", "施肥间隔", "施肥时间", "浇水间隔",
                    "浇水时间", "注意事项", "工作要求", "备注", "id"},
                   {240, 2055, 1935, 1365, 1950, 1020, 1485, 1215, 1950, 1350, 2055, 2145, 2295, 1020},
                   QRect(120, 4170, 9060, kGridBottom - 4170));
    FG2->setColHidden(13, true);

    using K = FieldKind;
    FieldTable greening(QStringLiteral("bh_lh"), FG2, kGreeningIdCol, {
        // widget     column  grid kind     caption       limit
        {txtPZMC,   "mc",    1,  K::Text,  "品种名称",    20},
        {txtSSQY,   "qy",    2,  K::Text,  "所属区域",    20},
        {txtFZR_LH, "fzr",   3,  K::Text,  "负 责 人",    10},
        {txtZZDD,   "zzdd",  4,  K::Text,  "种植地点",    20},
        {dtZZSJ,    "zzrq",  5,  K::Date,  "种植时间"},
        {txtSFJG,   "sfjg",  6,  K::Text,  "施肥间隔",    10},
        {dtSFSJ,    "sfrq",  7,  K::Date,  "施肥时间"},
        {txtJSJG,   "jsjg",  8,  K::Text,  "浇水间隔",    10},
        {dtJSSJ,    "jsrq",  9,  K::Date,  "浇水时间"},
        {txtZYSX,   "zysx",  10, K::Text,  "注意事项",    50},
        {txtGZYQ,   "gzyq",  11, K::Text,  "工作要求",    50},
        {txtBZ_LH,  "bz",    12, K::Text,  "备    注",    100},
    });
    // No unique column is named for this table, unlike the other two, so it has no duplicate
    // message either.
    greening.first = txtPZMC;
    for (int i = 0; i < greening.fields.size(); ++i) {
        // The first nine fields stand three to a row, the last three each have a row of their own.
        // Field 4 lands in row 1, column 1; field 9 in row 3 and field 11 in row 5, both in column
        // 0.
        const int row = i < 9 ? i / 3 : i - 6;
        caption(page, greening.fields[i].caption, kLabelX[i < 9 ? i % 3 : 0], rowY(row) + 30, greening.fields[i].widget);
    }
    setFieldTable(1, std::move(greening));

    Frame1 = new QGroupBox(QStringLiteral("查询"), page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 3210, 9100, 840));
    Text2 = textBox(Frame1, "Text2", 1320, 330, 2400);
    Text3 = textBox(Frame1, "Text3", 5280, 330, 2400);
    for (QLineEdit *t : {Text2, Text3})
        useKeyText(t);
    caption(Frame1, QStringLiteral("品种名称"), 135, 360, Text2);
    caption(Frame1, QStringLiteral("所属区域"), 4080, 360, Text3);
    Label21 = SearchPicture::place(Frame1, "Label21", 8160, 255);

    setTabChain({txtPZMC, txtSSQY, txtFZR_LH, txtZZDD, dtZZSJ, txtSFJG, dtSFSJ, txtJSJG, dtJSSJ, txtZYSX, txtGZYQ,
           txtBZ_LH, Text2, Text3, Label21, FG2});
}

void frmHJGL::buildAgreementTab(QWidget *page)
{
    Company_name = typedList(page, "Company_name", kFieldX[0], rowY(0), spanW(0, 1));
    Room_id = comboBox(page, "Room_id", kFieldX[2], rowY(0), kFieldW);
    service_content = textBox(page, "service_content", kFieldX[0], rowY(1), spanW(0, 2));
    area = numberBox(page, "area", kFieldX[0], rowY(2), kFieldW);
    // Narrower than the usual 1450, as is months, to leave room for the words that follow the box.
    unit_price = numberBox(page, "unit_price", kFieldX[1], rowY(2), 1000);
    start_date = datePicker(page, "start_date", kFieldX[0], rowY(3), kFieldW);
    end_date = datePicker(page, "end_date", kFieldX[1], rowY(3), kFieldW);
    months = numberBox(page, "months", kFieldX[2], rowY(3), 1000);
    per_price = numberBox(page, "per_price", kFieldX[0], rowY(4), kFieldW);
    total_price = numberBox(page, "total_price", kFieldX[1], rowY(4), kFieldW);
    late_fee = numberBox(page, "late_fee", kFieldX[2], rowY(4), kFieldW);
    capture_date = datePicker(page, "capture_date", kFieldX[0], rowY(5), kFieldW);
    capture_man = textBox(page, "capture_man", kFieldX[1], rowY(5), kFieldW);
    underwrite_date = datePicker(page, "underwrite_date", kFieldX[2], rowY(5), kFieldW);
    capture_log = textBox(page, "capture_log", kFieldX[0], rowY(6), spanW(0, 2));

    FG3 = makeGrid(page, "FG3",
                   {"委托业主", "房号", "服务内容", "服务面积", "每平方米每月单价", "服务开始日期", "服务结束日期",
                    "服务月数", "每月价格", "总价", "缴费日期", "缴费情况", "滞纳金", "缴费人", "协议签定日期",
                    "Q_ID"},
                   {240, 2895, 1020, 3030, 1020, 1785, 1395, 1395, 1020, 1020, 1020, 1335, 4005, 1020, 1020, 1380,
                    1020},
                   QRect(120, 4560, 9060, kGridBottom - 4560));
    FG3->setColHidden(16, true);

    using K = FieldKind;
    // The order matters beyond the grid: the dates stand before months, and unit_price before
    // per_price and total_price. Filling the earlier boxes sets off the change handlers, and the
    // stored figure written afterwards replaces what they computed. With a computed box placed
    // first, showing a record could leave a recalculated figure in it.
    FieldTable agreements(QStringLiteral("qj_fw"), FG3, kAgreementIdCol, {
        // widget           column             grid kind      caption             limit decimals
        {Company_name,    "Company_name",    1,  K::Text,   "委托业主",          50},
        {Room_id,         "Room_ID",         2,  K::Choice, "房号",              10},
        {service_content, "Service_content", 3,  K::Text,   "服务内容",          1000},
        {area,            "Service_area",    4,  K::Number, "服务面积(平方米)",  10, 2},
        {unit_price,      "Unit_price",      5,  K::Number, "单价(元)",          8,  2},
        {start_date,      "Start_date",      6,  K::Date,   "服务开始日期"},
        {end_date,        "End_date",        7,  K::Date,   "服务结束日期"},
        {months,          "Months",          8,  K::Number, "共",                10, 2},
        {per_price,       "Per_price",       9,  K::Number, "每月价格(元)",      8,  2},
        {total_price,     "Total_price",     10, K::Number, "总价(元)",          8,  2},
        {capture_date,    "Capture_date",    11, K::Date,   "缴费日期"},
        {capture_log,     "Capture_log",     12, K::Text,   "缴费情况",          1000},
        {late_fee,        "Late_fee",        13, K::Number, "滞纳金(元)",        8,  2},
        {capture_man,     "Capture_man",     14, K::Text,   "缴费人",            10},
        {underwrite_date, "Underwrite_date", 15, K::Date,   "协议签定日期"},
    });
    // The key column has its own name in this table; the other two tabs leave idColumn at its
    // default.
    agreements.idColumn = QStringLiteral("Q_ID");
    agreements.first = Company_name;
    // The amounts are kept as the boxes show them, an empty box as empty
    // text: the columns hold the figures' text, and a computed total of
    // "-500" or "12.375" is stored exactly as the user saw it.
    const std::pair<QLineEdit *, const char16_t *> amounts[] = {
        {area, u"服务面积"}, {unit_price, u"每平方米每月单价"}, {months, u"服务月数"},
        {per_price, u"每月价格"}, {total_price, u"总价"}, {late_fee, u"滞纳金"}};
    for (const auto &[box, name] : amounts) {
        // A reference into the table, so these settings last; they have to be made before the
        // table is moved.
        Field &f = agreements.field(box);
        // Gives the amount a name that differs from its caption where the caption says too little:
        // the caption of months is just "共".
        f.name = QString::fromUtf16(name);
        f.initial = QStringLiteral("0");
        // Reads the box when the function is called, not now. The capture is written as box = box
        // because a structured binding cannot be captured by plain name before C++20, and it
        // copies the pointer, which outlives the loop.
        f.stored = [box = box] { return textValue(trimmed(box)); };
    }
    // One agreement a customer: another desk may save the same owner first.
    agreements.uniqueColumn = QStringLiteral("Company_name");
    agreements.uniqueField = Company_name;
    agreements.duplicateMessage = QStringLiteral("您输入的委托业主已经存在!");

    // Column and row are given for each box because the table's order is not the order on the
    // page: capture_log comes before late_fee there but stands in the last row here.
    const std::tuple<QWidget *, int, int> captionAt[] = {
        {Company_name, 0, 0}, {Room_id, 2, 0},     {service_content, 0, 1}, {area, 0, 2},
        {unit_price, 1, 2},   {start_date, 0, 3},  {end_date, 1, 3},        {months, 2, 3},
        {per_price, 0, 4},    {total_price, 1, 4}, {late_fee, 2, 4},        {capture_date, 0, 5},
        {capture_man, 1, 5},  {underwrite_date, 2, 5}, {capture_log, 0, 6}};
    for (const auto &[box, column, row] : captionAt) {
        // "共" stands right before its box.
        const int x = box == months ? kFieldX[2] - 300 : kLabelX[column];
        caption(page, agreements.field(box).caption, x, rowY(row) + 30, box);
    }
    auto *perArea = new QLabel(QStringLiteral("(每平方米每月)"), page);
    perArea->adjustSize();
    // The box is 1000 wide and so ends at 5650; the words begin 45 further on, at 5695, level with
    // the captions of row 2.
    perArea->move(twipsToPixelsX(kFieldX[1] + 1000 + 45), twipsToPixelsY(rowY(2) + 30));
    auto *monthUnit = new QLabel(QStringLiteral("个月"), page);
    monthUnit->adjustSize();
    monthUnit->move(twipsToPixelsX(kFieldX[2] + 1000 + 45), twipsToPixelsY(rowY(3) + 30));
    // A screen reader hears the words after these boxes too.
    months->setAccessibleName(QStringLiteral("服务月数(个月)"));
    unit_price->setAccessibleName(QStringLiteral("单价(元)(每平方米每月)"));
    setFieldTable(2, std::move(agreements));

    Frame3 = new QGroupBox(QStringLiteral("查询"), page);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setGeometry(twipsRect(120, 3600, 9100, 840));
    Search_company = typedList(Frame3, "Search_company", 1320, 330, 2600);
    useListKeyText(Search_company);
    caption(Frame3, QStringLiteral("委托业主"), 135, 360, Search_company);
    search_date = datePicker(Frame3, "search_date", 6000, 330, 1600);
    search_dateSet = dateSwitch(Frame3, "search_dateSet", search_date, 4140, 360, QStringLiteral("协议签定日期"));
    Image1 = SearchPicture::place(Frame3, "Image1", 8160, 255);

    // Follows the rows on the page and not the field table, so late_fee comes right after
    // total_price. The switch of the search date stands before its picker, and the grid comes
    // last.
    setTabChain({Company_name, Room_id, service_content, area, unit_price, start_date, end_date, months, per_price,
           total_price, late_fee, capture_date, capture_man, underwrite_date, capture_log, Search_company,
           search_dateSet, search_date, Image1, FG3});
}

// The numbers must match the order of the pages in the constructor; any other number gives null.
SearchPicture *frmHJGL::searchPicture(int tab) const
{
    switch (tab) {
    case 0:
        return Label9;
    case 1:
        return Label21;
    case 2:
        return Image1;
    default:
        return nullptr;
    }
}

// The order counts: the pickers get their entries and the grids their rows before Show_first puts
// records into the boxes, and the fields are locked before that as well. The Print button is
// settled last.
void frmHJGL::Form_Load()
{
    HJTab->setTab(0);
    centreOnMainWindow();

    fillList(Room_id, firstColumn(OpenRs(QStringLiteral("select distinct fjh from fc_cc "))));

    // The owner pickers show the customers' Chinese names.
    QStringList customers;
    // distinct applies to id and name together, so two customers with the same name give two rows.
    RecordsetPtr kh = OpenRs(QStringLiteral("select distinct id,zwmc from kg_kh"));
    if (kh->isOpen())
        for (int r = 0; r < kh->rowCount(); ++r) {
            const QVariant name = kh->cell(r, 1);
            // A customer without a name still gives an entry, an empty one. If the query failed,
            // both owner pickers are filled from an empty list.
            customers << (name.isNull() ? QString() : name.toString());
        }
    fillList(Company_name, customers);
    fillList(Search_company, customers);

    // Indexed by tab. The order decides which record a tab starts with: the highest id on the
    // first two, the first owner's earliest signing date on the third.
    const char *const lists[] = {
        "select * from bh_bj order by id desc",
        "select * from bh_lh order by id desc",
        "select * from qj_fw order by company_name,Underwrite_date",
    };
    for (int tab = 0; tab < 3; ++tab) {
        Grid *grid = tabGrid(tab);
        // Leaves the headings alone, so a tab whose query fails shows an empty list and the other
        // tabs still load.
        grid->setRowCount(1);
        RecordsetPtr rs = OpenRs(QLatin1String(lists[tab]));
        if (rs->isOpen())
            grid->fillFromRecordset(*rs, idFirstColumns(tab));
    }

    fillList(cmbQYLX, firstColumn(Get_Csz(10), true));

    // One right a tab, in page order; a new page needs its entry at the same position.
    Tab_right = {Get_Qx(25, strCurUser), Get_Qx(26, strCurUser), Get_Qx(27, strCurUser)};

    for (int tab = 0; tab < 3; ++tab)
        Lock_fields(0, tab);

    Toolbar1->Buttons(kAdd).setEnabled(true);
    Toolbar1->Buttons(kEdit).setEnabled(true);
    Toolbar1->Buttons(kDelete).setEnabled(true);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
    Toolbar1->Buttons(kPrint).setVisible(false);

    for (int tab = 0; tab < 3; ++tab)
        Show_first(tab);
    allTabsSelectable();
    applyLevels();

    Toolbar1->Buttons(kPrint).setEnabled(false);
    // Settled again after applyLevels: Print starts disabled and can be seen on tab 2 alone. The
    // load selected tab 0, so it stays hidden unless the tab has changed since.
    Toolbar1->Buttons(kPrint).setVisible(HJTab->Tab() == 2);
}

} // namespace pelora
