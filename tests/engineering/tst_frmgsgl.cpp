// The engineering window's loading, record cycle, checks and key filters,
// driven as a user drives them, on a fresh database.

#include "engineering/frmgsgl.h"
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

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace pelora;
using testsupport::TestDatabase;
using testsupport::kDeleteQuestion;
using testsupport::kEditing;
using testsupport::kModifyQuestion;
using testsupport::kReadOnly;
using testsupport::kViewNoRows;
using testsupport::kViewRows;
using testsupport::retype;
using testsupport::typeText;

namespace {

// An ordinary user, so the access levels handed to Desk decide what the window allows. The levels
// test swaps in kAdminUser when its list of levels is empty.
const QString kClerk = QStringLiteral("工程师");
// These three texts are compared whole with what the message boxes showed, so one changed
// character or punctuation mark in the window's wording fails the tests that use them.
const QString kDeleteInUse = QStringLiteral("已有与此申请单号对应的维修记录，请先删除对应维修记录！");
const QString kRenumberInUse =
    QStringLiteral("已有与此申请单号对应的维修记录，不能改动申请单号（除非先删除对应维修记录）！");
const QString kRequestGone = QStringLiteral("该维修申请单号已不存在（可能已被删除），请重新选择维修申请单号！");
// The base colour of a locked field, looked up in the disabled group of its palette.
const QColor kGrey(0xE0, 0xE0, 0xE0);

// The index is the tab number, 0 to 4, here as in kMarkBox, kMarkCol, kFirstField and the switches
// of mark, addRecords, validRecord, columnsOf and gridColumnsOf. A tab added, removed or moved has
// to change in each of them, and in the loops that run to 5.
const char *const kTables[] = {"gs_sb", "gs_bj", "gs_br", "gs_ws", "gs_wr"};
// A text box of each tab that tells its records apart, and its grid column.
const char *const kMarkBox[] = {"txtsbmc", "txtbydw", "txtzcbh2", "txtsqdh", "txtzcbh4"};
// Tab 0 uses column 3, the name, because column 2 holds the type, which records share. Tab 4 uses
// column 3 because the test entries have the same request number in column 2. Each value must also
// occur in gridColumnsOf of its tab: tests look it up there with indexOf and pass the result to
// at, which has no answer for -1.
const int kMarkCol[] = {3, 2, 2, 2, 3};
// The field each tab's add and edit start in.
const char *const kFirstField[] = {"cmbsblx", "txtbydw", "txtzcbh2", "txtsqdh", "cmbwxsqdh"};

QString today()
{
    // The same format as Desk::shown gives for a date field, so the two can be compared as text.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The text each tab's mark box shows for record i.
QString mark(int tab, int i)
{
    // Tabs 2 and 4 share the default case, so mark(2, 1) and mark(4, 1) are both ZC1. That is also
    // the asset number addRecords gives item 1 and plan 1, which is how the records of different
    // tabs come to name the same item.
    switch (tab) {
    case 0:
        return QStringLiteral("设备%1").arg(i);
    case 1:
        return QStringLiteral("单位%1").arg(i);
    case 3:
        return QStringLiteral("R%1").arg(i);
    default:
        return QStringLiteral("ZC%1").arg(i);
    }
}

// The id column says which list an entry belongs to and is no unique key: 0 feeds the equipment
// types, 2 the nature of a repair and 3 its result, as the load test checks.
void parameters(const TestDatabase &db)
{
    // The blanks around the first type are deliberate: the window must offer it as 电梯 without
    // them, and validRecord chooses it by that trimmed text.
    const std::pair<int, const char *> values[] = {{0, " 电梯 "}, {0, "空调"}, {2, "大修"}, {2, "小修"},
                                                   {3, "修复"},   {3, "未修复"}};
    for (const auto &[id, v] : values)
        db.exec(QStringLiteral("insert into csz (id, csz) values (?, ?)"), {id, QString::fromUtf8(v)});
}

// Records 1 to n of a tab's table; the log entries name request R1.
void addRecords(const TestDatabase &db, int tab, int n)
{
    // Ids start at 1 and match the order of the rows, so with these records grid row i is record
    // i. Tests use one number for both.
    for (int i = 1; i <= n; ++i) {
        // The day is padded to two digits, so record 2 gets 2003-05-02. The text is a real date
        // only while n stays at 31 or below.
        const QString day = QStringLiteral("2003-05-%1").arg(i, 2, 10, QLatin1Char('0'));
        // Each statement binds its values by position, so a column added to a list needs its
        // question mark and its value at the same place.
        switch (tab) {
        case 0:
            // The first item's type is no longer among the types; only it has a department.
            db.exec(QStringLiteral("insert into gs_sb (id,sblx,sbmc,zcbh,sybm,sccj,ccrq,azwz,azrq,yz,zjnx,bz) "
                                   "values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {i, i == 1 ? QStringLiteral("锅炉") : QStringLiteral("空调"), mark(0, i), QStringLiteral("ZC%1").arg(i),
                     i == 1 ? QVariant(QStringLiteral("工程部")) : QVariant(), QStringLiteral("厂%1").arg(i), day,
                     QStringLiteral("楼%1").arg(i), day, 100 * i, 5, QStringLiteral(" 备注%1 ").arg(i)});
            break;
        case 1:
            db.exec(QStringLiteral("insert into gs_bj (id,zcbh,bydw,fzr,byr,ksrq,byzq,bz) values (?,?,?,?,?,?,?,?)"),
                    {i, QStringLiteral("ZC%1").arg(i), mark(1, i), QStringLiteral("王工"), QStringLiteral("小李"), day,
                     QStringLiteral("每月"), QString()});
            break;
        case 2:
            db.exec(QStringLiteral("insert into gs_br (id,zcbh,bydw,byr,byrq,bynr,bz) values (?,?,?,?,?,?,?)"),
                    {i, mark(2, i), QStringLiteral("维保公司"), QStringLiteral("小李"), day, QStringLiteral("换油"), QString()});
            break;
        case 3:
            db.exec(QStringLiteral("insert into gs_ws (id,sqdh,sqr,sqdw,sqrq,sqyy,lxdh,bz) values (?,?,?,?,?,?,?,?)"),
                    {i, mark(3, i), QStringLiteral("赵六"), QStringLiteral("华夏公司"), day, QStringLiteral("漏水"),
                     QString(), QString()});
            break;
        // With R1 in each log entry, request R1 is in use while R2 and R3 are free. The tests on
        // deleting and renumbering requests depend on that split, and on R2 and R3 existing for
        // entries to choose.
        default:
            db.exec(QStringLiteral("insert into gs_wr (id,wxsqdh,zcbh,wxfzr,bxyyfx,fprs,wxrq,wxxz,gzyy,wxnr,wcrq,wxfy,"
                                   "fyms,wxjg,wxfyy,ysr,bz) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {i, QStringLiteral("R1"), mark(4, i), QStringLiteral("王工"), QStringLiteral("老化"), QStringLiteral("2"),
                     day, QStringLiteral("大修"), QStringLiteral("磨损"), QStringLiteral("更换"), day, QStringLiteral("50"),
                     QStringLiteral("材料"), QStringLiteral("修复"), QString(), QStringLiteral("钱七"), QString()});
            break;
        }
    }
}

// Three records in every table.
void standardData(const TestDatabase &db)
{
    // The ids end at 3 in each table, which is why tests look for an added record under id 4, and
    // expect a count of 4 and five grid rows, header included, after one add.
    parameters(db);
    for (int tab = 0; tab < 5; ++tab)
        addRecords(db, tab, 3);
}

// One open engineering window with its database, its recorded message boxes and the main window
// behind it. Each test builds its own, so nothing a test writes or leaves half edited reaches the
// next one.
struct Desk : testsupport::WindowDesk<frmgsgl> {
    // The levels are one per tab, from tab 0 to tab 4: 0 hides the tab, 1 makes it read-only and 2
    // allows changes. The prepare step fills the tables that the window loads when it opens, so
    // data a test wants on screen from the start belongs there and not after the constructor.
    explicit Desk(QList<int> levels = {2, 2, 2, 2, 2}, const testsupport::Prepare &prepare = standardData,
                  const QString &user = kClerk)
        : WindowDesk({.item = QStringLiteral("gcsb"), .user = user, .levels = testsupport::levelsFrom(13, levels),
                      .prepare = prepare})
    {
    }

    // The tab must be 0 to 4, as the array is indexed unchecked. The pointers are read from w at
    // each call, so neither this nor field may be used once the window has closed and w has become
    // null.
    platform::Grid *grid(int tab) const
    {
        platform::Grid *grids[] = {w->GD1, w->GD2, w->GD3, w->GD4, w->GD5};
        return grids[tab];
    }
    void clickTab(int tab) { testsupport::clickTab(w->stbSB, tab); }
    // Row 0 is the header, so row 1 is the first record. With the standard data the row number is
    // also the id of the record clicked.
    void clickRow(int tab, int row) { testsupport::clickGridRow(grid(tab), row); }
    // Finds a field by its object name, which is case-sensitive: the names mix txt, TXT, dtp and
    // DTP. A name that matches nothing ends the whole run through qFatal, because a function
    // returning a pointer can't leave through a failed QVERIFY.
    QWidget *field(const QString &name) const
    {
        QWidget *f = w->findChild<QWidget *>(name);
        if (!f)
            qFatal("no field %s", qPrintable(name));
        return f;
    }
    // Reads a field as the user sees it. A text box and a list are tried first and whatever is
    // left is taken for a date field without a check, so only these three kinds of widget may be
    // named.
    QString shown(const QString &name) const
    {
        QWidget *f = field(name);
        if (auto *e = qobject_cast<QLineEdit *>(f))
            return e->text();
        if (auto *c = qobject_cast<QComboBox *>(f))
            return c->currentText();
        return qobject_cast<QDateEdit *>(f)->date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    // A null comes back as an empty string, the same as stored empty text. Where the difference
    // matters, the tests ask db.scalar(...).isNull() or wrap the value in brackets inside the SQL.
    QString text(const QString &sql, const QVariantList &params = {}) const { return db.scalar(sql, params).toString(); }
    int count(int tab) const { return db.scalar(QStringLiteral("select count(*) from ") + kTables[tab]).toInt(); }
    // The name of the field that has the focus (a list's editor stands for the list).
    QString focused() const
    {
        // The focus may sit on an inner editor with no name, or with one of the qt_ names Qt gives
        // its own parts, so the loop climbs to the first parent that has a name of its own. With
        // no focus widget the result is empty.
        QWidget *f = QApplication::focusWidget();
        while (f && (f->objectName().isEmpty() || f->objectName().startsWith(QLatin1String("qt_"))))
            f = f->parentWidget();
        return f ? f->objectName() : QString();
    }
};

// Sets a field as its kind takes input; an empty choose-only list is left
// as clearing made it.
void enter(Desk &d, const QString &name, const QString &value)
{
    // A list given an empty value is only checked to be empty already, not changed. The order of
    // the branches matters: a list with a value falls past the text box branch to enterField. A
    // failed QCOMPARE here leaves this helper only; the test is marked as failed but its caller
    // runs on.
    QWidget *f = d.field(name);
    if (auto *c = qobject_cast<QComboBox *>(f); c && value.isEmpty())
        QCOMPARE(c->currentText(), QString());
    else if (auto *e = qobject_cast<QLineEdit *>(f))
        e->setText(value); // as pasted: the checks, not the key filters, are under test here
    else
        testsupport::enterField(f, value);
}

using Inputs = QList<std::pair<QString, QString>>;

// The fields are filled in the order of the list, and a later enter for the same field replaces
// the earlier value. Tests use that to fill a valid record first and then spoil one box.
void enterAll(Desk &d, const Inputs &inputs)
{
    for (const auto &[name, value] : inputs)
        enter(d, name, value);
}

// A record with some of its fields given other values.
Inputs over(Inputs record, const Inputs &changes)
{
    // The record is a copy, so the caller's list is untouched. A changed field keeps its place,
    // which keeps the result in step with columnsOf; a field the record lacks goes to the end.
    // Example: txtsbmc changed in the record of tab 0 leaves eight pairs with the second one new,
    // while txtyz would become a ninth.
    for (const auto &[name, value] : changes) {
        auto it = std::find_if(record.begin(), record.end(), [&](const auto &p) { return p.first == name; });
        if (it != record.end())
            it->second = value;
        else
            record.append({name, value});
    }
    return record;
}

// A whole valid record of each tab; the numbers of tabs 0 and 4 keep their
// new-record values.
Inputs validRecord(int tab)
{
    // A record that passes the checks on a database with the standard data. Its own numbers, ZC9
    // and R9, are used by no stored record, so they are not refused as taken, and its list values
    // are entries that parameters adds.
    switch (tab) {
    case 0:
        return {{"cmbsblx", "电梯"}, {"txtsbmc", "货梯"}, {"txtzcbh", "ZC9"}, {"txtsccj", "三菱"},
                {"dtpccrq", "2003-05-01"}, {"txtazwz", "一号楼"}, {"DTPazrq", "2003-06-02"}, {"txtbz", "新购"}};
    case 1:
        return {{"txtbydw", "维保公司"}, {"txtfzr", "王工"}, {"txtbyr", "小李"}, {"DTPksrq", "2003-05-01"},
                {"txtbyzq", "每季"}, {"txtzcbh1", "ZC1"}, {"txtbz1", "无"}};
    case 2:
        return {{"txtzcbh2", "ZC1"}, {"txtbydw2", "维保公司"}, {"txtbyr2", "小李"}, {"DTPbyrq", "2003-05-01"},
                {"txtbynr", "换油"}, {"txtbz2", "无"}};
    case 3:
        return {{"txtsqdh", "R9"}, {"txtsqr", "孙八"}, {"TXTsqdw", "远东贸易"}, {"DTPsqrq", "2003-05-01"},
                {"txtsqyy", "停电"}, {"txtlxdh", "12345678"}, {"txtbz3", "急"}};
    // The log entry names R2 because the window accepts only a request that exists, and R2 is one
    // of the three standard ones. It differs from the R1 of the stored entries, so a test can tell
    // the new entry from them.
    default:
        return {{"cmbwxsqdh", "R2"}, {"txtzcbh4", "ZC1"}, {"txtwxfzr", "王工"}, {"txtbxyyfx", "老化"},
                {"DTPwxrq", "2003-05-01"}, {"cmbwxxz", "小修"}, {"txtgzyy", "磨损"}, {"txtwxnr", "更换"},
                {"DTPwcsj", "2003-05-02"}, {"txtfyms", "材料"}, {"cmbwxjg", "修复"}, {"txtwxfyy", "无"},
                {"txtysr", "钱七"}, {"txtbz4", "无"}};
    }
}

// The table columns of a tab's fields in the order of its record above, and
// the grid column of each.
QStringList columnsOf(int tab)
{
    // Position i here, in validRecord and in gridColumnsOf means the same field. On tab 0 position
    // 1 is txtsbmc in the window, sbmc in the table and column 3 in the grid. Comparing whole rows
    // works only while the three lists keep the same order and length.
    switch (tab) {
    case 0:
        return {"sblx", "sbmc", "zcbh", "sccj", "ccrq", "azwz", "azrq", "bz"};
    case 1:
        return {"bydw", "fzr", "byr", "ksrq", "byzq", "zcbh", "bz"};
    case 2:
        return {"zcbh", "bydw", "byr", "byrq", "bynr", "bz"};
    case 3:
        return {"sqdh", "sqr", "sqdw", "sqrq", "sqyy", "lxdh", "bz"};
    default:
        return {"wxsqdh", "zcbh", "wxfzr", "bxyyfx", "wxrq", "wxxz", "gzyy", "wxnr", "wcrq", "fyms", "wxjg", "wxfyy",
                "ysr", "bz"};
    }
}

QList<int> gridColumnsOf(int tab)
{
    // The gaps are grid columns the valid record has no value for. On tab 0 these include column
    // 5, the department, and column 10, the original value; on tab 4 column 12, the repair cost.
    // Tests that care about those read the cells directly.
    switch (tab) {
    case 0:
        return {2, 3, 4, 6, 7, 8, 9, 12};
    case 1:
        return {2, 3, 4, 5, 6, 7, 8};
    case 2:
        return {2, 3, 4, 5, 6, 7};
    case 3:
        return {2, 3, 4, 5, 6, 7, 8};
    default:
        return {2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17};
    }
}

QStringList storedRow(int tab, int id)
{
    // Reads the row from the database and not from the window, so a grid that looks right can't
    // hide a wrong write. The columns come back in the order of columnsOf, ready to compare with
    // valuesOf of the record entered.
    platform::ado::Recordset rs;
    rs.Open(QStringLiteral("select %1 from %2 where id=?").arg(columnsOf(tab).join(u','), QLatin1String(kTables[tab])),
            cnMain(), platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, {id});
    QStringList row;
    // The row count is tested before the first cell is read, so an id that does not exist gives an
    // empty list. The comparison with the expected values then fails cleanly instead of reading a
    // cell that is not there.
    for (int c = 0; rs.rowCount() == 1 && c < rs.fieldCount(); ++c)
        row << rs.cell(0, c).toString();
    return row;
}

QStringList valuesOf(const Inputs &inputs)
{
    QStringList out;
    for (const auto &[name, value] : inputs)
        out << value;
    return out;
}

QStringList gridRow(const platform::Grid *g, int row, const QList<int> &cols)
{
    QStringList out;
    for (int c : cols)
        out << g->CellAt(row, c);
    return out;
}

// Keeps the order of the inputs and ignores their values, so comparing it with valuesOf of the
// same inputs asks whether the fields still show what was entered.
QStringList shownFields(const Desk &d, const Inputs &inputs)
{
    QStringList out;
    for (const auto &[name, value] : inputs)
        out << d.shown(name);
    return out;
}

// Each such character counts as two bytes against the window's limits. chinese(10) just fills a
// limit of 20, and chinese(11), at 22 bytes, is the shortest text of this kind that exceeds it.
QString chinese(int characters)
{
    return QString(characters, QChar(0x5B57)); // 字
}

} // namespace

// The checks table has a column of this type, and Qt Test carries its columns through the
// meta-type system. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace although the alias lives inside it.
Q_DECLARE_METATYPE(Inputs)

class TstFrmgsgl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---------------------------------------------------------------- load

    void loadsTheFiveRegisters()
    {
        // Uses the default Desk: three records in each table and full access on each tab. Nothing
        // is clicked, so what is checked is purely the state the window opens in.
        Desk d;
        frmgsgl *w = d.w;
        QCOMPARE(w->windowTitle(), QStringLiteral("工程设备"));
        QCOMPARE(w->stbSB->Tab(), 0);
        // Every grid: the header row, three records in the order stored,
        // the id in hidden column 1; the department in hidden column 5.
        for (int tab = 0; tab < 5; ++tab) {
            platform::Grid *g = d.grid(tab);
            QCOMPARE(g->RowCount(), 4);
            QCOMPARE(g->CurrentRow(), 1);
            QCOMPARE(testsupport::gridColumn(g, 1), (QStringList{"1", "2", "3"}));
            QCOMPARE(testsupport::gridColumn(g, kMarkCol[tab]), (QStringList{mark(tab, 1), mark(tab, 2), mark(tab, 3)}));
        }
        // Items 2 and 3 have a null department, which must show as an empty cell. Only item 1 was
        // stored with one.
        QCOMPARE(testsupport::gridColumn(w->GD1, 5), (QStringList{"工程部", "", ""}));
        // The remark is stored with a blank on either side and must show without them.
        QCOMPARE(w->GD1->CellAt(1, 12), QStringLiteral("备注1"));
        // The plans show the asset number after the cycle.
        QCOMPARE(w->GD2->CellAt(1, 7), QStringLiteral("ZC1"));
        // Each tab's first record in its fields, trimmed; a type no longer
        // listed, and a request number the list does not hold yet, shown all the same.
        QCOMPARE(w->cmbsblx->currentText(), QStringLiteral("锅炉"));
        QCOMPARE(w->txtbz->text(), QStringLiteral("备注1"));
        QCOMPARE(w->dtpccrq->date(), QDate(2003, 5, 1));
        QCOMPARE(w->txtzcbh1->text(), QStringLiteral("ZC1"));
        QCOMPARE(w->txtzcbh2->text(), QStringLiteral("ZC1"));
        QCOMPARE(w->txtsqdh->text(), QStringLiteral("R1"));
        QCOMPARE(w->cmbwxsqdh->currentText(), QStringLiteral("R1"));
        // The box shows R1 because the record says so, although its list is still empty. The list
        // is filled when the log tab is entered, as requestInUse checks after a tab switch.
        QCOMPARE(w->cmbwxsqdh->count(), 0);
        QCOMPARE(w->txtfprs->text(), QStringLiteral("2"));
        QCOMPARE(w->DTPwcsj->date(), QDate(2003, 5, 1));
        // The lists, trimmed, in the order stored.
        QCOMPARE(Desk::items(w->cmbsblx), (QStringList{"电梯", "空调"}));
        QCOMPARE(Desk::items(w->Csblx), (QStringList{"电梯", "空调"}));
        QCOMPARE(Desk::items(w->cmbwxxz), (QStringList{"大修", "小修"}));
        QCOMPARE(Desk::items(w->cmbwxjg), (QStringList{"修复", "未修复"}));
        QCOMPARE(w->Csblx->currentText(), QString());
        for (QLineEdit *e : {w->Csbmc, w->Czcbh, w->Czcbh2, w->Csqdw, w->Czcbh4})
            QCOMPARE(e->text(), QString());
        // The searches span today; print is off.
        for (QDateEdit *p : {w->CbyrqF, w->CbyrqT, w->CsqrqF, w->CsqrqT, w->CwxrqF, w->CwxrqT})
            QCOMPARE(p->date(), QDate::currentDate());
        QCOMPARE(d.buttons(), kViewRows);
        // Button 8 is print. It stays off until a search has found rows, and tabSwitch shows that
        // entering another tab turns it off again.
        QVERIFY(!w->Toolbar1->Buttons(8).Enabled());
        // View mode: the fields locked and grey, the search on.
        for (QWidget *f : {static_cast<QWidget *>(w->cmbsblx), static_cast<QWidget *>(w->txtsbmc),
                           static_cast<QWidget *>(w->txtyz)}) {
            QVERIFY(!f->isEnabled());
            // A disabled widget paints from the disabled group of its palette, so the grey has to
            // be looked up there; the active group would say nothing about what the user sees.
            QCOMPARE(f->palette().color(QPalette::Disabled, QPalette::Base), kGrey);
        }
        QVERIFY(!w->dtpccrq->isEnabled());
        QVERIFY(w->Image1->isEnabled());
        // The figures stand to the right.
        for (QLineEdit *e : {w->txtyz, w->txtzjnx, w->txtfprs, w->txtwxf})
            QVERIFY(e->alignment() & Qt::AlignRight);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // Each row names the levels of tabs 0 to 4. For "1 0 0 2 2" tabs 1 and 2 are hidden and tab 0
    // opens read-only, so the visible tabs are 0, 3 and 4, the current one is 0 and the buttons
    // are the read-only set.
    void levels_data()
    {
        QTest::addColumn<QList<int>>("levels"); // empty: the administrator
        QTest::addColumn<bool>("equipment");    // whether gs_sb holds records
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("buttons");
        QTest::newRow("0 2 2 2 2") << QList<int>{0, 2, 2, 2, 2} << true << QList<int>{1, 2, 3, 4} << 1 << kViewRows;
        // Edit and delete follow the equipment grid even with its tab hidden.
        QTest::newRow("0 2 2 2 2, no equipment") << QList<int>{0, 2, 2, 2, 2} << false << QList<int>{1, 2, 3, 4} << 1
                                                 << kViewNoRows;
        QTest::newRow("1 0 0 2 2") << QList<int>{1, 0, 0, 2, 2} << true << QList<int>{0, 3, 4} << 0 << kReadOnly;
        // Tab 2 is read-only here, but the buttons follow the tab that is current, and tab 0 has
        // full access.
        QTest::newRow("2 0 1 0 2") << QList<int>{2, 0, 1, 0, 2} << true << QList<int>{0, 2, 4} << 0 << kViewRows;
        QTest::newRow("0 0 0 0 1") << QList<int>{0, 0, 0, 0, 1} << true << QList<int>{4} << 4 << kReadOnly;
        // The empty list makes the test log in as the administrator, for whom each tab is visible
        // and open to changes without a level being set.
        QTest::newRow("administrator") << QList<int>{} << true << QList<int>{0, 1, 2, 3, 4} << 0 << kViewRows;
    }
    void levels()
    {
        QFETCH(QList<int>, levels);
        QFETCH(bool, equipment);
        QFETCH(QList<int>, visible);
        QFETCH(int, current);
        QFETCH(QList<int>, buttons);
        const testsupport::Prepare prepare = [equipment](const TestDatabase &db) {
            parameters(db);
            // Starting at 1 leaves the equipment table empty while the other four are filled. The
            // flag is captured by value, so the step does not depend on when Desk runs it.
            for (int tab = equipment ? 0 : 1; tab < 5; ++tab)
                addRecords(db, tab, 3);
        };
        Desk d(levels, prepare, levels.isEmpty() ? kAdminUser : kClerk);
        QList<int> seen;
        for (int t = 0; t < 5; ++t)
            if (d.w->stbSB->TabVisible(t))
                seen << t;
        QCOMPARE(seen, visible);
        QCOMPARE(d.w->stbSB->Tab(), current);
        QCOMPARE(d.buttons(), buttons);
        QVERIFY(!d.w->Toolbar1->Buttons(8).Enabled());
        // The current tab's fields are locked, whichever it is.
        QVERIFY(!d.field(kMarkBox[current])->isEnabled());
        // When tab 0 is hidden the first visible tab must still have its first record loaded, so
        // the mark is that of the current tab and not of the equipment.
        QCOMPARE(d.shown(kMarkBox[current]), mark(current, 1));
    }

    void emptyTables()
    {
        // Passing parameters as the prepare step fills the choice lists but no register, which is
        // the state of a new installation whose lists are set up.
        Desk d({2, 2, 2, 2, 2}, parameters);
        for (int tab = 0; tab < 5; ++tab)
            QCOMPARE(d.grid(tab)->RowCount(), 1);
        QCOMPARE(d.buttons(), kViewNoRows);
        // The new-record values in every tab.
        const Inputs cleared{{"cmbsblx", ""}, {"txtsbmc", ""}, {"txtyz", "0"},      {"txtzjnx", "1"},
                             {"dtpccrq", today()}, {"DTPazrq", today()}, {"txtbydw", ""}, {"DTPksrq", today()},
                             {"txtzcbh2", ""}, {"DTPbyrq", today()}, {"txtsqdh", ""}, {"DTPsqrq", today()},
                             {"cmbwxsqdh", ""}, {"txtfprs", "1"},     {"txtwxf", "0"},  {"DTPwxrq", today()},
                             {"DTPwcsj", today()}, {"cmbwxjg", ""}};
        QCOMPARE(shownFields(d, cleared), valuesOf(cleared));
        // A row chosen in an empty grid clears the fields again.
        d.w->txtsbmc->setText(QStringLiteral("残留"));
        // An empty grid has no record row to click, so the signal is emitted directly. The
        // leftover text was set by the program just before, to prove that the handler clears the
        // fields and does not merely leave them empty.
        emit d.w->GD1->SelectionChanged();
        QCOMPARE(d.w->txtsbmc->text(), QString());
        QCOMPARE(d.buttons(), kViewNoRows);
    }

    // ------------------------------------------------------------- records

    void tabs_data()
    {
        QTest::addColumn<int>("tab");
        for (int tab = 0; tab < 5; ++tab)
            QTest::addRow("%s", kTables[tab]) << tab;
    }

    // Add, save; edit declined, edit saved; add cancelled: the same cycle on
    // every tab.
    void recordCycle_data() { tabs_data(); }
    void recordCycle()
    {
        // The stages build on each other: the record added first becomes id 4, is then edited
        // twice, and is the row shown again after the cancelled add. A stage moved or removed
        // changes what the later ones should find.
        QFETCH(int, tab);
        Desk d;
        d.clickTab(tab);
        platform::Grid *g = d.grid(tab);
        const Inputs record = validRecord(tab);
        const QList<int> cols = gridColumnsOf(tab);

        d.press(1);
        QCOMPARE(d.buttons(), kEditing);
        // While a record is being added the other four tabs can't be selected, so its input can't
        // be left behind by a tab switch. Saving must make them selectable again.
        for (int other = 0; other < 5; ++other)
            QCOMPARE(d.w->stbSB->TabSelectable(other), other == tab);
        QCOMPARE(d.focused(), QString::fromLatin1(kFirstField[tab]));
        QVERIFY(d.field(kMarkBox[tab])->isEnabled());
        enterAll(d, record);
        d.press(5);
        // The texts of the boxes are joined into the failure message, so an unexpected refusal
        // shows its own reason in the test log.
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!d.field(kMarkBox[tab])->isEnabled());
        for (int other = 0; other < 5; ++other)
            QVERIFY(d.w->stbSB->TabSelectable(other));
        // Id 4, the largest plus one; the new row last and current.
        QCOMPARE(storedRow(tab, 4), valuesOf(record));
        QCOMPARE(g->RowCount(), 5);
        QCOMPARE(g->CurrentRow(), 4);
        QCOMPARE(g->CellAt(4, 1), QStringLiteral("4"));
        QCOMPARE(gridRow(g, 4, cols), valuesOf(record));

        // Edit, declined: nothing written, the stored values shown, view mode.
        const QString box = QString::fromLatin1(kMarkBox[tab]);
        // Turns the mark's grid column into its table column. On tab 0 column 3 stands at position
        // 1 of gridColumnsOf, and position 1 of columnsOf is sbmc. Several later tests use the
        // same step.
        const QString column = columnsOf(tab).at(gridColumnsOf(tab).indexOf(kMarkCol[tab]));
        const QString before = d.shown(box);
        d.press(2);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.focused(), QString::fromLatin1(kFirstField[tab]));
        enter(d, box, QStringLiteral("改"));
        // The answer is queued before the save, because the question opens and is answered inside
        // press and there is no chance to answer in between.
        d.boxes.answer(QMessageBox::Cancel);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        // Declining does more than skip the write: it also throws away the text typed and puts the
        // stored value back in the box.
        QCOMPARE(d.shown(box), before);
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!d.field(box)->isEnabled());
        QCOMPARE(d.text(QStringLiteral("select %1 from %2 where id=4").arg(column, QLatin1String(kTables[tab]))), before);

        // Edit, confirmed: written, and the row rewritten from the fields.
        d.boxes.clear();
        d.press(2);
        // The blanks test that the update trims the text. No answer is queued this time, and the
        // edit goes through. On the requests tab it renumbers R9, which is allowed because no log
        // entry names that request.
        enter(d, box, QStringLiteral(" 改 "));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.text(QStringLiteral("select %1 from %2 where id=4").arg(column, QLatin1String(kTables[tab]))),
                 QStringLiteral("改"));
        QCOMPARE(g->CurrentRow(), 4);
        QCOMPARE(g->CellAt(4, kMarkCol[tab]), QStringLiteral("改"));
        QCOMPARE(g->CellAt(4, 1), QStringLiteral("4"));

        // Add, cancelled: the current row shown again, nothing written.
        d.boxes.clear();
        d.press(1);
        QCOMPARE(d.shown(box), QString());
        enter(d, box, QStringLiteral("不存"));
        d.press(6);
        // Row 4 is still the current row, so cancelling brings back the value of the edit saved
        // above, not that of the first record.
        QCOMPARE(d.shown(box), QStringLiteral("改"));
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!d.field(box)->isEnabled());
        QCOMPARE(d.count(tab), 4);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // The row that becomes current after a delete; after the last one the
    // fields cleared and only add left.
    void deleteRows_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("shownRecord"); // 0: none left
        for (int tab = 0; tab < 5; ++tab) {
            // The row that moves up into the place of the deleted one becomes current: deleting 1
            // of 3 shows record 2 and deleting 2 shows record 3. After the last row there is
            // nothing to move up, so deleting 3 falls back to record 2.
            QTest::addRow("%s first", kTables[tab]) << tab << 3 << 1 << 2;
            QTest::addRow("%s middle", kTables[tab]) << tab << 3 << 2 << 3;
            QTest::addRow("%s last", kTables[tab]) << tab << 3 << 3 << 2;
            QTest::addRow("%s only", kTables[tab]) << tab << 1 << 1 << 0;
        }
    }
    void deleteRows()
    {
        QFETCH(int, tab);
        QFETCH(int, rows);
        QFETCH(int, deleted);
        QFETCH(int, shownRecord);
        // No log entry names a request here.
        Desk d({2, 2, 2, 2, 2}, [tab, rows](const TestDatabase &db) {
            parameters(db);
            addRecords(db, tab, rows);
        });
        d.clickTab(tab);
        d.clickRow(tab, deleted);
        // Declined: nothing goes.
        d.boxes.answer(QMessageBox::Cancel);
        d.press(3);
        QCOMPARE(d.count(tab), rows);
        // The same button again with no answer queued: the question counts as agreed to and the
        // record goes. Both questions stay in the record of boxes, hence two in the check below.
        d.press(3);
        QCOMPARE(d.boxes.texts(), (QStringList{kDeleteQuestion, kDeleteQuestion}));
        QCOMPARE(d.count(tab), rows - 1);
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from %1 where id=?").arg(QLatin1String(kTables[tab])), {deleted})
                     .toInt(),
                 0);
        platform::Grid *g = d.grid(tab);
        // One header row and rows - 1 records make rows in all.
        QCOMPARE(g->RowCount(), rows);
        if (shownRecord == 0) {
            QCOMPARE(d.shown(kMarkBox[tab]), QString());
            QCOMPARE(d.buttons(), kViewNoRows);
        } else {
            // The hidden id column tells which record is current, whatever position the grid gave
            // it after the delete.
            QCOMPARE(g->CellAt(g->CurrentRow(), 1), QString::number(shownRecord));
            QCOMPARE(d.shown(kMarkBox[tab]), mark(tab, shownRecord));
            QCOMPARE(d.buttons(), kViewRows);
        }
        for (int other = 0; other < 5; ++other)
            QVERIFY(d.w->stbSB->TabSelectable(other));
    }

    // The database refuses the new record: the window stays adding with the
    // input as typed, nothing written; once the database takes it, the same
    // save goes in.
    void refusedInsertStaysAdding_data() { tabs_data(); }
    void refusedInsertStaysAdding()
    {
        QFETCH(int, tab);
        Desk d;
        d.clickTab(tab);
        // The database is made to refuse before the add starts, and for inserts into this one
        // table only, so loading and the window's checks work as usual and the write itself is
        // what fails.
        d.db.refuse(QStringLiteral("insert"), QLatin1String(kTables[tab]), QString(), QStringLiteral("refused"));
        d.press(1);
        const Inputs record = validRecord(tab);
        enterAll(d, record);
        d.press(5);
        // Only the number of boxes and the icon are checked, as the wording reports an error
        // raised by the database and not by the window's own checks.
        QCOMPARE(d.boxes.calls.size(), 1);
        QCOMPARE(d.boxes.calls.first().icon(), int(platform::vbInformation));
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(shownFields(d, record), valuesOf(record));
        QCOMPARE(d.count(tab), 3);
        QCOMPARE(d.grid(tab)->RowCount(), 4);
        d.db.allow(QStringLiteral("insert"), QLatin1String(kTables[tab]));
        d.boxes.clear();
        // Nothing is typed again between the two saves, so this passes only if the window kept the
        // input and stayed in adding mode. The record still gets id 4: the refused attempt used up
        // no number.
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(storedRow(tab, 4), valuesOf(record));
        QCOMPARE(d.grid(tab)->RowCount(), 5);
    }

    // A record another desk deleted meanwhile: the delete is no failure and
    // its row goes.
    void deletedMeanwhile_data() { tabs_data(); }
    void deletedMeanwhile()
    {
        QFETCH(int, tab);
        Desk d;
        d.clickTab(tab);
        // Deleted behind the window's back, so the grid still shows record 1 as its current row
        // when delete is pressed. On the requests tab the log entries still name R1, yet only the
        // question is expected: for a record already gone the in-use message does not appear.
        d.db.exec(QStringLiteral("delete from %1 where id=1").arg(QLatin1String(kTables[tab])));
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.grid(tab)->RowCount(), 3);
        QCOMPARE(d.shown(kMarkBox[tab]), mark(tab, 2));
        QCOMPARE(d.buttons(), kViewRows);
    }

    // Only the search of the tab being edited is off while it is edited.
    void searchOffWhileEditing_data() { tabs_data(); }
    void searchOffWhileEditing()
    {
        QFETCH(int, tab);
        Desk d;
        // Indexed by tab. The plans on tab 1 have no search, so their place is null and both loops
        // step over it.
        SearchPicture *pictures[] = {d.w->Image1, nullptr, d.w->Image2, d.w->Image3, d.w->Image4};
        d.clickTab(tab);
        d.press(2);
        for (int t = 0; t < 5; ++t)
            if (pictures[t])
                QCOMPARE(pictures[t]->isEnabled(), t != tab);
        d.press(6);
        for (SearchPicture *p : pictures)
            if (p)
                QVERIFY(p->isEnabled());
    }

    // Deleting an item leaves the plans, records and log entries that name
    // its asset number.
    void deletingAnItemLeavesWhatNamesIt()
    {
        Desk d;
        // The window opens on tab 0 with the first row current, so this deletes item 1, whose
        // asset number is ZC1. One plan, one maintenance record and one log entry carry that
        // number in the standard data.
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count(0), 2);
        for (const char *table : {"gs_bj", "gs_br", "gs_wr"})
            QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from %1 where zcbh='ZC1'").arg(QLatin1String(table))).toInt(), 1);
    }

    // A row chosen while adding or editing shows that row and drops the input.
    void rowChosenWhileEditing_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("button");
        for (int tab = 0; tab < 5; ++tab) {
            QTest::addRow("%s add", kTables[tab]) << tab << 1;
            QTest::addRow("%s edit", kTables[tab]) << tab << 2;
        }
    }
    void rowChosenWhileEditing()
    {
        QFETCH(int, tab);
        QFETCH(int, button);
        Desk d;
        d.clickTab(tab);
        d.press(button);
        enter(d, kMarkBox[tab], QStringLiteral("丢弃"));
        // No save or cancel comes first: the click on row 2 is what ends the edit. Record 2 is
        // used so that the row shown differs from the one the edit began on.
        d.clickRow(tab, 2);
        QCOMPARE(d.shown(kMarkBox[tab]), mark(tab, 2));
        QVERIFY(!d.field(kMarkBox[tab])->isEnabled());
        QCOMPARE(d.buttons(), kViewRows);
        for (int other = 0; other < 5; ++other)
            QVERIFY(d.w->stbSB->TabSelectable(other));
        QCOMPARE(d.count(tab), 3);
        // Looks for the dropped text in the whole table, since an add that was wrongly saved would
        // be a new row and an edit would have changed record 1.
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from %1 where %2=?")
                                 .arg(QLatin1String(kTables[tab]), columnsOf(tab).at(gridColumnsOf(tab).indexOf(kMarkCol[tab]))),
                             {QStringLiteral("丢弃")})
                     .toInt(),
                 0);
    }

    // The insert writes the text as typed; the update trims it, except in
    // the cycle and remarks of a plan, the remarks of a request and the work
    // of a log entry. The grid shows it trimmed either way.
    void typedAndTrimmed_data()
    {
        // Each row names one box and its column, with one flag for the update and one for the
        // insert. The two are separate because most of the boxes listed are trimmed on an update
        // but not on an insert.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("trimmedOnUpdate");
        QTest::addColumn<QString>("typed");
        // The numbers other records name an item or a request by are stored
        // as shown, on an insert too.
        QTest::addColumn<bool>("trimmedOnInsert");
        const QString blanks = QStringLiteral(" 新 ");
        QTest::newRow("equipment name") << 0 << "txtsbmc" << "sbmc" << true << blanks << false;
        QTest::newRow("asset number") << 0 << "txtzcbh" << "zcbh" << true << QStringLiteral(" A9 ") << true;
        QTest::newRow("equipment remarks") << 0 << "txtbz" << "bz" << true << blanks << false;
        QTest::newRow("plan company") << 1 << "txtbydw" << "bydw" << true << blanks << false;
        QTest::newRow("plan cycle") << 1 << "txtbyzq" << "byzq" << false << blanks << false;
        QTest::newRow("plan remarks") << 1 << "txtbz1" << "bz" << false << blanks << false;
        QTest::newRow("record work") << 2 << "txtbynr" << "bynr" << true << blanks << false;
        // A box that takes every key: quotes and wildcards stored as they stand.
        QTest::newRow("record remarks, quoted") << 2 << "txtbz2" << "bz" << true << " O'Neil\\ 5%_ " << false;
        QTest::newRow("request number") << 3 << "txtsqdh" << "sqdh" << true << blanks << true;
        QTest::newRow("request remarks") << 3 << "txtbz3" << "bz" << false << blanks << false;
        QTest::newRow("log work") << 4 << "txtwxnr" << "wxnr" << false << blanks << false;
        QTest::newRow("log remarks") << 4 << "txtbz4" << "bz" << true << blanks << false;
    }
    void typedAndTrimmed()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(bool, trimmedOnUpdate);
        QFETCH(QString, typed);
        QFETCH(bool, trimmedOnInsert);
        Desk d;
        d.clickTab(tab);
        const QString sql = QStringLiteral("select %1 from %2 where id=4").arg(column, QLatin1String(kTables[tab]));
        // The grid column comes from the position of the table column in columnsOf: zcbh on tab 0
        // is at position 2, which is grid column 4.
        const int col = gridColumnsOf(tab).value(columnsOf(tab).indexOf(column), 6);
        d.press(1);
        enterAll(d, validRecord(tab));
        // Entered after the whole record, so it replaces the valid value of this one box and
        // leaves the others as they were.
        enter(d, box, typed);
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.text(sql), trimmedOnInsert ? typed.trimmed() : typed);
        QCOMPARE(d.grid(tab)->CellAt(4, col), typed.trimmed());

        d.press(2);
        // The same text again, blanks included. For the asset and request numbers the trimmed text
        // equals what the record already has, so it must be accepted as the record's own number
        // and not refused as taken.
        enter(d, box, typed);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text(sql), trimmedOnUpdate ? typed.trimmed() : typed);
        QCOMPARE(d.grid(tab)->CellAt(4, col), typed.trimmed());
    }

    // 原值 12.50 is the number 12.5 and shows as typed; emptied figures of a
    // log entry are empty text; an edit leaves the department and the
    // document alone; dates are written yyyy-mm-dd.
    void numbersAndDates()
    {
        Desk d;
        frmgsgl *w = d.w;
        d.press(1);
        enterAll(d, validRecord(0));
        // The value is kept as a number, so the database gives 12.5, while the box and the grid go
        // on showing the text 12.50. The two sides are therefore checked differently below.
        enter(d, "txtyz", "12.50");
        enter(d, "txtzjnx", "");
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.db.scalar(QStringLiteral("select yz from gs_sb where id=4")).toDouble(), 12.5);
        // The years box was emptied, and what is stored is the default of 1, not a null or a zero.
        QCOMPARE(d.db.scalar(QStringLiteral("select zjnx from gs_sb where id=4")).toDouble(), 1.0);
        QCOMPARE(w->GD1->CellAt(4, 10), QStringLiteral("12.50"));
        QCOMPARE(w->txtyz->text(), QStringLiteral("12.50"));
        // Joining with || gives null as soon as one side is null, so a missing date would read as
        // an empty string here and fail the comparison.
        QCOMPARE(d.text("select ccrq || '|' || azrq from gs_sb where id=4"), QStringLiteral("2003-05-01|2003-06-02"));
        QVERIFY(d.db.scalar(QStringLiteral("select sybm from gs_sb where id=4")).isNull());
        QVERIFY(d.db.scalar(QStringLiteral("select nr from gs_sb where id=4")).isNull());
        QCOMPARE(w->GD1->CellAt(4, 5), QString());

        // An edit of the first item: its department and document stay.
        d.db.exec(QStringLiteral("update gs_sb set nr=? where id=1"), {QByteArray("{\\rtf1 doc}")});
        d.clickRow(0, 1);
        d.press(2);
        enter(d, "txtsbmc", "改名");
        enter(d, "dtpccrq", "2004-01-09");
        enter(d, "txtyz", "7.50");
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text("select sbmc || '|' || sybm || '|' || ccrq from gs_sb where id=1"),
                 QStringLiteral("改名|工程部|2004-01-09"));
        QCOMPARE(d.db.scalar(QStringLiteral("select nr from gs_sb where id=1")).toByteArray(), QByteArray("{\\rtf1 doc}"));
        QCOMPARE(w->GD1->CellAt(1, 5), QStringLiteral("工程部"));
        QCOMPARE(w->GD1->CellAt(1, 7), QStringLiteral("2004-01-09"));
        QCOMPARE(d.db.scalar(QStringLiteral("select yz from gs_sb where id=1")).toDouble(), 7.5);
        QCOMPARE(w->GD1->CellAt(1, 10), QStringLiteral("7.50"));

        // A log entry with its figures emptied.
        d.boxes.clear();
        d.clickTab(4);
        d.press(1);
        enterAll(d, validRecord(4));
        enter(d, "txtfprs", "");
        enter(d, "txtwxf", "");
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // The brackets tell empty text from null. Empty figures give [|], but a null in either
        // column would make the whole expression null, and text would return an empty string.
        QCOMPARE(d.text("select '[' || fprs || '|' || wxfy || ']' from gs_wr where id=4"), QStringLiteral("[|]"));
        QCOMPARE(d.text("select wxrq || '|' || wcrq from gs_wr where id=4"), QStringLiteral("2003-05-01|2003-05-02"));
        // Edited to figures and emptied again.
        d.press(2);
        enter(d, "txtwxf", "100.5");
        d.press(5);
        QCOMPARE(d.text("select wxfy from gs_wr where id=4"), QStringLiteral("100.5"));
        QCOMPARE(w->GD5->CellAt(4, 12), QStringLiteral("100.5"));
        // Going from a figure back to nothing is a case of its own: the update has to write the
        // empty text over 100.5 and not leave the old figure standing.
        d.press(2);
        enter(d, "txtwxf", "");
        d.press(5);
        QCOMPARE(d.text("select '[' || wxfy || ']' from gs_wr where id=4"), QStringLiteral("[]"));
    }

    // --------------------------------------------------------------- checks

    void checks_data()
    {
        // An adding row changes the given fields of the valid record; an editing row changes them
        // in stored record 1. Where a row spoils two fields, only the message for the one checked
        // first is expected, so such rows fix the order of the checks.
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<Inputs>("inputs"); // over the valid record
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus"); // empty: saved
        const QString q = kModifyQuestion;
        // Builds the expected message from a label and a limit: tooLong("设备名称", 20) gives 设备名称不能超过
        // 20 个字符! as a list of one. The limit is counted in bytes although the message speaks of
        // characters.
        const auto tooLong = [](const char *label, int limit) {
            return QStringList{QString::fromUtf8(label) + QStringLiteral("不能超过 ") + QString::number(limit)
                               + QStringLiteral(" 个字符!")};
        };
        // Equipment.
        QTest::newRow("type empty") << 0 << true << Inputs{{"cmbsblx", ""}, {"txtsbmc", ""}}
                                    << QStringList{"设备类型不能为空！"} << "cmbsblx";
        QTest::newRow("name blanks") << 0 << true << Inputs{{"txtsbmc", "   "}, {"txtzcbh", ""}}
                                     << QStringList{"设备名称不能为空！"} << "txtsbmc";
        // The name is over its limit at 22 bytes, but the empty asset number is reported: the
        // checks for required fields come before those for length.
        QTest::newRow("asset number empty before a long name") << 0 << true
            << Inputs{{"txtsbmc", chinese(11)}, {"txtzcbh", " "}} << QStringList{"资产编号不能为空！"} << "txtzcbh";
        QTest::newRow("name of 22 bytes") << 0 << true << Inputs{{"txtsbmc", chinese(11)}, {"txtsccj", chinese(26)}}
                                          << tooLong("设备名称", 20) << "txtsbmc";
        // The name just fills its limit at 20 bytes and passes, so the maker is the first to be
        // refused. The row above has the same maker but a name too long, and stops at the name.
        QTest::newRow("maker of 52 bytes, name of 20") << 0 << true
            << Inputs{{"txtsbmc", chinese(10)}, {"txtsccj", chinese(26)}} << tooLong("生产厂家", 50) << "txtsccj";
        QTest::newRow("asset number of 21") << 0 << true << Inputs{{"txtzcbh", QString(21, u'9')}}
                                            << tooLong("资产编号", 20) << "txtzcbh";
        // A text written as typed counts with its blanks; one stored trimmed
        // does not.
        QTest::newRow("name of 20 bytes and a blank") << 0 << true << Inputs{{"txtsbmc", chinese(10) + u' '}}
                                                      << tooLong("设备名称", 20) << "txtsbmc";
        // 22 characters are typed but 20 are left after trimming, and the trimmed number is what
        // is stored and measured.
        QTest::newRow("asset number of 20 within blanks") << 0 << true
            << Inputs{{"txtzcbh", u' ' + QString(20, u'9') + u' '}} << QStringList{} << "";
        // One blank and ten characters make 21 bytes. The update keeps the blanks of the cycle, so
        // the blank counts and the save is refused.
        QTest::newRow("edit, plan cycle of 20 bytes and a blank") << 1 << false << Inputs{{"txtbyzq", u' ' + chinese(10)}}
                                                                  << tooLong("保养周期", 20) << "txtbyzq";
        // The counterpart of the row above: 25 characters fill 50 bytes, and the update trims the
        // company, so the extra blank does no harm.
        QTest::newRow("edit, plan company of 50 bytes and a blank") << 1 << false
            << Inputs{{"txtbydw", chinese(25) + u' '}} << QStringList{q} << "";
        QTest::newRow("place of 102 bytes") << 0 << true << Inputs{{"txtazwz", chinese(51)}} << tooLong("安装位置", 100)
                                            << "txtazwz";
        QTest::newRow("remarks of 202 bytes") << 0 << true << Inputs{{"txtbz", chinese(101)}} << tooLong("备注", 200)
                                              << "txtbz";
        QTest::newRow("asset number taken") << 0 << true << Inputs{{"txtzcbh", "ZC2"}}
                                            << QStringList{"您输入的资产编号已经存在!"} << "txtzcbh";
        // Record 1 keeps ZC1. The search for a taken number must leave out the record being
        // edited, or no item could be saved without a new number.
        QTest::newRow("edit, asset number kept") << 0 << false << Inputs{{"txtsbmc", "改名"}} << QStringList{q} << "";
        QTest::newRow("edit, asset number taken") << 0 << false << Inputs{{"txtzcbh", "ZC3"}}
                                                  << QStringList{"您输入的资产编号已经存在!"} << "txtzcbh";
        QTest::newRow("edit, asset number new") << 0 << false << Inputs{{"txtzcbh", "ZC8"}} << QStringList{q} << "";
        // Plans.
        QTest::newRow("plan company empty") << 1 << true << Inputs{{"txtbydw", ""}, {"txtfzr", ""}}
                                            << QStringList{"保养单位不能为空！"} << "txtbydw";
        QTest::newRow("plan head empty") << 1 << true << Inputs{{"txtfzr", " "}} << QStringList{"负责人不能为空！"}
                                         << "txtfzr";
        QTest::newRow("plan asset number empty") << 1 << true << Inputs{{"txtzcbh1", ""}}
                                                 << QStringList{"资产编号不能为空！"} << "txtzcbh1";
        QTest::newRow("plan company of 52 bytes") << 1 << true << Inputs{{"txtbydw", chinese(26)}, {"txtfzr", chinese(6)}}
                                                  << tooLong("保养单位", 50) << "txtbydw";
        QTest::newRow("plan head of 12 bytes") << 1 << true << Inputs{{"txtfzr", chinese(6)}} << tooLong("负责人", 10)
                                               << "txtfzr";
        QTest::newRow("plan maintainer of 11") << 1 << true << Inputs{{"txtbyr", "abcdefghijk"}} << tooLong("保养人", 10)
                                               << "txtbyr";
        QTest::newRow("plan cycle of 22 bytes") << 1 << true << Inputs{{"txtbyzq", chinese(11)}}
                                                << tooLong("保养周期", 20) << "txtbyzq";
        QTest::newRow("plan asset number of 22 bytes") << 1 << true << Inputs{{"txtzcbh1", chinese(11)}}
                                                       << tooLong("资产编号", 20) << "txtzcbh1";
        QTest::newRow("plan remarks of 202 bytes") << 1 << true << Inputs{{"txtbz1", chinese(101)}}
                                                   << tooLong("备注", 200) << "txtbz1";
        // Records.
        QTest::newRow("record asset number empty") << 2 << true << Inputs{{"txtzcbh2", ""}, {"txtbydw2", ""}}
                                                   << QStringList{"资产编号不能为空！"} << "txtzcbh2";
        QTest::newRow("record company empty") << 2 << true << Inputs{{"txtbydw2", ""}}
                                              << QStringList{"保养单位不能为空！"} << "txtbydw2";
        QTest::newRow("record maintainer empty") << 2 << true << Inputs{{"txtbyr2", ""}}
                                                 << QStringList{"保养人不能为空！"} << "txtbyr2";
        QTest::newRow("record asset number of 21") << 2 << true << Inputs{{"txtzcbh2", QString(21, u'A')}}
                                                   << tooLong("资产编号", 20) << "txtzcbh2";
        QTest::newRow("record company of 52 bytes") << 2 << true << Inputs{{"txtbydw2", chinese(26)}}
                                                    << tooLong("保养单位", 50) << "txtbydw2";
        QTest::newRow("record maintainer of 12 bytes") << 2 << true << Inputs{{"txtbyr2", chinese(6)}}
                                                       << tooLong("保养人", 10) << "txtbyr2";
        QTest::newRow("record work of 102 bytes") << 2 << true << Inputs{{"txtbynr", chinese(51)}, {"txtbz2", chinese(101)}}
                                                  << tooLong("保养内容", 100) << "txtbynr";
        QTest::newRow("record remarks of 202 bytes") << 2 << true << Inputs{{"txtbz2", chinese(101)}}
                                                     << tooLong("备注", 200) << "txtbz2";
        // Requests: the owner is the applying unit in the messages.
        QTest::newRow("request number empty") << 3 << true << Inputs{{"txtsqdh", ""}, {"txtsqr", ""}}
                                              << QStringList{"申请单号不能为空！"} << "txtsqdh";
        QTest::newRow("request applicant empty") << 3 << true << Inputs{{"txtsqr", ""}}
                                                 << QStringList{"申请人不能为空！"} << "txtsqr";
        QTest::newRow("request owner empty") << 3 << true << Inputs{{"TXTsqdw", ""}}
                                             << QStringList{"申请单位不能为空！"} << "TXTsqdw";
        // The number is too long at 12 bytes as well, but the empty reason is reported first, the
        // same order of required before length as for the equipment.
        QTest::newRow("request reason empty") << 3 << true << Inputs{{"txtsqyy", ""}, {"txtsqdh", chinese(6)}}
                                              << QStringList{"申请原因不能为空！"} << "txtsqyy";
        QTest::newRow("request number of 12 bytes") << 3 << true << Inputs{{"txtsqdh", chinese(6)}}
                                                    << tooLong("申请单号", 10) << "txtsqdh";
        // Five characters are exactly 10 bytes, so the limit itself is still allowed.
        QTest::newRow("request number of 10 bytes") << 3 << true << Inputs{{"txtsqdh", chinese(5)}} << QStringList{}
                                                    << "";
        QTest::newRow("request applicant of 11") << 3 << true << Inputs{{"txtsqr", "abcdefghijk"}}
                                                 << tooLong("申请人", 10) << "txtsqr";
        QTest::newRow("request owner of 52 bytes") << 3 << true << Inputs{{"TXTsqdw", chinese(26)}}
                                                   << tooLong("申请单位", 50) << "TXTsqdw";
        QTest::newRow("request reason of 102 bytes") << 3 << true << Inputs{{"txtsqyy", chinese(51)}}
                                                     << tooLong("申请原因", 100) << "txtsqyy";
        QTest::newRow("request telephone of 16") << 3 << true << Inputs{{"txtlxdh", QString(16, u'8')}}
                                                 << tooLong("联系电话", 15) << "txtlxdh";
        QTest::newRow("request remarks of 202 bytes") << 3 << true << Inputs{{"txtbz3", chinese(101)}}
                                                      << tooLong("备注", 200) << "txtbz3";
        QTest::newRow("request number taken") << 3 << true << Inputs{{"txtsqdh", "R2"}}
                                              << QStringList{"您输入的申请单号已经存在!"} << "txtsqdh";
        QTest::newRow("edit, request number taken") << 3 << false << Inputs{{"txtsqdh", "R3"}}
                                                    << QStringList{"您输入的申请单号已经存在!"} << "txtsqdh";
        // The log entries name R1, which blocks a new number but not other changes. The applicant
        // can be edited as long as the number stays.
        QTest::newRow("edit, request number kept") << 3 << false << Inputs{{"txtsqr", "改名"}} << QStringList{q} << "";
        // Log entries: only the request number is required.
        QTest::newRow("log request empty") << 4 << true << Inputs{{"cmbwxsqdh", ""}} << QStringList{"维修申请单号不能为空！"}
                                           << "cmbwxsqdh";
        QTest::newRow("log asset number of 21") << 4 << true << Inputs{{"txtzcbh4", QString(21, u'A')}}
                                                << tooLong("资产编号", 20) << "txtzcbh4";
        QTest::newRow("log head of 12 bytes") << 4 << true << Inputs{{"txtwxfzr", chinese(6)}}
                                              << tooLong("维修负责人", 10) << "txtwxfzr";
        QTest::newRow("log analysis of 202 bytes") << 4 << true << Inputs{{"txtbxyyfx", chinese(101)}}
                                                   << tooLong("报修原因分析", 200) << "txtbxyyfx";
        QTest::newRow("log cause of 202 bytes") << 4 << true << Inputs{{"txtgzyy", chinese(101)}}
                                                << tooLong("故障原因", 200) << "txtgzyy";
        QTest::newRow("log work of 102 bytes") << 4 << true << Inputs{{"txtwxnr", chinese(51)}}
                                               << tooLong("维修内容", 100) << "txtwxnr";
        // These two rows fix the order of the last length checks: the cost text, then the
        // acceptor, and only after that the reason why nothing was repaired.
        QTest::newRow("log cost text of 202 bytes before the acceptor") << 4 << true
            << Inputs{{"txtfyms", chinese(101)}, {"txtysr", chinese(6)}} << tooLong("费用描述", 200) << "txtfyms";
        QTest::newRow("log acceptor before the reason not repaired") << 4 << true
            << Inputs{{"txtysr", chinese(6)}, {"txtwxfyy", chinese(51)}} << tooLong("验收人", 10) << "txtysr";
        QTest::newRow("log reason not repaired of 102 bytes") << 4 << true << Inputs{{"txtwxfyy", chinese(51)}}
                                                              << tooLong("未修复原因", 100) << "txtwxfyy";
        QTest::newRow("log remarks of 202 bytes") << 4 << true << Inputs{{"txtbz4", chinese(101)}}
                                                  << tooLong("备注", 200) << "txtbz4";
    }
    void checks()
    {
        QFETCH(int, tab);
        QFETCH(bool, adding);
        QFETCH(Inputs, inputs);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        Desk d;
        d.clickTab(tab);
        d.press(adding ? 1 : 2);
        // An edit starts from the stored record, so only the changed fields are entered; an add
        // has to supply the whole record.
        enterAll(d, adding ? over(validRecord(tab), inputs) : inputs);
        d.press(5);
        QCOMPARE(d.boxes.texts(), messages);
        // An empty focus name marks the rows that are saved. An edit among them still has its
        // question in messages, so the list of messages alone could not tell a save from a
        // refusal.
        if (focus.isEmpty()) {
            QCOMPARE(d.buttons(), kViewRows);
            QCOMPARE(d.count(tab), adding ? 4 : 3);
            return;
        }
        for (const platform::MsgBoxCall &c : d.boxes.calls)
            QCOMPARE(c.icon(), int(platform::vbInformation));
        QCOMPARE(d.focused(), focus);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.count(tab), 3);
        // A refused edit must leave record 1 as it was. For a refused add this holds trivially,
        // and the count above is the check that matters.
        QCOMPARE(d.text(QStringLiteral("select %1 from %2 where id=1")
                            .arg(columnsOf(tab).at(gridColumnsOf(tab).indexOf(kMarkCol[tab])), QLatin1String(kTables[tab]))),
                 mark(tab, 1));
    }

    // A list shows a value that is no longer among its entries (a record
    // written before the entries changed): a value over the column's byte
    // limit is refused as a typed one would be.
    void listTextTooLong_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("label");
        QTest::newRow("equipment type") << 0 << "cmbsblx" << 20 << "设备类型";
        QTest::newRow("log request number") << 4 << "cmbwxsqdh" << 10 << "维修申请单号";
        QTest::newRow("log nature") << 4 << "cmbwxxz" << 10 << "维修性质";
        QTest::newRow("log result") << 4 << "cmbwxjg" << 10 << "维修结果";
    }
    void listTextTooLong()
    {
        QFETCH(int, tab);
        QFETCH(QString, list);
        QFETCH(int, limit);
        QFETCH(QString, label);
        Desk d;
        d.clickTab(tab);
        // Starts an edit and not an add, so the other fields hold stored values that pass and the
        // list under test is the first thing to be refused.
        d.press(2);
        auto *box = qobject_cast<QComboBox *>(d.field(list));
        // One character more than fits: for a limit of 20 this is 11 characters or 22 bytes, for a
        // limit of 10 it is 6 characters or 12 bytes. The text is set directly because these lists
        // take no typed key.
        box->setEditText(chinese(limit / 2 + 1));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{label + QStringLiteral("不能超过 %1 个字符!").arg(limit)});
        QCOMPARE(d.focused(), list);
        QCOMPARE(d.buttons(), kEditing);
        box->setEditText(chinese(limit / 2));
        d.boxes.clear();
        d.press(5);
        // Within the limit it passes the checks; the log's request number
        // must still name a request.
        QCOMPARE(d.boxes.texts().value(0), kModifyQuestion);
    }

    // The two equipment defaults are set once the required fields pass, and
    // stay when a later check refuses; the log tab takes an entry whose only
    // field is its request number.
    void defaultsAndTheLeastEntry()
    {
        Desk d;
        d.press(1);
        enterAll(d, validRecord(0));
        enter(d, "txtyz", "");
        enter(d, "txtzjnx", " ");
        // The name makes the save fail at 22 bytes, after the required fields have passed. That is
        // the point between the two groups of checks where the empty value becomes 0 and the blank
        // years become 1.
        enter(d, "txtsbmc", chinese(11));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{"设备名称不能超过 20 个字符!"});
        QCOMPARE(d.w->txtyz->text(), QStringLiteral("0"));
        QCOMPARE(d.w->txtzjnx->text(), QStringLiteral("1"));
        QCOMPARE(d.buttons(), kEditing);
        // The add has to be cancelled here, because the other tabs can't be selected while a
        // record is being added.
        d.press(6);

        d.boxes.clear();
        d.clickTab(4);
        d.press(1);
        enter(d, "cmbwxsqdh", "R3");
        // A new entry starts with 1 person and cost 0, so both have to be emptied for the request
        // number to be the only field filled.
        for (const char *box : {"txtfprs", "txtwxf"})
            enter(d, box, "");
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // R3 followed by three separators means the other three columns hold empty text. A null in
        // one of them would turn the whole expression into null.
        QCOMPARE(d.text("select wxsqdh || '|' || zcbh || '|' || wxxz || '|' || bz from gs_wr where id=4"),
                 QStringLiteral("R3|||"));
    }

    // ---------------------------------------------------------- key filters

    void keyFilters_data()
    {
        // The beeps column separates two kinds of refusal: an apostrophe in free text or a decimal
        // too many is dropped in silence, while a letter in a figure or a character beyond the
        // length sounds a beep.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("afterEnter"); // the field Enter moves to; empty: Enter stays in the box
        // Free text: the apostrophe dropped, Enter moves on.
        QTest::newRow("equipment name") << 0 << "txtsbmc" << "货'梯" << "货梯" << 0 << "txtzcbh";
        QTest::newRow("plan cycle") << 1 << "txtbyzq" << "每'月" << "每月" << 0 << "txtzcbh1";
        QTest::newRow("record asset number") << 2 << "txtzcbh2" << "Z'C" << "ZC" << 0 << "txtbydw2";
        QTest::newRow("request telephone") << 3 << "txtlxdh" << "1'2" << "12" << 0 << "txtsqyy";
        QTest::newRow("log acceptor") << 4 << "txtysr" << "钱'七" << "钱七" << 0 << "Czcbh4";
        // Four boxes of the records tab take every key.
        QTest::newRow("record company") << 2 << "txtbydw2" << "A'B" << "A'B" << 0 << "";
        QTest::newRow("record maintainer") << 2 << "txtbyr2" << "A'B" << "A'B" << 0 << "";
        QTest::newRow("record work") << 2 << "txtbynr" << "A'B" << "A'B" << 0 << "";
        QTest::newRow("record remarks") << 2 << "txtbz2" << "A'B" << "A'B" << 0 << "";
        // Figures: two decimals at most, one point, at most 8 or 4 characters.
        QTest::newRow("value, third decimal") << 0 << "txtyz" << "123.456" << "123.45" << 0 << "txtzjnx";
        QTest::newRow("value, second point") << 0 << "txtyz" << "1.2.3" << "1.23" << 0 << "txtzjnx";
        // The a, the apostrophe and the minus are refused with one beep each, which makes three,
        // and 1 and 2 remain.
        QTest::newRow("value, letters and quote") << 0 << "txtyz" << "1a'-2" << "12" << 3 << "txtzjnx";
        QTest::newRow("value, 8 characters, the ninth beeps") << 0 << "txtyz" << "123456789" << "12345678" << 1 << "txtzjnx";
        QTest::newRow("years, 4 characters") << 0 << "txtzjnx" << "12.5" << "12.5" << 0 << "txtbz";
        QTest::newRow("years, fifth character beeps") << 0 << "txtzjnx" << "12345" << "1234" << 1 << "txtbz";
        // The point and the letter beep, then 2, 3 and 4 fill the box to four digits after the 1,
        // and the 5 beeps as one too many: three beeps and 1234.
        QTest::newRow("people, whole number, four digits") << 4 << "txtfprs" << "1.a2345" << "1234" << 3 << "DTPwxrq";
        QTest::newRow("cost") << 4 << "txtwxf" << "100.505" << "100.50" << 0 << "cmbwxjg";
        // Choose-only lists take no typed key.
        QTest::newRow("equipment type") << 0 << "cmbsblx" << "电'a" << "" << 0 << "";
        QTest::newRow("log request number") << 4 << "cmbwxsqdh" << "R1" << "" << 0 << "";
        QTest::newRow("log nature") << 4 << "cmbwxxz" << "大" << "" << 0 << "";
        QTest::newRow("log result") << 4 << "cmbwxjg" << "修" << "" << 0 << "";
        QTest::newRow("search type") << 0 << "Csblx" << "电" << "" << 0 << "";
        // Search boxes: free text.
        QTest::newRow("search name") << 0 << "Csbmc" << "货'梯" << "货梯" << 0 << "Czcbh";
        QTest::newRow("search asset number") << 0 << "Czcbh" << "Z'C" << "ZC" << 0 << "Image1";
        QTest::newRow("search record asset number") << 2 << "Czcbh2" << "Z'C" << "ZC" << 0 << "CbyrqF";
        QTest::newRow("search owner") << 3 << "Csqdw" << "华'夏" << "华夏" << 0 << "CsqrqF";
        QTest::newRow("search log asset number") << 4 << "Czcbh4" << "Z'C" << "ZC" << 0 << "CwxrqF";
    }
    void keyFilters()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, beeps);
        QFETCH(QString, afterEnter);
        Desk d;
        d.clickTab(tab);
        // The detail fields take keys while a record is added; the search
        // panel's controls in view mode.
        const bool search = box.startsWith(u'C');
        if (!search)
            d.press(1);
        QWidget *f = d.field(box);
        // A new record puts 0 or 1 in its figure boxes, which would mix with the keys typed and
        // use up part of their length. Lists are not emptied here, as they start empty.
        if (auto *e = qobject_cast<QLineEdit *>(f))
            e->clear();
        f->setFocus();
        typeText(f, typed);
        QCOMPARE(d.shown(box), expected);
        QCOMPARE(d.program.beeps, beeps);
        // Enter goes to whatever holds the focus, which for a list may be its inner editor and not
        // the widget found by name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(d.focused(), afterEnter.isEmpty() ? box : afterEnter);
        // Checked again after Enter, since the key must neither add to the box it was pressed in
        // nor change its text on the way out.
        QCOMPARE(d.shown(box), expected);
    }

    // The caret before the point does not let a third decimal in.
    void decimalsWhateverTheCaret()
    {
        Desk d;
        d.press(1);
        d.w->txtyz->clear();
        d.w->txtyz->setFocus();
        typeText(d.w->txtyz, QStringLiteral("123.45"));
        // With the caret at the start, a 5 would land before the point and leave two decimals. It
        // is refused all the same, because the rule looks at the text and not at the caret: once
        // two decimals are there, neither a digit nor a second point goes in.
        d.w->txtyz->setCursorPosition(0);
        typeText(d.w->txtyz, QStringLiteral("5."));
        QCOMPARE(d.w->txtyz->text(), QStringLiteral("123.45"));
        QCOMPARE(d.program.beeps, 0);
        // The years box judges its own text only.
        d.w->txtzjnx->clear();
        // The value box still holds 123.45 at this moment. A filter that looked at that box's
        // decimals would refuse the 5 here.
        d.w->txtzjnx->setFocus();
        typeText(d.w->txtzjnx, QStringLiteral("5"));
        QCOMPARE(d.w->txtzjnx->text(), QStringLiteral("5"));
    }

    // ---------------------------------------------- requests and their log

    // A request a log entry names is neither deleted nor renumbered.
    void requestInUse()
    {
        Desk d;
        frmgsgl *w = d.w;
        d.clickTab(3);
        // Delete R1: refused after the question, kept.
        d.press(3);
        // The question comes first and the refusal second, so the search for log entries runs only
        // after the user has agreed.
        QCOMPARE(d.boxes.texts(), (QStringList{kDeleteQuestion, kDeleteInUse}));
        QCOMPARE(d.boxes.calls.last().icon(), int(platform::vbInformation));
        QCOMPARE(d.count(3), 3);
        QCOMPARE(w->GD4->RowCount(), 4);
        QCOMPARE(d.buttons(), kViewRows);

        // Renumber R1: refused, the old number back, the other edit kept, still editing.
        d.boxes.clear();
        // The refusal must undo the number alone. The new applicant stays in its box, so the next
        // save, with nothing typed in between, can write it.
        d.press(2);
        enter(d, "txtsqdh", "R7");
        enter(d, "txtsqr", "改名");
        d.press(5);
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, kRenumberInUse}));
        QCOMPARE(w->txtsqdh->text(), QStringLiteral("R1"));
        QCOMPARE(w->txtsqr->text(), QStringLiteral("改名"));
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.text("select sqdh || '|' || sqr from gs_ws where id=1"), QStringLiteral("R1|赵六"));
        // Saved again with the old number: the other edit goes in.
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text("select sqdh || '|' || sqr from gs_ws where id=1"), QStringLiteral("R1|改名"));
        QCOMPARE(w->GD4->CellAt(1, 3), QStringLiteral("改名"));

        // Renumber free R2: saved; the log's list offers R5 after a tab switch.
        d.boxes.clear();
        // The standard entries name only R1, so R2 is free to take a new number.
        d.clickRow(3, 2);
        d.press(2);
        enter(d, "txtsqdh", "R5");
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text("select sqdh from gs_ws where id=2"), QStringLiteral("R5"));
        QCOMPARE(w->GD4->CellAt(2, 2), QStringLiteral("R5"));
        d.clickTab(4);
        QStringList offered = Desk::items(w->cmbwxsqdh);
        // Sorted so that the check covers which requests are offered and not their order in the
        // list.
        offered.sort();
        QCOMPARE(offered, (QStringList{"R1", "R3", "R5"}));
        QCOMPARE(w->cmbwxsqdh->currentText(), QStringLiteral("R1"));

        // The entries naming R1 gone, R1 can be deleted.
        d.boxes.clear();
        // After each delete another entry becomes current, so the same button pressed three times
        // removes the three entries that name R1.
        for (int i = 0; i < 3; ++i)
            d.press(3);
        QCOMPARE(d.count(4), 0);
        d.clickTab(3);
        d.clickRow(3, 1);
        d.press(3);
        // Three questions for the log entries and one for the request, with no in-use message
        // among them. The boxes were not cleared in between.
        QCOMPARE(d.boxes.texts(), QStringList(4, kDeleteQuestion));
        QCOMPARE(d.db.sortedTexts(QStringLiteral("select sqdh from gs_ws")), (QStringList{"R3", "R5"}));
    }

    // A tab switch keeps each tab's fields and row, turns print off and
    // applies the read-only rule of the tab entered.
    void tabSwitch()
    {
        // Only tab 2 is read-only, so switching between it and the others shows whether the
        // buttons follow the tab being entered.
        Desk d({2, 2, 1, 2, 2});
        frmgsgl *w = d.w;
        // A search that found rows turns print on.
        emit w->Image1->Click();
        QVERIFY(w->Toolbar1->Buttons(8).Enabled());
        d.clickRow(0, 3);
        d.clickTab(3);
        QVERIFY(!w->Toolbar1->Buttons(8).Enabled());
        QCOMPARE(d.buttons(), kViewRows);
        d.clickRow(3, 2);
        // The plans have no search: print shows there, and stays off.
        d.clickTab(1);
        QVERIFY(d.printVisible());
        QVERIFY(!w->Toolbar1->Buttons(8).Enabled());
        d.clickTab(2);
        QCOMPARE(d.buttons(), kReadOnly);
        QVERIFY(!w->txtzcbh2->isEnabled());
        // Choosing a row refreshes the buttons too, and on a read-only tab that must not bring
        // edit or delete back.
        d.clickRow(2, 2);
        QCOMPARE(d.buttons(), kReadOnly);
        d.clickTab(0);
        QCOMPARE(w->GD1->CurrentRow(), 3);
        QCOMPARE(w->txtsbmc->text(), mark(0, 3));
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!w->txtsbmc->isEnabled());
        QVERIFY(!w->Toolbar1->Buttons(8).Enabled());
        d.clickTab(3);
        QCOMPARE(w->GD4->CurrentRow(), 2);
        QCOMPARE(w->txtsqdh->text(), mark(3, 2));
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // ------------------------------------------------------------ two desks

    // Another desk changed or deleted the record shown: the edit is refused.
    void anotherDesksChange_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("other");
        for (int tab = 0; tab < 5; ++tab) {
            // The other desk changes the mark column of record 1, the same field this desk is
            // editing, so a save that went through would overwrite its text.
            QTest::addRow("%s changed", kTables[tab])
                << tab << QStringLiteral("update %1 set %2='另一台' where id=1")
                              .arg(QLatin1String(kTables[tab]), columnsOf(tab).at(gridColumnsOf(tab).indexOf(kMarkCol[tab])));
            QTest::addRow("%s deleted", kTables[tab]) << tab << QStringLiteral("delete from %1 where id=1").arg(QLatin1String(kTables[tab]));
        }
    }
    void anotherDesksChange()
    {
        QFETCH(int, tab);
        QFETCH(QString, other);
        Desk d;
        d.clickTab(tab);
        d.press(2);
        enter(d, kMarkBox[tab], QStringLiteral("本机"));
        // A connection of its own stands for the second desktop. It writes after the edit has
        // begun, so this window still works from the values it loaded earlier.
        platform::ado::Connection desk2;
        desk2.Open(d.db.connectionString());
        // The edit gives R1 a new number. With log entries still naming R1 the save could be
        // refused for that reason, and the test would not reach the message it is about.
        if (tab == 3)
            desk2.Execute(QStringLiteral("delete from gs_wr")); // the request free to change
        desk2.Execute(other);
        d.press(5);
        // One message covers both cases: the save finds no row that still matches what was shown,
        // whether it was changed or deleted.
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, DataWindow::kRowVanished}));
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from %1 where %2=?")
                                 .arg(QLatin1String(kTables[tab]), columnsOf(tab).at(gridColumnsOf(tab).indexOf(kMarkCol[tab]))),
                             {QStringLiteral("本机")})
                     .toInt(),
                 0);
        // The grid is not refreshed by the refusal. Row 1 still shows the value this desk loaded,
        // not the other desk's and not the text typed.
        QCOMPARE(d.grid(tab)->CellAt(1, kMarkCol[tab]), mark(tab, 1));
    }

    // Another desk renumbered the request being edited, and log entries
    // name its new number: the save is refused as changed elsewhere, not as
    // a renumbering this desk never made.
    void requestRenumberedElsewhere()
    {
        Desk d;
        d.clickTab(3);
        d.press(2);
        enter(d, "txtsqr", QStringLiteral("改名"));
        platform::ado::Connection desk2;
        desk2.Open(d.db.connectionString());
        // After these two statements the stored request is R7 and in use, while the box here still
        // says R1. Seen against the database alone, that looks like an attempt to renumber a
        // request that has log entries, which is the confusion this test rules out.
        desk2.Execute(QStringLiteral("update gs_wr set wxsqdh='R7'"));
        desk2.Execute(QStringLiteral("update gs_ws set sqdh='R7' where id=1"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, DataWindow::kRowVanished}));
        QCOMPARE(d.w->txtsqdh->text(), QStringLiteral("R1"));
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.text("select sqdh || '|' || sqr from gs_ws where id=1"), QStringLiteral("R7|赵六"));
    }

    // A log entry saved for a request another desk deleted meanwhile.
    void requestGoneMeanwhile_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("add") << true;
        QTest::newRow("edit") << false;
    }
    void requestGoneMeanwhile()
    {
        QFETCH(bool, adding);
        Desk d;
        d.clickTab(4);
        d.press(adding ? 1 : 2);
        if (adding)
            enterAll(d, validRecord(4));
        enter(d, "cmbwxsqdh", "R2");
        platform::ado::Connection desk2;
        desk2.Open(d.db.connectionString());
        // No stored log entry names R2, so the only thing wrong afterwards is the request number
        // chosen in this window.
        desk2.Execute(QStringLiteral("delete from gs_ws where sqdh='R2'"));
        d.press(5);
        // An add is saved without a question, so only the refusal appears. An edit asks first and
        // is refused after the answer.
        QCOMPARE(d.boxes.texts(), adding ? QStringList{kRequestGone} : (QStringList{kModifyQuestion, kRequestGone}));
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from gs_wr where wxsqdh='R2'")).toInt(), 0);
        QCOMPARE(d.count(4), 3);
        QCOMPARE(d.grid(4)->RowCount(), 4);
        // The list no longer offers the number gone; the box still shows it
        // until another is chosen, and the entry saves with that one.
        QCOMPARE(d.focused(), QStringLiteral("cmbwxsqdh"));
        QStringList offered = Desk::items(d.w->cmbwxsqdh);
        offered.sort();
        QCOMPARE(offered, (QStringList{"R1", "R3"}));
        QCOMPARE(d.w->cmbwxsqdh->currentText(), QStringLiteral("R2"));
        d.boxes.clear();
        // Only the number is chosen anew; the rest of the input must have survived the refusal for
        // this save to succeed.
        enter(d, "cmbwxsqdh", "R3");
        d.press(5);
        QCOMPARE(d.boxes.texts(), adding ? QStringList{} : QStringList{kModifyQuestion});
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from gs_wr where wxsqdh='R3'")).toInt(), 1);
    }

    // Another desk adds a record while this one saves its own: the same id
    // is no clash (the next one is taken), the same key number is refused
    // with the check's message and nothing of this desk's is written.
    void racingAdd_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("messages");
        const QString item = QStringLiteral("insert into gs_sb (id,sblx,sbmc,zcbh) values (?,?,?,?)");
        const QString request = QStringLiteral("insert into gs_ws (id,sqdh,sqr,sqdw) values (?,?,?,?)");
        // Both desks start from a largest id of 3 and so want id 4. The other asset number, ZC50,
        // keeps the id as the only conflict.
        QTest::newRow("equipment, same id") << 0 << item << QVariantList{4, "电梯", "另一台", "ZC50"} << QStringList{};
        // The reverse case: id 50 can't meet the 4 this desk wants, but ZC9 is the number in
        // validRecord, so only the number conflicts.
        QTest::newRow("equipment, same asset number")
            << 0 << item << QVariantList{50, "电梯", "另一台", "ZC9"} << QStringList{"您输入的资产编号已经存在!"};
        // Plans have no number that must be unique in these checks, so only the id is raced; the
        // same goes for the log entries.
        QTest::newRow("plan, same id") << 1 << QStringLiteral("insert into gs_bj (id,bydw) values (4,?)")
                                       << QVariantList{"另一台"} << QStringList{};
        QTest::newRow("request, same id") << 3 << request << QVariantList{4, "R50", "另一台", "甲"} << QStringList{};
        QTest::newRow("request, same number")
            << 3 << request << QVariantList{50, "R9", "另一台", "甲"} << QStringList{"您输入的申请单号已经存在!"};
        QTest::newRow("log, same id") << 4 << QStringLiteral("insert into gs_wr (id,wxsqdh,wxfzr) values (4,'R1',?)")
                                      << QVariantList{"另一台"} << QStringList{};
    }
    void racingAdd()
    {
        QFETCH(int, tab);
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, messages);
        // The race needs two connections writing at once, so the test is skipped unless it runs on
        // PostgreSQL.
        if (!testsupport::isPostgres())
            QSKIP("two desktops writing at the same moment need the shared server");
        Desk d;
        d.clickTab(tab);
        d.press(1);
        const Inputs record = validRecord(tab);
        enterAll(d, record);
        // The save is handed over as a callback so the helper can set the other desk's insert
        // against it. If the race itself could not be staged, failure says why, and it is checked
        // before the window's behaviour.
        const testsupport::Race race = testsupport::raceAnotherDesk(d.db, sql, params, [&] { d.press(5); });
        QVERIFY2(race.failure.isEmpty(), qPrintable(race.failure));
        QCOMPARE(d.boxes.texts(), messages);
        // Exactly one of the ids 4 and 50 exists in either case, and it belongs to the other desk.
        // Had this desk saved a refused record as id 4 beside the other's 50, the count would be
        // 2.
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from %1 where id in (4, 50)").arg(QLatin1String(kTables[tab])))
                     .toInt(),
                 1);
        if (messages.isEmpty()) {
            // The other desk's record keeps id 4; this one's is 5, last in the grid.
            QCOMPARE(storedRow(tab, 5), valuesOf(record));
            QCOMPARE(d.grid(tab)->CellAt(d.grid(tab)->CurrentRow(), 1), QStringLiteral("5"));
            QCOMPARE(d.buttons(), kViewRows);
        } else {
            // Three standard records and the other desk's one make four. The grid also has four
            // rows, but those are the header and the three loaded at the start: the other desk's
            // record does not appear in it.
            QCOMPARE(d.count(tab), 4);
            QCOMPARE(d.grid(tab)->RowCount(), 4);
            QCOMPARE(d.buttons(), kEditing);
            QCOMPARE(d.focused(), tab == 0 ? QStringLiteral("txtzcbh") : QStringLiteral("txtsqdh"));
        }
    }

    // --------------------------------------------------------- hostile input

    // Text that no key filter saw (put in by the program, as a paste around
    // the filters would): too long, too large, not a figure, quotes,
    // wildcards, backslashes and characters outside the basic plane. Either
    // it is stored exactly as typed, or a clear message names the field and
    // nothing is written.
    void hostileInput_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column"); // empty: not stored
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("stored");
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // four bytes in UTF-8, two UTF-16 units
        // Joins in one text the characters most likely to be altered on the way: a surrogate pair,
        // a quote, a backslash, wildcards and an inner blank.
        const QString odd = face + QStringLiteral("O'Neil\\ 5%_");
        // Five emoji at four bytes each just fill the limit of 20, and the sixth in the next row
        // makes 24. Counted in UTF-16 units they would be 10 and 12, and both would pass.
        QTest::newRow("emoji name of 20 bytes") << 0 << "txtsbmc" << "sbmc" << face.repeated(5) << QStringList{}
                                                << face.repeated(5);
        QTest::newRow("emoji name of 24 bytes") << 0 << "txtsbmc" << "" << face.repeated(6)
                                                << QStringList{"设备名称不能超过 20 个字符!"} << "";
        QTest::newRow("asset number with quote, backslash, wildcards") << 0 << "txtzcbh" << "zcbh" << odd
                                                                       << QStringList{} << odd;
        QTest::newRow("plan cycle odd") << 1 << "txtbyzq" << "byzq" << odd << QStringList{} << odd;
        QTest::newRow("log remarks odd") << 4 << "txtbz4" << "bz" << odd << QStringList{} << odd;
        QTest::newRow("record work of 5000") << 2 << "txtbynr" << "" << QString(5000, u'x')
                                             << QStringList{"保养内容不能超过 100 个字符!"} << "";
        QTest::newRow("telephone of 500") << 3 << "txtlxdh" << "" << QString(500, u'9')
                                          << QStringList{"联系电话不能超过 15 个字符!"} << "";
        QTest::newRow("value with a thousands comma") << 0 << "txtyz" << "" << "1,000"
                                                      << QStringList{"原值必须用数字填写!"} << "";
        QTest::newRow("value with an exponent") << 0 << "txtyz" << "" << "1e5" << QStringList{"原值必须用数字填写!"} << "";
        QTest::newRow("value of 9 digits") << 0 << "txtyz" << "" << "123456789" << QStringList{"原值的数值超出范围！"}
                                           << "";
        // It has eight digits before the point, but rounded to two decimals it becomes
        // 100000000.00, which has nine. The range must therefore be judged after rounding.
        QTest::newRow("value rounding past the column") << 0 << "txtyz" << "" << "99999999.995"
                                                        << QStringList{"原值的数值超出范围！"} << "";
        QTest::newRow("years of 5 digits") << 0 << "txtzjnx" << "" << "99999" << QStringList{"折旧年限的数值超出范围！"}
                                           << "";
        // The two figures of a log entry are stored as text, so they are refused for their length
        // in bytes and not for their size as a number, and the message differs from that of the
        // equipment figures.
        QTest::newRow("people of 5 digits") << 4 << "txtfprs" << "" << "12345"
            << QStringList{"分派人数的内容太长，最多只能填写 4 个字节（一个汉字占 2 个字节）！"} << "";
        QTest::newRow("cost of 9 digits") << 4 << "txtwxf" << "" << "123456789"
            << QStringList{"维修费的内容太长，最多只能填写 8 个字节（一个汉字占 2 个字节）！"} << "";
    }
    void hostileInput()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored);
        Desk d;
        d.clickTab(tab);
        d.press(1);
        enterAll(d, validRecord(tab));
        // For these text boxes enter sets the text directly, which is what takes it past the key
        // filters.
        enter(d, box, typed);
        d.press(5);
        QCOMPARE(d.boxes.texts(), messages);
        if (!messages.isEmpty()) {
            QCOMPARE(d.focused(), box);
            QCOMPARE(d.buttons(), kEditing);
            QCOMPARE(d.count(tab), 3);
            QCOMPARE(d.grid(tab)->RowCount(), 4);
            // A refusal leaves the text in the box unshortened, with the focus on it, so the user
            // can correct it.
            QCOMPARE(d.shown(box), typed);
            return;
        }
        QCOMPARE(d.text(QStringLiteral("select %1 from %2 where id=4").arg(column, QLatin1String(kTables[tab]))), stored);
        QCOMPARE(d.grid(tab)->CellAt(4, gridColumnsOf(tab).at(columnsOf(tab).indexOf(column))), stored.trimmed());
        // Edited and saved again, it stays itself.
        d.press(2);
        // Nothing is changed before this save. The text is taken from the box again and written by
        // the update, so a quote or backslash altered on the way out or back would show up as a
        // different value.
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text(QStringLiteral("select %1 from %2 where id=4").arg(column, QLatin1String(kTables[tab]))), stored);
    }

    // A character outside the basic plane in every text box of a tab: each
    // column holds exactly its box's text after the insert and after an
    // edit saved unchanged, and the row shows it.
    void emojiInEveryTextBox_data() { tabs_data(); }
    void emojiInEveryTextBox()
    {
        QFETCH(int, tab);
        Desk d;
        d.clickTab(tab);
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        Inputs record = validRecord(tab);
        // Puts the emoji before the text of each text box and skips lists and dates, which can't
        // take free text. The four extra bytes fit the shortest limits: 小李 becomes 8 bytes of 10,
        // and the telephone number 12 of 15.
        for (auto &[name, value] : record)
            if (qobject_cast<QLineEdit *>(d.field(name)))
                value = face + value;
        d.press(1);
        enterAll(d, record);
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(storedRow(tab, 4), valuesOf(record));
        // None of these texts has blanks at its ends, so the trimmed grid text and the stored text
        // are the same and can be compared with one list.
        QCOMPARE(gridRow(d.grid(tab), 4, gridColumnsOf(tab)), valuesOf(record));
        d.press(2);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(storedRow(tab, 4), valuesOf(record));
    }

    // A table whose largest id is the largest the column holds: the add is
    // refused with the overflow message, nothing written, still adding.
    void idsRunOut_data() { tabs_data(); }
    void idsRunOut()
    {
        QFETCH(int, tab);
        Desk d({2, 2, 2, 2, 2}, [tab](const TestDatabase &db) {
            standardData(db);
            // A new id is the largest one plus one. With 32767 in the table that would be 32768,
            // one more than a signed 16-bit column can hold. Record 3 is renumbered and not added,
            // so the count stays at three.
            db.exec(QStringLiteral("update %1 set id=32767 where id=3").arg(QLatin1String(kTables[tab])));
        });
        d.clickTab(tab);
        d.press(1);
        enterAll(d, validRecord(tab));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{"溢出"});
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.count(tab), 3);
        QCOMPARE(d.grid(tab)->RowCount(), 4);
    }

    // --------------------------------------------------------------- closing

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
        enterAll(d, validRecord(0));
        // Esc is sent to a text box and not to the window, so the test also covers the key finding
        // its way there from the field being typed in.
        if (escape)
            QTest::keyClick(d.w->txtsbmc, Qt::Key_Escape);
        else
            d.press(10);
        // Closing finishes through the event loop, so the check is repeated until w has become
        // null. After that only the database, the boxes and the main window may still be used.
        QTRY_VERIFY(!d.w);
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.count(0), 3);
    }

    // Without the report library the window does not open: a message naming
    // the control, no window, and the main window goes on.
    void refusedWithoutTheReportLibrary()
    {
        Desk d;
        // The window is closed first, so that openWindow further down can only find one that the
        // menu has just opened.
        d.press(10);
        QTRY_VERIFY(!d.w);
        QTemporaryDir elsewhere;
        // The variable is put back before the first check. A failed QVERIFY leaves the function at
        // once, and the tests that follow would otherwise run without the report library.
        const QByteArray registry = qgetenv("PELORA_COM_REGISTRY");
        // The path lies in a new temporary folder where no such file has been made, so the lookup
        // finds no registered control.
        qputenv("PELORA_COM_REGISTRY", elsewhere.filePath(QStringLiteral("none.json")).toUtf8());
        d.main->menuItem(QStringLiteral("gcsb"))->trigger();
        ChildWindow *opened = d.main->openWindow(QStringLiteral("gcsb"));
        qputenv("PELORA_COM_REGISTRY", registry);
        QVERIFY(!opened);
        QCOMPARE(d.boxes.calls.size(), 1);
        QVERIFY2(d.boxes.last().contains(QStringLiteral("Vellium.Report")), qPrintable(d.boxes.last()));
        QVERIFY(d.main->isVisible());
        // Registered again, it opens.
        d.main->menuItem(QStringLiteral("gcsb"))->trigger();
        // The same main window opens it this time, so the earlier refusal left nothing behind that
        // would block a second try.
        QVERIFY(qobject_cast<frmgsgl *>(d.main->openWindow(QStringLiteral("gcsb"))));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstFrmgsgl)
#include "tst_frmgsgl.moc"
