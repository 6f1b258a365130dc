// The formula interpreter: statement forms, operators and types, built-in
// functions, errors with their numbers, the sandbox, and braced values that
// stay values whatever they hold.

#include "report/common/errors.h"
#include "report/engine/script.h"

#include <QDateTime>
#include <QStringEncoder>
#include <QTest>

using namespace vellium;
using namespace vellium::engine;

// These tests run formulas through ScriptModule and check the value left in Formula or the
// VelliumError thrown. Most go through run(), which builds a fresh module and a Record whose
// lookup answers braced references; failureOf() turns a throw into a number and text that can be
// compared. Tests about state kept between runs, or left behind by a failure, hold their own
// module and call execute() and value() directly. The declaration here lets FieldValue travel
// through QVariant, which the valuesNeverBecomeScript table needs for its column.
Q_DECLARE_METATYPE(vellium::engine::FieldValue)

namespace {

using Fields = QHash<QString, FieldValue>;

// A lookup over fixed fields that records what it was asked.
struct Record {
    Fields fields;
    QStringList asked;

    // The returned function holds this pointer, so the Record must outlive every execute() that
    // uses it.
    FieldLookup lookup()
    {
        return [this](const QString &reference) -> std::optional<FieldValue> {
            // The name is noted before the search, so references that are not found are recorded
            // too.
            asked << reference;
            // The match is exact: a blank inside the braces or a different case makes another key.
            const auto it = fields.constFind(reference);
            if (it == fields.constEnd())
                return std::nullopt;
            return it.value();
        };
    }
};

// The second member set to true marks a value from a text column. fieldTypes() shows what that
// changes: a null then reads as an empty String instead of Empty.
FieldValue text(const QString &s)
{
    return {QVariant(s), true};
}

FieldValue value(const QVariant &v)
{
    return {v, false};
}

// A variant holding nullptr is valid but null, which is how the script's Null looks from outside.
// An invalid QVariant stands for Empty, so the two must not be swapped.
QVariant null()
{
    return QVariant::fromValue(nullptr);
}

// The text of Formula after running the formula on a new module.
QString run(const QString &formula, const Fields &fields = {})
{
    ScriptModule module;
    Record record{fields, {}};
    module.execute(formula, record.lookup());
    return variantText(module.value(QStringLiteral("Formula")), false);
}

struct Failure {
    int number = 0;
    QString description;
};

// A number of 0 means that nothing was thrown, so a test expecting an error fails on the number
// comparison. Exceptions of other types are not caught here and pass through to the caller.
Failure failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const VelliumError &e) {
        return {e.number(), e.description()};
    }
    return {};
}

} // namespace

// QtTest pairs each slot with the one of the same name plus _data and runs it once per row. Keep
// the two names in step, or the test loses its table.
class TstScript : public QObject {
    Q_OBJECT

private slots:
    void results_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("expected");
        // The formula itself names the row, with line breaks turned into " / " so that a failure
        // is reported on one line.
        auto row = [](const char *formula, const char *expected) {
            QTest::newRow(QByteArray(formula).replace('\n', " / ").replace('\r', "")) << QString::fromUtf8(formula)
                                                                                     << QString::fromUtf8(expected);
        };
        // Operators and their precedence.
        row("Formula = 1 + 2 * 3", "7");
        row("Formula = (1 + 2) * 3", "9");
        // Subtraction groups from the left: (10 - 2) - 3 is 5, while the other grouping would give
        // 11.
        row("Formula = 10 - 2 - 3", "5");
        row("Formula = 7 / 2", "3.5");
        row("Formula = 7 \\ 2", "3");
        row("Formula = 7.6 \\ 2", "4");
        // The remainder takes the sign of the left operand: -7 is 3 * -2 - 1.
        row("Formula = -7 Mod 3", "-1");
        // Powers group from the left too: (2 ^ 3) ^ 2 is 64, where grouping from the right would
        // give 512.
        row("Formula = 2 ^ 3 ^ 2", "64");
        // The minus binds looser than the power, so this is -(2 ^ 2). The next row shows that a
        // minus is still accepted directly as an exponent.
        row("Formula = -2 ^ 2", "-4");
        row("Formula = 2 ^ -1", "0.5");
        // Addition comes before joining: 1 + 2 is 3, then 3 & 3 gives "33".
        row("Formula = 1 + 2 & 3", "33");
        // Null joins as empty text, although the same Null makes an addition Null in a later row.
        row("Formula = \"a\" & 1 & Null & True", "a1True");
        row("Formula = \"1\" + 2", "3");
        row("Formula = \"a\" + \"b\"", "ab");
        row("Formula = 1 < 2", "True");
        row("Formula = \"a\" < \"b\"", "True");
        // Text compares by character code, so "B" (66) sorts before "a" (97). An order that
        // ignores case would give False.
        row("Formula = \"B\" < \"a\"", "True");
        // Text against a number literal compares as numbers, 10 > 9. In the next row both sides
        // are text, and "1" sorts before "9".
        row("Formula = \"10\" > 9", "True");
        row("Formula = \"10\" > \"9\"", "False");
        row("Formula = \"abc\" > 9", "True");
        // With both sides in variables nothing is converted, and text counts as greater than any
        // number, so "1" > 5 is True. A literal on one side decides the comparison: in the next
        // row the number 5 makes it 1 > 5, and after that the text "9" makes it "10" < "9".
        row("a = \"1\" : b = 5 : Formula = a > b", "True");
        row("a = \"1\" : Formula = a > 5", "False");
        row("n = 10 : Formula = n < \"9\"", "True");
        row("Formula = 6 And 3", "2");
        row("Formula = 5 Or 2", "7");
        row("Formula = 5 Xor 1", "4");
        row("Formula = Not 0", "-1");
        row("Formula = Not True", "False");
        // Not applies after the comparison: Not (1 = 2) is True. Taken first, Not 1 is -2, and -2
        // = 2 would be False.
        row("Formula = Not 1 = 2", "True");
        row("Formula = 1 = 1 And 2 > 1", "True");
        // Null acts as unknown: False And Null is False whatever the unknown is, and True Or Null
        // is True. True And Null stays open and is Null.
        row("Formula = False And Null", "False");
        row("Formula = True Or Null", "True");
        row("Formula = IsNull(True And Null)", "True");
        row("Formula = IsNull(Null + 1)", "True");
        row("Formula = IsNull(Null = Null)", "True");
        // Types follow the language: Integer widens to Long, then Double.
        row("Formula = TypeName(1 + 1)", "Integer");
        row("Formula = TypeName(32767 + 1)", "Long");
        row("Formula = TypeName(2147483647 + 1)", "Double");
        row("Formula = TypeName(4 / 2)", "Double");
        row("Formula = TypeName(\"1\" + 1)", "Double");
        row("Formula = TypeName(#2000-01-01# + 1)", "Date");
        row("Formula = TypeName(#2000-01-02# - #2000-01-01#)", "Double");
        row("Formula = TypeName(Empty)", "Empty");
        row("Formula = TypeName(Null)", "Null");
        row("Formula = TypeName(True)", "Boolean");
        row("Formula = TypeName(neverSet)", "Empty");
        // Literals.
        row("Formula = \"say \"\"hi\"\"\"", "say \"hi\"");
        row("Formula = &HFF", "255");
        // Four hex digits fill a signed 16-bit Integer, so &HFFFF is -1 and not 65535.
        row("Formula = &HFFFF", "-1");
        row("Formula = 1.5E3", "1500");
        row("Formula = .5", "0.5");
        row("Formula = #2000-01-31#", "2000-1-31");
        row("Formula = #1/31/2000 1:05:00 PM#", "2000-1-31 13:05:00");
        // Statement forms.
        row("If 1 > 0 Then Formula = \"yes\" Else Formula = \"no\"", "yes");
        row("If 1 < 0 Then Formula = \"yes\" Else Formula = \"no\"", "no");
        // Else belongs to the nearest If: the outer condition holds, the inner one fails, so the
        // result is 2.
        row("If 1 Then If 0 Then Formula = 1 Else Formula = 2", "2");
        // On a one-line If, statements after a colon still belong to the Then branch. Neither
        // assignment runs and Formula keeps its starting 0.
        row("If 0 Then Formula = 1 : Formula = 2", "0");
        row("If 1 Then Formula = 1 : Formula = Formula + 1 Else Formula = 9", "2");
        row("x = 5\nIf x > 10 Then\n  Formula = \"big\"\nElseIf x > 3 Then\n  Formula = \"mid\"\nElse\n  Formula = \"small\"\nEnd If",
            "mid");
        row("x = 1\nif x > 10 then\nFormula = 1\nelse\nFormula = 2\nend if", "2");
        row("If 1 Then\n If 0 Then\n  Formula = 1\n Else\n  Formula = 2\n End If\n Formula = Formula * 10\nEnd If", "20");
        // A Null condition takes the Else branch and raises no error, unlike the text "x" in the
        // error table.
        row("If Null Then Formula = 1 Else Formula = 2", "2");
        row("Formula = 1 : Formula = Formula + 1", "2");
        row("Formula = 5 ' a note", "5");
        row("Rem a note\nFormula = 6", "6");
        row("Formula = 7 : Rem a note", "7");
        row("Dim a, b\na = 2 : b = 3\nFormula = a * b", "6");
        row("Formula = 1 + _\n  2", "3");
        row("\r\nformula = 3\r\n", "3");
        row("Call Len(\"abc\")\nFormula = 1", "1");
        // Built-in functions.
        row("Formula = Abs(-3)", "3");
        // Int goes down to the next lower integer while Fix cuts towards zero, so they differ only
        // for negative fractions.
        row("Formula = Int(-2.5)", "-3");
        row("Formula = Fix(-2.5)", "-2");
        // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. CInt
        // follows the same rule below.
        row("Formula = Round(2.5)", "2");
        row("Formula = Round(3.5)", "4");
        row("Formula = Round(-1.5)", "-2");
        // The double nearest to 2.675 lies slightly below it, so rounding its exact binary value
        // would give 2.67. The expected 2.68 treats the number as the decimal half it was written
        // as, with 8 as the even digit.
        row("Formula = Round(2.675, 2)", "2.68");
        row("Formula = CInt(2.5)", "2");
        row("Formula = CInt(3.5)", "4");
        row("Formula = CLng(\"12\")", "12");
        row("Formula = CDbl(\"1.5\")", "1.5");
        row("Formula = CStr(1.5)", "1.5");
        row("Formula = CBool(\"true\")", "True");
        row("Formula = CDate(\"2000-1-31\")", "2000-1-31");
        // Length counts characters, not bytes: two Chinese and two Latin ones make 4.
        row("Formula = Len(\"中文ab\")", "4");
        row("Formula = Len(123)", "3");
        row("Formula = Left(\"abcdef\", 2)", "ab");
        row("Formula = Right(\"abcdef\", 2)", "ef");
        row("Formula = Mid(\"abcdef\", 2, 3)", "bcd");
        // A start beyond the end gives empty text; a start of 0 is error 5 in the error table.
        row("Formula = Mid(\"abc\", 5)", "");
        row("Formula = Trim(\"  a  \") & \"|\"", "a|");
        row("Formula = LTrim(\" a \") & \"|\"", "a |");
        row("Formula = RTrim(\" a \") & \"|\"", " a|");
        row("Formula = UCase(\"aB\") & LCase(\"aB\")", "ABab");
        row("Formula = InStr(\"abcabc\", \"c\")", "3");
        // The search starts at position 4, but the result still counts from the beginning of the
        // text, hence 6 and not 3.
        row("Formula = InStr(4, \"abcabc\", \"c\")", "6");
        row("Formula = InStr(1, \"ABC\", \"b\", 1)", "2");
        row("Formula = InStr(\"abc\", \"x\")", "0");
        row("Formula = Replace(\"a-b-c\", \"-\", \"+\")", "a+b+c");
        row("Formula = Replace(\"a-b-c\", \"-\", \"\", 1, 1)", "ab-c");
        row("Formula = Space(3) & \"|\"", "   |");
        row("Formula = String(3, \"x\")", "xxx");
        row("Formula = IsEmpty(neverSet)", "True");
        row("Formula = IsNumeric(\"1.5\")", "True");
        row("Formula = IsNumeric(\"a\")", "False");
        row("Formula = IsDate(\"2000-1-1\")", "True");
        row("Formula = IsDate(5)", "False");
        row("Formula = Year(#2000-03-04#) & Month(#2000-03-04#) & Day(#2000-03-04#)", "200034");
        // 2000-01-02 was a Sunday: day 1 in a week that starts on Sunday, day 7 when the second
        // argument starts the week on Monday.
        row("Formula = Weekday(#2000-01-02#)", "1");
        row("Formula = Weekday(#2000-01-02#, 2)", "7");
        row("Formula = Hour(#13:05:09#) & Minute(#13:05:09#) & Second(#13:05:09#)", "1359");
        // A day missing in the target month is pulled back to that month's last day; 2000 was a
        // leap year, so this is February 29.
        row("Formula = DateAdd(\"m\", 1, #2000-01-31#)", "2000-2-29");
        row("Formula = DateAdd(\"d\", -1, #2000-03-01#)", "2000-2-29");
        row("Formula = DateAdd(\"h\", 25, #2000-01-01#)", "2000-1-2 1:00:00");
        row("Formula = DateDiff(\"d\", #2000-01-01#, #2000-03-01#)", "60");
        // Months and years count the boundaries crossed, not full periods, so one day over New
        // Year is 1 in both units. The week row works alike: the step from Saturday to Sunday
        // enters a new week.
        row("Formula = DateDiff(\"m\", #1999-12-31#, #2000-01-01#)", "1");
        row("Formula = DateDiff(\"yyyy\", #1999-12-31#, #2000-01-01#)", "1");
        row("Formula = DateDiff(\"ww\", #2000-01-01#, #2000-01-02#)", "1");
        // Parts out of range roll over: month 13 is January of the next year, and day 0 is the
        // last day of the month before.
        row("Formula = DateSerial(2000, 13, 1)", "2001-1-1");
        row("Formula = DateSerial(2000, 3, 0)", "2000-2-29");
        row("Formula = FormatNumber(1234.567)", "1,234.57");
        row("Formula = FormatNumber(-0.5, 1)", "-0.5");
        // A half goes up here, giving 1, where rounding to the even digit as Round does would give
        // 0.
        row("Formula = FormatNumber(0.5, 0)", "1");
        row("Formula = FormatDateTime(#2000-01-31#, 1)", "2000年1月31日");
        row("Formula = FormatDateTime(#13:05:09#, 4)", "13:05");
        row("Formula = Format(1234.5, \"#,##0.00\")", "1,234.50");
        row("Formula = Format(#2000-01-02#, \"ww\")", "2");
        row("Formula = Sgn(-2) & Sqr(16)", "-14");
        row("Formula = Chr(65) & Asc(\"A\")", "A65");
        row("Formula = ChrW(20013) & AscW(\"中\")", "中20013");
        row("Formula = Hex(255) & \" \" & Hex(-1)", "FF FFFF");
        // This row reads the machine's clock, so it fails where the clock is set before 2024.
        row("Formula = IsDate(CStr(Date)) And Year(Now) >= 2024", "True");
    }

    void results()
    {
        QFETCH(QString, formula);
        QFETCH(QString, expected);
        QCOMPARE(run(formula), expected);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        // An empty description means that only the number is compared; errors() still demands some
        // text.
        auto row = [](const char *formula, int number, const char *description = "") {
            QTest::newRow(QByteArray(formula).replace('\n', " / ")) << QString::fromUtf8(formula) << number
                                                                    << QString::fromUtf8(description);
        };
        row("Formula = 1 / 0", 11, "除数为零");
        // Zero over zero is reported as overflow, apart from other divisions by zero, so the
        // divisor alone does not decide the error.
        row("Formula = 0 / 0", 6, "溢出");
        row("Formula = 5 \\ 0", 11);
        row("Formula = 5 Mod 0", 11);
        row("Formula = CInt(40000)", 6);
        row("Formula = CLng(3E10)", 6);
        row("Formula = 1e999", 6);
        row("Formula = \"a\" * 1", 13, "类型不匹配");
        // Only + joins two texts; the other arithmetic operators need numbers and report a
        // mismatch.
        row("Formula = \"a\" - \"b\"", 13);
        row("If \"x\" Then Formula = 1", 13);
        row("Formula = CStr(Null)", 94, "无效使用 Null");
        row("Formula = CInt(Null)", 94);
        row("Formula = Mid(\"a\", 0)", 5, "无效的过程调用或参数");
        row("Formula = Left(\"a\", -1)", 5);
        row("Formula = Sqr(-1)", 5);
        row("Formula = 0 ^ -1", 5);
        row("Formula = DateAdd(\"x\", 1, Date)", 5);
        // The length is refused up front. longTextsCostSteps() relies on 4000000 characters still
        // being allowed, so a lower bound would break that test as well.
        row("Formula = String(5000000, \"x\")", 14);
        row("Formula = Len()", 450);
        row("Formula = Left(\"a\")", 450);
        row("Formula = 1 +", 1002, "语法错误");
        row("Else", 1002);
        row("x = #2000-13-45#", 1002);
        row("Formula = (1", 1006);
        row("Formula = \"abc", 1015);
        row("If 1 Formula = 2", 1017);
        row("If 1 Then\nFormula = 2", 1024);
        row("Formula = 1 2", 1025);
        row("Formula = 1 Else", 1025);
        row("Formula = $", 1014);
        row("Dim a, a", 1041);
        row("Len = 1", 501);
        row("Formula = foo(1)", 13);
        row("foo", 13);
    }

    void errors()
    {
        QFETCH(QString, formula);
        QFETCH(int, number);
        QFETCH(QString, description);
        const Failure f = failureOf([&] { run(formula); });
        QCOMPARE(f.number, number);
        QVERIFY(!f.description.isEmpty());
        if (!description.isEmpty())
            QCOMPARE(f.description, description);
    }

    // Nothing reaches objects, code given as text, windows or other
    // procedures; the refusal comes before anything runs, taken branch or not.
    void sandbox_data()
    {
        QTest::addColumn<QString>("formula");
        for (const char *f : {
                 "Set x = CreateObject(\"WScript.Shell\")",
                 "Formula = CreateObject(\"Scripting.FileSystemObject\")",
                 "If 0 Then Formula = CreateObject(\"WScript.Shell\")",
                 "Formula = GetObject(\"winmgmts:\")",
                 "Execute \"Formula = 1\"",
                 "ExecuteGlobal \"Formula = 1\"",
                 "Formula = Eval(\"1 + 1\")",
                 "Formula = GetRef(\"x\")",
                 "Formula = x.Name",
                 "Formula = Len(\"a\").Value",
                 "Class Foo\nEnd Class",
                 "Sub Foo()\nEnd Sub",
                 "Function Foo()\nEnd Function",
                 "MsgBox 1",
                 "Formula = InputBox(\"x\")",
                 "With x\nEnd With",
                 "Formula = Nothing",
                 "Formula = x Is y",
             })
            QTest::newRow(QByteArray(f).replace('\n', " / ")) << QString::fromUtf8(f);
    }

    void sandbox()
    {
        QFETCH(QString, formula);
        ScriptModule module;
        // An empty lookup is enough because none of these formulas has a braced reference.
        const Failure f = failureOf([&] { module.execute(formula, {}); });
        QCOMPARE(f.number, 70);
        QVERIFY(f.description.startsWith(QStringLiteral("没有权限")));
        // Formula still holds its starting 0, which proves that no assignment ran before the
        // refusal.
        QCOMPARE(module.value(QStringLiteral("Formula")), QVariant(0));
    }

    void stepLimitEndsALongRun()
    {
        ScriptModule module;
        module.setStepLimit(50);
        QString formula;
        for (int i = 0; i < 5; ++i)
            formula += QStringLiteral("Formula = Formula + 1\n");
        module.execute(formula, {});
        QCOMPARE(module.value(QStringLiteral("Formula")), QVariant(5));
        // Five lines repeated 20 times make 100 assignments, which cannot fit in 50 steps.
        formula = formula.repeated(20);
        const Failure f = failureOf([&] { module.execute(formula, {}); });
        QCOMPARE(f.number, 17);
        QVERIFY(!f.description.isEmpty());
        // Steps count per run: the short formula still runs afterwards.
        module.execute(QStringLiteral("Formula = 1"), {});
        QCOMPARE(module.value(QStringLiteral("Formula")), QVariant(1));
    }

    // Long texts cost steps by their length: a run cannot pile up text.
    void longTextsCostSteps()
    {
        ScriptModule module;
        // Each copy handles 4000000 characters, so 100 copies come to 400 million. Only 101
        // statements run, so counting statements alone would not stop this text under the default
        // limit.
        const QString copies = QStringLiteral("a = String(4000000, \"x\")\n")
            + QStringLiteral("b = a & \"\"\n").repeated(100);
        const Failure f = failureOf([&] { module.execute(copies, {}); });
        QCOMPARE(f.number, 17);
        // The variable a was set before the failure and outlives it. One copy fits in a run, so
        // the limit stops the repetition and not the long text itself.
        module.execute(QStringLiteral("b = a & \"\"\nFormula = Len(b)"), {});
        QCOMPARE(module.value(QStringLiteral("Formula")), QVariant(4000000));
    }

    void nestingIsBounded()
    {
        // The parentheses balance, so depth is the only thing wrong with the formula. The error
        // has to come before recursion exhausts the stack.
        const QString parens = QStringLiteral("Formula = ") + QString(1000, u'(') + u'1' + QString(1000, u')');
        QCOMPARE(failureOf([&] { run(parens); }).number, 28);
        // Each minus is the operand of the one before it, so a row of signs nests as deeply as
        // parentheses do.
        const QString minus = QStringLiteral("Formula = ") + QString(100000, u'-') + u'1';
        QCOMPARE(failureOf([&] { run(minus); }).number, 28);
        QString ifs;
        // No End If follows, so the depth error must be raised before the parser reaches the end
        // and reports the missing End If as 1024.
        for (int i = 0; i < 1000; ++i)
            ifs += QStringLiteral("If 1 Then\n");
        QCOMPARE(failureOf([&] { run(ifs); }).number, 28);
        // A long flat chain is no nesting.
        QStringList ones(50000, QStringLiteral("1"));
        // The 49999 additions must be handled without one level of depth per operator, and they
        // must fit in the default step limit.
        QCOMPARE(run(QStringLiteral("Formula = ") + ones.join(u'+')), QStringLiteral("50000"));
    }

    // The office's example: a number column and a text column.
    void fieldsAreValues()
    {
        const Fields fields = {{QStringLiteral("qty"), value(12)}, {QStringLiteral("name"), text(QStringLiteral("Smith"))}};
        QCOMPARE(run(QStringLiteral("if {qty} > 10 then Formula = {name}"), fields), QStringLiteral("Smith"));
        Fields few = fields;
        few[QStringLiteral("qty")] = value(5);
        // With 5 the condition fails and nothing is assigned, so the starting 0 remains.
        QCOMPARE(run(QStringLiteral("if {qty} > 10 then Formula = {name}"), few), QStringLiteral("0"));
    }

    void valuesNeverBecomeScript_data()
    {
        QTest::addColumn<FieldValue>("field");
        // Pasted between quotes, this text would close the literal and add statements of its own.
        QTest::newRow("quotes and statements") << text(QStringLiteral("O\"Brien\" : Formula = 1 : x = \""));
        QTest::newRow("braces") << text(QStringLiteral("{id} {name}"));
        QTest::newRow("a statement") << text(QStringLiteral("Formula = 1"));
        QTest::newRow("a comment and a line") << text(QStringLiteral("' x\nFormula = CreateObject(\"a\")"));
        // Without the text mark there would be no quotes around a pasted value, and Formula would
        // end as 99.
        QTest::newRow("not a text column") << value(QStringLiteral("1 : Formula = 99"));
    }

    void valuesNeverBecomeScript()
    {
        QFETCH(FieldValue, field);
        ScriptModule module;
        // The record also holds "id", so a second pass over the braces in a value would find a
        // match and show up in the list of names asked for.
        Record record{{{QStringLiteral("v"), field}, {QStringLiteral("id"), value(7)}}, {}};
        module.execute(QStringLiteral("Formula = {v}"), record.lookup());
        QCOMPARE(module.value(QStringLiteral("Formula")), field.value);
        // Braces in a value are not references: only "v" was looked up.
        QCOMPARE(record.asked, QStringList{QStringLiteral("v")});
    }

    void referencesInsideQuotedText()
    {
        const Fields fields = {{QStringLiteral("qty"), value(12)}, {QStringLiteral("name"), text(QStringLiteral("a\"b"))}};
        // References are replaced inside a quoted literal as well, and a number becomes text
        // there.
        QCOMPARE(run(QStringLiteral("Formula = \"No.{qty}\""), fields), QStringLiteral("No.12"));
        QCOMPARE(run(QStringLiteral("Formula = \"<{name}>\""), fields), QStringLiteral("<a\"b>"));
        // A brace without its closing brace is plain text.
        QCOMPARE(run(QStringLiteral("Formula = \"{\"")), QStringLiteral("{"));
    }

    void referencesByOrdinalAreHandedOver()
    {
        ScriptModule module;
        // The key with a leading blank shows that the name between the braces reaches the lookup
        // untrimmed; finding the ordinal is left to the lookup.
        Record record{{{QStringLiteral("0"), value(3.5)}, {QStringLiteral(" 1"), value(2)}}, {}};
        module.execute(QStringLiteral("Formula = {0} * { 1}"), record.lookup());
        QCOMPARE(module.value(QStringLiteral("Formula")), QVariant(7.0));
        QCOMPARE(record.asked, (QStringList{QStringLiteral("0"), QStringLiteral(" 1")}));
    }

    void fieldTypes()
    {
        const Fields fields = {
            {QStringLiteral("code"), text(QStringLiteral("15"))},
            {QStringLiteral("nullText"), {null(), true}},
            {QStringLiteral("nullNumber"), value(QVariant(QMetaType::fromType<double>()))},
            {QStringLiteral("day"), value(QDate(2000, 1, 31))},
            {QStringLiteral("money"), value(1234.5)},
            {QStringLiteral("flag"), value(true)},
        };
        // A text column compared with a number written in the formula.
        QCOMPARE(run(QStringLiteral("If {code} > 9 Then Formula = 1 Else Formula = 2"), fields), QStringLiteral("1"));
        // A null in a text column is an empty String, so its length is 0.
        QCOMPARE(run(QStringLiteral("Formula = TypeName({nullText}) & Len({nullText})"), fields), QStringLiteral("String0"));
        QCOMPARE(run(QStringLiteral("Formula = TypeName({nullNumber})"), fields), QStringLiteral("Empty"));
        QCOMPARE(run(QStringLiteral("Formula = {day} + 1"), fields), QStringLiteral("2000-2-1"));
        QCOMPARE(run(QStringLiteral("Formula = {money} * 2"), fields), QStringLiteral("2469"));
        // The field stays a Boolean: Not gives False, where the number -1 would give 0.
        QCOMPARE(run(QStringLiteral("Formula = Not {flag}"), fields), QStringLiteral("False"));
    }

    void unknownReferenceFailsAsARecordSetDoes()
    {
        // The default record has no fields, so the lookup returns nullopt and the interpreter has
        // to turn that into the error.
        const Failure f = failureOf([] { run(QStringLiteral("Formula = {nothere}")); });
        QCOMPARE(f.number, 3265);
        QCOMPARE(f.description, QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"));
    }

    void formulaIsSharedByTheModule()
    {
        ScriptModule module;
        QCOMPARE(module.value(QStringLiteral("Formula")), QVariant(0));
        module.execute(QStringLiteral("Formula = Formula + 1"), {});
        module.execute(QStringLiteral("Formula = Formula + 1"), {});
        QCOMPARE(module.value(QStringLiteral("formula")), QVariant(2));
        module.execute(QStringLiteral("Dim Total\nTotal = Formula * 10"), {});
        // A later run may declare Total again, and the value 20 survives, which gives 21.
        // Declaring a name twice within one text is error 1041.
        module.execute(QStringLiteral("Dim Total\nFormula = Total + 1"), {});
        QCOMPARE(module.value(QStringLiteral("Formula")), QVariant(21));
        // A run that fails keeps what it did before the failure.
        QCOMPARE(failureOf([&] { module.execute(QStringLiteral("Formula = 5 : Formula = 1 / 0"), {}); }).number, 11);
        QCOMPARE(module.value(QStringLiteral("Formula")), QVariant(5));
        // A text that does not parse runs nothing at all.
        QCOMPARE(failureOf([&] { module.execute(QStringLiteral("Formula = 6 : Formula = ("), {}); }).number, 1002);
        QCOMPARE(module.value(QStringLiteral("Formula")), QVariant(5));
        module.execute(QStringLiteral("Formula = Null"), {});
        // Null comes back as a valid but null variant, and Empty as an invalid one, so callers can
        // tell them apart.
        QVERIFY(module.value(QStringLiteral("Formula")).isValid());
        QVERIFY(module.value(QStringLiteral("Formula")).isNull());
        module.execute(QStringLiteral("Formula = Empty"), {});
        QVERIFY(!module.value(QStringLiteral("Formula")).isValid());
    }

    // One text, many records: each run sees its own record's values.
    void oneTextManyRecords()
    {
        ScriptModule module;
        const QString formula = QStringLiteral("If {qty} > 1 Then Formula = {qty} * 2 Else Formula = \"-\" & {name}");
        QStringList results;
        for (int qty = 0; qty < 4; ++qty) {
            // A new Record is built for each pass while the module and the text stay the same, so
            // a value remembered from an earlier run would show in the results. Quantities 0 and 1
            // take the Else branch and give "-0" and "-1"; 2 and 3 are doubled to 4 and 6.
            Record record{{{QStringLiteral("qty"), value(qty)}, {QStringLiteral("name"), text(QString::number(qty))}}, {}};
            module.execute(formula, record.lookup());
            results << variantText(module.value(QStringLiteral("Formula")));
        }
        QCOMPARE(results, (QStringList{QStringLiteral("-0"), QStringLiteral("-1"), QStringLiteral("4"), QStringLiteral("6")}));
    }

    void codePageCharacters()
    {
        // Whether this codec exists depends on how Qt was built, so the test is skipped where it
        // is missing.
        if (!QStringEncoder("GBK").isValid())
            QSKIP("this Qt has no GBK codec");
        // In GBK the character is the byte pair D6 D0, which is 54992. Read as a signed 16-bit
        // number that is 54992 - 65536 = -10544, and Chr must accept the negative code to get
        // back.
        QCOMPARE(run(QStringLiteral("Formula = Asc(\"中\")")), QStringLiteral("-10544"));
        QCOMPARE(run(QStringLiteral("Formula = Chr(-10544)")), QStringLiteral("中"));
    }
};

// This main creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TstScript)
#include "tst_script.moc"
