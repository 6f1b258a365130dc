#include "engineering/frmgsgl.h"

#include "platform/grid.h"
#include "platform/tabcontrol.h"
#include "platform/toolbar.h"

#include <QAbstractItemModel>
#include <QCloseEvent>

using namespace platform;

namespace pelora {

// The equipment's attached document. The working copy belongs to the item
// current in the equipment grid: it holds the item's stored document, or
// its edited version, until the item is saved (then it is stored with the
// item and goes), the add or edit is cancelled, another item is selected
// or the window closes.

void frmgsgl::buildDocumentView()
{
    DocumentView::Host host;
    host.table = QStringLiteral("gs_sb");
    host.editing = [this] { return Toolbar1->Buttons(kSave).Enabled(); };
    host.adding = [this] { return Toolbar1->Buttons(kSave).Enabled() && Add_mode == 1; };
    host.hasRows = [this] { return GD1->RowCount() > 1; };
    host.currentId = [this] { return currentId(0); };
    host.closedCaption = kCaption;
    host.covered = {stbSB};
    view = std::make_unique<DocumentView>(this, Toolbar1, std::move(host), 0, kTabsTop, kWidth, kHeight - kTabsTop);
    connect(imgNR, &SearchPicture::Click, this, [this] { view->open(); });
    // The working copy belongs to the item current in the grid: no other
    // item's view may show it. The user's own moves raise SelectionChanged;
    // a delete or a search moves the current row from the program, and
    // both take rows out of the grid first.
    connect(GD1, &Grid::SelectionChanged, this, [this] { view->workingCopy().remove(); });
    connect(GD1->model(), &QAbstractItemModel::rowsRemoved, this, [this] { view->workingCopy().remove(); });
}

bool frmgsgl::takeWorkingCopy()
{
    m_document.reset();
    if (!view->workingCopy().exists())
        return true;
    return DB_SavePic(view->workingCopy().path(), m_document) == 1;
}

void frmgsgl::enterEditing(int tab)
{
    // 修改 of an item has read it as stored; its document follows.
    if (tab == 0 && Add_mode == 0)
        view->editBegins();
}

void frmgsgl::editCancelled(int tab)
{
    // The stored document stays as it was.
    if (tab == 0)
        view->workingCopy().remove();
}

void frmgsgl::closeEvent(QCloseEvent *event)
{
    // While the document is shown, a close request only closes the view.
    if (!view->windowMayClose()) {
        event->ignore();
        return;
    }
    DataWindow::closeEvent(event);
}

} // namespace pelora
