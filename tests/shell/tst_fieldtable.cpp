// The record procedures a data window derives from its field table, with
// every kind of exception a window may declare, against a real database.

#include "shell/datawindow.h"
#include "shell/fieldtable.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "support/testsupport.h"

#include "platform/grid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <stdexcept>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::TestDatabase;

namespace {

// A one-tab window over the room table; each field shows one exception.
class RoomWindow : public DataWindow {
public:
    // Ties seven boxes to grid columns 1 to 7 and gives nearly every field its own exception, so a
    // test can tell from one saved record which rule worked.
    RoomWindow()
    {
        grid = new platform::Grid(this);
        // Column 0 belongs to no field, columns 1 to 7 show the fields, and column 8 holds the
        // record's id, which is the 8 handed to the field table below.
        grid->setCols(9);
        // The single row is the heading. The first record saved therefore lands in row 1 and
        // brings the row count to 2.
        grid->setRowCount(1);
        building = comboBox(this, "building", 0, 0, 1000);
        number = textBox(this, "number", 0, 300, 1000);
        area = numberBox(this, "area", 0, 600, 1000);
        type = textBox(this, "type", 0, 900, 1000);
        standard = textBox(this, "standard", 0, 1200, 1000);
        state = textBox(this, "state", 0, 1500, 1000);
        remark = textBox(this, "remark", 0, 1800, 1000);
        building->addItems({QStringLiteral("甲楼"), QStringLiteral("乙楼")});
        setTabGrid(0, grid, false);

        using K = FieldKind;
        FieldTable rooms(QStringLiteral("fc_cc"), grid, 8, {
            {building, "dlmc", 1, K::Choice, "大楼名称"},
            {number,   "fjh",  2, K::Text,   "房 间 号", 10},
            {area,     "symj", 3, K::Number, "房间面积", 8, 2},
            {type,     "fjlx", 4, K::Text,   "房间类型"},
            {standard, "fjbz", 5, K::Text,   "房间标准"},
            {state,    "",     6, K::Text,   "租赁状况"},
            {remark,   "bz",   7, K::Text,   "备注"},
        });
        // This box gets the focus when the fields are unlocked.
        rooms.first = number;
        // Ten digits with two after the point leave eight before it: 88.456 is rounded to 88.46,
        // while 123456789 has nine and is refused as out of range.
        rooms.field(area).precision = 10;
        rooms.field(area).scale = 2;
        // The box stays disabled even when the other fields are unlocked, yet its content is still
        // written.
        rooms.field(type).neverUnlocked = true;
        // An insert writes this field; an update leaves the stored value as it was, whatever the
        // box says by then.
        rooms.field(standard).insertOnly = true;
        // The empty column name above keeps this box out of the database, so its text only reaches
        // the grid.
        rooms.field(state).keptOnClear = true;
        // The database gets upper case while the grid cell gets a prefix and the text as typed.
        // The two differ on purpose, so a mix-up shows. Both functions read the box when they are
        // called and hold a plain pointer to this window.
        rooms.field(remark).stored = [this] { return QVariant(remark->text().trimmed().toUpper()); };
        rooms.field(remark).cell = [this] { return QStringLiteral("备注:") + remark->text().trimmed(); };
        // Fills a column that no box stands for. The box for the state says 已租 in these tests and
        // the record still gets 未租.
        rooms.insertExtras = {{QStringLiteral("zlzk"), [] { return QVariant(QStringLiteral("未租")); }}};
        // The column, the box and the message go together: a clash in fjh is reported in this
        // wording instead of a raw database error.
        rooms.uniqueColumn = QStringLiteral("fjh");
        rooms.uniqueField = number;
        rooms.duplicateMessage = QStringLiteral("您输入的房间号已经存在!");
        // The table is moved into the window, so its settings have to be complete by here; later
        // access goes through fieldTable(0).
        setFieldTable(0, std::move(rooms));
    }

    // Lets any input through, so the refusals the tests see come from the record procedures and
    // not from a check of this window.
    int Check_input(int) override { return 1; }
    using DataWindow::fieldTable;
    using DataWindow::Refresh_row;

    platform::Grid *grid;
    QComboBox *building;
    QLineEdit *number, *area, *type, *standard, *state, *remark;
};

} // namespace

// Each test fills the boxes, calls a record procedure on tab 0, and then compares three places:
// the database, the grid and the message boxes shown. The recorder has to exist before the call
// whose messages it is to catch.
class TestFieldTable : public QObject {
    Q_OBJECT

private:
    // Declared before the window so that it is destroyed after it, should cleanup not have run.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<RoomWindow> w;

    // Sets the boxes directly, without key events, so text that could not be typed, such as nine
    // digits in the area, still reaches the record procedures. The building is the second choice,
    // 乙楼.
    void fill(const QString &number, const QString &area, const QString &remark)
    {
        w->building->setCurrentIndex(1);
        w->number->setText(number);
        w->area->setText(area);
        w->type->setText(QStringLiteral("写字间"));
        w->standard->setText(QStringLiteral("甲级"));
        w->state->setText(QStringLiteral("已租"));
        w->remark->setText(remark);
    }
    // Reads one record back as text, in the order of the boxes, with zlzk standing where the state
    // box would be, since that box has no column.
    QVariantList stored(int id) const
    {
        QVariantList out;
        for (const char *c : {"dlmc", "fjh", "symj", "fjlx", "fjbz", "zlzk", "bz"}) {
            // A column name cannot be a bound value, so it is put into the text of the query; the
            // id is bound.
            const QVariant v = db->scalar(QStringLiteral("select %1 from fc_cc where id=?").arg(QLatin1String(c)), {id});
            // PostgreSQL gives numbers with the column's scale.
            out << (qstrcmp(c, "symj") == 0 ? QString::number(v.toString().toDouble()) : v.toString());
        }
        return out;
    }

private slots:
    // Runs before every test function and every data row, so each starts with an empty room table
    // and its first saved record gets id 1.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        // The buildings the rooms name.
        db->exec(QStringLiteral("insert into fc_zy (id,dlmc) values (1,'甲楼'),(2,'乙楼')"));
        db->openMain();
        // The window comes last, once the main database is open, and cleanup drops it first.
        w = std::make_unique<RoomWindow>();
    }
    void cleanup()
    {
        w.reset();
        db.reset();
    }

    void insertWritesEveryColumnAndAppendsTheRow()
    {
        MsgBoxRecorder boxes;
        // The blanks around 101 must be trimmed, the third decimal rounded away and the remark
        // turned to upper case.
        fill(QStringLiteral(" 101 "), QStringLiteral("88.456"), QStringLiteral("east side"));
        QVERIFY(w->Add_record(0));
        QCOMPARE(boxes.calls.size(), 0);
        // The number is rounded into its column; the remark is stored its own
        // way; the state is no column, the extra column is written instead.
        QCOMPARE(stored(1), (QVariantList{"乙楼", "101", "88.46", "写字间", "甲级", "未租", "EAST SIDE"}));
        QCOMPARE(w->grid->RowCount(), 2);
        QCOMPARE(w->grid->CurrentRow(), 1);
        // The box and the grid show the number as it was stored.
        QCOMPARE(w->area->text(), QStringLiteral("88.46"));
        // Cell c is compared with entry c - 1. The state is the box's 已租 here although the record
        // says 未租, and the last entry is the new record's id.
        const QStringList cells{"乙楼", "101", "88.46", "写字间", "甲级", "已租", "备注:east side", "1"};
        for (int c = 1; c <= 8; ++c)
            QCOMPARE(w->grid->CellAt(1, c), cells[c - 1]);
    }

    void showClearAndLockFollowTheTable()
    {
        fill(QStringLiteral("101"), QStringLiteral("12"), QStringLiteral("x"));
        QVERIFY(w->Add_record(0));
        w->Clear_fields(0);
        QCOMPARE(w->number->text(), QString());
        QCOMPARE(w->building->currentText(), QString());
        QCOMPARE(w->state->text(), QStringLiteral("已租")); // kept on clear
        // Clearing the boxes left the grid's current row alone, so the boxes can be filled from it
        // again. The remark returns with its prefix, which shows that the grid cell is the source
        // and not the stored X.
        w->Show_row(0);
        QCOMPARE(w->number->text(), QStringLiteral("101"));
        QCOMPARE(w->building->currentText(), QStringLiteral("乙楼"));
        QCOMPARE(w->remark->text(), QStringLiteral("备注:x"));

        w->show();
        // Qt reports a focus widget only for the active window, so the focus check at the end
        // depends on this.
        QApplication::setActiveWindow(w.get());
        w->Lock_fields(0, 0);
        for (QWidget *f : std::initializer_list<QWidget *>{w->building, w->number, w->area, w->type, w->remark})
            QVERIFY(!f->isEnabled());
        w->Lock_fields(1, 0);
        for (QWidget *f : std::initializer_list<QWidget *>{w->building, w->number, w->area, w->remark})
            QVERIFY(f->isEnabled());
        QVERIFY(!w->type->isEnabled()); // shown only
        // Focus may arrive only once events are processed, so the comparison is repeated until it
        // holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->number));
    }

    void updateWritesAllButInsertOnlyFields()
    {
        MsgBoxRecorder boxes;
        fill(QStringLiteral("101"), QStringLiteral("12"), QStringLiteral("a"));
        QVERIFY(w->Add_record(0));
        w->number->setText(QStringLiteral("102"));
        // This change must not reach the record: the comparison below still expects 甲级.
        w->standard->setText(QStringLiteral("乙级"));
        w->remark->setText(QStringLiteral("b"));
        QVERIFY(w->Modify_record(0));
        QCOMPARE(stored(1), (QVariantList{"乙楼", "102", "12", "写字间", "甲级", "未租", "B"}));
        // Brings the grid row in line with the boxes; the remark's cell is built by its own
        // function, hence a small b beside the stored B.
        w->Refresh_row(0);
        QCOMPARE(w->grid->CellAt(1, 2), QStringLiteral("102"));
        QCOMPARE(w->grid->CellAt(1, 7), QStringLiteral("备注:b"));
        QCOMPARE(boxes.calls.size(), 0);
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("message");
        // A stray letter and a point without any digit both count as no number, while 123456789 is
        // a proper number with one digit too many before the point.
        QTest::newRow("no number") << "12a" << "房间面积必须用数字填写!";
        QTest::newRow("point alone") << "." << "房间面积必须用数字填写!";
        QTest::newRow("too large") << "123456789" << "房间面积的数值超出范围！";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, area);
        QFETCH(QString, message);
        MsgBoxRecorder boxes;
        w->show();
        QApplication::setActiveWindow(w.get());
        fill(QStringLiteral("101"), area, QString());
        QVERIFY(!w->Add_record(0));
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from fc_cc")).toInt(), 0);
        // Only the heading row is left, so the refused record was not shown in the grid either.
        QCOMPARE(w->grid->RowCount(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->area));

        // The same refusal on an update leaves the stored record alone.
        boxes.clear();
        w->area->setText(QStringLiteral("5"));
        // The refused insert used up no id, so this record becomes number 1, as the last query
        // expects.
        QVERIFY(w->Add_record(0));
        w->area->setText(area);
        QVERIFY(!w->Modify_record(0));
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(db->scalar(QStringLiteral("select symj from fc_cc where id=1")).toString().toDouble(), 5.0);
    }

    // The column's own limits hold for every value, a field's own way of
    // storing included; '~' stands for a NUL, '^' for another control
    // character, '%' and '&' for the first and the second half of a
    // surrogate pair standing alone. The grid shows what was stored.
    void theColumnsLimitsHoldForEveryValue_data()
    {
        QTest::addColumn<QString>("type");   // varchar(20), no typing limit
        QTest::addColumn<QString>("remark"); // varchar(200), stored its own way
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("storedRemark");
        // A Chinese character counts as two bytes, so ten of them fill the 20 exactly and one more
        // letter makes 21.
        const QString ten(10, u'写');
        QTest::newRow("20 bytes fit") << ten << "ok" << "" << ten << "OK";
        QTest::newRow("21 bytes") << ten + "x" << "" << "房间类型的内容太长，最多只能填写 20 个字节（一个汉字占 2 个字节）！"
                                  << "" << "";
        QTest::newRow("too long, stored its own way") << "x" << QString(201, u'r') << "备注的内容太长，最多只能填写 200 个字节（一个汉字占 2 个字节）！"
                                                   << "" << "";
        QTest::newRow("control characters dropped") << "a~b^c" << "~x\ty~" << "" << "abc" << "X\tY";
        // Control characters must go before the blanks are trimmed. In the other order the blank
        // in front of the last control character would survive.
        QTest::newRow("blanks before a control character trimmed") << "~ 甲乙 ^" << "ok" << "" << "甲乙" << "OK";
        // The length is judged after cleaning: the NUL goes, then the blank, and 20 bytes remain.
        QTest::newRow("20 bytes once trimmed") << ten + " ~" << "" << "" << ten << "";
        // Only the lone halves become U+FFFD; the emoji is a whole pair and is kept.
        QTest::newRow("a lone half of a pair replaced") << "张%三丰&" << "%x😀" << ""
                                                       << "张\uFFFD三丰\uFFFD" << "\uFFFDX😀";
    }
    void theColumnsLimitsHoldForEveryValue()
    {
        QFETCH(QString, type);
        QFETCH(QString, remark);
        QFETCH(QString, message);
        QFETCH(QString, storedType);
        QFETCH(QString, storedRemark);
        // Puts the real characters in at run time, because a NUL inside a literal would end the
        // text early and half a pair cannot be written in one.
        const auto controls = [](QString t) {
            return t.replace(u'~', QChar(0)).replace(u'^', QChar(7)).replace(QStringLiteral("\\t"), QStringLiteral("\t"))
                .replace(u'%', QChar(0xD800)).replace(u'&', QChar(0xDC00));
        };
        MsgBoxRecorder boxes;
        fill(QStringLiteral("101"), QStringLiteral("12"), controls(remark));
        // Replaces the type that fill has just set.
        w->type->setText(controls(type));
        const bool saved = w->Add_record(0);
        // An empty message in the data row means that the record is expected to be saved without
        // any box.
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(saved, message.isEmpty());
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from fc_cc")).toInt(), saved ? 1 : 0);
        if (saved) {
            QCOMPARE(db->scalar(QStringLiteral("select fjlx from fc_cc")).toString(), storedType);
            QCOMPARE(db->scalar(QStringLiteral("select bz from fc_cc")).toString(), controls(storedRemark));
            QCOMPARE(w->grid->CellAt(1, 4), storedType);
        }
    }

    // Pasted and dropped text passes the key filter and the typing limit as
    // typed text does: each character judged as its key would be.
    void pastedAndDroppedTextIsJudgedAsTyped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Ctrl+V, too many decimals") << "ctrl+v" << "area" << "1.23456" << "1.23";
        // The letter and the second point are dropped one by one and the rest goes on: 12, 3, the
        // point, 4, 5.
        QTest::newRow("Shift+Insert, letters and a second point") << "shift+insert" << "area" << "12a3.4.5" << "123.45";
        QTest::newRow("dropped onto a number") << "drop" << "area" << "7x8" << "78";
        // The apostrophe is refused and takes no room, so ten characters remain, the blank among
        // them: ONeil 1234.
        QTest::newRow("Ctrl+V past the typing limit") << "ctrl+v" << "number" << "O'Neil 12345678" << "ONeil 1234";
        QTest::newRow("dropped onto a text") << "drop" << "number" << "a'b" << "ab";
    }
    void pastedAndDroppedTextIsJudgedAsTyped()
    {
        QFETCH(QString, how);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        w->show();
        QApplication::setActiveWindow(w.get());
        // Unlocks the fields so that the box can take focus and input.
        w->Lock_fields(1, 0);
        QLineEdit *edit = box == u"area" ? w->area : w->number;
        edit->clear();
        edit->setFocus();
        QGuiApplication::clipboard()->setText(text);
        if (how == u"ctrl+v") {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (how == u"shift+insert") {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            QMimeData mime;
            mime.setText(text);
            // The events are sent by hand, since no real drag takes place. As in a real one, the
            // box is offered the data on entering before it is dropped.
            QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
        }
        QCOMPARE(edit->text(), shown);
    }

    void anUpdateOfAVanishedRecordIsRefused()
    {
        MsgBoxRecorder boxes;
        fill(QStringLiteral("101"), QStringLiteral("12"), QString());
        QVERIFY(w->Add_record(0));
        // The grid still shows the row and its id, so the update goes looking for a record that is
        // gone. The count of 0 below shows that it was not inserted anew.
        db->exec(QStringLiteral("delete from fc_cc where id=1"));
        w->number->setText(QStringLiteral("102"));
        QVERIFY(!w->Modify_record(0));
        QCOMPARE(boxes.texts(), QStringList{DataWindow::kRowVanished});
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from fc_cc")).toInt(), 0);
    }

    void aNameSavedElsewhereGetsTheDuplicateMessage()
    {
        MsgBoxRecorder boxes;
        // Another desk saved room 101 after this desk's checks ran.
        db->exec(QStringLiteral("insert into fc_cc (id,dlmc,fjh) values (7,'甲楼','101')"));
        fill(QStringLiteral("101"), QStringLiteral("12"), QString());
        QVERIFY(!w->Add_record(0));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("您输入的房间号已经存在!")});
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from fc_cc")).toInt(), 1);

        // On an update the record's own name is no clash.
        boxes.clear();
        fill(QStringLiteral("102"), QStringLiteral("12"), QString());
        // The new record gets id 8, one above the 7 already there, and the last query relies on
        // that.
        QVERIFY(w->Add_record(0));
        w->number->setText(QStringLiteral("101"));
        QVERIFY(!w->Modify_record(0));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("您输入的房间号已经存在!")});
        QCOMPARE(db->scalar(QStringLiteral("select fjh from fc_cc where id=8")).toString(), QStringLiteral("102"));
    }

    void deleteRemovesTheCurrentRecord()
    {
        fill(QStringLiteral("101"), QStringLiteral("12"), QString());
        QVERIFY(w->Add_record(0));
        fill(QStringLiteral("102"), QStringLiteral("12"), QString());
        QVERIFY(w->Add_record(0));
        // Goes back to the first record, room 101, so that 102 is the one left after the delete.
        w->grid->setCurrentRow(1);
        QVERIFY(w->Delete_record(0));
        QCOMPARE(db->scalar(QStringLiteral("select fjh from fc_cc")).toString(), QStringLiteral("102"));
    }

    void aFullBoxStillJudgesTheKeyFirst()
    {
        testsupport::ProgramRecorder program;
        w->show();
        w->area->setFocus();
        // Eight characters are the typing limit given for this field in the table, so the box is
        // now full.
        QTest::keyClicks(w->area, QStringLiteral("12345678"));
        QCOMPARE(w->area->text(), QStringLiteral("12345678"));
        // A letter is refused by the number filter, with its one beep,
        // before the typing limit sees it; a digit the filter takes is
        // refused by the limit, with a beep of its own.
        QTest::keyClick(w->area, Qt::Key_X);
        QCOMPARE(program.beeps, 1);
        QTest::keyClick(w->area, Qt::Key_9);
        QCOMPARE(w->area->text(), QStringLiteral("12345678"));
        // The count runs on from the first beep, so 2 means exactly one more.
        QCOMPARE(program.beeps, 2);
    }

    void aBoxTheTableDoesNotHoldIsAnError()
    {
        QLineEdit stray;
        // Asking for a field by an unknown box throws, while find answers with a null pointer, for
        // callers that expect a miss.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, w->fieldTable(0).field(&stray));
        QVERIFY(w->fieldTable(0).find(&stray) == nullptr);
        // A tab without a table does nothing and reports success.
        QVERIFY(w->Add_record(3));
        QVERIFY(w->Modify_record(3));
        QVERIFY(w->Delete_record(3));
    }
};

// Starts a QApplication, which the widgets need, and runs the private slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFieldTable)
#include "tst_fieldtable.moc"
