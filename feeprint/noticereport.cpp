/*
 * Shows and prints one notice for each record of a borrowed record set. The constructor places
 * named controls on the cells of a sheet; the caller then sets their fields, captions and
 * visibility through Sections and Controls, and gives the data source before calling Show. Screen
 * and printer share fill, which writes one record into whatever workbook m_sheet points to. Pages
 * count from 1 and records from 0, and page 0 means that no page has been shown yet.
 */
#include "feeprint/noticereport.h"

#include "shell/helpers/printjob.h"

#include "platform/msgbox.h"
#include "platform/twips.h"
#include "platform/workbook.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>

#include <optional>

using namespace platform;

namespace pelora::feeprint {

namespace {

// Fifteen lines from row 8 take rows 8 to 22; the boxes below start at row 23, so more lines would
// run into them.
constexpr int kFirstLineRow = 8;
constexpr int kLines = 15;
constexpr int kPositions = 10;
// Has to clear the buttons, which end at 440 twips (60 + 380).
constexpr int kBarHeight = 500; // twips

} // namespace

QString noticeLayoutPath()
{
    // The ":/" prefix names a Qt resource, so the layout has to be built into the program under
    // this path.
    return QStringLiteral(":/feeprint/NoticeReport.vts");
}

NoticeControl &NoticeSection::Controls(const QString &name)
{
    auto it = m_controls.find(name);
    if (it == m_controls.end())
        throw ado::Error(QStringLiteral("找不到控件“%1”。").arg(name), ado::adErrItemNotFound);
    // The reference points into the hash and could be invalidated by an insertion; controls are
    // added in the report's constructor, before a caller can hold one.
    return *it;
}

void NoticeSection::add(const QString &name, NoticeControl control)
{
    // Names have to be unique: a second insert would replace the control but list its name twice.
    // The separate list exists because QHash keeps no order.
    m_controls.insert(name, std::move(control));
    m_order << name;
}

NoticeReport::NoticeReport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NoticeReport"));
    setWindowTitle(QStringLiteral("NoticeReport"));
    m_sheet = new Workbook(this);

    // The band: ten text boxes a line (positions 1 to 9 in the first nine
    // columns, position 0 last), then the notice's own boxes and labels.
    NoticeSection &s = m_section;
    for (int n = 1; n <= kLines * kPositions; ++n) {
        // Counting from n - 1 keeps the tenth box on its own line: text10 is row 8, column 10,
        // text11 is row 9, column 1, and text150 is row 22, column 10.
        const int line = (n - 1) / kPositions;
        const int position = n % kPositions;
        s.add(QStringLiteral("text%1").arg(n),
              NoticeControl(kFirstLineRow + line, position == 0 ? kPositions : position));
    }
    // Both titles, and both wordings further down, start out visible. Nothing in the report
    // chooses between them, so the caller has to hide the set that does not apply.
    s.add(QStringLiteral("lbl1"), NoticeControl(1, 1, QStringLiteral("交   款   通   知   单")));
    s.add(QStringLiteral("l1"), NoticeControl(2, 1, QStringLiteral("催   款   通   知   单")));
    s.add(QStringLiteral("lblyf"), NoticeControl(3, 1));
    s.add(QStringLiteral("tgsmc"), NoticeControl(4, 1));
    s.add(QStringLiteral("tbh"), NoticeControl(4, 8));
    s.add(QStringLiteral("lbl2"), NoticeControl(5, 1, QStringLiteral("请贵单位在交费限期内到物业管理处交纳下列费用：")));
    s.add(QStringLiteral("l2"), NoticeControl(6, 1, QStringLiteral("贵单位下列费用已超过交费限期，请接到本通知后尽快交纳：")));
    s.add(QStringLiteral("lbl3"), NoticeControl(23, 1, QStringLiteral("本月应交费用(￥)：")));
    s.add(QStringLiteral("tzfy"), NoticeControl(23, 7));
    s.add(QStringLiteral("thj"), NoticeControl(24, 7));
    s.add(QStringLiteral("lbl4"), NoticeControl(25, 1, QStringLiteral("逾期未交者按日加收滞纳金，滞纳金比例：")));
    s.add(QStringLiteral("lblznj"), NoticeControl(25, 7));
    s.add(QStringLiteral("l3"), NoticeControl(26, 1, QStringLiteral("请于接到本通知后三日内交清，逾期将按有关规定处理。")));
    s.add(QStringLiteral("lbl5"), NoticeControl(27, 1, QStringLiteral("交款地点：物业管理处财务室")));
    s.add(QStringLiteral("lbl6"), NoticeControl(28, 1, QStringLiteral("如有疑问，请与物业管理处联系。")));
    s.add(QStringLiteral("trq"), NoticeControl(28, 8));

    auto makeButton = [this](const char *name, const QString &text, int left) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twipsRect(left, 60, 1000, 380));
        return b;
    };
    cmdFirst = makeButton("cmdFirst", QStringLiteral("首页"), 60);
    cmdPrevious = makeButton("cmdPrevious", QStringLiteral("上一页"), 1100);
    cmdNext = makeButton("cmdNext", QStringLiteral("下一页"), 2140);
    cmdLast = makeButton("cmdLast", QStringLiteral("末页"), 3180);
    cmdPrint = makeButton("cmdPrint", QStringLiteral("打印"), 4400);
    cmdClose = makeButton("cmdClose", QStringLiteral("关闭"), 5440);
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setGeometry(twipsRect(6600, 60, 2400, 380));
    connect(cmdFirst, &QPushButton::clicked, this, [this] { showPage(1); });
    // Page numbers may run out of range here, as showPage clamps them.
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { showPage(pageCount()); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { printAll(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(twipsToPixels(9300, 12800));
}

NoticeReport::~NoticeReport() = default;

void NoticeReport::setDataSource(ado::Recordset *source)
{
    // Just the pointer is kept, so the set must outlive its use here. A page already on the screen
    // is not refilled until showPage runs again.
    m_source = source;
}

NoticeSection &NoticeReport::Sections(const QString &key)
{
    if (key != QStringLiteral("section1"))
        throw ado::Error(QStringLiteral("找不到节“%1”。").arg(key), ado::adErrItemNotFound);
    return m_section;
}

int NoticeReport::pageCount() const
{
    return m_source ? m_source->rowCount() : 0;
}

void NoticeReport::fill(int record)
{
    // Empty texts are not written below, so the fresh template is what clears the previous
    // record's values from those cells.
    m_sheet->LoadTemplate(noticeLayoutPath());
    for (const QString &name : m_section.names()) {
        const NoticeControl &c = m_section.Controls(name);
        // Hidden controls are passed over before their field is looked up, so one bound to a
        // missing field raises no error.
        if (!c.Visible)
            continue;
        QString text = c.Caption();
        // A bound field takes precedence over the caption, even when its value is Null and the
        // cell stays empty.
        if (!c.DataField.isEmpty()) {
            const int field = m_source->fieldIndex(c.DataField);
            if (field < 0)
                throw ado::Error(QStringLiteral("数据源中没有字段“%1”。").arg(c.DataField), ado::adErrItemNotFound);
            const QVariant v = m_source->cell(record, field);
            text = v.isNull() ? QString() : v.toString();
        }
        if (!text.isEmpty())
            m_sheet->setSheetCell(c.row(), c.column(), text);
    }
}

void NoticeReport::showPage(int page)
{
    // This test also protects the clamp, whose upper bound must not be below its lower bound of 1.
    if (pageCount() == 0)
        return;
    // With 5 pages, 0 becomes 1 and 6 becomes 5.
    m_page = std::clamp(page, 1, pageCount());
    try {
        // After an error the message is shown and the method goes on, so buttons, description and
        // drawing still follow the new page number, with the sheet as far as it was filled.
        fill(m_page - 1);
    } catch (const ado::Error &e) {
        MsgBox(e.description(), vbInformation);
    } catch (const WorkbookError &e) {
        MsgBox(e.description(), vbInformation);
    }
    updateButtons();
    // The page is drawn, not made of controls: a screen reader reads it
    // from the window's description, line by line as it stands.
    setAccessibleDescription(pageText());
    update();
}

QString NoticeReport::pageText() const
{
    int lastRow = 0;
    int lastColumn = 0;
    // Hidden controls count towards the bounds as well. The texts are then read from the sheet, so
    // template text within these bounds is included.
    for (const NoticeControl &c : m_section.m_controls) {
        lastRow = std::max(lastRow, c.row());
        lastColumn = std::max(lastColumn, c.column());
    }
    QStringList lines;
    for (int row = 1; row <= lastRow; ++row) {
        QStringList cells;
        for (int column = 1; column <= lastColumn; ++column)
            if (const QString text = m_sheet->SheetCell(row, column); !text.isEmpty())
                cells << text;
        if (!cells.isEmpty())
            lines << cells.join(u' ');
    }
    return lines.join(u'\n');
}

QString NoticeReport::cellText(int row, int column) const
{
    return m_sheet->SheetCell(row, column);
}

void NoticeReport::updateButtons()
{
    // On a single page all four buttons are disabled.
    cmdFirst->setEnabled(m_page > 1);
    cmdPrevious->setEnabled(m_page > 1);
    cmdNext->setEnabled(m_page < pageCount());
    cmdLast->setEnabled(m_page < pageCount());
    lblPage->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page).arg(pageCount()));
}

void NoticeReport::printAll()
{
    Workbook printing;
    printAsOneJob(printing, windowTitle(), vbInformation, [&] {
        // The pages are filled on a sheet of their own, so the page on the
        // screen stays as it is.
        Workbook *screen = m_sheet;
        m_sheet = &printing;
        // Puts the screen's sheet back even when a page throws; otherwise m_sheet would point to a
        // local workbook that is gone once this method returns.
        const auto restore = qScopeGuard([&] { m_sheet = screen; });
        for (int record = 0; record < pageCount(); ++record) {
            // Errors are not caught here as in showPage; they leave the body and end the loop, so
            // later pages are not filled.
            fill(record);
            printing.PrintSheet();
        }
    });
}

void NoticeReport::Show(int modal)
{
    // The first page is filled before the window opens. With a modal value other than 1 the call
    // returns at once, and the data source has to stay alive while the window is in use.
    showPage(1);
    if (modal == 1)
        exec();
    else
        show();
}

QRect NoticeReport::surface() const
{
    const int bar = twipsToPixelsY(kBarHeight);
    return rect().adjusted(8, bar + 4, -8, -8);
}

void NoticeReport::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.fillRect(surface(), palette().color(QPalette::Dark));
    // Without a shown page just the dark background is drawn.
    if (m_page > 0)
        m_sheet->renderSheet(p, QRectF(surface()).adjusted(6, 6, -6, -6));
}

} // namespace pelora::feeprint
