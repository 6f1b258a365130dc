/*
 * Turns failed arithmetic and other runtime faults into a VelliumError with a number and message,
 * and divides with a zero check before narrowing to short.
 */
#include "report/engine/checked.h"

#include "report/common/errors.h"

namespace vellium::engine {

void raiseRuntime(int number)
{
    QString text;
    switch (number) {
    case platform::com::errOverflow: text = QStringLiteral("溢出"); break;
    case ErrSubscript: text = QStringLiteral("下标越界"); break;
    case ErrDivisionByZero: text = QStringLiteral("除数为零"); break;
    case ErrTypeMismatch: text = QStringLiteral("类型不匹配"); break;
    case ErrInvalidNull: text = QStringLiteral("无效使用 Null"); break;
    // An unlisted number is still thrown unchanged, with this general text.
    default: text = QStringLiteral("应用程序定义的错误或对象定义的错误"); break;
    }
    throw VelliumError(number, text);
}

void raiseOverflow()
{
    raiseRuntime(platform::com::errOverflow);
}

short div16(qint64 a, qint64 b)
{
    if (b == 0)
        raiseRuntime(ErrDivisionByZero);
    // Division drops the fraction towards zero: -7 by 2 gives -3, and mod16 gives -1.
    return i16(a / b);
}

short mod16(qint64 a, qint64 b)
{
    if (b == 0)
        raiseRuntime(ErrDivisionByZero);
    return i16(a % b);
}

} // namespace vellium::engine
