#pragma once
// What the report export and the grid export share: files replaced only when
// the new one is complete, the overwrite question, GBK bytes for dBase
// files, the save dialog, the mouse pointer and the errors they raise.

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;
class QSqlDatabase;
class QSqlError;
struct sqlite3_stmt;

namespace vellium::exporting {

// Errors a writer raises itself: a file it cannot write, a division by a
// width of 0, a counter past 32 767.
enum : int { errDivisionByZero = 11, errOverflow = 6, errFileAccess = 75, errCancel = 32755 };
[[noreturn]] void raiseFileError(const QString &path, const QString &detail = QString());
// The file error of a database file the driver could not write: a file
// another program keeps locked past the driver's wait is told in Chinese,
// as the windows tell rows another desk holds; anything else in the
// driver's words.
[[noreturn]] void raiseDatabaseFileError(const QString &path, const QSqlError &error);
// Whether the driver gave up waiting for a lock another connection holds.
bool isLockWait(const QSqlError &error);
[[noreturn]] void raiseOverflow();

// A 16-bit counter moved on by one; error 6 past 32 767.
void increment(short &counter);
short checked16(qint64 value);

// Half-to-even rounding of a model value to a whole number.
qint64 roundEven(double value);

// A new file at `target` is written under a temporary name in the same
// folder and takes the target's name only by commit(), in one rename, so
// that an old file of that name stays whole until then. A writer that ends
// without commit() leaves no temporary file behind.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString &target, const QString &suffix = QString());
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    const QString &target() const { return m_target; }
    // The temporary file's path (it exists, empty, from construction on).
    const QString &tempPath() const { return m_temp; }
    void commit();
    // The file takes the target's name only while no file has it: false,
    // with the file that appeared meanwhile left alone, when one has.
    bool commitNew();

private:
    QString m_target;
    QString m_temp;
    bool m_committed = false;
};

// Lines of text into a file, each ended by CR LF, in UTF-8; written in
// large pieces. finish() raises when the file could not be written.
class LineWriter {
public:
    explicit LineWriter(const QString &path);
    ~LineWriter();
    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;
    void line(QStringView text);
    // A line in pieces: text, text with "&", "<", ">" and '"' escaped for
    // HTML, then the line's end.
    void piece(QStringView text) { append(text, false); }
    void escapedPiece(QStringView text) { append(text, true); }
    void endLine();
    void finish();

private:
    void append(QStringView text, bool escaped);
    void appendSlowly(QStringView text, bool escaped);
    // Room for `bytes` more bytes at m_used.
    char *room(qsizetype bytes);
    void flush();
    QFile *m_file;
    // Filled up to m_used; its size is the room it has.
    QByteArray m_buffer;
    qsizetype m_used = 0;
};

// The lines of a work table in `repseq` order, every column of each
// ("select *"), read through SQLite's own interface: a cell is a view of
// SQLite's UTF-16 text, valid until the next line, so a large table reaches
// the file without a value made for each cell. Errors raise
// platform::ado::Error.
class WorkLines {
public:
    WorkLines(const QSqlDatabase &db, const QString &table);
    ~WorkLines();
    WorkLines(const WorkLines &) = delete;
    WorkLines &operator=(const WorkLines &) = delete;
    bool next();
    // Column `index` of the line; empty for NULL and past the last column.
    QStringView cell(int index) const;
    // The line's `repmark`.
    QStringView mark() const { return cell(m_mark); }

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_columns = 0;
    int m_mark = -1;
};

// False when a file exists at path and the user does not answer Yes to the
// question 2005; true otherwise.
bool mayReplace(const QString &path);

// Raises a file error when path is a database file this process holds open
// (the program's own database, the report library's work database): an
// export must never change those under the program's feet.
void refuseOpenDatabase(const QString &path);

// The text in the Chinese code page (GBK), characters it lacks as "?".
QByteArray toGbk(QStringView text);
QString fromGbk(const QByteArray &bytes);
// The longest start of text whose GBK form takes at most `bytes` bytes.
QByteArray gbkPrefix(QStringView text, int bytes);

// A name as a delimited SQL identifier.
QString quotedName(const QString &name);

// The hourglass while a writer runs; the normal pointer again on every way
// out.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};
// Every override pointer taken down.
void normalPointer();

// Tests: called after every row a writer has put into its file, so that a
// test can make a writer fail half-way. Empty by default.
void setRowHook(std::function<void()> hook);
void rowWritten();

} // namespace vellium::exporting
