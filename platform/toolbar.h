#pragma once
// The command toolbar of the windows. Buttons and separators are addressed
// by position from 1, separators counted, as the windows number their
// commands that way. Add items only through addButton and addSeparator, so
// that every item has its position.

#include <QPointer>
#include <QToolBar>
#include <QVector>

class QAbstractButton;

namespace platform {

// One position of a Toolbar. A handle for a position the toolbar does not
// have reads as disabled, hidden and empty, and ignores changes.
class ToolbarButton {
public:
    bool Enabled() const;
    void setEnabled(bool enabled);
    bool Visible() const;
    void setVisible(bool visible);
    QString Caption() const;
    QString ToolTip() const;

private:
    friend class Toolbar;
    explicit ToolbarButton(QAction *action) : m_action(action) {}
    QPointer<QAction> m_action;
};

// A bar that its window places and sizes (not one a main window lays out)
// shows every caption whole under its picture: it leaves no margin round its
// buttons and draws the pictures as large as the bar's height leaves room
// for beside the caption's line, up to the size set with setIconSize (or
// the style's).
class Toolbar : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar(QWidget *parent = nullptr);

    // Each returns the new position.
    int addButton(const QString &caption, const QString &toolTip, const QIcon &icon = QIcon());
    int addSeparator();

    int Count() const { return int(m_items.size()); }
    ToolbarButton Buttons(int index) const;
    // The widget that shows the button; nullptr for a separator.
    QAbstractButton *buttonWidget(int index) const;

signals:
    void ButtonClick(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QAction *itemAt(int index) const;
    void fitPictures();

    QVector<QAction *> m_items;
    // The picture size asked for, and the one fitted last.
    QSize m_wanted;
    QSize m_fitted;
};

} // namespace platform
