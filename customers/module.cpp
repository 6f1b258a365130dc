// The main window's item "khxx" (客户管理) opens this module's window.
#include "customers/frmKHGL.h"
#include "shell/modulewindows.h"

namespace pelora {
namespace {
const ModuleWindow entry(QStringLiteral("khxx"), [] { return new frmKHGL; });
} // namespace
} // namespace pelora
