/*
 * Turns a fee record, held as parallel lists of column names and values, into the row SF_ST
 * stores, and writes it. Both write paths go through marked(), which asks keeps() about each meter
 * figure and overwrites the ones ruled out; the insert then adjusts two more columns. Holding the
 * customer and writing the row share one transaction, so an early exit commits neither.
 */
#include "fees/feestore.h"

#include "fees/feecalc.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/records.h"

#include "platform/ado.h"

#include <stdexcept>

using platform::ado::Connection;
using platform::ado::Recordset;
using platform::ado::Transaction;

namespace pelora {

namespace {

using FeeRecord = FeeStore::FeeRecord;

bool named(const QString &column, const char16_t *name)
{
    return column.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0;
}

qsizetype columnAt(const FeeRecord &r, const char16_t *name)
{
    // Bounded by both lists, so a returned index is valid in either.
    for (qsizetype i = 0; i < r.columns.size() && i < r.values.size(); ++i)
        if (named(r.columns[i], name))
            return i;
    return -1;
}

QVariant valueOf(const FeeRecord &r, const char16_t *name)
{
    const qsizetype i = columnAt(r, name);
    return i < 0 ? QVariant() : r.values[i];
}

void put(FeeRecord &r, const char16_t *name, const QVariant &value)
{
    const qsizetype i = columnAt(r, name);
    if (i >= 0) {
        r.values[i] = value;
    } else {
        // Appending to both lists keeps each name and its value at the same position.
        r.columns << QString::fromUtf16(name);
        r.values << value;
    }
}

QString textOf(const FeeRecord &r, const char16_t *name)
{
    const QVariant v = valueOf(r, name);
    return v.isNull() ? QString() : storableText(v.toString(), Blanks::Trimmed);
}

bool isMetered(const FeeRecord &r)
{
    return textOf(r, u"fylx") == fees::kMeteredFee;
}

// The marks and the meter name, which the insert and the update share.
FeeRecord marked(const FeeRecord &record)
{
    // An absent TType reads as 0, so it counts as no change. Example: a metered fee on a meter
    // other than the electric one, without a change, keeps SYDS, BYDS and sjyl, while cl, OldB and
    // NewB become -999, added if the record lacked them.
    FeeRecord r = record;
    const bool metered = isMetered(r);
    const QString meter = textOf(r, u"bmc");
    const bool change = valueOf(r, u"TType").toInt() == 1;
    for (const char16_t *column : {u"SYDS", u"BYDS", u"sjyl", u"cl", u"OldB", u"NewB"})
        if (!FeeStore::keeps(QString::fromUtf16(column), metered, meter, change))
            put(r, column, fees::kNotApplicable);
    if (!metered)
        put(r, u"bmc", textValue(QString()));
    return r;
}

} // namespace

FeeStore::FeeStore() : m_cn(cnMain()) {}

FeeStore::FeeStore(Connection &cn) : m_cn(cn) {}

bool FeeStore::keeps(const QString &column, bool metered, const QString &meter, bool meterChange)
{
    if (named(column, u"SYDS") || named(column, u"BYDS") || named(column, u"sjyl"))
        return metered;
    if (named(column, u"cl"))
        return metered && meter.trimmed() == fees::kElectricMeter;
    if (named(column, u"OldB") || named(column, u"NewB"))
        return metered && meterChange;
    return true;
}

FeeStore::FeeRecord FeeStore::inserted(const FeeRecord &record)
{
    FeeRecord r = marked(record);
    // The type can still be tested here because marked() leaves fylx alone.
    if (!isMetered(r))
        put(r, u"Btype", textValue(QString()));
    // Checked first because put() would otherwise add a BZ column the caller never gave.
    if (columnAt(r, u"BZ") >= 0)
        put(r, u"BZ", textValue(textOf(r, u"BZ")));
    return r;
}

FeeStore::FeeRecord FeeStore::updated(const FeeRecord &record)
{
    return marked(record);
}

void FeeStore::insert(const FeeRecord &record)
{
    // Refused before a transaction is opened.
    if (columnAt(record, u"id") < 0)
        throw std::invalid_argument("a fee record is written with its id");
    const FeeRecord r = inserted(record);
    JoinedTransaction t(m_cn);
    holdNamed(m_cn, QStringLiteral("SF_ST"), r);
    insertRow(m_cn, QStringLiteral("SF_ST"), r);
    t.commit();
}

bool FeeStore::update(int id, const FeeRecord &record)
{
    const FeeRecord r = updated(record);
    Transaction t(m_cn);
    holdNamedAnew(m_cn, QStringLiteral("SF_ST"), QStringLiteral("id"), id, r);
    // Returning here skips commit(), so the transaction ends with nothing written.
    if (!updateRow(m_cn, QStringLiteral("SF_ST"), QStringLiteral("id"), id, r))
        return false;
    t.commit();
    return true;
}

bool FeeStore::sameFee(const QString &month, const QString &feeType, const QString &customer,
                       const QString &item) const
{
    Recordset rs;
    // The values bind in the order of the question marks. No id is excluded, so a stored record
    // also matches itself.
    rs.Open(QStringLiteral("select id from SF_ST where SSYF=? and fylx=? and GSMC=? and XMmc=?"), m_cn,
            platform::ado::adOpenKeyset, platform::ado::adLockOptimistic, -1, {month, feeType, customer, item});
    return rs.rowCount() > 0;
}

} // namespace pelora
