// The main window's item "xzrs" (行政人事) opens this module's window.
#include "personnel/frmxzrs.h"
#include "shell/modulewindows.h"

namespace pelora {
namespace {
const ModuleWindow entry(QStringLiteral("xzrs"), [] { return new frmxzrs; });
} // namespace
} // namespace pelora
