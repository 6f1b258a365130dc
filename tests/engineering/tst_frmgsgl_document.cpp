// The equipment's attached document in the engineering window: the view on
// the equipment tab, the working copy that follows the item current in the
// grid, and what a save of the item stores of it.

#include "documents/documentview.h"
#include "documents/frmwdgl.h"
#include "engineering/frmgsgl.h"
#include "shell/datawindow.h"
#include "shell/frmMainten.h"
#include "support/deskdriver.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/desktop.h"
#include "platform/documentframe.h"
#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

using namespace pelora;
using testsupport::TestDatabase;
using testsupport::kEditing;
using testsupport::kModifyQuestion;
using testsupport::kViewRows;
using testsupport::retype;

namespace {

const QString kEngineer = QStringLiteral("工程员");
const QString kCaption = QStringLiteral("工程设备");
const QString kReadOnlyCaption = QStringLiteral("工程设备  (只读)");
const QString kNewDocument = QStringLiteral("新文档.rtf");
const QByteArray kPumpManual = QStringLiteral("一号水泵说明书").toUtf8();

QByteArray binary(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + i / 251 + seed) & 0xFF);
    return b;
}

const QByteArray kLiftManual = binary(150000, 3);

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void typesOnly(const TestDatabase &db)
{
    for (const QString &type : {QStringLiteral("水泵类"), QStringLiteral("电梯类")})
        db.exec(QStringLiteral("insert into csz (id, csz) values (0, ?)"), {type});
}

// Three items: a pump with a short manual, a lift with a large binary one,
// a fire pump without a document. Each keeps a department no field shows.
void standardData(const TestDatabase &db)
{
    const QString insert = QStringLiteral("insert into gs_sb (id,sblx,sbmc,zcbh,sybm,sccj,ccrq,azwz,azrq,yz,zjnx,bz,nr) "
                                          "values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    db.exec(insert, {1, QStringLiteral("水泵类"), QStringLiteral("生活水泵"), QStringLiteral("Z-001"),
                     QStringLiteral("工程部"), QStringLiteral("东方泵业"), QStringLiteral("2020-01-02"),
                     QStringLiteral("地下一层"), QStringLiteral("2020-03-04"), 1200, 10, QStringLiteral("备注一"),
                     kPumpManual});
    db.exec(insert, {2, QStringLiteral("电梯类"), QStringLiteral("客梯"), QStringLiteral("Z-002"),
                     QStringLiteral("物业部"), QStringLiteral("上海电梯"), QStringLiteral("2019-05-06"),
                     QStringLiteral("一号楼"), QStringLiteral("2019-07-08"), 98000, 15, QString(""), kLiftManual});
    db.exec(insert, {3, QStringLiteral("水泵类"), QStringLiteral("消防泵"), QStringLiteral("Z-003"),
                     QStringLiteral("保安部"), QString(""), QStringLiteral("2021-01-01"), QString(""),
                     QStringLiteral("2021-02-01"), 800, 8, QString(""), QVariant(QMetaType::fromType<QByteArray>())});
    typesOnly(db);
}

// A signed-in engineer with every engineering register (and the archive),
// the main window, and the engineering window opened from its menu. The
// file dialogs take their answers from `files`.
struct Desk : testsupport::WindowDesk<frmgsgl> {
    QTemporaryDir dir;
    std::deque<QString> files;
    QList<DocumentDialog> dialogs;

    explicit Desk(bool data = true)
        : WindowDesk({.item = QStringLiteral("gcsb"), .user = kEngineer,
                      .levels = testsupport::levelsFrom(13, {2, 2, 2, 2, 2, 2}),
                      .prepare = data ? testsupport::Prepare(standardData) : testsupport::Prepare(typesOnly)})
    {
        setDocumentDialogHook([this](const DocumentDialog &d) {
            dialogs << d;
            if (files.empty())
                return QString();
            const QString f = files.front();
            files.pop_front();
            return f;
        });
        platform::setOpenUrlHook([](const QUrl &) { return true; });
    }
    ~Desk()
    {
        // The windows close while the hooks and the folder they may use
        // are still there.
        main.reset();
        setDocumentDialogHook({});
        platform::setOpenUrlHook({});
    }

    DocumentView &view() const { return *w->view; }
    void viewButton(int button) { testsupport::pressButton(w->view->Toolbar2, button); }
    void openView() { QTest::mouseClick(w->imgNR, Qt::LeftButton); }
    bool viewShown() const { return w->view->isShown(); }
    QString shownName() const { return w->view->OleSubFrmX1->documentName(); }
    QByteArray copy() const { return bytesOf(w->view->workingCopy().path()); }
    bool copyExists() const { return w->view->workingCopy().exists(); }
    int currentItem() const { return w->GD1->CellAt(w->GD1->CurrentRow(), frmgsgl::kIdCol).trimmed().toInt(); }
    QVariant stored(int id) const { return db.scalar(QStringLiteral("select nr from gs_sb where id=?"), {id}); }
    QString column(const QString &name, int id) const
    {
        return db.scalar(QStringLiteral("select %1 from gs_sb where id=?").arg(name), {id}).toString();
    }

    // A click on the grid row of the item; the hidden id column comes
    // first, so the click goes to the first column that shows.
    void selectItem(int id)
    {
        platform::Grid *g = w->GD1;
        int row = 1;
        while (row < g->RowCount() && g->CellAt(row, frmgsgl::kIdCol).trimmed().toInt() != id)
            ++row;
        QVERIFY2(row < g->RowCount(), "the item is not in the grid");
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            const QModelIndex cell = g->model()->index(row - 1, c);
            g->scrollTo(cell);
            const QRect r = g->visualRect(cell);
            if (r.isEmpty())
                continue;
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
            break;
        }
        QCOMPARE(currentItem(), id);
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the test's file");
        return path;
    }
    // Imports the file into the open view through the open dialog.
    void import(const QString &path)
    {
        files.push_back(path);
        viewButton(2);
    }
    // Edits the item with a document imported through the view.
    void editWithDocument(int id, const QByteArray &bytes)
    {
        selectItem(id);
        press(2);
        openView();
        import(file(QStringLiteral("imported.doc"), bytes));
        viewButton(1);
    }
    void fillNew(const QString &number)
    {
        testsupport::enterField(w->cmbsblx, QStringLiteral("电梯类"));
        retype(w->txtsbmc, QStringLiteral("货梯"));
        retype(w->txtzcbh, number);
    }
};

} // namespace

class TstFrmGsglDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Viewing an item without a document shows an empty one, read-only;
    // closing it leaves no working copy and stores nothing.
    void viewingWithoutADocument()
    {
        Desk d;
        d.selectItem(3);
        d.openView();
        QVERIFY(d.viewShown());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!d.w->Toolbar1->isVisibleTo(d.w));
        QVERIFY(d.view().Toolbar2->isVisibleTo(d.w));
        // The view takes the record toolbar's place and covers the tabs.
        QCOMPARE(d.view().Toolbar2->geometry(), d.w->Toolbar1->geometry());
        QVERIFY(d.view().Frame->geometry().contains(d.w->stbSB->geometry()));
        QCOMPARE(d.shownName(), kNewDocument);
        QCOMPARE(d.w->windowTitle(), kReadOnlyCaption);
        QVERIFY(!d.copyExists());
        d.viewButton(1);
        QVERIFY(!d.viewShown());
        QVERIFY(d.w->Toolbar1->isVisibleTo(d.w));
        QCOMPARE(d.w->windowTitle(), kCaption);
        QVERIFY(!d.copyExists());
        QVERIFY(d.stored(3).isNull());
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(d.boxes.calls.isEmpty());
    }

    // With no item in the grid, viewing has nothing to show.
    void emptyGridWhileViewing()
    {
        Desk d(false);
        d.openView();
        QVERIFY(!d.viewShown());
        QVERIFY(d.w->Toolbar1->isVisibleTo(d.w));
        QCOMPARE(d.w->windowTitle(), kCaption);
        QVERIFY(!d.copyExists());
        QVERIFY(d.boxes.calls.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A new item starts from a new empty document, whatever item was
    // viewed before, and takes the document it was given in the view byte
    // for byte: the new empty one as closed, or one imported in its place.
    // An add cancelled takes its copy with it.
    void addingAnItem_data()
    {
        QTest::addColumn<bool>("items");
        QTest::addColumn<QByteArray>("imported"); // empty: none
        QTest::addColumn<bool>("saved");          // else cancelled
        QTest::newRow("empty grid, the new document") << false << QByteArray() << true;
        QTest::newRow("empty grid, an imported one") << false << binary(70000, 9) << true;
        QTest::newRow("after viewing an item") << true << QByteArray() << true;
        QTest::newRow("after viewing an item, cancelled") << true << QByteArray("imported") << false;
    }
    void addingAnItem()
    {
        QFETCH(bool, items);
        QFETCH(QByteArray, imported);
        QFETCH(bool, saved);
        Desk d(items);
        if (items) {
            d.selectItem(1);
            d.openView();
            d.viewButton(1);
            QCOMPARE(d.copy(), kPumpManual);
        }
        d.press(1);
        d.openView();
        QVERIFY(d.viewShown());
        QCOMPARE(d.shownName(), kNewDocument);
        QCOMPARE(d.w->windowTitle(), kCaption);
        if (!imported.isEmpty())
            d.import(d.file(QStringLiteral("manual.doc"), imported));
        d.viewButton(1);
        QVERIFY(d.copyExists());
        const QByteArray closed = d.copy();
        QVERIFY(!closed.isEmpty());
        if (!imported.isEmpty())
            QVERIFY(closed == imported);
        // Opened again, the view shows the working copy.
        d.openView();
        QVERIFY(bytesOf(d.view().OleSubFrmX1->documentFile()) == closed);
        d.viewButton(1);
        d.fillNew(QStringLiteral("Z-100"));
        d.press(saved ? 5 : 6);
        QVERIFY(d.boxes.calls.isEmpty());
        QCOMPARE(d.buttons(), kViewRows);
        QVERIFY(!d.copyExists());
        const QVariant stored = d.db.scalar(QStringLiteral("select nr from gs_sb where zcbh='Z-100'"));
        if (saved)
            QVERIFY(stored.toByteArray() == closed);
        else
            QVERIFY(!stored.isValid());
        if (items)
            QCOMPARE(d.stored(1).toByteArray(), kPumpManual);
    }

    // Whatever way another item becomes the current one, the view shows
    // that item's document, never the one viewed before.
    void eachItemShowsItsOwnDocument_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("a click on its row") << "click";
        QTest::newRow("the arrow key in the grid") << "key";
        QTest::newRow("the item viewed deleted") << "delete";
        QTest::newRow("a search that finds only it") << "search";
    }
    void eachItemShowsItsOwnDocument()
    {
        QFETCH(QString, move);
        Desk d;
        d.selectItem(1);
        d.openView();
        QCOMPARE(d.view().OleSubFrmX1->shownText(), QStringLiteral("一号水泵说明书"));
        d.viewButton(1);
        QCOMPARE(d.copy(), kPumpManual);
        if (move == "click") {
            d.selectItem(2);
        } else if (move == "key") {
            QTest::keyClick(d.w->GD1, Qt::Key_Down);
        } else if (move == "delete") {
            d.boxes.answer(platform::vbOK);
            d.press(3);
            QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from gs_sb where id=1")).toInt(), 0);
        } else {
            retype(d.w->Czcbh, QStringLiteral("Z-002"));
            QTest::mouseClick(d.w->Image1, Qt::LeftButton);
            QCOMPARE(d.w->GD1->RowCount(), 2);
        }
        QCOMPARE(d.currentItem(), 2);
        d.openView();
        QVERIFY(d.copy() == kLiftManual);
        d.viewButton(1);
        // Edited and saved without a look at the document, the item keeps
        // its own.
        d.boxes.clear();
        d.press(2);
        retype(d.w->txtbz, QStringLiteral("年检"));
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QVERIFY(d.stored(2).toByteArray() == kLiftManual);
        QCOMPARE(d.column(QStringLiteral("bz"), 2), QStringLiteral("年检"));
    }

    // A changed document goes with the edit that ends without a save; a
    // save refused by a check or declined keeps it for the next try.
    void editEndedWithoutASave_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("kept");
        QTest::newRow("cancel") << "cancel" << QStringList{} << false;
        QTest::newRow("save declined") << "declined" << QStringList{kModifyQuestion} << true;
        QTest::newRow("save refused by a check") << "refused" << QStringList{"设备名称不能为空！"} << true;
    }
    void editEndedWithoutASave()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, messages);
        QFETCH(bool, kept);
        Desk d;
        d.editWithDocument(1, "changed manual");
        QCOMPARE(d.copy(), QByteArray("changed manual"));
        if (ending == "cancel") {
            d.press(6);
        } else if (ending == "declined") {
            d.boxes.answer(platform::vbCancel);
            d.press(5);
        } else {
            retype(d.w->txtsbmc, QString());
            d.press(5);
        }
        QCOMPARE(d.boxes.texts(), messages);
        QCOMPARE(d.buttons(), ending == "refused" ? kEditing : kViewRows);
        QCOMPARE(d.stored(1).toByteArray(), kPumpManual);
        QCOMPARE(d.column(QStringLiteral("sbmc"), 1), QStringLiteral("生活水泵"));
        QCOMPARE(d.copyExists(), kept);
        d.openView();
        QCOMPARE(d.view().OleSubFrmX1->shownText(),
                 kept ? QStringLiteral("changed manual") : QStringLiteral("一号水泵说明书"));
    }

    // A working copy the save cannot take stores nothing and is kept, so
    // the edited document is not lost; an empty one leaves the stored
    // document as it was and the record is saved.
    void savingACopyItCannotTake_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("copyIs"); // "folder", "empty", "refused" (by the database)
        QTest::newRow("adding, the copy a folder") << true << "folder";
        QTest::newRow("editing, the copy a folder") << false << "folder";
        QTest::newRow("editing, the copy empty") << false << "empty";
        QTest::newRow("adding, the database refuses") << true << "refused";
    }
    void savingACopyItCannotTake()
    {
        QFETCH(bool, adding);
        QFETCH(QString, copyIs);
        Desk d;
        const QString copy = d.view().workingCopy().path();
        if (adding) {
            d.press(1);
            d.openView();
            d.import(d.file(QStringLiteral("imported.doc"), "imported"));
            d.viewButton(1);
            d.fillNew(QStringLiteral("Z-100"));
        } else {
            d.editWithDocument(1, "imported");
            retype(d.w->txtsbmc, QStringLiteral("新名称"));
            d.boxes.answer(platform::vbOK);
        }
        if (copyIs == "folder") {
            QVERIFY(QFile::remove(copy));
            QVERIFY(QDir().mkdir(copy));
        } else if (copyIs == "empty") {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else {
            d.db.refuse(QStringLiteral("insert"), QStringLiteral("gs_sb"), QString(), QStringLiteral("refused"));
        }
        d.press(5);
        const QStringList asked = adding ? QStringList{} : QStringList{kModifyQuestion};
        const int rows = d.db.scalar(QStringLiteral("select count(*) from gs_sb")).toInt();
        if (copyIs == "empty") {
            QCOMPARE(d.boxes.texts(), asked + QStringList{copy + QStringLiteral(" empty or not found.")});
            QCOMPARE(d.buttons(), kViewRows);
            QCOMPARE(d.column(QStringLiteral("sbmc"), 1), QStringLiteral("新名称"));
            QCOMPARE(d.stored(1).toByteArray(), kPumpManual);
            QVERIFY(!d.copyExists());
            return;
        }
        if (copyIs == "folder")
            QCOMPARE(d.boxes.texts(), asked + QStringList{QStringLiteral("SAVEPIC\r\n%1 是文件夹，不是文件。")
                                                                 .arg(QDir::toNativeSeparators(copy))});
        else
            QCOMPARE(d.boxes.calls.size(), 1);
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(rows, 3);
        QCOMPARE(d.column(QStringLiteral("sbmc"), 1), QStringLiteral("生活水泵"));
        QCOMPARE(d.stored(1).toByteArray(), kPumpManual);
        if (copyIs == "folder")
            QVERIFY(QFileInfo(copy).isDir());
        else
            QCOMPARE(d.copy(), QByteArray("imported"));
    }

    // An edit saved without the view leaves the document, and the
    // department no field shows, as stored: a document as much as none.
    void editWithoutTheView_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("an item with a document") << 1;
        QTest::newRow("an item with a large binary document") << 2;
        QTest::newRow("an item without one") << 3;
    }
    void editWithoutTheView()
    {
        QFETCH(int, id);
        Desk d;
        const QVariant document = d.stored(id);
        const QString department = d.column(QStringLiteral("sybm"), id);
        d.selectItem(id);
        d.press(2);
        retype(d.w->txtsbmc, QStringLiteral("新名称"));
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.column(QStringLiteral("sbmc"), id), QStringLiteral("新名称"));
        QCOMPARE(d.stored(id).isNull(), document.isNull());
        QCOMPARE(d.stored(id).toByteArray(), document.toByteArray());
        QCOMPARE(d.column(QStringLiteral("sybm"), id), department);
    }

    // A document imported during an edit replaces the stored one, byte for
    // byte, and only that item's; it is exported as stored.
    void importedDocumentReplacesTheStoredOne_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("over a document") << 1 << QStringLiteral("新的说明书").toUtf8();
        QTest::newRow("where there was none, a megabyte") << 3 << binary(1024 * 1024 + 7, 5);
    }
    void importedDocumentReplacesTheStoredOne()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, bytes);
        Desk d;
        const QString department = d.column(QStringLiteral("sybm"), id);
        d.editWithDocument(id, bytes);
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QVERIFY(d.stored(id).toByteArray() == bytes);
        QCOMPARE(d.column(QStringLiteral("sybm"), id), department);
        QVERIFY(d.stored(2).toByteArray() == kLiftManual);
        QVERIFY(!d.copyExists());
        d.openView();
        const QString out = d.dir.filePath(QStringLiteral("out.doc"));
        d.files.push_back(out);
        d.viewButton(3);
        QVERIFY(bytesOf(out) == bytes);
        QCOMPARE(d.dialogs.last().DialogTitle, QStringLiteral("选择要导出的路径"));
        QCOMPARE(d.dialogs.last().Filter, QStringLiteral("Word文档(*.doc)|*.doc|"));
        QCOMPARE(d.dialogs.last().Flags, 4);
        QVERIFY(d.dialogs.last().saving);
    }

    // An import that takes nothing leaves the shown document as it was.
    void importThatTakesNothing_data()
    {
        QTest::addColumn<QString>("chosen"); // in the test's folder; "": cancel
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << "" << true << "";
        QTest::newRow("no such file, viewing") << "gone.doc" << false << "%1没有找到文件";
        QTest::newRow("no such file, editing") << "gone.doc" << true << "%1没有找到文件";
    }
    void importThatTakesNothing()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, editing);
        QFETCH(QString, message);
        Desk d;
        if (editing)
            d.press(2);
        d.openView();
        const QString path = chosen.isEmpty() ? QString() : d.dir.filePath(chosen);
        d.import(path);
        QCOMPARE(d.boxes.texts(), message.isEmpty() ? QStringList{} : QStringList{message.arg(path)});
        QCOMPARE(d.dialogs.last().DialogTitle, QStringLiteral("选择要导入的文档"));
        QVERIFY(!d.dialogs.last().saving);
        QCOMPARE(d.view().OleSubFrmX1->shownText(), QStringLiteral("一号水泵说明书"));
        QVERIFY(d.viewShown());
        d.viewButton(1);
        QCOMPARE(d.copy(), kPumpManual);
    }

    // A cancelled export writes nothing, also after an import.
    void cancelledExportWritesNothing()
    {
        Desk d;
        d.openView();
        const QString imported = d.file(QStringLiteral("imported.doc"), "imported");
        d.import(imported);
        d.viewButton(3);
        QCOMPARE(QDir(d.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("imported.doc")});
        QVERIFY(d.boxes.calls.isEmpty());
        QVERIFY(d.viewShown());
        QCOMPARE(d.view().OleSubFrmX1->shownText(), QStringLiteral("imported"));
    }

    // A close request while the view is shown closes only the view (the
    // shown document becoming the working copy while editing); the next
    // one closes the window, its working copy with it.
    void closeRequest_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("escape");
        QTest::newRow("viewing, the frame's close") << false << false;
        QTest::newRow("editing, the frame's close") << true << false;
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
        d.import(d.file(QStringLiteral("imported.doc"), "imported"));
        const QString copy = d.view().workingCopy().path();
        const auto request = [&] {
            if (escape)
                QTest::keyClick(d.view().OleSubFrmX1, Qt::Key_Escape);
            else
                d.w->frame()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        request();
        QVERIFY(!d.w.isNull());
        QVERIFY(!d.viewShown());
        QVERIFY(d.w->Toolbar1->isVisibleTo(d.w));
        QCOMPARE(d.w->windowTitle(), kCaption);
        QCOMPARE(bytesOf(copy), editing ? QByteArray("imported") : kPumpManual);
        QCOMPARE(d.buttons(), editing ? kEditing : kViewRows);
        request();
        QVERIFY(d.w.isNull());
        QVERIFY(!QFile::exists(copy));
        QVERIFY(d.main->mdiArea()->subWindowList().isEmpty());
        QCOMPARE(d.stored(1).toByteArray(), kPumpManual);
    }

    // Another desk changed the item, or stored a different document for
    // it, since this desk read the one it changed: the save is refused,
    // nothing of this desk's is written, and the edit with its working copy
    // stays.
    void anotherDeskChangedTheItem_data()
    {
        const QVariant theirs = QByteArray("another desk's manual");
        const QVariant none(QMetaType::fromType<QByteArray>());
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("name"); // empty: the item deleted
        QTest::addColumn<QVariant>("document");
        QTest::addColumn<bool>("racing");
        QTest::newRow("its document replaced") << 1 << "update gs_sb set nr=? where id=1" << QVariantList{theirs}
                                               << "生活水泵" << theirs << false;
        QTest::newRow("its document removed") << 1 << "update gs_sb set nr=null where id=1" << QVariantList{}
                                              << "生活水泵" << none << false;
        QTest::newRow("a document given to an item without one")
            << 3 << "update gs_sb set nr=? where id=3" << QVariantList{theirs} << "消防泵" << theirs << false;
        QTest::newRow("its name changed") << 1 << "update gs_sb set sbmc='另一台的名称' where id=1" << QVariantList{}
                                          << "另一台的名称" << QVariant(kPumpManual) << false;
        QTest::newRow("deleted") << 1 << "delete from gs_sb where id=1" << QVariantList{} << "" << none << false;
        QTest::newRow("its document replaced at the same moment")
            << 1 << "update gs_sb set nr=? where id=1" << QVariantList{theirs} << "生活水泵" << theirs << true;
    }
    void anotherDeskChangedTheItem()
    {
        QFETCH(int, id);
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QString, name);
        QFETCH(QVariant, document);
        QFETCH(bool, racing);
        if (racing && !testsupport::isPostgres())
            QSKIP("two desktops writing at the same moment need the shared server");
        Desk d;
        const QString remark = d.column(QStringLiteral("bz"), id);
        d.editWithDocument(id, "this desk's manual");
        retype(d.w->txtbz, QStringLiteral("本机备注"));
        d.boxes.answer(platform::vbOK);
        if (racing) {
            const testsupport::Race race = testsupport::raceAnotherDesk(d.db, sql, params, [&] { d.press(5); });
            QVERIFY2(race.failure.isEmpty(), qPrintable(race.failure));
            QVERIFY(race.sawWait);
        } else {
            d.db.exec(sql, params);
            d.press(5);
        }
        QCOMPARE(d.boxes.texts(), (QStringList{kModifyQuestion, DataWindow::kRowVanished}));
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from gs_sb where id=?"), {id}).toInt(), name.isEmpty() ? 0 : 1);
        if (!name.isEmpty()) {
            QCOMPARE(d.column(QStringLiteral("sbmc"), id), name);
            QCOMPARE(d.column(QStringLiteral("bz"), id), remark);
            QCOMPARE(d.stored(id).isNull(), document.isNull());
            QCOMPARE(d.stored(id).toByteArray(), document.toByteArray());
        }
        QCOMPARE(d.buttons(), kEditing);
        QCOMPARE(d.w->txtbz->text(), QStringLiteral("本机备注"));
        QCOMPARE(d.copy(), QByteArray("this desk's manual"));
    }

    // Another desk stored another document for the item after this desk
    // showed it: 修改 starts from the stored document as from the stored
    // item, so the view shows the other desk's document, and the save is
    // not refused for a document this desk no longer shows; it stores what
    // the view holds.
    void editStartsFromTheStoredDocument_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<QString>("then"); // "save" without the view; "view": viewed, then saved; "import"
        const QByteArray text = QStringLiteral("另一台的说明书").toUtf8();
        QTest::newRow("replaced, saved without the view") << 1 << text << "save";
        QTest::newRow("replaced, viewed and saved") << 1 << text << "view";
        QTest::newRow("a large one replaced, viewed and saved") << 2 << binary(2 * 1024 * 1024 + 3, 5) << "view";
        QTest::newRow("replaced, this desk's document imported") << 1 << text << "import";
    }
    void editStartsFromTheStoredDocument()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, theirs);
        QFETCH(QString, then);
        Desk d;
        d.selectItem(id);
        d.openView();
        d.viewButton(1);
        QVERIFY(d.copyExists());
        d.db.exec(QStringLiteral("update gs_sb set nr=? where id=?"), {theirs, id});
        d.press(2);
        QCOMPARE(d.buttons(), kEditing);
        QByteArray expected = theirs;
        if (then != "save") {
            d.openView();
            QCOMPARE(d.shownName(), QStringLiteral("temp.doc"));
            QVERIFY2(d.view().OleSubFrmX1->infoText().contains(QStringLiteral("大小：%1 字节").arg(theirs.size())),
                     qPrintable(d.view().OleSubFrmX1->infoText()));
            if (id == 1)
                QCOMPARE(d.view().OleSubFrmX1->shownText(), QStringLiteral("另一台的说明书"));
            if (then == "import") {
                d.import(d.file(QStringLiteral("mine.doc"), "this desk's manual"));
                expected = "this desk's manual";
            }
            d.viewButton(1);
            QVERIFY(d.copy() == expected);
        }
        retype(d.w->txtbz, QStringLiteral("本机备注"));
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.boxes.texts(), QStringList{kModifyQuestion});
        QCOMPARE(d.buttons(), kViewRows);
        QCOMPARE(d.column(QStringLiteral("bz"), id), QStringLiteral("本机备注"));
        QVERIFY(d.stored(id).toByteArray() == expected);
        QVERIFY(!d.copyExists());
    }

    // The archive window and this one show and edit documents at once,
    // each through its own working copy: neither's save, cancel or close
    // touches the other's.
    void withTheArchiveOpen()
    {
        Desk d;
        d.db.exec(QStringLiteral("insert into wd_wd (id,wdbh,wdlx,wjzt,sxrq,wjm,nr) values (1,'W-1','通知','停水','2026-01-05','a.doc',?)"),
                  {QByteArray("archive notice")});
        d.main->menuItem(QStringLiteral("wdzl"))->trigger();
        QPointer<frmwdgl> archive = qobject_cast<frmwdgl *>(d.main->openWindow(QStringLiteral("wdzl")));
        QVERIFY(archive);
        QVERIFY(archive->view->workingCopy().path() != d.view().workingCopy().path());

        testsupport::pressButton(archive->Toolbar1, 2);
        QTest::mouseClick(archive->imgNR, Qt::LeftButton);
        QVERIFY(archive->view->isShown());
        d.files.push_back(d.file(QStringLiteral("archive.doc"), "archive edit"));
        testsupport::pressButton(archive->view->Toolbar2, 2);
        testsupport::pressButton(archive->view->Toolbar2, 1);
        QCOMPARE(bytesOf(archive->view->workingCopy().path()), QByteArray("archive edit"));

        d.editWithDocument(1, "equipment edit");
        QCOMPARE(d.copy(), QByteArray("equipment edit"));
        QCOMPARE(bytesOf(archive->view->workingCopy().path()), QByteArray("archive edit"));

        // The archive's edit cancelled: its copy goes, this one's stays.
        testsupport::pressButton(archive->Toolbar1, 6);
        QVERIFY(!archive->view->workingCopy().exists());
        QCOMPARE(d.copy(), QByteArray("equipment edit"));
        testsupport::pressButton(archive->Toolbar1, 2);
        QTest::mouseClick(archive->imgNR, Qt::LeftButton);
        QCOMPARE(archive->view->OleSubFrmX1->shownText(), QStringLiteral("archive notice"));
        d.files.push_back(d.file(QStringLiteral("archive2.doc"), "archive again"));
        testsupport::pressButton(archive->view->Toolbar2, 2);
        testsupport::pressButton(archive->view->Toolbar2, 1);

        // This window's save stores its own copy and leaves the archive's.
        d.boxes.answer(platform::vbOK);
        d.press(5);
        QCOMPARE(d.stored(1).toByteArray(), QByteArray("equipment edit"));
        QCOMPARE(bytesOf(archive->view->workingCopy().path()), QByteArray("archive again"));

        // Closing this window leaves the archive's copy to its save.
        d.w->frame()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.w.isNull());
        QVERIFY(archive);
        d.boxes.answer(platform::vbOK);
        testsupport::pressButton(archive->Toolbar1, 5);
        QCOMPARE(d.db.scalar(QStringLiteral("select nr from wd_wd where id=1")).toByteArray(), QByteArray("archive again"));
        QCOMPARE(d.stored(1).toByteArray(), QByteArray("equipment edit"));
    }

    // While the view is shown, the keyboard reaches only the view: no key
    // reaches the tabs, the fields or the grid behind it, so neither the
    // record nor the mode can change. Closing it gives the focus back to
    // the picture that opened it and the fields as their mode has them.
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
        frmgsgl *w = d.w;
        // A row clicked: the arrow keys would move the grid were it in reach.
        d.selectItem(1);
        if (editing)
            d.press(2);
        w->imgNR->setFocus();
        QCOMPARE(QApplication::focusWidget(), w->imgNR);
        QTest::keyClick(w->imgNR, Qt::Key_Space);
        QVERIFY(d.viewShown());
        QCOMPARE(QApplication::focusWidget(), d.view().Toolbar2->buttonWidget(1));
        for (QWidget *behind : std::initializer_list<QWidget *>{w->stbSB, w->GD1, w->txtsbmc, w->Csbmc, w->imgNR})
            QVERIFY2(!behind->isEnabled(), qPrintable(behind->objectName()));
        QTest::keyClick(w->GD1, Qt::Key_Down);
        QTest::keyClick(w->stbSB->tabBar(), Qt::Key_Right);
        QTest::keyClick(w->stbSB->tabBar(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w->stbSB->Tab(), 0);
        QCOMPARE(d.currentItem(), 1);
        QVERIFY(d.copyExists());
        // Tab goes round the view's own controls only.
        for (int step = 0; step < 8; ++step) {
            QWidget *at = QApplication::focusWidget();
            QVERIFY(at);
            QVERIFY2(!w->stbSB->isAncestorOf(at) && !w->Toolbar1->isAncestorOf(at) && at != w->Toolbar1,
                     qPrintable(at->objectName()));
            QTest::keyClick(at, Qt::Key_Tab);
        }
        QTest::keyClick(d.view().Toolbar2->buttonWidget(1), Qt::Key_Space);
        QVERIFY(!d.viewShown());
        QCOMPARE(QApplication::focusWidget(), w->imgNR);
        QVERIFY(w->stbSB->isEnabled());
        QVERIFY(w->GD1->isEnabled());
        QCOMPARE(w->txtsbmc->isEnabled(), editing);
        QCOMPARE(d.buttons(), editing ? kEditing : kViewRows);
        QCOMPARE(w->windowTitle(), kCaption);
    }
};

QTEST_MAIN(TstFrmGsglDocument)
#include "tst_frmgsgl_document.moc"
