#pragma once
#include "documents/documentstore.h"
#include "documents/documentview.h"
#include "shell/datawindow.h"
#include "shell/helpers/module1.h"

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace platform {
class Grid;
} // namespace platform

namespace pelora {

// The document archive (wd_wd): one record per registered document, with
// its attached word-processor file, searched by document number and file
// name. Module code 18 gives the window's level; it has no tabs.
// Files: frmwdgl.cpp the layout, the field table and the load;
// frmwdgl_records.cpp the checks, the record cycle's quirks and the
// working copy's lifecycle; frmwdgl_search.cpp the search.
class frmwdgl : public DataWindow {
    Q_OBJECT
public:
    explicit frmwdgl(QWidget *parent = nullptr);
    ~frmwdgl() override;

    void Form_Load() override;

    // The field panel.
    QGroupBox *Frame1;
    QLineEdit *wdbh;
    QComboBox *CMBwdlx;
    QComboBox *CMBxwbm;
    QComboBox *CMBxwdx;
    QLineEdit *TXTwjzt;
    QDateEdit *DTPsxrq;
    QLineEdit *TXTwjm;
    QLineEdit *txtBZ;
    // Opens the document view.
    SearchPicture *imgNR;
    QLabel *lblNR;

    // The search panel.
    QGroupBox *Frame4;
    QLineEdit *Cwjzt;
    QLineEdit *Cwjm;
    SearchPicture *Image1;

    platform::Grid *GD1;

    // The document view (its toolbar, its frame, the working copy).
    std::unique_ptr<DocumentView> view;

    // The grid's hidden id column.
    static constexpr int kIdCol = 1;
    static const QString kCaption;       // "文档资料"
    static const QString kViewedCaption; // "文档管理"

    int Check_input(int tab) override;
    bool Add_record(int tab) override;
    bool Modify_record(int tab) override;
    void Lock_fields(int mode, int tab) override;

    // 1 when the grid shows records, with the header row counted.
    int Grid_rows() const;
    void Apply_right();

    // The search (a click on Image1), and the query it runs: each text a
    // search text or "cancel" for a criterion not set.
    void Image1_Click();
    RecordsetPtr Swdgl(const QString &strWjzt, const QString &strWjm);

protected:
    void Row_selected(int tab) override;
    void Toolbar1_ButtonClick(int index) override;
    void enterEditing(int tab) override;
    void editCancelled(int tab) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFields();
    void buildSearch();
    void buildGrid();
    // The working copy opened for the record being saved, to be read as
    // the record is written; false, after the message, when it exists but
    // cannot be opened.
    bool takeWorkingCopy();
    // A save through the data window's cycle with the working copy taken;
    // false, after the message, when it could not be read meanwhile (the
    // record then stays as it was and the working copy stays).
    bool saveWithWorkingCopy(const std::function<bool()> &save);
    // The rows of a record set into the grid, the first shown.
    void fillGrid(const platform::ado::Recordset &rs);

    std::unique_ptr<DocumentSource> m_document;
};

} // namespace pelora
