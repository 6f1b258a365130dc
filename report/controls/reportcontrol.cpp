/*
 * Holds the report model that the controls share, binds it to a data source and hands it to the
 * export and mail objects. The data mode has to be set first, then setDbConnect, then
 * setDataSource: in record set mode setDbConnect already reads the columns, while in table and
 * query mode setDataSource reads them through the connection. On both paths emptyBands clears the
 * old contents and addSourceFields fills the detail band again. createModel and releaseModel are a
 * pair, the second cutting the links to this control that the first made.
 */
#include "report/controls/reportcontrol.h"

#include "platform/ado.h"
#include "report/common/errors.h"
#include "report/controls/outputs.h"
#include "report/common/grpmain.h"
#include "report/model/source.h"

#include <memory>

namespace ado = platform::ado;
using platform::com::Dispatch;
using platform::com::PropertyBag;

namespace vellium {

namespace {

// The band setters accept null, so a band may be missing; this turns such a use into ErrNoObject
// before the pointer is followed.
template <class T>
T *need(T *object)
{
    if (!object)
        raisePlatform(ErrNoObject);
    return object;
}

void checkMargin(float margin)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // negative values. Zero passes.
    if (!(margin >= 0))
        raiseOutOfRange();
}

QVariant objectValue(QObject *object)
{
    return QVariant::fromValue<QObject *>(object);
}

} // namespace

ReportControlBase::ReportControlBase(QWidget *parent) : QWidget(parent) {}

ReportControlBase::~ReportControlBase()
{
    // Done explicitly because letting the members clear themselves would drop the bands without
    // cutting their links to this control.
    releaseModel();
    // Removes the work database or, while it is in use, the tables of the
    // current preparation; the list is emptied after, so that the drop
    // still finds them.
    ClearTempDatabase();
    WorkTableList().clear();
}

// When a model already exists, releaseModel has to run first, as Preview's Clear does: reset
// replaces the old bands but does not cut their links to this control.
void ReportControlBase::createModel()
{
    m_reportHeader.reset(makeShared<ClsRptHD>());
    m_reportFooter.reset(makeShared<ClsRptFT>());
    m_pageHeader.reset(makeShared<ClsPgHD>());
    m_pageFooter.reset(makeShared<ClsPgFT>());
    m_groups.reset(makeShared<CltGroups>());
    m_detail.reset(makeShared<ClsDetail>());
    m_faxPageFooter.reset(makeShared<ClsFaxPgFT>());
    // The lists whose checks need the data source or the detail band reach
    // this control through these links.
    m_reportFooter->functions()->setOwnerReport(this);
    m_pageFooter->functions()->setOwnerReport(this);
    m_groups->setOwnerReport(this);
    m_detail->fields()->setOwnerReport(this);
}

void ReportControlBase::releaseModel()
{
    // Only the binding, the bands, the grid reference and the font go; margins, data mode and the
    // other plain settings stay. A caller that goes on using the control has to create the model
    // again and give it a font.
    m_dbValue = QVariant();
    m_dbObject = nullptr;
    m_dbIsObject = false;
    m_reportHeader.clear();
    // A band the host still holds must not reach back to a control that is
    // gone, so the links go before the bands.
    if (m_reportFooter)
        m_reportFooter->functions()->setOwnerReport(nullptr);
    m_reportFooter.clear();
    m_pageHeader.clear();
    if (m_pageFooter)
        m_pageFooter->functions()->setOwnerReport(nullptr);
    m_pageFooter.clear();
    if (m_detail)
        m_detail->fields()->setOwnerReport(nullptr);
    m_detail.clear();
    if (m_groups)
        m_groups->setOwnerReport(nullptr);
    m_groups.clear();
    // The grid belongs to the host, so it is forgotten here and not deleted.
    m_gridSource = nullptr;
    m_faxPageFooter.clear();
    m_font.clear();
}

// ---------------------------------------------------------------- properties

void ReportControlBase::setPrintOrientation(bool landscape)
{
    m_printOrientation = landscape;
    notify("PrintOrientation");
}

void ReportControlBase::setGridSource(QObject *grid)
{
    m_gridSource = grid;
    notify("GridSource");
}

void ReportControlBase::setReportFont(StdFont *font)
{
    m_font.reset(font);
    notify("Font");
}

void ReportControlBase::setReportHeader(ClsRptHD *band)
{
    m_reportHeader.reset(band);
    notify("ReportHeader");
}

void ReportControlBase::setReportFooter(ClsRptFT *band)
{
    m_reportFooter.reset(band);
    notify("ReportFooter");
}

void ReportControlBase::setFaxPageFooter(ClsFaxPgFT *band)
{
    m_faxPageFooter.reset(band);
    notify("FaxPageFooter");
}

void ReportControlBase::setPageHeader(ClsPgHD *band)
{
    m_pageHeader.reset(band);
    notify("PageHeader");
}

void ReportControlBase::setDetail(ClsDetail *band)
{
    m_detail.reset(band);
    notify("Detail");
}

void ReportControlBase::setPageFooter(ClsPgFT *band)
{
    m_pageFooter.reset(band);
    notify("PageFooter");
}

void ReportControlBase::setGroups(CltGroups *groups)
{
    m_groups.reset(groups);
    notify("Groups");
}

void ReportControlBase::setAutoPaper(bool split)
{
    m_autoPaper = split;
    notify("AutoPaper");
}

void ReportControlBase::setRepFootChange(bool ownPage)
{
    m_repFootChange = ownPage;
    notify("RepFootChange");
}

void ReportControlBase::setLeftMargin(float margin)
{
    checkMargin(margin);
    m_leftMargin = margin;
    notify("LeftMargin");
}

void ReportControlBase::setRightMargin(float margin)
{
    checkMargin(margin);
    m_rightMargin = margin;
    notify("RightMargin");
}

void ReportControlBase::setTopMargin(float margin)
{
    checkMargin(margin);
    m_topMargin = margin;
    notify("TopMargin");
}

void ReportControlBase::setBottomMargin(float margin)
{
    checkMargin(margin);
    m_bottomMargin = margin;
    notify("BottomMargin");
}

void ReportControlBase::setSysName(const QString &name)
{
    m_sysName = name;
    notify("SysName");
}

void ReportControlBase::setDataMode(vellium::DataMode mode)
{
    // Modes 0 to 4 are accepted. A change of mode does not rebind: the fields of the old source
    // stay until the next setDbConnect or setDataSource that reads columns.
    if (int(mode) < 0 || int(mode) > 4)
        raiseError(errOutOfRange, resBadDataMode);
    m_dataMode = mode;
    notify("DataMode");
}

void ReportControlBase::setReportType(vellium::ReportType type)
{
    if (int(type) < 0 || int(type) > 1)
        raiseOutOfRange();
    m_reportType = type;
    notify("ReportType");
}

void ReportControlBase::setDrawLine(bool draw)
{
    m_drawLine = draw;
    notify("DrawLine");
}

void ReportControlBase::setPrintStyle(vellium::PrinterStyle style)
{
    m_printStyle = style;
    notify("PrintStyle");
}

// ------------------------------------------------------------------- binding

QVariant ReportControlBase::dbConnect() const
{
    // A source given as a QObject pointer is handed out only while m_dbObject is set; otherwise
    // the caller gets an empty variant in place of a stale or null pointer.
    if (m_dbIsObject && !m_dbObject)
        return QVariant();
    return m_dbValue;
}

void ReportControlBase::setDataSource(const QString &source)
{
    // Everything that can be refused is tested before the bands are touched, so a missing
    // connection or an empty connection string leaves the report as it was.
    const QVariant connect = dbConnect();
    const DbObject db = dbObjectOf(connect);
    if (!db.connection)
        // Nothing, or an object with no connection string: a record set
        // cannot answer the check.
        raisePlatform(holdsObject(connect) ? ErrTypeMismatch : ErrNoObject);
    if (db.connection->ConnectionString().isEmpty())
        raiseError(errEmptyConnection, resEmptyConnection);
    // A subclass that answers true loses its work tables even in record set mode, which returns
    // below before the general clearing is reached.
    if (dataSourceAlwaysForgets())
        WorkTableList().clear();
    if (m_dataMode == vellium::DataMode::rptrecordset) {
        // Nothing is kept in this mode, but the container hears of the set
        // as of every other.
        notify("DataSource");
        return;
    }

    WorkTableList().clear();
    // The old fields go before the new source is queried. If the query then fails, the bands are
    // empty and m_dataSource already holds the new text.
    emptyBands();
    m_dataSource = source;
    // The other modes that get this far keep the text but receive no fields. In table mode the
    // name is trimmed and put into a query, so " orders " becomes "select * from orders"; in query
    // mode the text runs as given.
    if (m_dataMode == vellium::DataMode::rpttable || m_dataMode == vellium::DataMode::RptSql) {
        // Only the columns are wanted: the query runs, no row is read.
        const QString sql = m_dataMode == vellium::DataMode::rpttable
            ? QStringLiteral("select * from ") + trimBlanks(source)
            : source;
        addSourceFields(queryColumns(db.connection, sql));
    }
    notify("DataSource");
}

void ReportControlBase::setDbConnect(const QVariant &connect)
{
    // Refused here rather than when the source is read: a text, a number or
    // a date is no source, and a plain pointer to a connection would dangle
    // once the host lets its connection go (connections come shared).
    if (!isObjectOrNothing(connect))
        raisePlatform(ErrTypeMismatch);
    m_dbValue = connect;
    // The flag marks raw QObject pointers, not shared ones. A shared pointer keeps its object
    // alive inside the variant, so only the raw kind is also held in m_dbObject for the test in
    // dbConnect.
    m_dbIsObject = connect.isValid() && (connect.metaType().flags() & QMetaType::PointerToQObject);
    m_dbObject = m_dbIsObject ? qvariant_cast<QObject *>(connect) : nullptr;

    const DbObject db = dbObjectOf(connect);
    // In the other modes the source is only stored and announced, and the columns wait for
    // setDataSource. An empty value in record set mode also skips this block and leaves the bands
    // as they are.
    if (holdsObject(connect) && m_dataMode == vellium::DataMode::rptrecordset) {
        if (!db.recordset)
            raisePlatform(ErrTypeMismatch);
        // An empty set is at its end too, but ADO refuses MoveFirst on it, which is why the row
        // count is tested first. A count of -1, ADO's answer when the number is unknown, leaves
        // the position alone as well.
        try {
            // A set read to its end starts again from its first row.
            if (db.recordset->RecordCount() > 0 && db.recordset->isEOF())
                db.recordset->MoveFirst();
        } catch (const ado::Error &e) {
            // Number and description are carried over, so callers meet the library's own error
            // type with the database's details in it.
            throw VelliumError(e.number(), e.description());
        }
        WorkTableList().clear();
        emptyBands();
        addSourceFields(recordsetColumns(*db.recordset));
    }
    notify("DbConnect");
}

void ReportControlBase::emptyBands()
{
    // Each band is checked at its first use, and its second list then relies on that check. A
    // missing band stops the work there, with the bands before it already emptied.
    need(reportHeader())->labels()->RemoveAll();
    need(reportFooter())->functions()->RemoveAll();
    reportFooter()->labels()->RemoveAll();
    need(pageHeader())->labels()->RemoveAll();
    need(pageFooter())->functions()->RemoveAll();
    pageFooter()->labels()->RemoveAll();
    need(groups())->RemoveAll();
    need(detail())->fields()->RemoveAll();
    detail()->formulas()->RemoveAll();
    need(faxPageFooter())->labels()->RemoveAll();
}

void ReportControlBase::addSourceFields(const QStringList &columns)
{
    CltFields *fields = need(detail())->fields();
    // Counts the fields made, not the names received: "id", a blank and "total" give the columns 0
    // and 1.
    short number = 0;
    for (const QString &name : columns) {
        if (trimBlanks(name).isEmpty())
            continue;
        // No test against the source: the names come from it.
        fields->AddField(name);
        // AddField appends, so the new field is the last in the list.
        ClsField *field = fields->at(fields->count() - 1);
        field->setFieldName(name);
        field->setColumn(number);
        ++number;
    }
}

// ------------------------------------------------------------------- outputs

void ReportControlBase::Export()
{
    if (m_dataMode == vellium::DataMode::RptGrid) {
        // In grid mode the exporter gets the grid itself as an argument, not this report, so the
        // bands play no part.
        std::unique_ptr<QObject> exporter(makeOutput(OutputClass::ClsGridExport));
        Dispatch(exporter.get()).call(QStringLiteral("Export"), {objectValue(gridSource())});
        return;
    }
    std::unique_ptr<QObject> exporter(makeOutput(OutputClass::ClsExport));
    const Dispatch exporting(exporter.get());
    exporting.set(QStringLiteral("RepNew"), objectValue(this));
    exporting.call(QStringLiteral("Export"));
}

void ReportControlBase::Mail()
{
    // The file has to be exported before it can be mailed. If ExportFileName is blank afterwards,
    // the call ends without opening the dialog.
    Export();
    if (trimBlanks(ExportFileName()).isEmpty())
        return;
    std::unique_ptr<QObject> form(makeOutput(OutputClass::MailForm));
    if (auto *window = qobject_cast<QWidget *>(form.get()))
        showModal(window);
}

// ------------------------------------------------------------------ settings

void ReportControlBase::initSharedProperties()
{
    // The font is left out because the subclasses choose differently: Report takes a default one,
    // Preview the ambient one.
    m_gridSource = nullptr;
    m_autoPaper = true;
    m_repFootChange = false;
    m_dataSource.clear();
    // The same 500 is the default in readShared and writeShared.
    m_leftMargin = m_rightMargin = m_topMargin = m_bottomMargin = 500;
    m_sysName.clear();
    m_dataMode = vellium::DataMode::RptSql;
    m_reportType = vellium::ReportType::RptInteractive;
    m_drawLine = true;
    m_printOrientation = false;
    m_printStyle = vellium::PrinterStyle::RptDefault;
}

void ReportControlBase::readShared(PropertyBag &bag, const QString &name)
{
    // Stored values come back as they were kept: no checks, no rebinding.
    if (name == u"GridSource") {
        // A reference to a host's grid cannot be kept in settings.
        m_gridSource = nullptr;
    } else if (name == u"Font") {
        // The ambient font serves twice: as the default when none was stored, and as the
        // replacement when the stored text list cannot be turned into a font.
        const auto ambient = StdFont::fromQFont(ambientFont());
        auto font = StdFont::create();
        if (!font->fromSetting(bag.read(name, ambient->toSetting()).toStringList()))
            font = ambient;
        m_font.reset(font);
    } else if (name == u"AutoPaper") {
        m_autoPaper = bag.read(name, true).toBool();
    } else if (name == u"DataSource") {
        m_dataSource = bag.read(name, QString()).toString();
    } else if (name == u"LeftMargin") {
        m_leftMargin = bag.read(name, 500.0f).toFloat();
    } else if (name == u"RightMargin") {
        m_rightMargin = bag.read(name, 500.0f).toFloat();
    } else if (name == u"TopMargin") {
        m_topMargin = bag.read(name, 500.0f).toFloat();
    } else if (name == u"BottomMargin") {
        m_bottomMargin = bag.read(name, 500.0f).toFloat();
    } else if (name == u"SysName") {
        m_sysName = bag.read(name, QString()).toString();
    } else if (name == u"DataMode") {
        // Stored as an int and cast back, like the other enumerations here. A name that matches no
        // branch is ignored.
        m_dataMode = vellium::DataMode(bag.read(name, int(vellium::DataMode::RptSql)).toInt());
    } else if (name == u"ReportType") {
        m_reportType = vellium::ReportType(bag.read(name, int(vellium::ReportType::RptInteractive)).toInt());
    } else if (name == u"DrawLine") {
        m_drawLine = bag.read(name, true).toBool();
    } else if (name == u"PrintOrientation") {
        m_printOrientation = bag.read(name, false).toBool();
    } else if (name == u"PrintStyle") {
        m_printStyle = vellium::PrinterStyle(bag.read(name, int(vellium::PrinterStyle::RptDefault)).toInt());
    }
}

// Each default has to equal the one in readShared: a value that a bag leaves out for being the
// default would otherwise come back as a different one.
void ReportControlBase::writeShared(PropertyBag &bag, const QString &name)
{
    if (name == u"GridSource") {
        // An object reference: nothing to keep.
    } else if (name == u"Font") {
        // Without a font, as after releaseModel, nothing is written, and a later load falls back
        // to the ambient font of that moment.
        if (m_font)
            bag.write(name, m_font->toSetting(), StdFont::fromQFont(ambientFont())->toSetting());
    } else if (name == u"AutoPaper") {
        bag.write(name, m_autoPaper, true);
    } else if (name == u"DataSource") {
        bag.write(name, m_dataSource, QString());
    } else if (name == u"LeftMargin") {
        bag.write(name, m_leftMargin, 500.0f);
    } else if (name == u"RightMargin") {
        bag.write(name, m_rightMargin, 500.0f);
    } else if (name == u"TopMargin") {
        bag.write(name, m_topMargin, 500.0f);
    } else if (name == u"BottomMargin") {
        bag.write(name, m_bottomMargin, 500.0f);
    } else if (name == u"SysName") {
        bag.write(name, m_sysName, QString());
    } else if (name == u"DataMode") {
        bag.write(name, int(m_dataMode), int(vellium::DataMode::RptSql));
    } else if (name == u"ReportType") {
        bag.write(name, int(m_reportType), int(vellium::ReportType::RptInteractive));
    } else if (name == u"DrawLine") {
        bag.write(name, m_drawLine, true);
    } else if (name == u"PrintOrientation") {
        bag.write(name, m_printOrientation, false);
    } else if (name == u"PrintStyle") {
        bag.write(name, int(m_printStyle), int(vellium::PrinterStyle::RptDefault));
    }
}

} // namespace vellium
