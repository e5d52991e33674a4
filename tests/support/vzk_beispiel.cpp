#include "support/vzk_beispiel.h"

#include "support/sia451_realistisch.h"

namespace vzk {

Beispiel PassendesBeispiel(int32_t sprache) {
    using namespace sia451;
    Beispiel b{RealistischeDatei(11), {}};
    Austauschdatei& d = b.datei;
    d.kopf.Feld("A:11", std::to_string(sprache));

    sia451::Kapitel(d, 241, 12, "Ortbetonbau").Feld("G1:24e", "Ausgabe 2012");
    Position(d, 241, 111100, "Fundamente");
    Variablenzeile(d, 241, 111100, 0, 1, "Fundamente aus Ortbeton");
    Position(d, 241, 111101, "Magerbeton");
    Variablenzeile(d, 241, 111101, 0, 1, "Magerbeton C8/10, Dicke 5 cm");
    Positionsdaten(d, 241, 111101, "m2");
    Position(d, 241, 111102, "Beton");
    Variablenzeile(d, 241, 111102, 0, 1, "Beton C25/30");
    Variablenzeile(d, 241, 111102, 1, 1, "Dicke m:", 10);
    Positionsdaten(d, 241, 111102, "m3");
    sia451::Kapitel(d, 242, 12, "Mauerwerk");
    Position(d, 242, 211101, "Backsteinmauerwerk");
    Variablenzeile(d, 242, 211101, 0, 1, "Backstein 15 cm");
    Positionsdaten(d, 242, 211101, "m2");

    const Variable text{0, "", 1}, wert{1, "", 1};
    vzk::Kapitel k241;
    k241.nummer = 241;
    k241.jahr = 2012;
    k241.sprache = sprache;
    k241.T = "Ortbetonbau";
    k241.Z = "Ausgabe 2012";
    k241.H = {{111, 0, {{100, 0, 0, 0, {text}}, {101, 0, 0, 0, {text}}, {102, 0, 0, 0, {text, wert}}}}};
    vzk::Kapitel k242;
    k242.nummer = 242;
    k242.jahr = 2012;
    k242.sprache = sprache;
    k242.T = "Mauerwerk";
    k242.H = {{211, 0, {{101, 0, 0, 0, {text}}}}};
    b.katalog = {k241, k242};
    return b;
}

}  // namespace vzk
