/*
 * Sounds the application beep through Qt, unless a hook has been set, which then runs instead.
 */
#include "platform/program.h"

#include <QApplication>

namespace platform {

namespace {
std::function<void()> g_beepHook;
} // namespace

void Beep()
{
    if (g_beepHook) {
        g_beepHook();
        return;
    }
    QApplication::beep();
}

void setBeepHook(std::function<void()> hook)
{
    g_beepHook = std::move(hook);
}

} // namespace platform
