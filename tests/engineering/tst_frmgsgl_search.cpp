// The engineering window's searches on its four searchable tabs and the
// lists they print, driven through the window's own search panels and
// toolbar against a real database.

#include "engineering/frmgsgl.h"
#include "shell/datawindow.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/workbook.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace pelora;
using testsupport::PdfFolder;
using testsupport::TestDatabase;

namespace {

// Registered user name that Desk logs on with; the tests vary the levels this user holds, not the
// user.
const QString kEngineer = QStringLiteral("工程师");
const QString kNothingFound = QStringLiteral("没有符合条件的记录!");
const QString kPrintQuestion = QStringLiteral("您确定要打印吗");
// Toolbar button numbers expected from d.buttons() after a search. 8 is print, so it is in kFound
// and missing from kNoneFound; both lists apply to a tab whose level is 2. On a level 1 tab a
// successful search gives 8 and 10 instead.
const QList<int> kFound{1, 2, 3, 8, 10};
const QList<int> kNoneFound{1, 10};
// Indexed by tab number, as are kTables, grid() and Print_sql. Tab 1, the plans, has no printed
// list, so its entry is null and has to be skipped before it is turned into a string.
const char *const kTemplates[5] = {"ALL_SB.vts", nullptr, "ALL_BY.vts", "ALL_WX.vts", "ALL_RZ.vts"};
const QString kTables[5] = {QStringLiteral("gs_sb"), QStringLiteral("gs_bj"), QStringLiteral("gs_br"),
                            QStringLiteral("gs_ws"), QStringLiteral("gs_wr")};

// A Null column where the value is a null QVariant.
const QVariant kNull;

// Most values are built from the id, so each row can be told from its neighbours: id 3 gives 厂家3,
// a production date of 2019-01-03, an installation date of 2020-02-03 and 1003 in yz. The id also
// serves as a day in February 2020, a leap year, so dates stay real only for ids 1 to 29; the
// 29-record print test uses exactly that span.
void addEquipment(const TestDatabase &db, int id, const QString &type, const QString &name, const QString &asset)
{
    db.exec(QStringLiteral("insert into gs_sb (id,sblx,sbmc,zcbh,sybm,sccj,ccrq,azwz,azrq,yz,zjnx,bz) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, type, name, asset, QStringLiteral("部门%1").arg(id), QStringLiteral("厂家%1").arg(id),
             QStringLiteral("2019-01-%1").arg(id, 2, 10, QLatin1Char('0')), QStringLiteral("位置%1").arg(id),
             QStringLiteral("2020-02-%1").arg(id, 2, 10, QLatin1Char('0')), 1000 + id, 10, kNull});
}

// The date is a QVariant so that a caller can pass a day, an empty string or kNull. Everything but
// id, asset and date is the same in each row, so a search can tell rows apart only by those.
void addRecord(const TestDatabase &db, int id, const QString &asset, const QVariant &date)
{
    db.exec(QStringLiteral("insert into gs_br (id,zcbh,bydw,byr,byrq,bynr,bz) values (?,?,?,?,?,?,?)"),
            {id, asset, QStringLiteral("保养公司"), QStringLiteral("李工"), date, QStringLiteral("清洗"), kNull});
}

// The request number follows the id, padded to two digits: id 1 becomes WS01. These are the
// numbers that the log rows in standardData name as their requests.
void addRequest(const TestDatabase &db, int id, const QString &owner, const QVariant &date)
{
    db.exec(QStringLiteral("insert into gs_ws (id,sqdh,sqr,sqdw,sqrq,sqyy,lxdh,bz) values (?,?,?,?,?,?,?,?)"),
            {id, QStringLiteral("WS%1").arg(id, 2, 10, QLatin1Char('0')), QStringLiteral("王五"), owner, date,
             QStringLiteral("漏水"), QStringLiteral("5550100"), kNull});
}

// The one date goes into both wxrq and wcrq, so an undated log row lacks both. The values are
// matched to the columns by position, 17 of each; a new column needs its value at the same place
// in the list.
void addLog(const TestDatabase &db, int id, const QString &request, const QString &asset, const QVariant &date)
{
    db.exec(QStringLiteral("insert into gs_wr (id,wxsqdh,zcbh,wxfzr,bxyyfx,fprs,wxrq,wxxz,gzyy,wxnr,wcrq,wxfy,fyms,"
                           "wxjg,wxfyy,ysr,bz) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, request, asset, QStringLiteral("赵工"), QStringLiteral("老化"), QStringLiteral("2"), date,
             QStringLiteral("小修"), QStringLiteral("磨损"), QStringLiteral("更换"), date, QStringLiteral("30"),
             QStringLiteral("材料"), QStringLiteral("修复"), kNull, QStringLiteral("钱七"), kNull});
}

// Rows of every searchable register, written out of id order; dated rows
// beside rows whose date is empty or Null; the equipment types.
void standardData(const TestDatabase &db)
{
    // The equipment types go in first as rows of csz; the equipment rows below use these same
    // three texts as their sblx.
    for (const QString &type : {QStringLiteral("空调"), QStringLiteral("电梯"), QStringLiteral("水泵")})
        db.exec(QStringLiteral("insert into csz (id, csz) values (0, ?)"), {type});
    // Written 3, 1, 5, 2, 4, so a result in the order 1 to 5 must come from sorting and not from
    // the order of insertion. The names and numbers overlap on purpose of the criteria: 空调 is in
    // the names of 1 and 3, 001 in the numbers of 1 and 2, 002 in those of 3 and 5.
    addEquipment(db, 3, QStringLiteral("空调"), QStringLiteral("分体空调"), QStringLiteral("KT-002"));
    addEquipment(db, 1, QStringLiteral("空调"), QStringLiteral("中央空调机组"), QStringLiteral("KT-001"));
    addEquipment(db, 5, QStringLiteral("电梯"), QStringLiteral("O'Neil货梯"), QStringLiteral("DT-002"));
    addEquipment(db, 2, QStringLiteral("电梯"), QStringLiteral("客梯A"), QStringLiteral("DT-001"));
    addEquipment(db, 4, QStringLiteral("水泵"), QStringLiteral("Cancel泵"), QStringLiteral("SB-01"));

    // By date the rows run 2, 1, 3, 6, which differs from both id order and insertion order. Rows
    // 2 and 3 lie on the first and last day of March and row 6 one day later, so a range over
    // March shows whether both end days count.
    addRecord(db, 6, QStringLiteral("KT-003"), QStringLiteral("2024-04-01"));
    addRecord(db, 3, QStringLiteral("KT-002"), QStringLiteral("2024-03-31"));
    addRecord(db, 1, QStringLiteral("KT-001"), QStringLiteral("2024-03-10"));
    addRecord(db, 2, QStringLiteral("DT-001"), QStringLiteral("2024-03-01"));
    // QString("") is empty but not null, so it stands for a stored empty text, while kNull in the
    // next row stands for a database Null. The two kinds of missing date are kept as separate rows
    // because a query may treat them differently.
    addRecord(db, 4, QStringLiteral("KT-001"), QString(""));
    addRecord(db, 5, QStringLiteral("KT-001"), kNull);

    // By date the dated rows run 2, 1, 3 and then 6. Three owners begin with 东方, but 东方物业 has an
    // empty date, so a dated search for 东方 finds 1 and 3 alone.
    addRequest(db, 3, QStringLiteral("东方科技"), QStringLiteral("2024-05-03"));
    addRequest(db, 1, QStringLiteral("东方公司"), QStringLiteral("2024-05-02"));
    addRequest(db, 2, QStringLiteral("西湖贸易"), QStringLiteral("2024-05-01"));
    addRequest(db, 4, QStringLiteral("东方物业"), QString(""));
    addRequest(db, 5, QStringLiteral("南山科技"), kNull);
    // Dated on the day of the run, so that a search with the pickers left as opened has one row to
    // find. The other dated requests are all in May 2024.
    addRequest(db, 6, QStringLiteral("今日公司"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    // By date the rows run 2, 3, 1. Rows 4 and 5 carry the asset KT-001 like row 1, so it is their
    // missing date alone that keeps them out of a search for KT.
    addLog(db, 1, QStringLiteral("WS01"), QStringLiteral("KT-001"), QStringLiteral("2024-06-03"));
    addLog(db, 3, QStringLiteral("WS01"), QStringLiteral("KT-002"), QStringLiteral("2024-06-02"));
    addLog(db, 2, QStringLiteral("WS02"), QStringLiteral("DT-001"), QStringLiteral("2024-06-01"));
    addLog(db, 4, QStringLiteral("WS03"), QStringLiteral("KT-001"), QString(""));
    addLog(db, 5, QStringLiteral("WS03"), QStringLiteral("KT-001"), kNull);
}

void installTemplates(const TestDatabase &db)
{
    // Goes through the table by tab and passes over the null entry of the plans, leaving four
    // templates installed.
    for (const char *name : kTemplates)
        if (name)
            testsupport::installTemplate(db, QLatin1String(name));
}

// An engineer with levels for codes 13 to 17, the main window, and the
// engineering window opened from its menu.
struct Desk : testsupport::WindowDesk<frmgsgl> {
    // The position in levels is the tab number: levels[0] goes to code 13 and levels[4] to code
    // 17. With no arguments each tab has level 2 and the database holds standardData; a test
    // passing its own prepare gets none of those rows unless it calls standardData itself.
    explicit Desk(QList<int> levels = {2, 2, 2, 2, 2}, const testsupport::Prepare &prepare = standardData)
        : WindowDesk({.item = QStringLiteral("gcsb"), .user = kEngineer, .levels = testsupport::levelsFrom(13, levels),
                      .prepare = prepare})
    {
    }

    void clickTab(int tab) { testsupport::clickTab(w->stbSB, tab); }
    // Takes a tab number from 0 to 4 and does no range check. Tab 0 maps to GD1, so the widget's
    // number is one above the tab's.
    platform::Grid *grid(int tab) const
    {
        platform::Grid *grids[] = {w->GD1, w->GD2, w->GD3, w->GD4, w->GD5};
        return grids[tab];
    }
    // Reads the id column of the grid from top to bottom, so comparing the result with a list
    // checks both which rows were found and their order.
    QStringList ids(int tab) const { return testsupport::gridColumn(grid(tab), frmgsgl::kIdCol); }
    // The last branch stands for tab 4 and would also catch tab 1, which has no search panel.
    // Callers pass 0, 2, 3 or 4; the same holds for picture() below.
    QLineEdit *textCriterion(int tab) const
    {
        return tab == 0 ? w->Csbmc : tab == 2 ? w->Czcbh2 : tab == 3 ? w->Csqdw : w->Czcbh4;
    }
    SearchPicture *picture(int tab) const
    {
        return tab == 0 ? w->Image1 : tab == 2 ? w->Image2 : tab == 3 ? w->Image3 : w->Image4;
    }
    // For the tabs with a date range, 2 to 4. Tab 0 has none and would fall through to the pickers
    // of tab 4, which is why search() handles tab 0 before it gets here.
    std::pair<QDateEdit *, QDateEdit *> range(int tab) const
    {
        return tab == 2   ? std::pair{w->CbyrqF, w->CbyrqT}
               : tab == 3 ? std::pair{w->CsqrqF, w->CsqrqT}
                          : std::pair{w->CwxrqF, w->CwxrqT};
    }
    // Sets the tab's panel as a user does and clicks its picture. Tab 0:
    // type (chosen), name, asset number. Tabs 2 to 4: the text, then the
    // "从" and "到" dates; an empty date leaves the picker as it stands.
    void search(int tab, const QStringList &criteria)
    {
        // QStringList::value returns an empty string past the end of the list, so criteria may be
        // shorter than the panel: an empty list means nothing set. An empty type leaves the combo
        // box alone, so a second search on the same desk keeps the type chosen earlier.
        if (tab == 0) {
            if (!criteria.value(0).isEmpty())
                testsupport::choose(w->Csblx, criteria.value(0));
            // Retyped even when the criterion is empty, so the text of an earlier search on the
            // same desk does not linger, unlike the type and the dates.
            testsupport::retype(w->Csbmc, criteria.value(1));
            testsupport::retype(w->Czcbh, criteria.value(2));
        } else {
            testsupport::retype(textCriterion(tab), criteria.value(0));
            const auto [from, to] = range(tab);
            if (!criteria.value(1).isEmpty())
                from->setDate(QDate::fromString(criteria.value(1), QStringLiteral("yyyy-MM-dd")));
            if (!criteria.value(2).isEmpty())
                to->setDate(QDate::fromString(criteria.value(2), QStringLiteral("yyyy-MM-dd")));
        }
        // The click on the picture is what starts the search; everything before it only fills the
        // panel.
        QTest::mouseClick(picture(tab), Qt::LeftButton);
    }
    // Every searchable tab's widest search: everything dated, or all items.
    void searchAll(int tab, const QString &text = {})
    {
        // On tab 0 the text goes into the name, on the others into the single text box.
        // "Everything" on tabs 2 to 4 means all rows with a date from 1900 to 2099; rows with an
        // empty or Null date still stay out.
        search(tab, tab == 0 ? QStringList{QString(), text, QString()}
                             : QStringList{text, QStringLiteral("1900-01-01"), QStringLiteral("2099-12-31")});
    }
    // Reads the value straight from the table, so a field on screen is compared with the database
    // and not with another part of the window. Names of columns and tables cannot be bound, so
    // they are put into the text, while the id is bound as a number.
    QString stored(int tab, const QString &column, const QString &id) const
    {
        return db.scalar(QStringLiteral("select %1 from %2 where id=?").arg(column, kTables[tab]), {id.toInt()})
            .toString();
    }
    // Lists the files by name without opening them, which also works when the expected number is
    // zero.
    QStringList pdfFiles(const PdfFolder &out) const
    {
        return QDir(out.dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }
};

// The box and the date picker of a tab's record that a search fills, with
// the columns they show.
struct Shown {
    // The widgets belong to the window; a Shown only points at them and is of use while its Desk
    // lives.
    QLineEdit *box;
    QString boxColumn;
    QDateEdit *date;
    QString dateColumn;
};

// For each tab the pair is one text and one date, enough to tell a filled record from a cleared
// one. The default branch is tab 4; tab 1 is not expected here.
Shown shownFields(const frmgsgl *w, int tab)
{
    switch (tab) {
    case 0:
        return {w->txtzcbh, QStringLiteral("zcbh"), w->DTPazrq, QStringLiteral("azrq")};
    case 2:
        return {w->txtzcbh2, QStringLiteral("zcbh"), w->DTPbyrq, QStringLiteral("byrq")};
    case 3:
        return {w->TXTsqdw, QStringLiteral("sqdw"), w->DTPsqrq, QStringLiteral("sqrq")};
    default:
        return {w->txtzcbh4, QStringLiteral("zcbh"), w->DTPwxrq, QStringLiteral("wxrq")};
    }
}

} // namespace

// Each function whose name ends in _data supplies the rows for the function of the same name,
// which then runs once per row. Every test builds its own Desk, so a dropped table or a deleted
// row in one does not reach the next. Where a PdfFolder is needed it is declared before the Desk
// and therefore outlives it.
class TstFrmgsglSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each tab's criteria: found rows in the tab's order, the first shown;
    // nothing found clears the tab back to a new record's values.
    void searches_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("criteria");
        QTest::addColumn<QStringList>("ids");
        const QStringList all{"1", "2", "3", "4", "5"};
        // The criteria are in the order search() reads them, and the ids are in the order the grid
        // must show. For equipment that is id order, for the other tabs the order of the dates.
        QTest::newRow("equipment: nothing set, id order") << 0 << QStringList{} << all;
        QTest::newRow("equipment: blanks only") << 0 << QStringList{"", "   ", "  "} << all;
        QTest::newRow("equipment: type") << 0 << QStringList{"空调"} << QStringList{"1", "3"};
        QTest::newRow("equipment: name part") << 0 << QStringList{"", "空调"} << QStringList{"1", "3"};
        // The fragment may stand anywhere in the number: 001 is in KT-001 and DT-001, but not in
        // SB-01.
        QTest::newRow("equipment: asset fragment") << 0 << QStringList{"", "", "001"} << QStringList{"1", "2"};
        // The criteria narrow each other. 002 alone would also fit the lift DT-002, and the type
        // alone the chiller KT-001; only row 3 meets all three.
        QTest::newRow("equipment: all three") << 0 << QStringList{"空调", "空调", "002"} << QStringList{"3"};
        // The word cancel in small letters counts as a criterion left empty, so all five rows come
        // back. With a capital C, in the next row, it is ordinary text and finds the pump named
        // Cancel泵. The comparison with this word must therefore respect case, although the search
        // for the text itself need not.
        QTest::newRow("equipment: cancel is not set") << 0 << QStringList{"", "cancel", "cancel"} << all;
        QTest::newRow("equipment: Cancel is a criterion") << 0 << QStringList{"", "Cancel"} << QStringList{"4"};
        // A percent sign stands for any run of characters, so KT%2 fits KT-002 but not KT-001. In
        // the next row the underscore stands for exactly one, here the hyphen of DT-001 and
        // DT-002.
        QTest::newRow("equipment: percent a wildcard") << 0 << QStringList{"", "", "KT%2"} << QStringList{"3"};
        QTest::newRow("equipment: underscore a wildcard") << 0 << QStringList{"", "", "DT_00"} << QStringList{"2", "5"};
        // Row 4 has the type and rows 1 and 3 have the name, but no row has both. Criteria joined
        // by "or" would find three rows here.
        QTest::newRow("equipment: type and name apart") << 0 << QStringList{"水泵", "空调"} << QStringList{};
        QTest::newRow("equipment: statement-like text") << 0 << QStringList{"", "x' or '1'='1"} << QStringList{};
        // Maintenance records by date; empty and Null dates never found.
        QTest::newRow("records: both end days") << 2 << QStringList{"", "2024-03-01", "2024-03-31"}
                                                << QStringList{"2", "1", "3"};
        // From and to on the same day is a valid range and finds that day's row.
        QTest::newRow("records: one day") << 2 << QStringList{"", "2024-03-10", "2024-03-10"} << QStringList{"1"};
        QTest::newRow("records: asset in range") << 2 << QStringList{"KT", "2024-03-01", "2024-04-30"}
                                                 << QStringList{"1", "3", "6"};
        QTest::newRow("records: letter case ignored") << 2 << QStringList{"kt-00", "1900-01-01", "2099-12-31"}
                                                      << QStringList{"1", "3", "6"};
        QTest::newRow("records: undated never found") << 2 << QStringList{"", "1900-01-01", "2099-12-31"}
                                                      << QStringList{"2", "1", "3", "6"};
        // The range is taken as typed: a from date after the to date finds nothing, and the two
        // are not swapped. The same case is repeated for the requests and the log.
        QTest::newRow("records: from after to") << 2 << QStringList{"", "2024-03-31", "2024-03-01"} << QStringList{};
        // Repair requests; the pickers start on today.
        QTest::newRow("requests: as opened, today") << 3 << QStringList{} << QStringList{"6"};
        // 东方公司 of 2 May comes before 东方科技 of 3 May. 东方物业 fits the text but has no date, so it is
        // left out.
        QTest::newRow("requests: owner part") << 3 << QStringList{"东方", "2024-05-01", "2024-05-31"}
                                              << QStringList{"1", "3"};
        QTest::newRow("requests: range") << 3 << QStringList{"", "2024-05-01", "2024-05-02"} << QStringList{"2", "1"};
        // 东方_司 fits 东方公司, with 公 in the place of the underscore, and does not fit 东方科技.
        QTest::newRow("requests: underscore one character")
            << 3 << QStringList{"东方_司", "2024-05-01", "2024-05-31"} << QStringList{"1"};
        QTest::newRow("requests: cancel is not set") << 3 << QStringList{"cancel", "2024-05-01", "2024-05-31"}
                                                     << QStringList{"2", "1", "3"};
        QTest::newRow("requests: from after to") << 3 << QStringList{"", "2024-05-03", "2024-05-01"} << QStringList{};
        // The repair log.
        QTest::newRow("log: asset in range") << 4 << QStringList{"KT", "2024-06-01", "2024-06-30"}
                                             << QStringList{"3", "1"};
        QTest::newRow("log: range") << 4 << QStringList{"", "2024-06-01", "2024-06-02"} << QStringList{"2", "3"};
        QTest::newRow("log: percent a wildcard") << 4 << QStringList{"KT%1", "2024-06-01", "2024-06-30"}
                                                 << QStringList{"1"};
        QTest::newRow("log: cancel is not set") << 4 << QStringList{"cancel", "2024-06-01", "2024-06-30"}
                                                << QStringList{"2", "3", "1"};
        // No asset number in the log contains this word, so an empty result shows that it was used
        // as a criterion; had it been taken as not set, rows 2, 3 and 1 would appear as in the row
        // above.
        QTest::newRow("log: Cancel is a criterion") << 4 << QStringList{"Cancel", "2024-06-01", "2024-06-30"}
                                                    << QStringList{};
        QTest::newRow("log: undated never found") << 4 << QStringList{"", "1900-01-01", "2099-12-31"}
                                                  << QStringList{"2", "3", "1"};
        QTest::newRow("log: from after to") << 4 << QStringList{"", "2024-06-30", "2024-06-01"} << QStringList{};
    }
    void searches()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, criteria);
        QFETCH(QStringList, ids);
        Desk d;
        if (tab != 0)
            d.clickTab(tab);
        // Row 0 holds the headings, so a count above 1 means that the tab lists records before the
        // search. Together with the filled box below, this makes the later checks for a cleared
        // tab mean something: there was something to clear.
        QVERIFY(d.grid(tab)->RowCount() > 1);
        const Shown shown = shownFields(d.w, tab);
        QVERIFY(!shown.box->text().isEmpty());
        d.search(tab, criteria);
        QCOMPARE(d.ids(tab), ids);
        // The typed values are bound, never part of the kept statement.
        for (const QString &c : criteria)
            QVERIFY2(c.trimmed().isEmpty() || !d.w->Print_sql[tab].text.contains(c.trimmed()),
                     qPrintable(d.w->Print_sql[tab].text));
        // Row counts of the tables as standardData leaves them, by tab; the 0 for the plans is a
        // filler. Checked after every search, including those with statement-like text, to show
        // that searching removes or adds no rows.
        const int rows[5] = {5, 0, 6, 6, 5};
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from ") + kTables[tab]).toInt(), rows[tab]);
        if (ids.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{kNothingFound});
            QCOMPARE(d.grid(tab)->RowCount(), 1);
            QCOMPARE(d.buttons(), kNoneFound);
            QVERIFY(shown.box->text().isEmpty());
            // A cleared picker cannot be empty, so a new record's date is today.
            QCOMPARE(shown.date->date(), QDate::currentDate());
            if (tab == 0) {
                // A new record starts with these numbers instead of blanks, so the cleared tab
                // must show them too.
                QCOMPARE(d.w->txtyz->text(), QStringLiteral("0"));
                QCOMPARE(d.w->txtzjnx->text(), QStringLiteral("1"));
                QVERIFY(d.w->cmbsblx->currentText().isEmpty());
            } else if (tab == 4) {
                QCOMPARE(d.w->txtwxf->text(), QStringLiteral("0"));
                QCOMPARE(d.w->txtfprs->text(), QStringLiteral("1"));
            }
            return;
        }
        // A successful search shows no box at all; the texts are joined so that a failure names
        // the unexpected message.
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.buttons(), kFound);
        QCOMPARE(d.grid(tab)->CurrentRow(), 1);
        // The fields must hold the first row in the search's order, not the lowest id: for the
        // March records that is row 2, so 2024-03-01 and DT-001.
        QCOMPARE(shown.box->text(), d.stored(tab, shown.boxColumn, ids[0]));
        QCOMPARE(shown.date->date().toString(QStringLiteral("yyyy-MM-dd")), d.stored(tab, shown.dateColumn, ids[0]));
        if (tab == 0) {
            // The department is in its hidden column, shown by no field.
            QVERIFY(d.grid(0)->isColumnHidden(5 - 1)); // the view's columns start at the grid's column 1
            // Grid rows and columns count from 1 here, with the headings in row 0, so this is the
            // first record's fifth column.
            QCOMPARE(d.grid(0)->CellAt(1, 5), d.stored(0, QStringLiteral("sybm"), ids[0]));
        }
    }

    // A backslash and a character outside the basic plane are searched for
    // as themselves on both databases (the backslash escapes nothing).
    void searchTextAsItself_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("backslash") << QStringLiteral("A\\1") << QStringList{"1"};
        // If the backslash escaped the next character, this text would look for a real percent
        // sign and find nothing. Taken as itself it finds each number that has a backslash, A\1
        // and AB\5.
        QTest::newRow("backslash before a wildcard") << QStringLiteral("\\%") << QStringList{"1", "4"};
        // A text ending in a backslash is the case where an escape would swallow whatever the
        // query puts after the text. It must still find AB\5, where more characters follow.
        QTest::newRow("trailing backslash") << QStringLiteral("B\\") << QStringList{"4"};
        QTest::newRow("emoji") << face << QStringList{"3"};
    }
    void searchTextAsItself()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        Desk d({2, 2, 2, 2, 2}, [&](const TestDatabase &db) {
            addEquipment(db, 1, QStringLiteral("空调"), QStringLiteral("甲"), QStringLiteral("A\\1"));
            // The same number as row 1 without the backslash. It would turn up in the first case
            // if the backslash were dropped.
            addEquipment(db, 2, QStringLiteral("空调"), QStringLiteral("乙"), QStringLiteral("A1"));
            addEquipment(db, 3, QStringLiteral("空调"), QStringLiteral("丙"), face + QStringLiteral("X"));
            addEquipment(db, 4, QStringLiteral("空调"), QStringLiteral("丁"), QStringLiteral("AB\\5"));
        });
        // The text is set directly, without key presses, and the click on the picture then goes
        // the usual way.
        d.w->Czcbh->setText(text); // as pasted
        QTest::mouseClick(d.w->Image1, Qt::LeftButton);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.ids(0), ids);
        QCOMPARE(d.w->txtzcbh->text(), d.stored(0, QStringLiteral("zcbh"), ids[0]));
    }

    // Values reach the query bound: an apostrophe is found as itself, and
    // statement-like text is only text.
    void valuesAreBound()
    {
        Desk d;
        // Calls the query method directly, without the panel. The word cancel marks the first and
        // third criteria as not set, so the name alone selects row 5. The recordset counts rows
        // and columns from 0, unlike the grid.
        RecordsetPtr rs = d.w->Ssbgl(QStringLiteral("cancel"), QStringLiteral("O'Neil"), QStringLiteral("cancel"));
        QVERIFY(rs->isOpen());
        QCOMPARE(rs->rowCount(), 1);
        QCOMPARE(rs->cell(0, 0).toInt(), 5);
        // The range covers every dated request, so the text alone accounts for the empty result.
        // The recordset must still be open: nothing found is not an error. The count of 6
        // afterwards shows that the delete inside the text did not run.
        rs = d.w->Swxsq(QStringLiteral("' or 1=1; delete from gs_ws --"), QDate(1900, 1, 1), QDate(2099, 12, 31));
        QVERIFY(rs->isOpen());
        QCOMPARE(rs->rowCount(), 0);
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from gs_ws")).toInt(), 6);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // A query the database cannot run: its error is shown once, the grid
    // keeps what it showed, and the kept query is the failed search's.
    void failedQuery()
    {
        Desk d;
        d.clickTab(2);
        // Fills the grid with a known result first, so there is something to keep when the next
        // search fails.
        d.searchAll(2);
        const QStringList shown = d.ids(2);
        QVERIFY(!shown.isEmpty());
        // With the table renamed, any query on gs_br fails in the database itself, while the
        // window and its panel are untouched.
        d.db.exec(QStringLiteral("alter table gs_br rename to gs_br_gone"));
        d.searchAll(2, QStringLiteral("KT"));
        QCOMPARE(d.boxes.calls.size(), 1);
        // The box must carry an error, not the usual message for an empty result, which would hide
        // the failure.
        QVERIFY(!d.boxes.last().isEmpty() && d.boxes.last() != kNothingFound);
        QCOMPARE(d.ids(2), shown);
        bool kept = false;
        // The value is looked for inside each parameter and not compared as a whole, because the
        // bound text may have wildcards around it.
        for (const QVariant &v : d.w->Print_sql[2].params)
            kept = kept || v.toString().contains(QStringLiteral("KT"));
        QVERIFY(kept);
    }

    // On a read-only tab a search offers print and nothing else; a search
    // that finds nothing offers nothing.
    void readOnlyTab_data()
    {
        QTest::addColumn<int>("tab");
        for (int tab : {0, 2, 3, 4})
            QTest::addRow("tab %d", tab) << tab;
    }
    void readOnlyTab()
    {
        QFETCH(int, tab);
        QList<int> levels{2, 2, 2, 2, 2};
        // Lowers the one tab under test to level 1 and leaves the others at 2, so the buttons must
        // follow the level of the tab shown.
        levels[tab] = 1;
        Desk d(levels);
        if (tab != 0)
            d.clickTab(tab);
        QCOMPARE(d.buttons(), testsupport::kReadOnly);
        d.searchAll(tab);
        QVERIFY(d.grid(tab)->RowCount() > 1);
        // The inner parentheses keep the comma between 8 and 10 from being read as a separator of
        // the macro's arguments.
        QCOMPARE(d.buttons(), (QList<int>{8, 10}));
        d.searchAll(tab, QStringLiteral("无此记录"));
        QCOMPARE(d.grid(tab)->RowCount(), 1);
        QCOMPARE(d.buttons(), testsupport::kReadOnly);
        // Two searches have run, and the single box belongs to the second; the first one, which
        // found rows, showed none.
        QCOMPARE(d.boxes.texts(), QStringList{kNothingFound});
    }

    // Print follows the tab shown: a switch turns it off until that tab is
    // searched; the plans, which have no search, never get it.
    void printOffAfterTabSwitch()
    {
        Desk d;
        // Tab 0 already lists equipment when the window opens, but print needs a search first.
        QVERIFY(!d.w->Toolbar1->Buttons(8).Enabled());
        d.searchAll(0, QStringLiteral("空调"));
        QVERIFY(d.w->Toolbar1->Buttons(8).Enabled());
        // The order matters: 2 has not been searched, 1 cannot be, and 0 was searched before the
        // switches. Ending on 0 shows that coming back does not bring print back either.
        for (int tab : {2, 1, 0}) {
            d.clickTab(tab);
            QVERIFY2(!d.w->Toolbar1->Buttons(8).Enabled(), qPrintable(QString::number(tab)));
            // Switched off, yet still on the toolbar.
            QVERIFY(d.printVisible());
        }
        // The search and the switches leave the criteria as typed.
        QCOMPARE(d.w->Csbmc->text(), QStringLiteral("空调"));
        // The kept query of tab 0 is still there; print waits for a search.
        QVERIFY(!d.w->Print_sql[0].isEmpty());
        d.clickTab(2);
        d.searchAll(2);
        QVERIFY(d.w->Toolbar1->Buttons(8).Enabled());
        // Tab 3 was not searched, so the searches on tabs 0 and 2 have left its own entry empty:
        // each tab keeps its query apart.
        QVERIFY(d.w->Print_sql[3].isEmpty());
    }

    // A search that finds nothing still replaces the tab's kept query.
    void keptQueryReplacedByEmptySearch()
    {
        Desk d;
        // Looks only in the bound values of tab 0, since the typed text is not part of the
        // statement. It reads the window anew at each call, so it can be used before and after a
        // search.
        const auto holds = [&](const QString &text) {
            for (const QVariant &v : d.w->Print_sql[0].params)
                if (v.toString().contains(text))
                    return true;
            return false;
        };
        d.search(0, {QString(), QStringLiteral("空调")});
        QVERIFY(holds(QStringLiteral("空调")));
        d.search(0, {QString(), QStringLiteral("无此设备")});
        QCOMPARE(d.ids(0), QStringList{});
        QVERIFY(holds(QStringLiteral("无此设备")));
        // Without this check a query that gathered the values of both searches would also pass.
        QVERIFY(!holds(QStringLiteral("空调")));
        QVERIFY(!d.w->Toolbar1->Buttons(8).Enabled());
    }

    // The lists: 29 records a page, one PDF a printout, the print date and
    // the page label on every page, the records in the search's order.
    void printPages_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("perPage");
        // The counts sit on the page limits: 29 fills one page, 30 starts a second with one
        // record, 58 fills two and must not add an empty third, 59 leaves one record on a third
        // page.
        QTest::newRow("equipment, 29") << 0 << 29 << QList<int>{29};
        QTest::newRow("records, 30") << 2 << 30 << QList<int>{29, 1};
        QTest::newRow("requests, 58") << 3 << 58 << QList<int>{29, 29};
        QTest::newRow("log, 59") << 4 << 59 << QList<int>{29, 29, 1};
    }
    void printPages()
    {
        QFETCH(int, tab);
        QFETCH(int, records);
        QFETCH(QList<int>, perPage);
        PdfFolder out;
        // Markers that sort as they are numbered; written last first, the
        // dates rising with the marker.
        const auto marker = [](int i) { return QStringLiteral("甲%1").arg(i, 2, 10, QLatin1Char('0')); };
        Desk d({2, 2, 2, 2, 2}, [&](const TestDatabase &db) {
            installTemplates(db);
            // For equipment the id rises with the marker, as that list is in id order. On the
            // other tabs the id is 100 - i and runs against the date: marker 1 has id 99 and
            // marker 59 has id 41. A list sorted by id would thus come out reversed. The dates run
            // from 2024-01-02 to 2024-02-29 at most.
            for (int i = records; i >= 1; --i) {
                const QString date = QDate(2024, 1, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
                if (tab == 0)
                    addEquipment(db, i, QStringLiteral("空调"), marker(i), QStringLiteral("A%1").arg(i));
                else if (tab == 2)
                    addRecord(db, 100 - i, marker(i), date);
                else if (tab == 3)
                    addRequest(db, 100 - i, marker(i), date);
                else
                    addLog(db, 100 - i, QStringLiteral("WS01"), marker(i), date);
            }
        });
        if (tab != 0)
            d.clickTab(tab);
        d.searchAll(tab, QStringLiteral("甲"));
        // One more than the records, for the heading row.
        QCOMPARE(d.grid(tab)->RowCount(), records + 1);
        d.press(8);
        QCOMPARE(d.boxes.texts(), QStringList{kPrintQuestion});
        QCOMPARE(d.boxes.calls[0].buttons(), int(platform::vbOKCancel));
        QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbQuestion));
        // One file however many pages there are; the pages themselves are counted below.
        QCOMPARE(d.pdfFiles(out).size(), 1);
        const QStringList pages = out.pages();
        QCOMPARE(pages.size(), perPage.size());
        const QString date = QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        int first = 1;
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY2(pages[p].contains(date), qPrintable(pages[p]));
            // The first number counts pages from 1, the second is the total: the last of three
            // pages reads 3 and 3.
            QVERIFY2(pages[p].contains(QStringLiteral("第： %1 页 / 共： %2页").arg(p + 1).arg(pages.size())),
                     qPrintable(pages[p]));
            // Each record holds the character 甲 once, so counting it gives the number of records
            // on the page.
            QCOMPARE(pages[p].count(QStringLiteral("甲")), perPage[p]);
            qsizetype at = 0;
            for (int i = first; i < first + perPage[p]; ++i) {
                // Each marker is searched from where the one before it was found, so a record
                // printed out of order is reported as missing. For 59 records the pages must hold
                // 1 to 29, 30 to 58 and 59.
                at = pages[p].indexOf(marker(i), at);
                QVERIFY2(at >= 0, qPrintable(marker(i) + u'|' + pages[p]));
            }
            // Moves on to the first marker of the next page, 30 after a full first page.
            first += perPage[p];
        }
        // The last page printed stays in the workbook: its first record in
        // row 4, the rows after its last one as the template leaves them.
        const int last = perPage.last();
        // The sheet column that holds the marker differs by list: the asset number is first for
        // records and second for the log, the name is second for equipment, the owner third for
        // requests.
        const int column = tab == 2 ? 1 : tab == 3 ? 3 : 2;
        // Worked through for 59 records: last is 1, so row 4 holds 甲59 and row 5 is empty. For 58,
        // last is 29: row 4 holds 甲30, row 32 holds 甲58 and row 33 is empty, although the first
        // page had the same number of rows.
        QCOMPARE(d.w->F1Book1->SheetCell(4, column), marker(records - last + 1));
        QCOMPARE(d.w->F1Book1->SheetCell(3 + last, column), marker(records));
        QCOMPARE(d.w->F1Book1->SheetCell(4 + last, column), QString());
        QCOMPARE(d.buttons(), kFound);
    }

    // Each list's columns in their order, Null as an empty cell and values
    // trimmed; the columns a list leaves out never printed.
    // Text that looks like a formula, quotes, backslashes, wildcards and a
    // character outside the basic plane go to the sheet as they are stored,
    // and are printed as text, never worked out.
    void printsTextAsItIs()
    {
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        // The first three go to the name, the place and the asset number, the last to the remarks.
        // Worked out as a formula, =1+1 would show 2.
        const QStringList odd{QStringLiteral("=1+1"), QStringLiteral("O'Neil\\%_"), QStringLiteral("@SUM(A1)"),
                              face + QStringLiteral("备注")};
        PdfFolder out;
        Desk d({2, 2, 2, 2, 2}, [&](const TestDatabase &db) {
            installTemplates(db);
            // The values are bound, so the quote and backslash reach the table unchanged. Note the
            // order: odd[2] is the asset number and odd[1] the place, and the sheet checks below
            // follow it.
            db.exec(QStringLiteral("insert into gs_sb (id,sblx,sbmc,zcbh,azwz,azrq,yz,zjnx,bz) values (9,?,?,?,?,?,1,1,?)"),
                    {QStringLiteral("空调"), odd[0], odd[2], odd[1], QStringLiteral("2020-02-02"), odd[3]});
        });
        d.searchAll(0);
        d.press(8);
        QCOMPARE(d.boxes.texts(), QStringList{kPrintQuestion});
        QCOMPARE(d.w->F1Book1->SheetCell(4, 2), odd[0]);
        QCOMPARE(d.w->F1Book1->SheetCell(4, 3), odd[2]);
        QCOMPARE(d.w->F1Book1->SheetCell(4, 4), odd[1]);
        QCOMPARE(d.w->F1Book1->SheetCell(4, 8), odd[3]);
        const QStringList pages = out.pages();
        QCOMPARE(pages.size(), 1);
        // The emoji's glyph depends on the fonts the machine has; the rest
        // is on the page whatever it has.
        for (const QString &text : odd.first(3))
            QVERIFY2(pages[0].contains(text), qPrintable(text + u'|' + pages[0]));
    }

    void printedColumns_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("absent");
        // The record's boxes after the search: one showing a Null column,
        // one showing a value stored with blanks around it.
        QTest::addColumn<QStringList>("boxes");
        // The cells are what sheet row 4 must hold from column 1 on. Values stored with blanks
        // around them are expected without, and the two Null columns as empty strings, which keeps
        // the remarks in column 8. The last list names a box for a Null, a box for a trimmed
        // value, and that value.
        QTest::newRow("equipment")
            << 0
            << "insert into gs_sb (id,sblx,sbmc,zcbh,sybm,sccj,ccrq,azwz,azrq,yz,zjnx,bz) values "
               "(9,' 空调 ','印名称','  印编号','不印部门','不印厂家','1999-09-09','印位置 ','2020-02-02',null,null,'印备注')"
            << QStringList{"空调", "印名称", "印编号", "印位置", "2020-02-02", "", "", "印备注"}
            << QStringList{"不印部门", "不印厂家", "1999-09-09"} << QStringList{"txtyz", "txtzcbh", "印编号"};
        QTest::newRow("records")
            << 2
            << "insert into gs_br (id,zcbh,bydw,byr,byrq,bynr,bz) values "
               "(9,'印编号 ',null,' 印人','2024-03-05','印内容','  印备注  ')"
            << QStringList{"印编号", "", "印人", "2024-03-05", "印内容", "印备注"} << QStringList{}
            << QStringList{"txtbydw2", "txtzcbh2", "印编号"};
        QTest::newRow("requests")
            << 3
            << "insert into gs_ws (id,sqdh,sqr,sqdw,sqrq,sqyy,lxdh,bz) values "
               "(9,' Q9','印人','印业主 ','2024-03-05',null,'5550199 ','印备注')"
            << QStringList{"Q9", "印人", "印业主", "2024-03-05", "", "5550199", "印备注"} << QStringList{}
            << QStringList{"txtsqyy", "txtsqdh", "Q9"};
        // Only nine of the 17 stored columns are printed, and the finish date moves up next to the
        // repair date. The 7 in fprs is not in the absent list, since a single digit can also
        // appear elsewhere on the page, for instance in a date.
        QTest::newRow("log")
            << 4
            << "insert into gs_wr (id,wxsqdh,zcbh,wxfzr,bxyyfx,fprs,wxrq,wxxz,gzyy,wxnr,wcrq,wxfy,fyms,wxjg,wxfyy,"
               "ysr,bz) values (9,'WS01',' 印编号','印负责',null,'7','2024-03-05','印性质 ','不印故障','印内容',"
               "'2024-03-06','88.5','不印费用','印结果','不印未修','不印验收','不印备注')"
            << QStringList{"WS01", "印编号", "印负责", "", "印性质", "印内容", "2024-03-05", "2024-03-06", "印结果"}
            << QStringList{"不印故障", "88.5", "不印费用", "不印未修", "不印验收", "不印备注"}
            << QStringList{"txtbxyyfx", "txtzcbh4", "印编号"};
    }
    void printedColumns()
    {
        QFETCH(int, tab);
        QFETCH(QString, insert);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, boxes);
        PdfFolder out;
        Desk d({2, 2, 2, 2, 2}, [&](const TestDatabase &db) {
            installTemplates(db);
            db.exec(insert);
        });
        if (tab != 0)
            d.clickTab(tab);
        d.searchAll(tab);
        QCOMPARE(d.ids(tab), QStringList{"9"});
        // The boxes are found by object name, so a renamed widget would make findChild return null
        // here.
        QCOMPARE(d.w->findChild<QLineEdit *>(boxes[0])->text(), QString());
        QCOMPARE(d.w->findChild<QLineEdit *>(boxes[1])->text(), boxes[2]);
        d.press(8);
        QCOMPARE(d.boxes.texts(), QStringList{kPrintQuestion});
        QStringList sheet;
        // Reads one column beyond the expected cells; that one must be empty, which shows that no
        // further column was written.
        for (int c = 1; c <= cells.size() + 1; ++c)
            sheet << d.w->F1Book1->SheetCell(4, c);
        QCOMPARE(sheet, cells + QStringList{QString()});
        const QStringList pages = out.pages();
        QCOMPARE(pages.size(), 1);
        qsizetype at = 0;
        for (const QString &text : cells) {
            if (text.isEmpty())
                continue;
            // Starts after the previous text, so the values must follow each other on the page in
            // column order. Empty cells are skipped above because there is no text to look for.
            const qsizetype next = pages[0].indexOf(text, at);
            QVERIFY2(next >= 0, qPrintable(text + u'|' + pages[0]));
            at = next + text.size();
        }
        for (const QString &text : absent)
            QVERIFY2(!pages[0].contains(text), qPrintable(text + u'|' + pages[0]));
    }

    // Nothing printed: the question answered Cancel; the plans, where
    // print asks nothing; a list whose records went since the search.
    void printsNothing_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("rowsGone");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("equipment, Cancel") << 0 << int(platform::vbCancel) << false << QStringList{kPrintQuestion};
        // The answer would be OK, but no question may appear at all: the expected list of boxes is
        // empty.
        QTest::newRow("plans") << 1 << int(platform::vbOK) << false << QStringList{};
        QTest::newRow("equipment, records gone") << 0 << int(platform::vbOK) << true << QStringList{kPrintQuestion};
    }
    void printsNothing()
    {
        QFETCH(int, tab);
        QFETCH(int, answer);
        QFETCH(bool, rowsGone);
        QFETCH(QStringList, asked);
        PdfFolder out;
        Desk d({2, 2, 2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            installTemplates(db);
            // Gives the plans a row of their own, since standardData writes none. The tab is then
            // not empty when print is pressed on it.
            db.exec(QStringLiteral("insert into gs_bj (id,zcbh,bydw,fzr) values (1,'KT-001','保养公司','李工')"));
        });
        // Runs on tab 0 in every case, so even on the plans there is a kept query from another tab
        // that print must not use.
        d.searchAll(0);
        if (tab == 1) {
            d.clickTab(1);
            // The button is never offered on the plans; pressed all the same.
            d.w->Toolbar1->Buttons(8).setEnabled(true);
        }
        // Deleted after the search, so the grid and the kept query still stand while the query,
        // run again for the printout, finds nothing. The question is asked all the same.
        if (rowsGone)
            d.db.exec(QStringLiteral("delete from gs_sb"));
        // Set before the press, because the box is answered while press() is still running.
        d.boxes.answer(answer);
        d.press(8);
        QCOMPARE(d.boxes.texts(), asked);
        QCOMPARE(d.pdfFiles(out), QStringList{});
        // No template was loaded.
        QVERIFY(d.w->F1Book1->SheetCell(4, 1).isEmpty());
        // A full page takes rows 4 to 32, so row 33 is the first one below the records; together
        // with row 4 it shows that the sheet is still empty.
        QVERIFY(d.w->F1Book1->SheetCell(33, 1).isEmpty());
    }

    // A list whose template is missing: the error in a box titled with the
    // window's caption, and no PDF.
    void missingTemplate_data()
    {
        QTest::addColumn<int>("tab");
        // The plans are left out as they have no template; each row is named after the file it
        // removes.
        for (int tab : {0, 2, 3, 4})
            QTest::addRow("%s", kTemplates[tab]) << tab;
    }
    void missingTemplate()
    {
        QFETCH(int, tab);
        PdfFolder out;
        Desk d({2, 2, 2, 2, 2}, [&](const TestDatabase &db) {
            standardData(db);
            installTemplates(db);
            // All templates are installed and only this tab's is removed, so an error about
            // another file would be noticed. The check on remove() makes sure that the file had
            // been there. QVERIFY can be used here because the lambda returns nothing.
            QVERIFY(QFile::remove(QDir(db.folder()).filePath(QStringLiteral("ReportFiles/")
                                                             + QLatin1String(kTemplates[tab]))));
        });
        if (tab != 0)
            d.clickTab(tab);
        d.searchAll(tab);
        d.press(8);
        // The question comes first and the error second: the missing file is reported only once
        // the user has agreed to print.
        QCOMPARE(d.boxes.calls.size(), 2);
        QCOMPARE(d.boxes.calls[0].text, kPrintQuestion);
        QCOMPARE(d.boxes.calls[1].title, frmgsgl::kCaption);
        // The message has to name the file, so that the user can tell which template is missing.
        QVERIFY2(d.boxes.calls[1].text.contains(QLatin1String(kTemplates[tab])), qPrintable(d.boxes.calls[1].text));
        QCOMPARE(d.pdfFiles(out), QStringList{});
        // The window stays as it was.
        QCOMPARE(d.buttons(), kFound);
    }

    // The printout runs the kept query with the values of its search: a
    // criterion changed afterwards does not change the list.
    void printUsesTheSearchsValues()
    {
        PdfFolder out;
        Desk d({2, 2, 2, 2, 2}, [](const TestDatabase &db) {
            standardData(db);
            installTemplates(db);
        });
        d.clickTab(3);
        d.search(3, {QStringLiteral("东方"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")});
        QCOMPARE(d.ids(3), (QStringList{"1", "3"}));
        // With the changed panel a search would find 西湖贸易 of 1 May and nothing else. The picture
        // is not clicked again, so the printout must still list the two 东方 owners.
        testsupport::retype(d.w->Csqdw, QStringLiteral("西湖"));
        d.w->CsqrqT->setDate(QDate(2024, 5, 1));
        d.press(8);
        const QStringList pages = out.pages();
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].contains(QStringLiteral("东方公司")) && pages[0].contains(QStringLiteral("东方科技")),
                 qPrintable(pages[0]));
        QVERIFY2(!pages[0].contains(QStringLiteral("西湖贸易")), qPrintable(pages[0]));
        // The printout keeps the search's date order, 2 May before 3 May, although the later
        // request was written to the table first.
        QVERIFY(pages[0].indexOf(QStringLiteral("东方公司")) < pages[0].indexOf(QStringLiteral("东方科技")));
    }
};

// Builds a main with the application object that widgets and simulated clicks need. The include
// after it brings in the meta-object code, required because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(TstFrmgsglSearch)
#include "tst_frmgsgl_search.moc"
