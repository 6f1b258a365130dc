/*
 * Tests the environment window by working it as a clerk would, against a test database: a Desk
 * seeds the tables, signs a user in and opens the window, and a test then chooses a tab, presses
 * toolbar buttons by number, fills fields by widget name and compares grid, boxes, buttons and
 * stored rows. Tabs 0, 1 and 2 go with the tables bh_bj, bh_lh and qj_fw and the grids FG1, FG2
 * and FG3. Button 1 adds, 2 edits, 3 deletes, 5 saves, 6 cancels, 8 prints and 10 closes. Fields
 * take input after 1 or 2, so a test presses one of these before it enters a record and 5 after
 * it. Message boxes are recorded in d.boxes, where a test can queue an answer beforehand and
 * compare the texts afterwards.
 */
#include "environment/frmHJGL.h"
#include "shell/datawindow.h"
#include "shell/frmMainten.h"
#include "shell/helpers/module1.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::ProgramRecorder;
using testsupport::TestDatabase;
using testsupport::kDeleteQuestion;
using testsupport::kEditing;
using testsupport::kModifyQuestion;
using testsupport::kReadOnly;
using testsupport::kViewNoRows;
using testsupport::kViewRows;
using testsupport::choose;
using testsupport::printedPages;
using testsupport::retype;
using testsupport::typeText;

namespace {

const QString kClerk = QStringLiteral("保洁员");
// These texts are compared whole with what the window shows, so the width of the punctuation
// counts: the service date message ends in an ASCII exclamation mark, the three before it in a
// full-width one.
const QString kRoomGone = QStringLiteral("您要租赁的房间不存在，或房间信息已被改动！");
const QString kCustomerGone = QStringLiteral("您要添加的客户不存在，或客户信息已经被改动！");
const QString kNotTheTenant = QStringLiteral("该房间号与委托业主不对应，请到租赁信息中查询！");
const QString kServiceDates = QStringLiteral("“服务开始日期”不能大于“服务结束日期”!");
// The background expected of a locked box; it is compared with the Base colour of the palette's
// Disabled group, which is the one a disabled widget is drawn with.
const QColor kGrey(0xE0, 0xE0, 0xE0);

// Gives the date the way the printout's date line writes it, such as 2003-03-05.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Rooms A101, A102 and B201 are leased, C301 and D401 are free; 华夏公司 leases two
// rooms, 远东贸易 one, 新星科技 none.
void leases(const TestDatabase &db)
{
    // Room ids follow the list position from 1, so A101 is 1, B201 is 3, C301 is 4 and D401 is 5.
    // The lease pairs below and the extra leases that some tests insert refer to these numbers.
    const QStringList rooms{"A101", "A102", "B201", "C301", "D401"};
    for (int i = 0; i < rooms.size(); ++i)
        db.exec(QStringLiteral("insert into fc_cc (id,dlmc,fjh) values (?,?,?)"), {i + 1, QStringLiteral("东方大厦"), rooms[i]});
    const QStringList customers{"华夏公司", "远东贸易", "新星科技"};
    for (int i = 0; i < customers.size(); ++i)
        db.exec(QStringLiteral("insert into kg_kh (id,zwmc) values (?,?)"), {i + 1, customers[i]});
    // Each pair is a customer id and a room id: {2, 3} leases B201 to 远东贸易. Lease ids 1 to 3 are
    // used up here, so a test that needs C301 leased to 新星科技 inserts (4,3,4), which is lease 4,
    // customer 3, room 4.
    const int lease[][2] = {{1, 1}, {1, 2}, {2, 3}};
    for (int i = 0; i < 3; ++i)
        db.exec(QStringLiteral("insert into kg_zl (id,khid,fjid) values (?,?,?)"), {i + 1, lease[i][0], lease[i][1]});
    // The two entries of the area type list. The first is stored with blanks around it on purpose:
    // the load test expects the list to show it trimmed.
    for (const char *v : {" 室内 ", "室外"})
        db.exec(QStringLiteral("insert into csz (id, csz) values (10, ?)"), {QString::fromUtf8(v)});
}

// Adds one cleaning area; what the caller does not pass is the same in each record. The remark is
// Null, which the load test expects as an empty cell in grid column 9. The columns are listed in
// grid order, with the key moved from first here to last, column 10, in the grid.
void addArea(const TestDatabase &db, int id, const QString &name, const QString &date = QStringLiteral("2003-03-05"))
{
    db.exec(QStringLiteral("insert into bh_bj (id,bjmc,bjlx,bjrq,fzr,bjzq,kssj,jssj,gwyq,bz) values (?,?,?,?,?,?,?,?,?,?)"),
            {id, name, QStringLiteral("室内"), date, QStringLiteral("张三"), QStringLiteral("每日"),
             QStringLiteral("2003-01-01"), QStringLiteral("2003-12-31"), QStringLiteral("干净"), QVariant()});
}

// Adds one greening record. The place given goes into qy, the area, while the planting spot zzdd
// stays 大堂. The remark has blanks around it so that the load test can see it trimmed in column 12.
// The dates are alike for all records, so they cannot decide the grid's order.
void addGreening(const TestDatabase &db, int id, const QString &name, const QString &place)
{
    db.exec(QStringLiteral("insert into bh_lh (id,mc,qy,fzr,zzdd,zzrq,sfjg,sfrq,jsjg,jsrq,zysx,gzyq,bz) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, name, place, QStringLiteral("李四"), QStringLiteral("大堂"), QStringLiteral("2003-04-01"),
             QStringLiteral("一月"), QStringLiteral("2003-05-01"), QStringLiteral("三天"), QStringLiteral("2003-04-04"),
             QStringLiteral("防冻"), QStringLiteral("修剪"), QStringLiteral("  无  ")});
}

// The stored amounts need not agree with the dates: the boxes show them as stored.
void addAgreement(const TestDatabase &db, int id, const QString &owner, const QString &room,
                  const QString &signedOn, const QVariant &content = QStringLiteral("擦窗"))
{
    // The dates are 91 days apart, which the window would count as 3 months, and 100 at 2.5 makes
    // 250 a month, for a total of 750. The row holds 5, 260 and 999 instead, so a load that
    // recomputed the amounts would show up at once. The late fee is Null.
    db.exec(QStringLiteral("insert into qj_fw (Q_ID,Company_name,Room_ID,Service_content,Service_area,Unit_price,"
                           "Start_date,End_date,Months,Per_price,Total_price,Capture_date,Capture_log,Late_fee,"
                           "Capture_man,Underwrite_date) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, owner, room, content, QStringLiteral("100"), QStringLiteral("2.5"), QStringLiteral("2003-01-01"),
             QStringLiteral("2003-04-02"), QStringLiteral("5"), QStringLiteral("260"), QStringLiteral("999"),
             QStringLiteral("2003-01-05"), QStringLiteral("已交"), QVariant(), QStringLiteral("王五"), signedOn});
}

// Record 2 is the one in row 1 of each tab, so edit tests read the database with id or Q_ID 2. The
// largest key is 2, hence an added record is expected under 3. Both agreements name a room that
// their owner really leases, so an edit of them can pass the tenant check.
void standardData(const TestDatabase &db)
{
    leases(db);
    addArea(db, 1, QStringLiteral("一楼大堂"));
    addArea(db, 2, QStringLiteral(" 二楼走廊 "), QStringLiteral("2003-03-06"));
    addGreening(db, 1, QStringLiteral("松树"), QStringLiteral("东区"));
    addGreening(db, 2, QStringLiteral("柏树"), QStringLiteral("西区"));
    addAgreement(db, 1, QStringLiteral("远东贸易"), QStringLiteral("B201"), QStringLiteral("2003-02-01"));
    addAgreement(db, 2, QStringLiteral("华夏公司"), QStringLiteral("A101"), QStringLiteral("2003-01-15"));
}

// A signed-in clerk with levels for codes 25 to 27, the main window, and the
// environment window opened from its menu.
struct Desk : testsupport::WindowDesk<frmHJGL> {
    // The levels belong to tabs 0, 1 and 2 in that order: 0 hides a tab, 1 makes it read-only and
    // 2 allows changes. The prepare function has to put its rows in before the window loads its
    // grids; nullptr leaves the tables empty.
    explicit Desk(QList<int> levels = {2, 2, 2}, const testsupport::Prepare &prepare = standardData)
        : WindowDesk({.item = QStringLiteral("hjgl"), .user = kClerk, .levels = testsupport::levelsFrom(25, levels),
                      .prepare = prepare, .size = {1000, 800}})
    {
    }

    // The qualified name is needed because this member hides the function of the same name;
    // without it the call would find the member itself.
    void clickTab(int tab) { testsupport::clickTab(w->HJTab, tab); }
    // A tab number other than 0 or 1 gives FG3. Row 0 of each grid is its header, so an empty grid
    // has a RowCount of 1 and the records start at row 1.
    platform::Grid *grid(int tab) const { return tab == 0 ? w->FG1 : tab == 1 ? w->FG2 : w->FG3; }
    void clickRow(int tab, int row) { testsupport::clickGridRow(grid(tab), row); }
    QStringList column(int tab, int col) const { return testsupport::gridColumn(grid(tab), col); }
    // Values are read as text, so that numbers and dates from the database can be compared with
    // what a box or a cell shows.
    QString text(const QString &sql, const QVariantList &params = {}) const { return db.scalar(sql, params).toString(); }
    int count(const QString &table) const { return db.scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
    // Finds a widget by its object name, the spelling used in the test tables below. The result is
    // null when there is none, which enter() checks before it uses it.
    QWidget *field(const QString &name) const { return w->findChild<QWidget *>(name); }
};

// Sets a field the way its kind takes input: a date picker its date, a
// choose-only list the entry chosen, a box or typed list the typed text.
void enter(Desk &d, const QString &name, const QString &value)
{
    // A failed check in here records the failure and returns from this helper, not from the test
    // that called it. The kinds are tried in order: date picker, list whose line edit is
    // read-only, plain box, and last the list that can be typed in, which is retyped like a user
    // would and so triggers no owner lookup.
    QWidget *f = d.field(name);
    QVERIFY2(f, qPrintable(name));
    if (auto *p = qobject_cast<QDateEdit *>(f))
        p->setDate(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")));
    else if (auto *c = qobject_cast<QComboBox *>(f); c && c->lineEdit() && c->lineEdit()->isReadOnly()) {
        // A value outside the list cannot be chosen. The checks use this for a room such as Z999
        // and for the empty room.
        if (c->findText(value) >= 0) {
            choose(c, value);
        } else { // what a record written elsewhere may hold: shown, not chosen
            // The index is cleared first because changing it rewrites the list's text; the other
            // way round the value just set would be lost.
            c->setCurrentIndex(-1);
            c->setEditText(value);
        }
    }
    else if (auto *e = qobject_cast<QLineEdit *>(f))
        e->setText(value); // as pasted: the checks, not the key filters, are under test
    else
        retype(f, value);
}

using Inputs = QList<std::pair<QString, QString>>;

// Applies the pairs in the order given, and a field named twice ends with its last value. The
// charge tests depend on this, since the window recalculates between the steps.
void enterAll(Desk &d, const Inputs &inputs)
{
    for (const auto &[name, value] : inputs)
        enter(d, name, value);
}

// A whole valid record of each tab.
Inputs validRecord(int tab)
{
    // Fields are named by widget. The area name has blanks around it that the save is expected to
    // trim.
    switch (tab) {
    case 0:
        return {{"txtBJQY", "  三楼会议室 "}, {"cmbQYLX", "室外"}, {"dtBJRQ", "2003-03-05"}, {"txtFZR_BJ", "赵六"},
                {"txtBJZQ", "每周"}, {"dtKSSJ", "2003-03-01"}, {"dtWCSJ", "2003-03-31"}, {"txtGWYQ", "无尘"},
                {"txtBZ_BJ", "备注一"}};
    case 1:
        // The three dates lie one day apart, planted on 28 February, fertilised on the 29th and
        // watered on 1 March, so the checks can break one rule by moving a date or two.
        return {{"txtPZMC", "桂花"}, {"txtSSQY", "南区"}, {"txtFZR_LH", "钱七"}, {"txtZZDD", "花园"},
                {"dtZZSJ", "2004-02-28"}, {"txtSFJG", "两月"}, {"dtSFSJ", "2004-02-29"}, {"txtJSJG", "一周"},
                {"dtJSSJ", "2004-03-01"}, {"txtZYSX", "避光"}, {"txtGZYQ", "浇透"}, {"txtBZ_LH", ""}};
    default:
        // Months, monthly price and total are left out because the window works them out from the
        // dates, the area and the unit price. The record can be saved only if 新星科技 leases C301,
        // which leases() does not provide, so a test that saves it adds that lease first.
        return {{"Company_name", "新星科技"}, {"Room_id", "C301"}, {"service_content", "地毯清洗"},
                {"area", "120.5"}, {"unit_price", "3.25"}, {"start_date", "2004-01-31"}, {"end_date", "2004-03-01"},
                {"capture_date", "2004-01-31"}, {"capture_log", "未交"}, {"late_fee", "12.5"},
                {"capture_man", "孙八"}, {"underwrite_date", "2004-01-20"}};
    }
}

// Names that sort alike on every database.
void searchData(const TestDatabase &db)
{
    // Areas 1 and 3 share a date and area 2 has its own, so a search by 2003-03-06 must find just
    // key 2. Both greening names contain 树, which leaves it to the area to tell them apart.
    leases(db);
    addArea(db, 1, QStringLiteral("A大堂"));
    addArea(db, 2, QStringLiteral("B走廊"), QStringLiteral("2003-03-06"));
    addArea(db, 3, QStringLiteral("C车库"));
    addGreening(db, 1, QStringLiteral("A柏树"), QStringLiteral("西区"));
    addGreening(db, 2, QStringLiteral("B松树"), QStringLiteral("东区"));
    addAgreement(db, 1, QStringLiteral("远东贸易"), QStringLiteral("B201"), QStringLiteral("2003-02-01"));
    addAgreement(db, 2, QStringLiteral("华夏公司"), QStringLiteral("A101"), QStringLiteral("2003-01-15"));
}

void installTemplate(const TestDatabase &db)
{
    // Kept out of the standard data, so that a test can also run without the print template.
    testsupport::installTemplate(db, QStringLiteral("QJ_FW.vts"));
}

} // namespace

// Lets test tables carry Inputs in a column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Inputs)

class TstFrmHJGL : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---------------------------------------------------------------- load

    void loadsTheThreeRegisters()
    {
        Desk d;
        frmHJGL *w = d.w;
        QCOMPARE(w->windowTitle(), QStringLiteral("环境管理"));
        QCOMPARE(w->HJTab->Tab(), 0);
        // Newest first on tabs 0 and 1, by owner then signing date on tab 2;
        // blanks trimmed, Null empty, the key in the hidden last column.
        QCOMPARE(d.column(0, 1), (QStringList{"二楼走廊", "一楼大堂"}));
        // Areas and greening come with the higher key first, here 2 before 1.
        QCOMPARE(d.column(0, 10), (QStringList{"2", "1"}));
        QCOMPARE(w->FG1->CellAt(1, 9), QString());
        QCOMPARE(d.column(1, 1), (QStringList{"柏树", "松树"}));
        QCOMPARE(w->FG2->CellAt(1, 12), QStringLiteral("无"));
        // The rows are matched by owner instead of by position, because the order of Chinese names
        // depends on the database's sorting rules. For the same reason the next check asks the
        // database for the smallest and the largest name.
        for (int r = 1; r <= 2; ++r)
            QCOMPARE(w->FG3->CellAt(r, 16), d.text("select Q_ID from qj_fw where Company_name=?", {w->FG3->CellAt(r, 1)}));
        QCOMPARE(d.column(2, 1), (QStringList{d.text("select min(Company_name) from qj_fw"),
                                              d.text("select max(Company_name) from qj_fw")}));
        // Each tab shows its first row; the agreement's amounts as stored,
        // not as the dates and prices would make them.
        QCOMPARE(w->txtBJQY->text(), QStringLiteral("二楼走廊"));
        QCOMPARE(w->txtPZMC->text(), QStringLiteral("柏树"));
        QCOMPARE(w->Company_name->currentText(), w->FG3->CellAt(1, 1));
        QCOMPARE(w->months->text(), QStringLiteral("5"));
        QCOMPARE(w->per_price->text(), QStringLiteral("260"));
        QCOMPARE(w->total_price->text(), QStringLiteral("999"));
        // A stored Null shows as an empty box. This differs from an empty tab, where the same box
        // shows 0.
        QCOMPARE(w->late_fee->text(), QString());
        QCOMPARE(w->start_date->date(), QDate(2003, 1, 1));
        // The lists.
        QStringList types;
        for (int i = 0; i < w->cmbQYLX->count(); ++i)
            types << w->cmbQYLX->itemText(i);
        QCOMPARE(types, (QStringList{"室内", "室外"}));
        QCOMPARE(w->Room_id->count(), 5);
        QCOMPARE(w->Company_name->count(), 3);
        // The search list has to start with no owner chosen, otherwise the first search would be
        // narrowed without the user asking for it.
        QCOMPARE(w->Search_company->currentText(), QString());
        // View mode: locked, grey, searches on, print hidden and off.
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!d.printVisible());
        // The casts give the list a single element type; without them the compiler could not
        // deduce one from a line edit and a combo box.
        for (QWidget *f : {static_cast<QWidget *>(w->txtBJQY), static_cast<QWidget *>(w->Company_name),
                           static_cast<QWidget *>(w->area)}) {
            QVERIFY(!f->isEnabled());
            QCOMPARE(f->palette().color(QPalette::Disabled, QPalette::Base), kGrey);
        }
        QVERIFY(!w->dtBJRQ->isEnabled());
        QVERIFY(w->Label9->isEnabled() && w->Label21->isEnabled() && w->Image1->isEnabled());
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // The first tab with a level above 0 is the one shown, and its level decides the buttons at
    // load. With levels 0, 1, 2 tab 0 is hidden, tab 1 is shown and its level 1 gives the
    // read-only set, although tab 2 would allow changes.
    void levels_data()
    {
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<int>>("buttons");
        QTest::newRow("2 2 2") << QList<int>{2, 2, 2} << QList<int>{0, 1, 2} << 0 << kViewRows;
        QTest::newRow("0 1 2") << QList<int>{0, 1, 2} << QList<int>{1, 2} << 1 << kReadOnly;
        QTest::newRow("0 0 1") << QList<int>{0, 0, 1} << QList<int>{2} << 2 << kReadOnly;
        QTest::newRow("1 2 0") << QList<int>{1, 2, 0} << QList<int>{0, 1} << 0 << kReadOnly;
        QTest::newRow("0 0 2") << QList<int>{0, 0, 2} << QList<int>{2} << 2 << kViewRows;
    }
    void levels()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QList<int>, visible);
        QFETCH(int, shown);
        QFETCH(QList<int>, buttons);
        Desk d(levels);
        QList<int> seen;
        // Collects the numbers of the visible tabs, so that one comparison covers both hidden and
        // shown ones.
        for (int t = 0; t < 3; ++t)
            if (d.w->HJTab->TabVisible(t))
                seen << t;
        QCOMPARE(seen, visible);
        QCOMPARE(d.w->HJTab->Tab(), shown);
        QCOMPARE(d.buttons(), buttons);
        // The print button follows the tab shown: visible (and off) on tab 2 only.
        QCOMPARE(d.printVisible(), shown == 2);
    }

    // A tab switch applies only the read-only rule and the print button;
    // a row chosen brings the tab's own buttons back.
    void tabSwitchKeepsTheButtons()
    {
        // The window opens on tab 1, which is read-only. Tab 2 has level 2, yet it keeps the
        // read-only buttons after the switch until row 2 is clicked.
        Desk d({0, 1, 2});
        d.clickTab(2);
        QCOMPARE(d.buttons(), kReadOnly);
        QVERIFY(d.printVisible());
        d.clickRow(2, 2);
        QCOMPARE(d.buttons(), kViewRows);

        // The same on the way back: tab 0 starts with full rights, the visit to tab 1 takes the
        // buttons away, and the return to tab 0 does not restore them by itself.
        Desk e({2, 1, 2});
        e.clickTab(1);
        QCOMPARE(e.buttons(), kReadOnly);
        e.clickTab(0);
        QCOMPARE(e.buttons(), kReadOnly);
        QVERIFY(!e.printVisible());
        e.clickRow(0, 2);
        QCOMPARE(e.buttons(), kViewRows);
    }

    void emptyTables_data()
    {
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<int>>("buttons");
        QTest::newRow("2 2 2") << QList<int>{2, 2, 2} << kViewNoRows;
        // Tab 0 is displayed and has level 2, but the buttons expected are read-only: with empty
        // tables the last tab, here at level 1, has the final word on them.
        QTest::newRow("last empty tab read-only") << QList<int>{2, 2, 1} << kReadOnly;
    }
    void emptyTables()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QList<int>, buttons);
        // No prepare function, so the grids hold just their header rows. Text boxes must then be
        // empty, dates must stand at today and the number boxes at 0.
        Desk d(levels, nullptr);
        for (int t = 0; t < 3; ++t)
            QCOMPARE(d.grid(t)->RowCount(), 1);
        QCOMPARE(d.w->txtBJQY->text(), QString());
        QCOMPARE(d.w->dtKSSJ->date(), QDate::currentDate());
        for (QLineEdit *e : {d.w->area, d.w->unit_price, d.w->months, d.w->per_price, d.w->total_price, d.w->late_fee})
            QCOMPARE(e->text(), QStringLiteral("0"));
        QCOMPARE(d.buttons(), buttons);
    }

    // The last tab displayed at load has records, an earlier one none: edit
    // and delete stay off until a row is chosen.
    void anEmptyGridBeforeAFullOne()
    {
        // Areas and greening are empty and the window opens on tab 0. The switch to tab 2 shows
        // its first agreement but leaves edit and delete off; the click on row 2 turns them on.
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            leases(db);
            addAgreement(db, 1, QStringLiteral("远东贸易"), QStringLiteral("B201"), QStringLiteral("2003-02-01"));
            addAgreement(db, 2, QStringLiteral("华夏公司"), QStringLiteral("A101"), QStringLiteral("2003-01-15"));
        });
        QCOMPARE(d.buttons(), kViewNoRows);
        d.clickTab(2);
        QCOMPARE(d.w->Company_name->currentText(), QStringLiteral("华夏公司"));
        QCOMPARE(d.buttons(), kViewNoRows);
        d.clickRow(2, 2);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // One empty grid leaves edit and delete off on a full tab until a row is chosen.
    void anEmptyGridAtLoad()
    {
        // Both areas carry the same date, and 五楼 with key 5 is still expected first, so it is the
        // key that puts the newest on top. The greening and agreement tables stay empty, which is
        // what keeps edit and delete off on the full tab.
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            leases(db);
            addArea(db, 1, QStringLiteral("一楼"));
            addArea(db, 5, QStringLiteral("五楼"));
        });
        QCOMPARE(d.w->txtBJQY->text(), QStringLiteral("五楼"));
        QCOMPARE(d.buttons(), kViewNoRows);
        d.clickRow(0, 2);
        QCOMPARE(d.w->txtBJQY->text(), QStringLiteral("一楼"));
        QCOMPARE(d.buttons(), kViewRows);
    }

    // A tab holding one record while another is empty: its edit and delete
    // are off until the user clicks the record, the current row since the
    // load, which then offers them at the tab's level; they work on it.
    // Clicked while it is edited, the record keeps what was typed.
    void clickOnTheOnlyRecord_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("sql"); // the edited column of the record
        QTest::newRow("cleaning area") << 0 << QList<int>{2, 2, 2} << "txtBJZQ" << "select bjzq from bh_bj where id=1";
        QTest::newRow("greening") << 1 << QList<int>{2, 2, 2} << "txtZZDD" << "select zzdd from bh_lh where id=1";
        QTest::newRow("agreement") << 2 << QList<int>{2, 2, 2} << "capture_log"
                                   << "select Capture_log from qj_fw where Q_ID=1";
        // Box and statement stay empty here because the test ends for a read-only tab before it
        // edits anything.
        QTest::newRow("read-only greening") << 1 << QList<int>{2, 1, 2} << "" << "";
    }
    void clickOnTheOnlyRecord()
    {
        QFETCH(int, tab);
        QFETCH(QList<int>, levels);
        QFETCH(QString, box);
        QFETCH(QString, sql);
        // Puts a single record into the tab under test and none into the other two, so an empty
        // grid is certain to be loaded along with it.
        Desk d(levels, [tab](const TestDatabase &db) {
            leases(db);
            if (tab == 0)
                addArea(db, 1, QStringLiteral("一楼大堂"));
            else if (tab == 1)
                addGreening(db, 1, QStringLiteral("松树"), QStringLiteral("东区"));
            else
                addAgreement(db, 1, QStringLiteral("远东贸易"), QStringLiteral("B201"), QStringLiteral("2003-02-01"));
        });
        // As a user comes to it: by way of another tab.
        d.clickTab((tab + 1) % 3);
        d.clickTab(tab);
        platform::Grid *g = d.grid(tab);
        QCOMPARE(g->RowCount(), 2);
        // The record is already the current row, so the click further down changes no row. It must
        // bring the buttons back all the same.
        QCOMPARE(g->CurrentRow(), 1);
        QCOMPARE(d.buttons(), levels[tab] == 1 ? kReadOnly : kViewNoRows);

        d.clickRow(tab, 1);
        if (levels[tab] == 1) {
            QCOMPARE(d.buttons(), kReadOnly);
            return;
        }
        QCOMPARE(d.buttons(), kViewRows);
        // The key is in the last column of each grid, so this works for the three tabs without
        // naming 10, 13 or 16.
        const int keyColumn = g->Cols() - 1;
        const QString key = g->CellAt(1, keyColumn);

        d.press(2);
        retype(d.field(box), QStringLiteral("改过"));
        // The click falls on the row being edited. It must neither reload the record over the
        // typed text nor end the editing; both are checked next, before the save.
        d.clickRow(tab, 1);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(qobject_cast<QLineEdit *>(d.field(box))->text(), QStringLiteral("改过"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text(sql), QStringLiteral("改过"));
        QCOMPARE(g->RowCount(), 2);
        // The saved record must still be in row 1 under its old key, not added as a second row.
        QCOMPARE(g->CellAt(1, keyColumn), key);
        // The grid column of the edited field differs from tab to tab, so the row is scanned for
        // the new text. The key column is left out of the scan.
        bool shown = false;
        for (int c = 1; c < keyColumn; ++c)
            shown = shown || g->CellAt(1, c) == QStringLiteral("改过");
        QVERIFY(shown);
        QCOMPARE(d.buttons(), kViewRows);

        // Drops the question recorded by the save, so that the delete is compared with its own
        // question alone.
        d.boxes.clear();
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count(tab == 0 ? "bh_bj" : tab == 1 ? "bh_lh" : "qj_fw"), 0);
        QCOMPARE(g->RowCount(), 1);
        QCOMPARE(d.buttons(), kViewNoRows);
    }

    // ------------------------------------------------------------- records

    void addsEachKind_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("stored"); // the columns after the key, as stored
        QTest::newRow("cleaning area") << 0 << "bh_bj" << "id"
            << QStringList{"三楼会议室", "室外", "2003-03-05", "赵六", "每周", "2003-03-01", "2003-03-31", "无尘", "备注一"};
        QTest::newRow("greening") << 1 << "bh_lh" << "id"
            << QStringList{"桂花", "南区", "钱七", "花园", "2004-02-28", "两月", "2004-02-29", "一周", "2004-03-01",
                           "避光", "浇透", ""};
        // 30 days: one month; 120.5 m² at 3.25 is 391.625 a month.
        QTest::newRow("agreement") << 2 << "qj_fw" << "Q_ID"
            << QStringList{"新星科技", "C301", "地毯清洗", "120.5", "3.25", "2004-01-31", "2004-03-01", "1",
                           "391.625", "391.625", "2004-01-31", "未交", "12.5", "孙八", "2004-01-20"};
    }
    void addsEachKind()
    {
        QFETCH(int, tab);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, stored);
        // Without this lease the agreement would be refused with the message that the room does
        // not belong to the owner.
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            // 新星科技 leases C301 for its agreement.
            db.exec(QStringLiteral("insert into kg_zl (id,khid,fjid) values (4,3,4)"));
        });
        d.clickTab(tab);
        // The count includes the header, so it is 3 for two records. That makes it the row index
        // of the record about to be added as well, which is how it is used below.
        const int before = d.grid(tab)->RowCount();
        d.press(1);
        QCOMPARE(d.buttons(), kEditing);
        // The other tabs are locked while a record is being added, and the save must release them
        // again.
        QVERIFY(!d.w->HJTab->TabSelectable((tab + 1) % 3));
        enterAll(d, validRecord(tab));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(d.w->HJTab->TabSelectable((tab + 1) % 3));
        // Key 3, the largest plus one; the new row at the bottom, current.
        platform::ado::Recordset rs;
        // The whole row is read back and compared from its second column on, so the expected list
        // has to follow the order of the table's columns.
        rs.Open(QStringLiteral("select * from %1 where %2=3").arg(table, key), cnMain());
        QCOMPARE(rs.rowCount(), 1);
        QStringList row;
        for (int c = 1; c < rs.fieldCount(); ++c)
            row << rs.cell(0, c).toString();
        QCOMPARE(row, stored);
        platform::Grid *g = d.grid(tab);
        QCOMPARE(g->RowCount(), before + 1);
        QCOMPARE(g->CurrentRow(), before);
        // The key comes right after the stored values in the grid: 9 values put it in column 10,
        // 12 in column 13 and 15 in column 16.
        QCOMPARE(g->CellAt(before, stored.size() + 1), QStringLiteral("3"));
        for (int c = 1; c <= stored.size(); ++c)
            QCOMPARE(g->CellAt(before, c), stored[c - 1]);
    }

    void editsEachKind_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sql"); // the edited column of the record shown first
        // The blanks around the value test the trimming, and the greening row below edits a date
        // so that a picker is covered as well as text boxes. The statements read key 2, the record
        // in row 1.
        QTest::newRow("cleaning area") << 0 << "txtBJZQ" << " 每月 " << "select bjzq from bh_bj where id=2";
        QTest::newRow("greening date") << 1 << "dtJSSJ" << "2003-06-30" << "select jsrq from bh_lh where id=2";
        QTest::newRow("agreement log") << 2 << "capture_log" << "补交" << "select Capture_log from qj_fw where Q_ID=2";
    }
    void editsEachKind()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, sql);
        Desk d;
        d.clickTab(tab);
        const QString key = d.grid(tab)->CellAt(1, tab == 0 ? 10 : tab == 1 ? 13 : 16);
        d.press(2);
        enter(d, box, value);
        // Declined: nothing written, the record shown again.
        const QString before = d.text(sql);
        // Queues the answer that the next question will get. A declined save must leave the
        // database alone and also end the editing, hence the view buttons and the second press of
        // 2 below.
        d.boxes.answer(QMessageBox::Cancel);
        d.press(5);
        QCOMPARE(d.text(sql), before);
        QCOMPARE(d.buttons(), kViewRows);
        // Clears the declined question from the record; otherwise the comparison after the second
        // save would find two.
        d.boxes.clear();
        d.press(2);
        enter(d, box, value);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text(sql), value.trimmed());
        // The edit must keep the row's place and its key; a save that wrote a new record would
        // change the key.
        QCOMPARE(d.grid(tab)->CellAt(1, tab == 0 ? 10 : tab == 1 ? 13 : 16), key);
        QVERIFY(d.grid(tab)->CellAt(1, 0).isEmpty());
        bool shown = false;
        for (int c = 1; c < d.grid(tab)->Cols(); ++c)
            shown = shown || d.grid(tab)->CellAt(1, c) == value.trimmed();
        QVERIFY(shown);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // Another desk changed or deleted the record: this desk's save is refused.
    void anotherDesksChangeIsNotUndone_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");   // edited here
        QTest::addColumn<QString>("other"); // what the other desk did to the record shown first
        QTest::addColumn<QString>("mine");  // counts this desk's edit in the table
        // The other desk changes a column that this desk does not touch, and the save is still
        // refused. The conflict check therefore has to cover more of the record than the edited
        // field. The area case below works the same way with gwyq and bjzq.
        QTest::newRow("changed") << 2 << "capture_man" << "update qj_fw set Capture_log='另一台电脑' where Q_ID=2"
                                 << "select count(*) from qj_fw where Capture_man=?";
        QTest::newRow("deleted") << 2 << "capture_man" << "delete from qj_fw where Q_ID=2"
                                 << "select count(*) from qj_fw where Capture_man=?";
        QTest::newRow("area changed") << 0 << "txtBJZQ" << "update bh_bj set gwyq='另一台电脑' where id=2"
                                      << "select count(*) from bh_bj where bjzq=?";
        QTest::newRow("greening deleted") << 1 << "txtSFJG" << "delete from bh_lh where id=2"
                                          << "select count(*) from bh_lh where sfjg=?";
    }
    void anotherDesksChangeIsNotUndone()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, other);
        QFETCH(QString, mine);
        Desk d;
        d.clickTab(tab);
        // The statements of the other desk name key 2, so the test first makes sure that this is
        // the record about to be edited.
        QCOMPARE(d.grid(tab)->CellAt(1, tab == 0 ? 10 : tab == 1 ? 13 : 16), QStringLiteral("2"));
        d.press(2);
        retype(d.field(box), QStringLiteral("本机"));
        // A connection of its own stands for the second desk. It writes after editing has begun
        // here, so the window is holding values that are out of date when 5 is pressed.
        platform::ado::Connection desk2;
        desk2.Open(d.db.connectionString());
        desk2.Execute(other);
        d.press(5);
        // The usual question comes first and the refusal after it is answered. The window stays in
        // editing mode.
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, DataWindow::kRowVanished}));
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.text(mine, {QStringLiteral("本机")}), QStringLiteral("0"));
    }

    // Quotes, a backslash, LIKE's wildcards and characters outside the basic
    // plane, pasted: stored, shown and found again as they stand.
    void pastedTextKeptAsItStands_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("search"); // the search box that finds the record by the text
        QTest::newRow("area name") << 0 << "txtBJQY" << "select bjmc from bh_bj where id=3" << 1 << "Text1";
        QTest::newRow("greening area") << 1 << "txtSSQY" << "select qy from bh_lh where id=3" << 2 << "Text3";
        // The payment log has no search box, so this case ends after the database and the grid
        // have been compared.
        QTest::newRow("agreement log") << 2 << "capture_log" << "select Capture_log from qj_fw where Q_ID=3" << 12 << "";
    }
    void pastedTextKeptAsItStands()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, sql);
        QFETCH(int, col);
        QFETCH(QString, search);
        // The doubled backslash is one character in the text. The last character takes two UTF-16
        // units, so a conversion that worked unit by unit would damage it.
        const QString odd = QStringLiteral("O'Neil\\ 5%_😀");
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("insert into kg_zl (id,khid,fjid) values (4,3,4)"));
        });
        d.clickTab(tab);
        d.press(1);
        enterAll(d, validRecord(tab));
        // Blanks are put around the text to show that trimming removes these and nothing inside.
        enter(d, box, QStringLiteral(" ") + odd + QStringLiteral(" "));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.text(sql), odd);
        QCOMPARE(d.grid(tab)->CellAt(d.grid(tab)->CurrentRow(), col), odd);
        if (search.isEmpty())
            return;
        qobject_cast<QLineEdit *>(d.field(search))->setText(odd); // pasted: a typed quote would be dropped
        QTest::mouseClick(tab == 0 ? d.w->Label9 : d.w->Label21, Qt::LeftButton);
        QCOMPARE(d.column(tab, tab == 0 ? 10 : 13), QStringList{"3"});
    }

    // Another desk adds an agreement and has not committed it when this desk
    // saves: the same owner is refused with the duplicate message, the same
    // key is not, this desk takes the next one.
    void racingAdd_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("messages");
        // Key 50 keeps the other desk's record clear of key 3, which this desk will take, so the
        // owner is the sole clash. The next case turns this round, with a different owner and key
        // 3.
        QTest::newRow("same owner") << "新星科技" << 50 << QStringList{"您输入的委托业主已经存在!"};
        QTest::newRow("same key") << "东方公司" << 3 << QStringList{};
    }
    void racingAdd()
    {
        QFETCH(QString, owner);
        QFETCH(int, key);
        QFETCH(QStringList, messages);
        if (!testsupport::isPostgres())
            QSKIP("two desktops writing at the same moment need the shared server");
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("insert into kg_zl (id,khid,fjid) values (4,3,4)"));
        });
        d.clickTab(2);
        d.press(1);
        enterAll(d, validRecord(2));
        // The other desk's insert is still open when the function given last presses save here. If
        // sawWait stays false the two writes did not overlap, and the results below would prove
        // nothing, so it is checked first.
        const testsupport::Race race = testsupport::raceAnotherDesk(
            d.db, QStringLiteral("insert into qj_fw (Q_ID,Company_name,Service_content,Capture_man) values (?,?,?,?)"),
            {key, owner, QStringLiteral("另一台电脑"), QStringLiteral("甲")}, [&] { d.press(5); });
        QVERIFY2(race.failure.isEmpty(), qPrintable(race.failure));
        QVERIFY(race.sawWait);
        QCOMPARE(d.boxes.texts(), messages);
        QCOMPARE(d.text("select Service_content from qj_fw where Q_ID=?", {key}), QStringLiteral("另一台电脑"));
        // The service content 地毯清洗 comes from validRecord() and is in no other row, so it counts
        // this desk's agreement whatever key it was given.
        const int mine = d.text("select count(*) from qj_fw where Service_content=?", {QStringLiteral("地毯清洗")}).toInt();
        if (messages.isEmpty()) {
            QCOMPARE(mine, 1);
            // The new key is read from the database instead of being expected as 4; what matters
            // is that the grid shows the key really stored.
            QCOMPARE(d.w->FG3->CellAt(d.w->FG3->CurrentRow(), 16), d.text("select Q_ID from qj_fw where Service_content=?",
                                                                          {QStringLiteral("地毯清洗")}));
            QCOMPARE(d.buttons(), kViewRows);
        } else {
            QCOMPARE(mine, 0);
            // Three rows are the header and the two standard agreements: neither the refused
            // record nor the other desk's has entered the grid.
            QCOMPARE(d.w->FG3->RowCount(), 3);
            QCOMPARE(d.buttons(), kEditing);
        }
    }

    void deleteShowsTheNextRecord_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("shownRow");
        // Rows count from 1, and a shown row of 0 means that the grid is empty. Deleting row 2 of
        // 3 moves the old row 3 up, so row 2 is shown; deleting row 3 leaves nothing below it, so
        // the choice falls back to row 2.
        QTest::newRow("first of three") << 3 << 1 << 1;
        QTest::newRow("middle") << 3 << 2 << 2;
        QTest::newRow("last") << 3 << 3 << 2;
        QTest::newRow("the only one") << 1 << 1 << 0;
    }
    void deleteShowsTheNextRecord()
    {
        QFETCH(int, rows);
        QFETCH(int, deleted);
        QFETCH(int, shownRow);
        // Areas and agreements get one record each, so greening is the one grid that can run empty
        // in this test.
        Desk d({2, 2, 2}, [rows](const TestDatabase &db) {
            leases(db);
            addArea(db, 1, QStringLiteral("一楼"));
            addAgreement(db, 1, QStringLiteral("远东贸易"), QStringLiteral("B201"), QStringLiteral("2003-02-01"));
            for (int i = 1; i <= rows; ++i)
                addGreening(db, i, QStringLiteral("树%1").arg(i), QStringLiteral("区"));
        });
        d.clickTab(1);
        d.clickRow(1, deleted);
        // Key and names are read before the delete, since the row is gone from the grid
        // afterwards.
        const QString key = d.w->FG2->CellAt(deleted, 13);
        const QStringList names = d.column(1, 1);
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.text("select count(*) from bh_lh where id=?", {key.toInt()}), QStringLiteral("0"));
        // The header and the remaining records together make the old number of records: 3 records
        // took 4 rows and now take 3.
        QCOMPARE(d.w->FG2->RowCount(), rows);
        if (shownRow == 0) {
            QCOMPARE(d.w->txtPZMC->text(), QString());
            QCOMPARE(d.buttons(), kViewNoRows);
        } else {
            QStringList left = names;
            // The list counts from 0 and the grid from 1. For the middle case 树3, 树2, 树1 lose the
            // entry at index 1, and shown row 2 must then hold left[1], which is 树1.
            left.removeAt(deleted - 1);
            QCOMPARE(d.w->FG2->CurrentRow(), shownRow);
            QCOMPARE(d.w->txtPZMC->text(), left[shownRow - 1]);
            QCOMPARE(d.buttons(), kViewRows);
        }
    }

    // Cancel puts back the record shown before the add, or clears an empty tab.
    void cancelOnAgreements_data()
    {
        QTest::addColumn<bool>("records");
        QTest::newRow("with records") << true;
        QTest::newRow("without") << false;
    }
    void cancelOnAgreements()
    {
        QFETCH(bool, records);
        // The lambda captures nothing and so converts to a plain function pointer, which gives
        // both branches of the condition the same type.
        Desk d({2, 2, 2}, records ? standardData : [](const TestDatabase &db) { leases(db); });
        frmHJGL *w = d.w;
        d.clickTab(2);
        const QString shown = w->service_content->text();
        d.press(1);
        retype(w->service_content, QStringLiteral("未保存"));
        // A change of months also makes the window recalculate the total. The cancel must bring
        // back the stored 5, or 0 on an empty tab, and not a value left over from the typing.
        retype(w->months, QStringLiteral("7"));
        d.press(6);
        QCOMPARE(w->service_content->text(), shown);
        QCOMPARE(w->months->text(), records ? QStringLiteral("5") : QStringLiteral("0"));
        QCOMPARE(d.buttons(), records ? kViewRows : kViewNoRows);
        QVERIFY(!w->service_content->isEnabled());
        QVERIFY(w->HJTab->TabSelectable(0));
        QCOMPARE(d.count("qj_fw"), records ? 2 : 0);
    }

    // The agreement's own key column names the record deleted.
    void deletesAnAgreement()
    {
        Desk d;
        d.clickTab(2);
        // Key and remaining owner are taken from the grid, because which agreement comes first
        // depends on how the database sorts the names.
        const QString key = d.w->FG3->CellAt(1, 16);
        const QString other = d.w->FG3->CellAt(2, 1);
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.text("select count(*) from qj_fw where Q_ID=?", {key.toInt()}), QStringLiteral("0"));
        QCOMPARE(d.count("qj_fw"), 1);
        QCOMPARE(d.w->FG3->RowCount(), 2);
        QCOMPARE(d.w->Company_name->currentText(), other);
    }

    // --------------------------------------------------------------- checks

    void checks_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<Inputs>("inputs");   // over the valid record (or the record shown)
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        // Ten Chinese characters count as 20, so this name just fits the limit of 20 and one more
        // character makes 22. ASCII characters count as one each: the eleven letters used below
        // exceed a limit of 10.
        const QString ten = QStringLiteral("一二三四五六七八九十");
        QTest::newRow("area name of 20 bytes passes") << 0 << true << Inputs{{"txtBJQY", ten}} << QStringList{} << "";
        QTest::newRow("area name too long") << 0 << true << Inputs{{"txtBJQY", ten + "十"}}
            << QStringList{"保洁区域名称不能超过 20 个字符!"} << "txtBJQY";
        // Both the person and the remarks are too long, but one message is expected, for the field
        // checked first.
        QTest::newRow("type too long comes next") << 0 << true << Inputs{{"txtFZR_BJ", "abcdefghijk"}, {"txtBZ_BJ", QString(101, u'x')}}
            << QStringList{"负责人不能超过 10 个字符!"} << "txtFZR_BJ";
        QTest::newRow("remarks too long") << 0 << true << Inputs{{"txtBZ_BJ", QString(101, u'x')}}
            << QStringList{"备注不能超过 100 个字符!"} << "txtBZ_BJ";
        // The name is blank as well, yet the date message is the one expected, so the date check
        // has to come before the check for empty fields.
        QTest::newRow("start after end, before the empty name") << 0 << true
            << Inputs{{"txtBJQY", "  "}, {"dtKSSJ", "2003-04-01"}, {"dtWCSJ", "2003-03-31"}}
            << QStringList{kServiceDates} << "dtKSSJ";
        QTest::newRow("equal dates pass") << 0 << true << Inputs{{"dtKSSJ", "2003-03-31"}, {"dtWCSJ", "2003-03-31"}}
            << QStringList{} << "";
        QTest::newRow("empty area name") << 0 << true << Inputs{{"txtBJQY", "  "}} << QStringList{"保洁区域名称不能为空!"} << "txtBJQY";
        QTest::newRow("area name taken") << 0 << true << Inputs{{"txtBJQY", " 一楼大堂 "}}
            << QStringList{"您输入的保洁区域名称已经存在!"} << "txtBJQY";
        QTest::newRow("edit keeps its own name") << 0 << false << Inputs{{"txtBZ_BJ", "新"}} << QStringList{} << "";
        QTest::newRow("edit to another's name") << 0 << false << Inputs{{"txtBJQY", "一楼大堂"}}
            << QStringList{"您输入的保洁区域名称已经存在!"} << "txtBJQY";
        QTest::newRow("variety 11 characters") << 1 << true << Inputs{{"txtPZMC", ten + "十"}}
            << QStringList{"品种名称不能超过 20 个字符!"} << "txtPZMC";
        QTest::newRow("no area") << 1 << true << Inputs{{"txtSSQY", ""}} << QStringList{"所属区域不能为空!"} << "txtSSQY";
        // 2 March is later than both the fertilising and the watering date, and the fertilising
        // message is the one shown. The next case sets planting equal to fertilising, which is
        // allowed, so the watering date is the first rule broken.
        QTest::newRow("planted after fertilised") << 1 << true
            << Inputs{{"dtZZSJ", "2004-03-02"}} << QStringList{"“种植时间”不能大于“施肥时间”!"} << "dtZZSJ";
        QTest::newRow("planted after watered only") << 1 << true
            << Inputs{{"dtZZSJ", "2004-02-29"}, {"dtJSSJ", "2004-02-28"}} << QStringList{"“种植时间”不能大于“浇水时间”!"} << "dtZZSJ";
        QTest::newRow("same variety twice is fine") << 1 << true << Inputs{{"txtPZMC", "松树"}} << QStringList{} << "";
        QTest::newRow("empty area passes") << 2 << true << Inputs{{"area", ""}} << QStringList{} << "";
        QTest::newRow("area not a number") << 2 << true << Inputs{{"area", "12a"}}
            << QStringList{"服务面积必须用数字填写!"} << "area";
        // The text has 11 characters and is no number either. Unlike the cases above, both
        // messages are expected here, one after the other.
        QTest::newRow("area too long and no number: both") << 2 << true << Inputs{{"area", "12345678.9a"}}
            << QStringList{"服务面积不能超过 10 个字符!", "服务面积必须用数字填写!"} << "area";
        QTest::newRow("area pasted with a thousands separator") << 2 << true << Inputs{{"area", "1,000"}}
            << QStringList{"服务面积必须用数字填写!"} << "area";
        // A general conversion to a number would accept 1e2 as 100; the window has to refuse this
        // notation.
        QTest::newRow("unit price pasted with an exponent") << 2 << true << Inputs{{"unit_price", "1e2"}}
            << QStringList{"每平方米每月单价必须用数字填写!"} << "unit_price";
        QTest::newRow("a negative total passes") << 2 << true << Inputs{{"total_price", "-12.5"}} << QStringList{} << "";
        QTest::newRow("service dates") << 2 << true << Inputs{{"start_date", "2004-03-02"}, {"end_date", "2004-03-01"}}
            << QStringList{kServiceDates} << "start_date";
        QTest::newRow("total too large for its column") << 2 << true << Inputs{{"total_price", "123456789"}}
            << QStringList{"总价不能超过 8 个字符!"} << "total_price";
        QTest::newRow("late fee") << 2 << true << Inputs{{"late_fee", "1.2.3"}} << QStringList{"滞纳金必须用数字填写!"} << "late_fee";
        QTest::newRow("no payer") << 2 << true << Inputs{{"capture_man", " "}} << QStringList{"缴费人不能为空!"} << "capture_man";
        QTest::newRow("no content") << 2 << true << Inputs{{"service_content", ""}} << QStringList{"服务内容不能为空!"} << "service_content";
        // 华夏公司 really leases A102, so the tenant check is satisfied and the duplicate owner is the
        // sole reason left to refuse.
        QTest::newRow("second agreement of an owner") << 2 << true << Inputs{{"Company_name", "华夏公司"}, {"Room_id", "A102"}}
            << QStringList{"您输入的委托业主已经存在!"} << "Company_name";
        QTest::newRow("edit keeps its owner") << 2 << false << Inputs{{"capture_log", "x"}} << QStringList{} << "";
        // The room is chosen first, which fills in its tenant; the owner is then typed, which
        // triggers no lookup, so the mismatch stays until the save.
        QTest::newRow("room of another tenant") << 2 << true << Inputs{{"Room_id", "B201"}, {"Company_name", "新星科技"}}
            << QStringList{kNotTheTenant} << "Room_id";
        QTest::newRow("room nobody leases") << 2 << true << Inputs{{"Room_id", "D401"}, {"Company_name", "新星科技"}}
            << QStringList{kNotTheTenant} << "Room_id";
        // An empty focus column means that the focus is not compared, as in the two cases that
        // follow.
        QTest::newRow("no room chosen") << 2 << true << Inputs{{"Room_id", ""}} << QStringList{kRoomGone} << "";
        // Room and owner are both unknown and the room message alone is expected, which sets the
        // order of these two checks.
        QTest::newRow("no such owner, and no such room") << 2 << true << Inputs{{"Room_id", "Z999"}, {"Company_name", "无名氏"}}
            << QStringList{kRoomGone} << "";
        QTest::newRow("no such owner") << 2 << true << Inputs{{"Company_name", "无名氏"}} << QStringList{kCustomerGone} << "";
    }
    void checks()
    {
        QFETCH(int, tab);
        QFETCH(bool, adding);
        QFETCH(Inputs, inputs);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("insert into kg_zl (id,khid,fjid) values (4,3,4)"));
        });
        d.clickTab(tab);
        const int rows = d.grid(tab)->RowCount();
        const QString table = tab == 0 ? "bh_bj" : tab == 1 ? "bh_lh" : "qj_fw";
        const int stored = d.count(table);
        if (adding) {
            d.press(1);
            // The case's inputs go over a complete valid record, so whatever is refused is due to
            // the inputs of that case.
            Inputs record = validRecord(tab);
            // Set the owner before the room: a choice of owner fills the room.
            enterAll(d, record);
            enterAll(d, inputs);
        } else {
            d.press(2);
            enterAll(d, inputs);
        }
        if (!adding && messages.isEmpty())
            d.boxes.answer(QMessageBox::Ok);
        d.press(5);
        QStringList shown = d.boxes.texts();
        // The question belongs to edits, not to the rules under test. Taking it out lets one
        // message list serve adding and editing.
        shown.removeAll(kModifyQuestion);
        QCOMPARE(shown, messages);
        if (messages.isEmpty()) {
            QCOMPARE(d.buttons(), kViewRows);
            // An accepted add makes the table one row longer; an accepted edit leaves its length
            // alone.
            QCOMPARE(d.count(table), stored + (adding ? 1 : 0));
            return;
        }
        // Refused: nothing written, still adding or editing.
        QCOMPARE(d.count(table), stored);
        QCOMPARE(d.grid(tab)->RowCount(), rows);
        QCOMPARE(d.buttons(), kEditing);
        if (!focus.isEmpty())
            QCOMPARE(d.focus(), d.field(focus));
    }

    // ------------------------------------------------------- owner and room

    void ownerAndRoom()
    {
        Desk d;
        frmHJGL *w = d.w;
        d.clickTab(2);
        d.press(1);
        // Choosing an owner fills in a room that the owner leases, and choosing a room fills in
        // its tenant. Where there is no lease the other field is emptied, as with 新星科技 and with
        // C301 below.
        choose(w->Company_name, QStringLiteral("远东贸易"));
        QCOMPARE(w->Room_id->currentText(), QStringLiteral("B201"));
        choose(w->Company_name, QStringLiteral("新星科技"));
        QCOMPARE(w->Room_id->currentText(), QString());
        choose(w->Company_name, QStringLiteral("华夏公司"));
        // 华夏公司 leases two rooms and either may be filled in, so the test takes both as right. The
        // next step then chooses the other one, and the owner must stay.
        QVERIFY(QStringList({"A101", "A102"}).contains(w->Room_id->currentText()));
        choose(w->Room_id, w->Room_id->currentText() == u"A101" ? QStringLiteral("A102") : QStringLiteral("A101"));
        QCOMPARE(w->Company_name->currentText(), QStringLiteral("华夏公司"));
        choose(w->Room_id, QStringLiteral("B201"));
        QCOMPARE(w->Company_name->currentText(), QStringLiteral("远东贸易"));
        choose(w->Room_id, QStringLiteral("C301"));
        QCOMPARE(w->Company_name->currentText(), QString());
        // A name typed, not chosen, looks nothing up; a click on it does.
        choose(w->Room_id, QStringLiteral("B201"));
        retype(w->Company_name, QStringLiteral("新星科技"));
        QTest::keyClick(w->Company_name, Qt::Key_Return);
        QCOMPARE(w->Room_id->currentText(), QStringLiteral("B201"));
        // The click makes the window look up the typed name. 新星科技 leases nothing, so the room that
        // survived the Enter key is now emptied.
        QTest::mouseClick(w->Company_name->lineEdit(), Qt::LeftButton);
        QCOMPARE(w->Room_id->currentText(), QString());
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // ---------------------------------------------------------------- charges

    void charges_data()
    {
        QTest::addColumn<Inputs>("steps"); // applied in order
        QTest::addColumn<QStringList>("expected"); // months, per_price, total
        QTest::newRow("area then unit price") << Inputs{{"area", "100"}, {"unit_price", "2.5"}}
                                              << QStringList{"0", "250", "0"};
        // From 1 January to 2 April 2003 is 91 days, expected as 3 months, and 3 times 250 is 750.
        // The cases in this test fit days divided by 30 and rounded: 29 days give 1 month and 45
        // give 2.
        QTest::newRow("91 days at 250") << Inputs{{"area", "100"}, {"unit_price", "2.5"}, {"start_date", "2003-01-01"},
                                                  {"end_date", "2003-04-02"}}
                                        << QStringList{"3", "250", "750"};
        QTest::newRow("same day") << Inputs{{"per_price", "88"}, {"start_date", "2003-05-05"}, {"end_date", "2003-05-05"}}
                                  << QStringList{"0", "88", "0"};
        // An end before the start gives negative months, here -2 for 45 days, and -2 times 250.5
        // is -501. The calculation lets this stand; the date rule is applied when the record is
        // saved.
        QTest::newRow("45 days back") << Inputs{{"start_date", "2003-05-05"}, {"end_date", "2003-03-21"}, {"per_price", "250.5"}}
                                      << QStringList{"-2", "250.5", "-501"};
        QTest::newRow("leap February, 29 days") << Inputs{{"start_date", "2004-02-01"}, {"end_date", "2004-03-01"},
                                                          {"per_price", "33.33"}}
                                                << QStringList{"1", "33.33", "33.33"};
        // 12.34 by 56.78 is exactly 700.6652, and one and a half months make 1050.9978. The
        // amounts must not be cut to two decimals on the way.
        QTest::newRow("fen by fen") << Inputs{{"area", "12.34"}, {"unit_price", "56.78"}, {"months", "1.5"}}
                                    << QStringList{"1.5", "700.6652", "1050.9978"};
        // In binary floating point 1.1 by 3 comes out slightly above 3.3, so this case shows
        // whether the product is worked out or displayed as an exact decimal.
        QTest::newRow("1.1 by 3") << Inputs{{"area", "3"}, {"unit_price", "1.1"}} << QStringList{"0", "3.3", "0"};
        QTest::newRow("monthly price cleared") << Inputs{{"months", "4"}, {"per_price", "12"}, {"per_price", ""}}
                                               << QStringList{"4", "0", "0"};
        // At the time the unit price is entered the area is 10, which gives 20 a month and 60 for
        // three months. The later change of area to 50 must not alter either amount; the monthly
        // price follows the unit price box.
        QTest::newRow("area alone changes nothing") << Inputs{{"area", "10"}, {"unit_price", "2"}, {"months", "3"}, {"area", "50"}}
                                                    << QStringList{"3", "20", "60"};
        QTest::newRow("a typed total stays") << Inputs{{"months", "3"}, {"per_price", "20"}, {"total_price", "55.5"}}
                                             << QStringList{"3", "20", "55.5"};
        // A single point is not a number yet, so the total keeps its last value, 2 by 30, while
        // the box shows the point as typed.
        QTest::newRow("a point alone computes nothing") << Inputs{{"months", "2"}, {"per_price", "30"}, {"per_price", "."}}
                                                        << QStringList{"2", ".", "60"};
    }
    void charges()
    {
        QFETCH(Inputs, steps);
        QFETCH(QStringList, expected);
        Desk d;
        frmHJGL *w = d.w;
        d.clickTab(2);
        d.press(1);
        enterAll(d, steps);
        QCOMPARE((QStringList{w->months->text(), w->per_price->text(), w->total_price->text()}), expected);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // What the boxes show is what the save stores, computed and typed alike.
    void chargesStoredAsShown()
    {
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("insert into kg_zl (id,khid,fjid) values (4,3,4)"));
        });
        frmHJGL *w = d.w;
        d.clickTab(2);
        d.press(1);
        enterAll(d, validRecord(2));
        // 45 days: two months; a total typed over the computed one.
        enterAll(d, {{"start_date", "2004-01-01"}, {"end_date", "2004-02-15"}, {"total_price", "-99.99"}});
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const QStringList shown{w->months->text(), w->per_price->text(), w->total_price->text()};
        QCOMPARE(shown, (QStringList{"2", "391.625", "-99.99"}));
        QCOMPARE((QStringList{d.text("select Months from qj_fw where Q_ID=3"), d.text("select Per_price from qj_fw where Q_ID=3"),
                              d.text("select Total_price from qj_fw where Q_ID=3")}),
                 shown);
        // The new agreement is in row 3, below the two standard ones, and columns 8 to 10 hold
        // months, monthly price and total.
        QCOMPARE((QStringList{w->FG3->CellAt(3, 8), w->FG3->CellAt(3, 9), w->FG3->CellAt(3, 10)}), shown);
    }

    // A monthly price typed or dropped into the box that holds the window's
    // 0 takes the 0's place, however the box got the focus; a key past the
    // box's limit, or a dropped letter, beeps. Two months, so the total is
    // twice the price.
    void typedPriceReplacesTheWindowsZero_data() { testsupport::zeroBoxCases(); }
    void typedPriceReplacesTheWindowsZero()
    {
        // The columns come from a case list in the test support code, so the names fetched here
        // have to match the ones declared there.
        QFETCH(QString, focus);
        QFETCH(QString, route);
        QFETCH(QString, typed);
        QFETCH(QString, price);
        QFETCH(QString, total);
        QFETCH(int, beeps);
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("insert into kg_zl (id,khid,fjid) values (4,3,4)"));
        });
        frmHJGL *w = d.w;
        d.clickTab(2);
        d.press(1);
        Inputs record = validRecord(2);
        // With area and unit price left in, the window would compute 391.625 for the monthly
        // price. Without them the box keeps the 0 that the test is about.
        record.removeIf([](const auto &input) { return input.first == u"area" || input.first == u"unit_price"; });
        // 1 January to 1 March 2004 is 60 days, expected as the 2 months that double the price.
        record << Inputs{{"start_date", "2004-01-01"}, {"end_date", "2004-03-01"}};
        enterAll(d, record);
        QLineEdit *box = w->per_price;
        testsupport::focusZeroBox(box, w->months, focus);
        // A check that fails inside the helper ends the helper alone, so the test has to stop
        // itself here. The same holds after the next helper.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(d.focus(), focus == u"none" ? static_cast<QWidget *>(w->months) : box);
        // Beeps are compared as a difference, so those from the preparation do not count.
        const int before = d.program.beeps;
        testsupport::enterIntoZeroBox(box, route, typed);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(d.program.beeps - before, beeps);
        QCOMPARE(w->total_price->text(), total);
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.text("select Months from qj_fw where Q_ID=3"), QStringLiteral("2"));
        QCOMPARE(d.text("select Per_price from qj_fw where Q_ID=3"), price);
        QCOMPARE(d.text("select Total_price from qj_fw where Q_ID=3"), total);
    }

    // -------------------------------------------------------------- searches

    void searches_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Inputs>("criteria");
        QTest::addColumn<QStringList>("keys"); // in the grid's order; empty: nothing found
        // A search puts areas in order of name, so key 1 comes first here, whereas the load shows
        // the newest first.
        QTest::newRow("areas, none set: by name") << 0 << Inputs{} << QStringList{"1", "2", "3"};
        QTest::newRow("areas by part of the name") << 0 << Inputs{{"Text1", " 车 "}} << QStringList{"3"};
        QTest::newRow("letter case ignored") << 0 << Inputs{{"Text1", "b"}} << QStringList{"2"};
        QTest::newRow("areas by date") << 0 << Inputs{{"DTPicker1", "2003-03-06"}} << QStringList{"2"};
        QTest::newRow("areas, name and date") << 0 << Inputs{{"Text1", "大堂"}, {"DTPicker1", "2003-03-06"}} << QStringList{};
        QTest::newRow("a percent sign matches any run") << 0 << Inputs{{"Text1", "A%堂"}} << QStringList{"1"};
        // The quotes must be searched for as characters. If they became part of the statement, the
        // condition would hold for each row and all areas would be listed.
        QTest::newRow("a quote is text") << 0 << Inputs{{"Text1", "x' or '1'='1"}} << QStringList{};
        QTest::newRow("greening by name and area") << 1 << Inputs{{"Text2", "树"}, {"Text3", "东"}} << QStringList{"2"};
        QTest::newRow("greening, blanks only") << 1 << Inputs{{"Text2", "   "}} << QStringList{"1", "2"};
        QTest::newRow("agreements by owner") << 2 << Inputs{{"Search_company", " 远东 "}} << QStringList{"1"};
        QTest::newRow("agreements by signing date") << 2 << Inputs{{"search_date", "2003-01-15"}} << QStringList{"2"};
        QTest::newRow("agreements, nothing") << 2 << Inputs{{"Search_company", "无名"}} << QStringList{};
    }
    void searches()
    {
        QFETCH(int, tab);
        QFETCH(Inputs, criteria);
        QFETCH(QStringList, keys);
        Desk d({2, 2, 2}, searchData);
        frmHJGL *w = d.w;
        d.clickTab(tab);
        for (const auto &[name, value] : criteria) {
            if (auto *p = qobject_cast<QDateEdit *>(d.field(name))) {
                // A date criterion counts once the check box beside it is ticked; that box is
                // named like the picker with Set added.
                w->findChild<QCheckBox *>(name + QStringLiteral("Set"))->setChecked(true);
                p->setDate(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")));
            } else {
                retype(d.field(name), value);
            }
        }
        const QString before = w->txtBJQY->text();
        QTest::mouseClick(tab == 0 ? w->Label9 : tab == 1 ? w->Label21 : w->Image1, Qt::LeftButton);
        const int idCol = tab == 0 ? 10 : tab == 1 ? 13 : 16;
        QCOMPARE(d.column(tab, idCol), keys);
        const QStringList nothing{tab == 0 ? "没有符合条件的保洁信息!" : tab == 1 ? "没有符合条件的绿化信息!"
                                                                                   : "没有符合条件的清洁服务申请信息!"};
        QCOMPARE(d.boxes.texts(), keys.isEmpty() ? nothing : QStringList{});
        if (keys.isEmpty()) {
            QCOMPARE(d.buttons(), kViewNoRows);
            // The three fields are read through their text property, which spares a cast to the
            // widget's class.
            QCOMPARE(d.field(tab == 0 ? "txtBJQY" : tab == 1 ? "txtPZMC" : "service_content")->property("text").toString(), QString());
            if (tab == 2) {
                QCOMPARE(w->total_price->text(), QStringLiteral("0"));
                QCOMPARE(w->txtBJQY->text(), before); // other tabs untouched
            }
        } else {
            QCOMPARE(d.grid(tab)->CurrentRow(), 1);
            // A successful agreement search also turns on button 8, the print button; the other
            // two tabs have no print.
            QCOMPARE(d.buttons(), tab == 2 ? (QList<int>{1, 2, 3, 8, 10}) : kViewRows);
        }
    }

    // The search picture is the next stop after the panel's criteria, named
    // for a screen reader; Space or Enter there searches. While the tab is
    // edited it is passed over and takes no key.
    void searchesByKeyboard_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("last"); // the panel's last stop before the picture
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("keys");
        // The date picker is not a stop here: its check box is unticked, so the next stop after
        // the check box is the picture.
        QTest::newRow("areas, Space") << 0 << "Text1" << "B" << "DTPicker1Set" << int(Qt::Key_Space) << QStringList{"2"};
        QTest::newRow("greening, Enter") << 1 << "Text3" << "西" << "Text3" << int(Qt::Key_Return) << QStringList{"1"};
        QTest::newRow("agreements, Space") << 2 << "Search_company" << "华夏" << "search_dateSet" << int(Qt::Key_Space)
                                           << QStringList{"2"};
    }
    void searchesByKeyboard()
    {
        QFETCH(int, tab);
        QFETCH(QString, criterion);
        QFETCH(QString, value);
        QFETCH(QString, last);
        QFETCH(int, key);
        QFETCH(QStringList, keys);
        Desk d({2, 2, 2}, searchData);
        frmHJGL *w = d.w;
        SearchPicture *picture = tab == 0 ? w->Label9 : tab == 1 ? w->Label21 : w->Image1;
        const int idCol = tab == 0 ? 10 : tab == 1 ? 13 : 16;
        d.clickTab(tab);
        QCOMPARE(QAccessible::queryAccessibleInterface(picture)->text(QAccessible::Name), QStringLiteral("查询"));
        retype(d.field(criterion), value);
        d.field(last)->setFocus();
        QTest::keyClick(d.field(last), Qt::Key_Tab);
        QCOMPARE(d.focus(), picture);
        // The key is kept as a plain number in the test table and turned back into a Qt key here.
        QTest::keyClick(picture, Qt::Key(key));
        QCOMPARE(d.column(tab, idCol), keys);
        QVERIFY(d.boxes.calls.isEmpty());

        const QStringList found = d.column(tab, idCol);
        d.press(2);
        d.field(last)->setFocus();
        QTest::keyClick(d.field(last), Qt::Key_Tab);
        QVERIFY(d.focus() != picture);
        // Emptying the criterion makes a forbidden search visible: if the key still worked, the
        // grid would list all records instead of the ones found before.
        retype(d.field(criterion), QString());
        QTest::keyClick(picture, Qt::Key(key));
        QCOMPARE(d.column(tab, idCol), found);
    }

    // Editing by keyboard: Tab runs through the fields row by row as they
    // stand, then the search panel (its picture off while editing), then
    // the grid.
    void tabOrder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("areas") << 0 << QStringList{"txtBJQY", "cmbQYLX", "dtBJRQ", "txtFZR_BJ", "txtBJZQ", "dtKSSJ", "dtWCSJ",
                                                   "txtGWYQ", "txtBZ_BJ", "Text1", "DTPicker1Set", "FG1"};
        QTest::newRow("greening") << 1 << QStringList{"txtPZMC", "txtSSQY", "txtFZR_LH", "txtZZDD", "dtZZSJ", "txtSFJG",
                                                      "dtSFSJ", "txtJSJG", "dtJSSJ", "txtZYSX", "txtGZYQ", "txtBZ_LH", "Text2",
                                                      "Text3", "FG2"};
        // This is the order on the screen, not that of the table's columns: the late fee comes
        // before the capture date, and the log is the last field before the search panel.
        QTest::newRow("agreements") << 2 << QStringList{"Company_name", "Room_id", "service_content", "area", "unit_price",
                                                        "start_date", "end_date", "months", "per_price", "total_price",
                                                        "late_fee", "capture_date", "capture_man", "underwrite_date",
                                                        "capture_log", "Search_company", "search_dateSet", "FG3"};
    }
    void tabOrder()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, order);
        Desk d;
        d.clickTab(tab);
        d.press(2);
        // The walk starts from the field that has the focus when editing begins, so no field is
        // focused by the test first.
        QCOMPARE(testsupport::tabWalk(order.size()), order);
    }

    // What a screen reader calls a box whose caption stands on both sides
    // of it: the whole caption, not its first word.
    void screenReaderNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::newRow("months") << "months" << "服务月数(个月)";
        QTest::newRow("unit price") << "unit_price" << "单价(元)(每平方米每月)";
        QTest::newRow("monthly price") << "per_price" << "每月价格(元)";
    }
    void screenReaderNames()
    {
        QFETCH(QString, field);
        QFETCH(QString, name);
        Desk d;
        QCOMPARE(QAccessible::queryAccessibleInterface(d.field(field))->text(QAccessible::Name), name);
    }

    // Print follows the agreement search; a read-only tab still prints.
    void printButtonFollowsTheSearch()
    {
        Desk d({2, 2, 1});
        d.clickTab(2);
        QVERIFY(d.printVisible());
        QCOMPARE(d.buttons(), kReadOnly);
        QTest::mouseClick(d.w->Image1, Qt::LeftButton);
        // After the search a read-only tab offers print and close, still without add, edit and
        // delete.
        QCOMPARE(d.buttons(), (QList<int>{8, 10}));
        d.clickTab(0);
        QVERIFY(!d.printVisible());
        d.clickTab(2);
        // Leaving the tab and coming back gives the plain read-only set again, so the result of
        // the earlier search no longer enables printing.
        QCOMPARE(d.buttons(), kReadOnly);
    }

    // ------------------------------------------------- locking and keys

    void lockingFollowsTheCycle()
    {
        Desk d;
        frmHJGL *w = d.w;
        d.clickTab(2);
        d.press(2);
        QCOMPARE(d.focus(), w->Company_name);
        QVERIFY(w->Room_id->isEnabled() && w->months->isEnabled() && w->underwrite_date->isEnabled());
        QVERIFY(w->area->palette().color(QPalette::Base) != kGrey);
        QVERIFY(!w->Image1->isEnabled());
        // Neither of these calls may lock the agreement fields while they are being edited; the
        // area box stands for them.
        w->Lock_fields(2, 2);
        w->Lock_fields(0, 3);
        QVERIFY(w->area->isEnabled());
        d.press(6);
        QVERIFY(!w->area->isEnabled() && !w->start_date->isEnabled());
        QVERIFY(w->Image1->isEnabled());
        QCOMPARE(d.buttons(), kViewRows);
        // A row chosen while adding drops the input and locks the fields.
        d.press(1);
        retype(w->service_content, QStringLiteral("未保存"));
        // Row 2 is clicked during an add. The text typed so far must give way to the content of
        // that row, taken from grid column 3.
        d.clickRow(2, 2);
        QCOMPARE(w->service_content->text(), w->FG3->CellAt(2, 3));
        QVERIFY(!w->service_content->isEnabled());
        QCOMPARE(d.buttons(), kViewRows);
    }

    void keyFilters()
    {
        Desk d;
        frmHJGL *w = d.w;
        d.clickTab(2);
        d.press(1);
        retype(w->area, QString());
        typeText(w->area, QStringLiteral("12.34"));
        // With 12.34 in the box a further digit or a second point is dropped, even with the cursor
        // in front of the number, and neither of them beeps.
        w->area->setCursorPosition(0);
        typeText(w->area, QStringLiteral("5."));
        QCOMPARE(w->area->text(), QStringLiteral("12.34"));
        QCOMPARE(d.program.beeps, 0);
        // A letter and a minus sign are no input for this box: each is dropped with a beep, which
        // makes two.
        typeText(w->area, QStringLiteral("a-"));
        QCOMPARE(w->area->text(), QStringLiteral("12.34"));
        QCOMPARE(d.program.beeps, 2);
        w->area->setFocus();
        QTest::keyClick(w->area, Qt::Key_Return);
        QCOMPARE(d.focus(), w->unit_price);
        // A typed quote is dropped while the characters around it are kept, in a plain box and in
        // the owner list alike.
        typeText(w->service_content, QStringLiteral("擦'窗"));
        QCOMPARE(w->service_content->text(), QStringLiteral("擦窗"));
        w->Company_name->setFocus();
        typeText(w->Company_name, QStringLiteral("华'夏"));
        QCOMPARE(w->Company_name->currentText(), QStringLiteral("华夏"));
        w->Room_id->setFocus();
        // Rooms are chosen, not typed, so the keys must leave the list empty. The same is checked
        // for the area types below.
        typeText(w->Room_id, QStringLiteral("A1"));
        QCOMPARE(w->Room_id->currentText(), QString());
        d.press(6);
        d.clickTab(0);
        d.press(1);
        w->cmbQYLX->setFocus();
        typeText(w->cmbQYLX, QStringLiteral("室"));
        QCOMPARE(w->cmbQYLX->currentText(), QString());
    }

    // Esc or the close button while adding: closed, nothing saved, no question.
    void closesWithoutSaving_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("button 10") << false;
    }
    void closesWithoutSaving()
    {
        QFETCH(bool, escape);
        Desk d;
        d.press(1);
        retype(d.w->txtBJQY, QStringLiteral("未保存"));
        if (escape)
            QTest::keyClick(d.w->txtBJQY, Qt::Key_Escape);
        else
            d.press(10);
        // The window goes away in the course of event processing, so the test waits until the
        // pointer has become null instead of checking it once.
        QTRY_VERIFY(!d.w);
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.count("bh_bj"), 2);
    }

    // -------------------------------------------------------------- printout

    void printout_data()
    {
        QTest::addColumn<int>("agreements");
        QTest::addColumn<QList<int>>("perPage");
        // A page holds 29 agreements. The cases lie around that limit: 29 fill one page, 30 need a
        // second page for a single line, and 58 fill two pages without an empty third.
        QTest::newRow("29") << 29 << QList<int>{29};
        QTest::newRow("30") << 30 << QList<int>{29, 1};
        QTest::newRow("58") << 58 << QList<int>{29, 29};
    }
    void printout()
    {
        QFETCH(int, agreements);
        QFETCH(QList<int>, perPage);
        QTemporaryDir out;
        // Sends the printout into the temporary directory. It has to be set before button 8 is
        // pressed.
        qputenv("PELORA_PRINT_DIR", out.path().toLocal8Bit());
        Desk d({2, 2, 2}, [&](const TestDatabase &db) {
            standardData(db);
            for (int i = 1; i <= agreements; ++i)
                addAgreement(db, 100 + i, QStringLiteral("打印公司%1").arg(agreements + 1 - i, 2, 10, QLatin1Char('0')),
                             QStringLiteral("A101"), QStringLiteral("2004-01-01"), i == 1 ? QVariant() : QVariant(QStringLiteral("擦窗")));
            installTemplate(db);
        });
        d.clickTab(2);
        retype(d.w->Search_company, QStringLiteral("打印公司"));
        QTest::mouseClick(d.w->Image1, Qt::LeftButton);
        QCOMPARE(d.w->FG3->RowCount(), agreements + 1);
        d.press(8);
        // Cleared before the first check, because a failing check returns from the test and would
        // leave the setting in place for the tests after it.
        qunsetenv("PELORA_PRINT_DIR");
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
        const QStringList pages = printedPages(out.path());
        QCOMPARE(pages.size(), perPage.size());
        int first = 1;
        for (int p = 0; p < pages.size(); ++p) {
            const QString &page = pages[p];
            QVERIFY(page.contains(QStringLiteral("打印日期：") + today()));
            QVERIFY(page.contains(QStringLiteral("第： %1 页 / 共： %2页").arg(p + 1).arg(pages.size())));
            // Counts the owner names on the page, one for each agreement printed there.
            QCOMPARE(page.count(QStringLiteral("打印公司")), perPage[p]);
            // In the search's order, by owner name.
            QVERIFY(page.indexOf(QStringLiteral("打印公司%1").arg(first, 2, 10, QLatin1Char('0')))
                    < page.indexOf(QStringLiteral("打印公司%1").arg(first + perPage[p] - 1, 2, 10, QLatin1Char('0'))) || perPage[p] == 1);
            // The number expected first on the next page: after 29 lines page two starts with 30.
            first += perPage[p];
        }
        // The standard agreements are in the table but not in the search result, so they must not
        // be printed.
        QVERIFY(!pages.join(u' ').contains(QStringLiteral("远东贸易")));
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
    }

    // The printed columns: owner to total and the signing date; not the payment.
    void printoutColumns()
    {
        QTemporaryDir out;
        qputenv("PELORA_PRINT_DIR", out.path().toLocal8Bit());
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            installTemplate(db);
        });
        d.clickTab(2);
        // Finds agreement 1 alone, whose stored months and amounts 5, 260 and 999 have to appear
        // as they are.
        retype(d.w->Search_company, QStringLiteral("远东"));
        QTest::mouseClick(d.w->Image1, Qt::LeftButton);
        d.press(8);
        qunsetenv("PELORA_PRINT_DIR");
        const QStringList pages = printedPages(out.path());
        QCOMPARE(pages.size(), 1);
        for (const char *text : {"清洁服务协议列表", "远东贸易", "B201", "擦窗", "100", "2.5", "2003-01-01", "2003-04-02",
                                 "5", "260", "999", "2003-02-01", "第： 1 页 / 共： 1页"})
            QVERIFY2(pages[0].contains(QString::fromUtf8(text)), text);
        // Payer, payment log and payment date belong to the agreement found but are not printed;
        // the last name is the other agreement's owner.
        for (const char *text : {"王五", "已交", "2003-01-05", "华夏公司"})
            QVERIFY2(!pages[0].contains(QString::fromUtf8(text)), text);
    }

    // No template: one message titled with the window's caption, nothing printed.
    void printoutWithoutTemplate()
    {
        QTemporaryDir out;
        qputenv("PELORA_PRINT_DIR", out.path().toLocal8Bit());
        // The standard data has no template, which is what makes this print fail.
        Desk d;
        d.clickTab(2);
        QTest::mouseClick(d.w->Image1, Qt::LeftButton);
        d.press(8);
        qunsetenv("PELORA_PRINT_DIR");
        QCOMPARE(d.boxes.calls.size(), 1);
        QCOMPARE(d.boxes.calls[0].title, QStringLiteral("环境管理"));
        QVERIFY(!d.boxes.calls[0].text.isEmpty());
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
        // The failed print leaves the buttons as the search had set them, with print still on.
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
    }
};

// Creates the application object and runs the private slots, feeding each test the rows of its
// _data slot. The class is declared in a source file, so the moc output has to be included after
// it.
QTEST_MAIN(TstFrmHJGL)
#include "tst_frmhjgl.moc"
