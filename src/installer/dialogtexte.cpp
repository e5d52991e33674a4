/*
 * Dz caches dialog texts under the number, the dialog language and the number flag, and asks
 * gDialog only on a miss. An empty result is handed back through leer_ and never enters the map.
 */
#include "installer/dialogtexte.h"

#include "suite/CDialog.h"

namespace lodrin4 {

const std::string& Dialogtexte::Dz(int32_t nr) {
    CDialog& dialog = gDialog();
    const auto schluessel = std::make_tuple(nr, dialog.gDSprache(), dialog.DSprachNummer());
    auto it = texte_.find(schluessel);
    if (it != texte_.end()) return it->second;
    std::string text = dialog.DzText(nr);
    if (text.empty()) {
        leer_.clear();
        return leer_;
    }
    return texte_.emplace(schluessel, std::move(text)).first->second;
}

}  // namespace lodrin4
