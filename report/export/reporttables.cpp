// The report export's table-shaped writers: the workbook, the dBase table
// and the database table (an SQLite file where the report asks for Access).

#include "report/export/clsexport.h"

#include "platform/ado.h"
#include "report/common/errors.h"
#include "report/common/grpmain.h"
#include "report/engine/reportmodel.h"
#include "report/export/exportio.h"
#include "report/export/tableform.h"
#include "report/model/bands.h"
#include "report/model/collections.h"
#include "report/model/items.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <shapefil.h>
#include <xlsxwriter.h>

namespace vellium {

using namespace exporting;

namespace {

bool visible(const ClsField *f) { return f->selected() && f->width() > 0; }
bool visible(const ClsFormula *f) { return f->selected() && f->width() > 0; }

QSqlQuery forwardQuery(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw platform::ado::Error(q.lastError().text());
    return q;
}

void exec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        throw platform::ado::Error(q.lastError().text());
}

// Opens an SQLite file on a connection of its own; closes and removes the
// connection when it ends.
class FileDatabase {
public:
    explicit FileDatabase(const QString &path)
        : m_name(QStringLiteral("vellium-export-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            throw platform::ado::Error(db.lastError().text());
    }
    ~FileDatabase()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

constexpr int DbfTextWidth = 100;

} // namespace

// The data columns of the rows table: every column but the last two
// (repseq and repmark).
QStringList ClsExport::dataColumns()
{
    const QSqlRecord record = work().database().record(strRowsTable);
    if (record.isEmpty())
        throw platform::ado::Error(QStringLiteral("找不到工作表 ") + strRowsTable);
    QStringList names;
    for (int i = 0; i < record.count() - 2; ++i)
        names << record.fieldName(i);
    return names;
}

// One blank in every cell, then the captions of the visible fields and
// formulas in their columns.
QStringList ClsExport::captionRow(int columns)
{
    QStringList row(columns, QStringLiteral(" "));
    ClsDetail *detail = model().detail();
    for (int i = 0; i < detail->fields()->count(); ++i) {
        const ClsField *f = detail->fields()->at(i);
        if (visible(f) && f->column() < columns)
            row[f->column()] = f->fieldCaption();
    }
    for (int i = 0; i < detail->formulas()->count(); ++i) {
        const ClsFormula *f = detail->formulas()->at(i);
        if (visible(f) && f->column() < columns)
            row[f->column()] = f->formulaCaption();
    }
    return row;
}

// --------------------------------------------------------------- workbook

namespace {

void writeCell(lxw_worksheet *sheet, int row, int column, const QString &text, const QString &path)
{
    if (row < 1 || column < 1)
        return;
    const QByteArray utf8 = text.toUtf8();
    const lxw_error error = worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                                   utf8.constData(), nullptr);
    if (error != LXW_NO_ERROR && error != LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        raiseFileError(path, QString::fromUtf8(lxw_strerror(error)));
}

// Closes a workbook that no save reached, so that nothing is left open.
struct WorkbookGuard {
    lxw_workbook *book = nullptr;
    ~WorkbookGuard()
    {
        if (book)
            workbook_close(book);
    }
};

} // namespace

short ClsExport::WriteXlsLabels(void *sheetPtr, short first, bool footer)
{
    auto *sheet = static_cast<lxw_worksheet *>(sheetPtr);
    engine::ReportModel &rep = model();
    CltLabels *labels = footer ? rep.reportFooter()->labels() : rep.reportHeader()->labels();
    short L = -1;
    for (int i = 0; i < labels->count(); ++i)
        L = qMax(L, labels->at(i)->lineLevel());
    const short M = intMaxColumn;
    const QString path = m_written;
    for (int r = first; r <= first + L; ++r) {
        for (int i = 0; i < labels->count(); ++i) {
            const ClsLabel *label = labels->at(i);
            if (label->lineLevel() != r - first || !(label->width() > 0))
                continue;
            int column = 0;
            switch (label->site()) {
            case SiteType::Rptcenter: column = M / 2 + 1; break;
            case SiteType::RptLeft: column = 1; break;
            case SiteType::RptRight: column = M + 1; break;
            default: column = label->column() + 1; break;
            }
            writeCell(sheet, checked16(r), column, label->caption(), path);
        }
    }
    return checked16(qint64(first) + L + 1);
}

bool ClsExport::ExportXls()
{
    BusyPointer busy;
    const QString path = workbookPath(ObjDialog->FileName);
    if (!mayReplace(path))
        return false;
    ReplacingFile file(path, QStringLiteral(".xlsx"));
    m_written = path; // named in the writer's errors
    // Rows go out one after the other, so that a large report does not
    // stay in memory whole.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    WorkbookGuard guard;
    guard.book = workbook_new_opt(QFile::encodeName(file.tempPath()).constData(), &options);
    if (!guard.book)
        raiseFileError(path);
    lxw_worksheet *sheet = workbook_add_worksheet(guard.book, nullptr);
    if (!sheet)
        raiseFileError(path);

    QSqlQuery rows = forwardQuery(work().database(), QStringLiteral("select * from ") + strRowsTable
                                                         + QStringLiteral(" order by repseq"));
    const int cells = rows.record().count() - 2;
    const short R = WriteXlsLabels(sheet, 1, false);
    ClsDetail *detail = model().detail();
    // Several items in one column: the last one written stands.
    QMap<int, QString> captions;
    for (int i = 0; i < detail->fields()->count(); ++i) {
        const ClsField *f = detail->fields()->at(i);
        if (visible(f))
            captions[f->column() + 1] = f->fieldCaption();
    }
    for (int i = 0; i < detail->formulas()->count(); ++i) {
        const ClsFormula *f = detail->formulas()->at(i);
        if (visible(f))
            captions[f->column() + 1] = f->formulaCaption();
    }
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        writeCell(sheet, R, it.key(), it.value(), path);

    short r = checked16(qint64(R) + 1);
    const QString mark(1, QChar(127));
    while (rows.next()) {
        for (int k = 0; k < cells; ++k)
            writeCell(sheet, r, k + 1, mark + rows.value(k).toString(), path);
        rowWritten();
        increment(r);
    }
    WriteXlsLabels(sheet, r, true);

    lxw_workbook *book = guard.book;
    guard.book = nullptr;
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        raiseFileError(path, QString::fromUtf8(lxw_strerror(error)));
    file.commit();
    cnWork = nullptr;
    return true;
}

// ------------------------------------------------------------------- dBase

bool ClsExport::ExportDbf()
{
    BusyPointer busy;
    const QString path = ObjDialog->FileName;
    if (!mayReplace(path))
        return false;
    const QStringList columns = dataColumns();
    // The table takes its name from the file; it is written under a
    // temporary name that also ends in .dbf, since the library adds the
    // ending to what it is given.
    ReplacingFile file(path, QStringLiteral(".dbf"));
    // Code page 936 marked in the header (language driver 0x7A).
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(file.tempPath()).constData(), "LDID/122");
    if (!dbf)
        raiseFileError(path);
    struct Closer {
        DBFHandle &h;
        ~Closer()
        {
            if (h)
                DBFClose(h);
        }
    } closer{dbf};
    for (const QString &name : columns)
        if (DBFAddField(dbf, name.toLatin1().constData(), FTString, DbfTextWidth, 0) < 0)
            raiseFileError(path, name);

    int record = 0;
    const auto writeRow = [&](const auto &cell) {
        for (int i = 0; i < columns.size(); ++i) {
            // Cut at the field's width in GBK bytes, never inside a character.
            const QByteArray bytes = gbkPrefix(cell(i), DbfTextWidth);
            if (!DBFWriteStringAttribute(dbf, record, i, bytes.constData()) && bytes.size() > DbfTextWidth)
                raiseFileError(path);
        }
        ++record;
    };
    const QStringList captions = captionRow(int(columns.size()));
    writeRow([&](int i) { return captions.at(i); });

    QString select;
    for (const QString &name : columns)
        select += (select.isEmpty() ? QString() : QStringLiteral(",")) + strRowsTable + QLatin1Char('.') + name;
    QSqlQuery rows = forwardQuery(work().database(), QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ")
                                                         + strRowsTable + QStringLiteral(" order by repseq"));
    while (rows.next()) {
        writeRow([&](int i) { return rows.value(i).toString(); });
        rowWritten();
    }
    DBFClose(dbf);
    dbf = nullptr;
    if (QFileInfo(file.tempPath()).size() == 0)
        raiseFileError(path);
    file.commit();
    cnWork = nullptr;
    m_written = path;
    return true;
}

// ----------------------------------------------------------------- database

namespace {

// A statement on the database file at path failed: a lock another program
// holds past the driver's wait is a file that cannot be written now, told
// as such; anything else passes on in the driver's words.
[[noreturn]] void raiseFor(const QString &path, const QSqlError &error)
{
    if (isLockWait(error))
        raiseDatabaseFileError(path, error);
    throw platform::ado::Error(error.text());
}

// True when the database file holds a table, view or index of that name.
// SQLite takes names that differ only in the letter case of A to Z for one
// name; its NOCASE collation compares them the same way.
bool holdsName(const QString &path, const QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view','index') "
                                  "AND name = ? COLLATE NOCASE")))
        raiseFor(path, q.lastError());
    q.addBindValue(name);
    if (!q.exec())
        raiseFor(path, q.lastError());
    return q.next();
}

// A new, empty database file at path, unless a file came there meanwhile.
void createDatabase(const QString &path)
{
    ReplacingFile file(path, QStringLiteral(".db"));
    {
        FileDatabase db(file.tempPath());
        QSqlQuery q(db.db());
        // The work database's text encoding, so that a report's rows can be
        // copied into the new file inside the database engine.
        exec(q, QStringLiteral("PRAGMA encoding='UTF-16le'"));
        // Gives the file its header, so that any reader takes it for a
        // database.
        exec(q, QStringLiteral("CREATE TABLE vellium_new(x)"));
        exec(q, QStringLiteral("DROP TABLE vellium_new"));
    }
    file.commitNew();
}

} // namespace

bool ClsExport::ExportMdb()
{
    BusyPointer busy;
    const QString path = databasePath(ObjDialog->FileName);
    refuseOpenDatabase(path);
    QString name;
    for (;;) {
        if (!QFileInfo::exists(path))
            createDatabase(path);
        normalPointer();
        Table_Form::ask();
        BusyPointer again;
        name = InputTableName();
        if (name.isEmpty())
            return false;
        bool taken = false;
        {
            FileDatabase file(path);
            taken = holdsName(path, file.db(), name);
        }
        if (!taken)
            break;
        normalPointer();
        ShowResMessage(2004, 0);
    }

    const QStringList columns = dataColumns();
    QString definition, select, places;
    for (const QString &column : columns) {
        const QString comma = definition.isEmpty() ? QString() : QStringLiteral(",");
        definition += comma + column + QStringLiteral(" VARCHAR (100)");
        select += comma + strRowsTable + QLatin1Char('.') + column;
        places += comma + QLatin1Char('?');
    }

    // The table goes into the file itself, in one transaction: whoever else
    // has the file open keeps it and what they wrote to it, and a failure
    // leaves the file as it was.
    FileDatabase target(path);
    QSqlDatabase db = target.db();
    QSqlQuery q(db);
    // The rows are copied inside the database engine when the file's text
    // encoding allows the work database beside it; row by row otherwise.
    const auto encodingOf = [&](const QString &schema) {
        QSqlQuery e(db);
        e.setForwardOnly(true);
        return e.exec(QStringLiteral("PRAGMA ") + schema + QStringLiteral(".encoding")) && e.next()
            ? e.value(0).toString()
            : QString();
    };
    bool attached = false;
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS vellium_work"));
    q.addBindValue(workDatabasePath());
    if (q.exec()) {
        attached = encodingOf(QStringLiteral("main")) == encodingOf(QStringLiteral("vellium_work"));
        if (!attached)
            QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE vellium_work"));
    }
    const auto detach = [&] {
        q.finish();
        if (attached)
            QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE vellium_work"));
    };
    const QString table = quotedName(name);
    // The write lock from the start, so that no other writer comes between
    // the table and its rows. A file another desk keeps locked past the
    // driver's wait is a file that cannot be written now; so is a file
    // whose readers keep the commit waiting.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        raiseDatabaseFileError(path, q.lastError());
    try {
        if (!q.exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + definition + QStringLiteral(")")))
            raiseFor(path, q.lastError());
        if (!q.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (") + places
                       + QStringLiteral(")")))
            raiseFor(path, q.lastError());
        const QStringList captions = captionRow(int(columns.size()));
        for (int i = 0; i < captions.size(); ++i)
            q.bindValue(i, captions.at(i));
        if (!q.exec())
            raiseFor(path, q.lastError());
        if (attached) {
            if (!q.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT ") + select
                        + QStringLiteral(" FROM vellium_work.") + strRowsTable + QStringLiteral(" ORDER BY repseq")))
                raiseFor(path, q.lastError());
            rowWritten();
        } else {
            QSqlQuery rows = forwardQuery(work().database(), QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ")
                                                                 + strRowsTable + QStringLiteral(" ORDER BY repseq"));
            while (rows.next()) {
                for (int i = 0; i < columns.size(); ++i)
                    q.bindValue(i, rows.value(i).toString());
                if (!q.exec())
                    raiseFor(path, q.lastError());
                rowWritten();
            }
        }
        if (!q.exec(QStringLiteral("COMMIT")))
            raiseDatabaseFileError(path, q.lastError());
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        detach();
        throw;
    }
    detach();
    cnWork = nullptr;
    m_written = path;
    return true;
}

} // namespace vellium
