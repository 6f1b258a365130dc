/*
 * Builds the main window around an MDI area and fills its menus and toolbar from one table of
 * module items. A menu click and a toolbar click take the same path: the button triggers the menu
 * action, and that runs openModule, which checks the user's rights, then raises the window already
 * open or creates one through its registered factory. The item name is the shared key: it finds
 * the action, the open window and the factory, so it must be unique in the table. Closing asks
 * first and then lets each child window refuse.
 */
#include "shell/frmMainten.h"

#include "shell/childwindow.h"
#include "shell/frmAbout.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "shell/modulewindows.h"

#include "platform/msgbox.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>

using namespace platform;

namespace pelora {

namespace {
// A QPointer turns null by itself when the window is destroyed, so instance() then gives null and
// not a dangling pointer.
QPointer<frmMainten> g_instance;
}

// One module item: its menu entry, its toolbar button (0: none) and the
// codes of which one must give a level. The window it opens is the one a
// module registered under the item's name (shell/modulewindows.h).
struct frmMainten::Module {
    // Key in m_items and m_open, the action's object name, and the name the factory is looked up
    // by; changing it means changing the module's registration too.
    QString name;
    QString caption;
    int button;
    QList<int> codes;
    // When true, only the user name kAdminUser gets in and codes is not read. When false, an empty
    // codes list would refuse everybody.
    bool adminOnly;
    QString moduleName; // as the refusal names it
};

frmMainten::frmMainten(QWidget *parent) : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMainten"));
    setWindowTitle(QStringLiteral("Pelora(B)"));
    setCentralWidget(m_mdi);
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    statusBar()->addWidget(new QLabel(QStringLiteral("适用范围:商业写字楼"), this));
    resize(twipsToPixels(8835, 6120));

    // The module items, in menu order.
    const QList<Module> modules = {
        {QStringLiteral("khfw"), QStringLiteral("客户服务(&K)"), 1, {5, 7, 8, 10}, false, QStringLiteral("客户服务")},
        {QStringLiteral("sfgl"), QStringLiteral("收费管理(&S)"), 2, {11, 12}, false, QStringLiteral("收费管理")},
        {QStringLiteral("hjgl"), QStringLiteral("环境管理(&H)"), 3, {25, 26, 27}, false, QStringLiteral("环境管理")},
        {QStringLiteral("baxf"), QStringLiteral("保安消防(&B)"), 4, {22, 23, 24}, false, QStringLiteral("保安消防")},
        {QStringLiteral("gcsb"), QStringLiteral("工程设备(&G)"), 5, {13, 14, 15, 16, 17}, false, QStringLiteral("工程设备")},
        {QStringLiteral("xzrs"), QStringLiteral("行政人事(&X)"), 6, {19, 20, 21}, false, QStringLiteral("行政人事")},
        {QStringLiteral("wdzl"), QStringLiteral("文档资料(&W)"), 7, {18}, false, QStringLiteral("文档资料")},
        {QStringLiteral("fczy"), QStringLiteral("房产资源(&F)"), 0, {1, 2}, false, QStringLiteral("房产资源")},
        {QStringLiteral("khxx"), QStringLiteral("客户管理(&K)"), 0, {3, 4}, false, QStringLiteral("客户管理")},
        {QStringLiteral("cswh"), QStringLiteral("参数维护(&C)"), 0, {28}, false, QStringLiteral("参数维护")},
        {QStringLiteral("qxgl"), QStringLiteral("权限管理(&Q)"), 0, {}, true, QStringLiteral("权限管理")},
    };

    QMenu *glmk = menuBar()->addMenu(QStringLiteral("管理模块(&G)"));
    glmk->setObjectName(QStringLiteral("glmk"));
    // The split between the two menus goes by position: entries 0 to 6 go here, and the remaining
    // four go under the settings menu. A row inserted among the first seven pushes the seventh
    // into the other menu unless both mid() calls change.
    for (const Module &m : modules.mid(0, 7))
        addModule(glmk, m);
    // Goes through close(), so leaving by the menu asks the same question as the window's close
    // button.
    QAction *tc = glmk->addAction(QStringLiteral("退出(&T)"), this, &QWidget::close);
    m_items.insert(QStringLiteral("tc"), tc);

    QMenu *xtsz = menuBar()->addMenu(QStringLiteral("系统设置(&X)"));
    xtsz->setObjectName(QStringLiteral("xtsz"));
    for (const Module &m : modules.mid(7))
        addModule(xtsz, m);

    m_windowMenu = menuBar()->addMenu(QStringLiteral("窗口(&C)"));
    m_windowMenu->setObjectName(QStringLiteral("window"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &frmMainten::fillWindowMenu);
    // Filled once now so that menuItem("lb") finds its action before the menu has ever been
    // opened. It needs m_mdi and m_windowMenu to exist already.
    fillWindowMenu();

    QMenu *h = menuBar()->addMenu(QStringLiteral("帮助(&B)"));
    h->setObjectName(QStringLiteral("h"));
    m_items.insert(QStringLiteral("gy"), h->addAction(QStringLiteral("关于Pelora(B)(&G)"), this, [] { frmAbout::showAbout(); }));

    Toolbar1 = new Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setMovable(false);
    // Buttons count from 1 in this order, which must match the button numbers in the module table:
    // the second caption here is button 2, the number held by "sfgl". The eighth has no module and
    // is tied to "tc" by hand below.
    const QList<std::pair<QString, QStyle::StandardPixmap>> buttons = {
        {QStringLiteral("客户服务"), QStyle::SP_DialogHelpButton}, {QStringLiteral("收费管理"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("环境管理"), QStyle::SP_DirHomeIcon},      {QStringLiteral("保安消防"), QStyle::SP_MessageBoxWarning},
        {QStringLiteral("工程设备"), QStyle::SP_DriveCDIcon},      {QStringLiteral("行政人事"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("文档资料"), QStyle::SP_FileIcon},         {QStringLiteral("退出系统"), QStyle::SP_DialogCloseButton},
    };
    for (const auto &[caption, icon] : buttons)
        Toolbar1->addButton(caption, caption, style()->standardIcon(icon));
    m_buttonItems.insert(8, QStringLiteral("tc"));
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    connect(Toolbar1, &Toolbar::ButtonClick, this, &frmMainten::Toolbar1_ButtonClick);

    g_instance = this;
}

frmMainten::~frmMainten() = default;

frmMainten *frmMainten::instance()
{
    return g_instance.data();
}

QAction *frmMainten::menuItem(const QString &name) const
{
    return m_items.value(name);
}

ChildWindow *frmMainten::openWindow(const QString &name) const
{
    return m_open.value(name).data();
}

void frmMainten::addModule(QMenu *menu, const Module &module)
{
    // The lambda keeps its own copy of the module, because the table is a local of the constructor
    // and is gone when the user clicks.
    QAction *a = menu->addAction(module.caption, this, [this, module] { openModule(module); });
    a->setObjectName(module.name);
    m_items.insert(module.name, a);
    if (module.button > 0)
        m_buttonItems.insert(module.button, module.name);
}

// The rights are checked on every call, before looking for an open window, so a refused user is
// not brought to an existing one either.
void frmMainten::openModule(const Module &module)
{
    bool allowed = false;
    if (module.adminOnly) {
        allowed = strCurUser == kAdminUser;
    } else {
        // Every code is asked, also after one already gave a level.
        for (int code : module.codes) {
            // One nonzero level is enough: for "sfgl", level 0 for code 11 and level 1 for code 12
            // still opens the window.
            if (Get_Qx(code, strCurUser) != 0)
                allowed = true;
        }
    }
    if (!allowed) {
        MsgBox(QStringLiteral("您没有进入") + module.moduleName + QStringLiteral("模块的权限，对不起！"), vbInformation);
        return;
    }
    // The entry stays in the hash after its window is destroyed, but its QPointer is then null, so
    // the code falls through and makes a new window.
    if (ChildWindow *open = m_open.value(module.name)) {
        QWidget *frame = open->frame();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(frame)) {
            // Activating alone would leave a minimized window as an icon, so it is restored first.
            if (sub->isMinimized())
                sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
        }
        frame->raise();
        return;
    }
    const WindowFactory create = ModuleWindow::find(module.name);
    if (!create) {
        MsgBox(module.moduleName + QStringLiteral("模块尚未安装。"), vbInformation);
        return;
    }
    ChildWindow *w = create();
    // A window that cannot be made (a control it holds is not registered)
    // has said why.
    if (!w)
        return;
    // addSubWindow wraps the widget in a frame and returns that frame. The flags leave out a
    // maximize button.
    QMdiSubWindow *sub = m_mdi->addSubWindow(
        w, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
               | Qt::WindowCloseButtonHint);
    // Closing must destroy the frame together with the window inside it: that is what clears the
    // QPointer in m_open and lets the next click open a fresh window.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    m_open.insert(module.name, w);
    sub->show();
    // Loading comes last, when the window already sits in its frame and openWindow() can find it;
    // frmQXGL, for one, sizes and centres itself in its Form_Load.
    w->Form_Load();
}

void frmMainten::Toolbar1_ButtonClick(int index)
{
    // An index without an entry leads to no action, and the click does nothing.
    const QString item = m_buttonItems.value(index);
    if (QAction *a = m_items.value(item))
        a->trigger();
}

void frmMainten::feedback()
{
    if (MsgBox(QStringLiteral("Pelora给您工作带来方便了吗?"), vbYesNo + vbQuestion) == vbYes)
        MsgBox(QStringLiteral("谢谢,我会继续努力!"), vbInformation);
    else
        MsgBox(QStringLiteral("谢谢,那我得更加努力了,请继续支持我!"), vbInformation);
}

void frmMainten::fillWindowMenu()
{
    // Rebuilt each time the menu is about to show, since the actions hold plain pointers to
    // sub-windows that may have closed since. Clearing also deletes the old "lb" action, so
    // m_items must get the new one below.
    m_windowMenu->clear();
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow *sub : subs) {
        QAction *a = m_windowMenu->addAction(sub->windowTitle(), this, [this, sub] { m_mdi->setActiveSubWindow(sub); });
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
    }
    if (!subs.isEmpty())
        m_windowMenu->addSeparator();
    QAction *lb = m_windowMenu->addAction(QStringLiteral(":)"), this, &frmMainten::feedback);
    lb->setObjectName(QStringLiteral("lb"));
    m_items.insert(QStringLiteral("lb"), lb);
}

void frmMainten::closeEvent(QCloseEvent *event)
{
    if (MsgBox(QStringLiteral("您确定要退出Pelora吗?"), vbOKCancel + vbQuestion) != vbOK) {
        event->ignore();
        return;
    }
    // Each child closes with its own handling and may still refuse.
    m_mdi->closeAllSubWindows();
    // Sub-windows still listed have refused to close, and that keeps the program open. Those that
    // did close stay closed.
    if (!m_mdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace pelora
