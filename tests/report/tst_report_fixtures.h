#pragma once
// What the report model and control tests share: the error a call raises,
// small record sets, a small SQLite database reached through a connection.

#include "platform/ado.h"
#include "platform/com.h"
#include "report/common/errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace fixtures {

// The number of the error the call raised, 0 when it raised none.
inline int errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const platform::com::Error &e) {
        return e.number();
    }
    return 0;
}

// The description of the error the call raised, empty when none.
inline QString descriptionOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const platform::com::Error &e) {
        return e.description();
    }
    return QString();
}

// An in-memory record set with the given columns and `rows` rows of text.
inline std::unique_ptr<platform::ado::Recordset> recordset(const QStringList &columns, int rows = 0)
{
    auto rs = std::make_unique<platform::ado::Recordset>();
    for (const QString &name : columns)
        rs->appendField(name, platform::ado::adVarWChar, 20);
    rs->Open();
    for (int r = 0; r < rows; ++r) {
        rs->AddNew();
        for (int c = 0; c < columns.size(); ++c)
            rs->Fields(c).setValue(QStringLiteral("r%1c%2").arg(r).arg(c));
        rs->Update();
    }
    return rs;
}

// A temporary SQLite database with table fc_zy(zwmc, fjh, mj) and two rows,
// and an open connection on it.
class SqliteSource {
    QTemporaryDir m_dir; // before the connection, which it outlives

public:
    SqliteSource()
    {
        const QString file = m_dir.filePath(QStringLiteral("source.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(file);
            if (!db.open())
                qFatal("cannot create the test database");
            QSqlQuery q(db);
            q.exec(QStringLiteral("create table fc_zy (zwmc varchar(20), fjh varchar(10), mj numeric)"));
            q.exec(QStringLiteral("insert into fc_zy values ('A座', '101', 50)"));
            q.exec(QStringLiteral("insert into fc_zy values ('B座', '102', 60)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        connection->Open(QStringLiteral("Driver=SQLite;Database=%1").arg(file));
    }

    // Shared, as a host hands a connection to DbConnect.
    QSharedPointer<platform::ado::Connection> connection{new platform::ado::Connection};
};

} // namespace fixtures
