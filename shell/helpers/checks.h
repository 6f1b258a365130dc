#pragma once
// Key filters and field checks. The filters decide key by key whether a
// typed character stays (they work on character codes: 13 Enter, 8
// backspace, 39 the apostrophe, a negative code for any non-ASCII
// character); the checks refuse a field before a save. A check returns true
// when it refuses, after its message and, where it says so, the focus move.

#include <QString>

#include <functional>
#include <initializer_list>

class QKeyEvent;
class QWidget;

namespace pelora {

// Free-text boxes: Enter moves to the next field, the apostrophe is dropped.
// The result is the key to keep, 0 drops it. `from` is the field the key
// was typed into (the focused widget when null).
int Key_Text(int key, QWidget *from = nullptr);

// Numeric boxes, kind "INT" or "DBL" with a number of decimals. `text` is
// the field's trimmed text before the key, `length` its length.
int Key_Num(int &key, const QString &kind, const QString &text, int decimals, int length, QWidget *from = nullptr);

// Identity-card boxes: digits, backspace and Enter as `Key_Num` "INT"
// takes them; an X (typed x or X, kept as X) only as the 18th and last
// character, and no digit after an X; any other key is refused with a
// beep. `before` and `after` are the box's text on either side of where
// the key goes.
int Key_Sfz(int &key, const QString &before, const QString &after, QWidget *from = nullptr);

// The checks judge a box's text as a save stores it (trimmed,
// shell/helpers/fields.h), a given text likewise.
bool Len_Test(QWidget *control, int max, const QString &label);
bool Len_Test_Err1(const QString &strTXT, int intMaxLen, const QString &strErrMsg);
bool Empty_Test(QWidget *control, const QString &label);
bool Num_Test(QWidget *control, const QString &label);

// A field with its byte limit and the label its message names.
struct ByteLimit {
    QWidget *field;
    int max; // 0: no limit known (the database judges)
    const char16_t *label;
};
// Len_Test on each field with a limit, in the order given: true (refused)
// at the first one over its limit.
bool anyTooLong(std::initializer_list<ByteLimit> limits);

// A field that must be filled, with the whole message shown when it is not.
struct Required {
    QWidget *field;
    const char16_t *message;
};
// True (refused) at the first field holding nothing but blanks, after its
// message in an information box and with the focus on it.
bool anyBlank(std::initializer_list<Required> required);

// Whether the text reads as a number: sign, digits with group separators,
// one decimal point, an exponent, blanks around.
bool isNumericText(const QString &text);

// Fixes a filter to a field (a line edit, an editable combo box, a text
// edit): every typed key goes through it first.
void useKeyText(QWidget *field);
void useKeyNum(QWidget *field, const QString &kind, int decimals = 0);
void useKeySfz(QWidget *field);

// Enter in the box (or in a list's text) goes to the handler instead of the
// box and its key filter, so one Enter is one action. Installed after the
// box's key filter, it sees the key first.
void onEnter(QWidget *box, std::function<void()> handler);

// Moves the focus to the next field in the tab order of the field's window.
void focusNextField(QWidget *from);

// The character code of a key press as the filters see it; 0 when the key
// types no character (arrows, function keys).
int keyCodeOf(const QKeyEvent *event);

// The dynamic property of a line edit that holds its typing limit, so text
// pasted or dropped into it is cut where typing would stop.
inline constexpr char kTypingLimitProperty[] = "peloraTypingLimit";

} // namespace pelora
