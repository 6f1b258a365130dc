#pragma once
#include "shell/datawindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimeEdit;

namespace platform {
class Grid;
class TabControl;
} // namespace platform

namespace pelora {

// Security and fire: the guard duty log (ba_db) on tab 0, the car-park
// agreements with tenants (ba_tc) on tab 1 and the fire records (ba_xf) on
// tab 2, each with its search panel and list printout. Module codes 22, 23
// and 24 give the tabs' levels. Esc does not close this window.
// Files: frmBAXF.cpp the layout, the field tables and the load;
// frmBAXF_records.cpp the checks, the charges and the record quirks;
// frmBAXF_search.cpp the searches and the lists.
class frmBAXF : public DataWindow {
    Q_OBJECT
public:
    explicit frmBAXF(QWidget *parent = nullptr);

    void Form_Load() override;

    platform::TabControl *BATab;

    // Tab 0: guard duty.
    QLineEdit *txtDBXM;
    QLineEdit *txtDBWZ;
    QDateEdit *dtDBRQ;
    QTimeEdit *dtDBQSSJ;
    QTimeEdit *dtDBZZSJ;
    QTimeEdit *dtDBSJSJ;
    QLineEdit *txtDBSJMS;
    QLineEdit *txtDBBZ;
    QGroupBox *Frame1_1; // "查询"
    QLineEdit *Text1;
    QCheckBox *chkDTPicker1;
    QDateEdit *DTPicker1;
    SearchPicture *Label25;
    platform::Grid *FG_DB;

    // Tab 1: car-park agreements.
    QComboBox *Company_name;
    QLineEdit *CP_num;
    QLineEdit *CP_total_nums;
    QDateEdit *Start_date;
    QDateEdit *End_date;
    QLineEdit *Months;
    QLineEdit *Unit_price;
    QLineEdit *Total_price;
    QDateEdit *Capture_to_date;
    QDateEdit *Capture_date;
    QLineEdit *Capture_log;
    QLineEdit *Late_fee;
    QLineEdit *Capture_man;
    QDateEdit *Underwrite_date;
    QGroupBox *Frame1_0; // "查询"
    QComboBox *Search_company;
    QCheckBox *chkSearch_date;
    QDateEdit *Search_date;
    SearchPicture *Image1;
    platform::Grid *FG_TC;

    // Tab 2: fire records.
    QDateEdit *dtXFSJRQ;
    QTimeEdit *dtXFSJSJ;
    QComboBox *cmbXFSJLX;
    QLineEdit *txtXXDZ;
    QLineEdit *txtQRRY;
    QLineEdit *txtFSYY;
    QLineEdit *txtJLR;
    QLineEdit *txtCLJG;
    QLineEdit *txtXFBZ;
    QGroupBox *Frame1_2; // "查询"
    QLineEdit *Text3;
    QCheckBox *chkDTPicker6;
    QDateEdit *DTPicker6;
    SearchPicture *Label33;
    platform::Grid *FG_XF;

    // The grids' hidden id columns.
    static constexpr int kDutyIdCol = 9;
    static constexpr int kParkingIdCol = 15;
    static constexpr int kFireIdCol = 10;

    void Show_row(int tab) override;
    void Clear_fields(int tab) override;
    void Lock_fields(int mode, int tab) override;
    int Check_input(int tab) override;

    // The searches (a click on a tab's search picture).
    void Label25_Click();
    void Image1_Click();
    void Label33_Click();

    // The lists of the records a print query selects.
    void Print_BA(const SqlQuery &query);
    void Print_TC(const SqlQuery &query);
    void Print_XF(const SqlQuery &query);

    // The charges follow the period and the price as they are edited.
    void periodChanged();
    void priceChanged();

protected:
    bool saveLookups(int tab) override;
    void showWriteFailure(int tab, const platform::ado::Error &error, WriteStep step) override;
    void Print_list(int tab) override;
    bool asksBeforePrinting() const override { return false; }

private:
    void buildDutyTab(QWidget *page);
    void buildParkingTab(QWidget *page);
    void buildFireTab(QWidget *page);
    SearchPicture *searchPicture(int tab) const;

    // While the program itself fills the agreement's boxes, the charges
    // stay as the boxes are given.
    bool m_chargesQuiet = false;
};

} // namespace pelora
