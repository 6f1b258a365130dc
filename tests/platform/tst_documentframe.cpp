#include "platform/desktop.h"
#include "platform/documentframe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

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

} // namespace

class TstDocumentFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { setOpenUrlHook({}); }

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
        QTest::newRow("binary") << "合同.doc" << binaryBytes(70000) << "";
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
        setOpenUrlHook([&](const QUrl &url) { handed << url; });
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

QTEST_MAIN(TstDocumentFrame)
#include "tst_documentframe.moc"
