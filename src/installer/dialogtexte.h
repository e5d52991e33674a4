// The dialog texts of the suite's additional dialog database that a run of
// the installation shows again and again (every line of the info window, every
// line of the error file), each asked of the shared dialog-text object once:
//
//   Dialogtexte texte;
//   mInfo->infoup(datei + " " + texte.Dz(2125), Variant(texte.Dz(3139)));
//
// A text is what gDialog().DzText gives for the number, in the dialog language
// and under the number flag of the moment (its German fallback and "Kein Text
// vorhanden" included): a change of either is a text of its own. The empty
// text is never kept: DzText gives it when the dialog database could not be
// opened (and says so in a box each time), so such a request is made again,
// as each request was made before.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace lodrin4 {

class Dialogtexte {
public:
    const std::string& Dz(int32_t nr);

private:
    std::map<std::tuple<int32_t, int16_t, bool>, std::string> texte_;
    std::string leer_;
};

}  // namespace lodrin4
