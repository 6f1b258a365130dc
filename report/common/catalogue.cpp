// The message catalogue: every text the library shows or puts into an error
// description, by number, in Simplified Chinese, Traditional Chinese and
// English. The table is chosen anew at each lookup from the user's locale,
// so a change of language shows in the next message.

#include "report/common/errors.h"

#include <QLocale>

namespace vellium {

namespace {

struct Text {
    // Unique within a table: the search stops at the first match, so a second row with the same
    // number would never be reached.
    int id;
    const char16_t *text;
};

// Rows are matched by number, not by position, so their order is free. Toolbar texts come in pairs
// a thousand apart: 103 is the print button's key text and 1103 its tool tip, so a new button
// needs both. A number that raiseError uses must keep its row in each table, or the error would go
// out as errResourceNotFound instead.
const Text kSimplified[] = {
    {0, u"报表信息："},
    {1, u"此错误信息不存在！"},
    {101, u"exit"}, {102, u"nextpage"}, {103, u"print"}, {104, u"previouspage"}, {105, u"help"},
    {106, u"explor"}, {107, u"email"}, {108, u"lastpage"}, {109, u"firstpage"},
    {110, u"10"},
    // The save dialogs list the types one a line, so each ends its line.
    {200, u"文本文件(*.txt)\r\n"},
    {201, u"Dbase文件(*.dbf)\r\n"},
    {202, u"Access文件(*.mdb)\r\n"},
    {203, u"MS Excel文件(*.xls)\r\n"},
    {204, u"HTML文件(*.htm)\r\n"},
    {205, u"所有文件(*.*)"},
    {300, u"选择收件人："},
    {1101, u"退出"}, {1102, u"下一页"}, {1103, u"打印"}, {1104, u"上一页"}, {1105, u"帮助"},
    {1106, u"导出"}, {1107, u"电子邮件"}, {1108, u"尾页"}, {1109, u"首页"},
    {2000, u"请输入数据库表名！"},
    {2001, u"请输入正确的数据库表名！"},
    {2003, u"请输入正确的文件名！"},
    {2004, u"这个表已经存在，请重新输入！"},
    {2005, u"这个文件已经存在，想覆盖它吗？"},
    {2006, u"数据另存为"},
    {2007, u"每页的高度太短！"},
    {2008, u"页头页尾的高度超过页高！"},
    {2009, u"数据库创建表失败！"},
    {2010, u"你必需有一个数据源！"},
    {2011, u"Detail的Field"},
    {2012, u"为空！"},
    {2013, u"Group的GroupField"},
    {2014, u"Group"},
    {2015, u"GroupFooter的Label"},
    {2016, u"Columns溢出。"},
    {2017, u"的GroupFooter的Field"},
    {2018, u"的GroupFooter的Function"},
    {2019, u"DataField Index超过了Field的数量。"},
    {2020, u"DataField Index超过了Formulas的数量"},
    {2021, u"GroupHeader的Label"},
    {2022, u"GroupHeader的Field"},
    {2023, u"PageFooter的Function"},
    {2024, u"PageFooter的Label"},
    {2101, u"未找到打印机！"},
    {2102, u"数据初始化失败！"},
    {2103, u"数据库连接字符串不能为空！"},
    {2104, u"数值超出范围！"},
    {2105, u"非法的报表数据模式！"},
    {2106, u"索引类型错误！"},
    {2107, u"在Formula中不存在此Table！"},
    {2108, u"此字段在Table中不存在！"},
};

// Holds the same numbers as the Simplified table. No lookup falls back from one table to another,
// so a number added to only one of them has text for some users and none for the rest: for those
// resString throws and ShowResMessage shows text 1.
const Text kTraditional[] = {
    {0, u"報表信息:"},
    {1, u"此錯誤信息不存在!"},
    {101, u"exit"}, {102, u"nextpage"}, {103, u"print"}, {104, u"previouspage"}, {105, u"help"},
    {106, u"explor"}, {107, u"email"}, {108, u"lastpage"}, {109, u"firstpage"},
    {110, u"10"},
    {200, u"文本文件(*.txt)"},
    {201, u"Dbase文件(*.dbf)"},
    {202, u"Access文件(*.mdb)"},
    {203, u"Ms Excel文件(*.xls)"},
    {204, u"HTML文件(*.htm)"},
    {205, u"所有文件(*.*)"},
    {300, u"選擇收件人"},
    {1101, u"退出"}, {1102, u"下一頁"}, {1103, u"列印"}, {1104, u"上一頁"}, {1105, u"幫助"},
    {1106, u"匯出"}, {1107, u"電子郵件"}, {1108, u"尾頁"}, {1109, u"首頁"},
    {2000, u"請輸入數據報表名!"},
    {2001, u"請輸入正確的數據報表名!"},
    {2003, u"請輸入正確的文件名!"},
    {2004, u"這個表已經存在,請重新輸入!"},
    {2005, u"這個文件已經存在,想覆蓋它嗎?"},
    {2006, u"數據另存為"},
    {2007, u"每頁的高度太短!"},
    {2008, u"報表尾的高度超過頁高!"},
    {2009, u"數據庫創建表失敗!"},
    {2010, u"你必需有一個數據源!"},
    {2011, u"Detail的Field"},
    {2012, u"為空!"},
    {2013, u"Group的GroupField"},
    {2014, u"Group"},
    {2015, u"GroupFooter的Label"},
    {2016, u"Columns溢出."},
    {2017, u"的GroupFooter的Field"},
    {2018, u"的GroupFooter的Function"},
    {2019, u"DataField Index超過了Field的數量."},
    {2020, u"DateField Index超過了Formulas的數量"},
    {2021, u"GroupHeader的Label"},
    {2022, u"GroupHeader的Field"},
    {2023, u"PageFooter的Function"},
    {2024, u"PageFooter的Label"},
    {2101, u"未找到印表機!"},
    {2102, u"數據初始化失敗!"},
    {2103, u"數據庫連接字符串不能為空!"},
    {2104, u"數值超出範圍!"},
    {2105, u"非法的報表數據模式!"},
    {2106, u"索引類型錯誤!"},
    {2107, u"在Formula中不存在此Table!"},
    {2108, u"此字段在Table中不存在!"},
};

// The English table has no 110.
const Text kEnglish[] = {
    {0, u"Reprot Information :"},
    {1, u"This Error Not Exist!"},
    {101, u"exit"}, {102, u"nextpage"}, {103, u"print"}, {104, u"previouspage"}, {105, u"help"},
    {106, u"explor"}, {107, u"email"}, {108, u"lastpage"}, {109, u"firstpage"},
    {200, u"Text File(*.txt)"},
    {201, u"Dbase File(*.dbf)"},
    {202, u"Access File(*.mdb)"},
    {203, u"MS Excel File(*.xls)"},
    {204, u"HTML File(*.htm)"},
    {205, u"All File(*.*)"},
    {300, u"Select Recieve:"},
    {1101, u"Exit"}, {1102, u"NextPage"}, {1103, u"Print"}, {1104, u"PreviousPage"}, {1105, u"Help"},
    {1106, u"Explor"}, {1107, u"E-Mail"}, {1108, u"LastPage"}, {1109, u"FirstPage"},
    {2000, u"Please Input Table Name!"},
    {2001, u"This Table Not Exist !"},
    {2003, u"Please Input A Correct File Name!"},
    {2004, u"This Table Already Exist,Please Input Again!"},
    {2005, u"This File Already Exist ,Over Writer It?"},
    {2006, u"Save Data As"},
    {2007, u"The Height Of Each Page Is Too Short!"},
    {2008, u"The Sum Of ReportHeader Height and ReoprtFoort Height Is Over The Page Height"},
    {2009, u"Create Table In Database Failed!"},
    {2010, u"You Must Have A Data Source!"},
    {2011, u"Datail's Field"},
    {2012, u"Is Empty!"},
    {2013, u"Group's GroupField"},
    {2014, u"Group"},
    {2015, u"GroupFooter's Label"},
    {2016, u"Columns OverFlow"},
    {2017, u"Of GroupFooter's Field"},
    {2018, u"Of GroupFooter's Function"},
    {2019, u"DataField Index Is Over The Num Of Field"},
    {2020, u"DataField Index Is Over The Num Of Formulas"},
    {2021, u"GroupHeader's Label"},
    {2022, u"GroupHeader's Field"},
    {2023, u"PageFooter's Function"},
    {2024, u"PageFooter's Label"},
    {2101, u"Printer Not Found!"},
    {2102, u"Data Initialize Failed!"},
    {2103, u"The String Of Connection  Can't Empty"},
    {2104, u"The Numeric Is OverFlow"},
    {2105, u"Not Exist The Report Model"},
    {2106, u"The Index Type Is Wrong!"},
    {2107, u"This Table Not Exist In The Formula!"},
    {2108, u"This Field Not Exist In The Table!"},
};

template <size_t N>
std::optional<QString> find(const Text (&table)[N], int id)
{
    for (const Text &t : table) {
        // For 2104 in the English table the scan passes the lower numbers and returns "The Numeric
        // Is OverFlow" as a QString with its own copy of the characters.
        if (t.id == id)
            return QString::fromUtf16(t.text);
    }
    // An empty optional, not an empty string, so that callers can tell a number without text from
    // a blank text and choose their own answer.
    return std::nullopt;
}

// Keeps the choice of table apart from the search. The arrays themselves cannot stand for the
// choice: kEnglish has one row fewer than the others, so its type differs.
enum class Table { Simplified, Traditional, English };

// The user's language decides; Chinese locales that name no script go by
// their territory, the way the platform falls back for Hong Kong and Macau.
Table currentTable()
{
    // A default-constructed QLocale takes the application's default locale, or the system's when
    // none was set. It must stay a plain local: a static one would freeze the language at the
    // first lookup.
    const QLocale locale;
    if (locale.language() != QLocale::Chinese)
        return Table::English;
    // The script is asked before the territory: a locale with Traditional script and mainland
    // China as its territory gets the Traditional table without reaching the second switch.
    switch (locale.script()) {
    case QLocale::TraditionalHanScript: return Table::Traditional;
    case QLocale::SimplifiedHanScript: return Table::Simplified;
    default: break;
    }
    // Reached only for Chinese with neither of the two scripts above. Mainland China and
    // Singapore, like any territory not listed, get Simplified.
    switch (locale.territory()) {
    case QLocale::Taiwan:
    case QLocale::HongKong:
    case QLocale::Macao: return Table::Traditional;
    default: return Table::Simplified;
    }
}

} // namespace

// Each case calls its own instantiation of find, as the array lengths are part of the types. A
// number without text comes back as nothing and does not throw, which lets ShowResMessage test its
// texts without a handler.
std::optional<QString> findResString(int id)
{
    switch (currentTable()) {
    case Table::Simplified: return find(kSimplified, id);
    case Table::Traditional: return find(kTraditional, id);
    case Table::English: return find(kEnglish, id);
    }
    return std::nullopt;
}

} // namespace vellium
