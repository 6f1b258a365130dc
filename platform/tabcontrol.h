#pragma once
// The tab control the data windows keep their registers on. Tabs count from
// 0 and are added as pages of the QTabWidget, each with its caption.
//
// A tab that is not selectable refuses the user but stays visible, and the
// program may still make it current; visibility and selectability are
// independent of each other. A hidden tab refuses the user too, by mouse,
// wheel and keyboard alike.

#include <QSet>
#include <QTabWidget>

namespace platform {

class TabControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget *parent = nullptr);

    int Tab() const { return currentIndex(); }
    void setTab(int index);
    int Tabs() const { return count(); }

    bool TabVisible(int index) const { return isTabVisible(index); }
    // Hiding the current tab makes the next visible tab current, or the
    // previous visible one when none follows, and raises Click.
    void setTabVisible(int index, bool visible);

    bool TabSelectable(int index) const;
    void setTabSelectable(int index, bool selectable);

signals:
    // After the current tab changed, by the user or by the program, with
    // the index of the tab that was left.
    void Click(int previousTab);

private:
    void onCurrentChanged(int index);
    // The bar lets the user choose a tab only while it is selectable and
    // shown: Qt's own arrow keys, wheel and Ctrl+Tab pass over disabled
    // tabs but not over hidden ones.
    void updateBar(int index);

    int m_current = -1;
    // The pages the program made unselectable.
    QSet<const QWidget *> m_unselectable;
};

} // namespace platform
