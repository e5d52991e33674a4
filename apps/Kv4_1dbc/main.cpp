// Kv4_1dbc: converts a suite's databases from Windows (Jet and ACE files) in
// place, for moving a suite's folders to this system. Everything is in
// components/dbconv; this only hands over the arguments, the workgroup
// password of the deployment settings beside the program, and the help text
// made from the README.
#include <iostream>
#include <string>
#include <vector>

#include "components/dbconv/Abbruch.h"
#include "components/dbconv/Umzug.h"
#include "help_text.h"  // made from the README by the build
#include "platform/settings.h"

int main(int argc, char** argv) {
    // Ctrl+C or a request to end leaves no half-made database beside a file.
    dbconv::BeiAbbruchAufraeumen();
    std::vector<std::string> argumente;
    for (int i = 1; i < argc; ++i) argumente.emplace_back(argv[i] ? argv[i] : "");
    const dbconv::Gebrauch gebrauch{generated::kHelpText, generated::kUsageText, "Kv4_1dbc " LODRIN_VERSION "\n"};
    return dbconv::Kv4_1dbc(argumente, plat::WorkgroupPassword, std::cout, std::cerr, gebrauch);
}
