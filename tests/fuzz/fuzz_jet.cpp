// Fuzzes the conversion of databases from Windows with arbitrary files, the
// way the programs run it: each input, as a Jet file, converted through the
// bounded reader (a program of its own under limits), and, as the reader's
// stream, read by the conversion. Whatever the bytes, the conversion ends in
// a converted database with the original kept beside it, or in a refusal
// that leaves the file as it was and nothing beside it; it never crashes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "components/dbconv/ReaderStream.h"
#include "components/dbconv/Wandlung.h"
#include "harness.h"
#include "platform/db/dao.h"
#include "platform/rterror.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// A reader in a loop is stopped within the seconds libFuzzer gives an input.
dbconv::ReaderLimits Grenzen() {
    dbconv::ReaderLimits l = dbconv::LimitsFor(0);
    l.cpuSeconds = 2;
    l.waitSeconds = 6;
    return l;
}

void AlsDatei(const uint8_t* data, size_t size) {
    const std::string ordner = fuzz::PrivateFolder() + "/jet";
    fs::remove_all(ordner);
    fs::create_directories(ordner);
    const std::string eingabe(reinterpret_cast<const char*>(data), size);
    const std::string pfad = ordner + "/x.mdb";
    testutil::WriteBytes(pfad, eingabe);
    db::Engine().Reset();
    const dbconv::Ergebnis e = dbconv::WandleDatenbank(pfad, "fuzz", [](const std::string& p) {
        dbconv::ReaderSetup s;
        s.limits = Grenzen();
        // A fault the sanitizers find in the reader is a finding of this harness.
        s.messages = [](const std::string& m) {
            if (m.find("AddressSanitizer") != std::string::npos || m.find("runtime error:") != std::string::npos) {
                std::fprintf(stderr, "the reader: %s\n", m.c_str());
                std::abort();
            }
        };
        return dbconv::OpenBounded(p, s);
    });
    db::Engine().Reset();
    const auto liste = testutil::Listing(ordner);
    if (e.art == dbconv::Ergebnis::Art::Gewandelt) {
        if (testutil::ReadBytes(pfad + ".jet") != eingabe || liste.size() != 2) std::abort();
    } else if (testutil::ReadBytes(pfad) != eingabe || liste != std::vector<std::string>{"x.mdb"}) {
        std::abort();
    }
}

void AlsStrom(const uint8_t* data, size_t size) {
    size_t pos = 0;
    try {
        dbconv::StreamSource s([&](char* b, size_t n) {
            const size_t k = std::min(n, size - pos);
            std::memcpy(b, data + pos, k);
            pos += k;
            return k;
        });
        for (size_t i = 0; i < s.Tabellen().size(); ++i) s.Zeilen(i, [](const std::vector<db::Variant>&) {});
        s.Finish();
    } catch (const plat::RtError&) {
        // The conversion's answer to a stream of no form.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AlsStrom(data, size);
    AlsDatei(data, size);
    return 0;
}
