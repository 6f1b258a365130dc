/*
 * Runs the shared database helpers against a test database: taking new ids, opening recordsets,
 * and checking whether a value is used, already stored or leased. The helpers that work on the
 * main connection need openMain() first; their tests then compare the result with the message
 * boxes a recorder caught and, for the field checks, with where the focus went. The
 * insertWithNewId() tests use other connections, so that two desks can compete for an id. Failures
 * are tested too, because the helpers differ: some show one box and return a fallback value,
 * others throw to the caller.
 */
#include "shell/helpers/module1.h"
#include "support/testsupport.h"

#include <QApplication>
#include <atomic>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::TestDatabase;

class TstModule1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newId_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("error");
        QTest::newRow("empty table") << QList<int>{} << 1 << false;
        // The new id is one above the highest in use, so 1 and 41 give 42, not 2. It has to fit 16
        // bits: 32766 + 1 still does, 32767 + 1 does not.
        QTest::newRow("gaps are not reused") << QList<int>{1, 41} << 42 << false;
        QTest::newRow("32766 gives 32767") << QList<int>{32766} << 32767 << false;
        QTest::newRow("32767 overflows") << QList<int>{5, 32767} << 0 << true;
    }
    void newId()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, next);
        QFETCH(bool, error);
        TestDatabase db;
        db.openMain();
        for (int id : ids)
            cnMain().Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (?, ?)"), {id, QString::number(id)});
        MsgBoxRecorder boxes;
        QCOMPARE(int(Get_NewID(QStringLiteral("fc_zy"), QStringLiteral("id"))), next);
        QCOMPARE(boxes.calls.size(), error ? 1 : 0);
        if (error) {
            QCOMPARE(boxes.last(), QStringLiteral("溢出"));
            QCOMPARE(boxes.calls[0].kind, int(platform::vbOKOnly));
        }
    }

    // Two desks adding at the same moment, each on its own connection: every
    // add lands under an id of its own, the one that lost a race taking the
    // next id.
    void simultaneousAddsAllLand()
    {
        TestDatabase db;
        // Atomic because both desks count in it while they run at the same time.
        std::atomic<int> tries{0};
        const QStringList failures = db.atOnce(2, 100, [&](platform::ado::Connection &cn, int desk, int round) {
            // The callback does the insert with the id it is given and may be called again with
            // another, so it must do nothing that cannot be repeated.
            insertWithNewId(cn, QStringLiteral("kg_kh"), QStringLiteral("id"), [&](qint16 id) {
                ++tries;
                cn.Execute(QStringLiteral("insert into kg_kh (id, zwmc) values (?, ?)"),
                           {id, QStringLiteral("客户%1-%2").arg(desk).arg(round)});
            });
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from kg_kh")).toInt(), 200);
        QCOMPARE(db.scalar(QStringLiteral("select count(distinct id) from kg_kh")).toInt(), 200);
        // 200 rows with 200 different ids, the highest being 200, leave no gap when ids start at
        // 1.
        QCOMPARE(db.scalar(QStringLiteral("select max(id) from kg_kh")).toInt(), 200);
        // Every add succeeds once, so the tries beyond 200 are the lost races: 207 tries would
        // mean 7.
        qInfo("200 adds from two desks: %d ids lost to the other desk and taken again", tries.load() - 200);
    }

    // Another desk takes the id between this desk's look and its insert:
    // the next id is taken and the insert tried again.
    void anIdTakenMeanwhileIsTakenAgain()
    {
        TestDatabase db;
        platform::ado::Connection cn;
        cn.Open(db.connectionString());
        platform::ado::Connection desk2;
        desk2.Open(db.connectionString());
        QList<int> tried;
        const qint16 id = insertWithNewId(cn, QStringLiteral("kg_kh"), QStringLiteral("id"), [&](qint16 next) {
            // Runs on the first call only, after id 1 was picked and before this desk stores it,
            // which is just the moment of the race. The second call gets id 2 and meets no rival.
            if (tried.isEmpty())
                desk2.Execute(QStringLiteral("insert into kg_kh (id, zwmc) values (?, '别处的客户')"), {next});
            // Noted before the insert, since the first insert throws and a later line would miss
            // the 1.
            tried << next;
            cn.Execute(QStringLiteral("insert into kg_kh (id, zwmc) values (?, '本机的客户')"), {next});
        });
        QCOMPARE(tried, (QList<int>{1, 2}));
        QCOMPARE(int(id), 2);
        QCOMPARE(db.sortedTexts(QStringLiteral("select zwmc from kg_kh")), (QStringList{"别处的客户", "本机的客户"}));
    }

    // A name clash is no id race: it is not tried again under another id.
    void aNameClashIsNotTriedAgain()
    {
        TestDatabase db;
        platform::ado::Connection cn;
        cn.Open(db.connectionString());
        cn.Execute(QStringLiteral("insert into kg_kh (id, zwmc) values (1, 'a')"));
        int tries = 0;
        try {
            // Id 2 is free, so only the name can clash, and no other id would cure that.
            insertWithNewId(cn, QStringLiteral("kg_kh"), QStringLiteral("id"), [&](qint16 id) {
                ++tries;
                cn.Execute(QStringLiteral("insert into kg_kh (id, zwmc) values (?, 'a')"), {id});
            });
            QFAIL("a duplicate name was stored");
        } catch (const platform::ado::Error &e) {
            QCOMPARE(int(e.failure()), int(platform::ado::Failure::Duplicate));
            QCOMPARE(e.description(), QStringLiteral("保存失败：与已有的记录重复。"));
            QVERIFY(!e.detail().isEmpty());
        }
        QCOMPARE(tries, 1);
    }

    void openRsFailureShowsOnce()
    {
        TestDatabase db;
        db.openMain();
        MsgBoxRecorder boxes;
        RecordsetPtr rs = OpenRs(QStringLiteral("select nosuch from nowhere"));
        // The caller gets a recordset even on failure, but a closed one, so isOpen() has to be
        // checked before reading.
        QVERIFY(!rs->isOpen());
        QCOMPARE(boxes.calls.size(), 1);
        QVERIFY(!boxes.last().isEmpty());
        QCOMPARE(boxes.calls[0].kind, int(platform::vbOKOnly));

        boxes.clear();
        // With the main connection closed Get_NewID() shows its box and returns 0, the same value
        // as on overflow.
        cnMain().Close();
        QCOMPARE(int(Get_NewID(QStringLiteral("fc_zy"), QStringLiteral("id"))), 0);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("对象关闭时，不允许操作。")});
    }

    void isUsed()
    {
        TestDatabase db;
        db.openMain();
        // The quote in the name would end a string literal if the value were put into the SQL
        // text; the ? parameter keeps it data.
        cnMain().Execute(QStringLiteral("insert into fc_cc (id, fjh, dlmc) values (1, '101', ?)"), {QStringLiteral("东'楼")});
        MsgBoxRecorder boxes;
        QVERIFY(Is_Used(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("dlmc=?"), QStringLiteral("在用"),
                        {QStringLiteral("东'楼")}));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("在用")});
        QCOMPARE(boxes.calls[0].icon(), int(platform::vbInformation));
        boxes.clear();
        // Pasted into the condition this would hold for every row; as a parameter it is just a
        // name that no row has.
        QVERIFY(!Is_Used(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("dlmc=?"), QStringLiteral("在用"),
                         {QStringLiteral("西楼' or '1'='1")}));
        QVERIFY(boxes.calls.isEmpty());
        // A failing query refuses, after the error box.
        QVERIFY(Is_Used(QStringLiteral("nosuch"), QStringLiteral("fc_cc"), QString(), QStringLiteral("在用")));
        QCOMPARE(boxes.calls.size(), 1);
        QCOMPARE(boxes.calls[0].kind, int(platform::vbOKOnly));
    }

    void existedTest()
    {
        TestDatabase db;
        db.openMain();
        cnMain().Execute(QStringLiteral("insert into fc_cc (id, fjh) values (1, '101')"));
        // Two fields in a shown, active window, so that a move of the focus from one to the other
        // can be seen.
        QWidget w;
        auto *other = new QLineEdit(&w);
        auto *box = new QLineEdit(&w);
        auto *l = new QVBoxLayout(&w);
        l->addWidget(other);
        l->addWidget(box);
        w.show();
        QApplication::setActiveWindow(&w);
        other->setFocus();
        MsgBoxRecorder boxes;

        // The spaces around the value, the field name and the table name must not matter: 101 is
        // still found.
        box->setText(QStringLiteral(" 101 "));
        QVERIFY(Existed_Test(box, QStringLiteral(" fjh "), QStringLiteral("fc_cc "), QStringLiteral("房间号")));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("您输入的房间号已经存在!")});
        QCOMPARE(QApplication::focusWidget(), box);

        boxes.clear();
        // Focus goes back first, so the last check can show that a value let through does not move
        // it.
        other->setFocus();
        box->setText(QStringLiteral("101' or '1'='1"));
        QVERIFY(!Existed_Test(box, QStringLiteral("fjh"), QStringLiteral("fc_cc"), QStringLiteral("房间号")));
        box->setText(QString());
        QVERIFY(!Existed_Test(box, QStringLiteral("fjh"), QStringLiteral("fc_cc"), QStringLiteral("房间号")));
        QVERIFY(boxes.calls.isEmpty());
        // A failing query lets the value through after the error box.
        QVERIFY(!Existed_Test(box, QStringLiteral("nosuch"), QStringLiteral("fc_cc"), QStringLiteral("房间号")));
        // On failure this helper answers no where Is_Used() answers yes; both show one box.
        QCOMPARE(boxes.calls.size(), 1);
        QCOMPARE(QApplication::focusWidget(), other);
    }

    void valueLists()
    {
        TestDatabase db;
        db.openMain();
        cnMain().Execute(QStringLiteral("insert into csz (id, csz) values (13, '写字间'), (13, '商铺'), (14, '甲级')"));
        cnMain().Execute(QStringLiteral("insert into kg_kh (id, zwmc) values (1, '华星公司'), (2, '天和')"));
        RecordsetPtr rs = Get_Csz(13);
        QVERIFY(rs->isOpen());
        QStringList values;
        for (; !rs->isEOF(); rs->MoveNext())
            values << rs->text(QStringLiteral("csz"));
        // The order of the rows is not tested, so both sides are put in code point order: 写 is
        // U+5199, 商 is U+5546.
        values.sort();
        QCOMPARE(values, (QStringList{QStringLiteral("写字间"), QStringLiteral("商铺")}));
        QCOMPARE(Get_KhList()->RecordCount(), 2);
    }

    void isNotRightRoom()
    {
        TestDatabase db;
        db.openMain();
        cnMain().Execute(QStringLiteral("insert into fc_cc (id, fjh) values (1, '101'), (2, '102')"));
        cnMain().Execute(QStringLiteral("insert into kg_kh (id, zwmc) values (1, '华星公司'), (2, '天和')"));
        // Customer 1 leases room 1, so 华星公司 has room 101 and 天和 has none.
        cnMain().Execute(QStringLiteral("insert into kg_zl (id, khid, fjid) values (1, 1, 1)"));
        QWidget w;
        auto *room = new QLineEdit(&w);
        auto *customer = new QComboBox(&w);
        customer->setEditable(true);
        auto *l = new QVBoxLayout(&w);
        l->addWidget(customer);
        l->addWidget(room);
        w.show();
        QApplication::setActiveWindow(&w);
        customer->setFocus();
        MsgBoxRecorder boxes;

        room->setText(QStringLiteral(" 101 "));
        customer->setEditText(QStringLiteral("华星公司"));
        // False means that the lease fits; the spaces around the room number do not matter.
        QVERIFY(!IsNotRightRoom(room, customer, QStringLiteral("房间没有租给该客户")));
        QVERIFY(boxes.calls.isEmpty());

        customer->setEditText(QStringLiteral("天和")); // leased, but to another customer
        QVERIFY(IsNotRightRoom(room, customer, QStringLiteral("房间没有租给该客户")));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("房间没有租给该客户")});
        QCOMPARE(QApplication::focusWidget(), room);

        // It traps nothing: a failure reaches the caller.
        cnMain().Close();
        QVERIFY_THROWS_EXCEPTION(platform::ado::Error, IsNotRightRoom(room, customer, QStringLiteral("x")));
    }
};

QTEST_MAIN(TstModule1)
#include "tst_module1.moc"
