// The main window's item "wdzl" (文档资料) opens this module's window.
#include "documents/frmwdgl.h"
#include "shell/modulewindows.h"

namespace pelora {
namespace {
const ModuleWindow entry(QStringLiteral("wdzl"), [] { return new frmwdgl; });
} // namespace
} // namespace pelora
