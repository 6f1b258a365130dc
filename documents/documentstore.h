#pragma once
// Stored documents: a word-processor file kept whole in the large-object
// column `nr` of its record (wd_wd, gs_sb), Null when the record has none.
// The archive writes a record and its document in one statement, so they
// land together or not at all; both windows read a record's document.

#include "shell/fieldtable.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::ado {
class Connection;
}

namespace pelora {

// The document of the record with the id in the table (a fixed name given
// by the caller): nothing when no row has the id or its `nr` is Null.
// Throws platform::ado::Error.
std::optional<QByteArray> readStoredDocument(platform::ado::Connection &cn, const QString &table, int id);

// What a desk read of a record's document before it began to change it:
// the SHA-256 of its bytes, or nothing when the record had none.
struct ShownDocument {
    std::optional<QByteArray> sha256;
    static ShownDocument of(const std::optional<QByteArray> &stored);
};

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
