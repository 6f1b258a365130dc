#pragma once
// The report control a host places on a window: an invisible 480 by 480
// twip placeholder that holds a report model, binds it to a record set,
// table, query or grid, and previews, prints, exports or mails the report.

#include "report/controls/reportcontrol.h"

namespace vellium {

class Report : public ReportControlBase {
    Q_OBJECT
    Q_PROPERTY(bool ControlBox READ controlBox WRITE setControlBox)
    Q_PROPERTY(bool MDIChild READ mdiChild WRITE setMdiChild)
    Q_PROPERTY(QString ReportTitle READ reportTitle WRITE setReportTitle)
    Q_PROPERTY(vellium::BorderStyle BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(vellium::WindowState WindowState READ windowState WRITE setWindowState)
    Q_PROPERTY(vellium::PreviewStyle PreviewStyle READ previewStyle WRITE setPreviewStyle)

public:
    explicit Report(QWidget *parent = nullptr);
    ~Report() override;

    // Kept for the host; nothing in the library reads them.
    bool controlBox() const { return m_controlBox; }
    void setControlBox(bool box);
    bool mdiChild() const { return m_mdiChild; }
    void setMdiChild(bool child);
    vellium::BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(vellium::BorderStyle style);

    // The caption and the first state of the preview window.
    QString reportTitle() const { return m_reportTitle; }
    void setReportTitle(const QString &title);
    vellium::WindowState windowState() const { return m_windowState; }
    void setWindowState(vellium::WindowState state);
    // Modal (0) or modeless (1) preview window; any value is kept.
    vellium::PreviewStyle previewStyle() const { return m_previewStyle; }
    void setPreviewStyle(vellium::PreviewStyle style);

    // Shows the report in a new preview window.
    Q_INVOKABLE void ReportPreview();
    Q_INVOKABLE void ReportBatchRun() {}
    // Prints the report through a new engine object.
    Q_INVOKABLE void ReportPrint();

    // Container events.
    void initProperties() override;
    void readProperties(platform::com::PropertyBag &bag) override;
    void writeProperties(platform::com::PropertyBag &bag) override;

private:
    bool m_controlBox = true;
    bool m_mdiChild = false;
    QString m_reportTitle;
    vellium::BorderStyle m_borderStyle = vellium::BorderStyle::RptFixedSingle;
    vellium::WindowState m_windowState = vellium::WindowState::RptNormal;
    vellium::PreviewStyle m_previewStyle = vellium::PreviewStyle::modal;
};

} // namespace vellium
