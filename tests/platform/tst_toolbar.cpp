/*
 * Checks a toolbar in which buttons and separators share one run of positions that starts at 1.
 * Each test builds its own shown bar of eight positions, then reads the state through Buttons(i)
 * and clicks through buttonWidget(i). A QSignalSpy set up before the click catches the position
 * that ButtonClick carries.
 */
#include "platform/toolbar.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using platform::Toolbar;

namespace {

// The windows' usual layout: add, edit, delete | save, cancel | close.
std::unique_ptr<Toolbar> makeToolbar()
{
    auto bar = std::make_unique<Toolbar>();
    bar->addButton("添加", "添加记录");
    bar->addButton("修改", "修改记录");
    bar->addButton("删除", "删除记录");
    bar->addSeparator();
    bar->addButton("保存", "保存记录");
    bar->addButton("取消", "取消操作");
    bar->addSeparator();
    bar->addButton("关闭", "关闭窗口");
    bar->show();
    // The clicks and the visibility checks work on a bar that is on screen. A timeout only warns,
    // so the test goes on and its own checks decide.
    if (!QTest::qWaitForWindowExposed(bar.get()))
        qWarning("toolbar not exposed");
    return bar;
}

} // namespace

class TestToolbar : public QObject {
    Q_OBJECT
private slots:
    void separatorsCountAsPositions();
    void buttonClickCarriesTheIndex_data();
    void buttonClickCarriesTheIndex();
    void disabledButtonDoesNotClick();
    void hiddenButton();
};

void TestToolbar::separatorsCountAsPositions()
{
    auto bar = makeToolbar();
    QCOMPARE(bar->Count(), 8);
    QCOMPARE(bar->Buttons(5).Caption(), QStringLiteral("保存"));
    QCOMPARE(bar->Buttons(5).ToolTip(), QStringLiteral("保存记录"));
    QCOMPARE(bar->Buttons(8).Caption(), QStringLiteral("关闭"));
    QVERIFY(bar->Buttons(4).Caption().isEmpty());
    // Positions 4 and 7 are the separators: they count and read with an empty caption, but have no
    // widget to click.
    QVERIFY(!bar->buttonWidget(4));
    QVERIFY(!bar->buttonWidget(7));
    QCOMPARE(bar->buttonWidget(6)->text(), QStringLiteral("取消"));
    // Positions the bar does not have read as nothing.
    QVERIFY(!bar->Buttons(0).Enabled());
    QVERIFY(!bar->Buttons(9).Visible());
    QVERIFY(!bar->buttonWidget(9));
}

void TestToolbar::buttonClickCarriesTheIndex_data()
{
    QTest::addColumn<int>("index");
    // Buttons before, between and after the separators. An index that counted buttons alone would
    // report 4 for position 5 and 6 for position 8.
    for (int i : {1, 3, 5, 8})
        QTest::addRow("button %d", i) << i;
}

void TestToolbar::buttonClickCarriesTheIndex()
{
    QFETCH(int, index);
    auto bar = makeToolbar();
    QSignalSpy spy(bar.get(), &Toolbar::ButtonClick);

    QTest::mouseClick(bar->buttonWidget(index), Qt::LeftButton);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].toInt(), index);
}

void TestToolbar::disabledButtonDoesNotClick()
{
    auto bar = makeToolbar();
    QSignalSpy spy(bar.get(), &Toolbar::ButtonClick);

    bar->Buttons(2).setEnabled(false);
    QVERIFY(!bar->Buttons(2).Enabled());
    QVERIFY(!bar->buttonWidget(2)->isEnabled());
    QTest::mouseClick(bar->buttonWidget(2), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);

    // The same spy goes on listening, so a count of 1 below also shows that the click on the
    // disabled button never arrived late.
    bar->Buttons(2).setEnabled(true);
    QTest::mouseClick(bar->buttonWidget(2), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].toInt(), 2);
}

void TestToolbar::hiddenButton()
{
    auto bar = makeToolbar();
    QVERIFY(bar->Buttons(3).Visible());

    bar->Buttons(3).setVisible(false);

    QVERIFY(!bar->Buttons(3).Visible());
    QTRY_VERIFY(!bar->buttonWidget(3)->isVisible()); // at the bar's next layout
    QCOMPARE(bar->Count(), 8); // the positions after it keep their numbers
    QCOMPARE(bar->Buttons(5).Caption(), QStringLiteral("保存"));
}

QTEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
