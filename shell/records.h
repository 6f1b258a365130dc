#pragma once
// Writing records, without widgets: what the field tables and the modules'
// stores share.
//
// - A record's statement: the columns and values an insert or an update
//   writes, with the row as the edit found it.
// - The limits a table column's schema puts on its values.
// - The insert, and the update written only while the row still holds what
//   the edit began from (the row compare), and the stored row read back.
// - The ties between records: a record that names another (a lease its
//   customer and room, an acceptance its application, a room its building)
//   must never outlive the record it names. Both ends of each tie are
//   written through here, whichever window or store writes them:
//
//   - a delete of a record that others may name runs its in-use checks and
//     the delete in one transaction that holds the record's row, so no desk
//     can add a record naming it between the check and the delete;
//   - a write of a record that names others anew (an add, or an edit that
//     changes the name) holds the rows it names in the same transaction as
//     the write, so no desk can delete them meanwhile; a row gone by then
//     refuses the write and nothing is written. An edit that keeps a name
//     as stored holds nothing by it, so a record whose parent was renamed
//     or deleted since stays editable (a building's rename leaves its
//     rooms' building name as it was).
//
//   On PostgreSQL the rows are held with a row lock; on SQLite the write
//   transaction holds the whole database from its start.

#include "platform/ado.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>

namespace pelora {

// The columns and values of an insert (the id first) or of an update
// (without the id).
struct RecordStatement {
    QStringList columns;
    QVariantList values;
    // An update's columns as the database held them when this desk's
    // edit began: the row is written only while it still holds these
    // values, so a change saved meanwhile at another desk is never
    // silently undone. They are read, not taken from the boxes: what a
    // window shows in place of a stored value is no other desk's change.
    QList<std::pair<QString, QVariant>> shown;
    // The value the statement gives a column, and the column as the
    // edit found it, as trimmed text (storableText; columns compared
    // without regard to letter case); nothing when the statement does not
    // hold it.
    std::optional<QString> textOf(const QString &column) const;
    std::optional<QString> shownTextOf(const QString &column) const;
};

// A record's row as the database holds it: the columns an update writes,
// each with its value as read.
using StoredRow = QList<std::pair<QString, QVariant>>;

// The limits a table column puts on its values, as its schema declares them.
struct ColumnFact {
    enum Kind { Unknown, Text, Whole, Fixed };
    Kind kind = Unknown;
    int length = 0;        // Text: the width (bytes of the Chinese code page); 0 unlimited
    int precision = 0;     // Fixed: digits in all and after the point
    int scale = 0;
    qint64 maximum = 0;    // Whole: the largest value; 0 unlimited
};
// The column's limits on the connection's database (read once per table).
ColumnFact columnFact(platform::ado::Connection &cn, const QString &table, const QString &column);
// The width of a text column in bytes, as its schema declares it; 0 for a
// column of another kind, one without a width, or one the schema does not
// tell of.
int textWidth(platform::ado::Connection &cn, const QString &table, const QString &column);
// Whether a text keeps the blanks around it when it is stored.
enum class Blanks { Kept, Trimmed };
// A text as a record stores it; every text a save writes, and every check
// that judges it first, takes it from here, so both databases store the
// same sound text. In this order: the control characters that never
// belong in a record go (tabs and line breaks stay); each lone half of a
// surrogate pair (a cut paste leaves one) becomes U+FFFD, every other
// character kept; then, for a text stored trimmed, the blanks around it go,
// those a dropped control character stood behind included.
QString storableText(QString text, Blanks blanks);

// The statements every writer of records uses, on a connection: one row
// of the columns' values, and the row of the id updated (false when no
// row has the id any more, or it no longer holds what the statement says
// was shown). Throw platform::ado::Error.
void insertRow(platform::ado::Connection &cn, const QString &table, const RecordStatement &s);
bool updateRow(platform::ado::Connection &cn, const QString &table, const QString &idColumn, int id,
               const RecordStatement &s);

// The `columns` of the table's row with the id (column `idColumn`), as
// stored now; nothing when no row has the id or no column is asked for.
// Throws platform::ado::Error.
StoredRow readStoredRow(platform::ado::Connection &cn, const QString &table, const QString &idColumn, int id,
                        const QStringList &columns);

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

// Deletes the row of the table with the id (column `idColumn`). For a
// table that records name, the checks and the delete run in one
// transaction that holds the row: throws ParentInUse, nothing deleted. A
// row already gone deletes nothing. Throws platform::ado::Error.
void removeUnlessNamed(platform::ado::Connection &cn, const QString &table, const QString &idColumn, int id);

// Inside a transaction, for an add: holds every row the statement's
// record, written to `table`, names by the columns it writes; throws
// ParentGone for the first that is gone. Throws platform::ado::Error.
void holdNamed(platform::ado::Connection &cn, const QString &table, const RecordStatement &s);

// Inside a transaction, for an edit of the `table` row with the id (column
// `idColumn`): holds the rows the statement names anew, by a column whose
// value it changes from the one the row holds now (read and held here);
// throws ParentGone for the first that is gone. A name the edit leaves as
// stored is not checked: the record keeps it even when the record it named
// has been renamed or deleted since (a renamed building's rooms keep the
// old name). A row already gone holds nothing. Throws platform::ado::Error.
void holdNamedAnew(platform::ado::Connection &cn, const QString &table, const QString &idColumn, int id,
                   const RecordStatement &s);

// The insert and the update of a record, the rows named held while they
// write (in a JoinedTransaction): every row an insert names (holdNamed),
// the rows an update names anew (holdNamedAnew).
void insertNaming(platform::ado::Connection &cn, const QString &table, const RecordStatement &s);
bool updateNaming(platform::ado::Connection &cn, const QString &table, const QString &idColumn, int id,
                  const RecordStatement &s);

} // namespace pelora
