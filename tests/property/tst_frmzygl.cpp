/*
 * Drives the property window through its widgets and compares the screen, the recorded message
 * boxes and the database after each action. A Desk joins these parts: it prepares a database,
 * signs a clerk in, opens the window from the main menu and offers helpers that click tabs, rows
 * and toolbar buttons. Slots whose names end in _data supply rows of input and expected outcome to
 * the slot of the same name, which runs once for each row. A case goes through the order the
 * window demands: choose a tab and row, start an add or edit, fill fields, then save or cancel.
 * Every case builds its own Desk, so ids and row counts can be stated as fixed numbers.
 */
#include "property/frmZYGL.h"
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

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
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

// Desk signs in under this name; which tabs and buttons work comes from the levels passed beside
// it.
const QString kClerk = QStringLiteral("物业员");
// Compared character for character with the recorded box, including the half-width exclamation
// mark at the end.
const QString kNothingFound = QStringLiteral("没有符合条件的房间信息!");
// Base colour expected of locked text and list fields. An unlocked field is expected to have the
// application palette's base colour instead.
const QColor kGrey(0xE0, 0xE0, 0xE0);

// Values for one row of fc_zy. With only an id and a name given, the default dates run in the
// order start, completion, move-in, so such a building can be edited and saved without being
// refused by the date checks.
struct Building {
    int id;
    QString name;
    // The three defaults are repeated as literals in other cases, such as QDate(2001, 3, 1) for
    // the start and QDate(2003, 9, 1) for the move-in. Changing one here means changing those too.
    QString kgrq = QStringLiteral("2001-03-01");
    QString jgrq = QStringLiteral("2003-06-30");
    QString rzrq = QStringLiteral("2003-09-01");
};

// Writes straight to the table and bypasses the window's checks, which lets a case store dates the
// window would not accept. The location is built from the id, so building 3 gets 位置3, the text
// editBuilding expects back after a declined save.
void addBuilding(const TestDatabase &db, const Building &b)
{
    // The values are bound by position: fourteen columns, fourteen marks and fourteen list
    // entries. A column added in one place must be added at the same position in the other two.
    db.exec(QStringLiteral("insert into fc_zy (id,dlmc,dlwz,kfs,cjs,kgrq,jgrq,rzrq,lcs,fjs,zdmj,jzmj,symj,lhfgl) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {b.id, b.name, QStringLiteral("位置") + QString::number(b.id), QStringLiteral("开发商"),
             QStringLiteral("承建商"), b.kgrq, b.jgrq, b.rzrq, 20, 300, QStringLiteral("1200.5"),
             QStringLiteral("8000"), QStringLiteral("7000.25"), QStringLiteral("35.5")});
}

// A room names its building by text, not by id, and nothing here checks that the building exists.
// The fixed type, standard and lease status also occur in the lists standardData fills, apart from
// blanks around the type.
void addRoom(const TestDatabase &db, int id, const QString &building, const QString &number,
             const QString &remark = QString())
{
    db.exec(QStringLiteral("insert into fc_cc (id,dlmc,fjh,symj,fjlx,fjbz,zlzk,bz) values (?,?,?,?,?,?,?,?)"),
            {id, building, number, QStringLiteral("88.5"), QStringLiteral("写字间"), QStringLiteral("甲级"),
             QStringLiteral("未租"), remark});
}

// Stores one row per value under the same id, so the id marks a list and not a single record. Id
// 13 with two values gives two rows.
void addValues(const TestDatabase &db, int id, const QStringList &values)
{
    for (const QString &v : values)
        db.exec(QStringLiteral("insert into csz (id, csz) values (?, ?)"), {id, v});
}

// The three buildings and four rooms most tests start from.
void standardData(const TestDatabase &db)
{
    // The ids run from 1 to 3, so a building added through the window gets id 4 in the cases that
    // start from this data.
    addBuilding(db, {1, QStringLiteral("东方大厦")});
    addBuilding(db, {2, QStringLiteral("西湖大楼")});
    addBuilding(db, {3, QStringLiteral("南山中心")});
    // Rooms go in out of order on purpose of the ordering check: sorted by building and number,
    // ids 1 to 4 appear as 3, 2, 4, 1. The building 南山中心 gets no room, which gives the delete
    // cases one that nothing uses.
    addRoom(db, 1, QStringLiteral("西湖大楼"), QStringLiteral("B201"));
    addRoom(db, 2, QStringLiteral("东方大厦"), QStringLiteral("A102"));
    addRoom(db, 3, QStringLiteral("东方大厦"), QStringLiteral("A101"), QStringLiteral("朝南"));
    addRoom(db, 4, QStringLiteral("西湖大楼"), QStringLiteral("B101"));
    // The blanks around the first value show whether the window trims list entries as it loads
    // them.
    addValues(db, 13, {QStringLiteral(" 写字间 "), QStringLiteral("商铺")});
    addValues(db, 14, {QStringLiteral("甲级"), QStringLiteral("乙级")});
    // The last status has seven Chinese characters, counted as 14 against a limit of 10, so
    // roomChecks can choose a listed value that is still refused.
    addValues(db, 15, {QStringLiteral("已租"), QStringLiteral("未租"), QStringLiteral("长期租赁已签约")});
}

// A signed-in clerk with levels for codes 1 (buildings) and 2 (rooms), the
// main window, and the property window opened from its menu.
struct Desk : testsupport::WindowDesk<frmZYGL> {
    // A level for another module (code 3) is there too: it must not count.
    explicit Desk(int buildings = 2, int rooms = 2, const testsupport::Prepare &prepare = standardData)
        : WindowDesk({.item = QStringLiteral("fczy"), .user = kClerk, .levels = {{1, buildings}, {2, rooms}, {3, 2}},
                      .prepare = prepare})
    {
    }

    // Tab 0 holds the buildings and tab 1 the rooms, in the same numbering as the tab arguments of
    // the other helpers.
    void clickTab(int tab) { testsupport::clickTab(w->ZYTab, tab); }
    // Any tab number other than 0 gives the room grid.
    platform::Grid *grid(int tab) const { return tab == 0 ? w->FG1 : w->FG2; }
    // Row 0 is the heading, so the first record is row 1.
    void clickRow(int tab, int row) { testsupport::clickGridRow(grid(tab), row); }
    // Shows building 1 (东方大厦), starts its edit and types a developer, as
    // the desk that saves in the two-desk cases.
    void editDeveloperOfFirstBuilding()
    {
        // The row is looked up by name because the building grid keeps whatever order the database
        // returned.
        clickRow(0, rowOf(0, 1, QStringLiteral("东方大厦")));
        // Toolbar buttons are numbered from 1 with separators counted: 1 add, 2 edit, 3 delete, 5
        // save, 6 cancel, 8 print, 10 exit.
        press(2);
        // Left unsaved, so the caller can let another desk act before it presses save.
        testsupport::retype(w->txtKFS, QStringLiteral("本机的开发商"));
    }
    // The heading is not part of the list: entry 0 belongs to grid row 1.
    QStringList column(int tab, int col) const { return testsupport::gridColumn(grid(tab), col); }
    // Gives a grid row, or 0 when the text is absent, since indexOf then returns -1. A name found
    // at index 2 is in row 3. Of equal texts the first counts. Callers test for 0 to show that a
    // record has left the grid.
    int rowOf(int tab, int col, const QString &text) const { return column(tab, col).indexOf(text) + 1; }
    // Gives a null value when no record matches, which the delete cases use to show that a record
    // is gone.
    QVariant stored(const QString &sql, const QVariantList &params = {}) const { return db.scalar(sql, params); }
    // The table name becomes part of the statement because a table cannot be bound as a parameter.
    // Pass only names written in the tests.
    int count(const QString &table) const { return db.scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
    // What the database gives back for a value, as text: the grid shows it so.
    QString dbText(const QString &sql, const QVariantList &params = {}) const
    {
        // How a number or date reads as text depends on the database in use, so grid cells are
        // compared with this text and not with a literal.
        return db.scalar(sql, params).toString().trimmed();
    }
    // Needs the search picture enabled, so no add or edit may be running. Empty texts are allowed
    // and leave that condition out.
    void search(const QString &building, const QString &room)
    {
        // Typing a building is not a choice from the list, so it does not refill the room list or
        // clear the room box.
        retype(w->cmbDLMC_CX, building);
        retype(w->cmbFJH, room);
        // The search control is a label, so it takes a plain mouse click and not a button press.
        QTest::mouseClick(w->Label22, Qt::LeftButton);
    }
};

// Sets a field the way its kind takes input.
void enter(frmZYGL *w, const QString &name, const QString &value)
{
    // Fields are found by object name, which is why the data rows can name them as text.
    QWidget *field = w->findChild<QWidget *>(name);
    // A failed check here returns from this helper only. The failure is recorded, yet the calling
    // test goes on to its next statement.
    QVERIFY2(field, qPrintable(name));
    testsupport::enterField(field, value);
}

using Inputs = QList<std::pair<QString, QString>>;

// Puts the room list template where the window looks for it.
void installTemplate(const TestDatabase &db, const QByteArray &content = {})
{
    // Called without content, it must leave a template that prints, as the printout cases rely on.
    // The missing-file case therefore does not call it at all.
    testsupport::installTemplate(db, QStringLiteral("ALL_FC.vts"), content);
}

} // namespace

// Must stay outside the anonymous namespace, because the macro specialises a Qt template of the
// global one. The alias also hides the comma in the pair type, which the macro would read as
// separating two arguments.
Q_DECLARE_METATYPE(Inputs)

class TstFrmZYGL : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---------------------------------------------------------------- load

    // Another desk changes or deletes the building this desk shows; this
    // desk's save is refused, writes nothing and keeps editing.
    void anotherDesksChangeIsNotUndone_data()
    {
        // The statement runs between the start of this desk's edit and its save. None of the rows
        // touches kfs, the column this desk edits, so the refusal has to cover the whole record
        // and not just the edited field.
        QTest::addColumn<QString>("other");
        QTest::newRow("a text changed") << "update fc_zy set dlwz='另一台电脑' where id=1";
        // Changes the stored 20 floors to 30, so the comparison with the record as read must
        // include number columns as well as text.
        QTest::newRow("a number changed") << "update fc_zy set lcs=30 where id=1";
        QTest::newRow("deleted") << "delete from fc_zy where id=1";
    }
    void anotherDesksChangeIsNotUndone()
    {
        QFETCH(QString, other);
        Desk d;
        frmZYGL *w = d.w;
        d.editDeveloperOfFirstBuilding();
        // A connection of its own stands for the other computer; the window under test learns
        // nothing of what is done on it.
        platform::ado::Connection desk2;
        desk2.Open(d.db.connectionString());
        desk2.Execute(other);
        // Puts the record into one string so that a single comparison covers its existence and
        // three columns. After the first case it reads 1|另一台电脑|开发商|20; after a delete it is 0|||,
        // since a missing record gives empty texts.
        const auto row = [&] {
            return d.db.scalar(QStringLiteral("select count(*) from fc_zy where id=1")).toString() + u'|'
                   + d.db.scalar(QStringLiteral("select dlwz from fc_zy where id=1")).toString() + u'|'
                   + d.db.scalar(QStringLiteral("select kfs from fc_zy where id=1")).toString() + u'|'
                   + d.db.scalar(QStringLiteral("select lcs from fc_zy where id=1")).toString();
        };
        // Taken after the other desk's change and before the save, so equality afterwards means
        // that the save wrote nothing and did not bring a deleted record back.
        const QString before = row();
        d.press(5);
        // The question comes first and the refusal second: the record is compared with its earlier
        // state only once the user has confirmed.
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, DataWindow::kRowVanished}));
        QCOMPARE(row(), before);
        QCOMPARE(d.buttons(), kEditing);
        // The typed text survives the refusal, so the user does not lose it.
        QCOMPARE(w->txtKFS->text(), QStringLiteral("本机的开发商"));
    }

    // A save that waits on another desk's unfinished one gives up after a few
    // seconds with a message, and stores nothing.
    void aSaveWaitingOnAnotherDeskGivesUp()
    {
        Desk d;
        // The edit has to start before the other desk takes its lock, so that only the save meets
        // it.
        d.editDeveloperOfFirstBuilding();
        platform::ado::Connection desk2;
        desk2.Open(d.db.connectionString());
        // The transaction stays open across this desk's save, which is what keeps the row locked.
        desk2.BeginTrans();
        // Sets the column to its own value: the row is locked but its content stays the same. The
        // second save below would otherwise be refused because the record had changed.
        desk2.Execute(QStringLiteral("update fc_zy set dlwz=dlwz where id=1"));
        // Both desks live in this one thread, so the lock cannot be released while the save waits.
        // The call returns only because the wait has a time limit.
        d.press(5);
        // Released before the comparisons, since a failing one leaves the function at once and the
        // lock would last until the connection is destroyed.
        desk2.RollbackTrans();
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, QStringLiteral("其他用户正在修改这些记录，请稍后再试。")}));
        QCOMPARE(d.buttons(), kEditing);
        // Read after the rollback, so a stored developer could only have come from this desk's
        // save.
        QVERIFY(d.db.scalar(QStringLiteral("select kfs from fc_zy where id=1")).toString() != QStringLiteral("本机的开发商"));
        // Once the other desk is done, the same save goes through.
        d.boxes.clear();
        // The edit is still open with its typed text, so save is pressed again without starting
        // over.
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.db.scalar(QStringLiteral("select kfs from fc_zy where id=1")).toString(), QStringLiteral("本机的开发商"));
    }

    // The server ends this desk's connection: the user hears it once, with
    // the advice to restart, not at every later action.
    void aLostConnectionIsToldOnce()
    {
        // The case ends the connection through PostgreSQL functions, so it is skipped on the other
        // kind of database.
        if (!testsupport::isPostgres())
            QSKIP("a server connection to lose");
        Desk d;
        // Run on the program's own connection, this yields the server process to end. Asking
        // through another connection would give the wrong process.
        platform::ado::Recordset rs;
        rs.Open(QStringLiteral("select pg_backend_pid()"), cnMain());
        platform::ado::Connection admin;
        // A second connection does the ending, so the statement still has a live session to return
        // its result to.
        admin.Open(d.db.connectionString());
        platform::ado::Recordset ended;
        ended.Open(QStringLiteral("select pg_terminate_backend(?)"), admin, platform::ado::adOpenKeyset,
                   platform::ado::adLockReadOnly, -1, {rs.cell(0, 0).toInt()});
        // The edit reads the record as it begins: that is where the loss
        // shows first, and no edit begins without the record as stored.
        d.clickRow(0, d.rowOf(0, 1, QStringLiteral("东方大厦")));
        // Button 2 is the first action to need the database after the loss, and so the one that
        // reports it. The buttons stay those of viewing because no edit has begun.
        d.press(2);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("与数据库的连接已中断，请重新启动程序。")});
        QCOMPARE(d.buttons(), kViewRows);
        d.boxes.clear();
        // The same action fails again, this time without a box, and still starts no edit.
        d.press(2);
        QCOMPARE(d.boxes.texts(), QStringList());
        QCOMPARE(d.buttons(), kViewRows);
    }

    // Checks the window as it stands after opening, before any click or key: layout, captions,
    // grid contents, lists, the record shown and the lock on its fields.
    void loadsBothRegisters()
    {
        Desk d;
        frmZYGL *w = d.w;
        QCOMPARE(w->windowTitle(), QStringLiteral("房产资源"));
        QVERIFY(d.boxes.calls.isEmpty());

        // Centred over the main window's workspace.
        QWidget *frame = w->frame();
        // Half the space left over goes to each side. An area 800 wide and a frame 600 wide give
        // 100; a frame of 1000 would give -100, which qMax turns into 0 so that its left edge
        // stays in view.
        const QSize area = d.main->mdiArea()->viewport()->size();
        QCOMPARE(frame->pos(), QPoint(qMax(0, (area.width() - frame->width()) / 2),
                                      qMax(0, (area.height() - frame->height()) / 2)));

        // Empty captions stand for the separators at 4, 7 and 9. They count in the numbering,
        // which is why save is button 5 and exit button 10.
        const QStringList captions{"添加", "修改", "删除", "", "保存", "取消", "", "打印", "", "退出"};
        QCOMPARE(w->Toolbar1->Count(), 10);
        for (int i = 1; i <= 10; ++i) {
            QCOMPARE(w->Toolbar1->Buttons(i).Caption(), captions[i - 1]);
            // A separator has no button widget behind it, so a null widget is expected exactly
            // where the caption is empty.
            QCOMPARE(w->Toolbar1->buttonWidget(i) == nullptr, captions[i - 1].isEmpty());
        }
        QCOMPARE(w->ZYTab->Tabs(), 2);
        QCOMPARE(w->ZYTab->tabText(0), QStringLiteral("大楼资源信息"));
        QCOMPARE(w->ZYTab->tabText(1), QStringLiteral("房间资源信息"));
        QCOMPARE(w->Frame1->title(), QStringLiteral("查询"));
        QVERIFY(!w->Command1->isVisible());

        // Each label is paired with the field it describes. The order must match labelTexts below,
        // as both lists are read with the same index.
        const QList<std::pair<QLabel *, QWidget *>> captionsOf = {
            {w->lblDLMC, w->txtDLMC}, {w->lblDLWZ, w->txtDLWZ}, {w->lblKFS, w->txtKFS}, {w->lblCJS, w->txtCJS},
            {w->lblKGRQ, w->dtKGRQ},  {w->lblJGRQ, w->dtJGRQ},  {w->lblRZRQ, w->dtRZRQ}, {w->lblLCS, w->txtLCS},
            {w->lblFJS, w->txtFJS},   {w->lblZDMJ, w->txtZDMJ}, {w->lblJZMJ, w->txtJZMJ}, {w->lblSYMJ, w->txtSYMJ},
            {w->lblFGL, w->txtFGL},   {w->lblDLMC2, w->cmbDLMC}, {w->lblFJH, w->txtFJH},  {w->lblFJMJ, w->txtFJMJ},
            {w->lblFJLX, w->cmbFJLX}, {w->lblFJBZ, w->cmbFJBZ}, {w->lblZLZK, w->cmbZLZK}, {w->lblBZ, w->txtBZ},
            {w->lblDLMC_CX, w->cmbDLMC_CX}, {w->lblFJH_CX, w->cmbFJH},
        };
        // Blanks inside and after the captions belong to the expected text. A caption shown with
        // different spacing fails here.
        const QStringList labelTexts{"大楼名称", "地理位置", "开发商", "承建商", "开工日期  ", "竣工日期", "入住日期",
                                     "楼层数", "房 间 数", "占地面积", "建筑面积 ", "使用面积", "绿化覆盖率",
                                     "大楼名称", "房 间 号", "房间面积", "房间类型", "房间标准", "租赁状况",
                                     "备    注", "大楼名称", "房间号"};
        for (int i = 0; i < captionsOf.size(); ++i) {
            QCOMPARE(captionsOf[i].first->text(), labelTexts[i]);
            // The buddy ties a label to its input for keyboard use and accessibility, and it also
            // catches a label attached to the wrong field.
            QCOMPARE(captionsOf[i].first->buddy(), captionsOf[i].second);
        }

        // Buildings as the database returns them, the id in the hidden column.
        QCOMPARE(w->FG1->Cols(), 15);
        QCOMPARE(w->FG1->CellAt(0, 1), QStringLiteral("大楼名称"));
        QCOMPARE(w->FG1->CellAt(0, 13), QStringLiteral("绿化覆盖率"));
        // The grid counts its heading column as 0, while isColumnHidden counts from the first data
        // column. Grid column 14 is therefore asked for as 13.
        QVERIFY(w->FG1->isColumnHidden(14 - 1));
        QCOMPARE(w->FG1->RowCount(), 4);
        for (int r = 1; r <= 3; ++r) {
            // The hidden id says which record the row shows, so each row can be compared with its
            // record without assuming an order.
            const int id = w->FG1->CellAt(r, 14).toInt();
            // Lists the table columns in grid order: grid column c comes from entry c - 1.
            const QStringList columns{"dlmc", "dlwz", "kfs", "cjs", "kgrq", "jgrq", "rzrq", "lcs", "fjs",
                                      "zdmj", "jzmj", "symj", "lhfgl"};
            for (int c = 1; c <= 13; ++c)
                QCOMPARE(w->FG1->CellAt(r, c), d.dbText(QStringLiteral("select %1 from fc_zy where id=?").arg(columns[c - 1]), {id}));
        }
        // Rooms by building name, then room number.
        QCOMPARE(w->FG2->Cols(), 9);
        // The same shift by one as in the building grid: the room id in grid column 8 is asked for
        // as 7.
        QVERIFY(w->FG2->isColumnHidden(8 - 1));
        QCOMPARE(d.column(1, 2), (QStringList{"A101", "A102", "B101", "B201"}));
        // The ids follow from the insert order in standardData and show that sorting moves whole
        // records, not just the numbers.
        QCOMPARE(d.column(1, 8), (QStringList{"3", "2", "4", "1"}));
        QCOMPARE(w->FG2->CellAt(1, 3), d.dbText(QStringLiteral("select symj from fc_cc where id=3")));
        QCOMPARE(w->FG2->CellAt(1, 7), QStringLiteral("朝南"));

        // Lists: the buildings in grid order, the parameter values trimmed.
        QCOMPARE(d.items(w->cmbDLMC), d.column(0, 1));
        // Collects the names on a separate connection with a query that has no order, to compare
        // with the order the search list received from its own query.
        QStringList all;
        {
            platform::ado::Connection cn;
            cn.Open(d.db.connectionString());
            platform::ado::Recordset rs;
            rs.Open(QStringLiteral("select dlmc from fc_zy"), cn);
            for (; !rs.isEOF(); rs.MoveNext())
                all << rs.Fields(0).text();
        }
        QCOMPARE(d.items(w->cmbDLMC_CX), all);
        // Stored with a blank on each side, the first entry arrives here without them.
        QCOMPARE(d.items(w->cmbFJLX), (QStringList{"写字间", "商铺"}));
        QCOMPARE(d.items(w->cmbFJBZ), (QStringList{"甲级", "乙级"}));
        QCOMPARE(d.items(w->cmbZLZK), (QStringList{"已租", "未租", "长期租赁已签约"}));
        // Both search boxes start empty although the building list has entries. A preselected
        // first entry would narrow the first search.
        QVERIFY(w->cmbDLMC_CX->currentText().isEmpty());
        QVERIFY(w->cmbFJH->currentText().isEmpty());

        // Row 1 of each grid is shown, locked.
        QCOMPARE(w->FG1->CurrentRow(), 1);
        // Compared with the grid and not with a fixed name, since which building comes first is up
        // to the database.
        QCOMPARE(w->txtDLMC->text(), w->FG1->CellAt(1, 1));
        QCOMPARE(w->txtFGL->text(), w->FG1->CellAt(1, 13));
        QCOMPARE(w->dtKGRQ->date(), QDate(2001, 3, 1));
        QCOMPARE(w->dtRZRQ->date(), QDate(2003, 9, 1));
        QCOMPARE(w->FG2->CurrentRow(), 1);
        QCOMPARE(w->cmbDLMC->currentText(), QStringLiteral("东方大厦"));
        QCOMPARE(w->txtFJH->text(), QStringLiteral("A101"));
        QCOMPARE(w->cmbFJLX->currentText(), QStringLiteral("写字间"));
        QCOMPARE(w->txtBZ->text(), QStringLiteral("朝南"));
        // A sample of text and list fields from both tabs. Locked means two things here: disabled
        // and grey.
        for (QWidget *f : QList<QWidget *>{w->txtDLMC, w->txtFGL, w->cmbDLMC, w->txtFJH, w->cmbZLZK, w->txtBZ}) {
            QVERIFY(!f->isEnabled());
            QCOMPARE(f->palette().color(QPalette::Base), kGrey);
        }
        // The date field is checked for being disabled only, not for the grey colour.
        QVERIFY(!w->dtKGRQ->isEnabled());
        // The search panel is not part of the record and stays usable while the record is locked.
        QVERIFY(w->cmbDLMC_CX->isEnabled());

        QCOMPARE(d.buttons(), kViewRows);
        // Print belongs to the room list and is hidden while the building tab shows.
        QVERIFY(!d.printVisible());
        QVERIFY(w->ZYTab->TabSelectable(0) && w->ZYTab->TabSelectable(1));
    }

    // Which tabs show and which buttons work, by the levels of codes 1 and 2.
    // The keyboard is not held by a grid: from the room grid Tab goes round
    // every control of the window back to the grid, Shift+Tab the same way
    // back.
    void tabGoesRoundTheWindow()
    {
        Desk d;
        d.clickTab(1);
        testsupport::clickGridRow(d.w->FG2, 1);
        QCOMPARE(QApplication::focusWidget(), d.w->FG2);
        QList<QWidget *> forward;
        // Stops when focus is back on the grid. The limit of 100 ends the loop when the focus
        // never returns, and the check after it then fails.
        for (int i = 0; i < 100 && (forward.isEmpty() || forward.last() != d.w->FG2); ++i) {
            // The key goes to whichever widget has focus at that moment, so each step starts where
            // the last one ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << QApplication::focusWidget();
        }
        QCOMPARE(forward.last(), d.w->FG2);
        // Rules out a round of one or two stops, which would also end on the grid but leave
        // controls out of reach.
        QVERIFY(forward.size() > 2);
        QList<QWidget *> backward;
        for (qsizetype i = 0; i < forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            // Prepending turns the backward walk into forward order, so both lists can be compared
            // directly.
            backward.prepend(QApplication::focusWidget());
        }
        // If Tab visits a, b, c and then the grid, Shift+Tab visits c, b, a and then the grid.
        // Prepended, that reads grid, a, b, c: the grid followed by the forward list without its
        // last entry.
        QCOMPARE(backward, QList<QWidget *>{d.w->FG2} + forward.mid(0, forward.size() - 1));
    }

    // Level 0 hides a tab, level 1 shows it read-only and level 2 allows changes. The rows mix the
    // levels of the two tabs to show that each tab follows its own.
    void levels_data()
    {
        QTest::addColumn<int>("buildings");
        QTest::addColumn<int>("rooms");
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<QList<int>>("atLoad");
        QTest::addColumn<QList<int>>("onOtherTab"); // empty: there is no other tab
        QTest::newRow("read-write") << 2 << 2 << QList<int>{0, 1} << kViewRows << kViewRows;
        QTest::newRow("rooms only") << 0 << 2 << QList<int>{1} << kViewRows << QList<int>{};
        // At load the building tab is in front, so its level of 2 decides the buttons; the
        // read-only state appears only after changing to the rooms.
        QTest::newRow("rooms read-only") << 2 << 1 << QList<int>{0, 1} << kViewRows << kReadOnly;
        QTest::newRow("buildings read-only") << 1 << 2 << QList<int>{0, 1} << kReadOnly << kViewRows;
        QTest::newRow("buildings only") << 2 << 0 << QList<int>{0} << kViewRows << QList<int>{};
        QTest::newRow("rooms only, read-only") << 0 << 1 << QList<int>{1} << kReadOnly << QList<int>{};
        QTest::newRow("both read-only") << 1 << 1 << QList<int>{0, 1} << kReadOnly << kReadOnly;
    }
    void levels()
    {
        QFETCH(int, buildings);
        QFETCH(int, rooms);
        QFETCH(QList<int>, visible);
        QFETCH(QList<int>, atLoad);
        QFETCH(QList<int>, onOtherTab);
        Desk d(buildings, rooms);
        frmZYGL *w = d.w;
        // Indexed by tab, not by code: entry 0 holds the level of code 1 and entry 1 that of code
        // 2. The level that Desk also grants for code 3 must not show up here.
        QCOMPARE(w->Tab_right, (QVector<qint16>{qint16(buildings), qint16(rooms)}));
        for (int t = 0; t < 2; ++t)
            QCOMPARE(w->ZYTab->TabVisible(t), visible.contains(t));
        // The window opens on the first tab that is visible, which is tab 1 when the clerk has no
        // level for buildings.
        QCOMPARE(w->ZYTab->Tab(), visible.first());
        QCOMPARE(d.buttons(), atLoad);
        // Whether print is shown depends on the tab alone. Read-only clerks see it on the room tab
        // too.
        QCOMPARE(d.printVisible(), w->ZYTab->Tab() == 1);
        QVERIFY(d.boxes.calls.isEmpty());

        // Rows can be chosen and shown whatever the level.
        int tab = w->ZYTab->Tab();
        d.clickRow(tab, 2);
        // The record is identified by building name in grid column 1 on the first tab and by room
        // number in column 2 on the second.
        QCOMPARE(tab == 0 ? w->txtDLMC->text() : w->txtFJH->text(), d.grid(tab)->CellAt(2, tab == 0 ? 1 : 2));
        QCOMPARE(d.buttons(), atLoad);

        if (onOtherTab.isEmpty())
            return;
        // With two tabs, 1 - tab is the other one.
        d.clickTab(1 - tab);
        tab = 1 - tab;
        QCOMPARE(w->ZYTab->Tab(), tab);
        QCOMPARE(d.buttons(), onOtherTab);
        QCOMPARE(d.printVisible(), tab == 1);
        // Shown but disabled: printing repeats a search, and none has been made yet.
        QVERIFY(!w->Toolbar1->Buttons(8).Enabled());
        // Row 3 exists in both grids, as the standard data has three buildings and four rooms.
        d.clickRow(tab, 3);
        QCOMPARE(tab == 0 ? w->txtDLMC->text() : w->txtFJH->text(), d.grid(tab)->CellAt(3, tab == 0 ? 1 : 2));
        QCOMPARE(d.buttons(), onOtherTab);
    }

    // The room tab is shown last at load: an empty room grid leaves its
    // toolbar, with its level, until a row is chosen or the tab changes.
    void emptyRoomGridAtLoad_data()
    {
        QTest::addColumn<int>("rooms");
        QTest::addColumn<QList<int>>("atLoad");
        QTest::newRow("rooms read-write") << 2 << kViewNoRows;
        QTest::newRow("rooms read-only") << 1 << kReadOnly;
    }
    void emptyRoomGridAtLoad()
    {
        QFETCH(int, rooms);
        QFETCH(QList<int>, atLoad);
        // Buildings but no rooms, so the two tabs call for different toolbars and it is visible
        // which of them was applied last.
        Desk d(2, rooms, [](const TestDatabase &db) {
            addBuilding(db, {1, QStringLiteral("东方大厦")});
            addBuilding(db, {2, QStringLiteral("西湖大楼")});
        });
        QCOMPARE(d.w->ZYTab->Tab(), 0);
        // The building tab is in front with two rows, yet the toolbar is the one of the empty room
        // grid.
        QCOMPARE(d.buttons(), atLoad);
        // Choosing a row applies the building tab's own state, so edit and delete become
        // available.
        d.clickRow(0, 2);
        QCOMPARE(d.buttons(), kViewRows);
        d.clickTab(1);
        QCOMPARE(d.buttons(), rooms == 2 ? kViewNoRows : kReadOnly);
        QVERIFY(d.w->txtFJH->text().isEmpty());
    }

    void emptyTables()
    {
        // An empty preparation leaves every table without records.
        Desk d(2, 2, {});
        frmZYGL *w = d.w;
        // Only the heading is left, since the row count includes it.
        QCOMPARE(w->FG1->RowCount(), 1);
        QCOMPARE(w->FG2->RowCount(), 1);
        for (QLineEdit *e : {w->txtDLMC, w->txtDLWZ, w->txtLCS, w->txtFGL})
            QVERIFY(e->text().isEmpty());
        // A date field has no blank state, so today's date is expected where there is no record.
        for (QDateEdit *dt : {w->dtKGRQ, w->dtJGRQ, w->dtRZRQ})
            QCOMPARE(dt->date(), QDate::currentDate());
        QCOMPARE(d.buttons(), kViewNoRows);
        QCOMPARE(w->cmbDLMC->count(), 0);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // ------------------------------------------------------------ buildings

    void addsABuilding()
    {
        Desk d;
        frmZYGL *w = d.w;
        d.press(1);
        QCOMPARE(d.buttons(), kEditing);
        // 1 while adding and 0 while editing, as editBuilding checks. The save depends on it to
        // insert or to update.
        QCOMPARE(w->Add_mode, qint16(1));
        QVERIFY(w->txtDLMC->text().isEmpty() && w->txtFGL->text().isEmpty());
        QCOMPARE(w->dtJGRQ->date(), QDate::currentDate());
        QCOMPARE(d.focus(), w->txtDLMC);
        // The grey of the locked state has to go completely, so the colour is compared with the
        // application's default.
        QCOMPARE(w->txtDLMC->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        QVERIFY(w->dtKGRQ->isEnabled());
        // The other tab is blocked during an add, since leaving would mix two unfinished records
        // in one toolbar state.
        QVERIFY(!w->ZYTab->TabSelectable(1));
        QVERIFY(!w->Label22->isEnabled());
        // The other tab cannot be chosen while adding.
        d.clickTab(1);
        QCOMPARE(w->ZYTab->Tab(), 0);

        // Typed with blanks on both sides; the stored name and the grid cell are expected without
        // them.
        typeText(w->txtDLMC, QStringLiteral("  北辰大厦 "));
        // Enter moves to the next field as Tab would and does not save.
        QTest::keyClick(w->txtDLMC, Qt::Key_Return);
        QCOMPARE(d.focus(), w->txtDLWZ);
        typeText(w->txtDLWZ, QStringLiteral("北辰路8号"));
        enter(w, "dtKGRQ", "2020-01-01");
        enter(w, "dtJGRQ", "2021-12-31");
        enter(w, "dtRZRQ", "2022-03-01");
        enter(w, "txtLCS", "28");
        enter(w, "txtZDMJ", "1234.5");
        enter(w, "txtFGL", "40");
        // The developer, contractor and several number fields are still blank here. Only the name
        // is required to be filled.
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));

        QCOMPARE(d.count(QStringLiteral("fc_zy")), 4);
        // The new id is one more than the highest in use, so 3 gives 4.
        QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_zy where id=4")).toString(), QStringLiteral("北辰大厦"));
        QCOMPARE(d.stored(QStringLiteral("select dlwz from fc_zy where id=4")).toString(), QStringLiteral("北辰路8号"));
        QCOMPARE(d.stored(QStringLiteral("select kfs from fc_zy where id=4")).toString(), QString());
        // A separate check, because a null value would also turn into an empty string in the
        // comparison above.
        QVERIFY(!d.stored(QStringLiteral("select kfs from fc_zy where id=4")).isNull());
        QCOMPARE(d.stored(QStringLiteral("select kgrq from fc_zy where id=4")).toString(), QStringLiteral("2020-01-01"));
        QCOMPARE(d.stored(QStringLiteral("select rzrq from fc_zy where id=4")).toString(), QStringLiteral("2022-03-01"));
        QCOMPARE(d.stored(QStringLiteral("select lcs from fc_zy where id=4")).toInt(), 28);
        QCOMPARE(d.stored(QStringLiteral("select zdmj from fc_zy where id=4")).toDouble(), 1234.5);
        // Blank number boxes store 0 but leave their cells empty.
        for (const char *col : {"fjs", "jzmj", "symj"}) {
            const QVariant v = d.stored(QStringLiteral("select %1 from fc_zy where id=4").arg(QLatin1String(col)));
            // Needed for the same reason as with the developer: null converts to 0.0 and would
            // pass the number comparison.
            QVERIFY(!v.isNull());
            QCOMPARE(v.toDouble(), 0.0);
        }

        QCOMPARE(w->FG1->RowCount(), 5);
        // The new record is appended below the others and becomes the current row: the heading,
        // three old rows, then row 4.
        QCOMPARE(w->FG1->CurrentRow(), 4);
        // The cells hold the text of the input, not what the database would return. Blank numbers
        // therefore stay blank, and the last entry is the id in the hidden column.
        const QStringList row{"北辰大厦", "北辰路8号", "", "", "2020-01-01", "2021-12-31", "2022-03-01",
                              "28", "", "1234.5", "", "", "40", "4"};
        for (int c = 1; c <= 14; ++c)
            QCOMPARE(w->FG1->CellAt(4, c), row[c - 1]);
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!w->txtDLMC->isEnabled());
        QCOMPARE(w->txtDLMC->palette().color(QPalette::Base), kGrey);
        QVERIFY(w->ZYTab->TabSelectable(1));
        QVERIFY(w->Label22->isEnabled());

        // The room tab offers it after the next change of tab, once; the
        // search panel's list only when the window is opened again.
        d.clickTab(1);
        QCOMPARE(d.items(w->cmbDLMC).count(QStringLiteral("北辰大厦")), 1);
        d.clickTab(0);
        d.clickTab(1);
        QCOMPARE(d.items(w->cmbDLMC).count(QStringLiteral("北辰大厦")), 1);
        QCOMPARE(d.items(w->cmbDLMC_CX).count(QStringLiteral("北辰大厦")), 0);

        // Opened again, the grid shows the 0 the database holds.
        d.press(10);
        // Closing only schedules the deletion. No event loop runs between these statements, so the
        // scheduled deletion has to be carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The guarded pointer turns null when the window is destroyed, which shows that it was
        // deleted and not merely hidden.
        QVERIFY(d.w.isNull());
        d.main->menuItem(QStringLiteral("fczy"))->trigger();
        // The main window finds open windows by their menu name. The result goes into d.w so that
        // the Desk helpers work on the new window.
        d.w = qobject_cast<frmZYGL *>(d.main->openWindow(QStringLiteral("fczy")));
        QVERIFY(d.w);
        // After reloading, the building need not be the last row any more, so it is looked up by
        // name.
        const int r = d.rowOf(0, 1, QStringLiteral("北辰大厦"));
        // The text of the zero is the database's own, as 0 may be returned with or without
        // decimals.
        QCOMPARE(d.w->FG1->CellAt(r, 9), d.dbText(QStringLiteral("select fjs from fc_zy where id=4")));
        QCOMPARE(d.w->FG1->CellAt(r, 9).toDouble(), 0.0);
        QVERIFY(!d.w->FG1->CellAt(r, 9).isEmpty());
        QCOMPARE(d.items(d.w->cmbDLMC_CX).count(QStringLiteral("北辰大厦")), 1);
    }

    // With no record there is no highest id to add one to, so counting has to begin at 1. Only the
    // name is typed: all three dates are today, and equal dates pass the date checks.
    void firstBuildingGetsIdOne()
    {
        Desk d(2, 2, {});
        d.press(1);
        typeText(d.w->txtDLMC, QStringLiteral("一号楼"));
        d.press(5);
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.stored(QStringLiteral("select id from fc_zy")).toInt(), 1);
        QCOMPARE(d.w->FG1->CellAt(1, 14), QStringLiteral("1"));
        QCOMPARE(d.buttons(), kViewRows);
    }

    // Check order and messages; every case adds a building over the
    // standard data. The focus sits in txtJZMJ when save is pressed.
    void buildingChecks_data()
    {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("focus");
        // A Chinese character counts as two towards a limit, so 20 of them are exactly the 40
        // allowed for a name.
        const QString l20 = QString(20, u'楼');
        const Inputs base{{"txtDLMC", "新楼"}};
        QTest::newRow("name of 20 chinese") << Inputs{{"txtDLMC", l20}} << "" << "";
        QTest::newRow("name of 21 chinese") << Inputs{{"txtDLMC", l20 + u'楼'}} << "大楼名称不能超过 40 个字符!" << "txtDLMC";
        // 43 counted with its blanks, but 40 once they are trimmed. It is accepted, so the length
        // is measured on the trimmed text.
        QTest::newRow("blanks around 20 chinese") << Inputs{{"txtDLMC", "  " + l20 + " "}} << "" << "";
        // 39 letters plus 2 for the Chinese character give 41, one over the limit, although there
        // are only 40 characters.
        QTest::newRow("39 letters and a chinese") << Inputs{{"txtDLMC", QString(39, u'a') + u'楼'}}
                                                 << "大楼名称不能超过 40 个字符!" << "txtDLMC";
        // 15 characters at two each and one digit give 31, the smallest length that is too long.
        // The row below takes the digit away and is accepted at exactly 30.
        QTest::newRow("location of 31 bytes") << (base + Inputs{{"txtDLWZ", QString(15, u'路') + u'1'}})
                                             << "地理位置不能超过 30 个字符!" << "txtDLWZ";
        QTest::newRow("location of 30 bytes") << (base + Inputs{{"txtDLWZ", QString(15, u'路')}}) << "" << "";
        QTest::newRow("developer of 32 bytes") << (base + Inputs{{"txtKFS", QString(16, u'开')}})
                                              << "开发商不能超过 30 个字符!" << "txtKFS";
        QTest::newRow("contractor of 32 bytes") << (base + Inputs{{"txtCJS", QString(16, u'建')}})
                                               << "承建商不能超过 30 个字符!" << "txtCJS";
        // Four blanks trim to nothing, so the name counts as empty.
        QTest::newRow("name of blanks") << Inputs{{"txtDLMC", "    "}} << "大楼名称不能为空!" << "txtDLMC";
        // Both rules are broken, the empty name and the long contractor. The message about the
        // length shows that all lengths are checked before the name's emptiness.
        QTest::newRow("length before emptiness") << Inputs{{"txtDLMC", "   "}, {"txtCJS", QString(16, u'建')}}
                                                << "承建商不能超过 30 个字符!" << "txtCJS";
        QTest::newRow("green cover 100") << (base + Inputs{{"txtFGL", "100"}}) << "" << "";
        QTest::newRow("green cover 100.00") << (base + Inputs{{"txtFGL", "100.00"}}) << "" << "";
        // This message moves no focus, so the cursor is expected to stay in txtJZMJ, where the
        // test put it.
        QTest::newRow("green cover 100.5") << (base + Inputs{{"txtFGL", "100.5"}}) << "绿化覆盖率不能大于 100% ！"
                                          << "txtJZMJ";
        // As text, 99.99 sorts after 100 and would be refused. As a number it is smaller and
        // passes.
        QTest::newRow("green cover 99.99 is a number") << (base + Inputs{{"txtFGL", "99.99"}}) << "" << "";
        QTest::newRow("green cover 101") << (base + Inputs{{"txtFGL", "101"}}) << "绿化覆盖率不能大于 100% ！"
                                        << "txtJZMJ";
        // The borders are inclusive: start, completion and move-in may all fall on one day.
        const Inputs sameDay{{"dtKGRQ", "2020-05-01"}, {"dtJGRQ", "2020-05-01"}, {"dtRZRQ", "2020-05-01"}};
        QTest::newRow("all on one day") << (base + sameDay) << "" << "";
        QTest::newRow("start after completion")
            << (base + Inputs{{"dtKGRQ", "2020-05-02"}, {"dtJGRQ", "2020-05-01"}, {"dtRZRQ", "2020-06-01"}})
            << "“开工日期”不能大于“竣工日期”!" << "dtKGRQ";
        // Month and day are both smaller than those of the completion date and only the year is
        // later. Comparing the parts separately would let it pass.
        QTest::newRow("start a year later, earlier month")
            << (base + Inputs{{"dtKGRQ", "2021-01-01"}, {"dtJGRQ", "2020-12-31"}, {"dtRZRQ", "2021-06-01"}})
            << "“开工日期”不能大于“竣工日期”!" << "dtKGRQ";
        // The smallest violation, one day and across the end of a month.
        QTest::newRow("move-in a day before completion")
            << (base + Inputs{{"dtKGRQ", "2019-01-01"}, {"dtJGRQ", "2020-05-01"}, {"dtRZRQ", "2020-04-30"}})
            << "“入住日期”不能小于“竣工日期”!" << "dtRZRQ";
        QTest::newRow("name taken") << Inputs{{"txtDLMC", "西湖大楼"}} << "您输入的大楼名称已经存在!" << "txtDLMC";
        // The blanks go before the name is looked up, so they cannot be used to store the same
        // name twice.
        QTest::newRow("name taken, blanks around") << Inputs{{"txtDLMC", " 西湖大楼  "}}
                                                  << "您输入的大楼名称已经存在!" << "txtDLMC";
        // The name is taken and the move-in date is too early. The message about the date shows
        // that the lookup in the database comes last.
        QTest::newRow("dates before uniqueness")
            << Inputs{{"txtDLMC", "西湖大楼"}, {"dtJGRQ", "2020-05-01"}, {"dtRZRQ", "2020-01-01"}}
            << "“入住日期”不能小于“竣工日期”!" << "dtRZRQ";
    }
    void buildingChecks()
    {
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk d;
        frmZYGL *w = d.w;
        d.press(1);
        // Dates that satisfy the rules for every case. A case that sets only some of them is
        // judged against these for the rest.
        w->dtKGRQ->setDate(QDate(2020, 1, 1));
        w->dtJGRQ->setDate(QDate(2020, 2, 1));
        w->dtRZRQ->setDate(QDate(2020, 3, 1));
        for (const auto &[field, value] : inputs)
            enter(w, field, value);
        // The checks move the focus to the field at fault, and starting from a fixed field makes
        // that movement visible.
        w->txtJZMJ->setFocus();
        d.press(5);
        if (message.isEmpty()) {
            QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
            // Three standard buildings and the new one.
            QCOMPARE(d.count(QStringLiteral("fc_zy")), 4);
            QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_zy where id=4")).toString(), w->txtDLMC->text().trimmed());
            QCOMPARE(d.buttons(), kViewRows);
            return;
        }
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
        // With nothing focused the name is empty, so the comparison fails with a message instead
        // of the test crashing on a null pointer.
        QCOMPARE(d.focus() ? d.focus()->objectName() : QString(), focus);
        QCOMPARE(d.count(QStringLiteral("fc_zy")), 3);
        QCOMPARE(d.buttons(), kEditing);
        // The heading and the three old rows: a refused record must not appear in the grid.
        QCOMPARE(w->FG1->RowCount(), 4);
        // The input stays as typed.
        for (const auto &[field, value] : inputs)
            if (auto *e = w->findChild<QLineEdit *>(field))
                QCOMPARE(e->text(), value);
    }

    void editBuilding_data()
    {
        QTest::addColumn<QString>("name");
        // The reply given to the confirmation question. In the case refused beforehand it is not
        // used, because the question never comes.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message"); // a refusal before the question
        // Saving under the unchanged name has to work, so the search for a taken name must leave
        // out the record being edited.
        QTest::newRow("same name") << "南山中心" << int(platform::vbOK) << "";
        QTest::newRow("same name, blanks around") << " 南山中心 " << int(platform::vbOK) << "";
        QTest::newRow("new name") << "南山国际中心" << int(platform::vbOK) << "";
        QTest::newRow("another building's name") << "东方大厦" << int(platform::vbOK) << "您输入的大楼名称已经存在!";
        QTest::newRow("question declined") << "南山国际中心" << int(platform::vbCancel) << "";
    }
    void editBuilding()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(QString, message);
        Desk d;
        frmZYGL *w = d.w;
        const int row = d.rowOf(0, 1, QStringLiteral("南山中心"));
        d.clickRow(0, row);
        d.press(2);
        // 0 marks an edit, which makes the save update the record instead of inserting one.
        QCOMPARE(w->Add_mode, qint16(0));
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(w->txtDLMC->text(), QStringLiteral("南山中心")); // kept, not cleared
        QVERIFY(!w->ZYTab->TabSelectable(1));
        retype(w->txtDLMC, name);
        retype(w->txtDLWZ, QStringLiteral("南山路1号"));
        // Clears a number that was stored as 7000.25, to see what a blank box writes over it.
        retype(w->txtSYMJ, QString());
        w->dtRZRQ->setDate(QDate(2004, 1, 2));
        // Set before pressing save, because the box is answered while that call is still running.
        d.boxes.answer(answer);
        d.press(5);
        // A taken name is refused before the question is asked, so the only box recorded is the
        // refusal.
        if (!message.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{message});
            QCOMPARE(d.buttons(), kEditing);
            QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_zy where id=3")).toString(), QStringLiteral("南山中心"));
            return;
        }
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        // The kind combines buttons and icon in one number, so it is compared with their sum.
        QCOMPARE(d.boxes.calls[0].kind, platform::vbOKCancel + platform::vbQuestion);
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!w->txtDLMC->isEnabled());
        QVERIFY(w->ZYTab->TabSelectable(1));
        // The edited row keeps its place and stays current after either answer.
        QCOMPARE(w->FG1->CurrentRow(), row);
        QCOMPARE(w->FG1->RowCount(), 4);
        // Confirmed, the record and the grid row both carry the new values. The id in column 14
        // stays 3, so the row still leads to the same record.
        if (answer == platform::vbOK) {
            QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_zy where id=3")).toString(), name.trimmed());
            QCOMPARE(d.stored(QStringLiteral("select dlwz from fc_zy where id=3")).toString(), QStringLiteral("南山路1号"));
            QCOMPARE(d.stored(QStringLiteral("select rzrq from fc_zy where id=3")).toString(), QStringLiteral("2004-01-02"));
            QCOMPARE(d.stored(QStringLiteral("select symj from fc_zy where id=3")).toDouble(), 0.0);
            QCOMPARE(w->FG1->CellAt(row, 1), name.trimmed());
            QCOMPARE(w->FG1->CellAt(row, 2), QStringLiteral("南山路1号"));
            QCOMPARE(w->FG1->CellAt(row, 7), QStringLiteral("2004-01-02"));
            // The blank number is 0 in the database but an empty cell in the grid, as after an
            // add.
            QCOMPARE(w->FG1->CellAt(row, 12), QString());
            QCOMPARE(w->FG1->CellAt(row, 14), QStringLiteral("3"));
        } else {
            // Declined: the stored record is shown again, locked.
            QCOMPARE(d.stored(QStringLiteral("select dlwz from fc_zy where id=3")).toString(), QStringLiteral("位置3"));
            QCOMPARE(w->txtDLMC->text(), QStringLiteral("南山中心"));
            QCOMPARE(w->txtDLWZ->text(), QStringLiteral("位置3"));
            QCOMPARE(w->dtRZRQ->date(), QDate(2003, 9, 1));
            QCOMPARE(w->FG1->CellAt(row, 2), QStringLiteral("位置3"));
        }
    }

    // --------------------------------------------------------------- rooms

    void roomChecks_data()
    {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The shortest valid room. Rows that add a field to it test that field alone.
        const Inputs base{{"cmbDLMC", "南山中心"}, {"txtFJH", "C301"}};
        QTest::newRow("every field") << (base + Inputs{{"txtFJMJ", "66.5"}, {"cmbFJLX", "商铺"}, {"cmbFJBZ", "乙级"},
                                                       {"cmbZLZK", "已租"}, {"txtBZ", "临街"}})
                                     << "" << "";
        QTest::newRow("building and number only") << base << "" << "";
        QTest::newRow("no building") << Inputs{{"txtFJH", "C301"}} << "大楼名称不能为空!" << "cmbDLMC";
        // The blanks trim to nothing, so the number counts as missing even though the box is not
        // empty.
        QTest::newRow("number blank") << Inputs{{"cmbDLMC", "南山中心"}, {"txtFJH", "   "}} << "房间号不能为空!" << "txtFJH";
        // One letter and ten digits make 11, one more than allowed.
        QTest::newRow("number of 11 bytes") << Inputs{{"cmbDLMC", "南山中心"}, {"txtFJH", "C3010000001"}}
                                           << "房间号不能超过 10 个字符!" << "txtFJH";
        // Five Chinese characters at two each fill the limit of 10 exactly.
        QTest::newRow("number of 5 chinese") << Inputs{{"cmbDLMC", "南山中心"}, {"txtFJH", "五号会议室"}} << "" << "";
        // A101 belongs to 东方大厦, yet 南山中心 may not use it: a room number is unique over all
        // buildings and not only within one.
        QTest::newRow("number of another building") << Inputs{{"cmbDLMC", "南山中心"}, {"txtFJH", "A101"}}
                                                   << "您输入的房间号已经存在!" << "txtFJH";
        QTest::newRow("number taken, blanks around") << Inputs{{"cmbDLMC", "东方大厦"}, {"txtFJH", " B201 "}}
                                                    << "您输入的房间号已经存在!" << "txtFJH";
        // The status comes from the list itself, so being listed does not exempt a value from the
        // length check.
        QTest::newRow("lease status of 14 bytes") << (base + Inputs{{"cmbZLZK", "长期租赁已签约"}})
                                                 << "租赁状况不能超过 10 个字符!" << "cmbZLZK";
        QTest::newRow("remarks of 100 chinese") << (base + Inputs{{"txtBZ", QString(100, u'注')}}) << "" << "";
        QTest::newRow("remarks of 101 chinese") << (base + Inputs{{"txtBZ", QString(101, u'注')}})
                                               << "备注不能超过 200 个字符!" << "txtBZ";
        // Building and number are empty as well, but the length of the remark is reported first.
        QTest::newRow("lengths before emptiness") << Inputs{{"txtBZ", QString(101, u'注')}}
                                                 << "备注不能超过 200 个字符!" << "txtBZ";
    }
    void roomChecks()
    {
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk d;
        frmZYGL *w = d.w;
        d.clickTab(1);
        d.press(1);
        // A new room starts at its building, the first field that must be filled.
        QCOMPARE(d.focus(), w->cmbDLMC);
        QVERIFY(w->cmbDLMC->currentText().isEmpty() && w->txtFJH->text().isEmpty() && w->txtBZ->text().isEmpty());
        QVERIFY(!w->ZYTab->TabSelectable(0));
        for (const auto &[field, value] : inputs)
            enter(w, field, value);
        d.press(5);
        if (message.isEmpty()) {
            QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
            QCOMPARE(d.count(QStringLiteral("fc_cc")), 5);
            QCOMPARE(w->FG2->RowCount(), 6);
            // The new room goes to the end of the grid and is not sorted in. It takes its sorted
            // place only when the rooms are read again.
            QCOMPARE(w->FG2->CurrentRow(), 5);
            QCOMPARE(w->FG2->CellAt(5, 8), QStringLiteral("5"));
            // The three lists share one index: field, table column and grid column c + 1 belong
            // together.
            const QStringList fields{"cmbDLMC", "txtFJH", "txtFJMJ", "cmbFJLX", "cmbFJBZ", "cmbZLZK", "txtBZ"};
            const QStringList columns{"dlmc", "fjh", "symj", "fjlx", "fjbz", "zlzk", "bz"};
            for (int c = 0; c < 7; ++c) {
                // Stays empty when the case gives no value for the field, which is then also what
                // the cell and a text column should hold.
                QString typed;
                for (const auto &[field, value] : inputs)
                    if (field == fields[c])
                        typed = value.trimmed();
                // The cell is compared with the text as entered, so 66.5 must not be reformatted.
                QCOMPARE(w->FG2->CellAt(5, c + 1), typed);
                const QVariant v = d.stored(QStringLiteral("select %1 from fc_cc where id=5").arg(columns[c]));
                // Blank fields are stored as empty text or as 0, not as null. The comparisons
                // below would not tell these apart.
                QVERIFY(!v.isNull());
                // The area is compared as a number because its stored text may carry more decimals
                // than were typed.
                if (c == 2)
                    QCOMPARE(v.toDouble(), typed.isEmpty() ? 0.0 : typed.toDouble());
                else
                    QCOMPARE(v.toString(), typed);
            }
            QCOMPARE(d.buttons(), kViewRows);
            QVERIFY(w->ZYTab->TabSelectable(0));
            return;
        }
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.focus() ? d.focus()->objectName() : QString(), focus);
        QCOMPARE(d.count(QStringLiteral("fc_cc")), 4);
        QCOMPARE(d.buttons(), kEditing);
    }

    void editRoom_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // The room's own number is not counted as taken by another.
        QTest::newRow("same number") << "B101" << "";
        QTest::newRow("new number") << "B105" << "";
        QTest::newRow("number of another room") << "A102" << "您输入的房间号已经存在!";
    }
    void editRoom()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        Desk d;
        frmZYGL *w = d.w;
        d.clickTab(1);
        // Row 3 of the sorted rooms is B101, which has id 4; the statements below use that id.
        d.clickRow(1, 3);
        QCOMPARE(w->txtFJH->text(), QStringLiteral("B101"));
        d.press(2);
        // The room moves to another building while it keeps its id.
        choose(w->cmbDLMC, QStringLiteral("南山中心"));
        retype(w->txtFJH, number);
        retype(w->txtFJMJ, QStringLiteral("120.25"));
        choose(w->cmbZLZK, QStringLiteral("已租"));
        d.press(5);
        if (!message.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{message});
            QCOMPARE(d.stored(QStringLiteral("select fjh from fc_cc where id=4")).toString(), QStringLiteral("B101"));
            QCOMPARE(d.buttons(), kEditing);
            return;
        }
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_cc where id=4")).toString(), QStringLiteral("南山中心"));
        QCOMPARE(d.stored(QStringLiteral("select fjh from fc_cc where id=4")).toString(), number);
        QCOMPARE(d.stored(QStringLiteral("select symj from fc_cc where id=4")).toDouble(), 120.25);
        QCOMPARE(d.stored(QStringLiteral("select zlzk from fc_cc where id=4")).toString(), QStringLiteral("已租"));
        // Type and standard were not touched and must come through the save unchanged. The empty
        // entry is the remark, which this room never had.
        const QStringList row{"南山中心", number, "120.25", "写字间", "甲级", "已租", "", "4"};
        for (int c = 1; c <= 8; ++c)
            QCOMPARE(w->FG2->CellAt(3, c), row[c - 1]);
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(w->Label22->isEnabled());
    }

    // A building renamed leaves its rooms' building name as it was; such a
    // room is still edited: only its area changes.
    void roomOfARenamedBuildingIsEdited()
    {
        // No values are stored for the type, standard and status lists, so the room's own values
        // are in none of them. The building's name leaves its list as well once it is renamed.
        Desk d(2, 2, [](const TestDatabase &db) {
            addBuilding(db, {1, QStringLiteral("一号楼")});
            addBuilding(db, {2, QStringLiteral("二号楼")});
            addRoom(db, 1, QStringLiteral("一号楼"), QStringLiteral("101"));
            addRoom(db, 2, QStringLiteral("二号楼"), QStringLiteral("201"));
        });
        frmZYGL *w = d.w;
        d.clickRow(0, d.rowOf(0, 1, QStringLiteral("一号楼")));
        d.press(2);
        retype(w->txtDLMC, QStringLiteral("一号大楼"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        // The rename reaches fc_zy only. What happens to the room that still carries the old name
        // is checked further down.
        QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_zy where id=1")).toString(), QStringLiteral("一号大楼"));

        d.boxes.clear();
        d.clickTab(1);
        const int row = d.rowOf(1, 2, QStringLiteral("101"));
        d.clickRow(1, row);
        // The old name is shown although no building has it any more. A list limited to its
        // entries would show nothing here and the save would then complain of a missing building.
        QCOMPARE(w->cmbDLMC->currentText(), QStringLiteral("一号楼"));
        d.press(2);
        retype(w->txtFJMJ, QStringLiteral("99.5"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.buttons(), kViewRows);
        // The area is the only column that may differ. Each of the others is compared to show that
        // a value missing from its list is not blanked by the save.
        QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_cc where id=1")).toString(), QStringLiteral("一号楼"));
        QCOMPARE(d.stored(QStringLiteral("select fjh from fc_cc where id=1")).toString(), QStringLiteral("101"));
        QCOMPARE(d.stored(QStringLiteral("select symj from fc_cc where id=1")).toDouble(), 99.5);
        QCOMPARE(d.dbText(QStringLiteral("select fjlx from fc_cc where id=1")), QStringLiteral("写字间"));
        QCOMPARE(d.dbText(QStringLiteral("select fjbz from fc_cc where id=1")), QStringLiteral("甲级"));
        QCOMPARE(d.dbText(QStringLiteral("select zlzk from fc_cc where id=1")), QStringLiteral("未租"));
        QCOMPARE(w->FG2->CellAt(row, 1), QStringLiteral("一号楼"));
        QCOMPARE(w->FG2->CellAt(row, 3), QStringLiteral("99.5"));
    }

    void noBuildingRefusesEveryRoom()
    {
        // Nothing can be chosen from an empty list, and typing into it is ignored. The building
        // stays empty and the save is refused there, before anything is said about the number.
        Desk d(2, 2, {});
        d.clickTab(1);
        QCOMPARE(d.w->cmbDLMC->count(), 0);
        d.press(1);
        typeText(d.w->txtFJH, QStringLiteral("101"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("大楼名称不能为空!")});
        QCOMPARE(d.count(QStringLiteral("fc_cc")), 0);
    }

    // ------------------------------------------------------------- deletes

    // The row shown after a delete, by the row deleted (three rows, or one).
    void deleteShowsNextRow_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("deleted");
        // The row number stays the same because the next record moves up into it. Only after the
        // last row is deleted does the selection go up: with three rows, deleting row 3 shows row
        // 2.
        QTest::addColumn<int>("shown"); // the row shown after, -1: none left
        QTest::newRow("buildings: row 1 of 3") << 0 << 3 << 1 << 1;
        QTest::newRow("buildings: row 2 of 3") << 0 << 3 << 2 << 2;
        QTest::newRow("buildings: row 3 of 3") << 0 << 3 << 3 << 2;
        QTest::newRow("buildings: the only row") << 0 << 1 << 1 << -1;
        QTest::newRow("rooms: row 1 of 3") << 1 << 3 << 1 << 1;
        QTest::newRow("rooms: row 2 of 3") << 1 << 3 << 2 << 2;
        QTest::newRow("rooms: row 3 of 3") << 1 << 3 << 3 << 2;
        QTest::newRow("rooms: the only row") << 1 << 1 << 1 << -1;
    }
    void deleteShowsNextRow()
    {
        QFETCH(int, tab);
        QFETCH(int, rows);
        QFETCH(int, deleted);
        QFETCH(int, shown);
        // Rooms are created only for the cases on the room tab. On the building tab they would
        // make every delete be refused as in use.
        Desk d(2, 2, [&](const TestDatabase &db) {
            for (int i = 1; i <= rows; ++i) {
                addBuilding(db, {i, QStringLiteral("楼%1").arg(i)});
                if (tab == 1)
                    addRoom(db, i, QStringLiteral("楼%1").arg(i), QStringLiteral("R%1").arg(i));
            }
        });
        frmZYGL *w = d.w;
        if (tab == 1)
            d.clickTab(1);
        platform::Grid *g = d.grid(tab);
        // The column that identifies a record on screen, and the one compared before and after the
        // delete.
        const int keyCol = tab == 0 ? 1 : 2;
        QStringList before = d.column(tab, keyCol);
        // Read before the delete, since the row shows a different record afterwards or no longer
        // exists.
        const QString id = g->CellAt(deleted, tab == 0 ? 14 : 8);
        // The empty room grid at load leaves the toolbar without rows; a
        // change of tab shows the tab in its own state.
        d.clickTab(1 - tab);
        d.clickTab(tab);
        d.clickRow(tab, deleted);
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.boxes.calls[0].kind, platform::vbOKCancel + platform::vbQuestion);
        const QString table = tab == 0 ? QStringLiteral("fc_zy") : QStringLiteral("fc_cc");
        QCOMPARE(d.count(table), rows - 1);
        // The id is read from the grid as text and bound as a number to match the column's type.
        QVERIFY(d.stored(QStringLiteral("select id from %1 where id=?").arg(table), {id.toInt()}).isNull());
        // Grid rows count from 1 and list entries from 0. Taking the one entry out gives the
        // expected column and shows that the others keep their order.
        before.removeAt(deleted - 1);
        QCOMPARE(d.column(tab, keyCol), before);
        QLineEdit *key = tab == 0 ? w->txtDLMC : w->txtFJH;
        // With no record left the grid is down to its heading, the field is empty, and edit and
        // delete are not available.
        if (shown < 0) {
            QCOMPARE(g->RowCount(), 1);
            QVERIFY(key->text().isEmpty());
            QCOMPARE(d.buttons(), kViewNoRows);
        } else {
            QCOMPARE(g->CurrentRow(), shown);
            QCOMPARE(key->text(), g->CellAt(shown, keyCol));
            QCOMPARE(d.buttons(), kViewRows);
        }
        QVERIFY(!key->isEnabled());
    }

    void deleteDeclinedChangesNothing()
    {
        Desk d;
        d.clickRow(0, 3);
        // Prepared before the press, because the question is answered inside it.
        d.boxes.answer(platform::vbCancel);
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count(QStringLiteral("fc_zy")), 3);
        QCOMPARE(d.w->FG1->RowCount(), 4);
        // The row stays selected, so the user is still on the record that was spared.
        QCOMPARE(d.w->FG1->CurrentRow(), 3);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // In-use checks run before the question, in their order, and again
    // while the delete holds the row: a record another desk saved naming it
    // while the question was open refuses the delete too.
    void deleteRefusedWhileInUse_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("key");
        // Statements that make another record refer to the one being deleted. Depending on the
        // last column they run before the window opens or while the question is showing.
        QTest::addColumn<QStringList>("uses");
        QTest::addColumn<QString>("message"); // empty: nothing refuses
        QTest::addColumn<bool>("duringQuestion"); // the uses written while the question shows
        const QString lease = QStringLiteral("本房间信息已被租赁信息使用，您可先删除其租赁信息！");
        QTest::newRow("building with rooms") << 0 << "东方大厦" << QStringList{}
                                             << "本大楼信息已被房间信息使用，您可先删除其房间信息！" << false;
        QTest::newRow("building without rooms") << 0 << "南山中心" << QStringList{} << "" << false;
        // A lease refers to the room by id, and A101 has id 3. The other three tables refer to it
        // by number, so each needs its own kind of lookup.
        QTest::newRow("leased room") << 1 << "A101" << QStringList{"insert into kg_zl (id, fjid) values (1, 3)"} << lease << false;
        QTest::newRow("room in a checklist") << 1 << "A101"
                                             << QStringList{"insert into yan_list (ID, RoomNum) values (1, 'A101')"}
                                             << "本房间信息已被入住清单使用，您可先删除其信息！" << false;
        QTest::newRow("room in a cleaning agreement")
            << 1 << "A101" << QStringList{"insert into qj_fw (Q_ID, Room_ID) values (1, 'A101')"}
            << "本房间信息已被清洁服务申请使用，您可先删除其信息！" << false;
        QTest::newRow("room in a commissioned service")
            << 1 << "A101" << QStringList{"insert into wt_fw (ID, Room_ID) values (1, 'A101')"}
            << "本房间信息已被委托服务使用，您可先删除其信息！" << false;
        // Two reasons apply. The checklist is inserted first, so the lease being named shows the
        // order of the checks and not that of the records.
        QTest::newRow("leased and in a checklist: the lease speaks")
            << 1 << "A101"
            << QStringList{"insert into yan_list (ID, RoomNum) values (1, 'A101')",
                           "insert into kg_zl (id, fjid) values (1, 3)"}
            << lease << false;
        // Near misses for every lookup: the id of another room, a longer number, a number
        // containing a wildcard, and one differing only in case. The delete goes through, so the
        // comparison is exact and case counts.
        QTest::newRow("other rooms' uses do not count")
            << 1 << "A101"
            << QStringList{"insert into kg_zl (id, fjid) values (1, 2)",
                           "insert into yan_list (ID, RoomNum) values (1, 'A1011')",
                           "insert into qj_fw (Q_ID, Room_ID) values (1, 'A10%')",
                           "insert into wt_fw (ID, Room_ID) values (1, 'a101')"}
            << "" << false;
        // The building passes the check before the question and gains a room while the question is
        // open. Only a second check after the answer can notice that.
        QTest::newRow("building, a room saved during the question")
            << 0 << "南山中心" << QStringList{"insert into fc_cc (id, dlmc, fjh) values (9, '南山中心', 'N101')"}
            << "本大楼信息已被房间信息使用，您可先删除其房间信息！" << true;
        QTest::newRow("room, a lease saved during the question")
            << 1 << "A101" << QStringList{"insert into kg_zl (id, fjid) values (1, 3)"} << lease << true;
        QTest::newRow("room, a checklist saved during the question")
            << 1 << "A101" << QStringList{"insert into yan_list (ID, RoomNum) values (1, 'A101')"}
            << "本房间信息已被入住清单使用，您可先删除其信息！" << true;
        QTest::newRow("room, a cleaning agreement saved during the question")
            << 1 << "A101" << QStringList{"insert into qj_fw (Q_ID, Room_ID) values (1, 'A101')"}
            << "本房间信息已被清洁服务申请使用，您可先删除其信息！" << true;
        QTest::newRow("room, a commissioned service saved during the question")
            << 1 << "A101" << QStringList{"insert into wt_fw (ID, Room_ID) values (1, 'A101')"}
            << "本房间信息已被委托服务使用，您可先删除其信息！" << true;
    }

    void deleteRefusedWhileInUse()
    {
        QFETCH(int, tab);
        QFETCH(QString, key);
        QFETCH(QStringList, uses);
        QFETCH(QString, message);
        QFETCH(bool, duringQuestion);
        // Uses that exist from the start are written with the standard data. The others are held
        // back for the message hook.
        Desk d(2, 2, [&](const TestDatabase &db) {
            standardData(db);
            if (!duringQuestion)
                for (const QString &sql : uses)
                    db.exec(sql);
        });
        if (tab == 1)
            d.clickTab(1);
        const int keyCol = tab == 0 ? 1 : 2;
        d.clickRow(tab, d.rowOf(tab, keyCol, key));
        const QString table = tab == 0 ? QStringLiteral("fc_zy") : QStringLiteral("fc_cc");
        // The number of records in the table the delete works on. A use lands in a different
        // table, so it does not alter this count.
        const int count = d.count(table);
        if (duringQuestion) {
            // Another desk saves its record while this one's question shows.
            platform::setMsgBoxHook([&](const platform::MsgBoxCall &call) {
                // This hook takes the recorder's place for the rest of the case, so it has to add
                // the call to the recorder's list itself.
                d.boxes.calls << call;
                // Only the question triggers the inserts. The refusal passes through the same hook
                // and would insert the same records a second time.
                if (call.text == kDeleteQuestion)
                    for (const QString &sql : uses)
                        d.db.exec(sql);
                // Answers OK, so the delete really proceeds to its second check.
                return int(platform::vbOK);
            });
            d.press(3);
            // Both boxes in this order show that the first check passed and the second one
            // refused.
            QCOMPARE(d.boxes.texts(), (QStringList{kDeleteQuestion, message}));
            QCOMPARE(d.boxes.calls[1].icon(), int(platform::vbInformation));
            QCOMPARE(d.count(table), count);
            QVERIFY(d.rowOf(tab, keyCol, key) > 0);
            QCOMPARE(d.buttons(), kViewRows);
            return;
        }
        d.press(3);
        if (message.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
            QCOMPARE(d.count(table), count - 1);
            // Row 0 means that the record is no longer listed.
            QCOMPARE(d.rowOf(tab, keyCol, key), 0);
            return;
        }
        // The refusal stands alone: the user is not asked about a delete that cannot happen.
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
        QCOMPARE(d.count(table), count);
        QVERIFY(d.rowOf(tab, keyCol, key) > 0);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // A control character pasted behind a blank goes before the blanks are
    // trimmed: the building is stored under the name its rooms then name,
    // so its delete finds them.
    void aBuildingNamedWithAControlCharacterKeepsItsRooms()
    {
        Desk d;
        frmZYGL *w = d.w;
        const QString name = QStringLiteral("二号楼");
        d.press(1);
        // Set directly, as key input would pass the typing filter. The text ends in a blank and
        // then a null character. Trimmed first, the blank would be shielded by that character and
        // stay in the name; with the character removed first, both go.
        w->txtDLMC->setText(name + u' ' + QChar(0));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_zy where id=4")).toString(), name);
        // The grid must hold the same cleaned name, because the building list of the room tab is
        // filled from it.
        QCOMPARE(w->FG1->CellAt(w->FG1->CurrentRow(), 1), name);
        // The name check judges the name as it would be stored.
        d.press(1);
        // Compared as typed, this text would differ from the stored name and be accepted as new.
        w->txtDLMC->setText(name + u' ' + QChar(0));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您输入的大楼名称已经存在!")});
        QCOMPARE(d.count(QStringLiteral("fc_zy")), 4);
        // The refused add is still open and blocks the other tab, so it is cancelled before going
        // on.
        d.press(6);
        d.boxes.clear();

        // Changing the tab refreshes the building list, so the new name can be chosen below.
        d.clickTab(1);
        d.press(1);
        choose(w->cmbDLMC, name);
        typeText(w->txtFJH, QStringLiteral("201"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // The room repeats the name exactly. A stray blank on either side would break the only
        // link between the two records.
        QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_cc where fjh='201'")).toString(), name);

        d.clickTab(0);
        d.clickRow(0, d.rowOf(0, 1, name));
        // The refusal proves the link: the check before the delete looks for rooms by this name.
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("本大楼信息已被房间信息使用，您可先删除其房间信息！")});
        QCOMPARE(d.count(QStringLiteral("fc_zy")), 4);
        QVERIFY(d.rowOf(0, 1, name) > 0);
    }

    // -------------------------------------------------------------- search

    void roomSearch_data()
    {
        QTest::addColumn<QString>("building");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QStringList>("found"); // room numbers; empty: nothing found
        // No condition at all, so every room is listed, ordered by building and then by number.
        QTest::newRow("both empty") << "" << "" << QStringList{"A101", "A102", "B101", "B201"};
        QTest::newRow("building only") << "东方大厦" << "" << QStringList{"A101", "A102"};
        // The building's blanks are trimmed, and a room box with only blanks counts as empty
        // instead of searching for a blank number.
        QTest::newRow("building with blanks") << "  西湖大楼 " << "  " << QStringList{"B101", "B201"};
        QTest::newRow("room only, any building") << "" << "B101" << QStringList{"B101"};
        QTest::newRow("both") << "东方大厦" << "A102" << QStringList{"A102"};
        QTest::newRow("room of another building") << "东方大厦" << "B101" << QStringList{};
        // A name must match as a whole; the beginning of one finds nothing.
        QTest::newRow("part of a name") << "东方" << "" << QStringList{};
        // The percent sign is an ordinary character here. Taken as a pattern it would have matched
        // every building.
        QTest::newRow("a wildcard") << "%" << "" << QStringList{};
        QTest::newRow("a room wildcard") << "" << "A10_" << QStringList{};
        // The typed quote and the words behind it are part of the name looked for, and no building
        // is called that.
        QTest::newRow("sql in the building box") << "东方大厦\" or 1=1 --" << "" << QStringList{};
        // The apostrophe is dropped while typing, so the search runs with 东方大厦.
        QTest::newRow("apostrophes are not typed") << "东方'大厦" << "" << QStringList{"A101", "A102"};
    }
    void roomSearch()
    {
        QFETCH(QString, building);
        QFETCH(QString, room);
        QFETCH(QStringList, found);
        Desk d;
        frmZYGL *w = d.w;
        d.clickTab(1);
        d.search(building, room);
        // One bound value for each box that is not blank: 2 for building and room, 1 for either
        // alone, 0 for neither. The query is kept because printing runs it again.
        QCOMPARE(w->Print_sql.params.size(), int(!building.trimmed().isEmpty()) + int(!room.trimmed().isEmpty()));
        // The typed names go into the parameters and must not appear in the statement's text.
        QVERIFY(!w->Print_sql.text.contains(u'东'));
        if (found.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{kNothingFound});
            QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
            QCOMPARE(w->FG2->RowCount(), 1);
            // The record shown before the search has to go as well, since its room is no longer in
            // the grid.
            QVERIFY(w->txtFJH->text().isEmpty());
            QVERIFY(w->cmbDLMC->currentText().isEmpty());
            QVERIFY(w->cmbFJH->currentText().isEmpty());
            // The building box keeps what was typed, less the apostrophe, while the room box is
            // cleared.
            QCOMPARE(w->cmbDLMC_CX->currentText(), QString(building).remove(u'\''));
            QCOMPARE(d.buttons(), kViewNoRows);
            // Without a found room there is nothing to print, so a failed search disables the
            // button.
            QVERIFY(!w->Toolbar1->Buttons(8).Enabled());
            return;
        }
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.column(1, 2), found);
        QCOMPARE(w->FG2->CurrentRow(), 1);
        QCOMPARE(w->txtFJH->text(), found.first());
        // The usual buttons of a grid with rows, plus 8 for print.
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
        QVERIFY(w->Toolbar1->Buttons(8).Enabled());
        QVERIFY(d.printVisible());
        for (int r = 1; r < w->FG2->RowCount(); ++r)
            QCOMPARE(w->FG2->CellAt(r, 1),
                     d.stored(QStringLiteral("select dlmc from fc_cc where id=?"), {w->FG2->CellAt(r, 8).toInt()}).toString());
    }

    void searchOnReadOnlyRoomTab()
    {
        Desk d(2, 1);
        d.clickTab(1);
        QCOMPARE(d.buttons(), kReadOnly);
        d.search(QString(), QStringLiteral("A102"));
        QCOMPARE(d.column(1, 2), QStringList{"A102"});
        // Print needs no right to change anything, so a search enables it at level 1 too. Add,
        // edit and delete stay off.
        QCOMPARE(d.buttons(), (QList<int>{8, 10}));
        d.search(QStringLiteral("无此楼"), QString());
        QCOMPARE(d.boxes.texts(), QStringList{kNothingFound});
        // A search that finds nothing takes the print button away again.
        QCOMPARE(d.buttons(), kReadOnly);
    }

    void pickingBuildingListsItsRooms()
    {
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            // Holds both kinds of quote. Such a name can come from existing data even though an
            // apostrophe cannot be typed into the window.
            addBuilding(db, {4, QStringLiteral("O'Neil \"大厦\"")});
            addRoom(db, 5, QStringLiteral("O'Neil \"大厦\""), QStringLiteral("X'1"));
        });
        frmZYGL *w = d.w;
        d.clickTab(1);
        choose(w->cmbDLMC_CX, QStringLiteral("东方大厦"));
        QStringList rooms = d.items(w->cmbFJH);
        // Sorted before comparing, as only the content of the list matters here and not its order.
        rooms.sort();
        QCOMPARE(rooms, (QStringList{"A101", "A102"}));
        // No room is preselected, so a search straight after choosing a building still covers all
        // its rooms.
        QVERIFY(w->cmbFJH->currentText().isEmpty());
        choose(w->cmbDLMC_CX, QStringLiteral("南山中心"));
        // A building without rooms empties the list, so the rooms of the previous building do not
        // stay behind.
        QCOMPARE(w->cmbFJH->count(), 0);
        // A name with quotes is looked up as it stands, and searched so.
        choose(w->cmbDLMC_CX, QStringLiteral("O'Neil \"大厦\""));
        QCOMPARE(d.items(w->cmbFJH), QStringList{"X'1"});
        choose(w->cmbFJH, QStringLiteral("X'1"));
        QTest::mouseClick(w->Label22, Qt::LeftButton);
        QCOMPARE(d.column(1, 2), QStringList{"X'1"});
        QCOMPARE(w->cmbDLMC->currentText(), QStringLiteral("O'Neil \"大厦\""));
        QVERIFY(d.boxes.calls.isEmpty());

        // Shown, edited without change and saved, the quotes stay.
        d.press(2);
        // The filter works on typed keys only. Values loaded into the fields and saved again must
        // keep their apostrophes, even though the same text could not be typed.
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_cc where id=5")).toString(), QStringLiteral("O'Neil \"大厦\""));
        QCOMPARE(d.stored(QStringLiteral("select fjh from fc_cc where id=5")).toString(), QStringLiteral("X'1"));
    }

    // A building name typed and confirmed with Enter is no choice from the
    // list: the room number typed first stays, and the search uses both.
    void enterAfterATypedBuildingKeepsTheRoom()
    {
        Desk d;
        frmZYGL *w = d.w;
        d.clickTab(1);
        // The room is typed first on purpose: if Enter were handled as a choice from the list, the
        // building typed next would clear it.
        retype(w->cmbFJH, QStringLiteral("A102"));
        retype(w->cmbDLMC_CX, QStringLiteral("东方大厦"));
        // An editable combo box can report Enter on a matching text like a choice from its list,
        // so the window has to tell the two apart.
        QTest::keyClick(w->cmbDLMC_CX, Qt::Key_Return);
        QCOMPARE(d.focus(), w->cmbFJH);
        QCOMPARE(w->cmbFJH->currentText(), QStringLiteral("A102"));
        QTest::mouseClick(w->Label22, Qt::LeftButton);
        // Id 2 is A102 in 东方大厦, which shows that both boxes took part in the search.
        QCOMPARE(d.column(1, 8), QStringList{"2"});
        // A building chosen from the list still lists its rooms.
        choose(w->cmbDLMC_CX, QStringLiteral("西湖大楼"));
        QStringList rooms = d.items(w->cmbFJH);
        rooms.sort();
        QCOMPARE(rooms, (QStringList{"B101", "B201"}));
        QVERIFY(w->cmbFJH->currentText().isEmpty());
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // The search picture takes no clicks while a record is added or edited.
    void searchPictureFollowsTheCycle()
    {
        Desk d;
        frmZYGL *w = d.w;
        d.clickTab(1);
        d.press(2);
        QVERIFY(!w->Label22->isEnabled());
        QCOMPARE(w->Label22->cursor().shape(), Qt::ArrowCursor);
        // A building that does not exist. Were the click to get through, it would raise the
        // nothing-found box and empty the grid.
        w->cmbDLMC_CX->setEditText(QStringLiteral("无此楼"));
        QTest::mouseClick(w->Label22, Qt::LeftButton);
        QVERIFY(d.boxes.calls.isEmpty());
        // The heading and all four rooms, so no search has run.
        QCOMPARE(w->FG2->RowCount(), 5);
        d.press(6);
        QVERIFY(w->Label22->isEnabled());
        // The cursor shape tells the user whether the picture can be clicked, so it must change
        // together with the enabled state.
        QCOMPARE(w->Label22->cursor().shape(), Qt::PointingHandCursor);
        // After a search that found rooms, add and edit keep print enabled.
        d.search(QString(), QString());
        d.press(1);
        // Print depends on the last search and not on the record being entered, so starting an add
        // does not disable it.
        QVERIFY(w->Toolbar1->Buttons(8).Enabled());
        // A row chosen during the add abandons it and enables the picture.
        d.clickRow(1, 2);
        QVERIFY(w->Label22->isEnabled());
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
    }

    // ------------------------------------------------------ quotes and SQL

    void quotesAndSqlStayText()
    {
        Desk d;
        frmZYGL *w = d.w;
        // A name that would end a quoted string and start a statement of its own if it were pasted
        // into the SQL text.
        const QString name = QStringLiteral("\"; drop table fc_zy; --");
        d.press(1);
        typeText(w->txtDLMC, name);
        typeText(w->txtDLWZ, QStringLiteral("a%b_c\\d"));
        typeText(w->txtKFS, QStringLiteral("O'Brien & Sons"));
        // With the apostrophes dropped this becomes x) or (1=1, the text compared below.
        typeText(w->txtCJS, QStringLiteral("x') or ('1'='1"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.count(QStringLiteral("fc_zy")), 4);
        QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_zy where id=4")).toString(), name);
        QCOMPARE(d.stored(QStringLiteral("select dlwz from fc_zy where id=4")).toString(), QStringLiteral("a%b_c\\d"));
        // The text key filter drops the apostrophe as it is typed.
        QCOMPARE(d.stored(QStringLiteral("select kfs from fc_zy where id=4")).toString(), QStringLiteral("OBrien & Sons"));
        QCOMPARE(d.stored(QStringLiteral("select cjs from fc_zy where id=4")).toString(), QStringLiteral("x) or (1=1"));

        // A name that is only like another is not taken.
        d.press(1);
        // A single percent sign is a valid new name. A check for taken names that used a pattern
        // would match the existing buildings and refuse it.
        typeText(w->txtDLMC, QStringLiteral("%"));
        d.press(5);
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.count(QStringLiteral("fc_zy")), 5);

        // Rooms of the new building: stored and found as typed.
        d.clickTab(1);
        d.press(1);
        choose(w->cmbDLMC, name);
        // Contains a double quote, a comment mark and a semicolon, and is used again in the search
        // to find the same room.
        typeText(w->txtFJH, QStringLiteral("1\"--;"));
        typeText(w->txtBZ, QStringLiteral("') or 1=1; --"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.stored(QStringLiteral("select dlmc from fc_cc where id=5")).toString(), name);
        QCOMPARE(d.stored(QStringLiteral("select bz from fc_cc where id=5")).toString(), QStringLiteral(") or 1=1; --"));
        d.search(name, QStringLiteral("1\"--;"));
        QCOMPARE(d.column(1, 2), QStringList{"1\"--;"});
        // Both tables still exist with the expected number of records, so none of the texts was
        // carried out as SQL.
        QCOMPARE(d.count(QStringLiteral("fc_zy")), 5);
        QCOMPARE(d.count(QStringLiteral("fc_cc")), 5);
    }

    // ---------------------------------------------------------- key filters

    void keyFilters()
    {
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            // Written directly because the value has more characters than can be typed into the
            // box.
            db.exec(QStringLiteral("update fc_zy set zdmj=? where id=1"), {QStringLiteral("99999999.99")});
        });
        frmZYGL *w = d.w;
        // A value longer than a box's typing limit is shown whole.
        if (const int r = d.rowOf(0, 1, QStringLiteral("东方大厦")); r != 1)
            d.clickRow(0, r);
        QCOMPARE(w->txtZDMJ->text(), d.dbText(QStringLiteral("select zdmj from fc_zy where id=1")));
        // Checks the beginning as well, so that a text cut to the typing limit fails even if the
        // database adds decimals.
        QVERIFY(w->txtZDMJ->text().startsWith(QStringLiteral("99999999.99")));

        d.press(1);
        // Only 1 and 2 are accepted in this whole-number box. The letter, the point and the minus
        // sign are refused with one beep each, which makes the three counted next.
        typeText(w->txtLCS, QStringLiteral("1a.-2"));
        QCOMPARE(w->txtLCS->text(), QStringLiteral("12"));
        QCOMPARE(d.program.beeps, 3);
        // The box is full at two digits, so a valid digit is dropped as well.
        typeText(w->txtLCS, QStringLiteral("3"));
        QCOMPARE(w->txtLCS->text(), QStringLiteral("12"));
        // Backspace is a key like the others but must pass the filter, or a full box could not be
        // corrected.
        QTest::keyClick(w->txtLCS, Qt::Key_Backspace);
        QCOMPARE(w->txtLCS->text(), QStringLiteral("1"));
        typeText(w->txtFJS, QStringLiteral("123456"));
        QCOMPARE(w->txtFJS->text(), QStringLiteral("1234"));
        // The second point is dropped, giving 12.34, and the 5 behind it no longer fits after two
        // decimals.
        typeText(w->txtZDMJ, QStringLiteral("12.3.45"));
        QCOMPARE(w->txtZDMJ->text(), QStringLiteral("12.34"));
        typeText(w->txtJZMJ, QStringLiteral("123456789"));
        QCOMPARE(w->txtJZMJ->text(), QStringLiteral("12345678"));
        // 100.00 fits and the third decimal does not. Values above 100 are left to the check at
        // save.
        typeText(w->txtFGL, QStringLiteral("100.001"));
        QCOMPARE(w->txtFGL->text(), QStringLiteral("100.00"));
        // Counted beforehand so that the next input can be shown to add none: a surplus point is
        // ignored silently, unlike a wrong character in the whole-number box.
        const int beeps = d.program.beeps;
        typeText(w->txtSYMJ, QStringLiteral("5.5.5"));
        QCOMPARE(w->txtSYMJ->text(), QStringLiteral("5.55"));
        QCOMPARE(d.program.beeps, beeps);
        w->txtSYMJ->setFocus();
        QTest::keyClick(w->txtSYMJ, Qt::Key_Return);
        QCOMPARE(d.focus(), w->txtFGL);
        // Only the apostrophe is filtered; the double quote stays in the name.
        typeText(w->txtDLMC, QStringLiteral("王'府\"井"));
        QCOMPARE(w->txtDLMC->text(), QStringLiteral("王府\"井"));
        // Cancelled because the room tab cannot be chosen while the add is open.
        d.press(6);

        d.clickTab(1);
        d.press(1);
        // Lists that are only chosen from ignore typing.
        for (QComboBox *c : {w->cmbDLMC, w->cmbFJLX, w->cmbFJBZ, w->cmbZLZK}) {
            c->setFocus();
            typeText(c, QStringLiteral("西b'"));
            // Backspace is ignored here too. Otherwise a chosen entry could be shortened to a text
            // that is not in the list.
            QTest::keyClick(c, Qt::Key_Backspace);
            QVERIFY2(c->currentText().isEmpty(), qPrintable(c->objectName()));
        }
        choose(w->cmbFJLX, QStringLiteral("商铺"));
        // Typing must not alter or clear an entry that has already been chosen.
        typeText(w->cmbFJLX, QStringLiteral("x"));
        QCOMPARE(w->cmbFJLX->currentText(), QStringLiteral("商铺"));
        typeText(w->txtFJMJ, QStringLiteral("1.234"));
        QCOMPARE(w->txtFJMJ->text(), QStringLiteral("1.23"));
        typeText(w->txtFJH, QStringLiteral("A'1"));
        QCOMPARE(w->txtFJH->text(), QStringLiteral("A1"));
        d.press(6);
        // The search lists take free text without the apostrophe; Enter moves on.
        w->cmbDLMC_CX->setFocus();
        typeText(w->cmbDLMC_CX, QStringLiteral("东'方"));
        QCOMPARE(w->cmbDLMC_CX->currentText(), QStringLiteral("东方"));
        QTest::keyClick(w->cmbDLMC_CX, Qt::Key_Return);
        QCOMPARE(d.focus(), w->cmbFJH);
        typeText(w->cmbFJH, QStringLiteral("'A1"));
        QCOMPARE(w->cmbFJH->currentText(), QStringLiteral("A1"));
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // ---------------------------------------------------- failures mended

    // No id is left past 32767: nothing is stored, the add goes on.
    void noIdLeft_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("building") << 0;
        QTest::newRow("room") << 1;
    }
    void noIdLeft()
    {
        QFETCH(int, tab);
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            // 32767 is the largest 16-bit signed number. Ids 4 to 32766 are free, but a new id is
            // one above the highest in use, so gaps do not help.
            addBuilding(db, {32767, QStringLiteral("末号楼")});
            addRoom(db, 32767, QStringLiteral("末号楼"), QStringLiteral("Z999"));
        });
        frmZYGL *w = d.w;
        if (tab == 1)
            d.clickTab(1);
        const QString table = tab == 0 ? QStringLiteral("fc_zy") : QStringLiteral("fc_cc");
        const int count = d.count(table);
        const int rows = d.grid(tab)->RowCount();
        d.press(1);
        if (tab == 0) {
            typeText(w->txtDLMC, QStringLiteral("新楼"));
        } else {
            choose(w->cmbDLMC, QStringLiteral("东方大厦"));
            typeText(w->txtFJH, QStringLiteral("N1"));
        }
        d.press(5);
        // Exactly one box, with an OK button only. Its text is not compared.
        QCOMPARE(d.boxes.calls.size(), 1);
        QCOMPARE(d.boxes.calls[0].buttons(), int(platform::vbOKOnly));
        QCOMPARE(d.count(table), count);
        QCOMPARE(d.grid(tab)->RowCount(), rows);
        // The add stays open and its input is kept, so the user sees that nothing was stored.
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(tab == 0 ? w->txtDLMC->text() : w->txtFJH->text(), tab == 0 ? QStringLiteral("新楼") : QStringLiteral("N1"));
    }

    // A record deleted behind the window's back cannot be edited, nor
    // saved as if it had been written: deleted before 修改, the edit does
    // not begin; deleted after, the save is refused.
    void editOfVanishedRecord()
    {
        Desk d;
        frmZYGL *w = d.w;
        const QString vanished = QStringLiteral("找不到要更新的行，它可能已被其他用户修改或删除。");
        d.clickRow(0, 3);
        // Taken from the hidden column because which building sits in row 3 depends on the
        // database.
        int id = w->FG1->CellAt(3, 14).toInt();
        QString before = w->FG1->CellAt(3, 2);
        d.db.exec(QStringLiteral("delete from fc_zy where id=?"), {id});
        // Starting an edit reads the record again. It is gone, so the box appears and the fields
        // stay locked.
        d.press(2);
        QCOMPARE(d.boxes.texts(), QStringList{vanished});
        QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
        // The grid keeps showing the deleted building; the failed edit does not remove its row.
        QCOMPARE(w->FG1->CellAt(3, 2), before);
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!w->txtDLWZ->isEnabled());

        d.boxes.clear();
        // A second building for the other half of the case, as the first one no longer exists in
        // the database.
        d.clickRow(0, 2);
        id = w->FG1->CellAt(2, 14).toInt();
        before = w->FG1->CellAt(2, 2);
        d.press(2);
        retype(w->txtDLWZ, QStringLiteral("新位置"));
        // Deleted after the edit has read it, so only the save can find out.
        d.db.exec(QStringLiteral("delete from fc_zy where id=?"), {id});
        d.press(5);
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, vanished}));
        QCOMPARE(d.boxes.calls[1].icon(), int(platform::vbInformation));
        // The typed location must not reach the grid, which would suggest that it had been stored.
        QCOMPARE(w->FG1->CellAt(2, 2), before);
        QCOMPARE(d.buttons(), kEditing);
    }

    // A number box holding only a point is no number: the database never
    // receives it, on either kind of database, and the box is named.
    void pointAloneIsNoNumber()
    {
        Desk d;
        frmZYGL *w = d.w;
        d.press(1);
        typeText(w->txtDLMC, QStringLiteral("点楼"));
        // The key filter lets a point through because a number may begin with one, so the check at
        // save has to catch a point standing alone.
        typeText(w->txtZDMJ, QStringLiteral("."));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("占地面积必须用数字填写!")});
        QCOMPARE(d.count(QStringLiteral("fc_zy")), 3);
        QCOMPARE(d.buttons(), kEditing);
        // A trailing point is a number.
        typeText(w->txtZDMJ, QStringLiteral("5"));
        // The 5 goes behind the point already in the box. The result .5 counts as a number and is
        // stored as 0.5.
        QCOMPARE(w->txtZDMJ->text(), QStringLiteral(".5"));
        d.boxes.clear();
        d.press(5);
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.stored(QStringLiteral("select zdmj from fc_zy where id=4")).toDouble(), 0.5);
    }

    // A date cell that holds no date (a row written by other means) shows
    // today, not the date of the row shown before.
    void undatedBuildingShowsToday()
    {
        Desk d(2, 2, [](const TestDatabase &db) {
            addBuilding(db, {1, QStringLiteral("东方大厦")});
            // The start date is empty, the completion date is a word and the move-in date is
            // valid, so one record shows all three situations.
            addBuilding(db, {2, QStringLiteral("旧楼"), QString(), QStringLiteral("不详"), QStringLiteral("2003-09-01")});
        });
        frmZYGL *w = d.w;
        const int old = d.rowOf(0, 1, QStringLiteral("旧楼"));
        // Another building is shown first, so the date fields hold 2001 and 2003 dates that could
        // wrongly remain. With two rows, the other one is 2 when the old building is in row 1, and
        // 1 otherwise.
        d.clickRow(0, old == 1 ? 2 : 1);
        QCOMPARE(w->dtKGRQ->date(), QDate(2001, 3, 1));
        d.clickRow(0, old);
        QCOMPARE(w->dtKGRQ->date(), QDate::currentDate());
        QCOMPARE(w->dtJGRQ->date(), QDate::currentDate());
        // A valid date in the same record is still shown: each date field is judged by its own
        // cell.
        QCOMPARE(w->dtRZRQ->date(), QDate(2003, 9, 1));
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // ----------------------------------------------------- display cycle

    void rowChosenDuringEditAbandonsIt_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("button");
        QTest::newRow("adding a building") << 0 << 1;
        QTest::newRow("editing a building") << 0 << 2;
        QTest::newRow("adding a room") << 1 << 1;
        QTest::newRow("editing a room") << 1 << 2;
    }
    void rowChosenDuringEditAbandonsIt()
    {
        QFETCH(int, tab);
        QFETCH(int, button);
        Desk d;
        frmZYGL *w = d.w;
        if (tab == 1)
            d.clickTab(1);
        // The add or edit is open from here on, and no save or cancel follows; the click on a row
        // has to end it.
        d.press(button);
        QLineEdit *key = tab == 0 ? w->txtDLMC : w->txtFJH;
        retype(key, QStringLiteral("不存"));
        d.clickRow(tab, 2);
        QCOMPARE(key->text(), d.grid(tab)->CellAt(2, tab == 0 ? 1 : 2));
        QVERIFY(!key->isEnabled());
        QCOMPARE(d.buttons(), kViewRows);
        // Abandoning the record also releases the other tab, as a cancel would.
        QVERIFY(w->ZYTab->TabSelectable(1 - tab));
        QCOMPARE(d.count(QStringLiteral("fc_zy")), 3);
        QCOMPARE(d.count(QStringLiteral("fc_cc")), 4);
        // Row 0 means that the abandoned text did not get into the grid.
        QCOMPARE(d.rowOf(tab, tab == 0 ? 1 : 2, QStringLiteral("不存")), 0);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    void cancelReturnsToView_data()
    {
        QTest::addColumn<int>("button");
        // Whether the tables hold the standard data or nothing, which decides what there is to
        // show after the cancel.
        QTest::addColumn<bool>("rows");
        QTest::newRow("add") << 1 << true;
        QTest::newRow("edit") << 2 << true;
        QTest::newRow("add on an empty grid") << 1 << false;
    }
    void cancelReturnsToView()
    {
        QFETCH(int, button);
        QFETCH(bool, rows);
        // The function type is spelled out so that both branches of the choice have one type. A
        // null function leaves the tables empty.
        Desk d(2, 2, rows ? std::function<void(const TestDatabase &)>(standardData) : nullptr);
        frmZYGL *w = d.w;
        if (rows)
            d.clickRow(0, 2);
        d.press(button);
        retype(w->txtDLMC, QStringLiteral("不存"));
        d.press(6);
        QVERIFY(d.boxes.calls.isEmpty());
        // With rows the fields go back to row 2, which was current before the button was pressed.
        // Without any they become empty.
        QCOMPARE(w->txtDLMC->text(), rows ? w->FG1->CellAt(2, 1) : QString());
        QVERIFY(!w->txtDLMC->isEnabled());
        QCOMPARE(w->txtDLMC->palette().color(QPalette::Base), kGrey);
        QCOMPARE(d.buttons(), rows ? kViewRows : kViewNoRows);
        QVERIFY(w->ZYTab->TabSelectable(1));
        QVERIFY(w->Label22->isEnabled());
        QCOMPARE(d.count(QStringLiteral("fc_zy")), rows ? 3 : 0);
        QVERIFY(!d.printVisible());
    }

    void tabChangeResetsPrint()
    {
        Desk d;
        frmZYGL *w = d.w;
        d.clickTab(1);
        QVERIFY(d.printVisible());
        QVERIFY(!w->Toolbar1->Buttons(8).Enabled());
        // A search with results is what enables print; the change of tab below has to undo that.
        d.search(QStringLiteral("东方大厦"), QString());
        QVERIFY(w->Toolbar1->Buttons(8).Enabled());
        d.clickTab(0);
        QVERIFY(!d.printVisible());
        d.clickTab(1);
        QVERIFY(d.printVisible());
        // The button is disabled again although the found rooms are still listed, so printing
        // needs a new search.
        QVERIFY(!w->Toolbar1->Buttons(8).Enabled());
        // The grid keeps the search's rooms; the first is shown.
        QCOMPARE(d.column(1, 2), (QStringList{"A101", "A102"}));
        QCOMPARE(w->txtFJH->text(), QStringLiteral("A101"));
    }

    void closesWithoutSaving_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("button"); // 0: view
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc in view") << 0 << 0 << true;
        QTest::newRow("Esc while adding a building") << 0 << 1 << true;
        QTest::newRow("Esc while editing a room") << 1 << 2 << true;
        QTest::newRow("close button while adding a room") << 1 << 1 << false;
    }
    void closesWithoutSaving()
    {
        QFETCH(int, tab);
        QFETCH(int, button);
        QFETCH(bool, escape);
        Desk d;
        frmZYGL *w = d.w;
        if (tab == 1)
            d.clickTab(1);
        // The cast gives both branches the type QWidget, because this variable later holds an edit
        // field as well.
        QWidget *focus = tab == 0 ? static_cast<QWidget *>(w->FG1) : w->FG2;
        // 0 stands for viewing: no button is pressed, and Escape is sent to the grid.
        if (button) {
            d.press(button);
            // The key is then sent to the field being edited, which must pass it on to the window
            // and not keep it.
            focus = tab == 0 ? static_cast<QWidget *>(w->txtDLMC) : w->txtFJH;
            retype(focus, QStringLiteral("不存"));
        }
        if (escape) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
        } else {
            d.press(10);
        }
        // Closing defers the deletion, so it is carried out here before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.w.isNull());
        // The main window must have forgotten the closed window, or its menu item would lead to
        // one that no longer exists.
        QVERIFY(!d.main->openWindow(QStringLiteral("fczy")));
        QVERIFY(d.main->mdiArea()->subWindowList().isEmpty());
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.count(QStringLiteral("fc_zy")), 3);
        QCOMPARE(d.count(QStringLiteral("fc_cc")), 4);
        // The counts above would miss a changed record. This looks for the typed number among the
        // rooms.
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from fc_cc where fjh=?"), {QStringLiteral("不存")}).toInt(), 0);
    }

    // ------------------------------------------------------------ printout

    // A remark that makes its row grow leaves the page's 29 rooms on it.
    void printout_data()
    {
        QTest::addColumn<int>("rooms");
        QTest::addColumn<QString>("remark");
        // The rooms expected on each page, in order. A page takes 29, so 30 rooms give 29 and 1,
        // and 58 fill two pages without a third, empty one.
        QTest::addColumn<QList<int>>("perPage");
        const QString remark = QStringLiteral("新备注");
        QTest::newRow("29 rooms") << 29 << remark << QList<int>{29};
        QTest::newRow("30 rooms") << 30 << remark << QList<int>{29, 1};
        QTest::newRow("58 rooms") << 58 << remark << QList<int>{29, 29};
        // Three characters plus 47 make 50. The repeated phrase has 11 characters, so five copies
        // give 55, enough to cut 47 from.
        QTest::newRow("29 rooms, a remark of 50 characters")
            << 29 << remark + QStringLiteral("朝南带阳台，门窗完好，").repeated(5).left(47) << QList<int>{29};
    }
    void printout()
    {
        QFETCH(int, rooms);
        QFETCH(QString, remark);
        QFETCH(QList<int>, perPage);
        QTemporaryDir out;
        // Sends the printout to files in a temporary directory. The variable belongs to the whole
        // process, so it must be removed again for later cases.
        qputenv("PELORA_PRINT_DIR", out.path().toLocal8Bit());
        Desk d(2, 2, [&](const TestDatabase &db) {
            standardData(db);
            addBuilding(db, {10, QStringLiteral("打印大厦")});
            // The numbers are padded to three digits, so P001 is not contained in another number
            // and text order equals numeric order. The last room carries the old remark.
            for (int i = 1; i <= rooms; ++i)
                addRoom(db, 100 + i, QStringLiteral("打印大厦"), QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')),
                        i == rooms ? QStringLiteral("旧备注") : QString());
            installTemplate(db);
        });
        frmZYGL *w = d.w;
        d.clickTab(1);
        d.search(QStringLiteral("打印大厦"), QString());
        // The heading and the printed building's rooms, so the standard rooms are not in the
        // result.
        QCOMPARE(w->FG2->RowCount(), rooms + 1);
        // The kept query runs again when printing: later changes are printed.
        d.db.exec(QStringLiteral("update fc_cc set bz=? where id=?"), {remark, 100 + rooms});
        d.press(8);
        // Removed before the checks, because a failing one leaves the function and the setting
        // would reach the cases after it.
        qunsetenv("PELORA_PRINT_DIR");
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));

        // One print job: every page in one PDF file.
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
        const QStringList pages = printedPages(out.path());
        QCOMPARE(pages.size(), perPage.size());
        const QString date = QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        int first = 1;
        for (int p = 0; p < pages.size(); ++p) {
            const QString &page = pages[p];
            QVERIFY2(page.contains(date), qPrintable(page));
            // Page number and page total are filled in from the template; the blanks around them
            // belong to the expected text.
            QVERIFY2(page.contains(QStringLiteral("第： %1 页 / 共： %2页").arg(p + 1).arg(pages.size())), qPrintable(page));
            // Each printed room repeats its building's name, so counting the name counts the rooms
            // on the page.
            QCOMPARE(page.count(QStringLiteral("打印大厦")), perPage[p]);
            for (int i = first; i < first + perPage[p]; ++i)
                QVERIFY2(page.contains(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))), qPrintable(page));
            // The next page has to continue with the room after the last one on this page.
            first += perPage[p];
        }
        QVERIFY(pages.last().contains(QStringLiteral("新备注")));
        // The old remark was on screen when the search ran. Its absence shows that the grid's
        // contents were not used.
        QVERIFY(!pages.join(u' ').contains(QStringLiteral("旧备注")));
        QVERIFY(!pages.join(u' ').contains(QStringLiteral("东方大厦")));
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
    }

    void printoutShowsRoomColumns()
    {
        QTemporaryDir out;
        qputenv("PELORA_PRINT_DIR", out.path().toLocal8Bit());
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            installTemplate(db);
        });
        d.clickTab(1);
        // Both conditions are set, so one room is printed and each of its columns can be looked
        // for on a single page.
        d.search(QStringLiteral("东方大厦"), QStringLiteral("A101"));
        d.press(8);
        qunsetenv("PELORA_PRINT_DIR");
        const QStringList pages = printedPages(out.path());
        QCOMPARE(pages.size(), 1);
        // Taken from the database because the number of printed decimals depends on it.
        const QString area = d.dbText(QStringLiteral("select symj from fc_cc where id=3"));
        for (const QString &text : {QStringLiteral("东方大厦"), QStringLiteral("A101"), area, QStringLiteral("写字间"),
                                    QStringLiteral("甲级"), QStringLiteral("未租"), QStringLiteral("朝南"),
                                    QStringLiteral("第： 1 页 / 共： 1页")})
            QVERIFY2(pages[0].contains(text), qPrintable(text + QStringLiteral(" | ") + pages[0]));
        // A102 is in the same building and would appear if the printout dropped the condition on
        // the room number.
        QVERIFY(!pages[0].contains(QStringLiteral("A102")));
    }

    void printoutWithoutTemplate_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("missing") << QByteArray();
        // JSON that breaks off after a key, so the file exists but cannot be read as a template.
        QTest::newRow("broken") << QByteArray("{ \"page\": ");
    }
    void printoutWithoutTemplate()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir out;
        qputenv("PELORA_PRINT_DIR", out.path().toLocal8Bit());
        Desk d(2, 2, [&](const TestDatabase &db) {
            standardData(db);
            // Without content no file is written at all, which is the missing case.
            if (!content.isEmpty())
                installTemplate(db, content);
        });
        d.clickTab(1);
        d.search(QString(), QString());
        d.press(8);
        qunsetenv("PELORA_PRINT_DIR");
        QCOMPARE(d.boxes.calls.size(), 1);
        QCOMPARE(d.boxes.calls[0].title, QStringLiteral("房产资源"));
        // The text is only required to say something; the title shows which window it comes from.
        QVERIFY(!d.boxes.calls[0].text.isEmpty());
        // The failure must come before any output, so not even an empty file is left behind.
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(d.w);
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
        // The search result is still listed, so printing can be tried again without repeating the
        // search.
        QCOMPARE(d.w->FG2->RowCount(), 5);
    }
};

// Supplies the main function: it creates the application object that widgets need and runs the
// private slots. The moc include after it is required because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(TstFrmZYGL)
#include "tst_frmzygl.moc"
