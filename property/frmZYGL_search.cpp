/*
 * Runs the room search and prints its result. Label22_Click builds one condition from the search
 * panel, uses it for the grid and stores it in Print_sql, from which Print_list later prints; the
 * list therefore follows the last search, not the grid's selection.
 */
#include "property/frmZYGL.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"

#include <QComboBox>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

// ---------------------------------------------------------------------------
// Room search and room list

void frmZYGL::cmbDLMC_CX_Click()
{
    // An empty choice leaves the room numbers as they are.
    const QString building = cmbDLMC_CX->currentText();
    if (building.isEmpty())
        return;
    fillList(cmbFJH, firstColumn(OpenRs(QStringLiteral("select fjh from fc_cc where dlmc=?"), {building})));
}

void frmZYGL::Label22_Click()
{
    const QString building = trimmed(cmbDLMC_CX);
    const QString room = trimmed(cmbFJH);
    // Conditions and parameters grow together, so each question mark meets its value. Building A
    // with room 101 gives " where dlmc=? and fjh=?" and the values A, 101; with both boxes empty
    // there is no condition and all rooms are found.
    QStringList conditions;
    QVariantList params;
    if (!building.isEmpty()) {
        conditions << QStringLiteral("dlmc=?");
        params << building;
    }
    if (!room.isEmpty()) {
        conditions << QStringLiteral("fjh=?");
        params << room;
    }
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    const QString order = QStringLiteral(" order by dlmc,fjh");
    Print_sql = {QStringLiteral("select id,dlmc,fjh,symj,fjlx,fjbz,zlzk,bz from fc_cc") + where + order, params};

    // The grid is changed only after Open has succeeded, so a query that fails leaves the listed
    // rooms in place.
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select * from fc_cc") + where + order, cnMain(), ado::adOpenKeyset,
                ado::adLockOptimistic, -1, params);
        if (rs.rowCount() > 0) {
            Toolbar1->Buttons(kPrint).setEnabled(true);
            Toolbar1->Buttons(kEdit).setEnabled(true);
            Toolbar1->Buttons(kDelete).setEnabled(true);
            FG2->setRowCount(1);
            FG2->fillFromRecordset(rs, {kRoomIdCol, 1, 2, 3, 4, 5, 6, 7});
            // Row 0 is the heading, so this is the first room found.
            FG2->setCurrentRow(1);
            Show_row(1);
            // Has to follow the enabling above: at level 1 the user may print the result but
            // neither edit nor delete.
            if (level(1) == 1) {
                Toolbar1->Buttons(kEdit).setEnabled(false);
                Toolbar1->Buttons(kDelete).setEnabled(false);
            }
        } else {
            FG2->setRowCount(1);
            MsgBox(QStringLiteral("没有符合条件的房间信息!"), vbInformation);
            Toolbar1->Buttons(kPrint).setEnabled(false);
            Toolbar1->Buttons(kEdit).setEnabled(false);
            Toolbar1->Buttons(kDelete).setEnabled(false);
            // This also empties the room number in the search panel; the building stays for the
            // next try.
            Clear_fields(1);
        }
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

void frmZYGL::Print_list(int tab)
{
    if (tab == 1)
        Print_FC(Print_sql);
}

void frmZYGL::Print_FC(const SqlQuery &query)
{
    // Before the first search there is no query, and nothing is printed.
    if (query.isEmpty())
        return;
    printList(query, {QStringLiteral("ALL_FC.vts"), 4, {1, 2, 3, 4, 5, 6, 7}});
}

} // namespace pelora
