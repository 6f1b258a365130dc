// The service store writes a renovation acceptance and its fee lines
// together, on a connection of its own or the program's, without any window.

#include "service/servicestore.h"
#include "support/testsupport.h"

#include "platform/ado.h"
#include "platform/decimal.h"

#include <QTest>

#include <stdexcept>

using namespace pelora;
using platform::ado::Connection;
using platform::ado::Error;
using testsupport::TestDatabase;

namespace {

// Two applications; application 1 has acceptance 1 with two fee lines.
void standardData(const TestDatabase &db)
{
    // The ids are fixed because the tests address the rows by them and count on from here: one
    // acceptance in kf_ys, two lines in kf_sf.
    db.exec(QStringLiteral("insert into kf_zx (id,sqbh,fhid,khid,xm) values (1,'ZX-000001',1,1,'吊顶'),(2,'ZX-000002',1,1,'刷墙')"));
    db.exec(QStringLiteral("insert into kf_ys (id,yssj,xzid,ysxm,ysjg,bz) values (1,'2024-03-01',1,'吊顶','合格','')"));
    db.exec(QStringLiteral("insert into kf_sf (id,xzid,fymc,je) values (1,1,'押金',500),(2,1,'垃圾清运',80.5)"));
}

// An id of 0 leaves the id column out: update takes the id as its own argument, while insert needs
// it among the columns.
ServiceStore::Acceptance acceptance(int id, int application, const QString &item)
{
    // Columns and values are matched by position, so a column added to one list needs its value at
    // the same place in the other.
    ServiceStore::Acceptance a{{"yssj", "xzid", "ysxm", "ysjg", "bz"},
                               {QStringLiteral("2024-04-02"), application, item, QStringLiteral("通过"), QString("")},
                               {}};
    if (id != 0) {
        // Both lists grow at the front, which keeps the pairs aligned: with id 2, "id" meets 2 and
        // "yssj" still meets the date.
        a.columns.prepend(QStringLiteral("id"));
        a.values.prepend(id);
    }
    return a;
}

// The lines of an acceptance as "number:name=amount", in line order.
QStringList lines(const TestDatabase &db, int id)
{
    // Reads through a connection of its own, so the result does not come from the connection the
    // store wrote on.
    Connection cn;
    cn.Open(db.connectionString());
    platform::ado::Recordset rs;
    rs.Open(QStringLiteral("select id, fymc, je, bz from kf_sf where xzid=? order by id"), cn,
            platform::ado::adOpenKeyset, platform::ado::adLockReadOnly, -1, {id});
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        // Going through Decimal gives the amount one text form to compare; a value that is no
        // number shows as nothing after the equals sign.
        const auto amount = platform::Decimal::fromVariant(rs.cell(r, 2));
        // A filled bz adds "!fifth" to the entry, so an expectation such as "1:押金=300" also checks
        // that bz is null.
        out << rs.cell(r, 0).toString() + u':' + rs.cell(r, 1).toString() + u'=' + (amount ? amount->toString() : QString())
                   + (rs.cell(r, 3).isNull() ? QString() : QStringLiteral("!fifth"));
    }
    return out;
}

// The table name is joined in as text because a placeholder can stand for a value but not for a
// name.
int count(const TestDatabase &db, const QString &table)
{
    return db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace

class TstServiceStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new acceptance lands with its lines numbered from 1 in their order,
    // the fifth column left empty; on the program's connection as on a
    // given one.
    void insertsAnAcceptanceWithItsLines_data()
    {
        QTest::addColumn<bool>("programConnection");
        QTest::newRow("program's connection") << true;
        QTest::newRow("given connection") << false;
    }
    void insertsAnAcceptanceWithItsLines()
    {
        QFETCH(bool, programConnection);
        TestDatabase db;
        standardData(db);
        // Declared before the store, so it is destroyed after it. With the program's connection it
        // is never opened.
        Connection own;
        if (programConnection)
            db.openMain();
        else
            own.Open(db.connectionString());
        ServiceStore store = programConnection ? ServiceStore() : ServiceStore(own);
        // The blanks around 8.05 are deliberate: the amount must be stored and read back without
        // them.
        store.insert(acceptance(2, 2, QStringLiteral("刷墙")),
                     {{QStringLiteral("押金"), QStringLiteral("300")}, {QStringLiteral("电费"), QStringLiteral("12.5")},
                      {QStringLiteral("水费"), QStringLiteral(" 8.05 ")}});
        QCOMPARE(db.scalar(QStringLiteral("select xzid from kf_ys where id=2")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("select ysxm from kf_ys where id=2")).toString(), QStringLiteral("刷墙"));
        QCOMPARE(lines(db, 2), (QStringList{"1:押金=300", "2:电费=12.5", "3:水费=8.05"}));
        // Acceptance 1 also has lines numbered 1 and 2, so this shows that the new numbers did not
        // touch them.
        QCOMPARE(lines(db, 1), (QStringList{"1:押金=500", "2:垃圾清运=80.5"}));
        // An acceptance without lines stores none.
        db.exec(QStringLiteral("insert into kf_zx (id,sqbh,fhid,khid,xm) values (3,'ZX-000003',1,1,'地面')"));
        store.insert(acceptance(3, 3, QStringLiteral("地面")), {});
        QCOMPARE(count(db, "kf_ys"), 3);
        QCOMPARE(lines(db, 3), QStringList{});
        // The id is what ties the lines to the acceptance.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 store.insert(acceptance(0, 4, QString()), {{QStringLiteral("押金"), QStringLiteral("1")}}));
        // One acceptance from the standard data plus two inserted; the rejected one adds nothing.
        // The lines come to 2 + 3 + 0 = 5.
        QCOMPARE(count(db, "kf_ys"), 3);
        QCOMPARE(count(db, "kf_sf"), 5);
        QCOMPARE(store.lines(2), (QList<FeeLine>{{QStringLiteral("押金"), QStringLiteral("300")},
                                                 {QStringLiteral("电费"), QStringLiteral("12.5")},
                                                 {QStringLiteral("水费"), QStringLiteral("8.05")}}));
    }

    // An update writes the acceptance and renumbers its whole set of lines.
    void updateReplacesTheLines()
    {
        TestDatabase db;
        standardData(db);
        // This line shares number 1 with a line of acceptance 1, so a statement that matched the
        // number without the acceptance would change it.
        db.exec(QStringLiteral("insert into kf_sf (id,xzid,fymc,je) values (1,9,'别家的',1)"));
        db.openMain();
        ServiceStore store;
        QVERIFY(store.update(1, acceptance(0, 1, QStringLiteral("复验")),
                             {{QStringLiteral("垃圾清运"), QStringLiteral("80.5")}, {QStringLiteral("电费"), QStringLiteral("3")}}));
        QCOMPARE(db.scalar(QStringLiteral("select ysxm from kf_ys where id=1")).toString(), QStringLiteral("复验"));
        QCOMPARE(lines(db, 1), (QStringList{"1:垃圾清运=80.5", "2:电费=3"}));
        // A line's name is stored as every text is: a control character
        // goes before the blanks, a lone half of a pair becomes U+FFFD.
        QVERIFY(store.update(1, acceptance(0, 1, QStringLiteral("复验")),
                             {{QStringLiteral("水费 ") + QChar(0), QStringLiteral("1")},
                              {QStringLiteral("电") + QChar(0xDC00) + u'费', QStringLiteral("2")}}));
        // Were the blanks trimmed first, the one after 水费 would be shielded by the control
        // character and stay in the stored name.
        QCOMPARE(lines(db, 1), (QStringList{"1:水费=1", "2:电\uFFFD费=2"}));
        // An empty list means no lines, not "leave the lines as they are".
        QVERIFY(store.update(1, acceptance(0, 1, QStringLiteral("复验")), {}));
        QCOMPARE(lines(db, 1), QStringList{});
        QCOMPARE(lines(db, 9), QStringList{"1:别家的=1"});
        // Acceptance 1 has no lines by now, so this checks that its own row goes and that the line
        // of acceptance 9 stays.
        store.remove(1);
        QCOMPARE(count(db, "kf_ys"), 0);
        QCOMPARE(lines(db, 9), QStringList{"1:别家的=1"});
    }

    // Another desk changed the acceptance or its lines since this desk
    // showed them: nothing is written. Unchanged, the save goes through.
    void updateOfAnAcceptanceChangedElsewhere_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("written");
        QTest::newRow("unchanged") << QString() << true;
        QTest::newRow("a line added") << "insert into kf_sf (id,xzid,fymc,je) values (3,1,'电费',5)" << false;
        QTest::newRow("an amount changed") << "update kf_sf set je=501 where xzid=1 and id=1" << false;
        QTest::newRow("the item changed") << "update kf_ys set ysxm='别人改的' where id=1" << false;
        QTest::newRow("the acceptance deleted") << "delete from kf_ys where id=1" << false;
    }
    void updateOfAnAcceptanceChangedElsewhere()
    {
        QFETCH(QString, other);
        QFETCH(bool, written);
        TestDatabase db;
        standardData(db);
        db.openMain();
        if (!other.isEmpty())
            db.exec(other);
        ServiceStore::Acceptance a = acceptance(0, 1, QStringLiteral("新项目"));
        a.shown = {{QStringLiteral("ysxm"), QStringLiteral("吊顶")}};
        // The first amount is written 500.00 although 500 was inserted. The unchanged case must
        // still be saved, so amounts have to be compared by value and not by their text.
        const QList<FeeLine> shownLines{{QStringLiteral("押金"), QStringLiteral("500.00")},
                                        {QStringLiteral("垃圾清运"), QStringLiteral("80.5")}};
        // Taken after the other desk's change, so a refused save must keep that change: with a
        // line added, all three lines remain.
        const QStringList before = lines(db, 1);
        // A conflict is reported by a false result, not by an exception.
        QCOMPARE(ServiceStore().update(1, a, {{QStringLiteral("押金"), QStringLiteral("1")}}, shownLines), written);
        if (written) {
            QCOMPARE(lines(db, 1), QStringList{"1:押金=1"});
            QCOMPARE(db.scalar(QStringLiteral("select ysxm from kf_ys where id=1")).toString(), QStringLiteral("新项目"));
        } else {
            QCOMPARE(lines(db, 1), before);
            // Compared by inequality because the refused cases leave different results: the old
            // item, the other desk's item, or no row at all.
            QVERIFY(db.scalar(QStringLiteral("select ysxm from kf_ys where id=1")).toString() != QStringLiteral("新项目"));
        }
    }

    // A line the database refuses, or an amount that is no number, leaves
    // neither the acceptance nor any line: on insert, update and delete.
    void nothingHalfWritten_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("badName");
        QTest::addColumn<QString>("badAmount");
        QTest::newRow("insert, refused line") << "insert" << "坏费用" << "1";
        QTest::newRow("insert, no amount") << "insert" << "电费" << "1..2";
        QTest::newRow("update, refused line") << "update" << "坏费用" << "1";
        QTest::newRow("update, no amount") << "update" << "电费" << "abc";
        QTest::newRow("delete, refused") << "delete" << QString() << QString();
    }
    void nothingHalfWritten()
    {
        QFETCH(QString, operation);
        QFETCH(QString, badName);
        QFETCH(QString, badAmount);
        TestDatabase db;
        standardData(db);
        // The refusals are set after the standard data is in, and each picks its line by name, so
        // other lines pass.
        db.refuse(QStringLiteral("insert"), QStringLiteral("kf_sf"), QStringLiteral("new.fymc = '坏费用'"),
                  QStringLiteral("line refused"));
        db.refuse(QStringLiteral("delete"), QStringLiteral("kf_sf"), QStringLiteral("old.fymc = '垃圾清运'"),
                  QStringLiteral("line kept"));
        db.openMain();
        ServiceStore store;
        // The good line comes first, so the failure arises at the second, when there may already
        // be work to undo.
        const QList<FeeLine> bad{{QStringLiteral("押金"), QStringLiteral("2")}, {badName, badAmount}};
        bool threw = false;
        try {
            if (operation == u"insert")
                store.insert(acceptance(2, 2, QStringLiteral("刷墙")), bad);
            else if (operation == u"update")
                store.update(1, acceptance(0, 1, QStringLiteral("复验")), bad);
            else
                store.remove(1);
        } catch (const Error &) {
            // Both a refusal by the database and an unreadable amount must arrive as Error;
            // another exception type would escape this handler and fail the test.
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(count(db, "kf_ys"), 1);
        // After a failed update this must still be 吊顶; 复验 would mean the acceptance was written
        // without its lines.
        QCOMPARE(db.scalar(QStringLiteral("select ysxm from kf_ys where id=1")).toString(), QStringLiteral("吊顶"));
        QCOMPARE(lines(db, 1), (QStringList{"1:押金=500", "2:垃圾清运=80.5"}));
        // Counts the whole table, since lines left behind under acceptance 2 by a failed insert
        // would not show among those of acceptance 1.
        QCOMPARE(count(db, "kf_sf"), 2);
    }
};

// Supplies the main function. The moc output is included after it because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TstServiceStore)
#include "tst_servicestore.moc"
