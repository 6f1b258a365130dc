#pragma once
// The list record sets the fee lists print: in-memory sets with fixed
// columns, filled from a fee-line query (or a shorter set of the same
// kind) with values formatted for printing; and the two presets that hand
// such a set to the report control with the payment-summary or the dunning
// layout.

#include "feeprint/feelists.h"

#include "platform/ado.h"

namespace pelora::feeprint {

using platform::ado::RecordsetPtr;

// gsmc, ssyf, xmmc, bmc, syds, byds, fyje, jfxq from the first eight columns
// of the short shape (customer, month, item, meter, last and this reading,
// amount, deadline, status).
RecordsetPtr MakeFeeListRs(platform::ado::Recordset &source);
// gsmc, ssyf, xmmc, bmc, syds, byds, jfxq, JFQK, fyje, ZNJ, HJ from the
// fee-line query; the late fee and the amount with it only for paid fees.
RecordsetPtr MakeFeeTotalRs(platform::ado::Recordset &source);
// The same eleven fields from the nine columns of the short shape, late fee
// and total empty.
RecordsetPtr MakeFeePlainRs(platform::ado::Recordset &source);

// The payment-summary list and the dunning list.
ListLayout summaryListLayout();
ListLayout dunningListLayout();
void PrintSummaryList(const platform::com::Dispatch &report, platform::ado::Recordset &list,
                      const QString &monthSuffix);
void PrintDunningList(const platform::com::Dispatch &report, platform::ado::Recordset &list);

} // namespace pelora::feeprint
