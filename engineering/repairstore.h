#pragma once
// A repair-log entry (gs_wr) names the repair request (gs_ws) it answers by
// the request number: `gs_wr.wxsqdh` holds `gs_ws.sqdh`. Every write that
// could break that tie runs here, in one transaction that holds the
// request's row, so two desks acting at once can never leave an entry
// naming a request that is gone or renumbered.

#include "shell/records.h"

#include <QString>

#include <stdexcept>

namespace platform::ado {
class Connection;
}

namespace pelora {

// A request whose number repair-log entries name: it may be neither
// deleted nor renumbered.
struct RequestInUse : std::runtime_error {
    RequestInUse() : std::runtime_error("repair-log entries name the request") {}
};

// A repair-log entry naming a request number no request has (any more).
struct NoSuchRequest : std::runtime_error {
    NoSuchRequest() : std::runtime_error("no repair request has the number") {}
};

class RepairStore {
public:
    // Works on the program's connection.
    RepairStore();
    explicit RepairStore(platform::ado::Connection &cn);

    // Whether a repair-log entry names the request number. Throws
    // platform::ado::Error.
    bool inUse(const QString &requestNumber);

    // The request's columns written over it, as updateRow does
    // (false when it went or changed meanwhile). A new number is refused
    // while the stored one is in use: throws RequestInUse, nothing written.
    // Throws platform::ado::Error.
    bool updateRequest(int id, const RecordStatement &s);
    // Deletes the request unless its number is in use (throws RequestInUse,
    // nothing deleted). A request already gone deletes nothing. Throws
    // platform::ado::Error.
    void removeRequest(int id);

    // A new repair-log entry, or an entry's columns written over it (false
    // when it went or changed meanwhile); a `wxsqdh` it writes anew (an
    // add, or an edit that changes it) must name a request, held while it
    // writes; an edit that keeps the stored number does not check it.
    // Throw NoSuchRequest or platform::ado::Error; nothing is written then.
    void insertEntry(const RecordStatement &s);
    bool updateEntry(int id, const RecordStatement &s);

private:
    // Holds the request with the number until the transaction ends; false
    // when there is none.
    bool holdByNumber(const QString &requestNumber);
    platform::ado::Connection &m_cn;
};

} // namespace pelora
