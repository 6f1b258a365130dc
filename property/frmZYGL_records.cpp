/*
 * Holds the window's own rules around the shared record handling: what is checked before a record
 * is accepted, when a record may be deleted and when the room search is available. Check_input
 * stops at the first rule that fails and returns 0, or 1 when the input is acceptable. The search
 * picture is switched off when editing starts and on again when it ends.
 */
#include "property/frmZYGL.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/ties.h"

#include "platform/grid.h"
#include "platform/msgbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace platform;

namespace pelora {

void frmZYGL::Clear_fields(int tab)
{
    DataWindow::Clear_fields(tab);
    // The search panel's room number goes too; its building stays.
    if (tab == 1) {
        cmbFJH->setCurrentIndex(-1);
        // Needed besides the index: a typed number that matches no entry leaves the index at -1
        // already, so setting it again would not remove the text.
        cmbFJH->setEditText(QString());
    }
}

int frmZYGL::Check_input(int tab)
{
    if (tab == 0) {
        if (Len_Test(txtDLMC, 40, QStringLiteral("大楼名称")))
            return 0;
        if (Len_Test(txtDLWZ, 30, QStringLiteral("地理位置")))
            return 0;
        if (Len_Test(txtKFS, 30, QStringLiteral("开发商")))
            return 0;
        if (Len_Test(txtCJS, 30, QStringLiteral("承建商")))
            return 0;
        if (Empty_Test(txtDLMC, QStringLiteral("大楼名称")))
            return 0;
        bool ok = false;
        // An empty or unreadable rate counts as 0 and passes. Exactly 100 passes too, while 100.01
        // is refused.
        double cover = trimmed(txtFGL).toDouble(&ok);
        if (!ok)
            cover = 0;
        if (cover > 100) {
            MsgBox(QStringLiteral("绿化覆盖率不能大于 100% ！"), vbInformation);
            return 0;
        }
        // Together with the next check this keeps start, completion and moving in in that order;
        // equal dates are accepted.
        if (dateText(dtKGRQ) > dateText(dtJGRQ)) {
            MsgBox(QStringLiteral("“开工日期”不能大于“竣工日期”!"), vbInformation);
            dtKGRQ->setFocus();
            return 0;
        }
        if (dateText(dtRZRQ) < dateText(dtJGRQ)) {
            MsgBox(QStringLiteral("“入住日期”不能小于“竣工日期”!"), vbInformation);
            dtRZRQ->setFocus();
            return 0;
        }
        // A new record is always checked for a duplicate name. An edited one is checked only if
        // its name differs from the grid's current row, since an unchanged name would find its own
        // record.
        const bool checkName =
            Add_mode == 1 || (Add_mode == 0 && trimmed(txtDLMC) != FG1->CellAt(FG1->CurrentRow(), 1).trimmed());
        if (checkName && Existed_Test(txtDLMC, QStringLiteral("dlmc"), QStringLiteral("fc_zy"), QStringLiteral("大楼名称")))
            return 0;
        return 1;
    }
    if (tab == 1) {
        if (anyTooLong({
            {cmbDLMC, 40, u"大楼名称"}, {txtFJH, 10, u"房间号"},   {txtFJMJ, 10, u"使用面积"},
            {cmbFJLX, 20, u"房间类型"}, {cmbFJBZ, 20, u"房间标准"}, {cmbZLZK, 10, u"租赁状况"},
            {txtBZ, 200, u"备注"},
            }))
            return 0;
        if (Empty_Test(cmbDLMC, QStringLiteral("大楼名称")))
            return 0;
        if (Empty_Test(txtFJH, QStringLiteral("房间号")))
            return 0;
        // The same rule as for building names, with the room number in grid column 2.
        const bool checkNumber =
            Add_mode == 1 || (Add_mode == 0 && trimmed(txtFJH) != FG2->CellAt(FG2->CurrentRow(), 2).trimmed());
        if (checkNumber && Existed_Test(txtFJH, QStringLiteral("fjh"), QStringLiteral("fc_cc"), QStringLiteral("房间号")))
            return 0;
        return 1;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Display and toolbar quirks of this window

void frmZYGL::Row_selected(int tab)
{
    DataWindow::Row_selected(tab);
    if (tab == 1 && hasRows(1))
        Label22->setSearchEnabled(true);
}

void frmZYGL::tabLeft(int previousTab)
{
    // The room tab offers the buildings as the building tab left them.
    if (previousTab == 0)
        fillBuildingList();
}

void frmZYGL::enterEditing(int)
{
    // A search refills the grid and shows another row, which would replace the text being edited
    // and the row Check_input compares with. Editing on either tab blocks it.
    Label22->setSearchEnabled(false);
}

void frmZYGL::leaveEditing(int)
{
    Label22->setSearchEnabled(true);
}

// refusedInUse returns true when the record must stay, hence the negation.
bool frmZYGL::Delete_allowed(int tab)
{
    // Rooms name a building; leases, checklists, cleaning agreements and
    // service records name a room. The delete looks again while it holds
    // the row.
    if (tab == 0)
        return !refusedInUse(QStringLiteral("fc_zy"), currentId(0));
    if (tab == 1)
        return !refusedInUse(QStringLiteral("fc_cc"), currentId(1));
    return true;
}

} // namespace pelora
