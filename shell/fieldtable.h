#pragma once
// The fields of one tab of a data window, declared once.
//
// Each row of the table names a box on the tab, the table column it is
// stored in, the grid column that shows it, its kind, its caption and how
// much may be typed into it. The data window derives everything that walks
// over the fields from it: the insert and the update, the row shown in the
// boxes, clearing, locking and the grid cells of a new or changed row. A
// field that behaves otherwise carries the difference as a named exception
// in its row (a value stored another way, a grid text of its own, a box
// that is shown but never unlocked), set next to the window's table so the
// quirk stays visible there.

#include "shell/records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <optional>

class QWidget;

namespace platform {
class Grid;
namespace ado {
class Connection;
class Recordset;
} // namespace ado
} // namespace platform

namespace pelora {

enum class FieldKind {
    Text,   // a text box, or an editable list that takes typed text
    Number, // a text box for figures
    Date,   // a date picker, stored as "yyyy-mm-dd"; a time picker, as "hh:mm"
    Choice, // a list whose text changes only by choosing an entry
    Check,  // a check box, stored as 1 or 0
};

struct Field {
    Field() = default;
    // A table row: {widget, column, grid column, kind, caption, limit, decimals}.
    Field(QWidget *widget_, QString column_, int gridColumn_, FieldKind kind_, QString caption_, int limit_ = 0,
          int decimals_ = 0)
        : widget(widget_), column(std::move(column_)), gridColumn(gridColumn_), kind(kind_),
          caption(std::move(caption_)), limit(limit_), decimals(decimals_)
    {
    }

    QWidget *widget = nullptr;
    // The table column; empty for a box that is shown but not stored.
    QString column;
    // The grid column that shows the field; -1 for none.
    int gridColumn = -1;
    FieldKind kind = FieldKind::Text;
    // The caption label's text as the form shows it; messages name the
    // field by `label`, which defaults to the caption without its blanks.
    QString caption;
    // Characters that may be typed (0: no limit).
    int limit = 0;
    // Numbers: the decimals that may be typed (0 allows whole numbers only).
    int decimals = 0;
    // Numbers: a leading sign may be stored.
    bool signAllowed = false;
    // Numbers: the column's precision and scale. With a precision, a box
    // that holds no number, or one too large for the column, is refused
    // before anything is written, and the value is stored rounded to the
    // scale.
    int precision = 0;
    int scale = 0;
    // The name messages give the field where its caption does not say it
    // (a currency sign, a shortened caption); empty: the caption's.
    QString name;

    // Named exceptions to the kind's rule.
    // The value the column receives instead of the box's.
    std::function<QVariant()> stored;
    // The stored value is found by the save (the id of the room or the
    // customer the boxes name): the column holds no text the grid shows, so
    // its table reads a stored record into the grid its own way (readRow).
    bool foundBySave = false;
    // The grid text after a save instead of the box's.
    std::function<QString()> cell;
    // The grid text of a new row, where it differs from a changed row's.
    std::function<QString()> newCell;
    // How a grid cell is shown in the box instead of the kind's way.
    std::function<void(const QString &)> show;
    // Shown only: the field stays locked while the record is edited.
    bool neverUnlocked = false;
    // Clearing the tab leaves the field as it is.
    bool keptOnClear = false;
    // The field is written by the insert only, not by the update.
    bool insertOnly = false;
    // The text a cleared field shows instead of none: a new record's default.
    QString initial;
    // The field handles its keys itself: its kind puts no key filter on it.
    bool ownKeys = false;
    // The insert, or the update, writes the box's text as typed, blanks
    // included, rather than the value its kind gives.
    bool typedOnInsert = false;
    bool typedOnUpdate = false;

    QString label() const;
};

// Why a record cannot be written, and the box to correct.
struct Refusal {
    QString text;
    QWidget *field = nullptr;
    bool refused() const { return !text.isEmpty(); }
};

// A column the insert or the update writes that no box holds (an id found
// by a look-up, a mark of the record's state).
struct ExtraColumn {
    QString column;
    std::function<QVariant()> value;
};

class FieldTable {
public:
    FieldTable() = default;
    FieldTable(QString table, platform::Grid *grid, int idGridColumn, QList<Field> fields);

    QString table;
    QString idColumn = QStringLiteral("id");
    platform::Grid *grid = nullptr;
    int idGridColumn = -1;
    QList<Field> fields;
    // Columns the insert (and the update, unless insert-only) writes besides the fields'.
    QList<ExtraColumn> insertExtras;
    QList<ExtraColumn> updateExtras;
    // The fields a save leaves out this time, neither read nor written (a
    // value that does not apply to the record the boxes hold).
    std::function<bool(const Field &)> leftOut;
    // Unlocking puts the focus here (nothing when null).
    QWidget *first = nullptr;
    // The column that must hold a value once only, its box and the message
    // shown when a save meets another desk's record holding it.
    QString uniqueColumn;
    QWidget *uniqueField = nullptr;
    QString duplicateMessage;

    bool isEmpty() const { return table.isEmpty() && fields.isEmpty(); }
    // The row of the table for a box; throws std::out_of_range for a box the
    // table does not hold, so a misspelt exception cannot pass unnoticed.
    Field &field(const QWidget *widget);
    const Field *find(const QWidget *widget) const;

    // The bytes the box's text may take: the width of the text column it is
    // stored in (what a save refuses a longer text by); 0 for a box stored
    // in no text column, or one the table does not hold.
    int byteLimit(const QWidget *box) const;

    // The key filters and typing limits of every field.
    void applyInputRules() const;

    // The text of a field as it is stored and the grid shows it, without
    // the blanks around it (trimmed, shell/helpers/fields.h).
    static QString text(const Field &f);
    // The value a field's column receives, kept within the column's limits
    // (a number rounded to its scale, a text as storableText prepares it);
    // nothing after a refusal.
    // With `asTyped`, the box's text as typed.
    static std::optional<QVariant> value(const Field &f, Refusal &refusal, const ColumnFact &fact = {},
                                         bool asTyped = false);

    // The grid row's record id; 0 without a current row.
    int currentId() const;
    // The grid cells into the boxes.
    void showRow(int row) const;
    void clear() const;
    // Mode 0 locks, mode 1 unlocks (the focus on `first`).
    void lock(int mode) const;
    // The grid cells of the fields into a row (a new row's where they differ).
    void writeRow(int row, bool newRow = false) const;
    // A new last row with the id and the fields' cells, made current.
    void appendRow(int id) const;

    // The columns and values of the insert (the id first) and of the update
    // (without the id), with the row as the edit found it (shell/records.h);
    // insertValues and updateValues give nothing after a refusal.
    using Statement = RecordStatement;
    // A record's row as the database holds it: the columns an update
    // writes, each with its value as read.
    using StoredRow = pelora::StoredRow;
    // Reads the record's row; nothing when no row has the id. An edit
    // starts from it (Statement::shown). Throws platform::ado::Error.
    StoredRow storedRow(platform::ado::Connection &cn, int id) const;
    // The record of the id, as stored now, into grid row `row` the way the
    // tab's load fills its rows: by `readRow` where the table has one,
    // else each field's cell as its column's value in `stored`. False when
    // the record is gone. Throws platform::ado::Error.
    bool showStoredInRow(int id, int row, const StoredRow &stored) const;
    // A table whose grid shows some cell other than as its column's value
    // (a name for an id the save looks up, a text joined from another
    // table, a mark shown blank, a number in the window's own form) reads
    // a stored record into a grid row as its load does: the record of the
    // id into row `row`; false when no row has the id. Throws
    // platform::ado::Error. Most such loads fill their grid through
    // Grid::fillFromRecordset; Grid::fillRowFromRecordset does the same for
    // one row.
    std::function<bool(int id, int row)> readRow;
    // The same type as Grid::RowAdjust, without the grid's header.
    using RowAdjust = std::function<void(const platform::ado::Recordset &, int, QString *)>;
    // A readRow for a grid whose load is a query filled in through
    // Grid::fillFromRecordset: the same query narrowed to the one record
    // (its id bound to the query's one '?'), its fields to the same grid
    // columns, the same adjustment.
    static std::function<bool(int id, int row)> rowFromQuery(platform::Grid *grid, const QString &sql,
                                                             const QVector<int> &gridColumnOfField,
                                                             const RowAdjust &adjust = {});
    // After a save: number boxes show the value as it was stored (rounded
    // to its column), so the grid row written from them shows it too.
    void showStored(const Statement &s) const;
    std::optional<Statement> insertValues(int id, Refusal &refusal) const;
    std::optional<Statement> updateValues(Refusal &refusal) const;

    // A table whose records its module's store writes (marks of values that
    // do not apply, rows that go with the record): the insert's and the
    // update's columns and values go there instead of into the table's own
    // statements. The update's writer answers as update() does.
    std::function<void(const Statement &)> insertBy;
    std::function<bool(int id, const Statement &)> updateBy;

    // Writes a new record with the id; throws platform::ado::Error. The
    // records it names are held meanwhile (shell/records.h): one gone
    // throws ParentGone.
    void insert(const Statement &s) const;
    // Updates the record; false when no row has the id any more. Throws
    // platform::ado::Error, ParentGone as insert does.
    bool update(int id, const Statement &s) const;
    // Deletes the record unless records name it (throws ParentInUse, a
    // platform::ado::Error).
    void remove(int id) const;

private:
    std::optional<Statement> statement(Statement start, bool forUpdate, Refusal &refusal) const;
};

} // namespace pelora
