#include "fees/frmfygl.h"

#include "fees/feecalc.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/passwordstore.h"

#include "platform/ado.h"
#include "platform/decimal.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>

#include <limits>
#include <optional>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

std::function<void(frmfygl *)> frmfygl::openFeePrinting;

namespace {

// Columns of GD2. 1 is the hidden id; 20 to 22 are hidden too.
enum RecordColumn {
    cId = 1, cMonth, cType, cCustomer, cItem, cMeter, cRegistered, cLast, cOldFinal, cNewStart, cCurrent,
    cUsage, cYuan, cDeadline, cStatus, cPaidOn, cLateFee, cPayer, cRemarks, cMultiplier, cRate, cDigits,
    kRecordCols
};

// Field positions of the record queries (the load and the search select
// the columns in this order).
enum RecordField {
    fId, fSsyf, fFylx, fGsmc, fXmmc, fBmc, fCbrq, fSyds, fByds, fFyje, fJfxq, fJfqk, fJfrq, fZnj, fJkr, fBz,
    fCl, fHl, fBtype, fSjyl, fTType, fOldB, fNewB
};

const QString kRecordColumns = QStringLiteral(
    "ID,SSYF,fylx,GSMC,XMmc,bmc,CBRQ,SYDS,BYDS,FYJE,JFXQ,JFQK,JFRQ,ZNJ,JKR,BZ,cl,hl,Btype,sjyl,TType,OldB,NewB");

const QString kCustomerMissing = QStringLiteral("您要添加的客户不存在，或客户信息已经被改动！");
const QString kItemInUse = QStringLiteral("已有与此项目名称对应的收费记录，不能改动项目名称（除非先删除对应收费记录）！");
const QString kTypeMismatch = QStringLiteral("类型不匹配");
const QString kDivisionByZero = QStringLiteral("除数为零");
const QString kOverflow = QStringLiteral("溢出");
const QString kPrintingMissing = QStringLiteral("收费管理打印模块尚未安装。");

// The fee window's fields stand a little taller than other windows' (twips).
constexpr int kRowHeight = 315;

void info(const QString &text)
{
    MsgBox(text, vbInformation);
}

QString trimmed(const QLineEdit *box)
{
    return box->text().trimmed();
}

QString trimmed(const QComboBox *box)
{
    return box->currentText().trimmed();
}

QString cellText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

QSpinBox *spinButtons(QWidget *parent, const char *name, int left, int top, int minimum, int maximum, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(twipsRect(left, top, 255, kRowHeight));
    s->setRange(minimum, maximum);
    s->setWrapping(false);
    s->setValue(value);
    // Only the arrows are used: the box beside them shows the value.
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

QRadioButton *option(QWidget *parent, const char *name, const QString &text, int left, int top, int width)
{
    auto *o = new QRadioButton(text, parent);
    o->setObjectName(QLatin1String(name));
    o->setGeometry(twipsRect(left, top, width, kRowHeight));
    return o;
}

QLabel *plainLabel(QWidget *parent, const QString &text, int left, int top)
{
    auto *l = new QLabel(text, parent);
    l->adjustSize();
    l->move(twipsToPixelsX(left), twipsToPixelsY(top + 30));
    return l;
}

// The spin buttons of a month box: the box shows the spin's value (a month
// with two digits), and a text the program puts into the box becomes the
// spin's value, so the arrows always step from what the box shows.
void pairSpin(QSpinBox *spin, QLineEdit *box, bool month)
{
    QObject::connect(spin, &QSpinBox::valueChanged, box, [box, month](int value) {
        box->setText(month ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QString::number(value));
    });
    QObject::connect(box, &QLineEdit::textChanged, spin, [spin](const QString &text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok && value >= spin->minimum() && value <= spin->maximum() && value != spin->value()) {
            const QSignalBlocker quiet(spin);
            spin->setValue(value);
        }
    });
}

// Every typed key is dropped (a box the program alone fills).
class DropKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            return keyCodeOf(static_cast<QKeyEvent *>(event)) != 0;
        return event->type() == QEvent::InputMethod;
    }
};

// Enter in a box goes to the box's own handler instead of the box (and of
// its key filter), so one Enter is one move to the next field.
class EnterKey : public QObject {
public:
    EnterKey(QObject *parent, std::function<void()> handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_handler();
        return true;
    }

private:
    std::function<void()> m_handler;
};

void onEnter(QWidget *box, std::function<void()> handler)
{
    auto *filter = new EnterKey(box, std::move(handler));
    box->installEventFilter(filter);
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

// Runs when a picker's calendar closes, however it was closed; the picked
// date is already in the picker then.
class CalendarClosed : public QObject {
public:
    CalendarClosed(QObject *parent, std::function<void()> handler) : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_handler();
        return false;
    }

private:
    std::function<void()> m_handler;
};

// A user's text as a pattern that matches itself only (escape character "!").
QString likeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_')
            out += u'!';
        out += c;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// The values a save writes

namespace {

struct ItemValues {
    QVariant xmmc, xmsm, znjsqbl, bzdj, djfs, bz;
};

struct RecordValues {
    QVariant ssyf, fylx, gsmc, xmmc, bmc, cbrq, syds, byds, fyje, jfxq, jfqk, jfrq, znj, jkr, bz, cl, hl, sjyl,
        btype, ttype, oldb, newb;
};

} // namespace

namespace {

bool takeNumber(QVariant &target, QLineEdit *box, int precision, int scale, const char16_t *label, Refusal &refusal)
{
    if (refusal.refused())
        return false;
    const std::optional<QVariant> v = columnNumber(box, precision, scale, QString::fromUtf16(label), &refusal.text);
    if (!v) {
        refusal.field = box;
        return false;
    }
    target = *v;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Building the window

frmfygl::frmfygl(QWidget *parent) : DataWindow(parent)
{
    setObjectName(QStringLiteral("frmfygl"));
    setWindowTitle(QStringLiteral("收费管理"));
    setFont(songti(10.5));
    setSizeTwips(9180, 8235);

    createToolbar(9180);
    createCancelButton();

    stbSB = new TabControl(this);
    stbSB->setObjectName(QStringLiteral("stbSB"));
    stbSB->setGeometry(twipsRect(0, 840, 9180, 7395));
    auto *items = new QWidget;
    auto *records = new QWidget;
    stbSB->addTab(items, QStringLiteral("收费项目"));
    stbSB->addTab(records, QStringLiteral("费用明细"));
    buildItemTab(items);
    buildRecordTab(records);

    setTabControl(stbSB);
    setTabGrid(0, GD1, false);
    setTabGrid(1, GD2, true);

    connect(GD1, &Grid::SelectionChanged, this, [this] { Row_selected(0); });
    connect(GD2, &Grid::SelectionChanged, this, [this] { Row_selected(1); });
}

frmfygl::~frmfygl()
{
    delete m_calendarWatch;
}

void frmfygl::buildItemTab(QWidget *page)
{
    cmbxmmc = textBox(page, "cmbxmmc", 900, 150, 2000, kRowHeight);
    TXTxmsm = textBox(page, "TXTxmsm", 3950, 150, 5000, kRowHeight);
    TXTznjsqbl = numberBox(page, "TXTznjsqbl", 1600, 510, 1000, kRowHeight);
    TXTbzdj = numberBox(page, "TXTbzdj", 3650, 510, 1000, kRowHeight);
    CMBsfyj = typedList(page, "CMBsfyj", 5700, 510, 1200, kRowHeight);
    txtBZ = textBox(page, "txtBZ", 900, 870, 8050, kRowHeight);

    caption(page, QStringLiteral("项目名称"), 60, 180, cmbxmmc);
    caption(page, QStringLiteral("项目说明"), 3100, 180, TXTxmsm);
    caption(page, QStringLiteral("滞纳金收取比例"), 60, 540, TXTznjsqbl);
    caption(page, QStringLiteral("标准单价"), 2800, 540, TXTbzdj);
    caption(page, QStringLiteral("单  位"), 4850, 540, CMBsfyj);
    caption(page, QStringLiteral("备   注"), 60, 900, txtBZ);

    CMBsfyj->addItems({fees::kYuan, fees::kDollar});
    makeChooseOnly(CMBsfyj);
    setChoiceText(CMBsfyj, fees::kYuan);

    for (QLineEdit *e : {cmbxmmc, TXTxmsm, txtBZ})
        useKeyText(e);
    limitTyping(TXTznjsqbl, 8);
    limitTyping(TXTbzdj, 8);
    // The rate keeps seven decimals, so the usual 0.0021 can be typed.
    useKeyNum(TXTznjsqbl, QStringLiteral("DBL"), 7);
    useKeyNum(TXTbzdj, QStringLiteral("DBL"), 2);

    GD1 = new Grid(page);
    GD1->setObjectName(QStringLiteral("GD1"));
    GD1->setGeometry(twipsRect(45, 1320, 9000, 5600));
    GD1->setCols(8);
    const QStringList headers{"ID", "项目名称", "项目说明", "滞纳金收取比率", "标准单价", "单位", "备注"};
    const int widths[8] = {240, 360, 1740, 2535, 1650, 1020, 735, 3660};
    for (int c = 0; c < 8; ++c) {
        GD1->setColWidthTwips(c, widths[c]);
        if (c > 0) {
            GD1->setCellAt(0, c, headers[c - 1]);
            GD1->setColAlignment(c, Qt::AlignCenter);
        }
    }
    GD1->setColAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
    GD1->setColAlignment(7, Qt::AlignLeft | Qt::AlignVCenter);
    GD1->setColHidden(1, true);
    GD1->setEditingMode(0);

    QWidget *order[] = {cmbxmmc, TXTxmsm, TXTznjsqbl, TXTbzdj, CMBsfyj, txtBZ, GD1};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmfygl::buildRecordTab(QWidget *page)
{
    // Month, rate and fee type.
    txtYYYY = textBox(page, "txtYYYY", 900, 100, 600, kRowHeight);
    UpDown1 = spinButtons(page, "UpDown1", 1500, 100, 2001, 2050, 2003);
    txtMM = textBox(page, "txtMM", 2010, 100, 400, kRowHeight);
    UpDown2 = spinButtons(page, "UpDown2", 2410, 100, 1, 12, 7);
    txtHL = numberBox(page, "txtHL", 3450, 100, 1000, kRowHeight);
    OptCG = option(page, "OptCG", fees::kRegularFee, 4750, 100, 1700);
    OptZB = option(page, "OptZB", fees::kMeteredFee, 6550, 100, 1700);
    caption(page, QStringLiteral("所属月份"), 60, 130, txtYYYY);
    plainLabel(page, QStringLiteral("年"), 1780, 100);
    plainLabel(page, QStringLiteral("月"), 2690, 100);
    caption(page, QStringLiteral("汇率"), 3000, 130, txtHL);
    for (QLineEdit *e : {txtYYYY, txtMM}) {
        e->setAlignment(Qt::AlignCenter);
        e->setEnabled(false); // only the arrows change the month
    }
    pairSpin(UpDown1, txtYYYY, false);
    pairSpin(UpDown2, txtMM, true);

    // Customer, item, registration.
    CMBgsmc = typedList(page, "CMBgsmc", 900, 460, 3000, kRowHeight);
    TXTxmmc = typedList(page, "TXTxmmc", 4900, 460, 1500, kRowHeight);
    DTPcbrq = datePicker(page, "DTPcbrq", 7350, 460, 1600, kRowHeight);
    caption(page, QStringLiteral("业主名称"), 60, 490, CMBgsmc);
    caption(page, QStringLiteral("项目名称"), 4050, 490, TXTxmmc);
    caption(page, QStringLiteral("登记日期"), 6500, 490, DTPcbrq);

    // Meter.
    cmbBMC = typedList(page, "cmbBMC", 900, 820, 1300, kRowHeight);
    // The digit options are a group of their own, apart from the fee type.
    auto *digits = new QWidget(page);
    digits->setGeometry(twipsRect(2300, 820, 1600, 315));
    btype1 = option(digits, "btype1", QStringLiteral("四位"), 0, 0, 800);
    btype2 = option(digits, "btype2", QStringLiteral("六位"), 800, 0, 800);
    Check1 = new QCheckBox(QStringLiteral("表或倍率变更"), page);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twipsRect(3950, 820, 1950, 315));
    txtCL = numberBox(page, "txtCL", 6500, 820, 1000, kRowHeight);
    caption(page, QStringLiteral("表 名 称"), 60, 850, cmbBMC);
    caption(page, QStringLiteral("倍率"), 6000, 850, txtCL);

    // Readings and usage.
    TXTsyds = numberBox(page, "TXTsyds", 900, 1180, 1000, kRowHeight);
    oldB = numberBox(page, "oldB", 2700, 1180, 1000, kRowHeight);
    newB = numberBox(page, "newB", 4500, 1180, 1000, kRowHeight);
    TXTbyds = numberBox(page, "TXTbyds", 6500, 1180, 1000, kRowHeight);
    caption(page, QStringLiteral("上月读数"), 60, 1210, TXTsyds);
    caption(page, QStringLiteral("旧止数"), 2050, 1210, oldB);
    caption(page, QStringLiteral("新起数"), 3850, 1210, newB);
    caption(page, QStringLiteral("本月读数"), 5650, 1210, TXTbyds);

    TXTSJYL = numberBox(page, "TXTSJYL", 900, 1540, 1300, kRowHeight);
    checkButton = new QPushButton(QStringLiteral("计算"), page);
    checkButton->setObjectName(QStringLiteral("checkButton"));
    checkButton->setGeometry(twipsRect(2300, 1520, 800, 345));
    checkButton->setAutoDefault(false);
    checkButton->setEnabled(false);
    txtFyjeM = numberBox(page, "txtFyjeM", 4330, 1540, 1100, kRowHeight);
    TXTFYJE = numberBox(page, "TXTFYJE", 5750, 1540, 1100, kRowHeight);
    caption(page, QStringLiteral("实际"), 60, 1570, TXTSJYL);
    plainLabel(page, QStringLiteral("费用金额"), 3250, 1540);
    caption(page, QStringLiteral("$"), 4160, 1570, txtFyjeM);
    caption(page, QStringLiteral("￥"), 5500, 1570, TXTFYJE);

    // Payment.
    DTPjfxq = datePicker(page, "DTPjfxq", 900, 1900, 1500, kRowHeight);
    CMBjfqk = typedList(page, "CMBjfqk", 3400, 1900, 1000, kRowHeight);
    DTPjfrq = datePicker(page, "DTPjfrq", 5400, 1900, 1500, kRowHeight);
    txtJFRQ = textBox(page, "txtJFRQ", 7050, 1900, 1200, kRowHeight);
    txtJFRQ->setVisible(false);
    caption(page, QStringLiteral("交费限期"), 60, 1930, DTPjfxq);
    caption(page, QStringLiteral("交费情况"), 2550, 1930, CMBjfqk);
    caption(page, QStringLiteral("交费日期"), 4550, 1930, DTPjfrq);

    TXTznj = numberBox(page, "TXTznj", 900, 2260, 1000, kRowHeight);
    TXTjkr = textBox(page, "TXTjkr", 2900, 2260, 1200, kRowHeight);
    txtBZ1 = textBox(page, "txtBZ1", 5100, 2260, 3900, kRowHeight);
    caption(page, QStringLiteral("滞 纳 金"), 60, 2290, TXTznj);
    caption(page, QStringLiteral("交 款 人"), 2050, 2290, TXTjkr);
    caption(page, QStringLiteral("备    注"), 4250, 2290, txtBZ1);

    // Lists and key filters.
    CMBjfqk->addItems({fees::kUnpaid, fees::kPaid});
    for (QComboBox *c : {TXTxmmc, CMBjfqk})
        makeChooseOnly(c);
    useListKeyText(CMBgsmc);
    activateOnChoiceOnly(cmbBMC);
    txtJFRQ->installEventFilter(new DropKeys(txtJFRQ));
    useKeyText(TXTjkr);
    useKeyText(txtBZ1);
    limitTyping(txtBZ1, 2000);
    const std::pair<QLineEdit *, int> numbers[] = {{txtHL, 6},   {txtCL, 2},   {TXTsyds, 2},  {oldB, 2},
                                                   {newB, 2},    {TXTbyds, 2}, {txtFyjeM, 2}, {TXTFYJE, 2},
                                                   {TXTznj, 2}};
    for (const auto &[box, decimals] : numbers) {
        limitTyping(box, 8);
        useKeyNum(box, QStringLiteral("DBL"), decimals);
    }
    useKeyNum(TXTSJYL, QStringLiteral("DBL"), 6);

    buildQueryFrame(page);

    GD2 = new Grid(page);
    GD2->setObjectName(QStringLiteral("GD2"));
    GD2->setGeometry(twipsRect(45, 3660, 9000, 3300));
    GD2->setCols(kRecordCols);
    const QStringList headers{"ID",     "所属月份", "费用类型", "业主名称", "项目名称", "表名称",   "登记日期",
                              "上月读数", "旧止数",   "新起数",   "本月读数", "实际用量", "费用金额", "交费限期",
                              "交费情况", "交费日期", "滞纳金",   "交款人",   "备注",     "倍率",     "汇率",
                              "电表类型"};
    const int widths[kRecordCols] = {150,  420,  1275, 1560, 2835, 1590, 1020, 1395, 1020, 1020, 1020, 1020,
                                     1020, 1020, 1215, 1185, 1215, 1020, 945,  3750, 1020, 1020, 1020};
    for (int c = 0; c < kRecordCols; ++c) {
        GD2->setColWidthTwips(c, widths[c]);
        if (c > 0) {
            GD2->setCellAt(0, c, headers[c - 1]);
            GD2->setColAlignment(c, Qt::AlignCenter);
        }
    }
    GD2->setColAlignment(cCustomer, Qt::AlignLeft | Qt::AlignVCenter);
    GD2->setColAlignment(cUsage, Qt::AlignRight | Qt::AlignVCenter);
    for (int c : {int(cId), int(cMultiplier), int(cRate), int(cDigits)})
        GD2->setColHidden(c, true);
    GD2->setEditingMode(0);

    QWidget *order[] = {txtHL,   OptCG,   OptZB,   CMBgsmc, TXTxmmc,     DTPcbrq,  cmbBMC,   btype1,
                        btype2,  Check1,  txtCL,   TXTsyds, oldB,        newB,     TXTbyds,  TXTSJYL,
                        checkButton, txtFyjeM, TXTFYJE, DTPjfxq, CMBjfqk, DTPjfrq, TXTznj, TXTjkr,
                        txtBZ1,  cGSMC,   Cfylx,   chkssyf, GD2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The handlers.
    connect(OptCG, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptCG_Click();
    });
    connect(OptZB, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptZB_Click();
    });
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    connect(cmbBMC, &QComboBox::activated, this, [this] { cmbBMC_Click(); });
    onEnter(cmbBMC, [this] { cmbBMC_KeyDown(13); });
    onEnter(txtFyjeM, [this] { txtFyjeM_KeyDown(13); });
    onEnter(TXTFYJE, [this] { TXTFYJE_KeyDown(13); });
    connect(checkButton, &QPushButton::clicked, this, [this] { checkButton_Click(); });
    connect(CMBjfqk, &QComboBox::activated, this, [this] { CMBjfqk_Click(); });
    m_calendarWatch = new CalendarClosed(this, [this] { DTPjfrq_CloseUp(); });
    DTPjfrq->calendarWidget()->window()->installEventFilter(m_calendarWatch);

    OptCG->setChecked(true);
}

void frmfygl::buildQueryFrame(QWidget *page)
{
    Frame1 = new QGroupBox(QStringLiteral(" 查询 "), page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(45, 2640, 9000, 960));

    cGSMC = typedList(Frame1, "cGSMC", 950, 250, 2800, kRowHeight);
    Cfylx = typedList(Frame1, "Cfylx", 4750, 250, 1700, kRowHeight);
    caption(Frame1, QStringLiteral("业主名称"), 120, 280, cGSMC);
    caption(Frame1, QStringLiteral("费用类型"), 3900, 280, Cfylx);
    Cfylx->addItems({QString(), fees::kRegularFee, fees::kMeteredFee});
    for (QComboBox *c : {cGSMC, Cfylx}) {
        makeChooseOnly(c);
        setChoiceText(c, QString());
    }

    chkssyf = new QCheckBox(Frame1);
    chkssyf->setObjectName(QStringLiteral("chkssyf"));
    chkssyf->setGeometry(twipsRect(120, 600, 280, 315));
    CyyyyF = textBox(Frame1, "CyyyyF", 1450, 600, 600, kRowHeight);
    UpDown4 = spinButtons(Frame1, "UpDown4", 2050, 600, 2001, 2050, 2003);
    CmmF = textBox(Frame1, "CmmF", 2560, 600, 400, kRowHeight);
    UpDown3 = spinButtons(Frame1, "UpDown3", 2960, 600, 1, 12, 1);
    CyyyyT = textBox(Frame1, "CyyyyT", 3800, 600, 600, kRowHeight);
    UpDown6 = spinButtons(Frame1, "UpDown6", 4400, 600, 2001, 2050, 2003);
    CmmT = textBox(Frame1, "CmmT", 4910, 600, 400, kRowHeight);
    UpDown5 = spinButtons(Frame1, "UpDown5", 5310, 600, 1, 12, 10);
    caption(Frame1, QStringLiteral("所属月份 从"), 400, 630, CyyyyF);
    plainLabel(Frame1, QStringLiteral("年"), 2330, 600);
    plainLabel(Frame1, QStringLiteral("月"), 3240, 600);
    plainLabel(Frame1, QStringLiteral("到"), 3530, 600);
    plainLabel(Frame1, QStringLiteral("年"), 4680, 600);
    plainLabel(Frame1, QStringLiteral("月"), 5590, 600);
    for (QLineEdit *e : {CyyyyF, CmmF, CyyyyT, CmmT}) {
        e->setAlignment(Qt::AlignCenter);
        e->setEnabled(false);
    }
    pairSpin(UpDown4, CyyyyF, false);
    pairSpin(UpDown3, CmmF, true);
    pairSpin(UpDown6, CyyyyT, false);
    pairSpin(UpDown5, CmmT, true);
    CyyyyF->setText(QStringLiteral("2003"));
    CmmF->setText(QStringLiteral("04"));
    CyyyyT->setText(QStringLiteral("2003"));
    CmmT->setText(QStringLiteral("10"));

    Image1 = new SearchPicture(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(8300, 220, 480, 420));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(twipsToPixelsY(360)));
    Image1->setToolTip(QStringLiteral("查询"));

    connect(chkssyf, &QCheckBox::toggled, this, [this] { chkssyf_Click(); });
    connect(Image1, &SearchPicture::Click, this, &frmfygl::Image1_Click);
    chkssyf_Click();
}

// ---------------------------------------------------------------------------
// Loading and tabs

void frmfygl::fillItemRows(const Recordset &rs)
{
    // ID, XMMC, XMSM, ZNJSQBL, BZDJ, DJFS, BZ
    GD1->fillFromRecordset(rs, {1, 2, 3, -1, -1, 6, 7}, true, [](const Recordset &set, int r, QString *row) {
        row[4] = fees::numberText(set.cell(r, 3));
        row[5] = fees::numberText(set.cell(r, 4));
    });
}

void frmfygl::fillRecordRows(const Recordset &rs, bool paymentDateOnlyWhenPaid)
{
    // The plain texts go straight in; the month, the numbers and the cells
    // that depend on the fee type, the change flag and the status follow.
    const QVector<int> plain{cId,     -1,      cType,  cCustomer, cItem,    cMeter, cRegistered, -1,
                             -1,      -1,      cDeadline, cStatus, cPaidOn, -1,     cPayer,      cRemarks,
                             -1,      -1,      cDigits, -1,        -1,       -1,     -1};
    const QString &regular = fees::kRegularFee;
    const QString &paid = fees::kPaid;
    GD2->fillFromRecordset(rs, plain, true, [&](const Recordset &set, int r, QString *row) {
        row[cMonth] = fees::monthCell(cellText(set.cell(r, fSsyf)));
        row[cYuan] = fees::numberText(set.cell(r, fFyje));
        row[cLateFee] = fees::numberText(set.cell(r, fZnj));
        row[cRate] = fees::numberText(set.cell(r, fHl));
        if (row[cType] == regular) {
            row[cMeter].clear();
            row[cDigits].clear();
        } else {
            row[cLast] = fees::numberText(set.cell(r, fSyds));
            row[cCurrent] = fees::numberText(set.cell(r, fByds));
            row[cUsage] = fees::numberText(set.cell(r, fSjyl));
            row[cMultiplier] = fees::numberText(set.cell(r, fCl));
            if (fees::numberText(set.cell(r, fTType)) == u"1") {
                row[cOldFinal] = fees::numberText(set.cell(r, fOldB));
                row[cNewStart] = fees::numberText(set.cell(r, fNewB));
            }
        }
        if (paymentDateOnlyWhenPaid && row[cStatus] != paid)
            row[cPaidOn].clear();
    });
}

void frmfygl::Form_Load()
{
    stbSB->setTab(0);
    centreOnScreen();
    Tab_right = {Get_Qx(11, strCurUser), Get_Qx(12, strCurUser)};

    GD1->setRowCount(1);
    TXTxmmc->clear();
    RecordsetPtr items = OpenRs(QStringLiteral("select ID,XMMC,XMSM,ZNJSQBL,BZDJ,DJFS,BZ from SF_SX "));
    if (items->isOpen()) {
        fillItemRows(*items);
        for (int r = 0; r < items->rowCount(); ++r)
            TXTxmmc->addItem(cellText(items->cell(r, 1)));
    }
    setChoiceText(TXTxmmc, QString());
    if (GD1->RowCount() > 1) {
        GD1->setCurrentRow(1);
        Show_row(0);
        viewStateWithRows();
    } else {
        Clear_fields(0);
        viewStateWithoutRows();
        Lock_fields(0, 0);
    }

    {
        RecordsetPtr meters = Get_Csz(17);
        const QString shown = cmbBMC->currentText();
        cmbBMC->clear();
        if (meters->isOpen())
            for (int r = 0; r < meters->rowCount(); ++r)
                cmbBMC->addItem(cellText(meters->cell(r, 0)));
        setChoiceText(cmbBMC, shown);
    }

    GD2->setRowCount(1);
    RecordsetPtr records = OpenRs(QStringLiteral("select ") + kRecordColumns + QStringLiteral(" from SF_ST order by ssyf,fylx asc"));
    if (records->isOpen())
        fillRecordRows(*records, true);
    if (GD2->RowCount() > 1) {
        GD2->setCurrentRow(1);
        Show_row(1);
        if (GD2->CellAt(1, cStatus).trimmed() == fees::kUnpaid)
            TXTjkr->clear();
    } else {
        Clear_fields(1);
    }

    Apply_right();
    Lock_fields(0, 0);

    {
        const QString shown = CMBgsmc->currentText();
        CMBgsmc->clear();
        cGSMC->clear();
        cGSMC->addItem(QString());
        RecordsetPtr customers = Get_KhList();
        if (customers->isOpen())
            for (int r = 0; r < customers->rowCount(); ++r) {
                const QString name = cellText(customers->cell(r, 0));
                CMBgsmc->addItem(name);
                cGSMC->addItem(name);
            }
        setChoiceText(CMBgsmc, shown);
        setChoiceText(cGSMC, QString());
    }

    Toolbar1->Buttons(kPrint).setEnabled(false);
    Toolbar1->Buttons(kPrint).setVisible(false);

    if (level(1) == 0)
        stbSB->setTabVisible(1, false);
    if (level(0) == 0)
        stbSB->setTabVisible(0, false); // tab 1 becomes current and is set up by its Click
}

void frmfygl::tabChanged(int previousTab)
{
    stbSB_Click(previousTab);
}

void frmfygl::stbSB_Click(int)
{
    if (Grid_rows() > 1)
        viewStateWithRows();
    else
        viewStateWithoutRows();
    Apply_right();
    const int t = currentTab();
    Lock_fields(0, t);
    if (t == 1) {
        Toolbar1->Buttons(kPrint).setEnabled(true);
        Toolbar1->Buttons(kPrint).setVisible(true);
        // One row is all the rate needs; of several in the newest month the
        // one entered last.
        RecordsetPtr rate = OpenRs(QStringLiteral("select hl from SF_ST order by ssyf desc, id desc limit 1"));
        if (rate->isOpen())
            txtHL->setText(rate->rowCount() > 0 ? fees::numberText(rate->cell(0, 0)) : QStringLiteral("1"));
    } else {
        Toolbar1->Buttons(kPrint).setEnabled(false);
        Toolbar1->Buttons(kPrint).setVisible(false);
    }

    const QString shown = TXTxmmc->currentText();
    TXTxmmc->clear();
    RecordsetPtr names = GetXMMC();
    if (names->isOpen())
        for (int r = 0; r < names->rowCount(); ++r)
            TXTxmmc->addItem(cellText(names->cell(r, 0)));
    setChoiceText(TXTxmmc, shown);
}

RecordsetPtr frmfygl::GetXMMC() const
{
    return OpenRs(QStringLiteral("select xmmc from SF_SX"));
}

qint32 frmfygl::Grid_rows() const
{
    switch (currentTab()) {
    case 0: return GD1->RowCount();
    case 1: return GD2->RowCount();
    default: return 0;
    }
}

void frmfygl::ReadOnly_buttons()
{
    readOnlyRule();
}

void frmfygl::Apply_right()
{
    if (level(currentTab() == 0 ? 0 : 1) == 1)
        ReadOnly_buttons();
}

// ---------------------------------------------------------------------------
// Fields

QString frmfygl::monthKey() const
{
    return fees::monthText(txtYYYY->text(), txtMM->text());
}

QString frmfygl::feeTypeText() const
{
    return OptCG->isChecked() ? fees::kRegularFee : fees::kMeteredFee;
}

bool frmfygl::isElectric() const
{
    return trimmed(cmbBMC) == fees::kElectricMeter;
}

QString frmfygl::meterDigits() const
{
    if (btype1->isChecked())
        return QStringLiteral("4");
    if (btype2->isChecked())
        return QStringLiteral("6");
    return QString();
}

void frmfygl::setMeterDigits(const QString &digits)
{
    if (digits == u"4") {
        btype1->setChecked(true);
    } else if (digits == u"6") {
        btype2->setChecked(true);
    } else {
        // Neither: an exclusive pair cannot be emptied while exclusive.
        for (QRadioButton *b : {btype1, btype2})
            b->setAutoExclusive(false);
        btype1->setChecked(false);
        btype2->setChecked(false);
        for (QRadioButton *b : {btype1, btype2})
            b->setAutoExclusive(true);
    }
}

void frmfygl::selectFeeType(bool regular)
{
    QRadioButton *choice = regular ? OptCG : OptZB;
    if (!choice->isChecked()) {
        choice->setChecked(true); // its handler runs on the change
        return;
    }
    if (regular)
        OptCG_Click();
    else
        OptZB_Click();
}

void frmfygl::showDollars()
{
    const std::optional<Decimal> yuan = Decimal::parse(trimmed(TXTFYJE));
    const std::optional<Decimal> rate = Decimal::parse(trimmed(txtHL));
    std::optional<Decimal> dollars;
    if (yuan && rate)
        dollars = yuan->dividedBy(*rate);
    txtFyjeM->setText(dollars ? dollars->toString() : QString());
}

void frmfygl::Show_row(int tab)
{
    if (tab == 0) {
        const int r = GD1->CurrentRow();
        if (r < 1)
            return;
        auto cell = [&](int c) { return GD1->CellAt(r, c).trimmed(); };
        cmbxmmc->setText(cell(2));
        TXTxmsm->setText(cell(3));
        TXTznjsqbl->setText(cell(4));
        TXTbzdj->setText(cell(5));
        setChoiceText(CMBsfyj, cell(6));
        txtBZ->setText(cell(7));
        return;
    }
    if (tab != 1)
        return;
    const int r = GD2->CurrentRow();
    if (r < 1)
        return;
    auto cell = [&](int c) { return GD2->CellAt(r, c).trimmed(); };
    txtYYYY->setText(cell(cMonth).left(4));
    txtMM->setText(cell(cMonth).right(2));
    setChoiceText(CMBgsmc, cell(cCustomer));
    setChoiceText(TXTxmmc, cell(cItem));
    setDateFromCell(DTPcbrq, cell(cRegistered));
    const bool regular = cell(cType) == fees::kRegularFee;
    if (regular) {
        setChoiceText(cmbBMC, QString());
        for (QLineEdit *e : {TXTsyds, oldB, newB, TXTbyds, txtCL, TXTSJYL})
            e->clear();
        Check1->setChecked(false);
        setMeterDigits(QString());
    } else {
        oldB->setText(cell(cOldFinal));
        newB->setText(cell(cNewStart));
        Check1->setChecked(!trimmed(oldB).isEmpty());
        txtCL->setText(cell(cMultiplier) == u"-999" ? QString() : cell(cMultiplier));
        setChoiceText(cmbBMC, cell(cMeter));
        TXTsyds->setText(cell(cLast));
        TXTbyds->setText(cell(cCurrent));
        TXTSJYL->setText(cell(cUsage));
        setMeterDigits(cell(cDigits));
    }
    TXTFYJE->setText(cell(cYuan));
    txtHL->setText(cell(cRate));
    showDollars();
    setDateFromCell(DTPjfxq, cell(cDeadline));
    setChoiceText(CMBjfqk, cell(cStatus));
    if (cell(cStatus) == fees::kUnpaid) {
        DTPjfrq->setDate(QDate::currentDate());
        TXTznj->clear();
        txtJFRQ->clear();
    } else {
        setDateFromCell(DTPjfrq, cell(cPaidOn));
        TXTznj->setText(cell(cLateFee));
        txtJFRQ->setText(cell(cPaidOn));
    }
    TXTjkr->setText(cell(cPayer));
    txtBZ1->setText(cell(cRemarks));
    selectFeeType(regular);
}

void frmfygl::Clear_fields(int tab)
{
    if (tab == 0) {
        cmbxmmc->clear();
        TXTxmsm->clear();
        txtBZ->clear();
        TXTznjsqbl->setText(QStringLiteral("0.0021"));
        TXTbzdj->setText(QStringLiteral("0"));
        setChoiceText(CMBsfyj, fees::kYuan);
        return;
    }
    if (tab != 1)
        return;
    const QDate today = QDate::currentDate();
    txtHL->clear();
    txtYYYY->setText(QString::number(today.year()));
    txtMM->setText(QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    selectFeeType(true);
    setChoiceText(CMBgsmc, QString());
    setChoiceText(TXTxmmc, QString());
    setChoiceText(cmbBMC, QString());
    TXTSJYL->clear();
    DTPcbrq->setDate(today);
    TXTsyds->clear();
    TXTbyds->clear();
    TXTFYJE->setText(QStringLiteral("0"));
    txtFyjeM->setText(QStringLiteral("0"));
    DTPjfxq->setDate(today);
    setChoiceText(CMBjfqk, fees::kUnpaid);
    DTPjfrq->setDate(today);
    for (QLineEdit *e : {txtJFRQ, TXTznj, TXTjkr, txtBZ1, txtCL, oldB, newB})
        e->clear();
    Check1->setChecked(false);

    for (QWidget *w : std::initializer_list<QWidget *>{oldB, newB, txtHL, cmbBMC, txtCL, TXTsyds, TXTbyds, TXTSJYL})
        setFieldColour(w, kLockedColour);
    for (QWidget *w : std::initializer_list<QWidget *>{Check1, cmbBMC, txtCL, TXTsyds, TXTbyds, TXTSJYL, btype1, btype2})
        w->setEnabled(false);
    setMeterDigits(QString());
}

void frmfygl::Lock_fields(int mode, int tab)
{
    if (mode != 0 && mode != 1)
        return;
    if (tab == 0) {
        const QColor colour = mode == 0 ? kLockedColour : windowColour();
        for (QWidget *w : std::initializer_list<QWidget *>{cmbxmmc, TXTxmsm, TXTznjsqbl, TXTbzdj, CMBsfyj, txtBZ}) {
            setFieldColour(w, colour);
            w->setEnabled(mode == 1);
        }
        return;
    }
    if (tab != 1)
        return;
    if (mode == 0) {
        for (QWidget *w : std::initializer_list<QWidget *>{txtYYYY, txtMM,   txtHL,   CMBgsmc,  TXTxmmc, cmbBMC,  txtCL,
                                                           TXTsyds, TXTbyds, TXTFYJE, txtFyjeM, CMBjfqk, TXTznj,  TXTjkr,
                                                           txtBZ1,  TXTSJYL, txtJFRQ, oldB,     newB})
            setFieldColour(w, kLockedColour);
        for (QWidget *w : std::initializer_list<QWidget *>{
                 oldB,    newB,    Check1,  UpDown1, UpDown2, btype1,  btype2,   TXTSJYL, OptCG,
                 OptZB,   txtHL,   CMBgsmc, TXTxmmc, cmbBMC,  txtCL,   DTPcbrq,  TXTsyds, TXTbyds,
                 TXTFYJE, txtFyjeM, DTPjfxq, CMBjfqk, DTPjfrq, TXTznj, TXTjkr,   txtBZ1,  txtJFRQ})
            w->setEnabled(false);
        Image1->setSearchEnabled(true);
        return;
    }
    const QColor window = windowColour();
    for (QWidget *w : std::initializer_list<QWidget *>{DTPcbrq, DTPjfxq, DTPjfrq})
        setFieldColour(w, window);
    for (QWidget *w : std::initializer_list<QWidget *>{txtYYYY, txtMM, txtHL, CMBgsmc, TXTxmmc, cmbBMC, TXTsyds,
                                                       TXTbyds, TXTFYJE, txtFyjeM, txtBZ1, CMBjfqk})
        setFieldColour(w, window);
    for (QWidget *w : std::initializer_list<QWidget *>{UpDown1, UpDown2, OptCG, OptZB, txtHL, CMBgsmc, TXTxmmc, cmbBMC,
                                                       DTPcbrq, TXTsyds, TXTbyds, TXTFYJE, txtFyjeM, DTPjfxq, CMBjfqk})
        w->setEnabled(true);
    if (trimmed(CMBjfqk) == fees::kPaid) {
        for (QWidget *w : std::initializer_list<QWidget *>{DTPjfrq, TXTznj, txtJFRQ, TXTjkr}) {
            w->setEnabled(true);
            setFieldColour(w, window);
        }
    }
    txtBZ1->setEnabled(true);
    Image1->setSearchEnabled(false);
    if (OptCG->isChecked()) {
        for (QWidget *w : std::initializer_list<QWidget *>{cmbBMC, txtCL, TXTsyds, TXTbyds, TXTSJYL}) {
            setFieldColour(w, kLockedColour);
            w->setEnabled(false);
        }
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{cmbBMC, TXTsyds, TXTbyds, TXTSJYL}) {
            setFieldColour(w, window);
            w->setEnabled(true);
        }
        if (isElectric()) {
            txtCL->setEnabled(true);
            setFieldColour(txtCL, window);
            for (QWidget *w : std::initializer_list<QWidget *>{btype1, btype2, Check1})
                w->setEnabled(true);
        }
    }
}

int frmfygl::Check_input(int tab)
{
    auto refuse = [](const QString &message, QWidget *focus) {
        info(message);
        if (focus)
            focus->setFocus();
        return 0;
    };
    if (tab == 0) {
        if (trimmed(cmbxmmc).isEmpty())
            return refuse(QStringLiteral("项目名称不能为空！"), cmbxmmc);
        if (trimmed(TXTbzdj).isEmpty())
            return refuse(QStringLiteral("标准单价不能为空！"), TXTbzdj);
        if (trimmed(TXTznjsqbl).isEmpty())
            return refuse(QStringLiteral("滞纳金收取比例不能为空！"), TXTznjsqbl);
        if (Len_Test(cmbxmmc, 20, QStringLiteral("项目名称")) || Len_Test(TXTxmsm, 200, QStringLiteral("项目说明"))
            || Len_Test(CMBsfyj, 10, QStringLiteral("单位")) || Len_Test(txtBZ, 200, QStringLiteral("备注")))
            return 0;
        if (trimmed(CMBsfyj).isEmpty())
            setChoiceText(CMBsfyj, fees::kYuan);
        const bool nameChanged = trimmed(cmbxmmc) != GD1->CellAt(GD1->CurrentRow(), 2).trimmed();
        if (Add_mode == 1 || (Add_mode == 0 && nameChanged)) {
            if (Existed_Test(cmbxmmc, QStringLiteral("xmmc"), QStringLiteral("SF_SX"), QStringLiteral("项目名称")))
                return 0;
        }
        return 1;
    }
    if (tab != 1)
        return 1;

    const bool metered = OptZB->isChecked();
    if (trimmed(txtHL).isEmpty())
        return refuse(QStringLiteral("汇率不能为空！"), txtHL);
    if (trimmed(CMBgsmc).isEmpty())
        return refuse(QStringLiteral("业主名称不能为空！"), CMBgsmc);
    if (trimmed(TXTxmmc).isEmpty())
        return refuse(QStringLiteral("项目名称不能为空！"), TXTxmmc);
    if (metered && trimmed(TXTsyds).isEmpty())
        return refuse(QStringLiteral("上月读数不能为空！"), TXTsyds);
    if (metered && trimmed(TXTbyds).isEmpty())
        return refuse(QStringLiteral("本月读数不能为空！"), TXTbyds);
    if (metered && isElectric() && trimmed(txtCL).isEmpty())
        return refuse(QStringLiteral("倍率不能为空！"), txtCL);
    if (metered && isElectric() && trimmed(TXTSJYL).isEmpty())
        return refuse(QStringLiteral("实际用量不能为空，请使用“计算”按纽！"), TXTSJYL);
    if (trimmed(TXTFYJE).isEmpty()) {
        if (OptCG->isChecked())
            return refuse(QStringLiteral("费用金额不能为空！"), TXTFYJE);
        if (metered) {
            // A metered fee without an amount gets the readings' difference
            // times the item's unit price.
            RecordsetPtr price = OpenRs(QStringLiteral("select BZDJ from SF_SX where XMMC=?"), {trimmed(TXTxmmc)});
            if (!price->isOpen())
                return 0;
            if (price->rowCount() == 0)
                return refuse(QStringLiteral("没有登记此项目！请登记项目和标准单价"), TXTxmmc);
            const std::optional<Decimal> current = Decimal::parse(trimmed(TXTbyds));
            if (!current)
                return refuse(QStringLiteral("本月读数必须用数字填写!"), TXTbyds);
            const std::optional<Decimal> last = Decimal::parse(trimmed(TXTsyds));
            if (!last)
                return refuse(QStringLiteral("上月读数必须用数字填写!"), TXTsyds);
            const std::optional<Decimal> unitPrice = Decimal::fromVariant(price->cell(0, 0));
            if (!unitPrice)
                return refuse(kTypeMismatch, TXTxmmc);
            TXTFYJE->setText(((*current - *last) * *unitPrice).toString());
        }
    } else if (trimmed(CMBjfqk).isEmpty()) {
        return refuse(QStringLiteral("交费情况不能为空！"), CMBjfqk);
    }
    if (Len_Test(CMBgsmc, 40, QStringLiteral("业主名称")) || Len_Test(TXTxmmc, 20, QStringLiteral("项目名称"))
        || Len_Test(CMBjfqk, 8, QStringLiteral("交费情况")) || Len_Test(TXTjkr, 10, QStringLiteral("交款人"))
        || Len_Test(txtBZ1, 200, QStringLiteral("备注")))
        return 0;
    // A typed meter name must fit its column as well as a listed one does.
    if (metered && Len_Test(cmbBMC, 20, QStringLiteral("表名称")))
        return 0;
    // An edit that moves the record to another month, fee type or item can
    // meet the same fee as surely as a changed customer can: whichever part
    // of the fee's key changed, the check runs.
    const int r = GD2->CurrentRow();
    const QString shownMonth = GD2->CellAt(r, cMonth).trimmed();
    const bool keyChanged = trimmed(CMBgsmc) != GD2->CellAt(r, cCustomer).trimmed()
                            || monthKey() != shownMonth.left(4) + shownMonth.right(2)
                            || feeTypeText() != GD2->CellAt(r, cType).trimmed()
                            || trimmed(TXTxmmc) != GD2->CellAt(r, cItem).trimmed();
    if (Add_mode == 1 || (Add_mode == 0 && keyChanged))
        return Existed_FYGL() ? 0 : 1;
    return 1;
}

bool frmfygl::Existed_FYGL()
{
    const QString customer = trimmed(CMBgsmc);
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select id from SF_ST where SSYF=? and fylx=? and GSMC=? and XMmc=?"), cnMain(),
                ado::adOpenKeyset, ado::adLockOptimistic, -1, {monthKey(), feeTypeText(), customer, trimmed(TXTxmmc)});
        if (rs.rowCount() == 0)
            return false;
        info(QStringLiteral("您输入的") + customer + QStringLiteral("在同一个月内已经交纳了同样的费用!"));
        CMBgsmc->setFocus();
        return true;
    } catch (const Error &e) {
        ShowErrorBox(e.description());
        return false;
    }
}

// ---------------------------------------------------------------------------
// Reading and writing the tables

namespace {

bool itemValues(const frmfygl &w, ItemValues &v, Refusal &refusal)
{
    v.xmmc = textValue(trimmed(w.cmbxmmc));
    v.xmsm = textValue(trimmed(w.TXTxmsm));
    if (!takeNumber(v.znjsqbl, w.TXTznjsqbl, 15, 7, u"滞纳金收取比例", refusal))
        return false;
    if (!takeNumber(v.bzdj, w.TXTbzdj, 10, 2, u"标准单价", refusal))
        return false;
    v.djfs = textValue(trimmed(w.CMBsfyj));
    v.bz = textValue(trimmed(w.txtBZ));
    return true;
}

// The record's values as the insert (forUpdate false) or the update writes
// them: the update keeps the remarks as typed and takes the meter digits
// from the options whatever the fee type.
bool recordValues(const frmfygl &w, bool forUpdate, RecordValues &v, Refusal &refusal)
{
    const bool metered = !w.OptCG->isChecked();
    const bool electric = trimmed(w.cmbBMC) == fees::kElectricMeter;
    const bool change = w.Check1->isChecked();
    const QVariant notApplicable(fees::kNotApplicable);

    v.ssyf = fees::monthText(w.txtYYYY->text(), w.txtMM->text());
    v.fylx = metered ? fees::kMeteredFee : fees::kRegularFee;
    v.gsmc = textValue(trimmed(w.CMBgsmc));
    v.xmmc = textValue(trimmed(w.TXTxmmc));
    v.cbrq = dateText(w.DTPcbrq);
    v.bmc = textValue(metered ? trimmed(w.cmbBMC) : QString());
    v.syds = v.byds = v.oldb = v.newb = v.sjyl = v.cl = notApplicable;
    if (metered) {
        if (!takeNumber(v.syds, w.TXTsyds, 10, 2, u"上月读数", refusal)
            || !takeNumber(v.byds, w.TXTbyds, 10, 2, u"本月读数", refusal))
            return false;
    }
    if (!takeNumber(v.fyje, w.TXTFYJE, 14, 2, u"费用金额", refusal))
        return false;
    v.jfxq = dateText(w.DTPjfxq);
    v.jfqk = textValue(trimmed(w.CMBjfqk));
    v.jfrq = dateText(w.DTPjfrq);
    if (trimmed(w.TXTznj).isEmpty())
        v.znj = 0;
    else if (!takeNumber(v.znj, w.TXTznj, 14, 2, u"滞纳金", refusal))
        return false;
    v.jkr = textValue(trimmed(w.TXTjkr));
    v.bz = textValue(forUpdate ? w.txtBZ1->text() : trimmed(w.txtBZ1));
    if (metered && electric && !takeNumber(v.cl, w.txtCL, 10, 2, u"倍率", refusal))
        return false;
    if (!takeNumber(v.hl, w.txtHL, 14, 6, u"汇率", refusal))
        return false;
    if (metered && !takeNumber(v.sjyl, w.TXTSJYL, 20, 6, u"实际用量", refusal))
        return false;
    QString digits;
    if (metered || forUpdate)
        digits = w.btype1->isChecked() ? QStringLiteral("4") : w.btype2->isChecked() ? QStringLiteral("6") : QString();
    v.btype = textValue(digits);
    v.ttype = change ? 1 : 0;
    if (metered && change) {
        if (!takeNumber(v.oldb, w.oldB, 10, 2, u"旧止数", refusal)
            || !takeNumber(v.newb, w.newB, 10, 2, u"新起数", refusal))
            return false;
    }
    return true;
}

} // namespace

QStringList frmfygl::itemCells() const
{
    return {trimmed(cmbxmmc), trimmed(TXTxmsm), trimmed(TXTznjsqbl), trimmed(TXTbzdj), trimmed(CMBsfyj), trimmed(txtBZ)};
}

QStringList frmfygl::newRecordCells(qint32 id) const
{
    const bool metered = OptZB->isChecked();
    const bool change = Check1->isChecked();
    QStringList cells(kRecordCols);
    cells[cId] = QString::number(id);
    cells[cMonth] = trimmed(txtYYYY) + u'/' + fees::monthText(QString(), txtMM->text());
    cells[cType] = feeTypeText();
    cells[cCustomer] = trimmed(CMBgsmc);
    cells[cItem] = trimmed(TXTxmmc);
    if (metered) {
        cells[cMeter] = trimmed(cmbBMC);
        cells[cLast] = trimmed(TXTsyds);
        cells[cCurrent] = trimmed(TXTbyds);
        cells[cUsage] = trimmed(TXTSJYL);
        cells[cMultiplier] = trimmed(txtCL);
        if (change) {
            cells[cOldFinal] = trimmed(oldB);
            cells[cNewStart] = trimmed(newB);
        }
    }
    cells[cRegistered] = dateText(DTPcbrq);
    cells[cDeadline] = dateText(DTPjfxq);
    cells[cYuan] = trimmed(TXTFYJE);
    cells[cStatus] = trimmed(CMBjfqk);
    cells[cPaidOn] = trimmed(txtJFRQ);
    cells[cLateFee] = trimmed(TXTznj);
    cells[cPayer] = trimmed(TXTjkr);
    cells[cRemarks] = trimmed(txtBZ1);
    cells[cRate] = trimmed(txtHL);
    cells[cDigits] = meterDigits();
    return cells;
}

bool frmfygl::Add_record(int tab)
{
    const qint32 id = Get_id(QStringLiteral("table"));
    return id != 0 && Add_record(tab, id);
}

bool frmfygl::Add_record(int tab, qint32 id)
{
    if (tab != 0 && tab != 1)
        return true;
    try {
        Refusal refusal;
        if (tab == 0) {
            ItemValues v;
            if (!itemValues(*this, v, refusal)) {
                DataWindow::showRefusal(refusal);
                return false;
            }
            // A set that selects no row takes the new one: reading the whole
            // table first would cost every stored row for one insert.
            Recordset rs;
            rs.Open(QStringLiteral("select ID,XMMC,XMSM,ZNJSQBL,BZDJ,DJFS,BZ from SF_SX where 1>2 "), cnMain());
            rs.AddNew();
            rs.Fields(QStringLiteral("ID")).setValue(id);
            rs.Fields(QStringLiteral("XMMC")).setValue(v.xmmc);
            rs.Fields(QStringLiteral("XMSM")).setValue(v.xmsm);
            rs.Fields(QStringLiteral("ZNJSQBL")).setValue(v.znjsqbl);
            rs.Fields(QStringLiteral("BZDJ")).setValue(v.bzdj);
            rs.Fields(QStringLiteral("DJFS")).setValue(v.djfs);
            rs.Fields(QStringLiteral("BZ")).setValue(v.bz);
            rs.Update();

            const int row = GD1->RowCount();
            GD1->setRowCount(row + 1);
            GD1->setCellAt(row, 1, QString::number(id));
            const QStringList cells = itemCells();
            for (int c = 0; c < cells.size(); ++c)
                GD1->setCellAt(row, c + 2, cells[c]);
            GD1->setCurrentRow(row);
            GD1->ScrollToCell(row, 0);
            return true;
        }

        RecordValues v;
        if (!recordValues(*this, false, v, refusal)) {
            DataWindow::showRefusal(refusal);
            return false;
        }
        Recordset rs;
        rs.Open(QStringLiteral("select ID,ssyf,fylx,GSMC,XMmc,bmc,CBRQ,SYDS,BYDS,fyje,JFXQ,JFQK,JFRQ,ZNJ,JKR,BZ,cl,hl,"
                               "sjyl,btype,TType,OldB,NewB  from SF_ST where 1>2 "),
                cnMain());
        rs.AddNew();
        const std::pair<const char *, const QVariant *> columns[] = {
            {"ssyf", &v.ssyf}, {"fylx", &v.fylx}, {"GSMC", &v.gsmc}, {"XMmc", &v.xmmc}, {"CBRQ", &v.cbrq},
            {"SYDS", &v.syds}, {"BYDS", &v.byds}, {"OldB", &v.oldb}, {"NewB", &v.newb}, {"cl", &v.cl},
            {"bmc", &v.bmc},   {"sjyl", &v.sjyl}, {"btype", &v.btype}, {"TType", &v.ttype}, {"fyje", &v.fyje},
            {"JFXQ", &v.jfxq}, {"JFQK", &v.jfqk}, {"JFRQ", &v.jfrq}, {"ZNJ", &v.znj},   {"JKR", &v.jkr},
            {"BZ", &v.bz},     {"hl", &v.hl}};
        rs.Fields(QStringLiteral("ID")).setValue(id);
        for (const auto &[name, value] : columns)
            rs.Fields(QLatin1String(name)).setValue(*value);
        rs.Update();

        const int row = GD2->RowCount();
        GD2->setRowCount(row + 1);
        const QStringList cells = newRecordCells(id);
        for (int c = 1; c < cells.size(); ++c)
            GD2->setCellAt(row, c, cells[c]);
        GD2->setCurrentRow(row);
        GD2->ScrollToCell(row, 0);
        return true;
    } catch (const Error &e) {
        info(e.description());
        return false;
    }
}

frmfygl::UpdateStatement frmfygl::GetUpdateSQL() const
{
    UpdateStatement u;
    Refusal refusal;
    const int t = currentTab();
    if (t == 0) {
        ItemValues v;
        if (!itemValues(*this, v, refusal)) {
            u.refusal = refusal.text;
            u.field = refusal.field;
            return u;
        }
        u.text = QStringLiteral("update SF_SX set XMMC=?,XMSM=?,ZNJSQBL=?,BZDJ=?,DJFS=?,BZ=?");
        u.params = {v.xmmc, v.xmsm, v.znjsqbl, v.bzdj, v.djfs, v.bz};
    } else if (t == 1) {
        RecordValues v;
        if (!recordValues(*this, true, v, refusal)) {
            u.refusal = refusal.text;
            u.field = refusal.field;
            return u;
        }
        u.text = QStringLiteral("update SF_ST set SSYF=?,fylx=?,GSMC=?,XMmc=?,bmc=?,Btype=?,CBRQ=?,SYDS=?,BYDS=?,"
                                "sjyl=?,FYJE=?,JFXQ=?,JFQK=?,JFRQ=?,ZNJ=?,JKR=?,cl=?,hl=?,TType=?,OldB=?,NewB=?,BZ=?");
        u.params = {v.ssyf, v.fylx, v.gsmc, v.xmmc, v.bmc,  v.btype, v.cbrq, v.syds, v.byds, v.sjyl, v.fyje,
                    v.jfxq, v.jfqk, v.jfrq, v.znj,  v.jkr,  v.cl,    v.hl,   v.ttype, v.oldb, v.newb, v.bz};
    }
    return u;
}

bool frmfygl::Modify_record(int tab)
{
    return Modify_record(tab, Get_id(QStringLiteral("grid")), GetUpdateSQL());
}

bool frmfygl::Modify_record(int tab, qint32 id, const UpdateStatement &update)
{
    if (!update.refusal.isEmpty()) {
        DataWindow::showRefusal({update.refusal, update.field});
        return false;
    }
    if ((tab != 0 && tab != 1) || update.text.isEmpty())
        return true;
    try {
        QVariantList params = update.params;
        params << id;
        // A record deleted meanwhile at another desk takes no update, and
        // the grid must not show it as saved.
        if (cnMain().Execute(update.text + QStringLiteral(" where id=?"), params) == 0)
            throw Error(QStringLiteral("找不到要更新的行，它可能已被其他用户修改或删除。"), ado::adErrRowChanged);
        return true;
    } catch (const Error &e) {
        info(e.description());
        return false;
    }
}

bool frmfygl::Delete_record(int tab)
{
    return Delete_record(tab, Get_id(QStringLiteral("grid")));
}

bool frmfygl::Delete_record(int tab, qint32 id)
{
    if (tab != 0 && tab != 1)
        return true;
    try {
        cnMain().Execute(tab == 0 ? QStringLiteral("delete from SF_SX where id=?")
                                  : QStringLiteral("delete from SF_ST where id=?"),
                         {id});
        return true;
    } catch (const Error &e) {
        info(e.description());
        return false;
    }
}

qint32 frmfygl::Get_id(const QString &kind) const
{
    const int t = currentTab();
    if (t != 0 && t != 1)
        return 0;
    if (kind == u"grid") {
        const Grid *g = t == 0 ? GD1 : GD2;
        return g->CellAt(g->CurrentRow(), 1).trimmed().toInt();
    }
    if (kind == u"table")
        return Get_NewID(t == 0 ? QStringLiteral("SF_SX") : QStringLiteral("SF_ST"), QStringLiteral("id"));
    return 0;
}

qint16 frmfygl::Existed_SFJL(const QString &itemName) const
{
    RecordsetPtr rs = OpenRs(QStringLiteral("select id from SF_ST where XMmc=?"), {itemName});
    // Without an answer the name counts as in use: a rename must never
    // leave records naming an item that is gone.
    if (!rs->isOpen())
        return 1;
    return rs->rowCount() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Usage and amounts

RecordsetPtr frmfygl::GetLastBYDS(const QString &customer, const QString &item, const QString &month,
                                  const QString &meter) const
{
    QString sql = QStringLiteral("select CL,BYDS,hl from SF_ST where GSMC=? and XMmc=? and fylx=? and SSYF<?");
    QVariantList params{customer, item, fees::kMeteredFee, month};
    if (meter != u"cancel") {
        sql += QStringLiteral(" and bmc=?");
        params << meter;
    }
    return OpenRs(sql + QStringLiteral(" order by SSYF desc"), params);
}

std::optional<QString> frmfygl::CalcSJYL()
{
    auto number = [](QLineEdit *box) -> std::optional<Decimal> {
        const std::optional<Decimal> d = Decimal::parse(trimmed(box));
        if (!d) {
            info(kTypeMismatch);
            box->setFocus();
        }
        return d;
    };
    fees::UsageInput in;
    in.electric = isElectric();
    in.meterChange = Check1->isChecked();
    const QString digits = meterDigits();
    in.digits = digits == u"4" ? fees::CounterDigits::Four
                : digits == u"6" ? fees::CounterDigits::Six
                                 : fees::CounterDigits::None;
    const std::optional<Decimal> s = number(TXTsyds);
    if (!s)
        return std::nullopt;
    const std::optional<Decimal> b = number(TXTbyds);
    if (!b)
        return std::nullopt;
    in.last = *s;
    in.current = *b;
    if (in.electric) {
        const std::optional<Decimal> m = number(txtCL);
        if (!m)
            return std::nullopt;
        in.multiplier = *m;
        if (in.meterChange) {
            const std::optional<Decimal> o = number(oldB);
            if (!o)
                return std::nullopt;
            const std::optional<Decimal> n = number(newB);
            if (!n)
                return std::nullopt;
            in.oldFinal = *o;
            in.newStart = *n;
        }
    }
    qint16 prev = Prev_cl;
    const fees::UsageResult result = fees::usage(in, prev);
    switch (result.outcome) {
    case fees::UsageOutcome::Computed:
        Prev_cl = prev;
        TXTSJYL->setText(result.value.toString());
        break;
    case fees::UsageOutcome::Unchanged:
        break; // a roll-over without a counter size: the box keeps its text
    case fees::UsageOutcome::NoEarlierMultiplier:
        info(QStringLiteral("没有上月倍率记录，不能按表或倍率变更计算！"));
        Check1->setFocus();
        return std::nullopt;
    case fees::UsageOutcome::Overflow:
        info(kOverflow);
        txtCL->setFocus();
        return std::nullopt;
    }
    return TXTSJYL->text();
}

void frmfygl::checkButton_Click()
{
    auto refuse = [](const QString &message, QWidget *focus) {
        info(message);
        if (focus)
            focus->setFocus();
    };
    const QString rateText = trimmed(txtHL);
    if (rateText.isEmpty())
        return refuse(QStringLiteral("请输入汇率！"), txtHL);
    const QString customer = trimmed(CMBgsmc);
    const QString item = trimmed(TXTxmmc);
    const QString meter = trimmed(cmbBMC);
    const bool electric = meter == fees::kElectricMeter;
    RecordsetPtr earlier = GetLastBYDS(customer, item, monthKey(), meter);
    if (!earlier->isOpen())
        return; // the query's error has been shown
    const bool found = earlier->rowCount() > 0;
    if (!found) {
        Prev_cl = fees::kNoEarlierMultiplier;
    } else {
        const std::optional<Decimal> cl = Decimal::fromVariant(earlier->cell(0, 0));
        if (!cl)
            return refuse(kTypeMismatch, nullptr);
        const std::optional<qint64> whole = cl->roundedHalfEven(0).toInt64();
        if (!whole || *whole < std::numeric_limits<qint16>::min() || *whole > std::numeric_limits<qint16>::max())
            return refuse(kOverflow, nullptr);
        Prev_cl = qint16(*whole);
    }
    if (electric)
        Check1->setEnabled(found);

    const bool metered = OptZB->isChecked();
    if (!metered && !OptCG->isChecked())
        return;
    if (customer.isEmpty())
        return refuse(QStringLiteral("请输入业主名称！"), CMBgsmc);
    if (item.isEmpty())
        return refuse(QStringLiteral("请输入项目名称！"), TXTxmmc);
    if (metered) {
        if (meter.isEmpty())
            return refuse(QStringLiteral("请输入表名称！"), cmbBMC);
        if (electric && trimmed(txtCL).isEmpty())
            return refuse(QStringLiteral("请输入倍率！"), txtCL);
        if (trimmed(TXTsyds).isEmpty())
            return refuse(QStringLiteral("请输入上月读数！"), TXTsyds);
        if (trimmed(TXTbyds).isEmpty())
            return refuse(QStringLiteral("请输入本月读数！"), TXTbyds);
        if (Check1->isChecked() && trimmed(oldB).isEmpty())
            return refuse(QStringLiteral("请输入旧止读数！"), oldB);
        if (Check1->isChecked() && trimmed(newB).isEmpty())
            return refuse(QStringLiteral("请输入新起读数！"), newB);

        const QString digits = meterDigits();
        if (electric && !digits.isEmpty()) {
            const fees::CounterDigits size = digits == u"4" ? fees::CounterDigits::Four : fees::CounterDigits::Six;
            struct Reading {
                QLineEdit *box;
                const char16_t *four;
                const char16_t *six;
            };
            QList<Reading> readings{
                {TXTsyds, u"上月读数个数不符合电表位数，整数部分必须为4位！！", u"上月读数个数不符合电表位数，必须为6位数字！！"},
                {TXTbyds, u"本月读数个数不符合电表位数，整数部分必须为4位！！", u"本月读数个数不符合电表位数，必须为6位数字！！"}};
            if (Check1->isChecked()) {
                readings.append({oldB, u"旧止读数个数不符合电表位数，整数部分必须为4位！！",
                                 u"旧止读数个数不符合电表位数，整数部分必须为6位！！"});
                readings.append({newB, u"新起读数个数不符合电表位数，整数部分必须为4位！！",
                                 u"新起读数个数不符合电表位数，整数部分必须为6位！！"});
            }
            for (const Reading &r : readings) {
                const std::optional<Decimal> value = Decimal::parse(trimmed(r.box));
                if (!value)
                    return refuse(kTypeMismatch, r.box);
                if (!fees::fitsCounter(*value, size))
                    return refuse(QString::fromUtf16(size == fees::CounterDigits::Four ? r.four : r.six), r.box);
            }
        }
    }

    RecordsetPtr price = OpenRs(QStringLiteral("select BZDJ,DJFS from SF_SX where XMMC=?"), {item});
    if (!price->isOpen())
        return;
    if (price->rowCount() == 0)
        // This month's reading is locked for a regular fee: the item is what
        // lacks its price then.
        return refuse(QStringLiteral("没有此项目的标准单价,请检查后重新输入!"), metered ? static_cast<QWidget *>(TXTbyds) : TXTxmmc);
    const QString currency = cellText(price->cell(0, 1));
    if (currency != fees::kYuan && currency != fees::kDollar)
        return; // no amounts in any other currency
    const std::optional<Decimal> unitPrice = Decimal::fromVariant(price->cell(0, 0));
    if (!unitPrice)
        return refuse(kTypeMismatch, TXTxmmc);
    const std::optional<Decimal> rate = Decimal::parse(rateText);
    if (!rate)
        return refuse(kTypeMismatch, txtHL);
    if (currency == fees::kYuan && rate->isZero())
        return refuse(kDivisionByZero, txtHL);

    Decimal figure = *unitPrice;
    if (metered) {
        const std::optional<QString> usageText = CalcSJYL();
        if (!usageText)
            return;
        const std::optional<Decimal> usage = Decimal::parse(usageText->trimmed());
        if (!usage)
            return refuse(kTypeMismatch, TXTSJYL);
        figure = *unitPrice * *usage;
    }
    const std::optional<fees::Amounts> amounts = fees::amountsIn(currency, figure, *rate);
    if (!amounts || !amounts->dollars)
        return refuse(kDivisionByZero, txtHL);
    if (currency == fees::kDollar) {
        txtFyjeM->setText(amounts->dollars->toString());
        TXTFYJE->setText(amounts->yuan.toString());
    } else {
        TXTFYJE->setText(amounts->yuan.toString());
        txtFyjeM->setText(amounts->dollars->toString());
    }
}

void frmfygl::cmbBMC_Click()
{
    if (!OptZB->isChecked())
        return;
    const QString customer = trimmed(CMBgsmc);
    const QString item = trimmed(TXTxmmc);
    const QString meter = trimmed(cmbBMC);
    const bool electric = meter == fees::kElectricMeter;
    if (electric) {
        btype1->setEnabled(true);
        btype2->setEnabled(true);
        btype1->setChecked(true);
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{Check1, btype1, btype2})
            w->setEnabled(false);
    }
    RecordsetPtr earlier = GetLastBYDS(customer, item, monthKey(), meter);
    if (!earlier->isOpen())
        return;
    const bool found = earlier->rowCount() > 0;
    if (electric) {
        Check1->setEnabled(found);
        if (found) {
            const std::optional<Decimal> reading = Decimal::fromVariant(earlier->cell(0, 1));
            const bool six = reading && reading->roundedHalfEven(0).toString().size() == 6;
            (six ? btype2 : btype1)->setChecked(true);
        }
        setFieldColour(txtCL, windowColour());
        txtCL->setEnabled(true);
    } else {
        setFieldColour(txtCL, kLockedColour);
        txtCL->setEnabled(false);
        btype1->setEnabled(false);
        btype2->setEnabled(false);
    }
    if (!found) {
        txtCL->clear();
        TXTsyds->clear();
        info(QStringLiteral("没有上月读数记录，请重新确认或手工上月读数！"));
        cmbBMC->setFocus();
        return;
    }
    txtCL->setText(fees::numberText(earlier->cell(0, 0)));
    TXTsyds->setText(fees::numberText(earlier->cell(0, 1)));
}

void frmfygl::cmbBMC_KeyDown(int keyCode)
{
    if (keyCode != 13)
        return;
    focusNextField(cmbBMC);
    if (!OptZB->isChecked())
        return;
    const QString customer = trimmed(CMBgsmc);
    const QString item = trimmed(TXTxmmc);
    const QString meter = trimmed(cmbBMC);
    if (customer.isEmpty()) {
        info(QStringLiteral("业主名称不能为空！"));
        CMBgsmc->setFocus();
        return;
    }
    if (item.isEmpty()) {
        info(QStringLiteral("项目名称不能为空！"));
        TXTxmmc->setFocus();
        return;
    }
    if (meter.isEmpty())
        return;
    RecordsetPtr earlier = GetLastBYDS(customer, item, monthKey(), meter);
    if (!earlier->isOpen())
        return;
    if (earlier->rowCount() == 0) {
        txtCL->clear();
        TXTsyds->clear();
        info(QStringLiteral("没有上月读数记录，请重新确认或手工输入倍率和上月读数！"));
        // The multiplier box is locked for any meter but the electricity
        // meter: the reading is then what the user types first.
        (txtCL->isEnabled() ? txtCL : TXTsyds)->setFocus();
        return;
    }
    txtCL->setText(fees::numberText(earlier->cell(0, 0)));
    TXTsyds->setText(fees::numberText(earlier->cell(0, 1)));
}

void frmfygl::Check1_Click()
{
    const bool ticked = Check1->isChecked();
    for (QLineEdit *e : {oldB, newB}) {
        setFieldColour(e, ticked ? windowColour() : kLockedColour);
        e->setEnabled(ticked);
    }
}

void frmfygl::txtFyjeM_KeyDown(int keyCode)
{
    if (keyCode == 13)
        convertAmount(txtFyjeM);
}

void frmfygl::TXTFYJE_KeyDown(int keyCode)
{
    if (keyCode == 13)
        convertAmount(TXTFYJE);
}

void frmfygl::convertAmount(QLineEdit *from)
{
    const bool fromDollars = from == txtFyjeM;
    focusNextField(from);
    if (trimmed(txtHL).isEmpty()) {
        info(QStringLiteral("请输入汇率"));
        txtHL->setFocus();
        return;
    }
    if (trimmed(from).isEmpty()) {
        info(fromDollars ? QStringLiteral("请输入费用金额（$）！") : QStringLiteral("请输入费用金额（￥）！"));
        from->setFocus();
        return;
    }
    const std::optional<Decimal> amount = Decimal::parse(trimmed(from));
    const std::optional<Decimal> rate = Decimal::parse(trimmed(txtHL));
    if (!amount || !rate) {
        info(kTypeMismatch);
        (amount ? txtHL : from)->setFocus();
        return;
    }
    if (fromDollars) {
        TXTFYJE->setText((*amount * *rate).toString());
        return;
    }
    const std::optional<Decimal> dollars = amount->dividedBy(*rate);
    if (!dollars) {
        info(kDivisionByZero);
        txtHL->setFocus();
        return;
    }
    txtFyjeM->setText(dollars->toString());
}

// ---------------------------------------------------------------------------
// Fee type, payment status and late fee

void frmfygl::OptCG_Click()
{
    const bool regular = OptCG->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{cmbBMC, TXTsyds, TXTbyds, TXTSJYL}) {
        setFieldColour(w, regular ? kLockedColour : windowColour());
        w->setEnabled(!regular);
    }
    if (regular) {
        setChoiceText(cmbBMC, QString());
        TXTsyds->clear();
        TXTbyds->clear();
        TXTSJYL->clear();
    }
}

void frmfygl::OptZB_Click()
{
    const bool metered = OptZB->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{cmbBMC, TXTsyds, TXTbyds, TXTSJYL}) {
        setFieldColour(w, metered ? windowColour() : kLockedColour);
        w->setEnabled(metered);
    }
}

void frmfygl::workOutLateFee(const QDate &paid, const QString &missingItem, const QString &missingTail)
{
    const QString item = trimmed(TXTxmmc);
    RecordsetPtr rs = OpenRs(QStringLiteral("select ZNJSQBL from SF_SX where XMMC=?"), {item});
    if (!rs->isOpen())
        return;
    if (rs->rowCount() == 0) {
        info(missingItem + item + missingTail);
        TXTznj->clear();
        TXTznj->setFocus();
        return;
    }
    const std::optional<Decimal> rate = Decimal::fromVariant(rs->cell(0, 0));
    if (!rate) {
        info(kTypeMismatch);
        return;
    }
    if (trimmed(TXTFYJE).isEmpty())
        TXTFYJE->setText(QStringLiteral("0"));
    const std::optional<Decimal> amount = Decimal::parse(trimmed(TXTFYJE));
    if (!amount) {
        info(kTypeMismatch);
        TXTFYJE->setFocus();
        return;
    }
    TXTznj->setText(fees::lateFee(DTPjfxq->date(), paid, *amount, *rate).toString());
}

void frmfygl::CMBjfqk_Click()
{
    if (trimmed(CMBjfqk) != fees::kPaid) {
        for (QWidget *w : std::initializer_list<QWidget *>{txtJFRQ, DTPjfrq, TXTznj, TXTjkr})
            w->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{txtJFRQ, TXTznj, TXTjkr})
            setFieldColour(w, kLockedColour);
        return;
    }
    for (QWidget *w : std::initializer_list<QWidget *>{txtJFRQ, DTPjfrq, TXTznj})
        w->setEnabled(true);
    setFieldColour(txtJFRQ, windowColour());
    setFieldColour(TXTznj, windowColour());
    const QDate today = QDate::currentDate();
    txtJFRQ->setText(today.toString(kDateFormat));
    DTPjfrq->setDate(today);
    setFieldColour(TXTjkr, windowColour());
    TXTjkr->setEnabled(true);
    if (dateText(DTPjfxq) > today.toString(kDateFormat)) {
        TXTznj->setText(QStringLiteral("0"));
        return;
    }
    workOutLateFee(today, QStringLiteral("没有"), QStringLiteral("项目名称，请校验！"));
}

void frmfygl::DTPjfrq_CloseUp()
{
    txtJFRQ->setText(dateText(DTPjfrq));
    if (trimmed(TXTxmmc).isEmpty()) {
        info(QStringLiteral("请输入项目名称！"));
        return;
    }
    if (DTPjfrq->date() <= DTPjfxq->date()) {
        TXTznj->setText(QStringLiteral("0"));
        return;
    }
    workOutLateFee(DTPjfrq->date(), QStringLiteral("没有名为"), QStringLiteral("的项目名称，请校验！"));
}

// ---------------------------------------------------------------------------
// The toolbar cycle

void frmfygl::startEditing()
{
    const int t = currentTab();
    checkButton->setEnabled(true);
    Lock_fields(1, t);
    Focus_first();
    editState();
    Toolbar1->Buttons(kPrint).setEnabled(false);
    tabEnabled(t);
}

void frmfygl::endSaving()
{
    Lock_fields(0, currentTab());
    viewStateWithRows();
    Toolbar1->Buttons(kPrint).setEnabled(true);
    allTabsSelectable();
}

void frmfygl::Toolbar1_ButtonClick(int index)
{
    const int t = currentTab();
    switch (index) {
    case kAdd:
        Add_mode = 1;
        Clear_fields(t);
        startEditing();
        break;
    case kEdit:
        Add_mode = 0;
        startEditing();
        break;
    case kDelete: {
        const Grid *g = t == 0 ? GD1 : GD2;
        if (g->CurrentRow() < 1)
            return;
        const qint32 id = Get_id(QStringLiteral("grid"));
        if (!confirm(kDeleteQuestion))
            return;
        if (!Delete_record(t, id))
            return;
        Remove(t);
        allTabsSelectable();
        break;
    }
    case kSave:
        if (t == 1
            && Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"), kCustomerMissing,
                         {trimmed(CMBgsmc)})
                   == -1)
            return;
        if (Check_input(t) != 1)
            return;
        if (Add_mode == 1) {
            const qint32 id = Get_id(QStringLiteral("table"));
            if (id == 0)
                return; // no id left (Get_NewID has said why): nothing is written
            if (!Add_record(t, id))
                return;
            checkButton->setEnabled(false);
        } else if (!confirm(kModifyQuestion)) {
            Show_row(t);
        } else {
            const qint32 id = Get_id(QStringLiteral("grid"));
            if (t == 0) {
                const QString oldName = GD1->CellAt(GD1->CurrentRow(), 2).trimmed();
                if (trimmed(cmbxmmc) != oldName && Existed_SFJL(oldName) == 1) {
                    info(kItemInUse);
                    cmbxmmc->setText(oldName);
                    return;
                }
            }
            if (!Modify_record(t, id, GetUpdateSQL()))
                return;
            Refresh_row(t);
            checkButton->setEnabled(false);
        }
        endSaving();
        break;
    case kCancel:
        if (Grid_rows() >= 2) {
            Show_row(t);
            viewStateWithRows();
        } else {
            Clear_fields(t);
            viewStateWithoutRows();
        }
        Lock_fields(0, t);
        allTabsSelectable();
        Toolbar1->Buttons(kPrint).setEnabled(true);
        checkButton->setEnabled(false);
        break;
    case kPrint:
        if (t != 1)
            return;
        if (openFeePrinting)
            openFeePrinting(this);
        else
            info(kPrintingMissing);
        break;
    case kClose:
        closeWindow();
        break;
    default:
        break;
    }
}

void frmfygl::Command1_Click()
{
    closeWindow();
}

void frmfygl::Row_selected(int)
{
    const int t = currentTab();
    if (Grid_rows() <= 1) {
        Clear_fields(t);
        return;
    }
    Show_row(t);
    Lock_fields(0, t);
    viewStateWithRows();
    Apply_right();
    allTabsSelectable();
}

void frmfygl::Remove(int tab)
{
    Grid *g = tab == 0 ? GD1 : tab == 1 ? GD2 : nullptr;
    if (!g)
        return;
    const int r = g->CurrentRow();
    const int n = g->RowCount();
    g->DeleteRow(r);
    if (r == 1 && n == 2) {
        Clear_fields(tab);
        viewStateWithoutRows();
        return;
    }
    int next = 0;
    if (r == 1 && n > 2)
        next = 1;
    else if (r == n - 1 && r > 1)
        next = r - 1;
    else if (r > 1 && r < n - 1)
        next = r;
    if (next > 0) {
        g->setCurrentRow(next);
        g->ScrollToCell(next, 0);
        Show_row(tab);
        // A shown metered record unlocks its meter boxes through the fee
        // type's handling; the window stays in view mode.
        Lock_fields(0, tab);
    }
    viewStateWithRows();
    Apply_right();
}

void frmfygl::Refresh_row(int tab)
{
    if (tab == 0) {
        const int r = GD1->CurrentRow();
        if (r < 1)
            return;
        const QStringList cells = itemCells();
        for (int c = 0; c < cells.size(); ++c)
            GD1->setCellAt(r, c + 2, cells[c]);
        return;
    }
    if (tab != 1)
        return;
    const int r = GD2->CurrentRow();
    if (r < 1)
        return;
    const std::pair<int, QString> cells[] = {
        {cMonth, trimmed(txtYYYY) + u'/' + fees::monthText(QString(), txtMM->text())},
        {cType, feeTypeText()},
        {cCustomer, trimmed(CMBgsmc)},
        {cItem, trimmed(TXTxmmc)},
        {cMeter, trimmed(cmbBMC)},
        {cRegistered, dateText(DTPcbrq)},
        {cLast, trimmed(TXTsyds)},
        {cOldFinal, trimmed(oldB)},
        {cNewStart, trimmed(newB)},
        {cCurrent, trimmed(TXTbyds)},
        {cUsage, trimmed(TXTSJYL)},
        {cYuan, trimmed(TXTFYJE)},
        {cDeadline, dateText(DTPjfxq)},
        {cStatus, trimmed(CMBjfqk)},
        {cPaidOn, dateText(DTPjfrq)},
        {cLateFee, trimmed(TXTznj)},
        {cPayer, trimmed(TXTjkr)},
        {cRemarks, trimmed(txtBZ1)},
        {cMultiplier, trimmed(txtCL)},
        {cRate, trimmed(txtHL)},
    };
    for (const auto &[col, text] : cells)
        GD2->setCellAt(r, col, text);
    if (!meterDigits().isEmpty())
        GD2->setCellAt(r, cDigits, meterDigits());
}

void frmfygl::Focus_first()
{
    if (currentTab() == 0)
        cmbxmmc->setFocus();
    else
        txtHL->setFocus();
}

// ---------------------------------------------------------------------------
// The query

RecordsetPtr frmfygl::Sfymx(const QString &strGsmc, const QString &strFylx, const QString &strdatF,
                            const QString &strdatT)
{
    const QString cancel = QStringLiteral("cancel");
    QStringList conditions;
    QVariantList params;
    if (strGsmc != cancel) {
        // The name anywhere in the customer's name, taken literally, as the
        // office's database compared texts: without regard to case.
        conditions << QStringLiteral("upper(GSMC) like upper(?) escape '!'");
        params << QStringLiteral("%") + likeLiteral(strGsmc) + QStringLiteral("%");
    }
    if (strFylx != cancel) {
        conditions << QStringLiteral("fylx=?");
        params << strFylx;
    }
    if (strdatF != cancel) {
        conditions << QStringLiteral("SSYF>=? and SSYF<=?");
        params << strdatF << strdatT;
    }

    // The fee printing takes the unpaid fees of the same choice, customer by
    // customer and month by month; it selects its own columns.
    const QStringList printConditions = conditions + QStringList{QStringLiteral("JFQK=?")};
    Print_sql = {QStringLiteral("from SF_ST where ") + printConditions.join(QStringLiteral(" and "))
                     + QStringLiteral(" order by GSMC,SSYF"),
                 params + QVariantList{fees::kUnpaid}};

    const QString where =
        conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return OpenRs(QStringLiteral("select ") + kRecordColumns + QStringLiteral(" from SF_ST") + where
                      + QStringLiteral(" order by SSYF,fylx"),
                  params);
}

void frmfygl::Image1_Click()
{
    const QString cancel = QStringLiteral("cancel");
    const QString customer = trimmed(cGSMC);
    const QString type = trimmed(Cfylx);
    const bool range = chkssyf->isChecked();
    RecordsetPtr rs = Sfymx(customer.isEmpty() ? cancel : customer, type.isEmpty() ? cancel : type,
                            range ? fees::monthText(CyyyyF->text(), CmmF->text()) : cancel,
                            range ? fees::monthText(CyyyyT->text(), CmmT->text()) : cancel);
    GD2->setRowCount(1);
    if (!rs->isOpen() || rs->rowCount() == 0) {
        Clear_fields(1);
        viewStateWithoutRows();
        Apply_right();
        if (rs->isOpen())
            info(QStringLiteral("没有符合条件的记录!"));
    } else {
        fillRecordRows(*rs, false);
        GD2->setCurrentRow(1);
        // The first record found is shown whole, as a selected row is: the
        // usage, the meter digits and the change tick too.
        Show_row(1);
        viewStateWithRows();
        Apply_right();
    }
    Lock_fields(0, 1);
    Toolbar1->Buttons(kPrint).setEnabled(true);
}

void frmfygl::chkssyf_Click()
{
    const bool on = chkssyf->isChecked();
    for (QSpinBox *s : {UpDown3, UpDown4, UpDown5, UpDown6})
        s->setEnabled(on);
    for (QLineEdit *e : {CyyyyF, CmmF, CyyyyT, CmmT})
        setFieldColour(e, on ? windowColour() : kLockedColour);
}

} // namespace pelora
