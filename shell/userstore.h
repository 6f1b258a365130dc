#pragma once
// The program's users and what each may do: one qx_yh row per user and
// exactly one qx_qx row for each of the 28 module codes. A user and its
// rows are written together or not at all.

#include <QString>

#include <array>
#include <optional>

namespace platform::ado {
class Connection;
}

namespace pelora {

class UserStore {
public:
    static constexpr int kModuleCount = 28;
    // A user's level for module codes 1 to 28 (index code - 1): 0 none,
    // 1 read-only, 2 read and write.
    using Levels = std::array<qint16, kModuleCount>;

    // Writes through the program's connection, or through the given one.
    UserStore();
    explicit UserStore(platform::ado::Connection &cn);

    // Every call runs in one transaction of its own and throws
    // platform::ado::Error, leaving the rows as they were.

    // A new user under the id: the trimmed name, the password in its stored
    // form, and its 28 rows in code order.
    void add(int id, const QString &name, const QString &password, const Levels &levels) const;
    // The same under the largest id plus one, taking the next when another
    // desk takes that one first; returns the id.
    qint16 add(const QString &name, const QString &password, const Levels &levels) const;

    // What a desk showed of a user when its edit began.
    struct Shown {
        QString name;
        Levels levels{};
    };
    // The user's row and its 28 rows deleted and written again under the
    // same id. Without a new password the stored one is kept as it stands;
    // a plain one from an older database gets its stored form. False, with
    // nothing written, when the user is gone or (given what was shown) no
    // longer stands as shown: another desk deleted or changed it.
    bool modify(int id, const QString &name, const std::optional<QString> &password, const Levels &levels,
                const std::optional<Shown> &shown = std::nullopt) const;
    // The user's row and its permission rows.
    void remove(int id) const;

    // The user's levels; a code without a row is 0, rows of other codes
    // are passed over.
    Levels levels(int id) const;

private:
    void deleteRows(int id) const;
    void insertRows(int id, const QString &name, const QString &storedPassword, const Levels &levels) const;

    platform::ado::Connection &m_cn;
};

} // namespace pelora
