/*
 * Keeps one probe for the whole process in a function-local static, so it exists at first use
 * whatever the start-up order of other files.
 */
#include "report/model/numformat.h"

namespace vellium {

namespace {
FormatProbe &probe()
{
    static FormatProbe installed;
    return installed;
}
} // namespace

FormatProbe setFormatProbe(FormatProbe next)
{
    FormatProbe old = std::move(probe());
    probe() = std::move(next);
    return old;
}

void tryPattern(const QVariant &sample, const QString &pattern)
{
    if (probe())
        probe()(sample, pattern);
}

} // namespace vellium
