#pragma once
// Stored documents: a word-processor file kept whole in the large-object
// column `nr` of its record (wd_wd, gs_sb), Null when the record has none.
// The archive writes a record and its document in one transaction, so they
// land together or not at all; both windows read a record's document.
//
// A document may run to hundreds of megabytes, so it travels between the
// column and the program in pieces of bounded size in both directions: a
// read hands it out a piece at a time, a store takes it from a
// DocumentSource a piece at a time, and nothing here holds more of it than
// one piece.

#include "shell/records.h"

#include "platform/documentframe.h"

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
// What the record with the id holds as its document now, without handing
// the document out: nothing when no row has the id. Throws
// platform::ado::Error.
std::optional<ShownDocument> storedDocument(platform::ado::Connection &cn, const QString &table, int id);

// A document on its way into a record, read piece by piece as it is
// written, so that no more of it is in memory than the piece in hand.
class DocumentSource {
public:
    virtual ~DocumentSource() = default;
    // Its length in bytes: a read from the first byte gives exactly so many.
    virtual qint64 size() const = 0;
    // Back to the first byte: every store starts there, so a store tried
    // again (another desk took the id) writes the whole document again.
    virtual void rewind() = 0;
    // The next n bytes into `to`. Throws when they cannot be read.
    virtual void read(char *to, qint64 n) = 0;
};

// A document held in memory.
class DocumentBytes final : public DocumentSource {
public:
    explicit DocumentBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 size() const override { return m_bytes.size(); }
    void rewind() override { m_at = 0; }
    void read(char *to, qint64 n) override;

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// A document in a file (a window's working copy), read while it is
// stored. Throws platform::DocumentError when the file cannot be opened or
// read, ends elsewhere than where it ended when it was opened, or once
// read to its end no longer holds what was read from it (written over
// meanwhile), so a store never takes a mix of two states of the file.
class DocumentFile final : public DocumentSource {
public:
    explicit DocumentFile(const QString &path) : m_reader(path) {}
    qint64 size() const override { return m_reader.size(); }
    void rewind() override { m_reader.rewind(); }
    void read(char *to, qint64 n) override { m_reader.read(to, n); }

private:
    platform::DocumentFileReader m_reader;
};

// The records of a table with documents (the archive's wd_wd, the
// equipment's gs_sb) with their documents.
class DocumentStore {
public:
    // The record's columns and values, as the window's field table gives
    // them.
    using Record = RecordStatement;
    static const QString kArchive; // "wd_wd"

    // Writes into the table (a fixed name) through the program's connection.
    explicit DocumentStore(const QString &table = kArchive);
    DocumentStore(platform::ado::Connection &cn, const QString &table = kArchive);

    // A new record, holding the document when one is given (else `nr`
    // stays Null), read from its first byte as it is written. Throws
    // platform::ado::Error, and whatever the document's read throws;
    // nothing is written then.
    void insert(const Record &record, DocumentSource *document);
    // The record's columns written over the record with the id, and its
    // document replaced when one is given (else `nr` stays as it was),
    // read from its first byte as it is written. False, with nothing
    // written, when no record has the id any more or it no longer holds
    // what the record says was shown, or, when a document is given with the
    // one it was made from, another desk has stored another document
    // meanwhile. Throws platform::ado::Error, and whatever the document's
    // read throws; nothing is written then.
    bool update(int id, const Record &record, DocumentSource *document,
                const std::optional<ShownDocument> &shown = std::nullopt);
    // The same with the document's bytes in memory.
    void insert(const Record &record, const std::optional<QByteArray> &document);
    bool update(int id, const Record &record, const std::optional<QByteArray> &document,
                const std::optional<ShownDocument> &shown = std::nullopt);

private:
    platform::ado::Connection &m_cn;
    QString m_table;
};

} // namespace pelora
