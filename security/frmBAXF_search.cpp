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

namespace {

// Grid columns of a query's fields: the id to the hidden column, fields 1
// on to grid columns 1 on.
QVector<int> gridColumns(int idColumn)
{
    QVector<int> columns{idColumn};
    for (int c = 1; c < idColumn; ++c)
        columns << c;
    return columns;
}

} // namespace

void frmBAXF::showFound(int tab, const QString &sql, const QVariantList &params, const QVector<int> &columns,
                        const QString &nothingFound)
{
    Grid *grid = tabGrid(tab);
    try {
        Recordset rs;
        rs.Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, params);
        if (rs.rowCount() > 0) {
            Toolbar1->Buttons(kPrint).setEnabled(true);
            Toolbar1->Buttons(kEdit).setEnabled(true);
            Toolbar1->Buttons(kDelete).setEnabled(true);
            grid->setRowCount(1);
            grid->fillFromRecordset(rs, columns);
            grid->setCurrentRow(1);
            Show_row(tab);
            if (level(tab) == 1) {
                Toolbar1->Buttons(kEdit).setEnabled(false);
                Toolbar1->Buttons(kDelete).setEnabled(false);
            }
        } else {
            grid->setRowCount(1);
            MsgBox(nothingFound, vbInformation);
            Toolbar1->Buttons(kPrint).setEnabled(false);
            Toolbar1->Buttons(kEdit).setEnabled(false);
            Toolbar1->Buttons(kDelete).setEnabled(false);
            Clear_fields(tab);
        }
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

void frmBAXF::Label25_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("xm"), trimmed(Text1));
    c.onDate(QStringLiteral("dbrq"), chkDTPicker1, DTPicker1);
    const QString rest = c.where() + QStringLiteral(" order by xm,dbrq");
    // The list leaves the remark out.
    Print_sql = {QStringLiteral("select id,xm,dbwz,dbrq,qssj,zzsj,sjsj,sjms from ba_db") + rest, c.params()};
    showFound(0, QStringLiteral("select * from ba_db") + rest, c.params(), gridColumns(kDutyIdCol),
              QStringLiteral("没有符合条件的保安当班信息!"));
}

void frmBAXF::Image1_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("Company_name"), trimmed(Search_company));
    c.onDate(QStringLiteral("Underwrite_date"), chkSearch_date, Search_date);
    const QString sql = QStringLiteral("select * from ba_tc") + c.where() + QStringLiteral(" order by Underwrite_date");
    Print_sql = {sql, c.params()};
    showFound(1, sql, c.params(), gridColumns(kParkingIdCol), QStringLiteral("没有符合条件的停车信息!"));
}

void frmBAXF::Label33_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("jlr"), trimmed(Text3));
    c.onDate(QStringLiteral("sjrq"), chkDTPicker6, DTPicker6);
    const QString rest = c.where() + QStringLiteral(" order by sjrq,jlr");
    // The list puts the confirming person before the cause.
    Print_sql = {QStringLiteral("select id,sjrq,sjsj,sjlx,xxdz,qrry,fsyy,jlr,cljg,bz from ba_xf") + rest, c.params()};
    showFound(2, QStringLiteral("select * from ba_xf") + rest, c.params(), gridColumns(kFireIdCol),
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
