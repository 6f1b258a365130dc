// How long a large attached document takes to store and to read back, and
// how much memory each direction takes, on SQLite and on PostgreSQL: the
// archive's own path (the working copy read piece by piece while the
// record and its document are written in one transaction, for a new record
// and for an edit over a stored one; the document read from its record and
// written into a working copy) against the bare cost of copying the same
// file on disk, and the bare insert and select of the same bytes whole
// through the database driver.
//
//   bench_documents [megabytes]                      (default 50)
//
// SQLite runs in a temporary folder. PostgreSQL runs when PELORA_BENCH_PGHOST
// and PELORA_BENCH_PGPORT name a server (user PELORA_BENCH_PGUSER, default
// "pelora"); a database of its own is created there and dropped afterwards.
// Prints plain "name: value" lines; ends with a failure when a document
// does not come back byte for byte, when the archive's path takes more
// than its time budget (twice the driver's bare insert or select of the
// same bytes plus the bare file copy; the budget follows the machine, so
// the archive is held to what the driver and the disk can give, not to a
// number of seconds), or when a direction of it grows the process by more
// than a few of the pieces the document moves in (the peak resident memory,
// on Linux; a bound that does not grow with the document, since neither
// direction ever holds the document whole).
#include "benchsupport.h"
#include "database/dbsetup.h"
#include "documents/documentstore.h"
#include "documents/documentview.h"
#include "platform/ado.h"
#include "platform/documentframe.h"
#include "platform/msgbox.h"
#include "shell/helpers/module1.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using bench::fail;

QByteArray document(qsizetype size)
{
    QByteArray b(size, '\0');
    char *p = b.data();
    for (qsizetype i = 0; i < size; ++i)
        p[i] = char((i * 131 + i / 251) & 0xFF);
    return b;
}

void line(const char *name, qint64 value, const char *unit)
{
    std::printf("%s: %lld %s\n", name, static_cast<long long>(value), unit);
    std::fflush(stdout);
}

// The process's resident memory now and at its peak since the last reset,
// in bytes, from the kernel's account of it; -1 where there is none.
qint64 statusBytes(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // The kernel's files tell no size: read to their end.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &l : lines)
        if (l.startsWith(key))
            return l.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// What a step adds to the process's memory at its peak, in bytes; -1 where
// the kernel cannot tell.
qint64 peakGrowth(const std::function<void()> &step)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const bool resettable = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const qint64 before = statusBytes("VmRSS:");
    step();
    const qint64 peak = statusBytes("VmHWM:");
    return resettable && before >= 0 && peak >= 0 ? qMax<qint64>(0, peak - before) : -1;
}

qint64 documentSize = 0;

// What a direction of the archive may add to the process at its peak,
// whatever the document's size: a few pieces of a megabyte, with the
// copies the database drivers make of one on its way.
constexpr qint64 kAllowedGrowth = 16 * 1024 * 1024;

// The peak against the document's size, and for the archive's own path
// against kAllowedGrowth.
void reportPeak(const QByteArray &label, const char *what, qint64 grown, bool held)
{
    if (grown < 0) {
        std::printf("%s %s peak memory: not measured here\n", label.constData(), what);
        return;
    }
    std::printf("%s %s peak memory: %lld MB over the start, %.2f times the document (%lld MB in all)\n",
                label.constData(), what, static_cast<long long>(grown / (1024 * 1024)),
                double(grown) / double(documentSize), static_cast<long long>(statusBytes("VmHWM:") / (1024 * 1024)));
    std::fflush(stdout);
    if (held && grown > kAllowedGrowth)
        fail(QStringLiteral("%1 %2 took %3 MB of memory, over the %4 MB of a few pieces")
                 .arg(QString::fromUtf8(label), QString::fromUtf8(what))
                 .arg(grown / (1024 * 1024))
                 .arg(kAllowedGrowth / (1024 * 1024)));
}

// The bare file copy of the same document, measured once.
qint64 fileCopyMs = 0;

void withinBudget(const QByteArray &label, const char *what, qint64 took, qint64 bare)
{
    const qint64 budget = 2 * (bare + fileCopyMs);
    std::printf("%s %s budget: %lld ms\n", label.constData(), what, static_cast<long long>(budget));
    if (took > budget)
        fail(QStringLiteral("%1 %2 took %3 ms, over its budget of %4 ms")
                 .arg(QString::fromUtf8(label), QString::fromUtf8(what))
                 .arg(took)
                 .arg(budget));
}

void run(const QString &kind, const QString &connectionString, const QString &source, const QTemporaryDir &dir,
         const QByteArray &hash)
{
    dbsetup::createDatabase(connectionString, QStringLiteral("bench"), dir.path());
    pelora::cnMain().Open(connectionString);
    const QByteArray label = kind.toUtf8();

    QElapsedTimer t;
    // The working copy opened as the archive's save opens it, to be read
    // while the record is written.
    const auto workingCopy = [&] {
        std::unique_ptr<pelora::DocumentSource> doc;
        if (pelora::DB_SavePic(source, doc) != 1 || !doc)
            fail(QStringLiteral("the working copy was not opened"));
        return doc;
    };
    qint64 storeMs = 0;
    const qint64 storeGrown = peakGrowth([&] {
        t.start();
        const std::unique_ptr<pelora::DocumentSource> doc = workingCopy();
        pelora::DocumentStore::Record record;
        record.columns = QStringList{"id", "wdbh", "wdlx", "wjzt", "sxrq", "wjm", "bz"};
        record.values = QVariantList{1, QStringLiteral("B-1"), QStringLiteral("通知"), QStringLiteral("大文档"),
                                     QStringLiteral("2026-12-17"), QStringLiteral("big.doc"), QString("")};
        pelora::DocumentStore().insert(record, doc.get());
        storeMs = t.elapsed();
    });
    line(QByteArray(label + " store (read file, insert record with document)").constData(), storeMs, "ms");
    reportPeak(label, "store", storeGrown, true);

    const QString copy = dir.filePath(QStringLiteral("temp-") + kind + QStringLiteral(".doc"));
    std::optional<pelora::DocumentRead> stored;
    const auto readBack = [&](const char *what) {
        qint64 readMs = 0;
        const qint64 readGrown = peakGrowth([&] {
            t.restart();
            stored = pelora::DB_GetPic(pelora::cnMain(), QStringLiteral("wd_wd"), 1, copy);
            if (!stored || stored->size != documentSize)
                fail(QStringLiteral("no document came back"));
            readMs = t.elapsed();
        });
        line(QByteArray(label + " " + what + " (select document, write working copy)").constData(), readMs, "ms");
        reportPeak(label, what, readGrown, true);
        QFile f(copy);
        if (!f.open(QIODevice::ReadOnly))
            fail(f.errorString());
        QCryptographicHash sha(QCryptographicHash::Sha256);
        sha.addData(&f);
        if (sha.result() != hash)
            fail(kind + QStringLiteral(": the document did not come back byte for byte"));
        std::printf("%s %s: byte for byte\n", label.constData(), what);
        return readMs;
    };
    const qint64 readMs = readBack("read back");

    // An edit's save: the record's columns and its document written over
    // the stored ones, after the check that the document is still the one
    // this desk read.
    qint64 replaceMs = 0;
    const qint64 replaceGrown = peakGrowth([&] {
        t.restart();
        const std::unique_ptr<pelora::DocumentSource> doc = workingCopy();
        pelora::DocumentStore::Record record;
        record.columns = QStringList{"wdbh"};
        record.values = QVariantList{QStringLiteral("B-2")};
        record.shown = {{QStringLiteral("wdbh"), QStringLiteral("B-1")}};
        if (!pelora::DocumentStore().update(1, record, doc.get(), stored->shown))
            fail(kind + QStringLiteral(": the edit's save was refused"));
        replaceMs = t.elapsed();
    });
    line(QByteArray(label + " store over (read file, update record and document)").constData(), replaceMs, "ms");
    reportPeak(label, "store over", replaceGrown, true);
    readBack("read back after store over");

    // The driver's own floor: the same bytes bound whole into a bare insert
    // and selected back whole, nothing else around them.
    {
        qint64 bareInsertMs = 0;
        const qint64 insertGrown = peakGrowth([&] {
            const QByteArray bytes = platform::readDocumentFile(source);
            QSqlQuery q(pelora::cnMain().database());
            t.restart();
            q.prepare(QStringLiteral("insert into wd_wd (id, nr) values (2, ?)"));
            q.addBindValue(bytes);
            if (!q.exec())
                fail(q.lastError().text());
            bareInsertMs = t.elapsed();
        });
        line(QByteArray(label + " bare insert of the bytes").constData(), bareInsertMs, "ms");
        reportPeak(label, "bare insert", insertGrown, false);
        qint64 bareSelectMs = 0;
        const qint64 selectGrown = peakGrowth([&] {
            QSqlQuery q(pelora::cnMain().database());
            t.restart();
            if (!q.exec(QStringLiteral("select nr from wd_wd where id=2")) || !q.next())
                fail(q.lastError().text());
            const qsizetype size = q.value(0).toByteArray().size();
            bareSelectMs = t.elapsed();
            if (size != documentSize)
                fail(kind + QStringLiteral(": the bare select gave another size"));
        });
        line(QByteArray(label + " bare select of the bytes").constData(), bareSelectMs, "ms");
        reportPeak(label, "bare select", selectGrown, false);
        withinBudget(label, "store", storeMs, bareInsertMs);
        withinBudget(label, "store over", replaceMs, bareInsertMs);
        withinBudget(label, "read back", readMs, bareSelectMs);
    }
    pelora::cnMain().Close();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    if (megabytes <= 0)
        fail(QStringLiteral("usage: bench_documents [megabytes]"));
    // A failure shows as a message box: printed, never waited on.
    platform::setMsgBoxHook([](const platform::MsgBoxCall &c) {
        std::fprintf(stderr, "message: %s\n", c.text.toUtf8().constData());
        return int(platform::vbOK);
    });

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(dir.errorString());
    const QString source = dir.filePath(QStringLiteral("big.doc"));
    QByteArray hash;
    {
        // Gone before anything is measured: the process holds no copy of
        // the document of its own.
        const QByteArray bytes = document(megabytes * 1024 * 1024);
        hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        platform::writeDocumentFile(source, bytes);
        documentSize = bytes.size();
    }
    line("document size", documentSize, "bytes");

    // The floor: the same file read and written on disk.
    QElapsedTimer t;
    t.start();
    platform::writeDocumentFile(dir.filePath(QStringLiteral("copy.doc")), platform::readDocumentFile(source));
    fileCopyMs = t.elapsed();
    line("bare file copy (read, write, rename)", fileCopyMs, "ms");

    try {
        run(QStringLiteral("sqlite"), QStringLiteral("Driver=SQLite;Database=") + dir.filePath(QStringLiteral("bench.db")),
            source, dir, hash);
        const QByteArray host = qgetenv("PELORA_BENCH_PGHOST");
        const QByteArray port = qgetenv("PELORA_BENCH_PGPORT");
        if (!host.isEmpty() && !port.isEmpty()) {
            const QByteArray user = qEnvironmentVariable("PELORA_BENCH_PGUSER", QStringLiteral("pelora")).toUtf8();
            const QString cs = QStringLiteral("Driver=PostgreSQL;Server=%1;Port=%2;Database=bench_documents_%3;Uid=%4")
                                   .arg(QString::fromUtf8(host), QString::fromUtf8(port))
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QString::fromUtf8(user));
            try {
                run(QStringLiteral("postgres"), cs, source, dir, hash);
            } catch (...) {
                pelora::cnMain().Close();
                dbsetup::dropPostgresDatabase(cs);
                throw;
            }
            dbsetup::dropPostgresDatabase(cs);
        } else {
            std::printf("postgres: skipped (PELORA_BENCH_PGHOST and PELORA_BENCH_PGPORT not set)\n");
        }
    } catch (const dbsetup::SetupError &e) {
        fail(e.message());
    } catch (const platform::ado::Error &e) {
        fail(e.description() + QStringLiteral(" ") + e.detail());
    } catch (const platform::DocumentError &e) {
        fail(e.description());
    }
    return 0;
}
