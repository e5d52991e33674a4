// Fuzzes the checker's run over an exchange file: the bytes as the file of a
// silent run in German with an empty catalogue folder, through the reader,
// the technical and the content test to the error file, which is then
// removed. Every input must end with an exit status and no crash.
//
// The run is started as the program starts it, from its command line, on a
// new run state for each input, as between two program starts. Its clock
// stands in June 2099, when files with and without the UTF-8 mark are both
// read (before 2099 a file with the mark ends at its first line).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "checker/lauf/TestDaten.h"
#include "checker/start/Main_Start.h"
#include "harness.h"
#include "platform/progenv.h"
#include "platform/ui.h"
#include "support/scripted_ui.h"
#include "support/fixed_clock.h"

namespace {

struct Folder {
    std::string exchangeFile, errorFile, catalog;
};

const Folder& RunFolder() {
    static const Folder f = [] {
        const std::string& dir = fuzz::PrivateFolder();
        Folder r{dir + "/lv.01s", dir + "/fehler.xml", dir + "/katalog"};
        ::mkdir(r.catalog.c_str(), 0700);
        return r;
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folder& f = RunFolder();
    fuzz::WritePrivateFile("lv.01s", data, size);
    ::unlink(f.errorFile.c_str());

    static testutil::FixedClock uhr = [] {
        testutil::FixedClock c;
        c.now = {2099, 6, 15, 12, 0, 0};
        return c;
    }();
    plat::SetClock(&uhr);
    plat::SetUi(std::make_shared<testutil::ScriptedUi>());
    int status = 0;
    {
        orvalis::Laufzustand lauf;
        lauf.Dialog.SetzeTexteOrdner(fuzz::PrivateFolder());  // no deployment texts: the built-in ones
        lauf.Befehlszeile =
            "file=" + f.exchangeFile + " dialog=de- errorfile=" + f.errorFile + " catalog=" + f.catalog;
        status = orvalis::Main(lauf);
    }
    if (status != orvalis::ExitOk && status != orvalis::ExitNichtGeschrieben) std::abort();
    plat::SetUi(nullptr);
    plat::SetClock(nullptr);
    ::unlink(f.errorFile.c_str());
    return 0;
}
