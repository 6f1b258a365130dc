// The main window's item "sfgl" (收费管理) opens this module's window.
#include "fees/frmfygl.h"
#include "shell/modulewindows.h"

namespace pelora {
namespace {
const ModuleWindow entry(QStringLiteral("sfgl"), [] { return new frmfygl; });
} // namespace
} // namespace pelora
