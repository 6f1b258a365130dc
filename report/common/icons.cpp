// The library's icon resources, drawn here rather than shipped as image
// files: the preview toolbar's nine pictures, 32 by 32 pixels.

#include "report/common/grpmain.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace vellium {

namespace {

const QColor kInk(40, 40, 40);
const QColor kAccent(30, 90, 170);

void triangle(QPainter &p, bool right, qreal x)
{
    QPolygonF t;
    if (right)
        t << QPointF(x, 8) << QPointF(x + 12, 16) << QPointF(x, 24);
    else
        t << QPointF(x + 12, 8) << QPointF(x, 16) << QPointF(x + 12, 24);
    p.setBrush(kAccent);
    p.drawPolygon(t);
}

void draw(QPainter &p, int id)
{
    p.setPen(QPen(kInk, 2));
    switch (id) {
    case 101: // exit: a door and an arrow leaving through it
        p.drawRect(6, 4, 14, 24);
        p.setPen(QPen(kAccent, 3));
        p.drawLine(14, 16, 28, 16);
        p.drawLine(23, 11, 28, 16);
        p.drawLine(23, 21, 28, 16);
        break;
    case 102: // next page
        triangle(p, true, 11);
        break;
    case 103: // print: a sheet over a printer
        p.setBrush(Qt::white);
        p.drawRect(9, 3, 14, 10);
        p.setBrush(QColor(200, 200, 200));
        p.drawRoundedRect(3, 12, 26, 12, 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(9, 20, 14, 9);
        break;
    case 104: // previous page
        triangle(p, false, 9);
        break;
    case 105: { // help
        p.setBrush(kAccent);
        p.drawEllipse(4, 4, 24, 24);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(18);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(4, 4, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case 106: // export: a sheet with an arrow out of it
        p.setBrush(Qt::white);
        p.drawRect(4, 4, 16, 24);
        p.setPen(QPen(kAccent, 3));
        p.drawLine(12, 16, 28, 16);
        p.drawLine(23, 11, 28, 16);
        p.drawLine(23, 21, 28, 16);
        break;
    case 107: // mail: an envelope
        p.setBrush(Qt::white);
        p.drawRect(3, 8, 26, 17);
        p.drawLine(3, 8, 16, 18);
        p.drawLine(29, 8, 16, 18);
        break;
    case 108: // last page
        triangle(p, true, 8);
        p.setBrush(kAccent);
        p.drawRect(22, 8, 3, 16);
        break;
    case 109: // first page
        p.setBrush(kAccent);
        p.drawRect(7, 8, 3, 16);
        triangle(p, false, 12);
        break;
    default: break;
    }
}

} // namespace

QIcon iconResource(int id)
{
    if (id < 101 || id > 109)
        return QIcon();
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, id);
    }
    return QIcon(pixmap);
}

} // namespace vellium
