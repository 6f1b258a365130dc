#pragma once
// A fee record (SF_ST) as it is written. The readings, usage, multiplier and
// meter change that do not apply to a record's fee type and meter are
// stored as the mark -999 (fees::kNotApplicable), whatever the boxes held;
// the insert and the update differ in two columns, as the office's window
// always wrote them. A customer has one record of a fee (an item as a
// regular or as a metered fee) a month. A record that names its customer
// anew (an add, or an edit that changes the name) is written while that
// customer is held (shell/records.h): one deleted meanwhile refuses
// the write with ParentGone. An edit that keeps the name does not check it.

#include "shell/records.h"

#include <QString>

namespace platform::ado {
class Connection;
}

namespace pelora {

class FeeStore {
public:
    // The record's columns and values, as the record tab's field table gives
    // them; names as SF_ST declares them, in any letter case.
    using FeeRecord = RecordStatement;

    // Writes through the program's connection.
    FeeStore();
    explicit FeeStore(platform::ado::Connection &cn);

    // Whether a record of that fee type, meter and change flag keeps its own
    // value in the column: the readings and the usage only for a metered
    // fee, the multiplier only for the electricity meter's, the replaced
    // and the new meter's readings only with a meter change. Every column
    // that is no meter column is kept.
    static bool keeps(const QString &column, bool metered, const QString &meter, bool meterChange);

    // What the insert stores of a record: the marks, an empty meter name and
    // meter digits for a regular fee, the remarks without the blanks around
    // them.
    static FeeRecord inserted(const FeeRecord &record);
    // What the update stores: the marks and an empty meter name for a
    // regular fee; the digits and the remarks as given.
    static FeeRecord updated(const FeeRecord &record);

    // A new record, in a transaction of its own or as a step of the
    // caller's; its columns hold its id (`id`), else it throws
    // std::invalid_argument. Throws platform::ado::Error; nothing is written
    // then.
    void insert(const FeeRecord &record);
    // Writes the record over the one with the id. False, with nothing
    // written, when no record has the id any more. Throws
    // platform::ado::Error; nothing is written then.
    bool update(int id, const FeeRecord &record);

    // Whether the customer has a record of the fee (month "yyyymm", fee
    // type, item) already. Throws platform::ado::Error.
    bool sameFee(const QString &month, const QString &feeType, const QString &customer, const QString &item) const;

private:
    platform::ado::Connection &m_cn;
};

} // namespace pelora
