#pragma once
// The right-button menu of a grid of lines that belong to one record (a
// lease's handed-over items, an acceptance's fees): a line added at the
// end, the current line deleted after a question. Row 0 of the grid is its
// header.

#include <QMenu>

namespace platform {
class Grid;
}

namespace pelora {

class LineMenu : public QMenu {
    Q_OBJECT
public:
    // The menu of the grid with its two commands, named as the window's
    // controls: "mnuLines", "mnuAddLine", "mnuDeleteLine".
    LineMenu(platform::Grid *grid, const QString &addCaption, const QString &deleteCaption, QWidget *parent);

    QAction *addCommand() const { return m_add; }
    QAction *deleteCommand() const { return m_delete; }

    // An empty line at the end, made current with the cursor in its first cell.
    void addLine();
    // The current line, once the user confirms it.
    void deleteLine();
    // The menu at a point of the grid given in twips; delete offered only
    // while a line is current.
    void popupAt(int xTwips, int yTwips);

private:
    platform::Grid *m_grid;
    QAction *m_add;
    QAction *m_delete;
};

} // namespace pelora
