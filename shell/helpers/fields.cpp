#include "shell/helpers/fields.h"

#include "platform/ado.h"
#include "shell/helpers/module1.h"

#include <QDate>
#include <QDateEdit>
#include <QRegularExpression>

namespace pelora {

QFont songti(qreal points)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    return f;
}

QString dateText(const QDateEdit *picker)
{
    return picker->date().toString(kDateFormat);
}

void setDateFromCell(QDateEdit *picker, const QString &cell)
{
    const QString text = cell.trimmed();
    QDate d = QDate::fromString(text.left(10), kDateFormat);
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    picker->setDate(d.isValid() ? d : QDate::currentDate());
}

QVariant numberValue(const QWidget *box, bool signAllowed)
{
    const QString text = controlText(box).trimmed();
    if (text.isEmpty())
        return 0;
    static const QRegularExpression plain(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    static const QRegularExpression signedNumber(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!(signAllowed ? signedNumber : plain).match(text).hasMatch())
        throw platform::ado::Error(QStringLiteral("类型不匹配"));
    return text;
}

QVariant textValue(const QString &text)
{
    return QVariant(text.isEmpty() ? QStringLiteral("") : text);
}

} // namespace pelora
