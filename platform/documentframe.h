#pragma once
// The frame that shows an attached word-processor document.
//
// The frame keeps its own copy of the document in a private temporary
// folder: opening a file copies it there, the desktop's word processor
// edits that copy, and saving copies it out again. So the file the frame
// was opened from is never changed behind the user's back, and closing the
// frame drops whatever was edited without a question. The frame shows the
// document's name and size, and its text where the file is plain text
// (UTF-8, or GBK as a Chinese desktop writes it) or RTF (its words without
// the control words, characters in the code pages of its fonts or as
// Unicode numbers alike, the bullets and check boxes of symbol fonts as signs); a very long
// line shows broken into lines of a bounded length. Only the start of a long text shows, and a line below it says so.

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <stdexcept>

class QFileSystemWatcher;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {

// A file that cannot be read or written; the description is one Chinese
// sentence naming the file.
class DocumentError : public std::runtime_error {
public:
    explicit DocumentError(const QString &description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

// The bytes of a file, read whole. Throws DocumentError when the file is
// gone, is a folder, or cannot be read.
QByteArray readDocumentFile(const QString &path);
// Writes the bytes to the file through a temporary file in its folder that
// takes the file's name only when complete, so a failure leaves the file
// that was there. Throws DocumentError.
void writeDocumentFile(const QString &path, const QByteArray &bytes);
// The same write piece by piece, for a document that is never whole in
// memory: the file takes its name at commit(), and a writer dropped
// before then leaves the file that was there. Throws DocumentError.
class DocumentFileWriter {
public:
    explicit DocumentFileWriter(const QString &path);
    void write(QByteArrayView piece);
    void commit();

private:
    QString m_path;
    QSaveFile m_file;
};
// The bytes of a file read piece by piece, for a document that is never
// whole in memory. size() is the file's size when it was opened, and a
// read from the start gives exactly so many bytes: a file that ends early,
// goes on past that size, or no longer holds the bytes read from it once
// the last one is read (written over in place meanwhile, at any size) is a
// failure of its last read, so a file changed while it is read never
// passes for the one that was opened, nor a mix of two of its states.
// Throws DocumentError (opening: the errors of readDocumentFile).
class DocumentFileReader {
public:
    explicit DocumentFileReader(const QString &path);
    qint64 size() const { return m_size; }
    // Back to the first byte.
    void rewind();
    // The next n bytes into `to`.
    void read(char *to, qint64 n);

private:
    // The file read again from its first byte gives what the reads gave.
    bool holdsWhatWasRead();

    QFile m_file;
    qint64 m_size = 0;
    qint64 m_at = 0;
    // The fingerprint of the bytes read since the first one.
    QCryptographicHash m_read;
};
// Copies the file piece by piece in the same way. Throws DocumentError
// (the errors of reading the source first, as readDocumentFile has them).
void copyDocumentFile(const QString &from, const QString &to);

class DocumentFrame : public QWidget {
    Q_OBJECT
public:
    explicit DocumentFrame(QWidget *parent = nullptr);
    ~DocumentFrame() override;

    // Loads the file into the frame in place of its document. Throws
    // DocumentError; the frame then keeps the document it had.
    void OpenDocument(const QString &path);
    // Writes the frame's document to the path, creating or replacing the
    // file there. Throws DocumentError; the file there is then unchanged.
    void SaveDocument(const QString &path);
    // An empty document (an empty RTF file) in place of the frame's one.
    void NewDocument();
    // Drops the frame's document without saving it.
    void CloseDocument();

    bool hasDocument() const { return !m_file.isEmpty(); }
    // The name the document came under, and the frame's own copy of it.
    QString documentName() const { return m_name; }
    QString documentFile() const { return m_file; }
    // What the frame shows: the name and size line, and the text.
    QString infoText() const;
    QString shownText() const;

    // Hands the frame's copy to the desktop's word processor through
    // platform::openUrlOrTell (whose hook tests replace); where no program
    // takes it, a message names the copy. What the user saves there is what
    // SaveDocument writes.
    void EditDocument();
    // Reads the frame's copy again to show it (after the word processor
    // saved it).
    void refresh();

private:
    void adopt(const QString &file, const QString &name);
    void watch();

    QTemporaryDir m_dir;
    QString m_file;
    QString m_name;
    int m_serial = 0;
    QLabel *m_info;
    QPlainTextEdit *m_text;
    QPushButton *m_edit;
    QLabel *m_cut;
    QFileSystemWatcher *m_watcher;
};

} // namespace platform
