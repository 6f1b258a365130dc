#include "platform/twips.h"

#include <QTest>

using namespace platform;

// Controls laid out side by side in twips stay side by side in pixels:
// neither a rounded pixel of overlap nor of gap between them.
class TstTwips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void neighboursAbut_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("nextWidth");
        QTest::newRow("month box and its arrows") << 2560 << 400 << 255;
        QTest::newRow("year box and its arrows") << 1450 << 600 << 255;
        QTest::newRow("odd twips") << 7 << 23 << 23;
        QTest::newRow("from the edge") << 0 << 1290 << 1290;
    }
    void neighboursAbut()
    {
        QFETCH(int, left);
        QFETCH(int, width);
        QFETCH(int, nextWidth);
        const QRect a = twipsRect(left, 100, width, 315);
        const QRect b = twipsRect(left + width, 100, nextWidth, 315);
        QCOMPARE(a.right() + 1, b.left());
        QVERIFY(!a.intersects(b));
        // Each keeps its size to within the rounded pixel.
        QVERIFY(qAbs(a.width() - twipsToPixelsX(width)) <= 1);
        QVERIFY(qAbs(b.width() - twipsToPixelsX(nextWidth)) <= 1);
        QCOMPARE(a.topLeft(), QPoint(twipsToPixelsX(left), twipsToPixelsY(100)));
    }
};

QTEST_MAIN(TstTwips)
#include "tst_twips.moc"
