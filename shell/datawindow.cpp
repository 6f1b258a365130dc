/*
 * Carries a tabbed record window from toolbar press to database and back. A press reaches
 * Toolbar1_ButtonClick, which moves between viewing and editing, calls the record procedures, and
 * lets the tab's field table build and run the statements. The grid row is the source the boxes
 * are filled from, so a changed record goes to the grid first and is shown from there. Add_mode
 * tells an add from an edit, Grid_lock is 0 while editing and 99 otherwise, and m_storedAtEdit
 * keeps the row an edit began with. The toolbar must be created before the state methods run, as
 * they use it unchecked.
 */
#include "shell/datawindow.h"

#include "shell/helpers/boxrules.h"
#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/printjob.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/program.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/twips.h"
#include "platform/workbook.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>

#include <limits>
#include <optional>
#include <stdexcept>

using namespace platform;

namespace pelora {

const QString DataWindow::kDeleteQuestion = QStringLiteral("您确定要删除此条记录吗?");
const QString DataWindow::kModifyQuestion = QStringLiteral("您确定要修改此条记录吗?");
const QString DataWindow::kPrintQuestion = QStringLiteral("您确定要打印吗?");
// Travels in an ado::Error numbered adErrRowChanged, both when an edit cannot start and when a
// save finds its row changed; showSaveError goes by that number.
const QString DataWindow::kRowVanished = QStringLiteral("找不到要更新的行，它可能已被其他用户修改或删除。");

// ---------------------------------------------------------------------------
// SearchPicture

namespace {

// A screen reader meets the search picture as the button it works as, and
// its press action starts the search.
class SearchPictureAccessible : public QAccessibleWidget {
public:
    explicit SearchPictureAccessible(SearchPicture *picture) : QAccessibleWidget(picture, QAccessible::Button) {}
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    // A press on a disabled picture is left to the base class, so assistive tools cannot start a
    // search the mouse and keyboard could not. The static cast holds because the factory builds
    // this interface for a SearchPicture and nothing else.
    void doAction(const QString &action) override
    {
        if (action == pressAction() && widget()->isEnabled())
            emit static_cast<SearchPicture *>(widget())->Click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt asks installed factories about objects of other classes too. Null means "not mine" and lets
// the next factory, or Qt's own, answer.
QAccessibleInterface *searchPictureFactory(const QString &, QObject *object)
{
    if (auto *picture = qobject_cast<SearchPicture *>(object))
        return new SearchPictureAccessible(picture);
    return nullptr;
}

} // namespace

SearchPicture::SearchPicture(QWidget *parent) : QLabel(parent)
{
    // The initialiser of a local static runs once, so the factory is installed with the first
    // picture and not again for each later one.
    static const bool accessible = [] {
        QAccessible::installFactory(searchPictureFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    // A keyboard user reaches it as a button, and sees where the focus is.
    setFocusPolicy(Qt::StrongFocus);
    // The label shows a picture and has no text, so a screen reader would otherwise have nothing
    // to read out.
    setAccessibleName(QStringLiteral("查询"));
    setStyleSheet(QStringLiteral("QLabel:focus { border: 1px dotted palette(highlight); }"));
    setSearchEnabled(true);
}

// Position and size are twips in the panel's coordinates. The panel becomes the parent and so owns
// the picture; callers need not delete it.
SearchPicture *SearchPicture::place(QWidget *panel, const char *name, int left, int top, int width, int height,
                                    int pictureHeight)
{
    auto *p = new SearchPicture(panel);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(twipsRect(left, top, width, height));
    // The icon has a size of its own, taken from pictureHeight, and may be smaller than the
    // clickable label around it.
    p->setPixmap(p->style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(twipsToPixelsY(pictureHeight)));
    p->setToolTip(QStringLiteral("查询"));
    return p;
}

void SearchPicture::setSearchEnabled(bool enabled)
{
    setEnabled(enabled);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SearchPicture::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed, wherever the pointer is by then. The
    // test against rect() lets a user drag off the picture to call the click off, as on a button.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit Click();
}

void SearchPicture::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (isEnabled() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        emit Click();
        return;
    }
    QLabel::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// Building the window

DataWindow::DataWindow(QWidget *parent) : ChildWindow(parent), F1Book1(new Workbook(this)) {}

void DataWindow::createToolbar(int widthTwips, int heightTwips)
{
    Toolbar1 = createRecordToolbar();
    Toolbar1->setGeometry(twipsRect(0, 0, widthTwips, heightTwips));
    connect(Toolbar1, &Toolbar::ButtonClick, this, [this](int index) {
        Toolbar1_ButtonClick(index);
        // A keyboard user whose button went off (a save, a cancel) goes on
        // in the list, not on whichever button Tab would reach next, which
        // may close the window.
        QWidget *focus = QApplication::focusWidget();
        if (focus && Toolbar1->isAncestorOf(focus) && !Toolbar1->Buttons(index).Enabled())
            if (Grid *grid = tabGrid(currentTab()))
                grid->setFocus();
    });
}

void DataWindow::createCancelButton()
{
    Command1 = createEscButton();
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Stretches each grid down to the foot of its tab page; left, top and width stay. For a height of
// 6000 twips and a tab bar of 300, the foot is at 6000 - 300 - 90 = 5610: a grid at 1200 becomes
// 4410 high, while one at 5300 would get 310 and is held at the minimum of 600.
void DataWindow::fitGridsToPage(const TabControl *tabs, int heightTwips, std::initializer_list<Grid *> grids)
{
    const int pageBottom = heightTwips - pixelsToTwipsY(tabs->tabBar()->sizeHint().height()) - 90;
    for (Grid *g : grids) {
        const QRect r = g->geometry();
        const int top = pixelsToTwipsY(r.top());
        g->setGeometry(r.left(), r.top(), r.width(), twipsToPixelsY(std::max(600, pageBottom - top)));
    }
}

// Call it once per window: a second call connects the signal again, and each tab change would then
// be handled twice.
void DataWindow::setTabControl(TabControl *tabs)
{
    m_tabs = tabs;
    connect(tabs, &TabControl::Click, this, [this](int previous) { tabChanged(previous); });
}

void DataWindow::setTabGrid(int tab, Grid *grid, bool listPrintout)
{
    if (tab < 0)
        return;
    // Tabs may be set in any order: giving tab 3 first makes the list four entries long, and the
    // earlier ones are filled in later.
    if (m_tabInfo.size() <= tab)
        m_tabInfo.resize(tab + 1);
    m_tabInfo[tab].grid = grid;
    m_tabInfo[tab].listPrintout = listPrintout;
    // Together with the same step in setFieldTable this lets grid and field table be given in
    // either order. A table that already names its own grid keeps it.
    if (!m_tabInfo[tab].fields.grid)
        m_tabInfo[tab].fields.grid = grid;
    // A click on the row already current chooses it as a click on another
    // row does: the window's own handling of a chosen row runs, so a tab
    // showing its one record with edit and delete off (an empty tab
    // displayed after it at the load) offers them once the record is
    // clicked. While a record is added or edited such a click leaves the
    // input alone.
    if (grid)
        connect(grid, &Grid::CurrentRowClicked, this, [this, grid] {
            // Save stands for "a record is being added or edited": of the toolbar states,
            // editState alone switches it on.
            if (Toolbar1 && !Toolbar1->Buttons(kSave).Enabled())
                emit grid->SelectionChanged();
        });
}

// Null for a tab out of range or without a grid, so callers test the result rather than the
// number.
Grid *DataWindow::tabGrid(int tab) const
{
    return tab >= 0 && tab < m_tabInfo.size() ? m_tabInfo[tab].grid : nullptr;
}

void DataWindow::setFieldTable(int tab, FieldTable table)
{
    if (tab < 0)
        return;
    if (m_tabInfo.size() <= tab)
        m_tabInfo.resize(tab + 1);
    if (!table.grid)
        table.grid = m_tabInfo[tab].grid;
    // Runs once the table has its grid and before it is moved into the list; after the move the
    // local table must not be used.
    table.applyInputRules();
    m_tabInfo[tab].fields = std::move(table);
}

// Grows the list on demand, which may move its entries: do not keep the returned reference across
// a call that adds a tab. The non-const methods below get this overload even where they bind a
// const reference, so a negative tab throws there.
FieldTable &DataWindow::fieldTable(int tab)
{
    if (tab < 0)
        throw std::out_of_range("no such tab");
    if (m_tabInfo.size() <= tab)
        m_tabInfo.resize(tab + 1);
    return m_tabInfo[tab].fields;
}

const FieldTable &DataWindow::fieldTable(int tab) const
{
    // One shared default table answers for tabs that have none, so the const look-ups need no null
    // test.
    static const FieldTable none;
    return tab >= 0 && tab < m_tabInfo.size() ? m_tabInfo[tab].fields : none;
}

int DataWindow::currentId(int tab) const
{
    return fieldTable(tab).currentId();
}

bool DataWindow::hasListPrintout(int tab) const
{
    return tab >= 0 && tab < m_tabInfo.size() && m_tabInfo[tab].listPrintout;
}

int DataWindow::currentTab() const
{
    // A window without a tab control works as if it had the single tab 0.
    return m_tabs ? m_tabs->Tab() : 0;
}

bool DataWindow::hasRows(int tab) const
{
    const Grid *g = tabGrid(tab);
    // Row 0 is the heading, so a grid of one row holds no record.
    return g && g->RowCount() > 1;
}

// 0 hides the tab, 1 allows viewing only, and anything else sets no limit here. A tab beyond the
// end of Tab_right counts as 0 and is hidden.
qint16 DataWindow::level(int tab) const
{
    return tab >= 0 && tab < Tab_right.size() ? Tab_right[tab] : qint16(0);
}

// ---------------------------------------------------------------------------
// Toolbar states and rules

void DataWindow::viewStateWithRows()
{
    // The three state methods set the five editing buttons only. Print and close keep whatever
    // state they had.
    Toolbar1->Buttons(kAdd).setEnabled(true);
    Toolbar1->Buttons(kEdit).setEnabled(true);
    Toolbar1->Buttons(kDelete).setEnabled(true);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
}

void DataWindow::viewStateWithoutRows()
{
    Toolbar1->Buttons(kAdd).setEnabled(true);
    Toolbar1->Buttons(kEdit).setEnabled(false);
    Toolbar1->Buttons(kDelete).setEnabled(false);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
}

void DataWindow::editState()
{
    Toolbar1->Buttons(kAdd).setEnabled(false);
    Toolbar1->Buttons(kEdit).setEnabled(false);
    Toolbar1->Buttons(kDelete).setEnabled(false);
    Toolbar1->Buttons(kSave).setEnabled(true);
    Toolbar1->Buttons(kCancel).setEnabled(true);
}

// Has to follow a view state, not precede it: viewStateWithRows and viewStateWithoutRows both
// switch add on again.
void DataWindow::readOnlyRule()
{
    for (int b : {kAdd, kEdit, kDelete, kSave, kCancel})
        Toolbar1->Buttons(b).setEnabled(false);
}

void DataWindow::levelRule(int tab)
{
    switch (level(tab)) {
    case 0:
        if (m_tabs)
            m_tabs->setTabVisible(tab, false);
        break;
    case 1:
        readOnlyRule();
        break;
    default:
        break;
    }
}

// Holds the user on the tab being edited. Changing tabs runs Cancel, which would drop the input,
// so every way out of an edit has to call allTabsSelectable.
void DataWindow::tabEnabled(int tab)
{
    if (!m_tabs)
        return;
    for (int i = 0; i < m_tabs->Tabs(); ++i)
        m_tabs->setTabSelectable(i, false);
    m_tabs->setTabSelectable(tab, true);
}

void DataWindow::allTabsSelectable()
{
    if (!m_tabs)
        return;
    for (int i = 0; i < m_tabs->Tabs(); ++i)
        m_tabs->setTabSelectable(i, true);
}

void DataWindow::applyLevels()
{
    if (!m_tabs)
        return;
    for (int i = 0; i < m_tabs->Tabs(); ++i)
        if (level(i) == 0)
            m_tabs->setTabVisible(i, false);
    // Asked after the loop, so that the level applied belongs to the tab that is current once the
    // hidden ones are gone.
    if (level(currentTab()) == 1)
        readOnlyRule();
}

void DataWindow::showPrintForTab(int tab)
{
    // Sets visibility only. Whether the button can be pressed is a separate matter: tabChanged
    // switches it off and showSearchResult on again when rows are found.
    Toolbar1->Buttons(kPrint).setVisible(hasListPrintout(tab));
}

// ---------------------------------------------------------------------------
// Fields

void DataWindow::lockFields(int mode, const QList<QWidget *> &coloured, const QList<QWidget *> &plain, QWidget *first)
{
    // The pelora:: prefix is needed here and in the wrappers below: without it the name would find
    // the member itself, and the call would never end.
    pelora::lockFields(mode, coloured, plain, first);
}

void DataWindow::makeChooseOnly(QComboBox *box)
{
    pelora::makeChooseOnly(box);
}

void DataWindow::setChoiceText(QComboBox *box, const QString &text)
{
    pelora::setChoiceText(box, text);
}

void DataWindow::useListKeyText(QComboBox *box)
{
    pelora::useListKeyText(box);
}

void DataWindow::activateOnChoiceOnly(QComboBox *box)
{
    pelora::activateOnChoiceOnly(box);
}

void DataWindow::limitTyping(QLineEdit *box, int max)
{
    pelora::limitTyping(box, max);
}

// ---------------------------------------------------------------------------
// Record procedures from the field tables

void DataWindow::showRefusal(const Refusal &refusal)
{
    MsgBox(refusal.text, vbInformation);
    // Set after the message is answered, so the user comes back to the box that was refused. A
    // refusal without a field leaves the focus alone.
    if (refusal.field)
        refusal.field->setFocus();
}

// Looks for the most telling reason before falling back on the database's own text. An id of 0
// stands for a record being added.
void DataWindow::showSaveError(int tab, const ado::Error &error, int id)
{
    const FieldTable &t = fieldTable(tab);
    // Another desk may have saved the same name a moment ago.
    if (error.number() != ado::adErrRowChanged && !t.uniqueColumn.isEmpty() && t.uniqueField) {
        // With a unique column "name" and id column "id", an add asks "name=?" and an edit of
        // record 7 asks "name=? and id<>?" with 7 as second value. Without that second part the
        // record would be found as its own duplicate.
        const QString condition = t.uniqueColumn + QStringLiteral("=?") + (id != 0 ? QStringLiteral(" and ") + t.idColumn + QStringLiteral("<>?") : QString());
        // The value as its column keeps it: a box that names a record (a
        // room by its number) stores the record's id.
        const Field *unique = t.find(t.uniqueField);
        QVariantList params{unique && unique->stored ? unique->stored() : QVariant(trimmed(t.uniqueField))};
        if (id != 0)
            params << id;
        if (Is_Used(t.idColumn, t.table, condition, t.duplicateMessage, params)) {
            t.uniqueField->setFocus();
            return;
        }
    }
    // A rule the window checks before writing (one fee a month, one lease a
    // room) that another desk's save broke a moment later: checked again,
    // the window's own message tells this desk why.
    if (error.failure() == ado::Failure::Duplicate && Check_input(tab) == 0)
        return;
    showWriteFailure(tab, error, id == 0 ? WriteStep::Insert : WriteStep::Update);
}

void DataWindow::showWriteFailure(int, const ado::Error &error, WriteStep)
{
    ShowDbError(error, vbInformation);
}

bool DataWindow::Add_record(int tab)
{
    const FieldTable &t = fieldTable(tab);
    // A tab without a database table has nothing to write; true lets the save cycle go on.
    // Modify_record and Delete_record do the same.
    if (t.table.isEmpty())
        return true;
    Refusal refusal;
    std::optional<FieldTable::Statement> s;
    try {
        // The 0 only holds the place of the id, which is not known until the insert.
        s = t.insertValues(0, refusal);
    } catch (const ado::Error &e) {
        showSaveError(tab, e, 0);
        return false;
    }
    if (!s) {
        showRefusal(refusal);
        return false;
    }
    qint16 id = 0;
    try {
        // The id goes first in the statement; another desk may take it.
        id = insertWithNewId(cnMain(), t.table, t.idColumn, [&](qint16 next) {
            // The id must be the first value of the statement. It is set on every call, so a
            // further try with another number writes that number.
            s->values[0] = next;
            t.insert(*s);
        });
    } catch (const ado::Error &e) {
        showSaveError(tab, e, 0);
        return false;
    }
    t.showStored(*s);
    // Reached only after the insert succeeded, so a failed add leaves no row in the grid.
    t.appendRow(id);
    return true;
}

bool DataWindow::Modify_record(int tab)
{
    const FieldTable &t = fieldTable(tab);
    if (t.table.isEmpty())
        return true;
    // The id comes from the record the grid stands on, so the current row must not change between
    // the start of the edit and the save.
    const int id = t.currentId();
    try {
        Refusal refusal;
        std::optional<FieldTable::Statement> s = t.updateValues(refusal);
        if (!s) {
            showRefusal(refusal);
            return false;
        }
        // Every box is written as it shows; the row is written only while
        // it still holds what 修改 read. The record may have gone, or
        // another desk may have changed it, since the edit began: nothing
        // was written, and the grid must not show it as saved.
        s->shown = m_storedAtEdit.value(tab);
        // Thrown to the catch just below, so a vanished row is reported the same way as a database
        // error. Its number makes showSaveError skip the search for a duplicate name.
        if (!t.update(id, *s))
            throw ado::Error(kRowVanished, ado::adErrRowChanged);
        t.showStored(*s);
        return true;
    } catch (const ado::Error &e) {
        showSaveError(tab, e, id);
        return false;
    }
}

bool DataWindow::Delete_record(int tab)
{
    const FieldTable &t = fieldTable(tab);
    if (t.table.isEmpty())
        return true;
    try {
        // Removes the stored record only. The grid row is taken away by Remove, once this has
        // returned true.
        t.remove(t.currentId());
        return true;
    } catch (const ado::Error &e) {
        showWriteFailure(tab, e, WriteStep::Delete);
        return false;
    }
}

void DataWindow::Show_row(int tab)
{
    const FieldTable &t = fieldTable(tab);
    if (t.grid)
        t.showRow(t.grid->CurrentRow());
}

void DataWindow::Clear_fields(int tab)
{
    fieldTable(tab).clear();
}

void DataWindow::Lock_fields(int mode, int tab)
{
    fieldTable(tab).lock(mode);
}

void DataWindow::Refresh_row(int tab)
{
    const FieldTable &t = fieldTable(tab);
    // Row 0 is the heading and must not be overwritten with field values.
    if (t.grid && t.grid->CurrentRow() > 0)
        t.writeRow(t.grid->CurrentRow());
}

// ---------------------------------------------------------------------------
// Display cycle

void DataWindow::Show_first(int tab)
{
    Grid *g = tabGrid(tab);
    if (!g)
        return;
    // Clears and sets the toolbar for an empty tab. With records the toolbar is left as it is, and
    // the caller has to set its state.
    if (g->RowCount() < 2) {
        Clear_fields(tab);
        viewStateWithoutRows();
        levelRule(tab);
        return;
    }
    g->setCurrentRow(1);
    Show_row(tab);
    g->ScrollToCell(g->CurrentRow(), 0);
}

void DataWindow::Row_selected(int tab)
{
    if (!hasRows(tab)) {
        Clear_fields(tab);
        return;
    }
    // A row chosen during an add or edit abandons it: the record's lines
    // take no line commands any more.
    Grid_lock = 99;
    Show_row(tab);
    // Mode 0 closes the fields for input and mode 1 opens them.
    Lock_fields(0, tab);
    viewStateWithRows();
    allTabsSelectable();
    // Comes last because viewStateWithRows has just switched add, edit and delete on, which a
    // view-only tab must not offer.
    levelRule(tab);
}

// Brings the current tab back to viewing. What was typed is lost because the boxes are filled
// again from the grid row, or cleared when there is none. tabChanged uses it too, to set up the
// tab just entered.
void DataWindow::Cancel()
{
    const int tab = currentTab();
    if (hasRows(tab)) {
        Show_row(tab);
        viewStateWithRows();
    } else {
        Clear_fields(tab);
        viewStateWithoutRows();
    }
    if (level(tab) == 1)
        readOnlyRule();
    showPrintForTab(tab);
    Lock_fields(0, tab);
    allTabsSelectable();
}

// Takes the current row out of the grid and picks the one to show next. The caller makes sure that
// a record row is current, as the delete button does.
void DataWindow::Remove(int tab)
{
    Grid *g = tabGrid(tab);
    if (!g)
        return;
    // Both numbers are taken before the deletion, and c counts the heading. With four records c is
    // 5: deleting row 4 moves to row 3, deleting row 2 stays on 2, which now holds the former row
    // 3, and deleting row 1 stays on 1.
    const int r = g->CurrentRow();
    const int c = g->RowCount();
    g->DeleteRow(r);
    if (r == 1 && c == 2) {
        Clear_fields(tab);
        viewStateWithoutRows();
        levelRule(tab);
        return;
    }
    int next;
    if (r == 1 && c > 2)
        next = 1;
    else if (r == c - 1 && r > 1)
        next = r - 1;
    else if (r > 1 && r < c - 1)
        next = r;
    else
        return;
    g->setCurrentRow(next);
    g->ScrollToCell(next, 0);
    Show_row(tab);
}

void DataWindow::tabChanged(int previousTab)
{
    Grid_lock = 99;
    // The tab left is known only by its number here, since Cancel on the next line already works
    // on the newly current tab.
    tabLeft(previousTab);
    Cancel();
    // A printout belongs to a search on the tab, so it stays off until showSearchResult finds
    // rows.
    Toolbar1->Buttons(kPrint).setEnabled(false);
}

// ---------------------------------------------------------------------------
// Toolbar cycle

std::optional<FieldTable::StoredRow> DataWindow::readStoredRecord(int tab)
{
    // Reads the current record afresh into the grid row and returns it as stored. An empty result
    // means the record is gone; an id that cannot be read, or a failing database, throws.
    const FieldTable &t = fieldTable(tab);
    const int row = t.grid ? t.grid->CurrentRow() : 0;
    // An id cell that holds no number names no record.
    bool readable = false;
    // With no record row current, readable stays false as well, so that case raises the same error
    // as a bad id cell.
    const int id = row > 0 ? t.grid->CellAt(row, t.idGridColumn).trimmed().toInt(&readable) : 0;
    if (!readable)
        throw ado::Error(QStringLiteral("类型不匹配"), 13);
    // The row the save compares is read first: a change another desk saves
    // between the two reads shows in the boxes and refuses the save, and
    // is never written over unseen.
    FieldTable::StoredRow stored = t.storedRow(cnMain(), id);
    if (stored.isEmpty() || !t.showStoredInRow(id, row, stored))
        return std::nullopt;
    return stored;
}

void DataWindow::rereadAfterEdit(int tab)
{
    const FieldTable &t = fieldTable(tab);
    if (Add_mode != 0 || t.table.isEmpty() || !t.grid || t.grid->CurrentRow() < 1)
        return;
    // A record gone, or a database that does not answer, leaves the row as
    // it showed; the next 修改 tells.
    try {
        // The returned row is not needed: the call is made for the grid row it renews. It must
        // therefore run before Cancel, which fills the boxes from that row.
        readStoredRecord(tab);
    } catch (const ado::Error &) {
    }
}

bool DataWindow::confirm(const QString &question)
{
    return MsgBox(question, vbOKCancel + vbQuestion) == vbOK;
}

void DataWindow::Command1_Click()
{
    closeWindow();
}

void DataWindow::Toolbar1_ButtonClick(int index)
{
    const int tab = currentTab();
    switch (index) {
    case kAdd:
        Add_mode = 1;
        Grid_lock = 0;
        // Cleared while still locked, then opened, and only then are the other tabs shut off;
        // enterEditing finds the window fully in its editing state.
        Clear_fields(tab);
        Lock_fields(1, tab);
        editState();
        tabEnabled(tab);
        enterEditing(tab);
        break;
    case kEdit:
        // An edit starts from the record as stored, not from what the
        // window showed: another desk's change since shows in the boxes and
        // the grid row before the user types, and the save compares the row
        // read here. A record gone is refused, in view mode.
        m_storedAtEdit.remove(tab);
        if (!fieldTable(tab).table.isEmpty()) {
            std::optional<FieldTable::StoredRow> stored;
            try {
                stored = readStoredRecord(tab);
            } catch (const ado::Error &e) {
                showWriteFailure(tab, e, WriteStep::Update);
                return;
            }
            if (!stored) {
                showWriteFailure(tab, ado::Error(kRowVanished, ado::adErrRowChanged), WriteStep::Update);
                return;
            }
            m_storedAtEdit[tab] = *stored;
            // The read renewed the grid row; this carries the fresh values on into the boxes.
            Show_row(tab);
        }
        // Mode, locks and toolbar change only after the read succeeded, so a refused edit leaves
        // the window viewing as before.
        Add_mode = 0;
        Grid_lock = 0;
        Lock_fields(1, tab);
        editState();
        tabEnabled(tab);
        enterEditing(tab);
        break;
    case kDelete: {
        const Grid *g = tabGrid(tab);
        if (!g || g->CurrentRow() < 1)
            return;
        if (!Delete_allowed(tab))
            return;
        if (!confirm(kDeleteQuestion))
            return;
        if (!Delete_record(tab))
            return;
        // The grid row goes last. A refusal, a "no" or a database error before this point leaves
        // the list matching what is stored.
        Remove(tab);
        viewStateWithRows();
        allTabsSelectable();
        // Remove may have set the state for an empty tab, but viewStateWithRows then switched edit
        // and delete on again. With no record left they have to go off.
        if (!hasRows(tab)) {
            Toolbar1->Buttons(kEdit).setEnabled(false);
            Toolbar1->Buttons(kDelete).setEnabled(false);
        }
        break;
    }
    case kSave:
        // The look-ups and checks return before anything is written or locked, so the user goes on
        // in the same edit and can correct the input.
        if (!saveLookups(tab))
            return;
        if (Check_input(tab) == 0)
            return;
        Grid_lock = 99;
        // An add is saved without a question and puts its own row into the grid. An edit is
        // confirmed first and needs Refresh_row to bring the grid up to date.
        if (Add_mode == 1) {
            if (!Add_record(tab))
                return;
        } else if (confirm(kModifyQuestion)) {
            if (!Modify_record(tab))
                return;
            Refresh_row(tab);
        } else {
            // Answering no gives the edit up: the stored record is shown again and the window goes
            // back to viewing through the same steps as after a save.
            rereadAfterEdit(tab);
            Cancel();
        }
        Lock_fields(0, tab);
        viewStateWithRows();
        allTabsSelectable();
        leaveEditing(tab);
        break;
    case kCancel:
        Grid_lock = 99;
        // Another desk may have changed the record during the edit, so the grid row is read again
        // before Cancel shows it.
        rereadAfterEdit(tab);
        Cancel();
        leaveEditing(tab);
        editCancelled(tab);
        break;
    case kPrint:
        if (asksBeforePrinting() && !confirm(kPrintQuestion))
            return;
        Print_list(tab);
        break;
    case kClose:
        closeWindow();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// List printout

void DataWindow::printList(const SqlQuery &query, const ListPrintout &layout)
{
    // The lambdas below hold the record set by reference. That works because printListSheets uses
    // them before this block ends.
    runPrintout([&] {
        ado::Recordset rs;
        rs.Open(query.text, cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, query.params);
        const QString date = QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        ListSheets list;
        list.templatePath = templatePath(layout.templateName);
        list.firstRow = 4;
        list.rowsPerSheet = kListRowsPerPage;
        list.records = rs.rowCount();
        list.writeSheet = [&](Workbook &book, int sheet, int sheets) {
            book.setSheetCell(2, layout.dateColumn, date);
            book.setSheetCell(33, 1, QStringLiteral("第： ") + QString::number(sheet) + QStringLiteral(" 页 / 共： ")
                                         + QString::number(sheets) + QStringLiteral("页"));
        };
        list.writeRecord = [&](Workbook &book, int record, int row) {
            // Position in the list gives the sheet column, the entry gives the query field: {2, 0}
            // puts field 2 into column 1 and field 0 into column 2. An entry out of range is
            // skipped but still takes up its column.
            for (int c = 0; c < layout.fields.size(); ++c) {
                const int field = layout.fields[c];
                if (field < 0 || field >= rs.fieldCount())
                    continue;
                QString text = platform::loadedCellText(rs.cell(record, field));
                // dateColumns counts sheet columns from 1, hence c + 1. A text that does not read
                // as a date is printed unchanged.
                if (layout.dateColumns.contains(c + 1))
                    if (const QDate d = cellDate(text); d.isValid())
                        text = d.toString(kDateFormat);
                book.setSheetCell(row, c + 1, text);
            }
        };
        printListSheets(*F1Book1, list);
    });
}

QString DataWindow::templatePath(const QString &templateName)
{
    return reportTemplatePath(templateName);
}

void DataWindow::showSearchResult(int tab, const SqlQuery &query, const QVector<int> &columns,
                                  const QString &nothingFound)
{
    // Used without a test, so the tab must have been given a grid.
    Grid *grid = tabGrid(tab);
    try {
        ado::Recordset rs;
        rs.Open(query.text, cnMain(), ado::adOpenKeyset, ado::adLockReadOnly, -1, query.params);
        // Only the heading stays. This comes after the query has opened, so a failing query leaves
        // the earlier list standing.
        grid->setRowCount(1);
        const bool found = rs.rowCount() > 0;
        for (int b : {kPrint, kEdit, kDelete})
            Toolbar1->Buttons(b).setEnabled(found);
        if (!found) {
            MsgBox(nothingFound, vbInformation);
            Clear_fields(tab);
            return;
        }
        grid->fillFromRecordset(rs, columns);
        grid->setCurrentRow(1);
        Show_row(tab);
        // The buttons were switched on for any result above; a view-only tab loses edit and delete
        // again but keeps print.
        if (level(tab) == 1) {
            Toolbar1->Buttons(kEdit).setEnabled(false);
            Toolbar1->Buttons(kDelete).setEnabled(false);
        }
    } catch (const ado::Error &e) {
        ShowDbError(e, vbInformation);
    }
}

// The grid columns for a query that selects the id first and the other fields in grid order. With
// the id in column 4 the result is 4, 1, 2, 3.
QVector<int> DataWindow::idFirstColumns(int tab) const
{
    const int idColumn = fieldTable(tab).idGridColumn;
    QVector<int> columns{idColumn};
    for (int c = 1; c < idColumn; ++c)
        columns << c;
    return columns;
}

void DataWindow::runPrintout(const std::function<void()> &printout)
{
    printAsOneJob(*F1Book1, windowTitle(), vbOKOnly, printout);
}

// ---------------------------------------------------------------------------
// Look-ups

qint16 DataWindow::Get_id_cn(const QString &idColumn, const QString &table, const QString &condition,
                             const QString &message, const QVariantList &params)
{
    // Returns -1 after a message both when nothing is found and when the query fails, so callers
    // cannot tell the two apart by the result.
    try {
        ado::Recordset rs;
        // Column, table and condition become part of the statement text as they are. Values belong
        // in params, one for each "?" in the condition.
        QString sql = QStringLiteral("select %1 from %2").arg(idColumn, table);
        if (!condition.trimmed().isEmpty())
            sql += QStringLiteral(" where ") + condition;
        rs.Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, params);
        // A null in the first row counts as nothing found.
        if (rs.rowCount() > 0 && !rs.cell(0, 0).isNull()) {
            bool ok = false;
            const int id = rs.cell(0, 0).toInt(&ok);
            // Ids are 16-bit, from -32768 to 32767. Without this test an id of 40000 would be cut
            // to -25536 and name a wrong record; instead the error goes to the catch below and -1
            // is returned.
            if (!ok || id < std::numeric_limits<qint16>::min() || id > std::numeric_limits<qint16>::max())
                throw ado::Error(QStringLiteral("溢出"), 6);
            return qint16(id);
        }
        MsgBox(message, vbInformation);
        return -1;
    } catch (const ado::Error &e) {
        ShowDbError(e, vbInformation);
        return -1;
    }
}

} // namespace pelora
