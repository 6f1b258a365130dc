#pragma once
#include "shell/childwindow.h"
#include "shell/fieldtable.h"
#include "shell/parameterstore.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Grid;
class Toolbar;
} // namespace platform

namespace pelora {

// Parameter maintenance: the value lists behind the drop-down fields of the
// data windows. A user at level 2 for module code 28 edits a parameter's
// description and replaces its list of values; level 1 only looks. The
// parameters themselves are seeded and never added, renamed or deleted here.
class frmxtcs : public ChildWindow {
    Q_OBJECT
public:
    explicit frmxtcs(QWidget *parent = nullptr);

    void Form_Load() override;

    platform::Toolbar *Toolbar1;
    QPushButton *Command1;
    QGroupBox *Frame1;
    QLabel *Label1; // 参数名称
    QLabel *Label2; // 参数描述
    QLabel *Label3; // 参数值
    QLineEdit *TXTcsmc;
    QPlainTextEdit *TXTcsms;
    QLineEdit *txtCSZ;
    QListWidget *lstCSZ;
    platform::Grid *GD1;

    // The user's level for module code 28, read once at load.
    qint16 Tab_right = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Show_row();
    void Load_values();
    void Clear_fields();
    void Lock_fields(int mode);
    void Row_selected();
    void Focus_first();
    void ReadOnly_buttons();
    void Apply_right();
    void Refresh_row();
    // The current parameter's grid row as stored now; false when it is gone.
    // Throws platform::ado::Error. Quietly: as an edit ends unsaved, the
    // row shows what another desk saved, if it can be read.
    bool rereadRow();
    void rereadQuietly();
    static int Value_limit(const QString &name);
    int Check_input();
    bool Modify_record(int id);

    void Toolbar1_ButtonClick(int index);
    void GD1_SelectionChanged();
    void lstCSZ_Click(QListWidgetItem *item);
    void txtCSZ_KeyDown();
    void Command1_Click();

    void setEditButton(bool enabled);
    void selectLine(int index);

    // Whether the list shows the stored values of the current parameter.
    // When they could not be read, the empty list must not be saved over
    // them, so editing stays off.
    bool m_valuesShown = false;
    // The program, not the user, changes the list's selection.
    bool m_programSelect = false;
    // The parameter as the edit began: saved only while it still stands so.
    std::optional<ParameterStore::Shown> m_shown;

    // The parameter's name and description and the grid: the id in hidden
    // column 1, the name in 2, the description in 3.
    FieldTable m_fields;
};

} // namespace pelora
