#include "shell/helpers/boxrules.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"

#include "platform/program.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

using namespace platform;

namespace pelora {

namespace {

// Refuses every typed key of a choose-only list; arrows, Tab and Esc pass,
// so an entry can still be chosen from the keyboard.
class ChooseOnlyFilter : public QObject {
public:
    explicit ChooseOnlyFilter(QComboBox *box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyCodeOf(static_cast<QKeyEvent *>(event)) != 0;
        case QEvent::InputMethod:
            return true;
        case QEvent::MouseButtonPress:
            // The text part of the box opens the list, as the arrow does.
            if (watched == m_box->lineEdit() && m_box->isEnabled()) {
                m_box->showPopup();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    QComboBox *m_box;
};

// Stops typing at a number of characters without cutting a longer text
// that the program put into the box. A key refused there beeps, as a key
// the filters refuse does, so no character goes missing unnoticed.
class TypingLimit : public QObject {
public:
    TypingLimit(QLineEdit *box, int max) : QObject(box), m_box(box), m_max(max) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        int adding = 0;
        if (event->type() == QEvent::KeyPress) {
            const int code = keyCodeOf(static_cast<QKeyEvent *>(event));
            if (code == 0 || code == 8 || code == 13 || (code > 0 && code < 32))
                return false;
            adding = 1;
        } else if (event->type() == QEvent::InputMethod) {
            adding = int(static_cast<QInputMethodEvent *>(event)->commitString().size());
            if (adding == 0)
                return false;
        } else {
            return false;
        }
        const int kept = int(m_box->text().size() - m_box->selectedText().size());
        if (kept + adding <= m_max)
            return false;
        Beep();
        return true;
    }

private:
    QLineEdit *m_box;
    int m_max;
};

} // namespace

QColor lockedFieldColour()
{
    return QColor(0xE0, 0xE0, 0xE0);
}

QColor openFieldColour()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

void lockFields(int mode, const QList<QWidget *> &coloured, const QList<QWidget *> &plain, QWidget *first)
{
    if (mode != 0 && mode != 1)
        return;
    const bool locked = mode == 0;
    const QColor colour = locked ? lockedFieldColour() : openFieldColour();
    for (QWidget *w : coloured) {
        setFieldColour(w, colour);
        w->setEnabled(!locked);
    }
    for (QWidget *w : plain)
        w->setEnabled(!locked);
    if (!locked && first)
        first->setFocus();
}

void makeChooseOnly(QComboBox *box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->lineEdit()->setReadOnly(true);
    auto *filter = new ChooseOnlyFilter(box);
    box->installEventFilter(filter);
    box->lineEdit()->installEventFilter(filter);
}

void setChoiceText(QComboBox *box, const QString &text)
{
    const int i = text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(i);
    if (i < 0)
        box->setEditText(text);
}

void useListKeyText(QComboBox *box)
{
    if (!box->isEditable())
        box->setEditable(true);
    useKeyText(box);
}

void activateOnChoiceOnly(QComboBox *box)
{
    // The list takes a typed text that matches an entry as chosen when its
    // line edit finishes editing; that connection goes.
    if (QLineEdit *edit = box->lineEdit())
        QObject::disconnect(edit, SIGNAL(editingFinished()), box, nullptr);
}

void limitTyping(QLineEdit *box, int max)
{
    box->installEventFilter(new TypingLimit(box, max));
    box->setProperty(kTypingLimitProperty, max);
}

} // namespace pelora
