// The main window's item "baxf" (保安消防) opens this module's window.
#include "security/frmBAXF.h"
#include "shell/modulewindows.h"

namespace pelora {
namespace {
const ModuleWindow entry(QStringLiteral("baxf"), [] { return new frmBAXF; });
} // namespace
} // namespace pelora
