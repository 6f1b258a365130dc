/*
 * Drives the archive window with simulated mouse clicks and keys and then checks four places that
 * have to agree: the fields and grid on screen, the rows in the test database, the recorded
 * message boxes, and the working copy file that carries a document between the view and a save.
 * Each test builds its own Desk, which opens the window on fresh data and answers its file dialogs
 * from a queue. A document travels from the database or an imported file into the view, from there
 * to the working copy when the view closes, and into the record when the edit is saved. Answers
 * for dialogs and questions must be queued before the button that raises them is pressed.
 */
#include "documents/documentview.h"
#include "documents/frmwdgl.h"
#include "shell/datawindow.h"
#include "shell/frmMainten.h"
#include "shell/helpers/module1.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/desktop.h"
#include "platform/documentframe.h"
#include "platform/grid.h"
#include "platform/toolbar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <deque>
#include <memory>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::ProgramRecorder;
using testsupport::TestDatabase;
using testsupport::kEditing;
using testsupport::kModifyQuestion;
using testsupport::kDeleteQuestion;
using testsupport::kReadOnly;
using testsupport::kViewNoRows;
using testsupport::kViewRows;
using testsupport::choose;
using testsupport::retype;

namespace {

const QString kClerk = QStringLiteral("档案员");
const QString kNothingFound = QStringLiteral("没有符合条件的记录!");
// The two blanks before the bracket belong to the caption. It shows while the view is open outside
// an edit; opened during an edit or an add, the view leaves the plain title without the suffix.
const QString kReadOnlyCaption = QStringLiteral("文档资料  (只读)");
// Kept as UTF-8 bytes, because the stored document and the working copy are compared byte for
// byte, while the view shows the same bytes as text.
const QByteArray kFirstDocument = QStringLiteral("第一份文档").toUtf8();

// Makes repeatable bytes that are not text, so a document that comes back cut short, shifted or
// converted no longer compares equal. The seed gives different content for the same size.
QByteArray binary(int size, int seed = 0)
{
    QByteArray b(size, '\0');
    // 131 is odd, so i * 131 alone would repeat every 256 bytes; adding i / 251 shifts the pattern
    // as it goes on. With seed 0, i = 0 gives 0, i = 1 gives 131, and i = 251 gives (32881 + 1) &
    // 0xFF = 114. The product fits an int up to about 16 million bytes, well above the sizes used
    // here.
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + i / 251 + seed) & 0xFF);
    return b;
}

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file
// cannot pass for an empty one in a comparison.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A failed check leaves only this helper: the test is marked as failed, but its next statements
// still run. The file closes on return, so the bytes are on disk before the window reads them.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Three documents, in the order written: their numbers, file names and
// stored documents differ so each search and each view tells them apart.
void standardData(const TestDatabase &db)
{
    // The column list fixes the order of the ten values in each row below. The ids are given
    // explicitly, so tests can name records 1 to 3, and the next record added gets id 4.
    const QString insert = QStringLiteral("insert into wd_wd (id,wdbh,wdlx,xwbm,xwdx,wjzt,sxrq,wjm,bz,nr) "
                                          "values (?,?,?,?,?,?,?,?,?,?)");
    // The blanks around the number are deliberate: the grid and the field are expected to show
    // "W-003" without them.
    db.exec(insert, {1, QStringLiteral(" W-003 "), QStringLiteral("通知"), QStringLiteral("办公室"),
                     QStringLiteral("全体租户"), QStringLiteral("停水通知"), QStringLiteral("2026-01-05"),
                     QStringLiteral("m2.doc"), QString(""), kFirstDocument});
    // This record has no document. The typed null stores NULL rather than an empty array, a
    // difference that stored() keeps visible.
    db.exec(insert, {2, QStringLiteral("W-001"), QStringLiteral("合同"), QStringLiteral("工程部"), QString(""),
                     QStringLiteral("维修合同"), QStringLiteral("2026-02-10"), QStringLiteral("p3.doc"),
                     QStringLiteral("备注二"), QVariant(QMetaType::fromType<QByteArray>())});
    db.exec(insert, {3, QStringLiteral("X-002"), QStringLiteral("函件"), QString(""), QString(""),
                     QStringLiteral("年检"), QStringLiteral("2026-03-15"), QStringLiteral("k1.doc"), QString(""),
                     binary(200000)});
    // The first number is the list's id in csz. List 16 comes back as the entries of CMBwdlx,
    // where the blanks around its first entry must be gone. fillNew picks entries from lists 16
    // and 1, so renaming one here breaks it.
    const std::pair<int, QStringList> lists[] = {
        {16, {QStringLiteral(" 通知 "), QStringLiteral("合同"), QStringLiteral("函件")}},
        {1, {QStringLiteral("办公室"), QStringLiteral("工程部")}},
        {4, {QStringLiteral("全体租户"), QStringLiteral("物业公司")}},
    };
    for (const auto &[id, values] : lists)
        for (const QString &v : values)
            db.exec(QStringLiteral("insert into csz (id, csz) values (?, ?)"), {id, v});
}

// A signed-in clerk with a level for code 18, the main window, and the
// archive window opened from its menu. The file dialogs take their answers
// from `files`, the desktop's word processor is recorded in `handed`.
struct Desk : testsupport::WindowDesk<frmwdgl> {
    QTemporaryDir dir;
    // Used from the front, one path for each dialog. An empty queue or an empty path counts as
    // cancelling the dialog.
    std::deque<QString> files;
    // Keeps each dialog request, also the cancelled ones, so tests can check title, filter and
    // direction afterwards.
    QList<DocumentDialog> dialogs;
    QList<QUrl> handed;

    // Level 2 may edit and level 1 may only look. With data set to false the rows of standardData
    // are left out, for the test of an empty table. The hooks set below capture this, so a Desk
    // has to stay at its address until its destructor clears them.
    explicit Desk(int level = 2, bool data = true)
        : WindowDesk({.item = QStringLiteral("wdzl"), .user = kClerk, .levels = {{18, level}},
                      .prepare = data ? testsupport::Prepare(standardData) : testsupport::Prepare()})
    {
        // The request is recorded before the queue is looked at, so a dialog without a waiting
        // answer is still counted.
        setDocumentDialogHook([this](const DocumentDialog &d) {
            dialogs << d;
            if (files.empty())
                return QString();
            const QString f = files.front();
            files.pop_front();
            return f;
        });
        // Returning true reports the file as opened, so no outside program starts. The test then
        // plays the word processor by writing to the recorded path.
        platform::setOpenUrlHook([this](const QUrl &url) {
            handed << url;
            return true;
        });
    }
    // Members of this struct are destroyed before those of its base, which holds the main window.
    // Without the explicit reset the window would close after the folder and the queue had gone.
    ~Desk()
    {
        // The window closes while the hooks and the folder it may use are
        // still there.
        main.reset();
        // Both hooks hold a pointer to this Desk. Left in place they would point to a destroyed
        // object when the next test opens a dialog.
        setDocumentDialogHook({});
        platform::setOpenUrlHook({});
    }

    // Button 1 returns from the view, 2 imports and 3 exports. These numbers are separate from
    // those given to press, where 1 adds, 2 edits, 3 deletes, 5 saves and 6 cancels.
    void viewButton(int button) { testsupport::pressButton(w->view->Toolbar2, button); }
    // The grid's hidden id column comes first: the click goes to the row's
    // first column that shows.
    void clickRow(int row)
    {
        platform::Grid *g = w->GD1;
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            // Grid rows count from 1 and model rows from 0, so row 2 is model row 1.
            const QModelIndex cell = g->model()->index(row - 1, c);
            // The cell is scrolled into sight first, because a rectangle outside the viewport
            // would send the click past the grid.
            g->scrollTo(cell);
            const QRect r = g->visualRect(cell);
            // A hidden column has an empty rectangle, so the loop goes on to the next one and
            // clicks just once.
            if (r.isEmpty())
                continue;
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
            break;
        }
        // Confirms that the click selected the row, since the tests that follow rely on the
        // current record.
        QCOMPARE(g->CurrentRow(), row);
    }
    // A click on the picture opens the view only when there is something to show: a current
    // record, or a record being added.
    void openView() { QTest::mouseClick(w->imgNR, Qt::LeftButton); }
    bool viewShown() const { return w->view->isShown(); }
    QStringList column(int col) const { return testsupport::gridColumn(w->GD1, col); }
    // Writes a source file into the test's folder and returns its full path, ready for import().
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        put(path, bytes);
        return path;
    }
    // Imports the file into the open view through the open dialog.
    void import(const QString &path)
    {
        // The answer goes into the queue before the button is pressed, because the hook is asked
        // while the click is still being handled. An empty path plays a cancelled dialog.
        files.push_back(path);
        viewButton(2);
    }
    QString exportTo(const QString &name)
    {
        // The returned path is only where the export was asked to go; the caller has to check what
        // was written there.
        const QString path = dir.filePath(name);
        files.push_back(path);
        viewButton(3);
        return path;
    }
    // Returned as a QVariant, so that a record without a document (NULL) can be told from one with
    // an empty document.
    QVariant stored(int id) const { return db.scalar(QStringLiteral("select nr from wd_wd where id=?"), {id}); }
    // Reads the file behind the view, not what the view shows. The two differ while an import is
    // shown and the view has not been closed. Without a copy this gives the marker of bytesOf.
    QByteArray copy() const { return bytesOf(w->view->workingCopy().path()); }
    bool copyExists() const { return w->view->workingCopy().exists(); }
    // The document number goes into Cwjzt and the file name into Cwjm. The search picture is
    // disabled during an edit, so this works only while viewing.
    void search(const QString &number, const QString &name)
    {
        retype(w->Cwjzt, number);
        retype(w->Cwjm, name);
        QTest::mouseClick(w->Image1, Qt::LeftButton);
    }
    // Fills the fields of a new record with valid values.
    void fillNew(const QString &number = QStringLiteral("N-1"))
    {
        // The fields are locked until an add or edit has begun, so press(1) comes first. CMBxwdx
        // is left alone on purpose: addSaves checks that an untouched box is stored as an empty
        // text.
        retype(w->wdbh, number);
        choose(w->CMBwdlx, QStringLiteral("合同"));
        choose(w->CMBxwbm, QStringLiteral("工程部"));
        retype(w->TXTwjzt, QStringLiteral("新文件"));
        w->DTPsxrq->setDate(QDate(2026, 12, 1));
        retype(w->TXTwjm, QStringLiteral("new.doc"));
        retype(w->txtBZ, QStringLiteral("备注"));
    }
};

} // namespace

// Each private slot is run as a test, and a slot whose name ends in _data supplies the rows for
// the test of the same name. No state is kept in the class; it all lives in the Desk a test
// creates.
class TstFrmWdgl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ------------------------------------------------------------ loading

    void loads()
    {
        Desk d;
        frmwdgl *w = d.w;
        QCOMPARE(w->windowTitle(), QStringLiteral("文档资料"));
        // The first load lists the records by id. A search orders them differently, as search_data
        // shows.
        QCOMPARE(d.column(1), (QStringList{"1", "2", "3"}));
        QCOMPARE(d.column(2), (QStringList{"W-003", "W-001", "X-002"}));
        QCOMPARE(d.column(8), (QStringList{"m2.doc", "p3.doc", "k1.doc"}));
        // The first row is current without a click, so the fields checked next are filled by
        // loading alone.
        QCOMPARE(w->GD1->CurrentRow(), 1);
        QCOMPARE(w->wdbh->text(), QStringLiteral("W-003"));
        QCOMPARE(w->CMBwdlx->currentText(), QStringLiteral("通知"));
        QCOMPARE(w->CMBxwdx->currentText(), QStringLiteral("全体租户"));
        QCOMPARE(w->DTPsxrq->date(), QDate(2026, 1, 5));
        QCOMPARE(w->CMBwdlx->itemText(0), QStringLiteral("通知"));
        QCOMPARE(w->CMBwdlx->count(), 3);
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!w->Toolbar1->Buttons(8).Visible());
        QVERIFY(!w->wdbh->isEnabled());
        QVERIFY(!w->DTPsxrq->isEnabled());
        QVERIFY(w->Image1->isEnabled());
        QVERIFY(!d.viewShown());
        // isVisibleTo asks whether the toolbar would show if the window did, so the answer does
        // not depend on the window being on the screen.
        QVERIFY(!w->view->Toolbar2->isVisibleTo(w));
        QVERIFY(d.boxes.calls.isEmpty());
    }

    void emptyTable()
    {
        Desk d(2, false);
        frmwdgl *w = d.w;
        // The row count is one more than the number of records: 1 for an empty table, and 5 after
        // addSaves has stored a fourth record.
        QCOMPARE(w->GD1->RowCount(), 1);
        QCOMPARE(w->wdbh->text(), QString());
        QCOMPARE(w->DTPsxrq->date(), QDate::currentDate());
        QCOMPARE(d.buttons(), kViewNoRows);
        // Nothing to view while not editing.
        d.openView();
        QVERIFY(!d.viewShown());
        // While adding, a new empty document.
        d.press(1);
        d.openView();
        QVERIFY(d.viewShown());
        QCOMPARE(w->view->OleSubFrmX1->documentName(), QStringLiteral("新文档.rtf"));
        QCOMPARE(w->windowTitle(), QStringLiteral("文档资料"));
        d.viewButton(1);
        // Closing the view during an add writes even an untouched new document to the working
        // copy; the RTF opening shows that it is a real document and not an empty file.
        QVERIFY(d.copy().startsWith("{\\rtf1"));
        // Cancel with an empty grid: only add, and the copy is gone.
        d.press(6);
        QCOMPARE(d.buttons(), kViewNoRows);
        QVERIFY(!d.copyExists());
        QVERIFY(d.boxes.calls.isEmpty());
    }

    void readOnlyLevel()
    {
        Desk d(1);
        // The button state is checked again after each step that refreshes it, because selecting a
        // row or searching could otherwise switch the editing buttons on for a clerk who may only
        // read.
        QCOMPARE(d.buttons(), kReadOnly);
        d.clickRow(2);
        QCOMPARE(d.buttons(), kReadOnly);
        d.search(QStringLiteral("W"), QString());
        QCOMPARE(d.column(2), (QStringList{"W-003", "W-001"}));
        QCOMPARE(d.buttons(), kReadOnly);
        d.search(QStringLiteral("none"), QString());
        QCOMPARE(d.buttons(), kReadOnly);
        // An empty search brings the records back; after the search without a match there is no
        // current record to view.
        d.search(QString(), QString());
        d.openView();
        QVERIFY(d.viewShown());
        QCOMPARE(d.w->windowTitle(), kReadOnlyCaption);
    }

    // ------------------------------------------------------------ records

    void addSaves()
    {
        Desk d;
        frmwdgl *w = d.w;
        d.press(1);
        QCOMPARE(d.buttons(), kEditing);
        // An add starts in the type box, although the number box comes first in the tab order.
        QCOMPARE(QApplication::focusWidget(), w->CMBwdlx);
        QVERIFY(!w->Image1->isEnabled());
        // The blanks must be trimmed before storing and the apostrophe must survive, so the stored
        // number is "N'1".
        d.fillNew(QStringLiteral(" N'1 "));
        d.press(5);
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from wd_wd")).toInt(), 4);
        const QString where = QStringLiteral(" from wd_wd where id=4");
        QCOMPARE(d.db.scalar(QStringLiteral("select wdbh") + where).toString(), QStringLiteral("N'1"));
        QCOMPARE(d.db.scalar(QStringLiteral("select xwdx") + where).toString(), QString());
        // The text of NULL is empty too, so the line before cannot tell them apart; this one
        // proves that an empty text was stored.
        QVERIFY(!d.db.scalar(QStringLiteral("select xwdx") + where).isNull());
        QCOMPARE(d.db.scalar(QStringLiteral("select sxrq") + where).toString(), QStringLiteral("2026-12-01"));
        // The view was not opened during this add, so there is no working copy and the document
        // column stays NULL.
        QVERIFY(d.stored(4).isNull());
        QCOMPARE(w->GD1->RowCount(), 5);
        // The new record lands in the last row and becomes the current one.
        QCOMPARE(w->GD1->CurrentRow(), 4);
        QCOMPARE(w->GD1->CellAt(4, 1), QStringLiteral("4"));
        QCOMPARE(w->GD1->CellAt(4, 2), QStringLiteral("N'1"));
        QCOMPARE(w->GD1->CellAt(4, 7), QStringLiteral("2026-12-01"));
        QVERIFY(!w->wdbh->isEnabled());
        QVERIFY(d.boxes.calls.isEmpty());
    }

    void checks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: saved
        // A field of blanks counts as empty.
        QTest::newRow("number empty") << "wdbh" << "   " << "文档编号不能为空！";
        QTest::newRow("subject empty") << "TXTwjzt" << "" << "文件主题不能为空！";
        QTest::newRow("file name empty") << "TXTwjm" << " " << "文件名不能为空！";
        // Length is counted with two for a Chinese character: five make 10, exactly at the limit,
        // and are saved.
        QTest::newRow("number of five Chinese") << "wdbh" << "文档五个字" << "";
        // Six characters count as 12 and exceed the limit of 10, although the text has only six
        // letters.
        QTest::newRow("number of six Chinese") << "wdbh" << "文档六个字儿" << "文档编号不能超过 10 个字符!";
        QTest::newRow("subject of 101") << "TXTwjzt" << QString(101, u's') << "文件主题不能超过 100 个字符!";
        QTest::newRow("file name of 100") << "TXTwjm" << QString(100, u'f') << "";
        // 101 characters count as 202, just over the limit of 200.
        QTest::newRow("remarks of 101 Chinese") << "txtBZ" << QString(101, u'注') << "备注不能超过 200 个字符!";
    }
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Desk d;
        d.press(1);
        // The record is filled with valid values first and then one field is spoiled, so only the
        // check for that field can speak up.
        d.fillNew();
        // The field column holds object names, so a renamed widget makes this lookup return null,
        // and the next line stops the test before it is used.
        QWidget *box = d.w->findChild<QWidget *>(field);
        QVERIFY(box);
        retype(box, value);
        d.press(5);
        if (message.isEmpty()) {
            QVERIFY(d.boxes.calls.isEmpty());
            QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from wd_wd")).toInt(), 4);
            return;
        }
        QCOMPARE(d.boxes.texts(), QStringList{message});
        // A refused save puts the focus on the field at fault and stays in the edit, with nothing
        // written.
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from wd_wd")).toInt(), 3);
    }

    void typeMissing()
    {
        Desk d;
        d.press(1);
        retype(d.w->TXTwjzt, QStringLiteral("主题"));
        d.press(5);
        // The first failing check wins.
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("文档编号不能为空！")});
        // The recorder collects messages until cleared, so without this the second comparison
        // would also see the first one.
        d.boxes.clear();
        retype(d.w->wdbh, QStringLiteral("N-1"));
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("文档类型不能为空！")});
        QCOMPARE(QApplication::focusWidget(), d.w->CMBwdlx);
    }

    void edit_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("confirmed") << int(platform::vbOK);
        QTest::newRow("declined") << int(platform::vbCancel);
    }
    void edit()
    {
        QFETCH(int, answer);
        Desk d;
        d.clickRow(2);
        d.press(2);
        retype(d.w->TXTwjzt, QStringLiteral(" 改过的主题 "));
        // The answer has to wait in the recorder before the save is pressed, since the question is
        // asked during that click.
        d.boxes.answer(answer);
        d.press(5);
        // Saving a changed record asks first; saving a new one does not, as addSaves shows.
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        const bool confirmed = answer == platform::vbOK;
        const QString subject = confirmed ? QStringLiteral("改过的主题") : QStringLiteral("维修合同");
        QCOMPARE(d.db.scalar(QStringLiteral("select wjzt from wd_wd where id=2")).toString(), subject);
        QCOMPARE(d.w->GD1->CellAt(2, 6), subject);
        // Declined, the fields show the grid row again.
        if (!confirmed)
            QCOMPARE(d.w->TXTwjzt->text(), subject);
        // Both answers end the edit: declining does not go back to the fields but returns to
        // viewing the stored record.
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!d.w->TXTwjzt->isEnabled());
        // The view was not opened, so saving the fields leaves the missing document missing.
        QVERIFY(d.stored(2).isNull());
    }

    void selectingARowEndsAnEdit()
    {
        Desk d;
        d.press(2);
        retype(d.w->TXTwjzt, QStringLiteral("不存"));
        d.clickRow(3);
        QCOMPARE(d.w->TXTwjzt->text(), QStringLiteral("年检"));
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!d.w->TXTwjzt->isEnabled());
        // The typed subject was thrown away with the edit when the other row was selected; no
        // record may hold it.
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from wd_wd where wjzt=?"), {QStringLiteral("不存")}).toInt(), 0);
    }

    void deletes_data()
    {
        QTest::addColumn<QList<int>>("gone"); // ids deleted first, through the database
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown"); // the number shown afterwards
        // Removing records 1 and 2 leaves record 3 alone in row 1. Deleting it empties the fields
        // and leaves the buttons of an empty grid.
        QTest::newRow("the only record") << QList<int>{1, 2} << 1 << "";
        QTest::newRow("the first of several") << QList<int>{} << 1 << "W-001";
        // After a delete the record that moves up into the same row is shown. The last row has no
        // successor, so the one before it is taken: deleting row 3 shows row 2, W-001.
        QTest::newRow("the last") << QList<int>{} << 3 << "W-001";
        QTest::newRow("one in between") << QList<int>{} << 2 << "X-002";
    }
    void deletes()
    {
        QFETCH(QList<int>, gone);
        QFETCH(int, row);
        QFETCH(QString, shown);
        Desk d;
        for (int id : gone)
            d.db.exec(QStringLiteral("delete from wd_wd where id=?"), {id});
        // The records were removed behind the window's back, so the grid still lists them until a
        // search reads the table again.
        if (!gone.isEmpty())
            d.search(QString(), QString());
        d.clickRow(row);
        // Opening and closing the view leaves a working copy where the record has a document,
        // which gives the last check of this test something to look for.
        d.openView();
        d.viewButton(1);
        // The id is read from the grid before the delete, because afterwards the row belongs to
        // another record or is gone.
        const int id = d.w->GD1->CellAt(row, 1).toInt();
        d.press(3);
        QCOMPARE(d.boxes.texts(), QStringList{kDeleteQuestion});
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from wd_wd where id=?"), {id}).toInt(), 0);
        QCOMPARE(d.w->wdbh->text(), shown);
        QCOMPARE(d.buttons(), shown.isEmpty() ? kViewNoRows : kViewRows);
        QVERIFY(!d.copyExists());
    }

    void keys()
    {
        Desk d;
        d.press(1);
        QTest::keyClicks(d.w->CMBwdlx, "ab");
        QTest::keyClick(d.w->CMBwdlx, Qt::Key_Backspace);
        QCOMPARE(d.w->CMBwdlx->currentText(), QString());
        // Not even the first character of an entry picks it, and Enter
        // stays.
        testsupport::typeText(d.w->CMBwdlx, QStringLiteral("合"));
        QTest::keyClick(d.w->CMBwdlx, Qt::Key_Return);
        QCOMPARE(d.w->CMBwdlx->currentText(), QString());
        QCOMPARE(QApplication::focusWidget(), d.w->CMBwdlx);
        d.w->wdbh->setFocus();
        // The number box keeps the apostrophe and does not move on with Enter. The subject box
        // below does the opposite on both counts.
        QTest::keyClicks(d.w->wdbh, "A'1");
        QTest::keyClick(d.w->wdbh, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.w->wdbh);
        QCOMPARE(d.w->wdbh->text(), QStringLiteral("A'1"));
        d.w->TXTwjzt->setFocus();
        QTest::keyClicks(d.w->TXTwjzt, "x'y");
        QCOMPARE(d.w->TXTwjzt->text(), QStringLiteral("xy"));
        QTest::keyClick(d.w->TXTwjzt, Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != d.w->TXTwjzt);
    }

    // Another desk changed or deleted the record while this desk edited it
    // with a new document: the save is refused, nothing of this desk's is
    // stored, and the edit with its working copy is kept to try again.
    void anotherDesksChangeIsNotUndone_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QVariantList>("values");
        // The change is made after this desk's edit has begun. That order matters: a change made
        // before 修改 is pressed is picked up instead of refused, as editStartsFromTheStoredDocument
        // shows.
        QTest::newRow("changed") << "update wd_wd set wjzt='另一台的主题' where id=1" << QVariantList{};
        QTest::newRow("deleted") << "delete from wd_wd where id=1" << QVariantList{};
        QTest::newRow("its document replaced") << "update wd_wd set nr=? where id=1"
                                               << QVariantList{QByteArray("another desk's document")};
    }
    void anotherDesksChangeIsNotUndone()
    {
        QFETCH(QString, other);
        QFETCH(QVariantList, values);
        Desk d;
        d.press(2);
        d.openView();
        d.import(d.file(QStringLiteral("mine.txt"), "this desk's document"));
        d.viewButton(1);
        retype(d.w->TXTwjzt, QStringLiteral("本机的主题"));
        // Condenses the record into one text of count, subject and document, for example
        // "1|停水通知|第一份文档" at the start, or "0||" once it is deleted.
        const auto row = [&] {
            return d.db.scalar(QStringLiteral("select count(*) from wd_wd where id=1")).toString() + u'|'
                   + d.db.scalar(QStringLiteral("select wjzt from wd_wd where id=1")).toString() + u'|'
                   + d.db.scalar(QStringLiteral("select nr from wd_wd where id=1")).toString();
        };
        d.db.exec(other, values);
        // Taken after the other desk's change, so equality later means that its change stands and
        // that this desk added nothing.
        const QString before = row();
        d.boxes.answer(platform::vbOK);
        d.press(5);
        // The clerk is asked as usual, and only the confirmed save finds that the record is no
        // longer the one the edit started from.
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, DataWindow::kRowVanished}));
        QCOMPARE(row(), before);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.w->TXTwjzt->text(), QStringLiteral("本机的主题"));
        QCOMPARE(d.copy(), QByteArray("this desk's document"));
    }

    // Texts that SQL, LIKE or the code page treat specially are stored and
    // found as typed; one over its limit is refused before anything is
    // written.
    void hostileTexts_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QString>("find");    // typed into the search box
        QTest::newRow("quotes, percent, backslash") << "A'\"%_\\1" << "100% \"主题\" \\n 'x' _" << "" << "\"%_\\";
        // An emoji is two UTF-16 units and counts as four: N and two emoji make 9, within the
        // limit of 10, while the three in the next row make 12.
        QTest::newRow("emoji within the limit") << "N😀😀" << "表情😀" << "" << "😀";
        QTest::newRow("emoji past the limit") << "😀😀😀" << "主题" << "文档编号不能超过 10 个字符!" << "";
        QTest::newRow("very long subject") << "N-1" << QString(5000, u'长') << "文件主题不能超过 100 个字符!" << "";
    }
    void hostileTexts()
    {
        QFETCH(QString, number);
        QFETCH(QString, subject);
        QFETCH(QString, message);
        QFETCH(QString, find);
        Desk d;
        d.press(1);
        d.fillNew();
        // The texts are set directly because typing would change them: the subject box drops an
        // apostrophe that comes from the keyboard.
        d.w->wdbh->setText(number);
        d.w->TXTwjzt->setText(subject);
        d.press(5);
        const int count = d.db.scalar(QStringLiteral("select count(*) from wd_wd")).toInt();
        if (!message.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{message});
            QCOMPARE(count, 3);
            QCOMPARE(d.buttons(), kEditing);
            return;
        }
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(count, 4);
        QCOMPARE(d.db.scalar(QStringLiteral("select wdbh from wd_wd where id=4")).toString(), number);
        QCOMPARE(d.db.scalar(QStringLiteral("select wjzt from wd_wd where id=4")).toString(), subject);
        // The search finds it by the text as typed (the apostrophe cannot
        // be typed there); a "%" or "_" keeps its wildcard meaning, which
        // still matches itself. Pasted, as a keyboard gives an emoji whole.
        d.w->Cwjzt->setText(find);
        d.w->Cwjm->clear();
        QTest::mouseClick(d.w->Image1, Qt::LeftButton);
        // The new record must be the only hit among the four, so a search that let the special
        // characters match too much would fail here.
        QCOMPARE(d.column(2), QStringList{number});
        QCOMPARE(d.w->TXTwjzt->text(), subject);
    }

    // Only 0 and 1 lock and unlock; any other value leaves the fields and
    // the search picture as they are.
    void lockFieldsOtherValue()
    {
        Desk d;
        // The call is tried during an edit and again after a cancel, since a value that wrongly
        // locked or unlocked would go unnoticed in one of the two states.
        d.press(2);
        d.w->Lock_fields(2, 0);
        QVERIFY(d.w->wdbh->isEnabled());
        QVERIFY(d.w->TXTwjzt->isEnabled());
        QVERIFY(!d.w->Image1->isEnabled());
        d.press(6);
        d.w->Lock_fields(2, 0);
        QVERIFY(!d.w->wdbh->isEnabled());
        QVERIFY(d.w->Image1->isEnabled());
    }

    // Tab follows the panel row by row, then the picture that opens the
    // document, the search panel and the grid; Enter in a text box moves on
    // along the same order.
    void tabOrder()
    {
        Desk d;
        frmwdgl *w = d.w;
        // The expected order is a list of its own, so a widget added to the window has to be
        // entered here before its place is checked.
        const QList<QWidget *> expected{w->wdbh, w->CMBwdlx, w->CMBxwbm, w->CMBxwdx, w->DTPsxrq, w->TXTwjzt, w->TXTwjm,
                                        w->txtBZ, w->imgNR, w->Cwjzt, w->Cwjm, w->Image1, w->GD1};
        QList<QWidget *> chain;
        QWidget *at = w->wdbh;
        do {
            // The focus chain is a ring that also runs through labels and inner parts of other
            // widgets, so only the expected ones are noted, each at its first appearance. The walk
            // ends when it is back at the start.
            if (expected.contains(at) && !chain.contains(at))
                chain << at;
            at = at->nextInFocusChain();
        } while (at != w->wdbh);
        QCOMPARE(chain, expected);
        // Locked fields cannot take the focus, so Enter is tried during an edit. The number box is
        // left out because Enter stays there.
        d.press(2);
        const std::pair<QLineEdit *, QWidget *> enter[] = {{w->TXTwjzt, w->TXTwjm}, {w->TXTwjm, w->txtBZ}};
        for (const auto &[from, to] : enter) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), to);
        }
    }

    // Without a mouse: Enter moves from the search boxes to the search
    // picture and Enter there searches; Shift+Tab from the search panel
    // reaches the document picture, Space opens the view and Esc closes it.
    void keyboardAlone()
    {
        Desk d;
        frmwdgl *w = d.w;
        w->Cwjzt->setFocus();
        testsupport::typeText(w->Cwjzt, QStringLiteral("W-00"));
        QTest::keyClick(w->Cwjzt, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->Cwjm);
        QTest::keyClick(w->Cwjm, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->Image1);
        QTest::keyClick(w->Image1, Qt::Key_Return);
        QCOMPARE(d.column(2), (QStringList{"W-003", "W-001"}));
        w->Cwjzt->setFocus();
        QTest::keyClick(w->Cwjzt, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w->imgNR);
        QTest::keyClick(w->imgNR, Qt::Key_Space);
        QVERIFY(d.viewShown());
        QCOMPARE(w->view->OleSubFrmX1->shownText(), QStringLiteral("第一份文档"));
        // Esc is sent to whatever holds the focus inside the view, not to the window itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!d.viewShown());
        // Focus returns to the picture that opened the view, so the keyboard user goes on from the
        // same place.
        QCOMPARE(QApplication::focusWidget(), w->imgNR);
        // The same Esc must not have closed the window along with the view.
        QVERIFY(!d.w.isNull());
    }

    // ------------------------------------------------------------ search

    void search_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("found");
        // The hits follow the file names k1, m2, p3 rather than the ids, so X-002 comes first.
        QTest::newRow("both empty") << "" << "" << QStringList{"X-002", "W-003", "W-001"};
        QTest::newRow("file name only") << "" << "p3" << QStringList{"W-001"};
        QTest::newRow("number only") << "W-00" << "" << QStringList{"W-003", "W-001"};
        QTest::newRow("both") << "W-00" << "m2" << QStringList{"W-003"};
        // Blanks at either end are dropped and the case of letters does not matter, in both boxes.
        QTest::newRow("blanks around, letter case") << "  w-00 " << " M2" << QStringList{"W-003"};
        // The underscore stands for any one character as in LIKE, here the hyphen of "W-00".
        QTest::newRow("wildcard kept") << "W_00" << "" << QStringList{"W-003", "W-001"};
        // The exact lower-case word "cancel" counts as an empty box. With a capital letter it is
        // an ordinary text, which no record contains.
        QTest::newRow("cancel is no criterion") << "cancel" << "" << QStringList{"X-002", "W-003", "W-001"};
        QTest::newRow("Cancel is searched") << "Cancel" << "" << QStringList{};
        // Both criteria must hold: "W-00" finds two records and "k1" the third, so together they
        // find none.
        QTest::newRow("no match") << "W-00" << "k1" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QStringList, found);
        Desk d;
        // Viewing record 1 first creates a working copy. A search may change the current record,
        // so that copy must be gone afterwards, also when nothing is found.
        d.openView();
        d.viewButton(1);
        QVERIFY(d.copyExists());
        d.search(number, name);
        QCOMPARE(d.column(2), found);
        QVERIFY(!d.copyExists());
        if (found.isEmpty()) {
            QCOMPARE(d.boxes.texts(), QStringList{kNothingFound});
            QCOMPARE(d.w->wdbh->text(), QString());
            QCOMPARE(d.w->DTPsxrq->date(), QDate::currentDate());
            QCOMPARE(d.buttons(), kViewNoRows);
        } else {
            QVERIFY(d.boxes.calls.isEmpty());
            QCOMPARE(d.w->GD1->CurrentRow(), 1);
            QCOMPARE(d.w->wdbh->text(), found.first());
            QCOMPARE(d.buttons(), kViewRows);
        }
    }

    void searchBoxesDropTheApostrophe()
    {
        Desk d;
        d.w->Cwjm->setFocus();
        QTest::keyClicks(d.w->Cwjm, "p'3");
        QCOMPARE(d.w->Cwjm->text(), QStringLiteral("p3"));
        QTest::keyClick(d.w->Cwjm, Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != d.w->Cwjm);
    }

    // ------------------------------------------------------------ the document view

    void viewingReadOnly()
    {
        Desk d;
        frmwdgl *w = d.w;
        d.openView();
        QVERIFY(d.viewShown());
        // The view swaps the toolbars: its own takes the place of the window's until the view
        // closes.
        QVERIFY(!w->Toolbar1->isVisibleTo(w));
        QVERIFY(w->view->Toolbar2->isVisibleTo(w));
        QCOMPARE(w->windowTitle(), kReadOnlyCaption);
        QCOMPARE(w->view->OleSubFrmX1->shownText(), QStringLiteral("第一份文档"));
        QCOMPARE(d.copy(), kFirstDocument);
        // What is imported while viewing only is looked at.
        d.import(d.file(QStringLiteral("other.txt"), "other"));
        QCOMPARE(w->view->OleSubFrmX1->shownText(), QStringLiteral("other"));
        d.viewButton(1);
        QVERIFY(!d.viewShown());
        QVERIFY(w->Toolbar1->isVisibleTo(w));
        // The caption after closing the view is not the one the window opened with.
        QCOMPARE(w->windowTitle(), QStringLiteral("文档管理"));
        // The import was shown but not taken over: outside an edit, closing the view leaves the
        // working copy and the record with the stored document.
        QCOMPARE(d.copy(), kFirstDocument);
        QCOMPARE(d.stored(1).toByteArray(), kFirstDocument);
        // Another row: the copy goes, and a record without a document
        // shows an empty one and writes no copy.
        d.clickRow(2);
        QVERIFY(!d.copyExists());
        d.openView();
        QCOMPARE(w->view->OleSubFrmX1->documentName(), QStringLiteral("新文档.rtf"));
        QVERIFY(!d.copyExists());
        d.viewButton(1);
        // The next record's own document.
        d.clickRow(3);
        d.openView();
        QVERIFY(d.copy() == binary(200000));
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.dialogs.size(), 1);
        QCOMPARE(d.dialogs[0].Filter, QStringLiteral("Word文档(*.doc)|*.doc|"));
        QCOMPARE(d.dialogs[0].DialogTitle, QStringLiteral("选择要导入的文档"));
        QCOMPARE(d.dialogs[0].Flags, 4);
    }

    // While the view is shown, the keyboard reaches only the view: its
    // toolbar and the document. Nothing behind it takes a key, so no key
    // can change the current record and drop its working copy; closing the
    // view gives the fields back as their mode has them.
    void viewTakesTheKeyboard_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("viewing") << false;
        QTest::newRow("editing") << true;
    }
    void viewTakesTheKeyboard()
    {
        QFETCH(bool, editing);
        Desk d;
        frmwdgl *w = d.w;
        if (editing)
            d.press(2);
        d.openView();
        // Opening puts the focus on the first button of the view, so the Tab steps below start
        // from a known place.
        QCOMPARE(QApplication::focusWidget(), w->view->Toolbar2->buttonWidget(1));
        for (QWidget *behind : std::initializer_list<QWidget *>{w->GD1, w->wdbh, w->Cwjzt, w->Image1, w->imgNR})
            QVERIFY2(!behind->isEnabled(), qPrintable(behind->objectName()));
        QTest::keyClick(w->GD1, Qt::Key_Down);
        // A moved row would also drop the working copy, so both are checked after the key.
        QCOMPARE(w->GD1->CurrentRow(), 1);
        QVERIFY(d.copyExists());
        // Tab walks the view's commands; Space presses the one it is on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->view->Toolbar2->buttonWidget(2));
        d.files.push_back(d.file(QStringLiteral("keys.txt"), "imported by keys"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(w->view->OleSubFrmX1->shownText(), QStringLiteral("imported by keys"));
        QTest::keyClick(w->view->Toolbar2->buttonWidget(1), Qt::Key_Space);
        QVERIFY(!d.viewShown());
        // The grid is usable in both modes, the fields only during an edit, and the search picture
        // only outside one.
        QCOMPARE(w->GD1->isEnabled(), true);
        QCOMPARE(w->wdbh->isEnabled(), editing);
        QCOMPARE(w->Image1->isEnabled(), !editing);
        QVERIFY(w->imgNR->isEnabled());
        // The same import counts only during an edit; while viewing, the working copy keeps the
        // stored document.
        QCOMPARE(d.copy(), editing ? QByteArray("imported by keys") : kFirstDocument);
    }

    // Tab walks the shown view as it reads, and a screen reader names each
    // control it reaches; nothing behind the view is reached.
    void viewIsNamed()
    {
        Desk d;
        d.openView();
        QStringList names;
        // The view has five stops, so the fifth Tab must lead back to the first button, which is
        // checked after the loop.
        for (int step = 0; step < 5; ++step) {
            QWidget *at = QApplication::focusWidget();
            QVERIFY(at);
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(at);
            // A control without an accessibility interface is listed by its object name, so it
            // shows up as a mismatch and is not skipped.
            names << (iface ? iface->text(QAccessible::Name) : at->objectName());
            QTest::keyClick(at, Qt::Key_Tab);
        }
        QCOMPARE(names, (QStringList{"返 回", "导 入", "导 出", "用文字处理程序打开", "文档内容"}));
        QCOMPARE(QApplication::focusWidget(), d.w->view->Toolbar2->buttonWidget(1));
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(d.w->view->Frame);
        QVERIFY(view);
        QCOMPARE(view->text(QAccessible::Name), QStringLiteral("文档"));
    }

    // An imported document, saved with an edit, comes back byte for byte.
    void importEditSaveExport_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("small") << QStringLiteral("修改后的文档").toUtf8();
        // The size is 5,242,881 bytes, one more than a whole number of megabytes, so a transfer in
        // round blocks has a last byte to lose.
        QTest::newRow("several megabytes") << binary(5 * 1024 * 1024 + 1, 7);
    }
    void importEditSaveExport()
    {
        QFETCH(QByteArray, bytes);
        Desk d;
        d.press(2);
        d.openView();
        QCOMPARE(d.w->windowTitle(), QStringLiteral("文档资料"));
        d.import(d.file(QStringLiteral("import.doc"), bytes));
        d.viewButton(1);
        QVERIFY(d.copy() == bytes);
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QVERIFY(d.stored(1).toByteArray() == bytes);
        // A successful save removes the working copy, so the view opened next has to read the
        // document from the database. This makes the export a check of what was stored.
        QVERIFY(!d.copyExists());
        d.openView();
        const QString out = d.exportTo(QStringLiteral("export.doc"));
        QVERIFY(bytesOf(out) == bytes);
        QCOMPARE(d.dialogs.last().DialogTitle, QStringLiteral("选择要导出的路径"));
        QVERIFY(d.dialogs.last().saving);
    }

    // The word processor edits the frame's copy; closing the view while
    // editing keeps what it saved.
    void editInTheWordProcessor()
    {
        Desk d;
        d.press(2);
        d.openView();
        // The click goes to the frame's own button, found by its object name, not to the view's
        // toolbar.
        QTest::mouseClick(d.w->view->OleSubFrmX1->findChild<QWidget *>(QStringLiteral("documentEdit")), Qt::LeftButton);
        QCOMPARE(d.handed.size(), 1);
        // Writing to the handed path plays the word processor saving its work. The view only
        // learns of it when it closes and copies the frame's file to the working copy.
        put(d.handed[0].toLocalFile(), "edited in the word processor");
        d.viewButton(1);
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.stored(1).toByteArray(), QByteArray("edited in the word processor"));
    }

    // A document can be attached before its record exists: it waits in the working copy until the
    // save gives the record its id, here 4.
    void addWithDocument()
    {
        Desk d;
        d.press(1);
        d.openView();
        QCOMPARE(d.w->view->OleSubFrmX1->documentName(), QStringLiteral("新文档.rtf"));
        d.import(d.file(QStringLiteral("new.txt"), "new document"));
        d.viewButton(1);
        // Opening again shows the working copy.
        d.openView();
        QCOMPARE(d.w->view->OleSubFrmX1->shownText(), QStringLiteral("new document"));
        d.viewButton(1);
        d.fillNew();
        d.press(5);
        QCOMPARE(d.stored(4).toByteArray(), QByteArray("new document"));
        QVERIFY(!d.copyExists());
    }

    void workingCopyThroughTheCycle_data()
    {
        QTest::addColumn<int>("ending"); // 0 save declined, 6 cancel
        QTest::addColumn<bool>("kept");
        QTest::newRow("save declined keeps it") << 0 << true;
        QTest::newRow("cancel drops it") << 6 << false;
    }
    void workingCopyThroughTheCycle()
    {
        QFETCH(int, ending);
        QFETCH(bool, kept);
        Desk d;
        d.press(2);
        d.openView();
        d.import(d.file(QStringLiteral("imp.txt"), "imported"));
        d.viewButton(1);
        if (ending == 0) {
            d.boxes.answer(platform::vbCancel);
            // Declining the question goes back to viewing but keeps the copy, unlike a cancel.
            d.press(5);
        } else {
            d.press(ending);
        }
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.stored(1).toByteArray(), kFirstDocument);
        QCOMPARE(d.copyExists(), kept);
        // A later edit saved stores what the copy holds then.
        d.press(2);
        d.boxes.answer(platform::vbOK);
        d.press(5);
        // The second edit does not open the view. The copy kept from the declined save is stored
        // by it, while after a cancel there is no copy and the record keeps its first document.
        QCOMPARE(d.stored(1).toByteArray(), kept ? QByteArray("imported") : kFirstDocument);
    }

    // Another desk stored another document in the record after this desk
    // showed it: 修改 starts from the stored document as from the stored
    // record, so the view shows the other desk's document, and the save is
    // not refused for a document this desk no longer shows; it stores
    // what the view holds.
    void editStartsFromTheStoredDocument_data()
    {
        QTest::addColumn<QVariant>("theirs"); // what the other desk stored (Null: it took the document away)
        QTest::addColumn<QString>("then");    // "save" without the view; "view": viewed, then saved; "import"
        const QVariant text(QStringLiteral("另一台的文档").toUtf8());
        QTest::newRow("replaced, saved without the view") << text << "save";
        QTest::newRow("replaced, viewed and saved") << text << "view";
        // 3 * 1024 * 1024 + 5 gives 3,145,733 bytes, compared by content in the file and only by
        // size on the screen.
        QTest::newRow("replaced by several megabytes, viewed and saved")
            << QVariant(binary(3 * 1024 * 1024 + 5, 9)) << "view";
        QTest::newRow("replaced, this desk's document imported") << text << "import";
        QTest::newRow("taken away, viewed and saved") << QVariant(QMetaType::fromType<QByteArray>()) << "view";
    }
    void editStartsFromTheStoredDocument()
    {
        QFETCH(QVariant, theirs);
        QFETCH(QString, then);
        Desk d;
        // Viewing leaves this desk with a working copy of the old document. If 修改 kept that copy,
        // the save would put the old document back over the new one.
        d.openView();
        QCOMPARE(d.w->view->OleSubFrmX1->shownText(), QStringLiteral("第一份文档"));
        d.viewButton(1);
        QVERIFY(d.copyExists());
        d.db.exec(QStringLiteral("update wd_wd set nr=? where id=1"), {theirs});
        d.press(2);
        QCOMPARE(d.buttons(), kEditing);
        // Starts as the other desk's value and changes only where the view replaces it, by an
        // import or by starting an empty document.
        QVariant expected = theirs;
        if (then != "save") {
            d.openView();
            const platform::DocumentFrame *frame = d.w->view->OleSubFrmX1;
            if (theirs.isNull()) {
                QCOMPARE(frame->documentName(), QStringLiteral("新文档.rtf"));
                QCOMPARE(frame->shownText(), QString());
            } else {
                QCOMPARE(frame->documentName(), QStringLiteral("temp.doc"));
                // The frame reports the size in bytes, for example 18 for the six Chinese
                // characters of the short text, at three bytes each in UTF-8.
                QVERIFY2(frame->infoText().contains(QStringLiteral("大小：%1 字节").arg(theirs.toByteArray().size())),
                         qPrintable(frame->infoText()));
                // Only the short document is text; the large one is binary and has no readable
                // text to compare.
                if (theirs.toByteArray().size() < 1000)
                    QCOMPARE(frame->shownText(), QStringLiteral("另一台的文档"));
            }
            if (then == "import") {
                d.import(d.file(QStringLiteral("mine.txt"), "this desk's document"));
                expected = QByteArray("this desk's document");
            }
            d.viewButton(1);
            // Taken away: the view started an empty document.
            if (theirs.isNull())
                expected = d.copy();
            QVERIFY(d.copy() == expected.toByteArray());
        }
        retype(d.w->TXTwjzt, QStringLiteral("本机的主题"));
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.db.scalar(QStringLiteral("select wjzt from wd_wd where id=1")).toString(), QStringLiteral("本机的主题"));
        // NULL and an empty document both turn into an empty array, so whether the value is NULL
        // is compared separately from its bytes.
        QCOMPARE(d.stored(1).isNull(), expected.isNull());
        QVERIFY(d.stored(1).toByteArray() == expected.toByteArray());
        QVERIFY(!d.copyExists());
    }

    // An empty working copy does not stop the save: the fields are stored, the clerk is told that
    // the file is empty, and the record keeps its earlier document.
    void emptyWorkingCopyAtSave()
    {
        Desk d;
        d.press(2);
        d.openView();
        d.import(d.file(QStringLiteral("empty.doc"), QByteArray()));
        d.viewButton(1);
        // The path is noted before the save because the message names it, and the file itself is
        // gone afterwards.
        const QString copy = d.w->view->workingCopy().path();
        retype(d.w->TXTwjzt, QStringLiteral("新主题"));
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, copy + QStringLiteral(" empty or not found.")}));
        QCOMPARE(d.stored(1).toByteArray(), kFirstDocument);
        QCOMPARE(d.db.scalar(QStringLiteral("select wjzt from wd_wd where id=1")).toString(), QStringLiteral("新主题"));
        QVERIFY(!d.copyExists());
    }

    // A save that fails stores nothing and keeps the working copy, so the
    // edited document is not lost with it.
    void saveThatFailsKeepsTheCopy_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("the database refuses the record") << true << false;
        QTest::newRow("the working copy cannot be read") << false << false;
        QTest::newRow("the working copy is 512 MB") << false << true;
    }
    void saveThatFailsKeepsTheCopy()
    {
        QFETCH(bool, adding);
        QFETCH(bool, tooLarge);
        Desk d;
        // The path is known before a copy exists, which lets the test put something unusable in
        // its place.
        const QString copy = d.w->view->workingCopy().path();
        if (adding) {
            d.press(1);
            d.openView();
            d.import(d.file(QStringLiteral("imp.txt"), "imported"));
            d.viewButton(1);
            d.fillNew();
            // The refusal comes from the database at the insert, after the fields have passed
            // their checks.
            d.db.refuse(QStringLiteral("insert"), QStringLiteral("wd_wd"), QString(), QStringLiteral("refused"));
        } else {
            d.press(2);
            retype(d.w->TXTwjzt, QStringLiteral("新主题"));
            if (tooLarge) {
                // A sparse file: its size without its bytes on the disk.
                QFile big(copy);
                // 32768 * 16384 is 536,870,912 bytes, exactly 512 MB. The file only has to have
                // this size, because the save gives up on it with an overflow message.
                QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64(32768) * 16384));
            } else {
                // A folder in the copy's place exists but cannot be read as a file, which makes
                // the save fail while reading the document.
                QVERIFY(QDir().mkdir(copy));
            }
            // Only a changed record asks before saving, so the adding case queues no answer.
            d.boxes.answer(platform::vbOK);
        }
        d.press(5);
        QCOMPARE(d.buttons(), kEditing);
        QVERIFY(!d.boxes.calls.isEmpty());
        if (adding) {
            QCOMPARE(d.copy(), QByteArray("imported"));
        } else if (tooLarge) {
            QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, QStringLiteral("SAVEPIC\r\n溢出")}));
            QCOMPARE(QFileInfo(copy).size(), qint64(32768) * 16384);
        } else {
            QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, QStringLiteral("SAVEPIC\r\n%1 是文件夹，不是文件。")
                                                                        .arg(QDir::toNativeSeparators(copy))}));
            QVERIFY(QFileInfo(copy).isDir());
        }
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from wd_wd")).toInt(), 3);
        // The subject was retyped and the save confirmed, yet the old one is still stored: fields
        // and document are saved together or not at all.
        QCOMPARE(d.db.scalar(QStringLiteral("select wjzt from wd_wd where id=1")).toString(), QStringLiteral("停水通知"));
        QCOMPARE(d.stored(1).toByteArray(), kFirstDocument);
    }

    // The table's ids are used up: the add is refused with a message,
    // nothing is stored, and the typed record and its document stay.
    void addPastTheLastId()
    {
        Desk d;
        // New ids follow the highest one in the table, so a record with 32767 leaves no number for
        // the next.
        d.db.exec(QStringLiteral("update wd_wd set id=32767 where id=3"));
        d.press(1);
        d.openView();
        d.import(d.file(QStringLiteral("imp.txt"), "imported"));
        d.viewButton(1);
        d.fillNew();
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("溢出")});
        QCOMPARE(d.buttons(), kEditing);
        // The typed values stay in the fields, so the clerk does not have to enter the record
        // again.
        QCOMPARE(d.w->wdbh->text(), QStringLiteral("N-1"));
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from wd_wd")).toInt(), 3);
        QCOMPARE(d.copy(), QByteArray("imported"));
    }

    void importThatTakesNothing_data()
    {
        QTest::addColumn<QString>("chosen"); // in the test's folder; "": cancel
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << "" << "";
        QTest::newRow("no such file") << "gone.doc" << "%1没有找到文件";
        QTest::newRow("a folder") << "folder" << "%1 是文件夹，不是文件。";
    }
    void importThatTakesNothing()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        Desk d;
        QVERIFY(QDir(d.dir.path()).mkdir(QStringLiteral("folder")));
        d.press(2);
        d.openView();
        // A cancel has to stay an empty path; joined with the folder, it would name the folder
        // itself and test another case.
        const QString path = chosen.isEmpty() ? QString() : d.dir.filePath(chosen);
        d.import(path);
        QCOMPARE(d.boxes.texts(), message.isEmpty() ? QStringList{} : QStringList{message.arg(QDir::toNativeSeparators(path))});
        // A failed import leaves both the view and, after closing, the working copy with the
        // document that was there before.
        QCOMPARE(d.w->view->OleSubFrmX1->shownText(), QStringLiteral("第一份文档"));
        d.viewButton(1);
        QCOMPARE(d.copy(), kFirstDocument);
    }

    void exportThatWritesNothing_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << "" << "";
        QTest::newRow("a folder") << "folder" << "%1 是文件夹，不能写成文件。";
        QTest::newRow("folder gone") << "gone/x.doc" << "无法写入文件 %1";
    }
    void exportThatWritesNothing()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        Desk d;
        QVERIFY(QDir(d.dir.path()).mkdir(QStringLiteral("folder")));
        d.openView();
        const QString path = chosen.isEmpty() ? QString() : d.dir.filePath(chosen);
        // The path is queued by hand, because exportTo would join an empty name with the folder
        // and so could not play a cancel.
        d.files.push_back(path);
        d.viewButton(3);
        if (message.isEmpty())
            QVERIFY(d.boxes.calls.isEmpty());
        else
            QVERIFY2(d.boxes.last().startsWith(message.arg(QDir::toNativeSeparators(path))), qPrintable(d.boxes.last()));
        // Only plain files are listed, so the folder made above does not count; a half-written
        // export would.
        QCOMPARE(QDir(d.dir.path()).entryList(QDir::Files), QStringList{});
        QVERIFY(d.viewShown());
    }

    void closeRequest_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("escape");
        QTest::newRow("viewing, close button") << false << false;
        QTest::newRow("editing, Esc") << true << true;
    }
    void closeRequest()
    {
        QFETCH(bool, editing);
        QFETCH(bool, escape);
        Desk d;
        if (editing)
            d.press(2);
        d.openView();
        d.import(d.file(QStringLiteral("imp.txt"), "imported"));
        const QString copy = d.w->view->workingCopy().path();
        // Closes either by key or through the window's frame. No event loop runs between the
        // steps, so the deferred deletion is carried out here; without it the window would still
        // exist when the test asks whether it is gone.
        const auto request = [&] {
            if (escape)
                QTest::keyClick(d.w->view->OleSubFrmX1, Qt::Key_Escape);
            else
                d.w->frame()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // The first request closes only the view, by the same rule as its return button: an import
        // is kept during an edit and dropped otherwise. It takes a second request to close the
        // window.
        request();
        QVERIFY(!d.w.isNull());
        QVERIFY(!d.viewShown());
        QCOMPARE(d.w->windowTitle(), QStringLiteral("文档管理"));
        QCOMPARE(bytesOf(copy), editing ? QByteArray("imported") : kFirstDocument);
        request();
        // The pointer clears itself when the window is deleted, so a null here means the window
        // has really gone.
        QVERIFY(d.w.isNull());
        // The working copy goes with its window, and the import it held during the edit is not
        // stored, as the last check shows.
        QVERIFY(!QFile::exists(copy));
        QVERIFY(d.main->mdiArea()->subWindowList().isEmpty());
        QCOMPARE(d.db.scalar(QStringLiteral("select nr from wd_wd where id=1")).toByteArray(), kFirstDocument);
    }

    // Two windows show documents at once, each through its own working
    // copy: neither overwrites nor deletes the other's.
    void twoWindowsAtOnce()
    {
        Desk d;
        d.db.exec(QStringLiteral("insert into gs_sb (id, sbmc, zcbh, nr) values (1, ?, ?, ?)"),
                  {QStringLiteral("水泵"), QStringLiteral("Z-1"), QByteArray("equipment manual")});
        // Stands in for a second window: a plain widget, a toolbar and a host are enough for a
        // DocumentView, which shows that the view does not depend on the archive window.
        QWidget other;
        other.setWindowTitle(QStringLiteral("工程设备"));
        auto *bar = new platform::Toolbar(&other);
        DocumentView::Host host;
        host.table = QStringLiteral("gs_sb");
        // The host is asked through these functions. Here they describe a window in the middle of
        // editing record 1, so closing its view keeps an import.
        host.editing = [] { return true; };
        host.adding = [] { return false; };
        host.hasRows = [] { return true; };
        host.currentId = [] { return 1; };
        host.closedCaption = QStringLiteral("工程设备");
        // Declared after the widget and the host, so it is destroyed before them.
        DocumentView equipment(&other, bar, host, 0, 580, 9195, 6255);

        d.press(2);
        d.openView();
        d.import(d.file(QStringLiteral("archive.txt"), "archive edit"));
        equipment.open();
        QCOMPARE(equipment.OleSubFrmX1->shownText(), QStringLiteral("equipment manual"));
        QVERIFY(equipment.workingCopy().path() != d.w->view->workingCopy().path());
        // The archive's import is still only in its open view. Its working copy keeps the stored
        // document until that view closes, and opening the other view must not touch it.
        QCOMPARE(d.copy(), kFirstDocument);
        d.viewButton(1);
        files_import(equipment, d, d.file(QStringLiteral("equipment.txt"), "equipment edit"));
        QVERIFY(equipment.close());
        QCOMPARE(bytesOf(equipment.workingCopy().path()), QByteArray("equipment edit"));
        QCOMPARE(d.copy(), QByteArray("archive edit"));
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.stored(1).toByteArray(), QByteArray("archive edit"));
        // Saving the archive record removes its own copy only; the other view's copy stays, and
        // since that record was not saved, the database still holds its old document.
        QCOMPARE(bytesOf(equipment.workingCopy().path()), QByteArray("equipment edit"));
        QCOMPARE(d.db.scalar(QStringLiteral("select nr from gs_sb where id=1")).toByteArray(), QByteArray("equipment manual"));
    }

private:
    // Works like Desk::import for a view that does not belong to the archive window, by calling
    // the button's handler directly. It is an ordinary private function and not a slot, so the
    // test runner does not take it for a test.
    static void files_import(DocumentView &view, Desk &d, const QString &path)
    {
        d.files.push_back(path);
        view.Toolbar2_ButtonClick(2);
    }
};

// Supplies main with the application object the widgets need. The generated file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstFrmWdgl)
#include "tst_frmwdgl.moc"
