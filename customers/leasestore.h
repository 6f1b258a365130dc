#pragma once
// A lease (kg_zl) and the items handed over with it (kf_wp), written
// together: the lease row and its whole set of item lines land in one
// transaction or not at all, while the customer and the room the lease
// names anew (all on an add; on an edit, those whose id it changes) are
// held (shell/records.h): one deleted meanwhile refuses the write with
// ParentGone.

#include "shell/records.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform::ado {
class Connection;
}

namespace pelora {

// One line of the items handed over: its name and how many.
struct LeaseItem {
    QString name;
    int quantity = 0;
};

class LeaseStore {
public:
    // The lease row's columns and values, as the lease tab's field table
    // gives them.
    using Lease = RecordStatement;

    // Writes through the program's connection.
    LeaseStore();
    explicit LeaseStore(platform::ado::Connection &cn);

    // A new lease with its items, in their order, in a transaction of its
    // own or as a step of the caller's. The lease's columns hold
    // its id (`id`), which the items refer to; a lease without one throws
    // std::invalid_argument. Throws platform::ado::Error; nothing is written
    // then.
    void insert(const Lease &lease, const QList<LeaseItem> &items);
    // The lease's columns written over the lease with that id, and its items
    // replaced by these. False, with nothing written, when no lease has the
    // id any more, or it no longer holds what the lease says was shown, or
    // (given the items shown) its items changed at another desk meanwhile.
    // Throws platform::ado::Error; nothing is written then.
    bool update(int id, const Lease &lease, const QList<LeaseItem> &items,
                const std::optional<QList<LeaseItem>> &shownItems = std::nullopt);
    // The lease and its items. Throws platform::ado::Error; nothing is
    // deleted then.
    void remove(int id);

private:
    void writeItems(int id, const QList<LeaseItem> &items);
    platform::ado::Connection &m_cn;
};

} // namespace pelora
