// A catalogue delivery made by code from a short description: the language
// folder with its CAB archive of chapter databases and year databases, the
// extra-file folders, and the picture archives that lie in the year directory
// of the catalogue directory.
//
//   delivery::Builder d(2012);                                   // version year
//   d.Chapter("N", 241, 2011).Languages({1, 2, 3});
//   d.Chapter("L", 102, 2011).Languages({1, 2}).Extras('D', {"plan.pdf", "liesmich.txt"});
//   d.Chapter("N", 500, 2011).NotInCab();                        // listed, missing from the archive
//   delivery::Written w = d.Write(instDir, catDir);
//
// What Write makes, by default:
//   instDir/Kap_dfi/Katalog.cab     made by gcab: every chapter file (Art, VKapitel,
//                                    two-digit issue and version year, ".ka1"), then
//                                    "zovo_12.mdb" and "Vizer12.mdb"
//   instDir/Kap_dfi/L102/D/...      the extra files of a chapter, one folder per language letter
//   catDir/ka_12/ZOVOBld/ZOVOBld.zip                 12 pictures
//   catDir/ka_12/ZOVOBld/Industr/ZOVOBldIndustr.zip  12 pictures
//
// A chapter file is a database with the table "Info" (column "Sprache", one row
// per language set) and a table "Positionen" whose rows give it its size.
// The delivered lists are not made here: Rows() gives their chapter rows.
//
// Damaged and hostile variants:
//   d.CabSet("Katalog2.cab")          the archive in two parts (our own writer, stored
//                                      data), the second part named so by the first
//   d.Member("..\\x.ka1", "data")     one more member, name stored as given (ISO-8859-1
//   d.Member("\xC4x.ka1", "d", 0x20)  unless the attribute has 0x80); any such member
//                                      also makes the archive with our own writer
//   d.DamagedCab()                    data in the middle of the archive flipped
//   d.StoredInCab()                   the archive's data not compressed
//   d.NoCab()                         no archive in the language folder
//   d.PictureEntry("../x.jpg")        one more entry in the first picture archive
//   d.YearDirName("KA_12")            the spelling of the existing year directory
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace delivery {

class Builder;

class ChapterEntry {
public:
    ChapterEntry(Builder& owner, std::string art, int32_t kapitel, int16_t ausgabejahr)
        : owner_(&owner), art(std::move(art)), kapitel(kapitel), ausgabejahr(ausgabejahr) {}

    // The language sets in the chapter's "Info" table, in row order (default {1}).
    ChapterEntry& Languages(std::vector<int16_t> sprachen);
    // The chapter list's title in one language (default "Kapitel <Art><VKapitel> <lang>").
    ChapterEntry& Title(int16_t sprache, std::string text);
    // Files of the extra-file folder of a language letter ("D", "F", "I"); each
    // holds a line naming itself.
    ChapterEntry& Extras(char letter, std::vector<std::string> names);
    // Listed but missing from the archive.
    ChapterEntry& NotInCab();
    // A chapter file without its "Info" table.
    ChapterEntry& WithoutInfo();
    // Another chapter of the same delivery.
    ChapterEntry& Chapter(const std::string& art, int32_t kapitel, int16_t ausgabejahr);

    std::string FileName(int16_t versionsjahr) const;  // "N2411112.ka1"

    Builder* owner_;
    std::string art;
    int32_t kapitel;
    int16_t ausgabejahr;
    std::vector<int16_t> sprachen{1};
    std::map<int16_t, std::string> titles;
    std::map<char, std::vector<std::string>> extras;
    bool inCab = true;
    bool withInfo = true;
};

// One row of the chapter list (tblGesamtKapLst) for a chapter and language.
struct ListRow {
    std::string art;
    int32_t kapitel;
    int16_t sprache;
    int16_t versionsjahr;
    int16_t ausgabejahr;
    std::string kapText;
};

struct Written {
    std::string languageFolder;          // instDir/Kap_dfi
    std::string cabName;                 // the first part's file name
    std::vector<std::string> cabPaths;   // every part
    std::string yearDir;                 // catDir/<year directory>
    std::vector<std::string> members;    // the archive's member names, in its order
};

class Builder {
public:
    explicit Builder(int16_t versionsjahr) : versionsjahr_(versionsjahr) {}

    ChapterEntry& Chapter(const std::string& art, int32_t kapitel, int16_t ausgabejahr);
    // n chapters "N" 1..n of the year before, for the benchmark.
    Builder& ManyChapters(int n);

    Builder& CabName(std::string name);
    Builder& CabSet(std::string secondName);
    Builder& Member(std::string storedName, std::string data, uint16_t attribs = 0x20);
    Builder& DamagedCab();
    Builder& NoCab();
    // The order of the chapters in the archive: as described, or reversed.
    Builder& ReversedInCab();
    // The year databases at the archive's start, before the chapters, as
    // deliveries made on Windows hold them (by default they come last).
    Builder& YearDatabasesFirstInCab();
    // The archive's data stored as it is, not compressed (gcab without -z).
    Builder& StoredInCab();
    Builder& WithoutZovo();
    Builder& WithoutVizer();
    // Entries of the two picture archives (0: that archive is not made).
    Builder& Pictures(int first, int second);
    Builder& PictureEntry(std::string name);
    Builder& YearDirName(std::string name);
    // Rough size of each chapter file in bytes (default: a few pages).
    Builder& ChapterBytes(size_t bytes);
    // The chapters' rows carry random bytes (a column "Ballast") in place of
    // catalogue text: chapter files that do not compress.
    Builder& RandomBallast();
    // The password of every database made (default none).
    Builder& DbPassword(std::string password);

    int16_t Versionsjahr() const { return versionsjahr_; }
    std::string YearDigits() const;                // "12"
    const std::deque<ChapterEntry>& Chapters() const { return chapters_; }
    std::vector<ListRow> Rows() const;

    // Makes the delivery; instDir and catDir must exist. Throws on failure.
    Written Write(const std::string& instDir, const std::string& catDir) const;

private:
    int16_t versionsjahr_;
    std::deque<ChapterEntry> chapters_;
    std::string cabName_ = "Katalog.cab";
    std::string secondPart_;
    struct Extra {
        std::string name, data;
        uint16_t attribs;
    };
    std::vector<Extra> members_;
    bool damaged_ = false, noCab_ = false, reversed_ = false, yearFirst_ = false, stored_ = false;
    bool zovo_ = true, vizer_ = true;
    int pictures_ = 12, industrPictures_ = 12;
    std::vector<std::string> pictureEntries_;
    std::string yearDirName_;
    size_t chapterBytes_ = 0;
    bool randomBallast_ = false;
    std::string password_;
};

}  // namespace delivery
