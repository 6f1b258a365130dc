/*
 * Keeps a widget-sized image that others draw on and the paint event copies to the screen; a
 * change of size or background colour replaces the drawing with a blank one.
 */
#include "report/controls/picturebox.h"

#include <QPainter>

namespace vellium {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setBackColor(const QColor &color)
{
    m_backColor = color;
    Cls();
}

void PictureBox::Cls()
{
    if (m_canvas.isNull())
        return;
    m_canvas.fill(m_backColor);
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_canvas.isNull())
        painter.fillRect(rect(), m_backColor);
    else
        painter.drawImage(0, 0, m_canvas);
}

void PictureBox::resizeEvent(QResizeEvent *)
{
    // A new size starts a new, blank drawing.
    if (width() <= 0 || height() <= 0) {
        m_canvas = QImage();
        return;
    }
    if (m_canvas.size() == size())
        return;
    m_canvas = QImage(size(), QImage::Format_RGB32);
    m_canvas.fill(m_backColor);
}

} // namespace vellium
