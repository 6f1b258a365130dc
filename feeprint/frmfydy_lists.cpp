/*
 * Runs the fee lists on a report control and the batch notices in a NoticeReport window, with
 * failures turned into message boxes by guarded. cmdlist_Click goes from conditions through Sfymx
 * and MakeFeeTotalRs to a list bound to the control; both control and list stay in members after
 * the click. cmdbatch_Click leads to BatchNotices, which writes one wide record per customer and
 * ties the report's text boxes to its fields by name. That record set and its window are locals of
 * the method.
 */
#include "feeprint/frmfydy.h"

#include "feeprint/listsets.h"
#include "feeprint/noticereport.h"

#include "fees/feecalc.h"
#include "shell/helpers/fields.h"

#include "platform/msgbox.h"
#include "platform/workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QRadioButton>

using namespace platform;

namespace pelora {

using feeprint::CustomerMatch;
using feeprint::PrintKind;
namespace ado = platform::ado;

namespace {

// Lines on a notice and cells in a line. Their product, 150, fixes the numbered fields and the
// text boxes of the report section, so all three change together.
constexpr int kBatchLines = 15;
constexpr int kPositions = 10;

// Pads the month to two digits, since the box holds "04" at first but "5" after a step: 2003 and
// "5" give "2003/05".
QString month(const QLineEdit *year, const QLineEdit *monthBox)
{
    return year->text().trimmed() + QLatin1Char('/') + QStringLiteral("%1").arg(monthBox->text().trimmed().toInt(), 2, 10, QLatin1Char('0'));
}

} // namespace

void frmfydy::guarded(const std::function<void()> &printout)
{
    // The printouts start from button slots, and Qt does not support exceptions leaving a slot.
    // Only these three types are caught here.
    try {
        printout();
    } catch (const ado::Error &e) {
        MsgBox(e.description(), vbInformation);
    } catch (const WorkbookError &e) {
        MsgBox(e.description(), vbInformation);
    } catch (const com::Error &e) {
        MsgBox(e.description(), vbInformation);
    }
}

QString frmfydy::monthRangeSuffix() const
{
    if (!chkssyf->isChecked())
        return QString();
    const QString first = month(fYYYY, fMM);
    const QString last = month(tYYYY, tMM);
    return first == last ? QStringLiteral("(%1)").arg(first) : QStringLiteral("(%1—%2)").arg(first, last);
}

com::Dispatch frmfydy::reportControl()
{
    // A failed placement leaves the pointer null, so the next click tries again; a control once
    // placed is reused.
    if (!m_report) {
        m_report = com::ControlSite::placeOrShowError(QStringLiteral("Vellium.Report"), this, QStringLiteral("Report1"));
        // The control has nothing to show at run time; placed in the corner
        // it would take the clicks meant for the first print kind.
        if (m_report)
            if (auto *placed = qobject_cast<QWidget *>(m_report->dispatch().object()))
                placed->hide();
    }
    return m_report ? m_report->dispatch() : com::Dispatch();
}

void frmfydy::cmdlist_Click()
{
    feeprint::Criteria c = conditions();
    const PrintKind kind = printKind();
    if (kind != PrintKind::Summary)
        c.lastMonth = c.firstMonth;
    guarded([&] {
        const com::Dispatch report = reportControl();
        if (report.isNothing())
            return;
        const ado::RecordsetPtr lines = feeprint::Sfymx(kind, c);
        // The control keeps a reference to the list while it is bound.
        m_boundList = feeprint::MakeFeeTotalRs(*lines);
        // The list button is disabled for the payment notice, so the other branch means dunning.
        if (kind == PrintKind::Summary)
            feeprint::PrintSummaryList(report, *m_boundList, monthRangeSuffix());
        else
            feeprint::PrintDunningList(report, *m_boundList);
    });
}

void frmfydy::cmdbatch_Click()
{
    const feeprint::Criteria c = conditions();
    guarded([&] { BatchNotices(c.status, c.firstMonth, c.firstMonth); });
}

void frmfydy::BatchNotices(const QString &status, const QString &firstMonth, const QString &lastMonth)
{
    const QStringList customers = feeprint::recGsmc(firstMonth, trimmed(cGSMC));
    if (customers.isEmpty()) {
        MsgBox(kNoRecords, vbInformation);
        return;
    }

    ado::RecordsetPtr notices(new ado::Recordset);
    for (int n = 0; n < kBatchLines * kPositions; ++n)
        notices->appendField(QStringLiteral("t%1").arg(n), ado::adChar, n % kPositions < 3 ? 20 : 10);
    for (const auto &[name, width] : {std::pair{"t01", 40}, {"t02", 10}, {"t03", 20}, {"t04", 20}, {"t05", 20}})
        notices->appendField(QString::fromLatin1(name), ado::adChar, width);
    notices->Open();

    const QString today = QDate::currentDate().toString(kDateFormat);
    const QString noticeNumber = trimmed(txtbh);
    for (const QString &listed : customers) {
        const QString name = listed.trimmed();
        // Each notice takes its own customer's lines only, also where one
        // name is part of another.
        const ado::RecordsetPtr lines =
            feeprint::Sfymx(printKind(), {name, status, firstMonth, lastMonth}, CustomerMatch::Exact);
        if (lines->rowCount() == 0) {
            MsgBox(kNoRecords, vbInformation);
            return;
        }
        // A sixteenth line has no cells to go to. The whole run ends here, before any window
        // opens, rather than dropping lines from a notice.
        if (lines->rowCount() > kBatchLines) {
            MsgBox(name + QStringLiteral("本月费用记录超出极限，请检查！"), vbInformation);
            return;
        }
        // The total of the lines the notice lists.
        const QString total = feeprint::amountTotal(*lines).toString();
        notices->AddNew();
        notices->Fields(QStringLiteral("t01")).setValue(name + QStringLiteral("："));
        notices->Fields(QStringLiteral("t02")).setValue(total);
        notices->Fields(QStringLiteral("t03")).setValue(today);
        notices->Fields(QStringLiteral("t04")).setValue(noticeNumber);
        notices->Fields(QStringLiteral("t05")).setValue(total);
        for (int k = 0; k < kBatchLines; ++k) {
            // Cells start empty and all ten are written for each of the 15 lines, so unused lines
            // come out blank. Cell 0 stays empty throughout.
            QStringList cells(kPositions);
            if (k < lines->rowCount()) {
                auto text = [&](const char *column) {
                    return fees::plainText(lines->cell(k, lines->fieldIndex(QString::fromLatin1(column))));
                };
                auto number = [&](const char *column) {
                    return fees::numberText(lines->cell(k, lines->fieldIndex(QString::fromLatin1(column))));
                };
                const bool regular = text("fylx") == fees::kRegularFee;
                const QString meter = text("bmc");
                // The text -999 in bmc or CL prints as a blank; a regular fee also leaves SYDS,
                // BYDS and CL blank.
                const QString multiplier = number("CL");
                cells[1] = text("XMmc");
                cells[2] = meter == QStringLiteral("-999") ? QString() : meter;
                cells[3] = regular ? QString() : number("SYDS");
                cells[4] = regular ? QString() : number("BYDS");
                cells[5] = regular || multiplier == QStringLiteral("-999") ? QString() : multiplier;
                cells[6] = feeprint::GetBZDJ(text("XMmc"));
                cells[7] = number("FYJE");
                cells[8] = number("HL");
                cells[9] = text("JFXQ");
            }
            for (int p = 0; p < kPositions; ++p)
                notices->Fields(k * kPositions + p).setValue(cells[p]);
        }
        notices->Update();
    }
    // Adding rows leaves the last one current.
    notices->MoveFirst();

    // Declared after the record set, of which it is given a bare pointer, so it is destroyed
    // first.
    feeprint::NoticeReport report(this);
    report.setDataSource(notices.data());
    feeprint::NoticeSection &section = report.Sections(QStringLiteral("section1"));
    // Boxes count from 1 and fields from 0. In each line the first nine agree, while the tenth
    // takes the line's cell 0: text9 shows t9, text10 shows t0, text11 shows t11 and text150 shows
    // t140. Without the shift text150 would ask for a field t150 that does not exist.
    for (int n = 1; n <= kBatchLines * kPositions; ++n)
        section.Controls(QStringLiteral("text%1").arg(n)).DataField =
            QStringLiteral("t%1").arg(n % kPositions == 0 ? n - kPositions : n);
    const char *boxes[] = {"tgsmc", "tzfy", "trq", "tbh", "thj"};
    for (int i = 0; i < 5; ++i)
        section.Controls(QString::fromLatin1(boxes[i])).DataField = QStringLiteral("t0%1").arg(i + 1);
    section.Controls(QStringLiteral("lblznj")).setCaption(feeprint::GetZNJBL().toString());
    // Takes four characters for the year and the next two for the month: 200304 reads (2003年04月).
    section.Controls(QStringLiteral("lblyf"))
        .setCaption(QStringLiteral("(%1年%2月)").arg(firstMonth.left(4), firstMonth.mid(4, 2)));
    if (Option1->isChecked()) {
        for (const char *name : {"l1", "l2", "l3"})
            section.Controls(QString::fromLatin1(name)).Visible = false;
        report.setCaption(QStringLiteral("交款通知单"));
    } else if (Option3->isChecked()) {
        for (const char *name : {"lbl1", "lbl2", "lbl3", "lbl4", "lbl5", "lbl6", "lblznj", "tzfy"})
            section.Controls(QString::fromLatin1(name)).Visible = false;
        report.setCaption(QStringLiteral("催款通知单"));
    }
    report.Show(1);
}

} // namespace pelora
