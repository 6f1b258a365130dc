/*
 * Drives the key filters and the field checks of input boxes, by direct calls and by keys typed
 * into real fields. A filter takes a key code and returns the code to keep, or 0 to swallow it;
 * Enter is swallowed and moves the focus on. A check returns true when it refuses the text, shows
 * a message and, if it was given the field, puts the focus there. The tests read these effects
 * from the focus in Form and from the recorders, which are created before the calls they watch.
 */
#include "shell/helpers/checks.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::ProgramRecorder;

// A window with three fields, for the filters' focus moves and the checks'
// focus targets.
struct Form {
    // Parent of the layout and the fields, which are deleted with it when the Form leaves scope;
    // the raw pointers below are not valid after that.
    QWidget window;
    QLineEdit *a, *b, *c;
    Form()
    {
        auto *l = new QVBoxLayout(&window);
        // The order of creation is the tab order, a, b, c, and the tests expect the filters to
        // move on along it.
        a = new QLineEdit(&window);
        b = new QLineEdit(&window);
        c = new QLineEdit(&window);
        l->addWidget(a);
        l->addWidget(b);
        l->addWidget(c);
        window.show();
        // QApplication::focusWidget() reports a widget of the active window, so without this the
        // setFocus below might not show in the focus comparisons.
        QApplication::setActiveWindow(&window);
        a->setFocus();
    }
};

class TstChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyText_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("kept");
        QTest::newRow("apostrophe dropped") << 39 << 0;
        QTest::newRow("double quote") << 34 << 34;
        QTest::newRow("comma") << 44 << 44;
        QTest::newRow("letter") << int('a') << int('a');
        // A Chinese character comes as a negative code, here the negated U+5927, and Key_Text
        // keeps it unchanged.
        QTest::newRow("chinese") << -0x5927 << -0x5927;
        QTest::newRow("control char") << 22 << 22;
        QTest::newRow("enter") << 13 << 0;
    }
    void keyText()
    {
        QFETCH(int, key);
        QFETCH(int, kept);
        Form f;
        ProgramRecorder p;
        QCOMPARE(Key_Text(key, f.a), kept);
        QCOMPARE(p.beeps, 0);
        // Only Enter moves on.
        QCOMPARE(QApplication::focusWidget() == f.b, key == 13);
    }

    // Refusals come in two sorts. A character the kind does not take at all beeps; a point or
    // digit that only the text so far rules out, such as a second point or a third decimal, is
    // dropped in silence.
    void keyNum_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("beep");
        QTest::newRow("int digit") << int('7') << "INT" << "12" << 0 << int('7') << false;
        QTest::newRow("int minus") << int('-') << "INT" << "" << 0 << 0 << true;
        QTest::newRow("int point") << int('.') << "INT" << "1" << 0 << 0 << true;
        QTest::newRow("int letter") << int('a') << "INT" << "" << 0 << 0 << true;
        QTest::newRow("int paste code") << 22 << "INT" << "" << 0 << 0 << true;
        QTest::newRow("int chinese") << -0x5927 << "INT" << "" << 0 << 0 << true;
        QTest::newRow("empty kind is int") << int('x') << "" << "" << 0 << 0 << true;
        // Backspace has to pass even when the decimals are full, as in 1.23 below, or the user
        // could not correct the number.
        QTest::newRow("backspace int") << 8 << "INT" << "1" << 0 << 8 << false;
        QTest::newRow("backspace dbl") << 8 << "DBL" << "1.23" << 2 << 8 << false;
        QTest::newRow("dbl first point") << int('.') << "DBL" << "12" << 2 << int('.') << false;
        QTest::newRow("dbl second point") << int('.') << "DBL" << "12.3" << 2 << 0 << false;
        QTest::newRow("dbl minus beeps") << int('-') << "DBL" << "" << 2 << 0 << true;
        QTest::newRow("dbl 12.3 takes 4") << int('4') << "DBL" << "12.3" << 2 << int('4') << false;
        QTest::newRow("dbl 12.34 full") << int('5') << "DBL" << "12.34" << 2 << 0 << false;
        QTest::newRow("dbl 1.5 full at 1") << int('6') << "DBL" << "1.5" << 1 << 0 << false;
        // With 0 decimals the first digit after the point is still taken and the next one refused:
        // 5. takes 3, then 5.3 refuses 1.
        QTest::newRow("dbl 0 decimals 5.") << int('3') << "DBL" << "5." << 0 << int('3') << false;
        QTest::newRow("dbl 0 decimals 5.3") << int('1') << "DBL" << "5.3" << 0 << 0 << false;
        QTest::newRow("other kind passes") << int('x') << "TXT" << "" << 0 << int('x') << false;
    }
    void keyNum()
    {
        QFETCH(int, key);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(int, kept);
        QFETCH(bool, beep);
        ProgramRecorder p;
        // Key_Num changes its first argument, so it gets a copy and key keeps the code of the row.
        int k = key;
        QCOMPARE(Key_Num(k, kind, text, decimals, int(text.size())), kept);
        QCOMPARE(p.beeps, beep ? 1 : 0);
        if (beep)
            QCOMPARE(k, 0); // a refused key is cleared in place too
    }

    // Enter is tested apart from the table because it needs a Form: the field passed last is where
    // the focus moves on from, here a to b.
    void keyNumEnterMovesOn()
    {
        Form f;
        int k = 13;
        QCOMPARE(Key_Num(k, QStringLiteral("DBL"), QString(), 2, 0, f.a), 0);
        QCOMPARE(QApplication::focusWidget(), f.b);
    }

    // The filters fixed to real fields: what the user types is what stays.
    void filtersOnFields()
    {
        Form f;
        ProgramRecorder p;
        useKeyText(f.a);
        useKeyNum(f.b, QStringLiteral("DBL"), 2);
        QTest::keyClicks(f.a, QStringLiteral("O'Bri\"en"));
        QCOMPARE(f.a->text(), QStringLiteral("OBri\"en"));
        QTest::keyClick(f.a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.b);
        // 12.3 goes in, the second point is dropped in silence, 4 fills the two decimals, the
        // minus sign is refused with a beep, and 5 is dropped in silence as a third decimal: 12.34
        // and one beep.
        QTest::keyClicks(f.b, QStringLiteral("12.3.4-5"));
        QCOMPARE(f.b->text(), QStringLiteral("12.34"));
        QCOMPARE(p.beeps, 1); // the minus sign only
        // Caret before the point: still refused, the whole text decides.
        f.b->setCursorPosition(0);
        QTest::keyClick(f.b, Qt::Key_9);
        QCOMPARE(f.b->text(), QStringLiteral("12.34"));
        QTest::keyClick(f.b, Qt::Key_Backspace);
        QCOMPARE(f.b->text(), QStringLiteral("12.34")); // nothing before the caret
        // The caret goes to the end with nothing selected, so Backspace takes only the 4.
        f.b->end(false);
        QTest::keyClick(f.b, Qt::Key_Backspace);
        QCOMPARE(f.b->text(), QStringLiteral("12.3"));
        // Tab still moves on from a number box.
        QTest::keyClick(f.b, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.c);
    }

    // An editable list hands typed keys to its line edit past the line
    // edit's own filters: the filter must judge them all the same.
    void filterOnEditableList()
    {
        Form f;
        auto *list = new QComboBox(&f.window);
        // A list has a line edit only once it is editable, so this comes before the filter is
        // fixed to it.
        list->setEditable(true);
        f.window.layout()->addWidget(list);
        useKeyText(list);
        list->setFocus();
        QTest::keyClicks(list, QStringLiteral("a'b"));
        QCOMPARE(list->currentText(), QStringLiteral("ab"));
        QTest::keyClick(list, Qt::Key_Return);
        // The list and its line edit count as one field, so the focus must have left both; which
        // field it reaches is left open.
        QVERIFY(QApplication::focusWidget() != list && QApplication::focusWidget() != list->lineEdit());
    }

    void lenTest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        // A Chinese character counts as 2 and a letter as 1, against a limit of 5: 大楼ab is 4 + 2 =
        // 6 and refused, 大楼a is 4 + 1 = 5 and still fits.
        QTest::newRow("two chinese two letters = 6") << "大楼ab" << true;
        QTest::newRow("two chinese one letter = 5") << "大楼a" << false;
        QTest::newRow("blanks not counted") << "  大楼a  " << false;
        // Judged as it will be stored: the NUL goes, then the blank before it.
        QTest::newRow("blank before a NUL not counted") << QStringLiteral("大楼a ") + QChar(0) << false;
        QTest::newRow("empty") << "" << false;
    }
    void lenTest()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        Form f;
        MsgBoxRecorder boxes;
        f.b->setText(text);
        // Len_Test reads the text from the field, Len_Test_Err1 is handed it. Both must judge
        // alike, which is why a refused row expects the same message twice.
        QCOMPARE(Len_Test(f.b, 5, QStringLiteral("大楼名称")), refused);
        QCOMPARE(Len_Test_Err1(text, 5, QStringLiteral("大楼名称")), refused);
        if (refused) {
            QCOMPARE(boxes.texts(), QStringList(2, QStringLiteral("大楼名称不能超过 5 个字符!")));
            QCOMPARE(boxes.calls[0].icon(), int(platform::vbInformation));
            QCOMPARE(QApplication::focusWidget(), f.b);
        } else {
            QVERIFY(boxes.calls.isEmpty());
            QCOMPARE(QApplication::focusWidget(), f.a);
        }
    }

    // Empty or blank text is refused by Empty_Test alone: Num_Test lets it pass, so a number field
    // that may stay blank needs only Num_Test.
    void emptyAndNumTest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emptyRefused");
        QTest::addColumn<bool>("numRefused");
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("blanks only") << "   " << true << false;
        // Empty once stored; a NUL is no number.
        QTest::newRow("blanks around a NUL") << QStringLiteral(" ") + QChar(0) + QStringLiteral(" ") << true << true;
        QTest::newRow("12 with blanks") << " 12 " << false << false;
        QTest::newRow("1.5") << "1.5" << false << false;
        QTest::newRow("sign and groups") << "-1,234.5" << false << false;
        QTest::newRow("exponent") << "1e3" << false << false;
        QTest::newRow("12a") << "12a" << false << true;
        QTest::newRow("two points") << "1.2.3" << false << true;
        QTest::newRow("point only") << "." << false << true;
        QTest::newRow("sql") << "1; drop table x" << false << true;
    }
    void emptyAndNumTest()
    {
        QFETCH(QString, text);
        QFETCH(bool, emptyRefused);
        QFETCH(bool, numRefused);
        Form f;
        MsgBoxRecorder boxes;
        f.c->setText(text);
        // Both checks run on each row, and the expected messages are built in the same order.
        // Blanks around a NUL are refused by both and give two messages.
        QCOMPARE(Empty_Test(f.c, QStringLiteral("面积")), emptyRefused);
        QCOMPARE(Num_Test(f.c, QStringLiteral("面积")), numRefused);
        QStringList expected;
        if (emptyRefused)
            expected << QStringLiteral("面积不能为空!");
        if (numRefused)
            expected << QStringLiteral("面积必须用数字填写!");
        QCOMPARE(boxes.texts(), expected);
        QCOMPARE(QApplication::focusWidget() == f.c, emptyRefused || numRefused);
    }
};

QTEST_MAIN(TstChecks)
#include "tst_checks.moc"
