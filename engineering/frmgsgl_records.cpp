#include "engineering/frmgsgl.h"
#include "engineering/repairstore.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/gbk.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <utility>

using namespace platform;

namespace pelora {

namespace {

const QString kDeleteInUse = QStringLiteral("已有与此申请单号对应的维修记录，请先删除对应维修记录！");
const QString kRenumberInUse =
    QStringLiteral("已有与此申请单号对应的维修记录，不能改动申请单号（除非先删除对应维修记录）！");
const QString kRequestGone = QStringLiteral("该维修申请单号已不存在（可能已被删除），请重新选择维修申请单号！");

} // namespace

QVector<int> frmgsgl::queryColumns(int tab)
{
    switch (tab) {
    case 0:
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    case 1:
        return {1, 7, 2, 3, 4, 5, 6, 8};
    case 2:
        return {1, 2, 3, 4, 5, 6, 7};
    case 3:
        return {1, 2, 3, 4, 5, 6, 7, 8};
    case 4:
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    default:
        return {};
    }
}

QString frmgsgl::listQuery(int tab)
{
    static const char *const lists[] = {
        "select id,sblx,sbmc,zcbh,sybm,sccj,ccrq,azwz,azrq,yz,zjnx,bz from gs_sb ",
        "select id,zcbh,bydw,fzr,byr,ksrq,byzq,bz from gs_bj ",
        "select id,zcbh,bydw,byr,byrq,bynr,bz from gs_br ",
        "select id,sqdh,sqr,sqdw,sqrq,sqyy,lxdh,bz from gs_ws ",
        "select id,wxsqdh,zcbh,wxfzr,bxyyfx,fprs,wxrq,wxxz,gzyy,wxnr,wcrq,wxfy,fyms,wxjg,wxfyy,ysr,bz from gs_wr ",
    };
    return tab >= 0 && tab < 5 ? QLatin1String(lists[tab]) : QString();
}

int frmgsgl::Grid_rows() const
{
    const Grid *g = tabGrid(currentTab());
    return g ? g->RowCount() : 0;
}

void frmgsgl::Apply_right()
{
    if (level(currentTab()) == 1)
        readOnlyRule();
}

RecordsetPtr frmgsgl::GetWXSQDH()
{
    return OpenRs(QStringLiteral("select distinct sqdh from gs_ws"));
}

void frmgsgl::fillRequestNumbers()
{
    // The list changes; the number the entry shows stays.
    const QString shown = cmbwxsqdh->currentText();
    fillList(cmbwxsqdh, firstColumn(GetWXSQDH(), true));
    setChoiceText(cmbwxsqdh, shown);
}

int frmgsgl::Check_input(int tab)
{
    // In an edit, a key number is looked up only when the user changed it.
    const auto changed = [this](QLineEdit *box, const Grid *grid, int column) {
        return Add_mode == 1 || trimmed(box) != grid->CellAt(grid->CurrentRow(), column).trimmed();
    };
    // A text the save writes as typed counts with its blanks: the limit
    // holds for what will be written.
    const FieldTable &table = std::as_const(*this).fieldTable(tab);
    const auto tooLong = [this, &table](std::initializer_list<ByteLimit> limits) {
        for (const ByteLimit &l : limits) {
            const Field *f = table.find(l.field);
            const bool asTyped = f && (Add_mode == 1 ? f->typedOnInsert : f->typedOnUpdate);
            if (!asTyped) {
                if (Len_Test(l.field, l.max, QString::fromUtf16(l.label)))
                    return true;
            } else if (gbkByteLength(typedText(l.field)) > l.max) {
                MsgBox(QString::fromUtf16(l.label) + QStringLiteral("不能超过 ") + QString::number(l.max)
                           + QStringLiteral(" 个字符!"),
                       vbInformation);
                l.field->setFocus();
                return true;
            }
        }
        return false;
    };
    switch (tab) {
    case 0:
        if (anyBlank({{cmbsblx, u"设备类型不能为空！"}, {txtsbmc, u"设备名称不能为空！"}, {txtzcbh, u"资产编号不能为空！"}}))
            return 0;
        // The defaults stay even when a later check refuses.
        if (trimmed(txtyz).isEmpty())
            txtyz->setText(QStringLiteral("0"));
        if (trimmed(txtzjnx).isEmpty())
            txtzjnx->setText(QStringLiteral("1"));
        if (tooLong({{cmbsblx, 20, u"设备类型"}, {txtsbmc, 20, u"设备名称"}, {txtzcbh, 20, u"资产编号"},
                        {txtsccj, 50, u"生产厂家"}, {txtazwz, 100, u"安装位置"}, {txtbz, 200, u"备注"}}))
            return 0;
        if (changed(txtzcbh, GD1, 4)
            && Existed_Test(txtzcbh, QStringLiteral("zcbh"), QStringLiteral("gs_sb"), QStringLiteral("资产编号")))
            return 0;
        return 1;
    case 1:
        if (anyBlank({{txtbydw, u"保养单位不能为空！"}, {txtfzr, u"负责人不能为空！"}, {txtzcbh1, u"资产编号不能为空！"}}))
            return 0;
        if (tooLong({{txtbydw, 50, u"保养单位"}, {txtfzr, 10, u"负责人"}, {txtbyr, 10, u"保养人"},
                        {txtbyzq, 20, u"保养周期"}, {txtzcbh1, 20, u"资产编号"}, {txtbz1, 200, u"备注"}}))
            return 0;
        return 1;
    case 2:
        if (anyBlank({{txtzcbh2, u"资产编号不能为空！"}, {txtbydw2, u"保养单位不能为空！"}, {txtbyr2, u"保养人不能为空！"}}))
            return 0;
        if (tooLong({{txtzcbh2, 20, u"资产编号"}, {txtbydw2, 50, u"保养单位"}, {txtbyr2, 10, u"保养人"},
                        {txtbynr, 100, u"保养内容"}, {txtbz2, 200, u"备注"}}))
            return 0;
        return 1;
    case 3:
        if (anyBlank({{txtsqdh, u"申请单号不能为空！"}, {txtsqr, u"申请人不能为空！"}, {TXTsqdw, u"申请单位不能为空！"},
                      {txtsqyy, u"申请原因不能为空！"}}))
            return 0;
        if (tooLong({{txtsqdh, 10, u"申请单号"}, {txtsqr, 10, u"申请人"}, {TXTsqdw, 50, u"申请单位"},
                        {txtsqyy, 100, u"申请原因"}, {txtlxdh, 15, u"联系电话"}, {txtbz3, 200, u"备注"}}))
            return 0;
        if (changed(txtsqdh, GD4, 2)
            && Existed_Test(txtsqdh, QStringLiteral("sqdh"), QStringLiteral("gs_ws"), QStringLiteral("申请单号")))
            return 0;
        return 1;
    case 4:
        if (anyBlank({{cmbwxsqdh, u"维修申请单号不能为空！"}}))
            return 0;
        if (tooLong({{cmbwxsqdh, 10, u"维修申请单号"}, {txtzcbh4, 20, u"资产编号"}, {txtwxfzr, 10, u"维修负责人"},
                        {txtbxyyfx, 200, u"报修原因分析"}, {txtgzyy, 200, u"故障原因"}, {cmbwxxz, 10, u"维修性质"},
                        {txtwxnr, 100, u"维修内容"}, {cmbwxjg, 10, u"维修结果"}, {txtfyms, 200, u"费用描述"},
                        {txtysr, 10, u"验收人"}, {txtwxfyy, 100, u"未修复原因"}, {txtbz4, 200, u"备注"}}))
            return 0;
        return 1;
    default:
        return 1;
    }
}

// ---------------------------------------------------------------------------
// Records

// A save of the tab's record by the shared writer: the equipment's working
// copy (frmgsgl_document.cpp) goes with the item, kept when the save fails
// so no edit of the document is lost; a refusal of the ties between
// requests and log entries, which the repair store holds, gets its message.
bool frmgsgl::writeRecord(int tab, const std::function<bool(int)> &write)
{
    if (tab == 0 && !takeWorkingCopy())
        return false;
    bool stored = false;
    try {
        stored = write(tab);
    } catch (const RequestInUse &) {
        // The stored number goes back into its box; the other edits stay.
        MsgBox(kRenumberInUse, vbInformation);
        txtsqdh->setText(GD4->CellAt(GD4->CurrentRow(), 2).trimmed());
    } catch (const NoSuchRequest &) {
        requestGone();
    } catch (const DocumentError &e) {
        // The working copy failed while it was being stored: the save's
        // transaction went back whole, and the working copy stays.
        m_document.reset();
        savePicFailed(e);
        return false;
    }
    m_document.reset();
    if (stored && tab == 0)
        view->workingCopy().remove();
    return stored;
}

bool frmgsgl::Add_record(int tab)
{
    return writeRecord(tab, [this](int t) { return DataWindow::Add_record(t); });
}

bool frmgsgl::Modify_record(int tab)
{
    return writeRecord(tab, [this](int t) { return DataWindow::Modify_record(t); });
}

void frmgsgl::requestGone()
{
    MsgBox(kRequestGone, vbInformation);
    // The list offers only the numbers there are now, so the one gone
    // cannot be chosen again.
    fillRequestNumbers();
    cmbwxsqdh->setFocus();
}

bool frmgsgl::Delete_record(int tab)
{
    if (tab != 3)
        return DataWindow::Delete_record(tab);
    try {
        RepairStore().removeRequest(currentId(tab));
        return true;
    } catch (const RequestInUse &) {
        MsgBox(kDeleteInUse, vbInformation);
    } catch (const ado::Error &e) {
        ShowDbError(e, vbInformation);
    }
    return false;
}

void frmgsgl::Lock_fields(int mode, int tab)
{
    if (mode != 0 && mode != 1)
        return;
    DataWindow::Lock_fields(mode, tab);
    // Searches run in view mode only.
    if (SearchPicture *p = searchPicture(tab))
        p->setSearchEnabled(mode == 0);
}

// ---------------------------------------------------------------------------
// Display and toolbar quirks of this window

void frmgsgl::Show_first(int tab)
{
    // Levels and buttons are set once every grid is filled.
    if (hasRows(tab))
        DataWindow::Show_first(tab);
    else
        Clear_fields(tab);
}

void frmgsgl::tabChanged(int)
{
    // The tab keeps the fields and the row it had; the buttons, the lock
    // and the request numbers follow the tab now shown.
    const int tab = currentTab();
    if (hasRows(tab))
        viewStateWithRows();
    else
        viewStateWithoutRows();
    Apply_right();
    Lock_fields(0, tab);
    Toolbar1->Buttons(kPrint).setEnabled(false);
    fillRequestNumbers();
}

void frmgsgl::Toolbar1_ButtonClick(int index)
{
    const int tab = currentTab();
    switch (index) {
    case kAdd:
        // A new item starts without a document.
        if (tab == 0)
            view->workingCopy().remove();
        DataWindow::Toolbar1_ButtonClick(index);
        break;
    case kPrint:
        // The plans have no list; the question has no question mark here.
        if (tab == 1 || !searchPicture(tab))
            return;
        if (confirm(kPrintQuestion))
            Print_list(tab);
        break;
    default:
        DataWindow::Toolbar1_ButtonClick(index);
        break;
    }
}

} // namespace pelora
