/*
 * Builds a test delivery on disk: chapter databases and year databases packed into one CAB archive
 * or a two-part set in the language folder, extra files in chapter subfolders, and picture ZIP
 * archives under the year folder. Builder and ChapterEntry gather settings through chained calls,
 * and ChapterEntry::Chapter returns to the owning Builder so one chain can describe several
 * chapters. Write stages each database in a temporary folder and reads it back into the member
 * list. It then chooses an archive writer by the options and removes the stage before it writes
 * extras and pictures.
 */
#include "support/delivery.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "support/cabfixture.h"
#include "support/dbfixture.h"
#include "support/zip_builder.h"

namespace delivery {

namespace {

namespace fs = std::filesystem;

// Keeps the last two digits, also for negative years: 2024 gives "24", 2005 gives "05", -1 gives
// "99".
std::string TwoDigits(int year) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", ((year % 100) + 100) % 100);
    return buf;
}

// Text that compresses like catalogue text, different for every seed.
std::string Text(size_t size, const std::string& seed) {
    std::string s;
    // Each seed byte is mixed into x, so different seeds start the generator at different states;
    // the same seed and size always give the same text.
    unsigned x = 2166136261u;
    for (char c : seed) x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
    while (s.size() < size) {
        x = x * 1103515245u + 12345u;
        // The repeated words make the text compress well, and the number from the high bits of x
        // keeps the pieces from being identical; resize then cuts the last piece to exactly size
        // bytes.
        s += seed + " Pos. " + std::to_string(s.size()) + " Menge " + std::to_string(x >> 18) + " m2; ";
    }
    s.resize(size);
    return s;
}

// Bytes that do not compress, different for every seed.
std::string RandomBytes(size_t size, const std::string& seed) {
    // The same seed mixing in 64 bits, then three shift-xor steps for each byte, of which bits 24
    // to 31 are kept.
    uint64_t x = 14695981039346656037ull;
    for (char c : seed) x = (x ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    std::string s(size, '\0');
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

void WriteDb(const dbfix::DbBuilder& b, const std::string& path, const std::string& password) {
    // The copy takes the password, so the caller's builder is left unchanged; an empty password
    // keeps whatever the builder had.
    dbfix::DbBuilder copy = b;
    if (!password.empty()) copy.Password(password);
    copy.Write(path);
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    ziptest::ZipBuilder z;
    for (const auto& [name, data] : entries) z.File(name, data);
    z.Write(path);
}

std::vector<std::pair<std::string, std::string>> PictureEntries(int count, const std::string& prefix) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 1; i <= count; ++i) {
        char name[32];
        // Names run Bild001.jpg, Bild002.jpg and so on. Each body is text 97 bytes longer per
        // picture between fixed leading and trailing bytes, so picture 1 holds 4 + 3097 + 2 = 3103
        // bytes.
        std::snprintf(name, sizeof name, "%s%03d.jpg", prefix.c_str(), i);
        out.push_back({name, "\xFF\xD8\xFF\xE0" + Text(3000 + 97 * i, name) + "\xFF\xD9"});
    }
    return out;
}

}  // namespace

ChapterEntry& ChapterEntry::Languages(std::vector<int16_t> s) {
    sprachen = std::move(s);
    return *this;
}

ChapterEntry& ChapterEntry::Title(int16_t sprache, std::string text) {
    // A title for a language missing from sprachen still gives a list row of its own (see Rows).
    titles[sprache] = std::move(text);
    return *this;
}

ChapterEntry& ChapterEntry::Extras(char letter, std::vector<std::string> names) {
    // Repeated calls for the same letter add names rather than replacing them.
    auto& v = extras[letter];
    v.insert(v.end(), names.begin(), names.end());
    return *this;
}

ChapterEntry& ChapterEntry::NotInCab() {
    inCab = false;
    return *this;
}

ChapterEntry& ChapterEntry::WithoutInfo() {
    withInfo = false;
    return *this;
}

ChapterEntry& ChapterEntry::Chapter(const std::string& a, int32_t k, int16_t j) { return owner_->Chapter(a, k, j); }

std::string ChapterEntry::FileName(int16_t versionsjahr) const {
    // Chapter N24 issued 2023 in version year 2024 gives N242324.ka1.
    return art + std::to_string(kapitel) + TwoDigits(ausgabejahr) + TwoDigits(versionsjahr) + ".ka1";
}

ChapterEntry& Builder::Chapter(const std::string& art, int32_t kapitel, int16_t ausgabejahr) {
    chapters_.emplace_back(*this, art, kapitel, ausgabejahr);
    return chapters_.back();
}

Builder& Builder::ManyChapters(int n) {
    // Chapters N1 to Nn, each issued one year before the version year.
    for (int i = 1; i <= n; ++i) Chapter("N", i, static_cast<int16_t>(versionsjahr_ - 1));
    return *this;
}

Builder& Builder::CabName(std::string name) {
    cabName_ = std::move(name);
    return *this;
}

Builder& Builder::CabSet(std::string secondName) {
    secondPart_ = std::move(secondName);
    return *this;
}

// Raw members go after the databases and make Write use the own CAB writer instead of gcab.
Builder& Builder::Member(std::string storedName, std::string data, uint16_t attribs) {
    members_.push_back({std::move(storedName), std::move(data), attribs});
    return *this;
}

Builder& Builder::DamagedCab() {
    damaged_ = true;
    return *this;
}

Builder& Builder::NoCab() {
    noCab_ = true;
    return *this;
}

Builder& Builder::YearDatabasesFirstInCab() {
    yearFirst_ = true;
    return *this;
}

Builder& Builder::StoredInCab() {
    stored_ = true;
    return *this;
}

Builder& Builder::ReversedInCab() {
    reversed_ = true;
    return *this;
}

Builder& Builder::WithoutZovo() {
    zovo_ = false;
    return *this;
}

Builder& Builder::WithoutVizer() {
    vizer_ = false;
    return *this;
}

Builder& Builder::Pictures(int first, int second) {
    pictures_ = first;
    industrPictures_ = second;
    return *this;
}

Builder& Builder::PictureEntry(std::string name) {
    pictureEntries_.push_back(std::move(name));
    return *this;
}

Builder& Builder::YearDirName(std::string name) {
    yearDirName_ = std::move(name);
    return *this;
}

Builder& Builder::ChapterBytes(size_t bytes) {
    chapterBytes_ = bytes;
    return *this;
}

Builder& Builder::RandomBallast() {
    randomBallast_ = true;
    return *this;
}

Builder& Builder::DbPassword(std::string password) {
    password_ = std::move(password);
    return *this;
}

std::string Builder::YearDigits() const { return TwoDigits(versionsjahr_); }

// One row for each language in sprachen, titled from titles or by default ("Kapitel N24 1"), then
// one for each title whose language is not in sprachen: sprachen {1, 2} with titles {3: "x"} gives
// three rows.
std::vector<ListRow> Builder::Rows() const {
    std::vector<ListRow> rows;
    for (const auto& c : chapters_) {
        for (int16_t s : c.sprachen) {
            auto t = c.titles.find(s);
            std::string title = t != c.titles.end() ? t->second
                                                    : "Kapitel " + c.art + std::to_string(c.kapitel) + " " +
                                                          std::to_string(s);
            rows.push_back({c.art, c.kapitel, s, versionsjahr_, c.ausgabejahr, title});
        }
        for (const auto& [s, title] : c.titles)
            if (std::find(c.sprachen.begin(), c.sprachen.end(), s) == c.sprachen.end())
                rows.push_back({c.art, c.kapitel, s, versionsjahr_, c.ausgabejahr, title});
    }
    return rows;
}

Written Builder::Write(const std::string& instDir, const std::string& catDir) const {
    Written w;
    const std::string yy = YearDigits();
    w.languageFolder = instDir + "/Kap_dfi";
    // "ka_24" for version year 2024 unless YearDirName gave another name.
    w.yearDir = catDir + "/" + (yearDirName_.empty() ? "ka_" + yy : yearDirName_);
    fs::create_directories(w.languageFolder);
    fs::create_directories(w.yearDir);

    // The archive's content, staged beside the language folder.
    const std::string stage = instDir + "/.cabinhalt";
    fs::create_directories(stage);
    std::vector<cabfix::Member> content;
    // The member holds the staged file's bytes, and w.members gets its name in the same order as
    // content.
    auto add = [&](const std::string& name) {
        content.push_back({name, dbfix::ReadFile(stage + "/" + name)});
        w.members.push_back(name);
    };
    std::vector<const ChapterEntry*> order;
    for (const auto& c : chapters_)
        if (c.inCab) order.push_back(&c);
    // Chapters marked NotInCab get no database at all, though their extras are still written
    // below.
    if (reversed_) std::reverse(order.begin(), order.end());
    for (const ChapterEntry* c : order) {
        const std::string name = c->FileName(versionsjahr_);
        dbfix::DbBuilder b;
        if (c->withInfo) {
            auto& info = b.Table("Info").Col("Sprache", "SHORT").Col("Art", "TEXT(10)").Col("Kapitel", "LONG");
            for (int16_t s : c->sprachen) info.Row({s, c->art, c->kapitel});
        }
        auto& pos = b.Table("Positionen").Col("Nr", "LONG").Col("Text", "MEMO");
        if (randomBallast_) pos.Col("Ballast", "LONGBINARY");
        const size_t rowBytes = 2000;
        // Rows of about 2000 bytes, at least one: ChapterBytes(10000) gives five rows. With no
        // size set, the single row holds 40 bytes of text, and with RandomBallast also 40 random
        // bytes instead of 1900.
        const size_t rows = std::max<size_t>(1, chapterBytes_ / rowBytes);
        for (size_t r = 0; r < rows; ++r) {
            const std::string seed = name + std::to_string(r);
            // Two rows to a page, as two rows of text take one.
            if (randomBallast_)
                pos.Row({static_cast<int32_t>(r * 10), Text(40, seed),
                         RandomBytes(chapterBytes_ ? rowBytes - 100 : 40, seed)});
            else
                pos.Row({static_cast<int32_t>(r * 10), Text(chapterBytes_ ? rowBytes : 40, seed)});
        }
        WriteDb(b, stage + "/" + name, password_);
        add(name);
    }
    if (zovo_) {
        const std::string name = "zovo_" + yy + ".mdb";
        dbfix::DbBuilder b;
        b.Table("tblZovo").Col("Nr", "LONG").Col("Text", "TEXT(255)").Row({int32_t(1), "ZOVO " + yy});
        WriteDb(b, stage + "/" + name, password_);
        add(name);
    }
    if (vizer_) {
        const std::string name = "Vizer" + yy + ".mdb";
        dbfix::DbBuilder b;
        b.Table("tblVizer").Col("Nr", "LONG").Col("Text", "TEXT(255)").Row({int32_t(1), "Vizer " + yy});
        WriteDb(b, stage + "/" + name, password_);
        add(name);
    }
    // The year databases are the last one or two entries added; rotating both lists by the same
    // count keeps them aligned: [A, B, zovo, Vizer] becomes [zovo, Vizer, A, B].
    if (yearFirst_) {
        const size_t years = (zovo_ ? 1 : 0) + (vizer_ ? 1 : 0);
        std::rotate(content.begin(), content.end() - static_cast<long>(years), content.end());
        std::rotate(w.members.begin(), w.members.end() - static_cast<long>(years), w.members.end());
    }
    // Added after the rotation, so raw members always stay last.
    for (const auto& m : members_) {
        content.push_back({m.name, m.data, m.attribs});
        w.members.push_back(m.name);
    }

    if (!noCab_) {
        w.cabName = cabName_;
        w.cabPaths.push_back(w.languageFolder + "/" + cabName_);
        // A set is split between the two parts. Raw members need the own writer for names and
        // attribute bytes. Otherwise gcab packs the staged files, and only on that path does
        // StoredInCab take effect.
        if (!secondPart_.empty()) {
            w.cabPaths.push_back(w.languageFolder + "/" + secondPart_);
            cabfix::WriteCabSet(w.cabPaths, {cabName_, secondPart_}, content);
        } else if (!members_.empty()) {
            cabfix::WriteCab(w.cabPaths[0], content);
        } else {
            std::vector<std::string> names;
            for (const auto& m : content) names.push_back(m.name);
            cabfix::Gcab(w.cabPaths[0], stage, names, stored_ ? cabfix::Packing::Stored : cabfix::Packing::MsZip);
        }
        // Only the first part is damaged.
        if (damaged_) cabfix::DamageData(w.cabPaths[0]);
    }
    // Removed only now, because gcab reads its files from the stage.
    fs::remove_all(stage);

    for (const auto& c : chapters_) {
        for (const auto& [letter, names] : c.extras) {
            // Extras go to <language folder>/<art><kapitel>/<letter>/, each holding a short text
            // naming the file.
            const std::string folder = w.languageFolder + "/" + c.art + std::to_string(c.kapitel) + "/" + letter;
            fs::create_directories(folder);
            for (const auto& n : names) dbfix::WriteFile(folder + "/" + n, "Zusatzdatei " + n + "\r\n");
        }
    }

    if (pictures_ > 0) {
        fs::create_directories(w.yearDir + "/ZOVOBld");
        auto entries = PictureEntries(pictures_, "Bild");
        // Extra picture entry names are added only when the main picture archive is made.
        for (const auto& e : pictureEntries_) entries.push_back({e, "hostile entry"});
        WriteZip(w.yearDir + "/ZOVOBld/ZOVOBld.zip", entries);
    }
    if (industrPictures_ > 0) {
        fs::create_directories(w.yearDir + "/ZOVOBld/Industr");
        WriteZip(w.yearDir + "/ZOVOBld/Industr/ZOVOBldIndustr.zip", PictureEntries(industrPictures_, "Industr"));
    }
    return w;
}

}  // namespace delivery
