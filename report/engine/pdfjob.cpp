#include "report/engine/pdfjob.h"

#include "platform/printfonts.h"

#include "report/common/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>
#include <QTemporaryFile>

namespace vellium::engine {

namespace {

// Errors of the output file carry the generic automation number with a
// full sentence, as the controls show them.
constexpr int ErrOutput = int(0x80004005);

[[noreturn]] void fail(const QString &text) { throw VelliumError(ErrOutput, text); }

} // namespace

QString pdfFolder()
{
    const QString fromEnv = qEnvironmentVariable("PELORA_PRINT_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QSettings(QStringLiteral("Pelora"), QStringLiteral("Pelora")).value(QStringLiteral("print/pdfDir")).toString();
}

QString writePdf(const QList<DisplayPage> &pages, const QString &folder, const QString &name, QSizeF sheet,
                 QPointF offset)
{
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("无法创建打印输出文件夹“%1”。").arg(folder));
    const QDir dir(folder);
    QTemporaryFile temp(dir.filePath(QStringLiteral(".%1-XXXXXX.part").arg(name)));
    if (!temp.open())
        fail(QStringLiteral("无法在文件夹“%1”中写入打印文件：%2。").arg(folder, temp.errorString()));
    temp.close();
    {
        QPdfWriter writer(temp.fileName());
        writer.setCreator(QStringLiteral("Pelora"));
        writer.setTitle(name);
        // 1440 dots to the inch: one dot per twip.
        writer.setResolution(1440);
        const QPageSize size(sheet / 20.0, QPageSize::Point, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            fail(QStringLiteral("打印“%1”失败：无法开始写 PDF 文件。").arg(name));
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            const DisplayPage &page = pages.at(i);
            paintPage(painter, page, QRectF(offset, page.size));
        }
        painter.end();
    }
    if (QFileInfo(temp.fileName()).size() == 0)
        fail(QStringLiteral("打印“%1”失败：PDF 文件没有写成。").arg(name));
    // Characters outside the basic plane get their entries in the file's
    // character maps, so the text reads back as it prints; where that cannot
    // be done the file stays as drawn and the printout stands.
    QString printed;
    for (const DisplayPage &page : pages)
        printed += page.texts().join(QString());
    platform::addSupplementaryCharacterMaps(temp.fileName(), printed);

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 100000; ++n) {
        const QString target =
            dir.filePath(QStringLiteral("%1-%2-%3.pdf").arg(name, stamp).arg(n, 3, 10, QLatin1Char('0')));
        if (QFileInfo::exists(target))
            continue;
        // Renaming never replaces a file, so a file that appeared meanwhile
        // only moves us to the next number.
        if (temp.rename(target)) {
            temp.setAutoRemove(false);
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                              | QFileDevice::WriteUser | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther);
            return target;
        }
        if (!QFileInfo::exists(target))
            fail(QStringLiteral("无法保存打印文件“%1”：%2。").arg(target, temp.errorString()));
    }
    fail(QStringLiteral("文件夹“%1”中同名的打印文件太多。").arg(folder));
}

} // namespace vellium::engine
