#pragma once
#include "shell/childwindow.h"
#include "shell/fieldtable.h"
#include "shell/userstore.h"

#include <QString>
#include <optional>
#include <initializer_list>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace platform {
class Grid;
class Toolbar;
} // namespace platform

namespace pelora {

// Users and permissions: the administrator lists the program's users, adds,
// edits and deletes them, and sets each user's level (none, read-only, read
// and write) for each of the 28 module codes. A user is one qx_yh row and
// exactly 28 qx_qx rows; every save writes them together or not at all.
class frmQXGL : public ChildWindow {
    Q_OBJECT
public:
    explicit frmQXGL(QWidget *parent = nullptr);

    void Form_Load() override;

    // Level to its text ("无", "只读", "读写"); any other level is empty text.
    static QString Get_strQx(qint16 intQX);
    // Text to level, blanks around ignored; any other text is 0.
    static qint16 Get_intQx(const QString &strQX);

    // Shows the levels, the name and the password placeholder of the users
    // grid's current user.
    void Load_Fg();
    // 1 when the boxes may be saved, 0 after a check refused them.
    int Check_input();
    // Each gives true when written, false after the error was shown.
    bool Add_record();
    bool Modify_record();
    bool Del_YH(int intID);

    // Drops the users grid's current row after its user was deleted and
    // shows the row that takes its place.
    void Remove();
    // Empty boxes, every level "无".
    void NewAddform();
    // 0 locks the window for viewing, 1 opens it for input.
    void Newform(int intCZ);
    // Leaves add or edit mode and shows the stored user again.
    void Cancel();

    platform::Toolbar *Toolbar1;
    QGroupBox *fraUsers;
    QGroupBox *fraRights;
    QGroupBox *fraUser;
    platform::Grid *FG1;
    platform::Grid *FG2;
    QLabel *lblYHM;
    QLabel *lblYHMM;
    QLabel *lblQRMM;
    QLineEdit *txtYHM;
    QLineEdit *txtYHMM;
    QLineEdit *txtQRMM;

    // 1 while adding, 0 while editing.
    int Add_mode = 0;

private:
    void Toolbar1_ButtonClick(int index);
    void FG1_SelectionChanged();
    void setButtons(std::initializer_list<int> buttons, bool enabled);
    bool passwordsUntouched() const;
    void showPlaceholder();
    // The levels the permission grid shows, by code.
    UserStore::Levels chosenLevels() const;
    // The current user's grid row as stored now; false when the user is
    // gone. Throws platform::ado::Error.
    bool rereadUser();

    // The user's boxes and the users grid: the name in column 1, the id in
    // hidden column 2.
    FieldTable m_fields;
    // The user as the edit began: saved only while it still stands so.
    std::optional<UserStore::Shown> m_shown;

    // The password boxes still hold what Load_Fg put there: nobody typed
    // into either since.
    bool m_placeholderShown = false;
    // The shown user's levels were read; while they were not, the cells are
    // empty and an edit would save guesses over the stored levels.
    bool m_levelsShown = false;
};

} // namespace pelora
