#include "engineering/frmgsgl.h"
#include "engineering/repairstore.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/com.h"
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

namespace pelora {

const QString frmgsgl::kCaption = QStringLiteral("工程设备");

namespace {

// Three pairs of caption and field a row; a row every 400 twips. Wide
// fields run in two halves of the page.
constexpr int kLabelX[3] = {90, 3120, 6150};
constexpr int kFieldX[3] = {1350, 4380, 7410};
constexpr int kFieldW = 1560;
constexpr int kHalfLabelX[2] = {90, 4620};
constexpr int kHalfFieldX[2] = {1350, 5880};
constexpr int kHalfW = 3090;
constexpr int rowY(int row) { return 120 + 400 * row; }
// A field from its column to the right edge of `lastColumn`.
constexpr int spanW(int column, int lastColumn) { return kFieldX[lastColumn] + kFieldW - kFieldX[column]; }

QGroupBox *searchFrame(QWidget *page, const char *name, int top, int height)
{
    auto *f = new QGroupBox(QStringLiteral(" 查询 "), page);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(twipsRect(60, top, 9000, height));
    return f;
}

// A date range of a search panel: "从" and "到" with a picker each, named
// for a screen reader by what they bound.
std::pair<QDateEdit *, QDateEdit *> dateRange(QGroupBox *frame, const char *from, const char *to, const QString &what,
                                              int left, int top)
{
    QDateEdit *f = datePicker(frame, from, left + 300, top, 1500);
    QDateEdit *t = datePicker(frame, to, left + 2250, top, 1500);
    auto *l1 = new QLabel(QStringLiteral("从"), frame);
    l1->adjustSize();
    l1->move(twipsToPixelsX(left), twipsToPixelsY(top + 30));
    l1->setBuddy(f);
    auto *l2 = new QLabel(QStringLiteral("到"), frame);
    l2->adjustSize();
    l2->move(twipsToPixelsX(left + 1950), twipsToPixelsY(top + 30));
    l2->setBuddy(t);
    f->setAccessibleName(what + QStringLiteral("从"));
    t->setAccessibleName(what + QStringLiteral("到"));
    return {f, t};
}

// Every text the insert writes goes in as typed, blanks included; the
// update trims all but the columns the caller names.
void typedOnInsert(FieldTable &t)
{
    for (Field &f : t.fields)
        if (f.kind == FieldKind::Text || f.kind == FieldKind::Choice)
            f.typedOnInsert = true;
}

} // namespace

void frmgsgl::captions(QWidget *page, const FieldTable &t, std::initializer_list<std::pair<int, int>> places)
{
    int i = 0;
    for (const auto &[column, row] : places) {
        const Field &f = t.fields.at(i++);
        caption(page, f.caption, kLabelX[column], rowY(row) + 30, f.widget);
    }
}

frmgsgl *frmgsgl::create()
{
    auto w = std::make_unique<frmgsgl>();
    return w->rptdetail ? w.release() : nullptr;
}

frmgsgl::frmgsgl(QWidget *parent) : DataWindow(parent)
{
    setObjectName(QStringLiteral("frmgsgl"));
    setWindowTitle(kCaption);
    setFont(songti(10.5));
    setSizeTwips(kWidth, kHeight);

    createToolbar(kWidth, kToolbarHeight);
    createCancelButton();

    // The report control comes with the window, though nothing here uses
    // it: where the report library is not registered the window cannot be
    // made (create() then gives nothing, the reason shown).
    rptdetail.reset(com::ControlSite::placeOrShowError(QStringLiteral("Vellium.Report"), this,
                                                       QStringLiteral("rptdetail")));
    if (rptdetail)
        if (auto *placed = qobject_cast<QWidget *>(rptdetail->dispatch().object()))
            placed->hide();

    stbSB = new TabControl(this);
    stbSB->setObjectName(QStringLiteral("stbSB"));
    stbSB->setGeometry(twipsRect(0, kTabsTop, 9135, kTabsHeight));
    QWidget *pages[5];
    const char16_t *titles[] = {u"设备档案", u"保养计划", u"保养记录", u"维修申请", u"维修日志"};
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget;
        stbSB->addTab(pages[i], QString::fromUtf16(titles[i]));
    }
    buildEquipmentTab(pages[0]);
    buildPlanTab(pages[1]);
    buildRecordTab(pages[2]);
    buildRequestTab(pages[3]);
    buildLogTab(pages[4]);
    fitGridsToPage(stbSB, kTabsHeight, {GD1, GD2, GD3, GD4, GD5});

    setTabControl(stbSB);
    Grid *grids[] = {GD1, GD2, GD3, GD4, GD5};
    for (int tab = 0; tab < 5; ++tab) {
        // The print button shows on every tab (on the plans' it stays off).
        setTabGrid(tab, grids[tab], true);
        connect(grids[tab], &Grid::SelectionChanged, this, [this] { Row_selected(currentTab()); });
        // A record read anew (an edit starting or ending unsaved) fills its
        // row as the load does, the columns no box shows included.
        fieldTable(tab).readRow =
            FieldTable::rowFromQuery(grids[tab], listQuery(tab) + QStringLiteral("where id=?"), queryColumns(tab));
    }
    // The searches' own inputs: typed text filtered, the type chosen only.
    for (QLineEdit *box : {Csbmc, Czcbh, Czcbh2, Csqdw, Czcbh4})
        useKeyText(box);
    makeChooseOnly(Csblx);
    connect(Image1, &SearchPicture::Click, this, &frmgsgl::Image1_Click);
    connect(Image2, &SearchPicture::Click, this, &frmgsgl::Image2_Click);
    connect(Image3, &SearchPicture::Click, this, &frmgsgl::Image3_Click);
    connect(Image4, &SearchPicture::Click, this, &frmgsgl::Image4_Click);

    buildDocumentView();
    // The view's frame is this window's Frame5: the name Frame3 it brings
    // is the request tab's search frame here.
    view->Frame->setObjectName(QStringLiteral("Frame5"));
}

frmgsgl::~frmgsgl() = default;

void frmgsgl::buildEquipmentTab(QWidget *page)
{
    cmbsblx = comboBox(page, "cmbsblx", kFieldX[0], rowY(0), kFieldW);
    txtsbmc = textBox(page, "txtsbmc", kFieldX[1], rowY(0), kFieldW);
    txtzcbh = textBox(page, "txtzcbh", kFieldX[2], rowY(0), kFieldW);
    txtsccj = textBox(page, "txtsccj", kFieldX[0], rowY(1), kFieldW);
    dtpccrq = datePicker(page, "dtpccrq", kFieldX[1], rowY(1), kFieldW);
    txtazwz = textBox(page, "txtazwz", kFieldX[2], rowY(1), kFieldW);
    DTPazrq = datePicker(page, "DTPazrq", kFieldX[0], rowY(2), kFieldW);
    txtyz = numberBox(page, "txtyz", kFieldX[1], rowY(2), kFieldW);
    txtzjnx = numberBox(page, "txtzjnx", kFieldX[2], rowY(2), kFieldW);
    txtbz = textBox(page, "txtbz", kFieldX[0], rowY(3), spanW(0, 1));

    GD1 = makeGrid(page, "GD1",
                   {"id", "设备类型", "设备名称", "资产编号", "使用部门", "生产厂家", "出厂日期", "安装位置",
                    "安装日期", "原值", "折旧年限", "备注"},
                   {240, 180, 1545, 1935, 1470, 1140, 1830, 1260, 2070, 1260, 1020, 1065, 3585},
                   QRect(60, 3510, 8985, 2325));
    GD1->setColHidden(kIdCol, true);
    // No field shows the department.
    GD1->setColHidden(5, true);

    using K = FieldKind;
    FieldTable equipment(QStringLiteral("gs_sb"), GD1, kIdCol, {
        // widget   column  grid kind       caption      limit decimals
        {cmbsblx, "sblx",  2,  K::Choice,  "设备类型"},
        {txtsbmc, "sbmc",  3,  K::Text,    "设备名称"},
        {txtzcbh, "zcbh",  4,  K::Text,    "资产编号"},
        {txtsccj, "sccj",  6,  K::Text,    "生产厂家"},
        {dtpccrq, "ccrq",  7,  K::Date,    "出厂日期"},
        {txtazwz, "azwz",  8,  K::Text,    "安装位置"},
        {DTPazrq, "azrq",  9,  K::Date,    "安装日期"},
        {txtyz,   "yz",    10, K::Number,  "原    值",  8, 2},
        {txtzjnx, "zjnx",  11, K::Number,  "折旧年限",  4, 2},
        {txtbz,   "bz",    12, K::Text,    "备    注"},
    });
    equipment.first = cmbsblx;
    typedOnInsert(equipment);
    // Other records name an item by its asset number as shown: it is
    // stored without blanks around it, or " A1" and "A1" would be two items
    // no one can tell apart.
    equipment.field(txtzcbh).typedOnInsert = false;
    equipment.field(txtyz).initial = QStringLiteral("0");
    equipment.field(txtzjnx).initial = QStringLiteral("1");
    // The figures keep the notation typed once stored (12.50 stays 12.50 in
    // the box and the row); the column still takes and limits their value.
    for (QLineEdit *box : {txtyz, txtzjnx}) {
        Field &f = equipment.field(box);
        f.stored = [box] {
            const QString typed = trimmed(box);
            return QVariant(typed.isEmpty() ? QStringLiteral("0") : typed);
        };
    }
    // Another desk may save the same asset number a moment before this one.
    equipment.uniqueColumn = QStringLiteral("zcbh");
    equipment.uniqueField = txtzcbh;
    equipment.duplicateMessage = QStringLiteral("您输入的资产编号已经存在!");
    // The item and its document, when the working copy holds one, are
    // written together; the department and a document not touched stay.
    equipment.insertBy = [this](const FieldTable::Statement &s) {
        DocumentStore(QStringLiteral("gs_sb")).insert(s, m_document.get());
    };
    equipment.updateBy = [this](int id, const FieldTable::Statement &s) {
        return DocumentStore(QStringLiteral("gs_sb")).update(id, s, m_document.get(), view ? view->shownDocument() : std::nullopt);
    };
    captions(page, equipment, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {0, 3}});
    setFieldTable(0, std::move(equipment));

    auto *lblNR = new QLabel(QStringLiteral("附属设备资料"), page);
    lblNR->setObjectName(QStringLiteral("lblNR"));
    lblNR->adjustSize();
    lblNR->move(twipsToPixelsX(kLabelX[2]), twipsToPixelsY(rowY(3) + 30));
    imgNR = new SearchPicture(page);
    imgNR->setObjectName(QStringLiteral("imgNR"));
    imgNR->setGeometry(twipsRect(kFieldX[2] + 300, rowY(3) - 60, 480, 420));
    imgNR->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(twipsToPixelsY(360)));
    imgNR->setToolTip(QStringLiteral("查看附属设备资料"));
    imgNR->setAccessibleName(QStringLiteral("附属设备资料"));

    Frame1 = searchFrame(page, "Frame1", 2520, 915);
    Csblx = comboBox(Frame1, "Csblx", 1020, 360, 1800);
    Csbmc = textBox(Frame1, "Csbmc", 3900, 360, 1800);
    Czcbh = textBox(Frame1, "Czcbh", 6780, 360, 1500);
    caption(Frame1, QStringLiteral("设备类型"), 120, 390, Csblx);
    caption(Frame1, QStringLiteral("设备名称"), 3000, 390, Csbmc);
    caption(Frame1, QStringLiteral("资产编号"), 5880, 390, Czcbh);
    Image1 = SearchPicture::place(Frame1, "Image1", 8400, 300);

    setTabChain({cmbsblx, txtsbmc, txtzcbh, txtsccj, dtpccrq, txtazwz, DTPazrq, txtyz, txtzjnx, txtbz, imgNR, Csblx,
                 Csbmc, Czcbh, Image1, GD1});
}

void frmgsgl::buildPlanTab(QWidget *page)
{
    txtbydw = textBox(page, "txtbydw", kFieldX[0], rowY(0), kFieldW);
    txtfzr = textBox(page, "txtfzr", kFieldX[1], rowY(0), kFieldW);
    txtbyr = textBox(page, "txtbyr", kFieldX[2], rowY(0), kFieldW);
    DTPksrq = datePicker(page, "DTPksrq", kFieldX[0], rowY(1), kFieldW);
    txtbyzq = textBox(page, "txtbyzq", kFieldX[1], rowY(1), kFieldW);
    txtzcbh1 = textBox(page, "txtzcbh1", kFieldX[2], rowY(1), kFieldW);
    txtbz1 = textBox(page, "txtbz1", kFieldX[0], rowY(2), spanW(0, 2));

    GD2 = makeGrid(page, "GD2",
                   {"id", "保养单位", "负责人", "保养人", "保养开始时间", "保养周期", "资产编号", "备注"},
                   {180, 480, 1575, 885, 840, 1350, 2700, 1485, 3720},
                   QRect(90, 1890, 8955, 3945));
    GD2->setColHidden(kIdCol, true);

    using K = FieldKind;
    FieldTable plans(QStringLiteral("gs_bj"), GD2, kIdCol, {
        // widget    column  grid kind     caption
        {txtbydw,  "bydw",  2,  K::Text,  "保养单位"},
        {txtfzr,   "fzr",   3,  K::Text,  "负 责 人"},
        {txtbyr,   "byr",   4,  K::Text,  "保养人"},
        {DTPksrq,  "ksrq",  5,  K::Date,  "开始日期"},
        {txtbyzq,  "byzq",  6,  K::Text,  "保养周期"},
        // The asset number is read second but shown after the cycle.
        {txtzcbh1, "zcbh",  7,  K::Text,  "资产编号"},
        {txtbz1,   "bz",    8,  K::Text,  "备    注"},
    });
    plans.first = txtbydw;
    typedOnInsert(plans);
    // The cycle and the remarks keep their blanks on an update too.
    plans.field(txtbyzq).typedOnUpdate = true;
    plans.field(txtbz1).typedOnUpdate = true;
    captions(page, plans, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}});
    setFieldTable(1, std::move(plans));

    setTabChain({txtbydw, txtfzr, txtbyr, DTPksrq, txtbyzq, txtzcbh1, txtbz1, GD2});
}

void frmgsgl::buildRecordTab(QWidget *page)
{
    txtzcbh2 = textBox(page, "txtzcbh2", kFieldX[0], rowY(0), kFieldW);
    txtbydw2 = textBox(page, "txtbydw2", kFieldX[1], rowY(0), kFieldW);
    txtbyr2 = textBox(page, "txtbyr2", kFieldX[2], rowY(0), kFieldW);
    DTPbyrq = datePicker(page, "DTPbyrq", kFieldX[0], rowY(1), kFieldW);
    txtbynr = textBox(page, "txtbynr", kFieldX[1], rowY(1), spanW(1, 2));
    txtbz2 = textBox(page, "txtbz2", kFieldX[0], rowY(2), spanW(0, 2));

    GD3 = makeGrid(page, "GD3",
                   {"id", "资产编号", "保养单位", "保养人", "保养日期", "保养内容", "备注"},
                   {240, 465, 1320, 1230, 765, 1320, 2565, 3450},
                   QRect(90, 2850, 8955, 2955));
    GD3->setColHidden(kIdCol, true);

    using K = FieldKind;
    FieldTable records(QStringLiteral("gs_br"), GD3, kIdCol, {
        // widget    column  grid kind     caption
        {txtzcbh2, "zcbh",  2,  K::Text,  "资产编号"},
        {txtbydw2, "bydw",  3,  K::Text,  "保养单位"},
        {txtbyr2,  "byr",   4,  K::Text,  "保养人"},
        {DTPbyrq,  "byrq",  5,  K::Date,  "保养日期"},
        {txtbynr,  "bynr",  6,  K::Text,  "保养内容"},
        {txtbz2,   "bz",    7,  K::Text,  "备注"},
    });
    records.first = txtzcbh2;
    typedOnInsert(records);
    // These boxes take every key as typed, Enter and the apostrophe too.
    for (QLineEdit *box : {txtbydw2, txtbyr2, txtbynr, txtbz2})
        records.field(box).ownKeys = true;
    captions(page, records, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}});
    setFieldTable(2, std::move(records));

    Frame2 = searchFrame(page, "Frame2", 1800, 945);
    Czcbh2 = textBox(Frame2, "Czcbh2", 1020, 390, 1800);
    caption(Frame2, QStringLiteral("资产编号"), 120, 420, Czcbh2);
    std::tie(CbyrqF, CbyrqT) = dateRange(Frame2, "CbyrqF", "CbyrqT", QStringLiteral("保养日期"), 3300, 390);
    Image2 = SearchPicture::place(Frame2, "Image2", 8400, 330);

    setTabChain({txtzcbh2, txtbydw2, txtbyr2, DTPbyrq, txtbynr, txtbz2, Czcbh2, CbyrqF, CbyrqT, Image2, GD3});
}

void frmgsgl::buildRequestTab(QWidget *page)
{
    txtsqdh = textBox(page, "txtsqdh", kFieldX[0], rowY(0), kFieldW);
    txtsqr = textBox(page, "txtsqr", kFieldX[1], rowY(0), kFieldW);
    TXTsqdw = textBox(page, "TXTsqdw", kFieldX[2], rowY(0), kFieldW);
    DTPsqrq = datePicker(page, "DTPsqrq", kFieldX[0], rowY(1), kFieldW);
    txtlxdh = textBox(page, "txtlxdh", kFieldX[1], rowY(1), kFieldW);
    txtsqyy = textBox(page, "txtsqyy", kFieldX[0], rowY(2), spanW(0, 2));
    txtbz3 = textBox(page, "txtbz3", kFieldX[0], rowY(3), spanW(0, 2));

    GD4 = makeGrid(page, "GD4",
                   {"id", "申请单号", "申请人", "申请业主", "申请日期", "申请原因", "联系电话", "备注"},
                   {240, 420, 1155, 750, 2130, 1260, 2565, 1350, 3240},
                   QRect(90, 2760, 8955, 3045));
    GD4->setColHidden(kIdCol, true);

    using K = FieldKind;
    FieldTable requests(QStringLiteral("gs_ws"), GD4, kIdCol, {
        // widget   column  grid kind     caption
        {txtsqdh, "sqdh",  2,  K::Text,  "申请单号"},
        {txtsqr,  "sqr",   3,  K::Text,  "申 请 人"},
        {TXTsqdw, "sqdw",  4,  K::Text,  "申请业主"},
        {DTPsqrq, "sqrq",  5,  K::Date,  "申请日期"},
        {txtsqyy, "sqyy",  6,  K::Text,  "申请原因"},
        {txtlxdh, "lxdh",  7,  K::Text,  "联系电话"},
        {txtbz3,  "bz",    8,  K::Text,  "备    注"},
    });
    requests.first = txtsqdh;
    typedOnInsert(requests);
    // Log entries name a request by its number as shown, so it is stored
    // without blanks around it, as the asset number is.
    requests.field(txtsqdh).typedOnInsert = false;
    // The remarks keep their blanks on an update too.
    requests.field(txtbz3).typedOnUpdate = true;
    // The messages call the applying owner the applying unit.
    requests.field(TXTsqdw).name = QStringLiteral("申请单位");
    requests.uniqueColumn = QStringLiteral("sqdh");
    requests.uniqueField = txtsqdh;
    requests.duplicateMessage = QStringLiteral("您输入的申请单号已经存在!");
    // A renumbering is refused while repair-log entries name the request.
    requests.updateBy = [](int id, const FieldTable::Statement &s) { return RepairStore().updateRequest(id, s); };
    captions(page, requests, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {1, 1}, {0, 3}});
    setFieldTable(3, std::move(requests));

    Frame3 = searchFrame(page, "Frame3", 1770, 945);
    Csqdw = textBox(Frame3, "Csqdw", 1020, 390, 1800);
    caption(Frame3, QStringLiteral("申请业主"), 120, 420, Csqdw);
    std::tie(CsqrqF, CsqrqT) = dateRange(Frame3, "CsqrqF", "CsqrqT", QStringLiteral("申请日期"), 3300, 390);
    Image3 = SearchPicture::place(Frame3, "Image3", 8400, 330);

    setTabChain({txtsqdh, txtsqr, TXTsqdw, DTPsqrq, txtlxdh, txtsqyy, txtbz3, Csqdw, CsqrqF, CsqrqT, Image3, GD4});
}

void frmgsgl::buildLogTab(QWidget *page)
{
    cmbwxsqdh = comboBox(page, "cmbwxsqdh", kFieldX[0], rowY(0), kFieldW);
    txtzcbh4 = textBox(page, "txtzcbh4", kFieldX[1], rowY(0), kFieldW);
    txtwxfzr = textBox(page, "txtwxfzr", kFieldX[2], rowY(0), kFieldW);
    txtfprs = numberBox(page, "txtfprs", kFieldX[0], rowY(1), kFieldW);
    DTPwxrq = datePicker(page, "DTPwxrq", kFieldX[1], rowY(1), kFieldW);
    cmbwxxz = comboBox(page, "cmbwxxz", kFieldX[2], rowY(1), kFieldW);
    DTPwcsj = datePicker(page, "DTPwcsj", kFieldX[0], rowY(2), kFieldW);
    txtwxf = numberBox(page, "txtwxf", kFieldX[1], rowY(2), kFieldW);
    cmbwxjg = comboBox(page, "cmbwxjg", kFieldX[2], rowY(2), kFieldW);
    txtbxyyfx = textBox(page, "txtbxyyfx", kHalfFieldX[0], rowY(3), kHalfW);
    txtgzyy = textBox(page, "txtgzyy", kHalfFieldX[1], rowY(3), kHalfW);
    txtwxnr = textBox(page, "txtwxnr", kHalfFieldX[0], rowY(4), kHalfW);
    txtfyms = textBox(page, "txtfyms", kHalfFieldX[1], rowY(4), kHalfW);
    txtwxfyy = textBox(page, "txtwxfyy", kHalfFieldX[0], rowY(5), kHalfW);
    txtbz4 = textBox(page, "txtbz4", kHalfFieldX[1], rowY(5), kHalfW);
    txtysr = textBox(page, "txtysr", kFieldX[0], rowY(6), kFieldW);

    GD5 = makeGrid(page, "GD5",
                   {"id", "维修申请单号", "资产编号", "维修负责人", "报修原因分析", "分派人数", "维修日期",
                    "维修性质", "故障原因", "维修内容", "完成日期", "维修费", "费用描述", "维修结果",
                    "未修复原因", "验收人", "备注"},
                   {240, 435, 1365, 1260, 1170, 2505, 1020, 1275, 1710, 2055, 2580, 1275, 1110, 2460, 1410, 2535,
                    900, 2835},
                   QRect(60, 3900, 8985, 1935));
    GD5->setColHidden(kIdCol, true);

    using K = FieldKind;
    FieldTable log(QStringLiteral("gs_wr"), GD5, kIdCol, {
        // widget     column    grid kind       caption          limit decimals
        {cmbwxsqdh, "wxsqdh",  2,  K::Choice,  "维修申请单号"},
        {txtzcbh4,  "zcbh",    3,  K::Text,    "资产编号"},
        {txtwxfzr,  "wxfzr",   4,  K::Text,    "维修负责人"},
        {txtbxyyfx, "bxyyfx",  5,  K::Text,    "报修原因分析"},
        {txtfprs,   "fprs",    6,  K::Number,  "分派  人数",    4},
        {DTPwxrq,   "wxrq",    7,  K::Date,    "维 修 日 期"},
        {cmbwxxz,   "wxxz",    8,  K::Choice,  "维 修 性 质"},
        {txtgzyy,   "gzyy",    9,  K::Text,    "故障原因"},
        {txtwxnr,   "wxnr",    10, K::Text,    "维修内容"},
        {DTPwcsj,   "wcrq",    11, K::Date,    "完 成 时 间"},
        {txtwxf,    "wxfy",    12, K::Number,  "维 修 费",      8, 2},
        {txtfyms,   "fyms",    13, K::Text,    "费 用 描 述"},
        {cmbwxjg,   "wxjg",    14, K::Choice,  "维修结果"},
        {txtwxfyy,  "wxfyy",   15, K::Text,    "未修复原因"},
        {txtysr,    "ysr",     16, K::Text,    "验 收 人"},
        {txtbz4,    "bz",      17, K::Text,    "备注"},
    });
    log.first = cmbwxsqdh;
    typedOnInsert(log);
    // The people assigned and the cost are kept as the figures typed (an
    // emptied box as empty text): as typed by the insert, trimmed by the
    // update.
    for (QLineEdit *box : {txtfprs, txtwxf}) {
        Field &f = log.field(box);
        f.typedOnInsert = true;
        f.stored = [box] { return textValue(trimmed(box)); };
    }
    log.field(txtfprs).initial = QStringLiteral("1");
    log.field(txtwxf).initial = QStringLiteral("0");
    // The work done keeps its blanks on an update too.
    log.field(txtwxnr).typedOnUpdate = true;
    // The entry must name a request that is there when it is written.
    log.insertBy = [](const FieldTable::Statement &s) { RepairStore().insertEntry(s); };
    log.updateBy = [](int id, const FieldTable::Statement &s) { return RepairStore().updateEntry(id, s); };
    const QWidget *grid3[] = {cmbwxsqdh, txtzcbh4, txtwxfzr, txtfprs, DTPwxrq, cmbwxxz, DTPwcsj, txtwxf, cmbwxjg};
    for (int i = 0; i < 9; ++i)
        caption(page, log.field(grid3[i]).caption, kLabelX[i % 3], rowY(i / 3) + 30, log.field(grid3[i]).widget);
    const std::pair<QLineEdit *, int> halves[] = {{txtbxyyfx, 0}, {txtgzyy, 1}, {txtwxnr, 0},
                                                  {txtfyms, 1},   {txtwxfyy, 0}, {txtbz4, 1}};
    int row = 3;
    for (const auto &[box, half] : halves) {
        caption(page, log.field(box).caption, kHalfLabelX[half], rowY(row) + 30, box);
        if (half == 1)
            ++row;
    }
    caption(page, log.field(txtysr).caption, kLabelX[0], rowY(6) + 30, txtysr);
    setFieldTable(4, std::move(log));

    Frame4 = searchFrame(page, "Frame4", 3000, 855);
    Czcbh4 = textBox(Frame4, "Czcbh4", 1020, 360, 1800);
    caption(Frame4, QStringLiteral("资产编号"), 120, 390, Czcbh4);
    std::tie(CwxrqF, CwxrqT) = dateRange(Frame4, "CwxrqF", "CwxrqT", QStringLiteral("维修日期"), 3300, 360);
    Image4 = SearchPicture::place(Frame4, "Image4", 8400, 300);

    setTabChain({cmbwxsqdh, txtzcbh4, txtwxfzr, txtfprs, DTPwxrq, cmbwxxz, DTPwcsj, txtwxf, cmbwxjg, txtbxyyfx,
                 txtgzyy, txtwxnr, txtfyms, txtwxfyy, txtbz4, txtysr, Czcbh4, CwxrqF, CwxrqT, Image4, GD5});
}

SearchPicture *frmgsgl::searchPicture(int tab) const
{
    switch (tab) {
    case 0:
        return Image1;
    case 2:
        return Image2;
    case 3:
        return Image3;
    case 4:
        return Image4;
    default:
        return nullptr;
    }
}

void frmgsgl::Form_Load()
{
    stbSB->setTab(0);
    centreOnScreen();

    Tab_right.clear();
    for (int code = 13; code <= 17; ++code)
        Tab_right << Get_Qx(code, strCurUser);

    // The lists first: a record shown below keeps its value in them even
    // when the value is no longer among their entries.
    const QStringList types = firstColumn(Get_Csz(0), true);
    fillList(cmbsblx, types);
    fillList(Csblx, types);
    fillList(cmbwxxz, firstColumn(Get_Csz(2), true));
    fillList(cmbwxjg, firstColumn(Get_Csz(3), true));

    for (int tab = 0; tab < 5; ++tab) {
        Grid *grid = tabGrid(tab);
        grid->setRowCount(1);
        RecordsetPtr rs = OpenRs(listQuery(tab));
        if (rs->isOpen())
            grid->fillFromRecordset(*rs, queryColumns(tab));
        Show_first(tab);
    }

    allTabsSelectable();
    applyLevels();
    // Hiding tab 0 makes the next tab current, whose switch sets the
    // buttons from its own grid: at load they follow the equipment grid.
    if (hasRows(0))
        viewStateWithRows();
    else
        viewStateWithoutRows();
    if (level(currentTab()) == 1)
        readOnlyRule();
    // Every tab's fields start locked; entering a tab locks them again.
    for (int tab = 0; tab < 5; ++tab)
        Lock_fields(0, tab);
    Toolbar1->Buttons(kPrint).setEnabled(false);
    for (QDateEdit *d : {CbyrqF, CbyrqT, CsqrqF, CsqrqT, CwxrqF, CwxrqT})
        d->setDate(QDate::currentDate());
}

} // namespace pelora
