#pragma once
// A drawn page kept as a list of texts, lines and boxes in twips, recorded
// once and then painted on whatever shows it: the preview surface, a printer
// or a PDF file. Texts are measured at one fixed resolution, whatever the
// device, so every device breaks lines and pages alike.

#include <QColor>
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace vellium::engine {

// The font attributes the report model gives; sizes in points.
struct FontSpec {
    QString name;
    double size = 9;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    short weight = 400;
    short charset = 1;

    bool operator==(const FontSpec &other) const = default;
    // A font whose size is given in twips as pixels: painted under a
    // transform of one unit per twip it has the same size on every device.
    QFont toQFont() const;
};

// Text measures in twips for a font, the same on every device.
class TextMeasure {
public:
    static int width(const FontSpec &font, const QString &text);
    // The height of a text: one line height per line.
    static int height(const FontSpec &font, const QString &text);
    static double ascent(const FontSpec &font);
};

struct DisplayItem {
    enum Kind { Text, Line, Box };
    Kind kind = Text;
    // Text: top-left corner in x1, y1. Line: from (x1, y1) to (x2, y2).
    // Box: the filled rectangle between the two corners.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString text;
    int font = -1; // index into DisplayPage::fonts
    QRgb color = 0xff000000;
    int style = 0; // lines: 0 solid, 2 dotted
};

struct DisplayPage {
    QSizeF size; // the drawable page, twips (ScaleWidth, ScaleHeight)
    QList<FontSpec> fonts;
    QList<DisplayItem> items;

    int fontIndex(const FontSpec &font);
    // The texts in drawing order, for comparisons.
    QStringList texts() const;
    // The lowest point any item reaches.
    double bottom() const;
    bool operator==(const DisplayPage &other) const;
};

// Paints the page so that its twips fill `target` (in the painter's current
// coordinates).
void paintPage(QPainter &painter, const DisplayPage &page, const QRectF &target);

// "宋体", the forms' font, is drawn with the installed Ming face.
void ensureFontSubstitution();

} // namespace vellium::engine
