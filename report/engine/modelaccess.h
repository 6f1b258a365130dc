#pragma once
// The engine reads the report model through the controls' and the model's
// own C++ members. A band the host replaced by nothing is the runtime's
// "object not set" (91), as a read by member name would give.

#include "report/controls/reportcontrol.h"
#include "report/model/bands.h"

namespace vellium::engine {

[[noreturn]] void raiseNoObject();

template <class T>
T *required(T *object)
{
    if (!object)
        raiseNoObject();
    return object;
}

inline ClsDetail *detailOf(ReportControlBase *rep) { return required(required(rep)->detail()); }
inline CltGroups *groupsOf(ReportControlBase *rep) { return required(required(rep)->groups()); }
inline ClsPgFT *pageFooterOf(ReportControlBase *rep) { return required(required(rep)->pageFooter()); }
inline ClsPgHD *pageHeaderOf(ReportControlBase *rep) { return required(required(rep)->pageHeader()); }
inline ClsRptHD *reportHeaderOf(ReportControlBase *rep) { return required(required(rep)->reportHeader()); }
inline ClsRptFT *reportFooterOf(ReportControlBase *rep) { return required(required(rep)->reportFooter()); }
inline ClsFaxPgFT *faxPageFooterOf(ReportControlBase *rep) { return required(required(rep)->faxPageFooter()); }

// The control a print object was given as RepNew; ErrTypeMismatch for an
// object that is no report control, ErrNoObject for nothing.
ReportControlBase *reportOf(QObject *repNew);

} // namespace vellium::engine
