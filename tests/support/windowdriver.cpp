/*
 * Drives toolbar, tabs, grid and boxes through simulated mouse and key events, so the widgets' own
 * handlers run as they would for a user. A failed check leaves only the helper it stands in; the
 * calling test carries on.
 */
#include "support/windowdriver.h"

#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"

#include "support/testsupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace testsupport {

QList<int> enabledButtons(const platform::Toolbar *bar)
{
    QList<int> on;
    for (int i : {1, 2, 3, 5, 6, 8, 10})
        if (bar->Buttons(i).Enabled())
            on << i;
    return on;
}

void pressButton(platform::Toolbar *bar, int index)
{
    QAbstractButton *b = bar->buttonWidget(index);
    QVERIFY2(b && b->isEnabled(), qPrintable(QStringLiteral("button %1 is not enabled").arg(index)));
    QTest::mouseClick(b, Qt::LeftButton);
}

void clickTab(platform::TabControl *tabs, int tab)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

void clickGridRow(platform::Grid *grid, int row, Qt::MouseButton button)
{
    // The first column that shows: a grid may hide its record id in front.
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        // Grid rows count from 1 here and model rows from 0, so row 1 is model row 0.
        const QModelIndex cell = grid->model()->index(row - 1, c);
        // Scrolling comes first because the click needs a position inside the viewport; a hidden
        // column still has an empty rectangle afterwards.
        grid->scrollTo(cell);
        if (grid->visualRect(cell).isEmpty())
            continue;
        QTest::mouseClick(grid->viewport(), button, {}, grid->visualRect(cell).center());
        break;
    }
    QCOMPARE(grid->CurrentRow(), row);
}

QStringList gridColumn(const platform::Grid *grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid->RowCount(); ++r)
        out << grid->CellAt(r, col);
    return out;
}

void retype(QWidget *box, const QString &text)
{
    box->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->selectAll();
    else if (auto *c = qobject_cast<QComboBox *>(box); c && c->lineEdit())
        c->lineEdit()->selectAll();
    // With the whole text selected, one Backspace empties the box whatever its length.
    QTest::keyClick(box, Qt::Key_Backspace);
    typeText(box, text);
}

void choose(QComboBox *box, const QString &text)
{
    const int target = box->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    box->setFocus();
    // Steps off the entry first: for target 0, Down goes to 1 and the loop comes back with Up. In
    // a list of one entry nothing moves.
    if (box->currentIndex() == target)
        QTest::keyClick(box, target > 0 ? Qt::Key_Up : Qt::Key_Down);
    // Going from entry 1 to 3 passes through 2, so handlers run for that too. The guard ends the
    // loop if the keys move nothing, and the comparison below then fails.
    for (int guard = 0; box->currentIndex() != target && guard < 1000; ++guard)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(box->currentText(), text);
}

} // namespace testsupport
