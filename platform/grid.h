#pragma once
// The record grid of the data windows: a table of text cells with one fixed
// header row (row 0, the column captions) and one fixed narrow column
// (column 0, without data). Data rows are 1 to RowCount() - 1 in the order
// they were filled. Rows are selected whole, one at a time.
//
// Cells live in a light model of plain strings rather than item objects, so
// that a window can list a hundred thousand records at once.
//
// The keyboard: Tab and Shift+Tab leave the grid for the next and previous
// control, also from a cell being edited (the typed text stays in the
// cell); Esc in a cell edit ends that edit only, dropping what was typed;
// the menu key and Shift+F10 ask for the grid's menu as the right button
// does (below).
//
// A screen reader meets the grid as a table of its shown columns only
// (gridaccessible.h).

#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QVector>

#include <functional>

namespace platform {

// A value as a grid's load writes it into a cell: Null as empty text, the
// blanks at both ends dropped (the office's Trim: the padding of CHAR
// columns), nothing else.
QString loadedCellText(const QVariant &value);

namespace ado {
class Recordset;
}

class GridModel;
class GridDelegate;

class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    // Rows including the header row. Setting 1 keeps only the captions;
    // a larger value appends empty rows at the bottom, a smaller one drops
    // rows from the bottom.
    int RowCount() const;
    void setRowCount(int rows);

    // The current data row; -1 when there is none. Setting it from the
    // program does not raise SelectionChanged; a row outside the data rows
    // is ignored.
    int CurrentRow() const;
    void setCurrentRow(int row);

    // The column of the cell cursor. Setting it (even to the same column)
    // ends a cell edit in progress and keeps the typed text in the cell.
    int CurrentCol() const;
    void setCurrentCol(int col);

    // Row 0 holds the captions. Cells outside the grid read as empty text
    // and ignore writes.
    QString CellAt(int row, int col) const;
    void setCellAt(int row, int col, const QString &text);

    void DeleteRow(int row);
    // Scrolls only; the current cell stays. Column 0 scrolls vertically.
    void ScrollToCell(int row, int col);

    // 0: cells are locked; 2: the user may type into the current cell.
    int EditingMode() const { return m_editingMode; }
    void setEditingMode(int mode);

    // Design-time settings. Cols counts column 0.
    int Cols() const;
    void setCols(int cols);
    void setColWidthTwips(int col, int twips);
    void setColHidden(int col, bool hidden);
    void setColAlignment(int col, Qt::Alignment alignment);
    // An editable cell of the column offers these texts as a drop-down list
    // and takes no other; an empty list gives a free text editor again.
    void setColComboList(int col, const QStringList &texts);

    // Appends one row per record of rs, field i going to grid column
    // gridColumnOfField[i] (-1 or out of range: skipped). Null becomes empty
    // text; with trim, blanks at both ends are dropped.
    void fillFromRecordset(const ado::Recordset &rs, const QVector<int> &gridColumnOfField,
                           bool trim = true);
    // The same, then `adjust` once per appended row with the record's
    // number and the row's cells (indexed by grid column, column 0
    // included), so a window can rewrite cells that are not a plain copy
    // of one field without a signal per cell.
    using RowAdjust = std::function<void(const ado::Recordset &rs, int record, QString *rowCells)>;
    void fillFromRecordset(const ado::Recordset &rs, const QVector<int> &gridColumnOfField, bool trim,
                           const RowAdjust &adjust);
    // Record `record` of rs into the existing row as fillFromRecordset
    // fills a new one; cells no field or adjustment writes keep their text.
    void fillRowFromRecordset(int row, const ado::Recordset &rs, int record, const QVector<int> &gridColumnOfField,
                              bool trim = true, const RowAdjust &adjust = {});

signals:
    // The user made another row current.
    void SelectionChanged();
    // The user clicked (left button) the row that was current already, on
    // one of its cells or on its fixed cell in column 0. A click on another
    // row makes that row current and raises SelectionChanged instead.
    void CurrentRowClicked();
    // button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt;
    // x, y in twips from the grid's top left corner. The keyboard's menu
    // request comes as the right button at the current cell (the top left
    // corner without one), so a menu that a window opens on the right
    // button opens from the keyboard too; such a menu starts on its first
    // entry, where the user and a screen reader find it.
    void GridMouseButton(int button, int shift, int x, int y);
    // One key typed into a cell editor: the character code (13 Enter,
    // 8 Backspace, a non-ASCII character as the negative of its code).
    // A handler may replace it; 0 drops it. Text pasted into the editor
    // (the paste keys, its menu, the middle button, a drop) comes here
    // character by character as if typed, line breaks and tabs left out.
    void EditKeyPress(int row, int col, int &key);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class GridDelegate;
    void commitEdit();
    void moveCurrent(int row, int col);
    // Ends a cell edit (the text kept) and moves the focus on.
    void leaveByTab(bool forward);
    void keyboardMenu(Qt::KeyboardModifiers modifiers);

    GridModel *m_model;
    GridDelegate *m_delegate;
    QPointer<QWidget> m_editor;      // the open cell editor, if any
    QVector<QStringList> m_comboLists; // by grid column
    int m_editingMode = 0;
    int m_col = 1;                   // cursor column kept while no row is current
    bool m_programMove = false;      // the program, not the user, moves the cursor
    bool m_menuKeyPressed = false;   // the menu key's own menu event is still to come
    int m_rowAtHeaderPress = -1;     // the current row as a press on column 0 began
};

} // namespace platform
