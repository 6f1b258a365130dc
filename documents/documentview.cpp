/*
 * Shows a record's document over the window it belongs to, and moves it between the database, a
 * working copy on disk and files the user picks. open() fills the frame from the working copy when
 * there is one and otherwise from the record, and close() writes the frame back to the copy during
 * an edit. DB_SavePic then turns a file into the source a store reads from. Whether the copy
 * exists is the state these steps share, and m_shown holds the fingerprint of the stored document
 * last read, by which editBegins() judges if the copy is still current.
 */
#include "documents/documentview.h"

#include "documents/documentstore.h"

#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/program.h"
#include "platform/documentframe.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QStyle>
#include <QVBoxLayout>

using namespace platform;

namespace pelora {

// Appended by open() outside an edit. close() doesn't cut it off again but sets the whole title
// anew.
const QString DocumentView::kReadOnlyMark = QStringLiteral("  (只读)");
const QString DocumentView::kFilter = QStringLiteral("Word文档") + QStringLiteral("(*.doc)|*.doc|");

namespace {

DocumentDialogHook &dialogHook()
{
    // One hook for both dialogs, made on first use. While it is empty, Qt's own dialogs are shown.
    static DocumentDialogHook hook;
    return hook;
}

// "description|pattern|..." as the file dialog's filter list.
QString qtFilter(const QString &filter)
{
    // "Word文档(*.doc)|*.doc|" splits into three parts, the last one empty, so the loop runs once
    // and the final bar adds no filter. That description already contains its pattern and stays as
    // it is; "Text|*.txt" would become "Text (*.txt)", since Qt takes the pattern from the
    // parentheses.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts.at(i) + (parts.at(i).contains(parts.at(i + 1)) ? QString() : QStringLiteral(" (") + parts.at(i + 1) + u')');
    return out.join(QStringLiteral(";;"));
}

// The busy pointer while the view opens, whatever way the opening ends.
struct BusyPointer {
    // Qt stacks override cursors, so each one set needs exactly one restore, on early returns too.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void setDocumentDialogHook(DocumentDialogHook hook)
{
    dialogHook() = std::move(hook);
}

void DocumentDialog::ShowOpen()
{
    // Set before the hook runs, which gets this dialog and can tell opening from saving by it. Qt
    // gives an empty name when the user cancels.
    saving = false;
    // Flags 4 hides the read-only check box, which Qt's dialog never shows.
    FileName = dialogHook() ? dialogHook()(*this)
                            : QFileDialog::getOpenFileName(QApplication::activeWindow(), DialogTitle, QString(),
                                                           qtFilter(Filter));
}

void DocumentDialog::ShowSave()
{
    saving = true;
    FileName = dialogHook() ? dialogHook()(*this)
                            : QFileDialog::getSaveFileName(QApplication::activeWindow(), DialogTitle, QString(),
                                                           qtFilter(Filter));
}

// ---------------------------------------------------------------------------
// The working copy and the transfers between a record and a file

WorkingCopy::WorkingCopy() : m_dir(privateTempTemplate(QStringLiteral("copy"))) {}

QString WorkingCopy::path() const
{
    return m_dir.filePath(QStringLiteral("temp.doc"));
}

bool WorkingCopy::exists() const
{
    // A directory that could not be made counts as having no copy.
    return m_dir.isValid() && QFileInfo::exists(path());
}

void WorkingCopy::remove()
{
    if (m_dir.isValid())
        QFile::remove(path());
}

// Neither a missing document nor an empty one creates a file: the first gives nothing, the second
// a result of size 0. Callers have to check both before they open the file.
std::optional<DocumentRead> DB_GetPic(ado::Connection &cn, const QString &table, int id, const QString &file)
{
    // The file is opened with the first piece: no piece, no file.
    std::optional<DocumentFileWriter> out;
    const std::optional<DocumentRead> read = readStoredDocument(cn, table, id, [&](QByteArrayView piece) {
        if (!out)
            out.emplace(file);
        out->write(piece);
    });
    // Reached only once the whole document has been read; an exception from the database or the
    // file leaves before it.
    if (out)
        out->commit();
    return read;
}

void savePicFailed(const DocumentError &error)
{
    MsgBox(QStringLiteral("SAVEPIC") + QStringLiteral("\r\n") + error.description(), vbOKOnly);
}

// The result alone doesn't say whether there is something to store. 1 with a document means a file
// is ready; 1 without one means it was missing or empty, and the user was told. 0 means no name
// was given, or the file was too large or could not be opened.
int DB_SavePic(const QString &file, std::unique_ptr<DocumentSource> &document)
{
    document.reset();
    if (file.isEmpty())
        return 0;
    const QFileInfo info(file);
    // The size counts for plain files only; anything else that exists, such as a directory, goes
    // on to the opening below.
    if (!info.exists() || (info.isFile() && info.size() == 0)) {
        MsgBox(file + QStringLiteral(" empty or not found."), vbOKOnly);
        return 1;
    }
    // The stored document's column takes less than 512 MB (32768 pieces of
    // 16 KB): a larger file is refused before it is read.
    constexpr qint64 kLargestDocument = qint64(32768) * 16384 - 1;
    // A file of 536,870,911 bytes still passes; one byte more is refused.
    if (info.isFile() && info.size() > kLargestDocument) {
        MsgBox(QStringLiteral("SAVEPIC") + QStringLiteral("\r\n") + QStringLiteral("溢出"), vbOKOnly);
        return 0;
    }
    try {
        auto opened = std::make_unique<DocumentFile>(file);
        // Emptied between the look and the opening: as an empty file.
        if (opened->size() == 0) {
            MsgBox(file + QStringLiteral(" empty or not found."), vbOKOnly);
            return 1;
        }
        // Handed over only after the checks, so on the other ways out the caller's pointer stays
        // null.
        document = std::move(opened);
        return 1;
    } catch (const DocumentError &e) {
        savePicFailed(e);
        return 0;
    }
}

int DB_SavePic(const QString &file, std::optional<QByteArray> &document)
{
    document.reset();
    std::unique_ptr<DocumentSource> source;
    const int result = DB_SavePic(file, source);
    // No source: the other overload has already given any message, and its result is passed on
    // with the document left empty.
    if (!source)
        return result;
    try {
        QByteArray bytes(source->size(), Qt::Uninitialized);
        source->read(bytes.data(), bytes.size());
        // Set only after the full read, so a failed read never leaves half a document with the
        // caller.
        document = std::move(bytes);
        return 1;
    } catch (const DocumentError &e) {
        savePicFailed(e);
        return 0;
    }
}

// ---------------------------------------------------------------------------
// The view

DocumentView::DocumentView(QWidget *window, Toolbar *toolbar1, Host host, int left, int top, int width, int height)
    : m_window(window), m_toolbar1(toolbar1), m_host(std::move(host))
{
    Toolbar2 = new Toolbar(window);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    QStyle *s = window->style();
    // The order of these three calls fixes the indexes 1 to 3 that Toolbar2_ButtonClick() switches
    // on.
    Toolbar2->addButton(QStringLiteral("返 回"), QStringLiteral("返回"), s->standardIcon(QStyle::SP_ArrowBack));
    Toolbar2->addButton(QStringLiteral("导 入"), QStringLiteral("导入"), s->standardIcon(QStyle::SP_DialogOpenButton));
    Toolbar2->addButton(QStringLiteral("导 出"), QStringLiteral("导出"), s->standardIcon(QStyle::SP_DialogSaveButton));
    Toolbar2->setGeometry(toolbar1->geometry());
    Toolbar2->hide();
    // The connection ends with the window or the toolbar, not with this view, so the view has to
    // live as long as clicks can arrive.
    QObject::connect(Toolbar2, &Toolbar::ButtonClick, window, [this](int index) { Toolbar2_ButtonClick(index); });

    Frame = new QFrame(window);
    Frame->setObjectName(QStringLiteral("Frame3"));
    Frame->setGeometry(twipsRect(left, top, width, height));
    Frame->setAutoFillBackground(true);
    Frame->setAccessibleName(QStringLiteral("文档"));
    OleSubFrmX1 = new DocumentFrame(Frame);
    OleSubFrmX1->setObjectName(QStringLiteral("OleSubFrmX1"));
    auto *layout = new QVBoxLayout(Frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OleSubFrmX1);
    Frame->hide();
}

bool DocumentView::isShown() const
{
    // Asks whether the frame would be seen if the window were, so the answer stays true while the
    // window itself is hidden.
    return Frame->isVisibleTo(m_window);
}

void DocumentView::showError(const QString &description) const
{
    MsgBox(description, vbExclamation, m_window->windowTitle());
}

bool DocumentView::openFile(const QString &path)
{
    try {
        OleSubFrmX1->OpenDocument(path);
        return true;
    } catch (const DocumentError &e) {
        showError(e.description());
        return false;
    }
}

bool DocumentView::newDocument()
{
    try {
        OleSubFrmX1->NewDocument();
        return true;
    } catch (const DocumentError &e) {
        showError(e.description());
        return false;
    }
}

// A working copy goes before the record because it may hold changes from an earlier close() that
// are not stored yet. Without rows there is something to show only during an edit. On a failure
// the view stays hidden and the window as it was.
void DocumentView::open()
{
    if (isShown())
        return;
    const bool editing = m_host.editing();
    {
        BusyPointer busy;
        bool opened = false;
        if (m_host.hasRows()) {
            if (m_copy.exists()) {
                opened = openFile(m_copy.path());
            } else {
                // While adding, no stored record is the current one.
                const int id = m_host.adding() ? -1 : m_host.currentId();
                std::optional<DocumentRead> stored;
                try {
                    stored = DB_GetPic(cnMain(), m_host.table, id, m_copy.path());
                } catch (const ado::Error &e) {
                    ShowDbError(e, vbInformation);
                    return;
                } catch (const DocumentError &e) {
                    showError(e.description());
                    return;
                }
                // A record without a document is kept as a ShownDocument with no fingerprint. That
                // differs from an empty m_shown, which editBegins() takes to mean that nothing was
                // read.
                m_shown = stored ? stored->shown : ShownDocument{};
                // An empty stored value shows as an empty document.
                opened = !stored || stored->size == 0 ? newDocument() : openFile(m_copy.path());
            }
        } else {
            if (!editing)
                return;
            opened = m_copy.exists() ? openFile(m_copy.path()) : newDocument();
        }
        if (!opened)
            return;
    }
    show();
    if (!editing)
        m_window->setWindowTitle(m_window->windowTitle() + kReadOnlyMark);
}

// Drops a copy left from viewing when the record no longer holds the document it was made from, so
// that the next open() reads the record again.
void DocumentView::editBegins()
{
    if (!m_copy.exists())
        return;
    std::optional<ShownDocument> now;
    try {
        now = storedDocument(cnMain(), m_host.table, m_host.currentId());
    } catch (const ado::Error &) {
        // A database that does not answer now leaves the copy: the save
        // compares again and refuses a copy made from another document.
        return;
    }
    // Two missing fingerprints compare equal: a record that had no document then and has none now
    // keeps its copy.
    if (!m_shown || !now || now->sha256 != m_shown->sha256)
        m_copy.remove();
}

void DocumentView::show()
{
    // Taken before anything is hidden or disabled, since Qt moves the focus away from such a
    // widget.
    m_opener = QApplication::focusWidget();
    m_toolbar1->hide();
    Toolbar2->show();
    Frame->show();
    Frame->raise();
    // Raised after the frame, so the toolbar stays on top where the two overlap.
    Toolbar2->raise();
    Toolbar2->buttonWidget(1)->setFocus();
    setCovered(true);
}

void DocumentView::setCovered(bool covered)
{
    if (covered) {
        m_disabled.clear();
        for (QWidget *w : std::as_const(m_host.covered))
            if (w->isEnabled()) {
                // Only widgets enabled at this moment are noted, so one that was already disabled
                // is not switched on when the view closes.
                m_disabled << w;
                w->setEnabled(false);
            }
        return;
    }
    // Each covered widget's own children keep the state they had: a locked
    // field stays locked.
    for (const QPointer<QWidget> &w : std::as_const(m_disabled))
        if (w)
            w->setEnabled(true);
    m_disabled.clear();
}

void DocumentView::Toolbar2_ButtonClick(int index)
{
    switch (index) {
    case 1:
        close();
        break;
    case 2:
        importDocument();
        break;
    case 3:
        exportDocument();
        break;
    default:
        break;
    }
}

// False means the edited document could not be saved to the copy; the view then stays open with
// the changes still in the frame. Outside an edit nothing is written, and whatever the frame holds
// is dropped, an imported file included.
bool DocumentView::close()
{
    if (!isShown())
        return true;
    if (m_host.editing()) {
        try {
            OleSubFrmX1->SaveDocument(m_copy.path());
        } catch (const DocumentError &e) {
            showError(e.description());
            return false;
        }
    }
    // Comes before the focus goes back, because the opener may lie in a covered widget and would
    // still count as disabled.
    setCovered(false);
    Toolbar2->hide();
    Frame->hide();
    OleSubFrmX1->CloseDocument();
    m_toolbar1->show();
    m_window->setWindowTitle(m_host.closedCaption);
    if (m_opener && m_opener->isEnabled() && m_opener->isVisibleTo(m_window))
        m_opener->setFocus();
    return true;
}

void DocumentView::importDocument()
{
    DocumentDialog dialog;
    dialog.Filter = kFilter;
    dialog.DialogTitle = QStringLiteral("选择要导入的文档");
    dialog.Flags = 4;
    dialog.ShowOpen();
    // The trimmed name only tells whether a file was chosen; the name is used below as the dialog
    // gave it.
    const QString name = dialog.FileName.trimmed();
    if (name.isEmpty())
        return;
    if (!QFileInfo::exists(dialog.FileName)) {
        MsgBox(dialog.FileName + QStringLiteral("没有找到文件"), vbInformation);
        return;
    }
    // The frame keeps its document when the chosen file cannot be read.
    openFile(dialog.FileName);
}

// Writes what the frame shows now, unsaved changes included, and touches neither the working copy
// nor the record.
void DocumentView::exportDocument()
{
    DocumentDialog dialog;
    dialog.Filter = kFilter;
    dialog.DialogTitle = QStringLiteral("选择要导出的路径");
    dialog.Flags = 4;
    dialog.ShowSave();
    if (dialog.FileName.trimmed().isEmpty())
        return;
    try {
        OleSubFrmX1->SaveDocument(dialog.FileName);
    } catch (const DocumentError &e) {
        showError(e.description());
    }
}

// With a document showing, a request to close the window closes just the view and is refused, even
// when close() succeeds. The next request finds the view hidden, removes the working copy and lets
// the window go.
bool DocumentView::windowMayClose()
{
    if (isShown()) {
        close();
        return false;
    }
    m_copy.remove();
    return true;
}

} // namespace pelora
