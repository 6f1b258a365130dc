// The main window's item "khfw" (客户服务) opens this module's window.
#include "service/frmKHFW.h"
#include "shell/modulewindows.h"

namespace pelora {
namespace {
const ModuleWindow entry(QStringLiteral("khfw"), [] { return new frmKHFW; });
} // namespace
} // namespace pelora
