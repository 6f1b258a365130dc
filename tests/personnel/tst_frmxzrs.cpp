// The personnel window driven as a user drives it: employees, training
// records and position changes, tied by the staff number; the staff search
// and the employee record card.

#include "personnel/frmxzrs.h"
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
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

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

const QString kClerk = QStringLiteral("人事员");
// Save on the training tab and Enter in either staff-number box give this wording. Saving a
// position change for an unknown number gives a slightly different one, written out in the tests
// that expect it, so the two must not be merged.
const QString kNoSuchNumber = QStringLiteral("没有此工号信息,请检查后重新输入!");
const QString kNothingFound = QStringLiteral("没有符合条件的记录!");
// The base colour expected of a locked input field. The looked-up name box has its own colour
// below, because it is not an input.
const QColor kGrey(0xE0, 0xE0, 0xE0);
const QColor kNameBox(232, 240, 244);
// Evaluated once at program start, while the window's pickers take the date when they are filled.
// The comparisons hold as long as a run does not pass midnight.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// The order is shared by the table's insert, the employee grid and the expected values: the name
// at index c stands in grid column c + 1, so sfz at index 6 is column 7. The tests split this text
// at the commas without trimming, so it must hold no spaces.
const char *const kEmployeeColumns = "id,gh,xm,xb,csrq,zzmm,sfz,hyzk,whcd,byxx,byrq,jtzz,jtdh,hkszd,yzbm,bm,zw,zc,"
                                     "rzrq,zzrq,years,htlx,ygzdw,bz";

// Fills all 24 columns so that each grid cell has something to compare. Whatever is not a
// parameter is the same for every employee, which lets tests check a birth date or contract term
// without knowing which employee is in the row.
void addEmployee(const TestDatabase &db, int id, const QString &gh, const QString &name, const QString &department,
                 const QString &birth = QStringLiteral("1970-01-02"))
{
    // The values bind in column order, not parameter order: the birth date (fifth column) comes
    // before the department (sixteenth).
    db.exec(QStringLiteral("insert into rs_yg (%1) values (?,?,?,'女',?,'党员','110101197001020011','已婚','大学/专科',"
                           "'北京大学','1992-07-01','和平路8号','6543210','北京','100001',?,'主任','工程师',"
                           "'1998-03-01','1998-06-01','3','固定期限','东方公司','无')")
                .arg(QLatin1String(kEmployeeColumns)),
            {id, gh, name, birth, department});
}

// The number is not checked against the employees, so a test can create a record that names
// nobody.
void addTraining(const TestDatabase &db, int id, const QString &gh)
{
    // The period is free text, not a date, and the cost has one decimal, so the load test can see
    // both reach the grid unchanged.
    db.exec(QStringLiteral("insert into rs_px (ID,GH,PXSJQJ,PXNR,PXDX,PXFS,PXFY,BZ) "
                           "values (?,?,'2003年3月','安全','全体','内部培训','120.5','')"),
            {id, gh});
}

// The old and new departments are among those standardData puts in the parameter table, so the
// department lists can show them.
void addChange(const TestDatabase &db, int id, const QString &gh)
{
    db.exec(QStringLiteral("insert into rs_gb (ID,GH,BDRQ,YBM,YZW,XBM,XZW,BZ) "
                           "values (?,?,'2003-03-05','办公室','文员','工程部','主管','')"),
            {id, gh});
}

// Four employees, one training record of 001 and one of a number nobody
// has, one position change of A01; three departments, two contract types.
void standardData(const TestDatabase &db)
{
    // Ids run from 1 to 4, so the next employee saved gets 5. The numbers are chosen for the
    // searches: "01" occurs in 001, A01 and 0102 but not in B20. No record names 0102 or B20, so
    // those two may be renumbered or deleted.
    addEmployee(db, 1, QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("办公室"));
    addEmployee(db, 2, QStringLiteral("A01"), QStringLiteral("李四"), QStringLiteral("工程部"));
    addEmployee(db, 3, QStringLiteral("0102"), QStringLiteral("王五"), QStringLiteral("办公室"));
    addEmployee(db, 4, QStringLiteral("B20"), QStringLiteral("赵六"), QStringLiteral("财务部"));
    addTraining(db, 1, QStringLiteral("001"));
    // No employee has X99, so this row loads with an empty name cell.
    addTraining(db, 2, QStringLiteral("X99"));
    addChange(db, 1, QStringLiteral("A01"));
    // Parameter group 1 feeds the department lists. The blanks around the first value are there so
    // that the load test can see them trimmed.
    for (const char *v : {" 办公室 ", "工程部", "财务部"})
        db.exec(QStringLiteral("insert into csz (id, csz) values (1, ?)"), {QString::fromUtf8(v)});
    // Parameter group 5 feeds the contract type list.
    for (const char *v : {"固定期限", "无固定期限"})
        db.exec(QStringLiteral("insert into csz (id, csz) values (5, ?)"), {QString::fromUtf8(v)});
}

// A signed-in clerk with levels for codes 19, 20 and 21, the main window,
// and the personnel window opened from its menu.
struct Desk : testsupport::WindowDesk<frmxzrs> {
    // The three levels go to codes 19, 20 and 21, which govern tabs 0, 1 and 2 in that order.
    // Passing {} for prepare opens the window on a database with no records.
    explicit Desk(QList<int> levels = {2, 2, 2}, const testsupport::Prepare &prepare = standardData)
        : WindowDesk({.item = QStringLiteral("xzrs"), .user = kClerk, .levels = testsupport::levelsFrom(19, levels),
                      .prepare = prepare})
    {
    }

    // The qualified name is needed, since inside this member an unqualified clickTab would find
    // the member itself and not the helper.
    void clickTab(int tab) { testsupport::clickTab(w->stbSB, tab); }
    // Tab 0 is employees, 1 training, 2 position changes. Any other number also gives the third
    // grid.
    platform::Grid *grid(int tab) const { return tab == 0 ? w->GD1 : tab == 1 ? w->GD2 : w->GD3; }
    // Clicks a data row on its staff-number cell (the grid's first column
    // is the hidden id).
    void clickRow(int tab, int row)
    {
        platform::Grid *g = grid(tab);
        // Callers count data rows from 1, as CurrentRow does, while the model counts from 0. Model
        // column 1 is the staff number, because model column 0 is the hidden id and has no visible
        // area to click.
        const QModelIndex cell = g->model()->index(row - 1, 1);
        // The cell must be scrolled into view first, or its rectangle could lie outside the
        // viewport and the click would miss it.
        g->scrollTo(cell);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        // A failing QCOMPARE returns from this helper only. The test is marked failed, but the
        // caller carries on with its next step.
        QCOMPARE(g->CurrentRow(), row);
    }
    // The column is counted as CellAt counts it: 1 is the hidden id, 2 the staff number.
    QStringList column(int tab, int col) const { return testsupport::gridColumn(grid(tab), col); }
    // A text at list index 3 gives row 4. A text that is missing gives 0, which is no data row, so
    // clickRow must not be called with it.
    int rowOf(int tab, int col, const QString &text) const { return column(tab, col).indexOf(text) + 1; }
    QString text(const QString &sql, const QVariantList &params = {}) const { return db.scalar(sql, params).toString(); }
    int count(const QString &sql, const QVariantList &params = {}) const { return db.scalar(sql, params).toInt(); }
    void search(const QString &gh, const QString &name, const QString &department)
    {
        // All three boxes are retyped each time, so an empty argument clears a criterion left by
        // an earlier search instead of keeping it.
        retype(w->Cgh, gh);
        retype(w->Cxm, name);
        retype(w->Cbm, department);
        QTest::mouseClick(w->Image1, Qt::LeftButton);
    }
};

using Inputs = QList<std::pair<QString, QString>>;

// Pastes the text into the box as a user does, with Ctrl+V.
void paste(QWidget *box, const QString &text)
{
    box->setFocus();
    // Only a line edit is emptied first. In any other kind of box the text is pasted at the caret,
    // among what is already there.
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->clear();
    QGuiApplication::clipboard()->setText(text);
    // The key goes through the box's own paste handling, so its character filters and length limit
    // apply. Setting the text from code would not test them.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// The fields the Tab key visits from the box, in order, until it comes
// back to the box or reaches the grid. A date picker takes one Tab a part
// (year, month, day) and is listed once.
QStringList tabOrderFrom(QWidget *first, const QWidget *last)
{
    // The starting field counts as visited, so an expected order begins with it.
    QStringList visited{first->objectName()};
    first->setFocus();
    // The bound ends the walk if the focus circles among widgets without meeting the first or the
    // last one. The order compared afterwards is then wrong and the test fails instead of hanging.
    for (int guard = 0; guard < 200; ++guard) {
        // The key is sent to whichever widget has the focus now, so the walk follows the real
        // focus chain, and disabled fields are passed over as they are for a user.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == first)
            break;
        // Only the previous entry is compared. That folds the parts of one date picker together,
        // while a field reached again later would still show up twice.
        if (visited.last() != now->objectName())
            visited << now->objectName();
        // This is tested after the name is added, so the grid is the last entry of the list.
        if (now == last)
            break;
    }
    return visited;
}

void enterAll(frmxzrs *w, const Inputs &inputs)
{
    // Fields are filled in list order, and a name that occurs twice ends with its later value.
    // Some tests also read the first pair back as the staff number, so it must stay first.
    for (const auto &[name, value] : inputs) {
        QWidget *field = w->findChild<QWidget *>(name);
        // A misspelt field name stops the filling here and fails the test, though the caller still
        // runs its next lines.
        QVERIFY2(field, qPrintable(name));
        testsupport::enterField(field, value);
    }
}

void installTemplate(const TestDatabase &db)
{
    // The employee card is the one thing printed in these tests, so the template is installed just
    // for that test, from its prepare step.
    testsupport::installTemplate(db, QStringLiteral("ygxx.vts"));
}

} // namespace

// QTest::addColumn and QFETCH carry values by meta type, so Inputs has to be declared as one. The
// macro specialises a template in Qt's scope and so stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Inputs)

class TstFrmXZRS : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsTheThreeRegisters()
    {
        // Nothing is clicked in this test: everything it checks is the state the window reaches on
        // opening, including the fields of the two tabs that are not in front.
        Desk d;
        frmxzrs *w = d.w;
        QCOMPARE(w->windowTitle(), QStringLiteral("行政人事"));
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(w->stbSB->Tabs(), 3);
        QCOMPARE(w->stbSB->tabText(0), QStringLiteral("员工信息"));
        QCOMPARE(w->stbSB->tabText(1), QStringLiteral("培训记录"));
        QCOMPARE(w->stbSB->tabText(2), QStringLiteral("岗位变动"));
        QCOMPARE(w->Frame1->title(), QStringLiteral(" 查询 "));

        // Employees as the database returns them, every column in its cell.
        QCOMPARE(w->GD1->Cols(), 25);
        // The view's first column is the grid's column 1, the hidden id.
        QVERIFY(w->GD1->isColumnHidden(frmxzrs::kIdCol - 1));
        // Both sides are sorted, because the test fixes which employees are loaded and not the
        // order the database returns them in.
        QStringList numbers = d.column(0, 2);
        numbers.sort();
        QCOMPARE(numbers, d.db.sortedTexts(QStringLiteral("select gh from rs_yg")));
        const QStringList columns = QString::fromLatin1(kEmployeeColumns).split(u',');
        // Each row is compared with the record its own hidden id names, so the check does not
        // depend on the row order. It covers 4 rows of 24 columns.
        for (int r = 1; r <= 4; ++r)
            for (int c = 0; c < 24; ++c)
                QCOMPARE(w->GD1->CellAt(r, c + 1),
                         d.text(QStringLiteral("select %1 from rs_yg where id=?").arg(columns[c]),
                                {w->GD1->CellAt(r, 1).toInt()}));
        // Training and position changes with the employee's name looked up;
        // a number nobody has shows no name.
        QCOMPARE(d.column(1, 2), (QStringList{"001", "X99"}));
        QCOMPARE(d.column(1, 3), (QStringList{"张三", ""}));
        // The looked-up name takes grid column 3, so the table's later columns move right by one:
        // the cost, seventh in the table, is grid column 8.
        QCOMPARE(d.column(1, 8), (QStringList{"120.5", "120.5"}));
        QCOMPARE(d.column(2, 3), QStringList{"李四"});
        QCOMPARE(d.column(2, 4), QStringList{"2003-03-05"});

        // Lists: fixed items and the parameter values, trimmed.
        const auto items = [](const QComboBox *box) {
            QStringList out;
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
            return out;
        };
        const QStringList departments{"办公室", "工程部", "财务部"};
        // All four department lists must agree. The first item also shows the trimming, since it
        // is stored with a blank on either side.
        for (const QComboBox *box : {w->CMBBM, w->Cbm, w->cmbYBM, w->cmbXBM})
            QCOMPARE(items(box), departments);
        QCOMPARE(items(w->CMBHTLX), (QStringList{"固定期限", "无固定期限"}));
        QCOMPARE(items(w->CMBXB), (QStringList{"男", "女"}));
        QCOMPARE(items(w->CMBWHCD), (QStringList{"高中以下", "高中/中专", "大学/专科", "研究生以上"}));
        QCOMPARE(items(w->cmbPXFS), (QStringList{"内部培训", "外部培训"}));

        // Row 1 of every grid shown, locked.
        QCOMPARE(w->txtGH->text(), w->GD1->CellAt(1, 2));
        // These two values are the same for every employee, so they hold whichever one the
        // database returned first.
        QCOMPARE(w->DTPCSRQ->date(), QDate(1970, 1, 2));
        QCOMPARE(w->years->text(), QStringLiteral("3"));
        QCOMPARE(w->txtXM1->text(), QStringLiteral("张三"));
        QCOMPARE(w->txtPXFY->text(), QStringLiteral("120.5"));
        QCOMPARE(w->cmbXBM->currentText(), QStringLiteral("工程部"));
        QCOMPARE(w->DTPBDRQ->date(), QDate(2003, 3, 5));
        // The sample takes text boxes and lists from all three tabs, so the fields of a tab not
        // yet opened must be locked too.
        for (QWidget *f : QList<QWidget *>{w->txtGH, w->CMBXB, w->TXTBZ, w->txtGH1, w->txtPXFY, w->txtGH2, w->cmbYBM}) {
            QVERIFY(!f->isEnabled());
            QCOMPARE(f->palette().color(QPalette::Base), kGrey);
        }
        // The date picker is checked for being disabled only, as the grey base colour is asserted
        // for the text boxes and lists.
        QVERIFY(!w->DTPCSRQ->isEnabled());
        QCOMPARE(w->txtXM1->palette().color(QPalette::Base), kNameBox);
        // The search boxes stay usable while the record fields are locked, since searching is part
        // of viewing.
        QVERIFY(w->Cgh->isEnabled());
        QCOMPARE(d.buttons(), kViewRows);
    }

    // Which tabs show and what the toolbar allows, by the levels of codes
    // 19, 20 and 21: the window opens on the first tab shown.
    void tabLevels_data()
    {
        // Level 0 hides a tab, 1 leaves it readable and 2 allows changes. The buttons column is
        // what the toolbar shows on the tab the window opens on.
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<bool>>("shown");
        QTest::addColumn<int>("opensOn");
        QTest::addColumn<QList<int>>("buttons");
        QTest::newRow("all read-write") << QList<int>{2, 2, 2} << QList<bool>{true, true, true} << 0 << kViewRows;
        QTest::newRow("employees read-only") << QList<int>{1, 2, 2} << QList<bool>{true, true, true} << 0 << kReadOnly;
        // With employees hidden the window opens on training, whose level 2 sets the toolbar, and
        // not the level 0 of the first tab.
        QTest::newRow("no employees") << QList<int>{0, 2, 1} << QList<bool>{false, true, true} << 1 << kViewRows;
        QTest::newRow("position changes only") << QList<int>{0, 0, 1} << QList<bool>{false, false, true} << 2
                                               << kReadOnly;
    }
    void tabLevels()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QList<bool>, shown);
        QFETCH(int, opensOn);
        QFETCH(QList<int>, buttons);
        Desk d(levels);
        QCOMPARE(d.w->stbSB->Tab(), opensOn);
        for (int tab = 0; tab < 3; ++tab)
            QCOMPARE(d.w->stbSB->TabVisible(tab), shown[tab]);
        QCOMPARE(d.buttons(), buttons);
        // Every other tab shown takes its own level, on a switch and on a row.
        for (int tab = 0; tab < 3; ++tab) {
            // A hidden tab cannot be clicked, and the opening tab has just been checked.
            if (!shown[tab] || tab == opensOn)
                continue;
            d.clickTab(tab);
            QCOMPARE(d.buttons(), levels[tab] == 1 ? kReadOnly : kViewRows);
            // Choosing a row sets the toolbar again, so a read-only tab must not gain edit or
            // delete this way.
            d.clickRow(tab, 1);
            QCOMPARE(d.buttons(), levels[tab] == 1 ? kReadOnly : kViewRows);
        }
    }

    // Empty registers: the employee fields cleared (a man, today's dates)
    // and only add usable; an empty tab switched to is cleared as well.
    void emptyRegisters()
    {
        // An empty prepare step leaves the registers without rows.
        Desk d({2, 2, 2}, {});
        frmxzrs *w = d.w;
        // With no row to act on, edit and delete must stay off.
        QCOMPARE(d.buttons(), kViewNoRows);
        QVERIFY(w->txtGH->text().isEmpty());
        QCOMPARE(w->CMBXB->currentText(), QStringLiteral("男"));
        for (const QDateEdit *date : {w->DTPCSRQ, w->DTPBYRQ, w->DTPRZRQ, w->DTPZZRQ})
            QCOMPARE(date->date(), QDate::currentDate());
        d.clickTab(1);
        QCOMPARE(d.buttons(), kViewNoRows);
        // An empty cost shows as 0 and not as blank, the same value a new training record starts
        // with.
        QCOMPARE(w->txtPXFY->text(), QStringLiteral("0"));
        d.clickTab(2);
        QCOMPARE(w->DTPBDRQ->date(), QDate::currentDate());
    }

    // A row chosen while a record is added drops the input and shows the row.
    void aRowChosenWhileAddingDropsTheInput()
    {
        Desk d;
        // Toolbar buttons go by number in these tests: 1 adds, 2 edits, 3 deletes, 5 saves and 8
        // prints.
        d.press(1);
        // Enter moves from the staff number to the name, and leaves the window in add mode.
        QTest::keyClick(d.w->txtGH, Qt::Key_Return);
        QCOMPARE(d.focus(), d.w->TXTXM);
        enterAll(d.w, {{"txtGH", "Q1"}, {"TXTXM", "丢弃"}});
        // The grid stays clickable while a record is added, and choosing a row ends add mode
        // without a save.
        d.clickRow(0, 2);
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.w->txtGH->text(), d.w->GD1->CellAt(2, 2));
        QVERIFY(!d.w->txtGH->isEnabled());
        // The search picture is off during input, so it must come back together with the view
        // state.
        QVERIFY(d.w->Image1->isEnabled());
        // Still the four standard employees: Q1 was never written.
        QCOMPARE(d.count(QStringLiteral("select count(*) from rs_yg")), 4);
    }

    // A table whose largest id is the last a record id holds takes no new
    // record; the window stays in add mode.
    void noIdPastTheLast_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Inputs>("inputs");
        // The inputs of each row pass all the checks of their tab, so the id is the one thing left
        // that can stop the save.
        QTest::newRow("employee") << 0 << Inputs{{"txtGH", "C01"}, {"TXTXM", "孙九"}};
        QTest::newRow("training") << 1 << Inputs{{"txtGH1", "001"}};
        QTest::newRow("position change") << 2 << Inputs{{"txtGH2", "001"}};
    }
    void noIdPastTheLast()
    {
        QFETCH(int, tab);
        QFETCH(Inputs, inputs);
        // The record with id 32767 is added to all three tables, so one prepared database serves
        // every row of the test. The next id would be 32768.
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            addEmployee(db, 32767, QStringLiteral("Z99"), QStringLiteral("末号"), QStringLiteral("办公室"));
            addTraining(db, 32767, QStringLiteral("001"));
            addChange(db, 32767, QStringLiteral("001"));
        });
        const QString table = tab == 0 ? QStringLiteral("rs_yg") : tab == 1 ? QStringLiteral("rs_px") : QStringLiteral("rs_gb");
        // The count is taken after the preparation, so it already includes the record with the
        // last id.
        const int before = d.count(QStringLiteral("select count(*) from ") + table);
        d.clickTab(tab);
        d.press(1);
        enterAll(d.w, inputs);
        d.press(5);
        // The overflow is reported as a message, and what was typed stays in the fields because
        // the window remains in add mode.
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("溢出")});
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.count(QStringLiteral("select count(*) from ") + table), before);
    }

    // An employee added, changed and deleted through the toolbar: every
    // column stored trimmed, dates as "yyyy-mm-dd".
    void employeeCycle()
    {
        Desk d;
        frmxzrs *w = d.w;
        d.press(1);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.focus(), w->txtGH);
        QCOMPARE(w->CMBXB->currentText(), QStringLiteral("男"));
        QCOMPARE(w->DTPZZRQ->date(), QDate::currentDate());
        // While a record is being typed, neither a search nor a change of tab may take the fields
        // away from it.
        QVERIFY(!w->Image1->isEnabled());
        QVERIFY(!w->stbSB->TabSelectable(1));
        // The blanks around the number and the remark must be gone when stored. Fields not listed
        // here keep the values add mode gave them, and those are checked below as well.
        enterAll(w, {{"txtGH", " C07 "}, {"TXTXM", "钱七"}, {"CMBXB", "女"}, {"DTPCSRQ", "1980-05-06"},
                     {"TXTSFZ", "11010119800506002"}, {"CMBHYZK", "未婚"}, {"CMBWHCD", "研究生以上"},
                     {"CMBBM", "工程部"}, {"years", "2.5"}, {"CMBHTLX", "无固定期限"}, {"TXTBZ", " 新来的 "}});
        d.press(5);
        // Adding asks no question, unlike editing and deleting, so no message at all may appear.
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(w->Image1->isEnabled());
        // RowCount includes the heading row: with five employees it is 6 and the last data row is
        // 5. The saved record is appended there and made current.
        const int row = w->GD1->RowCount() - 1;
        QCOMPARE(row, 5);
        QCOMPARE(w->GD1->CurrentRow(), row);
        const int id = w->GD1->CellAt(row, 1).toInt();
        // The largest id in the table was 4, so the new record takes 5.
        QCOMPARE(id, 5);
        // The list leaves out the id, so column c of kEmployeeColumns is at c - 1 here. Three
        // dates are today's because their pickers were not touched and a picker always holds a
        // date, while untouched text boxes and lists are stored empty.
        const QStringList stored = {"C07", "钱七", "女", "1980-05-06", "", "11010119800506002", "未婚", "研究生以上", "",
                                    kToday, "", "", "", "", "工程部", "", "", kToday, kToday, "2.5", "无固定期限", "",
                                    "新来的"};
        const QStringList columns = QString::fromLatin1(kEmployeeColumns).split(u',');
        // Starts at 1 because the id has been checked already. Table and grid are compared with
        // the same list, so a value trimmed in one and not in the other would show.
        for (int c = 1; c < 24; ++c) {
            QCOMPARE(d.text(QStringLiteral("select %1 from rs_yg where id=?").arg(columns[c]), {id}), stored[c - 1]);
            QCOMPARE(w->GD1->CellAt(row, c + 1), stored[c - 1]);
        }

        // Edit: the staff number and the name change; nothing uses C07.
        d.press(2);
        // The name is typed with blanks again, because trimming has to happen on an edit as well
        // as on an add.
        enterAll(w, {{"txtGH", "C08"}, {"TXTXM", " 钱八 "}});
        d.press(5);
        // An edit that passes its checks asks for confirmation before it writes.
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text(QStringLiteral("select gh || xm from rs_yg where id=5")), QStringLiteral("C08钱八"));
        QCOMPARE(w->GD1->CellAt(row, 3), QStringLiteral("钱八"));

        // Cancel on the question puts the stored values back.
        d.boxes.clear();
        d.press(2);
        enterAll(w, {{"TXTXM", "别名"}});
        // The answer is set just before saving, so it goes to the modify question. Cancel must
        // leave the database alone and also end edit mode.
        d.boxes.answer(platform::vbCancel);
        d.press(5);
        QCOMPARE(w->TXTXM->text(), QStringLiteral("钱八"));
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.text(QStringLiteral("select xm from rs_yg where id=5")), QStringLiteral("钱八"));

        // Delete: the last record goes, the new last one is shown.
        d.boxes.clear();
        // The current record is still id 5, since neither the edit nor the cancelled one moved the
        // selection.
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count(QStringLiteral("select count(*) from rs_yg where id=5")), 0);
        // Deleting the last of five rows leaves row 5 empty, so the selection moves to row 4 and
        // the fields follow it.
        QCOMPARE(w->GD1->CurrentRow(), 4);
        QCOMPARE(w->txtGH->text(), w->GD1->CellAt(4, 2));
    }

    // The checks of a new employee, in their order, each with its message
    // and the focus on its field; nothing is written.
    void employeeChecks_data()
    {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A number and a name are all a new employee needs. The rows that test later fields add
        // one overlong value to this pair.
        const Inputs ok{{"txtGH", "C01"}, {"TXTXM", "孙九"}};
        QTest::newRow("no staff number") << Inputs{{"TXTXM", "孙九"}} << "工号不能为空!" << "txtGH";
        QTest::newRow("blank staff number") << Inputs{{"txtGH", "   "}, {"TXTXM", "孙九"}} << "工号不能为空!" << "txtGH";
        // Two faults at once fix the order: the 11-character number is too long, yet the missing
        // name is reported, so the empty checks run before the length checks.
        QTest::newRow("no name before a long number") << Inputs{{"txtGH", "12345678901"}} << "姓名不能为空!" << "TXTXM";
        QTest::newRow("11-byte number") << Inputs{{"txtGH", "12345678901"}, {"TXTXM", "孙九"}}
                                        << "工号不能超过 10 个字符!" << "txtGH";
        // A Chinese character counts as two towards a limit: 6 of them make 12, over the 10
        // allowed, although six ASCII characters would fit.
        QTest::newRow("6 Chinese characters of number") << Inputs{{"txtGH", "一二三四五六"}, {"TXTXM", "孙九"}}
                                                         << "工号不能超过 10 个字符!" << "txtGH";
        QTest::newRow("6 Chinese characters of name") << Inputs{{"txtGH", "C01"}, {"TXTXM", "一二三四五六"}}
                                                       << "姓名不能超过 10 个字符!" << "TXTXM";
        // 26 Chinese characters count as 52 against a limit of 50.
        QTest::newRow("long address") << Inputs(ok) + Inputs{{"TXTJTZZ", QString(26, QChar(0x8DEF))}}
                                      << "家庭住址不能超过 50 个字符!" << "TXTJTZZ";
        // 101 Chinese characters count as 202 against a limit of 200.
        QTest::newRow("long remark") << Inputs(ok) + Inputs{{"TXTBZ", QString(101, QChar(0x5907))}}
                                     << "备注不能超过 200 个字符!" << "TXTBZ";
        // A01 belongs to 李四. Both fields are well formed, so the search for a duplicate is the
        // check that answers.
        QTest::newRow("number in use") << Inputs{{"txtGH", "A01"}, {"TXTXM", "孙九"}} << "您输入的工号已经存在!"
                                       << "txtGH";
    }
    void employeeChecks()
    {
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk d;
        d.press(1);
        enterAll(d.w, inputs);
        d.press(5);
        // Exactly one message is expected: the first check that fails ends the save, and later
        // ones do not run.
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.focus()->objectName(), focus);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.count(QStringLiteral("select count(*) from rs_yg")), 4);
    }

    // Hostile texts pasted into a new employee: stored as they stand when
    // they fit, refused with the field's message when they do not.
    void hostileTexts_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        // One code point of four UTF-8 bytes, which QString holds as two UTF-16 units, so a limit
        // that counted it as a single character would let too many in.
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        // Only the apostrophe is dropped. The percent sign, underscore, backslash and double
        // quotes must come back from the database unchanged.
        QTest::newRow("quotes, wildcards and a backslash")
            << "TXTBZ" << "50% a_b \\ \"引号\" O'Neil" << "bz" << "50% a_b \\ \"引号\" ONeil" << "";
        // The bell and tab characters vanish without a message, and the letters around them close
        // up.
        QTest::newRow("control characters") << "TXTBZ" << QStringLiteral("甲\u0007乙\t丙") << "bz" << "甲乙丙" << "";
        QTest::newRow("two emoji fit the name") << "TXTXM" << smile + smile << "xm" << smile + smile << "";
        // Two emoji fit the limit of 10 and three do not, so one counts as 4 or 5 towards it. The
        // stored text is not used in a row that has a message.
        QTest::newRow("three emoji do not") << "TXTXM" << smile + smile + smile << "xm" << ""
                                            << "姓名不能超过 10 个字符!";
        // ASCII counts one each, so this text is over the limit by a single character. It is
        // refused at save and not cut.
        QTest::newRow("remark past its limit") << "TXTBZ" << QString(201, u'a') << "bz" << ""
                                               << "备注不能超过 200 个字符!";
        // An x that is not the 18th character is dropped. The eight digits left are accepted, so a
        // short identity number is no error.
        QTest::newRow("letters in an identity card") << "TXTSFZ" << "1101x0119" << "sfz" << "11010119" << "";
        QTest::newRow("identity card ending in x") << "TXTSFZ" << "11010519900307002x" << "sfz"
                                                   << "11010519900307002X" << "";
        // The letter a is removed first, which leaves 17 digits before the x. That makes the x the
        // 18th character, and it is kept as a capital.
        QTest::newRow("identity card with a letter, ending in x")
            << "TXTSFZ" << "1101a0519900307002x" << "sfz" << "11010519900307002X" << "";
        // The postcode box holds six characters, so the seventh is cut on entry and no message is
        // needed at save.
        QTest::newRow("postcode past its box") << "TXTYZBM" << "1234567" << "yzbm" << "123456" << "";
        // Here the box accepts all eleven digits, and the column's limit of 10 is enforced when
        // the record is saved.
        QTest::newRow("contract term past its column") << "years" << "12345678901" << "years" << ""
                                                       << "合同时间不能超过 10 个字符!";
    }
    void hostileTexts()
    {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        Desk d;
        d.press(1);
        // The two required fields are filled first, so the pasted text alone decides the result.
        // In the rows that test the name, the paste replaces this one.
        enterAll(d.w, {{"txtGH", "H01"}, {"TXTXM", "孙九"}});
        QWidget *field = d.w->findChild<QWidget *>(box);
        QVERIFY(field);
        paste(field, pasted);
        d.press(5);
        if (!message.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{message});
            // A refused text leaves the focus on its own field, ready to be corrected.
            QCOMPARE(d.focus(), field);
            QCOMPARE(d.buttons(), kEditing);
            QCOMPARE(d.count(QStringLiteral("select count(*) from rs_yg")), 4);
            return;
        }
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.text(QStringLiteral("select %1 from rs_yg where gh='H01'").arg(column)), stored);
        // The same index + 1 rule as in the load test turns a column name into its grid column.
        const int gridColumn = QString::fromLatin1(kEmployeeColumns).split(u',').indexOf(column) + 1;
        QCOMPARE(d.w->GD1->CellAt(d.w->GD1->CurrentRow(), gridColumn), stored);
    }

    // Editing: an unchanged staff number is the employee's own; another
    // employee's is refused.
    void editingKeepsNumbersUnique()
    {
        Desk d;
        // B20 is named by no training record or position change, so uniqueness is the one rule
        // that can refuse this edit.
        d.clickRow(0, d.rowOf(0, 2, QStringLiteral("B20")));
        d.press(2);
        // The staff number is left as it is. The search for a duplicate has to leave out the
        // record being edited, or no employee could be saved again.
        enterAll(d.w, {{"TXTZW", "经理"}});
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text(QStringLiteral("select zw from rs_yg where gh='B20'")), QStringLiteral("经理"));
        d.boxes.clear();
        d.press(2);
        enterAll(d.w, {{"txtGH", "0102"}});
        d.press(5);
        // The modify question does not appear: the duplicate is found before the user is asked to
        // confirm.
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您输入的工号已经存在!")});
        QCOMPARE(d.buttons(), kEditing);
    }

    // A staff number that training records or position changes use is
    // neither deleted nor changed; the messages name what uses it.
    void staffNumberInUse_data()
    {
        QTest::addColumn<QString>("gh");
        QTest::addColumn<QString>("what");
        QTest::newRow("training") << "001" << "培训记录";
        QTest::newRow("position changes") << "A01" << "岗位变动记录";
        QTest::newRow("both") << "B20" << "培训和岗位变动记录";
    }
    void staffNumberInUse()
    {
        QFETCH(QString, gh);
        QFETCH(QString, what);
        // The standard data already has 001 in training and A01 in position changes. The two
        // records added here make B20 the number that both use.
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            addTraining(db, 3, QStringLiteral("B20"));
            addChange(db, 2, QStringLiteral("B20"));
        });
        frmxzrs *w = d.w;
        // Numbers and names are joined and sorted into one text, so any renumbering, renaming or
        // loss shows in a single comparison.
        const QString before = d.db.sortedTexts(QStringLiteral("select gh || xm from rs_yg")).join(u',');
        d.clickRow(0, d.rowOf(0, 2, gh));
        d.press(3);
        // The question comes first and the refusal after it. The message has %1 twice, and one arg
        // call fills both places.
        QCOMPARE(d.boxes.texts(), (QStringList{kDeleteQuestion, QStringLiteral("已有与此工号对应的%1，请先删除对应%1！").arg(what)}));
        // Four employees and the heading row: the refused delete took nothing out of the grid.
        QCOMPARE(w->GD1->RowCount(), 5);

        d.boxes.clear();
        d.press(2);
        // Number and name are changed together, to see what the refusal does to each of them.
        enterAll(w, {{"txtGH", "Z99"}, {"TXTXM", "新名字"}});
        d.press(5);
        QCOMPARE(d.boxes.texts(),
                 (QStringList{kModifyQuestion,
                              QStringLiteral("已有与此工号对应的%1，不能改动工号（除非先删除对应%1）！").arg(what)}));
        // Only the number is put back. The new name stays in its box, so the user can save again
        // without typing it a second time.
        QCOMPARE(w->txtGH->text(), gh);
        QCOMPARE(w->TXTXM->text(), QStringLiteral("新名字"));
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.db.sortedTexts(QStringLiteral("select gh || xm from rs_yg")).join(u','), before);

        // The name alone may change.
        d.boxes.clear();
        // The number is its old one again, so the same save now goes through.
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text(QStringLiteral("select xm from rs_yg where gh=?"), {gh}), QStringLiteral("新名字"));
    }

    // Another desk changed the employee since it was shown: the edit is
    // refused as everywhere else, and nothing is written.
    void anotherDesksChangeIsNotUndone()
    {
        Desk d;
        d.press(2);
        enterAll(d.w, {{"TXTZW", "本机的职务"}});
        // The change goes straight to the database, after edit mode began and before the save, so
        // the grid still holds the old values.
        d.db.exec(QStringLiteral("update rs_yg set zw='别处的职务' where id=?"), {d.w->GD1->CellAt(1, 1).toInt()});
        d.press(5);
        // The conflict is found when the record is written, which is why the user has already
        // confirmed.
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, DataWindow::kRowVanished}));
        // The other desk's value must survive. The input stays in the fields, since the window is
        // still in edit mode.
        QCOMPARE(d.text(QStringLiteral("select zw from rs_yg where id=?"), {d.w->GD1->CellAt(1, 1).toInt()}),
                 QStringLiteral("别处的职务"));
        QCOMPARE(d.buttons(), kEditing);
    }

    // The new id is taken when the record is saved: a record another desk
    // added while this one typed keeps its id, and this one takes the next.
    void theNewIdIsTakenAtSave_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("id");
        // The table holds ids 1 to 4 and the other desk takes 5, so this desk must get 6. An id
        // reserved when add was pressed would collide with it.
        QTest::newRow("employee") << 0 << Inputs{{"txtGH", "N01"}, {"TXTXM", "新人"}}
                                  << "insert into rs_yg (id,gh,xm) values (5,'N02','别处')" << 6;
        // Training holds ids 1 and 2, the other desk takes 3, and 4 is left for this one.
        QTest::newRow("training") << 1 << Inputs{{"txtGH1", "001"}}
                                  << "insert into rs_px (ID,GH) values (3,'001')" << 4;
        // There is one position change, the other desk takes id 2, and this one gets 3.
        QTest::newRow("position change") << 2 << Inputs{{"txtGH2", "001"}}
                                         << "insert into rs_gb (ID,GH) values (2,'001')" << 3;
    }
    void theNewIdIsTakenAtSave()
    {
        QFETCH(int, tab);
        QFETCH(Inputs, inputs);
        QFETCH(QString, other);
        QFETCH(int, id);
        Desk d;
        d.clickTab(tab);
        d.press(1);
        enterAll(d.w, inputs);
        // The other desk's record arrives after the typing and before the save, the interval this
        // test is about.
        d.db.exec(other);
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        platform::Grid *g = d.grid(tab);
        QCOMPARE(g->CellAt(g->CurrentRow(), 1).toInt(), id);
        // Reads the number back under the new id, to show that the id belongs to this desk's
        // record and not to the other's. The first input pair must be the staff number for this.
        QCOMPARE(d.text(QStringLiteral("select %1 from %2 where %3=?")
                            .arg(tab == 0 ? "gh" : "GH", tab == 0 ? "rs_yg" : tab == 1 ? "rs_px" : "rs_gb",
                                 tab == 0 ? "id" : "ID"),
                        {id}),
                 inputs.first().second);
    }

    // Another desk saved the same new staff number between this desk's
    // check and its write: the database's unique key refuses the second,
    // which gets the check's own message and stays in add or edit mode.
    void twoDesksSaveTheSameStaffNumber_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("added") << 1;
        QTest::newRow("renumbered") << 2;
    }
    void twoDesksSaveTheSameStaffNumber()
    {
        QFETCH(int, button);
        Desk d;
        // No record names 0102, so the renumbering is not stopped by the rule for numbers in use.
        // For the add the row does not matter.
        d.clickRow(0, d.rowOf(0, 2, QStringLiteral("0102")));
        d.press(button);
        enterAll(d.w, {{"txtGH", "R01"}, {"TXTXM", "本机"}});
        // The steps of a save are called one by one, because pressing the button would leave no
        // moment between check and write. The result 1 means the input passed.
        QCOMPARE(d.w->Check_input(0), 1);
        // R01 is free when the check runs and taken from here on. Id 9 is clear of the next id
        // this desk would use.
        addEmployee(d.db, 9, QStringLiteral("R01"), QStringLiteral("别处"), QStringLiteral("办公室"));
        // The write must report failure by returning false. Called directly it asks nothing, so
        // the one message expected below is the duplicate's.
        QVERIFY(button == 1 ? !d.w->Add_record(0) : !d.w->Modify_record(0));
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您输入的工号已经存在!")});
        QCOMPARE(d.text(QStringLiteral("select xm from rs_yg where gh='R01'")), QStringLiteral("别处"));
        // A refused renumbering must leave the old number in place and not lose the employee.
        QCOMPARE(d.count(QStringLiteral("select count(*) from rs_yg where gh='0102'")), 1);
        // The grid is not reloaded after the refusal, so the other desk's R01 is not among its
        // rows.
        QCOMPARE(d.w->GD1->RowCount(), 5);
        QCOMPARE(d.buttons(), kEditing);
    }

    // A training record or position change another desk changed or
    // deleted since it was shown is not saved over.
    void anotherDesksChangeOfANamingRecord_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("other");
        QTest::newRow("training changed") << 1 << "update rs_px set PXNR='别处' where ID=1";
        // A deleted record and a changed one are told apart by nothing the user sees: both give
        // the same message.
        QTest::newRow("training deleted") << 1 << "delete from rs_px where ID=1";
        QTest::newRow("position change changed") << 2 << "update rs_gb set YZW='别处' where ID=1";
        QTest::newRow("position change deleted") << 2 << "delete from rs_gb where ID=1";
    }
    void anotherDesksChangeOfANamingRecord()
    {
        QFETCH(int, tab);
        QFETCH(QString, other);
        Desk d;
        d.clickTab(tab);
        // The row is looked up by its hidden id, because the statement of the other desk changes
        // or deletes ID 1.
        d.clickRow(tab, d.rowOf(tab, 1, QStringLiteral("1")));
        d.press(2);
        // The remark is a field the other desk does not touch. The save must be refused all the
        // same and not merged.
        enterAll(d.w, {{tab == 1 ? "txtBZ1" : "txtBZ2", "本机的备注"}});
        d.db.exec(other);
        d.press(5);
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, DataWindow::kRowVanished}));
        QCOMPARE(d.buttons(), kEditing);
        // The remark must be in no record at all, which also rules out that a deleted record was
        // written back as a new one.
        QCOMPARE(d.count(QStringLiteral("select count(*) from %1 where BZ=?").arg(tab == 1 ? "rs_px" : "rs_gb"),
                         {QStringLiteral("本机的备注")}),
                 0);
    }

    // Another desk acts while this one answers its question: the staff
    // number is looked at again when the record is written, so no record is
    // left naming nobody and no number in use goes.
    void anotherDeskActsDuringTheQuestion_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("button");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("message");
        // The check column holds a query on the record at stake, and the unchanged column the
        // value it must still give at the end.
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("unchanged");
        // B20 exists when the input is checked and is gone when the record is written, so the
        // check has to be repeated at that point.
        QTest::newRow("training names an employee deleted meanwhile")
            << 1 << 2 << Inputs{{"txtGH1", "B20"}} << "delete from rs_yg where gh='B20'" << kNoSuchNumber
            << "select GH from rs_px where ID=1" << "001";
        QTest::newRow("position change names an employee deleted meanwhile")
            << 2 << 2 << Inputs{{"txtGH2", "B20"}} << "delete from rs_yg where gh='B20'"
            << "没有此工号信息,请检查后从新输入!" << "select GH from rs_gb where ID=1" << "A01";
        // Nothing names B20 when the edit starts. The training record arrives while the question
        // is open, and the rule for numbers in use must still see it.
        QTest::newRow("employee renumbered as a training record names it")
            << 0 << 2 << Inputs{{"txtGH", "B21"}} << "insert into rs_px (ID,GH) values (9,'B20')"
            << "已有与此工号对应的培训记录，不能改动工号（除非先删除对应培训记录）！"
            << "select count(*) from rs_yg where gh='B20'" << "1";
        QTest::newRow("employee deleted as a position change names it")
            << 0 << 3 << Inputs{} << "insert into rs_gb (ID,GH) values (9,'B20')"
            << "已有与此工号对应的岗位变动记录，请先删除对应岗位变动记录！"
            << "select count(*) from rs_yg where gh='B20'" << "1";
    }
    void anotherDeskActsDuringTheQuestion()
    {
        QFETCH(int, tab);
        QFETCH(int, button);
        QFETCH(Inputs, inputs);
        QFETCH(QString, other);
        QFETCH(QString, message);
        QFETCH(QString, check);
        QFETCH(QString, unchanged);
        Desk d;
        d.clickTab(tab);
        // On tabs 1 and 2 the first row is the record with ID 1, the one the check queries read.
        d.clickRow(tab, tab == 0 ? d.rowOf(0, 2, QStringLiteral("B20")) : 1);
        QStringList shown;
        // The hook stands in for the desk's usual recorder, so the texts are collected in shown
        // and not in d.boxes.
        platform::setMsgBoxHook([&](const platform::MsgBoxCall &call) {
            shown << call.text;
            // The other desk's statement runs while the question is open, before its answer is
            // returned. Every earlier check has passed by then.
            if (call.text == kModifyQuestion || call.text == kDeleteQuestion)
                d.db.exec(other);
            return int(platform::vbOK);
        });
        if (button == 2) {
            d.press(2);
            enterAll(d.w, inputs);
            d.press(5);
        } else {
            d.press(3);
        }
        // The user's OK is followed by a refusal, so the second look takes place after the answer.
        QCOMPARE(shown, (QStringList{button == 2 ? kModifyQuestion : kDeleteQuestion, message}));
        QCOMPARE(d.text(check), unchanged);
        // A refused edit keeps the input open for correction, while a refused delete goes back to
        // viewing.
        QCOMPARE(d.buttons(), button == 2 ? kEditing : kViewRows);
        // The grid keeps its rows: four employees, two training records, one change.
        QCOMPARE(d.grid(tab)->RowCount(), tab == 0 ? 5 : tab == 1 ? 3 : 2);
    }

    // A training record and a position change: added for an existing staff
    // number (the name found at save), changed, deleted.
    void namingRecordCycle_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("stored");
        // The number has blanks to trim, and the emptied cost must be stored as 0. In standard SQL
        // a NULL in any joined column makes the whole text NULL, so the query also shows that
        // empty fields are not stored as NULL.
        QTest::newRow("training") << 1
                                  << Inputs{{"txtGH1", " 0102 "}, {"txtPXSJQJ", "三月"}, {"txtPXNR", "消防"},
                                            {"txtPXDX", "保安"}, {"cmbPXFS", "外部培训"}, {"txtPXFY", ""},
                                            {"txtBZ1", " 备注 "}}
                                  << "select GH||'|'||PXSJQJ||'|'||PXNR||'|'||PXDX||'|'||PXFS||'|'||PXFY||'|'||BZ "
                                     "from rs_px where ID=3"
                                  << QStringList{"0102", "王五", "三月", "消防", "保安", "外部培训", "0", "备注"};
        // The new position is left out and must be stored as an empty text between two separators.
        QTest::newRow("position change") << 2
                                         << Inputs{{"txtGH2", "0102"}, {"DTPBDRQ", "2003-03-05"}, {"cmbYBM", "办公室"},
                                                   {"txtYZW", "文员"}, {"cmbXBM", "办公室"}, {"txtBZ2", " 调岗 "}}
                                         << "select GH||'|'||BDRQ||'|'||YBM||'|'||YZW||'|'||XBM||'|'||XZW||'|'||BZ "
                                            "from rs_gb where ID=2"
                                         << QStringList{"0102", "王五", "2003-03-05", "办公室", "文员", "办公室", "", "调岗"};
    }
    void namingRecordCycle()
    {
        QFETCH(int, tab);
        QFETCH(Inputs, inputs);
        QFETCH(QString, table);
        QFETCH(QStringList, stored);
        Desk d;
        frmxzrs *w = d.w;
        d.clickTab(tab);
        d.press(1);
        QCOMPARE(d.focus(), tab == 1 ? w->txtGH1 : w->txtGH2);
        // The name box stays locked in add mode, since the name follows from the number.
        QVERIFY(!(tab == 1 ? w->txtXM1 : w->txtXM2)->isEnabled());
        if (tab == 1)
            QCOMPARE(w->txtPXFY->text(), QStringLiteral("0"));
        enterAll(w, inputs);
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // The expected list follows the grid's columns, which have the name in second place. The
        // table has no such column, so it is taken out for the query.
        QStringList expected = stored;
        expected.removeAt(1); // the name is shown, not stored
        QCOMPARE(d.text(table), expected.join(u'|'));
        const int row = d.grid(tab)->RowCount() - 1;
        QCOMPARE(d.grid(tab)->CurrentRow(), row);
        // Columns 2 to 9 match entries 0 to 7 of the list. Column 1, the id, is fixed by the query
        // above.
        for (int c = 2; c <= 9; ++c)
            QCOMPARE(d.grid(tab)->CellAt(row, c), stored[c - 2]);
        QCOMPARE(d.buttons(), kViewRows);
        if (tab == 1)
            QCOMPARE(w->txtPXFY->text(), QStringLiteral("0"));

        // Another existing staff number: the name follows at save.
        d.press(2);
        // The number is typed without Enter, so the name is not looked up while typing and has to
        // be found by the save.
        enterAll(w, {{tab == 1 ? "txtGH1" : "txtGH2", "B20"}});
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.grid(tab)->CellAt(row, 3), QStringLiteral("赵六"));
        QCOMPARE(d.text(QStringLiteral("select GH from %1 where ID=?").arg(tab == 1 ? "rs_px" : "rs_gb"),
                        {d.grid(tab)->CellAt(row, 1).toInt()}),
                 QStringLiteral("B20"));

        d.boxes.clear();
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        // Here row is the last data row before the delete. With one row less, RowCount, which
        // includes the heading, equals it: for training it goes from 4 to 3, and 2 records remain.
        QCOMPARE(d.grid(tab)->RowCount(), row);
        QCOMPARE(d.count(QStringLiteral("select count(*) from %1").arg(tab == 1 ? "rs_px" : "rs_gb")), row - 1);
    }

    // The checks of the two tabs that name an employee, in order.
    void namingRecordChecks_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Blanks alone count as an empty number.
        QTest::newRow("training, no number") << 1 << Inputs{{"txtGH1", "  "}} << "工号不能为空!" << "txtGH1";
        // The number has 11 characters, but the answer is that nobody has it: on this tab
        // existence is checked, and length is not what is reported.
        QTest::newRow("training, unknown 11 characters") << 1 << Inputs{{"txtGH1", "12345678901"}} << kNoSuchNumber
                                                         << "txtGH1";
        // 51 Chinese characters count as 102 against a limit of 100.
        QTest::newRow("training, content of 51 characters")
            << 1 << Inputs{{"txtGH1", "001"}, {"txtPXNR", QString(51, QChar(0x5B66))}} << "培训内容不能超过 100 个字符!"
            << "txtPXNR";
        QTest::newRow("position, no number") << 2 << Inputs{} << "工号不能为空!" << "txtGH2";
        QTest::newRow("position, unknown number") << 2 << Inputs{{"txtGH2", "Q1"}}
                                                  << "没有此工号信息,请检查后从新输入!" << "txtGH2";
        // 11 Chinese characters count as 22 against a limit of 20.
        QTest::newRow("position, former position of 11 characters")
            << 2 << Inputs{{"txtGH2", "001"}, {"txtYZW", QString(11, QChar(0x804C))}} << "原职务不能超过 20 个字符!"
            << "txtYZW";
    }
    void namingRecordChecks()
    {
        QFETCH(int, tab);
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk d;
        d.clickTab(tab);
        d.press(1);
        enterAll(d.w, inputs);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.focus()->objectName(), focus);
        QCOMPARE(d.buttons(), kEditing);
        // The standard data has two training records and one position change, so the sum is 3 as
        // long as neither tab wrote anything.
        QCOMPARE(d.count(QStringLiteral("select count(*) from rs_px")) + d.count(QStringLiteral("select count(*) from rs_gb")),
                 3);
    }

    // Enter in a staff-number box looks the name up and moves on.
    void enterLooksUpTheName_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("gh");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("movedOn");
        for (int tab : {1, 2}) {
            // The blanks around the number are ignored in the lookup.
            QTest::addRow("tab %d, known", tab) << tab << " A01 " << QStringList{} << "李四" << true;
            // An empty number gives a reminder but does not hold the user: the focus still moves
            // on, and saving is what refuses it.
            QTest::addRow("tab %d, empty", tab) << tab << "" << QStringList{"请输入工号"} << "" << true;
            // A0 is the start of A01 and must not match, so the lookup is for the whole number. An
            // unknown number keeps the focus in its box.
            QTest::addRow("tab %d, unknown", tab) << tab << "A0" << QStringList{kNoSuchNumber} << "" << false;
        }
    }
    void enterLooksUpTheName()
    {
        QFETCH(int, tab);
        QFETCH(QString, gh);
        QFETCH(QStringList, messages);
        QFETCH(QString, name);
        QFETCH(bool, movedOn);
        Desk d;
        d.clickTab(tab);
        d.press(1);
        QLineEdit *number = tab == 1 ? d.w->txtGH1 : d.w->txtGH2;
        retype(number, gh);
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(d.boxes.texts(), messages);
        QCOMPARE((tab == 1 ? d.w->txtXM1 : d.w->txtXM2)->text(), name);
        // The test asks only whether the focus left the box, as the next field differs between the
        // two tabs.
        QCOMPARE(d.focus() != number, movedOn);
    }

    // What the key filters let into the boxes.
    void keyFilters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The X would be the sixth character and is refused there, as is the apostrophe. The
        // digits after them still go in.
        QTest::newRow("identity card digits only") << "TXTSFZ" << "11010X19'8" << "11010198";
        QTest::newRow("identity card 18 characters") << "TXTSFZ" << "1234567890123456789" << "123456789012345678";
        QTest::newRow("identity card ending in x") << "TXTSFZ" << "11010519900307002x" << "11010519900307002X";
        QTest::newRow("identity card ending in X") << "TXTSFZ" << "11010519900307002X" << "11010519900307002X";
        // The first x is refused as the sixth character. The last one comes after 17 accepted
        // digits, so it is the 18th and goes in.
        QTest::newRow("identity card x only as the 18th")
            << "TXTSFZ" << "11010x519900307002X" << "11010519900307002X";
        // The refused Y takes no place, so the x after it is still the 18th character.
        QTest::newRow("identity card other letter as the 18th")
            << "TXTSFZ" << "11010519900307002Yx" << "11010519900307002X";
        // The a is refused and the first six digits fill the box, so the last 1 has no room.
        QTest::newRow("postcode 6 digits") << "TXTYZBM" << "1a000011" << "100001";
        // The second point is refused. The next 5 is the second decimal, and the last one would be
        // a third.
        QTest::newRow("contract term two decimals") << "years" << "2.5.55" << "2.55";
        QTest::newRow("name without apostrophe") << "TXTXM" << "O'Neil" << "ONeil";
        // Typing 女 does not pick it from the list, which keeps the 男 that add mode set.
        QTest::newRow("sex chosen only") << "CMBXB" << "女x" << "男";
        QTest::newRow("search box without apostrophe") << "Cgh" << "a'b" << "ab";
    }
    void keyFilters()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Desk d;
        // The employee boxes are locked in view mode, so add mode is needed to type into them.
        d.press(1);
        QWidget *field = d.w->findChild<QWidget *>(box);
        QVERIFY(field);
        field->setFocus();
        // The text is typed key by key, so the filter decides on each character with the text
        // before it already in the box.
        typeText(field, typed);
        QCOMPARE(pelora::controlText(field), shown);
    }

    // An identity number's X is its 18th and last character wherever the
    // caret or a drop puts it: before another character it is refused with
    // a beep, and no digit goes in after it.
    void identityCardXStandsLast()
    {
        Desk d;
        d.press(1);
        enterAll(d.w, {{"txtGH", "H01"}, {"TXTXM", "孙九"}});
        QLineEdit *box = d.w->TXTSFZ;
        // The beeps are counted from here, so each refusal below can be matched with exactly one
        // more.
        const int beeps = d.program.beeps;
        // The whole number arrives in one drop, ends in its x as the 18th character, and so goes
        // in without a beep.
        testsupport::enterIntoZeroBox(box, QStringLiteral("drop"), QStringLiteral("11010519900307002x"));
        QCOMPARE(box->text(), QStringLiteral("11010519900307002X"));
        QCOMPARE(d.program.beeps, beeps);

        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        // This takes off the X and leaves the 17 digits, so there is room for one more character.
        QTest::keyClick(box, Qt::Key_Backspace);
        testsupport::enterIntoZeroBox(box, QStringLiteral("drop"), QStringLiteral("x")); // at the start
        QCOMPARE(box->text(), QStringLiteral("11010519900307002"));
        QCOMPARE(d.program.beeps, beeps + 1);

        QTest::keyClick(box, Qt::Key_End);
        typeText(box, QStringLiteral("8"));
        // The caret is now between the 17th and the 18th character.
        QTest::keyClick(box, Qt::Key_Left);
        typeText(box, QStringLiteral("x")); // 18th, but the 8 would follow it
        QCOMPARE(box->text(), QStringLiteral("110105199003070028"));
        QCOMPARE(d.program.beeps, beeps + 2);

        // With the 8 gone, the x typed at the end is the 18th character and the last, so it is
        // accepted.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Backspace);
        typeText(box, QStringLiteral("x"));
        QCOMPARE(box->text(), QStringLiteral("11010519900307002X"));
        QTest::keyClick(box, Qt::Key_Home);
        // Removing the first digit leaves 17 characters ending in X, so the length alone would
        // allow another one.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_End);
        // The digit would stand after the X, so it is refused although there is room for it.
        typeText(box, QStringLiteral("5"));
        QCOMPARE(box->text(), QStringLiteral("1010519900307002X"));
        QCOMPARE(d.program.beeps, beeps + 3);
        QTest::keyClick(box, Qt::Key_Home);
        // The same free place may be filled in front: the X moves back to 18th and stays last.
        typeText(box, QStringLiteral("1"));
        QCOMPARE(box->text(), QStringLiteral("11010519900307002X"));
        QCOMPARE(d.program.beeps, beeps + 3);

        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.text(QStringLiteral("select sfz from rs_yg where gh='H01'")), QStringLiteral("11010519900307002X"));
        QCOMPARE(d.w->GD1->CellAt(d.w->GD1->CurrentRow(), 7), QStringLiteral("11010519900307002X"));
    }

    // A choose-only list takes no key that would type: a character, Enter
    // and Backspace leave its text and the focus where they were.
    void chooseOnlyListsTakeNoKeys_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("list");
        for (const char *list : {"CMBXB", "CMBHYZK", "CMBWHCD", "CMBBM", "CMBHTLX"})
            QTest::newRow(list) << 0 << list;
        QTest::newRow("cmbPXFS") << 1 << "cmbPXFS";
        QTest::newRow("cmbYBM") << 2 << "cmbYBM";
        QTest::newRow("cmbXBM") << 2 << "cmbXBM";
    }
    void chooseOnlyListsTakeNoKeys()
    {
        QFETCH(int, tab);
        QFETCH(QString, list);
        Desk d;
        d.clickTab(tab);
        // Edit mode unlocks the list with the value of the current record in it, so a changed
        // choice would show.
        d.press(2);
        auto *box = d.w->findChild<QComboBox *>(list);
        QVERIFY(box);
        box->setFocus();
        const QString before = box->currentText();
        // 女 and 高 begin items of the sex and education lists. A plain combo box would jump to such
        // an item when its first letter is typed.
        typeText(box, QStringLiteral("x女高"));
        // Enter moves the focus on from other fields, and on these lists it must not.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace})
            QTest::keyClick(box, key);
        QCOMPARE(box->currentText(), before);
        QCOMPARE(d.focus(), box);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // The staff-number boxes of the training and position-change tabs take
    // any character, the apostrophe too; the number travels as a value.
    void staffNumberBoxesTakeAnyCharacter_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("training") << 1;
        QTest::newRow("position changes") << 2;
    }
    void staffNumberBoxesTakeAnyCharacter()
    {
        QFETCH(int, tab);
        Desk d;
        d.clickTab(tab);
        d.press(1);
        QLineEdit *number = tab == 1 ? d.w->txtGH1 : d.w->txtGH2;
        // The name and search boxes drop the apostrophe, and these boxes must keep it.
        retype(number, QStringLiteral("A'1%"));
        QCOMPARE(number->text(), QStringLiteral("A'1%"));
        QTest::keyClick(number, Qt::Key_Return);
        // The ordinary answer for an unknown number shows that the lookup ran to its end. An
        // apostrophe spliced into the statement would have broken it.
        QCOMPARE(d.boxes.texts(), QStringList{kNoSuchNumber});
        QCOMPARE(d.focus(), number);
    }

    // The training cost takes digits and one decimal point with two decimals, in a box of eight
    // places.
    void keyFiltersOfTheCost()
    {
        Desk d;
        d.clickTab(1);
        d.press(1);
        // Traced by key: 12 goes in, a is refused, then the point and 3, the second point is
        // refused, 4 is the second decimal, and 5 and 6 are refused.
        retype(d.w->txtPXFY, QStringLiteral("12a.3.456"));
        QCOMPARE(d.w->txtPXFY->text(), QStringLiteral("12.34"));
        // The ninth digit finds the box full.
        retype(d.w->txtPXFY, QStringLiteral("123456789"));
        QCOMPARE(d.w->txtPXFY->text(), QStringLiteral("12345678"));
        QVERIFY(d.program.beeps > 0);
    }

    // The staff search as a table of criteria: staff numbers found, in
    // staff-number order.
    void staffSearch_data()
    {
        QTest::addColumn<QString>("gh");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QStringList>("found");
        // A name of blanks is the same as no name. The expected order is by staff number, where
        // digits come before letters, so 0102 stands before A01 although it was added later.
        QTest::newRow("no criteria") << "" << "  " << "" << QStringList{"001", "0102", "A01", "B20"};
        QTest::newRow("cancel is no criterion") << "cancel" << "" << "" << QStringList{"001", "0102", "A01", "B20"};
        QTest::newRow("number contains 01") << "01" << "" << "" << QStringList{"001", "0102", "A01"};
        QTest::newRow("name contains") << "" << "李" << "" << QStringList{"A01"};
        QTest::newRow("department equals") << "" << "" << "办公室" << QStringList{"001", "0102"};
        // The department has to match whole, unlike the number and the name, which match on a
        // part.
        QTest::newRow("department typed partly") << "" << "" << "办公" << QStringList{};
        // The criteria are joined with and: 01 alone finds three employees, and one of them is in
        // this department.
        QTest::newRow("number and department") << "01" << "" << "工程部" << QStringList{"A01"};
        // The underscore stands for any one character, so 0_1 matches 001. In 0102 no 0 has a 1
        // two places after it.
        QTest::newRow("wildcard kept") << "0_1" << "" << "" << QStringList{"001"};
        QTest::newRow("letter case ignored") << "a0" << "" << "" << QStringList{"A01"};
        // The box drops the apostrophe, so the search is for B2.
        QTest::newRow("apostrophe dropped") << "B'2" << "" << "" << QStringList{"B20"};
        QTest::newRow("percent kept") << "%" << "" << "" << QStringList{"001", "0102", "A01", "B20"};
        // The backslash must neither escape the wildcard that follows it nor cause an error. It is
        // searched for as a character and found nowhere.
        QTest::newRow("backslash is itself") << "\\" << "" << "" << QStringList{};
        QTest::newRow("quote in a name") << "" << "\"" << "" << QStringList{};
    }
    void staffSearch()
    {
        QFETCH(QString, gh);
        QFETCH(QString, name);
        QFETCH(QString, department);
        QFETCH(QStringList, found);
        Desk d;
        d.search(gh, name, department);
        QCOMPARE(d.column(0, 2), found);
        // A search without a result leaves the window as an empty register does: fields cleared to
        // their defaults and only add usable.
        if (found.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{kNothingFound});
            QCOMPARE(d.buttons(), kViewNoRows);
            QVERIFY(d.w->txtGH->text().isEmpty());
            QCOMPARE(d.w->CMBXB->currentText(), QStringLiteral("男"));
            QCOMPARE(d.w->DTPCSRQ->date(), QDate::currentDate());
        } else {
            QVERIFY(d.boxes.calls.isEmpty());
            // A search that finds someone turns on button 8, printing, which is off when the
            // window opens.
            QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
            QCOMPARE(d.w->GD1->CurrentRow(), 1);
            QCOMPARE(d.w->txtGH->text(), found.first());
            QCOMPARE(d.w->TXTXM->text(), d.w->GD1->CellAt(1, 3));
        }
    }

    // Enter in a search box moves on and does not search.
    void enterInASearchBoxMovesOn()
    {
        Desk d;
        // A search for B would leave a single employee, so the full grid at the end shows that
        // none was run.
        retype(d.w->Cgh, QStringLiteral("B"));
        QTest::keyClick(d.w->Cgh, Qt::Key_Return);
        QCOMPARE(d.focus(), d.w->Cxm);
        QTest::keyClick(d.w->Cxm, Qt::Key_Return);
        QCOMPARE(d.focus(), d.w->Cbm);
        QCOMPARE(d.w->GD1->RowCount(), 5);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // Keyboard alone: Tab visits each tab's fields in the form's order, the
    // employee tab's then the search panel and the grid (the search picture
    // is off while a record is added).
    void tabOrder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("employees") << 0
                                   << QStringList{"txtGH",   "TXTXM",    "CMBXB",   "DTPCSRQ", "TXTZZMM", "TXTSFZ",
                                                  "CMBHYZK", "CMBWHCD",  "TXTBYXX", "DTPBYRQ", "TXTJTZZ", "TXTJTDH",
                                                  "TXTYZBM", "TXTHKSZD", "CMBBM",   "TXTZW",   "TXTZC",   "DTPRZRQ",
                                                  "DTPZZRQ", "years",    "CMBHTLX", "TXTYGZDW", "TXTBZ",  "Cgh",
                                                  "Cxm",     "Cbm",      "GD1"};
        // The name box is missing from the list because it is locked, and a locked field takes no
        // Tab.
        QTest::newRow("training") << 1
                                  << QStringList{"txtGH1", "txtPXDX", "txtPXSJQJ", "cmbPXFS", "txtPXNR", "txtPXFY",
                                                 "txtBZ1", "GD2"};
        QTest::newRow("position changes") << 2
                                          << QStringList{"txtGH2", "DTPBDRQ", "cmbYBM", "txtYZW", "cmbXBM", "txtXZW",
                                                         "txtBZ2", "GD3"};
    }
    void tabOrder()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, order);
        Desk d;
        d.clickTab(tab);
        // The record fields take the focus in add mode only, so the walk starts from there.
        d.press(1);
        QCOMPARE(d.focus()->objectName(), order.first());
        QCOMPARE(tabOrderFrom(d.focus(), d.grid(tab)), order);
    }

    // Keyboard alone: from the grid, Tab reaches the toolbar; an employee is
    // added and saved without the mouse.
    void anEmployeeAddedByKeyboardAlone()
    {
        Desk d;
        // Tabs on until a toolbar button with the caption has the focus. The focus is tested
        // before each key, so a button that already has it is found at once, and the bound ends
        // the search if there is no such button.
        const auto tabToButton = [&](const QString &caption) {
            for (int guard = 0; guard < 80; ++guard) {
                auto *button = qobject_cast<QToolButton *>(d.focus());
                if (button && button->text() == caption)
                    return true;
                QTest::keyClick(d.focus(), Qt::Key_Tab);
            }
            return false;
        };
        d.w->GD1->setFocus();
        QVERIFY(tabToButton(QStringLiteral("添加")));
        QTest::keyClick(d.focus(), Qt::Key_Space);
        QCOMPARE(d.focus(), d.w->txtGH);
        typeText(d.w->txtGH, QStringLiteral("K01"));
        // Enter carries the focus to the name box, so the name is typed into whatever has the
        // focus.
        QTest::keyClick(d.w->txtGH, Qt::Key_Return);
        typeText(d.focus(), QStringLiteral("键盘"));
        QVERIFY(tabToButton(QStringLiteral("保存")));
        QTest::keyClick(d.focus(), Qt::Key_Space);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.text(QStringLiteral("select xm from rs_yg where gh='K01'")), QStringLiteral("键盘"));
        QCOMPARE(d.buttons(), kViewRows);
    }

    // The search picture is a keyboard user's button too: Enter in the last
    // search box reaches it, Space or Enter on it searches; while a record
    // is added it is passed over and takes no key.
    void searchPictureByKeyboard()
    {
        Desk d;
        frmxzrs *w = d.w;
        // The picture has no caption of its own, so this is the name a screen reader would read
        // out.
        QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(w->Image1);
        QVERIFY(picture);
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("查询"));
        retype(w->Cgh, QStringLiteral("B"));
        QTest::keyClick(w->Cbm, Qt::Key_Return);
        QCOMPARE(d.focus(), w->Image1);
        QTest::keyClick(w->Image1, Qt::Key_Space);
        QCOMPARE(d.column(0, 2), QStringList{"B20"});
        // The number is emptied, so the next search must bring back all four employees and thereby
        // show that Enter started it.
        retype(w->Cgh, QString());
        w->Image1->setFocus();
        QTest::keyClick(w->Image1, Qt::Key_Return);
        QCOMPARE(d.column(0, 2), (QStringList{"001", "0102", "A01", "B20"}));
        QVERIFY(d.boxes.calls.isEmpty());

        d.press(1);
        w->Cbm->setFocus();
        // In add mode the picture is disabled, so Tab goes from the last search box straight to
        // the grid.
        QTest::keyClick(w->Cbm, Qt::Key_Tab);
        QCOMPARE(d.focus(), w->GD1);
        // A search for this text would find nobody, empty the grid and show a message, so a search
        // that ran by mistake could not go unnoticed.
        retype(w->Cgh, QStringLiteral("none"));
        // The key is sent to the picture directly, without the focus, so it is the disabled state
        // itself that has to stop it.
        QTest::keyClick(w->Image1, Qt::Key_Return);
        QCOMPARE(d.w->GD1->RowCount(), 5);
        QVERIFY(d.boxes.calls.isEmpty());
        // Printing stays as the last search left it.
        QCOMPARE(d.buttons(), (QList<int>{5, 6, 8, 10}));
    }

    // A read-only user finds and prints, and changes nothing; a tab switch
    // disables printing again.
    void readOnlySearch()
    {
        Desk d({1, 2, 2});
        d.search(QStringLiteral("A"), QString(), QString());
        // The result turns printing on, while add, edit and delete stay off because level 1 does
        // not allow them.
        QCOMPARE(d.buttons(), (QList<int>{8, 10}));
        d.search(QStringLiteral("none"), QString(), QString());
        QCOMPARE(d.buttons(), kReadOnly);
        // A search for everyone turns printing on again, so that the tab switches below have
        // something to turn off.
        d.search(QString(), QString(), QString());
        d.clickTab(1);
        d.clickTab(0);
        QCOMPARE(d.buttons(), kReadOnly);
    }

    // The record card of the employee found, read back from its PDF.
    void recordCard_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("printedTerm");
        QTest::addColumn<QString>("printedBirth");
        QTest::newRow("term of 3 years") << "3" << "1970-01-02" << "3 年" << "1970-01-02";
        // A term left empty prints the bare unit. The date is stored in a shorter form and printed
        // with four, two and two digits.
        QTest::newRow("no term, a date of another form") << "" << "1970/1/2" << "年" << "1970-01-02";
        // A birth date that cannot be read as a date is printed as it stands.
        QTest::newRow("a date that is no date") << "3" << "不详" << "3 年" << "不详";
    }
    void recordCard()
    {
        QFETCH(QString, term);
        QFETCH(QString, birth);
        QFETCH(QString, printedTerm);
        QFETCH(QString, printedBirth);
        QTemporaryDir out;
        // The variable sends printing to the temporary folder. It is set before the window opens
        // and removed right after printing, so that it does not reach later tests.
        qputenv("PELORA_PRINT_DIR", out.path().toLocal8Bit());
        Desk d({2, 2, 2}, [&](const TestDatabase &db) {
            standardData(db);
            // The values go directly into the table, since the window's own fields would not
            // produce such dates.
            db.exec(QStringLiteral("update rs_yg set years=?, csrq=? where gh='A01'"), {term, birth});
            installTemplate(db);
        });
        // The search both makes A01 the current row and turns on the print button, which is off
        // before any search.
        d.search(QStringLiteral("A01"), QString(), QString());
        d.press(8);
        qunsetenv("PELORA_PRINT_DIR");
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
        const QStringList pages = printedPages(out.path());
        QCOMPARE(pages.size(), 1);
        const QString &card = pages.first();
        // The card's text is searched for each value and not for its place on the page. On failure
        // the message shows the missing value with the whole text read from the card.
        for (const QString &value : {QStringLiteral("A01"), QStringLiteral("李四"), QStringLiteral("女"), printedBirth,
                                     QStringLiteral("110101197001020011"), QStringLiteral("党员"), QStringLiteral("已婚"),
                                     QStringLiteral("大学/专科"), QStringLiteral("1992-07-01"), QStringLiteral("北京大学"),
                                     QStringLiteral("和平路8号"), QStringLiteral("6543210"), QStringLiteral("100001"),
                                     QStringLiteral("工程部"), QStringLiteral("主任"), QStringLiteral("工程师"),
                                     QStringLiteral("1998-03-01"), QStringLiteral("1998-06-01"),
                                     QStringLiteral("固定期限"), QStringLiteral("东方公司"), printedTerm})
            QVERIFY2(card.contains(value), qPrintable(value + u'\n' + card));
        // Another employee's values are not on it.
        QVERIFY(!card.contains(QStringLiteral("张三")));
    }

    // Esc closes the window, also while adding, and saves nothing.
    void escClosesWithoutSaving()
    {
        Desk d;
        d.press(1);
        enterAll(d.w, {{"txtGH", "E01"}, {"TXTXM", "关闭"}});
        QTest::keyClick(d.w->txtGH, Qt::Key_Escape);
        // The window may close and be deleted only once events are handled, so the check is
        // repeated for a while. The pointer is tested first because the window may already be
        // gone.
        QTRY_VERIFY(d.w.isNull() || !d.w->isVisible());
        QCOMPARE(d.count(QStringLiteral("select count(*) from rs_yg")), 4);
    }
};

// Supplies main with the application object the widgets need. The class is declared in a source
// file, so the moc output has to be included after it.
QTEST_MAIN(TstFrmXZRS)
#include "tst_frmxzrs.moc"
