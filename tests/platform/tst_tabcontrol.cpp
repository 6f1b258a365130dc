/*
 * Drives a TabControl through real mouse clicks on its tab bar and through its own setters, then
 * checks the current tab, the page on display and the Click signals sent. Each test builds a
 * fresh, shown control with makeTabs and attaches a QSignalSpy, from which clicks() takes the tab
 * index each signal carries. That index is the tab being left, not the one arrived at. Tabs count
 * from 0.
 */
#include "platform/tabcontrol.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <memory>

using platform::TabControl;

namespace {

// The control has to be on screen: isVisible() on a page is true only when its window is shown,
// and the clicks need a tab bar that has been laid out.
std::unique_ptr<TabControl> makeTabs(int count)
{
    auto tabs = std::make_unique<TabControl>();
    for (int i = 0; i < count; ++i)
        tabs->addTab(new QLabel(QStringLiteral("第%1页").arg(i)), QStringLiteral("页%1").arg(i));
    tabs->resize(500, 300);
    tabs->show();
    if (!QTest::qWaitForWindowExposed(tabs.get()))
        qWarning("tab control not exposed");
    return tabs;
}

// The tab must be a visible one, since the click goes to the centre of its rectangle in the bar.
void clickTab(TabControl &tabs, int index)
{
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(index).center());
}

QList<int> clicks(const QSignalSpy &spy)
{
    QList<int> left;
    for (const QList<QVariant> &args : spy)
        left << args[0].toInt();
    return left;
}

} // namespace

class TestTabControl : public QObject {
    Q_OBJECT
private slots:
    void clickCarriesTheTabLeft();
    void hidingTheCurrentTab_data();
    void hidingTheCurrentTab();
    void unselectableTabRefusesTheUser();
    void unselectingTheCurrentTabKeepsIt();
    void hiddenTabStaysHiddenWhenMadeSelectable();
};

void TestTabControl::clickCarriesTheTabLeft()
{
    auto tabs = makeTabs(3);
    QCOMPARE(tabs->Tabs(), 3);
    QCOMPARE(tabs->Tab(), 0);
    QSignalSpy spy(tabs.get(), &TabControl::Click);

    clickTab(*tabs, 2);
    QCOMPARE(tabs->Tab(), 2);
    QVERIFY(tabs->widget(2)->isVisible());

    tabs->setTab(1);
    tabs->setTab(1); // no change, no event

    QCOMPARE(tabs->Tab(), 1);
    // The click moves from 0 to 2 and reports 0; setTab(1) then moves from 2 and reports 2. The
    // repeated setTab(1) adds nothing.
    QCOMPARE(clicks(spy), (QList<int>{0, 2}));
}

void TestTabControl::hidingTheCurrentTab_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("alreadyHidden");
    QTest::addColumn<QList<int>>("unselectable");
    QTest::addColumn<int>("shown");
    QTest::newRow("tab 0 shows tab 1") << 0 << QList<int>{} << QList<int>{} << 1;
    QTest::newRow("skips a hidden tab") << 1 << QList<int>{2} << QList<int>{} << 3;
    QTest::newRow("next even if unselectable") << 0 << QList<int>{} << QList<int>{1, 2} << 1;
    // No tab follows 3, so the search turns back, passes over hidden tab 2 and stops at 1.
    QTest::newRow("last goes back") << 3 << QList<int>{2} << QList<int>{} << 1;
}

void TestTabControl::hidingTheCurrentTab()
{
    QFETCH(int, current);
    QFETCH(QList<int>, alreadyHidden);
    QFETCH(QList<int>, unselectable);
    QFETCH(int, shown);
    auto tabs = makeTabs(4);
    tabs->setTab(current);
    for (int i : alreadyHidden)
        tabs->setTabVisible(i, false);
    for (int i : unselectable)
        tabs->setTabSelectable(i, false);
    // The spy starts after the setup, so the signal from setTab(current) is not counted and the
    // hiding alone must give exactly one.
    QSignalSpy spy(tabs.get(), &TabControl::Click);

    tabs->setTabVisible(current, false);

    QCOMPARE(tabs->Tab(), shown);
    QCOMPARE(clicks(spy), QList<int>{current});
    QVERIFY(!tabs->TabVisible(current));
    QVERIFY(!tabs->tabBar()->isTabVisible(current));
    QVERIFY(tabs->widget(shown)->isVisible());
    QVERIFY(!tabs->widget(current)->isVisible());
}

void TestTabControl::unselectableTabRefusesTheUser()
{
    auto tabs = makeTabs(3);
    tabs->setTabSelectable(2, false);
    QSignalSpy spy(tabs.get(), &TabControl::Click);

    clickTab(*tabs, 2);
    QCOMPARE(tabs->Tab(), 0);
    QCOMPARE(spy.count(), 0);
    QVERIFY(tabs->TabVisible(2));
    // An unselectable tab keeps its place in the bar, unlike a hidden one.
    QVERIFY(tabs->tabBar()->tabRect(2).isValid());
    QVERIFY(!tabs->TabSelectable(2));
    QVERIFY(tabs->widget(2)->isEnabled()); // its fields are not greyed

    tabs->setTab(2); // the program still may
    QCOMPARE(tabs->Tab(), 2);
    QCOMPARE(clicks(spy), QList<int>{0});

    tabs->setTabSelectable(0, true);
    tabs->setTabSelectable(2, true);
    clickTab(*tabs, 1);
    QCOMPARE(tabs->Tab(), 1);
}

void TestTabControl::unselectingTheCurrentTabKeepsIt()
{
    // What a window in add or edit mode does: only its current tab stays
    // choosable, whichever order it switches them in.
    auto tabs = makeTabs(3);
    tabs->setTab(1);
    QSignalSpy spy(tabs.get(), &TabControl::Click);

    // When the loop reaches current tab 1, tab 2 is still selectable. QTabBar by itself would move
    // on to another enabled tab when its current one is disabled, so this order shows that the
    // control stays put.
    for (int i = 0; i < tabs->Tabs(); ++i)
        tabs->setTabSelectable(i, false);
    tabs->setTabSelectable(1, true);

    QCOMPARE(tabs->Tab(), 1);
    QVERIFY(tabs->widget(1)->isVisible());
    QCOMPARE(spy.count(), 0);
    clickTab(*tabs, 0);
    clickTab(*tabs, 2);
    QCOMPARE(tabs->Tab(), 1);
    QCOMPARE(spy.count(), 0);
}

void TestTabControl::hiddenTabStaysHiddenWhenMadeSelectable()
{
    auto tabs = makeTabs(3);
    tabs->setTabVisible(2, false);
    tabs->setTabSelectable(2, false);
    QSignalSpy spy(tabs.get(), &TabControl::Click);

    // Visibility and selectability are kept apart: changing one must leave the other as it was.
    tabs->setTabSelectable(2, true);

    QVERIFY(!tabs->TabVisible(2));
    QVERIFY(tabs->TabSelectable(2));
    QCOMPARE(tabs->Tab(), 0);
    QCOMPARE(spy.count(), 0);

    // Showing a tab again does not make it current.
    tabs->setTabVisible(2, true);
    QVERIFY(tabs->TabVisible(2));
    QCOMPARE(tabs->Tab(), 0);
}

QTEST_MAIN(TestTabControl)
#include "tst_tabcontrol.moc"
