/*
 * Shows a catalogue text in a message box whose buttons and icon follow from kind, and passes the
 * user's answer back for questions.
 */
#include "report/common/errors.h"
#include "report/common/grpmain.h"

#include "platform/msgbox.h"

namespace vellium {

short ShowResMessage(short id, int kind)
{
    using namespace platform;
    const std::optional<QString> title = findResString(resTitle);
    const std::optional<QString> text = findResString(id);
    // Tested before kind, so an unknown number brings up the critical box even with a kind such as
    // 7, which otherwise shows none.
    if (!title || !text) {
        MsgBox(findResString(resMissingText).value_or(QString()), vbOKOnly | vbCritical, title.value_or(QString()));
        return 0;
    }
    switch (kind) {
    case 0: MsgBox(*text, vbOKOnly | vbInformation, *title); return 0;
    case 1: MsgBox(*text, vbOKOnly | vbExclamation, *title); return 0;
    case 2: MsgBox(*text, vbOKOnly | vbCritical, *title); return 0;
    case 3: return short(MsgBox(*text, vbYesNo | vbQuestion, *title));
    case 4: return short(MsgBox(*text, vbYesNoCancel | vbQuestion, *title));
    default: return 0;
    }
}

} // namespace vellium
