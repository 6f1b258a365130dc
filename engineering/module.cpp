// The main window's item "gcsb" (工程设备) opens this module's window.
#include "engineering/frmgsgl.h"
#include "shell/modulewindows.h"

namespace pelora {
namespace {
const ModuleWindow entry(QStringLiteral("gcsb"), [] { return frmgsgl::create(); });
} // namespace
} // namespace pelora
