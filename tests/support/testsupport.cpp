#include "support/testsupport.h"

#include "database/dbsetup.h"
#include "platform/ado.h"
#include "platform/program.h"
#include "shell/helpers/module1.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

namespace testsupport {

QString driver()
{
    const QString d = qEnvironmentVariable("PELORA_TEST_DRIVER").toLower();
    return d.isEmpty() ? QStringLiteral("sqlite") : d;
}

bool isPostgres()
{
    return driver() == u"postgres";
}

TestDatabase::TestDatabase(const QString &adminPassword)
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary folder");
    if (isPostgres()) {
        const QString port = qEnvironmentVariable("PELORA_TEST_PGPORT");
        if (port.isEmpty())
            qFatal("PELORA_TEST_PGPORT is not set: run the tests through scripts/test.sh, which starts the test server");
        const QString host = qEnvironmentVariable("PELORA_TEST_PGHOST", QStringLiteral("127.0.0.1"));
        static QAtomicInt n;
        m_pgDatabase = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(n.fetchAndAddOrdered(1));
        m_connectionString = QStringLiteral("Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;Uid=pelora")
                                 .arg(host, port, m_pgDatabase);
    } else {
        m_connectionString = QStringLiteral("Driver=SQLite;Database=%1").arg(m_dir.filePath(QStringLiteral("pelora.db")));
    }
    try {
        createFromTemplate(adminPassword);
    } catch (const dbsetup::SetupError &e) {
        qFatal("cannot create the test database: %s", qPrintable(e.message()));
    }
    platform::setProgramFolder(m_dir.path());
}

namespace {

// One database per administrator password is built from the schema in a
// test run; every further one is a copy of it.
struct Templates {
    QTemporaryDir dir;
    QHash<QString, QString> byPassword; // password -> SQLite file or PostgreSQL database
    QString pgConnectionBase;
    ~Templates() { dropAll(); }
    void dropAll()
    {
        for (const QString &name : std::as_const(byPassword)) {
            if (!pgConnectionBase.isEmpty()) {
                try {
                    dbsetup::dropPostgresDatabase(pgConnectionBase + name);
                } catch (const dbsetup::SetupError &) {
                }
            }
        }
        byPassword.clear();
    }
};

Templates &templates()
{
    static Templates *t = [] {
        auto *created = new Templates;
        // Dropped while the database drivers are still loaded.
        qAddPostRoutine([] { templates().dropAll(); });
        return created;
    }();
    return *t;
}

} // namespace

void TestDatabase::createFromTemplate(const QString &adminPassword)
{
    Templates &t = templates();
    if (!m_pgDatabase.isEmpty()) {
        const QString base = m_connectionString.left(m_connectionString.indexOf(QStringLiteral("Database=")))
                             + QStringLiteral("Uid=pelora;Database=");
        t.pgConnectionBase = base;
        QString name = t.byPassword.value(adminPassword);
        if (name.isEmpty()) {
            name = QStringLiteral("tpl_%1_%2").arg(QCoreApplication::applicationPid()).arg(t.byPassword.size());
            dbsetup::createDatabase(base + name, adminPassword);
            t.byPassword.insert(adminPassword, name);
        }
        dbsetup::copyPostgresDatabase(m_connectionString, name);
        return;
    }
    QString file = t.byPassword.value(adminPassword);
    if (file.isEmpty()) {
        file = t.dir.filePath(QStringLiteral("template-%1.db").arg(t.byPassword.size()));
        dbsetup::createDatabase(QStringLiteral("Driver=SQLite;Database=") + file, adminPassword);
        t.byPassword.insert(adminPassword, file);
    }
    const QString target = m_dir.filePath(QStringLiteral("pelora.db"));
    if (!QFile::copy(file, target))
        throw dbsetup::SetupError(QStringLiteral("cannot copy %1").arg(file));
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TestDatabase::~TestDatabase()
{
    m_side.reset();
    pelora::cnMain().Close();
    platform::setProgramFolder(QString());
    if (!m_pgDatabase.isEmpty()) {
        try {
            dbsetup::dropPostgresDatabase(m_connectionString);
        } catch (const dbsetup::SetupError &e) {
            qWarning("cannot drop %s: %s", qPrintable(m_pgDatabase), qPrintable(e.message()));
        }
    }
}

void TestDatabase::writeConnectIni(const QByteArray &content) const
{
    QFile f(QDir(m_dir.path()).filePath(QStringLiteral("connect.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write connect.ini");
    f.write(content);
    platform::setProgramFolder(m_dir.path());
}

void TestDatabase::writeConnectIni() const
{
    writeConnectIni(m_connectionString.toUtf8() + "\n");
}

void TestDatabase::openMain() const
{
    pelora::cnMain().Close();
    pelora::cnMain().Open(m_connectionString);
}

platform::ado::Connection &TestDatabase::side() const
{
    // One connection of the test's own for the whole test: a new server
    // connection per statement costs more than the statement.
    if (!m_side) {
        m_side = std::make_unique<platform::ado::Connection>();
        m_side->Open(m_connectionString);
    }
    return *m_side;
}

void TestDatabase::exec(const QString &sql, const QVariantList &params) const
{
    side().Execute(sql, params);
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &params) const
{
    platform::ado::Recordset rs;
    rs.Open(sql, side(), platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, params);
    if (rs.isEOF())
        return QVariant();
    return rs.Fields(0).Value();
}

MsgBoxRecorder::MsgBoxRecorder()
{
    platform::setMsgBoxHook([this](const platform::MsgBoxCall &call) {
        calls.append(call);
        if (!m_answers.empty()) {
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        switch (call.buttons()) {
        case platform::vbOKCancel: return int(platform::vbOK);
        case platform::vbYesNo:
        case platform::vbYesNoCancel: return int(platform::vbYes);
        case platform::vbRetryCancel: return int(platform::vbRetry);
        case platform::vbAbortRetryIgnore: return int(platform::vbAbort);
        default: return int(platform::vbOK);
        }
    });
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    platform::setMsgBoxHook({});
}

QStringList MsgBoxRecorder::texts() const
{
    QStringList out;
    for (const auto &c : calls)
        out << c.text;
    return out;
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

ProgramRecorder::ProgramRecorder()
{
    platform::setEndProgramHook([this](int) { ++ends; });
    platform::setBeepHook([this] { ++beeps; });
}

ProgramRecorder::~ProgramRecorder()
{
    platform::setEndProgramHook({});
    platform::setBeepHook({});
}

} // namespace testsupport
