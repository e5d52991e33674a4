// DbOeffnen on databases from Windows, with the suite's conversion component
// (components/dbconv) in place: the warning, the conversion, the open again,
// and a query that works; a file the component cannot convert ends in the
// error box with the original untouched.
#include <gtest/gtest.h>

#include <filesystem>

#include "components/dbconv/CAppDbConv.h"
#include "installer_test_env.h"
#include "platform/files.h"
#include "support/error_of.h"
#include "support/jet_fixtures.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using installer_test::InstallerEnv;

namespace {

const std::string kCrLf = "\r\n";

class JetDatenbank : public ::testing::Test {
protected:
    void SetUp() override {
        env_.Write();
        env_.SetUpAsAfterMain();
        dbconv::RegisterDbConvComponent();
    }
    lodrinfix::Installation& Inst() { return env_.Inst(); }
    std::string Zusatz(int nr) { return lodrinfix::KorvoDbTexts().at(nr); }
    InstallerEnv env_;
};

TEST_F(JetDatenbank, AJetFileIsConvertedOpenedAgainAndQueried) {
    const std::string pfad = jetfix::CopyInto("nwind.mdb", Inst().MasterPath(), "Nwind.mdb");
    ASSERT_FALSE(pfad.empty());
    const std::string original = testutil::ReadBytes(pfad);
    // The suite names its files in the original's form.
    const std::string gerufen = Inst().MasterPath() + "\\NWIND.MDB";
    db::Database d = lodrin4::DbOeffnen(gerufen);
    ASSERT_TRUE(d);
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{plat::NativePath(gerufen) + kCrLf + Zusatz(3629)}));
    EXPECT_TRUE(env_.Errors().empty());
    db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [Order Details] WHERE Quantity >= ?",
                                       db::dbOpenSnapshot, {db::Variant(int16_t(100))});
    EXPECT_GT(rs.Fields("n").Value().AsLong(), 0);
    db::Recordset u = d.OpenRecordset("SELECT ShipCity FROM [Umsätze] WHERE OrderID = 10330", db::dbOpenSnapshot);
    EXPECT_EQ(u.Fields("ShipCity").Value(), db::Variant("Barquisimeto"));
    d.Close();
    // A database of the suite opened through DbOeffnen keeps its Jet original beside it.
    EXPECT_EQ(testutil::ReadBytes(pfad + ".jet"), original);

    // Opened again, it is ours: no second offer. It carries the workgroup password.
    env_.Ui().boxes.clear();
    EXPECT_TRUE(lodrin4::DbOeffnen(pfad, true));
    EXPECT_TRUE(env_.Ui().boxes.empty());
    EXPECT_EQ(testutil::ErrorOf([&] { db::Engine().OpenDatabase(pfad, false, true, ";pwd=anders"); }), 3031);
    // The probe of a Jet file converts it and finds it free.
    const std::string ace = jetfix::CopyInto("ASampleDatabase.accdb", Inst().MasterPath(), "ace.mdb");
    EXPECT_EQ(lodrin4::DbFileUsed(ace, 0), 0);
    EXPECT_TRUE(fs::exists(ace + ".jet"));
    EXPECT_TRUE(env_.Errors().empty());
}

TEST_F(JetDatenbank, AJetFileThatCannotBeConvertedStaysAsItWas) {
    const std::string nwind = testutil::ReadBytes(jetfix::Path("nwind.mdb"));
    const std::string ace = testutil::ReadBytes(jetfix::Path("ASampleDatabase.accdb"));
    ASSERT_FALSE(nwind.empty() || ace.empty());
    // Cut short within a page; cut at a page boundary (tables missing); cut
    // where libmdb loops without end, eating memory.
    for (const std::string& kaputt :
         {nwind.substr(0, nwind.size() / 3 + 7), nwind.substr(0, 590 * 2048), ace.substr(0, 107 * 4096)}) {
        SCOPED_TRACE(kaputt.size());
        env_.Ui().boxes.clear();
        env_.Rec().Clear();
        const std::string pfad = Inst().MasterPath("kaputt.mdb");
        testutil::WriteBytes(pfad, kaputt);
        const auto vorher = testutil::Listing(Inst().MasterPath());
        EXPECT_FALSE(lodrin4::DbOeffnen(pfad));
        EXPECT_EQ(env_.Prompts(),
                  (std::vector<std::string>{plat::NativePath(pfad) + kCrLf + Zusatz(3629), Zusatz(3631)}));
        // The reason went to the error trace.
        EXPECT_EQ(env_.Errors(),
                  (std::vector<std::string>{"ERROR 3343 CAppDbConv : Function Datenbankwandeln : Line 30"}));
        EXPECT_EQ(testutil::ReadBytes(pfad), kaputt);
        EXPECT_EQ(testutil::Listing(Inst().MasterPath()), vorher);
    }
}

}  // namespace
