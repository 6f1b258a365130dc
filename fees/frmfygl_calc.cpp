/*
 * Works out the figures of a fee record from the text in its boxes: usage, yuan and dollar
 * amounts, and late fee. The database is only read here, for the latest earlier metered record in
 * SF_ST and the item's price and late fee rate in SF_SX. checkButton_Click drives the main path:
 * it fetches the earlier record, sets Prev_cl, checks the input, and only then lets CalcSJYL and
 * the fees functions compute. Numbers are handled as Decimal, and each failed parse or missing
 * quotient ends its handler before a result is written. The remaining handlers lock and unlock
 * boxes to match the fee type, meter and payment status.
 */
#include "fees/frmfygl.h"

#include "fees/feecalc.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/decimal.h"
#include "platform/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

#include <limits>
#include <optional>

using namespace platform;

namespace pelora {

namespace {

// Shown when a box or a database cell holds no number; the two texts below report a missing
// quotient and a value outside its range.
const QString kTypeMismatch = QStringLiteral("类型不匹配");
const QString kDivisionByZero = QStringLiteral("除数为零");
const QString kOverflow = QStringLiteral("溢出");

} // namespace

// ---------------------------------------------------------------------------
// Usage and amounts

void frmfygl::showDollars()
{
    // Works silently, unlike convertAmount: a box that is empty or not a number, or a zero rate,
    // just empties the dollar box. With 830 yuan and a rate of 8.3 it shows 100.
    const std::optional<Decimal> yuan = Decimal::parse(trimmed(TXTFYJE));
    const std::optional<Decimal> rate = Decimal::parse(trimmed(txtHL));
    std::optional<Decimal> dollars;
    if (yuan && rate)
        dollars = yuan->dividedBy(*rate);
    txtFyjeM->setText(dollars ? dollars->toString() : QString());
}

RecordsetPtr frmfygl::GetLastBYDS(const QString &customer, const QString &item, const QString &month,
                                  const QString &meter) const
{
    // The month test is strict, so the record's own month never counts as its predecessor. With
    // the descending order below, row 0 is the latest earlier month; callers read CL from column 0
    // and BYDS from column 1 of that row.
    QString sql = QStringLiteral("select CL,BYDS,hl from SF_ST where GSMC=? and XMmc=? and fylx=? and SSYF<?");
    QVariantList params{customer, item, fees::kMeteredFee, month};
    // The word "cancel" in place of a meter name drops the meter condition, so records of any
    // meter match.
    if (meter != u"cancel") {
        sql += QStringLiteral(" and bmc=?");
        params << meter;
    }
    return OpenRs(sql + QStringLiteral(" order by SSYF desc"), params);
}

// Expects Prev_cl to be set for the same customer, item, month and meter, as checkButton_Click
// does just before. Readings are parsed one at a time, so the user gets one message, with the
// focus on the first box that fails.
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
    // The multiplier matters only for the electricity meter, and the old final and new start
    // readings only when its meter change is ticked too. For other meters those boxes are not
    // parsed, so leftover text in them does no harm.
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
    // fees::usage gets a copy, which goes back into Prev_cl only after a computed result; the
    // other outcomes leave the field as it was.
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
    // After an unchanged outcome this is whatever the box held before, possibly nothing, so the
    // caller has to parse it again before using it as a number.
    return TXTSJYL->text();
}

void frmfygl::checkButton_Click()
{
    auto refuse = [](const QString &message, QWidget *focus) {
        info(message);
        if (focus)
            focus->setFocus();
    };
    // The rate is asked for first, whatever the fee type or the currency of the price, because
    // both amounts are always filled in.
    const QString rateText = trimmed(txtHL);
    if (rateText.isEmpty())
        return refuse(QStringLiteral("请输入汇率！"), txtHL);
    const QString customer = trimmed(CMBgsmc);
    const QString item = trimmed(TXTxmmc);
    const QString meter = trimmed(cmbBMC);
    const bool electric = meter == fees::kElectricMeter;
    // The lookup comes before the checks of customer and item, so Prev_cl and the meter change box
    // may already have changed when a later check refuses.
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
        // The stored multiplier is rounded to a whole number, with halves going to the even
        // neighbour: 2.5 becomes 2 and 3.5 becomes 4. It must then fit the 16 bits of Prev_cl,
        // -32768 to 32767, or the calculation stops.
        const std::optional<qint64> whole = cl->roundedHalfEven(0).toInt64();
        if (!whole || *whole < std::numeric_limits<qint16>::min() || *whole > std::numeric_limits<qint16>::max())
            return refuse(kOverflow, nullptr);
        Prev_cl = qint16(*whole);
    }
    // A meter change can be ticked only when there is an earlier record to change from.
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
        // The counter size is checked only for the electricity meter with a size chosen. This runs
        // before any usage or amount is written, so a refused reading leaves the old results
        // standing.
        if (electric && !digits.isEmpty()) {
            const fees::CounterDigits size = digits == u"4" ? fees::CounterDigits::Four : fees::CounterDigits::Six;
            // Pairs a box with its message for each counter size, so one loop can test the
            // readings in order and stop at the first that does not fit.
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

    // The item's name is the key to its price; column 0 is the unit price and column 1 the
    // currency it is quoted in.
    RecordsetPtr price = OpenRs(QStringLiteral("select BZDJ,DJFS from SF_SX where XMMC=?"), {item});
    if (!price->isOpen())
        return;
    if (price->rowCount() == 0)
        // This month's reading is locked for a regular fee: the item is what
        // lacks its price then.
        return refuse(QStringLiteral("没有此项目的标准单价,请检查后重新输入!"), metered ? static_cast<QWidget *>(TXTbyds) : TXTxmmc);
    const QString currency = fees::plainText(price->cell(0, 1));
    if (currency != fees::kYuan && currency != fees::kDollar)
        return; // no amounts in any other currency
    const std::optional<Decimal> unitPrice = Decimal::fromVariant(price->cell(0, 0));
    if (!unitPrice)
        return refuse(kTypeMismatch, TXTxmmc);
    const std::optional<Decimal> rate = Decimal::parse(rateText);
    if (!rate)
        return refuse(kTypeMismatch, txtHL);
    // A yuan price has to be divided by the rate to give dollars. Refusing zero here, before
    // CalcSJYL runs, keeps a new usage from being written without its amounts.
    if (currency == fees::kYuan && rate->isZero())
        return refuse(kDivisionByZero, txtHL);

    // A regular fee is the unit price itself; a metered fee is the price times the usage. At a
    // price of 0.8, a usage of 150 gives 120, in the currency of the price.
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
    // The result may lack the dollar amount when there is no quotient; neither box is touched
    // then, so the two amounts stay a matching pair.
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

// Sets the boxes up for the chosen meter and fills in the multiplier and last reading from the
// latest earlier record. Does nothing for a regular fee.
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
        // The default counter size, which holds unless the earlier reading below shows six digits.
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
            // The size is guessed from the length of the last reading once rounded to a whole
            // number: 123456.4 gives six characters and picks btype2, while 4821 stays with
            // btype1. A reading that is not a number also leaves btype1.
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
        // Both boxes are emptied so that figures of a previously chosen meter cannot pass for
        // those of this one.
        txtCL->clear();
        TXTsyds->clear();
        info(QStringLiteral("没有上月读数记录，请重新确认或手工上月读数！"));
        cmbBMC->setFocus();
        return;
    }
    // This month's last reading is the current reading of the earlier record.
    txtCL->setText(fees::numberText(earlier->cell(0, 0)));
    TXTsyds->setText(fees::numberText(earlier->cell(0, 1)));
}

void frmfygl::cmbBMC_KeyDown(int keyCode)
{
    if (keyCode != 13)
        return;
    // The focus moves on first, so that the setFocus calls below can override it when something is
    // missing.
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
    // Fetches the same figures as cmbBMC_Click, but leaves the counter size and the meter change
    // box alone.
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

// Unticking locks the two boxes but keeps their text; checkButton_Click and CalcSJYL read them
// only while the box is ticked.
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
    // Moves on before the checks, so a failed check can pull the focus back to the box at fault.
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
    // Dollars to yuan is a multiplication and works with any rate: 100 dollars at 8.3 give 830
    // yuan. The way back divides, so a zero rate has no result and is reported.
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
    // The meter boxes follow the state of this button in both directions. Choosing a regular fee
    // also empties them, so no meter or reading lingers in a record that has none.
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
    // Only unlocks or locks; emptying the boxes is left to OptCG_Click, so readings already shown
    // survive a switch to a metered fee.
    const bool metered = OptZB->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{cmbBMC, TXTsyds, TXTbyds, TXTSJYL}) {
        setFieldColour(w, metered ? windowColour() : kLockedColour);
        w->setEnabled(metered);
    }
}

// Both callers handle a payment made before the due date themselves and put 0 in the late fee box
// without coming here. The message for an unknown item is built as head, item name, tail, since
// the callers word it differently.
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
    // An empty amount counts as zero and is written into the box, so the late fee is worked out on
    // the figure the user sees.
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
    // Any status but paid locks the payment boxes and leaves their text in place.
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
    // The text box and the date box hold the same payment date and must be set together;
    // DTPjfrq_CloseUp keeps them in step later.
    txtJFRQ->setText(today.toString(kDateFormat));
    DTPjfrq->setDate(today);
    setFieldColour(TXTjkr, windowColour());
    TXTjkr->setEnabled(true);
    // The dates are compared as text, which follows the calendar only while kDateFormat puts the
    // year first and pads month and day. A due date of today is not later, so it goes on to
    // workOutLateFee.
    if (dateText(DTPjfxq) > today.toString(kDateFormat)) {
        TXTznj->setText(QStringLiteral("0"));
        return;
    }
    workOutLateFee(today, QStringLiteral("没有"), QStringLiteral("项目名称，请校验！"));
}

void frmfygl::DTPjfrq_CloseUp()
{
    // The text copy is updated before the checks, so it matches the chosen date even when no late
    // fee can be worked out.
    txtJFRQ->setText(dateText(DTPjfrq));
    if (trimmed(TXTxmmc).isEmpty()) {
        info(QStringLiteral("请输入项目名称！"));
        return;
    }
    // Payment on or before the due date costs nothing and needs no lookup of the item's rate.
    if (DTPjfrq->date() <= DTPjfxq->date()) {
        TXTznj->setText(QStringLiteral("0"));
        return;
    }
    workOutLateFee(DTPjfrq->date(), QStringLiteral("没有名为"), QStringLiteral("的项目名称，请校验！"));
}

} // namespace pelora
