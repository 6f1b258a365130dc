/*
 * Tests the main window: its captions, which rights open which module, how child windows are
 * reused, how leaving is confirmed, and the About box with its links. A Desk writes the user's
 * levels to the database, opens the main connection, sets the current user and only then creates
 * the window. Tests trigger menu items by their short names or click toolbar buttons, then compare
 * the recorded boxes and the number of child windows. Replies to questions have to be set on the
 * recorder before the action that asks them.
 */
#include "shell/childwindow.h"
#include "shell/frmAbout.h"
#include "shell/frmMainten.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "shell/modulewindows.h"
#include "support/testsupport.h"

#include "platform/desktop.h"
#include "platform/toolbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMap>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::TestDatabase;

namespace {

// Appended to a module's caption when the user may enter it but no window comes up.
const QString kNotInstalled = QStringLiteral("模块尚未安装。");

// A signed-in user "操作员" with the given levels, and the main window.
struct Desk {
    // The main window is declared after the database and the box recorder, so it is destroyed
    // before them.
    TestDatabase db;
    MsgBoxRecorder boxes;
    std::unique_ptr<frmMainten> main;

    // Each pair holds a code and its level. For the administrator no user or rights rows are
    // written, so a list of levels would have no effect.
    explicit Desk(const QString &user, const QList<std::pair<int, int>> &levels = {})
    {
        // A test cannot go on without the library, so failing to register it aborts the whole run.
        if (!testsupport::registerReportLibrary())
            qFatal("the report library could not be registered");
        if (user != kAdminUser) {
            db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (2, ?, 'x')"), {user});
            // Every code from 1 to 28 gets a row, with level 0 unless listed. {{28, 2}} gives 27
            // rows with 0 and one with 2. If a code is listed twice, the last pair wins.
            for (int code = 1; code <= 28; ++code) {
                int level = 0;
                for (const auto &[c, l] : levels)
                    if (c == code)
                        level = l;
                db.exec(QStringLiteral("insert into qx_qx (yhid, mkdh, qyz) values (2, ?, ?)"), {code, level});
            }
        }
        // The connection and the user name take the place of a real sign-in and are set before the
        // window that works with them is created.
        db.openMain();
        strCurUser = user;
        main.reset(new frmMainten);
        main->show();
    }
    ~Desk()
    {
        // The About box has no parent, so it does not go with the main window and would otherwise
        // live on into the next test.
        if (frmAbout::instance())
            delete frmAbout::instance();
    }
    // The action's handler runs before trigger() returns, so boxes and child windows can be
    // checked right after it.
    void trigger(const QString &item) { main->menuItem(item)->trigger(); }
    int children() const { return main->mdiArea()->subWindowList().size(); }
};

// %1 takes the module's caption, the same text that stands on its toolbar button.
const QString kRefusal = QStringLiteral("您没有进入%1模块的权限，对不起！");

} // namespace

// Each test builds its own Desk, or does without one, so rights changed in one test do not reach
// another.
class TstFrmMainten : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout()
    {
        Desk d(kAdminUser);
        QCOMPARE(d.main->windowTitle(), QStringLiteral("Pelora(B)"));
        QCOMPARE(d.main->Toolbar1->Count(), 8);
        const QStringList captions{"客户服务", "收费管理", "环境管理", "保安消防", "工程设备", "行政人事", "文档资料", "退出系统"};
        // Toolbar buttons count from 1 and the list from 0, so button 1 is compared with
        // captions.at(0).
        for (int i = 1; i <= 8; ++i) {
            QCOMPARE(d.main->Toolbar1->Buttons(i).Caption(), captions.at(i - 1));
            QCOMPARE(d.main->Toolbar1->Buttons(i).ToolTip(), captions.at(i - 1));
        }
        QVERIFY(d.main->findChild<QLabel *>() && !d.main->findChildren<QLabel *>().isEmpty());
        // The status text is looked for among all labels of the window, and one match is enough,
        // so the test does not depend on where it is placed.
        bool status = false;
        for (QLabel *l : d.main->findChildren<QLabel *>())
            status |= l->text() == QStringLiteral("适用范围:商业写字楼");
        QVERIFY(status);
        // The ampersand is part of the action's text and marks the shortcut letter.
        QCOMPARE(d.main->menuItem(QStringLiteral("khxx"))->text(), QStringLiteral("客户管理(&K)"));
        QCOMPARE(d.main->menuItem(QStringLiteral("gy"))->text(), QStringLiteral("关于Pelora(B)(&G)"));
    }

    // Which levels open which module items, and what the others say.
    void permissionMatrix_data()
    {
        QTest::addColumn<QList<int>>("codes");   // codes with level 1
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no level: customer service") << QList<int>{} << "khfw" << "客户服务" << false;
        QTest::newRow("code 10 opens customer service") << QList<int>{10} << "khfw" << "客户服务" << true;
        QTest::newRow("code 12 opens fees") << QList<int>{12} << "sfgl" << "收费管理" << true;
        // Having some level is not enough: codes 6 and 9 are both granted, yet neither belongs to
        // those that open this module.
        QTest::newRow("code 6 alone opens nothing") << QList<int>{6, 9} << "khfw" << "客户服务" << false;
        QTest::newRow("code 27 opens environment") << QList<int>{27} << "hjgl" << "环境管理" << true;
        QTest::newRow("no level: security") << QList<int>{1, 2, 3} << "baxf" << "保安消防" << false;
        QTest::newRow("code 17 opens engineering") << QList<int>{17} << "gcsb" << "工程设备" << true;
        QTest::newRow("code 21 alone opens personnel") << QList<int>{21} << "xzrs" << "行政人事" << true;
        QTest::newRow("code 18 opens documents") << QList<int>{18} << "wdzl" << "文档资料" << true;
        QTest::newRow("no level: property") << QList<int>{3, 4} << "fczy" << "房产资源" << false;
        QTest::newRow("code 2 opens property") << QList<int>{2} << "fczy" << "房产资源" << true;
        QTest::newRow("code 4 opens customers") << QList<int>{4} << "khxx" << "客户管理" << true;
        QTest::newRow("code 28 opens parameters") << QList<int>{28} << "cswh" << "参数维护" << true;
        QTest::newRow("no level: parameters") << QList<int>{27} << "cswh" << "参数维护" << false;
        // No code in the table opens this item; the administrator test below shows who can.
        QTest::newRow("only the administrator manages rights") << QList<int>{28} << "qxgl" << "权限管理" << false;
    }
    // There are three outcomes: a refusal that names the module, an open child window, or a note
    // that the module is not installed.
    void permissionMatrix()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QString, item);
        QFETCH(QString, module);
        QFETCH(bool, opens);
        QList<std::pair<int, int>> levels;
        // Level 1 is the lowest level above none, so an accepted row shows that it is enough to
        // open a module.
        for (int c : codes)
            levels << std::pair{c, 1};
        Desk d(QStringLiteral("操作员"), levels);
        d.trigger(item);
        if (!opens) {
            QCOMPARE(d.boxes.texts(), QStringList{kRefusal.arg(module)});
            QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
            QCOMPARE(d.children(), 0);
        } else if (d.main->openWindow(item)) {
            // A window may show boxes of its own while it loads, so only boxes about rights count
            // as a failure here. last() is reached only when there is a box.
            QVERIFY(d.boxes.calls.isEmpty() || !d.boxes.last().contains(QStringLiteral("权限")));
            QCOMPARE(d.children(), 1);
        } else {
            // Allowed, but this module's window is not part of the program yet.
            QCOMPARE(d.boxes.texts(), QStringList{module + kNotInstalled});
        }
    }

    // Each window of the program is registered by its own module under the
    // item that opens it; the items of modules not yet built have none.
    void modulesRegisterTheirWindows()
    {
        // This test makes no Desk, so it has to register the library itself.
        QVERIFY(testsupport::registerReportLibrary());
        const QMap<QString, QString> windows{
            {QStringLiteral("baxf"), QStringLiteral("pelora::frmBAXF")}, {QStringLiteral("cswh"), QStringLiteral("pelora::frmxtcs")},
            {QStringLiteral("fczy"), QStringLiteral("pelora::frmZYGL")}, {QStringLiteral("gcsb"), QStringLiteral("pelora::frmgsgl")},
            {QStringLiteral("hjgl"), QStringLiteral("pelora::frmHJGL")},
            {QStringLiteral("khfw"), QStringLiteral("pelora::frmKHFW")}, {QStringLiteral("khxx"), QStringLiteral("pelora::frmKHGL")},
            {QStringLiteral("qxgl"), QStringLiteral("pelora::frmQXGL")}, {QStringLiteral("sfgl"), QStringLiteral("pelora::frmfygl")},
            {QStringLiteral("wdzl"), QStringLiteral("pelora::frmwdgl")}, {QStringLiteral("xzrs"), QStringLiteral("pelora::frmxzrs")},
        };
        // QMap returns its keys in ascending order, so items() must list the names sorted as well.
        // A new module has to be added to this table or the comparison fails.
        QCOMPARE(ModuleWindow::items(), QStringList(windows.keys()));
        for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
            const WindowFactory create = ModuleWindow::find(it.key());
            QVERIFY(create);
            // The window is created outside any main window, so the pointer owns it and deletes it
            // at the end of each round. The class name is read from the object itself, which shows
            // what the factory really made.
            std::unique_ptr<ChildWindow> w(create());
            QCOMPARE(QString::fromLatin1(w->metaObject()->className()), it.value());
        }
        // Leaving and the About box are handled without a module window, so no factory may be
        // found under their names.
        for (const char *item : {"tc", "gy"})
            QVERIFY2(!ModuleWindow::find(QString::fromLatin1(item)), item);
    }

    // The administrator has no rows from Desk in the rights table and still must not be refused.
    // Other boxes are allowed, since modules may show their own.
    void administratorOpensEverything()
    {
        Desk d(kAdminUser);
        for (const char *item : {"khfw", "sfgl", "hjgl", "baxf", "gcsb", "xzrs", "wdzl", "fczy", "khxx", "cswh", "qxgl"}) {
            // Cleared for each item, so a refusal is reported with the item that caused it.
            d.boxes.clear();
            d.trigger(item);
            for (const QString &t : d.boxes.texts())
                QVERIFY2(!t.startsWith(QStringLiteral("您没有进入")), qPrintable(item));
        }
        QVERIFY(d.main->openWindow(QStringLiteral("cswh")));
        QVERIFY(d.main->openWindow(QStringLiteral("qxgl")));
    }

    void oneInstanceBroughtToFront()
    {
        Desk d(kAdminUser);
        d.trigger(QStringLiteral("cswh"));
        // Opened second, so this window lies in front and the later trigger has to bring the first
        // one back.
        d.trigger(QStringLiteral("qxgl"));
        QCOMPARE(d.children(), 2);
        ChildWindow *params = d.main->openWindow(QStringLiteral("cswh"));
        QVERIFY(params);
        // An unusual position that a newly placed window would hardly get. If it is unchanged at
        // the end, the frame was brought forward and not placed again.
        params->frame()->move(7, 9);
        d.trigger(QStringLiteral("cswh"));
        QCOMPARE(d.children(), 2);
        QCOMPARE(d.main->openWindow(QStringLiteral("cswh")), params);
        QCOMPARE(d.main->mdiArea()->activeSubWindow(), params->frame());
        QCOMPARE(params->frame()->pos(), QPoint(7, 9));
    }

    // Rights are looked up at each trigger, so a change in the database takes effect without a new
    // sign-in. It stops the item but does not close a window that is already open.
    void loweredRightsRefuseButKeepWindow()
    {
        Desk d(QStringLiteral("操作员"), {{28, 2}});
        d.trigger(QStringLiteral("cswh"));
        QCOMPARE(d.children(), 1);
        d.db.exec(QStringLiteral("update qx_qx set qyz=0 where mkdh=28"));
        d.boxes.clear();
        d.trigger(QStringLiteral("cswh"));
        QCOMPARE(d.boxes.texts(), QStringList{kRefusal.arg(QStringLiteral("参数维护"))});
        QCOMPARE(d.children(), 1);
    }

    // A failing lookup: one error box per code asked, then the refusal.
    void failingLookupAsksEveryCode()
    {
        Desk d(QStringLiteral("操作员"), {{13, 2}});
        // Closed only after Desk has built the main window, so the failure hits the rights lookup
        // alone. The level granted for code 13 can no longer be read.
        cnMain().Close();
        d.trigger(QStringLiteral("gcsb"));
        // Five codes are asked for this module, so five error boxes come first and the refusal is
        // the sixth.
        QCOMPARE(d.boxes.calls.size(), 6);
        QCOMPARE(d.boxes.last(), kRefusal.arg(QStringLiteral("工程设备")));
    }

    // A user without any level is refused by each button in the words its menu item uses, which
    // shows that both take the same path. Button 8 leaves the program and is tested on its own.
    void toolbarButtonsAreMenuItems()
    {
        Desk d(QStringLiteral("操作员"));
        for (int i = 1; i <= 7; ++i)
            QTest::mouseClick(d.main->Toolbar1->buttonWidget(i), Qt::LeftButton);
        const QStringList modules{"客户服务", "收费管理", "环境管理", "保安消防", "工程设备", "行政人事", "文档资料"};
        QStringList expected;
        for (const QString &m : modules)
            expected << kRefusal.arg(m);
        QCOMPARE(d.boxes.texts(), expected);
    }

    // All three ways out must ask the same question, so none of them can close the window unasked.
    void exitAsksFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << "tc";
        QTest::newRow("button 8") << "button";
        QTest::newRow("title bar") << "close";
    }
    void exitAsksFirst()
    {
        QFETCH(QString, how);
        Desk d(kAdminUser);
        d.trigger(QStringLiteral("cswh"));
        auto exit = [&] {
            if (how == u"tc")
                d.trigger(QStringLiteral("tc"));
            else if (how == u"button")
                QTest::mouseClick(d.main->Toolbar1->buttonWidget(8), Qt::LeftButton);
            else
                d.main->close();
        };
        d.boxes.clear();
        // Cancel comes first because it must change nothing: the window and its child stay, and
        // the same Desk can then be used to confirm.
        d.boxes.answer(platform::vbCancel);
        exit();
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您确定要退出Pelora吗?")});
        // The kind is the sum of the button set and the icon, so this one comparison checks both.
        QCOMPARE(d.boxes.calls[0].kind, int(platform::vbOKCancel + platform::vbQuestion));
        QVERIFY(d.main->isVisible());
        QCOMPARE(d.children(), 1);
        d.boxes.answer(platform::vbOK);
        exit();
        QVERIFY(!d.main->isVisible());
        // Confirming closes the child windows too, not just the main one.
        QCOMPARE(d.children(), 0);
    }

    void feedback_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("reply");
        QTest::newRow("yes") << int(platform::vbYes) << "谢谢,我会继续努力!";
        QTest::newRow("no") << int(platform::vbNo) << "谢谢,那我得更加努力了,请继续支持我!";
    }
    // The answer to the first box decides which reply the second one shows.
    void feedback()
    {
        QFETCH(int, answer);
        QFETCH(QString, reply);
        Desk d(kAdminUser);
        d.boxes.answer(answer);
        d.trigger(QStringLiteral("lb"));
        // The extra parentheses are needed because the preprocessor would split the macro's
        // arguments at the comma inside the braces.
        QCOMPARE(d.boxes.texts(), (QStringList{QStringLiteral("Pelora给您工作带来方便了吗?"), reply}));
        QCOMPARE(d.boxes.calls[0].buttons(), int(platform::vbYesNo));
    }

    void aboutBoxIsSingleAndOpensLinks()
    {
        Desk d(QStringLiteral("操作员"));
        QList<QUrl> opened;
        // The hook takes the place of the desktop. It notes each address and reports success, so
        // no browser starts and no error box is due.
        platform::setOpenUrlHook([&](const QUrl &u) {
            opened << u;
            return true;
        });
        d.trigger(QStringLiteral("gy"));
        frmAbout *about = frmAbout::instance();
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("关于Pelora(B)"));
        QVERIFY(!about->isModal());
        // Without a parent the box does not depend on the main window, which is what lets it
        // outlive that window further down.
        QCOMPARE(about->parentWidget(), nullptr);
        d.trigger(QStringLiteral("gy"));
        QCOMPARE(frmAbout::instance(), about);
        QCOMPARE(QApplication::topLevelWidgets().count(about), 1);

        QTest::mouseClick(about->Label7, Qt::LeftButton);
        QTest::mouseClick(about->Label4, Qt::LeftButton);
        // Removed before the comparisons below, since a failing one returns at once and would
        // leave a hook that refers to a list that is gone.
        platform::setOpenUrlHook({});
        QCOMPARE(opened, (QList<QUrl>{QUrl(frmAbout::webAddress()), QUrl(QStringLiteral("mailto:") + frmAbout::mailAddress())}));
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(about->Label4->text(), frmAbout::mailAddress());

        // It outlives the main window and closes on its own button.
        d.boxes.answer(platform::vbOK);
        d.main->close();
        QVERIFY(about->isVisible());
        QTest::mouseClick(about->cmdok, Qt::LeftButton);
        // Both outcomes are accepted: the box may be deleted when it closes or merely hidden.
        QVERIFY(!frmAbout::instance() || !frmAbout::instance()->isVisible());
    }

    // Where the desktop has no program for a link, a box names the address
    // for the user to open it by hand, and the About box stays.
    // The links go to the desktop's opener, which says by its exit code
    // whether a program took the address.
    void aboutLinkWithoutProgram_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<std::optional<int>>("opener"); // its exit code; none: no opener
        QTest::addColumn<QString>("told");              // the box, %1 the address; empty: none
        const QString none = QStringLiteral("没有找到能打开此地址的程序：\n%1");
        const QString failed = QStringLiteral("无法打开此地址，或打开它的程序出错退出：\n%1");
        QTest::newRow("web page, opened") << false << std::optional<int>(0) << QString();
        // Exit code 3 means that no program was found and 4 that the program failed. A desktop
        // without any opener gets the same box as code 3.
        QTest::newRow("web page, the opener finds no program") << false << std::optional<int>(3) << none;
        QTest::newRow("web page, the browser fails") << false << std::optional<int>(4) << failed;
        QTest::newRow("mail, opened") << true << std::optional<int>(0) << QString();
        QTest::newRow("mail, the opener finds no program") << true << std::optional<int>(3) << none;
        QTest::newRow("mail, the mail program fails") << true << std::optional<int>(4) << failed;
        QTest::newRow("mail, no opener") << true << std::optional<int>() << none;
    }
    void aboutLinkWithoutProgram()
    {
        QFETCH(bool, mail);
        QFETCH(std::optional<int>, opener);
        QFETCH(QString, told);
        Desk d(QStringLiteral("操作员"));
        d.trigger(QStringLiteral("gy"));
        frmAbout *about = frmAbout::instance();
        QVERIFY(about);
        // Set up before the click, since the click is what starts the opener.
        const testsupport::StandInOpener desktop(opener);
        QTest::mouseClick(mail ? about->Label4 : about->Label7, Qt::LeftButton);
        // The opener runs on after the click returns, and its exit code decides about the box. The
        // event loop is kept going until none is running, otherwise the boxes would be checked too
        // early.
        QTRY_COMPARE(platform::openersRunning(), 0);
        const QString address = mail ? frmAbout::mailAddress() : frmAbout::webAddress();
        // Without an opener nothing can have been handed over. Otherwise mail carries the mailto:
        // prefix and the web address arrives fully encoded.
        if (opener)
            QCOMPARE(desktop.handed(), mail ? QStringLiteral("mailto:") + address : QUrl(address).toString(QUrl::FullyEncoded));
        if (told.isEmpty()) {
            QVERIFY(d.boxes.calls.isEmpty());
        } else {
            // The box shows the bare address without the prefix, in a form the user can copy by
            // hand.
            QCOMPARE(d.boxes.texts(), QStringList{told.arg(address)});
            QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbExclamation));
        }
        QVERIFY(about->isVisible());
    }
};

QTEST_MAIN(TstFrmMainten)
#include "tst_frmmainten.moc"
