// The report library's catalogue, errors, message boxes, toolbar builder
// and entry points.

#include "platform/toolbar.h"
#include "report/common/errors.h"
#include "report/common/grpmain.h"
#include "report/common/registration.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QTest>

using platform::com::Error;

namespace {

// The complete, ascending list of numbers the catalogue must hold: 2 + 10 + 6 + 1 + 9 + 2 + 22 + 8
// = 60. The order matters, because catalogueCoversEveryNumber compares this list element by
// element with one gathered by counting upwards.
const QList<int> kNumbers = [] {
    QList<int> n{0, 1};
    for (int i = 101; i <= 110; ++i)
        n << i;
    for (int i = 200; i <= 205; ++i)
        n << i;
    n << 300;
    for (int i = 1101; i <= 1109; ++i)
        n << i;
    // 2002 is left out on purpose. The tests further down use it as the number that has no text,
    // so adding it to the catalogue would break them as well as this list.
    n << 2000 << 2001;
    for (int i = 2003; i <= 2024; ++i)
        n << i;
    for (int i = 2101; i <= 2108; ++i)
        n << i;
    return n;
}();

// The toolbar as positions: "|" a separator, "-" a disabled placeholder,
// otherwise the button's key.
QStringList layoutOf(const platform::Toolbar &bar)
{
    QStringList out;
    // Toolbar positions count from 1, as Buttons(i) expects, so the loop runs up to and including
    // Count().
    for (int i = 1; i <= bar.Count(); ++i) {
        // A separator is recognised by having no widget. This has to be asked first, so that the
        // later branches deal only with entries that do have one. Any disabled button reads as
        // "-", whatever its key.
        if (!bar.buttonWidget(i))
            out << QStringLiteral("|");
        else if (!bar.Buttons(i).Enabled())
            out << QStringLiteral("-");
        else
            out << vellium::buttonKey(bar, i);
    }
    return out;
}

} // namespace

// Checks the report library through its public functions. Nearly every test sets the process-wide
// default locale first, because that is what selects the language table, and then compares texts,
// raised errors, recorded message boxes or toolbar layouts with literal values. Qt Test pairs the
// slots by name: a slot ending in _data fills a table, and the slot of the same name without the
// ending runs once for each row, fetching the columns by name.
class TestVelliumCommon : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, even a failed one, so a
    // locale set by one case can't leak into the next.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void catalogueCoversEveryNumber_data();
    void catalogueCoversEveryNumber();
    void simplifiedTexts_data();
    void simplifiedTexts();
    void otherTablesTellingRows_data();
    void otherTablesTellingRows();
    void languageIsChosenAtEachLookup();

    void raisedErrors_data();
    void raisedErrors();
    void missingTextIsAnError();

    void showResMessage_data();
    void showResMessage();

    void buildToolbar_data();
    void buildToolbar();
    void previewToolbar();

    void entryPoints();
};

void TestVelliumCommon::catalogueCoversEveryNumber_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("count");
    QTest::newRow("Simplified Chinese") << "zh_CN" << 60;
    QTest::newRow("Traditional Chinese") << "zh_TW" << 60;
    // English has one text fewer than the Chinese tables: it lacks 110.
    QTest::newRow("English") << "en_US" << 59;
}

void TestVelliumCommon::catalogueCoversEveryNumber()
{
    QFETCH(QString, locale);
    QFETCH(int, count);
    QLocale::setDefault(QLocale(locale));
    QList<int> found;
    // The scan reaches below 0 and beyond the highest number, 2108, so it finds stray entries as
    // well as missing ones. The numbers come out ascending, ready to be compared with kNumbers.
    for (int id = -10; id <= 3000; ++id) {
        if (const auto text = vellium::findResString(id)) {
            // A number that is present but has an empty text counts as a failure, and the message
            // names the number.
            QVERIFY2(!text->isEmpty(), qPrintable(QString::number(id)));
            found << id;
        }
    }
    QList<int> expected = kNumbers;
    // The expected count also tells the tables apart: 59 means English, whose list is kNumbers
    // without 110. Another table with 59 texts would need a condition of its own.
    if (count == 59)
        expected.removeOne(110);
    QCOMPARE(found, expected);
    QCOMPARE(found.size(), count);
}

void TestVelliumCommon::simplifiedTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    // Holds one row for each of the 60 numbers, so every simplified text is pinned. The filter
    // texts 200 to 204 end in a line break, while 205 doesn't. The traditional and English rows
    // for 200 and 203 have no line break either.
    const QList<QPair<int, QString>> rows{
        {0, "报表信息："}, {1, "此错误信息不存在！"},
        {101, "exit"}, {102, "nextpage"}, {103, "print"}, {104, "previouspage"}, {105, "help"},
        {106, "explor"}, {107, "email"}, {108, "lastpage"}, {109, "firstpage"}, {110, "10"},
        {200, "文本文件(*.txt)\r\n"}, {201, "Dbase文件(*.dbf)\r\n"}, {202, "Access文件(*.mdb)\r\n"},
        {203, "MS Excel文件(*.xls)\r\n"}, {204, "HTML文件(*.htm)\r\n"}, {205, "所有文件(*.*)"},
        {300, "选择收件人："},
        {1101, "退出"}, {1102, "下一页"}, {1103, "打印"}, {1104, "上一页"}, {1105, "帮助"},
        {1106, "导出"}, {1107, "电子邮件"}, {1108, "尾页"}, {1109, "首页"},
        {2000, "请输入数据库表名！"}, {2001, "请输入正确的数据库表名！"}, {2003, "请输入正确的文件名！"},
        {2004, "这个表已经存在，请重新输入！"}, {2005, "这个文件已经存在，想覆盖它吗？"}, {2006, "数据另存为"},
        {2007, "每页的高度太短！"}, {2008, "页头页尾的高度超过页高！"}, {2009, "数据库创建表失败！"},
        {2010, "你必需有一个数据源！"}, {2011, "Detail的Field"}, {2012, "为空！"}, {2013, "Group的GroupField"},
        {2014, "Group"}, {2015, "GroupFooter的Label"}, {2016, "Columns溢出。"}, {2017, "的GroupFooter的Field"},
        {2018, "的GroupFooter的Function"}, {2019, "DataField Index超过了Field的数量。"},
        {2020, "DataField Index超过了Formulas的数量"}, {2021, "GroupHeader的Label"}, {2022, "GroupHeader的Field"},
        {2023, "PageFooter的Function"}, {2024, "PageFooter的Label"},
        {2101, "未找到打印机！"}, {2102, "数据初始化失败！"}, {2103, "数据库连接字符串不能为空！"},
        {2104, "数值超出范围！"}, {2105, "非法的报表数据模式！"}, {2106, "索引类型错误！"},
        {2107, "在Formula中不存在此Table！"}, {2108, "此字段在Table中不存在！"},
    };
    for (const auto &[id, text] : rows)
        QTest::addRow("%d", id) << id << text;
}

void TestVelliumCommon::simplifiedTexts()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCOMPARE(vellium::resString(id), text);
}

void TestVelliumCommon::otherTablesTellingRows_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    // A selection rather than the whole table, mostly rows whose wording or punctuation differs
    // from the simplified text, such as the ASCII colon in 0. The row for 109 shows that a key
    // text stays the same across the languages.
    const QList<QPair<int, QString>> traditional{
        {0, "報表信息:"}, {300, "選擇收件人"}, {1103, "列印"}, {1106, "匯出"}, {2101, "未找到印表機!"},
        {2000, "請輸入數據報表名!"}, {2001, "請輸入正確的數據報表名!"}, {2008, "報表尾的高度超過頁高!"},
        {2016, "Columns溢出."}, {2020, "DateField Index超過了Formulas的數量"}, {2104, "數值超出範圍!"},
        {200, "文本文件(*.txt)"}, {203, "Ms Excel文件(*.xls)"}, {109, "firstpage"},
    };
    // Texts are compared character for character, with their spelling and spacing, such as the two
    // blanks in 2103. They must match the catalogue exactly as it stands.
    const QList<QPair<int, QString>> english{
        {0, "Reprot Information :"}, {1, "This Error Not Exist!"}, {300, "Select Recieve:"},
        {200, "Text File(*.txt)"}, {201, "Dbase File(*.dbf)"}, {202, "Access File(*.mdb)"},
        {203, "MS Excel File(*.xls)"}, {204, "HTML File(*.htm)"}, {205, "All File(*.*)"},
        {1101, "Exit"}, {1102, "NextPage"}, {1103, "Print"}, {1104, "PreviousPage"}, {1105, "Help"},
        {1106, "Explor"}, {1107, "E-Mail"}, {1108, "LastPage"}, {1109, "FirstPage"},
        {2000, "Please Input Table Name!"}, {2001, "This Table Not Exist !"},
        {2005, "This File Already Exist ,Over Writer It?"},
        {2008, "The Sum Of ReportHeader Height and ReoprtFoort Height Is Over The Page Height"},
        {2011, "Datail's Field"}, {2012, "Is Empty!"}, {2013, "Group's GroupField"}, {2016, "Columns OverFlow"},
        {2017, "Of GroupFooter's Field"}, {2019, "DataField Index Is Over The Num Of Field"},
        {2103, "The String Of Connection  Can't Empty"}, {2104, "The Numeric Is OverFlow"},
        {2105, "Not Exist The Report Model"}, {2106, "The Index Type Is Wrong!"},
        {2108, "This Field Not Exist In The Table!"},
    };
    for (const auto &[id, text] : traditional)
        QTest::addRow("zh_TW %d", id) << "zh_TW" << id << text;
    for (const auto &[id, text] : english)
        QTest::addRow("en %d", id) << "en_US" << id << text;
}

void TestVelliumCommon::otherTablesTellingRows()
{
    QFETCH(QString, locale);
    QFETCH(int, id);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(vellium::resString(id), text);
}

void TestVelliumCommon::languageIsChosenAtEachLookup()
{
    // Hong Kong and Macau read the traditional table, while Singapore and plain "zh" read the
    // simplified one. The languages other than Chinese get English. The list returns to zh_CN at
    // the end, which would fail if the first lookups had fixed the language or a later one had
    // stuck.
    const QList<QPair<QString, QString>> titles{
        {"zh_CN", "报表信息："}, {"en_US", "Reprot Information :"}, {"zh_TW", "報表信息:"},
        {"zh_HK", "報表信息:"}, {"zh_MO", "報表信息:"}, {"zh_SG", "报表信息："}, {"zh", "报表信息："},
        {"fr_FR", "Reprot Information :"}, {"de_DE", "Reprot Information :"}, {"ja_JP", "Reprot Information :"},
        {"zh_CN", "报表信息："},
    };
    for (const auto &[locale, title] : titles) {
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(vellium::resString(0), title);
    }
    // English has no 110; a user of another language has no table of it.
    QLocale::setDefault(QLocale(QLocale::French));
    // French falls back to English, and the search stops there: a number missing from English
    // isn't looked up in a Chinese table.
    QVERIFY(!vellium::findResString(110));
}

void TestVelliumCommon::raisedErrors_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("resource"); // -1: the one-argument form
    QTest::addColumn<int>("expectedNumber");
    QTest::addColumn<QString>("description");

    // The cast is needed because 0x80047D70 is too large for int and the column holds int. As a
    // signed value it is -2147189392, so error numbers of this kind are negative.
    QTest::newRow("range zh_CN") << "zh_CN" << int(0x80047D70) << -1 << int(0x80047D70) << "数值超出范围！";
    QTest::newRow("range zh_TW") << "zh_TW" << int(0x80047D70) << -1 << int(0x80047D70) << "數值超出範圍!";
    QTest::newRow("range en") << "en_GB" << int(0x80047D70) << -1 << int(0x80047D70) << "The Numeric Is OverFlow";
    QTest::newRow("range fallback") << "ru_RU" << int(0x80047D70) << -1 << int(0x80047D70) << "The Numeric Is OverFlow";
    // With an explicit resource the error number stays the same and only the description changes:
    // 0x80047D70 alone gives text 2104, and with 2105 it gives that text instead.
    QTest::newRow("mode zh_CN") << "zh_CN" << int(0x80047D70) << 2105 << int(0x80047D70) << "非法的报表数据模式！";
    QTest::newRow("group field") << "zh_CN" << int(0x80047D70) << 2108 << int(0x80047D70) << "此字段在Table中不存在！";
    QTest::newRow("field key") << "zh_CN" << int(0x80047D71) << -1 << int(0x80047D71) << "此字段在Table中不存在！";
    QTest::newRow("connection") << "zh_CN" << int(0x80047D72) << -1 << int(0x80047D72) << "数据库连接字符串不能为空！";
    QTest::newRow("connection en") << "en_US" << int(0x80047D72) << -1 << int(0x80047D72)
                                   << "The String Of Connection  Can't Empty";
    QTest::newRow("index type") << "zh_TW" << int(0x80047D73) << -1 << int(0x80047D73) << "索引類型錯誤!";
    QTest::newRow("work table") << "zh_CN" << 519 << -1 << 519 << "数据库创建表失败！";
    // A number with no catalogue text assigned to it keeps its value and gets a general
    // description.
    QTest::newRow("other number") << "zh_CN" << 17 << -1 << 17 << "应用程序定义的错误或对象定义的错误";
    // A text that is not in the catalogue makes the lookup itself fail.
    QTest::newRow("no such text") << "zh_CN" << 519 << 2002 << 326 << "找不到标识符为“2002”的资源";
}

void TestVelliumCommon::raisedErrors()
{
    QFETCH(QString, locale);
    QFETCH(int, number);
    QFETCH(int, resource);
    QFETCH(int, expectedNumber);
    QFETCH(QString, description);
    QLocale::setDefault(QLocale(locale));
    try {
        // There is no else because raiseError is expected to throw. If the one-argument form
        // returned, control would go on to the second call with resource -1.
        if (resource < 0)
            vellium::raiseError(number);
        vellium::raiseError(number, resource);
    } catch (const Error &e) {
        // The handler catches the base type, as callers may do, and then checks that the object
        // thrown is the library's own error class.
        QVERIFY(dynamic_cast<const vellium::VelliumError *>(&e));
        QCOMPARE(e.number(), expectedNumber);
        QCOMPARE(e.description(), description);
        // what() must carry the same text encoded as UTF-8, or the Chinese descriptions would not
        // survive the conversion back.
        QCOMPARE(QString::fromUtf8(e.what()), description);
        return;
    }
    // Reached only if raiseError returns, since the handler leaves the function.
    QFAIL("nothing raised");
}

void TestVelliumCommon::missingTextIsAnError()
{
    QLocale::setDefault(QLocale(QLocale::English));
    // The two lookups treat a gap differently: findResString returns an empty result that the
    // caller can test, while resString throws.
    QVERIFY(!vellium::findResString(2002));
    QVERIFY_THROWS_EXCEPTION(vellium::VelliumError, vellium::resString(2002));
}

void TestVelliumCommon::showResMessage_data()
{
    using namespace platform;
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boxKind");
    QTest::addColumn<int>("result");

    // Kind 3 asks a yes/no question and hands back the answer: vbYes gives 6 and vbNo gives 7.
    // Kind 4 adds Cancel, which gives 2.
    QTest::newRow("question yes") << "zh_CN" << 2005 << 3 << int(vbYes) << true << "这个文件已经存在，想覆盖它吗？"
                                  << int(vbYesNo | vbQuestion) << 6;
    QTest::newRow("question no") << "zh_CN" << 2005 << 3 << int(vbNo) << true << "这个文件已经存在，想覆盖它吗？"
                                 << int(vbYesNo | vbQuestion) << 7;
    QTest::newRow("three answers, cancel") << "zh_CN" << 2005 << 4 << int(vbCancel) << true
                                           << "这个文件已经存在，想覆盖它吗？" << int(vbYesNoCancel | vbQuestion) << 2;
    // Kinds 0 to 2 only inform. Their result is 0 although the box itself was answered with vbOK,
    // which is 1.
    QTest::newRow("information") << "zh_CN" << 2007 << 0 << int(vbOK) << true << "每页的高度太短！"
                                 << int(vbOKOnly | vbInformation) << 0;
    QTest::newRow("warning") << "zh_CN" << 2003 << 1 << int(vbOK) << true << "请输入正确的文件名！"
                             << int(vbOKOnly | vbExclamation) << 0;
    QTest::newRow("critical") << "zh_CN" << 2101 << 2 << int(vbOK) << true << "未找到打印机！"
                              << int(vbOKOnly | vbCritical) << 0;
    // An unknown kind shows no box and returns 0. The text and box kind in this row are fillers
    // that the test doesn't compare.
    QTest::newRow("unknown kind") << "zh_CN" << 2101 << 7 << int(vbOK) << false << "" << 0 << 0;
    QTest::newRow("no text") << "zh_CN" << 2002 << 0 << int(vbOK) << true << "此错误信息不存在！"
                             << int(vbOKOnly | vbCritical) << 0;
    // When the text is missing, the requested kind is ignored. Even a question becomes a critical
    // box with only OK, and the result is 0 despite the prepared vbYes, so a caller can't mistake
    // it for consent.
    QTest::newRow("no text, question") << "zh_CN" << 2002 << 3 << int(vbYes) << true << "此错误信息不存在！"
                                       << int(vbOKOnly | vbCritical) << 0;
    QTest::newRow("english") << "en_US" << 2005 << 3 << int(vbYes) << true << "This File Already Exist ,Over Writer It?"
                             << int(vbYesNo | vbQuestion) << 6;
}

void TestVelliumCommon::showResMessage()
{
    QFETCH(QString, locale);
    QFETCH(int, id);
    QFETCH(int, kind);
    QFETCH(int, answer);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    QFETCH(int, boxKind);
    QFETCH(int, result);

    QLocale::setDefault(QLocale(locale));
    // The recorder must exist and know its answer before ShowResMessage runs, because the box is
    // raised and answered within that call.
    testsupport::MsgBoxRecorder boxes;
    boxes.answer(answer);
    QCOMPARE(int(vellium::ShowResMessage(short(id), kind)), result);
    QCOMPARE(boxes.calls.size(), shown ? 1 : 0);
    if (shown) {
        QCOMPARE(boxes.calls.at(0).text, text);
        QCOMPARE(boxes.calls.at(0).kind, boxKind);
        // The title is looked up under the same locale as the box, so this holds for each language
        // without a column of its own.
        QCOMPARE(boxes.calls.at(0).title, vellium::resString(0));
    }
}

void TestVelliumCommon::buildToolbar_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("layout");

    // An empty entry between two others keeps its place as a disabled button. By contrast, the
    // rows below show that an empty list and an empty last entry add nothing.
    QTest::newRow("button, placeholder, button") << "103,,102" << QStringList{"print", "-", "nextpage"};
    QTest::newRow("one separator") << "|" << QStringList{"|"};
    QTest::newRow("empty list") << "" << QStringList{};
    // An entry that isn't a number is dropped without leaving a placeholder, so the positions
    // after it shift: "nextpage" lands at 2 here, but at 3 in the row with the empty entry.
    QTest::newRow("letters move the rest up") << "103,abc,102" << QStringList{"print", "nextpage"};
    QTest::newRow("blanks around entries") << "  103 , | ,  102 " << QStringList{"print", "|", "nextpage"};
    // Only the digits at the front count: "105abc" is read as 105, which gives "help".
    QTest::newRow("leading digits") << "105abc,|" << QStringList{"help", "|"};
    QTest::newRow("empty last entry") << "103," << QStringList{"print"};
    QTest::newRow("zero") << "0,103,0" << QStringList{"print"};
    // A key can appear only once, so the second 103 is dropped. Separators have no such limit, as
    // the last row shows.
    QTest::newRow("key twice") << "103,103" << QStringList{"print"};
    // A number needs both a text and an icon to become a button. 110 has a text but no icon, and
    // 2002 has no text, so both are skipped without an error.
    QTest::newRow("text without icon") << "110,102" << QStringList{"nextpage"};
    QTest::newRow("number without text") << "2002,103" << QStringList{"print"};
    QTest::newRow("separators") << "|,|" << QStringList{"|", "|"};
}

void TestVelliumCommon::buildToolbar()
{
    QFETCH(QString, list);
    QFETCH(QStringList, layout);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    platform::Toolbar bar;
    vellium::ImageList images;
    vellium::BuildToolbar(list, images, bar);
    QCOMPARE(layoutOf(bar), layout);
}

void TestVelliumCommon::previewToolbar()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    platform::Toolbar bar;
    vellium::ImageList images;
    // Counts out to 20 positions: 8 buttons, 3 separators and 9 placeholders. The seven commas
    // after 101 enclose six empty entries, positions 8 to 13, and the four after 104 enclose
    // three, positions 16 to 18.
    vellium::BuildToolbar(QStringLiteral("103,|,106,|,107,|,101,,,,,,,109,104,,,,102,108"), images, bar);
    const QStringList layout{"print", "|", "explor", "|", "email", "|", "exit", "-", "-", "-", "-", "-", "-",
                             "firstpage", "previouspage", "-", "-", "-", "nextpage", "lastpage"};
    QCOMPARE(layoutOf(bar), layout);
    QCOMPARE(bar.Count(), 20);
    // Key and tip come from different texts: 103 is the key "print", and the tip is text 1103. The
    // key stays the same in each language tested, whereas the tip is translated.
    const QList<QPair<int, QString>> tips{{1, "打印"}, {3, "导出"}, {5, "电子邮件"}, {7, "退出"},
                                          {14, "首页"}, {15, "上一页"}, {19, "下一页"}, {20, "尾页"}};
    for (const auto &[index, tip] : tips) {
        QCOMPARE(bar.Buttons(index).ToolTip(), tip);
        QVERIFY(bar.Buttons(index).Caption().isEmpty());
        QVERIFY(!bar.buttonWidget(index)->icon().isNull());
    }
    // One image for each real button; separators and placeholders add none.
    QCOMPARE(images.Count(), 8);
    // The button's key is "print", so finding "PRINT" shows that the image keys ignore case.
    QVERIFY(images.contains(QStringLiteral("PRINT")));
    QVERIFY(!images.contains(QStringLiteral("help")));
    // The buttons click by position, placeholders never.
    QVERIFY(bar.Buttons(19).Enabled());
    QVERIFY(!bar.Buttons(16).Enabled());
}

void TestVelliumCommon::entryPoints()
{
    using namespace platform::com;
    const QUuid factory = classFactoryId();
    // Starts as a non-null marker that is never dereferenced, so the check after the refused call
    // proves that DllGetClassObject clears the pointer on failure.
    void *out = reinterpret_cast<void *>(1);
    // The model's classes have class ids, but no factory: only the two
    // controls are made from outside.
    const QUuid field = vellium::classId(QStringLiteral("ClsField"));
    QVERIFY(!field.isNull());
    QCOMPARE(DllGetClassObject(&field, &factory, &out), CLASS_E_CLASSNOTAVAILABLE);
    QVERIFY(!out);
    const QUuid report = vellium::classId(QStringLiteral("Report"));
    // The id is pinned to a literal because COM clients find a class by its id. A changed value
    // would cut off programs already built against it.
    QCOMPARE(report, QUuid::fromString(QLatin1String("{2ADD4C09-5FE6-41DC-8972-0AD996FE5410}")));
    const QUuid other = QUuid::createUuid();
    // A known class asked for through an unknown interface must give E_NOINTERFACE, which is
    // distinct from the answer for a class that has no factory.
    QCOMPARE(DllGetClassObject(&report, &other, &out), E_NOINTERFACE);
    QCOMPARE(DllGetClassObject(&report, &factory, &out), S_OK);
    QVERIFY(out);
    const QUuid preview = vellium::classId(QStringLiteral("Preview"));
    QCOMPARE(DllGetClassObject(&preview, &factory, &out), S_OK);
    // Factories have been handed out by now, yet the library still reports that it can be
    // unloaded. Only the lock below changes that.
    QCOMPARE(DllCanUnloadNow(), S_OK);
    // The cast is valid only because the preceding call succeeded and left a class factory in out.
    // Each lock needs its matching unlock, or the final check would still see S_FALSE.
    static_cast<ClassFactory *>(out)->lockServer(true);
    QCOMPARE(DllCanUnloadNow(), S_FALSE);
    static_cast<ClassFactory *>(out)->lockServer(false);
    QCOMPARE(DllCanUnloadNow(), S_OK);

    // Every class and interface has an id of its own.
    QSet<QUuid> ids;
    const QStringList classes{"Report", "Preview", "ClsField", "ClsFormula", "ClsLabel", "ClsAggFun", "ClsRptHD",
                              "ClsRptFT", "ClsPgHD", "ClsPgFT", "ClsFaxPgFT", "ClsDetail", "ClsGroup", "ClsGrpHD",
                              "ClsGrpFT", "ClsBatch", "CltFields", "CltFormulas", "CltLabels", "CltAggFuns",
                              "CltGroups", "ClsPrint", "ClsExport"};
    for (const QString &c : classes) {
        ids.insert(vellium::classId(c));
        // Interface names are the class name with one underscore in front. The two controls also
        // have a second interface with two underscores, added after the loop.
        ids.insert(vellium::interfaceId(QLatin1Char('_') + c));
    }
    ids.insert(vellium::interfaceId(QStringLiteral("__Report")));
    ids.insert(vellium::interfaceId(QStringLiteral("__Preview")));
    ids.insert(vellium::typeLibraryId());
    // A null id among the collected ones would mean that some name isn't known to the
    // registration.
    QVERIFY(!ids.contains(QUuid()));
    // The set drops duplicates, so two names sharing an id would make it smaller than 23 * 2 + 2 +
    // 1 = 49. A class added to the list means raising the 23 as well.
    QCOMPARE(ids.size(), 23 * 2 + 2 + 1);
}

// Supplies main() and the application object that the toolbar's widgets need. The moc include
// after it is required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestVelliumCommon)
#include "tst_vellium_common.moc"
