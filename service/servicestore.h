#pragma once
// A renovation acceptance (kf_ys) and its fee lines (kf_sf), written
// together: the acceptance row and its whole set of lines land in one
// transaction or not at all, while the application the acceptance names
// anew (`xzid`, on an add or an edit that changes it) is held
// (shell/records.h): one deleted meanwhile refuses the write with
// ParentGone.

#include "shell/records.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform::ado {
class Connection;
}

namespace pelora {

// One fee line of an acceptance: the fee's name and its amount as typed.
struct FeeLine {
    QString name;
    QString amount;
    bool operator==(const FeeLine &other) const = default;
};

class ServiceStore {
public:
    // The acceptance row's columns and values, as the acceptance tab's field
    // table gives them.
    using Acceptance = RecordStatement;

    // Writes through the program's connection.
    ServiceStore();
    explicit ServiceStore(platform::ado::Connection &cn);

    // A new acceptance with its lines, numbered 1, 2, ... in their order, in
    // a transaction of its own or as a step of the caller's.
    // The acceptance's columns hold its id (`id`), which the lines refer
    // to; one without it throws std::invalid_argument. Throws
    // platform::ado::Error; nothing is written then.
    void insert(const Acceptance &acceptance, const QList<FeeLine> &lines);
    // The acceptance's columns written over the one with that id, and its
    // lines replaced by these, numbered anew. False, with nothing written,
    // when no acceptance has the id any more, or it no longer holds what
    // was shown, or (given the lines shown) its lines changed at another
    // desk meanwhile. Throws platform::ado::Error; nothing is written then.
    bool update(int id, const Acceptance &acceptance, const QList<FeeLine> &lines,
                const std::optional<QList<FeeLine>> &shownLines = std::nullopt);
    // The acceptance and its lines. Throws platform::ado::Error; nothing is
    // deleted then.
    void remove(int id);
    // The stored lines of an acceptance, in the order of their numbers.
    QList<FeeLine> lines(int id);

private:
    void writeLines(int id, const QList<FeeLine> &lines);
    platform::ado::Connection &m_cn;
};

} // namespace pelora
