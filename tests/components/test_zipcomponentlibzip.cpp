// The libzip component on archives made in the test: the order of its reports,
// entries refused one by one while the run goes on, nothing written outside
// the destination or through a link, names in the DOS code page, the mask.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>

#include "components/ZipComponent.h"
#include "platform/files.h"
#include "support/recording_files.h"
#include "support/test_files.h"
#include "support/zip_archives.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using namespace testutil;

struct Info {
    std::string name;
    int32_t size, compressed, ratio, crc;
    double modified;
    bool encrypted;
};
struct Status {
    std::string name;
    int32_t size, compressed;
    double filePercent, totalPercent;
    bool completed;
};

// Keeps every report as a line ("Started", "Error 3", "Info a.bmp", "Status a.bmp").
struct Listener : components::ZipComponentEvents {
    Strings lines;
    Strings errorTexts;
    std::vector<Info> infos;
    std::vector<Status> statuses;
    std::function<void(const std::string&)> onStatus;
    void ProcessStarted() override { lines.push_back("Started"); }
    void Error(int32_t code, const std::string& desc) override {
        lines.push_back("Error " + std::to_string(code));
        errorTexts.push_back(desc);
    }
    void FileInfo(const std::string& name, const std::string&, int32_t size, int32_t compressed, int32_t ratio,
                  int32_t crc, double modified, bool encrypted) override {
        lines.push_back("Info " + name);
        infos.push_back({name, size, compressed, ratio, crc, modified, encrypted});
    }
    void FileStatus(const std::string& name, int32_t size, int32_t compressed, double filePercent,
                    double totalPercent, bool completed, bool& abort) override {
        lines.push_back("Status " + name);
        statuses.push_back({name, size, compressed, filePercent, totalPercent, completed});
        if (onStatus) onStatus(name);
    }
};

class ZipComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        zip->Connect(&ev);
        fs::create_directory(dest);
    }
    int32_t Extract(const std::string& archive, bool overwrite = false, const std::string& mask = "*") {
        zip->SetZipFileName(archive);
        zip->SetFileMask(mask);
        zip->SetDestinationFolder(dest + "\\");
        zip->SetOverwrite(overwrite);
        return zip->Extract();
    }
    // Hidden names: the temporary files of an unfinished write.
    static Strings Hidden(const std::string& folder) {
        Strings out;
        for (const auto& n : Listing(folder, true))
            if (fs::path(n).filename().string()[0] == '.') out.push_back(n);
        return out;
    }
    TempFolder t;
    std::string dest = t / "ziel";
    std::unique_ptr<components::ZipComponent> zip = components::CreateLibzipComponent();
    Listener ev;
};

}  // namespace

TEST_F(ZipComponentTest, ListReportsEveryEntryAfterProcessStarted) {
    ziptest::WriteTwelvePictures(t / "bilder.zip");
    ziptest::ZipBuilder().File("klar.txt", "x").Encrypted("geheim.txt", "y").Write(t / "zwei.zip");
    zip->SetZipFileName(t / "bilder.zip");
    EXPECT_EQ(zip->List(), 13);
    Strings expected{"Started"};
    for (int i = 1; i <= 9; ++i) expected.push_back("Info bild" + std::to_string(i) + ".bmp");
    expected.push_back("Info Industr/");
    for (int i = 1; i <= 3; ++i) expected.push_back("Info Industr/ind" + std::to_string(i) + ".jpg");
    EXPECT_EQ(ev.lines, expected);
    const Info& big = ev.infos[8];   // 900 equal bytes
    EXPECT_EQ(big.size, 900);
    EXPECT_LT(big.compressed, 100);
    EXPECT_GT(big.ratio, 90);
    EXPECT_NE(big.crc, 0);
    EXPECT_FALSE(big.encrypted);
    const double today = 25569.0 + std::time(nullptr) / 86400.0;   // days since 30 Dec 1899
    EXPECT_LT(std::fabs(big.modified - today), 2.0);
    EXPECT_TRUE(Listing(dest).empty());

    ev.infos.clear();
    zip->SetZipFileName(t / "zwei.zip");
    zip->List();
    ASSERT_EQ(ev.infos.size(), 2u);
    EXPECT_FALSE(ev.infos[0].encrypted);
    EXPECT_TRUE(ev.infos[1].encrypted);
}

TEST_F(ZipComponentTest, EachFileIsInPlaceWhenItsStatusComes) {
    ziptest::WriteTwelvePictures(t / "bilder.zip");
    const auto files = ziptest::TwelvePictures();
    size_t n = 0;
    ev.onStatus = [&](const std::string& name) {
        ASSERT_LT(n, files.size());
        EXPECT_EQ(name, files[n].first);
        EXPECT_EQ(ReadBytes(dest + "/" + files[n].first), files[n].second);
        EXPECT_TRUE(Hidden(dest).empty());
        ++n;
    };
    EXPECT_EQ(Extract(t / "bilder.zip"), 12);
    EXPECT_EQ(n, 12u);
    EXPECT_EQ(ev.lines.front(), "Started");
    EXPECT_EQ(ev.lines.size(), 13u);
    EXPECT_EQ(ev.statuses[0].size, 100);
    EXPECT_EQ(ev.statuses[0].filePercent, 100.0);
    EXPECT_TRUE(ev.statuses[0].completed);
    EXPECT_LT(ev.statuses[0].totalPercent, ev.statuses[1].totalPercent);
    EXPECT_EQ(ev.statuses.back().totalPercent, 100.0);
}

// An archive's name may carry empty and "." steps; the status names the file
// as it was written, so a holder can find it under that name.
TEST_F(ZipComponentTest, StatusNamesTheFileAsWrittenWithoutEmptyOrDotSteps) {
    ziptest::ZipBuilder().File(".x/.", "a").File("sub//./b.txt", "b").Write(t / "punkte.zip");
    EXPECT_EQ(Extract(t / "punkte.zip"), 2);
    ASSERT_EQ(ev.statuses.size(), 2u);
    EXPECT_EQ(ev.statuses[0].name, ".x");
    EXPECT_EQ(ev.statuses[1].name, "sub/b.txt");
    EXPECT_EQ(ReadBytes(dest + "/.x"), "a");
    EXPECT_EQ(ReadBytes(dest + "/sub/b.txt"), "b");
}

TEST_F(ZipComponentTest, ArchiveOrDestinationMissingIsReportedAfterStart) {
    ziptest::WriteTwelvePictures(t / "bilder.zip");
    WriteBytes(t / "kein.zip", "this is no zip archive at all");
    struct Case {
        std::string archive, destination;
        bool list;
        Strings lines;
    };
    const Case cases[] = {
        {t / "fehlt.zip", dest, true, {"Started", "Error 1"}},
        {t / "kein.zip", dest, true, {"Started", "Error 1"}},
        {"", dest, true, {"Started", "Error 1"}},
        {t / "fehlt.zip", dest, false, {"Started", "Error 1"}},
        {t / "bilder.zip", t / "fehlt", false, {"Started", "Error 2"}},
        {t / "bilder.zip", "", false, {"Started", "Error 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive + " -> " + c.destination);
        ev.lines.clear();
        zip->SetZipFileName(c.archive);
        zip->SetDestinationFolder(c.destination);
        EXPECT_EQ(c.list ? zip->List() : zip->Extract(), 0);
        EXPECT_EQ(ev.lines, c.lines);
    }
    EXPECT_TRUE(Listing(dest).empty());
}

// The archive itself is never a link: one planted under the archive's name
// (by a user who may write in the folder of an administrator's run) leads to
// a file that user may not read, and is refused like any other non-file,
// listed and unpacked alike.
TEST_F(ZipComponentTest, AnArchiveThatIsALinkIsRefused) {
    fs::create_directory(t / "privat");
    ziptest::WriteTwelvePictures(t / "privat/geheim.zip");
    fs::create_symlink(t / "privat/geheim.zip", t / "bilder.zip");
    zip->SetDestinationFolder(dest);
    for (const bool liste : {true, false}) {
        SCOPED_TRACE(liste ? "list" : "extract");
        ev.lines.clear();
        ev.errorTexts.clear();
        zip->SetZipFileName(t / "bilder.zip");
        EXPECT_EQ(liste ? zip->List() : zip->Extract(), 0);
        EXPECT_EQ(ev.lines, (Strings{"Started", "Error 1"}));
        EXPECT_EQ(ev.errorTexts, Strings{"Archive is a link or not a file: " + (t / "bilder.zip")});
    }
    EXPECT_TRUE(Listing(dest).empty());
}

TEST_F(ZipComponentTest, HostileEntriesAreRefusedOneByOneAndNothingLeavesTheDestination) {
    ziptest::WriteHostile(t / "feind.zip");
    EXPECT_EQ(Extract(t / "feind.zip"), 4);
    EXPECT_EQ(ev.lines, (Strings{"Started", "Status ok.txt", "Error 3", "Error 3", "Error 3", "Error 3",
                                 "Status sub/ok2.txt", "Error 4", "Status link/passwd", "Error 5", "Error 6",
                                 "Status dir/win.txt"}));
    EXPECT_EQ(ev.errorTexts[0], "Name leaves the destination folder: ../x");
    EXPECT_EQ(ev.errorTexts[2], "Name leaves the destination folder: dir/../../x");
    EXPECT_EQ(ev.errorTexts.back(), "Damaged data or wrong checksum: bad.txt");
    // Only the destination and the archive in its parent; nothing at the absolute name.
    EXPECT_EQ(Listing(t.path()), (Strings{"feind.zip", "ziel"}));
    EXPECT_FALSE(fs::exists(ziptest::AbsoluteEntryName()));
    EXPECT_EQ(Listing(dest, true),
              (Strings{"dir", "dir/win.txt", "link", "link/passwd", "ok.txt", "sub", "sub/ok2.txt"}));
    EXPECT_FALSE(fs::is_symlink(dest + "/link"));
    for (const auto& [name, content] : ziptest::HostileSafeFiles()) EXPECT_EQ(ReadBytes(dest + "/" + name), content);
}

TEST_F(ZipComponentTest, LinksAlreadyInTheDestinationAreNotFollowed) {
    fs::create_directory(t / "aussen");
    WriteBytes(t / "aussen/opfer.txt", "unberuehrt");
    fs::create_directory_symlink(t / "aussen", dest + "/sub");
    fs::create_symlink(t / "aussen/opfer.txt", dest + "/oben.txt");
    ziptest::ZipBuilder().File("sub/a.txt", "durch den Link").File("oben.txt", "neu").Write(t / "a.zip");

    EXPECT_EQ(Extract(t / "a.zip"), 0);   // the existing name is kept, the linked folder refused
    EXPECT_EQ(ev.lines, (Strings{"Started", "Error 4"}));
    EXPECT_TRUE(fs::is_symlink(dest + "/oben.txt"));

    ev.lines.clear();
    EXPECT_EQ(Extract(t / "a.zip", true), 1);
    EXPECT_EQ(ev.lines, (Strings{"Started", "Error 4", "Status oben.txt"}));
    EXPECT_FALSE(fs::is_symlink(dest + "/oben.txt"));   // the link itself was replaced
    EXPECT_EQ(ReadBytes(dest + "/oben.txt"), "neu");
    EXPECT_EQ(Listing(t / "aussen"), Strings{"opfer.txt"});
    EXPECT_EQ(ReadBytes(t / "aussen/opfer.txt"), "unberuehrt");
}

TEST_F(ZipComponentTest, NamesInTheDosCodePageOrUtf8) {
    ziptest::ZipBuilder()
        .RawName("\xD4t\x82.txt", "dos")         // "Été.txt" in code page 850
        .File("B\xC3\xA4ume.bmp", "utf8")        // "Bäume.bmp"
        .Write(t / "namen.zip");
    zip->SetZipFileName(t / "namen.zip");
    zip->List();
    EXPECT_EQ(ev.lines, (Strings{"Started", "Info \xC3\x88t\xC3\xA9.txt", "Info B\xC3\xA4ume.bmp"}));
    EXPECT_EQ(Extract(t / "namen.zip"), 2);
    EXPECT_EQ(Listing(dest), (Strings{"B\xC3\xA4ume.bmp", "\xC3\x88t\xC3\xA9.txt"}));
}

TEST_F(ZipComponentTest, MaskSelectsBaseNamesRegardlessOfCase) {
    ziptest::WriteTwelvePictures(t / "bilder.zip");
    const std::pair<std::string, size_t> cases[] = {
        {"*", 12}, {"", 12}, {"*.*", 12}, {"*.BMP", 9}, {"IND?.jpg", 3}, {"bild1.bmp|IND2.JPG", 2},
        {"Industr*", 0}, {"bild1", 0},
    };
    for (const auto& [mask, files] : cases) {
        SCOPED_TRACE(mask);
        ev.statuses.clear();
        Extract(t / "bilder.zip", true, mask);
        EXPECT_EQ(ev.statuses.size(), files);
    }
}

TEST_F(ZipComponentTest, ExistingFilesAreKeptOrReplacedUnlessReadOnly) {
    ziptest::ZipBuilder().File("a.txt", "neu a").File("b.txt", "neu b").Write(t / "ab.zip");
    WriteBytes(dest + "/A.TXT", "alt a");
    EXPECT_EQ(Extract(t / "ab.zip"), 1);
    EXPECT_EQ(ev.lines, (Strings{"Started", "Status b.txt"}));
    EXPECT_EQ(ReadBytes(dest + "/A.TXT"), "alt a");

    ev.lines.clear();
    ::chmod((dest + "/A.TXT").c_str(), 0444);
    EXPECT_EQ(Extract(t / "ab.zip", true), 1);
    EXPECT_EQ(ev.lines, (Strings{"Started", "Error 7", "Status b.txt"}));
    EXPECT_EQ(ReadBytes(dest + "/A.TXT"), "alt a");

    ev.lines.clear();
    ::chmod((dest + "/A.TXT").c_str(), 0644);
    EXPECT_EQ(Extract(t / "ab.zip", true), 2);
    EXPECT_EQ(ReadBytes(dest + "/A.TXT"), "neu a");
    EXPECT_EQ(Listing(dest), (Strings{"A.TXT", "b.txt"}));
}

// An entry is written only as long as it declares itself: data that runs past
// the declared size, or ends before it, is damaged, and no file is left.
TEST_F(ZipComponentTest, AnEntryLongerOrShorterThanItDeclaresIsDamaged) {
    ziptest::ZipBuilder()
        .WrongSize("lang.bmp", std::string(10000, 'x'), 100)
        .File("gut.bmp", "gut")
        .WrongSize("kurz.bmp", std::string(100, 'y'), 10000)
        .Write(t / "groessen.zip");
    EXPECT_EQ(Extract(t / "groessen.zip"), 1);
    EXPECT_EQ(ev.lines, (Strings{"Started", "Error 6", "Status gut.bmp", "Error 6"}));
    EXPECT_EQ(ev.errorTexts,
              (Strings{"Damaged data or wrong checksum: lang.bmp", "Damaged data or wrong checksum: kurz.bmp"}));
    EXPECT_EQ(Listing(dest, true), Strings{"gut.bmp"});
    // The list run reports what the entries declare.
    zip->List();
    ASSERT_EQ(ev.infos.size(), 3u);
    EXPECT_EQ(ev.infos[0].size, 100);
    EXPECT_EQ(ev.infos[2].size, 10000);
}

// A pipe given as the archive (by a caller of the library) is refused at once:
// the run never waits for a writer.
TEST_F(ZipComponentTest, APipeAsArchiveIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((t / "rohr.zip").c_str(), 0600), 0);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::alarm(10);   // a run that hangs ends the child with SIGALRM
        const bool entpackt = Extract(t / "rohr.zip") == 0 && ev.lines == Strings{"Started", "Error 1"};
        ev.lines.clear();
        zip->SetZipFileName(t / "rohr.zip");
        const bool gelistet = zip->List() == 0 && ev.lines == Strings{"Started", "Error 1"};
        ::_exit(entpackt && gelistet ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    EXPECT_TRUE(WIFEXITED(status)) << "the run on a pipe did not return";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_TRUE(Listing(dest).empty());
}

namespace {
// A name of `folders` folders "a" and the file "f.txt" below them.
std::string Tief(const std::string& oben, size_t folders, const std::string& datei = "f.txt") {
    std::string name = oben;
    for (size_t i = 1; i < folders; ++i) name += "/a";
    return name + "/" + datei;
}
}  // namespace

// A name deeper than the component goes (64 folders) fails cleanly: an error,
// and nothing made for it; one at the limit is unpacked.
TEST_F(ZipComponentTest, ANameDeeperThanTheLimitFailsCleanly) {
    ziptest::ZipBuilder()
        .File(Tief("grenze", 64), "tief genug")
        .File(Tief("zu", 65), "zu tief")
        .Folder(Tief("ordner", 65, ""))
        .File(Tief("sehr", 1000), "viel zu tief")
        .File("oben.txt", "oben")
        .Write(t / "tief.zip");
    EXPECT_EQ(Extract(t / "tief.zip"), 2);
    EXPECT_EQ(ev.lines, (Strings{"Started", "Status " + Tief("grenze", 64), "Error 8", "Error 8", "Error 8",
                                 "Status oben.txt"}));
    EXPECT_EQ(ev.errorTexts, (Strings{"Name has too many folders: " + Tief("zu", 65),
                                      "Name has too many folders: " + Tief("ordner", 65, ""),
                                      "Name has too many folders: " + Tief("sehr", 1000)}));
    EXPECT_EQ(Listing(dest), (Strings{"grenze", "oben.txt"}));
    EXPECT_EQ(ReadBytes(dest + "/" + Tief("grenze", 64)), "tief genug");
}

// Each folder is resolved once per run: the file layer is asked for the
// archive and the destination, whatever the number of entries and folders.
TEST_F(ZipComponentTest, FoldersAreResolvedOncePerRunWhateverTheEntries) {
    fs::create_directories(dest + "/BILDER");
    WriteBytes(dest + "/BILDER/alt.jpg", "alt");
    ziptest::ZipBuilder z;
    Strings erwartet{"BILDER", "BILDER/alt.jpg", "BILDER/Neu", "BILDER/Neu/TIEF"};
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i) + ".jpg";
        const std::string ordner = i % 3 == 0 ? "bilder/" : i % 3 == 1 ? "Bilder/Neu/" : "BILDER/neu/TIEF/";
        z.File(ordner + n, n);
        erwartet.push_back((i % 3 == 0 ? "BILDER/" : i % 3 == 1 ? "BILDER/Neu/" : "BILDER/Neu/TIEF/") + n);
    }
    z.Folder("bilder/neu/").File("bilder/ALT.JPG", "neu").Write(t / "viele.zip");
    std::sort(erwartet.begin(), erwartet.end());
    testutil::RecordingFiles rec;
    plat::SetFiles(&rec);
    const int32_t geschrieben = Extract(t / "viele.zip");
    plat::SetFiles(nullptr);
    EXPECT_EQ(geschrieben, 300);
    EXPECT_EQ(rec.Calls(), (Strings{"OpenRead " + t / "viele.zip", "Resolve " + t / "viele.zip",
                                    "OpenFolder " + dest + "\\", "Resolve " + dest + "\\"}));
    // One folder for every spelling of a name, made as the first entry spells
    // it; the existing file is kept.
    EXPECT_EQ(Listing(dest, true), erwartet);
    EXPECT_EQ(ReadBytes(dest + "/BILDER/alt.jpg"), "alt");
    EXPECT_EQ(ReadBytes(dest + "/BILDER/Neu/TIEF/299.jpg"), "299.jpg");
}

// A stop request inside a large archive ends the run at the next file: the
// component hands it over between files, never inside one.
TEST_F(ZipComponentTest, AStopInsideALargeArchiveEndsTheRunAtTheNextFile) {
    ziptest::ZipBuilder z;
    for (int i = 0; i < 3000; ++i) z.File("b/" + std::to_string(i) + ".jpg", std::string(50, char('a' + i % 26)));
    z.Write(t / "gross.zip");
    struct Stopper : Listener {
        void FileStatus(const std::string& name, int32_t size, int32_t compressed, double filePercent,
                        double totalPercent, bool completed, bool& abort) override {
            Listener::FileStatus(name, size, compressed, filePercent, totalPercent, completed, abort);
            if (statuses.size() == 1234) abort = true;
        }
    } stopper;
    zip->Connect(&stopper);
    EXPECT_EQ(Extract(t / "gross.zip"), 1234);
    EXPECT_EQ(stopper.statuses.size(), 1234u);
    EXPECT_EQ(stopper.statuses.back().name, "b/1233.jpg");
    EXPECT_EQ(Listing(dest + "/b").size(), 1234u);
    EXPECT_TRUE(Hidden(dest).empty());
}
