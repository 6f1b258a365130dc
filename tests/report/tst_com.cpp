// The component layer as the program uses it: registration into a private
// registry file, creation by programmatic id, driving objects by member
// name, errors as (number, description), controls placed on a window with
// their stored settings. This test links neither component library.

#include "platform/com.h"
#include "support/testsupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace platform::com;

namespace {

// The control's class id in the spelling the registry file uses, braces and capitals, because it
// also serves as a JSON key.
const QString kControlId = QStringLiteral("{53B7E1C9-1948-476E-9C49-EA2C88F1C53B}");

QString binPath(const QString &file) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + file; }
QString pluginPath() { return binPath(QStringLiteral("libtst_complugin.so")); }
QString velliumPath() { return binPath(QStringLiteral("libVellium.so")); }

// Loads the library, or finds it already loaded, and calls an entry point without arguments. A
// library that does not load and a name it does not export both give E_PROCNOTFOUND. The QLibrary
// object does not unload the library when it goes, so counts kept inside the library last from one
// call to the next.
HRESULT callEntry(const QString &library, const char *entry)
{
    QLibrary lib(library);
    auto fn = reinterpret_cast<HRESULT (*)()>(lib.resolve(entry));
    return fn ? fn() : E_PROCNOTFOUND;
}

// A file that is absent, or holds no JSON object, comes back as an empty object, so the lookups in
// the tests then yield empty strings and zero sizes instead of stopping.
QJsonObject registry()
{
    QFile file(registryPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// An entry written by hand, as a broken or stale registration would leave it.
void addRawClass(const QString &progId, const QString &clsid, const QString &library)
{
    QJsonObject root = registry();
    QJsonObject classes = root.value(QStringLiteral("classes")).toObject();
    classes.insert(clsid, QJsonObject{{QStringLiteral("progId"), progId}, {QStringLiteral("library"), library}});
    QJsonObject progIds = root.value(QStringLiteral("progIds")).toObject();
    progIds.insert(progId, clsid);
    // value() handed out copies; without putting them back the file would be written unchanged.
    root.insert(QStringLiteral("classes"), classes);
    root.insert(QStringLiteral("progIds"), progIds);
    QFile file(registryPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
}

// Runs f and turns a thrown Error into a value that can be compared. No error gives an empty
// optional, and an exception of another type passes through and fails the test.
template <class F>
std::optional<Error> errorOf(F f)
{
    try {
        f();
    } catch (const Error &e) {
        return e;
    }
    return std::nullopt;
}

// The call is wrapped in a lambda so that it runs inside the try block of errorOf. The number is
// cast to int because a code such as 0x80047D73 is an unsigned literal, while number() is compared
// as the signed -2147189389. The checks return from the enclosing function when they fail, so the
// macro belongs directly in a test function.
#define COMPARE_ERROR(call, expectedNumber, expectedDescription)                                        \
    do {                                                                                                \
        const auto e_ = errorOf([&] { call; });                                                         \
        QVERIFY2(e_.has_value(), "no error raised");                                                    \
        QCOMPARE(e_->number(), int(expectedNumber));                                                    \
        QCOMPARE(e_->description(), QString(expectedDescription));                                      \
    } while (false)

// Runs the deferred deletions that turns of the event loop would run. A
// model object released by the library ends at the next turn, and what it
// held at the turn after, so a whole report model takes a few turns.
void endReleasedObjects()
{
    // A null receiver covers the objects of this thread. Each pass deletes what the previous one
    // released, and a pass with nothing to do costs next to nothing.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An object made by name together with its late-bound view. Members are destroyed in reverse
// order, so d goes before the object it refers to.
struct Created {
    std::unique_ptr<QObject> object;
    Dispatch d;
};

Created create(const QString &progId)
{
    Created c;
    c.object.reset(createObject(progId));
    c.d = Dispatch(c.object.get());
    return c;
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase once and init and cleanup
// around each test and each data row. A slot ending in _data fills the table for the test of the
// same name. Since init registers the plugin into a new file, no test depends on the registry left
// by another.
class TestCom : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registrationWritesTheRegistryFile();
    void createByProgIdAndUnloadCount();
    void creationFailsCleanly_data();
    void creationFailsCleanly();
    void unregisterRemovesOnlyItsClasses();
    void registrationOverAnExistingFile_data();
    void registrationOverAnExistingFile();

    void membersByName();
    void enumerationsKeepTheirOwnValues();
    void objectsDefaultMembersAndEnumeration();
    void bindingErrors_data();
    void bindingErrors();
    void componentErrorsInTheUsersLanguage_data();
    void componentErrorsInTheUsersLanguage();
    void foreignExceptionsBecomeErrors();
    void callsFromAnotherThreadAreRefused_data();
    void callsFromAnotherThreadAreRefused();

    void placedControlKeepsItsSettings();
    void placingFailsWithAMessage();
    void savingToAStoreThatCannotBeWrittenFails();

    void velliumRegistersThroughTheCommand();
    void velliumControlsByProgId();
    void velliumCountsEveryObjectTheHostHolds();

private:
    // Holds the registry, the settings files and the junk library, and is removed with the test
    // object.
    QTemporaryDir m_dir;
};

void TestCom::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Points the registry into the temporary folder before registryPath() is first used. Processes
    // started later inherit the variable, which is how the vellium-register command writes to the
    // same file.
    qputenv("PELORA_COM_REGISTRY", m_dir.filePath(QStringLiteral("registry.json")).toUtf8());
    QVERIFY(QFileInfo::exists(pluginPath()));
}

void TestCom::init()
{
    QFile::remove(registryPath());
    QCOMPARE(callEntry(pluginPath(), "DllRegisterServer"), S_OK);
}

// Several tests change the default locale. Restoring it here rather than in the tests also covers
// a check that fails and returns early.
void TestCom::cleanup() { QLocale::setDefault(QLocale::system()); }

void TestCom::registrationWritesTheRegistryFile()
{
    const QJsonObject root = registry();
    QCOMPARE(root.value("progIds").toObject().value("PelTest.Control").toString(), kControlId);
    const QJsonObject cls = root.value("classes").toObject().value(kControlId).toObject();
    QCOMPARE(cls.value("progId").toString(), QStringLiteral("PelTest.Control"));
    QCOMPARE(cls.value("library").toString(), QFileInfo(pluginPath()).absoluteFilePath());
    QCOMPARE(cls.value("version").toString(), QStringLiteral("9.99"));
    QCOMPARE(cls.value("threadingModel").toString(), QStringLiteral("Apartment"));
    QVERIFY(cls.value("control").toBool());

    // Programmatic ids compare without regard to case.
    const auto found = findClass(QStringLiteral("peltest.CONTROL"));
    QVERIFY(found.has_value());
    QCOMPARE(found->clsid, QUuid::fromString(kControlId));
    QVERIFY(!findClass(QStringLiteral("PelTest.Nothing")).has_value());

    // Registering again replaces the entries rather than adding to them.
    QCOMPARE(callEntry(pluginPath(), "DllRegisterServer"), S_OK);
    // The plugin serves four classes, Control, Items, Plain and Broken, and the second
    // registration leaves the count at four.
    QCOMPARE(registry().value("progIds").toObject().size(), 4);
}

// Follows the library's count of live objects through DllCanUnloadNow: S_OK at zero, S_FALSE from
// the first object on. Two objects are made, one by name and one by class id, and released one at
// a time.
void TestCom::createByProgIdAndUnloadCount()
{
    QCOMPARE(callEntry(pluginPath(), "DllCanUnloadNow"), S_OK);
    std::unique_ptr<QObject> control(createObject(QStringLiteral("PelTest.Control")));
    QVERIFY(control);
    QCOMPARE(control->metaObject()->className(), "comtest::Control");
    std::unique_ptr<QObject> byId(createObject(QUuid::fromString(kControlId)));
    QCOMPARE(byId->metaObject()->className(), "comtest::Control");
    QCOMPARE(callEntry(pluginPath(), "DllCanUnloadNow"), S_FALSE);
    control.reset();
    // One of two is gone, so this would catch a flag in place of a count.
    QCOMPARE(callEntry(pluginPath(), "DllCanUnloadNow"), S_FALSE);
    byId.reset();
    QCOMPARE(callEntry(pluginPath(), "DllCanUnloadNow"), S_OK);

    // A lock on a class factory keeps the library too.
    QLibrary lib(pluginPath());
    // The entry point is called directly here, as createObject leaves no factory in the caller's
    // hands.
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(lib.resolve("DllGetClassObject"));
    QVERIFY(getClassObject);
    const QUuid clsid = QUuid::fromString(kControlId);
    const QUuid factoryId = classFactoryId();
    void *out = nullptr;
    QCOMPARE(getClassObject(&clsid, &factoryId, &out), S_OK);
    auto *factory = static_cast<ClassFactory *>(out);
    // No object exists at this point, so the lock alone makes the next answer S_FALSE. Each lock
    // needs its matching release, or the library would count as in use for the rest of the run.
    factory->lockServer(true);
    QCOMPARE(callEntry(pluginPath(), "DllCanUnloadNow"), S_FALSE);
    factory->lockServer(false);
    QCOMPARE(callEntry(pluginPath(), "DllCanUnloadNow"), S_OK);

    // Asked for another interface than the class factory, or for a class it
    // does not serve, the library says so.
    const QUuid other = QUuid::createUuid();
    // out still holds the factory from the successful call, so the null check after this one shows
    // that a failed call clears it.
    QCOMPARE(getClassObject(&clsid, &other, &out), E_NOINTERFACE);
    QVERIFY(!out);
    QCOMPARE(getClassObject(&other, &factoryId, &out), CLASS_E_CLASSNOTAVAILABLE);
    QCOMPARE(getClassObject(&clsid, &factoryId, nullptr), E_POINTER);
}

// The rows follow the steps of creation in order: looking up the name, loading the library,
// finding the entry point, asking for the class and making the object.
void TestCom::creationFailsCleanly_data()
{
    QTest::addColumn<QString>("progId");
    QTest::addColumn<QString>("library"); // a hand-made entry pointing there; empty: none
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("descriptionStart");

    QTest::newRow("not registered") << "PelTest.Missing" << "" << int(REGDB_E_CLASSNOTREG) << "没有注册类（PelTest.Missing）";
    // Only the start of the description is given, because text that follows the path may vary
    // between systems.
    QTest::newRow("library file missing") << "PelTest.Gone" << "/nonexistent/libGone.so" << int(E_MODNOTFOUND)
                                          << "找不到指定的模块。（/nonexistent/libGone.so";
    QTest::newRow("not a library") << "PelTest.Junk" << "junk.so" << int(E_MODNOTFOUND) << "找不到指定的模块。";
    QTest::newRow("no entry points") << "PelTest.Platform" << "libplatform.so" << int(E_PROCNOTFOUND)
                                     << "找不到指定的程序。";
    // The library is the real plugin, but the entry is written under a random class id that it
    // does not know.
    QTest::newRow("class the library does not serve") << "PelTest.Stale" << "libtst_complugin.so"
                                                      << int(CLASS_E_CLASSNOTAVAILABLE) << "ClassFactory 无法供应请求的类";
    // The component's own error while creating reaches the host unchanged.
    QTest::newRow("creation raises") << "PelTest.Broken" << "" << int(0x80047D72) << "The String Of Connection  Can't Empty";
}

void TestCom::creationFailsCleanly()
{
    QFETCH(QString, progId);
    QFETCH(QString, library);
    QFETCH(int, number);
    QFETCH(QString, descriptionStart);

    // The component takes its text from the locale of the moment, so the Broken row expects
    // English. The component layer's own messages are Chinese in the other rows even with this
    // setting.
    QLocale::setDefault(QLocale(QLocale::English));
    if (!library.isEmpty()) {
        QString path = library;
        if (library == u"junk.so") {
            path = m_dir.filePath(library);
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a shared library");
        } else if (!library.startsWith(u'/')) {
            path = binPath(library);
        }
        addRawClass(progId, QUuid::createUuid().toString().toUpper(), path);
    }
    // Should creation succeed against expectation, the object is deleted and the next check
    // reports that no error came.
    const auto e = errorOf([&] { delete createObject(progId); });
    QVERIFY(e.has_value());
    QCOMPARE(e->number(), number);
    QVERIFY2(e->description().startsWith(descriptionStart), qPrintable(e->description()));
    // A failed creation must not leave the plugin's object count raised, least of all in the
    // Broken row, where the plugin's own factory was entered.
    QCOMPARE(callEntry(pluginPath(), "DllCanUnloadNow"), S_OK);
}

void TestCom::unregisterRemovesOnlyItsClasses()
{
    // An entry of another library, to show that only classes of the calling library are taken out.
    addRawClass(QStringLiteral("Other.Thing"), QStringLiteral("{00000000-1111-2222-3333-444444444444}"),
                QStringLiteral("/opt/other/libThing.so"));
    QCOMPARE(callEntry(pluginPath(), "DllUnregisterServer"), S_OK);
    COMPARE_ERROR(delete createObject(QStringLiteral("PelTest.Control")), REGDB_E_CLASSNOTREG,
                  "没有注册类（PelTest.Control）");
    const QJsonObject root = registry();
    QCOMPARE(root.value("progIds").toObject().keys(), QStringList{QStringLiteral("Other.Thing")});
    QCOMPARE(root.value("classes").toObject().size(), 1);
    QVERIFY(root.value("interfaces").toObject().isEmpty());
    QVERIFY(root.value("typeLibs").toObject().isEmpty());
    // Removing what is not there is no failure.
    QCOMPARE(callEntry(pluginPath(), "DllUnregisterServer"), S_OK);
}

void TestCom::registrationOverAnExistingFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");

    // A file of no bytes is a registry with nothing in it yet.
    QTest::newRow("empty file") << QByteArray() << int(S_OK);
    // A file that is no registry is left alone rather than overwritten.
    QTest::newRow("not a registry") << QByteArray("not json") << int(SELFREG_E_CLASS);
}

void TestCom::registrationOverAnExistingFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, result);

    QFile file(registryPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    // Closing writes the buffered bytes out before the library reads the file, and lets the same
    // QFile be opened again further down.
    file.close();
    QVERIFY(!findClass(QStringLiteral("PelTest.Control")).has_value());

    QCOMPARE(callEntry(pluginPath(), "DllRegisterServer"), result);
    if (result == S_OK) {
        std::unique_ptr<QObject> control(createObject(QStringLiteral("PelTest.Control")));
        QCOMPARE(control->metaObject()->className(), "comtest::Control");
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void TestCom::membersByName()
{
    Created c = create(QStringLiteral("PelTest.Control"));
    // Letter case does not matter, the type of the value does not either.
    c.d.set(QStringLiteral("leftmargin"), QStringLiteral("800"));
    QCOMPARE(c.d.get(QStringLiteral("LEFTMARGIN")), QVariant(800.0f));
    c.d.set(QStringLiteral("ReportTitle"), 12);
    QCOMPARE(c.d.get(QStringLiteral("reporttitle")).toString(), QStringLiteral("12"));
    // Whole numbers round half to even, as late binding converts them.
    c.d.set(QStringLiteral("Column"), 2.5);
    // 2.5 lies halfway between 2 and 3 and goes to the even 2, while 3.5 goes to 4. Rounding
    // halves up would give 3 for the first.
    QCOMPARE(c.d.get(QStringLiteral("Column")).toInt(), 2);
    c.d.set(QStringLiteral("Column"), 3.5);
    QCOMPARE(c.d.get(QStringLiteral("Column")).toInt(), 4);
    // Methods by name and number of arguments.
    QCOMPARE(c.d.call(QStringLiteral("sum"), {1, 2}).toInt(), 3);
    // Three arguments pick the second overload, and the text "4" is converted for it: 1 + 2 + 4 is
    // 7.
    QCOMPARE(c.d.call(QStringLiteral("Sum"), {1, 2, QStringLiteral("4")}).toInt(), 7);
    QCOMPARE(c.d.call(QStringLiteral("Describe")).toString(), QStringLiteral("12 800"));
    // A method without arguments reads like a property.
    QCOMPARE(c.d.get(QStringLiteral("describe")).toString(), QStringLiteral("12 800"));
    // A property of the control's own class comes before the widget's
    // property of the same name.
    QFont font(QStringLiteral("Serif"), 21);
    c.d.set(QStringLiteral("font"), font);
    QCOMPARE(c.d.get(QStringLiteral("Font")).value<QFont>().pointSize(), 21);
    // The widget's own font stayed as it was, so the name reached the control's property alone.
    QVERIFY(static_cast<QWidget *>(c.object.get())->font().pointSize() != 21);
}

void TestCom::enumerationsKeepTheirOwnValues()
{
    Created c = create(QStringLiteral("PelTest.Control"));
    // RptBatch is 4 in Mode and 0 in Kind, so a constant can be resolved only together with its
    // enumeration.
    QCOMPARE(c.d.constant(QStringLiteral("Mode"), QStringLiteral("RptBatch")), 4);
    QCOMPARE(c.d.constant(QStringLiteral("Kind"), QStringLiteral("RptBatch")), 0);
    QCOMPARE(c.d.constant(QStringLiteral("kind"), QStringLiteral("rptinteractive")), 1);

    // A constant name given to a property means that property's enumeration.
    c.d.set(QStringLiteral("DataMode"), QStringLiteral("RptBatch"));
    c.d.set(QStringLiteral("ReportType"), QStringLiteral("RptBatch"));
    QCOMPARE(c.d.get(QStringLiteral("DataMode")), QVariant(4));
    QCOMPARE(c.d.get(QStringLiteral("ReportType")), QVariant(0));
    c.d.set(QStringLiteral("DataMode"), 2);
    QCOMPARE(c.d.get(QStringLiteral("DataMode")).toInt(), 2);

    COMPARE_ERROR(c.d.constant(QStringLiteral("Mode"), QStringLiteral("RptNothing")), errNoSuchMember,
                  "对象不支持该属性或方法（Mode.RptNothing）");
    // RptInteractive exists, but in Kind. A name from another enumeration is refused, not taken
    // for its value there, which would be 1.
    COMPARE_ERROR(c.d.set(QStringLiteral("DataMode"), QStringLiteral("RptInteractive")), errTypeMismatch,
                  "类型不匹配（RptInteractive）");
    QCOMPARE(c.d.get(QStringLiteral("DataMode")).toInt(), 2);
}

void TestCom::objectsDefaultMembersAndEnumeration()
{
    Created c = create(QStringLiteral("PelTest.Control"));
    const Dispatch fields = c.d.getObject(QStringLiteral("Fields"));
    QVERIFY(!fields.isNothing());
    // Without a caption the item is named after its position, item 0, which the lookups below rely
    // on.
    fields.call(QStringLiteral("Add"));
    const Dispatch second = Dispatch::from(fields.call(QStringLiteral("add"), {QStringLiteral("Amount")}));
    QCOMPARE(second.get(QStringLiteral("Caption")).toString(), QStringLiteral("Amount"));
    QCOMPARE(fields.get(QStringLiteral("Count")).toInt(), 2);

    // Arguments after a property go to the default member of its object:
    // Fields(1) is Fields.Item(1); an empty name calls it directly.
    QCOMPARE(Dispatch::from(c.d.call(QStringLiteral("Fields"), {1})).get(QStringLiteral("Caption")).toString(),
             QStringLiteral("Amount"));
    QCOMPARE(Dispatch::from(fields.call(QString(), {0})).get(QStringLiteral("Caption")).toString(),
             QStringLiteral("item 0"));

    QStringList captions;
    for (const QVariant &item : fields.enumerate())
        captions << Dispatch::from(item).get(QStringLiteral("Caption")).toString();
    QCOMPARE(captions, (QStringList{QStringLiteral("item 0"), QStringLiteral("Amount")}));

    // Objects go in as objects of the parameter's class, or nothing.
    c.d.set(QStringLiteral("Header"), QVariant::fromValue(second.object()));
    QCOMPARE(c.d.getObject(QStringLiteral("Header")).object(), second.object());
    // An empty variant stands for no object and clears the property.
    c.d.set(QStringLiteral("Header"), QVariant());
    QVERIFY(c.d.getObject(QStringLiteral("Header")).isNothing());
    // Source takes a QObject of any class, so a collection fits where Header would refuse it.
    c.d.set(QStringLiteral("Source"), QVariant::fromValue(fields.object()));
    QCOMPARE(c.d.getObject(QStringLiteral("Source")).object(), fields.object());
}

// The first column is the case label in the switch of bindingErrors, so rows and cases must be
// kept in step.
void TestCom::bindingErrors_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");

    QTest::newRow("unknown property") << 0 << int(errNoSuchMember) << "对象不支持该属性或方法（Margins）";
    QTest::newRow("unknown method") << 1 << int(errNoSuchMember) << "对象不支持该属性或方法（Refresh）";
    QTest::newRow("read-only property") << 2 << int(errReadOnly) << "属性是只读的（ReportPages）";
    QTest::newRow("argument count") << 3 << int(errArgumentCount) << "错误的参数号或无效的属性赋值（Sum）";
    QTest::newRow("text for a number") << 4 << int(errTypeMismatch) << "类型不匹配";
    QTest::newRow("number too large") << 5 << int(errOverflow) << "溢出";
    QTest::newRow("object of another class") << 6 << int(errTypeMismatch) << "类型不匹配（comtest::Item*）";
    QTest::newRow("no collection") << 7 << int(errNotCollection) << "对象不是一个集合";
    QTest::newRow("nothing") << 8 << int(errObjectNotSet) << "对象变量或 With 块变量未设置";
    QTest::newRow("object that has ended") << 9 << int(errObjectNotSet) << "对象变量或 With 块变量未设置";
    QTest::newRow("arguments to a plain property") << 10 << int(errArgumentCount)
                                                   << "错误的参数号或无效的属性赋值（ReportTitle）";
}

void TestCom::bindingErrors()
{
    QFETCH(int, operation);
    QFETCH(int, number);
    QFETCH(QString, description);

    Created c = create(QStringLiteral("PelTest.Control"));
    // Plain has a NewEnum property but names no enumerator in its class information, which is why
    // enumerating it fails with errNotCollection.
    Created plain = create(QStringLiteral("PelTest.Plain"));
    const auto e = errorOf([&] {
        switch (operation) {
        case 0: c.d.get(QStringLiteral("Margins")); break;
        case 1: c.d.call(QStringLiteral("Refresh")); break;
        case 2: c.d.set(QStringLiteral("ReportPages"), 3); break;
        // Sum takes two or three arguments; one fits neither overload.
        case 3: c.d.call(QStringLiteral("Sum"), {1}); break;
        case 4: c.d.set(QStringLiteral("Column"), QStringLiteral("abc")); break;
        case 5: c.d.set(QStringLiteral("Column"), 40000); break;
        case 6: c.d.set(QStringLiteral("Header"), QVariant::fromValue(plain.object.get())); break;
        case 7: plain.d.enumerate(); break;
        case 8: Dispatch().get(QStringLiteral("Count")); break;
        case 9: {
            // A second reference is taken before the object is deleted. The Dispatch neither keeps
            // this object alive nor calls through a stale pointer: it answers as if nothing had
            // been set.
            const Dispatch d = plain.d;
            plain.object.reset();
            d.get(QStringLiteral("Count"));
            break;
        }
        case 10: c.d.call(QStringLiteral("ReportTitle"), {1}); break;
        }
    });
    QVERIFY(e.has_value());
    QCOMPARE(e->number(), number);
    QCOMPARE(e->description(), description);
    // A refused value leaves the property as it was.
    if (operation == 4 || operation == 5)
        QCOMPARE(c.d.get(QStringLiteral("Column")).toInt(), 0);
}

void TestCom::componentErrorsInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");

    // Texts expected from the component itself in each language. French has no text of its own and
    // gets the English ones, which covers the fallback.
    const struct {
        const char *locale;
        const char *outOfRange;
        const char *badMode;
        const char *indexType;
    } languages[] = {
        {"zh_CN", "数值超出范围！", "非法的报表数据模式！", "索引类型错误！"},
        {"zh_TW", "數值超出範圍!", "非法的報表數據模式!", "索引類型錯誤!"},
        {"en_US", "The Numeric Is OverFlow", "Not Exist The Report Model", "The Index Type Is Wrong!"},
        {"fr_FR", "The Numeric Is OverFlow", "Not Exist The Report Model", "The Index Type Is Wrong!"},
    };
    for (const auto &l : languages) {
        QTest::addRow("%s margin", l.locale) << l.locale << 0 << int(0x80047D70) << QString::fromUtf8(l.outOfRange);
        QTest::addRow("%s mode", l.locale) << l.locale << 1 << int(0x80047D70) << QString::fromUtf8(l.badMode);
        // ReportType gives no message of its own, so it shares the text for a margin out of range,
        // while DataMode names a special one.
        QTest::addRow("%s type", l.locale) << l.locale << 2 << int(0x80047D70) << QString::fromUtf8(l.outOfRange);
        QTest::addRow("%s index", l.locale) << l.locale << 3 << int(0x80047D73) << QString::fromUtf8(l.indexType);
    }
}

void TestCom::componentErrorsInTheUsersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(int, operation);
    QFETCH(int, number);
    QFETCH(QString, description);

    Created c = create(QStringLiteral("PelTest.Control"));
    c.d.getObject(QStringLiteral("Fields")).call(QStringLiteral("Add"));
    // The description is looked up when the error is raised, so the
    // language of that moment counts.
    QLocale::setDefault(QLocale(locale));
    const auto e = errorOf([&] {
        switch (operation) {
        case 0: c.d.set(QStringLiteral("LeftMargin"), -1); break;
        case 1: c.d.set(QStringLiteral("DataMode"), 5); break;
        case 2: c.d.set(QStringLiteral("ReportType"), 2); break;
        case 3: c.d.call(QStringLiteral("Fields"), {1.5}); break;
        }
    });
    QVERIFY(e.has_value());
    QCOMPARE(e->number(), number);
    QCOMPARE(e->description(), description);
    QCOMPARE(c.d.get(QStringLiteral("LeftMargin")).toFloat(), 500.0f);
    QCOMPARE(c.d.get(QStringLiteral("DataMode")).toInt(), 3);
    QCOMPARE(c.d.get(QStringLiteral("ReportType")).toInt(), 1);
}

// The layer translates what a component throws by its type. A standard exception becomes E_FAIL
// with its what() text in brackets, a data access error keeps its own number and text, and a
// thrown int, which carries no description, becomes E_UNEXPECTED.
void TestCom::foreignExceptionsBecomeErrors()
{
    Created c = create(QStringLiteral("PelTest.Control"));
    COMPARE_ERROR(c.d.call(QStringLiteral("FailStd")), E_FAIL, "未指定的错误（boom）");
    COMPARE_ERROR(c.d.call(QStringLiteral("FailData")), 3265, "找不到字段");
    COMPARE_ERROR(c.d.call(QStringLiteral("FailOther")), E_UNEXPECTED, "灾难性故障");
    QLocale::setDefault(QLocale(QLocale::English));
    // -2147189389 is 0x80047D73 read as a signed 32-bit number, so the number that comes out is
    // the one that went in.
    COMPARE_ERROR(c.d.call(QStringLiteral("FailWith"), {-2147189389, 2106}), 0x80047D73, "The Index Type Is Wrong!");
    // The object goes on working after each of them.
    QCOMPARE(c.d.call(QStringLiteral("Sum"), {2, 3}).toInt(), 5);
}

void TestCom::callsFromAnotherThreadAreRefused_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("set") << 0;
    QTest::newRow("get") << 1;
    QTest::newRow("call") << 2;
    QTest::newRow("enumerate") << 3;
}

void TestCom::callsFromAnotherThreadAreRefused()
{
    QFETCH(int, operation);

    Created c = create(QStringLiteral("PelTest.Control"));
    // Fetched on the main thread, because the same call on the worker would be refused before the
    // operation under test.
    const Dispatch fields = c.d.getObject(QStringLiteral("Fields"));
    // Written by the worker and read only after wait() has returned, so it needs no lock.
    std::optional<Error> e;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // The error is caught inside the worker, since an exception that leaves a thread's
        // function would end the program.
        e = errorOf([&] {
            switch (operation) {
            case 0: c.d.set(QStringLiteral("ReportTitle"), QStringLiteral("收费清单")); break;
            case 1: c.d.get(QStringLiteral("ReportTitle")); break;
            case 2: fields.call(QStringLiteral("Add")); break;
            case 3: fields.enumerate(); break;
            }
        });
    }));
    worker->start();
    // The thread must have finished before the checks, and before its QThread object is destroyed.
    QVERIFY(worker->wait());
    QVERIFY(e.has_value());
    QCOMPARE(e->number(), int(RPC_E_WRONG_THREAD));
    QCOMPARE(e->description(), QStringLiteral("应用程序调用一个已为另一线程整理的接口。"));
    // Nothing reached the object; on its own thread it answers as before.
    QCOMPARE(c.d.get(QStringLiteral("ReportTitle")).toString(), QString());
    QCOMPARE(fields.get(QStringLiteral("Count")).toInt(), 0);
}

// Plays a window's life twice over one store: place, change, save and close, then open again and
// compare. ReportPages shows which way the control began, 1 for a new one and 0 for one that read
// stored settings.
void TestCom::placedControlKeepsItsSettings()
{
    QSettings store(m_dir.filePath(QStringLiteral("controls.ini")), QSettings::IniFormat);
    store.clear();
    const QFont ambient(QStringLiteral("Serif"), 17);

    // The object name becomes the first part of the settings group, and the font is what the
    // control receives as its ambient font.
    auto makeHost = [&](const QString &name) {
        auto host = std::make_unique<QWidget>();
        host->setObjectName(name);
        host->setFont(ambient);
        return host;
    };

    auto host = makeHost(QStringLiteral("frmFees"));
    ControlSite *site = ControlSite::place(QStringLiteral("PelTest.Control"), host.get(), QStringLiteral("Report1"), &store);
    QVERIFY(site);
    QCOMPARE(site->control()->parent(), host.get());
    QCOMPARE(site->settingsGroup(), QStringLiteral("frmFees/Report1"));
    // Nothing stored: a new control, with the window's font.
    Dispatch d = site->dispatch();
    QCOMPARE(d.get(QStringLiteral("ReportPages")).toInt(), 1);
    QCOMPARE(d.get(QStringLiteral("Font")).value<QFont>(), ambient);
    // Setting up the initial values does not count as a change by the host.
    QVERIFY(!site->isDirty());

    QSignalSpy changes(site, &ControlSite::propertyChanged);
    d.set(QStringLiteral("ReportTitle"), QStringLiteral("收费清单"));
    d.set(QStringLiteral("DataMode"), 0);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("ReportTitle"));
    QVERIFY(site->isDirty());
    site->save();
    QVERIFY(!site->isDirty());
    // Only what differs from its default is stored.
    store.beginGroup(QStringLiteral("frmFees/Report1/Properties"));
    // DataMode 0 differs from its default 3, and the title is not empty. Margin 500 and the
    // ambient font equal their defaults and are left out.
    QCOMPARE(store.childKeys(), (QStringList{QStringLiteral("DataMode"), QStringLiteral("ReportTitle")}));
    store.endGroup();

    // The window ends and ends the control with it.
    QPointer<QObject> control = site->control();
    host.reset();
    QVERIFY(control.isNull());

    // The same window again: the control loads what was stored.
    host = makeHost(QStringLiteral("frmFees"));
    site = ControlSite::place(QStringLiteral("PelTest.Control"), host.get(), QStringLiteral("Report1"), &store);
    d = site->dispatch();
    QCOMPARE(d.get(QStringLiteral("ReportPages")).toInt(), 0);
    QCOMPARE(d.get(QStringLiteral("ReportTitle")).toString(), QStringLiteral("收费清单"));
    QCOMPARE(d.get(QStringLiteral("DataMode")).toInt(), 0);
    QCOMPARE(d.get(QStringLiteral("LeftMargin")).toFloat(), 500.0f);
    QCOMPARE(d.get(QStringLiteral("Font")).value<QFont>(), ambient);

    // Another window, or another control name, has settings of its own.
    auto other = makeHost(QStringLiteral("frmOther"));
    ControlSite *otherSite = ControlSite::place(QStringLiteral("PelTest.Control"), other.get(), QStringLiteral("Report1"), &store);
    // Same control name, other window: the group is frmOther/Report1, where nothing was saved.
    QCOMPARE(otherSite->dispatch().get(QStringLiteral("ReportTitle")).toString(), QString());
    ControlSite *second = ControlSite::place(QStringLiteral("PelTest.Control"), host.get(), QStringLiteral("Report2"), &store);
    QCOMPARE(second->dispatch().get(QStringLiteral("ReportPages")).toInt(), 1);

    // The site ends its control when it goes first.
    control = second->control();
    delete second;
    QVERIFY(control.isNull());
}

void TestCom::placingFailsWithAMessage()
{
    testsupport::MsgBoxRecorder boxes;
    QWidget host;
    host.setObjectName(QStringLiteral("frmEquipment"));
    QVERIFY(!ControlSite::placeOrShowError(QStringLiteral("Vellium.Nothing"), &host, QStringLiteral("Report1")));
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(boxes.calls.at(0).text, QStringLiteral("没有注册类（Vellium.Nothing）"));
    QCOMPARE(boxes.calls.at(0).icon(), int(platform::vbCritical));
    QVERIFY(host.children().isEmpty());

    // A class that is no control cannot be placed, and nothing is left.
    COMPARE_ERROR(ControlSite::place(QStringLiteral("PelTest.Items"), &host, QStringLiteral("Items1")), E_NOINTERFACE,
                  "不支持此接口（PelTest.Items）");
    QVERIFY(host.children().isEmpty());
    QCOMPARE(callEntry(pluginPath(), "DllCanUnloadNow"), S_OK);
}

void TestCom::savingToAStoreThatCannotBeWrittenFails()
{
    // The settings file would go into a folder that is a file.
    const QString blocker = m_dir.filePath(QStringLiteral("not-a-folder"));
    // Created as an empty file, so the path of the store below runs through something that cannot
    // be a folder.
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = blocker + QStringLiteral("/controls.ini");
    QSettings store(path, QSettings::IniFormat);

    QWidget host;
    host.setObjectName(QStringLiteral("frmFees"));
    // Declared after host, so the site is destroyed first and takes its control along while the
    // window still exists.
    std::unique_ptr<ControlSite> site(ControlSite::place(QStringLiteral("PelTest.Control"), &host, QStringLiteral("Report1"), &store));
    site->dispatch().set(QStringLiteral("ReportTitle"), QStringLiteral("收费清单"));
    // save() must report the failed write as an error, with the path in the text, for QSettings
    // itself keeps it only as a status.
    COMPARE_ERROR(site->save(), E_ACCESSDENIED, QStringLiteral("拒绝访问。（%1）").arg(path));
    // Still unsaved, as far as the window can tell.
    QVERIFY(site->isDirty());
    QVERIFY(QFileInfo(blocker).isFile());
}

void TestCom::velliumRegistersThroughTheCommand()
{
    // Drops the plugin's entries from init, so the sizes compared below count this library's
    // registrations only.
    QFile::remove(registryPath());
    // Gives the exit code, or -1 when the command did not start, did not end within 60 seconds or
    // crashed. The codes compared below are not negative, so the two cannot be confused.
    auto run = [](const QStringList &args) {
        QProcess p;
        p.start(binPath(QStringLiteral("vellium-register")), args);
        if (!p.waitForFinished(60000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };

    QCOMPARE(run({velliumPath()}), 0);
    const QJsonObject root = registry();
    const QJsonObject progIds = root.value("progIds").toObject();
    // keys() is sorted, so Preview comes before Report whatever the order of registration.
    QCOMPARE(progIds.keys(), (QStringList{QStringLiteral("Vellium.Preview"), QStringLiteral("Vellium.Report")}));
    const QJsonObject classes = root.value("classes").toObject();
    // This order matters: the bitmap number is 30000 plus the position, 30000 for Report and 30001
    // for Preview.
    const QStringList names{QStringLiteral("Report"), QStringLiteral("Preview")};
    for (int i = 0; i < names.size(); ++i) {
        const QJsonObject cls = classes.value(progIds.value(QStringLiteral("Vellium.") + names[i]).toString()).toObject();
        QCOMPARE(cls.value("library").toString(), QFileInfo(velliumPath()).absoluteFilePath());
        QCOMPARE(cls.value("version").toString(), QStringLiteral("2.02"));
        QCOMPARE(cls.value("threadingModel").toString(), QStringLiteral("Apartment"));
        QVERIFY(cls.value("control").toBool());
        QCOMPARE(cls.value("miscStatus").toInt(), 0x20191);
        QCOMPARE(cls.value("toolboxBitmap").toInt(), 30000 + i);
        QVERIFY(!cls.value("defaultInterface").toString().isEmpty());
    }
    // Class ids are fixed: the same on every registration.
    QCOMPARE(progIds.value("Vellium.Report").toString(), QStringLiteral("{2ADD4C09-5FE6-41DC-8972-0AD996FE5410}"));
    const QJsonObject typeLibs = root.value("typeLibs").toObject();
    QCOMPARE(typeLibs.size(), 1);
    QCOMPARE(typeLibs.begin()->toObject().value("name").toString(), QStringLiteral("Vellium"));
    QCOMPARE(typeLibs.begin()->toObject().value("version").toString(), QStringLiteral("1.0"));
    QCOMPARE(root.value("interfaces").toObject().size(), 25);

    QCOMPARE(run({QStringLiteral("/u"), velliumPath()}), 0);
    QVERIFY(!findClass(QStringLiteral("Vellium.Report")).has_value());
    QVERIFY(registry().value("interfaces").toObject().isEmpty());
    COMPARE_ERROR(delete createObject(QStringLiteral("Vellium.Report")), REGDB_E_CLASSNOTREG,
                  "没有注册类（Vellium.Report）");

    // Without a path the command takes the library beside it.
    QCOMPARE(run({}), 0);
    QVERIFY(findClass(QStringLiteral("Vellium.Preview")).has_value());
    // The exit codes separate the failures: 3 for a library that is not there, 4 for one without
    // the entry points, 1 for too many arguments.
    QCOMPARE(run({m_dir.filePath(QStringLiteral("libMissing.so"))}), 3);
    QCOMPARE(run({binPath(QStringLiteral("libplatform.so"))}), 4);
    QCOMPARE(run({QStringLiteral("a"), QStringLiteral("b")}), 1);
}

void TestCom::velliumControlsByProgId()
{
    // init has registered only the plugin, so this library is added to the same registry first.
    QProcess reg;
    reg.start(binPath(QStringLiteral("vellium-register")), {velliumPath()});
    QVERIFY(reg.waitForFinished(60000));
    QCOMPARE(reg.exitCode(), 0);

    QCOMPARE(callEntry(velliumPath(), "DllCanUnloadNow"), S_OK);
    {
        Created report = create(QStringLiteral("Vellium.Report"));
        Created preview = create(QStringLiteral("Vellium.Preview"));
        QCOMPARE(report.object->metaObject()->className(), "vellium::Report");
        QCOMPARE(preview.object->metaObject()->className(), "vellium::Preview");
        QCOMPARE(callEntry(velliumPath(), "DllCanUnloadNow"), S_FALSE);

        // RptBatch is 4 as a data mode and 0 as a report type.
        QCOMPARE(report.d.constant(QStringLiteral("DataMode"), QStringLiteral("RptBatch")), 4);
        QCOMPARE(report.d.constant(QStringLiteral("ReportType"), QStringLiteral("RptBatch")), 0);
        report.d.set(QStringLiteral("datamode"), QStringLiteral("RptBatch"));
        report.d.set(QStringLiteral("reporttype"), QStringLiteral("RptBatch"));
        QCOMPARE(report.d.get(QStringLiteral("DataMode")).toInt(), 4);
        QCOMPARE(report.d.get(QStringLiteral("ReportType")).toInt(), 0);

        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        COMPARE_ERROR(preview.d.set(QStringLiteral("LeftMargin"), -1), 0x80047D70, "数值超出范围！");
        QLocale::setDefault(QLocale(QLocale::English));
        COMPARE_ERROR(report.d.set(QStringLiteral("DataMode"), 5), 0x80047D70, "Not Exist The Report Model");
    }
    // The controls' models end over the next turns of the event loop.
    endReleasedObjects();
    QCOMPARE(callEntry(velliumPath(), "DllCanUnloadNow"), S_OK);

    // Placed on a window, the control keeps its settings with it.
    QSettings store(m_dir.filePath(QStringLiteral("vellium.ini")), QSettings::IniFormat);
    store.clear();
    {
        QWidget host;
        host.setObjectName(QStringLiteral("frmFees"));
        ControlSite *site = ControlSite::place(QStringLiteral("Vellium.Report"), &host, QStringLiteral("Report1"), &store);
        site->dispatch().set(QStringLiteral("ReportTitle"), QStringLiteral("收费清单"));
        QVERIFY(site->isDirty());
        // Saving is explicit, and must come before the block ends the window and its control.
        site->save();
    }
    QWidget host;
    host.setObjectName(QStringLiteral("frmFees"));
    ControlSite *site = ControlSite::place(QStringLiteral("Vellium.Report"), &host, QStringLiteral("Report1"), &store);
    QCOMPARE(site->dispatch().get(QStringLiteral("ReportTitle")).toString(), QStringLiteral("收费清单"));
}

// Checks that objects below the control count as in use for as long as the host refers to them,
// even after the control is gone. The references are dropped one at a time, with the pending
// deletions run before each count is read.
void TestCom::velliumCountsEveryObjectTheHostHolds()
{
    QProcess reg;
    reg.start(binPath(QStringLiteral("vellium-register")), {velliumPath()});
    QVERIFY(reg.waitForFinished(60000));
    QCOMPARE(reg.exitCode(), 0);

    Dispatch band, label;
    {
        Created report = create(QStringLiteral("Vellium.Report"));
        band = report.d.getObject(QStringLiteral("PageHeader"));
        const Dispatch labels = band.getObject(QStringLiteral("Labels"));
        labels.call(QStringLiteral("Add"));
        label = Dispatch::from(labels.call(QStringLiteral("Item"), {0}));
        // Takes the label out of its collection, after which the host's reference is what still
        // holds it.
        labels.call(QStringLiteral("RemoveAll"));
    }
    endReleasedObjects();
    // The control has ended; the band and the label the host holds have not.
    QCOMPARE(callEntry(velliumPath(), "DllCanUnloadNow"), S_FALSE);
    band = Dispatch();
    endReleasedObjects();
    QCOMPARE(callEntry(velliumPath(), "DllCanUnloadNow"), S_FALSE);
    // The label still works although its collection, band and report have been let go.
    label.set(QStringLiteral("Caption"), QStringLiteral("页"));
    label = Dispatch();
    endReleasedObjects();
    QCOMPARE(callEntry(velliumPath(), "DllCanUnloadNow"), S_OK);
}

// Builds the application object that widgets need and runs the slots. The moc file must follow,
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCom)
#include "tst_com.moc"
