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

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

// What an empty document is: the word processors open an RTF file of no
// text whatever its name says.
const QByteArray kEmptyRtf = QByteArrayLiteral("{\\rtf1\\ansi\\deff0\n}\n");

// Only the start of a long file is shown; the rest stays in the file.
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
QStringDecoder codePage(int page)
{
    for (const char *form : {"windows-", "cp"}) {
        QStringDecoder d((form + QByteArray::number(page)).constData(), QStringDecoder::Flag::Stateless);
        if (d.isValid())
            return d;
    }
    QStringDecoder western("windows-1252", QStringDecoder::Flag::Stateless);
    return western.isValid() ? std::move(western) : QStringDecoder(QStringDecoder::Latin1, QStringDecoder::Flag::Stateless);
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

// Groups that hold no text of the document.
bool isHiddenDestination(QByteArrayView word)
{
    return word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict";
}

// The words of an RTF text: groups of destinations that hold no text
// (fonts, colours, styles, pictures, and the ones marked \*) and control
// words dropped. A character outside the code page comes as \uN followed
// by \ucN stand-ins for older readers, which are skipped; one inside it
// comes as \'hh bytes of the code page, a Chinese one in two escapes, so
// a run of escapes is decoded at once. Bytes of 128 and over, which RTF
// writers escape, are read as UTF-8 where the file is UTF-8 throughout (a
// file written by hand) and in the code page otherwise. One pass, so a
// long file costs no more than its length.
QString rtfWords(QByteArrayView rtf, bool utf8Throughout)
{
    struct Group {
        int uc = 1;          // stand-ins after each \uN
        bool hidden = false; // no text of the document
    };
    std::vector<Group> groups(1);
    bool groupStart = false; // the next token may name the group's destination
    int skip = 0;            // stand-ins still to skip

    QStringDecoder page = codePage(1252);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out;
    QByteArray run;
    QStringDecoder *runDecoder = nullptr;
    const auto flush = [&] {
        if (!run.isEmpty())
            out += runDecoder->decode(run);
        run.clear();
    };
    const auto addByte = [&](char b, QStringDecoder *by) {
        if (by != runDecoder)
            flush();
        runDecoder = by;
        run += b;
    };
    const auto add = [&](QChar c) {
        flush();
        out += c;
    };

    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{' || c == '}') {
            ++i;
            skip = 0;
            groupStart = c == '{';
            if (c == '{')
                groups.push_back(groups.back());
            else if (groups.size() > 1)
                groups.pop_back();
            continue;
        }
        // Line ends only lay out the file.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        const bool first = std::exchange(groupStart, false);
        Group &group = groups.back();

        if (c != '\\') {
            ++i;
            if (skip > 0)
                --skip;
            else if (group.hidden)
                continue;
            else if (uchar(c) < 0x80)
                add(QLatin1Char(c));
            else
                addByte(c, utf8Throughout ? &utf8 : &page);
            continue;
        }
        if (i + 1 >= n)
            break;

        // A control symbol: a backslash and one character.
        const char symbol = rtf[i + 1];
        if (!isLetter(symbol)) {
            i += 2;
            int value = 0;
            if (symbol == '\'') {
                for (int k = 0; k < 2 && i < n && hexValue(rtf[i]) >= 0; ++k, ++i)
                    value = value * 16 + hexValue(rtf[i]);
            }
            if (symbol == '*' && first) {
                group.hidden = true;
                continue;
            }
            if (skip > 0) {
                --skip;
                continue;
            }
            if (group.hidden)
                continue;
            switch (symbol) {
            case '\'':
                addByte(char(value), &page);
                break;
            case '\\':
            case '{':
            case '}':
                add(QLatin1Char(symbol));
                break;
            case '~':
                add(u' ');
                break;
            case '\r':
            case '\n':
                add(u'\n');
                break;
            default: // optional hyphens and the like
                break;
            }
            continue;
        }

        // A control word: letters, a number perhaps, and a blank that
        // belongs to it.
        qsizetype end = i + 1;
        while (end < n && isLetter(rtf[end]))
            ++end;
        const QByteArrayView word = rtf.sliced(i + 1, end - i - 1);
        const bool negative = end + 1 < n && rtf[end] == '-' && isDigit(rtf[end + 1]);
        if (negative)
            ++end;
        qint64 param = 0;
        while (end < n && isDigit(rtf[end])) {
            param = qMin<qint64>(param * 10 + (rtf[end] - '0'), 1'000'000'000);
            ++end;
        }
        if (negative)
            param = -param;
        if (end < n && rtf[end] == ' ')
            ++end;
        i = end;

        if (word == "bin") {
            // Raw bytes that may hold anything, braces too.
            i += qBound<qint64>(0, param, n - i);
            skip = qMax(0, skip - 1);
            continue;
        }
        if (first && isHiddenDestination(word)) {
            group.hidden = true;
            continue;
        }
        if (skip > 0) {
            --skip;
            continue;
        }
        if (word == "ansicpg") {
            flush();
            page = codePage(int(param));
        } else if (word == "uc") {
            group.uc = int(qMax<qint64>(0, param));
        } else if (group.hidden) {
            continue;
        } else if (word == "u") {
            // A number over 32767 is written as its negative 16-bit twin.
            const qint64 unit = param < 0 ? param + 65536 : param;
            if (unit > 0 && unit <= 0xFFFF)
                add(QChar(char16_t(unit)));
            skip = group.uc;
        } else if (word == "par" || word == "line") {
            add(u'\n');
        } else if (word == "tab") {
            add(u'\t');
        }
    }
    flush();
    return out.trimmed();
}

// The text of a file that is plain text (UTF-8, else GBK/GB18030, without
// NULs) or RTF, or none.
std::optional<QString> readableText(const QString &file, const QString &name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = f.read(kShownBytes);
    if (head.contains('\0'))
        return std::nullopt;
    // A cut in the middle of a character at the end of the shown part is
    // no sign of a binary file: there the decoders hold such a tail back
    // rather than call it an error.
    const QStringDecoder::Flags flags = f.size() > head.size() ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless;
    QStringDecoder utf8(QStringDecoder::Utf8, flags);
    QString text = utf8.decode(head);
    if (name.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) || head.startsWith("{\\rtf"))
        return withShortLines(rtfWords(head, !utf8.hasError()));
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
