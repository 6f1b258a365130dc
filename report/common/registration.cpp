/*
 * Maps the library's class and interface names to their fixed identifiers and builds from them the
 * one server object behind the exported entry points. The first call of server() assembles the
 * type library, the two creatable controls and the interface list; later calls return the same
 * object. The entry points hold no logic of their own and pass their arguments on to it.
 * Identifiers are found by exact name, so the names in the tables and those given to control()
 * have to agree.
 */
#include "report/common/registration.h"

namespace vellium {

namespace {

// Both members point to literals; the identifier is parsed into a QUuid at each use.
struct Id {
    const char *name;
    const char *uuid;
};

// Covers the model's classes as well as the controls, so classId can answer for them, but being
// listed here does not make a class creatable: that takes an entry in the classes list in
// server().
const Id kClasses[] = {
    {"Report", "{2ADD4C09-5FE6-41DC-8972-0AD996FE5410}"},
    {"Preview", "{B923C641-3A2F-4719-8E59-17DC810A3634}"},
    {"ClsField", "{D641868F-0CCE-4E17-90D0-9D53EFE041C9}"},
    {"ClsFormula", "{14370175-9B52-4D4B-A939-023A8E2D9CEC}"},
    {"ClsLabel", "{4E6870C3-5D0C-4EDC-B88F-136C45B5F1DB}"},
    {"ClsAggFun", "{180915E2-72C8-4921-B386-452189A5DD12}"},
    {"ClsRptHD", "{A62BE5A4-7597-4026-91D6-159131E7DCAF}"},
    {"ClsRptFT", "{6F0AACD3-E44E-4D3A-9742-CCBD3D2D2E88}"},
    {"ClsPgHD", "{7C951BE8-CA8F-4C98-82BE-70040B525AC7}"},
    {"ClsPgFT", "{E7EFE7D6-365F-4801-97E4-7B20FCBCDEF3}"},
    {"ClsFaxPgFT", "{4C4E18FA-3D4B-41BE-A389-6044402E8A43}"},
    {"ClsDetail", "{B64F12FB-2AD3-4BD7-BF60-CD561D24935A}"},
    {"ClsGroup", "{9B86F611-6BB1-4842-A7C8-7995FA5BA3C5}"},
    {"ClsGrpHD", "{309D798E-F029-4283-AB55-72BA669D2BD9}"},
    {"ClsGrpFT", "{1F6B5350-2943-457B-AFCD-86C36F237BFA}"},
    {"ClsBatch", "{B41F020E-F3DE-4159-95A3-1597D5E5C28A}"},
    {"CltFields", "{77A6543D-836B-4954-9C33-4C4387C2E41D}"},
    {"CltFormulas", "{EFD1F415-BF14-4D8A-B684-0E9388F01108}"},
    {"CltLabels", "{1028546E-BCF7-4560-8798-427ED53E6207}"},
    {"CltAggFuns", "{DF19C6CE-406A-4E41-A380-F9097007CC24}"},
    {"CltGroups", "{161C0EEB-7116-47C7-95A9-5D430E4A5B57}"},
    {"ClsPrint", "{A1F157DD-75E4-42F9-AA5D-43B6A70D6A86}"},
    {"ClsExport", "{486CCA38-62D9-43AE-9591-61E9BE2A6142}"},
};

// This table serves name lookup and is also handed whole to the server, so a row added here is
// registered too. One underscore marks a class's own interface, two the events, which only Report
// and Preview have.
const Id kInterfaces[] = {
    {"_Report", "{2A9C1A02-DFE3-4687-82AF-266DEB26666D}"},
    {"_Preview", "{DC185711-3BE4-401C-94C9-78116D2FC4C2}"},
    {"_ClsField", "{F5F56B78-238E-49CB-BC46-EF6255193478}"},
    {"_ClsFormula", "{BBD3E72E-5CC2-4066-A645-8AF1E638BAAF}"},
    {"_ClsLabel", "{441D6608-26E1-4F3C-B7BA-757CC20FE375}"},
    {"_ClsAggFun", "{FA67E4F2-1D25-4AA9-B151-7F16D8B38FBE}"},
    {"_ClsRptHD", "{5C50BA40-D0DB-4BEC-89CB-DCE4BCFE846A}"},
    {"_ClsRptFT", "{E3C02703-B01E-4A25-B022-7F975A1C7BC6}"},
    {"_ClsPgHD", "{04B9FA8C-E561-4CC9-AF0C-76D84A2BFB57}"},
    {"_ClsPgFT", "{FF37B8D4-3819-41EC-8766-B5F62CFE50DE}"},
    {"_ClsFaxPgFT", "{FF281C65-8422-4C3B-8ACB-D694ECE35F47}"},
    {"_ClsDetail", "{FA381F5B-D593-4C58-B893-FF83EAB68AD9}"},
    {"_ClsGroup", "{FEE2F5CD-8607-4851-BB28-A33B6F154781}"},
    {"_ClsGrpHD", "{E17C5F1C-3DCF-4ABF-B07A-5F7EEB266FD4}"},
    {"_ClsGrpFT", "{6B775548-FB9F-4316-B244-134392FB622F}"},
    {"_ClsBatch", "{BC0FB360-7211-456E-9861-BA694A87DBA1}"},
    {"_CltFields", "{57B5AB89-9755-4C08-9B4B-C7AF99D67F9D}"},
    {"_CltFormulas", "{05320E89-9404-4E90-898E-79F287F4C994}"},
    {"_CltLabels", "{AE4CA8E5-5856-46D6-B94B-7CE9FC650768}"},
    {"_CltAggFuns", "{79429D71-B6D5-4B09-8E13-8E5374D38427}"},
    {"_CltGroups", "{83984C75-F0D4-4FB7-96BE-30AD03C04640}"},
    {"_ClsPrint", "{151E45EB-9D9C-40B8-8714-FCDE89AB82EC}"},
    {"_ClsExport", "{3A021ED1-A63D-4DFA-B5FE-2DEB35FC25AA}"},
    {"__Report", "{5327E377-CDCF-4DD3-9846-15157041D5CA}"},
    {"__Preview", "{302C57F4-BDC3-4E8A-BDC9-1F601D3F3780}"},
};

template <size_t N>
QUuid lookup(const Id (&table)[N], const QString &name)
{
    // The comparison respects case: "Report" is found, "report" is not and yields the null QUuid.
    // Nothing is raised, so a misspelt name shows only as a null identifier in the result.
    for (const Id &id : table) {
        if (name == QLatin1String(id.name))
            return QUuid::fromString(QLatin1String(id.uuid));
    }
    return QUuid();
}

// OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT |
// ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST
constexpr int kControlMiscStatus = 0x20191;

// Fills in the definition of one control by deriving the rest from its name. "Report" gives the
// program id "Vellium.Report", the default interface "_Report" and the event interface "__Report";
// a new control therefore needs one row in kClasses and two in kInterfaces before it is listed in
// server().
platform::com::ClassDefinition control(const QString &name, int bitmap, QObject *(*create)())
{
    platform::com::ClassDefinition c;
    c.clsid = classId(name);
    c.progId = QStringLiteral("Vellium.") + name;
    c.name = name;
    c.control = true;
    c.toolboxBitmap = bitmap;
    c.miscStatus = kControlMiscStatus;
    c.defaultInterface = interfaceId(QLatin1Char('_') + name);
    c.eventInterface = interfaceId(QStringLiteral("__") + name);
    c.create = create;
    return c;
}

} // namespace

QUuid typeLibraryId() { return QUuid::fromString(QLatin1String("{63B6607B-16F6-4048-AFCB-64A2A878EBDE}")); }
QUuid classId(const QString &className) { return lookup(kClasses, className); }
QUuid interfaceId(const QString &interfaceName) { return lookup(kInterfaces, interfaceName); }

platform::com::Server &server()
{
    // A function-local static is built once, on first use, even when several threads arrive
    // together, and it lives to the end of the process.
    static platform::com::Server s = [] {
        platform::com::TypeLibDefinition typeLib;
        typeLib.id = typeLibraryId();
        typeLib.name = QStringLiteral("Vellium");
        typeLib.helpString = QStringLiteral("Vellium");
        typeLib.version = QStringLiteral("1.0");
        typeLib.lcid = 1033;
        typeLib.control = true;
        // Only the two controls can be created from outside; the model's
        // classes come from the controls' members.
        QList<platform::com::ClassDefinition> classes{
            control(QStringLiteral("Report"), 30000, &createReport),
            control(QStringLiteral("Preview"), 30001, &createPreview),
        };
        QList<platform::com::InterfaceDefinition> interfaces;
        for (const Id &id : kInterfaces)
            interfaces.append({QUuid::fromString(QLatin1String(id.uuid)), QLatin1String(id.name)});
        return platform::com::Server(typeLib, kVersion, classes, interfaces);
    }();
    return s;
}

} // namespace vellium

using platform::com::HRESULT;

extern "C" {

HRESULT DllRegisterServer()
{
    // The address of this very function lies inside the library, so the path is found from the
    // loaded image and no file name has to be fixed here.
    return vellium::server().registerServer(
        platform::com::libraryPathOf(reinterpret_cast<const void *>(&DllRegisterServer)));
}

HRESULT DllUnregisterServer() { return vellium::server().unregisterServer(); }

HRESULT DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **object)
{
    return vellium::server().getClassObject(clsid, iid, object);
}

// The answer depends on the server's count of live objects, which makeOutput raises and lowers for
// the objects it hands out.
HRESULT DllCanUnloadNow() { return vellium::server().canUnloadNow(); }

} // extern "C"
