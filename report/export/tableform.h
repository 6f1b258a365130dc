#pragma once
// Table_Form: the small dialog that asks for the name of the table the
// database export creates. The library's save dialog (dlgPrinter) belongs to
// it as well: the report export and the grid export show it.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vellium {

// The save part of the common dialog. ShowSave asks for a file; with
// CancelError set a cancel raises error 32755.
class SaveDialog {
public:
    bool CancelError = false;
    QString Filter; // "description|pattern|description|pattern|..."
    QString DialogTitle;
    int Flags = 0;
    QString FileName;  // the chosen full path
    QString FileTitle; // the chosen file's name without its folder

    void ShowSave();
    // "description|pattern|..." as a file dialog's filter list.
    static QString qtFilter(const QString &filter);
};

// The library's one save dialog.
SaveDialog &dlgPrinter();

// Tests: answers ShowSave instead of a file dialog with the full path
// chosen, or the empty text for a cancel. An empty hook restores the dialog.
using SaveDialogHook = std::function<QString(const SaveDialog &)>;
void setSaveDialogHook(SaveDialogHook hook);

class Table_Form : public QDialog {
    Q_OBJECT
public:
    explicit Table_Form(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *txtTable;
    QPushButton *cmdOK;
    QPushButton *cmdCancle;

    void cmdOK_Click();
    void cmdCancle_Click();

    // Shows the dialog modal; its answer is in InputTableName.
    static void ask();

    // The accepted names: from "A" to "Z" or from "a" to "z", compared as
    // whole texts by character codes.
    static bool nameAccepted(const QString &name);

protected:
    void reject() override {} // ends only through its own buttons
};

} // namespace vellium
