// Seed inputs of the CAB extraction: a real archive made by gcab (MS-ZIP, names
// marked UTF-8 where they are not ASCII), archives of our own writer with names
// in ISO-8859-1, hostile names and odd attributes, or the members in several
// MS-ZIP folders, the first part of a cabinet set, and a damaged archive.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "harness.h"
#include "support/cabfixture.h"

namespace {

std::string Lies(const std::string& pfad) {
    std::ifstream f(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void Schreibe(const std::string& pfad, const std::string& bytes) {
    std::ofstream f(pfad, std::ios::binary);
    f << bytes;
}

}  // namespace

std::vector<fuzz::Seed> fuzz::Seeds() {
    const std::string ordner = fuzz::PrivateFolder() + "/seeds";
    std::filesystem::create_directories(ordner + "/inhalt");
    std::vector<Seed> out;

    Schreibe(ordner + "/inhalt/N2411112.ka1", std::string(3000, 'N') + "Kapitel 241");
    Schreibe(ordner + "/inhalt/zovo_12.mdb", "ZOVO 12");
    Schreibe(ordner + "/inhalt/Vizer12.mdb", std::string(40000, 'v'));
    Schreibe(ordner + "/inhalt/\xC3\x84nderung.ka1", "umlaut");
    cabfix::Gcab(ordner + "/gcab.cab", ordner + "/inhalt",
                 {"N2411112.ka1", "zovo_12.mdb", "Vizer12.mdb", "\xC3\x84nderung.ka1"});
    out.push_back({"gcab.cab", Lies(ordner + "/gcab.cab")});

    const std::vector<cabfix::Member> roh{
        {"N2411112.ka1", "Kapitel", 0x21},
        {"\xC4nderung.ka1", "ISO-8859-1", 0x20},
        {"..\\x.ka1", "hinauf", 0x20},
        {"../x.ka1", "hinauf", 0x20},
        {"a", "", 0x80},
        {"VIZER12.MDB", std::string(5000, 'V'), 0x01},
    };
    cabfix::WriteCab(ordner + "/roh.cab", roh);
    out.push_back({"roh.cab", Lies(ordner + "/roh.cab")});

    cabfix::WriteFolders(ordner + "/ordner.cab", {{{"Vizer12.mdb", std::string(40000, 'v')}, {"a", "1"}},
                                                  {{"N2411112.ka1", std::string(3000, 'N')}},
                                                  {{"zovo_12.mdb", "ZOVO 12"}, {"n2411112.KA1", "zweiter"}}});
    out.push_back({"ordner.cab", Lies(ordner + "/ordner.cab")});

    cabfix::WriteCabSet({ordner + "/teil1.cab", ordner + "/teil2.cab"}, {"Katalog.cab", "TEIL2.CAB"},
                        {{"N2411112.ka1", std::string(2000, 'a')}, {"zovo_12.mdb", std::string(2000, 'b')}});
    out.push_back({"teil1.cab", Lies(ordner + "/teil1.cab")});

    std::filesystem::copy_file(ordner + "/gcab.cab", ordner + "/kaputt.cab");
    cabfix::DamageData(ordner + "/kaputt.cab");
    out.push_back({"kaputt.cab", Lies(ordner + "/kaputt.cab")});
    std::filesystem::remove_all(ordner);
    return out;
}
