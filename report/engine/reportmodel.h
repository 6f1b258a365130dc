#pragma once
// What the engine reads of the control it prints: the control's settings and
// its report model, through typed members. The controls install the
// resolver that turns the object given as RepNew into this view when the
// library loads; the engine itself knows no control class.

#include "report/model/bands.h"
#include "report/model/enums.h"
#include "report/model/stdfont.h"

#include <QVariant>

#include <functional>
#include <memory>

namespace vellium::engine {

class ReportModel {
public:
    virtual ~ReportModel();

    virtual DataMode dataMode() const = 0;
    virtual QString dataSource() const = 0;
    // The record set or connection given as DbConnect, as the model's
    // dbObjectOf reads it.
    virtual QVariant dbConnect() const = 0;
    virtual QObject *gridSource() const = 0;
    virtual StdFont *reportFont() const = 0;
    virtual float leftMargin() const = 0;
    virtual float rightMargin() const = 0;
    virtual float topMargin() const = 0;
    virtual float bottomMargin() const = 0;
    virtual bool drawLine() const = 0;
    virtual bool autoPaper() const = 0;
    virtual bool repFootChange() const = 0;

    virtual ClsRptHD *reportHeader() const = 0;
    virtual ClsPgHD *pageHeader() const = 0;
    virtual ClsDetail *detail() const = 0;
    virtual ClsPgFT *pageFooter() const = 0;
    virtual ClsRptFT *reportFooter() const = 0;
    virtual ClsFaxPgFT *faxPageFooter() const = 0;
    virtual CltGroups *groups() const = 0;
};

// The view of a RepNew object; nullptr for an object no resolver knows.
using ReportModelResolver = std::function<std::shared_ptr<ReportModel>(QObject *)>;
void setReportModelResolver(ReportModelResolver resolver);
std::shared_ptr<ReportModel> reportModelOf(QObject *repNew);

} // namespace vellium::engine
