#include "environment/frmHJGL.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/decimal.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace platform;
using platform::ado::Error;

namespace pelora {

namespace {

const QString kServiceDates = QStringLiteral("“服务开始日期”不能大于“服务结束日期”!");

// A figure's two checks: both always run, the length first. A pasted
// figure the number check lets through but the charges cannot read ("1,000",
// "1e5") is refused with the same message: stored, it would stand beside a
// monthly price and total that were never worked out from it.
bool badFigure(QLineEdit *box, int max, const QString &label)
{
    const bool tooLong = Len_Test(box, max, label);
    bool notNumber = Num_Test(box, label);
    const QString text = trimmed(box);
    if (!notNumber && !text.isEmpty() && !platform::Decimal::parse(text)) {
        MsgBox(label + QStringLiteral("必须用数字填写!"), vbInformation);
        box->setFocus();
        notNumber = true;
    }
    return tooLong || notNumber;
}

// The first date later than the second: the message, the focus on the first.
bool laterThan(QDateEdit *first, QDateEdit *second, const QString &message)
{
    if (dateText(first) <= dateText(second))
        return false;
    MsgBox(message, vbInformation);
    first->setFocus();
    return true;
}

} // namespace

void frmHJGL::Lock_fields(int mode, int tab)
{
    if (mode != 0 && mode != 1)
        return;
    DataWindow::Lock_fields(mode, tab);
    // Searches run in view only.
    if (SearchPicture *p = searchPicture(tab))
        p->setSearchEnabled(mode == 0);
}

int frmHJGL::Check_input(int tab)
{
    // A text may take the bytes of the column that stores it, as the schema
    // declares them.
    const auto width = [this, tab](QWidget *box) { return fieldTable(tab).byteLimit(box); };
    // In an edit, the uniqueness of a name is asked only when it changed.
    const auto changedName = [this](QWidget *box, const Grid *grid) {
        return Add_mode == 1 || (Add_mode == 0 && trimmed(box) != grid->CellAt(grid->CurrentRow(), 1).trimmed());
    };
    if (tab == 0) {
        if (anyTooLong({{txtBJQY, width(txtBJQY), u"保洁区域名称"},
                        {cmbQYLX, width(cmbQYLX), u"保洁区域类型"},
                        {txtFZR_BJ, width(txtFZR_BJ), u"负责人"},
                        {txtBJZQ, width(txtBJZQ), u"保洁周期"},
                        {txtGWYQ, width(txtGWYQ), u"岗位要求"},
                        {txtBZ_BJ, width(txtBZ_BJ), u"备注"}}))
            return 0;
        if (laterThan(dtKSSJ, dtWCSJ, kServiceDates))
            return 0;
        if (Empty_Test(txtBJQY, QStringLiteral("保洁区域名称")))
            return 0;
        if (changedName(txtBJQY, FG1)
            && Existed_Test(txtBJQY, QStringLiteral("bjmc"), QStringLiteral("bh_bj"), QStringLiteral("保洁区域名称")))
            return 0;
        return 1;
    }
    if (tab == 1) {
        if (anyTooLong({{txtPZMC, width(txtPZMC), u"品种名称"},
                        {txtSSQY, width(txtSSQY), u"所属区域"},
                        {txtFZR_LH, width(txtFZR_LH), u"负责人"},
                        {txtZZDD, width(txtZZDD), u"种植地点"},
                        {txtSFJG, width(txtSFJG), u"施肥间隔"},
                        {txtJSJG, width(txtJSJG), u"浇水间隔"},
                        {txtZYSX, width(txtZYSX), u"注意事项"},
                        {txtGZYQ, width(txtGZYQ), u"工作要求"},
                        {txtBZ_LH, width(txtBZ_LH), u"备注"}}))
            return 0;
        if (Empty_Test(txtPZMC, QStringLiteral("品种名称")))
            return 0;
        if (Empty_Test(txtSSQY, QStringLiteral("所属区域")))
            return 0;
        if (laterThan(dtZZSJ, dtSFSJ, QStringLiteral("“种植时间”不能大于“施肥时间”!")))
            return 0;
        if (laterThan(dtZZSJ, dtJSSJ, QStringLiteral("“种植时间”不能大于“浇水时间”!")))
            return 0;
        return 1;
    }
    if (tab == 2) {
        if (anyTooLong({{Company_name, width(Company_name), u"委托业主"},
                        {Room_id, width(Room_id), u"房号"},
                        {service_content, width(service_content), u"服务内容"}}))
            return 0;
        if (badFigure(area, 10, QStringLiteral("服务面积")))
            return 0;
        if (badFigure(unit_price, 8, QStringLiteral("每平方米每月单价")))
            return 0;
        if (laterThan(start_date, end_date, kServiceDates))
            return 0;
        if (badFigure(months, 10, QStringLiteral("服务月数")))
            return 0;
        if (badFigure(per_price, 8, QStringLiteral("每月价格")))
            return 0;
        if (badFigure(total_price, 8, QStringLiteral("总价")))
            return 0;
        if (anyTooLong({{capture_log, width(capture_log), u"缴费情况"}}))
            return 0;
        if (badFigure(late_fee, 8, QStringLiteral("滞纳金")))
            return 0;
        if (anyTooLong({{capture_man, width(capture_man), u"缴费人"}}))
            return 0;
        if (Empty_Test(Company_name, QStringLiteral("委托业主名称")))
            return 0;
        if (Empty_Test(service_content, QStringLiteral("服务内容")))
            return 0;
        if (Empty_Test(capture_man, QStringLiteral("缴费人")))
            return 0;
        if (changedName(Company_name, FG3)
            && Existed_Test(Company_name, QStringLiteral("Company_name"), QStringLiteral("qj_fw"), QStringLiteral("委托业主")))
            return 0;
        try {
            if (IsNotRightRoom(Room_id, Company_name, QStringLiteral("该房间号与委托业主不对应，请到租赁信息中查询！")))
                return 0;
        } catch (const Error &e) {
            // Without the leases the room cannot be vouched for.
            ShowDbError(e, vbInformation);
            return 0;
        }
        return 1;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Display and toolbar quirks of this window

void frmHJGL::Show_first(int tab)
{
    Grid *g = tabGrid(tab);
    if (!g)
        return;
    if (hasRows(tab)) {
        DataWindow::Show_first(tab);
        return;
    }
    // Tabs are hidden only once every tab is shown, at the end of the load.
    Clear_fields(tab);
    viewStateWithoutRows();
    if (level(tab) == 1)
        readOnlyRule();
}

void frmHJGL::tabChanged(int)
{
    // The fields and buttons stay as the last row choice or save left them;
    // only the print button and the read-only rule follow the tab.
    const int tab = currentTab();
    if (tab == 2) {
        Toolbar1->Buttons(kPrint).setEnabled(false);
        Toolbar1->Buttons(kPrint).setVisible(true);
    } else {
        Toolbar1->Buttons(kPrint).setVisible(false);
    }
    if (level(tab) == 1)
        readOnlyRule();
}

bool frmHJGL::saveLookups(int tab)
{
    if (tab != 2)
        return true;
    if (Get_id_cn(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("fjh=?"),
                  QStringLiteral("您要租赁的房间不存在，或房间信息已被改动！"), {trimmed(Room_id)})
        == -1)
        return false;
    if (Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"),
                  QStringLiteral("您要添加的客户不存在，或客户信息已经被改动！"), {trimmed(Company_name)})
        == -1)
        return false;
    return true;
}

} // namespace pelora
