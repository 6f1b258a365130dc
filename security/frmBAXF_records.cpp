#include "security/frmBAXF.h"

#include "shell/helpers/charges.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/grid.h"
#include "platform/msgbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace platform;

namespace pelora {

// ---------------------------------------------------------------------------
// Charges of a car-park agreement

void frmBAXF::periodChanged()
{
    if (m_chargesQuiet)
        return;
    // The months follow the period; the total follows the months.
    Months->setText(periodMonths(Start_date->date(), End_date->date()));
    priceChanged();
}

void frmBAXF::priceChanged()
{
    if (m_chargesQuiet)
        return;
    // An emptied figure shows 0 at once (the figure typed next replaces
    // it, as the number filter has it); the box's own change then gives
    // the total.
    for (QLineEdit *figure : {Months, Unit_price})
        if (figure->text().trimmed().isEmpty()) {
            figure->setText(QStringLiteral("0"));
            return;
        }
    // A figure that is no number yet (a point alone) gives no total.
    Total_price->setText(productText(Months->text().trimmed(), Unit_price->text().trimmed()).value_or(QString()));
}

// ---------------------------------------------------------------------------
// Record procedures' quirks

void frmBAXF::Show_row(int tab)
{
    if (tab != 1) {
        DataWindow::Show_row(tab);
        return;
    }
    // The stored figures are shown as stored, the total included; only an
    // empty month count or price shows 0, as the charges put it.
    m_chargesQuiet = true;
    DataWindow::Show_row(1);
    if (Months->text().trimmed().isEmpty())
        Months->setText(QStringLiteral("0"));
    if (Unit_price->text().trimmed().isEmpty())
        Unit_price->setText(QStringLiteral("0"));
    m_chargesQuiet = false;
}

void frmBAXF::Clear_fields(int tab)
{
    m_chargesQuiet = tab == 1;
    DataWindow::Clear_fields(tab);
    if (tab == 1) {
        // A new agreement starts at no months and no price, without a total.
        Months->setText(QStringLiteral("0"));
        Unit_price->setText(QStringLiteral("0"));
        Total_price->clear();
    }
    m_chargesQuiet = false;
}

void frmBAXF::Lock_fields(int mode, int tab)
{
    DataWindow::Lock_fields(mode, tab);
    // The tab's search runs only while no record is added or edited.
    if (SearchPicture *p = searchPicture(tab); p && (mode == 0 || mode == 1))
        p->setSearchEnabled(mode == 0);
}

bool frmBAXF::saveLookups(int tab)
{
    if (tab != 1)
        return true;
    // The agreement must name a customer that customer management holds.
    return Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"),
                     QStringLiteral("您要添加的客户不存在，或客户信息已经被改动！"), {trimmed(Company_name)})
           != -1;
}

// A refused update or delete is told in the window's own plain box; a
// refused insert in the shared information box.
void frmBAXF::showWriteFailure(int tab, const platform::ado::Error &error, WriteStep step)
{
    if (step == WriteStep::Insert) {
        DataWindow::showWriteFailure(tab, error, step);
        return;
    }
    ShowDbError(error, vbOKOnly, QStringLiteral("保安消防"));
}

// ---------------------------------------------------------------------------
// Checks

int frmBAXF::Check_input(int tab)
{
    if (tab == 0) {
        if (anyTooLong({
            {txtDBXM, 10, u"当班人姓名"},
            {txtDBWZ, 40, u"当班人位置"},
            {txtDBSJMS, 50, u"事件描述"},
            {txtDBBZ, 100, u"备注"},
            }))
            return 0;
        if (Empty_Test(txtDBXM, QStringLiteral("当班人姓名")))
            return 0;
        return 1;
    }
    if (tab == 1) {
        // Length, then number where the figure is one; both speak, and
        // either refuses.
        const std::tuple<QWidget *, int, const char16_t *, bool> rules[] = {
            {Company_name, 50, u"租、售业主名称", false},
            {CP_num, 10, u"车位号", false},
            {CP_total_nums, 10, u"车位数", true},
            {Months, 10, u"租用月数", true},
            {Unit_price, 8, u"每月价格", true},
            {Total_price, 8, u"总价", true},
            {Capture_log, 1000, u"缴费情况", false},
            {Late_fee, 8, u"滞纳金", true},
            {Capture_man, 10, u"缴费人", false},
        };
        for (const auto &[field, max, label, figure] : rules) {
            const QString name = QString::fromUtf16(label);
            const bool tooLong = Len_Test(field, max, name);
            const bool noNumber = figure && Num_Test(field, name);
            if (tooLong || noNumber)
                return 0;
        }
        if (dateText(Start_date) > dateText(End_date)) {
            MsgBox(QStringLiteral("“租用开始日期”不能大于“租用结束日期”!"), vbInformation);
            Start_date->setFocus();
            return 0;
        }
        if (Empty_Test(Company_name, QStringLiteral("租、售业主")))
            return 0;
        if (Empty_Test(Capture_man, QStringLiteral("缴费人")))
            return 0;
        // One agreement per customer; an edit that keeps its customer is
        // not its own rival.
        const bool checkCustomer =
            Add_mode == 1
            || (Add_mode == 0 && trimmed(Company_name) != FG_TC->CellAt(FG_TC->CurrentRow(), 1).trimmed());
        if (checkCustomer
            && Existed_Test(Company_name, QStringLiteral("Company_name"), QStringLiteral("ba_tc"),
                            QStringLiteral("租、售业主")))
            return 0;
        return 1;
    }
    if (tab == 2) {
        if (anyTooLong({
            {cmbXFSJLX, 20, u"事件类型"}, {txtXXDZ, 40, u"详细地址"}, {txtQRRY, 10, u"确认人员"},
            {txtFSYY, 40, u"发生原因"},   {txtJLR, 10, u"记录人"},    {txtCLJG, 50, u"处理结果"},
            {txtXFBZ, 100, u"备注"},
            }))
            return 0;
        if (Empty_Test(txtJLR, QStringLiteral("记录人")))
            return 0;
        return 1;
    }
    return 1;
}

} // namespace pelora
