#pragma once
// The faces printouts and reports are drawn in, and the repair of the PDF
// files Qt writes with them.

#include <QString>
#include <QStringList>

namespace platform {

// The faces a printed character falls back to when the text's own face
// lacks it, in order: AR PL UMing for the common Chinese characters, its
// TW MBE face for some more, and the Hanazono faces (fonts-hanazono) for the
// rarer ideographs outside the basic plane that personal and company names
// use.
const QStringList &printFallbackFaces();

// Qt's PDF writer maps each embedded glyph back to its character only for
// characters of the basic plane, so a reader (a search, a copy, pdftotext)
// gets nothing for a character such as U+20000 although it prints. This
// adds the missing entries to the character maps of the file's fonts,
// matching each unmapped glyph to the glyph of a character of
// `printedText` in the fallback face it was cut from. The file is rewritten
// only when there is something to add, and only by a file that reads again;
// false when that cannot be done, and the file stays as it was written (it
// prints alike; its rare characters may not read back).
bool addSupplementaryCharacterMaps(const QString &pdfPath, const QString &printedText);

} // namespace platform
