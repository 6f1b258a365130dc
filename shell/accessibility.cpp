#include "shell/accessibility.h"

#include "platform/grid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>

namespace pelora {

namespace {

const char kDialogRole[] = "pelora_dialogRole";
const char kFromStart[] = "pelora_textFromStart";

QAccessibleInterface *dialogFactory(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (w && w->isWindow() && w->property(kDialogRole).toBool())
        return new QAccessibleWidget(w, QAccessible::Dialog);
    return nullptr;
}

// What names the control now: its own name, or what Qt finds for it (a
// buddy label beside it). A list's name on this platform is its chosen
// text, so a list takes its label's instead.
QString currentName(QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    if (!iface)
        return {};
    if (iface->role() != QAccessible::ComboBox)
        return iface->text(QAccessible::Name);
    const auto labels = iface->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : captionName(labels.first().first->text(QAccessible::Name));
}

// The caption of the frame holding the widget, else of the tab whose page
// holds it, else of the window.
QString enclosingCaption(QWidget *w, QWidget *window)
{
    QWidget *child = w;
    for (QWidget *p = w->parentWidget(); p && child != window; child = p, p = p->parentWidget()) {
        if (auto *frame = qobject_cast<QGroupBox *>(p); frame && !captionName(frame->title()).isEmpty())
            return captionName(frame->title());
        auto *tabs = qobject_cast<QTabWidget *>(p->parentWidget());
        if (tabs && qobject_cast<QStackedWidget *>(p)) {
            const int index = tabs->indexOf(child);
            if (index >= 0)
                return captionName(tabs->tabText(index));
        }
    }
    return captionName(window->windowTitle());
}

// Cell editors live on the grid's viewport and go when the edit ends.
bool isCellEditor(const QWidget *w)
{
    const QWidget *p = w->parentWidget();
    return p && qobject_cast<const platform::Grid *>(p->parentWidget());
}

class PasswordStarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

QString captionName(const QString &caption)
{
    // A mnemonic in brackets after a Chinese caption, "(&R)", says nothing.
    static const QRegularExpression bracketedMnemonic(QStringLiteral("[(（]&[^&][)）]"));
    const QString plain = QString(caption).remove(bracketedMnemonic);
    QString name;
    name.reserve(plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain[i] == u'&') {
            if (i + 1 < plain.size() && plain[i + 1] == u'&')
                name += plain[++i];
            continue;
        }
        name += plain[i];
    }
    name.replace(QChar(0x3000), u' ');
    name = name.simplified();
    while (name.endsWith(u'：') || name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

void makeAccessible(QWidget *window)
{
    const auto labels = window->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        QWidget *buddy = label->buddy();
        if (buddy && buddy->accessibleName().isEmpty() && !captionName(label->text()).isEmpty())
            buddy->setAccessibleName(captionName(label->text()));
    }

    const auto grids = window->findChildren<platform::Grid *>();
    for (platform::Grid *grid : grids) {
        if (grid->accessibleName().isEmpty())
            grid->setAccessibleName(enclosingCaption(grid, window));
    }

    const auto lists = window->findChildren<QComboBox *>();
    for (QComboBox *list : lists) {
        QLineEdit *editor = list->lineEdit();
        if (editor && editor->accessibleName().isEmpty())
            editor->setAccessibleName(currentName(list));
    }

    const auto boxes = window->findChildren<QLineEdit *>();
    for (QLineEdit *box : boxes) {
        // The editors of spin boxes and date pickers show what their owner
        // formats; grid cell editors come and go.
        if (box->objectName() == QLatin1String("qt_spinbox_lineedit") || isCellEditor(box))
            continue;
        showTextFromStart(box);
    }
}

void showTextFromStart(QLineEdit *box)
{
    if (box->property(kFromStart).toBool())
        return;
    box->setProperty(kFromStart, true);
    if (!box->hasFocus())
        box->setCursorPosition(0);
    // setText puts the cursor at the end, also for the text the box holds
    // already (no textChanged then); it clears the modified flag, which the
    // user's typing sets.
    QObject::connect(box, &QLineEdit::cursorPositionChanged, box, [box] {
        if (!box->hasFocus() && !box->isModified() && box->cursorPosition() != 0)
            box->setCursorPosition(0);
    });
}

void presentAsDialog(QWidget *window)
{
    static const bool installed = [] {
        QAccessible::installFactory(dialogFactory);
        return true;
    }();
    Q_UNUSED(installed);
    window->setProperty(kDialogRole, true);
    // An interface made before (by a caption set earlier) goes, so the next
    // look-up comes through the factory.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
        iface && iface->role() != QAccessible::Dialog)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void showPasswordStars(QLineEdit *box)
{
    auto *style = new PasswordStarStyle;
    style->setParent(box);
    box->setStyle(style);
}

} // namespace pelora
