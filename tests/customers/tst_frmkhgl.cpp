/*
 * Drives the customer window frmKHGL with simulated clicks and keys, then compares grids, fields,
 * toolbar, message boxes, printed pages and stored rows with what is expected. A window test
 * builds a Desk, whose prepare function fills a database before the window opens; SQL run on d.db
 * afterwards plays the part of another desk. Ids and row numbers rest on standardData, where the
 * next free ids are 4 for a customer, 3 for a lease and 2 for a checklist. Tabs are 0 customers, 1
 * leases, 2 checklists. A function ending in _data supplies the rows with which the test of the
 * same name is run.
 */
#include "customers/frmKHGL.h"
#include "shell/frmMainten.h"
#include "shell/helpers/module1.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace pelora;
using platform::Grid;
using testsupport::MsgBoxRecorder;
using testsupport::ProgramRecorder;
using testsupport::TestDatabase;
using testsupport::kDeleteQuestion;
using testsupport::kEditing;
using testsupport::kModifyQuestion;
using testsupport::kReadOnly;
using testsupport::kViewNoRows;
using testsupport::kViewRows;
using testsupport::PdfFolder;
using testsupport::choose;
using testsupport::installTemplate;
using testsupport::retype;
using testsupport::typeText;

namespace {

const QString kClerk = QStringLiteral("客服员");
// Message texts are compared whole, so punctuation counts: the customer message ends in an ASCII
// exclamation mark, the other three in a full-width one.
const QString kRoomMissing = QStringLiteral("您要租赁的房间不存在！");
const QString kCustomerMissing = QStringLiteral("您要添加的客户不存在!");
const QString kRoomRented = QStringLiteral("该房间已经被租赁！");
const QString kNotTheTenant = QStringLiteral("该房间号与委托业主不对应，请到租赁信息中查询！");

// Customer names of the standard data.
const QString kHuatai = QStringLiteral("华泰贸易有限公司");
const QString kXinghe = QStringLiteral("星河科技");
const QString kBeifang = QStringLiteral("北方物流");

// Contact, telephone and fax are built from the id, so a value on a printout can be traced to its
// customer: id 1 gives 联系人1, 60001 and 70001. Nature, capital and scope are the same for all
// customers added here.
void addCustomer(const TestDatabase &db, int id, const QString &name, const QString &english, const QString &legal)
{
    db.exec(QStringLiteral("insert into kg_kh (id,zwmc,ywmc,qyxz,zczj,qyjyfw,frdb,lxr,dh,cz,mail) "
                           "values (?,?,?,?,?,?,?,?,?,?,?)"),
            {id, name, english, QStringLiteral("私营"), 500, QStringLiteral("进出口贸易"), legal,
             QStringLiteral("联系人%1").arg(id), QStringLiteral("6000%1").arg(id), QStringLiteral("7000%1").arg(id),
             QStringLiteral("c%1@example.cn").arg(id)});
}

// The building is stored in the room row by name, so it must be spelt as in fc_zy for the building
// list to find its rooms. Type and standard carry the id: room 4 is 写字间4 and 甲级4, which the lease
// tests look for after choosing B101.
void addRoom(const TestDatabase &db, int id, const QString &building, const QString &number)
{
    db.exec(QStringLiteral("insert into fc_cc (id,dlmc,fjh,symj,fjlx,fjbz,zlzk,bz) values (?,?,?,?,?,?,?,?)"),
            {id, building, number, QStringLiteral("88.5"), QStringLiteral("写字间%1").arg(id),
             QStringLiteral("甲级%1").arg(id), QStringLiteral("未租"), QString("")});
}

// Customer and room are plain ids and are not looked up here, so a test can store a lease that
// points at nothing. The fixed figures give the sums on the lease card: 88.5 times 2.5 is 221.25,
// and with the fee of 300 the total is 521.25. A term of QVariant() is stored as Null.
void addLease(const TestDatabase &db, int id, int customer, int room, const QVariant &term = 12)
{
    db.exec(QStringLiteral("insert into kg_zl (id,kssj,qx,khid,fjid,zymj,dj,glf,mztj,tbtj,sbds,dbds,qbds,khdb,jbr,bz) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, QStringLiteral("2003-05-07"), term, customer, room, QStringLiteral("88.5"), QStringLiteral("2.5"), 300,
             QStringLiteral("免三个月"), QStringLiteral("特别%1").arg(id), 10, 20, 30, QStringLiteral("代表%1").arg(id),
             QStringLiteral("经办%1").arg(id), QStringLiteral("备注%1").arg(id)});
}

// The khid column of kf_wp holds the id of the lease, not of the customer. In the standard data
// both are 1 for the first lease, so a mix-up would not show there.
void addItem(const TestDatabase &db, int lease, const QString &name, int quantity)
{
    db.exec(QStringLiteral("insert into kf_wp (khid,wpmc,wpsl) values (?,?,?)"), {lease, name, quantity});
}

// Builds the 28 values of a yan_list row by position. The numeric fields hold their own position,
// counted from the id at 0, so a field read from a neighbouring column shows a number that is off
// by one.
void addChecklist(const TestDatabase &db, int id, const QString &owner, const QString &room)
{
    QVariantList v{id, owner, QStringLiteral("E"), room, QStringLiteral("租"), QStringLiteral("白墙"),
                   QStringLiteral("完好"), QStringLiteral("石膏板"), QStringLiteral("正常")};
    // Positions 9 to 16 hold the texts "9" to "16", which the grid shows in columns of the same
    // number.
    for (int i = 9; i <= 16; ++i)
        v << QString::number(i);
    // The carpet colour is at position 17 of the table but in column 26 of the grid and in Text26.
    // From here on the counts shift by one: table position 18 appears in grid column 17.
    v << QStringLiteral("灰");
    // Positions 18 to 26 end up in grid columns 17 to 25, so column 17 is expected to show 18 and
    // column 25 to show 26.
    for (int i = 18; i <= 26; ++i)
        v << QString::number(i);
    v << QStringLiteral("无");
    // There is no column list, so the values must follow the table's own column order and fill it
    // completely: the nine listed first, eight counts, the carpet, nine counts and the remark make
    // 28.
    db.exec(QStringLiteral("insert into yan_list values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"), v);
}

// Two buildings with four rooms, three customers, two leases (A101 with two
// items, B201 without) and one checklist.
void standardData(const TestDatabase &db)
{
    // The building names must equal those given to addRoom below, since a room refers to its
    // building by name.
    db.exec(QStringLiteral("insert into fc_zy (id,dlmc) values (1,?)"), {QStringLiteral("东方大厦")});
    db.exec(QStringLiteral("insert into fc_zy (id,dlmc) values (2,?)"), {QStringLiteral("西湖大楼")});
    // Numbers start with A in the first building and B in the second. The search tests use this:
    // "01" matches both leased rooms, "B" just one.
    addRoom(db, 1, QStringLiteral("东方大厦"), QStringLiteral("A101"));
    addRoom(db, 2, QStringLiteral("东方大厦"), QStringLiteral("A102"));
    addRoom(db, 3, QStringLiteral("西湖大楼"), QStringLiteral("B201"));
    addRoom(db, 4, QStringLiteral("西湖大楼"), QStringLiteral("B101"));
    addCustomer(db, 1, kHuatai, QStringLiteral("Huatai Trading"), QStringLiteral("王强"));
    addCustomer(db, 2, kXinghe, QStringLiteral("Star River"), QStringLiteral("李明"));
    addCustomer(db, 3, kBeifang, QStringLiteral("North Logistics"), QStringLiteral("赵刚"));
    // Lease 1 joins customer 1 with room 1 (A101), lease 2 joins customer 2 with room 3 (B201).
    // Rooms 2 and 4 stay free and customer 3 has no lease; tests that add a lease or delete a
    // customer depend on that.
    addLease(db, 1, 1, 1);
    addLease(db, 2, 2, 3);
    addItem(db, 1, QStringLiteral("钥匙"), 3);
    addItem(db, 1, QStringLiteral("门禁卡"), 2);
    // The checklist belongs to customer 1. Customer 2 therefore has a lease but no checklist and
    // can be given one, while customer 3 has neither.
    addChecklist(db, 1, kHuatai, QStringLiteral("A101"));
}

// A signed-in clerk with levels for codes 3 (customers) and 4 (leases and
// checklists), the main window, and the customer window opened from it.
struct Desk : testsupport::WindowDesk<frmKHGL> {
    // A level for another module (code 1) is there too: it must not count.
    explicit Desk(int customers = 2, int leases = 2, const testsupport::Prepare &prepare = standardData)
        : WindowDesk({.item = QStringLiteral("khxx"),
                      .user = kClerk,
                      .levels = {{3, customers}, {4, leases}, {1, 2}},
                      .prepare =
                          [prepare](const TestDatabase &db) {
                              // The templates are installed before prepare runs, so a test's
                              // prepare can remove one or put broken content in its place, as
                              // printoutWithoutTemplate does.
                              for (const QString &t : {QStringLiteral("ALL_KH.vts"), QStringLiteral("Book_KH.vts"),
                                                       QStringLiteral("Yan_list.vts")})
                                  installTemplate(db, t);
                              // With an empty function the database gets the templates but no
                              // records.
                              if (prepare)
                                  prepare(db);
                          },
                      .size = {1100, 860},
                      .mayStayShut = true})
    {
    }

    // Clicks the tab as a user would and then checks that it became current, because a tab can be
    // barred during an add or edit. A failed QCOMPARE returns from this helper alone: the failure
    // is recorded but the calling test runs on.
    void clickTab(int tab)
    {
        testsupport::clickTab(w->KGTab, tab);
        QCOMPARE(w->KGTab->Tab(), tab);
    }
    // Maps a tab number to its record grid. Any number other than 0 or 1 gives the checklist grid.
    Grid *grid(int tab) const { return tab == 0 ? w->FG1 : tab == 1 ? w->FG2 : w->FG3; }
    static void clickRow(Grid *g, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        testsupport::clickGridRow(g, row, button);
    }
    void clickRow(int tab, int row) { clickRow(grid(tab), row); }
    QStringList column(Grid *g, int col) const { return testsupport::gridColumn(g, col); }
    QStringList column(int tab, int col) const { return column(grid(tab), col); }
    // Turns a list position into a grid row, row 0 being the captions. With the leases listed as
    // B201, A101, the text A101 is at index 1 and so in row 2. A text that is not found gives -1 +
    // 1 = 0.
    int rowOf(int tab, int col, const QString &text) const { return column(tab, col).indexOf(text) + 1; }
    void selectRow(int tab, int col, const QString &text)
    {
        // Takes the first row whose cell equals the text exactly. Row 0 means not found and must
        // be caught here, since it would otherwise stand for the caption row.
        const int r = rowOf(tab, col, text);
        QVERIFY2(r > 0, qPrintable(text));
        clickRow(tab, r);
    }
    // Types into a cell of a grid, as into the cell's editor, and leaves the
    // cell so the text goes into the grid.
    static void typeCell(Grid *g, int row, int col, const QString &text)
    {
        // The cell must be current and the grid focused before the first key, because the keys go
        // to whatever widget holds the focus.
        g->setCurrentRow(row);
        g->setCurrentCol(col);
        g->setFocus();
        // The focus widget is asked for again for each character: the first key can open the
        // cell's editor, which then takes the focus, and the rest must go there instead of to the
        // grid.
        for (const QChar c : text)
            typeText(QApplication::focusWidget(), QString(c));
        // Moving to the other column ends the cell edit and puts the text into the grid. From
        // column 1 it moves to 2, from any other column to 1, so the current cell always changes.
        g->setCurrentCol(col == 1 ? 2 : 1);
    }
    // The right button on an item line (0: below the lines) and, when the
    // line commands are offered, one of them.
    void rightClickItems(int line)
    {
        Grid *g = w->FG_WP;
        QPoint at;
        if (line > 0) {
            const QModelIndex cell = g->model()->index(line - 1, 0);
            at = g->visualRect(cell).center();
        } else {
            // A point four pixels above the lower edge lies below the lines as long as they do not
            // fill the grid's view, so the tests keep their item lists short.
            at = QPoint(g->viewport()->width() / 2, g->viewport()->height() - 4);
        }
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, at);
    }
    void lineCommand(QAction *command)
    {
        // The menu must already be open from a right click. The entry is clicked at its place in
        // the menu, so its handler runs as for a user, and the menu must have shut afterwards.
        QVERIFY(w->mnuLines->isVisible());
        QTest::mouseClick(w->mnuLines, Qt::LeftButton, {}, w->mnuLines->actionGeometry(command).center());
        QVERIFY(!w->mnuLines->isVisible());
    }
    // Appends an item line through the grid's line commands and fills it.
    void addItemLine(const QString &name, const QString &quantity)
    {
        // RowCount includes the captions, so 1 means no lines and the click goes below them;
        // otherwise it goes on the last line. The right click refuses a line that lacks its name
        // or quantity, so a test can leave the last line incomplete but cannot add another after
        // it.
        rightClickItems(w->FG_WP->RowCount() > 1 ? w->FG_WP->RowCount() - 1 : 0);
        lineCommand(w->mnuAddLine);
        // The new line is appended at the end and becomes the current one, which the typing below
        // relies on.
        const int line = w->FG_WP->RowCount() - 1;
        QCOMPARE(w->FG_WP->CurrentRow(), line);
        // An empty argument leaves the cell untouched rather than typing nothing into it. That is
        // how the checks for a missing name or quantity get their lines.
        if (!name.isEmpty())
            typeCell(w->FG_WP, line, 1, name);
        if (!quantity.isEmpty())
            typeCell(w->FG_WP, line, 2, quantity);
    }
    // Returns the raw value, so a caller can tell Null from empty text or zero with isNull().
    // dbText below loses that difference.
    QVariant stored(const QString &sql, const QVariantList &params = {}) const { return db.scalar(sql, params); }
    QString dbText(const QString &sql, const QVariantList &params = {}) const
    {
        // Trimmed text for comparing with grid cells and printouts. A Null comes back as empty
        // text, so use stored() where the two must be told apart.
        return db.scalar(sql, params).toString().trimmed();
    }
    // Counts the rows of a table, or those meeting a condition given without the word where.
    // Values go in as parameters in the order of their question marks.
    int count(const QString &table, const QString &where = QString(), const QVariantList &params = {}) const
    {
        return db.scalar(QStringLiteral("select count(*) from ") + table + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                         params).toInt();
    }
    using WindowDesk::items;
    // The stored items of a lease as "name=quantity", the same form gridItems() gives, so what is
    // stored and what is shown can be compared with the same expected list.
    QStringList items(int lease) const
    {
        // Opens a connection of its own instead of borrowing the window's, so what is read is what
        // the database holds and not the window's view of it.
        platform::ado::Connection cn;
        cn.Open(db.connectionString());
        platform::ado::Recordset rs;
        rs.Open(QStringLiteral("select wpmc, wpsl from kf_wp where khid=?"), cn, platform::ado::adOpenKeyset,
                platform::ado::adLockReadOnly, -1, {lease});
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.cell(r, 0).toString() + u'=' + rs.cell(r, 1).toString();
        return out;
    }
    // The item lines as the grid shows them, saved or not. Row 0 holds the captions and is left
    // out, so a grid without lines gives an empty list.
    QStringList gridItems() const
    {
        QStringList out;
        for (int r = 1; r < w->FG_WP->RowCount(); ++r)
            out << w->FG_WP->CellAt(r, 1) + u'=' + w->FG_WP->CellAt(r, 2);
        return out;
    }
    // The field that holds the focus, a list's own line edit counting as the list.
    QWidget *focusField() const
    {
        // In an editable list the keyboard focus sits in the inner line edit, whose parent is the
        // combo box. Going up one level lets tests compare with the field itself; other widgets
        // are returned as they are, and null if nothing has the focus.
        QWidget *f = focus();
        if (f && qobject_cast<QComboBox *>(f->parentWidget()))
            return f->parentWidget();
        return f;
    }
    // A lease for a free room, entered through the widgets, not yet saved.
    void enterLease(const QString &customer, const QString &building, const QString &room)
    {
        if (!customer.isEmpty())
            choose(w->cmbKGMC, customer);
        choose(w->cmbDLMC, building);
        choose(w->txtFJH, room);
    }
};

// Repeats a whole string, used to build texts that lie exactly at or just past a length limit. The
// limits count a Chinese character as two bytes: repeat("中", 21) has 21 characters but 42 bytes. A
// count of zero or less gives an empty string.
QString repeat(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

using Inputs = QList<std::pair<QString, QString>>;
// Needed for addColumn and QFETCH to carry the type in a QVariant. The alias is needed too:
// written out, the type contains a comma, which the preprocessor would take for a second macro
// argument.
Q_DECLARE_METATYPE(Inputs)

class TstFrmKHGL : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---------------------------------------------------------------- load

    void opensWithItsTabsGridsAndLists()
    {
        // Checks the state right after loading: geometry, captions, grids, first records, lists
        // and locks. Most later tests take these as given, so when many of them fail together this
        // is the one to read first.
        Desk d;
        frmKHGL *w = d.w;
        QVERIFY(w);
        // The recorder keeps message boxes instead of showing them. Their texts are passed as the
        // failure message, so an unexpected box names itself in the test output.
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(w->windowTitle(), QStringLiteral("客户管理"));
        QCOMPARE(w->size(), platform::twipsToPixels(9795, 8535));
        QWidget *frame = w->frame();
        const QSize area = d.main->mdiArea()->viewport()->size();
        // The window is centred in the MDI area but never placed at a negative position, so its
        // top left corner stays reachable when the area is smaller than the window.
        QCOMPARE(frame->pos(), QPoint(qMax(0, (area.width() - frame->width()) / 2),
                                      qMax(0, (area.height() - frame->height()) / 2)));
        QCOMPARE(w->KGTab->Tabs(), 3);
        QCOMPARE(w->KGTab->Tab(), 0);
        QCOMPARE(w->KGTab->tabText(0), QStringLiteral("客户信息"));
        QCOMPARE(w->KGTab->tabText(1), QStringLiteral("租赁信息"));
        QCOMPARE(w->KGTab->tabText(2), QStringLiteral("入住清单"));
        QVERIFY(!w->Command1->isVisible());
        QCOMPARE(w->HZCheck->text(), QStringLiteral("汇总"));
        for (QGroupBox *f : {w->Frame1, w->Frame2, w->Frame3})
            QCOMPARE(f->title(), QStringLiteral("查询"));

        // Every field's caption, as its buddy label.
        QHash<QString, QString> captions;
        // Fields are matched to captions through the labels' buddy links, not their places on the
        // form. Labels without a buddy are passed over.
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->buddy())
                captions.insert(l->buddy()->objectName(), l->text());
        const QList<std::pair<const char *, const char16_t *>> expected = {
            {"txtQYMC_C", u"业主名称(中)"}, {"txtQYMC_E", u"业主名称(英)"}, {"txtQYXZ", u"企业性质"},
            {"txtZCZJ", u"注册资金"},       {"txtJYFW", u"企业经营范围"},   {"txtFRDB", u"法人代表"},
            {"txtLXR", u"联系人"},          {"txtDH", u"电话"},             {"txtCZ", u"传真"},
            {"txtMail", u"电子邮件"},       {"Text1", u"业主名称(中)"},     {"Text2", u"业主名称(英)"},
            {"cmbKGMC", u"业主名称"},       {"dtKSSJ", u"开始时间"},        {"Xian", u"期限（月）"},
            {"cmbDLMC", u"大楼名称"},       {"txtFJH", u"房间号"},          {"cmbFJLX", u"房间类型"},
            {"cmbFJBZ", u"房间标准"},       {"txtZYMJ", u"租用面积"},       {"txtDJ", u"单价"},
            {"txtWYGLF", u"物业管理费"},    {"txtMZQK", u"免租情况"},       {"txtTBTJ", u"特别条件"},
            {"txtSBDS", u"水表读数"},       {"txtDBDS", u"电表读数"},       {"txtQBDS", u"煤气读数"},
            {"txtKHDB", u"客户代表"},       {"txtJBR", u"经办人"},          {"txtBZ", u"备   注"},
            {"Combo1", u"业主名称"},        {"Combo2", u"房间号"},          {"cmbKGMC2", u"业主名称"},
            {"Combo3", u"位    置"},        {"Text4", u"房    号"},         {"Combo4", u"租赁方式"},
            {"Text5", u"墙面"},             {"Text6", u"窗玻璃"},           {"Text7", u"天花板"},
            {"Text8", u"开天窗把手"},       {"Text9", u"电气插座"},         {"Text10", u"电话插座"},
            {"Text11", u"中央空调开关"},    {"Text12", u"照明电箱"},        {"Text13", u"日光灯开关"},
            {"Text14", u"日光灯灯管"},      {"Text15", u"筒灯"},            {"Text16", u"射灯"},
            {"Text17", u"喷    淋"},        {"Text18", u"烟    感"},        {"Text19", u"应急广播"},
            {"Text20", u"出风口"},          {"Text21", u"回风口"},          {"Text22", u"门 钥 匙"},
            {"Text23", u"信箱钥匙"},        {"Text24", u"水表度数"},        {"Text25", u"电表度数"},
            {"Text26", u"地毯"},            {"Text27", u"备注"},            {"cmbKGMC3", u"业主名称"},
            {"Combo5", u"房间号"},
        };
        // The equal count catches a labelled field that is not in the list; the loop below then
        // catches one that is absent or has the wrong text.
        QCOMPARE(captions.size(), expected.size());
        for (const auto &[name, text] : expected)
            QCOMPARE(captions.value(QLatin1String(name)), QString::fromUtf16(text));
        // checklistField counts from 1 in the order of the grid's columns. The first four are
        // irregular because three of them are lists; from 5 on, field k is the box Text<k>.
        for (int k = 1; k <= 27; ++k)
            QCOMPARE(w->checklistField(k)->objectName(),
                     k == 1 ? QStringLiteral("cmbKGMC2") : k == 2 ? QStringLiteral("Combo3") : k == 3 ? QStringLiteral("Text4")
                     : k == 4 ? QStringLiteral("Combo4") : QStringLiteral("Text%1").arg(k));

        // Grids: captions, widths, the hidden id column.
        const QList<std::tuple<Grid *, QStringList, int>> grids = {
            {w->FG1, {"业主名称（中）", "企业名称（英）", "业主性质", "注册资金", "企业经营范围", "法人代表", "联系人", "电话", "传真", "电子邮件", "id"}, 11},
            {w->FG2, {"业主名称", "大楼名称 ", "房间号", "房间类型", "房间标准", "租赁开始时间", "期限", "租用面积", "单价", "物业管理费",
                      "水表读数", "电表读数", "煤气读数", "客户代表", "经办人", "特别条件", "免租条件", "备注", "id"}, 19},
            {w->FG3, {"业主名称", "位置", "房号", "租赁方式", "墙面", "窗玻璃", "天花板", "开天窗把手", "电气插座", "电话插座", "空调开关",
                      "照明电箱", "日光灯开关", "日光灯灯管", "筒灯", "射灯", "喷淋", "烟感", "应急广播", "出风口", "回风口", "门钥匙",
                      "信箱钥匙", "水表", "电表", "地毯", "备注", "id"}, 28},
            {w->FG_WP, {"物品名称", "数量", ""}, 3},
        };
        // Caption columns count from 1 while Qt's own isColumnHidden and columnWidth count from 0,
        // hence the c - 1. Cols is one more than the captions because column 0 is counted too. The
        // hidden last column holds the record's id in the three record grids.
        for (const auto &[g, headers, idCol] : grids) {
            QCOMPARE(g->Cols(), headers.size() + 1);
            for (int c = 1; c <= headers.size(); ++c)
                QCOMPARE(g->CellAt(0, c), headers[c - 1]);
            for (int c = 1; c < g->Cols(); ++c)
                QCOMPARE(g->isColumnHidden(c - 1), c == idCol);
        }
        // The index is Qt's, from 0: 0 is the first caption, 15 on the lease grid is 特别条件 and 14
        // on the checklist grid is 筒灯.
        QCOMPARE(w->FG1->columnWidth(0), platform::twipsToPixelsX(2850));
        QCOMPARE(w->FG2->columnWidth(15), platform::twipsToPixelsX(3465));
        QCOMPARE(w->FG3->columnWidth(14), platform::twipsToPixelsX(570));
        QCOMPARE(w->FG_WP->columnWidth(0), platform::twipsToPixelsX(1515));

        // Customers newest first, columns by position.
        QCOMPARE(d.column(0, 11), (QStringList{"3", "2", "1"}));
        // Database columns in the order of grid columns 1 to 10. With the newest customer first,
        // id 1 is in row 3.
        const QStringList columns{"zwmc", "ywmc", "qyxz", "zczj", "qyjyfw", "frdb", "lxr", "dh", "cz", "mail"};
        for (int c = 1; c <= 10; ++c)
            QCOMPARE(w->FG1->CellAt(3, c), d.dbText(QStringLiteral("select %1 from kg_kh where id=1").arg(columns[c - 1])));
        // Leases with their customer and room.
        QCOMPARE(d.column(1, 19), (QStringList{"2", "1"}));
        // Numbers are taken from the database as text instead of being written out here, so the
        // test does not depend on how a database formats a decimal such as 88.5.
        const QStringList lease1 = {kHuatai, "东方大厦", "A101", "写字间1", "甲级1", "2003-05-07",
                                    d.dbText("select qx from kg_zl where id=1"), d.dbText("select zymj from kg_zl where id=1"),
                                    d.dbText("select dj from kg_zl where id=1"), d.dbText("select glf from kg_zl where id=1"),
                                    d.dbText("select sbds from kg_zl where id=1"), d.dbText("select dbds from kg_zl where id=1"),
                                    d.dbText("select qbds from kg_zl where id=1"), "代表1", "经办1", "特别1", "免三个月", "备注1"};
        for (int c = 1; c <= 18; ++c)
            QCOMPARE(w->FG2->CellAt(2, c), lease1[c - 1]);
        // Checklists with the carpet colour in column 26.
        QCOMPARE(w->FG3->CellAt(1, 1), kHuatai);
        // These cells show the shift made by the carpet: the value stored as 18 is in column 17,
        // 26 is in column 25, and the colour itself in column 26.
        QCOMPARE(w->FG3->CellAt(1, 3), QStringLiteral("A101"));
        QCOMPARE(w->FG3->CellAt(1, 17), QStringLiteral("18"));
        QCOMPARE(w->FG3->CellAt(1, 25), QStringLiteral("26"));
        QCOMPARE(w->FG3->CellAt(1, 26), QStringLiteral("灰"));
        QCOMPARE(w->FG3->CellAt(1, 27), QStringLiteral("无"));
        QCOMPARE(w->FG3->CellAt(1, 28), QStringLiteral("1"));

        // Each tab shows its first row; the lease its items.
        QCOMPARE(w->txtQYMC_C->text(), kBeifang);
        // The first row of the lease grid is lease 2, which has no items, so the items grid holds
        // just its caption row.
        QCOMPARE(w->cmbKGMC->currentText(), kXinghe);
        QCOMPARE(w->txtFJH->currentText(), QStringLiteral("B201"));
        QCOMPARE(w->FG_WP->RowCount(), 1);
        QCOMPARE(w->Text26->text(), QStringLiteral("灰"));
        QCOMPARE(w->Text17->text(), QStringLiteral("18"));

        // Lists.
        const QStringList names = Desk::items(w->cmbKGMC);
        // The names are compared as a set because their order in the list is not part of the test.
        // The other two lists are compared with the same QStringList, so they must have the same
        // order as this one.
        QCOMPARE(QSet<QString>(names.begin(), names.end()), (QSet<QString>{kHuatai, kXinghe, kBeifang}));
        QCOMPARE(Desk::items(w->cmbKGMC2), names);
        QCOMPARE(Desk::items(w->cmbKGMC3), names);
        // Combo1 is still empty at load; it is filled when the customer tab is first left, which
        // customerListsFollowTheCustomerTab covers.
        QVERIFY(Desk::items(w->Combo1).isEmpty());
        const QStringList rooms = Desk::items(w->Combo2);
        QCOMPARE(QSet<QString>(rooms.begin(), rooms.end()), (QSet<QString>{"A101", "A102", "B201", "B101"}));
        QCOMPARE(Desk::items(w->Combo5), rooms);
        QCOMPARE(Desk::items(w->Text4), rooms);
        QCOMPARE(Desk::items(w->cmbDLMC), (QStringList{"东方大厦", "西湖大楼"}));
        QCOMPARE(Desk::items(w->Combo3), (QStringList{"E", "S", "W", "N"}));
        QCOMPARE(Desk::items(w->Combo4), (QStringList{"租", "购"}));
        for (QComboBox *c : {w->cmbKGMC3, w->Combo2, w->Combo5, w->Combo1})
            QVERIFY(c->currentText().isEmpty());

        // View mode: every field locked and grey, print hidden.
        for (QWidget *f : QList<QWidget *>{w->txtQYMC_C, w->txtMail, w->cmbKGMC, w->txtFJH, w->Xian, w->txtBZ, w->dtKSSJ,
                                           w->cmbKGMC2, w->Text4, w->Text27}) {
            // The date field is disabled like the others but does not get the grey background, so
            // its colour is not compared.
            QVERIFY2(!f->isEnabled(), qPrintable(f->objectName()));
            if (f != w->dtKSSJ)
                QCOMPARE(f->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
        }
        QCOMPARE(w->FG_WP->EditingMode(), 0);
        // Grid_lock is 99 while the item lines are locked and 0 during an add or edit. Together
        // with EditingMode (0 locked, 2 editable) it decides whether item lines can be changed.
        QCOMPARE(w->Grid_lock, 99);
        // The three search images stay enabled in view although the record fields are locked.
        QVERIFY(w->Label30->isEnabled() && w->Label33->isEnabled() && w->Image1->isEnabled());
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!d.printVisible());
        // The lease tab shows print, not yet enabled.
        d.clickTab(1);
        // Showing and enabling print are separate: the button appears with the lease tab, but it
        // is not enabled until a search has found something.
        QVERIFY(d.printVisible());
        QCOMPARE(d.buttons(), kViewRows);
        d.clickTab(0);
        QVERIFY(!d.printVisible());
    }

    // The first level governs the customer tab, the second both the lease and the checklist tab.
    // Tabs without a level are hidden, and the first visible one is current: with 0 and 1 that is
    // tab 1. The buttons expected are those of the current tab, so full customers with read-only
    // leases still starts with all of them.
    void levels_data()
    {
        QTest::addColumn<int>("customers");
        QTest::addColumn<int>("leases");
        QTest::addColumn<QList<bool>>("visible");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("buttons");
        QTest::newRow("full") << 2 << 2 << QList<bool>{true, true, true} << 0 << kViewRows;
        QTest::newRow("customers read-only") << 1 << 2 << QList<bool>{true, true, true} << 0 << kReadOnly;
        QTest::newRow("no customers, leases read-only") << 0 << 1 << QList<bool>{false, true, true} << 1 << kReadOnly;
        QTest::newRow("customers full, leases read-only") << 2 << 1 << QList<bool>{true, true, true} << 0 << kViewRows;
        QTest::newRow("no customers, leases full") << 0 << 2 << QList<bool>{false, true, true} << 1 << kViewRows;
        QTest::newRow("customers read-only, no leases") << 1 << 0 << QList<bool>{true, false, false} << 0 << kReadOnly;
        QTest::newRow("customers full, no leases") << 2 << 0 << QList<bool>{true, false, false} << 0 << kViewRows;
    }
    void levels()
    {
        QFETCH(int, customers);
        QFETCH(int, leases);
        QFETCH(QList<bool>, visible);
        QFETCH(int, current);
        QFETCH(QList<int>, buttons);
        Desk d(customers, leases);
        QVERIFY(d.w);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        for (int t = 0; t < 3; ++t)
            QCOMPARE(d.w->KGTab->TabVisible(t), visible[t]);
        QCOMPARE(d.w->KGTab->Tab(), current);
        QCOMPARE(d.buttons(), buttons);
        QVERIFY(!d.printVisible());
        QVERIFY(!d.w->Toolbar1->Buttons(8).Enabled());
        // One entry per tab, so the lease level appears twice.
        QCOMPARE(d.w->Tab_right, (QVector<qint16>{qint16(customers), qint16(leases), qint16(leases)}));
        // A read-only tab keeps its buttons off, also when a row is chosen.
        if (leases == 1) {
            // When the customer tab is hidden the window already starts on the lease tab, and no
            // click is needed.
            if (current != 1)
                d.clickTab(1);
            QCOMPARE(d.buttons(), kReadOnly);
            // Row 2 is lease 1. Choosing a row normally sets the toolbar anew, so the buttons are
            // compared again after it, while the fields must still follow the row.
            d.clickRow(1, 2);
            QCOMPARE(d.buttons(), kReadOnly);
            QCOMPARE(d.w->cmbKGMC->currentText(), kHuatai);
        }
    }

    void noLevelNoWindow()
    {
        // Level 2 for module code 1 is granted here as well, so the refusal shows that a right to
        // another module does not open this window.
        Desk d(0, 0);
        QVERIFY(!d.w);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您没有进入客户管理模块的权限，对不起！")});
    }

    void brokenLeasesAtLoad()
    {
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            addLease(db, 3, 9, 2, QVariant());  // customer 9 does not exist
            addLease(db, 4, 1, 99);             // room 99 does not exist
            addLease(db, 5, 9, 98);             // neither
        });
        QVERIFY(d.w);
        // One message per broken link, in grid order from the newest lease: lease 5 lacks room and
        // customer, lease 4 its room, lease 3 its customer. That gives room, customer, room,
        // customer.
        QCOMPARE(d.boxes.texts(), (QStringList{"房间信息已被破坏！", "客户信息已被破坏！", "房间信息已被破坏！", "客户信息已被破坏！"}));
        QCOMPARE(d.column(1, 19), (QStringList{"5", "4", "3", "2", "1"}));
        // Row 3 is lease 3: the customer name is blank but the room is still shown. A broken link
        // empties its own columns and the row stays.
        QCOMPARE(d.w->FG2->CellAt(3, 1), QString());
        QCOMPARE(d.w->FG2->CellAt(3, 3), QStringLiteral("A102"));
        QCOMPARE(d.w->FG2->CellAt(3, 7), QStringLiteral("0")); // term is Null
        QCOMPARE(d.w->FG2->CellAt(2, 1), kHuatai);
        // Columns 2 to 5 come from the room, so for lease 4 they are blank while the customer in
        // column 1 is shown.
        for (int c = 2; c <= 5; ++c)
            QCOMPARE(d.w->FG2->CellAt(2, c), QString());
        QCOMPARE(d.w->FG2->CellAt(1, 1), QString());
        QCOMPARE(d.w->FG2->CellAt(1, 2), QString());
        // A search lists only leases whose customer and room exist.
        d.boxes.clear();
        d.clickTab(1);
        QTest::mouseClick(d.w->Label33, Qt::LeftButton);
        QVERIFY(d.boxes.calls.isEmpty());
        // A search lists leases by rising id, unlike the load with its newest first, so rows must
        // be looked up again after a search.
        QCOMPARE(d.column(1, 19), (QStringList{"1", "2"}));
    }

    void emptyTables()
    {
        // The prepare function does nothing, so the tables are empty. A grid then has one row, the
        // captions, and the lease's start date falls back to today.
        Desk d(2, 2, [](const TestDatabase &) {});
        for (int t = 0; t < 3; ++t)
            QCOMPARE(d.grid(t)->RowCount(), 1);
        QCOMPARE(d.buttons(), kViewNoRows);
        QVERIFY(d.w->txtQYMC_C->text().isEmpty());
        QCOMPARE(d.w->dtKSSJ->date(), QDate::currentDate());
        d.clickTab(2);
        QCOMPARE(d.buttons(), kViewNoRows);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // Customers present, no checklist: the empty checklist tab leaves its
    // toolbar until a row is chosen.
    void lastEmptyTabSetsTheToolbar()
    {
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("delete from yan_list"));
        });
        // Three customers are listed and the first is shown, yet the toolbar is that of a tab
        // without rows, because the checklist tab was the last to set it during loading.
        QCOMPARE(d.buttons(), kViewNoRows);
        QCOMPARE(d.w->txtQYMC_C->text(), kBeifang);
        d.clickRow(0, 2);
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.w->txtQYMC_C->text(), kXinghe);
    }

    // ------------------------------------------------------------ customers

    void addsEditsAndDeclinesACustomer()
    {
        Desk d;
        frmKHGL *w = d.w;
        // A lease's items are on show; adding on any tab empties them.
        d.clickTab(1);
        d.selectRow(1, 3, QStringLiteral("A101"));
        QCOMPARE(d.gridItems(), (QStringList{"钥匙=3", "门禁卡=2"}));
        d.clickTab(0);
        // The toolbar numbers used throughout: 1 adds, 2 edits, 3 deletes, 5 saves, 6 cancels, 8
        // prints and 10 closes the window.
        d.press(1);
        QCOMPARE(w->FG_WP->RowCount(), 1);
        // Add_mode is 1 while adding and 0 while editing; the save uses the same button in both
        // cases.
        QCOMPARE(w->Add_mode, 1);
        QCOMPARE(w->Grid_lock, 0);
        QCOMPARE(d.buttons(), kEditing);
        // The other tabs are barred until the save or cancel, so a half-entered record cannot be
        // left behind on a hidden tab.
        QVERIFY(!w->KGTab->TabSelectable(1) && !w->KGTab->TabSelectable(2) && w->KGTab->TabSelectable(0));
        QVERIFY(w->txtQYMC_C->text().isEmpty() && w->txtMail->text().isEmpty());
        QCOMPARE(d.focus(), w->txtQYMC_C);
        QVERIFY(!w->Label30->isEnabled());
        // An unlocked field goes back to the application's normal background from the grey of view
        // mode.
        QCOMPARE(w->txtQYMC_C->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Active, QPalette::Base));

        typeText(w->txtQYMC_C, QStringLiteral("  新华公司  "));
        typeText(w->txtQYMC_E, QStringLiteral("Xinhua Co."));
        typeText(w->txtFRDB, QStringLiteral("周平"));
        typeText(w->txtMail, QStringLiteral("xh@example.cn"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.stored("select zwmc from kg_kh where id=4").toString(), QStringLiteral("新华公司"));
        QCOMPARE(d.stored("select zczj from kg_kh where id=4").toDouble(), 0.0);
        QVERIFY(!d.stored("select zczj from kg_kh where id=4").isNull());
        QCOMPARE(d.stored("select qyxz from kg_kh where id=4").toString(), QString());
        QVERIFY(!d.stored("select qyxz from kg_kh where id=4").isNull());
        // Appended, chosen, the registered capital shown as typed.
        QCOMPARE(w->FG1->RowCount(), 5);
        // A new record is appended at the end and selected there, although loading lists the
        // newest first. Its capital cell stays blank, as typed, while the database holds 0.
        QCOMPARE(w->FG1->CurrentRow(), 4);
        QCOMPARE(w->FG1->CellAt(4, 1), QStringLiteral("新华公司"));
        QCOMPARE(w->FG1->CellAt(4, 4), QString());
        QCOMPARE(w->FG1->CellAt(4, 11), QStringLiteral("4"));
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(w->KGTab->TabSelectable(1) && w->KGTab->TabSelectable(2));
        QVERIFY(!w->txtQYMC_C->isEnabled());
        QVERIFY(w->Label30->isEnabled());

        // Edit: confirmed, written and shown in the row.
        d.press(2);
        QCOMPARE(w->Add_mode, 0);
        retype(w->txtZCZJ, QStringLiteral("1000"));
        retype(w->txtDH, QStringLiteral("88886666"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        // The kind is the sum of the button set and the icon: OK and Cancel with a question mark.
        QCOMPARE(d.boxes.calls[0].kind, int(platform::vbOKCancel + platform::vbQuestion));
        QCOMPARE(d.stored("select zczj from kg_kh where id=4").toDouble(), 1000.0);
        QCOMPARE(d.stored("select dh from kg_kh where id=4").toString(), QStringLiteral("88886666"));
        QCOMPARE(w->FG1->CellAt(4, 4), QStringLiteral("1000"));
        QCOMPARE(w->FG1->CellAt(4, 8), QStringLiteral("88886666"));
        QCOMPARE(d.buttons(), kViewRows);

        // Declined: the stored values come back, nothing is written.
        d.boxes.clear();
        d.press(2);
        retype(w->txtDH, QStringLiteral("1"));
        // The answer is set before the save because the recorder replies at once when the question
        // comes. A question without a prepared answer goes through as OK, as in the edit above.
        d.boxes.answer(platform::vbCancel);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        // Declining ends the edit: the field shows the stored value again and is locked, and the
        // toolbar returns to view.
        QCOMPARE(w->txtDH->text(), QStringLiteral("88886666"));
        QCOMPARE(d.stored("select dh from kg_kh where id=4").toString(), QStringLiteral("88886666"));
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!w->txtDH->isEnabled());

        // The other tabs offer the new customer once this tab is left.
        QVERIFY(!Desk::items(w->cmbKGMC).contains(QStringLiteral("新华公司")));
        d.clickTab(2);
        for (QComboBox *c : {w->cmbKGMC, w->cmbKGMC2, w->cmbKGMC3, w->Combo1})
            QVERIFY2(Desk::items(c).contains(QStringLiteral("新华公司")), qPrintable(c->objectName()));
    }

    // An empty message means the save is expected to succeed, an empty focus that the focus is not
    // checked. Limits count bytes with a Chinese character as two: 20 of them make 40 and pass, 21
    // make 42 and fail, and 39 letters with one Chinese character make 41 and fail.
    void customerChecks_data()
    {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QString>("focus");
        using I = Inputs;
        const QString limit = QStringLiteral("%1不能超过 %2 个字符!");
        QTest::newRow("name of 20 Chinese characters") << I{{"txtQYMC_C", repeat("中", 20)}} << QString() << QString();
        QTest::newRow("name of 21 Chinese characters") << I{{"txtQYMC_C", repeat("中", 21)}} << limit.arg("企业名称(中)").arg(40) << "txtQYMC_C";
        QTest::newRow("39 letters and a Chinese one") << I{{"txtQYMC_C", repeat("a", 39) + "中"}} << limit.arg("企业名称(中)").arg(40) << "txtQYMC_C";
        // Two things are wrong here, a blank name and an English name that is too long. The length
        // is reported, so the length checks come before the check for an empty name.
        QTest::newRow("blank name, long English name") << I{{"txtQYMC_C", "  "}, {"txtQYMC_E", repeat("e", 41)}} << limit.arg("企业名称(英)").arg(40) << "txtQYMC_E";
        QTest::newRow("nature") << I{{"txtQYXZ", repeat("企", 11)}} << limit.arg("企业性质").arg(20) << "txtQYXZ";
        QTest::newRow("scope of 250 bytes") << I{{"txtJYFW", repeat("经", 125)}} << QString() << QString();
        QTest::newRow("scope of 252 bytes") << I{{"txtJYFW", repeat("经", 126)}} << limit.arg("企业经营范围").arg(250) << "txtJYFW";
        QTest::newRow("legal representative") << I{{"txtFRDB", repeat("法", 6)}} << limit.arg("法人代表").arg(10) << "txtFRDB";
        QTest::newRow("contact") << I{{"txtLXR", repeat("x", 11)}} << limit.arg("联系人").arg(10) << "txtLXR";
        QTest::newRow("telephone") << I{{"txtDH", repeat("1", 21)}} << limit.arg("电话").arg(20) << "txtDH";
        QTest::newRow("fax") << I{{"txtCZ", repeat("2", 21)}} << limit.arg("传真").arg(20) << "txtCZ";
        QTest::newRow("e-mail of 20") << I{{"txtMail", repeat("m", 20)}} << QString() << QString();
        QTest::newRow("e-mail of 21") << I{{"txtMail", repeat("m", 21)}} << limit.arg("E-mail").arg(20) << "txtMail";
        QTest::newRow("blank name") << I{{"txtQYMC_C", "   "}} << "企业名称(中)不能为空!" << "txtQYMC_C";
        QTest::newRow("blank legal representative") << I{{"txtFRDB", ""}} << "法人代表不能为空!" << "txtFRDB";
        // The blanks around the name show that it is trimmed before being compared with the
        // existing names.
        QTest::newRow("name taken") << I{{"txtQYMC_C", " " + kXinghe + " "}} << "您输入的企业名称(中)已经存在!" << "txtQYMC_C";
        QTest::newRow("capital with a unit") << I{{"txtZCZJ", "100万"}} << "类型不匹配" << QString();
        QTest::newRow("capital of eight digits") << I{{"txtZCZJ", "99999999"}} << QString() << QString();
    }
    void customerChecks()
    {
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk d;
        frmKHGL *w = d.w;
        d.press(1);
        // Name and legal representative are filled validly first, so what a row changes is the one
        // thing that can be refused.
        typeText(w->txtQYMC_C, QStringLiteral("测试公司"));
        typeText(w->txtFRDB, QStringLiteral("张三"));
        for (const auto &[name, value] : inputs)
            retype(w->findChild<QWidget *>(name), value);
        d.press(5);
        if (message.isEmpty()) {
            QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
            QCOMPARE(d.count("kg_kh"), 4);
            QCOMPARE(d.buttons(), kViewRows);
            const QStringList boxes{"txtQYMC_C", "txtQYMC_E", "txtQYXZ", "txtZCZJ", "txtJYFW",
                                    "txtFRDB",   "txtLXR",    "txtDH",   "txtCZ",   "txtMail"};
            // The two lists run in parallel, and the position plus one is also the grid column:
            // txtDH is at index 7, its database column is dh and its grid column 8.
            const QStringList columns{"zwmc", "ywmc", "qyxz", "zczj", "qyjyfw", "frdb", "lxr", "dh", "cz", "mail"};
            for (const auto &[name, value] : inputs) {
                const int c = int(boxes.indexOf(name)) + 1;
                // The stored capital is left out because it is a number and its text may be
                // written differently from what was typed. The other boxes must be stored exactly
                // as typed, without the blanks at the ends.
                QCOMPARE(w->FG1->CellAt(4, c), value.trimmed());
                if (name != u"txtZCZJ")
                    QCOMPARE(d.stored(QStringLiteral("select %1 from kg_kh where id=4").arg(columns[c - 1])).toString(),
                             value.trimmed());
            }
            return;
        }
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
        // A refused save stores nothing, adds no row and stays in the add, so the user can correct
        // the field and save again.
        QCOMPARE(d.count("kg_kh"), 3);
        QCOMPARE(w->FG1->RowCount(), 4);
        QCOMPARE(d.buttons(), kEditing);
        if (!focus.isEmpty())
            QCOMPARE(d.focus()->objectName(), focus);
    }

    // Keeping the name passes the uniqueness check; taking another's does not.
    void customerRename()
    {
        Desk d;
        frmKHGL *w = d.w;
        d.selectRow(0, 1, kXinghe);
        d.press(2);
        retype(w->txtLXR, QStringLiteral("新联系人"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.stored("select lxr from kg_kh where id=2").toString(), QStringLiteral("新联系人"));
        d.boxes.clear();
        d.press(2);
        retype(w->txtQYMC_C, kHuatai);
        d.press(5);
        // The name check comes before the question: the refusal is the only box, and the edit
        // stays open, so the next name can be tried without pressing edit again.
        QCOMPARE(d.boxes.texts(), QStringList{"您输入的企业名称(中)已经存在!"});
        QCOMPARE(d.buttons(), kEditing);
        d.boxes.clear();
        retype(w->txtQYMC_C, QStringLiteral("星河科技集团"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.stored("select zwmc from kg_kh where id=2").toString(), QStringLiteral("星河科技集团"));
        // The stored copies keep the old name.
        d.db.exec(QStringLiteral("insert into SF_ST (ID, GSMC) values (1, ?)"), {kXinghe});
        QCOMPARE(d.count("SF_ST", "GSMC=?", {kXinghe}), 1);
    }

    // Names and wildcards follow SQL LIKE: part of a name is enough, % and _ match as wildcards, a
    // backslash stands for itself and letter case does not count. Blanks around the text are
    // dropped. With both boxes filled both must match, so "华" with "River" finds nothing.
    void customerSearch_data()
    {
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QStringList>("found"); // empty: nothing found
        // The search has an order of its own: the ids come as 3, 1, 2, while loading shows 3, 2,
        // 1.
        QTest::newRow("everyone") << "" << "" << QStringList{kBeifang, kHuatai, kXinghe};
        QTest::newRow("part of a Chinese name") << "贸易" << "" << QStringList{kHuatai};
        QTest::newRow("part of an English name") << "" << "River" << QStringList{kXinghe};
        QTest::newRow("both") << " 华 " << "Trading" << QStringList{kHuatai};
        QTest::newRow("both, no match") << "华" << "River" << QStringList{};
        QTest::newRow("percent is a wildcard") << "%" << "" << QStringList{kBeifang, kHuatai, kXinghe};
        QTest::newRow("underscore is a wildcard") << "星_科" << "" << QStringList{kXinghe};
        QTest::newRow("backslash is a character") << "\\" << "" << QStringList{};
        QTest::newRow("other letter case") << "" << "huatai" << QStringList{kHuatai};
        QTest::newRow("capitals") << "" << "STAR RIVER" << QStringList{kXinghe};
        QTest::newRow("wildcard in other letter case") << "" << "NORTH_LOG" << QStringList{kBeifang};
        QTest::newRow("Chinese with other letter case") << "华泰" << "TRADING" << QStringList{kHuatai};
        QTest::newRow("nothing") << "无此公司" << "" << QStringList{};
    }
    void customerSearch()
    {
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        QFETCH(QStringList, found);
        Desk d;
        frmKHGL *w = d.w;
        retype(w->Text1, chinese);
        retype(w->Text2, english);
        QTest::mouseClick(w->Label30, Qt::LeftButton);
        QCOMPARE(d.column(0, 1), found);
        QVERIFY(!d.printVisible());
        if (found.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{"没有符合条件的客户信息!"});
            // A search without a result empties the fields as well as the grid, so no record from
            // before is left on show for edit or delete.
            QVERIFY(w->txtQYMC_C->text().isEmpty());
            QCOMPARE(d.buttons(), kViewNoRows);
        } else {
            QVERIFY(d.boxes.calls.isEmpty());
            QCOMPARE(w->FG1->CurrentRow(), 1);
            QCOMPARE(w->txtQYMC_C->text(), found.first());
            // The hidden id is compared with the database, since later edits and deletes find the
            // record by it and not by the name.
            QCOMPARE(w->FG1->CellAt(1, 11), d.dbText("select id from kg_kh where zwmc=?", {found.first()}));
            QCOMPARE(d.buttons(), kViewRows);
        }
    }

    void searchOnReadOnlyCustomers()
    {
        Desk d(1, 2);
        QTest::mouseClick(d.w->Label30, Qt::LeftButton);
        // Four rows are the captions and three customers: a read-only user can search, but finding
        // rows does not switch on add, edit or delete.
        QCOMPARE(d.w->FG1->RowCount(), 4);
        QCOMPARE(d.buttons(), kReadOnly);
    }

    // The checks run before the question, and again while the delete holds
    // the customer: a record another desk saved naming the customer while
    // the question was open refuses the delete too.
    void customerDeleteRefused_data()
    {
        // The early rows also fix the order of the checks. Customer 1 has a lease and a checklist
        // and customer 2 a lease and a car park entry: both report the lease. Customer 3 with a
        // checklist and a car park entry reports the checklist.
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("uses"); // statements naming the customer as ?
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("duringQuestion"); // the uses written while the question shows
        QTest::newRow("lease, checklist") << kHuatai << QStringList{} << "本客户信息已被租赁信息使用，您可先删除其租赁信息！" << false;
        QTest::newRow("lease and car park") << kXinghe << QStringList{"insert into ba_tc (id, Company_name) values (1, ?)"}
                                            << "本客户信息已被租赁信息使用，您可先删除其租赁信息！" << false;
        QTest::newRow("checklist and car park")
            << kBeifang
            << QStringList{"insert into ba_tc (id, Company_name) values (1, ?)",
                           "insert into yan_list (ID, Owner, RoomNum) values (2, ?, 'A102')"}
            << "本客户信息已被入住清单使用，您可先删除其入住清单信息！" << false;
        QTest::newRow("car park") << kBeifang << QStringList{"insert into ba_tc (id, Company_name) values (1, ?)"}
                                  << "本客户信息已被地下停车场使用，您可先删除其停车场信息！" << false;
        QTest::newRow("fee records") << kBeifang << QStringList{"insert into SF_ST (ID, GSMC) values (1, ?)"}
                                     << "本客户信息已被收费管理中的费用明细使用，您可先删除其信息！" << false;
        QTest::newRow("cleaning agreement") << kBeifang << QStringList{"insert into qj_fw (Q_ID, Company_name) values (1, ?)"}
                                            << "本客户信息已被环境管理中的清洁服务申请使用，您可先删除其信息！" << false;
        QTest::newRow("commissioned service") << kBeifang << QStringList{"insert into wt_fw (ID, Company_name) values (1, ?)"}
                                              << "本客户信息已被客户服务中的委托服务申请使用，您可先删除其信息！" << false;
        // Each statement takes the customer's name as its single parameter, so one loop can run
        // them all. A lease stores an id instead, so its insert picks the id from kg_kh by that
        // name. Room 2 is used because it is free.
        const struct {
            const char *name, *sql, *message;
        } meanwhile[] = {
            {"lease", "insert into kg_zl (id,khid,fjid) select 9, id, 2 from kg_kh where zwmc=?",
             "本客户信息已被租赁信息使用，您可先删除其租赁信息！"},
            {"checklist", "insert into yan_list (ID, Owner, RoomNum) values (2, ?, 'A102')",
             "本客户信息已被入住清单使用，您可先删除其入住清单信息！"},
            {"car park", "insert into ba_tc (id, Company_name) values (1, ?)",
             "本客户信息已被地下停车场使用，您可先删除其停车场信息！"},
            {"fee records", "insert into SF_ST (ID, GSMC) values (1, ?)",
             "本客户信息已被收费管理中的费用明细使用，您可先删除其信息！"},
            {"cleaning agreement", "insert into qj_fw (Q_ID, Company_name) values (1, ?)",
             "本客户信息已被环境管理中的清洁服务申请使用，您可先删除其信息！"},
            {"commissioned service", "insert into wt_fw (ID, Company_name) values (1, ?)",
             "本客户信息已被客户服务中的委托服务申请使用，您可先删除其信息！"},
        };
        for (const auto &m : meanwhile)
            QTest::addRow("%s saved during the question", m.name)
                << kBeifang << QStringList{QString::fromUtf8(m.sql)} << QString::fromUtf8(m.message) << true;
    }

    void customerDeleteRefused()
    {
        QFETCH(QString, customer);
        QFETCH(QStringList, uses);
        QFETCH(QString, message);
        QFETCH(bool, duringQuestion);
        Desk d(2, 2, [&](const TestDatabase &db) {
            standardData(db);
            if (!duringQuestion)
                for (const QString &sql : uses)
                    db.exec(sql, {customer});
        });
        d.selectRow(0, 1, customer);
        if (duringQuestion) {
            // Another desk saves its record while this one's question shows.
            QList<platform::MsgBoxCall> shown;
            // This hook takes the place of the recorder, so the boxes are gathered in shown and
            // not in d.boxes. It writes the other desk's record when the delete question arrives
            // and then answers OK, which puts the write exactly between the two rounds of checks.
            platform::setMsgBoxHook([&](const platform::MsgBoxCall &call) {
                shown << call;
                if (call.text == kDeleteQuestion)
                    for (const QString &sql : uses)
                        d.db.exec(sql, {customer});
                return int(platform::vbOK);
            });
            d.press(3);
            // The first round of checks passed, so the question was asked, and the second round
            // refused. With the uses written beforehand there is no question at all, just the
            // refusal.
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[0].text, kDeleteQuestion);
            QCOMPARE(shown[1].text, message);
            QCOMPARE(shown[1].icon(), int(platform::vbInformation));
        } else {
            d.press(3);
            QCOMPARE(d.boxes.texts(), QStringList{message});
            QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
        }
        // After a refusal the customer is still stored, listed and shown, and the toolbar offers
        // the same commands.
        QCOMPARE(d.count("kg_kh"), 3);
        QCOMPARE(d.w->FG1->RowCount(), 4);
        QCOMPARE(d.w->txtQYMC_C->text(), customer);
        QCOMPARE(d.buttons(), kViewRows);
    }

    void customerDeleted()
    {
        Desk d;
        frmKHGL *w = d.w;
        QCOMPARE(w->FG1->CellAt(1, 1), kBeifang);
        // Row 1 is customer 3, the one without a lease or checklist in the standard data, so
        // nothing stands in the way of the delete.
        d.clickRow(0, 1);
        // The first attempt is declined and must leave the row; the second gets no prepared answer
        // and goes through.
        d.boxes.answer(platform::vbCancel);
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count("kg_kh"), 3);
        d.boxes.clear();
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count("kg_kh"), 2);
        QCOMPARE(d.column(0, 1), (QStringList{kXinghe, kHuatai}));
        // The row that moves up into first place is selected and its record shown, so the fields
        // never keep the deleted customer.
        QCOMPARE(w->FG1->CurrentRow(), 1);
        QCOMPARE(w->txtQYMC_C->text(), kXinghe);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // --------------------------------------------------------------- leases

    void savesALeaseWithItsItems()
    {
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        d.press(1);
        QCOMPARE(w->Grid_lock, 0);
        QCOMPARE(w->FG_WP->RowCount(), 1);
        // Mode 2 lets the cells be edited; view mode has 0.
        QCOMPARE(w->FG_WP->EditingMode(), 2);
        QVERIFY(!w->Label33->isEnabled());
        QCOMPARE(d.focusField(), w->cmbKGMC);
        QCOMPARE(w->dtKSSJ->date(), QDate::currentDate());
        QVERIFY(w->dtKSSJ->isEnabled() && w->txtFJH->isEnabled());
        // Type and standard belong to the room and are filled from it, so they stay locked even
        // while adding.
        QVERIFY(!w->cmbFJLX->isEnabled() && !w->cmbFJBZ->isEnabled());
        QVERIFY(!w->KGTab->TabSelectable(0) && !w->KGTab->TabSelectable(2));

        // A customer fills and locks the representative.
        choose(w->cmbKGMC, kBeifang);
        // The representative comes from the customer's frdb. The field is then locked and grey, so
        // it cannot differ from the customer record; a name that is typed instead leaves it open.
        QCOMPARE(w->txtKHDB->text(), QStringLiteral("赵刚"));
        QVERIFY(!w->txtKHDB->isEnabled());
        QCOMPARE(w->txtKHDB->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
        // A building lists its own rooms; a room brings its type and standard.
        choose(w->cmbDLMC, QStringLiteral("东方大厦"));
        choose(w->txtFJH, QStringLiteral("A102"));
        // Changing the building must empty the room already chosen. Otherwise A102 of the first
        // building could be saved under the second.
        choose(w->cmbDLMC, QStringLiteral("西湖大楼"));
        QVERIFY(w->txtFJH->currentText().isEmpty());
        const QStringList rooms = Desk::items(w->txtFJH);
        QCOMPARE(QSet<QString>(rooms.begin(), rooms.end()), (QSet<QString>{"B201", "B101"}));
        choose(w->txtFJH, QStringLiteral("B101"));
        // B101 is room 4, so type and standard carry a 4.
        QCOMPARE(w->cmbFJLX->text(), QStringLiteral("写字间4"));
        QCOMPARE(w->cmbFJBZ->text(), QStringLiteral("甲级4"));
        w->dtKSSJ->setDate(QDate(2024, 3, 1));
        typeText(w->Xian, QStringLiteral("12.5"));
        typeText(w->txtZYMJ, QStringLiteral("120.25"));
        typeText(w->txtDJ, QStringLiteral("3.5"));
        typeText(w->txtSBDS, QStringLiteral("100"));
        typeText(w->txtJBR, QStringLiteral("小王"));
        typeText(w->txtMZQK, QStringLiteral("免租一个月"));
        typeText(w->txtBZ, QStringLiteral("  朝南  "));
        d.addItemLine(QStringLiteral("钥匙"), QStringLiteral("4"));
        d.addItemLine(QStringLiteral("门禁卡"), QStringLiteral("2"));
        d.addItemLine(QStringLiteral("空调遥控器"), QStringLiteral("1"));
        QCOMPARE(d.gridItems(), (QStringList{"钥匙=4", "门禁卡=2", "空调遥控器=1"}));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));

        QCOMPARE(d.count("kg_zl"), 3);
        QCOMPARE(d.stored("select kssj from kg_zl where id=3").toString(), QStringLiteral("2024-03-01"));
        QCOMPARE(d.stored("select qx from kg_zl where id=3").toDouble(), 12.5);
        QCOMPARE(d.stored("select khid from kg_zl where id=3").toInt(), 3);
        QCOMPARE(d.stored("select fjid from kg_zl where id=3").toInt(), 4);
        QCOMPARE(d.stored("select zymj from kg_zl where id=3").toDouble(), 120.25);
        QCOMPARE(d.stored("select dj from kg_zl where id=3").toDouble(), 3.5);
        QCOMPARE(d.stored("select glf from kg_zl where id=3").toDouble(), 0.0);
        QVERIFY(!d.stored("select glf from kg_zl where id=3").isNull());
        QCOMPARE(d.stored("select sbds from kg_zl where id=3").toDouble(), 100.0);
        QCOMPARE(d.stored("select khdb from kg_zl where id=3").toString(), QStringLiteral("赵刚"));
        QCOMPARE(d.stored("select jbr from kg_zl where id=3").toString(), QStringLiteral("小王"));
        QCOMPARE(d.stored("select mztj from kg_zl where id=3").toString(), QStringLiteral("免租一个月"));
        QCOMPARE(d.stored("select tbtj from kg_zl where id=3").toString(), QString());
        QVERIFY(!d.stored("select tbtj from kg_zl where id=3").isNull());
        QCOMPARE(d.stored("select bz from kg_zl where id=3").toString(), QStringLiteral("朝南"));
        QCOMPARE(d.items(3), (QStringList{"钥匙=4", "门禁卡=2", "空调遥控器=1"}));

        // The new row, chosen; a blank number shows blank until read again.
        QCOMPARE(w->FG2->RowCount(), 4);
        QCOMPARE(w->FG2->CurrentRow(), 3);
        // Expected cells in column order, ending with the hidden id. Fee and two of the meter
        // readings were left blank: their cells are empty although the table holds numbers.
        const QStringList row{kBeifang, "西湖大楼", "B101", "写字间4", "甲级4", "2024-03-01", "12.5", "120.25", "3.5", "",
                              "100", "", "", "赵刚", "小王", "", "免租一个月", "朝南", "3"};
        for (int c = 1; c <= 19; ++c)
            QCOMPARE(w->FG2->CellAt(3, c), row[c - 1]);
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(w->Grid_lock, 99);
        QCOMPARE(w->FG_WP->EditingMode(), 0);
        QVERIFY(w->Label33->isEnabled());
        QVERIFY(w->KGTab->TabSelectable(0) && w->KGTab->TabSelectable(2));
        // Chosen again, the lease shows its stored items.
        d.clickRow(1, 1);
        d.clickRow(1, 3);
        QCOMPARE(d.gridItems(), (QStringList{"钥匙=4", "门禁卡=2", "空调遥控器=1"}));
        QCOMPARE(w->txtFJH->currentText(), QStringLiteral("B101"));
        QCOMPARE(w->dtKSSJ->date(), QDate(2024, 3, 1));
        // A lease without items stores none.
        d.press(1);
        // The name is typed here, not chosen from the list, so the representative is not filled
        // in. The customer itself is still found by name when saving.
        retype(w->cmbKGMC, kXinghe);
        choose(w->cmbDLMC, QStringLiteral("东方大厦"));
        choose(w->txtFJH, QStringLiteral("A102"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.stored("select fjid from kg_zl where id=4").toInt(), 2);
        QCOMPARE(d.items(4), QStringList{});
        // A customer's name typed rather than chosen looks nothing up.
        QVERIFY(w->txtKHDB->text().isEmpty());
    }

    void leaseChecks_data()
    {
        QTest::addColumn<QString>("customer");    // typed
        QTest::addColumn<QString>("room");        // chosen in 西湖大楼
        QTest::addColumn<Inputs>("lines");        // item name, quantity
        QTest::addColumn<Inputs>("inputs");       // box, typed text
        QTest::addColumn<QString>("interfere");   // a statement run just before the save
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");       // empty: the items grid's cell
        QTest::addColumn<QPoint>("cell");         // the items grid's current cell (line, column), or none
        const QString limit = QStringLiteral("%1不能超过 %2 个字符!");
        // 21 characters make 42 bytes, two over the limit. leaseChecks stores customer 9 under
        // this very name, so the length can be the reason for the refusal and not a missing
        // customer.
        const QString longName = repeat("长", 21);
        // The statement removes room 4, which is B101, after it was chosen. The room is therefore
        // looked up again when saving and not trusted from the list.
        QTest::newRow("room gone since it was chosen") << kBeifang << "B101" << Inputs{} << Inputs{}
            << "delete from fc_cc where id=4" << kRoomMissing << "txtFJH" << QPoint();
        QTest::newRow("unknown customer") << "无名公司" << "B101" << Inputs{} << Inputs{} << QString() << kCustomerMissing << "cmbKGMC" << QPoint();
        QTest::newRow("no customer") << "" << "B101" << Inputs{} << Inputs{} << QString() << kCustomerMissing << "cmbKGMC" << QPoint();
        QTest::newRow("customer deleted meanwhile") << kBeifang << "B101" << Inputs{} << Inputs{}
            << "delete from kg_kh where id=3" << kCustomerMissing << "cmbKGMC" << QPoint();
        QTest::newRow("item without a name in line 2") << kBeifang << "B101" << Inputs{{"钥匙", "1"}, {"", "2"}} << Inputs{}
            << QString() << "物品名称(第2行)为空！" << "" << QPoint();
        QTest::newRow("quantity of five digits") << kBeifang << "B101" << Inputs{{"钥匙", "12345"}} << Inputs{}
            << QString() << limit.arg("数量(第1行)").arg(4) << "" << QPoint(1, 2);
        QTest::newRow("item name of 22 bytes") << kBeifang << "B101" << Inputs{{"钥匙", "1"}, {repeat("钥", 11), "1"}} << Inputs{}
            << QString() << limit.arg("物品名称(第2行)").arg(20) << "" << QPoint(2, 1);
        QTest::newRow("item without a quantity") << kBeifang << "B101" << Inputs{{"钥匙", ""}} << Inputs{}
            << QString() << "数量(第1行)为空！" << "" << QPoint();
        // The remarks are too long as well, but the item message is the one shown: the lines are
        // checked before the boxes.
        QTest::newRow("items come before the boxes") << kBeifang << "B101" << Inputs{{"", "1"}} << Inputs{{"txtBZ", repeat("b", 201)}}
            << QString() << "物品名称(第1行)为空！" << "" << QPoint();
        QTest::newRow("customer name of 42 bytes") << longName << "B101" << Inputs{} << Inputs{}
            << QString() << limit.arg("企业名称(中)").arg(40) << "cmbKGMC" << QPoint();
        // A typed customer leaves the representative to be typed.
        QTest::newRow("representative") << kBeifang << "B101" << Inputs{} << Inputs{{"txtKHDB", repeat("代", 6)}}
            << QString() << limit.arg("客户代表").arg(10) << "txtKHDB" << QPoint();
        QTest::newRow("handler") << kBeifang << "B101" << Inputs{} << Inputs{{"txtJBR", repeat("j", 11)}}
            << QString() << limit.arg("经办人").arg(10) << "txtJBR" << QPoint();
        QTest::newRow("rent-free terms") << kBeifang << "B101" << Inputs{} << Inputs{{"txtMZQK", repeat("免", 51)}}
            << QString() << limit.arg("免租情况").arg(100) << "txtMZQK" << QPoint();
        QTest::newRow("special conditions") << kBeifang << "B101" << Inputs{} << Inputs{{"txtTBTJ", repeat("t", 101)}}
            << QString() << limit.arg("特别情况").arg(100) << "txtTBTJ" << QPoint();
        // 100 Chinese characters are 200 bytes and would just fit; the added letter makes 201.
        QTest::newRow("remarks") << kBeifang << "B101" << Inputs{} << Inputs{{"txtBZ", repeat("备", 100) + "b"}}
            << QString() << limit.arg("备注").arg(200) << "txtBZ" << QPoint();
        QTest::newRow("room leased") << kBeifang << "B201" << Inputs{{"钥匙", "1"}} << Inputs{}
            << QString() << kRoomRented << "txtFJH" << QPoint();
        // The new lease 900 takes room 4 after this window loaded, so the check has to ask the
        // database and cannot rely on the leases in the grid.
        QTest::newRow("room leased by another desk since the load") << kBeifang << "B101" << Inputs{} << Inputs{}
            << "insert into kg_zl (id, kssj, khid, fjid) values (900, '2024-01-01', 2, 4)" << kRoomRented << "txtFJH" << QPoint();
        // A lone point can be typed but is not a number, so the save has to catch it where the key
        // filter does not.
        QTest::newRow("point alone is no number") << kBeifang << "B101" << Inputs{} << Inputs{{"txtDJ", "."}}
            << QString() << "单价必须用数字填写!" << "txtDJ" << QPoint();
        // The column holds nine figures before the point, on both databases.
        QTest::newRow("term too large for its column") << kBeifang << "B101" << Inputs{} << Inputs{{"Xian", "1234567890"}}
            << QString() << "期限（月）的数值超出范围！" << "Xian" << QPoint();
    }
    void leaseChecks()
    {
        QFETCH(QString, customer);
        QFETCH(QString, room);
        QFETCH(Inputs, lines);
        QFETCH(Inputs, inputs);
        QFETCH(QString, interfere);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QPoint, cell);
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            addCustomer(db, 9, repeat("长", 21), QString(), QStringLiteral("某"));
        });
        frmKHGL *w = d.w;
        d.clickTab(1);
        d.press(1);
        // The customer is typed, which leaves the representative field open. The row that types
        // too long a representative needs that.
        if (!customer.isEmpty())
            typeText(w->cmbKGMC, customer);
        choose(w->cmbDLMC, QStringLiteral("西湖大楼"));
        choose(w->txtFJH, room);
        for (const auto &[name, quantity] : lines)
            d.addItemLine(name, quantity);
        for (const auto &[box, text] : inputs)
            retype(w->findChild<QWidget *>(box), text);
        // Everything is entered by now, so the statement changes the database between the choice
        // in the list and the save.
        if (!interfere.isEmpty())
            d.db.exec(interfere);
        // Counted after interfere, which may itself have added a lease; what must not change is
        // the count across the save.
        const int leases = d.count("kg_zl");
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
        // Two items and two leases in the grid are the standard data: a refused save writes
        // neither the lease nor its lines.
        QCOMPARE(d.count("kg_zl"), leases);
        QCOMPARE(d.count("kf_wp"), 2);
        QCOMPARE(w->FG2->RowCount(), 3);
        QCOMPARE(d.buttons(), kEditing);
        if (!focus.isEmpty())
            QCOMPARE(d.focusField()->objectName(), focus);
        if (!cell.isNull()) {
            QCOMPARE(w->FG_WP->CurrentRow(), cell.x());
            QCOMPARE(w->FG_WP->CurrentCol(), cell.y());
        }
        // Still adding: the lines can be changed and the save repeated.
        QCOMPARE(w->FG_WP->EditingMode(), 2);
        // The typed lines survive the refusal, incomplete ones included, so nothing has to be
        // entered twice.
        QCOMPARE(d.gridItems().size(), lines.size());
    }

    // One lease per room, also when editing; the lease's own room passes.
    void doubleLeaseRefused()
    {
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        // A101 is held by lease 1 itself. Saving it unchanged must not count the lease's own row
        // as a second lease of the room.
        d.selectRow(1, 3, QStringLiteral("A101"));
        d.press(2);
        QCOMPARE(w->Add_mode, 0);
        QCOMPARE(w->Grid_lock, 0);
        QCOMPARE(d.gridItems(), (QStringList{"钥匙=3", "门禁卡=2"}));
        retype(w->txtJBR, QStringLiteral("新经办"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.stored("select jbr from kg_zl where id=1").toString(), QStringLiteral("新经办"));
        QCOMPARE(d.items(1), (QStringList{"钥匙=3", "门禁卡=2"}));
        // Another lease's room is refused.
        d.boxes.clear();
        d.press(2);
        choose(w->cmbDLMC, QStringLiteral("西湖大楼"));
        choose(w->txtFJH, QStringLiteral("B201"));
        d.press(5);
        // The room is checked before the question: the refusal is the only message and the edit
        // stays open.
        QCOMPARE(d.boxes.texts(), QStringList{kRoomRented});
        QCOMPARE(d.focusField(), w->txtFJH);
        QCOMPARE(d.stored("select fjid from kg_zl where id=1").toInt(), 1);
        // A free one is taken; the term left blank shows 0.
        d.boxes.clear();
        choose(w->txtFJH, QStringLiteral("B101"));
        // The blank term is stored as 0 and, after an edit, also shown as 0.
        retype(w->Xian, QString());
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.stored("select fjid from kg_zl where id=1").toInt(), 4);
        QCOMPARE(d.stored("select qx from kg_zl where id=1").toDouble(), 0.0);
        const int r = w->FG2->CurrentRow();
        QCOMPARE(w->FG2->CellAt(r, 2), QStringLiteral("西湖大楼"));
        QCOMPARE(w->FG2->CellAt(r, 3), QStringLiteral("B101"));
        QCOMPARE(w->FG2->CellAt(r, 4), QStringLiteral("写字间4"));
        QCOMPARE(w->FG2->CellAt(r, 6), QStringLiteral("2003-05-07"));
        QCOMPARE(w->FG2->CellAt(r, 7), QStringLiteral("0"));
        QCOMPARE(w->FG2->CellAt(r, 19), QStringLiteral("1"));
        // Moving the lease to another room leaves its items with it, since they hang on the
        // lease's id.
        QCOMPARE(d.items(1), (QStringList{"钥匙=3", "门禁卡=2"}));
        QCOMPARE(d.buttons(), kViewRows);
    }

    void leaseRolledBackWhenALineFails_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("new lease") << true;
        QTest::newRow("edited lease") << false;
    }
    void leaseRolledBackWhenALineFails()
    {
        QFETCH(bool, adding);
        // The database itself is made to refuse the item 坏物品, which no check in the window would
        // stop. The failure thus comes in the middle of writing.
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            // The database refuses one item line.
            db.refuse(QStringLiteral("insert"), QStringLiteral("kf_wp"), QStringLiteral("new.wpmc = '坏物品'"),
                      QStringLiteral("item refused"));
        });
        frmKHGL *w = d.w;
        d.clickTab(1);
        if (adding) {
            d.press(1);
            typeText(w->cmbKGMC, kBeifang);
            choose(w->cmbDLMC, QStringLiteral("西湖大楼"));
            choose(w->txtFJH, QStringLiteral("B101"));
            d.addItemLine(QStringLiteral("钥匙"), QStringLiteral("1"));
            // The refused line stands between two good ones: the lease and the first line are
            // written before it and have to be undone.
            d.addItemLine(QStringLiteral("坏物品"), QStringLiteral("1"));
            d.addItemLine(QStringLiteral("门卡"), QStringLiteral("1"));
        } else {
            d.selectRow(1, 3, QStringLiteral("A101"));
            d.press(2);
            retype(w->txtJBR, QStringLiteral("新经办"));
            d.addItemLine(QStringLiteral("坏物品"), QStringLiteral("1"));
        }
        d.press(5);
        const QStringList texts = d.boxes.texts();
        // An edit asks its question first and then reports the error; an add shows the error
        // alone.
        QCOMPARE(texts.size(), adding ? 1 : 2);
        QVERIFY2(texts.last().contains(QStringLiteral("item refused")), qPrintable(texts.last()));
        // Neither the lease nor any of its lines.
        QCOMPARE(d.count("kg_zl"), 2);
        QCOMPARE(d.count("kg_zl", "fjid=4"), 0);
        QCOMPARE(d.items(1), (QStringList{"钥匙=3", "门禁卡=2"}));
        QCOMPARE(d.count("kf_wp"), 2);
        // In the edit the lease row had been changed before the line failed, so the old handler
        // shows that this change was undone as well.
        QCOMPARE(d.stored("select jbr from kg_zl where id=1").toString(), QStringLiteral("经办1"));
        QCOMPARE(w->FG2->RowCount(), 3);
        QCOMPARE(d.buttons(), kEditing);
        // Without the refused line the same save goes through.
        d.boxes.clear();
        // The refused line is the second of three when adding, and the third when editing, after
        // the two stored items.
        w->FG_WP->setCurrentRow(adding ? 2 : 3);
        // Deleting a line asks first, so the answer is prepared before the call.
        d.boxes.answer(platform::vbOK);
        w->Delete_line();
        d.press(5);
        // Adding leaves the two standard items and the two good new lines, four in all. The edit
        // ends with the lease's own two.
        QCOMPARE(d.count("kf_wp"), adding ? 4 : 2);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // Two desktops lease the same room: the database keeps one lease and
    // the later desk is told the room is leased.
    void racingLease_data()
    {
        QTest::addColumn<bool>("sameMoment");
        QTest::newRow("leased by another desk after the load") << false;
        QTest::newRow("leased by another desk at the same moment") << true;
    }
    void racingLease()
    {
        QFETCH(bool, sameMoment);
        // The second row needs two connections that write at once, with one waiting on the other;
        // it runs on Postgres alone.
        if (sameMoment && !testsupport::isPostgres())
            QSKIP("two desktops writing at the same moment need the shared server");
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        d.press(1);
        typeText(w->cmbKGMC, kBeifang);
        choose(w->cmbDLMC, QStringLiteral("西湖大楼"));
        choose(w->txtFJH, QStringLiteral("B101"));
        d.addItemLine(QStringLiteral("钥匙"), QStringLiteral("1"));
        // Lease 900 takes room 4, the B101 chosen above, for another customer.
        const QString other = QStringLiteral("insert into kg_zl (id, kssj, khid, fjid) values (900, '2024-01-01', 2, 4)");
        if (!sameMoment) {
            d.db.exec(other);
            d.press(5);
        } else {
            // The other desk's lease is written but not yet committed when
            // this desk checks the room; it commits once this desk's insert
            // waits for it.
            const testsupport::Race race = testsupport::raceAnotherDesk(d.db, other, {}, [&] { d.press(5); });
            QVERIFY2(race.failure.isEmpty(), qPrintable(race.failure));
            // Unless this desk was seen waiting, the two saves did not overlap and the result
            // would prove nothing about the race.
            QVERIFY(race.sawWait);
        }
        QCOMPARE(d.boxes.texts(), QStringList{kRoomRented});
        QCOMPARE(d.focusField(), w->txtFJH);
        QCOMPARE(d.count("kg_zl", "fjid=4"), 1);
        // The other desk's lease is the one that stays, and this desk's item line has gone with
        // its refused lease: the item count is still the standard two.
        QCOMPARE(d.stored("select id from kg_zl where fjid=4").toInt(), 900);
        QCOMPARE(d.count("kf_wp"), 2);
        QCOMPARE(w->FG2->RowCount(), 3);
        QCOMPARE(d.buttons(), kEditing);
        // Another room is then saved with the lines as they stand.
        d.boxes.clear();
        choose(w->cmbDLMC, QStringLiteral("东方大厦"));
        choose(w->txtFJH, QStringLiteral("A102"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // Room 2 is A102. The line typed before the refusal is stored with the new lease, which
        // makes three items.
        QCOMPARE(d.count("kg_zl", "fjid=2"), 1);
        QCOMPARE(d.count("kf_wp"), 3);
    }

    void editReplacesTheItemLines()
    {
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        d.selectRow(1, 3, QStringLiteral("A101"));
        d.press(2);
        d.addItemLine(QStringLiteral("遥控器"), QStringLiteral("1"));
        QCOMPARE(d.gridItems(), (QStringList{"钥匙=3", "门禁卡=2", "遥控器=1"}));
        // Deleting a line asks first.
        d.rightClickItems(2);
        // The right click also makes the clicked line current, and the delete command acts on the
        // current line.
        QCOMPARE(w->FG_WP->CurrentRow(), 2);
        d.boxes.answer(platform::vbCancel);
        d.lineCommand(w->mnuDeleteLine);
        QCOMPARE(d.boxes.texts(), QStringList{"您确定要删除第2行吗?"});
        QCOMPARE(d.gridItems().size(), 3);
        d.rightClickItems(2);
        d.lineCommand(w->mnuDeleteLine);
        QCOMPARE(d.gridItems(), (QStringList{"钥匙=3", "遥控器=1"}));
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        // Saving stores the lines as the grid shows them: the deleted 门禁卡 is gone and the new line
        // is there.
        QCOMPARE(d.items(1), (QStringList{"钥匙=3", "遥控器=1"}));
        QCOMPARE(d.gridItems(), (QStringList{"钥匙=3", "遥控器=1"}));
        // All lines gone: the lease keeps none.
        d.boxes.clear();
        d.press(2);
        for (int i = 0; i < 2; ++i) {
            d.rightClickItems(1);
            d.lineCommand(w->mnuDeleteLine);
        }
        d.press(5);
        QCOMPARE(d.items(1), QStringList{});
        QCOMPARE(w->FG_WP->RowCount(), 1);
    }

    void deletesLeasesWithTheirItems()
    {
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        d.selectRow(1, 3, QStringLiteral("A101"));
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count("kg_zl"), 1);
        // Just lease 1 had items, so none may be left after it is deleted.
        QCOMPARE(d.count("kf_wp"), 0);
        QCOMPARE(d.column(1, 3), QStringList{"B201"});
        QCOMPARE(w->txtFJH->currentText(), QStringLiteral("B201"));
        QCOMPARE(d.buttons(), kViewRows);
        // No row is clicked in between: the first delete selected the remaining lease, and this
        // one acts on it.
        d.press(3);
        QCOMPARE(d.count("kg_zl"), 0);
        QCOMPARE(w->FG2->RowCount(), 1);
        // With the last lease gone the item lines and the fields are emptied too, and the toolbar
        // offers no edit or delete.
        QCOMPARE(w->FG_WP->RowCount(), 1);
        QVERIFY(w->cmbKGMC->currentText().isEmpty() && w->txtFJH->currentText().isEmpty());
        QCOMPARE(d.buttons(), kViewNoRows);
        // The room and the customer stay.
        QCOMPARE(d.count("fc_cc"), 4);
        QCOMPARE(d.count("kg_kh"), 3);
    }

    void itemLineCommands()
    {
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        d.selectRow(1, 3, QStringLiteral("A101"));
        // In view the right button offers nothing.
        d.rightClickItems(1);
        QVERIFY(!w->mnuLines->isVisible());
        QVERIFY(d.boxes.calls.isEmpty());
        d.press(2);
        d.rightClickItems(1);
        QVERIFY(w->mnuLines->isVisible());
        // The menu was opened just to see that it is offered; it must be shut before the next
        // right click.
        w->mnuLines->hide();
        // An empty line must get its name, then its quantity, first.
        d.rightClickItems(2);
        d.lineCommand(w->mnuAddLine);
        QCOMPARE(w->FG_WP->CurrentRow(), 3);
        d.rightClickItems(3);
        QCOMPARE(d.boxes.texts(), QStringList{"物品名称不能为空！"});
        QVERIFY(!w->mnuLines->isVisible());
        Desk::typeCell(w->FG_WP, 3, 1, QStringLiteral("灯泡"));
        d.boxes.clear();
        d.rightClickItems(3);
        QCOMPARE(d.boxes.texts(), QStringList{"数量应为数值型！"});
        QVERIFY(!w->mnuLines->isVisible());
        // The quantity takes digits only; column 1 takes any key.
        Desk::typeCell(w->FG_WP, 3, 2, QStringLiteral("1a.-2"));
        // Of "1a.-2" the digits 1 and 2 are kept; the letter, the point and the minus each beep,
        // which makes three.
        QCOMPARE(w->FG_WP->CellAt(3, 2), QStringLiteral("12"));
        QCOMPARE(d.program.beeps, 3);
        Desk::typeCell(w->FG_WP, 3, 1, QStringLiteral("'a.-"));
        QCOMPARE(w->FG_WP->CellAt(3, 1), QStringLiteral("'a.-"));
        // The beep count stays at three, so the apostrophe, letter, point and minus were accepted
        // in the name without a sound.
        QCOMPARE(d.program.beeps, 3);
        // A row chosen during the edit abandons it, line commands too.
        d.clickRow(1, 1);
        QCOMPARE(w->Grid_lock, 99);
        QCOMPARE(w->FG_WP->EditingMode(), 0);
        d.boxes.clear();
        d.rightClickItems(0);
        QVERIFY(!w->mnuLines->isVisible());
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.items(1), (QStringList{"钥匙=3", "门禁卡=2"}));
        // Cancel and a tab change lock the lines alike.
        d.press(2);
        QCOMPARE(w->Grid_lock, 0);
        d.press(6);
        QCOMPARE(w->Grid_lock, 99);
        QCOMPARE(d.buttons(), kViewRows);
    }

    // The items grid by keyboard alone: its menu, a cell edit ended by Esc,
    // and Tab out of the grid and back.
    void itemsGridByKeyboard_data()
    {
        // Both usual keys for a context menu are tried, since a user without a mouse has no other
        // way to the line commands.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    }

    void itemsGridByKeyboard()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        d.selectRow(1, 3, QStringLiteral("A101"));
        // In view the menu stays shut, as for the right button.
        w->FG_WP->setFocus();
        // The lease is in view, so the key must be ignored just as the right click is.
        QTest::keyClick(w->FG_WP, Qt::Key(key), mods);
        QVERIFY(!w->mnuLines->isVisible());

        d.press(2);
        w->FG_WP->setFocus();
        w->FG_WP->setCurrentRow(2);
        QTest::keyClick(w->FG_WP, Qt::Key(key), mods);
        QCOMPARE(QApplication::activePopupWidget(), w->mnuLines);
        // The first entry is already active when the menu opens from the keyboard, so Return alone
        // adds a line.
        QCOMPARE(w->mnuLines->activeAction(), w->mnuAddLine);
        // A screen reader finds the menu, its entries by name, and the entry
        // the keyboard is on.
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(w->mnuLines);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QStringList entries, focused;
        for (int i = 0; i < menu->childCount(); ++i) {
            entries << menu->child(i)->text(QAccessible::Name);
            if (menu->child(i)->state().focused)
                focused << entries.last();
        }
        QCOMPARE(entries, (QStringList{"添加物品", "删除物品"}));
        QCOMPARE(focused, QStringList{"添加物品"});
        QTest::keyClick(w->mnuLines, Qt::Key_Return);
        QVERIFY(!w->mnuLines->isVisible());
        QCOMPARE(w->FG_WP->RowCount(), 4);
        QCOMPARE(w->FG_WP->CurrentRow(), 3);

        // Esc in a cell edit ends the edit; the lease stays in its edit.
        QTest::keyClick(w->FG_WP, 'a');
        QTest::keyClick(d.focus(), 'b');
        QVERIFY(w->FG_WP->isAncestorOf(d.focus()));
        // Escape also closes this window, as closesWithoutSaving shows. Here the cell editor must
        // use it up, so that the window and the edit of the lease stay open.
        QTest::keyClick(d.focus(), Qt::Key_Escape);
        QVERIFY(d.w);
        QVERIFY(w->isVisible());
        QCOMPARE(d.focus(), w->FG_WP);
        // The two typed letters are thrown away by Escape and the cell is as empty as before.
        QCOMPARE(w->FG_WP->CellAt(3, 1), QString());
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(w->Grid_lock, 0);
        QVERIFY(d.boxes.calls.isEmpty());

        // Tab leaves the grid, from a cell edit too, and Shift+Tab returns.
        QTest::keyClick(w->FG_WP, 'c');
        QTest::keyClick(d.focus(), Qt::Key_Tab);
        QVERIFY(d.focus() != w->FG_WP && !w->FG_WP->isAncestorOf(d.focus()));
        // Leaving by Tab keeps the typed text, in contrast to Escape.
        QCOMPARE(w->FG_WP->CellAt(3, 1), QStringLiteral("c"));
        QTest::keyClick(d.focus(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(d.focus(), w->FG_WP);
        d.press(6);
        QCOMPARE(d.items(1), (QStringList{"钥匙=3", "门禁卡=2"}));
    }

    // Customer and room are matched by part of the text, without regard to letter case and without
    // the blanks around it. "01" is in both A101 and B201; " B " is in B201 alone. The ids come in
    // rising order.
    void leaseSearch_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QStringList>("leases"); // ids in grid order; empty: nothing found
        QTest::newRow("every lease") << "" << "" << QStringList{"1", "2"};
        QTest::newRow("part of a customer name") << "星河" << "" << QStringList{"2"};
        QTest::newRow("part of a room number") << "" << "01" << QStringList{"1", "2"};
        QTest::newRow("room number") << "" << " B " << QStringList{"2"};
        QTest::newRow("both") << "华泰" << "A1" << QStringList{"1"};
        QTest::newRow("no match") << "华泰" << "B" << QStringList{};
        QTest::newRow("room in other letter case") << "" << "b2" << QStringList{"2"};
    }
    void leaseSearch()
    {
        QFETCH(QString, customer);
        QFETCH(QString, room);
        QFETCH(QStringList, leases);
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        retype(w->Combo1, customer);
        retype(w->Combo2, room);
        QTest::mouseClick(w->Label33, Qt::LeftButton);
        QCOMPARE(d.column(1, 19), leases);
        // The kept print query carries the criteria as values.
        QCOMPARE(w->Print_sql.params.size(), int(!customer.trimmed().isEmpty()) + int(!room.trimmed().isEmpty()));
        // The first and last characters of a parameter are dropped before it is looked for in the
        // SQL text, which leaves the typed criterion when it is wrapped in wildcards. None of it
        // may appear in the text of the statement.
        for (const QVariant &p : w->Print_sql.params)
            QVERIFY(!w->Print_sql.text.contains(p.toString().mid(1).chopped(1)));
        if (leases.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{"没有符合条件的租赁信息!"});
            QVERIFY(w->cmbKGMC->currentText().isEmpty());
            QCOMPARE(w->FG_WP->RowCount(), 1);
            QCOMPARE(d.buttons(), kViewNoRows);
            return;
        }
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(w->FG2->CurrentRow(), 1);
        QCOMPARE(w->txtFJH->currentText(), w->FG2->CellAt(1, 3));
        // The first lease found is selected and brings its own items; for lease 2 that is an empty
        // list.
        QCOMPARE(d.gridItems(), (leases.first() == u"1" ? QStringList{"钥匙=3", "门禁卡=2"} : QStringList{}));
        // Button 8, print, joins the usual ones once leases were found.
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
        // A tab change turns print off again; it stays shown on the tab.
        d.clickTab(2);
        d.clickTab(1);
        QVERIFY(d.printVisible());
        QCOMPARE(d.buttons(), kViewRows);
    }

    void leaseSearchReadOnly()
    {
        Desk d(2, 1);
        d.clickTab(1);
        QTest::mouseClick(d.w->Label33, Qt::LeftButton);
        QCOMPARE(d.w->FG2->RowCount(), 3);
        // With read-only leases the search still enables print beside close, but none of the
        // commands that change records.
        QCOMPARE(d.buttons(), (QList<int>{8, 10}));
    }

    // The search lists of customers fill when the customer tab is left.
    void customerListsFollowTheCustomerTab()
    {
        Desk d;
        frmKHGL *w = d.w;
        // Customer 7 is written by another desk after the window loaded. Leaving the customer tab
        // reads the names again, so it appears.
        d.db.exec(QStringLiteral("insert into kg_kh (id, zwmc, frdb) values (7, ?, ?)"), {QStringLiteral("后来公司"), QStringLiteral("甲")});
        d.clickTab(1);
        QVERIFY(Desk::items(w->Combo1).contains(QStringLiteral("后来公司")));
        d.db.exec(QStringLiteral("insert into kg_kh (id, zwmc, frdb) values (8, ?, ?)"), {QStringLiteral("更晚公司"), QStringLiteral("乙")});
        d.clickTab(2);
        d.clickTab(1);
        // Customer 8 came after the customer tab was left. Moving between the other two tabs does
        // not read the names again, so it stays out.
        QVERIFY(!Desk::items(w->Combo1).contains(QStringLiteral("更晚公司")));
        QVERIFY(!Desk::items(w->cmbKGMC2).contains(QStringLiteral("更晚公司")));
        QCOMPARE(w->Grid_lock, 99);
    }

    // ----------------------------------------------------------- checklists

    void addsAndEditsAChecklist()
    {
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(2);
        d.press(1);
        for (int k = 1; k <= 27; ++k) {
            QWidget *f = w->checklistField(k);
            QVERIFY2(controlText(f).isEmpty() && f->isEnabled(), qPrintable(f->objectName()));
        }
        QVERIFY(w->Image1->isEnabled());
        // An owner brings the room leased to it, a room its tenant.
        choose(w->cmbKGMC2, kXinghe);
        QCOMPARE(w->Text4->currentText(), QStringLiteral("B201"));
        choose(w->Text4, QStringLiteral("A101"));
        QCOMPARE(w->cmbKGMC2->currentText(), kHuatai);
        choose(w->Text4, QStringLiteral("B101"));
        QVERIFY(w->cmbKGMC2->currentText().isEmpty());
        choose(w->Text4, QStringLiteral("B201"));
        QCOMPARE(w->cmbKGMC2->currentText(), kXinghe);
        choose(w->Combo3, QStringLiteral("S"));
        choose(w->Combo4, QStringLiteral("购"));
        typeText(w->Text5, QStringLiteral("白墙"));
        typeText(w->Text9, QStringLiteral("4"));
        typeText(w->Text18, QStringLiteral("6"));
        typeText(w->Text24, QStringLiteral("12.5"));
        typeText(w->Text26, QStringLiteral("红"));
        typeText(w->Text27, QStringLiteral("无"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // Columns and expected values run in parallel. DianHCha and ElectricB were left blank and
        // are stored as 0, whereas the blank ChuangB, a text, is stored as empty text.
        const QStringList columns{"Owner", "Location", "RoomNum", "UseType", "Qiangmian", "DianQiCha", "DianHCha",
                                  "SmokeSensor", "WaterB", "ElectricB", "CarpetColor", "Other", "ChuangB"};
        const QStringList values{kXinghe, "S", "B201", "购", "白墙", "4", "0", "6", "12.5", "0", "红", "无", ""};
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(d.stored(QStringLiteral("select %1 from yan_list where ID=2").arg(columns[i])).toString().trimmed(), values[i]);
        // Appended last, empty counts shown as 0, the carpet in column 26.
        QCOMPARE(w->FG3->RowCount(), 3);
        // The new checklist is row 2, after the stored one, although a search lists the newest
        // first.
        QCOMPARE(w->FG3->CurrentRow(), 2);
        QCOMPARE(w->FG3->CellAt(2, 9), QStringLiteral("4"));
        QCOMPARE(w->FG3->CellAt(2, 10), QStringLiteral("0"));
        QCOMPARE(w->FG3->CellAt(2, 18), QStringLiteral("6"));
        QCOMPARE(w->FG3->CellAt(2, 24), QStringLiteral("12.5"));
        QCOMPARE(w->FG3->CellAt(2, 25), QStringLiteral("0"));
        QCOMPARE(w->FG3->CellAt(2, 26), QStringLiteral("红"));
        QCOMPARE(w->FG3->CellAt(2, 6), QString());
        QCOMPARE(w->FG3->CellAt(2, 28), QStringLiteral("2"));
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!w->Text5->isEnabled());

        // An edit writes an emptied count as empty text.
        d.press(2);
        retype(w->Text9, QString());
        retype(w->Text6, QStringLiteral("有裂纹"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.stored("select DianQiCha from yan_list where ID=2").toString().trimmed(), QString());
        // The text of a Null is empty as well, so this check is what shows that the count was
        // written and not set to Null.
        QVERIFY(!d.stored("select DianQiCha from yan_list where ID=2").isNull());
        QCOMPARE(d.stored("select ChuangB from yan_list where ID=2").toString(), QStringLiteral("有裂纹"));
        QCOMPARE(w->FG3->CellAt(2, 9), QString());
        QCOMPARE(w->FG3->CellAt(2, 6), QStringLiteral("有裂纹"));
        // Another owner's checklist cannot be taken over; one's own can stay.
        d.boxes.clear();
        d.press(2);
        // Owner and room belong together through lease 1, so the check of owner against room
        // passes and the refusal can come from the existing checklist of customer 1.
        retype(w->cmbKGMC2, kHuatai);
        choose(w->Text4, QStringLiteral("A101"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{"您输入的业主名称已经存在!"});
        QCOMPARE(d.focusField(), w->cmbKGMC2);
        // Cancelling brings back the stored owner, not the one just typed.
        d.press(6);
        QCOMPARE(w->cmbKGMC2->currentText(), kXinghe);
        // Deleting removes that checklist only.
        d.boxes.clear();
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count("yan_list"), 1);
        QCOMPARE(w->FG3->CurrentRow(), 1);
        QCOMPARE(w->cmbKGMC2->currentText(), kHuatai);
        // The leases are untouched by the deletion of a checklist.
        QCOMPARE(d.count("kg_zl"), 2);
    }

    void checklistChecks_data()
    {
        QTest::addColumn<Inputs>("inputs"); // box (a trailing "!" chooses from its list), text
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString limit = QStringLiteral("%1不能超过 %2 个字符!");
        // Customer 2 has a lease but no checklist, and choosing it fills the room too. On this
        // base, a row's extra box is the one thing that can be refused.
        const Inputs xinghe{{"cmbKGMC2!", kXinghe}};
        // Choosing the unleased B101 leaves the owner empty, so the first complaint is about the
        // customer.
        QTest::newRow("empty owner, known room") << Inputs{{"Text4!", "B101"}} << kCustomerMissing << "cmbKGMC2";
        // Customer 3 has no lease, so choosing it brings no room and the room is what is missing.
        QTest::newRow("owner without a lease") << Inputs{{"cmbKGMC2!", kBeifang}} << kRoomMissing << "Text4";
        // The room is chosen first and the owner typed over it. In the other order, choosing the
        // room would replace the owner.
        QTest::newRow("room leased to another") << Inputs{{"Text4!", "A101"}, {"cmbKGMC2", kBeifang}} << kNotTheTenant << "Text4";
        QTest::newRow("room not leased") << Inputs{{"Text4!", "B101"}, {"cmbKGMC2", kBeifang}} << kNotTheTenant << "Text4";
        QTest::newRow("second checklist of an owner") << Inputs{{"cmbKGMC2!", kHuatai}} << "您输入的业主名称已经存在!" << "cmbKGMC2";
        // 25 characters are 50 bytes and just fit, so the save gets as far as comparing owner and
        // room. The 26 of the next row are 52 bytes and are refused for their length.
        QTest::newRow("owner of 25 Chinese characters") << Inputs{{"Text4!", "A102"}, {"cmbKGMC2", repeat("业", 25)}} << kNotTheTenant << "Text4";
        QTest::newRow("owner of 26 Chinese characters") << Inputs{{"Text4!", "A102"}, {"cmbKGMC2", repeat("主", 26)}} << limit.arg("业主名称").arg(50) << "cmbKGMC2";
        QTest::newRow("walls") << xinghe + Inputs{{"Text5", repeat("墙", 251)}} << limit.arg("墙面").arg(500) << "Text5";
        QTest::newRow("carpet") << xinghe + Inputs{{"Text26", repeat("色", 6)}} << limit.arg("地毯").arg(10) << "Text26";
        QTest::newRow("remarks") << xinghe + Inputs{{"Text27", repeat("r", 5001)}} << limit.arg("备注").arg(5000) << "Text27";
        QTest::newRow("smoke detectors") << xinghe + Inputs{{"Text18", "123456"}} << limit.arg("烟感").arg(5) << "Text18";
        QTest::newRow("mailbox keys") << xinghe + Inputs{{"Text23", "999999"}} << limit.arg("信箱钥匙").arg(5) << "Text23";
        // Text9 is too long as well, but Text8 is reported: the descriptive texts are checked
        // before the counts, whatever the order on the form.
        QTest::newRow("walls before counts") << xinghe + Inputs{{"Text9", "123456"}, {"Text8", repeat("窗", 251)}} << limit.arg("开天窗把手").arg(500) << "Text8";
    }
    void checklistChecks()
    {
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            addCustomer(db, 8, repeat("业", 25), QString(), QStringLiteral("甲"));
            // The long names exist as customers, and customer 9 even leases A102, so the row with
            // 26 characters is refused for the length and nothing else.
            addCustomer(db, 9, repeat("主", 26), QString(), QStringLiteral("乙"));
            addLease(db, 3, 9, 2); // A102 leased to the long name
        });
        frmKHGL *w = d.w;
        d.clickTab(2);
        d.press(1);
        for (const auto &[box, text] : inputs) {
            // Choosing from the list also fills the matching owner or room, while typing changes
            // the one box. The mark at the end of the name tells the two apart and is cut off
            // before the box is looked up.
            const bool choosing = box.endsWith(u'!');
            QWidget *f = w->findChild<QWidget *>(choosing ? box.chopped(1) : box);
            if (choosing)
                choose(qobject_cast<QComboBox *>(f), text);
            else
                retype(f, text);
        }
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.focusField()->objectName(), focus);
        QCOMPARE(d.count("yan_list"), 1);
        QCOMPARE(w->FG3->RowCount(), 2);
        QCOMPARE(d.buttons(), kEditing);
    }

    // Checklists are found newest first, here 2 and then 1, while leases come with the lowest id
    // first. Both boxes match part of the text and ignore letter case.
    void checklistSearch_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QStringList>("owners"); // in grid order; empty: nothing found
        QTest::newRow("every checklist, newest first") << "" << "" << QStringList{kXinghe, kHuatai};
        QTest::newRow("rooms containing 0") << "" << "0" << QStringList{kXinghe, kHuatai};
        QTest::newRow("part of an owner") << "华泰" << "" << QStringList{kHuatai};
        QTest::newRow("both") << "星" << "B2" << QStringList{kXinghe};
        QTest::newRow("nothing") << "星" << "A" << QStringList{};
        QTest::newRow("room in other letter case") << "" << "a1" << QStringList{kHuatai};
    }
    void checklistSearch()
    {
        QFETCH(QString, owner);
        QFETCH(QString, room);
        QFETCH(QStringList, owners);
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            addChecklist(db, 2, kXinghe, QStringLiteral("B201"));
        });
        frmKHGL *w = d.w;
        d.clickTab(2);
        retype(w->cmbKGMC3, owner);
        retype(w->Combo5, room);
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        QCOMPARE(d.column(2, 1), owners);
        // No print query is kept for checklists, unlike leases; a checklist is printed by the
        // chosen row.
        QVERIFY(w->Print_sql.isEmpty());
        if (owners.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{"没有符合条件的业主信息!"});
            QVERIFY(w->cmbKGMC2->currentText().isEmpty() && w->Text5->text().isEmpty());
            QCOMPARE(d.buttons(), kViewNoRows);
            return;
        }
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(w->cmbKGMC2->currentText(), owners.first());
        QCOMPARE(w->Text26->text(), QStringLiteral("灰"));
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
    }

    // The checklist search stays open while adding: the first checklist
    // found fills the still unlocked fields.
    void checklistSearchWhileAdding()
    {
        Desk d(2, 1);
        frmKHGL *w = d.w;
        d.clickTab(2);
        QCOMPARE(d.buttons(), kReadOnly);
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        // With read-only rights the checklist search enables print, and of the other buttons just
        // close.
        QCOMPARE(d.buttons(), (QList<int>{8, 10}));
        // A second window with full rights is needed, since the first cannot add.
        Desk d2;
        d2.clickTab(2);
        d2.press(1);
        QTest::mouseClick(d2.w->Image1, Qt::LeftButton);
        QCOMPARE(d2.w->cmbKGMC2->currentText(), kHuatai);
        QVERIFY(d2.w->cmbKGMC2->isEnabled());
        // The search ran in the middle of an add: save and cancel are still on, and edit, delete
        // and print have joined them because a checklist was found.
        QCOMPARE(d2.buttons(), (QList<int>{2, 3, 5, 6, 8, 10}));
    }

    // ------------------------------------------------ the shared lease check

    void isNotRightRoom_data()
    {
        // True means refused: the room is not leased to that customer. Both texts are compared
        // whole after the blanks around them are dropped, so "A10%" matches no room and a quote is
        // just another character.
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<bool>("refused");
        QTest::newRow("leased to the customer") << "A101" << kHuatai << false;
        QTest::newRow("blanks around both") << "  A101 " << " " + kHuatai + "  " << false;
        QTest::newRow("one of two rooms") << "A102" << kHuatai << false;
        QTest::newRow("leased to another") << "A101" << kXinghe << true;
        QTest::newRow("not leased") << "B101" << kBeifang << true;
        QTest::newRow("no such room") << "Z999" << kHuatai << true;
        QTest::newRow("no such customer") << "A101" << "无名" << true;
        QTest::newRow("empty") << "" << "" << true;
        QTest::newRow("a quote is no SQL") << "A101' or '1'='1" << kHuatai << true;
        QTest::newRow("neither is a wildcard") << "A10%" << "华泰%" << true;
        QTest::newRow("room alone is not enough") << "A101" << "" << true;
    }
    void isNotRightRoom()
    {
        QFETCH(QString, room);
        QFETCH(QString, customer);
        QFETCH(bool, refused);
        // No window is needed: the check is called with plain widgets, and openMain provides the
        // connection it queries through.
        TestDatabase db;
        standardData(db);
        // Customer 1 now has two rooms, so the test covers a tenant whose first lease is not the
        // one asked about.
        addLease(db, 3, 1, 2); // Huatai leases A102 too
        db.openMain();
        QWidget form;
        auto *roomBox = new QLineEdit(room, &form);
        auto *other = new QLineEdit(&form);
        auto *customerBox = new QComboBox(&form);
        customerBox->setEditable(true);
        customerBox->setEditText(customer);
        auto *layout = new QVBoxLayout(&form);
        for (QWidget *wdg : QList<QWidget *>{roomBox, other, customerBox})
            layout->addWidget(wdg);
        form.show();
        QApplication::setActiveWindow(&form);
        // The focus starts on a neutral field, so it can be seen whether the check moved it.
        other->setFocus();
        QStringList shown;
        QWidget *focusAtBox = nullptr;
        int icon = -1;
        // The hook notes which widget has the focus at the moment the message appears; looking
        // afterwards could not tell whether the focus moved before or after the box.
        platform::setMsgBoxHook([&](const platform::MsgBoxCall &call) {
            shown << call.text;
            icon = call.icon();
            focusAtBox = QApplication::focusWidget();
            return int(platform::vbOK);
        });
        const bool result = IsNotRightRoom(roomBox, customerBox, kNotTheTenant);
        // The hook refers to local variables, so it is removed before the comparisons, any of
        // which can return from the test.
        platform::setMsgBoxHook({});
        QCOMPARE(result, refused);
        QCOMPARE(shown, refused ? QStringList{kNotTheTenant} : QStringList{});
        QCOMPARE(icon, refused ? int(platform::vbInformation) : -1);
        // The room field has the focus before the message shows.
        QCOMPARE(focusAtBox, refused ? static_cast<QWidget *>(roomBox) : nullptr);
        // When the room and customer match, the focus stays where the user had it.
        QCOMPARE(QApplication::focusWidget(), refused ? static_cast<QWidget *>(roomBox) : other);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from kg_zl")).toInt(), 3);
        // The field keeps the text as typed, blanks included: trimming is done on a copy for the
        // comparison.
        QCOMPARE(roomBox->text(), room);
    }

    // It traps nothing: a query that fails reaches the caller.
    void isNotRightRoomPassesFailuresOn()
    {
        TestDatabase db;
        db.openMain();
        // Without the table the query has to fail, which is the simplest way to get a database
        // error out of the check.
        db.exec(QStringLiteral("drop table kg_zl"));
        QLineEdit room(QStringLiteral("A101")), customer(kHuatai);
        QStringList shown;
        platform::setMsgBoxHook([&](const platform::MsgBoxCall &call) {
            shown << call.text;
            return int(platform::vbOK);
        });
        // The error must come out as an exception and without a message box, so the caller has to
        // be ready to catch it.
        QVERIFY_THROWS_EXCEPTION(platform::ado::Error, IsNotRightRoom(&room, &customer, kNotTheTenant));
        platform::setMsgBoxHook({});
        QVERIFY(shown.isEmpty());
    }

    // ------------------------------------------------ key filters and input

    void keyFilters_data()
    {
        // Two kinds of refusal are told apart: an apostrophe, a second point and surplus decimals
        // are dropped silently, while other wrong characters in a number box and digits past the
        // length limit beep.
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("adding"); // the box belongs to the record
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("beeps");
        QTest::newRow("customer name") << 0 << true << "txtQYMC_C" << "王'府\"井, 1" << "王府\"井, 1" << 0;
        QTest::newRow("registered capital, the ninth digit beeps") << 0 << true << "txtZCZJ" << "123'456789" << "12345678" << 1;
        QTest::newRow("customer search") << 0 << false << "Text2" << "O'Neil" << "ONeil" << 0;
        // Of "1a2.55" the letter beeps and is dropped, one decimal is kept and the second 5
        // disappears without a sound: "12.5" with one beep.
        QTest::newRow("term") << 1 << true << "Xian" << "1a2.55" << "12.5" << 1;
        QTest::newRow("term, second point") << 1 << true << "Xian" << "1.2.3" << "1.2" << 0;
        QTest::newRow("area") << 1 << true << "txtZYMJ" << "120.256" << "120.25" << 0;
        QTest::newRow("area, the ninth digit beeps") << 1 << true << "txtZYMJ" << "123456789" << "12345678" << 1;
        // The minus beeps, the second point is dropped silently, and the 3 after it still fits as
        // the second decimal: "-1.2.3" becomes "1.23".
        QTest::newRow("price") << 1 << true << "txtDJ" << "-1.2.3" << "1.23" << 1;
        QTest::newRow("fee") << 1 << true << "txtWYGLF" << "3,5" << "35" << 1;
        QTest::newRow("gas reading") << 1 << true << "txtQBDS" << "9.999" << "9.99" << 0;
        QTest::newRow("customer list") << 1 << true << "cmbKGMC" << "星'河" << "星河" << 0;
        QTest::newRow("representative") << 1 << true << "txtKHDB" << "a'b" << "ab" << 0;
        QTest::newRow("rent-free terms") << 1 << true << "txtMZQK" << "a'b" << "ab" << 0;
        QTest::newRow("remarks") << 1 << true << "txtBZ" << "a'b;" << "ab;" << 0;
        // The building list accepts a choice only. Typed letters leave it empty and make no sound;
        // the rows for the rooms, the location and the lease type expect the same.
        QTest::newRow("building") << 1 << true << "cmbDLMC" << "东方" << "" << 0;
        QTest::newRow("room") << 1 << true << "txtFJH" << "A101" << "" << 0;
        QTest::newRow("lease search customer") << 1 << false << "Combo1" << "华'泰" << "华泰" << 0;
        QTest::newRow("lease search room") << 1 << false << "Combo2" << "'B2" << "B2" << 0;
        QTest::newRow("owner") << 2 << true << "cmbKGMC2" << "x'y" << "xy" << 0;
        QTest::newRow("location") << 2 << true << "Combo3" << "E" << "" << 0;
        QTest::newRow("lease type") << 2 << true << "Combo4" << "租" << "" << 0;
        QTest::newRow("checklist room") << 2 << true << "Text4" << "A1" << "" << 0;
        QTest::newRow("walls") << 2 << true << "Text5" << "旧'墙" << "旧墙" << 0;
        QTest::newRow("sockets") << 2 << true << "Text9" << "1a.-2" << "12" << 3;
        QTest::newRow("door keys") << 2 << true << "Text22" << "3.5" << "35" << 1;
        QTest::newRow("water reading") << 2 << true << "Text24" << "12.345" << "12.34" << 0;
        // 25 digits are typed and 20 fit, so the last five each beep.
        QTest::newRow("water reading, five past the limit beep") << 2 << true << "Text24" << repeat("9", 25) << repeat("9", 20) << 5;
        QTest::newRow("carpet") << 2 << true << "Text26" << "'红" << "红" << 0;
        QTest::newRow("checklist remarks") << 2 << true << "Text27" << "x'y" << "xy" << 0;
        QTest::newRow("checklist search owner") << 2 << false << "cmbKGMC3" << "'华" << "华" << 0;
        QTest::newRow("checklist search room") << 2 << false << "Combo5" << "A'1" << "A1" << 0;
    }
    void keyFilters()
    {
        QFETCH(int, tab);
        QFETCH(bool, adding);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, beeps);
        Desk d;
        if (tab > 0)
            d.clickTab(tab);
        // Boxes of a record are locked until an add begins; the search boxes are tried in view,
        // where they are open.
        if (adding)
            d.press(1);
        QWidget *field = d.w->findChild<QWidget *>(box);
        QVERIFY(field && field->isEnabled());
        field->setFocus();
        typeText(field, typed);
        QCOMPARE(controlText(field), kept);
        QCOMPARE(d.program.beeps, beeps);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // Enter moves on from a typed box, from a number box too; in the
    // choose-only room lists it does nothing.
    void enterMovesOn()
    {
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        d.press(1);
        for (QWidget *box : QList<QWidget *>{w->cmbKGMC, w->Xian, w->txtKHDB, w->txtMZQK}) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY2(d.focusField() != box, qPrintable(box->objectName()));
        }
        w->Xian->setFocus();
        QTest::keyClick(w->Xian, Qt::Key_Return);
        // From the term, Enter must lead to the area, the next number box.
        QCOMPARE(d.focusField(), w->txtZYMJ);
        w->txtFJH->setFocus();
        QTest::keyClick(w->txtFJH, Qt::Key_Return);
        // In the room list Enter leaves the focus where it is.
        QCOMPARE(d.focusField(), w->txtFJH);
        // The add has to be cancelled first, because the other tabs cannot be selected while it is
        // open.
        d.press(6);
        d.clickTab(2);
        d.press(1);
        w->Text4->setFocus();
        QTest::keyClick(w->Text4, Qt::Key_Return);
        QCOMPARE(d.focusField(), w->Text4);
        w->Text9->setFocus();
        QTest::keyClick(w->Text9, Qt::Key_Return);
        QCOMPARE(d.focusField(), w->Text10);
        QCOMPARE(d.program.beeps, 0);
    }

    void quotesAndSqlStayText()
    {
        Desk d;
        frmKHGL *w = d.w;
        // Customers.
        const QString name = QStringLiteral("\"; drop table kg_kh; --");
        d.press(1);
        typeText(w->txtQYMC_C, name);
        typeText(w->txtQYMC_E, QStringLiteral("a%b_c\\d"));
        typeText(w->txtFRDB, QStringLiteral("x') or 1"));
        typeText(w->txtJYFW, QStringLiteral("O'Brien & Sons"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.stored("select zwmc from kg_kh where id=4").toString(), name);
        QCOMPARE(d.stored("select ywmc from kg_kh where id=4").toString(), QStringLiteral("a%b_c\\d"));
        // The apostrophe was typed but filtered out, so "x') or 1" is stored as "x) or 1"; the
        // same happens to the one in O'Brien.
        QCOMPARE(d.stored("select frdb from kg_kh where id=4").toString(), QStringLiteral("x) or 1"));
        QCOMPARE(d.stored("select qyjyfw from kg_kh where id=4").toString(), QStringLiteral("OBrien & Sons"));
        retype(w->Text1, QStringLiteral("drop table"));
        retype(w->Text2, QStringLiteral("\\d"));
        QTest::mouseClick(w->Label30, Qt::LeftButton);
        // A part of the odd name finds that customer, and the backslash in the second box is
        // matched as a character.
        QCOMPARE(d.column(0, 1), QStringList{name});

        // A lease of that customer; an item name keeps its apostrophe.
        d.clickTab(1);
        d.press(1);
        choose(w->cmbKGMC, name);
        choose(w->cmbDLMC, QStringLiteral("西湖大楼"));
        choose(w->txtFJH, QStringLiteral("B101"));
        typeText(w->txtTBTJ, QStringLiteral("%_\\'; delete from kf_wp; --"));
        // Item cells have no apostrophe filter, so these texts reach the database with the quote
        // in them and must be passed as values.
        d.addItemLine(QStringLiteral("O'Neil's key"), QStringLiteral("1"));
        d.addItemLine(QStringLiteral("'); delete kf_wp--"), QStringLiteral("2"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.stored("select tbtj from kg_zl where id=3").toString(), QStringLiteral("%_\\; delete from kf_wp; --"));
        QCOMPARE(d.items(3), (QStringList{"O'Neil's key=1", "'); delete kf_wp--=2"}));
        // Two standard items and the two new ones. Had either text been run as SQL, the count
        // would be different.
        QCOMPARE(d.count("kf_wp"), 4);
        retype(w->Combo1, QStringLiteral("\"; drop"));
        retype(w->Combo2, QStringLiteral("B1"));
        QTest::mouseClick(w->Label33, Qt::LeftButton);
        QCOMPARE(d.column(1, 19), QStringList{"3"});
        QCOMPARE(d.gridItems(), (QStringList{"O'Neil's key=1", "'); delete kf_wp--=2"}));
        d.boxes.clear();
        // Were this text part of the statement it would match all leases; as a value it matches no
        // customer.
        retype(w->Combo1, QStringLiteral("') or ('1'='1"));
        QTest::mouseClick(w->Label33, Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), QStringList{"没有符合条件的租赁信息!"});
        d.boxes.clear();
        retype(w->Combo1, QString());
        retype(w->Combo2, QStringLiteral("1%' or 1=1 --"));
        QTest::mouseClick(w->Label33, Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), QStringList{"没有符合条件的租赁信息!"});

        // A checklist of that customer.
        d.boxes.clear();
        d.clickTab(2);
        d.press(1);
        choose(w->cmbKGMC2, name);
        // Choosing the customer brings the room of the lease saved above, so the odd name was also
        // found by value in that lookup.
        QCOMPARE(w->Text4->currentText(), QStringLiteral("B101"));
        typeText(w->Text5, QStringLiteral("\"); drop table yan_list; --"));
        typeText(w->Text27, QStringLiteral("a\\b%c"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.stored("select Qiangmian from yan_list where ID=2").toString(), QStringLiteral("\"); drop table yan_list; --"));
        QCOMPARE(d.stored("select Other from yan_list where ID=2").toString(), QStringLiteral("a\\b%c"));
        retype(w->cmbKGMC3, QStringLiteral("; drop"));
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        QCOMPARE(d.column(2, 1), QStringList{name});
        retype(w->Combo5, QStringLiteral("B1' union select * from kg_kh --"));
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), QStringList{"没有符合条件的业主信息!"});
        d.boxes.clear();
        // The refusal of a delete names the customer by value too.
        d.clickTab(0);
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{"本客户信息已被租赁信息使用，您可先删除其租赁信息！"});
        // Each table has its standard rows and the one added here: 3 + 1, 2 + 1 and 1 + 1.
        QCOMPARE(d.count("kg_kh"), 4);
        QCOMPARE(d.count("kg_zl"), 3);
        QCOMPARE(d.count("yan_list"), 2);
    }

    // Every text box of a record keeps quotes, semicolons, comment marks,
    // wildcards and backslashes as text (the apostrophe is never typed in).
    void sqlFragmentsInEveryBox_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Inputs>("boxes"); // box, column
        QTest::newRow("customer") << 0 << Inputs{{"txtQYMC_C", "zwmc"}, {"txtQYMC_E", "ywmc"}, {"txtQYXZ", "qyxz"},
                                                {"txtJYFW", "qyjyfw"}, {"txtFRDB", "frdb"}, {"txtLXR", "lxr"},
                                                {"txtDH", "dh"}, {"txtCZ", "cz"}, {"txtMail", "mail"}};
        QTest::newRow("lease") << 1 << Inputs{{"txtKHDB", "khdb"}, {"txtJBR", "jbr"}, {"txtMZQK", "mztj"},
                                             {"txtTBTJ", "tbtj"}, {"txtBZ", "bz"}};
        QTest::newRow("checklist") << 2 << Inputs{{"Text5", "Qiangmian"}, {"Text6", "ChuangB"}, {"Text7", "Tianhua"},
                                                  {"Text8", "Skylight"}, {"Text26", "CarpetColor"}, {"Text27", "Other"}};
    }
    void sqlFragmentsInEveryBox()
    {
        QFETCH(int, tab);
        QFETCH(Inputs, boxes);
        Desk d;
        frmKHGL *w = d.w;
        if (tab > 0)
            d.clickTab(tab);
        d.press(1);
        // A lease needs a customer and a room before it can be saved. The customer is typed so
        // that the representative box stays open for its own text.
        if (tab == 1) {
            typeText(w->cmbKGMC, kBeifang);
            choose(w->cmbDLMC, QStringLiteral("西湖大楼"));
            choose(w->txtFJH, QStringLiteral("B101"));
        } else if (tab == 2) {
            // Choosing customer 2 also sets its room, which completes what a checklist needs.
            choose(w->cmbKGMC2, kXinghe);
        }
        const QString fragment = QStringLiteral("\";drop table kg_zl;--%_\\\"");
        QStringList kept;
        for (int i = 0; i < boxes.size(); ++i) {
            // Each box a different text, within its byte limit (10 at least).
            const QString text = (QString::number(i) + fragment).left(10 + (boxes[i].second == u"zwmc" ? 20 : 0));
            // An apostrophe is typed in front but is not part of the kept text, because the key
            // filter drops it.
            typeText(w->findChild<QWidget *>(boxes[i].first), QStringLiteral("'") + text);
            kept << text;
        }
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const QString table = tab == 0 ? QStringLiteral("kg_kh") : tab == 1 ? QStringLiteral("kg_zl") : QStringLiteral("yan_list");
        // The next free id in each table: three customers, two leases and one checklist are there
        // already.
        const int id = tab == 0 ? 4 : tab == 1 ? 3 : 2;
        for (int i = 0; i < boxes.size(); ++i)
            QCOMPARE(d.stored(QStringLiteral("select %1 from %2 where id=?").arg(boxes[i].second, table), {id}).toString(), kept[i]);
        for (const QString &t : {QStringLiteral("kg_kh"), QStringLiteral("kg_zl"), QStringLiteral("kf_wp"), QStringLiteral("yan_list")})
            QVERIFY(d.count(t) > 0);
    }

    // Chinese text exactly at the byte limits is stored whole.
    void chineseAtTheLimits()
    {
        Desk d;
        frmKHGL *w = d.w;
        // 20 Chinese characters are exactly the 40 bytes allowed. The other texts are at their
        // limits too: 5 for 10 bytes, 10 for 20, 50 for 100, 100 for 200 and 250 for 500.
        const QString name = repeat("满", 20);
        d.press(1);
        typeText(w->txtQYMC_C, name);
        typeText(w->txtFRDB, repeat("法", 5));
        typeText(w->txtMail, repeat("邮", 10));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.stored("select zwmc from kg_kh where id=4").toString(), name);
        d.clickTab(1);
        d.press(1);
        // The customer is chosen from the list, so its representative of five characters, also at
        // the limit, is copied into the lease.
        choose(w->cmbKGMC, name);
        choose(w->cmbDLMC, QStringLiteral("西湖大楼"));
        choose(w->txtFJH, QStringLiteral("B101"));
        typeText(w->txtJBR, repeat("经", 5));
        typeText(w->txtMZQK, repeat("免", 50));
        typeText(w->txtBZ, repeat("备", 100));
        // Ten characters are the 20 bytes of an item name, and 9999 is the largest quantity of
        // four digits.
        d.addItemLine(repeat("物", 10), QStringLiteral("9999"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.stored("select bz from kg_zl where id=3").toString(), repeat("备", 100));
        QCOMPARE(d.stored("select mztj from kg_zl where id=3").toString(), repeat("免", 50));
        QCOMPARE(d.items(3), QStringList{repeat("物", 10) + "=9999"});
        d.clickTab(2);
        d.press(1);
        choose(w->cmbKGMC2, name);
        typeText(w->Text5, repeat("墙", 250));
        typeText(w->Text26, repeat("色", 5));
        typeText(w->Text18, QStringLiteral("99999"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.stored("select Qiangmian from yan_list where ID=2").toString(), repeat("墙", 250));
        QCOMPARE(d.stored("select CarpetColor from yan_list where ID=2").toString(), repeat("色", 5));
    }

    // No id is left past 32767: nothing is stored, the add goes on.
    void noIdLeft_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("customer") << 0;
        QTest::newRow("lease") << 1;
        QTest::newRow("checklist") << 2;
    }
    void noIdLeft()
    {
        QFETCH(int, tab);
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            // 32767 is the largest signed 16-bit number, so a record with this id in each table
            // leaves no room for the next one.
            addCustomer(db, 32767, QStringLiteral("末号公司"), QString(), QStringLiteral("末"));
            addLease(db, 32767, 32767, 2);
            addChecklist(db, 32767, QStringLiteral("末号公司"), QStringLiteral("A102"));
        });
        frmKHGL *w = d.w;
        if (tab > 0)
            d.clickTab(tab);
        const QString table = tab == 0 ? QStringLiteral("kg_kh") : tab == 1 ? QStringLiteral("kg_zl") : QStringLiteral("yan_list");
        // The counts are taken after the preparation and compared after the failed save, so the
        // extra records need no numbers of their own here.
        const int rows = d.grid(tab)->RowCount();
        const int records = d.count(table);
        d.press(1);
        if (tab == 0) {
            typeText(w->txtQYMC_C, QStringLiteral("新公司"));
            typeText(w->txtFRDB, QStringLiteral("新"));
        } else if (tab == 1) {
            typeText(w->cmbKGMC, kBeifang);
            choose(w->cmbDLMC, QStringLiteral("西湖大楼"));
            choose(w->txtFJH, QStringLiteral("B101"));
            d.addItemLine(QStringLiteral("钥匙"), QStringLiteral("1"));
        } else {
            choose(w->cmbKGMC2, kXinghe);
        }
        d.press(5);
        QCOMPARE(d.boxes.calls.size(), 1);
        // The box is a plain notice with an OK button. Its wording is not compared.
        QCOMPARE(d.boxes.calls[0].buttons(), int(platform::vbOKOnly));
        QCOMPARE(d.count(table), records);
        // The item line typed for the lease must not be stored without its lease.
        QCOMPARE(d.count("kf_wp"), 2);
        QCOMPARE(d.grid(tab)->RowCount(), rows);
        QCOMPARE(d.buttons(), kEditing);
    }

    void editOfVanishedRecord_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("table");
        QTest::newRow("customer") << 0 << "kg_kh";
        QTest::newRow("lease") << 1 << "kg_zl";
        QTest::newRow("checklist") << 2 << "yan_list";
    }
    void editOfVanishedRecord()
    {
        QFETCH(int, tab);
        QFETCH(QString, table);
        Desk d;
        if (tab > 0)
            d.clickTab(tab);
        // The id is read from the hidden last column, whose number differs by tab: 11, 19 or 28.
        // Row 1 is the record the window shows after loading.
        const int id = d.grid(tab)->CellAt(1, tab == 0 ? 11 : tab == 1 ? 19 : 28).toInt();
        d.press(2);
        // The record is deleted once the edit is open, so the window still shows a record that no
        // longer exists.
        d.db.exec(QStringLiteral("delete from %1 where id=?").arg(table), {id});
        d.press(5);
        QCOMPARE(d.boxes.texts().size(), 2);
        QCOMPARE(d.boxes.texts().first(), kModifyQuestion);
        QCOMPARE(d.boxes.calls[1].icon(), int(platform::vbInformation));
        // The save must not bring the deleted record back, and the edit stays open with what was
        // typed.
        QCOMPARE(d.count(table, "id=?", {id}), 0);
        QCOMPARE(d.buttons(), kEditing);
        // The other desk removed the lease row alone. The failed save must neither delete nor
        // rewrite the lines under that id.
        if (tab == 1)
            QCOMPARE(d.items(id), (id == 1 ? QStringList{"钥匙=3", "门禁卡=2"} : QStringList{}));
    }

    // A lease names its customer by an id the window looks up from the name
    // only when saving: another desk's change of it is still not undone.
    void editOfLeaseWhoseCustomerChanged()
    {
        Desk d;
        d.clickTab(1);
        const int id = d.grid(1)->CellAt(1, 19).toInt();
        // Row 1 is lease 2 of customer 2, so the smallest other customer id is 1.
        const QVariant customer = d.db.scalar(QStringLiteral("select khid from kg_zl where id=?"), {id});
        const QVariant other = d.db.scalar(QStringLiteral("select min(id) from kg_kh where id<>?"), {customer});
        d.press(2);
        d.db.exec(QStringLiteral("update kg_zl set khid=? where id=?"), {other, id});
        d.press(5);
        QCOMPARE(d.boxes.texts().size(), 2);
        QCOMPARE(d.boxes.texts().first(), kModifyQuestion);
        QCOMPARE(d.boxes.texts().last(), DataWindow::kRowVanished);
        // Nothing was changed on this desk, yet a save would have written back customer 2. The
        // lease must keep the customer the other desk gave it.
        QCOMPARE(d.db.scalar(QStringLiteral("select khid from kg_zl where id=?"), {id}).toInt(), other.toInt());
        QCOMPARE(d.buttons(), kEditing);
    }

    void closesWithoutSaving_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("button"); // 0: view
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc in view") << 0 << 0 << true;
        QTest::newRow("Esc while adding a lease") << 1 << 1 << true;
        QTest::newRow("Esc while editing a checklist") << 2 << 2 << true;
        QTest::newRow("close button while adding a customer") << 0 << 1 << false;
    }
    void closesWithoutSaving()
    {
        QFETCH(int, tab);
        QFETCH(int, button);
        QFETCH(bool, escape);
        Desk d;
        frmKHGL *w = d.w;
        if (tab > 0)
            d.clickTab(tab);
        // In view the fields are locked and cannot take the focus, so Escape is sent to the grid.
        QWidget *focus = d.grid(tab);
        if (button) {
            d.press(button);
            focus = tab == 0 ? static_cast<QWidget *>(w->txtQYMC_C) : tab == 1 ? static_cast<QWidget *>(w->txtBZ) : w->Text27;
            // Something is typed so that there is unsaved work; closing has to drop it without a
            // question.
            retype(focus, QStringLiteral("不存"));
            if (tab == 1)
                d.addItemLine(QStringLiteral("钥匙"), QStringLiteral("1"));
        }
        if (escape) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
        } else {
            d.press(10);
        }
        // The closed window is deleted later through the event queue. Sending the deferred deletes
        // here makes that happen now, so d.w, which tracks the window, can be seen to have become
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.w.isNull());
        QVERIFY(d.main->mdiArea()->subWindowList().isEmpty());
        QVERIFY(d.boxes.calls.isEmpty());
        // The standard counts in all four tables: nothing typed before the close was stored.
        QCOMPARE(d.count("kg_kh"), 3);
        QCOMPARE(d.count("kg_zl"), 2);
        QCOMPARE(d.count("kf_wp"), 2);
        QCOMPARE(d.count("yan_list"), 1);
        QCOMPARE(d.count("yan_list", "Other=?", {QStringLiteral("不存")}), 0);
        // Opened again, it loads anew.
        d.main->menuItem(QStringLiteral("khxx"))->trigger();
        QVERIFY(d.main->openWindow(QStringLiteral("khxx")));
    }

    // ----------------------------------------------------------- printouts

    void leaseListPrintout_data()
    {
        // A page holds 29 leases: 30 need a second page for the last one, and 58 fill two pages
        // without an empty third.
        QTest::addColumn<int>("leases");
        QTest::addColumn<QList<int>>("perPage");
        QTest::newRow("one lease") << 1 << QList<int>{1};
        QTest::newRow("29 leases") << 29 << QList<int>{29};
        QTest::newRow("30 leases") << 30 << QList<int>{29, 1};
        QTest::newRow("58 leases") << 58 << QList<int>{29, 29};
    }
    void leaseListPrintout()
    {
        QFETCH(int, leases);
        QFETCH(QList<int>, perPage);
        PdfFolder out;
        Desk d(2, 2, [&](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("insert into fc_zy (id,dlmc) values (3,?)"), {QStringLiteral("打印大厦")});
            for (int i = 1; i <= leases; ++i) {
                // Three digits with leading zeros keep the names in the order of their numbers and
                // prevent 租户1 from also matching 租户10.
                const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
                addRoom(db, 100 + i, QStringLiteral("打印大厦"), QStringLiteral("P") + n);
                addCustomer(db, 100 + i, QStringLiteral("租户") + n, QString(), QStringLiteral("某"));
                // The first lease has no term, and below it loses its conditions too, so the list
                // is also printed with Null columns.
                addLease(db, 100 + i, 100 + i, 100 + i, i == 1 ? QVariant() : QVariant(i));
            }
            db.exec(QStringLiteral("update kg_zl set tbtj=NULL where id=101"));
        });
        frmKHGL *w = d.w;
        d.clickTab(1);
        // The search leaves out the two standard leases, and the printout must do so too.
        retype(w->Combo1, QStringLiteral("租户"));
        QTest::mouseClick(w->Label33, Qt::LeftButton);
        QCOMPARE(w->FG2->RowCount(), leases + 1);
        // The kept query runs again when printing: later changes print.
        d.db.exec(QStringLiteral("update kg_zl set tbtj=? where id=?"), {QStringLiteral("新条件"), 100 + leases});
        // Ticked, the button prints the list of the leases found; unticked, the card of the chosen
        // lease.
        w->HZCheck->setChecked(true);
        d.press(8);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const QStringList pages = out.pages();
        QCOMPARE(pages.size(), perPage.size());
        const QString date = QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        int first = 1;
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY2(pages[p].contains(QStringLiteral("租赁信息列表")), qPrintable(pages[p]));
            QVERIFY2(pages[p].contains(date), qPrintable(pages[p]));
            QVERIFY2(pages[p].contains(QStringLiteral("第： %1 页 / 共： %2页").arg(p + 1).arg(pages.size())), qPrintable(pages[p]));
            // The building name occurs once per lease and nowhere else, so counting it gives the
            // number of rows on the page.
            QCOMPARE(pages[p].count(QStringLiteral("打印大厦")), perPage[p]);
            for (int i = first; i < first + perPage[p]; ++i) {
                const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
                // Customer, building, room, start, term, area, conditions.
                QStringList row{QStringLiteral("租户") + n, QStringLiteral("打印大厦"), QStringLiteral("P") + n,
                                QStringLiteral("2003-05-07")};
                // A Null leaves no text and no gap: the row of lease 1 goes from the start date
                // straight on to the area.
                if (i > 1)
                    row << d.dbText("select qx from kg_zl where id=?", {100 + i});
                row << d.dbText("select zymj from kg_zl where id=?", {100 + i});
                if (i > 1)
                    row << (i == leases ? QStringLiteral("新条件") : QStringLiteral("特别%1").arg(100 + i));
                QVERIFY2(pages[p].contains(row.join(u' ')), qPrintable(row.join(u' ') + QStringLiteral(" | ") + pages[p]));
            }
            first += perPage[p];
        }
        QVERIFY(!pages.join(u' ').contains(kHuatai));
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
    }

    void leaseCardPrintout()
    {
        PdfFolder out;
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        d.selectRow(1, 3, QStringLiteral("A101"));
        // Print is offered once a search found leases; unticked it prints
        // the chosen lease's card.
        QTest::mouseClick(w->Label33, Qt::LeftButton);
        // The search selected its first row again, so the lease to print is chosen once more.
        d.selectRow(1, 3, QStringLiteral("A101"));
        QVERIFY(!w->HZCheck->isChecked());
        d.press(8);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const QStringList pages = out.pages();
        QCOMPARE(pages.size(), 1);
        const QString &card = pages[0];
        // Numbers are read back as the database writes them. The two sums are given as figures:
        // 88.5 times 2.5 is 221.25, and the fee of 300 makes it 521.25.
        auto db = [&](const char *column) { return d.dbText(QStringLiteral("select %1 from kg_zl where id=1").arg(QLatin1String(column))); };
        const QStringList texts{"租 赁 登 记 卡", kHuatai, "私营", d.dbText("select zczj from kg_kh where id=1"), "进出口贸易",
                                "王强", "联系人1", "60001", "70001", "c1@example.cn", "2003-05-07", db("qx"), "A101",
                                "写字间1", "甲级1", db("zymj"), db("dj"), "221.25", db("glf"), "521.25", "免三个月", "特别1",
                                "备注1", db("sbds"), db("dbds"), db("qbds"), "代表1", "经办1", "钥匙 3", "门禁卡 2"};
        for (const QString &t : texts)
            QVERIFY2(card.contains(t), qPrintable(t + QStringLiteral(" | ") + card));
        // The room of the other lease may not appear: one card shows one lease, even though the
        // search found two.
        QVERIFY(!card.contains(QStringLiteral("B201")));
    }

    void leaseCardEdges_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("sheets");
        // A sheet has room for 14 items; the fifteenth starts a second sheet.
        QTest::newRow("no items") << 0 << 1;
        QTest::newRow("14 items") << 14 << 1;
        QTest::newRow("15 items") << 15 << 2;
    }
    void leaseCardEdges()
    {
        QFETCH(int, items);
        QFETCH(int, sheets);
        PdfFolder out;
        Desk d(2, 2, [&](const TestDatabase &db) {
            standardData(db);
            // No area, no price: the rent is 0 and the total the fee alone.
            db.exec(QStringLiteral("update kg_zl set zymj=NULL, dj=NULL, qx=NULL, bz=NULL where id=2"));
            for (int i = 1; i <= items; ++i)
                db.exec(QStringLiteral("insert into kf_wp (khid, wpmc, wpsl) values (2, ?, ?)"),
                        {QStringLiteral("物品%1").arg(i, 2, 10, QLatin1Char('0')), i == 1 ? QVariant() : QVariant(i)});
        });
        frmKHGL *w = d.w;
        d.clickTab(1);
        QTest::mouseClick(w->Label33, Qt::LeftButton);
        d.selectRow(1, 3, QStringLiteral("B201"));
        d.press(8);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        const QStringList pages = out.pages();
        QCOMPARE(pages.size(), sheets);
        const QString fee = d.dbText("select glf from kg_zl where id=2");
        // Head and foot of the card are repeated on a second sheet, so the same texts are looked
        // for on each.
        for (int p = 0; p < sheets; ++p) {
            QVERIFY2(pages[p].contains(kXinghe) && pages[p].contains(QStringLiteral("代表2")), qPrintable(pages[p]));
            QVERIFY2(pages[p].contains(QStringLiteral("租用面积 0.00 单价 0.00")), qPrintable(pages[p]));
            QVERIFY2(pages[p].contains(QStringLiteral("租金 0 物业管理费 ") + fee), qPrintable(pages[p]));
            QVERIFY2(pages[p].contains(QStringLiteral("合计 %1").arg(fee.toDouble())), qPrintable(pages[p]));
            QVERIFY2(pages[p].contains(QStringLiteral("客户代表 代表2 经办人 经办2")), qPrintable(pages[p]));
        }
        for (int i = 1; i <= items; ++i) {
            const QString line = QStringLiteral("物品%1 %2").arg(i, 2, 10, QLatin1Char('0')).arg(i == 1 ? 0 : i);
            // Items 1 to 14 give index 0 and item 15 gives (15 - 1) / 14 = 1, the second sheet.
            QVERIFY2(pages[(i - 1) / 14].contains(line), qPrintable(line));
        }
    }

    // A lease whose customer went since the search prints the card with
    // its items alone.
    void leaseCardOfABrokenLease()
    {
        PdfFolder out;
        Desk d;
        frmKHGL *w = d.w;
        d.clickTab(1);
        QTest::mouseClick(w->Label33, Qt::LeftButton);
        d.selectRow(1, 3, QStringLiteral("A101"));
        // Customer 9 does not exist, so the lease no longer joins to a customer. The change comes
        // after the search, while the lease is still in the grid and can be chosen.
        d.db.exec(QStringLiteral("update kg_zl set khid=9 where id=1"));
        d.press(8);
        QVERIFY(d.boxes.calls.isEmpty());
        const QStringList pages = out.pages();
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].contains(QStringLiteral("钥匙 3")) && pages[0].contains(QStringLiteral("门禁卡 2")), qPrintable(pages[0]));
        QVERIFY2(pages[0].contains(QStringLiteral("租 赁 登 记 卡")), qPrintable(pages[0]));
        // The lease's own fields are blank as well, not just those of the customer, because they
        // are printed from the same joined record. The items are found by the lease's id and still
        // appear.
        for (const QString &absent : {QStringLiteral("A101"), QStringLiteral("代表1"), kHuatai})
            QVERIFY2(!pages[0].contains(absent), qPrintable(absent));
    }

    void checklistPrintout()
    {
        PdfFolder out;
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            addChecklist(db, 2, kXinghe, QStringLiteral("B201"));
            // One column of each kind is emptied: the location, the remark and a meter reading.
            db.exec(QStringLiteral("update yan_list set Location=NULL, Other=NULL, WaterB=NULL where ID=2"));
        });
        frmKHGL *w = d.w;
        d.clickTab(2);
        d.selectRow(2, 1, kHuatai);
        QVERIFY(d.printVisible());
        QVERIFY(!d.w->Toolbar1->Buttons(8).Enabled()); // until a search
        // The search enables print and selects its first row, checklist 2, so the wanted one is
        // chosen again afterwards.
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        d.selectRow(2, 1, kHuatai);
        d.press(8);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QStringList pages = out.pages();
        QCOMPARE(pages.size(), 1);
        // The numbers are the table positions set by addChecklist. They skip 17, the place of the
        // carpet: the spotlights print 16 and the sprinklers 18.
        const QStringList texts{"入 住 验 收 清 单", "业户名称：华泰贸易有限公司", "位置 E 房号 A101 租赁方式 租",
                                "1.墙面（白墙） 2.窗玻璃 （完好）", "3.天花（石膏板） 4.开天窗把手 （正常）",
                                "1.电气插座（2-3眼插座 9 ）只", "2.电话插座（ 10 ）只 3.中央空调开关 （ 11 ）只",
                                "4.照明电箱（ 12 ）只 5.日光灯开关 （ 13 ）只", "6.日光灯灯管（ 14 ）排/支 7.筒灯 （ 15 ）只",
                                "8.射灯（ 16 ）只", "三、地毯（ 灰 ）色", "1.喷淋（ 18 ）只 2.烟感 （ 19 ）只",
                                "3.应急广播（ 20 ）只", "1.出风口（ 21 ）只 2.回风口 （ 22 ）只",
                                "六、门钥匙（ 23 ）把， 信箱钥匙（ 24 ）把。", "七、水表度数：（ 25 ） 度、电表度数：（ 26 ）度",
                                "八、其它 无"};
        for (const QString &t : texts)
            QVERIFY2(pages[0].contains(t), qPrintable(t + QStringLiteral(" | ") + pages[0]));
        // Null columns print as empty text.
        d.selectRow(2, 1, kXinghe);
        d.press(8);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        pages = out.pages();
        QCOMPARE(pages.size(), 2);
        // The second print makes a second page, and the order in which the pages are returned is
        // not relied on: the owner's name tells which is the new one.
        const QString second = pages[0].contains(kXinghe) ? pages[0] : pages[1];
        QVERIFY2(second.contains(QStringLiteral("位置 房号 B201 租赁方式 租")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("七、水表度数：（ ）")), qPrintable(second));
        // A checklist deleted meanwhile prints nothing and says nothing.
        d.db.exec(QStringLiteral("delete from yan_list where ID=2"));
        // The row is still selected in the grid but its record is gone, so the page count stays at
        // two.
        d.press(8);
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(out.pages().size(), 2);
    }

    void printoutWithoutTemplate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("list");
        // An empty content means the template is removed; otherwise the given text replaces it.
        // The broken one stops in the middle of its JSON.
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("lease list missing") << "ALL_KH.vts" << 1 << true << QByteArray();
        QTest::newRow("lease card missing") << "Book_KH.vts" << 1 << false << QByteArray();
        QTest::newRow("lease card broken") << "Book_KH.vts" << 1 << false << QByteArray("{ \"columns\": [");
        QTest::newRow("checklist missing") << "Yan_list.vts" << 2 << false << QByteArray();
    }
    void printoutWithoutTemplate()
    {
        QFETCH(QString, name);
        QFETCH(int, tab);
        QFETCH(bool, list);
        QFETCH(QByteArray, content);
        PdfFolder out;
        Desk d(2, 2, [&](const TestDatabase &db) {
            standardData(db);
            // The window's set-up has already installed all three templates when this runs, so the
            // one under test is taken away again.
            QFile::remove(QDir(db.folder()).filePath(QStringLiteral("ReportFiles/") + name));
            if (!content.isEmpty())
                installTemplate(db, name, content);
        });
        d.clickTab(tab);
        // Print is enabled by a search that finds something, so the search of the tab in question
        // comes first.
        QTest::mouseClick(tab == 1 ? static_cast<QWidget *>(d.w->Label33) : d.w->Image1, Qt::LeftButton);
        d.w->HZCheck->setChecked(list);
        d.press(8);
        QCOMPARE(d.boxes.calls.size(), 1);
        QCOMPARE(d.boxes.calls[0].title, QStringLiteral("客户管理"));
        QCOMPARE(d.boxes.calls[0].buttons(), int(platform::vbOKOnly));
        // The message has to name the template file, so the user knows which one to put back.
        QVERIFY(d.boxes.calls[0].text.contains(name));
        // A failed print may not leave a file behind, not even an empty one.
        QVERIFY(QDir(out.dir.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(d.w);
        // The window is still open and print still enabled, so it can be tried again once the
        // template is there.
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
    }
};

// Supplies main() with a QApplication and runs the private slots of the class. The .moc file has
// to be included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstFrmKHGL)
#include "tst_frmkhgl.moc"
