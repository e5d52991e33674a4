/*
 * Writes the sample folder in two halves. Write makes the root absolute and refuses to run when
 * suite or exchange already exists. Suite then builds a Lodrin installation with a four-chapter
 * delivery, a copy of the program and its deployment settings. ExchangeFiles writes the SIA 451
 * files and their VZK catalogues. Failures surface as std::runtime_error or as the exceptions of
 * std::filesystem.
 */
#include "support/samples.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/delivery.h"
#include "support/lodrin_installation.h"
#include "support/sia451_samples.h"
#include "support/vzk_samples.h"

namespace samples {

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    // The stream state is checked after the write, so a file that cannot be opened and a write
    // that fails end in the same exception.
    if (!f) throw std::runtime_error("cannot write " + path);
}

Written Suite(const std::string& root, const std::string& lodrin4) {
    delivery::Builder d(kYear);
    d.Chapter("N", 241, 2011).Languages({1, 2, 3}).Title(1, "Baustelleneinrichtung");
    d.Chapter("N", 311, 2011).Title(1, "Betonarbeiten");
    d.Chapter("L", 102, 2011).Languages({1, 2}).Title(1, "Lieferanten").Extras('D', {"plan.pdf", "liesmich.txt"});
    d.Chapter("N", 500, 2011).NotInCab().Title(1, "Fenster aus Holz");
    lodrinfix::Installation inst(root);
    inst.WithCatalogueDelivery(d).Reorg({false});
    inst.Write();
    // The deployment settings are read beside the program file.
    const std::string bin = root + "/bin";
    fs::create_directories(bin);
    Written w;
    w.lodrin4 = bin + "/Lodrin4";
    // copy_file with default options throws when the target exists; the check in Write makes sure
    // the suite folder is new.
    fs::copy_file(lodrin4, w.lodrin4);
    // fs::permissions replaces the bits by default, so the copy ends with read, write and execute
    // for the owner and nothing for group or others.
    fs::permissions(w.lodrin4, fs::perms::owner_all);
    inst.WriteDeployment(bin);
    w.commandLine = inst.CommandLine(kYear, kLanguage);
    w.errorFile = inst.ErrorFile();
    return w;
}

void ExchangeFiles(const std::string& dir) {
    fs::create_directories(dir + "/catalogue");
    const std::vector<std::string> clean = sia451::SampleRecords(20);
    WriteFile(dir + "/clean.01s", sia451::JoinRecords(clean));
    WriteFile(dir + "/findings.01s", sia451::JoinRecords(sia451::SampleRecordsWithFindings(20)));
    vzk::WriteFolder(dir + "/catalogue", vzk::CatalogueFor(clean));
    if (!vzk::Write(vzk::SampleWithFindings(), dir + "/comparison.01s", dir + "/comparison-catalogue",
                       dir + "/comparison-catalogue.dat"))
        throw std::runtime_error("cannot write the comparison sample into " + dir);
}

}  // namespace

Written Write(const std::string& folder, const std::string& lodrin4) {
    // The root is absolute and normalised, so the command line and the paths in Written carry no
    // "." or ".." segments, whatever the working folder is.
    const std::string root = fs::absolute(folder).lexically_normal().string();
    // Both folders are checked before anything is created, so a refused run leaves the folder as
    // it was.
    for (const char* part : {"/suite", "/exchange"})
        if (fs::exists(root + part)) throw std::runtime_error(root + part + " exists already");
    fs::create_directories(root + "/suite");
    Written w = Suite(root + "/suite", lodrin4);
    ExchangeFiles(root + "/exchange");
    return w;
}

}  // namespace samples
