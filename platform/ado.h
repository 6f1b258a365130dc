#pragma once
// Data access in the shape the windows were written against: one connection
// opened from a "key=value;" connection string, and client-side record sets
// that hold every row of their query, navigate with a cursor, and write new
// or changed rows back with bound values. Runs on SQLite and PostgreSQL.

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>
#include <stdexcept>

namespace platform::ado {

enum CursorLocationEnum { adUseServer = 2, adUseClient = 3 };
enum CursorTypeEnum { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };
enum DataTypeEnum {
    adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
    adDate = 7, adBoolean = 11, adVariant = 12, adDecimal = 14, adBigInt = 20, adBinary = 128,
    adChar = 129, adNumeric = 131, adDBDate = 133, adDBTime = 134, adDBTimeStamp = 135,
    adVarChar = 200, adLongVarChar = 201, adVarWChar = 202, adLongVarWChar = 203
};

// Error numbers a caller may want to tell apart.
enum ErrorNumber {
    adErrGeneric = -2147467259,        // provider or database error
    adErrItemNotFound = 3265,          // no field of that name or index
    adErrNoCurrentRecord = 3021,       // BOF or EOF, or the row was deleted
    adErrObjectClosed = 3704,          // operation on a closed object
    adErrFeatureNotAvailable = 3251,   // e.g. writing to a read-only set
    adErrRowChanged = -2147217864      // optimistic update found the row changed
};

// What a database failure means to the user, whatever the driver's words.
enum class Failure {
    Other,          // anything else: the driver's text follows a Chinese lead-in
    Duplicate,      // a key or unique value another row already holds
    OutOfRange,     // a number too large for its column
    TooLong,        // a text longer than its column
    ReadOnly,       // the database cannot be written
    LockWait,       // another desk holds the rows: gave up waiting
    ConnectionLost, // the server or the file went away
};

// Every failure of this layer. description() is what a window shows in its
// box: for a database failure one Chinese sentence, with the driver's own
// text in detail().
class Error : public std::runtime_error {
public:
    explicit Error(const QString &description, int number = adErrGeneric);
    Error(Failure failure, const QString &detail);
    QString description() const { return m_description; }
    int number() const { return m_number; }
    Failure failure() const { return m_failure; }
    QString detail() const { return m_detail; }

    // The sentence shown for a failure.
    static QString sentence(Failure failure);

private:
    QString m_description;
    int m_number;
    Failure m_failure = Failure::Other;
    QString m_detail;
};

// Seconds a statement waits for rows another desk holds before it gives up
// with Failure::LockWait.
inline constexpr int kLockWaitSeconds = 5;

// A field's value as text, as grids and printouts show it: the empty text
// for Null, a floating-point number in plain decimal notation (a numeric
// column read as a double gives 300000, never 3e+05).
QString valueText(const QVariant &value);

// A value as a statement receives it: a text without NUL characters, any
// other value (bytes included) as it is.
QVariant boundValue(const QVariant &value);

// "key=value;key=value" -> keys lower-cased, values trimmed of blanks.
// Throws Error on an entry without '=' or on an empty key.
QHash<QString, QString> parseConnectionString(const QString &text);

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int CursorLocation = adUseClient;
    int ConnectionTimeout = 15; // seconds

    // Driver=SQLite;Database=FILE (relative to the program folder; the file
    // must exist), or Driver=PostgreSQL;Server=..;Port=..;Database=..;Uid=..
    // [;Pwd=..]. Without Pwd, libpq takes PGPASSWORD or ~/.pgpass.
    void Open(const QString &connectionString, const QString &userId = QString(),
              const QString &password = QString(), int options = -1);
    void Close();
    int State() const;
    bool isOpen() const { return State() == adStateOpen; }
    QString ConnectionString() const { return m_connectionString; }

    bool isPostgres() const { return m_postgres; }
    // What a select appends to hold the rows it reads until the transaction
    // ends: " for update" on PostgreSQL; nothing on SQLite, whose write
    // transactions hold the whole database from their start.
    QString rowLock() const { return m_postgres ? QStringLiteral(" for update") : QString(); }

    // Runs one statement with its values bound in order to '?' marks.
    // Returns the number of rows affected.
    qlonglong Execute(const QString &sql, const QVariantList &params = {});

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int transactionDepth() const { return m_transDepth; }

    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }

    // Throws adErrObjectClosed unless open, or the lost connection's error.
    void requireOpen() const;

    // The error for a failed statement or transaction step; a lost
    // connection is remembered, so later actions fail without a round trip.
    Error failure(const QSqlError &error);
    bool isLost() const { return m_lost; }

private:
    QString m_name;
    bool m_lost = false;
    QString m_connectionString;
    bool m_postgres = false;
    int m_transDepth = 0;
};

// Commits on commit(), rolls back when left without it (an exception, an
// early return), so a save that writes several rows lands whole or not at all.
class Transaction {
public:
    explicit Transaction(Connection &cn);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Connection &m_cn;
    bool m_done = false;
};

// A transaction of its own, or the one the caller has open, so a writer
// may also run as one step of a larger save: commit() commits only its own,
// and only its own is rolled back when it is left without one.
class JoinedTransaction {
public:
    explicit JoinedTransaction(Connection &cn);
    void commit();

private:
    std::optional<Transaction> m_own;
};

struct FieldInfo {
    QString name;
    int type = adVarWChar;   // DataTypeEnum
    int definedSize = 0;     // characters for text, 0 when unknown
    int precision = 0;
    int numericScale = 0;
};

class Recordset;

// A field of the current row, by position or by name (names compare
// case-insensitively, as the databases fold them differently).
class Field {
public:
    QString Name() const;
    int Type() const;
    int DefinedSize() const;
    int Precision() const;
    int NumericScale() const;
    QVariant Value() const;               // throws adErrNoCurrentRecord at BOF/EOF
    void setValue(const QVariant &value); // in AddNew or on the current row
    QVariant OriginalValue() const;
    bool isNull() const { return Value().isNull(); }
    // The value as text; Null reads as empty text.
    QString text() const;

private:
    friend class Recordset;
    Field(Recordset *rs, int index) : m_rs(rs), m_index(index) {}
    Recordset *m_rs;
    int m_index;
};

class Recordset : public QObject {
    Q_OBJECT
public:
    explicit Recordset(QObject *parent = nullptr);
    ~Recordset() override;

    // Runs the query on the connection and keeps every row. Values bound in
    // order to '?' marks. Throws Error; the set then stays closed.
    void Open(const QString &source, Connection &cn, int cursorType = adOpenKeyset,
              int lockType = adLockOptimistic, int options = -1, const QVariantList &params = {});
    // An in-memory set: append fields first, then Open() it empty.
    void appendField(const QString &name, int type = adVarWChar, int definedSize = 0);
    void Open();
    void Close();
    int State() const { return m_open ? adStateOpen : adStateClosed; }
    bool isOpen() const { return m_open; }
    QString Source() const { return m_source; }
    int LockType() const { return m_lockType; }

    int RecordCount() const;
    // BOF and EOF of the cursor (EOF itself is a C macro).
    bool isBOF() const;
    bool isEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int rows);
    int AbsolutePosition() const;          // 1-based; -1 empty, -2 BOF, -3 EOF (ADO's values)
    void setAbsolutePosition(int position);

    int fieldCount() const;
    FieldInfo fieldInfo(int index) const;
    int fieldIndex(const QString &name) const; // -1 when absent
    Field Fields(int index);
    Field Fields(const QString &name);         // throws adErrItemNotFound
    QVariant value(const QString &name) const { return const_cast<Recordset *>(this)->Fields(name).Value(); }
    QString text(const QString &name) const { return const_cast<Recordset *>(this)->Fields(name).text(); }

    // Direct read access for bulk consumers (grids, report sources).
    int rowCount() const { return m_rowCount; }
    const QVariant &cell(int row, int column) const { return m_cells[qsizetype(row) * m_fields.size() + column]; }

    // New row: AddNew, set fields, Update. An edit: set fields of the current
    // row, Update. Sets opened on a single table write to it with bound values
    // (INSERT, UPDATE or DELETE by the table's key, or by every original value
    // when it has none); in-memory sets change only themselves.
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();
    bool editing() const { return m_editMode != EditNone; }

private:
    friend class Field;
    enum EditMode { EditNone, EditAdd, EditChange };
    void requireOpen() const;
    void requireCurrent() const;
    QString sourceTable() const;
    void writeInsert();
    void writeUpdate();
    QStringList keyColumns() const;

    bool m_open = false;
    QString m_source;
    Connection *m_cn = nullptr;
    int m_lockType = adLockOptimistic;
    QVector<FieldInfo> m_fields;
    QHash<QString, int> m_index; // lower-case name -> position
    // Every value in one flat list, row after row: a hundred thousand rows
    // cost one growing block rather than an allocation per row.
    QList<QVariant> m_cells;
    int m_rowCount = 0;
    QVector<QVariant> rowValues(int row) const;
    void setRowValues(int row, const QVector<QVariant> &values);
    void appendRowValues(const QVector<QVariant> &values);
    void removeRowValues(int row);
    int m_pos = -1; // 0-based current row; -1 BOF, rowCount() EOF
    EditMode m_editMode = EditNone;
    QVector<QVariant> m_buffer;      // values of the row being added or edited
    QVector<bool> m_changed;
    int m_addedFrom = -1;            // position before AddNew, for CancelUpdate
};

using RecordsetPtr = QSharedPointer<Recordset>;

} // namespace platform::ado
