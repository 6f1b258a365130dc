// Every window the program has, laid out with the font installed here:
// each visible caption, box, list, date picker and tick box shows its whole
// text, no two controls of one container overlap or touch, none reaches
// out of its container, and locked fields stay readable. The data windows
// come from the module register, so a window added later is checked too.

#include "feeprint/frmfydy.h"
#include "feeprint/noticereport.h"
#include "shell/childwindow.h"
#include "shell/frmAbout.h"
#include "shell/frmLogin.h"
#include "shell/frmMainten.h"
#include "shell/frmPSW.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/module1.h"
#include "shell/modulewindows.h"
#include "support/testsupport.h"

#include "platform/toolbar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

using namespace pelora;
using testsupport::MsgBoxRecorder;
using testsupport::TestDatabase;

namespace {

// Names a widget for the messages by its path from the window down to itself; a step without an
// object name shows its class.
QString nameOf(const QWidget *w)
{
    QStringList path;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
        if (p->isWindow())
            break;
    }
    if (auto *l = qobject_cast<const QLabel *>(w); l && l->objectName().isEmpty())
        path.last() = QStringLiteral("QLabel \"%1\"").arg(l->text());
    return path.join(u'/');
}

// Controls are checked whole; what they are made of inside is Qt's.
bool isControl(const QWidget *w)
{
    // A widget that answers true is measured by walk() but not entered; one that answers false,
    // such as a group box, is entered and its children are compared.
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractButton *>(w)
        || qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QTabBar *>(w)
        || qobject_cast<const QToolBar *>(w);
}

// The longest date a picker shows: every digit at its widest.
QString longestDate(const QDateEdit *d)
{
    const QFontMetrics fm(d->font());
    QChar widest = u'0';
    for (QChar c = u'0'; c <= u'9'; c = QChar(c.unicode() + 1))
        if (fm.horizontalAdvance(c) > fm.horizontalAdvance(widest))
            widest = c;
    // The format yyyy-MM-dd with 8 as the widest digit gives 8888-88-88; the separators stay. This
    // fits formats that write month and day as numbers.
    QString s = d->displayFormat();
    for (QChar &c : s)
        if (c == u'y' || c == u'M' || c == u'd')
            c = widest;
    return s;
}

// The room a line edit gives its text: inside the frame and Qt's own
// margins (2 pixels across, 1 up and down).
QRect lineEditTextRect(const QLineEdit *e)
{
    // The option is filled in by hand because QLineEdit's initStyleOption() is protected. Without
    // a frame the line width must be 0, or room would be taken off for a border that is not drawn.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->contentsRect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return r.marginsRemoved(m).adjusted(2, 1, -2, -1);
}

// What is wrong with a control's text: empty when it fits.
QString textProblem(const QWidget *w)
{
    // Each branch below handles one kind of control and tries width before height; text exactly as
    // wide as its room passes.
    auto tooNarrow = [&](const QString &text, int need, int have) {
        return QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(nameOf(w), text).arg(need).arg(have);
    };
    auto tooLow = [&](int need, int have) {
        return QStringLiteral("%1 needs %2 px high, has %3").arg(nameOf(w)).arg(need).arg(have);
    };
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        // An empty label has nothing to cut off, and for rich text the plain font metrics would
        // measure the tags too.
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText)
            return QString();
        const QRect room = l->contentsRect().marginsRemoved(QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
        // Wrapped text grows downwards, so the height check catches it, while a single word wider
        // than the room still fails on width. The mnemonic flag keeps the & of a shortcut out of
        // the measure.
        const QRect need = l->fontMetrics().boundingRect(room, int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0)
                                                                  | Qt::TextShowMnemonic, l->text());
        if (need.width() > room.width())
            return tooNarrow(l->text(), need.width(), room.width());
        if (need.height() > room.height())
            return tooLow(need.height(), room.height());
        return QString();
    }
    // Lists that take typing and date pickers show their text in an editor
    // that Qt fits into them beside the arrow.
    auto editorProblem = [&](const QLineEdit *editor, const QString &text) {
        const QRect room = lineEditTextRect(editor).intersected(editor->rect());
        const int need = editor->fontMetrics().horizontalAdvance(text);
        if (need > room.width())
            return tooNarrow(text, need, room.width());
        if (editor->fontMetrics().height() > room.height())
            return tooLow(editor->fontMetrics().height(), room.height());
        return QString();
    };
    // The longest possible date is measured, not the one shown. The editor is looked up as a
    // direct child because lineEdit() is protected, and line edits deeper down, such as a
    // calendar's, must not be taken for it.
    if (auto *d = qobject_cast<const QDateEdit *>(w)) {
        auto *editor = d->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        return editor ? editorProblem(editor, longestDate(d)) : QStringLiteral("%1 has no editor").arg(nameOf(w));
    }
    // A date edit is a spin box as well, so this has to come after the date branch. Other spin
    // boxes are not measured.
    if (qobject_cast<const QAbstractSpinBox *>(w))
        return QString();
    if (auto *c = qobject_cast<const QComboBox *>(w)) {
        if (c->lineEdit())
            return editorProblem(c->lineEdit(), c->currentText());
        // A list without typing has no editor, so the style is asked where it draws the text
        // beside the arrow.
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.frame = c->hasFrame();
        const QRect edit = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        const int need = c->fontMetrics().horizontalAdvance(c->currentText());
        if (need > edit.width())
            return tooNarrow(c->currentText(), need, edit.width());
        if (c->fontMetrics().height() > edit.height())
            return tooLow(c->fontMetrics().height(), edit.height());
        return QString();
    }
    if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        const QRect room = lineEditTextRect(e);
        // The displayed text is what takes up room: for a password field that is the mask
        // characters, not the password.
        const QString shown = e->displayText();
        const int need = e->fontMetrics().horizontalAdvance(shown);
        if (need > room.width())
            return tooNarrow(shown, need, room.width());
        if (e->fontMetrics().height() > room.height())
            return tooLow(e->fontMetrics().height(), room.height());
        return QString();
    }
    if (auto *b = qobject_cast<const QCheckBox *>(w)) {
        // The size hint takes in the tick box, the gap and the caption, so it is compared with the
        // whole widget.
        const QSize need = b->sizeHint();
        if (need.width() > b->width())
            return tooNarrow(b->text(), need.width(), b->width());
        if (need.height() > b->height())
            return tooLow(need.height(), b->height());
    }
    if (auto *b = qobject_cast<const QRadioButton *>(w)) {
        const QSize need = b->sizeHint();
        if (need.width() > b->width())
            return tooNarrow(b->text(), need.width(), b->width());
        if (need.height() > b->height())
            return tooLow(need.height(), b->height());
    }
    // Fitting tick boxes and radio buttons end here, and so do push buttons, views, tab bars and
    // toolbars, whose text is not measured; toolbarCaptions() measures the toolbar buttons.
    return QString();
}

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor &c)
{
    // Undoes the sRGB gamma of one channel; near black the curve is a straight line. The weights
    // add up to 1, so black gives 0 and white 1.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // Lighter over darker, so the arguments may come in either order. White and black give 1.05 /
    // 0.05 = 21; the 0.05 keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Walks the visible part of a window and lists what is wrong.
struct LayoutCheck {
    QStringList problems;
    // The tests demand that this is above zero, because a walk that found no control would report
    // no problem either.
    int controls = 0;
    int locked = 0;

    void walk(QWidget *container)
    {
        QList<QWidget *> shown;
        for (QObject *o : container->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            // Visibility depends on every parent up to the window, so the window must be shown
            // before the walk, or this drops everything. Children that are windows of their own
            // lie outside this layout.
            if (!w || w->isWindow() || !w->isVisible())
                continue;
            shown << w;
        }
        for (int i = 0; i < shown.size(); ++i) {
            QWidget *w = shown[i];
            if (!container->rect().contains(w->geometry()))
                problems << QStringLiteral("%1 reaches out of its container").arg(nameOf(w));
            // Starting after i reports each pair once. Neighbours edge to edge do not intersect: a
            // widget 10 wide at x 0 ends at 9, and the next may begin at 10. The caption rule
            // below is stricter: widened by 2, that caption reaches 11, so its field may begin at
            // 12 at the earliest.
            for (int j = i + 1; j < shown.size(); ++j) {
                if (w->geometry().intersects(shown[j]->geometry()))
                    problems << QStringLiteral("%1 and %2 overlap").arg(nameOf(w), nameOf(shown[j]));
            }
            // A caption keeps a little space before its field.
            if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy() && shown.contains(l->buddy())
                && l->geometry().adjusted(-2, 0, 2, 0).intersects(l->buddy()->geometry())
                && !l->geometry().intersects(l->buddy()->geometry()))
                problems << QStringLiteral("%1 touches its field").arg(nameOf(w));
            if (isControl(w)) {
                ++controls;
                const QString p = textProblem(w);
                if (!p.isEmpty())
                    problems << p;
                checkLocked(w);
            } else {
                walk(w);
            }
        }
    }

    // A locked field (a disabled one) keeps its colour, the locked grey
    // where it has it, and shows its text on it readably.
    void checkLocked(QWidget *w)
    {
        auto *list = qobject_cast<QComboBox *>(w);
        if (!qobject_cast<QLineEdit *>(w) && !list && !qobject_cast<QDateEdit *>(w))
            return;
        // Lists and date pickers show their text in an editor of their own.
        const QWidget *drawn = w;
        // The editor has a palette and an enabled state of its own, and it paints the text. A
        // plain line edit has no such child and stands for itself.
        if (auto *editor = w->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
            drawn = editor;
        // isEnabled() is also false when a parent is disabled, so the fields of a disabled group
        // box count as locked.
        if (drawn->isEnabled())
            return;
        ++locked;
        // A list without typing is painted like a button, so its colours come from the button
        // roles; editors use the base and text roles.
        const bool plainList = list && !list->isEditable();
        const QPalette &p = drawn->palette();
        const QColor base = p.color(QPalette::Disabled, plainList ? QPalette::Button : QPalette::Base);
        const QColor text = p.color(QPalette::Disabled, plainList ? QPalette::ButtonText : QPalette::Text);
        // The active colour tells whether the field was given the locked grey. The palette can
        // hold another colour for the disabled state, and that one is drawn, so both must agree.
        // Fields of other colours only have to meet the contrast below.
        if (w->palette().color(QPalette::Active, QPalette::Base) == ChildWindow::kLockedColour
            && base != ChildWindow::kLockedColour)
            problems << QStringLiteral("%1 is locked but shows %2").arg(nameOf(w), base.name());
        // 4.5 is the least contrast WCAG's AA level asks of normal text. Mid grey #808080 on white
        // reaches about 3.95 and is reported.
        if (contrast(text, base) < 4.5)
            problems << QStringLiteral("%1: text %2 on %3 has a contrast of %4")
                            .arg(nameOf(w), text.name(), base.name()).arg(contrast(text, base), 0, 'f', 2);
    }

    // Every tab of every tab control, each in turn.
    void walkWindow(QWidget *window)
    {
        // Pages that are not current are hidden and so left out by walk(); the loop afterwards
        // visits them.
        walk(window);
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == was || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                    continue;
                // The page has to be brought to the front first, or none of its children would
                // count as visible.
                tabs->setCurrentIndex(i);
                walk(tabs->widget(i));
            }
            tabs->setCurrentIndex(was);
        }
    }
};

// What each test row starts from. Members are destroyed in reverse order, so the main window goes
// before the message box recorder and the database that were there when it was built.
struct Desk {
    TestDatabase db;
    MsgBoxRecorder boxes;
    std::unique_ptr<frmMainten> main;

    Desk()
    {
        if (!testsupport::registerReportLibrary())
            qFatal("the report library could not be registered");
        db.openMain();
        strCurUser = kAdminUser;
        main.reset(new frmMainten);
        main->resize(1024, 768);
        main->show();
    }
};

} // namespace

class TstLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moduleWindows_data()
    {
        QTest::addColumn<QString>("item");
        const QStringList items = ModuleWindow::items();
        // An empty register would leave the test without rows, and no window would be checked, so
        // it counts as a failure.
        QVERIFY(!items.isEmpty());
        for (const QString &item : items)
            QTest::newRow(qPrintable(item)) << item;
    }
    void moduleWindows()
    {
        QFETCH(QString, item);
        Desk d;
        // The window is opened through its menu entry, as a user would do it. If it does not open,
        // the recorded message boxes go into the failure text.
        QAction *entry = d.main->menuItem(item);
        QVERIFY2(entry, qPrintable(item));
        entry->trigger();
        ChildWindow *w = d.main->openWindow(item);
        QVERIFY2(w, qPrintable(d.boxes.texts().join(u'|')));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        LayoutCheck check;
        check.walkWindow(w);
        QVERIFY(check.controls > 0);
        QVERIFY(check.locked > 0); // every window opens showing its records, its fields locked
        for (const QString &p : check.problems)
            qWarning("%s", qPrintable(p));
        QVERIFY2(check.problems.isEmpty(), qPrintable(check.problems.join(u'\n')));
    }

    void dialogs_data()
    {
        // The names are matched in dialogs(), where one that fits no branch falls through to the
        // main window; a new row needs its own branch.
        QTest::addColumn<QString>("dialog");
        QTest::newRow("sign-in") << QStringLiteral("frmLogin");
        QTest::newRow("password") << QStringLiteral("frmPSW");
        QTest::newRow("about") << QStringLiteral("frmAbout");
        QTest::newRow("main window") << QStringLiteral("frmMainten");
        QTest::newRow("fee print") << QStringLiteral("frmfydy");
        QTest::newRow("batch notices") << QStringLiteral("NoticeReport");
    }
    void dialogs()
    {
        QFETCH(QString, dialog);
        Desk d;
        d.db.writeConnectIni();
        // Declared after the Desk, and the password dialog after the sign-in window it is given,
        // so each is destroyed before what it was built on.
        std::unique_ptr<frmLogin> login;
        std::unique_ptr<frmPSW> password;
        std::unique_ptr<QWidget> printing;
        QWidget *w = nullptr;
        if (dialog == QLatin1String("frmLogin") || dialog == QLatin1String("frmPSW")) {
            login.reset(new frmLogin);
            login->show();
            w = login.get();
            if (dialog == QLatin1String("frmPSW")) {
                password.reset(new frmPSW(login.get(), login->strUser));
                password->show();
                w = password.get();
            }
        } else if (dialog == QLatin1String("frmfydy")) {
            // With the payment summary chosen, every condition field shows.
            auto *fees = new frmfydy;
            fees->Option2->setChecked(true);
            printing.reset(fees);
            printing->show();
            w = fees;
        } else if (dialog == QLatin1String("NoticeReport")) {
            printing = std::make_unique<feeprint::NoticeReport>();
            printing->show();
            w = printing.get();
        } else if (dialog == QLatin1String("frmAbout")) {
            w = frmAbout::showAbout();
        } else {
            w = d.main.get();
        }
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        LayoutCheck check;
        check.walkWindow(w);
        // Deleted before the checks on the results, because a failing QVERIFY returns at once and
        // would leave the window for the next row.
        if (frmAbout::instance())
            delete frmAbout::instance();
        QVERIFY(check.controls > 0);
        for (const QString &p : check.problems)
            qWarning("%s", qPrintable(p));
        QVERIFY2(check.problems.isEmpty(), qPrintable(check.problems.join(u'\n')));
    }

    // Every window's toolbar shows each of its buttons whole: the button in
    // the bar (none pushed out of it), the picture at the top and the
    // caption under it inside the button, in the font it is drawn in, however
    // low the window made its bar.
    void toolbarCaptions_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("main window") << QString();
        for (const QString &item : ModuleWindow::items())
            QTest::newRow(qPrintable(item)) << item;
    }
    void toolbarCaptions()
    {
        QFETCH(QString, item);
        Desk d;
        QWidget *w = d.main.get();
        if (!item.isEmpty()) {
            d.main->menuItem(item)->trigger();
            w = d.main->openWindow(item);
            QVERIFY2(w, qPrintable(d.boxes.texts().join(u'|')));
        }
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QStringList problems;
        int shown = 0;
        const QList<platform::Toolbar *> bars = w->findChildren<platform::Toolbar *>();
        QVERIFY(!bars.isEmpty());
        for (platform::Toolbar *bar : bars) {
            if (!bar->isVisible()) // another mode's bar (a document's, a preview's)
                continue;
            for (int i = 1; i <= bar->Count(); ++i) {
                auto *b = qobject_cast<QToolButton *>(bar->buttonWidget(i));
                if (!b || !bar->Buttons(i).Visible())
                    continue;
                const QString name = QStringLiteral("%1 button %2 \"%3\"").arg(nameOf(bar)).arg(i).arg(b->text());
                // The program wants this button shown, so a hidden widget or one outside the bar
                // is a problem by itself, and its caption is not measured.
                if (!b->isVisible() || !bar->rect().contains(b->geometry())) {
                    problems << name + QStringLiteral(" is not in the bar");
                    continue;
                }
                ++shown;
                // Where the style draws the caption: inside the button's
                // frame, under the picture's place (its height and 4).
                const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
                const QRect inside = b->rect().adjusted(frame, frame, -frame, -frame);
                // A 60 by 50 button with a frame of 2 and a 24 px picture leaves 56 by 46 inside;
                // the caption begins 27 further down and ends 1 earlier, which leaves 56 by 18.
                const QRect caption = inside.adjusted(0, b->iconSize().height() + 4 - 1, 0, -1);
                const QFontMetrics fm = b->fontMetrics();
                const QSize need = fm.size(Qt::TextShowMnemonic, b->text());
                if (need.width() > caption.width() || need.height() > caption.height())
                    problems << QStringLiteral("%1 needs %2x%3 px for its caption, has %4x%5 (button %6x%7)")
                                    .arg(name).arg(need.width()).arg(need.height()).arg(caption.width())
                                    .arg(caption.height()).arg(b->width()).arg(b->height());
                // The picture stays: 12 px at the least, what the lowest bar
                // (480 twips) leaves beside a 10.5-point caption.
                if (b->icon().isNull() || b->iconSize().height() < 12)
                    problems << QStringLiteral("%1 shows its picture at %2 px").arg(name).arg(b->iconSize().height());
            }
        }
        QVERIFY(shown > 0);
        for (const QString &p : problems)
            qWarning("%s", qPrintable(p));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The main window's toolbar buttons show their pictures at one size.
    void toolbarPictures()
    {
        Desk d;
        QToolBar *bar = d.main->Toolbar1;
        const QSize size = bar->iconSize();
        int buttons = 0;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator())
                continue;
            ++buttons;
            // An icon answers with the largest picture it has up to the size asked for, so one
            // with only 16 px pictures in a 24 px bar gives 16 and fails.
            QCOMPARE(a->icon().actualSize(size), size);
        }
        QVERIFY(buttons > 0);
    }
};

QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
