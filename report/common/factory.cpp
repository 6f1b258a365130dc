// The two classes a host can create by class id: the class factory of the
// server makes them here.

#include "report/common/registration.h"
#include "report/controls/preview.h"
#include "report/controls/report.h"

namespace vellium {

QObject *createReport() { return new Report(); }
QObject *createPreview() { return new Preview(); }

} // namespace vellium
