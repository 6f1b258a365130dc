#pragma once
#include <QString>

namespace platform {

// Length of a text in bytes of the Chinese code page the office's data was
// sized for: 1 for an ASCII character, 2 for any other character of the
// Basic Multilingual Plane (each Chinese character), 4 for a character
// beyond it (two UTF-16 units, as GB18030 stores it). Every field limit of
// the program is counted this way.
int gbkByteLength(QStringView text);

} // namespace platform
