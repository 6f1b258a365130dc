#pragma once
// ClsPrint: the engine's public face. The Report and Preview controls, the
// preview window and the export create one, give it the control whose model
// it prints (RepNew) and the target it draws on (ObjPrint: the printer or a
// picture box), and call RepPrint; the page moves call PageChange and the
// print button CreatePrintForm on the same prepared tables.
//
// Pages are drawn once into display lists in twips and handed to the target;
// the text measures do not depend on the target, so the preview, the
// printer and a PDF break lines and pages alike.

#include "report/engine/printtarget.h"
#include "report/engine/workdb.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <memory>

namespace platform::com {
class Dispatch;
}

namespace vellium {
class StdFont;
class ClsLabel;
}

namespace vellium::engine {

class ReportModel;

class ClsPrint : public QObject {
    Q_OBJECT
    Q_PROPERTY(double DblSize READ dblSize WRITE setDblSize)
    Q_PROPERTY(short intMaxPage READ intMaxPage WRITE setIntMaxPage)
    Q_PROPERTY(QObject *RepNew READ repNew WRITE setRepNew)
    Q_PROPERTY(QObject *ObjPrint READ objPrint WRITE setObjPrint)

public:
    explicit ClsPrint(QObject *parent = nullptr);
    ~ClsPrint() override;

    double dblSize() const { return m_dblSize; }
    void setDblSize(double size) { m_dblSize = size; }
    short intMaxPage() const { return m_intMaxPage; }
    void setIntMaxPage(short pages) { m_intMaxPage = pages; }
    QObject *repNew() const { return m_repNew.data(); }
    void setRepNew(QObject *report);
    QObject *objPrint() const { return m_objPrint.data(); }
    void setObjPrint(QObject *target);

    // Prepares when nothing is prepared, then shows the first page on a
    // picture box or prints through the print dialog on the printer.
    Q_INVOKABLE void RepPrint();
    // Measures the sections, prepares the report and returns the work-table
    // list (also kept in WorkTableList); the empty text when nothing could
    // be prepared.
    Q_INVOKABLE QString CallPageFirst();
    // Draws a physical page (from 1) on the target; the number is brought
    // into 1 to intMaxPage first.
    Q_INVOKABLE void PageChange(short IntCurrentPage);
    void pageChange(short &page);
    // The print dialog, then the chosen physical pages as one print job.
    Q_INVOKABLE void CreatePrintForm();
    // One piece of one data page, both from 0, for the print job.
    Q_INVOKABLE void DrawPage(short page, short piece);

    // What the drawing produced last, and the layout, for the library's
    // own readers and the tests.
    const DisplayPage &lastPage() const { return m_lastPage; }
    short dataPages() const { return m_intDataPages; }
    short lineHeight() const { return m_intLineHeight; }
    QVector<short> columnRights() const { return m_intColumnRight; }
    QVector<short> pieceStarts() const { return m_intPieceStart; }
    QVector<short> columnFields() const { return m_intColumnField; }
    short leftEdge() const { return m_intLeftEdge; }
    short rowsPerPage() const { return m_intRowsPerPage; }
    short headerLines() const { return m_intHeaderLines; }
    short groupHeadHeight() const { return m_intGroupHeadHeight; }
    // Draws a physical page (from 1) into a display list without showing it.
    DisplayPage renderPhysicalPage(short page);

    // Placing rule of a label's box and of the text inside it.
    static short AlignedX(short x, short width, short textWidth, short alignment);

private:
    // A column of the layout: a detail field, or a formula laid out as one.
    struct LayoutField {
        QString caption;
        float width = 0;
        bool selected = false;
        short column = 0;
        int alignment = 0;
        int capAlignment = 0;
    };

    ReportModel *rep();
    PrintTarget *target();
    QSizeF scaleSize();
    void takeSettings();
    void applyFont(StdFont *font);
    void applyControlFont();
    short textHeightH() const;

    // Column layout and section measures.
    void OpenWorkTables(const QString &list);
    short SectionHeight(const QList<ClsLabel *> &labels);
    void LayoutColumns();
    void measureAfterPreparation();
    void moveReportFooterToOwnPage();
    bool isFooterPage(short page) const;
    const LayoutField &fieldOfColumn(int column) const;

    // Report-footer totals.
    void ComputeReportFooter(const QString &list);
    double RecordsetFunction(short index, bool *hasValue);

    // Drawing.
    void drawPhysical(short physicalPage);
    void drawDataPage(short page, short piece);
    void finishPage();
    // A physical page of a piece of columns begun: the piece's columns and
    // right edge taken, the report header (first page only) and the page
    // header drawn.
    void beginPiecePage(short page, short piece, int &firstColumn, int &lastColumn);
    void DrawPagePiece(short page, short piece);
    void DrawWrappedPage(short page, short piece);
    void PrintRow(int row, short piece);
    void DrawLabels(const QList<ClsLabel *> &labels, short piece, short page);
    QString pageNumberText(short page, short piece) const;
    void pageRowRange(short page, int &first, int &count) const;
    void pieceCell(double x, double y, const QString &text, float width, int alignment, bool caption);
    void wrappedCell(double x, double y, const QString &text, float width, int alignment, bool caption);

    // Grid source.
    void LayoutGrid(const platform::com::Dispatch &grid);
    void DrawGridPage(short page, short piece, const platform::com::Dispatch &grid);

    void resetMousePointer();
    // Runs an entry point's body: on any error the normal pointer comes
    // back, and a database error reaches the caller as the library's own
    // (same number and description).
    template <class F>
    auto entryPoint(F &&body) -> decltype(body());
    template <class F>
    void withDrawingGroup(F &&draw);

    double m_dblSize = 1.0;
    short m_intMaxPage = 1;
    QPointer<QObject> m_repNew;
    std::shared_ptr<ReportModel> m_model;
    QPointer<QObject> m_objPrint;
    std::shared_ptr<PrintTarget> m_target;

    short m_leftMargin = 0, m_rightMargin = 0, m_topMargin = 0, m_bottomMargin = 0;
    bool m_drawLines = false;
    short m_intLeftEdge = 0;
    short m_intLineHeight = 0;
    short m_pageHeaderHeight = 0;
    short m_intDataPages = 0;
    QString m_tableList;

    // The work tables this object has open, and the list they came from.
    WorkTables m_tables;
    WorkContent m_content;
    QString m_openedList;
    bool m_footerOwnPage = false;

    QVector<LayoutField> m_fields;
    short m_intFieldCount = 0;
    QVector<short> m_intColumnField;
    QVector<short> m_intColumnRight;
    QVector<short> m_intPieceStart;
    short m_intLastColumn = -1;
    short m_intGroupHeadHeight = 0;
    bool m_hasLayout = false;

    short m_intRightEdge = 0;
    short m_intPageRows = 0;
    short m_intGroupHeadTop = 0;
    short m_intGroupHeadRows = 0;

    QVector<short> m_intGroupOrder;
    short m_intHeaderLines = 0;
    short m_intRowsPerPage = 0;

    PageCanvas m_canvas;
    DisplayPage m_lastPage;
    bool m_drawingForJob = false;
};

} // namespace vellium::engine
