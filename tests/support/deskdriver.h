#pragma once
// The desk of a window test: a fresh database, a user signed in with levels
// for the window's modules, the main window shown and active, and the module
// window opened from its menu as a user opens it. A test's own Desk derives
// from it and adds what only its window has. After it, what several window
// tests share: setting a field, a race with another desk's write, and the
// printouts read back from PDF.
//
// Header only: it needs the main window, which only the window tests link.

#include "shell/frmMainten.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "platform/ado.h"
#include "platform/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace testsupport {

// Rows the test needs before the main connection opens.
using Prepare = std::function<void(const TestDatabase &)>;
// Module codes with the user's level in each.
using Levels = QList<std::pair<int, int>>;

// The levels for consecutive module codes, the first being `first`.
inline Levels levelsFrom(int first, const QList<int> &levels)
{
    Levels out;
    for (int i = 0; i < levels.size(); ++i)
        out.append({first + i, levels[i]});
    return out;
}

struct DeskSetup {
    // The menu item that opens the window.
    QString item;
    // The user signed in: any other than the administrator is added, with
    // the levels, as user 2.
    QString user;
    Levels levels;
    Prepare prepare;
    QSize size{1000, 760};
    // Without a level the window stays shut: `w` is then null rather than
    // the test stopped.
    bool mayStayShut = false;
};

template <class W>
class WindowDesk {
public:
    explicit WindowDesk(const DeskSetup &setup)
    {
        if (!registerReportLibrary())
            qFatal("the report library could not be registered");
        if (setup.user != pelora::kAdminUser) {
            db.exec(QStringLiteral("insert into qx_yh (yhid, yhm, mm) values (2, ?, ?)"), {setup.user, QStringLiteral("pw")});
            for (const auto &[code, level] : setup.levels)
                db.exec(QStringLiteral("insert into qx_qx (yhid, mkdh, qyz) values (2, ?, ?)"), {code, level});
        }
        if (setup.prepare)
            setup.prepare(db);
        db.openMain();
        pelora::strCurUser = setup.user;
        main.reset(new pelora::frmMainten);
        main->resize(setup.size);
        main->show();
        QApplication::setActiveWindow(main.get());
        main->menuItem(setup.item)->trigger();
        w = qobject_cast<W *>(main->openWindow(setup.item));
        if (!w && !setup.mayStayShut)
            qFatal("window %s did not open", qPrintable(setup.item));
    }
    ~WindowDesk()
    {
        main.reset();
        pelora::strCurUser.clear();
    }
    WindowDesk(const WindowDesk &) = delete;
    WindowDesk &operator=(const WindowDesk &) = delete;

    TestDatabase db;
    MsgBoxRecorder boxes;
    ProgramRecorder program;
    std::unique_ptr<pelora::frmMainten> main;
    QPointer<W> w;

    // The record buttons of the window's toolbar.
    QList<int> buttons() const { return enabledButtons(w->Toolbar1); }
    bool printVisible() const { return w->Toolbar1->Buttons(8).Visible(); }
    void press(int button) { pressButton(w->Toolbar1, button); }
    QWidget *focus() const { return QApplication::focusWidget(); }
    static QStringList items(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

// Sets a field the way its kind takes input: a date picker its date, a
// choose-only list the entry chosen, a box or a typed list the typed text.
inline void enterField(QWidget *field, const QString &value)
{
    if (auto *d = qobject_cast<QDateEdit *>(field))
        d->setDate(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")));
    else if (auto *c = qobject_cast<QComboBox *>(field); c && c->lineEdit() && c->lineEdit()->isReadOnly())
        choose(c, value);
    else
        retype(field, value);
}

// The named controls Tab takes the focus through from where it is, each
// once, until `count` are seen: a list's or a picker's editor stands for its
// owner, and a picker keeps the focus through its sections before it lets go.
inline QStringList tabWalk(qsizetype count)
{
    const auto focused = [] {
        QWidget *f = QApplication::focusWidget();
        while (f && (f->objectName().isEmpty() || f->objectName().startsWith(QLatin1String("qt_"))))
            f = f->parentWidget();
        return f ? f->objectName() : QString();
    };
    QStringList seen{focused()};
    for (qsizetype presses = 0; seen.size() < count && presses < 4 * count; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (focused() != seen.last())
            seen << focused();
    }
    return seen;
}

// What the other desk of a race met.
struct Race {
    // The database error it met, if any.
    QString failure;
    // Whether a write of this desk waited for the other desk's transaction.
    bool sawWait = false;
};

// Another desk, on a connection of its own, writes `sql` in a transaction
// and holds it open while this desk takes `step`; it commits once a write of
// this desk waits for it, or after half a minute. Only the shared server
// shows who waits.
inline Race raceAnotherDesk(const TestDatabase &db, const QString &sql, const QVariantList &params,
                            const std::function<void()> &step)
{
    Race race;
    QSemaphore written;
    const QString cs = db.connectionString();
    std::thread desk([&] {
        try {
            platform::ado::Connection cn;
            cn.Open(cs);
            platform::ado::Connection watch;
            watch.Open(cs);
            cn.BeginTrans();
            cn.Execute(sql, params);
            written.release();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!race.sawWait && std::chrono::steady_clock::now() < until) {
                platform::ado::Recordset rs;
                rs.Open(QStringLiteral("select count(*) from pg_locks where not granted"), watch);
                race.sawWait = rs.cell(0, 0).toInt() > 0;
            }
            cn.CommitTrans();
        } catch (const platform::ado::Error &e) {
            race.failure = e.description();
            written.release();
        }
    });
    written.acquire();
    step();
    desk.join();
    return race;
}

// The text of each PDF page the printouts wrote into the folder, in order.
inline QStringList printedPages(const QString &folder)
{
    QStringList pages;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QDir(folder).filePath(f), QStringLiteral("-")});
        p.waitForFinished(30000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &page : text.split(u'\f', Qt::SkipEmptyParts))
            if (!page.trimmed().isEmpty())
                pages << page.simplified();
    }
    return pages;
}

// Sends printouts to PDF files in a folder of their own for one test.
struct PdfFolder {
    QTemporaryDir dir;
    PdfFolder() { qputenv("PELORA_PRINT_DIR", dir.path().toLocal8Bit()); }
    ~PdfFolder() { qunsetenv("PELORA_PRINT_DIR"); }
    PdfFolder(const PdfFolder &) = delete;
    PdfFolder &operator=(const PdfFolder &) = delete;
    QStringList pages() const { return printedPages(dir.path()); }
};

#ifdef PELORA_REPORT_SOURCE_DIR
// Puts a template where the window looks for it: the one of the source tree,
// or `content` in its place.
inline void installTemplate(const TestDatabase &db, const QString &name, const QByteArray &content = {})
{
    QDir(db.folder()).mkpath(QStringLiteral("ReportFiles"));
    const QString target = QDir(db.folder()).filePath(QStringLiteral("ReportFiles/") + name);
    QFile::remove(target);
    if (content.isEmpty()) {
        QVERIFY(QFile::copy(QStringLiteral(PELORA_REPORT_SOURCE_DIR "/") + name, target));
    } else {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
}
#endif

} // namespace testsupport
