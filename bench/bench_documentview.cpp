// How long the document view takes to show an RTF file made to keep its
// reader busy, and the process's peak memory: the file is copied into a
// document frame and its text read as the view reads it.
//
//   bench_documentview [megabytes] [kind]   (default 10 and every kind)
//
// The kinds:
//   codepages  the document's code page named again and again (\ansicpg1)
//   fonts      empty groups, each in a font of its own
//   nesting    groups nested as deep as the file goes, each in a font
//              other than its outer group's
//   picture    a picture in hexadecimal digits, then the text
//   retry      a picture, then text in bytes that are not UTF-8, so the
//              file is read twice
//   pairs      first bytes of double-byte characters, each followed by a
//              letter that could be its second byte but with which the
//              code page has no character, until the view is full
//   leads      unescaped GB18030 first bytes, each followed by a control
//              character that no character goes on with
//   digits     GB18030 characters of four bytes, two of them digits as
//              they are, each a control character that does not show
//   fields     SYMBOL fields with empty results whose instructions name
//              no character, each read and parsed in vain
//
// Prints plain "name: value" lines; ends with a failure when a kind takes
// more than 100 ms a megabyte (1 s for 10 MB) or shows the wrong text.

#include "benchsupport.h"
#include "platform/documentframe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kMsPerMegabyte = 100;

// The file of the kind, about `size` bytes, and the text it shows.
std::pair<QByteArray, QString> rtfOf(const QByteArray &kind, qsizetype size)
{
    const QByteArray head =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}{\\f1\\froman\\fcharset0 Times;}}";
    const auto filled = [&](const QByteArray &unit) { return unit.repeated(qMax<qsizetype>(1, size / unit.size())); };
    if (kind == "codepages")
        return {head + filled("\\ansicpg1 ") + "\\ansicpg936 \\'b9\\'d8}", QStringLiteral("关")};
    if (kind == "fonts")
        return {head + filled("{\\f1 }{\\f0 }") + "\\'b9\\'d8}", QStringLiteral("关")};
    if (kind == "nesting") {
        const qsizetype pairs = qMax<qsizetype>(1, size / 10);
        return {head + "\\f1 " + QByteArray("{\\f0 {\\f1 ").repeated(pairs) + "{\\f0 \\'b9\\'d8" + QByteArray(2 * pairs + 1, '}')
                    + "\\'e9}",
                QStringLiteral("关é")};
    }
    if (kind == "picture")
        return {head + "{\\pict\\pngblip " + filled("89504e470d0a1a0a") + "}\\'b9\\'d8}", QStringLiteral("关")};
    if (kind == "retry")
        return {head + "{\\pict\\pngblip " + filled("89504e470d0a1a0a") + "}\xb9\xd8}", QStringLiteral("关")};
    if (kind == "pairs")
        return {"{\\rtf1\\ansi\\ansicpg949 " + filled("\\'81@") + "}", QStringLiteral("@").repeated(256 * 1024)};
    if (kind == "leads")
        return {"{\\rtf1\\ansi\\ansicpg54936 " + filled("\x81\x01") + "\\'b9\\'d8}", QStringLiteral("关")};
    if (kind == "digits")
        return {"{\\rtf1\\ansi\\ansicpg54936 " + filled("\\'810\\'810") + "\\'b9\\'d8}", QStringLiteral("关")};
    if (kind == "fields")
        return {head + filled("{\\field{\\*\\fldinst SYMBOL 0xZZ \\\\f \"Wingdings 2\" \\\\s 11}{\\fldrslt }}") + "\\'b9\\'d8}",
                QStringLiteral("关")};
    bench::fail(QStringLiteral("no such kind: %1").arg(QString::fromLatin1(kind)));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 10;
    const QList<QByteArray> kinds = argc > 2 ? QList<QByteArray>{argv[2]}
                                             : QList<QByteArray>{"codepages", "fonts", "nesting", "picture", "retry", "pairs", "leads", "digits", "fields"};
    QTemporaryDir dir;
    platform::DocumentFrame frame;
    for (const QByteArray &kind : kinds) {
        const auto [bytes, shown] = rtfOf(kind, qsizetype(megabytes * 1024 * 1024));
        const QString file = dir.filePath(QString::fromLatin1(kind) + QStringLiteral(".rtf"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            bench::fail(QStringLiteral("cannot write %1").arg(file));
        out.close();
        QElapsedTimer clock;
        clock.start();
        frame.OpenDocument(file);
        const qint64 ms = clock.elapsed();
        std::printf("%s, %.1f MB: %lld ms, peak memory %ld MB\n", kind.constData(), double(bytes.size()) / (1024 * 1024),
                    static_cast<long long>(ms), bench::peakKilobytes() / 1024);
        std::fflush(stdout);
        // The view breaks long lines.
        const QString text = QString(frame.shownText()).remove(u'\n');
        if (text != shown)
            bench::fail(QStringLiteral("%1 shows \"%2\", not \"%3\"").arg(QString::fromLatin1(kind), text.left(100), shown.left(100)));
        if (ms > kMsPerMegabyte * qMax(1.0, megabytes))
            bench::fail(QStringLiteral("%1 took %2 ms, over %3 ms a megabyte")
                            .arg(QString::fromLatin1(kind))
                            .arg(ms)
                            .arg(kMsPerMegabyte));
    }
    return 0;
}
