#pragma once
// GrpMain: the routines and the state that the controls, the print engine
// and the preview, export and mail windows share.
//
// The four variables exist once per thread (each thread that uses the
// library has its own set, empty at first). The work database is an SQLite
// file in a temporary folder private to this process, made on first use;
// the folder goes when the last control of the process ends.

#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {
class Toolbar;
namespace ado {
class Connection;
}
} // namespace platform

namespace vellium {

// ------------------------------------------------------- state per thread

// The names of the work tables of the current preparation, "rows,page,
// formula" (the last part empty without formulas); empty when nothing is
// prepared.
QString &WorkTableList();
// The full path of the file the last export wrote; empty when it wrote none.
QString &ExportFileName();
// The table name typed into the table-name dialog; empty after cancel.
QString &InputTableName();

// The open connection to the work database; nullptr when released.
platform::ado::Connection *WorkConnection();
// Releases the thread's connection and opens a new one on the work
// database, creating the file when it is missing. Throws
// platform::ado::Error.
platform::ado::Connection &openWorkConnection();
void releaseWorkConnection();

// ----------------------------------------------------------- work database

// The work database file (repnew.db in the process's private folder; the
// folder is made here when it does not exist yet).
QString workDatabasePath();
// Removes the work database, or, when that fails because a connection of
// another thread holds it, drops the work tables WorkTableList names.
// Releases the thread's WorkConnection. Never raises.
void ClearTempDatabase();

// The controls tell the library when they begin and end, so that the
// private folder lives exactly as long as some control does. A control
// keeps a ControlLifetime as its first member: it ends after the control's
// destructor has called ClearTempDatabase and emptied WorkTableList.
void controlCreated();
void controlDestroyed();
int liveControls();

class ControlLifetime {
public:
    ControlLifetime() { controlCreated(); }
    ~ControlLifetime() { controlDestroyed(); }
    ControlLifetime(const ControlLifetime &) = delete;
    ControlLifetime &operator=(const ControlLifetime &) = delete;
};

// --------------------------------------------------------- message boxes

// The library's message box: title text 0 and the text of id in the
// current language, in the style of kind (0 information, 1 warning,
// 2 critical, 3 Yes/No, 4 Yes/No/Cancel, any other: no box). Returns 6 Yes,
// 7 No, 2 Cancel for the questions, 0 otherwise. A number without text
// shows text 1 in a critical box instead.
short ShowResMessage(short id, int kind);

// ---------------------------------------------------------------- toolbar

// Images by key (keys compare without regard to case, and are unique).
class ImageList {
public:
    // False (and nothing added) for an empty key, a null icon or a key the
    // list holds already.
    bool Add(const QString &key, const QIcon &icon);
    bool contains(const QString &key) const;
    QIcon image(const QString &key) const;
    int Count() const { return int(m_images.size()); }

private:
    QList<QPair<QString, QIcon>> m_images;
};

// Adds one toolbar item per entry of a comma-separated list of catalogue
// numbers: "|" a separator, an empty entry a disabled placeholder, a number
// N a button with key text N, image icon N and tool tip text N + 1000. A
// step that fails leaves its item out; never raises.
void BuildToolbar(const QString &list, ImageList &images, platform::Toolbar &toolbar);
// The key of the button at a position of the toolbar (from 1); empty for a
// separator, a placeholder or a position it does not have.
QString buttonKey(const platform::Toolbar &toolbar, int index);

// The library's icon resources (101 to 109, the preview toolbar's); a null
// icon for any other number.
QIcon iconResource(int id);

} // namespace vellium
