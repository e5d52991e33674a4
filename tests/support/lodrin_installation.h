// A KORVO installation for Lodrin4's tests, made from a short description: a
// program folder ("korvo.ini", the workgroup file "korvo.mdw", the dialog
// databases "ko_grund.mdb" and "ko_korvo.mdb" with the texts the installer
// shows), the master-data folder with the suite's lists ("KvKaplst.mdb",
// "kapliz.mdb", "Kapliste.mdb" with tblReorg), and the delivery folder with
// the delivered list "KvKaplst.mdb".
//
//   lodrinfix::Installation inst;                       // a fresh temporary folder
//   inst.MasterList({{"N", 241, 1, 2011, 2012, "Alt"}})
//       .DeliveredList({{"N", 241, 1, 2011, 2012, "Neu"}, {"N", 242, 1, 2011, 2012, "Dazu"}})
//       .Reorg({false, false});
//   inst.Write();
//   lodrin4::Main(inst.CommandLine(2012, 1));            // "<prog>;<inst>;2012;1"
//   auto rows = inst.Rows(inst.MasterPath("KvKaplst.mdb"), "SELECT * FROM tblKapliste");
//
// With a catalogue delivery (support/delivery.h) the delivered lists take its
// chapter rows, and the delivery's language folder and picture archives are
// written too:
//
//   delivery::Builder d(2012);
//   d.Chapter("N", 241, 2011).Languages({1, 2});
//   inst.WithCatalogueDelivery(d);                     // lists, "KapliV1.mdb", Kap_dfi, pictures
//   inst.Write();
//
// The delivered chapter list "KapliV1.mdb" holds the delivered chapter rows
// (unless WithoutKapliV1); the deployment settings name a private scratch folder
// "scratch" in the root, which the installer makes on first use.
// A list given as std::nullopt is not written at all (the file is missing).
// The list databases carry the workgroup password as their database password;
// the dialog databases carry none (the dialog object opens them without one).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/dao.h"
#include "support/dbfixture.h"
#include "support/delivery.h"

namespace lodrinfix {

using db::Variant;
using Row = std::map<std::string, Variant>;

// One row of a catalogue or chapter list: the keys and the chapter text;
// further columns by name (others take the fixture's value for the column).
struct ChapterRow {
    ChapterRow(Variant art, Variant vkapitel, Variant vsprache, Variant ausgabejahr, Variant versionsjahr,
            Variant kapText, Row more = {})
        : art(std::move(art)), vkapitel(std::move(vkapitel)), vsprache(std::move(vsprache)),
          ausgabejahr(std::move(ausgabejahr)), versionsjahr(std::move(versionsjahr)), kapText(std::move(kapText)),
          more(std::move(more)) {}
    Variant art, vkapitel, vsprache, ausgabejahr, versionsjahr;
    Variant kapText;
    Row more;
};

// The dialog texts the fixture writes (German, language 1): DzText numbers
// from the additional database, DgText numbers from the base database.
const std::map<int32_t, std::string>& KorvoDbTexts();
const std::map<int32_t, std::string>& GrundDbTexts();

// The columns of the lists, in table order, with the value a row gets when
// its description does not name the column.
struct Column {
    std::string name, type;
    Variant fixtureValue;
};
const std::vector<Column>& CatalogueListColumns();   // tblKapliste
const std::vector<Column>& ChapterListColumns();   // tblGesamtKapLst

class Installation {
public:
    Installation();
    // In a folder of the caller's, which stays when the installation goes.
    explicit Installation(const std::string& root);
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // ---- the description (each returns *this)
    // The workgroup password ("Kv4pw" unless set); "" writes no workgroup file.
    Installation& Password(const std::string& password);
    // A key of section [Dateien] of "korvo.ini" with another value ("" for an empty one).
    Installation& Setting(const std::string& key, const std::string& value);
    // No "korvo.ini" in the program folder.
    Installation& WithoutIni();
    // The master-data lists: tblKapliste of "KvKaplst.mdb", tblGesamtKapLst of
    // "kapliz.mdb", the rows of tblReorg in "Kapliste.mdb" (fldReorg values).
    Installation& MasterList(std::vector<ChapterRow> rows);
    Installation& MasterList(std::nullopt_t);
    Installation& MasterChapters(std::vector<ChapterRow> rows);
    Installation& MasterChapters(std::nullopt_t);
    Installation& Reorg(std::vector<Variant> rows);
    Installation& Reorg(std::nullopt_t);
    // The delivered list "KvKaplst.mdb" with both tables (nullopt for either
    // table leaves that table out; WithoutDeliveredList leaves the file out).
    Installation& DeliveredList(std::vector<ChapterRow> rows);
    Installation& DeliveredList(std::nullopt_t);
    Installation& DeliveredChapters(std::vector<ChapterRow> rows);
    Installation& DeliveredChapters(std::nullopt_t);
    Installation& WithoutDeliveredList();
    Installation& WithoutKapliV1();
    // The catalogue delivery: its chapters' rows become the delivered lists,
    // with the further rows given (chapters the archive does not hold).
    Installation& WithCatalogueDelivery(const delivery::Builder& d, std::vector<ChapterRow> more = {});
    // The deployment settings name no scratch folder.
    Installation& WithoutScratch();

    // Writes everything described (once).
    void Write();
    // The deployment settings file with the workgroup password, readable by its
    // owner only, in the given folder (the folder of the program file).
    void WriteDeployment(const std::string& folder) const;

    // ---- places
    const std::string& Root() const { return root_; }
    std::string ProgPath(const std::string& name = "") const { return PathIn("prog", name); }
    std::string MasterPath(const std::string& name = "") const { return PathIn("stamm", name); }
    std::string DeliveryPath(const std::string& name = "") const { return PathIn("inst", name); }
    std::string CataloguePath(const std::string& name = "") const { return PathIn("katalog", name); }
    std::string ScratchPath(const std::string& name = "") const { return PathIn("scratch", name); }
    std::string ErrorFile() const { return MasterPath("Benutzerdaten/LodrinErr.txt"); }
    const std::string& PasswordText() const { return password_; }
    // What the delivery wrote (after Write, with WithCatalogueDelivery).
    const delivery::Written& Delivered() const { return delivered_; }
    // "<program folder>;<delivery folder>;<year>;<language>"
    std::string CommandLine(int year, int language) const;

    // The rows of a query on a database of the installation (opened read-only
    // with the password), each as column name -> value.
    std::vector<Row> Rows(const std::string& database, const std::string& sql) const;

private:
    std::string PathIn(const char* folder, const std::string& name) const;
    void WriteIni() const;
    void WriteDialogDbs() const;
    void WriteList(const std::string& path, const std::optional<std::vector<ChapterRow>>& catalogue,
                       const std::optional<std::vector<ChapterRow>>& chapters) const;

    std::unique_ptr<dbfix::TempDir> temp_;
    std::string root_;
    std::string password_ = "Kv4pw";
    std::map<std::string, std::string> ini_;
    bool withIni_ = true;
    std::optional<std::vector<ChapterRow>> masterList_ = std::vector<ChapterRow>{};
    std::optional<std::vector<ChapterRow>> masterChapters_ = std::vector<ChapterRow>{};
    std::optional<std::vector<Variant>> reorg_ = std::vector<Variant>{};
    std::optional<std::vector<ChapterRow>> deliveredList_ = std::vector<ChapterRow>{};
    std::optional<std::vector<ChapterRow>> deliveredChapters_ = std::vector<ChapterRow>{};
    bool withDelivery_ = true;
    bool withKapliV1_ = true;
    bool withScratch_ = true;
    std::shared_ptr<const delivery::Builder> delivery_;
    delivery::Written delivered_;
    bool written_ = false;
};

}  // namespace lodrinfix
