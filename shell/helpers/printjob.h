#pragma once
// A printout on the workbook as one print job: every sheet it prints is one
// document (on the printer, or one PDF), so a database or workbook failure
// half-way drops the whole job, and the busy pointer with it, before its
// description shows in a box of the given kind titled with the caption of
// the window that prints.

#include <QString>

#include <functional>

namespace platform {
class Workbook;
}

namespace pelora {

// The full path of a print template in ReportFiles beside the program.
QString reportTemplatePath(const QString &templateName);

// Returns whether the printout went out whole.
bool printAsOneJob(platform::Workbook &book, const QString &title, int boxKind, const std::function<void()> &printout);

// A list printed on its template, sheet after sheet, each sheet one page:
// `rowsPerSheet` records a sheet from row `firstRow` down, fewer on every
// sheet where grown rows would not let that many fit their page with the
// text at a readable size. `writeSheet` writes what a sheet holds besides
// its records (the print date, the page label with the sheet's number and
// the number of sheets, a total on the last); `writeRecord` writes record
// `record` (from 0) into sheet row `row`.
struct ListSheets {
    QString templatePath;
    int firstRow = 4;
    int rowsPerSheet = 29;
    int records = 0;
    std::function<void(platform::Workbook &book, int sheet, int sheets)> writeSheet;
    std::function<void(platform::Workbook &book, int record, int row)> writeRecord;
};

// Prints the list's sheets as pages of the job the caller runs; nothing for
// a list without records. Throws what the workbook throws.
void printListSheets(platform::Workbook &book, const ListSheets &list);

} // namespace pelora
