#include "database/dbsetup.h"

#include "platform/ado.h"
#include "platform/program.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/passwordhash.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The name goes into CREATE DATABASE, where it cannot be a bound value,
    // and into connect.ini, where ';' would end it.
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

// Quoted, so the server keeps the name's letter case: unquoted it would
// create "pelora" for Pelora, and connecting to Pelora would then fail.
QString quotedName(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString sqliteExists(const QString &file)
{
    return QStringLiteral("数据库文件已经存在，不会覆盖：%1").arg(QDir::toNativeSeparators(file));
}

QString cannotWriteIn(const QString &folder, int error)
{
    return QStringLiteral("无法在文件夹 %1 中创建数据库文件。\n%2")
        .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(error)));
}

// A new empty file beside the target that no other run can be building in:
// created here with O_EXCL under a random name.
QString createPrivateFile(const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    struct stat st {};
    const int rc = ::stat(QFile::encodeName(folder).constData(), &st);
    const int error = rc != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (error == ENOENT || error == ENOTDIR)
        throw SetupError(QStringLiteral("文件夹不存在：%1").arg(QDir::toNativeSeparators(folder)));
    // A folder this user may not even look into is there all the same.
    if (error != 0)
        throw SetupError(cannotWriteIn(folder, error));
    for (int attempt = 0;; ++attempt) {
        const QString name = QStringLiteral("%1.%2.creating")
                                 .arg(target)
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        const int error = errno;
        if (error != EEXIST || attempt >= 8)
            throw SetupError(cannotWriteIn(folder, error));
    }
}

// Gives the finished file the target's name in one step that fails when the
// name is taken, so of two runs racing for one name exactly one wins and the
// other's file never replaces it. (Looking for the name first and renaming
// after leaves a moment in which another run can take it.)
void placeWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    int rc = ::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without that kind of rename: a hard link fails alike
        // when the name is taken.
        rc = ::link(f.constData(), t.constData());
        if (rc == 0)
            ::unlink(f.constData());
    }
    if (rc == 0)
        return;
    const int error = errno;
    if (error == EEXIST)
        throw SetupError(sqliteExists(to));
    if (error == EACCES || error == EPERM || error == EROFS)
        throw SetupError(cannotWriteIn(QFileInfo(to).absolutePath(), error));
    throw SetupError(QStringLiteral("无法创建数据库文件：%1\n%2")
                         .arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(std::strerror(error))));
}

// The whole database is built in a file of this run's own and takes the
// target's name only when complete: a failure leaves no half database and
// a concurrent run never sees this one's file half built.
void createSqliteFile(const QString &file, const QString &adminPassword)
{
    if (QFileInfo::exists(file))
        throw SetupError(sqliteExists(file));
    const QString temp = createPrivateFile(file);
    try {
        {
            RawConnection c(QStringLiteral("QSQLITE"));
            c.db().setDatabaseName(temp);
            c.open();
            fill(c, adminPassword);
        }
        placeWithoutReplacing(temp, file);
    } catch (...) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw;
    }
}

void createPostgresDatabase(const PgTarget &t, const QString &adminPassword)
{
    RawConnection admin(QStringLiteral("QPSQL"));
    configure(admin, t, QStringLiteral("postgres"));
    admin.open();
    // Runs that set up the same database take turns (the lock is the
    // connection's until it closes), so of two at once the later one finds
    // the earlier one's tables and leaves them alone.
    admin.exec(QStringLiteral("select pg_advisory_lock(hashtextextended(?, 0))"),
               {QStringLiteral("pelora-setupdb:") + t.database});
    bool created = false;
    if (!admin.exists(QStringLiteral("select 1 from pg_database where datname=?"), {t.database})) {
        try {
            admin.exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(quotedName(t.database)));
        } catch (const SetupError &) {
            if (admin.exists(QStringLiteral("select 1 from pg_database where datname=?"), {t.database}))
                throw SetupError(QStringLiteral("数据库 %1 刚刚由其他程序创建，不会覆盖。").arg(t.database));
            throw;
        }
        created = true;
    }
    try {
        RawConnection c(QStringLiteral("QPSQL"));
        configure(c, t, t.database);
        c.open();
        if (c.exists(QStringLiteral("select 1 from information_schema.tables where table_schema=current_schema() "
                                    "and table_name in ('qx_yh','qx_qx','csm','csz')"),
                     {}))
            throw SetupError(QStringLiteral("数据库 %1 中已经有本系统的表，不会覆盖。").arg(t.database));
        fill(c, adminPassword);
    } catch (...) {
        // What this run created and could not fill goes again, as a failed
        // SQLite set-up leaves no file.
        if (created) {
            try {
                admin.exec(QStringLiteral("drop database %1").arg(quotedName(t.database)));
            } catch (const SetupError &) {
            }
        }
        throw;
    }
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
    // The sign-in trims what is typed, so a blank password is an empty one:
    // anybody could sign in as the administrator.
    if (adminPassword.trimmed().isEmpty())
        throw SetupError(QStringLiteral("管理员的初始密码不能为空，数据库未创建。"));
    const auto kv = parse(connectionString);
    if (driverOf(kv) == u"sqlite") {
        QString file = kv.value(QStringLiteral("database"));
        if (file.isEmpty())
            throw SetupError(QStringLiteral("连接字符串中没有指定数据库文件（Database=）"));
        if (QFileInfo(file).isRelative())
            file = QDir(baseFolder.isEmpty() ? platform::programFolder() : baseFolder).filePath(file);
        createSqliteFile(QFileInfo(file).absoluteFilePath(), adminPassword);
        return;
    }
    createPostgresDatabase(pgTargetOf(kv), adminPassword);
}

void dropPostgresDatabase(const QString &connectionString)
{
    const auto kv = parse(connectionString);
    const PgTarget t = pgTargetOf(kv);
    RawConnection admin(QStringLiteral("QPSQL"));
    configure(admin, t, QStringLiteral("postgres"));
    admin.open();
    admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(quotedName(t.database)));
}

void copyPostgresDatabase(const QString &connectionString, const QString &templateDatabase)
{
    const PgTarget t = pgTargetOf(parse(connectionString));
    const PgTarget from = pgTargetOf({{QStringLiteral("database"), templateDatabase}}); // its name checked alike
    RawConnection admin(QStringLiteral("QPSQL"));
    configure(admin, t, QStringLiteral("postgres"));
    admin.open();
    admin.exec(QStringLiteral("create database %1 template %2").arg(quotedName(t.database), quotedName(from.database)));
}

} // namespace dbsetup
