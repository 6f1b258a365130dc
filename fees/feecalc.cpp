/*
 * Computes month keys, meter usage, currency amounts and late fees, and turns stored values into
 * display text. The functions share no changing state; the one argument altered for the caller is
 * prevCl in usage. Readings and amounts stay in Decimal throughout, and usage takes the span of
 * the counter from rollOver. Stored numbers become text through numberText, which hands non-null
 * values to withoutTrailingZeros.
 */
#include "fees/feecalc.h"

#include <QLocale>

namespace pelora::fees {

namespace {

// Usage figures are written with at most this many significant digits.
constexpr int kUsageDigits = 15;

// A plain decimal text without the zeros its column's scale adds behind the
// point: "12.50" gives "12.5", "-999.00" gives "-999".
QString withoutTrailingZeros(QString text)
{
    // Without a point the zeros are significant, so "100" is returned as it is.
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!(c.isDigit() || c == u'.' || (i == 0 && (c == u'-' || c == u'+'))))
            return text; // not a plain number: leave it as it is
    }
    qsizetype end = text.size();
    while (end > point + 1 && text[end - 1] == u'0')
        --end;
    // When no digit is left behind the point, the point goes too: "12.00" is cut to "12." and then
    // to "12".
    if (end == point + 1)
        --end;
    text.truncate(end);
    // "-0.00" is cut to "-0" and ".00" to nothing; both read "0".
    if (text == u"-0" || text.isEmpty() || text == u"-")
        return QStringLiteral("0");
    return text;
}

} // namespace

QString monthText(const QString &year, const QString &month)
{
    const QString m = month.trimmed();
    bool ok = false;
    const int value = m.toInt(&ok);
    // A month that is no number, or is negative, is appended trimmed but not padded.
    return year.trimmed() + (ok && value >= 0 ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : m);
}

QString monthCell(const QString &ssyf)
{
    const QString key = ssyf.trimmed();
    // Expects a key of six characters; a shorter one would have digits repeated, "20037" giving
    // "2003/37".
    return key.left(4) + u'/' + key.right(2);
}

qint64 rollOver(CounterDigits digits)
{
    return digits == CounterDigits::Four ? 10000 : 1000000;
}

bool fitsCounter(const Decimal &reading, CounterDigits digits)
{
    if (digits == CounterDigits::None)
        return true;
    const qsizetype limit = digits == CounterDigits::Four ? 4 : 6;
    // Rounding comes first, so 9999.5 becomes 10000 and no longer fits four digits.
    return reading.roundedHalfEven(0).toString().size() <= limit;
}

UsageResult usage(const UsageInput &in, qint16 &prevCl)
{
    const Decimal s = in.last.roundedHalfEven(0);
    const Decimal b = in.current.roundedHalfEven(0);
    if (!in.electric)
        return {UsageOutcome::Computed, (b - s).roundedSignificant(kUsageDigits)};

    const Decimal k = Decimal::fromInt(rollOver(in.digits));
    if (!in.meterChange) {
        if (prevCl == kNoEarlierMultiplier) {
            const std::optional<qint64> m = in.multiplier.roundedHalfEven(0).toInt64();
            // The range is checked before the cast, which could not hold a value such as 40000; on
            // overflow prevCl keeps its mark.
            if (!m || *m < std::numeric_limits<qint16>::min() || *m > std::numeric_limits<qint16>::max())
                return {UsageOutcome::Overflow, {}};
            prevCl = qint16(*m);
        }
        // A reading below the last one is taken as a roll-over: from 9990 to 15 on four digits is
        // 10000 - 9990 + 15 = 25, and with multiplier 10 the usage is 250. With an earlier record
        // the typed multiplier plays no part here.
        const Decimal counted = b >= s ? b - s : k - s + b;
        return {UsageOutcome::Computed, (counted * Decimal::fromInt(prevCl)).roundedSignificant(kUsageDigits)};
    }

    // A change charges the replaced meter at the multiplier in force before
    // it; without an earlier record there is none, and no figure would do.
    if (prevCl == kNoEarlierMultiplier)
        return {UsageOutcome::NoEarlierMultiplier, {}};
    const Decimal o = in.oldFinal.roundedHalfEven(0);
    const Decimal n = in.newStart.roundedHalfEven(0);
    const bool oldRolled = o < s;
    const bool newRolled = n > b;
    if ((oldRolled || newRolled) && in.digits == CounterDigits::None)
        return {UsageOutcome::Unchanged, {}};
    const Decimal oldPart = oldRolled ? k - s + o : o - s;
    const Decimal newPart = newRolled ? k - n + b : b - n;
    // Each meter is charged at its own multiplier. With four digits, 9990 to 5 on the old meter is
    // 15, and 0 to 20 on the new one is 20; at 10 and 20 that makes 150 + 400 = 550.
    const Decimal total = oldPart * Decimal::fromInt(prevCl) + newPart * in.multiplier;
    return {UsageOutcome::Computed, total.roundedSignificant(kUsageDigits)};
}

std::optional<Amounts> amountsIn(const QString &currency, const Decimal &figure, const Decimal &rate)
{
    const QString c = currency.trimmed();
    // At a rate of 8, a figure of 100 gives 800 yuan when priced in dollars and 12.5 dollars when
    // priced in yuan; any other currency gives no amounts.
    if (c == kDollar)
        return Amounts{figure * rate, figure};
    if (c == kYuan)
        return Amounts{figure, figure.dividedBy(rate)};
    return std::nullopt;
}

Decimal lateFee(const QDate &deadline, const QDate &paid, const Decimal &amount, const Decimal &dailyRate)
{
    // Qt returns 0 days when either date is invalid, so a missing date means no late fee. Ten days
    // on 200 at 0.003 give 6, and the result is not rounded.
    const qint64 days = deadline.daysTo(paid);
    if (days <= 0)
        return {};
    return Decimal::fromInt(days) * (amount * dailyRate);
}

QString numberText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return withoutTrailingZeros(value.toString().trimmed());
    case QMetaType::Double:
    case QMetaType::Float:
        // The 'f' format avoids exponents, which the plain-number check would not accept, and the
        // shortest form writes 0.1 without binary noise.
        return withoutTrailingZeros(QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest));
    default:
        return withoutTrailingZeros(value.toString().trimmed());
    }
}

QString plainText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

} // namespace pelora::fees
