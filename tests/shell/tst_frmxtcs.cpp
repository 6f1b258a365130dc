/*
 * Drives the parameter window frmxtcs with real mouse clicks and key presses, then checks what it
 * shows, which message boxes appeared and what the tables csm (one row per parameter) and csz (one
 * row per value) hold. Each test builds a Window, which writes the user and the test's own rows,
 * opens the database and only then loads the form. Expectations come in pairs: the screen is read
 * through the helpers of Window, the stored state through storedValues() and storedDescription().
 * The tests follow one cycle of choosing a row, button 2 to edit, then button 5 to save or 6 to
 * cancel, including refusals and changes made from outside.
 */
#include "shell/frmxtcs.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "support/testsupport.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::TestDatabase;
using testsupport::typeText;

namespace {

// A save asks this only after the length checks have passed, so a save refused for length shows
// its own message and not this one.
const QString kQuestion = QStringLiteral("您确定要修改此条记录吗?");
// Background of the four fields while they are locked; in edit mode they are compared with the
// application's own Base colour instead.
const QColor kGrey(0xE0, 0xE0, 0xE0);
const QString kClerk = QStringLiteral("李工");
constexpr int kAdmin = -1; // level argument: sign in as the administrator

// Buttons with an action, by position; separators sit at 4, 7 and 9.
const QList<int> kView{2, 10};
// Buttons 1, 3 and 8 are in none of the three lists, so every comparison with buttons() also
// checks that they stay disabled.
const QList<int> kEditing{5, 6, 10};
// Expected when the level is below 2, when there is no parameter, or when the values of the
// current one could not be read.
const QList<int> kLookOnly{10};

// The stored values of one parameter, sorted.
QStringList storedValues(const TestDatabase &db, int id)
{
    // Sorting makes the result independent of row order, so expected lists are written in code
    // point order: 乙级 comes before 甲级 even if 甲级 was inserted first.
    return db.sortedTexts(QStringLiteral("select csz from csz where id=?"), {id});
}

QString storedDescription(const TestDatabase &db, int id)
{
    // QString compares null and empty as equal, so a test expecting QString() accepts a null
    // description as well as an empty one.
    return db.scalar(QStringLiteral("select csms from csm where id=?"), {id}).toString();
}

void addValues(const TestDatabase &db, int id, const QStringList &values)
{
    // Adds to the rows already there and inserts a repeated value again, one row each.
    for (const QString &v : values)
        db.exec(QStringLiteral("insert into csz (id, csz) values (?, ?)"), {id, v});
}

// The window in a workspace, as the main window hosts it, signed in as a
// clerk with the given level for code 28 (or as the administrator).
struct Window {
    // Members are destroyed in reverse order, so the workspace and the form inside it go first,
    // while the recorder and the database still exist. Keep db and boxes declared above area.
    TestDatabase db;
    MsgBoxRecorder boxes;
    QMdiArea area;
    // Becomes null by itself once the form is deleted, which closesWithoutSaving() uses to prove
    // that the window is really gone.
    QPointer<frmxtcs> w;

    explicit Window(int level = 2, const std::function<void(const TestDatabase &)> &prepare = {})
    {
        // The administrator gets no row in the permission table; the level must come from the user
        // name alone.
        if (level == kAdmin) {
            strCurUser = kAdminUser;
        } else {
            db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (2, ?, ?)"),
                    {kClerk, QStringLiteral("pw")});
            db.exec(QStringLiteral("insert into qx_qx (yhid, mkdh, qyz) values (2, 28, ?)"), {level});
            // A level for another module must not count.
            db.exec(QStringLiteral("insert into qx_qx (yhid, mkdh, qyz) values (2, 27, 2)"));
            // This is a global that outlives the test, hence the clearing in the destructor.
            strCurUser = kClerk;
        }
        // Runs before the form exists, so the rows it writes are part of the first load. Changes
        // meant to look like another user's must be made after construction instead.
        if (prepare)
            prepare(db);
        db.openMain();
        // The workspace needs its size before Form_Load(), because the form is centred in it. At
        // 96 dots per inch a pixel is 15 twips, which gives 800 by 600.
        area.resize(platform::twipsToPixels(12000, 9000));
        area.show();
        // QApplication::focusWidget() is null while the application has no active window, and many
        // checks compare against it.
        QApplication::setActiveWindow(&area);
        w = new frmxtcs;
        // The workspace takes ownership of the subwindow, which in turn becomes the parent of the
        // form. With WA_DeleteOnClose, closing the subwindow therefore deletes the form too.
        QMdiSubWindow *sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        w->Form_Load();
    }
    ~Window() { strCurUser.clear(); }

    QList<int> buttons() const
    {
        QList<int> on;
        // Positions are tried in ascending order and the separators left out, so the result can be
        // compared directly with kView, kEditing and kLookOnly.
        for (int i : {1, 2, 3, 5, 6, 8, 10})
            if (w->Toolbar1->Buttons(i).Enabled())
                on << i;
        return on;
    }
    // A disabled button ignores the click, and tests rely on that to show that a locked action
    // does nothing. The position must not be a separator, for which buttonWidget() is null.
    void press(int button) { QTest::mouseClick(w->Toolbar1->buttonWidget(button), Qt::LeftButton); }

    int rowOf(const QString &name) const
    {
        // Row 0 holds the headings. Column 1 is the id, column 2 the name and column 3 the
        // description; -1 means the name is not listed.
        for (int r = 1; r < w->GD1->RowCount(); ++r)
            if (w->GD1->CellAt(r, 2) == name)
                return r;
        return -1;
    }
    // The name must be in the grid, since the row is not checked here.
    int idOf(const QString &name) const { return w->GD1->CellAt(rowOf(name), 1).toInt(); }
    void clickRow(int row)
    {
        // The grid counts rows and columns from 1, with the headings as row 0, while its model
        // counts from 0. Grid row 1 is model row 0, and model column 1 is the visible name column;
        // column 0 is hidden and offers nothing to click.
        const QModelIndex cell = w->GD1->model()->index(row - 1, 1);
        // Without scrolling, a row further down would lie outside the viewport and the click would
        // miss it.
        w->GD1->scrollTo(cell);
        QTest::mouseClick(w->GD1->viewport(), Qt::LeftButton, {}, w->GD1->visualRect(cell).center());
    }
    void select(const QString &name)
    {
        const int row = rowOf(name);
        // A failed check leaves only this helper, not the calling test. The test is marked as
        // failed but carries on, so later failures may just follow from this one.
        QVERIFY2(row > 0, qPrintable(name));
        clickRow(row);
        QCOMPARE(w->GD1->CurrentRow(), row);
    }

    QStringList lines() const
    {
        // Includes the blank entry line at the end, so a parameter with two values gives three
        // lines.
        QStringList out;
        for (int i = 0; i < w->lstCSZ->count(); ++i)
            out << w->lstCSZ->item(i)->text();
        return out;
    }
    void clickLine(int i)
    {
        // The index must be below the line count, as item() returns null beyond it. In edit mode
        // the click also loads the line's text into txtCSZ.
        QListWidgetItem *item = w->lstCSZ->item(i);
        w->lstCSZ->scrollToItem(item);
        QTest::mouseClick(w->lstCSZ->viewport(), Qt::LeftButton, {}, w->lstCSZ->visualItemRect(item).center());
    }
    // What a user does in the value box: empty it, type, press Enter.
    void enterValue(const QString &text)
    {
        // The box is emptied with a key press rather than setText(), so the form sees the same
        // events as from a user. An empty text leaves only Enter, which blanks the chosen line.
        w->txtCSZ->selectAll();
        QTest::keyClick(w->txtCSZ, Qt::Key_Backspace);
        typeText(w->txtCSZ, text);
        QTest::keyClick(w->txtCSZ, Qt::Key_Return);
    }
    void typeDescription(const QString &text)
    {
        // Replaces the whole description by key presses, so whatever the form does with keys
        // applies to the text.
        w->TXTcsms->selectAll();
        QTest::keyClick(w->TXTcsms, Qt::Key_Backspace);
        typeText(w->TXTcsms, text);
    }
    // True only if both boxes are enabled; lstCSZ is no sign of editing, since it stays enabled in
    // view mode too.
    bool inEditMode() const { return w->TXTcsms->isEnabled() && w->txtCSZ->isEnabled(); }
};

} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data supplies the rows
// for the test of the same name and is not run by itself.
class TstFrmxtcs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsParametersInViewMode()
    {
        // Covers the awkward stored texts: blanks around a description and a value, a null
        // description, and an apostrophe.
        Window s(2, [](const TestDatabase &db) {
            db.exec(QStringLiteral("update csm set csms=? where id=0"), {QStringLiteral("  设备的类型  ")});
            db.exec(QStringLiteral("update csm set csms=null where id=1"));
            addValues(db, 1, {QStringLiteral("人事部"), QStringLiteral(" 工程部 "), QStringLiteral("O'Brien")});
        });
        frmxtcs *w = s.w;
        QCOMPARE(w->windowTitle(), QStringLiteral("参数维护"));
        QVERIFY(s.boxes.calls.isEmpty());

        // Centred in the workspace, a third of the free height above it.
        QWidget *frame = w->frame();
        const QSize area = s.area.viewport()->size();
        QCOMPARE(frame->pos(), QPoint((area.width() - frame->width()) / 2, (area.height() - frame->height()) / 3));

        const QStringList captions{"添 加", "修 改", "删 除", "", "保 存", "取 消", "", "打 印", "", "退 出"};
        for (int i = 1; i <= 10; ++i) {
            QCOMPARE(w->Toolbar1->Buttons(i).Caption(), captions[i - 1]);
            QCOMPARE(w->Toolbar1->Buttons(i).ToolTip(), QString(captions[i - 1]).remove(u' '));
            // Checked both ways: a position without caption has no widget, and one with a caption
            // has one.
            QCOMPARE(w->Toolbar1->buttonWidget(i) == nullptr, captions[i - 1].isEmpty());
        }
        QCOMPARE(s.buttons(), kView);

        QCOMPARE(w->Label1->text(), QStringLiteral("参数名称"));
        QCOMPARE(w->Label1->buddy(), w->TXTcsmc);
        QCOMPARE(w->Label2->text(), QStringLiteral("参数描述"));
        QCOMPARE(w->Label2->buddy(), w->TXTcsms);
        QCOMPARE(w->Label3->text(), QStringLiteral("参数值"));
        QCOMPARE(w->Label3->buddy(), w->txtCSZ);

        // Every parameter, its id in the hidden column.
        QCOMPARE(w->GD1->RowCount(), 19);
        QVERIFY(w->GD1->isColumnHidden(0));
        QCOMPARE(w->GD1->CellAt(0, 2), QStringLiteral("参数名称"));
        QCOMPARE(w->GD1->CellAt(0, 3), QStringLiteral("参数描述"));
        // Rows 1 to 18 are the parameters, row 0 the headings. Names are looked up by the id in
        // the hidden column, so the check does not depend on the order of the rows.
        for (int r = 1; r < 19; ++r) {
            const int id = w->GD1->CellAt(r, 1).toInt();
            QCOMPARE(w->GD1->CellAt(r, 2), s.db.scalar(QStringLiteral("select csmc from csm where id=?"), {id}).toString());
        }
        // The stored text has blanks on both sides; the grid shows it trimmed.
        QCOMPARE(w->GD1->CellAt(s.rowOf(QStringLiteral("设备类型")), 3), QStringLiteral("设备的类型"));
        // A null description is shown as an empty cell.
        QCOMPARE(w->GD1->CellAt(s.rowOf(QStringLiteral("部门")), 3), QString());

        // The first row is shown, locked.
        QCOMPARE(w->GD1->CurrentRow(), 1);
        QCOMPARE(w->TXTcsmc->text(), w->GD1->CellAt(1, 2));
        QCOMPARE(w->TXTcsms->toPlainText(), w->GD1->CellAt(1, 3));
        QVERIFY(!w->TXTcsmc->isEnabled());
        QVERIFY(!s.inEditMode());
        QVERIFY(w->lstCSZ->isEnabled());
        for (QWidget *field : {static_cast<QWidget *>(w->TXTcsmc), static_cast<QWidget *>(w->TXTcsms),
                               static_cast<QWidget *>(w->txtCSZ), static_cast<QWidget *>(w->lstCSZ)})
            QCOMPARE(field->palette().color(QPalette::Base), kGrey);

        s.select(QStringLiteral("部门"));
        QCOMPARE(w->TXTcsmc->text(), QStringLiteral("部门"));
        QCOMPARE(w->TXTcsms->toPlainText(), QString());
        QStringList shown = s.lines();
        // The entry line must be taken off before sorting, or the empty text would move to the
        // front.
        QCOMPARE(shown.takeLast(), QString());
        shown.sort();
        QCOMPARE(shown, (QStringList{"O'Brien", "人事部", "工程部"}));

        // In view mode a click only selects the line.
        s.clickLine(0);
        QVERIFY(w->lstCSZ->item(0)->isSelected());
        QVERIFY(w->txtCSZ->text().isEmpty());
        QCOMPARE(s.buttons(), kView);

        s.select(QStringLiteral("设备类型"));
        QCOMPARE(w->TXTcsms->toPlainText(), QStringLiteral("设备的类型"));
        // A parameter without values still has its one blank entry line. No lines at all means
        // that the values could not be read.
        QCOMPARE(s.lines(), QStringList{QString()});
        QVERIFY(s.boxes.calls.isEmpty());
    }

    void editAndSaveReplacesTheList()
    {
        // Parameter 13 takes no part in the edit; its value shows below that a save replaces only
        // the rows of the chosen id.
        Window s(2, [](const TestDatabase &db) {
            addValues(db, 1, {QStringLiteral("人事部"), QStringLiteral("财务部")});
            addValues(db, 13, {QStringLiteral("写字间")});
        });
        frmxtcs *w = s.w;
        s.select(QStringLiteral("部门"));
        QCOMPARE(s.lines(), (QStringList{"人事部", "财务部", ""}));

        s.press(2);
        QVERIFY(s.inEditMode());
        QCOMPARE(s.buttons(), kEditing);
        QCOMPARE(QApplication::focusWidget(), w->TXTcsms);
        QCOMPARE(w->TXTcsms->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        QCOMPARE(w->lstCSZ->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));

        // The description's key filter drops the apostrophe; Enter moves on.
        typeText(w->TXTcsms, QStringLiteral("O'Neil 的部门"));
        // Enter must not end up as a line break in this multi-line box, which the next comparison
        // checks.
        QTest::keyClick(w->TXTcsms, Qt::Key_Return);
        QCOMPARE(w->TXTcsms->toPlainText(), QStringLiteral("ONeil 的部门"));
        QCOMPARE(QApplication::focusWidget(), w->txtCSZ);

        // No line chosen: the blank last line takes the value, a new blank follows.
        typeText(w->txtCSZ, QStringLiteral("  工程部 "));
        QTest::keyClick(w->txtCSZ, Qt::Key_Return);
        QCOMPARE(s.lines(), (QStringList{"人事部", "财务部", "工程部", ""}));
        QVERIFY(w->txtCSZ->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->lstCSZ);
        s.enterValue(QStringLiteral("保安部"));
        QCOMPARE(s.lines(), (QStringList{"人事部", "财务部", "工程部", "保安部", ""}));

        // A chosen line comes into the box and is overwritten.
        s.clickLine(0);
        QCOMPARE(w->txtCSZ->text(), QStringLiteral("人事部"));
        QCOMPARE(QApplication::focusWidget(), w->txtCSZ);
        // The apostrophe is kept here: the key filter of the description does not apply to values.
        s.enterValue(QStringLiteral("人事部'行政"));
        // Emptied, a line is blanked; the value goes at the save.
        s.clickLine(1);
        s.enterValue(QString());
        // The blank last line chosen: it takes the value, a new blank follows.
        // The same value twice is kept twice.
        s.clickLine(4);
        s.enterValue(QStringLiteral("重复"));
        s.clickLine(5);
        s.enterValue(QStringLiteral("重复"));
        QCOMPARE(s.lines(), (QStringList{"人事部'行政", "", "工程部", "保安部", "重复", "重复", ""}));

        s.press(5);
        QCOMPARE(s.boxes.texts(), QStringList{kQuestion});
        // No answer was set for the recorder, and the save goes ahead; a refusal has to be
        // requested with answer(), as in unsavedChangesAreDropped().
        QCOMPARE(s.boxes.calls.first().kind, platform::vbOKCancel + platform::vbQuestion);
        QCOMPARE(storedDescription(s.db, 1), QStringLiteral("ONeil 的部门"));
        // Seven lines give five rows: the blanked line and the entry line are not stored, and both
        // copies of 重复 are.
        QCOMPARE(storedValues(s.db, 1), (QStringList{"人事部'行政", "保安部", "工程部", "重复", "重复"}));
        QCOMPARE(storedValues(s.db, 13), QStringList{"写字间"});
        // Blank lines go, but for the entry line at the end.
        QCOMPARE(s.lines(), (QStringList{"人事部'行政", "工程部", "保安部", "重复", "重复", ""}));
        // The grid row follows the save at once, without the window being reloaded.
        QCOMPARE(w->GD1->CellAt(w->GD1->CurrentRow(), 3), QStringLiteral("ONeil 的部门"));
        QVERIFY(!s.inEditMode());
        QCOMPARE(s.buttons(), kView);
        QCOMPARE(w->TXTcsms->palette().color(QPalette::Base), kGrey);

        // Shown again from the database, the list is the saved one.
        s.select(QStringLiteral("房间类型"));
        // Moving to another row and back makes the window read the values from the database
        // instead of keeping the list just edited.
        s.select(QStringLiteral("部门"));
        QStringList shown = s.lines();
        QCOMPARE(shown.takeLast(), QString());
        shown.sort();
        QCOMPARE(shown, storedValues(s.db, 1));
    }

    void quotesAndSqlStayText()
    {
        // Written straight to the table because typing would lose the apostrophe. The test leaves
        // the description alone, so the save has to write it back unchanged.
        const QString description = QStringLiteral("a'b \"c\" '); drop table csm; --");
        Window s(2, [&](const TestDatabase &db) {
            db.exec(QStringLiteral("update csm set csms=? where id=11"), {description});
        });
        s.select(QStringLiteral("投诉方式"));
        QCOMPARE(s.w->TXTcsms->toPlainText(), description);
        s.press(2);
        const QStringList typed{"O'Brien", "');drop table csz;--", "\"电话\"", "50%_折", "' or '1'='1"};
        for (const QString &v : typed)
            s.enterValue(v);
        s.press(5);
        QCOMPARE(s.boxes.texts(), QStringList{kQuestion});
        QStringList expected = typed;
        expected.sort();
        QCOMPARE(storedValues(s.db, 11), expected);
        QCOMPARE(storedDescription(s.db, 11), description);
        // The count covers the whole table, so it also shows that no row was written under another
        // id.
        QCOMPARE(s.db.scalar(QStringLiteral("select count(*) from csz")).toInt(), typed.size());
        QCOMPARE(s.db.scalar(QStringLiteral("select count(*) from csm")).toInt(), 18);
    }

    void descriptionByteLimit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // A Chinese character counts 2 and a letter 1: 100 characters make exactly 200, and one
        // more letter makes 201.
        QTest::newRow("100 chinese, 200 bytes") << QString(100, u'述') << true;
        QTest::newRow("201 bytes") << QString(100, u'述') + u'a' << false;
        // The blanks are trimmed before counting: 203 characters typed, 200 counted.
        QTest::newRow("200 letters, blanks around") << QStringLiteral("  ") + QString(200, u'a') + QStringLiteral(" ")
                                                    << true;
        QTest::newRow("201 letters") << QString(201, u'a') << false;
    }
    void descriptionByteLimit()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        Window s(2, [](const TestDatabase &db) {
            db.exec(QStringLiteral("update csm set csms=? where id=13"), {QStringLiteral("旧描述")});
            addValues(db, 13, {QStringLiteral("写字间")});
        });
        s.select(QStringLiteral("房间类型"));
        s.press(2);
        s.typeDescription(typed);
        s.press(5);
        if (accepted) {
            QCOMPARE(s.boxes.texts(), QStringList{kQuestion});
            QCOMPARE(storedDescription(s.db, 13), typed.trimmed());
            QCOMPARE(s.buttons(), kView);
        } else {
            // The length message is the only box, so the check comes before the question and
            // before anything is written.
            QCOMPARE(s.boxes.texts(), QStringList{QStringLiteral("参数描述不能超过 200 个字符!")});
            QCOMPARE(s.boxes.calls.first().icon(), int(platform::vbInformation));
            QCOMPARE(QApplication::focusWidget(), s.w->TXTcsms);
            QVERIFY(s.inEditMode());
            QCOMPARE(s.buttons(), kEditing);
            QCOMPARE(storedDescription(s.db, 13), QStringLiteral("旧描述"));
        }
        // Holds for both outcomes: an accepted save writes the unchanged list back, a refused one
        // does not touch it.
        QCOMPARE(storedValues(s.db, 13), QStringList{"写字间"});
    }

    void valueByteLimitPerParameter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        // The limit belongs to the name of the parameter and is counted like the description, with
        // 2 for a Chinese character.
        const QList<std::pair<const char16_t *, int>> limits = {
            {u"设备类型", 20}, {u"部门", 20},         {u"维修性质", 10},     {u"维修结果", 10},
            {u"行文对象", 20}, {u"合同类型", 10},     {u"车型", 20},         {u"停车类型", 20},
            {u"停车场收费标准", 10}, {u"消防事件类型", 20}, {u"保洁区域类型", 20}, {u"投诉方式", 20},
            {u"投诉类型", 20}, {u"房间类型", 20},     {u"房间标准", 20},     {u"租赁状况", 10},
            {u"文档类型", 20}, {u"表名称", 20},
        };
        for (const auto &[name, limit] : limits) {
            const QString n = QString::fromUtf16(name);
            QTest::newRow(qPrintable(n)) << n << limit;
        }
    }
    void valueByteLimitPerParameter()
    {
        QFETCH(QString, name);
        QFETCH(int, limit);
        Window s;
        const int id = s.idOf(name);
        const QString atLimit = QString(limit / 2, u'值');       // a Chinese character counts 2
        // For a limit of 10 this is five characters and one letter, 11 in all, so it is over by
        // the smallest possible amount.
        const QString overLimit = QString(limit / 2, u'值') + u'x';
        s.select(name);
        s.press(2);
        s.enterValue(atLimit);
        s.enterValue(overLimit);
        s.press(5);
        QCOMPARE(s.boxes.texts(), QStringList{QStringLiteral("参数值不能超过 %1 个字符!").arg(limit)});
        QCOMPARE(s.boxes.calls.first().icon(), int(platform::vbInformation));
        QCOMPARE(QApplication::focusWidget(), s.w->lstCSZ);
        QCOMPARE(s.w->lstCSZ->currentRow(), 1);
        QVERIFY(s.w->lstCSZ->item(1)->isSelected());
        // The refusal selects the long line but does not load it into the box; that takes a click,
        // as done further down.
        QVERIFY(s.w->txtCSZ->text().isEmpty());
        QVERIFY(s.inEditMode());
        QCOMPARE(s.buttons(), kEditing);
        // The first value was within the limit, yet it is not stored either: one bad line stops
        // the whole save.
        QVERIFY(storedValues(s.db, id).isEmpty());

        // The long value blanked, the other one goes in.
        s.boxes.clear();
        s.clickLine(1);
        QCOMPARE(s.w->txtCSZ->text(), overLimit);
        s.enterValue(QString());
        s.press(5);
        QCOMPARE(s.boxes.texts(), QStringList{kQuestion});
        QCOMPARE(storedValues(s.db, id), QStringList{atLimit});
        QCOMPARE(s.lines(), (QStringList{atLimit, QString()}));
    }

    void unknownNameAdmitsNoValue()
    {
        Window s(2, [](const TestDatabase &db) {
            // Only the name changes, not the id, which shows that the limit is looked up by name;
            // an unknown name gets 0.
            db.exec(QStringLiteral("update csm set csmc=? where id=6"), {QStringLiteral("其它")});
            addValues(db, 6, {QStringLiteral("旧值")});
        });
        s.select(QStringLiteral("其它"));
        QCOMPARE(s.lines(), (QStringList{"旧值", ""}));
        s.press(2);
        // Nothing was edited, and the save is still refused: values that came from the database
        // are checked like typed ones.
        s.press(5);
        QCOMPARE(s.boxes.texts(), QStringList{QStringLiteral("参数值不能超过 0 个字符!")});
        QCOMPARE(storedValues(s.db, 6), QStringList{"旧值"});

        // Without values the description still saves, and the list empties.
        s.boxes.clear();
        s.clickLine(0);
        // A blanked line has length 0, which passes even a limit of 0.
        s.enterValue(QString());
        s.typeDescription(QStringLiteral("无值"));
        s.press(5);
        QCOMPARE(s.boxes.texts(), QStringList{kQuestion});
        QVERIFY(storedValues(s.db, 6).isEmpty());
        QCOMPARE(storedDescription(s.db, 6), QStringLiteral("无值"));
        QCOMPARE(s.lines(), QStringList{QString()});
        QCOMPARE(s.buttons(), kView);
    }

    void unsavedChangesAreDropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("save declined") << "decline";
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("another parameter chosen") << "other row";
    }
    void unsavedChangesAreDropped()
    {
        QFETCH(QString, how);
        Window s(2, [](const TestDatabase &db) {
            db.exec(QStringLiteral("update csm set csms=? where id=14"), {QStringLiteral("标准说明")});
            addValues(db, 14, {QStringLiteral("甲级"), QStringLiteral("乙级")});
        });
        s.select(QStringLiteral("房间标准"));
        s.press(2);
        s.typeDescription(QStringLiteral("改过的"));
        s.clickLine(0);
        s.enterValue(QStringLiteral("丙级"));
        s.enterValue(QStringLiteral("丁级"));
        QCOMPARE(s.lines(), (QStringList{"丁级", "乙级", ""}));
        // Text left in the box without Enter never reached the list; it must be dropped along with
        // the rest.
        s.w->txtCSZ->setText(QStringLiteral("未按回车"));

        if (how == u"decline") {
            s.boxes.answer(platform::vbCancel);
            s.press(5);
            QCOMPARE(s.boxes.texts(), QStringList{kQuestion});
        } else if (how == u"cancel") {
            s.press(6);
            QVERIFY(s.boxes.calls.isEmpty());
        } else {
            // Choosing another row leaves edit mode without asking. Coming back then shows the
            // stored state.
            s.select(QStringLiteral("房间类型"));
            QVERIFY(!s.inEditMode());
            QCOMPARE(s.buttons(), kView);
            s.select(QStringLiteral("房间标准"));
            QVERIFY(s.boxes.calls.isEmpty());
        }
        QCOMPARE(s.w->TXTcsms->toPlainText(), QStringLiteral("标准说明"));
        QCOMPARE(s.lines(), (QStringList{"甲级", "乙级", ""}));
        QVERIFY(s.w->txtCSZ->text().isEmpty());
        QVERIFY(!s.inEditMode());
        QCOMPARE(s.buttons(), kView);
        QCOMPARE(s.w->TXTcsms->palette().color(QPalette::Base), kGrey);
        QCOMPARE(storedDescription(s.db, 14), QStringLiteral("标准说明"));
        QCOMPARE(storedValues(s.db, 14), (QStringList{"乙级", "甲级"}));
    }

    void levelDecidesEditing_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("edits");
        QTest::newRow("level 0") << 0 << false;
        QTest::newRow("level 1") << 1 << false;
        QTest::newRow("level 2") << 2 << true;
        QTest::newRow("administrator") << kAdmin << true;
    }
    void levelDecidesEditing()
    {
        QFETCH(int, level);
        QFETCH(bool, edits);
        Window s(level, [](const TestDatabase &db) { addValues(db, 1, {QStringLiteral("人事部")}); });
        // The cast gives both sides the same type, as QCOMPARE requires. The administrator has no
        // permission row and still gets 2.
        QCOMPARE(s.w->Tab_right, qint16(level == kAdmin ? 2 : level));
        QCOMPARE(s.buttons(), edits ? kView : kLookOnly);
        // Everything can be looked at.
        QCOMPARE(s.w->GD1->RowCount(), 19);
        s.select(QStringLiteral("部门"));
        QCOMPARE(s.lines(), (QStringList{"人事部", ""}));
        QCOMPARE(s.buttons(), edits ? kView : kLookOnly);

        s.press(2);
        QCOMPARE(s.inEditMode(), edits);
        QCOMPARE(s.buttons(), edits ? kEditing : kLookOnly);
        s.clickLine(0);
        QCOMPARE(s.w->txtCSZ->text(), edits ? QStringLiteral("人事部") : QString());
        // Pressed only where the button should be dead. For an editor it would bring up the
        // question, and the check for no boxes below would fail.
        if (!edits)
            s.press(5);
        s.press(6);
        QVERIFY(!s.inEditMode());
        QVERIFY(s.boxes.calls.isEmpty());
        QCOMPARE(storedValues(s.db, 1), QStringList{"人事部"});
    }

    void failedSaveKeepsTheStoredList()
    {
        Window s(2, [](const TestDatabase &db) {
            db.exec(QStringLiteral("update csm set csms=? where id=1"), {QStringLiteral("旧描述")});
            addValues(db, 1, {QStringLiteral("人事部"), QStringLiteral("财务部")});
        });
        // The database refuses one value, after the old rows were deleted
        // and the first new one was written.
        s.db.refuse(QStringLiteral("insert"), QStringLiteral("csz"), QStringLiteral("new.csz = '坏值'"),
                    QStringLiteral("csz refused"));
        s.select(QStringLiteral("部门"));
        s.press(2);
        s.typeDescription(QStringLiteral("新描述"));
        s.clickLine(0);
        s.enterValue(QString());
        s.clickLine(2);
        s.enterValue(QStringLiteral("好值"));
        s.clickLine(3);
        s.enterValue(QStringLiteral("坏值"));
        const QStringList typed{"", "财务部", "好值", "坏值", ""};
        QCOMPARE(s.lines(), typed);

        s.press(5);
        QCOMPARE(s.boxes.calls.size(), 2);
        QCOMPARE(s.boxes.calls[0].text, kQuestion);
        QVERIFY2(s.boxes.calls[1].text.contains(QStringLiteral("csz refused")), qPrintable(s.boxes.calls[1].text));
        QCOMPARE(s.boxes.calls[1].icon(), int(platform::vbInformation));
        QCOMPARE(storedDescription(s.db, 1), QStringLiteral("旧描述"));
        // Description and values are both back as they were: the save is undone as a whole,
        // including the deletion of the old rows.
        QCOMPARE(storedValues(s.db, 1), (QStringList{"人事部", "财务部"}));
        QCOMPARE(s.w->GD1->CellAt(s.w->GD1->CurrentRow(), 3), QStringLiteral("旧描述"));
        // Still editing, nothing typed lost.
        QVERIFY(s.inEditMode());
        QCOMPARE(s.buttons(), kEditing);
        QCOMPARE(s.lines(), typed);
        QCOMPARE(s.w->TXTcsms->toPlainText(), QStringLiteral("新描述"));

        // Once the database takes it, the same save goes through.
        s.db.allow(QStringLiteral("insert"), QStringLiteral("csz"));
        s.boxes.clear();
        // Nothing is retyped first, so this also proves that the kept edit is complete enough to
        // be saved.
        s.press(5);
        QCOMPARE(s.boxes.texts(), QStringList{kQuestion});
        QCOMPARE(storedDescription(s.db, 1), QStringLiteral("新描述"));
        QCOMPARE(storedValues(s.db, 1), (QStringList{"坏值", "好值", "财务部"}));
        QCOMPARE(s.buttons(), kView);
    }

    void unreadableValuesCannotBeSavedOver()
    {
        Window s(2, [](const TestDatabase &db) { addValues(db, 1, {QStringLiteral("人事部")}); });
        // Renaming the table after the form has loaded makes the next read of the values fail,
        // while the parameters in csm remain readable.
        s.db.exec(QStringLiteral("alter table csz rename to csz_away"));
        s.select(QStringLiteral("部门"));
        QCOMPARE(s.boxes.calls.size(), 1);
        QCOMPARE(s.boxes.calls.first().kind, int(platform::vbOKOnly));
        QVERIFY(!s.boxes.last().isEmpty());
        // Not even the blank entry line is there, unlike for a parameter that simply has no
        // values.
        QVERIFY(s.lines().isEmpty());
        // An empty list saved now would wipe the values it never showed.
        QCOMPARE(s.buttons(), kLookOnly);
        s.press(2);
        QVERIFY(!s.inEditMode());

        s.db.exec(QStringLiteral("alter table csz_away rename to csz"));
        // The failed parameter is still the current row, so the test goes to another one and back
        // to have its values read again.
        s.select(QStringLiteral("房间类型"));
        s.select(QStringLiteral("部门"));
        QCOMPARE(s.lines(), (QStringList{"人事部", ""}));
        QCOMPARE(s.buttons(), kView);
        QCOMPARE(storedValues(s.db, 1), QStringList{"人事部"});
    }

    void closesWithoutSaving_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << false << true;
        QTest::newRow("Esc while editing") << true << true;
        QTest::newRow("close button") << false << false;
        QTest::newRow("close button while editing") << true << false;
    }
    void closesWithoutSaving()
    {
        QFETCH(bool, editing);
        QFETCH(bool, escape);
        Window s(2, [](const TestDatabase &db) { addValues(db, 1, {QStringLiteral("人事部")}); });
        s.select(QStringLiteral("部门"));
        QVERIFY(!s.w->Command1->isVisible());
        if (editing) {
            s.press(2);
            s.typeDescription(QStringLiteral("不存"));
            s.enterValue(QStringLiteral("不存"));
        }
        if (escape) {
            // While editing, Esc goes to the description; otherwise that box is disabled and
            // cannot take focus, so the grid gets the key. The cast gives both branches a common
            // type.
            QWidget *focus = editing ? static_cast<QWidget *>(s.w->TXTcsms) : s.w->GD1;
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
        } else {
            s.press(10);
        }
        // A window with WA_DeleteOnClose is deleted by a deferred event, which no event loop is
        // running here to deliver. Without this call the pointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.w.isNull());
        QVERIFY(s.area.subWindowList().isEmpty());
        QVERIFY(s.boxes.calls.isEmpty());
        QCOMPARE(storedValues(s.db, 1), QStringList{"人事部"});
        QCOMPARE(storedDescription(s.db, 1), QString());
    }

    // The edit starts from the parameter as stored: another desk's change
    // since it was shown shows at 修改, before the user types, and stays
    // with this desk's; a parameter gone is refused at 修改; after a save
    // refused for another desk's change, 取消 shows the parameter as stored.
    void editStartsFromStored_data()
    {
        QTest::addColumn<QString>("race");
        for (const char *race : {"changed before", "deleted before", "changed after"})
            QTest::newRow(race) << QString::fromLatin1(race);
    }
    void editStartsFromStored()
    {
        QFETCH(QString, race);
        Window s(2, [](const TestDatabase &db) {
            db.exec(QStringLiteral("update csm set csms=? where id=1"), {QStringLiteral("旧描述")});
            addValues(db, 1, {QStringLiteral("人事部")});
        });
        // The same text serves for two cases: the row is gone when the edit starts, or it was
        // changed before the save.
        const QString vanished = QStringLiteral("找不到要更新的行，它可能已被其他用户修改或删除。");
        // Changes both the description and the values, directly in the database, so the window is
        // not told of it.
        const auto otherDesk = [&] {
            s.db.exec(QStringLiteral("update csm set csms=? where id=1"), {QStringLiteral("他人描述")});
            addValues(s.db, 1, {QStringLiteral("财务部")});
        };
        s.select(QStringLiteral("部门"));
        const int row = s.w->GD1->CurrentRow();
        QCOMPARE(s.w->TXTcsms->toPlainText(), QStringLiteral("旧描述"));

        if (race == u"deleted before") {
            s.db.exec(QStringLiteral("delete from csm where id=1"));
            s.press(2);
            QCOMPARE(s.boxes.texts(), QStringList{vanished});
            // Button 2 stays enabled after the refusal; the window simply remains in view mode.
            QCOMPARE(s.buttons(), kView);
            QVERIFY(!s.inEditMode());
            return;
        }
        if (race == u"changed before") {
            otherDesk();
            s.press(2);
            QCOMPARE(s.boxes.texts(), QStringList());
            QVERIFY(s.inEditMode());
            QCOMPARE(s.w->TXTcsms->toPlainText(), QStringLiteral("他人描述"));
            QCOMPARE(s.w->GD1->CellAt(row, 3), QStringLiteral("他人描述"));
            QCOMPARE(s.lines(), (QStringList{"人事部", "财务部", ""}));
            s.clickLine(2);
            s.enterValue(QStringLiteral("后勤部"));
            s.press(5);
            QCOMPARE(s.boxes.texts(), QStringList{kQuestion});
            QCOMPARE(storedDescription(s.db, 1), QStringLiteral("他人描述"));
            QCOMPARE(storedValues(s.db, 1), (QStringList{"人事部", "后勤部", "财务部"}));
            return;
        }
        s.press(2);
        s.typeDescription(QStringLiteral("本机描述"));
        otherDesk();
        s.press(5);
        // The question still comes first; the change is noticed only when the save is carried out.
        QCOMPARE(s.boxes.texts(), (QStringList{kQuestion, vanished}));
        QVERIFY(s.inEditMode());
        // Cancel reads the parameter again instead of restoring what was shown before the edit,
        // otherwise 旧描述 would reappear.
        s.press(6);
        QCOMPARE(s.buttons(), kView);
        QCOMPARE(s.w->TXTcsms->toPlainText(), QStringLiteral("他人描述"));
        QCOMPARE(s.w->GD1->CellAt(row, 3), QStringLiteral("他人描述"));
        QCOMPARE(s.lines(), (QStringList{"人事部", "财务部", ""}));
        QCOMPARE(storedDescription(s.db, 1), QStringLiteral("他人描述"));
    }

    void noParameters()
    {
        Window s(2, [](const TestDatabase &db) { db.exec(QStringLiteral("delete from csm")); });
        // Only the heading row is left.
        QCOMPARE(s.w->GD1->RowCount(), 1);
        QVERIFY(s.w->TXTcsmc->text().isEmpty());
        QVERIFY(s.w->TXTcsms->toPlainText().isEmpty());
        // Without a current parameter there is no entry line either.
        QCOMPARE(s.w->lstCSZ->count(), 0);
        QCOMPARE(s.buttons(), kLookOnly);
        QVERIFY(s.boxes.calls.isEmpty());
    }
};

// Supplies main() with an application object. The generated file must be included after it or at
// least after the class, because a Q_OBJECT class defined in a source file has its meta-object
// code compiled along with that file.
QTEST_MAIN(TstFrmxtcs)
#include "tst_frmxtcs.moc"
