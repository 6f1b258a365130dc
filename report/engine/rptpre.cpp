/*
 * Turns a report model and its rows into numbered print lines and page entries in work tables.
 * PageFirst drives it all: it checks the model, sets up groups and totals, works out how many
 * lines a page holds, opens the rows (the caller's record set or a query built from the model) and
 * reads them once, forwards. For each record it closes and reopens the groups that changed, writes
 * the detail line and only then adds to the totals, since these read the formula values that line
 * left in m_formulaRow. The group with the highest index is the outermost one throughout.
 */
#include "report/engine/rptpre.h"

#include "platform/ado.h"
#include "report/common/errors.h"
#include "report/common/grpmain.h"
#include "report/engine/checked.h"
#include "report/engine/format.h"
#include "report/engine/modelaccess.h"
#include "report/model/source.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ado = platform::ado;

namespace vellium::engine {

namespace {

// Mode 0 takes its rows from the record set in dbConnect; the code below treats the other modes as
// queries built from dataSource.
constexpr int DataModeRecordset = 0;

// Tells formulas that run as script for each record from those the database computes as a column.
// sourceStatement() and readModelLists() must share this test: if they disagreed, the positions by
// which writeDetail() reads the computed columns would shift.
bool isScriptFormula(const QString &expression)
{
    // Exact and case-sensitive, as formulas have always been told apart.
    return expression.contains(QLatin1String("then")) || expression.contains(QLatin1String("endif"));
}

// Decides isText() for a record set, and through it whether lookup() gives a script an empty text
// or an empty value for a Null.
bool isCharacterType(int type)
{
    switch (type) {
    case ado::adChar: case 130: case ado::adVarChar: case ado::adLongVarChar: case ado::adVarWChar:
    case ado::adLongVarWChar:
        return true;
    default:
        return false;
    }
}

// The text a value leaves in a cell: Null as the empty text.
QString cellText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return variantText(value, false);
}

// Runs `step` on every running total of a list. An empty list is left
// alone: walking it for writing would give it storage of its own on every
// record.
template <class Step>
void eachSlot(QVector<FunSlot> &list, Step step)
{
    if (list.isEmpty())
        return;
    for (FunSlot &s : list)
        step(s);
}

// A pattern is applied when it has more than blanks.
bool hasPattern(const QString &pattern) { return !trimBlanks(pattern).isEmpty(); }

// Formats with a pattern; the empty pattern leaves the text as it is.
QString formatText(const QString &text, const QString &pattern)
{
    // A pattern of blanks alone does reach formatValue() here, unlike at the places that ask
    // hasPattern() first.
    if (pattern.isEmpty())
        return text;
    return formatValue(QVariant(text), pattern);
}

QString message(int id) { return resString(id); }

[[noreturn]] void modelError(int number, const QString &description)
{
    throw VelliumError(number, description);
}

QString num(int i) { return QString::number(i); }

// The value of a total as the page footer shows it: the system's
// conversion of a double, after rounding for whole-number totals.
QString pageFunctionText(double value, DataType type)
{
    // Whole-number totals are rounded before they become text, so an average of 7 over 2 records
    // does not show as 3.5.
    if (type == DataType::sqlinteger)
        return QString::number(roundI32(value));
    return variantText(QVariant(value), false);
}

// The same as the group footer shows it: the fixed conversion.
QString groupFunctionText(double value, DataType type)
{
    if (type == DataType::sqlinteger)
        return fixedNumberText(double(roundI32(value)));
    return fixedNumberText(value);
}

template <class T>
void raiseLevel(short &level, const T *item)
{
    if (item->lineLevel() > level)
        level = item->lineLevel();
}

} // namespace

QString fixedNumberText(double value)
{
    QString text = variantText(QVariant(value), false);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return value >= 0 ? QLatin1Char(' ') + text : text;
}

// True for number types, Booleans and texts that read as one number from end to end; Nulls and
// dates are refused. writeDetail() shows a blank for a refused value in a numeric column, and
// lookup() uses the test to tell a column position from a column name.
bool isNumericValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Bool: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    case QMetaType::QString: {
        // Accepts " -12.5 ", "12.", ".5" and "1D3", but not "1,234" or "12a": the pattern is
        // anchored at both ends and knows no thousands separator.
        static const QRegularExpression number(
            QStringLiteral("^\\s*[+-]?\\s*(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?\\s*$"));
        return number.match(value.toString()).hasMatch();
    }
    default:
        return false;
    }
}

// The rows a preparation reads, once and forwards.
class ReportPreparation::Source {
public:
    // A source is ready once constructed: callers test isEOF() first and call moveNext() after a
    // row, not before the first one.
    virtual ~Source() = default;
    virtual bool isEOF() const = 0;
    virtual void moveNext() = 0;
    virtual int fieldCount() const = 0;
    // -1 when there is no such column (names compare without case).
    virtual int fieldIndex(const QString &name) const = 0;
    virtual bool isText(int column) const = 0;
    virtual QVariant value(int column) const = 0;
};

// The caller's record set, from the record at which the caller left it to
// its last, in its own order. The rows are read in place (BoundRows): the
// cursor is never moved, so the set is where the caller had it when the
// preparation ends, however it ends, and a second print or preview from it
// reads the same rows. Before the first record (BOF) there is no current
// record: the first value read gives the set's own error.
class ReportPreparation::RecordsetSource : public ReportPreparation::Source {
public:
    explicit RecordsetSource(ado::Recordset *rs) : m_rs(rs), m_rows(*rs), m_row(m_rows.first()) {}
    bool isEOF() const override { return m_row >= m_rows.end(); }
    void moveNext() override { ++m_row; }
    int fieldCount() const override { return m_rs->fieldCount(); }
    int fieldIndex(const QString &name) const override { return m_rs->fieldIndex(name); }
    bool isText(int column) const override { return isCharacterType(m_rs->fieldInfo(column).type); }
    QVariant value(int column) const override { return m_rows.value(m_row, column); }

private:
    // m_row is initialised from m_rows, and m_rows from the record set, so m_rows must stay
    // declared before m_row.
    ado::Recordset *m_rs;
    BoundRows m_rows;
    int m_row;
};

// The source query's rows, read as the database delivers them.
class ReportPreparation::QuerySource : public ReportPreparation::Source {
public:
    // Runs the statement and steps to the first row at once, so a refused statement or a failing
    // first read throws from the constructor.
    QuerySource(ado::Connection &cn, const QString &statement) : m_query(cn.database())
    {
        cn.requireOpen();
        // Has to be set before exec(). It spares the driver from keeping rows already read, and
        // fits because a Source offers no way back.
        m_query.setForwardOnly(true);
        if (!m_query.exec(statement))
            fail();
        const QSqlRecord record = m_query.record();
        for (int i = 0; i < record.count(); ++i) {
            const QString key = record.fieldName(i).toLower();
            // Of two columns with the same name the first wins. sourceStatement() puts the formula
            // columns ahead of the source's own, so a formula named like a table column is the one
            // a lookup by name finds.
            if (!m_index.contains(key))
                m_index.insert(key, i);
            m_text.append(record.field(i).metaType().id() == QMetaType::QString);
        }
        m_count = record.count();
        moveNext();
    }
    bool isEOF() const override { return m_eof; }
    void moveNext() override
    {
        m_eof = !m_query.next();
        // next() gives false both at the end and on a failed read. Without this check a broken
        // read would pass for the end of the rows and the report would just stop short.
        if (m_eof && m_query.lastError().isValid())
            fail();
    }
    int fieldCount() const override { return m_count; }
    int fieldIndex(const QString &name) const override { return m_index.value(name.toLower(), -1); }
    bool isText(int column) const override { return m_text.value(column); }
    QVariant value(int column) const override
    {
        if (m_eof)
            throw VelliumError(ado::adErrNoCurrentRecord, QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除，所需的操作要求一个当前的记录。"));
        return m_query.value(column);
    }

private:
    [[noreturn]] void fail() const
    {
        const QSqlError error = m_query.lastError();
        QString text = error.databaseText().trimmed();
        // Falls back from the database's text to the full error text and then to a fixed sentence,
        // so the error carries some description in each case.
        if (text.isEmpty())
            text = error.text().trimmed();
        throw VelliumError(ado::adErrGeneric, text.isEmpty() ? QStringLiteral("数据库操作失败") : text);
    }
    QSqlQuery m_query;
    QHash<QString, int> m_index;
    QList<bool> m_text;
    int m_count = 0;
    bool m_eof = true;
};

// m_lookup captures this object's address, so the object must stay where it was built: a copied
// function would still read from the original.
ReportPreparation::ReportPreparation(ReportModel *rep)
    : m_rep(rep), m_lookup([this](const QString &reference) { return lookup(reference); })
{
}

ReportPreparation::~ReportPreparation() = default;

// ------------------------------------------------------------- validation

short ReportPreparation::MaxColumn(ReportModel *rep)
{
    // Finds the highest column among the visible detail fields and formulas, which gives each line
    // its m_maxCol + 1 cells. It stays 0 when nothing is visible, and a line then still has one
    // cell.
    short m = 0;
    for (ClsField *f : detailOf(rep)->fields()->items())
        if (f->selected() && f->width() > 0 && f->column() > m)
            m = f->column();
    for (ClsFormula *f : detailOf(rep)->formulas()->items())
        if (f->selected() && f->width() > 0 && f->column() > m)
            m = f->column();
    return m;
}

// Throws at the first fault found, and its messages count groups and items from 0. Columns beyond
// intMaxCol are refused because a line has no cell for them. Only upper bounds are tested: a
// negative column or index is refused later, by setCell() or by the functions that read a total's
// value.
void ReportPreparation::CheckModel(ReportModel *rep, short intMaxCol)
{
    const QVariant connect = rep->dbConnect();
    // Record set mode needs an object in dbConnect, the other modes a source text. Whether
    // dbConnect holds a usable connection for a query is settled in openSource().
    if (int(rep->dataMode()) == DataModeRecordset ? !holdsObject(connect)
                                                  : trimBlanks(rep->dataSource()).isEmpty())
        modelError(536, message(2010));

    ClsDetail *detail = detailOf(rep);
    const QList<ClsField *> fields = detail->fields()->items();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i)->fieldName().isEmpty())
            modelError(522, message(2011) + num(i) + message(2012));
    const int fieldCount = int(fields.size());
    const int formulaCount = detail->formulas()->count();

    const QList<ClsGroup *> groups = groupsOf(rep)->items();
    for (int g = 0; g < groups.size(); ++g) {
        ClsGroup *group = groups.at(g);
        if (group->groupField().isEmpty())
            modelError(523, message(2013) + num(g) + message(2012));
        ClsGrpFT *footer = group->groupFooter();
        const QList<ClsLabel *> footLabels = footer->labels()->items();
        for (int j = 0; j < footLabels.size(); ++j)
            if (footLabels.at(j)->column() > intMaxCol)
                modelError(533, message(2014) + num(g) + message(2015) + num(j) + message(2016));
        const QList<ClsField *> footFields = footer->fields()->items();
        for (int j = 0; j < footFields.size(); ++j) {
            if (footFields.at(j)->fieldName().isEmpty())
                modelError(524, message(2014) + num(g) + message(2017) + num(j) + message(2012));
            if (footFields.at(j)->column() > intMaxCol)
                modelError(529, message(2014) + num(g) + message(2017) + num(j) + message(2016));
        }
        const QList<ClsAggFun *> functions = footer->functions()->items();
        for (int j = 0; j < functions.size(); ++j) {
            ClsAggFun *f = functions.at(j);
            if (f->column() > intMaxCol)
                modelError(530, message(2014) + num(g) + message(2018) + num(j) + message(2016));
            // With dataType 0 the total reads a detail field, otherwise a formula, so the index is
            // held against the matching list. With 3 detail fields the last index accepted is 2.
            if (int(f->dataType()) == 0) {
                if (f->dataFieldIndex() >= fieldCount)
                    modelError(539, message(2014) + num(g) + message(2018) + num(j) + message(2019));
            } else if (f->dataFieldIndex() >= formulaCount) {
                modelError(539, message(2014) + num(g) + message(2018) + num(j) + message(2020));
            }
        }
        ClsGrpHD *header = group->groupHeader();
        const QList<ClsLabel *> headLabels = header->labels()->items();
        for (int j = 0; j < headLabels.size(); ++j)
            if (headLabels.at(j)->column() > intMaxCol)
                modelError(531, message(2014) + num(g) + message(2021) + num(j) + message(2016));
        const QList<ClsField *> headFields = header->fields()->items();
        for (int j = 0; j < headFields.size(); ++j) {
            if (headFields.at(j)->fieldName().isEmpty())
                modelError(526, message(2014) + num(g) + message(2022) + num(j) + message(2012));
            if (headFields.at(j)->column() > intMaxCol)
                modelError(534, message(2014) + num(g) + message(2022) + num(j) + message(2016));
        }
    }

    ClsPgFT *pageFooter = pageFooterOf(rep);
    const QList<ClsAggFun *> pageFunctions = pageFooter->functions()->items();
    for (int i = 0; i < pageFunctions.size(); ++i) {
        ClsAggFun *f = pageFunctions.at(i);
        if (int(f->dataType()) == 0) {
            if (f->dataFieldIndex() >= fieldCount)
                modelError(532, message(2023) + num(i) + message(2019));
        } else if (f->dataFieldIndex() >= formulaCount) {
            modelError(532, message(2023) + num(i) + message(2020));
        }
        if (f->column() > intMaxCol)
            modelError(540, message(2023) + num(i) + message(2016));
    }
    const QList<ClsLabel *> pageLabels = pageFooter->labels()->items();
    for (int i = 0; i < pageLabels.size(); ++i)
        if (pageLabels.at(i)->column() > intMaxCol)
            modelError(535, message(2024) + num(i) + message(2016));
}

// -------------------------------------------------------- groups and sort

QString ReportPreparation::InitGroups()
{
    // Builds a fresh state for each group and the slots of the page totals, and returns the sort
    // list for the query. Each slot goes into the list of its kind and keeps the function's index
    // in the model's list, by which the writers find its column, line and pattern again. PageFirst
    // needs the m_pageFootLevel set here to work out m_K.
    const QList<ClsGroup *> groups = groupsOf(m_rep)->items();
    m_groups = QVector<GroupState>(groups.size());

    // The sort items of the caller's own query.
    QStringList callerItems;
    const QString source = m_rep->dataSource();
    if (m_rep->dataMode() == DataMode::RptSql) {
        // The words "order by" take 8 characters, so the items start at p + 8. A source ending in
        // "order by Region, Name" gives " Region" and " Name", which are trimmed further down.
        const qsizetype p = source.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
        if (p >= 0)
            callerItems = source.mid(p + 8).split(QLatin1Char(','));
    }

    for (int m = 0; m < groups.size(); ++m) {
        GroupState &state = m_groups[m];
        ClsGrpFT *footer = groups.at(m)->groupFooter();
        ClsGrpHD *header = groups.at(m)->groupHeader();
        const QList<ClsAggFun *> functions = footer->functions()->items();
        for (int b = 0; b < functions.size(); ++b) {
            ClsAggFun *f = functions.at(b);
            FunSlot slot;
            slot.intFunIndex = short(b);
            switch (f->functiontype()) {
            case FunType::Rptsum: state.SumFuns.append(slot); break;
            case FunType::RptAve: state.AveFuns.append(slot); break;
            case FunType::RptMax: state.MaxFuns.append(slot); break;
            case FunType::RptMin: state.MinFuns.append(slot); break;
            // A function of another kind gets no slot, and the continue skips raiseLevel() too, so
            // it adds no footer line.
            default: continue;
            }
            raiseLevel(state.intFootLevel, f);
        }
        const QList<ClsField *> footFields = footer->fields()->items();
        state.strFieldValues = QStringList();
        for (ClsField *f : footFields) {
            // One entry for each footer field, hidden ones included, so the index matches the
            // field list in WriteGroupFooter().
            state.strFieldValues.append(QString());
            raiseLevel(state.intFootLevel, f);
        }
        for (ClsLabel *l : footer->labels()->items())
            raiseLevel(state.intFootLevel, l);
        for (ClsField *f : header->fields()->items())
            raiseLevel(state.intHeadLevel, f);
        for (ClsLabel *l : header->labels()->items())
            raiseLevel(state.intHeadLevel, l);
    }

    QString result;
    QStringList groupFields;
    if (int(m_rep->dataMode()) != DataModeRecordset) {
        // Runs from the last group to the first because the outermost group must sort first. With
        // group 0 on City, group 1 on Region and the caller's "order by Region, Name", the result
        // is "Region,City,Name": the repeated Region is dropped. Without this order the rows of
        // one group would not arrive together.
        for (int i = int(groups.size()) - 1; i >= 0; --i) {
            const QString field = trimBlanks(groups.at(i)->groupField());
            result += QLatin1Char(',') + field;
            groupFields << field;
        }
    }
    for (const QString &item : callerItems) {
        const QString trimmed = trimBlanks(item);
        if (!groupFields.contains(trimmed))
            result += QLatin1Char(',') + trimmed;
    }
    if (!trimBlanks(result).isEmpty())
        result.remove(0, 1);

    m_pageSums.clear();
    m_pageAves.clear();
    m_pageMaxs.clear();
    m_pageMins.clear();
    // Stays -1 when the page footer has no items; the writing loop, which starts at 0, then writes
    // no line.
    m_pageFootLevel = -1;
    ClsPgFT *pageFooter = pageFooterOf(m_rep);
    const QList<ClsAggFun *> pageFunctions = pageFooter->functions()->items();
    for (int c = 0; c < pageFunctions.size(); ++c) {
        FunSlot slot;
        slot.intFunIndex = short(c);
        switch (pageFunctions.at(c)->functiontype()) {
        case FunType::Rptsum: m_pageSums.append(slot); break;
        case FunType::RptAve: m_pageAves.append(slot); break;
        case FunType::RptMax: m_pageMaxs.append(slot); break;
        case FunType::RptMin: m_pageMins.append(slot); break;
        default: continue;
        }
        raiseLevel(m_pageFootLevel, pageFunctions.at(c));
    }
    for (ClsLabel *l : pageFooter->labels()->items())
        raiseLevel(m_pageFootLevel, l);
    return result;
}

// Turns a formula such as {price}*2 into the SQL expression price*2. Script formulas do not come
// through here and keep their braces.
QString ReportPreparation::StripBraces(QString text)
{
    text.remove(QLatin1Char('{'));
    text.remove(QLatin1Char('}'));
    return text;
}

// Puts the formulas the database computes ahead of the source's own columns. writeDetail() reads
// them by position from 0 upwards, so they must keep the model's order and each expression has to
// yield exactly one column.
QString ReportPreparation::sourceStatement(const QString &strOrder) const
{
    QString prefix;
    for (ClsFormula *f : detailOf(m_rep)->formulas()->items()) {
        const QString expression = f->expression();
        if (!trimBlanks(expression).isEmpty() && !isScriptFormula(expression))
            prefix += StripBraces(expression) + QLatin1Char(',');
    }
    QString statement;
    const QString source = m_rep->dataSource();
    if (m_rep->dataMode() == DataMode::rpttable) {
        statement = QStringLiteral("select ") + prefix + QStringLiteral("* from ") + source;
    } else if (m_rep->dataMode() == DataMode::RptSql) {
        // The six characters cut off are the leading "select", which goes back in front of the
        // formulas. With the formula "{price}*2 as p", "select name from t" becomes "select
        // price*2 as p, name from t".
        const QString trimmed = trimBlanks(source);
        if (trimmed.size() < 6)
            throw VelliumError(5, QStringLiteral("无效的过程调用或参数"));
        statement = QStringLiteral("select ") + prefix + trimmed.mid(6);
    }
    // Everything from the first "order by" on is replaced by strOrder, which for an SQL source
    // already holds the caller's sort items behind the group fields.
    const qsizetype p = statement.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    if (p >= 0)
        statement = statement.left(p) + QStringLiteral(" order by ") + strOrder;
    else if (!trimBlanks(strOrder).isEmpty())
        statement += QStringLiteral(" order by  ") + strOrder;
    return statement;
}

void ReportPreparation::openSource(const QString &strOrder)
{
    const DbObject db = dbObjectOf(m_rep->dbConnect());
    // An object that yields no connection is a type mismatch; no object at all is "object not
    // set".
    if (!db.connection)
        raiseRuntime(holdsObject(m_rep->dbConnect()) ? ErrTypeMismatch : platform::com::errObjectNotSet);
    m_source = std::make_unique<QuerySource>(*db.connection, sourceStatement(strOrder));
}

// ------------------------------------------------------------- the source

int ReportPreparation::sourceColumn(const QString &name)
{
    // Names found are remembered until readModelLists() clears them for the next preparation. A
    // missing column throws and is not remembered.
    auto it = m_columnOfName.constFind(name);
    if (it != m_columnOfName.cend())
        return *it;
    const int index = m_source->fieldIndex(name);
    if (index < 0)
        // As a record set refuses a column it lacks.
        throw VelliumError(ado::adErrItemNotFound, QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"));
    m_columnOfName.insert(name, index);
    return index;
}

QVariant ReportPreparation::sourceValue(const QString &name)
{
    return m_source->value(sourceColumn(name));
}

QVariant ReportPreparation::sourceValue(int position)
{
    if (position < 0 || position >= m_source->fieldCount())
        throw VelliumError(ado::adErrItemNotFound, QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"));
    return m_source->value(position);
}

// Looks up a field's column at its first use; -1 in m_detailColumns means not looked up yet. A
// field that is neither shown nor read by a total is therefore not looked up at all, and a wrong
// name in it raises no error.
QVariant ReportPreparation::detailValue(int field)
{
    int &column = m_detailColumns[field];
    if (column < 0)
        column = sourceColumn(m_detailFields.at(field)->fieldName());
    return m_source->value(column);
}

std::optional<FieldValue> ReportPreparation::lookup(const QString &reference)
{
    // The source's columns stay as they are for the whole preparation, so a
    // reference is resolved once and its column kept.
    auto known = m_referenceColumn.constFind(reference);
    // A miss is remembered too, as -1, so an unknown reference is searched for once and then
    // answered with nullopt straight away.
    if (known == m_referenceColumn.cend()) {
        int column = -1;
        // A reference that reads as a number is a position counted from 0: "2" stands for the
        // third column. A position outside the source counts as unknown.
        if (isNumericValue(QVariant(reference))) {
            const double ordinal = reference.trimmed().toDouble();
            column = int(ordinal);
            if (column < 0 || column >= m_source->fieldCount())
                column = -1;
        } else {
            column = m_source->fieldIndex(reference);
        }
        known = m_referenceColumn.insert(reference, column);
    }
    const int column = known.value();
    if (column < 0)
        return std::nullopt;
    FieldValue out;
    out.isText = m_source->isText(column);
    const QVariant value = m_source->value(column);
    if (value.isNull() || !value.isValid())
        // A Null reads as the empty text; in a number's place it stays empty.
        out.value = out.isText ? QVariant(QString()) : QVariant();
    else
        out.value = value;
    return out;
}

// ---------------------------------------------------------------- writing

void ReportPreparation::readModelLists()
{
    // Copies what the record loop needs out of the model once, so the loop does not walk the
    // model's collections for each row. The column caches are cleared along with it, as another
    // source may have its columns in other places.
    ClsDetail *detail = detailOf(m_rep);
    m_detailFields = detail->fields()->items();
    m_detailColumns = QVector<int>(m_detailFields.size(), -1);
    m_columnOfName.clear();
    m_referenceColumn.clear();
    m_detailCells.clear();
    for (int i = 0; i < m_detailFields.size(); ++i) {
        ClsField *f = m_detailFields.at(i);
        // A hidden field gets no cell but stays in m_detailFields, because a total's
        // dataFieldIndex() counts hidden fields too.
        if (!f->selected() || !(f->width() > 0))
            continue;
        DetailCell cell;
        cell.field = i;
        cell.column = f->column();
        cell.numeric = f->dataType() == DataType::sqlNumeric;
        if (hasPattern(f->numformat()))
            cell.pattern = f->numformat();
        m_detailCells.append(cell);
    }
    m_formulas.clear();
    const bool queryMode = int(m_rep->dataMode()) != DataModeRecordset;
    for (ClsFormula *f : detail->formulas()->items()) {
        FormulaItem item;
        item.expression = f->expression();
        // With a record set there is no statement that could carry computed columns, so each
        // formula runs as script, whatever its text.
        item.script = !queryMode || isScriptFormula(item.expression);
        item.blank = trimBlanks(item.expression).isEmpty();
        if (hasPattern(f->numformat()))
            item.pattern = f->numformat();
        // A hidden formula gets no column here but is still worked out for each record, because a
        // total may read its value from m_formulaRow.
        if (f->selected() && f->width() > 0)
            item.column = f->column();
        m_formulas.append(item);
    }
    ClsPgFT *pageFooter = pageFooterOf(m_rep);
    m_pageFunctions = pageFooter->functions()->items();
    m_pageLabels = pageFooter->labels()->items();
    m_levels.clear();
    for (ClsGroup *group : groupsOf(m_rep)->items()) {
        Level level;
        level.group = group;
        ClsGrpHD *header = group->groupHeader();
        ClsGrpFT *footer = group->groupFooter();
        level.headLabels = header->labels()->items();
        level.headFields = header->fields()->items();
        level.footLabels = footer->labels()->items();
        level.footFields = footer->fields()->items();
        level.functions = footer->functions()->items();
        m_levels.append(level);
    }
}

void ReportPreparation::beginLine()
{
    // Cells that nothing sets later hold one blank, not an empty text.
    m_cells.fill(QStringLiteral(" "), m_maxCol + 1);
}

void ReportPreparation::setCell(int column, const QString &text)
{
    if (column < 0 || column > m_maxCol)
        raiseRuntime(ErrSubscript);
    m_cells[column] = text;
}

void ReportPreparation::storeLine(const QString &mark)
{
    // m_lineCounter numbers the lines of the whole report. m_pageLineCount is left alone: group
    // lines add themselves to it, and page footer lines must not, since m_K already leaves room
    // for them.
    m_writer->addLine(m_cells, m_lineCounter, mark);
    m_lineCounter = i16(m_lineCounter + 1);
}

void ReportPreparation::pageBreak()
{
    // The footer goes first, as it needs the closing page's totals and m_pageRecs. addPage() then
    // gets the number of the line that follows: after 47 body lines and 2 footer lines on page 1
    // it is called with 49 and 1. Clearing m_pageRecs makes the next record start new page totals.
    WritePageFooter();
    m_writer->addPage(m_lineCounter, m_pageNumber);
    m_pageNumber = i16(m_pageNumber + 1);
    m_pageLineCount = 0;
    m_pageRecs = 0;
}

// A page that already holds its K lines, or more (a report header taller
// than a page's lines), is closed before the next line.
#define CHECK_PAGE_BREAK() \
    if (m_pageLineCount >= m_K) \
    pageBreak()

void ReportPreparation::WritePageFooter()
{
    // Labels are set before the totals, so a total in the same column and line replaces the label.
    const QList<ClsLabel *> &labels = m_pageLabels;
    const QList<ClsAggFun *> &functions = m_pageFunctions;
    for (short e = 0; e <= m_pageFootLevel; ++e) {
        beginLine();
        for (ClsLabel *l : labels)
            if (l->lineLevel() == e)
                setCell(l->column(), l->caption());
        for (FunSlot &s : m_pageSums) {
            ClsAggFun *f = functions.at(s.intFunIndex);
            if (f->lineLevel() != e)
                continue;
            setCell(f->column(), formatText(pageFunctionText(s.dblValue, f->funDataType()), f->numformat()));
            // addPageFunctions() starts afresh on a page's first record anyway. The zero matters
            // for a page that holds group lines but no record, which would otherwise show the sum
            // of the page before.
            s.dblValue = 0;
        }
        for (FunSlot &s : m_pageAves) {
            ClsAggFun *f = functions.at(s.intFunIndex);
            if (f->lineLevel() != e)
                continue;
            // A page of group lines alone has no records: its averages read 0, without the
            // pattern, and its maxima and minima stay blank.
            if (m_pageRecs == 0)
                setCell(f->column(), QStringLiteral("0"));
            else
                setCell(f->column(),
                        formatText(pageFunctionText(s.dblValue / m_pageRecs, f->funDataType()), f->numformat()));
            s.dblValue = 0;
        }
        // Maxima and minima are not cleared after writing: a stale value is hidden while
        // m_pageRecs is 0 and replaced by the next page's first record.
        for (QVector<FunSlot> *list : {&m_pageMaxs, &m_pageMins}) {
            for (FunSlot &s : *list) {
                ClsAggFun *f = functions.at(s.intFunIndex);
                if (f->lineLevel() != e)
                    continue;
                if (m_pageRecs == 0)
                    setCell(f->column(), QStringLiteral(" "));
                else
                    setCell(f->column(), formatText(pageFunctionText(s.dblValue, f->funDataType()), f->numformat()));
            }
        }
        storeLine(QStringLiteral(" "));
    }
}

void ReportPreparation::WriteGroupHeader(short level)
{
    // Runs while the source stands on the group's first record, so header fields and strGroupValue
    // both come from it. PageFirst compares later records with strGroupValue to see where the
    // group ends.
    GroupState &state = m_groups[level];
    const Level &lists = m_levels.at(level);
    if (!m_source->isEOF())
        state.strGroupValue = variantText(sourceValue(lists.group->groupField()), true);
    const QList<ClsLabel *> &labels = lists.headLabels;
    const QList<ClsField *> &fields = lists.headFields;
    for (short L = 0; L <= state.intHeadLevel; ++L) {
        // Tested for each line, so a header of several lines may be split between two pages.
        CHECK_PAGE_BREAK();
        beginLine();
        for (ClsLabel *l : labels)
            if (l->lineLevel() == L)
                setCell(l->column(), l->caption());
        for (ClsField *f : fields) {
            if (!f->selected() || f->lineLevel() != L)
                continue;
            const QVariant value = sourceValue(f->fieldName());
            setCell(f->column(), hasPattern(f->numformat()) ? formatValue(value, f->numformat()) : cellText(value));
        }
        storeLine(QStringLiteral("GH"));
        m_pageLineCount = i16(m_pageLineCount + 1);
    }
}

void ReportPreparation::WriteGroupFooter(short level)
{
    // The source already stands on the next group's first record, or at its end, so nothing is
    // read from it here. Field texts are those AccumulateGroupFunctions() saved, and the totals
    // come from the slots.
    GroupState &state = m_groups[level];
    const Level &lists = m_levels.at(level);
    const QList<ClsLabel *> &labels = lists.footLabels;
    const QList<ClsField *> &fields = lists.footFields;
    const QList<ClsAggFun *> &functions = lists.functions;
    for (short L = 0; L <= state.intFootLevel; ++L) {
        CHECK_PAGE_BREAK();
        beginLine();
        for (ClsLabel *l : labels)
            if (l->lineLevel() == L)
                setCell(l->column(), l->caption());
        for (int b = 0; b < fields.size(); ++b) {
            ClsField *f = fields.at(b);
            if (f->lineLevel() != L || !f->selected())
                continue;
            const QString text = state.strFieldValues.value(b);
            setCell(f->column(), hasPattern(f->numformat()) ? formatValue(QVariant(text), f->numformat()) : text);
        }
        for (FunSlot &s : state.SumFuns) {
            ClsAggFun *f = functions.at(s.intFunIndex);
            if (f->lineLevel() != L)
                continue;
            setCell(f->column(), formatText(groupFunctionText(s.dblValue, f->funDataType()), f->numformat()));
            s.dblValue = 0;
        }
        for (FunSlot &s : state.AveFuns) {
            ClsAggFun *f = functions.at(s.intFunIndex);
            if (f->lineLevel() != L)
                continue;
            if (state.intRecCount != 0)
                setCell(f->column(), formatText(groupFunctionText(s.dblValue / state.intRecCount, f->funDataType()),
                                                f->numformat()));
            else
                setCell(f->column(), QStringLiteral("0"));
            s.dblValue = 0;
        }
        for (QVector<FunSlot> *list : {&state.MaxFuns, &state.MinFuns}) {
            for (FunSlot &s : *list) {
                ClsAggFun *f = functions.at(s.intFunIndex);
                if (f->lineLevel() != L)
                    continue;
                if (state.intRecCount == 0)
                    setCell(f->column(), QStringLiteral(" "));
                else
                    setCell(f->column(), formatText(groupFunctionText(s.dblValue, f->funDataType()), f->numformat()));
            }
        }
        storeLine(QStringLiteral("GF"));
        m_pageLineCount = i16(m_pageLineCount + 1);
    }
    // Cleared after the last line, because averages on each line divide by it. A count of 0 also
    // tells AccumulateGroupFunctions() that the next record opens a group.
    state.intRecCount = 0;
}

double ReportPreparation::recordValueOfField(short fieldIndex)
{
    if (fieldIndex < 0 || fieldIndex >= m_detailFields.size())
        raiseRuntime(ErrSubscript);
    const QVariant value = detailValue(fieldIndex);
    // Whole numbers go straight to double, which spares the way through text for each record.
    // Other types, and a Null in a whole-number column, are turned into text and read back by
    // leadingNumber().
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
    case QMetaType::ULongLong: case QMetaType::UShort:
        // A whole number's text reads back as the number itself.
        if (!value.isNull())
            return double(value.toLongLong());
        break;
    default:
        break;
    }
    return leadingNumber(variantText(value, true));
}

void ReportPreparation::AccumulateGroupFunctions()
{
    // Each level takes in the record itself instead of collecting the totals of the groups inside
    // it, so an outer average weighs each record alike and not each inner group.
    for (int i = 0; i < m_groupCount; ++i) {
        GroupState &g = m_groups[i];
        const QList<ClsAggFun *> &functions = m_levels.at(i).functions;
        const auto valueOf = [&](const FunSlot &s) {
            ClsAggFun *f = functions.at(s.intFunIndex);
            const short idx = f->dataFieldIndex();
            if (int(f->dataType()) == 0)
                return recordValueOfField(idx);
            if (idx < 0 || idx >= m_formulaRow.size())
                raiseRuntime(ErrSubscript);
            return m_formulaRow.at(idx);
        };
        // Read before the count goes up. A group's first record replaces what the slots hold
        // instead of being compared with it: for -5 and then -3 the maximum is -3, where starting
        // from 0 would leave 0.
        const bool opens = g.intRecCount == 0;
        const auto add = [&](FunSlot &s) { s.dblValue = opens ? valueOf(s) : s.dblValue + valueOf(s); };
        eachSlot(g.SumFuns, add);
        eachSlot(g.AveFuns, add);
        eachSlot(g.MaxFuns, [&](FunSlot &s) {
            const double v = valueOf(s);
            if (opens || v > s.dblValue)
                s.dblValue = v;
        });
        eachSlot(g.MinFuns, [&](FunSlot &s) {
            const double v = valueOf(s);
            if (opens || v < s.dblValue)
                s.dblValue = v;
        });
        const QList<ClsField *> &footFields = m_levels.at(i).footFields;
        // Saved again with each record, since the group's end shows only when the next record has
        // been read. The text is kept without its pattern, which the footer applies.
        for (int k = 0; k < footFields.size() && k < g.strFieldValues.size(); ++k)
            g.strFieldValues[k] = variantText(sourceValue(footFields.at(k)->fieldName()), true);
        g.intRecCount = i16(g.intRecCount + 1);
    }
}

void ReportPreparation::writeDetail()
{
    // Stores the record's line under the current m_lineCounter without moving it on; PageFirst
    // does that once the totals are added.
    beginLine();
    for (const DetailCell &cell : std::as_const(m_detailCells)) {
        const QVariant value = detailValue(cell.field);
        QString text;
        // In a numeric column a Null, or a text that is no number, leaves a blank instead of its
        // value.
        if (!cell.numeric || isNumericValue(value))
            text = cell.pattern.isEmpty() ? cellText(value) : formatValue(value, cell.pattern);
        else
            text = QStringLiteral(" ");
        setCell(cell.column, text);
    }

    if (!m_formulas.isEmpty()) {
        // p counts the computed columns read so far and moves only for formulas that
        // sourceStatement() put into the query. With a script formula first and two computed ones
        // after it, k is 1 and 2 where p is 0 and 1.
        int p = 0;
        for (int k = 0; k < m_formulas.size(); ++k) {
            const FormulaItem &f = m_formulas.at(k);
            QString text;
            if (!f.script) {
                if (f.blank) {
                    text = QStringLiteral("  ");
                } else {
                    text = variantText(sourceValue(p), true);
                    ++p;
                }
            } else {
                // The script reads the current record's fields through m_lookup and leaves its
                // result in the variable "formula".
                m_script.execute(f.expression, m_lookup);
                // Module variables go by their lower-case names.
                text = variantText(m_script.value(QStringLiteral("formula")), true);
                if (text.isEmpty())
                    text = QStringLiteral(" ");
            }
            // Taken before the pattern is applied, so the totals work with the plain value and not
            // with a text that may hold thousands separators or a currency sign.
            m_formulaRow[k] = leadingNumber(text);
            if (!f.pattern.isEmpty())
                text = formatValue(QVariant(text), f.pattern);
            if (f.column >= 0)
                setCell(f.column, text);
        }
        // The row carries the same line number as the detail line stored next, which ties the two
        // together. It holds hidden formulas as well.
        m_writer->addFormulaRow(m_lineCounter, m_formulaRow);
    }
    m_writer->addLine(m_cells, m_lineCounter, QStringLiteral(" "));
}

void ReportPreparation::addPageFunctions()
{
    const QList<ClsAggFun *> &functions = m_pageFunctions;
    // The page's counterpart of the group totals: m_pageRecs of 0 marks the first record on a
    // page. PageFirst raises the count after this call; raised before it, the maxima and minima of
    // the previous page would live on.
    const bool opens = m_pageRecs == 0;
    const auto valueOf = [&](const FunSlot &s) {
        ClsAggFun *f = functions.at(s.intFunIndex);
        const short idx = f->dataFieldIndex();
        if (int(f->dataType()) == 0)
            return recordValueOfField(idx);
        if (idx < 0 || idx >= m_formulaRow.size())
            raiseRuntime(ErrSubscript);
        return m_formulaRow.at(idx);
    };
    const auto add = [&](FunSlot &s) { s.dblValue = opens ? valueOf(s) : s.dblValue + valueOf(s); };
    eachSlot(m_pageSums, add);
    eachSlot(m_pageAves, add);
    eachSlot(m_pageMaxs, [&](FunSlot &s) {
        const double v = valueOf(s);
        if (opens || v > s.dblValue)
            s.dblValue = v;
    });
    eachSlot(m_pageMins, [&](FunSlot &s) {
        const double v = valueOf(s);
        if (opens || v < s.dblValue)
            s.dblValue = v;
    });
}

// -------------------------------------------------------------- PageFirst

QString ReportPreparation::PageFirst(qint32 lngHeiAll, short intHeiHead, short intHeiLine)
{
    // Returns the list of the work tables it filled, or an empty text when the page is too short
    // to print on.
    try {
        // A new module drops what the scripts of an earlier run left behind; this one then serves
        // all records of the run.
        m_script = ScriptModule();
        m_maxCol = MaxColumn(m_rep);
        CheckModel(m_rep, m_maxCol);
        m_pageNumber = 1;
        m_lineCounter = 0;
        m_pageRecs = 0;
        ensureWorkDatabase();
        m_groupCount = groupsOf(m_rep)->count();
        const QString sortText = InitGroups();
        readModelLists();

        if (intHeiLine == 0)
            raiseRuntime(ErrDivisionByZero);
        // m_K is the number of lines a page takes before its footer. The footer fills
        // m_pageFootLevel + 1 lines and one more is kept free: a height of 15000 with lines of 300
        // gives 50 lines, a two-line footer has level 1, so m_K is 50 - 1 - 2 = 47.
        m_K = i16(qint64(lngHeiAll / intHeiLine) - m_pageFootLevel - 2);
        // The report header's lines, a part line counting whole.
        const short headLines = i16(intHeiHead / intHeiLine + (intHeiHead % intHeiLine != 0 ? 1 : 0));
        // A page that holds no line, or whose report header alone runs past
        // the lines a page holds, is too short.
        if (m_K < 1 || headLines > m_K + m_pageFootLevel + 1) {
            // Leaves before any work table is created. With m_K 47 and a two-line footer, a report
            // header of 49 lines still passes and one of 50 ends here.
            ShowResMessage(2007, 0);
            return QString();
        }

        const int formulaCount = detailOf(m_rep)->formulas()->count();
        // The tables, the writer and m_formulaRow must agree on the highest column and the number
        // of formulas, so they are all made from the same two values.
        m_tables = createWorkTables(m_maxCol, formulaCount);
        const QString result = m_tables.list();
        m_writer = std::make_unique<WorkWriter>(m_tables, m_maxCol, formulaCount);
        m_formulaRow = QVector<double>(formulaCount, 0.0);

        if (int(m_rep->dataMode()) == DataModeRecordset) {
            const DbObject db = dbObjectOf(m_rep->dbConnect());
            if (!db.recordset)
                raiseRuntime(ErrTypeMismatch);
            m_source = std::make_unique<RecordsetSource>(db.recordset);
        } else {
            openSource(sortText);
        }
        m_writer->addPage(0, 0);

        if (!m_source->isEOF()) {
            // The report header is not stored as lines here; it only uses up part of the first
            // page's share.
            m_pageLineCount = headLines;
            if (m_pageLineCount > m_K) {
                // A report header taller than a page's lines leaves no room
                // for a line and the page footer: the first page holds the
                // header alone.
                m_writer->addPage(m_lineCounter, m_pageNumber);
                m_pageNumber = i16(m_pageNumber + 1);
                m_pageLineCount = 0;
            }
            for (int level = m_groupCount - 1; level >= 0; --level)
                WriteGroupHeader(short(level));
            while (!m_source->isEOF()) {
                if (m_groupCount > 0) {
                    int changed = -1;
                    // Searches from the outermost group inwards, because a change there ends the
                    // groups inside it even if their own values are the same. If group 1 of three
                    // changes, footers 0 and 1 are written, then headers 1 and 0, while group 2
                    // stays open.
                    for (int level = m_groupCount - 1; level >= 0; --level) {
                        Level &lists = m_levels[level];
                        if (lists.groupColumn < 0)
                            lists.groupColumn = sourceColumn(lists.group->groupField());
                        const QVariant value = m_source->value(lists.groupColumn);
                        // A Null compares as unknown, never as a change.
                        if (value.isNull() || !value.isValid())
                            continue;
                        if (variantText(value, true) != m_groups.at(level).strGroupValue) {
                            changed = level;
                            break;
                        }
                    }
                    if (changed >= 0) {
                        for (int level = 0; level <= changed; ++level)
                            WriteGroupFooter(short(level));
                        // Comes after the footers, so these stay on the page of the group they
                        // close. A page without lines is not broken, as that would give a page
                        // with nothing but its footer.
                        if (m_levels.at(changed).group->newPager() && m_pageLineCount != 0)
                            pageBreak();
                        for (int level = changed; level >= 0; --level)
                            WriteGroupHeader(short(level));
                    }
                }
                // Tested before the line is written, so a full page is closed only when another
                // line really follows.
                CHECK_PAGE_BREAK();
                writeDetail();
                if (m_groupCount > 0)
                    AccumulateGroupFunctions();
                addPageFunctions();
                m_pageRecs = i16(m_pageRecs + 1);
                m_lineCounter = i16(m_lineCounter + 1);
                m_pageLineCount = i16(m_pageLineCount + 1);
                m_source->moveNext();
            }
            // The end of the rows closes all groups, the innermost first, as no changed value will
            // do it.
            for (int level = 0; level < m_groupCount; ++level)
                WriteGroupFooter(short(level));
            // The last page gets its footer but no addPage() call, because no further page starts
            // after it.
            if (m_pageLineCount != 0)
                WritePageFooter();
        }
        m_writer->commit();
        m_writer.reset();
        m_source.reset();
        return result;
    } catch (const ado::Error &e) {
        // The writer is dropped without commit(). The database error keeps its number and text and
        // changes only its type.
        m_writer.reset();
        throw VelliumError(e.number(), e.description());
    }
}

} // namespace vellium::engine
