#pragma once
// What binds the engine to the controls: the system printer as the engine's
// print target, the Preview control's page surface as one, and the typed
// view of a control's report that the engine reads. A print job goes to the printer the
// program's settings name (or the system's default), or, when the
// environment variable PELORA_PRINT_DIR or the setting print/pdfDir names a
// folder, into one new PDF file there per job.

#include "report/engine/printtarget.h"

#include <QList>
#include <QObject>

#include <memory>

class QPrinter;

namespace vellium {

// The sheet a print job is printed on and its drawable part, in twips: the
// chosen printer's page, A4 with the margins of a common printer when jobs
// go to PDF files, and the same A4 page when there is no printer at all.
// The Preview control's surface takes the same page, so what it shows
// breaks where the print does.
struct PrinterPage {
    double width = 0, height = 0;               // the sheet
    double logicalWidth = 0, logicalHeight = 0; // the drawable part
    double left = 0, top = 0;                   // where the drawable part begins
};
PrinterPage systemPrinterPage();

class SystemPrinter : public QObject, public engine::PrintTarget {
    Q_OBJECT
    Q_INTERFACES(vellium::engine::PrintTarget)

public:
    explicit SystemPrinter(QObject *parent = nullptr);
    ~SystemPrinter() override;

    bool isPrinter() const override { return true; }
    QSizeF scaleSize() const override;
    int printerCount() const override;
    bool showPrinter(engine::PrintDialogData &dialog) override;
    void printPage(const engine::DisplayPage &page) override;
    void endPrintJob() override;
    void abortPrintJob() override;

    // The PDF file the last job wrote; empty when it went to a printer.
    QString lastOutputFile() const { return m_lastOutputFile; }

    // The paper's orientation: 1 upright, 2 landscape. PDF jobs turn their
    // A4 sheet with it.
    int orientation() const;
    void setOrientation(int orientation);
    // The sheet and its drawable part in the current orientation.
    PrinterPage page() const;

private:
    QPrinter *printer() const;

    mutable std::unique_ptr<QPrinter> m_printer;
    QList<engine::DisplayPage> m_pages;
    QString m_lastOutputFile;
    int m_orientation = 1;
};

// Installs, at library load, the makers of the print object and the
// printer, the engine's view of the controls and the page surface's adapter.
void installPrintTargets();

} // namespace vellium
