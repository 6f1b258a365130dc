// The printouts of the customer-service window: the dispatch and
// commissioned-service lists of the last search, and the renovation and
// complaint cards of one record.
#include "service/frmKHFW.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/workbook.h"

using namespace platform;
using platform::ado::Recordset;

namespace pelora {

namespace {

// A value as the cards write it: without the blanks around it. A Null, which
// the program never stores in these columns but another tool may, is
// written as an empty cell rather than stopping the whole card.
QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// A date as "yyyy-mm-dd"; a text that holds no date as it stands.
QString date(const QVariant &value)
{
    const QString t = text(value);
    const QDate d = cellDate(t);
    return d.isValid() ? d.toString(kDateFormat) : t;
}

struct Cell {
    int row, col;
    QString value;
};

} // namespace

// ---------------------------------------------------------------------------
// Lists

void frmKHFW::Print_PG(const SqlQuery &query)
{
    if (query.isEmpty())
        return;
    // Dispatch number, room, customer, application, start and finish dates,
    // repair item, repairer; the fees, materials, recorder and the
    // customer's acceptance stay off the sheet.
    printList(query, {QStringLiteral("ALL_PG.vts"), 5, {1, 2, 3, 4, 5, 6, 7, 11}, {4, 5, 6}});
}

void frmKHFW::Print_WT(const SqlQuery &query)
{
    if (query.isEmpty())
        return;
    // Every column but the id; the notice date is printed as it is stored.
    printList(query, {QStringLiteral("WT_FW.vts"), 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {4, 5, 10}});
}

// ---------------------------------------------------------------------------
// Cards

void frmKHFW::Print_ZX(qint16 id)
{
    runPrintout([&] {
        Recordset rs;
        rs.Open(QStringLiteral("select kf_zx.sqbh, fc_cc.dlmc, fc_cc.fjh, kg_kh.zwmc, kg_kh.lxr, kg_kh.dh, kf_zx.xm, "
                               "kf_zx.sqrq, kf_zx.ksrq, kf_zx.wcrq, kf_zx.wysp, kf_zx.wyyj, kf_zx.gcsp, kf_zx.gcyj "
                               "from kf_zx inner join fc_cc on kf_zx.fhid=fc_cc.id "
                               "inner join kg_kh on kf_zx.khid=kg_kh.id where kf_zx.id=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {id});
        F1Book1->LoadTemplate(templatePath(QStringLiteral("Book_ZX.vts")));
        if (rs.rowCount() > 0) {
            auto v = [&](int f) { return rs.cell(0, f); };
            const Cell cells[] = {
                {4, 2, text(v(0))},   {6, 2, text(v(1))},   {6, 4, text(v(2))},   {8, 2, text(v(3))},
                {8, 4, text(v(4))},   {10, 2, text(v(5))},  {10, 4, text(v(7))},  {12, 2, text(v(6))},
                {14, 2, date(v(8))},  {14, 4, date(v(9))},  {16, 2, text(v(10))}, {16, 4, text(v(11))},
                {18, 2, text(v(12))}, {18, 4, text(v(13))},
            };
            for (const Cell &c : cells)
                F1Book1->setSheetCell(c.row, c.col, c.value);
        }
        rs.Close();

        // The acceptance prints even when the application's room or
        // customer is gone.
        Recordset acceptance;
        acceptance.Open(QStringLiteral("select kf_ys.id, kf_ys.yssj, kf_ys.ysxm, kf_ys.ysjg from kf_zx "
                                       "inner join kf_ys on kf_ys.xzid=kf_zx.id where kf_zx.id=?"),
                        cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {id});
        if (acceptance.rowCount() > 0) {
            F1Book1->setSheetCell(22, 2, date(acceptance.cell(0, 1)));
            F1Book1->setSheetCell(22, 4, text(acceptance.cell(0, 2)));
            F1Book1->setSheetCell(24, 2, text(acceptance.cell(0, 3)));
            // One row a line from row 27, as many as there are, in the order
            // of their line numbers as the acceptance tab lists them.
            Recordset lines;
            lines.Open(QStringLiteral("select fymc, je from kf_sf where xzid=? order by id"), cnMain(),
                       ado::adOpenKeyset, ado::adLockOptimistic, -1, {acceptance.cell(0, 0)});
            for (int i = 0; i < lines.rowCount(); ++i) {
                F1Book1->setSheetCell(27 + i, 1, text(lines.cell(i, 0)));
                F1Book1->setSheetCell(27 + i, 3, text(lines.cell(i, 1)));
            }
        }
        F1Book1->PrintSheetDirect(false);
    });
}

void frmKHFW::Print_Ts(qint16 id)
{
    runPrintout([&] {
        Recordset rs;
        rs.Open(QStringLiteral("select kf_wz.gh, kg_kh.zwmc, kg_kh.lxr, kg_kh.dh, kf_wz.tsrq, kf_wz.tsfs, kf_wz.tslx, "
                               "kf_wz.tsbm, kf_wz.jbr, kf_wz.tsnr, kf_wz.clbm, kf_wz.clr, kf_wz.clrq, kf_wz.cljg, "
                               "kf_wz.hfr, kf_wz.hffs, kf_wz.hfrq, kf_wz.myd, kf_wz.zgyj, kf_wz.clbz "
                               "from kg_kh inner join kf_wz on kg_kh.id=kf_wz.khid where kf_wz.id=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {id});
        F1Book1->LoadTemplate(templatePath(QStringLiteral("Book_ts.vts")));
        if (rs.rowCount() > 0) {
            auto v = [&](int f) { return rs.cell(0, f); };
            const Cell cells[] = {
                {4, 2, text(v(0))},   {6, 2, text(v(1))},   {6, 4, text(v(2))},   {8, 2, text(v(3))},
                {8, 4, date(v(4))},   {10, 2, text(v(5))},  {10, 4, text(v(6))},  {12, 2, text(v(7))},
                {12, 4, text(v(8))},  {14, 2, text(v(9))},  {19, 2, text(v(10))}, {19, 4, text(v(11))},
                {21, 2, date(v(12))}, {23, 2, text(v(13))}, {25, 2, text(v(14))}, {25, 4, text(v(15))},
                {27, 2, date(v(16))}, {27, 4, text(v(17))}, {29, 2, text(v(18))}, {31, 2, text(v(19))},
            };
            for (const Cell &c : cells)
                F1Book1->setSheetCell(c.row, c.col, c.value);
        }
        F1Book1->PrintSheetDirect(false);
    });
}

} // namespace pelora
