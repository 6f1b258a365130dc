#pragma once
// The fee lists on a report control of the report library, reached only by
// member name: a record set bound to it, its columns described from three
// "#"-separated lists (captions, widths in twips, alignment letters), the
// page, the headings and page numbers, and a page total or a grouping by
// the first column. Errors of the control pass to the caller as
// platform::com::Error.

#include "platform/ado.h"
#include "platform/com.h"

#include <QString>
#include <QStringList>

namespace pelora::feeprint {

// The column description and the headings the three lists take.
struct ListLayout {
    int intFieldNum = 0;
    QString strFieldName;      // captions
    QString strFieldLong;      // widths in twips
    QString strFieldAlignment; // "l", "c" or "r" per column
    QString strCompany;        // the first heading line
    QString strReportName;     // the list's name
    QString strFormName;       // the preview window's caption
    QString strHV;             // "h" upright, anything else landscape
};

// The items of a "#"-separated list: "A##B" gives A, an empty item and B;
// an empty text none. More than 51 items raise error 9.
QStringList splitList(const QString &text);

// What a list does after the control is laid out.
enum class ListEnding { Nothing, ConfirmAndPreview, Print };

// A plain list with two heading lines; asks, then previews.
void RunPrint1(const platform::com::Dispatch &report, platform::ado::Recordset &recTemp, const ListLayout &layout);
// A list whose heading carries the month range, with a page total of
// column 8 under "合计"; prints at once.
void RunPrint2(const platform::com::Dispatch &report, platform::ado::Recordset &recTemp, const ListLayout &layout,
               const QString &monthSuffix);
// A list grouped by its first column, a customer a page, with a group
// total of column 8; ends as `ending` says.
void RunPrint3(const platform::com::Dispatch &report, platform::ado::Recordset &recTemp, const ListLayout &layout,
               ListEnding ending = ListEnding::ConfirmAndPreview);

} // namespace pelora::feeprint
