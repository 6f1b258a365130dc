/*
 * Drives the user and permission window by simulated mouse clicks and key strokes and checks both
 * sides of each action: what the widgets show and what the tables qx_yh (users) and qx_qx (one
 * level per user and code) hold. Each window test builds its own Desk, which seeds a test
 * database, records message boxes and owns the window, so tests do not depend on each other's
 * data. The usual path is seed, open, click a toolbar button, type, save, then compare message
 * texts, enabled buttons, grids and rows. Database checks go through a separate connection, so
 * they do not rely on what the window believes it wrote.
 */
#include "shell/frmMainten.h"
#include "shell/frmQXGL.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/passwordhash.h"
#include "support/testsupport.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace pelora;
using platform::Grid;
using testsupport::MsgBoxRecorder;
using testsupport::TestDatabase;
using testsupport::typeText;

namespace {

// The tests compare message texts whole, so wording and punctuation count: the mismatch text ends
// in a full-width exclamation mark, the other refusals in an ASCII one.
const QString kEmpty = QStringLiteral("用户名不能为空!");
const QString kExists = QStringLiteral("您输入的用户名已经存在!");
const QString kNameLong = QStringLiteral("用户名不能超过 10 个字符!");
const QString kPwLong = QStringLiteral("用户密码不能超过 8 个字符!");
const QString kConfirmLong = QStringLiteral("确认密码不能超过 8 个字符!");
const QString kMismatch = QStringLiteral("用户密码和确认密码不相同，请重输！");
const QString kAskDelete = QStringLiteral("您确定要删除此条记录吗?");
const QString kAskModify = QStringLiteral("您确定要修改此条记录吗?");
// The texts of levels 0, 1 and 2, in that order.
const QString kNone = QStringLiteral("无"), kRead = QStringLiteral("只读"), kWrite = QStringLiteral("读写");

// Positions on the toolbar, counted from 1. The gaps 4, 7 and 9 are entries without a caption,
// which have no button widget to click.
enum { Add = 1, Edit = 2, Delete = 3, Save = 5, CancelButton = 6, Print = 8, Close = 10 };

using Levels = QMap<int, int>; // code -> level; codes not named are 0

// A user to be put into the database before the window opens. The password is given in plain text
// and hashed on the way in; levels need to name only the codes that differ from 0.
struct Seed {
    int id;
    QString name;
    QString password;
    Levels levels;
};

// Rows of a query, on a connection of the test's own.
QList<QVariantList> rows(const TestDatabase &db, const QString &sql, const QVariantList &params = {})
{
    // Declared before the recordset, so that it is destroyed after it and outlives the query that
    // runs on it.
    platform::ado::Connection cn;
    cn.Open(db.connectionString());
    platform::ado::Recordset rs;
    rs.Open(sql, cn, platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, params);
    QList<QVariantList> out;
    // A query without results skips the loop and gives an empty list, so callers check the size
    // before they index into it.
    for (; !rs.isEOF(); rs.MoveNext()) {
        QVariantList r;
        for (int i = 0; i < rs.fieldCount(); ++i)
            r << rs.Fields(i).Value();
        out << r;
    }
    return out;
}

// "code:level" for each permission row of the user, in code order.
QStringList storedLevels(const TestDatabase &db, int id)
{
    QStringList out;
    // The order matters because the result is compared position by position with expectedLevels. A
    // missing, doubled or surplus row changes the length and fails the comparison too.
    for (const QVariantList &r : rows(db, QStringLiteral("select mkdh, qyz from qx_qx where yhid=? order by mkdh"), {id}))
        out << QStringLiteral("%1:%2").arg(r[0].toInt()).arg(r[1].toInt());
    return out;
}

// Builds the list that storedLevels must return for a user with a full set of rows. For {{1, 1},
// {15, 2}} that is "1:1", "2:0" and so on up to "15:2" and "28:0": codes left out are expected as
// rows with level 0, not as absent rows.
QStringList expectedLevels(const Levels &levels)
{
    QStringList out;
    for (int code = 1; code <= 28; ++code)
        out << QStringLiteral("%1:%2").arg(code).arg(levels.value(code, 0));
    return out;
}

int count(const TestDatabase &db, const QString &table)
{
    // A table name cannot be bound as a parameter, so it is joined into the text; callers pass
    // literals.
    return db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

// Hashing is slow on purpose; the seeds need each password's form once.
QString storedForm(const QString &password)
{
    // Lives as long as the process, so the cost is paid once per distinct password across all
    // tests. Users seeded with the same password share one stored form.
    static QHash<QString, QString> known;
    if (!known.contains(password))
        known.insert(password, hashPassword(password));
    return known.value(password);
}

// The surroundings of one test and the actions of the person at the window. The window is the last
// member and so is destroyed first, while the database and the message recorder still exist.
struct Desk {
    TestDatabase db;
    MsgBoxRecorder boxes;
    std::unique_ptr<frmQXGL> w;

    // Gives each seed a row in qx_yh and a full set of 28 rows in qx_qx, which is why the tests
    // expect multiples of 28. The administrator is not seeded here but is in the database already,
    // without permission rows: a Desk without seeds counts one user and no levels.
    explicit Desk(const QList<Seed> &users = {})
    {
        for (const Seed &u : users) {
            db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (?, ?, ?)"),
                    {u.id, u.name, storedForm(u.password)});
            for (int code = 1; code <= 28; ++code)
                db.exec(QStringLiteral("insert into qx_qx (yhid, mkdh, qyz) values (?, ?, ?)"),
                        {u.id, code, u.levels.value(code, 0)});
        }
        db.openMain();
        // A global, so it is set for each Desk, whatever an earlier test left in it.
        strCurUser = kAdminUser;
    }
    // Creates, shows and loads the window. A second call replaces it: the new window is
    // constructed before the old one is destroyed, and pointers to the old one are then dangling.
    frmQXGL *open()
    {
        w.reset(new frmQXGL);
        w->show();
        // Focus checks need an active window; without one QApplication::focusWidget() returns
        // null.
        QApplication::setActiveWindow(w.get());
        w->Form_Load();
        return w.get();
    }

    // Sends a real mouse click instead of calling the handler, so a disabled button does nothing,
    // as for a user. The number must belong to a captioned button, since the others have a null
    // widget.
    void click(int button) { QTest::mouseClick(w->Toolbar1->buttonWidget(button), Qt::LeftButton); }

    // The enabled ones of the buttons the window switches, e.g. "1 2 3".
    QString enabledButtons() const
    {
        // The result names the state of the window: "1 2 3" while a user is shown, "5 6" while
        // adding or editing, and "1" when the list is empty. Print and close are left out, as they
        // do not follow this switching.
        QStringList on;
        for (int b : {Add, Edit, Delete, Save, CancelButton})
            if (w->Toolbar1->Buttons(b).Enabled())
                on << QString::number(b);
        return on.join(u' ');
    }

    // Rows and columns count from 1 as in CellAt, where row 0 is the header, while the model
    // counts data cells from 0. Row 2, column 1 is therefore model index (1, 0).
    void clickCell(Grid *grid, int row, int col, bool twice = false)
    {
        const QModelIndex index = grid->model()->index(row - 1, col - 1);
        // The cell has to be scrolled into view first, because visualRect() of a cell further down
        // lies outside the viewport and the click would miss it.
        grid->scrollTo(index);
        const QPoint at = grid->visualRect(index).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        // chooseLevel relies on this double click to open the cell's editor.
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // Clicks the name column, as the id column beside it is hidden.
    void selectUser(int row) { clickCell(w->FG1, row, 1); }

    // Opens the level drop-down of a code and picks a text; with `close`
    // Enter ends the edit, else the drop-down stays open.
    QComboBox *chooseLevel(int code, const QString &text, bool close = true)
    {
        // The code serves as the row number, which holds because row n of the permission grid
        // carries code n; layout() checks that.
        clickCell(w->FG2, code, 2, true);
        auto *combo = qobject_cast<QComboBox *>(w->FG2->indexWidget(w->FG2->model()->index(code - 1, 1)));
        // No editor opened, for instance because the grid is not in edit mode. Callers turn the
        // null into a test failure.
        if (!combo)
            return nullptr;
        // A text that is not in the list gives index -1 and clears the choice, so only the three
        // level texts make sense here.
        combo->setCurrentIndex(combo->findText(text));
        if (close)
            QTest::keyClick(combo, Qt::Key_Return);
        // After Enter the edit has ended and the combo box may be on its way out, so with close
        // the result serves only as a test for null.
        return combo;
    }

    QStringList shownLevels() const
    {
        QStringList out;
        for (int code = 1; code <= 28; ++code)
            out << w->FG2->CellAt(code, 2);
        return out;
    }
    QStringList users() const
    {
        // Starts at row 1 to skip the header, so the list is empty when there are no users, and
        // entry i belongs to grid row i + 1.
        QStringList out;
        for (int r = 1; r < w->FG1->RowCount(); ++r)
            out << w->FG1->CellAt(r, 1);
        return out;
    }

    // Meant for the boxes as the add button leaves them, which is empty. To replace text that is
    // already there, use retype.
    void fill(const QString &name, const QString &password, const QString &confirm)
    {
        typeText(w->txtYHM, name);
        typeText(w->txtYHMM, password);
        typeText(w->txtQRMM, confirm);
    }
    // What a user does to replace a box's text: select it, erase, type.
    void retype(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        // Erasing is a step of its own so that an empty text really empties the box; the "password
        // emptied" case depends on it.
        QTest::keyClick(box, Qt::Key_Backspace);
        typeText(box, text);
    }
};

// Turns levels into the texts the grid should show, through the window's own Get_strQx. That makes
// the grid comparisons depend on this mapping, which levelTexts checks against literal texts.
QStringList shownAs(const Levels &levels)
{
    QStringList out;
    for (int code = 1; code <= 28; ++code)
        out << frmQXGL::Get_strQx(qint16(levels.value(code, 0)));
    return out;
}

// Users with the ids 2 to 4, next to the administrator's 1; seed i is expected in grid row i + 1.
// Two names contain quotes, one of them an SQL fragment, and must come through as plain text. The
// levels touch the first and last codes, 1 and 28, and an explicit 0 means the same as leaving the
// code out.
QList<Seed> threeUsers()
{
    return {{2, QStringLiteral("张三"), QStringLiteral("pw-a"), {{1, 0}, {2, 2}}},
            {3, QStringLiteral("O'Neil"), QStringLiteral("pw-b"), {{1, 1}, {28, 2}}},
            {4, QStringLiteral("x' or 1=1"), QStringLiteral("pw-c"), {{1, 2}, {14, 1}}}};
}

// Makes the database refuse a write from now on: an insert of the
// permission row of code 15, or any delete of permission rows.
void refuse(const TestDatabase &db, const QString &what)
{
    // Code 15 lies in the middle of 1 to 28. When the rows are written in code order, fourteen are
    // already in when the refusal comes, and these must disappear again.
    const bool insert = what == u"insert";
    // The last argument is the text that failedWriteLeavesOldRows looks for in the message box.
    db.refuse(what, QStringLiteral("qx_qx"), insert ? QStringLiteral("new.mkdh = 15") : QString(),
              QStringLiteral("refused by test"));
}

} // namespace

// Qt Test calls each private slot as a test. Where a slot with the suffix _data exists, it fills a
// table first and the test runs once per row, fetching its values by column name.
class TstFrmQXGL : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void levelTexts_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "无";
        QTest::newRow("1") << 1 << "只读";
        QTest::newRow("2") << 2 << "读写";
        // Levels outside 0 to 2 have no text. They must not appear as "无", which would claim a
        // known level.
        QTest::newRow("3") << 3 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void levelTexts()
    {
        QFETCH(int, level);
        QFETCH(QString, text);
        QCOMPARE(frmQXGL::Get_strQx(qint16(level)), text);
    }

    void levelOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::newRow("none") << "无" << 0;
        QTest::newRow("read") << "只读" << 1;
        QTest::newRow("write") << "读写" << 2;
        // Blanks around the text are ignored, but the rest must match exactly: "只读写" begins with a
        // valid text and still gives 0. Digits are not read as levels either, so "2" gives 0.
        QTest::newRow("blanks around") << "  读写 " << 2;
        QTest::newRow("read with blanks") << " 只读" << 1;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("other text") << "只读写" << 0;
        QTest::newRow("a number") << "2" << 0;
    }
    void levelOfText()
    {
        QFETCH(QString, text);
        QFETCH(int, level);
        QCOMPARE(int(frmQXGL::Get_intQx(text)), level);
    }

    void layout()
    {
        Desk d;
        frmQXGL *w = d.open();
        QCOMPARE(w->windowTitle(), QStringLiteral("权限管理"));
        // A twip is 1/1440 inch. At 96 dots per inch a pixel is 15 twips, which makes 9420 by 6645
        // twips 628 by 443 pixels.
        QCOMPARE(w->size(), platform::twipsToPixels(9420, 6645));
        QCOMPARE(w->font().family(), QStringLiteral("宋体"));

        QCOMPARE(w->Toolbar1->Count(), 10);
        const QStringList captions{"添加", "修改", "删除", "", "保存", "取消", "", "打印", "", "退出"};
        for (int i = 1; i <= 10; ++i) {
            QCOMPARE(w->Toolbar1->Buttons(i).Caption(), captions[i - 1]);
            QCOMPARE(w->Toolbar1->Buttons(i).ToolTip(), captions[i - 1]);
            // Ties the two facts together: an entry has no widget exactly when its caption is
            // empty.
            QCOMPARE(w->Toolbar1->buttonWidget(i) == nullptr, captions[i - 1].isEmpty());
        }
        QVERIFY(!w->Toolbar1->Buttons(Print).Enabled());
        QVERIFY(w->Toolbar1->Buttons(Close).Enabled());

        QCOMPARE(w->fraUsers->title(), QStringLiteral("用户列表"));
        QCOMPARE(w->fraRights->title(), QStringLiteral("权限列表"));
        QCOMPARE(w->FG1->CellAt(0, 1), QStringLiteral("用户名"));
        // CellAt counts columns from 1 and isColumnHidden from 0, hence the subtraction. The
        // hidden second column holds the user id, by which a row is tied to the database.
        QVERIFY(w->FG1->isColumnHidden(2 - 1));
        // Mode 0 means that cells cannot be edited. The permission grid changes to 2 while a user
        // is added or edited, but the user list starts at 0.
        QCOMPARE(w->FG1->EditingMode(), 0);
        QCOMPARE(w->FG2->CellAt(0, 1), QStringLiteral("模块名"));
        QVERIFY(w->FG2->isColumnHidden(3 - 1));

        // Captions keep their leading blanks and their colons.
        const QString b9(9, u' '), b10(10, u' ');
        // The position in this list is the code stored in mkdh, so the order is part of the data:
        // moving an entry would attach stored levels to another module. Full-width and ASCII
        // colons are mixed and compared as they stand.
        const QStringList modules{
            "房产资源：大楼资源信息", b10 + "房间资源信息", "客户管理：客户信息", QString(5, u' ') + "租赁信息,入住清单",
            "客户服务：二次装修申请", b10 + "二次装修验收", b10 + "服务派工信息", b10 + "违章投诉登记",
            b10 + "违章投诉处理", b10 + "委托服务申请", "收费管理: 收费项目", b10 + "费用明细",
            "工程设备：设备档案", b10 + "保养计划", b10 + "保养记录", b10 + "维修申请", b10 + "维修日志",
            "文档资料", "行政人事: 员工信息", b10 + "培训记录", b10 + "岗位变动", "保安消防:保安当班信息",
            b9 + "地下停车场信息", b9 + "消防记录信息", "环境：   卫生保洁信息", b9 + "绿化信息",
            b9 + "清洁服务申请", "参数维护"};
        // 28 modules and the header row.
        QCOMPARE(w->FG2->RowCount(), 29);
        for (int n = 1; n <= 28; ++n) {
            QCOMPARE(w->FG2->CellAt(n, 1), modules[n - 1]);
            // The hidden code column equals the row number, on which chooseLevel and shownLevels
            // build.
            QCOMPARE(w->FG2->CellAt(n, 3), QString::number(n));
        }

        const QList<std::pair<QLabel *, QLineEdit *>> fields{
            {w->lblYHM, w->txtYHM}, {w->lblYHMM, w->txtYHMM}, {w->lblQRMM, w->txtQRMM}};
        const QStringList labels{"用 户 名", "用户密码", "确认密码"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(fields[i].first->text(), labels[i]);
            QCOMPARE(fields[i].first->buddy(), fields[i].second);
        }
        QCOMPARE(w->txtYHM->echoMode(), QLineEdit::Normal);
        QCOMPARE(w->txtYHMM->echoMode(), QLineEdit::Password);
        QCOMPARE(w->txtQRMM->echoMode(), QLineEdit::Password);
        // Asks the style for the mask character in effect for this box; later checks of the
        // displayed asterisks depend on it.
        QCOMPARE(QChar(w->txtYHMM->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, w->txtYHMM)),
                 QChar(u'*'));
    }

    void listsUsersButNeverTheAdministrator()
    {
        QList<Seed> seeds = threeUsers();
        Desk d(seeds);
        // A code without a row shows "无"; a code past 28 is no row of the grid.
        d.db.exec(QStringLiteral("delete from qx_qx where yhid=3 and mkdh=28"));
        // Together with the delete above this leaves O'Neil with one visible level, code 1,
        // although the seed also set code 28.
        d.db.exec(QStringLiteral("insert into qx_qx (yhid, mkdh, qyz) values (3, 29, 2)"));
        // Read before the window opens, to prove below that no part of the stored form reaches the
        // boxes.
        const QString storedHash = d.db.scalar(QStringLiteral("select mm from qx_yh where yhid=2")).toString();
        frmQXGL *w = d.open();

        QCOMPARE(d.users(), (QStringList{"张三", "O'Neil", "x' or 1=1"}));
        QCOMPARE(w->FG1->CellAt(2, 2), QStringLiteral("3"));
        // Loading selects the first user by itself, so the name and the levels are filled without
        // a click.
        QCOMPARE(w->FG1->CurrentRow(), 1);
        QCOMPARE(d.shownLevels(), shownAs(seeds[0].levels));
        QCOMPARE(w->txtYHM->text(), QStringLiteral("张三"));
        // Eight mask characters, whatever the password; never its stored form.
        for (QLineEdit *box : {w->txtYHMM, w->txtQRMM}) {
            // The boxes hold a placeholder of fixed length, so neither the text nor its size tells
            // anything about the password.
            QCOMPARE(box->text().size(), 8);
            QCOMPARE(box->displayText(), QString(8, u'*'));
            QVERIFY(!storedHash.contains(box->text()));
            QVERIFY(box->text() != seeds[0].password);
        }
        for (QLineEdit *box : {w->txtYHM, w->txtYHMM, w->txtQRMM})
            QVERIFY(!box->isEnabled());
        QCOMPARE(w->FG2->EditingMode(), 0);
        QVERIFY(w->FG1->isEnabled());
        QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
        QVERIFY(d.boxes.calls.isEmpty());

        d.selectUser(2);
        QCOMPARE(w->txtYHM->text(), QStringLiteral("O'Neil"));
        QCOMPARE(d.shownLevels(), shownAs({{1, 1}}));
        // Moving by keyboard must refresh the name and levels just as a click does.
        QTest::keyClick(w->FG1, Qt::Key_Down);
        QCOMPARE(w->txtYHM->text(), QStringLiteral("x' or 1=1"));
        QCOMPARE(d.shownLevels(), shownAs(seeds[2].levels));
        QVERIFY(d.boxes.calls.isEmpty());
    }

    void withoutUsersOnlyAddIsOffered()
    {
        Desk d;
        frmQXGL *w = d.open();
        // Only the header row is left.
        QCOMPARE(w->FG1->RowCount(), 1);
        QCOMPARE(d.shownLevels(), shownAs({}));
        for (QLineEdit *box : {w->txtYHM, w->txtYHMM, w->txtQRMM}) {
            QVERIFY(box->text().isEmpty());
            QVERIFY(!box->isEnabled());
        }
        QCOMPARE(d.enabledButtons(), QStringLiteral("1"));
        QVERIFY(d.boxes.calls.isEmpty());
    }

    void addsUserWithItsRows_data()
    {
        QTest::addColumn<QList<int>>("existingIds"); // besides the administrator's 1
        QTest::addColumn<bool>("withoutAdministrator");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("newId");
        // The new id is the highest existing one plus 1, and gaps are not filled: 2 and 41 give
        // 42, 5 alone gives 6, and an empty table gives 1. Names may be 10 wide and passwords 8,
        // with a Chinese character counting as two, so "欧阳修文忠" and "口令四个" just fit.
        QTest::newRow("five chinese characters, eight-letter password")
            << QList<int>{} << false << "欧阳修文忠" << "12345678" << 2;
        QTest::newRow("quotes and sql in name and password")
            << QList<int>{2, 41} << false << "x';drop--" << "a'b\"c;--" << 42;
        QTest::newRow("blanks around the name, chinese password")
            << QList<int>{5} << false << "  王五  " << "口令四个" << 6;
        QTest::newRow("empty password") << QList<int>{} << false << "guest" << "" << 2;
        QTest::newRow("empty table") << QList<int>{} << true << "首位" << "pw" << 1;
    }
    void addsUserWithItsRows()
    {
        QFETCH(QList<int>, existingIds);
        QFETCH(bool, withoutAdministrator);
        QFETCH(QString, typedName);
        QFETCH(QString, password);
        QFETCH(int, newId);
        QList<Seed> seeds;
        for (int id : existingIds)
            seeds << Seed{id, QStringLiteral("用户%1").arg(id), QStringLiteral("p"), {}};
        Desk d(seeds);
        // Done after the seeding, so that the table is really empty when the window looks for the
        // next id.
        if (withoutAdministrator)
            d.db.exec(QStringLiteral("delete from qx_yh"));
        frmQXGL *w = d.open();
        // Includes the header, so it is also the row number the new user will get: with two users
        // it is 3, and the new one lands in row 3.
        const int rowsBefore = w->FG1->RowCount();

        d.click(Add);
        // 1 stands for adding and 0 for editing an existing user; the save button serves both.
        QCOMPARE(w->Add_mode, 1);
        QCOMPARE(d.enabledButtons(), QStringLiteral("5 6"));
        QVERIFY(!w->FG1->isEnabled());
        QCOMPARE(w->FG2->EditingMode(), 2);
        QCOMPARE(QApplication::focusWidget(), w->txtYHM);
        for (QLineEdit *box : {w->txtYHM, w->txtYHMM, w->txtQRMM}) {
            QVERIFY(box->text().isEmpty());
            QVERIFY(box->isEnabled());
        }
        QCOMPARE(d.shownLevels(), shownAs({}));
        // More than two rows means at least two users, so row 2 is one other than the current row
        // 1. Of the data rows only the one with ids 2 and 41 gets here.
        if (rowsBefore > 2) { // the list is disabled: a click chooses no other user
            const int current = w->FG1->CurrentRow();
            d.selectUser(2);
            QCOMPARE(w->FG1->CurrentRow(), current);
            QVERIFY(w->txtYHM->text().isEmpty());
        }

        d.fill(typedName, password, password);
        QVERIFY(d.chooseLevel(1, kRead));
        QVERIFY(d.chooseLevel(15, kWrite));
        // The last choice is still open in its drop-down when save is pressed.
        QVERIFY(d.chooseLevel(28, kWrite, false));
        // The level 2 expected for code 28 below shows that this click takes over the open edit
        // before the rows are written.
        d.click(Save);

        // Adding asks no question, unlike saving an edit, so no box at all may appear.
        QCOMPARE(d.boxes.texts(), QStringList());
        const QString name = typedName.trimmed();
        const QList<QVariantList> user = rows(d.db, QStringLiteral("select yhm, mm from qx_yh where yhid=?"), {newId});
        QCOMPARE(user.size(), 1);
        QCOMPARE(user[0][0].toString(), name);
        const QString mm = user[0][1].toString();
        QVERIFY(isHashedPassword(mm));
        QVERIFY(passwordMatches(password, mm));
        // Guards against a comparison that would accept anything, or that would look only at the
        // beginning.
        QVERIFY(!passwordMatches(password + QStringLiteral("x"), mm));
        QCOMPARE(storedLevels(d.db, newId), expectedLevels({{1, 1}, {15, 2}, {28, 2}}));
        // One full set for each seeded user and one for the new user; the administrator has none.
        QCOMPARE(count(d.db, QStringLiteral("qx_qx")), 28 * (existingIds.size() + 1));
        // What the main window will read for the new user.
        QCOMPARE(int(Get_Qx(15, name)), 2);
        QCOMPARE(int(Get_Qx(1, name)), 1);
        QCOMPARE(int(Get_Qx(2, name)), 0);

        QCOMPARE(w->FG1->RowCount(), rowsBefore + 1);
        QCOMPARE(w->FG1->CellAt(rowsBefore, 1), name);
        QCOMPARE(w->FG1->CellAt(rowsBefore, 2), QString::number(newId));
        QCOMPARE(w->FG1->CurrentRow(), rowsBefore);
        QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
        QVERIFY(w->FG1->isEnabled());
        QCOMPARE(w->FG2->EditingMode(), 0);
        QVERIFY(!w->txtYHM->isEnabled());
        QCOMPARE(w->txtYHMM->displayText(), QString(8, u'*'));

        // Opened again, the window lists the new user with its levels.
        d.open();
        QCOMPARE(d.users().last(), name);
    }

    // A password is no record text: one pasted with a control character is
    // hashed as sign-in reads it, the character and all.
    void aPastedPasswordIsHashedAsSignInReadsIt()
    {
        Desk d;
        frmQXGL *w = d.open();
        d.click(Add);
        typeText(w->txtYHM, QStringLiteral("赵六"));
        // The control character is the only difference from "pw", so the last two checks show
        // whether it was kept.
        const QString password = QStringLiteral("pw") + QChar(1);
        QApplication::clipboard()->setText(password);
        for (QLineEdit *box : {w->txtYHMM, w->txtQRMM}) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            // Makes sure the character reached the box; otherwise the password checks below would
            // prove nothing about hashing.
            QCOMPARE(box->text(), password);
        }
        d.click(Save);
        QCOMPARE(d.boxes.texts(), QStringList());
        const QString mm = d.db.scalar(QStringLiteral("select mm from qx_yh where yhm=?"), {QStringLiteral("赵六")}).toString();
        QVERIFY(passwordMatches(password, mm));
        QVERIFY(!passwordMatches(QStringLiteral("pw"), mm));
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Most rows leave the passwords empty, which is allowed, so that the name alone is at
        // fault. Where several rules are broken the message shows the order: "12345678" against
        // "123456789" is both too long and different, and the length is reported.
        QTest::newRow("empty name") << "" << "" << "" << kEmpty << "txtYHM";
        QTest::newRow("blank name") << "   " << "a" << "a" << kEmpty << "txtYHM";
        QTest::newRow("existing name") << "张三" << "" << "" << kExists << "txtYHM";
        QTest::newRow("existing name with blanks") << " 张三 " << "" << "" << kExists << "txtYHM";
        // The administrator is not in the list on screen, yet the name counts as taken, so the
        // check has to look further than the grid.
        QTest::newRow("the administrator") << "系统管理员" << "" << "" << kExists << "txtYHM";
        // Six Chinese characters count as 12, over the limit of 10, although there are only six of
        // them.
        QTest::newRow("six chinese characters") << "欧阳修文忠公" << "" << "" << kNameLong << "txtYHM";
        QTest::newRow("eleven letters") << "abcdefghijk" << "" << "" << kNameLong << "txtYHM";
        QTest::newRow("sql fragment") << "x' or '1'='1" << "" << "" << kNameLong << "txtYHM";
        QTest::newRow("nine-letter password") << "李四" << "123456789" << "123456789" << kPwLong << "txtYHMM";
        QTest::newRow("five chinese password") << "李四" << "口令五个字" << "口令五个字" << kPwLong << "txtYHMM";
        QTest::newRow("nine-letter confirmation") << "李四" << "12345678" << "123456789" << kConfirmLong << "txtQRMM";
        // After a mismatch the cursor goes to the first password box, not to the confirmation, as
        // both have to be typed again.
        QTest::newRow("passwords differ") << "李四" << "abc" << "abd" << kMismatch << "txtYHMM";
        QTest::newRow("confirmation missing") << "李四" << "abc" << "" << kMismatch << "txtYHMM";
        QTest::newRow("case differs") << "李四" << "Abc" << "abc" << kMismatch << "txtYHMM";
    }
    void addRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk d({{2, QStringLiteral("张三"), QStringLiteral("p"), {}}});
        frmQXGL *w = d.open();
        d.click(Add);
        d.fill(name, password, confirm);
        // The focus is elsewhere, so that the check is what moves it.
        w->FG2->setFocus();
        d.click(Save);

        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.boxes.calls[0].icon(), int(platform::vbInformation));
        // Without a focus widget the next line would dereference null, so this stops the test
        // first.
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(count(d.db, QStringLiteral("qx_yh")), 2);
        QCOMPARE(count(d.db, QStringLiteral("qx_qx")), 28);
        // A refused save leaves the window in its add mode with the boxes open, so that the entry
        // can be corrected.
        QCOMPARE(d.enabledButtons(), QStringLiteral("5 6"));
        QVERIFY(!w->FG1->isEnabled());
        QVERIFY(w->txtYHM->isEnabled());
        QCOMPARE(w->FG1->RowCount(), 2);
    }

    void editKeepsIdAndPassword()
    {
        Desk d(threeUsers());
        // Kept as a string, because the check below is for the identical stored form and not
        // merely for one that matches the password.
        const QString hashBefore = d.db.scalar(QStringLiteral("select mm from qx_yh where yhid=2")).toString();
        const QStringList otherBefore = storedLevels(d.db, 3);
        frmQXGL *w = d.open();

        d.click(Edit);
        QCOMPARE(w->Add_mode, 0);
        QCOMPARE(d.enabledButtons(), QStringLiteral("5 6"));
        QVERIFY(!w->FG1->isEnabled());
        QVERIFY(w->txtYHMM->isEnabled());
        // Editing starts in the permission grid, while adding starts in the name box.
        QCOMPARE(QApplication::focusWidget(), w->FG2);
        d.selectUser(2); // the list is disabled
        QCOMPARE(w->FG1->CurrentRow(), 1);
        QCOMPARE(w->txtYHM->text(), QStringLiteral("张三"));
        // Only the level column edits.
        d.clickCell(w->FG2, 3, 1, true);
        // Model index (2, 0) is the cell clicked above, row 3 and column 1; no editor may have
        // opened there.
        QVERIFY(!w->FG2->indexWidget(w->FG2->model()->index(2, 0)));
        QCOMPARE(w->FG2->CellAt(3, 1), QStringLiteral("客户管理：客户信息"));

        // Lowers the only level this user had and raises another, so afterwards code 20 alone
        // differs from 0.
        QVERIFY(d.chooseLevel(2, kNone));
        QVERIFY(d.chooseLevel(20, kRead));
        d.click(Save);

        QCOMPARE(d.boxes.texts(), QStringList{kAskModify});
        // The recorder accepts the question unless answer() says otherwise, which is why the save
        // goes through here.
        QCOMPARE(d.boxes.calls[0].kind, int(platform::vbQuestion + platform::vbOKCancel));
        const QList<QVariantList> user = rows(d.db, QStringLiteral("select yhm, mm from qx_yh where yhid=2"));
        QCOMPARE(user.size(), 1);
        QCOMPARE(user[0][0].toString(), QStringLiteral("张三"));
        QCOMPARE(user[0][1].toString(), hashBefore); // copied, not hashed again
        QVERIFY(passwordMatches(QStringLiteral("pw-a"), user[0][1].toString()));
        QCOMPARE(storedLevels(d.db, 2), expectedLevels({{20, 1}}));
        QCOMPARE(storedLevels(d.db, 3), otherBefore);
        // The three seeds and the administrator: saving must replace the user's row, not add a
        // second one.
        QCOMPARE(count(d.db, QStringLiteral("qx_yh")), 4);
        QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
        QVERIFY(w->FG1->isEnabled());
        QCOMPARE(w->FG2->EditingMode(), 0);
        QVERIFY(!w->txtYHMM->isEnabled());
    }

    void editNameAndPassword_data()
    {
        QTest::addColumn<QString>("name");      // typed over the name; empty: untouched
        QTest::addColumn<bool>("retypePassword");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("signsInWith");
        QTest::newRow("rename") << "张三丰" << false << "" << "张三丰" << "pw-a";
        // The duplicate check has to leave out the user being edited and compare trimmed names, or
        // a user could not be saved under the same name.
        QTest::newRow("own name with blanks is no duplicate") << " 张三 " << false << "" << "张三" << "pw-a";
        QTest::newRow("new password") << "" << true << "n'w 口令" << "张三" << "n'w 口令";
        QTest::newRow("password emptied") << "" << true << "" << "张三" << "";
        // Eight typed asterisks look like the mask on screen, but they are a new password and must
        // not be taken for an untouched box.
        QTest::newRow("new password that looks like the mask") << "" << true << "********" << "张三" << "********";
    }
    void editNameAndPassword()
    {
        QFETCH(QString, name);
        QFETCH(bool, retypePassword);
        QFETCH(QString, password);
        QFETCH(QString, storedName);
        QFETCH(QString, signsInWith);
        Desk d(threeUsers());
        frmQXGL *w = d.open();
        d.click(Edit);
        if (!name.isEmpty())
            d.retype(w->txtYHM, name);
        // A flag of its own is needed, since an empty password is a valid new value and cannot
        // stand for "untouched".
        if (retypePassword) {
            d.retype(w->txtYHMM, password);
            d.retype(w->txtQRMM, password);
        }
        d.click(Save);

        QCOMPARE(d.boxes.texts(), QStringList{kAskModify});
        const QList<QVariantList> user = rows(d.db, QStringLiteral("select yhm, mm from qx_yh where yhid=2"));
        QCOMPARE(user.size(), 1);
        QCOMPARE(user[0][0].toString(), storedName);
        QVERIFY(isHashedPassword(user[0][1].toString()));
        QVERIFY(passwordMatches(signsInWith, user[0][1].toString()));
        // The old password must work exactly when it was not replaced, so both directions are
        // checked.
        QCOMPARE(passwordMatches(QStringLiteral("pw-a"), user[0][1].toString()), signsInWith == u"pw-a");
        QCOMPARE(storedLevels(d.db, 2), expectedLevels(threeUsers()[0].levels));
        QCOMPARE(w->FG1->CellAt(1, 1), storedName);
        QCOMPARE(w->FG1->CellAt(1, 2), QStringLiteral("2"));
        QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
        // The typed password does not stay behind in the boxes.
        QCOMPARE(w->txtYHMM->text().size(), 8);
        QVERIFY(!retypePassword || password == u"********" || w->txtYHMM->text() != password);

        // Saved again untouched, the password stays what it now is.
        const QString mm = user[0][1].toString();
        // The boxes now hold the placeholder again. If a save took it for a typed password, the
        // stored form would change here.
        d.click(Edit);
        d.click(Save);
        QCOMPARE(d.db.scalar(QStringLiteral("select mm from qx_yh where yhid=2")).toString(), mm);
    }

    void editRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password"); // typed into the password box only
        QTest::addColumn<QString>("message");
        QTest::newRow("another user's name") << "O'Neil" << "" << kExists;
        QTest::newRow("the administrator's name") << "系统管理员" << "" << kExists;
        QTest::newRow("name too long") << "张三张三张三" << "" << kNameLong;
        // The confirmation box still holds its placeholder, which differs from the newly typed
        // text, so changing only one box is a mismatch.
        QTest::newRow("only one password box retyped") << "" << "new" << kMismatch;
    }
    void editRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        Desk d(threeUsers());
        const QString mm = d.db.scalar(QStringLiteral("select mm from qx_yh where yhid=2")).toString();
        frmQXGL *w = d.open();
        d.click(Edit);
        if (!name.isEmpty())
            d.retype(w->txtYHM, name);
        if (!password.isEmpty())
            d.retype(w->txtYHMM, password);
        d.click(Save);
        // The refusal is the only box: the checks run before the question whether to modify.
        QCOMPARE(d.boxes.texts(), QStringList{message});
        QCOMPARE(d.enabledButtons(), QStringLiteral("5 6"));
        QCOMPARE(d.db.scalar(QStringLiteral("select yhm from qx_yh where yhid=2")).toString(), QStringLiteral("张三"));
        QCOMPARE(d.db.scalar(QStringLiteral("select mm from qx_yh where yhid=2")).toString(), mm);
        QCOMPARE(w->FG1->CellAt(1, 1), QStringLiteral("张三"));
    }

    void editHashesAPlainPasswordRow()
    {
        Desk d(threeUsers());
        // Puts a password in plain text into the row, for a user whose password boxes the test
        // then leaves alone. Saving must replace it by a hash that still matches "old pw".
        d.db.exec(QStringLiteral("update qx_yh set mm='old pw' where yhid=3"));
        frmQXGL *w = d.open();
        // The rewritten row may come back anywhere in the database's order.
        d.selectUser(d.users().indexOf(QStringLiteral("O'Neil")) + 1);
        d.click(Edit);
        QVERIFY(d.chooseLevel(5, kWrite));
        d.click(Save);
        const QString mm = d.db.scalar(QStringLiteral("select mm from qx_yh where yhid=3")).toString();
        QVERIFY(isHashedPassword(mm));
        QVERIFY(passwordMatches(QStringLiteral("old pw"), mm));
        // The seeded levels of codes 1 and 28 have to survive beside the new one for code 5, since
        // the save writes the full set.
        QCOMPARE(storedLevels(d.db, 3), expectedLevels({{1, 1}, {5, 2}, {28, 2}}));
        QCOMPARE(w->txtYHM->text(), QStringLiteral("O'Neil"));
    }

    void declinedEditShowsStoredUser()
    {
        Desk d(threeUsers());
        frmQXGL *w = d.open();
        d.click(Edit);
        d.retype(w->txtYHM, QStringLiteral("别名"));
        d.retype(w->txtYHMM, QStringLiteral("x"));
        d.retype(w->txtQRMM, QStringLiteral("x"));
        QVERIFY(d.chooseLevel(7, kWrite));
        // Has to be set before the click, because the question is asked and answered while the
        // click is handled.
        d.boxes.answer(platform::vbCancel);
        d.click(Save);

        QCOMPARE(d.boxes.texts(), QStringList{kAskModify});
        QCOMPARE(w->txtYHM->text(), QStringLiteral("张三"));
        QCOMPARE(w->txtYHMM->text().size(), 8);
        QCOMPARE(d.shownLevels(), shownAs(threeUsers()[0].levels));
        // Declining the question leaves edit mode and drops what was typed. A failed check, by
        // contrast, keeps both.
        QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
        QVERIFY(w->FG1->isEnabled());
        QCOMPARE(w->FG2->EditingMode(), 0);
        QCOMPARE(d.db.scalar(QStringLiteral("select yhm from qx_yh where yhid=2")).toString(), QStringLiteral("张三"));
        QVERIFY(passwordMatches(QStringLiteral("pw-a"), d.db.scalar(QStringLiteral("select mm from qx_yh where yhid=2")).toString()));
        QCOMPARE(storedLevels(d.db, 2), expectedLevels(threeUsers()[0].levels));
    }

    void cancelWithOpenDropDown_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("withUsers");
        // The column is declared as int and Qt Test insists on the exact type of a value, so the
        // enumerator is cast.
        QTest::newRow("edit") << int(Edit) << true;
        QTest::newRow("add") << int(Add) << true;
        QTest::newRow("add to an empty list") << int(Add) << false;
    }
    void cancelWithOpenDropDown()
    {
        QFETCH(int, button);
        QFETCH(bool, withUsers);
        Desk d(withUsers ? threeUsers() : QList<Seed>{});
        frmQXGL *w = d.open();
        d.click(button);
        d.retype(w->txtYHM, QStringLiteral("typed"));
        // The third argument leaves the drop-down open, so cancel meets an edit that is still in
        // progress.
        QComboBox *open = d.chooseLevel(9, kWrite, false);
        QVERIFY(open);
        d.click(CancelButton);

        // Model index (8, 1) is the level cell of code 9. The editor must be gone, and its choice
        // must not be written to the grid afterwards.
        QVERIFY(!w->FG2->indexWidget(w->FG2->model()->index(8, 1)));
        QCOMPARE(w->FG2->EditingMode(), 0);
        QVERIFY(w->FG1->isEnabled());
        QVERIFY(!w->txtYHM->isEnabled());
        if (withUsers) {
            QCOMPARE(d.shownLevels(), shownAs(threeUsers()[0].levels));
            QCOMPARE(w->txtYHM->text(), QStringLiteral("张三"));
            QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
        } else {
            QCOMPARE(d.shownLevels(), shownAs({}));
            QVERIFY(w->txtYHM->text().isEmpty());
            QCOMPARE(d.enabledButtons(), QStringLiteral("1"));
        }
        QVERIFY(d.boxes.calls.isEmpty());
        // Counts the administrator too: 3 + 1 users with seeds, 1 without.
        QCOMPARE(count(d.db, QStringLiteral("qx_yh")), withUsers ? 4 : 1);
        QCOMPARE(count(d.db, QStringLiteral("qx_qx")), withUsers ? 3 * 28 : 0);
    }

    void deleteShowsTheNeighbour_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("shownRow");
        QTest::addColumn<int>("shownSeed");
        // The shown row is a grid row after the delete, counted from 1, and the seed an index
        // counted from 0. Deleting row 3 of 3 leaves two rows, so row 2 is shown, which is seed 1.
        QTest::newRow("first shows the new first") << 1 << 1 << 1;
        QTest::newRow("middle shows the next") << 2 << 2 << 2;
        QTest::newRow("last shows the one before") << 3 << 2 << 1;
    }
    void deleteShowsTheNeighbour()
    {
        QFETCH(int, row);
        QFETCH(int, shownRow);
        QFETCH(int, shownSeed);
        const QList<Seed> seeds = threeUsers();
        Desk d(seeds);
        frmQXGL *w = d.open();
        d.selectUser(row);
        d.click(Delete);

        QCOMPARE(d.boxes.texts(), QStringList{kAskDelete});
        QCOMPARE(d.boxes.calls[0].kind, int(platform::vbQuestion + platform::vbOKCancel));
        // The selected row counts from 1 and the seeds from 0. The id is looked up in the seeds
        // because the grid row is gone by now.
        const int goneId = seeds[row - 1].id;
        QCOMPARE(count(d.db, QStringLiteral("qx_yh")), 3);
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from qx_yh where yhid=?"), {goneId}).toInt(), 0);
        QCOMPARE(d.db.scalar(QStringLiteral("select count(*) from qx_qx where yhid=?"), {goneId}).toInt(), 0);
        // Only the deleted user's 28 rows may go; the other two users keep theirs.
        QCOMPARE(count(d.db, QStringLiteral("qx_qx")), 2 * 28);
        QCOMPARE(w->FG1->RowCount(), 3);
        QCOMPARE(w->FG1->CurrentRow(), shownRow);
        QCOMPARE(w->txtYHM->text(), seeds[shownSeed].name);
        QCOMPARE(d.shownLevels(), shownAs(seeds[shownSeed].levels));
        QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
    }

    void deletingTheOnlyUserEmptiesTheWindow()
    {
        Desk d({threeUsers()[1]});
        frmQXGL *w = d.open();
        d.click(Delete);
        QCOMPARE(d.boxes.texts(), QStringList{kAskDelete});
        // The window must end up as if it had been opened without users: only the header, empty
        // boxes and nothing but add on offer.
        QCOMPARE(w->FG1->RowCount(), 1);
        QVERIFY(w->txtYHM->text().isEmpty());
        QVERIFY(w->txtYHMM->text().isEmpty());
        QCOMPARE(d.shownLevels(), shownAs({}));
        QCOMPARE(d.enabledButtons(), QStringLiteral("1"));
        QCOMPARE(count(d.db, QStringLiteral("qx_yh")), 1);
        QCOMPARE(count(d.db, QStringLiteral("qx_qx")), 0);
    }

    void declinedDeleteKeepsEverything()
    {
        Desk d(threeUsers());
        frmQXGL *w = d.open();
        d.boxes.answer(platform::vbCancel);
        d.click(Delete);
        QCOMPARE(d.boxes.texts(), QStringList{kAskDelete});
        // Three users and the header.
        QCOMPARE(w->FG1->RowCount(), 4);
        QCOMPARE(count(d.db, QStringLiteral("qx_qx")), 3 * 28);
        QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
    }

    // A write the database refuses halfway leaves the rows as they were
    // and the window in its mode, with the database's reason shown.
    void failedWriteLeavesOldRows_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("refused");
        QTest::newRow("add: permission row 15") << int(Add) << "insert";
        QTest::newRow("edit: permission row 15 after the deletes") << int(Edit) << "insert";
        QTest::newRow("delete: permission rows after the user row") << int(Delete) << "delete";
    }
    void failedWriteLeavesOldRows()
    {
        QFETCH(int, button);
        QFETCH(QString, refused);
        const QList<Seed> seeds = threeUsers();
        Desk d(seeds);
        // Includes the stored password, so the comparison afterwards also notices a row that was
        // put back with another hash.
        const QList<QVariantList> usersBefore = rows(d.db, QStringLiteral("select yhid, yhm, mm from qx_yh order by yhid"));
        const QList<QVariantList> rightsBefore = rows(d.db, QStringLiteral("select yhid, mkdh, qyz from qx_qx order by yhid, mkdh"));
        frmQXGL *w = d.open();
        // Must come after the Desk is built, because the seeds themselves insert a row for code
        // 15.
        refuse(d.db, refused);

        d.click(button);
        if (button == Add) {
            d.fill(QStringLiteral("新人"), QStringLiteral("pw"), QStringLiteral("pw"));
            QVERIFY(d.chooseLevel(3, kRead));
            d.click(Save);
        } else if (button == Edit) {
            d.retype(w->txtYHM, QStringLiteral("改名"));
            QVERIFY(d.chooseLevel(3, kRead));
            d.click(Save);
        }

        const QStringList texts = d.boxes.texts();
        // Edit and delete ask a question before they write, so the failure is their second box;
        // add asks none.
        QCOMPARE(texts.size(), button == Add ? 1 : 2);
        QVERIFY2(texts.last().contains(QStringLiteral("refused by test")), qPrintable(texts.last()));
        QCOMPARE(d.boxes.calls.last().icon(), int(platform::vbInformation));
        QCOMPARE(rows(d.db, QStringLiteral("select yhid, yhm, mm from qx_yh order by yhid")), usersBefore);
        QCOMPARE(rows(d.db, QStringLiteral("select yhid, mkdh, qyz from qx_qx order by yhid, mkdh")), rightsBefore);
        QCOMPARE(d.users(), (QStringList{"张三", "O'Neil", "x' or 1=1"}));
        // A failed delete happens outside edit mode, so there is no entry to keep and nothing to
        // save again.
        if (button == Delete) {
            QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
            QCOMPARE(w->FG1->CurrentRow(), 1);
            return;
        }
        QCOMPARE(d.enabledButtons(), QStringLiteral("5 6"));
        QVERIFY(!w->FG1->isEnabled());
        // The level chosen before the failure is still in the grid, ready for the next attempt.
        QCOMPARE(w->FG2->CellAt(3, 2), kRead);

        // Once the database takes the rows again, the same save goes through.
        d.db.allow(QStringLiteral("insert"), QStringLiteral("qx_qx"));
        // Drops the recorded boxes of the failed attempt.
        d.boxes.clear();
        d.click(Save);
        // The seeds use ids up to 4, so the added user gets 5. The failed attempt must not have
        // used up an id.
        const int id = button == Add ? 5 : 2;
        QCOMPARE(d.db.scalar(QStringLiteral("select yhm from qx_yh where yhid=?"), {id}).toString(),
                 button == Add ? QStringLiteral("新人") : QStringLiteral("改名"));
        // The new user has only the level chosen here; the edited one keeps the seeded level 2 for
        // code 2 beside it.
        QCOMPARE(storedLevels(d.db, id), expectedLevels(button == Add ? Levels{{3, 1}} : Levels{{2, 2}, {3, 1}}));
        QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
    }

    void noIdLeftRefusesTheAdd()
    {
        // The next id would be 32768, one more than a signed 16-bit integer holds, so the add has
        // to be refused instead of wrapping around.
        Desk d({{32767, QStringLiteral("末位"), QStringLiteral("p"), {}}});
        frmQXGL *w = d.open();
        d.click(Add);
        // The name is free and an empty password is allowed, so the id is the only thing in the
        // way.
        d.fill(QStringLiteral("新人"), QString(), QString());
        d.click(Save);
        QCOMPARE(d.boxes.calls.size(), 1);
        QCOMPARE(d.boxes.calls[0].buttons(), int(platform::vbOKOnly));
        QCOMPARE(count(d.db, QStringLiteral("qx_yh")), 2);
        QCOMPARE(count(d.db, QStringLiteral("qx_qx")), 28);
        QCOMPARE(d.enabledButtons(), QStringLiteral("5 6"));
        QCOMPARE(w->FG1->RowCount(), 2);
    }

    // Levels that cannot be read are not shown as "无", and cannot be
    // edited and saved over the stored ones.
    void unreadableLevelsBlockTheEdit()
    {
        Desk d(threeUsers());
        frmQXGL *w = d.open();
        // Done after opening, so the first user was read normally and the next selection is the
        // first read to fail.
        d.db.exec(QStringLiteral("drop table qx_qx"));
        d.selectUser(2);
        QCOMPARE(d.boxes.calls.size(), 1);
        QCOMPARE(w->txtYHM->text(), QStringLiteral("O'Neil"));
        // 28 empty texts, which differ from the "无" of a known level 0.
        QCOMPARE(d.shownLevels(), QStringList(28, QString()));
        d.click(Edit);
        // The edit button tries to read the levels again, fails with a second box and leaves the
        // window in its viewing state.
        QCOMPARE(d.boxes.calls.size(), 2);
        QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
        QCOMPARE(w->FG2->EditingMode(), 0);
        QVERIFY(!w->txtYHM->isEnabled());
        QVERIFY(w->FG1->isEnabled());
    }

    // The edit starts from the user as stored: another desk's change since
    // the user was shown shows at 修改, before anything is chosen, and stays
    // with this desk's; a user gone is refused at 修改; after a save refused
    // for another desk's change, 取消 shows the user as stored.
    void editStartsFromStored_data()
    {
        QTest::addColumn<QString>("race");
        // The names tell when the other desk acts relative to this desk's click on edit.
        for (const char *race : {"changed before", "deleted before", "changed after"})
            QTest::newRow(race) << QString::fromLatin1(race);
    }
    void editStartsFromStored()
    {
        QFETCH(QString, race);
        Desk d(threeUsers());
        frmQXGL *w = d.open();
        const QString vanished = QStringLiteral("找不到要更新的行，它可能已被其他用户修改或删除。");
        // Stands for another desk: it changes the name and one level of user 2 directly in the
        // database, without the window being told.
        const auto otherDesk = [&] {
            d.db.exec(QStringLiteral("update qx_yh set yhm=? where yhid=2"), {QStringLiteral("张三丰")});
            d.db.exec(QStringLiteral("update qx_qx set qyz=1 where yhid=2 and mkdh=5"));
        };
        d.selectUser(1);
        QCOMPARE(w->txtYHM->text(), QStringLiteral("张三"));
        // Only boxes from the edit onwards are of interest below.
        d.boxes.clear();

        if (race == u"deleted before") {
            d.db.exec(QStringLiteral("delete from qx_qx where yhid=2"));
            d.db.exec(QStringLiteral("delete from qx_yh where yhid=2"));
            d.click(Edit);
            QCOMPARE(d.boxes.texts(), QStringList{vanished});
            QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
            QVERIFY(!w->txtYHM->isEnabled());
            return;
        }
        if (race == u"changed before") {
            otherDesk();
            d.click(Edit);
            QCOMPARE(d.boxes.texts(), QStringList());
            QCOMPARE(d.enabledButtons(), QStringLiteral("5 6"));
            QCOMPARE(w->txtYHM->text(), QStringLiteral("张三丰"));
            // The list has to follow as well, not only the name box, or the two would show
            // different names for one user.
            QCOMPARE(w->FG1->CellAt(1, 1), QStringLiteral("张三丰"));
            QCOMPARE(w->FG2->CellAt(5, 2), kRead);
            d.chooseLevel(6, kWrite);
            d.click(Save);
            QCOMPARE(d.boxes.texts(), QStringList{kAskModify});
            QCOMPARE(d.db.scalar(QStringLiteral("select yhm from qx_yh where yhid=2")).toString(), QStringLiteral("张三丰"));
            // The save writes all levels, so the other desk's value survives only because the edit
            // loaded it first.
            QCOMPARE(d.db.scalar(QStringLiteral("select qyz from qx_qx where yhid=2 and mkdh=5")).toInt(), 1);
            QCOMPARE(d.db.scalar(QStringLiteral("select qyz from qx_qx where yhid=2 and mkdh=6")).toInt(), 2);
            return;
        }
        d.click(Edit);
        d.chooseLevel(6, kWrite);
        // This time the change comes after the edit has loaded the user, so what this desk holds
        // is outdated when it saves.
        otherDesk();
        d.click(Save);
        // The conflict is noticed only after the question was accepted, so both boxes appear, in
        // this order.
        QCOMPARE(d.boxes.texts(), (QStringList{kAskModify, vanished}));
        QCOMPARE(d.enabledButtons(), QStringLiteral("5 6"));
        d.click(CancelButton);
        QCOMPARE(d.enabledButtons(), QStringLiteral("1 2 3"));
        QCOMPARE(w->txtYHM->text(), QStringLiteral("张三丰"));
        QCOMPARE(w->FG1->CellAt(1, 1), QStringLiteral("张三丰"));
        QCOMPARE(w->FG2->CellAt(5, 2), kRead);
        // The level chosen here was never stored, so cancel brings back the stored "无", next to
        // the other desk's change to code 5.
        QCOMPARE(w->FG2->CellAt(6, 2), kNone);
    }

    void opensCentredInTheMainWindowAndCloses()
    {
        // The window is opened by the main window's menu here, not by open(), so the Desk's own
        // window pointer stays null and its click helpers cannot be used.
        Desk d(threeUsers());
        frmMainten main;
        main.resize(1600, 1200);
        main.show();
        main.menuItem(QStringLiteral("qxgl"))->trigger();
        auto *w = qobject_cast<frmQXGL *>(main.openWindow(QStringLiteral("qxgl")));
        QVERIFY(w);
        QCOMPARE(w->FG1->RowCount(), 4);
        QWidget *frame = w->frame();
        const QSize area = main.mdiArea()->viewport()->size();
        // The formula for the centre means something only if the frame fits into the area with
        // room to spare; the large main window provides for that.
        QVERIFY(area.width() > frame->width() && area.height() > frame->height());
        QCOMPARE(frame->pos(), QPoint((area.width() - frame->width()) / 2, (area.height() - frame->height()) / 2));

        QTest::mouseClick(w->Toolbar1->buttonWidget(Close), Qt::LeftButton);
        // Closing has to take the subwindow out of the MDI area, not merely hide it.
        QCOMPARE(main.mdiArea()->subWindowList().size(), 0);
    }
};

// Supplies main() with an application object. The generated moc file is included after it because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstFrmQXGL)
#include "tst_frmqxgl.moc"
