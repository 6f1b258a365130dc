/*
 * Hands out a band's lists and a group's bands as pointers, building them behind the getters.
 * Reading a group's header or footer copies the group's owner link into it, and reading that
 * band's fields or functions copies it one step further. Code that needs the link must therefore
 * come down through these getters, from group to band to list.
 */
#include "report/model/bands.h"

#include "report/model/source.h"

namespace vellium {

namespace {

// The slot is taken by reference so the new object lands in the band's member; the caller must not
// delete the result.
template <class T>
T *made(QSharedPointer<T> &slot)
{
    if (!slot)
        slot = makeShared<T>();
    return slot.data();
}

void checkMeasure(float value)
{
    // Negated so that NaN, for which the comparison is false, is refused too; zero passes.
    if (!(value >= 0))
        raiseOutOfRange();
}

} // namespace

CltLabels *ClsRptHD::labels() { return made(m_labels); }

CltLabels *ClsRptFT::labels() { return made(m_labels); }
CltAggFuns *ClsRptFT::functions() { return made(m_functions); }

CltLabels *ClsPgHD::labels() { return made(m_labels); }

CltLabels *ClsPgFT::labels() { return made(m_labels); }
CltAggFuns *ClsPgFT::functions() { return made(m_functions); }

CltLabels *ClsFaxPgFT::labels() { return made(m_labels); }

void ClsDetail::setFieldSpace(float space)
{
    checkMeasure(space);
    m_fieldSpace = space;
}

CltFields *ClsDetail::fields() { return made(m_fields); }
CltFormulas *ClsDetail::formulas() { return made(m_formulas); }

void ClsDetail::setLeftLon(float left)
{
    checkMeasure(left);
    m_leftLon = left;
}

CltLabels *ClsGrpHD::labels() { return made(m_labels); }

CltFields *ClsGrpHD::fields()
{
    CltFields *list = made(m_fields);
    list->setOwnerReport(m_owner.data());
    return list;
}

CltLabels *ClsGrpFT::labels() { return made(m_labels); }

CltFields *ClsGrpFT::fields()
{
    CltFields *list = made(m_fields);
    list->setOwnerReport(m_owner.data());
    return list;
}

CltAggFuns *ClsGrpFT::functions()
{
    CltAggFuns *list = made(m_functions);
    list->setOwnerReport(m_owner.data());
    return list;
}

void ClsGroup::setGroupField(const QString &column)
{
    const auto columns = ownerSourceColumns(m_owner.data());
    if (!columns)
        return;
    // Tested before the store, so a refused name leaves the former group field in place.
    if (!namesColumn(*columns, column))
        raiseError(errOutOfRange, resNoSuchField);
    m_groupField = column;
}

ClsGrpHD *ClsGroup::groupHeader()
{
    ClsGrpHD *band = made(m_header);
    band->setOwnerReport(m_owner.data());
    return band;
}

ClsGrpFT *ClsGroup::groupFooter()
{
    ClsGrpFT *band = made(m_footer);
    band->setOwnerReport(m_owner.data());
    return band;
}

} // namespace vellium
