#pragma once
// Handing an address to the desktop: a web page to the browser, a
// "mailto:" address to the mail program. Tests replace the handler.

#include <QUrl>
#include <functional>

namespace platform {

// Opens the address with the desktop's handler; the result is not reported,
// as the callers ignore a failing handler anyway.
void openUrl(const QUrl &url);
void setOpenUrlHook(std::function<void(const QUrl &)> hook);

} // namespace platform
