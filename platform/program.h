#pragma once
// The program as a whole: where it lives, how it ends, how it beeps.
// Tests replace the ending and the beep, and point the program folder at a
// private folder, so one test binary can play several program runs.

#include <QString>
#include <functional>

namespace platform {

// The folder that holds the program file (connect.ini and ReportFiles live
// beside it), unless a test has set another one.
QString programFolder();
void setProgramFolder(const QString &folder); // empty restores the real one

// A folder of this run's own in the system's temporary folder, for the
// files it keeps only while it runs (the documents' working copies); made
// on first use, empty when it cannot be made. It goes when the program
// ends normally; a run that ends abnormally leaves it, and the next start
// removes it (removeStaleTempFolders).
QString privateTempFolder();
// A QTemporaryDir template for a folder named after `name` in the run's
// own folder (in the system's temporary folder when that cannot be made).
QString privateTempTemplate(const QString &name);
// Removes the private folders of runs that no longer run. Each program
// start does so; a folder whose run still runs is never touched.
void removeStaleTempFolders();

// Ends the program at once. The real one leaves through exit(), so callers
// never see it return; with a hook installed (tests) it calls the hook and
// returns, so callers must return right after calling it.
void EndProgram(int code = 0);
void setEndProgramHook(std::function<void(int)> hook); // empty restores the real one

// The system beep of refused keys. It needs the widgets, so it lives in the
// platform library, not in its widget-free core (beep.cpp).
void Beep();
void setBeepHook(std::function<void()> hook);

} // namespace platform
