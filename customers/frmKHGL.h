#pragma once
#include "customers/leasestore.h"
#include "shell/datawindow.h"
#include "shell/linemenu.h"

#include <QSharedPointer>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;

namespace platform {
class Grid;
class TabControl;
namespace ado {
class Recordset;
}
} // namespace platform

namespace pelora {

struct LeaseItem;

// Customer management: the tenant companies (kg_kh) on tab 0, the leases of
// rooms (kg_zl) with the items handed over (kf_wp) on tab 1, and the move-in
// checklists (yan_list) on tab 2. Module code 3 gives the customer tab's
// level, code 4 that of the lease and checklist tabs.
// Files: frmKHGL.cpp the layout, the field tables and the load;
// frmKHGL_records.cpp the checks, the record cycle's quirks, the pick
// handlers and the items grid; frmKHGL_search.cpp the three searches and the
// printouts. A lease and its items are written by LeaseStore.
class frmKHGL : public DataWindow {
    Q_OBJECT
public:
    explicit frmKHGL(QWidget *parent = nullptr);

    void Form_Load() override;

    platform::TabControl *KGTab;

    // Tab 0: customers, and their search panel.
    QLineEdit *txtQYMC_C;
    QLineEdit *txtQYMC_E;
    QLineEdit *txtQYXZ;
    QLineEdit *txtZCZJ;
    QLineEdit *txtJYFW;
    QLineEdit *txtFRDB;
    QLineEdit *txtLXR;
    QLineEdit *txtDH;
    QLineEdit *txtCZ;
    QLineEdit *txtMail;
    QGroupBox *Frame1; // "查询"
    QLineEdit *Text1;
    QLineEdit *Text2;
    SearchPicture *Label30;
    platform::Grid *FG1;

    // Tab 1: leases, their items, and the lease search panel.
    QComboBox *cmbKGMC;
    QDateEdit *dtKSSJ;
    QLineEdit *Xian;
    QComboBox *cmbDLMC;
    QComboBox *txtFJH;
    QLineEdit *cmbFJLX; // the room's type, shown only
    QLineEdit *cmbFJBZ; // the room's standard, shown only
    QLineEdit *txtZYMJ;
    QLineEdit *txtDJ;
    QLineEdit *txtWYGLF;
    QLineEdit *txtMZQK;
    QLineEdit *txtTBTJ;
    QLineEdit *txtSBDS;
    QLineEdit *txtDBDS;
    QLineEdit *txtQBDS;
    QLineEdit *txtKHDB;
    QLineEdit *txtJBR;
    QLineEdit *txtBZ;
    platform::Grid *FG_WP;
    // The line commands of FG_WP, offered by its right button.
    LineMenu *mnuLines;
    QAction *mnuAddLine;
    QAction *mnuDeleteLine;
    QGroupBox *Frame2; // "查询"
    QComboBox *Combo1;
    QComboBox *Combo2;
    QCheckBox *HZCheck;
    SearchPicture *Label33;
    platform::Grid *FG2;

    // Tab 2: move-in checklists, and their search panel. The field of grid
    // column k is cmbKGMC2, Combo3, Text4, Combo4 for k = 1 to 4, else Text<k>.
    QComboBox *cmbKGMC2;
    QComboBox *Combo3;
    QComboBox *Text4;
    QComboBox *Combo4;
    QLineEdit *Text5, *Text6, *Text7, *Text8, *Text9, *Text10, *Text11, *Text12, *Text13, *Text14, *Text15,
        *Text16, *Text17, *Text18, *Text19, *Text20, *Text21, *Text22, *Text23, *Text24, *Text25, *Text26, *Text27;
    QGroupBox *Frame3; // "查询"
    QComboBox *cmbKGMC3;
    QComboBox *Combo5;
    SearchPicture *Image1;
    platform::Grid *FG3;

    // The grids' hidden id columns.
    static constexpr int kCustomerIdCol = 11;
    static constexpr int kLeaseIdCol = 19;
    static constexpr int kChecklistIdCol = 28;

    // The lease tab finds its room and customer before the write, and
    // deletes a lease with its items.
    bool Add_record(int tab) override;
    bool Modify_record(int tab) override;
    bool Delete_record(int tab) override;
    void Show_row(int tab) override;
    void Lock_fields(int mode, int tab) override;
    int Check_input(int tab) override;
    void Remove(int tab) override;
    void Cancel() override;

    // Whether the control's trimmed text is empty.
    static bool IsEmpty(const QWidget *control);
    // True, after the focus moved to the room box and the message, when a
    // lease already names the room of that building and number.
    bool IsRented(QWidget *building, QWidget *room, const QString &message);
    // The items of a lease into FG_WP.
    void Get_Wp(int leaseId);
    // The line commands of the items grid.
    void Add_line();
    void Delete_line();

    // The printouts: the lease list of a search, the card of one lease, one
    // move-in checklist.
    void Print_HZ(const SqlQuery &query);
    void Print_KH(int leaseId);
    void Print_List(int checklistId);

    // The searches (clicks on the search pictures) and the pick handlers.
    void Label30_Click();
    void Label33_Click();
    void Image1_Click();
    void cmbDLMC_Click();
    void cmbKGMC_Click();
    void txtFJH_Click();
    void cmbKGMC2_Click();
    void Text4_Click();
    void FG_WP_EditKeyPress(int row, int col, int &key);
    void FG_WP_GridMouseButton(int button, int shift, int x, int y);

    // The field of a checklist grid column (1 to 27).
    QWidget *checklistField(int column) const;

protected:
    void Show_first(int tab) override;
    void Row_selected(int tab) override;
    void tabLeft(int previousTab) override;
    bool Delete_allowed(int tab) override;
    bool saveLookups(int tab) override;
    void Print_list(int tab) override;
    bool asksBeforePrinting() const override { return false; }
    void enterEditing(int tab) override;

private:
    void buildCustomerTab(QWidget *page);
    void buildLeaseTab(QWidget *page);
    void buildChecklistTab(QWidget *page);
    // The select list of the queries that fill the lease grid: the lease's
    // columns followed by its room (id, dlmc, fjh, fjlx, fjbz) and customer
    // (id, zwmc), joined from kg_zl.
    static QString leaseColumns();
    // The lease rows of such a query, appended; one record of it into an
    // existing row; the stored lease of an id into a row (false when it is
    // gone; throws platform::ado::Error).
    void fillLeaseRows(const platform::ado::Recordset &rs);
    void fillLeaseRow(const platform::ado::Recordset &rs, int record, int row);
    bool readLeaseRow(int id, int row);
    // The checklist columns in grid order, the id first: the columns of
    // the checklist tab's table.
    QString checklistColumns() const;
    // The checklist rows of a query of those columns.
    void fillChecklistRows(const platform::ado::Recordset &rs);
    // A value as the grids and sheets show it: Null as empty text, the
    // blanks around it removed.
    static QString shown(const QVariant &value);
    void fillCustomerLists(bool withSearchList);
    // What a search found on its tab: the first of the `rows` records shown
    // after `fill` lists them, or, when there are none, the message and the
    // tab's fields cleared. Edit and delete follow the tab's level; a find
    // enables printing when `printable`. False when nothing was found.
    bool showFound(int tab, int rows, bool printable, const QString &nothingFound, const std::function<void()> &fill);
    void setSearchPicture(int tab, bool enabled);
    // The lease's room (by building and number) and customer (by name),
    // each with its message when missing; false when one is missing.
    bool findLeaseRoomAndCustomer();
    // The lines of FG_WP, as a lease stores them.
    QList<LeaseItem> itemLines() const;
    static inline const QString kRoomRented = QStringLiteral("该房间已经被租赁！");
    // What the lease's khid and fjid receive, found by the save.
    qint16 m_leaseCustomer = -1;
    qint16 m_leaseRoom = -1;
    // The lease's item lines as its edit began.
    std::optional<QList<LeaseItem>> m_shownItems;
};

} // namespace pelora
