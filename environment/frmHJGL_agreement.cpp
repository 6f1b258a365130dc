/*
 * Looks up the owner for a room and the room for an owner through the lease records, and works out
 * an agreement's charges from the texts in its boxes. Each lookup takes only the first row found;
 * a database error is shown as a message and leaves the other box as it was. The charge handlers
 * put 0 into empty boxes and pass every result on through the box that shows it, so the total has
 * to come last.
 */
#include "shell/helpers/charges.h"
#include "environment/frmHJGL.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/msgbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

namespace {

// The first row's name or number without its blanks; empty without a row.
QString firstText(const Recordset &rs)
{
    // A NULL value counts as no row, so both cases give the same empty text.
    if (rs.rowCount() < 1 || rs.cell(0, 0).isNull())
        return QString();
    return rs.cell(0, 0).toString().trimmed();
}

void zeroWhenEmpty(QLineEdit *box)
{
    if (box->text().isEmpty())
        box->setText(QStringLiteral("0"));
}

// The box takes the product of the two texts; while either is no number
// it keeps what it shows.
void setProduct(QLineEdit *box, const QString &a, const QString &b)
{
    if (const std::optional<QString> p = productText(a, b))
        box->setText(*p);
}

} // namespace

// ---------------------------------------------------------------------------
// Owner and room, kept in step with the leases

void frmHJGL::Company_name_Click()
{
    // The query has no order, so for an owner with several leases the room shown is whichever row
    // comes first.
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select fc_cc.fjh from kg_zl inner join kg_kh on kg_zl.khid=kg_kh.id "
                               "inner join fc_cc on kg_zl.fjid=fc_cc.id where kg_kh.zwmc=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {trimmed(Company_name)});
        setChoiceText(Room_id, firstText(rs));
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

void frmHJGL::Room_id_Click()
{
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select kg_kh.zwmc from kg_zl inner join kg_kh on kg_zl.khid=kg_kh.id "
                               "inner join fc_cc on kg_zl.fjid=fc_cc.id where fc_cc.fjh=?"),
                cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {trimmed(Room_id)});
        setChoiceText(Company_name, firstText(rs));
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
    }
}

// ---------------------------------------------------------------------------
// Charges

void frmHJGL::dates_Change()
{
    // The total reads the months back from their box, so they must be written first. Six months at
    // 300 a month give 1800.
    months->setText(periodMonths(start_date->date(), end_date->date()));
    zeroWhenEmpty(months);
    zeroWhenEmpty(per_price);
    setProduct(total_price, months->text(), per_price->text());
}

void frmHJGL::total_Change()
{
    zeroWhenEmpty(months);
    zeroWhenEmpty(per_price);
    setProduct(total_price, months->text(), per_price->text());
}

void frmHJGL::unit_price_Change()
{
    zeroWhenEmpty(months);
    zeroWhenEmpty(unit_price);
    zeroWhenEmpty(area);
    // The monthly price goes before the total, which reads it: 2 times 150 gives 300, then 6
    // months give 1800.
    setProduct(per_price, unit_price->text(), area->text());
    setProduct(total_price, months->text(), per_price->text());
}

} // namespace pelora
