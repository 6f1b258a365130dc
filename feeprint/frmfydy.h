#pragma once
// The fee print dialog: the print kind (payment notice, payment summary,
// dunning notice), the customer, status and month conditions, and the
// printouts they run: the notices and the summary on workbook templates,
// the fee lists on a report control of the report library, the batch
// notices in a window of their own.
// Files: frmfydy.cpp the layout, the print kinds and the print button;
// frmfydy_notices.cpp the notice and the summary; frmfydy_lists.cpp the fee
// lists and the batch notices. The queries are in feequeries, the list
// record sets in listsets, the fee lists' layout in feelists, the notice
// window in noticereport.

#include "feeprint/feequeries.h"

#include "platform/com.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace platform {
class Workbook;
}

namespace pelora {

// Makes the fee window's print button open the dialog; done when the
// program loads.
void installFeePrinting();

class frmfydy : public QDialog {
    Q_OBJECT
public:
    explicit frmfydy(QWidget *parent = nullptr);
    ~frmfydy() override;

    // Shows the dialog of the given window, making it when there is none yet.
    static frmfydy *showFor(QWidget *owner);

    // What a notice, the summary or a list says when no record meets the
    // conditions.
    static const QString kNoRecords; // "没有符合条件的记录！"

    QRadioButton *Option1; // payment notice
    QRadioButton *Option2; // payment summary
    QRadioButton *Option3; // dunning notice
    QGroupBox *Frame1;
    QComboBox *cGSMC;
    QComboBox *cJFQK;
    QLineEdit *txtbh;
    QCheckBox *chkssyf;
    QLineEdit *fYYYY;
    QLineEdit *fMM;
    QLineEdit *tYYYY;
    QLineEdit *tMM;
    QSpinBox *UpDown3;
    QSpinBox *UpDown4;
    QSpinBox *UpDown5;
    QSpinBox *UpDown6;
    QLabel *lb0;
    QLabel *lb1;
    QLabel *Lb2;
    QLabel *lb3;
    QPushButton *cmdok;
    QPushButton *cmdlist;
    QPushButton *cmdbatch;
    QPushButton *cmdcancel;
    platform::Workbook *F1Book1;

    void Form_Load();
    feeprint::PrintKind printKind() const;
    void setPrintKind(feeprint::PrintKind kind);
    void chkssyf_Click();
    // The four conditions as the print button reads them.
    feeprint::Criteria conditions() const;
    void cmdok_Click();

    // The payment or dunning notice of one customer and month.
    void JFTZReport(const feeprint::Criteria &criteria);
    // The payment summary, 32 lines a page.
    void HZReport(const feeprint::Criteria &criteria);

    // The fee list of the chosen kind on the report control: the payment
    // summary list, or the dunning list grouped by customer.
    void cmdlist_Click();
    // "(2003/04)" or "(2003/04—2003/06)" from the month boxes; empty when
    // the month box is clear.
    QString monthRangeSuffix() const;
    // The report control the fee lists are laid out on, placed on the
    // dialog at first use; nothing after a message when the report
    // library cannot be reached.
    platform::com::Dispatch reportControl();

    // One notice per customer of the month in a window of their own.
    void cmdbatch_Click();
    void BatchNotices(const QString &status, const QString &firstMonth, const QString &lastMonth);

    // The record set the report control holds while it is bound.
    platform::ado::RecordsetPtr boundList() const { return m_boundList; }

private:
    void buildLayout();
    // Runs a printout; a database, workbook or report failure ends it with
    // its description in an information box, and a print job it began is
    // dropped whole.
    void guarded(const std::function<void()> &printout);

    QPointer<platform::com::ControlSite> m_report;
    platform::ado::RecordsetPtr m_boundList;
};

} // namespace pelora
