#pragma once
#include "documents/documentview.h"
#include "shell/datawindow.h"
#include "shell/helpers/module1.h"

#include <QDate>

#include <functional>
#include <initializer_list>

#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace platform {
class Grid;
class TabControl;
namespace com {
class ControlSite;
}
} // namespace platform

namespace pelora {

// The engineering department's registers: the equipment (gs_sb) with its
// attached document on tab 0, maintenance plans (gs_bj), maintenance
// records (gs_br), repair requests (gs_ws) and the repair log (gs_wr), one
// tab each, their levels from module codes 13 to 17. A repair-log entry
// names its request by the request number, so a request in use is neither
// deleted nor renumbered.
// Files: frmgsgl.cpp the layout, the field tables and the load;
// frmgsgl_records.cpp the checks, the record cycle's quirks and the
// attached document's working copy; frmgsgl_search.cpp the searches and the
// list printouts; repairstore the writes that must hold a request's number.
class frmgsgl : public DataWindow {
    Q_OBJECT
public:
    explicit frmgsgl(QWidget *parent = nullptr);
    ~frmgsgl() override;

    // The window, or nothing after a message when it cannot be made: it
    // holds a report control, so it opens only where the report library is
    // registered.
    static frmgsgl *create();

    void Form_Load() override;

    static const QString kCaption; // "工程设备"
    // Asked before a list printout; this window's question has no question
    // mark, and hides the data windows' own.
    static const QString kPrintQuestion; // "您确定要打印吗"

    platform::TabControl *stbSB;

    // The report control the window holds (no procedure uses it).
    std::unique_ptr<platform::com::ControlSite> rptdetail;

    // Tab 0: equipment, its attached document, and its search panel.
    QComboBox *cmbsblx;
    QLineEdit *txtsbmc;
    QLineEdit *txtzcbh;
    QLineEdit *txtsccj;
    QDateEdit *dtpccrq;
    QLineEdit *txtazwz;
    QDateEdit *DTPazrq;
    QLineEdit *txtyz;
    QLineEdit *txtzjnx;
    QLineEdit *txtbz;
    SearchPicture *imgNR; // opens the document view
    QGroupBox *Frame1;
    QComboBox *Csblx;
    QLineEdit *Csbmc;
    QLineEdit *Czcbh;
    SearchPicture *Image1;
    platform::Grid *GD1;

    // Tab 1: maintenance plans (no search).
    QLineEdit *txtbydw;
    QLineEdit *txtfzr;
    QLineEdit *txtbyr;
    QDateEdit *DTPksrq;
    QLineEdit *txtbyzq;
    QLineEdit *txtzcbh1;
    QLineEdit *txtbz1;
    platform::Grid *GD2;

    // Tab 2: maintenance records, and their search panel.
    QLineEdit *txtzcbh2;
    QLineEdit *txtbydw2;
    QLineEdit *txtbyr2;
    QDateEdit *DTPbyrq;
    QLineEdit *txtbynr;
    QLineEdit *txtbz2;
    QGroupBox *Frame2;
    QLineEdit *Czcbh2;
    QDateEdit *CbyrqF;
    QDateEdit *CbyrqT;
    SearchPicture *Image2;
    platform::Grid *GD3;

    // Tab 3: repair requests, and their search panel.
    QLineEdit *txtsqdh;
    QLineEdit *txtsqr;
    QLineEdit *TXTsqdw;
    QDateEdit *DTPsqrq;
    QLineEdit *txtsqyy;
    QLineEdit *txtlxdh;
    QLineEdit *txtbz3;
    QGroupBox *Frame3;
    QLineEdit *Csqdw;
    QDateEdit *CsqrqF;
    QDateEdit *CsqrqT;
    SearchPicture *Image3;
    platform::Grid *GD4;

    // Tab 4: the repair log, and its search panel.
    QComboBox *cmbwxsqdh;
    QLineEdit *txtzcbh4;
    QLineEdit *txtwxfzr;
    QLineEdit *txtbxyyfx;
    QLineEdit *txtfprs;
    QDateEdit *DTPwxrq;
    QComboBox *cmbwxxz;
    QLineEdit *txtgzyy;
    QLineEdit *txtwxnr;
    QDateEdit *DTPwcsj;
    QLineEdit *txtwxf;
    QLineEdit *txtfyms;
    QComboBox *cmbwxjg;
    QLineEdit *txtwxfyy;
    QLineEdit *txtysr;
    QLineEdit *txtbz4;
    QGroupBox *Frame4;
    QLineEdit *Czcbh4;
    QDateEdit *CwxrqF;
    QDateEdit *CwxrqT;
    SearchPicture *Image4;
    platform::Grid *GD5;

    // The equipment's document view (its toolbar, its frame, the working copy).
    std::unique_ptr<DocumentView> view;

    // Every grid keeps the record id in column 1 (hidden).
    static constexpr int kIdCol = 1;
    // In twips: the window, and its tabs below a record toolbar tall enough
    // to show its captions under the pictures.
    static constexpr int kWidth = 9150;
    static constexpr int kToolbarHeight = 810;
    static constexpr int kTabsTop = 840;
    static constexpr int kTabsHeight = 6195;
    static constexpr int kHeight = kTabsTop + kTabsHeight + 15;

    // The kept query of each searchable tab (0, 2, 3, 4) for its list
    // printout; empty until the tab's first search.
    SqlQuery Print_sql[5];

    int Check_input(int tab) override;
    bool Add_record(int tab) override;
    bool Modify_record(int tab) override;
    bool Delete_record(int tab) override;
    void Lock_fields(int mode, int tab) override;

    // The rows of the current tab's grid, the header row counted; 0 for no
    // tab.
    int Grid_rows() const;
    // The read-only rule when the current tab's level is 1.
    void Apply_right();
    // Every request number once.
    RecordsetPtr GetWXSQDH();
    // The grid column of each field of the tab's queries (the id first):
    // the plans read the asset number second but show it after the cycle.
    static QVector<int> queryColumns(int tab);
    // The query the load fills the tab's grid from, in the order of
    // queryColumns, ending in a blank.
    static QString listQuery(int tab);

    // The searches (a click on the tab's search picture), and the queries
    // they run: a text criterion not set travels as "cancel".
    void Image1_Click();
    void Image2_Click();
    void Image3_Click();
    void Image4_Click();
    RecordsetPtr Ssbgl(const QString &strSblx, const QString &strSbmc, const QString &strzcbh);
    RecordsetPtr Sbyjl(const QString &strzcbh, const QDate &datF, const QDate &datT);
    RecordsetPtr Swxsq(const QString &strSqdw, const QDate &datF, const QDate &datT);
    RecordsetPtr Swxrz(const QString &strzcbh, const QDate &datF, const QDate &datT);

    // The list printouts of the query given (its first field the id).
    void Print_SB(const SqlQuery &query);
    void Print_BY(const SqlQuery &query);
    void Print_WX(const SqlQuery &query);
    void Print_RZ(const SqlQuery &query);

protected:
    void Show_first(int tab) override;
    void tabChanged(int previousTab) override;
    void Toolbar1_ButtonClick(int index) override;
    void Print_list(int tab) override;
    void enterEditing(int tab) override;
    void editCancelled(int tab) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildEquipmentTab(QWidget *page);
    void buildPlanTab(QWidget *page);
    void buildRecordTab(QWidget *page);
    void buildRequestTab(QWidget *page);
    void buildLogTab(QWidget *page);
    void buildDocumentView();
    // Captions for the table's fields, in its order, at (column, row)
    // places of the three-column rows.
    static void captions(QWidget *page, const FieldTable &t, std::initializer_list<std::pair<int, int>> places);
    SearchPicture *searchPicture(int tab) const;
    // Fills the request-number list of the repair log, keeping its text.
    void fillRequestNumbers();
    // A log entry saved for a request that is gone: the message, the list
    // refilled, the focus on it.
    void requestGone();
    // A search's result into its tab; the query is kept for the printout.
    void showFound(int tab, RecordsetPtr rs);
    // The working copy for the equipment being saved, read as it is stored; false, after
    // the message, when it exists but cannot be read.
    bool takeWorkingCopy();
    // Writes the tab's record with `write` (the shared insert or update).
    bool writeRecord(int tab, const std::function<bool(int)> &write);

    std::unique_ptr<DocumentSource> m_document;
};

} // namespace pelora
