#pragma once
// Driving a data window as a user does: its toolbar, tabs and grid rows.
// Failures are reported to the running test.

#include <QList>
#include <QStringList>
#include <Qt>

namespace platform {
class Grid;
class TabControl;
class Toolbar;
} // namespace platform

namespace testsupport {

// The record buttons (1, 2, 3, 5, 6, 8, 10) that are enabled.
QList<int> enabledButtons(const platform::Toolbar *bar);
// Clicks a toolbar button, which must be there and enabled.
void pressButton(platform::Toolbar *bar, int index);
// Clicks a tab on the tab bar.
void clickTab(platform::TabControl *tabs, int tab);
// Clicks a data row of a grid, which must then be the current row.
void clickGridRow(platform::Grid *grid, int row, Qt::MouseButton button = Qt::LeftButton);
// The texts of one column's data rows.
QStringList gridColumn(const platform::Grid *grid, int col);

} // namespace testsupport
