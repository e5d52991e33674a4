// The Qt windows of the checker, for a run with a display: registers the Qt
// interface and the Qt progress window and about box. Registering creates no
// window and no application object, so a silent run stays without Qt.
#pragma once

namespace orvalis {

void RegistriereQtFenster();

}  // namespace orvalis
