/*
 * Keeps an acceptance row in kf_ys and its fee lines in kf_sf in step, the lines pointing to the
 * row through xzid. Each write runs in a transaction committed as its last database step, so an
 * early return or an exception leaves the work uncommitted. Inserting and updating share
 * writeLines, which numbers the lines from 1. An update also reads the stored lines back and
 * compares them with those the user was shown before replacing them.
 */
#include "service/servicestore.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/records.h"

#include "platform/ado.h"
#include "platform/decimal.h"

#include <stdexcept>

using platform::ado::Connection;
using platform::ado::Error;
using platform::ado::Transaction;

namespace pelora {

namespace {

// The amount a line stores: the number its text denotes. A text that is
// none is refused before anything reaches the database.
QVariant amountValue(const QString &text)
{
    const std::optional<platform::Decimal> d = platform::Decimal::parse(text.trimmed());
    if (!d)
        throw Error(QStringLiteral("费用名称为空或金额不是数值型！"), 6160);
    return QVariant(d->toString());
}

// Lines compared as the grid shows them: a stored 12.50 is the 12.5 typed.
bool sameLines(const QList<FeeLine> &a, const QList<FeeLine> &b)
{
    // Order counts: the same fees in another sequence are a difference.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name.trimmed() != b[i].name.trimmed())
            return false;
        const auto x = platform::Decimal::parse(a[i].amount.trimmed());
        const auto y = platform::Decimal::parse(b[i].amount.trimmed());
        // Unless both sides parse as numbers, the trimmed texts decide, so an amount read back as
        // empty still matches an empty one shown.
        if (x && y ? !(*x == *y) : a[i].amount.trimmed() != b[i].amount.trimmed())
            return false;
    }
    return true;
}

} // namespace

ServiceStore::ServiceStore() : m_cn(cnMain()) {}

ServiceStore::ServiceStore(Connection &cn) : m_cn(cn) {}

void ServiceStore::insert(const Acceptance &acceptance, const QList<FeeLine> &lines)
{
    qsizetype idAt = -1;
    for (qsizetype i = 0; i < acceptance.columns.size() && idAt < 0; ++i)
        if (acceptance.columns[i].compare(u"id", Qt::CaseInsensitive) == 0)
            idAt = i;
    // The second test covers a value list shorter than the columns, which would make the read
    // below run out of range.
    if (idAt < 0 || idAt >= acceptance.values.size())
        throw std::invalid_argument("an acceptance is written with its id");
    const int id = acceptance.values.at(idAt).toInt();
    JoinedTransaction t(m_cn);
    holdNamed(m_cn, QStringLiteral("kf_ys"), acceptance);
    insertRow(m_cn, QStringLiteral("kf_ys"), acceptance);
    writeLines(id, lines);
    t.commit();
}

bool ServiceStore::update(int id, const Acceptance &acceptance, const QList<FeeLine> &lines,
                          const std::optional<QList<FeeLine>> &shownLines)
{
    Transaction t(m_cn);
    holdNamedAnew(m_cn, QStringLiteral("kf_ys"), QStringLiteral("id"), id, acceptance);
    // The acceptance row is compared and held first, so the lines read next
    // are no other desk's half-saved ones.
    if (!updateRow(m_cn, QStringLiteral("kf_ys"), QStringLiteral("id"), id, acceptance))
        return false;
    // The row is already rewritten here; returning without the commit is what drops that change.
    // An absent shownLines skips the check, while an empty list demands that no lines are stored.
    if (shownLines && !sameLines(this->lines(id), *shownLines))
        return false;
    m_cn.Execute(QStringLiteral("delete from kf_sf where xzid=?"), {id});
    writeLines(id, lines);
    t.commit();
    return true;
}

void ServiceStore::remove(int id)
{
    Transaction t(m_cn);
    m_cn.Execute(QStringLiteral("delete from kf_ys where id=?"), {id});
    m_cn.Execute(QStringLiteral("delete from kf_sf where xzid=?"), {id});
    t.commit();
}

QList<FeeLine> ServiceStore::lines(int id)
{
    platform::ado::Recordset rs;
    rs.Open(QStringLiteral("select fymc, je from kf_sf where xzid=? order by id"), m_cn, platform::ado::adOpenKeyset,
            platform::ado::adLockReadOnly, -1, {id});
    QList<FeeLine> out;
    for (int r = 0; r < rs.rowCount(); ++r)
    {
        // An amount shows as the number it is, whatever notation the
        // database gives back (12.50 and 12.5 alike).
        const std::optional<platform::Decimal> amount = platform::Decimal::fromVariant(rs.cell(r, 1));
        // A null name, or an amount that is no number, comes back as an empty string.
        out << FeeLine{rs.cell(r, 0).isNull() ? QString() : rs.cell(r, 0).toString().trimmed(),
                       amount ? amount->toString() : QString()};
    }
    return out;
}

// Opens no transaction itself and relies on the caller's: if the third amount is not numeric,
// amountValue throws after two inserts, which stay uncommitted.
void ServiceStore::writeLines(int id, const QList<FeeLine> &lines)
{
    int line = 0;
    for (const FeeLine &l : lines)
        m_cn.Execute(QStringLiteral("insert into kf_sf (id,xzid,fymc,je,bz) values (?,?,?,?,?)"),
                     {++line, id, textValue(storableText(l.name, Blanks::Trimmed)), amountValue(l.amount), QVariant()});
}

} // namespace pelora
