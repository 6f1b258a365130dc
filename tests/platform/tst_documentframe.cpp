#include "platform/desktop.h"
#include "platform/documentframe.h"
#include "platform/msgbox.h"
#include "platform/program.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every byte value, then a long run: what a .doc file may hold.
QByteArray binaryBytes(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 256) & 0xFF);
    return b;
}

// A picture as a word processor writes it in hexadecimal digits: larger
// than the shown part of a text.
QByteArray rtfLogo()
{
    return "{\\*\\shppict{\\pict\\pngblip " + QByteArray("89504e470d0a1a0a").repeated(40000) + "}}";
}

// The line below the text that says the text goes on in the document; none
// where the frame shows all of it.
QString cutNotice(const DocumentFrame &frame)
{
    const auto *line = frame.findChild<QLabel *>(QStringLiteral("documentCut"));
    return line && !line->isHidden() ? line->text() : QString();
}

const QString kCutNotice = QStringLiteral("文档较长，这里只显示了它开头的一部分。请用文字处理程序打开文档查看全文。");

// Another run of the program, played by this test program: it opens a
// document in a frame, tells its run folder and the frame's copy on one
// line, and then ends as it is told: "crash" at once, as a desk that
// ends abnormally; "wait" normally, once its input closes; "start" ends
// normally at once, opening nothing.
const char *const kRunEnv = "PELORA_TEST_RUN";

int playRun(const QByteArray &how)
{
    if (how == "start")
        return 0;
    DocumentFrame frame;
    frame.NewDocument();
    std::printf("%s\n%s\n", qPrintable(privateTempFolder()), qPrintable(frame.documentFile()));
    std::fflush(stdout);
    if (how == "crash")
        std::_Exit(3);
    while (std::getchar() != EOF) {
    }
    return 0;
}

struct Run {
    QString folder;
    QString copy;
};

// Starts another run; its folder and copy once it has made them.
Run startRun(QProcess &process, const QByteArray &how)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRunEnv), QString::fromLatin1(how));
    process.setProcessEnvironment(env);
    process.setProgram(QCoreApplication::applicationFilePath());
    process.start();
    Run run;
    if (!process.waitForStarted())
        return run;
    if (how == "start")
        return run;
    while (process.canReadLine() || process.waitForReadyRead(30000)) {
        if (!process.canReadLine())
            continue;
        const QString l = QString::fromLocal8Bit(process.readLine()).trimmed();
        (run.folder.isEmpty() ? run.folder : run.copy) = l;
        if (!run.copy.isEmpty())
            break;
    }
    return run;
}

} // namespace

class TstDocumentFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        setOpenUrlHook({});
        setMsgBoxHook({});
    }

    void roundTripAndShow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown"); // the text shown; empty: none
        QTest::newRow("empty") << "空.txt" << QByteArray() << "";
        QTest::newRow("plain text") << "通知.txt" << QStringLiteral("关于年终检查的通知\n第二行").toUtf8()
                                    << "关于年终检查的通知\n第二行";
        QTest::newRow("rtf") << "函.rtf" << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear tenant\\par Thanks}")
                             << "Dear tenant\nThanks";
        // Chinese as a Chinese desktop writes it: bytes of its code page.
        QTest::newRow("rtf in code page 936")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                          "{\\colortbl ;\\red0\\green0\\blue0;}{\\*\\generator Riched20 10.0;}{\\info{\\author \\'d5\\'c5}}\r\n"
                          "\\f0\\'b9\\'d8\\'d3\\'da\\'ce\\'ef\\'d2\\'b5 GBK test\\par\r\n}")
            << "关于物业 GBK test";
        // Characters as numbers, each followed by as many stand-ins as \uc
        // says, for readers that know no such numbers.
        QTest::newRow("rtf unicode, one stand-in")
            << "函.rtf" << QByteArray("{\\rtf1\\ansi\\uc1 \\u20851?\\u20110? Notice one}") << "关于 Notice one";
        QTest::newRow("rtf unicode above 32767")
            << "函.rtf" << QByteArray("{\\rtf1\\ansi\\uc1 \\u-24679?\\u-255? end}") << "龙！ end";
        QTest::newRow("rtf unicode, stand-ins in the code page")
            << "函.rtf" << QByteArray("{\\rtf1\\ansi\\ansicpg936\\uc2 \\u20851\\'b9\\'d8\\u20110\\'d3\\'da Notice two}")
            << "关于 Notice two";
        QTest::newRow("rtf unicode, no stand-in")
            << "函.rtf" << QByteArray("{\\rtf1\\ansi\\uc0 \\u20851\\u20110  three}") << "关于 three";
        QTest::newRow("rtf stand-in count ends with its group")
            << "函.rtf" << QByteArray("{\\rtf1\\ansi\\uc1{\\uc2 \\u20851??}\\u20110? four}") << "关于 four";
        QTest::newRow("rtf escaped characters")
            << "函.rtf" << QByteArray("{\\rtf1\\ansi a\\\\b\\{c\\}d\\~e\\tab f\\line g}") << "a\\b{c}d e\tf\ng";
        // Tables as Word writes them (each row's properties again in a group
        // of their own) and as LibreOffice does: cells apart by a tab, rows
        // on lines of their own.
        QTest::newRow("rtf table")
            << "通知.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
                          "\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\r\n"
                          "\\pard\\intbl{\\f0 \\'cf\\'ee\\'c4\\'bf\\cell}{\\'d4\\'ad\\'b1\\'ea\\'d7\\'bc\\cell}{\\'d0\\'c2\\'b1\\'ea\\'d7\\'bc\\cell}"
                          "\\pard\\intbl{\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\\row}\r\n"
                          "\\pard\\intbl{\\'ce\\'ef\\'d2\\'b5\\'b9\\'dc\\'c0\\'ed\\'b7\\'d1\\cell}{12.50\\cell}{13.80\\cell}"
                          "\\pard\\intbl{\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\\row}\r\n"
                          "\\pard\\'cc\\'d8\\'b4\\'cb\\'cd\\'a8\\'d6\\'aa\\'a1\\'a3\\par}")
            << "项目\t原标准\t新标准\n物业管理费\t12.50\t13.80\n特此通知。";
        QTest::newRow("rtf table with an empty cell")
            << "通知.rtf"
            << QByteArray("{\\rtf1\\ansi\\deff0\\uc1\\trowd\\cellx3000\\cellx6000\\cellx9000\\pgndec"
                          "\\pard\\plain \\intbl\\ql{\\loch \\u39033\\'3f\\u30446\\'3f}\\cell\\pard\\plain \\intbl\\ql\\cell"
                          "\\pard\\plain \\intbl\\ql{\\loch 3}\\cell\\row\\pard\\plain \\ql{\\loch End}\\par}")
            << "项目\t\t3\nEnd";
        // Pandoc ends each cell's paragraph just before the cell ends.
        QTest::newRow("rtf table as pandoc writes it")
            << "通知.rtf"
            << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 \\fswiss Helvetica;}}\n"
                          "{\n\\trowd \\trgaph120\n\\cellx4320\\cellx8640\n\\trkeep\\intbl\n{\n"
                          "{\\intbl {\\pard \\ql \\f0 \\sa0 \\u39033?\\u30446?\\par}\n\\cell}\n"
                          "{\\intbl {\\pard \\ql \\f0 \\sa0 \\u26032?\\u26631?\\u20934?\\par}\n\\cell}\n}\n\\intbl\\row}\n"
                          "{\n\\trowd \\trgaph120\n\\cellx4320\\cellx8640\n\\trkeep\\intbl\n{\n"
                          "{\\intbl {\\pard \\ql \\f0 \\sa0 \\u29289?\\u19994?\\par}\n\\cell}\n"
                          "{\\intbl {\\pard \\ql \\f0 \\sa0 13.80\\par}\n\\cell}\n}\n\\intbl\\row}\n"
                          "{\\pard \\ql \\f0 \\sa180 \\u29305?\\u27492?\\u36890?\\u30693?\\u12290?\\par}\n}\n")
            << "项目\t新标准\n物业\t13.80\n特此通知。";
        // A nested table's row ends among its properties, in a group older
        // readers skip, and its text for them follows.
        QTest::newRow("rtf nested table")
            << "通知.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\trowd\\cellx4000\\cellx8000\r\n"
                          "\\pard\\intbl\\itap2 \\'c4\\'da1\\nestcell \\'c4\\'da2\\nestcell\r\n"
                          "\\pard\\intbl\\itap2 {\\*\\nesttableprops\\trowd\\cellx2000\\cellx4000\\nestrow}{\\nonesttables\\par}\r\n"
                          "\\pard\\intbl\\itap2 \\'c4\\'da3\\nestcell \\'c4\\'da4\\nestcell\r\n"
                          "\\pard\\intbl\\itap2 {\\*\\nesttableprops\\trowd\\cellx2000\\cellx4000\\nestrow}{\\nonesttables\\par}\r\n"
                          "\\pard\\intbl\\itap1 \\cell \\'cd\\'e2\\cell\\pard\\intbl\\itap1 {\\trowd\\cellx4000\\cellx8000\\row}\r\n"
                          "\\pard End\\par}")
            << "内1\t内2\n内3\t内4\n\t外\nEnd";
        QTest::newRow("rtf special characters")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi \\ldblquote A\\rdblquote  \\lquote B\\rquote  100\\endash 200\\emdash C\\bullet D"
                          "\\emspace E\\enspace F\\qmspace G\\sect H\\page I}")
            << "“A” ‘B’ 100–200—C•D\u2003E\u2002F\u2005G\nH\nI";
        QTest::newRow("rtf page headers and footers")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\sectd{\\header\\pard\\qc \\'b5\\'da1\\'d2\\'b3\\par}{\\headerl L\\par}"
                          "{\\headerr R\\par}{\\headerf F\\par}{\\footer\\pard \\'d2\\'b3\\'bd\\'c5\\par}{\\footerl l\\par}"
                          "{\\footerr r\\par}{\\footerf f\\par}\\pard Body\\par}")
            << "Body";
        // A logo larger than the shown part of a text comes first: in
        // hexadecimal digits, or as raw bytes that hold NULs and braces.
        QTest::newRow("rtf picture before the text") << "函.rtf" << "{\\rtf1\\ansi" + rtfLogo() + "Dear tenant\\par}" << "Dear tenant";
        QTest::newRow("rtf binary picture before the text")
            << "函.rtf" << "{\\rtf1\\ansi Before{\\pict\\bin300000 " + binaryBytes(300000) + "}\\par After}" << "Before\nAfter";
        QTest::newRow("rtf with a NUL after a picture")
            << "函.rtf" << "{\\rtf1\\ansi" + rtfLogo() + "Dear tenant" + QByteArray(1, '\0') + "}" << "";
        QTest::newRow("rtf control characters")
            << "函.rtf" << QByteArray("{\\rtf1\\ansi a\\'zzb\\'00c\\'07d\x01" "e\\'1ff\\'7fg}\\'") << "azzbcdefg";
        // Halves of a character as numbers: a first half pairs with the
        // second after it, stand-ins between; a lone one is no character.
        QTest::newRow("rtf unicode halves")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi\\uc1 a\\u-10174?b\\u-10174?\\u-8265?c\\u-8265?d\\u70000?e\\u-40000?f"
                          "\\uc2 \\u-10174??\\u-8265??g}")
            << "a\uFFFDb𠮷c\uFFFDdef𠮷g";
        // Bytes in the character set of the font in force: WordPad on a
        // Western desktop writes a Chinese notice under code page 1252.
        QTest::newRow("rtf chinese font under a western code page")
            << "通知.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
                          "\\'cb\\'ce\\'cc\\'e5;}}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
                          "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang2052\\'d0\\'b4\\'d7\\'d6\\'b0\\'e5\\'b1\\'a3\\'b4\\'e6\\'b5\\'c4"
                          "\\'cd\\'a8\\'d6\\'aa\\'a3\\'ba\\'bd\\'f1\\'cc\\'ec\\'cd\\'a3\\'b5\\'e7\\'a1\\'a3\\par\r\n}\r\n")
            << "写字板保存的通知：今天停电。";
        QTest::newRow("rtf big5 and latin fonts under 936")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}{\\f1\\fnil\\fcharset136 MingLiU;}"
                          "{\\f2\\froman\\fcharset0 Times New Roman;}{\\f3\\fnil\\fcharset0\\cpg950 PMingLiU;}}"
                          "\\f1 \\'c1\\'63\\'c5\\'e9\\f0 \\'bc\\'f2\\'cc\\'e5 {\\f2 Caf\\'e9 25\\'b0C} {\\f3 \\'c1\\'63}\\par}")
            << "繁體简体 Café 25°C 繁";
        // A font that names no character set, or the default one, reads in
        // the document's code page.
        QTest::newRow("rtf fonts without a character set")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil SimSun;}{\\f1\\fnil\\fcharset1 Default;}}"
                          "\\'b9\\'d8{\\f1 \\'d3\\'da}{\\f7 \\'ce\\'ef}\\par}")
            << "关于物";
        // \plain goes back to the default font, and a group's end to its
        // outer group's.
        QTest::newRow("rtf plain and groups restore the font")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}{\\f1\\froman\\fcharset0 Times;}}"
                          "\\f1 Caf\\'e9 \\plain \\'b9\\'d8{\\f1 \\'e9}\\'d3\\'da\\par}")
            << "Café 关é于";
        // List bullets in symbol fonts, as Word writes them before each
        // item, and signs the fonts draw; never the letters of their bytes.
        QTest::newRow("rtf wingdings list bullets")
            << "通知.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                          "{\\f10\\fbidi \\fnil\\fcharset2\\fprq2{\\*\\panose 05000000000000000000}Wingdings;}}"
                          "{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01\\u-3988 ?;}}}}\r\n"
                          "{\\listtext\\pard\\plain \\f10\\fs20 \\'6c\\tab}\\f0 \\'cf\\'ee\\'c4\\'bf\\par\r\n"
                          "{\\listtext\\pard\\plain \\f10 \\'a7\\tab}\\f0 A\\par\r\n"
                          "{\\f10 \\'6e\\'71\\'76\\'d8\\'fc\\'4a \\u-3988 ?l}\\par}")
            << "⚫\t项目\n▪\tA\n◼❑❖⮚✓☺ ⚫⚫";
        // LibreOffice writes its bullets as numbers of the symbol fonts'
        // own range, in a font that is not one.
        QTest::newRow("rtf list bullets as LibreOffice writes them")
            << "通知.rtf"
            << QByteArray("{\\rtf1\\ansi\\deff0\\adeflang1025{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
                          "{\\f1\\froman\\fprq2\\fcharset2 Symbol;}}\\uc1\\pard\\plain \\u36890\\'3f\\par "
                          "{\\listtext\\pard\\plain  \\u61589\\'3f\\tab}\\ilvl0\\ls1 \\li720{\\dbch\\af5\\loch\\f5 \\u31532\\'3f\\u19968\\'3f}\\par}")
            << "通\n •\t第一";
        QTest::newRow("rtf symbol bullet under 936")
            << "通知.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}{\\f1\\fnil\\fcharset2 Symbol;}}"
                          "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\f0 \\'cf\\'ee\\'c4\\'bf "
                          "{\\f1 \\'b1}2{\\f1 \\'b0 m}\\par}")
            << "•\t项目 ±2° μ";
        QTest::newRow("rtf hyphens and blanks")
            << "函.rtf" << QByteArray("{\\rtf1\\ansi 0571\\_8888\\_6666 a\\~b hy\\-phen}") << "0571\u20118888\u20116666 a b hyphen";
        // Footnotes, field instructions, index and contents entries, which
        // a plain-text save leaves out, though writers do not star them; a
        // field's result stays.
        QTest::newRow("rtf footnotes, fields and entries")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'b7\\'d6\\'bb\\'fa 8\\'a1\\'a3{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} "
                          "\\'bd\\'c5\\'d7\\'a2\\'a3\\'ba\\'d2\\'d4\\'ba\\'cf\\'cd\\'ac\\'ce\\'aa\\'d7\\'bc}\\'bc\\'cc\\'d0\\'f8\\'d4\\'c4"
                          "\\'b6\\'c1\\par \\'b5\\'da{\\field{\\fldinst PAGE}{\\fldrslt 7}}\\'d2\\'b3\\par "
                          "\\'cb\\'f7\\'d2\\'fd{\\xe{\\v \\'cb\\'f7\\'d2\\'fd\\'b4\\'ca}}{\\tc \\'c4\\'bf\\'c2\\'bc\\'cf\\'ee}"
                          "{\\tcn X}\\'bd\\'e1\\'ca\\'f8\\par}")
            << "分机 8。继续阅读\n第7页\n索引结束";
        // A hidden group nested deeper than any word processor nests hides
        // its own text only.
        QTest::newRow("rtf hidden group nested deep")
            << "函.rtf"
            << "{\\rtf1\\ansi" + QByteArray(1001, '{') + "\\pict hidden}visible?" + QByteArray(1000, '}') + "end}"
            << "visible?end";
        // WordPad ends its files with a NUL after the document's group;
        // nothing after that group is read.
        QTest::newRow("rtf as WordPad ends it")
            << "通知.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
                          "\\viewkind4\\uc1 \\pard\\f0\\fs22\\lang2052\\'cd\\'a3\\'b5\\'e7\\'cd\\'a8\\'d6\\'aa\\par\r\n}\r\n")
                   + QByteArray(1, '\0')
            << "停电通知";
        QTest::newRow("rtf text after the document")
            << "函.rtf" << QByteArray("{\\rtf1\\ansi Dear tenant\\par}\r\nWritten after{\\b it}\x1a\\par") << "Dear tenant";
        // Writers escape only bytes of 128 and over, so a double-byte
        // character's second byte may be a letter or a sign as it is, also
        // after an unescaped first byte, and line ends may come between
        // them. A control word or a brace between them parts them: the
        // first byte alone is no character. GB18030 writes some characters
        // in four bytes, two of them digits; a digit after a first byte
        // that no character follows is a digit.
        QTest::newRow("rtf second bytes as letters")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}{\\f1\\fnil\\fcharset136 MingLiU;}"
                          "{\\f2\\fnil\\fcharset128 MS Mincho;}{\\f3\\fnil\\fcharset0\\cpg54936 GB18030;}}\\'9aW{\\f1 \\'a5\r\nH}"
                          "{\\f2 \\'83e\\'83X\\'83g}{\\f3 \\'953\\'826} \\'9a\\'57 \\'9a{}W \\'9a\r\nW \\'9a\\par W"
                          "{\\f3  X\\'953xY Z\\'953}}")
            << "歐以テスト𠓬 歐 W 歐 \nW X3xY Z3";
        // Unescaped, a double-byte character's second byte may be a brace
        // or a backslash, which then belongs to it; escaped first bytes
        // take none.
        QTest::newRow("rtf raw second bytes") << "函.rtf" << QByteArray("{\\rtf1\\ansi\\ansicpg936 \xc5\x5f\xd5\x66}") << "臺說";
        QTest::newRow("rtf raw second bytes, shift-jis braces and backslashes")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil\\fcharset128 MS Mincho;}}\\f0 "
                          "\x83}\x83\x93\x83V\x83\x87\x83\x93 OK \x83\\\x83t\x83g OK\\par}")
            << "マンション OK ソフト OK";
        QTest::newRow("rtf raw second bytes, big5 and gbk")
            << "函.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg950 \xb3\\\xa5i \xa6{\xa5\\ {\\ansicpg936 \x82}} A{\\'83}B\\'a6{C}}")
            << "許可 州功 倉 ABC";
        QTest::newRow("gbk text") << "通知.txt" << QByteArray("\xb9\xd8\xd3\xda\xce\xef\xd2\xb5 GBK test\n\xb5\xda\xb6\xfe\xd0\xd0")
                                  << "关于物业 GBK test\n第二行";
        QTest::newRow("binary") << "合同.doc" << binaryBytes(70000) << "";
        QTest::newRow("neither utf-8 nor gbk") << "乱码.txt" << QByteArray("\x80\x80\xff text") << "";
        QTest::newRow("several megabytes") << "图纸.doc" << binaryBytes(5 * 1024 * 1024 + 3) << "";
    }
    void roundTripAndShow()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString source = dir.filePath(name);
        put(source, bytes);
        DocumentFrame frame;
        frame.OpenDocument(source);
        QCOMPARE(frame.documentName(), name);
        QCOMPARE(frame.infoText(), QStringLiteral("文档：%1    大小：%2 字节").arg(name).arg(bytes.size()));
        if (!shown.isEmpty())
            QCOMPARE(frame.shownText(), shown);
        else if (!bytes.isEmpty())
            QVERIFY(frame.shownText().contains(QStringLiteral("不能在这里显示")));
        QCOMPARE(cutNotice(frame), QString());
        const QString target = dir.filePath(QStringLiteral("导出.doc"));
        put(target, "an older file");
        frame.SaveDocument(target);
        QCOMPARE(bytesOf(target), bytes);
        // No temporary file is left beside the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // The desktop's word processor edits the frame's own copy: saving takes
    // the edit, the file the frame was opened from stays as it was, and
    // closing drops the edit.
    void editingGoesThroughTheFramesCopy()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("原件.txt"));
        put(source, "first draft");
        DocumentFrame frame;
        frame.OpenDocument(source);
        QList<QUrl> handed;
        setOpenUrlHook([&](const QUrl &url) {
            handed << url;
            return true;
        });
        QTest::mouseClick(frame.findChild<QWidget *>(QStringLiteral("documentEdit")), Qt::LeftButton);
        QCOMPARE(handed.size(), 1);
        QVERIFY(handed[0].isLocalFile());
        const QString copy = handed[0].toLocalFile();
        QVERIFY(copy != source);
        put(copy, "second draft");
        frame.refresh();
        QCOMPARE(frame.shownText(), QStringLiteral("second draft"));
        const QString saved = dir.filePath(QStringLiteral("saved.txt"));
        frame.SaveDocument(saved);
        QCOMPARE(bytesOf(saved), QByteArray("second draft"));
        QCOMPARE(bytesOf(source), QByteArray("first draft"));
        frame.CloseDocument();
        QVERIFY(!frame.hasDocument());
        QVERIFY(!QFile::exists(copy));
        QVERIFY_THROWS_EXCEPTION(DocumentError, frame.SaveDocument(dir.filePath(QStringLiteral("none.txt"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.txt"))));
    }

    // Where the desktop does not open the document, the user learns why and
    // where the frame's copy is, to open it by hand. The working copy goes
    // to the desktop's opener, which finds out only as it runs, and says by
    // its exit code, whether a program takes it (3: none does) and whether
    // the program it started ended in failure.
    void noProgramToOpenTheDocument_data()
    {
        QTest::addColumn<std::optional<int>>("opener"); // its exit code; none: no opener
        QTest::addColumn<QString>("told");              // the box, %1 the copy; empty: none
        const QString none = QStringLiteral("没有找到能打开此文档的程序。文档的工作副本在：\n%1\n请用文字处理程序手动打开它。");
        QTest::newRow("a program opens it") << std::optional<int>(0) << QString();
        QTest::newRow("the opener finds no program") << std::optional<int>(3) << none;
        QTest::newRow("no opener") << std::optional<int>() << none;
        QTest::newRow("the program fails")
            << std::optional<int>(4)
            << QStringLiteral("无法打开此文档，或打开它的程序出错退出。文档的工作副本在：\n%1\n请用文字处理程序手动打开它。");
    }
    void noProgramToOpenTheDocument()
    {
        QFETCH(std::optional<int>, opener);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("合同.doc"));
        put(source, "contract");
        DocumentFrame frame;
        frame.OpenDocument(source);
        QList<MsgBoxCall> boxes;
        setMsgBoxHook([&](const MsgBoxCall &call) {
            boxes << call;
            return int(vbOK);
        });
        const testsupport::StandInOpener desktop(opener);
        QTest::mouseClick(frame.findChild<QWidget *>(QStringLiteral("documentEdit")), Qt::LeftButton);
        QTRY_COMPARE(openersRunning(), 0);
        if (opener)
            QCOMPARE(desktop.handed(), frame.documentFile());
        if (told.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, told.arg(QDir::toNativeSeparators(frame.documentFile())));
            QCOMPARE(boxes[0].icon(), int(vbExclamation));
        }
    }

    // A plain text written on one line shows at once: whole, in lines the
    // view lays out without delay.
    void oneLongLineShowsWhole()
    {
        QString text;
        while (text.toUtf8().size() < 250 * 1024)
            text += QStringLiteral("物业管理处通知 notice 𠮷 ");
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("一行.txt"));
        put(source, text.toUtf8());
        DocumentFrame frame;
        frame.resize(600, 400);
        frame.show();
        frame.OpenDocument(source);
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QString shown = frame.shownText();
        QVERIFY(shown.startsWith(text.left(100)));
        QCOMPARE(QString(shown).remove(u'\n'), text);
        qsizetype longest = 0;
        for (const QStringView l : QStringView(shown).split(u'\n'))
            longest = qMax(longest, l.size());
        QVERIFY2(longest <= 4096, qPrintable(QString::number(longest)));
        // No character is cut in two.
        QVERIFY(shown.toUtf8().contains("𠮷"));
        QCOMPARE(shown.count(QStringLiteral("𠮷")), text.count(QStringLiteral("𠮷")));
        QCOMPARE(cutNotice(frame), QString());
    }

    // Only the start of a long text shows, and the character the cut falls
    // in is left out whole rather than making the text look binary.
    void longTextCutInACharacter_data()
    {
        QTest::addColumn<QByteArray>("lead");
        QTest::addColumn<QByteArray>("unit"); // one character's bytes
        QTest::newRow("utf-8") << QByteArray("ab") << QByteArray("\xe5\x85\xb3");
        QTest::newRow("gbk") << QByteArray("a") << QByteArray("\xb9\xd8");
    }
    void longTextCutInACharacter()
    {
        QFETCH(QByteArray, lead);
        QFETCH(QByteArray, unit);
        const qsizetype shownBytes = 256 * 1024;
        const qsizetype whole = (shownBytes - lead.size()) / unit.size();
        QVERIFY((shownBytes - lead.size()) % unit.size() != 0);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("长.txt"));
        put(source, lead + unit.repeated(whole + 100));
        DocumentFrame frame;
        frame.OpenDocument(source);
        QCOMPARE(QString(frame.shownText()).remove(u'\n'), QString::fromLatin1(lead) + QStringLiteral("关").repeated(whole));
        QCOMPARE(cutNotice(frame), kCutNotice);
    }

    // An RTF file shows as much text as a plain one, however much of the
    // file holds none, and the cut leaves the character it falls in out.
    void rtfTextCutInACharacter_data()
    {
        QTest::addColumn<QByteArray>("lead"); // up to the text "ab"
        QTest::addColumn<QByteArray>("unit"); // "关"
        QTest::newRow("numbers after a picture") << "{\\rtf1\\ansi\\uc1" + rtfLogo() + "ab" << QByteArray("\\u20851?");
        QTest::newRow("code page") << QByteArray("{\\rtf1\\ansi\\ansicpg936 ab") << QByteArray("\\'b9\\'d8");
        // A long run of escapes is decoded in parts, one of which ends in
        // the middle of a character.
        QTest::newRow("code page, a character across parts")
            << QByteArray("{\\rtf1\\ansi\\ansicpg936 a\\'62") << QByteArray("\\'b9\\'d8");
        QTest::newRow("utf-8 after a picture") << "{\\rtf1\\ansi" + rtfLogo() + "ab" << QByteArray("\xe5\x85\xb3");
    }
    void rtfTextCutInACharacter()
    {
        QFETCH(QByteArray, lead);
        QFETCH(QByteArray, unit);
        // "ab" and as many whole three-byte characters as 256 KiB of UTF-8 hold.
        const qsizetype whole = (256 * 1024 - 2) / 3;
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("长.rtf"));
        put(source, lead + unit.repeated(whole + 100) + "}");
        DocumentFrame frame;
        frame.OpenDocument(source);
        QCOMPARE(QString(frame.shownText()).remove(u'\n'), QStringLiteral("ab") + QStringLiteral("关").repeated(whole));
        QCOMPARE(cutNotice(frame), kCutNotice);
        // As much text as shows, and nothing after it: nothing is left out.
        put(source, lead + unit.repeated(whole) + "\\par}");
        frame.OpenDocument(source);
        QCOMPARE(QString(frame.shownText()).remove(u'\n'), QStringLiteral("ab") + QStringLiteral("关").repeated(whole));
        QCOMPARE(cutNotice(frame), QString());
    }

    // The text does not depend on where the pieces the file is read in end:
    // each body shows the same read alone and after a hidden group sized so
    // that a piece ends before each of its bytes in turn.
    void rtfTextSameWherePiecesEnd_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        const QByteArray chinese("{\\rtf1\\ansi\\ansicpg936 ");
        const QByteArray western("{\\rtf1\\ansi ");
        QTest::newRow("escapes") << chinese << QByteArray("\\'b9\\'d8\\'d3\\'da") << "关于";
        QTest::newRow("halves of a character") << western << QByteArray("\\uc1\\u-10174?\\u-8265?") << "𠮷";
        QTest::newRow("stand-ins") << chinese << QByteArray("\\uc2\\u20851\\'b9\\'d8\\u20110\\'d3\\'da") << "关于";
        QTest::newRow("a table and a dash")
            << western << QByteArray("\\trowd\\cellx1000\\cellx2000 A\\cell B\\cell\\row\\endash C") << "A\tB\n–C";
        QTest::newRow("binary data") << western << QByteArray("X{\\pict\\bin5 }{\\\0}}Y", 20) << "XY";
        QTest::newRow("raw utf-8") << chinese << QByteArray("a\xf0\xa0\xae\xb7\xe5\x85\xb3z") << "a𠮷关z";
        QTest::newRow("raw gbk") << chinese << QByteArray("a\xb9\xd8\xd3\xda z\xb9\xd8") << "a关于 z关";
        // A stray first byte makes the text's own bytes no UTF-8: they
        // read in the code page, the character after it whole.
        QTest::newRow("a stray first byte") << western << QByteArray("a\xe5\xe5\x85\xb3z") << "aåå…³z";
        QTest::newRow("second bytes as letters") << chinese << QByteArray("\\'9aW\xc5\x5f\\'b9\\'d8") << "歐臺关";
        QTest::newRow("a raw second byte a brace") << chinese << QByteArray("a\x82}b") << "a倉b";
        QTest::newRow("a gb18030 digit alone") << chinese << QByteArray("\\ansicpg54936 X\\'953xY") << "X3xY";
        QTest::newRow("text after the document") << western << QByteArray("A}\r\n\0B{\\par}", 12) << "A";
    }
    void rtfTextSameWherePiecesEnd()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        const qsizetype piece = 256 * 1024;
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("函.rtf"));
        DocumentFrame frame;
        put(source, head + body + "}");
        frame.OpenDocument(source);
        QCOMPARE(frame.shownText(), shown);
        for (qsizetype at = 0; at <= body.size(); ++at) {
            // "{\pict " and "}" around the digits.
            const QByteArray picture = "{\\pict " + QByteArray(piece - at - head.size() - 8, '0') + "}";
            put(source, head + picture + body + "}");
            frame.OpenDocument(source);
            QVERIFY2(frame.shownText() == shown,
                     qPrintable(QStringLiteral("a piece ends before byte %1: %2").arg(at).arg(frame.shownText())));
        }
    }

    // The boxes and marks of forms in the Wingdings fonts, written as a
    // letter or an escaped byte in the font, and as LibreOffice writes them
    // (a number of the symbol fonts' range in the font): each shows as its
    // sign, and the view's fonts draw it, as they draw the sign of every
    // byte of these fonts.
    void checkBoxSigns_data()
    {
        QTest::addColumn<QByteArray>("font");
        QTest::addColumn<QByteArray>("sign"); // as written
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("shown");
        const QByteArray w("Wingdings"), w2("Wingdings 2"), w3("Wingdings 3");
        QTest::newRow("2 R") << w2 << QByteArray("R") << 0x52 << "☑";
        QTest::newRow("2 T") << w2 << QByteArray("T") << 0x54 << "☒";
        QTest::newRow("2 S") << w2 << QByteArray("S") << 0x53 << "⮽";
        QTest::newRow("2 pound") << w2 << QByteArray("\\'a3") << 0xa3 << "□";
        QTest::newRow("2 P") << w2 << QByteArray("P") << 0x50 << "✓";
        QTest::newRow("2 O") << w2 << QByteArray("O") << 0x4f << "✗";
        QTest::newRow("fe") << w << QByteArray("\\'fe") << 0xfe << "☑";
        QTest::newRow("fd") << w << QByteArray("\\'fd") << 0xfd << "☒";
        QTest::newRow("a8") << w << QByteArray("\\'a8") << 0xa8 << "◻";
        QTest::newRow("o") << w << QByteArray("o") << 0x6f << "□";
        QTest::newRow("x") << w << QByteArray("x") << 0x78 << "⌧";
        QTest::newRow("fc") << w << QByteArray("\\'fc") << 0xfc << "✓";
        QTest::newRow("fb") << w << QByteArray("\\'fb") << 0xfb << "✗";
        QTest::newRow("3 p") << w3 << QByteArray("p") << 0x70 << "▲";
        // Every byte of each font, escaped: one sign each.
        QByteArray every;
        for (int b = 0x21; b <= 0xff; ++b)
            every += "\\'" + QByteArray::number(b, 16);
        for (const QByteArray &font : {w, w2, w3})
            QTest::addRow("every byte of %s", font.constData()) << font << every << 0 << QString();
    }
    void checkBoxSigns()
    {
        QFETCH(QByteArray, font);
        QFETCH(QByteArray, sign);
        QFETCH(int, byte);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("表.rtf"));
        const QByteArray numbered =
            byte ? "{\\hich\\af8\\loch\\f8\\dbch \\u" + QByteArray::number(0xF000 + byte) + "\\'3f}" : QByteArray();
        put(source, "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}{\\f8\\fnil\\fcharset2 " + font +
                        ";}}\\'ca\\'c7{\\f8 " + sign + "}\\'b7\\'f1" + numbered + "\\par}");
        DocumentFrame frame;
        frame.OpenDocument(source);
        QString signs = frame.shownText();
        if (byte) {
            QCOMPARE(signs, QStringLiteral("是%1否%1").arg(shown));
            signs = shown;
        } else {
            QVERIFY(signs.startsWith(u'是') && signs.endsWith(u'否'));
            signs = signs.mid(1, signs.size() - 2);
            QCOMPARE(signs.toUcs4().size(), sign.count("\\'"));
        }
        // The fonts the set-up installs draw every sign.
        const auto *view = frame.findChild<QPlainTextEdit *>(QStringLiteral("documentText"));
        QVERIFY(view);
        QTextLayout layout(signs, view->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun &run : runs) {
            for (const quint32 glyph : run.glyphIndexes())
                QVERIFY2(glyph != 0, qPrintable(QStringLiteral("no font draws a sign of %1").arg(signs)));
        }
    }

    // A character Word inserts from a symbol font is a SYMBOL field whose
    // result is empty: the view shows the character its instruction names.
    // A result with text shows alone, and other fields as their results.
    void symbolFields_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wingdings 2, 80") << QByteArray("{\\field{\\*\\fldinst SYMBOL 80 \\\\f \"Wingdings 2\" \\\\s 11}{\\fldrslt\\f157\\fs22}}")
                                         << "✓";
        QTest::newRow("wingdings 2, 82, as Word writes it")
            << QByteArray("{\\field\\flddirty{\\*\\fldinst {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid1  SYMBOL 82 \\\\f \"Wingdings 2\" \\\\s 11}}"
                          "{\\fldrslt {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\f157\\fs22\\insrsid1}}}")
            << "☑";
        QTest::newRow("wingdings 2, 0xA3") << QByteArray("{\\field{\\*\\fldinst SYMBOL 0xA3 \\\\f \"Wingdings 2\"}{\\fldrslt }}") << "□";
        QTest::newRow("wingdings, a result of a font change")
            << QByteArray("{\\field{\\*\\fldinst SYMBOL 254 \\\\f Wingdings \\\\h}{\\fldrslt\\f2 }}") << "☑";
        QTest::newRow("symbol, no result") << QByteArray("{\\field{\\*\\fldinst SYMBOL 0x6D \\\\f Symbol}}") << "μ";
        QTest::newRow("symbol with its result") << QByteArray("{\\field{\\*\\fldinst SYMBOL 176 \\\\f \"Symbol\"}{\\fldrslt\\f1 \\'b0}}")
                                                << "°";
        QTest::newRow("the field's own font") << QByteArray("{\\f2 {\\field{\\*\\fldinst SYMBOL 252}{\\fldrslt }}}") << "✓";
        QTest::newRow("the code page of the field's font") << QByteArray("{\\field{\\*\\fldinst SYMBOL 47576}{\\fldrslt }}") << "关";
        QTest::newRow("unicode") << QByteArray("{\\field{\\*\\fldinst SYMBOL 0x2611 \\\\f \"Segoe UI Symbol\" \\\\u}{\\fldrslt }}") << "☑";
        QTest::newRow("shift-jis") << QByteArray("{\\field{\\*\\fldinst SYMBOL 33637 \\\\j}{\\fldrslt }}") << "テ";
        QTest::newRow("not a symbol") << QByteArray("{\\field{\\*\\fldinst PAGE}{\\fldrslt }}") << "";
    }
    void symbolFields()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("表.rtf"));
        put(source, "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}{\\f1\\froman\\fcharset2 Symbol;}"
                    "{\\f2\\fnil\\fcharset2 Wingdings;}{\\f157\\fbidi\\fnil\\fcharset2\\fprq2 Wingdings 2;}}\\'ca\\'c7"
                        + field + "\\'b7\\'f1\\par}");
        DocumentFrame frame;
        frame.OpenDocument(source);
        QCOMPARE(frame.shownText(), QStringLiteral("是%1否").arg(shown));
    }

    // The text does not depend on where the parts that a run of bytes is
    // decoded in end (64 KiB): a run in a code page ends with a part and a
    // character unfinished; a GB18030 character is cut after a wrong byte;
    // a wrong byte follows the UTF-8 that fills the view.
    void rtfTextSameWherePartsEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cut");
        const qsizetype part = 64 * 1024;
        const QString ni = QStringLiteral("你");
        for (const qsizetype pairs : {part / 2 - 2, part / 2 - 1, part / 2}) {
            QTest::addRow("leftover byte, %lld pairs", qlonglong(pairs))
                << "{\\rtf1\\ansi\\ansicpg936 \\'41" + QByteArray("\\'c4\\'e3").repeated(pairs) + "\\'c4,\\'e3}"
                << "A" + ni.repeated(pairs) + "," << false;
            QTest::addRow("gb18030, %lld pairs", qlonglong(pairs))
                << "{\\rtf1\\ansi\\ansicpg54936 " + QByteArray("\\'c4\\'e3").repeated(pairs) + "\\'41\\'c2\\'38\\'c2\\'c2 x}"
                << ni.repeated(pairs) + "A\uFFFD8侣 x" << false;
        }
        const QByteArray wu("\xe7\x89\xa9");
        QTest::newRow("a wrong byte after the shown text")
            << "{\\rtf1\\ansi " + wu.repeated(100000) + "\xff" + wu.repeated(20000) + "}"
            << QStringLiteral("物").repeated(256 * 1024 / 3) << true;
        // Once the text is full, what follows decides nothing: neither a
        // wrong byte right after it nor a NUL among the bytes read on.
        QTest::newRow("a wrong byte right after a full text")
            << "{\\rtf1\\ansi " + QByteArray("\xc3\xa9").repeated(128 * 1024) + "\xff}" << QStringLiteral("é").repeated(128 * 1024)
            << true;
        QTest::newRow("a NUL after the shown text")
            << "{\\rtf1\\ansi " + QByteArray("\xe4\xb8\xad").repeated(256 * 1024 / 3 + 1) + QByteArray(1, '\0') + "}"
            << QStringLiteral("中").repeated(256 * 1024 / 3) << true;
    }
    void rtfTextSameWherePartsEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("函.rtf"));
        put(source, bytes);
        DocumentFrame frame;
        frame.OpenDocument(source);
        QCOMPARE(QString(frame.shownText()).remove(u'\n'), shown);
        QCOMPARE(cutNotice(frame), cut ? kCutNotice : QString());
    }

    // A run that ends abnormally leaves its working copies behind; the next
    // start removes them, and never those of a run that still runs.
    void foldersOfEndedRunsGoAtTheNextStart()
    {
        const QString mine = privateTempFolder();
        QVERIFY(!mine.isEmpty());
        DocumentFrame frame;
        frame.NewDocument();
        QVERIFY(frame.documentFile().startsWith(mine + u'/'));

        QProcess crashed;
        const Run ended = startRun(crashed, "crash");
        QVERIFY(crashed.waitForFinished(30000));
        QCOMPARE(crashed.exitCode(), 3);
        QVERIFY(QFileInfo::exists(ended.copy));
        QVERIFY(ended.copy.startsWith(ended.folder + u'/'));

        QProcess running;
        const Run live = startRun(running, "wait");
        QVERIFY(QFileInfo::exists(live.copy));

        QProcess next;
        startRun(next, "start");
        QVERIFY(next.waitForFinished(30000));
        QCOMPARE(next.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(ended.folder));
        QVERIFY(QFileInfo::exists(live.copy));
        QVERIFY(QFileInfo::exists(frame.documentFile()));

        // A run that ends normally takes its folder with it.
        running.closeWriteChannel();
        QVERIFY(running.waitForFinished(30000));
        QCOMPARE(running.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(live.folder));
    }

    void newDocumentIsAnEmptyRtfFile()
    {
        QTemporaryDir dir;
        DocumentFrame frame;
        frame.NewDocument();
        QVERIFY(frame.hasDocument());
        QCOMPARE(frame.shownText(), QString());
        const QString target = dir.filePath(QStringLiteral("temp.doc"));
        frame.SaveDocument(target);
        QVERIFY(bytesOf(target).startsWith("{\\rtf1"));
    }

    void fileThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("gone") << "gone.doc" << "找不到文件：%1";
        QTest::newRow("a folder") << "folder" << "%1 是文件夹，不是文件。";
        QTest::newRow("no rights") << "/proc/self/mem" << "无法读取文件 %1";
    }
    void fileThatCannotBeRead()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        put(dir.filePath(QStringLiteral("kept.txt")), "kept");
        const QString full = QDir(dir.path()).filePath(path);
        DocumentFrame frame;
        frame.OpenDocument(dir.filePath(QStringLiteral("kept.txt")));
        try {
            frame.OpenDocument(full);
            QFAIL("the file was taken");
        } catch (const DocumentError &e) {
            QVERIFY2(e.description().startsWith(message.arg(QDir::toNativeSeparators(full))), qPrintable(e.description()));
        }
        // The frame keeps the document it had.
        QCOMPARE(frame.documentName(), QStringLiteral("kept.txt"));
        QCOMPARE(bytesOf(frame.documentFile()), QByteArray("kept"));
    }

    void fileThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder") << "folder" << "%1 是文件夹，不能写成文件。";
        QTest::newRow("folder gone") << "gone/x.doc" << "无法写入文件 %1";
        QTest::newRow("no rights") << "/proc/version" << "无法写入文件 %1";
    }
    void fileThatCannotBeWritten()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString full = QDir(dir.path()).filePath(path);
        const QByteArray before = bytesOf(full);
        DocumentFrame frame;
        frame.NewDocument();
        try {
            frame.SaveDocument(full);
            QFAIL("the file was written");
        } catch (const DocumentError &e) {
            QVERIFY2(e.description().startsWith(message.arg(QDir::toNativeSeparators(full))), qPrintable(e.description()));
        }
        QCOMPARE(bytesOf(full), before);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kRunEnv))
        return playRun(qgetenv(kRunEnv));
    TstDocumentFrame test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_documentframe.moc"
