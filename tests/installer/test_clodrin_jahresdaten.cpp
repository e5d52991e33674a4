// After the chapter loop: the year's ZOVO and Vizer databases, the two picture
// archives unpacked in the year directory, a cancel during the first archive,
// and the closing message.
#include <gtest/gtest.h>

#include <filesystem>

#include "copy_test_env.h"
#include "platform/form.h"
#include "support/zip_builder.h"

namespace {

using installer_test::CopyTest;
namespace fs = std::filesystem;

class Jahresdaten : public CopyTest {
protected:
    Jahresdaten() : d_(2012) {}
    // Lists the ".jpg" names directly inside a folder below ka_12, in Listing's order. The length
    // check ensures that a name must be longer than the suffix itself.
    std::vector<std::string> Bilder(const std::string& ordner) {
        std::vector<std::string> out;
        for (const auto& n : testutil::Listing(Inst().CataloguePath("ka_12/" + ordner)))
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".jpg") == 0) out.push_back(n);
        return out;
    }
    delivery::Builder d_;
};

TEST_F(Jahresdaten, AYearWithoutChaptersInstallsTheTwoDatabases) {
    // With no chapters and no pictures, only the two year databases are installed. The closing
    // message 3782 is the only prompt, and no error file is written or opened.
    d_.Pictures(0, 0);
    Inst().WithCatalogueDelivery(d_);
    EXPECT_EQ(Run(), lodrin4::kEndeGelaufen);
    EXPECT_EQ(CatalogueListing(), (std::vector<std::string>{"ka_12", "ka_12/Vizer12.mdb", "ka_12/zovo_12.mdb"}));
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Zusatz(3782)}));
    EXPECT_FALSE(fs::exists(Inst().ErrorFile()));
    EXPECT_TRUE(opened_.empty());
}

TEST_F(Jahresdaten, TheDatabasesOfTheYearAreNamedByItsTwoDigits) {
    // Year 2005 gives the two digits "05" for both the year folder and the database names.
    delivery::Builder d(2005);
    d.Pictures(0, 0).Chapter("N", 1, 2004);
    Inst().WithCatalogueDelivery(d);
    Run(2005);
    EXPECT_EQ(CatalogueListing(), (std::vector<std::string>{"ka_05", "ka_05/N10405.ka1", "ka_05/Vizer05.mdb",
                                                   "ka_05/zovo_05.mdb"}));
}

TEST_F(Jahresdaten, AMissingDatabaseGivesItsBoxAndTheRunGoesOn) {
    // Both databases are missing and chapter N1 is not in the archive. The run ends early, and
    // each database gets its own critical box naming its delivery path followed by text 362.
    d_.Pictures(0, 0).WithoutZovo().WithoutVizer().Member("anderes.txt", "x").Chapter("N", 1, 2011).NotInCab();
    Inst().WithCatalogueDelivery(d_);
    EXPECT_EQ(Run(), lodrin4::kEndeVorzeitig);
    const std::string ordner = Inst().DeliveryPath() + "/Kap_dfi/";
    // Two error boxes, no closing message: nothing was installed.
    EXPECT_EQ(Prompts(), (std::vector<std::string>{ordner + "zovo_12.mdb" + Zusatz(362),
                                                   ordner + "Vizer12.mdb" + Zusatz(362)}));
    EXPECT_EQ(Ui().boxes[0].style, plat::vbCritical);
    // The pointer around the ZOVO box only; Main resets it at the end.
    EXPECT_EQ(Ui().pointerChanges, (std::vector<int>{11, 0, 11, 0}));
    // The one file opened is the error file listing the chapter that was not installed: its date
    // line, header and chapter line.
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(ErrorFileLines().size(), 3u);
}

TEST_F(Jahresdaten, TheZovoDatabaseAloneIsEnoughForTheClosingMessage) {
    // Only Vizer is missing: its box comes first, the closing message still follows, and the run
    // ends early.
    d_.Pictures(0, 0).WithoutVizer();
    Inst().WithCatalogueDelivery(d_);
    EXPECT_EQ(Run(), lodrin4::kEndeVorzeitig);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Inst().DeliveryPath() + "/Kap_dfi/Vizer12.mdb" + Zusatz(362),
                                                   Zusatz(3782)}));
}

TEST_F(Jahresdaten, BothPictureArchivesAreUnpackedInPlace) {
    // Both archives come out in place: 12 pictures in ZOVOBld and 12 in its Industr subfolder.
    d_.Chapter("N", 1, 2011);
    Inst().WithCatalogueDelivery(d_);
    EXPECT_EQ(Run(), lodrin4::kEndeGelaufen);
    EXPECT_TRUE(env_.Errors().empty()) << env_.Errors()[0];
    EXPECT_EQ(Bilder("ZOVOBld").size(), 12u);
    EXPECT_EQ(Bilder("ZOVOBld/Industr").size(), 12u);
    EXPECT_EQ(Bilder("ZOVOBld").front(), "Bild001.jpg");
    EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/Vizer12.mdb")));
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Zusatz(3782)}));
}

TEST_F(Jahresdaten, WithoutTheFirstArchiveNeitherIsUnpacked) {
    Inst().WithCatalogueDelivery(d_);
    // The delivery is written first so the first archive can be removed before the run. Then
    // Industr stays empty, while Vizer is still installed.
    Write();
    fs::remove(Inst().CataloguePath("ka_12/ZOVOBld/ZOVOBld.zip"));
    Run();
    EXPECT_TRUE(Bilder("ZOVOBld/Industr").empty());
    EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/Vizer12.mdb")));
}

TEST_F(Jahresdaten, EscDuringTheFirstArchiveSkipsTheSecondAndVizer) {
    d_.Chapter("N", 1, 2011).NotInCab();
    d_.Chapter("N", 2, 2011);
    Inst().WithCatalogueDelivery(d_);
    // Esc while the pictures are unpacked, answered Yes.
    Ui().onDoEvents = [&](int) {
        auto* f = plat::Form::ActiveForm();
        if (f && Ui().boxes.empty() && !Bilder("ZOVOBld").empty()) f->PressKey(27);
    };
    Ui().answers = {plat::vbYes};
    EXPECT_EQ(Run(), lodrin4::kEndeAbgebrochen);
    Ui().onDoEvents = nullptr;
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Zusatz(3314) + "\r\n\r\n" + Zusatz(2408)}));
    const auto erste = Bilder("ZOVOBld");
    EXPECT_FALSE(erste.empty());
    EXPECT_LT(erste.size(), 12u);
    // Only whole pictures: nothing else beside them but the archive and its subfolder.
    for (const auto& n : testutil::Listing(Inst().CataloguePath("ka_12/ZOVOBld")))
        EXPECT_TRUE(n == "ZOVOBld.zip" || n == "Industr" || n.rfind("Bild", 0) == 0) << n;
    for (const auto& n : erste)
        EXPECT_EQ(fs::file_size(Inst().CataloguePath("ka_12/ZOVOBld/" + n)), 3000u + 97u * std::stoul(n.substr(4, 3)) + 6u);
    // The second archive and the Vizer database are skipped after the cancel, while the ZOVO
    // database installed before the pictures stays.
    EXPECT_TRUE(Bilder("ZOVOBld/Industr").empty());
    EXPECT_FALSE(fs::exists(Inst().CataloguePath("ka_12/Vizer12.mdb")));
    EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/zovo_12.mdb")));
    EXPECT_EQ(opened_.size(), 1u);   // the error file of the run
    // The cancel also closes the info window.
    EXPECT_EQ(plat::Form::ActiveForm(), nullptr);
}

TEST_F(Jahresdaten, APictureEntryThatWouldLeaveItsFolderIsNotWritten) {
    // Neither the entry climbing out with ".." nor the absolute entry is written anywhere, while
    // the twelve usual pictures still are.
    d_.PictureEntry("../../boese.jpg").PictureEntry("/tmp/absolut-lodrin.jpg");
    Inst().WithCatalogueDelivery(d_);
    Run();
    EXPECT_FALSE(fs::exists(Inst().CataloguePath("boese.jpg")));
    EXPECT_FALSE(fs::exists(Inst().CataloguePath("ka_12/boese.jpg")));
    EXPECT_FALSE(fs::exists("/tmp/absolut-lodrin.jpg"));
    EXPECT_EQ(Bilder("ZOVOBld").size(), 12u);
}

}  // namespace

// Esc inside a large picture archive: the unpacking stops at the file the
// confirmed question came with, between two files, whatever the archive holds.
TEST_F(Jahresdaten, EscInsideALargeArchiveStopsAtTheNextFile) {
    d_.Pictures(1, 12).Chapter("N", 2, 2011);
    Inst().WithCatalogueDelivery(d_);
    Write();
    ziptest::ZipBuilder gross;
    // The first archive is replaced with 2000 pictures named Gross10001.jpg to Gross12000.jpg. Esc
    // comes once 500 of them exist, and exactly 500 remain afterwards.
    for (int i = 1; i <= 2000; ++i)
        gross.File("Gross" + std::to_string(10000 + i) + ".jpg", "JPEG " + std::to_string(i));
    gross.Write(Inst().CataloguePath("ka_12/ZOVOBld/ZOVOBld.zip"));
    Ui().onDoEvents = [&](int) {
        auto* f = plat::Form::ActiveForm();
        if (f && Ui().boxes.empty() && Bilder("ZOVOBld").size() >= 500) f->PressKey(27);
    };
    Ui().answers = {plat::vbYes};
    EXPECT_EQ(Run(), lodrin4::kEndeAbgebrochen);
    Ui().onDoEvents = nullptr;
    EXPECT_EQ(Bilder("ZOVOBld").size(), 500u);
    // The second archive and Vizer are skipped after this cancel, as with a small archive.
    EXPECT_TRUE(Bilder("ZOVOBld/Industr").empty());
    EXPECT_FALSE(fs::exists(Inst().CataloguePath("ka_12/Vizer12.mdb")));
}
