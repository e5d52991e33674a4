#include "support/lodrin_installation.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "platform/settings.h"

namespace lodrinfix {

const std::map<int32_t, std::string>& ZusatzTexte() {
    static const std::map<int32_t, std::string> t{
        {73, "wurde nicht gefunden."},
        {345, "konnte nicht bestimmt werden."},
        {362, " konnte nicht installiert werden."},
        {431, "Bitte schliessen Sie alle Programme und starten Sie die Installation neu."},
        {842, "Normpositionen-Kapitel"},
        {850, "Kapitel"},
        {1162, "Die Datei kann nicht gelöscht werden"},
        {2851, "Die Kapitelliste wird gerade benutzt."},
        {3139, "Kataloginstallation"},
        {6173, "Folgende Kapitel konnten nicht installiert werden:"},
        {2125, "wird installiert"},
        {2408, "Bereits installierte Kataloge bleiben erhalten."},
        {3314, "Wollen Sie die Installation abbrechen?"},
        {3629, "Die Datenbank muss konvertiert werden."},
        {3631, "Die Datenbank konnte nicht konvertiert werden."},
        {3782, "Die Kataloge wurden installiert."},
        {5983, "Bilder werden entpackt"},
    };
    return t;
}

const std::map<int32_t, std::string>& GrundTexte() {
    static const std::map<int32_t, std::string> t{
        {11, "wurde nicht gefunden."},
        {12, "Die Datei"},
        {13, "Die Datenbank wird gerade benutzt."},
    };
    return t;
}

const std::vector<Spalte>& KataloglisteSpalten() {
    static const std::vector<Spalte> s{
        {"Art", "TEXT(10)", Variant(db::kNull)},
        {"VKapitel", "LONG", Variant(db::kNull)},
        {"VSprache", "SHORT", Variant(db::kNull)},
        {"Ausgabejahr", "SHORT", Variant(db::kNull)},
        {"Versionsjahr", "SHORT", Variant(db::kNull)},
        {"KapText", "TEXT(255)", Variant(db::kNull)},
        {"KapKurzBez", "TEXT(50)", Variant("kurz")},
        {"fldKGJahr", "SHORT", Variant(int16_t(0))},
        {"fldKalkArt", "SHORT", Variant(int16_t(1))},
        {"fldBenutzerKat", "YESNO", Variant(false)},
        {"fldLevel", "SHORT", Variant(int16_t(2))},
        {"fldVerVerbSchni", "YESNO", Variant(false)},
        {"fldVerPosBeschr", "YESNO", Variant(false)},
        {"fldVerbKapNr", "LONG", Variant(int32_t(0))},
        {"fldLenLiefPos", "SHORT", Variant(int16_t(6))},
        // A column of the suite's own, which the renewal never writes.
        {"fldBemerkung", "TEXT(50)", Variant("eigen")},
    };
    return s;
}

const std::vector<Spalte>& KapitellisteSpalten() {
    static const std::vector<Spalte> s{
        {"Art", "TEXT(10)", Variant(db::kNull)},
        {"VKapitel", "LONG", Variant(db::kNull)},
        {"VSprache", "SHORT", Variant(db::kNull)},
        {"Versionsjahr", "SHORT", Variant(db::kNull)},
        {"Ausgabejahr", "SHORT", Variant(db::kNull)},
        {"KapText", "TEXT(255)", Variant(db::kNull)},
        {"fldGrpBez", "TEXT(50)", Variant("Gruppe")},
        {"fldVerbBez", "TEXT(50)", Variant("Verband")},
        // A column of the suite's own, which the renewal never writes.
        {"fldInstalliert", "YESNO", Variant(false)},
    };
    return s;
}

namespace {

const char* const kOrdner[] = {"prog", "stamm", "inst", "katalog", "projekt", "divers"};

// The keys of section [Dateien] that the settings object reads, with the folder each names.
const std::vector<std::pair<std::string, std::string>>& Verzeichnisschluessel() {
    static const std::vector<std::pair<std::string, std::string>> k{
        {"ProjektPfad", "projekt"}, {"VeravuvPfad", "katalog"}, {"StammPfad", "stamm"},
        {"LogoPfad", "divers"},     {"BitmapPfad", "divers"},   {"RapportPfad", "divers"},
        {"SIAPfad", "divers"},      {"DiversPfad", "divers"},
    };
    return k;
}

Variant Wert(const Kapitel& k, const Spalte& s) {
    if (s.name == "Art") return k.art;
    if (s.name == "VKapitel") return k.vkapitel;
    if (s.name == "VSprache") return k.vsprache;
    if (s.name == "Ausgabejahr") return k.ausgabejahr;
    if (s.name == "Versionsjahr") return k.versionsjahr;
    if (s.name == "KapText") return k.kapText;
    auto it = k.weitere.find(s.name);
    return it != k.weitere.end() ? it->second : s.fixturewert;
}

void Tabelle(dbfix::DbBuilder& b, const char* name, const std::vector<Spalte>& spalten,
             const std::vector<Kapitel>& zeilen) {
    auto& t = b.Table(name);
    for (const auto& s : spalten) t.Col(s.name, s.typ);
    for (const auto& k : zeilen) {
        for (const auto& w : k.weitere) {
            bool bekannt = false;
            for (const auto& s : spalten) bekannt = bekannt || s.name == w.first;
            if (!bekannt) throw std::invalid_argument(std::string("lodrinfix: no column ") + w.first + " in " + name);
        }
        std::vector<Variant> werte;
        for (const auto& s : spalten) werte.push_back(Wert(k, s));
        t.Row(werte);
    }
}

void TexteTabelle(const std::string& pfad, const std::map<int32_t, std::string>& texte) {
    dbfix::DbBuilder b;
    auto& t = b.Table("GText").Col("Nr", "LONG").Col("Sprache", "SHORT").Col("Txt", "TEXT(255)").PrimaryKey(
        {"Nr", "Sprache"});
    for (const auto& [nr, text] : texte) t.Row({Variant(nr), Variant(int16_t(1)), Variant(text)});
    b.Write(pfad);
}

}  // namespace

Installation::Installation() : temp_(std::make_unique<dbfix::TempDir>()), wurzel_(temp_->Path()) {
    for (const char* o : kOrdner) std::filesystem::create_directories(wurzel_ + "/" + o);
}

Installation::Installation(const std::string& wurzel) : wurzel_(wurzel) {
    for (const char* o : kOrdner) std::filesystem::create_directories(wurzel_ + "/" + o);
}

std::string Installation::Ort(const char* ordner, const std::string& name) const {
    std::string p = wurzel_ + "/" + ordner;
    return name.empty() ? p : p + "/" + name;
}

Installation& Installation::Passwort(const std::string& passwort) {
    passwort_ = passwort;
    return *this;
}
Installation& Installation::Einstellung(const std::string& schluessel, const std::string& wert) {
    ini_[schluessel] = wert;
    return *this;
}
Installation& Installation::OhneIni() {
    mitIni_ = false;
    return *this;
}
Installation& Installation::Stammliste(std::vector<Kapitel> zeilen) {
    stammliste_ = std::move(zeilen);
    return *this;
}
Installation& Installation::Stammliste(std::nullopt_t) {
    stammliste_.reset();
    return *this;
}
Installation& Installation::Stammkapitel(std::vector<Kapitel> zeilen) {
    stammkapitel_ = std::move(zeilen);
    return *this;
}
Installation& Installation::Stammkapitel(std::nullopt_t) {
    stammkapitel_.reset();
    return *this;
}
Installation& Installation::Reorg(std::vector<Variant> zeilen) {
    reorg_ = std::move(zeilen);
    return *this;
}
Installation& Installation::Reorg(std::nullopt_t) {
    reorg_.reset();
    return *this;
}
Installation& Installation::Lieferliste(std::vector<Kapitel> zeilen) {
    lieferliste_ = std::move(zeilen);
    return *this;
}
Installation& Installation::Lieferliste(std::nullopt_t) {
    lieferliste_.reset();
    return *this;
}
Installation& Installation::Lieferkapitel(std::vector<Kapitel> zeilen) {
    lieferkapitel_ = std::move(zeilen);
    return *this;
}
Installation& Installation::Lieferkapitel(std::nullopt_t) {
    lieferkapitel_.reset();
    return *this;
}
Installation& Installation::OhneLieferung() {
    mitLieferung_ = false;
    return *this;
}
Installation& Installation::OhneKapliV1() {
    mitKapliV1_ = false;
    return *this;
}
Installation& Installation::OhneScratch() {
    mitScratch_ = false;
    return *this;
}
Installation& Installation::Katalogdaten(const delivery::Builder& d, std::vector<Kapitel> weitere) {
    katalog_ = std::make_shared<const delivery::Builder>(d);
    std::vector<Kapitel> zeilen;
    for (const auto& r : d.Rows())
        zeilen.emplace_back(Variant(r.art), Variant(r.kapitel), Variant(r.sprache), Variant(r.ausgabejahr),
                            Variant(r.versionsjahr), Variant(r.kapText));
    for (auto& k : weitere) zeilen.push_back(std::move(k));
    lieferliste_ = zeilen;
    lieferkapitel_ = std::move(zeilen);
    return *this;
}

void Installation::SchreibeIni() const {
    std::string text = "[Dateien]\r\n";
    for (const auto& [schluessel, ordner] : Verzeichnisschluessel()) {
        auto it = ini_.find(schluessel);
        text += schluessel + "=" + (it != ini_.end() ? it->second : Ort(ordner.c_str(), "")) + "\r\n";
    }
    text += "[Namen]\r\nProgrammSprache=1\r\n";
    dbfix::WriteFile(Programm("korvo.ini"), text);
}

void Installation::SchreibeDialog() const {
    TexteTabelle(Programm("ko_grund.mdb"), GrundTexte());
    TexteTabelle(Programm("ko_korvo.mdb"), ZusatzTexte());
}

void Installation::SchreibeListe(const std::string& pfad, const std::optional<std::vector<Kapitel>>& katalog,
                                 const std::optional<std::vector<Kapitel>>& kapitel) const {
    dbfix::DbBuilder b;
    if (katalog) Tabelle(b, "tblKapliste", KataloglisteSpalten(), *katalog);
    if (kapitel) Tabelle(b, "tblGesamtKapLst", KapitellisteSpalten(), *kapitel);
    b.Password(passwort_).Write(pfad);
}

void Installation::Schreiben() {
    if (geschrieben_) throw std::logic_error("lodrinfix: the installation is written already");
    geschrieben_ = true;
    if (mitIni_) SchreibeIni();
    if (!passwort_.empty()) dbfix::MakeWorkgroup(Programm("korvo.mdw"), {{"Korvo", passwort_}});
    SchreibeDialog();
    if (stammliste_) SchreibeListe(Stamm("KvKaplst.mdb"), stammliste_, std::nullopt);
    if (stammkapitel_) SchreibeListe(Stamm("kapliz.mdb"), std::nullopt, stammkapitel_);
    if (reorg_) {
        dbfix::DbBuilder b;
        auto& t = b.Table("tblReorg").Col("fldReorg", "YESNO", "False").Col("fldNotiz", "TEXT(20)", "'frei'");
        for (const auto& v : *reorg_) t.Row({v});
        b.Password(passwort_).Write(Stamm("Kapliste.mdb"));
    }
    if (mitLieferung_) SchreibeListe(Lieferung("KvKaplst.mdb"), lieferliste_, lieferkapitel_);
    if (mitLieferung_ && mitKapliV1_ && lieferkapitel_)
        SchreibeListe(Lieferung("KapliV1.mdb"), std::nullopt, lieferkapitel_);
    if (katalog_) geliefert_ = katalog_->Write(Lieferung(), Katalog());
}

void Installation::SchreibeDeployment(const std::string& ordner) const {
    const std::string pfad = ordner + "/" + plat::kDeploymentFileName;
    std::string text = "[Deployment]\r\nWorkgroupPassword=" + passwort_ + "\r\n";
    if (mitScratch_) text += "ScratchFolder=" + Scratch() + "\r\n";
    dbfix::WriteFile(pfad, text);
    if (::chmod(pfad.c_str(), 0600) != 0) throw std::runtime_error("lodrinfix: chmod " + pfad);
}

std::string Installation::Befehlszeile(int jahr, int sprache) const {
    return Programm() + ";" + Lieferung() + ";" + std::to_string(jahr) + ";" + std::to_string(sprache);
}

std::vector<Zeile> Installation::Zeilen(const std::string& datenbank, const std::string& sql) const {
    std::vector<Zeile> out;
    db::Database d = db::Engine().OpenDatabase(datenbank, false, true, ";pwd=" + passwort_);
    db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot);
    while (!rs.Eof()) {
        Zeile z;
        for (int i = 0; i < rs.FieldCount(); ++i) z[rs.Fields(i).Name()] = rs.Fields(i).Value();
        out.push_back(std::move(z));
        rs.MoveNext();
    }
    rs.Close();
    d.Close();
    return out;
}

}  // namespace lodrinfix
