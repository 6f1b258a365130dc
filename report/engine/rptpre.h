#pragma once
// ClsRptPre: one preparation of a report. It checks the model, creates the
// work tables, reads the data source once, forwards, and writes every line
// of the report into the rows table: group headers and footers, detail
// lines with their formula values, page-footer lines with the page totals,
// and a page-table row at every page break.

#include "report/engine/script.h"
#include "report/engine/workdb.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

namespace platform::ado {
class Recordset;
}

namespace vellium {
class ClsAggFun;
class ClsField;
class ClsFormula;
class ClsGroup;
class ClsLabel;
} // namespace vellium

namespace vellium::engine {

class ReportModel;

// One running total: its value and the index of its function in its band.
struct FunSlot {
    double dblValue = 0;
    short intFunIndex = 0;
};

// The running state of one group level.
struct GroupState {
    QVector<FunSlot> SumFuns, AveFuns, MaxFuns, MinFuns;
    QString strGroupValue;
    QStringList strFieldValues;
    short intFootLevel = -1;
    short intHeadLevel = -1;
    short intRecCount = 0;
};

class ReportPreparation {
public:
    explicit ReportPreparation(ReportModel *rep);
    ~ReportPreparation();
    ReportPreparation(const ReportPreparation &) = delete;
    ReportPreparation &operator=(const ReportPreparation &) = delete;

    // Prepares the report: lngHeiAll is the height a page has for lines,
    // intHeiHead the report header's height, intHeiLine the height of one
    // rendered line. Returns the work-table list, or the empty text (after
    // message 2007) when a page holds no line.
    QString PageFirst(qint32 lngHeiAll, short intHeiHead, short intHeiLine);

    // The highest layout column: the largest Column of a selected detail
    // field or formula with a width, 0 when there is none.
    static short MaxColumn(ReportModel *rep);
    // Refuses an inconsistent model with errors 522 to 540.
    static void CheckModel(ReportModel *rep, short intMaxCol);
    // The group state and page-function lists; returns the sort text.
    QString InitGroups();
    // The statement OpenSource runs for the sort text.
    QString sourceStatement(const QString &strOrder) const;
    static QString StripBraces(QString text);

    // Lines per page of the last PageFirst (0 before).
    short linesPerPage() const { return m_K; }

private:
    void openSource(const QString &strOrder);
    QVariant sourceValue(const QString &name);
    QVariant sourceValue(int position);
    int sourceColumn(const QString &name);
    std::optional<FieldValue> lookup(const QString &reference);

    void pageBreak();
    void storeLine(const QString &mark);
    void beginLine();
    void setCell(int column, const QString &text);
    void WriteGroupHeader(short level);
    void WriteGroupFooter(short level);
    void WritePageFooter();
    void AccumulateGroupFunctions();
    void writeDetail();
    void addPageFunctions();
    double recordValueOfField(short fieldIndex);

    ReportModel *m_rep;
    ScriptModule m_script;
    std::unique_ptr<WorkWriter> m_writer;
    WorkTables m_tables;

    // The source: the caller's record set in rptrecordset mode, else the
    // rows of our own query, read forwards as they come.
    class Source;
    class RecordsetSource;
    class QuerySource;
    std::unique_ptr<Source> m_source;
    QHash<QString, int> m_columnOfName;
    QHash<QString, int> m_referenceColumn; // a formula's braced reference: its column, -1 for none

    short m_maxCol = 0;
    short m_K = 0;
    short m_lineCounter = 0;
    short m_pageLineCount = 0;
    short m_pageNumber = 1;
    short m_pageRecs = 0;
    int m_groupCount = 0;

    // The model's lists and what a record reads of them, once per
    // preparation: nothing changes the model while the source is read.
    // Source columns are found at their first use, so a name the source
    // lacks fails where it is first read.
    struct Level {
        ClsGroup *group = nullptr;
        QList<ClsLabel *> headLabels, footLabels;
        QList<ClsField *> headFields, footFields;
        QList<ClsAggFun *> functions;
        int groupColumn = -1;
    };
    // A detail field that has a cell on the line.
    struct DetailCell {
        int field = 0; // its index among the detail fields
        short column = 0;
        bool numeric = false;
        QString pattern; // empty when the field has none
    };
    struct FormulaItem {
        QString expression;
        bool script = false; // run by the script module, else a source column
        bool blank = false;
        QString pattern;   // empty when the formula has none
        short column = -1; // -1 when it has no cell
    };
    void readModelLists();
    QVariant detailValue(int field);
    QVector<Level> m_levels;
    QList<ClsField *> m_detailFields;
    QVector<int> m_detailColumns; // per detail field, -1 until first read
    QVector<DetailCell> m_detailCells;
    QVector<FormulaItem> m_formulas;
    FieldLookup m_lookup;
    QList<ClsAggFun *> m_pageFunctions;
    QList<ClsLabel *> m_pageLabels;

    QVector<FunSlot> m_pageSums, m_pageAves, m_pageMaxs, m_pageMins;
    short m_pageFootLevel = -1;
    QVector<GroupState> m_groups;

    QStringList m_cells;          // the line being written
    QVector<double> m_formulaRow; // the formula values of the current record
};

// The leading-blank number text of a total ("fixed" conversion): " 2.5",
// "-3", " .5".
QString fixedNumberText(double value);
// True when the value reads as a number (a number, or a text that is one).
bool isNumericValue(const QVariant &value);

} // namespace vellium::engine
