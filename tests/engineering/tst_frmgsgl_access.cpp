// The engineering window as a keyboard user and a screen reader meet it,
// and as it stands on the screen with its records shown.

#include "engineering/frmgsgl.h"
#include "shell/datawindow.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

using namespace pelora;
using testsupport::TestDatabase;

namespace {

// Drives the engineering window through real key, wheel and clipboard events and checks where the
// focus, the current tab, the accessible names and the stored rows end up. Each test builds its
// own Desk, which opens the window on rows seeded by standardData, picks a tab, and then sends
// keys to whatever widget holds the focus. The toolbar decides the mode: a press of button 1 or 2
// unlocks the record fields, button 5 saves, and the expected focus order depends on that state.
// Tabs are numbered 0 to 4, and the arrays of grids, pictures and date ranges are all indexed by
// that number.
const QString kClerk = QStringLiteral("工程师");

// Gives every tab three records, with ids 1 to 3, so that a search for one of them has others to
// leave out. The tests depend on these exact values: ZC2 belongs to the second record only, and an
// added record is expected under id 4.
void standardData(const TestDatabase &db)
{
    // The number groups the list entries: 0 holds equipment types, 2 repair natures and 3 repair
    // results, matching the words stored in the rows below. Each group needs at least two entries,
    // because choosingFromLists steps from the first to the second.
    const std::pair<int, const char *> values[] = {{0, "电梯"}, {0, "空调"}, {2, "大修"}, {2, "小修"},
                                                   {3, "修复"}, {3, "未修复"}};
    for (const auto &[id, v] : values)
        db.exec(QStringLiteral("insert into csz (id, csz) values (?, ?)"), {id, QString::fromUtf8(v)});
    // Record i is dated 2003-05-0i, so i = 2 gives 2003-05-02. The request search relies on this,
    // since the three requests share the same owner and only the date tells them apart.
    for (int i = 1; i <= 3; ++i) {
        const QString day = QStringLiteral("2003-05-0%1").arg(i);
        db.exec(QStringLiteral("insert into gs_sb (id,sblx,sbmc,zcbh,sccj,ccrq,azwz,azrq,yz,zjnx,bz) "
                               "values (?,?,?,?,?,?,?,?,?,?,?)"),
                {i, QStringLiteral("空调"), QStringLiteral("中央空调机组%1").arg(i), QStringLiteral("ZC%1").arg(i),
                 QStringLiteral("上海三菱电梯有限公司"), day, QStringLiteral("一号楼地下二层设备机房"), day, 123456.78, 10,
                 QStringLiteral("每年夏季前检修")});
        db.exec(QStringLiteral("insert into gs_bj (id,zcbh,bydw,fzr,byr,ksrq,byzq,bz) values (?,?,?,?,?,?,?,?)"),
                {i, QStringLiteral("ZC%1").arg(i), QStringLiteral("维保公司%1").arg(i), QStringLiteral("王工"),
                 QStringLiteral("小李"), day, QStringLiteral("每月"), QString()});
        db.exec(QStringLiteral("insert into gs_br (id,zcbh,bydw,byr,byrq,bynr,bz) values (?,?,?,?,?,?,?)"),
                {i, QStringLiteral("ZC%1").arg(i), QStringLiteral("维保公司"), QStringLiteral("小李"), day,
                 QStringLiteral("换油"), QString()});
        db.exec(QStringLiteral("insert into gs_ws (id,sqdh,sqr,sqdw,sqrq,sqyy,lxdh,bz) values (?,?,?,?,?,?,?,?)"),
                {i, QStringLiteral("R%1").arg(i), QStringLiteral("赵六"), QStringLiteral("华夏公司"), day,
                 QStringLiteral("漏水"), QStringLiteral("010-65051234"), QString()});
        db.exec(QStringLiteral("insert into gs_wr (id,wxsqdh,zcbh,wxfzr,bxyyfx,fprs,wxrq,wxxz,gzyy,wxnr,wcrq,wxfy,"
                               "fyms,wxjg,wxfyy,ysr,bz) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {i, QStringLiteral("R1"), QStringLiteral("ZC%1").arg(i), QStringLiteral("王工"), QStringLiteral("老化"),
                 QStringLiteral("2"), day, QStringLiteral("大修"), QStringLiteral("磨损"), QStringLiteral("更换"), day,
                 QStringLiteral("50"), QStringLiteral("材料"), QStringLiteral("修复"), QString(), QStringLiteral("钱七"),
                 QString()});
    }
}

// Adds to the shared desk what these tests need: the grid of a tab by number, a click on a tab,
// and a field by its object name. The window pointer w becomes null once the window is gone, which
// choosingFromLists waits for.
struct Desk : testsupport::WindowDesk<frmgsgl> {
    // Takes one level per tab, in tab order. A level of 0 hides the tab while 1 and 2 both show
    // it, so {0, 2, 0, 1, 0} leaves tabs 1 and 3. The default shows all five.
    explicit Desk(QList<int> levels = {2, 2, 2, 2, 2})
        : WindowDesk({.item = QStringLiteral("gcsb"), .user = kClerk, .levels = testsupport::levelsFrom(13, levels),
                      .prepare = standardData})
    {
    }
    platform::Grid *grid(int tab) const
    {
        platform::Grid *grids[] = {w->GD1, w->GD2, w->GD3, w->GD4, w->GD5};
        return grids[tab];
    }
    void clickTab(int tab) { testsupport::clickTab(w->stbSB, tab); }
    // Looks the widget up by object name among all descendants, so it needs the names to be
    // unique, which oneWidgetPerName checks. A misspelt name in a data row ends the whole run
    // through qFatal instead of handing a null pointer to the caller.
    QWidget *field(const QString &name) const
    {
        auto *f = w->findChild<QWidget *>(name);
        if (!f)
            qFatal("no field %s", qPrintable(name));
        return f;
    }
};

// Asks Qt's accessibility layer, the same source a screen reader uses, rather than the widget's
// own properties. A widget without an interface yields an empty string.
QString nameOf(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QWidget *focus()
{
    return QApplication::focusWidget();
}

// Presses Tab until the focus leaves the widget (a date picker keeps it
// through its sections first).
void tabOutOf(QWidget *w)
{
    // The key goes to the widget that has the focus, which may be a child of w. Five presses are
    // the limit, so a widget that never lets go ends the loop too; the callers therefore compare
    // the focus afterwards.
    for (int presses = 0; presses < 5 && (focus() == w || w->isAncestorOf(focus())); ++presses)
        QTest::keyClick(focus(), Qt::Key_Tab);
}

// The widgets Tab gives the focus to in `presses` presses.
QList<QWidget *> focusRound(int presses)
{
    // The starting widget is counted as well, so 30 presses return 31 entries. Widgets passed
    // twice appear twice, and an entry may be null when nothing has the focus.
    QList<QWidget *> seen{focus()};
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(focus(), Qt::Key_Tab);
        seen << focus();
    }
    return seen;
}

} // namespace

// Qt Test calls each slot once per row of the slot with the same name and the suffix _data. Every
// call makes a new Desk, so no row sees records or focus left by another.
class TstFrmgsglAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ------------------------------------------------------------ keyboard

    // Editing by keyboard: Tab runs through the fields in reading order,
    // then the search criteria (the search picture is passed over while a
    // record is edited), the grid and the toolbar.
    void tabOrder_data()
    {
        // The names are object names in the expected order, starting with the field that editing
        // puts first. The order follows the layout and not the numbering: on the requests tab
        // txtlxdh comes before txtsqyy.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("equipment") << 0 << QStringList{"cmbsblx", "txtsbmc", "txtzcbh", "txtsccj", "dtpccrq", "txtazwz",
                                                       "DTPazrq", "txtyz", "txtzjnx", "txtbz", "imgNR", "Csblx", "Csbmc",
                                                       "Czcbh", "GD1", "Toolbar1"};
        QTest::newRow("plans") << 1 << QStringList{"txtbydw", "txtfzr", "txtbyr", "DTPksrq", "txtbyzq", "txtzcbh1", "txtbz1",
                                                   "GD2", "Toolbar1"};
        QTest::newRow("records") << 2 << QStringList{"txtzcbh2", "txtbydw2", "txtbyr2", "DTPbyrq", "txtbynr", "txtbz2",
                                                     "Czcbh2", "CbyrqF", "CbyrqT", "GD3", "Toolbar1"};
        QTest::newRow("requests") << 3 << QStringList{"txtsqdh", "txtsqr", "TXTsqdw", "DTPsqrq", "txtlxdh", "txtsqyy",
                                                      "txtbz3", "Csqdw", "CsqrqF", "CsqrqT", "GD4", "Toolbar1"};
        QTest::newRow("log") << 4 << QStringList{"cmbwxsqdh", "txtzcbh4", "txtwxfzr", "txtfprs", "DTPwxrq", "cmbwxxz",
                                                 "DTPwcsj", "txtwxf", "cmbwxjg", "txtbxyyfx", "txtgzyy", "txtwxnr",
                                                 "txtfyms", "txtwxfyy", "txtbz4", "txtysr", "Czcbh4", "CwxrqF", "CwxrqT",
                                                 "GD5", "Toolbar1"};
    }
    void tabOrder()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, order);
        Desk d;
        d.clickTab(tab);
        // The tab has to be chosen first, because the toolbar acts on the tab that is shown.
        // Button 2 then unlocks the fields of its current record.
        d.press(2);
        // The walk is exactly as long as the expected list, so an extra, missing or swapped stop
        // shows up as a difference at its position.
        QCOMPARE(testsupport::tabWalk(order.size()), order);
    }

    // In view mode Tab leaves the grid for every command that is on (the
    // record buttons, the tabs, the document and search pictures) and for
    // no locked field.
    void everyCommandInReach_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("equipment") << 0;
        QTest::newRow("plans") << 1;
        QTest::newRow("records") << 2;
        QTest::newRow("requests") << 3;
        QTest::newRow("log") << 4;
    }
    void everyCommandInReach()
    {
        QFETCH(int, tab);
        Desk d;
        frmgsgl *w = d.w;
        d.clickTab(tab);
        d.grid(tab)->setFocus();
        // The number of presses must stay larger than the number of stops in the longest round, or
        // a command that is in reach would be reported as missing. Add to it if a tab gains many
        // controls.
        const QList<QWidget *> seen = focusRound(30);
        QList<QWidget *> wanted{w->stbSB->tabBar()};
        for (int button : {1, 2, 3, 10})
            wanted << w->Toolbar1->buttonWidget(button);
        // Indexed by tab. The null entry stands for the plans tab, which has no search picture.
        SearchPicture *pictures[] = {w->Image1, nullptr, w->Image2, w->Image3, w->Image4};
        if (pictures[tab])
            wanted << pictures[tab];
        if (tab == 0)
            wanted << w->imgNR;
        for (QWidget *c : wanted)
            QVERIFY2(seen.contains(c), qPrintable(c->objectName() + nameOf(c)));
        // Covers both ways a round can go wrong: a stop where nothing has the focus, and a stop on
        // a disabled widget.
        for (QWidget *f : seen)
            QVERIFY2(f && f->isEnabled(), qPrintable(f ? f->objectName() : QStringLiteral("no focus")));
        // These buttons are off in view mode before any search: 5 and 6 end an edit, and 8 comes
        // on with a search result, as searchesByKeyboard checks.
        for (int button : {5, 6, 8})
            QVERIFY(!seen.contains(w->Toolbar1->buttonWidget(button)));
    }

    // A request added, typed and saved without the mouse: Tab from the grid
    // to "添加", Enter from box to box, the date typed into its picker, Tab
    // on to "保存".
    void recordByKeyboardAlone()
    {
        Desk d;
        frmgsgl *w = d.w;
        d.clickTab(3);
        w->GD4->setFocus();
        QTest::keyClick(w->GD4, Qt::Key_Tab);
        QCOMPARE(focus(), w->Toolbar1->buttonWidget(1));
        QTest::keyClick(focus(), Qt::Key_Space);
        QCOMPARE(d.buttons(), testsupport::kEditing);
        QCOMPARE(focus(), w->txtsqdh);
        // Return moves on from each box, so the three texts land in the number, the applicant and
        // the owner, and the focus stands on the date picker after the loop.
        for (const QString &text : {QStringLiteral("R9"), QStringLiteral("孙八"), QStringLiteral("远东贸易")}) {
            testsupport::typeText(focus(), text);
            QTest::keyClick(focus(), Qt::Key_Return);
        }
        QCOMPARE(focus(), w->DTPsqrq);
        // The digits fill the picker's sections one after another: 2003, then 05, then 02, which
        // is stored as 2003-05-02. No separators are typed.
        QTest::keyClicks(focus(), QStringLiteral("20030502"));
        tabOutOf(w->DTPsqrq);
        QCOMPARE(focus(), w->txtlxdh);
        testsupport::typeText(focus(), QStringLiteral("65051234"));
        QTest::keyClick(focus(), Qt::Key_Return);
        testsupport::typeText(focus(), QStringLiteral("停电"));
        // Between the reason box and the save button lie the remarks, the search criteria with two
        // date pickers and the grid. The limit leaves room for pickers that take several presses,
        // and the comparison after the loop fails if the button was not reached.
        for (int presses = 0; presses < 12 && focus() != w->Toolbar1->buttonWidget(5); ++presses)
            QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), w->Toolbar1->buttonWidget(5));
        QTest::keyClick(focus(), Qt::Key_Space);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // Joining the columns checks all five in one comparison. In SQL a null in any of them
        // makes the whole result null, so a column left unset fails the test too.
        QCOMPARE(d.db.scalar(QStringLiteral("select sqr || sqdw || sqrq || lxdh || sqyy from gs_ws where sqdh='R9'")).toString(),
                 QStringLiteral("孙八远东贸易2003-05-0265051234停电"));
        // The count includes the heading row: 1 heading, 3 seeded requests and the new one make 5.
        QCOMPARE(w->GD4->RowCount(), 5);
        QCOMPARE(d.buttons(), testsupport::kViewRows);
        // The focus does not fall out of the window with the save button.
        QVERIFY(focus() && w->isAncestorOf(focus()) && focus()->isEnabled());
    }

    // Each search picture is the next stop after its panel's criteria; a
    // key there searches.
    void searchesByKeyboard_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("key");
        QTest::newRow("equipment, Enter") << 0 << "Czcbh" << "ZC2" << int(Qt::Key_Return);
        QTest::newRow("records, Space") << 2 << "Czcbh2" << "ZC2" << int(Qt::Key_Space);
        QTest::newRow("requests, Enter") << 3 << "Csqdw" << "华夏" << int(Qt::Key_Enter);
        QTest::newRow("log, Space") << 4 << "Czcbh4" << "ZC2" << int(Qt::Key_Space);
    }
    void searchesByKeyboard()
    {
        QFETCH(int, tab);
        QFETCH(QString, criterion);
        QFETCH(QString, value);
        QFETCH(int, key);
        Desk d;
        frmgsgl *w = d.w;
        d.clickTab(tab);
        SearchPicture *pictures[] = {w->Image1, nullptr, w->Image2, w->Image3, w->Image4};
        // Only tabs 2 to 4 have a date range. The empty braces leave null pointers for tabs 0 and
        // 1, which the check of the first picker below relies on.
        QDateEdit *ranges[][2] = {{}, {}, {w->CbyrqF, w->CbyrqT}, {w->CsqrqF, w->CsqrqT}, {w->CwxrqF, w->CwxrqT}};
        // The request search finds by date: the second day only.
        const QDate from(2003, 5, tab == 3 ? 2 : 1);
        const QDate to(2003, 5, tab == 3 ? 2 : 31);
        // The widget before the search picture is the criterion itself on the equipment tab, and
        // the end of the date range on the others. Leaving the right one with Tab is what proves
        // the picture is the next stop.
        QWidget *last = d.field(criterion);
        if (ranges[tab][0]) {
            ranges[tab][0]->setDate(from);
            ranges[tab][1]->setDate(to);
            last = ranges[tab][1];
        }
        last->setFocus();
        if (last != d.field(criterion))
            d.field(criterion)->setFocus();
        testsupport::typeText(d.field(criterion), value);
        // Typing the criterion moved the focus away from the last control, so it is put back
        // before tabbing out.
        last->setFocus();
        tabOutOf(last);
        QCOMPARE(focus(), pictures[tab]);
        QTest::keyClick(pictures[tab], Qt::Key(key));
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // Only record 2 may remain. For equipment, records and log the number ZC2 singles it out;
        // for requests the owner matches all three and the range from 2 May to 2 May does.
        QCOMPARE(testsupport::gridColumn(d.grid(tab), frmgsgl::kIdCol), QStringList{"2"});
        QVERIFY(w->Toolbar1->Buttons(8).Enabled());
    }

    // The lists that take no typed key are chosen from by keyboard: the
    // arrows step through the entries, Alt+Down opens the list, Enter there
    // chooses, and Esc closes the list, not the window.
    void choosingFromLists_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("editing");
        QTest::newRow("equipment type") << 0 << "cmbsblx" << true;
        QTest::newRow("search type") << 0 << "Csblx" << false;
        QTest::newRow("request number") << 4 << "cmbwxsqdh" << true;
        QTest::newRow("repair nature") << 4 << "cmbwxxz" << true;
        QTest::newRow("repair result") << 4 << "cmbwxjg" << true;
    }
    void choosingFromLists()
    {
        QFETCH(int, tab);
        QFETCH(QString, list);
        QFETCH(bool, editing);
        Desk d;
        d.clickTab(tab);
        // The record lists are locked until a record is added or edited. The search list is used
        // in view mode, so its row skips this.
        if (editing)
            d.press(1);
        auto *box = qobject_cast<QComboBox *>(d.field(list));
        QVERIFY(box && box->count() >= 2);
        const QStringList entries = Desk::items(box);
        // Neither list has a chosen entry yet, so the first Down selects entry 0 and the second
        // entry 1. Up then returns to entry 0, which makes the choice from the open list below a
        // visible change.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), entries.at(0));
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), entries.at(1));
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->currentText(), entries.at(0));

        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(box->view()->isVisible());
        // The keys go to the popup's view, because it handles them while it is open. Down moves
        // from entry 0 to entry 1 and Return takes it.
        QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QVERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentText(), entries.at(1));

        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(box->view()->isVisible());
        // Esc must be used up by the popup. The checks that follow make sure that the window stays
        // open, the choice stays at entry 1 and the mode does not change.
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QVERIFY(!box->view()->isVisible());
        QVERIFY(d.w->isVisible());
        QCOMPARE(box->currentText(), entries.at(1));
        QCOMPARE(d.buttons(), editing ? testsupport::kEditing : testsupport::kViewRows);
        // With the list closed, Esc closes the window again.
        QTest::keyClick(box, Qt::Key_Escape);
        // The window is destroyed later through the event loop, so the test waits for the pointer
        // to become null instead of checking it at once.
        QTRY_VERIFY(!d.w);
    }

    // The tabs a user has no level for are hidden, and no key, wheel turn
    // or Ctrl+Tab brings them up.
    void hiddenTabsOutOfReach_data()
    {
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("plans and requests hidden") << QList<int>{2, 0, 2, 0, 2} << QList<int>{0, 2, 4};
        QTest::newRow("equipment, records and log hidden") << QList<int>{0, 2, 0, 1, 0} << QList<int>{1, 3};
    }
    void hiddenTabsOutOfReach()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QList<int>, shown);
        Desk d(levels);
        frmgsgl *w = d.w;
        QTabBar *bar = w->stbSB->tabBar();
        // The window has to open on the first tab the user may see, which is tab 1 when tab 0 is
        // hidden.
        QCOMPARE(w->stbSB->Tab(), shown.first());
        QList<int> visited;
        // Records the current tab after each input, once per tab, whether or not the input moved
        // it.
        const auto note = [&] {
            if (!visited.contains(w->stbSB->Tab()))
                visited << w->stbSB->Tab();
        };
        bar->setFocus();
        // Five presses in each direction exceed the number of steps between five tabs, so both
        // ends are reached and pushed against.
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(bar, key);
                note();
            }
        }
        for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                           Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
            for (int i = 0; i < 5; ++i) {
                // The grid is looked up again for every press, because the previous Ctrl+Tab may
                // have changed the tab and the key has to come from the one now shown.
                QTest::keyClick(d.grid(w->stbSB->Tab()), Qt::Key_Tab, mods);
                note();
            }
        }
        for (int delta : {-120, 120}) {
            for (int i = 0; i < 5; ++i) {
                // The wheel event is aimed at the middle of the current tab, worked out anew each
                // time since the tab may have moved on. A delta of 120 is one notch of an ordinary
                // wheel, and both directions are tried.
                const QPointF at = bar->tabRect(w->stbSB->Tab()).center();
                QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(bar, &wheel);
                note();
            }
        }
        // The order of visits depends on the inputs, while the expected list is ascending. The
        // comparison works both ways: no hidden tab was reached, and every shown one was.
        std::sort(visited.begin(), visited.end());
        QCOMPARE(visited, shown);
    }

    // ------------------------------------------------------- screen reader

    // A screen reader tells the search panels' controls apart (the two
    // pickers of a range by what they bound), and the document view's
    // frame is the window's one Frame5.
    void namesForAScreenReader_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("records from") << "CbyrqF" << "保养日期从";
        QTest::newRow("records to") << "CbyrqT" << "保养日期到";
        QTest::newRow("requests from") << "CsqrqF" << "申请日期从";
        QTest::newRow("requests to") << "CsqrqT" << "申请日期到";
        QTest::newRow("log from") << "CwxrqF" << "维修日期从";
        QTest::newRow("log to") << "CwxrqT" << "维修日期到";
        QTest::newRow("request search owner") << "Csqdw" << "申请业主";
        QTest::newRow("document picture") << "imgNR" << "附属设备资料";
        QTest::newRow("equipment search") << "Frame1" << "查询";
        QTest::newRow("log search") << "Frame4" << "查询";
    }
    void namesForAScreenReader()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        Desk d;
        // Spaces around the name are ignored, so a caption padded for its looks still matches.
        QCOMPARE(nameOf(d.field(control)).trimmed(), name);
    }

    // Figures pasted into the number boxes pass their key filter as typed
    // ones do, and what stays is what is stored.
    void pastedFigures_data()
    {
        // The filter drops single characters rather than refusing the whole paste: "1e5" loses the
        // letter and becomes 15, and "2.5" becomes 25 in the people box, which takes no point.
        // Digits past the limits go as well, so 123456789 keeps eight digits and 12.345 keeps two
        // decimals. Full-width digits do not count as digits, which leaves the box empty.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("column");
        QTest::newRow("value with a group mark") << 0 << "txtyz" << "1,000" << "1000" << "yz";
        QTest::newRow("value with a sign") << 0 << "txtyz" << "-5" << "5" << "yz";
        QTest::newRow("value with an exponent") << 0 << "txtyz" << "1e5" << "15" << "yz";
        QTest::newRow("value, nine digits") << 0 << "txtyz" << "123456789" << "12345678" << "yz";
        QTest::newRow("value, third decimal") << 0 << "txtyz" << "12.345" << "12.34" << "yz";
        QTest::newRow("years, full-width digits") << 0 << "txtzjnx" << "１２" << "" << "zjnx";
        QTest::newRow("people, a point") << 4 << "txtfprs" << "2.5" << "25" << "fprs";
        QTest::newRow("cost with a currency sign") << 4 << "txtwxf" << "¥30.5" << "30.5" << "wxfy";
    }
    void pastedFigures()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QFETCH(QString, column);
        Desk d;
        frmgsgl *w = d.w;
        d.clickTab(tab);
        d.press(1);
        // Fills in the other fields first so that the save goes through and the pasted figure is
        // the only thing under test. ZC9 is a number no seeded item has.
        if (tab == 0) {
            testsupport::enterField(w->cmbsblx, QStringLiteral("电梯"));
            w->txtsbmc->setText(QStringLiteral("货梯"));
            w->txtzcbh->setText(QStringLiteral("ZC9"));
        } else {
            testsupport::enterField(w->cmbwxsqdh, QStringLiteral("R2"));
        }
        auto *field = qobject_cast<QLineEdit *>(d.field(box));
        // Emptied first, so that the result comes from the paste alone and not from a value the
        // add put there.
        field->clear();
        field->setFocus();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), kept);
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const QString table = tab == 0 ? QStringLiteral("gs_sb") : QStringLiteral("gs_wr");
        // The three seeded rows have ids 1 to 3, so the row just saved is number 4 in either
        // table.
        const QVariant stored = d.db.scalar(QStringLiteral("select %1 from %2 where id=4").arg(column, table));
        // An emptied years box takes its default; figures compare as numbers.
        const QString expected = kept.isEmpty() ? QStringLiteral("1") : kept;
        // Equipment figures may come back in another notation, such as 1000.00 for 1000, so they
        // are compared as numbers. The log keeps its figures as text and must match character by
        // character.
        if (tab == 0)
            QCOMPARE(stored.toDouble(), expected.toDouble());
        else
            QCOMPARE(stored.toString(), expected);
    }

    void oneWidgetPerName()
    {
        Desk d;
        frmgsgl *w = d.w;
        // A lookup by name returns a single match, so this shows that the name leads to the
        // document view's frame and not to some other box.
        QCOMPARE(w->findChild<QWidget *>(QStringLiteral("Frame5")), static_cast<QWidget *>(w->view->Frame));
        QStringList twice;
        const auto all = w->findChildren<QWidget *>();
        // Widgets without a name are skipped, and so are those starting with qt_, which Qt gives
        // to its own inner parts and repeats in every control of a kind. Each repeated name is
        // collected once, so a failure lists them all in one message.
        for (QWidget *x : all)
            if (!x->objectName().isEmpty() && !x->objectName().startsWith(QLatin1String("qt_"))
                && w->findChildren<QWidget *>(x->objectName()).size() > 1 && !twice.contains(x->objectName()))
                twice << x->objectName();
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u' ')));
    }
};

QTEST_MAIN(TstFrmgsglAccess)
#include "tst_frmgsgl_access.moc"
