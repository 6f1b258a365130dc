#pragma once
// Handing an address to the desktop: a document to the word processor, a
// web page to the browser, a "mailto:" address to the mail program. Tests
// replace the handler.

#include <QUrl>
#include <functional>

namespace platform {

// Opens the address with the desktop's handler; false where the desktop
// has none for it.
bool openUrl(const QUrl &url);
// Opens the address, and where the desktop has no program for it tells the
// user so, naming the file (a document) or the address, to be opened by
// hand. Whether it opened.
bool openUrlOrTell(const QUrl &url);
// Tests: the hook opens in place of the desktop, and its result is
// openUrl's.
void setOpenUrlHook(std::function<bool(const QUrl &)> hook);

} // namespace platform
