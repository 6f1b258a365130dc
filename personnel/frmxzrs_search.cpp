/*
 * Finds employees for the staff grid and prints the record card of the current one. A click on the
 * search picture turns the three search boxes into criteria, Sygxx builds and opens the query, and
 * the result replaces the grid's rows. The grid's hidden id column then leads Print_list to
 * Print_YG, which reads the employee afresh from the database instead of printing the grid's text.
 * Both queries are read by field position, so the order of their select lists is tied to the code
 * that uses them.
 */
#include "personnel/frmxzrs.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/search.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"
#include "platform/workbook.h"

#include <QComboBox>
#include <QLineEdit>

using namespace platform;

namespace pelora {

namespace {

// Stands for an empty search box between criterion and Sygxx, which adds no condition for it.
const QString kNoCriterion = QStringLiteral("cancel");

// A criterion as the query takes it: the trimmed text, "cancel" for none.
QString criterion(const QWidget *box)
{
    const QString text = trimmed(box);
    return text.isEmpty() ? kNoCriterion : text;
}

QString cardText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// A stored date in the card's form, however it was written (a time after
// it dropped); a text that is no date as it stands.
QString cardDate(const QVariant &value)
{
    // Tries cellDate on the whole text first, then the three forms on the part before the first
    // space, keeping the first valid date. For example, "2020.3.5 0:00:00" is cut to "2020.3.5",
    // which the form "yyyy.M.d" reads.
    const QString text = cardText(value);
    QDate day = cellDate(text);
    const QString date = text.section(u' ', 0, 0);
    for (const QString &form : {QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy.M.d"), QStringLiteral("yyyy年M月d日")})
        if (!day.isValid())
            day = QDate::fromString(date, form);
    return day.isValid() ? day.toString(kDateFormat) : text;
}

} // namespace

// Number and name go in as "contains" conditions, the department as an exact match. The values
// travel as parameters beside the SQL text, so where() and params() must come from the same
// criteria object.
RecordsetPtr frmxzrs::Sygxx(const QString &strGH, const QString &strXM, const QString &strBM)
{
    SearchCriteria c;
    // Wildcards typed into the boxes keep their meaning.
    if (strGH != kNoCriterion)
        c.contains(QStringLiteral("gh"), strGH);
    if (strXM != kNoCriterion)
        c.contains(QStringLiteral("xm"), strXM);
    if (strBM != kNoCriterion)
        c.equals(QStringLiteral("bm"), strBM);
    // The grid takes these 24 fields in this order. Moving id or gh would break the code that
    // reads the id from column 1 and the staff number from column 2.
    const QString sql = QStringLiteral("select id,gh,xm,xb,csrq,zzmm,sfz,hyzk,whcd,byxx,byrq,jtzz,jtdh,hkszd,yzbm,bm,zw,zc,"
                                       "rzrq,zzrq,years,htlx,ygzdw,bz from rs_yg")
                      + c.where();
    return OpenRs(sql + QStringLiteral(" order by gh"), c.params());
}

void frmxzrs::Image1_Click()
{
    RecordsetPtr rs = Sygxx(criterion(Cgh), criterion(Cxm), criterion(Cbm));
    // A failed query was shown; the grid keeps what it showed.
    if (!rs->isOpen())
        return;
    // Drops the earlier result down to row 0; records start at row 1.
    GD1->setRowCount(1);
    if (rs->rowCount() == 0) {
        Clear_fields(0);
        viewStateWithoutRows();
        if (level(0) == 1)
            readOnlyRule();
        // Comes after the view state and the read-only rule so that neither can switch printing
        // back on for an empty grid.
        Toolbar1->Buttons(kPrint).setEnabled(false);
        MsgBox(QStringLiteral("没有符合条件的记录!"), vbInformation);
        return;
    }
    // Field c goes to grid column c + 1: field 0, the id, to column 1 and field 23, bz, to column
    // 24.
    QVector<int> columns;
    for (int c = 0; c < 24; ++c)
        columns << c + 1;
    GD1->fillFromRecordset(*rs, columns);
    GD1->setCurrentRow(1);
    Show_row(0);
    viewStateWithRows();
    if (level(0) == 1)
        readOnlyRule();
    // A read-only user may print what he found.
    Toolbar1->Buttons(kPrint).setEnabled(true);
}

void frmxzrs::Print_list(int)
{
    // The card of the employee current in the staff grid, whichever tab shows.
    if (GD1->CurrentRow() > 0)
        Print_YG(GD1->CellAt(GD1->CurrentRow(), kIdCol).trimmed().toInt());
}

void frmxzrs::Print_YG(int id)
{
    runPrintout([&] {
        ado::Recordset rs;
        rs.Open(QStringLiteral("select gh,xm,xb,csrq,sfz,zzmm,hyzk,whcd,byrq,byxx,jtzz,jtdh,yzbm,hkszd,bm,zw,zc,rzrq,"
                               "zzrq,htlx,ygzdw,bz,years from rs_yg where id=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {id});
        F1Book1->LoadTemplate(templatePath(QStringLiteral("ygxx.vts")));
        if (rs.rowCount() > 0) {
            // The numbers are positions in the select above, whose order differs from that of
            // Sygxx: here 4 is sfz and 5 is zzmm. Field 3, csrq, goes through date and lands in
            // row 8, column 2. A field added in the middle of the select shifts every later
            // number.
            const auto text = [&](int field) { return cardText(rs.cell(0, field)); };
            const auto date = [&](int field) { return cardDate(rs.cell(0, field)); };
            const struct {
                int row, col;
                QString value;
            } cells[] = {
                {4, 2, text(0)},    {6, 2, text(1)},    {6, 4, text(2)},    {8, 2, date(3)},
                {8, 4, text(4)},    {10, 2, text(5)},   {10, 4, text(6)},   {13, 2, text(7)},
                {13, 4, date(8)},   {15, 2, text(9)},   {18, 2, text(10)},  {20, 2, text(11)},
                {20, 4, text(12)},  {22, 2, text(13)},  {25, 2, text(14)},  {25, 4, text(15)},
                {27, 2, text(16)},  {27, 4, date(17)},  {29, 2, date(18)},  {29, 4, text(19)},
                {31, 2, text(20)},  {33, 2, text(22) + QStringLiteral(" 年")}, {35, 2, text(21)},
            };
            for (const auto &c : cells)
                F1Book1->setSheetCell(c.row, c.col, c.value);
        }
        F1Book1->PrintSheetDirect(false);
    });
}

} // namespace pelora
