/*
 * Keeps the state of each printable item in one object and exposes it twice, as C++ accessors and
 * as Qt properties that can be read and written by name. Setters written out in the class store
 * their argument unchecked, so a caller cannot count on them to refuse anything. The classes share
 * no base beyond ModelObject, so a rule for a common member such as Width has to be kept in step
 * across them. Labels and totals also hold a font by reference. A total points back to its owning
 * control, which has to be set before its source index is.
 */
#pragma once
// The four kinds of report item: a data field, a computed column, a fixed
// text and a total. Every setter with a range refuses a value outside it
// with errOutOfRange and text 2104 and keeps the old value.

#include "report/model/enums.h"
#include "report/model/modelobject.h"
#include "report/model/stdfont.h"

namespace vellium {

// Unlike the other three items, a field has no LeftLon. The names in Q_PROPERTY are looked up as
// strings at run time, so renaming one breaks readers and writers by name without a compile error.
// No property has a NOTIFY signal, so a view has to read the values again after a change.
class ClsField : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldCaption READ fieldCaption WRITE setFieldCaption)
    Q_PROPERTY(vellium::AlignType CapAlignment READ capAlignment WRITE setCapAlignment)
    Q_PROPERTY(short Column READ column WRITE setColumn)
    Q_PROPERTY(short LineLevel READ lineLevel WRITE setLineLevel)
    Q_PROPERTY(vellium::AlignType Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(float Width READ width WRITE setWidth)
    Q_PROPERTY(bool Selected READ selected WRITE setSelected)
    Q_PROPERTY(QString Numformat READ numformat WRITE setNumformat)
    Q_PROPERTY(QString FieldName READ fieldName WRITE setFieldName)
    Q_PROPERTY(vellium::DataType DataType READ dataType WRITE setDataType)

public:
    // Passes no parent to QObject. Lifetime is meant to come from shared references, and a parent
    // would be a second owner that deletes the object by its own rules.
    ClsField() = default;

    QString fieldCaption() const { return m_fieldCaption; }
    // Kept as given: an empty caption, or one that another field already uses, is accepted.
    void setFieldCaption(const QString &caption) { m_fieldCaption = caption; }
    vellium::AlignType capAlignment() const { return m_capAlignment; }
    void setCapAlignment(vellium::AlignType align);
    short column() const { return m_column; }
    void setColumn(short column);
    short lineLevel() const { return m_lineLevel; }
    void setLineLevel(short level);
    vellium::AlignType alignment() const { return m_alignment; }
    void setAlignment(vellium::AlignType align);
    float width() const { return m_width; }
    void setWidth(float width);
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    QString numformat() const { return m_numformat; }
    void setNumformat(const QString &pattern);
    QString fieldName() const { return m_fieldName; }
    // Stored without trimming and without a look at the data source. Outer blanks matter, because
    // namesColumn trims the column names but not the name it compares them with.
    void setFieldName(const QString &name) { m_fieldName = name; }
    vellium::DataType dataType() const { return m_dataType; }
    void setDataType(vellium::DataType type);

private:
    QString m_fieldCaption;
    // Caption and value are aligned independently: a new field has a centred caption over
    // left-aligned values, and changing one leaves the other alone.
    vellium::AlignType m_capAlignment = vellium::AlignType::alignCenter;
    // Every new item starts at column 0 and line level 0, so several fresh items share one
    // position until the code that adds them sets these.
    short m_column = 0;
    short m_lineLevel = 0;
    vellium::AlignType m_alignment = vellium::AlignType::alignLeft;
    float m_width = 1000;
    // Starts as true, so code that wants a field left unselected has to clear it explicitly.
    bool m_selected = true;
    QString m_numformat;
    QString m_fieldName;
    // Does not follow FieldName: naming another column leaves the type as it was, so whoever
    // changes the name has to set the type too.
    vellium::DataType m_dataType = vellium::DataType::sqlString;
};

// Has Expression where ClsField has FieldName, and adds LeftLon. The properties are declared in a
// different order from those of ClsField, and Qt numbers properties in declaration order: the
// first one is Selected here but FieldCaption there. Code that treats both kinds alike has to go
// by name, not by index.
class ClsFormula : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(bool Selected READ selected WRITE setSelected)
    Q_PROPERTY(QString FormulaCaption READ formulaCaption WRITE setFormulaCaption)
    Q_PROPERTY(vellium::AlignType CapAlignment READ capAlignment WRITE setCapAlignment)
    Q_PROPERTY(short LineLevel READ lineLevel WRITE setLineLevel)
    Q_PROPERTY(short Column READ column WRITE setColumn)
    Q_PROPERTY(vellium::AlignType Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(float Width READ width WRITE setWidth)
    Q_PROPERTY(float LeftLon READ leftLon WRITE setLeftLon)
    Q_PROPERTY(QString Numformat READ numformat WRITE setNumformat)
    Q_PROPERTY(QString Expression READ expression WRITE setExpression)
    Q_PROPERTY(vellium::DataType DataType READ dataType WRITE setDataType)

public:
    ClsFormula() = default;

    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    QString formulaCaption() const { return m_formulaCaption; }
    void setFormulaCaption(const QString &caption) { m_formulaCaption = caption; }
    vellium::AlignType capAlignment() const { return m_capAlignment; }
    void setCapAlignment(vellium::AlignType align);
    short lineLevel() const { return m_lineLevel; }
    void setLineLevel(short level);
    short column() const { return m_column; }
    void setColumn(short column);
    vellium::AlignType alignment() const { return m_alignment; }
    void setAlignment(vellium::AlignType align);
    float width() const { return m_width; }
    void setWidth(float width);
    float leftLon() const { return m_leftLon; }
    void setLeftLon(float left);
    QString numformat() const { return m_numformat; }
    void setNumformat(const QString &pattern);
    QString expression() const { return m_expression; }
    // The text is neither parsed nor evaluated here, so a malformed expression is accepted and can
    // show itself only when something evaluates it.
    void setExpression(const QString &expression) { m_expression = expression; }
    vellium::DataType dataType() const { return m_dataType; }
    void setDataType(vellium::DataType type);

private:
    bool m_selected = true;
    QString m_formulaCaption;
    vellium::AlignType m_capAlignment = vellium::AlignType::alignCenter;
    short m_lineLevel = 0;
    short m_column = 0;
    vellium::AlignType m_alignment = vellium::AlignType::alignLeft;
    float m_width = 1000;
    // Starts at 50 rather than 0, the same as in labels and totals, so an item whose LeftLon was
    // never set is still offset.
    float m_leftLon = 50;
    QString m_numformat;
    QString m_expression;
    vellium::DataType m_dataType = vellium::DataType::sqlString;
};

// Prints its own Caption rather than a value from the data, which is why it has no data type,
// number format or source.
class ClsLabel : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(vellium::LabelTypeSet LabelType READ labelType WRITE setLabelType)
    Q_PROPERTY(vellium::AlignType Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(short Column READ column WRITE setColumn)
    Q_PROPERTY(vellium::StdFont *Font READ font WRITE setFont)
    Q_PROPERTY(float Width READ width WRITE setWidth)
    Q_PROPERTY(vellium::SiteType Site READ site WRITE setSite)
    Q_PROPERTY(short LineLevel READ lineLevel WRITE setLineLevel)
    Q_PROPERTY(float LeftLon READ leftLon WRITE setLeftLon)

public:
    ClsLabel();

    // Any value is kept; the layout prints unknown types like LblNormal.
    vellium::LabelTypeSet labelType() const { return m_labelType; }
    void setLabelType(vellium::LabelTypeSet type) { m_labelType = type; }
    vellium::AlignType alignment() const { return m_alignment; }
    void setAlignment(vellium::AlignType align);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    short column() const { return m_column; }
    void setColumn(short column);
    // The label's own font object; a fresh platform-default one when it has
    // none. The setter keeps the very object it is given.
    vellium::StdFont *font();
    // Two labels given the same font object share it, so a later change to that object shows in
    // both; pass a separate font to keep them apart. Null empties the holder, and the label then
    // has no font of its own. A font made by the library is kept alive by this reference, while
    // one owned elsewhere is merely watched.
    void setFont(vellium::StdFont *font) { m_font.reset(font); }
    float width() const { return m_width; }
    void setWidth(float width);
    vellium::SiteType site() const { return m_site; }
    void setSite(vellium::SiteType site);
    short lineLevel() const { return m_lineLevel; }
    void setLineLevel(short level);
    float leftLon() const { return m_leftLon; }
    void setLeftLon(float left);

private:
    vellium::LabelTypeSet m_labelType = vellium::LabelTypeSet::LblNormal;
    vellium::AlignType m_alignment = vellium::AlignType::alignLeft;
    QString m_caption;
    short m_column = 0;
    // Reads as null when no font was set, and also after a font owned outside the library is
    // destroyed, so code that uses the holder directly has to test it first.
    Held<StdFont> m_font;
    float m_width = 1000;
    vellium::SiteType m_site = vellium::SiteType::RptLeft;
    short m_lineLevel = 0;
    float m_leftLon = 50;
};

// Describes a total by three choices: the function, the kind of source, and the index within that
// kind. A new total is therefore Rptsum over Field number 0. The index means nothing without the
// owner and the source kind, so set the owner first, then DataType, then DataFieldIndex.
class ClsAggFun : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(vellium::AlignType Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(short Column READ column WRITE setColumn)
    Q_PROPERTY(vellium::FunType Functiontype READ functiontype WRITE setFunctiontype)
    Q_PROPERTY(short LineLevel READ lineLevel WRITE setLineLevel)
    Q_PROPERTY(QString Numformat READ numformat WRITE setNumformat)
    Q_PROPERTY(short DataFieldIndex READ dataFieldIndex WRITE setDataFieldIndex)
    Q_PROPERTY(vellium::StdFont *Font READ font WRITE setFont)
    Q_PROPERTY(float LeftLon READ leftLon WRITE setLeftLon)
    Q_PROPERTY(float Width READ width WRITE setWidth)
    Q_PROPERTY(vellium::SiteType Site READ site WRITE setSite)
    // The two names cross their types: DataType tells where the source comes
    // from (a field or a formula), FunDataType the type of the total's value.
    Q_PROPERTY(vellium::DataType FunDataType READ funDataType WRITE setFunDataType)
    Q_PROPERTY(vellium::FunDataType DataType READ dataType WRITE setDataType)

public:
    ClsAggFun();

    vellium::AlignType alignment() const { return m_alignment; }
    void setAlignment(vellium::AlignType align);
    short column() const { return m_column; }
    void setColumn(short column);
    vellium::FunType functiontype() const { return m_functiontype; }
    void setFunctiontype(vellium::FunType type);
    short lineLevel() const { return m_lineLevel; }
    void setLineLevel(short level);
    QString numformat() const { return m_numformat; }
    void setNumformat(const QString &pattern);
    // Returns the stored number without checking it again. The detail band may have changed since
    // it was set, so a reader should compare it with the current count before using it.
    short dataFieldIndex() const { return m_dataFieldIndex; }
    // Checked against the owning control's detail fields or formulas, as the
    // source kind says, at the moment of setting.
    void setDataFieldIndex(short index);
    vellium::StdFont *font();
    // Shares the given object in the same way as a label does: one font passed to a label and a
    // total is changed for both at once.
    void setFont(vellium::StdFont *font) { m_font.reset(font); }
    float leftLon() const { return m_leftLon; }
    void setLeftLon(float left);
    float width() const { return m_width; }
    void setWidth(float width);
    vellium::SiteType site() const { return m_site; }
    void setSite(vellium::SiteType site);
    vellium::DataType funDataType() const { return m_funDataType; }
    void setFunDataType(vellium::DataType type);
    vellium::FunDataType dataType() const { return m_dataType; }
    // Takes the source kind, while setFunDataType takes the type of the result. In C++ the two
    // enum types make a mix-up fail to compile; access by property name has no such check, so take
    // care over which name is written.
    void setDataType(vellium::FunDataType kind);

    // The control whose detail band the source index refers to; set by the
    // collection that holds the total, never by the host.
    QObject *ownerReport() const { return m_owner.data(); }
    // Has to run before setDataFieldIndex, which needs the owner for its check. Null detaches the
    // total from its control.
    void setOwnerReport(QObject *owner) { m_owner = owner; }

private:
    vellium::AlignType m_alignment = vellium::AlignType::alignLeft;
    short m_column = 0;
    vellium::FunType m_functiontype = vellium::FunType::Rptsum;
    short m_lineLevel = 0;
    QString m_numformat;
    short m_dataFieldIndex = 0;
    Held<StdFont> m_font;
    float m_leftLon = 50;
    float m_width = 1000;
    vellium::SiteType m_site = vellium::SiteType::RptLeft;
    vellium::DataType m_funDataType = vellium::DataType::sqlString;
    vellium::FunDataType m_dataType = vellium::FunDataType::Field;
    // Guarded and not owning: a total that the host still holds can outlive its control, and this
    // then reads as null instead of dangling. A strong reference would let a total keep its whole
    // control alive.
    QPointer<QObject> m_owner;
};

} // namespace vellium
