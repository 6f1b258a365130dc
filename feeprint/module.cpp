// The fee window's print button opens the fee print dialog once this
// module is part of the program.
#include "feeprint/frmfydy.h"
#include "fees/frmfygl.h"

namespace pelora {

void installFeePrinting()
{
    frmfygl::openFeePrinting = [](frmfygl *window) { frmfydy::showFor(window); };
}

namespace {
const bool installed = [] {
    installFeePrinting();
    return true;
}();
} // namespace

} // namespace pelora
