/*
 * Gives a report control that makes its output objects anew for each call: a preview window in
 * ReportPreview, an engine and a printer object in ReportPrint. Both calls first empty the list of
 * work tables, then hand this control to the new object by member name. The control's own settings
 * are checked where a range applies and announced to the container by the setters, while loading
 * assigns the members directly and announces nothing.
 */
#include "report/controls/report.h"

#include "platform/twips.h"
#include "report/controls/outputs.h"
#include "report/common/grpmain.h"

#include <QApplication>

#include <memory>

using platform::com::Dispatch;
using platform::com::PropertyBag;

namespace vellium {

namespace {

// The stored settings, in the order they are read.
const char *const storedProperties[] = {
    "GridSource", "Font", "AutoPaper", "ControlBox", "DataSource", "LeftMargin", "RightMargin",
    "TopMargin", "BottomMargin", "MDIChild", "ReportTitle", "SysName", "BorderStyle", "DataMode",
    "ReportType", "WindowState", "DrawLine", "PrintOrientation", "PrintStyle",
};

constexpr int ControlTwips = 480;

} // namespace

Report::Report(QWidget *parent) : ReportControlBase(parent)
{
    createModel();
    // Whatever size the container asks for, the placeholder keeps its own.
    setFixedSize(platform::twipsToPixels(ControlTwips, ControlTwips));
    // A virtual call made during construction, so this class's version runs and not one from a
    // further subclass.
    initProperties();
}

Report::~Report() = default;

void Report::setControlBox(bool box)
{
    m_controlBox = box;
    notify("ControlBox");
}

void Report::setMdiChild(bool child)
{
    m_mdiChild = child;
    notify("MDIChild");
}

void Report::setBorderStyle(vellium::BorderStyle style)
{
    // Tested before the assignment, so a refused value leaves the old style in place and the
    // container hears nothing.
    if (int(style) < 0 || int(style) > 5)
        raiseOutOfRange();
    m_borderStyle = style;
    notify("BorderStyle");
}

void Report::setReportTitle(const QString &title)
{
    m_reportTitle = title;
    notify("ReportTitle");
}

void Report::setWindowState(vellium::WindowState state)
{
    if (int(state) < 0 || int(state) > 2)
        raiseOutOfRange();
    m_windowState = state;
    notify("WindowState");
}

void Report::setPreviewStyle(vellium::PreviewStyle style)
{
    m_previewStyle = style;
    notify("PreviewStyle");
}

void Report::ReportPreview()
{
    WorkTableList().clear();
    // The smart pointer owns the window until it is released below, so an error while the link is
    // set or the window is shown modally still deletes it.
    std::unique_ptr<QObject> form(makeOutput(OutputClass::PreviewForm));
    Dispatch(form.get()).set(QStringLiteral("OwnerReport"), QVariant::fromValue<QObject *>(this));
    auto *window = qobject_cast<QWidget *>(form.get());
    if (m_previewStyle != vellium::PreviewStyle::modal) {
        // A modeless window keeps its link and ends itself when it closes.
        form.release();
        if (window)
            window->show();
        return;
    }
    // The window may already be destroyed when showModal returns. The guard is null then, and the
    // smart pointer has to let go or it would delete the window a second time.
    QPointer<QObject> guard(form.get());
    if (window)
        showModal(window);
    if (!guard) {
        form.release();
        return;
    }
    // The window still exists here; its link to this control is cut before the smart pointer
    // deletes it.
    Dispatch(form.get()).set(QStringLiteral("OwnerReport"), QVariant::fromValue<QObject *>(nullptr));
}

void Report::ReportPrint()
{
    WorkTableList().clear();
    // The busy pointer while the report is prepared and printed; the normal
    // one again on every way out.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Declared before the engine and the printer, so it is destroyed after them and the busy
    // pointer lasts until both are gone.
    struct NormalPointer {
        ~NormalPointer()
        {
            // Qt keeps a stack of override cursors and each restore removes one, so the loop
            // empties it, including any pushed during the printing.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        }
    } pointer;
    std::unique_ptr<QObject> engine(makeOutput(OutputClass::ClsPrint));
    std::unique_ptr<QObject> printer(makeOutput(OutputClass::SystemPrinter));
    const Dispatch print(engine.get());
    print.set(QStringLiteral("RepNew"), QVariant::fromValue<QObject *>(this));
    print.set(QStringLiteral("ObjPrint"), QVariant::fromValue<QObject *>(printer.get()));
    print.call(QStringLiteral("RepPrint"));
    // Locals go in reverse order, the printer before the engine, so the engine's links are cleared
    // while everything they point to still exists.
    print.set(QStringLiteral("RepNew"), QVariant::fromValue<QObject *>(nullptr));
    print.set(QStringLiteral("ObjPrint"), QVariant::fromValue<QObject *>(nullptr));
}

void Report::initProperties()
{
    // Covers neither the font nor this class's own settings, which follow.
    initSharedProperties();
    m_controlBox = true;
    m_mdiChild = false;
    m_reportTitle.clear();
    m_borderStyle = vellium::BorderStyle::RptFixedSingle;
    m_windowState = vellium::WindowState::RptNormal;
    m_previewStyle = vellium::PreviewStyle::modal;
    // A new control's font takes the platform's defaults.
    keepFont(StdFont::create());
}

void Report::readProperties(PropertyBag &bag)
{
    // This class's own settings are picked out by name and the rest go to the base. The defaults
    // here, in writeProperties and in initProperties are the same values and have to be changed
    // together.
    for (const char *name : storedProperties) {
        const QString key = QString::fromLatin1(name);
        if (key == u"ControlBox")
            m_controlBox = bag.read(key, true).toBool();
        else if (key == u"MDIChild")
            m_mdiChild = bag.read(key, false).toBool();
        else if (key == u"ReportTitle")
            m_reportTitle = bag.read(key, QString()).toString();
        else if (key == u"BorderStyle")
            m_borderStyle = vellium::BorderStyle(bag.read(key, int(vellium::BorderStyle::RptFixedSingle)).toInt());
        else if (key == u"WindowState")
            m_windowState = vellium::WindowState(bag.read(key, int(vellium::WindowState::RptNormal)).toInt());
        else
            readShared(bag, key);
    }
    // Not stored: a loaded control always starts with a modal preview.
    m_previewStyle = vellium::PreviewStyle::modal;
}

void Report::writeProperties(PropertyBag &bag)
{
    // The enumerations are written as plain ints, the form in which readProperties takes them
    // back.
    for (const char *name : storedProperties) {
        const QString key = QString::fromLatin1(name);
        if (key == u"ControlBox")
            bag.write(key, m_controlBox, true);
        else if (key == u"MDIChild")
            bag.write(key, m_mdiChild, false);
        else if (key == u"ReportTitle")
            bag.write(key, m_reportTitle, QString());
        else if (key == u"BorderStyle")
            bag.write(key, int(m_borderStyle), int(vellium::BorderStyle::RptFixedSingle));
        else if (key == u"WindowState")
            bag.write(key, int(m_windowState), int(vellium::WindowState::RptNormal));
        else
            writeShared(bag, key);
    }
}

} // namespace vellium
