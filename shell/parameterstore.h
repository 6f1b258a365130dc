#pragma once
// The parameter lists behind the data windows' drop-down fields: csm names
// and describes each parameter, csz holds its values, many rows a
// parameter. A save replaces a parameter's description and its whole list
// together or not at all.

#include <QString>
#include <QStringList>

namespace platform::ado {
class Connection;
}

namespace pelora {

class ParameterStore {
public:
    // Writes through the program's connection, or through the given one.
    ParameterStore();
    explicit ParameterStore(platform::ado::Connection &cn);

    // The trimmed description, and the values in their order, each trimmed;
    // blank ones are no values and are left out. One transaction; throws
    // platform::ado::Error, leaving description and list as they were.
    void save(int id, const QString &description, const QStringList &values) const;

private:
    platform::ado::Connection &m_cn;
};

} // namespace pelora
