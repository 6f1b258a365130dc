#pragma once
// A display pattern is tried on a sample value before an item keeps it, with
// the value formatter that the layout engine and the exports share. The
// formatter is not part of the model: it installs its probe here when the
// library loads. The probe formats the sample and throws VelliumError when
// the pattern cannot format it; with no probe installed every pattern passes.

#include <QString>
#include <QVariant>
#include <functional>

namespace vellium {

using FormatProbe = std::function<void(const QVariant &sample, const QString &pattern)>;

// Installs the probe (an empty function removes it); returns the old one.
FormatProbe setFormatProbe(FormatProbe probe);

// Runs the probe on the sample; throws what the probe throws.
void tryPattern(const QVariant &sample, const QString &pattern);

} // namespace vellium
