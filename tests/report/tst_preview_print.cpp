// The preview window and the Report control's print with the real engine
// on the program's databases: the pages drawn on the window's surface, the
// print from the window and from ReportPrint as one PDF holding every page
// under the busy pointer, the paper turned by the print style, and the
// prepared tables forgotten when the window closes.

#include "platform/ado.h"
#include "platform/msgbox.h"
#include "report/common/grpmain.h"
#include "report/controls/picturebox.h"
#include "report/controls/report.h"
#include "report/engine/printtarget.h"
#include "report/export/tableform.h"
#include "report/mail/mailform.h"
#include "report/model/source.h"
#include "report/preview/previewform.h"
#include "support/testsupport.h"
#include "tst_mail_sink.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vellium;
namespace ado = platform::ado;

namespace {

// Feeds both the inserted rows and the expected page counts, so the two move together. It must
// stay at 2 or more, because the tests expect the next page and the last page to look different
// from the first.
constexpr int Rows = 5;

// Pages and the first page's size in points of a PDF, from pdfinfo.
struct PdfInfo {
    int pages = 0;
    QSizeF size;
};

// Runs the external pdfinfo program and picks two lines out of its text. If the program cannot
// start or a line does not match, the captures are empty and convert to 0, so the failure shows up
// in the caller's page comparison and not here.
PdfInfo pdfInfo(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished();
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    PdfInfo result;
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    // A line such as "Page size: 595 x 842 pts" gives 595 and 842, so width > height is false and
    // the page counts as upright.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(out);
    result.pages = pages.captured(1).toInt();
    result.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return result;
}

// Counts the pixels darker than mid-grey: the comparison yields 0 or 1 and is added up. A blank
// white page, or an image without pixels, gives 0.
int inkOf(const QImage &canvas)
{
    const QImage image = canvas.convertToFormat(QImage::Format_RGB32);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

// The preview window a report's ReportPreview opened.
PreviewForm *previewOf(const QObject *report)
{
    // Stays null when no window belongs to the report, so callers check the result before using
    // it. Comparing the owner keeps a window of another report from being picked up.
    PreviewForm *form = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<PreviewForm *>(w); f && f->ownerReport() == report)
            form = f;
    return form;
}

} // namespace

class TstPreviewPrint : public QObject {
    Q_OBJECT

    QTemporaryDir m_pdf;
    // Gets one entry per print dialog, so comparing it with a list of a single "busy" proves both
    // that the dialog came up once and that the busy pointer was set at that moment.
    QStringList m_dialogPointers;
    QStringList m_messages;

    // A report of Rows groups, one page each.
    struct Bound {
        // Members are destroyed in reverse order: first the report, then the connection it reads
        // through, then the database behind both. Reordering them would take the database away
        // from under a live report.
        std::unique_ptr<testsupport::TestDatabase> db;
        ConnectionPtr cn;
        std::unique_ptr<Report> report;
    };
    static Bound boundReport()
    {
        Bound b;
        b.db = std::make_unique<testsupport::TestDatabase>();
        b.db->exec(QStringLiteral("create table rpt_rent (g varchar(10), t varchar(20))"));
        // Each row gets a group value of its own, from 组0 to 组4, so grouping by g splits the five
        // rows into five groups.
        for (int i = 0; i < Rows; ++i)
            b.db->exec(QStringLiteral("insert into rpt_rent values (?, ?)"),
                       {QStringLiteral("组%1").arg(i), QStringLiteral("记录%1").arg(i)});
        b.cn.reset(new ado::Connection);
        b.cn->Open(b.db->connectionString());
        b.report = std::make_unique<Report>();
        // Mode and connection come before the source: setting the source reads the query's columns
        // through the connection already bound, in the way the mode asks for.
        b.report->setDataMode(DataMode::RptSql);
        b.report->setDbConnect(QVariant::fromValue(b.cn));
        b.report->setDataSource(QStringLiteral("select g, t from rpt_rent"));
        b.report->reportFont()->setName(QStringLiteral("宋体"));
        b.report->reportFont()->setSize(10.5);
        b.report->groups()->Add();
        b.report->groups()->at(0)->setGroupField(QStringLiteral("g"));
        // A modeless preview returns from ReportPreview at once, which lets the tests drive the
        // window afterwards.
        b.report->setPreviewStyle(vellium::PreviewStyle::modeless);
        return b;
    }

    // Returns full paths of the PDF files directly in the directory. The settings and the exported
    // text kept under the same directory do not match the pattern and are not counted.
    QStringList pdfFiles() const
    {
        QStringList files;
        for (const QString &name : QDir(m_pdf.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            files << QDir(m_pdf.path()).filePath(name);
        return files;
    }

    void clearPdfs()
    {
        for (const QString &file : pdfFiles())
            QFile::remove(file);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // Sends user settings to the temporary directory, so the mail settings written by a test
        // stay out of the real user's configuration. Qt wants this done before the first QSettings
        // object is created.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_pdf.filePath(QStringLiteral("config")));
        qputenv("HOME", m_pdf.path().toLocal8Bit());
        qputenv("PELORA_PRINT_DIR", m_pdf.path().toLocal8Bit());
        platform::setMsgBoxHook([this](const platform::MsgBoxCall &call) {
            m_messages << call.text;
            return 1;
        });
        // Every page, as the dialog offers them; the pointer it finds is kept.
        engine::setPrintDialogHook([this](engine::PrintDialogData &dialog) {
            // overrideCursor() returns null when no override is set, hence the test of the pointer
            // before its shape is read.
            const QCursor *cursor = QApplication::overrideCursor();
            m_dialogPointers << (cursor && cursor->shape() == Qt::WaitCursor ? QStringLiteral("busy") : QStringLiteral("normal"));
            dialog.flags = engine::pdHidePrintToFile | engine::pdNoSelection;
            return true;
        });
    }

    void init()
    {
        m_dialogPointers.clear();
        m_messages.clear();
        clearPdfs();
        // The list is global and outlives a test. Emptying it here means that a filled list later
        // on comes from the preparation under test.
        WorkTableList().clear();
    }

    // With RptDefault the paper follows the orientation. RptSide makes it landscape although the
    // orientation is false, and RptLen makes it upright although the orientation is true, so the
    // last two rows show the style winning.
    void previewPagesPrintAndClose_data()
    {
        QTest::addColumn<bool>("orientation"); // PrintOrientation: landscape paper
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("landscape"); // what is shown and printed
        QTest::newRow("upright") << false << int(PrinterStyle::RptDefault) << false;
        QTest::newRow("landscape") << true << int(PrinterStyle::RptDefault) << true;
        QTest::newRow("turned to the side") << false << int(PrinterStyle::RptSide) << true;
        QTest::newRow("turned upright") << true << int(PrinterStyle::RptLen) << false;
    }

    void previewPagesPrintAndClose()
    {
        QFETCH(bool, orientation);
        QFETCH(int, style);
        QFETCH(bool, landscape);
        Bound b = boundReport();
        b.report->setPrintOrientation(orientation);
        b.report->setPrintStyle(PrinterStyle(style));
        b.report->ReportPreview();
        PreviewForm *form = previewOf(b.report.get());
        QVERIFY(form);
        // Turns null when the window is deleted, which lets the end of the test detect that
        // without touching the dead pointer.
        QPointer<PreviewForm> guard(form);
        // The pages are prepared only once the event loop runs again, so the count has to be
        // waited for.
        QVERIFY(QTest::qWaitFor([form] { return form->pageCount() > 0; }));
        QCOMPARE(form->pageCount(), short(Rows));
        QVERIFY(!WorkTableList().isEmpty());
        QCOMPARE(form->surfaceTwips().width() > form->surfaceTwips().height(), landscape);
        PictureBox *surface = form->surface();
        QVERIFY(surface->isVisible());
        // Kept apart from the surface, as the later steps draw other pages there and compare them
        // with this picture.
        const QImage first = surface->canvas().copy();
        QVERIFY(inkOf(first) > 0);
        form->clickButton(PreviewForm::NextPage);
        QVERIFY(surface->canvas() != first);
        form->clickButton(PreviewForm::FirstPage);
        // Going back must reproduce the first page pixel for pixel, not just show some page.
        QCOMPARE(surface->canvas(), first);

        form->clickButton(PreviewForm::Print);
        QCOMPARE(m_dialogPointers, QStringList{QStringLiteral("busy")});
        QVERIFY(!QApplication::overrideCursor());
        const QStringList files = pdfFiles();
        QCOMPARE(files.size(), 1);
        const PdfInfo info = pdfInfo(files.first());
        QCOMPARE(info.pages, Rows);
        QCOMPARE(info.size.width() > info.size.height(), landscape);
        // After the print the pages are drawn on the surface again.
        form->clickButton(PreviewForm::LastPage);
        QVERIFY(surface->canvas() != first);
        // Still one file: turning pages after the print must not add to the print output.
        QCOMPARE(pdfFiles().size(), 1);

        form->clickButton(PreviewForm::Exit);
        // The table list is emptied during the click itself and is checked without waiting, while
        // the window is deleted later from the event loop, so the next check has to poll.
        QVERIFY(WorkTableList().isEmpty());
        QTRY_VERIFY(!guard);
        QCOMPARE(m_messages, QStringList());
    }

    void failedPreparationIsShown()
    {
        // A report without fields prepares nothing: the engine says so and
        // the window stays open on its empty page.
        Bound b = boundReport();
        // Setting the source has already filled the detail fields. Removing index 0 moves the rest
        // down, so the loop goes on until the list is empty.
        while (b.report->detail()->fields()->count() > 0)
            b.report->detail()->fields()->Remove(QVariant(0));
        b.report->ReportPreview();
        PreviewForm *form = previewOf(b.report.get());
        QVERIFY(form);
        QVERIFY(QTest::qWaitFor([this] { return !m_messages.isEmpty(); }));
        QCOMPARE(m_messages, QStringList{QStringLiteral("数据库创建表失败！")});
        QVERIFY(form->isVisible());
        // The busy pointer must be taken back on the failing path too.
        QVERIFY(!QApplication::overrideCursor());
        form->close();
    }

    void mailFromThePreviewSendsWhatItExported()
    {
        SmtpSink sink;
        QSettings settings(QStringLiteral("Pelora"), QStringLiteral("Pelora"));
        settings.setValue(QStringLiteral("mail/host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("mail/port"), sink.port());
        settings.setValue(QStringLiteral("mail/tls"), QStringLiteral("none"));
        settings.setValue(QStringLiteral("mail/sender"), QStringLiteral("office@pelora.cn"));
        // Written out before the mail is sent, so that a settings object opened later reads the
        // local sink's port and host.
        settings.sync();
        const QString exported = m_pdf.filePath(QStringLiteral("租金.txt"));
        // Answers the save dialog with a fixed path. The hook is global and is taken out again
        // after the click.
        setSaveDialogHook([exported](const SaveDialog &) { return exported; });

        Bound b = boundReport();
        b.report->ReportPreview();
        PreviewForm *form = previewOf(b.report.get());
        QVERIFY(form);
        QVERIFY(QTest::qWaitFor([form] { return form->pageCount() > 0; }));
        // Queued before the click because the click does not return while the modal mail form is
        // open. The lambda runs inside that form's event loop and fills it in. If no mail form is
        // up, nothing is sent and the session count below fails.
        QTimer::singleShot(0, [] {
            if (auto *mail = qobject_cast<MailForm *>(QApplication::activeModalWidget())) {
                mail->addressBox()->setText(QStringLiteral("a@x.cn"));
                mail->subjectBox()->setText(QStringLiteral("租金表"));
                mail->sendButton()->click();
            }
        });
        form->clickButton(PreviewForm::Mail);
        setSaveDialogHook({});
        QCOMPARE(m_messages, QStringList());
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(sink.sessions.size(), 1);
        QCOMPARE(sink.sessions.first().recipients, QStringList{QStringLiteral("a@x.cn")});
        const mailsink::Received mail = mailsink::parse(sink.sessions.first().data);
        QCOMPARE(mail.subject, QStringLiteral("租金表"));
        // The attachment's name is the full path of the exported file, not just its last part.
        QCOMPARE(mail.fileName, exported);
        QCOMPARE(mail.file, bytes);
        form->close();
    }

    void reportPrintIsOneDocument()
    {
        Bound b = boundReport();
        // The results are checked without any waiting, so the whole PDF must be finished when
        // ReportPrint returns.
        b.report->ReportPrint();
        QCOMPARE(m_dialogPointers, QStringList{QStringLiteral("busy")});
        QVERIFY(!QApplication::overrideCursor());
        const QStringList files = pdfFiles();
        QCOMPARE(files.size(), 1);
        QCOMPARE(pdfInfo(files.first()).pages, Rows);
        QCOMPARE(m_messages, QStringList());
    }
};

// QTEST_MAIN sets up the QApplication that the windows need. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstPreviewPrint)
#include "tst_preview_print.moc"
