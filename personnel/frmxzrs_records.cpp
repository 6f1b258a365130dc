/*
 * Guards the rule that a training record or position change names an existing employee, and that a
 * staff number in use stays as it is. Check_input looks at the boxes first and tells the user what
 * to correct. The write then goes through the base class or StaffStore, which can still refuse it
 * by throwing NoSuchEmployee or StaffNumberInUse. Add_record, Modify_record and Delete_record turn
 * those exceptions into a message and false. The name look-ups share StaffStore::name, and a save
 * refreshes the name box through them even when Enter was never pressed in the number box.
 */
#include "personnel/frmxzrs.h"

#include "personnel/staffstore.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"

#include <QComboBox>
#include <QLineEdit>

using namespace platform;

namespace pelora {

namespace {

const QString kNoSuchNumber = QStringLiteral("没有此工号信息,请检查后重新输入!");
// The position-change tab's save words it so.
const QString kNoSuchNumberOnSave = QStringLiteral("没有此工号信息,请检查后从新输入!");
// GetXM returns this in place of a missing name, and namesEmployee compares against it; lookUpName
// tests the optional itself.
const QString kNotFound = QStringLiteral("cancel");

} // namespace

int frmxzrs::GH_Used(const QString &gh)
{
    return StaffStore().usage(gh);
}

QString frmxzrs::GetXM(const QString &gh)
{
    return StaffStore().name(gh).value_or(kNotFound);
}

QString frmxzrs::inUseMessage(int usage, bool renumbering)
{
    // The usage is a sum, 1 for training records plus 2 for position changes, so 3 falls through
    // to the wording for both. Callers pass the value from StaffNumberInUse, which is thrown only
    // for a usage above 0.
    const QString what = usage == 1   ? QStringLiteral("培训记录")
                         : usage == 2 ? QStringLiteral("岗位变动记录")
                                      : QStringLiteral("培训和岗位变动记录");
    if (renumbering)
        return QStringLiteral("已有与此工号对应的") + what + QStringLiteral("，不能改动工号（除非先删除对应") + what
               + QStringLiteral("）！");
    return QStringLiteral("已有与此工号对应的") + what + QStringLiteral("，请先删除对应") + what + QStringLiteral("！");
}

void frmxzrs::lookUpName(QLineEdit *number, QLineEdit *name)
{
    const QString gh = number->text().trimmed();
    // Focus moves on before the look-up, so a found name or an empty number leaves the user in the
    // next field. Only a number that no employee has brings the focus back.
    focusNextField(number);
    if (gh.isEmpty()) {
        MsgBox(QStringLiteral("请输入工号"), vbInformation);
        return;
    }
    try {
        const std::optional<QString> found = StaffStore().name(gh);
        if (!found) {
            MsgBox(kNoSuchNumber, vbInformation);
            number->setFocus();
            return;
        }
        name->setText(*found);
    } catch (const ado::Error &e) {
        ShowDbError(e);
    }
}

void frmxzrs::txtGH1_KeyDown(int keyCode)
{
    if (keyCode == 13)
        lookUpName(txtGH1, txtXM1);
}

void frmxzrs::txtGH2_KeyDown(int keyCode)
{
    if (keyCode == 13)
        lookUpName(txtGH2, txtXM2);
}

// Fills the name box as a side effect, so the name shown belongs to the number about to be saved.
// A database error also gives false, which stops the save just as an unknown number does.
bool frmxzrs::namesEmployee(int tab)
{
    QLineEdit *number = tab == 1 ? txtGH1 : txtGH2;
    QLineEdit *name = tab == 1 ? txtXM1 : txtXM2;
    try {
        const QString found = GetXM(trimmed(number));
        if (found == kNotFound) {
            MsgBox(tab == 1 ? kNoSuchNumber : kNoSuchNumberOnSave, vbInformation);
            number->setFocus();
            return false;
        }
        name->setText(found);
        return true;
    } catch (const ado::Error &e) {
        ShowDbError(e, vbInformation);
        return false;
    }
}

// Gives 1 when the tab may be saved and 0 at the first check that fails. The cheap checks on the
// boxes come before the duplicate look-up on the employee tab.
int frmxzrs::Check_input(int tab)
{
    switch (tab) {
    case 0: {
        if (Empty_Test(txtGH, QStringLiteral("工号")) || Empty_Test(TXTXM, QStringLiteral("姓名")))
            return 0;
        if (anyTooLong({{txtGH, 10, u"工号"},
                           {TXTXM, 10, u"姓名"},
                           {TXTZZMM, 10, u"政治面貌"},
                           {TXTSFZ, 18, u"身份证"},
                           {CMBHYZK, 4, u"婚姻状况"},
                           {CMBWHCD, 10, u"文化程度"},
                           {TXTBYXX, 30, u"毕业学校"},
                           {TXTJTZZ, 50, u"家庭住址"},
                           {TXTJTDH, 15, u"家庭电话"},
                           {TXTHKSZD, 50, u"户口所在地"},
                           {CMBBM, 20, u"部门"},
                           {TXTZW, 20, u"职务"},
                           {TXTZC, 20, u"职称"},
                           {TXTYGZDW, 50, u"原工作单位"},
                           {years, 10, u"合同时间"},
                           {CMBHTLX, 10, u"合同类型"},
                           {TXTBZ, 200, u"备注"}}))
            return 0;
        // An unchanged staff number is the employee's own.
        const bool checkNumber =
            Add_mode == 1 || (Add_mode == 0 && trimmed(txtGH) != GD1->CellAt(GD1->CurrentRow(), 2).trimmed());
        // Adding tests the number each time. Editing tests it only when it differs from column 2
        // of the current row: 0012 left as 0012 would otherwise be found as its own duplicate,
        // while 0012 changed to 0013 must be tested.
        if (checkNumber && Existed_Test(txtGH, QStringLiteral("gh"), QStringLiteral("rs_yg"), QStringLiteral("工号")))
            return 0;
        return 1;
    }
    case 1:
        // The order matters: an empty number ends here with its own message and is not looked up.
        if (Empty_Test(txtGH1, QStringLiteral("工号")) || !namesEmployee(1))
            return 0;
        // A blank fee is saved as 0. The box itself is changed, so the user sees the value too.
        if (trimmed(txtPXFY).isEmpty())
            txtPXFY->setText(QStringLiteral("0"));
        return anyTooLong({{txtGH1, 10, u"工号"},
                              {txtPXDX, 20, u"培训对象"},
                              {txtPXSJQJ, 100, u"培训时间区间"},
                              {cmbPXFS, 10, u"培训方式"},
                              {txtPXNR, 100, u"培训内容"},
                              {txtBZ1, 200, u"备注"}})
                   ? 0
                   : 1;
    case 2:
        if (Empty_Test(txtGH2, QStringLiteral("工号")) || !namesEmployee(2))
            return 0;
        return anyTooLong({{txtGH2, 10, u"工号"},
                              {cmbYBM, 20, u"原部门"},
                              {txtYZW, 20, u"原职务"},
                              {cmbXBM, 20, u"现部门"},
                              {txtXZW, 20, u"现职务"},
                              {txtBZ2, 200, u"备注"}})
                   ? 0
                   : 1;
    default:
        return 1;
    }
}

// The stores refuse what a check passed a moment before when another desk
// acted in between: the staff number went, or came into use.

bool frmxzrs::Add_record(int tab)
{
    try {
        return DataWindow::Add_record(tab);
    } catch (const NoSuchEmployee &) {
        // Looks the number up again for its message and for the focus on the number box. The
        // result is dropped because the add has failed either way.
        namesEmployee(tab);
        return false;
    }
}

bool frmxzrs::Modify_record(int tab)
{
    // Taken before the write, so that a refused renumbering can put the old number back into the
    // box.
    const QString stored = GD1->CellAt(GD1->CurrentRow(), 2).trimmed();
    try {
        return DataWindow::Modify_record(tab);
    } catch (const NoSuchEmployee &) {
        namesEmployee(tab);
        return false;
    } catch (const StaffNumberInUse &e) {
        MsgBox(inUseMessage(e.usage, true), vbInformation);
        // Only the staff number is put back; the other edits stay in their boxes and can be saved
        // again without the renumbering.
        txtGH->setText(stored);
        return false;
    }
}

bool frmxzrs::Delete_record(int tab)
{
    // Training records and position changes are not named by staff number elsewhere in these
    // rules, so the base class deletes them without a usage check.
    if (tab != 0)
        return DataWindow::Delete_record(tab);
    try {
        // An employee whom another desk has already deleted raises nothing here, so that case also
        // counts as deleted.
        StaffStore().removeEmployee(currentId(0));
        return true;
    } catch (const StaffNumberInUse &e) {
        MsgBox(inUseMessage(e.usage, false), vbInformation);
        return false;
    } catch (const ado::Error &e) {
        ShowDbError(e, vbInformation);
        return false;
    }
}

void frmxzrs::Lock_fields(int mode, int tab)
{
    // The base class goes first so that the settings below have the last word on the name boxes.
    DataWindow::Lock_fields(mode, tab);
    if (mode != 0 && mode != 1)
        return;
    // No search refills the employees while one is added or edited.
    if (tab == 0)
        Image1->setSearchEnabled(mode == 0);
    // The name boxes keep their own colour and stay shut.
    if (tab == 1 || tab == 2) {
        QLineEdit *name = tab == 1 ? txtXM1 : txtXM2;
        setFieldColour(name, kNameBoxColour);
        name->setEnabled(false);
    }
}

} // namespace pelora
