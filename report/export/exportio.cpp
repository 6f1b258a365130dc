/*
 * Puts export output on disk so that an unfinished file never stands under the target's name, and
 * supplies the text, number, pointer and database helpers a writer needs around that. A writer
 * makes a ReplacingFile, writes to its temporary path and then commits; leaving early by an
 * exception lets the destructor remove the temporary file. For text output, WorkLines hands out
 * views of a table's cells, LineWriter encodes them into one buffer, and finish() has to run
 * before the commit, since the tail of the text sits in that buffer until then. Failures travel as
 * exceptions: VelliumError for files and overflow, platform::ado::Error for reading the work
 * table.
 */
#include "report/export/exportio.h"

#include "platform/ado.h"
#include "report/common/errors.h"
#include "report/common/grpmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellium::exporting {

// An empty detail drops the bracketed part, so the message ends with the path.
void raiseFileError(const QString &path, const QString &detail)
{
    QString text = QStringLiteral("文件写入失败：") + QDir::toNativeSeparators(path);
    if (!detail.isEmpty())
        text += QStringLiteral("（") + detail + QStringLiteral("）");
    throw VelliumError(errFileAccess, text);
}

namespace {

constexpr char16_t kFileInUse[] = u"其他程序正在使用这个文件，请稍后再试。";

} // namespace

// SQLite's busy and locked results (with their extended forms), as codes or,
// from a driver that gives none, as words.
bool isLockWait(const QSqlError &error)
{
    // The low byte of an extended SQLite code is its primary code: 517 (a busy snapshot) & 0xff
    // gives 5, SQLITE_BUSY. A code that does not parse as a number leaves numeric false, and the
    // words below decide.
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (numeric && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED))
        return true;
    const QString text = error.databaseText().toLower();
    return text.contains(QLatin1String("database is locked"))
        || text.contains(QLatin1String("database table is locked"));
}

void raiseDatabaseFileError(const QString &path, const QSqlError &error)
{
    raiseFileError(path, isLockWait(error) ? QString::fromUtf16(kFileInUse) : error.text());
}

void raiseOverflow() { throw VelliumError(errOverflow, QStringLiteral("溢出")); }

// The test comes before the step, so 32767 itself is still a valid count: 32766 moves on to 32767,
// and the next call raises.
void increment(short &counter)
{
    if (counter == 32767)
        raiseOverflow();
    ++counter;
}

// Without the range test the cast would wrap: 32768 would come out as -32768 and pass for a row
// number.
short checked16(qint64 value)
{
    if (value > 32767 || value < -32768)
        raiseOverflow();
    return short(value);
}

// nearbyint follows the current rounding mode, which by default takes ties to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
qint64 roundEven(double value) { return qint64(std::nearbyint(value)); }

// ------------------------------------------------------------ ReplacingFile

ReplacingFile::ReplacingFile(const QString &target, const QString &suffix) : m_target(target)
{
    const QFileInfo info(target);
    // The temporary file lies in the target's folder because rename() cannot cross file systems.
    // The suffix follows the random part, so a library that looks at the ending finds the one it
    // expects: b.dbf with suffix .dbf becomes .b.dbf.XXXXXX.dbf, with the X's filled in.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX")
                        + suffix);
    // Without this the file would vanish with the local QTemporaryFile at the end of the
    // constructor; from here on the destructor of ReplacingFile answers for it.
    temp.setAutoRemove(false);
    if (!temp.open())
        raiseFileError(target, temp.errorString());
    m_temp = temp.fileName();
    temp.close();
    // The new file keeps the old one's permissions; a first one gets those
    // a file made in the usual way gets.
    if (info.exists()) {
        QFile::setPermissions(m_temp, QFile::permissions(target));
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0666 & ~022 = 0644, where QTemporaryFile alone would leave the file to its owner only.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(QFile::encodeName(m_temp).constData(), 0666 & ~mask);
    }
}

ReplacingFile::~ReplacingFile()
{
    if (!m_committed)
        QFile::remove(m_temp);
}

// The writer must have closed or flushed its output before this. When the rename fails,
// m_committed stays false, so the destructor still removes the temporary file and the old target
// is untouched.
void ReplacingFile::commit()
{
    if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
        raiseFileError(m_target, QString::fromLocal8Bit(std::strerror(errno)));
    m_committed = true;
}

bool ReplacingFile::commitNew()
{
    const QByteArray from = QFile::encodeName(m_temp), to = QFile::encodeName(m_target);
    // A rename that never replaces; on a file system without it, a second
    // name, which the destructor then takes from the temporary file.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        m_committed = true;
        return true;
    }
    if (errno == EEXIST)
        return false;
    // These two codes mean that the file system or the kernel lacks the no-replace rename. link()
    // also refuses a name that exists, so the promise holds. m_committed stays false here on
    // purpose: the destructor drops the temporary name while the data lives on under the target's.
    if (errno == EINVAL || errno == ENOSYS) {
        if (::link(from.constData(), to.constData()) == 0)
            return true;
        if (errno == EEXIST)
            return false;
    }
    raiseFileError(m_target, QString::fromLocal8Bit(std::strerror(errno)));
}

// -------------------------------------------------------------- LineWriter

namespace {
constexpr qsizetype WriteSize = 1 << 20;
}

LineWriter::LineWriter(const QString &path) : m_file(new QFile(path))
{
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        raiseFileError(path, m_file->errorString());
    // The 4096 bytes beyond WriteSize let a line that begins just below the mark usually end in
    // the buffer before endLine() flushes.
    m_buffer.resize(WriteSize + 4096);
}

LineWriter::~LineWriter() { delete m_file; }

void LineWriter::line(QStringView text)
{
    piece(text);
    endLine();
}

// May flush, which sets m_used back to 0, and may reallocate the buffer, so a pointer from an
// earlier call is no longer valid. Growing comes after the flush, when the buffer holds nothing
// that is still needed. The caller moves m_used on by what it really wrote.
char *LineWriter::room(qsizetype bytes)
{
    if (m_used + bytes > m_buffer.size()) {
        flush();
        if (bytes > m_buffer.size())
            m_buffer.resize(bytes);
    }
    return m_buffer.data() + m_used;
}

void LineWriter::append(QStringView text, bool escaped)
{
    // UTF-8 (and the entities) written straight into the buffer in one
    // pass: the bulk of a page is short cells and ASCII markup, for which
    // an encoder or a byte array of their own would cost more than the
    // text. Six bytes a character is the most either takes.
    char *out = room(text.size() * 6);
    // Works on UTF-16 units: below 0x80 one byte, below 0x800 two, other single units three, a
    // surrogate pair four. U+4E2D becomes E4 B8 AD. The bound of six comes from the longest
    // entity, &quot;, as plain UTF-8 needs at most three bytes a unit.
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t c = *p;
        if (c < 0x80) {
            ++p;
            if (escaped && (c == u'&' || c == u'<' || c == u'>' || c == u'"')) {
                const char *entity = c == u'&' ? "&amp;" : c == u'<' ? "&lt;" : c == u'>' ? "&gt;" : "&quot;";
                const size_t n = std::strlen(entity);
                std::memcpy(out, entity, n);
                out += n;
            } else {
                *out++ = char(c);
            }
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
            ++p;
        } else if (!QChar::isSurrogate(c)) {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
            ++p;
        } else if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            // The pair D83D DE00 joins to U+1F600 and is written as F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, p[1]);
            *out++ = char(0xf0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3f));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
            p += 2;
        } else {
            // A lone surrogate: the rest as Qt's encoder writes it.
            m_used = out - m_buffer.constData();
            appendSlowly(QStringView(p, end), escaped);
            return;
        }
    }
    m_used = out - m_buffer.constData();
}

void LineWriter::appendSlowly(QStringView text, bool escaped)
{
    const auto encode = [this](QStringView part) {
        // Three bytes a unit are enough here, because entities never pass through this encoder.
        char *out = room(part.size() * 3);
        QStringEncoder encoder(QStringConverter::Utf8);
        m_used = encoder.appendToBuffer(out, part) - m_buffer.constData();
    };
    if (!escaped) {
        encode(text);
        return;
    }
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'&' && c != u'<' && c != u'>' && c != u'"')
            continue;
        // The run before the special character goes first to keep the order. The character itself
        // goes back to append(), which handles it as ASCII and so cannot come back here.
        encode(text.mid(from, i - from));
        append(text.mid(i, 1), true);
        from = i + 1;
    }
    encode(text.mid(from));
}

void LineWriter::endLine()
{
    char *out = room(2);
    out[0] = '\r';
    out[1] = '\n';
    m_used += 2;
    // The size is tested only at a line's end, so short lines gather to about 1 MiB for each
    // write.
    if (m_used >= WriteSize)
        flush();
}

void LineWriter::flush()
{
    if (m_used == 0)
        return;
    if (m_file->write(m_buffer.constData(), m_used) != m_used)
        raiseFileError(m_file->fileName(), m_file->errorString());
    m_used = 0;
}

// The destructor does not flush m_buffer, so a writer that skips this call loses the last lines.
// The error is read once more after close(), since closing can fail too.
void LineWriter::finish()
{
    flush();
    if (!m_file->flush())
        raiseFileError(m_file->fileName(), m_file->errorString());
    m_file->close();
    if (m_file->error() != QFileDevice::NoError)
        raiseFileError(m_file->fileName(), m_file->errorString());
}

// --------------------------------------------------------------- WorkLines

WorkLines::WorkLines(const QSqlDatabase &db, const QString &table)
{
    // The driver hands out its raw connection in a QVariant; the type name is checked first
    // because the cast would misread another driver's handle.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3 *connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3 *const *>(handle.constData())
        : nullptr;
    if (!connection)
        throw platform::ado::Error(QStringLiteral("工作数据库未打开"));
    const QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" order by repseq");
    // The length is given in bytes, two for each UTF-16 unit.
    if (sqlite3_prepare16_v2(connection, sql.utf16(), int(sql.size() * 2), &m_statement, nullptr) != SQLITE_OK) {
        // The message is copied before the statement is finalized. A constructor that throws gets
        // no destructor call, so the statement is released here.
        const QString text = QString::fromUtf8(sqlite3_errmsg(connection));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw platform::ado::Error(text);
    }
    m_columns = sqlite3_column_count(m_statement);
    // Without a repmark column m_mark stays -1, and mark() is then empty through the range test in
    // cell().
    for (int i = 0; i < m_columns; ++i)
        if (qstricmp(sqlite3_column_name(m_statement, i), "repmark") == 0) {
            m_mark = i;
            break;
        }
}

WorkLines::~WorkLines() { sqlite3_finalize(m_statement); }

bool WorkLines::next()
{
    const int step = sqlite3_step(m_statement);
    if (step == SQLITE_ROW)
        return true;
    if (step == SQLITE_DONE)
        return false;
    // A read that fails half-way must not pass for the table's end.
    throw platform::ado::Error(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))));
}

QStringView WorkLines::cell(int index) const
{
    if (index < 0 || index >= m_columns)
        return {};
    // The text must be fetched before its length: this call converts the value to UTF-16, and the
    // byte count then belongs to that form. Six bytes make a view of three units.
    const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(m_statement, index));
    if (!text)
        return {};
    return QStringView(text, sqlite3_column_bytes16(m_statement, index) / 2);
}

bool mayReplace(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    // The hourglass comes down so that the question is shown under the normal pointer. After a Yes
    // one override goes back up for the rest of the writing; after a No the caller has nothing
    // left to do.
    normalPointer();
    const bool yes = ShowResMessage(2005, 3) == 6;
    if (yes && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return yes;
}

void refuseOpenDatabase(const QString &path)
{
    // A path that cannot be looked up, such as a new file's, matches no open database. Device and
    // inode together identify a file.
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return;
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        // The false keeps the lookup from opening a connection that is closed.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isValid() || !db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
            continue;
        // The same file under any name: a link or another spelling of the
        // path is still that database.
        struct stat open {};
        if (::stat(QFile::encodeName(db.databaseName()).constData(), &open) == 0 && open.st_dev == target.st_dev
            && open.st_ino == target.st_ino)
            throw VelliumError(errFileAccess, QStringLiteral("不能导出到程序正在使用的数据库：")
                                                  + QDir::toNativeSeparators(path)
                                                  + QStringLiteral("，请另选一个文件名。"));
    }
}

// --------------------------------------------------------------------- GBK

namespace {

// One converter per thread, kept: opening one costs more than converting
// a cell.
iconv_t gbkConverter()
{
    thread_local iconv_t cd = iconv_open("GBK", "UTF-8");
    return cd;
}

// The whole text in one call; false when a character has no GBK form.
bool convertWhole(const QByteArray &utf8, QByteArray &out)
{
    iconv_t cd = gbkConverter();
    // GBK takes no more bytes than UTF-8 for a character both hold, so the output cannot run out
    // of room.
    out.resize(utf8.size() + 8);
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1);
    // Puts the kept converter back to its initial state, so a failed text leaves nothing behind
    // for the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.truncate(out.size() - qsizetype(outLeft));
    return ok;
}

// A negative limit means none. With limit 3, two Chinese characters need four bytes, so the second
// pass keeps the first one and returns two bytes.
QByteArray gbkOf(QStringView text, int limit)
{
    QByteArray whole;
    if (gbkConverter() == iconv_t(-1))
        return text.toLatin1();
    if (convertWhole(text.toUtf8(), whole) && (limit < 0 || whole.size() <= limit))
        return whole;
    // Character by character: what GBK lacks becomes "?", and a limit
    // never splits a character.
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is converted as one character, so it gives one "?" and not two.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray piece;
        if (!convertWhole(text.mid(i, n).toUtf8(), piece))
            piece = QByteArrayLiteral("?");
        i += n - 1;
        if (limit >= 0 && out.size() + piece.size() > limit)
            break;
        out += piece;
    }
    return out;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

QByteArray toGbk(QStringView text)
{
    if (isAscii(text))
        return text.toLatin1();
    return gbkOf(text, -1);
}

QByteArray gbkPrefix(QStringView text, int bytes)
{
    // ASCII takes one byte a character in GBK, so cutting by characters is cutting by bytes.
    if (isAscii(text))
        return text.left(bytes).toLatin1();
    return gbkOf(text, bytes);
}

QString fromGbk(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    // A two-byte GBK character usually becomes three bytes of UTF-8, which doubling covers.
    // Conversion stops at a malformed byte, and the text before it is returned.
    QByteArray out(bytes.size() * 2 + 4, '\0');
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.truncate(out.size() - int(outLeft));
    return QString::fromUtf8(out);
}

// Doubling the inner quotes keeps them part of the name: a"b becomes "a""b".
QString quotedName(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// ----------------------------------------------------------------- pointer

BusyPointer::BusyPointer()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() { normalPointer(); }

void normalPointer()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Override pointers stack, so the loop runs until none is left, including those set outside
    // this code.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// -------------------------------------------------------------------- hook

namespace {
// The hook is built on first use and shared by the whole process.
std::function<void()> &rowHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void setRowHook(std::function<void()> hook) { rowHook() = std::move(hook); }

// What the hook throws passes straight into the writer that called, which then takes its ordinary
// failure path.
void rowWritten()
{
    if (rowHook())
        rowHook()();
}

} // namespace vellium::exporting
