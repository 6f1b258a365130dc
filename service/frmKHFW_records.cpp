/*
 * Checks, stores, deletes and shows the records of a window with six tabs, numbered 0 to 5.
 * Check_input judges what was typed; Add_record and Modify_record then turn room, customer and
 * application texts into ids kept in members, and DataWindow's procedures of the same name do the
 * writing. Tabs 1 and 5 depend on tabs 0 and 4: they load from the parent's current grid row when
 * the tab is entered, and keep their single record in row 1 of their own grid. In the grids row 0
 * is the heading, and the id cell of a row names the record. Look-ups over the lease table fill in
 * the room when a customer is chosen, and the reverse.
 */
#include "service/frmKHFW.h"

#include "service/servicestore.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/ties.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <stdexcept>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

namespace {

const QString kRoomMissing = QStringLiteral("您要租赁的房间不存在！");
const QString kCustomerMissing = QStringLiteral("您要添加的客户不存在");
const QString kApplicationMissing = QStringLiteral("您要验收的申请单不存在！");
const QString kNotTheTenant = QStringLiteral("该房间号与委托业主不对应，请到租赁信息中查询！");
// The error a fee line that is no amount raises inside the checks.
constexpr int kFeeLineError = 6160;
// Check_input throws this text together with the number above; its handler recognises the error by
// the number, so the wording can change without touching the handler.
const QString kFeeLineMessage = QStringLiteral("费用名称为空或金额不是数值型！");

// The tabs are 0 application, 1 its acceptance, 2 commissioned service, 3 dispatch, 4 complaint
// and 5 its handling. The numbers also index tables such as the one in insertNumbered, so they
// can't be reordered freely.
bool validTab(int tab)
{
    return tab >= 0 && tab <= 5;
}

// A Null becomes empty text and surrounding blanks go, so texts read from the database take the
// same form as those taken from boxes and cells, which are trimmed too.
QString shown(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Empty_Test on each field in order; true when one refused.
bool emptyRefused(std::initializer_list<std::pair<QWidget *, const char16_t *>> fields)
{
    // The first refusal ends the loop and the fields after it are not tested, so the order of the
    // list decides which empty field is reported.
    for (const auto &[field, label] : fields)
        if (Empty_Test(field, QString::fromUtf16(label)))
            return true;
    return false;
}

// Refuses when the earlier date is later than the one that should follow it.
bool dateOrderRefused(QDateEdit *earlier, QDateEdit *later, const QString &message)
{
    // This compares texts, not dates. It gives the right order only while dateText puts the year
    // first and pads month and day, as in 2024-09-30 before 2024-10-01. Equal dates pass, so work
    // may start on the day of the application.
    if (dateText(earlier) <= dateText(later))
        return false;
    earlier->setFocus();
    MsgBox(message, vbInformation);
    return true;
}

} // namespace

QString frmKHFW::documentNumber(const QString &prefix, int id)
{
    // The id is padded with zeros to six digits: "ZX-" and 42 give ZX-000042. Six is a minimum and
    // not a limit, so 1234567 gives ZX-1234567 with no digit lost.
    return prefix + QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------
// Checks

int frmKHFW::Check_input(int tab)
{
    // A text may take the bytes of the column that stores it, as the schema
    // declares them: the box's own column in the tab's table; for a box
    // that shows what another table holds (a building, a room, a customer
    // and its contact), that table's column.
    const auto width = [this, tab](QWidget *box) { return fieldTable(tab).byteLimit(box); };
    const auto widthOf = [](const char *table, const char *column) {
        return textWidth(cnMain(), QString::fromLatin1(table), QString::fromLatin1(column));
    };
    // A case leaves with 0 at its first refusal and with 1 when the tab may be saved. An error
    // thrown by a width query or by one of the tests lands in the handler below and counts as a
    // refusal, so nothing is saved on a check that could not be finished.
    try {
        switch (tab) {
        case 0:
            if (anyTooLong({{cmbDLMC, widthOf("fc_zy", "dlmc"), u"大楼名称"},
                                {txtFJH, widthOf("fc_cc", "fjh"), u"房间号"},
                                {cmbQYMC, widthOf("kg_kh", "zwmc"), u"企业名称"},
                                {txtLXR, widthOf("kg_kh", "lxr"), u"客户联系人"},
                                {txtDH, widthOf("kg_kh", "dh"), u"电话"},
                                {txtZXXM, width(txtZXXM), u"装修项目"},
                                {txtWYSP, width(txtWYSP), u"物业审批人"},
                                {txtWYYJ, width(txtWYYJ), u"物业部门意见"},
                                {txtGCSP, width(txtGCSP), u"工程审批人"},
                                {txtGCYJ, width(txtGCYJ), u"工程部门意见"}}))
                return 0;
            if (emptyRefused({{cmbDLMC, u"大楼名称"}, {txtFJH, u"房间号"}, {cmbQYMC, u"企业名称"}, {txtZXXM, u"装修项目"}}))
                return 0;
            if (dateOrderRefused(dtSQRQ, dtKSSJ, QStringLiteral("“申请日期”不能大于“开始日期”!")))
                return 0;
            if (dateOrderRefused(dtKSSJ, dtWCSJ, QStringLiteral("“开始日期”不能大于“完成日期”!")))
                return 0;
            // Stands last because it compares the room with the customer, and both boxes have
            // passed the test for empty fields by now.
            if (IsNotRightRoom(txtFJH, cmbQYMC, kNotTheTenant))
                return 0;
            return 1;
        case 1: {
            if (anyTooLong({{txtYSXM, width(txtYSXM), u"验收项目"},
                                {txtYSJG, width(txtYSJG), u"验收结果"},
                                {txtYSBZ, width(txtYSBZ), u"验收备注"}}))
                return 0;
            // Moving the cell cursor ends a cell edit in progress.
            if (FG_FY->RowCount() > 1)
                FG_FY->setCurrentCol(FG_FY->CurrentCol() == 1 ? 2 : 1);
            // Used for a cell that is too long or is no number. The message for the latter names
            // no line, so the cell cursor is what shows the user which amount is meant.
            const auto refuseCell = [this](int row, int col) {
                FG_FY->setCurrentRow(row);
                FG_FY->ScrollToCell(row, col);
                FG_FY->setCurrentCol(col);
            };
            const int nameWidth = widthOf("kf_sf", "fymc");
            // Row 0 is the heading. A grid without fee lines has a RowCount of 1, the loop does
            // not run and the acceptance passes, so fees are optional; but a line that exists must
            // have both its name and its amount.
            for (int i = 1; i < FG_FY->RowCount(); ++i) {
                const QString line = QString::number(i);
                const QString name = FG_FY->CellAt(i, 1).trimmed();
                if (name.isEmpty()) {
                    MsgBox(QStringLiteral("费用名称(第") + line + QStringLiteral("行)为空！"), vbInformation);
                    return 0;
                }
                // A width of zero or less is taken as no known limit, and the name then goes
                // untested for length.
                if (nameWidth > 0
                    && Len_Test_Err1(name, nameWidth, QStringLiteral("费用名称(第") + line + QStringLiteral("行)"))) {
                    refuseCell(i, 1);
                    return 0;
                }
                const QString amount = FG_FY->CellAt(i, 2).trimmed();
                if (amount.isEmpty()) {
                    MsgBox(QStringLiteral("金额(第") + line + QStringLiteral("行)为空！"), vbInformation);
                    return 0;
                }
                if (Len_Test_Err1(amount, 8, QStringLiteral("金额(第") + line + QStringLiteral("行)"))) {
                    refuseCell(i, 2);
                    return 0;
                }
                // The key filter admits only digits and one point with two
                // decimals at most; a pasted text may be anything.
                static const QRegularExpression kAmount(QStringLiteral(R"(^(\d+(\.\d{0,2})?|\.\d{1,2})$)"));
                // Accepts 12, 12. and 12.50 as well as .5; refuses a lone point, 1.234, -3 and
                // 1,5. The text was trimmed above, so blanks around a pasted amount do no harm.
                if (!kAmount.match(amount).hasMatch()) {
                    refuseCell(i, 2);
                    // Leaves through the handler at the end of this method, which finds
                    // kFeeLineError, shows the message and returns 0. The cell is selected before
                    // the throw, since nothing after it runs.
                    throw Error(kFeeLineMessage, kFeeLineError);
                }
            }
            return 1;
        }
        case 2: {
            if (anyTooLong({{company_name, width(company_name), u"委托业主"},
                                {Room_id, width(Room_id), u"房号"},
                                {Service_content, width(Service_content), u"维修服务事项"},
                                {Inform_department, width(Inform_department), u"通知服务部门"}}))
                return 0;
            // Length and number are both told for each amount.
            for (const auto &[box, label] : {std::pair{Unit_price, u"单价"}, std::pair{Total_price, u"总价"},
                                             std::pair{Late_fee, u"滞纳金"}}) {
                // Both results are stored before they are combined. Writing the two calls directly
                // into the condition would skip the number test once the length test had refused,
                // and the user would get only one of the two messages.
                const bool tooLong = Len_Test(box, 8, QString::fromUtf16(label));
                const bool noNumber = Num_Test(box, QString::fromUtf16(label));
                if (tooLong || noNumber)
                    return 0;
            }
            if (anyTooLong({{Capture_man, width(Capture_man), u"缴费人"}}))
                return 0;
            if (dateOrderRefused(Plight_time, Finish_date, QStringLiteral("“约定服务日期”不能大于“要求完成日期”!")))
                return 0;
            if (emptyRefused({{company_name, u"委托业主"}, {Service_content, u"维修事项"}, {Capture_man, u"缴费人"}}))
                return 0;
            // A name is tested for duplicates when a record is added, or when an edit has changed
            // it from the one in the grid row. An edit that keeps the name must skip the test, as
            // it would find the very record being edited.
            const bool checkName =
                Add_mode == 1
                || (Add_mode == 0 && trimmed(company_name) != FG_WT->CellAt(FG_WT->CurrentRow(), 1).trimmed());
            if (checkName
                && Existed_Test(company_name, QStringLiteral("Company_name"), QStringLiteral("wt_fw"), QStringLiteral("委托业主")))
                return 0;
            if (IsNotRightRoom(Room_id, company_name, kNotTheTenant))
                return 0;
            return 1;
        }
        case 3:
            if (anyTooLong({{cmbDLMC_PG, widthOf("fc_zy", "dlmc"), u"大楼名称"},
                                {txtFJH_PG, widthOf("fc_cc", "fjh"), u"房间号"},
                                {cmbKHMC_PG, widthOf("kg_kh", "zwmc"), u"客户名称"},
                                {txtLXR_PG, widthOf("kg_kh", "lxr"), u"联系人"},
                                {txtDH_PG, widthOf("kg_kh", "dh"), u"联系电话"},
                                {txtWXXM_PG, width(txtWXXM_PG), u"维修项目"},
                                {txtSXWL_PG, width(txtSXWL_PG), u"所需物料"},
                                {txtWXY_PG, width(txtWXY_PG), u"维修员"},
                                {txtJLR_PG, width(txtJLR_PG), u"记录人"},
                                {txtYHYS_PG, width(txtYHYS_PG), u"用户验收"},
                                {txtPGBZ, width(txtPGBZ), u"备注"}}))
                return 0;
            if (emptyRefused({{cmbDLMC_PG, u"大楼名称"}, {txtFJH_PG, u"房间号"}, {cmbKHMC_PG, u"客户名称"},
                              {txtWXXM_PG, u"维修项目"}}))
                return 0;
            return 1;
        case 4:
            if (anyTooLong({{cmbKHMC_DJ, widthOf("kg_kh", "zwmc"), u"客户名称"},
                                {txtLXR_DJ, widthOf("kg_kh", "lxr"), u"联系人"},
                                {txtDH_DJ, widthOf("kg_kh", "dh"), u"联系电话"},
                                {cmbTSFS_DJ, width(cmbTSFS_DJ), u"投诉方式"},
                                {cmbTSLX_DJ, width(cmbTSLX_DJ), u"投诉类型"},
                                {txtTSBM_DJ, width(txtTSBM_DJ), u"被投诉部门"},
                                {txtJLR_DJ, width(txtJLR_DJ), u"记录人"},
                                {txtTSNR_DJ, width(txtTSNR_DJ), u"投诉内容"},
                                {txtTSBZ, width(txtTSBZ), u"备注"}}))
                return 0;
            if (emptyRefused({{cmbKHMC_DJ, u"客户名称"}, {txtTSNR_DJ, u"投诉内容"}}))
                return 0;
            return 1;
        case 5:
            if (anyTooLong({{txtCLBM_CL, width(txtCLBM_CL), u"处理部门"},
                                {txtCLR_CL, width(txtCLR_CL), u"处理人"},
                                {txtCLJG_CL, width(txtCLJG_CL), u"处理结果"},
                                {txtHFR_CL, width(txtHFR_CL), u"回访人"},
                                {txtHFFS_CL, width(txtHFFS_CL), u"回访方式"},
                                {txtMYD_CL, width(txtMYD_CL), u"满意度"},
                                {txtZGYJ_CL, width(txtZGYJ_CL), u"整改意见"},
                                {txtCLBZ, width(txtCLBZ), u"备注"}}))
                return 0;
            return 1;
        default:
            return 1;
        }
    } catch (const Error &e) {
        // A bad fee line is a matter of input and gets its own plain message; any other Error came
        // from the database layer and is shown as such.
        if (e.number() == kFeeLineError)
            MsgBox(kFeeLineMessage, vbInformation);
        else
            ShowDbError(e, vbInformation);
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Record procedures

bool frmKHFW::findRoomAndCustomer(QWidget *building, QWidget *room, QWidget *customer)
{
    // -1 means no such room. The customer is then not looked up and m_customerId keeps its earlier
    // value, so a caller must stop on false and not use either member.
    m_roomId = Get_id_cn(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("dlmc=? and fjh=?"), kRoomMissing,
                         {trimmed(building), trimmed(room)});
    if (m_roomId == -1)
        return false;
    return findCustomer(customer);
}

// The customer is found by name alone, and the id stays in m_customerId. On a name that is not
// found the member becomes -1, which must not reach a statement.
bool frmKHFW::findCustomer(QWidget *customer)
{
    m_customerId = Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"), kCustomerMissing,
                             {trimmed(customer)});
    return m_customerId != -1;
}

// Takes the number box as an argument because the callers read different ones: Add_record passes
// the acceptance tab's copy, Modify_record the box of the application tab itself.
bool frmKHFW::findApplication(QWidget *number)
{
    m_applicationId = Get_id_cn(QStringLiteral("id"), QStringLiteral("kf_zx"), QStringLiteral("sqbh=?"),
                                kApplicationMissing, {trimmed(number)});
    return m_applicationId != -1;
}

// The first value of the statement must be the id to be stored. With 57 there on tab 3, a copy of
// the statement gets PG-000057 in its number column, whatever number it carried before; that
// number is returned and the caller's statement stays unchanged.
QString frmKHFW::insertNumbered(ado::Connection &cn, int tab, const FieldTable::Statement &s)
{
    // Another desk may have taken the id the tab showed the number of: the
    // stored number is always the one of the id stored with it.
    static const struct {
        // Indexed by tab number. The two empty entries stand for tabs 1 and 2 and keep the later
        // ones in place.
        const char16_t *table, *column, *prefix;
    } numbering[] = {{u"kf_zx", u"sqbh", u"ZX-"}, {}, {}, {u"kf_pg", u"fwbh", u"PG-"}, {u"kf_wz", u"gh", u"TS-"}};
    // Must come before the table is indexed: tab 5 or a negative number would read outside its
    // five entries, and tabs 1 and 2 would give an insert without a table name.
    if (tab != 0 && tab != 3 && tab != 4)
        throw std::invalid_argument("only applications, dispatches and complaints are numbered");
    const auto &n = numbering[tab];
    FieldTable::Statement numbered = s;
    const QString number = documentNumber(QString::fromUtf16(n.prefix), s.values.at(0).toInt());
    const qsizetype at = numbered.columns.indexOf(QString::fromUtf16(n.column));
    if (at >= 0)
        numbered.values[at] = number;
    insertRow(cn, QString::fromUtf16(n.table), numbered);
    return number;
}

// The look-ups come first, so a room, customer or application that is not found ends the method
// before anything is written. Tab 2 needs none here; its names are tested in saveLookups. Tab 5
// falls to the default and stores nothing, because a handling is part of the complaint's row in
// kf_wz and not a record of its own.
bool frmKHFW::Add_record(int tab)
{
    switch (tab) {
    case 0:
        if (!findRoomAndCustomer(cmbDLMC, txtFJH, cmbQYMC))
            return false;
        break;
    case 1:
        if (!findApplication(txtSQDH_YS))
            return false;
        break;
    case 2:
        break;
    case 3:
        if (!findRoomAndCustomer(cmbDLMC_PG, txtFJH_PG, cmbKHMC_PG))
            return false;
        break;
    case 4:
        if (!findCustomer(cmbKHMC_DJ))
            return false;
        break;
    default:
        return true;
    }
    if (!DataWindow::Add_record(tab))
        return false;
    // Rows are taken away from the top, so the last one stays. With the heading and two rows
    // RowCount is 3: one deletion brings the second row up to row 1, where the rest of the code
    // expects the acceptance.
    if (tab == 1) {
        // The acceptance grid holds the one acceptance of the application.
        while (FG_ZXYS->RowCount() > 2)
            FG_ZXYS->DeleteRow(1);
        FG_ZXYS->setCurrentRow(1);
        FG_ZXYS->ScrollToCell(1, 0);
    }
    return true;
}

bool frmKHFW::idCellReadable(int tab)
{
    // The record is named by its grid row's id cell: one that holds no
    // number names none, and nothing may be written under another.
    const int row = tab == 1 || tab == 5 ? 1 : tabGrid(tab)->CurrentRow();
    // An empty cell fails the conversion just as letters do, so a row 1 that has no id yet, as for
    // an application without acceptance, is stopped here too.
    bool ok = false;
    tabGrid(tab)->CellAt(row, fieldTable(tab).idGridColumn).trimmed().toInt(&ok);
    if (!ok)
        ShowDbError(Error(QStringLiteral("类型不匹配"), 13), vbInformation);
    return ok;
}

bool frmKHFW::Modify_record(int tab)
{
    // A tab number out of range skips this test, which needs a grid to look at, and reaches the
    // default below, which returns true without writing.
    if (validTab(tab) && !idCellReadable(tab))
        return false;
    switch (tab) {
    case 0:
        if (!findRoomAndCustomer(cmbDLMC, txtFJH, cmbQYMC))
            return false;
        break;
    case 1:
        // The application is named by the application tab's number box.
        if (!findApplication(txtSQDH))
            return false;
        // Set before the base procedure runs, so that the current row is the one whose id cell was
        // tested above.
        FG_ZXYS->setCurrentRow(1);
        break;
    case 3:
        if (!findRoomAndCustomer(cmbDLMC_PG, txtFJH_PG, cmbKHMC_PG))
            return false;
        break;
    case 4:
        if (!findCustomer(cmbKHMC_DJ))
            return false;
        break;
    case 5:
        FG_TSCL->setCurrentRow(1);
        break;
    case 2:
        break;
    default:
        return true;
    }
    return DataWindow::Modify_record(tab);
}

bool frmKHFW::Delete_record(int tab)
{
    // Tab 5 is left out, as its handling shares the row of the complaint and deleting it would
    // take the complaint along.
    if (tab < 0 || tab > 4)
        return true;
    if (!idCellReadable(tab))
        return false;
    if (tab != 1)
        return DataWindow::Delete_record(tab);
    try {
        // An acceptance is removed through the store and not through the base procedure. The fee
        // grid is emptied only after remove has returned, so a delete that fails leaves the lines
        // on the screen.
        ServiceStore().remove(FG_ZXYS->CellAt(1, kAcceptanceIdCol).trimmed().toInt());
        FG_FY->setRowCount(1);
        return true;
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
        return false;
    }
}

void frmKHFW::Show_row(int tab)
{
    if (!validTab(tab))
        return;
    // The acceptance grid always shows its first row.
    if (tab == 1 && FG_ZXYS->RowCount() > 1)
        FG_ZXYS->setCurrentRow(1);
    DataWindow::Show_row(tab);
}

void frmKHFW::Show_first(int tab)
{
    Grid *g = tabGrid(tab);
    if (!validTab(tab) || !g)
        return;
    // The heading counts as a row, so fewer than two means no records. Clear_fields then leaves
    // the boxes empty except that tabs 0, 3 and 4 show the number a new record would get.
    if (g->RowCount() < 2) {
        Clear_fields(tab);
        viewStateWithoutRows();
        if (tab == 0)
            Toolbar1->Buttons(kPrint).setEnabled(false);
        // Tabs at level 0 are hidden only at the end of the load.
        if (level(tab) == 1)
            readOnlyRule();
        return;
    }
    g->setCurrentRow(1);
    Show_row(tab);
    if (tab == 5) {
        // The first display shows the hidden customer columns too.
        txtKHMC_CL->setText(FG_TSCL->CellAt(1, 2).trimmed());
        txtLXR_CL->setText(FG_TSCL->CellAt(1, 3).trimmed());
        txtDH_CL->setText(FG_TSCL->CellAt(1, 4).trimmed());
    }
    g->ScrollToCell(g->CurrentRow(), 0);
    if (tab == 0)
        Toolbar1->Buttons(kPrint).setEnabled(true);
}

void frmKHFW::Clear_fields(int tab)
{
    // The acceptance tab shows its application whatever is cleared.
    if (!validTab(tab) || tab == 1)
        return;
    // Only these three tabs have numbers of their own; for the others the pointer stays null and
    // no new id is asked for.
    QLineEdit *numberBox = tab == 0 ? txtSQDH : tab == 3 ? txtPGDH : tab == 4 ? txtDJH_DJ : nullptr;
    QString number;
    if (numberBox) {
        const QString table = tab == 0 ? QStringLiteral("kf_zx") : tab == 3 ? QStringLiteral("kf_pg") : QStringLiteral("kf_wz");
        const QString prefix = tab == 0 ? QStringLiteral("ZX-") : tab == 3 ? QStringLiteral("PG-") : QStringLiteral("TS-");
        // Only a forecast for the user: with a next id of 12, tab 4 shows TS-000012. The number
        // that counts is made in insertNumbered from the id stored with it.
        number = documentNumber(prefix, Get_NewID(table, QStringLiteral("id")));
    }
    // The number is written after the clearing, which could otherwise empty its box again.
    DataWindow::Clear_fields(tab);
    if (numberBox)
        numberBox->setText(number);
}

// Tabs 1 and 5 have no search picture, as they are reached from a parent's record. Lock_fields
// turns the others on when a tab is locked and off when it is opened for editing.
void frmKHFW::setSearchPicture(int tab, bool enabled)
{
    if (tab == 0)
        Label20->setSearchEnabled(enabled);
    else if (tab == 2)
        Image1->setSearchEnabled(enabled);
    else if (tab == 3)
        Label25->setSearchEnabled(enabled);
    else if (tab == 4)
        Label37->setSearchEnabled(enabled);
}

// Mode 0 locks the tab and mode 1 opens it for editing. Any other mode, like a tab number out of
// range, changes nothing.
void frmKHFW::Lock_fields(int mode, int tab)
{
    if ((mode != 0 && mode != 1) || !validTab(tab))
        return;
    DataWindow::Lock_fields(mode, tab);
    if (tab == 1) {
        // The fee lines stay browsable; only their cells lock.
        setFieldColour(FG_FY, mode == 0 ? kLockedColour : windowColour());
        FG_FY->setEditingMode(mode == 0 ? 0 : 2);
    }
    setSearchPicture(tab, mode == 0);
    // The focus goes to the first field only once the tab is unlocked.
    if (mode == 1 && fieldTable(tab).first)
        fieldTable(tab).first->setFocus();
}

void frmKHFW::Refresh_row(int tab)
{
    // The acceptance and the handling stand in row 1 of their grids.
    if (tab == 1)
        FG_ZXYS->setCurrentRow(1);
    else if (tab == 5)
        FG_TSCL->setCurrentRow(1);
    DataWindow::Refresh_row(tab);
}

// ---------------------------------------------------------------------------
// Display cycle and tab switching

void frmKHFW::Cancel()
{
    // Typed values are dropped by showing the current grid row again, or by clearing the boxes if
    // the tab has no rows. The buttons are then set to what fits the record, and only at the end
    // are the fields locked and the other tabs opened.
    const int tab = currentTab();
    const bool rows = hasRows(tab);
    if (rows)
        Show_row(tab);
    else
        Clear_fields(tab);
    bool add = true;
    bool change = rows;
    if (tab == 1 && rows) {
        // Back to what the tab switch offered: add for an application
        // without acceptance, edit and delete for one with.
        add = Add_mode == 1;
        change = Add_mode != 1;
        // The stored lines again: none for an acceptance not yet stored.
        const QString id = FG_ZXYS->CellAt(1, kAcceptanceIdCol).trimmed();
        if (!id.isEmpty())
            loadFeeLines(id.toInt());
        else
            FG_FY->setRowCount(1);
    } else if (tab == 5) {
        add = false;
        change = false;
    }
    Toolbar1->Buttons(kAdd).setEnabled(add);
    // Edit has its own condition because a handling can be changed but neither added nor deleted:
    // on tab 5 both flags are false and Edit must still be on.
    Toolbar1->Buttons(kEdit).setEnabled(tab == 5 || change);
    Toolbar1->Buttons(kDelete).setEnabled(change);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
    // Comes after the buttons are set, so that what it withdraws at this level is not switched on
    // again by the lines above.
    if (level(tab) == 1)
        readOnlyRule();
    Lock_fields(0, tab);
    allTabsSelectable();
}

void frmKHFW::tabChanged(int previousTab)
{
    KFTab_T_Click(previousTab);
}

void frmKHFW::KFTab_T_Click(int previousTab)
{
    const int tab = KFTab_T->Tab();
    // FG_FY_GridMouseButton opens the fee-line menu only at 0, so with this value the lines of a
    // newly entered tab cannot be changed from the menu.
    Grid_lock = 99;
    allTabsSelectable();
    Toolbar1->Buttons(kAdd).setEnabled(true);
    Toolbar1->Buttons(kEdit).setEnabled(true);
    Toolbar1->Buttons(kDelete).setEnabled(true);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
    const bool records = tab == 0 || tab == 2 || tab == 3 || tab == 4;
    if (records) {
        if (level(tab) == 1)
            readOnlyRule();
        Toolbar1->Buttons(kPrint).setVisible(true);
    } else {
        Toolbar1->Buttons(kPrint).setVisible(false);
        // A dependent tab loads only from its parent tab.
        const int parent = tab == 1 ? 0 : 4;
        // Going from 0 to 1 or from 4 to 5 loads the record. Coming from 3 to 1 only makes the tab
        // unselectable and returns, since no parent record has been chosen just before.
        if (previousTab != parent) {
            KFTab_T->setTabSelectable(tab, false);
            readOnlyRule();
            return;
        }
        if (tab == 1)
            loadAcceptance();
        else
            loadHandling();
    }
    // Printing starts disabled after a switch; for tab 0, Show_first enables it once there is a
    // row to print.
    Toolbar1->Buttons(kPrint).setEnabled(false);
    // Dependent tabs are left out here because loadAcceptance and loadHandling have already set
    // Edit and Delete by what they found.
    if (records && !hasRows(tab)) {
        Toolbar1->Buttons(kEdit).setEnabled(false);
        Toolbar1->Buttons(kDelete).setEnabled(false);
    }
}

void frmKHFW::loadFeeLines(int acceptanceId)
{
    // Emptied before the query, so a failed read leaves no lines instead of those of the
    // acceptance shown before. With three lines the grid then gets four rows, and the first line
    // goes into row 1.
    FG_FY->setRowCount(1);
    try {
        const QList<FeeLine> lines = ServiceStore().lines(acceptanceId);
        FG_FY->setRowCount(int(lines.size()) + 1);
        for (int i = 0; i < lines.size(); ++i)
            writeRow(FG_FY, i + 1, {lines[i].name, lines[i].amount});
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

// Works from the current row of the application grid. The six identifying boxes are copied, the
// acceptance is looked up by the application's id, and row 1 of the acceptance grid is filled to
// match. Add is offered only when no acceptance was found, Edit and Delete only when one was,
// which keeps this tab to one acceptance per application.
void frmKHFW::loadAcceptance()
{
    QLineEdit *copies[] = {txtSQDH_YS, txtDLMC_YS, txtFJH_YS, txtQYMC, txtLXR_YS, txtDH_YS};
    if (!hasRows(0)) {
        readOnlyRule();
        for (QLineEdit *e : copies)
            e->clear();
        txtYSXM->clear();
        txtYSJG->clear();
        txtYSBZ->clear();
        dtYSRQ->setDate(QDate::currentDate());
        FG_ZXYS->setRowCount(1);
        FG_FY->setRowCount(1);
        return;
    }
    // The order must match that of copies, because the loop pairs the two arrays by index.
    const QString from[] = {trimmed(txtSQDH), trimmed(cmbDLMC), trimmed(txtFJH),
                            trimmed(cmbQYMC), trimmed(txtLXR),  trimmed(txtDH)};
    for (int i = 0; i < 6; ++i)
        copies[i]->setText(from[i]);
    const int applicationId = FG_ZXSQ->CellAt(FG_ZXSQ->CurrentRow(), kApplicationIdCol).trimmed().toInt();
    RecordsetPtr rs = OpenRs(QStringLiteral("select id, yssj, ysxm, ysjg, bz from kf_ys where xzid=?"), {applicationId});
    if (!rs->isOpen())
        return;
    // Going down to the heading first throws the old row away. Setting two rows directly would
    // keep an existing row 1 with the id of the previous acceptance, and Cancel or a delete would
    // then work on that one.
    FG_ZXYS->setRowCount(1);
    FG_ZXYS->setRowCount(2);
    if (rs->rowCount() == 0) {
        txtYSXM->clear();
        txtYSJG->clear();
        txtYSBZ->clear();
        dtYSRQ->setDate(QDate::currentDate());
        FG_FY->setRowCount(1);
        Toolbar1->Buttons(kAdd).setEnabled(true);
        Toolbar1->Buttons(kEdit).setEnabled(false);
        Toolbar1->Buttons(kDelete).setEnabled(false);
    } else {
        txtYSBZ->setText(shown(rs->cell(0, 4)));
        txtYSJG->setPlainText(shown(rs->cell(0, 3)));
        txtYSXM->setText(shown(rs->cell(0, 2)));
        setDateFromCell(dtYSRQ, shown(rs->cell(0, 1)));
        const int id = rs->cell(0, 0).toInt();
        loadFeeLines(id);
        FG_ZXYS->setCellAt(1, kAcceptanceIdCol, QString::number(id));
        Toolbar1->Buttons(kAdd).setEnabled(false);
        Toolbar1->Buttons(kEdit).setEnabled(true);
        Toolbar1->Buttons(kDelete).setEnabled(true);
    }
    // Row 1 takes over what the boxes now show, even if nothing is stored yet, so that Cancel can
    // restore the tab from the grid.
    writeRow(FG_ZXYS, 1, {trimmed(txtSQDH_YS), dateText(dtYSRQ), trimmed(txtYSXM), trimmed(txtYSJG), trimmed(txtYSBZ)});
    FG_ZXYS->setCurrentRow(1);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
    if (level(1) == 1)
        readOnlyRule();
}

void frmKHFW::loadHandling()
{
    if (!hasRows(4)) {
        readOnlyRule();
        Clear_fields(5);
        FG_TSCL->setRowCount(1);
        return;
    }
    txtDJH_CL->setText(trimmed(txtDJH_DJ));
    txtKHMC_CL->setText(trimmed(cmbKHMC_DJ));
    txtLXR_CL->setText(trimmed(txtLXR_DJ));
    txtDH_CL->setText(trimmed(txtDH_DJ));
    // A complaint has one handling, kept in its own row of kf_wz, so there is nothing to add or
    // delete and Edit is the only choice.
    Toolbar1->Buttons(kAdd).setEnabled(false);
    Toolbar1->Buttons(kEdit).setEnabled(true);
    Toolbar1->Buttons(kDelete).setEnabled(false);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
    FG_TSCL->setRowCount(1);
    FG_TSCL->setRowCount(2);
    FG_TSCL->setCellAt(1, 1, trimmed(txtDJH_DJ));
    const QString id = FG_TSDJ->CellAt(FG_TSDJ->CurrentRow(), kComplaintIdCol).trimmed();
    RecordsetPtr rs = OpenRs(
        QStringLiteral("select clbm, clr, clrq, cljg, hfr, hffs, hfrq, myd, zgyj, clbz from kf_wz where id=?"), {id.toInt()});
    FG_TSCL->setCellAt(1, kHandlingIdCol, id);
    FG_TSCL->setCurrentRow(1);
    if (rs->isOpen() && rs->rowCount() > 0) {
        writeHandlingRow(*rs, 1);
        fieldTable(5).showRow(1);
    }
    if (level(5) == 1)
        readOnlyRule();
}

void frmKHFW::writeHandlingRow(const Recordset &rs, int row)
{
    // clbm, clr, clrq, cljg, hfr, hffs, hfrq, myd, zgyj, clbz into cells 5 to 14.
    for (int column = 0; column < 10; ++column) {
        const QVariant v = rs.cell(0, column);
        // A handling not yet stored shows today's dates.
        const bool date = column == 2 || column == 6;
        // Cells run five ahead of the query's columns: clrq, column 2, goes to cell 7 and hfrq,
        // column 6, to cell 11. Only these two turn a Null into today's date; a Null elsewhere
        // gives an empty cell.
        FG_TSCL->setCellAt(row, column + 5,
                           date && v.isNull() ? QDate::currentDate().toString(kDateFormat) : shown(v));
    }
}

// False means only that the complaint no longer exists. An error from the database is not caught
// here and goes to the caller.
bool frmKHFW::readHandlingRow(int id, int row)
{
    Recordset rs;
    rs.Open(QStringLiteral("select clbm, clr, clrq, cljg, hfr, hffs, hfrq, myd, zgyj, clbz from kf_wz where id=?"),
            cnMain(), ado::adOpenKeyset, ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return false;
    writeHandlingRow(rs, row);
    return true;
}

bool frmKHFW::readAcceptanceRow(int id, int row)
{
    // The acceptance as the tab shows it when entered (a date that reads as
    // none shows today), with its fee lines.
    Recordset rs;
    rs.Open(QStringLiteral("select yssj, ysxm, ysjg, bz from kf_ys where id=?"), cnMain(), ado::adOpenKeyset,
            ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return false;
    const QDate day = cellDate(shown(rs.cell(0, 0)));
    // The last argument starts the writing at cell 2, so the application number in cell 1, which
    // this query does not read, stays as it is.
    writeRow(FG_ZXYS, row,
             {(day.isValid() ? day : QDate::currentDate()).toString(kDateFormat), shown(rs.cell(0, 1)),
              shown(rs.cell(0, 2)), shown(rs.cell(0, 3))},
             2);
    loadFeeLines(id);
    return true;
}

// ---------------------------------------------------------------------------
// Toolbar quirks

void frmKHFW::Toolbar1_ButtonClick(int index)
{
    const int tab = currentTab();
    if (index == kDelete && (tab == 1 || tab == 5)) {
        // The dependent tab is shown afresh, as entered from its parent.
        if (!confirm(kDeleteQuestion))
            return;
        if (!Delete_record(tab))
            return;
        // For tab 1 this passes 0 and for tab 5 it passes 4, the parent's number, so the tab takes
        // the loading path as if the user had just come from there. Any other number would make it
        // unselectable.
        KFTab_T_Click(tab - 1);
        return;
    }
    if (index == kCancel) {
        // Tells leaveEditing that editing ends by a cancel and not by a save. Without it the
        // buttons chosen in Cancel could be overruled, and a user who gave up a new acceptance
        // would find Add disabled.
        m_cancelling = true;
        DataWindow::Toolbar1_ButtonClick(index);
        m_cancelling = false;
        return;
    }
    DataWindow::Toolbar1_ButtonClick(index);
}

void frmKHFW::enterEditing(int tab)
{
    // Add empties the fee lines on every tab; an edit keeps them, and an
    // acceptance is saved only while its stored lines still are these.
    if (Add_mode == 1)
        FG_FY->setRowCount(1);
    // Cleared on each entry, so lines remembered from an earlier edit cannot be compared with a
    // later record; only an edit on tab 1 takes a new copy.
    m_shownLines.reset();
    if (tab == 1 && Add_mode == 0)
        m_shownLines = feeLines();
}

void frmKHFW::leaveEditing(int tab)
{
    if (m_cancelling)
        return;
    // A saved acceptance or handling offers no second one.
    if (tab == 1 || tab == 5)
        Toolbar1->Buttons(kAdd).setEnabled(false);
    if (tab == 5)
        Toolbar1->Buttons(kDelete).setEnabled(false);
}

// Only an application is tested for use by other records; on the other tabs the condition is
// already true and no query is made.
bool frmKHFW::Delete_allowed(int tab)
{
    // The delete looks again while it holds the application's row.
    return tab != 0 || !refusedInUse(QStringLiteral("kf_zx"), currentId(0));
}

// A commissioned service stores the customer's name as text, so only the existence of room and
// customer matters here and the ids found are not kept. The room is tested first, and if it is
// missing the customer is not looked up.
bool frmKHFW::saveLookups(int tab)
{
    if (tab != 2)
        return true;
    if (Get_id_cn(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("fjh=?"),
                  QStringLiteral("您要租赁的房间不存在，或房间信息已被改动！"), {trimmed(Room_id)})
        == -1)
        return false;
    return Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"),
                     QStringLiteral("您要添加的客户不存在，或客户信息已经被改动！"), {trimmed(company_name)})
           != -1;
}

void frmKHFW::Print_list(int tab)
{
    // Tabs 0 and 4 print the current record's card, tabs 2 and 3 the list
    // of the last search.
    switch (tab) {
    case 0:
        Print_ZX(qint16(currentId(0)));
        break;
    case 2:
        // With an empty Print_sql nothing is printed: Print_WT and Print_PG both return at once.
        Print_WT(Print_sql);
        break;
    case 3:
        Print_PG(Print_sql);
        break;
    case 4:
        Print_Ts(qint16(currentId(4)));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Look-ups behind a choice

std::optional<std::pair<QString, QString>> frmKHFW::firstLeasedRoom(const QString &customer)
{
    // The pair holds the room first and the building second. The query sets no order, so for a
    // customer with several leased rooms it is whichever row the database gives first. No lease
    // and a failed query both give nullopt.
    RecordsetPtr rs = OpenRs(QStringLiteral("select fc_cc.fjh, fc_cc.dlmc from kg_zl, kg_kh, fc_cc where kg_zl.khid=kg_kh.id "
                                            "and kg_zl.fjid=fc_cc.id and kg_kh.zwmc=?"),
                             {customer});
    if (!rs->isOpen() || rs->rowCount() == 0)
        return std::nullopt;
    return std::pair{shown(rs->cell(0, 0)), shown(rs->cell(0, 1))};
}

QString frmKHFW::roomTenant(const QString &room)
{
    RecordsetPtr rs = OpenRs(QStringLiteral("select kg_kh.zwmc from kg_zl, kg_kh, fc_cc where kg_zl.khid=kg_kh.id "
                                            "and kg_zl.fjid=fc_cc.id and fc_cc.fjh=?"),
                             {room});
    // Empty text stands for a room without tenant as well as for a failed query, and the callers
    // pass it on to the customer's box either way.
    return rs->isOpen() && rs->rowCount() > 0 ? shown(rs->cell(0, 0)) : QString();
}

// Both boxes are written even if the customer is not found, so that the contact and phone of the
// customer chosen before do not stay beside the new name.
void frmKHFW::contactOf(const QString &customer, QLineEdit *contact, QLineEdit *phone)
{
    RecordsetPtr rs = OpenRs(QStringLiteral("select lxr, dh from kg_kh where zwmc=?"), {customer});
    const bool found = rs->isOpen() && rs->rowCount() > 0;
    contact->setText(found ? shown(rs->cell(0, 0)) : QString());
    phone->setText(found ? shown(rs->cell(0, 1)) : QString());
}

void frmKHFW::cmbDLMC_Click()
{
    const QString building = cmbDLMC->currentText();
    if (building.isEmpty())
        return;
    // The room typed or chosen for the earlier building must go before the list is filled with the
    // rooms of the new one.
    txtFJH->clear();
    fillList(txtFJH, firstColumn(OpenRs(QStringLiteral("select fjh from fc_cc where dlmc=?"), {building}), true));
}

void frmKHFW::cmbDLMC_PG_Click()
{
    const QString building = cmbDLMC_PG->currentText();
    if (building.isEmpty())
        return;
    txtFJH_PG->clear();
    fillList(txtFJH_PG, firstColumn(OpenRs(QStringLiteral("select fjh from fc_cc where dlmc=?"), {building}), true));
}

void frmKHFW::cmbQYMC_Click()
{
    const QString customer = cmbQYMC->currentText();
    contactOf(customer, txtLXR, txtDH);
    // One query supplies both room and building, so the two boxes always describe the same lease;
    // without a lease both get empty text.
    const auto room = firstLeasedRoom(customer);
    setChoiceText(txtFJH, room ? room->first : QString());
    setChoiceText(cmbDLMC, room ? room->second : QString());
}

void frmKHFW::cmbKHMC_PG_Click()
{
    const auto room = firstLeasedRoom(trimmed(cmbKHMC_PG));
    setChoiceText(txtFJH_PG, room ? room->first : QString());
}

void frmKHFW::cmbKHMC_DJ_Click()
{
    contactOf(trimmed(cmbKHMC_DJ), txtLXR_DJ, txtDH_DJ);
}

void frmKHFW::company_name_Click()
{
    const auto room = firstLeasedRoom(trimmed(company_name));
    setChoiceText(Room_id, room ? room->first : QString());
}

// The reverse of company_name_Click: a chosen room brings its tenant. Either way the pair comes
// from the lease table, which suits the later test in Check_input that room and customer belong
// together.
void frmKHFW::Room_id_Click()
{
    setChoiceText(company_name, roomTenant(trimmed(Room_id)));
}

void frmKHFW::txtFJH_Click()
{
    setChoiceText(cmbQYMC, roomTenant(trimmed(txtFJH)));
}

void frmKHFW::txtFJH_PG_Click()
{
    setChoiceText(cmbKHMC_PG, roomTenant(trimmed(txtFJH_PG)));
}

// ---------------------------------------------------------------------------
// The fee-line grid

QList<FeeLine> frmKHFW::feeLines() const
{
    // Lines come in grid order, trimmed but not tested; an amount is still text and may be empty
    // or no number until Check_input has passed.
    QList<FeeLine> lines;
    for (int i = 1; i < FG_FY->RowCount(); ++i)
        lines << FeeLine{FG_FY->CellAt(i, 1).trimmed(), FG_FY->CellAt(i, 2).trimmed()};
    return lines;
}

void frmKHFW::Add_line()
{
    mnuLines->addLine();
}

void frmKHFW::Delete_line()
{
    mnuLines->deleteLine();
}

void frmKHFW::FG_FY_EditKeyPress(int, int, int &key)
{
    // A fee name takes any key; an amount only what makes an amount.
    if (FG_FY->CurrentCol() != 2)
        return;
    // The text before the key is what the open cell editor holds.
    QString text = FG_FY->CellAt(FG_FY->CurrentRow(), 2);
    // The focus may be in a text box outside the grid, so the editor counts only if it lies inside
    // FG_FY. Otherwise the stored cell text is used.
    if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); editor && FG_FY->isAncestorOf(editor))
        text = editor->text();
    text = text.trimmed();
    // The key is passed by reference, so the result of Key_Num replaces what the user pressed. The
    // length of the text is given as the position, which treats the key as typed at the end.
    key = Key_Num(key, QStringLiteral("DBL"), text, 2, int(text.size()), FG_FY);
}

void frmKHFW::FG_FY_GridMouseButton(int button, int, int x, int y)
{
    if (Grid_lock != 0 || button != 2)
        return;
    mnuLines->popupAt(x, y);
}

// Gives the number of complete rows before the first one in which either column is empty. If only
// row 3 lacks an amount the result is 2. It is 0 if row 1 is incomplete, and also if the grid has
// no gap or no rows at all.
qint16 frmKHFW::Get_Row(const Grid *fgName, qint16 intRow_1, qint16 intRow_2) const
{
    const int n = fgName->RowCount() - 1;
    for (int i = 1; i <= n; ++i)
        if (fgName->CellAt(i, intRow_1).trimmed().isEmpty() || fgName->CellAt(i, intRow_2).trimmed().isEmpty())
            return qint16(i - 1);
    return 0;
}

} // namespace pelora
