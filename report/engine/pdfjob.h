#pragma once
// Writes the sheets of one print job into one PDF file: written under a
// temporary name in the target folder and given its name only when
// complete, never over an existing file.

#include "report/engine/displaylist.h"

#include <QList>
#include <QString>

namespace vellium::engine {

// The folder print jobs go to as PDF files: PELORA_PRINT_DIR, else the
// program's setting print/pdfDir; empty when printing goes to a printer.
QString pdfFolder();

// Writes the pages, each on a sheet of `sheet` twips with the drawable page
// at `offset` twips from the sheet's corner, to a new file
// "<name>-<yyyyMMdd-HHmmss>-<nnn>.pdf" in the folder. Returns its path.
// Throws VelliumError when the folder or the file cannot be written.
QString writePdf(const QList<DisplayPage> &pages, const QString &folder, const QString &name, QSizeF sheet,
                 QPointF offset);

} // namespace vellium::engine
