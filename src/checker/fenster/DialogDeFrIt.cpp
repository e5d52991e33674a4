/*
 * Provides the window language and its text table, which translates German window texts into
 * French or Italian by exact lookup, and supplies the about box's usage notice and maker name.
 * Those two come from an ini-style deployment file, read once on first request into a lower-cased
 * "section/key" map, with built-in texts per language and line as fallback. SetzeTexteOrdner
 * changes where the file is looked for and forces a new read. Uebersetze translates nothing until
 * SetzeSprache has filled the table.
 */
#include "checker/fenster/DialogDeFrIt.h"

#include <map>
#include <new>
#include <vector>

#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace orvalis {
namespace {

// Built-in deployment texts, used where the deployment file gives none.
const char* const kStandard[3][4] = {
    {"Copyright © Herausgeber des VZK-Katalogs. Alle Rechte vorbehalten.",
     "Dieses Programm und die Daten des VZK-Katalogs sind urheberrechtlich geschützt.",
     "Das Programm darf zum Testen von Austauschdateien gemäss SIA 451 verwendet werden.",
     "Jede andere Verwendung, insbesondere das Vervielfältigen, Verändern oder Weitergeben "
     "des Programms oder der Katalogdaten, ist ohne schriftliche Zustimmung des Herausgebers "
     "untersagt."},
    {"Copyright © Éditeur du catalogue VZF. Tous droits réservés.",
     "Ce programme et les données du catalogue VZF sont protégés par le droit d'auteur.",
     "Le programme peut être utilisé pour tester des fichiers de transfert selon SIA 451.",
     "Toute autre utilisation, en particulier la reproduction, la modification ou la "
     "transmission du programme ou des données du catalogue, est interdite sans l'accord "
     "écrit de l'éditeur."},
    {"Copyright © Editore del Catalogo VZI. Tutti i diritti riservati.",
     "Questo programma e i dati del Catalogo VZI sono protetti dal diritto d'autore.",
     "Il programma può essere utilizzato per il test dei file di scambio secondo SIA 451.",
     "Ogni altro utilizzo, in particolare la riproduzione, la modifica o la cessione del "
     "programma o dei dati del catalogo, è vietato senza il consenso scritto dell'editore."},
};
// Section names indexed by Dialogsprache - 1, matching the rows of kStandard; the keys below match
// its columns, so "de" with "Nutzung" looks up "de/nutzung".
const char* const kAbschnitte[3] = {"de", "fr", "it"};
const char* const kSchluessel[4] = {"Copyright", "Schutz", "Nutzung", "Verbot"};

#ifndef LODRIN_DATA_FROM_BIN
// Taken relative to the program's folder unless it begins with "/"; a build may define another
// path.
#define LODRIN_DATA_FROM_BIN "../share/lodrin4"
#endif

// The data folder of the program's tree: <prefix>/share/lodrin4 seen from the
// program's folder (in a build, build/share/lodrin4).
std::string Datenordner() {
    const std::string relativ = LODRIN_DATA_FROM_BIN;
    if (relativ.front() == '/') return relativ;
    const std::string programm = plat::Program().folder;
    return programm.empty() ? std::string() : programm + "/" + relativ;
}

// Blanks and tabs around a line, a key or a value of the deployment file.
std::string Getrimmt(const std::string& s) { return plat::Trim(s, " \t"); }

}  // namespace

// The deployment file: "[section]" lines and "key=value" lines; lines that
// begin with "#" or ";" are comments; the first occurrence of a key wins.
void DialogDeFrIt::LeseTexte() {
    if (texteGelesen_) return;
    // Set before reading, so a missing or unreadable file is not searched for again on every Text
    // call; only SetzeTexteOrdner clears it.
    texteGelesen_ = true;
    texte_.clear();
    // The deployer's copy in the configuration folder of an installed tree
    // (which an upgrade leaves alone), else the shipped one in the tree's
    // data folder.
    std::vector<std::string> ordner{texteOrdner_};
    // With no folder set, the configuration folder is tried first, then the data folder; an empty
    // entry is skipped.
    if (texteOrdner_.empty()) ordner = {plat::ConfigurationFolder(), Datenordner()};
    std::string inhalt;
    try {
        std::string pfad;
        // The first folder holding the file wins; files in later folders are not merged in.
        for (const std::string& o : ordner)
            if (!o.empty() && plat::Files().FileExists(o + "/" + kTexteDateiname)) {
                pfad = o + "/" + kTexteDateiname;
                break;
            }
        // Without a file the map stays empty, and Text returns every built-in default.
        if (pfad.empty()) return;
        inhalt = plat::Files().ReadAll(pfad);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return;
    }
    // A leading three-byte marker is removed so it does not stick to the first section or key
    // line.
    if (inhalt.compare(0, 3, "\xEF\xBB\xBF") == 0) inhalt.erase(0, 3);
    std::string abschnitt;
    size_t pos = 0;
    // The <= makes a last line without a final newline count. After a final newline, one empty
    // line is read and skipped, and then pos passes the end.
    while (pos <= inhalt.size()) {
        size_t ende = inhalt.find('\n', pos);
        if (ende == std::string::npos) ende = inhalt.size();
        std::string zeile = inhalt.substr(pos, ende - pos);
        pos = ende + 1;
        if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
        zeile = Getrimmt(zeile);
        if (zeile.empty() || zeile[0] == '#' || zeile[0] == ';') continue;
        if (zeile.front() == '[' && zeile.back() == ']') {
            // Section names are trimmed and lower-cased: "[ FR ]" becomes "fr". Lines before any
            // section get keys that begin with "/".
            abschnitt = plat::LowerAscii(Getrimmt(zeile.substr(1, zeile.size() - 2)));
            continue;
        }
        // The line is split at the first "=", so a value may itself contain "=".
        const size_t gleich = zeile.find('=');
        if (gleich == std::string::npos) continue;
        const std::string schluessel = abschnitt + "/" + plat::LowerAscii(Getrimmt(zeile.substr(0, gleich)));
        texte_.emplace(schluessel, Getrimmt(zeile.substr(gleich + 1)));
    }
}

std::string DialogDeFrIt::Text(const std::string& abschnitt, const std::string& schluessel,
                               const std::string& standard) {
    LeseTexte();
    // Both parts are lower-cased to match the stored keys: ("Hersteller", "Name") looks up
    // "hersteller/name".
    auto it = texte_.find(plat::LowerAscii(abschnitt) + "/" + plat::LowerAscii(schluessel));
    return it == texte_.end() ? standard : it->second;
}

void DialogDeFrIt::SetzeTexteOrdner(const std::string& ordner) {
    texteOrdner_ = ordner;
    // Forgetting the texts makes the next Text call read from the new place.
    texteGelesen_ = false;
    texte_.clear();
}

void DialogDeFrIt::NeuerDialogtext(const std::string& deutsch, const std::string& franzoesisch,
                     const std::string& italienisch) {
    Dialogtexte.push_back({deutsch, franzoesisch, italienisch});
}

void DialogDeFrIt::LadeDialogtexte() {
    // Cleared first, so repeated SetzeSprache calls do not append the table twice.
    Dialogtexte.clear();
    NeuerDialogtext("Schreibt Fehlerprotokoll", "Journal des erreurs - Transcription en cours",
                    "Scrittura protocollo errori");
    NeuerDialogtext("Liest Austauschdatei ein", "Fichier de transfert - Lecture en cours",
                    "Lettura file di scambio");
    NeuerDialogtext("Testet Dokument", "Document - Test en cours", "Esecuzione test documento");
    NeuerDialogtext("Testet VZK-Kapitel", "Chapitre VZF - Test en cours", "Esecuzione test capitolo VZI");
    NeuerDialogtext("Soll der Test abgebrochen werden?", "Le test doit-il être interrompu?",
                    "Il test deve venir interrotto?");
    NeuerDialogtext("Austauschdatei", "Fichier de transfert", "File di scambio");
    NeuerDialogtext("Projekt", "Projet", "Progetto");
    NeuerDialogtext("Dokument", "Document", "Documento");
    NeuerDialogtext("Fortschritt", "Progression", "Avanzamento");
    NeuerDialogtext("Info", "Info", "Info");
    NeuerDialogtext("Abbrechen", "Interrompre", "Interruzione");
    NeuerDialogtext("Dieses Programm testet Austauschdateien gemäss IfA'92",
                    "Ce programme teste les fichiers de transfert selon Ifa'92",
                    "Questo programma esegue il test secondo Ifa'92");
    NeuerDialogtext("Programmhersteller", "Fournisseur du logiciel", "Produttore del programma");
    NeuerDialogtext("OK", "OK", "OK");
}

void DialogDeFrIt::SetzeSprache(int32_t sprache) {
    Dialogsprache = sprache;
    LadeDialogtexte();
}

std::string DialogDeFrIt::Uebersetze(const std::string& text) const {
    if (Dialogsprache == 1) return text;
    if (text.empty()) return text;
    // German and the empty text pass through, and so does any language outside 1 to 3, including
    // the initial 0.
    if (Dialogsprache < 1 || Dialogsprache > 3) return text;
    for (const Dialogtext& t : Dialogtexte)
        if (t.Deutsch == text) return Dialogsprache == 2 ? t.Franzoesisch : t.Italienisch;
    return text;
}

std::string DialogDeFrIt::Nutzungshinweis() {
    // The fallback to German is stored, not just used for this call.
    if (Dialogsprache < 1 || Dialogsprache > 3) Dialogsprache = 1;
    const int i = Dialogsprache - 1;
    std::string r;
    for (int k = 0; k < 4; ++k) {
        // Puts a blank line between the four parts: CR LF twice before every part but the first.
        if (k > 0) r += "\r\n\r\n";
        r += Text(kAbschnitte[i], kSchluessel[k], kStandard[i][k]);
    }
    return r;
}

// Has an empty default, so without a deployment file the maker's name is empty.
std::string DialogDeFrIt::Programmhersteller() { return Text("Hersteller", "Name", ""); }

}  // namespace orvalis
