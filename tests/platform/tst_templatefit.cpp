// Every template of ReportFiles, and the batch notices' built-in sheet,
// printed as its window prints it (a list
// through the shared list printout, a card or a notice cell by cell), with
// ordinary values, with every value at the longest its column holds and
// with the long values that make rows grow: the pages the printout takes,
// each page with something written on it, a list's headings and page label
// on every page, numbers and the template's own labels whole on one line,
// each printed word inside its own cell, no character missing and nothing
// printed smaller than can be read. pdftotext reads text a clip would hide,
// so each word's box is checked against the cell the workbook put it in.
#include "platform/printfonts.h"
#include "platform/workbook.h"
#include "shell/helpers/printjob.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <memory>

#include <unistd.h>

using platform::Workbook;

namespace {

// Texts of a given length in GBK bytes, each cell another run of characters
// so that a character printed in the wrong cell is caught.
const QString kPool = QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏"
                                     "闰余成岁律吕调阳云腾致雨露结为霜金生丽水玉出昆冈剑号巨阙珠称夜光果珍李柰菜重芥姜");

// "{40}" is 40 bytes of Chinese (an odd count ends in a digit), "{#12}" a
// number of 12 digits (never starting with 0); anything else stands as it is.
QString expand(const QString &pattern, int &seed)
{
    static const QRegularExpression field(QStringLiteral(R"(\{(#?)(\d+)\})"));
    QString out;
    qsizetype at = 0;
    for (auto it = field.globalMatch(pattern); it.hasNext();) {
        const auto m = it.next();
        out += pattern.mid(at, m.capturedStart() - at);
        const int bytes = m.captured(2).toInt();
        if (m.captured(1) == QLatin1String("#")) {
            for (int i = 0; i < bytes; ++i)
                out += QChar(u'0' + (i == 0 ? 1 + (seed + i) % 9 : (seed + i) % 10));
        } else {
            for (int i = 0; i < bytes / 2; ++i)
                out += kPool.at((seed + i) % kPool.size());
            if (bytes % 2)
                out += QLatin1Char('9');
        }
        seed += 7;
        at = m.capturedEnd();
    }
    return out + pattern.mid(at);
}

// "B12" to row 12, column 2.
bool cellRef(const QString &ref, int &row, int &col)
{
    static const QRegularExpression re(QStringLiteral(R"(^([A-Z]+)(\d+)$)"));
    const auto m = re.match(ref);
    if (!m.hasMatch())
        return false;
    col = 0;
    for (QChar c : m.captured(1))
        col = col * 26 + (c.unicode() - u'A' + 1);
    row = m.captured(2).toInt();
    return true;
}

// A number, a date or a time as the windows write them.
bool isNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(^[￥$]?-?\d[\d.:-]*$)"));
    return re.match(text).hasMatch();
}

// Several numbers, dates or times with blanks between, as a payment log or
// a list of phone numbers.
bool areNumbers(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(^[￥$]?-?\d[\d.,:-]*(?: +[￥$]?-?\d[\d.,:-]*)+$)"));
    return re.match(text).hasMatch();
}

struct Word {
    int page; // from 0
    QString text;
    QRectF box;
};

// The words of the PDF, and its number of pages.
QList<Word> pdfWords(const QString &pdf, int *pages)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> words;
    int page = -1;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words << Word{page, m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    *pages = page + 1;
    return words;
}

// The words of a cell line by line, each line from the left; words of one
// line overlap in height (a character from another face may sit a little
// higher or lower).
QStringList linesOf(QList<Word> words)
{
    std::sort(words.begin(), words.end(), [](const Word &a, const Word &b) { return a.box.center().y() < b.box.center().y(); });
    QStringList lines;
    for (qsizetype i = 0; i < words.size();) {
        qsizetype end = i + 1;
        while (end < words.size() && words[end].box.center().y() < words[i].box.bottom())
            ++end;
        std::sort(words.begin() + i, words.begin() + end, [](const Word &a, const Word &b) { return a.box.left() < b.box.left(); });
        QString line;
        for (; i < end; ++i)
            line += words[i].text;
        lines << line;
    }
    return lines;
}

QString withoutBlanks(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// What a list printout writes beside its records, as its window does.
struct ListForm {
    const char *name;
    int dateColumn; // row 2, or (3, 1) for the summary
    int headRow;    // the column headings
    int firstRow;
    int perSheet;
};
const ListForm kLists[] = {
    {"ALL_FC.vts", 4, 3, 4, 29}, {"ALL_KH.vts", 4, 3, 4, 29}, {"ALL_PG.vts", 5, 3, 4, 29},
    {"WT_FW.vts", 5, 3, 4, 29},  {"QJ_FW.vts", 4, 3, 4, 29},  {"ALL_BA.vts", 4, 3, 4, 29},
    {"ALL_TC.vts", 4, 3, 4, 29}, {"ALL_XF.vts", 4, 3, 4, 29}, {"ALL_SB.vts", 4, 3, 4, 29},
    {"ALL_BY.vts", 4, 3, 4, 29}, {"ALL_WX.vts", 4, 3, 4, 29}, {"ALL_RZ.vts", 4, 3, 4, 29},
    {"HZ.vts", 0, 4, 5, 32},
};

const ListForm *listForm(const QString &templateName)
{
    for (const ListForm &f : kLists)
        if (templateName == QLatin1String(f.name))
            return &f;
    return nullptr;
}

bool summary(const ListForm &form) { return form.dateColumn == 0; }

// The page label of sheet `sheet` of `sheets`.
QString pageLabel(const ListForm &form, int sheet, int sheets)
{
    return summary(form) ? QStringLiteral("第：%1 页").arg(sheet)
                         : QStringLiteral("第： %1 页 / 共： %2页").arg(sheet).arg(sheets);
}

const QString kDate = QStringLiteral("打印日期：2024-03-09");

// One sheet as it went to the printer: the cells written, and what was
// printed of it.
struct Sheet {
    QMap<std::pair<int, int>, QString> written;
    QVector<Workbook::PrintedText> placed;
    int firstPage = 0;
    int pages = 1;
    QVector<int> records;       // of a list
    int number = 0, count = 0;  // of a list's sheet: its number, and the sheets it counts
};

// The memory the process holds now, in megabytes.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : -1;
}

// A page that keeps the texts drawn on it, in the order they are drawn.
class TextRecorder : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QString text() const { return m_engine.text; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: case PdmHeight: return 10000;
        case PdmWidthMM: case PdmHeightMM: return 2540;
        case PdmNumColors: return 2;
        case PdmDepth: return 1;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 100;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { text += item.text(); }
        Type type() const override { return User; }
        QString text;
    };
    mutable Engine m_engine;
};

// `count` letters without a blank, from `seed` on.
QString letters(int count, int seed = 0)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(char16_t(u'a' + (seed + i) % 26));
    return s;
}

} // namespace

class TstTemplateFit : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    QTemporaryDir m_out;

    static QString templatePath(const QString &name) { return QStringLiteral(PELORA_REPORTFILES_SOURCE "/") + name; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_settingsDir.isValid() && m_out.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "poppler-utils is needed to read the printouts back");
        qputenv("PELORA_PRINT_DIR", QFile::encodeName(m_out.path()));
    }

    // A card or a notice: entries "CELL=VALUE", or "FIRST:LAST=V1|V2|..."
    // for a block of rows with one value a column. A list: entries
    // "N*V1|V2|...", N records with one value a column; the print date and
    // the page label are the list printout's. The lengths are the byte
    // limits of the columns the program prints there; `pages` is the count
    // the printout must take, or 0 where grown rows decide it (the labels
    // then count it).
    void printoutsFitTheirPages_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("pages");
        const QString d = QStringLiteral("2024-03-09"), t = QStringLiteral("12:30");
        auto list = [&](const char *row, const char *name, QStringList records, int pages) {
            QTest::newRow(row) << QString::fromLatin1(name) << records << pages;
        };

        // Ordinary values: 29 records a page, 32 on the summary.
        list("rooms, 29", "ALL_FC.vts", {"29*金融大厦|F{#4}|88.50|写字间|甲级|已租|朝南"}, 1);
        list("rooms, 31", "ALL_FC.vts", {"31*金融大厦|F{#4}|88.50|写字间|甲级|已租|"}, 2);
        list("rooms, 29, one remark of 50 characters", "ALL_FC.vts",
             {"14*金融大厦|F{#4}|88.50|写字间|甲级|已租|朝南", "1*金融大厦|F{#4}|88.50|写字间|甲级|已租|{100}",
              "14*金融大厦|F{#4}|88.50|写字间|甲级|已租|"},
             1);
        list("summary, 33", "HZ.vts", {"33*{20}|200403|物业管理费|电表一|1234.50|2345.60|未交|88.00|1|" + d}, 2);

        // Several numbers in one text are text: they wrap between the
        // numbers, never below the smallest size.
        const QString phones = QStringLiteral("021-66881234, 021-66885678, 13912345678, 13812345678");
        QString payments; // 200 bytes: ten payments
        for (int month = 1; month <= 10; ++month)
            payments += QStringLiteral("2024-%1-05 1200.00").arg(month, 2, 10, QLatin1Char('0'))
                        + (month < 10 ? QStringLiteral(", ") : QStringLiteral("  "));
        list("rooms, 29, phone numbers in every remark", "ALL_FC.vts", {"29*金融大厦|F{#4}|88.50|写字间|甲级|已租|" + phones}, 0);
        list("rooms, 29, a payment log in every remark", "ALL_FC.vts", {"29*金融大厦|F{#4}|88.50|写字间|甲级|已租|" + payments}, 0);
        list("car park, 29, a payment log in every 缴费情况", "ALL_TC.vts",
             {"29*{50}|{10}|{#10}|" + d + "|" + d + "|{#10}|{#8}|{#8}|" + d + "|" + d + "|" + payments + "|{#8}|{10}|" + d}, 0);
        // Logs long enough for the workbook to look for runs it breaks
        // itself before Qt lays them out: still broken at their blanks only.
        for (int length : {300, 1000}) {
            QString log;
            for (int i = 0; log.size() < length; ++i)
                log += QStringLiteral("%1-%2-05 %3.00, ").arg(2024 + i / 12).arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(1200 + i * 37 % 800);
            log = log.left(length).trimmed();
            QTest::newRow(qPrintable(QStringLiteral("car park, 29, payment logs of %1 characters").arg(length)))
                << QStringLiteral("ALL_TC.vts")
                << QStringList{"29*{50}|{10}|{#10}|" + d + "|" + d + "|{#10}|{#8}|{#8}|" + d + "|" + d + "|" + log + "|{#8}|{10}|" + d}
                << 0;
        }

        // Every value at its limit.
        list("rooms at the limits", "ALL_FC.vts", {"29*{40}|{10}|{#8}.99|{20}|{20}|{10}|{200}"}, 0);
        list("leases at the limits", "ALL_KH.vts", {"29*{40}|{40}|{10}|" + d + "|{#9}.9|{#8}.99|{100}"}, 0);
        list("dispatches at the limits", "ALL_PG.vts", {"29*{9}|{10}|{40}|" + d + "|" + d + "|" + d + "|{50}|{10}"}, 0);
        list("services, 5 at the limits", "WT_FW.vts",
             {"5*{50}|{10}|{1000}|" + d + "|" + d + "|{10}|" + d + "|{#8}.99|{#8}.99|" + d + "|{#8}.99|{10}"}, 0);
        list("cleaning at the limits", "QJ_FW.vts",
             {"29*{50}|{10}|{1000}|{#10}|{#8}|" + d + "|" + d + "|{#10}|{#8}|{#8}|" + d}, 0);
        list("guard duty at the limits", "ALL_BA.vts", {"29*{10}|{40}|" + d + "|" + t + "|" + t + "|" + t + "|{50}"}, 0);
        list("car park, 3 at the limits", "ALL_TC.vts",
             {"3*{50}|{10}|{#10}|" + d + "|" + d + "|{#10}|{#8}|{#8}|" + d + "|" + d + "|{1000}|{#8}|{10}|" + d}, 1);
        list("car park, 30 at the limits", "ALL_TC.vts",
             {"30*{50}|{10}|{#10}|" + d + "|" + d + "|{#10}|{#8}|{#8}|" + d + "|" + d + "|{1000}|{#8}|{10}|" + d}, 0);
        list("fire records at the limits", "ALL_XF.vts",
             {"29*" + d + "|" + t + "|{20}|{40}|{10}|{40}|{10}|{50}|{100}"}, 0);
        list("equipment at the limits", "ALL_SB.vts", {"29*{20}|{20}|{20}|{100}|" + d + "|{#8}.99|{#4}.99|{200}"}, 0);
        list("maintenance at the limits", "ALL_BY.vts", {"29*{20}|{50}|{10}|" + d + "|{100}|{200}"}, 0);
        list("repair requests at the limits", "ALL_WX.vts", {"29*{10}|{10}|{50}|" + d + "|{100}|{#15}|{200}"}, 0);
        list("repair log at the limits", "ALL_RZ.vts",
             {"29*{10}|{20}|{10}|{200}|{10}|{100}|" + d + "|" + d + "|{10}"}, 0);
        list("summary at the limits", "HZ.vts",
             {"32*{40}|{#6}|{20}|{20}|{#8}.99|{#8}.99|{8}|{#12}.99|{#8}.123456|" + d}, 0);

        auto card = [&](const char *row, const char *name, QStringList cells, int pages) {
            QTest::newRow(row) << QString::fromLatin1(name) << cells << pages;
        };
        card("lease card at the limits", "Book_KH.vts", {
            "B3={40}", "D3={20}", "B4={#8}.99", "D4={250}", "B5={10}", "D5={10}", "B6={#20}", "D6={#20}",
            "B7={20}", "B9=" + d, "D9={#9}.9", "B10={10}", "D10={20}", "B11={20}", "B13={#8}.99", "D13={#8}.99",
            "B14={#16}.99", "D14={#8}.99", "B15={#17}.99", "B17={100}", "B18={100}", "B19={200}", "B23={#8}.99",
            "D23={#8}.99", "B24={#8}.99", "A27:A40={20}", "C27:C40={#10}", "B41={10}", "D41={10}"}, 1);
        card("checklist", "Yan_list.vts", {
            "A3=业户名称：金融大厦商贸公司", "B5=东区", "D5=F1201", "F5=整租", "A9=1.墙面（完好）", "E9=（完好）",
            "A11=3.天花（完好）", "E11=（完好）", "A15=1.电气插座（2-3眼插座 12 ）只", "A25=三、地毯（    灰    ）色",
            "A39=七、水表度数：（  1234.5    ）", "C39=度、电表度数：（  2345.6  ）度", "A44=钥匙两把已交，其余完好。"}, 1);
        // Too long for one page at the smallest size: a further page, the
        // title atop it.
        card("checklist at the limits", "Yan_list.vts", {
            "A3=业户名称：{50}", "B5={10}", "D5={10}", "F5={10}", "A9=1.墙面（{500}）", "E9=（{500}）",
            "A11=3.天花（{500}）", "E11=（{500}）", "A15=1.电气插座（2-3眼插座 {5} ）只",
            "A17=2.电话插座（  {5}    ）只", "E17=（    {5}   ）只", "A19=4.照明电箱（  {5}    ）只",
            "E19=（    {5}    ）只", "A21=6.日光灯灯管（    {5}    ）排/支", "E21=（    {5}    ）只",
            "A23=8.射灯（  {5}    ）只", "A25=三、地毯（    {10}    ）色", "A29=1.喷淋（  {5}    ）只",
            "E29=（    {5}    ）只", "A31=3.应急广播（  {5}    ）只", "A35=1.出风口（    {5}    ）只",
            "E35=（    {5}    ）只", "A37=六、门钥匙（  {5}    ）把，", "C37=信箱钥匙（    {5}    ）把。",
            "A39=七、水表度数：（  {20}    ）", "C39=度、电表度数：（  {20}  ）度", "A44={5000}"}, 2);
        const QStringList renovation = {
            "B4={9}", "B6={40}", "D6={10}", "B8={40}", "D8={10}", "B10={#20}", "D10=" + d, "B12={50}",
            "B14=" + d, "D14=" + d, "B16={10}", "D16={100}", "B18={10}", "D18={100}", "B22=" + d,
            "D22={20}", "B24={200}"};
        card("renovation card at the limits", "Book_ZX.vts", renovation + QStringList{"A27:A40={20}", "C27:C40={#8}.99"}, 1);
        card("renovation card, 50 fee lines", "Book_ZX.vts", renovation + QStringList{"A27:A76={20}", "C27:C76={#8}.99"}, 1);
        card("renovation card, 150 fee lines", "Book_ZX.vts", renovation + QStringList{"A27:A176={20}", "C27:C176={#8}.99"}, 5);
        // Past the scale at which its labels' words stay whole at the
        // smallest size, a card goes on over a further page instead.
        card("renovation card, 65 fee lines", "Book_ZX.vts", renovation + QStringList{"A27:A91={20}", "C27:C91={#8}.99"}, 3);
        card("renovation card, 74 fee lines", "Book_ZX.vts", renovation + QStringList{"A27:A100={20}", "C27:C100={#8}.99"}, 3);
        card("checklist, a note at its limit", "Yan_list.vts", {
            "A3=业户名称：金融大厦商贸公司", "B5=东区", "D5=F1201", "F5=整租", "A9=1.墙面（完好）", "E9=（完好）",
            "A11=3.天花（完好）", "E11=（完好）", "A15=1.电气插座（2-3眼插座 12 ）只", "A23=8.射灯（  12    ）只",
            "A25=三、地毯（    灰    ）色", "A39=七、水表度数：（  1234.5    ）", "C39=度、电表度数：（  2345.6  ）度",
            "A44={5000}"}, 1);
        card("complaint card at the limits", "Book_ts.vts", {
            "B4={9}", "B6={40}", "D6={10}", "B8={#20}", "D8=" + d, "B10={20}", "D10={20}", "B12={40}",
            "D12={10}", "B14={50}", "B19={50}", "D19={10}", "B21=" + d, "B23={50}", "B25={10}",
            "D25={20}", "B27=" + d, "D27={50}", "B29={100}", "B31={200}"}, 1);
        card("staff card at the limits", "ygxx.vts", {
            "B4={10}", "B6={10}", "D6={2}", "B8=" + d, "D8={#18}", "B10={10}", "D10={4}", "B13={10}",
            "D13=" + d, "B15={30}", "B18={50}", "B20={#15}", "D20={#6}", "B22={50}", "B25={20}", "D25={20}",
            "B27={20}", "D27=" + d, "B29=" + d, "D29={10}", "B31={50}", "B33={10} 年", "B35={200}"}, 1);
        const QString notice = QStringLiteral("A1=交   款   通   知   单|F2=200403|A3={40}：|A6=") + kDate;
        card("notice, ordinary", "JFTZ.vts", notice.split(u'|') + QStringList{
            "A9:I11=物业管理费||||||1250.00||" + d, "G47=3750.00"}, 1);
        card("notice, a meter name of 10 characters", "JFTZ.vts", notice.split(u'|') + QStringList{
            "A9:I9=电费|{20}|1234.50|2345.60|1.00|￥1.20|1333.32||" + d,
            "A10:I11=物业管理费||||||1250.00||" + d, "G47=3833.32"}, 1);
        card("notice at the limits", "JFTZ.vts", notice.split(u'|') + QStringList{
            "A9:I46={20}|{20}|{#8}.99|{#8}.99|{#8}.99|￥{#8}.99|{#12}.99|{#8}.123456|" + d, "G47={#14}.99"}, 1);
        // The batch notices' built-in sheet, every cell its window writes.
        const QStringList batch = {
            "A1=交   款   通   知   单", "A3=(2024年03月)", "A4={40}：", "H4={20}",
            "A5=请贵单位在交费限期内到物业管理处交纳下列费用：", "A23=本月应交费用(￥)：", "G23={#14}.99",
            "G24={#14}.99", "A25=逾期未交者按日加收滞纳金，滞纳金比例：", "G25={#8}.123456",
            "A27=交款地点：物业管理处财务室", "A28=如有疑问，请与物业管理处联系。", "H28=" + d};
        card("batch notice, ordinary", "../feeprint/NoticeReport.vts", batch + QStringList{
            "A8:I9=物业管理费||||||1250.00|1|" + d, "A10:I10=电费|电表一|1234.50|2345.60|1.00|￥1.20|1333.32|1|" + d}, 1);
        card("batch notice at the limits", "../feeprint/NoticeReport.vts", batch + QStringList{
            "A8:I22={20}|{20}|{#8}.99|{#8}.99|{#8}.99|￥{#8}.99|{#12}.99|{#8}.123456|" + d}, 1);
    }

    void printoutsFitTheirPages()
    {
        QFETCH(QString, templateName);
        QFETCH(QStringList, cells);
        QFETCH(int, pages);
        Workbook wb;
        QVector<Sheet> sheets;
        int seed = 0;
        const ListForm *form = listForm(templateName);
        if (form) {
            // The records, then the list printout as every list window runs it.
            QVector<QStringList> records;
            for (const QString &entry : cells) {
                const qsizetype star = entry.indexOf(u'*');
                QVERIFY2(star > 0, qPrintable(entry));
                for (int i = 0; i < entry.left(star).toInt(); ++i) {
                    QStringList values;
                    for (const QString &v : entry.mid(star + 1).split(u'|'))
                        values << expand(v, seed);
                    records << values;
                }
            }
            QVector<Sheet> fills;
            pelora::ListSheets printout;
            printout.templatePath = templatePath(templateName);
            printout.firstRow = form->firstRow;
            printout.rowsPerSheet = form->perSheet;
            printout.records = int(records.size());
            printout.writeSheet = [&](Workbook &book, int sheet, int count) {
                fills.append(Sheet{});
                fills.last().number = sheet;
                fills.last().count = count;
                auto put = [&](int row, int col, const QString &text) {
                    book.setSheetCell(row, col, text);
                    fills.last().written[{row, col}] = text;
                };
                put(summary(*form) ? 3 : 2, summary(*form) ? 1 : form->dateColumn, kDate);
                if (summary(*form)) {
                    put(3, 9, pageLabel(*form, sheet, count));
                    if (sheet == count)
                        put(37, 1, QStringLiteral("合计金额(￥)：123456789012345.99"));
                } else {
                    put(33, 1, pageLabel(*form, sheet, count));
                }
            };
            printout.writeRecord = [&](Workbook &book, int record, int row) {
                for (int c = 0; c < records[record].size(); ++c) {
                    book.setSheetCell(row, c + 1, records[record][c]);
                    fills.last().written[{row, c + 1}] = records[record][c];
                }
                fills.last().records << record;
            };
            platform::PrintJob job(wb);
            pelora::printListSheets(wb, printout);
            job.finish();

            // The sheets printed are the last fills, one for each sheet of
            // the count their labels give; laid out again to see where
            // their texts went.
            QVERIFY(!fills.isEmpty() && fills.last().number == fills.last().count);
            const int count = fills.last().count;
            QVERIFY(count <= fills.size());
            sheets = fills.mid(fills.size() - count);
            for (int i = 0; i < count; ++i)
                QVERIFY(sheets[i].number == i + 1 && sheets[i].count == count);
            QVector<int> printed;
            int page = 0;
            for (Sheet &sheet : sheets) {
                Workbook again;
                again.LoadTemplate(templatePath(templateName));
                for (auto it = sheet.written.cbegin(); it != sheet.written.cend(); ++it)
                    again.setSheetCell(it.key().first, it.key().second, it.value());
                sheet.placed = again.printedTexts();
                sheet.pages = again.printedPages();
                sheet.firstPage = page;
                page += sheet.pages;
                printed += sheet.records;
                // A sheet holds the template's count of records, or fewer
                // only where they would not fit its page.
                QVERIFY(!sheet.records.isEmpty() && sheet.records.size() <= form->perSheet);
            }
            // Every record once, in order.
            QCOMPARE(printed.size(), records.size());
            for (int i = 0; i < printed.size(); ++i)
                QCOMPARE(printed[i], i);
        } else {
            wb.LoadTemplate(templatePath(templateName));
            Sheet sheet;
            for (const QString &entry : cells) {
                const qsizetype eq = entry.indexOf(QLatin1Char('='));
                QVERIFY2(eq > 0, qPrintable(entry));
                const QStringList corners = entry.left(eq).split(QLatin1Char(':'));
                int top, left, bottom, right;
                QVERIFY2(cellRef(corners.first(), top, left) && cellRef(corners.last(), bottom, right), qPrintable(entry));
                const QStringList values = entry.mid(eq + 1).split(QLatin1Char('|'));
                QCOMPARE(values.size(), right - left + 1);
                for (int r = top; r <= bottom; ++r)
                    for (int c = left; c <= right; ++c) {
                        const QString text = expand(values.at(c - left), seed);
                        wb.setSheetCell(r, c, text);
                        sheet.written[{r, c}] = text;
                    }
            }
            sheet.placed = wb.printedTexts();
            sheet.pages = wb.printedPages();
            wb.PrintSheet();
            sheets << sheet;
        }

        int pageCount = 0;
        const QList<Word> words = pdfWords(wb.lastOutputFile(), &pageCount);
        QVERIFY(!words.isEmpty());
        if (pages > 0)
            QCOMPARE(pageCount, pages);
        QCOMPARE(pageCount, sheets.last().firstPage + sheets.last().pages);

        Workbook blank;
        blank.LoadTemplate(templatePath(templateName));
        for (const Sheet &sheet : sheets) {
            // Each word inside the cell of the text it belongs to, within
            // half a point; the words of a cell make up its whole text.
            QHash<int, QList<Word>> inCell; // by index into placed
            for (const Word &w : words) {
                if (w.page < sheet.firstPage || w.page >= sheet.firstPage + sheet.pages)
                    continue;
                int owner = -1;
                for (int i = 0; i < sheet.placed.size() && owner < 0; ++i)
                    if (sheet.firstPage + sheet.placed[i].page == w.page
                        && sheet.placed[i].cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box))
                        owner = i;
                QVERIFY2(owner >= 0, qPrintable(QStringLiteral("“%1” on page %2 at (%3, %4)-(%5, %6) lies in no cell")
                                                    .arg(w.text).arg(w.page + 1).arg(w.box.left()).arg(w.box.top())
                                                    .arg(w.box.right()).arg(w.box.bottom())));
                inCell[owner] << w;
            }
            QVector<bool> pageWritten(sheet.pages, false);
            for (int i = 0; i < sheet.placed.size(); ++i) {
                const Workbook::PrintedText &t = sheet.placed[i];
                const bool written = sheet.written.contains({t.row, t.col});
                const QString text = written ? sheet.written.value({t.row, t.col}) : blank.SheetCell(t.row, t.col);
                const QStringList lines = linesOf(inCell.value(i));
                const QString where = QStringLiteral("cell (%1, %2) on page %3").arg(t.row).arg(t.col).arg(sheet.firstPage + t.page + 1);
                QVERIFY2(lines.join(QString()) == withoutBlanks(text),
                         qPrintable(QStringLiteral("%1: printed “%2”, written “%3”").arg(where, lines.join(u'/'), text)));
                QVERIFY2(t.points >= 5.9, qPrintable(QStringLiteral("%1 printed at %2 pt").arg(where).arg(t.points)));
                // A number, a date or a time whole on one line; a label of
                // the template on its own lines, never broken inside a word.
                const int own = int(text.count(u'\n')) + 1;
                if (isNumber(text) || (!written && !text.contains(u' ')))
                    QVERIFY2(t.lines == own && lines.size() == own,
                             qPrintable(QStringLiteral("%1: “%2” broken over lines").arg(where, lines.join(u'/'))));
                // Numbers with blanks between (phone numbers, a payment log)
                // break at their blanks only: each line whole numbers.
                if (areNumbers(text)) {
                    const QStringList numbers = text.split(u' ', Qt::SkipEmptyParts);
                    qsizetype next = 0;
                    for (const QString &line : lines) {
                        QString whole;
                        while (whole.size() < line.size() && next < numbers.size())
                            whole += numbers[next++];
                        QVERIFY2(whole == line, qPrintable(QStringLiteral("%1: “%2” broken inside a number")
                                                               .arg(where, lines.join(u'/'))));
                    }
                }
                // A page holds more than the template, its page label and
                // the print date.
                if (written && text != kDate && !text.startsWith(QStringLiteral("第：")))
                    pageWritten[t.page] = true;
            }
            for (int p = 0; p < sheet.pages; ++p)
                QVERIFY2(pageWritten[p], qPrintable(QStringLiteral("page %1 holds nothing written").arg(sheet.firstPage + p + 1)));
        }

        // A list's headings and its page label, with its own number and the
        // true count, on every page; a card's title on every page.
        for (int p = 0; p < pageCount; ++p) {
            QList<Word> onPage;
            for (const Word &w : words)
                if (w.page == p)
                    onPage << w;
            const QString text = linesOf(onPage).join(QString());
            QStringList heads;
            if (form) {
                for (int c = 1; !blank.SheetCell(form->headRow, c).isEmpty(); ++c)
                    heads << blank.SheetCell(form->headRow, c);
                heads << pageLabel(*form, p + 1, pageCount);
            } else {
                heads << blank.SheetCell(1, 1);
            }
            for (const QString &head : heads)
                for (const QString &line : head.split(u'\n'))
                    QVERIFY2(text.contains(withoutBlanks(line)),
                             qPrintable(QStringLiteral("page %1 lacks “%2”").arg(p + 1).arg(line)));
        }
    }

    // A text with runs of letters without a blank, each far wider than its
    // cell, wraps into as many lines as Qt's own wrapping (between words,
    // or anywhere in a word wider than its room) makes of it, and prints
    // whole; the run's lines are found without Qt measuring the rest of the
    // run again for each of them. A text longer than a page could hold is
    // measured a piece at a time, and still wraps alike.
    void longRunsWrapAsQtWrapsThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << letters(3000);
        QTest::newRow("words around letters")
            << QStringLiteral("Lorem ipsum dolor ") + letters(2000, 3) + QStringLiteral(" sit amet, consectetur");
        QTest::newRow("Chinese, then letters and digits")
            << QString(600, QChar(u'租')) + letters(1500) + QStringLiteral("1234567890").repeated(80);
        QTest::newRow("two runs a blank apart") << letters(1000) + u' ' + letters(1200, 5);
        QTest::newRow("a run after a line break") << QStringLiteral("标题\n") + letters(2000);
        QString pieces;
        for (int i = 0; pieces.size() <= 150000; ++i)
            pieces += QStringLiteral("物业管理费 paid on time ") + letters(2500 + i * 37 % 500, i) + u' '
                      + QString(200, QChar(u'楼'));
        QTest::newRow("longer than a page holds") << pieces;
    }

    void longRunsWrapAsQtWrapsThem()
    {
        QFETCH(QString, text);
        // One wrapped cell 380 mm wide: narrower than the page, so the
        // sheet prints at its own scale.
        const QString path = m_out.filePath(QStringLiteral("longrun.vts"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"page": {"size": "A3", "orientation": "landscape"}, "columns": [380],
                      "rows": {"count": 3, "height": 8}, "cells": [{"at": "A1", "wrap": true}]})");
        file.close();
        Workbook wb;
        wb.LoadTemplate(path);
        wb.setSheetCell(1, 1, text);
        const QVector<Workbook::PrintedText> placed = wb.printedTexts();
        QCOMPARE(placed.size(), 1);
        const Workbook::PrintedText &t = placed.first();

        // Qt's own wrapping of the whole text at the size and in the room it
        // was set in: the cell less a millimetre each side, in the
        // workbook's units of 1/1200 inch, the page's scale taken off.
        const double unitsPerPoint = 1200.0 / 72, unitsPerMm = 1200.0 / 25.4;
        const double pageScale = t.cell.width() * unitsPerPoint / (380 * unitsPerMm);
        QFont font;
        font.setFamilies(QStringList{QStringLiteral("宋体")} + platform::printFallbackFaces());
        font.setPixelSize(qRound(t.points * unitsPerPoint / pageScale));
        font.setHintingPreference(QFont::PreferNoHinting);
        QString laidOut = text;
        laidOut.replace(u'\n', QChar::LineSeparator);
        QTextLayout reference(laidOut, font);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        reference.setTextOption(option);
        reference.setCacheEnabled(false);
        reference.beginLayout();
        for (QTextLine line = reference.createLine(); line.isValid(); line = reference.createLine())
            line.setLineWidth(378 * unitsPerMm);
        reference.endLayout();
        QVERIFY(reference.lineCount() > 2);
        QCOMPARE(t.lines, reference.lineCount());

        // Every character drawn, once, in order.
        QCOMPARE(wb.printedPages(), 1);
        TextRecorder page;
        {
            QPainter painter(&page);
            wb.renderSheet(painter, QRectF(0, 0, 10000, 10000));
        }
        QCOMPARE(withoutBlanks(page.text()), withoutBlanks(text));
    }

    // The texts a printout laid out go when its print job ends: a desk that
    // prints the car-park list all day, its records changing between
    // prints, holds no more than after the first print.
    void printingAgainHoldsNoMoreMemory()
    {
        int print = 0;
        auto payments = [&](int record) { // 1000 bytes: fifty payments
            QString log;
            for (int i = 1; i <= 50; ++i)
                log += QStringLiteral("%1-%2-05 %3.00, ")
                           .arg(2000 + print)
                           .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                           .arg(1000 + record);
            log.chop(2);
            return log;
        };
        QCOMPARE(payments(0).size(), 998);
        const QString d = QStringLiteral("2024-03-09");
        pelora::ListSheets list;
        list.templatePath = templatePath(QStringLiteral("ALL_TC.vts"));
        list.records = 60;
        list.writeSheet = [](Workbook &book, int sheet, int sheets) {
            book.setSheetCell(2, 4, kDate);
            book.setSheetCell(33, 1, QStringLiteral("第： %1 页 / 共： %2页").arg(sheet).arg(sheets));
        };
        list.writeRecord = [&](Workbook &book, int record, int row) {
            const QStringList values = {QStringLiteral("金融大厦商贸公司%1").arg(record), QStringLiteral("B-%1").arg(record),
                                        QStringLiteral("沪A%1").arg(10000 + record), d, d, QStringLiteral("12"),
                                        QStringLiteral("300.00"), QStringLiteral("3600.00"), d, d, payments(record),
                                        QStringLiteral("0.00"), QStringLiteral("已交"), d};
            for (int c = 0; c < values.size(); ++c)
                book.setSheetCell(row, c + 1, values[c]);
        };
        auto printList = [&] {
            ++print;
            Workbook wb;
            platform::PrintJob job(wb);
            pelora::printListSheets(wb, list);
            job.finish();
            return !wb.lastOutputFile().isEmpty();
        };
        QVERIFY(printList());
        const double afterFirst = residentMegabytes();
        QVERIFY(afterFirst > 0);
        while (print < 12)
            QVERIFY(printList());
        const double afterTwelfth = residentMegabytes();
        QVERIFY2(afterTwelfth - afterFirst <= 25,
                 qPrintable(QStringLiteral("%1 MB after the first print, %2 MB after the twelfth").arg(afterFirst).arg(afterTwelfth)));
    }

    // Empty rows between a card's texts are part of its layout: rows grown
    // by a long text take no height from them, so every gap prints at the
    // template's proportions, the lower ones as the upper.
    void emptyRowsInsideACardKeepTheirHeight()
    {
        Workbook wb;
        wb.LoadTemplate(templatePath(QStringLiteral("Yan_list.vts")));
        int seed = 0;
        const QStringList cells = {
            "A3=业户名称：金融大厦商贸公司", "B5=东区", "D5=F1201", "F5=整租", "A9=1.墙面（完好）", "E9=（完好）",
            "A11=3.天花（完好）", "E11=（完好）", "A15=1.电气插座（2-3眼插座 12 ）只", "A23=8.射灯（  12    ）只",
            "A25=三、地毯（    灰    ）色", "A39=七、水表度数：（  1234.5    ）", "A44={5000}"};
        for (const QString &entry : cells) {
            int row, col;
            QVERIFY(cellRef(entry.section(u'=', 0, 0), row, col));
            wb.setSheetCell(row, col, expand(entry.section(u'=', 1), seed));
        }
        QCOMPARE(wb.printedPages(), 1);
        QMap<int, QRectF> byRow; // the texts of column A
        for (const Workbook::PrintedText &t : wb.printedTexts())
            if (t.col == 1)
                byRow[t.row] = t.cell;
        // Each pair: the text rows around a gap of empty rows 2.5 mm high
        // each, and how many there are.
        const struct { int above, below, rows; } gaps[] = {
            {7, 9, 1}, {9, 11, 1}, {11, 13, 1}, {13, 15, 1}, {23, 25, 1}, {25, 27, 1}, {39, 43, 3}};
        double first = 0;
        for (const auto &g : gaps) {
            QVERIFY2(byRow.contains(g.above) && byRow.contains(g.below), qPrintable(QString::number(g.above)));
            const double each = (byRow[g.below].top() - byRow[g.above].bottom()) / g.rows;
            if (first == 0)
                first = each;
            QVERIFY2(first > 2 && std::abs(each - first) < 0.05,
                     qPrintable(QStringLiteral("the gap between rows %1 and %2 prints %3 pt a row, the first %4 pt")
                                    .arg(g.above).arg(g.below).arg(each).arg(first)));
        }
    }
};

QTEST_MAIN(TstTemplateFit)
#include "tst_templatefit.moc"
