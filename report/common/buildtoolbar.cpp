#include "report/common/errors.h"
#include "report/common/grpmain.h"

#include "platform/toolbar.h"

#include <QAction>

namespace vellium {

bool ImageList::Add(const QString &key, const QIcon &icon)
{
    if (key.isEmpty() || icon.isNull() || contains(key))
        return false;
    m_images.append({key, icon});
    return true;
}

bool ImageList::contains(const QString &key) const
{
    for (const auto &image : m_images) {
        if (image.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QIcon ImageList::image(const QString &key) const
{
    for (const auto &image : m_images) {
        if (image.first.compare(key, Qt::CaseInsensitive) == 0)
            return image.second;
    }
    return QIcon();
}

namespace {

QAction *actionAt(const platform::Toolbar &toolbar, int index)
{
    const QList<QAction *> actions = toolbar.actions();
    return index >= 1 && index <= actions.size() ? actions.at(index - 1) : nullptr;
}

bool hasButtonKey(const platform::Toolbar &toolbar, const QString &key)
{
    for (int i = 1; i <= toolbar.Count(); ++i) {
        if (buttonKey(toolbar, i).compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The number an entry starts with; 0 when it starts with no digit.
qint64 leadingNumber(const QString &entry)
{
    qint64 n = 0;
    for (const QChar c : entry) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
        if (n > 0x7FFFFFFF) // no catalogue number is that large
            return -1;
    }
    return n;
}

// Image, button and tool tip of number n, each step taken when the one it
// needs succeeded: without its key text nothing can be added, without its
// image the button has no picture to show and is left out.
void addNumberedButton(qint64 n, ImageList &images, platform::Toolbar &toolbar)
{
    const std::optional<QString> key = findResString(int(n));
    if (!key || key->isEmpty())
        return;
    images.Add(*key, iconResource(int(n)));
    if (!images.contains(*key) || hasButtonKey(toolbar, *key))
        return;
    const QString tip = findResString(int(n) + 1000).value_or(QString());
    const int index = toolbar.addButton(QString(), tip, images.image(*key));
    if (QAction *action = actionAt(toolbar, index))
        action->setObjectName(*key);
}

} // namespace

QString buttonKey(const platform::Toolbar &toolbar, int index)
{
    QAction *action = actionAt(toolbar, index);
    return action && !action->isSeparator() ? action->objectName() : QString();
}

void BuildToolbar(const QString &list, ImageList &images, platform::Toolbar &toolbar)
{
    const QStringList entries = list.trimmed().split(QLatin1Char(','));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString entry = entries.at(i).trimmed();
        const bool last = i == entries.size() - 1;
        if (entry == u"|") {
            toolbar.addSeparator();
        } else if (entry.isEmpty()) {
            // A placeholder keeps a position free, for a control that sits
            // over the toolbar there; the last entry never makes one.
            if (!last) {
                const int index = toolbar.addButton(QString(), QString());
                toolbar.Buttons(index).setEnabled(false);
            }
        } else if (const qint64 n = leadingNumber(entry); n > 0) {
            addNumberedButton(n, images, toolbar);
        }
    }
}

} // namespace vellium
