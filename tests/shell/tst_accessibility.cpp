#include "customers/frmKHGL.h"
#include "fees/frmfygl.h"
#include "property/frmZYGL.h"
#include "shell/accessibility.h"
#include "shell/appsetup.h"
#include "shell/datawindow.h"
#include "shell/frmLogin.h"
#include "shell/frmMainten.h"
#include "shell/frmPSW.h"
#include "shell/modulewindows.h"
#include "shell/helpers/module1.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/grid.h"
#include "platform/tabcontrol.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QSignalSpy>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::ProgramRecorder;
using testsupport::TestDatabase;

namespace {

const QString kAdmin = QStringLiteral("系统管理员");

QString accessibleName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// What a screen reader calls a field: its name, but for a list, whose name
// on this platform is the chosen text, the label it is labelled by.
QString fieldName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    if (!iface)
        return {};
    if (iface->role() != QAccessible::ComboBox)
        return iface->text(QAccessible::Name);
    QStringList labels;
    const auto relations = iface->relations(QAccessible::Label);
    for (const auto &[label, relation] : relations)
        labels << label->text(QAccessible::Name);
    return labels.join(u' ');
}

// What takes input and so must be named: boxes (a list's own editor
// included), lists, pickers, tick boxes and grids. The editor of a spin box
// or date picker is its owner's part.
bool isField(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w))
        return !qobject_cast<QAbstractSpinBox *>(w->parentWidget());
    return qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QCheckBox *>(w)
           || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<platform::Grid *>(w);
}

// The fields of a tab page a user can meet, by object name (a list's
// editor as "<list>.editor").
QStringList unnamedFields(QWidget *page)
{
    QStringList out;
    const auto widgets = page->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!isField(w) || !w->isVisibleTo(page) || !fieldName(w).trimmed().isEmpty())
            continue;
        out << (qobject_cast<QComboBox *>(w->parentWidget()) ? w->parentWidget()->objectName() + QStringLiteral(".editor")
                                                              : w->objectName());
    }
    return out;
}

// The administrator at the main window with one module window open.
struct Desk : testsupport::WindowDesk<ChildWindow> {
    explicit Desk(const QString &item)
        : WindowDesk({.item = item,
                      .user = kAdmin,
                      .levels = {}, // the administrator has every level
                      .prepare =
                          [](const TestDatabase &db) {
                              db.exec(QStringLiteral("insert into fc_zy (id,dlmc,dlwz) values (1,?,?)"),
                                      {QStringLiteral("东方大厦"),
                                       QStringLiteral("北京市朝阳区建国门外大街一号国际贸易中心东侧第三座写字楼")});
                          },
                      .size = {1100, 860}})
    {
    }
};

platform::TabControl *tabsOf(QWidget *w)
{
    return w->findChild<platform::TabControl *>();
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void namesWhereQtFindsNone();
    void everyFieldIsNamed_data();
    void everyFieldIsNamed();
    void namesFromCaptions_data();
    void namesFromCaptions();
    void gridsNamedAfterTheirTab_data();
    void gridsNamedAfterTheirTab();
    void feeSearchFieldsNamedApart();
    void programTextShowsFromItsStart();
    void searchPicturesAreButtons_data();
    void searchPicturesAreButtons();
    void signInAndPasswordAreDialogs();
    void mainWindowCaption();
};

// A small window with what the layouts have: a caption label in another
// parent than its list, a list in a frame without a label, grids on a tab
// and outside any, a caption with blanks and a colon.
void TestAccessibility::namesWhereQtFindsNone()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("物业窗口"));
    auto *tabs = new QTabWidget(&window);
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("房间信息(&R)"));
    auto *frame = new QGroupBox(QStringLiteral(" 查询 "), page);
    auto *building = new QComboBox(frame);
    building->setEditable(true);
    building->setEditText(QStringLiteral("东方大厦"));
    (new QLabel(QStringLiteral("大楼名称："), page))->setBuddy(building);
    auto *unlabelled = new QComboBox(frame);
    unlabelled->setEditable(true);
    unlabelled->setEditText(QStringLiteral("甲"));
    auto *remark = new QLineEdit(page);
    (new QLabel(QStringLiteral("备  注："), page))->setBuddy(remark);
    auto *roomGrid = new platform::Grid(page);
    auto *looseGrid = new platform::Grid(&window);
    auto *named = new platform::Grid(page);
    named->setAccessibleName(QStringLiteral("物品"));

    makeAccessible(&window);

    const QList<std::pair<QWidget *, QString>> expected = {
        {building->lineEdit(), QStringLiteral("大楼名称")},
        {unlabelled->lineEdit(), QStringLiteral("查询")},
        {remark, QStringLiteral("备 注")},
        {roomGrid, QStringLiteral("房间信息")},
        {looseGrid, QStringLiteral("物业窗口")},
        {named, QStringLiteral("物品")},
    };
    for (const auto &[w, name] : expected)
        QCOMPARE(accessibleName(w), name);
}

void TestAccessibility::everyFieldIsNamed_data()
{
    QTest::addColumn<QString>("item");
    // Every window the modules give the main window, so a window added
    // later is checked too.
    for (const QString &item : ModuleWindow::items())
        QTest::newRow(qPrintable(item)) << item;
}

void TestAccessibility::everyFieldIsNamed()
{
    QFETCH(QString, item);
    Desk d(item);
    if (platform::TabControl *tabs = tabsOf(d.w)) {
        for (int t = 0; t < tabs->count(); ++t) {
            const QStringList unnamed = unnamedFields(tabs->widget(t));
            QVERIFY2(unnamed.isEmpty(), qPrintable(tabs->tabText(t) + QStringLiteral(": ") + unnamed.join(u' ')));
        }
    }
    const QStringList unnamed = unnamedFields(d.w);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u' ')));
}

void TestAccessibility::namesFromCaptions_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    // Boxes, the editor inside editable lists, lists, pickers.
    QTest::newRow("building name") << "fczy" << "txtDLMC" << "大楼名称";
    QTest::newRow("building of a room, its editor") << "fczy" << "cmbDLMC.editor" << "大楼名称";
    QTest::newRow("room type") << "fczy" << "cmbFJLX" << "房间类型";
    QTest::newRow("room search, building") << "fczy" << "cmbDLMC_CX.editor" << "大楼名称";
    QTest::newRow("start of building") << "fczy" << "dtKGRQ" << "开工日期";
    QTest::newRow("customer search, owner") << "khxx" << "Combo1.editor" << "业主名称";
    QTest::newRow("lease customer") << "khxx" << "cmbKGMC.editor" << "业主名称";
    QTest::newRow("fee item name") << "sfgl" << "cmbxmmc" << "项目名称";
    QTest::newRow("fee record customer") << "sfgl" << "CMBgsmc" << "业主名称";
}

void TestAccessibility::namesFromCaptions()
{
    QFETCH(QString, item);
    QFETCH(QString, field);
    QFETCH(QString, name);
    Desk d(item);
    const QStringList path = field.split(u'.');
    auto *w = d.w->findChild<QWidget *>(path[0]);
    QVERIFY2(w, qPrintable(field));
    if (path.size() > 1) {
        auto *list = qobject_cast<QComboBox *>(w);
        QVERIFY(list && list->lineEdit());
        w = list->lineEdit();
    }
    QCOMPARE(accessibleName(w), name);
}

void TestAccessibility::gridsNamedAfterTheirTab_data()
{
    QTest::addColumn<QString>("item");
    // Every module window with tabs of records.
    for (const QString &item : ModuleWindow::items())
        if (item != QLatin1String("qxgl") && item != QLatin1String("cswh"))
            QTest::newRow(qPrintable(item)) << item;
}

void TestAccessibility::gridsNamedAfterTheirTab()
{
    QFETCH(QString, item);
    Desk d(item);
    platform::TabControl *tabs = tabsOf(d.w);
    if (!tabs) {
        // A window of one record kind: its grid takes the window's name.
        const auto grids = d.w->findChildren<platform::Grid *>();
        QVERIFY(!grids.isEmpty());
        QCOMPARE(accessibleName(grids.first()), d.w->windowTitle());
        return;
    }
    for (int t = 0; t < tabs->count(); ++t) {
        const auto grids = tabs->widget(t)->findChildren<platform::Grid *>();
        QVERIFY(!grids.isEmpty());
        // The tab's record grid takes the tab's name; a further grid (the
        // items of a lease) has a name of its own.
        QStringList names;
        for (platform::Grid *g : grids)
            names << accessibleName(g);
        QCOMPARE(names.count(tabs->tabText(t).remove(u'&').trimmed()), 1);
        for (const QString &n : names) {
            QVERIFY(!n.isEmpty());
            QCOMPARE(names.count(n), 1);
        }
    }
}

void TestAccessibility::feeSearchFieldsNamedApart()
{
    Desk d(QStringLiteral("sfgl"));
    auto *w = qobject_cast<frmfygl *>(d.w.data());
    QStringList names;
    for (QWidget *f : QList<QWidget *>{w->cGSMC, w->Cfylx, w->chkssyf, w->CyyyyF, w->CmmF, w->CyyyyT, w->CmmT})
        names << accessibleName(f).trimmed();
    for (const QString &n : names) {
        QVERIFY2(!n.isEmpty() && n != QStringLiteral("查询"), qPrintable(names.join(u'|')));
        QCOMPARE(names.count(n), 1);
    }
    // The arrows of a month box are named as the box they set.
    const std::pair<QSpinBox *, QLineEdit *> arrows[] = {
        {w->UpDown4, w->CyyyyF}, {w->UpDown3, w->CmmF}, {w->UpDown6, w->CyyyyT}, {w->UpDown5, w->CmmT}};
    for (const auto &[spin, box] : arrows)
        QCOMPARE(accessibleName(spin), accessibleName(box));
}

void TestAccessibility::searchPicturesAreButtons_data()
{
    QTest::addColumn<QString>("item");
    for (const QString &item : ModuleWindow::items())
        if (item != QLatin1String("qxgl") && item != QLatin1String("cswh"))
            QTest::newRow(qPrintable(item)) << item;
}

// A screen reader meets each search picture as a named button whose press
// starts the search, and only while searching is open.
void TestAccessibility::searchPicturesAreButtons()
{
    QFETCH(QString, item);
    Desk d(item);
    const auto pictures = d.w->findChildren<SearchPicture *>();
    QVERIFY(!pictures.isEmpty());
    for (SearchPicture *picture : pictures) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(picture);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        // "查询", but the picture that opens a document is named by the
        // caption beside it.
        const QString documentCaption =
            item == QLatin1String("gcsb") ? QStringLiteral("附属设备资料") : QStringLiteral("内容");
        QCOMPARE(iface->text(QAccessible::Name),
                 picture->objectName() == QLatin1String("imgNR") ? documentCaption : QStringLiteral("查询"));
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QSignalSpy clicked(picture, &SearchPicture::Click);
        const bool open = picture->isEnabled();
        picture->setSearchEnabled(false);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 0);
        picture->setSearchEnabled(open);
    }
    // Pressed while open, the first one searches.
    SearchPicture *first = pictures.first();
    first->setSearchEnabled(true);
    QSignalSpy clicked(first, &SearchPicture::Click);
    QAccessible::queryAccessibleInterface(first)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.count(), 1);
}

void TestAccessibility::programTextShowsFromItsStart()
{
    Desk d(QStringLiteral("fczy"));
    auto *w = qobject_cast<frmZYGL *>(d.w.data());
    testsupport::clickGridRow(w->FG1, 1);
    const QString address = QStringLiteral("北京市朝阳区建国门外大街一号国际贸易中心东侧第三座写字楼");
    QCOMPARE(w->txtDLWZ->text(), address);
    QVERIFY(w->txtDLWZ->fontMetrics().horizontalAdvance(address) > w->txtDLWZ->width()); // longer than the box
    QCOMPARE(w->txtDLWZ->cursorPosition(), 0);
    // The same text shown again, as after a save, changes no text.
    w->txtDLWZ->setText(address);
    QCOMPARE(w->txtDLWZ->cursorPosition(), 0);

    // What the user types stays where the typing is.
    testsupport::pressButton(w->Toolbar1, 1);
    w->txtDLWZ->setFocus();
    const QString typed = QStringLiteral("Jianguomenwai Avenue 1, China World Trade Center");
    testsupport::typeText(w->txtDLWZ, typed);
    QCOMPARE(w->txtDLWZ->text(), typed);
    QCOMPARE(w->txtDLWZ->cursorPosition(), typed.size());
    testsupport::pressButton(w->Toolbar1, 6);
}

void TestAccessibility::signInAndPasswordAreDialogs()
{
    TestDatabase db;
    MsgBoxRecorder boxes;
    ProgramRecorder program;
    db.writeConnectIni();
    frmLogin login;
    login.Form_Load();
    login.show();
    QAccessibleInterface *loginIface = QAccessible::queryAccessibleInterface(&login);
    QCOMPARE(loginIface->role(), QAccessible::Dialog);
    QCOMPARE(loginIface->text(QAccessible::Name), QStringLiteral("Pelora(B) Pelora"));
    QVERIFY(fieldName(login.Combo1).startsWith(QStringLiteral("用  户：")));
    QCOMPARE(fieldName(login.txtPassword), QStringLiteral("密 码"));

    frmPSW psw(&login, login.strUser);
    QCOMPARE(QAccessible::queryAccessibleInterface(&psw)->role(), QAccessible::Dialog);
    QCOMPARE(QAccessible::queryAccessibleInterface(&psw)->text(QAccessible::Name), QStringLiteral("设置口令"));

    // Every password box shows "*" for each character.
    for (QLineEdit *box : {login.txtPassword, psw.txtOldPW, psw.txtNewPW, psw.txtConfr}) {
        box->setText(QStringLiteral("ab中1"));
        QCOMPARE(box->displayText(), QStringLiteral("****"));
    }
}

void TestAccessibility::mainWindowCaption()
{
    setupApplication(*qApp);
    frmMainten main;
    QCOMPARE(main.windowTitle(), QStringLiteral("Pelora(B)"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&main)->text(QAccessible::Name), QStringLiteral("Pelora(B)"));
    // The window system adds a display name, once one is set, to every
    // caption; none is set, so the display name follows the program's name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("x"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("x"));
    QCoreApplication::setApplicationName(name);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
