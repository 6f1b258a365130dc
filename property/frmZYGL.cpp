#include "property/frmZYGL.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"
#include "shell/helpers/passwordstore.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

namespace {

// Grid columns: the hidden id column of each grid.
constexpr int kBuildingIdCol = 14;
constexpr int kRoomIdCol = 8;

QString trimmed(const QLineEdit *box)
{
    return box->text().trimmed();
}

QString trimmed(const QComboBox *box)
{
    return box->currentText().trimmed();
}

// The names of a query's first field, each once, in the order returned.
QStringList distinctTexts(const Recordset &rs, int field)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QVariant v = rs.cell(r, field);
        const QString text = v.isNull() ? QString() : v.toString();
        if (!out.contains(text))
            out << text;
    }
    return out;
}

QLabel *unitLabel(QWidget *parent, const QString &text, int left, int top)
{
    auto *l = new QLabel(text, parent);
    l->adjustSize();
    l->move(twipsToPixelsX(left), twipsToPixelsY(top + 30));
    return l;
}

// Columns 1, 2, ... of a grid row.
void writeRow(Grid *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        grid->setCellAt(row, c + 1, cells[c]);
}

// Every item of the list, the box's text left empty: filling a list must
// not choose an entry.
void fillList(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}

} // namespace

frmZYGL::frmZYGL(QWidget *parent) : DataWindow(parent)
{
    setObjectName(QStringLiteral("frmZYGL"));
    setWindowTitle(QStringLiteral("房产资源"));
    setFont(songti(9));
    setSizeTwips(9210, 6855);

    createToolbar(9210);
    createCancelButton();

    ZYTab = new TabControl(this);
    ZYTab->setObjectName(QStringLiteral("ZYTab"));
    ZYTab->setGeometry(twipsRect(0, 840, 9210, 6015));
    auto *buildings = new QWidget;
    auto *rooms = new QWidget;
    ZYTab->addTab(buildings, QStringLiteral("大楼资源信息"));
    ZYTab->addTab(rooms, QStringLiteral("房间资源信息"));
    buildBuildingTab(buildings);
    buildRoomTab(rooms);

    setTabControl(ZYTab);
    setTabGrid(0, FG1, false);
    setTabGrid(1, FG2, true);

    connect(FG1, &Grid::SelectionChanged, this, [this] { Row_selected(0); });
    connect(FG2, &Grid::SelectionChanged, this, [this] { Row_selected(1); });
    connect(Label22, &SearchPicture::Click, this, &frmZYGL::Label22_Click);
    connect(cmbDLMC_CX, &QComboBox::activated, this, [this] { cmbDLMC_CX_Click(); });
}

void frmZYGL::buildBuildingTab(QWidget *page)
{
    // Three columns of caption, field and unit, in the table's order.
    const int labelX[3] = {90, 3120, 6150};
    const int fieldX[3] = {1050, 4080, 7110};
    const int fieldW = 1290;
    const int rowY[5] = {150, 510, 870, 1230, 1590};

    txtDLMC = textBox(page, "txtDLMC", fieldX[0], rowY[0], fieldW);
    txtDLWZ = textBox(page, "txtDLWZ", fieldX[1], rowY[0], fieldW);
    txtKFS = textBox(page, "txtKFS", fieldX[2], rowY[0], fieldW);
    txtCJS = textBox(page, "txtCJS", fieldX[0], rowY[1], fieldW);
    dtKGRQ = datePicker(page, "dtKGRQ", fieldX[1], rowY[1], fieldW);
    dtJGRQ = datePicker(page, "dtJGRQ", fieldX[2], rowY[1], fieldW);
    dtRZRQ = datePicker(page, "dtRZRQ", fieldX[0], rowY[2], fieldW);
    txtLCS = numberBox(page, "txtLCS", fieldX[1], rowY[2], fieldW);
    txtFJS = numberBox(page, "txtFJS", fieldX[2], rowY[2], fieldW);
    txtZDMJ = numberBox(page, "txtZDMJ", fieldX[0], rowY[3], fieldW);
    txtJZMJ = numberBox(page, "txtJZMJ", fieldX[1], rowY[3], fieldW);
    txtSYMJ = numberBox(page, "txtSYMJ", fieldX[2], rowY[3], fieldW);
    txtFGL = numberBox(page, "txtFGL", fieldX[0], rowY[4], fieldW);

    lblDLMC = caption(page, QStringLiteral("大楼名称"), labelX[0], rowY[0] + 30, txtDLMC);
    lblDLWZ = caption(page, QStringLiteral("地理位置"), labelX[1], rowY[0] + 30, txtDLWZ);
    lblKFS = caption(page, QStringLiteral("开发商"), labelX[2], rowY[0] + 30, txtKFS);
    lblCJS = caption(page, QStringLiteral("承建商"), labelX[0], rowY[1] + 30, txtCJS);
    lblKGRQ = caption(page, QStringLiteral("开工日期  "), labelX[1], rowY[1] + 30, dtKGRQ);
    lblJGRQ = caption(page, QStringLiteral("竣工日期"), labelX[2], rowY[1] + 30, dtJGRQ);
    lblRZRQ = caption(page, QStringLiteral("入住日期"), labelX[0], rowY[2] + 30, dtRZRQ);
    lblLCS = caption(page, QStringLiteral("楼层数"), labelX[1], rowY[2] + 30, txtLCS);
    lblFJS = caption(page, QStringLiteral("房 间 数"), labelX[2], rowY[2] + 30, txtFJS);
    lblZDMJ = caption(page, QStringLiteral("占地面积"), labelX[0], rowY[3] + 30, txtZDMJ);
    lblJZMJ = caption(page, QStringLiteral("建筑面积 "), labelX[1], rowY[3] + 30, txtJZMJ);
    lblSYMJ = caption(page, QStringLiteral("使用面积"), labelX[2], rowY[3] + 30, txtSYMJ);
    lblFGL = caption(page, QStringLiteral("绿化覆盖率"), labelX[0], rowY[4] + 30, txtFGL);
    for (int i = 0; i < 3; ++i)
        unitLabel(page, QStringLiteral("平方米"), fieldX[i] + fieldW + 45, rowY[3]);
    unitLabel(page, QStringLiteral("%"), fieldX[0] + fieldW + 45, rowY[4]);

    for (QLineEdit *e : {txtDLMC, txtDLWZ, txtKFS, txtCJS})
        useKeyText(e);
    limitTyping(txtLCS, 2);
    limitTyping(txtFJS, 4);
    limitTyping(txtZDMJ, 8);
    limitTyping(txtJZMJ, 8);
    limitTyping(txtSYMJ, 8);
    limitTyping(txtFGL, 6);
    useKeyNum(txtLCS, QStringLiteral("INT"));
    useKeyNum(txtFJS, QStringLiteral("INT"));
    for (QLineEdit *e : {txtZDMJ, txtJZMJ, txtSYMJ, txtFGL})
        useKeyNum(e, QStringLiteral("DBL"), 2);

    FG1 = new Grid(page);
    FG1->setObjectName(QStringLiteral("FG1"));
    FG1->setGeometry(twipsRect(45, 2010, 9060, 3510));
    FG1->setCols(15);
    const QStringList headers{"大楼名称", "地理位置", "开发商", "承建商", "开工日期", "竣工日期", "入住日期",
                              "楼层数", "房间数", "占地面积", "建筑面积", "使用面积", "绿化覆盖率", "id"};
    for (int c = 1; c <= 14; ++c)
        FG1->setCellAt(0, c, headers[c - 1]);
    FG1->setColWidthTwips(0, 240);
    FG1->setColWidthTwips(1, 2490);
    FG1->setColWidthTwips(2, 2250);
    for (int c = 3; c <= 13; ++c)
        FG1->setColWidthTwips(c, 1500);
    FG1->setColWidthTwips(kBuildingIdCol, 1020);
    FG1->setColHidden(kBuildingIdCol, true);
    FG1->setEditingMode(0);

    QWidget *order[] = {txtDLMC, txtDLWZ, txtKFS, txtCJS, dtKGRQ, dtJGRQ, dtRZRQ,
                        txtLCS,  txtFJS,  txtZDMJ, txtJZMJ, txtSYMJ, txtFGL, FG1};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmZYGL::buildRoomTab(QWidget *page)
{
    const int labelX[3] = {90, 3120, 6150};
    const int fieldX[3] = {1050, 4080, 7110};
    const int fieldW = 1290;
    const int rowY[3] = {150, 510, 870};

    cmbDLMC = comboBox(page, "cmbDLMC", fieldX[0], rowY[0], fieldW);
    txtFJH = numberBox(page, "txtFJH", fieldX[1], rowY[0], fieldW);
    txtFJMJ = numberBox(page, "txtFJMJ", fieldX[2], rowY[0], fieldW);
    cmbFJLX = comboBox(page, "cmbFJLX", fieldX[0], rowY[1], fieldW);
    cmbFJBZ = comboBox(page, "cmbFJBZ", fieldX[1], rowY[1], fieldW);
    cmbZLZK = comboBox(page, "cmbZLZK", fieldX[2], rowY[1], fieldW);
    txtBZ = textBox(page, "txtBZ", fieldX[0], rowY[2], 8985 - fieldX[0]);

    lblDLMC2 = caption(page, QStringLiteral("大楼名称"), labelX[0], rowY[0] + 30, cmbDLMC);
    lblFJH = caption(page, QStringLiteral("房 间 号"), labelX[1], rowY[0] + 30, txtFJH);
    lblFJMJ = caption(page, QStringLiteral("房间面积"), labelX[2], rowY[0] + 30, txtFJMJ);
    lblFJLX = caption(page, QStringLiteral("房间类型"), labelX[0], rowY[1] + 30, cmbFJLX);
    lblFJBZ = caption(page, QStringLiteral("房间标准"), labelX[1], rowY[1] + 30, cmbFJBZ);
    lblZLZK = caption(page, QStringLiteral("租赁状况"), labelX[2], rowY[1] + 30, cmbZLZK);
    lblBZ = caption(page, QStringLiteral("备    注"), labelX[0], rowY[2] + 30, txtBZ);
    unitLabel(page, QStringLiteral("平方米"), fieldX[2] + fieldW + 45, rowY[0]);

    for (QComboBox *c : {cmbDLMC, cmbFJLX, cmbFJBZ, cmbZLZK})
        makeChooseOnly(c);
    useKeyText(txtFJH);
    useKeyText(txtBZ);
    limitTyping(txtFJMJ, 8);
    useKeyNum(txtFJMJ, QStringLiteral("DBL"), 2);

    Frame1 = new QGroupBox(QStringLiteral("查询"), page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(45, 1230, 9060, 720));
    cmbDLMC_CX = comboBox(Frame1, "cmbDLMC_CX", 1095, 300, 2400);
    cmbFJH = comboBox(Frame1, "cmbFJH", 4590, 300, 1800);
    for (QComboBox *c : {cmbDLMC_CX, cmbFJH}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
        useListKeyText(c);
    }
    lblDLMC_CX = caption(Frame1, QStringLiteral("大楼名称"), 135, 330, cmbDLMC_CX);
    lblFJH_CX = caption(Frame1, QStringLiteral("房间号"), 3750, 330, cmbFJH);
    Label22 = new SearchPicture(Frame1);
    Label22->setObjectName(QStringLiteral("Label22"));
    Label22->setGeometry(twipsRect(6720, 225, 480, 420));
    Label22->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(twipsToPixelsY(360)));
    Label22->setToolTip(QStringLiteral("查询"));

    FG2 = new Grid(page);
    FG2->setObjectName(QStringLiteral("FG2"));
    FG2->setGeometry(twipsRect(45, 2010, 9060, 3510));
    FG2->setCols(9);
    const QStringList headers{"大楼名称", "房间号", "房间面积", "房间类型", "房间标准", "租赁状况", "备注", "id"};
    for (int c = 1; c <= 8; ++c)
        FG2->setCellAt(0, c, headers[c - 1]);
    const int widths[9] = {240, 2055, 1290, 1020, 1440, 1920, 2340, 3510, 480};
    for (int c = 0; c < 9; ++c)
        FG2->setColWidthTwips(c, widths[c]);
    FG2->setColHidden(kRoomIdCol, true);
    FG2->setEditingMode(0);

    QWidget *order[] = {cmbDLMC, txtFJH, txtFJMJ, cmbFJLX, cmbFJBZ, cmbZLZK, txtBZ, cmbDLMC_CX, cmbFJH, FG2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmZYGL::fillBuildingList()
{
    RecordsetPtr rs = OpenRs(QStringLiteral("select dlmc from fc_zy"));
    fillList(cmbDLMC, rs->isOpen() ? distinctTexts(*rs, 0) : QStringList());
}

void frmZYGL::Form_Load()
{
    ZYTab->setTab(0);
    centreOnMainWindow();

    // Buildings in the order the database gives them; the id goes last.
    FG1->setRowCount(1);
    RecordsetPtr buildings = OpenRs(QStringLiteral("select * from fc_zy"));
    QStringList names;
    if (buildings->isOpen()) {
        FG1->fillFromRecordset(*buildings, {kBuildingIdCol, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        names = distinctTexts(*buildings, 1);
    }
    fillList(cmbDLMC, names);

    {
        RecordsetPtr rs = OpenRs(QStringLiteral("select dlmc from fc_zy"));
        QStringList all;
        if (rs->isOpen())
            for (int r = 0; r < rs->rowCount(); ++r)
                all << (rs->cell(r, 0).isNull() ? QString() : rs->cell(r, 0).toString());
        fillList(cmbDLMC_CX, all);
    }

    FG2->setRowCount(1);
    RecordsetPtr rooms = OpenRs(QStringLiteral("select * from fc_cc order by dlmc,fjh"));
    if (rooms->isOpen())
        FG2->fillFromRecordset(*rooms, {kRoomIdCol, 1, 2, 3, 4, 5, 6, 7});

    const std::pair<QComboBox *, int> lists[] = {{cmbFJLX, 13}, {cmbFJBZ, 14}, {cmbZLZK, 15}};
    for (const auto &[box, id] : lists) {
        RecordsetPtr rs = Get_Csz(id);
        QStringList values;
        if (rs->isOpen())
            for (int r = 0; r < rs->rowCount(); ++r)
                values << (rs->cell(r, 0).isNull() ? QString() : rs->cell(r, 0).toString().trimmed());
        fillList(box, values);
    }

    Tab_right = {Get_Qx(1, strCurUser), Get_Qx(2, strCurUser)};

    Lock_fields(0, 0);
    Lock_fields(0, 1);

    Toolbar1->Buttons(kAdd).setEnabled(true);
    Toolbar1->Buttons(kEdit).setEnabled(true);
    Toolbar1->Buttons(kDelete).setEnabled(true);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
    Toolbar1->Buttons(kPrint).setEnabled(false);

    Show_first(0);
    Show_first(1);
    allTabsSelectable();
    applyLevels();

    Toolbar1->Buttons(kPrint).setEnabled(false);
    Toolbar1->Buttons(kPrint).setVisible(ZYTab->Tab() == 1);
}

// ---------------------------------------------------------------------------
// Record procedures

bool frmZYGL::Add_record(int tab)
{
    if (tab != 0 && tab != 1)
        return true;
    try {
        if (tab == 0) {
            const qint16 id = Get_NewID(QStringLiteral("fc_zy"), QStringLiteral("id"));
            if (id == 0)
                return false; // no id left: nothing is stored (the error is shown)
            // An empty set on the table takes the new row: reading every
            // stored row first would cost the whole table for one insert.
            RecordsetPtr rs = OpenRs(QStringLiteral("select * from fc_zy where 1=0"));
            if (!rs->isOpen())
                return false;
            rs->AddNew();
            rs->Fields(QStringLiteral("id")).setValue(id);
            rs->Fields(QStringLiteral("dlmc")).setValue(textValue(trimmed(txtDLMC)));
            rs->Fields(QStringLiteral("dlwz")).setValue(textValue(trimmed(txtDLWZ)));
            rs->Fields(QStringLiteral("kfs")).setValue(textValue(trimmed(txtKFS)));
            rs->Fields(QStringLiteral("cjs")).setValue(textValue(trimmed(txtCJS)));
            rs->Fields(QStringLiteral("kgrq")).setValue(dateText(dtKGRQ));
            rs->Fields(QStringLiteral("jgrq")).setValue(dateText(dtJGRQ));
            rs->Fields(QStringLiteral("rzrq")).setValue(dateText(dtRZRQ));
            rs->Fields(QStringLiteral("lcs")).setValue(numberValue(txtLCS));
            rs->Fields(QStringLiteral("fjs")).setValue(numberValue(txtFJS));
            rs->Fields(QStringLiteral("zdmj")).setValue(numberValue(txtZDMJ));
            rs->Fields(QStringLiteral("jzmj")).setValue(numberValue(txtJZMJ));
            rs->Fields(QStringLiteral("symj")).setValue(numberValue(txtSYMJ));
            rs->Fields(QStringLiteral("lhfgl")).setValue(numberValue(txtFGL));
            rs->Update();

            const int row = FG1->RowCount();
            FG1->setRowCount(row + 1);
            FG1->setCellAt(row, kBuildingIdCol, QString::number(id));
            writeRow(FG1, row, buildingCells());
            FG1->setCurrentRow(row);
            FG1->ScrollToCell(row, 0);
            return true;
        }

        const qint16 id = Get_NewID(QStringLiteral("fc_cc"), QStringLiteral("id"));
        if (id == 0)
            return false;
        RecordsetPtr rs = OpenRs(QStringLiteral("select * from fc_cc where 1=0"));
        if (!rs->isOpen())
            return false;
        rs->AddNew();
        rs->Fields(QStringLiteral("id")).setValue(id);
        rs->Fields(QStringLiteral("dlmc")).setValue(textValue(trimmed(cmbDLMC)));
        rs->Fields(QStringLiteral("fjh")).setValue(textValue(trimmed(txtFJH)));
        rs->Fields(QStringLiteral("symj")).setValue(numberValue(txtFJMJ));
        rs->Fields(QStringLiteral("fjlx")).setValue(textValue(trimmed(cmbFJLX)));
        rs->Fields(QStringLiteral("fjbz")).setValue(textValue(trimmed(cmbFJBZ)));
        rs->Fields(QStringLiteral("zlzk")).setValue(textValue(trimmed(cmbZLZK)));
        rs->Fields(QStringLiteral("bz")).setValue(textValue(trimmed(txtBZ)));
        rs->Update();

        const int row = FG2->RowCount();
        FG2->setRowCount(row + 1);
        FG2->setCellAt(row, kRoomIdCol, QString::number(id));
        writeRow(FG2, row, roomCells());
        FG2->setCurrentRow(row);
        FG2->ScrollToCell(row, 0);
        return true;
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
        return false;
    }
}

bool frmZYGL::Modify_record(int tab)
{
    if (tab != 0 && tab != 1)
        return true;
    try {
        qlonglong changed;
        if (tab == 0) {
            const int id = FG1->CellAt(FG1->CurrentRow(), kBuildingIdCol).trimmed().toInt();
            changed = cnMain().Execute(
                QStringLiteral("update fc_zy set dlmc=?,dlwz=?,kfs=?,cjs=?,kgrq=?,jgrq=?,rzrq=?,"
                               "lcs=?,fjs=?,zdmj=?,jzmj=?,symj=?,lhfgl=? where id=?"),
                {textValue(trimmed(txtDLMC)), textValue(trimmed(txtDLWZ)), textValue(trimmed(txtKFS)),
                 textValue(trimmed(txtCJS)), dateText(dtKGRQ), dateText(dtJGRQ), dateText(dtRZRQ),
                 numberValue(txtLCS), numberValue(txtFJS), numberValue(txtZDMJ), numberValue(txtJZMJ),
                 numberValue(txtSYMJ), numberValue(txtFGL), id});
        } else {
            const int id = FG2->CellAt(FG2->CurrentRow(), kRoomIdCol).trimmed().toInt();
            changed = cnMain().Execute(
                QStringLiteral("update fc_cc set dlmc=?,fjh=?,symj=?,fjlx=?,fjbz=?,zlzk=?,bz=? where id=?"),
                {textValue(trimmed(cmbDLMC)), textValue(trimmed(txtFJH)), numberValue(txtFJMJ),
                 textValue(trimmed(cmbFJLX)), textValue(trimmed(cmbFJBZ)), textValue(trimmed(cmbZLZK)),
                 textValue(trimmed(txtBZ)), id});
        }
        // The record may have gone since it was listed: nothing was written,
        // and the grid must not show it as saved.
        if (changed == 0)
            throw Error(QStringLiteral("找不到要更新的行，它可能已被其他用户修改或删除。"), ado::adErrRowChanged);
        return true;
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
        return false;
    }
}

bool frmZYGL::Delete_record(int tab)
{
    if (tab != 0 && tab != 1)
        return true;
    try {
        if (tab == 0) {
            const int id = FG1->CellAt(FG1->CurrentRow(), kBuildingIdCol).trimmed().toInt();
            cnMain().Execute(QStringLiteral("delete from fc_zy where id=?"), {id});
        } else {
            const int id = FG2->CellAt(FG2->CurrentRow(), kRoomIdCol).trimmed().toInt();
            cnMain().Execute(QStringLiteral("delete from fc_cc where id=?"), {id});
        }
        return true;
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
        return false;
    }
}

void frmZYGL::Show_row(int tab)
{
    if (tab == 0) {
        const int r = FG1->CurrentRow();
        if (r < 1)
            return;
        auto cell = [&](int c) { return FG1->CellAt(r, c).trimmed(); };
        txtDLMC->setText(cell(1));
        txtDLWZ->setText(cell(2));
        txtKFS->setText(cell(3));
        txtCJS->setText(cell(4));
        setDateFromCell(dtKGRQ, cell(5));
        setDateFromCell(dtJGRQ, cell(6));
        setDateFromCell(dtRZRQ, cell(7));
        txtLCS->setText(cell(8));
        txtFJS->setText(cell(9));
        txtZDMJ->setText(cell(10));
        txtJZMJ->setText(cell(11));
        txtSYMJ->setText(cell(12));
        txtFGL->setText(cell(13));
    } else if (tab == 1) {
        const int r = FG2->CurrentRow();
        if (r < 1)
            return;
        auto cell = [&](int c) { return FG2->CellAt(r, c).trimmed(); };
        setChoiceText(cmbDLMC, cell(1));
        txtFJH->setText(cell(2));
        txtFJMJ->setText(cell(3));
        setChoiceText(cmbFJLX, cell(4));
        setChoiceText(cmbFJBZ, cell(5));
        setChoiceText(cmbZLZK, cell(6));
        txtBZ->setText(cell(7));
    }
}

void frmZYGL::Clear_fields(int tab)
{
    if (tab == 0) {
        for (QLineEdit *e : {txtDLMC, txtDLWZ, txtKFS, txtCJS, txtLCS, txtFJS, txtZDMJ, txtJZMJ, txtSYMJ, txtFGL})
            e->clear();
        for (QDateEdit *d : {dtKGRQ, dtJGRQ, dtRZRQ})
            d->setDate(QDate::currentDate());
    } else if (tab == 1) {
        txtBZ->clear();
        for (QComboBox *c : {cmbDLMC, cmbFJLX, cmbFJBZ, cmbZLZK})
            setChoiceText(c, QString());
        txtFJH->clear();
        txtFJMJ->clear();
        // The search panel's room number goes too; its building stays.
        cmbFJH->setCurrentIndex(-1);
        cmbFJH->setEditText(QString());
    }
}

void frmZYGL::Lock_fields(int mode, int tab)
{
    if (tab == 0) {
        lockFields(mode,
                   {txtDLMC, txtDLWZ, txtKFS, txtCJS, txtLCS, txtFJS, txtZDMJ, txtJZMJ, txtSYMJ, txtFGL},
                   {dtKGRQ, dtJGRQ, dtRZRQ}, txtDLMC);
    } else if (tab == 1) {
        lockFields(mode, {txtBZ, cmbDLMC, cmbFJLX, cmbFJBZ, cmbZLZK, txtFJH, txtFJMJ}, {}, cmbDLMC);
    }
}

int frmZYGL::Check_input(int tab)
{
    if (tab == 0) {
        if (Len_Test(txtDLMC, 40, QStringLiteral("大楼名称")))
            return 0;
        if (Len_Test(txtDLWZ, 30, QStringLiteral("地理位置")))
            return 0;
        if (Len_Test(txtKFS, 30, QStringLiteral("开发商")))
            return 0;
        if (Len_Test(txtCJS, 30, QStringLiteral("承建商")))
            return 0;
        if (Empty_Test(txtDLMC, QStringLiteral("大楼名称")))
            return 0;
        bool ok = false;
        double cover = trimmed(txtFGL).toDouble(&ok);
        if (!ok)
            cover = 0;
        if (cover > 100) {
            MsgBox(QStringLiteral("绿化覆盖率不能大于 100% ！"), vbInformation);
            return 0;
        }
        if (dateText(dtKGRQ) > dateText(dtJGRQ)) {
            MsgBox(QStringLiteral("“开工日期”不能大于“竣工日期”!"), vbInformation);
            dtKGRQ->setFocus();
            return 0;
        }
        if (dateText(dtRZRQ) < dateText(dtJGRQ)) {
            MsgBox(QStringLiteral("“入住日期”不能小于“竣工日期”!"), vbInformation);
            dtRZRQ->setFocus();
            return 0;
        }
        const bool checkName =
            Add_mode == 1 || (Add_mode == 0 && trimmed(txtDLMC) != FG1->CellAt(FG1->CurrentRow(), 1).trimmed());
        if (checkName && Existed_Test(txtDLMC, QStringLiteral("dlmc"), QStringLiteral("fc_zy"), QStringLiteral("大楼名称")))
            return 0;
        return 1;
    }
    if (tab == 1) {
        const std::tuple<QWidget *, int, const char16_t *> limits[] = {
            {cmbDLMC, 40, u"大楼名称"}, {txtFJH, 10, u"房间号"},   {txtFJMJ, 10, u"使用面积"},
            {cmbFJLX, 20, u"房间类型"}, {cmbFJBZ, 20, u"房间标准"}, {cmbZLZK, 10, u"租赁状况"},
            {txtBZ, 200, u"备注"},
        };
        for (const auto &[field, max, label] : limits)
            if (Len_Test(field, max, QString::fromUtf16(label)))
                return 0;
        if (Empty_Test(cmbDLMC, QStringLiteral("大楼名称")))
            return 0;
        if (Empty_Test(txtFJH, QStringLiteral("房间号")))
            return 0;
        const bool checkNumber =
            Add_mode == 1 || (Add_mode == 0 && trimmed(txtFJH) != FG2->CellAt(FG2->CurrentRow(), 2).trimmed());
        if (checkNumber && Existed_Test(txtFJH, QStringLiteral("fjh"), QStringLiteral("fc_cc"), QStringLiteral("房间号")))
            return 0;
        return 1;
    }
    return 1;
}

void frmZYGL::Refresh_row(int tab)
{
    if (tab == 0 && FG1->CurrentRow() > 0)
        writeRow(FG1, FG1->CurrentRow(), buildingCells());
    else if (tab == 1 && FG2->CurrentRow() > 0)
        writeRow(FG2, FG2->CurrentRow(), roomCells());
}

QStringList frmZYGL::buildingCells() const
{
    return {trimmed(txtDLMC), trimmed(txtDLWZ), trimmed(txtKFS),  trimmed(txtCJS),  dateText(dtKGRQ),
            dateText(dtJGRQ), dateText(dtRZRQ), trimmed(txtLCS),  trimmed(txtFJS),  trimmed(txtZDMJ),
            trimmed(txtJZMJ), trimmed(txtSYMJ), trimmed(txtFGL)};
}

QStringList frmZYGL::roomCells() const
{
    return {trimmed(cmbDLMC), trimmed(txtFJH),  trimmed(txtFJMJ), trimmed(cmbFJLX),
            trimmed(cmbFJBZ), trimmed(cmbZLZK), trimmed(txtBZ)};
}

// ---------------------------------------------------------------------------
// Display and toolbar quirks of this window

void frmZYGL::Row_selected(int tab)
{
    DataWindow::Row_selected(tab);
    if (tab == 1 && hasRows(1))
        Label22->setSearchEnabled(true);
}

void frmZYGL::tabLeft(int previousTab)
{
    // The room tab offers the buildings as the building tab left them.
    if (previousTab == 0)
        fillBuildingList();
}

void frmZYGL::enterEditing(int)
{
    Label22->setSearchEnabled(false);
}

void frmZYGL::leaveEditing(int)
{
    Label22->setSearchEnabled(true);
}

bool frmZYGL::Delete_allowed(int tab)
{
    if (tab == 0) {
        const QString name = FG1->CellAt(FG1->CurrentRow(), 1);
        return !Is_Used(QStringLiteral("id"), QStringLiteral("fc_cc"), QStringLiteral("dlmc=?"),
                        QStringLiteral("本大楼信息已被房间信息使用，您可先删除其房间信息！"), {name});
    }
    if (tab == 1) {
        const int r = FG2->CurrentRow();
        const int id = FG2->CellAt(r, kRoomIdCol).trimmed().toInt();
        const QString room = FG2->CellAt(r, 2).trimmed();
        if (Is_Used(QStringLiteral("id"), QStringLiteral("kg_zl"), QStringLiteral("fjid=?"),
                    QStringLiteral("本房间信息已被租赁信息使用，您可先删除其租赁信息！"), {id}))
            return false;
        if (Is_Used(QStringLiteral("ID"), QStringLiteral("yan_list"), QStringLiteral("RoomNum=?"),
                    QStringLiteral("本房间信息已被入住清单使用，您可先删除其信息！"), {room}))
            return false;
        if (Is_Used(QStringLiteral("Q_ID"), QStringLiteral("qj_fw"), QStringLiteral("Room_ID=?"),
                    QStringLiteral("本房间信息已被清洁服务申请使用，您可先删除其信息！"), {room}))
            return false;
        if (Is_Used(QStringLiteral("ID"), QStringLiteral("wt_fw"), QStringLiteral("Room_ID=?"),
                    QStringLiteral("本房间信息已被委托服务使用，您可先删除其信息！"), {room}))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Room search and room list

void frmZYGL::cmbDLMC_CX_Click()
{
    const QString building = cmbDLMC_CX->currentText();
    if (building.isEmpty())
        return;
    QStringList numbers;
    RecordsetPtr rs = OpenRs(QStringLiteral("select fjh from fc_cc where dlmc=?"), {building});
    if (rs->isOpen())
        for (int r = 0; r < rs->rowCount(); ++r)
            numbers << (rs->cell(r, 0).isNull() ? QString() : rs->cell(r, 0).toString());
    fillList(cmbFJH, numbers);
}

void frmZYGL::Label22_Click()
{
    const QString building = trimmed(cmbDLMC_CX);
    const QString room = trimmed(cmbFJH);
    QStringList conditions;
    QVariantList params;
    if (!building.isEmpty()) {
        conditions << QStringLiteral("dlmc=?");
        params << building;
    }
    if (!room.isEmpty()) {
        conditions << QStringLiteral("fjh=?");
        params << room;
    }
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    const QString order = QStringLiteral(" order by dlmc,fjh");
    Print_sql = {QStringLiteral("select id,dlmc,fjh,symj,fjlx,fjbz,zlzk,bz from fc_cc") + where + order, params};

    try {
        Recordset rs;
        rs.Open(QStringLiteral("select * from fc_cc") + where + order, cnMain(), ado::adOpenKeyset,
                ado::adLockOptimistic, -1, params);
        if (rs.rowCount() > 0) {
            Toolbar1->Buttons(kPrint).setEnabled(true);
            Toolbar1->Buttons(kEdit).setEnabled(true);
            Toolbar1->Buttons(kDelete).setEnabled(true);
            FG2->setRowCount(1);
            FG2->fillFromRecordset(rs, {kRoomIdCol, 1, 2, 3, 4, 5, 6, 7});
            FG2->setCurrentRow(1);
            Show_row(1);
            if (level(1) == 1) {
                Toolbar1->Buttons(kEdit).setEnabled(false);
                Toolbar1->Buttons(kDelete).setEnabled(false);
            }
        } else {
            FG2->setRowCount(1);
            MsgBox(QStringLiteral("没有符合条件的房间信息!"), vbInformation);
            Toolbar1->Buttons(kPrint).setEnabled(false);
            Toolbar1->Buttons(kEdit).setEnabled(false);
            Toolbar1->Buttons(kDelete).setEnabled(false);
            Clear_fields(1);
        }
    } catch (const Error &e) {
        MsgBox(e.description(), vbInformation);
    }
}

void frmZYGL::Print_list(int tab)
{
    if (tab == 1)
        Print_FC(Print_sql);
}

void frmZYGL::Print_FC(const SqlQuery &query)
{
    if (query.isEmpty())
        return;
    printList(query, {QStringLiteral("ALL_FC.vts"), 4, {1, 2, 3, 4, 5, 6, 7}});
}

} // namespace pelora
