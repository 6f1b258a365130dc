/*
 * A table grid over a flat array of cell texts, where row 0 holds the column titles and column 0
 * the row titles; the view sees the rest, so its indexes are one lower than the grid's. Records
 * pass from an ado::Recordset into the model's cells, and edits come back through the delegate,
 * which offers characters to EditKeyPress before the editor takes them. Calls that move the
 * current cell or change the number of rows or columns commit an open edit first, then hold
 * m_programMove set, so that they raise no SelectionChanged.
 */
#include "platform/grid.h"

#include "platform/ado.h"
#include "platform/gridaccessible.h"
#include "platform/paste.h"
#include "platform/twips.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr Qt::Alignment defaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;
// The width the fixed column starts with; setColWidthTwips(0, ...) replaces it.
constexpr int fixedColumnTwips = 240;

// Blanks only, as the office's Trim removes them: the padding of CHAR
// columns. A text without any keeps sharing its characters.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    if (first == 0 && last == text.size())
        return text;
    return text.mid(first, last - first);
}

QString cellText(const QVariant &value, bool trim)
{
    QString text;
    // The common case takes the string itself: a shared copy, no conversion.
    if (value.metaType().id() == QMetaType::QString)
        text = *static_cast<const QString *>(value.constData());
    else
        text = ado::valueText(value);
    return trim ? trimBlanks(text) : text;
}

// The code the key-press handlers were written for; 0 for keys that type
// nothing (arrows, Tab, Esc, shortcuts), which reach the editor untouched.
int typedKeyCode(const QKeyEvent &event)
{
    // Enter and Backspace are told by their key, since their text is not printable and the test
    // below would give 0 for them.
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return 13;
    if (event.key() == Qt::Key_Backspace)
        return 8;
    const QString text = event.text();
    if (text.size() != 1 || !text[0].isPrint())
        return 0;
    // Characters from 128 up go as negative codes: U+4E2D gives -20013, while "A" gives 65.
    const int code = text[0].unicode();
    return code < 128 ? code : -code;
}

// The way back from a key code to its character: -20013 gives U+4E2D again.
QChar charOfKeyCode(int key) { return QChar(char16_t(key < 0 ? -key : key)); }

// Tab or Shift+Tab: 1 forward, -1 backward, 0 neither.
int tabDirection(const QKeyEvent &event)
{
    // With Ctrl, Alt or Meta held the key is a shortcut and not a step between controls.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (event.key() == Qt::Key_Backtab || (event.key() == Qt::Key_Tab && (event.modifiers() & Qt::ShiftModifier)))
        return -1;
    return event.key() == Qt::Key_Tab ? 1 : 0;
}

bool isMenuKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Menu
           || (event.key() == Qt::Key_F10 && (event.modifiers() & Qt::ShiftModifier)
               && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
}

// Sums a bit for each key held: Shift 1, Ctrl 2, Alt 4, so Shift with Alt gives 5.
int shiftState(Qt::KeyboardModifiers mods)
{
    return (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) | (mods & Qt::AltModifier ? 4 : 0);
}

} // namespace

// The text a trimming fill would put in a cell for this value.
QString loadedCellText(const QVariant &value)
{
    return cellText(value, true);
}

// Row-major cells of every row, the header row 0 included, and every column,
// the fixed column 0 included. The view sees the data rows and columns
// from 1; the fixed column is the view's vertical header.
class GridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // At least 1, since rows() divides by it; Grid::setCols keeps it so.
    int cols = 1;
    // One empty cell to begin with: a header row with the fixed column alone, and no data row.
    QVector<QString> cells{QString()};
    QVector<Qt::Alignment> alignments{defaultAlignment};
    bool editable = false;

    // Counts the header row: 12 cells in 3 columns are 4 rows, of which the view sees 3.
    int rows() const { return int(cells.size() / cols); }
    const QString &at(int row, int col) const { return cells[qsizetype(row) * cols + col]; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rows() - 1; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : cols - 1; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The view's index (0, 0) is the grid's cell (1, 1).
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return at(index.row() + 1, index.column() + 1);
        if (role == Qt::TextAlignmentRole)
            return int(alignments[index.column() + 1]);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // A column's title stands in row 0 and a row's in column 0, both one further along than
        // the header's section number.
        return orientation == Qt::Horizontal ? at(0, section + 1) : at(section + 1, 0);
    }

    Qt::ItemFlags flags(const QModelIndex &) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        return editable ? f | Qt::ItemIsEditable : f;
    }

    // The way an edit comes in: the delegate calls this with the editor's text when the edit is
    // committed.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        setCell(index.row() + 1, index.column() + 1, value.toString());
        return true;
    }

    // Writes the cell and tells the view where it shows: a title through the header signals, a
    // data cell through dataChanged, the corner cell (0, 0) through none. The range is not checked
    // here; callers must pass a cell that exists.
    void setCell(int row, int col, const QString &text)
    {
        cells[qsizetype(row) * cols + col] = text;
        if (row == 0 && col > 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        else if (col == 0 && row > 0)
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        else if (row > 0)
            emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1));
    }

    // Rows come and go at the end, so the cells before them keep their places in the array. n must
    // be at least 1, or the header row would go too.
    void setRows(int n)
    {
        const int old = rows();
        if (n > old) {
            // Qt wants the first and last new view row before the cells change: from 3 rows to 5,
            // view rows 2 and 3 are added.
            beginInsertRows({}, old - 1, n - 2);
            cells.resize(qsizetype(n) * cols);
            endInsertRows();
        } else if (n < old) {
            beginRemoveRows({}, n - 1, old - 2);
            cells.resize(qsizetype(n) * cols);
            // Resizing keeps the memory reserved, so a grid emptied down to its header gives it
            // back here.
            if (n == 1)
                cells.squeeze();
            endRemoveRows();
        }
    }

    // row is a data row, from 1; the header row has no view row to announce, and DeleteRow refuses
    // it.
    void removeRow(int row)
    {
        beginRemoveRows({}, row - 1, row - 1);
        cells.remove(qsizetype(row) * cols, cols);
        endRemoveRows();
    }

    // Columns come and go at the right, so the widths and hidden flags the
    // header holds for the others survive.
    void setCols(int n)
    {
        if (n == cols)
            return;
        const int old = cols;
        if (n > old)
            beginInsertColumns({}, old - 1, n - 2);
        else
            beginRemoveColumns({}, n - 1, old - 2);
        // The cells lie row after row, so another column count moves the start of each row but the
        // first: the columns kept are copied to their new places, and added ones start empty.
        const int keep = std::min(old, n);
        QVector<QString> relaid(qsizetype(rows()) * n);
        for (int r = 0; r < rows(); ++r)
            std::copy_n(cells.cbegin() + qsizetype(r) * old, keep, relaid.begin() + qsizetype(r) * n);
        cells = std::move(relaid);
        // Changed after the copying, because rows() divides the old cells by the old count while
        // the loop runs.
        cols = n;
        alignments.resize(n, defaultAlignment);
        if (n > old)
            endInsertColumns();
        else
            endRemoveColumns();
    }

    // The fields of a record set that land in a grid column, with it.
    QVector<std::pair<int, int>> landing(const ado::Recordset &rs, const QVector<int> &gridColumnOfField) const
    {
        // A field lands nowhere when its entry is negative or beyond the columns, or when the list
        // is shorter than the fields. With 4 columns, {1, -1, 3} gives the pairs (0, 1) and (2,
        // 3).
        QVector<std::pair<int, int>> fieldToColumn;
        const int fields = std::min<int>(rs.fieldCount(), int(gridColumnOfField.size()));
        for (int f = 0; f < fields; ++f)
            if (gridColumnOfField[f] >= 0 && gridColumnOfField[f] < cols)
                fieldToColumn.append({f, gridColumnOfField[f]});
        return fieldToColumn;
    }

    // row points at the row's fixed cell, so row[col] takes grid column numbers. Where two fields
    // share a column the later one stays, and cells no field lands in keep what they held.
    static void fillCells(QString *row, const ado::Recordset &rs, int record,
                          const QVector<std::pair<int, int>> &fieldToColumn, bool trim, const Grid::RowAdjust &adjust)
    {
        for (const auto &[field, col] : fieldToColumn)
            row[col] = cellText(rs.cell(record, field), trim);
        // Runs after the fields are in, so it finds the row's loaded texts and may replace them.
        if (adjust)
            adjust(rs, record, row);
    }

    void appendRecords(const ado::Recordset &rs, const QVector<int> &gridColumnOfField, bool trim,
                       const Grid::RowAdjust &adjust)
    {
        const int n = rs.rowCount();
        // An empty record set leaves before beginInsertRows, which takes no empty range.
        if (n == 0)
            return;
        const QVector<std::pair<int, int>> fieldToColumn = landing(rs, gridColumnOfField);
        const int first = rows();
        // The rows are announced once for the whole set and not cell by cell: under a header
        // alone, 2 records become view rows 0 and 1.
        beginInsertRows({}, first - 1, first + n - 2);
        cells.resize(qsizetype(first + n) * cols);
        // Taken after the resize, which may move the cells. For the same reason adjust must not
        // change the grid's rows or columns while the loop runs.
        QString *row = cells.data() + qsizetype(first) * cols;
        for (int r = 0; r < n; ++r, row += cols)
            fillCells(row, rs, r, fieldToColumn, trim, adjust);
        endInsertRows();
    }

    // An existing row filled as appendRecords fills a new one; only the
    // cells whose text changes are written.
    void refillRow(int row, const ado::Recordset &rs, int record, const QVector<int> &gridColumnOfField, bool trim,
                   const Grid::RowAdjust &adjust)
    {
        // Works on a copy of the row, so the old texts are still there to compare with. In columns
        // no field fills, adjust therefore finds the row's present text, where a new row would
        // show it an empty one.
        QVector<QString> filled(cells.cbegin() + qsizetype(row) * cols, cells.cbegin() + qsizetype(row + 1) * cols);
        fillCells(filled.data(), rs, record, landing(rs, gridColumnOfField), trim, adjust);
        for (int c = 0; c < cols; ++c)
            if (filled[c] != at(row, c))
                setCell(row, c, filled[c]);
    }
};

// Raises EditKeyPress for every character typed into a cell editor, before
// the editor sees it, and offers the column's list where it has one.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(Grid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor;
        const QStringList &list = m_grid->m_comboLists.at(index.column() + 1);
        if (list.isEmpty()) {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        } else {
            auto *combo = new QComboBox(parent);
            combo->addItems(list);
            combo->setCurrentIndex(-1); // a text not in the list shows as none chosen
            editor = combo;
        }
        // Remembered so that commitEdit can write out and close this editor.
        m_grid->m_editor = editor;
        return editor;
    }

protected:
    // The order of the tests matters: pasted text is taken first, then Esc and Tab, and what is
    // left goes to EditKeyPress. Returning true keeps the event from the editor.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *editor = qobject_cast<QLineEdit *>(watched); editor && pastes(editor, event))
            return true;
        if (event->type() == QEvent::ShortcutOverride
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Esc belongs to the cell edit, not to the window's own Esc.
            event->accept();
            // Once accepted here, Esc comes again as a key press; it has no key code, so it falls
            // through to the base class, which closes the editor without writing its text.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            // Taken before the base class sees it, which would open the next cell for editing; Tab
            // leaves the whole grid instead.
            if (const int direction = tabDirection(*static_cast<QKeyEvent *>(event))) {
                m_grid->leaveByTab(direction > 0);
                return true;
            }
        }
        // A key sent by replay passes through this filter again; without the flag the handler
        // would be asked about its own answer, and might change it again without end.
        if (!m_replaying && event->type() == QEvent::KeyPress) {
            auto *keyEvent = static_cast<QKeyEvent *>(event);
            const int typed = typedKeyCode(*keyEvent);
            if (typed != 0) {
                // The handler gets key by reference: left alone the typed key goes on, 0 drops it,
                // and another code takes its place.
                int key = typed;
                emit m_grid->EditKeyPress(m_grid->CurrentRow(), m_grid->CurrentCol(), key);
                if (key == 0)
                    return true;
                if (key != typed) {
                    replay(watched, key, keyEvent->modifiers());
                    return true;
                }
            }
        } else if (event->type() == QEvent::InputMethod) {
            // Chinese text arrives committed by the input method, not as key
            // presses; each of its characters goes past the handler alike.
            auto *im = static_cast<QInputMethodEvent *>(event);
            // While a word is still being composed there is no committed text, and the event
            // passes unchanged.
            if (!im->commitString().isEmpty()) {
                QString kept;
                for (QChar c : im->commitString()) {
                    int key = c.unicode() < 128 ? c.unicode() : -int(c.unicode());
                    emit m_grid->EditKeyPress(m_grid->CurrentRow(), m_grid->CurrentCol(), key);
                    if (key != 0 && charOfKeyCode(key).isPrint())
                        kept += charOfKeyCode(key);
                }
                // The event goes on with the characters kept, even when there are none, so the
                // editor still gets the end of the composition and the range to be replaced.
                im->setCommitString(kept, im->replacementStart(), im->replacementLength());
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    // Text that reaches a cell editor without typed keys (the paste keys,
    // the editor's menu, the middle button's selection, a drop) goes past
    // the handler character by character as typed text does. True when
    // the event was such a route and has been handled.
    bool pastes(QLineEdit *editor, QEvent *event)
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
                return false;
            // The event is used up even when the handler refuses every character, or the editor
            // would paste the text itself.
            typeInto(editor, QGuiApplication::clipboard()->text());
            return true;
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() != Qt::MiddleButton || !middleButtonPastes())
                return false;
            // insert() replaces selected text, so the selection goes first and the text lands
            // where the button was released.
            editor->deselect();
            editor->setCursorPosition(editor->cursorPositionAt(me->position().toPoint()));
            typeInto(editor, selectionText());
            return true;
        }
        case QEvent::ContextMenu: {
            QMenu *menu = editor->createStandardContextMenu();
            if (QAction *paste = pasteAction(menu)) {
                // The menu's own paste would put the text in whole, past the handler, so its
                // connections are cut and typeInto takes their place. The editor is the context
                // object: the new connection ends with it.
                QObject::disconnect(paste, &QAction::triggered, nullptr, nullptr);
                QObject::connect(paste, &QAction::triggered, editor,
                                 [this, editor] { typeInto(editor, QGuiApplication::clipboard()->text()); });
            }
            // popup() returns at once, with the menu still open, so the menu has to delete itself
            // when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!drop->mimeData()->hasText())
                return false;
            editor->deselect();
            editor->setCursorPosition(editor->cursorPositionAt(drop->position().toPoint()));
            typeInto(editor, drop->mimeData()->text());
            // Reported as a copy whatever was asked for, so that a source offering a move does not
            // remove its text, of which the handler may have refused a part.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        default:
            return false;
        }
    }

    // One character at a time, so the handler judges each against the text
    // as it grows. A cell holds one line: line breaks and tabs stay out.
    void typeInto(QLineEdit *editor, const QString &text)
    {
        // Leaves before the handler is raised, so no route puts text into a read-only editor.
        if (editor->isReadOnly())
            return;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                // A character beyond one code unit is never a key code; it
                // passes as typed (an emoji from an input method) does.
                editor->insert(text.mid(i, 2));
                ++i;
                continue;
            }
            // Skips control characters before the handler sees them: of "12" and a line break it
            // gets 49 and 50 alone.
            if (!c.isPrint())
                continue;
            const int typed = c.unicode() < 128 ? int(c.unicode()) : -int(c.unicode());
            int key = typed;
            emit m_grid->EditKeyPress(m_grid->CurrentRow(), m_grid->CurrentCol(), key);
            // A handler may answer with 8 or 13, which act as Backspace and Enter for a typed key;
            // in pasted text they only drop the character.
            if (key == 0 || key == 8 || key == 13 || !charOfKeyCode(key).isPrint())
                continue;
            // Goes in at the cursor, so the next character follows it and the handler finds the
            // editor's text already grown.
            editor->insert(QString(charOfKeyCode(key)));
        }
    }

    // The editor receives the key the handler chose instead of the typed one.
    void replay(QObject *editor, int key, Qt::KeyboardModifiers modifiers)
    {
        int qtKey = Qt::Key_unknown;
        QString text;
        if (key == 13) {
            qtKey = Qt::Key_Return;
            text = QStringLiteral("\r");
        } else if (key == 8) {
            qtKey = Qt::Key_Backspace;
            text = QStringLiteral("\b");
        } else {
            // The editor inserts by the event's text; the key is filled in for ASCII alone, where
            // Qt numbers letters by their capitals. A handler turning 97 into 65 sends Key_A with
            // "A"; for -20013 the key stays unknown.
            const QChar c = charOfKeyCode(key);
            text = c;
            if (c.unicode() < 128)
                qtKey = c.toUpper().unicode();
        }
        QKeyEvent replacement(QEvent::KeyPress, qtKey, modifiers, text);
        // sendEvent returns after the editor has handled the key, so the flag covers just this one
        // event.
        QScopedValueRollback guard(m_replaying, true);
        QCoreApplication::sendEvent(editor, &replacement);
    }

    Grid *m_grid;
    bool m_replaying = false;
};

Grid::Grid(QWidget *parent)
    : QTableView(parent), m_model(new GridModel(this)), m_delegate(new GridDelegate(this)), m_comboLists(1)
{
    gridaccessible::install();
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    // Cells stay closed to editing until setEditingMode gives a mode other than 0.
    setEditTriggers(NoEditTriggers);
    // Tab moves between controls, not between cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(twipsToPixelsX(fixedColumnTwips));
    // A press on a row's fixed cell makes the row current (the view's own
    // handling, connected first); the row current before tells whether it
    // was a click on the current row.
    verticalHeader()->viewport()->installEventFilter(this);
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this](int section) {
        // Sections count from 0, grid rows from 1. With row 2 current, a press on row 3 recorded 2
        // beforehand and is a move, not a click; with no current row the recorded -1 matches
        // nothing.
        if (section + 1 == m_rowAtHeaderPress && CurrentRow() == m_rowAtHeaderPress)
            emit CurrentRowClicked();
    });
    gridaccessible::dropEarlierInterface(this);
}

Grid::~Grid() = default;

// Includes the header row, so a grid without data gives 1.
int Grid::RowCount() const { return m_model->rows(); }

void Grid::setRowCount(int rows)
{
    // Committed while the edited row is still there to take the text.
    commitEdit();
    // Removing rows may make Qt choose another current row, which is no move of the user's.
    QScopedValueRollback guard(m_programMove, true);
    m_model->setRows(std::max(rows, 1));
}

int Grid::Cols() const { return m_model->cols; }

void Grid::setCols(int cols)
{
    commitEdit();
    cols = std::max(cols, 1);
    QScopedValueRollback guard(m_programMove, true);
    m_model->setCols(cols);
    // A column that goes loses its list, and one added later starts without.
    m_comboLists.resize(cols);
    // Keeps the remembered column within the grid: column 5 becomes 3 when 4 columns are left.
    // With the fixed column alone it stays at 1, and setCurrentRow then refuses to move.
    m_col = std::min(m_col, std::max(cols - 1, 1));
}

// Gives -1 when no row is current, never the header's 0.
int Grid::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : -1;
}

void Grid::setCurrentRow(int row)
{
    if (row < 1 || row >= RowCount() || Cols() < 2)
        return;
    // Goes to the column last current, so that a move to another row keeps the column.
    int col = std::clamp(m_col, 1, Cols() - 1);
    // The current cell in a hidden column (a record id) would leave the
    // arrow keys nowhere to go: the first shown column takes it.
    if (isColumnHidden(col - 1))
        for (int c = 1; c < Cols(); ++c)
            if (!isColumnHidden(c - 1)) {
                col = c;
                break;
            }
    moveCurrent(row, col);
}

int Grid::CurrentCol() const { return m_col; }

void Grid::setCurrentCol(int col)
{
    commitEdit();
    if (col < 1 || col >= Cols())
        return;
    // Remembered even when no row is current; the next setCurrentRow goes to it.
    m_col = col;
    if (CurrentRow() > 0)
        moveCurrent(CurrentRow(), col);
}

// Expects a data row and column that exist. The edit is committed before the move, so its text
// lands in the cell being left; the whole row is then selected.
void Grid::moveCurrent(int row, int col)
{
    commitEdit();
    QScopedValueRollback guard(m_programMove, true);
    selectionModel()->setCurrentIndex(m_model->index(row - 1, col - 1),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString Grid::CellAt(int row, int col) const
{
    // A place outside the grid reads as an empty text; titles can be read through row 0 and column
    // 0.
    if (row < 0 || row >= RowCount() || col < 0 || col >= Cols())
        return {};
    return m_model->at(row, col);
}

// Writes titles as well as data, and ignores a place outside the grid. Unlike the calls that move
// or fill, it leaves an open edit open.
void Grid::setCellAt(int row, int col, const QString &text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= Cols())
        return;
    m_model->setCell(row, col, text);
}

void Grid::DeleteRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    commitEdit();
    QScopedValueRollback guard(m_programMove, true);
    m_model->removeRow(row);
}

void Grid::ScrollToCell(int row, int col)
{
    if (row < 1 || row >= RowCount())
        return;
    // Qt scrolls to no hidden column, so a hidden or fixed column borrows
    // the leftmost column in view, which moves only vertically.
    int target = col - 1;
    if (col < 1 || col >= Cols() || isColumnHidden(target))
        target = columnAt(0);
    // No column is in view, so there is nothing to scroll by.
    if (target < 0)
        return;
    scrollTo(m_model->index(row - 1, target), EnsureVisible);
}

void Grid::setEditingMode(int mode)
{
    commitEdit();
    m_editingMode = mode;
    // Two gates open together: the model's flag lets a cell be edited, and the triggers say what
    // starts it. Only zero or not counts here; the mode itself is just kept.
    m_model->editable = mode != 0;
    setEditTriggers(mode != 0 ? DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed
                              : NoEditTriggers);
}

void Grid::setColWidthTwips(int col, int twips)
{
    if (col == 0)
        verticalHeader()->setFixedWidth(twipsToPixelsX(twips));
    else if (col > 0 && col < Cols())
        setColumnWidth(col - 1, twipsToPixelsX(twips));
}

void Grid::setColHidden(int col, bool hidden)
{
    // The fixed column is the vertical header, so hiding it hides that header.
    if (col == 0)
        verticalHeader()->setVisible(!hidden);
    else if (col > 0 && col < Cols() && isColumnHidden(col - 1) != hidden) {
        // Reached only when the state really changes, so a repeated call announces nothing.
        setColumnHidden(col - 1, hidden);
        gridaccessible::announceColumnsShown(this);
    }
}

void Grid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= Cols())
        return;
    m_model->alignments[col] = alignment;
    // Repaints the data rows by view number: 4 rows give 0 to 2. The fixed column has no view
    // column, and a header alone has no rows to name.
    if (col > 0 && RowCount() > 1)
        emit m_model->dataChanged(m_model->index(0, col - 1), m_model->index(RowCount() - 2, col - 1),
                                  {Qt::TextAlignmentRole});
}

void Grid::setColComboList(int col, const QStringList &texts)
{
    // Used when the next editor opens; an empty list brings back the plain text editor.
    if (col > 0 && col < Cols())
        m_comboLists[col] = texts;
}

void Grid::fillFromRecordset(const ado::Recordset &rs, const QVector<int> &gridColumnOfField, bool trim)
{
    fillFromRecordset(rs, gridColumnOfField, trim, {});
}

void Grid::fillFromRecordset(const ado::Recordset &rs, const QVector<int> &gridColumnOfField, bool trim,
                             const RowAdjust &adjust)
{
    // The records are added below the rows already there; to replace those, set the row count to 1
    // first.
    commitEdit();
    QScopedValueRollback guard(m_programMove, true);
    m_model->appendRecords(rs, gridColumnOfField, trim, adjust);
}

void Grid::fillRowFromRecordset(int row, const ado::Recordset &rs, int record, const QVector<int> &gridColumnOfField,
                                bool trim, const RowAdjust &adjust)
{
    // The header row cannot be filled this way, and a row or record that does not exist changes
    // nothing.
    if (row < 1 || row >= RowCount() || record < 0 || record >= rs.rowCount())
        return;
    m_model->refillRow(row, rs, record, gridColumnOfField, trim, adjust);
}

// Writes the open editor's text into its cell and closes it, or does nothing when no cell is being
// edited. Calls that change rows, columns or the current cell run it first, while the cell still
// has its place.
void Grid::commitEdit()
{
    if (state() != EditingState || !m_editor)
        return;
    QWidget *editor = m_editor;
    // The text must be taken before closing, which drops it; NoHint keeps the view from opening
    // another cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void Grid::leaveByTab(bool forward)
{
    // Committed first, so that whatever takes the focus finds the cell's new text.
    commitEdit();
    focusNextPrevChild(forward);
}

void Grid::keyPressEvent(QKeyEvent *event)
{
    // X sends the menu key as a key press and then as a menu event.
    m_menuKeyPressed = event->key() == Qt::Key_Menu;
    if (isMenuKey(*event)) {
        // Not passed on to the view, so the key raises the menu once.
        keyboardMenu(event->modifiers());
        return;
    }
    QTableView::keyPressEvent(event);
}

void Grid::contextMenuEvent(QContextMenuEvent *event)
{
    // The right button raised GridMouseButton on its press already.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    // The key press has raised the menu already. The flag is cleared on reading, and by any other
    // key press, so it swallows one menu event at most.
    if (std::exchange(m_menuKeyPressed, false))
        return;
    keyboardMenu(event->modifiers());
}

void Grid::keyboardMenu(Qt::KeyboardModifiers modifiers)
{
    // The grid's top left corner serves when there is no current cell or it is scrolled out of
    // view.
    QPoint at(1, 1);
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const QRect cell = visualRect(current);
        if (cell.isValid() && viewport()->rect().intersects(cell))
            at = viewport()->mapTo(this, cell.center());
    }
    // Reported as a press of the right button, so one handler serves mouse and keyboard. Shift is
    // taken out because it belongs to Shift+F10: that key reports 0, Ctrl with the menu key 2.
    emit GridMouseButton(2, shiftState(modifiers & ~Qt::ShiftModifier), pixelsToTwipsX(at.x()),
                         pixelsToTwipsY(at.y()));
    // A handler that opened its menu without waiting for it has left it as the active popup; its
    // first usable entry is marked, so the keyboard can go on from there.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu || menu->activeAction())
        return;
    const auto actions = menu->actions();
    for (QAction *a : actions) {
        if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
            menu->setActiveAction(a);
            break;
        }
    }
}

// QTableView's own announcements number the cells with the hidden columns
// counted, which the accessible table leaves out: ours go instead.
void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    gridaccessible::announceCurrent(this, current);
    // When nothing is current any more, the last column stays remembered for the next
    // setCurrentRow.
    if (current.isValid())
        m_col = current.column() + 1;
    // A move along the same row is not told. With no row before, previous.row() is -1, so the
    // first row chosen counts as a move.
    if (!m_programMove && current.isValid() && current.row() != previous.row())
        emit SelectionChanged();
}

void Grid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    gridaccessible::announceSelection(this, selected, deselected);
}

bool Grid::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the header handles the press, so this is still the row that was
    // current until then; the press itself goes on as usual.
    if (event->type() == QEvent::MouseButtonPress && watched == verticalHeader()->viewport())
        m_rowAtHeaderPress = CurrentRow();
    return QTableView::eventFilter(watched, event);
}

void Grid::mousePressEvent(QMouseEvent *event)
{
    // Read before the view handles the press, which may move the current row.
    const int rowBefore = CurrentRow();
    QTableView::mousePressEvent(event);
    // A press on empty space leaves the row as it was but is no click on it: indexAt finds no cell
    // there, which gives 0 and not the row.
    if (event->button() == Qt::LeftButton && rowBefore > 0 && CurrentRow() == rowBefore
        && indexAt(event->position().toPoint()).row() + 1 == rowBefore)
        emit CurrentRowClicked();
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 4; break;
    // Other buttons raise no GridMouseButton.
    default: return;
    }
    const int shift = shiftState(event->modifiers());
    // The event counts from the viewport, the signal from the grid's own corner, with the headers
    // included.
    const QPoint pos = viewport()->mapTo(this, event->position().toPoint());
    emit GridMouseButton(button, shift, pixelsToTwipsX(pos.x()), pixelsToTwipsY(pos.y()));
}

} // namespace platform
