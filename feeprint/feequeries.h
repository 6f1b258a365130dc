#pragma once
// The queries behind the fee printouts: the fee lines of a customer, status
// and month range, their total, the customers of a month, an item's unit
// price. Every typed text is a bound value. The queries throw
// platform::ado::Error; the dialog shows its description.

#include "platform/ado.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace pelora::feeprint {

using platform::Decimal;
using platform::ado::RecordsetPtr;

// What a criterion that is not set reads.
inline const QString kCancel = QStringLiteral("cancel");

// The printout chosen in the dialog; it decides the deadline condition.
enum class PrintKind { PaymentNotice, Summary, DunningNotice };

// Customer, status, first and last month; each a value or kCancel.
struct Criteria {
    QString customer = kCancel;
    QString status = kCancel;
    QString firstMonth = kCancel;
    QString lastMonth = kCancel;
};

// How the customer text selects fee records: the lists and the summary take
// every name that holds the text; a notice takes the one customer it is
// addressed to, so it never carries another customer's lines.
enum class CustomerMatch { Contains, Exact };

// The fee lines, fourteen columns: GSMC, SSYF, fylx, XMmc, bmc, SYDS, BYDS,
// SJYL, FYJE, ZNJ, CL, HL, JFQK, JFXQ; ordered by customer, then month. The
// payment notice takes the lines whose deadline is today or later, the
// dunning notice those whose deadline has passed.
RecordsetPtr Sfymx(PrintKind kind, const Criteria &criteria, CustomerMatch match = CustomerMatch::Contains,
                   const QDate &today = QDate::currentDate());
// The total of FYJE under the customer, status and month conditions (no
// deadline condition); empty amounts add nothing.
Decimal SSum(const Criteria &criteria, CustomerMatch match = CustomerMatch::Contains);
// The dunning list: GSMC, SSYF, XMmc, bmc, SYDS, BYDS, sjyl, FYJE, JFXQ,
// JFQK, hl, fylx, cl, znj; the deadline passed only for the dunning notice.
RecordsetPtr CCum(PrintKind kind, const Criteria &criteria, const QDate &today = QDate::currentDate());
// Each customer with a fee record in the month once; only the customer of
// exactly that name when one is given.
QStringList recGsmc(const QString &month, const QString &customer);
// The item's unit price with its currency sign ("$12.5", "￥120"); "0"
// when no item bears the name.
QString GetBZDJ(const QString &item);
// The late-fee rate the batch notice shows.
Decimal GetZNJBL();
// The names of every fee item.
QStringList GetXMMC();

// The total of the amounts (FYJE, position 8) of a fee-line set's rows.
Decimal amountTotal(const platform::ado::Recordset &lines);

} // namespace pelora::feeprint
