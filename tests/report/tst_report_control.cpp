// The Report control as a host drives it: placed on a window through the
// component layer, its members reached by name, its settings kept with the
// window, its report handed to stand-ins for the engine and the windows.

#include "platform/twips.h"
#include "report/common/grpmain.h"
#include "report/common/registration.h"
#include "report/controls/outputs.h"
#include "report/controls/report.h"
#include "tst_report_fixtures.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QSettings>
#include <QSignalSpy>

using fixtures::errorOf;
using platform::com::ControlSite;
using platform::com::Dispatch;
using namespace vellium;

namespace {

constexpr int NoError = 0;
// These two values do not fit a positive int, so they are written unsigned and converted. Both
// sides of a comparison then hold the same negative number.
constexpr int Range = int(0x80047D70u);
constexpr int EmptyConnection = int(0x80047D72u);
// Run-time error numbers as Visual Basic uses them. They are raised for a missing object, a
// repeated collection key, an object that cannot be created and a value of the wrong type.
constexpr int NoObject = 91, DuplicateKey = 457, CannotCreate = 429, TypeMismatch = 13;

// Counts of the labels, totals, groups, fields and formulas of every band.
QList<int> bandCounts(const Dispatch &report)
{
    // Goes through the member names as a host would, so it also checks that the bands and their
    // lists can be reached by name.
    const auto count = [&](const char *band, const char *list) {
        return report.getObject(QString::fromLatin1(band)).getObject(QString::fromLatin1(list)).get(QStringLiteral("Count")).toInt();
    };
    // Nine numbers in a fixed order, which is why the tests compare with nine zeros or nine ones.
    // The detail fields are left out, as fieldKeys() covers them.
    return {count("ReportHeader", "Labels"), count("ReportFooter", "Labels"), count("ReportFooter", "Functions"),
            count("PageHeader", "Labels"),   count("PageFooter", "Labels"),   count("PageFooter", "Functions"),
            report.getObject(QStringLiteral("Groups")).get(QStringLiteral("Count")).toInt(),
            count("Detail", "Formulas"),     count("FaxPageFooter", "Labels")};
}

// One item in every band but the detail fields.
void describe(const Dispatch &report)
{
    // Together with the loops and calls below this adds to each of the nine lists that
    // bandCounts() reads, so an empty report then counts 1 everywhere. A second call on a filled
    // report would give 2.
    for (const char *band : {"ReportHeader", "ReportFooter", "PageHeader", "PageFooter", "FaxPageFooter"})
        report.getObject(QString::fromLatin1(band)).getObject(QStringLiteral("Labels")).call(QStringLiteral("Add"));
    for (const char *band : {"ReportFooter", "PageFooter"})
        report.getObject(QString::fromLatin1(band)).getObject(QStringLiteral("Functions")).call(QStringLiteral("Add"));
    report.getObject(QStringLiteral("Groups")).call(QStringLiteral("Add"));
    report.getObject(QStringLiteral("Detail")).getObject(QStringLiteral("Formulas")).call(QStringLiteral("Add"));
}

// Lists the detail fields in their enumeration order as name@column, such as "zwmc@0". Names are
// taken unchanged, so a trailing blank stays visible in the result.
QStringList fieldKeys(const Dispatch &report)
{
    QStringList out;
    for (const QVariant &v : report.getObject(QStringLiteral("Detail")).getObject(QStringLiteral("Fields")).enumerate()) {
        const Dispatch field = Dispatch::from(v);
        out << QStringLiteral("%1@%2").arg(field.get(QStringLiteral("FieldName")).toString()).arg(field.get(QStringLiteral("Column")).toInt());
    }
    return out;
}

} // namespace

// Stand-ins for the objects the control hands its report to. Each records
// what the control gave it while it worked.
class FakeEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *RepNew MEMBER repNew)
    Q_PROPERTY(QObject *ObjPrint MEMBER objPrint)
public:
    // Logs whether the control took back both links before it let the engine go. "none" appears
    // only if the report and the target are both null by then.
    ~FakeEngine() override { log << QStringLiteral("released holding %1").arg(repNew || objPrint ? "links" : "none"); }
    Q_INVOKABLE void RepPrint()
    {
        // Logs the table list as it stands when the engine starts, which shows whether the control
        // emptied it first.
        log << QStringLiteral("RepPrint of %1 list=[%2] target=%3")
                   .arg(repNew ? repNew->objectName() : QString(), WorkTableList(),
                        objPrint ? objPrint->objectName() : QString());
        // Leaves table names behind as a preparation would. The next print can log an empty list
        // only if the control clears them.
        WorkTableList() = QStringLiteral("rows,page,");
    }
    QObject *repNew = nullptr;
    QObject *objPrint = nullptr;
    inline static QStringList log;
};

class FakePreviewForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject *OwnerReport MEMBER owner)
public:
    // Replaces the modal loop by a log entry and returns at once, so a modal preview does not
    // block the test.
    int exec() override
    {
        FakeEngine::log << QStringLiteral("shown modally owner=%1").arg(owner ? owner->objectName() : QString());
        return 0;
    }
    QObject *owner = nullptr;
};

class FakeExport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *RepNew MEMBER repNew)
public:
    // The two overloads let the log tell which way the control went: without an argument the
    // report comes from RepNew, with one the grid is passed directly.
    Q_INVOKABLE void Export()
    {
        FakeEngine::log << QStringLiteral("Export report=%1").arg(repNew ? repNew->objectName() : QString());
        ExportFileName() = writes;
    }
    Q_INVOKABLE void Export(QObject *grid)
    {
        FakeEngine::log << QStringLiteral("Export grid=%1").arg(grid ? grid->objectName() : QString());
        ExportFileName() = writes;
    }
    QObject *repNew = nullptr;
    // The file name either overload pretends to have written. init() does not reset it, so a test
    // that depends on it sets it first.
    inline static QString writes;
};

class FakeMailForm : public QDialog {
    Q_OBJECT
public:
    int exec() override
    {
        // Reads the file name when the form is run, so the entry shows what the control had ready
        // at that point.
        FakeEngine::log << QStringLiteral("mail %1").arg(ExportFileName());
        return 0;
    }
};

class TstReportControl : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every call opens the same ini file, and what one test saves is there for the next. A test
    // that expects defaults therefore needs a window or control name that no other test saves
    // under.
    std::unique_ptr<QSettings> settings()
    {
        return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("controls.ini")), QSettings::IniFormat);
    }

private slots:
    void initTestCase()
    {
        // Set ahead of the registration, so that the entries go to the temporary directory.
        // ControlSite::place later finds the control by its name Vellium.Report.
        qputenv("PELORA_COM_REGISTRY", m_dir.filePath(QStringLiteral("registry.json")).toLocal8Bit());
        QCOMPARE(DllRegisterServer(), platform::com::S_OK);
        setOutputMaker(OutputClass::ClsPrint, [] { return new FakeEngine; });
        // A bare object is enough as the printer, since only its name is read, for the target
        // shown in the engine's log.
        setOutputMaker(OutputClass::SystemPrinter, [] {
            auto *printer = new QObject;
            printer->setObjectName(QStringLiteral("printer"));
            return printer;
        });
        setOutputMaker(OutputClass::PreviewForm, [] { return new FakePreviewForm; });
        // One class serves both exports. Which overload ran is what tells a report export from a
        // grid export.
        setOutputMaker(OutputClass::ClsExport, [] { return new FakeExport; });
        setOutputMaker(OutputClass::ClsGridExport, [] { return new FakeExport; });
        setOutputMaker(OutputClass::MailForm, [] { return new FakeMailForm; });
    }

    // The log and the table list are global, so every test starts with both empty.
    void init()
    {
        FakeEngine::log.clear();
        WorkTableList().clear();
    }

    void newValues_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("expected");
        const QList<QPair<const char *, QVariant>> rows = {
            {"PrintOrientation", false}, {"AutoPaper", true}, {"RepFootChange", false}, {"ControlBox", true},
            {"DataSource", QString()},   {"LeftMargin", 500}, {"RightMargin", 500},      {"TopMargin", 500},
            {"BottomMargin", 500},       {"MDIChild", false}, {"ReportTitle", QString()}, {"SysName", QString()},
            {"BorderStyle", 1},          {"DataMode", 3},     {"ReportType", 1},          {"WindowState", 0},
            {"DrawLine", true},          {"PreviewStyle", 0}, {"PrintStyle", 0},
        };
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString::fromLatin1(row.first) << row.second;
    }

    void newValues()
    {
        QFETCH(QString, member);
        QFETCH(QVariant, expected);
        // Declared before the site, so that the window is destroyed after it.
        QWidget host;
        std::unique_ptr<ControlSite> site(ControlSite::place(QStringLiteral("Vellium.Report"), &host, QStringLiteral("fresh"), settings().get()));
        // Compared as text, so the exact number type behind a member does not matter: 500 held as
        // a double and as an int both read "500".
        QCOMPARE(site->dispatch().get(member).toString(), expected.toString());
    }

    void newControlHasEmptyModelAndDefaultFont()
    {
        Report report;
        const Dispatch host(&report);
        QCOMPARE(bandCounts(host), QList<int>(9, 0));
        QCOMPARE(host.getObject(QStringLiteral("Detail")).getObject(QStringLiteral("Fields")).get(QStringLiteral("Count")).toInt(), 0);
        QVERIFY(host.getObject(QStringLiteral("GridSource")).isNothing());
        QVERIFY(host.getObject(QStringLiteral("DbConnect")).isNothing());
        // A control created without a site takes the application's font family.
        QCOMPARE(host.getObject(QStringLiteral("Font")).get(QStringLiteral("Name")).toString(), QGuiApplication::font().family());
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("text");
        // Names each row after the member and its value. A text of 0 means that no message is
        // checked.
        const auto row = [](const char *member, QVariant v, int error, int text = 0) {
            QTest::addRow("%s=%s", member, qPrintable(v.toString())) << QString::fromLatin1(member) << v << error << text;
        };
        // DataMode accepts 0 to 4 and has a message of its own, 2105. The other checked members
        // share 2104. The rows take the values on either side of a limit.
        row("DataMode", 5, Range, 2105);
        row("DataMode", -1, Range, 2105);
        row("DataMode", 4, NoError);
        row("BorderStyle", 6, Range, 2104);
        row("BorderStyle", 5, NoError);
        row("ReportType", 2, Range, 2104);
        row("ReportType", 0, NoError);
        row("WindowState", 3, Range, 2104);
        row("WindowState", 2, NoError);
        row("LeftMargin", -1, Range, 2104);
        row("LeftMargin", 0, NoError);
        // Margins are compared as fractions: -0.5 is refused and is not rounded to 0 first.
        row("RightMargin", -0.5, Range, 2104);
        row("TopMargin", -1, Range, 2104);
        row("BottomMargin", -1, Range, 2104);
        row("BottomMargin", 1000, NoError);
        // PreviewStyle and PrintStyle have no range check, so 7 and 9 are taken and read back
        // unchanged.
        row("PreviewStyle", 7, NoError);
        row("PrintStyle", 9, NoError);
    }

    void ranges()
    {
        QFETCH(QString, member);
        QFETCH(QVariant, value);
        QFETCH(int, error);
        QFETCH(int, text);
        Report report;
        const Dispatch host(&report);
        const QVariant before = host.get(member);
        // The value is set twice, here for the message text and in the next line for the number,
        // so a set must give the same outcome when repeated.
        const QString description = fixtures::descriptionOf([&] { host.set(member, value); });
        QCOMPARE(errorOf([&] { host.set(member, value); }), error);
        if (text)
            QCOMPARE(description, resString(text));
        // A refused value must leave the member as it was before.
        QCOMPARE(host.get(member).toString(), error ? before.toString() : value.toString());
    }

    void enumerationsKeepTheirOwnValues()
    {
        Report report;
        const Dispatch host(&report);
        // The name RptBatch exists in two enumerations with different values, 4 for DataMode and 0
        // for ReportType.
        QCOMPARE(host.constant(QStringLiteral("DataMode"), QStringLiteral("RptBatch")), 4);
        QCOMPARE(host.constant(QStringLiteral("ReportType"), QStringLiteral("RptBatch")), 0);
        QCOMPARE(host.constant(QStringLiteral("WindowState"), QStringLiteral("RptMaxnized")), 2);
        QCOMPARE(host.constant(QStringLiteral("PrinterStyle"), QStringLiteral("RptSide")), 1);
        // Given as text, the name must be looked up in the enumeration of the member being set. A
        // single shared table would give one of the two members the wrong number.
        host.set(QStringLiteral("DataMode"), QStringLiteral("RptBatch"));
        host.set(QStringLiteral("ReportType"), QStringLiteral("RptBatch"));
        QCOMPARE(host.get(QStringLiteral("DataMode")).toInt(), 4);
        QCOMPARE(host.get(QStringLiteral("ReportType")).toInt(), 0);
        host.set(QStringLiteral("ReportType"), QStringLiteral("RptInteractive"));
        QCOMPARE(host.get(QStringLiteral("ReportType")).toInt(), 1);
    }

    void keepsItsSize()
    {
        QWidget window;
        std::unique_ptr<ControlSite> site(ControlSite::place(QStringLiteral("Vellium.Report"), &window, QStringLiteral("sized"), settings().get()));
        auto *control = qobject_cast<QWidget *>(site->control());
        control->resize(400, 300);
        // The 400 by 300 pixels are not kept: the control returns to 480 by 480 twips whatever
        // size it is given.
        QCOMPARE(control->size(), platform::twipsToPixels(480, 480));
    }

    void bindingByRecordSet()
    {
        Report report;
        const Dispatch host(&report);
        describe(host);
        QCOMPARE(bandCounts(host), QList<int>({1, 1, 1, 1, 1, 1, 1, 1, 1}));
        auto rs = fixtures::recordset({QStringLiteral("zwmc"), QStringLiteral("  "), QStringLiteral("fjh "), QStringLiteral("mj")}, 2);
        // Moves the cursor past the last row, so that the binding's return to the first row can be
        // seen in AbsolutePosition below.
        rs->MoveLast();
        rs->MoveNext();
        QVERIFY(rs->isEOF());
        WorkTableList() = QStringLiteral("a,b,c");

        // The mode comes first, because only in mode 0 does setting DbConnect read the columns and
        // reset the model.
        host.set(QStringLiteral("DataMode"), 0);
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(rs.get()));
        // The column whose name is only blanks is left out and uses up no number, so mj gets 2 and
        // not 3. The blank after fjh is kept.
        QCOMPARE(fieldKeys(host), QStringList({QStringLiteral("zwmc@0"), QStringLiteral("fjh @1"), QStringLiteral("mj@2")}));
        // Binding empties every band filled by describe() and, as the next check shows, the table
        // list too.
        QCOMPARE(bandCounts(host), QList<int>(9, 0));
        QVERIFY(WorkTableList().isEmpty());
        QCOMPARE(rs->AbsolutePosition(), 1);
        // Field names are found without regard to case. The trailing blank belongs to the name and
        // is given here as well.
        const Dispatch first = Dispatch::from(host.getObject(QStringLiteral("Detail")).call(QStringLiteral("Fields"), {QStringLiteral("FJH ")}));
        QCOMPARE(first.get(QStringLiteral("FieldCaption")).toString(), QString());
        QCOMPARE(first.get(QStringLiteral("Width")).toDouble(), 1000.0);
        QCOMPARE(first.get(QStringLiteral("Selected")).toBool(), true);
        QCOMPARE(host.getObject(QStringLiteral("DbConnect")).object(), rs.get());

        // A set the host deletes is no longer referred to.
        rs.reset();
        QVERIFY(host.getObject(QStringLiteral("DbConnect")).isNothing());
    }

    void sharedRecordSetIsKeptWhileBound()
    {
        Report report;
        const Dispatch host(&report);
        // release() hands the set over to the shared pointer. Without it two owners would delete
        // the same object.
        platform::ado::RecordsetPtr rs(fixtures::recordset({QStringLiteral("a"), QStringLiteral("b")}).release());
        // Observes the set without keeping it alive, so it shows when the last owner has let go.
        QPointer<platform::ado::Recordset> watch(rs.data());
        host.set(QStringLiteral("DataMode"), 0);
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(rs));
        rs.reset();
        // After the reset the control holds the only reference, so a live set proves that the
        // control shares ownership.
        QVERIFY(watch);
        QCOMPARE(fieldKeys(host), QStringList({QStringLiteral("a@0"), QStringLiteral("b@1")}));
        // An empty value unbinds the source, which gives up the last reference and deletes the
        // set.
        host.set(QStringLiteral("DbConnect"), QVariant());
        QVERIFY(!watch);
    }

    void sharedConnectionIsKeptWhileBound()
    {
        fixtures::SqliteSource source;
        Report report;
        const Dispatch host(&report);
        // A weak pointer does not count as an owner, so it becomes null as soon as both the
        // fixture and the control have let go.
        const QWeakPointer<platform::ado::Connection> watch = source.connection;
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(source.connection));
        // The host lets its connection go; the control still reads through it.
        source.connection.reset();
        QVERIFY(!watch.isNull());
        // The query runs after the host's own reference is gone, so the columns can only have been
        // read through the control's reference.
        host.set(QStringLiteral("DataSource"), QStringLiteral("select * from fc_zy"));
        QCOMPARE(fieldKeys(host), QStringList({QStringLiteral("zwmc@0"), QStringLiteral("fjh@1"), QStringLiteral("mj@2")}));
        host.set(QStringLiteral("DbConnect"), QVariant());
        QVERIFY(watch.isNull());

        // A plain pointer cannot be kept alive, so it is not taken.
        platform::ado::Connection plain;
        QCOMPARE(errorOf([&] { host.set(QStringLiteral("DbConnect"), QVariant::fromValue(&plain)); }), TypeMismatch);
        QVERIFY(host.getObject(QStringLiteral("DbConnect")).isNothing());
    }

    void nonObjectIsRefusedAsSource_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariant>("value");
        // Mode 0 reads the columns when a source is set and mode 3 only stores it, so the refusal
        // is checked on both paths.
        for (int mode : {0, 3}) {
            QTest::addRow("text, mode %d", mode) << mode << QVariant(QStringLiteral("Driver=SQLite;Database=x.db"));
            QTest::addRow("number, mode %d", mode) << mode << QVariant(5);
            QTest::addRow("date, mode %d", mode) << mode << QVariant(QDate(2000, 1, 1));
        }
    }

    void nonObjectIsRefusedAsSource()
    {
        QFETCH(int, mode);
        QFETCH(QVariant, value);
        Report report;
        const Dispatch host(&report);
        const auto rs = fixtures::recordset({QStringLiteral("a"), QStringLiteral("b")});
        host.set(QStringLiteral("DataMode"), 0);
        // A valid set is bound first, so the test can show that the refused value disturbs neither
        // the source nor the fields read from it.
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(rs.get()));
        host.set(QStringLiteral("DataMode"), mode);
        QCOMPARE(errorOf([&] { host.set(QStringLiteral("DbConnect"), value); }), TypeMismatch);
        QCOMPARE(host.getObject(QStringLiteral("DbConnect")).object(), rs.get());
        QCOMPARE(fieldKeys(host), QStringList({QStringLiteral("a@0"), QStringLiteral("b@1")}));
    }

    void emptyRecordSetStaysWhereItIs()
    {
        Report report;
        const Dispatch host(&report);
        // Made without a row count and therefore empty, as the EOF check below confirms. The
        // fields come from the columns, so they are filled all the same.
        auto rs = fixtures::recordset({QStringLiteral("a"), QStringLiteral("b")});
        host.set(QStringLiteral("DataMode"), 0);
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(rs.get()));
        QVERIFY(rs->isEOF());
        QCOMPARE(fieldKeys(host), QStringList({QStringLiteral("a@0"), QStringLiteral("b@1")}));
    }

    void repeatedColumnNameFails()
    {
        Report report;
        const Dispatch host(&report);
        auto rs = fixtures::recordset({QStringLiteral("fjh"), QStringLiteral("FJH")});
        host.set(QStringLiteral("DataMode"), 0);
        // Fields are keyed without regard to case, so FJH collides with fjh and the second one
        // fails as a duplicate key.
        QCOMPARE(errorOf([&] { host.set(QStringLiteral("DbConnect"), QVariant::fromValue(rs.get())); }), DuplicateKey);
    }

    void recordSetOutsideRecordSetModeIsOnlyStored()
    {
        Report report;
        const Dispatch host(&report);
        auto first = fixtures::recordset({QStringLiteral("a")});
        auto second = fixtures::recordset({QStringLiteral("x"), QStringLiteral("y")});
        host.set(QStringLiteral("DataMode"), 0);
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(first.get()));
        describe(host);
        WorkTableList() = QStringLiteral("a,b,c");
        // Outside mode 0 a new record set replaces only the reference. The fields of the first
        // set, the bands and the table list all stay, which the checks below go through one by
        // one.
        host.set(QStringLiteral("DataMode"), 3);
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(second.get()));
        QCOMPARE(fieldKeys(host), QStringList({QStringLiteral("a@0")}));
        QCOMPARE(bandCounts(host), QList<int>({1, 1, 1, 1, 1, 1, 1, 1, 1}));
        QCOMPARE(WorkTableList(), QStringLiteral("a,b,c"));
        QCOMPARE(host.getObject(QStringLiteral("DbConnect")).object(), second.get());
    }

    void bindingByQueryAndTable()
    {
        fixtures::SqliteSource source;
        Report report;
        const Dispatch host(&report);
        // A new report is in mode 3, where the source is a query, so the mode need not be set for
        // the first part.
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(source.connection));
        describe(host);
        WorkTableList() = QStringLiteral("a,b,c");
        host.set(QStringLiteral("DataSource"), QStringLiteral("select zwmc, fjh as room from fc_zy order by fjh"));
        // A field takes the name the query gives its column, so fjh appears under its alias room.
        QCOMPARE(fieldKeys(host), QStringList({QStringLiteral("zwmc@0"), QStringLiteral("room@1")}));
        QCOMPARE(bandCounts(host), QList<int>(9, 0));
        QVERIFY(WorkTableList().isEmpty());

        host.set(QStringLiteral("DataMode"), 2);
        // The blanks are dropped for finding the table, but the text is stored as given and read
        // back with them.
        host.set(QStringLiteral("DataSource"), QStringLiteral("  fc_zy  "));
        QCOMPARE(fieldKeys(host), QStringList({QStringLiteral("zwmc@0"), QStringLiteral("fjh@1"), QStringLiteral("mj@2")}));
        QCOMPARE(host.get(QStringLiteral("DataSource")).toString(), QStringLiteral("  fc_zy  "));

        // The database's refusal reaches the host; the bands are empty already.
        describe(host);
        // The number is the database's own, so the test only asks that there is an error. The
        // bands were emptied before the table was looked up and stay empty after the failure.
        QVERIFY(errorOf([&] { host.set(QStringLiteral("DataSource"), QStringLiteral("no_such_table")); }) != NoError);
        QCOMPARE(bandCounts(host), QList<int>(9, 0));

        // Grid and batch modes keep the text and leave the fields empty.
        host.set(QStringLiteral("DataMode"), 1);
        host.set(QStringLiteral("DataSource"), QStringLiteral("fc_zy"));
        QCOMPARE(fieldKeys(host), QStringList());
    }

    void dataSourceNeedsAConnection()
    {
        Report report;
        const Dispatch host(&report);
        describe(host);
        // With no connection object at all the error is 91. A connection that exists but was never
        // opened gives the control's own error, checked below.
        QCOMPARE(errorOf([&] { host.set(QStringLiteral("DataSource"), QStringLiteral("fc_zy")); }), NoObject);

        const auto unopened = QSharedPointer<platform::ado::Connection>::create();
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(unopened));
        WorkTableList() = QStringLiteral("a,b,c");
        QCOMPARE(fixtures::descriptionOf([&] { host.set(QStringLiteral("DataSource"), QStringLiteral("fc_zy")); }), resString(2103));
        QCOMPARE(errorOf([&] { host.set(QStringLiteral("DataSource"), QStringLiteral("fc_zy")); }), EmptyConnection);
        // The connection is checked before anything is cleared, so this failure leaves the source,
        // the bands and the table list untouched. That differs from a table the database refuses,
        // where the bands are already empty.
        QCOMPARE(host.get(QStringLiteral("DataSource")).toString(), QString());
        QCOMPARE(bandCounts(host), QList<int>({1, 1, 1, 1, 1, 1, 1, 1, 1}));
        QCOMPARE(WorkTableList(), QStringLiteral("a,b,c"));

        // In record-set mode the control keeps no DataSource.
        fixtures::SqliteSource source;
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(source.connection));
        // With an open connection the mode alone decides: the source is dropped without an error,
        // and the table list is not cleared either.
        host.set(QStringLiteral("DataMode"), 0);
        host.set(QStringLiteral("DataSource"), QStringLiteral("fc_zy"));
        QCOMPARE(host.get(QStringLiteral("DataSource")).toString(), QString());
        QCOMPARE(WorkTableList(), QStringLiteral("a,b,c"));
    }

    void settingsKeptPerWindowAndControl()
    {
        auto store = settings();
        {
            // The first window and its site live in a block of their own and are gone before the
            // second is placed, so the values read later can only come from the store.
            QWidget window;
            window.setObjectName(QStringLiteral("frmFees"));
            std::unique_ptr<ControlSite> site(ControlSite::place(QStringLiteral("Vellium.Report"), &window, QStringLiteral("rptList"), store.get()));
            const Dispatch host = site->dispatch();
            host.set(QStringLiteral("ReportTitle"), QStringLiteral("收费清单"));
            host.set(QStringLiteral("WindowState"), 2);
            host.set(QStringLiteral("PrintStyle"), 1);
            // This member and RepFootChange are moved off their defaults so that it shows when
            // they are not stored: after loading they are back at 0 and false.
            host.set(QStringLiteral("PreviewStyle"), 1);
            host.set(QStringLiteral("RepFootChange"), true);
            host.set(QStringLiteral("LeftMargin"), 800);
            host.set(QStringLiteral("DataMode"), 0);
            host.getObject(QStringLiteral("Font")).set(QStringLiteral("Size"), 15);
            site->save();
        }
        store->sync();
        // A key is built from the window's name, the control's name, Properties and the member.
        // The first two parts are what keep controls apart.
        QCOMPARE(store->value(QStringLiteral("frmFees/rptList/Properties/ReportTitle")).toString(), QStringLiteral("收费清单"));
        QVERIFY(!store->contains(QStringLiteral("frmFees/rptList/Properties/AutoPaper")));   // at its default
        QVERIFY(!store->contains(QStringLiteral("frmFees/rptList/Properties/PreviewStyle"))); // never stored
        QVERIFY(!store->contains(QStringLiteral("frmFees/rptList/Properties/RepFootChange")));

        QWidget window;
        window.setObjectName(QStringLiteral("frmFees"));
        std::unique_ptr<ControlSite> loaded(ControlSite::place(QStringLiteral("Vellium.Report"), &window, QStringLiteral("rptList"), store.get()));
        const Dispatch host = loaded->dispatch();
        QCOMPARE(host.get(QStringLiteral("ReportTitle")).toString(), QStringLiteral("收费清单"));
        QCOMPARE(host.get(QStringLiteral("WindowState")).toInt(), 2);
        QCOMPARE(host.get(QStringLiteral("PrintStyle")).toInt(), 1);
        QCOMPARE(host.get(QStringLiteral("LeftMargin")).toDouble(), 800.0);
        QCOMPARE(host.get(QStringLiteral("DataMode")).toInt(), 0);
        QCOMPARE(host.get(QStringLiteral("PreviewStyle")).toInt(), 0);
        QCOMPARE(host.get(QStringLiteral("RepFootChange")).toBool(), false);
        QCOMPARE(host.get(QStringLiteral("AutoPaper")).toBool(), true);
        QCOMPARE(host.getObject(QStringLiteral("Font")).get(QStringLiteral("Size")).toDouble(), 15.0);

        // Another control of the same window and the same control name on
        // another window have settings of their own.
        std::unique_ptr<ControlSite> other(ControlSite::place(QStringLiteral("Vellium.Report"), &window, QStringLiteral("rptOther"), store.get()));
        QCOMPARE(other->dispatch().get(QStringLiteral("ReportTitle")).toString(), QString());
        QWidget elsewhere;
        elsewhere.setObjectName(QStringLiteral("frmOther"));
        std::unique_ptr<ControlSite> away(ControlSite::place(QStringLiteral("Vellium.Report"), &elsewhere, QStringLiteral("rptList"), store.get()));
        QCOMPARE(away->dispatch().get(QStringLiteral("LeftMargin")).toDouble(), 500.0);
    }

    void loadingTakesStoredValuesUnchecked()
    {
        auto store = settings();
        store->setValue(QStringLiteral("frmRaw/rpt/ProgId"), QStringLiteral("Vellium.Report"));
        // Setting LeftMargin to -5 would raise the range error. Loading writes the stored value
        // straight into the control, so it arrives as -5.
        store->setValue(QStringLiteral("frmRaw/rpt/Properties/LeftMargin"), -5);
        store->setValue(QStringLiteral("frmRaw/rpt/Properties/DataMode"), 0);
        // Through the member, a source would be dropped in mode 0. Loaded, it is kept as text and
        // no columns are read, so no connection is needed at this point.
        store->setValue(QStringLiteral("frmRaw/rpt/Properties/DataSource"), QStringLiteral("fc_zy"));
        QWidget window;
        window.setObjectName(QStringLiteral("frmRaw"));
        std::unique_ptr<ControlSite> site(ControlSite::place(QStringLiteral("Vellium.Report"), &window, QStringLiteral("rpt"), store.get()));
        QCOMPARE(site->dispatch().get(QStringLiteral("LeftMargin")).toDouble(), -5.0);
        QCOMPARE(site->dispatch().get(QStringLiteral("DataSource")).toString(), QStringLiteral("fc_zy"));
        QCOMPARE(fieldKeys(site->dispatch()), QStringList());
    }

    void ambientFontIsTheWindows()
    {
        auto store = settings();
        QWidget window;
        window.setObjectName(QStringLiteral("frmFont"));
        QFont windowFont(QStringLiteral("AR PL UMing CN"));
        // Given a size of its own, so the last check shows that the size is taken over together
        // with the family.
        windowFont.setPointSizeF(13);
        window.setFont(windowFont);
        std::unique_ptr<ControlSite> fresh(ControlSite::place(QStringLiteral("Vellium.Report"), &window, QStringLiteral("rpt"), store.get()));
        // A new Report control takes the platform's font ...
        QCOMPARE(fresh->dispatch().getObject(QStringLiteral("Font")).get(QStringLiteral("Name")).toString(), QGuiApplication::font().family());
        // Saving stores the font among the rest. Removing just that key afterwards gives a control
        // that is loaded, not new, but has no font of its own.
        fresh->save();
        // ... and one loaded without a stored font takes the window's.
        QVERIFY(store->contains(QStringLiteral("frmFont/rpt/Properties/Font")));
        store->remove(QStringLiteral("frmFont/rpt/Properties/Font"));
        std::unique_ptr<ControlSite> ambient(ControlSite::place(QStringLiteral("Vellium.Report"), &window, QStringLiteral("rpt"), store.get()));
        const Dispatch font = ambient->dispatch().getObject(QStringLiteral("Font"));
        QCOMPARE(font.get(QStringLiteral("Name")).toString(), windowFont.family());
        QCOMPARE(font.get(QStringLiteral("Size")).toDouble(), 13.0);
    }

    void everySetIsReported()
    {
        QWidget window;
        std::unique_ptr<ControlSite> site(ControlSite::place(QStringLiteral("Vellium.Report"), &window, QStringLiteral("rptSpy"), settings().get()));
        // Records the signals of the site. The first argument of each is the name of the member
        // that was set.
        QSignalSpy spy(site.get(), &ControlSite::propertyChanged);
        const Dispatch host = site->dispatch();
        const QStringList members = {QStringLiteral("ReportTitle"), QStringLiteral("LeftMargin"), QStringLiteral("DataMode"),
                                     QStringLiteral("PreviewStyle"), QStringLiteral("RepFootChange"), QStringLiteral("ControlBox")};
        // Each member is set to the value it already has, so the signal must follow the set itself
        // and not a change of value.
        for (const QString &member : members)
            host.set(member, host.get(member));
        host.set(QStringLiteral("Detail"), host.get(QStringLiteral("Detail")));
        // A DataSource set in record-set mode keeps nothing, but is told all
        // the same.
        fixtures::SqliteSource source;
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(source.connection));
        host.set(QStringLiteral("DataMode"), 0);
        host.set(QStringLiteral("DataSource"), QStringLiteral("fc_zy"));
        // A refused set must not be reported, so LeftMargin appears only once in the list, from
        // the loop above.
        QCOMPARE(errorOf([&] { host.set(QStringLiteral("LeftMargin"), -1); }), Range);
        QStringList reported;
        for (const QList<QVariant> &signal : spy)
            reported << signal.at(0).toString();
        // Compared as an ordered list, so a missing, doubled or misplaced signal fails as well.
        QCOMPARE(reported, members + QStringList({QStringLiteral("Detail"), QStringLiteral("DbConnect"),
                                                  QStringLiteral("DataMode"), QStringLiteral("DataSource")}));
        QVERIFY(site->isDirty());
    }

    void bandSetByReferenceIsShared()
    {
        Report first, second;
        const Dispatch a(&first), b(&second);
        b.set(QStringLiteral("PageHeader"), a.get(QStringLiteral("PageHeader")));
        // The label is added through the first report and counted through the second, which works
        // only if both hold the same band object and not a copy.
        a.getObject(QStringLiteral("PageHeader")).getObject(QStringLiteral("Labels")).call(QStringLiteral("Add"));
        QCOMPARE(b.getObject(QStringLiteral("PageHeader")).getObject(QStringLiteral("Labels")).get(QStringLiteral("Count")).toInt(), 1);
        // A band of another kind is refused with the type mismatch number.
        QCOMPARE(errorOf([&] { b.set(QStringLiteral("PageHeader"), a.get(QStringLiteral("Detail"))); }), 13);
    }

    void printUsesAFreshEngineEachTime()
    {
        Report report;
        report.setObjectName(QStringLiteral("rpt"));
        const Dispatch host(&report);
        // Old names are planted so that the empty list in the engine's first entry shows that the
        // control cleared them before printing.
        WorkTableList() = QStringLiteral("old,list,");
        host.call(QStringLiteral("ReportPrint"));
        host.call(QStringLiteral("ReportPrint"));
        // Each print forgets the last preparation and ends its engine.
        const QStringList once = {QStringLiteral("RepPrint of rpt list=[] target=printer"),
                                  QStringLiteral("released holding none")};
        QCOMPARE(FakeEngine::log, once + once);
    }

    void previewLinksTheWindowWhileItIsOpen()
    {
        Report report;
        report.setObjectName(QStringLiteral("rpt"));
        const Dispatch host(&report);
        WorkTableList() = QStringLiteral("old,list,");
        host.call(QStringLiteral("ReportPreview"));
        // The window is the only entry: ReportPreview starts no engine itself and only empties the
        // table list and links the report to the window.
        QCOMPARE(FakeEngine::log, QStringList({QStringLiteral("shown modally owner=rpt")}));
        QVERIFY(WorkTableList().isEmpty());

        FakePreviewForm *modeless = nullptr;
        // setOutputMaker returns the maker it replaces, which is kept for putting back. The lambda
        // writes to a local variable, so it must not stay installed after this test.
        const OutputMaker old = setOutputMaker(OutputClass::PreviewForm, [&] { return modeless = new FakePreviewForm; });
        host.set(QStringLiteral("PreviewStyle"), 1);
        host.call(QStringLiteral("ReportPreview"));
        // Put back before the checks, because a failing check leaves the function at once and
        // would leave the temporary maker behind.
        setOutputMaker(OutputClass::PreviewForm, old);
        QVERIFY(modeless && modeless->isVisible());
        QCOMPARE(modeless->owner, &report);
        // The open window keeps the library loaded until it goes.
        const int live = server().liveObjects();
        QVERIFY(live > 0);
        delete modeless;
        QCOMPARE(server().liveObjects(), live - 1);
    }

    void exportAndMail()
    {
        Report report;
        report.setObjectName(QStringLiteral("rpt"));
        QObject grid;
        grid.setObjectName(QStringLiteral("grid"));
        const Dispatch host(&report);
        FakeExport::writes = QStringLiteral("/tmp/out.xls");
        host.call(QStringLiteral("Export"));
        // In mode 1 the export takes the grid from GridSource. Mail exports first in the same way
        // and then runs the mail form with the name just written.
        host.set(QStringLiteral("DataMode"), 1);
        host.set(QStringLiteral("GridSource"), QVariant::fromValue(&grid));
        host.call(QStringLiteral("Mail"));
        // A name of nothing but blanks counts as no file, so the second Mail logs an export and no
        // mail entry.
        FakeExport::writes = QStringLiteral("   ");
        host.call(QStringLiteral("Mail"));
        QCOMPARE(FakeEngine::log, QStringList({QStringLiteral("Export report=rpt"), QStringLiteral("Export grid=grid"),
                                               QStringLiteral("mail /tmp/out.xls"), QStringLiteral("Export grid=grid")}));
        host.call(QStringLiteral("ReportBatchRun"));
        QCOMPARE(FakeEngine::log.size(), 4);
    }

    void missingEngineCannotBeCreated()
    {
        // An empty maker leaves nothing to create the engine with, and the host gets error 429.
        // The old maker is put back for the tests that follow.
        const OutputMaker old = setOutputMaker(OutputClass::ClsPrint, {});
        Report report;
        QCOMPARE(errorOf([&] { Dispatch(&report).call(QStringLiteral("ReportPrint")); }), CannotCreate);
        setOutputMaker(OutputClass::ClsPrint, old);
    }
};

QTEST_MAIN(TstReportControl)
#include "tst_report_control.moc"
