/*
 * Turns error numbers into thrown VelliumErrors: a number picks its usual catalogue text, and
 * resString fetches that text or throws errResourceNotFound itself.
 */
#include "report/common/errors.h"

namespace vellium {

VelliumError::~VelliumError() = default;

QString resString(int id)
{
    if (auto text = findResString(id))
        return *text;
    throw VelliumError(errResourceNotFound, QStringLiteral("找不到标识符为“%1”的资源").arg(id));
}

void raiseError(int number)
{
    // No case needs a break, because the two-argument raiseError never returns. errOutOfRange, for
    // instance, leaves here with text 2104.
    switch (number) {
    case errOutOfRange: raiseError(number, resOutOfRange);
    case errFieldNotFound: raiseError(number, resNoSuchField);
    case errEmptyConnection: raiseError(number, resEmptyConnection);
    case errIndexType: raiseError(number, resIndexType);
    case errCreateWorkTable: raiseError(number, resCreateTableFailed);
    default: throw VelliumError(number, QStringLiteral("应用程序定义的错误或对象定义的错误"));
    }
}

void raiseError(int number, int resourceId)
{
    // Looked up now, so the description is in the language of the moment.
    throw VelliumError(number, resString(resourceId));
}

} // namespace vellium
