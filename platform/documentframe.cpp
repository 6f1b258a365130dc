#include "platform/documentframe.h"

#include "platform/desktop.h"
#include "platform/program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

// What an empty document is: the word processors open an RTF file of no
// text whatever its name says.
const QByteArray kEmptyRtf = QByteArrayLiteral("{\\rtf1\\ansi\\deff0\n}\n");

// Only the start of a long text is shown, so many bytes of it in UTF-8 (of
// a plain text, so many of the file); the rest stays in the file.
constexpr qint64 kShownBytes = 256 * 1024;

// A line is laid out whole before any of it shows, and a text saved without
// line breaks makes one immense line that takes seconds: the view breaks a
// line every so many characters.
constexpr qsizetype kShownLine = 1000;

QString withShortLines(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / kShownLine);
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c == u'\n') {
            run = 0;
        } else if (run >= kShownLine && !c.isLowSurrogate()) {
            out += u'\n';
            run = 0;
        }
        out += c;
        if (c != u'\n')
            ++run;
    }
    return out;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The decoder of a Windows code page as an RTF file names it
// (\ansicpgN); the Western one for a page the system has no decoder for.
// It keeps a character's first bytes until the rest comes.
QStringDecoder codePage(int page)
{
    for (const char *form : {"windows-", "cp"}) {
        QStringDecoder d((form + QByteArray::number(page)).constData());
        if (d.isValid())
            return d;
    }
    QStringDecoder western("windows-1252");
    return western.isValid() ? std::move(western) : QStringDecoder(QStringDecoder::Latin1);
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Groups that hold no text of the document: fonts, colours, styles,
// pictures, page headers and footers (which a plain-text save leaves out
// too), and the text written for readers that know no nested tables.
bool isHiddenDestination(QByteArrayView word)
{
    static const char *const hidden[] = {"fonttbl", "colortbl", "stylesheet", "info",    "pict",
                                         "header",  "headerl",  "headerr",    "headerf", "footer",
                                         "footerl", "footerr",  "footerf",    "nonesttables"};
    return std::find(std::begin(hidden), std::end(hidden), word) != std::end(hidden);
}

// The character a control word stands for, or 0.
char16_t characterOf(QByteArrayView word)
{
    static const std::pair<const char *, char16_t> characters[] = {
        {"line", u'\n'},       {"sect", u'\n'},        {"page", u'\n'},       {"tab", u'\t'},
        {"ldblquote", u'“'},    {"rdblquote", u'”'},     {"lquote", u'‘'},       {"rquote", u'’'},
        {"emdash", u'—'},       {"endash", u'–'},        {"bullet", u'•'},       {"emspace", u'\u2003'},
        {"enspace", u'\u2002'}, {"qmspace", u'\u2005'},
    };
    for (const auto &[name, c] : characters) {
        if (word == name)
            return c;
    }
    return 0;
}

// The words of an RTF text, read a piece of the file at a time: groups of
// destinations that hold no text (above, and the ones marked \*) and
// control words dropped. A character outside the code page comes as \uN
// followed by \ucN stand-ins for older readers, which are skipped; one
// inside it comes as \'hh bytes of the code page, a Chinese one in two
// escapes, so a run of escapes is decoded at once. Bytes of 128 and over,
// which RTF writers escape, are read as UTF-8 where the file's head is
// UTF-8 (a file written by hand) and in the code page otherwise.
//
// Whatever was begun when a piece ends (a control word, an escape, a
// character's first bytes, \bin data) goes on in the next one, so the
// file never needs to be in memory, and the reading stops once the text
// holds as much as is shown: a file whose pictures come first still shows
// its text.
class RtfText {
public:
    explicit RtfText(bool utf8Throughout) : m_raw(utf8Throughout ? &m_utf8 : &m_page) {}
    Q_DISABLE_COPY_MOVE(RtfText)

    // Reads the next piece of the file; false once no more is wanted.
    bool read(QByteArrayView piece)
    {
        for (const char c : piece) {
            byte(c);
            if (m_full || m_binary)
                return false;
        }
        // A character whose bytes go on in the next piece waits in its
        // decoder.
        flush(false);
        return !m_full;
    }

    // The text read, or none where the file is binary.
    std::optional<QString> text()
    {
        if (m_binary)
            return std::nullopt;
        if (!m_full) {
            if (m_lex == Lex::Word)
                endWord();
            settle();
        }
        return m_out.trimmed();
    }

private:
    enum class Lex { Text, Backslash, Escape, Word, Bin };
    // Where a token stands: first in its group, it may name the group's
    // destination; after \* there, the destination is one that older
    // readers skip.
    enum class At { Inside, GroupStart, Starred };
    struct Group {
        int uc = 1;          // stand-ins after each \uN
        bool hidden = false; // no text of the document
    };
    // Braces nested deeper than this share the deepest group, so a file of
    // braces costs no memory.
    static constexpr qsizetype kDeepest = 1000;
    // Control words are at most 32 letters long.
    static constexpr qsizetype kLongestWord = 32;

    void byte(char c)
    {
        if (m_lex == Lex::Bin) {
            // Raw bytes that may hold anything, braces and NULs too.
            if (--m_binLeft == 0)
                m_lex = Lex::Text;
            return;
        }
        if (c == '\0') {
            m_binary = true;
            return;
        }
        switch (m_lex) {
        case Lex::Bin:
        case Lex::Text:
            break;
        case Lex::Backslash:
            if (isLetter(c)) {
                m_lex = Lex::Word;
                m_word = QByteArray(1, c);
                m_param = 0;
                m_negative = m_digits = false;
                return;
            }
            if (c == '\'') {
                m_lex = Lex::Escape;
                m_hex = m_hexDigits = 0;
                return;
            }
            m_lex = Lex::Text;
            symbol(c);
            return;
        case Lex::Escape:
            if (hexValue(c) >= 0) {
                m_hex = m_hex * 16 + hexValue(c);
                if (++m_hexDigits == 2) {
                    m_lex = Lex::Text;
                    escape();
                }
                return;
            }
            m_lex = Lex::Text;
            escape();
            break;
        case Lex::Word:
            // Letters, a number perhaps, and a blank that belongs to it.
            if (isLetter(c) && !m_negative && !m_digits) {
                if (m_word.size() < kLongestWord)
                    m_word += c;
                return;
            }
            if (c == '-' && !m_negative && !m_digits) {
                m_negative = true;
                return;
            }
            if (isDigit(c)) {
                m_digits = true;
                m_param = qMin<qint64>(m_param * 10 + (c - '0'), 1'000'000'000);
                return;
            }
            if (endWord() && c == ' ')
                return;
            // The next token, or the first byte of \bin data.
            byte(c);
            return;
        }

        if (c == '{' || c == '}') {
            m_skip = 0;
            m_at = c == '{' ? At::GroupStart : At::Inside;
            if (c == '{' && m_groups.size() < kDeepest)
                m_groups.push_back(m_groups.back());
            else if (c == '{')
                ++m_tooDeep;
            else if (m_tooDeep > 0)
                --m_tooDeep;
            else if (m_groups.size() > 1)
                m_groups.pop_back();
            return;
        }
        // Line ends only lay out the file.
        if (c == '\r' || c == '\n')
            return;
        m_tokenAt = std::exchange(m_at, At::Inside);
        if (c == '\\')
            m_lex = Lex::Backslash;
        else if (m_skip > 0)
            --m_skip;
        else if (m_groups.back().hidden)
            return;
        else if (uchar(c) < 0x80)
            put(char16_t(c));
        else
            addByte(c, m_raw);
    }

    // A control symbol: a backslash and one character.
    void symbol(char c)
    {
        if (c == '*' && m_tokenAt != At::Inside) {
            m_groups.back().hidden = true;
            m_at = At::Starred;
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (m_groups.back().hidden)
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            put(char16_t(c));
            break;
        case '~':
            put(u' ');
            break;
        case '\r':
        case '\n':
            put(u'\n');
            break;
        default: // optional hyphens and the like
            break;
        }
    }

    // A \'hh escape; one without its two digits is no byte.
    void escape()
    {
        if (m_skip > 0)
            --m_skip;
        else if (!m_groups.back().hidden && m_hexDigits == 2)
            addByte(char(m_hex), &m_page);
    }

    // Ends the control word read; whether a blank after it belongs to it.
    bool endWord()
    {
        m_lex = Lex::Text;
        const bool dash = m_negative && !m_digits;
        control(m_word, m_negative ? -m_param : m_param);
        // A dash that signs no number is text.
        if (dash)
            byte('-');
        return !dash;
    }

    void control(QByteArrayView word, qint64 param)
    {
        Group &group = m_groups.back();
        if (word == "bin") {
            if (param > 0) {
                m_lex = Lex::Bin;
                m_binLeft = param;
            }
            m_skip = qMax(0, m_skip - 1);
            return;
        }
        if (m_tokenAt != At::Inside && isHiddenDestination(word)) {
            group.hidden = true;
            return;
        }
        // Word writes a nested table's row end among the row's properties,
        // which older readers skip; they hold no text.
        if (m_tokenAt == At::Starred && word == "nesttableprops") {
            group.hidden = m_groups[m_groups.size() - 2].hidden;
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (word == "ansicpg") {
            flush();
            m_page = codePage(int(param));
        } else if (word == "uc") {
            group.uc = int(qMax<qint64>(0, param));
        } else if (group.hidden) {
            return;
        } else if (word == "u") {
            // A number over 32767 is written as its negative 16-bit twin.
            if (param >= -32768 && param <= 0xFFFF)
                put(char16_t(param < 0 ? param + 65536 : param));
            m_skip = group.uc;
        } else if (word == "par") {
            // Owed until more text follows: some writers end a cell's last
            // paragraph just before the cell, which ends the line itself.
            settle();
            owe(u'\n');
        } else if (word == "cell" || word == "nestcell") {
            // Cells apart by a tab, owed until more of the row follows.
            settle();
            while (m_owed.endsWith(u'\n'))
                m_owed.chop(1);
            owe(u'\t');
        } else if (word == "row" || word == "nestrow") {
            settle();
            m_owed.clear();
            show(u'\n');
        } else if (const char16_t c = characterOf(word)) {
            put(c);
        }
    }

    void addByte(char b, QStringDecoder *by)
    {
        if (by != m_runDecoder)
            flush();
        m_runDecoder = by;
        m_run += b;
    }

    // The run of bytes into the text; `whole` when the run ends here, so
    // that a character it leaves unfinished is dropped.
    void flush(bool whole = true)
    {
        if (!m_runDecoder)
            return;
        const QString decoded = m_runDecoder->decode(m_run);
        m_run.clear();
        for (const QChar c : decoded)
            show(c.unicode());
        if (whole) {
            m_runDecoder->resetState();
            m_runDecoder = nullptr;
        }
    }

    void put(char16_t c)
    {
        flush();
        show(c);
    }

    // Everything read so far in the text, a first half of a character with
    // no second one after it too.
    void settle()
    {
        flush();
        if (std::exchange(m_high, 0))
            append(u"\uFFFD");
    }

    // The view shows no control character but tabs and line breaks, and no
    // half of a character: a \uN first half pairs with a second one
    // however many stand-ins come between.
    void show(char16_t c)
    {
        if (const char16_t high = std::exchange(m_high, 0)) {
            if (QChar::isLowSurrogate(c)) {
                const char16_t pair[] = {high, c};
                append(QStringView(pair, 2));
                return;
            }
            append(u"\uFFFD");
        }
        if (QChar::isHighSurrogate(c))
            m_high = c;
        else if (QChar::isLowSurrogate(c))
            append(u"\uFFFD");
        else if (c == u'\t' || c == u'\n' || QChar::category(c) != QChar::Other_Control)
            append(QStringView(&c, 1));
    }

    // A tab or line break that shows only once more text follows it; as
    // many as can show at most.
    void owe(char16_t c)
    {
        if (m_owed.size() < kShownBytes)
            m_owed += c;
    }

    // One character, after the tabs and line breaks owed, unless the text
    // would then hold more than is shown.
    void append(QStringView c)
    {
        if (m_full)
            return;
        const char16_t u = c.front().unicode();
        const qsizetype size = m_owed.size() + (c.size() == 2 ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3);
        if (m_size + size > kShownBytes) {
            m_full = true;
            return;
        }
        m_out += m_owed;
        m_out += c;
        m_size += size;
        m_owed.clear();
    }

    Lex m_lex = Lex::Text;
    At m_at = At::Inside;
    At m_tokenAt = At::Inside; // where the control word or symbol read began
    QByteArray m_word;
    qint64 m_param = 0;
    bool m_negative = false;
    bool m_digits = false;
    int m_hex = 0;
    int m_hexDigits = 0;
    qint64 m_binLeft = 0;

    std::vector<Group> m_groups = std::vector<Group>(1);
    qsizetype m_tooDeep = 0;
    int m_skip = 0; // stand-ins still to skip

    QStringDecoder m_page = codePage(1252);
    QStringDecoder m_utf8 = QStringDecoder(QStringDecoder::Utf8);
    QStringDecoder *m_raw; // of bytes the file holds unescaped
    QByteArray m_run;
    QStringDecoder *m_runDecoder = nullptr;

    QString m_out;
    qint64 m_size = 0;     // of the text in UTF-8
    QString m_owed;        // tabs and line breaks not yet shown
    char16_t m_high = 0;   // a first half waiting for its second
    bool m_full = false;   // the text holds as much as is shown
    bool m_binary = false; // a NUL outside \bin data
};

// The text of a file that is plain text (UTF-8, else GBK/GB18030, without
// NULs) or RTF, or none.
std::optional<QString> readableText(const QString &file, const QString &name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = f.read(kShownBytes);
    const bool rtf = name.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) || head.startsWith("{\\rtf");
    if (!rtf && head.contains('\0'))
        return std::nullopt;
    // A cut in the middle of a character at the end of the shown part is
    // no sign of a binary file: there the decoders hold such a tail back
    // rather than call it an error.
    const QStringDecoder::Flags flags = f.size() > head.size() ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless;
    QStringDecoder utf8(QStringDecoder::Utf8, flags);
    QString text = utf8.decode(head);
    if (rtf) {
        RtfText words(!utf8.hasError());
        for (QByteArray piece = head; words.read(piece);) {
            piece = f.read(kShownBytes);
            if (piece.isEmpty())
                break;
        }
        const std::optional<QString> shown = words.text();
        return shown ? std::optional(withShortLines(*shown)) : std::nullopt;
    }
    if (utf8.hasError()) {
        // A Chinese desktop writes its text files in GBK.
        QStringDecoder gb("GB18030", flags);
        if (!gb.isValid())
            return std::nullopt;
        text = gb.decode(head);
        if (gb.hasError())
            return std::nullopt;
    }
    return withShortLines(text);
}

} // namespace

DocumentError::DocumentError(const QString &description)
    : std::runtime_error(description.toStdString()), m_description(description)
{
}

namespace {

// The piece a file is copied in.
constexpr qint64 kCopyPiece = 1024 * 1024;

// What tells a file read piece by piece from the same file read again: a
// fast fingerprint, since it goes over every byte twice while a document
// is stored. It tells changes apart, not forgeries: whoever can write the
// file can as well write it before it is read.
constexpr QCryptographicHash::Algorithm kReadCheck = QCryptographicHash::Md4;

// The file opened for reading, after the checks every read makes.
void openForReading(QFile &f)
{
    const QString path = f.fileName();
    const QFileInfo info(path);
    if (!info.exists())
        throw DocumentError(QStringLiteral("找不到文件：%1").arg(native(path)));
    if (info.isDir())
        throw DocumentError(QStringLiteral("%1 是文件夹，不是文件。").arg(native(path)));
    if (!f.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("无法读取文件 %1：%2").arg(native(path), f.errorString()));
}

[[noreturn]] void readFailed(const QFile &f)
{
    throw DocumentError(QStringLiteral("无法读取文件 %1：%2").arg(native(f.fileName()), f.errorString()));
}

// Reads the file on from where it stands, a piece at a time, handing each
// piece to `take`, until its end or until it has given more than `size`
// bytes (a file that grows as it is read ends the reading); the count of
// bytes read. At least one read is tried, so a file that tells no size and
// cannot be read is found out.
qint64 readPieces(QFile &in, qint64 size, const std::function<void(QByteArrayView)> &take)
{
    QByteArray piece(qBound<qint64>(4096, size, kCopyPiece), Qt::Uninitialized);
    qint64 total = 0;
    while (total <= size) {
        const qint64 n = in.read(piece.data(), piece.size());
        if (n < 0)
            readFailed(in);
        if (n == 0)
            break;
        take(QByteArrayView(piece.constData(), n));
        total += n;
    }
    return total;
}

} // namespace

QByteArray readDocumentFile(const QString &path)
{
    QFile f(path);
    openForReading(f);
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError || bytes.size() != f.size())
        readFailed(f);
    return bytes;
}

DocumentFileWriter::DocumentFileWriter(const QString &path) : m_path(path), m_file(path)
{
    if (QFileInfo(path).isDir())
        throw DocumentError(QStringLiteral("%1 是文件夹，不能写成文件。").arg(native(path)));
    // The file is replaced whole by the rename; there is no older copy to
    // fall back on when the folder refuses a temporary file.
    m_file.setDirectWriteFallback(false);
    if (!m_file.open(QIODevice::WriteOnly))
        throw DocumentError(QStringLiteral("无法写入文件 %1：%2").arg(native(path), m_file.errorString()));
}

void DocumentFileWriter::write(QByteArrayView piece)
{
    if (m_file.write(piece.data(), piece.size()) != piece.size())
        throw DocumentError(QStringLiteral("无法写入文件 %1：%2").arg(native(m_path), m_file.errorString()));
}

void DocumentFileWriter::commit()
{
    if (!m_file.commit())
        throw DocumentError(QStringLiteral("无法写入文件 %1：%2").arg(native(m_path), m_file.errorString()));
}

void writeDocumentFile(const QString &path, const QByteArray &bytes)
{
    DocumentFileWriter out(path);
    out.write(bytes);
    out.commit();
}

DocumentFileReader::DocumentFileReader(const QString &path) : m_file(path), m_read(kReadCheck)
{
    openForReading(m_file);
    m_size = m_file.size();
}

void DocumentFileReader::rewind()
{
    if (!m_file.seek(0))
        readFailed(m_file);
    m_at = 0;
    m_read.reset();
}

bool DocumentFileReader::holdsWhatWasRead()
{
    if (!m_file.seek(0))
        readFailed(m_file);
    QCryptographicHash now(kReadCheck);
    const qint64 total = readPieces(m_file, m_size, [&](QByteArrayView piece) { now.addData(piece); });
    return total == m_size && now.result() == m_read.result();
}

void DocumentFileReader::read(char *to, qint64 n)
{
    const auto changed = [this] {
        return DocumentError(QStringLiteral("文件 %1 在读取时被改动了。").arg(native(m_file.fileName())));
    };
    if (n < 0 || n > m_size - m_at)
        throw changed();
    const qint64 got = m_file.read(to, n);
    if (got < 0 || m_file.error() != QFileDevice::NoError)
        readFailed(m_file);
    if (got != n)
        throw changed();
    m_read.addData(QByteArrayView(to, n));
    m_at += n;
    if (m_at < m_size)
        return;
    // The last piece: the file ends where it ended when it was opened, and
    // still holds what was read, so no piece was read before it was
    // written over and another after.
    char more;
    if (m_file.read(&more, 1) != 0 || !holdsWhatWasRead())
        throw changed();
}

void copyDocumentFile(const QString &from, const QString &to)
{
    QFile in(from);
    openForReading(in);
    DocumentFileWriter out(to);
    const qint64 size = in.size();
    if (readPieces(in, size, [&](QByteArrayView piece) { out.write(piece); }) != size)
        readFailed(in);
    out.commit();
}

DocumentFrame::DocumentFrame(QWidget *parent)
    : QWidget(parent), m_dir(privateTempTemplate(QStringLiteral("frame"))), m_info(new QLabel(this)), m_text(new QPlainTextEdit(this)),
      m_edit(new QPushButton(QStringLiteral("用文字处理程序打开"), this)), m_watcher(new QFileSystemWatcher(this))
{
    m_info->setObjectName(QStringLiteral("documentInfo"));
    m_text->setObjectName(QStringLiteral("documentText"));
    m_text->setReadOnly(true);
    // A keyboard user reads the text as a mouse user does.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setAccessibleName(QStringLiteral("文档内容"));
    m_edit->setObjectName(QStringLiteral("documentEdit"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_info);
    layout->addWidget(m_edit, 0, Qt::AlignLeft);
    layout->addWidget(m_text, 1);
    m_edit->setEnabled(false);
    // Tab goes as the frame reads: the button, then the text.
    setTabOrder(m_edit, m_text);
    connect(m_edit, &QPushButton::clicked, this, &DocumentFrame::EditDocument);
    // The word processor may save by replacing the file: the watch is laid
    // on the new file again.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        watch();
        refresh();
    });
}

DocumentFrame::~DocumentFrame() = default;

void DocumentFrame::adopt(const QString &file, const QString &name)
{
    const QString old = m_file;
    m_file = file;
    m_name = name;
    if (!old.isEmpty() && old != file) {
        QFile::remove(old);
        QDir().rmdir(QFileInfo(old).absolutePath());
    }
    watch();
    refresh();
}

void DocumentFrame::watch()
{
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_file.isEmpty() && QFileInfo::exists(m_file))
        m_watcher->addPath(m_file);
}

void DocumentFrame::OpenDocument(const QString &path)
{
    if (!m_dir.isValid())
        throw DocumentError(QStringLiteral("无法建立临时文件夹：%1").arg(m_dir.errorString()));
    // Each document under its own name in a folder of its own, so the word
    // processor shows the name the user knows.
    const QString folder = m_dir.filePath(QString::number(++m_serial));
    if (!QDir().mkpath(folder))
        throw DocumentError(QStringLiteral("无法建立临时文件夹：%1").arg(native(folder)));
    const QString name = QFileInfo(path).fileName();
    const QString copy = QDir(folder).filePath(name);
    try {
        copyDocumentFile(path, copy);
    } catch (...) {
        QDir().rmdir(folder);
        throw;
    }
    adopt(copy, name);
}

void DocumentFrame::SaveDocument(const QString &path)
{
    if (m_file.isEmpty())
        throw DocumentError(QStringLiteral("没有打开的文档。"));
    copyDocumentFile(m_file, path);
}

void DocumentFrame::NewDocument()
{
    if (!m_dir.isValid())
        throw DocumentError(QStringLiteral("无法建立临时文件夹：%1").arg(m_dir.errorString()));
    const QString folder = m_dir.filePath(QString::number(++m_serial));
    if (!QDir().mkpath(folder))
        throw DocumentError(QStringLiteral("无法建立临时文件夹：%1").arg(native(folder)));
    const QString name = QStringLiteral("新文档.rtf");
    const QString copy = QDir(folder).filePath(name);
    writeDocumentFile(copy, kEmptyRtf);
    adopt(copy, name);
}

void DocumentFrame::CloseDocument()
{
    if (m_file.isEmpty())
        return;
    QFile::remove(m_file);
    QDir().rmdir(QFileInfo(m_file).absolutePath());
    m_file.clear();
    m_name.clear();
    watch();
    refresh();
}

void DocumentFrame::EditDocument()
{
    if (!m_file.isEmpty())
        openUrlOrTell(QUrl::fromLocalFile(m_file));
}

void DocumentFrame::refresh()
{
    m_edit->setEnabled(!m_file.isEmpty());
    if (m_file.isEmpty()) {
        m_info->clear();
        m_text->clear();
        return;
    }
    const qint64 size = QFileInfo(m_file).size();
    m_info->setText(QStringLiteral("文档：%1    大小：%2 字节").arg(m_name).arg(size));
    const std::optional<QString> text = readableText(m_file, m_name);
    m_text->setPlainText(text ? *text : QStringLiteral("（此文档的内容不能在这里显示，请用文字处理程序打开。）"));
}

QString DocumentFrame::infoText() const
{
    return m_info->text();
}

QString DocumentFrame::shownText() const
{
    return m_text->toPlainText();
}

} // namespace platform
