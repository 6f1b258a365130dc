/*
 * Lets a host create objects from component libraries and reach their members by name, and lets
 * those libraries register and serve classes. createObject looks the class up in a JSON registry
 * file, loads the library it names and asks the factory there for the object; Server fills that
 * file and hands out the factories. Dispatch works on Qt's meta objects, converting arguments to
 * the declared types and results back to plain variants. ControlSite puts a created control on a
 * window and keeps its properties in settings. guarded turns failures inside a component into
 * Error.
 */
#include "platform/com.h"

#include "platform/ado.h"
#include "platform/msgbox.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QLockFile>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMutex>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace platform::com {

// =================================================================== errors

Error::Error(int number, const QString &description)
    : m_number(number), m_description(description), m_what(description.toUtf8())
{
}

Error::~Error() = default;

// The pointer refers to the UTF-8 bytes kept in m_what, so it is valid for as long as the error
// object itself.
const char *Error::what() const noexcept { return m_what.constData(); }

// A number without a text of its own gives an empty string, which layerError takes as the sign to
// print the number instead.
QString errorDescription(int number)
{
    switch (number) {
    case E_UNEXPECTED: return QStringLiteral("灾难性故障");
    case E_NOINTERFACE: return QStringLiteral("不支持此接口");
    case E_POINTER: return QStringLiteral("无效指针");
    case E_FAIL: return QStringLiteral("未指定的错误");
    case E_ACCESSDENIED: return QStringLiteral("拒绝访问。");
    case CLASS_E_CLASSNOTAVAILABLE: return QStringLiteral("ClassFactory 无法供应请求的类");
    case REGDB_E_CLASSNOTREG: return QStringLiteral("没有注册类");
    case SELFREG_E_CLASS: return QStringLiteral("无法写入类的注册信息");
    case E_MODNOTFOUND: return QStringLiteral("找不到指定的模块。");
    case E_PROCNOTFOUND: return QStringLiteral("找不到指定的程序。");
    case RPC_E_WRONG_THREAD: return QStringLiteral("应用程序调用一个已为另一线程整理的接口。");
    case errOverflow: return QStringLiteral("溢出");
    case errTypeMismatch: return QStringLiteral("类型不匹配");
    case errObjectNotSet: return QStringLiteral("对象变量或 With 块变量未设置");
    case errReadOnly: return QStringLiteral("属性是只读的");
    case errNoSuchMember: return QStringLiteral("对象不支持该属性或方法");
    case errArgumentCount: return QStringLiteral("错误的参数号或无效的属性赋值");
    case errNotCollection: return QStringLiteral("对象不是一个集合");
    default: return QString();
    }
}

Error layerError(int number, const QString &detail)
{
    QString text = errorDescription(number);
    // The cast to quint32 makes a negative HRESULT print as its eight hex digits. toUpper works on
    // the finished text, so the prefix changes too: number 11 reads 0X0000000B.
    if (text.isEmpty())
        text = QStringLiteral("错误 0x%1").arg(quint32(number), 8, 16, QLatin1Char('0')).toUpper();
    if (!detail.isEmpty())
        text += QStringLiteral("（%1）").arg(detail);
    return Error(number, text);
}

namespace {

// Runs a call into a component and turns whatever it throws into a plain
// Error, so that nothing the component defines (its derived error class, its
// data-access errors) has to outlive the call on the host's side.
template <class F>
auto guarded(F &&f) -> decltype(f())
{
    // The order of the handlers matters, as the first match wins: std::bad_alloc derives from
    // std::exception and would lose its own number if it stood after it.
    try {
        return f();
    } catch (const Error &e) {
        throw Error(e.number(), e.description());
    } catch (const platform::ado::Error &e) {
        throw Error(e.number(), e.description());
    } catch (const std::bad_alloc &) {
        throw Error(int(0x8007000E), QStringLiteral("内存不足"));
    } catch (const std::exception &e) {
        throw layerError(E_FAIL, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        throw layerError(E_UNEXPECTED);
    }
}

// ================================================================ registry

const QString kClasses = QStringLiteral("classes");
const QString kProgIds = QStringLiteral("progIds");
const QString kTypeLibs = QStringLiteral("typeLibs");
const QString kInterfaces = QStringLiteral("interfaces");

// The registry's key form for ids. JSON keys compare exactly, so writers and readers must both go
// through here, or an entry written in one letter case would not be found in another.
QString idText(const QUuid &id) { return id.toString(QUuid::WithBraces).toUpper(); }

// The registry as it is on disk now; empty when the file is missing or not
// a registry. ok tells the two apart for writers, who must not overwrite a
// file they could not read.
QJsonObject readRegistry(bool *ok = nullptr)
{
    // A missing or empty file leaves ok true, since a writer may start such a registry from
    // nothing. A file that cannot be opened, does not parse or has no object at its root sets it
    // to false.
    if (ok)
        *ok = true;
    QFile file(registryPath());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    const QByteArray data = file.readAll();
    // A file created but never written to (an interrupted first
    // registration, a user touching it) holds no registrations yet.
    if (data.isEmpty())
        return {};
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        if (ok)
            *ok = false;
        return {};
    }
    return doc.object();
}

// Changes the registry under a lock file, so that two registrations running
// at once do not lose each other's entries. The file is replaced whole.
bool updateRegistry(const std::function<void(QJsonObject &)> &change)
{
    const QString path = registryPath();
    // The directory has to exist before the lock is taken, because the lock file lies beside the
    // registry.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QLockFile lock(path + QStringLiteral(".lock"));
    // Waits up to 10000 ms for another process to finish, then gives up without having touched the
    // registry.
    if (!lock.tryLock(10000))
        return false;
    bool ok = false;
    // Read after the lock is held, so that change works on the entries the previous holder wrote.
    // Reading earlier could put back a stale copy.
    QJsonObject root = readRegistry(&ok);
    if (!ok)
        return false;
    change(root);
    // QSaveFile writes to a temporary file and puts it in place on commit. Until then the old
    // registry stays whole, and a failed write makes commit return false.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return out.commit();
}

// The class id comes from the entry's key, not from a field inside it. Absent fields become empty
// text, 0 or false, and id text that is empty or malformed becomes a null QUuid.
ClassRegistration classFrom(const QString &clsid, const QJsonObject &o)
{
    ClassRegistration r;
    r.clsid = QUuid::fromString(clsid);
    r.progId = o.value(QStringLiteral("progId")).toString();
    r.name = o.value(QStringLiteral("name")).toString();
    r.library = o.value(QStringLiteral("library")).toString();
    r.version = o.value(QStringLiteral("version")).toString();
    r.threadingModel = o.value(QStringLiteral("threadingModel")).toString();
    r.control = o.value(QStringLiteral("control")).toBool();
    r.toolboxBitmap = o.value(QStringLiteral("toolboxBitmap")).toInt();
    r.miscStatus = o.value(QStringLiteral("miscStatus")).toInt();
    r.typeLib = QUuid::fromString(o.value(QStringLiteral("typeLib")).toString());
    r.defaultInterface = QUuid::fromString(o.value(QStringLiteral("defaultInterface")).toString());
    r.eventInterface = QUuid::fromString(o.value(QStringLiteral("eventInterface")).toString());
    return r;
}

} // namespace

QString registryPath()
{
    // The variable holds the path of the registry file itself, not of a directory. It is read
    // again on every call, so host and library meet in the same registry only when both see the
    // same value.
    const QString env = qEnvironmentVariable("PELORA_COM_REGISTRY");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/pelora/com-registry.json");
}

// Reads the file anew at each call, so a registration made meanwhile by another process is seen. A
// null id is refused even if the registry has a key for it.
std::optional<ClassRegistration> findClass(const QUuid &clsid)
{
    const QJsonObject classes = readRegistry().value(kClasses).toObject();
    const QString key = idText(clsid);
    if (clsid.isNull() || !classes.contains(key))
        return std::nullopt;
    return classFrom(key, classes.value(key).toObject());
}

std::optional<ClassRegistration> findClass(const QString &progId)
{
    const QJsonObject root = readRegistry();
    const QJsonObject progIds = root.value(kProgIds).toObject();
    // ProgIDs match in any letter case while JSON keys compare exactly, hence the walk instead of
    // a direct lookup. The first match decides: if its class entry is gone, the search ends
    // without a result.
    for (auto it = progIds.begin(); it != progIds.end(); ++it) {
        if (it.key().compare(progId, Qt::CaseInsensitive) != 0)
            continue;
        const QString clsid = it.value().toString();
        const QJsonObject classes = root.value(kClasses).toObject();
        if (!classes.contains(clsid))
            return std::nullopt;
        return classFrom(clsid, classes.value(clsid).toObject());
    }
    return std::nullopt;
}

// =============================================================== host side

namespace {

// Libraries stay loaded for the life of the process: objects, their meta
// objects and the errors they threw all point into them.
QLibrary *loadLibrary(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, QLibrary *> loaded;
    // Held during the load as well, so two threads asking for the same path end up sharing one
    // QLibrary.
    QMutexLocker locker(&mutex);
    if (QLibrary *lib = loaded.value(path))
        return lib;
    auto lib = std::make_unique<QLibrary>(path);
    // The file test comes first because QLibrary, left alone, may also try the name with the
    // platform's prefixes and suffixes. Here the registered path must be the file itself. A failed
    // load is not remembered, so a later call tries again.
    if (!QFileInfo(path).isFile() || !lib->load())
        throw layerError(E_MODNOTFOUND, QStringLiteral("%1: %2").arg(path, lib->errorString()));
    loaded.insert(path, lib.get());
    return lib.release();
}

// Goes from library to entry point to factory to object, with the calls into the component
// guarded. The factory still belongs to the library and must not be deleted here; the new object
// passes to the caller.
QObject *createFrom(const ClassRegistration &reg)
{
    QLibrary *lib = loadLibrary(reg.library);
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(lib->resolve("DllGetClassObject"));
    if (!getClassObject)
        throw layerError(E_PROCNOTFOUND, QStringLiteral("%1: DllGetClassObject").arg(reg.library));
    const QUuid iid = classFactoryId();
    void *out = nullptr;
    const HRESULT hr = guarded([&] { return getClassObject(&reg.clsid, &iid, &out); });
    // A component may report success and still leave the pointer null. That case is raised as
    // E_POINTER, since the success code would make no sense as an error number.
    if (failed(hr) || !out)
        throw layerError(failed(hr) ? hr : E_POINTER, reg.progId);
    auto *factory = static_cast<ClassFactory *>(out);
    QObject *object = guarded([&] { return factory->createInstance(); });
    if (!object)
        throw layerError(E_FAIL, reg.progId);
    return object;
}

} // namespace

QObject *createObject(const QUuid &clsid)
{
    const auto reg = findClass(clsid);
    if (!reg)
        throw layerError(REGDB_E_CLASSNOTREG, idText(clsid));
    return createFrom(*reg);
}

QObject *createObject(const QString &progId)
{
    const auto reg = findClass(progId);
    if (!reg)
        throw layerError(REGDB_E_CLASSNOTREG, progId);
    return createFrom(*reg);
}

// ============================================================ late binding

namespace {

const QMetaType kVariantType = QMetaType::fromType<QVariant>();

bool isObjectType(QMetaType t) { return t.flags() & QMetaType::PointerToQObject; }
bool isEnumType(QMetaType t) { return t.flags() & QMetaType::IsEnumeration; }

// The pointer is read straight out of the variant's storage as a QObject pointer. This works for
// derived classes too, because moc requires QObject to be the first base. A value of another type
// gives null.
QObject *objectIn(const QVariant &v)
{
    return isObjectType(v.metaType()) ? *static_cast<QObject *const *>(v.constData()) : nullptr;
}

// The enumeration behind an enumeration type, found through the class that
// declares it.
std::optional<QMetaEnum> enumOf(QMetaType t)
{
    const QMetaObject *mo = t.metaObject();
    if (!isEnumType(t) || !mo)
        return std::nullopt;
    QByteArray name = t.name();
    // The type name is qualified but the meta object lists enumerators by their bare names. For
    // Ns::Color the last separator is at 2, so the text from 4 on, Color, is looked up.
    const int colons = name.lastIndexOf("::");
    if (colons >= 0)
        name = name.mid(colons + 2);
    const int index = mo->indexOfEnumerator(name.constData());
    if (index < 0)
        return std::nullopt;
    return mo->enumerator(index);
}

// Widens the stored value with its sign: a single byte 0xFF comes back as -1. A size other than 1,
// 2 or 4 is read as eight bytes, so the storage must really be that large.
qint64 readInteger(const void *data, int size)
{
    switch (size) {
    case 1: return *static_cast<const qint8 *>(data);
    case 2: return *static_cast<const qint16 *>(data);
    case 4: return *static_cast<const qint32 *>(data);
    default: return *static_cast<const qint64 *>(data);
    }
}

void writeInteger(void *data, int size, qint64 value)
{
    switch (size) {
    case 1: *static_cast<qint8 *>(data) = qint8(value); break;
    case 2: *static_cast<qint16 *>(data) = qint16(value); break;
    case 4: *static_cast<qint32 *>(data) = qint32(value); break;
    default: *static_cast<qint64 *>(data) = value; break;
    }
}

// A value as a number the way late binding coerces it: empty is 0, text
// must read as a number, an object is no number.
double toNumber(const QVariant &v)
{
    // A null object pointer also counts as null and gives 0 here, so the object test further down
    // rejects just those variants that hold a real object.
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw layerError(errTypeMismatch);
        return d;
    }
    if (isObjectType(v.metaType()))
        throw layerError(errTypeMismatch);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw layerError(errTypeMismatch);
    return d;
}

// Whole numbers round half to even, as late binding does.
qint64 toWhole(const QVariant &v, double lowest, double highest)
{
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. Rounding comes before the
    // range check, so the limits apply to the rounded number.
    const double d = std::nearbyint(toNumber(v));
    // Written as a negation so that NaN, for which both comparisons are false, ends as an overflow
    // too instead of reaching the cast.
    if (!(d >= lowest && d <= highest))
        throw layerError(errOverflow);
    return qint64(d);
}

template <class T>
QVariant wholeAs(const QVariant &v)
{
    const T n = T(toWhole(v, double(std::numeric_limits<T>::lowest()), double(std::numeric_limits<T>::max())));
    return QVariant::fromValue(n);
}

QVariant enumValue(const QVariant &v, QMetaType target, const std::optional<QMetaEnum> &en)
{
    qint64 n = 0;
    // Text is tried as a key of the enumeration first, in any letter case, and then as a whole
    // number. Without a known enumeration, text takes the numeric path below, where a fraction is
    // rounded instead of refused.
    if (v.metaType().id() == QMetaType::QString && en) {
        const QString key = v.toString().trimmed();
        bool found = false;
        for (int i = 0; i < en->keyCount() && !found; ++i) {
            if (key.compare(QLatin1String(en->key(i)), Qt::CaseInsensitive) == 0) {
                n = en->value(i);
                found = true;
            }
        }
        if (!found) {
            bool numeric = false;
            n = key.toLongLong(&numeric);
            if (!numeric)
                throw layerError(errTypeMismatch, key);
        }
    } else {
        // Values outside the enumeration still reach the member: refusing
        // them with its own error is the member's business.
        n = toWhole(v, std::numeric_limits<qint32>::lowest(), std::numeric_limits<qint32>::max());
    }
    // The variant is created with the enumeration's own type, so its storage has the width the
    // member expects, and the number is then written in exactly that width.
    QVariant out(target);
    writeInteger(out.data(), int(target.sizeOf()), n);
    return out;
}

// The argument as the member's type. en is the enumeration of an
// enumeration type, when known.
QVariant convertTo(const QVariant &v, QMetaType target, const std::optional<QMetaEnum> &en = std::nullopt)
{
    if (target == kVariantType)
        return v;
    if (isObjectType(target)) {
        QObject *object = nullptr;
        // An empty or null value becomes a null pointer of the member's type, so a host can pass
        // nothing for an object argument.
        if (v.isValid() && !v.isNull()) {
            if (!isObjectType(v.metaType()))
                throw layerError(errTypeMismatch);
            object = objectIn(v);
        }
        // The meta object call passes bare pointers and checks nothing, so an object of an
        // unrelated class has to be stopped here. A null pointer, or a type that carries no meta
        // object, skips the test.
        if (object && target.metaObject() && !object->metaObject()->inherits(target.metaObject()))
            throw layerError(errTypeMismatch, QString::fromLatin1(target.name()));
        return QVariant(target, &object);
    }
    if (isEnumType(target))
        return enumValue(v, target, en ? en : enumOf(target));
    switch (target.id()) {
    case QMetaType::Bool: {
        // The words true and false are accepted in any letter case. Other text must read as a
        // number: "0" gives false, "2" gives true and "yes" is a type mismatch.
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
        }
        return toNumber(v) != 0;
    }
    case QMetaType::Char:
    case QMetaType::SChar: return wholeAs<qint8>(v);
    case QMetaType::UChar: return wholeAs<quint8>(v);
    case QMetaType::Short: return wholeAs<qint16>(v);
    case QMetaType::UShort: return wholeAs<quint16>(v);
    case QMetaType::Int: return wholeAs<qint32>(v);
    case QMetaType::UInt: return wholeAs<quint32>(v);
    case QMetaType::Long: {
        // wholeAs returns a variant of type long long. The number is stored again under the target
        // type, because the member will read the storage as its own long.
        const long n = long(wholeAs<qint64>(v).toLongLong());
        return QVariant(target, &n);
    }
    case QMetaType::ULong: {
        const unsigned long n = (unsigned long)(wholeAs<quint64>(v).toULongLong());
        return QVariant(target, &n);
    }
    case QMetaType::LongLong: return wholeAs<qint64>(v);
    case QMetaType::ULongLong: return wholeAs<quint64>(v);
    case QMetaType::Float: {
        const double d = toNumber(v);
        // A finite number too large for a float, such as 1e39, is an overflow. Infinity and NaN
        // have a float form and pass through.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            throw layerError(errOverflow);
        return QVariant::fromValue(float(d));
    }
    case QMetaType::Double: return toNumber(v);
    case QMetaType::QString:
        if (!v.isValid() || v.isNull())
            return QString();
        // Spelled with a capital here, because Qt's own conversion would give the text in lower
        // case.
        if (v.metaType().id() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (isObjectType(v.metaType()) || !v.canConvert<QString>())
            throw layerError(errTypeMismatch);
        return v.toString();
    default: break;
    }
    if (v.metaType() == target)
        return v;
    // convert changes the variant it is called on, hence the copy. An empty value is refused
    // before that, as there is nothing to convert for a type not handled above.
    QVariant out = v;
    if (!v.isValid() || !out.convert(target))
        throw layerError(errTypeMismatch, QString::fromLatin1(target.name()));
    return out;
}

// What the host gets back: objects as QObject pointers, enumerations as
// plain numbers.
QVariant normalized(const QVariant &v)
{
    const QMetaType t = v.metaType();
    // A variant can itself hold a variant, so the call repeats on the inner one until the value
    // proper is reached.
    if (t == kVariantType)
        return normalized(*static_cast<const QVariant *>(v.constData()));
    if (isObjectType(t))
        return QVariant::fromValue(objectIn(v));
    if (isEnumType(t))
        return QVariant(int(readInteger(v.constData(), int(t.sizeOf()))));
    return v;
}

// Calls the function moc generates directly, on the current thread and without Qt's own argument
// checks. index counts from the root of the class hierarchy, and argv must hold correctly typed
// storage: the result in the first slot, then the arguments.
int metacall(QObject *object, QMetaObject::Call call, int index, void **argv)
{
    return guarded([&] { return object->qt_metacall(call, index, argv); });
}

// Searches from the end, where the most derived class has its properties, so a property declared
// again there hides the inherited one. Returns -1 when the name is unknown.
int findProperty(const QMetaObject *mo, const QString &name)
{
    for (int i = mo->propertyCount() - 1; i >= 0; --i) {
        if (name.compare(QLatin1String(mo->property(i).name()), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The public methods of that name, most derived first.
QList<QMetaMethod> findMethods(const QMetaObject *mo, const QString &name)
{
    QList<QMetaMethod> out;
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        // Signals and slots are listed as methods as well, so a public one can be reached by name
        // like an ordinary invokable method.
        if (m.access() == QMetaMethod::Public && m.methodType() != QMetaMethod::Constructor
            && name.compare(QLatin1String(m.name()), Qt::CaseInsensitive) == 0)
            out.append(m);
    }
    return out;
}

QVariant readProperty(QObject *object, const QMetaProperty &p)
{
    if (!p.isReadable())
        throw layerError(errNoSuchMember, QLatin1String(p.name()));
    const QMetaType t = p.metaType();
    QVariant value;
    int status = -1;
    void *argv[] = {nullptr, &value, &status};
    // The generated code writes its result through argv[0]. A QVariant property needs the address
    // of the variant itself; for another type the variant is first given storage of that type, and
    // the address of that storage is passed.
    if (t == kVariantType) {
        argv[0] = &value;
    } else {
        value = QVariant(t);
        argv[0] = value.data();
    }
    metacall(object, QMetaObject::ReadProperty, p.propertyIndex(), argv);
    return normalized(value);
}

void writeProperty(QObject *object, const QMetaProperty &p, const QVariant &v)
{
    if (!p.isWritable())
        throw layerError(errReadOnly, QLatin1String(p.name()));
    const QMetaType t = p.metaType();
    // The property can name its enumeration itself, so convertTo gets it from here and falls back
    // to enumOf only when there is none.
    std::optional<QMetaEnum> en;
    if (p.isEnumType())
        en = p.enumerator();
    // Conversion comes before the write, so a value that does not fit raises its error while the
    // property still has its old value.
    QVariant value = convertTo(v, t, en);
    int status = -1;
    int flags = 0;
    void *argv[] = {t == kVariantType ? static_cast<void *>(&value) : value.data(), &value, &status, &flags};
    metacall(object, QMetaObject::WriteProperty, p.propertyIndex(), argv);
}

// The number of arguments must equal the method's parameter count, because the generated code
// reads that many slots unchecked. get and call ensure this by choosing the method with byCount.
QVariant invoke(QObject *object, const QMetaMethod &m, const QVariantList &args)
{
    const qsizetype n = args.size();
    // Sized in full before the loop. Small values lie inside the variant itself, so a vector that
    // grew later would move them and leave the addresses in argv dangling.
    std::vector<QVariant> holders(static_cast<size_t>(n));
    std::vector<void *> argv(size_t(n) + 1, nullptr);
    QVariant result;
    const QMetaType rt = m.returnMetaType();
    // For a void method argv[0] stays null, which the generated code takes as no result wanted,
    // and the host receives an empty variant.
    if (rt == kVariantType) {
        argv[0] = &result;
    } else if (rt.isValid() && rt.id() != QMetaType::Void) {
        result = QVariant(rt);
        argv[0] = result.data();
    }
    for (qsizetype i = 0; i < n; ++i) {
        // When the meta object does not give the parameter's type, it is looked up by name, which
        // succeeds only for a type already registered. A failure here or in the conversion stops
        // before the method has run.
        QMetaType pt = m.parameterMetaType(int(i));
        if (!pt.isValid())
            pt = QMetaType::fromName(m.parameterTypeName(int(i)));
        if (!pt.isValid())
            throw layerError(errTypeMismatch, QString::fromLatin1(m.parameterTypeName(int(i))));
        holders[size_t(i)] = convertTo(args[i], pt);
        argv[size_t(i) + 1] = pt == kVariantType ? static_cast<void *>(&holders[size_t(i)]) : holders[size_t(i)].data();
    }
    metacall(object, QMetaObject::InvokeMetaMethod, m.methodIndex(), argv.data());
    return normalized(result);
}

// The first match wins, which is the most derived one given the order of findMethods; overloads
// with equal counts are not told apart by type. moc also lists the shorter forms of a method with
// default arguments, so calls that omit trailing arguments match too. The pointer refers into the
// list, which must outlive it.
const QMetaMethod *byCount(const QList<QMetaMethod> &methods, qsizetype count)
{
    for (const QMetaMethod &m : methods) {
        if (m.parameterCount() == count)
            return &m;
    }
    return nullptr;
}

QString classInfo(const QMetaObject *mo, const char *name)
{
    const int index = mo->indexOfClassInfo(name);
    return index < 0 ? QString() : QString::fromLatin1(mo->classInfo(index).value());
}

} // namespace

SharedObject::~SharedObject() = default;

Dispatch::Dispatch(QObject *object) : m_object(object)
{
    // An object that offers a shared reference has it kept in m_shared for as long as this
    // Dispatch exists. A null object is allowed, as the cast then gives null as well.
    if (auto *shared = dynamic_cast<SharedObject *>(object))
        m_shared = shared->sharedReference();
}

// An empty or null value is no error here: it gives a Dispatch without an object, and the first
// use of it fails in require. A value that is not an object fails at once.
Dispatch Dispatch::from(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return Dispatch();
    const QVariant v = normalized(value);
    if (!isObjectType(v.metaType()))
        throw layerError(errTypeMismatch);
    return Dispatch(objectIn(v));
}

// The member functions that touch the object start here. metacall runs the member on the calling
// thread, so an object living on another thread has to be refused before that.
QObject *Dispatch::require() const
{
    if (m_object.isNull())
        throw layerError(errObjectNotSet);
    if (m_object->thread() != QThread::currentThread())
        throw layerError(RPC_E_WRONG_THREAD);
    return m_object.data();
}

// A property wins over a method of the same name, the reverse of call. If there is no property, a
// method without parameters is run, so a host can read either kind in the same way.
QVariant Dispatch::get(const QString &name) const
{
    QObject *object = require();
    const QMetaObject *mo = object->metaObject();
    const int p = findProperty(mo, name);
    if (p >= 0)
        return readProperty(object, mo->property(p));
    const QList<QMetaMethod> methods = findMethods(mo, name);
    if (const QMetaMethod *m = byCount(methods, 0))
        return invoke(object, *m, {});
    // Tells an unknown name from a method that exists but cannot be called without arguments.
    throw layerError(methods.isEmpty() ? errNoSuchMember : errArgumentCount, name);
}

void Dispatch::set(const QString &name, const QVariant &value) const
{
    QObject *object = require();
    const QMetaObject *mo = object->metaObject();
    const int p = findProperty(mo, name);
    if (p < 0)
        throw layerError(errNoSuchMember, name);
    writeProperty(object, mo->property(p), value);
}

QVariant Dispatch::call(const QString &name, const QVariantList &args) const
{
    QObject *object = require();
    const QMetaObject *mo = object->metaObject();
    QString member = name;
    // An empty name stands for the default member, which the class names in its class info under
    // DefaultMember.
    if (member.isEmpty()) {
        member = classInfo(mo, "DefaultMember");
        if (member.isEmpty())
            throw layerError(errNoSuchMember);
    }
    const QList<QMetaMethod> methods = findMethods(mo, member);
    // Methods come before properties here. Once a method has the name, a wrong number of arguments
    // is final and a property of that name is not tried.
    if (!methods.isEmpty()) {
        if (const QMetaMethod *m = byCount(methods, args.size()))
            return invoke(object, *m, args);
        throw layerError(errArgumentCount, member);
    }
    const int p = findProperty(mo, member);
    if (p < 0)
        throw layerError(errNoSuchMember, member);
    const QVariant value = readProperty(object, mo->property(p));
    if (args.isEmpty())
        return value;
    // Arguments after a property that takes none go to the default member
    // of the object it holds: Fields(0) is Fields.Item(0).
    if (!isObjectType(value.metaType()))
        throw layerError(errArgumentCount, member);
    // The empty name makes the next call use the held object's default member. If the property
    // holds a null object, that call raises the error for an object that is not set.
    return Dispatch::from(value).call(QString(), args);
}

// The class names its list member in class info under Enumerator, and get allows it to be a
// property or a method without parameters. The host receives its own copy of the list, but the
// object pointers in it keep nothing alive.
QVariantList Dispatch::enumerate() const
{
    QObject *object = require();
    const QString member = classInfo(object->metaObject(), "Enumerator");
    if (member.isEmpty())
        throw layerError(errNotCollection);
    const QVariant items = get(member);
    if (items.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList out;
        for (const QVariant &v : items.toList())
            out.append(normalized(v));
        return out;
    }
    if (items.canConvert<QObjectList>()) {
        QVariantList out;
        for (QObject *o : items.value<QObjectList>())
            out.append(QVariant::fromValue(o));
        return out;
    }
    throw layerError(errNotCollection);
}

int Dispatch::constant(const QString &enumeration, const QString &name) const
{
    QObject *object = require();
    const QMetaObject *mo = object->metaObject();
    QList<QMetaEnum> candidates;
    // Collected from the end, so enumerations of the derived class stand before inherited ones,
    // and both before those found through properties.
    for (int i = mo->enumeratorCount() - 1; i >= 0; --i)
        candidates.append(mo->enumerator(i));
    // Enumerations declared elsewhere (a namespace of the library) are
    // reached through the properties that use them.
    for (int i = mo->propertyCount() - 1; i >= 0; --i) {
        if (const auto en = enumOf(mo->property(i).metaType()))
            candidates.append(*en);
    }
    for (const QMetaEnum &en : candidates) {
        if (enumeration.compare(QLatin1String(en.name()), Qt::CaseInsensitive) != 0)
            continue;
        for (int k = 0; k < en.keyCount(); ++k) {
            if (name.compare(QLatin1String(en.key(k)), Qt::CaseInsensitive) == 0)
                return en.value(k);
        }
        // The first enumeration of that name settles the matter. A key it lacks is not searched
        // for in a later one with the same name.
        break;
    }
    throw layerError(errNoSuchMember, enumeration + QLatin1Char('.') + name);
}

// ============================================================= containment

QVariant PropertyBag::read(const QString &name, const QVariant &defaultValue) const
{
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        return defaultValue;
    // The default also states the type wanted. Settings read from an INI file may come back as
    // text, so with a default of 0 a stored "12" is returned as the number 12, and "abc" gives the
    // default. Without a default the stored value is returned as it is.
    if (!defaultValue.isValid() || it->metaType() == defaultValue.metaType())
        return *it;
    QVariant v = *it;
    return v.convert(defaultValue.metaType()) ? v : defaultValue;
}

// A value equal to the default is left out, and an earlier entry for it is dropped. Reading
// restores it from the default passed there, so a control must use the same default in both
// directions.
void PropertyBag::write(const QString &name, const QVariant &value, const QVariant &defaultValue)
{
    if (value == defaultValue)
        m_values.remove(name);
    else
        m_values.insert(name, value);
}

Control::~Control() = default;

QFont Control::ambientFont() const
{
    return m_site ? m_site->ambientFont() : QGuiApplication::font();
}

// A control without a site has nobody to tell, so the call does nothing then.
void Control::propertyChanged(const QString &name) const
{
    if (m_site)
        m_site->notifyChanged(name);
}

ControlSite::ControlSite(QWidget *host, const QString &name, QSettings *store)
    : QObject(host), m_host(host), m_name(name), m_store(store)
{
}

ControlSite::~ControlSite()
{
    // A widget control is the child of the host, not of the site, so the site would not take it
    // along on its own. Other controls are children of the site, and deleting them here first also
    // takes them off its list.
    delete m_object.data();
}

QString ControlSite::controlSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/pelora/controls.ini");
}

// For a window named MainForm and a control named Grid1 the group is MainForm/Grid1. Without an
// object name the class name is used, so unnamed windows of one class share the settings of
// equally named controls. Renaming either part loses sight of what was saved.
QString ControlSite::settingsGroup() const
{
    QString window = m_host ? m_host->objectName() : QString();
    if (window.isEmpty() && m_host)
        window = QString::fromLatin1(m_host->metaObject()->className());
    return window + QLatin1Char('/') + m_name;
}

QString ControlSite::propertiesGroup() const { return settingsGroup() + QStringLiteral("/Properties"); }

// Uses the store given to the site, or else opens the common INI file just for this call. f must
// not keep the reference, which may point to the local object.
template <class F>
void ControlSite::withStore(F f) const
{
    if (m_store) {
        f(*m_store);
        return;
    }
    QSettings settings(controlSettingsPath(), QSettings::IniFormat);
    f(settings);
}

QFont ControlSite::ambientFont() const
{
    return m_host ? m_host->font() : QGuiApplication::font();
}

void ControlSite::notifyChanged(const QString &name)
{
    // Set before the signal goes out, so that a slot which saves at once leaves the site clean.
    // Set afterwards, it would mark the saved state as changed again.
    m_dirty = true;
    emit propertyChanged(name);
}

ControlSite *ControlSite::place(const QString &progId, QWidget *host, const QString &name, QSettings *store)
{
    // Held by a smart pointer, so the object is deleted if it turns out not to be a control.
    std::unique_ptr<QObject> object(createObject(progId));
    auto *control = dynamic_cast<Control *>(object.get());
    if (!control)
        throw layerError(E_NOINTERFACE, progId);

    std::unique_ptr<ControlSite> site(new ControlSite(host, name, store));
    site->m_progId = progId;
    site->m_control = control;
    site->m_object = object.get();
    if (auto *widget = qobject_cast<QWidget *>(object.get())) {
        widget->setParent(host);
        // setParent hides a widget. In a window already on screen it must be shown explicitly;
        // otherwise it appears together with the window.
        if (host && host->isVisible())
            widget->show();
    } else {
        object->setParent(site.get());
    }
    // Set before the properties are loaded, so the control can already ask for the ambient font
    // and report changes while it starts up.
    control->m_site = site.get();
    object.release(); // the site ends it from now on

    site->withStore([&](QSettings &settings) {
        // save writes the ProgId even if no property differs from its default. Its presence
        // therefore means saved before, and such a control reads its properties from a bag that
        // may be empty, while a new one is initialised.
        if (settings.contains(site->settingsGroup() + QStringLiteral("/ProgId"))) {
            QVariantMap stored;
            settings.beginGroup(site->propertiesGroup());
            const QStringList keys = settings.childKeys();
            for (const QString &key : keys)
                stored.insert(key, settings.value(key));
            settings.endGroup();
            PropertyBag bag(stored);
            guarded([&] { control->readProperties(bag); });
        } else {
            guarded([&] { control->initProperties(); });
        }
    });
    // Changes the control reported while loading its own properties are not changes to be saved,
    // so the flag is cleared at the end.
    site->m_dirty = false;
    return site.release();
}

ControlSite *ControlSite::placeOrShowError(const QString &progId, QWidget *host, const QString &name,
                                           QSettings *store)
{
    try {
        return place(progId, host, name, store);
    } catch (const Error &e) {
        // An Error from place ends here as a message, and the caller gets null, which it has to
        // check before using the site.
        MsgBox(e.description(), vbOKOnly | vbCritical);
        return nullptr;
    }
}

void ControlSite::save()
{
    if (!m_control || m_object.isNull())
        throw layerError(errObjectNotSet);
    PropertyBag bag;
    // The control fills the bag before the store is touched, so if it throws, the settings saved
    // earlier are still there.
    guarded([&] { m_control->writeProperties(bag); });
    const QVariantMap values = bag.values();
    withStore([&](QSettings &settings) {
        // The bag omits values equal to their default, so the old group must go first. Otherwise a
        // property set back to its default would return with the value saved before.
        settings.remove(settingsGroup());
        settings.setValue(settingsGroup() + QStringLiteral("/ProgId"), m_progId);
        settings.beginGroup(propertiesGroup());
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.endGroup();
        // QSettings normally writes later by itself. Syncing now makes the status below reflect
        // the attempt to write the file.
        settings.sync();
        // The window believes its control's settings kept only when they
        // reached the file.
        switch (settings.status()) {
        case QSettings::NoError: break;
        case QSettings::AccessError: throw layerError(E_ACCESSDENIED, settings.fileName());
        case QSettings::FormatError: throw layerError(E_FAIL, settings.fileName());
        }
    });
    // Reached only when nothing above has thrown, so a failed save leaves the site marked as
    // changed.
    m_dirty = false;
}

// ============================================================ library side

QUuid classFactoryId()
{
    static const QUuid id(QStringLiteral("{4002A140-8854-4006-8FDC-324080C5C149}"));
    return id;
}

// Creates the objects of one class and keeps the server's object count in step. It has its own
// copy of the definition but only a plain pointer to the server, which owns it.
class Server::Factory final : public ClassFactory {
public:
    Factory(Server *server, const ClassDefinition &definition) : m_server(server), m_definition(definition) {}

    QObject *createInstance() override
    {
        QObject *object = m_definition.create ? m_definition.create() : nullptr;
        if (!object)
            throw layerError(E_FAIL, m_definition.progId);
        // Counted only once the object exists, and counted down again by its destroyed signal. The
        // connection holds the bare server pointer, so the server has to outlive the objects it
        // made.
        m_server->objectCreated();
        Server *server = m_server;
        QObject::connect(object, &QObject::destroyed, [server] { server->objectDestroyed(); });
        return object;
    }

    void lockServer(bool lock) override
    {
        // An unlock with no lock outstanding is ignored, so it does not take the count below zero
        // and upset the test in canUnloadNow.
        if (lock)
            ++m_server->m_locks;
        else if (m_server->m_locks > 0)
            --m_server->m_locks;
    }

    const ClassDefinition &definition() const { return m_definition; }

private:
    Server *m_server;
    ClassDefinition m_definition;
};

Server::Server(TypeLibDefinition typeLib, QString version, QList<ClassDefinition> classes,
               QList<InterfaceDefinition> interfaces)
    : m_typeLib(std::move(typeLib)), m_version(std::move(version)), m_classes(std::move(classes)),
      m_interfaces(std::move(interfaces))
{
    // Factories are built once and live as long as the server. getClassObject can therefore hand
    // out plain pointers that the host must not delete.
    for (const ClassDefinition &c : m_classes)
        m_factories.append(new Factory(this, c));
}

Server::~Server() { qDeleteAll(m_factories); }

HRESULT Server::registerServer(const QString &libraryPath)
{
    if (libraryPath.isEmpty())
        return SELFREG_E_CLASS;
    // Stored as an absolute path, because the host that loads the library later may run in another
    // working directory.
    const QString library = QFileInfo(libraryPath).absoluteFilePath();
    const QString typeLibId = idText(m_typeLib.id);
    try {
        const bool ok = updateRegistry([&](QJsonObject &root) {
            // JSON objects are values: root gives out a copy, which has to be inserted again after
            // the change or the change is lost. An entry with the same id is replaced, so
            // registering again after moving the library updates its path.
            QJsonObject typeLibs = root.value(kTypeLibs).toObject();
            typeLibs.insert(typeLibId, QJsonObject{
                {QStringLiteral("name"), m_typeLib.name},
                {QStringLiteral("helpString"), m_typeLib.helpString},
                {QStringLiteral("version"), m_typeLib.version},
                {QStringLiteral("lcid"), m_typeLib.lcid},
                {QStringLiteral("control"), m_typeLib.control},
                {QStringLiteral("library"), library},
            });
            root.insert(kTypeLibs, typeLibs);

            QJsonObject classes = root.value(kClasses).toObject();
            QJsonObject progIds = root.value(kProgIds).toObject();
            for (const ClassDefinition &c : std::as_const(m_classes)) {
                classes.insert(idText(c.clsid), QJsonObject{
                    {QStringLiteral("progId"), c.progId},
                    {QStringLiteral("name"), c.name},
                    {QStringLiteral("library"), library},
                    {QStringLiteral("version"), m_version},
                    {QStringLiteral("threadingModel"), QStringLiteral("Apartment")},
                    {QStringLiteral("control"), c.control},
                    {QStringLiteral("toolboxBitmap"), c.toolboxBitmap},
                    {QStringLiteral("miscStatus"), c.miscStatus},
                    {QStringLiteral("typeLib"), typeLibId},
                    {QStringLiteral("defaultInterface"), c.defaultInterface.isNull() ? QString() : idText(c.defaultInterface)},
                    {QStringLiteral("eventInterface"), c.eventInterface.isNull() ? QString() : idText(c.eventInterface)},
                });
                // A class without a ProgID gets no entry here and can be created by its class id
                // alone.
                if (!c.progId.isEmpty())
                    progIds.insert(c.progId, idText(c.clsid));
            }
            root.insert(kClasses, classes);
            root.insert(kProgIds, progIds);

            QJsonObject interfaces = root.value(kInterfaces).toObject();
            for (const InterfaceDefinition &i : std::as_const(m_interfaces)) {
                interfaces.insert(idText(i.iid), QJsonObject{
                    {QStringLiteral("name"), i.name},
                    {QStringLiteral("typeLib"), typeLibId},
                });
            }
            root.insert(kInterfaces, interfaces);
        });
        return ok ? S_OK : SELFREG_E_CLASS;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

HRESULT Server::unregisterServer()
{
    // Without a registry there is nothing to remove, and stopping here avoids creating an empty
    // one.
    if (!QFileInfo::exists(registryPath()))
        return S_OK;
    try {
        const bool ok = updateRegistry([&](QJsonObject &root) {
            QJsonObject classes = root.value(kClasses).toObject();
            QJsonObject progIds = root.value(kProgIds).toObject();
            for (const ClassDefinition &c : std::as_const(m_classes)) {
                const QString id = idText(c.clsid);
                classes.remove(id);
                // Names are removed by the class they point to, so a ProgID left from an earlier
                // registration of the same class goes too. keys returns a separate list, which
                // allows removing entries inside the loop.
                for (const QString &key : progIds.keys()) {
                    if (progIds.value(key).toString() == id)
                        progIds.remove(key);
                }
            }
            root.insert(kClasses, classes);
            root.insert(kProgIds, progIds);

            QJsonObject interfaces = root.value(kInterfaces).toObject();
            for (const InterfaceDefinition &i : std::as_const(m_interfaces))
                interfaces.remove(idText(i.iid));
            root.insert(kInterfaces, interfaces);

            QJsonObject typeLibs = root.value(kTypeLibs).toObject();
            typeLibs.remove(idText(m_typeLib.id));
            root.insert(kTypeLibs, typeLibs);
        });
        return ok ? S_OK : SELFREG_E_CLASS;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

HRESULT Server::getClassObject(const QUuid *clsid, const QUuid *iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The caller's pointer has been cleared by now, so the failures from here on leave it null
    // instead of undefined.
    if (!clsid || !iid)
        return E_POINTER;
    for (Factory *f : std::as_const(m_factories)) {
        if (f->definition().clsid != *clsid)
            continue;
        // Checked after the class was found, so an unknown class gets CLASS_E_CLASSNOTAVAILABLE
        // whatever interface was asked for. The pointer is handed out as a ClassFactory, the type
        // createFrom casts it back to.
        if (*iid != classFactoryId())
            return E_NOINTERFACE;
        *object = static_cast<ClassFactory *>(f);
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Answers S_FALSE while an object created by a factory still exists or a lock is held. loadLibrary
// does not ask, as it keeps its libraries loaded anyway.
HRESULT Server::canUnloadNow() const
{
    return m_objects.load() == 0 && m_locks.load() == 0 ? S_OK : S_FALSE;
}

// Finds the library that contains the given address, so a component can pass the address of one of
// its own functions to learn its path for registerServer. If the address belongs to no loaded
// library the result is empty, and registerServer rejects that with SELFREG_E_CLASS.
QString libraryPathOf(const void *address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

} // namespace platform::com
