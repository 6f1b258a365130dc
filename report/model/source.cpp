/*
 * Finds out which columns a control's data source offers and reads the rows of a bound record set.
 * ownerSourceColumns reads the mode and DbConnect from the control by property name, unwraps the
 * connection with dbObjectOf, and takes the names from the record set or from a query; namesColumn
 * then looks a name up in that list. Absent or wrong objects are reported through raisePlatform.
 * BoundRows stands apart from this path and addresses rows by number, leaving the cursor alone.
 */
#include "report/model/source.h"

#include "platform/ado.h"
#include "report/common/errors.h"
#include "report/model/enums.h"
#include "report/model/modelobject.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ado = platform::ado;

namespace vellium {

QObject *memberObject(QObject *object, const char *member)
{
    if (!object)
        raisePlatform(ErrNoObject);
    QObject *result = qvariant_cast<QObject *>(object->property(member));
    // A misspelt member, or one that holds no object, also arrives here as null and raises the
    // same error as an empty reference.
    if (!result)
        raisePlatform(ErrNoObject);
    return result;
}

int memberCount(QObject *collection)
{
    if (!collection)
        raisePlatform(ErrNoObject);
    // An object without a Count property gives an invalid value, which converts to 0 and so looks
    // like an empty collection.
    return collection->property("Count").toInt();
}

DbObject dbObjectOf(const QVariant &value)
{
    DbObject out;
    if (!value.isValid())
        return out;
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<ado::RecordsetPtr>()) {
        // The result holds plain pointers and keeps nothing alive, so the value passed in must
        // outlive its use.
        out.recordset = value.value<ado::RecordsetPtr>().data();
    } else if (type == QMetaType::fromType<ConnectionPtr>()) {
        out.connection = value.value<ConnectionPtr>().data();
    } else if (type.flags() & QMetaType::PointerToQObject) {
        out.recordset = qobject_cast<ado::Recordset *>(qvariant_cast<QObject *>(value));
    }
    return out;
}

bool holdsObject(const QVariant &value)
{
    if (!dbObjectOf(value).isNothing())
        return true;
    // Catches objects that dbObjectOf reads as nothing because they are neither a record set nor a
    // connection.
    return value.isValid() && (value.metaType().flags() & QMetaType::PointerToQObject)
        && qvariant_cast<QObject *>(value) != nullptr;
}

bool isObjectOrNothing(const QVariant &value)
{
    if (!value.isValid())
        return true;
    const QMetaType type = value.metaType();
    return (type.flags() & QMetaType::PointerToQObject) || type == QMetaType::fromType<ado::RecordsetPtr>()
        || type == QMetaType::fromType<ConnectionPtr>();
}

QStringList queryColumns(ado::Connection *connection, const QString &sql)
{
    if (!connection)
        raisePlatform(ErrNoObject);
    try {
        connection->requireOpen();
    } catch (const ado::Error &e) {
        // Callers of the model expect VelliumError, so the number and text are carried over into
        // one.
        throw VelliumError(e.number(), e.description());
    }
    QSqlQuery query(connection->database());
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        const QSqlError error = query.lastError();
        // The database's own message is preferred; the general text covers failures for which the
        // driver supplies none.
        QString text = error.databaseText().trimmed();
        if (text.isEmpty())
            text = error.text().trimmed();
        throw VelliumError(ado::adErrGeneric, text);
    }
    QStringList names;
    // The column layout is known once the query has run, so no call to next() is needed. A
    // statement that returns no columns gives an empty list.
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

QStringList recordsetColumns(const ado::Recordset &recordset)
{
    QStringList names;
    const int count = recordset.fieldCount();
    for (int i = 0; i < count; ++i)
        names.append(recordset.fieldInfo(i).name);
    return names;
}

// Keeps a plain pointer, so the record set must outlive this object. The row count is taken once,
// and rows added later are not seen.
BoundRows::BoundRows(ado::Recordset &rs) : m_rs(&rs), m_end(rs.RecordCount())
{
    const int position = rs.AbsolutePosition(); // 1-based; -1 no rows, -2 BOF, -3 EOF
    // In a set of 5 rows, position 3 gives first 2, BOF (-2) gives -1, and EOF (-3) gives 5, which
    // makes isEmpty() true.
    m_first = position > 0 ? position - 1 : position == -2 ? -1 : m_end;
}

QVariant BoundRows::value(int row, int column) const
{
    if (column < 0 || column >= m_rs->fieldCount() || row < 0 || row >= m_end)
        // A column the set lacks, or no record: the set answers itself, with
        // its own error. (The rows are read from first() on and never past
        // end(), so the only row outside is -1: the cursor stands before the
        // first record then, where the caller left it.)
        return m_rs->Fields(column).Value();
    return m_rs->cell(row, column);
}

std::optional<QStringList> ownerSourceColumns(QObject *owner)
{
    if (!owner)
        raisePlatform(ErrNoObject);
    const auto mode = DataMode(owner->property("DataMode").toInt());
    // No value means that there is nothing to check against, unlike an empty list, in which every
    // name would be missing.
    if (mode != DataMode::rptrecordset && mode != DataMode::rpttable && mode != DataMode::RptSql)
        return std::nullopt;
    // Kept in a local until the function returns, because db points into it and a shared
    // connection must stay alive while the query runs.
    const QVariant connect = owner->property("DbConnect");
    const DbObject db = dbObjectOf(connect);
    // An object of another kind is a type mismatch; no object at all is a missing reference.
    if (db.isNothing())
        raisePlatform(holdsObject(connect) ? ErrTypeMismatch : ErrNoObject);
    if (mode == DataMode::rptrecordset) {
        if (!db.recordset)
            raisePlatform(ErrTypeMismatch);
        return recordsetColumns(*db.recordset);
    }
    if (!db.connection)
        raisePlatform(ErrTypeMismatch);
    const QString source = owner->property("DataSource").toString();
    // In table mode a source of " orders " becomes "select * from orders"; a query is passed on
    // untouched.
    const QString sql = mode == DataMode::rpttable ? QStringLiteral("select * from ") + trimBlanks(source) : source;
    return queryColumns(db.connection, sql);
}

bool namesColumn(const QStringList &columns, const QString &name)
{
    for (const QString &column : columns) {
        const QString trimmed = trimBlanks(column);
        // A column " id " matches "id", but not "ID" or " id".
        if (!trimmed.isEmpty() && trimmed == name)
            return true;
    }
    return false;
}

} // namespace vellium
