/*
 * Checks an ADO-style database layer from the connection string up to recordsets, transactions and
 * error reports. A slot ending in _data fills a table of cases, and Qt Test then runs the slot of
 * the same name once for each row. Tests that need a database create a TestDatabase and open a
 * Connection on it; what a recordset or statement has written is generally read back through
 * db.scalar, so the check does not rest on the recordset's own copy. Failures are expected as
 * Error exceptions, with QFAIL placed after the call that has to throw.
 */
#include "platform/ado.h"
#include "support/testsupport.h"

#include <QTest>

using namespace platform::ado;
using testsupport::TestDatabase;

// The class has no fields, so nothing passes from one test to the next: each builds the database,
// connection and recordsets it uses.
class TstAdo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseConnectionString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("sqlite") << "Driver=SQLite;Database=pelora.db" << "database" << "pelora.db";
        // The key is looked up in lower case without its blanks, and the closing ';' must not
        // upset the parsing.
        QTest::newRow("keys fold, blanks go") << " DRIVER = PostgreSQL ; Server=127.0.0.1;" << "server" << "127.0.0.1";
        // Only the first '=' of a part divides key from value: "Pwd=a=b" gives the key pwd and the
        // value a=b, so a password may contain the sign.
        QTest::newRow("value keeps '='") << "Driver=x;Pwd=a=b" << "pwd" << "a=b";
    }
    void parseConnectionString()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(platform::ado::parseConnectionString(text).value(key), value);
    }

    // Values as grids and printouts show them.
    void valueText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << "";
        // A text that looks like a number is still a text: neither its blanks nor its last zero
        // may go.
        QTest::newRow("text as it is") << QVariant(QStringLiteral(" 12.50 ")) << " 12.50 ";
        // Doubles must come out without an exponent, "300000" and not "3e+05".
        QTest::newRow("large double plain") << QVariant(300000.0) << "300000";
        // Nine significant digits: formatting with Qt's default precision of six would lose the
        // decimals.
        QTest::newRow("double with decimals") << QVariant(1234567.25) << "1234567.25";
        QTest::newRow("small double") << QVariant(0.05) << "0.05";
        QTest::newRow("whole number") << QVariant(qlonglong(42)) << "42";
    }
    void valueText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(platform::ado::valueText(value), text);
    }

    // The message column holds a part of the expected description, not all of it, since the test
    // looks for it with contains().
    void openRefusesBadStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "没有指定数据库驱动程序";
        QTest::newRow("garbage") << "\x01\x02 hello world" << "连接字符串格式不正确";
        QTest::newRow("unknown driver") << "Driver=SQL Server;Server=x" << "不支持的数据库驱动程序";
        QTest::newRow("missing file") << "Driver=SQLite;Database=/nonexistent/none.db" << "数据库文件不存在";
        QTest::newRow("bad port") << "Driver=PostgreSQL;Server=127.0.0.1;Port=abc;Database=x" << "端口号无效";
        // Port 1 on loopback: nothing listens, the refusal comes at once.
        QTest::newRow("unreachable") << "Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;Uid=pelora" << "";
    }
    void openRefusesBadStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Connection cn;
        // Has to be set before Open() to have an effect on it. It keeps the wait short should a
        // server not answer at once.
        cn.ConnectionTimeout = 2;
        try {
            cn.Open(text);
            // QFAIL returns from the test, so the state check at the end is reached only after an
            // Error was caught.
            QFAIL("opened");
        } catch (const Error &e) {
            QVERIFY2(!e.description().isEmpty(), "no description");
            // Passing the description as the failure message shows which refusal came in place of
            // the expected one.
            QVERIFY2(e.description().contains(message), qPrintable(e.description()));
        }
        // A failed Open() must leave the connection closed, whether the string was refused or the
        // server could not be reached.
        QCOMPARE(cn.State(), int(adStateClosed));
    }

    // The connection is never opened. The recordset must report that by the error number callers
    // can test, and must not count as open itself afterwards.
    void closedConnectionRefuses()
    {
        Connection cn;
        Recordset rs;
        try {
            rs.Open(QStringLiteral("select 1"), cn);
            QFAIL("opened");
        } catch (const Error &e) {
            QCOMPARE(e.number(), int(adErrObjectClosed));
        }
        QVERIFY(!rs.isOpen());
    }

    // Walks four rows, the last with a null name, over both ends. Stepping off an end is allowed
    // once and leaves the set at EOF or BOF; the errors come from reading or moving on from there.
    void readAndNavigate()
    {
        TestDatabase db;
        Connection cn;
        cn.Open(db.connectionString());
        for (int i = 1; i <= 3; ++i)
            cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (?, ?)"), {i, QStringLiteral("大楼%1").arg(i)});
        cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (4, null)"));

        Recordset rs;
        rs.Open(QStringLiteral("select id, dlmc from fc_zy order by id"), cn);
        QCOMPARE(rs.RecordCount(), 4);
        QVERIFY(!rs.isBOF() && !rs.isEOF());
        // The column was selected as dlmc, so this also shows that field names are found whatever
        // their case.
        QCOMPARE(rs.Fields(QStringLiteral("DLMC")).text(), QStringLiteral("大楼1"));
        QCOMPARE(rs.Fields(0).Value().toInt(), 1);
        rs.MoveLast();
        QVERIFY(rs.Fields(QStringLiteral("dlmc")).isNull());
        QCOMPARE(rs.Fields(QStringLiteral("dlmc")).text(), QString());
        rs.MoveNext();
        QVERIFY(rs.isEOF());
        // At EOF there is no current row, so reading a value throws where a caller might expect a
        // null; a loop has to test isEOF() first.
        QVERIFY_THROWS_EXCEPTION(Error, rs.Fields(0).Value());
        QVERIFY_THROWS_EXCEPTION(Error, rs.MoveNext());
        // EOF is no dead end: MoveFirst() makes the first row current again, and one step back
        // from it gives BOF.
        rs.MoveFirst();
        rs.MovePrevious();
        QVERIFY(rs.isBOF());
        try {
            // The lookup itself must throw, before any value is asked for.
            rs.Fields(QStringLiteral("nosuch"));
            QFAIL("found");
        } catch (const Error &e) {
            QCOMPARE(e.number(), int(adErrItemNotFound));
        }

        // An empty set opens without an error and is at BOF and EOF together, with no row to read.
        Recordset empty;
        empty.Open(QStringLiteral("select id from fc_zy where id > 100"), cn);
        QCOMPARE(empty.RecordCount(), 0);
        QVERIFY(empty.isBOF() && empty.isEOF());
    }

    // Typed text travels as bound values: quotes and SQL fragments are data.
    void boundValuesAreData_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << "O'Brien";
        QTest::newRow("statement") << "x'); delete from fc_zy; --";
        QTest::newRow("chinese") << "海淀\"大楼\"";
        QTest::newRow("backslash") << "a\\'b";
    }
    // The row 'keep' is there to be lost: if the "statement" text ran as SQL, its delete would
    // empty the table and the final count would not be 2. The same text is then bound in a search,
    // which must find exactly the row it was stored in.
    void boundValuesAreData()
    {
        QFETCH(QString, name);
        TestDatabase db;
        Connection cn;
        cn.Open(db.connectionString());
        cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (1, 'keep')"));
        cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (2, ?)"), {name});
        Recordset rs;
        rs.Open(QStringLiteral("select id from fc_zy where dlmc=?"), cn, adOpenKeyset, adLockOptimistic, -1, {name});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from fc_zy")).toInt(), 2);
    }

    // A NUL would end the statement where the driver writes bound values
    // into its text (PostgreSQL): every bound text loses it, on both
    // databases, whichever way it is bound; the text is stored and found
    // without it.
    void nulLeavesBoundText_data()
    {
        // A real NUL cannot stand in these rows, because a C string literal streamed into a
        // QString column ends at its first NUL; hence the '~' that the test replaces.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed"); // '~' stands for a NUL
        QTest::addColumn<QString>("stored");
        QTest::newRow("statement value") << "execute" << "东~楼" << "东楼";
        QTest::newRow("nothing but a NUL") << "execute" << "~" << "";
        QTest::newRow("search value") << "search" << "O'~Brien~" << "O'Brien";
        QTest::newRow("new row of a set") << "addnew" << "~西楼" << "西楼";
        QTest::newRow("edited row of a set") << "edit" << "北~楼'" << "北楼'";
    }
    // Each path ends with a single row of id 2 holding the stored text, so the two checks after
    // the try serve them all.
    void nulLeavesBoundText()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        typed.replace(u'~', QChar(0));
        TestDatabase db;
        Connection cn;
        cn.Open(db.connectionString());
        try {
            if (how == u"execute") {
                cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (2, ?)"), {typed});
            } else if (how == u"search") {
                // Here the row is stored already without NULs and the typed text is only searched
                // for. Finding it proves that the search value loses its NULs too: O'~Brien~ has
                // to match O'Brien.
                cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (2, ?)"), {stored});
                Recordset rs;
                rs.Open(QStringLiteral("select id from fc_zy where dlmc=?"), cn, adOpenKeyset, adLockOptimistic, -1, {typed});
                QCOMPARE(rs.RecordCount(), 1);
            } else {
                // The edit needs a row to change, which becomes the current one when the set
                // opens. For "addnew" the table stays empty, so AddNew() supplies the row and its
                // id has to be set as well.
                if (how == u"edit")
                    cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (2, 'old')"));
                Recordset rs;
                rs.Open(QStringLiteral("select id, dlmc from fc_zy"), cn, adOpenKeyset, adLockOptimistic);
                if (how == u"addnew") {
                    rs.AddNew();
                    rs.Fields(QStringLiteral("id")).setValue(2);
                }
                rs.Fields(QStringLiteral("dlmc")).setValue(typed);
                // Setting the field changes only the recordset; Update() sends the value to the
                // database, and so the NUL must be gone after it from both.
                rs.Update();
                // The set shows what the database holds.
                QCOMPARE(rs.text(QStringLiteral("dlmc")), stored);
            }
        } catch (const Error &e) {
            QFAIL(qPrintable(e.description()));
        }
        QCOMPARE(db.scalar(QStringLiteral("select dlmc from fc_zy where id=2")).toString(), stored);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from fc_zy")).toInt(), 1);
    }

    // Bytes are no text: a stored document keeps every byte, NULs included.
    void bytesKeepTheirNul()
    {
        TestDatabase db;
        Connection cn;
        cn.Open(db.connectionString());
        // The length is given because a QByteArray made from the pointer alone would end at the
        // first NUL, which here is the first byte, and hold nothing.
        const QByteArray bytes("\0PK\0\0\xff\0", 7);
        // One statement binds a text and a byte array, both ending in a NUL: the text must lose it
        // and the bytes keep it, so the choice has to be made by the type of each value.
        cn.Execute(QStringLiteral("insert into wd_wd (ID, wdbh, nr) values (1, ?, ?)"),
                   {QString(QStringLiteral("W1") + QChar(0)), bytes});
        Recordset rs;
        rs.Open(QStringLiteral("select ID, wdbh, nr from wd_wd"), cn);
        QCOMPARE(rs.text(QStringLiteral("wdbh")), QStringLiteral("W1"));
        QCOMPARE(rs.value(QStringLiteral("nr")).toByteArray(), bytes);
        // Doubled to 14 bytes, the value goes through Update() this time, as bytes must also
        // survive the recordset's way of writing.
        rs.Fields(QStringLiteral("nr")).setValue(bytes + bytes);
        rs.Update();
        QCOMPARE(db.scalar(QStringLiteral("select nr from wd_wd where ID=1")).toByteArray(), bytes + bytes);
    }

    // Takes one row through its whole life in a recordset, then repeats the edit on a table
    // without a key. The steps build on each other: the row added first is the one edited, and its
    // deletion behind the set's back makes the next Update() fail.
    void addNewUpdateDelete()
    {
        TestDatabase db;
        Connection cn;
        cn.Open(db.connectionString());
        Recordset rs;
        rs.Open(QStringLiteral("select * from fc_zy"), cn, adOpenKeyset, adLockOptimistic);
        rs.AddNew();
        rs.Fields(QStringLiteral("id")).setValue(7);
        rs.Fields(QStringLiteral("dlmc")).setValue(QStringLiteral("东楼'"));
        rs.Update();
        // The new row stays current after Update(), which is why the next edit can set a field
        // without moving to it.
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select dlmc from fc_zy where id=7")).toString(), QStringLiteral("东楼'"));

        // An edit of the current row writes by the table's key.
        rs.Fields(QStringLiteral("dlmc")).setValue(QStringLiteral("西楼"));
        rs.Update();
        QCOMPARE(db.scalar(QStringLiteral("select dlmc from fc_zy where id=7")).toString(), QStringLiteral("西楼"));

        // A row changed by someone else meanwhile is not overwritten.
        db.exec(QStringLiteral("delete from fc_zy where id=7"));
        // The set still holds its copy of row 7, so setting the field succeeds; only Update()
        // finds no such row and reports adErrRowChanged.
        rs.Fields(QStringLiteral("dlmc")).setValue(QStringLiteral("北楼"));
        try {
            rs.Update();
            QFAIL("updated a vanished row");
        } catch (const Error &e) {
            QCOMPARE(e.number(), int(adErrRowChanged));
        }
        // Gives up the edit that could not be written.
        rs.CancelUpdate();

        db.exec(QStringLiteral("insert into fc_zy (id, dlmc) values (8, 'x')"));
        Recordset rs2;
        rs2.Open(QStringLiteral("select id, dlmc from fc_zy where id=8"), cn);
        // Delete() reaches the database at once; no Update() follows it.
        rs2.Delete();
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from fc_zy where id=8")).toInt(), 0);

        // A key-less table: the row is found by all its values.
        Recordset items;
        items.Open(QStringLiteral("select id, csz from csz"), cn);
        items.AddNew();
        items.Fields(0).setValue(13);
        items.Fields(1).setValue(QStringLiteral("写字间"));
        items.Update();
        // To find the row by its values the set must know them as last written, 13 and 写字间. The
        // second Update() therefore depends on the first having brought the set's copy up to date.
        items.Fields(1).setValue(QStringLiteral("商铺"));
        items.Update();
        QCOMPARE(db.scalar(QStringLiteral("select csz from csz where id=13")).toString(), QStringLiteral("商铺"));
    }

    // Three ways of having nothing to write to: a read-only lock, a select over two tables, and a
    // statement the database rejects. The first two open normally and refuse only at AddNew(); the
    // third already fails in Open() and must leave the set closed.
    void updatesOnlyWhereWritable()
    {
        TestDatabase db;
        Connection cn;
        cn.Open(db.connectionString());
        Recordset ro;
        ro.Open(QStringLiteral("select * from fc_zy"), cn, adOpenKeyset, adLockReadOnly);
        QVERIFY_THROWS_EXCEPTION(Error, ro.AddNew());
        Recordset join;
        join.Open(QStringLiteral("select fc_zy.id from fc_zy, fc_cc where fc_zy.id=fc_cc.id"), cn);
        QVERIFY_THROWS_EXCEPTION(Error, join.AddNew());
        Recordset bad;
        QVERIFY_THROWS_EXCEPTION(Error, bad.Open(QStringLiteral("select nosuch from fc_zy"), cn));
        QVERIFY(!bad.isOpen());
    }

    // What the database refuses reaches the user as one Chinese sentence,
    // the driver's words kept as the detail.
    void databaseFailuresAreNamed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("postgresOnly");
        QTest::newRow("duplicate key") << "insert into fc_zy (id, dlmc) values (1, 'b')" << int(Failure::Duplicate)
                                       << "保存失败：与已有的记录重复。" << false;
        QTest::newRow("duplicate name") << "insert into fc_zy (id, dlmc) values (2, 'a')" << int(Failure::Duplicate)
                                        << "保存失败：与已有的记录重复。" << false;
        // SQLite does not enforce a column's declared range or length, so this row and the next
        // can only fail on PostgreSQL.
        QTest::newRow("number too large") << "insert into fc_zy (id, dlmc, zdmj) values (3, 'c', 1e12)"
                                          << int(Failure::OutOfRange) << "保存失败：数值超出了数据库允许的范围。" << true;
        QTest::newRow("text too long") << "insert into fc_zy (id, dlmc) values (3, repeat('x', 41))"
                                       << int(Failure::TooLong) << "保存失败：文字超出了数据库允许的长度。" << true;
        QTest::newRow("anything else") << "insert into no_such_table values (1)" << int(Failure::Other) << QString()
                                       << false;
    }
    void databaseFailuresAreNamed()
    {
        QFETCH(QString, sql);
        QFETCH(int, failure);
        QFETCH(QString, sentence);
        QFETCH(bool, postgresOnly);
        if (postgresOnly && !testsupport::isPostgres())
            QSKIP("SQLite keeps any value in any column");
        TestDatabase db;
        Connection cn;
        cn.Open(db.connectionString());
        // This row is what both duplicates run into: the first repeats its id 1, the second takes
        // a new id but repeats the name 'a'.
        cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (1, 'a')"));
        try {
            cn.Execute(sql);
            QFAIL("the database took it");
        } catch (const Error &e) {
            QCOMPARE(int(e.failure()), failure);
            QVERIFY(!e.detail().isEmpty());
            // An unclassified failure has no sentence of its own, so its description is a fixed
            // beginning followed by the driver's words. The known ones show the sentence alone,
            // and the driver's words stay in detail().
            if (failure == int(Failure::Other))
                QCOMPARE(e.description(), QStringLiteral("数据库操作失败：") + e.detail());
            else
                QCOMPARE(e.description(), sentence);
        }
        // Nothing of it is stored, and the connection goes on.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from fc_zy")).toInt(), 1);
        // A refused statement is not a broken connection, and callers must be able to tell the two
        // apart.
        QVERIFY(!cn.isLost());
    }

    // The second insert throws, so commit() is never reached and t leaves its scope uncommitted.
    // That must undo the first insert as well, which had succeeded, and bring the depth back to 0.
    void transactionRollsBackWhole()
    {
        TestDatabase db;
        Connection cn;
        cn.Open(db.connectionString());
        try {
            Transaction t(cn);
            cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (1, 'a')"));
            cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (1, 'duplicate key')"));
            t.commit();
            QFAIL("duplicate key accepted");
        } catch (const Error &) {
        }
        QCOMPARE(cn.transactionDepth(), 0);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from fc_zy")).toInt(), 0);
        {
            // The same connection must take a new transaction after the rollback. The count of 1
            // afterwards is this row alone, as nothing is left of the first attempt.
            Transaction t(cn);
            cn.Execute(QStringLiteral("insert into fc_zy (id, dlmc) values (2, 'b')"));
            t.commit();
        }
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from fc_zy")).toInt(), 1);
    }

    // A recordset without a connection: its fields are appended first, then Open() is called
    // without arguments and gives an empty set. AddNew(), Update() and Delete() then work on the
    // rows in memory.
    void inMemorySet()
    {
        Recordset rs;
        rs.appendField(QStringLiteral("name"), adVarWChar, 20);
        rs.appendField(QStringLiteral("amount"), adDouble);
        rs.Open();
        QVERIFY(rs.isEOF());
        for (int i = 0; i < 3; ++i) {
            rs.AddNew();
            rs.Fields(QStringLiteral("name")).setValue(QStringLiteral("n%1").arg(i));
            rs.Fields(1).setValue(i * 1.5);
            rs.Update();
        }
        QCOMPARE(rs.RecordCount(), 3);
        rs.MoveFirst();
        QCOMPARE(rs.text(QStringLiteral("NAME")), QStringLiteral("n0"));
        // Positions count from 1, so 3 is the last of the three rows, the one added with i = 2 and
        // the amount 2 * 1.5 = 3.0.
        rs.setAbsolutePosition(3);
        QCOMPARE(rs.Fields(1).Value().toDouble(), 3.0);
        rs.Delete();
        // The deleted row was the last, so one step on from it must give EOF rather than an error.
        rs.MoveNext();
        QVERIFY(rs.isEOF());
        QCOMPARE(rs.RecordCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TstAdo)
#include "tst_ado.moc"
