#include "customers/frmKHGL.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/passwordstore.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/twips.h"
#include "platform/workbook.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>

#include <cmath>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;
using platform::ado::Transaction;

namespace pelora {

namespace {

// The hidden id column of each grid.
constexpr int kCustomerIdCol = 11;
constexpr int kLeaseIdCol = 19;
constexpr int kChecklistIdCol = 28;

// Lines of handed-over items a lease card has room for (rows 27 to 40).
constexpr int kCardItemRows = 14;

const QString kRoomMissing = QStringLiteral("您要租赁的房间不存在！");
const QString kCustomerMissing = QStringLiteral("您要添加的客户不存在!");
const QString kRoomRented = QStringLiteral("该房间已经被租赁！");
const QString kNotTheTenant = QStringLiteral("该房间号与委托业主不对应，请到租赁信息中查询！");

// The lease columns after kg_zl.* in the queries that fill FG2.
constexpr int kLeaseRoomId = 16;    // fc_cc.id, Null when the room is gone
constexpr int kLeaseCustomerId = 21; // kg_kh.id, Null when the customer is gone
const QString kLeaseLookups = QStringLiteral(
    "kg_zl.*, fc_cc.id as room_id, fc_cc.dlmc as room_dlmc, fc_cc.fjh as room_fjh, fc_cc.fjlx as room_fjlx, "
    "fc_cc.fjbz as room_fjbz, kg_kh.id as customer_id, kg_kh.zwmc as customer_zwmc");

// The checklist columns in grid order (grid column k is field k; ID first).
const QString kChecklistColumns = QStringLiteral(
    "ID,Owner,Location,RoomNum,UseType,Qiangmian,ChuangB,Tianhua,Skylight,DianQiCha,DianHCha,KongKai,LightBox,"
    "DaylightKai,DaylightGuan,TongDeng,SheDeng,Sprayer,SmokeSensor,Speaker,WindOuter,AirReturn,DoorKey,"
    "MaiboxKey,WaterB,ElectricB,CarpetColor,Other");

// A value as the grids and sheets show it: Null as empty text, blanks at
// both ends removed.
QString shown(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// A LIKE pattern that finds the text anywhere. % and _ keep their meaning;
// the backslash is the escape character of every search, so one typed is
// taken as itself on either database.
QString containing(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return u'%' + escaped + u'%';
}
const QString kLike = QStringLiteral(" like ? escape '\\'");

// The number at the start of a text, 0 when there is none.
double leadingNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// Plain decimal text with at most 15 significant digits: no exponent, no
// thousands separators, no trailing zeros (100 × 2.5 gives 250).
QString plainNumber(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    const double rounded = QString::number(value, 'g', 15).toDouble();
    const int exponent = int(std::floor(std::log10(std::fabs(rounded))));
    QString text = QString::number(rounded, 'f', std::max(0, 14 - exponent));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

SearchPicture *searchPicture(QWidget *parent, const char *name, int left, int top, QStyle *style)
{
    auto *p = new SearchPicture(parent);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(twipsRect(left, top, 480, 420));
    p->setPixmap(style->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(twipsToPixelsY(360)));
    p->setToolTip(QStringLiteral("查询"));
    return p;
}

Grid *makeGrid(QWidget *parent, const char *name, const QStringList &headers, const QList<int> &widths)
{
    auto *g = new Grid(parent);
    g->setObjectName(QLatin1String(name));
    g->setCols(int(headers.size()) + 1);
    for (int c = 1; c <= headers.size(); ++c)
        g->setCellAt(0, c, headers[c - 1]);
    for (int c = 0; c < widths.size(); ++c)
        g->setColWidthTwips(c, widths[c]);
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    g->setEditingMode(0);
    return g;
}

// The first field of every row, untrimmed, in the order returned.
QStringList firstColumn(const RecordsetPtr &rs)
{
    QStringList out;
    if (rs && rs->isOpen())
        for (int r = 0; r < rs->rowCount(); ++r)
            out << (rs->cell(r, 0).isNull() ? QString() : rs->cell(r, 0).toString());
    return out;
}

// A text the program shows in a list box, whether or not the list holds it.
void showText(QComboBox *box, const QString &text)
{
    const int i = text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(i);
    if (i < 0)
        box->setEditText(text);
}

void setFieldText(QWidget *field, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(field))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(field))
        showText(c, text);
}

int gridId(const Grid *grid, int column)
{
    return grid->CellAt(grid->CurrentRow(), column).trimmed().toInt();
}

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
    KGTab->setGeometry(twipsRect(0, 840, 9795, 7695));
    auto *customers = new QWidget;
    auto *leases = new QWidget;
    auto *checklists = new QWidget;
    KGTab->addTab(customers, QStringLiteral("客户信息"));
    KGTab->addTab(leases, QStringLiteral("租赁信息"));
    KGTab->addTab(checklists, QStringLiteral("入住清单"));
    buildCustomerTab(customers);
    buildLeaseTab(leases);
    buildChecklistTab(checklists);

    // The grids reach down to the foot of the page, whatever height the tab
    // bar takes.
    const int pageBottom = 7695 - pixelsToTwipsY(KGTab->tabBar()->sizeHint().height()) - 90;
    for (Grid *g : {FG1, FG2, FG3}) {
        const QRect r = g->geometry();
        const int top = pixelsToTwipsY(r.top());
        g->setGeometry(r.left(), r.top(), r.width(), twipsToPixelsY(std::max(600, pageBottom - top)));
    }

    setTabControl(KGTab);
    setTabGrid(0, FG1, false);
    setTabGrid(1, FG2, true);
    setTabGrid(2, FG3, true);

    connect(FG1, &Grid::SelectionChanged, this, [this] { Row_selected(0); });
    connect(FG2, &Grid::SelectionChanged, this, [this] { Row_selected(1); });
    connect(FG3, &Grid::SelectionChanged, this, [this] { Row_selected(2); });
    connect(Label30, &SearchPicture::Click, this, &frmKHGL::Label30_Click);
    connect(Label33, &SearchPicture::Click, this, &frmKHGL::Label33_Click);
    connect(Image1, &SearchPicture::Click, this, &frmKHGL::Image1_Click);
    connect(cmbDLMC, &QComboBox::activated, this, [this] { cmbDLMC_Click(); });
    connect(cmbKGMC, &QComboBox::activated, this, [this] { cmbKGMC_Click(); });
    connect(txtFJH, &QComboBox::activated, this, [this] { txtFJH_Click(); });
    connect(cmbKGMC2, &QComboBox::activated, this, [this] { cmbKGMC2_Click(); });
    connect(Text4, &QComboBox::activated, this, [this] { Text4_Click(); });
    connect(FG_WP, &Grid::EditKeyPress, this, &frmKHGL::FG_WP_EditKeyPress);
    connect(FG_WP, &Grid::GridMouseButton, this, &frmKHGL::FG_WP_GridMouseButton);
    connect(mnuAddLine, &QAction::triggered, this, &frmKHGL::Add_line);
    connect(mnuDeleteLine, &QAction::triggered, this, &frmKHGL::Delete_line);
}

void frmKHGL::buildCustomerTab(QWidget *page)
{
    const int labelX[3] = {120, 3300, 6480};
    const int fieldX[3] = {1260, 4260, 7440};
    const int rowY[5] = {150, 510, 870, 1230, 1590};

    txtQYMC_C = textBox(page, "txtQYMC_C", fieldX[0], rowY[0], 5040);
    txtQYMC_E = textBox(page, "txtQYMC_E", fieldX[0], rowY[1], 5040);
    txtQYXZ = textBox(page, "txtQYXZ", fieldX[2], rowY[0], 2100);
    txtZCZJ = textBox(page, "txtZCZJ", fieldX[2], rowY[1], 2100);
    txtFRDB = textBox(page, "txtFRDB", fieldX[0], rowY[2], 1800);
    txtLXR = textBox(page, "txtLXR", fieldX[1], rowY[2], 1800);
    txtDH = textBox(page, "txtDH", fieldX[2], rowY[2], 2100);
    txtCZ = textBox(page, "txtCZ", fieldX[0], rowY[3], 1800);
    txtMail = textBox(page, "txtMail", fieldX[1], rowY[3], 5280);
    txtJYFW = textBox(page, "txtJYFW", fieldX[0], rowY[4], 8280);

    caption(page, QStringLiteral("业主名称(中)"), labelX[0], rowY[0] + 30, txtQYMC_C);
    caption(page, QStringLiteral("业主名称(英)"), labelX[0], rowY[1] + 30, txtQYMC_E);
    caption(page, QStringLiteral("企业性质"), labelX[2], rowY[0] + 30, txtQYXZ);
    caption(page, QStringLiteral("注册资金"), labelX[2], rowY[1] + 30, txtZCZJ);
    caption(page, QStringLiteral("法人代表"), labelX[0], rowY[2] + 30, txtFRDB);
    caption(page, QStringLiteral("联系人"), labelX[1], rowY[2] + 30, txtLXR);
    caption(page, QStringLiteral("电话"), labelX[2], rowY[2] + 30, txtDH);
    caption(page, QStringLiteral("传真"), labelX[0], rowY[3] + 30, txtCZ);
    caption(page, QStringLiteral("电子邮件"), labelX[1], rowY[3] + 30, txtMail);
    caption(page, QStringLiteral("企业经营范围"), labelX[0], rowY[4] + 30, txtJYFW);

    for (QLineEdit *e : {txtQYMC_C, txtQYMC_E, txtQYXZ, txtZCZJ, txtJYFW, txtFRDB, txtLXR, txtDH, txtCZ, txtMail})
        useKeyText(e);
    limitTyping(txtZCZJ, 8);

    Frame1 = new QGroupBox(QStringLiteral("查询"), page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 2010, 9420, 720));
    Text1 = textBox(Frame1, "Text1", 1380, 270, 2700);
    Text2 = textBox(Frame1, "Text2", 5460, 270, 2700);
    caption(Frame1, QStringLiteral("业主名称(中)"), 180, 300, Text1);
    caption(Frame1, QStringLiteral("业主名称(英)"), 4260, 300, Text2);
    useKeyText(Text1);
    useKeyText(Text2);
    Label30 = searchPicture(Frame1, "Label30", 8640, 180, style());

    FG1 = makeGrid(page, "FG1",
                   {"业主名称（中）", "企业名称（英）", "业主性质", "注册资金", "企业经营范围", "法人代表", "联系人",
                    "电话", "传真", "电子邮件", "id"},
                   {240, 2850, 2415, 1500, 1500, 2910, 1500, 1500, 1680, 1740, 1995, 420});
    FG1->setGeometry(twipsRect(120, 2820, 9420, 4400));
    FG1->setColHidden(kCustomerIdCol, true);
    for (int c = 1; c <= 10; ++c)
        FG1->setColAlignment(c, (c == 1 || c == 2 || c == 5 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);

    QWidget *order[] = {txtQYMC_C, txtQYMC_E, txtQYXZ, txtZCZJ, txtFRDB, txtLXR, txtDH,
                        txtCZ,     txtMail,   txtJYFW, Text1,   Text2,   FG1};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmKHGL::buildLeaseTab(QWidget *page)
{
    const int labelX[2] = {120, 3360};
    const int fieldX[2] = {1140, 4380};
    const int fieldW = 2100;
    auto rowY = [](int row) { return 150 + 360 * row; };

    cmbKGMC = typedList(page, "cmbKGMC", fieldX[0], rowY(0), fieldW);
    dtKSSJ = new QDateEdit(page);
    dtKSSJ->setObjectName(QStringLiteral("dtKSSJ"));
    dtKSSJ->setGeometry(twipsRect(fieldX[1], rowY(0), fieldW, 300));
    dtKSSJ->setCalendarPopup(true);
    dtKSSJ->setDisplayFormat(kDateFormat);
    dtKSSJ->setDate(QDate::currentDate());
    cmbDLMC = comboBox(page, "cmbDLMC", fieldX[0], rowY(1), fieldW);
    txtFJH = comboBox(page, "txtFJH", fieldX[1], rowY(1), fieldW);
    cmbFJLX = textBox(page, "cmbFJLX", fieldX[0], rowY(2), fieldW);
    cmbFJBZ = textBox(page, "cmbFJBZ", fieldX[1], rowY(2), fieldW);
    Xian = numberBox(page, "Xian", fieldX[0], rowY(3), fieldW);
    txtZYMJ = numberBox(page, "txtZYMJ", fieldX[1], rowY(3), fieldW);
    txtDJ = numberBox(page, "txtDJ", fieldX[0], rowY(4), fieldW);
    txtWYGLF = numberBox(page, "txtWYGLF", fieldX[1], rowY(4), fieldW);
    txtSBDS = numberBox(page, "txtSBDS", fieldX[0], rowY(5), fieldW);
    txtDBDS = numberBox(page, "txtDBDS", fieldX[1], rowY(5), fieldW);
    txtQBDS = numberBox(page, "txtQBDS", fieldX[0], rowY(6), fieldW);
    txtKHDB = textBox(page, "txtKHDB", fieldX[1], rowY(6), fieldW);
    txtJBR = textBox(page, "txtJBR", fieldX[0], rowY(7), fieldW);
    txtMZQK = textBox(page, "txtMZQK", fieldX[1], rowY(7), fieldW);
    txtTBTJ = textBox(page, "txtTBTJ", fieldX[0], rowY(8), fieldX[1] + fieldW - fieldX[0]);
    txtBZ = textBox(page, "txtBZ", fieldX[0], rowY(9), fieldX[1] + fieldW - fieldX[0]);

    caption(page, QStringLiteral("业主名称"), labelX[0], rowY(0) + 30, cmbKGMC);
    caption(page, QStringLiteral("开始时间"), labelX[1], rowY(0) + 30, dtKSSJ);
    caption(page, QStringLiteral("大楼名称"), labelX[0], rowY(1) + 30, cmbDLMC);
    caption(page, QStringLiteral("房间号"), labelX[1], rowY(1) + 30, txtFJH);
    caption(page, QStringLiteral("房间类型"), labelX[0], rowY(2) + 30, cmbFJLX);
    caption(page, QStringLiteral("房间标准"), labelX[1], rowY(2) + 30, cmbFJBZ);
    caption(page, QStringLiteral("期限（月）"), labelX[0], rowY(3) + 30, Xian);
    caption(page, QStringLiteral("租用面积"), labelX[1], rowY(3) + 30, txtZYMJ);
    caption(page, QStringLiteral("单价"), labelX[0], rowY(4) + 30, txtDJ);
    caption(page, QStringLiteral("物业管理费"), labelX[1], rowY(4) + 30, txtWYGLF);
    caption(page, QStringLiteral("水表读数"), labelX[0], rowY(5) + 30, txtSBDS);
    caption(page, QStringLiteral("电表读数"), labelX[1], rowY(5) + 30, txtDBDS);
    caption(page, QStringLiteral("煤气读数"), labelX[0], rowY(6) + 30, txtQBDS);
    caption(page, QStringLiteral("客户代表"), labelX[1], rowY(6) + 30, txtKHDB);
    caption(page, QStringLiteral("经办人"), labelX[0], rowY(7) + 30, txtJBR);
    caption(page, QStringLiteral("免租情况"), labelX[1], rowY(7) + 30, txtMZQK);
    caption(page, QStringLiteral("特别条件"), labelX[0], rowY(8) + 30, txtTBTJ);
    caption(page, QStringLiteral("备   注"), labelX[0], rowY(9) + 30, txtBZ);

    makeChooseOnly(cmbDLMC);
    makeChooseOnly(txtFJH);
    useListKeyText(cmbKGMC);
    activateOnChoiceOnly(cmbKGMC);
    for (QLineEdit *e : {cmbFJLX, cmbFJBZ, txtKHDB, txtJBR, txtBZ, txtMZQK, txtTBTJ})
        useKeyText(e);
    useKeyNum(Xian, QStringLiteral("DBL"), 1);
    for (QLineEdit *e : {txtZYMJ, txtDJ, txtWYGLF, txtSBDS, txtDBDS, txtQBDS}) {
        limitTyping(e, 8);
        useKeyNum(e, QStringLiteral("DBL"), 2);
    }

    FG_WP = makeGrid(page, "FG_WP", {"物品名称", "数量", ""}, {315, 1515, 840, 1020});
    FG_WP->setGeometry(twipsRect(6750, 150, 2790, 3540));
    FG_WP->setColHidden(3, true);
    FG_WP->setColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    FG_WP->setColAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    mnuLines = new QMenu(this);
    mnuLines->setObjectName(QStringLiteral("mnuLines"));
    mnuAddLine = mnuLines->addAction(QStringLiteral("添加物品"));
    mnuAddLine->setObjectName(QStringLiteral("mnuAddLine"));
    mnuDeleteLine = mnuLines->addAction(QStringLiteral("删除物品"));
    mnuDeleteLine->setObjectName(QStringLiteral("mnuDeleteLine"));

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
    Label33 = searchPicture(Frame2, "Label33", 8640, 180, style());

    FG2 = makeGrid(page, "FG2",
                   {"业主名称", "大楼名称 ", "房间号", "房间类型", "房间标准", "租赁开始时间", "期限", "租用面积",
                    "单价", "物业管理费", "水表读数", "电表读数", "煤气读数", "客户代表", "经办人", "特别条件",
                    "免租条件", "备注", "id"},
                   {240, 3120, 1605, 1020, 1455, 1635, 1485, 840, 1215, 810, 1350, 1020, 1035, 1020, 1020, 1020,
                    3465, 3075, 3360, 1020});
    FG2->setGeometry(twipsRect(120, 4590, 9420, 2600));
    FG2->setColHidden(kLeaseIdCol, true);
    for (int c = 1; c <= 18; ++c)
        FG2->setColAlignment(c, (c == 1 || c >= 16 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);

    QWidget *order[] = {cmbKGMC, dtKSSJ,  cmbDLMC, txtFJH, Xian,    txtZYMJ, txtDJ,  txtWYGLF, txtSBDS,
                        txtDBDS, txtQBDS, txtKHDB, txtJBR, txtMZQK, txtTBTJ, txtBZ,  FG_WP,    Combo1,
                        Combo2,  HZCheck, FG2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmKHGL::buildChecklistTab(QWidget *page)
{
    cmbKGMC2 = typedList(page, "cmbKGMC2", 1440, 150, 2775);
    Combo3 = comboBox(page, "Combo3", 6480, 150, 855);
    Text4 = comboBox(page, "Text4", 1440, 510, 1695);
    Combo4 = comboBox(page, "Combo4", 6480, 510, 855);
    caption(page, QStringLiteral("业主名称"), 360, 180, cmbKGMC2);
    caption(page, QStringLiteral("位    置"), 5400, 180, Combo3);
    caption(page, QStringLiteral("房    号"), 360, 540, Text4);
    caption(page, QStringLiteral("租赁方式"), 5400, 540, Combo4);
    useListKeyText(cmbKGMC2);
    activateOnChoiceOnly(cmbKGMC2);
    makeChooseOnly(Combo3);
    makeChooseOnly(Combo4);
    makeChooseOnly(Text4);
    Combo3->addItems({QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("W"), QStringLiteral("N")});
    Combo4->addItems({QStringLiteral("租"), QStringLiteral("购")});
    for (QComboBox *c : {Combo3, Combo4}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }

    auto frame = [page](const QString &title, int left, int top, int width, int height) {
        auto *f = new QGroupBox(title, page);
        f->setGeometry(twipsRect(left, top, width, height));
        return f;
    };
    // A caption and its box inside a frame.
    auto field = [](QGroupBox *f, const char *name, const QString &label, int labelX, int boxX, int top, int width,
                    bool number) {
        QLineEdit *e = number ? numberBox(f, name, boxX, top, width, 315) : textBox(f, name, boxX, top, width, 315);
        caption(f, label, labelX, top + 30, e);
        return e;
    };

    QGroupBox *building = frame(QStringLiteral("建筑状况"), 120, 870, 7455, 1215);
    Text5 = field(building, "Text5", QStringLiteral("墙面"), 120, 1080, 300, 2415, false);
    Text6 = field(building, "Text6", QStringLiteral("窗玻璃"), 3720, 5040, 300, 2055, false);
    Text7 = field(building, "Text7", QStringLiteral("天花板"), 120, 1080, 720, 2415, false);
    Text8 = field(building, "Text8", QStringLiteral("开天窗把手"), 3720, 5040, 720, 2055, false);

    QGroupBox *electric = frame(QStringLiteral("电气设备（只）"), 120, 2160, 7455, 1335);
    const int eLabel[3] = {150, 2610, 5070};
    const int eBox[3] = {1560, 4020, 6480};
    const int eRow[3] = {270, 630, 990};
    Text9 = field(electric, "Text9", QStringLiteral("电气插座"), eLabel[0], eBox[0], eRow[0], 855, true);
    Text10 = field(electric, "Text10", QStringLiteral("电话插座"), eLabel[1], eBox[1], eRow[0], 855, true);
    Text11 = field(electric, "Text11", QStringLiteral("中央空调开关"), eLabel[2], eBox[2], eRow[0], 855, true);
    Text12 = field(electric, "Text12", QStringLiteral("照明电箱"), eLabel[0], eBox[0], eRow[1], 855, true);
    Text13 = field(electric, "Text13", QStringLiteral("日光灯开关"), eLabel[1], eBox[1], eRow[1], 855, true);
    Text14 = field(electric, "Text14", QStringLiteral("日光灯灯管"), eLabel[2], eBox[2], eRow[1], 855, true);
    Text15 = field(electric, "Text15", QStringLiteral("筒灯"), eLabel[0], eBox[0], eRow[2], 855, true);
    Text16 = field(electric, "Text16", QStringLiteral("射灯"), eLabel[1], eBox[1], eRow[2], 855, true);

    QGroupBox *fire = frame(QStringLiteral("消防（只）"), 7680, 390, 2055, 1695);
    Text17 = field(fire, "Text17", QStringLiteral("喷    淋"), 120, 1080, 300, 855, true);
    Text18 = field(fire, "Text18", QStringLiteral("烟    感"), 120, 1080, 720, 855, true);
    Text19 = field(fire, "Text19", QStringLiteral("应急广播"), 120, 1080, 1140, 855, true);

    QGroupBox *meters = frame(QStringLiteral("单位（度）"), 7680, 2160, 2055, 1335);
    Text24 = field(meters, "Text24", QStringLiteral("水表度数"), 120, 1080, 300, 855, true);
    Text25 = field(meters, "Text25", QStringLiteral("电表度数"), 120, 1080, 780, 855, true);

    QGroupBox *other = frame(QStringLiteral("其它"), 120, 3600, 4935, 1335);
    Text26 = field(other, "Text26", QStringLiteral("地毯"), 120, 1080, 300, 855, false);
    auto *colour = new QLabel(QStringLiteral("色"), other);
    colour->adjustSize();
    colour->move(twipsToPixelsX(1995), twipsToPixelsY(330));
    Text27 = field(other, "Text27", QStringLiteral("备注"), 120, 1080, 780, 3735, false);

    QGroupBox *keys = frame(QStringLiteral("单位（把）"), 5280, 3600, 2295, 1335);
    Text22 = field(keys, "Text22", QStringLiteral("门 钥 匙"), 120, 1200, 300, 855, true);
    Text23 = field(keys, "Text23", QStringLiteral("信箱钥匙"), 120, 1200, 780, 855, true);

    QGroupBox *air = frame(QStringLiteral("中央空调（只）"), 7680, 3600, 2055, 1335);
    Text20 = field(air, "Text20", QStringLiteral("出风口"), 120, 1080, 300, 855, true);
    Text21 = field(air, "Text21", QStringLiteral("回风口"), 120, 1080, 780, 855, true);

    Frame3 = frame(QStringLiteral("查询"), 120, 5040, 9615, 855);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    cmbKGMC3 = typedList(Frame3, "cmbKGMC3", 1200, 300, 2775);
    Combo5 = typedList(Frame3, "Combo5", 5160, 300, 1695);
    caption(Frame3, QStringLiteral("业主名称"), 240, 330, cmbKGMC3);
    caption(Frame3, QStringLiteral("房间号"), 4320, 330, Combo5);
    useListKeyText(cmbKGMC3);
    useListKeyText(Combo5);
    Image1 = searchPicture(Frame3, "Image1", 7320, 240, style());

    QLineEdit *boxes[] = {Text5,  Text6,  Text7,  Text8,  Text9,  Text10, Text11, Text12,
                          Text13, Text14, Text15, Text16, Text17, Text18, Text19, Text20,
                          Text21, Text22, Text23, Text24, Text25, Text26, Text27};
    m_checklist[1] = cmbKGMC2;
    m_checklist[2] = Combo3;
    m_checklist[3] = Text4;
    m_checklist[4] = Combo4;
    for (int k = 5; k <= 27; ++k)
        m_checklist[k] = boxes[k - 5];
    for (int k = 5; k <= 27; ++k) {
        auto *box = static_cast<QLineEdit *>(m_checklist[k]);
        if (k <= 8 || k >= 26)
            useKeyText(box);
        else if (k <= 23)
            useKeyNum(box, QStringLiteral("INT"), 2);
        else
            useKeyNum(box, QStringLiteral("DBL"), 2);
    }
    // The meter readings take no more than their columns hold.
    limitTyping(Text24, 20);
    limitTyping(Text25, 20);

    FG3 = makeGrid(page, "FG3",
                   {"业主名称", "位置", "房号", "租赁方式", "墙面", "窗玻璃", "天花板", "开天窗把手", "电气插座",
                    "电话插座", "空调开关", "照明电箱", "日光灯开关", "日光灯灯管", "筒灯", "射灯", "喷淋", "烟感",
                    "应急广播", "出风口", "回风口", "门钥匙", "信箱钥匙", "水表", "电表", "地毯", "备注", "id"},
                   {240,  2790, 1005, 1020, 1485, 1440, 1350, 1020, 1245, 1020, 1020, 1035, 1020, 1095, 1155,
                    570,  540,  510,  600,  1020, 1020, 1020, 1020, 1020, 1020, 1020, 1020, 3120, 360});
    FG3->setGeometry(twipsRect(120, 6000, 9615, 1545));
    FG3->setColHidden(kChecklistIdCol, true);

    QList<QWidget *> order;
    for (int k = 1; k <= 27; ++k)
        order << m_checklist[k];
    order << cmbKGMC3 << Combo5 << FG3;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QWidget *frmKHGL::checklistField(int column) const
{
    return column >= 1 && column <= 27 ? m_checklist[column] : nullptr;
}

// ---------------------------------------------------------------------------
// Loading

void frmKHGL::Form_Load()
{
    KGTab->setTab(0);
    centreOnMainWindow();

    // Customers, newest first; the columns by position, the id by name.
    FG1->setRowCount(1);
    Grid_lock = 99;
    if (RecordsetPtr rs = OpenRs(QStringLiteral("select * from kg_kh order by id desc")); rs->isOpen()) {
        QVector<int> columns(rs->fieldCount(), -1);
        for (int f = 1; f <= 10 && f < columns.size(); ++f)
            columns[f] = f;
        if (const int id = rs->fieldIndex(QStringLiteral("id")); id >= 0)
            columns[id] = kCustomerIdCol;
        FG1->fillFromRecordset(*rs, columns);
    }

    FG3->setRowCount(1);
    if (RecordsetPtr rs = OpenRs(QStringLiteral("select ") + kChecklistColumns + QStringLiteral(" from yan_list order by ID desc"));
        rs->isOpen()) {
        QVector<int> columns{kChecklistIdCol};
        for (int k = 1; k <= 27; ++k)
            columns << k;
        FG3->fillFromRecordset(*rs, columns);
    }

    fillCustomerLists(false);
    const QStringList rooms = firstColumn(OpenRs(QStringLiteral("select distinct fjh from fc_cc")));
    for (QComboBox *c : {Combo2, Combo5, Text4})
        fillList(c, rooms);

    FG2->setRowCount(1);
    if (RecordsetPtr rs = OpenRs(QStringLiteral("select ") + kLeaseLookups
                                 + QStringLiteral(" from kg_zl left join fc_cc on fc_cc.id=kg_zl.fjid "
                                                  "left join kg_kh on kg_kh.id=kg_zl.khid order by kg_zl.id desc"));
        rs->isOpen())
        fillLeaseRows(*rs);

    fillList(cmbDLMC, firstColumn(OpenRs(QStringLiteral("select dlmc from fc_zy"))));

    Tab_right = {Get_Qx(3, strCurUser), Get_Qx(4, strCurUser), Get_Qx(4, strCurUser)};

    Lock_fields(0, 0);
    Lock_fields(0, 1);
    Lock_fields(0, 2);
    viewStateWithRows();
    Show_first(0);
    Show_first(1);
    Show_first(2);
    allTabsSelectable();
    applyLevels();
    Toolbar1->Buttons(kPrint).setVisible(false);
    Toolbar1->Buttons(kPrint).setEnabled(false);
}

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

void frmKHGL::fillLeaseRows(const Recordset &rs)
{
    const int first = FG2->RowCount();
    FG2->setRowCount(first + rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r) {
        const int row = first + r;
        auto field = [&](int f) { return shown(rs.cell(r, f)); };
        FG2->setCellAt(row, kLeaseIdCol, field(0));
        if (rs.cell(r, kLeaseRoomId).isNull())
            MsgBox(QStringLiteral("房间信息已被破坏！"), vbInformation);
        else
            writeRow(FG2, row, {field(17), field(18), field(19), field(20)}, 2);
        if (rs.cell(r, kLeaseCustomerId).isNull())
            MsgBox(QStringLiteral("客户信息已被破坏！"), vbInformation);
        else
            FG2->setCellAt(row, 1, field(22));
        const QString term = rs.cell(r, 2).isNull() ? QStringLiteral("0") : field(2);
        writeRow(FG2, row,
                 {field(1), term, field(5), field(6), field(7), field(10), field(11), field(12), field(13), field(14),
                  field(9), field(8), field(15)},
                 6);
    }
}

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
    if (level(tab) == 1)
        readOnlyRule();
}

// ---------------------------------------------------------------------------
// Display cycle

void frmKHGL::setSearchPicture(int tab, bool enabled)
{
    if (tab == 0)
        Label30->setSearchEnabled(enabled);
    else if (tab == 1)
        Label33->setSearchEnabled(enabled);
    else if (tab == 2)
        Image1->setSearchEnabled(enabled);
}

void frmKHGL::Row_selected(int tab)
{
    DataWindow::Row_selected(tab);
    if (hasRows(tab))
        setSearchPicture(tab, true);
}

void frmKHGL::tabLeft(int previousTab)
{
    // New and renamed customers become choosable on the other tabs.
    if (previousTab == 0)
        fillCustomerLists(true);
}

void frmKHGL::Cancel()
{
    DataWindow::Cancel();
    setSearchPicture(currentTab(), true);
}

void frmKHGL::Remove(int tab)
{
    DataWindow::Remove(tab);
    if (tab == 1 && !hasRows(1))
        FG_WP->setRowCount(1);
}

void frmKHGL::enterEditing(int)
{
    if (Add_mode == 1)
        FG_WP->setRowCount(1);
}

bool frmKHGL::IsEmpty(const QWidget *control)
{
    return controlText(control).trimmed().isEmpty();
}

// ---------------------------------------------------------------------------
// Record procedures

void frmKHGL::Show_row(int tab)
{
    if (tab == 0) {
        const int r = FG1->CurrentRow();
        if (r < 1)
            return;
        QLineEdit *boxes[] = {txtQYMC_C, txtQYMC_E, txtQYXZ, txtZCZJ, txtJYFW, txtFRDB, txtLXR, txtDH, txtCZ, txtMail};
        for (int c = 1; c <= 10; ++c)
            boxes[c - 1]->setText(FG1->CellAt(r, c).trimmed());
    } else if (tab == 1) {
        const int r = FG2->CurrentRow();
        if (r < 1)
            return;
        auto cell = [&](int c) { return FG2->CellAt(r, c).trimmed(); };
        showText(cmbKGMC, cell(1));
        showText(cmbDLMC, cell(2));
        showText(txtFJH, cell(3));
        cmbFJLX->setText(cell(4));
        cmbFJBZ->setText(cell(5));
        setDateFromCell(dtKSSJ, cell(6));
        Xian->setText(cell(7));
        QLineEdit *boxes[] = {txtZYMJ, txtDJ, txtWYGLF, txtSBDS, txtDBDS, txtQBDS, txtKHDB, txtJBR, txtTBTJ, txtMZQK, txtBZ};
        for (int c = 8; c <= 18; ++c)
            boxes[c - 8]->setText(cell(c));
        Get_Wp(cell(kLeaseIdCol).toInt());
    } else if (tab == 2) {
        const int r = FG3->CurrentRow();
        if (r < 1)
            return;
        for (int k = 1; k <= 27; ++k)
            setFieldText(m_checklist[k], FG3->CellAt(r, k).trimmed());
    }
}

void frmKHGL::Get_Wp(int leaseId)
{
    FG_WP->setRowCount(1);
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select * from kf_wp where khid=?"), cnMain(), ado::adOpenKeyset, ado::adLockOptimistic,
                -1, {leaseId});
        FG_WP->setRowCount(rs.rowCount() + 1);
        for (int k = 0; k < rs.rowCount(); ++k) {
            FG_WP->setCellAt(k + 1, 1, shown(rs.cell(k, 1)));
            FG_WP->setCellAt(k + 1, 2, shown(rs.cell(k, 2)));
        }
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
    }
}

void frmKHGL::Clear_fields(int tab)
{
    if (tab == 0) {
        for (QLineEdit *e : {txtQYMC_C, txtQYMC_E, txtQYXZ, txtZCZJ, txtJYFW, txtFRDB, txtLXR, txtDH, txtCZ, txtMail})
            e->clear();
    } else if (tab == 1) {
        for (QComboBox *c : {cmbKGMC, cmbDLMC, txtFJH})
            showText(c, QString());
        for (QLineEdit *e : {Xian, cmbFJLX, cmbFJBZ, txtZYMJ, txtDJ, txtWYGLF, txtSBDS, txtDBDS, txtQBDS, txtKHDB,
                             txtJBR, txtTBTJ, txtMZQK, txtBZ})
            e->clear();
        dtKSSJ->setDate(QDate::currentDate());
    } else if (tab == 2) {
        for (int k = 1; k <= 27; ++k)
            setFieldText(m_checklist[k], QString());
    }
}

void frmKHGL::Lock_fields(int mode, int tab)
{
    if (mode != 0 && mode != 1)
        return;
    if (tab == 0) {
        lockFields(mode, {txtQYMC_C, txtQYMC_E, txtQYXZ, txtZCZJ, txtJYFW, txtFRDB, txtLXR, txtDH, txtCZ, txtMail}, {},
                   txtQYMC_C);
        Label30->setSearchEnabled(mode == 0);
    } else if (tab == 1) {
        lockFields(mode,
                   {cmbKGMC, cmbDLMC, txtFJH, cmbFJLX, cmbFJBZ, txtZYMJ, txtDJ, txtWYGLF, txtSBDS, txtDBDS, txtQBDS,
                    txtKHDB, txtJBR, txtTBTJ, txtMZQK, txtBZ, Xian},
                   {dtKSSJ}, nullptr);
        // The room's type and standard come from the room register only.
        cmbFJLX->setEnabled(false);
        cmbFJBZ->setEnabled(false);
        // The items grid stays browsable; only its cells lock.
        setFieldColour(FG_WP, mode == 0 ? kLockedColour : windowColour());
        FG_WP->setEditingMode(mode == 0 ? 0 : 2);
        Label33->setSearchEnabled(mode == 0);
        if (mode == 1)
            cmbKGMC->setFocus();
    } else if (tab == 2) {
        QList<QWidget *> fields;
        for (int k = 1; k <= 27; ++k)
            fields << m_checklist[k];
        lockFields(mode, fields);
    }
}

int frmKHGL::Check_input(int tab)
{
    try {
        if (tab == 0) {
            const std::tuple<QWidget *, int, const char16_t *> limits[] = {
                {txtQYMC_C, 40, u"企业名称(中)"}, {txtQYMC_E, 40, u"企业名称(英)"}, {txtQYXZ, 20, u"企业性质"},
                {txtJYFW, 250, u"企业经营范围"},  {txtFRDB, 10, u"法人代表"},     {txtLXR, 10, u"联系人"},
                {txtDH, 20, u"电话"},             {txtCZ, 20, u"传真"},           {txtMail, 20, u"E-mail"},
            };
            for (const auto &[field, max, label] : limits)
                if (Len_Test(field, max, QString::fromUtf16(label)))
                    return 0;
            if (Empty_Test(txtQYMC_C, QStringLiteral("企业名称(中)")))
                return 0;
            if (Empty_Test(txtFRDB, QStringLiteral("法人代表")))
                return 0;
            const bool checkName =
                Add_mode == 1 || (Add_mode == 0 && trimmed(txtQYMC_C) != FG1->CellAt(FG1->CurrentRow(), 1).trimmed());
            if (checkName && Existed_Test(txtQYMC_C, QStringLiteral("zwmc"), QStringLiteral("kg_kh"), QStringLiteral("企业名称(中)")))
                return 0;
            return 1;
        }
        if (tab == 1) {
            // A cell still being edited goes into the grid first.
            if (FG_WP->RowCount() > 1)
                FG_WP->setCurrentCol(FG_WP->CurrentCol() == 1 ? 2 : 1);
            static const QRegularExpression digits(QStringLiteral("^\\d+$"));
            for (int i = 1; i < FG_WP->RowCount(); ++i) {
                const QString line = QString::number(i);
                const QString name = FG_WP->CellAt(i, 1).trimmed();
                if (name.isEmpty()) {
                    MsgBox(QStringLiteral("物品名称(第") + line + QStringLiteral("行)为空！"), vbInformation);
                    return 0;
                }
                if (Len_Test_Err1(name, 20, QStringLiteral("物品名称(第") + line + QStringLiteral("行)"))) {
                    FG_WP->setCurrentRow(i);
                    FG_WP->ScrollToCell(i, 1);
                    FG_WP->setCurrentCol(1);
                    return 0;
                }
                const QString quantity = FG_WP->CellAt(i, 2).trimmed();
                if (quantity.isEmpty()) {
                    MsgBox(QStringLiteral("数量(第") + line + QStringLiteral("行)为空！"), vbInformation);
                    return 0;
                }
                if (Len_Test_Err1(quantity, 4, QStringLiteral("数量(第") + line + QStringLiteral("行)"))) {
                    FG_WP->setCurrentRow(i);
                    FG_WP->ScrollToCell(i, 2);
                    FG_WP->setCurrentCol(2);
                    return 0;
                }
                // Only digits can be typed into a quantity; a pasted text is
                // no quantity either.
                if (!digits.match(quantity).hasMatch()) {
                    FG_WP->setCurrentRow(i);
                    FG_WP->ScrollToCell(i, 2);
                    FG_WP->setCurrentCol(2);
                    throw Error(QStringLiteral("物品名称为空或数量不是数值型！"), 6160);
                }
            }
            const std::tuple<QWidget *, int, const char16_t *> limits[] = {
                {cmbKGMC, 40, u"企业名称(中)"}, {cmbDLMC, 40, u"大楼名称"}, {txtFJH, 10, u"房间号"},
                {txtKHDB, 10, u"客户代表"},     {txtJBR, 10, u"经办人"},    {txtMZQK, 100, u"免租情况"},
                {txtTBTJ, 100, u"特别情况"},    {txtBZ, 200, u"备注"},
            };
            for (const auto &[field, max, label] : limits)
                if (Len_Test(field, max, QString::fromUtf16(label)))
                    return 0;
            if (Empty_Test(cmbKGMC, QStringLiteral("客户名称")))
                return 0;
            if (Empty_Test(cmbDLMC, QStringLiteral("大楼名称")))
                return 0;
            if (Empty_Test(txtFJH, QStringLiteral("房间号")))
                return 0;
            const bool sameRoom = Add_mode == 0 && trimmed(txtFJH) == FG2->CellAt(FG2->CurrentRow(), 3).trimmed();
            if ((Add_mode == 1 || (Add_mode == 0 && !sameRoom)) && IsRented(cmbDLMC, txtFJH, kRoomRented))
                return 0;
            return 1;
        }
        if (tab == 2) {
            if (Empty_Test(cmbKGMC2, QStringLiteral("业主名称")))
                return 0;
            const std::tuple<QWidget *, int, const char16_t *> limits[] = {
                {cmbKGMC2, 50, u"业主名称"},   {Text4, 10, u"房号"},         {Text5, 500, u"墙面"},
                {Text6, 500, u"窗玻璃"},       {Text7, 500, u"天花板"},      {Text8, 500, u"开天窗把手"},
                {Text26, 10, u"地毯"},         {Text27, 5000, u"备注"},      {Text9, 5, u"电气插座"},
                {Text10, 5, u"电话插座"},      {Text11, 5, u"中央空调开关"}, {Text12, 5, u"照明电箱"},
                {Text13, 5, u"日光灯开关"},    {Text14, 5, u"日光灯灯管"},   {Text15, 5, u"筒灯"},
                {Text16, 5, u"射灯"},          {Text17, 5, u"喷淋"},         {Text18, 5, u"烟感"},
                {Text19, 5, u"应急广播"},      {Text20, 5, u"出风口"},       {Text21, 5, u"回风口"},
                {Text22, 5, u"门钥匙"},        {Text23, 5, u"信箱钥匙"},
            };
            for (const auto &[field, max, label] : limits)
                if (Len_Test(field, max, QString::fromUtf16(label)))
                    return 0;
            const bool checkOwner =
                Add_mode == 1 || (Add_mode == 0 && trimmed(cmbKGMC2) != FG3->CellAt(FG3->CurrentRow(), 1).trimmed());
            if (checkOwner && Existed_Test(cmbKGMC2, QStringLiteral("Owner"), QStringLiteral("yan_list"), QStringLiteral("业主名称")))
                return 0;
            if (IsNotRightRoom(Text4, cmbKGMC2, kNotTheTenant))
                return 0;
            return 1;
        }
        return 1;
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
        return 0;
    }
}

bool frmKHGL::IsRented(QWidget *building, QWidget *room, const QString &message)
{
    Recordset rs;
    rs.Open(QStringLiteral("select KG_ZL.ID from kg_zl, kg_kh, fc_cc where kg_zl.khid=kg_kh.id and kg_zl.fjid=fc_cc.id "
                           "and fc_cc.dlmc=? and fc_cc.fjh=?"),
            cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {trimmed(building), trimmed(room)});
    const bool rented = rs.rowCount() > 0;
    rs.Close();
    if (rented) {
        if (room)
            room->setFocus();
        MsgBox(message, vbInformation);
    }
    return rented;
}

bool frmKHGL::roomTaken(int roomId, int exceptLease)
{
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select id from kg_zl where fjid=? and id<>?"), cnMain(), ado::adOpenKeyset,
                ado::adLockOptimistic, -1, {roomId, exceptLease});
        return rs.rowCount() > 0;
    } catch (const Error &) {
        return false;
    }
}

QStringList frmKHGL::customerCells() const
{
    return {trimmed(txtQYMC_C), trimmed(txtQYMC_E), trimmed(txtQYXZ), trimmed(txtZCZJ), trimmed(txtJYFW),
            trimmed(txtFRDB),   trimmed(txtLXR),    trimmed(txtDH),   trimmed(txtCZ),   trimmed(txtMail)};
}

QStringList frmKHGL::leaseCells(bool termZeroWhenEmpty) const
{
    const QString term = termZeroWhenEmpty && IsEmpty(Xian) ? QStringLiteral("0") : trimmed(Xian);
    return {trimmed(cmbKGMC), trimmed(cmbDLMC), trimmed(txtFJH),  trimmed(cmbFJLX), trimmed(cmbFJBZ),
            dateText(dtKSSJ), term,             trimmed(txtZYMJ), trimmed(txtDJ),   trimmed(txtWYGLF),
            trimmed(txtSBDS), trimmed(txtDBDS), trimmed(txtQBDS), trimmed(txtKHDB), trimmed(txtJBR),
            trimmed(txtTBTJ), trimmed(txtMZQK), trimmed(txtBZ)};
}

QStringList frmKHGL::checklistValues(bool zeroForEmpty) const
{
    QStringList values{QString()};
    for (int k = 1; k <= 27; ++k) {
        const QString text = trimmed(m_checklist[k]);
        // Counts (grid columns 9 to 23) and meter readings (24, 25).
        values << (zeroForEmpty && k >= 9 && k <= 25 && text.isEmpty() ? QStringLiteral("0") : text);
    }
    return values;
}

bool frmKHGL::Add_record(int tab)
{
    if (tab < 0 || tab > 2)
        return true;
    if (tab == 0) {
        const qint16 id = Get_NewID(QStringLiteral("kg_kh"), QStringLiteral("id"));
        if (id == 0)
            return false;
        try {
            Recordset rs;
            rs.Open(QStringLiteral("select * from kg_kh where 1=0"), cnMain());
            rs.AddNew();
            rs.Fields(QStringLiteral("id")).setValue(id);
            rs.Fields(QStringLiteral("zwmc")).setValue(textValue(trimmed(txtQYMC_C)));
            rs.Fields(QStringLiteral("ywmc")).setValue(textValue(trimmed(txtQYMC_E)));
            rs.Fields(QStringLiteral("qyxz")).setValue(textValue(trimmed(txtQYXZ)));
            rs.Fields(QStringLiteral("zczj")).setValue(numberValue(txtZCZJ, true));
            rs.Fields(QStringLiteral("qyjyfw")).setValue(textValue(trimmed(txtJYFW)));
            rs.Fields(QStringLiteral("frdb")).setValue(textValue(trimmed(txtFRDB)));
            rs.Fields(QStringLiteral("lxr")).setValue(textValue(trimmed(txtLXR)));
            rs.Fields(QStringLiteral("dh")).setValue(textValue(trimmed(txtDH)));
            rs.Fields(QStringLiteral("cz")).setValue(textValue(trimmed(txtCZ)));
            rs.Fields(QStringLiteral("mail")).setValue(textValue(trimmed(txtMail)));
            rs.Update();
        } catch (const Error &e) {
            // Another desktop may have saved the name a moment ago.
            if (Is_Used(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"),
                        QStringLiteral("您输入的企业名称(中)已经存在!"), {trimmed(txtQYMC_C)}))
                txtQYMC_C->setFocus();
            else
                MsgBox(e.description(), vbInformation);
            return false;
        }
        const int row = FG1->RowCount();
        FG1->setRowCount(row + 1);
        FG1->setCellAt(row, kCustomerIdCol, QString::number(id));
        writeRow(FG1, row, customerCells());
        FG1->setCurrentRow(row);
        FG1->ScrollToCell(row, 0);
        return true;
    }

    if (tab == 1) {
        const qint16 id = Get_NewID(QStringLiteral("kg_zl"), QStringLiteral("id"));
        if (id == 0)
            return false;
        const qint16 room = Get_id_cn(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("dlmc=? and fjh=?"),
                                      kRoomMissing, {trimmed(cmbDLMC), trimmed(txtFJH)});
        if (room == -1)
            return false;
        const qint16 customer = Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"),
                                          QStringLiteral("您要添加的客户不存在"), {trimmed(cmbKGMC)});
        if (customer == -1)
            return false;
        try {
            // The lease and its lines land together or not at all.
            Transaction t(cnMain());
            Recordset rs;
            rs.Open(QStringLiteral("select * from kg_zl where 1=0"), cnMain());
            rs.AddNew();
            rs.Fields(QStringLiteral("id")).setValue(id);
            rs.Fields(QStringLiteral("kssj")).setValue(dateText(dtKSSJ));
            rs.Fields(QStringLiteral("qx")).setValue(numberValue(Xian));
            rs.Fields(QStringLiteral("khid")).setValue(customer);
            rs.Fields(QStringLiteral("fjid")).setValue(room);
            rs.Fields(QStringLiteral("zymj")).setValue(numberValue(txtZYMJ));
            rs.Fields(QStringLiteral("dj")).setValue(numberValue(txtDJ));
            rs.Fields(QStringLiteral("glf")).setValue(numberValue(txtWYGLF));
            rs.Fields(QStringLiteral("mztj")).setValue(textValue(trimmed(txtMZQK)));
            rs.Fields(QStringLiteral("tbtj")).setValue(textValue(trimmed(txtTBTJ)));
            rs.Fields(QStringLiteral("sbds")).setValue(numberValue(txtSBDS));
            rs.Fields(QStringLiteral("dbds")).setValue(numberValue(txtDBDS));
            rs.Fields(QStringLiteral("qbds")).setValue(numberValue(txtQBDS));
            rs.Fields(QStringLiteral("khdb")).setValue(textValue(trimmed(txtKHDB)));
            rs.Fields(QStringLiteral("jbr")).setValue(textValue(trimmed(txtJBR)));
            rs.Fields(QStringLiteral("bz")).setValue(textValue(trimmed(txtBZ)));
            rs.Update();
            Recordset wp;
            wp.Open(QStringLiteral("select * from KF_wp where 1=0"), cnMain());
            for (int i = 1; i < FG_WP->RowCount(); ++i) {
                wp.AddNew();
                wp.Fields(QStringLiteral("khid")).setValue(id);
                wp.Fields(QStringLiteral("wpmc")).setValue(textValue(FG_WP->CellAt(i, 1).trimmed()));
                wp.Fields(QStringLiteral("wpsl")).setValue(FG_WP->CellAt(i, 2).trimmed().toInt());
                wp.Update();
            }
            t.commit();
        } catch (const Error &e) {
            // The database keeps one lease per room: a desktop that leased
            // the room since the check gets the check's message.
            if (roomTaken(room, -1)) {
                txtFJH->setFocus();
                MsgBox(kRoomRented, vbInformation);
            } else {
                MsgBox(e.description(), vbInformation);
            }
            return false;
        }
        const int row = FG2->RowCount();
        FG2->setRowCount(row + 1);
        FG2->setCellAt(row, kLeaseIdCol, QString::number(id));
        writeRow(FG2, row, leaseCells(false));
        FG2->setCurrentRow(row);
        FG2->ScrollToCell(row, 0);
        return true;
    }

    const qint16 id = Get_NewID(QStringLiteral("yan_list"), QStringLiteral("id"));
    if (id == 0)
        return false;
    const QStringList values = checklistValues(true);
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select * from yan_list where 1=0"), cnMain());
        rs.AddNew();
        rs.Fields(QStringLiteral("id")).setValue(id);
        // Table positions 1 to 27: the carpet colour stands at 17, the grid
        // shows it in column 26.
        for (int pos = 1; pos <= 27; ++pos) {
            const int column = pos <= 16 ? pos : pos == 17 ? 26 : pos <= 26 ? pos - 1 : 27;
            rs.Fields(pos).setValue(textValue(values[column]));
        }
        rs.Update();
    } catch (const Error &e) {
        if (Is_Used(QStringLiteral("ID"), QStringLiteral("yan_list"), QStringLiteral("Owner=?"),
                    QStringLiteral("您输入的业主名称已经存在!"), {trimmed(cmbKGMC2)}))
            cmbKGMC2->setFocus();
        else
            MsgBox(e.description(), vbInformation);
        return false;
    }
    const int row = FG3->RowCount();
    FG3->setRowCount(row + 1);
    FG3->setCellAt(row, kChecklistIdCol, QString::number(id));
    writeRow(FG3, row, values.mid(1));
    FG3->setCurrentRow(row);
    FG3->ScrollToCell(row, 0);
    return true;
}

bool frmKHGL::Modify_record(int tab)
{
    if (tab < 0 || tab > 2)
        return true;
    const QString vanished = QStringLiteral("找不到要更新的行，它可能已被其他用户修改或删除。");
    if (tab == 0) {
        const int id = gridId(FG1, kCustomerIdCol);
        try {
            const qlonglong changed = cnMain().Execute(
                QStringLiteral("update kg_kh set zwmc=?,ywmc=?,qyxz=?,zczj=?,qyjyfw=?,frdb=?,lxr=?,dh=?,cz=?,mail=? where id=?"),
                {textValue(trimmed(txtQYMC_C)), textValue(trimmed(txtQYMC_E)), textValue(trimmed(txtQYXZ)),
                 numberValue(txtZCZJ, true), textValue(trimmed(txtJYFW)), textValue(trimmed(txtFRDB)),
                 textValue(trimmed(txtLXR)), textValue(trimmed(txtDH)), textValue(trimmed(txtCZ)),
                 textValue(trimmed(txtMail)), id});
            if (changed == 0)
                throw Error(vanished, ado::adErrRowChanged);
            return true;
        } catch (const Error &e) {
            if (e.number() != ado::adErrRowChanged
                && Is_Used(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=? and id<>?"),
                           QStringLiteral("您输入的企业名称(中)已经存在!"), {trimmed(txtQYMC_C), id}))
                txtQYMC_C->setFocus();
            else
                MsgBox(e.description(), vbInformation);
            return false;
        }
    }

    if (tab == 1) {
        const int id = gridId(FG2, kLeaseIdCol);
        const qint16 room = Get_id_cn(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("dlmc=? and fjh=?"),
                                      kRoomMissing, {trimmed(cmbDLMC), trimmed(txtFJH)});
        if (room == -1)
            return false;
        const qint16 customer = Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"),
                                          QStringLiteral("您要添加的客户不存在"), {trimmed(cmbKGMC)});
        if (customer == -1)
            return false;
        try {
            // The lease and its whole set of lines are replaced together.
            Transaction t(cnMain());
            const qlonglong changed = cnMain().Execute(
                QStringLiteral("update kg_zl set kssj=?,qx=?,khid=?,fjid=?,zymj=?,dj=?,glf=?,mztj=?,tbtj=?,sbds=?,"
                               "dbds=?,qbds=?,khdb=?,jbr=?,bz=? where id=?"),
                {dateText(dtKSSJ), numberValue(Xian), customer, room, numberValue(txtZYMJ), numberValue(txtDJ),
                 numberValue(txtWYGLF), textValue(trimmed(txtMZQK)), textValue(trimmed(txtTBTJ)),
                 numberValue(txtSBDS), numberValue(txtDBDS), numberValue(txtQBDS), textValue(trimmed(txtKHDB)),
                 textValue(trimmed(txtJBR)), textValue(trimmed(txtBZ)), id});
            if (changed == 0)
                throw Error(vanished, ado::adErrRowChanged);
            cnMain().Execute(QStringLiteral("delete from kf_wp where khid=?"), {id});
            for (int i = 1; i < FG_WP->RowCount(); ++i)
                cnMain().Execute(QStringLiteral("insert into kf_wp values (?,?,?)"),
                                 {id, textValue(FG_WP->CellAt(i, 1).trimmed()), FG_WP->CellAt(i, 2).trimmed().toInt()});
            t.commit();
            return true;
        } catch (const Error &e) {
            if (e.number() != ado::adErrRowChanged && roomTaken(room, id)) {
                txtFJH->setFocus();
                MsgBox(kRoomRented, vbInformation);
            } else {
                MsgBox(e.description(), vbInformation);
            }
            return false;
        }
    }

    const int id = gridId(FG3, kChecklistIdCol);
    const QStringList v = checklistValues(false);
    try {
        QVariantList params;
        // Columns in table order; the carpet colour is grid column 26.
        for (int column : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 26, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27})
            params << textValue(v[column]);
        params << id;
        const qlonglong changed = cnMain().Execute(
            QStringLiteral("update yan_list set Owner=?,Location=?,RoomNum=?,UseType=?,Qiangmian=?,ChuangB=?,Tianhua=?,"
                           "Skylight=?,DianQiCha=?,DianHCha=?,KongKai=?,LightBox=?,DaylightKai=?,DaylightGuan=?,"
                           "TongDeng=?,SheDeng=?,CarpetColor=?,Sprayer=?,SmokeSensor=?,Speaker=?,WindOuter=?,"
                           "AirReturn=?,DoorKey=?,MaiboxKey=?,WaterB=?,ElectricB=?,Other=? where ID=?"),
            params);
        if (changed == 0)
            throw Error(vanished, ado::adErrRowChanged);
        return true;
    } catch (const Error &e) {
        if (e.number() != ado::adErrRowChanged
            && Is_Used(QStringLiteral("ID"), QStringLiteral("yan_list"), QStringLiteral("Owner=? and ID<>?"),
                       QStringLiteral("您输入的业主名称已经存在!"), {trimmed(cmbKGMC2), id}))
            cmbKGMC2->setFocus();
        else
            MsgBox(e.description(), vbInformation);
        return false;
    }
}

bool frmKHGL::Delete_record(int tab)
{
    if (tab < 0 || tab > 2)
        return true;
    try {
        if (tab == 0) {
            cnMain().Execute(QStringLiteral("delete from kg_kh where id=?"), {gridId(FG1, kCustomerIdCol)});
        } else if (tab == 1) {
            const int id = gridId(FG2, kLeaseIdCol);
            Transaction t(cnMain());
            cnMain().Execute(QStringLiteral("delete  from kg_zl where id=?"), {id});
            cnMain().Execute(QStringLiteral("delete  from kf_wp where khid=?"), {id});
            t.commit();
        } else {
            cnMain().Execute(QStringLiteral("delete  from yan_list where id=?"), {gridId(FG3, kChecklistIdCol)});
        }
        return true;
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
        return false;
    }
}

void frmKHGL::Refresh_row(int tab)
{
    if (tab == 0 && FG1->CurrentRow() > 0)
        writeRow(FG1, FG1->CurrentRow(), customerCells());
    else if (tab == 1 && FG2->CurrentRow() > 0)
        writeRow(FG2, FG2->CurrentRow(), leaseCells(true));
    else if (tab == 2 && FG3->CurrentRow() > 0)
        writeRow(FG3, FG3->CurrentRow(), checklistValues(false).mid(1));
}

// ---------------------------------------------------------------------------
// Toolbar quirks of this window

bool frmKHGL::Delete_allowed(int tab)
{
    if (tab != 0)
        return true;
    const int r = FG1->CurrentRow();
    const int id = FG1->CellAt(r, kCustomerIdCol).trimmed().toInt();
    const QString name = FG1->CellAt(r, 1).trimmed();
    const struct {
        const char16_t *fields, *table, *condition, *message;
        QVariant value;
    } uses[] = {
        {u"id", u"kg_zl", u"khid=?", u"本客户信息已被租赁信息使用，您可先删除其租赁信息！", id},
        {u"ID", u"yan_list", u"Owner=?", u"本客户信息已被入住清单使用，您可先删除其入住清单信息！", name},
        {u"id", u"ba_tc", u"Company_name=?", u"本客户信息已被地下停车场使用，您可先删除其停车场信息！", name},
        {u"ID", u"SF_ST", u"GSMC=?", u"本客户信息已被收费管理中的费用明细使用，您可先删除其信息！", name},
        {u"Q_ID", u"qj_fw", u"Company_name=?", u"本客户信息已被环境管理中的清洁服务申请使用，您可先删除其信息！", name},
        {u"ID", u"wt_fw", u"Company_name=?", u"本客户信息已被客户服务中的委托服务申请使用，您可先删除其信息！", name},
    };
    for (const auto &u : uses)
        if (Is_Used(QString::fromUtf16(u.fields), QString::fromUtf16(u.table), QString::fromUtf16(u.condition),
                    QString::fromUtf16(u.message), {u.value}))
            return false;
    return true;
}

bool frmKHGL::saveLookups(int tab)
{
    QWidget *room = tab == 1 ? static_cast<QWidget *>(txtFJH) : tab == 2 ? static_cast<QWidget *>(Text4) : nullptr;
    QWidget *customer = tab == 1 ? static_cast<QWidget *>(cmbKGMC) : tab == 2 ? static_cast<QWidget *>(cmbKGMC2) : nullptr;
    if (!room)
        return true;
    const qint16 roomId = Get_id_cn(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("fjh=?"), kRoomMissing,
                                    {trimmed(room)});
    room->setFocus();
    if (roomId == -1)
        return false;
    const qint16 customerId = Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"),
                                        kCustomerMissing, {trimmed(customer)});
    customer->setFocus();
    return customerId != -1;
}

void frmKHGL::Print_list(int tab)
{
    if (tab == 1) {
        if (HZCheck->isChecked())
            Print_HZ(Print_sql);
        else if (FG2->CurrentRow() > 0)
            Print_KH(gridId(FG2, kLeaseIdCol));
    } else if (tab == 2) {
        if (FG3->CurrentRow() > 0)
            Print_List(gridId(FG3, kChecklistIdCol));
    }
}

// ---------------------------------------------------------------------------
// Pick handlers and the items grid

void frmKHGL::cmbDLMC_Click()
{
    const QString building = cmbDLMC->currentText();
    if (building.isEmpty())
        return;
    fillList(txtFJH, firstColumn(OpenRs(QStringLiteral("select fjh from fc_cc where dlmc=?"), {building})));
}

void frmKHGL::txtFJH_Click()
{
    if (cmbDLMC->currentText().isEmpty() || txtFJH->currentText().isEmpty())
        return;
    RecordsetPtr rs = OpenRs(QStringLiteral("select fjlx,fjbz from fc_cc where dlmc=? and fjh=?"),
                             {cmbDLMC->currentText(), trimmed(txtFJH)});
    if (!rs->isOpen() || rs->rowCount() == 0)
        return;
    cmbFJLX->setText(shown(rs->cell(0, 0)));
    cmbFJBZ->setText(shown(rs->cell(0, 1)));
    lockFields(0, {cmbFJLX, cmbFJBZ});
}

void frmKHGL::cmbKGMC_Click()
{
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select frdb from kg_kh where zwmc=?"), cnMain(), ado::adOpenKeyset,
                ado::adLockOptimistic, -1, {trimmed(cmbKGMC)});
        if (rs.rowCount() == 0) {
            txtKHDB->clear();
            return;
        }
        txtKHDB->setText(shown(rs.cell(0, 0)));
        lockFields(0, {txtKHDB});
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
    }
}

void frmKHGL::cmbKGMC2_Click()
{
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select fc_cc.fjh from kg_zl, kg_kh, fc_cc where kg_zl.khid=kg_kh.id "
                               "and kg_zl.fjid=fc_cc.id and kg_kh.zwmc=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {trimmed(cmbKGMC2)});
        showText(Text4, rs.rowCount() > 0 ? shown(rs.cell(0, 0)) : QString());
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
    }
}

void frmKHGL::Text4_Click()
{
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select kg_kh.zwmc from kg_zl, kg_kh, fc_cc where kg_zl.khid=kg_kh.id "
                               "and kg_zl.fjid=fc_cc.id and fc_cc.fjh=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {trimmed(Text4)});
        showText(cmbKGMC2, rs.rowCount() > 0 ? shown(rs.cell(0, 0)) : QString());
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
    }
}

void frmKHGL::FG_WP_EditKeyPress(int, int col, int &key)
{
    if (col == 2)
        key = Key_Num(key, QStringLiteral("INT"), QString(), 2, 0, FG_WP);
}

void frmKHGL::FG_WP_GridMouseButton(int button, int, int x, int y)
{
    if (Grid_lock != 0 || button != 2)
        return;
    if (FG_WP->RowCount() > 1) {
        const int r = FG_WP->CurrentRow();
        if (FG_WP->CellAt(r, 1).trimmed().isEmpty()) {
            MsgBox(QStringLiteral("物品名称不能为空！"), vbInformation);
            return;
        }
        if (!isNumericText(FG_WP->CellAt(r, 2))) {
            MsgBox(QStringLiteral("数量应为数值型！"), vbInformation);
            return;
        }
    }
    mnuDeleteLine->setEnabled(FG_WP->CurrentRow() > 0);
    mnuLines->popup(FG_WP->mapToGlobal(QPoint(twipsToPixelsX(x), twipsToPixelsY(y))));
}

void frmKHGL::Add_line()
{
    const int line = FG_WP->RowCount();
    FG_WP->setRowCount(line + 1);
    FG_WP->setCurrentRow(line);
    FG_WP->setCurrentCol(1);
    FG_WP->ScrollToCell(line, 1);
    FG_WP->setFocus();
}

void frmKHGL::Delete_line()
{
    const int line = FG_WP->CurrentRow();
    if (line < 1)
        return;
    if (MsgBox(QStringLiteral("您确定要删除第") + QString::number(line) + QStringLiteral("行吗?"), vbOKCancel + vbQuestion)
        == vbCancel)
        return;
    FG_WP->DeleteRow(line);
}

// ---------------------------------------------------------------------------
// Searches

void frmKHGL::Label30_Click()
{
    QString sql = QStringLiteral("select * from kg_kh");
    QStringList conditions;
    QVariantList params;
    if (const QString t = trimmed(Text1); !t.isEmpty()) {
        conditions << QStringLiteral("zwmc") + kLike;
        params << containing(t);
    }
    if (const QString t = trimmed(Text2); !t.isEmpty()) {
        conditions << QStringLiteral("ywmc") + kLike;
        params << containing(t);
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by zwmc,ywmc");
    try {
        Recordset rs;
        rs.Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, params);
        showFound(0, rs.rowCount(), false, QStringLiteral("没有符合条件的客户信息!"), [&] {
            QVector<int> columns(rs.fieldCount(), -1);
            for (int f = 1; f <= 10 && f < columns.size(); ++f)
                columns[f] = f;
            columns[rs.fieldIndex(QStringLiteral("id"))] = kCustomerIdCol;
            FG1->fillFromRecordset(rs, columns);
        });
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
    }
}

bool frmKHGL::showFound(int tab, int rows, bool printable, const QString &nothingFound,
                        const std::function<void()> &fill)
{
    Grid *grid = tabGrid(tab);
    grid->setRowCount(1);
    if (rows == 0) {
        MsgBox(nothingFound, vbInformation);
        for (int b : {kPrint, kEdit, kDelete})
            Toolbar1->Buttons(b).setEnabled(false);
        Clear_fields(tab);
        return false;
    }
    for (int b : {kEdit, kDelete})
        Toolbar1->Buttons(b).setEnabled(true);
    if (printable)
        Toolbar1->Buttons(kPrint).setEnabled(true);
    fill();
    grid->setCurrentRow(1);
    Show_row(tab);
    if (level(tab) == 1) {
        Toolbar1->Buttons(kEdit).setEnabled(false);
        Toolbar1->Buttons(kDelete).setEnabled(false);
    }
    return true;
}

void frmKHGL::Label33_Click()
{
    const QString joined = QStringLiteral(" from kg_zl,kg_kh,fc_cc where kg_zl.khid=kg_kh.id and kg_zl.fjid=fc_cc.id  ");
    QString conditions;
    QVariantList params;
    if (const QString t = trimmed(Combo1); !t.isEmpty()) {
        conditions += QStringLiteral(" and kg_kh.zwmc") + kLike;
        params << containing(t);
    }
    if (const QString t = trimmed(Combo2); !t.isEmpty()) {
        conditions += QStringLiteral(" and fc_cc.fjh") + kLike;
        params << containing(t);
    }
    const QString order = QStringLiteral(" order by kg_kh.zwmc,fc_cc.fjh");
    Print_sql = {QStringLiteral("select KG_ZL.*, KG_KH.ZWMC AS ZWMC, FC_CC.DLMC AS DLMC, FC_CC.FJH AS FJH ,FC_CC.SYMJ AS SYMJ")
                     + joined + conditions + order,
                 params};
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select ") + kLeaseLookups + joined + conditions + order, cnMain(), ado::adOpenKeyset,
                ado::adLockOptimistic, -1, params);
        if (!showFound(1, rs.rowCount(), true, QStringLiteral("没有符合条件的租赁信息!"), [&] { fillLeaseRows(rs); }))
            FG_WP->setRowCount(1);
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
    }
}

void frmKHGL::Image1_Click()
{
    QString sql = QStringLiteral("select ") + kChecklistColumns + QStringLiteral(" from yan_list where 1=1");
    QVariantList params;
    if (const QString t = trimmed(cmbKGMC3); !t.isEmpty()) {
        sql += QStringLiteral(" and Owner") + kLike;
        params << containing(t);
    }
    if (const QString t = trimmed(Combo5); !t.isEmpty()) {
        sql += QStringLiteral(" and RoomNum") + kLike;
        params << containing(t);
    }
    sql += QStringLiteral(" order by ID desc");
    try {
        Recordset rs;
        rs.Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, params);
        showFound(2, rs.rowCount(), true, QStringLiteral("没有符合条件的业主信息!"), [&] {
            QVector<int> columns{kChecklistIdCol};
            for (int k = 1; k <= 27; ++k)
                columns << k;
            FG3->fillFromRecordset(rs, columns);
        });
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
    }
}

// ---------------------------------------------------------------------------
// Printouts

void frmKHGL::Print_HZ(const SqlQuery &query)
{
    if (query.isEmpty())
        return;
    // Customer, building, room, start, term, leased area, special conditions.
    printList(query, {QStringLiteral("ALL_KH.vts"), 4, {16, 17, 18, 1, 2, 5, 9}});
}

void frmKHGL::Print_KH(int leaseId)
{
    runPrintout([&] {
        const QString path = templatePath(QStringLiteral("Book_KH.vts"));
        F1Book1->LoadTemplate(path);
        Recordset rs;
        rs.Open(QStringLiteral("select kg_kh.zwmc,kg_kh.qyxz,kg_kh.zczj,kg_kh.qyjyfw,kg_kh.frdb,kg_kh.lxr,kg_kh.dh,"
                               "kg_kh.cz,kg_kh.mail,kg_zl.kssj,fc_cc.fjh,fc_cc.fjlx,fc_cc.fjbz,kg_zl.zymj,kg_zl.dj,"
                               "kg_zl.glf,kg_zl.mztj,kg_zl.tbtj,kg_zl.sbds,kg_zl.dbds,kg_zl.qbds,kg_zl.khdb,"
                               "kg_zl.jbr,kg_zl.qx,kg_zl.bz from kg_zl,kg_kh,fc_cc "
                               "where kg_kh.id=kg_zl.khid and fc_cc.id=kg_zl.fjid and kg_zl.id=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {leaseId});
        const bool found = rs.rowCount() > 0;
        QList<std::tuple<int, int, QString>> lease;
        if (found) {
            auto value = [&](int f) { return shown(rs.cell(0, f)); };
            auto amount = [&](int f) {
                const QString v = value(f);
                return v.isEmpty() ? QStringLiteral("0.00") : v;
            };
            QString start = value(9);
            if (const QDate d = QDate::fromString(start.left(10), kDateFormat); d.isValid())
                start = d.toString(kDateFormat);
            lease = {{3, 2, value(0)},  {3, 4, value(1)},   {4, 2, value(2)},   {4, 4, value(3)},   {5, 2, value(4)},
                     {5, 4, value(5)},  {6, 2, value(6)},   {6, 4, value(7)},   {7, 2, value(8)},   {9, 2, start},
                     {9, 4, value(23)}, {10, 2, value(10)}, {10, 4, value(11)}, {11, 2, value(12)}, {13, 2, amount(13)},
                     {13, 4, amount(14)}, {14, 4, amount(15)}, {17, 2, value(16)}, {18, 2, value(17)},
                     {19, 2, value(24)}, {23, 2, value(18)}, {23, 4, value(19)}, {24, 2, value(20)},
                     {41, 2, value(21)}, {41, 4, value(22)}};
        }
        rs.Close();

        Recordset items;
        items.Open(QStringLiteral("select wpmc,wpsl from kf_wp where khid=?"), cnMain(), ado::adOpenKeyset,
                   ado::adLockOptimistic, -1, {leaseId});
        // Rows 27 to 40 hold the items; a longer list goes on as further
        // copies of the card rather than over its signature row.
        const int n = items.rowCount();
        const int sheets = std::max(1, (n + kCardItemRows - 1) / kCardItemRows);
        for (int sheet = 0; sheet < sheets; ++sheet) {
            if (sheet > 0)
                F1Book1->LoadTemplate(path);
            if (found) {
                for (const auto &[row, col, text] : lease)
                    F1Book1->setSheetCell(row, col, text);
                const double rent = leadingNumber(F1Book1->SheetCell(13, 2)) * leadingNumber(F1Book1->SheetCell(13, 4));
                F1Book1->setSheetCell(14, 2, plainNumber(rent));
                const double total = leadingNumber(F1Book1->SheetCell(14, 2)) + leadingNumber(F1Book1->SheetCell(14, 4));
                F1Book1->setSheetCell(15, 2, plainNumber(total));
            }
            for (int k = 0; k < kCardItemRows && sheet * kCardItemRows + k < n; ++k) {
                const int item = sheet * kCardItemRows + k;
                const QString quantity = shown(items.cell(item, 1));
                F1Book1->setSheetCell(27 + k, 1, shown(items.cell(item, 0)));
                F1Book1->setSheetCell(27 + k, 3, quantity.isEmpty() ? QStringLiteral("0") : quantity);
            }
            F1Book1->PrintSheetDirect(false);
        }
    });
}

void frmKHGL::Print_List(int checklistId)
{
    runPrintout([&] {
        Recordset rs;
        rs.Open(QStringLiteral("select * from yan_list where ID=?"), cnMain(), ado::adOpenKeyset, ado::adLockOptimistic,
                -1, {checklistId});
        if (rs.rowCount() == 0)
            return;
        F1Book1->LoadTemplate(templatePath(QStringLiteral("Yan_list.vts")));
        const struct {
            int row, col, pos;
            const char16_t *prefix, *suffix;
        } cells[] = {
            {3, 1, 1, u"业户名称：", u""},
            {5, 2, 2, u"", u""},
            {5, 4, 3, u"", u""},
            {5, 6, 4, u"", u""},
            {9, 1, 5, u"1.墙面（", u"）"},
            {9, 5, 6, u"（", u"）"},
            {11, 1, 7, u"3.天花（", u"）"},
            {11, 5, 8, u"（", u"）"},
            {15, 1, 9, u"1.电气插座（2-3眼插座 ", u" ）只"},
            {17, 1, 10, u"2.电话插座（  ", u"    ）只"},
            {17, 5, 11, u"（    ", u"   ）只"},
            {19, 1, 12, u"4.照明电箱（  ", u"    ）只"},
            {19, 5, 13, u"（    ", u"    ）只"},
            {21, 1, 14, u"6.日光灯灯管（    ", u"    ）排/支"},
            {21, 5, 15, u"（    ", u"    ）只"},
            {23, 1, 16, u"8.射灯（  ", u"    ）只"},
            {25, 1, 17, u"三、地毯（    ", u"    ）色"},
            {29, 1, 18, u"1.喷淋（  ", u"    ）只"},
            {29, 5, 19, u"（    ", u"    ）只"},
            {31, 1, 20, u"3.应急广播（  ", u"    ）只"},
            {35, 1, 21, u"1.出风口（    ", u"    ）只"},
            {35, 5, 22, u"（    ", u"    ）只"},
            {37, 1, 23, u"六、门钥匙（  ", u"    ）把，"},
            {37, 3, 24, u"信箱钥匙（    ", u"    ）把。"},
            {39, 1, 25, u"七、水表度数：（  ", u"    ）"},
            {39, 3, 26, u"度、电表度数：（  ", u"  ）度"},
            {44, 1, 27, u"", u""},
        };
        for (const auto &c : cells)
            F1Book1->setSheetCell(c.row, c.col,
                                  QString::fromUtf16(c.prefix) + shown(rs.cell(0, c.pos)) + QString::fromUtf16(c.suffix));
        F1Book1->PrintSheetDirect(false);
    });
}

} // namespace pelora
