#pragma once
// What the Report and Preview controls share: the report model they own,
// the binding to a data source, the page settings, the output commands that
// hand the report to the exports and the mail dialog, and the settings both
// keep with their host window. Every property set reports the change to the
// container; refused values raise errOutOfRange and keep the old value.

#include "platform/com.h"
#include "report/common/grpmain.h"
#include "report/model/bands.h"
#include "report/model/enums.h"
#include "report/model/stdfont.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace vellium {

class ReportControlBase : public QWidget, public platform::com::Control {
    Q_OBJECT
    Q_PROPERTY(bool PrintOrientation READ printOrientation WRITE setPrintOrientation)
    Q_PROPERTY(QObject *GridSource READ gridSource WRITE setGridSource)
    Q_PROPERTY(vellium::StdFont *Font READ reportFont WRITE setReportFont)
    Q_PROPERTY(vellium::ClsRptHD *ReportHeader READ reportHeader WRITE setReportHeader)
    Q_PROPERTY(vellium::ClsRptFT *ReportFooter READ reportFooter WRITE setReportFooter)
    Q_PROPERTY(vellium::ClsFaxPgFT *FaxPageFooter READ faxPageFooter WRITE setFaxPageFooter)
    Q_PROPERTY(vellium::ClsPgHD *PageHeader READ pageHeader WRITE setPageHeader)
    Q_PROPERTY(vellium::ClsDetail *Detail READ detail WRITE setDetail)
    Q_PROPERTY(vellium::ClsPgFT *PageFooter READ pageFooter WRITE setPageFooter)
    Q_PROPERTY(vellium::CltGroups *Groups READ groups WRITE setGroups)
    Q_PROPERTY(bool AutoPaper READ autoPaper WRITE setAutoPaper)
    Q_PROPERTY(bool RepFootChange READ repFootChange WRITE setRepFootChange)
    Q_PROPERTY(QString DataSource READ dataSource WRITE setDataSource)
    // rptrecordset mode: a record set (platform::ado::Recordset, as a pointer
    // or a RecordsetPtr); rpttable and RptSql modes: a connection, shared
    // (vellium::ConnectionPtr). Nothing is an empty value.
    Q_PROPERTY(QVariant DbConnect READ dbConnect WRITE setDbConnect)
    Q_PROPERTY(float LeftMargin READ leftMargin WRITE setLeftMargin)
    Q_PROPERTY(float RightMargin READ rightMargin WRITE setRightMargin)
    Q_PROPERTY(float TopMargin READ topMargin WRITE setTopMargin)
    Q_PROPERTY(float BottomMargin READ bottomMargin WRITE setBottomMargin)
    Q_PROPERTY(QString SysName READ sysName WRITE setSysName)
    Q_PROPERTY(vellium::DataMode DataMode READ dataMode WRITE setDataMode)
    Q_PROPERTY(vellium::ReportType ReportType READ reportType WRITE setReportType)
    Q_PROPERTY(bool DrawLine READ drawLine WRITE setDrawLine)
    Q_PROPERTY(vellium::PrinterStyle PrintStyle READ printStyle WRITE setPrintStyle)

public:
    ~ReportControlBase() override;

    bool printOrientation() const { return m_printOrientation; }
    void setPrintOrientation(bool landscape);
    QObject *gridSource() const { return m_gridSource.data(); }
    void setGridSource(QObject *grid);
    StdFont *reportFont() const { return m_font.get(); }
    void setReportFont(StdFont *font);

    ClsRptHD *reportHeader() const { return m_reportHeader.get(); }
    void setReportHeader(ClsRptHD *band);
    ClsRptFT *reportFooter() const { return m_reportFooter.get(); }
    void setReportFooter(ClsRptFT *band);
    ClsFaxPgFT *faxPageFooter() const { return m_faxPageFooter.get(); }
    void setFaxPageFooter(ClsFaxPgFT *band);
    ClsPgHD *pageHeader() const { return m_pageHeader.get(); }
    void setPageHeader(ClsPgHD *band);
    ClsDetail *detail() const { return m_detail.get(); }
    void setDetail(ClsDetail *band);
    ClsPgFT *pageFooter() const { return m_pageFooter.get(); }
    void setPageFooter(ClsPgFT *band);
    CltGroups *groups() const { return m_groups.get(); }
    void setGroups(CltGroups *groups);

    bool autoPaper() const { return m_autoPaper; }
    void setAutoPaper(bool split);
    bool repFootChange() const { return m_repFootChange; }
    void setRepFootChange(bool ownPage);
    QString dataSource() const { return m_dataSource; }
    // Binding: checks the connection, empties every band and, in the table
    // and query modes, rebuilds Detail.Fields from the source's columns.
    void setDataSource(const QString &source);
    QVariant dbConnect() const;
    // Binding: in rptrecordset mode rebuilds Detail.Fields from the record
    // set's columns after emptying every band; otherwise only stores.
    void setDbConnect(const QVariant &connect);
    float leftMargin() const { return m_leftMargin; }
    void setLeftMargin(float margin);
    float rightMargin() const { return m_rightMargin; }
    void setRightMargin(float margin);
    float topMargin() const { return m_topMargin; }
    void setTopMargin(float margin);
    float bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(float margin);
    QString sysName() const { return m_sysName; }
    void setSysName(const QString &name);
    vellium::DataMode dataMode() const { return m_dataMode; }
    void setDataMode(vellium::DataMode mode);
    vellium::ReportType reportType() const { return m_reportType; }
    void setReportType(vellium::ReportType type);
    bool drawLine() const { return m_drawLine; }
    void setDrawLine(bool draw);
    vellium::PrinterStyle printStyle() const { return m_printStyle; }
    void setPrintStyle(vellium::PrinterStyle style);

    // Writes the report, or in RptGrid mode the grid, to a file the user
    // names; the path stays in the library's ExportFileName.
    Q_INVOKABLE void Export();
    // Exports, then opens the mail dialog when a file was written.
    Q_INVOKABLE void Mail();

protected:
    explicit ReportControlBase(QWidget *parent);

    // The report model of a new control, with its owner links.
    void createModel();
    // Drops the binding and the model as at the control's end: the record
    // set, the bands (clearing the owner links they carry), the grid and
    // the font.
    void releaseModel();

    // The new values of the properties both controls share; the font is
    // set by each control.
    void initSharedProperties();
    // The font as the container's events set it, without a change report.
    void keepFont(QSharedPointer<StdFont> font) { m_font.reset(font); }
    // One stored setting, read or written under the property's own name.
    void readShared(platform::com::PropertyBag &bag, const QString &name);
    void writeShared(platform::com::PropertyBag &bag, const QString &name);

    // The Preview forgets the prepared tables on every DataSource set, even
    // in rptrecordset mode.
    virtual bool dataSourceAlwaysForgets() const { return false; }

    void notify(const char *name) { propertyChanged(QString::fromLatin1(name)); }

private:
    void emptyBands();
    void addSourceFields(const QStringList &columns);

    // First, so that it ends last: the library's private work folder lives
    // while any control does.
    ControlLifetime m_lifetime;

    bool m_printOrientation = false;
    QPointer<QObject> m_gridSource;
    Held<StdFont> m_font;
    Held<ClsRptHD> m_reportHeader;
    Held<ClsRptFT> m_reportFooter;
    Held<ClsPgHD> m_pageHeader;
    Held<ClsPgFT> m_pageFooter;
    Held<CltGroups> m_groups;
    Held<ClsDetail> m_detail;
    Held<ClsFaxPgFT> m_faxPageFooter;
    bool m_autoPaper = true;
    bool m_repFootChange = false;
    QString m_dataSource;
    // The record set or connection given as DbConnect. A QObject is watched,
    // so a set its owner deleted reads as nothing; a shared record set or
    // connection is kept alive while bound.
    QVariant m_dbValue;
    QPointer<QObject> m_dbObject;
    bool m_dbIsObject = false;
    float m_leftMargin = 500;
    float m_rightMargin = 500;
    float m_topMargin = 500;
    float m_bottomMargin = 500;
    QString m_sysName;
    vellium::DataMode m_dataMode = vellium::DataMode::RptSql;
    vellium::ReportType m_reportType = vellium::ReportType::RptInteractive;
    bool m_drawLine = true;
    vellium::PrinterStyle m_printStyle = vellium::PrinterStyle::RptDefault;
};

} // namespace vellium
