#pragma once
// Text that reaches a box or a grid cell without a typed key: the X
// selection that the middle button pastes, and the Paste entry of a text
// box's own menu. The key filters take these routes over, so that what
// arrives by them is judged as typed keys are.

#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace platform {

// Whether the middle button pastes on this desktop (the X selection).
bool middleButtonPastes();
// The X selection's text; empty where the desktop keeps none.
QString selectionText();
// Tests play a desktop that keeps a selection; an empty hook restores the
// desktop's own.
void setSelectionHook(std::function<QString()> hook);

// The Paste entry of a text box's or cell editor's standard menu; null
// when it offers none (a read-only box).
QAction *pasteAction(const QMenu *menu);

} // namespace platform
