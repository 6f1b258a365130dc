// Editing a record in every data window, on both databases.
//
// An edit starts from the record as stored: what another desk saved since
// the window showed the record shows in the boxes and the grid row at 修改,
// before the user types, and is kept by the save; a record gone is refused
// at 修改; after a refused save, 取消 shows the record as stored. A save
// writes every box as the window shows it, for a
// record entered on an earlier day with blank or Null dates and times too,
// and a change another desk saved after 修改 is still refused. A record
// alone on its tab is offered for editing and deleting once clicked.

#include "shell/datawindow.h"
#include "shell/helpers/levels.h"
#include "support/deskdriver.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/tabcontrol.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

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
    // A text column another desk changes, and the box that shows it.
    QString otherBox;
    QString otherColumn;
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
         "fc_zy", "id", "txtDLWZ", "dlwz",
         "txtKFS", "kfs"},
        {"fczy", {{1, "FG2"}}, {kBuilding, kRoom}, "fc_cc", "id", "txtBZ", "bz",
         "cmbZLZK", "zlzk"},
        {"khxx", {{0, "FG1"}}, {kCustomer}, "kg_kh", "id", "txtLXR", "lxr",
         "txtDH", "dh"},
        {"khxx", {{1, "FG2"}},
         {kBuilding, kRoom, kCustomer, "insert into kg_zl (id,kssj,qx,khid,fjid) values (1,'2020-03-05',12,1,1)"},
         "kg_zl", "id", "txtJBR", "jbr",
         "txtKHDB", "khdb"},
        {"khxx", {{2, "FG3"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into yan_list (ID,Owner,Location,RoomNum,UseType) values (1,'华泰贸易','东方大厦','A101','租赁')"},
         "yan_list", "ID", "Text5", "Qiangmian",
         "Text6", "ChuangB"},
        {"sfgl", {{0, "GD1"}}, {kFeeItem}, "SF_SX", "ID", "txtBZ", "BZ",
         "TXTxmsm", "XMSM"},
        {"sfgl", {{1, "GD2"}}, {kCustomer, kFeeItem, unpaidFee()}, "SF_ST", "ID", "txtBZ1", "BZ",
         "TXTjkr", "JKR"},
        {"khfw", {{0, "FG_ZXSQ"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into kf_zx (id,sqbh,fhid,khid,xm,sqrq) values (1,'ZX-000001',1,1,'吊顶','2020-03-01')"},
         "kf_zx", "id", "txtGCSP", "gcsp",
         "txtZXXM", "xm"},
        {"khfw", {{0, "FG_ZXSQ"}, {1, "FG_ZXYS"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into kf_zx (id,sqbh,fhid,khid,xm,sqrq) values (1,'ZX-000001',1,1,'吊顶','2020-03-01')",
          "insert into kf_ys (id,yssj,xzid,ysxm) values (1,'2020-03-10',1,'吊顶')"},
         "kf_ys", "id", "txtYSJG", "ysjg",
         "txtYSXM", "ysxm"},
        {"khfw", {{2, "FG_WT"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into wt_fw (ID,Company_name,Room_ID,Service_content,Capture_man) values "
          "(1,'华泰贸易','A101','修空调','李明')"},
         "wt_fw", "ID", "Inform_department", "Inform_department",
         "Service_content", "Service_content"},
        {"khfw", {{3, "FG_FWPG"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into kf_pg (id,fwbh,fhid,khid,xm,jdrq) values (1,'PG-000001',1,1,'换灯管','2020-03-01')"},
         "kf_pg", "id", "txtPGBZ", "bz",
         "txtWXXM_PG", "xm"},
        {"khfw", {{4, "FG_TSDJ"}},
         {kCustomer, "insert into kf_wz (id,gh,khid,tsrq,tsnr) values (1,'TS-000001',1,'2020-03-01','噪音')"},
         "kf_wz", "id", "txtTSBZ", "bz",
         "txtTSNR_DJ", "tsnr"},
        {"khfw", {{4, "FG_TSDJ"}, {5, "FG_TSCL"}},
         {kCustomer, "insert into kf_wz (id,gh,khid,tsrq,tsnr) values (1,'TS-000001',1,'2020-03-01','噪音')"},
         "kf_wz", "id", "txtCLBZ", "clbz",
         "txtCLBM_CL", "clbm"},
        {"wdzl", {{0, "GD1"}},
         {"insert into wd_wd (ID,wdbh,wdlx,wjzt,wjm) values (1,'WD001','通知','放假安排','notice.doc')",
          "insert into wd_wd (ID,wdbh,wdlx,wjzt,wjm) values (2,'WD002','通知','值班安排','duty.doc')"},
         "wd_wd", "ID", "txtBZ", "bz",
         "TXTwjzt", "wjzt"},
        {"gcsb", {{0, "GD1"}}, {kAsset}, "gs_sb", "id", "txtbz", "bz",
         "txtsbmc", "sbmc"},
        {"gcsb", {{1, "GD2"}},
         {kAsset, "insert into gs_bj (id,zcbh,bydw,fzr) values (1,'ZC001','维保公司','张工')"},
         "gs_bj", "id", "txtbz1", "bz",
         "txtfzr", "fzr"},
        {"gcsb", {{2, "GD3"}},
         {kAsset, "insert into gs_br (id,zcbh,bydw,byr) values (1,'ZC001','维保公司','小李')"},
         "gs_br", "id", "txtbz2", "bz",
         "txtbyr2", "byr"},
        {"gcsb", {{3, "GD4"}}, {kRequest}, "gs_ws", "id", "txtbz3", "bz",
         "txtsqr", "sqr"},
        {"gcsb", {{4, "GD5"}}, {kRequest, "insert into gs_wr (id,wxsqdh) values (1,'SQ001')"}, "gs_wr", "id",
         "txtbz4", "bz",
         "txtwxfzr", "wxfzr"},
        {"hjgl", {{0, "FG1"}}, {"insert into bh_bj (id,bjmc,bjrq) values (1,'大堂','2020-03-05')",
                                    "insert into bh_bj (id,bjmc) values (0,'车库')"}, "bh_bj", "id",
         "txtBZ_BJ", "bz",
         "txtFZR_BJ", "fzr"},
        {"hjgl", {{1, "FG2"}}, {"insert into bh_lh (id,mc,qy,zzrq) values (1,'月季','花园','2020-03-05')",
                                    "insert into bh_lh (id,mc,qy) values (0,'松树','门口')"}, "bh_lh", "id",
         "txtBZ_LH", "bz",
         "txtFZR_LH", "fzr"},
        {"hjgl", {{2, "FG3"}},
         {kBuilding, kRoom, kCustomer, kLease,
          "insert into qj_fw (Q_ID,Company_name,Room_ID,Service_content,Start_date,End_date,Months,Per_price,"
          "Total_price,Underwrite_date) values (1,'华泰贸易','A101','大堂保洁','2020-03-01','2021-02-28','12','350',"
          "'4200','2020-02-25')",
          "insert into qj_fw (Q_ID,Company_name,Service_content) values (2,'星河科技','外墙清洗')"},
         "qj_fw", "Q_ID", "capture_man", "Capture_man",
         "service_content", "Service_content"},
        {"baxf", {{0, "FG_DB"}},
         {"insert into ba_db (id,xm,dbwz,dbrq,qssj,zzsj,sjsj) values (1,'张三','大门','2020-03-05',null,'8:05','')"},
         "ba_db", "id", "txtDBBZ", "bz",
         "txtDBWZ", "dbwz"},
        {"baxf", {{1, "FG_TC"}},
         {kCustomer,
          "insert into ba_tc (id,Company_name,CP_num,CP_total_nums,Start_date,End_date,Months,Unit_price,Total_price,"
          "Underwrite_date) values (1,'华泰贸易','P01','1','2020-03-01','2021-02-28','12','300','3600','2020-02-25')"},
         "ba_tc", "id", "Capture_man", "Capture_man",
         "CP_num", "CP_num"},
        {"baxf", {{2, "FG_XF"}},
         {"insert into ba_xf (id,sjrq,sjsj,sjlx,xxdz,jlr) values (1,'2020-03-05','8:05','火警','三楼','小王')"}, "ba_xf", "id",
         "txtXFBZ", "bz",
         "txtXXDZ", "xxdz"},
        {"xzrs", {{0, "GD1"}}, {kEmployee}, "rs_yg", "id", "TXTBZ", "bz",
         "TXTZW", "zw"},
        {"xzrs", {{1, "GD2"}}, {kEmployee, "insert into rs_px (ID,GH,PXNR,PXFY) values (1,'001','消防','0')"}, "rs_px", "ID",
         "txtBZ1", "BZ",
         "txtPXNR", "PXNR"},
        {"xzrs", {{2, "GD3"}}, {kEmployee, "insert into rs_gb (ID,GH) values (1,'001')"}, "rs_gb", "ID", "txtBZ2",
         "BZ",
         "txtXZW", "XZW"},
    };
}

// What the window shows on a tab page: each named box's text (a list's,
// a picker's as displayed), each check box's and option's state.
Row shownBoxes(const QWidget *page)
{
    Row out;
    const QList<QWidget *> widgets = page->findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (auto *e = qobject_cast<const QLineEdit *>(w))
            out.insert(name, e->text());
        else if (auto *c = qobject_cast<const QComboBox *>(w))
            out.insert(name, c->currentText());
        else if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
            out.insert(name, t->toPlainText());
        else if (auto *d = qobject_cast<const QDateTimeEdit *>(w))
            out.insert(name, d->text());
        else if (auto *sb = qobject_cast<const QSpinBox *>(w))
            out.insert(name, QString::number(sb->value()));
        else if (auto *b = qobject_cast<const QAbstractButton *>(w); b && b->isCheckable())
            out.insert(name, b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return out;
}

// The cells of a grid row, in column order.
QStringList rowCells(const platform::Grid *grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->Cols(); ++c)
        cells << grid->CellAt(row, c);
    return cells;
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
    QString text(const QString &box) const
    {
        QWidget *w = child<QWidget>(box);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        if (auto *t = qobject_cast<QPlainTextEdit *>(w))
            return t->toPlainText();
        return QString();
    }
    // The window closed and opened again from its menu: everything it
    // shows read anew from the database.
    void reopen(const Case &c)
    {
        press(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        main->menuItem(c.item)->trigger();
        w = qobject_cast<DataWindow *>(main->openWindow(c.item));
        QVERIFY(w);
    }
    // The record's grid and tab page.
    platform::Grid *grid(const Case &c) const { return child<platform::Grid>(c.path.last().grid); }
    QWidget *page(const Case &c) const { return grid(c)->parentWidget(); }
    QStringList currentRow(const Case &c) const { return rowCells(grid(c), grid(c)->CurrentRow()); }
    // The record shown, as a user chooses it: on its tab, its grid row (the
    // first row, or the one showing `marker`).
    void showRecord(const Case &c, const QString &marker = {})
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
            auto *g = child<platform::Grid>(s.grid);
            int row = 1;
            if (!marker.isEmpty() && s.grid == c.path.last().grid) {
                row = 0;
                for (int r = 1; r < g->RowCount() && row == 0; ++r)
                    if (rowCells(g, r).contains(marker))
                        row = r;
                QVERIFY2(row > 0, qPrintable(marker));
            }
            testsupport::clickGridRow(g, row);
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(Case)

class TestEarlierDayEdit : public QObject {
    Q_OBJECT

    // After a save, the window opened again on the record shows what the
    // boxes showed when it was saved: the save wrote every box as it
    // showed it, nothing kept from before. (A number box left blank is
    // stored as 0, which the window then shows.)
    static void storedAsShown(Desk &d, const Case &c, const Row &shownAtSave, const QString &marker)
    {
        d.reopen(c);
        d.showRecord(c, marker);
        Row shown = shownBoxes(d.page(c));
        for (auto it = shown.begin(); it != shown.end(); ++it)
            if (it.value() == u"0" && shownAtSave.value(it.key()).isEmpty())
                it.value().clear();
        QCOMPARE(shown, shownAtSave);
    }

private slots:
    // Every tab of every window: a record whose dates lie on an earlier day
    // and whose optional columns, dates and times among them, are blank or
    // Null is edited in one box and saved. The edited column holds what was
    // typed, and every other box is stored as it showed. When another desk
    // changed the record after the edit began, the save is refused and the
    // other desk's change stands, nothing else written.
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
        const Row shownAtSave = shownBoxes(d.page(c));
        d.boxes.clear();
        d.press(5);

        if (otherDesk) {
            QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, kRowVanished}));
            QCOMPARE(d.buttons(), testsupport::kEditing);
            Row expected = before;
            expected[c.column.toLower()] = QStringLiteral("他人");
            QCOMPARE(storedRow(d.db, c), expected);
            return;
        }
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QVERIFY(!d.buttons().contains(5));
        QCOMPARE(storedRow(d.db, c).value(c.column.toLower()), QStringLiteral("改过"));
        storedAsShown(d, c, shownAtSave, QStringLiteral("改过"));
    }

    // Every tab of every window, the edit starting from the record as
    // stored:
    // - another desk changed the record after this desk showed it: at 修改
    //   the box and the grid row show the other desk's value before the
    //   user types, and a save of another box keeps both changes;
    // - another desk deleted it: 修改 is refused, the window stays in view;
    // - another desk changed it after 修改: the save is refused, and 取消
    //   shows the record as stored.
    void editStartsFromStored_data()
    {
        QTest::addColumn<Case>("c");
        QTest::addColumn<QString>("race");
        for (const Case &c : cases())
            for (const char *race : {"changed before", "deleted before", "changed after"})
                QTest::addRow("%s %s %s", qPrintable(c.item), qPrintable(c.table), race) << c << QString::fromLatin1(race);
    }
    void editStartsFromStored()
    {
        QFETCH(Case, c);
        QFETCH(QString, race);
        Desk d(c);
        d.showRecord(c);
        const Row before = storedRow(d.db, c);
        const QString other = QStringLiteral("他人");
        const QString changeOther =
            QStringLiteral("update %1 set %2='%3' where %4=1").arg(c.table, c.otherColumn, other, c.idColumn);
        QVERIFY(d.text(c.otherBox) != other);
        QVERIFY(!d.currentRow(c).contains(other));
        const QList<int> viewButtons = d.buttons();
        d.boxes.clear();

        if (race == u"deleted before") {
            const QStringList row = d.currentRow(c);
            const Row shown = shownBoxes(d.page(c));
            d.db.exec(QStringLiteral("delete from %1 where %2=1").arg(c.table, c.idColumn));
            d.press(2);
            QCOMPARE(d.boxes.texts(), QStringList{kRowVanished});
            QCOMPARE(d.buttons(), viewButtons);
            QCOMPARE(d.currentRow(c), row);
            QCOMPARE(shownBoxes(d.page(c)), shown);
            return;
        }

        if (race == u"changed before") {
            d.db.exec(changeOther);
            d.press(2);
            QCOMPARE(d.boxes.texts(), QStringList());
            QCOMPARE(d.buttons(), testsupport::kEditing);
            // Before the user types.
            QCOMPARE(d.text(c.otherBox), other);
            QVERIFY2(d.currentRow(c).contains(other), qPrintable(d.currentRow(c).join(u'|')));
            testsupport::retype(d.child<QWidget>(c.box), QStringLiteral("改过"));
            d.press(5);
            QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
            const Row after = storedRow(d.db, c);
            QCOMPARE(after.value(c.otherColumn.toLower()), other);
            QCOMPARE(after.value(c.column.toLower()), QStringLiteral("改过"));
            QVERIFY(d.currentRow(c).contains(other));
            QVERIFY(d.currentRow(c).contains(QStringLiteral("改过")));
            return;
        }

        // Changed after 修改: refused; 取消 shows the record as stored; the
        // next edit starts from it and is saved.
        d.press(2);
        testsupport::retype(d.child<QWidget>(c.box), QStringLiteral("改过"));
        d.db.exec(changeOther);
        d.press(5);
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, kRowVanished}));
        QCOMPARE(d.buttons(), testsupport::kEditing);
        d.press(6);
        QCOMPARE(d.buttons(), viewButtons);
        QCOMPARE(d.text(c.otherBox), other);
        QVERIFY2(d.currentRow(c).contains(other), qPrintable(d.currentRow(c).join(u'|')));
        QVERIFY(d.text(c.box) != QStringLiteral("改过"));
        Row expected = before;
        expected[c.otherColumn.toLower()] = other;
        QCOMPARE(storedRow(d.db, c), expected);

        d.boxes.clear();
        d.press(2);
        QCOMPARE(d.text(c.otherBox), other);
        testsupport::retype(d.child<QWidget>(c.box), QStringLiteral("改过"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(storedRow(d.db, c).value(c.otherColumn.toLower()), other);
        QCOMPARE(storedRow(d.db, c).value(c.column.toLower()), QStringLiteral("改过"));
    }

    // Every tab of every window: its record alone in its table, another tab
    // empty where the window has one. Reached as a user reaches it from the
    // tab the window opens on, the record, the row current since it was
    // shown, is clicked: that offers edit and delete, whatever an empty
    // tab's first display did to them. The edit is saved, and the delete
    // takes the record from the table and the grid.
    void clickOnTheOnlyRecord_data()
    {
        QTest::addColumn<Case>("c");
        for (const Case &c : cases())
            QTest::addRow("%s %s", qPrintable(c.item), qPrintable(c.table)) << c;
    }
    void clickOnTheOnlyRecord()
    {
        QFETCH(Case, c);
        Desk d(c, {QStringLiteral("delete from %1 where %2<>1").arg(c.table, c.idColumn)});
        auto *tabs = d.w->findChild<platform::TabControl *>();
        for (const Step &s : c.path) {
            if (tabs && tabs->Tab() != s.tab)
                testsupport::clickTab(tabs, s.tab);
            if (s.grid.isEmpty())
                continue;
            auto *g = d.child<platform::Grid>(s.grid);
            QCOMPARE(g->RowCount(), 2);
            testsupport::clickGridRow(g, 1);
        }
        // The handling of a complaint lives in the complaint's own row: its
        // tab offers edit only, never delete.
        const bool deletable = c.path.last().grid != u"FG_TSCL";
        const QList<int> offered = d.buttons();
        QString shown;
        for (int b : offered)
            shown += QString::number(b) + u' ';
        QVERIFY2(offered.contains(2) && offered.contains(3) == deletable && !offered.contains(5), qPrintable(shown));

        d.press(2);
        testsupport::retype(d.child<QWidget>(c.box), QStringLiteral("改过"));
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(storedRow(d.db, c).value(c.column.toLower()), QStringLiteral("改过"));
        QVERIFY(d.currentRow(c).contains(QStringLiteral("改过")));

        if (!deletable)
            return;
        d.boxes.clear();
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{testsupport::kDeleteQuestion});
        QVERIFY(storedRow(d.db, c).isEmpty());
        for (int r = 1; r < d.grid(c)->RowCount(); ++r)
            QVERIFY(!rowCells(d.grid(c), r).contains(QStringLiteral("改过")));
        // A dependent tab's grid keeps the row of the record its parent tab shows.
        if (c.path.size() == 1)
            QCOMPARE(d.grid(c)->RowCount(), 1);
    }

    // The handling of a complaint stores both dates as its pickers show
    // them: left as shown (today, for a complaint not handled yet), or the
    // day the calendar shows taken from it.
    void handledComplaintStoresDates_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::newRow("left as shown") << false;
        QTest::newRow("picked from the calendar") << true;
    }
    void handledComplaintStoresDates()
    {
        QFETCH(bool, picked);
        const Case c = cases().at(12);
        QCOMPARE(c.box, QStringLiteral("txtCLBZ"));
        Desk d(c);
        d.showRecord(c);
        const Row before = storedRow(d.db, c);
        QCOMPARE(before.value(QStringLiteral("clrq")), QStringLiteral("<Null>"));
        QCOMPARE(before.value(QStringLiteral("hfrq")), QStringLiteral("<Null>"));

        d.press(2);
        auto *handled = d.child<QDateEdit>(QStringLiteral("dtCLRQ_CL"));
        QCOMPARE(handled->date(), QDate::currentDate());
        QCOMPARE(d.child<QDateEdit>(QStringLiteral("dtHFRQ_CL"))->date(), QDate::currentDate());
        if (picked) {
            // Open the calendar on its button, take the day shown with Enter.
            QTest::mouseClick(handled, Qt::LeftButton, {}, QPoint(handled->width() - 6, handled->height() / 2));
            QCalendarWidget *calendar = handled->calendarWidget();
            QTRY_VERIFY(calendar->isVisible());
            auto *days = calendar->findChild<QTableView *>();
            QVERIFY(days);
            QTest::keyClick(days, Qt::Key_Return);
            QTRY_VERIFY(!calendar->isVisible());
            QCOMPARE(handled->date(), QDate::currentDate());
        }
        testsupport::retype(d.child<QWidget>(QStringLiteral("txtCLBM_CL")), QStringLiteral("工程部"));
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});

        Row expected = before;
        expected[QStringLiteral("clbm")] = QStringLiteral("工程部");
        expected[QStringLiteral("clrq")] = QDate::currentDate().toString(Qt::ISODate);
        expected[QStringLiteral("hfrq")] = QDate::currentDate().toString(Qt::ISODate);
        // The handling's other boxes were empty and are stored so.
        for (const char *column : {"clr", "cljg", "hfr", "hffs", "myd", "zgyj", "clbz"})
            expected[QLatin1String(column)] = QString();
        QCOMPARE(storedRow(d.db, c), expected);
    }

    // A time stored as Null shows a time of its own; stepped Up then Down,
    // or typed as shown, it stores what it shows.
    void steppedPickerStoresWhatItShows_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("stepped up and down") << false;
        QTest::newRow("typed as shown") << true;
    }
    void steppedPickerStoresWhatItShows()
    {
        QFETCH(bool, typed);
        const Case c = cases().at(22);
        QCOMPARE(c.table, QStringLiteral("ba_db"));
        Desk d(c);
        d.showRecord(c);
        QCOMPARE(storedRow(d.db, c).value(QStringLiteral("qssj")), QStringLiteral("<Null>"));

        d.press(2);
        auto *picker = d.child<QTimeEdit>(QStringLiteral("dtDBQSSJ"));
        const QString shown = picker->time().toString(QStringLiteral("hh:mm"));
        picker->setFocus();
        if (typed) {
            // Its hour typed again as it shows.
            QTest::keyClick(picker, Qt::Key_Home);
            QTest::keyClicks(picker, shown.left(2));
        } else {
            QTest::keyClick(picker, Qt::Key_Up);
            QTest::keyClick(picker, Qt::Key_Down);
        }
        QCOMPARE(picker->time().toString(QStringLiteral("hh:mm")), shown);
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(storedRow(d.db, c).value(QStringLiteral("qssj")), shown);
    }

    // An unpaid fee entered on an earlier day is paid today: chosen "已交"
    // from the keyboard or with the mouse, a payer typed, saved. The record
    // holds today's payment date, no late fee before its deadline and the
    // payer, and every other box as the window showed it.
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
        const Row shownAtSave = shownBoxes(d.page(c));
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QVERIFY(!d.buttons().contains(5));

        const Row after = storedRow(d.db, c);
        QCOMPARE(after.value(QStringLiteral("jfqk")), QStringLiteral("已交"));
        QCOMPARE(after.value(QStringLiteral("jfrq")), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(after.value(QStringLiteral("jkr")), QStringLiteral("李四"));
        // The late fee is 0 however the database writes a number.
        QCOMPARE(after.value(QStringLiteral("znj")).toDouble(), 0.0);
        QVERIFY(after.value(QStringLiteral("znj")) != QStringLiteral("<Null>"));
        storedAsShown(d, c, shownAtSave, QStringLiteral("李四"));
    }
};

QTEST_MAIN(TestEarlierDayEdit)
#include "tst_earlierdayedit.moc"
