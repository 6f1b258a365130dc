/*
 * Drives platform::Grid through simulated mouse, key, input method and menu events as well as
 * direct calls, and checks the result in its cells, its Qt model, its signals and its accessible
 * table. The grid numbers rows and columns with row 0 as captions and column 0 as the fixed
 * column, while the model, the view and the accessible table start at the first data cell, so many
 * checks take one from a grid number. Tests build a fresh grid, either alone with makeGrid or
 * between two boxes in a Form. Key events go to the focus widget, so the window has to be active
 * before typing starts.
 */
#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/twips.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using platform::Grid;
namespace ado = platform::ado;

// The key handlers of editKeyPress are stored in its data table as QVariants and read back by
// QFETCH, which works through the metatype.
Q_DECLARE_METATYPE(std::function<void(int &)>)

namespace {

// A shown grid of `cols` columns (captions 列1, 列2, ...) and `rows` data
// rows whose cells read "r<row>c<col>".
std::unique_ptr<Grid> makeGrid(int cols, int rows)
{
    // The column count includes the fixed column 0, so makeGrid(4, 3) has the data columns 1 to 3.
    auto grid = std::make_unique<Grid>();
    grid->setCols(cols);
    for (int c = 1; c < cols; ++c)
        grid->setCellAt(0, c, QStringLiteral("列%1").arg(c));
    // The grid's row count includes the caption row, hence one more than the data rows.
    grid->setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c < cols; ++c)
            grid->setCellAt(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    grid->resize(500, 300);
    grid->show();
    grid->activateWindow();
    // Focus and typed keys depend on an active window. A timeout here gives just a warning and the
    // test goes on, so look for that warning first when a later focus check fails.
    if (!QTest::qWaitForWindowActive(grid.get()))
        qWarning("grid window not active");
    return grid;
}

// Cell (2, 1) of the grid is model index (1, 0). The point is in viewport coordinates, so mouse
// events that use it must be sent to the viewport and not to the grid itself. A hidden column has
// no rectangle to aim at; callers pass a shown one.
QPoint cellCenter(const Grid &grid, int row, int col)
{
    return grid.visualRect(grid.model()->index(row - 1, col - 1)).center();
}

void clickCell(Grid &grid, int row, int col, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {})
{
    QTest::mouseClick(grid.viewport(), button, mods, cellCenter(grid, row, col));
}

// Press, release, and the second press that the platform turns into a
// double click (QTest's own double click leaves out the first click).
void doubleClickCell(Grid &grid, int row, int col)
{
    // Taken once, before the first click, so that the whole sequence hits the same point even if
    // the click changes the view.
    const QPoint at = cellCenter(grid, row, col);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
}

// The cell editor the grid shows, if any.
QWidget *openEditor(const Grid &grid)
{
    // Item views make their editors children of the viewport. A closed editor can remain such a
    // child until its deferred deletion, so an invisible one does not count as open.
    for (QWidget *w : grid.viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)))
            return w;
    return nullptr;
}

// Types into whatever has the focus, one key at a time with the events in
// between handled, as a user types (QTest's own helpers know only Latin-1).
void typeText(const QString &text)
{
    for (QChar c : text) {
        // Looked up again for each key, because a key may open or close the editor and so move the
        // focus. A failed check returns from this helper alone; the calling test continues.
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        // Return and Backspace are sent as real keys. Other ASCII characters get the key code of
        // their upper-case form, so 'a' is sent as Qt::Key_A with the text "a"; a character such
        // as 中 has no key code and travels in the event's text.
        if (c == u'\r')
            QTest::keyClick(target, Qt::Key_Return);
        else if (c == u'\b')
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::sendKeyEvent(QTest::Click, target,
                                c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        QApplication::processEvents();
    }
}

QStringList column(const Grid &grid, int col)
{
    // Starts below the captions, so the list has RowCount() - 1 entries and is empty for a grid
    // with nothing but its header.
    QStringList texts;
    for (int r = 1; r < grid.RowCount(); ++r)
        texts << grid.CellAt(r, col);
    return texts;
}

// A form as the windows have one: a box, the grid, a box, and the
// window's own Esc (its hidden cancel button).
struct Form {
    // Declared first because the members below take it as their parent while they are initialised.
    // It owns them, and being destroyed last it deletes them, so the raw pointers need no cleanup.
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    Grid *grid = new Grid(&window);
    QLineEdit *after = new QLineEdit(&window);
    // Counts how often Esc reached the window's shortcut.
    int windowEsc = 0;

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        grid->setCols(3);
        grid->setRowCount(3);
        for (int r = 1; r < 3; ++r)
            for (int c = 1; c < 3; ++c)
                grid->setCellAt(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        // The context covers the window and its children, so Esc pressed in the grid or in a cell
        // editor would also fire this shortcut unless the grid takes the key first.
        // escEndsOnlyTheCellEdit relies on that.
        auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
        esc->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(esc, &QShortcut::activated, &window, [this] { ++windowEsc; });
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("form window not active");
    }
};


// The grid's accessible table, which must be one.
QAccessibleTableInterface *accessibleTable(Grid &grid)
{
    // The result is null both for a missing interface and for one with another role, so a single
    // null check in the caller covers the role too.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&grid);
    return iface && iface->role() == QAccessible::Table ? iface->tableInterface() : nullptr;
}

QString nameOf(QAccessibleInterface *iface) { return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>"); }

// Every child of the grid's table, as a screen reader walks it: each one
// valid, found again at its own index, and reading what the grid shows
// there (the captions of `shownCols`, then the cells row by row).
void walkEveryChild(Grid &grid, const QList<int> &shownCols)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(table);
    const int width = int(shownCols.size());
    // RowCount() includes the captions, which are children like the cells; the fixed column adds
    // none. Two shown columns and three data rows make 2 * 4 = 8 children.
    QCOMPARE(table->childCount(), width * grid.RowCount());
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface *child = table->child(i);
        QVERIFY2(child && child->isValid(), qPrintable(QString::number(i)));
        // The way back from child to index must agree with the way forward, or a screen reader
        // would lose its place.
        QCOMPARE(table->indexOfChild(child), i);
        QCOMPARE(child->parent(), table);
        // With shownCols {2, 3}, child 5 is in row 5 / 2 = 2 and in column shownCols[1] = 3, so it
        // must read r2c3 in a grid from makeGrid. With no shown columns the child count is 0 and
        // the loop body with its division by width is not reached.
        const int row = i / width; // the grid's row: 0 the captions
        const int col = shownCols[i % width];
        QCOMPARE(child->role(), row == 0 ? QAccessible::ColumnHeader : QAccessible::Cell);
        QCOMPARE(child->text(QAccessible::Name), grid.CellAt(row, col));
        if (row > 0) {
            QAccessibleTableCellInterface *cell = child->tableCellInterface();
            QVERIFY(cell);
            // Cell positions leave out the caption row and the hidden columns: grid row 1 is row
            // 0, and the column is the position among the shown ones.
            QCOMPARE(cell->rowIndex(), row - 1);
            QCOMPARE(cell->columnIndex(), i % width);
            QCOMPARE(cell->table(), table);
        }
    }
    // An index one past the end must give null and not a stray cell.
    QVERIFY(!table->child(table->childCount()));
}
} // namespace

// QTest runs a slot once for each row of the table built by the slot of the same name with _data.
// Each run makes its own grid, so no run depends on what another left behind.
class TestGrid : public QObject {
    Q_OBJECT
private slots:
    void rowCountOneKeepsOnlyTheHeader();
    void raisingRowCountAppendsEmptyRows();
    void deleteRowMovesRowsUp_data();
    void deleteRowMovesRowsUp();
    void movingCurrentColCommitsTheEdit();
    void editingMode_data();
    void editingMode();
    void editKeyPress_data();
    void editKeyPress();
    void comboListOfAColumn();
    void mouseButtons_data();
    void mouseButtons();
    void tabLeavesTheGrid_data();
    void tabLeavesTheGrid();
    void escEndsOnlyTheCellEdit();
    void menuFromTheKeyboard_data();
    void menuFromTheKeyboard();
    void selectionChangedOnlyForTheUser();
    void clickOnTheCurrentRow_data();
    void clickOnTheCurrentRow();
    void fillFromRecordset_data();
    void fillFromRecordset();
    void fillFromRecordsetAdjustsEachRow();
    void scrollToCellKeepsTheCurrentRow();
    void arrowKeysAfterTheProgramChoseARow();
    void designSettings();
    void accessibleTableHasOnlyShownColumns_data();
    void accessibleTableHasOnlyShownColumns();
    void accessibleCurrentRowReadsTheShownCells_data();
    void accessibleCurrentRowReadsTheShownCells();
    void accessibleCellsAfterRowsChange_data();
    void accessibleCellsAfterRowsChange();
};

// Lowering the count to 1 removes the data rows along with the current row, but the captions and
// the hidden state of columns must survive, since windows refill a grid after emptying it this
// way.
void TestGrid::rowCountOneKeepsOnlyTheHeader()
{
    auto grid = makeGrid(4, 3);
    grid->setColHidden(3, true);
    grid->setCurrentRow(2);

    grid->setRowCount(1);

    QCOMPARE(grid->RowCount(), 1);
    QCOMPARE(grid->model()->rowCount(), 0);
    // With no data row left, there is no current row, which reads as -1.
    QCOMPARE(grid->CurrentRow(), -1);
    QCOMPARE(grid->CellAt(0, 1), QStringLiteral("列1"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("列2"));
    QVERIFY(grid->isColumnHidden(2));
    // Reading a row that does not exist gives an empty text.
    QVERIFY(grid->CellAt(1, 1).isEmpty());
}

void TestGrid::raisingRowCountAppendsEmptyRows()
{
    auto grid = makeGrid(3, 2);

    // Raising the count by one appends a row and leaves the texts above it alone.
    grid->setRowCount(grid->RowCount() + 1);
    QCOMPARE(grid->RowCount(), 4);
    QCOMPARE(column(*grid, 1), (QStringList{"r1c1", "r2c1", ""}));
    grid->setCellAt(3, 2, QStringLiteral("新"));
    QCOMPARE(grid->model()->index(2, 1).data().toString(), QStringLiteral("新"));

    // Passing through 1 discards the old texts, so the three rows that come back are empty and do
    // not show r1c2 again.
    grid->setRowCount(1);
    grid->setRowCount(4); // room for three records
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(column(*grid, 2), (QStringList{"", "", ""}));
}

void TestGrid::deleteRowMovesRowsUp_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("first") << 3 << 1 << QStringList{"r2c1", "r3c1"};
    QTest::newRow("middle") << 3 << 2 << QStringList{"r1c1", "r3c1"};
    QTest::newRow("last") << 3 << 3 << QStringList{"r1c1", "r2c1"};
    QTest::newRow("only row") << 1 << 1 << QStringList{};
    // Row 0 holds the captions; asking to delete it changes nothing, so the one data row stays.
    QTest::newRow("header is kept") << 1 << 0 << QStringList{"r1c1"};
}

void TestGrid::deleteRowMovesRowsUp()
{
    QFETCH(int, rows);
    QFETCH(int, deleted);
    QFETCH(QStringList, left);
    auto grid = makeGrid(3, rows);

    grid->DeleteRow(deleted);

    // The list holds data rows only; the added one is the caption row.
    QCOMPARE(grid->RowCount(), left.size() + 1);
    QCOMPARE(column(*grid, 1), left);
    QCOMPARE(grid->CellAt(0, 1), QStringLiteral("列1"));
    // The expected text comes from column 1 of the same row: where that reads r3c1, column 2 must
    // read r3c2. A delete that shifted one column alone would fail here.
    for (int r = 1; r < grid->RowCount(); ++r) // the second column moved along
        QCOMPARE(grid->CellAt(r, 2), QString(left[r - 1]).replace(QStringLiteral("c1"), QStringLiteral("c2")));
}

// A move of the current column by the program must end an open edit and store its text in the cell
// where the edit began, not in the cell that becomes current.
void TestGrid::movingCurrentColCommitsTheEdit()
{
    auto grid = makeGrid(4, 3);
    grid->setEditingMode(2);
    clickCell(*grid, 2, 1);
    QCOMPARE(grid->CurrentRow(), 2);
    QCOMPARE(grid->CurrentCol(), 1);

    // The key that opens the editor also replaces the old text, so x followed by yz gives xyz and
    // not r2c1xyz.
    QTest::keyClick(grid.get(), 'x'); // a typed key opens the editor
    QVERIFY(openEditor(*grid));
    typeText(QStringLiteral("yz"));
    // While the editor is open the cell keeps its old text; typing alone stores nothing.
    QCOMPARE(grid->CellAt(2, 1), QStringLiteral("r2c1")); // not yet

    grid->setCurrentCol(3);

    QCOMPARE(grid->CellAt(2, 1), QStringLiteral("xyz"));
    QCOMPARE(grid->CurrentCol(), 3);
    QCOMPARE(grid->CurrentRow(), 2);
    QVERIFY(!openEditor(*grid));
}

void TestGrid::editingMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("afterTyping");
    QTest::newRow("0 locks the cells") << 0 << "r1c2";
    QTest::newRow("2 lets the user type") << 2 << "q";
}

void TestGrid::editingMode()
{
    QFETCH(int, mode);
    QFETCH(QString, afterTyping);
    auto grid = makeGrid(3, 2);
    grid->setEditingMode(mode);
    QCOMPARE(grid->EditingMode(), mode);

    doubleClickCell(*grid, 1, 2);
    QCOMPARE(openEditor(*grid) != nullptr, mode == 2);
    // In mode 2 the focus is in the editor, where Ctrl+A selects r1c2 so that q replaces it. In
    // mode 0 the grid itself still has the focus and the same keys must leave the cell alone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), 'q');
    // Commits the edit if there is one; the cell is compared after that.
    grid->setCurrentCol(1);

    QCOMPARE(grid->CellAt(1, 2), afterTyping);
}

// Each row types a text through a handler that may change the key code, then lists the codes the
// handler was given, before its own change, whether the editor is still open and what the cell
// holds in the end.
void TestGrid::editKeyPress_data()
{
    using Handler = std::function<void(int &)>;
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("viaInputMethod");
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("stillEditing");
    QTest::addColumn<QString>("cell");

    const Handler none = [](int &) {};
    // Lets Backspace, code 8, and digits through and turns other codes into 0. That includes
    // Enter, code 13, which is why the "dropped Enter" row below goes on editing.
    const Handler digitsOnly = [](int &key) {
        if (key != 8 && (key < '0' || key > '9'))
            key = 0;
    };
    QTest::newRow("keys pass") << "ab1" << false << none << QList<int>{'a', 'b', '1'} << true << "ab1";
    QTest::newRow("0 drops a key")
        << "1a2" << false << digitsOnly << QList<int>{'1', 'a', '2'} << true << "12";
    QTest::newRow("a key replaced")
        << "x1x" << false << Handler([](int &key) { if (key == 'x') key = 'y'; })
        << QList<int>{'x', '1', 'x'} << true << "y1y";
    QTest::newRow("backspace is 8") << "ab\b" << false << none << QList<int>{'a', 'b', 8} << true << "a";
    // The replacement counts as the key itself: + becomes Enter, ends the edit and leaves 5
    // without a plus sign.
    QTest::newRow("a key replaced by Enter")
        << "5+" << false << Handler([](int &key) { if (key == '+') key = 13; })
        << QList<int>{'5', '+'} << false << "5";
    QTest::newRow("Enter ends the edit") << "7\r" << false << none << QList<int>{'7', 13} << false << "7";
    QTest::newRow("dropped Enter keeps editing")
        << "7\r8" << false << digitsOnly << QList<int>{'7', 13, '8'} << true << "78";
    // A character beyond ASCII arrives as its negated UTF-16 code: 中 is U+4E2D and comes as
    // -0x4E2D.
    QTest::newRow("Chinese as negative codes")
        << "中文" << false << none << QList<int>{-0x4E2D, -0x6587} << true << "中文";
    // Text committed in one piece is still offered one character at a time, so 中 is dropped from
    // the middle and 12 remains.
    QTest::newRow("input method text is filtered")
        << "1中2" << true << digitsOnly << QList<int>{'1', -0x4E2D, '2'} << true << "12";
}

void TestGrid::editKeyPress()
{
    using Handler = std::function<void(int &)>;
    QFETCH(QString, typed);
    QFETCH(bool, viaInputMethod);
    QFETCH(Handler, handler);
    QFETCH(QList<int>, codes);
    QFETCH(bool, stillEditing);
    QFETCH(QString, cell);

    auto grid = makeGrid(3, 2);
    // Row 3 starts empty, so the final text comes from the typed keys alone and needs no selecting
    // first.
    grid->setRowCount(4); // row 3 is empty
    grid->setEditingMode(2);
    QList<int> seen;
    // The code is passed by reference and the handler changes it in place, so it is recorded
    // before the handler runs. A failed comparison in here leaves just the lambda, not the test.
    connect(grid.get(), &Grid::EditKeyPress, this, [&](int row, int col, int &key) {
        QCOMPARE(row, 3);
        QCOMPARE(col, 2);
        seen << key;
        handler(key);
    });

    doubleClickCell(*grid, 3, 2);
    QWidget *editor = openEditor(*grid);
    QVERIFY(editor);
    if (viaInputMethod) {
        // An input method delivers its text in an event of its own with no key press, so this path
        // does not go through typeText.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(editor, &commit);
    } else {
        typeText(typed);
    }
    // Must come before the move to column 1, which closes the editor and commits its text.
    QCOMPARE(openEditor(*grid) != nullptr, stillEditing);
    grid->setCurrentCol(1);

    QCOMPARE(seen, codes);
    QCOMPARE(grid->CellAt(3, 2), cell);
}

void TestGrid::comboListOfAColumn()
{
    auto grid = makeGrid(4, 2);
    const QStringList permitted{"甲类", "乙类", "丙类"};
    grid->setColComboList(2, permitted);
    // The text already in the cell decides which entry the list starts on.
    grid->setCellAt(1, 2, QStringLiteral("乙类"));
    grid->setEditingMode(2);

    doubleClickCell(*grid, 1, 2);
    auto *combo = qobject_cast<QComboBox *>(openEditor(*grid));
    QVERIFY(combo);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    QCOMPARE(offered, permitted);
    QCOMPARE(combo->currentText(), QStringLiteral("乙类"));
    QVERIFY(!combo->isEditable());
    // One step down from 乙类, the second entry, is 丙类; the following change of column commits that
    // choice.
    QTest::keyClick(combo, Qt::Key_Down);
    grid->setCurrentCol(1);
    QCOMPARE(grid->CellAt(1, 2), QStringLiteral("丙类"));

    // Another column keeps a free text editor.
    doubleClickCell(*grid, 1, 3);
    QVERIFY(qobject_cast<QLineEdit *>(openEditor(*grid)));
}

// The expected codes are 1, 2 and 4 for the left, right and middle button. The modifiers come as a
// bit mask, where Shift alone gives 1 and Ctrl with Alt gives 6.
void TestGrid::mouseButtons_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shift");
    QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << 1 << 0;
    QTest::newRow("right with Shift") << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << 2 << 1;
    QTest::newRow("middle with Ctrl+Alt")
        << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << 4 << 6;
}

void TestGrid::mouseButtons()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(int, code);
    QFETCH(int, shift);
    auto grid = makeGrid(3, 3);
    QSignalSpy spy(grid.get(), &Grid::GridMouseButton);

    // The same point clickCell aims at, kept to work out the position the signal should report.
    const QPoint atViewport = cellCenter(*grid, 2, 2);
    clickCell(*grid, 2, 2, button, mods);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].toInt(), code);
    QCOMPARE(spy[0][1].toInt(), shift);
    // Twips from the grid's corner, past its header row and fixed column.
    const QPoint atGrid = grid->viewport()->mapTo(grid.get(), atViewport);
    // Shows that the header and the fixed column really add an offset; without one, a position
    // measured from the viewport would pass the next two checks as well.
    QVERIFY(atGrid.x() > atViewport.x() && atGrid.y() > atViewport.y());
    // There are 1440 twips to a logical inch, so at 96 dots per inch one pixel is 15 twips and x =
    // 100 is reported as 1500.
    QCOMPARE(spy[0][2].toInt(), qRound(atGrid.x() * 1440.0 / grid->logicalDpiX()));
    QCOMPARE(spy[0][3].toInt(), qRound(atGrid.y() * 1440.0 / grid->logicalDpiY()));
}

// Tab and Shift+Tab must go to the neighbouring box both from the grid and from an open cell
// editor, where the edit is committed on the way out.
void TestGrid::tabLeavesTheGrid_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<bool>("forward");
    QTest::newRow("Tab") << false << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+Tab") << false << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Tab in a cell edit") << true << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+Tab in a cell edit") << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
}

void TestGrid::tabLeavesTheGrid()
{
    QFETCH(bool, editing);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(bool, forward);
    Form form;
    form.grid->setEditingMode(editing ? 2 : 0);
    clickCell(*form.grid, 2, 1);
    // Settles that the click put the focus on the grid itself, the starting point for the Tab
    // below.
    QCOMPARE(QApplication::focusWidget(), form.grid);
    if (editing) {
        QTest::keyClick(form.grid, 'n');
        QVERIFY(openEditor(*form.grid));
        typeText(QStringLiteral("ew"));
    }

    // Goes to the focus widget, which is the cell editor in the editing rows and the grid in the
    // others.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods);

    QCOMPARE(QApplication::focusWidget(), forward ? form.after : form.before);
    QVERIFY(!openEditor(*form.grid));
    // Tab must not step to the next cell, as a table view does by default; the current cell stays
    // at (2, 1).
    QCOMPARE(form.grid->CurrentRow(), 2);
    QCOMPARE(form.grid->CurrentCol(), 1);
    // The key n opened the editor and ew followed, so leaving by Tab stores new.
    QCOMPARE(form.grid->CellAt(2, 1), editing ? QStringLiteral("new") : QStringLiteral("r2c1"));

    // And back into the grid from the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::ShiftModifier : Qt::NoModifier);
    // The opposite Tab brings the focus to the grid as a whole, not to an editor.
    QCOMPARE(QApplication::focusWidget(), form.grid);
}

void TestGrid::escEndsOnlyTheCellEdit()
{
    Form form;
    form.grid->setEditingMode(2);
    clickCell(*form.grid, 1, 2);
    QTest::keyClick(form.grid, 'x');
    QVERIFY(openEditor(*form.grid));

    // Sent to the editor that has the focus. The grid must use the key up there, since the
    // window's shortcut also covers its children.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    QVERIFY(!openEditor(*form.grid));
    QCOMPARE(form.windowEsc, 0);
    // Esc throws the typed x away and the old text stands.
    QCOMPARE(form.grid->CellAt(1, 2), QStringLiteral("r1c2"));
    QCOMPARE(QApplication::focusWidget(), form.grid);
    QVERIFY(form.window.isVisible());

    // Without a cell edit, Esc is the window's again.
    QTest::keyClick(form.grid, Qt::Key_Escape);
    QCOMPARE(form.windowEsc, 1);
}

void TestGrid::menuFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<bool>("asEvent");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    // The key column is unused in this row, because the test sends the event directly.
    QTest::newRow("the platform's keyboard menu event") << 0 << Qt::KeyboardModifiers() << true;
}

void TestGrid::menuFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(bool, asEvent);
    Form form;
    // Makes (2, 2) the current cell. The signal is connected further down, after this click, so
    // the left press is not among the recorded ones.
    clickCell(*form.grid, 2, 2);
    // A window's menu on the right button, its first entry disabled.
    QMenu menu(&form.window);
    QAction *off = menu.addAction(QStringLiteral("甲"));
    off->setEnabled(false);
    menu.addSeparator();
    QAction *first = menu.addAction(QStringLiteral("乙"));
    menu.addAction(QStringLiteral("丙"));
    QList<QList<int>> presses;
    connect(form.grid, &Grid::GridMouseButton, this, [&](int button, int shift, int x, int y) {
        presses << QList<int>{button, shift, x, y};
        // Opens the menu at the reported place, turned from twips back into pixels, the way a
        // window answers a right click.
        if (button == 2)
            menu.popup(form.grid->mapToGlobal(QPoint(platform::twipsToPixelsX(x), platform::twipsToPixelsY(y))));
    });

    if (asEvent) {
        // The event's own position, (1, 1), is away from the current cell, so a grid that merely
        // passed it on would fail the position check below.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1), form.grid->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(form.grid, &event);
    } else {
        QTest::keyClick(form.grid, Qt::Key(key), mods);
    }

    // A keyboard request must arrive as one right button press, code 2, without modifiers, even
    // though Shift was held for Shift+F10.
    QCOMPARE(presses.size(), 1);
    QCOMPARE(presses[0][0], 2);
    QCOMPARE(presses[0][1], 0);
    // At the current cell.
    const QPoint at(platform::twipsToPixelsX(presses[0][2]), platform::twipsToPixelsY(presses[0][3]));
    const QRect cell = form.grid->visualRect(form.grid->model()->index(1, 1));
    // The cell's rectangle is relative to the viewport and the reported point to the grid, so the
    // rectangle is shifted by the viewport's place in the grid. The extra pixel on each side
    // allows for rounding from pixels to twips and back.
    QVERIFY(cell.translated(form.grid->viewport()->pos()).adjusted(-1, -1, 1, 1).contains(at));
    QCOMPARE(QApplication::activePopupWidget(), &menu);
    // The first entry that can be chosen is highlighted, past the disabled 甲 and the separator, so
    // that Enter works at once.
    QCOMPARE(menu.activeAction(), first);
    // Closed here so that the next event meets the grid without an open popup.
    menu.close();

    // The menu event the window system sends after the menu key asks once.
    QContextMenuEvent after(QContextMenuEvent::Keyboard, QPoint(1, 1), form.grid->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(form.grid, &after);
    // After the menu key the event belongs to the same request and adds nothing. After Shift+F10,
    // or after an earlier menu event, it is a request of its own and makes two.
    QCOMPARE(presses.size(), key == Qt::Key_Menu ? 1 : 2);
    menu.close();
}

// The signal reports a change of row made by mouse or keyboard. A click in another column of the
// same row does not count, and neither do changes made by calls.
void TestGrid::selectionChangedOnlyForTheUser()
{
    auto grid = makeGrid(3, 4);
    QSignalSpy spy(grid.get(), &Grid::SelectionChanged);

    clickCell(*grid, 2, 1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(grid->CurrentRow(), 2);

    clickCell(*grid, 2, 2); // the same row
    QCOMPARE(spy.count(), 1);

    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(grid->CurrentRow(), 3);

    // Whole rows, one at a time.
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
    // The selection model counts from 0, so its row 2 is the grid's row 3.
    QCOMPARE(grid->selectionModel()->selectedRows()[0].row(), 2);

    // The program's own moves are not the user's.
    grid->setCurrentRow(1);
    // From four data rows, deleting one leaves three and a row count of 2 leaves one. The current
    // row changes or is at risk in these steps, yet the spy must stay at 2.
    grid->DeleteRow(1);
    grid->setRowCount(2);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(grid->CurrentRow(), 1);
}

// A left click on the row current before it, on a cell or on the row's
// fixed cell, is told apart from a click that makes another row current.
void TestGrid::clickOnTheCurrentRow_data()
{
    QTest::addColumn<bool>("fixedCell");
    QTest::newRow("on a cell") << false;
    QTest::newRow("on the fixed column") << true;
}

void TestGrid::clickOnTheCurrentRow()
{
    QFETCH(bool, fixedCell);
    auto grid = makeGrid(3, 3);
    QSignalSpy chosen(grid.get(), &Grid::SelectionChanged);
    QSignalSpy again(grid.get(), &Grid::CurrentRowClicked);
    // Clicks either cell (row, 2) or the fixed cell of the same row, so that the checks below run
    // unchanged for both. The fixed cells belong to the vertical header, which has a viewport of
    // its own.
    const auto click = [&](int row, Qt::MouseButton button = Qt::LeftButton) {
        if (!fixedCell) {
            clickCell(*grid, row, 2, button);
            return;
        }
        QHeaderView *fixed = grid->verticalHeader();
        // The header's sections count from 0; half the section's height added to its top gives the
        // middle of the row.
        const int y = fixed->sectionViewportPosition(row - 1) + fixed->sectionSize(row - 1) / 2;
        QTest::mouseClick(fixed->viewport(), button, {}, QPoint(fixed->width() / 2, y));
    };

    // The row the program made current, clicked: once, and no row change.
    grid->setCurrentRow(1);
    // The program's choice above must not have emitted anything, so this first click is the first
    // count for the second spy.
    click(1);
    QCOMPARE(grid->CurrentRow(), 1);
    QCOMPARE(again.count(), 1);
    QCOMPARE(chosen.count(), 0);

    // Another row: a row change only.
    click(3);
    // The row was not current when the button went down, so the click counts as a change of row
    // and not also as a click on the current row.
    QCOMPARE(grid->CurrentRow(), 3);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(again.count(), 1);

    click(3);
    QCOMPARE(again.count(), 2);
    QCOMPARE(chosen.count(), 1);

    // The right button, and a click below the last row, choose nothing.
    click(3, Qt::RightButton);
    // Three data rows do not fill a grid 300 pixels high, so a point just above the viewport's
    // lower edge lies on no row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, grid->viewport()->height() - 2));
    QCOMPARE(grid->CurrentRow(), 3);
    QCOMPARE(again.count(), 2);
    QCOMPARE(chosen.count(), 1);
}

void TestGrid::fillFromRecordset_data()
{
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("notes");
    // The third note is stored with a trailing blank: trimming gives "x y" and keeps the blank
    // inside. A null field gives an empty text in both rows of this table.
    QTest::newRow("trimmed") << true << QStringList{"张三", "李四", ""} << QStringList{"", "", "x y"};
    QTest::newRow("as stored") << false << QStringList{"  张三 ", "李四", ""} << QStringList{"", "  ", "x y "};
}

void TestGrid::fillFromRecordset()
{
    QFETCH(bool, trim);
    QFETCH(QStringList, names);
    QFETCH(QStringList, notes);

    ado::Recordset rs;
    rs.appendField("id", ado::adInteger);
    rs.appendField("name");
    rs.appendField("skipped");
    rs.appendField("note");
    rs.Open();
    const QList<QVariantList> records{{1, "  张三 ", "a", QVariant()},
                                      {2, "李四", "b", "  "},
                                      {3, QVariant(), "c", "x y "}};
    for (const QVariantList &record : records) {
        // A record's fields are set between AddNew and Update, which completes the record.
        rs.AddNew();
        for (int f = 0; f < record.size(); ++f)
            rs.Fields(f).setValue(record[f]);
        rs.Update();
    }

    auto grid = makeGrid(5, 1); // a row already there stays first
    QSignalSpy inserted(grid->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);

    // Entry f of the list is the grid column for field f, and -1 leaves the field out: id goes to
    // column 4, name to 1, note to 3. Column 2 is named by no entry and stays empty in the new
    // rows.
    grid->fillFromRecordset(rs, {4, 1, -1, 3}, trim);

    // The caption row, the row already there and three records.
    QCOMPARE(grid->RowCount(), 5);
    // The records arrive in a single insertion with their texts in place, so the view updates once
    // however many there are. A fill that set cell after cell would show up in the second spy.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(column(*grid, 1), QStringList{"r1c1"} + names);
    QCOMPARE(column(*grid, 2), (QStringList{"r1c2", "", "", ""}));
    QCOMPARE(column(*grid, 3), QStringList{"r1c3"} + notes);
    QCOMPARE(column(*grid, 4), (QStringList{"r1c4", "1", "2", "3"}));
    QCOMPARE(grid->model()->index(1, 0).data().toString(), names[0]); // the view sees them
}

// The adjusting fill hands each appended row to the caller once, after the
// plain copy, with the record it came from; what the caller writes is what
// the grid shows, still without a signal per cell.
void TestGrid::fillFromRecordsetAdjustsEachRow()
{
    ado::Recordset rs;
    rs.appendField("id", ado::adInteger);
    rs.appendField("amount");
    rs.Open();
    // A plain amount, a null one and one padded with blanks, to cover the branches of the
    // adjustment below.
    const QList<QVariantList> records{{7, "12.50"}, {8, QVariant()}, {9, " -999.00 "}};
    for (const QVariantList &record : records) {
        rs.AddNew();
        rs.Fields(0).setValue(record[0]);
        rs.Fields(1).setValue(record[1]);
        rs.Update();
    }

    auto grid = makeGrid(4, 1);
    QSignalSpy inserted(grid->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    QList<int> seen;
    // The -1 keeps the amount out of the plain copy, so row[2] is still empty when the callback
    // runs. The row is indexed by grid column; the record number counts from 0 in the recordset,
    // not from the grid row where the record lands.
    grid->fillFromRecordset(rs, {1, -1}, true, [&](const ado::Recordset &set, int record, QString *row) {
        seen << record;
        QCOMPARE(row[1], set.cell(record, 0).toString()); // the plain copy is done
        QVERIFY(row[2].isEmpty());
        const QString amount = set.cell(record, 1).toString().trimmed();
        // Keeps what stands before the decimal point: 12.50 becomes 12, and -999.00, trimmed one
        // line above, becomes -999. The null amount is empty and becomes a dash.
        row[2] = amount.isEmpty() ? QStringLiteral("-") : amount.section(u'.', 0, 0);
        row[3] = QStringLiteral("#%1").arg(record);
    });

    QCOMPARE(seen, (QList<int>{0, 1, 2}));
    QCOMPARE(grid->RowCount(), 5);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(column(*grid, 1), (QStringList{"r1c1", "7", "8", "9"}));
    QCOMPARE(column(*grid, 2), (QStringList{"r1c2", "12", "-", "-999"}));
    QCOMPARE(column(*grid, 3), (QStringList{"r1c3", "#0", "#1", "#2"}));
    QCOMPARE(grid->model()->index(3, 1).data().toString(), QStringLiteral("-999"));

    // Without an adjustment the fill is the plain one.
    grid->fillFromRecordset(rs, {1, 2}, true, {});
    // The second fill appends to the first, so the first four entries, the old row and three
    // adjusted ones, are skipped. The amounts are now copied as stored apart from the trimming,
    // and the null one stays empty.
    QCOMPARE(column(*grid, 2).mid(4), (QStringList{"12.50", "", "-999.00"}));
}

void TestGrid::scrollToCellKeepsTheCurrentRow()
{
    auto grid = makeGrid(4, 300);
    grid->setColHidden(1, true);
    grid->setCurrentRow(1);
    // visualRect gives places relative to the viewport, so a cell is in sight when its centre lies
    // in this rectangle.
    const QRect view = grid->viewport()->rect();

    // Column 0 is the fixed column and has no column in the model, but the row must be brought
    // into view all the same.
    grid->ScrollToCell(250, 0);
    // Looks at column 2, since column 1 is hidden and has no rectangle.
    QVERIFY(view.contains(cellCenter(*grid, 250, 2)));
    QVERIFY(grid->verticalScrollBar()->value() > 0);

    grid->ScrollToCell(20, 1); // a hidden column still brings its row
    QVERIFY(view.contains(cellCenter(*grid, 20, 2)));
    // Scrolling far down and back up is not a choice of row; the one set at the start stays
    // current.
    QCOMPARE(grid->CurrentRow(), 1);
}

// A row the program makes current, with the record id hidden in column 1:
// the arrow keys still move from it.
void TestGrid::arrowKeysAfterTheProgramChoseARow()
{
    // One step down and two up take the current row from 2 to 3, back to 2 and on to 1. The hidden
    // first column must not stop the keys.
    auto grid = makeGrid(4, 5);
    grid->setColHidden(1, true);
    grid->show();
    grid->setFocus();
    grid->setCurrentRow(2);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(grid->CurrentRow(), 3);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    QCOMPARE(grid->CurrentRow(), 1);
}

// Settings made by grid column number must reach the matching part of the view: column 0 is the
// vertical header, and column c is view column c - 1.
void TestGrid::designSettings()
{
    auto grid = makeGrid(4, 1);
    grid->setColWidthTwips(1, 1440);
    grid->setColWidthTwips(0, 300);
    grid->setColAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColHidden(3, true);
    grid->setCellAt(1, 3, QStringLiteral("4711"));

    // 1440 twips are one inch, so the width in pixels equals the screen's logical dots per inch.
    QCOMPARE(platform::twipsToPixelsX(1440), qRound(QApplication::primaryScreen()->logicalDotsPerInchX()));
    QCOMPARE(grid->columnWidth(0), platform::twipsToPixelsX(1440));
    // The fixed column's width applies to the vertical header: 300 twips are 20 pixels at 96 dots
    // per inch.
    QCOMPARE(grid->verticalHeader()->width(), platform::twipsToPixelsX(300));
    QCOMPARE(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QVERIFY(grid->isColumnHidden(2));
    QCOMPARE(grid->CellAt(1, 3), QStringLiteral("4711")); // hidden columns hold text too
}

// A screen reader hears the columns a sighted user sees: the record id and
// other hidden values are no columns of the table, whether hidden before or
// after the table was first read.
void TestGrid::accessibleTableHasOnlyShownColumns_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<bool>("hiddenAfterReading");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("nothing hidden") << 4 << QList<int>{} << false << QList<int>{1, 2, 3};
    QTest::newRow("the id column") << 4 << QList<int>{1} << false << QList<int>{2, 3};
    QTest::newRow("inner and last") << 6 << QList<int>{2, 5} << false << QList<int>{1, 3, 4};
    // The columns are hidden after the whole table has been walked once, so cells already handed
    // out must not keep the old layout alive.
    QTest::newRow("hidden once read") << 4 << QList<int>{1, 3} << true << QList<int>{2};
    QTest::newRow("everything hidden") << 3 << QList<int>{1, 2} << false << QList<int>{};
}

void TestGrid::accessibleTableHasOnlyShownColumns()
{
    QFETCH(int, cols);
    QFETCH(QList<int>, hidden);
    QFETCH(bool, hiddenAfterReading);
    QFETCH(QList<int>, shown);
    const int rows = 3;
    auto grid = makeGrid(cols, rows);
    // The list serves grids of up to four columns: cols = 4 gives {1, 2, 3}. A row of the data
    // table with more columns and this flag set would need a longer list.
    if (hiddenAfterReading)
        walkEveryChild(*grid, QList<int>{1, 2, 3}.mid(0, cols - 1));
    for (int c : hidden)
        grid->setColHidden(c, true);

    QAccessibleTableInterface *table = accessibleTable(*grid);
    QVERIFY(table);
    QCOMPARE(table->columnCount(), shown.size());
    QCOMPARE(table->rowCount(), rows);
    for (int c = 0; c < shown.size(); ++c) {
        // Position c counts shown columns only. With 2 and 5 hidden out of 1 to 5, position 1 is
        // grid column 3 and must be described as 列3.
        QCOMPARE(table->columnDescription(c), QStringLiteral("列%1").arg(shown[c]));
        for (int r = 0; r < rows; ++r) {
            QAccessibleInterface *cell = table->cellAt(r, c);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(nameOf(cell), QStringLiteral("r%1c%2").arg(r + 1).arg(shown[c]));
            const auto headers = cell->tableCellInterface()->columnHeaderCells();
            QCOMPARE(headers.size(), 1);
            QCOMPARE(nameOf(headers.first()), QStringLiteral("列%1").arg(shown[c]));
        }
    }
    // Past the last shown column there is no cell. With everything hidden this asks for column 0,
    // which must already be out of range.
    QVERIFY(!table->cellAt(0, int(shown.size())));
    QVERIFY(!table->cellAt(rows, 0));
    walkEveryChild(*grid, shown);
}

// The current row reads back exactly the visible cells, and the focus is on
// the current cell, or on the row's first shown cell while the cursor sits
// in the hidden id column.
void TestGrid::accessibleCurrentRowReadsTheShownCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("focusCol");
    QTest::newRow("cursor in a shown column") << 2 << 3 << 3;
    QTest::newRow("cursor in the id column") << 3 << 1 << 2;
}

void TestGrid::accessibleCurrentRowReadsTheShownCells()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, focusCol);
    auto grid = makeGrid(4, 3);
    grid->setColHidden(1, true);
    grid->setFocus();
    grid->setCurrentRow(row);
    grid->setCurrentCol(col);
    // The cursor may sit in a hidden column; the grid must not move it to a shown one by itself.
    QCOMPARE(grid->CurrentCol(), col);

    QAccessibleTableInterface *table = accessibleTable(*grid);
    QVERIFY(table);
    QCOMPARE(table->selectedRows(), QList<int>{row - 1});
    QVERIFY(table->isRowSelected(row - 1));
    QStringList read;
    for (QAccessibleInterface *cell : table->selectedCells())
        read << nameOf(cell);
    // The hidden id in column 1 must not be read out, so the selected row has two cells and not
    // three.
    QCOMPARE(read, (QStringList{QStringLiteral("r%1c2").arg(row), QStringLiteral("r%1c3").arg(row)}));
    QCOMPARE(table->selectedCellCount(), 2);

    QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(grid.get())->focusChild();
    // With the cursor in hidden column 1 of row 3, the focus is reported on r3c2, the first cell
    // that is shown.
    QCOMPARE(nameOf(focus), QStringLiteral("r%1c%2").arg(row).arg(focusCol));
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) {
            QAccessibleInterface *cell = table->cellAt(r, c);
            // Compares pointers, so asking for a cell again must give the same object that
            // focusChild returned. At most one cell may report the focus, while the selected state
            // holds for the whole current row.
            QCOMPARE(cell->state().focused, cell == focus);
            QCOMPARE(cell->state().selected, r == row - 1);
            QCOMPARE(cell->tableCellInterface()->isSelected(), r == row - 1);
        }

    // Out of the grid, no cell holds the focus.
    grid->clearFocus();
    QVERIFY(!QAccessible::queryAccessibleInterface(grid.get())->focusChild());
    // The cell object fetched earlier works out its state when asked, so it must report the loss
    // of focus too.
    QVERIFY(!focus->state().focused);
}

// Rows removed, refilled or appended and columns hidden: walking every
// child afterwards finds each valid and reading its own cell, and no cell
// handed out before rows changed lives on to read another row.
void TestGrid::accessibleCellsAfterRowsChange_data()
{
    // Each change runs on a grid with four data rows, column 1 hidden and row 3 current. The last
    // column tells whether rows changed, in which case the cells handed out before must be gone.
    QTest::addColumn<std::function<void(Grid &)>>("change");
    QTest::addColumn<QList<int>>("shownAfter");
    QTest::addColumn<bool>("rowsChange");
    QTest::newRow("emptied and refilled") << std::function<void(Grid &)>([](Grid &g) {
        g.setRowCount(1);
        g.setRowCount(3);
        for (int r = 1; r < 3; ++r)
            for (int c = 1; c < g.Cols(); ++c)
                g.setCellAt(r, c, QStringLiteral("新%1-%2").arg(r).arg(c));
    }) << QList<int>{2, 3} << true;
    QTest::newRow("a middle row deleted") << std::function<void(Grid &)>([](Grid &g) { g.DeleteRow(2); })
                                          << QList<int>{2, 3} << true;
    // The id goes to hidden column 1 and the name to column 2; column 3 of the new rows stays
    // empty. Appending leaves the old rows where they were, but still counts as a change of rows.
    QTest::newRow("records appended") << std::function<void(Grid &)>([](Grid &g) {
        ado::Recordset rs;
        rs.appendField("id", ado::adInteger);
        rs.appendField("name");
        rs.Open();
        for (int id : {7, 8}) {
            rs.AddNew();
            rs.Fields(0).setValue(id);
            rs.Fields(1).setValue(QStringLiteral("名%1").arg(id));
            rs.Update();
        }
        g.fillFromRecordset(rs, {1, 2});
    }) << QList<int>{2, 3} << true;
    QTest::newRow("another column hidden") << std::function<void(Grid &)>([](Grid &g) { g.setColHidden(2, true); })
                                           << QList<int>{3} << false;
}

void TestGrid::accessibleCellsAfterRowsChange()
{
    QFETCH(std::function<void(Grid &)>, change);
    QFETCH(QList<int>, shownAfter);
    QFETCH(bool, rowsChange);
    auto grid = makeGrid(4, 4);
    grid->setColHidden(1, true);
    grid->setCurrentRow(3);
    walkEveryChild(*grid, {2, 3});
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid.get());
    // Ids are kept instead of pointers, because an interface may be deleted by the change and an
    // id can still be looked up afterwards. The captions are children as well, so five rows of two
    // columns give ten ids.
    QList<QAccessible::Id> before;
    for (int i = 0; i < table->childCount(); ++i)
        before << QAccessible::uniqueId(table->child(i));

    change(*grid);

    walkEveryChild(*grid, shownAfter);
    for (QAccessible::Id id : std::as_const(before)) {
        QAccessibleInterface *old = QAccessible::accessibleInterface(id);
        // After a change of rows no old id may lead to an interface, captions included. After
        // hiding a column, cells of that column may be gone or invalid, while those still valid
        // must be found in the table as the same objects.
        if (rowsChange) {
            QVERIFY(!old);
        } else if (old && old->isValid()) {
            // A cell of a column still shown is still that cell.
            const int at = table->indexOfChild(old);
            QVERIFY(at >= 0);
            QCOMPARE(table->child(at), old);
        }
    }
    // Compared with the view's own selection and not with a fixed number, because the changes
    // differ in what they leave selected.
    QCOMPARE(accessibleTable(*grid)->selectedRowCount(), int(grid->selectionModel()->selectedRows().size()));
}

// Widgets need a QApplication, which this macro creates before it runs the slots.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
