#pragma once
// The engine reads the report model through the typed view of the control
// (ReportModel) and the model's own C++ members. A band the host replaced
// by nothing is the runtime's "object not set" (91), as a read by member
// name would give.

#include "report/engine/reportmodel.h"

namespace vellium::engine {

[[noreturn]] void raiseNoObject();

template <class T>
T *required(T *object)
{
    if (!object)
        raiseNoObject();
    return object;
}

inline ClsDetail *detailOf(const ReportModel *rep) { return required(required(rep)->detail()); }
inline CltGroups *groupsOf(const ReportModel *rep) { return required(required(rep)->groups()); }
inline ClsPgFT *pageFooterOf(const ReportModel *rep) { return required(required(rep)->pageFooter()); }
inline ClsPgHD *pageHeaderOf(const ReportModel *rep) { return required(required(rep)->pageHeader()); }
inline ClsRptHD *reportHeaderOf(const ReportModel *rep) { return required(required(rep)->reportHeader()); }
inline ClsRptFT *reportFooterOf(const ReportModel *rep) { return required(required(rep)->reportFooter()); }
inline ClsFaxPgFT *faxPageFooterOf(const ReportModel *rep) { return required(required(rep)->faxPageFooter()); }

} // namespace vellium::engine
