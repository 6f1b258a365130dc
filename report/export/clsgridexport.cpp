/*
 * Writes the visible columns and the rows of a grid control to a file whose kind follows from the
 * ending of the name chosen in the save dialog. Export shows the dialog and picks one of the five
 * writers; each writer passes its work as a lambda to runWriter, which commits the ReplacingFile
 * the lambda hands back and notes its target in m_written. The grid is reached through Dispatch by
 * member name. exportedColumns settles which columns go out and in what order, and MemberCall
 * spares the row loops the lookup of a member for every cell.
 */
#include "report/export/clsgridexport.h"

#include "platform/com.h"
#include "report/common/errors.h"
#include "report/common/grpmain.h"
#include "report/controls/outputs.h"
#include "report/export/clsexport.h"
#include "report/export/exportio.h"
#include "report/export/tableform.h"

#include <QFile>
#include <QMetaMethod>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <shapefil.h>
#include <xlsxwriter.h>

namespace vellium {

using namespace exporting;
using platform::com::Dispatch;

namespace {

Dispatch itemOf(const Dispatch &collection, int index) { return Dispatch::from(collection.call(QString(), {index})); }

// Throws a type mismatch where toInt would quietly give 0, so a count or position that is not a
// number ends the export instead of passing for an empty grid.
int intOf(const QVariant &value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok)
        throw VelliumError(platform::com::errTypeMismatch, QStringLiteral("类型不匹配"));
    return n;
}

// A grid member of one argument, found by name once and then called
// straight through the object's meta-object for every row: a large grid
// asks the same member of the same column for every cell. A member the
// meta-object does not list as a method goes through late binding.
class MemberCall {
public:
    MemberCall(const Dispatch &target, const char *name) : m_target(target), m_name(QString::fromLatin1(name))
    {
        QObject *object = target.object();
        if (!object)
            return;
        const QMetaObject *meta = object->metaObject();
        // A meta-object numbers inherited methods before those of the class itself, so walking
        // down from the end finds a member redeclared in a derived class before the one in its
        // base.
        for (int i = meta->methodCount() - 1; i >= 0; --i) {
            const QMetaMethod method = meta->method(i);
            // Overloads with another number of parameters are passed over, and so are void ones,
            // since the callers need a result to work with. The name is matched in any letter
            // case.
            if (method.parameterCount() == 1 && method.returnMetaType().isValid()
                && method.returnMetaType().id() != QMetaType::Void
                && QString::fromLatin1(method.name()).compare(m_name, Qt::CaseInsensitive) == 0) {
                m_method = method;
                m_parameter = method.parameterMetaType(0);
                m_result = method.returnMetaType();
                // This index counts from the root of the class hierarchy, which is what
                // qt_metacall expects; an index relative to the class would call another method.
                m_index = method.methodIndex();
                break;
            }
        }
    }

    QVariant operator()(const QVariant &argument) const
    {
        if (!direct())
            return m_target.call(m_name, {argument});
        // The called method writes its result straight into the memory it is given. A member
        // returning QVariant therefore needs a plain QVariant as its target, while for other types
        // the lines further down build a variant already holding a default value of that type and
        // pass the address of the value inside.
        if (m_result == QMetaType::fromType<QVariant>()) {
            QVariant value;
            invoke(&value, argument);
            return value;
        }
        QVariant value(m_result);
        invoke(value.data(), argument);
        return value;
    }

    // The member's result, which must be a text: a member declared to
    // return one is called straight into it, without a QVariant between.
    QString text(const QVariant &argument) const
    {
        if (direct() && m_result == QMetaType::fromType<QString>()) {
            QString value;
            invoke(&value, argument);
            return value;
        }
        const QVariant value = (*this)(argument);
        // The type must be QString exactly: a number or an invalid variant is refused, not turned
        // into text. The direct path above keeps the same rule, as it is taken only when the
        // declared result is QString.
        if (value.typeId() != QMetaType::QString)
            throw VelliumError(platform::com::errTypeMismatch, QStringLiteral("类型不匹配"));
        return value.toString();
    }

private:
    bool direct() const { return m_method.isValid() && m_target.object(); }

    // Calls the method without the checks that QMetaObject::invokeMethod makes, so both pointers
    // must already point to objects of exactly the declared types. The result pointer is the
    // caller's duty, the argument is matched here. Call it only when direct() is true.
    void invoke(void *result, const QVariant &argument) const
    {
        // Declared outside the branches because argumentPointer may point into it until
        // qt_metacall has returned.
        QVariant converted;
        void *argumentPointer = nullptr;
        if (m_parameter == QMetaType::fromType<QVariant>()) {
            argumentPointer = const_cast<QVariant *>(&argument);
        } else if (argument.metaType() == m_parameter) {
            argumentPointer = const_cast<void *>(argument.constData());
        } else {
            // The argument is const and may be used again for the next column, so a copy is
            // converted. For example, a row number passed as int to a parameter declared qlonglong
            // becomes a qlonglong here.
            converted = argument;
            if (!converted.convert(m_parameter))
                throw VelliumError(platform::com::errTypeMismatch, QStringLiteral("类型不匹配"));
            argumentPointer = converted.data();
        }
        // By Qt's convention slot 0 takes the return value and the arguments follow from slot 1.
        void *argv[] = {result, argumentPointer};
        m_target.object()->qt_metacall(QMetaObject::InvokeMetaMethod, m_index, argv);
    }

    Dispatch m_target;
    QString m_name;
    // These stay invalid, and m_index stays -1, when the constructor finds no match; direct()
    // tests m_method to choose between the two ways of calling.
    QMetaMethod m_method;
    QMetaType m_parameter, m_result;
    int m_index = -1;
};

QString cellText(const MemberCall &cell, const QVariant &bookmark) { return cell.text(bookmark); }

// The exported columns' CellText members.
QVector<MemberCall> cellCalls(const QVector<Dispatch> &columns)
{
    QVector<MemberCall> calls;
    for (const Dispatch &column : columns)
        calls.append(MemberCall(column, "CellText"));
    return calls;
}

// The captions are in collection order and include hidden columns, so entry i belongs to
// Columns(i). Exported::indexes counts the same way.
struct GridShape {
    int count = 0;
    QStringList captions;
};

GridShape captionsOf(const Dispatch &grid)
{
    const Dispatch columns = grid.getObject(QStringLiteral("Columns"));
    GridShape shape;
    shape.count = intOf(columns.get(QStringLiteral("Count")));
    for (int i = 0; i < shape.count; ++i)
        shape.captions << itemOf(columns, i).get(QStringLiteral("Caption")).toString();
    return shape;
}

using NewFile = std::unique_ptr<ReplacingFile>;

} // namespace

clsGridExport::clsGridExport(QObject *parent) : QObject(parent) {}

// Accepts both kinds of slash and cuts at the last of either: "C:\a/b.txt" gives "C:\a". A bare
// file name has no folder and gives an empty string.
QString clsGridExport::FolderOfPath(const QString &path)
{
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.left(slash);
}

namespace {

// Each name, with `infix` and the number of later names like it where
// there are any.
QStringList numberedRepeats(const QStringList &names, const QString &infix)
{
    QStringList out;
    for (int i = 0; i < names.size(); ++i) {
        // Counting only the later equals leaves the last of a set with its bare name. With the
        // infix "_", the names A, B, A, A become A_2, B, A_1, A.
        int later = 0;
        for (int k = i + 1; k < names.size(); ++k)
            if (names.at(k) == names.at(i))
                ++later;
        out << (later ? names.at(i) + infix + QString::number(later) : names.at(i));
    }
    return out;
}

} // namespace

// Names all columns, hidden ones too, so a caller must look them up with Exported::indexes and not
// with the running number of an exported column.
QStringList clsGridExport::DbColumnNames(const Dispatch &grid)
{
    return numberedRepeats(captionsOf(grid).captions, QStringLiteral("_"));
}

QStringList clsGridExport::UniqueColumnNames(const Dispatch &grid)
{
    QStringList bare = captionsOf(grid).captions;
    // The slashes go before the repeats are counted, since removing them can make two names equal:
    // "A/B" and "AB" become "ABtemp1" and "AB".
    for (QString &name : bare)
        name.remove(QLatin1Char('/'));
    return numberedRepeats(bare, QStringLiteral("temp"));
}

// Returns the columns to write in display order, as three lists that run in parallel: the display
// position, the column object and the index in the Columns collection. The positions keep the gaps
// that hidden columns leave, which the workbook writer relies on.
clsGridExport::Exported clsGridExport::exportedColumns(const Dispatch &grid)
{
    const Dispatch columns = grid.getObject(QStringLiteral("Columns"));
    const int count = intOf(columns.get(QStringLiteral("Count")));
    // Turns a display position into a collection index. Three columns with Position 2, 0 and 1
    // give the entries 1, 2, 0; if the column at index 1 is hidden, the result has positions 1, 2
    // and indexes 2, 0.
    QVector<int> map(count + 1, 0);
    QVector<Dispatch> all;
    for (int i = 0; i < count; ++i) {
        const Dispatch column = itemOf(columns, i);
        all << column;
        const int position = intOf(column.get(QStringLiteral("Position")));
        if (position < 0 || position > count)
            throw VelliumError(9, QStringLiteral("下标越界"));
        map[position] = i;
    }
    const Dispatch groups = grid.getObject(QStringLiteral("Groups"));
    const int groupCount = intOf(groups.get(QStringLiteral("Count")));
    Exported out;
    for (int p = 0; p < count; ++p) {
        const Dispatch &column = all.at(map.at(p));
        if (!column.get(QStringLiteral("Visible")).toBool())
            continue;
        // A column that is itself visible is still left out when its group is hidden. Group is
        // asked for only when the grid has groups.
        if (groupCount > 0) {
            const Dispatch group = itemOf(groups, intOf(column.get(QStringLiteral("Group"))));
            if (!group.get(QStringLiteral("Visible")).toBool())
                continue;
        }
        out.positions << p;
        out.columns << column;
        out.indexes << map.at(p);
    }
    return out;
}

// Runs one export from the dialog to the finished file. The exported name is cleared first and set
// only after a writer succeeds, so a caller can tell from an empty name that nothing was written.
void clsGridExport::Export(QObject *grdName)
{
    ExportFileName().clear();
    SaveDialog *dialog = nullptr;
    try {
        BusyPointer busy;
        dialog = &dlgPrinter();
        dialog->CancelError = true;
        // The dialog is an object obtained by reference, not one made here, so the fields this
        // export depends on are set anew before it is shown.
        dialog->Filter.clear();
        dialog->Filter = resString(200) + QStringLiteral("|*.txt|") + resString(201) + QStringLiteral("|*.dbf|");
        dialog->Filter += resString(202) + QStringLiteral("|*.mdb|") + resString(203) + QStringLiteral("|*.xls|");
        dialog->Filter += resString(204) + QStringLiteral("|*.htm|");
        dialog->DialogTitle = resString(2006);
        dialog->Flags = 4;
        normalPointer();
        dialog->ShowSave();
    } catch (...) {
        // An exception while the dialog is set up or shown ends the export quietly, before the
        // grid has been touched.
        normalPointer();
        return;
    }
    try {
        const Dispatch grid(grdName);
        const QString title = dialog->FileTitle.trimmed();
        const QString path = dialog->FileName;
        bool written = false;
        m_written.clear();
        // More than four characters means that something must stand before the ending: a file
        // named just ".txt" is not written. A name with an ending that no branch knows falls
        // through with written still false.
        if (title.size() > 4) {
            const QString ending = title.right(4).toUpper();
            if (ending == QStringLiteral(".MDB"))
                written = GridToMdb(grid, path);
            else if (ending == QStringLiteral(".DBF"))
                written = GridToDbf(grid, path);
            else if (ending == QStringLiteral(".XLS") || title.right(5).toUpper() == QStringLiteral(".XLSX"))
                written = GridToXls(grid, path);
            else if (ending == QStringLiteral(".TXT"))
                written = GridToTxt(grid, path);
            else if (ending == QStringLiteral(".HTM"))
                written = GridToHtm(grid, path);
        }
        // The writer's own record is used, not the chosen path, because the database and workbook
        // writers may change the ending: a chosen "a.mdb" is written as "a.db".
        if (written)
            ExportFileName() = m_written;
    } catch (...) {
        // Unlike a failure in the dialog, one here is passed on to the caller. Errors raised
        // inside a writer's lambda do not get this far, since runWriter turns them into false.
        normalPointer();
        throw;
    }
    normalPointer();
}

// The common frame of the writers. The lambda returns a complete but uncommitted file, or null
// when there is nothing to write or the target may not be replaced. Only a file that comes back is
// committed, so an exception halfway leaves it uncommitted.
bool clsGridExport::runWriter(const std::function<NewFile()> &write)
{
    try {
        BusyPointer busy;
        const NewFile file = write();
        if (!file)
            return false;
        // By now the lambda's local objects are gone, so a writer must have closed its own handle
        // on the temporary file before or on returning.
        file->commit();
        m_written = file->target();
        return true;
    } catch (...) {
        return false;
    }
}

// -------------------------------------------------------------------- text

bool clsGridExport::GridToTxt(const Dispatch &grid, const QString &path)
{
    return runWriter([&]() -> NewFile {
        // Asked before the temporary file is made; a refusal leaves through the null result and
        // runWriter reports false.
        if (!mayReplace(path))
            return nullptr;
        auto out = std::make_unique<ReplacingFile>(path);
        LineWriter file(out->tempPath());
        const QString caption = grid.get(QStringLiteral("Caption")).toString();
        if (!caption.isEmpty())
            file.line(caption.trimmed() + QStringLiteral("\r\n"));
        const Exported cols = exportedColumns(grid);
        // A header without a column cannot be cut to its length.
        if (cols.columns.isEmpty())
            throw VelliumError(5, QStringLiteral("无效的过程调用或参数"));
        QStringList captions;
        for (const Dispatch &column : cols.columns)
            captions << column.get(QStringLiteral("Caption")).toString();
        file.line(captions.join(QLatin1Char('\t')) + QStringLiteral("\r\n"));
        const int rows = intOf(grid.get(QStringLiteral("Rows")));
        // A cell is addressed by a bookmark, not by a row number: AddItemBookmark turns the row
        // number into the value that CellText takes. One bookmark serves all cells of its row.
        const MemberCall bookmarkOf(grid, "AddItemBookmark");
        const QVector<MemberCall> cellOf = cellCalls(cols.columns);
        for (int r = 0; r < rows; ++r) {
            const QVariant bookmark = bookmarkOf(r);
            // Tabbed cells, the line followed by an empty one.
            for (const MemberCall &cell : cellOf) {
                // The first cell is recognised by its address, which works because the loop
                // variable is a reference into cellOf. The tab goes before each cell except the
                // first, so no line ends in one.
                if (&cell != &cellOf.first())
                    file.piece(u"\t");
                file.piece(cellText(cell, bookmark));
            }
            file.endLine();
            file.endLine();
            rowWritten();
        }
        file.finish();
        return out;
    });
}

// -------------------------------------------------------------------- HTML

bool clsGridExport::GridToHtm(const Dispatch &grid, const QString &path)
{
    return runWriter([&]() -> NewFile {
        if (!mayReplace(path))
            return nullptr;
        const Exported cols = exportedColumns(grid);
        auto out = std::make_unique<ReplacingFile>(path);
        LineWriter file(out->tempPath());
        // An item followed by an empty line, as the grid's pages are laid out.
        const auto item = [&](const QString &text) { file.line(text + QStringLiteral("\r\n")); };
        item(QStringLiteral("<html>"));
        item(QStringLiteral("<head><meta charset=\"UTF-8\"></head>"));
        item(QStringLiteral("<body>"));
        const QString caption = grid.get(QStringLiteral("Caption")).toString();
        // Grid texts are escaped, as a "<" or "&" in them would otherwise be read as markup.
        if (!caption.isEmpty())
            item(QStringLiteral("<h1 align=center>") + caption.trimmed().toHtmlEscaped() + QStringLiteral("</h1>"));
        item(QStringLiteral("<table align=center border=1>"));
        item(QStringLiteral("<tr align=center>"));
        for (const Dispatch &column : cols.columns) {
            item(QStringLiteral("<td><b>"));
            // The "&nbsp;" is added outside the escaping, or the reader would see it as text. It
            // also gives a cell with an empty caption some content, so that browsers draw it like
            // the others.
            item(QStringLiteral("&nbsp;") + column.get(QStringLiteral("Caption")).toString().toHtmlEscaped());
            file.line(QStringLiteral("</b></td>"));
        }
        const int rows = intOf(grid.get(QStringLiteral("Rows")));
        const MemberCall bookmarkOf(grid, "AddItemBookmark");
        const QVector<MemberCall> cellOf = cellCalls(cols.columns);
        for (int r = 0; r < rows; ++r) {
            const QVariant bookmark = bookmarkOf(r);
            // The row loop writes the same layout as item(), a text followed by an empty line, but
            // in pieces, so that no joined string is built for each cell.
            file.piece(u"<tr align=center>");
            file.endLine();
            file.endLine();
            for (const MemberCall &cell : cellOf) {
                file.piece(u"<td>");
                file.endLine();
                file.endLine();
                file.piece(u"&nbsp;");
                file.escapedPiece(cellText(cell, bookmark));
                file.endLine();
                file.endLine();
                file.piece(u"</td>");
                file.endLine();
            }
            file.piece(u"</tr>");
            file.endLine();
            file.endLine();
            rowWritten();
        }
        item(QStringLiteral("</table>"));
        item(QStringLiteral("</body>"));
        file.line(QStringLiteral("</html>"));
        file.finish();
        return out;
    });
}

// ---------------------------------------------------------------- workbook

bool clsGridExport::GridToXls(const Dispatch &grid, const QString &chosen)
{
    return runWriter([&]() -> NewFile {
        const QString path = ClsExport::workbookPath(chosen);
        // The question is about the file that will really be replaced, so the ending is changed
        // first.
        if (!mayReplace(path))
            return nullptr;
        auto out = std::make_unique<ReplacingFile>(path, QStringLiteral(".xlsx"));
        lxw_workbook_options options{};
        // In this mode libxlsxwriter keeps only the current row in memory and writes it out when a
        // later one begins. Cells must therefore be written row by row from the top: the title,
        // the captions, then the data.
        options.constant_memory = LXW_TRUE;
        // Closed on every way out; only the close on success says whether
        // the workbook was written.
        std::unique_ptr<lxw_workbook, lxw_error (*)(lxw_workbook *)> book(
            workbook_new_opt(QFile::encodeName(out->tempPath()).constData(), &options), workbook_close);
        if (!book)
            raiseFileError(path);
        lxw_doc_properties properties{};
        // The properties structure holds a plain char pointer, to which C++ does not let a string
        // literal convert, hence the local array.
        char title[] = "Grid Save As Excel";
        properties.title = title;
        workbook_set_properties(book.get(), &properties);
        lxw_worksheet *sheet = workbook_add_worksheet(book.get(), nullptr);
        if (!sheet)
            raiseFileError(path);
        // Takes row and column counted from 1, while the library counts from 0. A refused cell,
        // such as one beyond the sheet's last row, raises an error and so fails the whole export
        // instead of leaving a gap.
        const auto cell = [&](int row, int column, const QString &text) {
            const QByteArray utf8 = text.toUtf8();
            const lxw_error error = worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                                           utf8.constData(), nullptr);
            if (error != LXW_NO_ERROR)
                raiseFileError(path, QString::fromUtf8(lxw_strerror(error)));
        };
        // The row of the column captions: 1 without a title, 2 with one. Data row r goes to header
        // + 1 + r, so under a title the first data row is sheet row 3.
        int header = 1;
        const QString caption = grid.get(QStringLiteral("Caption")).toString();
        if (!caption.isEmpty()) {
            cell(1, 1, caption);
            header = 2;
        }
        const Exported cols = exportedColumns(grid);
        // The sheet column comes from the display position, not from k, so a hidden column leaves
        // an empty one behind. Positions 1 and 2 fill sheet columns 2 and 3.
        for (int k = 0; k < cols.columns.size(); ++k)
            cell(header, cols.positions.at(k) + 1, cols.columns.at(k).get(QStringLiteral("Caption")).toString());
        const int rows = intOf(grid.get(QStringLiteral("Rows")));
        const MemberCall bookmarkOf(grid, "AddItemBookmark");
        const QVector<MemberCall> cellOf = cellCalls(cols.columns);
        for (int r = 0; r < rows; ++r) {
            const QVariant bookmark = bookmarkOf(r);
            for (int k = 0; k < cols.columns.size(); ++k)
                cell(header + 1 + r, cols.positions.at(k) + 1, cellText(cellOf.at(k), bookmark));
            rowWritten();
        }
        // workbook_close frees the workbook even when it reports an error, so the pointer is
        // released first to keep the deleter from closing it a second time.
        const lxw_error error = workbook_close(book.release());
        if (error != LXW_NO_ERROR)
            raiseFileError(path, QString::fromUtf8(lxw_strerror(error)));
        return out;
    });
}

// ---------------------------------------------------------------- database

bool clsGridExport::GridToMdb(const Dispatch &grid, const QString &chosen)
{
    // Qt keeps connections in one table under their names, so a fresh name for each export avoids
    // replacing one in use. It is made outside the lambda because the cleanup after it needs the
    // name as well.
    const QString connection = QStringLiteral("vellium-grid-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool ok = runWriter([&]() -> NewFile {
        const QString path = ClsExport::databasePath(chosen);
        const GridShape shape = captionsOf(grid);
        if (shape.count == 0)
            return nullptr;
        refuseOpenDatabase(path);
        if (!mayReplace(path))
            return nullptr;
        const QStringList names = DbColumnNames(grid);
        const Exported cols = exportedColumns(grid);
        auto out = std::make_unique<ReplacingFile>(path, QStringLiteral(".db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(out->tempPath());
            if (!db.open())
                raiseFileError(path, db.lastError().text());
            QString table = grid.get(QStringLiteral("Caption")).toString().trimmed();
            if (table.isEmpty())
                table = QStringLiteral("GridToAccess");
            QString definition, places;
            // Builds the column definitions and one row's placeholders together, so both have the
            // same number of entries; two columns give "?,?". The names cover all columns, hence
            // the lookup through indexes.
            for (int k = 0; k < cols.indexes.size(); ++k) {
                const QString comma = definition.isEmpty() ? QString() : QStringLiteral(",");
                definition += comma + quotedName(names.at(cols.indexes.at(k))) + QStringLiteral(" TEXT");
                places += comma + QLatin1Char('?');
            }
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("CREATE TABLE ") + quotedName(table) + QStringLiteral(" (") + definition
                        + QStringLiteral(")")))
                raiseFileError(path, q.lastError().text());
            // One transaction spans all rows; without it SQLite would commit after each statement,
            // which is far slower.
            db.transaction();
            // Rows go in several to a statement: one statement for a full
            // batch, prepared once, and one for the part batch at the end.
            const int n = int(cols.columns.size());
            // SQLite limits the placeholders in one statement, so a batch stays within 900 of them
            // but holds at least one row and at most 64. With 5 columns it is 64 rows, with 20 it
            // is 45. The division is by at least 1, because the table creation above fails when no
            // column is exported.
            const int batch = qBound(1, 900 / n, 64);
            const auto insertOf = [&](QSqlQuery &statement, int rowsInIt) {
                QStringList groups;
                for (int i = 0; i < rowsInIt; ++i)
                    groups << QLatin1Char('(') + places + QLatin1Char(')');
                if (!statement.prepare(QStringLiteral("INSERT INTO ") + quotedName(table) + QStringLiteral(" VALUES ")
                                       + groups.join(QLatin1Char(','))))
                    raiseFileError(path, statement.lastError().text());
            };
            insertOf(q, batch);
            const int rows = intOf(grid.get(QStringLiteral("Rows")));
            const MemberCall bookmarkOf(grid, "AddItemBookmark");
            const QVector<MemberCall> cellOf = cellCalls(cols.columns);
            QVariantList pending;
            // The pending values lie row after row, the same order as the placeholders: column k
            // of the batch's row i is at i * n + k. Clearing the list starts the next batch.
            const auto write = [&](QSqlQuery &statement) {
                for (int i = 0; i < pending.size(); ++i)
                    statement.bindValue(i, pending.at(i));
                if (!statement.exec())
                    raiseFileError(path, statement.lastError().text());
                pending.clear();
            };
            for (int r = 0; r < rows; ++r) {
                const QVariant bookmark = bookmarkOf(r);
                for (int k = 0; k < n; ++k) {
                    const QString v = cellText(cellOf.at(k), bookmark);
                    // An empty cell is stored as one space; a null QString would be bound as NULL.
                    pending << (v.isEmpty() ? QStringLiteral(" ") : v);
                }
                // The list grows by exactly n for each row, so it meets this size exactly and an
                // equality test is enough.
                if (pending.size() == batch * n)
                    write(q);
                rowWritten();
            }
            // The rows left over need a statement of their own length. With 20 columns and 100
            // rows, two batches of 45 are written and 200 values remain, which makes 10 rows.
            if (!pending.isEmpty()) {
                QSqlQuery rest(db);
                insertOf(rest, int(pending.size()) / n);
                write(rest);
            }
            if (!db.commit())
                raiseFileError(path, db.lastError().text());
            // The statement is finished before the connection closes, as an open one can keep
            // SQLite from letting go of the file.
            q.finish();
            db.close();
        }
        // Must come after the inner block: Qt requires that no QSqlDatabase or QSqlQuery using the
        // connection is alive when it is removed.
        QSqlDatabase::removeDatabase(connection);
        return out;
    });
    // Reached with the connection still registered only when an exception left the lambda early.
    // The false keeps Qt from opening it again just to close it.
    if (QSqlDatabase::contains(connection)) {
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
    return ok;
}

bool clsGridExport::GridToDbf(const Dispatch &grid, const QString &path)
{
    return runWriter([&]() -> NewFile {
        const GridShape shape = captionsOf(grid);
        if (shape.count == 0)
            return nullptr;
        if (!mayReplace(path))
            return nullptr;
        const QStringList names = UniqueColumnNames(grid);
        const Exported cols = exportedColumns(grid);
        if (cols.columns.isEmpty())
            return nullptr; // a table needs a column
        // The cells first, so that each field is as wide as its longest
        // text in GBK bytes.
        const int rows = intOf(grid.get(QStringLiteral("Rows")));
        const int n = int(cols.columns.size());
        // A dBase field's width is fixed when the field is added, before the rows are written, so
        // all cells are read and held in memory first. They lie row after row, with cell k of row
        // r at r * n + k.
        QVector<QByteArray> cells;
        cells.reserve(qsizetype(rows) * n);
        // Starting from 1 gives a field a valid width even when the grid has no rows.
        QVector<int> widths(n, 1);
        const MemberCall bookmarkOf(grid, "AddItemBookmark");
        const QVector<MemberCall> cellOf = cellCalls(cols.columns);
        for (int r = 0; r < rows; ++r) {
            const QVariant bookmark = bookmarkOf(r);
            for (int k = 0; k < n; ++k) {
                QString v = cellText(cellOf.at(k), bookmark);
                if (v.isEmpty())
                    v = QStringLiteral(" ");
                // The cut is made on the encoded bytes because the field width counts bytes, and
                // 254 is the most a dBase character field holds.
                QByteArray bytes = gbkPrefix(v, 254);
                widths[k] = qMax(widths.at(k), int(bytes.size()));
                cells << bytes;
            }
        }
        auto out = std::make_unique<ReplacingFile>(path, QStringLiteral(".dbf"));
        // Closed on every way out; the close writes the table's header.
        std::unique_ptr<DBFInfo, void (*)(DBFHandle)> dbf(
            DBFCreateEx(QFile::encodeName(out->tempPath()).constData(), "LDID/122"), DBFClose);
        if (!dbf)
            raiseFileError(path);
        for (int k = 0; k < n; ++k) {
            // A name that is too long is not shortened but fails the export: a caption of six
            // Chinese characters takes twelve bytes in GBK.
            const QByteArray name = toGbk(names.at(cols.indexes.at(k)));
            // dBase field names hold at most ten bytes.
            if (name.isEmpty() || name.size() > 10)
                raiseFileError(path, names.at(cols.indexes.at(k)));
            if (DBFAddField(dbf.get(), name.constData(), FTString, widths.at(k), 0) < 0)
                raiseFileError(path, names.at(cols.indexes.at(k)));
        }
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < n; ++k)
                DBFWriteStringAttribute(dbf.get(), r, k, cells.at(qsizetype(r) * n + k).constData());
            rowWritten();
        }
        // Closes the table before the file is handed back, since runWriter commits it at once and
        // the header must be in it by then.
        dbf.reset();
        return out;
    });
}

namespace {
// Constructed while the program loads, this object hands over the function that makes a new
// clsGridExport, so no code here needs to call it by name.
const InstallAtLoad installed(OutputClass::ClsGridExport, [] { return new clsGridExport; });
} // namespace

} // namespace vellium
