// What the run reads of a chapter's Info, at the chapter's turn and while it
// waits for the archive's folder: read ahead from a file without a name, it
// serves only the very file that file became under the chapter's name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "installer/kapitel_info.h"
#include "installer_test_env.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "support/dbfixture.h"
#include "support/error_of.h"
#include "support/test_files.h"

using installer_test::InstallerEnv;
using db::Variant;
namespace fs = std::filesystem;

namespace {

class KapitelInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.Write();
        env_.SetUpAsAfterMain();
        ordner_ = Inst().CataloguePath("ka_12");
        fs::create_directories(ordner_);
    }
    lodrinfix::Installation& Inst() { return env_.Inst(); }

    // A chapter's bytes: its Info rows of these languages, with the
    // installation's database password unless another is given.
    std::string Kapitel(const std::function<void(dbfix::DbBuilder&)>& tabellen, const std::string& passwort = "") {
        dbfix::DbBuilder b;
        tabellen(b);
        const std::string pfad = ordner_ + "/gebaut.mdb";
        b.Password(passwort.empty() ? Inst().PasswordText() : passwort).Write(pfad);
        const std::string bytes = testutil::ReadBytes(pfad);
        fs::remove(pfad);
        return bytes;
    }
    static void InfoMit(dbfix::DbBuilder& b, std::vector<Variant> sprachen) {
        auto& info = b.Table("Info").Col("Sprache", "SHORT").Col("Art", "TEXT(10)");
        for (const Variant& s : sprachen) info.Row({s, "L"});
    }
    // The bytes in a file without a name in the year folder, as a folder's
    // thread keeps a member there.
    std::shared_ptr<plat::UnnamedFile> Ohne(const std::string& bytes) {
        ordnerOhne_ = plat::Files().OpenUnnamedFolder(ordner_);
        if (!ordnerOhne_) return nullptr;
        std::shared_ptr<plat::UnnamedFile> f = ordnerOhne_->Make();
        if (f) f->WriteAt(0, bytes);
        return f;
    }
    // The file given the chapter's name, as the copy does when it is asked for.
    void Benennen(plat::UnnamedFile& f, const std::string& pfad) {
        std::unique_ptr<plat::FileWriter> w = plat::Files().PublishAtomic(f, pfad);
        ASSERT_TRUE(w);
        w->Commit();
    }

    InstallerEnv env_;
    std::string ordner_;
    std::unique_ptr<plat::UnnamedFolder> ordnerOhne_;
};

TEST_F(KapitelInfoTest, EveryRowsLanguageAndWhatAnInfoWithoutOneRaisesWhereItIsAskedFor) {
    const std::string pfad = ordner_ + "/L11112.ka1";
    testutil::WriteBytes(pfad, Kapitel([](dbfix::DbBuilder& b) { InfoMit(b, {int16_t(2), Variant(db::kNull), int16_t(1)}); }));
    db::Database d = db::Engine().OpenDatabase(pfad, false, true, ";pwd=" + Inst().PasswordText());
    lodrin4::KapitelInfo info = lodrin4::LiesKapitelInfo(d);
    ASSERT_EQ(info.zeilen, 3);
    EXPECT_EQ(info.Sprache(0).AsLong(), 2);
    EXPECT_TRUE(info.Sprache(1).IsNull());
    EXPECT_EQ(info.Sprache(2).AsLong(), 1);
    d.Close();

    // Info without the column: its rows count, and asking a row for it
    // raises what the field raised.
    fs::remove(pfad);
    testutil::WriteBytes(pfad, Kapitel([](dbfix::DbBuilder& b) { b.Table("Info").Col("Titel", "TEXT(10)").Row({"a"}).Row({"b"}); }));
    d = db::Engine().OpenDatabase(pfad, false, true, ";pwd=" + Inst().PasswordText());
    info = lodrin4::LiesKapitelInfo(d);
    EXPECT_EQ(info.zeilen, 2);
    db::Recordset rs = d.OpenRecordset("SELECT * FROM Info");
    rs.MoveFirst();
    const int32_t feld = testutil::ErrorOf([&] { rs.Fields("Sprache"); });
    EXPECT_NE(feld, 0);
    EXPECT_EQ(testutil::ErrorOf([&] { info.Sprache(0); }), feld);
    d.Close();

    // No Info at all: reading it raises.
    fs::remove(pfad);
    testutil::WriteBytes(pfad, Kapitel([](dbfix::DbBuilder& b) { b.Table("Positionen").Col("Nr", "LONG"); }));
    d = db::Engine().OpenDatabase(pfad, false, true, ";pwd=" + Inst().PasswordText());
    EXPECT_NE(testutil::ErrorOf([&] { lodrin4::LiesKapitelInfo(d); }), 0);
}

// Read ahead from a file without a name, the Info serves the chapter's turn
// only where its name stands, itself, for that very file; bytes that would
// not open as the chapter's own open opens them leave nothing to serve.
TEST_F(KapitelInfoTest, InfoReadAheadServesOnlyTheVeryFileItWasReadFrom) {
    const std::string gut = Kapitel([](dbfix::DbBuilder& b) { InfoMit(b, {int16_t(3)}); });
    if (!Ohne(gut)) GTEST_SKIP() << "no files without a name here";
    const std::string pfad = ordner_ + "/L11112.ka1";
    struct Fall {
        const char* was;
        std::string bytes;
        // What stands under the chapter's name at its turn.
        std::function<void(plat::UnnamedFile&, const std::string&)> dort;
        bool dient;
    };
    auto benannt = [this](plat::UnnamedFile& f, const std::string& p) { Benennen(f, p); };
    const Fall faelle[] = {
        {"the file itself under the name", gut, benannt, true},
        {"a copy of its bytes", gut,
         [&](plat::UnnamedFile&, const std::string& p) { testutil::WriteBytes(p, gut); }, false},
        {"a link to the file", gut,
         [this](plat::UnnamedFile& f, const std::string& p) {
             Benennen(f, p + ".echt");
             ASSERT_EQ(::symlink((p + ".echt").c_str(), p.c_str()), 0);
         },
         false},
        {"no database", std::string(8192, 'x'), benannt, false},
        {"another password", Kapitel([](dbfix::DbBuilder& b) { InfoMit(b, {int16_t(3)}); }, "anders"), benannt, false},
        {"no Info", Kapitel([](dbfix::DbBuilder& b) { b.Table("Positionen").Col("Nr", "LONG"); }), benannt, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        fs::remove(pfad);
        fs::remove(pfad + ".echt");
        std::shared_ptr<plat::UnnamedFile> datei = Ohne(f.bytes);
        ASSERT_TRUE(datei);
        lodrin4::VorabGelesen vorab;
        env_.Rec().Clear();
        vorab.Lesen("L11112.ka1", *datei, static_cast<int64_t>(f.bytes.size()));
        EXPECT_TRUE(env_.Rec().Lines().empty()) << env_.Rec().Lines()[0];   // reading ahead shows nowhere
        f.dort(*datei, pfad);
        // The name as the list spells it, regardless of case.
        std::optional<lodrin4::KapitelInfo> info = vorab.Nehmen("l11112.KA1", pfad);
        ASSERT_EQ(info.has_value(), f.dient);
        if (info) {
            ASSERT_EQ(info->zeilen, 1);
            EXPECT_EQ(info->Sprache(0).AsLong(), 3);
        }
        // Taken out: it serves one turn.
        EXPECT_FALSE(vorab.Nehmen("L11112.ka1", pfad));
    }
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_EQ(plat::Err().number, 0);
}

}  // namespace
