#pragma once
// What the library tells the component layer about itself: the identifiers
// host and library share (fixed once, never changed between builds), the
// classes a host may create, and the in-process server behind the four
// exported entry points.

#include "platform/com.h"

#include <QString>
#include <QUuid>

namespace vellium {

// The library's version, as the registration records it.
inline const QString kVersion = QStringLiteral("2.02");

QUuid typeLibraryId();
// The class id of a class of the library ("Report", "ClsField"); null for a
// name it does not have.
QUuid classId(const QString &className);
// The interface id of an interface ("_Report", "__Report" for its events).
QUuid interfaceId(const QString &interfaceName);

// The server of this library.
platform::com::Server &server();

// Made by the class factory (factory.cpp).
QObject *createReport();
QObject *createPreview();

} // namespace vellium

// The entry points, looked up by name by the host and by vellium-register.
extern "C" {
Q_DECL_EXPORT platform::com::HRESULT DllRegisterServer();
Q_DECL_EXPORT platform::com::HRESULT DllUnregisterServer();
Q_DECL_EXPORT platform::com::HRESULT DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **object);
Q_DECL_EXPORT platform::com::HRESULT DllCanUnloadNow();
}
