/*
 * Counts live model objects for the library, turns error numbers into thrown VelliumErrors with
 * their texts, and trims names for comparison.
 */
#include "report/model/modelobject.h"

#include "report/common/errors.h"
#include "report/common/registration.h"

namespace vellium {

ModelObject::ModelObject(QObject *parent) : QObject(parent)
{
    server().objectCreated();
}

ModelObject::~ModelObject()
{
    // With deleteLater this runs once the event loop deletes the object, not when the last
    // reference goes, so the library stays counted as in use until then.
    server().objectDestroyed();
}

void raiseOutOfRange()
{
    raiseError(errOutOfRange, resOutOfRange);
}

void raisePlatform(int number)
{
    QString text;
    switch (number) {
    case ErrInvalidCall: text = QStringLiteral("无效的过程调用或参数"); break;
    case ErrOverflow: text = QStringLiteral("溢出"); break;
    case ErrSubscript: text = QStringLiteral("下标越界"); break;
    case ErrTypeMismatch: text = QStringLiteral("类型不匹配"); break;
    case ErrNoObject: text = QStringLiteral("对象变量或 With 块变量未设置"); break;
    case ErrCannotCreate: text = QStringLiteral("ActiveX 部件不能创建对象"); break;
    case ErrDuplicateKey: text = QStringLiteral("此键已与该集合的一个元素相关联"); break;
    // An unlisted number is still thrown unchanged; only its text is generic.
    default: text = QStringLiteral("应用程序定义的错误或对象定义的错误"); break;
    }
    throw VelliumError(number, text);
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    // For a text of three blanks begin stops at 3, equal to end, so the result is empty. Tabs are
    // kept.
    return text.mid(begin, end - begin);
}

} // namespace vellium
