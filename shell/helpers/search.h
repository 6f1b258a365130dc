#pragma once
// Containment searches: a column that holds a typed text anywhere. The
// office's database compared texts without regard to letter case, so every
// such search ignores case on SQLite and on PostgreSQL alike. The text is
// always a bound value; only the column name is written into the statement.

#include <QString>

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

} // namespace pelora
