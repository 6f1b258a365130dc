#include "platform/tabcontrol.h"

#include <QSignalBlocker>
#include <QTabBar>

namespace platform {

TabControl::TabControl(QWidget *parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &TabControl::onCurrentChanged);
}

void TabControl::setTab(int index)
{
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void TabControl::setTabVisible(int index, bool visible)
{
    if (index < 0 || index >= count() || isTabVisible(index) == visible)
        return;
    // Qt would move on to the next *enabled* tab by itself; the windows
    // expect the next visible one, selectable or not. Moving first leaves Qt
    // nothing to do and gives one Click.
    if (!visible && index == currentIndex()) {
        int next = -1;
        for (int i = index + 1; i < count() && next < 0; ++i)
            if (isTabVisible(i))
                next = i;
        for (int i = index - 1; i >= 0 && next < 0; --i)
            if (isTabVisible(i))
                next = i;
        if (next >= 0)
            setCurrentIndex(next);
    }
    QTabWidget::setTabVisible(index, visible);
    updateBar(index);
}

bool TabControl::TabSelectable(int index) const
{
    return index >= 0 && index < count() && !m_unselectable.contains(widget(index));
}

void TabControl::setTabSelectable(int index, bool selectable)
{
    if (index < 0 || index >= count())
        return;
    if (selectable)
        m_unselectable.remove(widget(index));
    else
        m_unselectable.insert(widget(index));
    updateBar(index);
}

void TabControl::updateBar(int index)
{
    // Only the tab bar's flag: disabling the page as well would grey out the
    // fields of a tab the program makes current. Qt's bar also leaves a tab
    // that gets disabled while current; the bar is put back unseen, so the
    // page, its focus and Click are untouched.
    QTabBar *bar = tabBar();
    const int current = bar->currentIndex();
    const QSignalBlocker blocker(bar);
    bar->setTabEnabled(index, TabSelectable(index) && isTabVisible(index));
    if (bar->currentIndex() != current)
        bar->setCurrentIndex(current);
}

void TabControl::onCurrentChanged(int index)
{
    const int previous = m_current;
    m_current = index;
    // The first tab added becomes current without anyone leaving a tab.
    if (previous >= 0 && index != previous)
        emit Click(previous);
}

} // namespace platform
