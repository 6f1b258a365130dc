#include "platform/toolbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QProxyStyle>
#include <QResizeEvent>

namespace platform {

bool ToolbarButton::Enabled() const { return m_action && m_action->isEnabled(); }
void ToolbarButton::setEnabled(bool enabled)
{
    if (m_action)
        m_action->setEnabled(enabled);
}

bool ToolbarButton::Visible() const { return m_action && m_action->isVisible(); }
void ToolbarButton::setVisible(bool visible)
{
    if (m_action)
        m_action->setVisible(visible);
}

QString ToolbarButton::Caption() const { return m_action ? m_action->text() : QString(); }
QString ToolbarButton::ToolTip() const { return m_action ? m_action->toolTip() : QString(); }

namespace {

// The bar's own style: no margin between its edge and its buttons, which
// in the windows' low bars is the room a caption's line needs.
class TightBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ToolBarItemMargin || metric == PM_ToolBarFrameWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle *tightBarStyle()
{
    // One for every bar, ended with the application (a widget does not own
    // the style it is given).
    static QPointer<QStyle> style;
    if (!style) {
        style = new TightBarStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

// A main window gives its bars the height their buttons ask for; any other
// bar gets its place from its window.
bool placedByItsWindow(const QToolBar *bar)
{
    return !qobject_cast<const QMainWindow *>(bar->parentWidget());
}

} // namespace

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    if (placedByItsWindow(this))
        setStyle(tightBarStyle());
}

void Toolbar::resizeEvent(QResizeEvent *event)
{
    QToolBar::resizeEvent(event);
    fitPictures();
}

void Toolbar::changeEvent(QEvent *event)
{
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitPictures();
}

void Toolbar::fitPictures()
{
    if (!placedByItsWindow(this) || orientation() != Qt::Horizontal)
        return;
    // A size set from outside since the last fit is the one asked for.
    if (iconSize() != m_fitted)
        m_wanted = iconSize();
    // The style draws a caption under its picture in the button's frame,
    // below the picture's height and 4 (one of them shared), above one
    // spare line of pixels.
    const QAbstractButton *button = nullptr;
    bool captions = false;
    for (int i = 1; i <= Count(); ++i) {
        if (QAbstractButton *b = buttonWidget(i)) {
            button = button ? button : b;
            captions = captions || !b->text().isEmpty();
        }
    }
    const QFontMetrics fm = button ? button->fontMetrics() : fontMetrics();
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int margin = style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this)
                       + style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this);
    const int room = height() - 2 * margin - 2 * frame - (captions ? fm.height() + 4 : 0);
    const int side = qBound(1, room, m_wanted.height());
    m_fitted = QSize(qMin(side, m_wanted.width()), side);
    if (m_fitted != iconSize())
        setIconSize(m_fitted);
}

int Toolbar::addButton(const QString &caption, const QString &toolTip, const QIcon &icon)
{
    QAction *action = addAction(icon, caption);
    action->setToolTip(toolTip);
    // Reached by Tab and pressed with Space like any button, so no command
    // needs the mouse.
    if (QWidget *button = widgetForAction(action))
        button->setFocusPolicy(Qt::TabFocus);
    m_items.append(action);
    const int index = Count();
    connect(action, &QAction::triggered, this, [this, index] { emit ButtonClick(index); });
    fitPictures();
    return index;
}

int Toolbar::addSeparator()
{
    m_items.append(QToolBar::addSeparator());
    return Count();
}

QAction *Toolbar::itemAt(int index) const
{
    return index >= 1 && index <= Count() ? m_items[index - 1] : nullptr;
}

ToolbarButton Toolbar::Buttons(int index) const { return ToolbarButton(itemAt(index)); }

QAbstractButton *Toolbar::buttonWidget(int index) const
{
    QAction *action = itemAt(index);
    return action ? qobject_cast<QAbstractButton *>(widgetForAction(action)) : nullptr;
}

} // namespace platform
