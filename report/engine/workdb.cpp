/*
 * Keeps a prepared report in tables of the work database: creates them under names taken from the
 * clock, fills them and reads them back. createWorkTables begins a transaction and leaves it open
 * on success; a WorkWriter made after it inserts within that transaction and ends it. The inserts
 * name no columns, so the create statements, the order of the add calls and the positions read in
 * readWorkTables must stay in step.
 */
#include "report/engine/workdb.h"

#include "platform/ado.h"
#include "report/common/errors.h"
#include "report/common/grpmain.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

namespace vellium::engine {

namespace {

std::function<QTime()> &clockSource()
{
    static std::function<QTime()> clock;
    return clock;
}

QTime now()
{
    return clockSource() ? clockSource()() : QTime::currentTime();
}

// Hour, minute and second without leading zeros: 09:05:07 gives "957".
QString timeName(const QString &prefix)
{
    // Without leading zeros two times can share a name: 1:11:05 and 11:01:05 both give "1115".
    // createTable copes with that by trying a taken name again later.
    const QTime t = now();
    return prefix + QString::number(t.hour()) + QString::number(t.minute()) + QString::number(t.second());
}

QSqlDatabase workDatabase()
{
    // Opens the connection when there is none yet. QSqlDatabase is a handle, so the copies
    // returned here work on the one connection and its open transaction.
    platform::ado::Connection *cn = WorkConnection();
    if (!cn)
        cn = &openWorkConnection();
    return cn->database();
}

[[noreturn]] void raiseSqlError(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    throw VelliumError(platform::ado::adErrGeneric, text.isEmpty() ? QStringLiteral("数据库操作失败") : text);
}

// A name taken by an earlier table frees itself only when the clock moves
// on; a few seconds without success means something else is wrong.
constexpr int RetrySeconds = 3;

QString createTable(QSqlDatabase &db, const QString &prefix, const std::function<QString(const QString &)> &statement)
{
    const QDeadlineTimer deadline(RetrySeconds * 1000);
    QString lastTaken;
    for (;;) {
        const QString name = timeName(prefix);
        // lastTaken starts empty, so the first pass goes straight to the create statement. After a
        // clash the loop polls in steps of 20 ms until timeName gives another name, or raises the
        // error once the three seconds are over.
        if (name == lastTaken) {
            if (deadline.hasExpired())
                raiseError(errCreateWorkTable);
            // The same second as the failed try: wait for the clock.
            QThread::msleep(20);
            continue;
        }
        QSqlQuery q(db);
        if (q.exec(statement(name)))
            return name;
        const QString text = q.lastError().databaseText();
        if (!text.contains(QLatin1String("already exists"), Qt::CaseInsensitive) || deadline.hasExpired())
            raiseError(errCreateWorkTable);
        lastTaken = name;
    }
}

} // namespace

WorkTables WorkTables::parse(const QString &list)
{
    // "rep957,temp957," gives rows, page and an empty formula, the form a report without formulas
    // has. A part that is not there comes out empty.
    WorkTables t;
    t.rows = list.section(QLatin1Char(','), 0, 0);
    t.page = list.section(QLatin1Char(','), 1, 1);
    t.formula = list.section(QLatin1Char(','), 2);
    return t;
}

void setWorkClock(std::function<QTime()> clock)
{
    clockSource() = std::move(clock);
}

void ensureWorkDatabase()
{
    const QString path = workDatabasePath();
    if (path.isEmpty())
        throw VelliumError(platform::ado::adErrGeneric, QStringLiteral("不能创建工作数据库的临时文件夹"));
    // SQLite takes an empty file for a new database; a file that exists is left as it is.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw VelliumError(platform::ado::adErrGeneric,
                               QStringLiteral("不能创建工作数据库：%1").arg(file.errorString()));
    }
}

WorkTables createWorkTables(short maxColumn, int formulaCount)
{
    platform::ado::Connection *cn = nullptr;
    try {
        cn = &openWorkConnection();
    } catch (const platform::ado::Error &e) {
        throw VelliumError(e.number(), e.description());
    }
    QSqlDatabase db = cn->database();
    {
        // A scratch database of this process: nothing in it has to survive
        // a crash, so its writes need not wait for the disk.
        QSqlQuery pragma(db);
        // Set before the transaction begins, because SQLite does not change the synchronous
        // setting inside one.
        pragma.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        pragma.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        // Texts arrive and leave as UTF-16; a new file keeps them so
        // (the setting has no effect once the file holds tables).
        pragma.exec(QStringLiteral("PRAGMA encoding='UTF-16le'"));
    }
    // The whole preparation, its tables included, is one transaction; the
    // writer ends it.
    if (!db.transaction())
        raiseSqlError(db.lastError());
    // When a table cannot be created, the exception passes through this destructor, which ends the
    // transaction so that the connection is not left inside it. On success `done` prevents that
    // and the transaction stays open for the WorkWriter.
    struct EndOnFailure {
        QSqlDatabase &db;
        bool done = false;
        ~EndOnFailure()
        {
            if (!done)
                db.commit();
        }
    } guard{db};
    WorkTables t;
    t.page = createTable(db, QStringLiteral("temp"), [](const QString &name) {
        return QStringLiteral("CREATE TABLE ") + name + QStringLiteral("(row LONG,intPage LONG);");
    });
    if (formulaCount > 0) {
        t.formula = createTable(db, QStringLiteral("formula"), [formulaCount](const QString &name) {
            QString sql = QStringLiteral("CREATE TABLE ") + name + QStringLiteral("(repseq int Not NULL");
            for (int k = 0; k < formulaCount; ++k)
                sql += QStringLiteral(",formula") + QString::number(k) + QStringLiteral(" double");
            return sql + QLatin1Char(')');
        });
    }
    // maxColumn is the highest column index, hence the <=: 4 gives repdet0 to repdet4, seven
    // columns with repseq and repmark. The constraint makes a second line with the same repseq
    // fail.
    t.rows = createTable(db, QStringLiteral("rep"), [maxColumn](const QString &name) {
        QString sql = QStringLiteral("create table ") + name + QLatin1Char('(');
        for (int c = 0; c <= maxColumn; ++c)
            sql += QStringLiteral("repdet") + QString::number(c) + QStringLiteral(" varchar (150) ,");
        return sql + QStringLiteral("repseq int NOT NULL ,") + QStringLiteral("repmark varchar(2) not NULL,")
            + QStringLiteral("CONSTRAINT repinvstraint UNIQUE ") + QStringLiteral("(repseq));");
    });
    guard.done = true;
    return t;
}

// The width must be above zero, since it divides. 12 columns give 4000 / 12 = 333, cut to 64 rows;
// 100 columns give 40 rows.
void WorkWriter::Batch::prepare(const QSqlDatabase &db, const QString &table, int width)
{
    m_db = db;
    m_table = table;
    m_width = width;
    m_next = 0;
    // Within the database's limit of bound values per statement.
    m_rows = qBound(1, 4000 / width, 64);
    // Named places: QtSql binds a value to a name by one lookup, while a
    // value bound by position first has the position's name composed.
    m_names.clear();
    m_names.reserve(m_rows * width);
    for (int i = 0; i < m_rows * width; ++i)
        m_names << QStringLiteral(":v") + QString::number(i);
    m_many = QSqlQuery(db);
    if (!m_many.prepare(statement(m_rows)))
        raiseSqlError(m_many.lastError());
}

// Width 3 and two rows give values(:v0,:v1,:v2),(:v3,:v4,:v5), the order in which add() hands out
// the places.
QString WorkWriter::Batch::statement(int rows) const
{
    QString sql = QStringLiteral("insert into ") + m_table + QStringLiteral(" values");
    for (int r = 0; r < rows; ++r) {
        sql += r == 0 ? QStringLiteral("(") : QStringLiteral(",(");
        for (int i = 0; i < m_width; ++i) {
            if (i > 0)
                sql += QLatin1Char(',');
            sql += m_names.at(r * m_width + i);
        }
        sql += QLatin1Char(')');
    }
    return sql;
}

void WorkWriter::Batch::endRow()
{
    if (m_next < m_rows * m_width)
        return;
    // Reset before the statement runs: if it fails, the flush in WorkWriter's destructor finds
    // nothing pending and does not send the same rows again.
    m_next = 0;
    if (!m_many.exec())
        raiseSqlError(m_many.lastError());
}

void WorkWriter::Batch::flush()
{
    if (m_next == 0)
        return;
    // The rows of a part batch go in one statement of their own.
    const int count = m_next;
    m_next = 0;
    // Expects whole rows. With 12 columns and 60 pending values, statement(5) names :v0 to :v59,
    // and the loop copies those values out of the full batch's statement, where add() bound them.
    QSqlQuery part(m_db);
    if (!part.prepare(statement(count / m_width)))
        raiseSqlError(part.lastError());
    for (int i = 0; i < count; ++i)
        part.bindValue(m_names.at(i), m_many.boundValue(m_names.at(i)));
    if (!part.exec())
        raiseSqlError(part.lastError());
}

WorkWriter::WorkWriter(const WorkTables &tables, short maxColumn, int formulaCount)
    : m_cells(maxColumn + 1), m_formulas(formulaCount)
{
    // The transaction createWorkTables began.
    QSqlDatabase db = workDatabase();
    m_open = true;
    m_line.prepare(db, tables.rows, m_cells + 2);
    m_page = QSqlQuery(db);
    if (!m_page.prepare(QStringLiteral("insert into ") + tables.page + QStringLiteral(" values(?,?)")))
        raiseSqlError(m_page.lastError());
    if (formulaCount > 0)
        m_formula.prepare(db, tables.formula, formulaCount + 1);
}

WorkWriter::~WorkWriter()
{
    // Lines written before a failure stay, as the readers of a failed
    // preparation would find them.
    if (m_open) {
        // An exception leaving a destructor would end the program, so a failed flush is swallowed
        // and the commit still keeps the rows already inserted.
        try {
            m_line.flush();
            m_formula.flush();
        } catch (...) {
        }
        workDatabase().commit();
    }
}

void WorkWriter::commit()
{
    m_line.flush();
    m_formula.flush();
    QSqlDatabase db = workDatabase();
    // Cleared first, so the destructor does not commit a second time if this commit fails. If a
    // flush above throws, m_open is still set and the destructor ends the transaction.
    m_open = false;
    if (!db.commit())
        raiseSqlError(db.lastError());
}

void WorkWriter::addLine(const QStringList &cells, qint16 repseq, const QString &mark)
{
    // `cells` needs at least maxColumn + 1 entries; further ones are ignored.
    for (int c = 0; c < m_cells; ++c)
        m_line.add(cells.at(c));
    m_line.add(int(repseq));
    m_line.add(mark);
    m_line.endRow();
}

void WorkWriter::addFormulaRow(qint16 repseq, const QVector<double> &values)
{
    // Only for a writer made with formulas: otherwise m_formula was not prepared and has no places
    // to bind.
    m_formula.add(int(repseq));
    for (int k = 0; k < m_formulas; ++k)
        m_formula.add(values.at(k));
    m_formula.endRow();
}

void WorkWriter::addPage(qint16 firstLine, qint16 page)
{
    m_page.bindValue(0, int(firstLine));
    m_page.bindValue(1, int(page));
    if (!m_page.exec())
        raiseSqlError(m_page.lastError());
}

WorkContent readWorkTables(const WorkTables &tables)
{
    QSqlDatabase db = workDatabase();
    WorkContent content;
    QSqlQuery pages(db);
    pages.setForwardOnly(true);
    if (!pages.exec(QStringLiteral("select * from ") + tables.page))
        raiseSqlError(pages.lastError());
    while (pages.next()) {
        content.pageRows.append(pages.value(0).toInt());
        content.pageNumbers.append(pages.value(1).toInt());
    }
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("select * from ") + tables.rows + QStringLiteral(" order by repseq")))
        raiseSqlError(rows.lastError());
    // The cell count comes from the table itself: seven columns mean cells 0 to 4, repseq at 5 and
    // repmark at 6.
    const int columns = rows.record().count();
    const int cellCount = columns - 2; // repdet0..N, then repseq and repmark
    while (rows.next()) {
        QStringList cells;
        cells.reserve(cellCount);
        for (int c = 0; c < cellCount; ++c)
            cells.append(rows.value(c).toString());
        content.cells.append(cells);
        content.marks.append(rows.value(columns - 1).toString());
    }
    return content;
}

} // namespace vellium::engine
