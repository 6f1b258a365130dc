/*
 * Lays out the fee print dialog in code and keeps its fields in step with one of three print
 * kinds. The constructor builds the widgets first; Form_Load then fills the customer list and
 * selects the payment notice. A radio button leads to setPrintKind, which resets the conditions
 * and ends in chkssyf_Click. The print button gathers the fields through conditions and passes
 * them to HZReport or JFTZReport inside guarded. The radio buttons are the one record of the
 * chosen kind, read anew through printKind.
 */
#include "feeprint/frmfydy.h"

#include "fees/feecalc.h"
#include "shell/accessibility.h"
#include "shell/childwindow.h"
#include "shell/helpers/checks.h"
#include "shell/helpers/fields.h"
#include "shell/helpers/module1.h"

#include "platform/msgbox.h"
#include "platform/twips.h"
#include "platform/workbook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

using namespace platform;

namespace pelora {

using feeprint::PrintKind;

namespace {

// In twips; 20 pixels at 96 dots an inch.
constexpr int kRowHeight = 300;
const QString kUnpaid = fees::kUnpaid;

// Sizes the label to its text, since no layout manager does so here, and puts it 30 twips below
// the given top so that it lines up with a field placed at the same top.
QLabel *label(QWidget *parent, const char *name, const QString &text, int left, int top)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->adjustSize();
    l->move(twipsToPixelsX(left), twipsToPixelsY(top + 30));
    return l;
}

// A caption whose field is its buddy, so the field has an accessible name.
QLabel *caption(QWidget *parent, const QString &text, int left, int top, QWidget *buddy)
{
    QLabel *l = label(parent, nullptr, text, left, top);
    l->setBuddy(buddy);
    return l;
}

QRadioButton *option(QWidget *parent, const char *name, const QString &text, int left, int top, int width)
{
    auto *o = new QRadioButton(text, parent);
    o->setObjectName(QLatin1String(name));
    o->setGeometry(twipsRect(left, top, width, kRowHeight));
    return o;
}

// A month box changed only by its spinner, which writes the stepped number
// into it as plain digits.
QSpinBox *spinnerFor(QLineEdit *box, const char *name, int left, int top, int minimum, int maximum, int value)
{
    auto *s = new QSpinBox(box->parentWidget());
    s->setObjectName(QLatin1String(name));
    s->setGeometry(twipsRect(left, top, 255, kRowHeight));
    // The range does not wrap: a month stops at 12 and does not carry into the year.
    s->setRange(minimum, maximum);
    s->setValue(value);
    // The boxes take no keys, so the spinners are where the keyboard sets
    // the months: Tab reaches them, the arrow keys step them.
    s->setFocusPolicy(Qt::StrongFocus);
    // Connected after setValue, so the starting number is not written to the box; buildLayout sets
    // the texts itself. A step up from 4 writes "5", without the leading zero of the starting
    // "04".
    QObject::connect(s, &QSpinBox::valueChanged, box, [box](int v) { box->setText(QString::number(v)); });
    return s;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, int left, int top)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(twipsRect(left, top, 1350, 420));
    return b;
}

} // namespace

const QString frmfydy::kNoRecords = QStringLiteral("没有符合条件的记录！");

frmfydy::frmfydy(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfydy"));
    setWindowTitle(QStringLiteral("收费管理打印"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    // Set before buildLayout, because each label takes its size from the font in force when it is
    // made.
    setFont(songti(10.5));
    F1Book1 = new Workbook(this);
    buildLayout();
    makeAccessible(this);
    Form_Load();
}

// Left to the base class, child objects would be deleted only after the members, and so after
// m_boundList had let go of its list. The pointer is null when no list was ever asked for, and
// deleting null does nothing.
frmfydy::~frmfydy()
{
    // The control ends before the list it holds a reference to.
    delete m_report;
}

frmfydy *frmfydy::showFor(QWidget *owner)
{
    // Only direct children are searched, so each owner has its own dialog; without an owner every
    // call makes a new one. Closing deletes the dialog, so the next call starts again from the
    // initial conditions.
    frmfydy *dialog = owner ? owner->findChild<frmfydy *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!dialog) {
        dialog = new frmfydy(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void frmfydy::buildLayout()
{
    setFixedSize(twipsToPixels(6000, 4050));

    // The three buttons share the dialog as parent, which is what makes Qt keep just one of them
    // on.
    Option1 = option(this, "Option1", QStringLiteral("收费通知单"), 240, 150, 1650);
    Option2 = option(this, "Option2", QStringLiteral("交费情况汇总表"), 2000, 150, 2100);
    Option3 = option(this, "Option3", QStringLiteral("催款通知单"), 4200, 150, 1650);

    Frame1 = new QGroupBox(QStringLiteral("请选择打印条件"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 600, 5760, 2650));

    cGSMC = typedList(Frame1, "cGSMC", 1250, 380, 4300, kRowHeight);
    cJFQK = typedList(Frame1, "cJFQK", 1250, 830, 1700, kRowHeight);
    txtbh = textBox(Frame1, "txtbh", 4100, 830, 1450, kRowHeight);
    txtbh->setMaxLength(8);
    caption(Frame1, QStringLiteral("业主名称"), 200, 380, cGSMC);
    caption(Frame1, QStringLiteral("交费情况"), 200, 830, cJFQK);
    caption(Frame1, QStringLiteral("编    号"), 3150, 830, txtbh);
    useKeyText(cGSMC);

    chkssyf = new QCheckBox(QStringLiteral("所属月份"), Frame1);
    chkssyf->setObjectName(QStringLiteral("chkssyf"));
    chkssyf->setGeometry(twipsRect(200, 1330, 1500, kRowHeight));

    const int top = 1830;
    lb0 = label(Frame1, "lb0", QStringLiteral("从"), 200, top);
    fYYYY = textBox(Frame1, "fYYYY", 520, top, 650, kRowHeight);
    // The starting values of the spinners must agree with the texts set below, 2003 and 04, or the
    // first step would jump away from the month shown.
    UpDown3 = spinnerFor(fYYYY, "UpDown3", 1170, top, 2000, 2050, 2003);
    label(Frame1, nullptr, QStringLiteral("年"), 1470, top);
    fMM = textBox(Frame1, "fMM", 1780, top, 450, kRowHeight);
    UpDown4 = spinnerFor(fMM, "UpDown4", 2230, top, 1, 12, 4);
    label(Frame1, nullptr, QStringLiteral("月"), 2530, top);
    lb1 = label(Frame1, "lb1", QStringLiteral("到"), 2950, top);
    tYYYY = textBox(Frame1, "tYYYY", 3270, top, 650, kRowHeight);
    UpDown5 = spinnerFor(tYYYY, "UpDown5", 3920, top, 2000, 2050, 2003);
    Lb2 = label(Frame1, "Lb2", QStringLiteral("年"), 4220, top);
    tMM = textBox(Frame1, "tMM", 4530, top, 450, kRowHeight);
    UpDown6 = spinnerFor(tMM, "UpDown6", 4980, top, 1, 12, 4);
    lb3 = label(Frame1, "lb3", QStringLiteral("月"), 5280, top);
    // The month boxes stand between short captions of their own; the names
    // say which end of the range each is.
    const std::pair<QWidget *, const char *> names[] = {
        {fYYYY, "从年"}, {fMM, "从月"}, {tYYYY, "到年"}, {tMM, "到月"},
        {UpDown3, "从年"}, {UpDown4, "从月"}, {UpDown5, "到年"}, {UpDown6, "到月"}};
    for (const auto &[w, name] : names)
        w->setAccessibleName(QString::fromUtf8(name));
    for (QLineEdit *e : {fYYYY, fMM, tYYYY, tMM}) {
        e->setAlignment(Qt::AlignCenter);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    fYYYY->setText(QStringLiteral("2003"));
    tYYYY->setText(QStringLiteral("2003"));
    fMM->setText(QStringLiteral("04"));
    tMM->setText(QStringLiteral("04"));

    cmdok = button(this, "cmdok", QStringLiteral("    打印(&Y)"), 150, 3450);
    cmdlist = button(this, "cmdlist", QStringLiteral("费用列表(&L)"), 1600, 3450);
    cmdbatch = button(this, "cmdbatch", QStringLiteral("批量通知(&B)"), 3050, 3450);
    cmdcancel = button(this, "cmdcancel", QStringLiteral("    取消(&C)"), 4500, 3450);
    cmdok->setDefault(true);

    setTabChain({Option1, Option2, Option3, cGSMC, cJFQK, txtbh, chkssyf, UpDown3,
                 UpDown4, UpDown5, UpDown6, cmdok, cmdlist, cmdbatch, cmdcancel});

    const auto onOption = [this](QRadioButton *o, PrintKind kind) {
        // A change of kind toggles two buttons, the one going off and the one coming on; acting on
        // the latter alone runs setPrintKind once.
        connect(o, &QRadioButton::toggled, this, [this, kind](bool on) {
            if (on)
                setPrintKind(kind);
        });
    };
    onOption(Option1, PrintKind::PaymentNotice);
    onOption(Option2, PrintKind::Summary);
    onOption(Option3, PrintKind::DunningNotice);
    connect(chkssyf, &QCheckBox::clicked, this, [this] { chkssyf_Click(); });
    connect(cmdok, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    connect(cmdlist, &QPushButton::clicked, this, [this] { cmdlist_Click(); });
    connect(cmdbatch, &QPushButton::clicked, this, [this] { cmdbatch_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, &QWidget::close);
}

void frmfydy::Form_Load()
{
    if (const QScreen *screen = QApplication::primaryScreen()) {
        // Centred across, with a third of the spare height above: 1040 pixels available and a
        // dialog 270 high leave 770, so it starts 256 below the top. The size is already fixed by
        // buildLayout.
        const QRect s = screen->availableGeometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 3);
    }
    QStringList names;
    for (const QString &name : firstColumn(Get_KhList()))
        names << name.trimmed();
    fillList(cGSMC, names);
    Option1->setChecked(true);
    // Comes after the list is filled, so the customer box starts empty whatever the filling left
    // in it.
    setPrintKind(PrintKind::PaymentNotice);
}

PrintKind frmfydy::printKind() const
{
    if (Option2->isChecked())
        return PrintKind::Summary;
    if (Option3->isChecked())
        return PrintKind::DunningNotice;
    // Also the answer when no button is checked.
    return PrintKind::PaymentNotice;
}

// Drops what was typed for the customer and status on each change of kind. Both notices are tied
// to unpaid records of a single month, so status and month check box are preset and locked; the
// summary leaves them open and starts with neither condition.
void frmfydy::setPrintKind(PrintKind kind)
{
    const bool summary = kind == PrintKind::Summary;
    cGSMC->setEditText(QString());
    cJFQK->setEditText(summary ? QString() : kUnpaid);
    cJFQK->setEnabled(summary);
    setFieldColour(cJFQK, summary ? QApplication::palette().color(QPalette::Base) : ChildWindow::kLockedColour);
    chkssyf->setChecked(!summary);
    chkssyf->setEnabled(summary);
    // The end of the range shows for the summary alone. The hidden boxes keep their values, which
    // is why the notice paths copy the first month over the last.
    for (QWidget *w : {static_cast<QWidget *>(lb1), static_cast<QWidget *>(Lb2), static_cast<QWidget *>(lb3),
                       static_cast<QWidget *>(tYYYY), static_cast<QWidget *>(tMM), static_cast<QWidget *>(UpDown5),
                       static_cast<QWidget *>(UpDown6), static_cast<QWidget *>(lb0)})
        w->setVisible(summary);
    cmdlist->setEnabled(kind != PrintKind::PaymentNotice);
    cmdbatch->setEnabled(!summary);
    // Called directly because setChecked does not emit clicked, the signal this handler is
    // connected to; otherwise spinners and colours would stay as the former kind left them.
    chkssyf_Click();
}

void frmfydy::chkssyf_Click()
{
    const bool on = chkssyf->isChecked();
    // Enabling the spinners is enough to lock or free the months, as the boxes themselves are
    // read-only throughout; those merely change colour.
    for (QSpinBox *s : {UpDown3, UpDown4, UpDown5, UpDown6})
        s->setEnabled(on);
    for (QLineEdit *e : {fYYYY, fMM, tYYYY, tMM})
        setFieldColour(e, on ? QApplication::palette().color(QPalette::Base) : ChildWindow::kLockedColour);
}

feeprint::Criteria frmfydy::conditions() const
{
    feeprint::Criteria c;
    const QString customer = trimmed(cGSMC);
    const QString status = trimmed(cJFQK);
    c.customer = customer.isEmpty() ? feeprint::kCancel : customer;
    c.status = status.isEmpty() ? feeprint::kCancel : status;
    // Both months are set together or both stay at kCancel, as criteriaConditions needs. With the
    // box checked the last month comes from the "to" boxes even while they are hidden.
    if (chkssyf->isChecked()) {
        c.firstMonth = fees::monthText(fYYYY->text(), fMM->text());
        c.lastMonth = fees::monthText(tYYYY->text(), tMM->text());
    }
    return c;
}

void frmfydy::cmdok_Click()
{
    feeprint::Criteria c = conditions();
    // The printout runs before guarded returns, so the lambda may hold the local criteria by
    // reference.
    guarded([&] {
        if (printKind() == PrintKind::Summary) {
            HZReport(c);
        } else {
            // A notice covers the first month alone.
            c.lastMonth = c.firstMonth;
            JFTZReport(c);
        }
    });
}

} // namespace pelora
