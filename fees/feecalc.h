#pragma once
// The arithmetic of the fee records, apart from any window: month keys,
// meter usage with counter roll-over, meter change and multipliers, amounts
// in yuan and dollars, late fees, and the values the number columns keep.
// All of it in exact decimals (platform::Decimal).

#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace pelora::fees {

using platform::Decimal;

inline const QString kRegularFee = QStringLiteral("常规类费用");
inline const QString kMeteredFee = QStringLiteral("走表类费用");
inline const QString kElectricMeter = QStringLiteral("电表");
inline const QString kUnpaid = QStringLiteral("未交");
inline const QString kPaid = QStringLiteral("已交");
inline const QString kYuan = QStringLiteral("人民币");
inline const QString kDollar = QStringLiteral("美元");

// The stored mark of a meter column that does not apply to a record.
constexpr int kNotApplicable = -999;
// Prev_cl when no earlier metered record of the customer, item and meter
// exists: no multiplier at all.
constexpr qint16 kNoEarlierMultiplier = -111;

// The month key: the trimmed year and the trimmed month padded to two
// digits ("2003", "7" give "200307"). Keys of this form sort as months.
QString monthText(const QString &year, const QString &month);
// A stored key as the grid shows it: "200307" gives "2003/07".
QString monthCell(const QString &ssyf);

// The counter size of an electricity meter: the options "四位" and "六位",
// or neither chosen.
enum class CounterDigits { None, Four, Six };
// What the counter passes through when it runs over its highest value:
// 10000 for four digits, 1000000 for six and when neither is chosen.
qint64 rollOver(CounterDigits digits);
// Whether a reading fits the counter: the text of the reading rounded to a
// whole number (halves to even, a minus sign counted) has at most 4 or 6
// characters. With neither size chosen every reading fits.
bool fitsCounter(const Decimal &reading, CounterDigits digits);

struct UsageInput {
    bool electric = false;    // the meter is "电表"
    bool meterChange = false; // "表或倍率变更" ticked
    CounterDigits digits = CounterDigits::None;
    // As typed; each is rounded to a whole number (halves to even) first.
    Decimal last;     // S, last month's reading
    Decimal current;  // B, this month's reading
    Decimal oldFinal; // O, final reading of the replaced meter
    Decimal newStart; // N, start reading of the new meter
    Decimal multiplier; // m, the multiplier box, used as typed after a change
};

enum class UsageOutcome {
    Computed,           // value holds the usage
    Unchanged,          // a meter rolled over after a change and no counter
                        // size is chosen: the usage box keeps its text
    NoEarlierMultiplier, // a change without an earlier record: there is no
                         // old multiplier to charge the replaced meter with
    Overflow,           // the multiplier does not fit a 16-bit whole number
};

struct UsageResult {
    UsageOutcome outcome = UsageOutcome::Computed;
    Decimal value;
};

// The month's usage. prevCl is the multiplier of the latest earlier record
// (kNoEarlierMultiplier when there is none); for an electricity meter
// without a change and without an earlier record it becomes the typed
// multiplier rounded to a whole number, as the window keeps it. Any other
// meter: B - S, possibly negative. The usage has at most 15 significant
// digits.
UsageResult usage(const UsageInput &in, qint16 &prevCl);

// The two amounts of a fee from one figure in the item's currency: for an
// item priced in "美元" the dollars are the figure and the yuan dollars times
// the rate; for "人民币" the yuan are the figure and the dollars yuan divided
// by the rate. A zero rate leaves the dollars of a yuan figure without a
// value (dollars empty).
struct Amounts {
    Decimal yuan;
    std::optional<Decimal> dollars;
};
std::optional<Amounts> amountsIn(const QString &currency, const Decimal &figure, const Decimal &rate);

// The late fee of a payment: the days from the deadline to the payment date
// times the amount times the item's daily rate; 0 when paid on or before
// the deadline.
Decimal lateFee(const QDate &deadline, const QDate &paid, const Decimal &amount, const Decimal &dailyRate);

// A number read from the database as a cell shows it: trailing zeros behind
// the point dropped, so "-999.00" and -999 both read "-999". Null gives an
// empty text; a text that is no number is given back trimmed.
QString numberText(const QVariant &value);
// A text read from the database as a cell or a list shows it: trimmed,
// Null giving an empty text.
QString plainText(const QVariant &value);

} // namespace pelora::fees
