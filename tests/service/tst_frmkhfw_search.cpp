// The customer-service window's searches and printouts, driven through its
// widgets on a real database; printouts read back from their PDF files.
#include "service/frmKHFW.h"
#include "shell/frmMainten.h"
#include "shell/helpers/module1.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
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

namespace {

const QString kClerk = QStringLiteral("客服员");
// Customers 1 and 2 of standardData. The searches use the parts 华泰 and 星河, each of which occurs in
// just one of the three customer names, so a hit tells which customer was matched.
const QString kHuatai = QStringLiteral("华泰贸易有限公司");
const QString kXinghe = QStringLiteral("星河科技");
// A name with a quote, a percent sign and an underscore in it.
const QString kOddName = QStringLiteral("O'Neil 100%_股份");
// Ids that name no customer and no room: records whose register row is gone.
constexpr int kGone = 99;

// The building is stored by name, not by its fc_zy id, and the room number is text. That is why a
// search can look for a part of a number and the id look-up can compare dlmc and fjh directly.
void addRoom(const TestDatabase &db, int id, const QString &building, const QString &number)
{
    db.exec(QStringLiteral("insert into fc_cc (id,dlmc,fjh,symj,fjlx,fjbz,zlzk,bz) values (?,?,?,?,?,?,?,?)"),
            {id, building, number, QStringLiteral("88.5"), QStringLiteral("写字间"), QStringLiteral("甲级"),
             QStringLiteral("已租"), QString("")});
}

// Values that end in the id make a printed text traceable to its customer: customer 2 gets contact
// 联系人2 and telephone 60002, which the complaint card of customer 2 is then checked for.
void addCustomer(const TestDatabase &db, int id, const QString &name)
{
    db.exec(QStringLiteral("insert into kg_kh (id,zwmc,ywmc,qyxz,zczj,qyjyfw,frdb,lxr,dh,cz,mail) "
                           "values (?,?,?,?,?,?,?,?,?,?,?)"),
            {id, name, QStringLiteral("Co %1").arg(id), QStringLiteral("私营"), 500, QStringLiteral("贸易"),
             QStringLiteral("法人%1").arg(id), QStringLiteral("联系人%1").arg(id), QStringLiteral("6000%1").arg(id),
             QString(""), QString("")});
}

// Room and customer are stored as given, without a check, so kGone can be passed for either to
// make an application whose register row is missing.
void addApplication(const TestDatabase &db, int id, int room, int customer)
{
    const QString n = QString::number(id);
    // The dates are deliberately mixed, some with padded months and days and some without. The
    // card test expects 2004-3-1 to come out as 2004-03-01, but the application date 2004-2-28 to
    // stay as stored.
    db.exec(QStringLiteral("insert into kf_zx (id,sqbh,fhid,khid,xm,ksrq,wcrq,sqrq,gcsp,gcyj,wysp,wyyj) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, frmKHFW::documentNumber(QStringLiteral("ZX-"), id), room, customer, QStringLiteral("装修项目") + n,
             QStringLiteral("2004-3-1"), QStringLiteral("2004-03-20"), QStringLiteral("2004-2-28"),
             QStringLiteral("工审") + n, QStringLiteral("工程意见") + n, QStringLiteral("物审") + n,
             QStringLiteral("物业意见") + n});
}

void addAcceptance(const TestDatabase &db, int id, int application, int lines)
{
    db.exec(QStringLiteral("insert into kf_ys (id,yssj,xzid,ysxm,ysjg,bz) values (?,?,?,?,?,?)"),
            {id, QStringLiteral("2004-4-2"), application, QStringLiteral("验收项目%1").arg(id),
             QStringLiteral("验收合格%1").arg(id), QStringLiteral("验收备注不打印")});
    // Stored last line first, so the card's order is the line numbers'.
    for (int line = lines; line >= 1; --line)
        db.exec(QStringLiteral("insert into kf_sf (id,xzid,fymc,je) values (?,?,?,?)"),
                {line, id, QStringLiteral("费用%1").arg(line), QStringLiteral("%1.5").arg(100 + line)});
}

// The application date defaults to the unpadded 2004-5-9 and the completion date is unpadded too,
// so the printed list shows whether both are reformatted to 2004-05-09 and 2004-05-11.
void addDispatch(const TestDatabase &db, int id, int room, int customer, const QString &applied = QStringLiteral("2004-5-9"))
{
    const QString n = QString::number(id);
    db.exec(QStringLiteral("insert into kf_pg (id,fwbh,fhid,khid,xm,ksrq,wcrq,jdrq,wxr,jlr,wlf,fwf,wlmc,yhys,bz) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, frmKHFW::documentNumber(QStringLiteral("PG-"), id), room, customer, QStringLiteral("维修") + n,
             QStringLiteral("2004-05-10"), QStringLiteral("2004-5-11"), applied, QStringLiteral("维修员") + n,
             QStringLiteral("记录员") + n, 12, 34, QStringLiteral("物料") + n, QStringLiteral("用户满意") + n,
             QStringLiteral("派工备注") + n});
}

// An unhandled complaint is written without any of its handling columns. The id look-up test
// relies on this: it reads clrq of complaint 2 as its Null value.
void addComplaint(const TestDatabase &db, int id, int customer, bool handled)
{
    const QString n = QString::number(id);
    db.exec(QStringLiteral("insert into kf_wz (id,gh,khid,tsrq,tsfs,tslx,tsbm,tsnr,jbr,bz) values (?,?,?,?,?,?,?,?,?,?)"),
            {id, frmKHFW::documentNumber(QStringLiteral("TS-"), id), customer, QStringLiteral("2004-6-1"),
             QStringLiteral("电话"), QStringLiteral("噪音"), QStringLiteral("保安部"), QStringLiteral("投诉内容") + n,
             QStringLiteral("登记人") + n, QStringLiteral("登记备注") + n});
    // Handling is a second statement on the same row, so the registration values are the same for
    // handled and unhandled complaints. The two remarks, bz and clbz, get different texts so that
    // a card can be checked for printing the right one.
    if (handled)
        db.exec(QStringLiteral("update kf_wz set clbm=?,clr=?,clrq=?,cljg=?,hfr=?,hffs=?,hfrq=?,myd=?,zgyj=?,clbz=? "
                               "where id=?"),
                {QStringLiteral("工程部"), QStringLiteral("处理人") + n, QStringLiteral("2004-6-2"),
                 QStringLiteral("已修好") + n, QStringLiteral("回访人") + n, QStringLiteral("上门"),
                 QStringLiteral("2004-6-5"), QStringLiteral("满意") + n, QStringLiteral("加强巡查") + n,
                 QStringLiteral("处理备注") + n, id});
}

// A service keeps customer and room as plain text rather than as ids. An invalid QVariant as unit
// price is bound as Null, which the printed list must show as an empty cell.
void addService(const TestDatabase &db, int id, const QString &customer, const QString &room,
                const QVariant &unitPrice = 25.5)
{
    const QString n = QString::number(id);
    // No column list is given, so the thirteen values must follow the column order of wt_fw
    // exactly; a column added to or moved in the table breaks this insert.
    db.exec(QStringLiteral("insert into wt_fw values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, customer, room, QStringLiteral("清洗地毯") + n, QStringLiteral("2004-7-1"), QStringLiteral("2004-07-03"),
             QStringLiteral("保洁部"), QStringLiteral("2004-6-30"), unitPrice, 50, QStringLiteral("2004-7-5"), 3,
             QStringLiteral("缴费人") + n});
}

// Two buildings, rooms 10, 101, 210 and 305, three customers; applications,
// dispatches and complaints of each, and one of each whose customer or room
// is gone; commissioned services of rooms 10, 101 and 210.
void standardData(const TestDatabase &db)
{
    db.exec(QStringLiteral("insert into fc_zy (id,dlmc) values (1,?)"), {QStringLiteral("东方大厦")});
    db.exec(QStringLiteral("insert into fc_zy (id,dlmc) values (2,?)"), {QStringLiteral("西湖大楼")});
    // The numbers are chosen for partial matching: 10 is contained in 101 and 210 but not in 305,
    // and 21 only in 210.
    addRoom(db, 1, QStringLiteral("东方大厦"), QStringLiteral("10"));
    addRoom(db, 2, QStringLiteral("东方大厦"), QStringLiteral("101"));
    addRoom(db, 3, QStringLiteral("西湖大楼"), QStringLiteral("210"));
    addRoom(db, 4, QStringLiteral("西湖大楼"), QStringLiteral("305"));
    addCustomer(db, 1, kHuatai);
    addCustomer(db, 2, kXinghe);
    addCustomer(db, 3, kOddName);

    // Customers and rooms are crossed so that the search order differs from the id order. Sorted
    // by customer and then room, the applications come out as 3, 2, 6, 1, 7, with 4 and 5 left out
    // because their customer or room is gone.
    addApplication(db, 1, 1, 2);
    addApplication(db, 2, 2, 1);
    addApplication(db, 3, 3, 3);
    addApplication(db, 4, 4, kGone);
    addApplication(db, 5, kGone, 1);
    addApplication(db, 6, 3, 1);
    addApplication(db, 7, 4, 2);
    // Application 2 gets three fee lines, application 4 (customer gone) two, and application 6
    // fifty, enough to test a long card. Application 1 has no acceptance, for the card whose lower
    // part stays empty.
    addAcceptance(db, 1, 2, 3);
    addAcceptance(db, 2, 4, 2);
    addAcceptance(db, 3, 6, 50);

    // Customer 1 has dispatch 1 in room 210 and dispatch 3 in room 101, so a list sorted by room
    // within the customer shows 3 before 1.
    addDispatch(db, 1, 3, 1);
    addDispatch(db, 2, 1, 2);
    addDispatch(db, 3, 2, 1);
    addDispatch(db, 4, 4, 3);
    addDispatch(db, 5, kGone, 2);

    addComplaint(db, 1, 2, true);
    addComplaint(db, 2, 1, false);
    addComplaint(db, 3, 3, false);
    addComplaint(db, 4, kGone, true);

    // The three prices cover the default 25.5, the whole number 37 and a Null.
    addService(db, 1, kXinghe, QStringLiteral("101"));
    addService(db, 2, kHuatai, QStringLiteral("10"), 37);
    addService(db, 3, kOddName, QStringLiteral("210"), QVariant());
}

void installTemplates(const TestDatabase &db)
{
    for (const char *name : {"ALL_PG.vts", "WT_FW.vts", "Book_ZX.vts", "Book_ts.vts"})
        testsupport::installTemplate(db, QString::fromLatin1(name));
}

// A clerk with the given levels for codes 5, 7, 8 and 10, and the window
// opened from the main window.
struct Desk : testsupport::WindowDesk<frmKHFW> {
    // The prepare function is captured by value, so a temporary lambda passed by a test stays
    // valid while the base class calls it. Templates go in first, then the test's own records.
    // Passing level7 as 1 gives the clerk who may print but not change.
    explicit Desk(const testsupport::Prepare &prepare = standardData, int level7 = 2)
        : WindowDesk({QStringLiteral("khfw"), kClerk, {{5, 2}, {7, level7}, {8, 2}, {10, 2}},
                      [prepare](const TestDatabase &db) {
                          installTemplates(db);
                          prepare(db);
                      },
                      {1100, 860}})
    {
        // Tests compare the recorded boxes with an empty list or count exactly one; a message left
        // over from loading would make them fail for the wrong reason.
        boxes.clear(); // the load's messages about records whose customer is gone
    }

    // Tabs 0, 2 and 3 have cases and everything else falls to the complaints of tab 4. The same
    // holds for criteria, picture and firstField, so callers must not pass 1: they would silently
    // get the complaint widgets.
    platform::Grid *grid(int tab) const
    {
        switch (tab) {
        case 0: return w->FG_ZXSQ;
        case 2: return w->FG_WT;
        case 3: return w->FG_FWPG;
        default: return w->FG_TSDJ;
        }
    }
    // The criteria boxes, the search picture and the first field of a tab.
    std::pair<QWidget *, QWidget *> criteria(int tab) const
    {
        // The order of each pair matters, since search puts its first text into the first box. On
        // the complaint tab that is the customer and then the complaint number; on the others the
        // customer and then the room.
        switch (tab) {
        case 0: return {w->Combo1, w->Combo2};
        case 2: return {w->Search_company, w->search_room};
        case 3: return {w->Combo3, w->Combo4};
        default: return {w->Combo5, w->Text1};
        }
    }
    SearchPicture *picture(int tab) const
    {
        switch (tab) {
        case 0: return w->Label20;
        case 2: return w->Image1;
        case 3: return w->Label25;
        default: return w->Label37;
        }
    }
    // For applications, dispatches and complaints this is the document number, which after an
    // empty search shows the next free one. Services have no such number, so their field is the
    // customer's name and is empty after an empty search.
    QString firstField(int tab) const
    {
        switch (tab) {
        case 0: return w->txtSQDH->text();
        case 2: return w->company_name->currentText();
        case 3: return w->txtPGDH->text();
        default: return w->txtDJH_DJ->text();
        }
    }
    // Types the criteria (or, for texts no key filter lets through, puts
    // them into the boxes) and clicks the search picture.
    void search(int tab, const QString &first, const QString &second, bool typed = true)
    {
        // A tab that is already open is not clicked again. failedSearchKeepsWhatItHadSet depends
        // on this: it opens the tab, then renames the table, and only the search itself should
        // meet the missing table.
        if (w->KFTab_T->Tab() != tab)
            testsupport::clickTab(w->KFTab_T, tab);
        // A failing QCOMPARE here returns from this helper only; the calling test is marked as
        // failed but runs on.
        QCOMPARE(w->KFTab_T->Tab(), tab);
        const auto [a, b] = criteria(tab);
        for (const auto &[box, text] : std::initializer_list<std::pair<QWidget *, QString>>{{a, first}, {b, second}}) {
            // Typing goes through the box's own key handling. The other two branches set the text
            // directly and so get past the key filter, which is needed for names with a quote. A
            // box that is not a combo box is taken to be a line edit without a check.
            if (typed)
                testsupport::retype(box, text);
            else if (auto *list = qobject_cast<QComboBox *>(box))
                list->setEditText(text);
            else
                static_cast<QLineEdit *>(box)->setText(text);
        }
        QTest::mouseClick(picture(tab), Qt::LeftButton);
    }
    // Button numbers are toolbar indexes. Number 8 is the one the printing tests press.
    bool enabled(int button) const { return w->Toolbar1->Buttons(button).Enabled(); }
};

// The shared PDF folder, and the files the printouts wrote into it.
struct PdfFolder : testsupport::PdfFolder {
    // Lists files rather than pages, so a test can tell one two-page printout from two one-page
    // printouts, and can prove that nothing was written at all.
    QStringList files() const { return QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }
};

QString today()
{
    return QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The spacing is uneven and must match the printed text exactly: page 1 of 2 reads 第： 1 页 / 共： 2页.
QString footer(int page, int pages)
{
    return QStringLiteral("第： %1 页 / 共： %2页").arg(page).arg(pages);
}

// The texts appear in the page in this order.
void verifyInOrder(const QString &page, const QStringList &texts)
{
    // Starting at -1 makes the first search begin at position 0, and makes a missing first text
    // fail too, as -1 is not greater than -1. Each later search begins one character after the
    // start of the last hit, so texts may overlap: after 210 at position 0, the text 10 is found
    // at position 1.
    qsizetype at = -1;
    for (const QString &t : texts) {
        const qsizetype found = page.indexOf(t, at + 1);
        QVERIFY2(found > at, qPrintable(t + QStringLiteral(" in ") + page));
        at = found;
    }
}

} // namespace

// Each test body builds its own Desk, so a renamed table or a deleted template is set up only
// where it is needed. Tests that print create the PdfFolder after the search and before the print
// call, so that the files counted come from that one printout.
class TstFrmKHFWSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ------------------------------------------------------------ searches

    void searches_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("found");  // grid column 1, in order
        QTest::addColumn<QVariantList>("bound"); // the kept query's values
        QTest::addColumn<QString>("shown");      // the tab's first field afterwards
        QTest::addColumn<bool>("typed");         // false: a text the key filter would not let through

        // An empty criterion adds neither a condition nor a bound value, so rows without criteria
        // expect an empty list of parameters.
        const QString none;
        // Tab 0: applications of a gone customer (4) or room (5) are never found.
        QTest::newRow("applications, no criteria") << 0 << none << none
            << QStringList{"ZX-000003", "ZX-000002", "ZX-000006", "ZX-000001", "ZX-000007"} << QVariantList{} << "ZX-000003" << true;
        // A part of a name is bound with a percent sign on each side, here %华泰%, and finds the
        // applications in rooms 101 and 210 in that order.
        QTest::newRow("applications, part of a name") << 0 << "华泰" << none
            << QStringList{"ZX-000002", "ZX-000006"} << QVariantList{"%华泰%"} << "ZX-000002" << true;
        // 10 is also part of 101 and 210, not of 305.
        QTest::newRow("applications, room contains 10") << 0 << none << "10"
            << QStringList{"ZX-000003", "ZX-000002", "ZX-000006", "ZX-000001"} << QVariantList{"%10%"} << "ZX-000003" << true;
        // Blanks around a name are cut before it is bound, and a criterion of blanks alone counts
        // as empty, so only one value is expected.
        QTest::newRow("applications, trimmed criteria") << 0 << "  星河 " << "   "
            << QStringList{"ZX-000001", "ZX-000007"} << QVariantList{"%星河%"} << "ZX-000001" << true;
        // The percent sign and underscore are bound as they stand and act as wildcards, which
        // still match themselves in the stored name. The text is set directly, not typed.
        QTest::newRow("applications, quote percent underscore") << 0 << kOddName << "21"
            << QStringList{"ZX-000003"} << QVariantList{"%" + kOddName + "%", "%21%"} << "ZX-000003" << false;
        // The typed backslash is doubled in the bound pattern. Left single, it would escape the
        // closing percent sign and turn that wildcard into a literal character. Nothing is found
        // in either case, so the bound value is what proves the doubling.
        QTest::newRow("applications, a backslash is itself") << 0 << "O\\" << none
            << QStringList{} << QVariantList{"%O\\\\%"} << "ZX-000008" << true;
        // Huatai has no application in room 305, so both values are bound and no row is left. The
        // field then offers ZX-000008, one past the highest stored id, 7.
        QTest::newRow("applications, nothing found") << 0 << "华泰" << "305"
            << QStringList{} << QVariantList{"%华泰%", "%305%"} << "ZX-000008" << true;
        // Tab 2: the room is matched whole.
        QTest::newRow("services, room 10 exactly") << 2 << none << "10"
            << QStringList{kHuatai} << QVariantList{"10"} << kHuatai << true;
        QTest::newRow("services, no criteria") << 2 << none << none
            << QStringList{kOddName, kHuatai, kXinghe} << QVariantList{} << kOddName << true;
        // The two criteria are bound differently: the name as a part with wildcards, the room as
        // the bare text 210.
        QTest::newRow("services, a quote that is no SQL") << 2 << "O'Neil" << "210"
            << QStringList{kOddName} << QVariantList{"%O'Neil%", "210"} << kOddName << false;
        // Room 210 contains 21, but the whole-number match finds nothing.
        QTest::newRow("services, part of a room finds nothing") << 2 << none << "21"
            << QStringList{} << QVariantList{"21"} << "" << true;
        // Tab 3: dispatch 5, whose room is gone, is never found.
        QTest::newRow("dispatches, no criteria") << 3 << none << none
            << QStringList{"PG-000004", "PG-000003", "PG-000001", "PG-000002"} << QVariantList{} << "PG-000004" << true;
        // Huatai has dispatches in rooms 101 and 210, and only 210 contains 21, so both conditions
        // must apply to leave dispatch 1.
        QTest::newRow("dispatches, customer and room") << 3 << "华泰" << "21"
            << QStringList{"PG-000001"} << QVariantList{"%华泰%", "%21%"} << "PG-000001" << true;
        // The next number is PG-000006: dispatch 5 still counts for numbering although no search
        // finds it.
        QTest::newRow("dispatches, nothing found") << 3 << "北方" << none
            << QStringList{} << QVariantList{"%北方%"} << "PG-000006" << true;
        // Tab 4: by complaint number, then customer; a typed wildcard keeps
        // its meaning.
        QTest::newRow("complaints, no criteria") << 4 << none << none
            << QStringList{"TS-000001", "TS-000002", "TS-000003"} << QVariantList{} << "TS-000001" << true;
        QTest::newRow("complaints, number part") << 4 << none << "0002"
            << QStringList{"TS-000002"} << QVariantList{"%0002%"} << "TS-000002" << true;
        // The percent sign inside the name is passed on as a wildcard: %星%技% matches 星河科技 because
        // it spans the two characters between.
        QTest::newRow("complaints, wildcard in the name") << 4 << "星%技" << none
            << QStringList{"TS-000001"} << QVariantList{"%星%技%"} << "TS-000001" << true;
        // Complaint 3 belongs to another customer, so the two criteria exclude each other. The
        // offered number is TS-000005 because complaint 4, whose customer is gone, is still
        // counted.
        QTest::newRow("complaints, nothing found") << 4 << "华泰" << "0003"
            << QStringList{} << QVariantList{"%华泰%", "%0003%"} << "TS-000005" << true;
    }

    void searches()
    {
        QFETCH(int, tab);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, found);
        QFETCH(QVariantList, bound);
        QFETCH(QString, shown);
        QFETCH(bool, typed);
        Desk d;
        d.search(tab, first, second, typed);

        QCOMPARE(testsupport::gridColumn(d.grid(tab), 1), found);
        QCOMPARE(d.firstField(tab), shown);
        // The typed values travel beside the kept query, never inside it.
        QCOMPARE(d.w->Print_sql.params, bound);
        // The loop variable hides the fetched flag of the same name and holds each criterion's
        // trimmed text. Empty ones are skipped, since every string contains the empty string.
        for (const QString &typed : {first.trimmed(), second.trimmed()})
            if (!typed.isEmpty())
                QVERIFY2(!d.w->Print_sql.text.contains(typed), qPrintable(d.w->Print_sql.text));
        // Indexed by tab number; the empty entry holds the place of tab 1, which has no search
        // here.
        const QStringList messages = {
            QStringLiteral("没有符合条件的二次装修信息!"), {}, QStringLiteral("没有符合条件的委托服务申请信息!"),
            QStringLiteral("没有符合条件的服务派工信息!"), QStringLiteral("没有符合条件的投诉信息!")};
        // Row 0 of the grid is the heading. An empty result therefore leaves a row count of 1, and
        // a successful search makes row 1 the current one. Buttons 2, 3 and 8 need a current
        // record and follow the result.
        if (found.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{messages[tab]});
            QCOMPARE(d.grid(tab)->RowCount(), 1);
            for (int b : {2, 3, 8})
                QVERIFY(!d.enabled(b));
        } else {
            QCOMPARE(d.boxes.texts(), QStringList{});
            QCOMPARE(d.grid(tab)->CurrentRow(), 1);
            for (int b : {2, 3, 8})
                QVERIFY(d.enabled(b));
        }
    }

    void complaintSearchShowsTheFirstRemark()
    {
        Desk d;
        // Huatai has only complaint 2, so the remark and the content must both end in 2. This
        // covers fields beyond the document number that the searches test compares.
        d.search(4, kHuatai, QString());
        QCOMPARE(d.w->txtTSBZ->text(), QStringLiteral("登记备注2"));
        QCOMPARE(d.w->txtTSNR_DJ->text(), QStringLiteral("投诉内容2"));
    }

    void readOnlySearchMayPrintButNotChange()
    {
        Desk d(standardData, 1);
        // Dispatch 5 belongs to the same customer but its room is gone, so exactly one record is
        // found. That leaves a current record, so buttons 2 and 3 are off because of the level and
        // not for lack of a row.
        d.search(3, QStringLiteral("星河"), QString());
        QCOMPARE(testsupport::gridColumn(d.w->FG_FWPG, 1), QStringList{QStringLiteral("PG-000002")});
        QVERIFY(d.enabled(8));
        for (int b : {1, 2, 3})
            QVERIFY(!d.enabled(b));
    }

    void failedSearchKeepsWhatItHadSet()
    {
        Desk d;
        testsupport::clickTab(d.w->KFTab_T, 3);
        const QStringList before = testsupport::gridColumn(d.w->FG_FWPG, 1);
        // The tab's own list holds all five dispatches, including the one whose room is gone; a
        // search without criteria would find four. The count also shows that the unchanged grid
        // checked below is not simply an empty one.
        QCOMPARE(before.size(), 5);
        d.db.exec(QStringLiteral("alter table kf_pg rename to kf_pg_old"));
        d.search(3, QStringLiteral("华泰"), QString());
        QCOMPARE(d.boxes.calls.size(), 1);
        QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
        // The kept query was set before the grid's query failed.
        QCOMPARE(d.w->Print_sql.params, QVariantList{QStringLiteral("%华泰%")});
        // A column of the dispatch table in the query text shows that the kept query is the new
        // dispatch query and not one left from another tab.
        QVERIFY(d.w->Print_sql.text.contains(QStringLiteral("kf_pg.wxr")));
        QCOMPARE(testsupport::gridColumn(d.w->FG_FWPG, 1), before);
        // The old rows are still in the grid, but printing is off, so the kept query that has just
        // failed cannot be printed from the toolbar.
        QVERIFY(!d.enabled(8));
    }

    // A keyboard user reaches each search picture by Tab from the last
    // criterion and starts the search with Space or Enter.
    void searchFromTheKeyboard_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("applications, Space") << 0 << "华泰" << QString() << int(Qt::Key_Space)
                                             << QStringList{"ZX-000002", "ZX-000006"};
        QTest::newRow("services, Enter") << 2 << QString() << "10" << int(Qt::Key_Return) << QStringList{kHuatai};
        QTest::newRow("dispatches, Space") << 3 << "星河" << QString() << int(Qt::Key_Space) << QStringList{"PG-000002"};
        // Key_Enter is the keypad key and Key_Return the main one. They are separate key codes, so
        // both have a row.
        QTest::newRow("complaints, Enter") << 4 << QString() << "0002" << int(Qt::Key_Enter) << QStringList{"TS-000002"};
    }
    void searchFromTheKeyboard()
    {
        QFETCH(int, tab);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, key);
        QFETCH(QStringList, found);
        Desk d;
        testsupport::clickTab(d.w->KFTab_T, tab);
        const auto [a, b] = d.criteria(tab);
        testsupport::retype(a, first);
        testsupport::retype(b, second);
        b->setFocus();
        // The key goes to whichever widget really holds the focus, as a user's key press would,
        // and the next check then shows that the tab order leads from the last criterion straight
        // to the picture.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.picture(tab)));
        // The picture shows no text, so its accessible name is what tells a screen reader that it
        // starts a search.
        QCOMPARE(d.picture(tab)->accessibleName(), QStringLiteral("查询"));
        QTest::keyClick(d.picture(tab), Qt::Key(key));
        QCOMPARE(testsupport::gridColumn(d.grid(tab), 1), found);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // The id look-up that saves use: the compared values bound beside the
    // condition.
    void idLookup_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QList<int>>("results"); // any of these
        QTest::addColumn<QString>("message");

        const QString missing = QStringLiteral("您要添加的客户不存在，或客户信息已经被改动！");
        QTest::newRow("a name with a quote") << "id" << "kg_kh" << "zwmc=?" << QVariantList{kOddName} << QList<int>{3}
                                             << QString();
        QTest::newRow("building and room") << "id" << "fc_cc" << "dlmc=? and fjh=?"
                                           << QVariantList{"西湖大楼", "210"} << QList<int>{3} << QString();
        // Customer 1 has applications 2, 5 and 6. The condition sets no order, so whichever row
        // the database returns first is accepted.
        QTest::newRow("two rows, the first returned") << "id" << "kf_zx" << "khid=?" << QVariantList{1}
                                                      << QList<int>{2, 5, 6} << QString();
        QTest::newRow("no row") << "id" << "kg_kh" << "zwmc=?" << QVariantList{"北方物流"} << QList<int>{-1} << missing;
        // Complaint 2 has no handling date, so the row exists but the value is Null. It is treated
        // like a missing row: the result is -1 and the same message appears.
        QTest::newRow("a Null id") << "clrq" << "kf_wz" << "id=?" << QVariantList{2} << QList<int>{-1} << missing;
        // With zczj set to 400 in the test body the product is 40000, above the 16-bit limit of
        // 32767. The result is -1 again, but with an overflow message in place of the caller's
        // text.
        QTest::newRow("too large for 16 bits") << "zczj * 100" << "kg_kh" << "id=?" << QVariantList{1}
                                               << QList<int>{-1} << "溢出";
    }

    void idLookup()
    {
        QFETCH(QString, column);
        QFETCH(QString, table);
        QFETCH(QString, condition);
        QFETCH(QVariantList, params);
        QFETCH(QList<int>, results);
        QFETCH(QString, message);
        Desk d;
        d.db.exec(QStringLiteral("update kg_kh set zczj=400 where id=1"));
        const int id = d.w->Get_id_cn(column, table, condition,
                                      QStringLiteral("您要添加的客户不存在，或客户信息已经被改动！"), params);
        QVERIFY2(results.contains(id), qPrintable(QString::number(id)));
        if (message.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{});
        } else {
            QCOMPARE(d.boxes.calls.size(), 1);
            // Only a part of the message is compared, because the overflow row gives just the one
            // word it must contain.
            QVERIFY2(d.boxes.last().contains(message), qPrintable(d.boxes.last()));
            QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
        }
    }

    // ------------------------------------------------------------ lists

    void dispatchListOfTheLastSearch()
    {
        Desk d;
        // The list is printed from the query kept by this search, so it must hold the two Huatai
        // dispatches and no others.
        d.search(3, QStringLiteral("华泰"), QString());
        PdfFolder pdf;
        testsupport::pressButton(d.w->Toolbar1, 8);
        const QStringList pages = pdf.pages();
        QCOMPARE(pages.size(), 1);
        const QString &page = pages[0];
        QVERIFY(page.contains(today()));
        QVERIFY(page.contains(footer(1, 1)));
        // In the search's order: customer, then room (101 before 210).
        verifyInOrder(page, {"PG-000003", "101", kHuatai, "2004-05-09", "2004-05-10", "2004-05-11", "维修3", "维修员3",
                             "PG-000001", "210", kHuatai, "维修1", "维修员1"});
        // The first two texts belong to records outside the search. The last three belong to
        // printed record 3 but are fields that the list leaves out.
        for (const char *off : {"PG-000002", "PG-000004", "记录员3", "物料3", "用户满意3"})
            QVERIFY2(!page.contains(QString::fromUtf8(off)), off);
    }

    void listPages_data()
    {
        // A page holds 29 records. The rows test both sides of that limit: 29 must not start an
        // empty second page, 30 puts one record on it, and 58 fills two pages exactly.
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        QTest::newRow("29 records, one full page") << 29 << 1;
        QTest::newRow("30 records, one on the second page") << 30 << 2;
        QTest::newRow("58 records, two full pages") << 58 << 2;
    }

    void listPages()
    {
        QFETCH(int, records);
        QFETCH(int, pages);
        // A single room and customer replace the standard data, so the number of dispatches is
        // exactly the number of records asked for.
        Desk d([records](const TestDatabase &db) {
            db.exec(QStringLiteral("insert into fc_zy (id,dlmc) values (1,?)"), {QStringLiteral("东方大厦")});
            addRoom(db, 1, QStringLiteral("东方大厦"), QStringLiteral("10"));
            addCustomer(db, 1, kHuatai);
            for (int id = 1; id <= records; ++id)
                addDispatch(db, id, 1, 1);
        });
        d.search(3, QString(), QString());
        PdfFolder pdf;
        d.w->Print_PG(d.w->Print_sql);
        QCOMPARE(pdf.files().size(), 1); // one printout, one file
        const QStringList printed = pdf.pages();
        QCOMPARE(printed.size(), pages);
        for (int p = 1; p <= pages; ++p) {
            QVERIFY(printed[p - 1].contains(footer(p, pages)));
            // Each record prints its number once, and PG-0000 begins every number up to id 99, so
            // counting it counts records. The last page takes the rest: 30 - 29 = 1, or 58 - 29 =
            // 29.
            QCOMPARE(printed[p - 1].count(QStringLiteral("PG-0000")), p < pages ? 29 : records - 29 * (pages - 1));
        }
        // Every record once.
        const QString all = printed.join(u' ');
        // Counting over all pages together catches a record that is dropped or repeated at a page
        // break, which the counts for each page could miss.
        for (int id = 1; id <= records; ++id)
            QCOMPARE(all.count(frmKHFW::documentNumber(QStringLiteral("PG-"), id)), 1);
    }

    void serviceList()
    {
        Desk d;
        d.search(2, QString(), QString());
        PdfFolder pdf;
        testsupport::pressButton(d.w->Toolbar1, 8);
        const QStringList pages = pdf.pages();
        QCOMPARE(pages.size(), 1);
        // The notice date as stored; the agreed, completion and payment
        // dates reformatted; a Null unit price an empty cell.
        verifyInOrder(pages[0], {today(), kOddName, "210", "清洗地毯3", "2004-07-01 2004-07-03 保洁部 2004-6-30 50 2004-07-05 3 缴费人3",
                                 kHuatai, "10", "清洗地毯2", "2004-07-01 2004-07-03 保洁部 2004-6-30 37 50 2004-07-05 3 缴费人2",
                                 kXinghe, "101", footer(1, 1)});
    }

    void emptyQueryPrintsNothing()
    {
        Desk d;
        // This leaves a kept query that finds no rows, along with its message, which is cleared
        // below. Print_PG is then called directly because the toolbar button is disabled after an
        // empty search.
        d.search(3, QStringLiteral("北方"), QString());
        PdfFolder pdf;
        d.boxes.clear();
        d.w->Print_PG(d.w->Print_sql);
        QCOMPARE(pdf.files(), QStringList{});
        QCOMPARE(d.boxes.texts(), QStringList{});
    }

    // ------------------------------------------------------------ cards

    // A value the program never leaves Null (nulled before printing) prints
    // as an empty cell rather than stopping the card.
    void renovationCard_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("nulled");
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<QStringList>("absent");

        // Application 2 has acceptance 1, whose fee lines were stored in reverse. Finding them in
        // the order 1, 2, 3 shows that the card sorts them by line number.
        QTest::newRow("acceptance with three fee lines") << 2 << QString()
            << QStringList{"ZX-000002", "东方大厦", "101", kHuatai, "联系人1", "60001", "2004-2-28", "装修项目2",
                           "2004-03-01", "2004-03-20", "物审2", "物业意见2", "工审2", "工程意见2", "2004-04-02",
                           "验收项目1", "验收合格1", "费用1", "101.5", "费用2", "102.5", "费用3", "103.5"}
            << QStringList{"验收备注不打印", "费用4"};
        QTest::newRow("no acceptance, a Null opinion") << 1 << "gcyj"
            << QStringList{"ZX-000001", "10", kXinghe, "装修项目1", "物审1", "物业意见1", "工审1"}
            << QStringList{"工程意见1", "验收合格", "费用1"};
        // The missing customer empties the application part, even its own number and project,
        // while the acceptance and its fees are still printed.
        QTest::newRow("customer gone, acceptance still printed") << 4 << QString()
            << QStringList{"验收项目2", "验收合格2", "费用1", "101.5", "费用2", "102.5"}
            << QStringList{"ZX-000004", "305", "装修项目4"};
        // The order 费用9 before 费用10 proves a numeric sort; sorted as text, 10 would come before 9.
        // All fifty lines must also fit on one page, as the test body accepts no second one.
        QTest::newRow("fifty fee lines") << 6 << QString()
            << QStringList{"ZX-000006", "费用1", "费用9", "费用10", "费用49", "费用50", "150.5"}
            << QStringList{"费用51"};
        // An unknown id still prints a card, with the template's fixed texts and no record values.
        QTest::newRow("no such application") << 77 << QString()
            << QStringList{"二次装修申请及验收登记卡", "申请单号"}
            << QStringList{"ZX-", "费用1"};
    }

    void renovationCard()
    {
        QFETCH(int, id);
        QFETCH(QString, nulled);
        QFETCH(QStringList, inOrder);
        QFETCH(QStringList, absent);
        Desk d;
        // A column name cannot be bound as a parameter, so it is put into the statement text,
        // while the id is bound. The change is made after the window has loaded and before the
        // card is printed.
        if (!nulled.isEmpty())
            d.db.exec(QStringLiteral("update kf_zx set %1=null where id=?").arg(nulled), {id});
        PdfFolder pdf;
        d.w->Print_ZX(qint16(id));
        QCOMPARE(d.boxes.texts(), QStringList{});
        const QStringList pages = pdf.pages();
        QCOMPARE(pages.size(), 1);
        verifyInOrder(pages[0], inOrder);
        for (const QString &a : absent)
            QVERIFY2(!pages[0].contains(a), qPrintable(a));
    }

    void complaintCard_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("nulled");
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<QStringList>("absent");

        // The card prints the handling remark but not the registration remark, hence the pair
        // 处理备注1 expected and 登记备注1 absent.
        QTest::newRow("handled") << 1 << QString()
            << QStringList{"TS-000001", kXinghe, "联系人2", "60002", "2004-06-01", "电话", "噪音", "保安部", "登记人1",
                           "投诉内容1", "工程部", "处理人1", "2004-06-02", "已修好1", "回访人1", "上门", "2004-06-05",
                           "满意1", "加强巡查1", "处理备注1"}
            << QStringList{"登记备注1"};
        // Complaint 2 was stored with the department 保安部, so its absence shows that the Null was
        // really read. The handling part is empty because the complaint was never handled.
        QTest::newRow("not handled yet, a Null department") << 2 << "tsbm"
            << QStringList{"TS-000002", kHuatai, "噪音", "登记人2", "投诉内容2"}
            << QStringList{"保安部", "工程部", "处理人2", "已修好2", "上门", "登记备注2"};
        // Unlike the renovation card, nothing of the record is printed here, not even the handling
        // part, although complaint 4 has been handled.
        QTest::newRow("customer gone") << 4 << QString()
            << QStringList{"违章投诉登记处理卡", "投诉登记号"}
            << QStringList{"TS-000004", "投诉内容4", "处理人4"};
    }

    void complaintCard()
    {
        QFETCH(int, id);
        QFETCH(QString, nulled);
        QFETCH(QStringList, inOrder);
        QFETCH(QStringList, absent);
        Desk d;
        if (!nulled.isEmpty())
            d.db.exec(QStringLiteral("update kf_wz set %1=null where id=?").arg(nulled), {id});
        PdfFolder pdf;
        d.w->Print_Ts(qint16(id));
        QCOMPARE(d.boxes.texts(), QStringList{});
        const QStringList pages = pdf.pages();
        QCOMPARE(pages.size(), 1);
        verifyInOrder(pages[0], inOrder);
        for (const QString &a : absent)
            QVERIFY2(!pages[0].contains(a), qPrintable(a));
    }

    void cardOfTheCurrentRowFromTheToolbar()
    {
        Desk d;
        // The search leaves complaint 1 as the current row. On this tab button 8 prints the card
        // of that row, whereas on the service and dispatch tabs it prints the list.
        d.search(4, QStringLiteral("星河"), QString());
        PdfFolder pdf;
        testsupport::pressButton(d.w->Toolbar1, 8);
        const QStringList pages = pdf.pages();
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("TS-000001")));
        QVERIFY(pages[0].contains(QStringLiteral("加强巡查1")));
    }

    void missingTemplateIsReportedAndPrintsNothing()
    {
        Desk d;
        // The removal is itself checked: if the file had not been there, the test would pass
        // without showing anything about a template that goes missing.
        QVERIFY(QFile::remove(QDir(d.db.folder()).filePath(QStringLiteral("ReportFiles/Book_ts.vts"))));
        PdfFolder pdf;
        d.w->Print_Ts(1);
        QCOMPARE(pdf.files(), QStringList{});
        // Exactly one message is expected, and it must name the template file so that the user
        // knows which one is missing.
        QCOMPARE(d.boxes.calls.size(), 1);
        QVERIFY2(d.boxes.last().contains(QStringLiteral("Book_ts.vts")), qPrintable(d.boxes.last()));
    }
};

// Creates the application object and runs the private slots as tests. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstFrmKHFWSearch)
#include "tst_frmkhfw_search.moc"
