#pragma once
// What the engine tests share: a print target that records what it is
// given, small reports bound to in-memory record sets, and readers of the
// prepared work tables.

#include "platform/ado.h"
#include "report/common/grpmain.h"
#include "report/controls/report.h"
#include "report/engine/clsprint.h"
#include "report/engine/printtarget.h"
#include "report/engine/workdb.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace enginefixtures {

using namespace vellium;
using namespace vellium::engine;

// A printer or a picture box that keeps the pages it gets.
class RecordingTarget : public QObject, public PrintTarget {
    Q_OBJECT
    Q_INTERFACES(vellium::engine::PrintTarget)
public:
    explicit RecordingTarget(bool isPrinter = false, QSizeF size = QSizeF(11906, 16838))
        : m_printer(isPrinter), m_size(size)
    {
        setObjectName(isPrinter ? QStringLiteral("Printer") : QStringLiteral("PicIn"));
    }
    bool isPrinter() const override { return m_printer; }
    QSizeF scaleSize() const override { return m_size; }
    void showPage(const DisplayPage &page) override { shown.append(page); }
    int printerCount() const override { return printers; }
    bool showPrinter(PrintDialogData &data) override
    {
        asked.append(data);
        return dialog ? dialog(data) : false;
    }
    void printPage(const DisplayPage &page) override { sheets.append(page); }
    void endPrintJob() override
    {
        jobs.append(sheets);
        sheets.clear();
    }

    int printers = 1;
    std::function<bool(PrintDialogData &)> dialog;
    QList<PrintDialogData> asked;
    QList<DisplayPage> shown;
    QList<DisplayPage> sheets;
    QList<QList<DisplayPage>> jobs;

private:
    bool m_printer;
    QSizeF m_size;
};

// A record set with typed columns and the given rows.
inline std::unique_ptr<platform::ado::Recordset> recordset(const QList<QPair<QString, int>> &columns,
                                                           const QList<QVariantList> &rows)
{
    auto rs = std::make_unique<platform::ado::Recordset>();
    for (const auto &column : columns)
        rs->appendField(column.first, column.second, column.second == platform::ado::adVarWChar ? 20 : 0);
    rs->Open();
    for (const QVariantList &row : rows) {
        rs->AddNew();
        for (int c = 0; c < row.size(); ++c)
            rs->Fields(c).setValue(row.at(c));
        rs->Update();
    }
    if (!rows.isEmpty())
        rs->MoveFirst();
    return rs;
}

// The lines of the prepared rows table as "mark|cell0|cell1|...".
inline QStringList preparedLines(const QString &list)
{
    const WorkContent content = readWorkTables(WorkTables::parse(list));
    QStringList out;
    for (int i = 0; i < content.cells.size(); ++i)
        out << (QStringList{content.marks.at(i)} + content.cells.at(i)).join(QLatin1Char('|'));
    return out;
}

inline QList<int> preparedPageRows(const QString &list)
{
    const WorkContent content = readWorkTables(WorkTables::parse(list));
    return QList<int>(content.pageRows.cbegin(), content.pageRows.cend());
}

// The texts of a page with their positions: "text@x,y".
inline QStringList placedTexts(const DisplayPage &page)
{
    QStringList out;
    for (const DisplayItem &item : page.items)
        if (item.kind == DisplayItem::Text)
            out << QStringLiteral("%1@%2,%3").arg(item.text).arg(item.x1).arg(item.y1);
    return out;
}

inline double textX(const DisplayPage &page, const QString &text)
{
    for (const DisplayItem &item : page.items)
        if (item.kind == DisplayItem::Text && item.text == text)
            return item.x1;
    return -1;
}

inline double textY(const DisplayPage &page, const QString &text)
{
    for (const DisplayItem &item : page.items)
        if (item.kind == DisplayItem::Text && item.text == text)
            return item.y1;
    return -1;
}

} // namespace enginefixtures
