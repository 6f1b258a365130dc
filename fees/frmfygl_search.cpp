/*
 * Searches the fee records, lists them in GD2 and prepares the matching print selection. A click
 * on the search picture turns each empty criterion into the word cancel, lets Sfymx build and open
 * the query, and then brings the grid, the fields, the view state and the locks into line with the
 * result. Sfymx also rewrites Print_sql on each search, so that selection follows the last search
 * and not the row on show. Print_list hands the window to openFeePrinting when that hook is set.
 */
#include "fees/frmfygl.h"

#include "fees/feecalc.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/search.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace platform;

namespace pelora {

// ---------------------------------------------------------------------------
// The query

RecordsetPtr frmfygl::Sfymx(const QString &strGsmc, const QString &strFylx, const QString &strdatF,
                            const QString &strdatT)
{
    // This word, not an empty string, switches a criterion off; strdatF alone decides for both
    // ends of the month range.
    const QString cancel = QStringLiteral("cancel");
    QStringList conditions;
    QVariantList params;
    if (strGsmc != cancel) {
        // The chosen name anywhere in the customer's name, taken literally.
        conditions << containsCondition(QStringLiteral("GSMC"));
        params << containsPattern(strGsmc, Wildcards::Literal);
    }
    if (strFylx != cancel) {
        conditions << QStringLiteral("fylx=?");
        params << strFylx;
    }
    if (strdatF != cancel) {
        // Both ends are included, so the same month twice selects that one month.
        conditions << QStringLiteral("SSYF>=? and SSYF<=?");
        params << strdatF << strdatT;
    }

    // The fee printing takes the unpaid fees of the same choice, customer by
    // customer and month by month; it selects its own columns.
    const QStringList printConditions = conditions + QStringList{QStringLiteral("JFQK=?")};
    // The unpaid condition stands last, so its value is appended last: customer, type, unpaid. It
    // also means there is at least one condition, so the where needs no test as it does below.
    Print_sql = {QStringLiteral("from SF_ST where ") + printConditions.join(QStringLiteral(" and "))
                     + QStringLiteral(" order by GSMC,SSYF"),
                 params + QVariantList{fees::kUnpaid}};

    const QString where =
        conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return OpenRs(QStringLiteral("select ") + kRecordColumns + QStringLiteral(" from SF_ST") + where
                      + QStringLiteral(" order by SSYF,fylx"),
                  params);
}

void frmfygl::Image1_Click()
{
    const QString cancel = QStringLiteral("cancel");
    const QString customer = trimmed(cGSMC);
    const QString type = trimmed(Cfylx);
    const bool range = chkssyf->isChecked();
    RecordsetPtr rs = Sfymx(customer.isEmpty() ? cancel : customer, type.isEmpty() ? cancel : type,
                            range ? fees::monthText(CyyyyF->text(), CmmF->text()) : cancel,
                            range ? fees::monthText(CyyyyT->text(), CmmT->text()) : cancel);
    // Only the heading row stays, so the rows of an earlier search go even when this query fails.
    GD2->setRowCount(1);
    if (!rs->isOpen() || rs->rowCount() == 0) {
        Clear_fields(1);
        viewStateWithoutRows();
        Apply_right();
        // A failed query also clears the fields, but must not be reported as an empty result.
        if (rs->isOpen())
            info(QStringLiteral("没有符合条件的记录!"));
    } else {
        fillRecordRows(*rs, false);
        GD2->setCurrentRow(1);
        // The first record found is shown whole, as a selected row is: the
        // usage, the meter digits and the change tick too.
        Show_row(1);
        viewStateWithRows();
        Apply_right();
    }
    Lock_fields(0, 1);
    Toolbar1->Buttons(kPrint).setEnabled(true);
}

void frmfygl::chkssyf_Click()
{
    const bool on = chkssyf->isChecked();
    // Unticking leaves the typed months in their boxes; Image1_Click ignores them until the tick
    // is back.
    for (QSpinBox *s : {UpDown3, UpDown4, UpDown5, UpDown6})
        s->setEnabled(on);
    for (QLineEdit *e : {CyyyyF, CmmF, CyyyyT, CmmT})
        setFieldColour(e, on ? windowColour() : kLockedColour);
}

// ---------------------------------------------------------------------------
// The print button

void frmfygl::Print_list(int tab)
{
    if (tab != 1)
        return;
    if (openFeePrinting)
        openFeePrinting(this);
    else
        info(QStringLiteral("收费管理打印模块尚未安装。"));
}

} // namespace pelora
