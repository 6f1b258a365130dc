/*
 * Lays out the document archive window and loads its records. The constructor builds the panels
 * and the grid first, because the field table, the document view and the tab chain all take
 * pointers to the widgets made there. The field table ties each box to a wd_wd column and a grid
 * column, and its insert and update hooks hand the open working copy to the store along with the
 * record. Form_Load then reads the user's level, fills the lists and the grid, and sets the
 * buttons and locks.
 */
#include "documents/frmwdgl.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

using namespace platform;

namespace pelora {

const QString frmwdgl::kCaption = QStringLiteral("文档资料");
// Handed to the document view as its closedCaption, so the window bears this title once the view
// has been closed.
const QString frmwdgl::kViewedCaption = QStringLiteral("文档管理");

frmwdgl::frmwdgl(QWidget *parent) : DataWindow(parent)
{
    setObjectName(QStringLiteral("frmwdgl"));
    setWindowTitle(kCaption);
    setFont(songti(10.5));
    setSizeTwips(9210, 6570);

    // The toolbar ends where the field panel begins.
    createToolbar(9210, 480);
    createCancelButton();
    buildFields();
    buildSearch();
    buildGrid();
    setTabGrid(0, GD1, false);

    using K = FieldKind;
    // The grid column numbers follow the select in Form_Load and in Swdgl: ID goes to column 1,
    // wdbh to 2, and so on to bz in 9. A column added or moved has to change in all three places
    // and in the grid's headers.
    FieldTable documents(QStringLiteral("wd_wd"), GD1, kIdCol, {
        // widget    column  grid kind      caption
        {wdbh,     "wdbh",  2,  K::Text,   "文档编号"},
        {CMBwdlx,  "wdlx",  3,  K::Choice, "文档类型"},
        {CMBxwbm,  "xwbm",  4,  K::Choice, "行文部门"},
        {CMBxwdx,  "xwdx",  5,  K::Choice, "行文对象"},
        {TXTwjzt,  "wjzt",  6,  K::Text,   "文件主题"},
        {DTPsxrq,  "sxrq",  7,  K::Date,   "生效日期"},
        {TXTwjm,   "wjm",   8,  K::Text,   "文 件 名"},
        {txtBZ,    "bz",    9,  K::Text,   "备    注"},
    });
    // The document number takes every key, Enter and the apostrophe too.
    documents.field(wdbh).ownKeys = true;
    documents.first = CMBwdlx;
    // The record and its document are written together, the document read
    // from the working copy piece by piece as it is written.
    documents.insertBy = [this](const FieldTable::Statement &s) { DocumentStore().insert(s, m_document.get()); };
    // The hook reads m_document and view when a save runs, not here, where view is not made yet.
    // m_document is null when there is no working copy.
    documents.updateBy = [this](int id, const FieldTable::Statement &s) {
        return DocumentStore().update(id, s, m_document.get(), view->shownDocument());
    };
    // The captions, in the table's order: left and top in the panel.
    const std::pair<int, int> at[] = {{120, 180}, {3090, 180}, {6060, 180}, {120, 600},
                                      {120, 1020}, {3090, 600}, {120, 1560}, {120, 1980}};
    // Places and fields pair by index, so both lists need the same order and length. Entry 5 is
    // the date: its caption goes to 3090, 630, beside the picker at 4050, 600. This has to run
    // before the table is moved away below.
    for (qsizetype i = 0; i < documents.fields.size(); ++i)
        caption(Frame1, documents.fields[i].caption, at[i].first, at[i].second + 30, documents.fields[i].widget);
    setFieldTable(0, std::move(documents));

    DocumentView::Host host;
    host.table = QStringLiteral("wd_wd");
    host.editing = [this] { return Toolbar1->Buttons(kSave).Enabled(); };
    // The save button is on for a new record and for a changed one alike; Add_mode tells them
    // apart.
    host.adding = [this] { return Toolbar1->Buttons(kSave).Enabled() && Add_mode == 1; };
    host.hasRows = [this] { return Grid_rows() > 1; };
    host.currentId = [this] { return currentId(0); };
    host.closedCaption = kViewedCaption;
    host.covered = {Frame1, Frame4, GD1};
    // The view covers the window below the toolbar.
    view = std::make_unique<DocumentView>(this, Toolbar1, std::move(host), 0, 480, 9195, 6570 - 480);

    // Row_selected drops the working copy through view, so the view is made before the grid is
    // connected.
    connect(GD1, &Grid::SelectionChanged, this, [this] { Row_selected(0); });
    connect(Image1, &SearchPicture::Click, this, &frmwdgl::Image1_Click);
    connect(imgNR, &SearchPicture::Click, this, [this] { view->open(); });

    // The fields as the panel shows them, row by row, then the picture that
    // opens the document, the search panel and the grid.
    setTabChain({wdbh, CMBwdlx, CMBxwbm, CMBxwdx, DTPsxrq, TXTwjzt, TXTwjm,
                 txtBZ, imgNR, Cwjzt, Cwjm, Image1, GD1});
}

frmwdgl::~frmwdgl() = default;

void frmwdgl::buildFields()
{
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(0, 480, 9195, 2325));
    const QFont small = songti(9);

    wdbh = textBox(Frame1, "wdbh", 1080, 180, 1800);
    CMBwdlx = comboBox(Frame1, "CMBwdlx", 4050, 180, 1800);
    CMBxwbm = comboBox(Frame1, "CMBxwbm", 7020, 180, 1950);
    CMBxwdx = comboBox(Frame1, "CMBxwdx", 1080, 600, 1800);
    DTPsxrq = datePicker(Frame1, "DTPsxrq", 4050, 600, 1800);
    TXTwjzt = textBox(Frame1, "TXTwjzt", 1080, 1020, 7890);
    TXTwjm = textBox(Frame1, "TXTwjm", 1080, 1560, 4770);
    txtBZ = textBox(Frame1, "txtBZ", 1080, 1980, 7890);
    // The list mixes three widget classes, so its element type has to be spelled out as QWidget *.
    // wdbh is not in it.
    for (QWidget *w : std::initializer_list<QWidget *>{CMBwdlx, CMBxwbm, CMBxwdx, TXTwjzt, DTPsxrq, TXTwjm, txtBZ})
        w->setFont(small);

    imgNR = new SearchPicture(Frame1);
    imgNR->setObjectName(QStringLiteral("imgNR"));
    imgNR->setGeometry(twipsRect(7290, 1470, 480, 480));
    imgNR->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(twipsToPixelsY(420)));
    imgNR->setToolTip(QStringLiteral("查看文档内容"));
    imgNR->setAccessibleName(QStringLiteral("内容"));
    lblNR = new QLabel(QStringLiteral("内    容"), Frame1);
    lblNR->setObjectName(QStringLiteral("lblNR"));
    lblNR->adjustSize();
    lblNR->move(twipsToPixelsX(6300), twipsToPixelsY(1590));
}

void frmwdgl::buildSearch()
{
    Frame4 = new QGroupBox(QStringLiteral(" 查询 "), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setGeometry(twipsRect(0, 2880, 9195, 885));
    // Despite its name this box takes a document number: Swdgl matches its text against wdbh, not
    // wjzt.
    Cwjzt = textBox(Frame4, "Cwjzt", 1080, 360, 2400);
    Cwjm = textBox(Frame4, "Cwjm", 4650, 360, 2400);
    for (QLineEdit *box : {Cwjzt, Cwjm}) {
        box->setFont(songti(9));
        useKeyText(box);
    }
    caption(Frame4, QStringLiteral("文档编号"), 120, 390, Cwjzt);
    caption(Frame4, QStringLiteral("文件名"), 3720, 390, Cwjm);
    Image1 = new SearchPicture(Frame4);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(7500, 270, 480, 480));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(twipsToPixelsY(360)));
    Image1->setToolTip(QStringLiteral("查询"));
    Image1->setAccessibleName(QStringLiteral("查询"));
}

void frmwdgl::buildGrid()
{
    GD1 = new Grid(this);
    GD1->setObjectName(QStringLiteral("GD1"));
    // The panels stack with gaps of 75 twips: the fields end at 480 + 2325 = 2805, the search runs
    // from 2880 to 3765, and the grid from 3840 to 6570, the window's height.
    GD1->setGeometry(twipsRect(0, 3840, 9195, 2730));
    GD1->setCols(10);
    const int widths[10] = {240, 1020, 1800, 1500, 1020, 1755, 2850, 1245, 2130, 2910};
    const QStringList headers{"ID", "文档编号", "文档类型", "行文部门", "行文对象", "文件主题", "生效日期", "文件名", "备注"};
    for (int c = 0; c < 10; ++c)
        GD1->setColWidthTwips(c, widths[c]);
    // Column 0 has no header text, so the nine headers sit one column to the right of their index.
    for (int c = 1; c < 10; ++c)
        GD1->setCellAt(0, c, headers[c - 1]);
    GD1->setColHidden(kIdCol, true);
    GD1->setEditingMode(0);
}

void frmwdgl::Form_Load()
{
    centreOnScreen();
    // A single entry, as the window has no tabs; it is set before Apply_right asks for level(0).
    Tab_right = {Get_Qx(18, strCurUser)};

    // The lists are filled before a record is shown in them: filling a list
    // empties its text.
    const std::pair<QComboBox *, int> lists[] = {{CMBxwbm, 1}, {CMBxwdx, 4}, {CMBwdlx, 16}};
    for (const auto &[box, id] : lists)
        fillList(box, firstColumn(Get_Csz(id), true));

    // Only the header row is left. If the query then fails, the grid stays at one row and the load
    // takes the branch for no records.
    GD1->setRowCount(1);
    RecordsetPtr rs = OpenRs(QStringLiteral("select ID,wdbh,wdlx,xwbm,xwdx,wjzt,sxrq,wjm,bz from wd_wd"));
    if (rs->isOpen())
        GD1->fillFromRecordset(*rs, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    if (Grid_rows() > 1) {
        Show_first(0);
        viewStateWithRows();
    } else {
        Clear_fields(0);
        viewStateWithoutRows();
    }
    // Follows the view state, as it does after a search, so the read-only rule is applied last.
    Apply_right();
    showPrintForTab(0);

    // Mode 0 is view mode; this window's override also turns the search picture on for it.
    Lock_fields(0, 0);
}

// The header row counts: an empty grid gives 1 and three records give 4, so a test for records is
// > 1.
int frmwdgl::Grid_rows() const
{
    return GD1->RowCount();
}

void frmwdgl::Apply_right()
{
    // Only level 1 brings the read-only rule; any other level leaves the buttons as the view state
    // set them.
    if (level(0) == 1)
        readOnlyRule();
}

} // namespace pelora
