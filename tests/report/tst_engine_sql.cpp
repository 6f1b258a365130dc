// The engine on the program's databases: a report of a table or a query,
// sorted by its groups, with a formula the database computes and one the
// script computes, and report totals from aggregate queries, on SQLite and
// on PostgreSQL.

#include "report/engine/reportmodel.h"
#include "report/engine/rptpre.h"
#include "report/model/source.h"
#include "support/testsupport.h"
#include "tst_engine_fixtures.h"

#include <QApplication>
#include <QTest>

using namespace enginefixtures;
namespace ado = platform::ado;

// Each data row takes one report definition through two checks. The SQL built from its source,
// groups and formulas must match exactly, spaces included. Then a full print into a
// RecordingTarget must leave the expected work-table lines and report totals.
class TstEngineSql : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test and fixes the default locale, so formatting through a
    // default QLocale doesn't depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void reportOfTableOrQuery_data()
    {
        // QFETCH looks these columns up by name and type, so both must agree with the test
        // function below.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("lines");
        // A line is the mark, then cells for columns 0 to 6: region, dept, name, qty, price,
        // amount and the script formula. In the first, 3 * 2.50 gives 7.50, and qty 3 exceeds 2,
        // so the last cell is 3. Each department's footer comes before the footer of the region
        // enclosing it.
        const QStringList byName{
            QStringLiteral(" |East|A|n2|3|2.50|7.50|3"), QStringLiteral(" |East|A|n1|2|10.00|20.00|0"),
            QStringLiteral("GF| | | | 5| | | "),         QStringLiteral(" |East|B|n3|1|4.00|4.00|0"),
            QStringLiteral("GF| | | | 1| | | "),         QStringLiteral("GF|合计| | | | |31.50| "),
            QStringLiteral(" |West|A|n4|4|1.25|5.00|4"), QStringLiteral("GF| | | | 4| | | "),
            QStringLiteral("GF|合计| | | | |5.00| "),
        };
        // The group fields go ahead of the query's own sort key, which then only orders names
        // within a department: n2 before n1.
        QTest::newRow("query")
            << int(DataMode::RptSql)
            << QStringLiteral("select region, dept, name, qty, price from rpt_staff order by name desc")
            << QStringLiteral("select qty*price, region, dept, name, qty, price from rpt_staff  order by region,dept,name desc")
            << byName;
        QStringList byTable = byName;
        // Without the query's own order the names of a group come as the
        // database keeps them: n1 before n2 here.
        byTable.swapItemsAt(0, 1);
        QTest::newRow("table") << int(DataMode::rpttable) << QStringLiteral("rpt_staff")
                               << QStringLiteral("select qty*price,* from rpt_staff order by  region,dept") << byTable;
    }

    void reportOfTableOrQuery()
    {
        QFETCH(int, mode);
        QFETCH(QString, source);
        QFETCH(QString, statement);
        QFETCH(QStringList, lines);
        // Declared first so that it is destroyed last, after the connection and the report that
        // use it.
        testsupport::TestDatabase db;
        db.exec(QStringLiteral("create table rpt_staff (region varchar(10), dept varchar(10), name varchar(10), "
                               "qty integer, price numeric(10,2))"));
        // Stored out of order; the groups sort them.
        db.exec(QStringLiteral("insert into rpt_staff values ('West', 'A', 'n4', 4, 1.25)"));
        db.exec(QStringLiteral("insert into rpt_staff values ('East', 'B', 'n3', 1, 4.00)"));
        // n1 goes in before n2 because the table case expects that order within East, A.
        db.exec(QStringLiteral("insert into rpt_staff values ('East', 'A', 'n1', 2, 10.00)"));
        db.exec(QStringLiteral("insert into rpt_staff values ('East', 'A', 'n2', 3, 2.50)"));
        const ConnectionPtr cn(new ado::Connection);
        cn->Open(db.connectionString());

        Report report;
        report.setDataMode(DataMode(mode));
        report.setDbConnect(QVariant::fromValue(cn));
        report.setDataSource(source);
        report.reportFont()->setName(QStringLiteral("宋体"));
        report.reportFont()->setSize(10.5);
        ClsDetail *detail = report.detail();
        // The fields come from the source just set; none are added by hand. Stopping here on a
        // wrong count also protects the at(4) below.
        QCOMPARE(detail->fields()->count(), 5);
        detail->fields()->at(4)->setNumformat(QStringLiteral("0.00"));
        detail->formulas()->Add();
        detail->formulas()->Add();
        ClsFormula *amount = detail->formulas()->at(0);
        // Plain arithmetic reaches the database as qty*price, the first column selected. The
        // conditional formula below appears in neither expected statement.
        amount->setExpression(QStringLiteral("{qty}*{price}"));
        amount->setNumformat(QStringLiteral("0.00"));
        amount->setColumn(5);
        ClsFormula *big = detail->formulas()->at(1);
        big->setExpression(QStringLiteral("if {qty} > 2 then Formula = {qty} else Formula = 0"));
        big->setColumn(6);
        report.groups()->Add();
        report.groups()->Add();
        // Group 0 is the inner one and group 1 the outer, hence "region,dept" in the sort.
        ClsGroup *dept = report.groups()->at(0);
        ClsGroup *region = report.groups()->at(1);
        dept->setGroupField(QStringLiteral("dept"));
        dept->setNewPager(false);
        region->setGroupField(QStringLiteral("region"));
        region->setNewPager(false);
        addFunction(dept->groupFooter()->functions(), FunType::Rptsum, FunDataType::Field, 3, 3, DataType::sqlinteger);
        region->groupFooter()->labels()->Add();
        region->groupFooter()->labels()->at(0)->setCaption(QStringLiteral("合计"));
        // Source index 0 is the amount formula and 5 its print column. East gives 7.50 + 20.00 +
        // 4.00 = 31.50.
        addFunction(region->groupFooter()->functions(), FunType::Rptsum, FunDataType::Formula, 0, 5, DataType::sqlNumeric)
            ->setNumformat(QStringLiteral("0.00"));
        addFunction(report.reportFooter()->functions(), FunType::Rptsum, FunDataType::Field, 3, 3, DataType::sqlinteger);
        // (5.00 + 4.00 + 20.00 + 7.50) / 4 = 9.125, expected as 9.13 although the value type
        // passed is sqlinteger.
        addFunction(report.reportFooter()->functions(), FunType::RptAve, FunDataType::Formula, 0, 5, DataType::sqlinteger);
        addFunction(report.reportFooter()->functions(), FunType::RptMax, FunDataType::Field, 4, 4, DataType::sqlNumeric);

        {
            // The scope ends this model and preparation before ClsPrint works on the same report.
            const auto model = reportModelOf(&report);
            ReportPreparation preparation(model.get());
            QCOMPARE(preparation.sourceStatement(preparation.InitGroups()), statement);
        }
        RecordingTarget surface;
        ClsPrint print;
        print.setRepNew(&report);
        print.setObjPrint(&surface);
        // The list is shared between runs; emptied here, it names only this run's tables when
        // preparedLines reads it.
        WorkTableList().clear();
        print.RepPrint();
        QCOMPARE(preparedLines(WorkTableList()), lines);
        // The totals: the field sum as a whole number, the formula average
        // and the field maximum with two places.
        CltLabels *totals = report.reportFooter()->labels();
        // The test adds no labels to the report footer: printing makes one per function, in the
        // order added.
        QCOMPARE(totals->count(), 3);
        QCOMPARE(totals->at(0)->caption(), QStringLiteral("10"));
        QCOMPARE(totals->at(1)->caption(), QStringLiteral("9.13"));
        QCOMPARE(totals->at(2)->caption(), QStringLiteral("10.00"));
        QCOMPARE(totals->at(1)->column(), short(5));
        // Checks that the average also reaches the displayed page, not just the footer's labels.
        QVERIFY(surface.shown.first().texts().contains(QStringLiteral("9.13")));
    }
};

QTEST_MAIN(TstEngineSql)
#include "tst_engine_sql.moc"
