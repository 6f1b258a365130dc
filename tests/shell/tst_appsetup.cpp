// Qt's own texts after the program's start: the edit menu of a text box,
// the file dialog of 导入 and 导出 and the stock buttons of a message box
// speak Chinese, while the process runs under an English (C) locale.

#include "shell/appsetup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace pelora;

class TestAppSetup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void textBoxMenu_data();
    void textBoxMenu();
    void fileDialog_data();
    void fileDialog();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void localeLeftToTheUser();
};

void TestAppSetup::initTestCase()
{
    setupApplication(*qApp);
}

void TestAppSetup::textBoxMenu_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("undo") << "&Undo" << QStringLiteral("撤消(&U)");
    QTest::newRow("redo") << "&Redo" << QStringLiteral("重做(&R)");
    QTest::newRow("cut") << "Cu&t" << QStringLiteral("剪切(&T)");
    QTest::newRow("copy") << "&Copy" << QStringLiteral("复制(&C)");
    QTest::newRow("paste") << "&Paste" << QStringLiteral("粘贴(&P)");
    QTest::newRow("delete") << "Delete" << QStringLiteral("删除");
    QTest::newRow("select all") << "Select All" << QStringLiteral("全选");
}

void TestAppSetup::textBoxMenu()
{
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QLineEdit box;
    box.setText(QStringLiteral("中文"));
    box.selectAll();
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList shown;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            shown << action->text().section(u'\t', 0, 0);
    QVERIFY2(shown.contains(chinese), qUtf8Printable(shown.join(u',')));
    QVERIFY(!shown.contains(english));
}

void TestAppSetup::fileDialog_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("look in") << "lookInLabel" << QStringLiteral("查找范围：");
    QTest::newRow("file name") << "fileNameLabel" << QStringLiteral("文件名称(&N)：");
    QTest::newRow("files of type") << "fileTypeLabel" << QStringLiteral("文件类型：");
}

// Qt's own dialog, which the program's 导入 and 导出 get on a desktop
// without a native file dialog.
void TestAppSetup::fileDialog()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFileDialog dialog(nullptr, QStringLiteral("导入"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto *shown = dialog.findChild<QLabel *>(label);
    QVERIFY(shown);
    QCOMPARE(shown->text(), text);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("打开(&O)"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

void TestAppSetup::messageBoxButtons_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << QMessageBox::Ok << QStringLiteral("确定");
    QTest::newRow("open") << QMessageBox::Open << QStringLiteral("打开");
    QTest::newRow("cancel") << QMessageBox::Cancel << QStringLiteral("取消");
}

void TestAppSetup::messageBoxButtons()
{
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, text);
    QMessageBox box;
    box.setStandardButtons(button);
    QCOMPARE(box.button(button)->text(), text);
}

// The report library picks its messages by the user's locale: the Chinese
// of Qt's texts must not come from changing it.
void TestAppSetup::localeLeftToTheUser()
{
    QCOMPARE(QLocale(), QLocale::system());
}

QTEST_MAIN(TestAppSetup)
#include "tst_appsetup.moc"
