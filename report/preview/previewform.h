#pragma once
// The window in which a Report control shows its report page by page: a
// toolbar (print, export, mail, close, page moves), a page box, a zoom box
// and the page surface in a frame with scroll bars. The report is prepared
// by a one-shot timer once the window is on the screen, so the window opens
// at once and shows the busy pointer while the work tables are written.
// Places and sizes are reckoned in twips and land on the screen's pixels.

#include <QPointer>
#include <QRect>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QScrollBar;
class QTimer;

namespace platform {
class Toolbar;
}

namespace vellium {

class ImageList;
class PictureBox;
class SystemPrinter;

class PreviewForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject *OwnerReport READ ownerReport WRITE setOwnerReport)

public:
    explicit PreviewForm(QWidget *parent = nullptr);
    ~PreviewForm() override;

    QObject *ownerReport() const { return m_owner.data(); }
    void setOwnerReport(QObject *report);

    // Toolbar positions (from 1), as the button list lays them out.
    enum Button { Print = 1, Export = 3, Mail = 5, Exit = 7, FirstPage = 14, PreviousPage = 15, NextPage = 19, LastPage = 20 };

    // What the window shows, for its host and the tests.
    platform::Toolbar *toolbar() const { return m_toolbar; }
    QLineEdit *pageBox() const { return m_txtPage; }
    QComboBox *zoomBox() const { return m_cboSize; }
    PictureBox *surface() const { return m_surface; }
    QScrollBar *horizontalBar() const { return m_hsb; }
    QScrollBar *verticalBar() const { return m_vsb; }
    QObject *engine() const { return m_print; }
    short pageCount() const { return m_intPageCount; }
    // The frame and the surface inside it, in twips.
    QRect frameTwips() const { return m_frame; }
    QRect surfaceTwips() const { return m_page; }

    // The toolbar's action for a button position.
    void clickButton(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void firstDrawing();
    void zoomChosen();
    void layoutWindow();
    void setScrollRanges();
    void pageChange(short page);
    void pageBoxEnter();
    void placeToolbarBoxes();
    void sizeSurface(double width, double height);
    void applySurface();
    void unload();

    QPointer<QObject> m_owner;
    QObject *m_print = nullptr;
    SystemPrinter *m_printer = nullptr;

    QWidget *m_colAS;
    platform::Toolbar *m_toolbar;
    ImageList *m_images;
    QLineEdit *m_txtPage;
    QComboBox *m_cboSize;
    QWidget *m_picBox;
    PictureBox *m_surface;
    QScrollBar *m_hsb;
    QScrollBar *m_vsb;
    QTimer *m_tmrLoad;

    QRect m_frame; // twips, in the window
    QRect m_page;  // twips, in the frame
    short m_intPageCount = 0;
    bool m_loaded = false;
    bool m_unloaded = false;
};

// Installs the maker of the preview window; done at library load.
} // namespace vellium
