// The Preview control: what it shares with the Report control, its page
// surface and scroll bars in twips, page moves and zoom on its own engine,
// Clear, and the settings it keeps with the host window.

#include "platform/twips.h"
#include "report/common/grpmain.h"
#include "report/common/registration.h"
#include "report/controls/outputs.h"
#include "report/controls/picturebox.h"
#include "report/controls/preview.h"
#include "tst_report_fixtures.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>

using fixtures::errorOf;
using platform::com::ControlSite;
using platform::com::Dispatch;
using namespace vellium;

// The layout engine's stand-in: lays out `pages` pages and records every
// draw with its target.
class FakeEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *RepNew MEMBER repNew)
    Q_PROPERTY(QObject *ObjPrint MEMBER objPrint)
    Q_PROPERTY(double DblSize MEMBER dblSize)
    Q_PROPERTY(short intMaxPage MEMBER intMaxPage)
public:
    // Leaves a trace in the log when the engine is destroyed, which is how the Clear test sees
    // that the control let go of it.
    ~FakeEngine() override { log << QStringLiteral("released"); }
    // The page count is set before the first page is drawn, and a preview or a print therefore
    // logs exactly one draw from here.
    Q_INVOKABLE void RepPrint()
    {
        intMaxPage = pages;
        draw(1);
    }
    Q_INVOKABLE void PageChange(short page) { draw(page); }

    void draw(short page)
    {
        // Gives lines such as "page 2 on PicIn at 0.5". A whole scale prints without decimals, so
        // 1.0 reads "at 1", and a missing target leaves the name empty.
        log << QStringLiteral("page %1 on %2 at %3").arg(page).arg(objPrint ? objPrint->objectName() : QString()).arg(dblSize);
        if (auto *surface = qobject_cast<QWidget *>(objPrint))
            surface->show();
    }

    QObject *repNew = nullptr;
    QObject *objPrint = nullptr;
    double dblSize = 1.0;
    short intMaxPage = 1;
    // Static, because the control gets its engine from the maker and a test has no instance to set
    // up beforehand. The log is static too, so it outlasts the engine that wrote to it.
    inline static short pages = 5;
    inline static QStringList log;
};

namespace {

// The unsigned value does not fit a positive int, so the constant is negative. The tests expect it
// when a value or an index lies outside what a property takes.
constexpr int Range = int(0x80047D70u);
// Expected when a script asks for a member the control does not have.
constexpr int NoSuchMember = 438;

bool noPrinter() { return QPrinterInfo::availablePrinters().isEmpty(); }

// Sizes the control to a width and height in twips. It is shown, as on
// its window: a hidden widget hears of its size only when it appears.
void resizeTwips(QWidget *control, int width, int height)
{
    control->show();
    control->resize(platform::twipsToPixels(width, height));
}

} // namespace

// The tests reach the control in two ways: placed on a window through a ControlSite under its
// registered name, where settings and change signals matter, or built directly and wrapped in a
// Dispatch, where the widget itself is examined.
class TstPreviewControl : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each call opens the same file in the temporary directory, which is removed together with the
    // test object.
    std::unique_ptr<QSettings> settings()
    {
        return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("controls.ini")), QSettings::IniFormat);
    }

    static QScrollBar *bar(Preview &preview, const char *name)
    {
        return preview.findChild<QScrollBar *>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        // Set before the registration call, which could not see it otherwise; the placing tests in
        // turn need the control registered.
        qputenv("PELORA_COM_REGISTRY", m_dir.filePath(QStringLiteral("registry.json")).toLocal8Bit());
        QCOMPARE(DllRegisterServer(), platform::com::S_OK);
        setOutputMaker(OutputClass::ClsPrint, [] { return new FakeEngine; });
        setOutputMaker(OutputClass::SystemPrinter, [] {
            auto *printer = new QObject;
            // This name is what the engine's log shows as the target of a printed page.
            printer->setObjectName(QStringLiteral("printer"));
            return printer;
        });
    }

    void init()
    {
        // The log, the page count and the work table list are shared by all tests; resetting them
        // here keeps one test's leavings out of the next.
        FakeEngine::log.clear();
        FakeEngine::pages = 5;
        WorkTableList().clear();
    }

    void newValuesAndMembers()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("frmView"));
        QFont windowFont(QStringLiteral("AR PL UMing CN"));
        windowFont.setPointSizeF(12);
        // The window has its font before the control is placed, because the control is expected to
        // take its first font from it.
        window.setFont(windowFont);
        // The settings object is a temporary that is gone after this statement, so nothing later
        // in the test may count on the store. The test that saves holds its store in a variable.
        std::unique_ptr<ControlSite> site(ControlSite::place(QStringLiteral("Vellium.Preview"), &window, QStringLiteral("pv"), settings().get()));
        const Dispatch host = site->dispatch();
        const QList<QPair<const char *, QVariant>> expected = {
            {"AutoPaper", true}, {"DataSource", QString()}, {"LeftMargin", 500}, {"BottomMargin", 500},
            {"SysName", QString()}, {"DrawLine", true}, {"ReportType", 1}, {"DataMode", 3},
            {"PrintOrientation", false}, {"PrintStyle", 0}, {"RepFootChange", false},
            {"ReportPages", 1}, {"RepCurrentPage", 1},
        };
        // Compared as strings so that the number type does not matter: 500 held as an int or as a
        // double reads "500" both times.
        for (const auto &pair : expected)
            QCOMPARE(host.get(QString::fromLatin1(pair.first)).toString(), pair.second.toString());
        // The first font is the window's.
        QCOMPARE(host.getObject(QStringLiteral("Font")).get(QStringLiteral("Name")).toString(), windowFont.family());
        QCOMPARE(host.getObject(QStringLiteral("Font")).get(QStringLiteral("Size")).toDouble(), 12.0);
        for (const char *member : {"ControlBox", "MDIChild", "ReportTitle", "BorderStyle", "WindowState", "PreviewStyle", "ReportBatchRun"})
            QCOMPARE(errorOf([&] { host.get(QString::fromLatin1(member)); }), NoSuchMember);
        QCOMPARE(errorOf([&] { host.set(QStringLiteral("ReportPages"), 3); }), 383); // read only
        // These values are refused with an error, unlike RepCurrentPage, which is brought into
        // range silently.
        QCOMPARE(errorOf([&] { host.set(QStringLiteral("DataMode"), 5); }), Range);
        QCOMPARE(errorOf([&] { host.set(QStringLiteral("TopMargin"), -1); }), Range);
    }

    // Saves from one window and loads into a second. The store is keyed by the object name of the
    // window and the name of the control, so both placements have to use the same pair. The values
    // set differ from the defaults, otherwise a failed load would go unnoticed.
    void settingsKeptWithTheWindow()
    {
        auto store = settings();
        {
            QWidget window;
            window.setObjectName(QStringLiteral("frmView"));
            std::unique_ptr<ControlSite> site(ControlSite::place(QStringLiteral("Vellium.Preview"), &window, QStringLiteral("pvKeep"), store.get()));
            const Dispatch host = site->dispatch();
            host.set(QStringLiteral("PrintOrientation"), true);
            host.set(QStringLiteral("PrintStyle"), 2);
            host.set(QStringLiteral("SysName"), QStringLiteral("物业"));
            host.set(QStringLiteral("DrawLine"), false);
            site->save();
        }
        // PrintStyle was set to 2 yet is not written, so the reloaded control below answers with
        // its default of 0.
        QVERIFY(!store->contains(QStringLiteral("frmView/pvKeep/Properties/PrintStyle")));
        QWidget window;
        window.setObjectName(QStringLiteral("frmView"));
        std::unique_ptr<ControlSite> site(ControlSite::place(QStringLiteral("Vellium.Preview"), &window, QStringLiteral("pvKeep"), store.get()));
        const Dispatch host = site->dispatch();
        QCOMPARE(host.get(QStringLiteral("PrintOrientation")).toBool(), true);
        QCOMPARE(host.get(QStringLiteral("SysName")).toString(), QStringLiteral("物业"));
        QCOMPARE(host.get(QStringLiteral("DrawLine")).toBool(), false);
        QCOMPARE(host.get(QStringLiteral("PrintStyle")).toInt(), 0);
        // No page is laid out for a loaded control until its first preview.
        QCOMPARE(host.get(QStringLiteral("ReportPages")).toInt(), 0);
    }

    void everySetButThePageIsReported()
    {
        QWidget window;
        std::unique_ptr<ControlSite> site(ControlSite::place(QStringLiteral("Vellium.Preview"), &window, QStringLiteral("pvSpy"), settings().get()));
        // The spy is attached after placing, so it counts only the sets made below.
        QSignalSpy spy(site.get(), &ControlSite::propertyChanged);
        const Dispatch host = site->dispatch();
        host.set(QStringLiteral("RepCurrentPage"), 1);
        host.set(QStringLiteral("PrintStyle"), 1);
        host.set(QStringLiteral("AutoPaper"), false);
        // Three sets give two signals: the page number is the silent one.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("PrintStyle"));
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("AutoPaper"));
    }

    void frameFollowsTheControlsSize()
    {
        Preview preview;
        QCOMPARE(platform::twipsToPixelsX(255), bar(preview, "VS1")->width());
        resizeTwips(&preview, 3000, 5000);
        // The frame gets what the scroll bar leaves: at 96 dpi the bar is 17 pixels or 255 twips,
        // and 3000 - 255 = 2745.
        QCOMPARE(preview.picOutTwips().width(), 3000 - platform::pixelsToTwipsX(bar(preview, "VS1")->width()));
        const int kept = preview.picOutTwips().width();
        // At 96 dpi 350 twips would leave the frame only 95, and it keeps its previous width
        // instead.
        resizeTwips(&preview, 350, 5000);
        QCOMPARE(preview.picOutTwips().width(), kept);
        // The bars stand right of and below the frame, as long as its sides.
        QCOMPARE(bar(preview, "VS1")->geometry().left(), platform::twipsToPixelsX(kept));
        QCOMPARE(bar(preview, "HS1")->width(), platform::twipsToPixelsX(kept));
        QCOMPARE(bar(preview, "VS1")->height(), platform::twipsToPixelsY(preview.picOutTwips().height()));
    }

    void scrollRangesAtFullSize()
    {
        if (!noPrinter())
            QSKIP("the page follows an installed printer");
        Preview preview;
        // The bar's width is taken back from its pixels, so adding it to the control's size leaves
        // the frame exactly the 5010 by 3000 twips wanted.
        const int bars = platform::pixelsToTwipsX(bar(preview, "VS1")->width());
        // 5010 by 3000 twips fall on whole pixels at the usual resolutions.
        resizeTwips(&preview, 5010 + bars, 3000 + bars);
        const QRect out = preview.picOutTwips();
        const QRect in = preview.picInTwips();
        // Sizes pass through whole pixels, so the expected figures make the same round trip. At 96
        // dpi 5010 twips are 334 pixels and come back as 5010.
        QCOMPARE(out.size(), QSize(platform::pixelsToTwipsX(platform::twipsToPixelsX(5010)),
                                   platform::pixelsToTwipsY(platform::twipsToPixelsY(3000))));
        // The page of no printer: 11909 by 16834 twips, to the pixel.
        QVERIFY(qAbs(in.width() - 11909) <= 15 && qAbs(in.height() - 16834) <= 15);
        // The 600 is a gap of 300 twips on either side of the page. Before rounding to pixels the
        // range is 11909 - 5010 + 600 = 7499.
        QCOMPARE(bar(preview, "HS1")->maximum(), in.width() - out.width() + 600);
        QCOMPARE(bar(preview, "VS1")->maximum(), in.height() - out.height() + 600);
        QCOMPARE(bar(preview, "HS1")->minimum(), 0);
        QCOMPARE(in.topLeft(), QPoint(300, 300));
        QCOMPARE(preview.pageSurface()->scaleWidth(), 11150.0f);
        QCOMPARE(preview.pageSurface()->scaleHeight(), 16171.0f);

        // Scrolling moves the page against the frame.
        bar(preview, "HS1")->setValue(1500);
        // The left edge goes to -1200 while the frame stays where it is.
        QCOMPARE(preview.picInTwips().left(), 300 - 1500);
    }

    void zoomSizesThePage()
    {
        if (!noPrinter())
            QSKIP("the page follows an installed printer");
        // One pixel has to be exactly 15 twips for the literal sizes in this test.
        if (platform::twipsToPixelsX(15) != 1 || platform::twipsToPixelsY(15) != 1)
            QSKIP("the twip figures below hold at 96 dpi");
        Preview preview;
        const Dispatch host(&preview);
        // The 255 twips are the bars, which leaves a frame of 7995 by 3000.
        resizeTwips(&preview, 7995 + 255, 3000 + 255);
        host.call(QStringLiteral("ReportPreview"));
        host.call(QStringLiteral("ChangePercent"), {QStringLiteral("Rpt50percent")});
        // Half of 11909 is 5954.5 twips, which rounds to 397 pixels or 5955 twips; half of 16834
        // is 8417, which rounds to 561 pixels or 8415 twips.
        QCOMPARE(preview.picInTwips().size(), QSize(5955, 8415));
        // The page and its gaps need 5955 + 600 = 6555 twips and fit into 7995, so there is
        // nothing to scroll. The page is centred instead: (7995 - 5955) / 2 = 1020.
        QCOMPARE(bar(preview, "HS1")->maximum(), 0);
        QCOMPARE(preview.picInTwips().left(), 1020);
        // The height does not fit, so the range is 8415 - 3000 + 600 = 6015 and the page starts at
        // the usual gap of 300.
        QCOMPARE(bar(preview, "VS1")->maximum(), 6015);
        QCOMPARE(preview.picInTwips().top(), 300);
        // The surface's scale stays the printable size; the page is redrawn.
        QCOMPARE(preview.pageSurface()->scaleWidth(), 11150.0f);
        QCOMPARE(FakeEngine::log.last(), QStringLiteral("page 1 on PicIn at 0.5"));

        // The number picks a zoom step and is no percentage: 7 is full size and 2 is one and a
        // half times.
        host.call(QStringLiteral("ChangePercent"), {7});
        QCOMPARE(preview.picInTwips().width(), platform::pixelsToTwipsX(platform::twipsToPixelsX(11909)));
        QVERIFY(FakeEngine::log.last().endsWith(QStringLiteral("at 1")));
        host.call(QStringLiteral("ChangePercent"), {2});
        QVERIFY(FakeEngine::log.last().endsWith(QStringLiteral("at 1.5")));
    }

    void pageMoves()
    {
        Preview preview;
        const Dispatch host(&preview);
        host.call(QStringLiteral("ReportPreview"));
        QCOMPARE(host.get(QStringLiteral("ReportPages")).toInt(), 5);
        // The whole list is compared, so a second draw during the preview would fail here.
        QCOMPARE(FakeEngine::log, QStringList({QStringLiteral("page 1 on PicIn at 1")}));
        FakeEngine::log.clear();

        // Setting the property only moves the number, held between 1 and the page count: 0 becomes
        // 1 and 99 becomes 5. Drawing is left to the move methods.
        host.set(QStringLiteral("RepCurrentPage"), 0);
        QCOMPARE(host.get(QStringLiteral("RepCurrentPage")).toInt(), 1);
        host.set(QStringLiteral("RepCurrentPage"), 99);
        QCOMPARE(host.get(QStringLiteral("RepCurrentPage")).toInt(), 5);
        QVERIFY(FakeEngine::log.isEmpty()); // neither draws

        // Empties the log, calls the member and returns the page reached with what was drawn. An
        // empty string means no draw, and two draws would show up joined by a bar.
        const auto move = [&](const char *member, QVariantList args = {}) {
            FakeEngine::log.clear();
            host.call(QString::fromLatin1(member), args);
            return qMakePair(host.get(QStringLiteral("RepCurrentPage")).toInt(), FakeEngine::log.join(u'|'));
        };
        // The moves depend on their order, each starting from the page the one before left. This
        // one starts on page 5, the last, where there is nowhere to go and so no redraw.
        QCOMPARE(move("MoveNextPage"), qMakePair(5, QString()));
        // 9 is held to 5, which is already the current page, so nothing is drawn.
        QCOMPARE(move("MovePage", {9}), qMakePair(5, QString()));
        QCOMPARE(move("MoveFirstPage"), qMakePair(1, QStringLiteral("page 1 on PicIn at 1")));
        QCOMPARE(move("MovePreviousPage"), qMakePair(1, QString()));
        QCOMPARE(move("MovePage", {3}), qMakePair(3, QStringLiteral("page 3 on PicIn at 1")));
        QCOMPARE(move("MovePreviousPage"), qMakePair(2, QStringLiteral("page 2 on PicIn at 1")));
        // 0 is held to 1, and as the current page is 2 this is a real move and draws.
        QCOMPARE(move("MovePage", {0}), qMakePair(1, QStringLiteral("page 1 on PicIn at 1")));
        QCOMPARE(move("MoveLastPage"), qMakePair(5, QStringLiteral("page 5 on PicIn at 1")));
        QCOMPARE(move("MoveNextPage"), qMakePair(5, QString()));
    }

    void printLeavesTheSurfaceTheTarget()
    {
        Preview preview;
        const Dispatch host(&preview);
        host.call(QStringLiteral("ReportPrint"));
        // Printing needs no preview first: the control lays out the report itself, with the
        // printer as target.
        QCOMPARE(FakeEngine::log, QStringList({QStringLiteral("page 1 on printer at 1")}));
        host.call(QStringLiteral("MoveNextPage"));
        // The target is the page surface again after printing. Page 2 also shows that printing
        // left the current page at 1.
        QCOMPARE(FakeEngine::log.last(), QStringLiteral("page 2 on PicIn at 1"));
        QCOMPARE(host.get(QStringLiteral("ReportPages")).toInt(), 5);
    }

    void clearForgetsReportAndBinding()
    {
        Preview preview;
        const Dispatch host(&preview);
        // Only the bare pointer is handed over below, so this local keeps the recordset alive
        // through the test.
        auto rs = fixtures::recordset({QStringLiteral("zwmc"), QStringLiteral("fjh")});
        // The mode and the margin get values other than their defaults of 3 and 500, so the checks
        // after Clear can tell that both were kept and not reset.
        host.set(QStringLiteral("DataMode"), 0);
        host.set(QStringLiteral("LeftMargin"), 900);
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(rs.get()));
        const QVariant oldDetail = host.get(QStringLiteral("Detail"));
        QCOMPARE(host.getObject(QStringLiteral("Detail")).getObject(QStringLiteral("Fields")).get(QStringLiteral("Count")).toInt(), 2);
        host.call(QStringLiteral("ReportPreview"));
        host.call(QStringLiteral("MovePage"), {4});
        // Filled by hand, so that finding it empty afterwards can only come from Clear.
        WorkTableList() = QStringLiteral("rows,page,");
        FakeEngine::log.clear();

        host.call(QStringLiteral("Clear"));
        QCOMPARE(FakeEngine::log, QStringList({QStringLiteral("released")}));
        QVERIFY(WorkTableList().isEmpty());
        // The page count stays at 5 although the engine is gone, while the current page goes from
        // 4 back to 1.
        QCOMPARE(host.get(QStringLiteral("ReportPages")).toInt(), 5);
        QCOMPARE(host.get(QStringLiteral("RepCurrentPage")).toInt(), 1);
        QVERIFY(host.getObject(QStringLiteral("DbConnect")).isNothing());
        // A different object is expected here, not the old one emptied.
        QVERIFY(host.get(QStringLiteral("Detail")) != oldDetail);
        QCOMPARE(host.getObject(QStringLiteral("Detail")).getObject(QStringLiteral("Fields")).get(QStringLiteral("Count")).toInt(), 0);
        QCOMPARE(host.get(QStringLiteral("DataMode")).toInt(), 0);
        QCOMPARE(host.get(QStringLiteral("LeftMargin")).toDouble(), 900.0);
        // The control itself is never shown in this test, so isVisible() would be false in any
        // case. isVisibleTo() asks whether the surface would appear with its parent, which it did
        // after the draws above.
        QVERIFY(!preview.pageSurface()->isVisibleTo(&preview));
        // The new model is linked to the control again.
        auto again = fixtures::recordset({QStringLiteral("a")});
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(again.get()));
        const Dispatch totals = host.getObject(QStringLiteral("PageFooter")).getObject(QStringLiteral("Functions"));
        totals.call(QStringLiteral("Add"));
        // The new recordset has one column, so 0 is the only valid index. The error shows that the
        // footer's totals check against the fields of the new detail section.
        QCOMPARE(errorOf([&] { Dispatch::from(totals.call(QStringLiteral("Item"), {0})).set(QStringLiteral("DataFieldIndex"), 1); }), Range);
    }

    void dataSourceAlwaysForgetsThePreparation()
    {
        // Declared before the control, so the connection outlives it.
        fixtures::SqliteSource source;
        Preview preview;
        const Dispatch host(&preview);
        host.set(QStringLiteral("DbConnect"), QVariant::fromValue(source.connection));
        host.set(QStringLiteral("DataMode"), 0);
        WorkTableList() = QStringLiteral("rows,page,");
        host.set(QStringLiteral("DataSource"), QStringLiteral("fc_zy"));
        QVERIFY(WorkTableList().isEmpty());
        // In mode 0 the assigned name is not kept, yet the list was emptied: forgetting does not
        // depend on the value being accepted.
        QCOMPARE(host.get(QStringLiteral("DataSource")).toString(), QString());

        // In mode 3 the same property takes a query and builds the fields from its columns, here
        // the single one selected.
        host.set(QStringLiteral("DataMode"), 3);
        host.set(QStringLiteral("DataSource"), QStringLiteral("select fjh from fc_zy"));
        QCOMPARE(host.getObject(QStringLiteral("Detail")).getObject(QStringLiteral("Fields")).get(QStringLiteral("Count")).toInt(), 1);
    }

    void scrollBarsPassFocusToThePage()
    {
        Preview preview;
        resizeTwips(&preview, 6000, 6000);
        QApplication::setActiveWindow(&preview);
        // Qt moves the focus only within an active window, so the check waits for activation
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        bar(preview, "HS1")->setFocus();
        // No events are processed after setFocus(), so the bar has to hand the focus on at once.
        QCOMPARE(QApplication::focusWidget(), preview.pageSurface());
    }
};

// The QObject classes above are declared in a source file, so their moc code is included below,
// after the definitions it needs.
QTEST_MAIN(TstPreviewControl)
#include "tst_preview_control.moc"
