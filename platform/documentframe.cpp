#include "platform/documentframe.h"

#include "platform/desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace platform {

namespace {

// What an empty document is: the word processors open an RTF file of no
// text whatever its name says.
const QByteArray kEmptyRtf = QByteArrayLiteral("{\\rtf1\\ansi\\deff0\n}\n");

// Only the start of a long file is shown; the rest stays in the file.
constexpr qint64 kShownBytes = 256 * 1024;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The words of an RTF text: groups of destinations that hold no text
// (fonts, colours, styles, pictures) and control words dropped.
QString rtfWords(const QString &rtf)
{
    static const QRegularExpression hidden(
        QStringLiteral(R"(\{\\(\*|fonttbl|colortbl|stylesheet|info|pict)[^{}]*(\{[^{}]*\}[^{}]*)*\})"));
    static const QRegularExpression paragraph(QStringLiteral(R"(\\(par|line)\b ?)"));
    static const QRegularExpression control(QStringLiteral(R"(\\[a-zA-Z]+-?\d* ?|\\[^a-zA-Z])"));
    QString text = rtf;
    text.remove(hidden);
    text.replace(paragraph, QStringLiteral("\n"));
    text.remove(control);
    text.remove(u'{');
    text.remove(u'}');
    return text.trimmed();
}

// The text of a file that is plain text (UTF-8 without NULs), or none.
std::optional<QString> readableText(const QString &file, const QString &name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = f.read(kShownBytes);
    if (head.contains('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(head);
    // A cut in the middle of a character at the end of the shown part is
    // no sign of a binary file.
    if (utf8.hasError() && f.size() <= kShownBytes)
        return std::nullopt;
    if (name.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) || head.startsWith("{\\rtf"))
        text = rtfWords(text);
    return text;
}

} // namespace

DocumentError::DocumentError(const QString &description)
    : std::runtime_error(description.toStdString()), m_description(description)
{
}

QByteArray readDocumentFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw DocumentError(QStringLiteral("找不到文件：%1").arg(native(path)));
    if (info.isDir())
        throw DocumentError(QStringLiteral("%1 是文件夹，不是文件。").arg(native(path)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("无法读取文件 %1：%2").arg(native(path), f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError || bytes.size() != f.size())
        throw DocumentError(QStringLiteral("无法读取文件 %1：%2").arg(native(path), f.errorString()));
    return bytes;
}

void writeDocumentFile(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo(path).isDir())
        throw DocumentError(QStringLiteral("%1 是文件夹，不能写成文件。").arg(native(path)));
    QSaveFile f(path);
    // The file is replaced whole by the rename; there is no older copy to
    // fall back on when the folder refuses a temporary file.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        throw DocumentError(QStringLiteral("无法写入文件 %1：%2").arg(native(path), f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw DocumentError(QStringLiteral("无法写入文件 %1：%2").arg(native(path), f.errorString()));
}

DocumentFrame::DocumentFrame(QWidget *parent)
    : QWidget(parent), m_info(new QLabel(this)), m_text(new QPlainTextEdit(this)),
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
    const QByteArray bytes = readDocumentFile(path);
    // Each document under its own name in a folder of its own, so the word
    // processor shows the name the user knows.
    const QString folder = m_dir.filePath(QString::number(++m_serial));
    if (!QDir().mkpath(folder))
        throw DocumentError(QStringLiteral("无法建立临时文件夹：%1").arg(native(folder)));
    const QString name = QFileInfo(path).fileName();
    const QString copy = QDir(folder).filePath(name);
    try {
        writeDocumentFile(copy, bytes);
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
    writeDocumentFile(path, readDocumentFile(m_file));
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
        openUrl(QUrl::fromLocalFile(m_file));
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
