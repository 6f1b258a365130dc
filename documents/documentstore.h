#pragma once
// Stored documents: a word-processor file kept whole in the large-object
// column `nr` of its record (wd_wd, gs_sb), Null when the record has none.
// The archive writes a record and its document in one transaction, so they
// land together or not at all; both windows read a record's document.
//
// A document may run to hundreds of megabytes, so it travels between the
// column and the program in pieces of bounded size in both directions:
// nothing here holds more of it than the caller hands in.

#include "shell/fieldtable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace platform::ado {
class Connection;
}

namespace pelora {

// What a desk read of a record's document before it began to change it:
// the SHA-256 of its bytes, or nothing when the record had none.
struct ShownDocument {
    std::optional<QByteArray> sha256;
    static ShownDocument of(const std::optional<QByteArray> &stored);
};

// What a read of a record's document found.
struct DocumentRead {
    ShownDocument shown;
    qint64 size = 0;
};

// Reads the document of the record with the id in the table (a fixed name
// given by the caller) and hands its bytes, in order, to `piece`, a bounded
// piece at a time (no call for an empty document). Nothing when no row has
// the id or its `nr` is Null. Throws platform::ado::Error, and whatever
// `piece` throws.
std::optional<DocumentRead> readStoredDocument(platform::ado::Connection &cn, const QString &table, int id,
                                               const std::function<void(QByteArrayView)> &piece);
// The same document whole, for callers that need the bytes in memory.
std::optional<QByteArray> readStoredDocument(platform::ado::Connection &cn, const QString &table, int id);

// The records of a table with documents (the archive's wd_wd, the
// equipment's gs_sb) with their documents.
class DocumentStore {
public:
    // The record's columns and values, as the window's field table gives
    // them.
    using Record = FieldTable::Statement;
    static const QString kArchive; // "wd_wd"

    // Writes into the table (a fixed name) through the program's connection.
    explicit DocumentStore(const QString &table = kArchive);
    DocumentStore(platform::ado::Connection &cn, const QString &table = kArchive);

    // A new record, holding the document when one is given (else `nr`
    // stays Null). Throws platform::ado::Error; nothing is written then.
    void insert(const Record &record, const std::optional<QByteArray> &document);
    // The record's columns written over the record with the id, and its
    // document replaced when one is given (else `nr` stays as it was).
    // False, with nothing written, when no record has the id any more or it
    // no longer holds what the record says was shown, or, when a document
    // is given with the one it was made from, another desk has stored
    // another document meanwhile. Throws platform::ado::Error; nothing is
    // written then.
    bool update(int id, const Record &record, const std::optional<QByteArray> &document,
                const std::optional<ShownDocument> &shown = std::nullopt);

private:
    platform::ado::Connection &m_cn;
    QString m_table;
};

} // namespace pelora
