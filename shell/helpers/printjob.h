#pragma once
// A printout on the workbook as one print job: every sheet it prints is one
// document (on the printer, or one PDF), so a database or workbook failure
// half-way drops the whole job, and the busy pointer with it, before its
// description shows in a box of the given kind titled with the caption of
// the window that prints.

#include <QString>

#include <functional>

namespace platform {
class Workbook;
}

namespace pelora {

// The full path of a print template in ReportFiles beside the program.
QString reportTemplatePath(const QString &templateName);

// Returns whether the printout went out whole.
bool printAsOneJob(platform::Workbook &book, const QString &title, int boxKind, const std::function<void()> &printout);

} // namespace pelora
