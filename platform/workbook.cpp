#include "platform/workbook.h"

#include "platform/printfonts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <QVector>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>

namespace platform {

WorkbookError::WorkbookError(const QString &description)
    : std::runtime_error(description.toStdString()), m_description(description)
{
}

namespace {

// The page is laid out in units of 1/1200 inch, whatever the device. Fonts
// get a pixel size in these units, so text is measured the same on every
// printer and in a PDF; the painter's scale maps the units to the device.
constexpr double kUnitsPerInch = 1200.0;
double mmToUnits(double mm) { return mm * kUnitsPerInch / 25.4; }
double ptToUnits(double pt) { return pt * kUnitsPerInch / 72.0; }

// A sheet is one page; these bounds only keep a broken template or a wild
// write from eating the memory.
constexpr int kMaxTemplateRows = 1000;
constexpr int kMaxTemplateColumns = 100;
constexpr int kMaxRow = 65536;
constexpr int kMaxColumn = 256;
constexpr double kGrownColumnWidthMm = 20.0;

enum class Line : quint8 { None, Thin, Thick };
enum Side { Left, Top, Right, Bottom };

struct Format {
    QString family = QStringLiteral("宋体");
    double size = 10.5; // points
    bool bold = false;
    Qt::Alignment halign = Qt::AlignLeft;
    Qt::Alignment valign = Qt::AlignVCenter;
    bool wrap = false;
    std::array<Line, 4> border{Line::None, Line::None, Line::None, Line::None};
};

struct Cell {
    QString text;
    Format format;
    bool written = false; // by the program, not the template's own text
};

struct Range {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool contains(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
    bool overlaps(const Range &o) const
    {
        return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
    }
};

quint64 cellKey(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

void ensureFontSubstitution()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("AR PL UMing CN")});
    });
}

} // namespace

struct Workbook::Sheet {
    QString name = QStringLiteral("sheet"); // the template's base name, for output files
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{15, 15, 15, 15}; // mm: left, top, right, bottom
    Format defaults;
    double rowHeight = 6.0;      // mm, rows the template does not size
    QVector<double> columnWidths; // mm, column 1 first
    QVector<double> rowHeights;   // mm, row 1 first
    QHash<quint64, Cell> cells;   // only cells with a text or an own format
    QVector<Range> merges;
    int templateRows = 0;         // rows past them take the format of the template's last
    QHash<int, std::pair<Format, Line>> modelRow; // that row's formats by column, and the line above it
    bool modelTaken = false;
    int repeatFirst = 0, repeatLast = 0; // rows printed again atop every further page; 0: none
    // The layout of the last paper asked for, kept until a cell changes.
    mutable std::shared_ptr<const Workbook::Layout> layout;

    int rows() const { return int(rowHeights.size()); }
    int columns() const { return int(columnWidths.size()); }

    const Range *mergeAt(int r, int c) const
    {
        for (const Range &m : merges)
            if (m.contains(r, c))
                return &m;
        return nullptr;
    }

    Cell &cell(int r, int c)
    {
        auto it = cells.find(cellKey(r, c));
        if (it == cells.end())
            it = cells.insert(cellKey(r, c), Cell{QString(), defaults});
        return *it;
    }

    // Rows past the template's take the height, formats and one-row merges
    // of its last row, as a spreadsheet's table goes on; the line that
    // closes the table at the bottom moves down to the new last row, and the
    // rows above it take the line the template draws between its rows.
    void grow(int r, int c)
    {
        while (columns() < c)
            columnWidths.append(kGrownColumnWidthMm);
        const int before = rows();
        if (r <= before)
            return;
        const int model = templateRows;
        if (model <= 0) {
            while (rows() < r)
                rowHeights.append(rowHeight);
            return;
        }
        // The last row as the template gave it, before a grown row changed
        // the line under it.
        if (!modelTaken) {
            for (int col = 1; col <= columns(); ++col) {
                auto it = cells.constFind(cellKey(model, col));
                if (it == cells.cend())
                    continue;
                Line inner = it->format.border[Top];
                if (inner == Line::None && model > 1)
                    if (auto above = cells.constFind(cellKey(model - 1, col)); above != cells.cend())
                        inner = above->format.border[Bottom];
                modelRow.insert(col, {it->format, inner});
            }
            modelTaken = true;
        }
        for (int n = before + 1; n <= r; ++n) {
            rowHeights.append(rowHeights[model - 1]);
            for (auto it = modelRow.cbegin(); it != modelRow.cend(); ++it)
                cells.insert(cellKey(n, it.key()), Cell{QString(), it->first});
            for (qsizetype i = 0, count = merges.size(); i < count; ++i) {
                const Range m = merges[i];
                if (m.top == model && m.bottom == model)
                    merges.append(Range{n, m.left, n, m.right});
            }
        }
        for (auto it = modelRow.cbegin(); it != modelRow.cend(); ++it)
            for (int n = before; n < r; ++n)
                cell(n, it.key()).format.border[Bottom] = it->second;
    }
};

namespace {

using Sheet = Workbook::Sheet;

// Reads a template file into a sheet, checking every value, so that an
// office that edits its templates learns what is wrong and where.
class TemplateReader {
public:
    explicit TemplateReader(const QString &path) : m_path(path) {}

    std::unique_ptr<Sheet> read()
    {
        const QFileInfo info(m_path);
        if (!info.exists())
            throw WorkbookError(QStringLiteral("找不到报表模板文件“%1”。").arg(m_path));
        if (!info.isFile())
            throw WorkbookError(QStringLiteral("报表模板“%1”不是文件，无法读取。").arg(m_path));
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw WorkbookError(QStringLiteral("无法读取报表模板文件“%1”：%2。").arg(m_path, file.errorString()));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw WorkbookError(QStringLiteral("无法读取报表模板文件“%1”：%2。").arg(m_path, file.errorString()));

        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            const QByteArray before = bytes.left(parseError.offset);
            const int line = int(before.count('\n')) + 1;
            throw WorkbookError(QStringLiteral("报表模板文件“%1”不是有效的 JSON 文本：第 %2 行附近%3。")
                                    .arg(m_path).arg(line).arg(syntaxProblem(parseError.error)));
        }
        if (!doc.isObject())
            fail(QStringLiteral("文件"), QStringLiteral("整个文件应是一个 { } 对象"));

        auto sheet = std::make_unique<Sheet>();
        sheet->name = info.completeBaseName();
        const QJsonObject root = doc.object();
        checkKeys(root, {"page", "font", "columns", "rows", "cells"}, QString());
        readPage(root.value(QStringLiteral("page")), *sheet);
        if (root.contains(QStringLiteral("font")))
            readFont(root.value(QStringLiteral("font")), QStringLiteral("font"), sheet->defaults);
        readColumns(root.value(QStringLiteral("columns")), *sheet);
        readRows(root.value(QStringLiteral("rows")), *sheet);
        readCells(root.value(QStringLiteral("cells")), *sheet);
        return sheet;
    }

private:
    static QString syntaxProblem(QJsonParseError::ParseError error)
    {
        switch (error) {
        case QJsonParseError::UnterminatedObject: return QStringLiteral("缺少与 { 对应的 }");
        case QJsonParseError::MissingNameSeparator: return QStringLiteral("名称后缺少冒号");
        case QJsonParseError::UnterminatedArray: return QStringLiteral("缺少与 [ 对应的 ]");
        case QJsonParseError::MissingValueSeparator: return QStringLiteral("缺少分隔的逗号");
        case QJsonParseError::IllegalValue: return QStringLiteral("有无法识别的内容（多余的逗号，或文字未加引号？）");
        case QJsonParseError::TerminationByNumber: return QStringLiteral("文件在数字处意外结束");
        case QJsonParseError::IllegalNumber: return QStringLiteral("数字写法有误");
        case QJsonParseError::IllegalEscapeSequence: return QStringLiteral("文字中的反斜杠 \\ 用法有误");
        case QJsonParseError::IllegalUTF8String: return QStringLiteral("有不是 UTF-8 编码的文字（请将文件以 UTF-8 编码保存）");
        case QJsonParseError::UnterminatedString: return QStringLiteral("文字缺少结尾的引号");
        case QJsonParseError::GarbageAtEnd: return QStringLiteral("结尾的 } 之后还有多余的内容");
        default: return QStringLiteral("格式有误");
        }
    }

    [[noreturn]] void fail(const QString &where, const QString &what) const
    {
        throw WorkbookError(QStringLiteral("报表模板文件“%1”有误：%2：%3。").arg(m_path, where, what));
    }

    static QString join(const QString &where, const QString &key)
    {
        return where.isEmpty() ? key : where + QLatin1Char('.') + key;
    }

    // Unknown keys are mostly misspelt ones; silently ignoring them would
    // leave the office wondering why a change has no effect. "comment" is
    // free for notes, as JSON has no comments.
    void checkKeys(const QJsonObject &obj, std::initializer_list<const char *> known, const QString &where) const
    {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (it.key() == QLatin1String("comment"))
                continue;
            bool ok = false;
            for (const char *k : known)
                ok = ok || it.key() == QLatin1String(k);
            if (!ok)
                fail(where.isEmpty() ? QStringLiteral("文件") : where,
                     QStringLiteral("不认识的设置“%1”").arg(it.key()));
        }
    }

    QJsonObject object(const QJsonValue &v, const QString &where) const
    {
        if (!v.isObject())
            fail(where, QStringLiteral("应是一个 { } 对象"));
        return v.toObject();
    }

    double number(const QJsonValue &v, const QString &where, double min, double max, const QString &unit) const
    {
        if (!v.isDouble())
            fail(where, QStringLiteral("应是一个数"));
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < min || d > max)
            fail(where, QStringLiteral("%1 不在允许的范围内（%2 到 %3%4）")
                            .arg(d).arg(min).arg(max).arg(unit));
        return d;
    }

    int integer(const QJsonValue &v, const QString &where, int min, int max) const
    {
        const double d = number(v, where, min, max, QString());
        if (d != std::floor(d))
            fail(where, QStringLiteral("%1 应是整数").arg(d));
        return int(d);
    }

    bool boolean(const QJsonValue &v, const QString &where) const
    {
        if (!v.isBool())
            fail(where, QStringLiteral("应是 true 或 false"));
        return v.toBool();
    }

    QString string(const QJsonValue &v, const QString &where) const
    {
        if (!v.isString())
            fail(where, QStringLiteral("应是用引号括起的文字"));
        return v.toString();
    }

    void readPage(const QJsonValue &value, Sheet &sheet) const
    {
        if (value.isUndefined())
            return;
        const QString where = QStringLiteral("page");
        const QJsonObject page = object(value, where);
        checkKeys(page, {"size", "orientation", "margins"}, where);

        if (page.contains(QStringLiteral("size"))) {
            static const std::pair<const char *, QPageSize::PageSizeId> sizes[] = {
                {"A3", QPageSize::A3}, {"A4", QPageSize::A4}, {"A5", QPageSize::A5},
                {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
            };
            const QString name = string(page.value(QStringLiteral("size")), join(where, QStringLiteral("size")));
            bool found = false;
            for (const auto &[n, id] : sizes) {
                if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                    sheet.pageSize = QPageSize(id);
                    found = true;
                }
            }
            if (!found)
                fail(join(where, QStringLiteral("size")),
                     QStringLiteral("不认识的纸张“%1”（可用 A3、A4、A5、B5、Letter、Legal）").arg(name));
        }
        if (page.contains(QStringLiteral("orientation"))) {
            const QString o = string(page.value(QStringLiteral("orientation")), join(where, QStringLiteral("orientation")));
            if (o == QLatin1String("portrait"))
                sheet.orientation = QPageLayout::Portrait;
            else if (o == QLatin1String("landscape"))
                sheet.orientation = QPageLayout::Landscape;
            else
                fail(join(where, QStringLiteral("orientation")),
                     QStringLiteral("“%1”应是 portrait（纵向）或 landscape（横向）").arg(o));
        }
        if (page.contains(QStringLiteral("margins"))) {
            const QString mw = join(where, QStringLiteral("margins"));
            const QJsonObject m = object(page.value(QStringLiteral("margins")), mw);
            checkKeys(m, {"left", "top", "right", "bottom"}, mw);
            auto side = [&](const char *key, double current) {
                const QString k = QLatin1String(key);
                return m.contains(k) ? number(m.value(k), join(mw, k), 0, 100, QStringLiteral(" 毫米")) : current;
            };
            sheet.margins = QMarginsF(side("left", sheet.margins.left()), side("top", sheet.margins.top()),
                                      side("right", sheet.margins.right()), side("bottom", sheet.margins.bottom()));
        }
        const QSizeF paper = QPageLayout(sheet.pageSize, sheet.orientation, QMarginsF())
                                 .fullRect(QPageLayout::Millimeter).size();
        if (sheet.margins.left() + sheet.margins.right() >= paper.width() - 10
            || sheet.margins.top() + sheet.margins.bottom() >= paper.height() - 10)
            fail(where, QStringLiteral("页边距太大，纸上没有留下打印的地方"));
    }

    void readFont(const QJsonValue &value, const QString &where, Format &format) const
    {
        const QJsonObject font = object(value, where);
        checkKeys(font, {"family", "size", "bold"}, where);
        if (font.contains(QStringLiteral("family"))) {
            const QString family = string(font.value(QStringLiteral("family")), join(where, QStringLiteral("family"))).trimmed();
            if (family.isEmpty())
                fail(join(where, QStringLiteral("family")), QStringLiteral("字体名称不能为空"));
            format.family = family;
        }
        if (font.contains(QStringLiteral("size")))
            format.size = number(font.value(QStringLiteral("size")), join(where, QStringLiteral("size")), 4, 72, QStringLiteral(" 磅"));
        if (font.contains(QStringLiteral("bold")))
            format.bold = boolean(font.value(QStringLiteral("bold")), join(where, QStringLiteral("bold")));
    }

    void readColumns(const QJsonValue &value, Sheet &sheet) const
    {
        const QString where = QStringLiteral("columns");
        if (!value.isArray() || value.toArray().isEmpty())
            fail(where, QStringLiteral("应是各列宽度（毫米）的列表，如 [30, 20, 40]，至少一列"));
        const QJsonArray widths = value.toArray();
        if (widths.size() > kMaxTemplateColumns)
            fail(where, QStringLiteral("最多 %1 列").arg(kMaxTemplateColumns));
        for (int i = 0; i < widths.size(); ++i)
            sheet.columnWidths.append(number(widths.at(i), QStringLiteral("columns[%1]").arg(i + 1), 1, 1000,
                                             QStringLiteral(" 毫米")));
    }

    void readRows(const QJsonValue &value, Sheet &sheet) const
    {
        const QString where = QStringLiteral("rows");
        const QJsonObject rows = object(value, where);
        checkKeys(rows, {"count", "height", "heights", "repeat"}, where);
        if (!rows.contains(QStringLiteral("count")))
            fail(where, QStringLiteral("缺少行数 count"));
        const int count = integer(rows.value(QStringLiteral("count")), join(where, QStringLiteral("count")), 1, kMaxTemplateRows);
        if (rows.contains(QStringLiteral("height")))
            sheet.rowHeight = number(rows.value(QStringLiteral("height")), join(where, QStringLiteral("height")), 1, 500,
                                     QStringLiteral(" 毫米"));
        sheet.rowHeights = QVector<double>(count, sheet.rowHeight);
        if (rows.contains(QStringLiteral("heights"))) {
            const QString hw = join(where, QStringLiteral("heights"));
            const QJsonObject heights = object(rows.value(QStringLiteral("heights")), hw);
            for (auto it = heights.begin(); it != heights.end(); ++it) {
                bool ok = false;
                const int row = it.key().toInt(&ok);
                if (!ok || row < 1 || row > count)
                    fail(hw, QStringLiteral("“%1”不是 1 到 %2 之间的行号").arg(it.key()).arg(count));
                sheet.rowHeights[row - 1] = number(it.value(), join(hw, it.key()), 1, 500, QStringLiteral(" 毫米"));
            }
        }
        sheet.templateRows = count;
        if (rows.contains(QStringLiteral("repeat"))) {
            // "1" or "1:3", as a spreadsheet names the rows it prints atop
            // every page.
            const QString rw = join(where, QStringLiteral("repeat"));
            const QString text = string(rows.value(QStringLiteral("repeat")), rw).trimmed();
            const QStringList parts = text.split(QLatin1Char(':'));
            bool okFirst = false, okLast = false;
            const int first = parts.value(0).trimmed().toInt(&okFirst);
            const int last = parts.size() == 2 ? parts.value(1).trimmed().toInt(&okLast) : first;
            okLast = parts.size() == 1 ? okFirst : okLast;
            if (parts.size() > 2 || !okFirst || !okLast || first < 1 || last < first || last > count)
                fail(rw, QStringLiteral("“%1”应是 1 到 %2 之间的行号，如 \"1\"，或行的范围，如 \"1:3\"").arg(text).arg(count));
            sheet.repeatFirst = first;
            sheet.repeatLast = last;
        }
    }

    // "B3" -> row 3, column 2; false when the text is no cell reference.
    static bool parseCellRef(const QString &text, int &row, int &col)
    {
        int i = 0;
        col = 0;
        while (i < text.size() && text.at(i).isLetter() && text.at(i).unicode() < 128) {
            col = col * 26 + (text.at(i).toUpper().unicode() - 'A' + 1);
            if (col > kMaxColumn)
                return false;
            ++i;
        }
        if (i == 0 || i == text.size())
            return false;
        bool ok = false;
        const QStringView digits = QStringView(text).mid(i);
        for (QChar ch : digits)
            if (!ch.isDigit() || ch.unicode() >= 128)
                return false;
        row = digits.toInt(&ok);
        return ok && row >= 1;
    }

    Range readRange(const QJsonValue &value, const QString &where, const Sheet &sheet) const
    {
        const QString text = string(value, where).trimmed();
        const QStringList parts = text.split(QLatin1Char(':'));
        Range r;
        if (parts.size() > 2 || !parseCellRef(parts.at(0).trimmed(), r.top, r.left))
            fail(where, QStringLiteral("“%1”不是单元格（如 B3）或区域（如 A4:G32）").arg(text));
        r.bottom = r.top;
        r.right = r.left;
        if (parts.size() == 2) {
            if (!parseCellRef(parts.at(1).trimmed(), r.bottom, r.right))
                fail(where, QStringLiteral("“%1”不是单元格（如 B3）或区域（如 A4:G32）").arg(text));
            if (r.bottom < r.top)
                std::swap(r.bottom, r.top);
            if (r.right < r.left)
                std::swap(r.right, r.left);
        }
        if (r.bottom > sheet.rows() || r.right > sheet.columns())
            fail(where, QStringLiteral("“%1”在表格之外（表格共 %2 行、%3 列）").arg(text).arg(sheet.rows()).arg(sheet.columns()));
        return r;
    }

    void readCells(const QJsonValue &value, Sheet &sheet) const
    {
        if (value.isUndefined())
            return;
        if (!value.isArray())
            fail(QStringLiteral("cells"), QStringLiteral("应是 [ ] 列表"));
        const QJsonArray entries = value.toArray();
        for (int i = 0; i < entries.size(); ++i) {
            const QString where = QStringLiteral("cells[%1]").arg(i + 1);
            const QJsonObject e = object(entries.at(i), where);
            checkKeys(e, {"at", "text", "merge", "font", "align", "valign", "wrap", "border"}, where);
            if (!e.contains(QStringLiteral("at")))
                fail(where, QStringLiteral("缺少位置 at"));
            const Range r = readRange(e.value(QStringLiteral("at")), join(where, QStringLiteral("at")), sheet);

            // The entry's settings are read once, then given to every cell
            // of its range; what the entry leaves out, the cells keep.
            Format font;
            const QJsonObject fontKeys = e.value(QStringLiteral("font")).toObject();
            if (e.contains(QStringLiteral("font")))
                readFont(e.value(QStringLiteral("font")), join(where, QStringLiteral("font")), font);
            std::optional<Qt::Alignment> halign, valign;
            if (e.contains(QStringLiteral("align")))
                halign = alignment(e.value(QStringLiteral("align")), join(where, QStringLiteral("align")),
                                   {{"left", Qt::AlignLeft}, {"center", Qt::AlignHCenter}, {"right", Qt::AlignRight}});
            if (e.contains(QStringLiteral("valign")))
                valign = alignment(e.value(QStringLiteral("valign")), join(where, QStringLiteral("valign")),
                                   {{"top", Qt::AlignTop}, {"middle", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}});
            std::optional<bool> wrap;
            if (e.contains(QStringLiteral("wrap")))
                wrap = boolean(e.value(QStringLiteral("wrap")), join(where, QStringLiteral("wrap")));
            std::array<std::optional<Line>, 4> border;
            if (e.contains(QStringLiteral("border")))
                border = readBorder(e.value(QStringLiteral("border")), join(where, QStringLiteral("border")));

            if (e.contains(QStringLiteral("merge")) && boolean(e.value(QStringLiteral("merge")), join(where, QStringLiteral("merge")))) {
                for (const Range &m : sheet.merges)
                    if (m.overlaps(r))
                        fail(join(where, QStringLiteral("at")), QStringLiteral("合并区域与前面的合并区域重叠"));
                sheet.merges.append(r);
            }

            for (int row = r.top; row <= r.bottom; ++row) {
                for (int col = r.left; col <= r.right; ++col) {
                    Format &f = sheet.cell(row, col).format;
                    if (fontKeys.contains(QStringLiteral("family")))
                        f.family = font.family;
                    if (fontKeys.contains(QStringLiteral("size")))
                        f.size = font.size;
                    if (fontKeys.contains(QStringLiteral("bold")))
                        f.bold = font.bold;
                    if (halign)
                        f.halign = *halign;
                    if (valign)
                        f.valign = *valign;
                    if (wrap)
                        f.wrap = *wrap;
                    for (int s = 0; s < 4; ++s)
                        if (border[s])
                            f.border[s] = *border[s];
                }
            }
            if (e.contains(QStringLiteral("text")))
                sheet.cell(r.top, r.left).text = string(e.value(QStringLiteral("text")), join(where, QStringLiteral("text")));
        }
    }

    Qt::Alignment alignment(const QJsonValue &v, const QString &where,
                            std::initializer_list<std::pair<const char *, Qt::Alignment>> names) const
    {
        const QString s = string(v, where);
        QStringList allowed;
        for (const auto &[n, a] : names) {
            if (s == QLatin1String(n))
                return a;
            allowed << QLatin1String(n);
        }
        fail(where, QStringLiteral("“%1”应是 %2 之一").arg(s, allowed.join(QStringLiteral("、"))));
    }

    Line line(const QJsonValue &v, const QString &where) const
    {
        const QString s = string(v, where);
        if (s == QLatin1String("none"))
            return Line::None;
        if (s == QLatin1String("thin"))
            return Line::Thin;
        if (s == QLatin1String("thick"))
            return Line::Thick;
        fail(where, QStringLiteral("“%1”应是 none、thin 或 thick").arg(s));
    }

    std::array<std::optional<Line>, 4> readBorder(const QJsonValue &v, const QString &where) const
    {
        std::array<std::optional<Line>, 4> sides;
        if (v.isString()) {
            const QString s = v.toString();
            if (s == QLatin1String("all") || s == QLatin1String("thin"))
                sides.fill(Line::Thin);
            else if (s == QLatin1String("thick"))
                sides.fill(Line::Thick);
            else if (s == QLatin1String("none"))
                sides.fill(Line::None);
            else
                fail(where, QStringLiteral("“%1”应是 all、thick、none，或按边给出的 { }").arg(s));
            return sides;
        }
        const QJsonObject o = object(v, where);
        checkKeys(o, {"left", "top", "right", "bottom"}, where);
        const char *names[4] = {"left", "top", "right", "bottom"};
        for (int s = 0; s < 4; ++s) {
            const QString k = QLatin1String(names[s]);
            if (o.contains(k))
                sides[s] = line(o.value(k), join(where, k));
        }
        return sides;
    }

    QString m_path;
};

// The faces a text is set in: its own, then the faces that have the
// characters it lacks.
const QStringList &familiesOf(const QString &family)
{
    thread_local QHash<QString, QStringList> known;
    auto it = known.find(family);
    if (it == known.end())
        it = known.insert(family, QStringList{family} + printFallbackFaces());
    return *it;
}

// `pixels` is the size in units of 1/1200 inch. The fonts made are kept, so
// that a sheet's many texts of a few sizes share them and the face each
// resolves to.
QFont fontOf(const Format &f, double pixels)
{
    const int size = qMax(1, qRound(pixels));
    thread_local QHash<QString, QFont> made;
    const QString key = f.family + QLatin1Char(f.bold ? '*' : '/') + QString::number(size);
    auto it = made.constFind(key);
    if (it != made.cend())
        return *it;
    QFont font;
    // A character the template's face lacks comes from the first of the
    // fallback faces that has it.
    font.setFamilies(familiesOf(f.family));
    font.setPixelSize(size);
    font.setBold(f.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    if (made.size() > 512)
        made.clear();
    made.insert(key, font);
    return font;
}

// The smallest size a text is shrunk to so that it fits its cell, in points
// as printed, after the sheet is scaled to the paper: smaller print is no
// longer read with ease.
constexpr double kSmallestPrintedPt = 6.0;

// The longest text of a template that is set as a label.
constexpr qsizetype kLongestLabel = 10000;

// A text longer than a page could ever hold: only a damaged template has
// one. Its glyphs are never kept.
constexpr qsizetype kLongText = 100000;

// A sheet is shrunk to fit one page no further than this; a sheet that
// would need more goes on over further pages at the template's own scale.
constexpr double kSmallestScale = 0.1;

QString layoutText(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return t;
}

// A single number, date or time, as the windows write them: a number with
// its sign, thousands separators, decimals, a currency sign before it or a
// percent sign after it; a date (2024-03-09, 2024/3/9, 2024.03.09), a time
// (12:30, 12:30:05) or a date with its time. Broken over two lines its first
// line would read as the whole value. Several values in one text (phone
// numbers, a payment log) are text and wrap between them like any other.
bool isNumber(QStringView text)
{
    static const QRegularExpression single(QStringLiteral(
        R"(^(?:[￥¥$]\s*)?[-+]?(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d+)?%?$)"
        R"(|^(?:\d{4}[-/.]\d{1,2}[-/.]\d{1,2}(?:\s+\d{1,2}:\d{2}(?::\d{2})?)?|\d{1,2}:\d{2}(?::\d{2})?)$)"));
    return single.match(text.trimmed().toString()).hasMatch();
}

// How a text may give way when its cell is too small.
enum class Kind {
    Value,  // written by the program: shrinks, then wraps, anywhere it must
    Label,  // the template's own: runs on into empty cells beside it, shrinks, wraps only at its blanks
    Number, // a number, a date or a time: shrinks on its one line
};

// Where a text's lines may break.
enum class Breaks : quint8 {
    None,     // its own line breaks only
    Blanks,   // and at its blanks: a label's words stay whole
    Anywhere, // between words, or inside one that is wider than its room
};

// A text's lines broken only at its blanks, each line as many words as
// `width` holds: the breaks go in as line separators, so that the text is
// then laid out without wrapping. A word wider than `width` keeps a line of
// its own, wider than the room.
QString brokenAtBlanks(const QString &text, const QFont &font, double width)
{
    if (!text.contains(u' '))
        return text;
    const QFontMetricsF metrics(font);
    const double blank = metrics.horizontalAdvance(u' ');
    QString out;
    out.reserve(text.size());
    double used = 0;   // the width of the line so far
    qsizetype pending = 0; // blanks between the line and the next word
    bool lineEmpty = true;
    for (qsizetype i = 0; i < text.size();) {
        const QChar ch = text.at(i);
        if (ch == QChar::LineSeparator) {
            out += ch;
            used = 0;
            pending = 0;
            lineEmpty = true;
            ++i;
            continue;
        }
        if (ch == u' ') {
            ++pending;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text.at(end) != u' ' && text.at(end) != QChar::LineSeparator)
            ++end;
        const QString word = text.mid(i, end - i);
        const double wordWidth = metrics.horizontalAdvance(word);
        if (!lineEmpty && used + pending * blank + wordWidth > width) {
            out += QChar::LineSeparator;
            used = 0;
        } else {
            // Blanks before a paragraph's first word are its indent.
            out += QString(pending, u' ');
            used += pending * blank;
        }
        out += word;
        used += wordWidth;
        pending = 0;
        lineEmpty = false;
        i = end;
    }
    return out;
}

// Qt's wrapping between words, or anywhere where a word is wider than its
// room, measures a run of characters without a break opportunity to its
// end for every line it makes of it: a run of a hundred thousand letters
// takes seconds, a few million take hours. The lines of a long run that is
// wider than its room are broken here beforehand, where Qt would break them
// (each line as much of the run as the room holds, found by laying the run
// out on its own, a piece at a time, breaking anywhere); the run begins a
// line of its own, and its last line goes on with the words after it. A
// run shorter than this costs Qt no more than a few lines' measure.
constexpr qsizetype kLongRun = 256;
// The piece of a long text laid out at a time.
constexpr qsizetype kPiece = 65536;

// `inserted`, when given, takes where each line break went in, as positions
// in `text` in rising order.
QString withLongRunsBroken(const QString &text, const QFont &font, double width, QVector<qsizetype> *inserted = nullptr)
{
    if (text.size() <= kLongRun)
        return text;
    QTextOption anywhere;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    // Where the run from `from` to `to` breaks into lines: the start of each
    // line after its first.
    const auto lineStarts = [&](qsizetype from, qsizetype to) {
        QVector<qsizetype> starts;
        for (qsizetype at = from; at < to;) {
            const qsizetype n = std::min(kPiece, to - at);
            QTextLayout piece(text.mid(at, n), font);
            piece.setTextOption(anywhere);
            piece.setCacheEnabled(false);
            piece.beginLayout();
            QVector<qsizetype> ends;
            for (QTextLine line = piece.createLine(); line.isValid(); line = piece.createLine()) {
                line.setLineWidth(width);
                ends.append(at + line.textStart() + line.textLength());
            }
            piece.endLayout();
            // Every line but the last ends where the next begins. The last
            // line of a piece that stops short of the run's end may go on:
            // the next piece begins with it.
            for (qsizetype i = 0; i + 1 < ends.size(); ++i)
                starts.append(ends[i]);
            if (at + n >= to)
                break;
            at = ends.size() > 1 ? ends[ends.size() - 2] : at + n;
        }
        return starts;
    };
    QString out;
    qsizetype copied = 0;
    // Breaks the lines of the run from `from` to `to` where they end.
    const auto breakRun = [&](qsizetype from, qsizetype to) {
        const QVector<qsizetype> starts = lineStarts(from, to);
        if (starts.isEmpty())
            return; // the run fits its room
        if (out.isNull())
            out.reserve(text.size() + text.size() / 16);
        out.append(QStringView(text).mid(copied, from - copied));
        if (from > 0 && text.at(from - 1) != QChar::LineSeparator) {
            out += QChar::LineSeparator;
            if (inserted)
                inserted->append(from);
        }
        qsizetype at = from;
        for (qsizetype start : starts) {
            out.append(QStringView(text).mid(at, start - at));
            out += QChar::LineSeparator;
            if (inserted)
                inserted->append(start);
            at = start;
        }
        copied = at;
    };
    // Qt's layout ends a line after any blank as well as at the boundary
    // finder's opportunities, and the finder offers none between numbers
    // with blanks between them ("2024-04-05 1200.00, 2024-05-05"): such a
    // payment log would be broken inside its dates and amounts. A run ends
    // after its blanks too, so only a stretch with neither is broken here.
    const auto breakable = [](QChar c) { return c.isSpace() && c.decompositionTag() != QChar::NoBreak; };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype segment = 0, end = finder.toNextBoundary(); end > 0; segment = end, end = finder.toNextBoundary()) {
        if (end - segment <= kLongRun)
            continue;
        for (qsizetype from = segment, to = segment; from < end; from = to) {
            while (to < end && !breakable(text.at(to)))
                ++to;
            while (to < end && breakable(text.at(to)))
                ++to;
            if (to - from > kLongRun)
                breakRun(from, to);
        }
    }
    if (out.isNull())
        return text;
    out.append(QStringView(text).mid(copied));
    return out;
}

// A text laid out at one size in one width: its lines, their height, the
// widest of them.
struct Measured {
    double height = 0, widest = 0;
    int lines = 0;
    bool fitsWidth = true;
};

// The text with the line breaks that are put in before Qt lays it out.
QString preparedText(const QString &text, const QFont &font, Breaks breaks, double width)
{
    switch (breaks) {
    case Breaks::Blanks: return brokenAtBlanks(text, font, width);
    case Breaks::Anywhere: return withLongRunsBroken(text, font, width);
    case Breaks::None: break;
    }
    return text;
}

// Lays out a prepared text; a layout's text() is that prepared text.
std::shared_ptr<QTextLayout> layOutPrepared(const QString &prepared, const Format &f, double pixels, Breaks breaks,
                                            double width, bool keepGlyphs, Measured *measured)
{
    const QFont font = fontOf(f, pixels);
    auto layout = std::make_shared<QTextLayout>(prepared);
    layout->setFont(font);
    QTextOption option(f.halign);
    option.setWrapMode(breaks == Breaks::Anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);
    // Without its glyphs kept a layout is only its lines: a text of many
    // megabytes is measured without holding its glyphs after.
    layout->setCacheEnabled(keepGlyphs);
    Measured m;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, m.height));
        m.height += line.height();
        m.widest = std::max(m.widest, line.naturalTextWidth());
        ++m.lines;
    }
    layout->endLayout();
    m.fitsWidth = m.widest <= width + 0.5;
    if (measured)
        *measured = m;
    return layout;
}

std::shared_ptr<QTextLayout> layOut(const QString &text, const Format &f, double pixels, Breaks breaks, double width,
                                    bool keepGlyphs, Measured *measured)
{
    return layOutPrepared(preparedText(text, fontOf(f, pixels), breaks, width), f, pixels, breaks, width, keepGlyphs,
                          measured);
}

// A text longer than a page holds, wrapped anywhere, measured a piece at a
// time, so that neither its glyphs nor Qt's working data for millions of
// characters stand in memory together: each piece begins where a line
// begins, and its last line, which the piece's end may have cut short, is
// measured again as the first of the next piece. The lines a text breaks
// into from the start of one of its lines do not depend on the text before
// it. Gives the start of each line, and each place where a line break went
// in before a character, both as positions in `text` in rising order.
struct LongTextLines {
    QVector<qsizetype> starts, breaks;
};

LongTextLines measuredInPieces(const QString &text, const Format &f, double pixels, double width, Measured &m)
{
    const QFont font = fontOf(f, pixels);
    LongTextLines lines;
    QVector<qsizetype> &starts = lines.starts;
    m = Measured{};
    for (qsizetype at = 0; at < text.size();) {
        qsizetype n = std::min(kPiece, text.size() - at);
        if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate())
            --n;
        const bool last = at + n >= text.size();
        QVector<qsizetype> inserted;
        const QString prepared = withLongRunsBroken(text.mid(at, n), font, width, &inserted);
        const auto layout = layOutPrepared(prepared, f, pixels, Breaks::Anywhere, width, false, nullptr);
        const int count = layout->lineCount();
        const int kept = last ? count : std::max(1, count - 1);
        qsizetype next = at + n;
        qsizetype seen = 0; // the breaks put in before the line, as lines go down
        for (int i = 0; i < count; ++i) {
            const QTextLine line = layout->lineAt(i);
            while (seen < inserted.size() && inserted[seen] + seen < line.textStart())
                ++seen;
            const qsizetype start = at + line.textStart() - seen; // in `text`
            if (i >= kept) {
                next = start;
                break;
            }
            starts.append(start);
            m.height += line.height();
            m.widest = std::max(m.widest, line.naturalTextWidth());
            ++m.lines;
        }
        // The breaks within the lines kept; the next piece begins a line and
        // puts none in before its first character.
        for (qsizetype b : std::as_const(inserted))
            if (at + b <= next)
                lines.breaks.append(at + b);
        at = next;
    }
    m.fitsWidth = m.widest <= width + 0.5;
    return lines;
}

// The part of a long text from `from` to `to` with the line breaks its
// measure put in.
QString withBreaksPut(const QString &text, qsizetype from, qsizetype to, const QVector<qsizetype> &breaks)
{
    QString out;
    out.reserve(to - from + 1024);
    qsizetype at = from;
    for (auto it = std::upper_bound(breaks.cbegin(), breaks.cend(), from); it != breaks.cend() && *it < to; ++it) {
        out.append(QStringView(text).mid(at, *it - at));
        out += QChar::LineSeparator;
        at = *it;
    }
    out.append(QStringView(text).mid(at, to - at));
    return out;
}

// The texts laid out so far, by text, face, size, alignment, breaks and
// width: a sheet is laid out again for every scale its fit tries and every
// count of rows a list tries on a sheet, and its template's texts stand on
// every sheet of a list, so each of them is laid out once, however often
// it is fitted and drawn. A text longer than a page holds keeps only its
// measure, and is laid out anew where it is drawn and let go after, so
// that a damaged template's huge cell costs no more memory than one
// layout, and none once printed.
class LaidOutTexts {
public:
    Measured measure(const QString &text, const Format &f, double pixels, Breaks breaks, double width)
    {
        return entry(text, f, pixels, breaks, width).measured;
    }

    // The layout of a text no longer than a page holds.
    std::shared_ptr<QTextLayout> layout(const QString &text, const Format &f, double pixels, Breaks breaks, double width)
    {
        return entry(text, f, pixels, breaks, width).layout;
    }

    // Lets every layout go: a print job keeps what it laid out only until
    // it ends, so that a desk that prints all day holds no more than one
    // printout's texts.
    void clear() { m_entries = QHash<Key, Entry>(); }

    // Where each line of a text longer than a page holds begins in it, and
    // the line breaks put in.
    LongTextLines longTextLines(const QString &text, const Format &f, double pixels, Breaks breaks, double width)
    {
        return entry(text, f, pixels, breaks, width).lines;
    }

private:
    static constexpr qsizetype kMostEntries = 8192;

    struct Key {
        QString text, family;
        int pixels = 0;
        bool bold = false;
        int halign = 0;
        Breaks breaks = Breaks::None;
        double width = 0;
        bool operator==(const Key &o) const
        {
            return pixels == o.pixels && bold == o.bold && halign == o.halign && breaks == o.breaks
                && width == o.width && family == o.family && text == o.text;
        }
        friend size_t qHash(const Key &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.text, k.family, k.pixels, k.bold, k.halign, int(k.breaks), k.width);
        }
    };
    struct Entry {
        Measured measured;
        std::shared_ptr<QTextLayout> layout;
        // Of a text longer than a page holds, in place of its layout.
        LongTextLines lines;
    };

    // The entry stays valid until the next one is stored.
    const Entry &entry(const QString &text, const Format &f, double pixels, Breaks breaks, double width)
    {
        const Key key = keyOf(text, f, pixels, breaks, width);
        if (auto it = m_entries.constFind(key); it != m_entries.cend())
            return *it;
        Entry e;
        if (text.size() > kLongText) {
            // Only a damaged template holds such a text, and it is only ever
            // set wrapped anywhere.
            Q_ASSERT(breaks == Breaks::Anywhere);
            e.lines = measuredInPieces(text, f, pixels, width, e.measured);
        } else {
            e.layout = layOut(text, f, pixels, breaks, width, true, &e.measured);
        }
        return store(key, std::move(e));
    }

    static Key keyOf(const QString &text, const Format &f, double pixels, Breaks breaks, double width)
    {
        // The font takes whole units, so sizes that round alike lay out alike.
        return Key{text, f.family, std::max(1, qRound(pixels)), f.bold, int(f.halign), breaks, width};
    }

    const Entry &store(const Key &key, Entry e)
    {
        if (m_entries.size() >= kMostEntries)
            m_entries.clear();
        return *m_entries.insert(key, std::move(e));
    }

    QHash<Key, Entry> m_entries;
};

LaidOutTexts &laidOut()
{
    thread_local LaidOutTexts texts;
    return texts;
}

} // namespace

// Where everything of a sheet goes on the printable area of its paper: the
// column edges, the row edges (a row grown where a text needs more room
// than its cell gives at the smallest size, an empty row shrunk where it
// gives its height up), each text's size and lines, and the pages with
// their scale.
struct Workbook::Layout {
    struct Text {
        int row = 0, col = 0;
        Range block;                // its cell, or its merged cell
        double left = 0, right = 0; // the room it is set in, padding off, units
        Qt::Alignment valign = Qt::AlignVCenter;
        bool written = false;
        QString content;   // its text, as laid out
        const Format *format = nullptr;
        Breaks breaks = Breaks::None;
        double pixels = 0; // font size, units
        double height = 0; // of all its lines, units
        int lines = 0;
        bool fits = false;  // within its cell's height
        bool whole = true;  // a number on its line, a label's words unbroken
        bool placed = false;
    };
    // A page: runs of rows one under the other (the rows the template
    // repeats, then the page's own), drawn at one scale.
    struct Page {
        QVector<std::pair<int, int>> parts;
        double scale = 1;
    };

    Layout(const Sheet &sheet, QSizeF area);

    double top(const Text &t) const { return y[t.block.top - 1] + padY; }
    double bottom(const Text &t) const { return y[t.block.bottom] - padY; }
    // The room of a text with its padding, the rectangle a reader finds it in.
    QRectF rectOf(const Text &t) const
    {
        return QRectF(QPointF(t.left - padX, y[t.block.top - 1]), QPointF(t.right + padX, y[t.block.bottom]));
    }

    QSizeF area;
    QVector<double> x, y; // units; x[c] is the left edge of column c + 1
    QVector<Text> texts;
    QVector<Page> pages;
    const double padX = mmToUnits(1.0), padY = mmToUnits(0.4);
};

namespace {

using Layout = Workbook::Layout;

// The largest size from `hi` down to `lo` at which the text fits `box`
// whole, set as its kind allows; a text that fits at `hi`, its template's
// size, is measured once. When nothing fits, the text set at `lo` tells by
// its height how much room it needs. Nothing is set smaller than `lo`: a
// number too wide for its cell even so, or a label's word, breaks over
// lines instead (`whole` false), which a layout avoids by a wider column.
struct Fitted {
    double pixels = 0;
    Breaks breaks = Breaks::None;
    Measured measured;
    bool fits = false;
    bool whole = true;
};

Fitted fit(const QString &text, const Format &f, QSizeF box, double lo, double hi, Kind kind)
{
    LaidOutTexts &texts = laidOut();
    const double width = box.width();
    auto fits = [&](const Measured &m) { return m.fitsWidth && m.height <= box.height() + 0.5; };
    auto result = [&](double pixels, Breaks breaks, const Measured &m, bool whole = true) {
        return Fitted{pixels, breaks, m, fits(m), whole};
    };
    auto measure = [&](double pixels, Breaks breaks) { return texts.measure(text, f, pixels, breaks, width); };
    // A text longer than a page could ever hold at the smallest size fits
    // neither its cell nor one line: it is set at that size straight away,
    // each of its sizes tried costing a layout of all of it.
    if (text.size() > kLongText)
        return result(lo, Breaks::Anywhere, measure(lo, Breaks::Anywhere), kind == Kind::Value);
    const Breaks wrap = kind == Kind::Value ? Breaks::Anywhere : Breaks::Blanks;
    const bool oneLineFirst = kind == Kind::Number || !f.wrap;
    const Measured atHi = measure(hi, oneLineFirst ? Breaks::None : wrap);
    if (fits(atHi))
        return result(hi, oneLineFirst ? Breaks::None : wrap, atHi);

    if (oneLineFirst) {
        // On one line the width and height go with the size: the size that
        // fits follows from the size that does not, a little less for the
        // rounding of glyph widths.
        const double widthNeeds = atHi.widest > 0 ? width / atHi.widest : 1.0;
        const double heightNeeds = atHi.height > 0 ? (box.height() + 0.5) / atHi.height : 1.0;
        double p = std::min(hi, hi * std::min(widthNeeds, heightNeeds));
        for (int i = 0; i < 6 && p >= lo - 1e-9; ++i) {
            const Measured m = measure(p, Breaks::None);
            if (fits(m))
                return result(p, Breaks::None, m);
            if (p <= lo)
                break;
            p = std::max(lo, p * 0.98);
        }
        if (kind == Kind::Number) {
            // Whole on one line at the smallest size, its row grown to its
            // height; broken only where its column is too narrow for it.
            const Measured m = measure(lo, Breaks::None);
            if (m.fitsWidth)
                return result(lo, Breaks::None, m);
            return result(lo, Breaks::Anywhere, measure(lo, Breaks::Anywhere), false);
        }
    }

    // Wrapped: the size steps down by about a twentieth, so a text loses no
    // more of its size than it must.
    if (oneLineFirst) {
        const Measured m = measure(hi, wrap);
        if (fits(m))
            return result(hi, wrap, m);
    }
    Measured best = measure(lo, wrap);
    if (!fits(best)) {
        // A label's word wider than its cell even at the smallest size.
        if (!best.fitsWidth && wrap == Breaks::Blanks)
            return result(lo, Breaks::Anywhere, measure(lo, Breaks::Anywhere), false);
        return result(lo, wrap, best);
    }
    double good = lo, bad = hi;
    while (bad - good > std::max(1.0, good * 0.05)) {
        const double mid = (good + bad) / 2;
        const Measured m = measure(mid, wrap);
        if (fits(m)) {
            good = mid;
            best = m;
        } else {
            bad = mid;
        }
    }
    return result(good, wrap, best);
}
// Whether a merged cell goes on below row `r`.
bool spansBreak(const Sheet &sheet, int r)
{
    for (const Range &m : sheet.merges)
        if (m.top <= r && m.bottom > r)
            return true;
    return false;
}

} // namespace

Workbook::Layout::Layout(const Sheet &sheet, QSizeF area) : area(area)
{
    const int rowCount = sheet.rows(), colCount = sheet.columns();
    x.resize(colCount + 1);
    y.resize(rowCount + 1);
    for (int c = 0; c < colCount; ++c)
        x[c + 1] = x[c] + mmToUnits(sheet.columnWidths[c]);
    QVector<double> heights(rowCount);
    for (int r = 0; r < rowCount; ++r)
        heights[r] = mmToUnits(sheet.rowHeights[r]);
    auto edges = [&] {
        for (int r = 0; r < rowCount; ++r)
            y[r + 1] = y[r] + heights[r];
    };
    edges();
    const double width = x.last(), templateHeight = y.last();
    if (width <= 0 || templateHeight <= 0 || area.isEmpty())
        return;

    // The texts shown, each in its cell or in the merged cell it begins; a
    // text under a merged cell is hidden, as in any spreadsheet.
    struct Item {
        Kind kind;
        double boxHeight; // of its cell before any row grows, padding off
        double hi = -1;   // the largest size it was last fitted with
    };
    QVector<Item> items;
    QVector<char> hasText(rowCount + 1, 0), hasWritten(rowCount + 1, 0);
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
        const Cell &cell = it.value();
        if (cell.text.isEmpty())
            continue;
        const int r = int(it.key() >> 32), c = int(it.key() & 0xffffffffu);
        Range block{r, c, r, c};
        if (const Range *m = sheet.mergeAt(r, c)) {
            if (m->top != r || m->left != c)
                continue;
            block = *m;
        }
        Text t;
        t.row = r;
        t.col = c;
        t.block = block;
        t.left = x[block.left - 1] + padX;
        t.right = x[block.right] - padX;
        t.valign = cell.format.valign;
        t.written = cell.written;
        t.content = layoutText(cell.text);
        t.format = &cell.format;
        texts.append(t);
        // A template's text longer than a page could ever hold (a damaged
        // file) is set as a written value is: its words cannot stay whole
        // anyway, and breaking it only at blanks costs far more.
        const Kind kind = isNumber(cell.text)                                ? Kind::Number
                          : cell.written || cell.text.size() > kLongestLabel ? Kind::Value
                                                                             : Kind::Label;
        items.append(Item{kind, y[block.bottom] - y[block.top - 1] - 2 * padY});
        for (int row = block.top; row <= block.bottom; ++row) {
            hasText[row] = 1;
            hasWritten[row] = hasWritten[row] || cell.written;
        }
    }

    // The empty rows below the last rows written: room the program left for
    // more records, the first to give their height up when rows grow. Empty
    // rows between written ones are part of the card's layout and keep it.
    QVector<char> slack(rowCount + 1, 0);
    double slackHeight = 0;
    int roomFrom = 0;
    for (int r = rowCount; r >= 2 && roomFrom == 0; --r)
        if (!hasText[r] && hasWritten[r - 1])
            roomFrom = r;
    for (int r = roomFrom; r >= 2 && r <= rowCount && !hasText[r]; ++r) {
        slack[r] = 1;
        slackHeight += heights[r - 1];
    }

    // A template's label wider than its cell runs on into the empty cells
    // on the side its alignment leaves open, as far as a ruled line or a
    // cell with a text, as in a spreadsheet.
    auto line = [&](int r, int c, Side s) {
        auto it = sheet.cells.constFind(cellKey(r, c));
        return it == sheet.cells.cend() ? Line::None : it->format.border[s];
    };
    auto open = [&](const Range &b, int into, int from) {
        if (into < 1 || into > colCount)
            return false;
        for (int r = b.top; r <= b.bottom; ++r) {
            auto it = sheet.cells.constFind(cellKey(r, into));
            if ((it != sheet.cells.cend() && !it->text.isEmpty()) || sheet.mergeAt(r, into))
                return false;
            const bool right = into > from;
            if (line(r, from, right ? Right : Left) != Line::None || line(r, into, right ? Left : Right) != Line::None)
                return false;
        }
        return true;
    };
    auto runOn = [&](Text &t, Qt::Alignment halign, double need) {
        const Range &b = t.block;
        if (halign & Qt::AlignRight) {
            for (int c = b.left - 1; t.right - t.left < need && open(b, c, c + 1); --c)
                t.left = x[c - 1] + padX;
        } else if (halign & Qt::AlignHCenter) {
            const double centre = (t.left + t.right) / 2;
            for (int l = b.left - 1, r = b.right + 1; t.right - t.left < need && open(b, l, l + 1) && open(b, r, r - 1);
                 --l, ++r) {
                const double half = std::min(centre - (x[l - 1] + padX), x[r] - padX - centre);
                t.left = centre - half;
                t.right = centre + half;
            }
        } else {
            for (int c = b.right + 1; t.right - t.left < need && open(b, c, c - 1); ++c)
                t.right = x[c] - padX;
        }
    };

    // Each text at the largest size that fits its cell at the sheet's scale
    // `scale`, no smaller than the smallest printed size; the growth of each
    // row where a text does not fit even so.
    auto place = [&](double scale) {
        const double lo = ptToUnits(kSmallestPrintedPt) / scale;
        QVector<double> growth(rowCount, 0.0);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            Text &t = texts[i];
            Item &item = items[i];
            const Format &f = *t.format;
            const double hi = std::max(ptToUnits(f.size), lo);
            // A text fitted before keeps its size while the sizes it may
            // take still reach it: a smaller scale only takes the smallest
            // sizes away.
            const bool kept = t.placed && t.fits && t.pixels >= lo - 1e-9 && item.hi == hi;
            if (!kept) {
                Fitted fitted = fit(t.content, f, QSizeF(t.right - t.left, item.boxHeight), lo, hi, item.kind);
                if (item.kind == Kind::Label && !f.wrap && fitted.pixels < hi) {
                    const double before = t.right - t.left;
                    runOn(t, f.halign, laidOut().measure(t.content, f, hi, Breaks::None, before).widest);
                    if (t.right - t.left > before)
                        fitted = fit(t.content, f, QSizeF(t.right - t.left, item.boxHeight), lo, hi, item.kind);
                }
                t.pixels = fitted.pixels;
                t.breaks = fitted.breaks;
                t.height = fitted.measured.height;
                t.lines = fitted.measured.lines;
                t.fits = fitted.fits;
                t.whole = fitted.whole;
                t.placed = true;
                item.hi = hi;
            }
            // The text makes the last row of its cell taller, as a
            // spreadsheet row grows with its text, rather than losing lines;
            // texts of other cells only gain room by it.
            if (t.height > item.boxHeight)
                growth[t.block.bottom - 1] = std::max(growth[t.block.bottom - 1], t.height - item.boxHeight + 1);
        }
        return growth;
    };
    auto tallness = [&](const QVector<double> &growth) {
        double h = templateHeight;
        for (double g : growth)
            h += g;
        return h;
    };

    // The template's sheet is scaled down to its page as a whole. Where rows
    // grow, the empty rows give their height up first, then the sheet
    // shrinks further as a whole, as a spreadsheet fits its sheet to one
    // page, its texts set anew at each scale so that none prints smaller
    // than the smallest size, as far as its labels' words and its numbers
    // stay whole. A smaller scale only makes texts need more room, so each
    // step down is no further than the page needs.
    const double templateScale = std::min({1.0, area.width() / width, area.height() / templateHeight});
    // The scale of the template's own rows: what a sheet that goes on over
    // pages prints at.
    const int own = std::clamp(sheet.templateRows, 1, rowCount);
    const double ownScale = std::min({1.0, area.width() / width, area.height() / y[own]});
    // Whether a number or a label's word is broken at the current scale
    // that stays whole at the template's own: the sheet goes on over pages
    // rather than shrink that far.
    auto brokenAnew = [&] {
        const double lo = ptToUnits(kSmallestPrintedPt) / ownScale;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const Text &t = texts[i];
            if (t.whole || items[i].kind == Kind::Value)
                continue;
            const double hi = std::max(ptToUnits(t.format->size), lo);
            if (fit(t.content, *t.format, QSizeF(t.right - t.left, items[i].boxHeight), lo, hi, items[i].kind).whole)
                return true;
        }
        return false;
    };
    double scale = templateScale;
    QVector<double> growth = place(scale);
    bool onePage = false;
    QVector<Text> atTemplateScale;
    QVector<double> growthAtTemplateScale;
    for (int round = 0; round < 40; ++round) {
        if (brokenAnew())
            break;
        const double least = tallness(growth) - slackHeight;
        if (scale * least <= area.height() * (1 + 1e-6)) {
            onePage = true;
            break;
        }
        if (round == 0) {
            atTemplateScale = texts;
            growthAtTemplateScale = growth;
        }
        const double next = area.height() / least * 0.9995;
        if (next < kSmallestScale)
            break;
        scale = next;
        growth = place(scale);
    }
    if (!onePage) {
        // Too long for one page even at the smallest size: the scale of the
        // template's own rows, over as many pages as it takes.
        scale = ownScale;
        if (scale == templateScale && !atTemplateScale.isEmpty()) {
            texts = atTemplateScale;
            growth = growthAtTemplateScale;
        } else {
            for (Item &item : items)
                item.hi = -1;
            growth = place(scale);
        }
    }
    // The empty rows give up their height whole, the last first, as far as
    // the page needs: the table ends the sooner, its rows as the template
    // draws them. A sheet that goes on over pages keeps them.
    for (int r = 0; r < rowCount; ++r)
        heights[r] += growth[r];
    double excess = onePage ? tallness(growth) - area.height() / scale : 0;
    for (int r = rowCount; r >= 1 && excess > 1e-9; --r) {
        if (slack[r]) {
            excess -= heights[r - 1];
            heights[r - 1] = 0;
        }
    }
    edges();

    if (onePage) {
        pages.append(Page{{{1, rowCount}}, std::min(scale, area.height() / y.last())});
        return;
    }

    // The rows of a page: as many as fit at the sheet's scale, never
    // breaking a merged cell, the rows the template repeats atop every page
    // after the first; the rows below the last written one go with it, so
    // that no page holds only the template's own texts and lines.
    int lastWritten = 0;
    for (const Text &t : texts)
        if (t.written)
            lastWritten = std::max(lastWritten, t.block.bottom);
    if (lastWritten == 0)
        lastWritten = rowCount;
    auto breakable = [&](int r) { return r == rowCount || (r < lastWritten && !spansBreak(sheet, r)); };
    const double pageHeight = area.height() / scale;
    // Rows that would take more than half of every page are not repeated:
    // only a damaged template has a heading that tall.
    const bool repeat = sheet.repeatFirst > 0 && sheet.repeatLast <= rowCount
        && y[sheet.repeatLast] - y[sheet.repeatFirst - 1] <= pageHeight / 2;
    int first = 1;
    while (first <= rowCount) {
        Page page;
        if (repeat && !pages.isEmpty() && first > sheet.repeatLast)
            page.parts.append({sheet.repeatFirst, sheet.repeatLast});
        const double room = pageHeight - (page.parts.isEmpty() ? 0 : y[sheet.repeatLast] - y[sheet.repeatFirst - 1]);
        int last = 0;
        for (int r = first; r <= rowCount && y[r] - y[first - 1] <= room + 0.5; ++r)
            if (breakable(r))
                last = r;
        if (last == 0) {
            // Not even one unbroken block fits: it takes a page of its own,
            // scaled down further.
            last = first;
            while (!breakable(last))
                ++last;
        } else if (last < rowCount) {
            // A few rows of the template's own at the foot of a page (a
            // heading) go over with what they head.
            int lead = last;
            while (lead >= first && !hasWritten[lead])
                --lead;
            if (lead >= first && lead < last && breakable(lead) && y[last] - y[lead] <= pageHeight / 10)
                last = lead;
        }
        page.parts.append({first, last});
        double h = 0;
        for (const auto &[a, b] : page.parts)
            h += y[b] - y[a - 1];
        page.scale = std::min(scale, h > 0 ? area.height() / h : scale);
        pages.append(page);
        first = last + 1;
    }
}

namespace {

// The layout of the sheet on a printable area in units, kept with the sheet
// until a cell changes.
std::shared_ptr<const Layout> layoutOf(const Sheet &sheet, QSizeF area)
{
    if (!sheet.layout || std::abs(sheet.layout->area.width() - area.width()) > 0.01
        || std::abs(sheet.layout->area.height() - area.height()) > 0.01)
        sheet.layout = std::make_shared<const Layout>(sheet, area);
    return sheet.layout;
}

void drawText(QPainter &p, const Layout &layout, const Layout::Text &t)
{
    if (!t.placed)
        return;
    const double boxTop = layout.top(t), boxBottom = layout.bottom(t);
    double top = boxTop;
    if (t.valign & Qt::AlignVCenter)
        top += (boxBottom - boxTop - t.height) / 2;
    else if (t.valign & Qt::AlignBottom)
        top += boxBottom - boxTop - t.height;
    top = std::max(top, boxTop);
    // Draws a run's lines from `top` down; false once a line falls outside
    // the cell: a line that the cell cannot show whole is left out, never
    // drawn cut through its characters.
    const auto drawLines = [&](const QTextLayout &run) {
        for (int i = 0; i < run.lineCount(); ++i) {
            const QTextLine line = run.lineAt(i);
            if (top + line.y() + line.height() > boxBottom + 0.5)
                return false;
            line.draw(&p, QPointF(t.left, top));
        }
        return true;
    };
    const double width = t.right - t.left;
    if (t.content.size() <= kLongText) {
        drawLines(*laidOut().layout(t.content, *t.format, t.pixels, t.breaks, width));
        return;
    }
    // A thousand lines at a time, from where its measure found them, each
    // run laid out on its own and let go once drawn: the glyphs of millions
    // of characters never stand in memory together, and each line stands
    // where its run's own positions put it.
    const LongTextLines text = laidOut().longTextLines(t.content, *t.format, t.pixels, t.breaks, width);
    for (qsizetype first = 0, count = text.starts.size(); first < count; first += 1000) {
        const qsizetype from = text.starts[first];
        const qsizetype to = first + 1000 < count ? text.starts[first + 1000] : t.content.size();
        Measured run;
        const auto lines = layOutPrepared(withBreaksPut(t.content, from, to, text.breaks), *t.format, t.pixels, t.breaks,
                                          width, true, &run);
        if (!drawLines(*lines))
            return;
        top += run.height;
    }
}

// The ruled lines of a page: each cell's sides, the lines of neighbouring
// cells joined into one where they meet, so that a table of a few hundred
// cells is drawn as a few dozen lines.
class Rules {
public:
    void add(bool across, Line line, double at, double from, double to)
    {
        m_segments[across][line == Line::Thick].append({at, std::min(from, to), std::max(from, to)});
    }

    // Thin lines first: a thick line over a thin one at the same place
    // shows thick.
    void draw(QPainter &p)
    {
        for (int thick = 0; thick < 2; ++thick) {
            QPen pen(Qt::black, ptToUnits(thick ? 1.5 : 0.5));
            pen.setCapStyle(Qt::SquareCap);
            QVector<QLineF> lines;
            for (int across = 0; across < 2; ++across) {
                QVector<Segment> &all = m_segments[across][thick];
                std::sort(all.begin(), all.end(), [](const Segment &a, const Segment &b) {
                    return a.at < b.at || (a.at == b.at && a.from < b.from);
                });
                for (qsizetype i = 0; i < all.size();) {
                    Segment run = all[i++];
                    while (i < all.size() && std::abs(all[i].at - run.at) < 0.01 && all[i].from <= run.to + 0.01)
                        run.to = std::max(run.to, all[i++].to);
                    lines.append(across ? QLineF(run.from, run.at, run.to, run.at) : QLineF(run.at, run.from, run.at, run.to));
                }
            }
            if (!lines.isEmpty()) {
                p.setPen(pen);
                p.drawLines(lines);
            }
        }
    }

private:
    struct Segment {
        double at, from, to;
    };
    QVector<Segment> m_segments[2][2]; // upright or across, thin or thick
};

// Draws page `page` of the sheet in units of 1/1200 inch from the painter's
// origin.
void drawPage(QPainter &p, const Sheet &sheet, const Layout &layout, int page)
{
    if (page >= layout.pages.size())
        return;
    const Layout::Page &pg = layout.pages[page];
    p.scale(pg.scale, pg.scale);
    const QVector<double> &x = layout.x, &y = layout.y;
    Rules rules;
    double at = 0;
    p.setPen(Qt::black);
    for (const auto &[first, last] : pg.parts) {
        // The part's rows stand `shift` lower on the page than on the sheet.
        const double shift = at - y[first - 1];
        auto onPart = [&, first = first, last = last](int r) { return r >= first && r <= last; };

        p.save();
        p.translate(0, shift);
        for (const Layout::Text &t : layout.texts)
            if (onPart(t.row))
                drawText(p, layout, t);
        p.restore();

        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
            const Format &f = it.value().format;
            const int r = int(it.key() >> 32), c = int(it.key() & 0xffffffffu);
            if (!onPart(r) || c >= x.size() || (f.border[0] == Line::None && f.border[1] == Line::None
                                                  && f.border[2] == Line::None && f.border[3] == Line::None))
                continue;
            const Range *m = sheet.mergeAt(r, c);
            const double l = x[c - 1], rt = x[c], t = y[r - 1] + shift, b = y[r] + shift;
            for (int s = 0; s < 4; ++s) {
                if (f.border[s] == Line::None)
                    continue;
                // Inside a merged cell only its outline is drawn.
                if (m && ((s == Left && c > m->left) || (s == Right && c < m->right)
                          || (s == Top && r > m->top) || (s == Bottom && r < m->bottom)))
                    continue;
                // A row that gave its height up draws no upright line.
                if ((s == Left || s == Right) && b - t < 0.5)
                    continue;
                switch (s) {
                case Left: rules.add(false, f.border[s], l, t, b); break;
                case Right: rules.add(false, f.border[s], rt, t, b); break;
                case Top: rules.add(true, f.border[s], t, l, rt); break;
                case Bottom: rules.add(true, f.border[s], b, l, rt); break;
                }
            }
        }
        at += y[last] - y[first - 1];
    }
    rules.draw(p);
}

QPageLayout pageLayoutOf(const Sheet &sheet)
{
    return QPageLayout(sheet.pageSize, sheet.orientation, sheet.margins, QPageLayout::Millimeter);
}

void applyPageLayout(QPrinter &printer, const Sheet &sheet)
{
    if (!printer.setPageLayout(pageLayoutOf(sheet))) {
        // A printer with wider unprintable edges than the template's margins:
        // keep paper and orientation and let the printer's margins stand.
        printer.setPageSize(sheet.pageSize);
        printer.setPageOrientation(sheet.orientation);
    }
}

QString pdfFolder()
{
    const QString fromEnv = qEnvironmentVariable("PELORA_PRINT_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QSettings(QStringLiteral("Pelora"), QStringLiteral("Pelora")).value(QStringLiteral("print/pdfDir")).toString();
}

QPrinterInfo chosenPrinter()
{
    const QString wanted = QSettings(QStringLiteral("Pelora"), QStringLiteral("Pelora"))
                               .value(QStringLiteral("print/printer")).toString();
    if (!wanted.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(wanted);
        if (info.isNull())
            throw WorkbookError(QStringLiteral("找不到设置中指定的打印机“%1”。").arg(wanted));
        return info;
    }
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (all.isEmpty())
            throw WorkbookError(QStringLiteral("没有可用的打印机。请先安装打印机，或在设置中指定 PDF 输出文件夹。"));
        info = all.first();
    }
    return info;
}

} // namespace

// One printed document: a PDF file written under a temporary name, or one
// job on the printer. Its pages share one painter, so a PDF embeds the
// fonts once however many pages it has. Dropped unless finished: the
// temporary file goes, the printer job is cancelled.
class Workbook::Document {
public:
    Document(const QString &name, const QString &folder) : m_name(name), m_folder(folder)
    {
        if (m_folder.isEmpty()) {
            m_printer = std::make_unique<QPrinter>(chosenPrinter(), QPrinter::HighResolution);
        } else {
            if (!QDir().mkpath(m_folder))
                throw WorkbookError(QStringLiteral("无法创建打印输出文件夹“%1”。").arg(m_folder));
            m_temp = std::make_unique<QTemporaryFile>(QDir(m_folder).filePath(QStringLiteral(".%1-XXXXXX.part").arg(m_name)));
            if (!m_temp->open())
                throw WorkbookError(QStringLiteral("无法在文件夹“%1”中写入打印文件：%2。").arg(m_folder, m_temp->errorString()));
            m_temp->close();
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(m_temp->fileName());
            m_printer->setCreator(QStringLiteral("Pelora"));
            m_printer->setFontEmbeddingEnabled(true);
        }
        m_printer->setDocName(m_name);
    }

    ~Document()
    {
        if (m_painter.isActive()) {
            if (!m_temp)
                m_printer->abort();
            m_painter.end();
        }
    }

    // Draws the sheet on a page of its own, scaled down when it is larger
    // than the printable area; a sheet whose texts need more room than its
    // page gives goes on over the next pages.
    void addPage(const Sheet &sheet)
    {
        const QPageLayout layout = pageLayoutOf(sheet);
        if (!m_painter.isActive()) {
            applyPageLayout(*m_printer, sheet);
            if (!m_painter.begin(m_printer.get()))
                throw WorkbookError(QStringLiteral("打印“%1”失败：无法开始打印。").arg(m_name));
        } else {
            // A page of another paper or orientation than the one before.
            if (!layout.isEquivalentTo(m_layout))
                applyPageLayout(*m_printer, sheet);
            newPage();
        }
        m_layout = layout;
        const double perUnit = m_printer->resolution() / kUnitsPerInch;
        // The printable area in millimetres, not in whole device pixels, so a
        // template that fills the page exactly is not shrunk by rounding.
        const QSizeF area = m_printer->pageLayout().paintRect(QPageLayout::Millimeter).size();
        const auto sheetLayout = layoutOf(sheet, QSizeF(mmToUnits(area.width()), mmToUnits(area.height())));
        // Only characters outside the basic plane need the character maps
        // mended.
        for (const Layout::Text &t : sheetLayout->texts) {
            const QString &text = sheet.cells.constFind(cellKey(t.row, t.col))->text;
            if (std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isHighSurrogate(); }))
                m_printedText += text;
        }
        for (int page = 0; page < std::max<qsizetype>(1, sheetLayout->pages.size()); ++page) {
            if (page > 0)
                newPage();
            m_painter.save();
            m_painter.scale(perUnit, perUnit);
            drawPage(m_painter, sheet, *sheetLayout, page);
            m_painter.restore();
            if (m_printer->printerState() == QPrinter::Error)
                throw WorkbookError(QStringLiteral("打印“%1”失败：打印机或输出文件出错。").arg(m_name));
        }
        ++m_pages;
    }

    int pages() const { return m_pages; }

private:
    void newPage()
    {
        if (!m_printer->newPage())
            throw WorkbookError(QStringLiteral("打印“%1”失败：打印机或输出文件出错。").arg(m_name));
    }

public:

    // Ends the document; the PDF file's final name, empty for a printer.
    QString finish()
    {
        if (!m_painter.end() || m_printer->printerState() == QPrinter::Error)
            throw WorkbookError(QStringLiteral("打印“%1”失败：打印机或输出文件出错。").arg(m_name));
        if (!m_temp)
            return QString();
        if (QFileInfo(m_temp->fileName()).size() == 0)
            throw WorkbookError(QStringLiteral("打印“%1”失败：PDF 文件没有写成。").arg(m_name));
        // Characters outside the basic plane get their entries in the file's
        // character maps, so that they read back as they print; where that
        // cannot be done the file stays as drawn and the printout stands.
        addSupplementaryCharacterMaps(m_temp->fileName(), m_printedText);
        return publish();
    }

private:
    // The rename never replaces an existing file (Qt renames without
    // replacing), so documents finished within one second get the next
    // number.
    QString publish()
    {
        const QDir dir(m_folder);
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (int n = 1; n < 100000; ++n) {
            const QString target = dir.filePath(QStringLiteral("%1-%2-%3.pdf").arg(m_name, stamp).arg(n, 3, 10, QLatin1Char('0')));
            if (QFileInfo::exists(target))
                continue;
            if (m_temp->rename(target)) {
                m_temp->setAutoRemove(false);
                // The temporary file was private to us; the printout is not.
                QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                  | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
                return target;
            }
            if (!QFileInfo::exists(target))
                throw WorkbookError(QStringLiteral("无法保存打印文件“%1”：%2。").arg(target, m_temp->errorString()));
        }
        throw WorkbookError(QStringLiteral("文件夹“%1”中同名的打印文件太多。").arg(m_folder));
    }

    QString m_name;
    QString m_folder;
    std::unique_ptr<QTemporaryFile> m_temp;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QPageLayout m_layout;
    int m_pages = 0;
    QString m_printedText; // every text drawn, for the PDF's character maps
};

Workbook::Workbook(QObject *parent) : QObject(parent), m_sheet(std::make_unique<Sheet>())
{
    ensureFontSubstitution();
}

Workbook::~Workbook()
{
    AbortJob();
}

void Workbook::LoadTemplate(const QString &path)
{
    m_sheet = TemplateReader(path).read();
}

QString Workbook::SheetCell(int row, int col) const
{
    auto it = m_sheet->cells.constFind(cellKey(row, col));
    return it == m_sheet->cells.cend() ? QString() : it->text;
}

void Workbook::setSheetCell(int row, int col, const QString &text)
{
    if (row < 1 || col < 1 || row > kMaxRow || col > kMaxColumn)
        throw WorkbookError(QStringLiteral("单元格位置（第 %1 行，第 %2 列）无效：行应在 1 到 %3 之间，列应在 1 到 %4 之间。")
                                .arg(row).arg(col).arg(kMaxRow).arg(kMaxColumn));
    m_sheet->grow(row, col);
    Cell &cell = m_sheet->cell(row, col);
    cell.text = text;
    cell.written = true;
    m_sheet->layout.reset();
}

int Workbook::printedPages() const
{
    const QRectF paint = pageLayoutOf(*m_sheet).paintRect(QPageLayout::Millimeter);
    const auto layout = layoutOf(*m_sheet, QSizeF(mmToUnits(paint.width()), mmToUnits(paint.height())));
    return std::max<int>(1, int(layout->pages.size()));
}

void Workbook::renderSheet(QPainter &painter, const QRectF &target) const
{
    const QPageLayout layout = pageLayoutOf(*m_sheet);
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    const QSizeF size(mmToUnits(paper.width()), mmToUnits(paper.height()));
    if (size.isEmpty() || target.isEmpty())
        return;
    const double fit = std::min(target.width() / size.width(), target.height() / size.height());
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(fit, fit);
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    painter.setPen(Qt::black);
    painter.translate(mmToUnits(paint.left()), mmToUnits(paint.top()));
    const auto sheetLayout = layoutOf(*m_sheet, QSizeF(mmToUnits(paint.width()), mmToUnits(paint.height())));
    drawPage(painter, *m_sheet, *sheetLayout, 0);
    painter.restore();
}

QVector<Workbook::PrintedText> Workbook::printedTexts() const
{
    const QRectF paint = pageLayoutOf(*m_sheet).paintRect(QPageLayout::Millimeter);
    const auto layout = layoutOf(*m_sheet, QSizeF(mmToUnits(paint.width()), mmToUnits(paint.height())));
    const double pointsPerUnit = 72.0 / kUnitsPerInch;
    const QPointF origin(mmToUnits(paint.left()), mmToUnits(paint.top()));
    QVector<PrintedText> placed;
    for (int page = 0; page < layout->pages.size(); ++page) {
        const Layout::Page &pg = layout->pages[page];
        double at = 0;
        for (const auto &[first, last] : pg.parts) {
            for (const Layout::Text &t : layout->texts) {
                if (t.row < first || t.row > last)
                    continue;
                const QRectF box = layout->rectOf(t).translated(0, at - layout->y[first - 1]);
                const QRectF onPaper(origin + box.topLeft() * pg.scale, box.size() * pg.scale);
                placed.append({t.row, t.col, page,
                               QRectF(onPaper.topLeft() * pointsPerUnit, onPaper.size() * pointsPerUnit),
                               t.pixels * pg.scale * pointsPerUnit, t.lines});
            }
            at += layout->y[last] - layout->y[first - 1];
        }
    }
    return placed;
}

void Workbook::PrintSheet()
{
    print();
}

void Workbook::PrintSheetDirect(bool)
{
    print();
}

void Workbook::print()
{
    if (m_jobDepth > 0) {
        // The job's first page names the document and decides where it goes.
        if (!m_job)
            m_job = std::make_unique<Document>(m_sheet->name, pdfFolder());
        m_job->addPage(*m_sheet);
        return;
    }
    m_lastOutputFile.clear();
    const auto release = qScopeGuard([] { laidOut().clear(); });
    Document document(m_sheet->name, pdfFolder());
    document.addPage(*m_sheet);
    m_lastOutputFile = document.finish();
}

void Workbook::BeginJob()
{
    if (m_jobDepth++ == 0) {
        m_job.reset();
        m_lastOutputFile.clear();
        // A long printout keeps the program busy; the pointer says so until
        // the job is complete or dropped.
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

void Workbook::EndJob()
{
    if (m_jobDepth == 0 || --m_jobDepth > 0)
        return;
    const auto restore = qScopeGuard([] {
        laidOut().clear();
        restoreCursor();
    });
    std::unique_ptr<Document> job = std::move(m_job);
    if (job)
        m_lastOutputFile = job->finish();
}

void Workbook::DiscardJobPages()
{
    if (m_jobDepth > 0)
        m_job.reset();
}

void Workbook::AbortJob()
{
    if (m_jobDepth == 0)
        return;
    m_jobDepth = 0;
    m_job.reset();
    laidOut().clear();
    restoreCursor();
}

void Workbook::restoreCursor()
{
    if (qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

PrintJob::PrintJob(Workbook &workbook) : m_workbook(workbook)
{
    m_workbook.BeginJob();
}

PrintJob::~PrintJob()
{
    if (!m_finished)
        m_workbook.AbortJob();
}

void PrintJob::finish()
{
    m_finished = true;
    m_workbook.EndJob();
}

} // namespace platform
