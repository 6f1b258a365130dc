#pragma once
#include "shell/datawindow.h"
#include "shell/helpers/module1.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDate;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace platform {
class Grid;
class TabControl;
namespace ado {
class Recordset;
}
} // namespace platform

namespace pelora {

// Fee collection: the fee items (SF_SX) on tab 0 and the monthly fee records
// of the customers (SF_ST) on tab 1, with meter readings, usage with counter
// roll-over, meter changes and multipliers, amounts in yuan and dollars,
// payment status and late fees, and a query of the records. Module code 11
// gives the item tab's level, code 12 the record tab's.
// Files: frmfygl.cpp the layout, the field tables, the load and the tab
// switch; frmfygl_records.cpp the display, checks and record quirks of both
// tabs; frmfygl_calc.cpp the arithmetic (usage, amounts, fee type, payment
// and late fee); frmfygl_search.cpp the query and the print button. A fee
// record is written by fees::FeeStore.
class frmfygl : public DataWindow {
    Q_OBJECT
public:
    explicit frmfygl(QWidget *parent = nullptr);
    ~frmfygl() override;

    // The fee printing (notices, dunning notices, payment summaries) belongs
    // to the fee printouts; they set this when they are part of the program.
    // The print button of the record tab calls it with this window, whose
    // Print_sql holds the last query's unpaid records.
    static std::function<void(frmfygl *)> openFeePrinting;

    // Columns of GD2. 1 is the hidden id; 20 to 22 are hidden too.
    enum RecordColumn {
        cId = 1, cMonth, cType, cCustomer, cItem, cMeter, cRegistered, cLast, cOldFinal, cNewStart, cCurrent,
        cUsage, cYuan, cDeadline, cStatus, cPaidOn, cLateFee, cPayer, cRemarks, cMultiplier, cRate, cDigits,
        kRecordCols
    };

    void Form_Load() override;

    platform::TabControl *stbSB;

    // Tab 0: fee items.
    QLineEdit *cmbxmmc; // the item name, a text box
    QLineEdit *TXTxmsm;
    QLineEdit *TXTznjsqbl;
    QLineEdit *TXTbzdj;
    QComboBox *CMBsfyj;
    QLineEdit *txtBZ;
    platform::Grid *GD1;

    // Tab 1: fee records.
    QLineEdit *txtYYYY;
    QLineEdit *txtMM;
    QSpinBox *UpDown1;
    QSpinBox *UpDown2;
    QLineEdit *txtHL;
    QRadioButton *OptCG;
    QRadioButton *OptZB;
    QComboBox *CMBgsmc;
    QComboBox *TXTxmmc; // the item, a choose-only list
    QDateEdit *DTPcbrq;
    QComboBox *cmbBMC;
    QRadioButton *btype1;
    QRadioButton *btype2;
    QCheckBox *Check1;
    QLineEdit *txtCL;
    QLineEdit *TXTsyds;
    QLineEdit *oldB;
    QLineEdit *newB;
    QLineEdit *TXTbyds;
    QLineEdit *TXTSJYL;
    QPushButton *checkButton;
    QLineEdit *txtFyjeM;
    QLineEdit *TXTFYJE;
    QDateEdit *DTPjfxq;
    QComboBox *CMBjfqk;
    QDateEdit *DTPjfrq;
    QLineEdit *txtJFRQ; // never shown: the payment date as text
    QLineEdit *TXTznj;
    QLineEdit *TXTjkr;
    QLineEdit *txtBZ1;

    // The query frame of tab 1.
    QGroupBox *Frame1; // " 查询 "
    QComboBox *cGSMC;
    QComboBox *Cfylx;
    QCheckBox *chkssyf;
    QLineEdit *CyyyyF;
    QLineEdit *CmmF;
    QLineEdit *CyyyyT;
    QLineEdit *CmmT;
    QSpinBox *UpDown3;
    QSpinBox *UpDown4;
    QSpinBox *UpDown5;
    QSpinBox *UpDown6;
    SearchPicture *Image1;
    platform::Grid *GD2;

    // The multiplier of the latest earlier metered record of the customer,
    // item and meter; -111 when there is none. Set by each calculation.
    qint16 Prev_cl = -111;

    // Record procedures: the tabs' field tables say what they write and
    // show; these add what the tables cannot say.
    bool Add_record(int tab) override;
    bool Modify_record(int tab) override;
    // 1 when fee records name the item, 0 when none do; a failed query
    // counts as 1, so an item is never renamed away from its records.
    qint16 Existed_SFJL(const QString &itemName) const;

    void Show_row(int tab) override;
    void Clear_fields(int tab) override;
    void Lock_fields(int mode, int tab) override;
    int Check_input(int tab) override;
    // True, after its message, when the customer already has this fee in
    // the month.
    bool Existed_FYGL();

    // Loading and tabs.
    void stbSB_Click(int previousTab);
    RecordsetPtr GetXMMC() const;
    qint32 Grid_rows() const;
    void ReadOnly_buttons();
    void Apply_right();

    // Usage and amounts.
    void checkButton_Click();
    // The usage worked out from the boxes and written into TXTSJYL; the text
    // of TXTSJYL, or nothing after a message when it cannot be worked out.
    std::optional<QString> CalcSJYL();
    RecordsetPtr GetLastBYDS(const QString &customer, const QString &item, const QString &month,
                             const QString &meter) const;
    void cmbBMC_Click();
    void cmbBMC_KeyDown(int keyCode);
    void Check1_Click();
    void txtFyjeM_KeyDown(int keyCode);
    void TXTFYJE_KeyDown(int keyCode);

    // Fee type, payment status and late fee.
    void OptCG_Click();
    void OptZB_Click();
    void CMBjfqk_Click();
    void DTPjfrq_CloseUp();

    // The query.
    void Image1_Click();
    RecordsetPtr Sfymx(const QString &strGsmc, const QString &strFylx, const QString &strdatF,
                       const QString &strdatT);
    void chkssyf_Click();

    // After a delete: the neighbouring record is shown locked, as a
    // selected one is (a metered record's display unlocks its meter boxes).
    void Remove(int tab) override;

protected:
    void tabChanged(int previousTab) override;
    bool saveLookups(int tab) override;
    void enterEditing(int tab) override;
    void leaveEditing(int tab) override;
    void editCancelled(int tab) override;
    bool asksBeforePrinting() const override { return false; }
    void Print_list(int tab) override;

private:
    // The columns the load and the query read, in the order of RecordField
    // (frmfygl.cpp).
    static const QString kRecordColumns;

    // Watches the payment date's calendar for its closing; gone before the
    // window's controls are, so a closing window raises no close-up.
    QObject *m_calendarWatch = nullptr;

    void buildItemTab(QWidget *page);
    void buildRecordTab(QWidget *page);
    void buildQueryFrame(QWidget *page);
    void declareItemFields();
    void declareRecordFields();
    // Both grids' rows from their record sets, as the load and the query
    // show them.
    void fillItemRows(const platform::ado::Recordset &rs);
    void fillRecordRows(const platform::ado::Recordset &rs, bool paymentDateOnlyWhenPaid);
    // The stored record of the id into row `row` of the tab's grid, as the
    // load shows it; false when it is gone. Throws platform::ado::Error.
    bool readGridRow(int tab, int id, int row);
    void selectFeeType(bool regular);
    void setMeterDigits(const QString &digits);
    QString meterDigits() const;
    QString monthKey() const;
    QString monthCell() const;
    QString feeTypeText() const;
    bool isElectric() const;
    // Enter in an amount box: the other box worked out at the rate.
    void convertAmount(QLineEdit *from);
    // The dollar box from the yuan box and the rate; empty when there is
    // no quotient.
    void showDollars();
    // The late fee for a payment on `paid`; `missingItem` is the message
    // head for an item that is not registered.
    void workOutLateFee(const QDate &paid, const QString &missingItem, const QString &missingTail);

    static void info(const QString &text);
};

} // namespace pelora
