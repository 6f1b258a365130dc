#pragma once
#include "shell/datawindow.h"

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

// The property register: buildings (fc_zy) on tab 0, rooms (fc_cc) on tab 1
// with a search by building and room number and the room list printout.
// Module code 1 gives the building tab's level, code 2 the room tab's.
// Files: frmZYGL.cpp the layout, the field tables and the load;
// frmZYGL_records.cpp the checks and the record cycle's quirks;
// frmZYGL_search.cpp the room search and the room list.
class frmZYGL : public DataWindow {
    Q_OBJECT
public:
    explicit frmZYGL(QWidget *parent = nullptr);

    void Form_Load() override;

    platform::TabControl *ZYTab;

    // Tab 0: buildings.
    QLineEdit *txtDLMC;
    QLineEdit *txtDLWZ;
    QLineEdit *txtKFS;
    QLineEdit *txtCJS;
    QDateEdit *dtKGRQ;
    QDateEdit *dtJGRQ;
    QDateEdit *dtRZRQ;
    QLineEdit *txtLCS;
    QLineEdit *txtFJS;
    QLineEdit *txtZDMJ;
    QLineEdit *txtJZMJ;
    QLineEdit *txtSYMJ;
    QLineEdit *txtFGL;
    platform::Grid *FG1;

    // Tab 1: rooms, and the search panel.
    QComboBox *cmbDLMC;
    QLineEdit *txtFJH;
    QLineEdit *txtFJMJ;
    QComboBox *cmbFJLX;
    QComboBox *cmbFJBZ;
    QComboBox *cmbZLZK;
    QLineEdit *txtBZ;
    QGroupBox *Frame1; // "查询"
    QComboBox *cmbDLMC_CX;
    QComboBox *cmbFJH;
    SearchPicture *Label22;
    platform::Grid *FG2;

    // The caption labels, by the field they name.
    QLabel *lblDLMC, *lblDLWZ, *lblKFS, *lblCJS, *lblKGRQ, *lblJGRQ, *lblRZRQ, *lblLCS, *lblFJS, *lblZDMJ,
        *lblJZMJ, *lblSYMJ, *lblFGL;
    QLabel *lblDLMC2, *lblFJH, *lblFJMJ, *lblFJLX, *lblFJBZ, *lblZLZK, *lblBZ, *lblDLMC_CX, *lblFJH_CX;

    // The grids' hidden id columns.
    static constexpr int kBuildingIdCol = 14;
    static constexpr int kRoomIdCol = 8;

    void Clear_fields(int tab) override;
    int Check_input(int tab) override;

    // The rooms the query selects, printed as the room list.
    void Print_FC(const SqlQuery &query);

    // The room search (a click on the search picture).
    void Label22_Click();
    // A building picked in the search panel: its room numbers fill cmbFJH.
    void cmbDLMC_CX_Click();

protected:
    void Row_selected(int tab) override;
    void tabLeft(int previousTab) override;
    bool Delete_allowed(int tab) override;
    void Print_list(int tab) override;
    bool asksBeforePrinting() const override { return false; }
    void enterEditing(int tab) override;
    void leaveEditing(int tab) override;

private:
    void buildBuildingTab(QWidget *page);
    void buildRoomTab(QWidget *page);
    void fillBuildingList();
};

} // namespace pelora
