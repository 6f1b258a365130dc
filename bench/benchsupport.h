#pragma once
// What the window benchmarks share: giving up with a message, filling the
// database they time a window over, and the bare read that a window's load
// is measured against.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

namespace bench {

// Prints "program: what" on standard error and ends the run.
[[noreturn]] void fail(const QString &what);

// Rows written straight into an SQLite file in one transaction, which
// commit() ends; a failure ends the run.
class Filler {
public:
    explicit Filler(const QString &file);
    ~Filler();
    Filler(const Filler &) = delete;
    Filler &operator=(const Filler &) = delete;

    // The statement the next rows are written with, a '?' for each value.
    void prepare(const QString &sql);
    void run(const QVariantList &values);
    void commit();

private:
    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_query;
};

// Reads every value of every row of `sql` on the open connection with a
// forward-only QSqlQuery, keeping the values as a window's record set
// would; the rows read.
int readEveryValue(QSqlDatabase &db, const QString &sql);

// Reads every value of every row of `sql` from the SQLite file with a
// forward-only QSqlQuery, keeping the values as a window's record set would;
// the milliseconds taken, and the rows read in `rows`.
qint64 bareRead(const QString &file, const QString &sql, int *rows);

// The page count pdfinfo gives; 0 when it cannot read the file.
int pdfPages(const QString &pdf);

// The process's peak resident memory so far, in kilobytes.
long peakKilobytes();

} // namespace bench
