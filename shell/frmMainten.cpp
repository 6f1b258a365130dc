#include "shell/frmMainten.h"

#include "platform/twips.h"

#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QStatusBar>

namespace pelora {

namespace {
QPointer<frmMainten> g_instance;
}

frmMainten::frmMainten(QWidget *parent) : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMainten"));
    setWindowTitle(QStringLiteral("Pelora(B)"));
    setCentralWidget(m_mdi);
    statusBar()->addWidget(new QLabel(QStringLiteral("适用范围:商业写字楼"), this));
    resize(platform::twipsToPixels(8835, 6120));
    g_instance = this;
}

frmMainten::~frmMainten() = default;

frmMainten *frmMainten::instance()
{
    return g_instance.data();
}

} // namespace pelora
