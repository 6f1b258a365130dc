/*
 * Keeps items in one ordered list of entries and resolves an index to a position by its type. The
 * keyed Add methods check the key's type, make the item and leave the duplicate test to append;
 * item lookups and removals resolve their index through positionOf. New totals and groups receive
 * a copy of their list's owner link, while the field list uses its own link to ask for the
 * source's columns. Checks raise before an entry is touched.
 */
#include "report/model/collections.h"

#include "report/model/bands.h"
#include "report/model/source.h"

namespace vellium {

namespace {

enum class IndexKind { Position, Key, Wrong };

// A position is a 16- or 32-bit integer, a key is text; nothing else
// (a byte, a double, a Boolean, an empty value, an object) is an index.
IndexKind kindOf(const QVariant &index)
{
    // The stored type decides, not what the value could convert to: the text "3" is a key, never
    // position 3.
    switch (index.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
        return IndexKind::Position;
    case QMetaType::QString:
        return IndexKind::Key;
    default:
        return IndexKind::Wrong;
    }
}

} // namespace

// ----------------------------------------------------------- ModelCollection

bool ModelCollection::isKey(const QVariant &value)
{
    return kindOf(value) == IndexKind::Key;
}

// Folds only its argument, since stored keys are folded already. hasKey keeps an item added
// without a key from matching a search for empty text.
int ModelCollection::findKey(const QString &key) const
{
    const QString folded = key.toCaseFolded();
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).hasKey && m_entries.at(i).key == folded)
            return i;
    return -1;
}

int ModelCollection::positionOf(const QVariant &index) const
{
    switch (kindOf(index)) {
    case IndexKind::Position: {
        const int position = index.toInt();
        if (position < 0 || position >= m_entries.size())
            raisePlatform(ErrSubscript);
        return position;
    }
    case IndexKind::Key: {
        const int position = findKey(index.toString());
        if (position < 0)
            raisePlatform(ErrInvalidCall);
        return position;
    }
    case IndexKind::Wrong:
        break;
    }
    raiseError(errIndexType, resIndexType);
}

void ModelCollection::append(QSharedPointer<ModelObject> item)
{
    m_entries.append({std::move(item), QString(), false});
}

void ModelCollection::append(QSharedPointer<ModelObject> item, const QString &key)
{
    // Tested before the insert, so a duplicate leaves the list unchanged; with "Name" present,
    // "NAME" is refused as well.
    if (findKey(key) >= 0)
        raisePlatform(ErrDuplicateKey);
    m_entries.append({std::move(item), key.toCaseFolded(), true});
}

void ModelCollection::removeEntry(const QVariant &index)
{
    // A negative position removes nothing and is no error.
    if (kindOf(index) == IndexKind::Position && index.toInt() < 0)
        return;
    m_entries.removeAt(positionOf(index));
}

void ModelCollection::removeAllEntries()
{
    // The counter is 16 bits wide: lists stay below 32768 items.
    if (m_entries.size() > 32767)
        raisePlatform(ErrOverflow);
    // Counts 1-based from the end, so no remaining item shifts: three entries go as positions 2,
    // 1, 0. The test above keeps the cast to short from wrapping.
    for (short position = short(m_entries.size()); position >= 1; --position)
        m_entries.removeAt(position - 1);
}

QVariantList ModelCollection::itemList() const
{
    QVariantList items;
    items.reserve(m_entries.size());
    // The references are raw pointers: the entries stay the owners, and a reference does not keep
    // a removed item alive.
    for (const Entry &entry : m_entries)
        items.append(QVariant::fromValue<QObject *>(entry.item.data()));
    return items;
}

// ----------------------------------------------------------------- CltFields

void CltFields::Add()
{
    append(makeShared<ClsField>());
}

void CltFields::Add(const QVariant &New_Index)
{
    if (!isKey(New_Index))
        raiseError(errIndexType, resIndexType);
    const QString key = New_Index.toString();
    const auto columns = ownerSourceColumns(m_owner.data());
    if (!columns)
        return;
    // Passing this test is not enough: append still refuses a column whose name differs from a
    // present key only in case.
    if (!namesColumn(*columns, key))
        raiseError(errFieldNotFound, resNoSuchField);
    append(makeShared<ClsField>(), key);
}

void CltFields::AddField(const QString &name)
{
    append(makeShared<ClsField>(), name);
}

// --------------------------------------------------------------- CltFormulas

void CltFormulas::Add()
{
    append(makeShared<ClsFormula>());
}

void CltFormulas::Add(const QVariant &New_Index)
{
    if (!isKey(New_Index))
        raiseError(errIndexType, resIndexType);
    append(makeShared<ClsFormula>(), New_Index.toString());
}

// ----------------------------------------------------------------- CltLabels

void CltLabels::Add()
{
    append(makeShared<ClsLabel>());
}

void CltLabels::Add(const QVariant &New_Index)
{
    if (!isKey(New_Index))
        raiseError(errIndexType, resIndexType);
    append(makeShared<ClsLabel>(), New_Index.toString());
}

// ---------------------------------------------------------------- CltAggFuns

void CltAggFuns::Add()
{
    auto total = makeShared<ClsAggFun>();
    // Linked before it is listed, so the total's index check can use the list's owner from the
    // start.
    total->setOwnerReport(m_owner.data());
    append(total);
}

void CltAggFuns::Add(const QVariant &New_Index)
{
    if (!isKey(New_Index))
        raiseError(errIndexType, resIndexType);
    auto total = makeShared<ClsAggFun>();
    total->setOwnerReport(m_owner.data());
    append(total, New_Index.toString());
}

ClsAggFun *CltAggFuns::item(const QVariant &index) const
{
    ClsAggFun *total = at(positionOf(index));
    // A total added before the list had its owner gets the link here, when it is read by key.
    if (isKey(index))
        total->setOwnerReport(m_owner.data());
    return total;
}

// ----------------------------------------------------------------- CltGroups

QObject *CltGroups::Item(const QVariant &Index)
{
    return item(Index);
}

void CltGroups::Add()
{
    auto group = makeShared<ClsGroup>();
    group->setOwnerReport(m_owner.data());
    append(group);
}

void CltGroups::Add(const QVariant &New_Index)
{
    if (!isKey(New_Index))
        raiseError(errIndexType, resIndexType);
    auto group = makeShared<ClsGroup>();
    group->setOwnerReport(m_owner.data());
    append(group, New_Index.toString());
}

ClsGroup *CltGroups::at(int position) const
{
    // Defined here because the cast needs the complete ClsGroup, which the header only
    // forward-declares. It holds because both Add methods append groups and nothing else.
    return static_cast<ClsGroup *>(entryAt(position));
}

} // namespace vellium
