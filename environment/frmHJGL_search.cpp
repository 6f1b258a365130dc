#include "environment/frmHJGL.h"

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

namespace {

// Every column of the table's records that meet the criteria, in the order given.
SqlQuery searchQuery(const QString &table, const SearchCriteria &c, const QString &order)
{
    return {QStringLiteral("select * from ") + table + c.where() + QStringLiteral(" order by ") + order, c.params()};
}

} // namespace

void frmHJGL::Label9_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("bjmc"), trimmed(Text1));
    c.onDate(QStringLiteral("bjrq"), DTPicker1Set, DTPicker1);
    showSearchResult(0, searchQuery(QStringLiteral("bh_bj"), c, QStringLiteral("bjmc,bjrq")), idFirstColumns(0),
                     QStringLiteral("没有符合条件的保洁信息!"));
}

void frmHJGL::Label21_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("mc"), trimmed(Text2));
    c.contains(QStringLiteral("qy"), trimmed(Text3));
    showSearchResult(1, searchQuery(QStringLiteral("bh_lh"), c, QStringLiteral("mc,qy")), idFirstColumns(1),
                     QStringLiteral("没有符合条件的绿化信息!"));
}

void frmHJGL::Image1_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("company_name"), trimmed(Search_company));
    c.onDate(QStringLiteral("Underwrite_date"), search_dateSet, search_date);
    // The printout selects exactly these rows, in this order.
    Print_sql = searchQuery(QStringLiteral("qj_fw"), c, QStringLiteral("company_name,Underwrite_date"));
    showSearchResult(2, Print_sql, idFirstColumns(2), QStringLiteral("没有符合条件的清洁服务申请信息!"));
}

void frmHJGL::Print_list(int tab)
{
    if (tab == 2)
        Print_QJ(Print_sql);
}

void frmHJGL::Print_QJ(const SqlQuery &query)
{
    if (query.isEmpty())
        return;
    // Owner, room, content, area, unit price, the service dates, months,
    // monthly price, total, and the signing date.
    printList(query, {QStringLiteral("QJ_FW.vts"), 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15}});
}

} // namespace pelora
