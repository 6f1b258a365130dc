/*
 * Implements the objects that the component tests drive, and the library entry points that create
 * them. A table in one static server pairs each class id with a lambda that makes the object, and
 * the four exported functions forward to that server. Property setters check a range where there
 * is one, store the value and then announce the change by name, so a refused value leaves the old
 * one and announces nothing. Control state is set by initProperties or readProperties, and the
 * page count tells the two apart.
 */
#include "complugin.h"

#include "platform/ado.h"
#include "report/common/errors.h"

#include <stdexcept>

namespace comtest {

using vellium::raiseError;

QVariantList Items::newEnum() const
{
    QVariantList out;
    for (comtest::Item *item : m_items)
        out.append(QVariant::fromValue(static_cast<QObject *>(item)));
    return out;
}

// The number is the size before the append, so the first item of an empty collection is captioned
// item 0.
QObject *Items::Add() { return Add(QStringLiteral("item %1").arg(m_items.size())); }

QObject *Items::Add(const QVariant &caption)
{
    // The type needs its namespace because the method Item hides it here. The parent owns the new
    // object; the list holds plain pointers.
    m_items.append(new comtest::Item(caption.toString(), this));
    return m_items.last();
}

QObject *Items::Item(const QVariant &index) const
{
    // The stored type is tested, not whether it converts, so 1.5 and the text "1" are both
    // refused.
    const int type = index.metaType().id();
    if (type != QMetaType::Int && type != QMetaType::Short && type != QMetaType::LongLong)
        raiseError(vellium::errIndexType);
    // Positions count from zero: with two items, 0 and 1 are found and 2 raises error 9.
    const qlonglong i = index.toLongLong();
    if (i < 0 || i >= m_items.size())
        throw platform::com::Error(9, QStringLiteral("下标越界"));
    return m_items.at(i);
}

Control::Control() : m_fields(new Items(this)) {}
Control::~Control() = default;

void Control::setLeftMargin(float margin)
{
    if (margin < 0)
        raiseError(vellium::errOutOfRange);
    m_leftMargin = margin;
    propertyChanged(QStringLiteral("LeftMargin"));
}

void Control::setReportTitle(const QString &title)
{
    m_title = title;
    propertyChanged(QStringLiteral("ReportTitle"));
}

void Control::setDataMode(Mode mode)
{
    // A caller can hand over a number that names no constant, such as 5, so the range is tested on
    // the integer.
    if (int(mode) < 0 || int(mode) > 4)
        raiseError(vellium::errOutOfRange, vellium::resBadDataMode);
    m_mode = mode;
    propertyChanged(QStringLiteral("DataMode"));
}

void Control::setReportType(Kind kind)
{
    if (int(kind) < 0 || int(kind) > 1)
        raiseError(vellium::errOutOfRange);
    m_kind = kind;
    propertyChanged(QStringLiteral("ReportType"));
}

void Control::setColumn(short column)
{
    m_column = column;
    propertyChanged(QStringLiteral("Column"));
}

void Control::setReportFont(const QFont &font)
{
    m_font = font;
    propertyChanged(QStringLiteral("Font"));
}

void Control::setHeader(comtest::Item *item)
{
    // Not owned: the guarded pointer turns null when the item is destroyed elsewhere.
    m_header = item;
    propertyChanged(QStringLiteral("Header"));
}

void Control::setSource(QObject *source)
{
    m_source = source;
    propertyChanged(QStringLiteral("Source"));
}

QString Control::Describe() const { return QStringLiteral("%1 %2").arg(m_title).arg(m_leftMargin); }

void Control::FailWith(int number, int resourceId) { raiseError(number, resourceId); }
void Control::FailStd() { throw std::runtime_error("boom"); }
void Control::FailData() { throw platform::ado::Error(QStringLiteral("找不到字段"), platform::ado::adErrItemNotFound); }
void Control::FailOther() { throw 42; }

void Control::initProperties()
{
    m_leftMargin = 500;
    m_title.clear();
    m_mode = Mode::RptSql;
    m_font = ambientFont();
    m_pages = 1;
}

// The defaults here must match those in writeProperties, since a value equal to its default is
// left out of the store. ReportType and Column are not stored at all.
void Control::readProperties(platform::com::PropertyBag &bag)
{
    m_leftMargin = bag.read(QStringLiteral("LeftMargin"), 500.0f).toFloat();
    m_title = bag.read(QStringLiteral("ReportTitle"), QString()).toString();
    m_mode = Mode(bag.read(QStringLiteral("DataMode"), 3).toInt());
    m_font = bag.read(QStringLiteral("Font"), ambientFont()).value<QFont>();
    // Zero marks a loaded control, where initProperties leaves 1.
    m_pages = 0;
}

void Control::writeProperties(platform::com::PropertyBag &bag)
{
    bag.write(QStringLiteral("LeftMargin"), m_leftMargin, 500.0f);
    bag.write(QStringLiteral("ReportTitle"), m_title, QString());
    bag.write(QStringLiteral("DataMode"), int(m_mode), 3);
    bag.write(QStringLiteral("Font"), m_font, ambientFont());
}

namespace {

// The name is what follows the first dot: PelTest.Control gives Control.
platform::com::ClassDefinition definition(const char *progId, const char *clsid, bool control,
                                          std::function<QObject *()> create)
{
    platform::com::ClassDefinition c;
    c.clsid = QUuid::fromString(QLatin1String(clsid));
    c.progId = QLatin1String(progId);
    c.name = c.progId.section(QLatin1Char('.'), 1);
    c.control = control;
    c.create = std::move(create);
    return c;
}

platform::com::Server &server()
{
    static platform::com::Server s(
        platform::com::TypeLibDefinition{QUuid::fromString(QLatin1String("{82EA9A21-C027-4EFF-A353-9D843D11FA99}")),
                                         QStringLiteral("PelTest"), QStringLiteral("PelTest"), QStringLiteral("1.0"),
                                         1033, true},
        QStringLiteral("9.99"),
        {definition("PelTest.Control", "{53B7E1C9-1948-476E-9C49-EA2C88F1C53B}", true, [] { return new Control(); }),
         definition("PelTest.Items", "{0569C305-9C14-4213-A3FD-6AC2BD9CA546}", false, [] { return new Items(); }),
         definition("PelTest.Plain", "{6E99733A-859B-4D15-9A3D-CA64A40BCEE7}", false, [] { return new Plain(); }),
         definition("PelTest.Broken", "{E7373641-4294-483A-A359-05E2A375F8DF}", true,
                    []() -> QObject * { raiseError(vellium::errEmptyConnection); })},
        {{QUuid::fromString(QLatin1String("{EFC8F38F-8CD5-44B9-8119-CCC6C82180B8}")), QStringLiteral("_Control")}});
    return s;
}

} // namespace

} // namespace comtest

using platform::com::HRESULT;

extern "C" {

Q_DECL_EXPORT HRESULT DllRegisterServer()
{
    // The address of a function inside this library leads to the path of its own file.
    return comtest::server().registerServer(
        platform::com::libraryPathOf(reinterpret_cast<const void *>(&DllRegisterServer)));
}

Q_DECL_EXPORT HRESULT DllUnregisterServer() { return comtest::server().unregisterServer(); }

Q_DECL_EXPORT HRESULT DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **object)
{
    return comtest::server().getClassObject(clsid, iid, object);
}

Q_DECL_EXPORT HRESULT DllCanUnloadNow() { return comtest::server().canUnloadNow(); }

} // extern "C"
