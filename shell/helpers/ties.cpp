/*
 * Asks namedBy for the first tie. That lookup holds no row, so a record naming this one can still
 * appear before the delete itself.
 */
#include "shell/helpers/ties.h"

#include "shell/helpers/module1.h"

#include "platform/msgbox.h"

using platform::ado::Error;

namespace pelora {

bool refusedInUse(const QString &table, int id)
{
    try {
        if (const std::optional<Tie> t = namedBy(cnMain(), table, id)) {
            platform::MsgBox(t->inUse, platform::vbInformation);
            return true;
        }
        return false;
    } catch (const Error &e) {
        ShowDbError(e);
        return true;
    }
}

} // namespace pelora
