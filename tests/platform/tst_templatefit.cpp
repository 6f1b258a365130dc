// Every template of ReportFiles with every value the program writes at the
// longest its column holds: each printed word lies inside its own cell, no
// character is missing, and nothing is printed smaller than can be read.
// pdftotext reads text a clip would hide, so each word's box is checked
// against the cell the workbook put it in.
#include "platform/workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

using platform::Workbook;

namespace {

// Texts of a given length in GBK bytes, each cell another run of characters
// so that a character printed in the wrong cell is caught.
const QString kPool = QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏"
                                     "闰余成岁律吕调阳云腾致雨露结为霜金生丽水玉出昆冈剑号巨阙珠称夜光果珍李柰菜重芥姜");

// "{40}" is 40 bytes of Chinese (an odd count ends in a digit), "{#12}" a
// number of 12 digits; anything else stands as it is.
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
                out += QChar(u'0' + (seed + i) % 10);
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

struct Word {
    int page; // from 0
    QString text;
    QRectF box;
};

QList<Word> pdfWords(const QString &pdf)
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
    return words;
}

// The words of a cell line by line, each line from the left; words of one
// line overlap in height (a character from another face may sit a little
// higher or lower).
QString readingOrder(QList<Word> words)
{
    std::sort(words.begin(), words.end(), [](const Word &a, const Word &b) { return a.box.center().y() < b.box.center().y(); });
    QString text;
    for (qsizetype i = 0; i < words.size();) {
        qsizetype end = i + 1;
        while (end < words.size() && words[end].box.center().y() < words[i].box.bottom())
            ++end;
        std::sort(words.begin() + i, words.begin() + end, [](const Word &a, const Word &b) { return a.box.left() < b.box.left(); });
        for (; i < end; ++i)
            text += words[i].text;
    }
    return text;
}

QString withoutBlanks(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

} // namespace

class TstTemplateFit : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    QTemporaryDir m_out;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_settingsDir.isValid() && m_out.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "poppler-utils is needed to read the printouts back");
        qputenv("PELORA_PRINT_DIR", QFile::encodeName(m_out.path()));
    }

    // Each entry is "CELL=VALUE", or "FIRST:LAST=V1|V2|..." for a block of
    // rows with one value a column; the lengths are the byte limits of the
    // columns the program prints there.
    void everyValueAtItsLimitPrintsWhole_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QStringList>("cells");
        const QString date = QStringLiteral("打印日期：2024-03-09");
        const QString pageOf = QStringLiteral("第： 1 页 / 共： 3页");
        auto list = [&](const char *name, const char *dateCell, const char *block, const char *columns) {
            QTest::newRow(name) << QString::fromLatin1(name)
                                << QStringList{QString::fromLatin1(dateCell) + QLatin1Char('=') + date,
                                               QString::fromLatin1(block) + QLatin1Char('=') + QString::fromUtf8(columns),
                                               QStringLiteral("A33=") + pageOf};
        };
        list("ALL_FC.vts", "D2", "A4:G32", "{40}|{10}|{#12}|{20}|{20}|{10}|{200}");
        list("ALL_KH.vts", "D2", "A4:G32", "{40}|{40}|{10}|{10}|{#11}|{#12}|{100}");
        list("ALL_PG.vts", "E2", "A4:H32", "{9}|{10}|{40}|{10}|{10}|{10}|{50}|{10}");
        list("WT_FW.vts", "E2", "A4:L32", "{50}|{10}|{1000}|{10}|{10}|{10}|{10}|{#12}|{#12}|{10}|{#12}|{10}");
        list("QJ_FW.vts", "D2", "A4:K32", "{50}|{10}|{1000}|{10}|{8}|{10}|{10}|{10}|{8}|{8}|{10}");
        list("ALL_BA.vts", "D2", "A4:G32", "{10}|{40}|{10}|{5}|{5}|{5}|{50}");
        list("ALL_TC.vts", "D2", "A4:N32",
             "{50}|{10}|{10}|{10}|{10}|{10}|{8}|{8}|{10}|{10}|{1000}|{8}|{10}|{10}");
        list("ALL_XF.vts", "D2", "A4:I32", "{10}|{5}|{20}|{40}|{10}|{40}|{10}|{50}|{100}");
        list("ALL_SB.vts", "D2", "A4:H32", "{20}|{20}|{20}|{100}|{10}|{#12}|{#8}|{200}");
        list("ALL_BY.vts", "D2", "A4:F32", "{20}|{50}|{10}|{10}|{100}|{200}");
        list("ALL_WX.vts", "D2", "A4:G32", "{10}|{10}|{50}|{10}|{100}|{15}|{200}");
        list("ALL_RZ.vts", "D2", "A4:I32", "{10}|{20}|{10}|{200}|{10}|{100}|{10}|{10}|{10}");

        QTest::newRow("Book_KH.vts") << QStringLiteral("Book_KH.vts") << QStringList{
            "B3={40}", "D3={20}", "B4={#12}", "D4={250}", "B5={10}", "D5={10}", "B6={20}", "D6={20}",
            "B7={20}", "B9={10}", "D9={#11}", "B10={10}", "D10={20}", "B11={20}", "B13={#12}", "D13={#12}",
            "B14={#20}", "D14={#12}", "B15={#20}", "B17={100}", "B18={100}", "B19={200}", "B23={#12}",
            "D23={#12}", "B24={#12}", "A27:A40={20}", "C27:C40={#11}", "B41={10}", "D41={10}"};
        QTest::newRow("Yan_list.vts") << QStringLiteral("Yan_list.vts") << QStringList{
            "A3=业户名称：{50}", "B5={10}", "D5={10}", "F5={10}", "A9=1.墙面（{500}）", "E9=（{500}）",
            "A11=3.天花（{500}）", "E11=（{500}）", "A15=1.电气插座（2-3眼插座 {5} ）只",
            "A17=2.电话插座（  {5}    ）只", "E17=（    {5}   ）只", "A19=4.照明电箱（  {5}    ）只",
            "E19=（    {5}    ）只", "A21=6.日光灯灯管（    {5}    ）排/支", "E21=（    {5}    ）只",
            "A23=8.射灯（  {5}    ）只", "A25=三、地毯（    {10}    ）色", "A29=1.喷淋（  {5}    ）只",
            "E29=（    {5}    ）只", "A31=3.应急广播（  {5}    ）只", "A35=1.出风口（    {5}    ）只",
            "E35=（    {5}    ）只", "A37=六、门钥匙（  {5}    ）把，", "C37=信箱钥匙（    {5}    ）把。",
            "A39=七、水表度数：（  {20}    ）", "C39=度、电表度数：（  {20}  ）度", "A44={5000}"};
        QTest::newRow("Book_ZX.vts") << QStringLiteral("Book_ZX.vts") << QStringList{
            "B4={9}", "B6={40}", "D6={10}", "B8={40}", "D8={10}", "B10={20}", "D10={10}", "B12={50}",
            "B14={10}", "D14={10}", "B16={10}", "D16={100}", "B18={10}", "D18={100}", "B22={10}",
            "D22={20}", "B24={200}", "A27:A40={20}", "C27:C40={#12}"};
        QTest::newRow("Book_ts.vts") << QStringLiteral("Book_ts.vts") << QStringList{
            "B4={9}", "B6={40}", "D6={10}", "B8={20}", "D8={10}", "B10={20}", "D10={20}", "B12={40}",
            "D12={10}", "B14={50}", "B19={50}", "D19={10}", "B21={10}", "B23={50}", "B25={10}",
            "D25={20}", "B27={10}", "D27={50}", "B29={100}", "B31={200}"};
        QTest::newRow("ygxx.vts") << QStringLiteral("ygxx.vts") << QStringList{
            "B4={10}", "B6={10}", "D6={2}", "B8={10}", "D8={18}", "B10={10}", "D10={4}", "B13={10}",
            "D13={10}", "B15={30}", "B18={50}", "B20={15}", "D20={6}", "B22={50}", "B25={20}", "D25={20}",
            "B27={20}", "D27={10}", "B29={10}", "D29={10}", "B31={50}", "B33={10} 年", "B35={200}"};
        QTest::newRow("JFTZ.vts") << QStringLiteral("JFTZ.vts") << QStringList{
            "A1=催   款   通   知   单", "F2={#6}", "A3={40}：", "A6=" + date,
            "A9:I46={20}|{20}|{#12}|{#12}|{#12}|￥{#12}|{#16}|{#16}|{10}", "G47={#16}"};
        QTest::newRow("HZ.vts") << QStringLiteral("HZ.vts") << QStringList{
            "A3=" + date, "I3=第：2 页", "A5:J36={40}|{#6}|{20}|{20}|{#12}|{#12}|{8}|{#16}|{#16}|{10}",
            "A37=合计金额(￥)：{#18}"};
    }

    void everyValueAtItsLimitPrintsWhole()
    {
        QFETCH(QString, templateName);
        QFETCH(QStringList, cells);
        Workbook wb;
        wb.LoadTemplate(QStringLiteral(PELORA_REPORTFILES_SOURCE "/") + templateName);
        int seed = 0;
        for (const QString &entry : cells) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            QVERIFY2(eq > 0, qPrintable(entry));
            const QStringList corners = entry.left(eq).split(QLatin1Char(':'));
            int top, left, bottom, right;
            QVERIFY2(cellRef(corners.first(), top, left) && cellRef(corners.last(), bottom, right), qPrintable(entry));
            const QStringList values = entry.mid(eq + 1).split(QLatin1Char('|'));
            QCOMPARE(values.size(), right - left + 1);
            for (int r = top; r <= bottom; ++r)
                for (int c = left; c <= right; ++c)
                    wb.setSheetCell(r, c, expand(values.at(c - left), seed));
        }
        const QVector<Workbook::PrintedText> placed = wb.printedTexts();
        wb.PrintSheet();
        const QList<Word> words = pdfWords(wb.lastOutputFile());
        QVERIFY(!words.isEmpty());

        // Each word inside the cell of the text it belongs to, within half a
        // point; the words of a cell make up its whole text.
        QHash<int, QList<Word>> inCell; // by index into placed
        for (const Word &w : words) {
            int owner = -1;
            for (int i = 0; i < placed.size() && owner < 0; ++i)
                if (placed[i].page == w.page && placed[i].cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box))
                    owner = i;
            QVERIFY2(owner >= 0, qPrintable(QStringLiteral("“%1” on page %2 at (%3, %4)-(%5, %6) lies in no cell")
                                                .arg(w.text).arg(w.page + 1).arg(w.box.left()).arg(w.box.top())
                                                .arg(w.box.right()).arg(w.box.bottom())));
            inCell[owner] << w;
        }
        QHash<int, QString> printed;
        for (auto it = inCell.begin(); it != inCell.end(); ++it)
            printed[it.key()] = readingOrder(it.value());
        for (int i = 0; i < placed.size(); ++i) {
            const Workbook::PrintedText &t = placed[i];
            const QString expected = withoutBlanks(wb.SheetCell(t.row, t.col));
            QVERIFY2(printed.value(i) == expected,
                     qPrintable(QStringLiteral("cell (%1, %2): printed “%3”, written “%4”")
                                    .arg(t.row).arg(t.col).arg(printed.value(i), expected)));
            QVERIFY2(t.points >= 5.9, qPrintable(QStringLiteral("cell (%1, %2) printed at %3 pt")
                                                      .arg(t.row).arg(t.col).arg(t.points)));
        }
    }
};

QTEST_MAIN(TstTemplateFit)
#include "tst_templatefit.moc"
