#include "shell/parameterstore.h"

#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"

using platform::ado::Connection;
using platform::ado::Transaction;

namespace pelora {

ParameterStore::ParameterStore() : m_cn(cnMain()) {}

ParameterStore::ParameterStore(Connection &cn) : m_cn(cn) {}

void ParameterStore::save(int id, const QString &description, const QStringList &values) const
{
    Transaction t(m_cn);
    m_cn.Execute(QStringLiteral("update csm set csms=? where id=?"), {textValue(description.trimmed()), id});
    m_cn.Execute(QStringLiteral("delete from csz where id=?"), {id});
    for (const QString &value : values) {
        const QString text = value.trimmed();
        if (!text.isEmpty())
            m_cn.Execute(QStringLiteral("insert into csz (id, csz) values (?, ?)"), {id, text});
    }
    t.commit();
}

} // namespace pelora
