#pragma once
#include "shell/datawindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace platform {
class Grid;
class TabControl;
} // namespace platform

namespace pelora {

// The environment register: cleaning areas (bh_bj) on tab 0, greening
// records (bh_lh) on tab 1 and cleaning-service agreements with tenants
// (qj_fw) on tab 2, whose months, monthly price and total follow the dates
// and prices as they are typed. Module codes 25, 26 and 27 give the tabs'
// levels. Files: frmHJGL.cpp the layout, the field tables and the load;
// frmHJGL_records.cpp the checks and the record cycle's quirks;
// frmHJGL_agreement.cpp the agreement's owner, room and charges;
// frmHJGL_search.cpp the searches and the agreement list.
class frmHJGL : public DataWindow {
    Q_OBJECT
public:
    explicit frmHJGL(QWidget *parent = nullptr);

    void Form_Load() override;

    platform::TabControl *HJTab;

    // Tab 0: cleaning areas, and their search panel.
    QLineEdit *txtBJQY;
    QComboBox *cmbQYLX;
    QDateEdit *dtBJRQ;
    QLineEdit *txtFZR_BJ;
    QLineEdit *txtBJZQ;
    QDateEdit *dtKSSJ;
    QDateEdit *dtWCSJ;
    QLineEdit *txtGWYQ;
    QLineEdit *txtBZ_BJ;
    QGroupBox *Frame2;
    QLineEdit *Text1;
    QCheckBox *DTPicker1Set; // ticked: the search asks for that cleaning date
    QDateEdit *DTPicker1;
    SearchPicture *Label9;
    platform::Grid *FG1;

    // Tab 1: greening records, and their search panel.
    QLineEdit *txtPZMC;
    QLineEdit *txtSSQY;
    QLineEdit *txtFZR_LH;
    QLineEdit *txtZZDD;
    QDateEdit *dtZZSJ;
    QLineEdit *txtSFJG;
    QDateEdit *dtSFSJ;
    QLineEdit *txtJSJG;
    QDateEdit *dtJSSJ;
    QLineEdit *txtZYSX;
    QLineEdit *txtGZYQ;
    QLineEdit *txtBZ_LH;
    QGroupBox *Frame1;
    QLineEdit *Text2;
    QLineEdit *Text3;
    SearchPicture *Label21;
    platform::Grid *FG2;

    // Tab 2: cleaning-service agreements, and their search panel.
    QComboBox *Company_name;
    QComboBox *Room_id;
    QLineEdit *service_content;
    QLineEdit *area;
    QLineEdit *unit_price;
    QDateEdit *start_date;
    QDateEdit *end_date;
    QLineEdit *months;
    QLineEdit *per_price;
    QLineEdit *total_price;
    QDateEdit *capture_date;
    QLineEdit *capture_log;
    QLineEdit *late_fee;
    QLineEdit *capture_man;
    QDateEdit *underwrite_date;
    QGroupBox *Frame3;
    QComboBox *Search_company;
    QCheckBox *search_dateSet; // ticked: the search asks for that signing date
    QDateEdit *search_date;
    SearchPicture *Image1;
    platform::Grid *FG3;

    // The grids' hidden id columns.
    static constexpr int kAreaIdCol = 10;
    static constexpr int kGreeningIdCol = 13;
    static constexpr int kAgreementIdCol = 16;

    void Lock_fields(int mode, int tab) override;
    int Check_input(int tab) override;

    // The searches (a click on the tab's search picture).
    void Label9_Click();
    void Label21_Click();
    void Image1_Click();
    // The agreements the query selects, printed as the agreement list.
    void Print_QJ(const SqlQuery &query);

    // The owner picked: the room the owner leases. The room picked: the
    // owner who leases it.
    void Company_name_Click();
    void Room_id_Click();
    // The charges: months from the dates, the monthly price from the unit
    // price and the area, the total from the months and the monthly price.
    void dates_Change();
    void total_Change();
    void unit_price_Change();

protected:
    void Show_first(int tab) override;
    void tabChanged(int previousTab) override;
    bool saveLookups(int tab) override;
    void Print_list(int tab) override;
    bool asksBeforePrinting() const override { return false; }

private:
    void buildAreaTab(QWidget *page);
    void buildGreeningTab(QWidget *page);
    void buildAgreementTab(QWidget *page);
    SearchPicture *searchPicture(int tab) const;
};

} // namespace pelora
