/*
 * Each tab's search turns its panel's text and optional date into one set of conditions, fills the
 * tab's grid with the matching records and leaves a query for the printout in Print_sql. That
 * member is shared by the three tabs, so it holds the query of the search run last. Print_list
 * picks the list by tab number and passes Print_sql on; an empty query prints nothing.
 */
#include "security/frmBAXF.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/search.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

void frmBAXF::Label25_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("xm"), trimmed(Text1));
    c.onDate(QStringLiteral("dbrq"), chkDTPicker1, DTPicker1);
    // Both statements below take this tail, so the grid and the printout hold the same records in
    // the same order; c.params() goes with each, since each has the same placeholders.
    const QString rest = c.where() + QStringLiteral(" order by xm,dbrq");
    // The list leaves the remark out.
    Print_sql = {QStringLiteral("select id,xm,dbwz,dbrq,qssj,zzsj,sjsj,sjms from ba_db") + rest, c.params()};
    showSearchResult(0, {QStringLiteral("select * from ba_db") + rest, c.params()}, idFirstColumns(0),
                     QStringLiteral("没有符合条件的保安当班信息!"));
}

void frmBAXF::Image1_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("Company_name"), trimmed(Search_company));
    c.onDate(QStringLiteral("Underwrite_date"), chkSearch_date, Search_date);
    const QString sql = QStringLiteral("select * from ba_tc") + c.where() + QStringLiteral(" order by Underwrite_date");
    // One statement serves the grid and the list here, as both take the columns of ba_tc in stored
    // order.
    Print_sql = {sql, c.params()};
    showSearchResult(1, {sql, c.params()}, idFirstColumns(1), QStringLiteral("没有符合条件的停车信息!"));
}

void frmBAXF::Label33_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("jlr"), trimmed(Text3));
    c.onDate(QStringLiteral("sjrq"), chkDTPicker6, DTPicker6);
    const QString rest = c.where() + QStringLiteral(" order by sjrq,jlr");
    // The list puts the confirming person before the cause.
    Print_sql = {QStringLiteral("select id,sjrq,sjsj,sjlx,xxdz,qrry,fsyy,jlr,cljg,bz from ba_xf") + rest, c.params()};
    showSearchResult(2, {QStringLiteral("select * from ba_xf") + rest, c.params()}, idFirstColumns(2),
                     QStringLiteral("没有符合条件的消防信息!"));
}

// ---------------------------------------------------------------------------
// Lists

void frmBAXF::Print_list(int tab)
{
    switch (tab) {
    case 0:
        Print_BA(Print_sql);
        break;
    case 1:
        Print_TC(Print_sql);
        break;
    case 2:
        Print_XF(Print_sql);
        break;
    default:
        break;
    }
}

void frmBAXF::Print_BA(const SqlQuery &query)
{
    // The numbers 1 to 7 match the seven fields after id in the select of Label25_Click.
    if (!query.isEmpty())
        printList(query, {QStringLiteral("ALL_BA.vts"), 4, {1, 2, 3, 4, 5, 6, 7}});
}

void frmBAXF::Print_TC(const SqlQuery &query)
{
    if (!query.isEmpty())
        printList(query, {QStringLiteral("ALL_TC.vts"), 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}});
}

void frmBAXF::Print_XF(const SqlQuery &query)
{
    if (!query.isEmpty())
        printList(query, {QStringLiteral("ALL_XF.vts"), 4, {1, 2, 3, 4, 5, 6, 7, 8, 9}});
}

} // namespace pelora
