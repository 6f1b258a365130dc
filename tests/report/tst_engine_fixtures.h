#pragma once
// What the engine and export tests share: a print target that records what
// it is given, small reports bound to in-memory record sets (the staff
// report among them), a grid's collections, and readers of the prepared
// work tables.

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

// A grid's collection of columns or of groups, as a grid offers it by
// name: Count, and Item as its default member.
class GridList : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
    Q_PROPERTY(int Count READ count)
public:
    Q_INVOKABLE QObject *Item(int index) const { return items.value(index); }
    int count() const { return int(items.size()); }
    QList<QObject *> items;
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

// A report bound to a record set, with the report font set.
struct Bound {
    std::unique_ptr<Report> report;
    std::unique_ptr<platform::ado::Recordset> rs;
};

inline Bound bindReport(const QList<QPair<QString, int>> &columns, const QList<QVariantList> &rows)
{
    Bound b;
    b.report = std::make_unique<Report>();
    b.rs = recordset(columns, rows);
    b.report->setDataMode(DataMode::rptrecordset);
    b.report->setDbConnect(QVariant::fromValue<QObject *>(b.rs.get()));
    b.report->reportFont()->setName(QStringLiteral("宋体"));
    b.report->reportFont()->setSize(10.5);
    return b;
}

inline ClsLabel *addLabel(CltLabels *labels, const QString &caption, short column, short level = 0)
{
    labels->Add();
    ClsLabel *l = labels->at(labels->count() - 1);
    l->setCaption(caption);
    l->setColumn(column);
    l->setLineLevel(level);
    return l;
}

inline ClsAggFun *addFunction(CltAggFuns *functions, FunType type, FunDataType source, short index, short column,
                              DataType valueType = DataType::sqlinteger)
{
    functions->Add();
    ClsAggFun *f = functions->at(functions->count() - 1);
    f->setFunctiontype(type);
    f->setDataType(source);
    f->setDataFieldIndex(index);
    f->setColumn(column);
    f->setFunDataType(valueType);
    return f;
}

inline QList<QPair<QString, int>> staffColumns()
{
    return {{QStringLiteral("region"), platform::ado::adVarWChar},
            {QStringLiteral("dept"), platform::ado::adVarWChar},
            {QStringLiteral("name"), platform::ado::adVarWChar},
            {QStringLiteral("qty"), platform::ado::adInteger}};
}

inline QList<QVariantList> staffRows()
{
    return {{QStringLiteral("East"), QStringLiteral("A"), QStringLiteral("甲"), 2},
            {QStringLiteral("East"), QStringLiteral("A"), QStringLiteral("乙"), 3},
            {QStringLiteral("East"), QStringLiteral("B"), QStringLiteral("丙"), 1},
            {QStringLiteral("West"), QStringLiteral("A"), QStringLiteral("丁"), 4}};
}

// The staff report's body: the captions 地区, 部门, 姓名, 数量, a script
// formula 双倍 in column 4, departments (inner group) within regions (outer
// group), a subtotal of the quantity per department and a total of the
// formula per region. The tests add their bands' labels and totals.
inline Bound staffReportBody(const QList<QVariantList> &rows = staffRows())
{
    Bound b = bindReport(staffColumns(), rows);
    Report *r = b.report.get();
    ClsDetail *detail = r->detail();
    const QStringList captions{QStringLiteral("地区"), QStringLiteral("部门"), QStringLiteral("姓名"),
                               QStringLiteral("数量")};
    for (int i = 0; i < captions.size(); ++i)
        detail->fields()->at(i)->setFieldCaption(captions.at(i));
    detail->formulas()->Add();
    ClsFormula *formula = detail->formulas()->at(0);
    formula->setExpression(QStringLiteral("if {qty} > 2 then Formula = {qty} * 2 else Formula = 0"));
    formula->setFormulaCaption(QStringLiteral("双倍"));
    formula->setColumn(4);

    CltGroups *groups = r->groups();
    groups->Add();
    groups->Add();
    ClsGroup *dept = groups->at(0);
    ClsGroup *region = groups->at(1);
    dept->setGroupField(QStringLiteral("dept"));
    dept->setNewPager(false);
    region->setGroupField(QStringLiteral("region"));
    region->setNewPager(false);
    addLabel(dept->groupFooter()->labels(), QStringLiteral("小计"), 0);
    addFunction(dept->groupFooter()->functions(), FunType::Rptsum, FunDataType::Field, 3, 3);
    region->groupHeader()->fields()->Add();
    ClsField *head = region->groupHeader()->fields()->at(0);
    head->setFieldName(QStringLiteral("region"));
    head->setColumn(0);
    addLabel(region->groupFooter()->labels(), QStringLiteral("合计"), 0);
    addFunction(region->groupFooter()->functions(), FunType::Rptsum, FunDataType::Formula, 0, 4);
    return b;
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
