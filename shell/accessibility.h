#pragma once
// What the keyboard and a screen reader need of the windows, given once a
// window is built rather than control by control in every layout.
//
// A screen reader names a control after its accessible name, else after a
// caption label whose buddy it is and that shares its parent. The layouts
// give every field its caption label as buddy, but a label often sits
// elsewhere (a frame, the tab page), the box that takes the keys of an
// editable list is the list's inner line edit, and a grid has no label at
// all. makeAccessible fills these gaps without overriding a name a window
// gave itself.

#include <QString>

class QLineEdit;
class QWidget;

namespace pelora {

// Names, once the window is built:
// - each caption label's buddy after the caption;
// - the editor inside each editable list after the list;
// - each grid after its caption label, else the frame holding it, else its
//   tab, else the window.
// Text boxes, from then on, show a text the program puts into them from its
// start (see showTextFromStart).
void makeAccessible(QWidget *window);

// The name a caption gives its field: without the mnemonic mark (a
// bracketed one whole), the blanks at either end and a closing colon, inner
// runs of blanks made one.
QString captionName(const QString &caption);

// A text the program puts into the box while the user is not typing in it
// shows from its first character: a long number reads from its leading
// digits, not as its tail.
void showTextFromStart(QLineEdit *box);

// A top-level window that assistive tools present as a dialog.
void presentAsDialog(QWidget *window);

// A password box that shows "*" for each character.
void showPasswordStars(QLineEdit *box);

} // namespace pelora
