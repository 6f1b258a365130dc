#include "fees/frmfygl.h"

#include "fees/feecalc.h"
#include "fees/feestore.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/decimal.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace platform;
using platform::ado::Error;

namespace pelora {

namespace {

const QString kCustomerMissing = QStringLiteral("您要添加的客户不存在，或客户信息已经被改动！");
const QString kItemInUse = QStringLiteral("已有与此项目名称对应的收费记录，不能改动项目名称（除非先删除对应收费记录）！");
const QString kTypeMismatch = QStringLiteral("类型不匹配");

} // namespace

// ---------------------------------------------------------------------------
// What the record fields mean

QString frmfygl::monthKey() const
{
    return fees::monthText(txtYYYY->text(), txtMM->text());
}

QString frmfygl::monthCell() const
{
    return trimmed(txtYYYY) + u'/' + fees::monthText(QString(), txtMM->text());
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

// ---------------------------------------------------------------------------
// Display, clearing and locking: what the field tables cannot say

void frmfygl::Show_row(int tab)
{
    DataWindow::Show_row(tab);
    const int r = GD2->CurrentRow();
    if (tab != 1 || r < 1)
        return;
    auto cell = [&](int c) { return GD2->CellAt(r, c).trimmed(); };
    if (cell(cType) == fees::kRegularFee) {
        // A regular fee has no meter, whatever a changed row holds there.
        setChoiceText(cmbBMC, QString());
        for (QLineEdit *e : {TXTsyds, oldB, newB, TXTbyds, txtCL, TXTSJYL})
            e->clear();
        Check1->setChecked(false);
        setMeterDigits(QString());
    } else {
        // The grid keeps no change flag: a record shows its old reading
        // only when its meter was changed.
        Check1->setChecked(!trimmed(oldB).isEmpty());
    }
    showDollars();
    // An unpaid fee shows no payment: today in the picker, no late fee.
    if (cell(cStatus) == fees::kUnpaid) {
        DTPjfrq->setDate(QDate::currentDate());
        TXTznj->clear();
        txtJFRQ->clear();
    } else {
        txtJFRQ->setText(cell(cPaidOn));
    }
}

void frmfygl::Clear_fields(int tab)
{
    DataWindow::Clear_fields(tab);
    if (tab != 1)
        return;
    // A new record is a regular fee of this month, its meter boxes locked.
    const QDate today = QDate::currentDate();
    txtYYYY->setText(QString::number(today.year()));
    txtMM->setText(QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    selectFeeType(true);
    for (QWidget *w : std::initializer_list<QWidget *>{oldB, newB, txtHL, cmbBMC, txtCL, TXTsyds, TXTbyds, TXTSJYL})
        setFieldColour(w, kLockedColour);
    for (QWidget *w : std::initializer_list<QWidget *>{Check1, cmbBMC, txtCL, TXTsyds, TXTbyds, TXTSJYL, btype1, btype2})
        w->setEnabled(false);
    setMeterDigits(QString());
}

void frmfygl::Lock_fields(int mode, int tab)
{
    DataWindow::Lock_fields(mode, tab);
    if (tab != 1 || (mode != 0 && mode != 1))
        return;
    const bool open = mode == 1;
    UpDown1->setEnabled(open);
    UpDown2->setEnabled(open);
    Image1->setSearchEnabled(!open);
    if (!open)
        return;
    // What an add or edit leaves locked: the old and new readings (they
    // follow the change tick's own handling), the payment of an unpaid fee,
    // the meter of a regular fee, and the multiplier, digits and change of
    // any meter but the electricity meter.
    QList<QWidget *> coloured{oldB, newB};
    QList<QWidget *> plain;
    if (trimmed(CMBjfqk) != fees::kPaid) {
        coloured << TXTznj << txtJFRQ << TXTjkr;
        plain << DTPjfrq;
    }
    if (OptCG->isChecked())
        coloured << cmbBMC << TXTsyds << TXTbyds << TXTSJYL;
    if (OptCG->isChecked() || !isElectric()) {
        coloured << txtCL;
        plain << btype1 << btype2 << Check1;
    }
    lockFields(0, coloured, plain);
}

// ---------------------------------------------------------------------------
// Checks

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
        if (!FeeStore().sameFee(monthKey(), feeTypeText(), customer, trimmed(TXTxmmc)))
            return false;
        info(QStringLiteral("您输入的") + customer + QStringLiteral("在同一个月内已经交纳了同样的费用!"));
        CMBgsmc->setFocus();
        return true;
    } catch (const Error &e) {
        ShowDbError(e);
        return false;
    }
}

// ---------------------------------------------------------------------------
// The record cycle's quirks

bool frmfygl::saveLookups(int tab)
{
    // A fee record names a customer that must exist, on an edit as on an add.
    return tab != 1
           || Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"), kCustomerMissing,
                        {trimmed(CMBgsmc)})
                  != -1;
}

bool frmfygl::Add_record(int tab)
{
    if (!DataWindow::Add_record(tab))
        return false;
    checkButton->setEnabled(false);
    return true;
}

bool frmfygl::Modify_record(int tab)
{
    // An item keeps its name while fee records name it; its other values
    // may change.
    if (tab == 0) {
        const QString oldName = GD1->CellAt(GD1->CurrentRow(), 2).trimmed();
        if (trimmed(cmbxmmc) != oldName && Existed_SFJL(oldName) == 1) {
            info(kItemInUse);
            cmbxmmc->setText(oldName);
            return false;
        }
    }
    if (!DataWindow::Modify_record(tab))
        return false;
    checkButton->setEnabled(false);
    return true;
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

void frmfygl::Remove(int tab)
{
    DataWindow::Remove(tab);
    if (hasRows(tab))
        Lock_fields(0, tab);
}

void frmfygl::enterEditing(int)
{
    checkButton->setEnabled(true);
    Toolbar1->Buttons(kPrint).setEnabled(false);
}

void frmfygl::leaveEditing(int)
{
    Toolbar1->Buttons(kPrint).setEnabled(true);
}

void frmfygl::editCancelled(int)
{
    checkButton->setEnabled(false);
}

} // namespace pelora
