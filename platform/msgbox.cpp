/*
 * Turns a buttons-plus-icon number into a QMessageBox with Chinese captions, and the pressed
 * button back into a number. MsgBox settles the title first, then lets a set hook answer, in which
 * case no widget is made. Otherwise one list from buttonsFor governs the exchange: which buttons
 * are added, which is the default and how the answer is read back.
 */
#include "platform/msgbox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {
std::function<int(const MsgBoxCall &)> g_hook;

struct ButtonDef {
    QMessageBox::StandardButton button;
    int result;
};

// The order matters: the first entry becomes the default button and the last-resort result.
// Unknown values fall back to OK alone, so the list is never empty and first() is valid. For kind
// 33 (32 + 1) the button mask leaves 1, giving OK and Cancel, while the icon mask leaves 32, the
// question mark.
QList<ButtonDef> buttonsFor(int buttons)
{
    switch (buttons) {
    case vbOKCancel: return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel: return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default: return {{QMessageBox::Ok, vbOK}};
    }
}

QString captionOf(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return QStringLiteral("确定");
    case QMessageBox::Cancel: return QStringLiteral("取消");
    case QMessageBox::Yes: return QStringLiteral("是(&Y)");
    case QMessageBox::No: return QStringLiteral("否(&N)");
    case QMessageBox::Abort: return QStringLiteral("中止(&A)");
    case QMessageBox::Retry: return QStringLiteral("重试(&R)");
    case QMessageBox::Ignore: return QStringLiteral("忽略(&I)");
    default: return QString();
    }
}
} // namespace

QString programTitle()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Pelora") : name;
}

void setMsgBoxHook(std::function<int(const MsgBoxCall &)> hook)
{
    g_hook = std::move(hook);
}

int MsgBox(const QString &text, int kind, const QString &title)
{
    MsgBoxCall call{text, kind, title.isEmpty() ? programTitle() : title};
    if (g_hook)
        return g_hook(call);

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(call.title);
    box.setText(text);
    switch (call.icon()) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    const auto defs = buttonsFor(call.buttons());
    for (const ButtonDef &d : defs) {
        QPushButton *b = box.addButton(d.button);
        // addButton brings the toolkit's own caption, so the Chinese one has to be set afterwards.
        b->setText(captionOf(d.button));
    }
    box.setDefaultButton(defs.first().button);
    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (const ButtonDef &d : defs) {
        if (d.button == pressed)
            return d.result;
    }
    // Closed with Esc or the title bar: the box's cancel, or its only button.
    for (const ButtonDef &d : defs) {
        if (d.result == vbCancel || d.result == vbNo)
            return d.result;
    }
    // Reached by lists with neither Cancel nor No: OK alone gives vbOK, abort-retry-ignore gives
    // vbAbort.
    return defs.first().result;
}

} // namespace platform

