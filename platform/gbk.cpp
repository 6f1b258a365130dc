/*
 * Works on UTF-16 units, so a surrogate pair counts 4.
 */
#include "platform/gbk.h"

namespace platform {

int gbkByteLength(QStringView text)
{
    int n = 0;
    for (const QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

} // namespace platform
