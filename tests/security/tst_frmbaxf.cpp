/*
 * Drives the security window as a user would, through toolbar, boxes, grids and keyboard, and
 * compares what it shows, stores and prints with the database itself. A test usually builds a
 * Desk, which fills a database and opens the window on it, then enters values, presses toolbar
 * buttons and reads the record back with plain queries. The tab number 0, 1 or 2 (guard duty, car
 * park, fire) runs through the helpers and picks the table, column list, grid and id column
 * together. Expected texts and column orders are therefore shared by storage and grid checks.
 */
#include "security/frmBAXF.h"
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

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <functional>
#include <memory>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::ProgramRecorder;
using testsupport::TestDatabase;
using testsupport::choose;
using testsupport::printedPages;
using testsupport::kDeleteQuestion;
using testsupport::kEditing;
using testsupport::kModifyQuestion;
using testsupport::kReadOnly;
using testsupport::kViewNoRows;
using testsupport::kViewRows;
using testsupport::retype;

namespace {

const QString kGuard = QStringLiteral("保安员");
// This and the next text are compared word for word with the window's message boxes, so a change
// of wording in the window must be made here too.
const QString kNoCustomer = QStringLiteral("您要添加的客户不存在，或客户信息已经被改动！");
const QString kTaken = QStringLiteral("您输入的租、售业主已经存在!");
const QString kDongfang = QStringLiteral("东方公司");
const QString kXihu = QStringLiteral("西湖贸易");
const QString kNanshan = QStringLiteral("南山科技");

// The three lists follow the grids' column order: entry n is grid column n + 1, and the id comes
// right after the last entry. Duty has 8 entries and its id in column 9, parking 14 and 15, fire 9
// and 10. Desk::idColumn must change together with them.
const QStringList kDutyColumns{"xm", "dbwz", "dbrq", "qssj", "zzsj", "sjsj", "sjms", "bz"};
const QStringList kParkingColumns{"Company_name", "CP_num", "CP_total_nums", "Start_date", "End_date",
                                  "Months", "Unit_price", "Total_price", "Capture_to_date", "Capture_date",
                                  "Capture_log", "Late_fee", "Capture_man", "Underwrite_date"};
const QStringList kFireColumns{"sjrq", "sjsj", "sjlx", "xxdz", "fsyy", "jlr", "cljg", "qrry", "bz"};

// Indexed by tab number, like kColumns below; the two arrays must keep the same order.
const QString kTables[3] = {QStringLiteral("ba_db"), QStringLiteral("ba_tc"), QStringLiteral("ba_xf")};
const QStringList *kColumns[3] = {&kDutyColumns, &kParkingColumns, &kFireColumns};

// The post and the times are the same in each entry, so tests can expect them without knowing
// which row comes first. The description ends in the id, as in 描述1, which lets a printout be
// traced to its record.
void addDuty(const TestDatabase &db, int id, const QString &name, const QString &date, const QString &remark = {})
{
    db.exec(QStringLiteral("insert into ba_db (id,xm,dbwz,dbrq,qssj,zzsj,sjsj,sjms,bz) values (?,?,?,?,?,?,?,?,?)"),
            {id, name, QStringLiteral("大门"), date, QStringLiteral("08:00"), QStringLiteral("16:00"),
             QStringLiteral("09:30"), QStringLiteral("描述") + QString::number(id), remark});
}

// The defaults agree with each other: the fixed period of 60 days makes 2 months, and 2 times 100
// is 200. A test that wants figures that do not agree passes its own. The plate, the payment notes
// and the payer carry the id.
void addAgreement(const TestDatabase &db, int id, const QString &customer, const QString &signedOn,
                  const QString &months = QStringLiteral("2"), const QString &price = QStringLiteral("100"),
                  const QString &total = QStringLiteral("200"))
{
    db.exec(QStringLiteral("insert into ba_tc (id,Company_name,CP_num,CP_total_nums,Start_date,End_date,Months,"
                           "Unit_price,Total_price,Capture_to_date,Capture_date,Capture_log,Late_fee,Capture_man,"
                           "Underwrite_date) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, customer, QStringLiteral("A%1").arg(id), QStringLiteral("1"), QStringLiteral("2024-01-01"),
             QStringLiteral("2024-03-01"), months, price, total, QStringLiteral("2024-01-10"),
             QStringLiteral("2024-01-08"), QStringLiteral("情况%1").arg(id), QStringLiteral("5"),
             QStringLiteral("缴费%1").arg(id), signedOn});
}

// An empty cause is replaced by one that carries the id, so a record made here has no empty column
// unless the date or recorder passed in is empty.
void addFire(const TestDatabase &db, int id, const QString &date, const QString &recorder, const QString &cause = {})
{
    db.exec(QStringLiteral("insert into ba_xf (id,sjrq,sjsj,sjlx,xxdz,fsyy,jlr,cljg,qrry,bz) values (?,?,?,?,?,?,?,?,?,?)"),
            {id, date, QStringLiteral("10:05"), QStringLiteral("火警"), QStringLiteral("地址%1").arg(id),
             cause.isEmpty() ? QStringLiteral("原因%1").arg(id) : cause, recorder, QStringLiteral("结果%1").arg(id),
             QStringLiteral("确认%1").arg(id), QStringLiteral("备注%1").arg(id)});
}

// Three customers, two of them with an agreement; a few duty entries and
// fire records; the fire event types.
void standardData(const TestDatabase &db)
{
    // The customers get ids 1, 2 and 3 in this order. 南山科技 is left without an agreement on
    // purpose: it is the customer for whom the tests add a new one, and giving it an agreement
    // here would make those saves fail as duplicates.
    int id = 1;
    for (const QString &name : {kDongfang, kXihu, kNanshan})
        db.exec(QStringLiteral("insert into kg_kh (id, zwmc) values (?, ?)"), {id++, name});
    // One surname, so the order by name holds under every collation.
    addDuty(db, 1, QStringLiteral("张三"), QStringLiteral("2024-03-02"));
    // Entry 2 is earlier than entry 1 for the same name, so the search order 2, 1, 3 differs from
    // the order of the ids and shows that sorting by name and then date takes place.
    addDuty(db, 2, QStringLiteral("张三"), QStringLiteral("2024-03-01"));
    addDuty(db, 3, QStringLiteral("张三丰"), QStringLiteral("2024-03-01"));
    addAgreement(db, 1, kDongfang, QStringLiteral("2024-02-01"));
    addAgreement(db, 2, kXihu, QStringLiteral("2023-12-01"));
    addFire(db, 1, QStringLiteral("2024-05-02"), QStringLiteral("王五"));
    addFire(db, 2, QStringLiteral("2024-05-01"), QStringLiteral("赵六"));
    // The blanks around the first event type are there to be trimmed: loads() expects the plain 火警
    // in the combo box.
    for (const QString &v : {QStringLiteral(" 火警 "), QStringLiteral("演习")})
        db.exec(QStringLiteral("insert into csz (id, csz) values (9, ?)"), {v});
}

// A signed-in guard with levels for codes 22 to 24, the main window, and
// the security window opened from its menu.
struct Desk : testsupport::WindowDesk<frmBAXF> {
    // The levels are given in tab order and belong to codes 22, 23 and 24. The data is in place
    // when the window loads; passing nullptr instead of a function leaves the tables empty. Tests
    // press toolbar buttons by number: 1 adds, 2 edits, 3 deletes, 5 saves, 6 drops the edit and 8
    // prints.
    explicit Desk(QList<int> levels = {2, 2, 2}, const testsupport::Prepare &prepare = standardData)
        : WindowDesk({.item = QStringLiteral("baxf"), .user = kGuard, .levels = testsupport::levelsFrom(22, levels),
                      .prepare = prepare})
    {
    }

    void clickTab(int tab) { testsupport::clickTab(w->BATab, tab); }
    platform::Grid *grid(int tab) const { return tab == 0 ? w->FG_DB : tab == 1 ? w->FG_TC : w->FG_XF; }
    // Counted from 1, as CellAt counts columns. Qt's own isColumnHidden counts from 0, so callers
    // subtract 1 there.
    static int idColumn(int tab) { return tab == 0 ? 9 : tab == 1 ? 15 : 10; }
    // The ids in the order the grid shows its rows. Entry 0 belongs to row 1, because row 0 holds
    // the headings.
    QStringList ids(int tab) const { return testsupport::gridColumn(grid(tab), idColumn(tab)); }
    void clickRow(int tab, int row) { testsupport::clickGridRow(grid(tab), row); }
    int count(int tab) const { return db.scalar(QStringLiteral("select count(*) from ") + kTables[tab]).toInt(); }
    // A stored record as texts, in the grid's column order.
    QStringList record(int tab, int id) const
    {
        QStringList out;
        for (const QString &c : *kColumns[tab]) {
            // Column and table names can't be bound as parameters, so they are put into the text,
            // and they come only from the constants above. The id is bound.
            const QVariant v = db.scalar(QStringLiteral("select %1 from %2 where id=?").arg(c, kTables[tab]), {id});
            // Null gets a mark of its own, so a test can tell a column that was never written from
            // one that holds the empty text.
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return out;
    }
    // A record as a grid shows it: Null as the empty text.
    QStringList shown(int tab, int id) const
    {
        // Used where the stored data may hold Null, which a grid cell can't show. The pattern is
        // anchored at both ends, so only a whole "<null>" entry is emptied.
        QStringList out = record(tab, id);
        out.replaceInStrings(QRegularExpression(QStringLiteral("^<null>$")), QString());
        return out;
    }
    // Stops before the id column, so the result has the same length and order as record() and the
    // two can be compared directly.
    QStringList gridRow(int tab, int row) const
    {
        QStringList out;
        for (int c = 1; c < idColumn(tab); ++c)
            out << grid(tab)->CellAt(row, c);
        return out;
    }
    QWidget *field(const QString &name) const
    {
        // Data rows name their fields as text, which the compiler can't check. A misspelt name
        // ends the program with that name in the message, so callers never get a null pointer.
        QWidget *f = w->findChild<QWidget *>(name);
        if (!f)
            qFatal("no field %s", qPrintable(name));
        return f;
    }
    // Sets a field the way its kind takes input, a time picker its time.
    void enter(const QString &name, const QString &value)
    {
        // Time pickers are set through their value, in 24-hour HH:mm form. Other kinds of field go
        // to the shared helper.
        QWidget *f = field(name);
        if (auto *t = qobject_cast<QTimeEdit *>(f))
            t->setTime(QTime::fromString(value, QStringLiteral("HH:mm")));
        else
            testsupport::enterField(f, value);
    }
    // Sets both criteria each time, so nothing of an earlier search carries over: an empty text
    // clears the name box, and an empty date takes the tick away. The search itself starts with a
    // click on the tab's picture, the way a user starts it.
    void search(int tab, const QString &text, const QString &date)
    {
        // The casts give the conditional expression one common pointer type, since the boxes need
        // not be of the same class.
        QWidget *box = tab == 0 ? static_cast<QWidget *>(w->Text1)
                       : tab == 1 ? static_cast<QWidget *>(w->Search_company)
                                  : static_cast<QWidget *>(w->Text3);
        QCheckBox *tick = tab == 0 ? w->chkDTPicker1 : tab == 1 ? w->chkSearch_date : w->chkDTPicker6;
        QDateEdit *picker = tab == 0 ? w->DTPicker1 : tab == 1 ? w->Search_date : w->DTPicker6;
        retype(box, text);
        tick->setChecked(!date.isEmpty());
        if (!date.isEmpty())
            picker->setDate(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")));
        SearchPicture *p = tab == 0 ? w->Label25 : tab == 1 ? w->Image1 : w->Label33;
        QTest::mouseClick(p, Qt::LeftButton);
    }
};

using Inputs = QList<std::pair<QString, QString>>;

// A complete, acceptable record of each tab.
Inputs goodInputs(int tab)
{
    // The order of the entries is the order of typing, and a field named twice keeps the later
    // value; checks() relies on this to override single fields. The months and the total are left
    // out because the window works them out from the period and the price. Late fee and the fire
    // remark are left out as well and are stored as empty text. The blanks around 王大力 must be gone
    // in the stored record.
    switch (tab) {
    case 0:
        return {{"txtDBXM", "  王大力 "}, {"txtDBWZ", "大堂"},     {"dtDBRQ", "2024-03-05"},
                {"dtDBQSSJ", "22:00"},    {"dtDBZZSJ", "06:00"},  {"dtDBSJSJ", "23:15"},
                {"txtDBSJMS", "巡查"},    {"txtDBBZ", "无"}};
    case 1:
        return {{"Company_name", kNanshan},       {"CP_num", "B-12"},          {"CP_total_nums", "3"},
                {"Start_date", "2024-01-01"},     {"End_date", "2024-03-01"},  {"Unit_price", "100"},
                {"Capture_to_date", "2024-01-10"}, {"Capture_date", "2024-01-09"}, {"Capture_log", "已交"},
                {"Capture_man", "李四"},          {"Underwrite_date", "2023-12-20"}};
    default:
        return {{"dtXFSJRQ", "2024-05-01"}, {"dtXFSJSJ", "14:30"}, {"cmbXFSJLX", "演习"}, {"txtXXDZ", "三楼"},
                {"txtFSYY", "例行"},        {"txtJLR", "王五"},    {"txtCLJG", "正常"},   {"txtQRRY", "赵六"}};
    }
}

// Puts the three list templates into a ReportFiles folder beside the test database. Tests that
// print call this while preparing the data, before the window opens. The source directory is a
// macro set by the build and is joined to the slash as a string literal.
void installTemplates(const TestDatabase &db)
{
    QDir(db.folder()).mkpath(QStringLiteral("ReportFiles"));
    for (const char *name : {"ALL_BA.vts", "ALL_TC.vts", "ALL_XF.vts"})
        QFile::copy(QStringLiteral(PELORA_REPORT_SOURCE_DIR "/") + QLatin1String(name),
                    QDir(db.folder()).filePath(QStringLiteral("ReportFiles/") + QLatin1String(name)));
}

} // namespace

// Lets a list of field and value pairs be a column of a test's data table, as checks_data() needs.
Q_DECLARE_METATYPE(Inputs)

// A new agreement for 南山 saved after another desk's statement about
// that customer, run before the save or at the same moment as it.
static void saveAgreementAfter(Desk &d, bool sameMoment, const QString &other)
{
    // The new record is filled in completely before the other desk acts, so the window has done
    // all its loading by then and only the save can notice the change. The checks below return
    // from this helper alone, which is why callers ask currentTestFailed() afterwards.
    d.clickTab(1);
    d.press(1);
    for (const auto &[name, value] : goodInputs(1))
        d.enter(name, value);
    // The plain case: the other statement is finished before the save button is pressed.
    if (!sameMoment) {
        d.db.exec(other, {kNanshan});
        d.press(5);
        return;
    }
    // Here the save is pressed while the other desk's statement is still uncommitted. race.failure
    // reports trouble in the other desk's part.
    const testsupport::Race race = testsupport::raceAnotherDesk(d.db, other, {kNanshan}, [&] { d.press(5); });
    QVERIFY2(race.failure.isEmpty(), qPrintable(race.failure));
    // If the save never waited, the two writes did not overlap and the test would have proved
    // nothing about the race.
    QVERIFY(race.sawWait);
}

// Tests with a _data partner run once per row of that table, and each run builds its own Desk.
// Records changed by one row are therefore not seen by the next.
class TstFrmBAXF : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loads()
    {
        Desk d;
        frmBAXF *w = d.w;
        QCOMPARE(w->windowTitle(), QStringLiteral("保安消防"));
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(w->BATab->Tabs(), 3);
        const QStringList captions{"保安当班信息", "地下停车场信息", "消防记录信息"};
        for (int t = 0; t < 3; ++t)
            QCOMPARE(w->BATab->tabText(t), captions[t]);
        QCOMPARE(w->BATab->Tab(), 0);
        // Every record as the database returns it, the id hidden last.
        for (int t = 0; t < 3; ++t) {
            QCOMPARE(d.grid(t)->Cols(), Desk::idColumn(t) + 1);
            QVERIFY(d.grid(t)->isColumnHidden(Desk::idColumn(t) - 1));
            // RowCount includes the heading row, hence one more than the number of records.
            QCOMPARE(d.grid(t)->RowCount(), d.count(t) + 1);
            // Each row is matched with the database by its own id, since no particular order of
            // the rows after loading is assumed here.
            for (int r = 1; r < d.grid(t)->RowCount(); ++r)
                QCOMPARE(d.gridRow(t, r), d.shown(t, d.grid(t)->CellAt(r, Desk::idColumn(t)).toInt()));
            QCOMPARE(d.grid(t)->CurrentRow(), 1);
        }
        QCOMPARE(w->FG_TC->CellAt(0, 3), QStringLiteral("车位总数"));
        // Row 1 of each grid shown, locked.
        QCOMPARE(w->txtDBXM->text(), w->FG_DB->CellAt(1, 1));
        // The start time of 8:00 and the total of 200 are the same in all the standard records, so
        // these fixed values hold whichever record is in row 1.
        QCOMPARE(w->dtDBQSSJ->time(), QTime(8, 0));
        QCOMPARE(w->Company_name->currentText(), w->FG_TC->CellAt(1, 1));
        QCOMPARE(w->Total_price->text(), QStringLiteral("200"));
        QCOMPARE(w->txtJLR->text(), w->FG_XF->CellAt(1, 6));
        QVERIFY(!w->txtDBXM->isEnabled());
        QVERIFY(!w->dtXFSJSJ->isEnabled());
        QCOMPARE(w->Company_name->count(), 3);
        QCOMPARE(w->cmbXFSJLX->count(), 2);
        QCOMPARE(w->cmbXFSJLX->itemText(0), QStringLiteral("火警"));
        QVERIFY(!w->chkSearch_date->isChecked());
        QCOMPARE(d.buttons(), kViewRows);
        // Esc leaves the window open.
        QTest::keyClick(w->FG_DB, Qt::Key_Escape);
        // A window closed by Esc might still be waiting for its deferred deletion. Delivering
        // those events now keeps the next check from passing only because the deletion was late.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.w);
    }

    void emptyTablesOpenCleared()
    {
        // With nullptr no rows are inserted at all, so each grid has its heading row only. The
        // total is expected empty and not 0: it stays blank until a period or price is edited.
        Desk d({2, 2, 2}, nullptr);
        for (int t = 0; t < 3; ++t)
            QCOMPARE(d.grid(t)->RowCount(), 1);
        QVERIFY(d.w->txtDBXM->text().isEmpty());
        QCOMPARE(d.w->dtDBRQ->date(), QDate::currentDate());
        QCOMPARE(d.w->Months->text(), QStringLiteral("0"));
        QCOMPARE(d.w->Unit_price->text(), QStringLiteral("0"));
        QVERIFY(d.w->Total_price->text().isEmpty());
        QCOMPARE(d.buttons(), kViewNoRows);
    }

    void tabLevels_data()
    {
        // A level of 0 hides the tab, 1 shows it read-only and 2 gives the editing buttons. The
        // window opens on the first visible tab, so levels 0, 2, 2 start on tab 1 and levels 0, 0,
        // 1 on tab 2, and the buttons are those of that tab.
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<bool>>("visible");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("buttons");
        QTest::newRow("all read-write") << QList<int>{2, 2, 2} << QList<bool>{true, true, true} << 0 << kViewRows;
        QTest::newRow("no guard duty") << QList<int>{0, 2, 2} << QList<bool>{false, true, true} << 1 << kViewRows;
        QTest::newRow("fire only, read-only") << QList<int>{0, 0, 1} << QList<bool>{false, false, true} << 2 << kReadOnly;
        QTest::newRow("guard duty read-only") << QList<int>{1, 2, 2} << QList<bool>{true, true, true} << 0 << kReadOnly;
        QTest::newRow("guard duty only") << QList<int>{2, 0, 0} << QList<bool>{true, false, false} << 0 << kViewRows;
    }
    void tabLevels()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QList<bool>, visible);
        QFETCH(int, current);
        QFETCH(QList<int>, buttons);
        Desk d(levels);
        for (int t = 0; t < 3; ++t)
            QCOMPARE(d.w->BATab->TabVisible(t), visible[t]);
        QCOMPARE(d.w->BATab->Tab(), current);
        QCOMPARE(d.buttons(), buttons);
        // A read-write tab next to a read-only one has its buttons.
        if (levels == QList<int>{1, 2, 2}) {
            d.clickTab(1);
            QCOMPARE(d.buttons(), kViewRows);
            d.clickTab(0);
            QCOMPARE(d.buttons(), kReadOnly);
        }
    }

    // Add, edit and delete on each tab: what is stored is what the boxes
    // and the grid show.
    void recordCycle_data()
    {
        // editedColumn counts from 0 within the stored list, so it is one less than the grid
        // column: the duty post is 1, the payment notes are 10 and the fire result is 6. The
        // edited field must be the box that fills that column. In the car park row the 3 spaces
        // would give 600 if they were multiplied in; 200 is expected.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("editedColumn");
        QTest::newRow("guard duty")
            << 0 << QStringList{"王大力", "大堂", "2024-03-05", "22:00", "06:00", "23:15", "巡查", "无"} << "txtDBWZ"
            << 1;
        // 60 days make 2 months; the spaces do not multiply; an empty late
        // fee is the empty text.
        QTest::newRow("car park")
            << 1
            << QStringList{kNanshan, "B-12", "3", "2024-01-01", "2024-03-01", "2", "100", "200", "2024-01-10",
                           "2024-01-09", "已交", "", "李四", "2023-12-20"}
            << "Capture_log" << 10;
        QTest::newRow("fire") << 2
                              << QStringList{"2024-05-01", "14:30", "演习", "三楼", "例行", "王五", "正常", "赵六", ""}
                              << "txtCLJG" << 6;
    }
    void recordCycle()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, stored);
        QFETCH(QString, edited);
        QFETCH(int, editedColumn);
        Desk d;
        d.clickTab(tab);
        // The count taken here is the base for the row checks below. With 3 duty entries the grid
        // has 5 rows after the add (heading, 3 old, 1 new), the new one is row 4, and after the
        // delete row 3 is selected.
        const int before = d.count(tab);
        d.press(1);
        QCOMPARE(d.buttons(), kEditing);
        // While a record is edited the other tabs can't be selected, so an edit can't be left
        // behind on a hidden tab.
        for (int t = 0; t < 3; ++t)
            QCOMPARE(d.w->BATab->TabSelectable(t), t == tab);
        for (const auto &[name, value] : goodInputs(tab))
            d.enter(name, value);
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.count(tab), before + 1);
        // The new record is taken to be the one with the highest id. Its content is then checked
        // in the table and in the grid separately, since the window could store one thing and show
        // another.
        const int id = d.db.scalar(QStringLiteral("select max(id) from ") + kTables[tab]).toInt();
        QCOMPARE(d.record(tab, id), stored);
        platform::Grid *g = d.grid(tab);
        QCOMPARE(g->RowCount(), before + 2);
        QCOMPARE(g->CurrentRow(), before + 1);
        QCOMPARE(g->CellAt(before + 1, Desk::idColumn(tab)), QString::number(id));
        QCOMPARE(d.gridRow(tab, before + 1), stored);
        QCOMPARE(d.buttons(), kViewRows);

        // An edit keeping the customer is no second agreement.
        d.press(2);
        d.enter(edited, QStringLiteral("改过"));
        d.press(5);
        // The question is the only box expected. On the car park tab this also shows that the
        // check for an existing agreement leaves out the record being edited, as its customer does
        // have one: this very record.
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        stored[editedColumn] = QStringLiteral("改过");
        QCOMPARE(d.record(tab, id), stored);
        QCOMPARE(d.gridRow(tab, before + 1), stored);

        // Answering Cancel to the question writes nothing.
        d.boxes.clear();
        d.press(2);
        d.enter(edited, QStringLiteral("不存"));
        // The answer must be lined up before the save, because the question comes up inside
        // press(5).
        d.boxes.answer(platform::vbCancel);
        d.press(5);
        QCOMPARE(d.record(tab, id), stored);
        // Cancel ends the edit as well: the window is back in viewing, and the typed text has not
        // reached the record.
        QCOMPARE(d.buttons(), kViewRows);

        d.boxes.clear();
        // The new record is still the selected row, so the delete takes away exactly what this
        // test added. The selection then moves to the last row that is left.
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count(tab), before);
        QCOMPARE(g->RowCount(), before + 1);
        QCOMPARE(g->CurrentRow(), before);
    }

    // The checks in their order: the first refusal speaks, the focus goes
    // to its field, nothing is written and the window keeps editing.
    void checks_data()
    {
        // For a new record the inputs column lists only what differs from goodInputs(); for an
        // edited one it lists only what is changed. An empty focus means that the focus is not
        // checked. The limits count bytes, two for a Chinese character: six of them make 12 and
        // break the limit of 10, five make 10 and pass, and 21 make 42 and break the limit of 40.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("editId"); // 0: a new record
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        const QString six = QStringLiteral("一二三四五六");
        QTest::newRow("guard name of 12 bytes") << 0 << 0 << "" << Inputs{{"txtDBXM", six}}
                                               << QStringList{"当班人姓名不能超过 10 个字符!"} << "txtDBXM";
        QTest::newRow("guard name of 10 bytes, post of 42")
            << 0 << 0 << "" << Inputs{{"txtDBXM", "一二三四五"}, {"txtDBWZ", QString(21, u'位')}}
            << QStringList{"当班人位置不能超过 40 个字符!"} << "txtDBWZ";
        QTest::newRow("long description before the empty name")
            << 0 << 0 << "" << Inputs{{"txtDBXM", "   "}, {"txtDBSJMS", QString(51, u'a')}}
            << QStringList{"事件描述不能超过 50 个字符!"} << "txtDBSJMS";
        // Blanks count as empty. In the row before, the same blank name goes unmentioned because
        // the length checks of all fields run ahead of the checks for empty ones.
        QTest::newRow("guard name of blanks") << 0 << 0 << "" << Inputs{{"txtDBXM", "   "}}
                                             << QStringList{"当班人姓名不能为空!"} << "txtDBXM";
        // The payer is emptied too, which would be refused by itself. Only the customer message
        // may appear, so the lookup of the customer comes before the checks of the fields.
        QTest::newRow("customer unknown: no field check runs")
            << 1 << 0 << "" << Inputs{{"Company_name", "不存在公司"}, {"Capture_man", ""}}
            << QStringList{kNoCustomer} << "";
        // Nothing is typed at all. The agreement still names 东方公司, which the customer table no
        // longer has, so even an unchanged edit is refused.
        QTest::newRow("stored customer renamed since")
            << 1 << 1 << "update kg_kh set zwmc='东方集团' where id=1" << Inputs{} << QStringList{kNoCustomer} << "";
        // The text is written straight into the table, as the box would not let these characters
        // be typed. Five Chinese characters are 10 bytes and no number, so both late fee checks
        // fail, and here the first message does not hold back the second.
        QTest::newRow("late fee too long and no number: both speak")
            << 1 << 1 << "update ba_tc set Late_fee='一二三四五' where id=1" << Inputs{}
            << QStringList{"滞纳金不能超过 8 个字符!", "滞纳金必须用数字填写!"} << "Late_fee";
        // 12 months at 99999.99 make 1199999.88, ten characters.
        QTest::newRow("total too long") << 1 << 0 << "" << Inputs{{"End_date", "2025-01-01"}, {"Unit_price", "99999.99"}}
                                        << QStringList{"总价不能超过 8 个字符!"} << "Total_price";
        QTest::newRow("payer of 12 bytes") << 1 << 0 << "" << Inputs{{"Capture_man", six}}
                                          << QStringList{"缴费人不能超过 10 个字符!"} << "Capture_man";
        // One day is enough: the start is moved to 2 March while the period ends on 1 March.
        QTest::newRow("start after end")
            << 1 << 0 << "" << Inputs{{"Start_date", "2024-03-02"}}
            << QStringList{"“租用开始日期”不能大于“租用结束日期”!"} << "Start_date";
        QTest::newRow("no payer") << 1 << 0 << "" << Inputs{{"Capture_man", "  "}} << QStringList{"缴费人不能为空!"}
                                  << "Capture_man";
        // 东方公司 has agreement 1 from the standard data, so a second one is refused.
        QTest::newRow("second agreement of a customer")
            << 1 << 0 << "" << Inputs{{"Company_name", kDongfang}} << QStringList{kTaken} << "Company_name";
        // Agreement 1 belongs to 东方公司 and 西湖贸易 has agreement 2, so an edit can't take over a
        // customer that is already served.
        QTest::newRow("edited to a customer with an agreement")
            << 1 << 1 << "" << Inputs{{"Company_name", kXihu}} << QStringList{kTaken} << "Company_name";
        QTest::newRow("recorder of 12 bytes") << 2 << 0 << "" << Inputs{{"txtJLR", six}}
                                             << QStringList{"记录人不能超过 10 个字符!"} << "txtJLR";
        QTest::newRow("long address before the empty recorder")
            << 2 << 0 << "" << Inputs{{"txtJLR", ""}, {"txtXXDZ", QString(41, u'x')}}
            << QStringList{"详细地址不能超过 40 个字符!"} << "txtXXDZ";
        QTest::newRow("recorder of blanks") << 2 << 0 << "" << Inputs{{"txtJLR", "  "}} << QStringList{"记录人不能为空!"}
                                           << "txtJLR";
    }
    void checks()
    {
        QFETCH(int, tab);
        QFETCH(int, editId);
        QFETCH(QString, prepare);
        QFETCH(Inputs, inputs);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        // The row's own statement runs after the standard data, since it changes records that must
        // exist by then.
        Desk d({2, 2, 2}, [&](const TestDatabase &db) {
            standardData(db);
            if (!prepare.isEmpty())
                db.exec(prepare);
        });
        d.clickTab(tab);
        QStringList before;
        if (editId != 0) {
            // ids() starts at row 1 of the grid, so the position found is raised by one.
            d.clickRow(tab, d.ids(tab).indexOf(QString::number(editId)) + 1);
            before = d.record(tab, editId);
            d.press(2);
        } else {
            d.press(1);
            // The complete record comes first and the row's values after it. A field named in both
            // is entered twice and keeps the second value, so exactly the fields of the data row
            // are at fault.
            inputs = goodInputs(tab) + inputs;
        }
        const int count = d.count(tab);
        for (const auto &[name, value] : inputs)
            d.enter(name, value);
        d.press(5);
        QCOMPARE(d.boxes.texts(), messages);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), d.field(focus));
        QCOMPARE(d.count(tab), count);
        // An edited record must be unchanged in the database too; the count alone would not show
        // an overwritten row.
        if (editId != 0)
            QCOMPARE(d.record(tab, editId), before);
        QCOMPARE(d.buttons(), kEditing);
    }

    // What each box lets through of the keys typed into it.
    void keyFilters_data()
    {
        // In the months row, 1a.5.37 ends as 1.53. The letter is dropped with a beep, the second
        // point is dropped silently, and the 7 would be a third decimal and is dropped silently
        // too, so one beep is expected. An apostrophe is dropped without a beep in the text boxes.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::newRow("guard name: apostrophe dropped") << 0 << "txtDBXM" << "o'k" << "ok" << 0;
        QTest::newRow("duty search: apostrophe dropped") << 0 << "Text1" << "o'k" << "ok" << 0;
        QTest::newRow("customer: apostrophe dropped") << 1 << "Company_name" << "o'k" << "ok" << 0;
        QTest::newRow("customer search: apostrophe dropped") << 1 << "Search_company" << "o'k" << "ok" << 0;
        // Digits and one point, two decimals at most; other keys beep.
        QTest::newRow("months") << 1 << "Months" << "1a.5.37" << "1.53" << 1;
        QTest::newRow("late fee") << 1 << "Late_fee" << "12.345" << "12.34" << 0;
        // No point is allowed in a whole number, so the point and the letter beep once each and 35
        // is left.
        QTest::newRow("spaces: digits only") << 1 << "CP_total_nums" << "3.5x" << "35" << 2;
        // The first eight digits fill the box; the 9 and the 0 beep.
        QTest::newRow("spaces: eight at most, the rest beeps") << 1 << "CP_total_nums" << "1234567890" << "12345678" << 2;
        QTest::newRow("event type: no typing") << 2 << "cmbXFSJLX" << "abc" << "" << 0;
        QTest::newRow("recorder: apostrophe dropped") << 2 << "txtJLR" << "o'k" << "ok" << 0;
    }
    void keyFilters()
    {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        Desk d;
        d.clickTab(tab);
        d.press(1);
        QWidget *box = d.field(field);
        box->setFocus();
        // The box is emptied first so that only the typed keys are measured. A combo box with a
        // read-only line is left alone, as nothing can be typed into it. Combo boxes tested here
        // must have a line edit, because lineEdit() is null without one.
        if (auto *e = qobject_cast<QLineEdit *>(box))
            e->clear();
        else if (auto *c = qobject_cast<QComboBox *>(box); c && !c->lineEdit()->isReadOnly())
            c->lineEdit()->clear();
        // Taken after the clearing, so that only beeps from the typed keys are counted.
        const int before = d.program.beeps;
        testsupport::typeText(box, typed);
        const QString text = qobject_cast<QLineEdit *>(box) ? qobject_cast<QLineEdit *>(box)->text()
                                                            : qobject_cast<QComboBox *>(box)->currentText();
        // An emptied price box shows 0 selected: the first key replaces it.
        QCOMPARE(text, shown);
        QCOMPARE(d.program.beeps - before, beeps);
    }

    // A monthly price typed or dropped into the box that holds the window's
    // 0 takes the 0's place, however the box got the focus; a key past the
    // box's limit, or a dropped letter, beeps. Two months, so the total is
    // twice the price.
    void typedPriceReplacesTheWindowsZero_data() { testsupport::zeroBoxCases(); }
    void typedPriceReplacesTheWindowsZero()
    {
        QFETCH(QString, focus);
        QFETCH(QString, route);
        QFETCH(QString, typed);
        QFETCH(QString, price);
        QFETCH(QString, total);
        QFETCH(int, beeps);
        Desk d;
        d.clickTab(1);
        d.press(1);
        // All the fields but the price are filled, so the price box still holds the 0 that the
        // window put there.
        for (const auto &[name, value] : goodInputs(1))
            if (name != u"Unit_price")
                d.enter(name, value);
        QLineEdit *box = d.w->Unit_price;
        testsupport::focusZeroBox(box, d.w->Months, focus);
        // The shared helper can fail a check of its own, which returns from the helper only.
        // Without this test the run would go on from a wrong focus and report misleading errors.
        if (QTest::currentTestFailed())
            return;
        // In the case without focus the cursor stays in the months box, so the text has to reach
        // the price box without a focus change before it.
        QCOMPARE(d.focus(), focus == u"none" ? static_cast<QWidget *>(d.w->Months) : box);
        const int before = d.program.beeps;
        testsupport::enterIntoZeroBox(box, route, typed);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(d.program.beeps - before, beeps);
        QCOMPARE(d.w->Total_price->text(), total);
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const int id = d.db.scalar(QStringLiteral("select max(id) from ba_tc")).toInt();
        const QStringList stored = d.record(1, id);
        // Positions are looked up by column name, as the list order is also the order of record().
        QCOMPARE(stored.at(kParkingColumns.indexOf("Months")), QStringLiteral("2"));
        QCOMPARE(stored.at(kParkingColumns.indexOf("Unit_price")), price);
        QCOMPARE(stored.at(kParkingColumns.indexOf("Total_price")), total);
    }

    // The database refuses a write: its description is shown, nothing is
    // half-written and the window stays as it was. A refused insert is told
    // in the shared information box, a refused update or delete in the
    // window's own plain box.
    void refusedWrites_data()
    {
        // Each of the three tables meets each of the three kinds of write, which makes nine rows.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("event");
        QTest::newRow("duty insert") << 0 << "insert";
        QTest::newRow("parking insert") << 1 << "insert";
        QTest::newRow("fire insert") << 2 << "insert";
        QTest::newRow("duty update") << 0 << "update";
        QTest::newRow("parking update") << 1 << "update";
        QTest::newRow("fire update") << 2 << "update";
        QTest::newRow("duty delete") << 0 << "delete";
        QTest::newRow("parking delete") << 1 << "delete";
        QTest::newRow("fire delete") << 2 << "delete";
    }
    void refusedWrites()
    {
        QFETCH(int, tab);
        QFETCH(QString, event);
        // The database is told to refuse one kind of write on this tab's table with a known text.
        // Finding that text in the box shows that the database's own description reaches the user.
        Desk d({2, 2, 2}, [&](const TestDatabase &db) {
            standardData(db);
            db.refuse(event, kTables[tab], QString(), QStringLiteral("不许写入"));
        });
        d.clickTab(tab);
        // This number includes the heading row, so the table holds rows - 1 records, before the
        // attempt and after it.
        const int rows = d.grid(tab)->RowCount();
        if (event == u"insert") {
            d.press(1);
            for (const auto &[name, value] : goodInputs(tab))
                d.enter(name, value);
            d.press(5);
            QCOMPARE(d.boxes.calls.size(), 1);
            QVERIFY2(d.boxes.last().contains(QStringLiteral("不许写入")), qPrintable(d.boxes.last()));
            QCOMPARE(d.buttons(), kEditing);
        } else if (event == u"update") {
            // Kept to show that the grid row is not changed ahead of the database: after the
            // refusal it must still show the old values, though the boxes hold the new ones.
            const QStringList shown = d.gridRow(tab, d.grid(tab)->CurrentRow());
            d.press(2);
            d.enter(tab == 0 ? "txtDBWZ" : tab == 1 ? "Capture_log" : "txtCLJG", QStringLiteral("本机"));
            d.press(5);
            // The question comes first and the refusal second, so the user has already agreed when
            // the database says no.
            QCOMPARE(d.boxes.calls.size(), 2);
            QCOMPARE(d.boxes.calls[0].text, kModifyQuestion);
            QVERIFY2(d.boxes.last().contains(QStringLiteral("不许写入")), qPrintable(d.boxes.last()));
            QCOMPARE(d.buttons(), kEditing);
            QCOMPARE(d.gridRow(tab, d.grid(tab)->CurrentRow()), shown);
        } else {
            d.press(3);
            QCOMPARE(d.boxes.calls.size(), 2);
            QCOMPARE(d.boxes.calls[0].text, kDeleteQuestion);
            QVERIFY2(d.boxes.last().contains(QStringLiteral("不许写入")), qPrintable(d.boxes.last()));
            // A refused delete leaves viewing mode as it was, while a refused insert or update
            // stays in editing, so that the typed values are not lost.
            QCOMPARE(d.buttons(), kViewRows);
        }
        const bool insert = event == u"insert";
        QCOMPARE(d.boxes.calls.last().kind, insert ? int(platform::vbInformation) : int(platform::vbOKOnly));
        QCOMPARE(d.boxes.calls.last().title, insert ? platform::programTitle() : QStringLiteral("保安消防"));
        // Both counts are the old ones in all nine cases: no new record, none missing, and a grid
        // that agrees with the table.
        QCOMPARE(d.count(tab), rows - 1);
        QCOMPARE(d.grid(tab)->RowCount(), rows);
    }

    // The months and the total follow the period and the price as they are
    // edited; what the boxes show is what is stored.
    void charges()
    {
        Desk d;
        frmBAXF *w = d.w;
        d.clickTab(1);
        d.press(1);
        QCOMPARE(w->Months->text(), QStringLiteral("0"));
        QCOMPARE(w->Unit_price->text(), QStringLiteral("0"));
        QVERIFY(w->Total_price->text().isEmpty());

        struct Step {
            const char *field;
            const char *value;
            const char *months;
            const char *total;
        };
        // All steps act on one record, so each builds on the values left by those before it. The
        // months are the days divided by 30, rounded with halves to the even number: 45 days are
        // 1.5 and give 2, 15 days are 0.5 and give 0, 16 days give 1, and 45 days backwards give
        // -2. The total is months times price, such as 1.5 times 150.5, which is 225.75.
        const Step steps[] = {
            {"Start_date", "2024-01-01", nullptr, nullptr},
            {"End_date", "2024-02-15", "2", "0"},         // 45 days
            {"Unit_price", "150.5", "2", "301"},
            {"Months", "1.5", "1.5", "225.75"},           // typed months keep the dates
            {"Total_price", "999", "1.5", "999"},         // typed over ...
            {"End_date", "2024-01-16", "0", "0"},         // ... and replaced: 15 days, half to even 0
            {"End_date", "2024-01-17", "1", "150.5"},     // 16 days
            {"End_date", "2023-11-17", "-2", "-301"},     // 45 days back
            {"Unit_price", "", "-2", "0"},                // emptied: 0 at once
            {"Unit_price", "33.33", "-2", "-66.66"},
            {"End_date", "2024-01-01", "0", "0"},         // the same day
            {"Months", "1.5", "1.5", "49.995"},           // no rounding to cents
            {"CP_total_nums", "3", "1.5", "49.995"},      // spaces do not multiply
        };
        for (const Step &s : steps) {
            d.enter(QLatin1String(s.field), QString::fromUtf8(s.value));
            // After the start date alone the period still ends at the date the window filled in,
            // so no fixed result can be expected and the step is not checked.
            if (!s.months)
                continue;
            QCOMPARE(w->Months->text(), QString::fromUtf8(s.months));
            QCOMPARE(w->Total_price->text(), QString::fromUtf8(s.total));
        }
        QCOMPARE(w->Unit_price->text(), QStringLiteral("33.33"));
        d.enter(QStringLiteral("Company_name"), kNanshan);
        d.enter(QStringLiteral("Capture_man"), QStringLiteral("李四"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // The standard data has agreements 1 and 2, so the new one gets id 3 and appears in grid
        // row 3.
        const QStringList stored = d.record(1, 3);
        // From position 5 on come the months, the unit price and the total.
        QCOMPARE(stored.mid(5, 3), (QStringList{"1.5", "33.33", "49.995"}));
        QCOMPARE(d.gridRow(1, 3), stored);
    }

    // A stored agreement is shown as stored, its total included; an empty
    // month count or price shows 0.
    void storedChargesShownAsStored()
    {
        // The third agreement has neither months nor price, yet a total of 77. Working the total
        // out again would give 0, so showing 77 proves that the stored figure is used.
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("insert into kg_kh (id, zwmc) values (4, '北方公司')"));
            addAgreement(db, 3, QStringLiteral("北方公司"), QStringLiteral("2024-01-01"), QString(), QString(),
                         QStringLiteral("77"));
        });
        d.clickTab(1);
        d.clickRow(1, 3);
        QCOMPARE(d.w->Months->text(), QStringLiteral("0"));
        QCOMPARE(d.w->Unit_price->text(), QStringLiteral("0"));
        QCOMPARE(d.w->Total_price->text(), QStringLiteral("77"));
        // Going back to a full agreement checks that the zeros and the 77 do not stay in the boxes
        // when the row changes.
        d.clickRow(1, 1);
        QCOMPARE(d.w->Months->text(), QStringLiteral("2"));
        QCOMPARE(d.w->Total_price->text(), QStringLiteral("200"));
    }

    // A new agreement saved without a period or price keeps 0 months, a 0
    // price and no total.
    void untouchedChargesStored()
    {
        // Only the customer and the payer are entered; without either of them the save would be
        // refused. The total is stored as empty text and not as Null, which record() would return
        // as "<null>".
        Desk d;
        d.clickTab(1);
        d.press(1);
        d.enter(QStringLiteral("Company_name"), kNanshan);
        d.enter(QStringLiteral("Capture_man"), QStringLiteral("李四"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.record(1, 3).mid(5, 3), (QStringList{"0", "0", ""}));
    }

    // Two desks store an agreement for one customer: the database keeps
    // one, and the later desk hears the window's own message.
    void racingAgreement_data()
    {
        // The first row has the rival agreement in the table before the save begins. In the second
        // the window's own check can't see it yet, so only the database can refuse the insert.
        QTest::addColumn<bool>("sameMoment");
        QTest::newRow("stored by another desk after the load") << false;
        QTest::newRow("stored by another desk at the same moment") << true;
    }
    void racingAgreement()
    {
        QFETCH(bool, sameMoment);
        // The second case needs a server on which one connection's insert waits for another's open
        // transaction.
        if (sameMoment && !testsupport::isPostgres())
            QSKIP("two desktops writing at the same moment need the shared server");
        Desk d;
        // The other desk's agreement is written but not committed when this
        // desk checks; it commits once this desk's insert waits.
        saveAgreementAfter(d, sameMoment,
                           QStringLiteral("insert into ba_tc (id, Company_name, Capture_man) values (90, ?, '别处')"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(d.boxes.texts(), QStringList{kTaken});
        QCOMPARE(QApplication::focusWidget(), d.w->Company_name);
        // One agreement remains, and the id of 90 in the next check shows that it is the other
        // desk's.
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from ba_tc where Company_name=?"), {kNanshan}).toInt(), 1);
        QCOMPARE(d.db.scalar(QStringLiteral("select id from ba_tc where Company_name=?"), {kNanshan}).toInt(), 90);
        // The heading and the two standard agreements: the refused record has not been added to
        // the grid.
        QCOMPARE(d.w->FG_TC->RowCount(), 3);
        QCOMPARE(d.buttons(), kEditing);
    }

    // The customer is deleted at another desk while this one saves an
    // agreement for it: the save is refused, and no agreement names nobody.
    void customerDeletedWhileAgreementSaves_data()
    {
        QTest::addColumn<bool>("sameMoment");
        QTest::newRow("deleted before the save") << false;
        QTest::newRow("deleted at the same moment") << true;
    }
    void customerDeletedWhileAgreementSaves()
    {
        // Both rows expect the same message, whether the customer was missing at the lookup or
        // vanished while the save was waiting.
        QFETCH(bool, sameMoment);
        if (sameMoment && !testsupport::isPostgres())
            QSKIP("two desktops writing at the same moment need the shared server");
        Desk d;
        // The other desk's delete is not committed when this desk looks the
        // customer up; it commits once this desk's save waits for the
        // customer's row.
        saveAgreementAfter(d, sameMoment, QStringLiteral("delete from kg_kh where zwmc=?"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(d.boxes.texts(), QStringList{kNoCustomer});
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from ba_tc where Company_name=?"), {kNanshan}).toInt(), 0);
        // Looks across the whole table for agreements whose customer does not exist, not just for
        // the one typed here.
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from ba_tc where Company_name not in (select zwmc from kg_kh)"))
                     .toInt(),
                 0);
        QCOMPARE(d.w->FG_TC->RowCount(), 3);
        QCOMPARE(d.buttons(), kEditing);
    }

    // Two connections storing agreements for the same customers at once:
    // one agreement per customer stands, every other add fails.
    void oneAgreementPerCustomerAtOnce()
    {
        // Works without a window, to test the database's own rule. Two desks try 30 customers
        // each, with the same name in the same round, which makes 60 inserts for 30 names: 30 must
        // fail and 30 must stand.
        TestDatabase db;
        const int rounds = 30;
        const QStringList failures = db.atOnce(2, rounds, [](platform::ado::Connection &cn, int desk, int round) {
            // The id to insert is handed in by insertWithNewId, so the statement must use it and
            // not choose its own.
            insertWithNewId(cn, QStringLiteral("ba_tc"), QStringLiteral("id"), [&](qint16 id) {
                cn.Execute(QStringLiteral("insert into ba_tc (id, Company_name, Capture_man) values (?, ?, ?)"),
                           {id, QStringLiteral("客户%1").arg(round), QStringLiteral("desk%1").arg(desk)});
            });
        });
        QCOMPARE(failures.size(), rounds);
        // The total and the number of different names are both checked, since either alone would
        // leave room for a duplicate or a lost customer.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from ba_tc")).toInt(), rounds);
        QCOMPARE(db.scalar(QStringLiteral("select count(distinct Company_name) from ba_tc")).toInt(), rounds);
    }

    // Another desk changed or deleted the record this desk edits: the save
    // is refused, nothing is written and the edit goes on.
    void anotherDesksChangeIsNotUndone_data()
    {
        // In the first two rows the other desk changes a column that this desk does not touch: a
        // duty time against the post, the late fee against the notes. The save must therefore
        // notice a change anywhere in the record, not only in the column being written.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("other");
        QTest::newRow("duty: a time changed") << 0 << "txtDBWZ" << "dbwz" << "update ba_db set qssj='09:00' where id=1";
        QTest::newRow("agreement: a figure changed") << 1 << "Capture_log" << "Capture_log"
                                                     << "update ba_tc set Late_fee='9' where id=1";
        QTest::newRow("fire record deleted") << 2 << "txtCLJG" << "cljg" << "delete from ba_xf where id=1";
    }
    void anotherDesksChangeIsNotUndone()
    {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, other);
        Desk d;
        d.clickTab(tab);
        // The statements in the data table name id 1, so the test first makes sure that this is
        // the record in row 1, the one about to be edited.
        QCOMPARE(d.grid(tab)->CellAt(1, Desk::idColumn(tab)), QStringLiteral("1"));
        d.press(2);
        d.enter(field, QStringLiteral("本机"));
        // Runs after the edit has begun, so the window still works from the record as it was
        // before.
        d.db.exec(other);
        d.press(5);
        // The user agrees to the change first; the refusal comes from the write that follows.
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, DataWindow::kRowVanished}));
        // For the deleted fire record the query finds no row and gives an empty text, which passes
        // as well. A record written back by the save would fail here.
        QVERIFY(d.db.scalar(QStringLiteral("select %1 from %2 where id=1").arg(column, kTables[tab])).toString()
                != QStringLiteral("本机"));
        QCOMPARE(d.buttons(), kEditing);
        QVERIFY(d.gridRow(tab, 1).indexOf(QStringLiteral("本机")) < 0);
    }

    // Selecting a row while adding drops the new record; a tab switch
    // drops the print button.
    void viewCycle()
    {
        Desk d;
        frmBAXF *w = d.w;
        d.press(1);
        // The search picture is off while a record is added, so a search can't replace the list
        // under an unfinished entry.
        QVERIFY(!w->Label25->isEnabled());
        d.enter(QStringLiteral("txtDBXM"), QStringLiteral("不存"));
        d.clickRow(0, 2);
        // The three standard duty entries are all there is: leaving the new record by a click on a
        // row does not save it, and no question is asked of the user in between.
        QCOMPARE(d.count(0), 3);
        QCOMPARE(w->txtDBXM->text(), w->FG_DB->CellAt(2, 1));
        QVERIFY(!w->txtDBXM->isEnabled());
        QVERIFY(w->Label25->isEnabled());
        QCOMPARE(d.buttons(), kViewRows);
        for (int t = 0; t < 3; ++t)
            QVERIFY(w->BATab->TabSelectable(t));

        // A search without criteria finds all records and brings button 8, the print button.
        // Coming back to this tab later does not bring it back; a new search is needed.
        d.search(0, QString(), QString());
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
        d.clickTab(2);
        QCOMPARE(d.buttons(), kViewRows);
        d.clickTab(0);
        QCOMPARE(d.buttons(), kViewRows);
    }

    void searches_data()
    {
        // The ids are expected in the order of the grid. The last column is the message for a
        // search that finds nothing, and it is empty when records are found.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("nothing");
        // Guard duty by name, then date; a name part anywhere in the name.
        QTest::newRow("duty: all") << 0 << 2 << "" << "" << QStringList{"2", "1", "3"} << "";
        // Only entry 3 has 丰, at the end of the name, so a match on the beginning would miss it.
        QTest::newRow("duty: name part") << 0 << 2 << "丰" << "" << QStringList{"3"} << "";
        QTest::newRow("duty: date") << 0 << 2 << "" << "2024-03-01" << QStringList{"2", "3"} << "";
        QTest::newRow("duty: both") << 0 << 2 << "三" << "2024-03-02" << QStringList{"1"} << "";
        // The apostrophe is dropped by the box, and the percent sign that is left acts as a
        // wildcard, so all three entries are found.
        QTest::newRow("duty: wildcard typed") << 0 << 2 << "'%" << "" << QStringList{"2", "1", "3"} << "";
        QTest::newRow("duty: none") << 0 << 2 << "无此人" << "" << QStringList{} << "没有符合条件的保安当班信息!";
        // Agreements by signing date.
        QTest::newRow("parking: all") << 1 << 2 << "" << "" << QStringList{"2", "1"} << "";
        // 东方 finds 东方公司, agreement 1. Without criteria agreement 2 comes first, as it was signed
        // in December 2023 and agreement 1 in February 2024.
        QTest::newRow("parking: name part") << 1 << 2 << "东方" << "" << QStringList{"1"} << "";
        QTest::newRow("parking: date") << 1 << 2 << "" << "2023-12-01" << QStringList{"2"} << "";
        QTest::newRow("parking: none") << 1 << 2 << "" << "2020-01-01" << QStringList{} << "没有符合条件的停车信息!";
        QTest::newRow("parking: read-only") << 1 << 1 << "" << "" << QStringList{"2", "1"} << "";
        // Fire records by date, then recorder.
        QTest::newRow("fire: all") << 2 << 2 << "" << "" << QStringList{"2", "1"} << "";
        QTest::newRow("fire: recorder") << 2 << 2 << "王" << "" << QStringList{"1"} << "";
        // Record 2 is the earlier one, which is also why it leads when all fire records are
        // listed.
        QTest::newRow("fire: date") << 2 << 2 << "" << "2024-05-01" << QStringList{"2"} << "";
        QTest::newRow("fire: none") << 2 << 2 << "钱" << "" << QStringList{} << "没有符合条件的消防信息!";
    }
    void searches()
    {
        QFETCH(int, tab);
        QFETCH(int, level);
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QStringList, ids);
        QFETCH(QString, nothing);
        // Only the tab under test gets the row's level; the others stay read-write and can't be
        // the reason for missing buttons.
        QList<int> levels{2, 2, 2};
        levels[tab] = level;
        Desk d(levels);
        d.clickTab(tab);
        d.search(tab, text, date);
        QCOMPARE(d.ids(tab), ids);
        // The typed values are bound, never part of the statement.
        QVERIFY(text.isEmpty() || !d.w->Print_sql.text.contains(text));
        // An empty result has its own end state: the message, no data rows and the buttons of an
        // empty list, without printing.
        if (ids.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{nothing});
            QCOMPARE(d.buttons(), kViewNoRows);
            QCOMPARE(d.grid(tab)->RowCount(), 1);
            return;
        }
        QVERIFY(d.boxes.calls.isEmpty());
        // Read-only users may print what they found but get no buttons to add, edit or delete.
        const QList<int> found = level == 1 ? QList<int>{8, 10} : QList<int>{1, 2, 3, 8, 10};
        QCOMPARE(d.buttons(), found);
        QCOMPARE(d.grid(tab)->CurrentRow(), 1);
        QCOMPARE(d.gridRow(tab, 1), d.shown(tab, ids[0].toInt()));
    }

    // The lists: 29 records a page, one PDF a printout, the print date and
    // the page line on every page; the kept query runs again when printing.
    // Payment notes at their column's limit make their rows grow: three
    // agreements still take one page.
    void printout_data()
    {
        // The numbers in perPage add up to the records, so 30 entries are 29 and 1. The long note
        // repeats a phrase of 13 characters 40 times, which is 520, and cuts it to 500; at two
        // bytes each that is exactly the 1000 allowed for the column.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QList<int>>("perPage");
        QTest::newRow("duty, 30") << 0 << 30 << QString() << QList<int>{29, 1};
        QTest::newRow("parking, 29") << 1 << 29 << QString() << QList<int>{29};
        QTest::newRow("fire, 58") << 2 << 58 << QString() << QList<int>{29, 29};
        QTest::newRow("parking, 3 with notes of 500 characters")
            << 1 << 3 << QStringLiteral("已交一月至三月，四月未交，").repeated(40).left(500) << QList<int>{3};
    }
    void printout()
    {
        QFETCH(int, tab);
        QFETCH(int, records);
        QFETCH(QString, notes);
        QFETCH(QList<int>, perPage);
        QTemporaryDir out;
        // The printouts go to this folder as files. The variable is taken away again after
        // printing, so other tests do not write into a folder that is gone.
        qputenv("PELORA_PRINT_DIR", out.path().toLocal8Bit());
        // Markers that sort as they are numbered.
        const auto marker = [](int i) { return QStringLiteral("甲%1").arg(i, 2, 10, QLatin1Char('0')); };
        Desk d({2, 2, 2}, [&](const TestDatabase &db) {
            standardData(db);
            installTemplates(db);
            // The ids start at 101, clear of the standard records. For agreements the number is
            // also the day in January, so a parking row can have 31 records at most.
            for (int i = 1; i <= records; ++i) {
                if (tab == 0)
                    addDuty(db, 100 + i, marker(i), QStringLiteral("2024-04-01"));
                else if (tab == 1)
                    addAgreement(db, 100 + i, marker(i), QStringLiteral("2025-01-%1").arg(i, 2, 10, QLatin1Char('0')));
                if (!notes.isEmpty())
                    db.exec(QStringLiteral("update ba_tc set Capture_log=? where id=?"), {notes, 100 + i});
                else
                    addFire(db, 100 + i, QStringLiteral("2025-02-01"), marker(i));
            }
        });
        d.clickTab(tab);
        // The first character of the markers is in none of the standard records, so the list holds
        // just the records made above.
        d.search(tab, QStringLiteral("甲"), QString());
        QCOMPARE(d.grid(tab)->RowCount(), records + 1);
        d.press(8);
        qunsetenv("PELORA_PRINT_DIR");
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
        const QStringList pages = printedPages(out.path());
        QCOMPARE(pages.size(), perPage.size());
        const QString date = QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        int first = 1;
        // first is the number of the first marker due on this page. Counting the markers and then
        // looking for each expected one shows that no record is lost, repeated or moved across a
        // page break.
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY2(pages[p].contains(date), qPrintable(pages[p]));
            QVERIFY2(pages[p].contains(QStringLiteral("第： %1 页 / 共： %2页").arg(p + 1).arg(pages.size())),
                     qPrintable(pages[p]));
            QCOMPARE(pages[p].count(QStringLiteral("甲")), perPage[p]);
            for (int i = first; i < first + perPage[p]; ++i)
                QVERIFY2(pages[p].contains(marker(i)), qPrintable(marker(i) + u'|' + pages[p]));
            first += perPage[p];
        }
        // Printing leaves the list and its buttons as they were, so the same list can be printed
        // again.
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
    }

    // A keyboard user reaches each tab's search picture with Tab after the
    // criteria and runs the search with Space; while a record is added the
    // picture is out of reach.
    void searchFromKeyboard_data()
    {
        // Each text matches a single record, so the result tells a real search from the full list.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("duty") << 0 << "丰" << QStringList{"3"};
        QTest::newRow("parking") << 1 << "西湖" << QStringList{"2"};
        QTest::newRow("fire") << 2 << "赵" << QStringList{"2"};
    }
    void searchFromKeyboard()
    {
        QFETCH(int, tab);
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        Desk d;
        d.clickTab(tab);
        QCheckBox *tick = tab == 0 ? d.w->chkDTPicker1 : tab == 1 ? d.w->chkSearch_date : d.w->chkDTPicker6;
        SearchPicture *picture = tab == 0 ? d.w->Label25 : tab == 1 ? d.w->Image1 : d.w->Label33;
        retype(tab == 0 ? static_cast<QWidget *>(d.w->Text1)
               : tab == 1 ? static_cast<QWidget *>(d.w->Search_company)
                          : static_cast<QWidget *>(d.w->Text3),
               text);
        // The walk starts on the tick box, the last criterion. One Tab from there must reach the
        // picture.
        tick->setFocus();
        QTest::keyClick(tick, Qt::Key_Tab);
        QCOMPARE(d.focus(), picture);
        QTest::keyClick(picture, Qt::Key_Space);
        QCOMPARE(d.ids(tab), ids);
        QVERIFY(d.boxes.calls.isEmpty());

        d.press(1);
        const QList<int> adding = d.buttons();
        tick->setFocus();
        QTest::keyClick(tick, Qt::Key_Tab);
        // With the picture off, the same Tab goes on to the grid. The Space below is then sent to
        // the picture directly, to show that it starts nothing even if a key reaches it.
        QCOMPARE(d.focus(), d.grid(tab));
        QTest::keyClick(picture, Qt::Key_Space);
        QCOMPARE(d.buttons(), adding);
        // Still the result of the first search plus the heading row.
        QCOMPARE(d.grid(tab)->RowCount(), ids.size() + 1);
    }

    // Editing by keyboard: Tab runs through the fields in reading order,
    // then the search criteria (the picture off while editing), then the
    // grid.
    void tabOrder_data()
    {
        // The last three stops are the search text, its tick box and the grid. On the fire tab the
        // confirming person comes before the cause, unlike in the grid's columns, so these lists
        // can't be derived from the column lists.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("duty") << 0 << QStringList{"txtDBXM", "txtDBWZ", "dtDBRQ", "dtDBQSSJ", "dtDBZZSJ", "dtDBSJSJ",
                                                  "txtDBSJMS", "txtDBBZ", "Text1", "chkDTPicker1", "FG_DB"};
        QTest::newRow("parking") << 1 << QStringList{"Company_name", "CP_num", "CP_total_nums", "Start_date", "End_date",
                                                     "Months", "Unit_price", "Total_price", "Capture_to_date",
                                                     "Capture_date", "Capture_log", "Late_fee", "Capture_man",
                                                     "Underwrite_date", "Search_company", "chkSearch_date", "FG_TC"};
        QTest::newRow("fire") << 2 << QStringList{"dtXFSJRQ", "dtXFSJSJ", "cmbXFSJLX", "txtXXDZ", "txtQRRY", "txtFSYY",
                                                  "txtJLR", "txtCLJG", "txtXFBZ", "Text3", "chkDTPicker6", "FG_XF"};
    }
    void tabOrder()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, order);
        Desk d;
        d.clickTab(tab);
        // Edit mode is needed here, since the record's fields are locked while viewing and Tab
        // would pass them by.
        d.press(2);
        QCOMPARE(testsupport::tabWalk(order.size()), order);
    }

    // The toolbar's commands from the keyboard: Tab reaches each enabled
    // button, Space presses it.
    void toolbarFromKeyboard()
    {
        Desk d;
        // Walks from whatever has the focus until it reaches the button. The limit of 200 steps
        // ends the loop when the button can't be reached, and the comparison after it then reports
        // the failure.
        const auto tabTo = [&](int button) {
            QWidget *target = d.w->Toolbar1->buttonWidget(button);
            for (int guard = 0; guard < 200 && d.focus() != target; ++guard)
                QTest::keyClick(d.focus(), Qt::Key_Tab);
            QCOMPARE(d.focus(), target);
            QTest::keyClick(target, Qt::Key_Space);
        };
        d.w->FG_DB->setFocus();
        tabTo(2);
        QCOMPARE(d.buttons(), kEditing);
        // Starting an edit moves the focus to the first field, so the user can type at once.
        QCOMPARE(d.focus(), d.w->txtDBXM);
        d.enter(QStringLiteral("txtDBWZ"), QStringLiteral("后门"));
        tabTo(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.db.scalar(QStringLiteral("select dbwz from ba_db where id=1")).toString(), QStringLiteral("后门"));
        QCOMPARE(d.buttons(), kViewRows);
        // The save button went off: the list takes the focus, so a second
        // Space does not reach the close button.
        QCOMPARE(d.focus(), d.w->FG_DB);
        tabTo(1);
        QCOMPARE(d.focus(), d.w->txtDBXM);
        // Button 6 gives up the new record: no box is expected, and the focus returns to the list
        // as it does after a save.
        tabTo(6);
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.focus(), d.w->FG_DB);
    }

    // Hostile text pasted into a box: quotes, wildcards, backslash and
    // 4-byte characters are stored as they stand (the apostrophe dropped as
    // when typed); a text past its limit is refused with its message and
    // nothing is written.
    void pastedText_data()
    {
        // A row with a message expects a refusal and leaves the stored text empty; a row without
        // one expects the stored text exactly. The column name is needed because box names and
        // column names differ on two of the tabs.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("columnName");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        const QString symbols = QStringLiteral("a\"b\\c%d_e'f");
        QTest::newRow("duty description: symbols") << 0 << "txtDBSJMS" << "sjms" << symbols << "a\"b\\c%d_ef" << "";
        QTest::newRow("duty name: a very long paste")
            << 0 << "txtDBXM" << "xm" << QString(20000, u'长') << "" << "当班人姓名不能超过 10 个字符!";
        // One letter over the limit. Latin letters count as one byte, so 1001 of them are needed,
        // where 501 Chinese characters would do.
        QTest::newRow("payment notes: 1001 letters")
            << 1 << "Capture_log" << "Capture_log" << QString(1001, u'x') << "" << "缴费情况不能超过 1000 个字符!";
        QTest::newRow("payment notes: emoji") << 1 << "Capture_log" << "Capture_log" << "已交😀" << "已交😀" << "";
        // Without its apostrophes the text is just a long name that no customer has, so it ends in
        // the ordinary message for an unknown customer.
        QTest::newRow("customer: an injection is no customer")
            << 1 << "Company_name" << "Company_name" << "南山科技' or '1'='1" << "" << kNoCustomer;
        QTest::newRow("fire cause: emoji and symbols") << 2 << "txtFSYY" << "fsyy" << "漏电😀%_\\" << "漏电😀%_\\" << "";
        QTest::newRow("fire address: a very long paste")
            << 2 << "txtXXDZ" << "xxdz" << QString(5000, u'路') << "" << "详细地址不能超过 40 个字符!";
    }
    void pastedText()
    {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(QString, columnName);
        QFETCH(QString, pasted);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        Desk d;
        d.clickTab(tab);
        const int before = d.count(tab);
        d.press(1);
        for (const auto &[name, value] : goodInputs(tab))
            d.enter(name, value);
        QWidget *box = d.field(field);
        QApplication::clipboard()->setText(pasted);
        // Select all and paste go through the keyboard, because setting the text from code could
        // pass by the handling that a real paste gets. The paste replaces the acceptable value
        // entered above.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        d.press(5);
        if (!message.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{message});
            QCOMPARE(d.count(tab), before);
            QCOMPARE(d.buttons(), kEditing);
            return;
        }
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const int id = d.db.scalar(QStringLiteral("select max(id) from ") + kTables[tab]).toInt();
        // The same position serves the database record and the grid row, as both leave out the id
        // and keep the column list's order.
        const int column = int(kColumns[tab]->indexOf(columnName));
        QVERIFY(column >= 0);
        QCOMPARE(d.record(tab, id).at(column), stored);
        QCOMPARE(d.gridRow(tab, d.grid(tab)->CurrentRow()).at(column), stored);
    }

    // Rows another program wrote with Null columns: empty cells after the
    // load and after a search, empty boxes, and the list prints the rest.
    void nullColumns_data()
    {
        // Each statement fills the id and one text column only; all the others stay Null.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("kept");
        QTest::newRow("duty") << 0 << "insert into ba_db (id, xm) values (50, '空班')" << "空班";
        QTest::newRow("parking") << 1 << "insert into ba_tc (id, Company_name) values (50, '空公司')" << "空公司";
        QTest::newRow("fire") << 2 << "insert into ba_xf (id, jlr) values (50, '空记')" << "空记";
    }
    void nullColumns()
    {
        QFETCH(int, tab);
        QFETCH(QString, insert);
        QFETCH(QString, kept);
        QTemporaryDir out;
        qputenv("PELORA_PRINT_DIR", out.path().toLocal8Bit());
        // The standard data is left out, so record 50 is the only one and must be in row 1.
        Desk d({2, 2, 2}, [&](const TestDatabase &db) {
            installTemplates(db);
            db.exec(insert);
        });
        QStringList expected(Desk::idColumn(tab) - 1, QString());
        // The filled column is the first on the duty and parking tabs. On the fire tab the
        // recorder is the sixth, position 5.
        expected[tab == 0 ? 0 : tab == 1 ? 0 : 5] = kept;
        d.clickTab(tab);
        QCOMPARE(d.gridRow(tab, 1), expected);
        // A search without criteria must still find the record, so the statement may not drop rows
        // whose name or date is Null.
        d.search(tab, QString(), QString());
        QCOMPARE(d.gridRow(tab, 1), expected);
        QCOMPARE(d.ids(tab), QStringList{"50"});
        const QString shownKept = tab == 0 ? d.w->txtDBXM->text()
                                  : tab == 1 ? d.w->Company_name->currentText()
                                             : d.w->txtJLR->text();
        QCOMPARE(shownKept, kept);
        // A remark or note that is Null has to leave its box empty, with no text standing for the
        // missing value.
        QVERIFY((tab == 0 ? d.w->txtDBBZ : tab == 1 ? d.w->Capture_log : d.w->txtXFBZ)->text().isEmpty());
        d.press(8);
        qunsetenv("PELORA_PRINT_DIR");
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const QStringList pages = printedPages(out.path());
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].contains(kept), qPrintable(pages[0]));
    }

    // Each list's columns: the duty list leaves the remark out; the fire
    // list puts the confirming person before the cause.
    void printoutColumns_data()
    {
        // inOrder lists the texts from left to right as they are printed. absent is a column that
        // the duty list omits; on the other two tabs it belongs to a record that the search left
        // out.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<QString>("absent");
        QTest::newRow("duty") << 0 << QStringList{"张三", "大门", "2024-03-02", "08:00", "16:00", "09:30", "描述1"}
                              << "不印备注";
        QTest::newRow("parking") << 1
                                 << QStringList{"东方公司", "A1", "2024-01-01", "2024-03-01", "100", "200",
                                                "2024-01-10", "2024-01-08", "情况1", "缴费1", "2024-02-01"}
                                 << "西湖贸易";
        QTest::newRow("fire") << 2
                              << QStringList{"2024-05-02", "10:05", "火警", "地址1", "确认1", "原因1", "王五", "结果1",
                                             "备注1"}
                              << "赵六";
    }
    void printoutColumns()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, inOrder);
        QFETCH(QString, absent);
        QTemporaryDir out;
        qputenv("PELORA_PRINT_DIR", out.path().toLocal8Bit());
        Desk d({2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            installTemplates(db);
            // A remark that occurs nowhere else, so finding it on the page could only mean that
            // the remark column was printed.
            db.exec(QStringLiteral("update ba_db set bz='不印备注' where id=1"));
        });
        d.clickTab(tab);
        // Two duty entries match 张三 by name and date order alone, so the date is added to leave
        // entry 1. On the other tabs the name is enough.
        d.search(tab, tab == 0 ? QStringLiteral("张三") : tab == 1 ? kDongfang : QStringLiteral("王五"),
                 tab == 0 ? QStringLiteral("2024-03-02") : QString());
        d.press(8);
        qunsetenv("PELORA_PRINT_DIR");
        const QStringList pages = printedPages(out.path());
        QCOMPARE(pages.size(), 1);
        // Each text is looked for behind the end of the one before it. This checks the order as
        // well as the presence, and a short text such as 100 can't be matched by something printed
        // earlier.
        qsizetype at = 0;
        for (const QString &text : inOrder) {
            const qsizetype next = pages[0].indexOf(text, at);
            QVERIFY2(next >= 0, qPrintable(text + u'|' + pages[0]));
            at = next + text.size();
        }
        QVERIFY(!pages[0].contains(absent));
    }
};

// The file included below it is generated from the Q_OBJECT class above and must come after the
// class, because the class is defined in this source file and not in a header.
QTEST_MAIN(TstFrmBAXF)
#include "tst_frmbaxf.moc"
