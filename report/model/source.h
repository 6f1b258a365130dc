#pragma once
// How the model reaches the control that owns it. The owner is read by
// member name, the way a host reads it, so the model works with either
// control and with bands the host moved between controls.

#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace platform::ado {
class Connection;
class Recordset;
} // namespace platform::ado

namespace vellium {

// The object a member of `object` refers to; ErrNoObject when `object` is
// nothing or the member refers to nothing.
QObject *memberObject(QObject *object, const char *member);

// The number of items of a collection member (`Count`).
int memberCount(QObject *collection);

// A connection as DbConnect takes it: shared, so that the control keeps it
// alive while it refers to it, whatever the host does with its own.
using ConnectionPtr = QSharedPointer<platform::ado::Connection>;

// What a DbConnect value holds: a record set, a connection, or nothing.
struct DbObject {
    platform::ado::Recordset *recordset = nullptr;
    platform::ado::Connection *connection = nullptr;
    bool isNothing() const { return !recordset && !connection; }
};
// Accepts a record set as a pointer (QObject or its own type) or as a
// shared pointer, and a connection as a ConnectionPtr; nothing for an empty
// value. Any other object is neither and reads as nothing.
DbObject dbObjectOf(const QVariant &value);
// True when `value` holds an object of any kind, even one of no use here.
bool holdsObject(const QVariant &value);
// True for what DbConnect takes: nothing, an object, a shared record set or
// a shared connection; false for a text, a number, a date or a plain
// pointer the control could not keep alive.
bool isObjectOrNothing(const QVariant &value);

// The column names of a table or query opened on the connection: the query
// runs, no row is read.
QStringList queryColumns(platform::ado::Connection *connection, const QString &sql);
QStringList recordsetColumns(const platform::ado::Recordset &recordset);

// The rows of the bound record set (rptrecordset) that a preparation prints
// and that its report-footer totals read: from the record at which the
// caller left the set to its last. They are read in place: the caller's
// cursor is never moved, so it is where the caller had it when the
// preparation is done, and a second print or preview reads the same rows as
// the first instead of finding the set at its end.
class BoundRows {
public:
    explicit BoundRows(platform::ado::Recordset &rs);
    // The first row read, 0-based: the current record; -1 before the first
    // record (BOF), where there is no current record to read; end() at the
    // end (EOF) and in a set without rows, where there is nothing to read.
    int first() const { return m_first; }
    // One past the last row: the row count.
    int end() const { return m_end; }
    bool isEmpty() const { return m_first >= m_end; }
    // The value at a row and column; the set's own errors for a column it
    // lacks and, before the first record, for no current record.
    QVariant value(int row, int column) const;

private:
    platform::ado::Recordset *m_rs;
    int m_first;
    int m_end;
};

// The column names of the owner's data source, as the keyed field and group
// column checks need them: the table (rpttable) or query (RptSql) opened
// anew on DbConnect, or the bound record set (rptrecordset). No value in
// the grid and batch modes, where nothing is checked.
std::optional<QStringList> ownerSourceColumns(QObject *owner);

// True when `name` equals a column name with its outer blanks removed,
// case for case, and that trimmed name is not empty.
bool namesColumn(const QStringList &columns, const QString &name);

} // namespace vellium
