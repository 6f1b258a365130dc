#pragma once
// The windows the modules give the main window.
//
// A module registers each of its windows under the name of the main
// window's menu item that opens it, with one entry in a file of its own
// folder:
//
//     const pelora::ModuleWindow entry(QStringLiteral("fczy"), [] { return new frmZYGL; });
//
// The main window keeps its menus (captions, order, module codes, toolbar
// buttons) and asks here for the window of an item, so it includes no
// module's header; an item that no module gives a window for says that its
// module is not installed. Nothing calls into an entry's file, so the
// libraries that hold entries are linked whole (see shell/CMakeLists.txt).

#include <QString>
#include <QStringList>

#include <functional>

namespace pelora {

class ChildWindow;

// Makes the window; nullptr, after its own message, when it cannot be made.
using WindowFactory = std::function<ChildWindow *()>;

class ModuleWindow {
public:
    // Registers the window of a menu item. Two windows for one item are a
    // fault of the build: the program stops at start-up and names the item.
    ModuleWindow(const QString &item, WindowFactory create);

    // What creates the item's window; empty when no module gives one.
    static WindowFactory find(const QString &item);
    // The items that have a window, sorted.
    static QStringList items();
};

} // namespace pelora
