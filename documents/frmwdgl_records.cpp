#include "documents/frmwdgl.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"

#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>

using namespace platform;

namespace pelora {

int frmwdgl::Check_input(int)
{
    if (anyBlank({{wdbh, u"文档编号不能为空！"},
                  {CMBwdlx, u"文档类型不能为空！"},
                  {TXTwjzt, u"文件主题不能为空！"},
                  {TXTwjm, u"文件名不能为空！"}}))
        return 0;
    if (anyTooLong({
        {wdbh, 10, u"文档编号"},  {CMBwdlx, 20, u"文档类型"}, {CMBxwbm, 20, u"行文部门"}, {CMBxwdx, 20, u"行文对象"},
        {TXTwjzt, 100, u"文件主题"}, {TXTwjm, 100, u"文件名"},  {txtBZ, 200, u"备注"},
        }))
        return 0;
    return 1;
}

// ---------------------------------------------------------------------------
// The working copy goes into the record being saved, and is gone once the
// record holds it. A save that fails keeps it, so the edited document is
// not lost with the failure.

bool frmwdgl::takeWorkingCopy()
{
    m_document.reset();
    if (!view->workingCopy().exists())
        return true;
    return DB_SavePic(view->workingCopy().path(), m_document) == 1;
}

bool frmwdgl::saveWithWorkingCopy(const std::function<bool()> &save)
{
    if (!takeWorkingCopy())
        return false;
    bool stored = false;
    try {
        stored = save();
    } catch (const DocumentError &e) {
        // The working copy failed while it was being stored: the save's
        // transaction went back whole.
        m_document.reset();
        savePicFailed(e);
        return false;
    }
    m_document.reset();
    if (stored)
        view->workingCopy().remove();
    return stored;
}

bool frmwdgl::Add_record(int tab)
{
    const bool stored = saveWithWorkingCopy([&] { return DataWindow::Add_record(tab); });
    if (stored)
        GD1->ScrollToCell(GD1->CurrentRow(), 0);
    return stored;
}

bool frmwdgl::Modify_record(int tab)
{
    return saveWithWorkingCopy([&] { return DataWindow::Modify_record(tab); });
}

void frmwdgl::Lock_fields(int mode, int tab)
{
    DataWindow::Lock_fields(mode, tab);
    // The search only runs in view mode.
    if (mode == 0 || mode == 1)
        Image1->setSearchEnabled(mode == 0);
}

// ---------------------------------------------------------------------------
// Display and toolbar quirks of this window

void frmwdgl::Row_selected(int tab)
{
    DataWindow::Row_selected(tab);
    // No working copy of one record's document outlives its selection.
    view->workingCopy().remove();
}

void frmwdgl::Toolbar1_ButtonClick(int index)
{
    switch (index) {
    case kAdd:
        view->workingCopy().remove();
        DataWindow::Toolbar1_ButtonClick(index);
        break;
    case kDelete: {
        const int rows = Grid_rows();
        DataWindow::Toolbar1_ButtonClick(index);
        if (Grid_rows() != rows) {
            // Another record is now the current one.
            view->workingCopy().remove();
            Apply_right();
        }
        break;
    }
    default:
        DataWindow::Toolbar1_ButtonClick(index);
        break;
    }
}

void frmwdgl::enterEditing(int)
{
    // 修改 has read the record as stored; the document follows.
    if (Add_mode == 0)
        view->editBegins();
}

void frmwdgl::editCancelled(int)
{
    view->workingCopy().remove();
}

void frmwdgl::closeEvent(QCloseEvent *event)
{
    // While the document is shown, a close request only closes the view.
    if (!view->windowMayClose()) {
        event->ignore();
        return;
    }
    DataWindow::closeEvent(event);
}

} // namespace pelora
