#pragma once
// Driving a data window as a user does: its toolbar, tabs and grid rows.
// Failures are reported to the running test.

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class QComboBox;
class QWidget;

namespace platform {
class Grid;
class TabControl;
class Toolbar;
} // namespace platform

namespace testsupport {

// The data windows' questions.
inline const QString kModifyQuestion = QStringLiteral("您确定要修改此条记录吗?");
inline const QString kDeleteQuestion = QStringLiteral("您确定要删除此条记录吗?");
// The record buttons a data window enables: in view with records, in view
// without, while adding or editing, and at the read-only level.
inline const QList<int> kViewRows{1, 2, 3, 10};
inline const QList<int> kViewNoRows{1, 10};
inline const QList<int> kEditing{5, 6, 10};
inline const QList<int> kReadOnly{10};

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
// What a user does in a box (a text box or an editable list): empty it and
// type the text.
void retype(QWidget *box, const QString &text);
// Chooses a list entry from the keyboard, as a user may. An entry already
// shown is left and chosen again, so the list's handlers run as for any
// choice.
void choose(QComboBox *box, const QString &text);

} // namespace testsupport
