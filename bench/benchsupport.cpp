/*
 * Gives the window benchmarks a way to fill a database, a plain read to compare with, and readings
 * of page count and peak memory. Filler opens a connection named fill and starts a transaction,
 * then expects prepare, run for each row and commit, in that order. bareRead times readEveryValue
 * over its own connection, named bare. Failed opens, statements and commits end in fail, which
 * exits the process.
 */
#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

void fail(const QString &what)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(what));
    std::exit(1);
}

Filler::Filler(const QString &file)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    m_db.setDatabaseName(file);
    if (!m_db.open())
        fail(m_db.lastError().text());
    m_db.transaction();
    m_query.emplace(m_db);
}

Filler::~Filler()
{
    // The query goes first and the handle is then replaced by an empty one, because removeDatabase
    // must find nothing still using the connection.
    m_query.reset();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

void Filler::prepare(const QString &sql)
{
    if (!m_query->prepare(sql))
        fail(m_query->lastError().text());
}

void Filler::run(const QVariantList &values)
{
    for (int v = 0; v < values.size(); ++v)
        m_query->bindValue(v, values[v]);
    if (!m_query->exec())
        fail(m_query->lastError().text());
}

void Filler::commit()
{
    if (!m_db.commit())
        fail(m_db.lastError().text());
}

int readEveryValue(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(q.lastError().text());
    const int n = q.record().count();
    QList<QVariant> values;
    int count = 0;
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            values.append(q.value(i));
        ++count;
    }
    return count;
}

qint64 bareRead(const QString &file, const QString &sql, int *rows)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    db.setDatabaseName(file);
    if (!db.open())
        fail(db.lastError().text());
    QElapsedTimer t;
    t.start();
    qint64 ms;
    *rows = readEveryValue(db, sql);
    // Taken before the close, so closing is not timed, while freeing the values inside
    // readEveryValue is.
    ms = t.elapsed();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return ms;
}

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // False both when pdfinfo cannot be started and when it runs past 60 seconds.
    if (!p.waitForFinished(60000))
        return 0;
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // The multiline option lets ^ match at a line inside the output; a line "Pages:   12" gives
    // 12.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace bench
