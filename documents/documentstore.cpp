#include "documents/documentstore.h"

#include "shell/helpers/module1.h"

#include "platform/ado.h"

using platform::ado::Connection;
using platform::ado::Recordset;
using platform::ado::Transaction;

namespace pelora {

namespace {

const QString kTable = QStringLiteral("wd_wd");
const QString kDocumentColumn = QStringLiteral("nr");

// The record with its document as one more column; an empty document is
// stored as an empty value, not as Null.
DocumentStore::Record withDocument(DocumentStore::Record record, const std::optional<QByteArray> &document)
{
    if (document) {
        record.columns << kDocumentColumn;
        record.values << QVariant(document->isNull() ? QByteArray("", 0) : *document);
    }
    return record;
}

} // namespace

std::optional<QByteArray> readStoredDocument(Connection &cn, const QString &table, int id)
{
    Recordset rs;
    rs.Open(QStringLiteral("select nr from %1 where id=?").arg(table), cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {id});
    if (rs.rowCount() == 0 || rs.cell(0, 0).isNull())
        return std::nullopt;
    const QVariant &value = rs.cell(0, 0);
    // Some drivers give an empty stored value back as a null array.
    const QByteArray bytes = value.toByteArray();
    return bytes.isNull() ? QByteArray("", 0) : bytes;
}

DocumentStore::DocumentStore() : m_cn(cnMain()) {}

DocumentStore::DocumentStore(Connection &cn) : m_cn(cn) {}

void DocumentStore::insert(const Record &record, const std::optional<QByteArray> &document)
{
    Transaction t(m_cn);
    FieldTable::insertRow(m_cn, kTable, withDocument(record, document));
    t.commit();
}

bool DocumentStore::update(int id, const Record &record, const std::optional<QByteArray> &document)
{
    Transaction t(m_cn);
    if (!FieldTable::updateRow(m_cn, kTable, QStringLiteral("id"), id, withDocument(record, document)))
        return false;
    t.commit();
    return true;
}

} // namespace pelora
