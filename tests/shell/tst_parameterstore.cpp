#include "shell/helpers/module1.h"
#include "shell/parameterstore.h"
#include "support/testsupport.h"

#include "platform/ado.h"

#include <QTest>

using namespace pelora;
using platform::ado::Error;
using testsupport::TestDatabase;

namespace {

// The stored values of one parameter, sorted.
QStringList storedValues(const TestDatabase &db, int id)
{
    return db.sortedTexts(QStringLiteral("select csz from csz where id=?"), {id});
}

QVariant storedDescription(const TestDatabase &db, int id)
{
    return db.scalar(QStringLiteral("select csms from csm where id=?"), {id});
}

void addValues(const TestDatabase &db, int id, const QStringList &values)
{
    for (const QString &v : values)
        db.exec(QStringLiteral("insert into csz (id, csz) values (?, ?)"), {id, v});
}

} // namespace

class TstParameterStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The description and the whole list are replaced: values trimmed,
    // blank lines left out, duplicates and quotes kept as typed; the other
    // parameters keep theirs.
    void saveReplacesDescriptionAndList()
    {
        TestDatabase db;
        addValues(db, 1, {QStringLiteral("人事部"), QStringLiteral("财务部")});
        addValues(db, 13, {QStringLiteral("写字间")});
        platform::ado::Connection cn;
        cn.Open(db.connectionString());
        ParameterStore(cn).save(1, QStringLiteral("  各部门 "),
                                {QStringLiteral(" 工程部 "), QString(), QStringLiteral("   "),
                                 QStringLiteral("x' or '1'='1"), QStringLiteral("工程部"), QString()});
        QCOMPARE(storedDescription(db, 1).toString(), QStringLiteral("各部门"));
        QCOMPARE(storedValues(db, 1),
                 (QStringList{QStringLiteral("x' or '1'='1"), QStringLiteral("工程部"), QStringLiteral("工程部")}));
        QCOMPARE(storedValues(db, 13), QStringList{QStringLiteral("写字间")});
    }

    // Texts are stored as every save stores them: a control character goes
    // before the blanks are trimmed, so a value of nothing else is a blank
    // line; a lone half of a surrogate pair becomes U+FFFD.
    void textsAreStoredClean()
    {
        TestDatabase db;
        platform::ado::Connection cn;
        cn.Open(db.connectionString());
        const QChar nul(0);
        ParameterStore(cn).save(1, QStringLiteral("各部门 ") + nul,
                                {QStringLiteral(" 工程部 ") + nul, nul, QStringLiteral("财") + QChar(0xD800) + u'务'});
        QCOMPARE(storedDescription(db, 1).toString(), QStringLiteral("各部门"));
        QCOMPARE(storedValues(db, 1), (QStringList{QStringLiteral("工程部"), QStringLiteral("财\uFFFD务")}));
    }

    // Another desk changed the parameter since this desk showed it: the save
    // writes nothing. Unchanged, it goes through, whatever order the table
    // keeps the values in.
    void aParameterChangedElsewhereIsNotSavedOver_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("unchanged") << QString();
        QTest::newRow("a value added") << "insert into csz (id, csz) values (1, '后勤部')";
        QTest::newRow("a value removed") << "delete from csz where id=1 and csz='财务部'";
        QTest::newRow("description changed") << "update csm set csms='别处改的' where id=1";
    }
    void aParameterChangedElsewhereIsNotSavedOver()
    {
        QFETCH(QString, other);
        TestDatabase db;
        addValues(db, 1, {QStringLiteral("人事部"), QStringLiteral("财务部")});
        db.openMain();
        const ParameterStore::Shown shown{storedDescription(db, 1).toString(),
                                          {QStringLiteral("财务部"), QStringLiteral(" 人事部 "), QString()}};
        if (!other.isEmpty())
            db.exec(other);
        const QStringList before = storedValues(db, 1);
        const bool saved = ParameterStore().save(1, QStringLiteral("新描述"), {QStringLiteral("工程部")}, shown);
        QCOMPARE(saved, other.isEmpty());
        QCOMPARE(storedValues(db, 1), saved ? QStringList{QStringLiteral("工程部")} : before);
    }

    // A list of blank lines deletes every value; an empty description is
    // stored as empty text, not as Null.
    void emptyListAndDescription()
    {
        TestDatabase db;
        addValues(db, 1, {QStringLiteral("人事部")});
        db.openMain();
        ParameterStore().save(1, QString(), {QString()});
        QVERIFY(storedValues(db, 1).isEmpty());
        const QVariant description = storedDescription(db, 1);
        QVERIFY(!description.isNull());
        QCOMPARE(description.toString(), QString());
    }

    // The database refuses one value after the old ones were deleted and
    // another was written: description and list stay as they were.
    void refusedValueLeavesEverything()
    {
        TestDatabase db;
        db.exec(QStringLiteral("update csm set csms=? where id=1"), {QStringLiteral("旧描述")});
        addValues(db, 1, {QStringLiteral("人事部"), QStringLiteral("财务部")});
        db.refuse(QStringLiteral("insert"), QStringLiteral("csz"), QStringLiteral("new.csz = '坏值'"),
                  QStringLiteral("csz refused"));
        db.openMain();
        try {
            ParameterStore().save(1, QStringLiteral("新描述"), {QStringLiteral("好值"), QStringLiteral("坏值")});
            QFAIL("the refused value was written");
        } catch (const Error &e) {
            QVERIFY2(e.description().contains(QStringLiteral("csz refused")), qPrintable(e.description()));
        }
        QCOMPARE(storedDescription(db, 1).toString(), QStringLiteral("旧描述"));
        QCOMPARE(storedValues(db, 1), (QStringList{QStringLiteral("人事部"), QStringLiteral("财务部")}));
        QCOMPARE(cnMain().transactionDepth(), 0);
    }
};

QTEST_MAIN(TstParameterStore)
#include "tst_parameterstore.moc"
