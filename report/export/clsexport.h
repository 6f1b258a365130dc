#pragma once
// ClsExport: writes a prepared report (the rows of the work tables) to a
// file whose kind the typed name's ending chooses: a database table (an
// SQLite file in place of Access), a dBase table, an .xlsx workbook, fixed-
// width text or an HTML page. The Report and Preview controls make one for
// each request, give it the control as RepNew and call Export.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <memory>

namespace platform::ado {
class Connection;
}

namespace vellium {

namespace exporting {
class LineWriter;
}
class SaveDialog;
class ClsLabel;
class CltLabels;

namespace engine {
class ReportModel;
}

class ClsExport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *RepNew READ repNew WRITE setRepNew)

public:
    explicit ClsExport(QObject *parent = nullptr);
    ~ClsExport() override;

    QObject *repNew() const { return m_repNew.data(); }
    void setRepNew(QObject *report) { m_repNew = report; }

    // Prepares the report when nothing is prepared, asks for the file and
    // writes it. ExportFileName names the file afterwards only when it was
    // written.
    Q_INVOKABLE void Export();

    // Fills the table names, the highest column and the connection from a
    // work-table list "rows,page,formula".
    void ReadWorkTableList(const QString &list);

    QString strRowsTable;
    QString strPageTable;
    short intMaxColumn = 0;

    // The writers, on the file that the save dialog chose; each returns
    // whether it wrote the file.
    bool ExportMdb();
    bool ExportDbf();
    bool ExportXls();
    bool ExportTxt();
    bool ExportHtm();

    // The file a writer puts its output into: the chosen path, with ".db"
    // for ".mdb" and ".xlsx" for ".xls".
    static QString databasePath(const QString &chosen);
    static QString workbookPath(const QString &chosen);

private:
    engine::ReportModel &model();
    platform::ado::Connection &work();

    // Text export.
    struct TextLayout {
        QVector<short> width, start;
        short W = 0;
        short tw = 1;
    };
    short DisplayWidth(QStringView text) const;
    QString textCell(const QString &text, short width) const;
    void appendTextCell(QString &line, QStringView text, short width) const;
    void WriteTxtLabels(exporting::LineWriter &out, const TextLayout &layout, bool footer);
    void WriteTxtRows(exporting::LineWriter &out, const TextLayout &layout);
    void WriteTxtPageLabels(exporting::LineWriter &out, const TextLayout &layout, short page, bool footer, bool last);
    void writeTxtBand(exporting::LineWriter &out, const TextLayout &layout, CltLabels *labels, int band, short page, bool last);

    // HTML export.
    struct ColumnMap {
        QVector<short> item, kind, width;
    };
    void WriteHtmCell(const ColumnMap &map);
    static short HtmFontSize(short points);
    void WriteHtmLabels(exporting::LineWriter &out, short middle, bool footer);

    // Spreadsheet export.
    short WriteXlsLabels(void *sheet, short first, bool footer);

    // The database exports' columns and caption row.
    QStringList dataColumns();
    QStringList captionRow(int columns);

    QPointer<QObject> m_repNew;
    std::shared_ptr<engine::ReportModel> m_model;
    SaveDialog *ObjDialog = nullptr;
    platform::ado::Connection *cnWork = nullptr;
    // The HTML export's per-column caption cells and data-cell starts.
    QStringList m_captionCells, m_cellStarts;
    // The file the last writer wrote.
    QString m_written;
};

} // namespace vellium
