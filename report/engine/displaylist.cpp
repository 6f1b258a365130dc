/*
 * Measures text in twips and paints finished display lists through a QPainter. A page's items
 * refer to their fonts by index into the page's own font list, so a page can be compared or
 * painted without outside state. FontSpec::toQFont feeds both the cached metrics and the painter.
 * paintPage maps the page's twips onto the target rectangle by scaling the painter, so no item is
 * measured or broken again for a device.
 */
#include "report/engine/displaylist.h"

#include "platform/printfonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPen>

#include <mutex>

namespace vellium::engine {

namespace {

// Font metrics per font; measuring is the one hot spot of page drawing.
struct MetricsCache {
    QList<QPair<FontSpec, QFontMetricsF>> entries;
    // The reference points into the list and holds only until the next call, which may clear or
    // regrow it; use it at once and don't keep it.
    const QFontMetricsF &of(const FontSpec &font)
    {
        for (const auto &entry : entries)
            if (entry.first == font)
                return entry.second;
        // Bounds the linear search: with 65 fonts held, the next new one empties the list and
        // starts it again.
        if (entries.size() > 64)
            entries.clear();
        entries.append({font, QFontMetricsF(font.toQFont())});
        return entries.last().second;
    }
};

MetricsCache &cache()
{
    // One cache per thread, so lookups need no lock.
    thread_local MetricsCache c;
    return c;
}

} // namespace

void ensureFontSubstitution()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("AR PL UMing CN")});
    });
}

// A character the report's font lacks comes from the first of the fallback
// faces that has it. Measuring and drawing both go through toQFont, so a
// line is measured in the faces it is drawn in.
QFont FontSpec::toQFont() const
{
    ensureFontSubstitution();
    QFont font;
    font.setFamilies(QStringList{name} + platform::printFallbackFaces());
    // 20 twips to the point; a pixel size so that no device resolution
    // enters the measure.
    font.setPixelSize(qMax(1, qRound(size * 20)));
    // QFont accepts weights from 1 to 1000 only.
    font.setWeight(QFont::Weight(qBound(1, int(weight), 1000)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikethrough);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

int TextMeasure::width(const FontSpec &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    return qRound(cache().of(font).horizontalAdvance(text));
}

// Counts line breaks, so empty text is one line high. The height is rounded before multiplying:
// three lines of 210.4 give 630, not 631, matching the step paintPage uses between lines.
int TextMeasure::height(const FontSpec &font, const QString &text)
{
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    return qRound(cache().of(font).height()) * lines;
}

double TextMeasure::ascent(const FontSpec &font)
{
    return cache().of(font).ascent();
}

int DisplayPage::fontIndex(const FontSpec &font)
{
    for (int i = 0; i < fonts.size(); ++i)
        if (fonts.at(i) == font)
            return i;
    fonts.append(font);
    return int(fonts.size()) - 1;
}

QStringList DisplayPage::texts() const
{
    QStringList out;
    for (const DisplayItem &item : items)
        if (item.kind == DisplayItem::Text)
            out << item.text;
    return out;
}

// Lowest inked edge in twips, 0 for a page without items. Blank text doesn't count, and a text's
// y1 is its top, so its measured height is added.
double DisplayPage::bottom() const
{
    double lowest = 0;
    for (const DisplayItem &item : items) {
        double b = qMax(item.y1, item.y2);
        if (item.kind == DisplayItem::Text) {
            if (item.text.trimmed().isEmpty())
                continue;
            b = item.y1 + TextMeasure::height(fonts.at(item.font), item.text);
        }
        lowest = qMax(lowest, b);
    }
    return lowest;
}

bool DisplayPage::operator==(const DisplayPage &other) const
{
    if (size != other.size || items.size() != other.items.size())
        return false;
    for (int i = 0; i < items.size(); ++i) {
        const DisplayItem &a = items.at(i);
        const DisplayItem &b = other.items.at(i);
        if (a.kind != b.kind || a.x1 != b.x1 || a.y1 != b.y1 || a.x2 != b.x2 || a.y2 != b.y2 || a.text != b.text
            || a.color != b.color || a.style != b.style)
            return false;
        // Fonts are compared by value, since equal pages may have collected them in a different
        // order.
        if (a.kind == DisplayItem::Text && !(fonts.at(a.font) == other.fonts.at(b.font)))
            return false;
    }
    return true;
}

void paintPage(QPainter &painter, const DisplayPage &page, const QRectF &target)
{
    // The scale below divides by both sizes.
    if (page.size.width() <= 0 || page.size.height() <= 0)
        return;
    painter.save();
    // Translation comes before scaling so that the offset stays in the target's units. A page
    // 12000 wide on a target 800 wide is then scaled by 1/15.
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.size.width(), target.height() / page.size.height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QList<QFont> fonts;
    fonts.reserve(page.fonts.size());
    for (const FontSpec &font : page.fonts)
        fonts.append(font.toQFont());
    // No index matches -1, so the first text sets its font; later ones do so only on a change.
    int currentFont = -1;
    for (const DisplayItem &item : page.items) {
        const QColor color = QColor::fromRgb(item.color);
        switch (item.kind) {
        case DisplayItem::Text: {
            if (item.text.isEmpty())
                break;
            if (item.font != currentFont) {
                painter.setFont(fonts.at(item.font));
                currentFont = item.font;
            }
            painter.setPen(color);
            // drawText places the baseline, while y1 is the top of the text. With y1 1000, ascent
            // 170 and line height 210, the baselines fall at 1170 and 1380.
            const double ascent = TextMeasure::ascent(page.fonts.at(item.font));
            const double lineHeight = TextMeasure::height(page.fonts.at(item.font), QString());
            const QStringList lines = item.text.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(QPointF(item.x1, item.y1 + ascent + i * lineHeight), lines.at(i));
            break;
        }
        case DisplayItem::Line: {
            // The width is in twips and scales with the page: half a point.
            QPen pen(color, 10);
            pen.setStyle(item.style == 2 ? Qt::DotLine : Qt::SolidLine);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2));
            break;
        }
        case DisplayItem::Box:
            // Normalizing lets the two corners come in either order.
            painter.fillRect(QRectF(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2)).normalized(), color);
            break;
        }
    }
    painter.restore();
}

} // namespace vellium::engine
