// The report model as a host reaches it: by member name through the
// component layer's late binding, with errors as (number, description).

#include "report/controls/report.h"
#include "report/model/bands.h"
#include "report/model/numformat.h"
#include "tst_report_fixtures.h"

#include <QApplication>
#include <QDate>

using fixtures::errorOf;
using platform::com::Dispatch;
using namespace vellium;

namespace {

// The value errorOf gives when the call raises nothing, so tables and direct checks can compare
// success and refusal the same way.
constexpr int NoError = 0;
// The high bit is set, so the unsigned literal becomes a negative int in the cast. That is the
// signed form in which Error::number() is compared here.
constexpr int Range = int(0x80047D70u);
constexpr int NoColumn = int(0x80047D71u);
constexpr int IndexType = int(0x80047D73u);
// Subscript answers an integer position outside the list and MissingKey a text key that is not in
// it. DuplicateKey comes from Add with a key already taken, NoObject from a check that needs an
// owner where there is none, and NotCollection from walking a list that cannot be enumerated.
constexpr int Subscript = 9, MissingKey = 5, DuplicateKey = 457, NoObject = 91, NotCollection = 451;

// Builds a fresh model object from its class name, so that a data table can name classes as text.
// The object belongs to no control, so checks that need an owner fail on it with NoObject. Callers
// keep the returned pointer in a local while a Dispatch works on the raw one.
QSharedPointer<ModelObject> make(const QString &className)
{
    // Built once, on the first call. It holds factories and not objects, so two calls with the
    // same name never share state.
    static const QHash<QString, std::function<QSharedPointer<ModelObject>()>> makers = {
        {QStringLiteral("ClsField"), [] { return makeShared<ClsField>(); }},
        {QStringLiteral("ClsFormula"), [] { return makeShared<ClsFormula>(); }},
        {QStringLiteral("ClsLabel"), [] { return makeShared<ClsLabel>(); }},
        {QStringLiteral("ClsAggFun"), [] { return makeShared<ClsAggFun>(); }},
        {QStringLiteral("ClsPgHD"), [] { return makeShared<ClsPgHD>(); }},
        {QStringLiteral("ClsFaxPgFT"), [] { return makeShared<ClsFaxPgFT>(); }},
        {QStringLiteral("ClsDetail"), [] { return makeShared<ClsDetail>(); }},
        {QStringLiteral("ClsGroup"), [] { return makeShared<ClsGroup>(); }},
        {QStringLiteral("CltFields"), [] { return makeShared<CltFields>(); }},
        {QStringLiteral("CltFormulas"), [] { return makeShared<CltFormulas>(); }},
        {QStringLiteral("CltLabels"), [] { return makeShared<CltLabels>(); }},
        {QStringLiteral("CltAggFuns"), [] { return makeShared<CltAggFuns>(); }},
        {QStringLiteral("CltGroups"), [] { return makeShared<CltGroups>(); }},
    };
    // For a name not in the table, value() returns an empty std::function, and calling that throws
    // std::bad_function_call. A class named in a data table therefore needs an entry above.
    return makers.value(className)();
}

// A plain literal such as 1 reaches the component layer as an int. This wraps the same number as a
// short, so a test can check that both integer types work as an index.
QVariant shortValue(int n) { return QVariant::fromValue<short>(short(n)); }

// A control bound in record-set mode to a set with these columns.
struct BoundReport {
    // The record set is built with no rows, because the tests that use this look only at column
    // names. Binding it gives the detail band one field per column, in column order.
    explicit BoundReport(const QStringList &columns) : rs(fixtures::recordset(columns))
    {
        host.set(QStringLiteral("DataMode"), 0);
        // The control is handed the raw pointer, while ownership stays with the rs member.
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(rs.get()));
    }
    Report report;
    // Takes the address of report, so report has to be declared before it: members are initialised
    // in order of declaration.
    Dispatch host{&report};
    std::unique_ptr<platform::ado::Recordset> rs;
};

} // namespace

// QtTest runs each private slot as a test, and a slot with a matching _data() slot once per row of
// its table. Members are mostly reached by name as text, so renaming one in the model still
// compiles here and shows up only when the test runs.
class TstReportModel : public QObject {
    Q_OBJECT

private slots:
    void defaults_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("member");
        // A QVariant column lets numbers, flags and text share one table; defaults() brings them
        // to a common form when it compares.
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char *cls, const char *member, QVariant v) {
            QTest::addRow("%s.%s", cls, member) << QString::fromLatin1(cls) << QString::fromLatin1(member) << v;
        };
        row("ClsField", "FieldCaption", QString());
        row("ClsField", "CapAlignment", 2);
        row("ClsField", "Column", 0);
        row("ClsField", "LineLevel", 0);
        row("ClsField", "Alignment", 0);
        row("ClsField", "Width", 1000);
        row("ClsField", "Selected", true);
        row("ClsField", "Numformat", QString());
        row("ClsField", "FieldName", QString());
        row("ClsField", "DataType", 0);
        row("ClsFormula", "Selected", true);
        row("ClsFormula", "CapAlignment", 2);
        row("ClsFormula", "Alignment", 0);
        row("ClsFormula", "Width", 1000);
        row("ClsFormula", "LeftLon", 50);
        row("ClsFormula", "Expression", QString());
        row("ClsFormula", "DataType", 0);
        row("ClsLabel", "LabelType", 0);
        row("ClsLabel", "Alignment", 0);
        row("ClsLabel", "Caption", QString());
        row("ClsLabel", "Width", 1000);
        row("ClsLabel", "Site", 0);
        row("ClsLabel", "LineLevel", 0);
        row("ClsLabel", "LeftLon", 50);
        row("ClsAggFun", "Alignment", 0);
        row("ClsAggFun", "Functiontype", 0);
        row("ClsAggFun", "DataFieldIndex", 0);
        row("ClsAggFun", "LeftLon", 50);
        row("ClsAggFun", "Width", 1000);
        row("ClsAggFun", "Site", 0);
        row("ClsAggFun", "FunDataType", 0);
        row("ClsAggFun", "DataType", 0);
        row("ClsPgHD", "FtPgEnb", true);
        row("ClsFaxPgFT", "LsPgEnb", true);
        row("ClsDetail", "FieldSpace", 0);
        row("ClsDetail", "LeftLon", 50);
        row("ClsGroup", "NewPager", true);
        row("ClsGroup", "GroupField", QString());
    }

    void defaults()
    {
        QFETCH(QString, cls);
        QFETCH(QString, member);
        QFETCH(QVariant, expected);
        const auto object = make(cls);
        // Both sides are compared as text, so the integer type the model returns does not matter:
        // a short 1000 and an int 1000 both read "1000". For the same reason an empty variant and
        // an empty string count as equal.
        QCOMPARE(Dispatch(object.data()).get(member).toString(), expected.toString());
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("error");
        // The value is part of the row name because one member is tried with several values, such
        // as "ClsField.Width=0" and "ClsField.Width=-1".
        const auto row = [](const char *cls, const char *member, QVariant v, int error) {
            QTest::addRow("%s.%s=%s", cls, member, qPrintable(v.toString()))
                << QString::fromLatin1(cls) << QString::fromLatin1(member) << v << error;
        };
        row("ClsField", "Width", 0, NoError);
        row("ClsField", "Width", -1, Range);
        row("ClsField", "Column", 32767, NoError);
        row("ClsField", "Column", -1, Range);
        row("ClsField", "LineLevel", -1, Range);
        row("ClsField", "Alignment", 2, NoError);
        row("ClsField", "CapAlignment", 3, Range);
        // Limits are tested in pairs, the last accepted value and the first refused one. The limit
        // depends on the class: a field takes DataType 4 and refuses 5, while a formula stops at
        // 3.
        row("ClsField", "DataType", 4, NoError);
        row("ClsField", "DataType", 5, Range);
        row("ClsFormula", "DataType", 3, NoError);
        row("ClsFormula", "DataType", 4, Range);
        row("ClsFormula", "LeftLon", 0, NoError);
        // The check has to see the fraction. Rounding or truncating -0.5 to an integer first would
        // give 0, which the row before accepts.
        row("ClsFormula", "LeftLon", -0.5, Range);
        row("ClsFormula", "Column", -1, Range);
        row("ClsLabel", "Site", 4, NoError);
        row("ClsLabel", "Site", 5, Range);
        row("ClsLabel", "LabelType", 7, NoError);
        row("ClsLabel", "Alignment", -1, Range);
        row("ClsLabel", "Width", -1, Range);
        row("ClsLabel", "LeftLon", -1, Range);
        // The accepted values have a gap: 4 passes although 2 and 3 are refused, so a plain upper
        // limit would not do here.
        row("ClsAggFun", "DataType", 4, NoError);
        row("ClsAggFun", "DataType", 2, Range);
        row("ClsAggFun", "DataType", 3, Range);
        row("ClsAggFun", "Functiontype", 3, NoError);
        row("ClsAggFun", "Functiontype", 4, Range);
        row("ClsAggFun", "Site", 5, Range);
        row("ClsAggFun", "FunDataType", 5, Range);
        row("ClsAggFun", "LineLevel", -1, Range);
        row("ClsDetail", "FieldSpace", -1, Range);
        row("ClsDetail", "LeftLon", 0, NoError);
        row("ClsDetail", "LeftLon", -1, Range);
    }

    void ranges()
    {
        QFETCH(QString, cls);
        QFETCH(QString, member);
        QFETCH(QVariant, value);
        QFETCH(int, error);
        const auto object = make(cls);
        const Dispatch item(object.data());
        // Read before the attempt, because a refused value must leave the member as it was. With
        // Width set to -1, before is 1000, the call raises Range, and the member must still read
        // 1000. An accepted value must read back as given.
        const QVariant before = item.get(member);
        QCOMPARE(errorOf([&] { item.set(member, value); }), error);
        QCOMPARE(item.get(member).toString(), error ? before.toString() : value.toString());
    }

    void refusalCarriesCatalogueText()
    {
        const auto field = make(QStringLiteral("ClsField"));
        // The text is compared with the catalogue entry and then checked for content, since two
        // empty strings would also match if the entry could not be found.
        const QString text = fixtures::descriptionOf([&] { Dispatch(field.data()).set(QStringLiteral("Width"), -1); });
        QCOMPARE(text, resString(2104));
        QVERIFY(!text.isEmpty());
    }

    // Setting the value type brings its pattern; the pattern rule decides
    // whether it replaces the one set before.
    void valueTypeSetsPattern_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("pattern");
        const auto row = [](const char *cls, const char *member, int type, const char *pattern) {
            QTest::addRow("%s.%s=%d", cls, member, type)
                << QString::fromLatin1(cls) << QString::fromLatin1(member) << type << QString::fromLatin1(pattern);
        };
        for (const char *cls : {"ClsField", "ClsAggFun"}) {
            // The QByteArray makes this a comparison of text; two const char pointers would be
            // compared by address. The members differ because on a total DataType selects the kind
            // of source, and FunDataType is the type of the value.
            const char *member = QByteArray(cls) == "ClsField" ? "DataType" : "FunDataType";
            // Every row starts from the pattern "0.0". Types 0 and 4 clear it, 1 and 2 replace it,
            // and 3 leaves it. The type is already 0 on a new object, so this row also shows that
            // setting the same type again still clears the pattern.
            row(cls, member, 0, "");
            row(cls, member, 1, "####/##/##");
            row(cls, member, 2, "standard");
            row(cls, member, 3, "0.0");
            row(cls, member, 4, "");
        }
        // Here a formula differs from a field and a total: type 0 leaves the earlier "0.0" in
        // place where the other two clear it.
        row("ClsFormula", "DataType", 0, "0.0");
        row("ClsFormula", "DataType", 1, "####/##/##");
        row("ClsFormula", "DataType", 2, "standard");
        row("ClsFormula", "DataType", 3, "0.0");
    }

    void valueTypeSetsPattern()
    {
        QFETCH(QString, cls);
        QFETCH(QString, member);
        QFETCH(int, type);
        QFETCH(QString, pattern);
        const auto object = make(cls);
        const Dispatch item(object.data());
        // The pattern has to be set before the type, so that there is something for the type to
        // replace, clear or keep.
        item.set(QStringLiteral("Numformat"), QStringLiteral("0.0"));
        item.set(member, type);
        QCOMPARE(item.get(QStringLiteral("Numformat")).toString(), pattern);
    }

    void patternTriedOnSample()
    {
        QList<QVariant> samples;
        const FormatProbe old = setFormatProbe([&](const QVariant &sample, const QString &pattern) {
            samples.append(sample);
            if (pattern == u"bad")
                throw VelliumError(5, QStringLiteral("bad pattern"));
        });
        const auto field = make(QStringLiteral("ClsField"));
        const Dispatch item(field.data());
        // Setting the type tries its own pattern too, which makes this the first recorded sample,
        // a date.
        item.set(QStringLiteral("DataType"), 1);
        QCOMPARE(errorOf([&] { item.set(QStringLiteral("Numformat"), QStringLiteral("bad")); }), 5);
        // A pattern that fails its trial is not stored, so the one that came with the date type
        // remains.
        QCOMPARE(item.get(QStringLiteral("Numformat")).toString(), QStringLiteral("####/##/##"));
        item.set(QStringLiteral("Numformat"), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(item.get(QStringLiteral("Numformat")).toString(), QStringLiteral("yyyy-mm-dd"));
        item.set(QStringLiteral("DataType"), 2);
        // Type 0 makes the value a text. From here a pattern is stored without a trial, so even
        // "bad" is accepted below.
        item.set(QStringLiteral("DataType"), 0);
        item.set(QStringLiteral("Numformat"), QStringLiteral("bad")); // a text is not tried
        setFormatProbe(old);
        QCOMPARE(item.get(QStringLiteral("Numformat")).toString(), QStringLiteral("bad"));
        // value(0) gives an invalid QVariant on an empty list, so with no samples the test stops
        // at this comparison and never calls last() on an empty list.
        QCOMPARE(samples.value(0), QVariant(QDate(2000, 1, 1)));
        QCOMPARE(samples.last(), QVariant(12305.0045));
        // The date pattern of the type, "bad", "yyyy-mm-dd", then "standard";
        // nothing for a text value.
        QCOMPARE(samples.size(), 4);
    }

    void booleanKeepsPattern()
    {
        const auto field = make(QStringLiteral("ClsField"));
        const Dispatch item(field.data());
        item.set(QStringLiteral("Numformat"), QStringLiteral("0.00"));
        item.set(QStringLiteral("DataType"), 3);
        // With type 3 a new pattern is dropped without an error, so a host learns of it only by
        // reading the member back.
        QCOMPARE(errorOf([&] { item.set(QStringLiteral("Numformat"), QStringLiteral("#")); }), NoError);
        QCOMPARE(item.get(QStringLiteral("Numformat")).toString(), QStringLiteral("0.00"));
    }

    void fontsAreSharedByReference()
    {
        const auto first = make(QStringLiteral("ClsLabel"));
        const auto second = make(QStringLiteral("ClsAggFun"));
        const Dispatch label(first.data()), total(second.data());
        // Both classes start with the same font settings but with separate font objects. Without
        // the inequality check after the loop, the sharing shown further down could have been
        // there from the start.
        for (const Dispatch &item : {label, total}) {
            const Dispatch font = item.getObject(QStringLiteral("Font"));
            QCOMPARE(font.get(QStringLiteral("Name")).toString(), QStringLiteral("宋体"));
            QCOMPARE(font.get(QStringLiteral("Size")).toDouble(), 10.5);
        }
        QVERIFY(label.get(QStringLiteral("Font")) != total.get(QStringLiteral("Font")));

        // Assigning a font stores a reference and not a copy. The size set through the label
        // afterwards therefore shows up in the total as 14.
        total.set(QStringLiteral("Font"), label.get(QStringLiteral("Font")));
        label.getObject(QStringLiteral("Font")).set(QStringLiteral("Size"), 14);
        QCOMPARE(total.getObject(QStringLiteral("Font")).get(QStringLiteral("Size")).toDouble(), 14.0);

        // Clearing the font does not leave the member empty: the next read hands out a font in the
        // application's own family, not the one a new label starts with. The total still holds the
        // earlier font object, so its size stays 14.
        label.set(QStringLiteral("Font"), QVariant());
        const Dispatch fresh = label.getObject(QStringLiteral("Font"));
        QVERIFY(!fresh.isNothing());
        QCOMPARE(fresh.get(QStringLiteral("Name")).toString(), QGuiApplication::font().family());
        QCOMPARE(total.getObject(QStringLiteral("Font")).get(QStringLiteral("Size")).toDouble(), 14.0);
    }

    void indexTypes_data()
    {
        QTest::addColumn<QString>("cls");
        for (const char *cls : {"CltFields", "CltFormulas", "CltLabels", "CltAggFuns", "CltGroups"})
            QTest::newRow(cls) << QString::fromLatin1(cls);
    }

    void indexTypes()
    {
        QFETCH(QString, cls);
        const auto list = make(cls);
        const Dispatch items(list.data());
        items.call(QStringLiteral("Add"));
        items.call(QStringLiteral("Add"));
        items.call(QStringLiteral("Add"));
        // Positions start at 0, so 1 is the second of the three items. The variants compare equal
        // only when they hold the same object, which is how the short index below is shown to
        // reach the same item.
        const QVariant second = items.call(QStringLiteral("Item"), {1});
        QVERIFY(!Dispatch::from(second).isNothing());
        QCOMPARE(items.call(QStringLiteral("Item"), {shortValue(1)}), second);
        QVERIFY(items.call(QStringLiteral("Item"), {0}) != second);

        // The type of an index decides and not its value. 2.0 is refused although position 2
        // exists, and a byte holding 1 is refused although int and short are accepted.
        const QList<QVariant> wrong = {2.0, true, QVariant(), QVariant::fromValue<uchar>(1),
                                       QVariant::fromValue<QObject *>(list.data())};
        for (const QVariant &index : wrong) {
            QCOMPARE(errorOf([&] { items.call(QStringLiteral("Item"), {index}); }), IndexType);
            QCOMPARE(errorOf([&] { items.call(QStringLiteral("Remove"), {index}); }), IndexType);
        }
        // A key for Add must be text. The refused call adds nothing, and neither did the refused
        // removals above remove anything, so the count is still 3.
        QCOMPARE(errorOf([&] { items.call(QStringLiteral("Add"), {5}); }), IndexType);
        QCOMPARE(items.get(QStringLiteral("Count")).toInt(), 3);

        QCOMPARE(errorOf([&] { items.call(QStringLiteral("Item"), {-1}); }), Subscript);
        QCOMPARE(errorOf([&] { items.call(QStringLiteral("Item"), {3}); }), Subscript);
        // Text is looked up as a key and never turned into a position. "2" is therefore a missing
        // key here, although position 2 is occupied.
        QCOMPARE(errorOf([&] { items.call(QStringLiteral("Item"), {QStringLiteral("2")}); }), MissingKey);
        // Remove and Item treat a negative position differently: Item(-1) raises Subscript, while
        // Remove(-1) does nothing and raises no error. Past the end both raise Subscript.
        QCOMPARE(errorOf([&] { items.call(QStringLiteral("Remove"), {-1}); }), NoError);
        QCOMPARE(errorOf([&] { items.call(QStringLiteral("Remove"), {3}); }), Subscript);
        QCOMPARE(items.get(QStringLiteral("Count")).toInt(), 3);

        // Removing moves the later items down one position.
        items.call(QStringLiteral("Remove"), {0});
        QCOMPARE(items.call(QStringLiteral("Item"), {0}), second);
        items.call(QStringLiteral("RemoveAll"));
        QCOMPARE(items.get(QStringLiteral("Count")).toInt(), 0);
        QCOMPARE(errorOf([&] { items.call(QStringLiteral("RemoveAll")); }), NoError);
    }

    void keysIgnoreCase_data()
    {
        QTest::addColumn<QString>("cls");
        // CltFields is not among these, because its keyed Add tests the key against the columns of
        // the owner's source, as keyedFieldMustNameAColumn shows.
        for (const char *cls : {"CltFormulas", "CltLabels", "CltAggFuns", "CltGroups"})
            QTest::newRow(cls) << QString::fromLatin1(cls);
    }

    void keysIgnoreCase()
    {
        QFETCH(QString, cls);
        const auto list = make(cls);
        const Dispatch items(list.data());
        // Added without a key, so it takes position 0 and puts "Total" at position 1.
        items.call(QStringLiteral("Add"));
        items.call(QStringLiteral("Add"), {QStringLiteral("Total")});
        items.call(QStringLiteral("Add"), {QStringLiteral("2")});
        // Keys that differ only in case are the same key, for Add as well as for lookup and
        // removal. The refused Add leaves the count at 3.
        QCOMPARE(errorOf([&] { items.call(QStringLiteral("Add"), {QStringLiteral("TOTAL")}); }), DuplicateKey);
        QCOMPARE(items.get(QStringLiteral("Count")).toInt(), 3);
        QCOMPARE(items.call(QStringLiteral("Item"), {QStringLiteral("tOtAl")}), items.call(QStringLiteral("Item"), {1}));
        // Text is a key even when it reads as a number.
        QCOMPARE(items.call(QStringLiteral("Item"), {QStringLiteral("2")}), items.call(QStringLiteral("Item"), {2}));
        items.call(QStringLiteral("Remove"), {QStringLiteral("total")});
        QCOMPARE(items.get(QStringLiteral("Count")).toInt(), 2);
        QCOMPARE(errorOf([&] { items.call(QStringLiteral("Item"), {QStringLiteral("Total")}); }), MissingKey);
    }

    void itemIsDefaultMember()
    {
        // Binding has already created the fields, so nothing is added here. An argument given to
        // Fields is passed on to the list's item lookup, and index 1 yields the second column.
        BoundReport bound({QStringLiteral("zwmc"), QStringLiteral("fjh")});
        // Detail.Fields(1), as a host writes it.
        const Dispatch field = Dispatch::from(bound.host.getObject(QStringLiteral("Detail")).call(QStringLiteral("Fields"), {1}));
        QCOMPARE(field.get(QStringLiteral("FieldName")).toString(), QStringLiteral("fjh"));
    }

    void forEachWalksAllButGroups()
    {
        BoundReport bound({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        const Dispatch detail = bound.host.getObject(QStringLiteral("Detail"));
        QStringList names;
        for (const QVariant &v : detail.getObject(QStringLiteral("Fields")).enumerate())
            names << Dispatch::from(v).get(QStringLiteral("FieldName")).toString();
        QCOMPARE(names, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

        const Dispatch formulas = detail.getObject(QStringLiteral("Formulas"));
        const Dispatch labels = bound.host.getObject(QStringLiteral("PageHeader")).getObject(QStringLiteral("Labels"));
        const Dispatch totals = bound.host.getObject(QStringLiteral("PageFooter")).getObject(QStringLiteral("Functions"));
        // These three lists are empty after binding, unlike the detail fields, so two calls to Add
        // give a walk of exactly two items, in the order of their positions.
        for (const Dispatch &list : {formulas, labels, totals}) {
            list.call(QStringLiteral("Add"));
            list.call(QStringLiteral("Add"));
            const QVariantList walked = list.enumerate();
            QCOMPARE(walked.size(), 2);
            QCOMPARE(walked.at(1), list.call(QStringLiteral("Item"), {1}));
        }

        const Dispatch groups = bound.host.getObject(QStringLiteral("Groups"));
        groups.call(QStringLiteral("Add"));
        groups.call(QStringLiteral("Add"));
        // A group list refuses to be walked even though it has items, so hosts have to loop by
        // index or read NewEnum.
        QCOMPARE(errorOf([&] { groups.enumerate(); }), NotCollection);
        // The group list still hands out its items as a plain property.
        QCOMPARE(groups.get(QStringLiteral("NewEnum")).toList().size(), 2);
    }

    // A total's source index is tested against the owning control's detail
    // band, reached through the owner link that passes down the tree.
    void sourceIndexFollowsOwner()
    {
        // Nine columns give nine detail fields, which makes 8 the highest valid source index and 9
        // the first refused one.
        QStringList nine;
        for (int i = 0; i < 9; ++i)
            nine << QStringLiteral("c%1").arg(i);
        BoundReport bound(nine);
        const Dispatch pageTotals = bound.host.getObject(QStringLiteral("PageFooter")).getObject(QStringLiteral("Functions"));
        const Dispatch groups = bound.host.getObject(QStringLiteral("Groups"));
        groups.call(QStringLiteral("Add"));
        const Dispatch groupTotals = Dispatch::from(groups.call(QStringLiteral("Item"), {0}))
                                         .getObject(QStringLiteral("GroupFooter"))
                                         .getObject(QStringLiteral("Functions"));
        const Dispatch reportTotals = bound.host.getObject(QStringLiteral("ReportFooter")).getObject(QStringLiteral("Functions"));
        // The three lists hang at different depths below the control: in the page footer, in the
        // footer of a group, and in the report footer. The same limits must hold in each, so a
        // break in the owner link on one path shows up here.
        for (const Dispatch &totals : {pageTotals, groupTotals, reportTotals}) {
            totals.call(QStringLiteral("Add"));
            const Dispatch total = Dispatch::from(totals.call(QStringLiteral("Item"), {0}));
            QCOMPARE(errorOf([&] { total.set(QStringLiteral("DataFieldIndex"), 8); }), NoError);
            QCOMPARE(errorOf([&] { total.set(QStringLiteral("DataFieldIndex"), 9); }), Range);
            QCOMPARE(total.get(QStringLiteral("DataFieldIndex")).toInt(), 8);
            QCOMPARE(errorOf([&] { total.set(QStringLiteral("DataFieldIndex"), -1); }), Range);

            // The index now counts formulas in place of fields. The detail band has none, so even
            // 0 is out of range.
            total.set(QStringLiteral("DataType"), 1); // a formula source: there are none
            QCOMPARE(errorOf([&] { total.set(QStringLiteral("DataFieldIndex"), 0); }), Range);
            total.set(QStringLiteral("DataType"), 4); // no check at all
            QCOMPARE(errorOf([&] { total.set(QStringLiteral("DataFieldIndex"), 500); }), NoError);
        }

        // This control has an owner link but no detail fields, so index 0 fails with Range. A list
        // without an owner fails with NoObject instead, as the orphan below shows.
        Report empty;
        const Dispatch emptyTotals = Dispatch(&empty).getObject(QStringLiteral("PageFooter")).getObject(QStringLiteral("Functions"));
        emptyTotals.call(QStringLiteral("Add"));
        QCOMPARE(errorOf([&] { Dispatch::from(emptyTotals.call(QStringLiteral("Item"), {0})).set(QStringLiteral("DataFieldIndex"), 0); }),
                 Range);

        const auto loose = make(QStringLiteral("CltAggFuns"));
        Dispatch(loose.data()).call(QStringLiteral("Add"));
        const Dispatch orphan = Dispatch::from(Dispatch(loose.data()).call(QStringLiteral("Item"), {0}));
        // Without an owner there are no fields to count, so the check ends in NoObject and the
        // index keeps its starting value.
        QCOMPARE(errorOf([&] { orphan.set(QStringLiteral("DataFieldIndex"), 0); }), NoObject);
        QCOMPARE(orphan.get(QStringLiteral("DataFieldIndex")).toInt(), 0);
    }

    void heldItemOutlivesItsRemoval_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("removeAll");
        const auto row = [](const char *cls, const char *member, bool all) {
            QTest::addRow("%s %s", cls, all ? "RemoveAll" : "Remove") << QString::fromLatin1(cls)
                                                                      << QString::fromLatin1(member) << all;
        };
        row("CltFields", "Width", false);
        row("CltFormulas", "Width", true);
        row("CltLabels", "Width", false);
        row("CltAggFuns", "Width", true);
        row("CltGroups", "NewPager", false);
    }

    void heldItemOutlivesItsRemoval()
    {
        QFETCH(QString, cls);
        QFETCH(QString, member);
        QFETCH(bool, removeAll);
        const auto list = make(cls);
        const Dispatch items(list.data());
        items.call(QStringLiteral("Add"));
        // A QPointer turns null when its object is destroyed and does not keep it alive, so it can
        // watch the item without changing the outcome.
        QPointer<QObject> watch;
        {
            const Dispatch held = Dispatch::from(items.call(QStringLiteral("Item"), {0}));
            watch = held.object();
            if (removeAll)
                items.call(QStringLiteral("RemoveAll"));
            else
                items.call(QStringLiteral("Remove"), {0});
            QCOMPARE(items.get(QStringLiteral("Count")).toInt(), 0);
            // What the next turn of the event loop would do.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(watch);
            // 0 suits every member in the table: it is a valid Width, and NewPager reads back as
            // false, which converts to 0.
            held.set(member, 0);
            QCOMPARE(held.get(member).toInt(), 0);
        }
        // Held by nobody now: it ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watch);
    }

    // A band taken from a control outlives the control, and a total taken
    // from its list keeps checking against the control's detail fields.
    void hostReferencesKeepBandsAndTotals()
    {
        QPointer<QObject> band;
        // Declared outside the inner block so that it still holds the band after the control has
        // been destroyed.
        Dispatch header;
        {
            BoundReport bound({QStringLiteral("zwmc"), QStringLiteral("fjh")});
            const Dispatch totals = bound.host.getObject(QStringLiteral("PageFooter")).getObject(QStringLiteral("Functions"));
            totals.call(QStringLiteral("Add"));
            const Dispatch total = Dispatch::from(totals.call(QStringLiteral("Item"), {0}));
            totals.call(QStringLiteral("Remove"), {0});
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The total has left its list but still reaches the control. With two detail fields,
            // index 1 passes and 2 is refused.
            QCOMPARE(errorOf([&] { total.set(QStringLiteral("DataFieldIndex"), 1); }), NoError);
            QCOMPARE(errorOf([&] { total.set(QStringLiteral("DataFieldIndex"), 2); }), Range);

            header = bound.host.getObject(QStringLiteral("ReportHeader"));
            band = header.object();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(band);
        // The band has to stay usable and not merely allocated: its label list still takes a new
        // item after the control is gone.
        header.getObject(QStringLiteral("Labels")).call(QStringLiteral("Add"));
        QCOMPARE(header.getObject(QStringLiteral("Labels")).get(QStringLiteral("Count")).toInt(), 1);
        // Drops the last reference to the band. Pending deletions are then run at once, so that
        // the watch pointer can show that it ended.
        header = Dispatch();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!band);
    }

    void totalTakesOwnerWhenReachedByKey()
    {
        // Plain QObjects are enough as owners, since only the identity of the owner is compared.
        QObject first, second;
        CltAggFuns totals;
        totals.setOwnerReport(&first);
        totals.Add(QStringLiteral("sum"));
        totals.setOwnerReport(&second);
        // An item gets its owner when it is added, and changing the list's owner does not reach
        // items already in it. A lookup by key passes on the current owner, a lookup by position
        // does not. The position must be checked first, because the keyed lookup changes the owner
        // of this same item.
        QCOMPARE(totals.item(0)->ownerReport(), &first);
        QCOMPARE(totals.item(QStringLiteral("SUM"))->ownerReport(), &second);
    }

    void groupBandsPassOwnerDown()
    {
        BoundReport bound({QStringLiteral("zwmc"), QStringLiteral("fjh")});
        const Dispatch groups = bound.host.getObject(QStringLiteral("Groups"));
        groups.call(QStringLiteral("Add"));
        const Dispatch group = Dispatch::from(groups.call(QStringLiteral("Item"), {0}));
        const QVariant header = group.get(QStringLiteral("GroupHeader"));
        // Reading the member again must return the same band; a new one on each read would lose
        // the fields added to it.
        QCOMPARE(group.get(QStringLiteral("GroupHeader")), header);
        const Dispatch headerFields = Dispatch::from(header).getObject(QStringLiteral("Fields"));
        // The key is checked against the control's columns, which works only if the group passed
        // the owner on to its header and the header to its fields. The refused name adds nothing.
        QCOMPARE(errorOf([&] { headerFields.call(QStringLiteral("Add"), {QStringLiteral("fjh")}); }), NoError);
        QCOMPARE(errorOf([&] { headerFields.call(QStringLiteral("Add"), {QStringLiteral("none")}); }), NoColumn);
        QCOMPARE(headerFields.get(QStringLiteral("Count")).toInt(), 1);

        // A group made outside a control has no owner to check against.
        const auto loose = make(QStringLiteral("CltGroups"));
        Dispatch(loose.data()).call(QStringLiteral("Add"));
        const Dispatch orphan = Dispatch::from(Dispatch(loose.data()).call(QStringLiteral("Item"), {0}));
        QCOMPARE(errorOf([&] { orphan.set(QStringLiteral("GroupField"), QStringLiteral("fjh")); }), NoObject);
    }

    void groupColumnCheck_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("trailing blanks in the source") << QStringLiteral("zwmc") << true;
        QTest::newRow("other column") << QStringLiteral("fjh") << true;
        QTest::newRow("leading blank") << QStringLiteral(" zwmc") << false;
        QTest::newRow("other case") << QStringLiteral("ZWMC") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no such column") << QStringLiteral("mj") << false;
    }

    void groupColumnCheck()
    {
        QFETCH(QString, column);
        QFETCH(bool, accepted);
        // The source names are "zwmc" with two trailing blanks, "fjh", and one made of blanks
        // alone. Trailing blanks in a source name are ignored, while a blank or a different case
        // in the requested name counts. An empty name is refused even though the third column is
        // nothing but blanks.
        BoundReport bound({QStringLiteral("zwmc  "), QStringLiteral("fjh"), QStringLiteral("  ")});
        const Dispatch groups = bound.host.getObject(QStringLiteral("Groups"));
        groups.call(QStringLiteral("Add"));
        const Dispatch group = Dispatch::from(groups.call(QStringLiteral("Item"), {0}));
        QString text;
        // Number and text are both needed from a single attempt. The errorOf and descriptionOf
        // helpers return one each, so using them would mean setting the member twice.
        try {
            group.set(QStringLiteral("GroupField"), column);
        } catch (const platform::com::Error &e) {
            QCOMPARE(e.number(), Range);
            text = e.description();
        }
        QCOMPARE(text.isEmpty(), accepted);
        if (!accepted)
            QCOMPARE(text, resString(2108));
        QCOMPARE(group.get(QStringLiteral("GroupField")).toString(), accepted ? column : QString());
    }

    void groupColumnInTableModeAndIgnoredInGridMode()
    {
        fixtures::SqliteSource source;
        Report report;
        const Dispatch host(&report);
        host.set(QStringLiteral("DataMode"), 2);
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(source.connection));
        // Blanks around the table name do not stop the table from being found.
        host.set(QStringLiteral("DataSource"), QStringLiteral("  fc_zy "));
        const Dispatch groups = host.getObject(QStringLiteral("Groups"));
        groups.call(QStringLiteral("Add"));
        const Dispatch group = Dispatch::from(groups.call(QStringLiteral("Item"), {0}));
        QCOMPARE(errorOf([&] { group.set(QStringLiteral("GroupField"), QStringLiteral("fjh")); }), NoError);
        QCOMPARE(errorOf([&] { group.set(QStringLiteral("GroupField"), QStringLiteral("nothing")); }), Range);
        QCOMPARE(group.get(QStringLiteral("GroupField")).toString(), QStringLiteral("fjh"));

        // In mode 1 the assignment is ignored without an error. The earlier "fjh" stays, so a host
        // cannot tell from the missing error that its value was taken.
        host.set(QStringLiteral("DataMode"), 1);
        QCOMPARE(errorOf([&] { group.set(QStringLiteral("GroupField"), QStringLiteral("nothing")); }), NoError);
        QCOMPARE(group.get(QStringLiteral("GroupField")).toString(), QStringLiteral("fjh"));
    }

    void keyedFieldMustNameAColumn()
    {
        fixtures::SqliteSource source;
        Report report;
        const Dispatch host(&report);
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(source.connection));
        // The alias makes "room" the column's name, so "fjh" is not a column of this source
        // although the table has one.
        host.set(QStringLiteral("DataSource"), QStringLiteral("select zwmc, fjh as room from fc_zy"));
        const Dispatch fields = host.getObject(QStringLiteral("Detail")).getObject(QStringLiteral("Fields"));
        // Starts from an empty list, so that the counts below include only what the test adds.
        fields.call(QStringLiteral("RemoveAll"));

        fields.call(QStringLiteral("Add"), {QStringLiteral("room")});
        QCOMPARE(fields.get(QStringLiteral("Count")).toInt(), 1);
        // The key only has to match a column; it is not copied into FieldName, which stays empty.
        QCOMPARE(Dispatch::from(fields.call(QStringLiteral("Item"), {0})).get(QStringLiteral("FieldName")).toString(), QString());
        QCOMPARE(errorOf([&] { fields.call(QStringLiteral("Add"), {QStringLiteral("fjh")}); }), NoColumn);
        // The list would find "ZWMC" without regard to case; the source does not.
        QCOMPARE(fixtures::descriptionOf([&] { fields.call(QStringLiteral("Add"), {QStringLiteral("ZWMC")}); }),
                 resString(2108));
        QCOMPARE(fields.get(QStringLiteral("Count")).toInt(), 1);

        // In these two modes a keyed Add does nothing and raises no error, even for a real column
        // such as "zwmc", so the count stays at 1.
        for (int mode : {1, 4}) {
            host.set(QStringLiteral("DataMode"), mode);
            QCOMPARE(errorOf([&] { fields.call(QStringLiteral("Add"), {QStringLiteral("zwmc")}); }), NoError);
            QCOMPARE(fields.get(QStringLiteral("Count")).toInt(), 1);
        }
        // Without a key there is nothing to check, so Add works in each mode from 0 to 4. The one
        // field from before plus these five makes 6.
        for (int mode = 0; mode <= 4; ++mode) {
            host.set(QStringLiteral("DataMode"), mode);
            fields.call(QStringLiteral("Add"));
        }
        QCOMPARE(fields.get(QStringLiteral("Count")).toInt(), 6);
    }

    void batchMethodsTakeAnyValue()
    {
        ClsBatch batch;
        const Dispatch host(&batch);
        // Only the absence of an error is checked, with a text for one method and a fraction for
        // the other; the results are ignored.
        QCOMPARE(errorOf([&] {
                     host.call(QStringLiteral("BatchRun"), {QStringLiteral("x")});
                     host.call(QStringLiteral("Getformat"), {3.5});
                 }),
                 NoError);
    }
};

// Supplies main() with an application object, which reading the application font in
// fontsAreSharedByReference relies on. The generated moc code has to be included after it, because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstReportModel)
#include "tst_report_model.moc"
