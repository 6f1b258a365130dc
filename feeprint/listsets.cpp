/*
 * Builds the in-memory lists that the fee reports print and pairs them with two fixed layouts.
 * Each maker creates an open set with fixed fields, then copyRows walks the source while a lambda
 * fills one new row, passing the values through small converters for texts, readings, amounts and
 * dates. Columns are addressed by position on both sides, so a change in the order of the source
 * query or of the field list has to be followed in the lambdas.
 */
#include "feeprint/listsets.h"

#include "fees/feecalc.h"
#include "platform/decimal.h"
#include "shell/helpers/fields.h"

namespace pelora::feeprint {

namespace ado = platform::ado;
using platform::Decimal;

namespace {

struct ListField {
    const char *name;
    int type;
    int width;
};

RecordsetPtr makeSet(std::initializer_list<ListField> fields)
{
    RecordsetPtr rs(new ado::Recordset);
    for (const ListField &f : fields)
        rs->appendField(QString::fromLatin1(f.name), f.type, f.width);
    // The fields go in before Open, the order ADO asks for when a set is built in memory.
    rs->Open();
    return rs;
}

// The makers below rely on this order: 6 is the deadline, 7 the status, 8 the amount, 9 and 10 the
// late fee and the total. Number columns are text fields so that they can hold formatted or empty
// values.
RecordsetPtr longSet()
{
    return makeSet({{"gsmc", ado::adChar, 40}, {"ssyf", ado::adChar, 6}, {"xmmc", ado::adChar, 20},
                    {"bmc", ado::adChar, 20}, {"syds", ado::adChar, 10}, {"byds", ado::adChar, 10},
                    {"jfxq", ado::adDate, 0}, {"JFQK", ado::adChar, 8}, {"fyje", ado::adChar, 10},
                    {"ZNJ", ado::adChar, 20}, {"HJ", ado::adChar, 20}});
}

// A missing value lists as empty text: the report control takes no Null
// in a text column.
QVariant trimmedValue(const QVariant &v)
{
    return v.isNull() ? QVariant(QString()) : QVariant(v.toString().trimmed());
}

QVariant asStored(const QVariant &v)
{
    // Unlike trimmedValue this keeps any padding of the stored text; only Null is replaced.
    return v.isNull() ? QVariant(QString()) : v;
}

// A reading that does not apply (-999, as a number or as its text) lists
// empty; any other is copied.
QVariant reading(const QVariant &v)
{
    // A value that is no number fails the test and goes on to numberText, which gives text back
    // trimmed and Null as empty.
    const auto number = Decimal::fromVariant(v);
    if (number && *number == Decimal::fromInt(fees::kNotApplicable))
        return QString();
    return fees::numberText(v);
}

QVariant amount(const QVariant &v)
{
    return fees::numberText(v);
}

QVariant deadline(const QVariant &v)
{
    // The target is a date field, so a text that gives no valid date becomes Null here and not an
    // empty text.
    const QDate d = cellDate(v.toString());
    return d.isValid() ? QVariant(d) : QVariant();
}

// Walks the source from its first record to its end, one new row each.
template <class Fill>
RecordsetPtr copyRows(ado::Recordset &source, RecordsetPtr list, Fill fill)
{
    // MoveFirst on an empty ADO set is an error, hence the test. It also means the source must not
    // stand at its end on entry, and since the walk leaves it there, it has to be moved back
    // before a second maker reads it.
    if (!source.isEOF())
        source.MoveFirst();
    while (!source.isEOF()) {
        list->AddNew();
        fill(*list, source);
        list->Update();
        source.MoveNext();
    }
    return list;
}

QVariant at(ado::Recordset &rs, int column)
{
    return rs.Fields(column).Value();
}

} // namespace

RecordsetPtr MakeFeeListRs(ado::Recordset &source)
{
    RecordsetPtr list = makeSet({{"gsmc", ado::adChar, 40}, {"ssyf", ado::adChar, 6}, {"xmmc", ado::adChar, 20},
                                 {"bmc", ado::adChar, 20}, {"syds", ado::adChar, 10}, {"byds", ado::adChar, 10},
                                 {"fyje", ado::adChar, 10}, {"jfxq", ado::adDate, 0}});
    return copyRows(source, list, [](ado::Recordset &out, ado::Recordset &in) {
        for (int c = 0; c < 4; ++c)
            out.Fields(c).setValue(trimmedValue(at(in, c)));
        out.Fields(4).setValue(reading(at(in, 4)));
        out.Fields(5).setValue(reading(at(in, 5)));
        out.Fields(6).setValue(amount(at(in, 6)));
        out.Fields(7).setValue(deadline(at(in, 7)));
    });
}

RecordsetPtr MakeFeeTotalRs(ado::Recordset &source)
{
    // Source columns 2, 7, 10 and 11 are not used, so from field 2 on the target and source
    // numbers differ.
    return copyRows(source, longSet(), [](ado::Recordset &out, ado::Recordset &in) {
        out.Fields(0).setValue(trimmedValue(at(in, 0)));
        out.Fields(1).setValue(trimmedValue(at(in, 1)));
        out.Fields(2).setValue(trimmedValue(at(in, 3)));
        out.Fields(3).setValue(trimmedValue(at(in, 4)));
        out.Fields(4).setValue(reading(at(in, 5)));
        out.Fields(5).setValue(reading(at(in, 6)));
        out.Fields(6).setValue(deadline(at(in, 13)));
        out.Fields(7).setValue(asStored(at(in, 12)));
        out.Fields(8).setValue(amount(at(in, 8)));
        // The status is compared trimmed, so a padded value from a fixed-width column still counts
        // as paid.
        const bool paid = fees::plainText(at(in, 12)) == fees::kPaid;
        // The return leaves only the lambda; copyRows still calls Update, so the unpaid fee keeps
        // its row.
        if (!paid) {
            out.Fields(9).setValue(QString());
            out.Fields(10).setValue(QString());
            return;
        }
        out.Fields(9).setValue(amount(at(in, 9)));
        // Amount and late fee as the fee window stored them, added exactly;
        // a missing one leaves the total empty.
        const auto fee = Decimal::fromVariant(at(in, 8));
        const auto late = Decimal::fromVariant(at(in, 9));
        // A fee of 100.5 with a late fee of 2.25 gives "102.75".
        out.Fields(10).setValue(fee && late ? (*fee + *late).toString() : QString());
    });
}

RecordsetPtr MakeFeePlainRs(ado::Recordset &source)
{
    return copyRows(source, longSet(), [](ado::Recordset &out, ado::Recordset &in) {
        for (int c = 0; c < 4; ++c)
            out.Fields(c).setValue(trimmedValue(at(in, c)));
        out.Fields(4).setValue(reading(at(in, 4)));
        out.Fields(5).setValue(reading(at(in, 5)));
        // The short shape holds amount, deadline and status in 6, 7 and 8; the long set wants
        // deadline, status and amount there, so these three change places.
        out.Fields(6).setValue(deadline(at(in, 7)));
        out.Fields(7).setValue(asStored(at(in, 8)));
        out.Fields(8).setValue(amount(at(in, 6)));
        out.Fields(9).setValue(QString());
        out.Fields(10).setValue(QString());
    });
}

ListLayout summaryListLayout()
{
    // The leading 9 and the three lists split by '#' have to agree: one heading, width and
    // alignment a column. The headings follow the first nine fields of longSet, without late fee
    // and total.
    return {9,
            QStringLiteral("业主名称#所属月份#项目名称#表名称#上月读数#本月读数#交费限期#交费情况#合计金额(￥)"),
            QStringLiteral("2000#1200#1500#1500#1100#1100#1200#1100#1500"),
            QStringLiteral("c#c#c#c#c#c#c#c#c"),
            QStringLiteral("Tarnwick物业管理系统"),
            QStringLiteral("收费情况汇总表"),
            QStringLiteral("收费情况汇总表"),
            QStringLiteral("c")};
}

ListLayout dunningListLayout()
{
    // Eleven columns, in the order of longSet's fields; a field added there needs an entry in each
    // '#' list and a higher count here.
    return {11,
            QStringLiteral("业主名称#月份#项目名称#表名称#上月读数#本月读数#交费限期#交费情况#费用金额#滞纳金#合计金额"),
            QStringLiteral("2000#1200#1500#1500#1100#1100#1200#1100#1200#1200#1500"),
            QStringLiteral("l#c#l#l#r#r#c#l#r#r#r"),
            QStringLiteral("Tarnwick物业管理系统"),
            QStringLiteral("催款通知单"),
            QStringLiteral("催款通知单"),
            QStringLiteral("l")};
}

void PrintSummaryList(const platform::com::Dispatch &report, ado::Recordset &list, const QString &monthSuffix)
{
    RunPrint2(report, list, summaryListLayout(), monthSuffix);
}

void PrintDunningList(const platform::com::Dispatch &report, ado::Recordset &list)
{
    RunPrint3(report, list, dunningListLayout());
}

} // namespace pelora::feeprint
