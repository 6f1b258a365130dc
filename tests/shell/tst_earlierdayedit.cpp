// Editing a record stored on an earlier day, in every data window.
//
// A record entered on another day shows some of its values the window's own
// way: a blank date as today, a time in its padded form, an unpaid fee
// without its payment date, late fee and payer. Such a record is edited and
// saved like any other, what the user did not edit is stored as it was, and
// a change another desk saved meanwhile is still refused.

#include "shell/datawindow.h"
#include "shell/helpers/levels.h"
#include "support/deskdriver.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/tabcontrol.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace pelora;
using testsupport::kModifyQuestion;

namespace {

const QString kRowVanished = QStringLiteral("找不到要更新的行，它可能已被其他用户修改或删除。");

// A tab entered on the way to the record: clicked, then its first grid row.
struct Step {
    int tab;
    QString grid; // empty: the tab only
};

struct Case {
    QString item;        // the menu item that opens the window
    QList<Step> path;    // the last step is the record's own tab and grid
    QStringList prepare; // the rows, the record itself with id 1 last
    QString table;
    QString idColumn;
    QString box;         // the box the user edits
    QString column;      // the column it is stored in
};

using Row = QMap<QString, QString>;

// The stored row, every column as text; Null marked as such.
Row storedRow(const testsupport::TestDatabase &db, const Case &c)
{
    platform::ado::Connection cn;
    cn.Open(db.connectionString());
    platform::ado::Recordset rs;
    rs.Open(QStringLiteral("select * from %1 where %2=1").arg(c.table, c.idColumn), cn);
    Row out;
    if (rs.rowCount() != 1)
        return out;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const QVariant v = rs.cell(0, f);
        out.insert(rs.fieldInfo(f).name.toLower(), v.isNull() ? QStringLiteral("<Null>") : v.toString());
    }
    return out;
}

const QString kBuilding = QStringLiteral("insert into fc_zy (id,dlmc) values (1,'东方大厦')");
const QString kRoom = QStringLiteral("insert into fc_cc (id,dlmc,fjh) values (1,'东方大厦','A101')");
const QString kCustomer = QStringLiteral("insert into kg_kh (id,zwmc,frdb) values (1,'华泰贸易','王强')");
// The customer leases the room: a record naming both must match the lease.
const QString kLease = QStringLiteral("insert into kg_zl (id,kssj,khid,fjid) values (1,'2020-03-05',1,1)");
// A year of depreciation is what the window gives an asset without one.
const QString kAsset = QStringLiteral("insert into gs_sb (id,sblx,sbmc,zcbh,zjnx) values (1,'空调','格力','ZC001',1)");
const QString kRequest = QStringLiteral("insert into gs_ws (id,sqdh,sqr,sqdw,sqyy) values (1,'SQ001','王明','华泰贸易','漏水')");
const QString kEmployee = QStringLiteral("insert into rs_yg (id,gh,xm) values (1,'001','张三')");
const QString kFeeItem =
    QStringLiteral("insert into SF_SX (ID,XMMC,ZNJSQBL,BZDJ,DJFS) values (1,'水费',0.0021,3,'人民币')");
// A metered water fee entered on 5 March 2020, unpaid, due at the end of
// the month after today: no payer, remarks or digits, no late fee.
QString unpaidFee()
{
    return QStringLiteral("insert into SF_ST (ID,SSYF,fylx,GSMC,XMmc,bmc,CBRQ,SYDS,BYDS,FYJE,JFXQ,JFQK,JFRQ,ZNJ,JKR,BZ,"
                          "cl,hl,Btype,sjyl,TType,OldB,NewB) values (1,'202003','走表类费用','华泰贸易','水费','水表',"
                          "'2020-03-05',100,150,150,'%1','未交','2020-03-05',null,null,null,-999,1,null,50,0,-999,-999)")
        .arg(QDate::currentDate().addMonths(1).toString(Qt::ISODate));
}

QList<Case> cases()
{
    return {
        {"fczy", {{0, "FG1"}}, {"insert into fc_zy (id,dlmc,kgrq) values (1,'东方大厦','2019-01-02')"},
         "fc_zy", "id", "txtDLWZ", "dlwz"},
        {"fczy", {{1, "FG2"}}, {kBuilding, kRoom}, "fc_cc", "id", "txtBZ", "bz"},
        {"khxx", {{0, "FG1"}}, {kCustomer}, "kg_kh", "id", "txtLXR", "lxr"},
        {"khxx", {{1, "FG2"}},
         {kBuilding, kRoom, kCustomer, "insert into kg_zl (id,kssj,qx,khid,fjid) values (1,'2020-03-05',12,1,1)"},
         "kg_zl", "id", "txtJBR", "jbr"},
        {"khxx", {{2, "FG3"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into yan_list (ID,Owner,Location,RoomNum,UseType) values (1,'华泰贸易','东方大厦','A101','租赁')"},
         "yan_list", "ID", "Text5", "Qiangmian"},
        {"sfgl", {{0, "GD1"}}, {kFeeItem}, "SF_SX", "ID", "txtBZ", "BZ"},
        {"sfgl", {{1, "GD2"}}, {kCustomer, kFeeItem, unpaidFee()}, "SF_ST", "ID", "txtBZ1", "BZ"},
        {"khfw", {{0, "FG_ZXSQ"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into kf_zx (id,sqbh,fhid,khid,xm,sqrq) values (1,'ZX-000001',1,1,'吊顶','2020-03-01')"},
         "kf_zx", "id", "txtGCSP", "gcsp"},
        {"khfw", {{0, "FG_ZXSQ"}, {1, "FG_ZXYS"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into kf_zx (id,sqbh,fhid,khid,xm,sqrq) values (1,'ZX-000001',1,1,'吊顶','2020-03-01')",
          "insert into kf_ys (id,yssj,xzid,ysxm) values (1,'2020-03-10',1,'吊顶')"},
         "kf_ys", "id", "txtYSJG", "ysjg"},
        {"khfw", {{2, "FG_WT"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into wt_fw (ID,Company_name,Room_ID,Service_content,Capture_man) values "
          "(1,'华泰贸易','A101','修空调','李明')"},
         "wt_fw", "ID", "Inform_department", "Inform_department"},
        {"khfw", {{3, "FG_FWPG"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into kf_pg (id,fwbh,fhid,khid,xm,jdrq) values (1,'PG-000001',1,1,'换灯管','2020-03-01')"},
         "kf_pg", "id", "txtPGBZ", "bz"},
        {"khfw", {{4, "FG_TSDJ"}},
         {kCustomer, "insert into kf_wz (id,gh,khid,tsrq,tsnr) values (1,'TS-000001',1,'2020-03-01','噪音')"},
         "kf_wz", "id", "txtTSBZ", "bz"},
        {"khfw", {{4, "FG_TSDJ"}, {5, "FG_TSCL"}},
         {kCustomer, "insert into kf_wz (id,gh,khid,tsrq,tsnr) values (1,'TS-000001',1,'2020-03-01','噪音')"},
         "kf_wz", "id", "txtCLBZ", "clbz"},
        {"wdzl", {{0, "GD1"}},
         {"insert into wd_wd (ID,wdbh,wdlx,wjzt,wjm) values (1,'WD001','通知','放假安排','notice.doc')",
          "insert into wd_wd (ID,wdbh,wdlx,wjzt,wjm) values (2,'WD002','通知','值班安排','duty.doc')"},
         "wd_wd", "ID", "txtBZ", "bz"},
        {"gcsb", {{0, "GD1"}}, {kAsset}, "gs_sb", "id", "txtbz", "bz"},
        {"gcsb", {{1, "GD2"}},
         {kAsset, "insert into gs_bj (id,zcbh,bydw,fzr) values (1,'ZC001','维保公司','张工')"},
         "gs_bj", "id", "txtbz1", "bz"},
        {"gcsb", {{2, "GD3"}},
         {kAsset, "insert into gs_br (id,zcbh,bydw,byr) values (1,'ZC001','维保公司','小李')"},
         "gs_br", "id", "txtbz2", "bz"},
        {"gcsb", {{3, "GD4"}}, {kRequest}, "gs_ws", "id", "txtbz3", "bz"},
        {"gcsb", {{4, "GD5"}}, {kRequest, "insert into gs_wr (id,wxsqdh) values (1,'SQ001')"}, "gs_wr", "id",
         "txtbz4", "bz"},
        {"hjgl", {{0, "FG1"}}, {"insert into bh_bj (id,bjmc,bjrq) values (1,'大堂','2020-03-05')",
                                    "insert into bh_bj (id,bjmc) values (0,'车库')"}, "bh_bj", "id",
         "txtBZ_BJ", "bz"},
        {"hjgl", {{1, "FG2"}}, {"insert into bh_lh (id,mc,qy,zzrq) values (1,'月季','花园','2020-03-05')",
                                    "insert into bh_lh (id,mc,qy) values (0,'松树','门口')"}, "bh_lh", "id",
         "txtBZ_LH", "bz"},
        {"hjgl", {{2, "FG3"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into qj_fw (Q_ID,Company_name,Room_ID,Service_content,Start_date,End_date,Months,Per_price,"
          "Total_price,Underwrite_date) values (1,'华泰贸易','A101','大堂保洁','2020-03-01','2021-02-28','12','350',"
          "'4200','2020-02-25')",
          "insert into qj_fw (Q_ID,Company_name,Service_content) values (2,'星河科技','外墙清洗')"},
         "qj_fw", "Q_ID", "capture_man", "Capture_man"},
        {"baxf", {{0, "FG_DB"}},
         {"insert into ba_db (id,xm,dbwz,dbrq,qssj,zzsj,sjsj) values (1,'张三','大门','2020-03-05',null,'8:05','')"},
         "ba_db", "id", "txtDBBZ", "bz"},
        {"baxf", {{1, "FG_TC"}},
         {kCustomer,
          "insert into ba_tc (id,Company_name,CP_num,CP_total_nums,Start_date,End_date,Months,Unit_price,Total_price,"
          "Underwrite_date) values (1,'华泰贸易','P01','1','2020-03-01','2021-02-28','12','300','3600','2020-02-25')"},
         "ba_tc", "id", "Capture_man", "Capture_man"},
        {"baxf", {{2, "FG_XF"}},
         {"insert into ba_xf (id,sjrq,sjsj,sjlx,xxdz,jlr) values (1,'2020-03-05','8:05','火警','三楼','小王')"}, "ba_xf", "id",
         "txtXFBZ", "bz"},
        {"xzrs", {{0, "GD1"}}, {kEmployee}, "rs_yg", "id", "TXTBZ", "bz"},
        {"xzrs", {{1, "GD2"}}, {kEmployee, "insert into rs_px (ID,GH,PXNR,PXFY) values (1,'001','消防','0')"}, "rs_px", "ID",
         "txtBZ1", "BZ"},
        {"xzrs", {{2, "GD3"}}, {kEmployee, "insert into rs_gb (ID,GH) values (1,'001')"}, "rs_gb", "ID", "txtBZ2",
         "BZ"},
    };
}

// The administrator at the window the case names, the record of the case
// shown on its tab.
struct Desk : testsupport::WindowDesk<DataWindow> {
    explicit Desk(const Case &c, const QStringList &extra = {})
        : WindowDesk({.item = c.item,
                      .user = kAdminUser,
                      .levels = {},
                      .prepare =
                          [c, extra](const testsupport::TestDatabase &db) {
                              for (const QString &sql : c.prepare + extra)
                                  db.exec(sql);
                          },
                      .size = {1100, 860}})
    {
    }
    template <class T>
    T *child(const QString &name) const
    {
        T *found = w->findChild<T *>(name);
        if (!found)
            qFatal("no %s in the window", qPrintable(name));
        return found;
    }
    void showRecord(const Case &c)
    {
        // Coming from another tab, as a user does: the toolbar then follows
        // the record's tab, not the last tab the load filled.
        auto *tabs = w->findChild<platform::TabControl *>();
        if (tabs)
            testsupport::clickTab(tabs, c.path.first().tab == 0 ? 1 : 0);
        for (const Step &s : c.path) {
            if (tabs) {
                testsupport::clickTab(tabs, s.tab);
                QCOMPARE(tabs->Tab(), s.tab);
            }
            if (s.grid.isEmpty())
                continue;
            // Another row first, where there is one: choosing the row the
            // load left current changes nothing.
            auto *grid = child<platform::Grid>(s.grid);
            if (grid->RowCount() > 2)
                testsupport::clickGridRow(grid, 2);
            testsupport::clickGridRow(grid, 1);
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(Case)

class TestEarlierDayEdit : public QObject {
    Q_OBJECT

private slots:
    // Every tab of every window: a record whose dates lie on an earlier day
    // and whose optional columns, dates and times among them, are blank or
    // Null is edited in one box and saved. Only that column changes. When
    // another desk changed the record after the edit began, the save is
    // refused and the other desk's change stands.
    void editEarlierRecord_data()
    {
        QTest::addColumn<Case>("c");
        QTest::addColumn<bool>("otherDesk");
        for (const Case &c : cases())
            for (const bool other : {false, true})
                QTest::addRow("%s %s %s", qPrintable(c.item), qPrintable(c.table), other ? "other desk" : "one desk")
                    << c << other;
    }
    void editEarlierRecord()
    {
        QFETCH(Case, c);
        QFETCH(bool, otherDesk);
        Desk d(c);
        d.showRecord(c);
        const Row before = storedRow(d.db, c);
        QVERIFY(!before.isEmpty());
        QVERIFY(before.contains(c.column.toLower()));

        d.press(2);
        testsupport::retype(d.child<QWidget>(c.box), QStringLiteral("改过"));
        if (otherDesk)
            d.db.exec(QStringLiteral("update %1 set %2='他人' where %3=1").arg(c.table, c.column, c.idColumn));
        d.boxes.clear();
        d.press(5);

        Row expected = before;
        if (otherDesk) {
            QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, kRowVanished}));
            QCOMPARE(d.buttons(), testsupport::kEditing);
            expected[c.column.toLower()] = QStringLiteral("他人");
        } else {
            QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
            QVERIFY(!d.buttons().contains(5));
            expected[c.column.toLower()] = QStringLiteral("改过");
        }
        QCOMPARE(storedRow(d.db, c), expected);
    }

    // A day picked from a date picker's calendar is the user's, even the
    // day the picker showed for a blank date: the handling of a complaint
    // is dated today by choosing today.
    void dayPickedIsStored()
    {
        const Case c = cases().at(12);
        QCOMPARE(c.box, QStringLiteral("txtCLBZ"));
        Desk d(c);
        d.showRecord(c);
        const Row before = storedRow(d.db, c);
        QCOMPARE(before.value(QStringLiteral("clrq")), QStringLiteral("<Null>"));

        d.press(2);
        auto *picker = d.child<QDateEdit>(QStringLiteral("dtCLRQ_CL"));
        QCOMPARE(picker->date(), QDate::currentDate());
        // Open the calendar on its button, take the day shown with Enter.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
        QCalendarWidget *calendar = picker->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        auto *days = calendar->findChild<QTableView *>();
        QVERIFY(days);
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(picker->date(), QDate::currentDate());
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});

        Row expected = before;
        expected[QStringLiteral("clrq")] = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(storedRow(d.db, c), expected);
    }

    // An unpaid fee entered on an earlier day is paid today: chosen "已交"
    // from the keyboard or with the mouse, a payer typed, saved. The record
    // holds today's payment date, no late fee before its deadline and the
    // payer; the rest as it was.
    void feePaidLater_data()
    {
        QTest::addColumn<bool>("mouse");
        QTest::newRow("keyboard") << false;
        QTest::newRow("mouse") << true;
    }
    void feePaidLater()
    {
        QFETCH(bool, mouse);
        const Case c = cases().at(6);
        QCOMPARE(c.table, QStringLiteral("SF_ST"));
        Desk d(c);
        d.showRecord(c);
        const Row before = storedRow(d.db, c);

        d.press(2);
        auto *status = d.child<QComboBox>(QStringLiteral("CMBjfqk"));
        auto *payer = d.child<QLineEdit>(QStringLiteral("TXTjkr"));
        if (mouse) {
            status->showPopup();
            QAbstractItemView *view = status->view();
            QTRY_VERIFY(view->isVisible());
            const QModelIndex paid = view->model()->index(status->findText(QStringLiteral("已交")), 0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(paid).center());
            QTRY_VERIFY(!view->isVisible());
            QVERIFY(payer->isEnabled());
            QTest::mouseClick(payer, Qt::LeftButton);
            testsupport::typeText(payer, QStringLiteral("李四"));
        } else {
            testsupport::choose(status, QStringLiteral("已交"));
            QVERIFY(payer->isEnabled());
            testsupport::retype(payer, QStringLiteral("李四"));
        }
        QCOMPARE(status->currentText(), QStringLiteral("已交"));
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QVERIFY(!d.buttons().contains(5));

        Row expected = before;
        expected[QStringLiteral("jfqk")] = QStringLiteral("已交");
        expected[QStringLiteral("jfrq")] = QDate::currentDate().toString(Qt::ISODate);
        expected[QStringLiteral("jkr")] = QStringLiteral("李四");
        const Row after = storedRow(d.db, c);
        // The late fee is 0 however the database writes a number.
        QCOMPARE(after.value(QStringLiteral("znj")).toDouble(), 0.0);
        QVERIFY(after.value(QStringLiteral("znj")) != QStringLiteral("<Null>"));
        expected[QStringLiteral("znj")] = after.value(QStringLiteral("znj"));
        QCOMPARE(after, expected);
    }
};

QTEST_MAIN(TestEarlierDayEdit)
#include "tst_earlierdayedit.moc"
