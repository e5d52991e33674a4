/*
 * Builds a test installation of the program on disk: a set of folders under a root (a temporary
 * folder it owns, or one the caller names), an ini file, the two dialog text databases, the master
 * and delivered chapter-list databases and, optionally, a whole catalogue delivery. The chainable
 * setters only record what is wanted in members. Write turns that description into files, exactly
 * once per object. Rows reads a table back for the test's checks, with the same password.
 */
#include "support/lodrin_installation.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "platform/settings.h"

namespace lodrinfix {

// Numbered dialog texts for ko_korvo.mdb; WriteTextTable stores each as a row of language 1. The
// std::map writes them in ascending number order, so 2125 comes before 2408 whatever order they
// are listed in.
const std::map<int32_t, std::string>& KorvoDbTexts() {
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

// Numbered dialog texts for ko_grund.mdb, written the same way as the Korvo texts.
const std::map<int32_t, std::string>& GrundDbTexts() {
    static const std::map<int32_t, std::string> t{
        {11, "wurde nicht gefunden."},
        {12, "Die Datei"},
        {13, "Die Datenbank wird gerade benutzt."},
    };
    return t;
}

// Columns of tblKapliste with their default values. The first six are always filled from the row's
// own fields by ValueOf, so their Null default is never written; the rest fall back to the default
// unless a row's `more` names them.
const std::vector<Column>& CatalogueListColumns() {
    static const std::vector<Column> s{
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

// Columns of tblGesamtKapLst. Versionsjahr comes before Ausgabejahr here, the reverse of the
// catalogue list. ValueOf looks columns up by name, so this order only sets the column order in
// the table.
const std::vector<Column>& ChapterListColumns() {
    static const std::vector<Column> s{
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

// Made under the root by both constructors; create_directories does not fail when a folder already
// exists.
const char* const kFolders[] = {"prog", "stamm", "inst", "katalog", "projekt", "divers"};

// The keys of section [Dateien] that the settings object reads, with the folder each names.
const std::vector<std::pair<std::string, std::string>>& FolderKeys() {
    // Several keys share the folder "divers", so they get the same path unless Setting overrides
    // them.
    static const std::vector<std::pair<std::string, std::string>> k{
        {"ProjektPfad", "projekt"}, {"VeravuvPfad", "katalog"}, {"StammPfad", "stamm"},
        {"LogoPfad", "divers"},     {"BitmapPfad", "divers"},   {"RapportPfad", "divers"},
        {"SIAPfad", "divers"},      {"DiversPfad", "divers"},
    };
    return k;
}

// For example, a row whose `more` holds {"fldLevel", 5} gets 5 in fldLevel, and "kurz" in
// KapKurzBez from that column's default.
Variant ValueOf(const ChapterRow& k, const Column& s) {
    if (s.name == "Art") return k.art;
    if (s.name == "VKapitel") return k.vkapitel;
    if (s.name == "VSprache") return k.vsprache;
    if (s.name == "Ausgabejahr") return k.ausgabejahr;
    if (s.name == "Versionsjahr") return k.versionsjahr;
    if (s.name == "KapText") return k.kapText;
    auto it = k.more.find(s.name);
    return it != k.more.end() ? it->second : s.fixtureValue;
}

void WriteTable(dbfix::DbBuilder& b, const char* name, const std::vector<Column>& columns,
             const std::vector<ChapterRow>& rows) {
    auto& t = b.Table(name);
    for (const auto& s : columns) t.Col(s.name, s.type);
    // Every key in a row's `more` must name a column of this table; an unknown name throws instead
    // of being silently dropped.
    for (const auto& k : rows) {
        for (const auto& w : k.more) {
            bool known = false;
            for (const auto& s : columns) known = known || s.name == w.first;
            if (!known) throw std::invalid_argument(std::string("lodrinfix: no column ") + w.first + " in " + name);
        }
        std::vector<Variant> values;
        // The values follow the column order, matching the order in which the Col calls declared
        // the columns.
        for (const auto& s : columns) values.push_back(ValueOf(k, s));
        t.Row(values);
    }
}

void WriteTextTable(const std::string& path, const std::map<int32_t, std::string>& texts) {
    dbfix::DbBuilder b;
    // The key (Nr, Sprache) stays unique because every row is language 1 and the map's keys are
    // distinct.
    auto& t = b.Table("GText").Col("Nr", "LONG").Col("Sprache", "SHORT").Col("Txt", "TEXT(255)").PrimaryKey(
        {"Nr", "Sprache"});
    for (const auto& [nr, text] : texts) t.Row({Variant(nr), Variant(int16_t(1)), Variant(text)});
    b.Write(path);
}

}  // namespace

// The root is the path of the temporary folder held by temp_.
Installation::Installation() : temp_(std::make_unique<dbfix::TempDir>()), root_(temp_->Path()) {
    for (const char* o : kFolders) std::filesystem::create_directories(root_ + "/" + o);
}

// No temporary folder is held here; the root is the caller's path.
Installation::Installation(const std::string& root) : root_(root) {
    for (const char* o : kFolders) std::filesystem::create_directories(root_ + "/" + o);
}

// An empty name gives the folder itself, e.g. PathIn("inst", "") is root + "/inst".
std::string Installation::PathIn(const char* folder, const std::string& name) const {
    std::string p = root_ + "/" + folder;
    return name.empty() ? p : p + "/" + name;
}

Installation& Installation::Password(const std::string& password) {
    password_ = password;
    return *this;
}
Installation& Installation::Setting(const std::string& key, const std::string& value) {
    ini_[key] = value;
    return *this;
}
Installation& Installation::WithoutIni() {
    withIni_ = false;
    return *this;
}
Installation& Installation::MasterList(std::vector<ChapterRow> rows) {
    masterList_ = std::move(rows);
    return *this;
}
// Resetting to nullopt makes Write skip the master list database altogether.
Installation& Installation::MasterList(std::nullopt_t) {
    masterList_.reset();
    return *this;
}
Installation& Installation::MasterChapters(std::vector<ChapterRow> rows) {
    masterChapters_ = std::move(rows);
    return *this;
}
Installation& Installation::MasterChapters(std::nullopt_t) {
    masterChapters_.reset();
    return *this;
}
Installation& Installation::Reorg(std::vector<Variant> rows) {
    reorg_ = std::move(rows);
    return *this;
}
// With no reorg rows set, Write makes no Kapliste.mdb.
Installation& Installation::Reorg(std::nullopt_t) {
    reorg_.reset();
    return *this;
}
Installation& Installation::DeliveredList(std::vector<ChapterRow> rows) {
    deliveredList_ = std::move(rows);
    return *this;
}
Installation& Installation::DeliveredList(std::nullopt_t) {
    deliveredList_.reset();
    return *this;
}
Installation& Installation::DeliveredChapters(std::vector<ChapterRow> rows) {
    deliveredChapters_ = std::move(rows);
    return *this;
}
Installation& Installation::DeliveredChapters(std::nullopt_t) {
    deliveredChapters_.reset();
    return *this;
}
Installation& Installation::WithoutDeliveredList() {
    withDelivery_ = false;
    return *this;
}
Installation& Installation::WithoutKapliV1() {
    withKapliV1_ = false;
    return *this;
}
Installation& Installation::WithoutScratch() {
    withScratch_ = false;
    return *this;
}
// Keeps its own copy of the builder for Write. The builder's rows, followed by `more`, become both
// the delivered list and the delivered chapters, replacing anything set earlier by DeliveredList
// or DeliveredChapters.
Installation& Installation::WithCatalogueDelivery(const delivery::Builder& d, std::vector<ChapterRow> more) {
    delivery_ = std::make_shared<const delivery::Builder>(d);
    std::vector<ChapterRow> rows;
    for (const auto& r : d.Rows())
        rows.emplace_back(Variant(r.art), Variant(r.kapitel), Variant(r.sprache), Variant(r.ausgabejahr),
                            Variant(r.versionsjahr), Variant(r.kapText));
    for (auto& k : more) rows.push_back(std::move(k));
    // Copied here because the next line moves `rows` away.
    deliveredList_ = rows;
    deliveredChapters_ = std::move(rows);
    return *this;
}

// Lines end in CRLF. Each key in FolderKeys takes its value from Setting if one was given, else
// the path of its folder.
void Installation::WriteIni() const {
    std::string text = "[Dateien]\r\n";
    for (const auto& [key, folder] : FolderKeys()) {
        auto it = ini_.find(key);
        text += key + "=" + (it != ini_.end() ? it->second : PathIn(folder.c_str(), "")) + "\r\n";
    }
    text += "[Namen]\r\nProgrammSprache=1\r\n";
    dbfix::WriteFile(ProgPath("korvo.ini"), text);
}

void Installation::WriteDialogDbs() const {
    WriteTextTable(ProgPath("ko_grund.mdb"), GrundDbTexts());
    WriteTextTable(ProgPath("ko_korvo.mdb"), KorvoDbTexts());
}

// Writes a database holding either table, both or neither. It is written with the password even
// when both lists are nullopt, so the file then has no tables.
void Installation::WriteList(const std::string& path, const std::optional<std::vector<ChapterRow>>& catalogue,
                                 const std::optional<std::vector<ChapterRow>>& chapters) const {
    dbfix::DbBuilder b;
    if (catalogue) WriteTable(b, "tblKapliste", CatalogueListColumns(), *catalogue);
    if (chapters) WriteTable(b, "tblGesamtKapLst", ChapterListColumns(), *chapters);
    b.Password(password_).Write(path);
}

// Order of writing: ini, workgroup file (only with a password), dialog databases, master lists,
// reorg table, delivered lists, and last the catalogue delivery. The delivery goes into the
// delivery and catalogue folders, and its result is kept in delivered_.
void Installation::Write() {
    if (written_) throw std::logic_error("lodrinfix: the installation is written already");
    written_ = true;
    if (withIni_) WriteIni();
    if (!password_.empty()) dbfix::MakeWorkgroup(ProgPath("korvo.mdw"), {{"Korvo", password_}});
    WriteDialogDbs();
    if (masterList_) WriteList(MasterPath("KvKaplst.mdb"), masterList_, std::nullopt);
    if (masterChapters_) WriteList(MasterPath("kapliz.mdb"), std::nullopt, masterChapters_);
    if (reorg_) {
        dbfix::DbBuilder b;
        // Each stored Variant becomes a row of a single value.
        auto& t = b.Table("tblReorg").Col("fldReorg", "YESNO", "False").Col("fldNotiz", "TEXT(20)", "'frei'");
        for (const auto& v : *reorg_) t.Row({v});
        b.Password(password_).Write(MasterPath("Kapliste.mdb"));
    }
    if (withDelivery_) WriteList(DeliveryPath("KvKaplst.mdb"), deliveredList_, deliveredChapters_);
    // KapliV1.mdb needs the delivered chapters; without them it is not written even when enabled.
    if (withDelivery_ && withKapliV1_ && deliveredChapters_)
        WriteList(DeliveryPath("KapliV1.mdb"), std::nullopt, deliveredChapters_);
    if (delivery_) delivered_ = delivery_->Write(DeliveryPath(), CataloguePath());
}

// Writes the deployment file with the workgroup password and, unless WithoutScratch was called,
// the scratch folder. It is restricted to mode 0600 because it holds the password; a failing chmod
// throws.
void Installation::WriteDeployment(const std::string& folder) const {
    const std::string path = folder + "/" + plat::kDeploymentFileName;
    std::string text = "[Deployment]\r\nWorkgroupPassword=" + password_ + "\r\n";
    if (withScratch_) text += "ScratchFolder=" + ScratchPath() + "\r\n";
    dbfix::WriteFile(path, text);
    if (::chmod(path.c_str(), 0600) != 0) throw std::runtime_error("lodrinfix: chmod " + path);
}

// Four fields joined by ';': program folder, delivery folder, year, language; year 2012 and
// language 1 end the line in ";2012;1".
std::string Installation::CommandLine(int year, int language) const {
    return ProgPath() + ";" + DeliveryPath() + ";" + std::to_string(year) + ";" + std::to_string(language);
}

// Opens the database with this installation's password and reads a snapshot. Each row becomes a
// map from field name to value; the record set is closed before the database.
std::vector<Row> Installation::Rows(const std::string& database, const std::string& sql) const {
    std::vector<Row> out;
    db::Database d = db::Engine().OpenDatabase(database, false, true, ";pwd=" + password_);
    db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot);
    while (!rs.Eof()) {
        Row z;
        for (int i = 0; i < rs.FieldCount(); ++i) z[rs.Fields(i).Name()] = rs.Fields(i).Value();
        out.push_back(std::move(z));
        rs.MoveNext();
    }
    rs.Close();
    d.Close();
    return out;
}

}  // namespace lodrinfix
