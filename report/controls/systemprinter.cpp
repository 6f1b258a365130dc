/*
 * Carries finished report pages to paper, to a PDF file or onto the preview surface, and gives the
 * engine its view of a control's properties. At load, installPrintTargets registers the makers,
 * the model resolver and the surface adapter through which the engine reaches the classes here.
 * SystemPrinter gathers pages in printPage and puts nothing out until endPrintJob; abortPrintJob
 * drops them. The folder from engine::pdfFolder() is asked for anew at each step and, when not
 * empty, takes the printer's place, so page measures, dialog and output all branch on it.
 */
#include "report/controls/systemprinter.h"

#include "report/common/errors.h"
#include "report/controls/outputs.h"
#include "report/controls/picturebox.h"
#include "report/controls/reportcontrol.h"
#include "report/engine/clsprint.h"
#include "report/engine/reportmodel.h"
#include "report/engine/pdfjob.h"

#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>

#include <cmath>

namespace vellium {

namespace {

using engine::PrintDialogData;

// A4, the paper of the office's printouts, with the drawable part a common
// printer leaves on it.
constexpr double A4Width = 11906;
constexpr double A4Height = 16838;
constexpr double A4DrawableWidth = 11150;
constexpr double A4DrawableHeight = 16171;

// A printer named in the settings is looked up by that name alone: if none matches, the result is
// null and the default is not tried. Without a name the default printer is taken, then the first
// one listed. Callers must cope with a null result.
QPrinterInfo chosenPrinter()
{
    const QString wanted = QSettings(QStringLiteral("Pelora"), QStringLiteral("Pelora"))
                               .value(QStringLiteral("print/printer"))
                               .toString();
    if (!wanted.isEmpty())
        return QPrinterInfo::printerInfo(wanted);
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty())
            info = all.first();
    }
    return info;
}

[[noreturn]] void printFailed()
{
    // The cast turns the unsigned constant into the negative int -2147467259, the number the error
    // carries.
    throw VelliumError(int(0x80004005), QStringLiteral("打印失败：打印机出错。"));
}

// The Preview control's page: the engine's page scaled onto its kept
// drawing, whose logical size is the printed page's.
class PictureBoxTarget : public engine::PrintTarget {
public:
    explicit PictureBoxTarget(PictureBox *box) : m_box(box) {}
    bool isPrinter() const override { return false; }
    QSizeF scaleSize() const override
    {
        // A box that has been deleted measures as an empty size.
        return m_box ? QSizeF(m_box->scaleWidth(), m_box->scaleHeight()) : QSizeF();
    }
    void showPage(const engine::DisplayPage &page) override
    {
        if (!m_box)
            return;
        QImage &canvas = m_box->canvas();
        // The drawing is remade only when its size differs from the box's, and a box with no area
        // keeps the old one. A new QImage starts with undefined pixels, so the fill below must
        // come before painting.
        if (canvas.size() != m_box->size() && !m_box->size().isEmpty())
            canvas = QImage(m_box->size(), QImage::Format_RGB32);
        m_box->Cls();
        if (!canvas.isNull()) {
            canvas.fill(m_box->backColor());
            // The painter is confined to this block so that it has let go of the canvas before the
            // box is asked to repaint.
            QPainter painter(&canvas);
            engine::paintPage(painter, page, QRectF(QPointF(0, 0), QSizeF(canvas.size())));
        }
        m_box->update();
        m_box->show();
    }

private:
    QPointer<PictureBox> m_box;
};

// The engine's view of a Report or Preview control.
class ControlModel : public engine::ReportModel {
public:
    explicit ControlModel(ReportControlBase *control) : m_control(control) {}
    // Each value is read from the control at the moment of the call, so a property changed between
    // two calls shows in the second.
    DataMode dataMode() const override { return c()->dataMode(); }
    QString dataSource() const override { return c()->dataSource(); }
    QVariant dbConnect() const override { return c()->dbConnect(); }
    QObject *gridSource() const override { return c()->gridSource(); }
    StdFont *reportFont() const override { return c()->reportFont(); }
    float leftMargin() const override { return c()->leftMargin(); }
    float rightMargin() const override { return c()->rightMargin(); }
    float topMargin() const override { return c()->topMargin(); }
    float bottomMargin() const override { return c()->bottomMargin(); }
    bool drawLine() const override { return c()->drawLine(); }
    bool autoPaper() const override { return c()->autoPaper(); }
    bool repFootChange() const override { return c()->repFootChange(); }
    ClsRptHD *reportHeader() const override { return c()->reportHeader(); }
    ClsPgHD *pageHeader() const override { return c()->pageHeader(); }
    ClsDetail *detail() const override { return c()->detail(); }
    ClsPgFT *pageFooter() const override { return c()->pageFooter(); }
    ClsRptFT *reportFooter() const override { return c()->reportFooter(); }
    ClsFaxPgFT *faxPageFooter() const override { return c()->faxPageFooter(); }
    CltGroups *groups() const override { return c()->groups(); }

private:
    ReportControlBase *c() const
    {
        // Every getter above passes through here, so a control deleted while its model is still
        // held raises an error instead of being read through a dangling pointer.
        if (!m_control)
            throw VelliumError(platform::com::errObjectNotSet,
                               platform::com::errorDescription(platform::com::errObjectNotSet));
        return m_control.data();
    }
    QPointer<ReportControlBase> m_control;
};

// A printer's sheet and printable area in twips.
PrinterPage pageOf(const QPageLayout &layout)
{
    const QRectF full = layout.fullRectPoints();
    const QRectF printable = layout.paintRectPoints();
    // 20 twips to the point.
    PrinterPage page;
    // A sheet 595 points wide comes out as 11900 twips. The printable rectangle is placed on the
    // sheet, so its left and top are the margins.
    page.width = full.width() * 20;
    page.height = full.height() * 20;
    page.logicalWidth = printable.width() * 20;
    page.logicalHeight = printable.height() * 20;
    page.left = printable.left() * 20;
    page.top = printable.top() * 20;
    return page;
}

} // namespace

SystemPrinter::SystemPrinter(QObject *parent) : QObject(parent)
{
    // The print target is told apart by this name.
    setObjectName(QStringLiteral("Printer"));
}

// Defined here, where QPrinter is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
SystemPrinter::~SystemPrinter() = default;

QPrinter *SystemPrinter::printer() const
{
    // Made on first use and then kept, so a printer chosen in the settings later does not change
    // this object. A null choice leaves the pick to QPrinter itself.
    if (!m_printer) {
        const QPrinterInfo info = chosenPrinter();
        m_printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                  : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    return m_printer.get();
}

PrinterPage systemPrinterPage()
{
    PrinterPage page;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (!engine::pdfFolder().isEmpty() || printers.isEmpty()) {
        page.width = engine::pdfFolder().isEmpty() ? 11909 : A4Width;
        page.height = engine::pdfFolder().isEmpty() ? 16834 : A4Height;
        page.logicalWidth = A4DrawableWidth;
        page.logicalHeight = A4DrawableHeight;
        // Centres the drawable part on the sheet: (11906 - 11150) / 2 gives 378 at the left, and
        // (16838 - 16171) / 2 = 333.5 is rounded down to 333 at the top.
        page.left = std::floor((A4Width - A4DrawableWidth) / 2);
        page.top = std::floor((A4Height - A4DrawableHeight) / 2);
        return page;
    }
    const QPrinterInfo info = chosenPrinter();
    // The list is known not to be empty here, so its first printer can stand in when the settings
    // name one that is not found.
    QPrinter printer(info.isNull() ? printers.first() : info, QPrinter::HighResolution);
    return pageOf(printer.pageLayout());
}

int SystemPrinter::orientation() const { return m_orientation; }

void SystemPrinter::setOrientation(int orientation)
{
    // Any value other than 2 counts as upright, so 0 or 7 is kept as 1.
    m_orientation = orientation == 2 ? 2 : 1;
    if (engine::pdfFolder().isEmpty())
        printer()->setPageOrientation(m_orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

PrinterPage SystemPrinter::page() const
{
    if (!engine::pdfFolder().isEmpty() || QPrinterInfo::availablePrinters().isEmpty()) {
        PrinterPage page = systemPrinterPage();
        // The fixed A4 page is always upright, so landscape swaps each pair: the sheet becomes
        // 16838 by 11906, with the drawable part starting at 378 from the top and 333 from the
        // left. A real printer's layout already carries the orientation.
        if (m_orientation == 2) {
            std::swap(page.width, page.height);
            std::swap(page.logicalWidth, page.logicalHeight);
            std::swap(page.left, page.top);
        }
        return page;
    }
    return pageOf(printer()->pageLayout());
}

QSizeF SystemPrinter::scaleSize() const
{
    const PrinterPage sheet = page();
    return QSizeF(sheet.logicalWidth, sheet.logicalHeight);
}

int SystemPrinter::printerCount() const
{
    // The PDF folder counts as one printer, even on a machine that has none.
    if (!engine::pdfFolder().isEmpty())
        return 1;
    return int(QPrinterInfo::availablePrinters().size());
}

bool SystemPrinter::showPrinter(PrintDialogData &dialog)
{
    // An installed hook answers in place of both the PDF branch and the real dialog.
    if (const engine::PrintDialogHook &hook = engine::printDialogHook())
        return hook(dialog);
    if (!engine::pdfFolder().isEmpty()) {
        // Output to files runs without a display: every page of the job.
        dialog.flags = engine::pdHidePrintToFile | engine::pdNoSelection;
        return true;
    }
    QPrintDialog box(printer());
    box.setMinMax(dialog.minPage, dialog.maxPage);
    box.setOption(QAbstractPrintDialog::PrintToFile, !(dialog.flags & engine::pdHidePrintToFile));
    box.setOption(QAbstractPrintDialog::PrintSelection, !(dialog.flags & engine::pdNoSelection));
    box.setOption(QAbstractPrintDialog::PrintPageRange, true);
    box.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (box.exec() != QDialog::Accepted)
        return false;
    // Both bits are cleared first and set again only from the user's answer. The page numbers are
    // written back only for a range; otherwise the caller's values stay.
    int flags = dialog.flags & ~(engine::pdPageNums | engine::pdCollate);
    switch (printer()->printRange()) {
    case QPrinter::AllPages:
        break;
    case QPrinter::PageRange:
        flags |= engine::pdPageNums;
        dialog.fromPage = printer()->fromPage();
        dialog.toPage = printer()->toPage();
        break;
    default:
        // A selection or the current page: choices the report does not offer.
        flags |= 0x1;
        break;
    }
    if (printer()->collateCopies())
        flags |= engine::pdCollate;
    dialog.flags = flags;
    return true;
}

void SystemPrinter::printPage(const engine::DisplayPage &page)
{
    m_pages.append(page);
}

void SystemPrinter::abortPrintJob()
{
    m_pages.clear();
}

void SystemPrinter::endPrintJob()
{
    // The pages are taken out before any output, so a job that fails part way leaves nothing
    // behind for the next one.
    const QList<engine::DisplayPage> pages = std::move(m_pages);
    m_pages.clear();
    m_lastOutputFile.clear();
    if (pages.isEmpty())
        return;
    const QString folder = engine::pdfFolder();
    if (!folder.isEmpty()) {
        const PrinterPage page = this->page();
        m_lastOutputFile = engine::writePdf(pages, folder, QStringLiteral("report"), QSizeF(page.width, page.height),
                                            QPointF(page.left, page.top));
        return;
    }
    QPrinter *p = printer();
    p->setDocName(QStringLiteral("report"));
    QPainter painter;
    if (!painter.begin(p))
        printFailed();
    // Turns twips into printer dots: at 600 dpi the factor is 600 / 1440, so a page 11150 twips
    // wide covers about 4646 dots.
    const double perTwip = p->resolution() / 1440.0;
    for (int i = 0; i < pages.size(); ++i) {
        // Beginning the painter already opened the first sheet, so three pages ask for only two
        // new ones.
        if (i > 0 && !p->newPage())
            printFailed();
        const engine::DisplayPage &page = pages.at(i);
        engine::paintPage(painter, page, QRectF(0, 0, page.size.width() * perTwip, page.size.height() * perTwip));
    }
    // Some failures show only when the job is closed, so both the result of end and the printer's
    // state are checked.
    if (!painter.end() || p->printerState() == QPrinter::Error)
        printFailed();
}

void installPrintTargets()
{
    setOutputMaker(OutputClass::ClsPrint, [] { return new engine::ClsPrint; });
    // An object that is not a report control yields an empty pointer, and the adapter below does
    // the same for anything but a PictureBox.
    engine::setReportModelResolver([](QObject *object) -> std::shared_ptr<engine::ReportModel> {
        if (auto *control = qobject_cast<ReportControlBase *>(object))
            return std::make_shared<ControlModel>(control);
        return {};
    });
    setOutputMaker(OutputClass::SystemPrinter, [] { return new SystemPrinter; });
    engine::addTargetAdapter([](QObject *object) -> std::shared_ptr<engine::PrintTarget> {
        if (auto *box = qobject_cast<PictureBox *>(object))
            return std::make_shared<PictureBoxTarget>(box);
        return {};
    });
}

namespace {
const InstallAtLoad installed(installPrintTargets);
} // namespace

} // namespace vellium
