#pragma once
// Creates a new, ready database: every table, the parameter names and the
// administrator, whose initial password comes from whoever sets it up.
// It never touches a database that already holds the system's tables.

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <stdexcept>

class QSqlDatabase;

namespace dbsetup {

class SetupError : public std::runtime_error {
public:
    explicit SetupError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Runs one statement on the database, its values bound in order; a
// statement without values runs directly (PostgreSQL prepares no DDL).
// Throws SetupError naming the statement.
QSqlQuery runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {});

// The statements of the schema and of the seed rows, in order.
QStringList schemaStatements();
QStringList seedStatements();
// The tables the schema creates (lower case).
QStringList tableNames();

// Connection strings as in connect.ini. SQLite: the file must not exist yet
// (a relative path is taken from `baseFolder`, the program folder when
// empty); of several runs at once on one file exactly one creates it, the
// others find it exists. PostgreSQL: the database (its name kept in the
// letter case given) is created when missing; an existing one is used only
// while it holds none of the system's tables. A blank password is refused
// before anything is created. Throws SetupError.
void createDatabase(const QString &connectionString, const QString &adminPassword,
                    const QString &baseFolder = QString());

// Removes a PostgreSQL database (tests); throws SetupError.
void dropPostgresDatabase(const QString &connectionString);
// Creates the PostgreSQL database the connection string names as a copy of
// `templateDatabase` on the same server (tests: far quicker than building
// each one anew); throws SetupError.
void copyPostgresDatabase(const QString &connectionString, const QString &templateDatabase);

} // namespace dbsetup
