#pragma once
// Containment searches: a column that holds a typed text anywhere. The
// office's database compared texts without regard to letter case, so every
// such search ignores case on SQLite and on PostgreSQL alike. The text is
// always a bound value; only the column name is written into the statement.

#include <QString>
#include <QStringList>
#include <QVariantList>

class QCheckBox;
class QDateEdit;

namespace platform::ado {
class Connection;
}

namespace pelora {

// How a search takes the LIKE wildcards "%" and "_" in the typed text.
enum class Wildcards {
    Kept,    // they keep their meaning: "%" any run of characters, "_" one
    Literal, // they stand for themselves
};

// The value to bind for containsCondition: the text between two "%". The
// backslash is the escape character of every search, so a typed backslash
// is always taken as itself.
QString containsPattern(const QString &text, Wildcards wildcards);

// "column contains the bound pattern", letter case ignored, with one '?'
// mark for containsPattern's value; for the database of the connection.
QString containsCondition(const QString &column, const platform::ado::Connection &cn);
// The same on the program's connection.
QString containsCondition(const QString &column);

// The criteria of a search panel that are set, joined with "and", with
// their values bound in the same order. A blank criterion is no criterion.
class SearchCriteria {
public:
    // The column holds the text anywhere (containsCondition).
    void contains(const QString &column, const QString &text, Wildcards wildcards = Wildcards::Kept);
    // The column holds the value itself.
    void equals(const QString &column, const QString &value);
    // A date criterion with its tick box: while ticked, the column holds
    // the picker's day in its stored form.
    void onDate(const QString &column, const QCheckBox *ticked, const QDateEdit *picker);
    // A condition of the caller's own with the values of its '?' marks.
    void add(const QString &condition, const QVariantList &values);

    // " where …" for a query of its own, or nothing when no criterion is set.
    QString where() const;
    // " and …" after a where clause of the query's own.
    QString andAlso() const;
    const QVariantList &params() const { return m_params; }

private:
    QString joined(const QString &lead) const;

    QStringList m_conditions;
    QVariantList m_params;
};

} // namespace pelora
