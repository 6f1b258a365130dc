#pragma once
// Handing an address to the desktop: a document to the word processor, a
// web page to the browser, a "mailto:" address to the mail program. Tests
// replace the handler.

#include <QUrl>
#include <functional>

namespace platform {

// Opens the address with the desktop's opener, and where the desktop has
// no program for it, or the opening or the program it started failed,
// tells the user which, naming the file (a document) or the address, to be
// opened by hand. The opener may run as long as the program
// it starts, so its failure may be told after this returns.
void openUrlOrTell(const QUrl &url);
// The openers started that have not yet ended (tests wait for them).
int openersRunning();
// Tests: the hook opens in place of the desktop, its result whether it
// did.
void setOpenUrlHook(std::function<bool(const QUrl &)> hook);

} // namespace platform
