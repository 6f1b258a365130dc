/*
 * Decides whether what was typed on the three tabs may be saved, adds the lease tab's extra steps
 * to the shared record cycle of DataWindow, and fills related fields when a name or room is
 * picked. For a lease, findLeaseRoomAndCustomer turns the typed building, room and customer into
 * ids kept in members before the base procedure is called, and a miss ends the save there. FG_WP
 * holds the item lines: Get_Wp loads them for the lease shown, itemLines reads them back, and
 * enterEditing keeps a copy from the start of an edit. Most overrides call the base version first
 * and then adjust the items grid or the search picture.
 */
#include "customers/frmKHGL.h"

#include "customers/leasestore.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/ties.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/twips.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

namespace {

const QString kRoomMissing = QStringLiteral("您要租赁的房间不存在！");
const QString kCustomerMissing = QStringLiteral("您要添加的客户不存在!");
const QString kNotTheTenant = QStringLiteral("该房间号与委托业主不对应，请到租赁信息中查询！");

} // namespace

bool frmKHGL::IsEmpty(const QWidget *control)
{
    return trimmed(control).isEmpty();
}

// ---------------------------------------------------------------------------
// Checks

int frmKHGL::Check_input(int tab)
{
    // The result is 1 when the input passes and 0 once something was refused and reported.
    // IsRented has no handler of its own, so a database error inside it lands in the catch below
    // and counts as a refusal.
    try {
        if (tab == 0) {
            if (anyTooLong({
                {txtQYMC_C, 40, u"企业名称(中)"}, {txtQYMC_E, 40, u"企业名称(英)"}, {txtQYXZ, 20, u"企业性质"},
                {txtJYFW, 250, u"企业经营范围"},  {txtFRDB, 10, u"法人代表"},     {txtLXR, 10, u"联系人"},
                {txtDH, 20, u"电话"},             {txtCZ, 20, u"传真"},           {txtMail, 20, u"E-mail"},
                }))
                return 0;
            if (Empty_Test(txtQYMC_C, QStringLiteral("企业名称(中)")))
                return 0;
            if (Empty_Test(txtFRDB, QStringLiteral("法人代表")))
                return 0;
            // On an edit the name is looked up only when it differs from the grid's current row;
            // otherwise the customer's own stored record would count as a duplicate of itself. A
            // new record is looked up in every case.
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
            // Static, so the pattern is compiled once and not again for each line or each check.
            // It demands at least one digit and nothing else, which rules out signs and decimal
            // points.
            static const QRegularExpression digits(QStringLiteral("^\\d+$"));
            // Row 0 is the header, so the lines start at 1 and the number in a message is the grid
            // row itself. The first bad line ends the check.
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
                // With the digits test below, the limit of 4 keeps a quantity at 9999 or less, so
                // the toInt in itemLines cannot overflow.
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
                    // This throw is caught at the end of this same method, which shows the text
                    // and returns 0. The cell is selected before it, so the user finds the faulty
                    // quantity still marked after the message.
                    throw Error(QStringLiteral("物品名称为空或数量不是数值型！"), 6160);
                }
            }
            if (anyTooLong({
                {cmbKGMC, 40, u"企业名称(中)"}, {cmbDLMC, 40, u"大楼名称"}, {txtFJH, 10, u"房间号"},
                {txtKHDB, 10, u"客户代表"},     {txtJBR, 10, u"经办人"},    {txtMZQK, 100, u"免租情况"},
                {txtTBTJ, 100, u"特别情况"},    {txtBZ, 200, u"备注"},
                }))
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
            if (anyTooLong({
                {cmbKGMC2, 50, u"业主名称"},   {Text4, 10, u"房号"},         {Text5, 500, u"墙面"},
                {Text6, 500, u"窗玻璃"},       {Text7, 500, u"天花板"},      {Text8, 500, u"开天窗把手"},
                {Text26, 10, u"地毯"},         {Text27, 5000, u"备注"},      {Text9, 5, u"电气插座"},
                {Text10, 5, u"电话插座"},      {Text11, 5, u"中央空调开关"}, {Text12, 5, u"照明电箱"},
                {Text13, 5, u"日光灯开关"},    {Text14, 5, u"日光灯灯管"},   {Text15, 5, u"筒灯"},
                {Text16, 5, u"射灯"},          {Text17, 5, u"喷淋"},         {Text18, 5, u"烟感"},
                {Text19, 5, u"应急广播"},      {Text20, 5, u"出风口"},       {Text21, 5, u"回风口"},
                {Text22, 5, u"门钥匙"},        {Text23, 5, u"信箱钥匙"},
                }))
                return 0;
            // The same rule as for customer names: column 1 of FG3 holds the stored owner, and an
            // unchanged owner is not looked up, as it would find its own checklist.
            const bool checkOwner =
                Add_mode == 1 || (Add_mode == 0 && trimmed(cmbKGMC2) != FG3->CellAt(FG3->CurrentRow(), 1).trimmed());
            if (checkOwner && Existed_Test(cmbKGMC2, QStringLiteral("Owner"), QStringLiteral("yan_list"), QStringLiteral("业主名称")))
                return 0;
            // Tested last, after the cheaper checks: the room and the owner must belong together
            // through a lease, and the message sends the user to the lease data when they do not.
            if (IsNotRightRoom(Text4, cmbKGMC2, kNotTheTenant))
                return 0;
            return 1;
        }
        return 1;
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
        return 0;
    }
}

bool frmKHGL::IsRented(QWidget *building, QWidget *room, const QString &message)
{
    Recordset rs;
    // kg_zl stores only ids, so the building and room number are matched through fc_cc. A database
    // error is not handled here and goes on to the caller.
    rs.Open(QStringLiteral("select KG_ZL.ID from kg_zl, kg_kh, fc_cc where kg_zl.khid=kg_kh.id and kg_zl.fjid=fc_cc.id "
                           "and fc_cc.dlmc=? and fc_cc.fjh=?"),
            cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {trimmed(building), trimmed(room)});
    // One matching lease is enough. The recordset is closed before the message box, so it does not
    // stay open while the box waits for the user.
    const bool rented = rs.rowCount() > 0;
    rs.Close();
    if (rented) {
        if (room)
            room->setFocus();
        MsgBox(message, vbInformation);
    }
    return rented;
}

// ---------------------------------------------------------------------------
// Record procedures: the lease tab writes its lease and items together

bool frmKHGL::findLeaseRoomAndCustomer()
{
    // Building and number together identify the room here. Get_id_cn gives -1 when nothing
    // matches, and the customer is then not looked up, so the user gets one message at a time.
    m_leaseRoom = Get_id_cn(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("dlmc=? and fjh=?"),
                            kRoomMissing, {trimmed(cmbDLMC), trimmed(txtFJH)});
    if (m_leaseRoom == -1)
        return false;
    m_leaseCustomer = Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"),
                                QStringLiteral("您要添加的客户不存在"), {trimmed(cmbKGMC)});
    return m_leaseCustomer != -1;
}

// Used both for the copy taken as an edit begins and for reading the grid later, so the two can be
// compared line by line in the same trimmed form. Text that is no number becomes quantity 0.
QList<LeaseItem> frmKHGL::itemLines() const
{
    QList<LeaseItem> items;
    for (int i = 1; i < FG_WP->RowCount(); ++i)
        items << LeaseItem{FG_WP->CellAt(i, 1).trimmed(), FG_WP->CellAt(i, 2).trimmed().toInt()};
    return items;
}

bool frmKHGL::Add_record(int tab)
{
    // The lease keeps the ids of its room and customer.
    if (tab == 1 && !findLeaseRoomAndCustomer())
        return false;
    return DataWindow::Add_record(tab);
}

// An edit can change the room or the customer, so both ids are found anew each time. Returning
// before the base call means nothing is written when either is missing.
bool frmKHGL::Modify_record(int tab)
{
    if (tab == 1 && !findLeaseRoomAndCustomer())
        return false;
    return DataWindow::Modify_record(tab);
}

bool frmKHGL::Delete_record(int tab)
{
    // Only the lease tab leaves the base procedure, because its record has item rows in a second
    // table that must go with it. LeaseStore reports failure by throwing, which becomes a message
    // and false here.
    if (tab != 1)
        return DataWindow::Delete_record(tab);
    try {
        LeaseStore().remove(currentId(1));
        return true;
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
        return false;
    }
}

void frmKHGL::Show_row(int tab)
{
    // The base call fills the fields of the current row; the items come from their own table and
    // need a query per lease. Row 0 is the header and has no lease id, hence the test for a row
    // above 0.
    DataWindow::Show_row(tab);
    if (tab == 1 && FG2->CurrentRow() > 0)
        Get_Wp(currentId(1));
}

void frmKHGL::Get_Wp(int leaseId)
{
    // Cutting the grid to its header first means a failing query leaves an empty list, not the
    // items of the lease shown before.
    FG_WP->setRowCount(1);
    try {
        Recordset rs;
        // The khid column of kf_wp holds the id of the lease, not that of a customer as it does in
        // kg_zl. Since the query selects all columns, the name and quantity are taken by position
        // 1 and 2, so the column order of the table matters.
        rs.Open(QStringLiteral("select * from kf_wp where khid=?"), cnMain(), ado::adOpenKeyset, ado::adLockOptimistic,
                -1, {leaseId});
        // One row more than the records, for the header: 3 items give 4 rows, and record k goes
        // into row k + 1.
        FG_WP->setRowCount(rs.rowCount() + 1);
        for (int k = 0; k < rs.rowCount(); ++k)
            writeRow(FG_WP, k + 1, {shown(rs.cell(k, 1)), shown(rs.cell(k, 2))});
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

void frmKHGL::Lock_fields(int mode, int tab)
{
    // Mode 0 locks and mode 1 unlocks; other values change nothing, not even through the base
    // class.
    if (mode != 0 && mode != 1)
        return;
    DataWindow::Lock_fields(mode, tab);
    if (tab == 1) {
        // The items grid stays browsable; only its cells lock.
        setFieldColour(FG_WP, mode == 0 ? kLockedColour : windowColour());
        FG_WP->setEditingMode(mode == 0 ? 0 : 2);
    }
    // No search runs while a customer or a lease is added or edited; the
    // checklist search stays usable.
    if (tab == 0 || tab == 1)
        setSearchPicture(tab, mode == 0);
}

// ---------------------------------------------------------------------------
// Display and toolbar quirks of this window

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
    // A tab without rows keeps its search picture as it was; with rows the search becomes usable
    // again after a selection.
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
    // Lock_fields turns the search off when a customer or lease is opened for editing, so a
    // cancelled edit has to give it back. This runs after the base call so that its result stands.
    DataWindow::Cancel();
    setSearchPicture(currentTab(), true);
}

void frmKHGL::Remove(int tab)
{
    DataWindow::Remove(tab);
    // With the last lease gone there is no row left whose display would replace the items, so the
    // deleted lease's lines are removed here.
    if (tab == 1 && !hasRows(1))
        FG_WP->setRowCount(1);
}

void frmKHGL::enterEditing(int tab)
{
    // A new record starts without item lines.
    if (Add_mode == 1)
        FG_WP->setRowCount(1);
    // The items as the edit began: a lease is saved only while its stored
    // items still are these.
    m_shownItems.reset();
    if (tab == 1 && Add_mode == 0)
        m_shownItems = itemLines();
}

bool frmKHGL::Delete_allowed(int tab)
{
    // Leases, checklists, car-park and cleaning agreements, fee records and
    // service records name a customer; the delete looks again while it
    // holds the customer's row.
    return tab != 0 || !refusedInUse(QStringLiteral("kg_kh"), currentId(0));
}

bool frmKHGL::saveLookups(int tab)
{
    // The customer tab has neither a room nor a customer to look up, so both pointers stay null
    // there and the method returns true at once.
    QWidget *room = tab == 1 ? static_cast<QWidget *>(txtFJH) : tab == 2 ? static_cast<QWidget *>(Text4) : nullptr;
    QWidget *customer = tab == 1 ? static_cast<QWidget *>(cmbKGMC) : tab == 2 ? static_cast<QWidget *>(cmbKGMC2) : nullptr;
    if (!room)
        return true;
    // The ids found here only prove that room and customer exist and are then dropped; the ids a
    // lease stores come from findLeaseRoomAndCustomer.
    const qint16 roomId = Get_id_cn(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("fjh=?"), kRoomMissing,
                                    {trimmed(room)});
    // The focus moves before the result is tested, so after a miss it rests on the box that needs
    // correcting; when both are found it ends on the customer box.
    room->setFocus();
    if (roomId == -1)
        return false;
    const qint16 customerId = Get_id_cn(QStringLiteral("id"), QStringLiteral("kg_kh"), QStringLiteral("zwmc=?"),
                                        kCustomerMissing, {trimmed(customer)});
    customer->setFocus();
    return customerId != -1;
}

// ---------------------------------------------------------------------------
// Pick handlers

void frmKHGL::cmbDLMC_Click()
{
    const QString building = cmbDLMC->currentText();
    if (building.isEmpty())
        return;
    // Replaces the choices of the room box with the rooms of the picked building; without a
    // building the old list stays.
    fillList(txtFJH, firstColumn(OpenRs(QStringLiteral("select fjh from fc_cc where dlmc=?"), {building})));
}

void frmKHGL::txtFJH_Click()
{
    if (cmbDLMC->currentText().isEmpty() || txtFJH->currentText().isEmpty())
        return;
    // The type and standard belong to a room of one building, so both boxes must be filled before
    // the query. When nothing matches, the two display fields keep their text.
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
            // An unknown customer empties the representative, so the one of the previously picked
            // customer does not stay beside the new name.
            txtKHDB->clear();
            return;
        }
        txtKHDB->setText(shown(rs.cell(0, 0)));
        lockFields(0, {txtKHDB});
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

void frmKHGL::cmbKGMC2_Click()
{
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select fc_cc.fjh from kg_zl, kg_kh, fc_cc where kg_zl.khid=kg_kh.id "
                               "and kg_zl.fjid=fc_cc.id and kg_kh.zwmc=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {trimmed(cmbKGMC2)});
        // Without an order in the query, a customer with several leases gets the room of whichever
        // record comes first; one without a lease gets an empty room.
        setChoiceText(Text4, rs.rowCount() > 0 ? shown(rs.cell(0, 0)) : QString());
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

void frmKHGL::Text4_Click()
{
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select kg_kh.zwmc from kg_zl, kg_kh, fc_cc where kg_zl.khid=kg_kh.id "
                               "and kg_zl.fjid=fc_cc.id and fc_cc.fjh=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {trimmed(Text4)});
        // The counterpart of cmbKGMC2_Click: the room picks the owner through the lease, and a
        // room without a lease empties the owner.
        setChoiceText(cmbKGMC2, rs.rowCount() > 0 ? shown(rs.cell(0, 0)) : QString());
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

// ---------------------------------------------------------------------------
// The items grid

void frmKHGL::FG_WP_EditKeyPress(int, int col, int &key)
{
    // The key is passed by reference, so what Key_Num returns replaces the typed key. The name in
    // column 1 takes any key.
    if (col == 2)
        key = Key_Num(key, QStringLiteral("INT"), QString(), 2, 0, FG_WP);
}

void frmKHGL::FG_WP_GridMouseButton(int button, int, int x, int y)
{
    // The line commands are offered only while the grid is unlocked, and only for button 2, the
    // right one.
    if (Grid_lock != 0 || button != 2)
        return;
    // The current line must have a name and a numeric quantity before the menu opens, so
    // unfinished lines do not pile up. A grid with only its header skips this, as the first line
    // could otherwise never be added.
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
    mnuLines->popupAt(x, y);
}

void frmKHGL::Add_line()
{
    mnuLines->addLine();
}

void frmKHGL::Delete_line()
{
    mnuLines->deleteLine();
}

} // namespace pelora
