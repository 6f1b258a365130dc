/*
 * Builds the conditions of a search and collects the values for their '?' marks. Each criterion
 * appends its text and its values together, so both lists stay in the same order; where() or
 * andAlso() then joins the texts, and params() has to be bound in that order after any marks that
 * stand earlier in the statement.
 */
#include "shell/helpers/search.h"

#include "platform/ado.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include <QCheckBox>
#include <QDateEdit>

namespace pelora {

QString containsPattern(const QString &text, Wildcards wildcards)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'%';
    for (const QChar c : text) {
        // With Literal, 50%_a becomes %50\%\_a%; with Kept it becomes %50%_a%, and only a
        // backslash is escaped.
        if (c == u'\\' || (wildcards == Wildcards::Literal && (c == u'%' || c == u'_')))
            out += u'\\';
        out += c;
    }
    out += u'%';
    return out;
}

QString containsCondition(const QString &column, const platform::ado::Connection &cn)
{
    // SQLite's LIKE already ignores the case of letters; PostgreSQL's LIKE
    // does not, its ILIKE does. Both read '\' as the one backslash.
    return column + (cn.isPostgres() ? QStringLiteral(" ilike ? escape '\\'") : QStringLiteral(" like ? escape '\\'"));
}

QString containsCondition(const QString &column)
{
    return containsCondition(column, cnMain());
}

void SearchCriteria::contains(const QString &column, const QString &text, Wildcards wildcards)
{
    if (text.isEmpty())
        return;
    m_conditions << containsCondition(column);
    m_params << containsPattern(text, wildcards);
}

void SearchCriteria::equals(const QString &column, const QString &value)
{
    if (value.isEmpty())
        return;
    m_conditions << column + QStringLiteral("=?");
    m_params << value;
}

void SearchCriteria::onDate(const QString &column, const QCheckBox *ticked, const QDateEdit *picker)
{
    if (ticked->isChecked())
        equals(column, dateText(picker));
}

void SearchCriteria::add(const QString &condition, const QVariantList &values)
{
    m_conditions << condition;
    // Appends the list's elements one by one, not the list as a single value, so one condition may
    // carry several marks.
    m_params << values;
}

QString SearchCriteria::where() const
{
    return joined(QStringLiteral(" where "));
}

QString SearchCriteria::andAlso() const
{
    return joined(QStringLiteral(" and "));
}

QString SearchCriteria::joined(const QString &lead) const
{
    // The empty result lets a caller append this to a statement unconditionally, with no dangling
    // lead word.
    return m_conditions.isEmpty() ? QString() : lead + m_conditions.join(QStringLiteral(" and "));
}

} // namespace pelora
