#pragma once
// The invisible workbook a printing window keeps. The window loads a sheet
// template from ReportFiles, puts texts into cells by row and column (both
// from 1) and prints the sheet as one page to a printer or to a new PDF
// file: grown rows take the height of the empty rows below the last ones
// written, then the sheet shrinks as a whole, as far as its texts stay at
// 6 pt with its labels' words and its numbers whole; only a sheet too long
// for that goes on over further pages. The sheets printed within a print job (BeginJob ... EndJob, or a
// PrintJob object) are the pages of one document: one PDF file, one printer
// job. The template format is described in ReportFiles/README.md.
//
// Where a printout goes:
// - to PDF files when the environment variable PELORA_PRINT_DIR or the
//   setting print/pdfDir names a folder: every print outside a job, and
//   every job, writes one new file there,
//   "<template name>-<yyyyMMdd-HHmmss>-<nnn>.pdf" (the name of the job's
//   first sheet), never over an existing one and only once it is complete;
// - otherwise to the printer named by the setting print/printer, or to the
//   system's default printer when that setting is empty.
// Settings are those of organisation and application "Pelora".

#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>
#include <memory>
#include <stdexcept>

class QPainter;

namespace platform {

// Every failure of the workbook: a template that is missing, unreadable or
// wrong, a cell position that cannot exist, a printer or PDF file that fails.
// description() is a complete Chinese sentence for the window's message box.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString &description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

class Workbook : public QObject {
    Q_OBJECT
public:
    explicit Workbook(QObject *parent = nullptr);
    ~Workbook() override;

    // Replaces the whole sheet (layout, formats and texts) by the template
    // file. On failure the sheet stays as it was.
    void LoadTemplate(const QString &path);

    // The cell's current text; empty outside the sheet.
    QString SheetCell(int row, int col) const;
    // Sets the cell's text and keeps its template format. A cell beyond the
    // template's last row enlarges the sheet by rows in the format of the
    // template's last row (its height, borders, alignment and merges), a
    // cell beyond its last column by plain columns; rows and columns start
    // at 1.
    void setSheetCell(int row, int col, const QString &text);

    // Print the sheet with its current contents. Neither shows a dialog;
    // PrintSheetDirect takes the argument the windows pass (false) and
    // prints alike whatever it is.
    void PrintSheet();
    void PrintSheetDirect(bool showDialog);

    // The pages the sheet takes on its template's paper: 1 wherever its
    // texts fit one page at 6 pt or more. A list puts fewer rows on a sheet
    // that would take more.
    int printedPages() const;

    // Draws the sheet as its page would print, paper included, fitted into
    // `target` of the painter: a window that shows the page before it is
    // printed.
    void renderSheet(QPainter &painter, const QRectF &target) const;

    // Where each shown text of the sheet goes when it is printed on the
    // template's paper: its page within the sheet (from 0; a text of the
    // rows a template repeats stands on every page), its cell (the whole
    // merged cell, with the empty cells a template's label runs on into) in
    // points from the paper's top-left corner, the size it is printed at, in
    // points, and the lines it is broken into. A text is shrunk to fit its
    // cell down to a smallest legible size, then wrapped (a single number,
    // date or time only where its column is too narrow for it at that size;
    // a template's label only at its blanks); a text that still needs more
    // room makes its row taller.
    struct PrintedText {
        int row = 0, col = 0, page = 0;
        QRectF cell;
        double points = 0;
        int lines = 0;
    };
    QVector<PrintedText> printedTexts() const;

    // A print job. Sheets printed after BeginJob are pages of one document
    // that EndJob completes (a job without pages writes nothing); AbortJob
    // drops it, with nothing written and the printer job cancelled. Jobs
    // nest: only the outermost EndJob completes the document. EndJob throws
    // WorkbookError when the document cannot be completed. The busy pointer
    // shows from the outermost BeginJob until the job ends either way. The
    // texts a job lays out are kept for its sheets until it ends, then let
    // go (after a print outside a job, at its end).
    void BeginJob();
    void EndJob();
    void AbortJob();
    // Drops the pages printed so far within the job, which goes on: its
    // next sheet starts the document anew (a list whose page count turns
    // out other than it first counted prints its pages again).
    void DiscardJobPages();

    // The PDF file the last print or job wrote; empty when it went to a
    // printer.
    QString lastOutputFile() const { return m_lastOutputFile; }

    struct Sheet;  // the loaded sheet; defined and used only in workbook.cpp
    struct Layout; // where the sheet's texts, rows and pages go; likewise

private:
    class Document;
    void print();
    static void restoreCursor();

    std::unique_ptr<Sheet> m_sheet;
    std::unique_ptr<Document> m_job;
    int m_jobDepth = 0;
    QString m_lastOutputFile;
};

// A job for a scope: begun on construction, completed by finish(), and
// dropped when the scope is left without it (an error on the way).
class PrintJob {
public:
    explicit PrintJob(Workbook &workbook);
    ~PrintJob();
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;
    void finish();

private:
    Workbook &m_workbook;
    bool m_finished = false;
};

} // namespace platform
