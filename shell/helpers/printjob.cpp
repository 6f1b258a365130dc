#include "shell/helpers/printjob.h"

#include "platform/ado.h"
#include "platform/msgbox.h"
#include "platform/program.h"
#include "platform/workbook.h"

#include <QDir>
#include <QVector>

#include <algorithm>
#include <optional>

using namespace platform;

namespace pelora {

QString reportTemplatePath(const QString &templateName)
{
    return QDir(programFolder()).filePath(QStringLiteral("ReportFiles/") + templateName);
}

bool printAsOneJob(Workbook &book, const QString &title, int boxKind, const std::function<void()> &printout)
{
    std::optional<QString> failure;
    {
        PrintJob job(book);
        try {
            printout();
            job.finish();
        } catch (const ado::Error &e) {
            failure = e.description();
        } catch (const WorkbookError &e) {
            failure = e.description();
        }
    }
    if (!failure)
        return true;
    MsgBox(*failure, boxKind, title);
    return false;
}

void printListSheets(Workbook &book, const ListSheets &list)
{
    const int n = list.records;
    const int most = std::max(1, list.rowsPerSheet);
    if (n <= 0)
        return;
    auto fill = [&](int first, int count, int sheet, int sheets) {
        book.LoadTemplate(list.templatePath);
        if (list.writeSheet)
            list.writeSheet(book, sheet, sheets);
        for (int k = 0; k < count; ++k)
            list.writeRecord(book, first + k, list.firstRow + k);
    };

    // As many records a sheet as the template holds while every sheet fits
    // its page: the count of sheets is known before the first is printed,
    // and each sheet is laid out once, for the check and the print alike.
    const int planned = n / most + (n % most != 0 ? 1 : 0);
    int record = 0;
    for (int sheet = 1; sheet <= planned; ++sheet) {
        const int count = std::min(most, n - record);
        fill(record, count, sheet, planned);
        if (book.printedPages() > 1)
            break;
        book.PrintSheet();
        record += count;
    }
    if (record == n)
        return;

    // Rows have grown: the sheets printed so far carry a count that no
    // longer holds. They keep their records; each further sheet takes the
    // most records that let it fit its page; then every sheet is printed
    // anew with the true count.
    book.DiscardJobPages();
    QVector<int> counts(record / most, most);
    while (record < n) {
        const int sheet = int(counts.size()) + 1;
        auto fits = [&](int count) {
            // The label as long as it can come: no more sheets than records.
            fill(record, count, sheet, record + count >= n ? sheet : n);
            return book.printedPages() == 1;
        };
        int count = std::min(most, n - record);
        // A template too long for a page without any record goes on over
        // pages whatever the count: fewer records would only make more
        // sheets.
        if (!fits(count) && fits(0)) {
            int good = 1, lo = 1, hi = count - 1;
            while (lo <= hi) {
                const int mid = (lo + hi) / 2;
                if (fits(mid)) {
                    good = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            count = good;
        }
        counts.append(count);
        record += count;
    }
    record = 0;
    for (int sheet = 1; sheet <= counts.size(); ++sheet) {
        fill(record, counts[sheet - 1], sheet, int(counts.size()));
        book.PrintSheet();
        record += counts[sheet - 1];
    }
}

} // namespace pelora
