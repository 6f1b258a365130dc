#include "documents/frmwdgl.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/search.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"

#include <QLineEdit>

using namespace platform;

namespace pelora {

namespace {

// The text a search receives for a criterion that is not set.
const QString kNotSet = QStringLiteral("cancel");

} // namespace

RecordsetPtr frmwdgl::Swdgl(const QString &strWjzt, const QString &strWjm)
{
    SearchCriteria c;
    // A "%" or "_" typed into a search box keeps its wildcard meaning.
    if (strWjzt != kNotSet)
        c.contains(QStringLiteral("wdbh"), strWjzt);
    if (strWjm != kNotSet)
        c.contains(QStringLiteral("wjm"), strWjm);
    return OpenRs(QStringLiteral("select ID,wdbh,wdlx,xwbm,xwdx,wjzt,sxrq,wjm,bz from wd_wd") + c.where()
                      + QStringLiteral(" order by wjm"),
                  c.params());
}

void frmwdgl::Image1_Click()
{
    const QString number = trimmed(Cwjzt);
    const QString name = trimmed(Cwjm);
    RecordsetPtr rs = Swdgl(number.isEmpty() ? kNotSet : number, name.isEmpty() ? kNotSet : name);
    // A failed query has shown its error; the grid stays as it was.
    if (!rs->isOpen())
        return;
    GD1->setRowCount(1);
    // The refill moves the current row: no working copy survives it.
    view->workingCopy().remove();
    if (rs->rowCount() == 0) {
        Clear_fields(0);
        viewStateWithoutRows();
        Apply_right();
        MsgBox(QStringLiteral("没有符合条件的记录!"), vbInformation);
        return;
    }
    GD1->fillFromRecordset(*rs, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    GD1->setCurrentRow(1);
    GD1->ScrollToCell(1, 0);
    Show_row(0);
    viewStateWithRows();
    Apply_right();
}

} // namespace pelora
