#pragma once
// The sections of a report and the groups. A band's collections are made
// empty on first read and stay the band's own. The owner link to the
// control passes down the tree on every read: a group hands it to its header
// and footer, and those to their field and total lists, so every list whose
// checks need the data source reaches the control.

#include "report/model/collections.h"
#include "report/model/modelobject.h"

namespace vellium {

class ClsRptHD : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(vellium::CltLabels *Labels READ labels)
public:
    CltLabels *labels();

private:
    QSharedPointer<CltLabels> m_labels;
};

class ClsRptFT : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(vellium::CltLabels *Labels READ labels)
    Q_PROPERTY(vellium::CltAggFuns *Functions READ functions)
public:
    CltLabels *labels();
    CltAggFuns *functions();

private:
    QSharedPointer<CltLabels> m_labels;
    QSharedPointer<CltAggFuns> m_functions;
};

class ClsPgHD : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(bool FtPgEnb READ ftPgEnb WRITE setFtPgEnb)
    Q_PROPERTY(vellium::CltLabels *Labels READ labels)
public:
    // Kept with the band; nothing in the library reads it.
    bool ftPgEnb() const { return m_ftPgEnb; }
    void setFtPgEnb(bool enabled) { m_ftPgEnb = enabled; }
    CltLabels *labels();

private:
    bool m_ftPgEnb = true;
    QSharedPointer<CltLabels> m_labels;
};

class ClsPgFT : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(vellium::CltLabels *Labels READ labels)
    Q_PROPERTY(vellium::CltAggFuns *Functions READ functions)
public:
    CltLabels *labels();
    CltAggFuns *functions();

private:
    QSharedPointer<CltLabels> m_labels;
    QSharedPointer<CltAggFuns> m_functions;
};

class ClsFaxPgFT : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(bool LsPgEnb READ lsPgEnb WRITE setLsPgEnb)
    Q_PROPERTY(vellium::CltLabels *Labels READ labels)
public:
    // Kept with the band; nothing in the library reads it.
    bool lsPgEnb() const { return m_lsPgEnb; }
    void setLsPgEnb(bool enabled) { m_lsPgEnb = enabled; }
    CltLabels *labels();

private:
    bool m_lsPgEnb = true;
    QSharedPointer<CltLabels> m_labels;
};

class ClsDetail : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(float FieldSpace READ fieldSpace WRITE setFieldSpace)
    Q_PROPERTY(vellium::CltFields *Fields READ fields)
    Q_PROPERTY(vellium::CltFormulas *Formulas READ formulas)
    Q_PROPERTY(float LeftLon READ leftLon WRITE setLeftLon)
public:
    float fieldSpace() const { return m_fieldSpace; }
    void setFieldSpace(float space);
    CltFields *fields();
    CltFormulas *formulas();
    float leftLon() const { return m_leftLon; }
    void setLeftLon(float left);

private:
    float m_fieldSpace = 0;
    QSharedPointer<CltFields> m_fields;
    QSharedPointer<CltFormulas> m_formulas;
    float m_leftLon = 50;
};

class ClsGrpHD : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(vellium::CltLabels *Labels READ labels)
    Q_PROPERTY(vellium::CltFields *Fields READ fields)
public:
    CltLabels *labels();
    CltFields *fields();

    QObject *ownerReport() const { return m_owner.data(); }
    void setOwnerReport(QObject *owner) { m_owner = owner; }

private:
    QSharedPointer<CltLabels> m_labels;
    QSharedPointer<CltFields> m_fields;
    QPointer<QObject> m_owner;
};

class ClsGrpFT : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(vellium::CltLabels *Labels READ labels)
    Q_PROPERTY(vellium::CltFields *Fields READ fields)
    Q_PROPERTY(vellium::CltAggFuns *Functions READ functions)
public:
    CltLabels *labels();
    CltFields *fields();
    CltAggFuns *functions();

    QObject *ownerReport() const { return m_owner.data(); }
    void setOwnerReport(QObject *owner) { m_owner = owner; }

private:
    QSharedPointer<CltLabels> m_labels;
    QSharedPointer<CltFields> m_fields;
    QSharedPointer<CltAggFuns> m_functions;
    QPointer<QObject> m_owner;
};

class ClsGroup : public ModelObject {
    Q_OBJECT
    Q_PROPERTY(bool NewPager READ newPager WRITE setNewPager)
    Q_PROPERTY(QString GroupField READ groupField WRITE setGroupField)
    Q_PROPERTY(vellium::ClsGrpHD *GroupHeader READ groupHeader)
    Q_PROPERTY(vellium::ClsGrpFT *GroupFooter READ groupFooter)
public:
    bool newPager() const { return m_newPager; }
    void setNewPager(bool newPage) { m_newPager = newPage; }
    QString groupField() const { return m_groupField; }
    // Must name a column of the owner's source, case for case; ignored in
    // the grid and batch modes. The source is opened anew for every set.
    void setGroupField(const QString &column);
    ClsGrpHD *groupHeader();
    ClsGrpFT *groupFooter();

    QObject *ownerReport() const { return m_owner.data(); }
    void setOwnerReport(QObject *owner) { m_owner = owner; }

private:
    bool m_newPager = true;
    QString m_groupField;
    QSharedPointer<ClsGrpHD> m_header;
    QSharedPointer<ClsGrpFT> m_footer;
    QPointer<QObject> m_owner;
};

// Belongs to the library's interface but to no band; its two methods do nothing.
class ClsBatch : public ModelObject {
    Q_OBJECT
public:
    Q_INVOKABLE void BatchRun(const QVariant &vData) {}
    Q_INVOKABLE void Getformat(const QVariant &vData) {}
};

} // namespace vellium
