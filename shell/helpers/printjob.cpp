#include "shell/helpers/printjob.h"

#include "platform/ado.h"
#include "platform/msgbox.h"
#include "platform/program.h"
#include "platform/workbook.h"

#include <QDir>

#include <optional>

using namespace platform;

namespace pelora {

QString reportTemplatePath(const QString &templateName)
{
    return QDir(programFolder()).filePath(QStringLiteral("ReportFiles/") + templateName);
}

bool printAsOneJob(Workbook &book, const QString &title, int boxKind, const std::function<void()> &printout)
{
    std::optional<QString> failure;
    {
        PrintJob job(book);
        try {
            printout();
            job.finish();
        } catch (const ado::Error &e) {
            failure = e.description();
        } catch (const WorkbookError &e) {
            failure = e.description();
        }
    }
    if (!failure)
        return true;
    MsgBox(*failure, boxKind, title);
    return false;
}

} // namespace pelora
