/*
 * Builds the SQL behind the fee printouts and hands back open record sets, name lists or exact
 * decimal totals. The line queries share one path: criteriaConditions turns the criteria that are
 * set into bound conditions, addDeadline may add a limit on JFXQ, and open runs the text read-only
 * on cnMain. SSum skips the deadline step, so its total can cover more lines than Sfymx returns
 * for the same criteria. Nothing is kept between calls.
 */
#include "feeprint/feequeries.h"

#include "fees/feecalc.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/search.h"

namespace pelora::feeprint {

namespace ado = platform::ado;

namespace {

// The order matters: amountTotal reads FYJE by its position, 8 counted from 0, so a column added
// or moved before it would total the wrong one.
const QString kLineColumns = QStringLiteral(
    "GSMC,SSYF,fylx,XMmc,bmc,SYDS,BYDS,sjyl as SJYL,FYJE,ZNJ,cl as CL,hl as HL,JFQK,JFXQ");
// FYJE stands at position 7 here, not 8, so a set from CCum does not fit amountTotal.
const QString kDunningColumns =
    QStringLiteral("GSMC,SSYF,XMmc,bmc,SYDS,BYDS,sjyl,FYJE,JFXQ,JFQK,hl,fylx,cl,znj");

SearchCriteria criteriaConditions(const Criteria &c, CustomerMatch match)
{
    SearchCriteria w;
    if (c.customer != kCancel) {
        if (match == CustomerMatch::Exact) {
            w.add(QStringLiteral("GSMC=?"), {c.customer});
        } else {
            w.contains(QStringLiteral("GSMC"), c.customer);
        }
    }
    if (c.status != kCancel) {
        w.add(QStringLiteral("JFQK=?"), {c.status});
    }
    // The first month alone decides whether the range applies, so a caller who sets it must set
    // the last month too.
    if (c.firstMonth != kCancel) {
        w.add(QStringLiteral("SSYF>=? and SSYF<=?"), {c.firstMonth, c.lastMonth});
    }
    return w;
}

// A deadline of today still belongs to the payment notice and not to dunning. The summary gets no
// limit, and CCum passes false to free the payment notice of it as well.
void addDeadline(SearchCriteria &w, PrintKind kind, bool paymentNoticeToo, const QDate &today)
{
    const QString date = today.toString(kDateFormat);
    if (kind == PrintKind::DunningNotice) {
        w.add(QStringLiteral("JFXQ<?"), {date});
    } else if (kind == PrintKind::PaymentNotice && paymentNoticeToo) {
        w.add(QStringLiteral("JFXQ>=?"), {date});
    }
}

RecordsetPtr open(const QString &sql, const QVariantList &params)
{
    RecordsetPtr rs(new ado::Recordset);
    rs->Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockReadOnly, -1, params);
    return rs;
}

} // namespace

RecordsetPtr Sfymx(PrintKind kind, const Criteria &criteria, CustomerMatch match, const QDate &today)
{
    SearchCriteria w = criteriaConditions(criteria, match);
    addDeadline(w, kind, true, today);
    // Records of one customer and month in the order they were entered, on
    // both databases alike.
    return open(QStringLiteral("select ") + kLineColumns + QStringLiteral(" from SF_ST") + w.where()
                    + QStringLiteral(" order by GSMC,SSYF,ID"),
                w.params());
}

Decimal SSum(const Criteria &criteria, CustomerMatch match)
{
    // Added here rather than by the database, so the total is exact on both
    // databases whatever their sum gives back.
    const SearchCriteria w = criteriaConditions(criteria, match);
    const RecordsetPtr rs = open(QStringLiteral("select FYJE from SF_ST") + w.where(), w.params());
    Decimal total;
    for (int row = 0; row < rs->rowCount(); ++row)
        if (const auto amount = Decimal::fromVariant(rs->cell(row, 0)))
            total = total + *amount;
    return total;
}

RecordsetPtr CCum(PrintKind kind, const Criteria &criteria, const QDate &today)
{
    SearchCriteria w = criteriaConditions(criteria, CustomerMatch::Contains);
    addDeadline(w, kind, false, today);
    return open(QStringLiteral("select ") + kDunningColumns + QStringLiteral(" from SF_ST") + w.where()
                    + QStringLiteral(" order by GSMC,SSYF"),
                w.params());
}

QStringList recGsmc(const QString &month, const QString &customer)
{
    QString sql = QStringLiteral("select distinct GSMC from SF_ST where SSYF=?");
    QVariantList params{month};
    if (!customer.isEmpty()) {
        sql += QStringLiteral(" and GSMC=?");
        params << customer;
    }
    // In name order, so the notices of a run come in the same order on
    // every database.
    return firstColumn(open(sql + QStringLiteral(" order by GSMC"), params));
}

QString GetBZDJ(const QString &item)
{
    const RecordsetPtr rs = open(QStringLiteral("select BZDJ,DJFS from SF_SX where XMMC=?"), {item});
    if (rs->rowCount() == 0)
        return QStringLiteral("0");
    // Anything but the dollar sign gives ￥. When several rows bear the name, the first one
    // returned counts.
    const QString sign = fees::plainText(rs->cell(0, 1)) == fees::kDollar ? QStringLiteral("$") : QStringLiteral("￥");
    return sign + fees::numberText(rs->cell(0, 0));
}

Decimal GetZNJBL()
{
    return {};
}

QStringList GetXMMC()
{
    return firstColumn(open(QStringLiteral("select XMMC from SF_SX"), {}));
}

// Adds up the very lines a notice lists, after the deadline limit, which SSum would not apply.
Decimal amountTotal(const ado::Recordset &lines)
{
    Decimal total;
    for (int row = 0; row < lines.rowCount(); ++row)
        if (const auto amount = Decimal::fromVariant(lines.cell(row, 8)))
            total = total + *amount;
    return total;
}

} // namespace pelora::feeprint
