// The searches of the customer-service tabs: two criteria a panel, every
// typed value a bound parameter of the grid's query and of the query kept
// for the list printout.
#include "service/frmKHFW.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/search.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"

#include <QComboBox>
#include <QLineEdit>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

namespace {

// The select list of a print query that no printout runs: the application
// and complaint tabs print the current record's card instead.
const QString kUnsetFields = QStringLiteral("打印字段待定");

} // namespace

void frmKHFW::runSearch(int tab, const SearchQueries &q)
{
    // The print query is kept whatever the grid query then meets.
    Print_sql = q.print;
    showSearchResult(tab, q.grid, q.gridColumns, q.nothingFound);
}

void frmKHFW::Label20_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("kg_kh.zwmc"), trimmed(Combo1));
    c.contains(QStringLiteral("fc_cc.fjh"), trimmed(Combo2));
    // Applications whose room or customer is gone are not found.
    const QString from = QStringLiteral(" from kf_zx inner join kg_kh on kf_zx.khid=kg_kh.id "
                                        "inner join fc_cc on kf_zx.fhid=fc_cc.id");
    const QString order = QStringLiteral(" order by kg_kh.zwmc, fc_cc.fjh");
    runSearch(0, {
        {QStringLiteral("select ") + kUnsetFields + from + c.where() + order, c.params()},
        {QStringLiteral("select kf_zx.sqbh, fc_cc.dlmc, fc_cc.fjh, kg_kh.zwmc, kg_kh.lxr, kg_kh.dh, kf_zx.xm, "
                        "kf_zx.ksrq, kf_zx.wcrq, kf_zx.sqrq, kf_zx.gcsp, kf_zx.gcyj, kf_zx.wysp, kf_zx.wyyj, kf_zx.id")
             + from + c.where() + order,
         c.params()},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, kApplicationIdCol},
        QStringLiteral("没有符合条件的二次装修信息!"),
    });
}

void frmKHFW::Image1_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("Company_name"), trimmed(Search_company));
    // The room is the one criterion matched whole: 10 finds room 10 only.
    c.equals(QStringLiteral("Room_ID"), trimmed(search_room));
    const QString base = QStringLiteral("select * from wt_fw where (2 > 1)");
    const QString order = QStringLiteral(" order by company_name, room_id");
    const SqlQuery query{base + c.andAlso() + order, c.params()};
    runSearch(2, {
        query,
        query,
        {kServiceIdCol, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
        QStringLiteral("没有符合条件的委托服务申请信息!"),
    });
}

void frmKHFW::Label25_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("kg_kh.zwmc"), trimmed(Combo3));
    c.contains(QStringLiteral("fc_cc.fjh"), trimmed(Combo4));
    // Dispatches whose room or customer is gone are not found.
    const QString from = QStringLiteral(" from kf_pg inner join kg_kh on kf_pg.khid=kg_kh.id "
                                        "inner join fc_cc on kf_pg.fhid=fc_cc.id");
    const QString order = QStringLiteral(" order by kg_kh.zwmc, fc_cc.fjh");
    // The dispatch list reads these by position.
    const QString printed = QStringLiteral("select kf_pg.ID, kf_pg.fwbh, fc_cc.fjh, kg_kh.zwmc, kf_pg.jdrq, kf_pg.ksrq, "
                                           "kf_pg.wcrq, kf_pg.xm, kf_pg.fwf, kf_pg.wlmc, kf_pg.wlf, kf_pg.wxr, "
                                           "kf_pg.jlr, kf_pg.yhys");
    runSearch(3, {
        {printed + from + c.where() + order, c.params()},
        {QStringLiteral("select kf_pg.fwbh, fc_cc.dlmc, fc_cc.fjh, kg_kh.zwmc, kg_kh.lxr, kg_kh.dh, kf_pg.xm, "
                        "kf_pg.ksrq, kf_pg.wcrq, kf_pg.jdrq, kf_pg.wxr, kf_pg.jlr, kf_pg.wlf, kf_pg.fwf, kf_pg.wlmc, "
                        "kf_pg.yhys, kf_pg.bz, kf_pg.id")
             + from + c.where() + order,
         c.params()},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, kDispatchIdCol},
        QStringLiteral("没有符合条件的服务派工信息!"),
    });
}

void frmKHFW::Label37_Click()
{
    SearchCriteria c;
    c.contains(QStringLiteral("kg_kh.zwmc"), trimmed(Combo5));
    c.contains(QStringLiteral("kf_wz.gh"), trimmed(Text1));
    // Complaints whose customer is gone are not found.
    const QString from = QStringLiteral(" from kf_wz inner join kg_kh on kf_wz.khid=kg_kh.id");
    const QString order = QStringLiteral(" order by kf_wz.gh, kg_kh.zwmc");
    runSearch(4, {
        {QStringLiteral("select ") + kUnsetFields + from + c.where() + order, c.params()},
        {QStringLiteral("select kf_wz.gh, kg_kh.zwmc, kg_kh.lxr, kg_kh.dh, kf_wz.tsrq, kf_wz.tsfs, kf_wz.tslx, "
                        "kf_wz.tsbm, kf_wz.tsnr, kf_wz.jbr, kf_wz.bz, kf_wz.id")
             + from + c.where() + order,
         c.params()},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, kComplaintIdCol},
        QStringLiteral("没有符合条件的投诉信息!"),
    });
}

} // namespace pelora
