#pragma once
// The staff number ties the personnel records together: a training record
// (rs_px) or a position change (rs_gb) names its employee (rs_yg) by the
// staff number `gh`. Every write that could break that tie runs here, in
// one transaction that holds the employee's row, so two desks acting at
// once can never leave a record naming a staff number no employee has.

#include "shell/records.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace platform::ado {
class Connection;
}

namespace pelora {

// A training record or position change whose staff number no employee
// has (any more) when it is written.
struct NoSuchEmployee : std::runtime_error {
    NoSuchEmployee() : std::runtime_error("no employee has the staff number") {}
};

// An employee whose staff number other records use: the number may be
// neither deleted nor changed. `usage` as StaffStore::usage gives it.
struct StaffNumberInUse : std::runtime_error {
    explicit StaffNumberInUse(int usage_) : std::runtime_error("the staff number is in use"), usage(usage_) {}
    int usage;
};

class StaffStore {
public:
    // The tables that name an employee by staff number.
    static const QString kTraining;  // "rs_px"
    static const QString kPositions; // "rs_gb"

    // Works on the program's connection.
    StaffStore();
    explicit StaffStore(platform::ado::Connection &cn);

    // Which records use the staff number: 0 none, 1 training records, 2
    // position changes, 3 both. Throws platform::ado::Error.
    int usage(const QString &gh);
    // The trimmed name of the employee with the staff number; nothing when
    // no employee has it. Throws platform::ado::Error.
    std::optional<QString> name(const QString &gh);

    // A new training record or position change (`table` one of the two);
    // its `GH` must name an employee. Throws NoSuchEmployee or
    // platform::ado::Error; nothing is written then.
    void insertNaming(const QString &table, const RecordStatement &s);
    // The record's columns written over it, as updateRow does
    // (false when it went or changed meanwhile); its `GH` must name an
    // employee. Throws NoSuchEmployee or platform::ado::Error.
    bool updateNaming(const QString &table, int id, const RecordStatement &s);

    // The employee's columns written over the employee with the id, as
    // updateRow does (false when it went or changed meanwhile).
    // A new staff number is refused while the stored one is in use: throws
    // StaffNumberInUse, nothing written. Throws platform::ado::Error.
    bool updateEmployee(int id, const RecordStatement &s);
    // Deletes the employee unless the staff number it holds is in use
    // (throws StaffNumberInUse, nothing deleted). An employee already gone
    // deletes nothing. Throws platform::ado::Error.
    void removeEmployee(int id);

private:
    // Holds the employee with the staff number until the transaction ends;
    // false when there is none.
    bool holdByNumber(const QString &gh);
    platform::ado::Connection &m_cn;
};

} // namespace pelora
