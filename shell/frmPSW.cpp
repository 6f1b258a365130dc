/*
 * Builds the password dialog and handles its OK button. A press goes through the length checks,
 * then the limits on failed tries, and only then to Change_Mm, whose result code decides which
 * counter rises, which message shows and where the focus goes. The dialog stays open after a
 * failure and ends with accept() only when the password was changed.
 */
#include "shell/frmPSW.h"

#include "shell/accessibility.h"
#include "shell/helpers/checks.h"
#include "shell/helpers/passwordstore.h"

#include "platform/msgbox.h"
#include "platform/twips.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace platform;

namespace pelora {

frmPSW::frmPSW(QWidget *parent, QString user) : QDialog(parent), m_user(std::move(user))
{
    setObjectName(QStringLiteral("frmPSW"));
    setWindowTitle(QStringLiteral("设置口令"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // Closing only hides the dialog, so its creator can still read the result and stays
    // responsible for destroying it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *frame = new QGroupBox(QStringLiteral("密码输入框"), this);
    const char16_t *captions[3] = {u"输入旧密码：", u"输入新密码：", u"确认新密码："};
    // Addresses of the member pointers, so the loop can set all three members; the connections
    // further down rely on them being set.
    QLineEdit **boxes[3] = {&txtOldPW, &txtNewPW, &txtConfr};
    const char *names[3] = {"txtOldPW", "txtNewPW", "txtConfr"};
    auto *grid = new QGridLayout(frame);
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(QString::fromUtf16(captions[i]), frame);
        auto *box = new QLineEdit(frame);
        box->setObjectName(QLatin1String(names[i]));
        box->setEchoMode(QLineEdit::Password);
        showPasswordStars(box);
        box->setMaxLength(20);
        Label1[i]->setBuddy(box);
        grid->addWidget(Label1[i], i, 0);
        grid->addWidget(box, i, 1);
        *boxes[i] = box;
    }
    Command1 = new QPushButton(QStringLiteral("    确定(&Y)"), this);
    Command2 = new QPushButton(QStringLiteral("    取消(&C)"), this);
    // Enter means OK only in the confirmation box; elsewhere it is no button.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch();
    auto *outer = new QHBoxLayout(this);
    outer->addWidget(frame, 1);
    outer->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &frmPSW::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtConfr, &QLineEdit::returnPressed, this, &frmPSW::Command1_Click);
    connect(txtNewPW, &QLineEdit::returnPressed, this, [this] {
        txtConfr->setFocus();
        txtConfr->selectAll();
    });

    // Takes the larger of the design size and the layout's own need, in each direction, so a
    // bigger font does not cut off the fixed window.
    const QSize size = twipsToPixels(5805, 2100).expandedTo(sizeHint());
    setFixedSize(size);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.left() + (r.width() - width()) / 2, r.top() + (r.height() - height()) / 2);
    }
}

void frmPSW::Command1_Click()
{
    // A true result means the check refused the text, and the press ends without counting as a
    // failed try.
    if (Len_Test(txtNewPW, 8, QStringLiteral("新密码")))
        return;
    if (Len_Test(txtConfr, 8, QStringLiteral("确认密码")))
        return;
    // Tested before the next attempt, not after a failure: the third wrong old password still gets
    // the ordinary message, and the following press closes the dialog without calling Change_Mm.
    // The two counters are separate, so two wrong old passwords and two mismatches do not add up
    // to a limit.
    if (m_wrongOld >= 3) {
        MsgBox(QStringLiteral("旧密码输入错误超过 3 次，将退出密码修改！"), vbInformation);
        reject();
        return;
    }
    if (m_mismatch >= 3) {
        MsgBox(QStringLiteral("新密码和确认密码输入错误超过 3 次，将退出密码修改！"), vbInformation);
        reject();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = Change_Mm(txtOldPW->text(), txtNewPW->text(), txtConfr->text(), m_user);
    // Restored before the switch, so the message boxes do not appear under a wait cursor.
    QApplication::restoreOverrideCursor();
    switch (result) {
    case 0:
        ++m_wrongOld;
        MsgBox(QStringLiteral("旧密码错误，请重新输入！"), vbInformation);
        txtOldPW->setFocus();
        break;
    case 1:
        ++m_mismatch;
        MsgBox(QStringLiteral("新密码和确认密码不相同，请重新输入！"), vbInformation);
        txtNewPW->setFocus();
        break;
    case 2:
        MsgBox(QStringLiteral("恭喜，密码修改成功！"), vbInformation);
        accept();
        break;
    default:
        break;
    }
}

} // namespace pelora
