/*
 * Drives the real fee window by mouse, keyboard and toolbar against a test database, and checks
 * the boxes, the grids, the messages and the stored rows against each other. A test builds a Desk,
 * which fills the database through a prepare function, signs a clerk in with given levels and
 * opens the window; the helpers of Desk then act as the clerk would and read back what came of it.
 * Many tests come in pairs: the slot ending in _data lists the cases, and Qt runs the slot of the
 * same name once for each of them. Messages are recorded, so a test clears the record before the
 * step it is about and compares the whole list after it, which also catches a message too many.
 * The expected amounts follow from the prices, rates and readings of standardData, so a change
 * there moves numbers all over the tests.
 */
#include "fees/feecalc.h"
#include "fees/frmfygl.h"
#include "feeprint/frmfydy.h"
#include "shell/frmMainten.h"
#include "shell/helpers/module1.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSet>
#include <QTableView>
#include <QTest>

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
using testsupport::choose;
using testsupport::retype;
using testsupport::typeText;

namespace {

const QString kClerk = QStringLiteral("收费员");
const QString kHuatai = QStringLiteral("华泰贸易有限公司");
const QString kXinghe = QStringLiteral("星河科技");
const QString kBeifang = QStringLiteral("北方物流");
// The same text is the caption of the option, the value stored in fylx and an entry of the query's
// type list, so one constant serves for comparing all three; a change of wording in one place
// shows up as a failure in the others.
const QString kRegular = QStringLiteral("常规类费用");
const QString kMetered = QStringLiteral("走表类费用");
const QString kUnpaid = QStringLiteral("未交");
const QString kPaid = QStringLiteral("已交");

// One SF_ST row for the fixtures; the defaults make an unpaid regular fee.
struct Fee {
    int id = 1;
    QString ssyf = QStringLiteral("200307");
    QString fylx = QStringLiteral("常规类费用");
    QString gsmc = QStringLiteral("华泰贸易有限公司");
    QString xmmc = QStringLiteral("管理费");
    QString bmc = QString();
    // -999 is the mark of a value that does not apply, and the defaults carry it in every meter
    // column. A fixture therefore names just the fields in which it differs from an unpaid regular
    // fee of July 2003. QVariant lets a fixture give a number, a decimal as text such as "8.27",
    // or no value at all.
    QVariant syds = -999, byds = -999, fyje = 1500;
    QString jfxq = QStringLiteral("2003-07-10");
    QString jfqk = QStringLiteral("未交");
    QString jfrq = QStringLiteral("2003-07-01");
    QVariant znj = 0;
    QString jkr = QString(), bz = QString();
    QVariant cl = -999, hl = 8, sjyl = -999;
    QString btype = QString();
    int ttype = 0;
    QVariant oldb = -999, newb = -999;
};

// Writes straight to the table, past the checks and the window's own conversions, so a fixture can
// hold what the window's controls would not produce, such as month 13 in
// monthOutsideTheArrowsRange. The values are bound by position: a column added to the statement
// needs its question mark and its value at the same place. The registration date is the same for
// all fixtures.
void addFee(const TestDatabase &db, const Fee &f)
{
    db.exec(QStringLiteral("insert into SF_ST (ID,SSYF,fylx,GSMC,XMmc,bmc,CBRQ,SYDS,BYDS,FYJE,JFXQ,JFQK,JFRQ,ZNJ,JKR,BZ,"
                           "cl,hl,Btype,sjyl,TType,OldB,NewB) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {f.id, f.ssyf, f.fylx, f.gsmc, f.xmmc, f.bmc, QStringLiteral("2003-07-01"), f.syds, f.byds, f.fyje, f.jfxq,
             f.jfqk, f.jfrq, f.znj, f.jkr, f.bz, f.cl, f.hl, f.btype, f.sjyl, f.ttype, f.oldb, f.newb});
}

// Rate and price come in as text, so that a decimal such as 0.0021 reaches the database as written
// and not by way of a double. The description is made from the name, and the remarks stay empty.
void addItem(const TestDatabase &db, int id, const QString &name, const QString &rate, const QString &price,
             const QString &currency)
{
    db.exec(QStringLiteral("insert into SF_SX (ID,XMMC,XMSM,ZNJSQBL,BZDJ,DJFS,BZ) values (?,?,?,?,?,?,?)"),
            {id, name, name + QStringLiteral("说明"), rate, price, currency, QString("")});
}

void addCustomer(const TestDatabase &db, int id, const QString &name)
{
    db.exec(QStringLiteral("insert into kg_kh (id,zwmc) values (?,?)"), {id, name});
}

// Customers, four items, the meter names, and four fee records: a metered
// electricity fee of June, a paid regular fee and a water meter of July, and
// an electricity fee with a meter change in August.
void standardData(const TestDatabase &db)
{
    addCustomer(db, 1, kHuatai);
    addCustomer(db, 2, kXinghe);
    addCustomer(db, 3, kBeifang);
    // These prices stand behind most expected amounts: electricity and water cost 2 and 3 yuan a
    // unit, the management fee is a flat 1500, and the third item costs 2 dollars a unit. The late
    // fee rate of 0.0021 a day gives 21 on an amount of 1000 paid ten days late.
    addItem(db, 1, QStringLiteral("电费"), QStringLiteral("0.0021"), QStringLiteral("2"), QStringLiteral("人民币"));
    addItem(db, 2, QStringLiteral("管理费"), QStringLiteral("0.0021"), QStringLiteral("1500"), QStringLiteral("人民币"));
    addItem(db, 3, QStringLiteral("空调费"), QStringLiteral("0.001"), QStringLiteral("2"), QStringLiteral("美元"));
    addItem(db, 4, QStringLiteral("水费"), QStringLiteral("0.0021"), QStringLiteral("3"), QStringLiteral("人民币"));
    // Both meter names share the id 17: it picks out the group of entries that fills the window's
    // meter list, not a single row. Opening the window is expected to offer exactly these two.
    db.exec(QStringLiteral("insert into csz (id,csz) values (17,?)"), {QStringLiteral("电表")});
    db.exec(QStringLiteral("insert into csz (id,csz) values (17,?)"), {QStringLiteral("水表")});

    // The numbers agree with each other: (9950 - 9000) * 20 is the usage of 19000, times the price
    // of 2 gives 38000 yuan, and at a rate of 8 the window shows 4750 dollars. The payer is filled
    // in although the fee is unpaid, which lets a test tell the first display from a later
    // selection of the row.
    addFee(db, {.id = 1, .ssyf = "200306", .fylx = kMetered, .xmmc = "电费", .bmc = "电表", .syds = 9000,
                .byds = 9950, .fyje = 38000, .jkr = "张三", .cl = 20, .hl = 8, .sjyl = 19000, .btype = "4"});
    // A rate of its own, 8.27, differs from the 8.3 of the newest month, so a test can see whether
    // the rate box holds the record's rate or the proposed one.
    addFee(db, {.id = 2, .jfqk = kPaid, .jfrq = "2003-07-05", .jkr = "王强", .hl = "8.27"});
    // The water meter reads less than the month before: 100 - 120 is -20, times the price of 3 is
    // -60. Such a meter is not taken to have rolled over, and its multiplier keeps the mark -999.
    addFee(db, {.id = 3, .fylx = kMetered, .gsmc = kXinghe, .xmmc = "水费", .bmc = "水表", .syds = 120, .byds = 100,
                .fyje = -60, .sjyl = -20});
    // The new meter's first reading is left null on purpose: the grid has to show it empty, and a
    // save of the edited record stores it as 0. The record is also the newest one, so its rate of
    // 8.3, multiplier of 10 and reading of 100 are what a new fee of September starts from.
    addFee(db, {.id = 4, .ssyf = "200308", .fylx = kMetered, .xmmc = "电费", .bmc = "电表", .syds = 9950, .byds = 100,
                .fyje = 4000, .jfqk = kPaid, .jfrq = "2003-08-20", .znj = "2.1", .cl = 10, .hl = "8.3", .sjyl = 2000,
                .btype = "4", .ttype = 1, .oldb = 9990, .newb = QVariant()});
}

// A signed-in clerk with levels for codes 11 (items) and 12 (records), the
// main window, and the fee window opened from it.
struct Desk : testsupport::WindowDesk<frmfygl> {
    // Level 2 lets the clerk read and write, 1 read and 0 not enter at all. The prepare function
    // has to run before the window opens, because the window reads its lists and grids while
    // loading; rows added later reach it by way of a query, a save or a change of tab. mayStayShut
    // allows for a desk whose window refused to open, leaving w null.
    explicit Desk(int items = 2, int records = 2, const testsupport::Prepare &prepare = standardData)
        : WindowDesk({.item = QStringLiteral("sfgl"),
                      .user = kClerk,
                      .levels = {{11, items}, {12, records}},
                      .prepare = prepare,
                      .size = {1100, 860},
                      .mayStayShut = true})
    {
    }
    ~Desk()
    {
        // The window closes before the opener a test gave it is taken back.
        main.reset();
        // The hook is static and outlives the desk. printButton puts a lambda there that refers to
        // one of its own locals, so a test ending early would leave the next one a call into a
        // variable that is gone.
        frmfygl::openFeePrinting = {};
    }

    // A failed check inside a helper ends just that helper, because Qt's macros return from the
    // function they stand in. The test itself is marked as failed but runs on, so later failures
    // of the same test may be mere consequences of the first one reported.
    void clickTab(int tab)
    {
        testsupport::clickTab(w->stbSB, tab);
        QCOMPARE(w->stbSB->Tab(), tab);
    }
    Grid *grid(int tab) const { return tab == 0 ? w->GD1 : w->GD2; }
    // Clicks a data row on its first shown column (the id column is hidden).
    void clickRow(int tab, int row)
    {
        // Grid rows and columns count the caption row and a leading column as 0, the model does
        // not. Row 3 of the grid is therefore row 2 of the model, and model column 1 is grid
        // column 2, which holds the month on the record tab.
        Grid *g = grid(tab);
        const QModelIndex cell = g->model()->index(row - 1, 1);
        // The cell has to be scrolled into view first: visualRect gives a place relative to the
        // viewport, and for a row outside of it the click would land where no cell is.
        g->scrollTo(cell);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        QCOMPARE(g->CurrentRow(), row);
    }
    QStringList column(int tab, int col) const { return testsupport::gridColumn(grid(tab), col); }
    QStringList row(int r) const
    {
        // The list starts with grid column 1, so its positions are one less than the column
        // numbers: row(3).at(19) is column 20, the multiplier, and row(4).mid(7, 4) is columns 8
        // to 11, the readings.
        QStringList out;
        for (int c = 1; c < w->GD2->Cols(); ++c)
            out << w->GD2->CellAt(r, c);
        return out;
    }
    // Picks an entry from the open list with the mouse: no other entry is
    // passed on the way, as the keyboard would.
    static void pick(QComboBox *box, const QString &text)
    {
        const int target = box->findText(text);
        // Without this check a text missing from the list would give the target -1 and an invalid
        // index, and the click would hit nothing in particular. The message names the text that
        // was looked for.
        QVERIFY2(target >= 0, qPrintable(text));
        box->showPopup();
        QAbstractItemView *view = box->view();
        // Popups open and close through the event loop, perhaps with an animation, so both states
        // are waited for. A click before the list stands open would be lost, and reading
        // currentText before it has closed could give the old entry.
        QTRY_VERIFY(view->isVisible());
        // The index is taken from the view's own model, with the box's model column and root, so
        // it points at the entry as displayed even when the model behind the list has several
        // columns.
        const QModelIndex index = view->model()->index(target, box->modelColumn(), view->rootIndex());
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(box->currentText(), text);
    }
    static void click(QAbstractButton *b)
    {
        // A click on a disabled button is swallowed without a trace, and the test would then fail
        // later at some unrelated comparison. The check fails here instead and names the button.
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        // The click goes near the left edge because check boxes and radio buttons react to their
        // mark and caption, not to their whole area. The centre of a wide one with a short caption
        // would miss.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // The year and month boxes take no typing, so a month is set through the arrows beside them.
    // Those hold the years 2001 to 2050 and the months 1 to 12, and setValue brings anything else
    // to the nearest end; a month outside that range can come only from a stored record.
    void setMonth(int year, int month)
    {
        w->UpDown1->setValue(year);
        w->UpDown2->setValue(month);
    }
    // For an editable combo box the focus may sit on the line edit inside it. The combo box is
    // given back in that case, so tests can compare with the field of the form or with its object
    // name. The result is null when nothing has the focus.
    QWidget *focusField() const
    {
        QWidget *f = QApplication::focusWidget();
        if (f && qobject_cast<QComboBox *>(f->parentWidget()))
            return f->parentWidget();
        return f;
    }
    QString text(const QString &sql, const QVariantList &params = {}) const
    {
        return db.scalar(sql, params).toString().trimmed();
    }
    // A number column as a cell shows it, whatever the database's form.
    QString number(const QString &sql, const QVariantList &params = {}) const
    {
        return fees::numberText(db.scalar(sql, params));
    }
    // Table and condition become part of the statement as they stand, so names and texts to be
    // looked for belong in params, behind a question mark. Many conditions name an id along with
    // several columns: a count of 1 then says that one row fulfils them all together.
    int count(const QString &table, const QString &where = QString(), const QVariantList &params = {}) const
    {
        return db.scalar(QStringLiteral("select count(*) from ") + table
                             + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                         params)
            .toInt();
    }
    // A new fee record on tab 1 up to the amounts, not yet saved.
    void startRecord(const QString &customer, const QString &item, bool metered, int year = 2003, int month = 7,
                     const QString &rate = QStringLiteral("8"))
    {
        // The tab is clicked just when it is not in front already, and this has to come before the
        // add, because the toolbar works on the tab shown and the other tab cannot be selected
        // while an edit is open.
        if (w->stbSB->Tab() != 1)
            clickTab(1);
        // Toolbar buttons go by number: 1 adds, 2 edits, 3 deletes, 5 saves, 6 cancels and 8
        // prints. The lists that buttons() is compared with use the same numbers.
        press(1);
        // Month, customer and item are filled in before a test picks a meter, because the pick
        // looks up the meter's latest earlier record for just these. With September 2003 the
        // electricity meter of the first customer finds August; with July it would find June.
        setMonth(year, month);
        retype(w->txtHL, rate);
        click(metered ? w->OptZB : w->OptCG);
        retype(w->CMBgsmc, customer);
        choose(w->TXTxmmc, item);
    }
};

// Builds texts that pass a length limit. The limits count bytes, two for a Chinese character: 11
// times 费 makes 22 against a limit of 20, and 101 times 说 makes 202 against 200, while a text of
// plain letters passes 200 only with the 201st.
QString repeat(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

using Typing = QList<std::pair<QString, QString>>; // box name, text typed into it

} // namespace

// Lets addColumn and QFETCH carry a list of typings. The macro specialises a template of Qt's, so
// it stands in the global namespace, after the unnamed one is closed, and the alias spares it the
// comma inside the pair type, which would split the macro's argument.
Q_DECLARE_METATYPE(Typing)

class TstFrmfygl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---------------------------------------------------------------- load

    void opensWithItsTabsGridsAndLists()
    {
        Desk d;
        frmfygl *w = d.w;
        QVERIFY(w);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(w->windowTitle(), QStringLiteral("收费管理"));
        QCOMPARE(w->size(), platform::twipsToPixels(9180, 8235));
        // Equal minimum and maximum sizes mean that the window cannot be resized, which is why the
        // test can later demand that every control lies within it.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        const QSize area = d.main->mdiArea()->viewport()->size();
        QWidget *frame = w->frame();
        // The frame is centred across the area but sits at a third of the free height, not at
        // half. In an area 900 high, a frame of 600 would start at 100. The lower bound of 0 keeps
        // the title bar reachable when the frame is larger than the area.
        QCOMPARE(frame->pos(), QPoint(qMax(0, (area.width() - frame->width()) / 2),
                                      qMax(0, (area.height() - frame->height()) / 3)));
        QCOMPARE(w->stbSB->tabText(0), QStringLiteral("收费项目"));
        QCOMPARE(w->stbSB->tabText(1), QStringLiteral("费用明细"));
        QCOMPARE(w->Frame1->title(), QStringLiteral(" 查询 "));
        QVERIFY(!w->Command1->isVisible());
        QVERIFY(!w->txtJFRQ->isVisibleTo(w));

        // Captions are found by the field each label belongs to, its buddy, not by position. A
        // label tied to the wrong field fails just like a wrong text, and a field without a label
        // gives an empty caption, which matches none of the expected ones.
        QHash<QString, QString> captions;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->buddy())
                captions.insert(l->buddy()->objectName(), l->text());
        const QList<std::pair<const char *, const char16_t *>> expected = {
            {"cmbxmmc", u"项目名称"},  {"TXTxmsm", u"项目说明"}, {"TXTznjsqbl", u"滞纳金收取比例"},
            {"TXTbzdj", u"标准单价"},  {"CMBsfyj", u"单  位"},   {"txtBZ", u"备   注"},
            {"txtYYYY", u"所属月份"},  {"txtHL", u"汇率"},       {"CMBgsmc", u"业主名称"},
            {"TXTxmmc", u"项目名称"},  {"DTPcbrq", u"登记日期"}, {"cmbBMC", u"表 名 称"},
            {"txtCL", u"倍率"},        {"TXTsyds", u"上月读数"}, {"oldB", u"旧止数"},
            {"newB", u"新起数"},       {"TXTbyds", u"本月读数"}, {"TXTSJYL", u"实际"},
            {"txtFyjeM", u"$"},        {"TXTFYJE", u"￥"},       {"DTPjfxq", u"交费限期"},
            {"CMBjfqk", u"交费情况"},  {"DTPjfrq", u"交费日期"}, {"TXTznj", u"滞 纳 金"},
            {"TXTjkr", u"交 款 人"},   {"txtBZ1", u"备    注"},  {"cGSMC", u"业主名称"},
            {"Cfylx", u"费用类型"},    {"CyyyyF", u"所属月份 从"}};
        for (const auto &[name, text] : expected)
            QCOMPARE(captions.value(QLatin1String(name)), QString::fromUtf16(text));
        QCOMPARE(w->OptCG->text(), kRegular);
        QCOMPARE(w->OptZB->text(), kMetered);
        QCOMPARE(w->btype1->text(), QStringLiteral("四位"));
        QCOMPARE(w->btype2->text(), QStringLiteral("六位"));
        QCOMPARE(w->Check1->text(), QStringLiteral("表或倍率变更"));
        QCOMPARE(w->checkButton->text(), QStringLiteral("计算"));

        // Grids: captions and hidden columns.
        QCOMPARE(w->GD1->Cols(), 8);
        QCOMPARE(w->GD2->Cols(), 23);
        QCOMPARE(w->GD1->CellAt(0, 4), QStringLiteral("滞纳金收取比率"));
        QCOMPARE(w->GD2->CellAt(0, 22), QStringLiteral("电表类型"));
        QVERIFY(w->GD1->isColumnHidden(0));
        // isColumnHidden takes model columns, one less than the grid's numbers. Hidden are the id,
        // the multiplier, the rate and the digits of the meter; they stay in the grid because
        // selecting a row fills the boxes from them. Column 19, the remarks, is checked next as
        // one that shows.
        for (int c : {1, 20, 21, 22})
            QVERIFY(w->GD2->isColumnHidden(c - 1));
        QVERIFY(!w->GD2->isColumnHidden(18));

        // Lists.
        QStringList items, meters, customers, query, types, status, currency;
        for (int i = 0; i < w->TXTxmmc->count(); ++i)
            items << w->TXTxmmc->itemText(i);
        for (int i = 0; i < w->cmbBMC->count(); ++i)
            meters << w->cmbBMC->itemText(i);
        for (int i = 0; i < w->CMBgsmc->count(); ++i)
            customers << w->CMBgsmc->itemText(i);
        for (int i = 0; i < w->cGSMC->count(); ++i)
            query << w->cGSMC->itemText(i);
        for (int i = 0; i < w->Cfylx->count(); ++i)
            types << w->Cfylx->itemText(i);
        for (int i = 0; i < w->CMBjfqk->count(); ++i)
            status << w->CMBjfqk->itemText(i);
        for (int i = 0; i < w->CMBsfyj->count(); ++i)
            currency << w->CMBsfyj->itemText(i);
        QCOMPARE(items, (QStringList{"电费", "管理费", "空调费", "水费"}));
        QCOMPARE(meters, (QStringList{"电表", "水表"}));
        // Customers in the order the database gives them; the query's list
        // first offers no customer.
        const QSet<QString> allCustomers{kHuatai, kXinghe, kBeifang};
        QCOMPARE(QSet<QString>(customers.begin(), customers.end()), allCustomers);
        // The set compares without regard to order but also swallows duplicates, so the count is
        // needed to rule out a customer listed twice. The query's list must then repeat the same
        // order after its empty first entry.
        QCOMPARE(customers.size(), 3);
        QCOMPARE(query.first(), QString());
        QCOMPARE(query.mid(1), customers);
        QCOMPARE(types, (QStringList{"", kRegular, kMetered}));
        QCOMPARE(status, (QStringList{kUnpaid, kPaid}));
        QCOMPARE(currency, (QStringList{"人民币", "美元"}));

        // The query frame as designed: April to October 2003, range off.
        QCOMPARE(w->CyyyyF->text(), QStringLiteral("2003"));
        QCOMPARE(w->CmmF->text(), QStringLiteral("04"));
        QCOMPARE(w->CyyyyT->text(), QStringLiteral("2003"));
        QCOMPARE(w->CmmT->text(), QStringLiteral("10"));
        QVERIFY(!w->chkssyf->isChecked());
        QVERIFY(!w->UpDown3->isEnabled());
        // The locked colour is part of what a clerk sees: a box that cannot be used is painted in
        // it, and it goes when the box opens, as the query test checks after ticking the range.
        QCOMPARE(w->CmmF->palette().color(QPalette::Base), DataWindow::kLockedColour);

        // Every control shows, and lies within the window.
        for (QWidget *c : std::initializer_list<QWidget *>{w->cmbxmmc, w->TXTxmsm, w->TXTznjsqbl, w->TXTbzdj,
                                                            w->CMBsfyj, w->txtBZ, w->GD1}) {
            QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
            QVERIFY2(w->rect().contains(QRect(c->mapTo(w, QPoint(0, 0)), c->size())), qPrintable(c->objectName()));
        }
        // The record tab has to be in front for this second half. A control on a page behind
        // another reports itself as not visible, whatever its own state.
        d.clickTab(1);
        for (QWidget *c : std::initializer_list<QWidget *>{
                 w->txtYYYY, w->UpDown1, w->txtMM, w->UpDown2, w->txtHL, w->OptCG, w->OptZB, w->CMBgsmc, w->TXTxmmc,
                 w->DTPcbrq, w->cmbBMC, w->btype1, w->btype2, w->Check1, w->txtCL, w->TXTsyds, w->oldB, w->newB,
                 w->TXTbyds, w->TXTSJYL, w->checkButton, w->txtFyjeM, w->TXTFYJE, w->DTPjfxq, w->CMBjfqk,
                 w->DTPjfrq, w->TXTznj, w->TXTjkr, w->txtBZ1, w->cGSMC, w->Cfylx, w->chkssyf, w->CyyyyF, w->CmmF,
                 w->CyyyyT, w->CmmT, w->UpDown3, w->UpDown4, w->UpDown5, w->UpDown6, w->Image1, w->GD2}) {
            QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
            const QRect inWindow(c->mapTo(w, QPoint(0, 0)), c->size());
            QVERIFY2(w->rect().contains(inWindow), qPrintable(c->objectName()));
        }
    }

    // Which tabs a user sees and what the toolbar allows, by the levels of
    // codes 11 and 12.
    void levels_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("itemTabShown");
        QTest::addColumn<bool>("recordTabShown");
        QTest::addColumn<QList<int>>("buttons");
        QTest::newRow("both read-write") << 2 << 2 << 0 << true << true << kViewRows;
        QTest::newRow("items read-only") << 1 << 2 << 0 << true << true << kReadOnly;
        // Without a level for the items their tab is gone and the window opens on the records, so
        // the toolbar starts with the record tab's buttons. Adding, editing and deleting need
        // level 2; with level 1 printing remains.
        QTest::newRow("no item level") << 0 << 2 << 1 << false << true << QList<int>{1, 2, 3, 8, 10};
        QTest::newRow("no item level, records read-only") << 0 << 1 << 1 << false << true << QList<int>{8, 10};
        QTest::newRow("no record level") << 2 << 0 << 0 << true << false << kViewRows;
    }
    void levels()
    {
        QFETCH(int, items);
        QFETCH(int, records);
        QFETCH(int, tab);
        QFETCH(bool, itemTabShown);
        QFETCH(bool, recordTabShown);
        QFETCH(QList<int>, buttons);
        Desk d(items, records);
        QVERIFY(d.w);
        QCOMPARE(d.w->stbSB->Tab(), tab);
        QCOMPARE(d.w->stbSB->TabVisible(0), itemTabShown);
        QCOMPARE(d.w->stbSB->TabVisible(1), recordTabShown);
        QCOMPARE(d.buttons(), buttons);
        // Printing exists for the records alone, so button 8 comes and goes with the tab in front.
        // The last block of this test checks the same after a change back to the items.
        QCOMPARE(d.w->Toolbar1->Buttons(8).Visible(), tab == 1);
        if (tab == 1) {
            // Opened on the record tab: its fields locked, the first record
            // shown with its own rate.
            QVERIFY(!d.w->TXTFYJE->isEnabled());
            QCOMPARE(d.w->txtHL->text(), QStringLiteral("8"));
        }
        // The two levels are kept apart: with items read-only and records read-write the toolbar
        // has to change at each click on a tab. A toolbar set once at load, by the first tab's
        // level, would pass the check above and fail here.
        if (items == 1 && records == 2) {
            d.clickTab(1);
            QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
            d.clickTab(0);
            QCOMPARE(d.buttons(), kReadOnly);
            QVERIFY(!d.w->Toolbar1->Buttons(8).Visible());
        }
    }

    void noLevelRefused()
    {
        Desk d(0, 0);
        // With no level for either tab the window says so and does not stay open. The desk's w is
        // null from then on, so helpers that use it cannot be called in this test.
        QVERIFY(!d.w);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您没有进入收费管理模块的权限，对不起！")});
    }

    // What the grids show of the stored rows.
    void loadShowsTheRecordsByTheirRules()
    {
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            db.exec(QStringLiteral("update SF_ST set hl=0 where id=3"));
        });
        frmfygl *w = d.w;
        QCOMPARE(d.column(0, 2), (QStringList{"电费", "管理费", "空调费", "水费"}));
        QCOMPARE(d.column(0, 4), (QStringList{"0.0021", "0.0021", "0.001", "0.0021"}));
        QCOMPARE(d.column(0, 5), (QStringList{"2", "1500", "2", "3"}));
        // Ordered by month, then fee type.
        QCOMPARE(d.column(1, 1), (QStringList{"1", "2", "3", "4"}));
        // The month is stored as six digits and shown with a slash, 200306 as 2003/06. The text
        // order of the stored form is the order in time, which the sort by month relies on.
        QCOMPARE(d.column(1, 2), (QStringList{"2003/06", "2003/07", "2003/07", "2003/08"}));
        // columns 1..22
        QCOMPARE(d.row(1), (QStringList{"1", "2003/06", kMetered, kHuatai, "电费", "电表", "2003-07-01", "9000", "", "",
                                        "9950", "19000", "38000", "2003-07-10", kUnpaid, "", "0", "张三", "", "20",
                                        "8", "4"}));
        // A regular fee: every meter cell empty although the table holds -999.
        QCOMPARE(d.row(2), (QStringList{"2", "2003/07", kRegular, kHuatai, "管理费", "", "2003-07-01", "", "", "", "",
                                        "", "1500", "2003-07-10", kPaid, "2003-07-05", "0", "王强", "", "", "8.27",
                                        ""}));
        // Another meter: its multiplier mark stays in the hidden column.
        QCOMPARE(d.row(3).mid(5, 7), (QStringList{"水表", "2003-07-01", "120", "", "", "100", "-20"}));
        QCOMPARE(d.row(3).at(19), QStringLiteral("-999"));
        // A meter change: the old reading shown, the missing new one empty.
        QCOMPARE(d.row(4).mid(7, 4), (QStringList{"9950", "9990", "", "100"}));
        QCOMPARE(d.row(4).at(16), QStringLiteral("2.1"));

        // Tab 0 shows the first item, tab 1 its first record, whose payer the
        // load leaves out for an unpaid fee.
        QCOMPARE(w->cmbxmmc->text(), QStringLiteral("电费"));
        QCOMPARE(w->TXTznjsqbl->text(), QStringLiteral("0.0021"));
        QCOMPARE(w->CMBsfyj->currentText(), QStringLiteral("人民币"));
        QCOMPARE(w->txtYYYY->text(), QStringLiteral("2003"));
        QCOMPARE(w->txtMM->text(), QStringLiteral("06"));
        QVERIFY(w->OptZB->isChecked());
        QCOMPARE(w->cmbBMC->currentText(), QStringLiteral("电表"));
        QCOMPARE(w->txtCL->text(), QStringLiteral("20"));
        QVERIFY(w->btype1->isChecked());
        QCOMPARE(w->TXTjkr->text(), QString());
        // 38000 yuan at the record's rate of 8. The dollars are not stored: they are worked out
        // each time a record is shown.
        QCOMPARE(w->txtFyjeM->text(), QStringLiteral("4750"));
        // An unpaid fee has no payment date to show, so the box offers today although the row
        // stores the first of July. The paid record selected further down shows its stored date.
        QCOMPARE(w->DTPjfrq->date(), QDate::currentDate());

        d.clickTab(1);
        QCOMPARE(w->txtHL->text(), QStringLiteral("8")); // the shown record's own rate
        QCOMPARE(w->txtFyjeM->text(), QStringLiteral("4750")); // not shown again
        // Selecting rows: the payer of an unpaid fee shows now; a paid one
        // shows its date and late fee; another meter shows no multiplier;
        // a row without digits selects neither option.
        d.clickRow(1, 3);
        QVERIFY(w->txtCL->text().isEmpty());
        QCOMPARE(w->txtHL->text(), QStringLiteral("0"));
        QVERIFY(w->txtFyjeM->text().isEmpty()); // no dollars at a rate of 0
        QVERIFY(!w->btype1->isChecked() && !w->btype2->isChecked());
        QCOMPARE(w->TXTSJYL->text(), QStringLiteral("-20"));
        d.clickRow(1, 1);
        QCOMPARE(w->TXTjkr->text(), QStringLiteral("张三"));
        d.clickRow(1, 2);
        QVERIFY(w->OptCG->isChecked());
        QVERIFY(w->cmbBMC->currentText().isEmpty() && w->TXTsyds->text().isEmpty());
        QCOMPARE(w->DTPjfrq->date(), QDate(2003, 7, 5));
        QCOMPARE(w->txtJFRQ->text(), QStringLiteral("2003-07-05"));
        QCOMPARE(w->txtFyjeM->text(), QStringLiteral("181.3784764207980652962515115")); // 1500 / 8.27, 28 digits
        d.clickRow(1, 4);
        QVERIFY(w->Check1->isChecked());
        QCOMPARE(w->oldB->text(), QStringLiteral("9990"));
        QVERIFY(w->newB->text().isEmpty());
        QCOMPARE(w->TXTznj->text(), QStringLiteral("2.1"));
        QVERIFY(!w->Check1->isEnabled()); // locked in view, the tick kept
        QVERIFY(!w->TXTsyds->isEnabled());
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
    }

    // Coming back to the record tab, a shown record keeps its own rate, so
    // an edit of its payer alone stores that rate with its amounts.
    void tabChangeKeepsTheShownRate()
    {
        Desk d;
        frmfygl *w = d.w;
        d.clickTab(1);
        d.clickRow(1, 2); // rate 8.27; the newest month's is 8.3
        d.clickTab(0);
        d.clickTab(1);
        QCOMPARE(w->txtHL->text(), QStringLiteral("8.27"));
        QCOMPARE(w->txtFyjeM->text(), QStringLiteral("181.3784764207980652962515115"));
        d.press(2);
        retype(w->TXTjkr, QStringLiteral("赵六"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        // Had the tab change put the newest rate of 8.3 into the box, this save would have stored
        // it beside 1500 yuan that belong to 8.27, and the dollars of an old fee would have
        // changed with an edit of its payer.
        QCOMPARE(d.number(QStringLiteral("select hl from SF_ST where id=2")), QStringLiteral("8.27"));
        QCOMPARE(d.number(QStringLiteral("select FYJE from SF_ST where id=2")), QStringLiteral("1500"));
        QCOMPARE(d.text(QStringLiteral("select JKR from SF_ST where id=2")), QStringLiteral("赵六"));
        QCOMPARE(w->GD2->CellAt(2, 21), QStringLiteral("8.27"));
        // With no record shown, where the next one is new, the tab
        // proposes the newest month's rate.
        choose(w->cGSMC, kBeifang);
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        // RowCount includes the caption row, so 1 means that the query found nothing. Its empty
        // result clears the rate box as well, and coming back to the tab then fills it with
        // August's 8.3, since there is no shown record whose rate could be lost.
        QCOMPARE(w->GD2->RowCount(), 1);
        QVERIFY(w->txtHL->text().isEmpty());
        d.clickTab(0);
        d.clickTab(1);
        QCOMPARE(w->txtHL->text(), QStringLiteral("8.3"));
    }

    void emptyTablesShowTheDefaults()
    {
        // One customer and nothing else: no items, no fees and no meter names. Loading must manage
        // without a first row to show and fill the boxes with the defaults of a new item and a new
        // record.
        Desk d(2, 2, [](const TestDatabase &db) { addCustomer(db, 1, kHuatai); });
        frmfygl *w = d.w;
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(w->TXTznjsqbl->text(), QStringLiteral("0.0021"));
        QCOMPARE(w->TXTbzdj->text(), QStringLiteral("0"));
        QCOMPARE(w->CMBsfyj->currentText(), QStringLiteral("人民币"));
        QVERIFY(!w->cmbxmmc->isEnabled());
        QCOMPARE(d.buttons(), kViewNoRows);
        d.clickTab(1);
        QCOMPARE(d.buttons(), (QList<int>{1, 8, 10}));
        // With no earlier fee to take a rate from, the proposal is 1. Where records exist it is
        // the rate of the newest month.
        QCOMPARE(w->txtHL->text(), QStringLiteral("1"));
        QCOMPARE(w->txtYYYY->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(w->txtMM->text(), QStringLiteral("%1").arg(QDate::currentDate().month(), 2, 10, QLatin1Char('0')));
        QVERIFY(w->OptCG->isChecked());
        QCOMPARE(w->CMBjfqk->currentText(), kUnpaid);
        QCOMPARE(w->TXTFYJE->text(), QStringLiteral("0"));
        QCOMPARE(w->txtFyjeM->text(), QStringLiteral("0"));
    }

    // ---------------------------------------------------------------- items

    void itemAddEditRenameDelete()
    {
        Desk d;
        frmfygl *w = d.w;
        d.press(1);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.focusField(), static_cast<QWidget *>(w->cmbxmmc));
        // While an item is being added the other tab cannot be selected, so a half-typed item is
        // not left behind by a click. Saving opens the tab again, as checked below.
        QVERIFY(!w->stbSB->TabSelectable(1));
        QCOMPARE(w->TXTznjsqbl->text(), QStringLiteral("0.0021"));
        typeText(w->cmbxmmc, QStringLiteral("物业费"));
        retype(w->TXTxmsm, QStringLiteral("\"月费\"; drop table SF_ST; --"));
        retype(w->TXTbzdj, QStringLiteral("12.345")); // the last digit is dropped
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.number(QStringLiteral("select BZDJ from SF_SX where XMMC=?"), {QStringLiteral("物业费")}),
                 QStringLiteral("12.34"));
        QCOMPARE(d.number(QStringLiteral("select ZNJSQBL from SF_SX where XMMC=?"), {QStringLiteral("物业费")}),
                 QStringLiteral("0.0021"));
        // The new item got id 5, one more than the largest in use. The description comes back with
        // its quotes and its statement unchanged.
        QCOMPARE(d.text(QStringLiteral("select XMSM from SF_SX where id=5")), QStringLiteral("\"月费\"; drop table SF_ST; --"));
        // The four fee records are still there, which shows that the description typed above went
        // into the database as a value and was not run as part of the statement.
        QCOMPARE(d.count(QStringLiteral("SF_ST")), 4);
        QCOMPARE(w->GD1->CurrentRow(), 5);
        QCOMPARE(w->GD1->CellAt(5, 1), QStringLiteral("5"));
        QCOMPARE(w->GD1->CellAt(5, 5), QStringLiteral("12.34"));
        QVERIFY(w->stbSB->TabSelectable(1));

        // The same name again is refused.
        d.press(1);
        typeText(w->cmbxmmc, QStringLiteral("物业费"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您输入的项目名称已经存在!")});
        QCOMPARE(d.buttons(), kEditing);
        d.press(6);
        // Cancelling shows the current row again, the item saved before. The refused second entry
        // leaves neither a row in the table nor its text in the boxes.
        QCOMPARE(w->cmbxmmc->text(), QStringLiteral("物业费"));
        QCOMPARE(d.count(QStringLiteral("SF_SX")), 5);

        // The record tab offers the new item after the switch.
        d.clickTab(1);
        QVERIFY(w->TXTxmmc->findText(QStringLiteral("物业费")) >= 0);
        d.clickTab(0);

        // Renaming an item that records name is refused; its price is saved.
        d.boxes.clear();
        d.clickRow(0, 1);
        d.press(2);
        retype(w->cmbxmmc, QStringLiteral("电力费"));
        d.press(5);
        // The clerk is asked to confirm first, and the rename is refused after that. The name box
        // goes back to the stored name while the edit stays open, so the price can be corrected
        // and saved straight away without typing the name again.
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, QStringLiteral("已有与此项目名称对应的收费记录，不能改动项目名称（除非先删除对应收费记录）！")}));
        QCOMPARE(w->cmbxmmc->text(), QStringLiteral("电费"));
        QCOMPARE(d.buttons(), kEditing);
        retype(w->TXTbzdj, QStringLiteral("2.5"));
        d.press(5);
        QCOMPARE(d.number(QStringLiteral("select BZDJ from SF_SX where id=1")), QStringLiteral("2.5"));
        QCOMPARE(w->GD1->CellAt(1, 5), QStringLiteral("2.5"));
        QCOMPARE(d.text(QStringLiteral("select XMMC from SF_SX where id=1")), QStringLiteral("电费"));

        // An item no record names is renamed; a name of another item is not taken.
        d.boxes.clear();
        d.clickRow(0, 3);
        d.press(2);
        retype(w->cmbxmmc, QStringLiteral("管理费"));
        d.press(5);
        // Only the last message is compared here, because the question about the change comes
        // before the refusal.
        QCOMPARE(d.boxes.last(), QStringLiteral("您输入的项目名称已经存在!"));
        retype(w->cmbxmmc, QStringLiteral("冷气费"));
        d.press(5);
        QCOMPARE(d.text(QStringLiteral("select XMMC from SF_SX where id=3")), QStringLiteral("冷气费"));
        QCOMPARE(w->GD1->CellAt(3, 2), QStringLiteral("冷气费"));

        // Deleting an item that records name is allowed; they keep the name.
        d.boxes.clear();
        d.clickRow(0, 1);
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.count(QStringLiteral("SF_SX"), QStringLiteral("id=1")), 0);
        // A fee record holds the item's name, not its id, so the two electricity fees keep their
        // text when the item goes. That is also why a rename is refused as long as records name
        // the item: they would go on carrying the old name.
        QCOMPARE(d.count(QStringLiteral("SF_ST"), QStringLiteral("XMmc=?"), {QStringLiteral("电费")}), 2);
        QCOMPARE(w->cmbxmmc->text(), QStringLiteral("管理费"));
    }

    // The checks of an item before it is saved, first refusal wins.
    void itemChecks_data()
    {
        QTest::addColumn<Typing>("typing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each case types just what breaks one rule; all else keeps what an add fills in, such as
        // the late fee rate of 0.0021. The first case types nothing, so the missing name is
        // reported before anything else can be.
        QTest::newRow("no name") << Typing{} << "项目名称不能为空！" << "cmbxmmc";
        QTest::newRow("no price") << Typing{{"cmbxmmc", "物业费"}, {"TXTbzdj", ""}} << "标准单价不能为空！" << "TXTbzdj";
        QTest::newRow("no rate") << Typing{{"cmbxmmc", "物业费"}, {"TXTznjsqbl", ""}} << "滞纳金收取比例不能为空！"
                                 << "TXTznjsqbl";
        QTest::newRow("name of 22 bytes") << Typing{{"cmbxmmc", repeat("费", 11)}} << "项目名称不能超过 20 个字符!"
                                          << "cmbxmmc";
        QTest::newRow("long description") << Typing{{"cmbxmmc", "物业费"}, {"TXTxmsm", repeat("说", 101)}}
                                          << "项目说明不能超过 200 个字符!" << "TXTxmsm";
        // A single point gets through the key filter, since it could begin a decimal, but it is
        // not a number. The save has to test the finished text for itself and cannot rely on the
        // filter.
        QTest::newRow("a point for a price") << Typing{{"cmbxmmc", "物业费"}, {"TXTbzdj", "."}} << "标准单价必须用数字填写!"
                                             << "TXTbzdj";
        QTest::newRow("a point for a rate") << Typing{{"cmbxmmc", "物业费"}, {"TXTznjsqbl", "."}}
                                            << "滞纳金收取比例必须用数字填写!" << "TXTznjsqbl";
    }
    void itemChecks()
    {
        QFETCH(Typing, typing);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk d;
        d.press(1);
        // The boxes are looked up by object name, so the first text of a typing has to be the name
        // of a control on the form. Filling goes in the order of the list.
        for (const auto &[name, text] : typing)
            retype(d.w->findChild<QWidget *>(name), text);
        d.press(5);
        // Exactly one message is expected: the first refusal ends the checks, puts the focus on
        // its box and leaves the add open with what was typed.
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.focusField()->objectName(), focus);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.count(QStringLiteral("SF_SX")), 4);
    }

    // When no id can be had, a record went meanwhile, or the rename check
    // gets no answer, nothing is written and the window stays in its mode.
    void failuresWriteNothing()
    {
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            // 32767 is the largest value of a signed 16-bit number. The next id would be 32768, so
            // the add ends with the overflow message before anything is written, and the count
            // stays at the five items of the fixture.
            addItem(db, 32767, QStringLiteral("末项"), QStringLiteral("0.0021"), QStringLiteral("1"), QStringLiteral("人民币"));
        });
        frmfygl *w = d.w;
        d.press(1);
        typeText(w->cmbxmmc, QStringLiteral("新项目"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("溢出")});
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.count(QStringLiteral("SF_SX")), 5);
        // Five items and the caption row: the grid did not get a line for the item that could not
        // be saved.
        QCOMPARE(w->GD1->RowCount(), 6);
        d.press(6);

        // Another desk deleted the record being edited.
        d.clickTab(1);
        d.clickRow(1, 2);
        d.press(2);
        retype(w->TXTjkr, QStringLiteral("赵六"));
        // The row goes by way of the desk's own connection, as if another clerk had removed it,
        // while the window still holds it open for editing. The update then matches no row, which
        // has to be reported and not passed over as a success.
        d.db.exec(QStringLiteral("delete from SF_ST where id=2"));
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, QStringLiteral("找不到要更新的行，它可能已被其他用户修改或删除。")}));
        QCOMPARE(d.buttons(), kEditing);
        // The grid still shows the old payer, because it is brought up to date after a successful
        // save and not before. The typed value stays in the box, with the edit still open.
        QCOMPARE(w->GD2->CellAt(2, 18), QStringLiteral("王强"));
        d.press(6);

        // The rename check cannot ask: the name counts as in use.
        d.clickTab(0);
        d.clickRow(0, 3);
        d.press(2);
        retype(w->cmbxmmc, QStringLiteral("冷气费"));
        // Closes the connection of the program alone; the desk's own still answers, as the select
        // below shows. A check that cannot be made counts as a name in use, so the rename is
        // refused. Taking it as free could leave fee records with a name no item has.
        cnMain().Close();
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.last(), QStringLiteral("已有与此项目名称对应的收费记录，不能改动项目名称（除非先删除对应收费记录）！"));
        QCOMPARE(w->cmbxmmc->text(), QStringLiteral("空调费"));
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.text(QStringLiteral("select XMMC from SF_SX where id=3")), QStringLiteral("空调费"));
        // Opens the program's connection again before the window and the desk are taken down, so
        // that whatever runs after this test finds it as usual.
        d.db.openMain();
    }

    // Deleting a row shows its neighbour, as the position says.
    void deleteShowsTheNeighbour_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("shown"); // empty: the fields cleared
        QTest::addColumn<QList<int>>("buttons");
        QTest::newRow("the only one") << 1 << 1 << "" << kViewNoRows;
        // The row that moves up into the gap is shown; the one before it is taken when nothing
        // follows. Deleting 2 of 4 shows 项目3, deleting 1 of 3 shows 项目2, and deleting 3 of 3 falls
        // back to 项目2 as well. After the last item the boxes hold the defaults.
        QTest::newRow("last of three") << 3 << 3 << "项目2" << kViewRows;
        QTest::newRow("first of three") << 3 << 1 << "项目2" << kViewRows;
        QTest::newRow("second of four") << 4 << 2 << "项目3" << kViewRows;
    }
    void deleteShowsTheNeighbour()
    {
        QFETCH(int, rows);
        QFETCH(int, deleted);
        QFETCH(QString, shown);
        QFETCH(QList<int>, buttons);
        Desk d(2, 2, [rows](const TestDatabase &db) {
            for (int i = 1; i <= rows; ++i)
                addItem(db, i, QStringLiteral("项目%1").arg(i), QStringLiteral("0.0021"), QStringLiteral("1"),
                        QStringLiteral("人民币"));
        });
        d.clickRow(0, deleted);
        d.press(3);
        // One item fewer but the caption row counted in: three items less one give two rows and
        // the captions, so RowCount equals the number of items before the deletion.
        QCOMPARE(d.w->GD1->RowCount(), rows);
        QCOMPARE(d.w->cmbxmmc->text(), shown);
        if (shown.isEmpty())
            QCOMPARE(d.w->TXTbzdj->text(), QStringLiteral("0"));
        else
            QCOMPARE(d.w->GD1->CellAt(d.w->GD1->CurrentRow(), 2), shown);
        QCOMPARE(d.buttons(), buttons);
        QCOMPARE(d.count(QStringLiteral("SF_SX")), rows - 1);
    }

    // ---------------------------------------------------------------- records

    // An amount worked out from dollars has more decimals than its column:
    // after the save the box and the grid show the amount as stored.
    void aComputedAmountShowsAsStored()
    {
        Desk d;
        frmfygl *w = d.w;
        d.startRecord(kBeifang, QStringLiteral("管理费"), false, 2003, 9, QStringLiteral("8.2831"));
        retype(w->txtFyjeM, QStringLiteral("1.72"));
        QTest::keyClick(w->txtFyjeM, Qt::Key_Return);
        // 1.72 * 8.2831 is 14.246932, and the box keeps all of it until the save. The column has
        // two decimals and stores 14.25. If the box kept its own value, it would differ from the
        // record that is shown.
        QCOMPARE(w->TXTFYJE->text(), QStringLiteral("14.246932"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.number(QStringLiteral("select FYJE from SF_ST where id=?"), {5}), QStringLiteral("14.25"));
        QCOMPARE(w->TXTFYJE->text(), QStringLiteral("14.25"));
        QCOMPARE(w->GD2->CellAt(w->GD2->CurrentRow(), frmfygl::cYuan), QStringLiteral("14.25"));
    }

    void regularFeeSavedWithItsMarks()
    {
        Desk d;
        frmfygl *w = d.w;
        // September 2003 is free of fixtures, so the one-fee-a-month rule cannot get in the way of
        // the first save here.
        d.startRecord(kBeifang, QStringLiteral("管理费"), false, 2003, 9);
        QVERIFY(w->checkButton->isEnabled());
        QVERIFY(!w->stbSB->TabSelectable(0));
        QVERIFY(!w->cmbBMC->isEnabled());
        d.click(w->checkButton);
        // The amount of a regular fee is the item's price itself, without readings: 1500 yuan, and
        // 1500 / 8 = 187.5 dollars.
        QCOMPARE(w->TXTFYJE->text(), QStringLiteral("1500"));
        QCOMPARE(w->txtFyjeM->text(), QStringLiteral("187.5"));
        retype(w->txtBZ1, QStringLiteral("  九月  "));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
        QVERIFY(!w->checkButton->isEnabled());
        // The fixtures use the ids 1 to 4, so the first record a test adds gets 5 and the next one
        // 6. Other tests rely on the same numbers.
        const QVariantList id{5};
        QCOMPARE(d.text(QStringLiteral("select SSYF from SF_ST where id=?"), id), QStringLiteral("200309"));
        QCOMPARE(d.text(QStringLiteral("select fylx from SF_ST where id=?"), id), kRegular);
        for (const char *col : {"SYDS", "BYDS", "sjyl", "cl", "OldB", "NewB"})
            QCOMPARE(d.number(QStringLiteral("select %1 from SF_ST where id=?").arg(QLatin1String(col)), id),
                     QStringLiteral("-999"));
        QCOMPARE(d.text(QStringLiteral("select bmc from SF_ST where id=?"), id), QString());
        QCOMPARE(d.count(QStringLiteral("SF_ST"), QStringLiteral("id=5 and Btype='' and TType=0 and ZNJ=0")), 1);
        QCOMPARE(d.text(QStringLiteral("select BZ from SF_ST where id=?"), id), QStringLiteral("九月"));
        // The payment date is stored even for an unpaid fee, here as today from the untouched date
        // box. The grid leaves it out, as the row compared below shows.
        QCOMPARE(d.text(QStringLiteral("select JFRQ from SF_ST where id=?"), id),
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(d.number(QStringLiteral("select hl from SF_ST where id=?"), id), QStringLiteral("8"));
        QCOMPARE(w->GD2->CurrentRow(), 5);
        // The new grid line leaves payment date, late fee and payer empty for an unpaid fee, and
        // the hidden multiplier and digits for a regular one. The table meanwhile holds a date, a
        // late fee of 0 and the marks of -999.
        QCOMPARE(d.row(5), (QStringList{"5", "2003/09", kRegular, kBeifang, "管理费", "", QDate::currentDate().toString("yyyy-MM-dd"),
                                        "", "", "", "", "", "1500", QDate::currentDate().toString("yyyy-MM-dd"), kUnpaid, "",
                                        "", "", "九月", "", "8", ""}));

        // The same fee again in the month is refused; another month, or the
        // other fee type, is another fee.
        d.startRecord(kBeifang, QStringLiteral("管理费"), false, 2003, 9);
        retype(w->TXTFYJE, QStringLiteral("1500"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您输入的北方物流在同一个月内已经交纳了同样的费用!")});
        // The focus goes to the customer box and the add stays open. Switching to the metered type
        // next makes it another fee, and the same entry can be saved.
        QCOMPARE(d.focusField(), static_cast<QWidget *>(w->CMBgsmc));
        QCOMPARE(d.buttons(), kEditing);
        d.click(w->OptZB);
        d.boxes.clear();
        Desk::pick(w->cmbBMC, QStringLiteral("水表"));
        // The customer has no earlier water fee, so the lookup started by the pick finds nothing
        // and asks for the last reading by hand. The readings typed next take the place of what it
        // would have filled in.
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("没有上月读数记录，请重新确认或手工上月读数！")});
        retype(w->TXTsyds, QStringLiteral("10"));
        retype(w->TXTbyds, QStringLiteral("25"));
        retype(w->TXTSJYL, QStringLiteral("15"));
        d.boxes.clear();
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.count(QStringLiteral("SF_ST"), QStringLiteral("SSYF='200309'")), 2);
        QCOMPARE(d.count(QStringLiteral("SF_ST"), QStringLiteral("id=6 and cl=-999 and OldB=-999 and sjyl=15")), 1);
    }

    void meteredFeeWithAMeterChange()
    {
        Desk d;
        frmfygl *w = d.w;
        d.startRecord(kHuatai, QStringLiteral("电费"), true, 2003, 9);
        Desk::pick(w->cmbBMC, QStringLiteral("电表")); // finds August: multiplier 10, reading 100
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(w->txtCL->text(), QStringLiteral("10"));
        QCOMPARE(w->TXTsyds->text(), QStringLiteral("100"));
        QVERIFY(w->btype1->isChecked());
        // The tick for a changed meter opens once an earlier record was found. The calculation
        // needs the old meter's multiplier, and that record is where it comes from.
        QVERIFY(w->Check1->isEnabled());
        d.click(w->Check1);
        QVERIFY(w->oldB->isEnabled());
        retype(w->oldB, QStringLiteral("300"));
        retype(w->newB, QStringLiteral("0"));
        retype(w->TXTbyds, QStringLiteral("50"));
        // From here on the box holds the new meter's multiplier of 20, while the old meter is
        // still counted with the 10 of August's record. The old one ran from 100 to 300 and the
        // new one from 0 to 50; the usage of 3000 times the price of 2 is 6000 yuan, at a rate of
        // 8 the 750 dollars.
        retype(w->txtCL, QStringLiteral("20"));
        d.click(w->checkButton);
        QCOMPARE(w->TXTSJYL->text(), QStringLiteral("3000")); // 200 * 10 + 50 * 20
        QCOMPARE(w->TXTFYJE->text(), QStringLiteral("6000"));
        QCOMPARE(w->txtFyjeM->text(), QStringLiteral("750"));
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.count(QStringLiteral("SF_ST"),
                         QStringLiteral("id=5 and TType=1 and OldB=300 and NewB=0 and cl=20 and sjyl=3000 and Btype='4' "
                                        "and bmc=? and SYDS=100 and BYDS=50"),
                         {QStringLiteral("电表")}),
                 1);
        QCOMPARE(d.row(5).mid(5, 7), (QStringList{"电表", QDate::currentDate().toString("yyyy-MM-dd"), "100", "300", "0", "50", "3000"}));
        QCOMPARE(d.row(5).at(21), QStringLiteral("4"));
    }

    // An edit keeps one fee a month too: moving the August electricity fee
    // onto June, where the customer has it already, is refused; September
    // is free.
    void editOntoAnExistingFeeRefused()
    {
        Desk d;
        frmfygl *w = d.w;
        d.clickTab(1);
        d.clickRow(1, 4);
        QCOMPARE(w->GD2->CellAt(4, 1), QStringLiteral("4"));
        d.press(2);
        d.setMonth(2003, 6);
        d.press(5);
        // The refusal is the only message: the question about the change is not asked when the fee
        // would be a double. For September it is asked, and the save goes through under the same
        // id.
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您输入的华泰贸易有限公司在同一个月内已经交纳了同样的费用!")});
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.count(QStringLiteral("SF_ST"), QStringLiteral("id=4 and SSYF='200308'")), 1);
        d.boxes.clear();
        d.setMonth(2003, 9);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.count(QStringLiteral("SF_ST"), QStringLiteral("id=4 and SSYF='200309'")), 1);
        QCOMPARE(w->GD2->CellAt(4, 2), QStringLiteral("2003/09"));
    }

    // Enter on the last field of a fee record moves on, and Tab goes on from
    // there round the window, through the record grid, back to the field.
    void keyboardGoesRoundTheRecordTab()
    {
        Desk d;
        frmfygl *w = d.w;
        d.clickTab(1);
        d.press(1);
        w->txtBZ1->setFocus();
        QTest::keyClick(w->txtBZ1, Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != w->txtBZ1);
        QList<QWidget *> seen{QApplication::focusWidget()};
        // The loop is bounded so that a broken tab order ends in a failed comparison and not in an
        // endless run. Each widget that gets the focus is kept, which lets the test demand that
        // the way round leads through the grid and does not merely come back.
        for (int i = 0; i < 100 && QApplication::focusWidget() != w->txtBZ1; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        QCOMPARE(QApplication::focusWidget(), w->txtBZ1);
        QVERIFY(seen.contains(w->GD2));
        d.press(6);
    }

    // Editing a record with a meter change without touching the box keeps
    // the change; the digits changed show in the grid and when selected again.
    void editKeepsTheMeterChange()
    {
        Desk d;
        frmfygl *w = d.w;
        d.clickTab(1);
        d.clickRow(1, 4);
        d.press(2);
        QVERIFY(w->checkButton->isEnabled());
        retype(w->TXTjkr, QStringLiteral("李四"));
        d.click(w->btype2);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        // NewB was null in the fixture and is stored as 0, because the tick makes the new reading
        // apply and an empty box counts as 0. The multiplier of 10 and the old reading of 9990
        // come back as they were, although neither box was touched.
        QCOMPARE(d.count(QStringLiteral("SF_ST"),
                         QStringLiteral("id=4 and TType=1 and OldB=9990 and NewB=0 and cl=10 and JKR=? and Btype='6'"),
                         {QStringLiteral("李四")}),
                 1);
        QCOMPARE(w->GD2->CellAt(4, 22), QStringLiteral("6"));
        QCOMPARE(w->GD2->CellAt(4, 18), QStringLiteral("李四"));
        QVERIFY(!w->checkButton->isEnabled());
        // Going to another row and back fills the boxes afresh from the grid, so the six digits
        // must have reached its hidden column and not just the option and the table.
        d.clickRow(1, 1);
        d.clickRow(1, 4);
        QVERIFY(w->btype2->isChecked());
        QVERIFY(w->Check1->isChecked());

        // Not confirming shows the stored row again, the calculation still on.
        d.boxes.clear();
        d.press(2);
        retype(w->TXTjkr, QStringLiteral("赵六"));
        // The answer is set before the save, because the question is asked and answered within
        // that press. Cancelling leaves the edit: the stored payer is back and the boxes are
        // locked.
        d.boxes.answer(platform::vbCancel);
        d.press(5);
        QCOMPARE(w->TXTjkr->text(), QStringLiteral("李四"));
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
        QVERIFY(w->checkButton->isEnabled());
        QVERIFY(!w->TXTjkr->isEnabled());
        QCOMPARE(d.text(QStringLiteral("select JKR from SF_ST where id=4")), QStringLiteral("李四"));

        // Selecting another row during an edit drops it.
        d.press(2);
        retype(w->TXTjkr, QStringLiteral("钱七"));
        d.clickRow(1, 2);
        QCOMPARE(w->TXTjkr->text(), QStringLiteral("王强"));
        // Leaving an edit by a click on another row asks nothing and drops what was typed.
        // Printing stays off after it, whereas the cancel button brings it back, as printButton
        // checks.
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 10}));
        QVERIFY(w->stbSB->TabSelectable(0));
        QCOMPARE(d.text(QStringLiteral("select JKR from SF_ST where id=4")), QStringLiteral("李四"));
    }

    // Save refusals on the record tab, first refusal wins; nothing is written.
    void recordChecks_data()
    {
        QTest::addColumn<bool>("metered");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<Typing>("typing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString electric = QStringLiteral("电表");
        // The empty last text means that the focus is not compared in this case. In the others it
        // names the box the refusal sends the clerk to.
        QTest::newRow("customer not in kg_kh") << false << "无名公司" << Typing{} << "您要添加的客户不存在，或客户信息已经被改动！"
                                               << "";
        QTest::newRow("no rate") << false << kXinghe << Typing{{"txtHL", ""}} << "汇率不能为空！" << "txtHL";
        QTest::newRow("regular without amount") << false << kXinghe << Typing{{"TXTFYJE", ""}} << "费用金额不能为空！"
                                                << "TXTFYJE";
        QTest::newRow("no last reading") << true << kXinghe << Typing{{"cmbBMC", electric}, {"TXTbyds", "5"}}
                                         << "上月读数不能为空！" << "TXTsyds";
        QTest::newRow("no reading") << true << kXinghe << Typing{{"cmbBMC", electric}, {"TXTsyds", "5"}}
                                    << "本月读数不能为空！" << "TXTbyds";
        // The cases for a metered fee fill in one box more each time, so each reaches the next
        // check in turn: last reading, this month's reading, multiplier, usage. A change in the
        // order of the checks would bring up another message.
        QTest::newRow("electric without multiplier") << true << kXinghe
                                                     << Typing{{"cmbBMC", electric}, {"TXTsyds", "5"}, {"TXTbyds", "9"}}
                                                     << "倍率不能为空！" << "txtCL";
        QTest::newRow("electric without usage")
            << true << kXinghe << Typing{{"cmbBMC", electric}, {"TXTsyds", "5"}, {"TXTbyds", "9"}, {"txtCL", "1"}}
            << "实际用量不能为空，请使用“计算”按纽！" << "TXTSJYL";
        QTest::newRow("payer of 12 bytes") << false << kXinghe << Typing{{"CMBjfqk", kPaid}, {"TXTjkr", "张三丰李四王"}}
                                           << "交款人不能超过 10 个字符!" << "TXTjkr";
        QTest::newRow("remark of 201 bytes") << false << kXinghe << Typing{{"txtBZ1", repeat("x", 201)}}
                                             << "备注不能超过 200 个字符!" << "txtBZ1";
        QTest::newRow("typed meter of 22 bytes")
            << true << kXinghe << Typing{{"cmbBMC", repeat("表", 11)}, {"TXTsyds", "5"}, {"TXTbyds", "9"}}
            << "表名称不能超过 20 个字符!" << "cmbBMC";
        QTest::newRow("a point for the rate") << false << kXinghe << Typing{{"txtHL", "."}} << "汇率必须用数字填写!"
                                              << "txtHL";
        QTest::newRow("a point for the amount") << false << kXinghe << Typing{{"TXTFYJE", "."}}
                                                << "费用金额必须用数字填写!" << "TXTFYJE";
        QTest::newRow("a point for a reading") << true << kXinghe
                                               << Typing{{"cmbBMC", QStringLiteral("水表")}, {"TXTsyds", "."}, {"TXTbyds", "9"}}
                                               << "上月读数必须用数字填写!" << "TXTsyds";
        // The line break at the end stands for Enter, which converts the dollars. 99999999 *
        // 99999999 is close to 10 to the power of 16 yuan, more than the column takes, although
        // both boxes hold no more than the eight characters allowed.
        QTest::newRow("dollars too large for the yuan column")
            << false << kXinghe << Typing{{"txtHL", "99999999"}, {"txtFyjeM", "99999999\n"}} << "费用金额的数值超出范围！"
            << "TXTFYJE";
    }
    void recordChecks()
    {
        QFETCH(bool, metered);
        QFETCH(QString, customer);
        QFETCH(Typing, typing);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk d;
        d.startRecord(customer, QStringLiteral("管理费"), metered, 2003, 11);
        // A regular fee gets an amount first, so that a case about rate, payer or remarks is not
        // stopped by the missing amount. The case without an amount empties the box again through
        // its typing.
        if (!metered)
            retype(d.w->TXTFYJE, QStringLiteral("100"));
        for (const auto &[name, text] : typing) {
            QWidget *box = d.w->findChild<QWidget *>(name);
            auto *list = qobject_cast<QComboBox *>(box);
            // A text found in the list is picked with the mouse, which sets off what a choice
            // does, such as looking up the meter. Any other text is typed, with Enter after it
            // where it ends in a line break.
            if (list && !text.isEmpty() && list->findText(text) >= 0) {
                Desk::pick(list, text); // a choice from the list
            } else if (text.endsWith(u'\n')) {
                retype(box, text.chopped(1));
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                retype(box, text);
            }
        }
        // Picking the electricity meter for a customer without earlier readings brings a message
        // of its own. It is cleared here, so that just the answer to the save is compared.
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{message});
        if (!focus.isEmpty())
            QCOMPARE(d.focusField()->objectName(), focus);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.count(QStringLiteral("SF_ST")), 4);
        QCOMPARE(d.w->GD2->RowCount(), 5);
    }

    // A box that does not apply to the record saved is neither read nor
    // refused: a point left in the multiplier of a fee turned regular is
    // stored as the mark, as are the readings.
    void valuesThatDoNotApplyAreNotRead()
    {
        Desk d;
        frmfygl *w = d.w;
        d.startRecord(kXinghe, QStringLiteral("管理费"), true, 2003, 11);
        Desk::pick(w->cmbBMC, QStringLiteral("电表")); // no earlier reading: the multiplier box opens
        retype(w->txtCL, QStringLiteral("."));
        // The point would be refused for an electricity fee. After the change to regular the
        // multiplier no longer applies, so the save must not even try to read it.
        d.click(w->OptCG);
        retype(w->TXTFYJE, QStringLiteral("100"));
        d.boxes.clear();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{});
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
        QCOMPARE(d.count(QStringLiteral("SF_ST"), QStringLiteral("id=5 and cl=-999 and SYDS=-999 and bmc=''")), 1);
        QCOMPARE(w->GD2->CellAt(5, 20), QString()); // a new regular fee's row shows no multiplier
        QCOMPARE(w->GD2->CellAt(5, 3), kRegular);
    }

    // A metered fee of another meter saved without an amount gets the
    // readings' difference times the item's price.
    void meteredAmountFromThePrice()
    {
        Desk d;
        frmfygl *w = d.w;
        d.startRecord(kXinghe, QStringLiteral("电费"), true, 2003, 9);
        Desk::pick(w->cmbBMC, QStringLiteral("水表"));
        retype(w->TXTsyds, QStringLiteral("1150"));
        retype(w->TXTbyds, QStringLiteral("1200"));
        retype(w->TXTFYJE, QString());
        d.boxes.clear();
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // (1200 - 1150) * 2 = 100 yuan. The save works it out by itself, without a press of the
        // calculate button, and shows it in the box that was emptied.
        QCOMPARE(w->TXTFYJE->text(), QStringLiteral("100"));
        QCOMPARE(d.number(QStringLiteral("select FYJE from SF_ST where id=5")), QStringLiteral("100"));
        // An empty usage of such a meter is kept as 0.
        QCOMPARE(d.number(QStringLiteral("select sjyl from SF_ST where id=5")), QStringLiteral("0"));
    }

    void cancelAndCloseWriteNothing()
    {
        Desk d;
        frmfygl *w = d.w;
        d.clickTab(1);
        d.press(1);
        // An add starts in the rate box, since the month before it is set with the arrows and its
        // boxes take no focus.
        QCOMPARE(d.focusField(), static_cast<QWidget *>(w->txtHL));
        d.press(6);
        d.startRecord(kXinghe, QStringLiteral("管理费"), false);
        d.press(6);
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
        QVERIFY(!w->checkButton->isEnabled());
        QCOMPARE(w->txtYYYY->text(), QStringLiteral("2003")); // the current row again
        // The add had been set to July 2003. After the cancel the first row is shown again, and
        // its month is June.
        QCOMPARE(w->txtMM->text(), QStringLiteral("06"));
        // Esc during an add closes the window without a word.
        d.startRecord(kXinghe, QStringLiteral("管理费"), false);
        d.boxes.clear();
        w->txtBZ1->setFocus();
        QTest::keyClick(w->txtBZ1, Qt::Key_Escape);
        // The closed window is deleted later, through an event that a plain pass of the event
        // queue does not deliver here. Sending it by hand makes the deletion happen now, and w of
        // the desk turns null. The local pointer must not be used from here on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.w.isNull());
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.count(QStringLiteral("SF_ST")), 4);
    }

    // A read-only user sees the records but changes nothing.
    void readOnlySelection()
    {
        Desk d(2, 1);
        d.clickTab(1);
        // The level applies to each tab on its own: with records read-only just printing and
        // button 10 are left, and selecting a row, which would switch on edit and delete for
        // others, changes nothing about that.
        QCOMPARE(d.buttons(), (QList<int>{8, 10}));
        d.clickRow(1, 3);
        QCOMPARE(d.buttons(), (QList<int>{8, 10}));
        QCOMPARE(d.w->CMBgsmc->currentText(), kXinghe);
    }

    // ---------------------------------------------------------------- calculation

    // The "计算" button on a new electricity or water fee of July 2003 for
    // 星河科技. The earlier record of June holds `earlierCl` (none when null);
    // records of May, of July itself and of September for the same meter
    // are there too and never count. The meter is chosen from its list
    // (the digits then as given), or with "none" typed and confirmed with
    // Enter, which leaves both digit options unselected. In SBONm "" keeps
    // what the meter choice filled in, "~" empties the box.
    void calculate_data()
    {
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("earlierCl");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("change");
        // Five texts in the order of the boxes filled in below: last reading, this month's
        // reading, old meter's end, new meter's start, multiplier. The last column holds the
        // expected usage, yuan and dollars in the same manner, and is empty where a message is
        // expected.
        QTest::addColumn<QStringList>("SBONm");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("usageYuanDollars");

        const QString e = QStringLiteral("电表");
        const QString el = QStringLiteral("电费");
        const QStringList none;
        // A four-digit meter starts again after 9999, so 9950 to 30 is 10000 - 9950 + 30 = 80.
        // Times the multiplier of 20 that is 1600, times the price of 2 it is 3200 yuan, and at a
        // rate of 8 it is 400 dollars.
        QTest::newRow("four digits roll over") << e << el << QVariant(20) << "4" << false
                                               << QStringList{"9950", "30", "", "", ""} << "8" << ""
                                               << QStringList{"1600", "3200", "400"};
        // With six digits the meter starts again at 1000000: 1000000 - 999900 + 100 = 200. The
        // next case expects the same with neither option chosen, so a meter without digits is
        // taken to have six.
        QTest::newRow("six digits roll over") << e << el << QVariant(1) << "6" << false
                                              << QStringList{"999900", "100", "", "", ""} << "8" << ""
                                              << QStringList{"200", "400", "50"};
        QTest::newRow("no digits rolls at six") << e << el << QVariant(1) << "none" << false
                                                << QStringList{"999900", "100", "", "", ""} << "8" << ""
                                                << QStringList{"200", "400", "50"};
        // Without a meter change the earlier record's multiplier counts and the 7 in the box does
        // not. 2.5 becomes 2, because halves go to the even number: 100 * 2 = 200.
        QTest::newRow("earlier multiplier rounded") << e << el << QVariant("2.5") << "4" << false
                                                    << QStringList{"100", "200", "", "", "7"} << "8" << ""
                                                    << QStringList{"200", "400", "50"};
        QTest::newRow("no earlier: typed 2.5 is 2") << e << el << QVariant() << "4" << false
                                                    << QStringList{"100", "200", "", "", "2.5"} << "8" << ""
                                                    << QStringList{"200", "400", "50"};
        // Halves go to the even neighbour, so 3.5 becomes 4 while 2.5 above became 2. Rounding
        // halves up would give 3 there and 300 for the usage. With no earlier record the box is
        // what counts.
        QTest::newRow("no earlier: typed 3.5 is 4") << e << el << QVariant() << "4" << false
                                                    << QStringList{"100", "200", "", "", "3.5"} << "8" << ""
                                                    << QStringList{"400", "800", "100"};
        // Two meters, each with its own multiplier: the old one ran from 9800 to 9950 with the
        // earlier 10, which makes 1500, the new one from 0 to 120 with the typed 20, which makes
        // 2400. Together they are 3900.
        QTest::newRow("meter change") << e << el << QVariant(10) << "4" << true
                                      << QStringList{"9800", "120", "9950", "0", "20"} << "8" << ""
                                      << QStringList{"3900", "7800", "975"};
        // The old meter rolled over before it was taken out: 10000 - 9900 + 50 = 150, times 10 is
        // 1500. The new one adds 100 * 20 = 2000.
        QTest::newRow("old meter rolled") << e << el << QVariant(10) << "4" << true
                                          << QStringList{"9900", "100", "50", "0", "20"} << "8" << ""
                                          << QStringList{"3500", "7000", "875"};
        QTest::newRow("old rolled, new unused") << e << el << QVariant(10) << "4" << true
                                                << QStringList{"9900", "120", "50", "120", "20"} << "8" << ""
                                                << QStringList{"1500", "3000", "375"};
        // Here the old meter stood still at 100 and the new one rolled: 10000 - 9990 + 10 = 20,
        // times 20 is 400. Each meter is tested for a rollover on its own.
        QTest::newRow("new meter rolled") << e << el << QVariant(10) << "4" << true
                                          << QStringList{"100", "10", "100", "9990", "20"} << "8" << ""
                                          << QStringList{"400", "800", "100"};
        // A water meter has no digits and no multiplier, so a smaller reading gives a negative
        // usage: 100 - 120 = -20, at a price of 3 it is -60 yuan and -7.5 dollars. The earlier
        // record carries the mark -999, which must not be multiplied with.
        QTest::newRow("water meter goes backwards") << QStringLiteral("水表") << QStringLiteral("水费") << QVariant(-999)
                                                    << "" << false << QStringList{"120", "100", "", "", ""} << "8" << ""
                                                    << QStringList{"-20", "-60", "-7.5"};
        // The price is in dollars, so the order turns round: 1600 * 2 = 3200 are the dollars, and
        // times the rate of 8 they make 25600 yuan.
        QTest::newRow("item priced in dollars") << e << QStringLiteral("空调费") << QVariant(20) << "4" << false
                                                << QStringList{"9950", "30", "", "", ""} << "8" << ""
                                                << QStringList{"1600", "25600", "3200"};
        // 100 / 7 does not come out even. The box shows 28 significant digits, so dollars are
        // worked out in decimals and not cut to cents.
        QTest::newRow("dollars unrounded") << e << el << QVariant(1) << "4" << false
                                           << QStringList{"0", "50", "", "", ""} << "7" << ""
                                           << QStringList{"50", "100", "14.28571428571428571428571429"};
        QTest::newRow("five digits on four") << e << el << QVariant(1) << "4" << false
                                             << QStringList{"9950", "12345", "", "", ""} << "8"
                                             << "本月读数个数不符合电表位数，整数部分必须为4位！！" << none;
        // The digits are counted on the rounded reading: 9999.6 becomes 10000, which has five.
        // Cutting the decimals off would let it pass as 9999.
        QTest::newRow("9999.6 rounds to five digits") << e << el << QVariant(1) << "4" << false
                                                      << QStringList{"9950", "9999.6", "", "", ""} << "8"
                                                      << "本月读数个数不符合电表位数，整数部分必须为4位！！" << none;
        QTest::newRow("seven digits on six") << e << el << QVariant(1) << "6" << false
                                             << QStringList{"1234567", "100", "", "", ""} << "8"
                                             << "上月读数个数不符合电表位数，必须为6位数字！！" << none;
        QTest::newRow("old reading on six") << e << el << QVariant(1) << "6" << true
                                            << QStringList{"1", "100", "1234567", "0", "1"} << "8"
                                            << "旧止读数个数不符合电表位数，整数部分必须为6位！！" << none;
        // The number counts and not its text: 0123 is 123, and fewer digits than the meter has are
        // accepted. 200 - 123 = 77, times 2 is 154 yuan.
        QTest::newRow("0123 is three digits") << e << el << QVariant(1) << "4" << false
                                              << QStringList{"0123", "200", "", "", ""} << "8" << ""
                                              << QStringList{"77", "154", "19.25"};
        // The rate is needed for the dollars at the very end, but a rate of 0 must leave all three
        // boxes as they were, usage and yuan included. Results may therefore be written once
        // everything has been worked out.
        QTest::newRow("rate of 0") << e << el << QVariant(1) << "4" << false << QStringList{"0", "50", "", "", ""}
                                   << "0" << "除数为零" << none;
        QTest::newRow("a point for the rate") << e << el << QVariant(1) << "4" << false
                                              << QStringList{"0", "50", "", "", ""} << "." << "类型不匹配" << none;
        QTest::newRow("a point for a reading") << e << el << QVariant(1) << "4" << false
                                               << QStringList{".", "50", "", "", ""} << "8" << "类型不匹配" << none;
        QTest::newRow("a point for the multiplier") << e << el << QVariant() << "4" << false
                                                    << QStringList{"0", "50", "", "", "."} << "8" << "类型不匹配" << none;
        // The multiplier is held in 16 bits, which end at 32767, so 40000 is an overflow. The case
        // after it expects the same for a multiplier from the earlier record, which no key filter
        // has checked.
        QTest::newRow("multiplier beyond 16 bits") << e << el << QVariant() << "4" << false
                                                   << QStringList{"0", "50", "", "", "40000"} << "8" << "溢出" << none;
        QTest::newRow("earlier multiplier beyond 16 bits") << e << el << QVariant(40000) << "4" << false
                                                           << QStringList{"0", "50", "", "", ""} << "8" << "溢出" << none;
        QTest::newRow("no last reading") << e << el << QVariant(1) << "4" << false << QStringList{"~", "50", "", "", ""}
                                         << "8" << "请输入上月读数！" << none;
        QTest::newRow("no multiplier") << e << el << QVariant() << "4" << false << QStringList{"1", "50", "", "", ""}
                                       << "8" << "请输入倍率！" << none;
        QTest::newRow("change without old reading") << e << el << QVariant(1) << "4" << true
                                                    << QStringList{"1", "50", "", "0", "1"} << "8" << "请输入旧止读数！"
                                                    << none;
        QTest::newRow("no rate") << e << el << QVariant(1) << "4" << false << QStringList{"1", "50", "", "", ""} << ""
                                 << "请输入汇率！" << none;
    }
    void calculate()
    {
        QFETCH(QString, meter);
        QFETCH(QString, item);
        QFETCH(QVariant, earlierCl);
        QFETCH(QString, digits);
        QFETCH(bool, change);
        QFETCH(QStringList, SBONm);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        QFETCH(QStringList, usageYuanDollars);

        Desk d(2, 2, [&](const TestDatabase &db) {
            standardData(db);
            // These months' fees of the meter stand alone: one fee a month.
            db.exec(QStringLiteral("delete from SF_ST where GSMC=? and XMmc=?"), {kXinghe, item});
            // Each of these months has a multiplier found nowhere else, so a lookup that took the
            // wrong record would show in the multiplier box and in the usage. May is earlier but
            // not the latest, July is the month itself, and September lies after it.
            const QList<std::pair<QString, QVariant>> others{{"200305", 55}, {"200307", 99}, {"200309", 77}};
            int id = 10;
            for (const auto &[month, cl] : others)
                addFee(db, {.id = id++, .ssyf = month, .fylx = kMetered, .gsmc = kXinghe, .xmmc = item, .bmc = meter,
                            .syds = 1, .byds = 2, .cl = cl, .sjyl = 1, .btype = "4"});
            // May is the one with id 10. For the cases without an earlier record it has to go as
            // well, or the lookup would fall back on it and its 55.
            if (earlierCl.isNull())
                db.exec(QStringLiteral("delete from SF_ST where id=10"));
            else
                addFee(db, {.id = 20, .ssyf = "200306", .fylx = kMetered, .gsmc = kXinghe, .xmmc = item, .bmc = meter,
                            .syds = 1, .byds = 9950, .cl = earlierCl, .sjyl = 1, .btype = "4"});
        });
        frmfygl *w = d.w;
        d.startRecord(kXinghe, item, true, 2003, 7, rate.isEmpty() ? QStringLiteral("1") : rate);
        if (rate.isEmpty())
            retype(w->txtHL, QString());
        d.boxes.clear();
        // Typing the name and pressing Enter also looks the meter up but selects no digits, which
        // is the one way here to a new fee with both options off.
        if (digits == u"none") {
            retype(w->cmbBMC, meter);
            QTest::keyClick(w->cmbBMC, Qt::Key_Return);
            QVERIFY(!w->btype1->isChecked() && !w->btype2->isChecked());
        } else {
            Desk::pick(w->cmbBMC, meter);
            if (digits == u"4")
                d.click(w->btype1);
            else if (digits == u"6")
                d.click(w->btype2);
        }
        // Confirms the starting point before the calculation: without an earlier record there is a
        // message and the tick stays locked; with one, the last reading is that record's 9950 and
        // the multiplier its own, unrounded as stored.
        if (earlierCl.isNull()) {
            QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("没有上月读数记录，请重新确认或手工上月读数！")});
            QVERIFY(!w->Check1->isEnabled());
        } else {
            QVERIFY(d.boxes.calls.isEmpty());
            QCOMPARE(w->TXTsyds->text(), QStringLiteral("9950"));
            QCOMPARE(w->txtCL->text(), fees::numberText(earlierCl));
        }
        if (change)
            d.click(w->Check1);
        // This order gives the five texts of a case their meaning. The loop skips empty ones, so
        // what the lookup filled in remains, and "~" is turned into an empty box.
        const QList<QLineEdit *> boxes{w->TXTsyds, w->TXTbyds, w->oldB, w->newB, w->txtCL};
        for (int i = 0; i < boxes.size(); ++i)
            if (!SBONm[i].isEmpty())
                retype(boxes[i], SBONm[i] == u"~" ? QString() : SBONm[i]);
        // A usage of 5 is expected in no case. After a refusal it has to be there still, and after
        // a calculation it must have been replaced.
        retype(w->TXTSJYL, QStringLiteral("5"));
        const QStringList before{w->TXTSJYL->text(), w->TXTFYJE->text(), w->txtFyjeM->text()};
        d.boxes.clear();
        d.click(w->checkButton);
        if (!message.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{message});
            QCOMPARE((QStringList{w->TXTSJYL->text(), w->TXTFYJE->text(), w->txtFyjeM->text()}), before);
            return;
        }
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE((QStringList{w->TXTSJYL->text(), w->TXTFYJE->text(), w->txtFyjeM->text()}), usageYuanDollars);
        // Pressing the button looks up the earlier record again and sets the tick box by what it
        // found. The water meter is left out of this check.
        if (meter == u"电表")
            QVERIFY(w->Check1->isEnabled() == !earlierCl.isNull());
    }

    // A rolled meter after a change with neither digit option chosen (a
    // stored record without digits, edited): the usage box is not written,
    // the amounts come from what it holds, and a box holding no number is
    // refused.
    void rolledChangeWithoutDigits()
    {
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            // The last reading is 9950, so an old meter's end of 50 means that it rolled over, and
            // without digits it is not known at what number. The usage box therefore keeps its
            // 2000, from which the 4000 yuan and the dollars at 8.3 follow.
            db.exec(QStringLiteral("update SF_ST set Btype='', OldB=50, NewB=0 where id=4"));
        });
        frmfygl *w = d.w;
        d.clickTab(1);
        d.clickRow(1, 4);
        d.press(2);
        QVERIFY(w->Check1->isChecked());
        QVERIFY(!w->btype1->isChecked() && !w->btype2->isChecked());
        d.click(w->checkButton);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(w->Prev_cl, qint16(20)); // June's multiplier
        QCOMPARE(w->TXTSJYL->text(), QStringLiteral("2000"));
        QCOMPARE(w->TXTFYJE->text(), QStringLiteral("4000"));
        QCOMPARE(w->txtFyjeM->text(), QStringLiteral("481.9277108433734939759036145"));
        // With the usage taken from the box, its text has to be read as a number, and a point is
        // none. The yuan of the calculation before stay in place.
        retype(w->TXTSJYL, QStringLiteral("."));
        d.click(w->checkButton);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("类型不匹配")});
        QCOMPARE(w->TXTFYJE->text(), QStringLiteral("4000"));
    }

    // A tick that an earlier month allowed, then a month without an earlier
    // record: no multiplier for the old meter, so nothing is worked out.
    void meterChangeWithoutAnEarlierRecord()
    {
        Desk d;
        frmfygl *w = d.w;
        d.startRecord(kHuatai, QStringLiteral("电费"), true, 2003, 9);
        Desk::pick(w->cmbBMC, QStringLiteral("电表"));
        d.click(w->Check1);
        retype(w->oldB, QStringLiteral("300"));
        retype(w->newB, QStringLiteral("0"));
        retype(w->TXTbyds, QStringLiteral("50"));
        // The month alone changes; no meter is picked again. No fee lies before September 2002, so
        // August 2003, which allowed the tick, no longer counts, and its multiplier must not be
        // used for the old meter.
        w->UpDown1->setValue(2002);
        d.boxes.clear();
        d.click(w->checkButton);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("没有上月倍率记录，不能按表或倍率变更计算！")});
        // The tick stays but can no longer be changed, and the usage remains empty. Prev_cl holds
        // the special value for no earlier multiplier, so it cannot pass for a real one left over
        // from the month before.
        QVERIFY(w->Check1->isChecked());
        QVERIFY(!w->Check1->isEnabled());
        QVERIFY(w->TXTSJYL->text().isEmpty());
        QCOMPARE(w->Prev_cl, fees::kNoEarlierMultiplier);
    }

    void priceMissing()
    {
        Desk d;
        frmfygl *w = d.w;
        d.startRecord(kXinghe, QStringLiteral("管理费"), false);
        // The item is still in the window's list, which was filled before, but the price is read
        // from the table when the button is pressed. Its absence has to be reported, with the
        // amount left at 0.
        d.db.exec(QStringLiteral("delete from SF_SX where XMMC=?"), {QStringLiteral("管理费")});
        d.boxes.clear();
        d.click(w->checkButton);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("没有此项目的标准单价,请检查后重新输入!")});
        QCOMPARE(w->TXTFYJE->text(), QStringLiteral("0"));
    }

    // Enter in either amount box converts it into the other currency.
    void amountBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("other");
        // Yuan are divided by the rate, 100 / 8 = 12.5, and dollars multiplied with it, 12.5 *
        // 8.27 = 103.375. The third decimal stays: nothing is rounded before the save. After a
        // refusal the other box holds the 0 of a new record.
        QTest::newRow("yuan to dollars") << "TXTFYJE" << "100" << "8" << "" << "12.5";
        QTest::newRow("dollars to yuan") << "txtFyjeM" << "12.5" << "8.27" << "" << "103.375";
        QTest::newRow("no rate") << "TXTFYJE" << "100" << "" << "请输入汇率" << "0";
        QTest::newRow("no yuan") << "TXTFYJE" << "" << "8" << "请输入费用金额（￥）！" << "0";
        QTest::newRow("no dollars") << "txtFyjeM" << "" << "8" << "请输入费用金额（$）！" << "0";
        QTest::newRow("rate of 0") << "TXTFYJE" << "100" << "0" << "除数为零" << "0";
        QTest::newRow("a point") << "TXTFYJE" << "." << "8" << "类型不匹配" << "0";
    }
    void amountBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        QFETCH(QString, other);
        Desk d;
        d.startRecord(kXinghe, QStringLiteral("管理费"), false);
        retype(d.w->txtHL, rate);
        auto *typed = d.w->findChild<QLineEdit *>(box);
        QLineEdit *target = typed == d.w->TXTFYJE ? d.w->txtFyjeM : d.w->TXTFYJE;
        retype(typed, amount);
        d.boxes.clear();
        QTest::keyClick(typed, Qt::Key_Return);
        QCOMPARE(d.boxes.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(target->text(), other);
        // After a conversion Enter moves on: from the yuan to the payment deadline, from the
        // dollars to the yuan, where the result stands. The cast gives both branches of the choice
        // one type.
        if (message.isEmpty())
            QCOMPARE(d.focusField(), (typed == d.w->TXTFYJE ? static_cast<QWidget *>(d.w->DTPjfxq) : d.w->TXTFYJE));
    }

    // ---------------------------------------------------------------- payment

    void paymentStatus_data()
    {
        QTest::addColumn<int>("deadlineFromToday");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lateFee");
        QTest::addColumn<QString>("amountAfter");
        QTest::newRow("before the deadline") << 5 << "管理费" << "1000" << "" << "0" << "1000";
        // The day of the deadline itself is still in time. The fee starts with the day after, and
        // ten days are counted as 1000 * 0.0021 * 10 = 21.
        QTest::newRow("on the deadline") << 0 << "管理费" << "1000" << "" << "0" << "1000";
        QTest::newRow("ten days late") << -10 << "管理费" << "1000" << "" << "21" << "1000";
        // An empty amount is set to 0 when the fee is marked as paid, and so is the late fee. No
        // message comes although the deadline has passed.
        QTest::newRow("no amount") << -10 << "管理费" << "" << "" << "0" << "0";
        QTest::newRow("item gone") << -10 << "gone" << "1000" << "没有管理费项目名称，请校验！" << "" << "1000";
    }
    void paymentStatus()
    {
        QFETCH(int, deadlineFromToday);
        QFETCH(QString, item);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(QString, lateFee);
        QFETCH(QString, amountAfter);
        Desk d;
        frmfygl *w = d.w;
        d.startRecord(kXinghe, QStringLiteral("管理费"), false);
        retype(w->TXTFYJE, amount);
        // The deadline is set relative to today because choosing "paid" puts today into the
        // payment date. A fixed date would give another late fee each day the test runs.
        w->DTPjfxq->setDate(QDate::currentDate().addDays(deadlineFromToday));
        if (item == u"gone")
            d.db.exec(QStringLiteral("delete from SF_SX where XMMC=?"), {QStringLiteral("管理费")});
        // Late fee, payer and payment date belong to a paid fee and are locked until the status
        // says so. The checks after the choice demand them open even where the late fee could not
        // be worked out.
        QVERIFY(!w->TXTznj->isEnabled());
        d.boxes.clear();
        choose(w->CMBjfqk, kPaid);
        QCOMPARE(d.boxes.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(w->TXTznj->text(), lateFee);
        QCOMPARE(w->TXTFYJE->text(), amountAfter);
        QCOMPARE(w->DTPjfrq->date(), QDate::currentDate());
        QCOMPARE(w->txtJFRQ->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(w->TXTznj->isEnabled() && w->TXTjkr->isEnabled() && w->DTPjfrq->isEnabled());

        // Back to unpaid: locked, the texts kept.
        retype(w->TXTjkr, QStringLiteral("王五"));
        choose(w->CMBjfqk, kUnpaid);
        QVERIFY(!w->TXTznj->isEnabled() && !w->TXTjkr->isEnabled() && !w->DTPjfrq->isEnabled());
        QCOMPARE(w->TXTznj->palette().color(QPalette::Base), DataWindow::kLockedColour);
        QCOMPARE(w->TXTznj->text(), lateFee);
        QCOMPARE(w->TXTjkr->text(), QStringLiteral("王五"));
    }

    // Closing the payment date's calendar works the late fee out for the
    // picked day.
    void paymentDatePicked_data()
    {
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lateFee");
        // From 10 to 31 July are 21 days: 500 * 0.0021 * 21 = 22.05.
        QTest::newRow("21 days late") << QDate(2003, 7, 31) << "管理费" << "" << "22.05";
        // The item is gone as well, yet no message is expected: a payment in time needs no rate,
        // so none is looked up.
        QTest::newRow("before the deadline") << QDate(2003, 7, 9) << "gone" << "" << "0";
        QTest::newRow("item gone") << QDate(2003, 7, 31) << "gone" << "没有名为管理费的项目名称，请校验！" << "";
    }
    void paymentDatePicked()
    {
        QFETCH(QDate, picked);
        QFETCH(QString, item);
        QFETCH(QString, message);
        QFETCH(QString, lateFee);
        Desk d;
        frmfygl *w = d.w;
        d.startRecord(kXinghe, QStringLiteral("管理费"), false);
        retype(w->TXTFYJE, QStringLiteral("500"));
        w->DTPjfxq->setDate(QDate(2003, 7, 10));
        choose(w->CMBjfqk, kPaid);
        // The item is deleted after the fee was marked as paid, because that step looks the rate
        // up too and would report the missing item before the calendar is opened.
        if (item == u"gone")
            d.db.exec(QStringLiteral("delete from SF_SX where XMMC=?"), {QStringLiteral("管理费")});
        d.boxes.clear();
        // Open the calendar, pick the day with the keyboard, close it.
        QTest::mouseClick(w->DTPjfrq, Qt::LeftButton, {}, QPoint(w->DTPjfrq->width() - 6, w->DTPjfrq->height() / 2));
        QCalendarWidget *calendar = w->DTPjfrq->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        // Setting the day moves the selection but leaves the calendar open. Enter in its inner
        // table accepts the day and closes it, and the closing is what works out the late fee.
        calendar->setSelectedDate(picked);
        auto *days = calendar->findChild<QTableView *>();
        QVERIFY(days);
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(w->DTPjfrq->date(), picked);
        QCOMPARE(d.boxes.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(w->TXTznj->text(), lateFee);
        QCOMPARE(w->txtJFRQ->text(), picked.toString(QStringLiteral("yyyy-MM-dd")));

        // Saved: the picked day is the payment date, the late fee with it.
        if (message.isEmpty()) {
            d.boxes.clear();
            d.press(5);
            QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
            QCOMPARE(d.text(QStringLiteral("select JFRQ from SF_ST where id=5")), picked.toString(QStringLiteral("yyyy-MM-dd")));
            QCOMPARE(d.number(QStringLiteral("select ZNJ from SF_ST where id=5")), lateFee);
            QCOMPARE(w->GD2->CellAt(5, 16), picked.toString(QStringLiteral("yyyy-MM-dd")));
        }
    }

    // ---------------------------------------------------------------- query

    void query_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<int>>("range"); // from year, month, to year, month; empty: range off
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("no criterion: every record by month and type")
            << "" << "" << QList<int>{} << QStringList{"5", "1", "2", "3", "4", "7", "6"};
        QTest::newRow("customer contained in a longer name") << kXinghe << "" << QList<int>{} << QStringList{"5", "3"};
        // Taken as a wildcard, the underscore would also match AxB and bring up record 7. The
        // customer name is therefore compared as plain text, though any part of the name will do
        // and letter case does not matter, as the cases around this one show.
        QTest::newRow("wildcards taken literally") << "A_B" << "" << QList<int>{} << QStringList{"6"};
        QTest::newRow("other letter case, wildcards literal") << "a_b" << "" << QList<int>{} << QStringList{"6"};
        QTest::newRow("fee type") << "" << kRegular << QList<int>{} << QStringList{"5", "2", "7"};
        QTest::newRow("April to July, months padded") << "" << "" << QList<int>{2003, 4, 2003, 7}
                                                      << QStringList{"5", "1", "2", "3"};
        QTest::newRow("one month of one type") << "" << kMetered << QList<int>{2003, 8, 2003, 8} << QStringList{"4"};
        // Months compare as six digits, 200312 before 200401, so a range may run over the end of a
        // year. Comparing the month numbers 12 and 1 by themselves would find nothing.
        QTest::newRow("December before January") << "" << "" << QList<int>{2003, 12, 2004, 1} << QStringList{"7", "6"};
        QTest::newRow("inverted range finds nothing") << "" << "" << QList<int>{2003, 10, 2003, 4} << QStringList{};
    }
    void query()
    {
        QFETCH(QString, customer);
        QFETCH(QString, type);
        QFETCH(QList<int>, range);
        QFETCH(QStringList, ids);
        Desk d(2, 2, [](const TestDatabase &db) {
            standardData(db);
            addCustomer(db, 4, QStringLiteral("星河科技北京分公司"));
            addCustomer(db, 5, QStringLiteral("A_B"));
            addCustomer(db, 6, QStringLiteral("AxB"));
            addCustomer(db, 7, QStringLiteral("a_b"));
            addFee(db, {.id = 5, .ssyf = "200304", .gsmc = "星河科技北京分公司"});
            addFee(db, {.id = 6, .ssyf = "200401", .fylx = kMetered, .gsmc = "A_B", .xmmc = "水费", .bmc = "水表",
                        .syds = 1, .byds = 2, .sjyl = 1});
            addFee(db, {.id = 7, .ssyf = "200312", .gsmc = "AxB"});
        });
        frmfygl *w = d.w;
        d.clickTab(1);
        if (!customer.isEmpty())
            choose(w->cGSMC, customer);
        if (!type.isEmpty())
            choose(w->Cfylx, type);
        if (!range.isEmpty()) {
            d.click(w->chkssyf);
            QVERIFY(w->UpDown3->isEnabled());
            QVERIFY(w->CmmF->palette().color(QPalette::Base) != DataWindow::kLockedColour);
            // The four arrows are not in the order of the boxes: 4 and 3 are year and month of the
            // start, 6 and 5 those of the end.
            w->UpDown4->setValue(range[0]);
            w->UpDown3->setValue(range[1]);
            w->UpDown6->setValue(range[2]);
            w->UpDown5->setValue(range[3]);
            QCOMPARE(w->CmmF->text(), QStringLiteral("%1").arg(range[1], 2, 10, QLatin1Char('0')));
        }
        d.boxes.clear();
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        QCOMPARE(d.column(1, 1), ids);
        QVERIFY(w->Toolbar1->Buttons(8).Enabled());
        QVERIFY(!w->TXTFYJE->isEnabled());
        QVERIFY(w->Image1->isEnabled());

        // The printing's choice: the unpaid ones of the same records, by
        // customer and month.
        QStringList unpaid;
        {
            platform::ado::Recordset rs;
            // Print_sql holds the statement from its "from" on, with its values kept apart, so the
            // reader chooses the columns. It has to name the same records as the grid just filled,
            // without those already paid.
            rs.Open(QStringLiteral("select ID ") + w->Print_sql.text, cnMain(), platform::ado::adOpenKeyset,
                    platform::ado::adLockReadOnly, -1, w->Print_sql.params);
            for (int r = 0; r < rs.rowCount(); ++r)
                unpaid << fees::numberText(rs.cell(r, 0));
        }
        QStringList expectedUnpaid;
        // Records 2 and 4 are the paid ones of the fixtures; all the others keep the default of
        // unpaid. The comparison goes by set and count, so it does not depend on the order of the
        // printing.
        for (const QString &id : ids)
            if (id != u"2" && id != u"4")
                expectedUnpaid << id;
        QCOMPARE(QSet<QString>(unpaid.begin(), unpaid.end()), QSet<QString>(expectedUnpaid.begin(), expectedUnpaid.end()));
        QCOMPARE(unpaid.size(), expectedUnpaid.size());

        // An empty result says so, clears the boxes to the defaults of a new record and leaves
        // adding and printing as the record actions, since there is no row to edit or delete.
        if (ids.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("没有符合条件的记录!")});
            QCOMPARE(d.buttons(), (QList<int>{1, 8, 10}));
            QVERIFY(w->OptCG->isChecked());
            QVERIFY(w->CMBgsmc->currentText().isEmpty());
            return;
        }
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.buttons(), (QList<int>{1, 2, 3, 8, 10}));
        QCOMPARE(w->GD2->CurrentRow(), 1);
        QCOMPARE(w->CMBgsmc->currentText(), w->GD2->CellAt(1, 4));
        // A regular record's meter cells stay empty; the payment date is
        // listed whatever the status.
        const int regularRow = d.column(1, 3).indexOf(kRegular) + 1;
        // indexOf gives -1 when no regular fee was found, and with the caption row added that
        // becomes 0, so the block is skipped for results of metered fees alone.
        if (regularRow > 0) {
            QCOMPARE(w->GD2->CellAt(regularRow, 8), QString());
            QCOMPARE(w->GD2->CellAt(regularRow, 20), QString());
            QVERIFY(!w->GD2->CellAt(regularRow, 16).isEmpty());
        }
    }

    // The query shows its first record whole, not what the boxes held before.
    void queryShowsTheFirstRecordWhole()
    {
        Desk d;
        frmfygl *w = d.w;
        d.clickTab(1);
        d.clickRow(1, 4); // ticked, six... four digits, usage 2000
        choose(w->Cfylx, kMetered);
        d.click(w->chkssyf);
        // Only the months are set; the years keep their 2003. With July at both ends and the
        // metered type, record 3 is the one that fits, and its boxes differ from those of record
        // 4, shown before, in each point checked below.
        w->UpDown3->setValue(7);
        w->UpDown5->setValue(7);
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        QCOMPARE(d.column(1, 1), QStringList{"3"});
        QCOMPARE(w->TXTSJYL->text(), QStringLiteral("-20"));
        QVERIFY(!w->Check1->isChecked());
        QVERIFY(!w->btype1->isChecked());
        QVERIFY(w->txtCL->text().isEmpty());
        // Unticking removes the range although the boxes keep it.
        d.click(w->chkssyf);
        choose(w->Cfylx, QString());
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        // All four records are back: the range counts by its tick, not by what its boxes hold.
        QCOMPARE(d.column(1, 1).size(), 4);
        QCOMPARE(w->CmmF->text(), QStringLiteral("07"));
    }

    void printButton()
    {
        Desk d;
        d.clickTab(1);
        // Without the fee printouts the button says so.
        frmfygl::openFeePrinting = {};
        d.press(8);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("收费管理打印模块尚未安装。")});
        frmfygl *seen = nullptr;
        // The window hands itself to the hook, which is how a printout gets at the query. With a
        // hook set, the message about the missing printouts must not come a second time.
        frmfygl::openFeePrinting = [&](frmfygl *w) { seen = w; };
        QTest::mouseClick(d.w->Image1, Qt::LeftButton);
        d.press(8);
        QCOMPARE(seen, d.w.data());
        QCOMPARE(d.boxes.calls.size(), 1);
        d.press(1);
        // During an add printing is locked, so no list can be printed from a half-filled record.
        // Cancelling opens it again.
        QVERIFY(!d.w->Toolbar1->Buttons(8).Enabled());
        d.press(6);
        QVERIFY(d.w->Toolbar1->Buttons(8).Enabled());
        // With them, as the program loads them, it opens the fee print dialog.
        installFeePrinting();
        d.press(8);
        // The dialog is found as a child of the fee window, so it belongs to it and goes when the
        // window closes.
        auto *dialog = d.w->findChild<frmfydy *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("收费管理打印"));
        QCOMPARE(d.boxes.calls.size(), 1);
    }

    // The month arrows stop at the ends of their ranges.
    void monthArrows()
    {
        Desk d;
        frmfygl *w = d.w;
        // 2050 and 12 are the upper ends. A step up has to stop there; a month that wrapped to 01
        // or carried into the next year would store the fee in a month the clerk did not choose.
        d.startRecord(kXinghe, QStringLiteral("管理费"), false, 2050, 12);
        w->UpDown2->stepBy(1);
        w->UpDown1->stepBy(1);
        QCOMPARE(w->txtMM->text(), QStringLiteral("12"));
        QCOMPARE(w->txtYYYY->text(), QStringLiteral("2050"));
        QVERIFY(!w->txtMM->isEnabled());
        w->UpDown2->setValue(1);
        w->UpDown2->stepBy(-1);
        QCOMPARE(w->txtMM->text(), QStringLiteral("01"));
        // The arrows step from the month a shown record put in the box.
        d.press(6);
        d.clickRow(1, 4);
        d.press(2);
        w->UpDown2->stepBy(1);
        QCOMPARE(w->txtMM->text(), QStringLiteral("09"));
    }

    // Keyboard only: Tab reaches the month's arrows, Up and Down step the
    // year and the month shown and saved; digits, a paste or a drop typed
    // at the arrows change nothing, and the boxes still take no focus.
    void monthByKeyboard()
    {
        Desk d;
        frmfygl *w = d.w;
        d.startRecord(kBeifang, QStringLiteral("管理费"), false, 2003, 9);
        retype(w->TXTFYJE, QStringLiteral("1500"));
        w->txtHL->setFocus();
        // Going backwards from the rate reaches the month's arrows first and then the year's; the
        // boxes beside them are disabled and are passed over.
        QTest::keyClick(w->txtHL, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->UpDown2));
        QTest::keyClick(w->UpDown2, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->UpDown1));
        QTest::keyClick(w->UpDown1, Qt::Key_Up);
        QCOMPARE(w->txtYYYY->text(), QStringLiteral("2004"));
        QGuiApplication::clipboard()->setText(QStringLiteral("1999"));
        // Typing, deleting and both shortcuts for pasting are tried one after the other, and the
        // year has to stay at 2004. The arrow keys remain the one way to change it from the
        // keyboard.
        testsupport::typeText(w->UpDown1, QStringLiteral("1999"));
        QTest::keyClick(w->UpDown1, Qt::Key_Backspace);
        QTest::keyClick(w->UpDown1, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(w->UpDown1, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(w->UpDown1->value(), 2004);
        QCOMPARE(w->txtYYYY->text(), QStringLiteral("2004"));
        QTest::keyClick(w->UpDown1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->UpDown2));
        QTest::keyClick(w->UpDown2, Qt::Key_Down);
        QTest::keyClick(w->UpDown2, Qt::Key_Down);
        testsupport::typeText(w->UpDown2, QStringLiteral("12"));
        // Two steps down from September give July; the typed 12 in between counts for nothing. The
        // record is then saved as 200407, so what is stored follows the boxes shown.
        QCOMPARE(w->txtMM->text(), QStringLiteral("07"));
        QTest::keyClick(w->UpDown2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtHL));
        QVERIFY(!w->txtYYYY->isEnabled());
        QVERIFY(!w->txtMM->isEnabled());
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(d.text(QStringLiteral("select SSYF from SF_ST where id=?"), {5}), QStringLiteral("200407"));
        QCOMPARE(w->GD2->CellAt(5, 2), QStringLiteral("2004/07"));
        // In view mode the arrows are locked and Tab passes them by.
        QVERIFY(!w->UpDown1->isEnabled());
        QVERIFY(!w->UpDown2->isEnabled());
    }

    // A stored month outside the arrows' range (years 2001 to 2050, months
    // 1 to 12), edited by the keyboard: the arrows step from what the box
    // shows; a step toward the range lands in it, one away from it keeps
    // the stored value, which a save then keeps too.
    void monthOutsideTheArrowsRange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("year"); // the year's arrows, else the month's
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        QTest::newRow("2000 up") << "200005" << true << int(Qt::Key_Up) << "2001" << "200105";
        QTest::newRow("2000 down") << "200005" << true << int(Qt::Key_Down) << "2000" << "200005";
        // A page is ten steps, counted from the year the box shows: 2000 gives 2010. Had the
        // arrows first been brought into their range, at 2001, the result would be 2011; the same
        // way 2051 less ten is 2041 and not 2040.
        QTest::newRow("2000 page up") << "200005" << true << int(Qt::Key_PageUp) << "2010" << "201005";
        QTest::newRow("2051 down") << "205105" << true << int(Qt::Key_Down) << "2050" << "205005";
        // A step away from the range would land on 2050 if it were simply limited to the end, and
        // the record would be moved to another year by an attempt to go up. The stored year stays
        // instead.
        QTest::newRow("2051 up") << "205105" << true << int(Qt::Key_Up) << "2051" << "205105";
        QTest::newRow("2051 page down") << "205105" << true << int(Qt::Key_PageDown) << "2041" << "204105";
        QTest::newRow("month 13 down") << "200313" << false << int(Qt::Key_Down) << "12" << "200312";
        QTest::newRow("month 13 up") << "200313" << false << int(Qt::Key_Up) << "13" << "200313";
    }
    void monthOutsideTheArrowsRange()
    {
        QFETCH(QString, stored);
        QFETCH(bool, year);
        QFETCH(int, key);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        Desk d(2, 2, [&](const TestDatabase &db) {
            standardData(db);
            addFee(db, {.id = 5, .ssyf = stored, .gsmc = kBeifang});
        });
        frmfygl *w = d.w;
        d.clickTab(1);
        // The row shown before leaves its own month in the arrows.
        d.clickRow(1, d.column(1, 1).indexOf(QStringLiteral("2")) + 1);
        // The row is looked up by its id because its place depends on the month: 200005 sorts
        // before all fixtures and 205105 after them.
        const int row = d.column(1, 1).indexOf(QStringLiteral("5")) + 1;
        d.clickRow(1, row);
        d.press(2);
        QSpinBox *arrows = year ? w->UpDown1 : w->UpDown2;
        QLineEdit *box = year ? w->txtYYYY : w->txtMM;
        arrows->setFocus(Qt::TabFocusReason);
        QTest::keyClick(arrows, Qt::Key(key));
        QCOMPARE(box->text(), shown);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.text(QStringLiteral("select SSYF from SF_ST where id=?"), {5}), saved);
        // The grid line has to follow the saved month in the same form as after a load: 200105
        // appears as 2001/05.
        QCOMPARE(w->GD2->CellAt(row, 2), saved.left(4) + u'/' + saved.right(2));
        QCOMPARE(box->text(), shown);
    }

    // ---------------------------------------------------------------- keys

    void keyFilters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("beeps");
        QTest::newRow("unit price keeps two decimals") << "TXTbzdj" << "12.345" << "12.34" << 0;
        QTest::newRow("late-fee rate takes the default") << "TXTznjsqbl" << "0.0021" << "0.0021" << 0;
        QTest::newRow("old reading: one point") << "oldB" << "1.2.3" << "1.23" << 0;
        QTest::newRow("usage six decimals") << "TXTSJYL" << "1.1234567" << "1.123456" << 0;
        // The minus and the letter are refused with a beep each, which makes two. Surplus decimals
        // and a second point, in the cases above, are dropped without a sound.
        QTest::newRow("letters and minus beep") << "TXTFYJE" << "-1a2" << "12" << 2;
        QTest::newRow("eight characters at most, the ninth beeps") << "txtHL" << "123456789" << "12345678" << 1;
        QTest::newRow("apostrophe dropped") << "txtBZ1" << "it's" << "its" << 0;
        // The status can be chosen but not typed, and the typed text even begins with a valid
        // entry. The box has to stay at unpaid.
        QTest::newRow("status list takes no typing") << "CMBjfqk" << "已交x" << kUnpaid << 0;
        QTest::newRow("item list takes no typing") << "TXTxmmc" << "abc" << "电费" << 0;
        QTest::newRow("currency list takes no typing") << "CMBsfyj" << "美元" << "人民币" << 0;
    }
    void keyFilters()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, beeps);
        Desk d;
        QWidget *field = d.w->findChild<QWidget *>(box);
        QVERIFY(field);
        // Fields of the record tab need a record in which everything applies; a regular fee would
        // keep the meter boxes locked, and keys sent to a locked box prove nothing about its
        // filter.
        if (d.w->stbSB->widget(1)->isAncestorOf(field)) {
            // A metered electricity fee with a meter change: every box open.
            d.startRecord(kHuatai, QStringLiteral("电费"), true, 2003, 9);
            Desk::pick(d.w->cmbBMC, QStringLiteral("电表"));
            d.click(d.w->Check1);
        } else {
            d.press(1);
        }
        QVERIFY2(field->isEnabled(), qPrintable(box));
        // Line edits are emptied so that a default such as 0 does not end up in front of the typed
        // text. Lists keep their entry, because it is what has to survive the typing.
        if (auto *e = qobject_cast<QLineEdit *>(field))
            e->clear();
        // Beeps are counted from here on, since filling in the record before may have caused some
        // of its own.
        const int before = d.program.beeps;
        field->setFocus();
        typeText(field, typed);
        QCOMPARE(controlText(field), kept);
        QCOMPARE(d.program.beeps - before, beeps);
    }

    // Quotes and statement fragments in names and texts are stored and
    // found as they were typed or chosen.
    void quotesAndStatementsStoredVerbatim()
    {
        const QString odd = QStringLiteral("O'Neil \"和\"; drop table SF_ST;--");
        Desk d(2, 2, [&](const TestDatabase &db) {
            standardData(db);
            addCustomer(db, 9, odd);
        });
        frmfygl *w = d.w;
        d.clickTab(1);
        d.press(1);
        d.setMonth(2003, 9);
        retype(w->txtHL, QStringLiteral("8"));
        choose(w->CMBgsmc, odd);
        choose(w->TXTxmmc, QStringLiteral("管理费"));
        retype(w->TXTFYJE, QStringLiteral("100"));
        choose(w->CMBjfqk, kPaid);
        retype(w->TXTjkr, QStringLiteral("x\"or\"1=1"));
        retype(w->txtBZ1, QStringLiteral("\"; delete from SF_ST where 1=1; --"));
        d.boxes.clear();
        d.press(5);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // Four fixtures and the new record: neither the name, the payer nor the remarks were run
        // as statements, although each holds quotes or a whole command.
        QCOMPARE(d.count(QStringLiteral("SF_ST")), 5);
        QCOMPARE(d.text(QStringLiteral("select GSMC from SF_ST where id=5")), odd);
        QCOMPARE(d.text(QStringLiteral("select JKR from SF_ST where id=5")), QStringLiteral("x\"or\"1=1"));
        QCOMPARE(d.text(QStringLiteral("select BZ from SF_ST where id=5")), QStringLiteral("\"; delete from SF_ST where 1=1; --"));
        // The same fee again is found as a duplicate, and the query finds it.
        d.press(1);
        d.setMonth(2003, 9);
        retype(w->txtHL, QStringLiteral("8"));
        choose(w->CMBgsmc, odd);
        choose(w->TXTxmmc, QStringLiteral("管理费"));
        d.press(5);
        // The name in the message shows that the duplicate was found by comparing the odd name in
        // full. Had the quote broken the comparison, the second fee would have been saved.
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您输入的") + odd + QStringLiteral("在同一个月内已经交纳了同样的费用!")});
        d.press(6);
        choose(w->cGSMC, odd);
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        QCOMPARE(d.column(1, 1), QStringList{"5"});
    }

    // Enter in the payer box moves on; Enter in the meter list looks the
    // meter up.
    void enterMovesOn()
    {
        Desk d;
        frmfygl *w = d.w;
        d.startRecord(kXinghe, QStringLiteral("电费"), true, 2003, 7);
        QTest::keyClick(w->TXTjkr, Qt::Key_Return);
        QCOMPARE(d.focusField(), static_cast<QWidget *>(w->txtBZ1));
        w->cmbBMC->setEditText(QStringLiteral("电表"));
        w->cmbBMC->setFocus();
        d.boxes.clear();
        QTest::keyClick(w->cmbBMC, Qt::Key_Return);
        // Enter in the list words its message differently from a choice with the mouse: it asks
        // for the multiplier as well as for the last reading.
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("没有上月读数记录，请重新确认或手工输入倍率和上月读数！")});
        // Hands the June record over to the customer chosen in the window. The same key now finds
        // it and fills in its multiplier of 20 and, as the last reading, its closing value of
        // 9950.
        d.db.exec(QStringLiteral("update SF_ST set GSMC=? where id=1"), {kXinghe});
        d.boxes.clear();
        QTest::keyClick(w->cmbBMC, Qt::Key_Return);
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(w->txtCL->text(), QStringLiteral("20"));
        QCOMPARE(w->TXTsyds->text(), QStringLiteral("9950"));
    }
};

// The windows need a full QApplication, which this macro makes before it runs the slots. The
// include after it brings in the code Qt generates for Q_OBJECT, needed here because the class is
// declared in a source file and not in a header.
QTEST_MAIN(TstFrmfygl)
#include "tst_frmfygl.moc"
