#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QMdiArea;
class QMenu;

namespace platform {
class Toolbar;
}

namespace pelora {

class ChildWindow;

// The multiple-document main window: its menus and toolbar open the module
// windows, each for a user with a level for one of the module's codes, each
// once (opening it again brings it to the front).
class frmMainten : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMainten(QWidget *parent = nullptr);
    ~frmMainten() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    // The open main window, if any; module windows centre themselves on it.
    static frmMainten *instance();

    // A menu item by its name ("khfw", "sfgl", ..., "tc", "gy", "lb").
    QAction *menuItem(const QString &name) const;
    // The open window of a module item, if any.
    ChildWindow *openWindow(const QString &name) const;

    platform::Toolbar *Toolbar1;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Module;
    void addModule(QMenu *menu, const Module &module);
    void openModule(const Module &module);
    void Toolbar1_ButtonClick(int index);
    void feedback();
    void fillWindowMenu();

    QMdiArea *m_mdi;
    QMenu *m_windowMenu;
    QHash<QString, QAction *> m_items;
    QHash<QString, QPointer<ChildWindow>> m_open;
    QHash<int, QString> m_buttonItems; // toolbar index -> menu item
};

} // namespace pelora
