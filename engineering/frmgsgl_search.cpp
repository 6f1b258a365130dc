/*
 * Runs the window's searches and the list printouts that repeat them. A click reads its tab's
 * criteria; the query it calls builds a tail with its values, stores it in Print_sql under the
 * tab's number and opens the records; showFound then fills the grid or reports that nothing
 * matched. Print_list later joins the stored tail to a column list of its own, so a printout
 * follows the last search and not what the boxes say by then. Tab 1 has neither a search nor a
 * list here.
 */
#include "engineering/frmgsgl.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/search.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace platform;

namespace pelora {

const QString frmgsgl::kPrintQuestion = QStringLiteral("您确定要打印吗");

namespace {

// The text a search receives for a criterion that is not set.
const QString kNotSet = QStringLiteral("cancel");

// Trims first, so a box holding blanks alone counts as not set. The queries compare the result
// with kNotSet before they add a condition.
QString criterion(const QWidget *box)
{
    const QString text = trimmed(box);
    return text.isEmpty() ? kNotSet : text;
}

// The date column from the first day to the last, both kept: the dates are
// stored as "yyyy-mm-dd" text and compared as such.
void dateRange(SearchCriteria &c, const QString &column, const QDate &from, const QDate &to)
{
    // The values follow the order of the two placeholders, first day, then last: "byrq" gives
    // "byrq>=? and byrq<=?". Zero-padded dates sort as text in calendar order, and a first day
    // after the last matches nothing. The column name becomes part of the SQL itself, so pass a
    // literal, as the queries do.
    c.add(column + QStringLiteral(">=? and ") + column + QStringLiteral("<=?"),
          {from.toString(kDateFormat), to.toString(kDateFormat)});
}

// A criterion "contains" unless it was not set; "%" and "_" keep their
// wildcard meaning.
void containsUnlessNotSet(SearchCriteria &c, const QString &column, const QString &text)
{
    if (text != kNotSet)
        c.contains(column, text);
}

// What each list prints: its columns after the id, its template.
struct ListLayout {
    const char *columns;
    const char *templateName;
    // The number of columns after the id in the select; sheetFields turns it into field numbers,
    // so change both together. ALL_BY.vts selects zcbh to bz, which makes 6.
    int fields;
};
// Indexed by tab number: the empty entry 1 keeps the later tabs in place. Each select ends in a
// blank because the tail is trimmed before it is joined on.
const ListLayout kLists[5] = {
    {"select id,sblx,sbmc,zcbh,azwz,azrq,yz,zjnx,bz ", "ALL_SB.vts", 8},
    {nullptr, nullptr, 0},
    {"select id,zcbh,bydw,byr,byrq,bynr,bz ", "ALL_BY.vts", 6},
    {"select id,sqdh,sqr,sqdw,sqrq,sqyy,lxdh,bz ", "ALL_WX.vts", 7},
    {"select id,wxsqdh,zcbh,wxfzr,bxyyfx,wxxz,wxnr,wxrq,wcrq,wxjg ", "ALL_RZ.vts", 9},
};

} // namespace

// ---------------------------------------------------------------------------
// The queries. Each keeps its tail (table, conditions with their values,
// order) for the tab's list printout before it runs.

RecordsetPtr frmgsgl::Ssbgl(const QString &strSblx, const QString &strSbmc, const QString &strzcbh)
{
    SearchCriteria c;
    // sblx must match in full, while the two criteria below match on a part of the text.
    if (strSblx != kNotSet)
        c.equals(QStringLiteral("sblx"), strSblx);
    containsUnlessNotSet(c, QStringLiteral("sbmc"), strSbmc);
    containsUnlessNotSet(c, QStringLiteral("zcbh"), strzcbh);
    // The tail starts with a blank because the select in front of it ends without one.
    Print_sql[0] = {QStringLiteral(" from gs_sb ") + c.where() + QStringLiteral(" order by id"), c.params()};
    return OpenRs(QStringLiteral("select id,sblx,sbmc,zcbh,sybm,sccj,ccrq,azwz,azrq,yz,zjnx,bz") + Print_sql[0].text,
                  Print_sql[0].params);
}

RecordsetPtr frmgsgl::Sbyjl(const QString &strzcbh, const QDate &datF, const QDate &datT)
{
    SearchCriteria c;
    containsUnlessNotSet(c, QStringLiteral("zcbh"), strzcbh);
    // Added whether or not zcbh is set, so the dates limit this search in every case.
    dateRange(c, QStringLiteral("byrq"), datF, datT);
    Print_sql[2] = {QStringLiteral(" from gs_br ") + c.where() + QStringLiteral(" order by byrq"), c.params()};
    return OpenRs(QStringLiteral("select id,zcbh,bydw,byr,byrq,bynr,bz") + Print_sql[2].text, Print_sql[2].params);
}

RecordsetPtr frmgsgl::Swxsq(const QString &strSqdw, const QDate &datF, const QDate &datT)
{
    SearchCriteria c;
    containsUnlessNotSet(c, QStringLiteral("sqdw"), strSqdw);
    dateRange(c, QStringLiteral("sqrq"), datF, datT);
    Print_sql[3] = {QStringLiteral(" from gs_ws ") + c.where() + QStringLiteral(" order by sqrq"), c.params()};
    return OpenRs(QStringLiteral("select id,sqdh,sqr,sqdw,sqrq,sqyy,lxdh,bz") + Print_sql[3].text, Print_sql[3].params);
}

RecordsetPtr frmgsgl::Swxrz(const QString &strzcbh, const QDate &datF, const QDate &datT)
{
    SearchCriteria c;
    containsUnlessNotSet(c, QStringLiteral("zcbh"), strzcbh);
    dateRange(c, QStringLiteral("wxrq"), datF, datT);
    Print_sql[4] = {QStringLiteral(" from gs_wr ") + c.where() + QStringLiteral(" order by wxrq"), c.params()};
    // The grid gets 16 columns after the id, the printed list 9; both run on the same tail.
    return OpenRs(QStringLiteral("select id,wxsqdh,zcbh,wxfzr,bxyyfx,fprs,wxrq,wxxz,gzyy,wxnr,wcrq,wxfy,fyms,wxjg,wxfyy,ysr,bz")
                      + Print_sql[4].text,
                  Print_sql[4].params);
}

// ---------------------------------------------------------------------------
// The searches

void frmgsgl::showFound(int tab, RecordsetPtr rs)
{
    // A failed query has shown its error; the grid stays as it was.
    if (!rs->isOpen())
        return;
    Grid *grid = tabGrid(tab);
    // One row leaves the headings alone, so the records of an earlier search go even when this one
    // finds none.
    grid->setRowCount(1);
    if (rs->rowCount() == 0) {
        Clear_fields(tab);
        viewStateWithoutRows();
        Apply_right();
        Toolbar1->Buttons(kPrint).setEnabled(false);
        MsgBox(QStringLiteral("没有符合条件的记录!"), vbInformation);
        return;
    }
    grid->fillFromRecordset(*rs, queryColumns(tab));
    grid->setCurrentRow(1);
    grid->ScrollToCell(1, 0);
    Show_row(tab);
    viewStateWithRows();
    Apply_right();
    // Comes after Apply_right, as in the branch without rows, so what the search found has the
    // last word on Print.
    Toolbar1->Buttons(kPrint).setEnabled(true);
}

void frmgsgl::Image1_Click()
{
    showFound(0, Ssbgl(criterion(Csblx), criterion(Csbmc), criterion(Czcbh)));
}

void frmgsgl::Image2_Click()
{
    showFound(2, Sbyjl(criterion(Czcbh2), CbyrqF->date(), CbyrqT->date()));
}

void frmgsgl::Image3_Click()
{
    showFound(3, Swxsq(criterion(Csqdw), CsqrqF->date(), CsqrqT->date()));
}

void frmgsgl::Image4_Click()
{
    showFound(4, Swxrz(criterion(Czcbh4), CwxrqF->date(), CwxrqT->date()));
}

// ---------------------------------------------------------------------------
// The list printouts: the list's columns before the tail the tab's last
// search kept, 29 records a page.

void frmgsgl::Print_list(int tab)
{
    // The range test comes first because the tests after it use tab as an index.
    if (tab < 0 || tab > 4 || !kLists[tab].columns || Print_sql[tab].isEmpty())
        return;
    const SqlQuery query{QLatin1String(kLists[tab].columns) + Print_sql[tab].text.trimmed(), Print_sql[tab].params};
    switch (tab) {
    case 0:
        Print_SB(query);
        break;
    case 2:
        Print_BY(query);
        break;
    case 3:
        Print_WX(query);
        break;
    case 4:
        Print_RZ(query);
        break;
    default:
        break;
    }
}

namespace {

QVector<int> sheetFields(int count)
{
    QVector<int> fields;
    // Starts at 1 because field 0 is the id, which is not printed: a count of 6 gives 1 to 6.
    for (int f = 1; f <= count; ++f)
        fields << f;
    return fields;
}

} // namespace

// Print_BY, Print_WX and Print_RZ work the same way with entries 2, 3 and 4 of kLists, so a change
// to a list's columns is made there.
void frmgsgl::Print_SB(const SqlQuery &query)
{
    printList(query, {QLatin1String(kLists[0].templateName), 4, sheetFields(kLists[0].fields)});
}

void frmgsgl::Print_BY(const SqlQuery &query)
{
    printList(query, {QLatin1String(kLists[2].templateName), 4, sheetFields(kLists[2].fields)});
}

void frmgsgl::Print_WX(const SqlQuery &query)
{
    printList(query, {QLatin1String(kLists[3].templateName), 4, sheetFields(kLists[3].fields)});
}

void frmgsgl::Print_RZ(const SqlQuery &query)
{
    printList(query, {QLatin1String(kLists[4].templateName), 4, sheetFields(kLists[4].fields)});
}

} // namespace pelora
