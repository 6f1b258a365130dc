/*
 * Edits a grid's rows from a two-command popup menu. popupAt sets whether delete is offered, then
 * the chosen command's triggered signal runs addLine or deleteLine on the grid itself.
 */
#include "shell/linemenu.h"

#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/twips.h"

using namespace platform;

namespace pelora {

LineMenu::LineMenu(Grid *grid, const QString &addCaption, const QString &deleteCaption, QWidget *parent)
    : QMenu(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("mnuLines"));
    m_add = addAction(addCaption);
    m_add->setObjectName(QStringLiteral("mnuAddLine"));
    m_delete = addAction(deleteCaption);
    m_delete->setObjectName(QStringLiteral("mnuDeleteLine"));
    connect(m_add, &QAction::triggered, this, &LineMenu::addLine);
    connect(m_delete, &QAction::triggered, this, &LineMenu::deleteLine);
}

void LineMenu::addLine()
{
    // Rows count from 0, so the old count is the new row's index: with 3 rows, line is 3 and the
    // count becomes 4.
    const int line = m_grid->RowCount();
    m_grid->setRowCount(line + 1);
    m_grid->setCurrentRow(line);
    m_grid->setCurrentCol(1);
    m_grid->ScrollToCell(line, 1);
    m_grid->setFocus();
}

void LineMenu::deleteLine()
{
    const int line = m_grid->CurrentRow();
    // Row 0 is the header, and a negative row would be no line either.
    if (line < 1)
        return;
    if (MsgBox(QStringLiteral("您确定要删除第") + QString::number(line) + QStringLiteral("行吗?"), vbOKCancel + vbQuestion)
        != vbOK)
        return;
    m_grid->DeleteRow(line);
}

void LineMenu::popupAt(int xTwips, int yTwips)
{
    m_delete->setEnabled(m_grid->CurrentRow() > 0);
    popup(m_grid->mapToGlobal(QPoint(twipsToPixelsX(xTwips), twipsToPixelsY(yTwips))));
}

} // namespace pelora
