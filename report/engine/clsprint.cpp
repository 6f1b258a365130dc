/*
 * Turns a report model and its prepared work tables, or a grid control, into drawn pages for a
 * printer or a screen target. Data takes one path: a preparation writes work tables,
 * OpenWorkTables reads them, the layout methods derive columns, pieces and page counts, and the
 * drawing methods fill one canvas page, which finishPage hands to the target. A piece is a run of
 * columns that fits the page width, and a data page is printed once per piece or, without
 * AutoPaper, with its pieces wrapped under each other. The steps share member state, so settings
 * come before measures, and page counts and layout before drawing. Lengths are whole 16-bit
 * numbers, and a result that leaves that range raises the overflow error.
 */
#include "report/engine/clsprint.h"

#include "platform/ado.h"
#include "platform/com.h"
#include "report/common/errors.h"
#include "report/common/grpmain.h"
#include "report/engine/checked.h"
#include "report/engine/format.h"
#include "report/engine/modelaccess.h"
#include "report/engine/rptpre.h"
#include "report/engine/script.h"
#include "report/model/source.h"

#include <QGuiApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace ado = platform::ado;
using platform::com::Dispatch;

namespace vellium::engine {

// Raised where a report, a print target or a font is needed and none is set. It does not return,
// so the code after a call may rely on the object being there.
void raiseNoObject()
{
    throw VelliumError(platform::com::errObjectNotSet, platform::com::errorDescription(platform::com::errObjectNotSet));
}

ReportModel::~ReportModel() = default;

namespace {
// A function-local static is built on first use, so a resolver can be registered during start-up
// whatever the order in which other statics are initialised. Until then it is empty, and
// reportModelOf answers with no model.
ReportModelResolver &modelResolver()
{
    static ReportModelResolver resolver;
    return resolver;
}
} // namespace

void setReportModelResolver(ReportModelResolver resolver)
{
    modelResolver() = std::move(resolver);
}

// An empty result covers both a missing report and a missing resolver. rep() has already checked
// for a missing report, so it turns an empty result into the type mismatch error.
std::shared_ptr<ReportModel> reportModelOf(QObject *repNew)
{
    if (!repNew || !modelResolver())
        return {};
    return modelResolver()(repNew);
}

namespace {

// Values of the model's dataMode that get a path of their own here. Any other value, such as a
// table or an SQL source, takes the work-table path, and so does the recordset mode except when
// the report-footer totals are computed.
constexpr int ModeRecordset = 0;
constexpr int ModeGrid = 1;
constexpr int ModeBatch = 4;
constexpr QRgb White = 0xffffffff;
constexpr QRgb Black = 0xff000000;

FontSpec specOf(StdFont *font)
{
    FontSpec out;
    if (!font)
        raiseNoObject();
    out.name = font->name();
    // The measures are taken in the page's own twips, which the target
    // scales to its zoom; the size therefore stays the model's.
    out.size = font->size();
    out.italic = font->italic();
    out.underline = font->underline();
    out.strikethrough = font->strikethrough();
    out.weight = font->weight();
    out.charset = font->charset();
    return out;
}

// The totals a preparation turned into report-footer labels, by band: the
// next preparation of the same model replaces them.
QHash<const ClsRptFT *, QList<QPointer<ClsLabel>>> &footerTotals()
{
    // Shared by the ClsPrint objects of the process, so totals added by one object are found and
    // removed when another prepares the same model. The footer address is just a key and is not
    // followed. The labels are held weakly, because the model may delete them in the meantime.
    static QHash<const ClsRptFT *, QList<QPointer<ClsLabel>>> totals;
    return totals;
}

void removeEarlierTotals(ClsRptFT *footer)
{
    // take() also drops the entry, so a footer whose functions have since been deleted is not
    // visited again for the same labels.
    const QList<QPointer<ClsLabel>> earlier = footerTotals().take(footer);
    CltLabels *labels = footer->labels();
    for (const QPointer<ClsLabel> &label : earlier) {
        if (!label)
            continue;
        // The position is looked up afresh for each label because a removal moves the later ones
        // up. With the labels A, T1, T2, removing T1 at 1 leaves T2 at 1, no longer at 2. A label
        // that somebody already took out of the collection gives -1 and is passed over.
        const int position = int(labels->items().indexOf(label.data()));
        if (position >= 0)
            labels->Remove(QVariant(position));
    }
}

[[noreturn]] void raiseSql(const QSqlError &error)
{
    // The database's own message is preferred, and Qt's combined text serves when the driver
    // supplies none.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    throw VelliumError(ado::adErrGeneric, text);
}

int dispatchInt(const QVariant &value) { return value.toInt(); }

} // namespace

ClsPrint::ClsPrint(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ClsPrint"));
    ensureFontSubstitution();
}

ClsPrint::~ClsPrint() = default;

void ClsPrint::setObjPrint(QObject *target)
{
    // The cached target belongs to the previous object, so it is dropped and target() resolves the
    // new one at the next use.
    m_objPrint = target;
    m_target.reset();
}

void ClsPrint::setRepNew(QObject *report)
{
    m_repNew = report;
    m_model.reset();
}

ReportModel *ClsPrint::rep()
{
    // The report is checked on each call, before the cached model is used, so a cleared report
    // raises the object error even after a model was resolved for it. The resolved model is kept
    // until setRepNew is called.
    if (!m_repNew)
        raiseNoObject();
    if (!m_model) {
        m_model = reportModelOf(m_repNew.data());
        if (!m_model)
            raiseRuntime(ErrTypeMismatch);
    }
    return m_model.get();
}

PrintTarget *ClsPrint::target()
{
    if (!m_target) {
        if (!m_objPrint)
            raiseNoObject();
        m_target = printTargetOf(m_objPrint.data());
        if (!m_target)
            raiseRuntime(ErrTypeMismatch);
    }
    return m_target.get();
}

QSizeF ClsPrint::scaleSize() { return target()->scaleSize(); }

void ClsPrint::resetMousePointer()
{
    // Override cursors exist just in a GUI application, so under a plain core application there is
    // nothing to restore. They form a stack, and the loop below empties it however many callers
    // pushed one.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

template <class F>
auto ClsPrint::entryPoint(F &&body) -> decltype(body())
{
    // Runs the body of a public call so that a failure leaves no wait cursor behind and database
    // errors reach the caller as VelliumError with the same number and text. Calls may nest, as
    // when RepPrint calls CallPageFirst: the outer one then passes the converted error on
    // unchanged.
    try {
        return body();
    } catch (const ado::Error &e) {
        resetMousePointer();
        throw VelliumError(e.number(), e.description());
    } catch (...) {
        resetMousePointer();
        throw;
    }
}

void ClsPrint::takeSettings()
{
    ReportModel *r = rep();
    m_drawLines = r->drawLine();
    m_leftMargin = roundI16(r->leftMargin());
    m_rightMargin = roundI16(r->rightMargin());
    m_topMargin = roundI16(r->topMargin());
    m_bottomMargin = roundI16(r->bottomMargin());
    // The sum is rounded once instead of adding two rounded parts. A margin of 566.4 and an offset
    // of 0.3 give an edge of 567, while m_leftMargin alone is 566.
    m_intLeftEdge = roundI16(double(r->leftMargin()) + double(detailOf(r)->leftLon()));
}

void ClsPrint::applyFont(StdFont *font) { m_canvas.setFont(specOf(font)); }

void ClsPrint::applyControlFont() { applyFont(rep()->reportFont()); }

// Measures in whatever font the canvas holds at that moment, so the caller has to apply the
// intended font first.
short ClsPrint::textHeightH() const { return i16(m_canvas.textHeight(QStringLiteral("H"))); }

template <class F>
void ClsPrint::withDrawingGroup(F &&draw)
{
    // The drawing reads the first group's NewPager; a model without groups
    // gets one for the drawing only, so a later preparation still sees a
    // model without groups.
    CltGroups *groups = groupsOf(rep());
    const bool add = groups->count() <= 0;
    QPointer<ClsGroup> added;
    if (add) {
        groups->Add();
        added = groups->at(groups->count() - 1);
        // With NewPager false, DrawPagePiece prints rows marked GH as ordinary rows and not as
        // band headers above the table.
        added->setNewPager(false);
    }
    // The removal sits in a destructor so that the temporary group also goes when the drawing
    // throws. The group is held weakly and looked up by identity, so nothing is removed if it has
    // vanished or if none was added.
    struct Remove {
        CltGroups *groups;
        QPointer<ClsGroup> group;
        ~Remove()
        {
            if (!group)
                return;
            const int position = int(groups->items().indexOf(group.data()));
            if (position >= 0)
                groups->Remove(QVariant(position));
        }
    } undo{groups, added};
    draw();
}

// ------------------------------------------------------------------ entry

void ClsPrint::RepPrint()
{
    entryPoint([&] {
        ReportModel *r = rep();
        takeSettings();
        m_dblSize = 1.0;
        PrintTarget *t = target();
        // Checked before any preparation, so a machine without printers gets the message without
        // the cost of building work tables. A screen target does not need a printer.
        if (t->isPrinter() && t->printerCount() <= 0) {
            resetMousePointer();
            ShowResMessage(2101, 2);
            return;
        }
        applyControlFont();
        const int mode = int(r->dataMode());
        // Batch mode stops here: settings and font are taken over, but nothing is laid out, drawn
        // or printed.
        if (mode == ModeBatch)
            return;
        if (mode == ModeGrid) {
            const Dispatch grid(r->gridSource());
            // For a grid the list holds no table names. It is set to "1" merely to be non-empty,
            // which marks the layout as done, so later calls go straight to drawing.
            if (m_tableList.isEmpty()) {
                LayoutGrid(grid);
                m_tableList = QStringLiteral("1");
            }
            if (t->isPrinter()) {
                CreatePrintForm();
            } else {
                DrawGridPage(0, 0, grid);
                finishPage();
            }
            return;
        }
        // A list that is empty or blank means that no preparation has been made yet, and the other
        // branch makes one.
        const QString list = trimBlanks(WorkTableList());
        if (!list.isEmpty()) {
            m_tableList = WorkTableList();
            // Tables another object prepared are opened and laid out here;
            // this object's own stay as they are.
            if (m_openedList != m_tableList || !m_hasLayout) {
                OpenWorkTables(m_tableList);
                measureAfterPreparation();
            }
        } else {
            // An empty result, as for a detail band without fields, ends the call with a message
            // before anything is opened.
            m_tableList = CallPageFirst();
            if (m_tableList.isEmpty()) {
                resetMousePointer();
                ShowResMessage(2009, 2);
                return;
            }
            OpenWorkTables(m_tableList);
            measureAfterPreparation();
        }
        if (t->isPrinter()) {
            CreatePrintForm();
        } else {
            // A screen target gets the first page here, and PageChange draws the others on demand.
            // drawDataPage does not set up a drawing group itself, hence the wrapper.
            withDrawingGroup([&] {
                drawDataPage(0, 0);
                finishPage();
            });
        }
    });
}

QString ClsPrint::CallPageFirst()
{
    return entryPoint([&]() -> QString {
        ReportModel *r = rep();
        ClsDetail *detail = detailOf(r);
        CltFields *fields = detail->fields();
        if (fields->count() == 0)
            return QString();
        takeSettings();

        // Compacts the detail columns: the visible fields, by their column,
        // take the columns 0, 1, 2, ...
        QList<ClsField *> found;
        // For each column number the last visible field with that number wins, and the new numbers
        // are written only after the search, so they cannot disturb it. Fields A, B, C, D in
        // columns 0 to 3 with B unselected become A 0, C 1, D 2. Hidden fields keep their old
        // column, and so does the loser of a shared one.
        const QList<ClsField *> all = fields->items();
        for (int n = 0; n < all.size(); ++n) {
            ClsField *match = nullptr;
            for (ClsField *f : all)
                if (f->selected() && f->width() > 0 && f->column() == n)
                    match = f;
            if (match)
                found.append(match);
        }
        for (int i = 0; i < found.size(); ++i)
            found.at(i)->setColumn(short(i));

        applyControlFont();
        // 50 is the gap added to the height of an "H" to make a row: a height of 240 gives lines
        // of 290.
        m_intLineHeight = i16(textHeightH() + 50);
        short preparationLine = m_intLineHeight;
        if (!r->autoPaper()) {
            // Without AutoPaper a record takes one line per piece, so the pieces must be known
            // before the rows are shared out. With three pieces and lines of 290 a record needs
            // 870. LayoutColumns runs again after the preparation, when the number of data pages
            // is known.
            LayoutColumns();
            preparationLine = i16(qint64(m_intPieceStart.size() - 1) * m_intLineHeight);
        }
        // The page header and the fax page footer stand on the ordinary pages, so both come off
        // the usable height. The report header is drawn on the first page alone and is therefore
        // passed to the preparation as a separate height. With a page of 15840, a header of 600, a
        // footer of 300 and margins of 1000 each, 12840 remains.
        m_pageHeaderHeight = SectionHeight(pageHeaderOf(r)->labels()->items());
        const short faxHeight = SectionHeight(faxPageFooterOf(r)->labels()->items());
        // The table's own margins (50 above the captions, 50 under the last
        // line) are charged too, so a full page ends inside its margin.
        const short usable = i16(qint64(scaleSize().height()) - m_pageHeaderHeight - faxHeight - m_topMargin
                                 - m_bottomMargin - 100);
        const short headHeight = SectionHeight(reportHeaderOf(r)->labels()->items());
        applyControlFont();

        QString result;
        {
            ReportPreparation preparation(r);
            result = preparation.PageFirst(usable, headHeight, preparationLine);
        }
        WorkTableList() = result;
        // The totals need the finished tables, since formula totals are selected from the work
        // table named in this list. They become ordinary report-footer labels, so they must exist
        // before the footer is measured or drawn.
        if (!trimBlanks(result).isEmpty())
            ComputeReportFooter(result);
        return result;
    });
}

void ClsPrint::PageChange(short IntCurrentPage)
{
    // The parameter is a copy, so the correction made by pageChange stays here. Callers who want
    // the corrected number back use the overload with the reference.
    pageChange(IntCurrentPage);
}

void ClsPrint::pageChange(short &page)
{
    entryPoint([&] {
        // Pages count from 1 here. The upper bound is applied first, so that a maximum of 0 still
        // ends at page 1.
        if (page > m_intMaxPage)
            page = m_intMaxPage;
        if (page < 1)
            page = 1;
        drawPhysical(page);
        finishPage();
    });
}

DisplayPage ClsPrint::renderPhysicalPage(short page)
{
    // Returns the drawing to the caller without sending it to the target or storing it as the last
    // page. The number is not clamped as it is in pageChange.
    drawPhysical(page);
    return m_canvas.take();
}

void ClsPrint::drawPhysical(short physicalPage)
{
    ReportModel *r = rep();
    // Splits a physical page number into data page and piece. With 4 data pages of 3 pieces the
    // maximum is 12, and page 8 gives 7 / 3 = 2 and 7 mod 3 = 1: the third data page, second
    // piece. In wrapped mode both counts are equal, so there is one piece and the data page is
    // simply the number less 1.
    const short pieces = div16(m_intMaxPage, m_intDataPages);
    const short pageIndex = div16(physicalPage - 1, pieces);
    const short piece = mod16(physicalPage - 1, pieces);
    if (int(r->dataMode()) == ModeGrid) {
        DrawGridPage(pageIndex, piece, Dispatch(r->gridSource()));
        return;
    }
    withDrawingGroup([&] {
        if (r->autoPaper())
            DrawPagePiece(pageIndex, piece);
        else
            DrawWrappedPage(i16(physicalPage - 1), 0);
    });
}

void ClsPrint::drawDataPage(short page, short piece)
{
    // Expects to run inside withDrawingGroup, because the drawing looks at the first group of the
    // model.
    if (rep()->autoPaper())
        DrawPagePiece(page, piece);
    else
        DrawWrappedPage(page, piece);
}

void ClsPrint::finishPage()
{
    // Taking the page empties the canvas for the next one. During a print job the page goes to the
    // printer and otherwise to a screen target. A printer target outside a job gets nothing, and
    // the page is merely kept in m_lastPage.
    m_lastPage = m_canvas.take();
    PrintTarget *t = target();
    if (m_drawingForJob)
        t->printPage(m_lastPage);
    else if (!t->isPrinter())
        t->showPage(m_lastPage);
}

void ClsPrint::DrawPage(short page, short piece)
{
    // Page and piece count from 0. The page is left on the canvas, and the caller must call
    // finishPage to deliver it.
    m_dblSize = 1.0;
    ReportModel *r = rep();
    if (int(r->dataMode()) == ModeGrid) {
        DrawGridPage(page, piece, Dispatch(r->gridSource()));
        return;
    }
    withDrawingGroup([&] {
        if (r->autoPaper())
            DrawPagePiece(page, piece);
        else
            DrawWrappedPage(page, piece);
    });
}

void ClsPrint::CreatePrintForm()
{
    PrintDialogData dialog;
    PrintTarget *t = nullptr;
    try {
        dialog.cancelError = true;
        t = target();
        if (t->printerCount() <= 0) {
            resetMousePointer();
            ShowResMessage(2101, 2);
            return;
        }
        dialog.flags = pdHidePrintToFile | pdNoSelection;
        // The dialog counts pages from 0, so its range runs from 0 to the maximum less 1. The page
        // loop counts from 1, which is why 1 is added to the numbers read back.
        dialog.minPage = 0;
        dialog.maxPage = m_intMaxPage - 1;
        dialog.printerDefault = true;
        if (!t->showPrinter(dialog)) {
            resetMousePointer();
            return;
        }
    } catch (...) {
        // Cancel, or anything failing up to here: nothing is printed and
        // the caller hears of nothing.
        resetMousePointer();
        return;
    }

    try {
        const short pieces = div16(m_intMaxPage, m_intDataPages);
        int first = 0, last = -1;
        // The flags are compared as whole combinations. One that is not listed leaves first above
        // last, so no job is started. A range of 0 to 2 prints pages 1 to 3.
        switch (dialog.flags) {
        case pdHidePrintToFile | pdNoSelection:
        case pdHidePrintToFile | pdNoSelection | pdCollate:
            first = 1;
            last = m_intMaxPage;
            break;
        case pdHidePrintToFile | pdNoSelection | pdPageNums:
        case pdHidePrintToFile | pdNoSelection | pdPageNums | pdCollate:
            first = dialog.fromPage + 1;
            last = dialog.toPage + 1;
            break;
        default:
            break;
        }
        if (first <= last) {
            // Tells finishPage to send pages to the print job. It has to be cleared on the error
            // paths too, or pages drawn later for other purposes would be sent to the printer.
            m_drawingForJob = true;
            for (int i = first; i <= last; ++i) {
                // The pieces of one data page are printed one after another before the next data
                // page starts, as the piece is the remainder and changes fastest.
                DrawPage(div16(i - 1, pieces), mod16(i - 1, pieces));
                finishPage();
            }
            m_drawingForJob = false;
            t->endPrintJob();
        }
        resetMousePointer();
    } catch (const ado::Error &e) {
        // Once the dialog has been accepted, failures are no longer swallowed: the job is aborted,
        // the cursor restored and the error passed on, so the caller learns that the printout is
        // incomplete.
        m_drawingForJob = false;
        t->abortPrintJob();
        resetMousePointer();
        throw VelliumError(e.number(), e.description());
    } catch (...) {
        m_drawingForJob = false;
        t->abortPrintJob();
        resetMousePointer();
        throw;
    }
}

// ------------------------------------------------- layout and measures

void ClsPrint::OpenWorkTables(const QString &list)
{
    m_tables = WorkTables::parse(list);
    m_content = readWorkTables(m_tables);
    m_openedList = list;
    // Page numbers in the work tables start at 0, so the last one plus 1 is the count: a last
    // number of 4 means 5 pages, or 6 when the report footer gets its own page below.
    if (!m_content.pageNumbers.isEmpty())
        m_intDataPages = i16(qint64(m_content.pageNumbers.last()) + 1);
    ClsRptFT *footer = reportFooterOf(rep());
    m_footerOwnPage = false;
    // A footer counts as filled if it has labels or functions. An empty one gets no page, even if
    // RepFootChange asks for it.
    if (rep()->repFootChange() && (footer->labels()->count() > 0 || footer->functions()->count() > 0)) {
        m_intDataPages = i16(m_intDataPages + 1);
        m_footerOwnPage = true;
    }
    // At least one page is kept, because the number of pieces is later found by dividing by this
    // count.
    if (m_intDataPages == 0)
        m_intDataPages = 1;
}

void ClsPrint::measureAfterPreparation()
{
    ReportModel *r = rep();
    // An object that did not prepare these tables measures as the
    // preparation did.
    applyControlFont();
    m_intLineHeight = i16(textHeightH() + 50);
    // The returned heights are dropped. The calls matter for m_intGroupHeadHeight, which
    // SectionHeight sets as a side effect, though not for a band without labels, where it returns
    // early.
    SectionHeight(pageHeaderOf(r)->labels()->items());
    SectionHeight(faxPageFooterOf(r)->labels()->items());
    SectionHeight(reportHeaderOf(r)->labels()->items());
    applyControlFont();
    // Needs the page count that OpenWorkTables has just set, because the maximum page number is
    // derived from it. The footer check comes last, as it draws a trial page with the finished
    // layout.
    LayoutColumns();
    m_hasLayout = true;
    moveReportFooterToOwnPage();
}

short ClsPrint::SectionHeight(const QList<ClsLabel *> &labels)
{
    if (labels.isEmpty())
        return 0;
    short levels = 0;
    for (ClsLabel *l : labels)
        levels = qMax(levels, l->lineLevel());
    qint64 height = 0;
    // Not reset between levels, so a level counts at least the tallest font met so far. Levels of
    // 300 and 200 give 350 + 350 = 700, while DrawLabels moves down 350 + 250 = 600. The measured
    // section is thus no lower than the drawn one.
    int h = 0;
    for (short i = 0; i <= levels; ++i) {
        for (ClsLabel *l : labels) {
            if (l->lineLevel() != i)
                continue;
            applyFont(l->font());
            h = qMax(h, int(textHeightH()));
        }
        height = i16(height + h + 50);
    }
    // Finds the highest line level in the group headers, from which the room for band headers
    // follows: level 1 with an "H" of 240 gives 290 * 2 = 580. Without groups one line is
    // reserved.
    short g = 0;
    for (ClsGroup *group : groupsOf(rep())->items()) {
        for (ClsField *f : group->groupHeader()->fields()->items())
            g = qMax(g, f->lineLevel());
        for (ClsLabel *l : group->groupHeader()->labels()->items())
            g = qMax(g, l->lineLevel());
    }
    applyControlFont();
    m_intGroupHeadHeight = i16(qint64(textHeightH() + 50) * (g + 1));
    return short(height);
}

void ClsPrint::LayoutColumns()
{
    ReportModel *r = rep();
    ClsDetail *detail = detailOf(r);
    // Formulas are laid out as further fields after the detail fields; they
    // live in the layout only, the model keeps its own fields.
    m_fields.clear();
    // An index into this list is what m_intColumnField stores: the detail fields come first, and
    // the formulas follow from m_intFieldCount on.
    for (ClsField *f : detail->fields()->items())
        m_fields.append({f->fieldCaption(), f->width(), f->selected(), f->column(), int(f->alignment()),
                         int(f->capAlignment())});
    m_intFieldCount = short(detail->fields()->count());
    for (ClsFormula *f : detail->formulas()->items())
        m_fields.append({f->formulaCaption(), f->width(), f->selected(), f->column(), int(f->alignment()),
                         int(f->capAlignment())});

    short c = 0;
    for (const LayoutField &f : m_fields)
        c = qMax(c, f.column);
    // Maps a column to its field, with -1 for a column that has no visible field. If several
    // visible fields claim one column, the last in the list gets it.
    m_intColumnField = QVector<short>(c + 1, -1);
    for (short col = 0; col <= c; ++col)
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields.at(i).width > 0 && m_fields.at(i).selected && m_fields.at(i).column == col)
                m_intColumnField[col] = short(i);

    m_intPieceStart = QVector<short>(1, 0);
    m_intColumnRight = QVector<short>(c + 2, 0);
    const double space = detail->fieldSpace();
    const auto widthOf = [&](int col) -> double {
        const short f = m_intColumnField.at(col);
        return f < 0 ? 1000.0 : double(m_fields.at(f).width);
    };
    // Holds the right edge of each column. A column without a field still takes a width of 1000,
    // so the columns after it keep their distance.
    m_intColumnRight[0] = m_intColumnField.at(0) < 0 ? i16(m_intLeftEdge + 1000)
                                                     : roundI16(m_intLeftEdge + widthOf(0) + space);
    m_intLastColumn = c;
    // Empty columns at the end are cut off. If no column has a field, -1 remains, and the piece
    // made from it has no columns, which beginPiecePage answers with the subscript error.
    while (m_intLastColumn >= 0 && m_intColumnField.at(m_intLastColumn) == -1)
        --m_intLastColumn;
    const double limit = scaleSize().width() - m_rightMargin;
    for (short col = 1; col <= m_intLastColumn; ++col) {
        const double w = widthOf(col);
        m_intColumnRight[col] = roundI16(m_intColumnRight.at(col - 1) + w + space);
        // A column that crosses the right margin starts a new piece at the left edge. With edge
        // 600, space 100, limit 10000 and widths 4000, 5000 and 3000 the edges are 4700 and 9800.
        // The third would be 12900, so it becomes 3600 and the piece starts are 0 and 2.
        if (m_intColumnRight.at(col) > limit) {
            m_intPieceStart.append(col);
            m_intColumnRight[col] = roundI16(m_intLeftEdge + w);
        }
    }
    // A closing entry one past the last column lets piece p be read as start[p] to start[p + 1] -
    // 1, so there is one piece fewer than entries. Starts 0, 2, 3 mean two pieces, and 5 data
    // pages then give 10 printed pages, or 5 when the pieces are wrapped.
    m_intPieceStart.append(i16(m_intLastColumn + 1));
    const short pieces = short(m_intPieceStart.size() - 1);
    m_intMaxPage = r->autoPaper() ? i16(qint64(m_intDataPages) * pieces) : m_intDataPages;
}

void ClsPrint::moveReportFooterToOwnPage()
{
    // A report footer that does not fit under the last page's rows goes to
    // a page of its own, as RepFootChange would put it, rather than run
    // past the bottom margin.
    ReportModel *r = rep();
    // Nothing to move if the footer already has its page, has no labels, or if there are no
    // columns to draw a trial page with.
    if (m_footerOwnPage || reportFooterOf(r)->labels()->count() == 0 || m_intLastColumn < 0)
        return;
    const double bottom = scaleSize().height() - m_bottomMargin;
    bool overflows = false;
    withDrawingGroup([&] {
        const short pieces = short(m_intPieceStart.size() - 1);
        // The last page is drawn for real and thrown away, just to learn how far down it reaches.
        // With AutoPaper the pieces are tried until one overflows. A wrapped page holds all its
        // pieces, so one trial is enough.
        for (short piece = 0; piece < (r->autoPaper() ? pieces : 1) && !overflows; ++piece) {
            drawDataPage(i16(m_intDataPages - 1), piece);
            overflows = m_canvas.take().bottom() > bottom;
        }
    });
    if (!overflows)
        return;
    m_footerOwnPage = true;
    // LayoutColumns has already computed the maximum page from the old count, so both are brought
    // up to date together. From here on isFooterPage answers true for the new last page.
    m_intDataPages = i16(m_intDataPages + 1);
    const short pieces = short(m_intPieceStart.size() - 1);
    m_intMaxPage = r->autoPaper() ? i16(qint64(m_intDataPages) * pieces) : m_intDataPages;
}

bool ClsPrint::isFooterPage(short page) const
{
    // Such a page leaves out the data rows and the fax page footer. The headers and column
    // captions are still drawn, followed by the report footer.
    return m_footerOwnPage && page == m_intDataPages - 1;
}

const ClsPrint::LayoutField &ClsPrint::fieldOfColumn(int column) const
{
    // For columns that have a field. The callers first test the entry for -1, which would be no
    // valid index here.
    const short f = m_intColumnField.at(column);
    return m_fields.at(f);
}

// ---------------------------------------------------- report-footer totals

void ClsPrint::ComputeReportFooter(const QString &list)
{
    ReportModel *r = rep();
    ClsRptFT *footer = reportFooterOf(r);
    // Comes before the test for functions, so that totals of an earlier preparation also disappear
    // when the functions have been removed since. Without it, each preparation would add another
    // set of labels.
    removeEarlierTotals(footer);
    const QList<ClsAggFun *> functions = footer->functions()->items();
    const int n = int(functions.size());
    if (n == 0)
        return;
    const int mode = int(r->dataMode());
    const QList<ClsField *> fields = detailOf(r)->fields()->items();

    static const char *const words[] = {"sum", "avg", "max", "min"};
    QVector<double> values(n, 0.0);
    QVector<bool> present(n, false);
    QVector<int> positions(n, 0);
    QString fieldList, formulaList;
    int fieldFunctions = 0, formulaFunctions = 0;
    for (int i = 0; i < n; ++i) {
        ClsAggFun *f = functions.at(i);
        const int type = int(f->functiontype());
        const QString word = type >= 0 && type <= 3 ? QString::fromLatin1(words[type]) : QString();
        // Data type 0 totals a source field and any other value a formula. For a recordset the
        // field totals are calculated at once, while the rest are gathered into one select list
        // per source, so that each source is queried once.
        if (int(f->dataType()) == 0) {
            if (mode == ModeRecordset) {
                bool has = false;
                values[i] = RecordsetFunction(short(i), &has);
                present[i] = has;
            } else {
                const short idx = f->dataFieldIndex();
                if (idx < 0 || idx >= fields.size())
                    raiseRuntime(ErrSubscript);
                fieldList += word + QStringLiteral("( ") + fields.at(idx)->fieldName() + QStringLiteral("),");
                // The position counts within the function's own select list. A field sum, a
                // formula average and a field maximum get 0, 0 and 1, so the third value is the
                // second column of the field query.
                positions[i] = fieldFunctions++;
            }
        } else {
            formulaList += word + QStringLiteral("( formula") + QString::number(f->dataFieldIndex()) + QStringLiteral("),");
            positions[i] = formulaFunctions++;
        }
    }
    if (!formulaList.isEmpty())
        formulaList.chop(1);

    QVariantList fieldRow, formulaRow;
    if (mode != ModeRecordset && !fieldList.isEmpty()) {
        fieldList.chop(1);
        const DbObject db = dbObjectOf(r->dbConnect());
        // Tells a connection property holding some other object, a type mismatch, from one holding
        // no object at all.
        if (!db.connection)
            raiseRuntime(holdsObject(r->dbConnect()) ? ErrTypeMismatch : platform::com::errObjectNotSet);
        QString query;
        const QString source = r->dataSource();
        if (r->dataMode() == DataMode::rpttable) {
            query = QStringLiteral(" select ") + fieldList + QStringLiteral(" from ") + source;
        } else {
            QString rest = source;
            // The columns of the source statement are replaced by the totals, and its sort order
            // is dropped because the result is a single row. "select a, b from t where a > 0 order
            // by b" becomes "select sum( a) from t where a > 0 ". Both cuts are made at the first
            // match, in upper or lower case.
            const qsizetype from = source.indexOf(QLatin1String("from"), 0, Qt::CaseInsensitive);
            if (from >= 0)
                rest = source.mid(from);
            const qsizetype order = rest.indexOf(QLatin1String("order"), 0, Qt::CaseInsensitive);
            if (order >= 0)
                rest = rest.left(order);
            query = QStringLiteral("select ") + fieldList + QLatin1Char(' ') + rest;
        }
        ado::Recordset rs;
        rs.Open(query, *db.connection, ado::adOpenForwardOnly, ado::adLockReadOnly);
        // Without a record the row stays empty, and the captions further down fall back to their
        // defaults.
        if (!rs.isEOF())
            for (int c = 0; c < rs.fieldCount(); ++c)
                fieldRow.append(rs.Fields(c).Value());
    }
    if (detailOf(r)->formulas()->count() > 0 && !trimBlanks(formulaList).isEmpty()) {
        const WorkTables tables = WorkTables::parse(list);
        platform::ado::Connection *cn = WorkConnection();
        if (!cn)
            cn = &openWorkConnection();
        QSqlQuery q(cn->database());
        if (!q.exec(QStringLiteral("select ") + formulaList + QStringLiteral(" from ") + tables.formula))
            raiseSql(q.lastError());
        if (q.next())
            for (int c = 0; c < formulaFunctions; ++c)
                formulaRow.append(q.value(c));
    }

    CltLabels *labels = footer->labels();
    // The model's own footer labels keep their places, and the total of function i becomes label
    // c0 + i.
    const int c0 = labels->count();
    QList<QPointer<ClsLabel>> added;
    for (int i = 0; i < n; ++i) {
        ClsAggFun *f = functions.at(i);
        labels->Add();
        ClsLabel *label = labels->at(c0 + i);
        added.append(label);
        // Recorded in each pass and not once at the end: if a later label fails, the ones already
        // added are still known and the next preparation removes them.
        footerTotals()[footer] = added;
        label->setAlignment(f->alignment());
        label->setLineLevel(f->lineLevel());
        label->setSite(f->site());
        label->setLeftLon(f->leftLon());
        label->setColumn(f->column());
        label->setFont(f->font());
        label->setWidth(f->width());

        const bool field = int(f->dataType()) == 0;
        const QString pattern = field && f->funDataType() == DataType::sqlinteger ? QStringLiteral("#,##0")
                                                                                  : QStringLiteral("#,##0.00");
        QVariant value;
        if (field && mode == ModeRecordset) {
            if (present.at(i))
                value = values.at(i);
        } else {
            // The length is checked because a query without a record leaves its row empty. A null,
            // which SQL returns for a sum over no rows, is treated like a missing value below.
            const QVariantList &row = field ? fieldRow : formulaRow;
            if (positions.at(i) < row.size())
                value = row.at(positions.at(i));
        }
        QString caption;
        if (value.isValid() && !value.isNull()) {
            caption = formatValue(QVariant(leadingNumber(variantText(value, false))), pattern);
        } else {
            // A source without records: a sum of nothing is 0, an average
            // 0 as the group footers show it, a maximum or minimum nothing.
            const FunType type = f->functiontype();
            caption = type == FunType::Rptsum ? formatValue(QVariant(0.0), pattern)
                    : type == FunType::RptAve ? QStringLiteral("0")
                                              : QStringLiteral(" ");
        }
        label->setCaption(caption);
    }
}

double ClsPrint::RecordsetFunction(short index, bool *hasValue)
{
    ReportModel *r = rep();
    ClsAggFun *f = reportFooterOf(r)->functions()->at(index);
    const DbObject db = dbObjectOf(r->dbConnect());
    if (!db.recordset)
        raiseRuntime(ErrTypeMismatch);
    // The rows the preparation printed: from the caller's record to the
    // last, read in place with the cursor left where the caller had it, so
    // that a total never counts a row that was not printed.
    const BoundRows rows(*db.recordset);
    const int column = f->dataFieldIndex();
    // Values go through their text, and its leading number is what counts.
    const auto numberOf = [&](int row) { return leadingNumber(variantText(rows.value(row, column), true)); };
    *hasValue = true;
    double result = 0;
    switch (f->functiontype()) {
    case FunType::Rptsum:
        for (int row = rows.first(); row < rows.end(); ++row)
            result += numberOf(row);
        break;
    case FunType::RptAve: {
        // Counted in 16 bits like the other counters, so an average over more than 32767 rows
        // raises the overflow error. With no rows there is no value, which also avoids dividing by
        // zero.
        short count = 0;
        for (int row = rows.first(); row < rows.end(); ++row) {
            result += numberOf(row);
            count = i16(count + 1);
        }
        if (count == 0)
            *hasValue = false;
        else
            result /= count;
        break;
    }
    case FunType::RptMax:
    case FunType::RptMin: {
        if (rows.isEmpty()) {
            *hasValue = false;
            break;
        }
        const bool max = f->functiontype() == FunType::RptMax;
        // Starts from the first row and not from 0, so that a maximum of -5 and -3 is -3. This is
        // why an empty range has to be turned away first.
        result = numberOf(rows.first());
        for (int row = rows.first() + 1; row < rows.end(); ++row) {
            const double v = numberOf(row);
            if (max ? v > result : v < result)
                result = v;
        }
        break;
    }
    default:
        break;
    }
    return result;
}

// ---------------------------------------------------------------- drawing

short ClsPrint::AlignedX(short x, short width, short textWidth, short alignment)
{
    // 2 centres, 1 aligns right with a gap of 50, and anything else stays left. For x 1000, width
    // 2000 and text 600 this gives 1700, 2350 and 1000. Centred text wider than its box starts
    // left of it: width 600 and text 1000 move the start back by 200.
    switch (alignment) {
    case 2: return i16(x + (qint64(width) - textWidth) / 2);
    case 1: return i16(qint64(x) + width - textWidth - 50);
    default: return x;
    }
}

QString ClsPrint::pageNumberText(short page, short piece) const
{
    // Equal counts mean one printed page per data page, so the plain number is enough. Otherwise
    // the piece is added: page 2, piece 1 reads "3/2".
    if (m_intMaxPage == m_intDataPages)
        return QString::number(page + 1);
    return QString::number(page + 1) + QLatin1Char('/') + QString::number(piece + 1);
}

void ClsPrint::DrawLabels(const QList<ClsLabel *> &labels, short piece, short page)
{
    // value() answers -1 for a piece outside the list, so this line is harmless until the next one
    // raises the subscript error. The check comes before the test for an empty label list, so a
    // bad piece is reported even for an empty band.
    const short first = m_intPieceStart.value(piece, -1);
    if (piece < 0 || piece + 1 >= m_intPieceStart.size())
        raiseRuntime(ErrSubscript);
    const short last = i16(m_intPieceStart.at(piece + 1) - 1);
    const double top = m_canvas.currentY;
    if (labels.isEmpty())
        return;
    short levels = 0;
    for (ClsLabel *l : labels)
        levels = qMax(levels, l->lineLevel());
    // The heights are collected before printing because each label is placed by the tallest one on
    // its line.
    QVector<int> heights(levels + 1, 0);
    for (short i = 0; i <= levels; ++i)
        for (ClsLabel *l : labels)
            if (l->lineLevel() == i) {
                applyFont(l->font());
                heights[i] = qMax(heights.at(i), int(textHeightH()));
            }
    double y = top;
    for (short j = 0; j <= levels; ++j) {
        m_canvas.currentY = y;
        for (ClsLabel *l : labels) {
            if (l->lineLevel() != j)
                continue;
            applyFont(l->font());
            // Labels on one line share their lower edge: beside a label 300 high, one of 200
            // starts 100 lower.
            m_canvas.currentY = y + heights.at(j) - textHeightH();
            QString text = l->caption();
            if (l->labelType() == LabelTypeSet::LblPageNum)
                text += pageNumberText(page, piece);
            const short tw = i16(m_canvas.textWidth(text));
            const short width = roundI16(l->width());
            const short alignment = short(l->alignment());
            // Site 4 ties a label to a column, and it is left out when that column is on another
            // piece. Site 3 places it at its own offset from the page edge. Other sites align the
            // label box between the margins, then the text inside the box: margins 1000, page
            // 11000, width 3000 and site 2 start the box at 4000.
            switch (int(l->site())) {
            case 4: {
                const short column = l->column();
                if (column < first || column > last)
                    continue;
                // The first column of a piece starts at the left edge, since the entry before it
                // is a right edge on the previous piece.
                const short start = column == first ? m_intLeftEdge : m_intColumnRight.at(column - 1);
                m_canvas.currentX = AlignedX(start, width, tw, alignment);
                break;
            }
            case 3:
                m_canvas.currentX = AlignedX(roundI16(l->leftLon()), width, tw, alignment);
                break;
            default: {
                const short printable = i16(qint64(m_canvas.scaleWidth()) - m_leftMargin - m_rightMargin);
                const short start = AlignedX(m_leftMargin, printable, width, short(l->site()));
                m_canvas.currentX = AlignedX(start, width, tw, alignment);
                break;
            }
            }
            if ((l->labelType() == LabelTypeSet::LblPageFirstNo && page == 0)
                || (l->labelType() == LabelTypeSet::LblPageLastNo && page == m_intDataPages - 1))
                continue;
            m_canvas.print(text);
        }
        // The next level starts 50 below the tallest label of this one. A level without labels
        // still moves down by 50. After the last level the position is left on the canvas, where
        // the next band continues.
        y = i16(qint64(y) + heights.at(j) + 50);
    }
    m_canvas.currentY = y;
}

void ClsPrint::pageRowRange(short page, int &first, int &count) const
{
    const int rows = int(m_content.cells.size());
    first = 0;
    count = 0;
    if (rows == 0 || m_content.pageRows.isEmpty())
        return;
    int index = page;
    if (index < 0)
        index = 0;
    if (index >= m_content.pageRows.size()) {
        // Past the page table: the last page's rows, as a cursor that ran
        // off its end steps back to its last record.
        index = int(m_content.pageRows.size()) - 1;
    }
    // The table holds the first row of each page, and a page ends where the next begins or at the
    // last row. With 25 rows and starts 0, 10, 20, page 1 has rows 10 to 19 and page 2 the 5 from
    // row 20. The bounds turn a start beyond the rows into a count of 0.
    first = m_content.pageRows.at(index);
    const int end = index + 1 < m_content.pageRows.size() ? m_content.pageRows.at(index + 1) : rows;
    count = qBound(0, qMin(end, rows) - first, rows);
}

void ClsPrint::pieceCell(double x, double y, const QString &text, float width, int alignment, bool caption)
{
    const double W = width;
    const int tw = m_canvas.textWidth(text);
    m_canvas.currentY = y;
    // Text wider than its column is printed whole, and the excess is then painted over in white up
    // to the right side of the page. That wipes whatever already stands to the right on this line,
    // so cells must be drawn from left to right.
    if (tw > W) {
        m_canvas.currentX = x;
        m_canvas.print(text);
        m_canvas.foreColor = White;
        m_canvas.box(x + W - 50, y, m_canvas.scaleWidth(), y + m_intLineHeight);
        m_canvas.foreColor = Black;
        return;
    }
    const QString shown = caption ? text : text.trimmed();
    const int t = m_canvas.textWidth(shown);
    // The gaps keep text off the column line. For x 650, width 2000 and text 600, centred text
    // starts at 1325 and right-aligned text at 1950.
    if (alignment == 2)
        m_canvas.currentX = x + (W - t) / 2 - 25;
    else if (alignment == 1)
        m_canvas.currentX = x + W - t - 100;
    else
        m_canvas.currentX = x;
    m_canvas.print(shown);
}

void ClsPrint::wrappedCell(double x, double y, const QString &text, float width, int alignment, bool caption)
{
    const double W = width;
    const int tw = m_canvas.textWidth(text);
    m_canvas.currentY = y;
    if (tw > W) {
        m_canvas.currentX = x;
        m_canvas.print(text);
        m_canvas.foreColor = White;
        // Both cases hide the overflow as pieceCell does. A data cell is cut 50 further left, and
        // its white box stops 50 above the end of the line, so it covers just the text height.
        if (caption)
            m_canvas.box(x + W - 50, y, m_canvas.scaleWidth(), y + m_intLineHeight);
        else
            m_canvas.box(x + W - 100, y, m_canvas.scaleWidth(), y + m_intLineHeight - 50);
        m_canvas.foreColor = Black;
        return;
    }
    if (caption) {
        if (alignment == 2)
            m_canvas.currentX = x + qint64(W - tw) / 2;
        else if (alignment == 1)
            m_canvas.currentX = x + W - tw - 100;
        else
            m_canvas.currentX = x;
    } else {
        // Data text is positioned by its trimmed width but printed with its blanks, so leading
        // blanks still push it to the right.
        const int t = m_canvas.textWidth(text.trimmed());
        if (alignment == 2)
            m_canvas.currentX = x + (W - t) / 2;
        else if (alignment == 1)
            m_canvas.currentX = x + W - t - 100;
        else
            m_canvas.currentX = x;
    }
    m_canvas.print(text);
}

void ClsPrint::beginPiecePage(short page, short piece, int &firstColumn, int &lastColumn)
{
    ReportModel *r = rep();
    m_canvas.begin(scaleSize());
    if (piece < 0 || piece + 1 >= m_intPieceStart.size())
        raiseRuntime(ErrSubscript);
    // With piece starts 0, 2, 3, piece 0 has columns 0 to 1 and piece 1 has column 2. A layout
    // without columns gives -1 here and is refused below.
    firstColumn = m_intPieceStart.at(piece);
    lastColumn = m_intPieceStart.at(piece + 1) - 1;
    if (lastColumn < 0 || lastColumn >= m_intColumnRight.size())
        raiseRuntime(ErrSubscript);
    m_intRightEdge = m_intColumnRight.at(lastColumn);
    // The bands follow each other through the canvas position: each DrawLabels call starts where
    // the last one stopped, and the table begins under the page header.
    m_canvas.currentY = m_topMargin;
    if (page == 0)
        DrawLabels(reportHeaderOf(r)->labels()->items(), piece, 0);
    DrawLabels(pageHeaderOf(r)->labels()->items(), piece, page);
}

void ClsPrint::DrawPagePiece(short page, short piece)
{
    ReportModel *r = rep();
    m_intGroupHeadRows = 0;
    int firstColumn = 0, lastColumn = 0;
    beginPiecePage(page, piece, firstColumn, lastColumn);
    // Band headers are printed upwards of the table: their first line lies one group-head height
    // above the point where the captions begin. The row counter restarts at 0 for each page.
    m_intGroupHeadTop = i16(qint64(m_canvas.currentY) - m_intGroupHeadHeight);
    const short T = i16(qint64(m_canvas.currentY));
    short x = i16(m_intLeftEdge + 50);
    short y = i16(T + 50);
    // The labels drawn before have left their own fonts on the canvas, so the control font is set
    // again before the line height is measured and the captions are fitted.
    applyControlFont();
    m_intLineHeight = i16(textHeightH() + 50);

    for (int c = firstColumn; c <= lastColumn; ++c) {
        m_canvas.currentX = x;
        m_canvas.currentY = y;
        if (m_intColumnField.at(c) >= 0) {
            const LayoutField &f = fieldOfColumn(c);
            pieceCell(x, y, f.caption, f.width, f.capAlignment, true);
        }
        x = i16(m_intColumnRight.at(c) + 50);
    }
    y = i16(y + m_intLineHeight);
    if (m_drawLines)
        m_canvas.line(m_intLeftEdge, m_canvas.currentY, m_intRightEdge, m_canvas.currentY);

    if (!isFooterPage(page)) {
        int first = 0, count = 0;
        pageRowRange(page, first, count);
        m_intPageRows = i16(count);
        // Holds the top of the next table row. It is kept apart from y because a band header moves
        // nothing in the table, and the row after it must still land on the same line.
        short m = y;
        const bool bandHeaders = groupsOf(r)->count() > 0 && groupsOf(r)->at(0)->newPager();
        for (int row = first; row < first + count; ++row) {
            x = i16(m_intLeftEdge + 50);
            y = m;
            // A marked row is printed above the table and takes no line in it, so m stays as it
            // is. The counter puts the next band header one line lower.
            if (bandHeaders && m_content.marks.at(row).trimmed() == QLatin1String("GH")) {
                PrintRow(row, piece);
                m_intGroupHeadRows = i16(m_intGroupHeadRows + 1);
                continue;
            }
            applyControlFont();
            const QStringList &cells = m_content.cells.at(row);
            for (int c = firstColumn; c <= lastColumn; ++c) {
                m_canvas.currentX = x;
                m_canvas.currentY = y;
                if (m_intColumnField.at(c) < 0) {
                    m_canvas.print(QStringLiteral(" "));
                } else {
                    const LayoutField &f = fieldOfColumn(c);
                    // Cells are stored by column number, the same for rows and captions. A row
                    // with fewer cells than columns shows blanks.
                    pieceCell(x, y, cells.value(c, QStringLiteral(" ")), f.width, f.alignment, false);
                }
                x = i16(m_intColumnRight.at(c) + 50);
            }
            m = i16(m + m_intLineHeight);
            if (m_drawLines)
                m_canvas.line(m_intLeftEdge, m - 50, m_intRightEdge, m - 50);
        }
        y = i16(qint64(m_canvas.currentY));
    }
    if (m_drawLines) {
        // The vertical lines can be drawn only now, when the lower end of the table is known. The
        // last column's line is also the right border.
        for (int c = firstColumn; c <= lastColumn; ++c)
            m_canvas.line(m_intColumnRight.at(c), T, m_intColumnRight.at(c), y);
        m_canvas.line(m_intLeftEdge, T, m_intLeftEdge, y);
        m_canvas.line(m_intLeftEdge, T, m_intRightEdge, T);
    }
    m_canvas.currentY = y + 50;
    // The report footer appears on each piece of the last data page. It comes before the fax page
    // footer here, and after it on a wrapped page.
    if (page == m_intDataPages - 1)
        DrawLabels(reportFooterOf(r)->labels()->items(), piece, 0);
    if (!isFooterPage(page))
        DrawLabels(faxPageFooterOf(r)->labels()->items(), piece, page);
}

void ClsPrint::PrintRow(int row, short piece)
{
    ReportModel *r = rep();
    CltLabels *headerLabels = pageHeaderOf(r)->labels();
    // Band headers borrow the font of the second page-header label, if there is one.
    if (headerLabels->count() > 1)
        applyFont(headerLabels->at(1)->font());
    else
        applyControlFont();
    short x = m_intLeftEdge;
    // Lines follow at the bare text height, without the usual 50: with a top of 2000 and a height
    // of 240 the second band header stands at 2240.
    const short y = i16(m_intGroupHeadTop + qint64(m_intGroupHeadRows) * textHeightH());
    const QStringList &cells = m_content.cells.at(row);
    for (int c = m_intPieceStart.at(piece); c <= m_intPieceStart.at(piece + 1) - 1; ++c) {
        m_canvas.currentX = x;
        m_canvas.currentY = y;
        m_canvas.print(cells.value(c));
        x = i16(m_intColumnRight.at(c) + 50);
    }
}

void ClsPrint::DrawWrappedPage(short page, short piece)
{
    ReportModel *r = rep();
    m_canvas.begin(scaleSize());
    // One wrapped page carries the columns of all pieces. The piece therefore decides just which
    // column-bound labels are drawn and, for a layout of one piece, where the right edge lies.
    if (piece < 0 || piece + 1 >= m_intPieceStart.size())
        raiseRuntime(ErrSubscript);
    const int pieces = int(m_intPieceStart.size()) - 1;
    // Wrapped lines end at different columns, so the frame runs to the right margin. A single line
    // is framed at its last column.
    if (pieces > 1) {
        m_intRightEdge = i16(qint64(m_canvas.scaleWidth()) - m_rightMargin);
    } else {
        const int lastColumn = m_intPieceStart.at(piece + 1) - 1;
        if (lastColumn < 0 || lastColumn >= m_intColumnRight.size())
            raiseRuntime(ErrSubscript);
        m_intRightEdge = m_intColumnRight.at(lastColumn);
    }
    m_canvas.currentY = m_topMargin;
    if (page == 0)
        DrawLabels(reportHeaderOf(r)->labels()->items(), piece, 0);
    DrawLabels(pageHeaderOf(r)->labels()->items(), piece, page);
    const short T = i16(qint64(m_canvas.currentY));
    short x = i16(m_intLeftEdge + 50);
    short y = i16(T + 50);
    applyControlFont();

    // One row of columns wraps over one line per piece.
    const auto drawLine = [&](const QStringList *cells) {
        // k is the piece that would start next, and a column is the last of its line when that
        // piece starts right after it. With starts 0, 2, 3 the line breaks after columns 1 and 2.
        // The closing entry thus leaves y under the record as well.
        int k = 1;
        for (int c = 0; c <= m_intLastColumn; ++c) {
            m_canvas.currentX = x;
            m_canvas.currentY = y;
            if (m_intColumnField.at(c) < 0) {
                m_canvas.print(cells ? QString() : QStringLiteral(" "));
            } else {
                const LayoutField &f = fieldOfColumn(c);
                if (cells)
                    wrappedCell(x, y, cells->value(c, QStringLiteral(" ")), f.width, f.alignment, false);
                else
                    wrappedCell(x, y, f.caption, f.width, f.capAlignment, true);
            }
            const bool lastOfPiece = k < m_intPieceStart.size() && m_intPieceStart.at(k) == c + 1;
            if (!lastOfPiece && m_drawLines)
                m_canvas.line(m_intColumnRight.at(c), y - 50, m_intColumnRight.at(c), m_canvas.currentY);
            if (lastOfPiece) {
                if (m_drawLines) {
                    m_canvas.drawStyle = 2;
                    m_canvas.line(m_intLeftEdge, m_canvas.currentY, m_intRightEdge, m_canvas.currentY);
                    m_canvas.drawStyle = 0;
                }
                x = i16(m_intLeftEdge + 50);
                y = i16(y + m_intLineHeight);
                ++k;
            } else {
                x = i16(m_intColumnRight.at(c) + 50);
            }
        }
    };

    drawLine(nullptr);
    if (m_drawLines)
        m_canvas.line(m_intLeftEdge, m_canvas.currentY, m_intRightEdge, m_canvas.currentY);

    if (!isFooterPage(page)) {
        int first = 0, count = 0;
        pageRowRange(page, first, count);
        m_intPageRows = i16(count);
        short d = y;
        for (int row = first; row < first + count; ++row) {
            x = i16(m_intLeftEdge + 50);
            y = d;
            drawLine(&m_content.cells.at(row));
            // A record takes one line per piece, the same measure CallPageFirst gave the
            // preparation: three pieces at 290 take 870. The two must agree, or pages would hold
            // more or fewer rows than were planned.
            d = i16(d + qint64(pieces) * m_intLineHeight);
            if (m_drawLines)
                m_canvas.line(m_intLeftEdge, m_canvas.currentY, m_intRightEdge, m_canvas.currentY);
        }
        y = i16(qint64(m_canvas.currentY));
    }
    if (m_drawLines) {
        y = i16(qint64(m_canvas.currentY));
        m_canvas.line(m_intRightEdge, T, m_intRightEdge, y);
        m_canvas.line(m_intLeftEdge, T, m_intLeftEdge, y);
        m_canvas.line(m_intLeftEdge, T, m_intRightEdge, T);
    }
    m_canvas.currentY = y + 50;
    if (!isFooterPage(page))
        DrawLabels(faxPageFooterOf(r)->labels()->items(), piece, page);
    if (page == m_intDataPages - 1)
        DrawLabels(reportFooterOf(r)->labels()->items(), piece, 0);
}

// ------------------------------------------------------------- grid source

namespace {

Dispatch item(const Dispatch &collection, int index)
{
    return Dispatch::from(collection.call(QString(), {index}));
}

Dispatch gridColumn(const Dispatch &grid, int index)
{
    return item(grid.getObject(QStringLiteral("Columns")), index);
}

Dispatch gridGroup(const Dispatch &grid, int index)
{
    return item(grid.getObject(QStringLiteral("Groups")), index);
}

} // namespace

void ClsPrint::LayoutGrid(const Dispatch &grid)
{
    ReportModel *r = rep();
    applyControlFont();
    const int cols = dispatchInt(grid.get(QStringLiteral("cols")));
    const int columnCount = dispatchInt(grid.getObject(QStringLiteral("Columns")).get(QStringLiteral("Count")));
    const int groupCount = dispatchInt(grid.getObject(QStringLiteral("Groups")).get(QStringLiteral("Count")));
    // For a grid this list holds grid column numbers in printing order, not positions in m_fields
    // as LayoutColumns stores them.
    m_intColumnField = QVector<short>(qMax(cols, 0) + 1, 0);
    int k = 0;
    if (groupCount > 0) {
        // Translates a group's position into its index in the grid. If group 0 stands at position
        // 1 and group 1 at position 0, the list is 1, 0, and a column whose Group is 0 belongs to
        // group 1.
        m_intGroupOrder = QVector<short>(groupCount, 0);
        for (int p = 0; p < groupCount; ++p)
            for (int d = 0; d < groupCount; ++d)
                if (dispatchInt(gridGroup(grid, d).get(QStringLiteral("Position"))) == p)
                    m_intGroupOrder[p] = short(d);
        for (int i = 0; i < columnCount; ++i) {
            for (int c = 0; c < columnCount; ++c) {
                const Dispatch column = gridColumn(grid, c);
                if (dispatchInt(column.get(QStringLiteral("Position"))) != i
                    || !column.get(QStringLiteral("Visible")).toBool())
                    continue;
                const int g = dispatchInt(column.get(QStringLiteral("Group")));
                if (g < 0 || g >= m_intGroupOrder.size())
                    raiseRuntime(ErrSubscript);
                // A column is printed when both it and its group are visible. Columns are sought
                // by position, so the list follows the order shown on screen.
                if (!gridGroup(grid, m_intGroupOrder.at(g)).get(QStringLiteral("Visible")).toBool())
                    continue;
                if (k >= m_intColumnField.size())
                    raiseRuntime(ErrSubscript);
                m_intColumnField[k++] = short(c);
                break;
            }
        }
    } else {
        m_intGroupOrder.clear();
        for (int i = 0; i < columnCount; ++i)
            for (int c = 0; c < columnCount; ++c) {
                const Dispatch column = gridColumn(grid, c);
                if (dispatchInt(column.get(QStringLiteral("Position"))) == i
                    && column.get(QStringLiteral("Visible")).toBool()) {
                    if (k >= m_intColumnField.size())
                        raiseRuntime(ErrSubscript);
                    m_intColumnField[k++] = short(c);
                }
            }
    }
    if (k > 0)
        m_intColumnField.resize(k);

    m_intPieceStart = QVector<short>(1, 0);
    m_intColumnRight = QVector<short>(qMax(cols, 0) + 1, 0);
    const auto widthOf = [&](int printed) {
        return gridColumn(grid, m_intColumnField.at(printed)).get(QStringLiteral("Width")).toDouble();
    };
    m_intColumnRight[0] = cols > 0 ? roundI16(m_intLeftEdge + widthOf(0)) : m_intLeftEdge;
    const double limit = scaleSize().width() - m_rightMargin;
    // Works like the wrapping in LayoutColumns, but without space between columns. With edge 600,
    // limit 10000 and widths 6000 and 5000 the first edge is 6600. The second would be 11600, so
    // it starts a new piece and ends at 5600.
    for (int j = 0; j < m_intColumnField.size() - 1; ++j) {
        const double w = widthOf(j + 1);
        if (j + 1 >= m_intColumnRight.size())
            raiseRuntime(ErrSubscript);
        m_intColumnRight[j + 1] = roundI16(m_intColumnRight.at(j) + w);
        if (m_intColumnRight.at(j + 1) > limit) {
            m_intPieceStart.append(short(j + 1));
            m_intColumnRight[j + 1] = roundI16(m_intLeftEdge + w);
        }
    }
    m_intPieceStart.append(i16(m_intColumnField.size()));
    const short pieces = short(m_intPieceStart.size() - 1);
    m_intLastColumn = i16(m_intColumnField.size() - 1);

    m_intLineHeight = i16(textHeightH() + 50);
    const short hr = SectionHeight(reportHeaderOf(r)->labels()->items());
    const short hf = SectionHeight(reportFooterOf(r)->labels()->items());
    // Turns the report header's height into grid lines and ignores a remainder of up to 50. At 290
    // a line, 620 leaves 40 and counts as 2 lines, while 640 leaves 60 and counts as 3.
    m_intHeaderLines = i16(div16(hr, m_intLineHeight) + (mod16(hr, m_intLineHeight) > 50 ? 1 : 0));
    const short footerLines = i16(div16(hf, m_intLineHeight) + (mod16(hf, m_intLineHeight) > 50 ? 1 : 0));
    // The fax page footer is drawn on every page too, so its height is
    // charged with the others and a full page ends inside its margin.
    const short pageHeader = SectionHeight(pageHeaderOf(r)->labels()->items());
    const short pageFooter = SectionHeight(pageFooterOf(r)->labels()->items());
    const short faxFooter = SectionHeight(faxPageFooterOf(r)->labels()->items());
    applyControlFont();
    // Five lines are held back besides the bands and margins. A page of 15840 with margins of 1000
    // each, bands of 400, 300 and 300 and lines of 290 leaves 11390, which is 39 rows.
    m_intRowsPerPage = div16(qint64(scaleSize().height()) - m_topMargin - m_bottomMargin - pageHeader - pageFooter
                                 - faxFooter - 5 * qint64(m_intLineHeight),
                             m_intLineHeight);
    if (m_intRowsPerPage == 0)
        raiseRuntime(ErrDivisionByZero);
    // Header and footer lines count like rows, since they take room on the first and last page.
    // 100 rows with 3 and 2 such lines make 105, and at 39 a page that is 2 full pages and a
    // remainder, so 3 pages.
    const qint64 total = qint64(dispatchInt(grid.get(QStringLiteral("Rows")))) + m_intHeaderLines + footerLines;
    m_intDataPages = i16(total / m_intRowsPerPage + (total % m_intRowsPerPage > 0 ? 1 : 0));
    if (m_intDataPages == 0)
        m_intDataPages = 1;
    m_intMaxPage = i16(qint64(pieces) * m_intDataPages);
    m_hasLayout = true;
}

void ClsPrint::DrawGridPage(short page, short piece, const Dispatch &grid)
{
    ReportModel *r = rep();
    int first = 0, last = 0;
    beginPiecePage(page, piece, first, last);
    applyControlFont();

    const int groupCount = dispatchInt(grid.getObject(QStringLiteral("Groups")).get(QStringLiteral("Count")));
    // Resolves a column's group position through the order LayoutGrid stored, so the layout must
    // have run before a grid with groups is drawn.
    const auto groupOf = [&](const Dispatch &column) {
        const int g = dispatchInt(column.get(QStringLiteral("Group")));
        if (g < 0 || g >= m_intGroupOrder.size())
            raiseRuntime(ErrSubscript);
        return int(m_intGroupOrder.at(g));
    };
    if (groupCount > 0) {
        const double gy = m_canvas.currentY + 50;
        int previous = -1;
        for (int j = first; j <= last; ++j) {
            const Dispatch column = gridColumn(grid, m_intColumnField.at(j));
            m_canvas.currentX = j == first ? m_intLeftEdge + 50 : m_intColumnRight.at(j - 1) + 50;
            m_canvas.currentY = gy;
            const int g = groupOf(column);
            // Neighbouring columns of one group share one caption, so it is printed at the first
            // of them on this piece.
            if (g == previous) {
                m_canvas.print(QString());
                continue;
            }
            const Dispatch group = gridGroup(grid, g);
            double right = m_canvas.currentX + group.get(QStringLiteral("Width")).toDouble();
            if (right > m_intRightEdge)
                right = m_intRightEdge;
            // A group that does not begin with this column, for instance because a piece break
            // splits it, gets just this column's width for its caption, as the full group width
            // would reach too far.
            const Dispatch firstOfGroup = item(group.getObject(QStringLiteral("Columns")), 0);
            if (dispatchInt(firstOfGroup.get(QStringLiteral("Position")))
                != dispatchInt(column.get(QStringLiteral("Position"))))
                right = m_canvas.currentX + column.get(QStringLiteral("Width")).toDouble();
            const QString caption = group.get(QStringLiteral("Caption")).toString();
            const int w = m_canvas.textWidth(caption);
            if (m_canvas.currentX + w > right) {
                m_canvas.print(caption);
                m_canvas.currentY = gy;
                m_canvas.currentX = right - 100;
                m_canvas.print(QString(1000, QLatin1Char(' ')));
            } else {
                const int alignment = dispatchInt(group.get(QStringLiteral("captionalignment")));
                // The centring averages the free ends: from 650 to 3650 with a caption of 1000 the
                // start is (650 + 3650 - 1000) / 2 = 1650.
                if (alignment == 1)
                    m_canvas.currentX = right - w - 50;
                else if (alignment == 2)
                    m_canvas.currentX = (m_canvas.currentX + right - w) / 2;
                m_canvas.print(caption);
            }
            previous = g;
        }
    }

    const double top = m_canvas.currentY;
    double x = m_intLeftEdge + 50;
    const double y = m_canvas.currentY + 50;
    const int cols = dispatchInt(grid.get(QStringLiteral("cols")));
    const auto cell = [&](double cx, double cy, const QString &text, double W, int alignment) {
        const int w = m_canvas.textWidth(text);
        m_canvas.currentY = cy;
        // Overflow is hidden as in pieceCell, with the white box starting 100 before the column's
        // end, so these cells too must be drawn from left to right.
        if (w > W) {
            m_canvas.currentX = cx;
            m_canvas.print(text);
            m_canvas.foreColor = White;
            m_canvas.box(cx + W - 100, cy, m_canvas.scaleWidth(), cy + m_intLineHeight);
            m_canvas.foreColor = Black;
            return;
        }
        if (alignment == 2)
            m_canvas.currentX = cx + qint64(W - w) / 2 - 25;
        else if (alignment == 1)
            m_canvas.currentX = cx + W - w - 100;
        else
            m_canvas.currentX = cx;
        m_canvas.print(text);
    };
    if (cols > 0) {
        for (int j = first; j <= last; ++j) {
            const Dispatch column = gridColumn(grid, m_intColumnField.at(j));
            cell(x, y, column.get(QStringLiteral("Caption")).toString(), column.get(QStringLiteral("Width")).toDouble(),
                 dispatchInt(column.get(QStringLiteral("captionalignment"))));
            x = m_intColumnRight.at(j) + 50;
        }
    }
    if (m_drawLines)
        m_canvas.line(m_intLeftEdge, m_canvas.currentY, m_intRightEdge, m_canvas.currentY);

    int r0 = 0, n = 0;
    // The first page gives up rows for the report header, and later pages start that much earlier.
    // With 39 rows a page and 3 header lines, page 0 shows rows 0 to 35, page 1 starts at 36 and
    // page 2 at 75.
    if (page >= 1) {
        r0 = i16(qint64(page) * m_intRowsPerPage - m_intHeaderLines);
        n = m_intRowsPerPage;
    } else {
        n = i16(m_intRowsPerPage - m_intHeaderLines);
    }
    double ry = m_canvas.currentY + 50;
    const int rows = dispatchInt(grid.get(QStringLiteral("Rows")));
    for (int i = 0; i < n; ++i) {
        if (rows <= 0)
            break;
        // Rows past the last one are never asked for.
        if (r0 + i >= rows)
            break;
        // Cell values are asked for by bookmark, so the row number is converted once per row and
        // used for its columns.
        const QVariant bookmark = grid.call(QStringLiteral("AddItemBookmark"), {r0 + i});
        x = m_intLeftEdge + 50;
        for (int j = first; j <= last; ++j) {
            const Dispatch column = gridColumn(grid, m_intColumnField.at(j));
            const QString text = variantText(column.call(QStringLiteral("cellvalue"), {bookmark}), true).trimmed();
            cell(x, ry, text, column.get(QStringLiteral("Width")).toDouble(),
                 dispatchInt(column.get(QStringLiteral("Alignment"))));
            x = m_intColumnRight.at(j) + 50;
        }
        ry += m_intLineHeight;
        if (m_drawLines)
            m_canvas.line(m_intLeftEdge, m_canvas.currentY, m_intRightEdge, m_canvas.currentY);
        if (dispatchInt(grid.call(QStringLiteral("AddItemRowIndex"), {bookmark})) == rows - 1)
            break;
    }
    const double bottom = m_canvas.currentY;
    if (m_drawLines) {
        for (int j = first; j <= last; ++j)
            m_canvas.line(m_intColumnRight.at(j), top, m_intColumnRight.at(j), bottom);
        m_canvas.line(m_intLeftEdge, top, m_intLeftEdge, bottom);
        m_canvas.line(m_intLeftEdge, top, m_intRightEdge, top);
        if (groupCount > 0) {
            // The group captions stand one text height plus 50 above the table. Their separators
            // are drawn where the group changes, so columns of one group share a box.
            const double gt = top - textHeightH() - 50;
            int previous = 100;
            for (int j = first; j <= last; ++j) {
                const double cx = j == first ? m_intLeftEdge : m_intColumnRight.at(j - 1);
                const int g = groupOf(gridColumn(grid, m_intColumnField.at(j)));
                if (g != previous)
                    m_canvas.line(cx, top, cx, gt);
                previous = g;
            }
            m_canvas.line(m_intLeftEdge, gt, m_intRightEdge, gt);
            m_canvas.line(m_intRightEdge, gt, m_intRightEdge, top);
        }
    }
    m_canvas.currentY = bottom + 50;
    // The fax page footer follows the table on each grid page, and the report footer comes under
    // it on the last one, for each piece.
    DrawLabels(faxPageFooterOf(r)->labels()->items(), piece, page);
    if (page == m_intDataPages - 1)
        DrawLabels(reportFooterOf(r)->labels()->items(), piece, 0);
}

} // namespace vellium::engine
