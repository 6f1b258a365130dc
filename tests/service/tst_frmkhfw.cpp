// The customer-service window driven as a clerk drives it: opened from the
// main window, its six tabs by level, each record kind's cycle, the
// acceptance with its fee lines, document numbers, the checks' messages,
// tab switching and the look-ups, on a real database.

#include "service/frmKHFW.h"
#include "shell/frmMainten.h"
#include "shell/helpers/module1.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/paste.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <memory>

using namespace pelora;
using platform::Grid;
using testsupport::MsgBoxRecorder;
using testsupport::ProgramRecorder;
using testsupport::TestDatabase;
using testsupport::choose;
using testsupport::kDeleteQuestion;
using testsupport::kEditing;
using testsupport::kModifyQuestion;
using testsupport::kReadOnly;
using testsupport::kViewNoRows;
using testsupport::kViewRows;
using testsupport::retype;
using testsupport::typeText;

namespace {

const QString kClerk = QStringLiteral("客服员");
const QString kHuatai = QStringLiteral("华泰贸易有限公司");
const QString kXinghe = QStringLiteral("星河科技");
const QString kBeifang = QStringLiteral("北方物流");

// Two buildings, three rooms, three customers; 华泰 leases A101, 星河 B201.
// Application 1 (华泰, A101) has no acceptance; application 2 (星河, B201)
// has acceptance 1 with two fee lines. One commissioned service (星河), one
// dispatch order, one complaint (华泰), and the complaint value lists.
void standardData(const TestDatabase &db)
{
    db.exec(QStringLiteral("insert into fc_zy (id,dlmc) values (1,'东方大厦'),(2,'西湖大楼')"));
    db.exec(QStringLiteral("insert into fc_cc (id,dlmc,fjh) values (1,'东方大厦','A101'),(2,'东方大厦','A102'),(3,'西湖大楼','B201')"));
    db.exec(QStringLiteral("insert into kg_kh (id,zwmc,lxr,dh) values (1,?,'王强','60001'),(2,?,'李明','60002'),(3,?,'赵刚','60003')"),
            {kHuatai, kXinghe, kBeifang});
    db.exec(QStringLiteral("insert into kg_zl (id,kssj,khid,fjid) values (1,'2003-05-07',1,1),(2,'2003-05-07',2,3)"));
    db.exec(QStringLiteral("insert into kf_zx (id,sqbh,fhid,khid,xm,ksrq,wcrq,sqrq,gcsp,gcyj,wysp,wyyj) values "
                           "(1,'ZX-000001',1,1,'吊顶','2024-03-02','2024-03-20','2024-03-01','张工','同意','刘经理','同意'),"
                           "(2,'ZX-000002',3,2,'刷墙','2024-04-02','2024-04-20','2024-04-01','张工','','刘经理','')"));
    db.exec(QStringLiteral("insert into kf_ys (id,yssj,xzid,ysxm,ysjg,bz) values (1,'2024-04-21',2,'刷墙','合格','')"));
    db.exec(QStringLiteral("insert into kf_sf (id,xzid,fymc,je) values (2,1,'垃圾清运',80.5),(1,1,'押金',500)"));
    db.exec(QStringLiteral("insert into wt_fw (ID,Company_name,Room_ID,Service_content,Plight_time,Finish_date,"
                           "Inform_department,Inform_date,Unit_price,Total_price,Capture_date,Late_fee,Capture_man) "
                           "values (1,?,'B201','修空调','2024-05-01','2024-05-03','工程部','2024-04-30',100,200,'2024-05-04',null,'李明')"),
            {kXinghe});
    db.exec(QStringLiteral("insert into kf_pg (id,fwbh,fhid,khid,xm,ksrq,wcrq,jdrq,wxr,jlr,wlf,fwf,wlmc,yhys,bz) values "
                           "(1,'PG-000001',2,3,'换灯管','2024-06-02','2024-06-03','2024-06-01','小陈','小王',12.5,30,'灯管','满意','')"));
    db.exec(QStringLiteral("insert into kf_wz (id,gh,khid,tsrq,tsfs,tslx,tsbm,tsnr,jbr,bz) values "
                           "(1,'TS-000001',1,'2024-07-01','电话','噪音','工程部','夜间施工','小王','')"));
    db.exec(QStringLiteral("insert into csz (id,csz) values (11,'电话'),(11,'来访'),(12,'噪音'),(12,'卫生')"));
}

// A signed-in clerk, the main window, and the customer-service window
// opened from it.
struct Desk : testsupport::WindowDesk<frmKHFW> {
    explicit Desk(const testsupport::Levels &levels = {{5, 2}, {7, 2}, {8, 2}, {10, 2}},
                  const testsupport::Prepare &prepare = standardData)
        : WindowDesk({QStringLiteral("khfw"), kClerk, levels, prepare, {1100, 860}, true})
    {
    }

    void clickTab(int tab)
    {
        testsupport::clickTab(w->KFTab_T, tab);
        QCOMPARE(w->KFTab_T->Tab(), tab);
    }
    void clickRow(Grid *g, int row) { testsupport::clickGridRow(g, row); }
    QStringList column(Grid *g, int col) const { return testsupport::gridColumn(g, col); }
    int count(const QString &table, const QString &where = QString(), const QVariantList &params = {}) const
    {
        return db.scalar(QStringLiteral("select count(*) from ") + table + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                         params).toInt();
    }
    QString text(const QString &sql, const QVariantList &params = {}) const
    {
        return db.scalar(sql, params).toString().trimmed();
    }
    // Types into a cell of the fee-line grid and leaves the cell.
    void typeCell(int row, int col, const QString &value)
    {
        Grid *g = w->FG_FY;
        g->setCurrentRow(row);
        g->setCurrentCol(col);
        g->setFocus();
        for (const QChar c : value)
            typeText(QApplication::focusWidget(), QString(c));
        g->setCurrentCol(col == 1 ? 2 : 1);
    }
    // The right button on the fee-line grid and, when offered, a command.
    void rightClickLines()
    {
        Grid *g = w->FG_FY;
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, QPoint(g->viewport()->width() / 2, g->viewport()->height() - 4));
    }
    void addLine(const QString &name, const QString &amount)
    {
        rightClickLines();
        QVERIFY(w->mnuLines->isVisible());
        QTest::mouseClick(w->mnuLines, Qt::LeftButton, {}, w->mnuLines->actionGeometry(w->mnuAddLine).center());
        const int line = w->FG_FY->RowCount() - 1;
        if (!name.isEmpty())
            typeCell(line, 1, name);
        if (!amount.isEmpty())
            typeCell(line, 2, amount);
    }
    QStringList gridLines() const
    {
        QStringList out;
        for (int r = 1; r < w->FG_FY->RowCount(); ++r)
            out << w->FG_FY->CellAt(r, 1) + u'=' + w->FG_FY->CellAt(r, 2);
        return out;
    }
    QStringList storedLines(int acceptance) const
    {
        platform::ado::Connection cn;
        cn.Open(db.connectionString());
        platform::ado::Recordset rs;
        rs.Open(QStringLiteral("select id, fymc, je from kf_sf where xzid=? order by id"), cn, platform::ado::adOpenKeyset,
                platform::ado::adLockReadOnly, -1, {acceptance});
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.cell(r, 0).toString() + u':' + rs.cell(r, 1).toString() + u'='
                       + QString::number(rs.cell(r, 2).toDouble());
        return out;
    }
    QWidget *focusField() const
    {
        QWidget *f = QApplication::focusWidget();
        if (f && qobject_cast<QComboBox *>(f->parentWidget()))
            return f->parentWidget();
        return f;
    }
    // Enters tab 1 from tab 0 on the application of the given row.
    void acceptanceOf(int applicationRow)
    {
        clickTab(0);
        clickRow(w->FG_ZXSQ, applicationRow);
        clickTab(1);
    }
};

QString repeat(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

class TstFrmKHFW : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The window opens with the four record grids and the lists filled and
    // each tab's first record shown.
    void opensWithItsGridsAndLists()
    {
        Desk d;
        frmKHFW *w = d.w;
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("客户服务"));
        QCOMPARE(w->KFTab_T->Tab(), 0);
        QCOMPARE(d.column(w->FG_ZXSQ, 1), (QStringList{"ZX-000001", "ZX-000002"}));
        QCOMPARE(w->FG_ZXSQ->CellAt(1, 2), QStringLiteral("东方大厦"));
        QCOMPARE(w->FG_ZXSQ->CellAt(1, 5), QStringLiteral("王强"));
        QCOMPARE(w->FG_ZXSQ->CellAt(1, 15), QStringLiteral("1"));
        QCOMPARE(d.column(w->FG_WT, 1), QStringList{kXinghe});
        QCOMPARE(d.column(w->FG_FWPG, 4), QStringList{kBeifang});
        QCOMPARE(d.column(w->FG_TSDJ, 3), QStringList{QStringLiteral("王强")});
        QCOMPARE(w->txtSQDH->text(), QStringLiteral("ZX-000001"));
        QCOMPARE(w->dtKSSJ->date(), QDate(2024, 3, 2));
        QCOMPARE(w->txtPGDH->text(), QStringLiteral("PG-000001"));
        QCOMPARE(w->cmbTSFS_DJ->count(), 2);
        QCOMPARE(w->cmbDLMC->count(), 2);
        QCOMPARE(w->txtFJH->count(), 0);
        QCOMPARE(w->Room_id->count(), 3);
        QCOMPARE(w->Combo1->count(), 3);
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!w->Toolbar1->Buttons(8).Enabled());
        QVERIFY(!w->txtZXXM->isEnabled());
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // The tabs follow the levels of codes 5, 10, 7 and 8: level 0 hides,
    // level 1 leaves the tab read-only; the first visible tab is current.
    void levels_data()
    {
        QTest::addColumn<int>("code5");
        QTest::addColumn<int>("code10");
        QTest::addColumn<int>("code7");
        QTest::addColumn<int>("code8");
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("buttons");
        const QList<int> all{0, 1, 2, 3, 4, 5};
        QTest::newRow("all read-write") << 2 << 2 << 2 << 2 << all << 0 << kViewRows;
        QTest::newRow("applications read-only") << 1 << 2 << 2 << 2 << all << 0 << kReadOnly;
        QTest::newRow("no applications") << 0 << 2 << 2 << 2 << QList<int>{2, 3, 4, 5} << 2 << kViewRows;
        QTest::newRow("no applications, services read-only") << 0 << 1 << 2 << 2 << QList<int>{2, 3, 4, 5} << 2 << kReadOnly;
        QTest::newRow("dispatches only, read-only") << 0 << 0 << 1 << 0 << QList<int>{3} << 3 << kReadOnly;
        QTest::newRow("complaints only") << 0 << 0 << 0 << 2 << QList<int>{4, 5} << 4 << kViewRows;
        QTest::newRow("no complaints") << 2 << 2 << 2 << 0 << QList<int>{0, 1, 2, 3} << 0 << kViewRows;
    }
    void levels()
    {
        QFETCH(int, code5);
        QFETCH(int, code10);
        QFETCH(int, code7);
        QFETCH(int, code8);
        QFETCH(QList<int>, visible);
        QFETCH(int, current);
        QFETCH(QList<int>, buttons);
        Desk d({{5, code5}, {10, code10}, {7, code7}, {8, code8}, {6, 2}, {9, 2}});
        QVERIFY(d.w);
        QList<int> shown;
        for (int t = 0; t < 6; ++t)
            if (d.w->KFTab_T->TabVisible(t))
                shown << t;
        QCOMPARE(shown, visible);
        QCOMPARE(d.w->KFTab_T->Tab(), current);
        QCOMPARE(d.buttons(), buttons);
    }

    // Without a level for any of the four codes the window does not open.
    void noLevelNoWindow()
    {
        Desk d({{6, 2}, {9, 2}, {1, 2}});
        QVERIFY(!d.w);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您没有进入客户服务模块的权限，对不起！")});
    }

    // Each record kind is added, shown, edited and deleted through the
    // toolbar; the stored row and the grid agree.
    void recordCycle_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("application") << 0;
        QTest::newRow("commissioned service") << 2;
        QTest::newRow("dispatch order") << 3;
        QTest::newRow("complaint") << 4;
    }
    void recordCycle()
    {
        QFETCH(int, tab);
        Desk d;
        frmKHFW *w = d.w;
        d.clickTab(tab);
        Grid *g = tab == 0 ? w->FG_ZXSQ : tab == 2 ? w->FG_WT : tab == 3 ? w->FG_FWPG : w->FG_TSDJ;
        const QString table = tab == 0 ? "kf_zx" : tab == 2 ? "wt_fw" : tab == 3 ? "kf_pg" : "kf_wz";
        const int rows = g->RowCount();
        d.press(1);
        QCOMPARE(d.buttons(), kEditing);
        for (int t = 0; t < 6; ++t)
            QCOMPARE(w->KFTab_T->TabSelectable(t), t == tab);
        switch (tab) {
        case 0:
            QCOMPARE(w->txtSQDH->text(), QStringLiteral("ZX-000003"));
            QCOMPARE(d.focusField(), w->cmbDLMC);
            choose(w->cmbDLMC, QStringLiteral("东方大厦"));
            QCOMPARE(w->txtFJH->count(), 2);
            choose(w->cmbQYMC, kHuatai);
            QCOMPARE(w->txtLXR->text(), QStringLiteral("王强"));
            QCOMPARE(w->txtFJH->currentText(), QStringLiteral("A101"));
            retype(w->txtZXXM, QStringLiteral("  铺地毯 "));
            break;
        case 2:
            typeText(w->company_name, kHuatai);
            choose(w->Room_id, QStringLiteral("A101"));
            QCOMPARE(w->company_name->currentText(), kHuatai);
            retype(w->Service_content, QStringLiteral("清洗地毯"));
            retype(w->Unit_price, QStringLiteral("12.5"));
            retype(w->Capture_man, QStringLiteral("王强"));
            break;
        case 3:
            QCOMPARE(w->txtPGDH->text(), QStringLiteral("PG-000002"));
            choose(w->cmbDLMC_PG, QStringLiteral("西湖大楼"));
            choose(w->txtFJH_PG, QStringLiteral("B201"));
            QCOMPARE(w->cmbKHMC_PG->currentText(), kXinghe);
            retype(w->txtWXXM_PG, QStringLiteral("修门锁"));
            break;
        case 4:
            QCOMPARE(w->txtDJH_DJ->text(), QStringLiteral("TS-000002"));
            choose(w->cmbKHMC_DJ, kXinghe);
            QCOMPARE(w->txtLXR_DJ->text(), QStringLiteral("李明"));
            choose(w->cmbTSFS_DJ, QStringLiteral("来访"));
            retype(w->txtTSNR_DJ, QStringLiteral("电梯故障"));
            break;
        }
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(g->RowCount(), rows + 1);
        QCOMPARE(g->CurrentRow(), g->RowCount() - 1);
        const int id = g->CellAt(g->CurrentRow(), tab == 0 ? 15 : tab == 2 ? 13 : tab == 3 ? 18 : 12).toInt();
        switch (tab) {
        case 0:
            QCOMPARE(d.text("select xm from kf_zx where id=?", {id}), QStringLiteral("铺地毯"));
            QCOMPARE(d.text("select sqbh from kf_zx where id=?", {id}), QStringLiteral("ZX-000003"));
            QCOMPARE(d.db.scalar("select fhid from kf_zx where id=?", {id}).toInt(), 1);
            QCOMPARE(d.db.scalar("select khid from kf_zx where id=?", {id}).toInt(), 1);
            QCOMPARE(g->CellAt(g->CurrentRow(), 7), QStringLiteral("铺地毯"));
            retype(w->txtGCSP, QStringLiteral("李工"));
            break;
        case 2:
            QCOMPARE(d.text("select Company_name from wt_fw where ID=?", {id}), kHuatai);
            QVERIFY(d.db.scalar("select Total_price from wt_fw where ID=?", {id}).isNull());
            QCOMPARE(d.db.scalar("select Unit_price from wt_fw where ID=?", {id}).toDouble(), 12.5);
            break;
        case 3:
            QCOMPARE(d.db.scalar("select wlf from kf_pg where id=?", {id}).toDouble(), 0.0);
            QCOMPARE(d.db.scalar("select khid from kf_pg where id=?", {id}).toInt(), 2);
            QCOMPARE(g->CellAt(g->CurrentRow(), 13), QString());
            break;
        case 4:
            QCOMPARE(d.text("select tsfs from kf_wz where id=?", {id}), QStringLiteral("来访"));
            QVERIFY(d.db.scalar("select clbm from kf_wz where id=?", {id}).isNull());
            break;
        }
        // An edit, confirmed, rewrites the row and the grid row.
        d.press(2);
        QCOMPARE(d.buttons(), kEditing);
        QLineEdit *edited = tab == 0 ? w->txtGCSP : tab == 2 ? w->Capture_man : tab == 3 ? w->txtWXY_PG : w->txtJLR_DJ;
        const QString column = tab == 0 ? "gcsp" : tab == 2 ? "Capture_man" : tab == 3 ? "wxr" : "jbr";
        retype(edited, QStringLiteral("新人"));
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text(QStringLiteral("select %1 from %2 where %3=?").arg(column, table, tab == 2 ? "ID" : "id"), {id}),
                 QStringLiteral("新人"));
        QCOMPARE(d.buttons(), kViewRows);
        // A delete, confirmed, removes the row; the record before is shown.
        d.boxes.clear();
        d.boxes.answer(platform::vbOK);
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count(table, tab == 2 ? "ID=?" : "id=?", {id}), 0);
        QCOMPARE(g->RowCount(), rows);
        QCOMPARE(g->CurrentRow(), rows - 1);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // Quotes, wildcards, a backslash and characters beyond the basic plane
    // (committed by an input method) are stored and shown as the free-text
    // filter leaves them.
    void oddTextStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("quote, wildcards, backslash") << "O'Neil 100%_a\\b" << QString() << "ONeil 100%_a\\b";
        QTest::newRow("emoji from an input method") << "漏水" << "😀👍" << "漏水😀👍";
    }
    void oddTextStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, committed);
        QFETCH(QString, stored);
        Desk d;
        frmKHFW *w = d.w;
        d.clickTab(4);
        d.press(1);
        choose(w->cmbKHMC_DJ, kXinghe);
        retype(w->txtTSNR_DJ, typed);
        if (!committed.isEmpty()) {
            QInputMethodEvent commit;
            commit.setCommitString(committed);
            QApplication::sendEvent(w->txtTSNR_DJ, &commit);
        }
        QCOMPARE(w->txtTSNR_DJ->text(), stored);
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        Grid *g = w->FG_TSDJ;
        const int id = g->CellAt(g->CurrentRow(), frmKHFW::kComplaintIdCol).toInt();
        QCOMPARE(d.text("select tsnr from kf_wz where id=?", {id}), stored);
        QCOMPARE(g->CellAt(g->CurrentRow(), 9), stored);
    }

    // Deleting the only record of a grid leaves its header row and the
    // fields cleared with the next number; add and cancel then offer add only.
    void deletingTheOnlyRecord()
    {
        Desk d;
        frmKHFW *w = d.w;
        d.clickTab(3);
        d.boxes.answer(platform::vbOK);
        d.press(3);
        QCOMPARE(w->FG_FWPG->RowCount(), 1);
        QCOMPARE(d.count("kf_pg"), 0);
        QCOMPARE(w->txtPGDH->text(), QStringLiteral("PG-000001"));
        QCOMPARE(w->txtWXXM_PG->text(), QString());
        QCOMPARE(d.buttons(), kViewNoRows);
        d.press(1);
        d.press(6);
        QCOMPARE(d.buttons(), kViewNoRows);
        QVERIFY(!w->txtWXXM_PG->isEnabled());
        // Declining the question deletes nothing.
        d.clickTab(4);
        d.boxes.answer(platform::vbCancel);
        d.press(3);
        QCOMPARE(d.count("kf_wz"), 1);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // An acceptance is added with its fee lines through the line commands,
    // written with them, edited with its lines renumbered, and deleted with
    // them.
    void acceptanceWithFeeLines()
    {
        Desk d;
        frmKHFW *w = d.w;
        d.acceptanceOf(1);
        QCOMPARE(w->txtSQDH_YS->text(), QStringLiteral("ZX-000001"));
        QCOMPARE(w->txtLXR_YS->text(), QStringLiteral("王强"));
        QCOMPARE(w->FG_ZXYS->RowCount(), 2);
        QCOMPARE(w->FG_ZXYS->CellAt(1, 1), QStringLiteral("ZX-000001"));
        QCOMPARE(w->FG_FY->RowCount(), 1);
        QCOMPARE(d.buttons(), (QList<int>{1, 10}));
        QVERIFY(!w->Toolbar1->Buttons(8).Visible());
        // View mode: the right button offers nothing.
        d.rightClickLines();
        QVERIFY(!w->mnuLines->isVisible());
        d.press(1);
        QCOMPARE(w->Grid_lock, qint16(0));
        QCOMPARE(w->FG_FY->EditingMode(), 2);
        retype(w->txtYSXM, QStringLiteral("吊顶验收"));
        d.addLine(QStringLiteral("押金"), QStringLiteral("300"));
        d.addLine(QStringLiteral("电费"), QStringLiteral("12.345"));
        d.addLine(QStringLiteral("水费"), QStringLiteral("8"));
        QCOMPARE(d.gridLines(), (QStringList{"押金=300", "电费=12.34", "水费=8"}));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const int id = w->FG_ZXYS->CellAt(1, 6).toInt();
        QVERIFY(id > 1);
        QCOMPARE(w->FG_ZXYS->RowCount(), 2);
        QCOMPARE(d.db.scalar("select xzid from kf_ys where id=?", {id}).toInt(), 1);
        QCOMPARE(d.storedLines(id), (QStringList{"1:押金=300", "2:电费=12.34", "3:水费=8"}));
        QCOMPARE(d.buttons(), (QList<int>{2, 3, 10}));
        // The edit renumbers the lines in grid order.
        d.press(2);
        w->FG_FY->setCurrentRow(1);
        d.boxes.answer(platform::vbOK);
        w->Delete_line();
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您确定要删除第1行吗?")});
        d.boxes.clear();
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.storedLines(id), (QStringList{"1:电费=12.34", "2:水费=8"}));
        // Back on tab 1 from tab 0 the stored lines show in line order.
        d.acceptanceOf(1);
        QCOMPARE(d.gridLines(), (QStringList{"电费=12.34", "水费=8"}));
        // The application is in use while its acceptance stands.
        d.clickTab(0);
        d.clickRow(w->FG_ZXSQ, 1);
        d.boxes.clear();
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("本申请信息已被验收信息使用，您可先删除其相应的验收信息！")});
        QCOMPARE(d.count("kf_zx", "id=1"), 1);
        // Deleting the acceptance takes its lines; the tab offers add again.
        d.clickTab(1);
        d.boxes.clear();
        d.boxes.answer(platform::vbOK);
        d.press(3);
        QCOMPARE(d.count("kf_ys", "id=?", {id}), 0);
        QCOMPARE(d.count("kf_sf", "xzid=?", {id}), 0);
        QCOMPARE(w->FG_FY->RowCount(), 1);
        QCOMPARE(d.buttons(), (QList<int>{1, 10}));
        // Another application's lines stay.
        QCOMPARE(d.storedLines(1), (QStringList{"1:押金=500", "2:垃圾清运=80.5"}));
    }

    // Cancelling the add or the edit of an acceptance shows its stored fee
    // lines again: none while the application has no acceptance.
    void cancelShowsStoredLines_data()
    {
        QTest::addColumn<int>("application");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("storedLines");
        QTest::newRow("add") << 1 << 1 << 0;
        QTest::newRow("edit") << 2 << 2 << 2;
    }
    void cancelShowsStoredLines()
    {
        QFETCH(int, application);
        QFETCH(int, button);
        QFETCH(int, storedLines);
        Desk d;
        frmKHFW *w = d.w;
        d.acceptanceOf(application);
        const QStringList stored = d.gridLines();
        QCOMPARE(stored.size(), storedLines);
        d.press(button);
        d.addLine(QStringLiteral("电费"), QStringLiteral("12"));
        d.addLine(QStringLiteral("水费"), QStringLiteral("3"));
        QCOMPARE(d.gridLines().size(), (button == 1 ? 0 : storedLines) + 2);
        d.press(6);
        QCOMPARE(d.gridLines(), stored);
        QCOMPARE(w->FG_FY->EditingMode(), 0);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.count("kf_sf"), 2);
    }

    // A fee line the database refuses leaves neither the acceptance nor any
    // line, on a new acceptance and on an edited one; the window stays in
    // its mode with the lines as typed.
    // The fee lines by keyboard alone: the line menu, an amount typed, a
    // cell edit ended by Esc without leaving the add, and Tab out of the grid.
    void feeLinesByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    }
    void feeLinesByKeyboard()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        Desk d;
        frmKHFW *w = d.w;
        d.acceptanceOf(1);
        // In view the menu stays shut.
        w->FG_FY->setFocus();
        QTest::keyClick(w->FG_FY, Qt::Key(key), mods);
        QVERIFY(!w->mnuLines->isVisible());

        d.press(1);
        w->FG_FY->setFocus();
        QTest::keyClick(w->FG_FY, Qt::Key(key), mods);
        QCOMPARE(QApplication::activePopupWidget(), w->mnuLines);
        QCOMPARE(w->mnuLines->activeAction(), w->mnuAddLine);
        // A screen reader finds the menu and its entries by name.
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(w->mnuLines);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QStringList entries;
        for (int i = 0; i < menu->childCount(); ++i)
            entries << menu->child(i)->text(QAccessible::Name);
        QCOMPARE(entries, (QStringList{"添加费用", "删除费用"}));
        QTest::keyClick(w->mnuLines, Qt::Key_Return);
        QVERIFY(!w->mnuLines->isVisible());
        QCOMPARE(w->FG_FY->RowCount(), 2);
        QCOMPARE(w->FG_FY->CurrentRow(), 1);

        // Esc in a cell edit ends the edit; the acceptance stays in its add.
        w->FG_FY->setCurrentCol(1);
        QTest::keyClick(w->FG_FY, 'a');
        QVERIFY(w->FG_FY->isAncestorOf(d.focus()));
        QTest::keyClick(d.focus(), Qt::Key_Escape);
        QVERIFY(d.w);
        QCOMPARE(d.focus(), w->FG_FY);
        QCOMPARE(w->FG_FY->CellAt(1, 1), QString());
        QCOMPARE(d.buttons(), kEditing);

        // Tab leaves the grid from a cell edit, keeping what was typed.
        w->FG_FY->setCurrentCol(2);
        QTest::keyClick(w->FG_FY, '9');
        QTest::keyClick(d.focus(), Qt::Key_Tab);
        QVERIFY(d.focus() != w->FG_FY && !w->FG_FY->isAncestorOf(d.focus()));
        QCOMPARE(w->FG_FY->CellAt(1, 2), QStringLiteral("9"));
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // Adding or editing by keyboard: the first open field takes the focus
    // and Tab walks the tab's open fields as they are laid out, then the
    // search criteria and the grid, passing the search picture while it is
    // off; in free text and amounts Enter moves on as Tab does.
    void keyboardWalk_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("walk");
        QTest::newRow("applications") << 0 << QStringList{"cmbDLMC", "txtFJH", "cmbQYMC", "txtZXXM", "dtSQRQ", "dtKSSJ",
                                                          "dtWCSJ", "txtWYSP", "txtWYYJ", "txtGCSP", "txtGCYJ", "Combo1", "Combo2", "FG_ZXSQ"};
        QTest::newRow("acceptance") << 1 << QStringList{"dtYSRQ", "txtYSXM", "txtYSJG", "txtYSBZ", "FG_FY", "FG_ZXYS"};
        QTest::newRow("services") << 2 << QStringList{"company_name", "Room_id", "Service_content", "Plight_time",
                                                      "Finish_date", "Inform_department", "Inform_date", "Unit_price",
                                                      "Total_price", "Capture_date", "Late_fee", "Capture_man", "Search_company", "search_room", "FG_WT"};
        QTest::newRow("dispatches") << 3 << QStringList{"cmbDLMC_PG", "txtFJH_PG", "cmbKHMC_PG", "txtLXR_PG", "txtDH_PG",
                                                        "dtSQRQ_PG", "dtKGRQ_PG", "dtWGRQ_PG", "txtWXXM_PG", "txtFWF_PG",
                                                        "txtSXWL_PG", "txtWLF_PG", "txtWXY_PG", "txtJLR_PG", "txtYHYS_PG",
                                                        "txtPGBZ", "Combo3", "Combo4", "FG_FWPG"};
        QTest::newRow("complaints") << 4 << QStringList{"cmbKHMC_DJ", "dtTSRQ_DJ", "cmbTSFS_DJ", "cmbTSLX_DJ", "txtTSBM_DJ",
                                                        "txtJLR_DJ", "txtTSNR_DJ", "txtTSBZ", "Combo5", "Text1", "FG_TSDJ"};
        QTest::newRow("handling") << 5 << QStringList{"txtCLBM_CL", "txtCLR_CL", "dtCLRQ_CL", "txtCLJG_CL", "txtHFR_CL",
                                                      "txtHFFS_CL", "dtHFRQ_CL", "txtMYD_CL", "txtZGYJ_CL", "txtCLBZ", "FG_TSCL"};
    }
    void keyboardWalk()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, walk);
        Desk d;
        frmKHFW *w = d.w;
        if (tab == 1) {
            d.acceptanceOf(1);
        } else if (tab == 5) {
            d.clickTab(4);
            d.clickTab(5);
        } else {
            d.clickTab(tab);
        }
        d.press(tab == 5 ? 2 : 1);
        QStringList walked{d.focusField()->objectName()};
        for (int i = 1; i < walk.size(); ++i) {
            QWidget *f = d.focusField();
            // Free text and amounts move on with Enter; lists with Tab, and
            // dates with Tab once past their day, month and year.
            const bool enter = qobject_cast<QLineEdit *>(f) || qobject_cast<QPlainTextEdit *>(f);
            for (int presses = 0; d.focusField() == f && presses < 3; ++presses)
                QTest::keyClick(d.focus(), enter ? Qt::Key_Return : Qt::Key_Tab);
            walked << d.focusField()->objectName();
        }
        QCOMPARE(walked, walk);
        if (tab == 1) // Enter in the several-line result is no line break
            QCOMPARE(w->txtYSJG->toPlainText().count(u'\n'), 0);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    void acceptanceRolledBack_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("new acceptance") << true;
        QTest::newRow("edited acceptance") << false;
    }
    void acceptanceRolledBack()
    {
        QFETCH(bool, adding);
        Desk d({{5, 2}, {7, 2}, {8, 2}, {10, 2}}, [](const TestDatabase &db) {
            standardData(db);
            db.refuse(QStringLiteral("insert"), QStringLiteral("kf_sf"), QStringLiteral("new.fymc = '坏费用'"),
                      QStringLiteral("line refused"));
        });
        frmKHFW *w = d.w;
        d.acceptanceOf(adding ? 1 : 2);
        d.press(adding ? 1 : 2);
        retype(w->txtYSXM, QStringLiteral("改过"));
        d.addLine(QStringLiteral("电费"), QStringLiteral("5"));
        d.addLine(QStringLiteral("坏费用"), QStringLiteral("1"));
        if (!adding)
            d.boxes.answer(platform::vbOK);
        d.press(5);
        const QStringList texts = d.boxes.texts();
        QVERIFY2(texts.last().contains(QStringLiteral("line refused")), qPrintable(texts.join(u'|')));
        QCOMPARE(d.count("kf_ys"), 1);
        QCOMPARE(d.text("select ysxm from kf_ys where id=1"), QStringLiteral("刷墙"));
        QCOMPARE(d.storedLines(1), (QStringList{"1:押金=500", "2:垃圾清运=80.5"}));
        QCOMPARE(d.count("kf_sf"), 2);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(w->Grid_lock, qint16(99));
    }

    // The handling of a complaint is loaded from tab 4 and written into the
    // same row; before, its columns are empty and its dates show today.
    void complaintHandling()
    {
        Desk d;
        frmKHFW *w = d.w;
        d.clickTab(4);
        d.clickTab(5);
        QCOMPARE(w->txtDJH_CL->text(), QStringLiteral("TS-000001"));
        QCOMPARE(w->txtKHMC_CL->text(), kHuatai);
        QCOMPARE(w->FG_TSCL->RowCount(), 2);
        QCOMPARE(w->FG_TSCL->CellAt(1, 15), QStringLiteral("1"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(w->FG_TSCL->CellAt(1, 7), today);
        QCOMPARE(w->txtCLBM_CL->text(), QString());
        QCOMPARE(d.buttons(), (QList<int>{2, 10}));
        d.press(2);
        retype(w->txtCLBM_CL, QStringLiteral("工程部"));
        retype(w->txtMYD_CL, QStringLiteral("满意"));
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.text("select clbm from kf_wz where id=1"), QStringLiteral("工程部"));
        // The update writes the pickers' dates as they show.
        QCOMPARE(d.text("select clrq from kf_wz where id=1"), today);
        QCOMPARE(d.text("select hfrq from kf_wz where id=1"), today);
        QCOMPARE(d.text("select tsnr from kf_wz where id=1"), QStringLiteral("夜间施工"));
        QCOMPARE(w->FG_TSCL->CellAt(1, 5), QStringLiteral("工程部"));
        QCOMPARE(d.buttons(), (QList<int>{2, 10}));
        // Entered from another tab the handling tab offers nothing.
        d.clickTab(3);
        w->KFTab_T->setTab(5);
        QVERIFY(!w->KFTab_T->TabSelectable(5));
        QCOMPARE(d.buttons(), kReadOnly);
    }

    // A number is the table's next id: the first of an empty table is
    // 000001, and the stored number always follows the id stored with it,
    // also when another desk took the id shown.
    void numbering_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("application") << 0 << "kf_zx" << "sqbh" << "ZX-";
        QTest::newRow("dispatch order") << 3 << "kf_pg" << "fwbh" << "PG-";
        QTest::newRow("complaint") << 4 << "kf_wz" << "gh" << "TS-";
    }
    void numbering()
    {
        QFETCH(int, tab);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, prefix);
        Desk d({{5, 2}, {7, 2}, {8, 2}, {10, 2}}, [&](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("delete from ") + table);
        });
        frmKHFW *w = d.w;
        d.clickTab(tab);
        QLineEdit *number = tab == 0 ? w->txtSQDH : tab == 3 ? w->txtPGDH : w->txtDJH_DJ;
        QCOMPARE(number->text(), prefix + "000001");
        d.press(1);
        QCOMPARE(number->text(), prefix + "000001");
        // Another desk takes id 1 while this desk fills the tab.
        d.db.exec(QStringLiteral("insert into %1 (id, %2) values (1, ?)").arg(table, column), {prefix + "000001"});
        if (tab == 0) {
            choose(w->cmbDLMC, QStringLiteral("东方大厦"));
            choose(w->cmbQYMC, kHuatai);
            retype(w->txtZXXM, QStringLiteral("吊顶"));
        } else if (tab == 3) {
            choose(w->cmbDLMC_PG, QStringLiteral("东方大厦"));
            choose(w->txtFJH_PG, QStringLiteral("A101"));
            QCOMPARE(w->cmbKHMC_PG->currentText(), kHuatai);
            retype(w->txtWXXM_PG, QStringLiteral("换灯"));
        } else {
            choose(w->cmbKHMC_DJ, kBeifang);
            retype(w->txtTSNR_DJ, QStringLiteral("噪音"));
        }
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.text(QStringLiteral("select %1 from %2 where id=2").arg(column, table)), prefix + "000002");
        QCOMPARE(number->text(), prefix + "000002");
        Grid *g = tab == 0 ? w->FG_ZXSQ : tab == 3 ? w->FG_FWPG : w->FG_TSDJ;
        QCOMPARE(g->CellAt(g->CurrentRow(), 1), prefix + "000002");
        // Two desks adding at once, each through the window's numbered
        // insert, never store one number twice.
        const QStringList failures = d.db.atOnce(2, 5, [&](platform::ado::Connection &cn, int desk, int round) {
            insertWithNewId(cn, table, QStringLiteral("id"), [&](qint16 next) {
                // Each desk shows the number of the id it saw, maybe stale.
                FieldTable::Statement s{{QStringLiteral("id"), column},
                                        {int(next), frmKHFW::documentNumber(prefix, desk * 100 + round)}, {}};
                frmKHFW::insertNumbered(cn, tab, s);
            });
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'|')));
        QCOMPARE(d.count(table), 12);
        QCOMPARE(d.db.scalar(QStringLiteral("select count(distinct %1) from %2").arg(column, table)).toInt(), 12);
        // Clearing shows the next number each time, without reserving it.
        for (int id = 1; id <= 12; ++id)
            QCOMPARE(d.text(QStringLiteral("select %1 from %2 where id=?").arg(column, table), {id}),
                     frmKHFW::documentNumber(prefix, id));
        d.press(1);
        QCOMPARE(number->text(), prefix + "000013");
    }

    // Each check refuses with its message, in the order the checks run,
    // and leaves the window in add mode with the focus on the field.
    void checks_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("typed");   // "field=value", in order
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString x10 = repeat("x", 10);
        // A list entry chosen runs its look-up; "field!value" only shows the
        // value, as the program may.
        QTest::newRow("tab 0 building empty") << 0 << QStringList{} << "大楼名称不能为空!" << "cmbDLMC";
        QTest::newRow("tab 0 item too long")
            << 0 << QStringList{"txtZXXM=" + repeat("装", 26)} << "装修项目不能超过 50 个字符!" << "txtZXXM";
        QTest::newRow("tab 0 approver too long, before the required fields")
            << 0 << QStringList{"txtWYSP=" + x10 + "x"} << "物业审批人不能超过 10 个字符!" << "txtWYSP";
        QTest::newRow("tab 0 item empty")
            << 0 << QStringList{"cmbDLMC=东方大厦", "cmbQYMC=" + kHuatai} << "装修项目不能为空!" << "txtZXXM";
        QTest::newRow("tab 0 dates")
            << 0 << QStringList{"cmbQYMC=" + kHuatai, "txtZXXM=吊顶", "dtSQRQ=2024-05-02", "dtKSSJ=2024-05-01"}
            << "“申请日期”不能大于“开始日期”!" << "dtSQRQ";
        QTest::newRow("tab 0 start after completion")
            << 0 << QStringList{"cmbQYMC=" + kHuatai, "txtZXXM=吊顶", "dtSQRQ=2024-05-01", "dtKSSJ=2024-05-03", "dtWCSJ=2024-05-02"}
            << "“开始日期”不能大于“完成日期”!" << "dtKSSJ";
        QTest::newRow("tab 0 equal dates, room not leased")
            << 0 << QStringList{"cmbQYMC=" + kHuatai, "txtFJH!A102", "txtZXXM=吊顶", "dtSQRQ=2024-05-01", "dtKSSJ=2024-05-01", "dtWCSJ=2024-05-01"}
            << "该房间号与委托业主不对应，请到租赁信息中查询！" << "txtFJH";
        QTest::newRow("tab 2 room missing")
            << 2 << QStringList{"company_name=" + kHuatai} << "您要租赁的房间不存在，或房间信息已被改动！" << "";
        QTest::newRow("tab 2 customer missing")
            << 2 << QStringList{"Room_id=A102"} << "您要添加的客户不存在，或客户信息已经被改动！" << "";
        QTest::newRow("tab 2 price too long")
            << 2 << QStringList{"Room_id=A101", "Unit_price=123456789"} << "单价不能超过 8 个字符!" << "Unit_price";
        QTest::newRow("tab 2 dates")
            << 2 << QStringList{"Room_id=A101", "Plight_time=2024-05-02", "Finish_date=2024-05-01"}
            << "“约定服务日期”不能大于“要求完成日期”!" << "Plight_time";
        QTest::newRow("tab 2 payer empty")
            << 2 << QStringList{"Room_id=A101", "Service_content=修"} << "缴费人不能为空!" << "Capture_man";
        QTest::newRow("tab 2 customer has one")
            << 2 << QStringList{"Room_id=B201", "Service_content=修", "Capture_man=李"} << "您输入的委托业主已经存在!" << "company_name";
        QTest::newRow("tab 2 room not the customer's")
            << 2 << QStringList{"Room_id=B201", "company_name=" + kBeifang, "Service_content=修", "Capture_man=李"}
            << "该房间号与委托业主不对应，请到租赁信息中查询！" << "Room_id";
        QTest::newRow("tab 3 repair item empty")
            << 3 << QStringList{"cmbDLMC_PG=东方大厦", "txtFJH_PG=A101"} << "维修项目不能为空!" << "txtWXXM_PG";
        QTest::newRow("tab 3 remark too long")
            << 3 << QStringList{"txtPGBZ=" + repeat("备", 101)} << "备注不能超过 200 个字符!" << "txtPGBZ";
        QTest::newRow("tab 3 customer empty")
            << 3 << QStringList{"cmbDLMC_PG=东方大厦", "txtFJH_PG=A102"} << "客户名称不能为空!" << "cmbKHMC_PG";
        QTest::newRow("tab 4 text empty") << 4 << QStringList{"cmbKHMC_DJ=" + kBeifang} << "投诉内容不能为空!" << "txtTSNR_DJ";
        QTest::newRow("tab 4 customer empty") << 4 << QStringList{"txtTSNR_DJ=吵"} << "客户名称不能为空!" << "cmbKHMC_DJ";
        QTest::newRow("tab 5 nothing required") << 5 << QStringList{} << kModifyQuestion << "";
    }
    void checks()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk d;
        frmKHFW *w = d.w;
        if (tab == 5) {
            d.clickTab(4);
            d.clickTab(5);
            d.boxes.answer(platform::vbCancel);
        }
        d.clickTab(tab);
        d.press(tab == 5 ? 2 : 1);
        for (const QString &entry : typed) {
            const qsizetype at = entry.indexOf(QRegularExpression(QStringLiteral("[=!]")));
            QWidget *field = w->findChild<QWidget *>(entry.left(at));
            QVERIFY2(field, qPrintable(entry));
            const QString value = entry.mid(at + 1);
            auto *list = qobject_cast<QComboBox *>(field);
            if (auto *date = qobject_cast<QDateEdit *>(field))
                date->setDate(QDate::fromString(value, Qt::ISODate));
            else if (entry[at] == u'!' && list)
                list->setEditText(value);
            else if (list && list->lineEdit()->isReadOnly())
                choose(list, value);
            else
                retype(field, value);
        }
        const int rows = w->FG_ZXSQ->RowCount() + w->FG_WT->RowCount() + w->FG_FWPG->RowCount() + w->FG_TSDJ->RowCount();
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{message});
        if (!focus.isEmpty())
            QCOMPARE(d.focusField()->objectName(), focus);
        // The handling passed its checks; its save question was declined.
        QCOMPARE(d.buttons(), (tab == 5 ? QList<int>{2, 10} : kEditing));
        QCOMPARE(w->FG_ZXSQ->RowCount() + w->FG_WT->RowCount() + w->FG_FWPG->RowCount() + w->FG_TSDJ->RowCount(), rows);
    }

    // The fee lines' checks: an empty name or amount names its line; an
    // amount too long makes its cell current.
    void feeLineChecks_data()
    {
        QTest::addColumn<QStringList>("lines"); // "name=amount"
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("currentRow");
        QTest::newRow("name empty") << QStringList{"押金=1", "=2"} << "费用名称(第2行)为空！" << -1;
        QTest::newRow("amount empty") << QStringList{"押金=1", "电=2", "水="} << "金额(第3行)为空！" << -1;
        QTest::newRow("amount nine digits") << QStringList{"押金=123456789"} << "金额(第1行)不能超过 8 个字符!" << 1;
        QTest::newRow("name too long") << QStringList{"电=1", repeat("费", 11) + "=1"} << "费用名称(第2行)不能超过 20 个字符!" << 2;
    }
    void feeLineChecks()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        QFETCH(int, currentRow);
        Desk d;
        frmKHFW *w = d.w;
        d.acceptanceOf(1);
        d.press(1);
        for (const QString &l : lines) {
            const qsizetype eq = l.indexOf(u'=');
            d.addLine(l.left(eq), l.mid(eq + 1));
        }
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{message});
        if (currentRow > 0)
            QCOMPARE(w->FG_FY->CurrentRow(), currentRow);
        QCOMPARE(d.count("kf_ys"), 1);
        QCOMPARE(d.buttons(), kEditing);
        // The row before the first line with a blank cell, 0 without one.
        qsizetype blank = 0;
        while (blank < lines.size() && !lines[blank].startsWith(u'=') && !lines[blank].endsWith(u'='))
            ++blank;
        QCOMPARE(w->Get_Row(w->FG_FY, 1, 2), qint16(blank < lines.size() ? blank : 0));
    }

    // Another desk saved an acceptance of the same application while this
    // desk was adding one: the save is refused, none of its lines written.
    void secondAcceptanceFromAnotherDesk()
    {
        Desk d;
        frmKHFW *w = d.w;
        d.acceptanceOf(1);
        d.press(1);
        retype(w->txtYSXM, QStringLiteral("本桌验收"));
        d.addLine(QStringLiteral("押金"), QStringLiteral("100"));
        d.db.exec(QStringLiteral("insert into kf_ys (id,yssj,xzid,ysxm,ysjg,bz) values (5,'2024-05-01',1,'别桌','','')"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("本申请已有验收信息！")});
        QCOMPARE(d.count("kf_ys", "xzid=1"), 1);
        QCOMPARE(d.count("kf_ys", "ysxm='本桌验收'"), 0);
        QCOMPARE(d.count("kf_sf"), 2);
        QCOMPARE(d.buttons(), kEditing);
    }

    // An application and its acceptance from two desks, in both orders:
    // an acceptance saved while this desk's delete question shows refuses
    // the delete; an application deleted while this desk saves an
    // acceptance for it refuses the save. No acceptance or fee line is left
    // for an application that is gone.
    void applicationAndAcceptanceFromTwoDesks_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("acceptance saved during the delete's question") << true;
        QTest::newRow("application deleted while the acceptance saves") << false;
    }
    void applicationAndAcceptanceFromTwoDesks()
    {
        QFETCH(bool, deleting);
        Desk d;
        frmKHFW *w = d.w;
        if (deleting) {
            d.clickTab(0);
            d.clickRow(w->FG_ZXSQ, 1);
            QCOMPARE(w->txtSQDH->text(), QStringLiteral("ZX-000001"));
            platform::setMsgBoxHook([&](const platform::MsgBoxCall &call) {
                d.boxes.calls << call;
                if (call.text == kDeleteQuestion) {
                    d.db.exec(QStringLiteral("insert into kf_ys (id,yssj,xzid,ysxm,ysjg,bz) values (5,'2024-05-01',1,'别桌','','')"));
                    d.db.exec(QStringLiteral("insert into kf_sf (id,xzid,fymc,je) values (1,5,'押金',100)"));
                }
                return int(platform::vbOK);
            });
            d.press(3);
            QCOMPARE(d.boxes.texts(), (QStringList{kDeleteQuestion, QStringLiteral("本申请信息已被验收信息使用，您可先删除其相应的验收信息！")}));
            QCOMPARE(d.count("kf_zx", "id=1"), 1);
            QCOMPARE(w->FG_ZXSQ->RowCount(), 3);
            QCOMPARE(d.buttons(), kViewRows);
        } else {
            d.acceptanceOf(1);
            d.press(1);
            retype(w->txtYSXM, QStringLiteral("本桌验收"));
            d.addLine(QStringLiteral("押金"), QStringLiteral("100"));
            const QString other = QStringLiteral("delete from kf_zx where id=1");
            if (testsupport::isPostgres()) {
                // The other desk's delete is not committed when this desk
                // looks the application up; it commits once this desk's
                // save waits for the application's row.
                const testsupport::Race race = testsupport::raceAnotherDesk(d.db, other, {}, [&] { d.press(5); });
                QVERIFY2(race.failure.isEmpty(), qPrintable(race.failure));
                QVERIFY(race.sawWait);
            } else {
                d.db.exec(other);
                d.press(5);
            }
            QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您要验收的申请单不存在！")});
            QCOMPARE(d.count("kf_zx", "id=1"), 0);
            QCOMPARE(d.count("kf_ys", "ysxm='本桌验收'"), 0);
            QCOMPARE(d.buttons(), kEditing);
        }
        // Every acceptance and fee line names an application that stands.
        QCOMPARE(d.count("kf_ys", "xzid not in (select id from kf_zx)"), 0);
        QCOMPARE(d.count("kf_sf", "xzid not in (select id from kf_ys)"), 0);
    }

    // An amount cell that holds no number (put there other than by typing)
    // refuses the save with the fee-line message and makes its cell current.
    void feeAmountNoNumber_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("letters") << "12abc";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("minus") << "-5";
        QTest::newRow("plus") << "+5";
        QTest::newRow("three decimals") << "1.234";
    }
    void feeAmountNoNumber()
    {
        QFETCH(QString, amount);
        Desk d;
        frmKHFW *w = d.w;
        d.acceptanceOf(1);
        d.press(1);
        d.addLine(QStringLiteral("押金"), QStringLiteral("1"));
        d.addLine(QStringLiteral("电费"), QStringLiteral("2"));
        w->FG_FY->setCellAt(2, 2, amount);
        w->FG_FY->setCurrentRow(1);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("费用名称为空或金额不是数值型！")});
        QCOMPARE(w->FG_FY->CurrentRow(), 2);
        QCOMPARE(w->FG_FY->CurrentCol(), 2);
        QCOMPARE(d.count("kf_ys"), 1);
        QCOMPARE(d.count("kf_sf"), 2);
        QCOMPARE(d.buttons(), kEditing);
    }

    // An edit of a record another desk changed or deleted since it was
    // shown is refused; nothing is written and the window stays in edit.
    void editOfChangedRecord_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("other");
        QTest::newRow("application changed") << 0 << "update kf_zx set xm='别人改的' where id=1";
        QTest::newRow("service deleted") << 2 << "delete from wt_fw where ID=1";
        QTest::newRow("service price changed") << 2 << "update wt_fw set Total_price=1 where ID=1";
        QTest::newRow("service late fee given") << 2 << "update wt_fw set Late_fee=5 where ID=1";
        QTest::newRow("dispatch deleted") << 3 << "delete from kf_pg where id=1";
        QTest::newRow("dispatch changed") << 3 << "update kf_pg set wxr='别人' where id=1";
        QTest::newRow("complaint changed") << 4 << "update kf_wz set tsnr='别人改的' where id=1";
        QTest::newRow("acceptance line changed") << 1 << "update kf_sf set je=1 where xzid=1 and id=1";
        QTest::newRow("acceptance deleted") << 1 << "delete from kf_ys where id=1";
        QTest::newRow("acceptance line added") << 1 << "insert into kf_sf (id,xzid,fymc,je) values (3,1,'别桌',1)";
        QTest::newRow("acceptance line deleted") << 1 << "delete from kf_sf where xzid=1 and id=2";
        QTest::newRow("application deleted") << 0 << "delete from kf_zx where id=1";
        QTest::newRow("application's customer changed") << 0 << "update kf_zx set khid=2 where id=1";
        QTest::newRow("dispatch's room changed") << 3 << "update kf_pg set fhid=1 where id=1";
        QTest::newRow("complaint's customer changed") << 4 << "update kf_wz set khid=3 where id=1";
        QTest::newRow("handling changed") << 5 << "update kf_wz set clr='别人' where id=1";
        QTest::newRow("complaint deleted, from its handling") << 5 << "delete from kf_wz where id=1";
    }
    void editOfChangedRecord()
    {
        QFETCH(int, tab);
        QFETCH(QString, other);
        Desk d;
        frmKHFW *w = d.w;
        if (tab == 1) {
            d.acceptanceOf(2);
        } else if (tab == 5) {
            d.clickTab(4);
            d.clickTab(5);
        } else {
            d.clickTab(tab);
        }
        d.press(2);
        d.db.exec(other);
        const QStringList lines = d.storedLines(1);
        QLineEdit *edited = tab == 0 ? w->txtGCSP : tab == 1 ? w->txtYSBZ : tab == 2 ? w->Capture_man : tab == 3 ? w->txtJLR_PG
                          : tab == 4 ? w->txtJLR_DJ : w->txtCLR_CL;
        retype(edited, QStringLiteral("本桌"));
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.boxes.texts().size(), 2);
        QCOMPARE(d.boxes.texts().first(), kModifyQuestion);
        QCOMPARE(d.boxes.texts().last(), DataWindow::kRowVanished);
        QCOMPARE(w->Grid_lock, qint16(99));
        QCOMPARE(d.buttons(), kEditing);
        const QString table = tab == 0 ? "kf_zx" : tab == 1 ? "kf_ys" : tab == 2 ? "wt_fw" : tab == 3 ? "kf_pg" : "kf_wz";
        const QString column = tab == 0 ? "gcsp" : tab == 1 ? "bz" : tab == 2 ? "Capture_man" : tab == 3 ? "jlr" : tab == 4 ? "jbr" : "clr";
        QCOMPARE(d.count(table, column + "='本桌'"), 0);
        // The acceptance's lines stay as the other desk left them.
        QCOMPARE(d.storedLines(1), lines);
    }

    // An id cell that holds no number names no record: the edit or the
    // delete tells the error and writes nothing.
    void unreadableIdCell_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("button");
        QTest::newRow("edit an application") << 0 << 2;
        QTest::newRow("delete a dispatch order") << 3 << 3;
        QTest::newRow("delete an acceptance") << 1 << 3;
        QTest::newRow("edit a handling") << 5 << 2;
    }
    void unreadableIdCell()
    {
        QFETCH(int, tab);
        QFETCH(int, button);
        Desk d;
        frmKHFW *w = d.w;
        if (tab == 1)
            d.acceptanceOf(2);
        else if (tab == 5) {
            d.clickTab(4);
            d.clickTab(5);
        } else {
            d.clickTab(tab);
        }
        Grid *g = tab == 0 ? w->FG_ZXSQ : tab == 1 ? w->FG_ZXYS : tab == 3 ? w->FG_FWPG : w->FG_TSCL;
        const int idColumn = tab == 0 ? 15 : tab == 1 ? 6 : tab == 3 ? 18 : 15;
        const int row = tab == 1 || tab == 5 ? 1 : g->CurrentRow();
        g->setCellAt(row, idColumn, QStringLiteral("x1"));
        const int before = d.count("kf_zx") + d.count("kf_ys") + d.count("kf_sf") + d.count("kf_pg") + d.count("kf_wz");
        d.press(button);
        if (button == 2) {
            // The edit reads the record it names as it begins: none.
            QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("类型不匹配")});
            QVERIFY(!d.buttons().contains(5));
            QVERIFY(!(tab == 0 ? w->txtGCSP : w->txtCLR_CL)->isEnabled());
        } else {
            d.boxes.answer(platform::vbOK);
            d.press(3);
        }
        QCOMPARE(d.boxes.texts().last(), QStringLiteral("类型不匹配"));
        QCOMPARE(d.count("kf_zx") + d.count("kf_ys") + d.count("kf_sf") + d.count("kf_pg") + d.count("kf_wz"), before);
        QCOMPARE(d.count("kf_zx", "gcsp='新人'") + d.count("kf_wz", "clr='新人'"), 0);
    }

    // Tab switching: a dependent tab loads only from its parent; print is
    // shown on the record tabs and disabled after every switch.
    void tabSwitching()
    {
        Desk d;
        frmKHFW *w = d.w;
        d.clickTab(3);
        QVERIFY(w->Toolbar1->Buttons(8).Visible());
        QVERIFY(!w->Toolbar1->Buttons(8).Enabled());
        w->KFTab_T->setTab(1);
        QVERIFY(!w->KFTab_T->TabSelectable(1));
        QVERIFY(!w->Toolbar1->Buttons(8).Visible());
        QCOMPARE(d.buttons(), kReadOnly);
        // From tab 0 the application with an acceptance offers edit and
        // delete, and its lines in line order.
        d.acceptanceOf(2);
        QCOMPARE(d.gridLines(), (QStringList{"押金=500", "垃圾清运=80.5"}));
        QCOMPARE(w->txtYSXM->text(), QStringLiteral("刷墙"));
        QCOMPARE(d.buttons(), (QList<int>{2, 3, 10}));
        QCOMPARE(w->Grid_lock, qint16(99));
        // Cancelling an edit shows the stored lines again.
        d.press(2);
        d.addLine(QStringLiteral("临时"), QStringLiteral("1"));
        d.press(6);
        QCOMPARE(d.gridLines(), (QStringList{"押金=500", "垃圾清运=80.5"}));
        QCOMPARE(d.buttons(), (QList<int>{2, 3, 10}));
        // Add empties the fee lines on any tab.
        d.clickTab(0);
        d.press(1);
        QCOMPARE(w->FG_FY->RowCount(), 1);
        d.press(6);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // Read-only at code 5: tab 1 offers nothing, whether or not an
    // acceptance exists; other tabs follow their own levels.
    void readOnlyAcceptance()
    {
        Desk d({{5, 1}, {7, 2}, {8, 2}, {10, 2}});
        d.acceptanceOf(1);
        QCOMPARE(d.buttons(), kReadOnly);
        d.acceptanceOf(2);
        QCOMPARE(d.buttons(), kReadOnly);
        d.clickTab(3);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // The loading tells of a dispatch whose room or customer is gone, and
    // of a complaint whose customer is gone, emptying its number.
    void brokenRecordsAtLoad()
    {
        Desk d({{5, 2}, {7, 2}, {8, 2}, {10, 2}}, [](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("update kf_pg set fhid=99"));
            db.exec(QStringLiteral("update kf_wz set khid=99"));
            db.exec(QStringLiteral("update kf_zx set khid=99 where id=1"));
        });
        QCOMPARE(d.boxes.texts(), (QStringList{"房间信息已被破坏！", "客户信息已被破坏！"}));
        QCOMPARE(d.w->FG_FWPG->CellAt(1, 2), QString());
        QCOMPARE(d.w->FG_FWPG->CellAt(1, 1), QStringLiteral("PG-000001"));
        QCOMPARE(d.w->FG_TSDJ->CellAt(1, 1), QString());
        // An application's missing customer leaves its cells empty, unannounced.
        const int row = int(d.column(d.w->FG_ZXSQ, 15).indexOf(QStringLiteral("1"))) + 1;
        QVERIFY(row > 0);
        QCOMPARE(d.w->FG_ZXSQ->CellAt(row, 4), QString());
        QCOMPARE(d.w->FG_ZXSQ->CellAt(row, 2), QStringLiteral("东方大厦"));
    }

    // Choosing an entry fills what depends on it; nothing else changes.
    void lookups_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("chosen");   // "list=entry", in order
        QTest::addColumn<QStringList>("expected"); // "box=text"
        QTest::newRow("building fills the rooms")
            << 0 << QStringList{"cmbDLMC=西湖大楼"} << QStringList{"txtFJH#B201", "txtFJH=", "cmbQYMC="};
        QTest::newRow("customer without lease")
            << 0 << QStringList{"cmbQYMC=" + kBeifang} << QStringList{"txtLXR=赵刚", "txtDH=60003", "txtFJH=", "cmbDLMC="};
        QTest::newRow("customer with lease")
            << 0 << QStringList{"cmbQYMC=" + kXinghe} << QStringList{"txtLXR=李明", "txtFJH=B201", "cmbDLMC=西湖大楼"};
        QTest::newRow("room without lease keeps the contact")
            << 0 << QStringList{"cmbQYMC=" + kHuatai, "cmbDLMC=东方大厦", "txtFJH=A102"}
            << QStringList{"cmbQYMC=", "txtLXR=王强"};
        QTest::newRow("service customer") << 2 << QStringList{"company_name=" + kXinghe} << QStringList{"Room_id=B201"};
        QTest::newRow("service room") << 2 << QStringList{"Room_id=A101"} << QStringList{"company_name=" + kHuatai};
        QTest::newRow("dispatch customer")
            << 3 << QStringList{"cmbKHMC_PG=" + kXinghe} << QStringList{"txtFJH_PG=B201", "txtLXR_PG=", "cmbDLMC_PG="};
        QTest::newRow("dispatch room")
            << 3 << QStringList{"cmbDLMC_PG=东方大厦", "txtFJH_PG=A101"} << QStringList{"cmbKHMC_PG=" + kHuatai};
        QTest::newRow("complaint customer")
            << 4 << QStringList{"cmbKHMC_DJ=" + kXinghe} << QStringList{"txtLXR_DJ=李明", "txtDH_DJ=60002"};
    }
    void lookups()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, expected);
        Desk d;
        d.clickTab(tab);
        d.press(1);
        for (const QString &c : chosen) {
            const qsizetype eq = c.indexOf(u'=');
            auto *list = d.w->findChild<QComboBox *>(c.left(eq));
            QVERIFY2(list, qPrintable(c));
            choose(list, c.mid(eq + 1));
        }
        for (const QString &e : expected) {
            const qsizetype at = e.indexOf(QRegularExpression(QStringLiteral("[=#]")));
            QWidget *box = d.w->findChild<QWidget *>(e.left(at));
            QVERIFY2(box, qPrintable(e));
            if (e[at] == u'#') {
                auto *list = qobject_cast<QComboBox *>(box);
                QStringList entries;
                for (int i = 0; i < list->count(); ++i)
                    entries << list->itemText(i);
                QCOMPARE(entries.join(u','), e.mid(at + 1));
            } else {
                QCOMPARE(controlText(box), e.mid(at + 1));
            }
        }
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // Esc closes the window during input without saving it.
    void escapeDropsTheEntry()
    {
        Desk d;
        d.clickTab(4);
        d.press(1);
        choose(d.w->cmbKHMC_DJ, kBeifang);
        retype(d.w->txtTSNR_DJ, QStringLiteral("未保存"));
        QTest::keyClick(d.w->txtTSNR_DJ, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.w.isNull());
        QCOMPARE(d.count("kf_wz"), 1);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // Text that comes in without typed keys passes the key filter as typed
    // text does, by every route into a box or a fee cell: a free-text box
    // loses the apostrophe and the line breaks (Enter moves on when typed),
    // an amount cell keeps what an amount's keys would.
    void pasteRoutes_data()
    {
        QTest::addColumn<QString>("box"); // a field's name, or "cell" for the amount of a fee line
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("stored");
        const QString text = QStringLiteral("吊'顶\n验收\t合格");
        const QString kept = QStringLiteral("吊顶验收合格");
        const QString amount = QStringLiteral("1a2.3'45");
        QTest::newRow("text box, middle button") << "txtYSXM" << "middle" << text << kept;
        QTest::newRow("text box, menu Paste") << "txtYSXM" << "menu" << text << kept;
        QTest::newRow("text box, dropped") << "txtYSXM" << "drop" << text << kept;
        QTest::newRow("multi-line box, Ctrl+V") << "txtYSJG" << "ctrl+v" << text << kept;
        QTest::newRow("multi-line box, Shift+Insert") << "txtYSJG" << "shift+insert" << text << kept;
        QTest::newRow("multi-line box, menu Paste") << "txtYSJG" << "menu" << text << kept;
        QTest::newRow("multi-line box, middle button") << "txtYSJG" << "middle" << text << kept;
        QTest::newRow("multi-line box, dropped") << "txtYSJG" << "drop" << text << kept;
        QTest::newRow("cell, Shift+Insert") << "cell" << "shift+insert" << amount << "12.34";
        QTest::newRow("cell, Ctrl+V") << "cell" << "ctrl+v" << amount << "12.34";
        QTest::newRow("cell, menu Paste") << "cell" << "menu" << amount << "12.34";
        QTest::newRow("cell, middle button") << "cell" << "middle" << amount << "12.34";
        QTest::newRow("cell, dropped") << "cell" << "drop" << amount << "12.34";
    }
    void pasteRoutes()
    {
        QFETCH(QString, box);
        QFETCH(QString, route);
        QFETCH(QString, pasted);
        QFETCH(QString, stored);
        // The desktop's X selection holds the text the middle button pastes.
        platform::setSelectionHook([pasted] { return pasted; });
        const auto restore = qScopeGuard([] { platform::setSelectionHook({}); });
        QGuiApplication::clipboard()->setText(pasted);
        Desk d;
        frmKHFW *w = d.w;
        d.acceptanceOf(1);
        d.press(1);
        retype(w->txtYSXM, QStringLiteral("验收"));
        Grid *g = w->FG_FY;
        QWidget *target = nullptr;
        if (box == u"cell") {
            d.addLine(QStringLiteral("押金"), QString());
            g->setCurrentRow(1);
            g->setCurrentCol(2);
            g->setFocus();
            QTest::keyClick(g, Qt::Key_F2);
            target = d.focus();
            QVERIFY(qobject_cast<QLineEdit *>(target) && g->isAncestorOf(target));
        } else {
            target = w->findChild<QWidget *>(box);
            if (auto *e = qobject_cast<QLineEdit *>(target))
                e->clear();
            target->setFocus();
        }
        // The mouse and drops reach a multi-line box at its viewport.
        auto *multiLine = qobject_cast<QPlainTextEdit *>(target);
        QWidget *surface = multiLine ? multiLine->viewport() : target;
        const QPoint at(4, 4);
        if (route == u"ctrl+v") {
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        } else if (route == u"shift+insert") {
            QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (route == u"middle") {
            QTest::mouseClick(surface, Qt::MiddleButton, {}, at);
        } else if (route == u"menu") {
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, surface->mapToGlobal(at));
            QApplication::sendEvent(surface, &request);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction *paste = nullptr;
            for (QAction *a : menu->actions())
                if (a->text().startsWith(QStringLiteral("&Paste")))
                    paste = a;
            QVERIFY(paste && paste->isEnabled());
            paste->trigger();
            menu->close();
        } else {
            QMimeData mime;
            mime.setText(pasted);
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(surface, &enter);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(surface, &drop);
        }
        if (box == u"cell")
            g->setCurrentCol(1); // the cell edit ends, its text kept
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const int id = w->FG_ZXYS->CellAt(1, 6).toInt();
        QVERIFY(id > 1);
        if (box == u"cell") {
            QCOMPARE(d.storedLines(id), QStringList{QStringLiteral("1:押金=") + stored});
        } else {
            const QString column = box == u"txtYSXM" ? QStringLiteral("ysxm") : QStringLiteral("ysjg");
            QCOMPARE(d.db.scalar(QStringLiteral("select %1 from kf_ys where id=?").arg(column), {id}).toString(), stored);
        }
    }

    // The boxes an add leaves locked keep the locked grey, as in view mode.
    void boxesLockedWhileAddingStayGrey()
    {
        Desk d;
        frmKHFW *w = d.w;
        d.clickTab(0);
        d.press(1);
        const QColor grey(0xE0, 0xE0, 0xE0);
        for (QWidget *locked : {static_cast<QWidget *>(w->txtSQDH), static_cast<QWidget *>(w->txtLXR),
                                static_cast<QWidget *>(w->txtDH)}) {
            QVERIFY2(!locked->isEnabled(), qPrintable(locked->objectName()));
            QCOMPARE(locked->palette().color(QPalette::Disabled, QPalette::Base), grey);
        }
        QVERIFY(w->txtZXXM->isEnabled());
        QVERIFY(w->txtZXXM->palette().color(QPalette::Active, QPalette::Base) != grey);
    }

    // Key filters: amounts take two decimals and no letters; choose-only
    // lists take no typing; free text drops the apostrophe.
    void keyFilters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("beeps"); // -1: not told
        QTest::newRow("amount decimals") << "Unit_price" << "12.345" << "12.34" << 0;
        QTest::newRow("amount letters") << "Late_fee" << "1a-2" << "12" << 2;
        QTest::newRow("amount blank") << "Unit_price" << "1 2" << "12" << 1;
        QTest::newRow("amount second point") << "Total_price" << "1.2.3" << "1.23" << 0;
        QTest::newRow("fee eight characters") << "txtWLF_PG" << "1234567890" << "12345678" << -1;
        QTest::newRow("free text apostrophe") << "txtZXXM" << "a'b" << "ab" << 0;
    }
    void keyFilters()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, beeps);
        Desk d;
        auto *box = d.w->findChild<QLineEdit *>(field);
        QVERIFY(box);
        const int tab = field == u"txtZXXM" ? 0 : field == u"txtWLF_PG" ? 3 : 2;
        d.clickTab(tab);
        d.press(1);
        box->setFocus();
        const int before = d.program.beeps;
        typeText(box, typed);
        QCOMPARE(box->text(), kept);
        if (beeps >= 0)
            QCOMPARE(d.program.beeps - before, beeps);
    }

    // Choose-only lists take no typed character, Enter included; free text
    // and amounts move on with Enter.
    void chooseOnlyAndEnter_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("movesOn");
        QTest::newRow("building list") << 0 << "cmbDLMC" << "东a1" << "" << false;
        QTest::newRow("room list") << 2 << "Room_id" << "A101" << "" << false;
        QTest::newRow("complaint way") << 4 << "cmbTSFS_DJ" << "x" << "电话" << false;
        QTest::newRow("typed customer list") << 2 << "company_name" << "ab" << "ab" << true;
        QTest::newRow("fee box") << 3 << "txtFWF_PG" << "7.5" << "7.5" << true;
        QTest::newRow("several-line result") << 1 << "txtYSJG" << "ok" << "ok" << true;
    }
    void chooseOnlyAndEnter()
    {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, movesOn);
        Desk d;
        if (tab == 1)
            d.acceptanceOf(1);
        else
            d.clickTab(tab);
        d.press(1);
        auto *box = d.w->findChild<QWidget *>(field);
        QVERIFY(box);
        // A choose-only list keeps the entry chosen, backspace or not.
        if (auto *list = qobject_cast<QComboBox *>(box); list && !movesOn && !kept.isEmpty())
            choose(list, kept);
        box->setFocus();
        if (auto *list = qobject_cast<QComboBox *>(box); list && list->lineEdit())
            list->lineEdit()->selectAll();
        QTest::keyClick(d.focus(), Qt::Key_Backspace);
        typeText(d.focus(), typed);
        const auto text = [box] {
            if (auto *list = qobject_cast<QComboBox *>(box))
                return list->currentText();
            if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
                return plain->toPlainText();
            return static_cast<QLineEdit *>(box)->text();
        };
        QCOMPARE(text(), kept);
        QTest::keyClick(d.focus(), Qt::Key_Return);
        QCOMPARE(d.focusField() != box, movesOn);
        QCOMPARE(text(), kept);
    }
};

QTEST_MAIN(TstFrmKHFW)
#include "tst_frmkhfw.moc"
