#pragma once
// The engine's counters and page positions are 16-bit signed numbers, as the
// report files and the exports expect them; a result outside that range
// raises the overflow error (6) instead of wrapping round.

#include <QtGlobal>
#include <cmath>

namespace vellium::engine {

[[noreturn]] void raiseOverflow();
// Errors the engine raises with the runtime's own numbers and texts.
[[noreturn]] void raiseRuntime(int number);

inline constexpr int ErrSubscript = 9;
inline constexpr int ErrDivisionByZero = 11;
inline constexpr int ErrTypeMismatch = 13;
inline constexpr int ErrInvalidNull = 94;

// A whole number that must fit 16 bits.
inline short i16(qint64 value)
{
    if (value < -32768 || value > 32767)
        raiseOverflow();
    return short(value);
}

// A single or double stored as a 16-bit whole number: to the nearest, halves
// to the even neighbour.
inline short roundI16(double value)
{
    const double r = std::nearbyint(value);
    if (!(r >= -32768.0 && r <= 32767.0))
        raiseOverflow();
    return short(r);
}

// The same into 32 bits, as the totals of whole-number columns are rounded.
inline qint32 roundI32(double value)
{
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raiseOverflow();
    return qint32(r);
}

// Integer division and remainder of 16-bit numbers; division by zero is
// error 11.
short div16(qint64 a, qint64 b);
short mod16(qint64 a, qint64 b);

} // namespace vellium::engine
