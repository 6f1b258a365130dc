#include "shell/frmxtcs.h"
#include "shell/datawindow.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "shell/parameterstore.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>

using namespace platform;

namespace pelora {

frmxtcs::frmxtcs(QWidget *parent) : ChildWindow(parent)
{
    setObjectName(QStringLiteral("frmxtcs"));
    setWindowTitle(QStringLiteral("参数维护"));
    setFont(songti(10.5));
    setSizeTwips(7230, 5490);

    Toolbar1 = createRecordToolbar(true);
    Toolbar1->setGeometry(twipsRect(0, 0, 7230, 600));

    // Placed inside the toolbar, below its visible area.
    Command1 = createEscButton(Toolbar1);
    Command1->setGeometry(twipsRect(3420, 900, 705, 375));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(0, 600, 7185, 2085));

    TXTcsmc = textBox(Frame1, "TXTcsmc", 1080, 300, 2115, 300);
    TXTcsmc->setFont(songti(9));
    TXTcsmc->setEnabled(false);
    setFieldColour(TXTcsmc, kLockedColour);

    TXTcsms = new QPlainTextEdit(Frame1);
    TXTcsms->setObjectName(QStringLiteral("TXTcsms"));
    TXTcsms->setGeometry(twipsRect(1080, 720, 2115, 1125));
    TXTcsms->setFont(songti(9));
    // Tab leaves the box as in every other field; Enter does too (Key_Text).
    TXTcsms->setTabChangesFocus(true);

    txtCSZ = textBox(Frame1, "txtCSZ", 4200, 300, 2655, 315);

    lstCSZ = new QListWidget(Frame1);
    lstCSZ->setObjectName(QStringLiteral("lstCSZ"));
    lstCSZ->setGeometry(twipsRect(4200, 720, 2655, 1080));
    lstCSZ->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCSZ->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Label1 = caption(Frame1, QStringLiteral("参数名称"), 150, 330, TXTcsmc);
    Label2 = caption(Frame1, QStringLiteral("参数描述"), 150, 840, TXTcsms);
    Label3 = caption(Frame1, QStringLiteral("参数值"), 3420, 330, txtCSZ);

    GD1 = new Grid(this);
    GD1->setObjectName(QStringLiteral("GD1"));
    GD1->setGeometry(twipsRect(0, 2790, 7185, 2655));
    GD1->setCols(4);
    GD1->setCellAt(0, 1, QStringLiteral("id"));
    GD1->setCellAt(0, 2, QStringLiteral("参数名称"));
    GD1->setCellAt(0, 3, QStringLiteral("参数描述"));
    GD1->setColWidthTwips(0, 240);
    GD1->setColWidthTwips(1, 300);
    GD1->setColWidthTwips(2, 2505);
    GD1->setColWidthTwips(3, 4695);
    GD1->setColHidden(1, true);
    GD1->setColAlignment(2, Qt::AlignCenter);
    GD1->setColAlignment(3, Qt::AlignCenter);
    GD1->setEditingMode(0);

    // The name is never written: it only picks the values' byte limit. Both
    // boxes take the free-text key filter; the value box handles Enter
    // itself and is not in the table.
    m_fields = FieldTable(QStringLiteral("csm"), GD1, 1,
                          {
                              {TXTcsmc, QString(), 2, FieldKind::Text, QStringLiteral("参数名称")},
                              {TXTcsms, QStringLiteral("csms"), 3, FieldKind::Text, QStringLiteral("参数描述")},
                          });
    m_fields.applyInputRules();

    setTabChain({TXTcsmc, TXTcsms, txtCSZ, lstCSZ, GD1});

    txtCSZ->installEventFilter(this);

    connect(Toolbar1, &Toolbar::ButtonClick, this, &frmxtcs::Toolbar1_ButtonClick);
    connect(GD1, &Grid::SelectionChanged, this, &frmxtcs::GD1_SelectionChanged);
    connect(lstCSZ, &QListWidget::itemClicked, this, &frmxtcs::lstCSZ_Click);
    // A line chosen with the arrow keys counts as a click, as in any list box.
    connect(lstCSZ, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_programSelect || !lstCSZ->hasFocus())
            return;
        const QList<QListWidgetItem *> selected = lstCSZ->selectedItems();
        if (!selected.isEmpty())
            lstCSZ_Click(selected.first());
    });
    connect(Command1, &QPushButton::clicked, this, &frmxtcs::Command1_Click);
}

void frmxtcs::Form_Load()
{
    centreOnScreen();
    Tab_right = Get_Qx(28, strCurUser);

    GD1->setRowCount(1);
    RecordsetPtr rs = OpenRs(QStringLiteral("select id,csmc,csms from csm "));
    if (rs->isOpen())
        GD1->fillFromRecordset(*rs, {1, 2, 3}, true);

    if (GD1->RowCount() > 1) {
        GD1->setCurrentRow(1);
        Show_row();
        Toolbar1->Buttons(kEdit).setEnabled(true);
        Toolbar1->Buttons(kSave).setEnabled(false);
        Toolbar1->Buttons(kCancel).setEnabled(false);
    } else {
        Clear_fields();
        Toolbar1->Buttons(kEdit).setEnabled(false);
        Toolbar1->Buttons(kSave).setEnabled(false);
        Toolbar1->Buttons(kCancel).setEnabled(false);
    }

    Load_values();
    if (!m_valuesShown)
        Toolbar1->Buttons(kEdit).setEnabled(false);
    Lock_fields(0);
    // Adding, deleting and printing have no meaning here.
    Toolbar1->Buttons(kAdd).setEnabled(false);
    Toolbar1->Buttons(kDelete).setEnabled(false);
    Toolbar1->Buttons(kPrint).setEnabled(false);
    Apply_right();
}

void frmxtcs::Show_row()
{
    m_fields.showRow(GD1->CurrentRow());
}

bool frmxtcs::rereadRow()
{
    const int id = m_fields.currentId();
    const FieldTable::StoredRow stored = m_fields.storedRow(cnMain(), id);
    return !stored.isEmpty() && m_fields.showStoredInRow(id, GD1->CurrentRow(), stored);
}

void frmxtcs::Load_values()
{
    txtCSZ->clear();
    {
        QScopedValueRollback guard(m_programSelect, true);
        lstCSZ->clear();
    }
    m_valuesShown = false;
    const int row = GD1->CurrentRow();
    if (GD1->RowCount() <= 1 || row < 1)
        return;
    // On failure OpenRs has shown the error; the list stays empty.
    RecordsetPtr rs = Get_Csz(m_fields.currentId());
    if (!rs->isOpen())
        return;
    const int field = rs->fieldIndex(QStringLiteral("csz"));
    QStringList lines;
    for (int r = 0; r < rs->rowCount(); ++r)
        lines << (field >= 0 ? rs->cell(r, field).toString().trimmed() : QString());
    lines << QString();
    QScopedValueRollback guard(m_programSelect, true);
    lstCSZ->addItems(lines);
    m_valuesShown = true;
}

void frmxtcs::Clear_fields()
{
    m_fields.clear();
    txtCSZ->clear();
    QScopedValueRollback guard(m_programSelect, true);
    lstCSZ->clear();
}

void frmxtcs::Lock_fields(int mode)
{
    if (mode != 0 && mode != 1)
        return;
    // The name is not among them: it stays locked and grey. The list only
    // turns grey; it stays selectable.
    const QColor colour = mode == 0 ? kLockedColour : windowColour();
    for (QWidget *w : {static_cast<QWidget *>(TXTcsms), static_cast<QWidget *>(txtCSZ),
                       static_cast<QWidget *>(lstCSZ)})
        setFieldColour(w, colour);
    TXTcsms->setEnabled(mode == 1);
    txtCSZ->setEnabled(mode == 1);
}

void frmxtcs::Row_selected()
{
    if (GD1->RowCount() <= 1) {
        Clear_fields();
        return;
    }
    Show_row();
    Load_values();
    Lock_fields(0);
    setEditButton(true);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
    Apply_right();
}

void frmxtcs::Focus_first()
{
    TXTcsms->setFocus();
}

void frmxtcs::ReadOnly_buttons()
{
    Toolbar1->Buttons(kEdit).setEnabled(false);
    Toolbar1->Buttons(kSave).setEnabled(false);
    Toolbar1->Buttons(kCancel).setEnabled(false);
}

void frmxtcs::Apply_right()
{
    // Only level 2 writes. A window opened without any level (the main
    // window refuses that, but a level may have been taken away meanwhile)
    // looks only, like level 1.
    if (Tab_right != 2)
        ReadOnly_buttons();
}

void frmxtcs::Refresh_row()
{
    m_fields.writeRow(GD1->CurrentRow());
}

int frmxtcs::Value_limit(const QString &name)
{
    static const QHash<QString, int> limits = {
        {QStringLiteral("部门"), 20},         {QStringLiteral("设备类型"), 20},     {QStringLiteral("行文对象"), 20},
        {QStringLiteral("车型"), 20},         {QStringLiteral("停车类型"), 20},     {QStringLiteral("消防事件类型"), 20},
        {QStringLiteral("保洁区域类型"), 20}, {QStringLiteral("投诉方式"), 20},     {QStringLiteral("投诉类型"), 20},
        {QStringLiteral("房间类型"), 20},     {QStringLiteral("房间标准"), 20},     {QStringLiteral("文档类型"), 20},
        {QStringLiteral("表名称"), 20},       {QStringLiteral("维修结果"), 10},     {QStringLiteral("维修性质"), 10},
        {QStringLiteral("合同类型"), 10},     {QStringLiteral("停车场收费标准"), 10}, {QStringLiteral("租赁状况"), 10},
    };
    // Any other name admits no value at all.
    return limits.value(name, 0);
}

int frmxtcs::Check_input()
{
    if (Len_Test(TXTcsms, 200, QStringLiteral("参数描述")))
        return 0;
    const int limit = Value_limit(TXTcsmc->text().trimmed());
    // Every line that will be written is tested, the last one included:
    // it is the blank entry line, but nothing that reaches the table may
    // skip the limit.
    for (int i = 0; i < lstCSZ->count(); ++i) {
        const QString text = lstCSZ->item(i)->text();
        if (text.trimmed().isEmpty())
            continue;
        if (Len_Test_Err1(text, limit, QStringLiteral("参数值"))) {
            lstCSZ->setFocus();
            selectLine(i);
            return 0;
        }
    }
    return 1;
}

bool frmxtcs::Modify_record(int id)
{
    QStringList lines;
    for (int i = 0; i < lstCSZ->count(); ++i)
        lines << lstCSZ->item(i)->text();
    try {
        // The description and the whole list land together or not at all:
        // a failure part way leaves the stored list as it was.
        if (!ParameterStore().save(id, trimmed(TXTcsms), lines, m_shown)) {
            MsgBox(DataWindow::kRowVanished, vbInformation);
            return false;
        }
    } catch (const ado::Error &e) {
        ShowDbError(e, vbInformation);
        return false;
    }
    QScopedValueRollback guard(m_programSelect, true);
    for (int i = lstCSZ->count() - 2; i >= 0; --i) {
        if (lstCSZ->item(i)->text().trimmed().isEmpty())
            delete lstCSZ->takeItem(i);
    }
    return true;
}

void frmxtcs::Toolbar1_ButtonClick(int index)
{
    switch (index) {
    case kEdit: {
        // The edit starts from the parameter as stored, not from what the
        // window showed: another desk's change since shows before the user
        // types, and the save compares with what is read here. A parameter
        // gone is refused, in view mode.
        try {
            if (!rereadRow()) {
                MsgBox(DataWindow::kRowVanished, vbInformation);
                return;
            }
        } catch (const ado::Error &e) {
            ShowDbError(e, vbInformation);
            return;
        }
        Show_row();
        Load_values();
        // Values that could not be read must not be saved over the stored ones.
        if (!m_valuesShown) {
            Toolbar1->Buttons(kEdit).setEnabled(false);
            return;
        }
        QStringList shownValues;
        for (int i = 0; i < lstCSZ->count(); ++i)
            shownValues << lstCSZ->item(i)->text();
        m_shown = ParameterStore::Shown{trimmed(TXTcsms), shownValues};
        Lock_fields(1);
        Focus_first();
        Toolbar1->Buttons(kEdit).setEnabled(false);
        Toolbar1->Buttons(kSave).setEnabled(true);
        Toolbar1->Buttons(kCancel).setEnabled(true);
        break;
    }
    case kSave: {
        if (Check_input() != 1)
            return;
        if (GD1->CurrentRow() < 1)
            return;
        const int id = m_fields.currentId();
        if (MsgBox(QStringLiteral("您确定要修改此条记录吗?"), vbOKCancel + vbQuestion) == vbOK) {
            if (!Modify_record(id))
                return;
            Refresh_row();
            txtCSZ->clear();
        } else {
            rereadQuietly();
            Show_row();
            Load_values();
        }
        Lock_fields(0);
        setEditButton(true);
        Toolbar1->Buttons(kSave).setEnabled(false);
        Toolbar1->Buttons(kCancel).setEnabled(false);
        break;
    }
    case kCancel:
        if (GD1->RowCount() > 1) {
            rereadQuietly();
            Show_row();
            Load_values();
            setEditButton(true);
            Toolbar1->Buttons(kSave).setEnabled(false);
        } else {
            Clear_fields();
            Toolbar1->Buttons(kEdit).setEnabled(false);
            Toolbar1->Buttons(kSave).setEnabled(false);
        }
        Toolbar1->Buttons(kCancel).setEnabled(false);
        Lock_fields(0);
        break;
    case kClose:
        closeWindow();
        break;
    default:
        break;
    }
}

void frmxtcs::rereadQuietly()
{
    // A parameter gone, or a database that does not answer, leaves the row
    // as it showed; the next 修改 tells.
    try {
        rereadRow();
    } catch (const ado::Error &) {
    }
}

void frmxtcs::GD1_SelectionChanged()
{
    // Row_selected reads the values itself; reading them a second time
    // would only repeat an error box.
    Row_selected();
}

void frmxtcs::lstCSZ_Click(QListWidgetItem *item)
{
    if (!txtCSZ->isEnabled() || !item)
        return;
    txtCSZ->setText(item->text());
    txtCSZ->setFocus();
}

void frmxtcs::txtCSZ_KeyDown()
{
    const QString text = txtCSZ->text().trimmed();
    const QList<QListWidgetItem *> selected = lstCSZ->selectedItems();
    {
        QScopedValueRollback guard(m_programSelect, true);
        if (!selected.isEmpty()) {
            QListWidgetItem *line = selected.first();
            if (line->text().trimmed().isEmpty())
                lstCSZ->addItem(QString());
            line->setText(text);
        } else {
            if (lstCSZ->count() == 0)
                lstCSZ->addItem(QString());
            lstCSZ->item(lstCSZ->count() - 1)->setText(text);
            lstCSZ->addItem(QString());
        }
    }
    txtCSZ->clear();
    focusNextField(txtCSZ);
}

void frmxtcs::Command1_Click()
{
    closeWindow();
}

bool frmxtcs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtCSZ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtCSZ_KeyDown();
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void frmxtcs::setEditButton(bool enabled)
{
    Toolbar1->Buttons(kEdit).setEnabled(enabled && m_valuesShown);
}

void frmxtcs::selectLine(int index)
{
    QScopedValueRollback guard(m_programSelect, true);
    lstCSZ->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

} // namespace pelora
