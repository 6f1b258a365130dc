#include "fees/frmfygl.h"

#include "fees/feecalc.h"
#include "fees/feestore.h"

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

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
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

#include <algorithm>
#include <tuple>

using namespace platform;
using platform::ado::Recordset;

namespace pelora {

std::function<void(frmfygl *)> frmfygl::openFeePrinting;

const QString frmfygl::kRecordColumns = QStringLiteral(
    "ID,SSYF,fylx,GSMC,XMmc,bmc,CBRQ,SYDS,BYDS,FYJE,JFXQ,JFQK,JFRQ,ZNJ,JKR,BZ,cl,hl,Btype,sjyl,TType,OldB,NewB");

namespace {

// Field positions of the record queries (kRecordColumns).
enum RecordField {
    fId, fSsyf, fFylx, fGsmc, fXmmc, fBmc, fCbrq, fSyds, fByds, fFyje, fJfxq, fJfqk, fJfrq, fZnj, fJkr, fBz,
    fCl, fHl, fBtype, fSjyl, fTType, fOldB, fNewB
};

// The fee window's fields stand a little taller than other windows' (twips).
constexpr int kRowHeight = 315;

// The spin buttons of a month box (its year or its month). The box shows
// the spin's value (a month with two digits), and a text the program puts
// into the box becomes the spin's value. The arrows step from what the box
// shows, also when a stored record put a year there that the arrows' range
// does not hold: a step toward the range lands in it, one away from it
// changes nothing, so new values stay in the range and the stored one is
// kept until the user steps.
class MonthSpin : public QSpinBox {
public:
    MonthSpin(QWidget *parent, QLineEdit *box, bool month) : QSpinBox(parent), m_box(box), m_month(month) {}

    void pair()
    {
        connect(this, &QSpinBox::valueChanged, m_box, [this](int value) { show(value); });
        connect(m_box, &QLineEdit::textChanged, this, [this] {
            int value = 0;
            if (shown(&value) && value >= minimum() && value <= maximum() && value != this->value()) {
                const QSignalBlocker quiet(this);
                setValue(value);
            }
            update(); // the arrows' look follows the shown value
        });
    }

    void stepBy(int steps) override
    {
        int from = 0;
        if (!shown(&from)) {
            QSpinBox::stepBy(steps);
            return;
        }
        const int to = std::clamp(from + steps, minimum(), maximum());
        if (steps > 0 ? to <= from : to >= from)
            return;
        setValue(to);
        show(to); // the spin may hold that value already, the box not
    }

protected:
    StepEnabled stepEnabled() const override
    {
        int from = 0;
        if (isReadOnly() || !shown(&from))
            return QSpinBox::stepEnabled();
        StepEnabled enabled = StepNone;
        if (from < maximum())
            enabled |= StepUpEnabled;
        if (from > minimum())
            enabled |= StepDownEnabled;
        return enabled;
    }

private:
    bool shown(int *value) const
    {
        bool ok = false;
        *value = m_box->text().trimmed().toInt(&ok);
        return ok;
    }
    void show(int value)
    {
        m_box->setText(m_month ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QString::number(value));
    }

    QLineEdit *m_box;
    bool m_month;
};

// The arrows of the month box `box`, paired with it.
QSpinBox *spinButtons(QWidget *parent, const char *name, QLineEdit *box, bool month, int left, int top, int minimum,
                      int maximum, int value)
{
    auto *s = new MonthSpin(parent, box, month);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(twipsRect(left, top, 255, kRowHeight));
    s->setRange(minimum, maximum);
    s->setWrapping(false);
    s->setValue(value);
    s->pair();
    // Only the arrows are used: the box beside them shows the value. Tab
    // reaches them and Up and Down (Page Up and Page Down) step them, so the
    // month is set without the mouse; nothing is typed into them, pasted
    // or dropped: their own text takes no input.
    s->setFocusPolicy(Qt::TabFocus);
    if (auto *own = s->findChild<QLineEdit *>())
        own->setReadOnly(true);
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

// A record tab's caption: its text is the field's caption in the table.
struct CaptionAt {
    QWidget *field;
    int left;
    int top;
};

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
    declareItemFields();
    declareRecordFields();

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
    CMBsfyj->addItems({fees::kYuan, fees::kDollar});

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

    setTabChain({cmbxmmc, TXTxmsm, TXTznjsqbl, TXTbzdj, CMBsfyj, txtBZ, GD1});
}

void frmfygl::declareItemFields()
{
    using K = FieldKind;
    FieldTable items(QStringLiteral("SF_SX"), GD1, 1, {
        // widget      column     grid kind       caption            limit decimals
        {cmbxmmc,    "XMMC",    2,   K::Text,    "项目名称"},
        {TXTxmsm,    "XMSM",    3,   K::Text,    "项目说明"},
        // The rate keeps seven decimals, so the usual 0.0021 can be typed.
        {TXTznjsqbl, "ZNJSQBL", 4,   K::Number,  "滞纳金收取比例",   8,    7},
        {TXTbzdj,    "BZDJ",    5,   K::Number,  "标准单价",         8,    2},
        {CMBsfyj,    "DJFS",    6,   K::Choice,  "单  位"},
        {txtBZ,      "BZ",      7,   K::Text,    "备   注"},
    });
    items.first = cmbxmmc;
    // The columns' sizes: a figure that does not fit is refused before
    // anything is written, and what fits is stored rounded to the column.
    items.field(TXTznjsqbl).precision = 15;
    items.field(TXTznjsqbl).scale = 7;
    items.field(TXTbzdj).precision = 10;
    items.field(TXTbzdj).scale = 2;
    // A new item proposes the usual late-fee rate, no price, and yuan.
    items.field(TXTznjsqbl).initial = QStringLiteral("0.0021");
    items.field(TXTbzdj).initial = QStringLiteral("0");
    items.field(CMBsfyj).initial = fees::kYuan;
    // The grid shows the rate and the price in the window's own form.
    items.readRow = [this](int id, int row) { return readGridRow(0, id, row); };

    QWidget *page = cmbxmmc->parentWidget();
    const CaptionAt captions[] = {{cmbxmmc, 60, 180},    {TXTxmsm, 3100, 180}, {TXTznjsqbl, 60, 540},
                                  {TXTbzdj, 2800, 540},  {CMBsfyj, 4850, 540}, {txtBZ, 60, 900}};
    for (const CaptionAt &c : captions)
        caption(page, items.field(c.field).caption, c.left, c.top, c.field);
    setFieldTable(0, std::move(items));
    setChoiceText(CMBsfyj, fees::kYuan);
}

void frmfygl::buildRecordTab(QWidget *page)
{
    // Month, rate and fee type.
    txtYYYY = textBox(page, "txtYYYY", 900, 100, 600, kRowHeight);
    UpDown1 = spinButtons(page, "UpDown1", txtYYYY, false, 1500, 100, 2001, 2050, 2003);
    txtMM = textBox(page, "txtMM", 2010, 100, 400, kRowHeight);
    UpDown2 = spinButtons(page, "UpDown2", txtMM, true, 2410, 100, 1, 12, 7);
    txtHL = numberBox(page, "txtHL", 3450, 100, 1000, kRowHeight);
    OptCG = option(page, "OptCG", fees::kRegularFee, 4750, 100, 1700);
    OptZB = option(page, "OptZB", fees::kMeteredFee, 6550, 100, 1700);
    plainLabel(page, QStringLiteral("年"), 1780, 100);
    plainLabel(page, QStringLiteral("月"), 2690, 100);
    for (QLineEdit *e : {txtYYYY, txtMM}) {
        e->setAlignment(Qt::AlignCenter);
        e->setEnabled(false); // only the arrows change the month
    }
    for (auto [box, spin, name] : {std::tuple{txtYYYY, UpDown1, u"所属月份 年"}, std::tuple{txtMM, UpDown2, u"所属月份 月"}}) {
        box->setAccessibleName(QString::fromUtf16(name));
        spin->setAccessibleName(QString::fromUtf16(name));
    }

    // Customer, item, registration.
    CMBgsmc = typedList(page, "CMBgsmc", 900, 460, 3000, kRowHeight);
    TXTxmmc = typedList(page, "TXTxmmc", 4900, 460, 1500, kRowHeight);
    DTPcbrq = datePicker(page, "DTPcbrq", 7350, 460, 1600, kRowHeight);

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

    // Readings and usage.
    TXTsyds = numberBox(page, "TXTsyds", 900, 1180, 1000, kRowHeight);
    oldB = numberBox(page, "oldB", 2700, 1180, 1000, kRowHeight);
    newB = numberBox(page, "newB", 4500, 1180, 1000, kRowHeight);
    TXTbyds = numberBox(page, "TXTbyds", 6500, 1180, 1000, kRowHeight);

    TXTSJYL = numberBox(page, "TXTSJYL", 900, 1540, 1300, kRowHeight);
    checkButton = new QPushButton(QStringLiteral("计算"), page);
    checkButton->setObjectName(QStringLiteral("checkButton"));
    checkButton->setGeometry(twipsRect(2300, 1520, 800, 345));
    checkButton->setAutoDefault(false);
    checkButton->setEnabled(false);
    txtFyjeM = numberBox(page, "txtFyjeM", 4330, 1540, 1100, kRowHeight);
    TXTFYJE = numberBox(page, "TXTFYJE", 5750, 1540, 1100, kRowHeight);
    plainLabel(page, QStringLiteral("费用金额"), 3250, 1540);

    // Payment.
    DTPjfxq = datePicker(page, "DTPjfxq", 900, 1900, 1500, kRowHeight);
    CMBjfqk = typedList(page, "CMBjfqk", 3400, 1900, 1000, kRowHeight);
    DTPjfrq = datePicker(page, "DTPjfrq", 5400, 1900, 1500, kRowHeight);
    txtJFRQ = textBox(page, "txtJFRQ", 7050, 1900, 1200, kRowHeight);
    txtJFRQ->setVisible(false);

    TXTznj = numberBox(page, "TXTznj", 900, 2260, 1000, kRowHeight);
    TXTjkr = textBox(page, "TXTjkr", 2900, 2260, 1200, kRowHeight);
    txtBZ1 = textBox(page, "txtBZ1", 5100, 2260, 3900, kRowHeight);

    CMBjfqk->addItems({fees::kUnpaid, fees::kPaid});
    activateOnChoiceOnly(cmbBMC);
    txtJFRQ->installEventFilter(new DropKeys(txtJFRQ));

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

    setTabChain({UpDown1, UpDown2, txtHL, OptCG, OptZB, CMBgsmc, TXTxmmc, DTPcbrq, cmbBMC, btype1,
                 btype2, Check1, txtCL, TXTsyds, oldB, newB, TXTbyds, TXTSJYL,
                 checkButton, txtFyjeM, TXTFYJE, DTPjfxq, CMBjfqk, DTPjfrq, TXTznj, TXTjkr,
                 txtBZ1, cGSMC, Cfylx, chkssyf, UpDown4, UpDown3, UpDown6, UpDown5, GD2});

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
    connect(checkButton, &QPushButton::clicked, this, [this] { checkButton_Click(); });
    connect(CMBjfqk, &QComboBox::activated, this, [this] { CMBjfqk_Click(); });
    m_calendarWatch = new CalendarClosed(this, [this] { DTPjfrq_CloseUp(); });
    DTPjfrq->calendarWidget()->window()->installEventFilter(m_calendarWatch);

    OptCG->setChecked(true);
}

void frmfygl::declareRecordFields()
{
    using K = FieldKind;
    FieldTable records(QStringLiteral("SF_ST"), GD2, cId, {
        // widget    column   grid          kind       caption        limit decimals
        {txtYYYY,  "SSYF",  cMonth,       K::Text,   "所属月份"},
        {txtMM,    "",      -1,           K::Text,   "月"},
        {CMBgsmc,  "GSMC",  cCustomer,    K::Text,   "业主名称"},
        {TXTxmmc,  "XMmc",  cItem,        K::Choice, "项目名称"},
        {DTPcbrq,  "CBRQ",  cRegistered,  K::Date,   "登记日期"},
        {cmbBMC,   "bmc",   cMeter,       K::Text,   "表 名 称"},
        {btype1,   "Btype", cDigits,      K::Check,  "四位"},
        {btype2,   "",      -1,           K::Check,  "六位"},
        {Check1,   "TType", -1,           K::Check,  "表或倍率变更"},
        {TXTsyds,  "SYDS",  cLast,        K::Number, "上月读数",     8,    2},
        {TXTbyds,  "BYDS",  cCurrent,     K::Number, "本月读数",     8,    2},
        {TXTFYJE,  "FYJE",  cYuan,        K::Number, "￥",           8,    2},
        {txtFyjeM, "",      -1,           K::Number, "$",            8,    2},
        {DTPjfxq,  "JFXQ",  cDeadline,    K::Date,   "交费限期"},
        {CMBjfqk,  "JFQK",  cStatus,      K::Choice, "交费情况"},
        {DTPjfrq,  "JFRQ",  cPaidOn,      K::Date,   "交费日期"},
        {txtJFRQ,  "",      -1,           K::Text,   ""},
        {TXTznj,   "ZNJ",   cLateFee,     K::Number, "滞 纳 金",     8,    2},
        {TXTjkr,   "JKR",   cPayer,       K::Text,   "交 款 人"},
        {txtBZ1,   "BZ",    cRemarks,     K::Text,   "备    注",     2000},
        {txtCL,    "cl",    cMultiplier,  K::Number, "倍率",         8,    2},
        {txtHL,    "hl",    cRate,        K::Number, "汇率",         8,    6},
        {TXTSJYL,  "sjyl",  cUsage,       K::Number, "实际",         0,    6},
        {oldB,     "OldB",  cOldFinal,    K::Number, "旧止数",       8,    2},
        {newB,     "NewB",  cNewStart,    K::Number, "新起数",       8,    2},
        {OptCG,    "fylx",  cType,        K::Check,  "常规类费用"},
        {OptZB,    "",      -1,           K::Check,  "走表类费用"},
    });
    records.first = txtHL;
    // The numbers' columns: a figure that does not fit is refused before
    // anything is written (in the order of the rows above), and what fits
    // is stored rounded to the column.
    const std::tuple<QWidget *, int, int> sizes[] = {
        {TXTsyds, 10, 2}, {TXTbyds, 10, 2}, {TXTFYJE, 14, 2}, {TXTznj, 14, 2}, {txtCL, 10, 2},
        {txtHL, 14, 6},   {TXTSJYL, 20, 6}, {oldB, 10, 2},    {newB, 10, 2}};
    for (const auto &[box, precision, scale] : sizes) {
        records.field(box).precision = precision;
        records.field(box).scale = scale;
    }
    // Messages name the amount and the usage by what they are, not by the
    // currency sign or the short caption.
    records.field(TXTFYJE).name = QStringLiteral("费用金额");
    records.field(TXTSJYL).name = QStringLiteral("实际用量");

    // The month is two boxes only the arrows change: stored as "yyyymm",
    // shown as "yyyy/mm".
    Field &month = records.field(txtYYYY);
    month.stored = [this] { return QVariant(monthKey()); };
    month.cell = [this] { return monthCell(); };
    month.show = [this](const QString &cell) {
        txtYYYY->setText(cell.left(4));
        txtMM->setText(cell.right(2));
    };
    for (QLineEdit *box : {txtYYYY, txtMM}) {
        records.field(box).neverUnlocked = true;
        records.field(box).ownKeys = true;
    }
    // The meter list takes any name; its keys are the meter look-up's.
    records.field(cmbBMC).ownKeys = true;
    // The digits are the two options: "4", "6" or none. A changed row keeps
    // its digits when neither is chosen; a new row shows what is chosen.
    Field &meterSize = records.field(btype1);
    meterSize.stored = [this] { return textValue(meterDigits()); };
    meterSize.cell = [this] {
        const QString d = meterDigits();
        return d.isEmpty() ? GD2->CellAt(GD2->CurrentRow(), cDigits) : d;
    };
    meterSize.newCell = [this] { return meterDigits(); };
    meterSize.show = [this](const QString &cell) { setMeterDigits(cell); };
    // A new record proposes no amount in either currency, unpaid.
    records.field(TXTFYJE).initial = QStringLiteral("0");
    records.field(txtFyjeM).initial = QStringLiteral("0");
    records.field(CMBjfqk).initial = fees::kUnpaid;
    // A new row shows the payment date's text box, empty while unpaid; a
    // changed row the picker's date, whatever the status.
    records.field(DTPjfrq).newCell = [this] { return trimmed(txtJFRQ); };
    // The hidden payment date text takes no keys at all.
    records.field(txtJFRQ).ownKeys = true;
    // The update keeps the remarks as typed; the store trims them for an
    // insert.
    records.field(txtBZ1).stored = [this] { return textValue(txtBZ1->text()); };
    // "-999" is the stored mark of no multiplier.
    records.field(txtCL).show = [this](const QString &cell) { txtCL->setText(cell == u"-999" ? QString() : cell); };
    // A new regular fee's row shows no multiplier, a new row without the
    // change tick no old and new readings; a changed row shows the boxes.
    records.field(txtCL).newCell = [this] { return OptZB->isChecked() ? trimmed(txtCL) : QString(); };
    for (QLineEdit *box : {oldB, newB})
        records.field(box).newCell = [this, box] {
            return OptZB->isChecked() && Check1->isChecked() ? trimmed(box) : QString();
        };
    // The fee type is the pair of options, chosen last when a row is shown:
    // choosing it locks or opens the meter boxes.
    Field &feeType = records.field(OptCG);
    feeType.stored = [this] { return QVariant(feeTypeText()); };
    feeType.cell = [this] { return feeTypeText(); };
    feeType.show = [this](const QString &cell) { selectFeeType(cell == fees::kRegularFee); };

    // Readings, usage, multiplier and the change's readings that do not apply
    // to the record are neither read nor refused; the store marks them.
    records.leftOut = [this](const Field &f) {
        return !FeeStore::keeps(f.column, OptZB->isChecked(), trimmed(cmbBMC), Check1->isChecked());
    };
    // The grid shows the month, the figures and the cells that apply to
    // the fee type its own way.
    records.readRow = [this](int id, int row) { return readGridRow(1, id, row); };
    records.insertBy = [](const FieldTable::Statement &s) { FeeStore().insert(s); };
    records.updateBy = [](int id, const FieldTable::Statement &s) { return FeeStore().update(id, s); };

    QWidget *page = txtHL->parentWidget();
    const CaptionAt captions[] = {
        {txtYYYY, 60, 130},   {txtHL, 3000, 130},   {CMBgsmc, 60, 490},   {TXTxmmc, 4050, 490},
        {DTPcbrq, 6500, 490}, {cmbBMC, 60, 850},    {txtCL, 6000, 850},   {TXTsyds, 60, 1210},
        {oldB, 2050, 1210},   {newB, 3850, 1210},   {TXTbyds, 5650, 1210}, {TXTSJYL, 60, 1570},
        {txtFyjeM, 4160, 1570}, {TXTFYJE, 5500, 1570}, {DTPjfxq, 60, 1930}, {CMBjfqk, 2550, 1930},
        {DTPjfrq, 4550, 1930}, {TXTznj, 60, 2290},   {TXTjkr, 2050, 2290}, {txtBZ1, 4250, 2290}};
    for (const CaptionAt &c : captions)
        caption(page, records.field(c.field).caption, c.left, c.top, c.field);
    setFieldTable(1, std::move(records));
    // Enter in these boxes is their own handler's, ahead of the key filters
    // the table just gave them.
    onEnter(cmbBMC, [this] { cmbBMC_KeyDown(13); });
    onEnter(txtFyjeM, [this] { txtFyjeM_KeyDown(13); });
    onEnter(TXTFYJE, [this] { TXTFYJE_KeyDown(13); });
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
    // The month range stands clear of its caption "所属月份 从", which is
    // wider in the installed font than the range's place leaves it.
    CyyyyF = textBox(Frame1, "CyyyyF", 1690, 600, 600, kRowHeight);
    UpDown4 = spinButtons(Frame1, "UpDown4", CyyyyF, false, 2290, 600, 2001, 2050, 2003);
    CmmF = textBox(Frame1, "CmmF", 2800, 600, 400, kRowHeight);
    UpDown3 = spinButtons(Frame1, "UpDown3", CmmF, true, 3200, 600, 1, 12, 1);
    CyyyyT = textBox(Frame1, "CyyyyT", 4040, 600, 600, kRowHeight);
    UpDown6 = spinButtons(Frame1, "UpDown6", CyyyyT, false, 4640, 600, 2001, 2050, 2003);
    CmmT = textBox(Frame1, "CmmT", 5150, 600, 400, kRowHeight);
    UpDown5 = spinButtons(Frame1, "UpDown5", CmmT, true, 5550, 600, 1, 12, 10);
    caption(Frame1, QStringLiteral("所属月份 从"), 400, 630, CyyyyF);
    plainLabel(Frame1, QStringLiteral("年"), 2570, 600);
    plainLabel(Frame1, QStringLiteral("月"), 3480, 600);
    plainLabel(Frame1, QStringLiteral("到"), 3770, 600);
    plainLabel(Frame1, QStringLiteral("年"), 4920, 600);
    plainLabel(Frame1, QStringLiteral("月"), 5830, 600);
    for (QLineEdit *e : {CyyyyF, CmmF, CyyyyT, CmmT}) {
        e->setAlignment(Qt::AlignCenter);
        e->setEnabled(false);
    }
    // The month boxes share one caption; each box and its arrows get the part they set.
    chkssyf->setAccessibleName(QStringLiteral("所属月份"));
    for (auto [box, spin, name] : {std::tuple{CyyyyF, UpDown4, u"所属月份 从 年"}, std::tuple{CmmF, UpDown3, u"所属月份 从 月"},
                                   std::tuple{CyyyyT, UpDown6, u"所属月份 到 年"}, std::tuple{CmmT, UpDown5, u"所属月份 到 月"}}) {
        box->setAccessibleName(QString::fromUtf16(name));
        spin->setAccessibleName(QString::fromUtf16(name));
    }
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

namespace {

// Both grids' rows from their record sets, as the load and the query show
// them: the fields that go straight in, and what follows them.
const QString kItemColumns = QStringLiteral("ID,XMMC,XMSM,ZNJSQBL,BZDJ,DJFS,BZ");
const QVector<int> kItemCells{1, 2, 3, -1, -1, 6, 7};

void adjustItemRow(const Recordset &set, int r, QString *row)
{
    row[4] = fees::numberText(set.cell(r, 3));
    row[5] = fees::numberText(set.cell(r, 4));
}

// The plain texts go straight in; the month, the numbers and the cells
// that depend on the fee type, the change flag and the status follow.
const QVector<int> kRecordCells{frmfygl::cId, -1, frmfygl::cType, frmfygl::cCustomer, frmfygl::cItem,
                                frmfygl::cMeter, frmfygl::cRegistered, -1, -1, -1, frmfygl::cDeadline,
                                frmfygl::cStatus, frmfygl::cPaidOn, -1, frmfygl::cPayer, frmfygl::cRemarks,
                                -1, -1, frmfygl::cDigits, -1, -1, -1, -1};

void adjustRecordRow(const Recordset &set, int r, QString *row, bool paymentDateOnlyWhenPaid)
{
    row[frmfygl::cMonth] = fees::monthCell(fees::plainText(set.cell(r, fSsyf)));
    row[frmfygl::cYuan] = fees::numberText(set.cell(r, fFyje));
    row[frmfygl::cLateFee] = fees::numberText(set.cell(r, fZnj));
    row[frmfygl::cRate] = fees::numberText(set.cell(r, fHl));
    if (row[frmfygl::cType] == fees::kRegularFee) {
        row[frmfygl::cMeter].clear();
        row[frmfygl::cDigits].clear();
    } else {
        row[frmfygl::cLast] = fees::numberText(set.cell(r, fSyds));
        row[frmfygl::cCurrent] = fees::numberText(set.cell(r, fByds));
        row[frmfygl::cUsage] = fees::numberText(set.cell(r, fSjyl));
        row[frmfygl::cMultiplier] = fees::numberText(set.cell(r, fCl));
        if (fees::numberText(set.cell(r, fTType)) == u"1") {
            row[frmfygl::cOldFinal] = fees::numberText(set.cell(r, fOldB));
            row[frmfygl::cNewStart] = fees::numberText(set.cell(r, fNewB));
        }
    }
    if (paymentDateOnlyWhenPaid && row[frmfygl::cStatus] != fees::kPaid)
        row[frmfygl::cPaidOn].clear();
}

} // namespace

void frmfygl::fillItemRows(const Recordset &rs)
{
    GD1->fillFromRecordset(rs, kItemCells, true, adjustItemRow);
}

void frmfygl::fillRecordRows(const Recordset &rs, bool paymentDateOnlyWhenPaid)
{
    GD2->fillFromRecordset(rs, kRecordCells, true, [&](const Recordset &set, int r, QString *row) {
        adjustRecordRow(set, r, row, paymentDateOnlyWhenPaid);
    });
}

bool frmfygl::readGridRow(int tab, int id, int row)
{
    // The record as the load shows it.
    Recordset rs;
    rs.Open(QStringLiteral("select ") + (tab == 0 ? kItemColumns : kRecordColumns)
                + (tab == 0 ? QStringLiteral(" from SF_SX where ID=?") : QStringLiteral(" from SF_ST where ID=?")),
            cnMain(), ado::adOpenKeyset, ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return false;
    if (tab == 0) {
        GD1->fillRowFromRecordset(row, rs, 0, kItemCells, true, adjustItemRow);
    } else {
        // Every cell a record row shows is written anew: what another
        // record type left there goes.
        for (int c = 1; c < GD2->Cols(); ++c)
            if (c != cId)
                GD2->setCellAt(row, c, QString());
        GD2->fillRowFromRecordset(row, rs, 0, kRecordCells, true, [](const Recordset &set, int r, QString *cells) {
            adjustRecordRow(set, r, cells, true);
        });
    }
    return true;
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
            TXTxmmc->addItem(fees::plainText(items->cell(r, 1)));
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
                cmbBMC->addItem(fees::plainText(meters->cell(r, 0)));
        setChoiceText(cmbBMC, shown);
    }

    GD2->setRowCount(1);
    RecordsetPtr records =
        OpenRs(QStringLiteral("select ") + kRecordColumns + QStringLiteral(" from SF_ST order by ssyf,fylx asc"));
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
                const QString name = fees::plainText(customers->cell(r, 0));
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
        // A record shown keeps its own rate, or an edit of any other field
        // would store the newest rate with the old amounts. Only the empty
        // tab, where the next record is a new one, proposes the newest rate.
        if (GD2->RowCount() <= 1) {
            // One row is all the rate needs; of several in the newest month
            // the one entered last.
            RecordsetPtr rate = OpenRs(QStringLiteral("select hl from SF_ST order by ssyf desc, id desc limit 1"));
            if (rate->isOpen())
                txtHL->setText(rate->rowCount() > 0 ? fees::numberText(rate->cell(0, 0)) : QStringLiteral("1"));
        }
    } else {
        Toolbar1->Buttons(kPrint).setEnabled(false);
        Toolbar1->Buttons(kPrint).setVisible(false);
    }

    const QString shown = TXTxmmc->currentText();
    TXTxmmc->clear();
    RecordsetPtr names = GetXMMC();
    if (names->isOpen())
        for (int r = 0; r < names->rowCount(); ++r)
            TXTxmmc->addItem(fees::plainText(names->cell(r, 0)));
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

void frmfygl::info(const QString &text)
{
    MsgBox(text, vbInformation);
}

} // namespace pelora
