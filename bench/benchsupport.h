#pragma once
// What the window benchmarks share: giving up with a message, and the bare
// read that a window's load is measured against.

#include <QString>

namespace bench {

// Prints "program: what" on standard error and ends the run.
[[noreturn]] void fail(const QString &what);

// Reads every value of every row of `sql` from the SQLite file with a
// forward-only QSqlQuery, keeping the values as a window's record set would;
// the milliseconds taken, and the rows read in `rows`.
qint64 bareRead(const QString &file, const QString &sql, int *rows);

} // namespace bench
