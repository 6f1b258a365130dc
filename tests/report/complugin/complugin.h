#pragma once
// A small component library for the component layer's tests: one control
// and a few plain classes, registered and created through the same entry
// points as the report library, raising the report library's errors.

#include "platform/com.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace comtest {
Q_NAMESPACE

// Two enumerations that share a constant name with different values.
enum class Mode : int { rptrecordset = 0, RptGrid = 1, rpttable = 2, RptSql = 3, RptBatch = 4 };
Q_ENUM_NS(Mode)
enum class Kind : int { RptBatch = 0, RptInteractive = 1 };
Q_ENUM_NS(Kind)

class Item : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER m_caption)

public:
    explicit Item(const QString &caption, QObject *parent) : QObject(parent), m_caption(caption) {}

private:
    QString m_caption;
};

// A collection with a default member and an enumerator.
class Items : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
    Q_CLASSINFO("Enumerator", "NewEnum")
    Q_PROPERTY(int Count READ count)
    Q_PROPERTY(QVariantList NewEnum READ newEnum)

public:
    using QObject::QObject;
    int count() const { return int(m_items.size()); }
    QVariantList newEnum() const;
    Q_INVOKABLE QObject *Add();
    Q_INVOKABLE QObject *Add(const QVariant &caption);
    // A position as a whole number; anything else is refused as the
    // report library's collections refuse it.
    Q_INVOKABLE QObject *Item(const QVariant &index) const;

private:
    QList<comtest::Item *> m_items;
};

// The same members, but no enumerator: not walkable with for-each.
class Plain : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ count)
    Q_PROPERTY(QVariantList NewEnum READ newEnum)

public:
    using QObject::QObject;
    int count() const { return 0; }
    QVariantList newEnum() const { return {}; }
};

class Control : public QWidget, public platform::com::Control {
    Q_OBJECT
    Q_PROPERTY(float LeftMargin READ leftMargin WRITE setLeftMargin)
    Q_PROPERTY(QString ReportTitle READ reportTitle WRITE setReportTitle)
    Q_PROPERTY(comtest::Mode DataMode READ dataMode WRITE setDataMode)
    Q_PROPERTY(comtest::Kind ReportType READ reportType WRITE setReportType)
    Q_PROPERTY(short Column READ column WRITE setColumn)
    Q_PROPERTY(QFont Font READ reportFont WRITE setReportFont)
    Q_PROPERTY(int ReportPages READ reportPages)
    Q_PROPERTY(comtest::Items *Fields READ fields)
    Q_PROPERTY(comtest::Item *Header READ header WRITE setHeader)
    Q_PROPERTY(QObject *Source READ source WRITE setSource)

public:
    Control();
    ~Control() override;

    float leftMargin() const { return m_leftMargin; }
    void setLeftMargin(float margin);
    QString reportTitle() const { return m_title; }
    void setReportTitle(const QString &title);
    Mode dataMode() const { return m_mode; }
    void setDataMode(Mode mode);
    Kind reportType() const { return m_kind; }
    void setReportType(Kind kind);
    short column() const { return m_column; }
    void setColumn(short column);
    QFont reportFont() const { return m_font; }
    void setReportFont(const QFont &font);
    int reportPages() const { return m_pages; }
    Items *fields() const { return m_fields; }
    comtest::Item *header() const { return m_header; }
    void setHeader(comtest::Item *item);
    QObject *source() const { return m_source; }
    void setSource(QObject *source);

    Q_INVOKABLE int Sum(int a, int b) const { return a + b; }
    Q_INVOKABLE int Sum(int a, int b, int c) const { return a + b + c; }
    Q_INVOKABLE QString Describe() const;
    Q_INVOKABLE void FailWith(int number, int resourceId);
    Q_INVOKABLE void FailStd();
    Q_INVOKABLE void FailData();
    Q_INVOKABLE void FailOther();

    void initProperties() override;
    void readProperties(platform::com::PropertyBag &bag) override;
    void writeProperties(platform::com::PropertyBag &bag) override;

private:
    float m_leftMargin = 500;
    QString m_title;
    Mode m_mode = Mode::RptSql;
    Kind m_kind = Kind::RptInteractive;
    short m_column = 0;
    QFont m_font;
    int m_pages = 1;
    Items *m_fields;
    QPointer<comtest::Item> m_header;
    QPointer<QObject> m_source;
};

} // namespace comtest
