#include "documents/documentstore.h"
#include "shell/helpers/module1.h"
#include "support/testsupport.h"

#include "platform/ado.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace pelora;
using testsupport::TestDatabase;

namespace {

// Every byte value in a pattern that does not repeat at any power of two.
QByteArray bytes(int size, int seed = 0)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + i / 251 + seed) & 0xFF);
    return b;
}

DocumentStore::Record record(int id, const QString &number)
{
    DocumentStore::Record r;
    r.columns = QStringList{"id", "wdbh", "wdlx", "wjzt", "sxrq", "wjm"};
    r.values = QVariantList{id, number, QStringLiteral("通知"), QStringLiteral("主题"), QStringLiteral("2026-12-01"),
                            QStringLiteral("a.doc")};
    return r;
}

DocumentStore::Record changes(const QString &number, const QString &shownNumber)
{
    DocumentStore::Record r;
    r.columns = QStringList{"wdbh"};
    r.values = QVariantList{number};
    r.shown = {{QStringLiteral("wdbh"), shownNumber}};
    return r;
}

// A document read through the store's own file reader, counting how it
// is read.
class CountedFile final : public DocumentSource {
public:
    explicit CountedFile(const QString &path) : m_file(path) {}
    qint64 size() const override { return m_file.size(); }
    void rewind() override
    {
        m_file.rewind();
        m_readsSinceStart = 0;
    }
    void read(char *to, qint64 n) override
    {
        ++reads;
        largest = qMax(largest, n);
        m_file.read(to, n);
        if (++m_readsSinceStart == 1 && afterFirstPiece)
            afterFirstPiece();
    }
    int reads = 0;
    qint64 largest = 0;
    // Runs once the first piece of each read from the start is read: another
    // program writing the file while it is being stored.
    std::function<void()> afterFirstPiece;

private:
    DocumentFile m_file;
    int m_readsSinceStart = 0;
};

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

} // namespace

class TstDocumentStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("empty, then small") << QByteArray("", 0) << QByteArray("{\\rtf1 x}");
        QTest::newRow("small, then empty") << bytes(16385) << QByteArray("", 0);
        QTest::newRow("several megabytes, then shorter") << bytes(6 * 1024 * 1024 + 7) << bytes(102401, 3);
        QTest::newRow("short, then several megabytes") << bytes(1) << bytes(4 * 1024 * 1024, 9);
        QTest::newRow("whole megabytes, then one byte more") << bytes(2 * 1024 * 1024) << bytes(1024 * 1024 + 1, 5);
    }
    // What goes in comes back byte for byte, and a replaced document leaves
    // nothing of the old one before or after the new one.
    void roundTrip()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        TestDatabase db;
        db.openMain();
        DocumentStore store;
        store.insert(record(1, QStringLiteral("W-1")), first);
        std::optional<QByteArray> read = readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 1);
        QVERIFY(read);
        QCOMPARE(read->size(), first.size());
        QVERIFY(*read == first);
        QVERIFY(store.update(1, changes(QStringLiteral("W-2"), QStringLiteral("W-1")), second));
        read = readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 1);
        QVERIFY(read);
        QCOMPARE(read->size(), second.size());
        QVERIFY(*read == second);
        QCOMPARE(db.scalar(QStringLiteral("select wdbh from wd_wd where id=1")).toString(), QStringLiteral("W-2"));
        // Read in pieces: in order, none of them the whole of a large
        // document, with its size and fingerprint.
        QByteArray joined("", 0);
        qsizetype largest = 0;
        const std::optional<DocumentRead> pieces =
            readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 1, [&](QByteArrayView piece) {
                QVERIFY(!piece.isEmpty());
                largest = qMax(largest, piece.size());
                joined.append(piece);
            });
        QVERIFY(pieces);
        QVERIFY(joined == second);
        QCOMPARE(pieces->size, qint64(second.size()));
        QVERIFY(pieces->shown.sha256 == ShownDocument::of(second).sha256);
        QVERIFY(largest <= 1024 * 1024);
        // Nothing the store gathered a document in outlives it.
        if (testsupport::isPostgres())
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from pg_largeobject_metadata")).toInt(), 0);
    }

    // A document of several pieces goes from its file into the record
    // while the file is read, a piece at a time, and comes back byte for
    // byte. A file that fails while it is being stored (it ends early, goes
    // on past the size it had when opened, or is written over in place at
    // its own size while it is read) leaves the record as it was: its
    // columns, its document, and nothing staged on the way.
    void storedFromTheFileInPieces()
    {
        TestDatabase db;
        db.openMain();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("temp.doc"));
        DocumentStore store;
        const auto stored = [] { return readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 1).value_or("none"); };

        const QByteArray first = bytes(3 * 1024 * 1024 + 17, 1);
        writeFile(path, first);
        CountedFile added(path);
        store.insert(record(1, QStringLiteral("W-1")), &added);
        QVERIFY(stored() == first);
        // Several pieces, none of them the whole document.
        QVERIFY(added.reads >= 4);
        QVERIFY(added.largest <= 1024 * 1024);

        const QByteArray second = bytes(2 * 1024 * 1024 + 5, 2);
        writeFile(path, second);
        CountedFile replaced(path);
        const ShownDocument shown = ShownDocument::of(first);
        QVERIFY(store.update(1, changes(QStringLiteral("W-2"), QStringLiteral("W-1")), &replaced, shown));
        QVERIFY(stored() == second);
        QVERIFY(replaced.reads >= 3);
        QVERIFY(replaced.largest <= 1024 * 1024);
        QCOMPARE(db.scalar(QStringLiteral("select wdbh from wd_wd where id=1")).toString(), QStringLiteral("W-2"));

        enum class Change { Shrinks, Grows, WrittenOver };
        for (const Change change : {Change::Shrinks, Change::Grows, Change::WrittenOver}) {
            const bool shrinks = change == Change::Shrinks;
            const qint64 size = 4 * 1024 * 1024;
            writeFile(path, bytes(size, 3));
            CountedFile failing(path);
            int seed = 3;
            if (change == Change::WrittenOver) {
                // Each read from the start takes its first piece from one
                // state of the file and the others from the next.
                failing.afterFirstPiece = [&] {
                    QFile f(path);
                    QVERIFY(f.open(QIODevice::ReadWrite));
                    QCOMPARE(f.write(bytes(size, ++seed)), size);
                };
            } else {
                // Changed on the disk after it was opened for the save.
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(shrinks ? f.resize(2 * 1024 * 1024 + 100) : f.seek(f.size()) && f.write("more") == 4);
            }
            QVERIFY_THROWS_EXCEPTION(platform::DocumentError,
                                     store.update(1, changes(QStringLiteral("W-3"), QStringLiteral("W-2")), &failing,
                                                  ShownDocument::of(second)));
            // It failed midway, pieces having gone before it: where the
            // file ends early, or at its last piece.
            QVERIFY(failing.reads > 1);
            if (shrinks)
                QVERIFY(failing.reads < size / failing.largest);
            else
                QCOMPARE(failing.reads, size / failing.largest);
            QVERIFY(stored() == second);
            QCOMPARE(db.scalar(QStringLiteral("select wdbh from wd_wd where id=1")).toString(), QStringLiteral("W-2"));
            QVERIFY_THROWS_EXCEPTION(platform::DocumentError, store.insert(record(2, QStringLiteral("W-4")), &failing));
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from wd_wd")).toInt(), 1);
            if (testsupport::isPostgres())
                QCOMPARE(db.scalar(QStringLiteral("select count(*) from pg_largeobject_metadata")).toInt(), 0);
        }
        // The connection is fit for the next save.
        writeFile(path, first);
        CountedFile again(path);
        QVERIFY(store.update(1, changes(QStringLiteral("W-5"), QStringLiteral("W-2")), &again, ShownDocument::of(second)));
        QVERIFY(stored() == first);
    }

    // Without a document a new record has none and an update keeps its own.
    void withoutDocument()
    {
        TestDatabase db;
        db.openMain();
        DocumentStore store;
        store.insert(record(1, QStringLiteral("W-1")), std::nullopt);
        QVERIFY(!readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 1));
        QVERIFY(db.scalar(QStringLiteral("select nr from wd_wd where id=1")).isNull());
        store.insert(record(2, QStringLiteral("W-2")), QByteArray("kept"));
        QVERIFY(store.update(2, changes(QStringLiteral("W-3"), QStringLiteral("W-2")), std::nullopt));
        QCOMPARE(readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 2).value_or("none"), QByteArray("kept"));
        QVERIFY(!readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 99));
    }

    // A document made from the one a desk read is stored only while that
    // one is still there: another desk's document stored meanwhile is not
    // stored over, and nothing of the save is written then.
    void documentStoredMeanwhile_data()
    {
        QTest::addColumn<QVariant>("read");  // what this desk read (Null: none)
        QTest::addColumn<QVariant>("now");   // what is stored at the save
        QTest::addColumn<bool>("written");
        const QVariant none(QMetaType::fromType<QByteArray>());
        QTest::newRow("unchanged") << QVariant(bytes(70000)) << QVariant(bytes(70000)) << true;
        QTest::newRow("unchanged, none") << none << none << true;
        QTest::newRow("unchanged, empty") << QVariant(QByteArray("", 0)) << QVariant(QByteArray("", 0)) << true;
        QTest::newRow("replaced") << QVariant(bytes(70000)) << QVariant(bytes(70000, 1)) << false;
        QTest::newRow("added meanwhile") << none << QVariant(QByteArray("theirs")) << false;
        QTest::newRow("removed meanwhile") << QVariant(QByteArray("mine")) << none << false;
    }
    void documentStoredMeanwhile()
    {
        QFETCH(QVariant, read);
        QFETCH(QVariant, now);
        QFETCH(bool, written);
        TestDatabase db;
        db.openMain();
        DocumentStore store;
        store.insert(record(1, QStringLiteral("W-1")), std::nullopt);
        db.exec(QStringLiteral("update wd_wd set nr=? where id=1"), {read});
        const ShownDocument shown = ShownDocument::of(readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 1));
        db.exec(QStringLiteral("update wd_wd set nr=? where id=1"), {now});
        QCOMPARE(store.update(1, changes(QStringLiteral("W-2"), QStringLiteral("W-1")), QByteArray("edited"), shown),
                 written);
        QCOMPARE(db.scalar(QStringLiteral("select wdbh from wd_wd where id=1")).toString(),
                 written ? QStringLiteral("W-2") : QStringLiteral("W-1"));
        QCOMPARE(readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 1).value_or("none"),
                 written ? QByteArray("edited") : now.isNull() ? QByteArray("none") : now.toByteArray());
        // Gone meanwhile: refused as well.
        db.exec(QStringLiteral("delete from wd_wd where id=1"));
        QVERIFY(!store.update(1, changes(QStringLiteral("W-3"), QStringLiteral("W-2")), QByteArray("x"), shown));
    }

    // Two desks add records with documents at the same moment: every record
    // lands under an id of its own, each holding its own document whole.
    void simultaneousAddsWithDocuments()
    {
        // Some of them in several pieces.
        const auto size = [](int round) { return round % 5 == 0 ? 1024 * 1024 + 1 + round : 20000 + round; };
        TestDatabase db;
        const QStringList failures = db.atOnce(2, 20, [&](platform::ado::Connection &cn, int desk, int round) {
            const QString number = QStringLiteral("D%1-%2").arg(desk).arg(round);
            insertWithNewId(cn, QStringLiteral("wd_wd"), QStringLiteral("id"), [&](qint16 id) {
                DocumentStore(cn).insert(record(id, number), bytes(size(round), desk * 100 + round));
            });
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(db.scalar(QStringLiteral("select count(distinct id) from wd_wd")).toInt(), 40);
        db.openMain();
        for (int desk = 1; desk <= 2; ++desk)
            for (int round = 0; round < 20; ++round) {
                const int id = db.scalar(QStringLiteral("select id from wd_wd where wdbh=?"),
                                         {QStringLiteral("D%1-%2").arg(desk).arg(round)})
                                   .toInt();
                QVERIFY(readStoredDocument(cnMain(), QStringLiteral("wd_wd"), id).value_or("none")
                        == bytes(size(round), desk * 100 + round));
            }
    }

    // The record and its document land together or not at all.
    void nothingStoredHalf()
    {
        TestDatabase db;
        db.openMain();
        DocumentStore store;
        store.insert(record(1, QStringLiteral("W-1")), QByteArray("old"));
        // Another desk changed the record since it was shown.
        db.exec(QStringLiteral("update wd_wd set wdbh='other' where id=1"));
        QVERIFY(!store.update(1, changes(QStringLiteral("W-2"), QStringLiteral("W-1")), QByteArray("new")));
        QCOMPARE(readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 1).value_or("none"), QByteArray("old"));
        QCOMPARE(db.scalar(QStringLiteral("select wdbh from wd_wd where id=1")).toString(), QStringLiteral("other"));
        // The database refuses the record: its document is not left behind.
        db.refuse(QStringLiteral("insert"), QStringLiteral("wd_wd"), QStringLiteral("new.id=2"), QStringLiteral("refused"));
        QVERIFY_THROWS_EXCEPTION(platform::ado::Error, store.insert(record(2, QStringLiteral("W-3")), QByteArray("doc")));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from wd_wd")).toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(platform::ado::Error, store.insert(record(2, QStringLiteral("W-3")), bytes(3 * 1024 * 1024)));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from wd_wd")).toInt(), 1);
        if (testsupport::isPostgres())
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from pg_largeobject_metadata")).toInt(), 0);
        // A taken id fails whole as well.
        QVERIFY_THROWS_EXCEPTION(platform::ado::Error, store.insert(record(1, QStringLiteral("W-4")), QByteArray("doc")));
        QVERIFY_THROWS_EXCEPTION(platform::ado::Error, store.insert(record(1, QStringLiteral("W-4")), bytes(1024 * 1024 + 3)));
        QCOMPARE(readStoredDocument(cnMain(), QStringLiteral("wd_wd"), 1).value_or("none"), QByteArray("old"));
    }
};

QTEST_MAIN(TstDocumentStore)
#include "tst_documentstore.moc"
