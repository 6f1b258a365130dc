#pragma once
// The input and locking rules of a window's boxes, shared by the field
// tables and the data windows: the locked and open colours, locking a set
// of fields, choose-only and free-text lists, and typing limits.

#include <QColor>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace pelora {

// The background of a field that takes no input (&HE0E0E0).
QColor lockedFieldColour();
// The background of a field open for input: the system's window colour.
QColor openFieldColour();

// Field locking. Mode 0: the coloured fields turn grey and, with the plain
// ones (date pickers), are disabled. Mode 1: the window colour, enabled,
// and the focus on `first`.
void lockFields(int mode, const QList<QWidget *> &coloured, const QList<QWidget *> &plain = {},
                QWidget *first = nullptr);
// A drop-down list whose text only changes by choosing an entry: every
// typed key is refused. The program may still show any text in it.
void makeChooseOnly(QComboBox *box);
void setChoiceText(QComboBox *box, const QString &text);
// An editable list with the free-text key filter.
void useListKeyText(QComboBox *box);
// An editable list whose activated signal (its Click) means a choice from
// the list only: typing a text the list holds and leaving the box is no
// choice, so no look-up runs behind the user's back.
void activateOnChoiceOnly(QComboBox *box);
// Typing stops at `max` characters; a longer text the program shows (a
// value read back from the database) is kept whole.
void limitTyping(QLineEdit *box, int max);

} // namespace pelora
