#pragma once
// The objects the controls hand a report to: the layout engine (ClsPrint),
// the preview window (Preview_Form), the exports (ClsExport, clsGridExport),
// the mail dialog (Mail_Form) and the object that stands for the system
// printer as a print target. They are built apart from the controls and
// install their makers here when the library loads; the controls drive them
// by member name, as their interfaces give them.

#include <QObject>
#include <functional>

class QWidget;

namespace vellium {

enum class OutputClass { ClsPrint, PreviewForm, ClsExport, ClsGridExport, MailForm, SystemPrinter };

using OutputMaker = std::function<QObject *()>;

// Installs the maker of a class (an empty one removes it); returns the old.
OutputMaker setOutputMaker(OutputClass kind, OutputMaker maker);

// Installs makers as the library loads, from an object at namespace scope
// in the file that builds the class:
//   const InstallAtLoad installed(OutputClass::MailForm, [] { return new MailForm; });
struct InstallAtLoad {
    InstallAtLoad(OutputClass kind, OutputMaker maker) { setOutputMaker(kind, std::move(maker)); }
    // For a file that installs more than one maker.
    explicit InstallAtLoad(void (*install)()) { install(); }
};

// A new object of the class, owned by the caller; ErrCannotCreate when no
// maker is installed or it made nothing.
QObject *makeOutput(OutputClass kind);

// Runs a window's event handler. Its errors have no caller to go to: they
// are shown to the user in the library's message box, with the normal
// pointer back.
void showingErrors(const std::function<void()> &handler);

// Shows a window and returns when it has closed (or gone).
void showModal(QWidget *window);

} // namespace vellium
