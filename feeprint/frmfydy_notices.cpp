/*
 * Prints two reports from queried fee lines on the window's F1Book1 sheet: a one-page notice for a
 * single customer and a summary list that can run over several sheets. Both methods query first,
 * stop with a message when no record is found and ask for confirmation, then fill a template
 * inside printAsOneJob. The small helpers turn record cells into text, so Null is dealt with
 * before a value reaches the sheet. Rows and columns are fixed numbers that have to agree with the
 * templates.
 */
#include "feeprint/frmfydy.h"

#include "fees/feecalc.h"

#include "shell/helpers/printjob.h"

#include "platform/msgbox.h"
#include "platform/workbook.h"

#include <QDate>

using namespace platform;

namespace pelora {

using feeprint::CustomerMatch;
using feeprint::PrintKind;
namespace ado = platform::ado;

namespace {

// Lines start at row 9, so 38 of them end at row 46, just above the total in row 47. A change here
// has to move the total and the template with it.
constexpr int kNoticeLines = 38;
// Records start at row 5, so 32 of them end at row 36 and leave row 37 for the total.
constexpr int kSummaryLines = 32;

QString printDate()
{
    return QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString text(const ado::Recordset &rs, int row, const QString &column)
{
    return fees::plainText(rs.cell(row, rs.fieldIndex(column)));
}

QString number(const ado::Recordset &rs, int row, const QString &column)
{
    return fees::numberText(rs.cell(row, rs.fieldIndex(column)));
}

bool regular(const ado::Recordset &rs, int row)
{
    return text(rs, row, QStringLiteral("fylx")) == fees::kRegularFee;
}

// A meter column that does not apply shows empty.
QString meterValue(const QString &value)
{
    // The test is on text, so a numeric column has to pass through number() first: that turns
    // "-999.00" into "-999", which matches here.
    return value == QStringLiteral("-999") ? QString() : value;
}

} // namespace

void frmfydy::JFTZReport(const feeprint::Criteria &criteria)
{
    // A named customer is matched exactly, since a partial match could bring in another customer
    // whose name contains this one.
    const bool named = criteria.customer != feeprint::kCancel;
    const ado::RecordsetPtr rs =
        feeprint::Sfymx(printKind(), criteria, named ? CustomerMatch::Exact : CustomerMatch::Contains);
    // A notice is addressed to one customer: without a name, to the first
    // in customer order, and it lists that customer's lines only.
    QList<int> lines;
    const QString customer = rs->rowCount() > 0 ? text(*rs, 0, QStringLiteral("GSMC")) : QString();
    for (int row = 0; row < rs->rowCount(); ++row)
        if (text(*rs, row, QStringLiteral("GSMC")) == customer)
            lines << row;
    // Row 0 matches its own name, so the list is empty only when the query returned nothing.
    if (lines.isEmpty()) {
        MsgBox(kNoRecords, vbInformation);
        return;
    }
    // A 39th line would land on row 47 and collide with the total, so a longer list is refused
    // whole instead of being cut short.
    if (lines.size() > kNoticeLines) {
        MsgBox(QStringLiteral("本月所交费类超出本页！"), vbInformation);
        return;
    }
    if (MsgBox(QStringLiteral("您确定要打印吗"), vbOKCancel + vbQuestion, windowTitle()) != vbOK)
        return;

    // The body captures local variables by reference, so it has to run before this method returns.
    printAsOneJob(*F1Book1, QString(), vbInformation, [&] {
        F1Book1->LoadTemplate(reportTemplatePath(QStringLiteral("JFTZ.vts")));
        F1Book1->setSheetCell(1, 1, printKind() == PrintKind::PaymentNotice ? QStringLiteral("交   款   通   知   单")
                                                                             : QStringLiteral("催   款   通   知   单"));
        F1Book1->setSheetCell(2, 6, text(*rs, lines.first(), QStringLiteral("SSYF")));
        F1Book1->setSheetCell(3, 1, customer + QStringLiteral("："));
        F1Book1->setSheetCell(6, 1, printDate());
        // Sums exact decimals; an amount that gives no decimal is skipped, so 12.5, an unreadable
        // cell and 7.5 add up to 20.
        feeprint::Decimal total;
        for (int k = 0; k < lines.size(); ++k) {
            const int row = lines[k];
            const int r = 9 + k;
            // Regular fees print no readings or usage, whatever their record holds in those
            // columns.
            const bool plain = regular(*rs, row);
            F1Book1->setSheetCell(r, 1, text(*rs, row, QStringLiteral("XMmc")));
            F1Book1->setSheetCell(r, 2, meterValue(text(*rs, row, QStringLiteral("bmc"))));
            F1Book1->setSheetCell(r, 3, plain ? QString() : number(*rs, row, QStringLiteral("SYDS")));
            F1Book1->setSheetCell(r, 4, plain ? QString() : number(*rs, row, QStringLiteral("BYDS")));
            F1Book1->setSheetCell(r, 5, plain ? QString() : meterValue(number(*rs, row, QStringLiteral("CL"))));
            F1Book1->setSheetCell(r, 6, feeprint::GetBZDJ(text(*rs, row, QStringLiteral("XMmc"))));
            F1Book1->setSheetCell(r, 7, number(*rs, row, QStringLiteral("FYJE")));
            F1Book1->setSheetCell(r, 8, number(*rs, row, QStringLiteral("HL")));
            F1Book1->setSheetCell(r, 9, text(*rs, row, QStringLiteral("JFXQ")));
            // The total stands under the amounts it adds up: the printed lines.
            if (const auto amount = feeprint::Decimal::fromVariant(rs->cell(row, rs->fieldIndex(QStringLiteral("FYJE")))))
                total = total + *amount;
        }
        F1Book1->setSheetCell(47, 7, total.toString());
        F1Book1->PrintSheet();
    });
}

void frmfydy::HZReport(const feeprint::Criteria &criteria)
{
    const ado::RecordsetPtr rs = feeprint::Sfymx(PrintKind::Summary, criteria);
    const int n = rs->rowCount();
    if (n == 0) {
        MsgBox(kNoRecords, vbInformation);
        return;
    }
    if (MsgBox(QStringLiteral("您确定要打印吗"), vbOKCancel + vbQuestion, windowTitle()) != vbOK)
        return;
    printAsOneJob(*F1Book1, QString(), vbInformation, [&] {
        ListSheets list;
        list.templatePath = reportTemplatePath(QStringLiteral("HZ.vts"));
        list.firstRow = 5;
        list.rowsPerSheet = kSummaryLines;
        list.records = n;
        list.writeSheet = [&](Workbook &book, int page, int pages) {
            book.setSheetCell(3, 1, printDate());
            book.setSheetCell(3, 9, QStringLiteral("第：") + QString::number(page) + QStringLiteral(" 页"));
            // The total is taken over the whole record set, not this sheet's rows, so it belongs
            // on the last sheet alone.
            if (page == pages)
                book.setSheetCell(37, 1, QStringLiteral("合计金额(￥)：") + feeprint::amountTotal(*rs).toString());
        };
        // Here row is the record's index in the whole set and r the sheet row it is written to;
        // the two must not be exchanged.
        list.writeRecord = [&](Workbook &book, int row, int r) {
            const bool plain = regular(*rs, row);
            book.setSheetCell(r, 1, text(*rs, row, QStringLiteral("GSMC")));
            book.setSheetCell(r, 2, text(*rs, row, QStringLiteral("SSYF")));
            book.setSheetCell(r, 3, text(*rs, row, QStringLiteral("XMmc")));
            book.setSheetCell(r, 4, meterValue(text(*rs, row, QStringLiteral("bmc"))));
            book.setSheetCell(r, 5, plain ? QString() : number(*rs, row, QStringLiteral("SYDS")));
            book.setSheetCell(r, 6, plain ? QString() : number(*rs, row, QStringLiteral("BYDS")));
            book.setSheetCell(r, 7, text(*rs, row, QStringLiteral("JFQK")));
            book.setSheetCell(r, 8, number(*rs, row, QStringLiteral("FYJE")));
            book.setSheetCell(r, 9, number(*rs, row, QStringLiteral("HL")));
            book.setSheetCell(r, 10, text(*rs, row, QStringLiteral("JFXQ")));
        };
        printListSheets(*F1Book1, list);
    });
}

} // namespace pelora
