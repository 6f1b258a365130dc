/*
 * Runs a table of texts through platform::gbkByteLength and compares the byte counts: one for an
 * ASCII character, two for a Chinese or full-width one, with blanks counted like other characters.
 */
#include "platform/gbk.h"

#include <QTest>

class TstGbk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void length_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("ascii") << QStringLiteral("A-12 b'") << 7;
        QTest::newRow("chinese counts two") << QStringLiteral("大楼") << 4;
        QTest::newRow("mixed") << QStringLiteral("大楼ab") << 6;
        QTest::newRow("full-width colon") << QStringLiteral("：") << 2;
        QTest::newRow("latin-1 letter") << QStringLiteral("é") << 2;
        // One character that QString holds as a surrogate pair, two QChars, and that counts four
        // bytes.
        QTest::newRow("beyond the BMP") << QString::fromUtf8("\xF0\xA0\x80\x80") << 4;
        QTest::newRow("blanks count") << QStringLiteral(" 大 ") << 4;
    }
    void length()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(platform::gbkByteLength(text), bytes);
    }
};

QTEST_GUILESS_MAIN(TstGbk)
#include "tst_gbk.moc"
