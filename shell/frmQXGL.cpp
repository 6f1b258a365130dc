#include "shell/frmQXGL.h"
#include "shell/datawindow.h"

#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"

#include "platform/ado.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"
#include "platform/twips.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <optional>

using namespace platform;
using platform::ado::Error;

namespace pelora {

namespace {

constexpr int kModuleCount = UserStore::kModuleCount;

// Row n of the permission grid is module code n. The leading blanks indent
// a module's further codes under its first one.
const char16_t *const kModuleCaptions[kModuleCount] = {
    u"房产资源：大楼资源信息",   // 1
    u"          房间资源信息",   // 2
    u"客户管理：客户信息",       // 3
    u"     租赁信息,入住清单",   // 4
    u"客户服务：二次装修申请",   // 5
    u"          二次装修验收",   // 6
    u"          服务派工信息",   // 7
    u"          违章投诉登记",   // 8
    u"          违章投诉处理",   // 9
    u"          委托服务申请",   // 10
    u"收费管理: 收费项目",       // 11
    u"          费用明细",       // 12
    u"工程设备：设备档案",       // 13
    u"          保养计划",       // 14
    u"          保养记录",       // 15
    u"          维修申请",       // 16
    u"          维修日志",       // 17
    u"文档资料",                 // 18
    u"行政人事: 员工信息",       // 19
    u"          培训记录",       // 20
    u"          岗位变动",       // 21
    u"保安消防:保安当班信息",    // 22
    u"         地下停车场信息",  // 23
    u"         消防记录信息",    // 24
    u"环境：   卫生保洁信息",    // 25
    u"         绿化信息",        // 26
    u"         清洁服务申请",    // 27
    u"参数维护",                 // 28
};

// Eight ASCII characters, so the boxes pass their 8-byte check unchanged.
// What they are does not matter: whether the boxes still hold them is
// told by m_placeholderShown, which any typing clears.
const QString kPasswordPlaceholder = QStringLiteral("********");

// Cells that only describe a row (the caption, the hidden code): no editor
// opens on them, so only the level column takes input.
class LockedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
};

} // namespace

frmQXGL::frmQXGL(QWidget *parent) : ChildWindow(parent)
{
    setObjectName(QStringLiteral("frmQXGL"));
    setWindowTitle(QStringLiteral("权限管理"));
    setFont(songti(10.5));
    setSizeTwips(9420, 6645);

    Toolbar1 = createRecordToolbar();
    Toolbar1->setGeometry(0, 0, width(), twipsToPixelsY(555));
    // This window prints nothing.
    Toolbar1->Buttons(kPrint).setEnabled(false);

    fraUsers = new QGroupBox(QStringLiteral("用户列表"), this);
    fraUsers->setGeometry(twipsRect(0, 600, 2295, 6015));
    FG1 = new Grid(fraUsers);
    FG1->setObjectName(QStringLiteral("FG1"));
    FG1->setGeometry(twipsRect(120, 360, 2055, 5535));
    FG1->setCols(3);
    FG1->setCellAt(0, 1, QStringLiteral("用户名"));
    FG1->setColWidthTwips(0, 180);
    FG1->setColWidthTwips(1, 1485);
    FG1->setColWidthTwips(2, 435);
    FG1->setColHidden(2, true);
    FG1->setColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    FG1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FG1->setEditingMode(0);

    fraRights = new QGroupBox(QStringLiteral("权限列表"), this);
    fraRights->setGeometry(twipsRect(2400, 600, 4455, 6015));
    FG2 = new Grid(fraRights);
    FG2->setObjectName(QStringLiteral("FG2"));
    FG2->setGeometry(twipsRect(120, 360, 4200, 5535));
    FG2->setCols(4);
    FG2->setCellAt(0, 1, QStringLiteral("模块名"));
    FG2->setColWidthTwips(0, 180);
    FG2->setColWidthTwips(1, 2565);
    FG2->setColWidthTwips(2, 1020);
    FG2->setColWidthTwips(3, 465);
    FG2->setColHidden(3, true);
    FG2->setColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    FG2->setColAlignment(2, Qt::AlignCenter);
    FG2->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FG2->setColComboList(2, {Get_strQx(0), Get_strQx(1), Get_strQx(2)});
    auto *locked = new LockedCellDelegate(FG2);
    FG2->setItemDelegateForColumn(1 - 1, locked); // the view counts from grid column 1
    FG2->setItemDelegateForColumn(3 - 1, locked);

    fraUser = new QGroupBox(this);
    fraUser->setGeometry(twipsRect(6960, 600, 2415, 6015));
    auto field = [this](QLabel *&label, QLineEdit *&box, const char *name, const QString &text, int top) {
        box = textBox(fraUser, name, 1080, top, 1215, 315);
        label = caption(fraUser, text, 120, top + 30, box);
    };
    field(lblYHM, txtYHM, "txtYHM", QStringLiteral("用 户 名"), 1200);
    field(lblYHMM, txtYHMM, "txtYHMM", QStringLiteral("用户密码"), 2040);
    field(lblQRMM, txtQRMM, "txtQRMM", QStringLiteral("确认密码"), 2880);
    for (QLineEdit *box : {txtYHMM, txtQRMM}) {
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
        connect(box, &QLineEdit::textEdited, this, [this] { m_placeholderShown = false; });
    }

    // The boxes take any key (no key filters). The passwords are in no grid
    // column: the stored password never comes into the window.
    m_fields = FieldTable(QStringLiteral("qx_yh"), FG1, 2,
                          {
                              {txtYHM, QStringLiteral("yhm"), 1, FieldKind::Text, QStringLiteral("用 户 名")},
                              {txtYHMM, QString(), -1, FieldKind::Text, QStringLiteral("用户密码")},
                              {txtQRMM, QString(), -1, FieldKind::Text, QStringLiteral("确认密码")},
                          });
    m_fields.idColumn = QStringLiteral("yhid");

    connect(Toolbar1, &Toolbar::ButtonClick, this, &frmQXGL::Toolbar1_ButtonClick);
    connect(FG1, &Grid::SelectionChanged, this, &frmQXGL::FG1_SelectionChanged);
}

void frmQXGL::Form_Load()
{
    setSizeTwips(9420, 6645);
    centreOnMainWindow();

    FG2->setRowCount(kModuleCount + 1);
    for (int n = 1; n <= kModuleCount; ++n) {
        FG2->setCellAt(n, 1, QString::fromUtf16(kModuleCaptions[n - 1]));
        FG2->setCellAt(n, 3, QString::number(n));
    }
    // The cell cursor starts on the level column, the only one that edits.
    FG2->setCurrentCol(2);
    FG2->setCurrentRow(1);

    FG1->setRowCount(1);
    RecordsetPtr rs = OpenRs(QStringLiteral("select * from qx_yh where yhm<>?"), {kAdminUser});
    if (rs->isOpen())
        FG1->fillFromRecordset(*rs, [&rs] {
            QVector<int> columns(rs->fieldCount(), -1);
            columns[rs->fieldIndex(QStringLiteral("yhm"))] = 1;
            columns[rs->fieldIndex(QStringLiteral("yhid"))] = 2;
            return columns;
        }(), false);

    if (FG1->RowCount() < 2) {
        NewAddform();
        setButtons({kEdit, kDelete}, false);
    } else {
        FG1->setCurrentRow(1);
        Load_Fg();
        FG1->ScrollToCell(1, 0);
    }
    setButtons({kSave, kCancel}, false);
    Newform(0);
}

QString frmQXGL::Get_strQx(qint16 intQX)
{
    switch (intQX) {
    case 0: return QStringLiteral("无");
    case 1: return QStringLiteral("只读");
    case 2: return QStringLiteral("读写");
    default: return QString();
    }
}

qint16 frmQXGL::Get_intQx(const QString &strQX)
{
    const QString text = strQX.trimmed();
    if (text == u"只读")
        return 1;
    if (text == u"读写")
        return 2;
    return 0;
}

void frmQXGL::Load_Fg()
{
    for (int n = 1; n <= kModuleCount; ++n)
        FG2->setCellAt(n, 2, Get_strQx(0));
    m_levelsShown = false;
    try {
        const UserStore::Levels levels = UserStore().levels(m_fields.currentId());
        for (int code = 1; code <= kModuleCount; ++code)
            FG2->setCellAt(code, 2, Get_strQx(levels[code - 1]));
        m_levelsShown = true;
    } catch (const Error &e) {
        // Levels that could not be read are not shown as "无".
        for (int n = 1; n <= kModuleCount; ++n)
            FG2->setCellAt(n, 2, QString());
        ShowDbError(e);
    }
    m_fields.showRow(FG1->CurrentRow());
    showPlaceholder();
}

int frmQXGL::Check_input()
{
    const QString label = QStringLiteral("用户名");
    if (Empty_Test(txtYHM, label))
        return 0;
    const QString name = trimmed(txtYHM);
    if (Add_mode == 1 || (Add_mode == 0 && name != FG1->CellAt(FG1->CurrentRow(), 1).trimmed())) {
        if (Existed_Test(txtYHM, QStringLiteral("yhm"), QStringLiteral("qx_yh"), label))
            return 0;
    }
    if (Len_Test(txtYHM, 10, label))
        return 0;
    if (Len_Test(txtYHMM, 8, QStringLiteral("用户密码")))
        return 0;
    if (Len_Test(txtQRMM, 8, QStringLiteral("确认密码")))
        return 0;
    // A password is no record text: it is taken as typed, as sign-in
    // takes it, and hashed without the blanks around it.
    if (txtYHMM->text().trimmed() != txtQRMM->text().trimmed()) {
        MsgBox(QStringLiteral("用户密码和确认密码不相同，请重输！"), vbInformation);
        txtYHMM->setFocus();
        return 0;
    }
    return 1;
}

bool frmQXGL::passwordsUntouched() const
{
    return m_placeholderShown && txtYHMM->text() == kPasswordPlaceholder && txtQRMM->text() == kPasswordPlaceholder;
}

void frmQXGL::showPlaceholder()
{
    txtYHMM->setText(kPasswordPlaceholder);
    txtQRMM->setText(kPasswordPlaceholder);
    m_placeholderShown = true;
}

UserStore::Levels frmQXGL::chosenLevels() const
{
    UserStore::Levels levels{};
    for (int code = 1; code <= kModuleCount; ++code)
        levels[code - 1] = Get_intQx(FG2->CellAt(code, 2));
    return levels;
}

bool frmQXGL::Add_record()
{
    qint16 id = 0;
    try {
        id = UserStore().add(trimmed(txtYHM), txtYHMM->text().trimmed(), chosenLevels());
    } catch (const Error &e) {
        // A name another desk saved a moment ago: the name check says so.
        if (e.failure() == platform::ado::Failure::Duplicate && Check_input() == 0)
            return false;
        ShowDbError(e, e.number() == 6 ? vbOKOnly : vbInformation);
        return false;
    }
    m_fields.appendRow(id);
    return true;
}

bool frmQXGL::Modify_record()
{
    std::optional<QString> password;
    if (!passwordsUntouched())
        password = txtYHMM->text().trimmed();
    try {
        // The user row and its 28 rows are deleted and written again in one
        // transaction: a failure leaves the old rows as they were.
        if (!UserStore().modify(m_fields.currentId(), trimmed(txtYHM), password, chosenLevels(), m_shown)) {
            MsgBox(DataWindow::kRowVanished, vbInformation);
            return false;
        }
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
        return false;
    }
    FG1->ScrollToCell(FG1->CurrentRow(), 0);
    return true;
}

bool frmQXGL::Del_YH(int intID)
{
    try {
        // The user row never goes without its rows.
        UserStore().remove(intID);
    } catch (const Error &e) {
        ShowDbError(e, vbInformation);
        return false;
    }
    return true;
}

void frmQXGL::Remove()
{
    const int r = FG1->CurrentRow();
    const int n = FG1->RowCount();
    if (r < 1)
        return;
    FG1->DeleteRow(r);
    if (r == 1 && n == 2) {
        NewAddform();
        setButtons({kAdd}, true);
        setButtons({kEdit, kDelete, kSave, kCancel}, false);
        return;
    }
    if (r == 1)
        FG1->setCurrentRow(1);
    else if (r == n - 1)
        FG1->setCurrentRow(r - 1);
    else
        FG1->setCurrentRow(r);
    FG1->ScrollToCell(FG1->CurrentRow(), 0);
    Load_Fg();
}

void frmQXGL::NewAddform()
{
    m_fields.clear();
    m_placeholderShown = false;
    for (int n = 1; n <= kModuleCount; ++n)
        FG2->setCellAt(n, 2, Get_strQx(0));
}

void frmQXGL::Newform(int intCZ)
{
    if (intCZ != 0 && intCZ != 1)
        return;
    const bool input = intCZ == 1;
    FG2->setEditingMode(input ? 2 : 0);
    // Enabled or not, the boxes keep their colour in this window.
    for (const Field &f : m_fields.fields)
        f.widget->setEnabled(input);
}

bool frmQXGL::rereadUser()
{
    const int id = m_fields.currentId();
    const FieldTable::StoredRow stored = m_fields.storedRow(cnMain(), id);
    return !stored.isEmpty() && m_fields.showStoredInRow(id, FG1->CurrentRow(), stored);
}

void frmQXGL::Cancel()
{
    // Moving the row ends a cell edit that is still open.
    FG2->setCurrentRow(FG2->CurrentRow() == 2 ? 1 : 2);
    if (FG1->RowCount() > 1) {
        // An edit ends showing the user as stored, what another desk saved
        // included; a user gone, or a database that does not answer, leaves
        // the row as it showed.
        if (Add_mode == 0) {
            try {
                rereadUser();
            } catch (const Error &) {
            }
        }
        Load_Fg();
        setButtons({kEdit, kDelete}, true);
    } else {
        NewAddform();
        setButtons({kEdit, kDelete}, false);
    }
    setButtons({kAdd}, true);
    setButtons({kSave, kCancel}, false);
}

void frmQXGL::setButtons(std::initializer_list<int> buttons, bool enabled)
{
    for (int i : buttons)
        Toolbar1->Buttons(i).setEnabled(enabled);
}

void frmQXGL::FG1_SelectionChanged()
{
    if (FG1->RowCount() > 1)
        Load_Fg();
}

void frmQXGL::Toolbar1_ButtonClick(int index)
{
    switch (index) {
    case kAdd:
        Add_mode = 1;
        setButtons({kAdd, kEdit, kDelete}, false);
        setButtons({kSave, kCancel}, true);
        FG1->setEnabled(false);
        NewAddform();
        Newform(1);
        txtYHM->setFocus();
        break;
    case kEdit:
        // The edit starts from the user as stored, not from what the window
        // showed: another desk's change since shows before the user types,
        // and the save compares with what is read here. A user gone is
        // refused, in view mode.
        try {
            if (!rereadUser()) {
                MsgBox(DataWindow::kRowVanished, vbInformation);
                return;
            }
        } catch (const Error &e) {
            ShowDbError(e, vbInformation);
            return;
        }
        // Levels that could not be read must not be saved over the stored
        // ones: stay in view mode.
        Load_Fg();
        if (!m_levelsShown)
            return;
        Add_mode = 0;
        m_shown = UserStore::Shown{FG1->CellAt(FG1->CurrentRow(), 1).trimmed(), chosenLevels()};
        setButtons({kAdd, kEdit, kDelete}, false);
        setButtons({kSave, kCancel}, true);
        Newform(1);
        FG1->setEnabled(false);
        FG2->setFocus();
        break;
    case kDelete: {
        if (FG1->CurrentRow() < 1)
            return;
        if (MsgBox(QStringLiteral("您确定要删除此条记录吗?"), vbQuestion + vbOKCancel) != vbOK)
            return;
        if (!Del_YH(m_fields.currentId()))
            return;
        Remove();
        setButtons({kAdd, kEdit, kDelete}, true);
        setButtons({kSave, kCancel}, false);
        if (FG1->RowCount() < 2)
            setButtons({kEdit, kDelete}, false);
        break;
    }
    case kSave:
        // A level chosen in a drop-down that is still open counts: the
        // toolbar takes no focus, so the cell would keep its old text.
        FG2->setCurrentCol(FG2->CurrentCol());
        if (Check_input() == 0)
            return;
        if (Add_mode == 1) {
            if (!Add_record())
                return;
        } else if (MsgBox(QStringLiteral("您确定要修改此条记录吗?"), vbQuestion + vbOKCancel) == vbOK) {
            if (!Modify_record())
                return;
            m_fields.writeRow(FG1->CurrentRow());
        } else {
            Cancel();
        }
        // What was typed as a password does not stay in the boxes.
        showPlaceholder();
        setButtons({kAdd, kEdit, kDelete}, true);
        setButtons({kSave, kCancel}, false);
        Newform(0);
        FG1->setEnabled(true);
        break;
    case kCancel:
        Cancel();
        Newform(0);
        FG1->setEnabled(true);
        break;
    case kClose:
        closeWindow();
        break;
    default:
        break;
    }
}

} // namespace pelora
