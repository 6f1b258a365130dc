#pragma once
// The Report control's twin for hosts that want the pages in their own
// window: it holds and binds the same report model and draws the pages on a
// page surface of its own, with scroll bars, page moves and three zoom
// steps. Geometry is reckoned in twips and lands on the screen's pixels.

#include "report/controls/reportcontrol.h"

class QScrollBar;

namespace vellium {

class PictureBox;

class Preview : public ReportControlBase {
    Q_OBJECT
    Q_PROPERTY(short ReportPages READ reportPages)
    Q_PROPERTY(short RepCurrentPage READ repCurrentPage WRITE setRepCurrentPage)

public:
    explicit Preview(QWidget *parent = nullptr);
    ~Preview() override;

    // Pages of the last ReportPreview or ReportPrint.
    short reportPages() const { return m_reportPages; }
    // The page shown, from 1; a set is brought into 1 to ReportPages and
    // draws nothing.
    short repCurrentPage() const { return m_repCurrentPage; }
    void setRepCurrentPage(short page);

    // Lays the report out and draws its first page on the surface.
    Q_INVOKABLE void ReportPreview();
    // Prints through the control's own engine; the surface stays as it was.
    Q_INVOKABLE void ReportPrint();
    Q_INVOKABLE void MoveFirstPage();
    Q_INVOKABLE void MoveLastPage();
    Q_INVOKABLE void MovePage(short IntCurrentPage);
    Q_INVOKABLE void MoveNextPage();
    Q_INVOKABLE void MovePreviousPage();
    Q_INVOKABLE void ChangePercent(vellium::PreviewSize IntPercent);
    // Forgets the report and the binding; the plain settings stay.
    Q_INVOKABLE void Clear();

    // Container events.
    void initProperties() override;
    void readProperties(platform::com::PropertyBag &bag) override;
    void writeProperties(platform::com::PropertyBag &bag) override;

    // The page surface and the frame it moves in, in twips.
    QRect picOutTwips() const;
    QRect picInTwips() const;
    PictureBox *pageSurface() const { return m_picIn; }

protected:
    bool dataSourceAlwaysForgets() const override { return true; }
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PageSize {
        double width, height;               // twips
        double logicalWidth, logicalHeight; // the printable area
    };
    static PageSize pageSize();

    QObject *engine();
    QObject *systemPrinter();
    void drawPage(short page);
    void sizePage(double factor);
    void layoutSurface();
    void placePicIn(double left, double top);
    void setPicInSize(double width, double height);

    QWidget *m_picOut;
    PictureBox *m_picIn;
    QScrollBar *m_hs1;
    QScrollBar *m_vs1;
    QObject *m_engine = nullptr;
    QObject *m_printer = nullptr;
    short m_reportPages = 1;
    short m_repCurrentPage = 1;
};

} // namespace vellium
