#pragma once
// Every message box of the program goes through MsgBox, so tests can answer
// and record them. Kinds and results keep the values the windows were
// written with: buttons + icon, e.g. vbOKCancel + vbQuestion.

#include <QString>
#include <functional>

class QWidget;

namespace platform {

enum MsgBoxStyle {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64
};
enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

struct MsgBoxCall {
    QString text;
    int kind = 0;
    QString title;
    int buttons() const { return kind & 0x0F; }
    int icon() const { return kind & 0x70; }
};

// Shows the box and returns the pressed button. An empty title means the
// program's title.
int MsgBox(const QString &text, int kind = vbOKOnly, const QString &title = QString());

// The title every box carries by default (the application's display name).
QString programTitle();

// Tests: the hook answers instead of a real box; it gets every call.
void setMsgBoxHook(std::function<int(const MsgBoxCall &)> hook);

} // namespace platform
