// The controls of the info window frmInfo on Qt: the picture box picInfo with
// its two-frame animation and the label lblInfo, at their design's places.
#pragma once
#include "platform/qt/qt_backend.h"

class QPixmap;

namespace lodrin4::qt {

// Makes the design "frmInfo" known to the backend.
void AddInfoWindowDesign(plat::qt::QtBackend& backend);

// The two frames (46 x 46 pixels, transparent background) and the window icon.
QPixmap InfoFramePixmap(int index);
QPixmap InfoIconPixmap();

}  // namespace lodrin4::qt
