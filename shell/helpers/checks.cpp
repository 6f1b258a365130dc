#include "shell/helpers/checks.h"
#include "shell/helpers/module1.h"

#include "platform/gbk.h"
#include "platform/msgbox.h"
#include "platform/program.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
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

bool Len_Test(QWidget *control, int max, const QString &label)
{
    if (gbkByteLength(controlText(control).trimmed()) > max) {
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
        if (Len_Test(l.field, l.max, QString::fromUtf16(l.label)))
            return true;
    return false;
}

bool anyBlank(std::initializer_list<Required> required)
{
    for (const Required &r : required)
        if (controlText(r.field).trimmed().isEmpty()) {
            MsgBox(QString::fromUtf16(r.message), vbInformation);
            if (r.field)
                r.field->setFocus();
            return true;
        }
    return false;
}

bool Len_Test_Err1(const QString &strTXT, int intMaxLen, const QString &strErrMsg)
{
    if (gbkByteLength(strTXT.trimmed()) > intMaxLen) {
        MsgBox(strErrMsg + QStringLiteral("不能超过 ") + QString::number(intMaxLen) + QStringLiteral(" 个字符!"),
               vbInformation);
        return true;
    }
    return false;
}

bool Empty_Test(QWidget *control, const QString &label)
{
    if (controlText(control).trimmed().isEmpty()) {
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

class KeyFilter : public QObject {
public:
    KeyFilter(QWidget *field, bool numeric, const QString &kind, int decimals)
        : QObject(field), m_field(field), m_numeric(numeric), m_kind(kind), m_decimals(decimals)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Pasted and dropped text passes the filter as if it were typed.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            if (auto *edit = lineEditOf(watched)) {
                insertAsTyped(edit, QGuiApplication::clipboard()->text());
                return true;
            }
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            auto *edit = lineEditOf(watched);
            if (edit && drop->mimeData()->hasText() && !edit->isReadOnly()) {
                edit->setCursorPosition(edit->cursorPositionAt(drop->position().toPoint()));
                insertAsTyped(edit, drop->mimeData()->text());
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            // Shortcuts with Ctrl other than the control characters the
            // filters judge (paste arrives as code 22) are not typing.
            int key = keyCodeOf(ke);
            if (key == 0)
                return false;
            return filter(key) == 0;
        }
        if (event->type() == QEvent::InputMethod && m_numeric) {
            // Committed text of an input method (Chinese characters) never
            // belongs in a number box.
            auto *ie = static_cast<QInputMethodEvent *>(event);
            if (!ie->commitString().isEmpty()) {
                Beep();
                return true;
            }
        }
        Q_UNUSED(watched)
        return false;
    }

private:
    QLineEdit *lineEditOf(QObject *watched) const
    {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            return edit;
        if (auto *combo = qobject_cast<QComboBox *>(watched))
            return combo->lineEdit();
        return nullptr;
    }

    // Each character judged as its key would be, against the text as it
    // grows; what the filter or the typing limit refuses is left out.
    void insertAsTyped(QLineEdit *edit, const QString &text)
    {
        QString grown = edit->text();
        if (edit->hasSelectedText())
            grown.remove(edit->selectionStart(), edit->selectedText().size());
        const int limit = edit->property(kTypingLimitProperty).toInt();
        QString kept;
        bool refused = false;
        for (const QChar c : text) {
            if (c.unicode() < 32 || c.unicode() == 127)
                continue;
            if (limit > 0 && grown.size() >= limit) {
                refused = true;
                break;
            }
            int key = c.unicode();
            int result = 0;
            if (m_numeric) {
                const QString now = grown.trimmed();
                result = c.isDigit() || c == u'.' ? Key_Num(key, m_kind, now, m_decimals, int(now.size()), edit) : 0;
            } else {
                result = Key_Text(key, edit);
            }
            if (result == 0 || key == 0) {
                refused = true;
                continue;
            }
            kept += c;
            grown += c;
        }
        if (refused)
            Beep();
        if (!kept.isEmpty())
            edit->insert(kept);
    }

    int filter(int key)
    {
        if (!m_numeric)
            return Key_Text(key, m_field);
        const QString text = controlText(m_field).trimmed();
        return Key_Num(key, m_kind, text, m_decimals, text.size(), m_field);
    }

    QWidget *m_field;
    bool m_numeric;
    QString m_kind;
    int m_decimals;
};

void install(QWidget *field, bool numeric, const QString &kind, int decimals)
{
    if (!field)
        return;
    QWidget *target = field;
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
        target = te; // key events reach the edit itself, not its viewport
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(field)) {
        target = pe;
    }
    auto *f = new KeyFilter(field, numeric, kind, decimals);
    target->installEventFilter(f);
    if (numeric)
        target->setContextMenuPolicy(Qt::NoContextMenu); // no paste around the filter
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
