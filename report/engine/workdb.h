#pragma once
// The work tables of a prepared report, in the library's work database: the
// rows table (one row per printed line, its cells already formatted), the
// page table (the first line of every page) and the formula table (the
// numeric formula values of every detail line). Names carry the time of day
// of their creation; WorkTableList names the current set.

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

#include <functional>
#include <memory>

namespace vellium::engine {

struct WorkTables {
    QString rows, page, formula;
    // "rows,page,formula", always with both commas.
    QString list() const { return rows + QLatin1Char(',') + page + QLatin1Char(',') + formula; }
    // Split at the first two commas.
    static WorkTables parse(const QString &list);
};

// Makes sure the work database exists (its folder and file).
void ensureWorkDatabase();

// Opens WorkConnection anew and creates the page table, the formula table
// (only with formulas) and the rows table of `maxColumn` + 1 cells, in this
// order, each named by its prefix and the time of day. A name that is taken
// is tried again with a new reading of the clock; any other failure, or a
// name that stays taken, raises error 519 with text 2009. Begins the
// preparation's transaction, which the WorkWriter ends.
WorkTables createWorkTables(short maxColumn, int formulaCount);

// The clock the names are read from; tests set their own. An empty function
// restores the system clock.
void setWorkClock(std::function<QTime()> clock);

// Writes the lines, formula rows and page rows of one preparation in the
// transaction createWorkTables began, through statements prepared once.
class WorkWriter {
public:
    WorkWriter(const WorkTables &tables, short maxColumn, int formulaCount);
    ~WorkWriter(); // ends the transaction, keeping what was written
    WorkWriter(const WorkWriter &) = delete;
    WorkWriter &operator=(const WorkWriter &) = delete;

    void addLine(const QStringList &cells, qint16 repseq, const QString &mark);
    void addFormulaRow(qint16 repseq, const QVector<double> &values);
    void addPage(qint16 firstLine, qint16 page);
    // Writes what is still pending and ends the transaction.
    void commit();

    // Rows of one table go in several at a time: their values are bound
    // straight into a statement for a full batch of rows, and a part batch
    // left at the end gets a statement of its own.
    class Batch {
    public:
        void prepare(const QSqlDatabase &db, const QString &table, int width);
        void add(const QVariant &value) { m_many.bindValue(m_names.at(m_next++), value); }
        // Ends a row; writes the batch when it is full.
        void endRow();
        void flush();

    private:
        QString statement(int rows) const;
        QSqlDatabase m_db;
        QString m_table;
        QSqlQuery m_many;
        QStringList m_names; // the places of a batch, row by row
        int m_width = 0;
        int m_rows = 0; // rows a batch holds
        int m_next = 0; // the next place to bind
    };

private:
    Batch m_line;
    Batch m_formula;
    QSqlQuery m_page;
    bool m_open = false;
    int m_cells = 0;
    int m_formulas = 0;
};

// A prepared report read back for drawing: the lines in repseq order and
// the first line of every page.
struct WorkContent {
    QVector<QStringList> cells; // per line, cells 0..N
    QStringList marks;          // per line
    QVector<qint32> pageRows;   // `row` of every page-table row, in order
    QVector<qint32> pageNumbers; // `intPage` of every page-table row
};
WorkContent readWorkTables(const WorkTables &tables);

} // namespace vellium::engine
