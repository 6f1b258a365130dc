// The fee print dialog against both databases: the conditions it gathers
// and the fee lines they select, the payment and dunning notice and the
// payment summary read back from their PDFs, the fee lists laid out on a
// report control reached only by member name and printed or exported, and
// the batch notices' window.

#include "feeprint/feelists.h"
#include "feeprint/frmfydy.h"
#include "feeprint/listsets.h"
#include "feeprint/noticereport.h"
#include "fees/frmfygl.h"
#include "shell/frmMainten.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/com.h"
#include "platform/program.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace pelora;
using feeprint::Criteria;
using feeprint::PrintKind;
using platform::com::Dispatch;
using testsupport::MsgBoxRecorder;
using testsupport::TestDatabase;

namespace {

// Qt Test cases that work the fee print dialog as a user would and compare what comes out: message
// boxes, PDF text, control properties and grid cells. Seeded rows pass through the dialog's
// conditions into the feeprint queries, and the record sets then go to paper, to the report
// control or to the notice window. Data is seeded first, the main connection opened next, and the
// dialog created last. Answers to message boxes and inspections of modal windows must be queued
// before the click that needs them. Expected totals are sums of the seeded amounts, so a changed
// seed row shifts figures in several cases.
const QString kHuaxin = QStringLiteral("华信");
const QString kHuaxinTech = QStringLiteral("华信科技有限公司");
const QString kXinghe = QStringLiteral("星河贸易");

// Dates are counted from the day of the run, so a deadline of day(-3) is overdue and day(5) still
// open whenever the tests run. The format is the one stored in JFXQ and also the one searched for
// in the printed notices.
QString day(int fromToday)
{
    return QDate::currentDate().addDays(fromToday).toString(QStringLiteral("yyyy-MM-dd"));
}

// One fee row in short form. The defaults describe an unpaid, unmetered fee due in five days,
// which is what a payment notice selects, so a case spells out just the values that matter to it.
struct Fee {
    QString customer;
    QString month;
    QString item;
    // A variant so that the amount can be null, as for the seeded 水费 line. Amounts given as text
    // come back without trailing zeros: "100.10" is expected as 100.1 on paper.
    QVariant amount;
    QString status = QStringLiteral("未交");
    QString deadline = day(5);
    // Decides the fee type, the meter name and the three reading columns together in addFee, so a
    // row cannot be half metered.
    bool metered = false;
    QVariant lateFee = 0;
    // -999 is what addFee also stores in the reading columns of an unmetered fee. The printed
    // notice must leave such cells blank, and noticeAndSummaryOnPaper checks that the number never
    // reaches the page.
    QVariant multiplier = -999;
    QVariant rate = 1;
};

// Inserts one SF_ST row. The 15 values are bound by position, so their order must follow the
// column list in the statement. A metered fee gets fixed readings, 1200 and 1350.5 with a usage of
// 150.5, which the notice and list cases look for literally.
void addFee(const TestDatabase &db, int id, const Fee &f)
{
    db.exec(QStringLiteral("insert into SF_ST (ID,SSYF,fylx,GSMC,XMmc,bmc,SYDS,BYDS,sjyl,FYJE,ZNJ,cl,hl,JFQK,JFXQ) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, f.month, f.metered ? QStringLiteral("走表类费用") : QStringLiteral("常规类费用"), f.customer, f.item,
             f.metered ? QStringLiteral("电表") : QString(), f.metered ? 1200 : -999, f.metered ? 1350.5 : -999,
             f.metered ? 150.5 : -999, f.amount, f.lateFee, f.multiplier, f.rate, f.status, f.deadline});
}

// The records most cases read: two customers whose names hold one another,
// a third, paid and unpaid fees, deadlines on either side of today.
void seed(const TestDatabase &db)
{
    // One counter serves both tables: the customers take 1 to 3 and the fees 4 to 11. Cases that
    // add rows of their own start at 100 or 200 to stay clear of these.
    int id = 0;
    for (const QString &name : {kHuaxin, kHuaxinTech, kXinghe})
        db.exec(QStringLiteral("insert into kg_kh (id, zwmc) values (?, ?)"), {++id, name});
    // Just two items have a unit price, one in dollars and one in yuan, so both currency signs are
    // covered. 水费 and 清洁费 have no row here, which gives lookups and the notice their case of an
    // unknown item.
    db.exec(QStringLiteral("insert into SF_SX (ID,XMMC,BZDJ,DJFS) values (1,'管理费',12.5,'美元'),(2,'电费',0.8,'人民币')"));
    // The eight rows add up to 560.3, and those whose customer name contains 华信 to 450.3. For 华信
    // itself in 200304 the unpaid lines make 130.3, or 100.3 without the overdue 30. These figures
    // recur as expected totals, so any change here has to be carried through the cases below.
    const QList<Fee> fees{
        {kHuaxin, "200304", "管理费", QStringLiteral("100.10")},
        {kHuaxin, "200304", "电费", QStringLiteral("0.20"), "未交", day(5), true, 0, 2},
        {kHuaxin, "200304", "水费", QVariant(), "未交", day(0)},
        {kHuaxin, "200304", "清洁费", QStringLiteral("30"), "未交", day(-3)},
        {kHuaxinTech, "200304", "管理费", QStringLiteral("200"), "未交", day(2)},
        {kHuaxinTech, "200303", "管理费", QStringLiteral("120"), "已交", day(-40), false, QStringLiteral("3.5")},
        {kXinghe, "200302", "管理费", QStringLiteral("50"), "未交", day(-60)},
        {kXinghe, "200305", "管理费", QStringLiteral("60"), "未交", day(20)},
    };
    for (const Fee &f : fees)
        addFee(db, ++id, f);
}

// Counts print jobs by their files, whereas Desk::pages gives the text page by page: a summary of
// 33 lines is one file with two pages. Zero is the proof that nothing was printed.
int pdfCount(const QString &folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
}

// "customer item" of every row of a fee-line set, in its order.
QStringList lineKeys(const platform::ado::RecordsetPtr &rs)
{
    QStringList keys;
    for (int r = 0; r < rs->rowCount(); ++r)
        keys << rs->cell(r, 0).toString().trimmed() + QLatin1Char(' ') + rs->cell(r, 1).toString().trimmed()
                    + QLatin1Char(' ') + rs->cell(r, 3).toString().trimmed();
    return keys;
}

// What a dialog case needs: seeded database, recorded message boxes, a folder that receives the
// PDFs, and the dialog itself. Members are destroyed in reverse order, so the dialog goes first,
// while the database and the recorder still exist.
struct Desk {
    TestDatabase db;
    MsgBoxRecorder boxes;
    testsupport::PdfFolder pdf;
    // Bound to a directory inside pdf, so it has to stay declared after it.
    QTemporaryDir &out = pdf.dir;
    // Created in the constructor body and not in its initialiser, because the database must be
    // seeded and the main connection open before the dialog is built: its customer box is filled
    // from the seeded customers.
    std::unique_ptr<frmfydy> w;

    Desk()
    {
        seed(db);
        db.openMain();
        // The templates the build puts beside the program.
        platform::setProgramFolder(QCoreApplication::applicationDirPath());
        w = std::make_unique<frmfydy>();
        w->show();
    }
    // The program folder outlives the dialog, so it is put back here for the next case.
    // missingTemplate, which points it at an empty directory, relies on this as well.
    ~Desk() { platform::setProgramFolder(QString()); }

    void choose(QRadioButton *option) { QTest::mouseClick(option, Qt::LeftButton); }
    // setValue also works on a disabled spinner. That lets printKinds set months while the month
    // box is unticked and then check that the conditions ignore them.
    void firstMonth(int year, int month)
    {
        w->UpDown3->setValue(year);
        w->UpDown4->setValue(month);
    }
    void lastMonth(int year, int month)
    {
        w->UpDown5->setValue(year);
        w->UpDown6->setValue(month);
    }
    // Sets the text without key events, so typing is not exercised here; keysAndNames types into
    // the box and hostileConditions pastes into it.
    void customer(const QString &name) { w->cGSMC->setEditText(name); }
    QStringList pages() const { return pdf.pages(); }
};

// Answers the modal window the next event turn opens: `inspect` runs while
// it is shown, then it is closed. The answer is dropped with the returned
// guard, so a window that never opened leaves nothing waiting behind.
[[nodiscard]] std::unique_ptr<QObject> whenModal(const std::function<void(QWidget *)> &inspect)
{
    auto guard = std::make_unique<QObject>();
    // The guard is the timer's context object: destroying it cancels a shot that has not fired.
    // Dropping the return value at once would therefore mean that the window is never answered and
    // the click never returns.
    QTimer::singleShot(0, guard.get(), [inspect] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal) {
            inspect(modal);
            // Closing the window ends its event loop and lets the blocked click in the test carry
            // on.
            modal->close();
        }
    });
    return guard;
}

} // namespace

// The cases do not build on one another: each sets up its own database and windows. Shared process
// state, such as the environment and the program folder, has to be restored by whoever changes it.
class TstFrmfydy : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        // Redirects the user configuration to a temporary directory, so a run neither reads nor
        // changes the settings of the person running it. It has to happen before any window is
        // created.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // The list cases create the report control by its programmatic id, which works once the
        // library is registered. listWithoutTheLibrary covers the opposite state by pointing the
        // registry elsewhere.
        QVERIFY(testsupport::registerReportLibrary());
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }

    // The fee window's print button opens the dialog in its first state.
    void opensFromTheFeeWindow()
    {
        // The seed function is handed over as the prepare step, so the fee window and the dialog
        // it opens see the same rows as the Desk cases.
        testsupport::WindowDesk<frmfygl> desk({.item = QStringLiteral("sfgl"), .user = kAdminUser, .levels = {}, .prepare = seed});
        frmfygl *fees = desk.w;
        QVERIFY(fees);
        fees->stbSB->setTab(1);
        testsupport::pressButton(fees->Toolbar1, 8);
        auto *w = fees->findChild<frmfydy *>();
        // The dialog is found as a child of the fee window and yet must be a window of its own,
        // which is why both findChild and isWindow are checked.
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->isWindow());
        QCOMPARE(w->windowTitle(), QStringLiteral("收费管理打印"));
        QVERIFY(w->Option1->isChecked());
        QVERIFY(w->cGSMC->currentText().isEmpty());
        // One entry for each seeded customer, while the text itself stays empty: no customer is
        // preselected.
        QCOMPARE(w->cGSMC->count(), 3);
        QCOMPARE(w->cJFQK->currentText(), QStringLiteral("未交"));
        QVERIFY(!w->cJFQK->isEnabled());
        QVERIFY(w->chkssyf->isChecked() && !w->chkssyf->isEnabled());
        QVERIFY(w->fYYYY->isVisible() && !w->tYYYY->isVisible() && !w->lb0->isVisible());
        // A second press shows the same dialog.
        testsupport::pressButton(fees->Toolbar1, 8);
        QCOMPARE(fees->findChildren<frmfydy *>().size(), 1);
        QVERIFY(desk.boxes.calls.isEmpty());
    }

    // Each print kind sets its fields, and the print button hands on what
    // they then hold.
    void printKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("statusOpen");
        QTest::addColumn<bool>("monthTicked");
        QTest::addColumn<bool>("lastMonthShown");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("payment notice") << 0 << "未交" << false << true << false
                                        << QStringList{"华信", "未交", "200305", "200307"};
        QTest::newRow("payment summary") << 1 << "" << true << false << true
                                         << QStringList{"cancel", "cancel", "cancel", "cancel"};
        QTest::newRow("dunning notice") << 2 << "未交" << false << true << false
                                        << QStringList{"华信", "未交", "200305", "200307"};
    }
    // Checks the state a print kind leaves in the fields, then the Criteria built from them. The
    // notice rows expect 200307 as last month even though that field is hidden, so code that
    // handles a notice has to go by the first month.
    void printKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, status);
        QFETCH(bool, statusOpen);
        QFETCH(bool, monthTicked);
        QFETCH(bool, lastMonthShown);
        QFETCH(QStringList, arguments);
        Desk d;
        // Start from another kind with text typed, so the switch sets all.
        d.choose(kind == 1 ? d.w->Option3 : d.w->Option2);
        d.w->cJFQK->setEditText(QStringLiteral("已交"));
        // The kind number is the index into this list and also the value of PrintKind, so the
        // order of the options matters.
        d.choose(QList<QRadioButton *>{d.w->Option1, d.w->Option2, d.w->Option3}[kind]);
        QVERIFY(d.w->cGSMC->currentText().isEmpty());
        QCOMPARE(d.w->cJFQK->currentText(), status);
        QCOMPARE(d.w->cJFQK->isEnabled(), statusOpen);
        QCOMPARE(d.w->chkssyf->isChecked(), monthTicked);
        QCOMPARE(d.w->tYYYY->isVisible(), lastMonthShown);
        QCOMPARE(d.w->UpDown3->isEnabled(), monthTicked);
        d.customer(kind == 1 ? QString() : kHuaxin);
        d.firstMonth(2003, 5);
        d.lastMonth(2003, 7);
        // The field shows a bare 5 while the criterion is 200305: the zero is added when the
        // conditions are built, which keeps months comparable as text.
        QCOMPARE(d.w->fMM->text(), QStringLiteral("5"));
        const Criteria c = d.w->conditions();
        QCOMPARE((QStringList{c.customer, c.status, c.firstMonth, c.lastMonth}), arguments);
    }

    // The customer box drops the apostrophe; the status box keeps it, and
    // every field has a name.
    void keysAndNames()
    {
        Desk d;
        QTest::keyClicks(d.w->cGSMC, QStringLiteral("Sun's"));
        QCOMPARE(d.w->cGSMC->currentText(), QStringLiteral("Suns"));
        d.choose(d.w->Option2);
        QTest::keyClicks(d.w->cJFQK, QStringLiteral("it's"));
        QCOMPARE(d.w->conditions().status, QStringLiteral("it's"));
        QCOMPARE(d.w->txtbh->maxLength(), 8);
        // Walks all line edits and spin boxes. The editor inside a spin box, recognised by the
        // object name Qt gives it, is skipped because the spin box carries the name. An editor
        // inside a combo box may be unnamed here; the one of the customer box is checked
        // separately afterwards.
        for (QWidget *field : d.w->findChildren<QWidget *>())
            if (qobject_cast<QLineEdit *>(field) || qobject_cast<QSpinBox *>(field))
                if (field->objectName() != QLatin1String("qt_spinbox_lineedit"))
                    QVERIFY2(!field->accessibleName().isEmpty() || field->parentWidget()->inherits("QComboBox"),
                             qPrintable(field->objectName()));
        QCOMPARE(d.w->cGSMC->lineEdit()->accessibleName(), QStringLiteral("业主名称"));
    }

    // Keyboard alone: the arrow keys choose the print kind, Space ticks the
    // month box, Tab walks the fields the kind leaves open, the spinners
    // included, whose arrow keys set the months; Esc closes.
    void keyboard_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<QString>("months");
        QTest::newRow("payment notice")
            << 0 << QStringList{"cGSMC", "txtbh", "UpDown3", "UpDown4", "cmdok", "cmdbatch", "cmdcancel"} << "200205 200205";
        QTest::newRow("payment summary, month box ticked")
            << 1
            << QStringList{"cGSMC",   "cJFQK",   "txtbh", "chkssyf", "UpDown3",  "UpDown4",
                           "UpDown5", "UpDown6", "cmdok", "cmdlist", "cmdcancel"}
            << "200205 200202";
        QTest::newRow("dunning notice")
            << 2 << QStringList{"cGSMC", "txtbh", "UpDown3", "UpDown4", "cmdok", "cmdlist", "cmdbatch", "cmdcancel"}
            << "200205 200205";
    }
    void keyboard()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, chain);
        QFETCH(QString, months);
        Desk d;
        d.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
        d.w->Option1->setFocus();
        // The focused widget is fetched anew for each key, because the arrow moves both the choice
        // and the focus to the next option.
        for (int i = 0; i < kind; ++i)
            QTest::keyClick(d.w->focusWidget(), Qt::Key_Right);
        QCOMPARE(d.w->printKind(), PrintKind(kind));
        // The summary starts with its month box unticked. Ticking it enables the four month
        // spinners, without which the expected chain would lack UpDown3 to UpDown6.
        if (kind == 1) {
            d.w->chkssyf->setFocus();
            QTest::keyClick(d.w->chkssyf, Qt::Key_Space);
            QVERIFY(d.w->chkssyf->isChecked());
            QVERIFY(d.w->UpDown5->isEnabled());
        }
        d.w->cGSMC->setFocus();
        // The walk begins on the customer box and presses Tab one time fewer than the chain has
        // entries, recording where the focus lands each time.
        QStringList walked{d.w->focusWidget()->objectName()};
        for (int i = 1; i < chain.size(); ++i) {
            QTest::keyClick(d.w->focusWidget(), Qt::Key_Tab);
            walked << d.w->focusWidget()->objectName();
        }
        QCOMPARE(walked, chain);
        // Enter in the customer box moves on and prints nothing.
        d.w->cGSMC->setFocus();
        QTest::keyClick(d.w->cGSMC, Qt::Key_Return);
        QCOMPARE(d.w->focusWidget()->objectName(), chain[1]);
        QVERIFY(d.boxes.calls.isEmpty());
        // Sets the focus directly, since the Tab walk has already shown that the spinners can be
        // reached, and then counts arrow presses.
        const auto press = [&](QSpinBox *spinner, Qt::Key key, int times) {
            spinner->setFocus();
            for (int i = 0; i < times; ++i)
                QTest::keyClick(spinner, key);
        };
        // The expected months follow from a start at 2003 and 4: one year down and one month up
        // gives 200205, and for the summary one year down and two months down gives 200202.
        press(d.w->UpDown3, Qt::Key_Down, 1);
        press(d.w->UpDown4, Qt::Key_Up, 1);
        if (kind == 1) {
            press(d.w->UpDown5, Qt::Key_Down, 1);
            press(d.w->UpDown6, Qt::Key_Down, 2);
        }
        // Compares the text fields and not the spinners, so it also shows that the spinners write
        // into them: "2002" followed by "5".
        QCOMPARE(d.w->fYYYY->text() + d.w->fMM->text(), QStringLiteral("20025"));
        Criteria c = d.w->conditions();
        if (kind != 1)
            c.lastMonth = c.firstMonth; // the notices cover the first month alone
        QCOMPARE(c.firstMonth + u' ' + c.lastMonth, months);
        QTest::keyClick(d.w.get(), Qt::Key_Escape);
        QVERIFY(!d.w->isVisible());
    }

    // A screen reader names every field and command of the dialog and of
    // the batch notices' window, and reads the notice page it shows.
    void screenReaderNames()
    {
        Desk d;
        // The summary with its month box ticked shows the most condition fields, both month ranges
        // included, so the loop below meets them all.
        d.choose(d.w->Option2);
        d.w->chkssyf->click();
        feeprint::NoticeReport notices;
        notices.show();
        for (QWidget *window : {static_cast<QWidget *>(d.w.get()), static_cast<QWidget *>(&notices)}) {
            int named = 0;
            for (QWidget *w : window->findChildren<QWidget *>()) {
                // The editor of a spin box is left out because the spin box itself is checked.
                // Whatever is hidden relative to its window is skipped next, as a screen reader
                // does not come across it.
                const bool field = (qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                                   || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                                   || qobject_cast<QAbstractButton *>(w);
                if (!field || !w->isVisibleTo(window))
                    continue;
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
                QVERIFY(iface);
                QString name = iface->text(QAccessible::Name);
                if (iface->role() == QAccessible::ComboBox) {
                    name.clear(); // a list's name is its text here: it goes by its label
                    for (const auto &[label, relation] : iface->relations(QAccessible::Label))
                        name += label->text(QAccessible::Name);
                }
                QVERIFY2(!name.trimmed().isEmpty(), qPrintable(window->objectName() + u'.' + w->objectName()));
                ++named;
            }
            // Guards against a loop that found nothing to check and would pass without having
            // tested anything.
            QVERIFY(named > 5);
        }
    }

    // Hostile customer texts, typed or pasted: they select by value, the
    // wildcards keeping their meaning only where names are matched by
    // containment; what matches nothing says so and prints nothing.
    void hostileConditions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("printed"); // empty: nothing printed
        const QString none;
        // The sum of all seeded amounts, 100.1 + 0.2 + 30 + 200 + 120 + 50 + 60. Finding it on the
        // page proves that the wildcard selected every record.
        const QString everything = QStringLiteral("合计金额(￥)：560.3");
        const QString longName = QString(300, u'华');
        const QString emoji = QStringLiteral("华信\U0001F600");
        QTest::newRow("notice: percent") << 0 << "%" << none;
        QTest::newRow("notice: underscore") << 0 << "华_" << none;
        QTest::newRow("notice: quote and backslash") << 0 << "华信'\\" << none;
        QTest::newRow("notice: emoji") << 0 << emoji << none;
        QTest::newRow("notice: very long") << 0 << longName << none;
        QTest::newRow("summary: percent matches every name") << 1 << "%" << everything;
        QTest::newRow("summary: underscore matches every name") << 1 << "_" << everything;
        QTest::newRow("summary: quote and backslash") << 1 << "华信'\\" << none;
        QTest::newRow("summary: emoji") << 1 << emoji << none;
        QTest::newRow("summary: very long") << 1 << longName << none;
    }
    // A notice compares the name as a whole, so "%" finds no customer of that name. The summary
    // matches by containment, where "%" and "_" act as wildcards and hit all three customers.
    void hostileConditions()
    {
        QFETCH(int, kind);
        QFETCH(QString, customer);
        QFETCH(QString, printed);
        Desk d;
        if (kind == 1)
            d.choose(d.w->Option2);
        // Matters for the notices. In the summary the month box stays unticked, so all months are
        // included and the total is that of the whole seed.
        d.firstMonth(2003, 4);
        // Pasted: the key filter does not see it.
        QApplication::clipboard()->setText(customer);
        d.w->cGSMC->setFocus();
        QTest::keyClick(d.w->cGSMC, Qt::Key_V, Qt::ControlModifier);
        // The apostrophe is dropped, pasted as typed.
        customer.remove(u'\'');
        QCOMPARE(d.w->cGSMC->currentText(), customer);
        // The same answer serves either box, the question before printing or the message that
        // there are no records. Which of them came up is decided by the recorded text.
        d.boxes.answer(platform::vbOK);
        QTest::mouseClick(d.w->cmdok, Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), QStringList{printed.isEmpty() ? QStringLiteral("没有符合条件的记录！")
                                                                : QStringLiteral("您确定要打印吗")});
        QCOMPARE(pdfCount(d.out.path()), printed.isEmpty() ? 0 : 1);
        if (!printed.isEmpty())
            QVERIFY2(d.pages().join(u' ').contains(printed), qPrintable(d.pages().join(u' ')));
        // The text must survive the run unchanged, so that the user can correct it in place.
        QCOMPARE(d.w->cGSMC->currentText(), customer);
    }

    // A template that cannot be read ends the notice with its message and
    // nothing printed.
    void missingTemplate()
    {
        Desk d;
        QTemporaryDir empty;
        // Overrides the folder set by Desk, whose destructor resets it.
        platform::setProgramFolder(empty.path());
        d.customer(kHuaxin);
        d.firstMonth(2003, 4);
        d.boxes.answer(platform::vbOK);
        QTest::mouseClick(d.w->cmdok, Qt::LeftButton);
        // Two boxes: the print question, answered with OK, and then the message naming the
        // template. The template is thus read after the question, and its failure has to end the
        // run before a PDF is started.
        QCOMPARE(d.boxes.calls.size(), 2);
        QVERIFY2(d.boxes.last().contains(QStringLiteral("JFTZ.vts")), qPrintable(d.boxes.last()));
        QCOMPARE(d.boxes.calls.last().icon(), int(platform::vbInformation));
        QCOMPARE(pdfCount(d.out.path()), 0);
        QVERIFY(d.w->isVisible());
        QCOMPARE(d.w->cGSMC->currentText(), kHuaxin);
    }

    // The conditions select the fee lines: the customer by containment, the
    // status, the months, and the deadline by print kind.
    void feeLines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("criteria");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("total");
        const QStringList huaxin{"华信 200304 管理费", "华信 200304 电费", "华信 200304 水费"};
        QTest::newRow("notice: deadline today or later")
            << 0 << QStringList{"华信", "未交", "200304", "200304"} << false
            << QStringList{"华信 200304 管理费", "华信 200304 电费", "华信 200304 水费", "华信科技有限公司 200304 管理费"}
            << "330.3";
        QTest::newRow("notice by the exact customer")
            << 0 << QStringList{"华信", "未交", "200304", "200304"} << true << huaxin << "130.3";
        QTest::newRow("dunning: deadline passed") << 2 << QStringList{"华信", "未交", "200304", "200304"} << true
                                                  << QStringList{"华信 200304 清洁费"} << "130.3";
        QTest::newRow("summary: every record")
            << 1 << QStringList{"cancel", "cancel", "cancel", "cancel"} << false
            << QStringList{"华信 200304 管理费", "华信 200304 电费", "华信 200304 水费", "华信 200304 清洁费",
                           "华信科技有限公司 200303 管理费", "华信科技有限公司 200304 管理费", "星河贸易 200302 管理费",
                           "星河贸易 200305 管理费"}
            << "560.3";
        QTest::newRow("summary: months Feb to Apr, paid")
            << 1 << QStringList{"cancel", "已交", "200302", "200304"} << false
            << QStringList{"华信科技有限公司 200303 管理费"} << "120";
        QTest::newRow("summary: months Feb to Apr of one customer")
            << 1 << QStringList{"星河", "cancel", "200302", "200304"} << false << QStringList{"星河贸易 200302 管理费"}
            << "50";
        // The first month is later than the last. The result is an empty set and a total of "0",
        // not an error and not an empty text.
        QTest::newRow("summary: an empty month range")
            << 1 << QStringList{"cancel", "cancel", "200305", "200302"} << false << QStringList{} << "0";
        QTest::newRow("no record") << 1 << QStringList{"无此客户", "cancel", "cancel", "cancel"} << false << QStringList{}
                                   << "0";
        QTest::newRow("an apostrophe is plain text")
            << 1 << QStringList{"cancel", "未'交", "cancel", "cancel"} << false << QStringList{} << "0";
    }
    void feeLines()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, criteria);
        QFETCH(bool, exact);
        QFETCH(QStringList, lines);
        QFETCH(QString, total);
        TestDatabase db;
        seed(db);
        db.openMain();
        // The list follows the member order of Criteria: customer, status, first month, last
        // month.
        const Criteria c{criteria[0], criteria[1], criteria[2], criteria[3]};
        const auto match = exact ? feeprint::CustomerMatch::Exact : feeprint::CustomerMatch::Contains;
        const platform::ado::RecordsetPtr rs = feeprint::Sfymx(PrintKind(kind), c, match);
        // The paper forms and list builders read this set by column position, so the number of
        // columns and the place of the deadline are part of the contract.
        QCOMPARE(rs->fieldCount(), 14);
        QCOMPARE(rs->fieldInfo(13).name.toUpper(), QStringLiteral("JFXQ"));
        QStringList got = lineKeys(rs);
        // The order is customer, then month; within a month the database's.
        QStringList sorted = got;
        // Sorts by the customer and month part alone. The sort must be stable: rows of the same
        // month then keep the order they arrived in, and the comparison fails just when customers
        // or months are out of order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return a.section(u' ', 0, 1) < b.section(u' ', 0, 1);
        });
        QCOMPARE(got, sorted);
        // With the order verified, both sides are sorted completely so that the content can be
        // compared whatever order the database gave within a month.
        std::sort(got.begin(), got.end());
        std::sort(lines.begin(), lines.end());
        QCOMPARE(got, lines);
        QCOMPARE(feeprint::SSum(c, match).toString(), total);
    }

    void lookups()
    {
        TestDatabase db;
        seed(db);
        db.openMain();
        // The sign depends on the stored currency, 美元 giving $ and 人民币 giving ￥. An item without a
        // price row yields a plain "0" with no sign.
        QCOMPARE(feeprint::GetBZDJ(QStringLiteral("管理费")), QStringLiteral("$12.5"));
        QCOMPARE(feeprint::GetBZDJ(QStringLiteral("电费")), QStringLiteral("￥0.8"));
        QCOMPARE(feeprint::GetBZDJ(QStringLiteral("水费")), QStringLiteral("0"));
        // 华信 has four fee rows in this month but appears once, so the names come back without
        // duplicates. A given name must match in full: 华 alone finds nobody, unlike the
        // containment used for the summary.
        QStringList all = feeprint::recGsmc(QStringLiteral("200304"), QString());
        std::sort(all.begin(), all.end());
        QCOMPARE(all, (QStringList{kHuaxin, kHuaxinTech}));
        QCOMPARE(feeprint::recGsmc(QStringLiteral("200304"), kHuaxin), QStringList{kHuaxin});
        QVERIFY(feeprint::recGsmc(QStringLiteral("200304"), QStringLiteral("华")).isEmpty());
        QStringList items = feeprint::GetXMMC();
        std::sort(items.begin(), items.end());
        QCOMPARE(items, (QStringList{"电费", "管理费"}));
        // The seed writes no late fee rate, and the lookup answers zero in that case instead of
        // failing.
        QVERIFY(feeprint::GetZNJBL().isZero());
        // The dunning list: its own column order, the deadline passed.
        const platform::ado::RecordsetPtr dunning =
            feeprint::CCum(PrintKind::DunningNotice, {kHuaxin, "未交", "200304", "200304"});
        QStringList columns;
        for (int c = 0; c < dunning->fieldCount(); ++c)
            columns << dunning->fieldInfo(c).name.toLower();
        QCOMPARE(columns, (QStringList{"gsmc", "ssyf", "xmmc", "bmc", "syds", "byds", "sjyl", "fyje", "jfxq", "jfqk",
                                       "hl", "fylx", "cl", "znj"}));
        QCOMPARE(dunning->rowCount(), 1);
        QCOMPARE(dunning->cell(0, 2).toString(), QStringLiteral("清洁费"));
        // Five rows: the four unpaid April lines of 华信 and the one of 华信科技有限公司. For this kind CCum
        // therefore applies no deadline, and it matches the name by containment, whereas the
        // dunning kind above kept the overdue line alone.
        QCOMPARE(feeprint::CCum(PrintKind::PaymentNotice, {kHuaxin, "未交", "200304", "200304"})->rowCount(), 5);
    }

    // The notice lists only its own customer's lines, with their total; the
    // summary keeps every name that holds the text.
    void noticeAndSummaryOnPaper()
    {
        Desk d;
        d.customer(kHuaxin);
        d.firstMonth(2003, 4);
        d.boxes.answer(platform::vbOK);
        QTest::mouseClick(d.w->cmdok, Qt::LeftButton);
        QCOMPARE(d.boxes.texts().join(u'|'), QStringLiteral("您确定要打印吗"));
        QCOMPARE(d.boxes.calls[0].title, QStringLiteral("收费管理打印"));
        QStringList pages = d.pages();
        QCOMPARE(pages.size(), 1);
        const QString notice = pages[0];
        QVERIFY2(notice.contains(QStringLiteral("交 款 通 知 单")), qPrintable(notice));
        QVERIFY(notice.contains(QStringLiteral("华信：")));
        QVERIFY(!notice.contains(kHuaxinTech));
        // Empty cells leave no trace in the extracted text, so an unmetered line reads item,
        // price, amount, rate and deadline in direct sequence.
        QVERIFY(notice.contains(QStringLiteral("管理费 $12.5 100.1 1 ") + day(5)));
        // A metered line: meter, readings, multiplier, yuan price, amount.
        QVERIFY(notice.contains(QStringLiteral("电费 电表 1200 1350.5 2 ￥0.8 0.2 1 ") + day(5)));
        // Empty amount, no unit price for an unknown item.
        QVERIFY(notice.contains(QStringLiteral("水费 0 1 ") + day(0)));
        QVERIFY(!notice.contains(QStringLiteral("清洁费")));
        QVERIFY(notice.contains(QStringLiteral("打印日期：") + day(0)));
        QVERIFY(notice.contains(QStringLiteral("200304")));
        // The total is that of the printed lines, 100.1 + 0.2 with the empty amount counting as
        // nothing. The overdue 30 is not listed and not in the sum, unlike in SSum.
        QVERIFY2(notice.contains(QStringLiteral("100.3")), qPrintable(notice));
        QVERIFY(!notice.contains(QStringLiteral("-999")));

        // The dunning notice of the same customer: only the overdue line.
        QDir(d.out.path()).removeRecursively();
        QDir().mkpath(d.out.path());
        d.choose(d.w->Option3);
        d.customer(kHuaxin);
        d.boxes.clear();
        d.boxes.answer(platform::vbOK);
        QTest::mouseClick(d.w->cmdok, Qt::LeftButton);
        pages = d.pages();
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("催 款 通 知 单")));
        QVERIFY(pages[0].contains(QStringLiteral("清洁费")));
        QVERIFY(!pages[0].contains(QStringLiteral("管理费")));

        // The summary of "华信": both customers, all months, one page.
        QDir(d.out.path()).removeRecursively();
        QDir().mkpath(d.out.path());
        d.choose(d.w->Option2);
        d.customer(kHuaxin);
        d.boxes.clear();
        d.boxes.answer(platform::vbOK);
        QTest::mouseClick(d.w->cmdok, Qt::LeftButton);
        pages = d.pages();
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("第：1 页")));
        QVERIFY(pages[0].contains(kHuaxinTech));
        QVERIFY(pages[0].contains(QStringLiteral("已交 120")));
        // No month is set, so the paid March fee counts too: 100.1 + 0.2 + 30 + 200 + 120.
        QVERIFY2(pages[0].contains(QStringLiteral("合计金额(￥)：450.3")), qPrintable(pages[0]));
    }

    // A meter name at its column's limit makes its row grow: the notice
    // still prints on one page, its heading label and seal line on it.
    void noticeWithAMeterNameAtItsLimit()
    {
        Desk d;
        const QString meter = QStringLiteral("一号楼东区配电总电表");
        // Checks the fixture itself: a shorter name would no longer reach the limit, and the case
        // would pass without testing the grown row.
        QCOMPARE(meter.size(), 10);
        // The row is changed after the dialog was opened. That works because the fee lines are
        // read when printing, not when the dialog is created.
        d.db.exec(QStringLiteral("update SF_ST set bmc=? where XMmc=? and GSMC=?"), {meter, QStringLiteral("电费"), kHuaxin});
        d.customer(kHuaxin);
        d.firstMonth(2003, 4);
        d.boxes.answer(platform::vbOK);
        QTest::mouseClick(d.w->cmdok, Qt::LeftButton);
        QCOMPARE(d.boxes.texts().join(u'|'), QStringLiteral("您确定要打印吗"));
        const QStringList pages = d.pages();
        QCOMPARE(pages.size(), 1);
        for (const QString &text : {meter, QStringLiteral("所属月份："), QStringLiteral("物业管理处（盖章）")})
            QVERIFY2(pages[0].contains(text), qPrintable(text + u'|' + pages[0]));
    }

    // Without a customer the notice goes to the first customer in name
    // order and lists that customer's lines only.
    void noticeWithoutCustomer()
    {
        // The customer box is left empty. Both 华信 and 华信科技有限公司 have open lines in this month, so a
        // notice that failed to narrow to one customer would show a total of 300.3.
        Desk d;
        d.firstMonth(2003, 4);
        d.boxes.answer(platform::vbOK);
        QTest::mouseClick(d.w->cmdok, Qt::LeftButton);
        const QStringList pages = d.pages();
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("华信：")));
        QVERIFY(!pages[0].contains(kHuaxinTech));
        // The total of its own lines; the other customer's 200 is not in it.
        QVERIFY2(pages[0].contains(QStringLiteral("合计(￥)： 100.3")), qPrintable(pages[0]));
    }

    // Where the report library is not registered, the list says so and the
    // dialog stays as it was.
    void listWithoutTheLibrary()
    {
        // The dialog exists before the registry is redirected, and the error still appears at the
        // click: the control is created when a list first needs it.
        Desk d;
        QTemporaryDir elsewhere;
        const QByteArray registry = qgetenv("PELORA_COM_REGISTRY");
        qputenv("PELORA_COM_REGISTRY", elsewhere.filePath(QStringLiteral("none.json")).toUtf8());
        d.choose(d.w->Option2);
        QTest::mouseClick(d.w->cmdlist, Qt::LeftButton);
        // Restored before the checks, because a failing check returns from the function at once
        // and would otherwise leave the following cases without the report library.
        qputenv("PELORA_COM_REGISTRY", registry);
        QCOMPARE(d.boxes.calls.size(), 1);
        QVERIFY2(d.boxes.last().contains(QStringLiteral("Vellium.Report")), qPrintable(d.boxes.last()));
        QCOMPARE(pdfCount(d.out.path()), 0);
        QVERIFY(d.w->isVisible());
    }

    // What stops a notice or the summary leaves nothing printed.
    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("pdfPages");
        const QString ask = QStringLiteral("您确定要打印吗");
        QTest::newRow("notice of 38 lines") << 0 << 38 << int(platform::vbOK) << QStringList{ask} << 1;
        QTest::newRow("notice of 39 lines") << 0 << 39 << 0 << QStringList{"本月所交费类超出本页！"} << 0;
        QTest::newRow("notice without records") << 0 << 0 << 0 << QStringList{"没有符合条件的记录！"} << 0;
        QTest::newRow("notice cancelled") << 0 << 3 << int(platform::vbCancel) << QStringList{ask} << 0;
        QTest::newRow("summary of 32") << 1 << 32 << int(platform::vbOK) << QStringList{ask} << 1;
        QTest::newRow("summary of 33") << 1 << 33 << int(platform::vbOK) << QStringList{ask} << 2;
        QTest::newRow("summary of 64") << 1 << 64 << int(platform::vbOK) << QStringList{ask} << 2;
        QTest::newRow("summary without records") << 1 << 0 << 0 << QStringList{"没有符合条件的记录！"} << 0;
    }
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(int, records);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(int, pdfPages);
        Desk d;
        // The rows are unpaid and due in five days, so a notice selects them all. Item numbers are
        // padded to two digits and the amounts are 0.5, 1.5, 2.5 and so on, which makes the last
        // line and the total predictable.
        for (int i = 0; i < records; ++i)
            addFee(d.db, 100 + i, {QStringLiteral("远航物流"), "200306", QStringLiteral("项目%1").arg(i, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("%1.5").arg(i)});
        d.choose(kind == 0 ? d.w->Option1 : d.w->Option2);
        d.customer(QStringLiteral("远航物流"));
        // Has an effect for the summary, where it limits the range to June 2003. For the notice
        // the box is already ticked.
        d.w->chkssyf->setChecked(true);
        d.firstMonth(2003, 6);
        d.lastMonth(2003, 6);
        if (answer)
            d.boxes.answer(answer);
        QTest::mouseClick(d.w->cmdok, Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), messages);
        const QStringList pages = d.pages();
        QCOMPARE(pages.size(), pdfPages);
        QCOMPARE(pdfCount(d.out.path()), pdfPages ? 1 : 0);
        // The checks below take the last page, which does not exist when nothing was printed.
        if (pdfPages == 0)
            return;
        QVERIFY(pages.last().contains(QStringLiteral("项目%1").arg(records - 1, 2, 10, QLatin1Char('0'))));
        // n lines of i + 0.5 yuan: n(n-1)/2 + n/2.
        const QString total = QString::number(records * (records - 1) / 2 + records / 2.0);
        if (kind == 1) {
            QVERIFY2(pages.last().contains(QStringLiteral("合计金额(￥)：") + total), qPrintable(pages.last()));
            QVERIFY(pages.last().contains(QStringLiteral("第：%1 页").arg(pdfPages)));
            // With several pages the grand total may not appear on the first one. On a single page
            // the first is also the last, hence the exception.
            QVERIFY(!pages.first().contains(QStringLiteral("合计金额")) || pdfPages == 1);
        } else {
            QVERIFY2(pages.last().contains(total), qPrintable(pages.last()));
        }
    }

    // A month range that ends before it begins selects nothing: the
    // summary and the summary list say so and nothing is printed.
    void emptyMonthRange_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("summary") << "cmdok" << "没有符合条件的记录！";
        QTest::newRow("summary list") << "cmdlist" << "没有符合条件的记录，请确认条件重新查询！";
    }
    void emptyMonthRange()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        Desk d;
        d.choose(d.w->Option2);
        d.w->chkssyf->click();
        d.firstMonth(2003, 5);
        d.lastMonth(2003, 2);
        d.boxes.answer(platform::vbOK);
        // The data rows name the button, which is looked up by its object name.
        QTest::mouseClick(d.w->findChild<QPushButton *>(command), Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(pdfCount(d.out.path()), 0);
        QVERIFY(d.w->isVisible());
    }

    // The list record sets: readings that do not apply empty, the late fee
    // and the total only for paid fees, the deadline a date.
    void listRecordSets()
    {
        TestDatabase db;
        seed(db);
        // Puts spaces around the status. The expected row keeps them in the text and still shows
        // the late fee and total, so the builder ignores them when it decides whether a fee is
        // paid.
        db.exec(QStringLiteral("update SF_ST set JFQK=' 已交 ' where GSMC=? and SSYF='200303'"), {kHuaxinTech});
        db.openMain();
        const platform::ado::RecordsetPtr lines = feeprint::Sfymx(PrintKind::Summary, {kHuaxin, "cancel", "200303", "200304"});
        const platform::ado::RecordsetPtr list = feeprint::MakeFeeTotalRs(*lines);
        // Building the list walks the source to its end. A caller that wants to read the same set
        // again has to move it back first, as shown further down.
        QVERIFY(lines->isEOF());
        QCOMPARE(list->fieldCount(), 11);
        QCOMPARE(list->fieldInfo(6).type, int(platform::ado::adDate));
        QCOMPARE(list->fieldInfo(0).definedSize, 40);
        QStringList rows;
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 11; ++c)
                cells << (c == 6 ? list->cell(r, c).toDate().toString(Qt::ISODate) : list->cell(r, c).toString());
            rows << cells.join(u'|');
        }
        QCOMPARE(rows.size(), 6);
        // A paid row: amount 120, late fee 3.5 and their sum 123.5 in the last three columns. The
        // readings, stored as -999, come out empty.
        QVERIFY(rows.contains(QStringLiteral("华信科技有限公司|200303|管理费||||%1| 已交 |120|3.5|123.5").arg(day(-40))));
        // An unpaid row leaves the late fee and the total empty. The literal has one bar too many
        // at its end, which chopped(1) removes to leave exactly 11 cells.
        QVERIFY(rows.contains(QStringLiteral("华信|200304|电费|电表|1200|1350.5|%1|未交|0.2|||").arg(day(5)).chopped(1)));
        QVERIFY(rows.contains(QStringLiteral("华信|200304|水费||||%1|未交||||").arg(day(0)).chopped(1)));

        // The short shape: nine columns, the plain builder and the list one.
        const platform::ado::RecordsetPtr shortShape = OpenRs(
            QStringLiteral("select GSMC,SSYF,XMmc,bmc,SYDS,BYDS,FYJE,JFXQ,JFQK from SF_ST where SSYF='200303'"));
        // The plain builder takes a source of nine columns and still produces the wide shape. That
        // source has no late fee, so the total in column 10 stays empty even though this fee is
        // paid.
        const platform::ado::RecordsetPtr plain = feeprint::MakeFeePlainRs(*shortShape);
        QCOMPARE(plain->rowCount(), 1);
        QCOMPARE(plain->cell(0, 4).toString(), QString());
        QCOMPARE(plain->cell(0, 8).toString(), QStringLiteral("120"));
        QCOMPARE(plain->cell(0, 10).toString(), QString());
        // A builder leaves its source at the end, where the next finds nothing.
        QVERIFY(shortShape->isEOF());
        // The source still stands at its end after the previous builder, so the result is empty
        // and no error is raised. MoveFirst makes the same set usable again.
        QCOMPARE(feeprint::MakeFeeListRs(*shortShape)->rowCount(), 0);
        shortShape->MoveFirst();
        const platform::ado::RecordsetPtr eight = feeprint::MakeFeeListRs(*shortShape);
        QCOMPARE(eight->fieldCount(), 8);
        QCOMPARE(eight->rowCount(), 1);
        QCOMPARE(eight->cell(0, 6).toString(), QStringLiteral("120"));
        QCOMPARE(eight->cell(0, 7).toDate(), QDate::currentDate().addDays(-40));
    }

    // Empty items are kept because captions, widths and alignments are matched to fields by
    // position: in "A##B" the B still belongs to the third field. Empty text means no items at
    // all, not one empty item.
    void splitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("three") << "A#B#C" << QStringList{"A", "B", "C"};
        QTest::newRow("an empty item") << "A##B" << QStringList{"A", "", "B"};
        QTest::newRow("one") << "A" << QStringList{"A"};
        QTest::newRow("none") << "" << QStringList{};
    }
    void splitting()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(feeprint::splitList(text), items);
    }

    // The lists drive a control created by programmatic id, by member name:
    // the summary list printed with its page total, the dunning list grouped
    // and previewed, the list exported; bad layouts stop before the control.
    void feeListsThroughTheControl()
    {
        Desk d;
        d.choose(d.w->Option2);
        d.customer(kHuaxin);
        d.w->chkssyf->click();
        d.firstMonth(2003, 3);
        d.lastMonth(2003, 4);
        // Narrows the range to one month, for which the suffix names that month once instead of a
        // range from it to itself.
        d.lastMonth(2003, 3);
        QCOMPARE(d.w->monthRangeSuffix(), QStringLiteral("(2003/03)"));
        d.w->chkssyf->click();
        QCOMPARE(d.w->monthRangeSuffix(), QString());
        d.w->chkssyf->click();
        d.lastMonth(2003, 4);
        QCOMPARE(d.w->monthRangeSuffix(), QStringLiteral("(2003/03—2003/04)"));
        QTest::mouseClick(d.w->cmdlist, Qt::LeftButton);
        // The summary list goes straight to the printer without a question. The dunning list
        // further down asks first.
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        // The handle stays in use for the rest of the case: later lists are laid out on the same
        // control, so its properties show what the latest run left behind.
        const Dispatch report = d.w->reportControl();
        QCOMPARE(QString::fromLatin1(report.object()->metaObject()->className()), QStringLiteral("vellium::Report"));
        // The control shows nothing on the dialog, nor covers a click on it.
        QVERIFY(!qobject_cast<QWidget *>(report.object())->isVisible());
        // Looks up which widget lies at the left edge of each option. A control placed over the
        // options would be returned instead and would swallow real clicks.
        for (QRadioButton *option : {d.w->Option1, d.w->Option2, d.w->Option3})
            QCOMPARE(d.w->childAt(option->geometry().topLeft() + QPoint(3, option->height() / 2)), option);
        QCOMPARE(report.get(QStringLiteral("DataMode")).toInt(), 0);
        QCOMPARE(report.get(QStringLiteral("PrintOrientation")).toBool(), true);
        QCOMPARE(report.get(QStringLiteral("ReportTitle")).toString(), QStringLiteral("收费情况汇总表"));
        const Dispatch fields = report.getObject(QStringLiteral("Detail")).getObject(QStringLiteral("Fields"));
        QCOMPARE(fields.get(QStringLiteral("Count")).toInt(), 11);
        const Dispatch amount = Dispatch::from(fields.call(QStringLiteral("Item"), {8}));
        QCOMPARE(amount.get(QStringLiteral("FieldCaption")).toString(), QStringLiteral("合计金额(￥)"));
        QCOMPARE(amount.get(QStringLiteral("Width")).toInt(), 1500);
        QCOMPARE(amount.get(QStringLiteral("Alignment")).toInt(), 2);
        // Field 9 lies beyond the columns the layout describes, so it has no caption and keeps the
        // control's width of 1000. Field 8 is still described.
        const Dispatch late = Dispatch::from(fields.call(QStringLiteral("Item"), {9}));
        QCOMPARE(late.get(QStringLiteral("FieldCaption")).toString(), QString());
        QCOMPARE(late.get(QStringLiteral("Width")).toInt(), 1000);
        QStringList pages = d.pages();
        QCOMPARE(pdfCount(d.out.path()), 1);
        QVERIFY(!pages.isEmpty());
        const QString printed = pages.join(u' ');
        QVERIFY2(printed.contains(QStringLiteral("Tarnwick物业管理系统(2003/03—2003/04)")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("收费情况汇总表")));
        QVERIFY(printed.contains(QStringLiteral("页次:1")));
        QVERIFY(printed.contains(kHuaxinTech));
        QVERIFY(printed.contains(QStringLiteral("合计")));
        // The page total of the amounts: 100.1 + 0.2 + 30 + 120 + 200.
        QVERIFY2(printed.contains(QStringLiteral("450.3")), qPrintable(printed));

        // The list exported through the control to a text file.
        const QString exported = d.out.filePath(QStringLiteral("fees.txt"));
        // Export opens a file dialog and blocks until that closes, so the answer is queued first.
        // The accept slot is invoked by name because QFileDialog declares it protected.
        QTimer::singleShot(0, d.w.get(), [exported] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                dialog->selectFile(exported);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        report.call(QStringLiteral("Export"));
        QFile text(exported);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString body = QString::fromUtf8(text.readAll());
        // 123.5 is the paid fee with its late fee, a value from the last column, so the export
        // also covers columns that have no caption.
        QVERIFY2(body.contains(kHuaxinTech) && body.contains(QStringLiteral("123.5")), qPrintable(body));

        // The dunning list: grouped by customer, a group total, previewed
        // after the question.
        d.choose(d.w->Option3);
        d.firstMonth(2003, 4);
        // Switches the control from printing to a preview window, so that the result can be found
        // among the top-level widgets.
        report.set(QStringLiteral("PreviewStyle"), 1);
        d.boxes.clear();
        d.boxes.answer(platform::vbOK);
        QTest::mouseClick(d.w->cmdlist, Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("您确定要打印吗?")});
        const Dispatch group = Dispatch::from(report.getObject(QStringLiteral("Groups")).call(QStringLiteral("Item"), {0}));
        QCOMPARE(group.get(QStringLiteral("GroupField")).toString(), QStringLiteral("gsmc"));
        QVERIFY(group.get(QStringLiteral("NewPager")).toBool());
        const Dispatch header = report.getObject(QStringLiteral("PageHeader")).getObject(QStringLiteral("Labels"));
        QCOMPARE(Dispatch::from(header.call(QStringLiteral("Item"), {0})).get(QStringLiteral("Caption")).toString(),
                 QStringLiteral("催款通知单") + QString(24, u' '));
        // 清洁费 is the one unpaid line of April 2003 whose deadline has passed.
        QCOMPARE(d.w->boundList()->rowCount(), 1);
        QWidget *preview = nullptr;
        // The preview class belongs to the report library, whose headers are not included here, so
        // the window is recognised by its class name.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (QString::fromLatin1(top->metaObject()->className()) == QStringLiteral("vellium::PreviewForm") && top->isVisible())
                preview = top;
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("催款通知单"));
        // Closed so that a later search for visible previews, as in plainListPreview, does not
        // come across this one.
        preview->close();

        // A list with no record says so and leaves the control as it was.
        d.customer(QStringLiteral("无此客户"));
        d.boxes.clear();
        QTest::mouseClick(d.w->cmdlist, Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("没有符合条件的记录，请确认条件重新查询！")});
        // The group count is still the one from the dunning list, which shows that the empty
        // selection was noticed before the control was cleared or laid out anew.
        QCOMPARE(report.getObject(QStringLiteral("Groups")).get(QStringLiteral("Count")).toInt(), 1);

        // 52 captions stop before the record set or the control is touched;
        // so does a width that is no number.
        for (const auto &[captions, widths] : {std::pair{QStringLiteral("#").repeated(51) + QStringLiteral("x"), QStringLiteral("1")},
                                               std::pair{QStringLiteral("a"), QStringLiteral("wide")}}) {
            platform::ado::RecordsetPtr lines = feeprint::Sfymx(PrintKind::Summary, {});
            // Parks the cursor on the last row. If the failing call had begun to read the set, the
            // position checked afterwards would have changed.
            lines->MoveLast();
            feeprint::ListLayout layout = feeprint::summaryListLayout();
            layout.strFieldName = captions;
            layout.strFieldLong = widths;
            QVERIFY_THROWS_EXCEPTION(platform::com::Error, feeprint::RunPrint2(report, *lines, layout, QString()));
            QCOMPARE(lines->AbsolutePosition(), lines->rowCount());
            QCOMPARE(report.getObject(QStringLiteral("Groups")).get(QStringLiteral("Count")).toInt(), 1);
        }
    }

    // The column description and the orientation as the control takes them.
    void listLayouts_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("alignments");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<QList<int>>("expected"); // alignment of fields 0 to 3
        QTest::addColumn<bool>("landscape");
        QTest::newRow("letters") << 4 << "l#c#r#c" << "h" << QList<int>{0, 2, 1, 2} << false;
        QTest::newRow("capitals and empty items stay left") << 4 << "L#C##R" << "H" << QList<int>{0, 0, 0, 0} << true;
        QTest::newRow("fields beyond the count keep the defaults") << 2 << "r#r#r#r" << "c" << QList<int>{1, 1, 0, 0} << true;
        QTest::newRow("no field described") << 0 << "r#r#r#r" << "" << QList<int>{0, 0, 0, 0} << true;
    }
    void listLayouts()
    {
        QFETCH(int, fields);
        QFETCH(QString, alignments);
        QFETCH(QString, orientation);
        QFETCH(QList<int>, expected);
        QFETCH(bool, landscape);
        Desk d;
        const Dispatch report = d.w->reportControl();
        QVERIFY(!report.isNothing());
        platform::ado::RecordsetPtr lines = feeprint::Sfymx(PrintKind::Summary, {});
        const platform::ado::RecordsetPtr list = feeprint::MakeFeeTotalRs(*lines);
        feeprint::ListLayout layout = feeprint::dunningListLayout();
        // Limits how many fields are described, whatever the length of the lists. With 2 and four
        // alignments, the third and fourth are ignored.
        layout.intFieldNum = fields;
        layout.strFieldAlignment = alignments;
        layout.strHV = orientation;
        // This ending lays out the control and stops there, without a print, a preview or a
        // question, so the properties can be read in peace.
        feeprint::RunPrint3(report, *list, layout, feeprint::ListEnding::Nothing);
        QCOMPARE(report.get(QStringLiteral("PrintOrientation")).toBool(), landscape);
        const Dispatch items = report.getObject(QStringLiteral("Detail")).getObject(QStringLiteral("Fields"));
        for (int i = 0; i < 4; ++i) {
            const Dispatch field = Dispatch::from(items.call(QStringLiteral("Item"), {i}));
            QCOMPARE(field.get(QStringLiteral("Alignment")).toInt(), expected[i]);
            // The first described field is 2000 wide, the second 1200 and the following ones 1500.
            // A field past the count keeps 1000 and gets no caption.
            QCOMPARE(field.get(QStringLiteral("Width")).toInt(), i < fields ? (i == 0 ? 2000 : i == 1 ? 1200 : 1500) : 1000);
            QCOMPARE(field.get(QStringLiteral("FieldCaption")).toString().isEmpty(), i >= fields);
        }
        for (const char *margin : {"LeftMargin", "RightMargin"})
            QCOMPARE(report.get(QString::fromLatin1(margin)).toInt(), 800);
        QCOMPARE(report.get(QStringLiteral("TopMargin")).toInt(), 1000);
        // The group footer carries the sum. Its data index 8 is the amount column of the list set,
        // so it depends on the column order MakeFeeTotalRs produces.
        const Dispatch footer = Dispatch::from(report.getObject(QStringLiteral("Groups")).call(QStringLiteral("Item"), {0}))
                                    .getObject(QStringLiteral("GroupFooter")).getObject(QStringLiteral("Functions"));
        const Dispatch total = Dispatch::from(footer.call(QStringLiteral("Item"), {0}));
        QCOMPARE(total.get(QStringLiteral("DataFieldIndex")).toInt(), 8);
        QCOMPARE(total.get(QStringLiteral("Site")).toInt(), 4);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // The plain list asks before its preview; Cancel shows nothing.
    void plainListPreview()
    {
        Desk d;
        const Dispatch report = d.w->reportControl();
        report.set(QStringLiteral("PreviewStyle"), 1);
        platform::ado::RecordsetPtr lines = feeprint::Sfymx(PrintKind::Summary, {});
        const platform::ado::RecordsetPtr list = feeprint::MakeFeeTotalRs(*lines);
        feeprint::ListLayout layout = feeprint::summaryListLayout();
        layout.strReportName = QStringLiteral("收费清单");
        layout.strFormName = QStringLiteral("收费清单预览");
        // Collects the visible previews, so the case can tell none from one and would also notice
        // a second window.
        auto previews = [] {
            QList<QWidget *> found;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (QString::fromLatin1(top->metaObject()->className()) == QStringLiteral("vellium::PreviewForm") && top->isVisible())
                    found << top;
            return found;
        };
        d.boxes.answer(platform::vbCancel);
        feeprint::RunPrint1(report, *list, layout);
        QVERIFY(previews().isEmpty());
        // Read after the cancelled run: the layout is applied to the control before the question
        // is asked, and Cancel holds back the preview alone.
        const Dispatch header = report.getObject(QStringLiteral("ReportHeader")).getObject(QStringLiteral("Labels"));
        QCOMPARE(header.get(QStringLiteral("Count")).toInt(), 2);
        const Dispatch name = Dispatch::from(header.call(QStringLiteral("Item"), {1}));
        QCOMPARE(name.get(QStringLiteral("Caption")).toString(), QStringLiteral("收费清单"));
        QCOMPARE(name.get(QStringLiteral("LineLevel")).toInt(), 1);
        QCOMPARE(name.getObject(QStringLiteral("Font")).get(QStringLiteral("Size")).toInt(), 18);
        const Dispatch page = Dispatch::from(
            report.getObject(QStringLiteral("PageHeader")).getObject(QStringLiteral("Labels")).call(QStringLiteral("Item"), {1}));
        QCOMPARE(page.get(QStringLiteral("LabelType")).toInt(), 1);
        QCOMPARE(page.get(QStringLiteral("Site")).toInt(), 1);

        d.boxes.answer(platform::vbOK);
        // Runs a second time on the same record set and control. The question comes again, so two
        // are recorded in all, and one preview appears.
        feeprint::RunPrint1(report, *list, layout);
        QCOMPARE(d.boxes.texts(), (QStringList{QStringLiteral("您确定要打印吗?"), QStringLiteral("您确定要打印吗?")}));
        const QList<QWidget *> shown = previews();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0]->windowTitle(), QStringLiteral("收费清单预览"));
        shown[0]->close();
    }

    // One notice per customer of the month, each with its own lines only,
    // shown a page each and printed as one PDF; the limit of 15 lines.
    void batchNotices()
    {
        Desk d;
        d.firstMonth(2003, 4);
        d.w->txtbh->setText(QStringLiteral("NO-17"));
        int pageCount = 0;
        QStringList firstPage, secondPage;
        QString caption;
        bool lateRateShown = false, dunningTextShown = true, pageDrawnAnew = false;
        QString described;
        // The checks run while the window is open, but their results are stored in the variables
        // above and compared after the click. A check that fails inside this function leaves just
        // the function, not the test.
        const auto answer1 = whenModal([&](QWidget *modal) {
            auto *report = qobject_cast<feeprint::NoticeReport *>(modal);
            if (!report)
                return;
            caption = report->windowTitle();
            pageCount = report->pageCount();
            auto rowText = [report](int row) {
                QStringList cells;
                for (int c = 1; c <= 10; ++c)
                    cells << report->cellText(row, c);
                return cells.join(u'|');
            };
            // Lines begin in grid row 8. 华信 has three open lines, which fill rows 8 to 10, so row
            // 11 is read to prove that nothing of the next customer follows.
            firstPage << report->cellText(4, 1) << report->cellText(3, 1) << report->cellText(4, 8)
                      << report->cellText(23, 7) << report->cellText(24, 7) << rowText(8) << rowText(9) << rowText(11);
            lateRateShown = report->cellText(25, 7) == QStringLiteral("0");
            described = QAccessible::queryAccessibleInterface(report)->text(QAccessible::Description);
            dunningTextShown = !report->cellText(2, 1).isEmpty();
            // The window draws the page it is on, below its buttons.
            const auto page = [report] {
                // Cuts off the top 40 pixels with the buttons. Their look changes when the page is
                // turned, which would make two pictures differ even if the page had stayed the
                // same.
                return report->grab(QRect(0, 40, report->width(), report->height() - 40)).toImage();
            };
            const QImage shown = page();
            // Counts dark pixels. Two blank pages would fail here, and so would a window that
            // fills its cells but does not draw them.
            int ink = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    ink += qGray(shown.pixel(x, y)) < 64;
            QTest::mouseClick(report->cmdNext, Qt::LeftButton);
            pageDrawnAnew = ink > 1000 && page() != shown;
            secondPage << report->cellText(4, 1) << report->cellText(24, 7);
            // On the second and last page there is nowhere further to go.
            QVERIFY(!report->cmdNext->isEnabled());
            // Printed from page two, yet the PDF must hold both pages, so printing covers the
            // whole set and not the page on display.
            QTest::mouseClick(report->cmdPrint, Qt::LeftButton);
        });
        QTest::mouseClick(d.w->cmdbatch, Qt::LeftButton);
        QVERIFY2(d.boxes.calls.isEmpty(), qPrintable(d.boxes.texts().join(u'|')));
        QCOMPARE(caption, QStringLiteral("交款通知单"));
        QCOMPARE(pageCount, 2);
        // Both totals read 100.3, that is 100.1 + 0.2 with the empty amount adding nothing. The
        // month is written out with its zero, and the number typed into the dialog appears in the
        // heading.
        QCOMPARE(firstPage.mid(0, 5), (QStringList{"华信：", "(2003年04月)", "NO-17", "100.3", "100.3"}));
        QCOMPARE(firstPage[5], QStringLiteral("管理费|||||$12.5|100.1|1|") + day(5) + QStringLiteral("|"));
        QCOMPARE(firstPage[6], QStringLiteral("电费|电表|1200|1350.5|2|￥0.8|0.2|1|") + day(5) + QStringLiteral("|"));
        QCOMPARE(firstPage[7], QStringLiteral("|||||||||"));
        QVERIFY(lateRateShown);
        QVERIFY(!dunningTextShown);
        QVERIFY(pageDrawnAnew);
        // A screen reader reads the page it shows, its lines included.
        QVERIFY2(described.contains(QStringLiteral("华信：")) && described.contains(QStringLiteral("管理费 $12.5 100.1 1"))
                     && !described.contains(kHuaxinTech),
                 qPrintable(described));
        QCOMPARE(secondPage, (QStringList{"华信科技有限公司：", "200"}));
        const QStringList pages = d.pages();
        QCOMPARE(pdfCount(d.out.path()), 1);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("华信：")) && !pages[0].contains(kHuaxinTech));
        QVERIFY(pages[1].contains(kHuaxinTech) && pages[1].contains(QStringLiteral("200")));

        // The dunning notices hide the payment texts and the first total.
        d.choose(d.w->Option3);
        d.firstMonth(2003, 4);
        d.customer(kHuaxin);
        QStringList dunning;
        // A fresh shot for the next window, as the first one has fired and is used up.
        const auto answer2 = whenModal([&](QWidget *modal) {
            auto *report = qobject_cast<feeprint::NoticeReport *>(modal);
            if (!report)
                return;
            dunning << report->windowTitle() << QString::number(report->pageCount()) << report->cellText(1, 1)
                    << report->cellText(23, 7) << report->cellText(24, 7) << report->cellText(8, 1);
        });
        QTest::mouseClick(d.w->cmdbatch, Qt::LeftButton);
        QCOMPARE(dunning, (QStringList{"催款通知单", "1", "", "", "30", "清洁费"}));

        // Every customer of the month: the second has nothing overdue, so
        // the run ends without showing the notice gathered for the first.
        d.customer(QString());
        d.boxes.clear();
        bool dunningShown = false;
        // Also queued where no window is expected: should one open after all, it is closed and
        // recorded, and the click does not block for good.
        const auto answer4 =
            whenModal([&](QWidget *modal) { dunningShown = qobject_cast<feeprint::NoticeReport *>(modal); });
        QTest::mouseClick(d.w->cmdbatch, Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("没有符合条件的记录！")});
        QVERIFY(!dunningShown);

        // A customer of 16 lines stops the run before anything is shown.
        for (int i = 0; i < 16; ++i)
            addFee(d.db, 200 + i, {kXinghe, "200304", QStringLiteral("项目%1").arg(i), 1});
        d.choose(d.w->Option1);
        d.firstMonth(2003, 4);
        d.boxes.clear();
        bool shown = false;
        const auto answer3 = whenModal([&](QWidget *modal) { shown = qobject_cast<feeprint::NoticeReport *>(modal); });
        QTest::mouseClick(d.w->cmdbatch, Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), QStringList{kXinghe + QStringLiteral("本月费用记录超出极限，请检查！")});
        QVERIFY(!shown);

        // A name with no record in the month.
        d.customer(QStringLiteral("无此客户"));
        d.boxes.clear();
        QTest::mouseClick(d.w->cmdbatch, Qt::LeftButton);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("没有符合条件的记录！")});
    }
};

QTEST_MAIN(TstFrmfydy)
#include "tst_frmfydy.moc"
