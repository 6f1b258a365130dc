#pragma once
// The batch notices' report: one band (section "section1") repeated for
// every record of its data source, one notice a page. Its controls are
// text boxes bound to a field of the record and labels with a caption, each
// placed on a cell of the band's sheet (NoticeReport.vts); a hidden control
// leaves its cell empty. The window shows one page at a time, moves between
// the pages and prints them all as one job, to the printer or to one PDF.

#include "platform/ado.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;

namespace platform {
class Workbook;
}

namespace pelora::feeprint {

class NoticeControl {
public:
    NoticeControl(int row, int column, QString caption = QString())
        : m_row(row), m_column(column), m_caption(std::move(caption)) {}
    QString DataField; // a text box's field; empty for a label
    bool Visible = true;
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    int row() const { return m_row; }
    int column() const { return m_column; }

private:
    int m_row;
    int m_column;
    QString m_caption;
};

class NoticeSection {
public:
    // The control of that name; throws platform::ado::Error when the
    // section has none.
    NoticeControl &Controls(const QString &name);
    QStringList names() const { return m_order; }

private:
    friend class NoticeReport;
    void add(const QString &name, NoticeControl control);
    QHash<QString, NoticeControl> m_controls;
    QStringList m_order;
};

class NoticeReport : public QDialog {
    Q_OBJECT
public:
    explicit NoticeReport(QWidget *parent = nullptr);
    ~NoticeReport() override;

    // The record set whose records are the pages; the caller's.
    void setDataSource(platform::ado::Recordset *source);
    NoticeSection &Sections(const QString &key);
    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }
    // 1 shows the window modally and returns when it closes.
    void Show(int modal);

    int pageCount() const;
    int currentPage() const { return m_page; } // from 1
    void showPage(int page);
    // The texts the page puts into the band's cells, by row and column.
    QString cellText(int row, int column) const;
    // The page's texts, a line for each row that holds any.
    QString pageText() const;
    // Every page as one print job; a failure is shown and nothing is kept.
    void printAll();

    QPushButton *cmdFirst;
    QPushButton *cmdPrevious;
    QPushButton *cmdNext;
    QPushButton *cmdLast;
    QPushButton *cmdPrint;
    QPushButton *cmdClose;
    QLabel *lblPage;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fill(int record);
    void updateButtons();
    QRect surface() const;

    platform::ado::Recordset *m_source = nullptr;
    NoticeSection m_section;
    platform::Workbook *m_sheet;
    int m_page = 0;
};

// Where the band's layout comes from.
QString noticeLayoutPath();

} // namespace pelora::feeprint
