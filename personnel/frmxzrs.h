#pragma once
#include "shell/datawindow.h"
#include "shell/helpers/module1.h"

#include <QColor>

#include <optional>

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

// Administration and personnel: employees (rs_yg) on tab 0 with the staff
// search and the employee record card, their training records (rs_px) on
// tab 1 and their position changes (rs_gb) on tab 2. Module codes 19, 20
// and 21 give the three tabs' levels. The staff number ties the tabs: a
// training record or position change names an existing employee, and a
// staff number in use is neither deleted nor changed.
// Files: frmxzrs.cpp the layout, the field tables and the load;
// frmxzrs_records.cpp the checks, the staff-number rules and the look-ups;
// frmxzrs_search.cpp the staff search and the record card.
class frmxzrs : public DataWindow {
    Q_OBJECT
public:
    explicit frmxzrs(QWidget *parent = nullptr);

    void Form_Load() override;

    platform::TabControl *stbSB;

    // Tab 0: employees, and the search panel.
    QLineEdit *txtGH, *TXTXM, *TXTZZMM, *TXTSFZ, *TXTBYXX, *TXTJTZZ, *TXTJTDH, *TXTHKSZD, *TXTYZBM, *TXTZW,
        *TXTZC, *years, *TXTYGZDW, *TXTBZ;
    QComboBox *CMBXB, *CMBHYZK, *CMBWHCD, *CMBBM, *CMBHTLX;
    QDateEdit *DTPCSRQ, *DTPBYRQ, *DTPRZRQ, *DTPZZRQ;
    QGroupBox *Frame1; // " 查询 "
    QLineEdit *Cgh, *Cxm;
    QComboBox *Cbm;
    SearchPicture *Image1;
    platform::Grid *GD1;

    // Tab 1: training records.
    QLineEdit *txtGH1, *txtXM1, *txtPXDX, *txtPXSJQJ, *txtPXNR, *txtPXFY, *txtBZ1;
    QComboBox *cmbPXFS;
    platform::Grid *GD2;

    // Tab 2: position changes.
    QLineEdit *txtGH2, *txtXM2, *txtYZW, *txtXZW, *txtBZ2;
    QComboBox *cmbYBM, *cmbXBM;
    QDateEdit *DTPBDRQ;
    platform::Grid *GD3;

    // Every grid keeps the record id in column 1, hidden.
    static constexpr int kIdCol = 1;
    // The background of the name boxes, which only show a looked-up name.
    static const QColor kNameBoxColour;

    int Check_input(int tab) override;
    bool Add_record(int tab) override;
    bool Modify_record(int tab) override;
    bool Delete_record(int tab) override;
    void Lock_fields(int mode, int tab) override;

    // Which records use the staff number: 0 none, 1 training records, 2
    // position changes, 3 both. Throws platform::ado::Error.
    int GH_Used(const QString &gh);
    // The employee's trimmed name, or "cancel" when no employee has the
    // staff number. Throws platform::ado::Error.
    QString GetXM(const QString &gh);
    // Enter in a staff-number box of tab 1 or 2: the name looked up.
    void txtGH1_KeyDown(int keyCode);
    void txtGH2_KeyDown(int keyCode);

    // The staff search (a click on the search picture) and its query:
    // "cancel" sets no condition for its column. The query's failure is
    // shown and gives a set that is not open.
    void Image1_Click();
    RecordsetPtr Sygxx(const QString &strGH, const QString &strXM, const QString &strBM);
    // The record card of the employee with the id.
    void Print_YG(int id);

protected:
    void Print_list(int tab) override;
    bool asksBeforePrinting() const override { return false; }

private:
    void buildEmployeeTab(QWidget *page);
    void buildTrainingTab(QWidget *page);
    void buildPositionTab(QWidget *page);
    // The name of the employee with the staff number into a tab's name box
    // on Enter; the tab's staff-number box and name box.
    void lookUpName(QLineEdit *number, QLineEdit *name);
    // The message of a staff number in use, for a delete or a renumbering.
    static QString inUseMessage(int usage, bool renumbering);
    // The staff number a training record or position change names exists:
    // false after the tab's message.
    bool namesEmployee(int tab);
    // Fills a training or position-change grid, the names looked up.
    void fillNamingGrid(platform::Grid *grid, const QString &sql);
    // The record of the id, as the grid's query gives it, into grid row
    // `row`; false when it is gone. Throws platform::ado::Error.
    static bool readNamingRow(platform::Grid *grid, const QString &sql, int id, int row);
};

} // namespace pelora
