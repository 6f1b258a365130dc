#pragma once
// A drawing surface that keeps what is drawn on it: the page of the Preview
// control. Whoever draws paints on its canvas, an image the size of the
// widget, in logical units of ScaleWidth by ScaleHeight, so a drawing made
// for the page's printable size grows and shrinks with the surface.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace vellium {

class PictureBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float ScaleWidth READ scaleWidth WRITE setScaleWidth)
    Q_PROPERTY(float ScaleHeight READ scaleHeight WRITE setScaleHeight)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor)

public:
    explicit PictureBox(QWidget *parent = nullptr);

    float scaleWidth() const { return m_scaleWidth; }
    void setScaleWidth(float width) { m_scaleWidth = width; }
    float scaleHeight() const { return m_scaleHeight; }
    void setScaleHeight(float height) { m_scaleHeight = height; }
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor &color) { m_foreColor = color; }

    // The kept drawing; call update() after painting on it.
    QImage &canvas() { return m_canvas; }
    // Clears the drawing to the background colour.
    Q_INVOKABLE void Cls();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    float m_scaleWidth = 0;
    float m_scaleHeight = 0;
    QColor m_backColor = Qt::white;
    QColor m_foreColor = Qt::black;
    QImage m_canvas;
};

} // namespace vellium
