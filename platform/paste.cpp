#include "platform/paste.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

namespace platform {

namespace {
std::function<QString()> g_selectionHook;
} // namespace

bool middleButtonPastes()
{
    return g_selectionHook || QGuiApplication::clipboard()->supportsSelection();
}

QString selectionText()
{
    if (g_selectionHook)
        return g_selectionHook();
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
}

void setSelectionHook(std::function<QString()> hook)
{
    g_selectionHook = std::move(hook);
}

QAction *pasteAction(const QMenu *menu)
{
    if (!menu)
        return nullptr;
    // A multi-line box names its entries; a line edit's entry is known by
    // its text, in whatever language the toolkit speaks.
    const QString lineEditPaste = QLineEdit::tr("&Paste");
    for (QAction *a : menu->actions()) {
        if (a->objectName() == u"edit-paste")
            return a;
        if (a->text().section(u'\t', 0, 0) == lineEditPaste)
            return a;
    }
    return nullptr;
}

} // namespace platform
