// The shell's own windows behind the main window's items "cswh" (参数维护)
// and "qxgl" (权限管理), registered as the modules register theirs.
#include "shell/frmQXGL.h"
#include "shell/frmxtcs.h"
#include "shell/modulewindows.h"

namespace pelora {
namespace {
const ModuleWindow parameters(QStringLiteral("cswh"), [] { return new frmxtcs; });
const ModuleWindow users(QStringLiteral("qxgl"), [] { return new frmQXGL; });
} // namespace
} // namespace pelora
