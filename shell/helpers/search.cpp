#include "shell/helpers/search.h"

#include "platform/ado.h"
#include "shell/helpers/module1.h"

namespace pelora {

QString containsPattern(const QString &text, Wildcards wildcards)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'%';
    for (const QChar c : text) {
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

} // namespace pelora
