#pragma once
// The forms were laid out in twips (1440 to the inch). They convert through
// the primary screen's logical DPI, so a layout keeps its proportions when
// the desktop is scaled.

#include <QRect>
#include <QSize>

namespace platform {

int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);
QSize twipsToPixels(int w, int h);
QRect twipsRect(int left, int top, int w, int h);

// The way back, for events that report a position in twips.
int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);

} // namespace platform
