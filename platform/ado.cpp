/*
 * Runs SQL for the application through Qt's SQL module and keeps query results in memory as
 * editable, cursor-driven sets. A connection registers itself under its own name, opens SQLite or
 * PostgreSQL, and turns driver errors into a small set of failure kinds. A set copies its query's
 * rows into one flat list, collects edits in a separate row buffer, and on saving sends a
 * statement through the same connection before it touches its own copy. The connection's
 * transaction depth and lost flag are shared state: the scoped transaction classes read the depth
 * to decide whether to begin or roll back. A connected set keeps a plain pointer to its
 * connection, which must outlive any use of the set that writes.
 */
#include "platform/ado.h"

#include <QLocale>
#include "platform/program.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace platform::ado {

namespace {

// Prefers the database's own words, then Qt's combined text, then a fixed sentence, so a caller
// has something to show even when the driver gives no text.
QString sqlErrorText(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("数据库操作失败");
    return text;
}

// PostgreSQL reports the SQLSTATE; SQLite its (extended) result code. The
// texts catch what a driver reports without a code.
Failure classify(const QSqlError &e)
{
    // Codes of both databases go through the same tests. A SQLSTATE has five characters and the
    // SQLite numbers listed here are shorter, so one cannot be taken for the other. Connection
    // loss is tested first, so it wins when the text would also fit a later kind.
    const QString code = e.nativeErrorCode();
    const QString text = (e.databaseText() + u' ' + e.driverText()).toLower();
    // (Qt's SQLite driver files a failed step as a connection error, so the
    // error's type says nothing here.)
    if (code.startsWith(QLatin1String("08"))
        || code == u"57P01" || code == u"57P02" || code == u"57P03"
        || text.contains(QLatin1String("server closed the connection"))
        || text.contains(QLatin1String("no connection to the server"))
        || text.contains(QLatin1String("terminating connection"))
        || text.contains(QLatin1String("could not receive data from server"))
        || text.contains(QLatin1String("could not send data to server")))
        return Failure::ConnectionLost;
    if (code == u"23505" || code == u"2067" || code == u"1555" || text.contains(QLatin1String("unique constraint failed")))
        return Failure::Duplicate;
    if (code == u"22003" || text.contains(QLatin1String("out of range")))
        return Failure::OutOfRange;
    if (code == u"22001" || code == u"18" || text.contains(QLatin1String("string or blob too big")))
        return Failure::TooLong;
    if (code == u"25006" || code == u"8" || text.contains(QLatin1String("readonly database")) || text.contains(QLatin1String("read-only transaction")))
        return Failure::ReadOnly;
    if (code == u"55P03" || code == u"40P01" || code == u"5" || code == u"6" || code == u"517" || code == u"261"
        || text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("table is locked"))
        || text.contains(QLatin1String("lock timeout")))
        return Failure::LockWait;
    return Failure::Other;
}

// Maps Qt's value type to an ADO type number, using the size where one Qt type covers two: a
// double with precision 2 becomes adNumeric, with precision 0 or less adDouble; a text of length
// 40 becomes adVarWChar, of unknown length adLongVarWChar.
int adoTypeOf(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Short: case QMetaType::UShort: return adSmallInt;
    case QMetaType::Int: case QMetaType::UInt: return adInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: return adBigInt;
    case QMetaType::Float: return adSingle;
    case QMetaType::Double: return f.precision() > 0 ? adNumeric : adDouble;
    case QMetaType::Bool: return adBoolean;
    case QMetaType::QDate: return adDBDate;
    case QMetaType::QTime: return adDBTime;
    case QMetaType::QDateTime: return adDBTimeStamp;
    case QMetaType::QByteArray: return adBinary;
    case QMetaType::QString: return f.length() > 0 ? adVarWChar : adLongVarWChar;
    default: return adVariant;
    }
}

// Binds by position, first value to the first mark, so the query must already be prepared and the
// list must follow the order of the marks in the statement.
void bindAll(QSqlQuery &q, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, boundValue(params.at(i)));
}

// The single table a "select ... from TABLE [where ...]" reads, or empty
// when the source is a join, a sub-query or not a select at all.
QString singleTableOf(const QString &sql)
{
    // After the table name only the end of the text, "where" or "order" may follow. "select a, b
    // from stock where id=1" gives "stock"; "select * from a, b" and "select * from stock group by
    // kind" give an empty name, which makes the set refuse AddNew and Delete. The dot matches line
    // breaks too, so a select may span several lines.
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s+.+?\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*"
                       "(?:$|where\\b|order\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QVariant boundValue(const QVariant &value)
{
    // PostgreSQL's driver writes bound values into the statement's text,
    // where a NUL ends the text and breaks the statement; no office text
    // holds one. It goes on every database, so both store the same text.
    // Bytes (a stored document) stay as they are.
    if (value.typeId() != QMetaType::QString)
        return value;
    QString text = value.toString();
    // Returning the original variant keeps a null text null; rebuilding it from the string would
    // lose that.
    if (!text.contains(QChar(0)))
        return value;
    text.remove(QChar(0));
    return text;
}

Error::Error(const QString &description, int number)
    : std::runtime_error(description.toStdString()), m_description(description), m_number(number)
{
}

// what() carries the sentence and the detail for each kind, while description() adds the detail
// only for Other, whose sentence says nothing specific by itself.
Error::Error(Failure failure, const QString &detail)
    : std::runtime_error((sentence(failure) + u' ' + detail).toStdString()),
      m_description(failure == Failure::Other ? sentence(failure) + detail : sentence(failure)),
      m_number(adErrGeneric), m_failure(failure), m_detail(detail)
{
}

QString Error::sentence(Failure failure)
{
    switch (failure) {
    case Failure::Duplicate:
        return QStringLiteral("保存失败：与已有的记录重复。");
    case Failure::OutOfRange:
        return QStringLiteral("保存失败：数值超出了数据库允许的范围。");
    case Failure::TooLong:
        return QStringLiteral("保存失败：文字超出了数据库允许的长度。");
    case Failure::ReadOnly:
        return QStringLiteral("数据库是只读的，不能保存修改。");
    case Failure::LockWait:
        return QStringLiteral("其他用户正在修改这些记录，请稍后再试。");
    case Failure::ConnectionLost:
        return QStringLiteral("与数据库的连接已中断，请重新启动程序。");
    case Failure::Other:
        break;
    }
    // Reached for Other. The sentence ends in a colon because the constructor appends the driver's
    // text directly to it.
    return QStringLiteral("数据库操作失败：");
}

QHash<QString, QString> parseConnectionString(const QString &text)
{
    QHash<QString, QString> out;
    // Splitting comes before anything else, so a value cannot contain ';'. It may contain '=',
    // because only the first one separates: "pwd=a=b" gives the key "pwd" and the value "a=b".
    const auto parts = text.split(u';');
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        // Skips the empty piece after a trailing ';' or between two of them.
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf(u'=');
        // Catches both a missing '=' (-1) and an empty key (0).
        if (eq <= 0)
            throw Error(QStringLiteral("连接字符串格式不正确：“%1”不是“名称=值”的形式").arg(part));
        // A key given twice keeps its last value, since insert replaces.
        out.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return out;
}

// ---------------------------------------------------------------- Connection

Connection::Connection()
{
    // Qt keeps connections in a registry by name, and adding a name again replaces the earlier
    // one. The shared counter gives each object its own entry: "ado-0", "ado-1" and so on.
    static QAtomicInt counter;
    m_name = QStringLiteral("ado-%1").arg(counter.fetchAndAddOrdered(1));
}

Connection::~Connection()
{
    Close();
}

// Checks the string, registers the connection with Qt, opens it and then applies the session
// settings. A failure to open or to set the lock timeout takes the registration back, so Open can
// be tried again. An object that is already open has to be closed first.
void Connection::Open(const QString &connectionString, const QString &userId, const QString &password, int)
{
    if (isOpen())
        throw Error(QStringLiteral("连接已经打开，不允许此操作。"), adErrFeatureNotAvailable);
    const auto kv = parseConnectionString(connectionString);
    const QString driver = kv.value(QStringLiteral("driver")).toLower();
    if (driver.isEmpty())
        throw Error(QStringLiteral("连接字符串中没有指定数据库驱动程序（Driver=SQLite 或 Driver=PostgreSQL）"));

    QSqlDatabase db;
    if (driver == u"sqlite" || driver == u"sqlite3") {
        QString file = kv.value(QStringLiteral("database"));
        if (file.isEmpty())
            throw Error(QStringLiteral("连接字符串中没有指定数据库文件（Database=）"));
        // A relative path counts from the program folder, not from the working directory, which
        // depends on how the program was started.
        if (QFileInfo(file).isRelative())
            file = QDir(programFolder()).filePath(file);
        // Opening a missing file would quietly create an empty database.
        if (!QFileInfo(file).isFile())
            throw Error(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(file)));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        // Qt expects milliseconds: 5 seconds become 5000.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLockWaitSeconds * 1000));
        m_postgres = false;
    } else if (driver == u"postgresql" || driver == u"postgres" || driver == u"psql") {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        // "server" is looked up first and "host" is used only when that key is absent.
        db.setHostName(kv.value(QStringLiteral("server"), kv.value(QStringLiteral("host"))));
        const QString port = kv.value(QStringLiteral("port"));
        // Without a port none is set, and the driver uses its default. A given port must be a
        // whole number from 1 to 65535.
        if (!port.isEmpty()) {
            bool ok = false;
            const int p = port.toInt(&ok);
            if (!ok || p <= 0 || p > 65535) {
                QSqlDatabase::removeDatabase(m_name);
                throw Error(QStringLiteral("连接字符串中的端口号无效：%1").arg(port));
            }
            db.setPort(p);
        }
        db.setDatabaseName(kv.value(QStringLiteral("database")));
        // An argument passed by the caller wins over the connection string. The key "user id"
        // keeps its inner blank, because parsing trims only the ends.
        QString uid = userId.isEmpty() ? kv.value(QStringLiteral("uid"), kv.value(QStringLiteral("user id"))) : userId;
        QString pwd = password.isEmpty() ? kv.value(QStringLiteral("pwd"), kv.value(QStringLiteral("password"))) : password;
        if (!uid.isEmpty())
            db.setUserName(uid);
        if (!pwd.isEmpty())
            db.setPassword(pwd);
        // libpq takes a timeout of zero or less as waiting without limit, so the value is raised
        // to at least 1.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=pelora").arg(qMax(1, ConnectionTimeout)));
        m_postgres = true;
    } else {
        throw Error(QStringLiteral("不支持的数据库驱动程序：%1").arg(kv.value(QStringLiteral("driver"))));
    }

    if (!db.open()) {
        const QString text = sqlErrorText(db.lastError());
        // Qt wants no handle left on a connection when it is removed, so the local one is cleared
        // first. The error text was copied before that, while the handle still had it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw Error(text);
    }
    QSqlQuery q(db);
    if (!m_postgres) {
        // With this setting SQLite does not enforce foreign keys on this connection.
        q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } else if (!q.exec(QStringLiteral("SET lock_timeout = %1").arg(kLockWaitSeconds * 1000))) {
        // A statement waiting on another desk's unfinished save gives up
        // instead of hanging the window.
        const QString text = sqlErrorText(q.lastError());
        // The query holds on to the connection as well, so it is released before the handle and
        // the registration.
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw Error(text);
    }
    m_connectionString = connectionString;
    m_transDepth = 0;
    // A successful open is the one place that clears the lost flag; Close leaves it set.
    m_lost = false;
}

// Can be called when nothing is open, and more than once: without a registered name it does
// nothing. An unfinished transaction is rolled back before the connection closes.
void Connection::Close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The handle lives in its own block so that it is gone when removeDatabase runs. Passing
        // false keeps Qt from opening the connection just to look at it.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_transDepth > 0)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
    m_transDepth = 0;
}

// Asks Qt's registry instead of keeping a flag. It does not consult m_lost, so a connection whose
// server went away can still count as open here; requireOpen covers that case.
int Connection::State() const
{
    if (!QSqlDatabase::contains(m_name))
        return adStateClosed;
    return QSqlDatabase::database(m_name, false).isOpen() ? adStateOpen : adStateClosed;
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::requireOpen() const
{
    // Tested before the open state, so the user is told the connection was lost even after a
    // Close, not merely that the object is closed.
    if (m_lost)
        throw Error(Failure::ConnectionLost, QString());
    if (!isOpen())
        throw Error(QStringLiteral("对象关闭时，不允许操作。"), adErrObjectClosed);
}

Error Connection::failure(const QSqlError &error)
{
    const Failure kind = classify(error);
    if (kind == Failure::ConnectionLost) {
        m_lost = true;
        // The server drops an unfinished transaction together with its session. With the depth at
        // 0, a Transaction being unwound does not try a rollback on the dead connection.
        m_transDepth = 0;
    }
    return Error(kind, sqlErrorText(error));
}

// The count comes from the driver, which reports -1 when it cannot tell. Recordset relies on 0
// meaning that no row matched its condition.
qlonglong Connection::Execute(const QString &sql, const QVariantList &params)
{
    requireOpen();
    QSqlQuery q(database());
    // PostgreSQL prepares no DDL: a statement without values runs directly.
    if (params.isEmpty()) {
        if (!q.exec(sql))
            throw failure(q.lastError());
        return q.numRowsAffected();
    }
    if (!q.prepare(sql))
        throw failure(q.lastError());
    bindAll(q, params);
    if (!q.exec())
        throw failure(q.lastError());
    return q.numRowsAffected();
}

// The depth is 0 or 1, as a second begin is refused. Code that may run inside a caller's
// transaction uses JoinedTransaction instead.
void Connection::BeginTrans()
{
    requireOpen();
    if (m_transDepth > 0)
        throw Error(QStringLiteral("不支持嵌套的事务。"), adErrFeatureNotAvailable);
    if (m_postgres) {
        // database() returns a new handle on each call, but the handles share one driver, so the
        // second call still sees the error of the first.
        if (!database().transaction())
            throw failure(database().lastError());
    } else {
        // Every transaction here writes: taking the write lock first means a
        // desk waits for another's save up front, instead of failing when
        // its reads turn into a write.
        QSqlQuery q(database());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw failure(q.lastError());
    }
    // Set only after the database accepted the begin, so a failed begin leaves nothing to roll
    // back.
    m_transDepth = 1;
}

void Connection::CommitTrans()
{
    requireOpen();
    if (m_transDepth == 0)
        throw Error(QStringLiteral("没有正在进行的事务。"), adErrFeatureNotAvailable);
    if (!database().commit()) {
        // The error is taken before the rollback, which may replace the driver's last error.
        Error e = failure(database().lastError());
        database().rollback();
        // A failed commit leaves no transaction open, so the caller can begin a new one without
        // calling RollbackTrans.
        m_transDepth = 0;
        throw e;
    }
    m_transDepth = 0;
}

void Connection::RollbackTrans()
{
    requireOpen();
    if (m_transDepth == 0)
        throw Error(QStringLiteral("没有正在进行的事务。"), adErrFeatureNotAvailable);
    // Cleared before the rollback is tried, so the transaction counts as over even if the rollback
    // fails.
    m_transDepth = 0;
    if (!database().rollback())
        throw failure(database().lastError());
}

Transaction::Transaction(Connection &cn) : m_cn(cn)
{
    // If this throws, the object was never built and its destructor does not run, so there is no
    // rollback of a transaction that did not start.
    m_cn.BeginTrans();
}

Transaction::~Transaction()
{
    // The depth is 0 when the connection was lost or someone already ended the transaction through
    // the connection; RollbackTrans would throw then. Errors are swallowed because a destructor
    // that throws while an exception is unwinding ends the program.
    if (!m_done && m_cn.transactionDepth() > 0 && m_cn.isOpen()) {
        try {
            m_cn.RollbackTrans();
        } catch (const Error &) {
        }
    }
}

void Transaction::commit()
{
    // Set first because CommitTrans rolls back by itself when the commit fails; the destructor has
    // nothing left to do.
    m_done = true;
    m_cn.CommitTrans();
}

JoinedTransaction::JoinedTransaction(Connection &cn)
{
    // m_own stays empty when the caller already has a transaction. commit() then does nothing, and
    // the caller's commit or rollback decides over these writes too.
    if (cn.transactionDepth() == 0)
        m_own.emplace(cn);
}

void JoinedTransaction::commit()
{
    if (m_own)
        m_own->commit();
}

// --------------------------------------------------------------------- Field

QString Field::Name() const { return m_rs->m_fields.at(m_index).name; }
int Field::Type() const { return m_rs->m_fields.at(m_index).type; }
int Field::DefinedSize() const { return m_rs->m_fields.at(m_index).definedSize; }
int Field::Precision() const { return m_rs->m_fields.at(m_index).precision; }
int Field::NumericScale() const { return m_rs->m_fields.at(m_index).numericScale; }

// A Field stores only its set and column, so the same Field shows the new row's value after the
// cursor moves. During an edit it reads the buffer without asking for a current row, because a new
// row has no position yet.
QVariant Field::Value() const
{
    if (m_rs->m_editMode != Recordset::EditNone)
        return m_rs->m_buffer.at(m_index);
    m_rs->requireCurrent();
    return m_rs->cell(m_rs->m_pos, m_index);
}

// The stored cells keep the old values until Update succeeds, so they serve as the originals. A
// new row has none and gives null.
QVariant Field::OriginalValue() const
{
    if (m_rs->m_editMode == Recordset::EditAdd)
        return QVariant();
    m_rs->requireCurrent();
    return m_rs->cell(m_rs->m_pos, m_index);
}

void Field::setValue(const QVariant &value)
{
    // The lock type matters only for a set tied to a connection; an in-memory set can be changed
    // regardless.
    if (m_rs->m_lockType == adLockReadOnly && m_rs->m_cn)
        throw Error(QStringLiteral("当前记录集不支持更新。"), adErrFeatureNotAvailable);
    if (m_rs->m_editMode == Recordset::EditNone) {
        // The first change to a row copies the whole row into the buffer and starts the edit.
        // Later calls change that same buffer until Update or CancelUpdate.
        m_rs->requireCurrent();
        m_rs->m_buffer = m_rs->rowValues(m_rs->m_pos);
        m_rs->m_changed = QVector<bool>(m_rs->m_fields.size(), false);
        m_rs->m_editMode = Recordset::EditChange;
    }
    // The row keeps what its statement will write.
    m_rs->m_buffer[m_index] = m_rs->m_cn ? boundValue(value) : value;
    // Marks the column for the statement, even when the new value equals the old one.
    m_rs->m_changed[m_index] = true;
}

QString Field::text() const
{
    const QVariant v = Value();
    return v.isNull() ? QString() : v.toString();
}

// ----------------------------------------------------------------- Recordset

Recordset::Recordset(QObject *parent) : QObject(parent) {}

Recordset::~Recordset() = default;

// The cursor type and the options are accepted but have no effect. Everything is loaded into local
// variables and moved into the members at the end, so an error on the way leaves the set closed
// and unchanged.
void Recordset::Open(const QString &source, Connection &cn, int, int lockType, int, const QVariantList &params)
{
    if (m_open)
        throw Error(QStringLiteral("对象打开时，不允许操作。"), adErrFeatureNotAvailable);
    cn.requireOpen();
    QSqlQuery q(cn.database());
    // Must be set before the query runs. The rows are read once from first to last and kept in the
    // set, so the driver need not support moving back.
    q.setForwardOnly(true);
    // A query without values runs as it stands: preparing it would cost
    // PostgreSQL a prepare and a deallocate around every read.
    if (params.isEmpty()) {
        if (!q.exec(source))
            throw cn.failure(q.lastError());
    } else {
        if (!q.prepare(source))
            throw cn.failure(q.lastError());
        bindAll(q, params);
        if (!q.exec())
            throw cn.failure(q.lastError());
    }

    QVector<FieldInfo> fields;
    QHash<QString, int> index;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        FieldInfo info;
        info.name = f.name();
        info.type = adoTypeOf(f);
        info.definedSize = f.length() > 0 ? f.length() : 0;
        info.precision = f.precision() > 0 ? f.precision() : 0;
        // Qt's field has one precision and no separate scale, so both members take the same
        // number.
        info.numericScale = info.precision;
        fields.append(info);
        // When two columns share a name, as in "select a.id, b.id", the name finds the first one;
        // the second can be reached only by its position.
        if (!index.contains(info.name.toLower()))
            index.insert(info.name.toLower(), i);
    }

    QList<QVariant> cells;
    int rows = 0;
    const int n = rec.count();
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            cells.append(q.value(i));
        ++rows;
    }
    // next() returns false both at the end and on an error, so the last error has to tell a
    // complete result from one cut short.
    if (q.lastError().isValid())
        throw cn.failure(q.lastError());

    m_fields = std::move(fields);
    m_index = std::move(index);
    m_cells = std::move(cells);
    m_rowCount = rows;
    m_source = source;
    // A null connection marks an in-memory set, so this pointer decides whether Update and Delete
    // send statements.
    m_cn = &cn;
    m_lockType = lockType;
    // Position 0 is also used for an empty set, where BOF and EOF both hold because the row count
    // is 0.
    m_pos = 0;
    m_editMode = EditNone;
    m_open = true;
}

void Recordset::appendField(const QString &name, int type, int definedSize)
{
    if (m_open)
        throw Error(QStringLiteral("对象打开时，不允许操作。"), adErrFeatureNotAvailable);
    FieldInfo info;
    info.name = name;
    info.type = type;
    info.definedSize = definedSize;
    if (!m_index.contains(name.toLower()))
        m_index.insert(name.toLower(), m_fields.size());
    m_fields.append(info);
}

// Starts without rows but keeps the appended fields, so a closed in-memory set can be opened
// again. The empty source is what tells Close to keep those fields.
void Recordset::Open()
{
    if (m_open)
        throw Error(QStringLiteral("对象打开时，不允许操作。"), adErrFeatureNotAvailable);
    if (m_fields.isEmpty())
        throw Error(QStringLiteral("记录集没有字段，不能打开。"), adErrFeatureNotAvailable);
    m_cells.clear();
    m_rowCount = 0;
    m_cn = nullptr;
    m_source.clear();
    m_lockType = adLockBatchOptimistic;
    m_pos = 0;
    m_editMode = EditNone;
    m_open = true;
}

// A pending edit is dropped, not saved; call Update first to keep it.
void Recordset::Close()
{
    requireOpen();
    m_open = false;
    m_cells = QList<QVariant>();
    m_rowCount = 0;
    m_cn = nullptr;
    m_editMode = EditNone;
    m_buffer.clear();
    m_changed.clear();
    // The fields of an in-memory set survive a close, as they were appended
    // by the caller; those of a query go with it.
    if (!m_source.isEmpty()) {
        m_fields.clear();
        m_index.clear();
    }
}

void Recordset::requireOpen() const
{
    if (!m_open)
        throw Error(QStringLiteral("对象关闭时，不允许操作。"), adErrObjectClosed);
}

// Valid rows run from 0 to rowCount() - 1. With 3 rows, -1 is BOF and 3 is EOF, and both are
// refused.
void Recordset::requireCurrent() const
{
    requireOpen();
    if (m_pos < 0 || m_pos >= rowCount())
        throw Error(QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。"),
                    adErrNoCurrentRecord);
}

int Recordset::RecordCount() const
{
    requireOpen();
    return rowCount();
}

bool Recordset::isBOF() const
{
    requireOpen();
    return m_rowCount == 0 || m_pos < 0;
}

bool Recordset::isEOF() const
{
    requireOpen();
    return m_rowCount == 0 || m_pos >= rowCount();
}

// Like the other Move methods, this saves a pending edit first. If that save throws, the cursor
// stays and the edit remains open.
void Recordset::MoveFirst()
{
    requireOpen();
    if (m_editMode != EditNone)
        Update();
    m_pos = 0;
}

void Recordset::MoveLast()
{
    requireOpen();
    if (m_editMode != EditNone)
        Update();
    m_pos = m_rowCount == 0 ? 0 : rowCount() - 1;
}

void Recordset::MoveNext()
{
    requireOpen();
    if (m_editMode != EditNone)
        Update();
    if (isEOF())
        throw Error(QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。"),
                    adErrNoCurrentRecord);
    // From the last row this reaches EOF: with 3 rows, position 2 becomes 3, and a further call
    // throws.
    ++m_pos;
}

void Recordset::MovePrevious()
{
    requireOpen();
    if (m_editMode != EditNone)
        Update();
    if (isBOF())
        throw Error(QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。"),
                    adErrNoCurrentRecord);
    // From EOF this lands on the last row, and from the first row it goes to -1, which is BOF.
    --m_pos;
}

void Recordset::Move(int rows)
{
    requireOpen();
    if (m_editMode != EditNone)
        Update();
    // Counted from the position after a pending edit was saved, which for a new row is the last
    // one. With 5 rows and position 3, Move(2) gives 5 and stops at EOF, while Move(3) gives 6 and
    // throws.
    const int target = m_pos + rows;
    if (target < -1 || target > rowCount())
        throw Error(QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前记录已被删除，所需的操作要求一个当前的记录。"),
                    adErrNoCurrentRecord);
    m_pos = target;
}

int Recordset::AbsolutePosition() const
{
    requireOpen();
    if (m_rowCount == 0)
        return -1;
    if (m_pos < 0)
        return -2;
    if (m_pos >= rowCount())
        return -3;
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    requireOpen();
    // Takes real rows only, so BOF and EOF cannot be set this way, and an empty set accepts no
    // position.
    if (position < 1 || position > rowCount())
        throw Error(QStringLiteral("参数类型不正确，或不在可以接受的范围之内，或与其他参数冲突。"), 3001);
    m_pos = position - 1;
}

int Recordset::fieldCount() const
{
    return m_fields.size();
}

FieldInfo Recordset::fieldInfo(int index) const
{
    // An index out of range gives a default FieldInfo instead of an error, unlike Fields(), which
    // throws.
    return m_fields.value(index);
}

int Recordset::fieldIndex(const QString &name) const
{
    return m_index.value(name.trimmed().toLower(), -1);
}

// The returned Field points back at this set and must not be used after the set is gone.
Field Recordset::Fields(int index)
{
    if (index < 0 || index >= m_fields.size())
        throw Error(QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"), adErrItemNotFound);
    return Field(this, index);
}

Field Recordset::Fields(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"), adErrItemNotFound);
    return Field(this, i);
}

void Recordset::AddNew()
{
    requireOpen();
    if (m_cn && m_lockType == adLockReadOnly)
        throw Error(QStringLiteral("当前记录集不支持更新。"), adErrFeatureNotAvailable);
    if (m_cn && sourceTable().isEmpty())
        throw Error(QStringLiteral("当前记录集不支持更新：它不是对单个表的查询。"), adErrFeatureNotAvailable);
    // Saves an unfinished edit before the buffer is reused. This comes after the checks, so a set
    // that cannot take new rows refuses before anything is written.
    if (m_editMode != EditNone)
        Update();
    m_addedFrom = m_pos;
    // Fields that are not set stay null in the new row and are left out of the INSERT, so the
    // database applies its own defaults. The row is not read back, so such values show as null
    // here until the query is run again.
    m_buffer = QVector<QVariant>(m_fields.size());
    m_changed = QVector<bool>(m_fields.size(), false);
    m_editMode = EditAdd;
}

// Edits live only in the buffer, so dropping it is enough; the stored cells were never touched.
void Recordset::CancelUpdate()
{
    requireOpen();
    if (m_editMode == EditAdd)
        m_pos = m_addedFrom;
    m_editMode = EditNone;
    m_buffer.clear();
    m_changed.clear();
}

// The database is written first and the set's own rows only after that succeeded. If the statement
// throws, the buffer and the edit mode stay, so the caller can correct a field and call Update
// again, or cancel.
void Recordset::Update()
{
    requireOpen();
    if (m_editMode == EditNone)
        return;
    if (m_editMode == EditAdd) {
        if (m_cn)
            writeInsert();
        appendRowValues(m_buffer);
        m_pos = rowCount() - 1;
    } else {
        if (m_cn)
            writeUpdate();
        setRowValues(m_pos, m_buffer);
    }
    m_editMode = EditNone;
    m_buffer.clear();
    m_changed.clear();
}

QVector<QVariant> Recordset::rowValues(int row) const
{
    // A row takes n neighbouring cells: with 3 fields, row 2 covers cells 6 to 8.
    const qsizetype n = m_fields.size();
    return QVector<QVariant>(m_cells.begin() + row * n, m_cells.begin() + (row + 1) * n);
}

void Recordset::setRowValues(int row, const QVector<QVariant> &values)
{
    const qsizetype n = m_fields.size();
    for (qsizetype i = 0; i < n; ++i)
        m_cells[row * n + i] = values.at(i);
}

// Expects exactly one value for each field; another count would shift the rows that follow in the
// flat list.
void Recordset::appendRowValues(const QVector<QVariant> &values)
{
    m_cells.append(values);
    ++m_rowCount;
}

void Recordset::removeRowValues(int row)
{
    const qsizetype n = m_fields.size();
    // Later rows move up by one, so row numbers after the removed one are no longer valid.
    m_cells.remove(row * n, n);
    --m_rowCount;
}

QString Recordset::sourceTable() const
{
    return singleTableOf(m_source);
}

QStringList Recordset::keyColumns() const
{
    QStringList keys;
    const QSqlIndex pk = m_cn->database().primaryIndex(sourceTable());
    for (int i = 0; i < pk.count(); ++i) {
        // A key the query did not fully select cannot identify one row, since part of it may match
        // several. The empty list makes the callers compare all the columns instead.
        if (fieldIndex(pk.fieldName(i)) < 0)
            return {};
        keys << pk.fieldName(i);
    }
    return keys;
}

void Recordset::writeInsert()
{
    QStringList cols, marks;
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_changed.at(i))
            continue;
        // Field names go into the statement as column names, so a set that is written to must
        // select its columns under their real names. With a and b set on stock, the text is
        // "insert into stock (a,b) values (?,?)".
        cols << m_fields.at(i).name;
        marks << QStringLiteral("?");
        values << m_buffer.at(i);
    }
    if (cols.isEmpty())
        throw Error(QStringLiteral("新记录没有任何字段值。"), adErrFeatureNotAvailable);
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(sourceTable(), cols.join(u','), marks.join(u','));
    m_cn->Execute(sql, values);
}

void Recordset::writeUpdate()
{
    // Conditions use the values as they were read, so a changed key still finds its row: "update
    // stock set id=? where id=?" is bound with the new id, then the old one.
    const QVector<QVariant> orig = rowValues(m_pos);
    QStringList sets;
    // Marks are bound in order, so the new values must all be added before those of the
    // conditions.
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_changed.at(i))
            continue;
        sets << m_fields.at(i).name + QStringLiteral("=?");
        values << m_buffer.at(i);
    }
    if (sets.isEmpty())
        return;
    QStringList where;
    QStringList keys = keyColumns();
    auto addCond = [&](int i) {
        // In SQL a comparison with null is never true, so a null original needs "is null" and adds
        // no bound value.
        if (orig.at(i).isNull()) {
            where << m_fields.at(i).name + QStringLiteral(" is null");
        } else {
            where << m_fields.at(i).name + QStringLiteral("=?");
            values << orig.at(i);
        }
    };
    if (!keys.isEmpty()) {
        for (const QString &k : keys)
            addCond(fieldIndex(k));
    } else {
        for (int i = 0; i < m_fields.size(); ++i)
            addCond(i);
    }
    const QString sql = QStringLiteral("update %1 set %2 where %3")
                            .arg(sourceTable(), sets.join(u','), where.join(QStringLiteral(" and ")));
    // Zero rows means the row is gone or no longer has the original values compared. The throw
    // comes before Update changes the stored cells.
    if (m_cn->Execute(sql, values) == 0)
        throw Error(QStringLiteral("找不到要更新的行，它可能已被其他用户修改或删除。"), adErrRowChanged);
}

void Recordset::Delete()
{
    requireCurrent();
    // A pending edit is discarded. If it was a new row, the delete applies to the row the cursor
    // was on before AddNew.
    if (m_editMode != EditNone)
        CancelUpdate();
    if (m_cn) {
        if (m_lockType == adLockReadOnly || sourceTable().isEmpty())
            throw Error(QStringLiteral("当前记录集不支持更新。"), adErrFeatureNotAvailable);
        const QVector<QVariant> orig = rowValues(m_pos);
        QStringList where;
        QVariantList values;
        QStringList keys = keyColumns();
        QVector<int> cols;
        if (!keys.isEmpty()) {
            for (const QString &k : keys)
                cols << fieldIndex(k);
        } else {
            for (int i = 0; i < m_fields.size(); ++i)
                cols << i;
        }
        // Builds the same kind of condition as writeUpdate, from the key columns if they are known
        // and otherwise from all the columns.
        for (int i : cols) {
            if (orig.at(i).isNull()) {
                where << m_fields.at(i).name + QStringLiteral(" is null");
            } else {
                where << m_fields.at(i).name + QStringLiteral("=?");
                values << orig.at(i);
            }
        }
        const QString sql = QStringLiteral("delete from %1 where %2").arg(sourceTable(), where.join(QStringLiteral(" and ")));
        if (m_cn->Execute(sql, values) == 0)
            throw Error(QStringLiteral("找不到要删除的行，它可能已被其他用户修改或删除。"), adErrRowChanged);
    }
    // Reached only when the database removed the row or the set is in memory. Deleting row 2 of 5
    // leaves the cursor at 1, and MoveNext goes to 2, formerly row 3. Deleting row 0 leaves it at
    // BOF.
    removeRowValues(m_pos);
    // The cursor stays just before the row that followed the deleted one, so
    // the next MoveNext lands on it, as a client cursor does.
    --m_pos;
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest form uses just enough digits to read back as the same double, so 0.1 shows
        // as "0.1" without trailing zeros.
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

} // namespace platform::ado
