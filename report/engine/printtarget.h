#pragma once
// The print target: what the engine draws on, in twips. The engine draws a
// page on a PageCanvas (current position, font, colour and line style, text
// measures, texts, lines and filled boxes) and hands the finished page to
// the object the caller gave as ObjPrint: the printer, which collects the
// sheets of one print job, or a picture box, which shows one page.
//
// ObjPrint is any QObject that implements PrintTarget, or one for which an
// adapter has been installed (the Preview control's page surface).

#include "report/engine/displaylist.h"

#include <QObject>
#include <functional>
#include <memory>

namespace vellium::engine {

// The print dialog's settings, as the common dialog carries them: flags in
// and out, the page numbers it offers and the range chosen.
struct PrintDialogData {
    int flags = 0;
    int minPage = 0;
    int maxPage = 0;
    int fromPage = 0;
    int toPage = 0;
    bool cancelError = true;
    bool printerDefault = true;
};

// Dialog flags the engine sets and reads.
enum PrintDialogFlags : int {
    pdPageNums = 0x2,
    pdNoSelection = 0x4,
    pdCollate = 0x10,
    pdHidePrintToFile = 0x100000,
};

class PrintTarget {
public:
    virtual ~PrintTarget();

    // The printer (its type name is "Printer") or a picture box.
    virtual bool isPrinter() const = 0;
    // ScaleWidth and ScaleHeight: the drawable page in twips.
    virtual QSizeF scaleSize() const = 0;

    // Picture box: shows a finished page (clear, draw, make visible).
    virtual void showPage(const DisplayPage &page);

    // Printer: how many printers are installed (Printers.Count).
    virtual int printerCount() const;
    // Printer: shows the print dialog; false when the user cancelled.
    virtual bool showPrinter(PrintDialogData &dialog);
    // Printer: one finished sheet of the current job; the next sheet
    // starts after it (StartNextPage).
    virtual void printPage(const DisplayPage &page);
    // Printer: ends the job and sends its sheets (EndPrintJob).
    virtual void endPrintJob();
    // Printer: drops the sheets of a job that failed.
    virtual void abortPrintJob();
};

// The target an object stands for: the object itself when it implements
// PrintTarget, else what an installed adapter makes of it; nullptr when
// neither.
std::shared_ptr<PrintTarget> printTargetOf(QObject *object);
using TargetAdapter = std::function<std::shared_ptr<PrintTarget>(QObject *)>;
void addTargetAdapter(TargetAdapter adapter);

// Tests and headless hosts answer the print dialog here; the printer asks
// the hook first when one is installed. Returns the old hook.
using PrintDialogHook = std::function<bool(PrintDialogData &)>;
PrintDialogHook setPrintDialogHook(PrintDialogHook hook);
const PrintDialogHook &printDialogHook();

// The drawing surface of one page: what the drawing steps know of the print
// target, with the current position and the text measures in twips.
class PageCanvas {
public:
    // Starts a new, empty page of the given drawable size (Cls).
    void begin(QSizeF size);
    DisplayPage take();
    const DisplayPage &page() const { return m_page; }

    double scaleWidth() const { return m_page.size.width(); }
    double scaleHeight() const { return m_page.size.height(); }

    double currentX = 0;
    double currentY = 0;
    QRgb foreColor = 0xff000000;
    int drawStyle = 0;

    void setFont(const FontSpec &font) { m_font = font; }
    const FontSpec &font() const { return m_font; }
    int textWidth(const QString &text) const { return TextMeasure::width(m_font, text); }
    int textHeight(const QString &text) const { return TextMeasure::height(m_font, text); }

    // Writes the text at the current position, then moves to the start of
    // the next line.
    void print(const QString &text);
    // A line, leaving the position at its end.
    void line(double x1, double y1, double x2, double y2);
    // A box filled with the foreground colour, leaving the position at its
    // second corner.
    void box(double x1, double y1, double x2, double y2);

private:
    DisplayPage m_page;
    FontSpec m_font;
};

} // namespace vellium::engine

Q_DECLARE_INTERFACE(vellium::engine::PrintTarget, "org.pelora.Vellium.PrintTarget")
