#pragma once
// The component layer: how the program finds, loads and drives a component
// library (libVellium.so) that it never links, and what such a library
// implements to be found.
//
// A library registers its classes in the registry file (class id,
// programmatic id, library path, version, threading model). The host asks
// for a class by programmatic id; the layer loads the library, asks its
// DllGetClassObject for the class factory and creates the object. The host
// then drives the object only by member name (Dispatch), through the Qt
// meta-object system, with arguments and results as QVariant. Failures
// reach the host as Error: a number and a description.
//
// Controls (objects placed on a host window) also implement Control, so that
// the window (ControlSite) can give them their stored settings, its font, and
// hear of their property changes.

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>

class QSettings;

namespace platform::com {

// ------------------------------------------------------------------ errors

using HRESULT = qint32;

// Result codes of the library entry points and of creation. Kept at the
// values hosts and libraries of the original platform agree on, since
// windows show them and compare them.
enum : HRESULT {
    S_OK = 0,
    S_FALSE = 1,
    E_UNEXPECTED = HRESULT(0x8000FFFF),
    E_NOINTERFACE = HRESULT(0x80004002),
    E_POINTER = HRESULT(0x80004003),
    E_FAIL = HRESULT(0x80004005),
    E_ACCESSDENIED = HRESULT(0x80070005),
    CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111),
    REGDB_E_CLASSNOTREG = HRESULT(0x80040154),
    SELFREG_E_CLASS = HRESULT(0x80040201),
    E_MODNOTFOUND = HRESULT(0x8007007E),  // the library file cannot be loaded
    E_PROCNOTFOUND = HRESULT(0x8007007F), // it lacks an entry point
    RPC_E_WRONG_THREAD = HRESULT(0x8001010E), // a call from a thread the object does not live on
};

// Errors the late binding itself raises, with the numbers a host written
// for late binding expects.
enum : int {
    errOverflow = 6,
    errTypeMismatch = 13,
    errObjectNotSet = 91,        // the object is nothing, or has ended
    errReadOnly = 383,
    errNoSuchMember = 438,
    errArgumentCount = 450,
    errNotCollection = 451,
};

inline bool failed(HRESULT hr) { return hr < 0; }

// What a component raises and what a host catches. Components throw this
// class or a class derived from it; the layer hands the host a plain Error
// with the same number and description.
class Error : public std::exception {
public:
    Error(int number, const QString &description);
    Error(const Error &) = default;
    Error &operator=(const Error &) = default;
    ~Error() override;
    int number() const noexcept { return m_number; }
    QString description() const { return m_description; }
    const char *what() const noexcept override;

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

// The description of one of the layer's own numbers (above); an empty
// string for a number the layer does not raise.
QString errorDescription(int number);
// An Error with the layer's description, followed by the detail if any.
Error layerError(int number, const QString &detail = QString());

// ------------------------------------------------------------ registry file

// The registry file: PELORA_COM_REGISTRY when set, otherwise
// pelora/com-registry.json under the user's configuration folder.
QString registryPath();

struct ClassRegistration {
    QUuid clsid;
    QString progId;
    QString name;              // the class's own name ("Report")
    QString library;           // absolute path of the library file
    QString version;           // the library's version
    QString threadingModel = QStringLiteral("Apartment");
    bool control = false;
    int toolboxBitmap = 0;     // resource number of the toolbox picture
    int miscStatus = 0;
    QUuid typeLib;
    QUuid defaultInterface;
    QUuid eventInterface;
};

// The class registered under a programmatic id (letter case ignored) or a
// class id; nothing when the registry holds none.
std::optional<ClassRegistration> findClass(const QString &progId);
std::optional<ClassRegistration> findClass(const QUuid &clsid);

// ---------------------------------------------------------------- host side

// Creates an object of the class registered under progId (or clsid). The
// caller owns it. Throws Error: REGDB_E_CLASSNOTREG when the class is not
// registered, E_MODNOTFOUND when its library cannot be loaded,
// E_PROCNOTFOUND when the library lacks DllGetClassObject, and whatever the
// library answers or raises while creating.
QObject *createObject(const QString &progId);
QObject *createObject(const QUuid &clsid);

// An object its library shares among the references to it: it lives while
// any of them does. A Dispatch on it is one of those references, so an
// object the host holds outlives whatever the library drops.
class SharedObject {
public:
    virtual ~SharedObject();
    // A reference that keeps the object alive; empty when the object is not
    // shared (made on its own) or is ending already.
    virtual QSharedPointer<QObject> sharedReference() = 0;
};

// Late binding: members by name, letter case ignored, the most derived
// class's member first. A null Dispatch is "nothing". A Dispatch keeps a
// SharedObject alive; any other object lives as its owner decides, and a
// Dispatch on one that has ended answers errObjectNotSet.
//
// Calls go through the object's own qt_metacall, so an error the component
// raises travels only through the component's and this layer's frames and
// comes out as Error. Objects are apartment-bound: a call from any thread
// but the object's own is refused with RPC_E_WRONG_THREAD and never reaches
// the object. Arguments are converted to the member's types:
// numbers with range checks, enumerations also by their constant names
// (each enumeration its own names), objects as QObject pointers checked
// against the parameter's class. Object results come back as a QVariant
// holding a QObject pointer; enumeration results as int.
class Dispatch {
public:
    Dispatch() = default;
    explicit Dispatch(QObject *object);
    // An object result of get/call; nothing for a null or empty value;
    // errTypeMismatch for a value that holds no object.
    static Dispatch from(const QVariant &value);

    QObject *object() const { return m_object.data(); }
    bool isNothing() const { return m_object.isNull(); }

    // A property, or a method called without arguments.
    QVariant get(const QString &name) const;
    Dispatch getObject(const QString &name) const { return from(get(name)); }
    void set(const QString &name, const QVariant &value) const;
    // A method by name and number of arguments; without arguments also a
    // property. An empty name calls the class's default member (class info
    // "DefaultMember").
    QVariant call(const QString &name, const QVariantList &args = {}) const;
    // The items of a collection: the member its class names in class info
    // "Enumerator", which returns a QVariantList or a list of QObject
    // pointers. errNotCollection for a class without one.
    QVariantList enumerate() const;
    // The value of a constant of an enumeration the object's class or its
    // properties use: constant("DataMode", "RptBatch").
    int constant(const QString &enumeration, const QString &name) const;

private:
    QObject *require() const;
    QPointer<QObject> m_object;
    QSharedPointer<QObject> m_shared;
};

class PropertyBag;
class Control;

// A control placed on a host window: creates it, gives it the window's
// settings for it (a settings group per host window and control name), the
// window's font, and hears its property changes.
class ControlSite : public QObject {
    Q_OBJECT
public:
    // Creates the control registered under progId as a child of host and
    // initialises it: from its stored settings when the window has saved
    // some for a control of that name, as a new control otherwise. store
    // defaults to controlSettingsPath(). Throws Error; nothing is left
    // behind then.
    static ControlSite *place(const QString &progId, QWidget *host, const QString &name,
                              QSettings *store = nullptr);
    // The same, but a failure is shown in a message box (its description)
    // and gives nullptr, so the window that wanted the control can stay
    // closed.
    static ControlSite *placeOrShowError(const QString &progId, QWidget *host, const QString &name,
                                         QSettings *store = nullptr);

    ~ControlSite() override; // ends the control

    QObject *control() const { return m_object.data(); }
    Dispatch dispatch() const { return Dispatch(m_object.data()); }
    QWidget *host() const { return m_host.data(); }
    QString name() const { return m_name; }
    QString settingsGroup() const;

    // The window's font, which a control takes as its ambient font.
    QFont ambientFont() const;
    // A property changed since the settings were loaded or saved.
    bool isDirty() const { return m_dirty; }
    // Writes the control's settings under the window's group for it.
    // Throws Error when they cannot be written; the site stays dirty then.
    void save();

    // The default settings file of placed controls.
    static QString controlSettingsPath();

signals:
    void propertyChanged(const QString &name);

private:
    friend class Control;
    ControlSite(QWidget *host, const QString &name, QSettings *store);
    void notifyChanged(const QString &name);
    template <class F> void withStore(F f) const;
    QString propertiesGroup() const;

    QPointer<QWidget> m_host;
    QPointer<QObject> m_object;
    Control *m_control = nullptr;
    QString m_name;
    QString m_progId;
    QSettings *m_store = nullptr;
    bool m_dirty = false;
};

// Stored settings of one control, by property name. The site fills it
// from the window's settings before readProperties and stores what
// writeProperties left in it, so a control that fails half-way through
// saving leaves the old settings as they were.
class PropertyBag {
public:
    explicit PropertyBag(QVariantMap stored = {}) : m_values(std::move(stored)) {}
    // The stored value, converted to the default's type; the default when
    // nothing (or nothing convertible) is stored.
    QVariant read(const QString &name, const QVariant &defaultValue = QVariant()) const;
    // Stores the value, or forgets it when it equals the default.
    void write(const QString &name, const QVariant &value, const QVariant &defaultValue = QVariant());
    QVariantMap values() const { return m_values; }

private:
    QVariantMap m_values;
};

// What a control implements besides its QObject members. A control class
// derives from QObject (or a widget) and from Control.
class Control {
public:
    virtual ~Control();
    // First placement: the values of a new control.
    virtual void initProperties() = 0;
    // Loading and saving the settings its window keeps for it.
    virtual void readProperties(PropertyBag &bag) = 0;
    virtual void writeProperties(PropertyBag &bag) = 0;

    ControlSite *site() const { return m_site.data(); }
    // The window's font; the application's while not placed.
    QFont ambientFont() const;
    // Tells the window that a property changed.
    void propertyChanged(const QString &name) const;

private:
    friend class ControlSite;
    QPointer<ControlSite> m_site;
};

// ------------------------------------------------------------- library side

// The interface id of ClassFactory, the one interface DllGetClassObject
// hands out.
QUuid classFactoryId();

class ClassFactory {
public:
    // A new object; the host owns it. Throws Error.
    virtual QObject *createInstance() = 0;
    // Keeps the library from reporting that it can be unloaded.
    virtual void lockServer(bool lock) = 0;

protected:
    ~ClassFactory() = default;
};

// The entry points a component library exports, all extern "C".
extern "C" {
using DllGetClassObjectFn = HRESULT (*)(const QUuid *clsid, const QUuid *iid, void **object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
}

struct TypeLibDefinition {
    QUuid id;
    QString name;
    QString helpString;
    QString version;    // of the type library
    int lcid = 0;
    bool control = false;
};

struct ClassDefinition {
    QUuid clsid;
    QString progId;
    QString name;
    bool control = false;
    int toolboxBitmap = 0;
    int miscStatus = 0;
    QUuid defaultInterface;
    QUuid eventInterface;
    std::function<QObject *()> create;
};

struct InterfaceDefinition {
    QUuid iid;
    QString name;
};

// The in-process server of one library: its four entry points are one call
// each into this object. Counts the objects its factories made until they
// are destroyed, and the locks, for canUnloadNow.
class Server {
public:
    Server(TypeLibDefinition typeLib, QString version, QList<ClassDefinition> classes,
           QList<InterfaceDefinition> interfaces);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // libraryPath: the library's own file (libraryPathOf).
    HRESULT registerServer(const QString &libraryPath);
    HRESULT unregisterServer();
    HRESULT getClassObject(const QUuid *clsid, const QUuid *iid, void **object);
    HRESULT canUnloadNow() const;

    // Objects of the library that no factory made count here too.
    void objectCreated() { ++m_objects; }
    void objectDestroyed() { --m_objects; }
    int liveObjects() const { return m_objects.load(); }

private:
    class Factory;
    TypeLibDefinition m_typeLib;
    QString m_version;
    QList<ClassDefinition> m_classes;
    QList<InterfaceDefinition> m_interfaces;
    QList<Factory *> m_factories;
    std::atomic<int> m_objects{0};
    std::atomic<int> m_locks{0};
};

// The absolute path of the shared library that holds the given address.
QString libraryPathOf(const void *address);

} // namespace platform::com
