#include "documents/documentstore.h"

#include "shell/helpers/module1.h"

#include "platform/ado.h"

#include <QCryptographicHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

using platform::ado::Connection;
using platform::ado::Error;
using platform::ado::Failure;
using platform::ado::Recordset;
using platform::ado::Transaction;

namespace pelora {

namespace {

const QString kDocumentColumn = QStringLiteral("nr");

// The piece a document moves in between the column and the program: large
// enough that a round trip to the server costs little beside it, small
// enough that no document of any size the archive takes sits whole in
// memory on its way.
constexpr qsizetype kPiece = 1024 * 1024;
// The piece a document is written to PostgreSQL in. Its driver spells a
// bound value out as text, and copies that text several times on its way to
// the server, so a piece there costs about a dozen times its size while it
// travels: a smaller piece keeps that to a few megabytes.
constexpr qsizetype kPostgresWritePiece = 256 * 1024;

// The record with an empty document as one more column: an empty value,
// not Null.
DocumentStore::Record withEmptyDocument(DocumentStore::Record record)
{
    record.columns << kDocumentColumn;
    record.values << QVariant(QByteArray("", 0));
    return record;
}

// Hands the document's bytes, in order, to `write` a piece at a time (of
// the given size, the last one shorter), from its first byte, through one
// buffer of a piece.
void eachPiece(DocumentSource &document, qsizetype piece,
               const std::function<void(const char *, qint64 at, int n)> &write)
{
    document.rewind();
    const qint64 size = document.size();
    QByteArray buffer(qMin<qint64>(size, piece), Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += piece) {
        const int n = int(qMin<qint64>(piece, size - at));
        document.read(buffer.data(), n);
        write(buffer.constData(), at, n);
    }
}

// ---------------------------------------------------------------------------
// SQLite: the column is read and written in place through SQLite's own
// incremental access to a value, on the connection's own handle and so
// inside whatever transaction it has open.

sqlite3 *sqliteHandle(Connection &cn)
{
    const QVariant handle = cn.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3 *const *>(handle.constData()))
        throw Error(Failure::Other, QStringLiteral("no SQLite handle"));
    return *static_cast<sqlite3 *const *>(handle.constData());
}

Error sqliteError(sqlite3 *db, int code)
{
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Error(Failure::LockWait, detail);
    case SQLITE_READONLY:
        return Error(Failure::ReadOnly, detail);
    default:
        return Error(Failure::Other, detail);
    }
}

// The open value of one row's document; closed however the caller leaves.
class SqliteBlob {
public:
    SqliteBlob(sqlite3 *db, const QString &table, qint64 rowid, bool writing) : m_db(db)
    {
        const int rc = sqlite3_blob_open(db, "main", table.toUtf8().constData(), kDocumentColumn.toUtf8().constData(),
                                         rowid, writing ? 1 : 0, &m_blob);
        if (rc != SQLITE_OK) {
            const Error e = sqliteError(db, rc);
            sqlite3_blob_close(m_blob);
            throw e;
        }
    }
    ~SqliteBlob() { sqlite3_blob_close(m_blob); }
    SqliteBlob(const SqliteBlob &) = delete;
    SqliteBlob &operator=(const SqliteBlob &) = delete;

    qint64 size() const { return sqlite3_blob_bytes(m_blob); }
    void read(char *to, int n, qint64 at)
    {
        const int rc = sqlite3_blob_read(m_blob, to, n, int(at));
        if (rc != SQLITE_OK)
            throw sqliteError(m_db, rc);
    }
    void write(const char *from, int n, qint64 at)
    {
        const int rc = sqlite3_blob_write(m_blob, from, n, int(at));
        if (rc != SQLITE_OK)
            throw sqliteError(m_db, rc);
    }

private:
    sqlite3 *m_db;
    sqlite3_blob *m_blob = nullptr;
};

// A read that sees one state of the file from the first look at the row to
// the last byte of its document. The program's transactions take the
// write lock at once, which a read has no need of, so a deferred one of its
// own; inside the caller's transaction nothing more is needed.
class SqliteReadSnapshot {
public:
    explicit SqliteReadSnapshot(Connection &cn) : m_cn(cn)
    {
        if (cn.transactionDepth() > 0)
            return;
        QSqlQuery q(cn.database());
        if (!q.exec(QStringLiteral("begin")))
            throw cn.failure(q.lastError());
        m_own = true;
    }
    ~SqliteReadSnapshot()
    {
        if (m_own)
            QSqlQuery(m_cn.database()).exec(QStringLiteral("rollback"));
    }
    SqliteReadSnapshot(const SqliteReadSnapshot &) = delete;
    SqliteReadSnapshot &operator=(const SqliteReadSnapshot &) = delete;

private:
    Connection &m_cn;
    bool m_own = false;
};

std::optional<qint64> sqliteRowOf(Connection &cn, const QString &table, int id, bool *isNull = nullptr)
{
    Recordset rs;
    rs.Open(QStringLiteral("select rowid, typeof(nr)='null' from %1 where id=?").arg(table), cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0)
        return std::nullopt;
    if (isNull)
        *isNull = rs.cell(0, 1).toInt() != 0;
    return rs.cell(0, 0).toLongLong();
}

std::optional<qint64> readSqlite(Connection &cn, const QString &table, int id,
                                 const std::function<void(QByteArrayView)> &piece)
{
    sqlite3 *db = sqliteHandle(cn);
    SqliteReadSnapshot snapshot(cn);
    bool isNull = true;
    const std::optional<qint64> row = sqliteRowOf(cn, table, id, &isNull);
    if (!row || isNull)
        return std::nullopt;
    SqliteBlob blob(db, table, *row, false);
    const qint64 size = blob.size();
    QByteArray buffer(qMin<qint64>(size, kPiece), Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += buffer.size()) {
        const int n = int(qMin<qint64>(kPiece, size - at));
        blob.read(buffer.data(), n, at);
        piece(QByteArrayView(buffer.constData(), n));
    }
    return size;
}

// The row's `nr`, already made the document's size (zeros, written
// without holding them in memory: `nr` is the table's last column, whose
// zeros SQLite never spells out), filled in place piece by piece as the
// document is read.
void writeSqlite(Connection &cn, const QString &table, qint64 rowid, DocumentSource &document)
{
    SqliteBlob blob(sqliteHandle(cn), table, rowid, true);
    eachPiece(document, kPiece, [&](const char *bytes, qint64 at, int n) { blob.write(bytes, n, at); });
}

// ---------------------------------------------------------------------------
// PostgreSQL: the document is read from its record once, on the server,
// and handed out piece by piece through a cursor; it is written by
// gathering its pieces in a large object of the transaction, which the
// statement writing the record then takes whole. The large object goes
// before the commit (and with a rollback): the column stays the one place
// a document lives.

const QString kCursor = QStringLiteral("pelora_document");

std::optional<qint64> readPostgres(Connection &cn, const QString &table, int id,
                                   const std::function<void(QByteArrayView)> &piece)
{
    // A cursor lives in a transaction.
    platform::ado::JoinedTransaction own(cn);
    // One statement, so one state of the record: a first row tells whether
    // the record has a document (its piece is always empty), then one row
    // per piece. The document is taken out of its storage once (`|| ''`)
    // in the subquery, which the lateral series then only cuts.
    cn.Execute(QStringLiteral("declare %1 no scroll cursor for "
                              "select d.nr is null, substring(d.nr from p.at + 1 for %2) "
                              "from (select nr || ''::bytea as nr from %3 where id=%4 offset 0) d "
                              "cross join lateral generate_series(-%2, coalesce(length(d.nr), 0) - 1, %2) p(at)")
                   .arg(kCursor)
                   .arg(kPiece)
                   .arg(table)
                   .arg(id));
    std::optional<qint64> size;
    for (;;) {
        Recordset rs;
        rs.Open(QStringLiteral("fetch forward 1 from %1").arg(kCursor), cn, platform::ado::adOpenForwardOnly,
                platform::ado::adLockReadOnly);
        if (rs.rowCount() == 0)
            break;
        if (!size) {
            if (rs.cell(0, 0).toBool())
                break;
            size = 0;
            continue;
        }
        const QByteArray bytes = rs.cell(0, 1).toByteArray();
        *size += bytes.size();
        piece(bytes);
    }
    cn.Execute(QStringLiteral("close %1").arg(kCursor));
    own.commit();
    return size;
}

// A large object holding the document, for the statement that stores it,
// gathered piece by piece as the document is read.
qlonglong stagePostgres(Connection &cn, DocumentSource &document)
{
    Recordset rs;
    rs.Open(QStringLiteral("select lo_create(0)"), cn, platform::ado::adOpenForwardOnly, platform::ado::adLockReadOnly);
    const qlonglong oid = rs.cell(0, 0).toLongLong();
    eachPiece(document, kPostgresWritePiece, [&](const char *bytes, qint64 at, int n) {
        cn.Execute(QStringLiteral("select lo_put(?, ?, ?)"), {oid, at, QByteArray::fromRawData(bytes, n)});
    });
    return oid;
}

void dropStaged(Connection &cn, qlonglong oid)
{
    cn.Execute(QStringLiteral("select lo_unlink(?)"), {oid});
}

// ---------------------------------------------------------------------------

// The record's document as it is now, read under the lock of the update's
// transaction when `locked`; nothing when the record is gone.
std::optional<ShownDocument> storedNow(Connection &cn, const QString &table, int id, bool locked)
{
    Recordset rs;
    if (cn.isPostgres()) {
        // Only the fingerprint travels, not the document.
        const QString lock = locked ? QStringLiteral(" for update") : QString();
        rs.Open(QStringLiteral("select sha256(nr) from %1 where id=?%2").arg(table, lock), cn, platform::ado::adOpenKeyset,
                platform::ado::adLockReadOnly, -1, {id});
        if (rs.rowCount() == 0)
            return std::nullopt;
        const QVariant v = rs.cell(0, 0);
        return v.isNull() ? ShownDocument{} : ShownDocument{v.toByteArray()};
    }
    if (!sqliteRowOf(cn, table, id))
        return std::nullopt;
    const std::optional<DocumentRead> read = readStoredDocument(cn, table, id, [](QByteArrayView) {});
    return read ? read->shown : ShownDocument{};
}

} // namespace

std::optional<ShownDocument> storedDocument(Connection &cn, const QString &table, int id)
{
    return storedNow(cn, table, id, false);
}

std::optional<DocumentRead> readStoredDocument(Connection &cn, const QString &table, int id,
                                               const std::function<void(QByteArrayView)> &piece)
{
    QCryptographicHash sha(QCryptographicHash::Sha256);
    const auto take = [&](QByteArrayView bytes) {
        sha.addData(bytes);
        piece(bytes);
    };
    const std::optional<qint64> size = cn.isPostgres() ? readPostgres(cn, table, id, take) : readSqlite(cn, table, id, take);
    if (!size)
        return std::nullopt;
    return DocumentRead{ShownDocument{sha.result()}, *size};
}

std::optional<QByteArray> readStoredDocument(Connection &cn, const QString &table, int id)
{
    QByteArray bytes("", 0);
    if (!readStoredDocument(cn, table, id, [&](QByteArrayView piece) { bytes.append(piece); }))
        return std::nullopt;
    return bytes;
}

void DocumentBytes::read(char *to, qint64 n)
{
    if (n < 0 || n > m_bytes.size() - m_at)
        throw std::out_of_range("DocumentBytes::read past the end");
    memcpy(to, m_bytes.constData() + m_at, size_t(n));
    m_at += n;
}

ShownDocument ShownDocument::of(const std::optional<QByteArray> &stored)
{
    if (!stored)
        return {};
    return {QCryptographicHash::hash(*stored, QCryptographicHash::Sha256)};
}

const QString DocumentStore::kArchive = QStringLiteral("wd_wd");

DocumentStore::DocumentStore(const QString &table) : m_cn(cnMain()), m_table(table) {}

DocumentStore::DocumentStore(Connection &cn, const QString &table) : m_cn(cn), m_table(table) {}

void DocumentStore::insert(const Record &record, DocumentSource *document)
{
    Transaction t(m_cn);
    if (!document || document->size() == 0) {
        insertRow(m_cn, m_table, document ? withEmptyDocument(record) : record);
        t.commit();
        return;
    }
    // The record and its document in one statement: the document as a
    // large object gathered before it on PostgreSQL, as zeros of its size
    // filled in place right after on SQLite.
    const std::optional<qlonglong> staged = m_cn.isPostgres() ? std::optional(stagePostgres(m_cn, *document)) : std::nullopt;
    QStringList marks;
    for (qsizetype i = 0; i < record.columns.size(); ++i)
        marks << QStringLiteral("?");
    marks << (staged ? QStringLiteral("lo_get(?)") : QStringLiteral("zeroblob(?)"));
    QVariantList values = record.values;
    values << (staged ? *staged : qlonglong(document->size()));
    m_cn.Execute(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(m_table, (record.columns + QStringList{kDocumentColumn}).join(u','), marks.join(u',')),
                 values);
    if (staged) {
        dropStaged(m_cn, *staged);
    } else {
        sqlite3 *db = sqliteHandle(m_cn);
        writeSqlite(m_cn, m_table, sqlite3_last_insert_rowid(db), *document);
    }
    t.commit();
}

bool DocumentStore::update(int id, const Record &record, DocumentSource *document, const std::optional<ShownDocument> &shown)
{
    Transaction t(m_cn);
    const bool inPieces = document && document->size() > 0;
    // Gathered before any row is held, so another desk waits on this save
    // no longer than the write itself.
    const std::optional<qlonglong> staged =
        inPieces && m_cn.isPostgres() ? std::optional(stagePostgres(m_cn, *document)) : std::nullopt;
    // A document made from the one this desk read is not stored over one
    // another desk has stored since.
    if (document && shown) {
        const std::optional<ShownDocument> now = storedNow(m_cn, m_table, id, true);
        if (!now || now->sha256 != shown->sha256)
            return false;
    }
    if (!inPieces) {
        if (!updateRow(m_cn, m_table, QStringLiteral("id"), id, document ? withEmptyDocument(record) : record))
            return false;
        t.commit();
        return true;
    }
    // The columns, and the old document emptied in the same statement: a
    // database that writes a row whole (SQLite) would otherwise read the
    // old document into memory to write it back with the new columns. The
    // new one then takes its place in a row that holds next to nothing.
    if (!updateRow(m_cn, m_table, QStringLiteral("id"), id, withEmptyDocument(record)))
        return false;
    const QString value = staged ? QStringLiteral("lo_get(?)") : QStringLiteral("zeroblob(?)");
    if (m_cn.Execute(QStringLiteral("update %1 set %2=%3 where id=?").arg(m_table, kDocumentColumn, value),
                     {staged ? *staged : qlonglong(document->size()), id})
        == 0)
        return false;
    if (staged) {
        dropStaged(m_cn, *staged);
    } else {
        const std::optional<qint64> row = sqliteRowOf(m_cn, m_table, id);
        if (!row)
            return false;
        writeSqlite(m_cn, m_table, *row, *document);
    }
    t.commit();
    return true;
}

void DocumentStore::insert(const Record &record, const std::optional<QByteArray> &document)
{
    std::optional<DocumentBytes> bytes;
    if (document)
        bytes.emplace(*document);
    insert(record, bytes ? &*bytes : nullptr);
}

bool DocumentStore::update(int id, const Record &record, const std::optional<QByteArray> &document,
                           const std::optional<ShownDocument> &shown)
{
    std::optional<DocumentBytes> bytes;
    if (document)
        bytes.emplace(*document);
    return update(id, record, bytes ? &*bytes : nullptr, shown);
}

} // namespace pelora
