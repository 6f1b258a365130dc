/*
 * Lays out and outputs fee lists through a report control that is driven by member names at run
 * time. All three list functions first run a shared step that splits the layout's '#'-separated
 * texts, binds the record set and sets up page and fields; they stop there if there are no
 * records. Each then adds its own headings, totals or group to the bands and ends with a preview,
 * a printout or, in the grouped list, possibly neither. Labels and totals must follow the binding,
 * and the record set is moved back to its first row before any output.
 */
#include "feeprint/feelists.h"

#include "platform/msgbox.h"

#include <QDate>
#include <QLocale>

using platform::com::Dispatch;

namespace pelora::feeprint {

namespace {

// The most items one list text may hold: 51 pass, a 52nd makes splitList throw.
constexpr int kMaxItems = 51;
constexpr int Rptsum = 0;
// These values go to Site and the align values to Alignment. The numbers overlap, 2 being the
// centre in both, but the two sets belong to different properties.
constexpr int RptLeft = 0, RptRight = 1, Rptcenter = 2, RptColumns = 4;
constexpr int alignLeft = 0, alignRight = 1, alignCenter = 2;
constexpr int LblPageNum = 1;

struct Columns {
    QStringList captions, widths, alignments;
};

// Widths are rounded to whole numbers, so "1200.5" becomes "1201". A width that is no number, such
// as the empty item in "900##700", throws a type mismatch instead of being skipped.
Columns splitColumns(const ListLayout &layout)
{
    Columns c{splitList(layout.strFieldName), {}, splitList(layout.strFieldAlignment)};
    for (const QString &item : splitList(layout.strFieldLong)) {
        bool ok = false;
        const double width = item.trimmed().toDouble(&ok);
        if (!ok)
            throw platform::com::layerError(platform::com::errTypeMismatch);
        c.widths << QString::number(qRound64(width));
    }
    return c;
}

// A list shorter than the field count gives empty texts for the missing items rather than an index
// error.
QString itemAt(const QStringList &items, int i)
{
    return i < items.size() ? items.at(i) : QString();
}

// The index counts from 0, so the newest item of a collection is at Count - 1.
Dispatch itemOf(const Dispatch &collection, int index)
{
    return Dispatch::from(collection.call(QStringLiteral("Item"), {index}));
}

Dispatch band(const Dispatch &report, const char *name)
{
    return report.getObject(QString::fromLatin1(name));
}

// Appends a label to the band and sets what the list gives it; -1 leaves a
// member at the control's default.
struct Label {
    // The callers fill these members by position, so a change in their order changes what every
    // list sends.
    int lineLevel = 0;
    QString caption;
    int site = -1;
    int column = -1;
    int alignment = -1;
    int labelType = -1;
    double size = 0; // 0: the font is not set
};

void addLabel(const Dispatch &bandObject, const Label &l)
{
    const Dispatch labels = bandObject.getObject(QStringLiteral("Labels"));
    labels.call(QStringLiteral("Add"));
    // The result of Add is not used; the new label is fetched as the last item. With three labels
    // after the Add, that is index 2.
    const Dispatch label = itemOf(labels, labels.get(QStringLiteral("Count")).toInt() - 1);
    label.set(QStringLiteral("LineLevel"), l.lineLevel);
    label.set(QStringLiteral("Caption"), l.caption);
    if (l.site >= 0)
        label.set(QStringLiteral("Site"), l.site);
    if (l.column >= 0)
        label.set(QStringLiteral("Column"), l.column);
    if (l.alignment >= 0)
        label.set(QStringLiteral("Alignment"), l.alignment);
    if (l.labelType >= 0)
        label.set(QStringLiteral("LabelType"), l.labelType);
    if (l.size > 0) {
        const Dispatch font = label.getObject(QStringLiteral("Font"));
        font.set(QStringLiteral("Name"), QStringLiteral("宋体"));
        font.set(QStringLiteral("Size"), l.size);
    }
}

// Appends a sum over data field 8, shown in column 8. Both numbers are fixed here, so a layout
// that moves the amount needs a change in this function. A negative site leaves the control's
// default.
void addTotal(const Dispatch &functions, int site)
{
    functions.call(QStringLiteral("Add"));
    const Dispatch total = itemOf(functions, functions.get(QStringLiteral("Count")).toInt() - 1);
    total.set(QStringLiteral("Functiontype"), Rptsum);
    total.set(QStringLiteral("DataFieldIndex"), 8);
    if (site >= 0)
        total.set(QStringLiteral("Site"), site);
    total.set(QStringLiteral("Column"), 8);
}

QString today()
{
    // The form of the date follows the program's default locale.
    return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
}

// The steps the three lists share: false, after the message, for an empty
// record set, which leaves the control as it was.
bool layOut(const Dispatch &report, platform::ado::Recordset &recTemp, const ListLayout &layout)
{
    // The texts are split before the record check, so a bad layout throws even when there are no
    // records, and the control is still untouched.
    const Columns columns = splitColumns(layout);
    if (recTemp.isEOF()) {
        platform::MsgBox(QStringLiteral("没有符合条件的记录，请确认条件重新查询！"), platform::vbInformation);
        return false;
    }
    // Binding rebuilds the detail fields only in record-set mode, and it
    // empties every band: nothing of the list can be set before it.
    report.set(QStringLiteral("DataMode"), 0);
    // Only a pointer is handed over, so the caller's record set must outlive the control's use of
    // it.
    report.set(QStringLiteral("DbConnect"), QVariant::fromValue<QObject *>(&recTemp));
    // Only the exact text "h" gives false; an empty text or "H" gives true.
    report.set(QStringLiteral("PrintOrientation"), layout.strHV != QStringLiteral("h"));
    report.set(QStringLiteral("LeftMargin"), 800);
    report.set(QStringLiteral("RightMargin"), 800);
    report.set(QStringLiteral("TopMargin"), 1000);
    report.set(QStringLiteral("BottomMargin"), 1000);
    report.set(QStringLiteral("ReportTitle"), layout.strFormName);
    const Dispatch fields = band(report, "Detail").getObject(QStringLiteral("Fields"));
    // The layout's field count sets the range, not the length of the lists. A field whose
    // alignment is not l, c or r keeps the one it has.
    for (qint16 i = 0; i < layout.intFieldNum; ++i) {
        const Dispatch field = itemOf(fields, i);
        field.set(QStringLiteral("FieldCaption"), itemAt(columns.captions, i));
        field.set(QStringLiteral("Width"), itemAt(columns.widths, i));
        const QString a = itemAt(columns.alignments, i);
        if (a == QStringLiteral("l"))
            field.set(QStringLiteral("Alignment"), alignLeft);
        else if (a == QStringLiteral("c"))
            field.set(QStringLiteral("Alignment"), alignCenter);
        else if (a == QStringLiteral("r"))
            field.set(QStringLiteral("Alignment"), alignRight);
    }
    return true;
}

// The record set is rewound before the question, so it stands on its first row even after a
// cancel. A cancel leaves the report laid out but not shown.
void confirmAndPreview(const Dispatch &report, platform::ado::Recordset &recTemp)
{
    recTemp.MoveFirst();
    if (platform::MsgBox(QStringLiteral("您确定要打印吗?"), platform::vbOKCancel + platform::vbQuestion) == platform::vbOK)
        report.call(QStringLiteral("ReportPreview"));
}

} // namespace

// The added mark closes the last item, so "a#b" is read as "a#b#" and gives a and b. Empty items
// inside are kept: "a##b" gives three. One mark at the end adds nothing, so "a#" gives only a, and
// an empty text gives no items.
QStringList splitList(const QString &text)
{
    QStringList items;
    QString rest = text + QLatin1Char('#');
    while (rest.size() > 1) {
        const qsizetype mark = rest.indexOf(QLatin1Char('#'));
        // Checked before the append, so a text with exactly 51 items still passes.
        if (items.size() == kMaxItems)
            throw platform::com::Error(9, QStringLiteral("下标越界"));
        items << rest.left(mark);
        rest = rest.mid(mark + 1);
    }
    return items;
}

// Company and report name go into the report header, date and page number into the page header.
// The preview opens only after the user agrees.
void RunPrint1(const Dispatch &report, platform::ado::Recordset &recTemp, const ListLayout &layout)
{
    if (!layOut(report, recTemp, layout))
        return;
    addLabel(band(report, "ReportHeader"), {0, layout.strCompany, Rptcenter, -1, alignCenter, -1, 22});
    addLabel(band(report, "ReportHeader"), {1, layout.strReportName, Rptcenter, -1, alignCenter, -1, 18});
    addLabel(band(report, "PageHeader"), {2, today(), RptLeft, 0, -1, -1, 14});
    addLabel(band(report, "PageHeader"), {2, QStringLiteral("页次:"), RptRight, 0, -1, LblPageNum, 14});
    confirmAndPreview(report, recTemp);
}

// Prints at once, without a question. The suffix joins the trimmed company name in the report
// header, and the page footer carries the sum with its caption.
void RunPrint2(const Dispatch &report, platform::ado::Recordset &recTemp, const ListLayout &layout,
               const QString &monthSuffix)
{
    if (!layOut(report, recTemp, layout))
        return;
    addLabel(band(report, "ReportHeader"),
             {0, layout.strCompany.trimmed() + monthSuffix, Rptcenter, -1, alignCenter, -1, 26});
    addLabel(band(report, "PageHeader"), {2, layout.strReportName.trimmed(), Rptcenter, 0, -1, -1, 22});
    addLabel(band(report, "PageHeader"), {4, today(), RptLeft, 1, -1, -1, 14});
    addLabel(band(report, "PageHeader"), {4, QStringLiteral("页次:"), RptRight, 1, -1, LblPageNum, 14});
    const Dispatch footer = band(report, "PageFooter");
    addTotal(footer.getObject(QStringLiteral("Functions")), -1);
    addLabel(footer, {0, QStringLiteral("合计"), -1, 0, -1, -1, 0});
    recTemp.MoveFirst();
    report.call(QStringLiteral("ReportPrint"));
}

// Groups the records by the first detail field, with a new page for each group and a sum in the
// group's footer. The caller chooses the ending.
void RunPrint3(const Dispatch &report, platform::ado::Recordset &recTemp, const ListLayout &layout, ListEnding ending)
{
    if (!layOut(report, recTemp, layout))
        return;
    const Dispatch groups = band(report, "Groups");
    groups.call(QStringLiteral("Add"));
    // Index 0 is the group just added only while Groups was empty before the Add.
    const Dispatch group = itemOf(groups, 0);
    const Dispatch firstField = itemOf(band(report, "Detail").getObject(QStringLiteral("Fields")), 0);
    // The field name is read from the control, so this works only after layOut has bound the
    // record set.
    group.set(QStringLiteral("GroupField"), firstField.get(QStringLiteral("FieldName")));
    group.set(QStringLiteral("NewPager"), true);
    addLabel(band(report, "ReportHeader"), {0, layout.strCompany, Rptcenter, -1, alignCenter, -1, 26});
    addLabel(band(report, "PageHeader"),
             {2, layout.strReportName + QString(24, QLatin1Char(' ')), Rptcenter, 0, -1, -1, 22});
    addLabel(band(report, "PageHeader"), {4, today(), RptLeft, 1, -1, -1, 14});
    addLabel(band(report, "PageHeader"), {4, QStringLiteral("页次:"), RptRight, 1, -1, LblPageNum, 14});
    addTotal(group.getObject(QStringLiteral("GroupFooter")).getObject(QStringLiteral("Functions")), RptColumns);
    switch (ending) {
    // The report stays laid out with no output, and the record set is not rewound here.
    case ListEnding::Nothing:
        break;
    case ListEnding::ConfirmAndPreview:
        confirmAndPreview(report, recTemp);
        break;
    case ListEnding::Print:
        recTemp.MoveFirst();
        report.call(QStringLiteral("ReportPrint"));
        break;
    }
}

} // namespace pelora::feeprint
