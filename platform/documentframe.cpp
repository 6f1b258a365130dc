#include "platform/documentframe.h"

#include "platform/desktop.h"
#include "platform/program.h"
#include "platform/rtftext.h"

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

// What the view shows of a file.
struct Shown {
    QString text;
    bool cut = false; // more text follows in the file
};

// The text of a file that is plain text (UTF-8, else GBK/GB18030, without
// NULs) or RTF, or none.
std::optional<Shown> readableText(const QString &file, const QString &name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = f.read(kShownBytes);
    const bool rtf = name.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) || head.startsWith("{\\rtf");
    if (rtf) {
        // Unescaped bytes of 128 and over are UTF-8 in a file written by
        // hand; where the text's own are not, the file is read again with
        // them in its code pages.
        for (const bool utf8 : {true, false}) {
            if (!utf8 && !f.seek(0))
                return std::nullopt;
            RtfText words(utf8, kShownBytes);
            for (QByteArray piece = utf8 ? head : f.read(kShownBytes); !piece.isEmpty() && words.read(piece);)
                piece = f.read(kShownBytes);
            const std::optional<QString> shown = words.text();
            if (words.notUtf8())
                continue;
            if (!shown)
                return std::nullopt;
            return Shown{withShortLines(*shown), words.cut()};
        }
        return std::nullopt;
    }
    if (head.contains('\0'))
        return std::nullopt;
    // A cut in the middle of a character at the end of the shown part is
    // no sign of a binary file: there the decoders hold such a tail back
    // rather than call it an error.
    const bool cut = f.size() > head.size();
    const QStringDecoder::Flags flags = cut ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless;
    QStringDecoder utf8(QStringDecoder::Utf8, flags);
    QString text = utf8.decode(head);
    if (utf8.hasError()) {
        // A Chinese desktop writes its text files in GBK.
        QStringDecoder gb("GB18030", flags);
        if (!gb.isValid())
            return std::nullopt;
        text = gb.decode(head);
        if (gb.hasError())
            return std::nullopt;
    }
    return Shown{withShortLines(text), cut};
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
      m_edit(new QPushButton(QStringLiteral("用文字处理程序打开"), this)),
      m_cut(new QLabel(QStringLiteral("文档较长，这里只显示了它开头的一部分。请用文字处理程序打开文档查看全文。"), this)),
      m_watcher(new QFileSystemWatcher(this))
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
    // Said below the text, so that nobody takes the start of a document for
    // the whole of it.
    m_cut->setObjectName(QStringLiteral("documentCut"));
    m_cut->setWordWrap(true);
    m_cut->hide();
    layout->addWidget(m_cut);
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
        m_cut->hide();
        return;
    }
    const qint64 size = QFileInfo(m_file).size();
    m_info->setText(QStringLiteral("文档：%1    大小：%2 字节").arg(m_name).arg(size));
    const std::optional<Shown> shown = readableText(m_file, m_name);
    m_text->setPlainText(shown ? shown->text : QStringLiteral("（此文档的内容不能在这里显示，请用文字处理程序打开。）"));
    m_cut->setVisible(shown && shown->cut);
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
