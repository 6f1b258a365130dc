// The main window's item "fczy" (房产资源) opens this module's window.
#include "property/frmZYGL.h"
#include "shell/modulewindows.h"

namespace pelora {
namespace {
const ModuleWindow entry(QStringLiteral("fczy"), [] { return new frmZYGL; });
} // namespace
} // namespace pelora
