/*
 * Runs the searches of the three tabs and fills the printed sheets. Each search builds its
 * conditions from the boxes that are not empty, binds the typed text as parameters in the same
 * order, and hands the record count and a fill function to showFound, which lists the rows, shows
 * the first and sets the toolbar. The lease search also leaves its query in Print_sql, from which
 * Print_list later prints the list. The single-record printouts query by id again and write into a
 * template on F1Book1, one cell at a time.
 */
#include "customers/frmKHGL.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/search.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"
#include "platform/workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

namespace {

// Lines of handed-over items a lease card has room for (rows 27 to 40).
constexpr int kCardItemRows = 14;

// The customer, lease and checklist searches let "%" and "_" typed into
// their boxes work as wildcards.
QString containing(const QString &text)
{
    return containsPattern(text, Wildcards::Kept);
}

// The number at the start of a text, 0 when there is none.
double leadingNumber(const QString &text)
{
    // Takes the longest number at the start and ignores what follows: "2.5 x" gives 2.5, ".5"
    // gives 0.5, and "x2" gives 0. Blanks before the number are allowed but stay outside the
    // captured group.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// Plain decimal text with at most 15 significant digits: no exponent, no
// thousands separators, no trailing zeros (100 × 2.5 gives 250).
QString plainNumber(double value)
{
    // Zero has no logarithm, so it must leave before the log10 below; infinite and undefined
    // values print as 0 too.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Going through 15 significant digits and back removes binary rounding noise: 0.1 + 0.2
    // becomes 0.3.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    // The power of ten of the first digit tells how many decimals make up 15 digits. For 250 it is
    // 2, so 12 decimals are written and then stripped; for 0.3 it is -1, which gives 15. From 15
    // on, the count would turn negative and is held at 0.
    const int exponent = int(std::floor(std::log10(std::fabs(rounded))));
    QString text = QString::number(rounded, 'f', std::max(0, 14 - exponent));
    // Zeros are stripped only behind a decimal point; without this test a whole number such as
    // 1000000000000000 would lose its own zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Searches

void frmKHGL::Label30_Click()
{
    QString sql = QStringLiteral("select * from kg_kh");
    // Conditions and parameters grow together, because the placeholders are filled by position.
    // With both boxes empty there is no where clause and all customers are listed.
    QStringList conditions;
    QVariantList params;
    if (const QString t = trimmed(Text1); !t.isEmpty()) {
        conditions << containsCondition(QStringLiteral("zwmc"));
        params << containing(t);
    }
    if (const QString t = trimmed(Text2); !t.isEmpty()) {
        conditions << containsCondition(QStringLiteral("ywmc"));
        params << containing(t);
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by zwmc,ywmc");
    try {
        Recordset rs;
        rs.Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, params);
        showFound(0, rs.rowCount(), false, QStringLiteral("没有符合条件的客户信息!"), [&] {
            // The index is the field of the recordset and the value its grid column, with -1 for
            // fields not placed. Fields 1 to 10 keep their position; the id goes to the hidden
            // column, from which the current record is identified later.
            QVector<int> columns(rs.fieldCount(), -1);
            for (int f = 1; f <= 10 && f < columns.size(); ++f)
                columns[f] = f;
            columns[rs.fieldIndex(QStringLiteral("id"))] = kCustomerIdCol;
            FG1->fillFromRecordset(rs, columns);
        });
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

bool frmKHGL::showFound(int tab, int rows, bool printable, const QString &nothingFound,
                        const std::function<void()> &fill)
{
    Grid *grid = tabGrid(tab);
    // The earlier result is dropped in either case, so a search without a find leaves only the
    // header row.
    grid->setRowCount(1);
    if (rows == 0) {
        MsgBox(nothingFound, vbInformation);
        for (int b : {kPrint, kEdit, kDelete})
            Toolbar1->Buttons(b).setEnabled(false);
        Clear_fields(tab);
        return false;
    }
    // Enabled first for everyone; the level test at the end takes them back. When printable is
    // false the print button keeps its state.
    for (int b : {kEdit, kDelete})
        Toolbar1->Buttons(b).setEnabled(true);
    if (printable)
        Toolbar1->Buttons(kPrint).setEnabled(true);
    // The fill function reads the caller's recordset by reference, so it has to run here, while
    // that recordset is still open.
    fill();
    // Show_row works from the current row, so row 1 must be selected before it is called.
    grid->setCurrentRow(1);
    Show_row(tab);
    // Level 1 may look but not change. This comes after Show_row so that nothing done while
    // showing the row has the last word on these two buttons.
    if (level(tab) == 1) {
        Toolbar1->Buttons(kEdit).setEnabled(false);
        Toolbar1->Buttons(kDelete).setEnabled(false);
    }
    return true;
}

void frmKHGL::Label33_Click()
{
    // The text already ends inside a where clause with the two joins, so every filter can simply
    // begin with "and".
    const QString joined = QStringLiteral(" from kg_zl,kg_kh,fc_cc where kg_zl.khid=kg_kh.id and kg_zl.fjid=fc_cc.id  ");
    QString conditions;
    QVariantList params;
    if (const QString t = trimmed(Combo1); !t.isEmpty()) {
        conditions += QStringLiteral(" and ") + containsCondition(QStringLiteral("kg_kh.zwmc"));
        params << containing(t);
    }
    if (const QString t = trimmed(Combo2); !t.isEmpty()) {
        conditions += QStringLiteral(" and ") + containsCondition(QStringLiteral("fc_cc.fjh"));
        params << containing(t);
    }
    const QString order = QStringLiteral(" order by kg_kh.zwmc,fc_cc.fjh");
    // The printed list uses the same conditions and parameters but another select list, since
    // Print_HZ picks its columns by position. It is stored before the search runs, so it describes
    // the latest search even if that finds nothing.
    Print_sql = {QStringLiteral("select KG_ZL.*, KG_KH.ZWMC AS ZWMC, FC_CC.DLMC AS DLMC, FC_CC.FJH AS FJH ,FC_CC.SYMJ AS SYMJ")
                     + joined + conditions + order,
                 params};
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select ") + leaseColumns() + joined + conditions + order, cnMain(), ado::adOpenKeyset,
                ado::adLockOptimistic, -1, params);
        // showFound clears the fields of the tab but not the items grid, so the items are emptied
        // here. After a find, Show_row has already loaded those of the first lease.
        if (!showFound(1, rs.rowCount(), true, QStringLiteral("没有符合条件的租赁信息!"), [&] { fillLeaseRows(rs); }))
            FG_WP->setRowCount(1);
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

void frmKHGL::Image1_Click()
{
    // The condition 1=1 is true for every row and is there so that both optional filters can start
    // with "and".
    QString sql = QStringLiteral("select ") + checklistColumns() + QStringLiteral(" from yan_list where 1=1");
    QVariantList params;
    if (const QString t = trimmed(cmbKGMC3); !t.isEmpty()) {
        sql += QStringLiteral(" and ") + containsCondition(QStringLiteral("Owner"));
        params << containing(t);
    }
    if (const QString t = trimmed(Combo5); !t.isEmpty()) {
        sql += QStringLiteral(" and ") + containsCondition(QStringLiteral("RoomNum"));
        params << containing(t);
    }
    // Highest ids first, so the checklist shown after a search is the one with the largest id.
    sql += QStringLiteral(" order by ID desc");
    try {
        Recordset rs;
        rs.Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, params);
        showFound(2, rs.rowCount(), true, QStringLiteral("没有符合条件的业主信息!"), [&] { fillChecklistRows(rs); });
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

// ---------------------------------------------------------------------------
// Printouts

void frmKHGL::Print_list(int tab)
{
    if (tab == 1) {
        // The check box decides between the list of the last lease search and the card of the
        // current lease. The card needs a row below the header; the customer tab prints nothing.
        if (HZCheck->isChecked())
            Print_HZ(Print_sql);
        else if (FG2->CurrentRow() > 0)
            Print_KH(currentId(1));
    } else if (tab == 2) {
        if (FG3->CurrentRow() > 0)
            Print_List(currentId(2));
    }
}

void frmKHGL::Print_HZ(const SqlQuery &query)
{
    // Without a stored lease search there is nothing to list, and no sheet is printed.
    if (query.isEmpty())
        return;
    // Customer, building, room, start, term, leased area, special conditions.
    printList(query, {QStringLiteral("ALL_KH.vts"), 4, {16, 17, 18, 1, 2, 5, 9}});
}

void frmKHGL::Print_KH(int leaseId)
{
    runPrintout([&] {
        const QString path = templatePath(QStringLiteral("Book_KH.vts"));
        // Loaded once here for the first sheet; the loop loads it again only for further ones.
        F1Book1->LoadTemplate(path);
        Recordset rs;
        rs.Open(QStringLiteral("select kg_kh.zwmc,kg_kh.qyxz,kg_kh.zczj,kg_kh.qyjyfw,kg_kh.frdb,kg_kh.lxr,kg_kh.dh,"
                               "kg_kh.cz,kg_kh.mail,kg_zl.kssj,fc_cc.fjh,fc_cc.fjlx,fc_cc.fjbz,kg_zl.zymj,kg_zl.dj,"
                               "kg_zl.glf,kg_zl.mztj,kg_zl.tbtj,kg_zl.sbds,kg_zl.dbds,kg_zl.qbds,kg_zl.khdb,"
                               "kg_zl.jbr,kg_zl.qx,kg_zl.bz from kg_zl,kg_kh,fc_cc "
                               "where kg_kh.id=kg_zl.khid and fc_cc.id=kg_zl.fjid and kg_zl.id=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {leaseId});
        const bool found = rs.rowCount() > 0;
        // The values are copied out as row, column and text, because every sheet of a long card
        // repeats them and the recordset is closed before the loop.
        QList<std::tuple<int, int, QString>> lease;
        if (found) {
            auto value = [&](int f) { return shown(rs.cell(0, f)); };
            // Empty amounts become "0.00", so the printed cells that the sums below read back
            // always hold text.
            auto amount = [&](int f) {
                const QString v = value(f);
                return v.isEmpty() ? QStringLiteral("0.00") : v;
            };
            // Only the first ten characters are read as a date, which drops a time of day. Text
            // that is no date is printed as it is.
            QString start = value(9);
            if (const QDate d = QDate::fromString(start.left(10), kDateFormat); d.isValid())
                start = d.toString(kDateFormat);
            // The argument of value and amount is the position in the select list above, so a
            // column inserted there shifts all numbers behind it: 23 is qx and 24 is bz.
            lease = {{3, 2, value(0)},  {3, 4, value(1)},   {4, 2, value(2)},   {4, 4, value(3)},   {5, 2, value(4)},
                     {5, 4, value(5)},  {6, 2, value(6)},   {6, 4, value(7)},   {7, 2, value(8)},   {9, 2, start},
                     {9, 4, value(23)}, {10, 2, value(10)}, {10, 4, value(11)}, {11, 2, value(12)}, {13, 2, amount(13)},
                     {13, 4, amount(14)}, {14, 4, amount(15)}, {17, 2, value(16)}, {18, 2, value(17)},
                     {19, 2, value(24)}, {23, 2, value(18)}, {23, 4, value(19)}, {24, 2, value(20)},
                     {41, 2, value(21)}, {41, 4, value(22)}};
        }
        rs.Close();

        Recordset items;
        items.Open(QStringLiteral("select wpmc,wpsl from kf_wp where khid=?"), cnMain(), ado::adOpenKeyset,
                   ado::adLockOptimistic, -1, {leaseId});
        // Rows 27 to 40 hold the items; a longer list goes on as further
        // copies of the card rather than over its signature row.
        const int n = items.rowCount();
        // Rounds up to full sheets: 14 items give 27 / 14 = 1 and 15 give 28 / 14 = 2. No items
        // give 0, which max raises to 1 so that the card itself is still printed.
        const int sheets = std::max(1, (n + kCardItemRows - 1) / kCardItemRows);
        for (int sheet = 0; sheet < sheets; ++sheet) {
            // A fresh template removes the item lines of the sheet before; otherwise a shorter
            // last sheet would still show some of them.
            if (sheet > 0)
                F1Book1->LoadTemplate(path);
            if (found) {
                for (const auto &[row, col, text] : lease)
                    F1Book1->setSheetCell(row, col, text);
                // Computed from the cells just written, so the lease values must be on the sheet
                // first. An area of 100 at a price of 2.5 gives 250.
                const double rent = leadingNumber(F1Book1->SheetCell(13, 2)) * leadingNumber(F1Book1->SheetCell(13, 4));
                F1Book1->setSheetCell(14, 2, plainNumber(rent));
                // Reads the product back from row 14, so it has to follow the line that writes it.
                // With 250 there and a fee of 30 beside it, row 15 gets 280.
                const double total = leadingNumber(F1Book1->SheetCell(14, 2)) + leadingNumber(F1Book1->SheetCell(14, 4));
                F1Book1->setSheetCell(15, 2, plainNumber(total));
            }
            // Stops at 14 lines or at the end of the items. On the second sheet k = 0 is item 14,
            // the fifteenth, and it goes into row 27 again.
            for (int k = 0; k < kCardItemRows && sheet * kCardItemRows + k < n; ++k) {
                const int item = sheet * kCardItemRows + k;
                const QString quantity = shown(items.cell(item, 1));
                F1Book1->setSheetCell(27 + k, 1, shown(items.cell(item, 0)));
                F1Book1->setSheetCell(27 + k, 3, quantity.isEmpty() ? QStringLiteral("0") : quantity);
            }
            F1Book1->PrintSheetDirect(false);
        }
    });
}

void frmKHGL::Print_List(int checklistId)
{
    runPrintout([&] {
        Recordset rs;
        rs.Open(QStringLiteral("select * from yan_list where ID=?"), cnMain(), ado::adOpenKeyset, ado::adLockOptimistic,
                -1, {checklistId});
        // Leaves only the printout function, before a template is loaded, so a checklist that no
        // longer exists prints no sheet.
        if (rs.rowCount() == 0)
            return;
        F1Book1->LoadTemplate(templatePath(QStringLiteral("Yan_list.vts")));
        // Each entry gives the target row and column, the position of the value in yan_list, and
        // the label text around it. The query selects all columns, so these positions follow the
        // column order of the table.
        const struct {
            int row, col, pos;
            const char16_t *prefix, *suffix;
        } cells[] = {
            {3, 1, 1, u"业户名称：", u""},
            {5, 2, 2, u"", u""},
            {5, 4, 3, u"", u""},
            {5, 6, 4, u"", u""},
            {9, 1, 5, u"1.墙面（", u"）"},
            {9, 5, 6, u"（", u"）"},
            {11, 1, 7, u"3.天花（", u"）"},
            {11, 5, 8, u"（", u"）"},
            {15, 1, 9, u"1.电气插座（2-3眼插座 ", u" ）只"},
            {17, 1, 10, u"2.电话插座（  ", u"    ）只"},
            {17, 5, 11, u"（    ", u"   ）只"},
            {19, 1, 12, u"4.照明电箱（  ", u"    ）只"},
            {19, 5, 13, u"（    ", u"    ）只"},
            {21, 1, 14, u"6.日光灯灯管（    ", u"    ）排/支"},
            {21, 5, 15, u"（    ", u"    ）只"},
            {23, 1, 16, u"8.射灯（  ", u"    ）只"},
            {25, 1, 17, u"三、地毯（    ", u"    ）色"},
            {29, 1, 18, u"1.喷淋（  ", u"    ）只"},
            {29, 5, 19, u"（    ", u"    ）只"},
            {31, 1, 20, u"3.应急广播（  ", u"    ）只"},
            {35, 1, 21, u"1.出风口（    ", u"    ）只"},
            {35, 5, 22, u"（    ", u"    ）只"},
            {37, 1, 23, u"六、门钥匙（  ", u"    ）把，"},
            {37, 3, 24, u"信箱钥匙（    ", u"    ）把。"},
            {39, 1, 25, u"七、水表度数：（  ", u"    ）"},
            {39, 3, 26, u"度、电表度数：（  ", u"  ）度"},
            {44, 1, 27, u"", u""},
        };
        // The whole cell is rewritten, label included: a value of 3 at position 16 prints as
        // "8.射灯（  3    ）只". A Null leaves the brackets blank.
        for (const auto &c : cells)
            F1Book1->setSheetCell(c.row, c.col,
                                  QString::fromUtf16(c.prefix) + shown(rs.cell(0, c.pos)) + QString::fromUtf16(c.suffix));
        F1Book1->PrintSheetDirect(false);
    });
}

} // namespace pelora
