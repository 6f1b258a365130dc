#pragma once
// clsGridExport: writes a grid source (the RptGrid data mode) straight to a
// file: its visible columns in display order and all its rows, as tabbed
// text, an HTML table, an .xlsx workbook, a database table (an SQLite file
// where Access is asked for) or a dBase table.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace platform::com {
class Dispatch;
}

namespace vellium {

namespace exporting {
class ReplacingFile;
}

class clsGridExport : public QObject {
    Q_OBJECT
public:
    explicit clsGridExport(QObject *parent = nullptr);

    // Asks for the file and writes the grid; ExportFileName names the file
    // when a writer succeeded.
    Q_INVOKABLE void Export(QObject *grdName);

    // The writers: true when the file was written. A failure leaves the file
    // that was at the path as it was.
    bool GridToTxt(const platform::com::Dispatch &grid, const QString &path);
    bool GridToHtm(const platform::com::Dispatch &grid, const QString &path);
    bool GridToXls(const platform::com::Dispatch &grid, const QString &path);
    bool GridToMdb(const platform::com::Dispatch &grid, const QString &path);
    bool GridToDbf(const platform::com::Dispatch &grid, const QString &path);

    // Column names for the database tables, by column index: Access names
    // get "_n" and dBase names (without "/") "temp" + n for n later
    // columns of the same name.
    static QStringList DbColumnNames(const platform::com::Dispatch &grid);
    static QStringList UniqueColumnNames(const platform::com::Dispatch &grid);
    // The text before the last "/" of a path (or "\"); empty without one.
    static QString FolderOfPath(const QString &path);

private:
    // The columns to export: (display position, column) in position order.
    struct Exported {
        QVector<int> positions;
        QVector<platform::com::Dispatch> columns;
        QVector<int> indexes;
    };
    static Exported exportedColumns(const platform::com::Dispatch &grid);
    // Runs a writer under the hourglass. `write` returns the new file,
    // complete under its temporary name, which then takes its target's
    // place and is the file written; none when it wrote nothing (an
    // overwrite declined, nothing to write). A failure leaves the old file
    // whole and gives false.
    bool runWriter(const std::function<std::unique_ptr<exporting::ReplacingFile>()> &write);
    QString m_written;
};

} // namespace vellium
