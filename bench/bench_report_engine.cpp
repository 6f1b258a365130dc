// The report engine's speed, run by hand:
//
//   bench_report_engine [records]
//
// 1. Prepares a staff report of `records` source rows (default 100 000)
//    with two group levels, group and page totals and one script formula,
//    from a SQLite source through the query mode. A preparation numbers its
//    lines with 16-bit counters (at most 32 768 lines), so the rows are
//    prepared in parts of 25 000 records, one preparation each; the figure
//    is the sum. Against it, in the same run: a bare SQLite bulk insert of
//    the same number of lines of the same width, in one transaction through
//    one prepared statement.
// 2. Draws 1 000 physical pages of a prepared wide report (two pieces to a
//    data page) and writes them into one PDF file: pages per second.
// 3. Formats a date with long display patterns, "y" followed by 64 000 and
//    by 200 000 letters a, and the same lengths of d: a pattern's cost grows
//    with its length, not with its square.

#include "platform/ado.h"
#include "report/common/grpmain.h"
#include "report/controls/report.h"
#include "report/engine/clsprint.h"
#include "report/engine/format.h"
#include "report/engine/pdfjob.h"
#include "report/engine/printtarget.h"
#include "report/engine/workdb.h"
#include "report/model/source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>

#include <cstdio>

using namespace vellium;
using namespace vellium::engine;

namespace {

constexpr int PartSize = 25000;

class Surface : public QObject, public PrintTarget {
    Q_OBJECT
    Q_INTERFACES(vellium::engine::PrintTarget)
public:
    explicit Surface(QSizeF size) : m_size(size) {}
    bool isPrinter() const override { return false; }
    QSizeF scaleSize() const override { return m_size; }

private:
    QSizeF m_size;
};

void fail(const QString &what)
{
    std::fprintf(stderr, "bench_report_engine: %s\n", qPrintable(what));
    std::exit(1);
}

// staff(part, region, dept, name, qty): ten regions of forty departments.
void makeSource(const QString &file, int records)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-source"));
    db.setDatabaseName(file);
    if (!db.open())
        fail(QStringLiteral("cannot create the source"));
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table staff (part integer, region varchar(20), dept varchar(20), "
                              "name varchar(20), qty integer)"));
        db.transaction();
        q.prepare(QStringLiteral("insert into staff values (?, ?, ?, ?, ?)"));
        for (int i = 0; i < records; ++i) {
            q.bindValue(0, i / PartSize);
            q.bindValue(1, QStringLiteral("地区%1").arg(i % PartSize / (PartSize / 10)));
            q.bindValue(2, QStringLiteral("部门%1").arg(i % (PartSize / 10) / (PartSize / 400)));
            q.bindValue(3, QStringLiteral("员工%1").arg(i));
            q.bindValue(4, i % 97);
            if (!q.exec())
                fail(q.lastError().text());
        }
        db.commit();
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-source"));
}

ClsAggFun *addSum(CltAggFuns *functions, short column)
{
    functions->Add();
    ClsAggFun *f = functions->at(functions->count() - 1);
    f->setDataFieldIndex(3);
    f->setColumn(column);
    f->setFunDataType(DataType::sqlinteger);
    return f;
}

void describe(Report &r)
{
    for (int i = 0; i < r.detail()->fields()->count(); ++i)
        r.detail()->fields()->at(i)->setFieldCaption(r.detail()->fields()->at(i)->fieldName());
    r.detail()->formulas()->Add();
    ClsFormula *formula = r.detail()->formulas()->at(0);
    formula->setExpression(QStringLiteral("if {qty} > 50 then Formula = {qty} * 2 else Formula = {qty}"));
    formula->setColumn(4);
    formula->setFormulaCaption(QStringLiteral("折算"));
    r.groups()->Add();
    r.groups()->Add();
    r.groups()->at(0)->setGroupField(QStringLiteral("dept"));
    r.groups()->at(0)->setNewPager(false);
    r.groups()->at(1)->setGroupField(QStringLiteral("region"));
    r.groups()->at(1)->setNewPager(false);
    for (int g = 0; g < 2; ++g)
        addSum(r.groups()->at(g)->groupFooter()->functions(), 3);
    addSum(r.pageFooter()->functions(), 3);
}

// The baseline: `lines` rows of `cells` texts, a line number and a mark,
// in one transaction through one prepared statement; the milliseconds taken.
// A function of its own, so that a profile shows its cost apart.
[[gnu::noinline]] qint64 bulkInsert(QSqlDatabase &db, const QString &marks, int lines, int cells)
{
    QSqlQuery q(db);
    QElapsedTimer timer;
    timer.start();
    db.transaction();
    q.prepare(QStringLiteral("insert into lines values (") + marks + QStringLiteral("?,?)"));
    for (int i = 0; i < lines; ++i) {
        for (int c = 0; c < cells; ++c)
            q.bindValue(c, QStringLiteral("单元%1").arg(i));
        q.bindValue(cells, i);
        q.bindValue(cells + 1, QStringLiteral(" "));
        if (!q.exec())
            fail(q.lastError().text());
    }
    db.commit();
    return timer.elapsed();
}

// Waits for the next second, so that table names taken in the last second
// cost no retry inside the measured preparation.
void nextSecond()
{
    const int second = QTime::currentTime().second();
    while (QTime::currentTime().second() == second)
        QThread::msleep(5);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString sourceFile = dir.filePath(QStringLiteral("source.db"));
    makeSource(sourceFile, records);
    const ConnectionPtr cn(new platform::ado::Connection);
    cn->Open(QStringLiteral("Driver=SQLite;Database=") + sourceFile);

    // 1. Preparation against a bare bulk insert, each the best of three
    // rounds on a shared machine.
    qint64 prepareMs = 0;
    int lines = 0;
    int cells = 0;
    const int parts = (records + PartSize - 1) / PartSize;
    for (int round = 0; round < 3; ++round) {
    qint64 roundMs = 0;
    lines = 0;
    for (int part = 0; part < parts; ++part) {
        Report report;
        report.setDataMode(DataMode::RptSql);
        report.setDbConnect(QVariant::fromValue(cn));
        report.setDataSource(QStringLiteral("select region, dept, name, qty from staff where part = %1").arg(part));
        describe(report);
        Surface surface(QSizeF(11906, 16838));
        ClsPrint print;
        print.setRepNew(&report);
        print.setObjPrint(&surface);
        WorkTableList().clear();
        nextSecond();
        QElapsedTimer timer;
        timer.start();
        const QString list = print.CallPageFirst();
        roundMs += timer.elapsed();
        if (list.isEmpty())
            fail(QStringLiteral("nothing prepared"));
        const WorkContent content = readWorkTables(WorkTables::parse(list));
        lines += int(content.cells.size());
        cells = content.cells.isEmpty() ? 0 : int(content.cells.first().size());
    }
    prepareMs = round == 0 ? roundMs : qMin(prepareMs, roundMs);
    }

    qint64 insertMs = 0;
    for (int round = 0; round < 3; ++round) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-bulk"));
        db.setDatabaseName(dir.filePath(QStringLiteral("bulk%1.db").arg(round)));
        if (!db.open())
            fail(QStringLiteral("cannot create the bulk database"));
        {
            QSqlQuery q(db);
            QString create = QStringLiteral("create table lines (");
            QString marks;
            for (int c = 0; c < cells; ++c) {
                create += QStringLiteral("repdet%1 varchar(150),").arg(c);
                marks += QStringLiteral("?,");
            }
            q.exec(create + QStringLiteral("repseq int not null, repmark varchar(2) not null)"));
            const qint64 ms = bulkInsert(db, marks, lines, cells);
            insertMs = round == 0 ? ms : qMin(insertMs, ms);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-bulk"));
    }
    std::printf("preparation: %d records, %d lines of %d cells in %d preparations: %lld ms\n", records, lines, cells,
                parts, prepareMs);
    std::printf("bulk insert of the same lines: %lld ms (preparation / insert = %.2f)\n", insertMs,
                insertMs > 0 ? double(prepareMs) / double(insertMs) : 0.0);

    // 2. 1 000 pages into one PDF.
    {
        Report report;
        report.setDataMode(DataMode::RptSql);
        report.setDbConnect(QVariant::fromValue(cn));
        report.setDataSource(QStringLiteral("select region, dept, name, qty from staff where part = 0"));
        report.reportFont()->setName(QStringLiteral("宋体"));
        report.reportFont()->setSize(10.5);
        // Wide columns: every data page prints as two pieces.
        for (int i = 0; i < report.detail()->fields()->count(); ++i) {
            report.detail()->fields()->at(i)->setWidth(6000);
            report.detail()->fields()->at(i)->setFieldCaption(report.detail()->fields()->at(i)->fieldName());
        }
        Surface surface(QSizeF(11906, 16838));
        ClsPrint print;
        print.setRepNew(&report);
        print.setObjPrint(&surface);
        WorkTableList().clear();
        nextSecond();
        print.RepPrint();
        const short available = print.intMaxPage();
        const int wanted = qMin(1000, int(available));
        QElapsedTimer timer;
        timer.start();
        QList<DisplayPage> pages;
        for (int p = 1; p <= wanted; ++p)
            pages << print.renderPhysicalPage(short(p));
        const qint64 drawMs = timer.elapsed();
        const QString pdf = writePdf(pages, dir.path(), QStringLiteral("bench"), QSizeF(11906, 16838), QPointF(0, 0));
        const qint64 totalMs = timer.elapsed();
        std::printf("pages: %d drawn in %lld ms, with the PDF (%lld KiB) %lld ms: %.0f pages/s\n", wanted, drawMs,
                    QFileInfo(pdf).size() / 1024, totalMs, totalMs > 0 ? wanted * 1000.0 / totalMs : 0.0);
    }

    // 3. Long display patterns, each formatted once (read and applied).
    for (const char letter : {'a', 'd'}) {
        for (const int length : {64000, 200000}) {
            const QString pattern = QStringLiteral("y") + QString(length, QLatin1Char(letter));
            QElapsedTimer timer;
            timer.start();
            const QString out = formatValue(QDate(2000, 1, 31), pattern);
            std::printf("pattern \"y\" and %d letters %c: %lld ms (%lld characters out)\n", length, letter,
                        timer.elapsed(), qint64(out.size()));
        }
    }
    return 0;
}

#include "bench_report_engine.moc"
