/*
 * Tests MsgBox along two paths: answered by an installed hook with no dialog, and through a real
 * QMessageBox that a queued timer clicks. Both go through the same blocking call, so the hook or
 * timer has to be set up before it. The hook case must also remove its hook, or the dialog case
 * would never open a box.
 */
#include "platform/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace platform;

class TstMsgBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The hook test passes no title and expects this name in its place.
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Pelora")); }

    void hookAnswersAndRecords()
    {
        QList<MsgBoxCall> seen;
        setMsgBoxHook([&](const MsgBoxCall &c) {
            seen << c;
            return int(vbCancel);
        });
        QCOMPARE(MsgBox(QStringLiteral("您确定要删除此条记录吗?"), vbOKCancel + vbQuestion), int(vbCancel));
        // The lambda holds a reference to the local list, so it must not outlive this function.
        setMsgBoxHook({});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].buttons(), int(vbOKCancel));
        QCOMPARE(seen[0].icon(), int(vbQuestion));
        QCOMPARE(seen[0].title, QStringLiteral("Pelora"));
    }

    // The real box: its buttons carry Chinese captions and map back to the
    // VB-style results.
    void realBoxMapsButtons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << int(vbOKOnly) << QStringLiteral("确定") << int(vbOK);
        QTest::newRow("cancel") << int(vbOKCancel + vbQuestion) << QStringLiteral("取消") << int(vbCancel);
        // Captions are compared verbatim, so the mnemonic suffix with its ampersand is part of the
        // match.
        QTest::newRow("no") << int(vbYesNo) << QStringLiteral("否(&N)") << int(vbNo);
    }
    void realBoxMapsButtons()
    {
        QFETCH(int, kind);
        QFETCH(QString, press);
        QFETCH(int, result);
        QString title;
        // Fires from the event loop the modal box runs, while MsgBox below is still waiting.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == press) {
                    b->click();
                    return;
                }
            }
            QFAIL("button not found");
        });
        QCOMPARE(MsgBox(QStringLiteral("text"), kind, QStringLiteral("T")), result);
        QCOMPARE(title, QStringLiteral("T"));
    }
};

QTEST_MAIN(TstMsgBox)
#include "tst_msgbox.moc"
