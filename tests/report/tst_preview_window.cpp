// The preview window around a stand-in engine: its toolbar from the
// catalogue, the first drawing after the window is on the screen, the page
// box and the page buttons, the zoom box and the surface it sizes, resizing
// and closing.

#include "platform/msgbox.h"
#include "platform/toolbar.h"
#include "platform/twips.h"
#include "report/common/grpmain.h"
#include "report/controls/outputs.h"
#include "report/controls/picturebox.h"
#include "report/controls/report.h"
#include "report/controls/systemprinter.h"
#include "report/preview/previewform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vellium;

// The engine's stand-in: lays out `pages` pages and records each call with
// its page, target, zoom and the pointer shown meanwhile.
class FakeEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *RepNew MEMBER repNew)
    Q_PROPERTY(QObject *ObjPrint MEMBER objPrint)
    Q_PROPERTY(double DblSize MEMBER dblSize)
    Q_PROPERTY(short intMaxPage MEMBER intMaxPage)
public:
    // Publishes the page count through the intMaxPage property, from where it reaches the window's
    // pageCount(). The tests wait for that count to know that the first drawing is over.
    Q_INVOKABLE void RepPrint()
    {
        intMaxPage = pages;
        record(QStringLiteral("RepPrint"));
    }
    // The number is logged as it arrives, without clamping, so a request for page 0 or 99 stays
    // visible to the tests.
    Q_INVOKABLE void PageChange(short page) { record(QStringLiteral("page %1").arg(page)); }
    Q_INVOKABLE void CreatePrintForm() { record(QStringLiteral("print")); }

    // Builds entries such as "page 3 on PreviewNew at 1.5 busy". A zoom of 1.0 prints as "1", and
    // the last part is empty when no busy pointer is set. The expected lists in the tests depend
    // on this exact wording.
    void record(const QString &what)
    {
        const QCursor *cursor = QApplication::overrideCursor();
        log << QStringLiteral("%1 on %2 at %3%4")
                   .arg(what, objPrint ? objPrint->objectName() : QString())
                   .arg(dblSize)
                   .arg(cursor && cursor->shape() == Qt::WaitCursor ? QStringLiteral(" busy") : QString());
        // A target that is no widget gives null here and is left alone. The window's surface is a
        // widget and gets shown.
        if (auto *surface = qobject_cast<QWidget *>(objPrint))
            surface->show();
    }

    QObject *repNew = nullptr;
    QObject *objPrint = nullptr;
    double dblSize = 1.0;
    short intMaxPage = 1;
    // Static, because the window obtains its engine through the output maker and the tests never
    // hold that object. init() resets both values before each test.
    inline static short pages = 5;
    inline static QStringList log;
};

// The export's stand-in: records the control it was given.
class FakeExport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *RepNew MEMBER repNew)
public:
    // Records the report but leaves ExportFileName() untouched, so to the window this export looks
    // like one that wrote no file unless a test sets a name itself.
    Q_INVOKABLE void Export() { exported << repNew; }
    QObject *repNew = nullptr;
    inline static QList<QObject *> exported;
};

class TstPreviewWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_pdf;
    std::unique_ptr<Report> m_report;

    // Opens the report's preview window, modeless, and waits for its first
    // drawing.
    PreviewForm *open()
    {
        m_report->ReportPreview();
        PreviewForm *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<PreviewForm *>(w); f && f->ownerReport() == m_report.get())
                form = f;
        if (form && !QTest::qWaitFor([form] { return form->pageCount() == FakeEngine::pages; }))
            return nullptr;
        return form;
    }

    static void enter(PreviewForm *form, const QString &text)
    {
        form->pageBox()->setText(text);
        QTest::keyClick(form->pageBox(), Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // Print jobs go to PDF files: one installed printer with an A4 page.
        qputenv("PELORA_PRINT_DIR", m_pdf.path().toLocal8Bit());
        setOutputMaker(OutputClass::ClsPrint, [] { return new FakeEngine; });
        setOutputMaker(OutputClass::ClsExport, [] { return new FakeExport; });
        // A message is only written to the test log and answered with 1. It does not fail a test
        // by itself.
        platform::setMsgBoxHook([](const platform::MsgBoxCall &call) {
            qWarning("unexpected message: %s", qPrintable(call.text));
            return 1;
        });
    }

    void init()
    {
        FakeEngine::log.clear();
        FakeEngine::pages = 5;
        m_report = std::make_unique<Report>();
        m_report->setPreviewStyle(vellium::PreviewStyle::modeless);
        m_report->setReportTitle(QStringLiteral("租金报表"));
    }

    void cleanup()
    {
        // Gathers the windows into a list of its own before any is closed, so closing does not
        // disturb the walk through the top-level widgets.
        const auto forms = [] {
            QList<QWidget *> open;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<PreviewForm *>(w))
                    open << w;
            return open;
        };
        for (QWidget *w : forms())
            w->close();
        // Closed windows disappear from the event loop, not at once. The report is released only
        // after they are gone, since each refers to it as its owner.
        QTRY_VERIFY(forms().isEmpty());
        m_report.reset();
    }

    void toolbarFromTheCatalogue()
    {
        PreviewForm *form = open();
        QVERIFY(form);
        const platform::Toolbar *bar = form->toolbar();
        // The twenty positions are fully covered below: eight named buttons, nine disabled blanks
        // and three separators.
        QCOMPARE(bar->Count(), 20);
        const QList<std::tuple<int, QString, QString>> buttons = {
            {1, QStringLiteral("print"), QStringLiteral("打印")},
            {3, QStringLiteral("explor"), QStringLiteral("导出")},
            {5, QStringLiteral("email"), QStringLiteral("电子邮件")},
            {7, QStringLiteral("exit"), QStringLiteral("退出")},
            {14, QStringLiteral("firstpage"), QStringLiteral("首页")},
            {15, QStringLiteral("previouspage"), QStringLiteral("上一页")},
            {19, QStringLiteral("nextpage"), QStringLiteral("下一页")},
            {20, QStringLiteral("lastpage"), QStringLiteral("尾页")},
        };
        QStringList keys;
        for (int i = 1; i <= bar->Count(); ++i)
            keys << buttonKey(*bar, i);
        // Toolbar positions count from 1 and the key list from 0, so button 14 is compared with
        // keys.at(13).
        for (const auto &[index, key, tip] : buttons) {
            QCOMPARE(keys.at(index - 1), key);
            QCOMPARE(bar->Buttons(index).ToolTip(), tip);
            QVERIFY(bar->Buttons(index).Enabled());
        }
        for (int blank : {8, 9, 10, 11, 12, 13, 16, 17, 18})
            QVERIFY(!bar->Buttons(blank).Enabled());
        // A separator takes up a position in the count but has no widget behind it.
        for (int separator : {2, 4, 6})
            QVERIFY(!bar->buttonWidget(separator));
    }

    void firstDrawingWaitsForTheScreen()
    {
        // open() is not used here because it runs the event loop, and by the time it returned the
        // first drawing would already have happened.
        m_report->ReportPreview();
        PreviewForm *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<PreviewForm *>(w))
                form = f;
        QVERIFY(form);
        // On the screen, loaded, and nothing prepared yet.
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("租金报表"));
        QVERIFY(form->windowState() & Qt::WindowMaximized);
        // Nothing has returned to the event loop since ReportPreview, so the log must still be
        // empty. The polling comparison that follows lets the loop run and expects exactly one
        // call.
        QCOMPARE(FakeEngine::log, QStringList());
        QTRY_COMPARE(FakeEngine::log, QStringList{QStringLiteral("RepPrint on PreviewNew at 1 busy")});
        QCOMPARE(form->pageCount(), short(5));
        QVERIFY(!QApplication::overrideCursor());
    }

    void pageBoxAndButtons_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<int>>("steps"); // 0: Enter, else a button
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("drawn");
        using B = PreviewForm;
        // The page buttons draw under the busy pointer, Enter does not.
        const auto byKey = [](int page) { return QStringLiteral("page %1 on PreviewNew at 1").arg(page); };
        const auto byButton = [](int page) { return QStringLiteral("page %1 on PreviewNew at 1 busy").arg(page); };
        QTest::newRow("zero") << "0" << QList<int>{0} << "0" << QStringList{byKey(0)};
        // Enter draws page 99 although there are only 5. Next and last then do nothing, because 99
        // is already past the end, and previous goes to 98, so two drawings are logged and not
        // four.
        QTest::newRow("beyond the last") << "99" << QList<int>{0, B::NextPage, B::LastPage, B::PreviousPage}
                                         << "98" << QStringList{byKey(99), byButton(98)};
        // Asking for the page already shown must not draw it again, hence the empty list.
        QTest::newRow("first on the first") << "1" << QList<int>{B::FirstPage} << "1" << QStringList{};
        QTest::newRow("first") << "3" << QList<int>{B::FirstPage} << "1" << QStringList{byButton(1)};
        QTest::newRow("previous on the first") << "1" << QList<int>{B::PreviousPage} << "1" << QStringList{};
        // From 2, next draws 3 and last draws 5. The final next is at the end and draws nothing.
        QTest::newRow("next and last") << "2" << QList<int>{B::NextPage, B::LastPage, B::NextPage} << "5"
                                       << QStringList{byButton(3), byButton(5)};
        // An empty box behaves like page 0, so next leads to page 1.
        QTest::newRow("empty box") << "" << QList<int>{B::NextPage} << "1" << QStringList{byButton(1)};
    }

    void pageBoxAndButtons()
    {
        QFETCH(QString, start);
        QFETCH(QList<int>, steps);
        QFETCH(QString, shown);
        QFETCH(QStringList, drawn);
        PreviewForm *form = open();
        QVERIFY(form);
        // Drops the RepPrint entry of the opening, leaving only the drawings caused by the steps.
        FakeEngine::log.clear();
        form->pageBox()->setText(start);
        for (int step : steps) {
            // Zero is free to stand for Enter because toolbar positions start at 1.
            if (step == 0)
                QTest::keyClick(form->pageBox(), Qt::Key_Return);
            else
                form->clickButton(step);
            // Checked after every step, so a button that leaves the busy pointer behind is caught
            // where it happens.
            QVERIFY(!QApplication::overrideCursor());
        }
        QCOMPARE(form->pageBox()->text(), shown);
        QCOMPARE(FakeEngine::log, drawn);
    }

    void pageBoxTakesDigitsOnly()
    {
        PreviewForm *form = open();
        QVERIFY(form);
        QLineEdit *box = form->pageBox();
        box->setText(QStringLiteral("12"));
        box->setFocus();
        box->setCursorPosition(2);
        QTest::keyClicks(box, QStringLiteral("a-."));
        // Backspace is refused along with the letters and signs, so the text is still "12" with
        // the cursor at its end.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("12"));
        QTest::keyClicks(box, QStringLiteral("3"));
        box->setCursorPosition(0);
        // Delete does work: the typed 3 made "123", and deleting at the start leaves "23".
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QStringLiteral("23"));
        // The zoom box takes no keys either.
        QTest::keyClick(form->zoomBox(), Qt::Key_Down);
        QCOMPARE(form->zoomBox()->currentText(), QStringLiteral("100%"));
    }

    void zoomSizesTheSurface_data()
    {
        // The index in the zoom box: 0 is 50%, 1 is 100% and 2 is 150%.
        QTest::addColumn<int>("choice");
        QTest::addColumn<double>("factor");
        QTest::newRow("150%") << 2 << 1.5;
        QTest::newRow("50%") << 0 << 0.5;
        // 100% is already selected when the window opens, yet choosing it again still sizes the
        // surface and draws the page.
        QTest::newRow("100%") << 1 << 1.0;
    }

    void zoomSizesTheSurface()
    {
        QFETCH(int, choice);
        QFETCH(double, factor);
        PreviewForm *form = open();
        QVERIFY(form);
        // Set without Enter, so nothing is drawn yet. The zoom has to take its page number from
        // the box.
        form->pageBox()->setText(QStringLiteral("3"));
        FakeEngine::log.clear();
        form->zoomBox()->setCurrentIndex(choice);
        // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the
        // signal is raised by hand.
        emit form->zoomBox()->activated(choice);

        // The expected sizes come from the same printer page instead of fixed numbers, so the test
        // follows whatever paper the printer reports.
        SystemPrinter printer;
        const PrinterPage paper = printer.page();
        const QRect frame = form->frameTwips();
        const QRect page = form->surfaceTwips();
        QCOMPARE(page.size(), QSize(qRound(paper.width * factor), qRound(paper.height * factor)));
        QCOMPARE(page.top(), 300);
        // Only the surface's size follows the zoom. Its scale stays that of the unzoomed paper, so
        // drawing coordinates mean the same at every zoom.
        QCOMPARE(form->surface()->scaleWidth(), float(paper.logicalWidth));
        QCOMPARE(form->surface()->scaleHeight(), float(paper.logicalHeight));
        // How far the page and a margin of 300 on both sides exceed the frame. With a frame of
        // 10000, a page of 11906 gives 2506: it sits at 300 and the bar runs to 2506. A page of
        // 5953 gives -3447: it is centred at 2023 and the bar has no range.
        const int across = page.width() - frame.width() + 600;
        if (across < 1) {
            QCOMPARE(page.left(), (frame.width() - page.width()) / 2);
            QCOMPARE(form->horizontalBar()->maximum(), 0);
        } else {
            QCOMPARE(page.left(), 300);
            QCOMPARE(form->horizontalBar()->maximum(), across);
        }
        QCOMPARE(FakeEngine::log, QStringList{QStringLiteral("page 3 on PreviewNew at %1 busy").arg(factor)});
        // The bar moves the page in its frame, as far as its range goes.
        form->verticalBar()->setValue(form->verticalBar()->maximum());
        // At the end of the bar the lower margin shows. With a frame 8000 high and a page of 16838
        // the range is 9438, so the top is at -9138 and the bottom edge at 7700, which is 300
        // above the frame's end.
        QCOMPARE(form->surfaceTwips().top(), 300 - qMax(0, page.height() - frame.height() + 600));
    }

    void resizingPlacesTheFrameAndTheZoomBox()
    {
        PreviewForm *form = open();
        QVERIFY(form);
        // The window opens maximized, so it is brought back to normal before sizes are set.
        form->showNormal();
        const int zoom = platform::pixelsToTwipsX(form->zoomBox()->width());
        const int paper = form->surfaceTwips().width();
        // The last is wider than the page: its bar runs below 0 and the page
        // stays where it is.
        const QList<std::pair<int, bool>> widths = {
            {zoom + 7000 + 300, true}, {zoom + 7000 - 300, false}, {paper + 3000, true}};
        for (const auto &[width, zoomShown] : widths) {
            form->resize(platform::twipsToPixels(width, 6000));
            const QRect frame = form->frameTwips();
            QCOMPARE(frame.topLeft(), QPoint(50, 500));
            QCOMPARE(frame.width(), platform::pixelsToTwipsX(form->width()) - 500);
            QCOMPARE(frame.height(), platform::pixelsToTwipsY(form->height()) - 1200);
            QCOMPARE(form->zoomBox()->isVisibleTo(form), zoomShown);
            const int across = paper - frame.width() + 600;
            QCOMPARE(form->horizontalBar()->minimum(), qMin(0, across));
            QCOMPARE(form->horizontalBar()->maximum(), qMax(0, across));
            // Unlike choosing a zoom, resizing does not centre a page narrower than the frame.
            QCOMPARE(form->surfaceTwips().topLeft(), QPoint(300, 300));
        }
        const QRect kept = form->frameTwips();
        // While the window is minimized a resize must leave the layout alone, so the frame keeps
        // its last placement.
        form->showMinimized();
        form->resize(platform::twipsToPixels(4000, 3000));
        QCOMPARE(form->frameTwips(), kept);
    }

    void toolbarPrintsExportsAndCloses()
    {
        PreviewForm *form = open();
        QVERIFY(form);
        FakeEngine::log.clear();
        form->clickButton(PreviewForm::Print);
        form->pageBox()->setText(QStringLiteral("2"));
        QTest::keyClick(form->pageBox(), Qt::Key_Return);
        // The print goes to the printer under the busy pointer; the page
        // moves after it draw on the surface again.
        QCOMPARE(FakeEngine::log, (QStringList{QStringLiteral("print on Printer at 1 busy"),
                                               QStringLiteral("page 2 on PreviewNew at 1")}));
        FakeExport::exported.clear();
        form->clickButton(PreviewForm::Export);
        QCOMPARE(FakeExport::exported, QList<QObject *>{m_report.get()});
        // Mail exports first; an export that wrote no file mails nothing.
        ExportFileName().clear();
        form->clickButton(PreviewForm::Mail);
        // Two entries: one from the Export button and one from the export that Mail makes first.
        QCOMPARE(FakeExport::exported, (QList<QObject *>{m_report.get(), m_report.get()}));
        QVERIFY(!QApplication::activeModalWidget());

        WorkTableList() = QStringLiteral("rep1,temp1,");
        QPointer<PreviewForm> guard(form);
        form->clickButton(PreviewForm::Exit);
        QVERIFY(WorkTableList().isEmpty());
        QTRY_VERIFY(!guard);
    }

    void modalWindowReturnsWhenClosed()
    {
        m_report->setPreviewStyle(vellium::PreviewStyle::modal);
        short pages = 0;
        // Queued before ReportPreview, which does not return while the modal window is open. The
        // lambda runs inside the window's own event loop.
        QTimer::singleShot(0, [&pages] {
            auto *form = qobject_cast<PreviewForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            // Without pages within the wait, the count stays 0 and the
            // comparison after the window fails.
            if (QTest::qWaitFor([form] { return form->pageCount() > 0; }))
                pages = form->pageCount();
            // Clicked whether or not pages arrived, because otherwise the window would stay open
            // and ReportPreview would never return.
            form->clickButton(PreviewForm::Exit);
        });
        m_report->ReportPreview();
        QCOMPARE(pages, FakeEngine::pages);
        QVERIFY(WorkTableList().isEmpty());
    }
};

QTEST_MAIN(TstPreviewWindow)
#include "tst_preview_window.moc"
