#pragma once
// The keyed lists of the report model. Items keep the order in which they
// were added; a host reaches them by 0-based position (a 16- or 32-bit
// integer) or by key (text, compared without regard to case). Any other
// index type is refused with errIndexType and text 2106. The list's own
// failures (a position outside it, a key it lacks, a key added twice) raise
// the runtime's errors 9, 5 and 457 and leave the list as it was.
//
// `Item` is the default member of every list (class info "DefaultMember").
// `NewEnum` gives the items in their order. Four lists name it as their
// enumerator (class info "Enumerator"), so a host's for-each walks them; the
// group list has it as a plain property and names no enumerator: a host
// walks the groups by `Count` and `Item`.

#include "report/model/items.h"
#include "report/model/modelobject.h"

#include <QList>
#include <QVariant>

namespace vellium {

class ClsGroup;

// What the five lists share; each list declares its own members in its own
// order and forwards here.
class ModelCollection : public ModelObject {
    Q_OBJECT
public:
    int count() const { return int(m_entries.size()); }
    // The items in their order, for the library's own walks.
    template <class T>
    QList<T *> itemsAs() const
    {
        QList<T *> out;
        out.reserve(m_entries.size());
        for (const Entry &entry : m_entries)
            out.append(static_cast<T *>(entry.item.data()));
        return out;
    }

protected:
    // The position an index names; throws for a wrong type, a position
    // outside the list or a missing key.
    int positionOf(const QVariant &index) const;
    ModelObject *entryAt(int position) const { return m_entries.at(position).item.data(); }
    void append(QSharedPointer<ModelObject> item);
    // Throws ErrDuplicateKey when the key is present already.
    void append(QSharedPointer<ModelObject> item, const QString &key);
    void removeEntry(const QVariant &index);
    void removeAllEntries();
    // The items in their order, as object references.
    QVariantList itemList() const;
    // True for the type a key has: text.
    static bool isKey(const QVariant &value);

private:
    struct Entry {
        QSharedPointer<ModelObject> item;
        QString key; // case-folded
        bool hasKey;
    };
    int findKey(const QString &key) const;
    QList<Entry> m_entries;
};

class CltFields : public ModelCollection {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
    Q_CLASSINFO("Enumerator", "NewEnum")
    Q_PROPERTY(int Count READ count)
    Q_PROPERTY(QVariantList NewEnum READ newEnum)

public:
    Q_INVOKABLE QObject *Item(const QVariant &Index) { return item(Index); }
    QVariantList newEnum() const { return itemList(); }
    Q_INVOKABLE void Remove(const QVariant &Index) { removeEntry(Index); }
    Q_INVOKABLE void RemoveAll() { removeAllEntries(); }
    // Without a key: a new field whatever the data source. With a key: only
    // when it names a column of the owner's source (none is added in the grid
    // and batch modes).
    Q_INVOKABLE void Add();
    Q_INVOKABLE void Add(const QVariant &New_Index);

    // The controls' rebuilding from the source's columns: a new field under
    // the key, with no test against the source.
    void AddField(const QString &name);
    void setOwnerReport(QObject *owner) { m_owner = owner; }
    QObject *ownerReport() const { return m_owner.data(); }

    ClsField *item(const QVariant &index) const { return at(positionOf(index)); }
    QList<ClsField *> items() const { return itemsAs<ClsField>(); }
    ClsField *at(int position) const { return static_cast<ClsField *>(entryAt(position)); }

private:
    QPointer<QObject> m_owner;
};

class CltFormulas : public ModelCollection {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
    Q_CLASSINFO("Enumerator", "NewEnum")
    Q_PROPERTY(int Count READ count)
    Q_PROPERTY(QVariantList NewEnum READ newEnum)

public:
    Q_INVOKABLE QObject *Item(const QVariant &Index) { return item(Index); }
    QVariantList newEnum() const { return itemList(); }
    Q_INVOKABLE void Remove(const QVariant &Index) { removeEntry(Index); }
    Q_INVOKABLE void RemoveAll() { removeAllEntries(); }
    Q_INVOKABLE void Add();
    Q_INVOKABLE void Add(const QVariant &New_Index);

    ClsFormula *item(const QVariant &index) const { return at(positionOf(index)); }
    QList<ClsFormula *> items() const { return itemsAs<ClsFormula>(); }
    ClsFormula *at(int position) const { return static_cast<ClsFormula *>(entryAt(position)); }
};

class CltLabels : public ModelCollection {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
    Q_CLASSINFO("Enumerator", "NewEnum")
    Q_PROPERTY(int Count READ count)
    Q_PROPERTY(QVariantList NewEnum READ newEnum)

public:
    Q_INVOKABLE QObject *Item(const QVariant &Index) { return item(Index); }
    QVariantList newEnum() const { return itemList(); }
    Q_INVOKABLE void Remove(const QVariant &Index) { removeEntry(Index); }
    Q_INVOKABLE void RemoveAll() { removeAllEntries(); }
    Q_INVOKABLE void Add();
    Q_INVOKABLE void Add(const QVariant &New_Index);

    ClsLabel *item(const QVariant &index) const { return at(positionOf(index)); }
    QList<ClsLabel *> items() const { return itemsAs<ClsLabel>(); }
    ClsLabel *at(int position) const { return static_cast<ClsLabel *>(entryAt(position)); }
};

class CltAggFuns : public ModelCollection {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
    Q_CLASSINFO("Enumerator", "NewEnum")
    Q_PROPERTY(int Count READ count)
    Q_PROPERTY(QVariantList NewEnum READ newEnum)

public:
    // By key the total is given this list's owner link before it is
    // returned; by position it is returned as it is.
    Q_INVOKABLE QObject *Item(const QVariant &Index) { return item(Index); }
    Q_INVOKABLE void Remove(const QVariant &Index) { removeEntry(Index); }
    Q_INVOKABLE void RemoveAll() { removeAllEntries(); }
    QVariantList newEnum() const { return itemList(); }
    // The new total gets this list's owner link.
    Q_INVOKABLE void Add();
    Q_INVOKABLE void Add(const QVariant &New_Index);

    void setOwnerReport(QObject *owner) { m_owner = owner; }
    QObject *ownerReport() const { return m_owner.data(); }

    ClsAggFun *item(const QVariant &index) const;
    QList<ClsAggFun *> items() const { return itemsAs<ClsAggFun>(); }
    ClsAggFun *at(int position) const { return static_cast<ClsAggFun *>(entryAt(position)); }

private:
    QPointer<QObject> m_owner;
};

class CltGroups : public ModelCollection {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
    Q_PROPERTY(int Count READ count)
    // A plain property: the group list names no enumerator member.
    Q_PROPERTY(QVariantList NewEnum READ newEnum)

public:
    Q_INVOKABLE QObject *Item(const QVariant &Index);
    // The new group gets this list's owner link.
    Q_INVOKABLE void Add();
    Q_INVOKABLE void Add(const QVariant &New_Index);
    Q_INVOKABLE void RemoveAll() { removeAllEntries(); }
    Q_INVOKABLE void Remove(const QVariant &Index) { removeEntry(Index); }
    QVariantList newEnum() const { return itemList(); }

    void setOwnerReport(QObject *owner) { m_owner = owner; }
    QObject *ownerReport() const { return m_owner.data(); }

    ClsGroup *item(const QVariant &index) const { return at(positionOf(index)); }
    QList<ClsGroup *> items() const { return itemsAs<ClsGroup>(); }
    ClsGroup *at(int position) const;

private:
    QPointer<QObject> m_owner;
};

} // namespace vellium
