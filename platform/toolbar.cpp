#include "platform/toolbar.h"

#include <QAbstractButton>
#include <QAction>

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

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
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
