#include "shell/appsetup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTranslator>

namespace pelora {

namespace {

// Qt's own texts (the file dialogs, the edit menu of every text box, the
// stock buttons) in Chinese like the rest of the interface, whatever the
// desktop's language. Only the translation is installed: the locale stays
// the user's, which the report library reads to pick its messages.
void installQtTranslation(QApplication &app)
{
    const QString name = QStringLiteral("qtbase_zh_CN");
    if (app.findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *qt = new QTranslator(&app);
    qt->setObjectName(name);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!qt->load(name, folder)) {
        // The program still works, with those texts in English.
        qWarning("未找到 Qt 的中文翻译 %s（%s），Qt 自带的对话框和菜单显示英文。", qUtf8Printable(name),
                 qUtf8Printable(folder));
        delete qt;
        return;
    }
    QCoreApplication::installTranslator(qt);
}

} // namespace

void setupApplication(QApplication &app)
{
    installQtTranslation(app);
    QApplication::setApplicationName(QStringLiteral("Pelora"));
    // No display name: the window system would append it to every caption.
    QApplication::setOrganizationName(QStringLiteral("Pelora"));
    // The forms were laid out in "宋体"; AR PL UMing is the Ming face Debian
    // ships, and PDFs written with it give their Chinese text back intact.
    // A character it lacks comes from the next face that has it: the
    // Hanazono faces hold the rare ideographs outside the basic plane that
    // names use.
    const QStringList faces = {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                               QStringLiteral("AR PL UMing TW MBE"), QStringLiteral("HanaMinA"),
                               QStringLiteral("HanaMinB")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), faces);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), faces);
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(9);
    app.setFont(font);
    app.setWindowIcon(programIcon());
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size / 16.0;
        // An office tower with lit windows.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2f, 0x5d, 0x8a));
        p.drawRect(QRectF(3 * s, 1 * s, 10 * s, 14 * s));
        p.setBrush(QColor(0xf2, 0xd2, 0x6b));
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF((4.5 + col * 2.5) * s, (2.5 + row * 2.4) * s, 1.4 * s, 1.3 * s));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QPixmap focusMarkerPixmap()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc0, 0x30, 0x30));
    QPainterPath arrow;
    arrow.moveTo(2, 1);
    arrow.lineTo(10, 6);
    arrow.lineTo(2, 11);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return pm;
}

} // namespace pelora
