#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/records.h"

#include "platform/gbk.h"
#include "platform/msgbox.h"
#include "platform/paste.h"
#include "platform/program.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>

using namespace platform;

namespace pelora {

void focusNextField(QWidget *from)
{
    if (!from)
        from = QApplication::focusWidget();
    if (!from)
        return;
    QWidget *window = from->window();
    // A combo box's own line edit sits inside it in the chain: start from
    // the outer field so Enter leaves the combo box.
    if (auto *combo = qobject_cast<QComboBox *>(from->parentWidget()))
        from = combo;
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled())
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w->focusProxy())
            continue;
        if (w->parentWidget() && qobject_cast<QComboBox *>(w->parentWidget()) && w->parentWidget() == from)
            continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

int keyCodeOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        // Focus moves and the window's cancel button: never typed keys.
        return 0;
    default:
        break;
    }
    const QString t = event->text();
    if (t.isEmpty())
        return 0;
    const char16_t c = t.at(0).unicode();
    if (c == 0x7F) // Delete types no character
        return 0;
    return c < 0x80 ? int(c) : -int(c);
}

int Key_Text(int key, QWidget *from)
{
    if (key == 13) {
        focusNextField(from);
        return 0;
    }
    if (key == 39)
        return 0;
    return key;
}

int Key_Num(int &key, const QString &kind, const QString &text, int decimals, int length, QWidget *from)
{
    if (key == 8)
        return 8;
    const QString k = kind;
    auto isDigit = [](int c) { return c >= '0' && c <= '9'; };
    if (k == u"INT" || k.isEmpty()) {
        if (key == 13) {
            focusNextField(from);
            key = 0;
            return 0;
        }
        if (!isDigit(key)) {
            Beep();
            key = 0;
            return 0;
        }
        return key;
    }
    if (k == u"DBL") {
        if (key == 13) {
            focusNextField(from);
            key = 0;
            return 0;
        }
        if (!isDigit(key) && key != '.') {
            Beep();
            key = 0;
            return 0;
        }
        if (key == '.')
            return text.contains(u'.') ? 0 : key;
        const int p = text.indexOf(u'.') + 1;
        const int n = length;
        if (p > 0 && n > p && n - p + 1 > decimals)
            return 0;
        return key;
    }
    return key;
}

namespace {

// What an identity-card box makes of a digit or an x going in between
// `before` and `after`: the character kept (x as X), or 0. One number in
// eleven ends in X, its check digit 10, which nothing may follow.
int idCardCharacter(int key, const QString &before, const QString &after)
{
    if (key == 'x' || key == 'X')
        return before.size() == 17 && after.isEmpty() ? 'X' : 0;
    if (key >= '0' && key <= '9')
        return before.contains(u'X', Qt::CaseInsensitive) ? 0 : key;
    return 0;
}

} // namespace

int Key_Sfz(int &key, const QString &before, const QString &after, QWidget *from)
{
    if (key != 'x' && key != 'X' && (key < '0' || key > '9')) {
        const QString text = (before + after).trimmed();
        return Key_Num(key, QStringLiteral("INT"), text, 0, int(text.size()), from);
    }
    key = idCardCharacter(key, before, after);
    if (key == 0)
        Beep();
    return key;
}

bool Len_Test(QWidget *control, int max, const QString &label)
{
    if (gbkByteLength(trimmed(control)) > max) {
        MsgBox(label + QStringLiteral("不能超过 ") + QString::number(max) + QStringLiteral(" 个字符!"), vbInformation);
        if (control)
            control->setFocus();
        return true;
    }
    return false;
}

bool anyTooLong(std::initializer_list<ByteLimit> limits)
{
    for (const ByteLimit &l : limits)
        if (l.max > 0 && Len_Test(l.field, l.max, QString::fromUtf16(l.label)))
            return true;
    return false;
}

bool anyBlank(std::initializer_list<Required> required)
{
    for (const Required &r : required)
        if (trimmed(r.field).isEmpty()) {
            MsgBox(QString::fromUtf16(r.message), vbInformation);
            if (r.field)
                r.field->setFocus();
            return true;
        }
    return false;
}

bool Len_Test_Err1(const QString &strTXT, int intMaxLen, const QString &strErrMsg)
{
    if (gbkByteLength(storableText(strTXT, Blanks::Trimmed)) > intMaxLen) {
        MsgBox(strErrMsg + QStringLiteral("不能超过 ") + QString::number(intMaxLen) + QStringLiteral(" 个字符!"),
               vbInformation);
        return true;
    }
    return false;
}

bool Empty_Test(QWidget *control, const QString &label)
{
    if (trimmed(control).isEmpty()) {
        MsgBox(label + QStringLiteral("不能为空!"), vbInformation);
        if (control)
            control->setFocus();
        return true;
    }
    return false;
}

bool isNumericText(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*[+-]?\\s*(?:\\d[\\d,]*(?:\\.\\d*)?|\\.\\d+)(?:[eEdD][+-]?\\d+)?\\s*$"));
    return re.match(text).hasMatch();
}

bool Num_Test(QWidget *control, const QString &label)
{
    const QString text = controlText(control);
    if (text.trimmed().isEmpty() || isNumericText(text))
        return false;
    MsgBox(label + QStringLiteral("必须用数字填写!"), vbInformation);
    if (control)
        control->setFocus();
    return true;
}

namespace {

// The kind of key filter of identity-card boxes (Key_Sfz).
const QString kSfzKind = QStringLiteral("SFZ");

// The box a filter watches, as the text goes in: a line edit (a list's own
// included) or a multi-line box, whose mouse and drops arrive at its
// viewport.
QWidget *boxOf(QObject *watched)
{
    if (auto *edit = qobject_cast<QLineEdit *>(watched))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(watched))
        return combo->lineEdit();
    if (qobject_cast<QPlainTextEdit *>(watched) || qobject_cast<QTextEdit *>(watched))
        return static_cast<QWidget *>(watched);
    if (auto *viewport = qobject_cast<QWidget *>(watched); viewport && viewport->parentWidget()) {
        QWidget *area = viewport->parentWidget();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(area); plain && plain->viewport() == viewport)
            return plain;
        if (auto *rich = qobject_cast<QTextEdit *>(area); rich && rich->viewport() == viewport)
            return rich;
    }
    return nullptr;
}

bool isReadOnly(const QWidget *box)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(box))
        return plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(box))
        return rich->isReadOnly();
    return true;
}

QTextCursor textCursorOf(const QWidget *box)
{
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(box))
        return plain->textCursor();
    return static_cast<const QTextEdit *>(box)->textCursor();
}

// The box's text as it will stand before and after what goes in: split
// where the mouse lets it go (`at`, in the coordinates of the widget the
// event came to), else at the caret and without the selection, which the
// insertion replaces.
std::pair<QString, QString> textAroundInsertion(QWidget *box, const QPoint *at = nullptr)
{
    QString text = controlText(box);
    int point = 0;
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        if (at) {
            point = edit->cursorPositionAt(*at);
        } else if (edit->hasSelectedText()) {
            point = edit->selectionStart();
            text.remove(point, edit->selectedText().size());
        } else {
            point = edit->cursorPosition();
        }
    } else if (at) {
        auto *plain = qobject_cast<QPlainTextEdit *>(box);
        const QTextCursor cursor =
            plain ? plain->cursorForPosition(*at) : static_cast<QTextEdit *>(box)->cursorForPosition(*at);
        point = cursor.position();
    } else {
        const QTextCursor cursor = textCursorOf(box);
        point = cursor.selectionStart();
        text.remove(point, cursor.selectionEnd() - point);
    }
    return {text.left(point), text.mid(point)};
}

void insertInto(QWidget *box, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->insert(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->insertPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        rich->insertPlainText(text);
}

// The caret where the mouse points; `at` is in the coordinates of the
// widget the event came to (a multi-line box's viewport).
void placeCaret(QWidget *box, QPoint at)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        edit->deselect();
        edit->setCursorPosition(edit->cursorPositionAt(at));
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(box)) {
        plain->setTextCursor(plain->cursorForPosition(at));
    } else if (auto *rich = qobject_cast<QTextEdit *>(box)) {
        rich->setTextCursor(rich->cursorForPosition(at));
    }
}

QMenu *standardMenu(QWidget *box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        return edit->createStandardContextMenu();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        return plain->createStandardContextMenu();
    if (auto *rich = qobject_cast<QTextEdit *>(box))
        return rich->createStandardContextMenu();
    return nullptr;
}

// The key filter of a field. Text reaches a box by more ways than typed
// keys: the paste keys, the menu's Paste, the middle button's selection, a
// drop, an input method. Each goes through the filter as if typed.
class KeyFilter : public QObject {
public:
    KeyFilter(QWidget *field, bool numeric, const QString &kind, int decimals)
        : QObject(field), m_field(field), m_numeric(numeric), m_kind(kind), m_decimals(decimals)
    {
        // A number box the window filled with its "0" (a new record's, a
        // refill of an emptied box) gives that 0 up to the first thing
        // typed into it, wherever the caret stands; a 0 the user typed
        // stays. The box's own edits tell the two apart.
        if (auto *edit = qobject_cast<QLineEdit *>(field); edit && numeric) {
            connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
                m_typed = text;
                m_typedStands = true;
            });
            connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
                if (text != m_typed)
                    m_typedStands = false;
            });
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->matches(QKeySequence::Paste)) {
                if (QWidget *box = boxOf(watched)) {
                    insertAsTyped(box, QGuiApplication::clipboard()->text());
                    return true;
                }
            }
            // Shortcuts with Ctrl other than the control characters the
            // filters judge (paste arrives as code 22) are not typing.
            const int key = keyCodeOf(ke);
            if (key == 0)
                return false;
            int kept = key;
            if (filter(kept, boxOf(watched)) == 0)
                return true;
            if (key != 8)
                giveUpWindowZero(boxOf(watched));
            if (kept == key)
                return false;
            // The filter kept another character (an identity card's x as X).
            if (QWidget *box = boxOf(watched)) {
                markEdited(box);
                insertInto(box, QString(QChar(char16_t(kept))));
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            QWidget *box = boxOf(watched);
            if (me->button() != Qt::MiddleButton || !box || isReadOnly(box) || !platform::middleButtonPastes())
                return false;
            const QPoint at = me->position().toPoint();
            insertAsTyped(box, platform::selectionText(), &at);
            return true;
        }
        case QEvent::ContextMenu: {
            QWidget *box = boxOf(watched);
            QMenu *menu = box ? standardMenu(box) : nullptr;
            if (!menu)
                return false;
            if (QAction *paste = platform::pasteAction(menu)) {
                QObject::disconnect(paste, &QAction::triggered, nullptr, nullptr);
                connect(paste, &QAction::triggered, this,
                        [this, box] { insertAsTyped(box, QGuiApplication::clipboard()->text()); });
            }
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            QWidget *box = boxOf(watched);
            if (!box || !drop->mimeData()->hasText() || isReadOnly(box))
                return false;
            if (!qobject_cast<QLineEdit *>(box)) {
                // The multi-line box drops its drag caret on leaving.
                QDragLeaveEvent leave;
                QCoreApplication::sendEvent(watched, &leave);
            }
            const QPoint at = drop->position().toPoint();
            insertAsTyped(box, drop->mimeData()->text(), &at);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        case QEvent::InputMethod: {
            auto *ie = static_cast<QInputMethodEvent *>(event);
            if (ie->commitString().isEmpty())
                return false;
            // Committed text of an input method (Chinese characters) never
            // belongs in a number box; in a text box it loses what the
            // filter would not take from the keyboard.
            if (m_numeric) {
                Beep();
                return true;
            }
            QString kept;
            for (const QChar c : ie->commitString())
                if (!isControl(c) && Key_Text(c.unicode(), m_field) != 0)
                    kept += c;
            if (kept != ie->commitString())
                ie->setCommitString(kept, ie->replacementStart(), ie->replacementLength());
            return false;
        }
        default:
            return false;
        }
    }

private:
    static bool isControl(QChar c) { return c.unicode() < 32 || c.unicode() == 127; }

    bool holdsWindowZero(const QWidget *box) const
    {
        const auto *edit = qobject_cast<const QLineEdit *>(box);
        return edit && edit == m_field && m_numeric && edit->text().trimmed() == u"0"
               && !(m_typedStands && m_typed == edit->text());
    }

    void giveUpWindowZero(QWidget *box) const
    {
        if (!holdsWindowZero(box))
            return;
        auto *edit = static_cast<QLineEdit *>(box);
        markEdited(edit);
        edit->selectAll();
    }

    // A box without the focus that the user has not edited keeps its caret
    // at its start (so that it shows its text from there), which takes a
    // selection or a caret placed in it away at once. Text about to go in
    // is an edit: the box is marked so first.
    static void markEdited(QWidget *box)
    {
        if (auto *edit = qobject_cast<QLineEdit *>(box))
            edit->setModified(true);
    }

    // Each character judged as its key would be, against the text as it
    // grows; what the filter or the typing limit refuses is left out, with
    // one beep. Line breaks and tabs, which move the focus when typed, are
    // left out silently. `at`, where the mouse let the text go (a drop, the
    // middle button), places the caret there instead of the selection. The
    // window's 0 gives its place up to what goes in, wherever it goes.
    void insertAsTyped(QWidget *box, const QString &text, const QPoint *at = nullptr)
    {
        if (!box || isReadOnly(box))
            return;
        const bool replacesZero = holdsWindowZero(box);
        const auto [before, after] = replacesZero ? std::pair<QString, QString>() : textAroundInsertion(box, at);
        QString grown = before + after;
        const int limit = box->property(kTypingLimitProperty).toInt();
        QString kept;
        bool refused = false;
        for (const QChar c : text) {
            if (isControl(c))
                continue;
            if (limit > 0 && grown.size() >= limit) {
                refused = true;
                break;
            }
            int key = c.unicode();
            int result = 0;
            if (m_kind == kSfzKind) {
                result = key = idCardCharacter(key, before + kept, after);
            } else if (m_numeric) {
                const QString now = grown.trimmed();
                const bool digitOrPoint = (c >= u'0' && c <= u'9') || c == u'.';
                result = digitOrPoint ? Key_Num(key, m_kind, now, m_decimals, int(now.size()), box) : 0;
            } else {
                result = Key_Text(key, box);
            }
            if (result == 0 || key == 0) {
                refused = true;
                continue;
            }
            kept += QChar(char16_t(key));
            grown += QChar(char16_t(key));
        }
        if (refused)
            Beep();
        if (kept.isEmpty())
            return;
        markEdited(box);
        if (at)
            placeCaret(box, *at);
        if (replacesZero)
            giveUpWindowZero(box);
        insertInto(box, kept);
    }

    int filter(int &key, QWidget *box)
    {
        if (m_kind == kSfzKind) {
            const auto [before, after] = textAroundInsertion(box ? box : m_field);
            return Key_Sfz(key, before, after, m_field);
        }
        if (!m_numeric)
            return Key_Text(key, m_field);
        const QString text = controlText(m_field).trimmed();
        return Key_Num(key, m_kind, text, m_decimals, text.size(), m_field);
    }

    QWidget *m_field;
    bool m_numeric;
    QString m_kind;
    int m_decimals;
    // The box's text after the user's last edit, while it still stands.
    QString m_typed;
    bool m_typedStands = false;
};

void install(QWidget *field, bool numeric, const QString &kind, int decimals)
{
    if (!field)
        return;
    QWidget *target = field;
    QWidget *viewport = nullptr;
    if (auto *combo = qobject_cast<QComboBox *>(field)) {
        // Keys reach an editable list at the list itself, which hands them
        // to its line edit directly, past the line edit's own filters; keys
        // can also reach the line edit when it holds the focus itself.
        if (QLineEdit *edit = combo->lineEdit()) {
            auto *f = new KeyFilter(field, numeric, kind, decimals);
            edit->installEventFilter(f);
            if (numeric)
                edit->setContextMenuPolicy(Qt::NoContextMenu);
        }
        target = combo;
    } else if (auto *te = qobject_cast<QTextEdit *>(field)) {
        target = te; // key events reach the edit itself, the mouse and drops its viewport
        viewport = te->viewport();
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(field)) {
        target = pe;
        viewport = pe->viewport();
    }
    auto *f = new KeyFilter(field, numeric, kind, decimals);
    target->installEventFilter(f);
    if (viewport)
        viewport->installEventFilter(f);
    if (numeric)
        target->setContextMenuPolicy(Qt::NoContextMenu); // no menu: a number is typed
}

} // namespace

void useKeyText(QWidget *field)
{
    install(field, false, QString(), 0);
}

void useKeyNum(QWidget *field, const QString &kind, int decimals)
{
    install(field, true, kind, decimals);
}

void useKeySfz(QWidget *field)
{
    install(field, true, kSfzKind, 0);
}

namespace {

class EnterKey : public QObject {
public:
    EnterKey(QObject *parent, std::function<void()> handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_handler();
        return true;
    }

private:
    std::function<void()> m_handler;
};

} // namespace

void onEnter(QWidget *box, std::function<void()> handler)
{
    auto *filter = new EnterKey(box, std::move(handler));
    box->installEventFilter(filter);
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

} // namespace pelora
