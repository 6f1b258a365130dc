/*
 * Connects the engine to whatever it draws on. A QObject is turned into a print target directly or
 * through the installed adapters, and the canvas records texts, lines and boxes as display items
 * of one page, which the caller takes and hands to a target. The adapters and the dialog hook are
 * shared by the whole program and kept in function statics.
 */
#include "report/engine/printtarget.h"

#include <QList>

namespace vellium::engine {

PrintTarget::~PrintTarget() = default;
void PrintTarget::showPage(const DisplayPage &) {}
int PrintTarget::printerCount() const { return 0; }
bool PrintTarget::showPrinter(PrintDialogData &) { return false; }
void PrintTarget::printPage(const DisplayPage &) {}
void PrintTarget::endPrintJob() {}
void PrintTarget::abortPrintJob() {}

namespace {

QList<TargetAdapter> &adapters()
{
    // Built at the first call, so adapters can be added from static initialisers in whatever order
    // these run.
    static QList<TargetAdapter> list;
    return list;
}

PrintDialogHook &dialogHook()
{
    static PrintDialogHook hook;
    return hook;
}

} // namespace

std::shared_ptr<PrintTarget> printTargetOf(QObject *object)
{
    if (!object)
        return {};
    if (auto *target = qobject_cast<PrintTarget *>(object))
        // The object's owner keeps it; the engine only borrows it.
        return std::shared_ptr<PrintTarget>(target, [](PrintTarget *) {});
    // Adapters are asked in the order they were added and the first that gives a target wins.
    for (const TargetAdapter &adapter : adapters())
        if (auto target = adapter(object))
            return target;
    return {};
}

void addTargetAdapter(TargetAdapter adapter)
{
    adapters().append(std::move(adapter));
}

PrintDialogHook setPrintDialogHook(PrintDialogHook hook)
{
    PrintDialogHook old = std::move(dialogHook());
    dialogHook() = std::move(hook);
    return old;
}

const PrintDialogHook &printDialogHook() { return dialogHook(); }

void PageCanvas::begin(QSizeF size)
{
    // The font stays as set before; position, colour and line style go back to their defaults.
    m_page = DisplayPage();
    m_page.size = size;
    currentX = currentY = 0;
    foreColor = 0xff000000;
    drawStyle = 0;
}

DisplayPage PageCanvas::take()
{
    // An empty page of the same size stays behind, so the scale measures remain valid after the
    // page is taken.
    DisplayPage out = std::move(m_page);
    m_page = DisplayPage();
    m_page.size = out.size;
    return out;
}

void PageCanvas::print(const QString &text)
{
    // Blanks leave no mark (the target paints no text background), so
    // they move the position and are not kept.
    if (!text.trimmed().isEmpty()) {
        DisplayItem item;
        item.kind = DisplayItem::Text;
        item.x1 = currentX;
        item.y1 = currentY;
        item.text = text;
        item.font = m_page.fontIndex(m_font);
        item.color = foreColor;
        m_page.items.append(std::move(item));
    }
    currentX = 0;
    currentY += textHeight(text);
}

void PageCanvas::line(double x1, double y1, double x2, double y2)
{
    DisplayItem item;
    item.kind = DisplayItem::Line;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.color = foreColor;
    item.style = drawStyle;
    m_page.items.append(item);
    currentX = x2;
    currentY = y2;
}

void PageCanvas::box(double x1, double y1, double x2, double y2)
{
    DisplayItem item;
    item.kind = DisplayItem::Box;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    // No line style is stored: a box is filled, so drawStyle has no effect on it.
    item.color = foreColor;
    m_page.items.append(item);
    currentX = x2;
    currentY = y2;
}

} // namespace vellium::engine
