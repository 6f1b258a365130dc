#pragma once
// The ties between records: a record that names another (a lease its
// customer and room, an acceptance its application, a room its building)
// must never outlive the record it names. Both ends of each tie are
// written through here, whichever window writes them:
//
// - a delete of a record that others may name runs its in-use checks and
//   the delete in one transaction that holds the record's row, so no desk
//   can add a record naming it between the check and the delete;
// - a write of a record that names others anew (an add, or an edit that
//   changes the name) holds the rows it names in the same transaction as
//   the write, so no desk can delete them meanwhile; a row gone by then
//   refuses the write and nothing is written. An edit that keeps a name as
//   stored holds nothing by it, so a record whose parent was renamed or
//   deleted since stays editable (a building's rename leaves its rooms'
//   building name as it was).
//
// On PostgreSQL the rows are held with a row lock; on SQLite the write
// transaction holds the whole database from its start.

#include "shell/fieldtable.h"

#include "platform/ado.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelora {

// One tie: rows of `child` whose `childColumn` holds the `parentColumn`
// value of a `parent` row name that row.
struct Tie {
    QString parent;
    QString parentColumn;
    QString child;
    QString childColumn;
    // Why the parent may not be deleted while the child names it.
    QString inUse;
    // Why the child cannot be written when the parent it names is gone:
    // the window's own message for a name that names nothing.
    QString gone;
};

using platform::ado::JoinedTransaction;

// Every tie, a parent's in the order its delete checks them. Parents are
// read by their `id` column.
const QList<Tie> &ties();

// A delete refused: a record names the parent. description() is the tie's
// in-use message.
class ParentInUse : public platform::ado::Error {
public:
    explicit ParentInUse(const Tie &tie);
    const Tie tie;
};

// A write refused: the record names a parent that is gone (or no longer
// holds the value named). description() is the tie's message.
class ParentGone : public platform::ado::Error {
public:
    explicit ParentGone(const Tie &tie);
    const Tie tie;
};

// The first tie that names the `table` row with the id, as the row is
// stored now; nothing when none does or no row has the id. Holds nothing.
// Throws platform::ado::Error.
std::optional<Tie> namedBy(platform::ado::Connection &cn, const QString &table, int id);

// The in-use checks before a delete's question: true (refused) after the
// first tie's message, or after the error box when the checks fail.
bool refusedInUse(const QString &table, int id);

// Deletes the row of the table with the id (column `idColumn`). For a
// table that records name, the checks and the delete run in one
// transaction that holds the row: throws ParentInUse, nothing deleted. A
// row already gone deletes nothing. Throws platform::ado::Error.
void removeUnlessNamed(platform::ado::Connection &cn, const QString &table, const QString &idColumn, int id);

// Inside a transaction, for an add: holds every row the statement's
// record, written to `table`, names by the columns it writes; throws
// ParentGone for the first that is gone. Throws platform::ado::Error.
void holdNamed(platform::ado::Connection &cn, const QString &table, const FieldTable::Statement &s);

// Inside a transaction, for an edit of the `table` row with the id (column
// `idColumn`): holds the rows the statement names anew, by a column whose
// value it changes from the one the row holds now (read and held here);
// throws ParentGone for the first that is gone. A name the edit leaves as
// stored is not checked: the record keeps it even when the record it named
// has been renamed or deleted since (a renamed building's rooms keep the
// old name). A row already gone holds nothing. Throws platform::ado::Error.
void holdNamedAnew(platform::ado::Connection &cn, const QString &table, const QString &idColumn, int id,
                   const FieldTable::Statement &s);

// FieldTable's insert and update, the rows named held while they write
// (in a JoinedTransaction): every row an insert names (holdNamed), the rows
// an update names anew (holdNamedAnew).
void insertNaming(platform::ado::Connection &cn, const QString &table, const FieldTable::Statement &s);
bool updateNaming(platform::ado::Connection &cn, const QString &table, const QString &idColumn, int id,
                  const FieldTable::Statement &s);

} // namespace pelora
