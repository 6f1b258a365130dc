/*
 * Presents the grid to a screen reader as a table and reports focus, selection and column changes
 * to it. A factory registered with Qt builds one table interface per grid; that interface makes
 * cell objects on request and keeps their ids in a hash until the model's shape changes. Three
 * numberings meet here: model rows and columns, grid rows and columns (each one higher, because of
 * the captions and column 0), and table positions counted over the shown columns. The announcing
 * functions name a cell by the same child number that the table's child lookup decodes, so both
 * must keep one formula.
 */
#include "platform/gridaccessible.h"

#include "platform/grid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace platform::gridaccessible {

namespace {

// Model columns in the order they are shown, the hidden ones left out.
QVector<int> shownColumns(const Grid *grid)
{
    QVector<int> out;
    const QHeaderView *header = grid->horizontalHeader();
    // The header learns of column changes through the model's signals, so the two counts can
    // differ for a moment; the smaller one keeps the loop within both.
    const int count = std::min(header->count(), grid->model()->columnCount());
    for (int visual = 0; visual < count; ++visual) {
        const int column = header->logicalIndex(visual);
        if (column >= 0 && !grid->isColumnHidden(column))
            out.append(column);
    }
    return out;
}

// The shown column a screen reader reads for the current cell: its own, or
// the row's first shown one while the cursor sits in a hidden column.
int readColumn(const QVector<int> &shown, const QModelIndex &index)
{
    // With columns 2, 0, 3 shown, a cursor in column 3 reads as 3, while one in hidden column 1
    // reads as 2, the first shown. With no column shown the result is -1, which childIndex passes
    // on as "no child".
    if (shown.contains(index.column()))
        return index.column();
    return shown.isEmpty() ? -1 : shown.first();
}

// Children: the column headers, then the cells row by row.
int childIndex(const QVector<int> &shown, int row, int column)
{
    const int at = int(shown.indexOf(column));
    // Headers have row -1 and so take the numbers from 0. With columns 0, 2, 3 shown, model row 1
    // and column 2 give (1 + 1) * 3 + 1 = 7. GridTable::child reverses this, so change both
    // together.
    return at < 0 ? -1 : int((row + 1) * shown.size() + at);
}

class GridTable;

// A header (row -1) or data cell, by model row and model column, so that
// hiding or moving a column leaves it pointing at the same values.
class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCell(Grid *grid, int row, int column) : m_grid(grid), m_row(row), m_column(column) {}

    Grid *grid() const { return m_grid; }
    bool isHeader() const { return m_row < 0; }
    int modelRow() const { return m_row; }
    int modelColumn() const { return m_column; }

    bool isValid() const override
    {
        // The grid pointer clears itself when the grid is destroyed, so a cell that outlives its
        // grid reports itself invalid instead of reaching into freed memory.
        if (!m_grid)
            return false;
        const QAbstractItemModel *model = m_grid->model();
        // A header's row of -1 always passes the row test, so captions stay valid in a grid
        // without data rows. Hiding the column makes the cell invalid and showing it again makes
        // it valid, with the same object.
        return m_column < model->columnCount() && !m_grid->isColumnHidden(m_column) && m_row < model->rowCount();
    }
    // No QObject stands behind a cell, so Qt cannot find it through one; GridTable::cell registers
    // it by id instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        // Asks Qt for the grid's interface each time rather than keeping a pointer to the table,
        // which can be deleted and built anew while the grid lives on.
        return m_grid ? QAccessible::queryAccessibleInterface(m_grid.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        // Converts model numbers to grid numbers: model cell (4, 2) reads grid cell (5, 3), and
        // the header at (-1, 2) reads (0, 3), its caption. The text is fetched at each call, so a
        // changed cell needs no new object.
        return m_grid->CellAt(m_row + 1, m_column + 1);
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (isHeader()) {
            const QHeaderView *header = m_grid->horizontalHeader();
            // The section position already accounts for horizontal scrolling. Screen readers
            // expect screen coordinates, hence the mapping through the header's own viewport, not
            // the cells' viewport.
            const QPoint at = header->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(m_column), 0));
            return {at, QSize(header->sectionSize(m_column), header->height())};
        }
        const QRect cell = m_grid->visualRect(m_grid->model()->index(m_row, m_column));
        return {m_grid->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
    }

    QAccessible::Role role() const override { return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // Headers report a plain state: they can be neither selected nor focused.
        if (isHeader())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        const QModelIndex current = m_grid->currentIndex();
        // The same column choice as in focusChild and announceCurrent, so that the cell announced
        // as focused also says it is focused when the cursor sits in a hidden column.
        s.focused = m_grid->hasFocus() && current.isValid() && current.row() == m_row
                    && readColumn(shownColumns(m_grid), current) == m_column;
        if (m_grid->editTriggers() == QAbstractItemView::NoEditTriggers)
            s.readOnly = true;
        else
            s.editable = true;
        const QRect cell = m_grid->visualRect(m_grid->model()->index(m_row, m_column));
        // A cell scrolled out of view has a rectangle beside the viewport and counts as offscreen;
        // one that is partly visible does not.
        s.offscreen = !m_grid->viewport()->rect().intersects(cell);
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // Headers do not offer the cell interface; they are reached as children of the table or
        // through columnHeaderCells.
        if (t == QAccessible::TableCellInterface && !isHeader())
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        return !isHeader() && isValid() && m_grid->selectionModel()->isSelected(m_grid->model()->index(m_row, m_column));
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    // A position among the shown columns, as cellAt takes it, not the model column: with columns
    // 0, 2, 3 shown, model column 2 answers 1. A hidden column answers -1.
    int columnIndex() const override { return m_grid ? int(shownColumns(m_grid).indexOf(m_column)) : -1; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    QPointer<Grid> m_grid;
    int m_row;
    int m_column;
};

// The grid as a table. Cells are made on demand, kept by Qt's registry
// under an id and dropped whenever rows or columns come or go, so no
// screen reader is handed a cell that reads another row's values.
class GridTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridTable(Grid *grid) : QAccessibleWidget(grid, QAccessible::Table)
    {
        const QAbstractItemModel *model = grid->model();
        // The lambda holds this object, which is no QObject, so Qt cannot end the connections when
        // it dies. They are kept in a list for the destructor to disconnect; otherwise a later
        // model signal would call into a deleted table.
        const auto drop = [this] { dropCells(); };
        m_connections = {
            QObject::connect(model, &QAbstractItemModel::rowsInserted, drop),
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, drop),
            QObject::connect(model, &QAbstractItemModel::rowsMoved, drop),
            QObject::connect(model, &QAbstractItemModel::columnsInserted, drop),
            QObject::connect(model, &QAbstractItemModel::columnsRemoved, drop),
            QObject::connect(model, &QAbstractItemModel::columnsMoved, drop),
            QObject::connect(model, &QAbstractItemModel::modelReset, drop),
            QObject::connect(model, &QAbstractItemModel::layoutChanged, drop),
        };
    }

    ~GridTable() override
    {
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            QObject::disconnect(c);
        dropCells();
    }

    // The cast relies on the factory, which builds a table for a Grid and nothing else.
    Grid *grid() const { return static_cast<Grid *>(widget()); }

    // A header cell of a model column.
    QAccessibleInterface *headerCell(int column) const { return cell(-1, column); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override
    {
        if (!isValid())
            return 0;
        // The extra row is the headers: 4 shown columns and 100 data rows give 404 children, and
        // an empty grid still has its 4 captions.
        return int(shownColumns(grid()).size()) * (rowCount() + 1);
    }

    QAccessibleInterface *child(int index) const override
    {
        if (!isValid() || index < 0)
            return nullptr;
        const QVector<int> shown = shownColumns(grid());
        if (shown.isEmpty())
            return nullptr;
        // The inverse of childIndex: with columns 0, 2, 3 shown, child 7 gives row 7 / 3 - 1 = 1
        // and position 7 % 3 = 1, which is model column 2. Children 0 to 2 give row -1, the
        // headers.
        const int row = index / int(shown.size()) - 1;
        if (row >= rowCount())
            return nullptr;
        return cell(row, shown[index % shown.size()]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The cast turns away children that are not grid cells. A cell of another grid, or one
        // whose row or column is no longer shown, has no number here either.
        const auto *c = dynamic_cast<const GridCell *>(child);
        if (!c || !isValid() || c->grid() != grid() || !c->isValid())
            return -1;
        return childIndex(shownColumns(grid()), c->modelRow(), c->modelColumn());
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!isValid())
            return nullptr;
        const QPoint global(x, y);
        const QHeaderView *header = grid()->horizontalHeader();
        const QPoint onHeader = header->viewport()->mapFromGlobal(global);
        // The header is tried first, in its own coordinates, and then the cells. A point on
        // neither, such as one on a scroll bar, or past the last column or row, finds nothing.
        if (header->isVisible() && header->viewport()->rect().contains(onHeader)) {
            const int column = header->logicalIndexAt(onHeader.x());
            return column >= 0 && !grid()->isColumnHidden(column) ? cell(-1, column) : nullptr;
        }
        const QPoint onCells = grid()->viewport()->mapFromGlobal(global);
        if (!grid()->viewport()->rect().contains(onCells))
            return nullptr;
        const QModelIndex index = grid()->indexAt(onCells);
        return index.isValid() && !grid()->isColumnHidden(index.column()) ? cell(index.row(), index.column())
                                                                          : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        // While another widget has the focus, the table names no focused cell even though the grid
        // still has a current one.
        if (!isValid() || !grid()->hasFocus())
            return nullptr;
        const QModelIndex current = grid()->currentIndex();
        if (!current.isValid())
            return nullptr;
        const int column = readColumn(shownColumns(grid()), current);
        return column < 0 ? nullptr : cell(current.row(), column);
    }

    // The table.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }

    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (!isValid() || row < 0 || row >= rowCount())
            return nullptr;
        // The column is a position in the shown order and row 0 is the first data row; headers are
        // not reachable from here.
        const QVector<int> shown = shownColumns(grid());
        return column >= 0 && column < shown.size() ? cell(row, shown[column]) : nullptr;
    }

    int selectedCellCount() const override { return int(selectedCells().size()); }

    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> out;
        if (!isValid())
            return out;
        const QVector<int> shown = shownColumns(grid());
        QModelIndexList indexes = grid()->selectionModel()->selectedIndexes();
        // Selected rows include cells of hidden columns. They are removed before the sort because
        // childIndex gives -1 for each of them, and a screen reader is not to see them.
        indexes.removeIf([&](const QModelIndex &i) { return !shown.contains(i.column()); });
        std::sort(indexes.begin(), indexes.end(), [&](const QModelIndex &a, const QModelIndex &b) {
            return childIndex(shown, a.row(), a.column()) < childIndex(shown, b.row(), b.column());
        });
        for (const QModelIndex &i : std::as_const(indexes))
            out.append(cell(i.row(), i.column()));
        return out;
    }

    QString columnDescription(int column) const override
    {
        if (!isValid())
            return {};
        const QVector<int> shown = shownColumns(grid());
        // The added 1 steps over the grid's fixed column 0, which the model does not count.
        return column >= 0 && column < shown.size() ? grid()->CellAt(0, shown[column] + 1) : QString();
    }
    QString rowDescription(int row) const override
    {
        return isValid() && row >= 0 && row < rowCount() ? grid()->CellAt(row + 1, 0) : QString();
    }

    int columnCount() const override { return isValid() ? int(shownColumns(grid()).size()) : 0; }
    int rowCount() const override { return isValid() ? grid()->model()->rowCount() : 0; }

    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    QList<int> selectedColumns() const override
    {
        QList<int> out;
        for (int c = 0; c < columnCount(); ++c)
            if (isColumnSelected(c))
                out.append(c);
        return out;
    }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedRows() const override
    {
        QList<int> out;
        if (!isValid())
            return out;
        const QModelIndexList indexes = grid()->selectionModel()->selectedIndexes();
        // The selection lists a row once per selected cell, so a row of 4 columns turns up 4
        // times; the first test keeps it to one entry.
        for (const QModelIndex &i : indexes)
            if (!out.contains(i.row()) && isRowSelected(i.row()))
                out.append(i.row());
        std::sort(out.begin(), out.end());
        return out;
    }

    // A row or column counts as selected when all its shown cells are.
    bool isColumnSelected(int column) const override
    {
        // Without rows there is nothing to select, so no column counts as selected.
        if (!isValid() || rowCount() == 0)
            return false;
        const QVector<int> shown = shownColumns(grid());
        return column >= 0 && column < shown.size()
               && grid()->selectionModel()->isColumnSelected(shown[column], grid()->rootIndex());
    }
    bool isRowSelected(int row) const override
    {
        if (!isValid() || row < 0 || row >= rowCount())
            return false;
        const QVector<int> shown = shownColumns(grid());
        // Asks cell by cell so that hidden columns have no say. The empty test is needed because
        // all_of is true for an empty list, which would make every row selected when no column is
        // shown.
        return !shown.isEmpty() && std::all_of(shown.cbegin(), shown.cend(), [&](int column) {
            return grid()->selectionModel()->isSelected(grid()->model()->index(row, column));
        });
    }

    // The row is chosen as a sighted user chooses it, with the keyboard or
    // the mouse on the grid, where the window hears of it.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // Changed values keep the cells, since these read their text afresh. Other changes can
        // shift rows or columns under them, so the cells are dropped.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            dropCells();
    }

private:
    QAccessibleInterface *cell(int row, int column) const
    {
        const std::pair key(row, column);
        // An unknown key yields id 0, which stands for no interface. An id that Qt no longer knows
        // also falls through, and the new cell's id then replaces it.
        if (const QAccessible::Id id = m_cells.value(key))
            if (QAccessibleInterface *existing = QAccessible::accessibleInterface(id))
                return existing;
        auto *made = new GridCell(grid(), row, column);
        // Registering hands the cell to Qt, which owns it from here; it is freed through its id in
        // dropCells and must not be deleted directly.
        m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    void dropCells()
    {
        // The hash is emptied before the first deletion, so a lookup that happens meanwhile cannot
        // meet an id about to go.
        const auto ids = std::exchange(m_cells, {});
        for (const QAccessible::Id id : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    // Keyed by model row and column, with row -1 for headers. Mutable because the const lookups
    // fill it as cells are asked for.
    mutable QHash<std::pair<int, int>, QAccessible::Id> m_cells;
    QList<QMetaObject::Connection> m_connections;
};

QList<QAccessibleInterface *> GridCell::columnHeaderCells() const
{
    if (!isValid())
        return {};
    // The grid's interface may be of another kind if it was made before the factory applied; the
    // cast then fails and the list stays empty.
    const auto *table = dynamic_cast<const GridTable *>(parent());
    return table ? QList<QAccessibleInterface *>{table->headerCell(m_column)} : QList<QAccessibleInterface *>{};
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *grid = qobject_cast<Grid *>(object))
        return new GridTable(grid);
    // A null answer leaves other objects to Qt's remaining factories.
    return nullptr;
}

void announce(Grid *grid, QAccessible::Event type, int child)
{
    // A cell without a shown column arrives as -1 and is passed over here, so callers need not
    // test for it.
    if (child < 0)
        return;
    QAccessibleEvent event(grid, type);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

// The rows of a selection change, each announced by its first shown cell.
void announceRows(Grid *grid, const QVector<int> &shown, const QItemSelection &selection, QAccessible::Event type)
{
    if (shown.isEmpty())
        return;
    const int rows = grid->model()->rowCount();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid())
            continue;
        // The row count bounds the loop as well, so a range reaching past the last row announces
        // no cell that child would refuse.
        for (int row = range.top(); row <= range.bottom() && row < rows; ++row)
            announce(grid, type, childIndex(shown, row, shown.first()));
    }
}

} // namespace

void install()
{
    // The static is initialised once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void dropEarlierInterface(Grid *grid)
{
    if (!QAccessible::isActive())
        return;
    // Qt keeps one interface per object. One asked for while only the QTableView part of the grid
    // was constructed would not be a GridTable, and would stay; deleting it lets the next query
    // reach the factory. If none was kept, the query makes one and it is deleted at once.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grid))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void announceCurrent(Grid *grid, const QModelIndex &current)
{
    // A cell takes the screen reader's focus only while the grid has it: the
    // program moves the current row of a grid the user is not in.
    if (!QAccessible::isActive() || !current.isValid() || !grid->hasFocus())
        return;
    const QVector<int> shown = shownColumns(grid);
    // With no column shown, readColumn and childIndex both give -1 and nothing is announced.
    announce(grid, QAccessible::Focus, childIndex(shown, current.row(), readColumn(shown, current)));
}

void announceSelection(Grid *grid, const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!QAccessible::isActive())
        return;
    const QVector<int> shown = shownColumns(grid);
    // The rows left are reported before the rows gained. With 3 shown columns, going from model
    // row 2 to row 5 sends SelectionRemove for child 9, then SelectionAdd for child 18.
    announceRows(grid, shown, deselected, QAccessible::SelectionRemove);
    announceRows(grid, shown, selected, QAccessible::SelectionAdd);
}

void announceColumnsShown(Grid *grid)
{
    if (!QAccessible::isActive())
        return;
    // Hiding or showing a column changes every child number but raises none of the model signals
    // the table listens to. Qt passes this event to the table's modelChange, which drops the
    // cells, and tells the screen reader to read the table anew.
    QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}

} // namespace platform::gridaccessible
