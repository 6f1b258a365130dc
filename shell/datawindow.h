#pragma once
// The data windows' shared pattern, written once here.
//
// A data window keeps its registers on the tabs of one tab control; each
// tab has detail fields above a grid (row 0 the captions, one hidden column
// the record id). The window derives from DataWindow and keeps only its
// controls, its SQL and its quirks. DataWindow gives it the toolbar of ten
// positions with its named states and the read-only and level rules, the
// record cycle behind the buttons (Toolbar1_ButtonClick), the display cycle
// (Show_first, Row_selected, Cancel, Remove, tabEnabled, tab change), Esc
// through the hidden Command1, the OK/Cancel questions and the
// list printout of up to 29 rows a page (printList).
//
// Writing a window, step by step:
//
// 1. The field table. In the layout file, after creating a tab's boxes and
//    grid, declare the tab's fields once and hand them over:
//
//        FieldTable rooms(QStringLiteral("fc_cc"), FG2, kRoomIdCol, {
//            // widget   column  grid kind          caption      limit decimals
//            {cmbDLMC, "dlmc",  1,  FieldKind::Choice, "大楼名称"},
//            {txtFJMJ, "symj",  3,  FieldKind::Number, "房间面积", 8, 2},
//            ...
//        });
//        rooms.first = cmbDLMC;            // the focus when editing starts
//        setFieldTable(1, std::move(rooms));
//
//    From it the base derives Add_record (a new id, the insert, the new
//    grid row), Modify_record (the update by id of every box as it shows;
//    a record gone or changed by another desk since 修改 is refused),
//    Delete_record, Show_row (grid cells into boxes), Clear_fields,
//    Lock_fields and Refresh_row, and it fixes each box's key filter,
//    typing limit and choose-only rule. An edit starts from the record as
//    stored: 修改 reads the row into the grid row and the boxes before the
//    user types, and the save compares that row with the one it meets; 取消
//    (and a save question answered Cancel) shows the record as stored again.
//
// 2. The exceptions. Whatever a field does differently is written as a
//    named member of its row, right after the table, with the reason:
//    `stored` (the value written), `cell` (the grid text after a save),
//    `show` (a cell shown another way), `neverUnlocked` (shown only),
//    `keptOnClear`, `insertOnly`, `foundBySave` (an id the save looks up);
//    for the table, `readRow` (a grid row whose cells are not simply the
//    columns' values, read from the database as the load reads it: a name
//    for an id, a joined text, a figure in the window's form),
//    `insertExtras` / `updateExtras` (columns no box holds, such as an id
//    found by a look-up) and `uniqueColumn` with `duplicateMessage` (a
//    name another desk saved first). Less common: `name` (what messages
//    call the field), `initial` (a new record's default), `newCell` (a new
//    row's grid text), `ownKeys` (no key filter), and for the table
//    `leftOut` (values that do not apply to this record) and `insertBy` /
//    `updateBy` (a store writes the record). Override a record procedure only for what the table
//    cannot say, and call DataWindow's for the rest.
//
// 3. The checks. Check_input is the window's own: its checks in their
//    order, with their messages. A save that must first find what the
//    fields name (a room, a customer) does that in saveLookups.
//
// 4. The hooks. Delete_allowed (in-use checks), Print_list and
//    asksBeforePrinting, enterEditing/leaveEditing (search pictures off and
//    on), editCancelled (the cancel button only), tabLeft (lists reloaded when a tab is left), Show_first. Form_Load
//    fills the grids and lists, reads Tab_right with Get_Qx
//    (shell/helpers/levels.h), locks the fields, calls Show_first per tab
//    and applyLevels() in the order the window needs. In the constructor:
//    createToolbar(), createCancelButton(), setTabControl(), setTabGrid()
//    for each tab, and each grid's SelectionChanged to Row_selected(tab)
//    (setTabGrid makes a click on the row already current raise it too,
//    outside add and edit).
//
// 5. The files, one class: <window>.cpp the layout, the field tables and
//    the load; <window>_records.cpp the checks and the record quirks;
//    <window>_search.cpp the searches and printouts. Records that span
//    several rows (a lease with its items) are written by a small store
//    class of the module, tested without widgets. The window enters the
//    main window through its module entry (one line in its module folder).
//
// A window whose records carry lines in a grid of their own (a lease and
// its handed-over items) reads Grid_lock: the cycle sets it to 0 when an add
// or edit begins and back to 99 once the input is accepted, on cancel and
// on every tab change. Card printouts (one record on one template) go
// through runPrintout, which reports failures as the list printout does.

#include "shell/childwindow.h"
#include "shell/fieldtable.h"

#include <QLabel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class Grid;
class TabControl;
class Toolbar;
class Workbook;
namespace ado {
class Error;
}
} // namespace platform

namespace pelora {

// A query with its values bound in order to '?' marks: what a search keeps
// for its list printout, the criteria's values never written into the text.
struct SqlQuery {
    QString text;
    QVariantList params;
    bool isEmpty() const { return text.isEmpty(); }
};

// The picture of a search panel that starts the search when clicked, or from
// the keyboard when Tab reaches it and Space or Enter is pressed. While
// enabled it shows its own pointer; disabled (during add and edit) it shows
// the default pointer and takes no clicks or keys.
class SearchPicture : public QLabel {
    Q_OBJECT
public:
    explicit SearchPicture(QWidget *parent = nullptr);
    // A search picture on its panel, named and placed in twips, showing the
    // magnifier `pictureHeight` twips high, with the tip "查询".
    static SearchPicture *place(QWidget *panel, const char *name, int left, int top, int width = 480,
                                int height = 420, int pictureHeight = 360);
    void setSearchEnabled(bool enabled);

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class DataWindow : public ChildWindow {
    Q_OBJECT
public:
    static const QString kDeleteQuestion;  // "您确定要删除此条记录吗?"
    static const QString kModifyQuestion;  // "您确定要修改此条记录吗?"
    static const QString kPrintQuestion;   // "您确定要打印吗?"
    // An update that found its record gone, or changed by another desk.
    static const QString kRowVanished;
    // Rows a list printout puts on a page (sheet rows 4 to 32).
    static constexpr int kListRowsPerPage = 29;

    explicit DataWindow(QWidget *parent = nullptr);

    platform::Toolbar *Toolbar1 = nullptr;
    QPushButton *Command1 = nullptr;
    // The invisible workbook the printouts fill.
    platform::Workbook *F1Book1 = nullptr;

    // 1 while a record is added, 0 while one is edited; set by the toolbar.
    qint16 Add_mode = 0;
    // The user's level for each tab (0 none, 1 read-only, 2 read-write),
    // read once at load.
    QVector<qint16> Tab_right;
    // The query the last search kept for the list printout; empty until then.
    SqlQuery Print_sql;
    // 99 while the record's own line grid takes no line commands, 0 while a
    // record is added or edited.
    qint16 Grid_lock = 99;

    // The record procedures of each tab, derived from the tab's field table.
    // With a tab that has no table they do nothing; those with a result
    // report success. A window overrides one only for what its table cannot
    // say, and calls these for the rest.
    virtual bool Add_record(int tab);
    virtual bool Modify_record(int tab);
    virtual bool Delete_record(int tab);
    virtual void Show_row(int tab);
    virtual void Clear_fields(int tab);
    // mode 0 locks the tab's fields, mode 1 unlocks them for editing.
    virtual void Lock_fields(int mode, int tab);
    // 1 when the fields may be saved, 0 after a check refused them. The
    // checks are each window's own, in their order, with their messages.
    virtual int Check_input(int tab) = 0;

    // Only the given tab can be chosen (while adding or editing).
    void tabEnabled(int tab);
    // Keeps the tab's grid in order after its current record was deleted.
    virtual void Remove(int tab);
    // Leaves add or edit on the current tab; the tab in its view state.
    virtual void Cancel();

    // The level of a tab; 0 for a tab without one.
    qint16 level(int tab) const;

    // The id column's value of the first row of the table that meets the
    // condition ('?' marks, their values in params). No row, or a Null id:
    // the message in an information box and -1. A failed query: its
    // description in an information box and -1.
    qint16 Get_id_cn(const QString &idColumn, const QString &table, const QString &condition,
                     const QString &message, const QVariantList &params = {});

protected:
    // Building the window.
    void createToolbar(int widthTwips, int heightTwips = 810);
    void createCancelButton();
    void setTabControl(platform::TabControl *tabs);
    // Grids on the pages of a tab control `heightTwips` high reach down to
    // the foot of their page, whatever height the tab bar takes.
    static void fitGridsToPage(const platform::TabControl *tabs, int heightTwips,
                               std::initializer_list<platform::Grid *> grids);
    void setTabGrid(int tab, platform::Grid *grid, bool listPrintout);
    platform::TabControl *tabControl() const { return m_tabs; }
    platform::Grid *tabGrid(int tab) const;
    // The fields of a tab, declared once in the window's layout; the table's
    // grid is the tab's grid. Input rules (key filters, typing limits,
    // choose-only lists) are applied from it.
    void setFieldTable(int tab, FieldTable table);
    FieldTable &fieldTable(int tab);
    const FieldTable &fieldTable(int tab) const;
    // The record id of the tab's current grid row; 0 without one.
    int currentId(int tab) const;
    // Shows why the fields cannot be written and moves the focus to the box.
    static void showRefusal(const Refusal &refusal);
    // A save the database refused: the table's duplicate message when
    // another record holds its unique value (compared as the unique field's
    // column keeps it), else the error's description.
    // `id` is the record's own id on an update, 0 on an insert.
    void showSaveError(int tab, const platform::ado::Error &error, int id);
    bool hasListPrintout(int tab) const;
    int currentTab() const;
    // Whether the tab's grid has data rows (RowCount above 1).
    bool hasRows(int tab) const;

    // Toolbar states and rules.
    void viewStateWithRows();
    void viewStateWithoutRows();
    void editState();
    void readOnlyRule();
    // Level 0 hides the tab, 1 applies the read-only rule, 2 changes nothing.
    void levelRule(int tab);
    void allTabsSelectable();
    // At the end of a load: tabs of level 0 hidden (in order, the tab
    // control moving on from a hidden current tab), then the read-only
    // rule when the tab now current is at level 1.
    void applyLevels();
    // The print button shows only on tabs with a list printout.
    void showPrintForTab(int tab);

    // Field locking. Mode 0: the coloured fields turn grey and, with the
    // plain ones (date pickers), are disabled. Mode 1: the window colour,
    // enabled, and the focus on `first`.
    static void lockFields(int mode, const QList<QWidget *> &coloured, const QList<QWidget *> &plain = {},
                           QWidget *first = nullptr);
    // A drop-down list whose text only changes by choosing an entry: every
    // typed key is refused. The program may still show any text in it.
    static void makeChooseOnly(QComboBox *box);
    static void setChoiceText(QComboBox *box, const QString &text);
    // An editable list with the free-text key filter.
    static void useListKeyText(QComboBox *box);
    // An editable list whose activated signal (its Click) means a choice from
    // the list only: typing a text the list holds and leaving the box is no
    // choice, so no look-up runs behind the user's back.
    static void activateOnChoiceOnly(QComboBox *box);
    // Typing stops at `max` characters; a longer text the program shows
    // (a value read back from the database) is kept whole.
    static void limitTyping(QLineEdit *box, int max);

    // Display cycle. Show_first is a tab's first display at load: row 1
    // shown, or, for an empty grid, the fields cleared, the view state
    // without rows and the tab's level rule. A window that hides its tabs
    // only at the end of its load gives its own.
    virtual void Show_first(int tab);
    virtual void Row_selected(int tab);
    // The tab control's Click: tabLeft, Cancel, print disabled.
    virtual void tabChanged(int previousTab);
    virtual void tabLeft(int previousTab) {}

    // Toolbar cycle.
    virtual void Toolbar1_ButtonClick(int index);
    // The current grid row from the fields after an edit was saved.
    virtual void Refresh_row(int tab);
    // The in-use checks of a delete; false after one refused.
    virtual bool Delete_allowed(int tab) { return true; }
    // What a save must find before its checks; false, after its message,
    // ends the save with the window still in add or edit.
    virtual bool saveLookups(int tab) { return true; }
    // The box of a write the database refused: an information box with the
    // error's description, unless the window has a box of its own.
    enum class WriteStep { Insert, Update, Delete };
    virtual void showWriteFailure(int tab, const platform::ado::Error &error, WriteStep step);
    virtual void Print_list(int tab) {}
    virtual bool asksBeforePrinting() const { return true; }
    virtual void enterEditing(int tab) {}
    virtual void leaveEditing(int tab) {}
    // After the cancel button ended an add or edit, following leaveEditing.
    // An edit whose save question is answered Cancel is not cancelled here:
    // it ends as a save does.
    virtual void editCancelled(int tab) {}
    virtual void Command1_Click();

    // An OK/Cancel question box; true for OK.
    static bool confirm(const QString &question);

    // The list printout: the template loaded anew for each page, the print
    // date in row 2 at `dateColumn`, 29 records a page in rows 4 to 32, fewer
    // on every page where grown rows would not let 29 fit it readably
    // (`fields` are the query's field positions for sheet columns 1, 2, ...),
    // the page text with the true count of pages in (33, 1); all pages one
    // print job. Errors go to a box titled with the window's caption, and
    // nothing is printed.
    struct ListPrintout {
        QString templateName;
        int dateColumn = 4;
        QVector<int> fields;
        // Sheet columns whose value is written as a date "yyyy-mm-dd" (a
        // text that holds no date as it stands).
        QVector<int> dateColumns = {};
    };
    void printList(const SqlQuery &query, const ListPrintout &layout);

    // What a tab's search found, shown in its grid from the query's fields
    // in `columns` order: the first record in the boxes, with print, edit
    // and delete offered (edit and delete only above level 1). When nothing
    // is found: the tab's message, an empty grid and boxes, and the three
    // buttons off. A failed query shows its error and leaves the grid as
    // it was.
    void showSearchResult(int tab, const SqlQuery &query, const QVector<int> &columns, const QString &nothingFound);
    // The grid columns of a query's fields when the first field is the id:
    // the id to the tab's hidden id column, fields 1 on to columns 1 on.
    QVector<int> idFirstColumns(int tab) const;

    // The full path of a template in ReportFiles beside the program.
    static QString templatePath(const QString &templateName);
    // Runs a printout as one print job, the busy pointer showing; a database
    // or workbook failure drops the whole job and shows its description in
    // an OK box titled with the window's caption.
    void runPrintout(const std::function<void()> &printout);

private:
    struct TabInfo {
        platform::Grid *grid = nullptr;
        bool listPrintout = false;
        FieldTable fields;
    };
    platform::TabControl *m_tabs = nullptr;
    QVector<TabInfo> m_tabInfo;
    // Per tab, the record's row as 修改 read it: the save of the edit is
    // written only while the row still holds it.
    QHash<int, FieldTable::StoredRow> m_storedAtEdit;
    // Reads the tab's current record as stored now into its grid row: the
    // row read, or nothing when the record is gone. Throws
    // platform::ado::Error.
    std::optional<FieldTable::StoredRow> readStoredRecord(int tab);
    // The stored record into the grid row again as an edit ends without a
    // save (取消, or the save question answered Cancel), before the row
    // is shown: what another desk saved meanwhile shows.
    void rereadAfterEdit(int tab);
};

} // namespace pelora
