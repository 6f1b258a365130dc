/*
 * Drives a layout engine, reached by member name, that draws report pages on a PictureBox inside a
 * scrolled frame. ReportPreview and ReportPrint hand the engine this control and a target and take
 * back the page count; the page moves and ChangePercent then ask that same engine to draw one page
 * again. Positions are reckoned in twips and become pixels only at the widget calls, and the
 * scroll bars count in twips too. Clear drops the engine together with the model, and the next use
 * makes a new one.
 */
#include "report/controls/preview.h"

#include "platform/twips.h"
#include "report/controls/outputs.h"
#include "report/controls/picturebox.h"
#include "report/controls/systemprinter.h"
#include "report/common/grpmain.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

using platform::com::Dispatch;
using platform::com::PropertyBag;

namespace vellium {

namespace {

// The stored settings, in the order they are read.
const char *const storedProperties[] = {
    "GridSource", "Font", "AutoPaper", "DataSource", "LeftMargin", "RightMargin", "TopMargin",
    "BottomMargin", "SysName", "DataMode", "ReportType", "DrawLine", "PrintOrientation",
};

constexpr int ScrollBarTwips = 255;
constexpr int PageMargin = 300;   // the page's distance from the frame's corner
constexpr int MaxScroll = 32767;

int pxX(double twips) { return platform::twipsToPixelsX(qRound(twips)); }
int pxY(double twips) { return platform::twipsToPixelsY(qRound(twips)); }
int twX(int pixels) { return platform::pixelsToTwipsX(pixels); }
int twY(int pixels) { return platform::pixelsToTwipsY(pixels); }

// To the nearest whole number, halves to the even one.
double roundHalfEven(double value) { return std::nearbyint(value); }

// A scroll range: from 0 to R, R capped; a maximum below the minimum is
// raised to it.
int scrollMaximum(double range)
{
    // The cap comes before the conversion to int: a range of 40000 gives 32767, one of -900 ends
    // as 0.
    const double capped = range > MaxScroll ? MaxScroll : roundHalfEven(range);
    return capped < 0 ? 0 : int(capped);
}

QVariant objectValue(QObject *object) { return QVariant::fromValue<QObject *>(object); }

} // namespace

Preview::Preview(QWidget *parent) : ReportControlBase(parent)
{
    m_picOut = new QWidget(this);
    m_picOut->setObjectName(QStringLiteral("PicOut"));
    m_picOut->setAutoFillBackground(true);
    QPalette frame = m_picOut->palette();
    frame.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    m_picOut->setPalette(frame);

    m_picIn = new PictureBox(m_picOut);
    m_picIn->setObjectName(QStringLiteral("PicIn"));

    m_hs1 = new QScrollBar(Qt::Horizontal, this);
    m_hs1->setObjectName(QStringLiteral("HS1"));
    m_hs1->setSingleStep(200);
    m_hs1->setPageStep(300);
    m_hs1->setFixedHeight(pxY(ScrollBarTwips));
    m_vs1 = new QScrollBar(Qt::Vertical, this);
    m_vs1->setObjectName(QStringLiteral("VS1"));
    m_vs1->setSingleStep(200);
    m_vs1->setPageStep(500);
    m_vs1->setFixedWidth(pxX(ScrollBarTwips));
    m_hs1->installEventFilter(this);
    m_vs1->installEventFilter(this);
    // A bar's value is the distance scrolled in twips: at 0 the page's left edge is 300 inside the
    // frame, at 1000 it is at -700. The other coordinate is read back from the widget and kept.
    connect(m_hs1, &QScrollBar::valueChanged, this,
            [this](int value) { placePicIn(PageMargin - value, twY(m_picIn->y())); });
    connect(m_vs1, &QScrollBar::valueChanged, this,
            [this](int value) { placePicIn(twX(m_picIn->x()), PageMargin - value); });

    const PageSize page = pageSize();
    // The surface needs its size before layoutSurface runs below, which works out the scroll
    // ranges from it.
    setPicInSize(page.width, page.height);
    m_picIn->setScaleWidth(float(page.logicalWidth));
    m_picIn->setScaleHeight(float(page.logicalHeight));
    m_picIn->setBackColor(Qt::white);
    m_picIn->setForeColor(Qt::black);
    createModel();
    m_repCurrentPage = 1;
    initProperties();
    layoutSurface();
}

Preview::~Preview()
{
    // The engine goes with the model, before the work database is cleared.
    delete m_engine;
    m_engine = nullptr;
    delete m_printer;
    m_printer = nullptr;
}

Preview::PageSize Preview::pageSize()
{
    // The page the printer prints on, so that the surface breaks where the
    // print does.
    const PrinterPage page = systemPrinterPage();
    return {page.width, page.height, page.logicalWidth, page.logicalHeight};
}

// Read back from whole pixels, so the result can differ a little from the twips that were asked
// for.
QRect Preview::picOutTwips() const
{
    const QRect g = m_picOut->geometry();
    return QRect(twX(g.x()), twY(g.y()), twX(g.width()), twY(g.height()));
}

QRect Preview::picInTwips() const
{
    const QRect g = m_picIn->geometry();
    return QRect(twX(g.x()), twY(g.y()), twX(g.width()), twY(g.height()));
}

void Preview::placePicIn(double left, double top)
{
    m_picIn->move(pxX(left), pxY(top));
}

void Preview::setPicInSize(double width, double height)
{
    m_picIn->resize(pxX(width), pxY(height));
}

// ---------------------------------------------------------------- properties

void Preview::setRepCurrentPage(short page)
{
    if (page < 1)
        page = 1;
    else if (page > m_reportPages)
        page = m_reportPages;
    m_repCurrentPage = page;
}

// ------------------------------------------------------------------ the page

QObject *Preview::engine()
{
    // One engine for the control's life: page moves and zoom work on the
    // layout of the last preview or print.
    if (!m_engine)
        m_engine = makeOutput(OutputClass::ClsPrint);
    return m_engine;
}

// Made at the first print and kept until the destructor; unlike the engine, it outlives Clear.
QObject *Preview::systemPrinter()
{
    if (!m_printer)
        m_printer = makeOutput(OutputClass::SystemPrinter);
    return m_printer;
}

void Preview::ReportPreview()
{
    // The engine takes the report and the target from these two properties, so both are set before
    // RepPrint, and the page count is read only after it.
    const Dispatch print(engine());
    print.set(QStringLiteral("RepNew"), objectValue(this));
    print.set(QStringLiteral("ObjPrint"), objectValue(m_picIn));
    print.call(QStringLiteral("RepPrint"));
    m_reportPages = short(print.get(QStringLiteral("intMaxPage")).toInt());
}

void Preview::ReportPrint()
{
    const Dispatch print(engine());
    print.set(QStringLiteral("RepNew"), objectValue(this));
    print.set(QStringLiteral("ObjPrint"), objectValue(systemPrinter()));
    print.call(QStringLiteral("RepPrint"));
    m_reportPages = short(print.get(QStringLiteral("intMaxPage")).toInt());
    // Later page moves draw on the surface again, not on the printer.
    print.set(QStringLiteral("ObjPrint"), objectValue(m_picIn));
}

void Preview::drawPage(short page)
{
    // Given as a short on purpose: a plain QVariant of the page would hold an int.
    Dispatch(engine()).call(QStringLiteral("PageChange"), {QVariant::fromValue<short>(page)});
}

void Preview::MoveFirstPage()
{
    if (m_repCurrentPage > 1) {
        m_repCurrentPage = 1;
        drawPage(1);
    }
}

void Preview::MoveLastPage()
{
    // The last page is asked of the engine and not taken from m_reportPages, which is 0 after a
    // load. With no preview or print so far, this call makes the engine.
    const short last = short(Dispatch(engine()).get(QStringLiteral("intMaxPage")).toInt());
    if (m_repCurrentPage < last) {
        m_repCurrentPage = last;
        drawPage(last);
    }
}

void Preview::MoveNextPage()
{
    const short last = short(Dispatch(engine()).get(QStringLiteral("intMaxPage")).toInt());
    if (m_repCurrentPage < last) {
        ++m_repCurrentPage;
        drawPage(m_repCurrentPage);
    }
}

void Preview::MovePreviousPage()
{
    if (m_repCurrentPage > 1) {
        --m_repCurrentPage;
        drawPage(m_repCurrentPage);
    }
}

void Preview::MovePage(short IntCurrentPage)
{
    const short last = short(Dispatch(engine()).get(QStringLiteral("intMaxPage")).toInt());
    // With 5 pages and page 2 shown, a request for 9 draws page 5; a second request for 9 then
    // draws nothing, as the page no longer changes.
    short page = IntCurrentPage;
    if (page < 1)
        page = 1;
    else if (page > last)
        page = last;
    if (page != m_repCurrentPage) {
        m_repCurrentPage = page;
        drawPage(page);
    }
}

void Preview::ChangePercent(vellium::PreviewSize IntPercent)
{
    // Any value but the 50 and 150 percent steps means full size. The engine gets the factor
    // before it draws, and drawPage comes last because sizePage hides the surface and changes its
    // size.
    double factor = 1.0;
    if (IntPercent == vellium::PreviewSize::Rpt50percent)
        factor = 0.5;
    else if (IntPercent == vellium::PreviewSize::Rpt150percent)
        factor = 1.5;
    Dispatch(engine()).set(QStringLiteral("DblSize"), factor);
    sizePage(factor);
    drawPage(m_repCurrentPage);
}

void Preview::Clear()
{
    releaseModel();
    // Deleted with the model it laid out, so that no later page move works on a released report.
    delete m_engine;
    m_engine = nullptr;
    WorkTableList().clear();

    const PageSize page = pageSize();
    setPicInSize(page.width, page.height);
    createModel();
    // releaseModel has dropped the font as well, so a default one takes its place.
    keepFont(StdFont::create());
    m_repCurrentPage = 1;
    sizePage(1.0);
}

// ------------------------------------------------------------------- surface

void Preview::sizePage(double factor)
{
    // Hidden until the engine next draws a page on it.
    m_picIn->hide();
    const PageSize page = pageSize();
    setPicInSize(page.width * factor, page.height * factor);
    // The logical size is not multiplied by the factor. At 0.5 the surface is half as wide but
    // still counts the same units across, which is what shrinks the drawing.
    m_picIn->setScaleWidth(float(page.logicalWidth));
    m_picIn->setScaleHeight(float(page.logicalHeight));
    placePicIn(PageMargin, PageMargin);

    const QRect out = picOutTwips();
    const QRect in = picInTwips();
    // The 600 is PageMargin on both sides. A page 12240 wide in a frame of 9000 scrolls by 3840,
    // which brings its right edge to 8700, 300 short of the frame's.
    const double across = qMin<double>(roundHalfEven(in.width() - out.width() + 600), MaxScroll);
    if (across >= 1) {
        m_hs1->setRange(0, int(across));
    } else {
        // The range goes before the move: narrowing it can drop the value to 0, and the
        // valueChanged handler then puts the page back at the margin. Centred afterwards, a page
        // of 6120 in a frame of 9000 stays at 1440.
        m_hs1->setRange(0, 0);
        placePicIn(int(roundHalfEven(out.width() - in.width())) / 2, twY(m_picIn->y()));
    }
    const double down = qMin<double>(roundHalfEven(in.height() - out.height() + 600), MaxScroll);
    m_vs1->setRange(0, down >= 1 ? int(down) : 0);
    m_hs1->setValue(0);
    m_vs1->setValue(0);
}

void Preview::layoutSurface()
{
    const int w = twX(width());
    const int h = twY(height());
    QRect out = picOutTwips();
    out.moveTo(0, 0);
    const int barWidth = twX(m_vs1->width());
    const int barHeight = twY(m_hs1->height());
    // A control too small for this keeps the frame's previous width: 300 twips less a bar of 255
    // leaves 45, which is not used. The height has its own limit.
    if (w - barWidth > 100)
        out.setWidth(w - barWidth);
    if (h - barHeight > 400)
        out.setHeight(h - barHeight);
    m_picOut->setGeometry(0, 0, pxX(out.width()), pxY(out.height()));
    // Taken again after the rounding to pixels, so the bars touch the frame where it really ends.
    out = picOutTwips();
    m_vs1->setGeometry(pxX(out.width()), 0, m_vs1->width(), pxY(out.height()));
    m_hs1->setGeometry(0, pxY(out.height()), pxX(out.width()), m_hs1->height());

    const QRect in = picInTwips();
    m_hs1->setRange(0, scrollMaximum(in.width() - out.width() + 600));
    m_vs1->setRange(0, scrollMaximum(in.height() - out.height() + 600));
    placePicIn(PageMargin, PageMargin);
    // Centred only when more than the two margins is left over: a frame of 15000 around a page of
    // 12240 has 2760 to spare and puts it at 1380. Unlike sizePage, this method centres downwards
    // too.
    if (out.width() - in.width() > 600) {
        placePicIn(int(roundHalfEven(out.width() - in.width())) / 2, twY(m_picIn->y()));
        m_hs1->setMaximum(0);
    }
    m_hs1->setValue(0);
    if (out.height() - in.height() > 600) {
        placePicIn(twX(m_picIn->x()), int(roundHalfEven(out.height() - in.height())) / 2);
        m_vs1->setMaximum(0);
    }
    m_vs1->setValue(0);
}

void Preview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize also scrolls the page back to its start.
    layoutSurface();
}

// While the page is hidden, as sizePage leaves it, the focus stays on the bar.
bool Preview::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll bars pass the keyboard on to the page.
    if ((watched == m_hs1 || watched == m_vs1) && event->type() == QEvent::FocusIn && m_picIn->isVisible())
        m_picIn->setFocus();
    return ReportControlBase::eventFilter(watched, event);
}

// ------------------------------------------------------------------ settings

void Preview::initProperties()
{
    // The shared settings do not include the font, so it is set separately below.
    initSharedProperties();
    m_reportPages = 1;
    m_repCurrentPage = 1;
    keepFont(StdFont::fromQFont(ambientFont()));
    // The surface's own font goes back to a default one.
    setFont(QFont());
}

void Preview::readProperties(PropertyBag &bag)
{
    for (const char *name : storedProperties)
        readShared(bag, QString::fromLatin1(name));
    // No page has been laid out for a loaded control yet.
    m_reportPages = 0;
}

void Preview::writeProperties(PropertyBag &bag)
{
    // The same list as in readProperties, so whatever is written is also read back. PrintStyle is
    // not on it and is not stored for this control.
    for (const char *name : storedProperties)
        writeShared(bag, QString::fromLatin1(name));
}

} // namespace vellium
