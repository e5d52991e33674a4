// ORVALIS's windows on Qt, as its window module offers them to the run: the
// progress window and the about box (fenster/Fenster.h, Fensterteile).
#pragma once
#include "platform/qt/qt_backend.h"

namespace orvalis::qt {

void AddFensterteile(plat::qt::QtBackend& backend);

}  // namespace orvalis::qt
