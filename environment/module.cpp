// The main window's item "hjgl" (环境管理) opens this module's window.
#include "environment/frmHJGL.h"
#include "shell/modulewindows.h"

namespace pelora {
namespace {
const ModuleWindow entry(QStringLiteral("hjgl"), [] { return new frmHJGL; });
} // namespace
} // namespace pelora
