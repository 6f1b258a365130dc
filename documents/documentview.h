#pragma once
// The document view that a data window opens on its record's attached
// document: the view toolbar (返回, 导入, 导出) in place of the record
// toolbar, and the document frame over the window's data area. The archive
// window and the engineering window each host one, with a working copy of
// their own, so neither can overwrite or delete the document the other is
// showing.
//
// The working copy holds the document of the current record as last read
// or edited, until the host stores or drops it; while it exists the view
// shows it in preference to the stored document. The host decides when it
// goes (workingCopy().remove()).

#include "documents/documentstore.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QWidget;

namespace platform {
class DocumentFrame;
class Toolbar;
} // namespace platform

namespace pelora {

// The open and save dialogs of the view: what the view sets and reads.
struct DocumentDialog {
    QString Filter;
    QString DialogTitle;
    int Flags = 0;
    QString FileName;
    bool saving = false;
    // The chosen path in FileName; empty after a cancel.
    void ShowOpen();
    void ShowSave();
};
// Tests answer the dialogs: the hook gets the dialog as set and gives the
// chosen path, or the empty text for a cancel. An empty hook restores the
// dialogs.
using DocumentDialogHook = std::function<QString(const DocumentDialog &)>;
void setDocumentDialogHook(DocumentDialogHook hook);

// A window's private working copy: a file "temp.doc" in a temporary folder
// of its own in the run's own folder, gone with the window (and with the
// run's folder, at the next start, after an abnormal end).
class WorkingCopy {
public:
    WorkingCopy();
    QString path() const;
    bool exists() const;
    void remove();

private:
    QTemporaryDir m_dir;
};

// Writes the stored document of the record with the id in the table into
// the file, piece by piece, and gives what the record held: nothing when
// it has no document. Neither an absent nor an empty document touches the
// file. Throws platform::ado::Error, and platform::DocumentError when the
// file cannot be written (the file there then stays as it was).
std::optional<DocumentRead> DB_GetPic(platform::ado::Connection &cn, const QString &table, int id, const QString &file);
// Opens the file that is to be stored, to be read piece by piece as the
// store writes it. 1 with the opened file in `document`; 1 without it,
// after a message naming the file, for an empty or missing file (the
// record keeps its document); 0 for no file name, and after the message
// "SAVEPIC" and the reason for a file that cannot be opened or is too
// large. A read that fails during the store is reported by
// savePicFailed().
int DB_SavePic(const QString &file, std::unique_ptr<DocumentSource> &document);
// The same with the file's bytes read whole into `document`.
int DB_SavePic(const QString &file, std::optional<QByteArray> &document);
// The message of a file that could not be read while it was stored:
// "SAVEPIC" and the reason.
void savePicFailed(const platform::DocumentError &error);

class DocumentView {
public:
    // What the view reads of its window.
    struct Host {
        // The table whose `nr` holds the record's document.
        QString table;
        // The window is adding or editing a record (its save button is on).
        std::function<bool()> editing;
        // It is adding one.
        std::function<bool()> adding;
        // Its grid holds records.
        std::function<bool()> hasRows;
        // The record id of its grid's current row.
        std::function<int()> currentId;
        // The window caption once the view is closed.
        QString closedCaption;
        // What the view covers (fields, grids, search panels): out of the
        // keyboard's reach while it is shown, so no key can change or leave
        // the record behind it.
        QList<QWidget *> covered;
    };

    // Builds the hidden view in the window, the view toolbar over the
    // record toolbar's place and the frame at (left, top) in twips.
    DocumentView(QWidget *window, platform::Toolbar *toolbar1, Host host, int left, int top, int width,
                 int height);

    platform::Toolbar *Toolbar2;
    QFrame *Frame;
    platform::DocumentFrame *OleSubFrmX1;

    WorkingCopy &workingCopy() { return m_copy; }
    // The stored document the working copy was made from, as read when the
    // view last opened on a record without one; what a save of the copy
    // checks is still stored.
    std::optional<ShownDocument> shownDocument() const { return m_shown; }
    bool isShown() const;

    // 修改 of the current record: the edit starts from the document as
    // stored, as it starts from the record as stored. A working copy made
    // from a document that is no longer the stored one (another desk has
    // stored another since) goes, so the view shows the stored document
    // and a save does not meet a document its copy was not made from; a
    // copy made from the stored document stays and serves the edit.
    void editBegins();

    // A click on the picture that opens the view.
    void open();
    // The view toolbar: 1 close, 2 import, 3 export.
    void Toolbar2_ButtonClick(int index);
    // Closes the view; while the window edits, the frame's document becomes
    // the working copy first. False, after a message, when the working
    // copy cannot be written: the view stays open and nothing is lost.
    bool close();
    // A request to close the window: while the view is shown it only closes
    // the view and gives false (the window stays); otherwise the working
    // copy goes with the window and it gives true.
    bool windowMayClose();
    void importDocument();
    void exportDocument();

    static const QString kReadOnlyMark; // "  (只读)"
    static const QString kFilter;       // "Word文档(*.doc)|*.doc|"

private:
    bool openFile(const QString &path);
    bool newDocument();
    void show();
    void showError(const QString &description) const;
    void setCovered(bool covered);

    QWidget *m_window;
    platform::Toolbar *m_toolbar1;
    Host m_host;
    WorkingCopy m_copy;
    // What the view covered that was enabled, and what had the focus.
    QList<QPointer<QWidget>> m_disabled;
    QPointer<QWidget> m_opener;
    std::optional<ShownDocument> m_shown;
};

} // namespace pelora
