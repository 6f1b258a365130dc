/*
 * Checks and stores the settings of fields, formulas, labels and totals. Each range check comes
 * before the store, so a value it refuses leaves the item as it was. Value type and pattern are
 * linked: setting a type can replace the pattern through setNumformat, so a custom pattern has to
 * be set after the type. Totals also follow their owner link to the control's Detail lists to
 * bound their source index.
 */
#include "report/model/items.h"

#include "report/model/numformat.h"
#include "report/model/source.h"

#include <QDate>

namespace vellium {

namespace {

void checkIndex(short value)
{
    if (value < 0)
        raiseOutOfRange();
}

void checkMeasure(float value)
{
    // Written as a negation so that NaN fails too; zero is accepted.
    if (!(value >= 0))
        raiseOutOfRange();
}

void checkList(int value, int first, int last)
{
    // Both ends are included. Callers pass an enum cast to int, because those types can hold
    // numbers that no constant names.
    if (value < first || value > last)
        raiseOutOfRange();
}

// The pattern rule shared by fields, formulas and totals: a Boolean value
// type drops the pattern silently; a date or a number tries it on a sample
// first; the pattern is kept as given.
void applyPattern(DataType valueType, QString &stored, const QString &pattern)
{
    switch (valueType) {
    case DataType::sqlBoolean:
        return;
    case DataType::sqlDateTime:
        tryPattern(QDate(2000, 1, 1), pattern);
        break;
    case DataType::sqlNumeric:
        tryPattern(12305.0045, pattern);
        break;
    // Text and whole numbers store the pattern without a trial.
    default:
        break;
    }
    stored = pattern;
}

// The pattern a new value type brings with it.
QString patternOfType(DataType type)
{
    switch (type) {
    case DataType::sqlDateTime: return QStringLiteral("####/##/##");
    case DataType::sqlNumeric: return QStringLiteral("standard");
    default: return QString();
    }
}

StdFont *fontOf(Held<StdFont> &held)
{
    // Only an empty holder gets a new font; it is stored there, so the next read returns the same
    // one.
    if (!held)
        held.reset(StdFont::create());
    return held.get();
}

} // namespace

// ------------------------------------------------------------------ ClsField

void ClsField::setCapAlignment(AlignType align)
{
    checkList(int(align), 0, 2);
    m_capAlignment = align;
}

void ClsField::setColumn(short column)
{
    checkIndex(column);
    m_column = column;
}

void ClsField::setLineLevel(short level)
{
    checkIndex(level);
    m_lineLevel = level;
}

void ClsField::setAlignment(AlignType align)
{
    checkList(int(align), 0, 2);
    m_alignment = align;
}

void ClsField::setWidth(float width)
{
    checkMeasure(width);
    m_width = width;
}

void ClsField::setNumformat(const QString &pattern)
{
    applyPattern(m_dataType, m_numformat, pattern);
}

void ClsField::setDataType(DataType type)
{
    checkList(int(type), 0, 4);
    // The type must be stored first, since setNumformat reads it to choose the trial. Going from
    // sqlNumeric to sqlString replaces "standard" with no pattern, while going to sqlBoolean
    // leaves "standard", because applyPattern returns early.
    m_dataType = type;
    setNumformat(patternOfType(type));
}

// ---------------------------------------------------------------- ClsFormula

void ClsFormula::setCapAlignment(AlignType align)
{
    checkList(int(align), 0, 2);
    m_capAlignment = align;
}

void ClsFormula::setLineLevel(short level)
{
    checkIndex(level);
    m_lineLevel = level;
}

void ClsFormula::setColumn(short column)
{
    checkIndex(column);
    m_column = column;
}

void ClsFormula::setAlignment(AlignType align)
{
    checkList(int(align), 0, 2);
    m_alignment = align;
}

void ClsFormula::setWidth(float width)
{
    checkMeasure(width);
    m_width = width;
}

void ClsFormula::setLeftLon(float left)
{
    checkMeasure(left);
    m_leftLon = left;
}

void ClsFormula::setNumformat(const QString &pattern)
{
    applyPattern(m_dataType, m_numformat, pattern);
}

void ClsFormula::setDataType(DataType type)
{
    // A formula's value is never a whole-number total: sqlinteger is refused.
    checkList(int(type), 0, 3);
    m_dataType = type;
    // Unlike a field, a formula changed to sqlString keeps its pattern: after sqlDateTime,
    // "####/##/##" remains until setNumformat replaces it.
    if (type == DataType::sqlDateTime || type == DataType::sqlNumeric)
        setNumformat(patternOfType(type));
}

// ------------------------------------------------------------------ ClsLabel

ClsLabel::ClsLabel() : m_font(StdFont::itemDefault()) {}

void ClsLabel::setAlignment(AlignType align)
{
    checkList(int(align), 0, 2);
    m_alignment = align;
}

void ClsLabel::setColumn(short column)
{
    checkIndex(column);
    m_column = column;
}

StdFont *ClsLabel::font()
{
    return fontOf(m_font);
}

void ClsLabel::setWidth(float width)
{
    checkMeasure(width);
    m_width = width;
}

void ClsLabel::setSite(SiteType site)
{
    checkList(int(site), 0, 4);
    m_site = site;
}

void ClsLabel::setLineLevel(short level)
{
    checkIndex(level);
    m_lineLevel = level;
}

void ClsLabel::setLeftLon(float left)
{
    checkMeasure(left);
    m_leftLon = left;
}

// ----------------------------------------------------------------- ClsAggFun

ClsAggFun::ClsAggFun() : m_font(StdFont::itemDefault()) {}

void ClsAggFun::setAlignment(AlignType align)
{
    checkList(int(align), 0, 2);
    m_alignment = align;
}

void ClsAggFun::setColumn(short column)
{
    checkIndex(column);
    m_column = column;
}

void ClsAggFun::setFunctiontype(FunType type)
{
    checkList(int(type), 0, 3);
    m_functiontype = type;
}

void ClsAggFun::setLineLevel(short level)
{
    checkIndex(level);
    m_lineLevel = level;
}

void ClsAggFun::setNumformat(const QString &pattern)
{
    // The trial follows m_funDataType, the value type; m_dataType only tells whether the source is
    // a field or a formula.
    applyPattern(m_funDataType, m_numformat, pattern);
}

void ClsAggFun::setDataFieldIndex(short index)
{
    checkIndex(index);
    const char *source = nullptr;
    // The kind picks the list to count, so it has to be set before the index.
    if (m_dataType == FunDataType::Field)
        source = "Fields";
    else if (m_dataType == FunDataType::Formula)
        source = "Formulas";
    if (source) {
        QObject *detail = memberObject(m_owner.data(), "Detail");
        // With three fields, 0 to 2 pass and 3 raises; with an empty list even 0 raises. The count
        // is taken now, so a later removal does not change the stored index.
        if (index > memberCount(memberObject(detail, source)) - 1)
            raiseOutOfRange();
    }
    m_dataFieldIndex = index;
}

StdFont *ClsAggFun::font()
{
    return fontOf(m_font);
}

void ClsAggFun::setLeftLon(float left)
{
    checkMeasure(left);
    m_leftLon = left;
}

void ClsAggFun::setWidth(float width)
{
    checkMeasure(width);
    m_width = width;
}

void ClsAggFun::setSite(SiteType site)
{
    checkList(int(site), 0, 4);
    m_site = site;
}

void ClsAggFun::setFunDataType(DataType type)
{
    checkList(int(type), 0, 4);
    // Stored before the pattern so that a total changed to sqlDateTime has "####/##/##" tried on a
    // date, not on a number.
    m_funDataType = type;
    setNumformat(patternOfType(type));
}

void ClsAggFun::setDataType(FunDataType kind)
{
    // Kind 4 is accepted and escapes the source index check; 2 and 3 are not.
    const int value = int(kind);
    if (value != 0 && value != 1 && value != 4)
        raiseOutOfRange();
    // An index stored earlier is not tested against the newly chosen list here; setting the index
    // afterwards does that for fields and formulas.
    m_dataType = kind;
}

} // namespace vellium
