/*
 * Drives the preview window from first show to close. load() takes state, title and orientation
 * from the owner report, sizes the surface after the printer's paper or the built-in one, and
 * hands surface and report to the print engine; a timer then starts the first drawing, which
 * yields the page count. After that the toolbar, the page box and the zoom box act by setting
 * engine properties and asking for a page. The frame and the page are held in twips, and
 * applySurface() carries them to the widgets after a change. unload() releases engine and printer
 * once, whether the window is closed or destroyed.
 */
#include "report/preview/previewform.h"

#include "platform/com.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"
#include "platform/twips.h"
#include "report/common/errors.h"
#include "report/common/grpmain.h"
#include "report/controls/outputs.h"
#include "report/controls/picturebox.h"
#include "report/controls/systemprinter.h"
#include "report/engine/checked.h"
#include "report/engine/script.h"
#include "report/engine/vbconvert.h"
#include "report/model/enums.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

using platform::com::Dispatch;

namespace vellium {

namespace {

// The toolbar's buttons, by catalogue number; the blank entries keep room
// for the page box and the zoom box.
const char ButtonList[] = "103,|,106,|,107,|,101,,,,,,,109,104,,,,102,108";

// The gap in twips between the frame's edge and the page when a scroll bar stands at 0. The 600 in
// the scroll ranges is this margin counted on both sides.
constexpr int PageMargin = 300;
// The paper when no printer is installed.
constexpr int BareWidth = 11909, BareHeight = 16834;
// The scale that goes with the bare paper; for landscape both pairs are swapped together, so paper
// and scale must be changed as a pair.
constexpr int BareScaleWidth = 11150, BareScaleHeight = 16171;

// Rounds to whole twips first, because the platform conversion takes an int; zoomed sizes arrive
// here as fractions or rounded values. Across and down are kept apart since a screen may have
// different resolutions in the two directions.
int pxX(double twips) { return platform::twipsToPixelsX(int(std::lround(twips))); }
int pxY(double twips) { return platform::twipsToPixelsY(int(std::lround(twips))); }
int twX(int pixels) { return platform::pixelsToTwipsX(pixels); }
int twY(int pixels) { return platform::pixelsToTwipsY(pixels); }
QRect pixelsOf(const QRect &twips)
{
    // The size is converted by itself and not as the difference of two converted edges, so a page
    // keeps its pixel size wherever it is scrolled to.
    return QRect(pxX(twips.x()), pxY(twips.y()), pxX(twips.width()), pxY(twips.height()));
}

// Passes the surface, the printer and the report under the one type QObject *, so the engine's
// properties receive the same kind of value whichever class the object has.
QVariant objectValue(QObject *object) { return QVariant::fromValue<QObject *>(object); }

void hourglass()
{
    // Override cursors belong to QApplication; under a plain QCoreApplication, or with no
    // application object, the call does nothing.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void normalPointer()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Override cursors stack, one for each hourglass() call. All of them are popped here, so one
    // call ends the busy pointer however deep it was nested.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// The page box's whole text as a number; an empty or unreadable box reads
// as 0, as the Enter key reads an empty box.
double wholeNumber(const QString &text) { return engine::vb::numberFromText(text).value_or(0.0); }

// Takes the number the text begins with, where wholeNumber() asks for the text as a whole, and
// rounds it to the short that PageChange is given.
short pageOfText(const QString &text) { return engine::roundI16(engine::leadingNumber(text)); }

// A scroll range from 0 to `maximum`, which may lie below 0: the bar then
// runs the other way and its value 0 stays where it is.
void setScrollMaximum(QScrollBar *bar, short maximum)
{
    // Qt would turn a range of 0 to -200 into the single value 0, so the ends are sorted first and
    // the bar gets -200 to 0. A value outside the new range is clamped by Qt, which fires
    // valueChanged and moves the page.
    bar->setRange(qMin<int>(0, maximum), qMax<int>(0, maximum));
}

} // namespace

PreviewForm::PreviewForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Preview_Form"));
    // Closing destroys the window, so it must live on the heap, and a host must not use its
    // pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("报表预览"));
    setWindowIcon(iconResource(103));
    // The window is still hidden, so Qt holds the resize event back until the show; layoutWindow()
    // therefore does not run before the children below exist.
    setGeometry(pixelsOf(QRect(1230, 1050, 8220, 6525)));

    m_colAS = new QWidget(this);
    m_colAS->setObjectName(QStringLiteral("colAS"));
    m_colAS->setGeometry(pixelsOf(QRect(0, 0, 8220, 390)));
    m_toolbar = new platform::Toolbar(m_colAS);
    m_toolbar->setObjectName(QStringLiteral("tlbAS"));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setGeometry(pixelsOf(QRect(60, 30, 8100, 330)));
    // Has no parent to delete it, so the destructor does. load() fills it while building the
    // toolbar.
    m_images = new ImageList;

    m_txtPage = new QLineEdit(QStringLiteral("1"), m_toolbar);
    m_txtPage->setObjectName(QStringLiteral("TxtPage"));
    m_txtPage->installEventFilter(this);
    m_cboSize = new QComboBox(m_toolbar);
    m_cboSize->setObjectName(QStringLiteral("CboSize"));
    m_cboSize->addItems({QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("150%")});
    m_cboSize->setCurrentIndex(1);
    m_cboSize->installEventFilter(this);
    placeToolbarBoxes();

    m_picBox = new QWidget(this);
    m_picBox->setObjectName(QStringLiteral("PicBox"));
    // Without this the frame would let the window's own background through instead of the grey set
    // in its palette.
    m_picBox->setAutoFillBackground(true);
    QPalette frame = m_picBox->palette();
    frame.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    m_picBox->setPalette(frame);
    // Starting sizes only: layoutWindow() fits the frame to the window and load() gives the page
    // the size of the paper.
    m_frame = QRect(120, 600, 7545, 5295);
    m_surface = new PictureBox(m_picBox);
    m_surface->setObjectName(QStringLiteral("PreviewNew"));
    m_page = QRect(300, 330, 7245, 4965);

    m_hsb = new QScrollBar(Qt::Horizontal, this);
    m_hsb->setObjectName(QStringLiteral("HSB"));
    m_hsb->setSingleStep(100);
    m_hsb->setPageStep(1000);
    m_vsb = new QScrollBar(Qt::Vertical, this);
    m_vsb->setObjectName(QStringLiteral("VSB"));
    m_vsb->setSingleStep(100);
    m_vsb->setPageStep(1000);
    // The bar's value is the distance scrolled in twips: at 1000 the page's left edge stands at
    // 300 - 1000 = -700, outside the frame, which clips it.
    connect(m_hsb, &QScrollBar::valueChanged, this, [this](int value) {
        m_page.moveLeft(PageMargin - value);
        applySurface();
    });
    connect(m_vsb, &QScrollBar::valueChanged, this, [this](int value) {
        m_page.moveTop(PageMargin - value);
        applySurface();
    });

    m_tmrLoad = new QTimer(this);
    m_tmrLoad->setObjectName(QStringLiteral("TmrLoad"));
    // The timer repeats by nature; firstDrawing() stops it on its first tick and so makes it fire
    // once.
    m_tmrLoad->setInterval(1);
    connect(m_tmrLoad, &QTimer::timeout, this, [this] { showingErrors([this] { firstDrawing(); }); });

    connect(m_toolbar, &platform::Toolbar::ButtonClick, this, [this](int index) { clickButton(index); });
    // activated comes from a user's choice alone, so the setCurrentIndex() calls in this class do
    // not start another zoom.
    connect(m_cboSize, &QComboBox::activated, this, [this] { showingErrors([this] { zoomChosen(); }); });

    applySurface();
    // QRect::bottom() and right() are the last unit inside the rectangle, hence the + 1: with the
    // frame at 600 and 5295 high the bar starts at 5895.
    m_hsb->setGeometry(pixelsOf(QRect(m_frame.left(), m_frame.bottom() + 1, m_frame.width(), 285)));
    m_vsb->setGeometry(pixelsOf(QRect(m_frame.right() + 1, m_frame.top(), 285, 5265)));
}

PreviewForm::~PreviewForm()
{
    // Covers a window that is destroyed without having been closed; after a close the call returns
    // at once.
    unload();
    delete m_images;
}

// Must be set before the first show, since load() reads the report then. The pointer is guarded
// and does not own the report: it turns null when the report is destroyed.
void PreviewForm::setOwnerReport(QObject *report) { m_owner = report; }


// ---------------------------------------------------------------- loading

void PreviewForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events also come when a hidden window is shown again. The flag is set before load()
    // runs, so a load that fails is not repeated on the next show.
    if (m_loaded)
        return;
    m_loaded = true;
    showingErrors([this] { load(); });
}

void PreviewForm::load()
{
    hourglass();
    const Dispatch owner(m_owner.data());
    int state = owner.get(QStringLiteral("WindowState")).toInt();
    setWindowTitle(owner.get(QStringLiteral("ReportTitle")).toString());
    // 0 is turned into 2, so the window opens minimized for 1 and maximized for every other value,
    // also when the report gives no usable number.
    if (state == 0)
        state = 2;
    setWindowState(state == 1 ? Qt::WindowMinimized : Qt::WindowMaximized);

    m_surface->setForeColor(Qt::black);
    m_surface->setBackColor(Qt::white);
    BuildToolbar(QString::fromLatin1(ButtonList), *m_images, *m_toolbar);
    placeToolbarBoxes();

    const bool landscape = owner.get(QStringLiteral("PrintOrientation")).toBool();
    const int style = owner.get(QStringLiteral("PrintStyle")).toInt();
    if (!m_printer)
        m_printer = qobject_cast<SystemPrinter *>(makeOutput(OutputClass::SystemPrinter));
    // Without a printer object, or with one that lists no printers, the sizes come from the
    // built-in paper below and the print style plays no part.
    if (m_printer && m_printer->printerCount() > 0) {
        // Set before page() is asked, so that the measures read next can follow the orientation.
        m_printer->setOrientation(landscape ? 2 : 1);
        const PrinterPage paper = m_printer->page();
        // The report's style wins over the way the paper lies: wide paper is turned for RptLen,
        // tall paper for RptSide. Paper of 11909 by 16834 with RptSide gives a page of 16834 by
        // 11909, and the logical measures swap with it.
        const bool turnUp = paper.width > paper.height && style == int(vellium::PrinterStyle::RptLen);
        const bool turnSide = paper.height > paper.width && style == int(vellium::PrinterStyle::RptSide);
        if (turnUp || turnSide) {
            sizeSurface(paper.height, paper.width);
            m_surface->setScaleHeight(float(paper.logicalWidth));
            m_surface->setScaleWidth(float(paper.logicalHeight));
            // The printer takes the paper as the window shows it, so the
            // print comes out as the preview.
            m_printer->setOrientation(turnSide ? 2 : 1);
        } else {
            sizeSurface(paper.width, paper.height);
            m_surface->setScaleWidth(float(paper.logicalWidth));
            m_surface->setScaleHeight(float(paper.logicalHeight));
        }
    } else if (landscape) {
        sizeSurface(BareHeight, BareWidth);
        m_surface->setScaleWidth(BareScaleHeight);
        m_surface->setScaleHeight(BareScaleWidth);
    } else {
        sizeSurface(BareWidth, BareHeight);
        m_surface->setScaleWidth(BareScaleWidth);
        m_surface->setScaleHeight(BareScaleHeight);
    }
    // The resize event that came before this show reckoned the ranges with the constructor's page;
    // the paper's size is known only now.
    setScrollRanges();

    if (!m_print)
        m_print = makeOutput(OutputClass::ClsPrint);
    const Dispatch print(m_print);
    // Both properties must be set before the timer starts, because firstDrawing() calls RepPrint
    // without setting anything itself.
    print.set(QStringLiteral("ObjPrint"), objectValue(m_surface));
    print.set(QStringLiteral("RepNew"), objectValue(m_owner.data()));
    m_tmrLoad->start();
    normalPointer();
}

void PreviewForm::firstDrawing()
{
    hourglass();
    // Stopped before the drawing and not after it: should RepPrint let events run, or fail, the
    // tick would otherwise come again.
    m_tmrLoad->stop();
    const Dispatch print(m_print);
    print.call(QStringLiteral("RepPrint"));
    // Until this line the count is 0, so the next and last page buttons do nothing: page 1 is not
    // below 0.
    m_intPageCount = short(print.get(QStringLiteral("intMaxPage")).toInt());
    normalPointer();
}

// ---------------------------------------------------------------- toolbar

void PreviewForm::clickButton(int index)
{
    hourglass();
    showingErrors([&] {
        const Dispatch print(m_print);
        switch (index) {
        case Print:
            // The engine is pointed at the printer for the length of this call only. The surface
            // is put back on both ways out, since later page moves would otherwise go to the
            // printer; the error is passed on to showingErrors.
            print.set(QStringLiteral("ObjPrint"), objectValue(m_printer));
            try {
                print.call(QStringLiteral("CreatePrintForm"));
            } catch (...) {
                print.set(QStringLiteral("ObjPrint"), objectValue(m_surface));
                throw;
            }
            print.set(QStringLiteral("ObjPrint"), objectValue(m_surface));
            break;
        case Export:
            Dispatch(m_owner.data()).call(QStringLiteral("Export"));
            break;
        case Mail:
            Dispatch(m_owner.data()).call(QStringLiteral("Mail"));
            break;
        case Exit:
            // close() runs unload() at once, which deletes the engine, so nothing after it may use
            // `print`. The window itself is deleted later, once control is back in the event loop.
            close();
            break;
        case FirstPage:
            // The page box is the window's only record of the current page, so the page moves
            // start from its text and write the new number back before asking for the page.
            if (wholeNumber(m_txtPage->text()) > 1) {
                m_txtPage->setText(QStringLiteral("1"));
                pageChange(pageOfText(m_txtPage->text()));
            }
            break;
        case PreviousPage:
            if (const double page = wholeNumber(m_txtPage->text()); page > 1) {
                m_txtPage->setText(engine::vb::numberText(page - 1));
                pageChange(pageOfText(m_txtPage->text()));
            }
            break;
        case NextPage:
            // An empty box reads as 0, so on a report with pages this button leads to page 1. On
            // the last page the test fails and nothing is drawn again.
            if (const double page = wholeNumber(m_txtPage->text()); page < m_intPageCount) {
                m_txtPage->setText(engine::vb::numberText(page + 1));
                pageChange(pageOfText(m_txtPage->text()));
            }
            break;
        case LastPage:
            if (wholeNumber(m_txtPage->text()) < m_intPageCount) {
                m_txtPage->setText(QString::number(m_intPageCount));
                pageChange(pageOfText(m_txtPage->text()));
            }
            break;
        default:
            break;
        }
    });
    normalPointer();
}

void PreviewForm::pageChange(short page)
{
    // The engine brings its own copy into range; the box keeps what it shows.
    Dispatch(m_print).call(QStringLiteral("PageChange"), {QVariant::fromValue<short>(page)});
}

void PreviewForm::pageBoxEnter() { pageChange(pageOfText(m_txtPage->text())); }

// -------------------------------------------------------------------- zoom

void PreviewForm::zoomChosen()
{
    hourglass();
    if (m_cboSize->currentText().trimmed().isEmpty())
        m_cboSize->setCurrentIndex(1);
    // "150%" gives 150 and then 1.5. The exact comparisons below hold because 0.5, 1.0 and 1.5
    // have exact binary forms; any other factor falls back to 100%.
    double factor = engine::leadingNumber(m_cboSize->currentText()) / 100.0;
    if (factor != 0.5 && factor != 1.0 && factor != 1.5)
        factor = 1.0;
    const Dispatch print(m_print);
    // Set before the pageChange() at the end, so that the page is drawn anew with the new factor.
    print.set(QStringLiteral("DblSize"), factor);
    m_surface->hide();

    const bool landscape = Dispatch(m_owner.data()).get(QStringLiteral("PrintOrientation")).toBool();
    if (m_printer && m_printer->printerCount() > 0) {
        m_printer->setOrientation(landscape ? 2 : 1);
        const PrinterPage paper = m_printer->page();
        // Only the surface's size is multiplied; its scale stays that of the full paper, so
        // drawing coordinates mean the same place at each zoom. At 50% a paper 11909 wide becomes
        // 5955 twips.
        sizeSurface(paper.width * factor, paper.height * factor);
        m_surface->setScaleHeight(float(paper.logicalHeight));
        m_surface->setScaleWidth(float(paper.logicalWidth));
    } else if (landscape) {
        sizeSurface(BareHeight * factor, BareWidth * factor);
    } else {
        sizeSurface(BareWidth * factor, BareHeight * factor);
    }
    m_page.moveTop(PageMargin);
    m_page.moveLeft(factor >= 1 ? PageMargin : (m_frame.width() - m_page.width()) / 2);
    // What is left to scroll with a margin on both sides. A page of 5955 in a frame of 7545 gives
    // -990: it fits, and is centred at (7545 - 5955) / 2 = 795.
    const short across = engine::roundI16(m_page.width() - m_frame.width() + 600);
    if (across < 1) {
        // The range comes before the move: shrinking it may clamp the bar's value, and the
        // valueChanged handler would then put the page back at the margin.
        setScrollMaximum(m_hsb, 0);
        m_page.moveLeft((m_frame.width() - m_page.width()) / 2);
    } else {
        setScrollMaximum(m_hsb, across);
    }
    const short down = engine::roundI16(m_page.height() - m_frame.height() + 600);
    // Down the window a page that fits is not centred; it keeps the margin at the top.
    setScrollMaximum(m_vsb, down < 1 ? 0 : down);
    applySurface();
    pageChange(pageOfText(m_txtPage->text()));
    normalPointer();
}

// ---------------------------------------------------------------- geometry

void PreviewForm::sizeSurface(double width, double height)
{
    // Changes the size only; the page's place stays as the scroll bars or the layout left it.
    m_page.setSize(QSize(int(std::lround(width)), int(std::lround(height))));
    applySurface();
}

void PreviewForm::applySurface()
{
    // The surface is a child of the frame widget, so the page's rectangle counts from the frame's
    // corner and parts outside the frame are clipped.
    m_picBox->setGeometry(pixelsOf(m_frame));
    m_surface->setGeometry(pixelsOf(m_page));
}

void PreviewForm::setScrollRanges()
{
    // At the far end of the range the page's right edge stands one margin inside the frame. A page
    // that fits may give a negative number, which setScrollMaximum() takes as a range below 0,
    // where zoomChosen() cuts it to 0.
    setScrollMaximum(m_hsb, engine::roundI16(m_page.width() - m_frame.width() + 600));
    setScrollMaximum(m_vsb, engine::roundI16(m_page.height() - m_frame.height() + 600));
}

void PreviewForm::placeToolbarBoxes()
{
    m_txtPage->setGeometry(pixelsOf(QRect(4560, 8, 885, 315)));
    // load() calls this again after building the toolbar, so that the boxes lie above the new
    // buttons. The zoom box gets only its size here; layoutWindow() sets its place across.
    m_txtPage->raise();
    m_cboSize->resize(pxX(1215), pxY(315));
    m_cboSize->raise();
}

void PreviewForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showingErrors([this] { layoutWindow(); });
}

void PreviewForm::layoutWindow()
{
    // A minimized window has no useful size, so the last layout is kept.
    if (windowState() & Qt::WindowMinimized)
        return;
    const int width = twX(this->width());
    const int height = twY(this->height());
    m_colAS->setGeometry(0, 0, this->width(), pxY(390));
    m_toolbar->setGeometry(pxX(60), pxY(30), qMax(pxX(8100), this->width() - pxX(120)), pxY(330));
    // Leaves room for the toolbar above and the scroll bar below. In a window too small for that
    // the frame keeps its former height, as it would otherwise drop to 0 or less; the width
    // follows the same rule.
    if (height > 1200)
        m_frame.setHeight(height - 1200);
    if (width > 500)
        m_frame.setWidth(width - 500);
    m_frame.moveTo(50, 500);
    m_page.moveTo(PageMargin, PageMargin);
    applySurface();
    // The bars sit on the frame's outer edges and keep their own thickness, which is read back
    // from the widget in pixels.
    m_vsb->setGeometry(pixelsOf(QRect(m_frame.left() + m_frame.width(), m_frame.top(), twX(m_vsb->width()),
                                      m_frame.height())));
    m_hsb->setGeometry(pixelsOf(QRect(m_frame.left(), m_frame.top() + m_frame.height(), m_frame.width(),
                                      twY(m_hsb->height()))));
    setScrollRanges();
    const int zoomWidth = twX(m_cboSize->width());
    // With a zoom box 1215 wide the window must be wider than 8215 twips; the starting width of
    // 8220 just passes. In a narrower window the box is hidden.
    if (width - zoomWidth - 7000 > 0) {
        m_cboSize->move(pxX(width - zoomWidth - 500), m_cboSize->y());
        m_cboSize->show();
    } else {
        m_cboSize->hide();
    }
}

// ------------------------------------------------------------------ events

bool PreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtPage) {
        if (event->type() == QEvent::FocusIn) {
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, m_txtPage, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The key is consumed here, so the line edit does not handle Enter as well.
                showingErrors([this] { pageBoxEnter(); });
                return true;
            }
            // Let through by name, because the key carries a control character as its text and the
            // digit test below would swallow it.
            if (key->key() == Qt::Key_Delete)
                return false;
            const QString typed = key->text();
            // Keys without text, such as the arrows and Home, pass on to the line edit.
            if (!typed.isEmpty()) {
                for (const QChar c : typed) {
                    if (c < u'0' || c > u'9')
                        return true;
                }
            }
        }
    } else if (watched == m_cboSize) {
        // Keys and the wheel would step a closed list to another entry; swallowing them keeps the
        // zoom from changing that way.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
            || event->type() == QEvent::ShortcutOverride || event->type() == QEvent::Wheel)
            return true;
        if (event->type() == QEvent::FocusOut && m_cboSize->currentText().trimmed().isEmpty())
            m_cboSize->setCurrentIndex(1);
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewForm::closeEvent(QCloseEvent *event)
{
    // The close goes on even when the release reports an error.
    showingErrors([this] { unload(); });
    event->accept();
}

void PreviewForm::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Stopped first, since a tick after this would call an engine that is gone. The engine is
    // deleted while the surface it was given still exists; the report is only let go, not deleted.
    m_tmrLoad->stop();
    m_owner = nullptr;
    delete m_print;
    m_print = nullptr;
    delete m_printer;
    m_printer = nullptr;
    // The next print, preview or export of any control prepares anew; the
    // tables stay in the work database until a control ends.
    WorkTableList().clear();
}

namespace {
// Its construction at library load registers the maker under this output class. The maker passes
// no parent, so the window stands alone and ends itself on close.
const InstallAtLoad installed(OutputClass::PreviewForm, [] { return new PreviewForm; });
} // namespace

} // namespace vellium
