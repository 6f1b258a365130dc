#include "database/dbsetup.h"

#include "platform/ado.h"
#include "platform/program.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/passwordhash.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace dbsetup {

namespace {

QStringList statementsOf(const QString &resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        throw SetupError(QStringLiteral("找不到建库脚本：%1").arg(resource));
    const QString text = QString::fromUtf8(f.readAll());
    QStringList out;
    QString current;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        current += raw + u'\n';
        if (line.endsWith(u';')) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString errorText(const QSqlError &e)
{
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

// A connection that lives as long as this object, for the set-up only.
class RawConnection {
public:
    RawConnection(const QString &driver)
    {
        static QAtomicInt n;
        m_name = QStringLiteral("dbsetup-%1").arg(n.fetchAndAddOrdered(1));
        m_db = QSqlDatabase::addDatabase(driver, m_name);
    }
    ~RawConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }
    void open()
    {
        if (!m_db.open())
            throw SetupError(QStringLiteral("无法连接数据库：%1").arg(errorText(m_db.lastError())));
    }
    void exec(const QString &sql, const QVariantList &params = {}) { runStatement(m_db, sql, params); }
    bool exists(const QString &sql, const QVariantList &params)
    {
        QSqlQuery q(m_db);
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params.at(i));
        if (!q.exec())
            throw SetupError(QStringLiteral("查询数据库失败：%1").arg(errorText(q.lastError())));
        return q.next();
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

void fill(RawConnection &c, const QString &adminPassword)
{
    const QString hashed = pelora::hashPassword(adminPassword);
    if (!c.db().transaction())
        throw SetupError(QStringLiteral("无法开始事务：%1").arg(errorText(c.db().lastError())));
    try {
        for (const QString &s : schemaStatements())
            c.exec(s);
        for (const QString &s : seedStatements())
            c.exec(s);
        c.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (?, ?, ?)"), {1, pelora::kAdminUser, hashed});
    } catch (...) {
        c.db().rollback();
        throw;
    }
    if (!c.db().commit())
        throw SetupError(QStringLiteral("无法提交：%1").arg(errorText(c.db().lastError())));
}

struct PgTarget {
    QString host, user, password, database;
    int port = 0;
};

PgTarget pgTargetOf(const QHash<QString, QString> &kv)
{
    PgTarget t;
    t.host = kv.value(QStringLiteral("server"), kv.value(QStringLiteral("host")));
    t.port = kv.value(QStringLiteral("port")).toInt();
    t.user = kv.value(QStringLiteral("uid"), kv.value(QStringLiteral("user id")));
    t.password = kv.value(QStringLiteral("pwd"), kv.value(QStringLiteral("password")));
    t.database = kv.value(QStringLiteral("database"));
    // The name goes into CREATE DATABASE, where it cannot be a bound value.
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!ok.match(t.database).hasMatch())
        throw SetupError(QStringLiteral("数据库名称只能由字母、数字和下划线组成：%1").arg(t.database));
    return t;
}

void configure(RawConnection &c, const PgTarget &t, const QString &database)
{
    c.db().setHostName(t.host);
    if (t.port > 0)
        c.db().setPort(t.port);
    if (!t.user.isEmpty())
        c.db().setUserName(t.user);
    if (!t.password.isEmpty())
        c.db().setPassword(t.password);
    c.db().setDatabaseName(database);
    c.db().setConnectOptions(QStringLiteral("connect_timeout=10"));
}

QString driverOf(const QHash<QString, QString> &kv)
{
    const QString d = kv.value(QStringLiteral("driver")).toLower();
    if (d == u"sqlite" || d == u"sqlite3")
        return QStringLiteral("sqlite");
    if (d == u"postgresql" || d == u"postgres" || d == u"psql")
        return QStringLiteral("postgres");
    throw SetupError(QStringLiteral("不支持的数据库驱动程序：%1").arg(kv.value(QStringLiteral("driver"))));
}

QHash<QString, QString> parse(const QString &connectionString)
{
    try {
        return platform::ado::parseConnectionString(connectionString);
    } catch (const platform::ado::Error &e) {
        throw SetupError(e.description());
    }
}

} // namespace

QSqlQuery runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (int i = 0; ok && i < params.size(); ++i)
            q.bindValue(i, params.at(i));
        ok = ok && q.exec();
    }
    if (!ok)
        throw SetupError(QStringLiteral("建库语句执行失败：%1\n%2").arg(errorText(q.lastError()), sql));
    return q;
}

QStringList schemaStatements()
{
    return statementsOf(QStringLiteral(":/database/schema.sql"));
}

QStringList seedStatements()
{
    return statementsOf(QStringLiteral(":/database/seed.sql"));
}

QStringList tableNames()
{
    static const QRegularExpression re(QStringLiteral("^create\\s+table\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString &s : schemaStatements()) {
        const auto m = re.match(s);
        if (m.hasMatch())
            names << m.captured(1).toLower();
    }
    return names;
}

void createDatabase(const QString &connectionString, const QString &adminPassword, const QString &baseFolder)
{
    const auto kv = parse(connectionString);
    if (driverOf(kv) == u"sqlite") {
        QString file = kv.value(QStringLiteral("database"));
        if (file.isEmpty())
            throw SetupError(QStringLiteral("连接字符串中没有指定数据库文件（Database=）"));
        if (QFileInfo(file).isRelative())
            file = QDir(baseFolder.isEmpty() ? platform::programFolder() : baseFolder).filePath(file);
        if (QFileInfo::exists(file))
            throw SetupError(QStringLiteral("数据库文件已经存在，不会覆盖：%1").arg(file));
        // Build it under a temporary name, so a failure leaves no half database.
        const QString temp = file + QStringLiteral(".creating");
        QFile::remove(temp);
        try {
            RawConnection c(QStringLiteral("QSQLITE"));
            c.db().setDatabaseName(temp);
            c.open();
            fill(c, adminPassword);
        } catch (...) {
            QFile::remove(temp);
            throw;
        }
        if (QFileInfo::exists(file) || !QFile::rename(temp, file)) {
            QFile::remove(temp);
            throw SetupError(QStringLiteral("无法创建数据库文件：%1").arg(file));
        }
        return;
    }

    const PgTarget t = pgTargetOf(kv);
    {
        RawConnection admin(QStringLiteral("QPSQL"));
        configure(admin, t, QStringLiteral("postgres"));
        admin.open();
        if (!admin.exists(QStringLiteral("select 1 from pg_database where datname=?"), {t.database}))
            admin.exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(t.database));
    }
    RawConnection c(QStringLiteral("QPSQL"));
    configure(c, t, t.database);
    c.open();
    if (c.exists(QStringLiteral("select 1 from information_schema.tables where table_schema=current_schema() "
                                "and table_name in ('qx_yh','qx_qx','csm','csz')"),
                 {}))
        throw SetupError(QStringLiteral("数据库 %1 中已经有本系统的表，不会覆盖。").arg(t.database));
    fill(c, adminPassword);
}

void dropPostgresDatabase(const QString &connectionString)
{
    const auto kv = parse(connectionString);
    const PgTarget t = pgTargetOf(kv);
    RawConnection admin(QStringLiteral("QPSQL"));
    configure(admin, t, QStringLiteral("postgres"));
    admin.open();
    admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(t.database));
}

void copyPostgresDatabase(const QString &connectionString, const QString &templateDatabase)
{
    const PgTarget t = pgTargetOf(parse(connectionString));
    const PgTarget from = pgTargetOf({{QStringLiteral("database"), templateDatabase}}); // its name checked alike
    RawConnection admin(QStringLiteral("QPSQL"));
    configure(admin, t, QStringLiteral("postgres"));
    admin.open();
    admin.exec(QStringLiteral("create database %1 template %2").arg(t.database, from.database));
}

} // namespace dbsetup
