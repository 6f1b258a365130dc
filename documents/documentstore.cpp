#include "documents/documentstore.h"

#include "shell/helpers/module1.h"

#include "platform/ado.h"

#include <QCryptographicHash>

using platform::ado::Connection;
using platform::ado::Recordset;
using platform::ado::Transaction;

namespace pelora {

namespace {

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

ShownDocument ShownDocument::of(const std::optional<QByteArray> &stored)
{
    if (!stored)
        return {};
    return {QCryptographicHash::hash(*stored, QCryptographicHash::Sha256)};
}

namespace {

// The record's document as it is now, read under the lock of the update's
// transaction; nothing when the record is gone.
std::optional<ShownDocument> storedNow(Connection &cn, const QString &table, int id)
{
    Recordset rs;
    if (cn.isPostgres()) {
        // Only the fingerprint travels, not the document.
        rs.Open(QStringLiteral("select sha256(nr) from %1 where id=? for update").arg(table), cn, platform::ado::adOpenKeyset,
                platform::ado::adLockReadOnly, -1, {id});
        if (rs.rowCount() == 0)
            return std::nullopt;
        const QVariant v = rs.cell(0, 0);
        return v.isNull() ? ShownDocument{} : ShownDocument{v.toByteArray()};
    }
    rs.Open(QStringLiteral("select count(*) from %1 where id=?").arg(table), cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {id});
    if (rs.cell(0, 0).toInt() == 0)
        return std::nullopt;
    return ShownDocument::of(readStoredDocument(cn, table, id));
}

} // namespace

const QString DocumentStore::kArchive = QStringLiteral("wd_wd");

DocumentStore::DocumentStore(const QString &table) : m_cn(cnMain()), m_table(table) {}

DocumentStore::DocumentStore(Connection &cn, const QString &table) : m_cn(cn), m_table(table) {}

void DocumentStore::insert(const Record &record, const std::optional<QByteArray> &document)
{
    Transaction t(m_cn);
    FieldTable::insertRow(m_cn, m_table, withDocument(record, document));
    t.commit();
}

bool DocumentStore::update(int id, const Record &record, const std::optional<QByteArray> &document,
                           const std::optional<ShownDocument> &shown)
{
    Transaction t(m_cn);
    // A document made from the one this desk read is not stored over one
    // another desk has stored since.
    if (document && shown) {
        const std::optional<ShownDocument> now = storedNow(m_cn, m_table, id);
        if (!now || now->sha256 != shown->sha256)
            return false;
    }
    if (!FieldTable::updateRow(m_cn, m_table, QStringLiteral("id"), id, withDocument(record, document)))
        return false;
    t.commit();
    return true;
}

} // namespace pelora
