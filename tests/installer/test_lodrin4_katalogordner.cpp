// Lodrin4 in a catalogue folder that others may write to as well, run as a
// user runs it: a link planted below the year folder under a name that the
// chapter data gives (the chapter's folder of extra files, its language
// folder) leads nowhere, nor does a picture archive planted as a link; a file
// or folder in the way of the extra files is listed and the run goes on; and
// the Jet originals that the user keeps beside the chapters and lists stay;
// only the original that a conversion of the run kept beside a delivered file
// goes. Each case runs the real program as the test's user and, when that is
// root, once more as "nobody", who then owns the installation (an ordinary
// user installing into a shared folder), and once as root over folders that
// "nobody" owns and plants things in (an administrator's run over a user's
// folders).
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/lodrin4_program.h"
#include "support/lodrin_installation.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace fs = std::filesystem;

namespace {

// Who runs the program, over whose folders.
enum class Lauf {
    Testbenutzer,          // the test's user, over its own installation
    Nobody,                // "nobody", over an installation of its own (root only)
    RootUeberNobodys,      // root, over the folders of the suite that "nobody" owns (root only)
};

class Katalogordner : public ::testing::TestWithParam<Lauf> {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(testutil::BuiltLodrin4())) << "build the Lodrin4 target first: " << testutil::BuiltLodrin4();
        if (GetParam() != Lauf::Testbenutzer) {
            if (::geteuid() != 0) GTEST_SKIP() << "only root runs the program as another user, or over its folders";
            const struct passwd* pw = ::getpwnam("nobody");
            if (!pw) GTEST_SKIP() << "no user \"nobody\"";
            benutzer_ = static_cast<long>(pw->pw_uid);
            gruppe_ = static_cast<long>(pw->pw_gid);
        }
    }

    // Writes the installation (then `vorher` changes it), gives it to the user
    // and runs the program as that user; over "nobody"'s folders, the suite's
    // folders (program, master data, delivery, catalogue) go to "nobody", the
    // program and the root folder of the test stay root's.
    testutil::ChildExit Installieren(const std::function<void()>& vorher = [] {}) {
        inst_.Write();
        const std::string bin = inst_.Root() + "/bin";
        fs::create_directories(bin);
        fs::create_directories(inst_.Root() + "/ausgaben");
        fs::create_directories(Heim());
        fs::copy_file(testutil::BuiltLodrin4(), bin + "/Lodrin4");
        fs::permissions(bin + "/Lodrin4", fs::perms::owner_all);
        inst_.WriteDeployment(bin);
        vorher();
        testutil::Child k;
        k.argv = {bin + "/Lodrin4", inst_.CommandLine(2012, 1)};
        k.outputDir = inst_.Root() + "/ausgaben";
        k.env = {"HOME=" + Heim()};
        k.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"};
        if (GetParam() == Lauf::RootUeberNobodys) {
            ::chmod(inst_.Root().c_str(), 0755);
            for (const std::string& ordner : {inst_.ProgPath(), inst_.MasterPath(), inst_.DeliveryPath(),
                                              inst_.CataloguePath()})
                EXPECT_EQ(testutil::GiveTreeTo(ordner, static_cast<uid_t>(benutzer_), static_cast<gid_t>(gruppe_)),
                          std::vector<std::string>{});
        } else if (benutzer_ >= 0) {
            EXPECT_EQ(testutil::GiveTreeTo(inst_.Root(), static_cast<uid_t>(benutzer_), static_cast<gid_t>(gruppe_)),
                      std::vector<std::string>{});
            ::chmod(inst_.Root().c_str(), 0755);
            k.user = benutzer_;
            k.group = gruppe_;
            // Can that user run the program of this build at all (its
            // libraries lie in the build folder)? Without arguments it shows
            // its box and ends with 1.
            testutil::Child probe = k;
            probe.argv = {bin + "/Lodrin4"};
            if (testutil::RunChild(probe).status != 1) {
                nichtAusfuehrbar_ = true;
                return {};
            }
        }
        return testutil::RunChild(k);
    }
    // The skip of a case whose user cannot run the build's program.
    bool NichtAusfuehrbar() const { return nichtAusfuehrbar_; }

    std::string Heim() const { return inst_.Root() + "/home"; }
    // A folder that only the one who runs the program may enter, outside the
    // folders given to "nobody": what a link planted there points at is
    // another's, that user may not read it.
    std::string Privat() const { return inst_.Root() + "/privat"; }
    void PrivatMachen() const {
        fs::create_directories(Privat());
        ::chmod(Privat().c_str(), 0700);
    }
    // The error file's line of a chapter of kind "L" for a delivered file.
    std::string FehlerZeile(int kapitel, const std::string& geliefert) const {
        return "- Kapitel " + std::to_string(kapitel) + " Kapitel L" + std::to_string(kapitel) + " 1 V'2012 (" +
               inst_.DeliveryPath("Kap_dfi/" + geliefert) + ")\r\n";
    }

    lodrinfix::Installation inst_;
    long benutzer_ = -1, gruppe_ = -1;
    bool nichtAusfuehrbar_ = false;
};

#define NUR_WENN_AUSFUEHRBAR()                                                                            \
    if (NichtAusfuehrbar())                                                                             \
        GTEST_SKIP() << "\"nobody\" cannot run the build's program (the build folder or its libraries " \
                        "are closed to other users)"

// The year folder may be an administrator's link, and is followed. Below it,
// the folders that the chapter data names are never followed where they are
// links: a chapter's language folder planted as a link to the user's ~/.ssh,
// and another chapter's folder planted as a link elsewhere, get nothing; the
// extra files that would have gone there are listed as not installed, and
// the chapter's other language is installed.
TEST_P(Katalogordner, LinksBelowTheYearFolderLeadNowhere) {
    delivery::Builder d(2012);
    d.Pictures(0, 0).Chapter("N", 241, 2011);
    d.Chapter("L", 102, 2011).Languages({1, 2}).Extras('D', {"authorized_keys", "plan.pdf"}).Extras('F', {"plan.pdf"});
    d.Chapter("L", 103, 2011).Languages({1}).Extras('D', {"notiz.txt"});
    inst_.WithCatalogueDelivery(d).Reorg({false});
    const std::string echt = inst_.Root() + "/echtes-jahr", ssh = Heim() + "/.ssh", draussen = inst_.Root() + "/draussen";
    const std::string schluessel = "ssh-ed25519 AAAA des Benutzers\n";
    const testutil::ChildExit l = Installieren([&] {
        fs::rename(inst_.CataloguePath("ka_12"), echt);
        fs::create_directory_symlink(echt, inst_.CataloguePath("ka_12"));
        fs::create_directories(ssh);
        fs::create_directories(draussen);
        testutil::WriteBytes(ssh + "/authorized_keys", schluessel);
        ::chmod((ssh + "/authorized_keys").c_str(), 0600);
        fs::create_directories(echt + "/L102");
        fs::create_directory_symlink(ssh, echt + "/L102/D");
        fs::create_directory_symlink(draussen, echt + "/L103");
    });
    NUR_WENN_AUSFUEHRBAR();
    EXPECT_EQ(l.status, 0) << l.err;

    EXPECT_EQ(testutil::ReadBytes(ssh + "/authorized_keys"), schluessel);
    struct stat st {};
    ASSERT_EQ(::stat((ssh + "/authorized_keys").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(testutil::Listing(ssh), std::vector<std::string>{"authorized_keys"});
    EXPECT_EQ(testutil::Listing(draussen), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_symlink(echt + "/L102/D"));
    EXPECT_TRUE(fs::is_symlink(echt + "/L103"));
    // The year folder's link was followed: the chapters and the other language are there.
    EXPECT_TRUE(fs::is_symlink(inst_.CataloguePath("ka_12")));
    for (const char* name : {"N2411112.ka1", "L1021112.ka1", "L1031112.ka1", "L102/F/plan.pdf", "zovo_12.mdb"})
        EXPECT_TRUE(fs::is_regular_file(echt + "/" + name)) << name;

    const std::string fehler = testutil::ReadBytes(inst_.ErrorFile());
    for (const std::string& zeile : {FehlerZeile(102, "L102/D/authorized_keys"), FehlerZeile(102, "L102/D/plan.pdf"),
                                     FehlerZeile(103, "L103/D/notiz.txt")})
        EXPECT_NE(fehler.find(zeile), std::string::npos) << zeile << fehler;
    EXPECT_EQ(fehler.find("L102/F"), std::string::npos) << fehler;
}

// A picture archive that is a link (planted by one who may write in the
// year folder, to an archive only the one who runs the program may read) is
// not unpacked: it is listed in the error file as not installed, and the run
// goes on with the other archive.
TEST_P(Katalogordner, APictureArchiveThatIsALinkIsNotUnpacked) {
    delivery::Builder d(2012);
    d.Pictures(3, 3).Chapter("N", 241, 2011);
    inst_.WithCatalogueDelivery(d).Reorg({false});
    const std::string bilder = inst_.CataloguePath("ka_12/ZOVOBld");
    const testutil::ChildExit l = Installieren([&] {
        PrivatMachen();
        ziptest::ZipBuilder().File("geheim.txt", "nur fuer den, der installiert\n").Write(Privat() + "/geheim.zip");
        ::chmod((Privat() + "/geheim.zip").c_str(), 0600);
        fs::remove(bilder + "/ZOVOBld.zip");
        fs::create_symlink(Privat() + "/geheim.zip", bilder + "/ZOVOBld.zip");
    });
    NUR_WENN_AUSFUEHRBAR();
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(testutil::Listing(bilder), (std::vector<std::string>{"Industr", "ZOVOBld.zip"}));
    EXPECT_TRUE(fs::is_symlink(bilder + "/ZOVOBld.zip"));
    EXPECT_EQ(testutil::Listing(bilder + "/Industr"), (std::vector<std::string>{"Industr001.jpg", "Industr002.jpg",
                                                                                "Industr003.jpg",
                                                                                "ZOVOBldIndustr.zip"}));
    EXPECT_TRUE(fs::is_regular_file(inst_.CataloguePath("ka_12/Vizer12.mdb")));
    const std::string fehler = testutil::ReadBytes(inst_.ErrorFile());
    EXPECT_NE(fehler.find("\r\n- ZOVOBld.zip V'2012 (" + bilder + "/ZOVOBld.zip)\r\n"), std::string::npos) << fehler;
}

// A file where a chapter's folder of extra files belongs ("ka_12/L103"), or
// a folder where one of its extra files belongs ("ka_12/L102/D/plan.pdf"), is
// no place for them: the files that would have gone there are listed as not
// installed, and the run goes on with the chapters after them, the year
// databases, the pictures and the reorganisation flag.
TEST_P(Katalogordner, AFileOrFolderInTheWayOfExtraFilesIsListedAndTheRunGoesOn) {
    delivery::Builder d(2012);
    d.Pictures(2, 2).Chapter("L", 102, 2011).Languages({1}).Extras('D', {"liesmich.txt", "plan.pdf"});
    d.Chapter("L", 103, 2011).Languages({1}).Extras('D', {"notiz.txt"});
    d.Chapter("N", 500, 2011);
    inst_.WithCatalogueDelivery(d).Reorg({false});
    const testutil::ChildExit l = Installieren([&] {
        fs::create_directories(inst_.CataloguePath("ka_12/L102/D/plan.pdf"));
        testutil::WriteBytes(inst_.CataloguePath("ka_12/L103"), "eine Datei des Benutzers");
    });
    NUR_WENN_AUSFUEHRBAR();
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_TRUE(fs::is_directory(inst_.CataloguePath("ka_12/L102/D/plan.pdf")));
    EXPECT_EQ(testutil::ReadBytes(inst_.CataloguePath("ka_12/L103")), "eine Datei des Benutzers");
    for (const char* name : {"L102/D/liesmich.txt", "N5001112.ka1", "zovo_12.mdb", "Vizer12.mdb", "ZOVOBld/Bild002.jpg",
                             "ZOVOBld/Industr/Industr002.jpg"})
        EXPECT_TRUE(fs::is_regular_file(inst_.CataloguePath("ka_12/") + name)) << name;
    const std::string fehler = testutil::ReadBytes(inst_.ErrorFile());
    for (const std::string& zeile : {FehlerZeile(102, "L102/D/plan.pdf"), FehlerZeile(103, "L103/D/notiz.txt")})
        EXPECT_NE(fehler.find(zeile), std::string::npos) << zeile << fehler;
    EXPECT_EQ(inst_.Rows(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg")[0]["fldReorg"].AsInteger(),
              -1);
}

// A delivery of the engine's own chapters converts nothing: whatever Jet
// originals lie beside the chapters (the ones "Kv4_1dbc -r" kept, the user's
// own) and beside the lists stay as they are.
TEST_P(Katalogordner, TheUsersJetOriginalsStayAfterANativeDelivery) {
    delivery::Builder d(2012);
    d.Pictures(0, 0).Chapter("N", 241, 2011);
    d.Chapter("N", 311, 2011);
    inst_.WithCatalogueDelivery(d).Reorg({false});
    const std::vector<std::string> originale{"katalog/ka_12/N2411112.ka1.jet", "katalog/ka_12/N3111112.ka1.3.jet",
                                             "katalog/ka_12/n2411112.KA1.2.JET", "stamm/KvLodrin.mdb.jet",
                                             "stamm/KvKaplst.mdb.jet"};
    const testutil::ChildExit l = Installieren([&] {
        for (const auto& o : originale) testutil::WriteBytes(inst_.Root() + "/" + o, "Standard Jet DB " + o);
    });
    NUR_WENN_AUSFUEHRBAR();
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_TRUE(fs::is_regular_file(inst_.CataloguePath("ka_12/N3111112.ka1")));
    for (const auto& o : originale) EXPECT_EQ(testutil::ReadBytes(inst_.Root() + "/" + o), "Standard Jet DB " + o) << o;
}

// A chapter from Windows (a Jet file) is converted in place; the conversion
// keeps the delivered original beside it under a free name (here
// "N2411112.ka1.2.jet", as the user keeps one of an earlier conversion under
// "N2411112.ka1.jet"). That copy of the delivered file goes; the user's stays.
// (No Jet file at hand has the chapter's table "Info": the run ends at its
// missing table, after the conversion.)
TEST_P(Katalogordner, OnlyTheOriginalOfTheRunsConversionGoes) {
    const std::optional<delivery::Builder> d = testutil::JetChapterDelivery();
    ASSERT_TRUE(d);
    inst_.WithCatalogueDelivery(*d).Reorg({false});
    const std::string eigenes = inst_.CataloguePath("ka_12/N2411112.ka1.jet");
    const testutil::ChildExit l = Installieren([&] { testutil::WriteBytes(eigenes, "Original des Benutzers"); });
    NUR_WENN_AUSFUEHRBAR();
    EXPECT_EQ(l.status, 2) << l.err;
    EXPECT_NE(l.err.find("3078"), std::string::npos) << l.err;
    EXPECT_EQ(testutil::ReadBytes(inst_.CataloguePath("ka_12/N2411112.ka1")).substr(0, 16),
              std::string("SQLite format 3\0", 16));
    EXPECT_EQ(testutil::Listing(inst_.CataloguePath("ka_12")),
              (std::vector<std::string>{"N2411112.ka1", "N2411112.ka1.jet"}));
    EXPECT_EQ(testutil::ReadBytes(eigenes), "Original des Benutzers");
}

INSTANTIATE_TEST_SUITE_P(, Katalogordner, ::testing::Values(Lauf::Testbenutzer, Lauf::Nobody, Lauf::RootUeberNobodys),
                         [](const ::testing::TestParamInfo<Lauf>& i) {
                             switch (i.param) {
                                 case Lauf::Nobody: return std::string("AlsNobody");
                                 case Lauf::RootUeberNobodys: return std::string("RootUeberNobodysOrdner");
                                 default: return std::string("AlsTestbenutzer");
                             }
                         });

}  // namespace
