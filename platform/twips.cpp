#include "platform/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

namespace platform {

namespace {

constexpr double twipsPerInch = 1440.0;

// Without a screen (a tool run before the application exists) the
// conventional 96 dpi stands in.
double dpi(bool horizontal)
{
    const QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return 96.0;
    return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

} // namespace

int twipsToPixelsX(int twips) { return qRound(twips * dpi(true) / twipsPerInch); }
int twipsToPixelsY(int twips) { return qRound(twips * dpi(false) / twipsPerInch); }
int pixelsToTwipsX(int pixels) { return qRound(pixels * twipsPerInch / dpi(true)); }
int pixelsToTwipsY(int pixels) { return qRound(pixels * twipsPerInch / dpi(false)); }

QSize twipsToPixels(int w, int h) { return QSize(twipsToPixelsX(w), twipsToPixelsY(h)); }

// The edges are rounded, not the sizes: controls that abut in twips abut in
// pixels too, rather than overlapping by a rounded pixel.
QRect twipsRect(int left, int top, int w, int h)
{
    const int x = twipsToPixelsX(left), y = twipsToPixelsY(top);
    return QRect(x, y, twipsToPixelsX(left + w) - x, twipsToPixelsY(top + h) - y);
}

} // namespace platform
