#pragma once
// The parameter lists behind the data windows' drop-down fields: csm names
// and describes each parameter, csz holds its values, many rows a
// parameter. A save replaces a parameter's description and its whole list
// together or not at all.

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::ado {
class Connection;
}

namespace pelora {

class ParameterStore {
public:
    // Writes through the program's connection, or through the given one.
    ParameterStore();
    explicit ParameterStore(platform::ado::Connection &cn);

    // What a desk showed of a parameter when its edit began.
    struct Shown {
        QString description;
        QStringList values;
    };

    // The trimmed description, and the values in their order, each trimmed;
    // blank ones are no values and are left out. One transaction; throws
    // platform::ado::Error, leaving description and list as they were.
    // False, with nothing written, when the parameter no longer stands as
    // shown: another desk changed its description or values meanwhile.
    bool save(int id, const QString &description, const QStringList &values,
              const std::optional<Shown> &shown = std::nullopt) const;

private:
    platform::ado::Connection &m_cn;
};

} // namespace pelora
