#pragma once
#include "service/servicestore.h"
#include "shell/datawindow.h"
#include "shell/linemenu.h"

#include <QHash>
#include <QList>
#include <QPoint>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

namespace platform {
class Grid;
class TabControl;
namespace ado {
class Connection;
class Recordset;
} // namespace ado
} // namespace platform

namespace pelora {

// Customer service: renovation applications (kf_zx) on tab 0, the
// acceptance of the selected application (kf_ys) with its fee lines (kf_sf)
// on tab 1, commissioned services (wt_fw) on tab 2, dispatch orders (kf_pg)
// on tab 3, complaints (kf_wz) on tab 4 and their handling, the same rows'
// handling columns, on tab 5. Module code 5 gives the level of tabs 0 and 1,
// code 10 of tab 2, code 7 of tab 3, code 8 of tabs 4 and 5.
// Files: frmKHFW.cpp the layout, the field tables and the load;
// frmKHFW_records.cpp the checks, the record quirks, tab switching, the
// toolbar's quirks, the look-ups and the fee-line grid; frmKHFW_search.cpp
// the searches; frmKHFW_print.cpp the printouts. An acceptance and its fee
// lines are written by ServiceStore.
class frmKHFW : public DataWindow {
    Q_OBJECT
public:
    explicit frmKHFW(QWidget *parent = nullptr);

    void Form_Load() override;

    platform::TabControl *KFTab_T;

    // Tab 0: renovation applications, and their search panel.
    QLineEdit *txtSQDH;
    QComboBox *cmbDLMC;
    QComboBox *txtFJH;
    QComboBox *cmbQYMC;
    QLineEdit *txtLXR;
    QLineEdit *txtDH;
    QLineEdit *txtZXXM;
    QDateEdit *dtSQRQ;
    QDateEdit *dtKSSJ;
    QDateEdit *dtWCSJ;
    QLineEdit *txtWYSP;
    QLineEdit *txtWYYJ;
    QLineEdit *txtGCSP;
    QLineEdit *txtGCYJ;
    QGroupBox *Frame1; // "查询"
    QComboBox *Combo1;
    QComboBox *Combo2;
    SearchPicture *Label20;
    platform::Grid *FG_ZXSQ;

    // Tab 1: the acceptance of the application selected on tab 0, its fee
    // lines, and the boxes that show the application.
    QLineEdit *txtSQDH_YS;
    QLineEdit *txtDLMC_YS;
    QLineEdit *txtFJH_YS;
    QLineEdit *txtQYMC;
    QLineEdit *txtLXR_YS;
    QLineEdit *txtDH_YS;
    QDateEdit *dtYSRQ;
    QLineEdit *txtYSXM;
    QPlainTextEdit *txtYSJG;
    QLineEdit *txtYSBZ;
    platform::Grid *FG_FY;
    // The line commands of FG_FY, offered by its right button.
    LineMenu *mnuLines;
    QAction *mnuAddLine;
    QAction *mnuDeleteLine;
    platform::Grid *FG_ZXYS;

    // Tab 2: commissioned services, and their search panel.
    QComboBox *company_name;
    QComboBox *Room_id;
    QLineEdit *Service_content;
    QDateEdit *Plight_time;
    QDateEdit *Finish_date;
    QLineEdit *Inform_department;
    QDateEdit *Inform_date;
    QLineEdit *Unit_price;
    QLineEdit *Total_price;
    QDateEdit *Capture_date;
    QLineEdit *Late_fee;
    QLineEdit *Capture_man;
    QGroupBox *Frame2; // "查询"
    QComboBox *Search_company;
    QComboBox *search_room;
    SearchPicture *Image1;
    platform::Grid *FG_WT;

    // Tab 3: dispatch orders, and their search panel.
    QLineEdit *txtPGDH;
    QComboBox *cmbDLMC_PG;
    QComboBox *txtFJH_PG;
    QComboBox *cmbKHMC_PG;
    QLineEdit *txtLXR_PG;
    QLineEdit *txtDH_PG;
    QDateEdit *dtSQRQ_PG;
    QDateEdit *dtKGRQ_PG;
    QDateEdit *dtWGRQ_PG;
    QLineEdit *txtWXXM_PG;
    QLineEdit *txtFWF_PG;
    QLineEdit *txtSXWL_PG;
    QLineEdit *txtWLF_PG;
    QLineEdit *txtWXY_PG;
    QLineEdit *txtJLR_PG;
    QLineEdit *txtYHYS_PG;
    QLineEdit *txtPGBZ;
    QGroupBox *Frame3; // "查询"
    QComboBox *Combo3;
    QComboBox *Combo4;
    SearchPicture *Label25;
    platform::Grid *FG_FWPG;

    // Tab 4: complaints, and their search panel.
    QLineEdit *txtDJH_DJ;
    QComboBox *cmbKHMC_DJ;
    QLineEdit *txtLXR_DJ;
    QLineEdit *txtDH_DJ;
    QDateEdit *dtTSRQ_DJ;
    QComboBox *cmbTSFS_DJ;
    QComboBox *cmbTSLX_DJ;
    QLineEdit *txtTSBM_DJ;
    QLineEdit *txtJLR_DJ;
    QLineEdit *txtTSNR_DJ;
    QLineEdit *txtTSBZ;
    QGroupBox *Frame4; // "查询"
    QComboBox *Combo5;
    QLineEdit *Text1;
    SearchPicture *Label37;
    platform::Grid *FG_TSDJ;

    // Tab 5: the handling of the complaint selected on tab 4.
    QLineEdit *txtDJH_CL;
    QLineEdit *txtKHMC_CL;
    QLineEdit *txtLXR_CL;
    QLineEdit *txtDH_CL;
    QLineEdit *txtCLBM_CL;
    QLineEdit *txtCLR_CL;
    QDateEdit *dtCLRQ_CL;
    QLineEdit *txtCLJG_CL;
    QLineEdit *txtHFR_CL;
    QLineEdit *txtHFFS_CL;
    QDateEdit *dtHFRQ_CL;
    QLineEdit *txtMYD_CL;
    QLineEdit *txtZGYJ_CL;
    QLineEdit *txtCLBZ;
    platform::Grid *FG_TSCL;

    // The grids' hidden id columns.
    static constexpr int kApplicationIdCol = 15;
    static constexpr int kAcceptanceIdCol = 6;
    static constexpr int kServiceIdCol = 13;
    static constexpr int kDispatchIdCol = 18;
    static constexpr int kComplaintIdCol = 12;
    static constexpr int kHandlingIdCol = 15;

    // Record procedures: what the field tables cannot say.
    bool Add_record(int tab) override;
    bool Modify_record(int tab) override;
    bool Delete_record(int tab) override;
    void Show_row(int tab) override;
    void Clear_fields(int tab) override;
    void Lock_fields(int mode, int tab) override;
    int Check_input(int tab) override;
    void Cancel() override;
    void Show_first(int tab) override;

    // The tab control's Click: the tab entered set up in view mode, the
    // acceptance and the handling loaded from their parent tabs.
    void KFTab_T_Click(int previousTab);

    // A document number: the prefix and the id in six digits.
    static QString documentNumber(const QString &prefix, int id);
    // A new application (tab 0), dispatch (3) or complaint (4) written
    // under the id its statement starts with, whatever number the tab
    // showed: the number stored is made from that id, and returned.
    // Throws platform::ado::Error.
    static QString insertNumbered(platform::ado::Connection &cn, int tab, const FieldTable::Statement &s);

    // The fee-line grid: its line commands, its key filter, its right
    // button, and the row before the first line with a blank cell.
    void Add_line();
    void Delete_line();
    void FG_FY_EditKeyPress(int row, int col, int &key);
    void FG_FY_GridMouseButton(int button, int shift, int x, int y);
    qint16 Get_Row(const platform::Grid *fgName, qint16 intRow_1, qint16 intRow_2) const;
    // The fee lines of the grid, as an acceptance stores them.
    QList<FeeLine> feeLines() const;

    // The look-ups behind a choice in a list.
    void cmbDLMC_Click();
    void cmbDLMC_PG_Click();
    void cmbQYMC_Click();
    void cmbKHMC_PG_Click();
    void cmbKHMC_DJ_Click();
    void company_name_Click();
    void Room_id_Click();
    void txtFJH_Click();
    void txtFJH_PG_Click();

    // Searches and printouts
    // The search pictures' clicks (Label20 tab 0, Image1 tab 2, Label25
    // tab 3, Label37 tab 4): the tab's grid narrowed to what the criteria
    // find, the first record shown, the list query kept in Print_sql.
    void Label20_Click();
    void Image1_Click();
    void Label25_Click();
    void Label37_Click();
    // The dispatch and commissioned-service lists of a kept query, 29 rows
    // a page; the renovation card (application, acceptance, fee lines) and
    // the complaint card (registration, handling) of one record.
    void Print_PG(const SqlQuery &query);
    void Print_WT(const SqlQuery &query);
    void Print_ZX(qint16 id);
    void Print_Ts(qint16 id);
    // What one search runs: the query kept for the list printout, the grid's
    // query with the grid column of each of its fields, and what an empty
    // result says.
    struct SearchQueries {
        SqlQuery print;
        SqlQuery grid;
        QVector<int> gridColumns;
        QString nothingFound;
    };
    void runSearch(int tab, const SearchQueries &queries);
    // end of searches and printouts

protected:
    void tabChanged(int previousTab) override;
    void Toolbar1_ButtonClick(int index) override;
    void Refresh_row(int tab) override;
    bool Delete_allowed(int tab) override;
    bool saveLookups(int tab) override;
    void Print_list(int tab) override;
    void enterEditing(int tab) override;
    void leaveEditing(int tab) override;

private:
    void buildApplicationTab(QWidget *page);
    void buildAcceptanceTab(QWidget *page);
    void buildServiceTab(QWidget *page);
    void buildDispatchTab(QWidget *page);
    void buildComplaintTab(QWidget *page);
    void buildHandlingTab(QWidget *page);
    // The captions of a table's fields, each at its place left of its box.
    void captionFields(QWidget *page, const FieldTable &table, const QHash<QWidget *, QPoint> &at);
    // The load's fills of the four record grids.
    void fillApplications();
    void fillServices();
    void fillDispatches();
    void fillComplaints();
    void setSearchPicture(int tab, bool enabled);
    // The stored fee lines of an acceptance into FG_FY.
    void loadFeeLines(int acceptanceId);
    // Loading the dependent tabs from their parents.
    void loadAcceptance();
    void loadHandling();
    // The handling columns of a record (clbm, clr, clrq, cljg, hfr, hffs,
    // hfrq, myd, zgyj, clbz) into a row of FG_TSCL as the tab shows them.
    void writeHandlingRow(const platform::ado::Recordset &rs, int row);
    // The stored record of the id into row `row` of the tab's grid, as the
    // tab's load shows it; false when it is gone. Throws
    // platform::ado::Error.
    bool readGridRow(int tab, int id, int row);
    bool readAcceptanceRow(int id, int row);
    bool readHandlingRow(int id, int row);
    // The ids a save finds from what the boxes name; false after the
    // look-up's message.
    bool findRoomAndCustomer(QWidget *building, QWidget *room, QWidget *customer);
    bool findCustomer(QWidget *customer);
    bool findApplication(QWidget *number);
    // Whether the id cell of the tab's record holds a number; false after
    // the error's description.
    bool idCellReadable(int tab);
    // What the customer's first leased room is, with its building.
    std::optional<std::pair<QString, QString>> firstLeasedRoom(const QString &customer);
    // The tenant of a room; empty when no lease names it.
    QString roomTenant(const QString &room);
    void contactOf(const QString &customer, QLineEdit *contact, QLineEdit *phone);

    // The ids a save found, for the columns that keep them.
    qint16 m_roomId = -1;
    qint16 m_customerId = -1;
    qint16 m_applicationId = -1;
    // The acceptance's fee lines as its edit began.
    std::optional<QList<FeeLine>> m_shownLines;
    // The cancel button is ending an add or edit.
    bool m_cancelling = false;
};

} // namespace pelora
