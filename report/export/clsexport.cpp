/*
 * Writes a prepared report to a file the user chooses, in the format its ending names. Export()
 * prepares the report if no work tables exist yet, has ReadWorkTableList set the table names, the
 * highest column and the connection, shows the dialog and calls one writer. The writers rely on
 * that shared state, so they cannot run before it. The text and HTML writers walk the rows table
 * and the page table side by side, putting page headings where a new page starts. A writer returns
 * true only after its file is complete, and only then is the file's name published.
 */
#include "report/export/clsexport.h"

#include "platform/ado.h"
#include "platform/gbk.h"
#include "report/common/errors.h"
#include "report/common/grpmain.h"
#include "report/controls/outputs.h"
#include "report/engine/clsprint.h"
#include "report/engine/displaylist.h"
#include "report/engine/reportmodel.h"
#include "report/export/exportio.h"
#include "report/export/tableform.h"
#include "report/model/bands.h"
#include "report/model/collections.h"
#include "report/model/items.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace vellium {

using namespace exporting;

namespace {

// An item counts only when it is selected and has a width. The highest column, the captions and
// the column widths all use this same test; if one of them differed, the columns would no longer
// match.
bool visible(const ClsField *f) { return f->selected() && f->width() > 0; }
bool visible(const ClsFormula *f) { return f->selected() && f->width() > 0; }

[[noreturn]] void raiseInvalidCall()
{
    throw VelliumError(5, QStringLiteral("无效的过程调用或参数"));
}

// Forward only, so the rows need not be kept in memory, but the result can be read just once and
// in order. A failure leaves as the connection's error type, which Export() turns into a
// VelliumError.
QSqlQuery forwardQuery(platform::ado::Connection &cn, const QString &sql)
{
    QSqlQuery q(cn.database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw platform::ado::Error(q.lastError().text());
    return q;
}

// A Single as its shortest decimal text, as the language's conversion gives
// it (37.5, 120, 0).
QString singleText(float value) { return QString::number(double(value), 'g', 7); }

} // namespace

ClsExport::ClsExport(QObject *parent) : QObject(parent) {}
ClsExport::~ClsExport() = default;

// Looked up from m_repNew at the first call and kept in m_model. The reference is valid on return,
// as a report without a model raises an error instead.
engine::ReportModel &ClsExport::model()
{
    if (!m_model)
        m_model = engine::reportModelOf(m_repNew.data());
    if (!m_model)
        raisePlatform(platform::com::errObjectNotSet);
    return *m_model;
}

platform::ado::Connection &ClsExport::work()
{
    // Guards against use outside an export: cnWork is set by ReadWorkTableList and dropped again
    // when the writer or Export() ends.
    if (!cnWork)
        raisePlatform(platform::com::errObjectNotSet);
    return *cnWork;
}

// "sales.MDB" becomes "sales.db"; a path with another ending is returned unchanged.
QString ClsExport::databasePath(const QString &chosen)
{
    if (chosen.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive))
        return chosen.left(chosen.size() - 4) + QStringLiteral(".db");
    return chosen;
}

QString ClsExport::workbookPath(const QString &chosen)
{
    if (chosen.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return chosen.left(chosen.size() - 4) + QStringLiteral(".xlsx");
    // Looks redundant but settles the case of the ending: "q1.XLSX" becomes "q1.xlsx".
    if (chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return chosen.left(chosen.size() - 5) + QStringLiteral(".xlsx");
    return chosen;
}

// ------------------------------------------------------------------- entry

void ClsExport::Export()
{
    // Emptied first, so that a cancel, a refusal or a failure further down leaves no name from an
    // earlier export.
    ExportFileName().clear();
    // Declared in this order because locals are destroyed in reverse: `preparing` is given a bare
    // pointer to the printer and must go before it. Both stay null when the work tables already
    // exist.
    std::unique_ptr<QObject> printer;
    std::unique_ptr<engine::ClsPrint> preparing;
    try {
        BusyPointer busy;
        if (WorkTableList().isEmpty()) {
            // Measured on the printer, as a printout of the report would be.
            printer.reset(makeOutput(OutputClass::SystemPrinter));
            preparing = std::make_unique<engine::ClsPrint>();
            preparing->setRepNew(m_repNew.data());
            preparing->setObjPrint(printer.get());
            WorkTableList() = preparing->CallPageFirst();
        }
        ReadWorkTableList(WorkTableList());
        // The busy pointer is taken back before the dialog opens, since the user has to work in
        // it.
        normalPointer();
        SaveDialog &dialog = dlgPrinter();
        ObjDialog = &dialog;
        // With this set a cancelled dialog arrives as an exception, so it ends in the handler
        // below together with a failed preparation.
        dialog.CancelError = true;
        dialog.Filter.clear();
        dialog.Filter = resString(200) + QStringLiteral("|*.txt|") + resString(201) + QStringLiteral("|*.dbf|")
            + resString(202) + QStringLiteral("|*.mdb|") + resString(203) + QStringLiteral("|*.xls|")
            + resString(204) + QStringLiteral("|*.htm|");
        dialog.DialogTitle = resString(2006);
        dialog.ShowSave();
    } catch (...) {
        // A refused preparation or a cancel: nothing is written.
        normalPointer();
        ObjDialog = nullptr;
        return;
    }

    // The ending decides the format, whatever filter was chosen. A title of four characters or
    // fewer, such as ".txt", has no name before the ending and nothing is written. "Q1.xlsx" ends
    // in "XLSX" by four characters, hence the separate test of the last five.
    const QString title = ObjDialog->FileTitle.trimmed();
    bool written = false;
    m_written.clear();
    try {
        if (title.size() > 4) {
            const QString ending = title.right(4).toUpper();
            if (ending == QStringLiteral(".MDB"))
                written = ExportMdb();
            else if (ending == QStringLiteral(".DBF"))
                written = ExportDbf();
            else if (ending == QStringLiteral(".XLS") || title.right(5).toUpper() == QStringLiteral(".XLSX"))
                written = ExportXls();
            else if (ending == QStringLiteral(".TXT"))
                written = ExportTxt();
            else if (ending == QStringLiteral(".HTM"))
                written = ExportHtm();
            else
                ShowResMessage(2003, 0);
        }
    } catch (const platform::ado::Error &e) {
        // Both handlers clear the dialog and the connection pointer, so the next export does not
        // start with stale ones. Clearing cnWork only forgets the connection; it does not close
        // it.
        normalPointer();
        ObjDialog = nullptr;
        cnWork = nullptr;
        throw VelliumError(e.number(), e.description());
    } catch (...) {
        normalPointer();
        ObjDialog = nullptr;
        cnWork = nullptr;
        throw;
    }
    // Only a file this export wrote: an overwrite declined or a table name
    // cancelled leaves the name empty, so that nothing older is mailed.
    if (written)
        ExportFileName() = m_written;
    ObjDialog = nullptr;
    cnWork = nullptr;
    normalPointer();
}

void ClsExport::ReadWorkTableList(const QString &list)
{
    try {
        // "rep957,temp957,formula957" has its commas at 6 and 14, so the rows table is the first 6
        // characters and the page table the 14 - 6 - 1 = 7 from position 7. Both commas must be
        // there even when the formula name is empty; that last part is not read here.
        const qsizetype p1 = list.indexOf(QLatin1Char(','));
        if (p1 < 0)
            raiseInvalidCall();
        strRowsTable = list.left(p1);
        const qsizetype p2 = list.indexOf(QLatin1Char(','), p1 + 1);
        if (p2 < 0)
            raiseInvalidCall();
        strPageTable = list.mid(p1 + 1, p2 - p1 - 1);
        // Stays 0 when no item is visible, so the writers still handle one column. The loops
        // elsewhere run from 0 to this value inclusive.
        intMaxColumn = 0;
        ClsDetail *detail = model().detail();
        for (int i = 0; i < detail->fields()->count(); ++i) {
            const ClsField *f = detail->fields()->at(i);
            if (visible(f) && f->column() > intMaxColumn)
                intMaxColumn = f->column();
        }
        for (int i = 0; i < detail->formulas()->count(); ++i) {
            const ClsFormula *f = detail->formulas()->at(i);
            if (visible(f) && f->column() > intMaxColumn)
                intMaxColumn = f->column();
        }
        // An open work connection is used again; a new one is opened only when there is none.
        cnWork = WorkConnection() ? WorkConnection() : &openWorkConnection();
    } catch (...) {
        normalPointer();
        throw;
    }
}

// -------------------------------------------------------------------- text

short ClsExport::DisplayWidth(QStringView text) const
{
    // Width is counted in GBK bytes, so a Chinese character takes two places and an ASCII one
    // takes one: "单价A" is 5.
    return checked16(platform::gbkByteLength(text));
}

QString ClsExport::textCell(const QString &text, short width) const
{
    QString cell;
    appendTextCell(cell, text, width);
    return cell;
}

void ClsExport::appendTextCell(QString &line, QStringView text, short width) const
{
    // The two blanks at the end separate the columns in both branches. "单价" in a width of 8
    // measures 4, so 8 - 4 + 2 = 6 blanks follow and the cell fills 10 places.
    const short d = DisplayWidth(text);
    if (d > width) {
        line += text.left(width);
        line += QLatin1String("  ");
    } else {
        line += text;
        line.resize(line.size() + width - d + 2, QLatin1Char(' '));
    }
}

namespace {

// T's first n characters at position b (from 1) of a line W wide.
QString placed(const QString &line, const QString &text, int n, int b, int W)
{
    n = qMax(n, 0);
    b = qMax(b, 1);
    // What is left of the line behind the text. With W 20, b 5 and n 4 it is 12: 4 characters
    // before, 4 of the text and 12 after make 20 again. At zero or below, the text reaches the end
    // and nothing follows.
    const int rest = W - b - n + 1;
    return line.left(b - 1) + text.left(n) + (rest > 0 ? line.mid(b - 1 + n, rest) : QString());
}

QString placedRight(const QString &line, const QString &text, int n, int end)
{
    n = qMax(n, 0);
    // Keeps end - n characters and lets the text end at `end`; whatever the line held beyond is
    // dropped. With end 100 and n 6 the text starts after 94 characters.
    return line.left(qMax(end - n, 0)) + text.left(n);
}

enum Band { ReportHeaderBand, ReportFooterBand, PageHeaderBand, FaxFooterBand };

short highestLevel(CltLabels *labels)
{
    // Gives 0 for a band without labels, so the callers' loops still run once and write one blank
    // line or one empty table row.
    short level = 0;
    for (int i = 0; i < labels->count(); ++i)
        level = qMax(level, labels->at(i)->lineLevel());
    return level;
}

} // namespace

// Writes one line per label level. Each label is laid over the line built so far, so where two
// overlap, the later one in the collection wins.
void ClsExport::writeTxtBand(LineWriter &out, const TextLayout &layout, CltLabels *labels, int band, short page,
                             bool last)
{
    const short M = intMaxColumn;
    const short W = layout.W;
    const short tw = layout.tw;
    const bool pageBand = band == PageHeaderBand || band == FaxFooterBand;
    const short L = highestLevel(labels);
    for (short v = 0; v <= L; ++v) {
        QString line(W, QLatin1Char(' '));
        for (int i = 0; i < labels->count(); ++i) {
            ClsLabel *label = labels->at(i);
            if (label->lineLevel() != v || !(label->width() > 0))
                continue;
            const QString caption = label->caption();
            QString text = caption;
            if (pageBand) {
                // The header is written before WriteTxtRows advances its page counter and the
                // footer after it. On the first page the header gets 0 and prints 1, and the
                // footer gets 1 and prints 1. The tests for the first page compare with 0 and 1
                // for the same reason. The continue skips the whole label, not just the case.
                switch (label->labelType()) {
                case LabelTypeSet::LblPageNum:
                    text += QString::number(band == PageHeaderBand ? page + 1 : page);
                    break;
                case LabelTypeSet::LblPageFirstNo:
                    if (page == (band == PageHeaderBand ? 0 : 1))
                        continue;
                    break;
                case LabelTypeSet::LblPageLastNo:
                    if (band == FaxFooterBand && last)
                        continue;
                    break;
                default: break;
                }
            }
            // The headers take the caption's display width; the footers take the label's width in
            // characters, at most the caption's length. A width of 90 with tw 6 allows 15, but a
            // caption of 8 characters gives 8.
            int n = 0;
            if (band == ReportHeaderBand || band == PageHeaderBand)
                n = DisplayWidth(caption);
            else
                n = int(qMin<qint64>(roundEven(label->width()) / tw, caption.size()));
            switch (label->site()) {
            case SiteType::RptLeft: line = placed(line, text, n, 1, W); break;
            case SiteType::RptRight:
                // In a page header a line of 100 or more places ends its right label at 100, not
                // at W: W 120 gives 100, W 80 gives 80.
                line = placedRight(line, text, n, band == PageHeaderBand && W >= 100 ? 100 : W);
                break;
            case SiteType::Rptcenter: {
                // W 80 and n 10 give 35. In the page header the start is held to at most 50, so W
                // 130 with n 10 starts at 50 instead of 60.
                int b = int(roundEven(W / 2.0 - n / 2.0));
                b = qMax(b, 1);
                if (band == PageHeaderBand)
                    b = qMin(b, 50);
                line = placed(line, text, n, b, W);
                break;
            }
            case SiteType::RptNone:
                line = placed(line, text, n, int(qMax<qint64>(roundEven(label->leftLon()) / tw, 1)), W);
                break;
            case SiteType::RptColumns: {
                // A column past the layout's has no start: the label goes
                // to the left edge.
                const int c = label->column();
                // layout.start has M + 2 entries, one past the last column, so M + 1 is still a
                // valid index here while layout.width ends at M.
                const int start = c <= M + 1 ? layout.start.at(c) : 0;
                if (pageBand)
                    n = c <= M ? layout.width.at(c) : 0;
                line = placed(line, text, n, start == 0 ? 1 : start, W);
                break;
            }
            default: break;
            }
        }
        out.line(line);
    }
}

void ClsExport::WriteTxtLabels(LineWriter &out, const TextLayout &layout, bool footer)
{
    engine::ReportModel &rep = model();
    if (footer)
        writeTxtBand(out, layout, rep.reportFooter()->labels(), ReportFooterBand, 0, false);
    else
        writeTxtBand(out, layout, rep.reportHeader()->labels(), ReportHeaderBand, 0, false);
}

void ClsExport::WriteTxtPageLabels(LineWriter &out, const TextLayout &layout, short page, bool footer, bool last)
{
    engine::ReportModel &rep = model();
    if (footer)
        writeTxtBand(out, layout, rep.faxPageFooter()->labels(), FaxFooterBand, page, last);
    else
        writeTxtBand(out, layout, rep.pageHeader()->labels(), PageHeaderBand, page, false);
}

void ClsExport::WriteTxtRows(LineWriter &out, const TextLayout &layout)
{
    const short M = intMaxColumn;
    ClsDetail *detail = model().detail();
    // Formulas are looked at after fields, so a visible formula replaces the caption of a field in
    // the same column.
    QStringList captions(M + 1);
    for (short c = 0; c <= M; ++c) {
        for (int i = 0; i < detail->fields()->count(); ++i) {
            const ClsField *f = detail->fields()->at(i);
            if (visible(f) && f->column() == c)
                captions[c] = f->fieldCaption();
        }
        for (int i = 0; i < detail->formulas()->count(); ++i) {
            const ClsFormula *f = detail->formulas()->at(i);
            if (visible(f) && f->column() == c)
                captions[c] = f->formulaCaption();
        }
    }
    QString captionLine;
    for (short c = 0; c <= M; ++c)
        captionLine += textCell(captions.at(c), layout.width.at(c));
    const QString rule(114, QLatin1Char('-'));
    const QString separator(1, QChar(14));

    WorkLines rows(work().database(), strRowsTable);
    QSqlQuery pages = forwardQuery(work(), QStringLiteral("select * from ") + strPageTable);
    // Found by name, so the page table's column order does not matter here.
    const int pageRowField = pages.record().indexOf(QStringLiteral("row"));
    bool pagesLeft = pages.next();
    short j = 0;
    short p = 0;
    QString line;
    while (rows.next()) {
        if (pagesLeft && pages.value(pageRowField).toInt() == j) {
            if (j > 0) {
                WriteTxtPageLabels(out, layout, p, true, false);
                out.line(separator);
            }
            WriteTxtPageLabels(out, layout, p, false, false);
            out.line(captionLine);
            out.line(rule);
            increment(p);
            pagesLeft = pages.next();
        }
        // A line with a mark that is not blank gets a rule above it.
        if (!rows.mark().trimmed().isEmpty())
            out.line(rule);
        // Empties the text but reuses the same string for each line, instead of building a new one
        // per row.
        line.resize(0);
        for (short c = 0; c <= M; ++c)
            appendTextCell(line, rows.cell(c), layout.width.at(c));
        out.line(line);
        rowWritten();
        increment(j);
    }
    // The loop writes a footer only when the next page begins, so the last page's footer is
    // written here, flagged as the last.
    WriteTxtPageLabels(out, layout, p, true, true);
    engine::ReportModel &rep = model();
    // Starts one more page, with header and captions, for the report footer that ExportTxt writes
    // next. Without footer labels there is nothing to put on it.
    if (rep.repFootChange() && rep.reportFooter()->labels()->count() > 0) {
        out.line(separator);
        WriteTxtPageLabels(out, layout, p, false, false);
        out.line(captionLine);
        out.line(rule);
    }
}

bool ClsExport::ExportTxt()
{
    const short M = intMaxColumn;
    TextLayout layout;
    layout.width.fill(0, M + 1);
    layout.start.fill(0, M + 2);
    BusyPointer busy;
    // The width of an "i" in the table-name dialog's font.
    engine::FontSpec font;
    font.name = QStringLiteral("宋体");
    font.size = 9;
    font.charset = 134;
    layout.tw = checked16(roundEven(engine::TextMeasure::width(font, QStringLiteral("i"))));
    // tw divides the widths of items and labels from here on, so a zero is raised as an error
    // before the target file is touched.
    if (layout.tw == 0)
        throw VelliumError(errDivisionByZero, QStringLiteral("除数为零"));
    const QString path = ObjDialog->FileName;
    if (!mayReplace(path))
        return false;

    ClsDetail *detail = model().detail();
    const auto take = [&](short c, float width) {
        // Item widths become characters, at most 12: 60 with tw 4 gives 15, cut to 12. The next
        // column starts where this one ends, so widths 10 and 12 give starts 0, 10 and 22. Columns
        // must be taken from left to right, since each start builds on the one before.
        const qint64 chars = roundEven(width) / layout.tw;
        layout.width[c] = short(chars < 12 ? chars : 12);
        layout.start[c + 1] = checked16(qint64(layout.start.at(c)) + layout.width.at(c));
    };
    for (short c = 0; c <= M; ++c) {
        for (int i = 0; i < detail->fields()->count(); ++i) {
            const ClsField *f = detail->fields()->at(i);
            if (visible(f) && f->column() == c)
                take(c, f->width());
        }
        for (int i = 0; i < detail->formulas()->count(); ++i) {
            const ClsFormula *f = detail->formulas()->at(i);
            if (visible(f) && f->column() == c)
                take(c, f->width());
        }
        layout.W = checked16(qint64(layout.W) + layout.width.at(c));
    }

    // The lines go to a temporary path. out.finish() must come before file.commit(), and an
    // exception on the way leaves commit() uncalled.
    ReplacingFile file(path);
    LineWriter out(file.tempPath());
    WriteTxtLabels(out, layout, false);
    WriteTxtRows(out, layout);
    WriteTxtLabels(out, layout, true);
    out.finish();
    file.commit();
    cnWork = nullptr;
    m_written = path;
    return true;
}

// -------------------------------------------------------------------- HTML

short ClsExport::HtmFontSize(short points)
{
    // Maps points to the seven sizes of the HTML FONT tag: 9 gives 2, 12 gives 3 and 25 gives 7.
    // Each limit belongs to the smaller size.
    if (points <= 5)
        return 1;
    if (points <= 10)
        return 2;
    if (points <= 12)
        return 3;
    if (points <= 14)
        return 4;
    if (points <= 18)
        return 5;
    if (points <= 24)
        return 6;
    return 7;
}

namespace {

QString alignWord(AlignType alignment)
{
    // The blank after the word keeps it apart from the attribute that follows in the tag.
    switch (alignment) {
    case AlignType::alignCenter: return QStringLiteral("CENTER ");
    case AlignType::alignLeft: return QStringLiteral("LEFT ");
    case AlignType::alignRight: return QStringLiteral("RIGHT ");
    }
    return QString();
}

QString esc(const QString &text) { return text.toHtmlEscaped(); }

} // namespace

void ClsExport::WriteHtmCell(const ColumnMap &map)
{
    engine::ReportModel &rep = model();
    ClsDetail *detail = rep.detail();
    StdFont *font = rep.reportFont();
    const QString fontPart = QStringLiteral(" NOWRAP><FONT SIZE=")
        + QString::number(HtmFontSize(checked16(roundEven(font->size())))) + QStringLiteral(" Face=\"")
        + esc(font->name()) + QStringLiteral("\"> ");
    const short M = intMaxColumn;
    // The caption cells are built whole and the data cells up to their text, once per export. The
    // row loop then adds only the text and the closing tags, rather than composing the font and
    // alignment for every cell.
    m_captionCells = QStringList(M + 2);
    m_cellStarts = QStringList(M + 2);
    for (short c = 0; c <= M; ++c) {
        QString caption = QStringLiteral("<TD ALIGN=");
        QString start = caption;
        QString text;
        // A column no visible item occupies has no alignment and no caption.
        if (map.kind.at(c) == 1) {
            // map.item is an index into the formulas or the fields depending on map.kind, so the
            // kind has to be tested first.
            const ClsFormula *f = detail->formulas()->at(map.item.at(c));
            caption += alignWord(f->capAlignment());
            start += alignWord(f->alignment());
            text = f->formulaCaption();
        } else if (map.kind.at(c) == 0) {
            const ClsField *f = detail->fields()->at(map.item.at(c));
            caption += alignWord(f->capAlignment());
            start += alignWord(f->alignment());
            text = f->fieldCaption();
        }
        m_captionCells[c] = caption + fontPart + esc(text) + QStringLiteral("</FONT></TD>");
        m_cellStarts[c] = start + fontPart;
    }
}

void ClsExport::WriteHtmLabels(LineWriter &out, short middle, bool footer)
{
    engine::ReportModel &rep = model();
    CltLabels *labels = footer ? rep.reportFooter()->labels() : rep.reportHeader()->labels();
    const short M = intMaxColumn;
    const short L = highestLevel(labels);
    for (short v = 0; v <= L; ++v) {
        out.line(QStringLiteral("<TR VALIGN=TOP>"));
        // Holds the label index for each column of this level, -1 for none. A table cell takes one
        // label, so a later label for the same column replaces the earlier one.
        QVector<int> cell(M + 2, -1);
        for (int i = 0; i < labels->count(); ++i) {
            const ClsLabel *label = labels->at(i);
            if (label->lineLevel() != v || !(label->width() > 0))
                continue;
            int c = label->column();
            switch (label->site()) {
            case SiteType::Rptcenter: c = middle; break;
            case SiteType::RptLeft: c = 0; break;
            case SiteType::RptRight: c = M; break;
            default: break;
            }
            // A column past the table's has no cell: the label is left out.
            if (c <= M + 1)
                cell[c] = i;
        }
        // Every column gets a cell, empty or not, so that the row stays aligned with the widths
        // set at the top of the table.
        for (short c = 0; c <= M; ++c) {
            if (cell.at(c) < 0) {
                out.line(QStringLiteral("<TD ></TD>"));
                continue;
            }
            ClsLabel *label = labels->at(cell.at(c));
            QString open;
            // The last column is tested first, so in a report of one column the labels are aligned
            // right.
            if (c == M)
                open = footer ? QStringLiteral("ALIGN=RIGHT><FONT SIZE=") : QStringLiteral("ALIGN=RIGHT ><FONT SIZE=");
            else
                open = QStringLiteral("ALIGN=LEFT ><FONT SIZE=");
            StdFont *font = label->font();
            out.line(QStringLiteral("<TD ") + open
                     + QString::number(HtmFontSize(checked16(roundEven(font->size())))) + QStringLiteral(" FACE=\"")
                     + esc(font->name()) + QStringLiteral("\">") + esc(label->caption())
                     + QStringLiteral("</FONT></TD>"));
        }
        out.line(QStringLiteral("</TR>"));
    }
}

bool ClsExport::ExportHtm()
{
    BusyPointer busy;
    const QString path = ObjDialog->FileName;
    if (!mayReplace(path))
        return false;
    ReplacingFile file(path);
    LineWriter out(file.tempPath());

    engine::ReportModel &rep = model();
    ClsDetail *detail = rep.detail();
    const short M = intMaxColumn;
    ColumnMap map;
    map.item.fill(0, M + 1);
    map.kind.fill(-1, M + 1); // -1: no visible item
    map.width.fill(0, M + 1);
    // Records the item shown in each column. When several visible items share one, the last wins,
    // and a formula wins over a field.
    for (short c = 0; c <= M; ++c) {
        for (int i = 0; i < detail->fields()->count(); ++i) {
            const ClsField *f = detail->fields()->at(i);
            if (visible(f) && f->column() == c) {
                map.item[c] = short(i);
                map.kind[c] = 0;
            }
        }
        for (int i = 0; i < detail->formulas()->count(); ++i) {
            const ClsFormula *f = detail->formulas()->at(i);
            if (visible(f) && f->column() == c) {
                map.item[c] = short(i);
                map.kind[c] = 1;
            }
        }
    }

    CltLabels *header = rep.reportHeader()->labels();
    const QString title = header->count() > 0 ? header->at(0)->caption() : QString();
    out.line(QStringLiteral("<HTML> <HEAD> <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\"> "
                            "<TITLE>")
             + esc(title) + QStringLiteral("</TITLE> </HEAD>"));
    out.line(QStringLiteral("<BODY BGCOLOR= FFFFFF > "));
    out.line(QStringLiteral("<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=") + singleText(detail->fieldSpace())
             + QStringLiteral(" CELLPADDING=0 BORDER=0>"));

    qint32 W = 0;
    for (short c = 0; c <= M; ++c) {
        if (map.kind.at(c) == 0)
            map.width[c] = checked16(roundEven(detail->fields()->at(map.item.at(c))->width()));
        else if (map.kind.at(c) == 1)
            map.width[c] = checked16(roundEven(detail->formulas()->at(map.item.at(c))->width()));
        W += map.width.at(c);
    }
    // Happens when no item is visible or the widths round to zero. The percentages below divide by
    // W, so it is raised before they are formed.
    if (W == 0)
        throw VelliumError(errDivisionByZero, QStringLiteral("除数为零"));
    QString widths = QStringLiteral("<TR> ");
    // Widths 60 and 180 make W 240 and give 25% and 75%.
    for (short c = 0; c <= M; ++c)
        widths += QStringLiteral("<TD WIDTH=") + QString::number(double(map.width.at(c)) / W * 100, 'g', 15)
            + QStringLiteral("%> </TD>");
    out.line(widths + QStringLiteral("</TR>"));

    short middle = 0;
    qint32 running = 0;
    for (short c = 0; c <= M; ++c) {
        running += map.width.at(c);
        // The column where the running width reaches half the table takes the centred labels.
        // Widths 60, 60 and 120 have their half at 120, reached in column 1.
        if (running >= W / 2) {
            middle = c;
            break;
        }
    }
    WriteHtmLabels(out, middle, false);

    WorkLines rows(work().database(), strRowsTable);
    QSqlQuery pages = forwardQuery(work(), QStringLiteral("select * from ") + strPageTable);
    const int pageRowField = pages.record().indexOf(QStringLiteral("row"));
    // Must run before the loop, which reads m_captionCells and m_cellStarts.
    WriteHtmCell(map);
    bool pagesLeft = pages.next();
    short i = 0;
    static const QString cellEnd = QStringLiteral("</FONT></TD>");
    while (rows.next()) {
        // The same side-by-side reading as in WriteTxtRows: the captions are repeated at the first
        // line of each page, with a row of blank cells before them except at the start.
        if (pagesLeft && pages.value(pageRowField).toInt() == i) {
            if (i > 0)
                out.line(QStringLiteral("<TD> </TD>   <TD> </TD>"));
            out.line(QStringLiteral("<TR VALIGN=TOP> "));
            for (short c = 0; c <= M; ++c)
                out.line(m_captionCells.at(c));
            out.line(QStringLiteral("</TR>"));
            pagesLeft = pages.next();
        }
        out.piece(u"<TR> ");
        for (short c = 0; c <= M; ++c) {
            out.piece(m_cellStarts.at(c));
            // Only the cell's text is escaped here; m_cellStarts already holds finished markup and
            // would be spoiled by a second pass.
            out.escapedPiece(rows.cell(c));
            out.piece(cellEnd);
            out.endLine();
        }
        out.line(QStringLiteral("</TR> "));
        rowWritten();
        increment(i);
    }
    WriteHtmLabels(out, middle, true);
    out.line(QStringLiteral("</TABLE> </BODY> </HTML>"));
    out.finish();
    file.commit();
    cnWork = nullptr;
    m_written = path;
    return true;
}

// ------------------------------------------------------------ installation

namespace {
// Its constructor runs while the program or library loads, handing over a function that creates a
// ClsExport on request. Nothing refers to the constant by name; it is there for that effect alone.
const InstallAtLoad installed(OutputClass::ClsExport, [] { return new ClsExport; });
} // namespace

} // namespace vellium
