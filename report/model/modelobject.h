#pragma once
// What every object of the report model shares.
//
// A host holds model objects by reference, the way the bands, items and
// fonts are handed round between a control, its collections and the host:
// an object lives while anything refers to it. Inside the library the
// references are shared pointers, and a host's Dispatch on an object is one
// too, so an item the host holds outlives its removal from its collection.
// The object itself is deleted with deleteLater, so a plain pointer that a
// getter returned stays usable until its handler returns to the event loop.

#include "report/common/errors.h"

#include <QEnableSharedFromThis>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

namespace vellium {

class ModelObject : public QObject, public QEnableSharedFromThis<ModelObject>, public platform::com::SharedObject {
    Q_OBJECT
public:
    // Every model object counts as a live object of the library, so that
    // the library is not unloaded under one the host still holds.
    explicit ModelObject(QObject *parent = nullptr);
    ~ModelObject() override;
    QSharedPointer<QObject> sharedReference() override { return sharedFromThis(); }
};

template <class T, class... Args>
QSharedPointer<T> makeShared(Args &&...args)
{
    return QSharedPointer<T>(new T(std::forward<Args>(args)...), [](T *object) { object->deleteLater(); });
}

// The shared reference to an object the library made; empty for nothing.
template <class T>
QSharedPointer<T> sharedOf(T *object)
{
    if (!object)
        return {};
    return qSharedPointerCast<T>(object->sharedFromThis());
}

// One reference held by the model: shared when the object came from the
// library, otherwise a guarded pointer to an object its maker owns.
template <class T>
class Held {
public:
    Held() = default;
    Held(QSharedPointer<T> shared) : m_strong(shared), m_weak(shared.data()) {}
    void reset(T *object)
    {
        m_weak = object;
        m_strong = sharedOf(object);
    }
    void reset(QSharedPointer<T> shared)
    {
        m_strong = shared;
        m_weak = shared.data();
    }
    void clear() { reset(QSharedPointer<T>()); }
    T *get() const { return m_weak.data(); }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    QSharedPointer<T> m_strong;
    QPointer<T> m_weak;
};

// The usual range refusal: errOutOfRange with text 2104.
[[noreturn]] void raiseOutOfRange();

// The errors of the object runtime under the host, with its numbers.
inline constexpr int ErrInvalidCall = 5;     // a key the keyed list does not have
inline constexpr int ErrOverflow = platform::com::errOverflow;      // a count beyond a 16-bit counter
inline constexpr int ErrSubscript = 9;       // a position outside the keyed list
inline constexpr int ErrTypeMismatch = platform::com::errTypeMismatch; // an object of the wrong kind
inline constexpr int ErrNoObject = platform::com::errObjectNotSet;  // an object reference that is nothing
inline constexpr int ErrCannotCreate = 429;  // a class the library cannot make
inline constexpr int ErrDuplicateKey = 457;  // a key the keyed list already has
[[noreturn]] void raisePlatform(int number);

// Blanks (spaces only) removed at both ends, as the source names are compared.
QString trimBlanks(const QString &text);

} // namespace vellium
