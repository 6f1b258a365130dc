#pragma once
// The font object of the report model: name, size and style attributes that
// a host changes through the reference it got, so that a label or a control
// holding the same object sees the change.

#include "report/model/modelobject.h"

#include <QFont>

namespace vellium {

class StdFont : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name WRITE setName)
    Q_PROPERTY(double Size READ size WRITE setSize)
    Q_PROPERTY(bool Bold READ bold WRITE setBold)
    Q_PROPERTY(bool Italic READ italic WRITE setItalic)
    Q_PROPERTY(bool Underline READ underline WRITE setUnderline)
    Q_PROPERTY(bool Strikethrough READ strikethrough WRITE setStrikethrough)
    Q_PROPERTY(short Weight READ weight WRITE setWeight)
    Q_PROPERTY(short Charset READ charset WRITE setCharset)

public:
    // The platform's default font: the application font.
    StdFont();

    // A new font with the platform's defaults.
    static QSharedPointer<StdFont> create();
    // A new font with the given face and size, other attributes default.
    static QSharedPointer<StdFont> create(const QString &name, double size);
    static QSharedPointer<StdFont> fromQFont(const QFont &font);
    // The font the report items start with: "宋体" 10.5.
    static QSharedPointer<StdFont> itemDefault();

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    double size() const { return m_size; }
    void setSize(double size) { m_size = size; }
    bool bold() const { return m_weight >= 600; }
    void setBold(bool bold) { m_weight = bold ? 700 : 400; }
    bool italic() const { return m_italic; }
    void setItalic(bool italic) { m_italic = italic; }
    bool underline() const { return m_underline; }
    void setUnderline(bool underline) { m_underline = underline; }
    bool strikethrough() const { return m_strikethrough; }
    void setStrikethrough(bool strikethrough) { m_strikethrough = strikethrough; }
    short weight() const { return m_weight; }
    void setWeight(short weight) { m_weight = weight; }
    short charset() const { return m_charset; }
    void setCharset(short charset) { m_charset = charset; }

    QFont toQFont() const;
    void assign(const QFont &font);
    bool sameAs(const StdFont &other) const;

    // The attributes as one stored setting, and back; false when the text
    // is not such a setting.
    QStringList toSetting() const;
    bool fromSetting(const QStringList &setting);

private:
    QString m_name;
    double m_size = 9;
    short m_weight = 400;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
    short m_charset = 1;
};

} // namespace vellium
