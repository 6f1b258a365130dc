// How long a window takes to list 100 000 records of 10 text columns, from
// the database into the grid, against the bare cost of reading them.
//
//   bench_grid_fill [rows]
//
// Builds a temporary SQLite file, then times (1) a forward-only QSqlQuery
// reading every value and (2) opening the set through the data layer and
// filling a grid from it. Prints plain "name: value" lines.

#include "platform/ado.h"
#include "platform/grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

// The table definition, the insert, both selects and the grid mapping all take their width from
// this count, so the two timed readings fetch the same fields, c0 to c9.
constexpr int columns = 10;

// kB of a /proc/self/status line such as "VmHWM:  123456 kB".
long statusKb(const char *key)
{
    // Gives -1 when the file cannot be opened or has no such key; mb() turns that into about
    // -0.001, which prints as -0.0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon is part of the prefix, so a key cannot match a longer one that merely begins with
    // it.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

double mb(long kb) { return kb / 1024.0; }

// Names, addresses and notes as the office keeps them: mostly Chinese, with
// room numbers, phone numbers and Latin letters mixed in.
QString sampleText(std::mt19937 &rng)
{
    static const QString chinese = QStringLiteral(
        "张王李赵刘陈杨黄周吴徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈"
        "花园小区大厦商铺写字楼物业管理费水电燃气停车位维修保洁绿化安全巡逻租赁合同押金收据已交未交东西南北栋单元室");
    static const QString ascii = QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ-#");
    std::uniform_int_distribution<int> length(5, 20);
    // Both ends of a uniform_int_distribution are included, hence the size less one as the last
    // valid index.
    std::uniform_int_distribution<int> pickChinese(0, int(chinese.size()) - 1);
    std::uniform_int_distribution<int> pickAscii(0, int(ascii.size()) - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    const int n = length(rng);
    QString text;
    text.reserve(n);
    // kind draws 0 to 9 and seven of these values pick Chinese, so about 70 % of the characters
    // are Chinese. At 5 to 20 characters a text stays within varchar(40).
    for (int i = 0; i < n; ++i)
        text += kind(rng) < 7 ? chinese[pickChinese(rng)] : ascii[pickAscii(rng)];
    return text;
}

// Leaves out id: SQLite numbers the inserted rows itself, and field 0 of either select is c0.
QString columnList()
{
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QStringLiteral("c%1").arg(c);
    return names.join(u',');
}

bool createDatabase(const QString &path, int rows)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_setup"));
        db.setDatabaseName(path);
        QStringList defs;
        for (int c = 0; c < columns; ++c)
            defs << QStringLiteral("c%1 varchar(40)").arg(c);
        QSqlQuery q(db);
        // Each step runs only if the one before it succeeded. The single transaction spares a
        // commit per row, and the placeholders are nine "?," and a last "?", ten for ten columns.
        ok = db.open() && q.exec(QStringLiteral("create table t (id integer primary key, %1)").arg(defs.join(u',')))
             && db.transaction()
             && q.prepare(QStringLiteral("insert into t (%1) values (%2)")
                              .arg(columnList(), QStringLiteral("?,").repeated(columns - 1) + u'?'));
        // The fixed seed repeats the same texts from run to run, so timings of different runs
        // compare like with like.
        std::mt19937 rng(20240501);
        for (int r = 0; ok && r < rows; ++r) {
            for (int c = 0; c < columns; ++c)
                q.bindValue(c, sampleText(rng));
            ok = q.exec();
        }
        if (!ok)
            std::fprintf(stderr, "creating the database failed: %s\n", qPrintable(q.lastError().text()));
        ok = ok && db.commit();
        db.close();
    }
    // Qt requires that no QSqlDatabase or QSqlQuery still uses a connection when it is removed;
    // the block above has destroyed both by now.
    QSqlDatabase::removeDatabase(QStringLiteral("bench_setup"));
    return ok;
}

// Every value into a local, as the least any reader of the rows must do.
qint64 bareRead(const QString &path, int *rowsRead)
{
    qint64 ms = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_read"));
        db.setDatabaseName(path);
        db.open();
        // Started once the connection is open, so the figure covers preparing and running the
        // query and stepping through its rows.
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q(db);
        // Has to be set before exec(); it lets Qt drop each row after use instead of caching the
        // result.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select %1 from t").arg(columnList()));
        qsizetype characters = 0;
        int rows = 0;
        while (q.next()) {
            for (int c = 0; c < columns; ++c) {
                const QString value = q.value(c).toString();
                characters += value.size();
            }
            ++rows;
        }
        ms = timer.elapsed();
        *rowsRead = rows;
        std::printf("bare read characters: %lld\n", static_cast<long long>(characters));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_read"));
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    if (!dir.isValid() || !createDatabase(path, rows))
        return 1;
    std::printf("rows: %d x %d text columns\n", rows, columns);

    int rowsRead = 0;
    const qint64 bareMs = bareRead(path, &rowsRead);
    std::printf("bare read rows: %d\n", rowsRead);
    std::printf("bare read ms: %lld\n", static_cast<long long>(bareMs));

    platform::Grid grid;
    // One column more than there are fields: field c goes to grid column c + 1, so field 9 lands
    // in column 10 and column 0 receives none.
    grid.setCols(columns + 1);
    grid.resize(800, 600);
    grid.show();
    QVector<int> gridColumnOfField;
    for (int c = 0; c < columns; ++c)
        gridColumnOfField << c + 1;
    // Handles the events pending from show() now, so that they do not count towards the timed
    // fill.
    app.processEvents();
    std::printf("rss before open MB: %.1f\n", mb(statusKb("VmRSS")));

    QElapsedTimer timer;
    timer.start();
    // Declared outside the try block, so both still exist when the memory after the fill is read,
    // and whatever they hold is part of that figure.
    platform::ado::Connection cn;
    platform::ado::Recordset rs;
    qint64 openMs = 0;
    qint64 fillCallMs = 0;
    try {
        cn.Open(QStringLiteral("Driver=SQLite;Database=") + path);
        rs.Open(QStringLiteral("select %1 from t").arg(columnList()), cn);
        openMs = timer.elapsed();
        std::printf("rss before fill MB: %.1f\n", mb(statusKb("VmRSS")));
        grid.fillFromRecordset(rs, gridColumnOfField);
        // With 200 ms at openMs and 500 ms on the clock here, the fill call took 300 ms. If the
        // total then reaches 620 ms, the grid took 420 ms, 120 of them for layout and paint.
        fillCallMs = timer.elapsed() - openMs;
        app.processEvents(); // the grid lays out and paints its first page
    } catch (const platform::ado::Error &e) {
        std::fprintf(stderr, "data layer: %s\n", qPrintable(e.description()));
        return 1;
    }
    const qint64 totalMs = timer.elapsed();

    std::printf("grid rows: %d\n", grid.RowCount() - 1);
    std::printf("open recordset ms: %lld\n", static_cast<long long>(openMs));
    std::printf("fill grid ms: %lld (fillFromRecordset %lld, first layout and paint %lld)\n",
                static_cast<long long>(totalMs - openMs), static_cast<long long>(fillCallMs),
                static_cast<long long>(totalMs - openMs - fillCallMs));
    std::printf("open + fill ms: %lld\n", static_cast<long long>(totalMs));
    std::printf("ratio to bare read: %.2f\n", bareMs > 0 ? double(totalMs) / double(bareMs) : 0.0);
    std::printf("rss after fill MB: %.1f\n", mb(statusKb("VmRSS")));
    // The high-water mark belongs to the whole process, so creating the database and the bare read
    // count towards it too.
    std::printf("peak memory (VmHWM) MB: %.1f\n", mb(statusKb("VmHWM")));
    // RowCount() includes one heading row: 100000 records make 100001. Any other count ends the
    // program with 1, after the figures are printed.
    return grid.RowCount() - 1 == rows ? 0 : 1;
}
