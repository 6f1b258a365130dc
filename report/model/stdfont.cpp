/*
 * Stores a font as plain values and converts it to and from QFont and a list of seven strings.
 * Every factory starts from the default constructor, which loads the application's font through
 * assign, and then overwrites what it was asked for. Objects come from makeShared, so they can be
 * shared between items by reference.
 */
#include "report/model/stdfont.h"

#include <QGuiApplication>

namespace vellium {

namespace {
// The character set a font takes when the platform has no other word for it.
constexpr short DefaultCharset = 1;
} // namespace

StdFont::StdFont()
{
    // QGuiApplication::font() needs an application object; without one a plain QFont supplies the
    // defaults.
    assign(qGuiApp ? QGuiApplication::font() : QFont());
}

QSharedPointer<StdFont> StdFont::create()
{
    return makeShared<StdFont>();
}

QSharedPointer<StdFont> StdFont::create(const QString &name, double size)
{
    auto font = makeShared<StdFont>();
    font->m_name = name;
    font->m_size = size;
    // Name, size, weight and styles are all overwritten so that nothing of the application's font
    // remains; the character set stays at DefaultCharset from the constructor.
    font->m_weight = 400;
    font->m_italic = font->m_underline = font->m_strikethrough = false;
    return font;
}

QSharedPointer<StdFont> StdFont::fromQFont(const QFont &qfont)
{
    auto font = makeShared<StdFont>();
    font->assign(qfont);
    return font;
}

QSharedPointer<StdFont> StdFont::itemDefault()
{
    return create(QStringLiteral("宋体"), 10.5);
}

QFont StdFont::toQFont() const
{
    QFont font(m_name);
    // Qt rejects point sizes of 0 or less, so such a size leaves QFont's default in place.
    if (m_size > 0)
        font.setPointSizeF(m_size);
    // QFont accepts weights from 1 to 1000, so a stored 0 becomes 1 and 1200 becomes 1000.
    font.setWeight(QFont::Weight(qBound(1, int(m_weight), 1000)));
    font.setItalic(m_italic);
    font.setUnderline(m_underline);
    font.setStrikeOut(m_strikethrough);
    return font;
}

void StdFont::assign(const QFont &font)
{
    m_name = font.family();
    // A font sized in pixels reports a point size of -1 and gets 9 instead.
    m_size = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    m_weight = short(font.weight());
    m_italic = font.italic();
    m_underline = font.underline();
    m_strikethrough = font.strikeOut();
    // QFont carries no character set, so a trip through it resets this value.
    m_charset = DefaultCharset;
}

bool StdFont::sameAs(const StdFont &other) const
{
    return m_name == other.m_name && qFuzzyCompare(m_size, other.m_size) && m_weight == other.m_weight
        && m_italic == other.m_italic && m_underline == other.m_underline
        && m_strikethrough == other.m_strikethrough && m_charset == other.m_charset;
}

QStringList StdFont::toSetting() const
{
    // The order is fixed: fromSetting reads the same seven positions, so change both together.
    return {m_name,
            QString::number(m_size),
            QString::number(m_weight),
            QString::number(int(m_italic)),
            QString::number(int(m_underline)),
            QString::number(int(m_strikethrough)),
            QString::number(m_charset)};
}

bool StdFont::fromSetting(const QStringList &setting)
{
    if (setting.size() != 7)
        return false;
    // All numbers are parsed before any member is assigned, so a bad entry returns false and
    // leaves the font as it was. A weight of "40000" fails too, as it does not fit a short.
    bool ok[6];
    const double size = setting.at(1).toDouble(&ok[0]);
    const short weight = setting.at(2).toShort(&ok[1]);
    const int italic = setting.at(3).toInt(&ok[2]);
    const int underline = setting.at(4).toInt(&ok[3]);
    const int strike = setting.at(5).toInt(&ok[4]);
    const short charset = setting.at(6).toShort(&ok[5]);
    for (bool b : ok)
        if (!b)
            return false;
    m_name = setting.at(0);
    m_size = size;
    m_weight = weight;
    m_italic = italic != 0;
    m_underline = underline != 0;
    m_strikethrough = strike != 0;
    m_charset = charset;
    return true;
}

} // namespace vellium
