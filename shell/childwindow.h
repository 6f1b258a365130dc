#pragma once
// A module window of the main window: created once by the main window,
// shown as a child of its workspace, loaded by Form_Load after it is placed
// there, and closed by close() (which closes its frame in the workspace).

#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;

namespace platform {
class Toolbar;
}

namespace pelora {

class ChildWindow : public QWidget {
    Q_OBJECT
public:
    // Positions on the record toolbar; separators count.
    enum ToolbarPosition { kAdd = 1, kEdit = 2, kDelete = 3, kSave = 5, kCancel = 6, kPrint = 8, kClose = 10 };
    // The background of a field that takes no input (&HE0E0E0).
    static const QColor kLockedColour;

    explicit ChildWindow(QWidget *parent = nullptr);

    // The window's own loading: placement, permission lookups, grids,
    // lists. Runs once, right after the window is put into the workspace.
    virtual void Form_Load() {}

    // The frame that moves and closes: the workspace's sub-window when the
    // window sits in one, else the window itself.
    QWidget *frame();
    // Places the frame's top-left corner in its parent's coordinates
    // (the workspace), in pixels.
    void moveFrame(int left, int top);
    // top = (screen height - window height) / 3, left = (screen width -
    // window width) / 2, taken within the workspace as the screen.
    void centreOnScreen();
    // left = (main width - window width) / 2, top likewise, in the
    // workspace.
    void centreOnMainWindow();
    // Sets the window's fixed client size in twips.
    void setSizeTwips(int width, int height);
    // Closes the window (its workspace frame too).
    bool closeWindow();

protected:
    // On the first showing, when the layout stands: the names screen
    // readers give the fields, lists and grids (shell/accessibility.h).
    void showEvent(QShowEvent *event) override;

    // The background of a field open for input: the system's window colour.
    static QColor windowColour();
    // A caption label for a field, placed in twips; the field is its buddy.
    static QLabel *caption(QWidget *parent, const QString &text, int leftTwips, int topTwips, QWidget *buddy);

    // The record toolbar every window has: 1 add, 2 edit, 3 delete, 5 save,
    // 6 cancel, 8 print, 10 close, separators at 4, 7 and 9. With `spaced`
    // the captions carry a blank between their two characters (the tool
    // tips never do).
    platform::Toolbar *createRecordToolbar(bool spaced = false);
    // The window's cancel button: never seen, pressed by Esc.
    QPushButton *createEscButton(QWidget *parent = nullptr);

private:
    bool m_madeAccessible = false;
};

} // namespace pelora
