/*
 * Asks the user two things an export needs: a target file and a table name. ShowSave takes its
 * answer from the installed hook, or from Qt's file dialog when there is none, and leaves it in
 * the fields of the one SaveDialog that dlgPrinter() shares. Table_Form runs modally from ask()
 * and passes its answer through InputTableName(), where an empty text means cancelled.
 */
#include "report/export/tableform.h"

#include "report/common/errors.h"
#include "report/common/grpmain.h"
#include "report/export/exportio.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace vellium {

namespace {

SaveDialogHook &saveHook()
{
    static SaveDialogHook hook;
    return hook;
}

// Twips of the form's layout to pixels (1440 twips an inch at the screen's
// logical resolution).
int px(int twips)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // Adding 0.5 before the cut to int rounds to the nearest pixel for lengths of zero or more:
    // 930 twips at 120 dpi are 77.5, which gives 78.
    return int(twips * dpi / 1440.0 + 0.5);
}

} // namespace

void setSaveDialogHook(SaveDialogHook hook) { saveHook() = std::move(hook); }

// The object lives as long as the program, so Filter, CancelError and the last FileName carry over
// from one caller to the next.
SaveDialog &dlgPrinter()
{
    static SaveDialog dialog;
    return dialog;
}

QString SaveDialog::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes the parts in pairs and drops an unpaired last one. "Text|*.txt|All (*.*)|*.*" becomes
    // "Text (*.txt);;All (*.*)": the pattern is added only where the description lacks it, since
    // Qt reads patterns from the parentheses.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString pattern = parts.at(i + 1).trimmed();
        if (description.isEmpty() && pattern.isEmpty())
            continue;
        QString entry = description;
        if (!description.contains(pattern))
            entry += QStringLiteral(" (") + pattern + QLatin1Char(')');
        out << entry;
    }
    return out.join(QStringLiteral(";;"));
}

void SaveDialog::ShowSave()
{
    QString chosen;
    if (saveHook()) {
        chosen = saveHook()(*this);
    } else {
        exporting::normalPointer();
        // The writers ask the overwrite question themselves.
        chosen = QFileDialog::getSaveFileName(nullptr, DialogTitle, QString(), qtFilter(Filter), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
    }
    // With CancelError set the throw comes before the clearing, so the names of the previous call
    // stay in place.
    if (chosen.isEmpty()) {
        if (CancelError)
            throw VelliumError(exporting::errCancel, QStringLiteral("选择了“取消”。"));
        FileName.clear();
        FileTitle.clear();
        return;
    }
    FileName = chosen;
    FileTitle = QFileInfo(chosen).fileName();
}

// -------------------------------------------------------------- Table_Form

Table_Form::Table_Form(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择表名："));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    setFixedSize(px(4950), px(2880));

    Label1 = new QLabel(QStringLiteral("请输入数据库表名："), this);
    Label1->setGeometry(px(570), px(930), px(1755), px(255));
    txtTable = new QLineEdit(this);
    txtTable->setObjectName(QStringLiteral("txtTable"));
    txtTable->setGeometry(px(2460), px(840), px(1815), px(300));
    Label1->setBuddy(txtTable);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(720), px(1920), px(1095), px(300));
    cmdOK->setDefault(true); // Enter in the name box presses it
    cmdCancle = new QPushButton(QStringLiteral("取消"), this);
    cmdCancle->setObjectName(QStringLiteral("cmdCancle"));
    cmdCancle->setGeometry(px(2760), px(1920), px(1095), px(300));
    connect(cmdOK, &QPushButton::clicked, this, &Table_Form::cmdOK_Click);
    connect(cmdCancle, &QPushButton::clicked, this, &Table_Form::cmdCancle_Click);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 3, area.height() / 3);
    }
}

bool Table_Form::nameAccepted(const QString &name)
{
    // The whole name is compared, not its first letter alone: "Orders" lies between "A" and "Z",
    // while "Zone" sorts after "Z" and is refused.
    const auto between = [&](QChar low, QChar high) {
        return QString::compare(name, QString(low)) >= 0 && QString::compare(name, QString(high)) <= 0;
    };
    return between(QLatin1Char('A'), QLatin1Char('Z')) || between(QLatin1Char('a'), QLatin1Char('z'));
}

void Table_Form::cmdOK_Click()
{
    const QString t = txtTable->text().trimmed();
    if (t.isEmpty()) {
        ShowResMessage(2000, 0);
        return;
    }
    if (!nameAccepted(t)) {
        ShowResMessage(2001, 2);
        return;
    }
    // Reached only with a trimmed, accepted name; the refusals above return with the dialog still
    // open and InputTableName() untouched.
    InputTableName() = t;
    accept();
}

void Table_Form::cmdCancle_Click()
{
    txtTable->clear();
    InputTableName().clear();
    // done() is called directly because reject() is overridden to do nothing.
    done(QDialog::Rejected);
}

void Table_Form::ask()
{
    Table_Form form;
    form.exec();
}

} // namespace vellium
