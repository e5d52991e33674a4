/*
 * Carries out the command line of Kv4_1dbc: the function reads options and paths, then hands each
 * path in turn to one Lauf, which keeps the counts and the set of swept folders for the whole run.
 * Lauf::Nimm sends a folder to Ordner, and sends a file to Datei after sweeping the file's folder.
 * Ordner sweeps, converts the matching regular files, then descends into subfolders. Datei calls
 * WandleDatenbank or ErsetzeArbeitsgruppe, prints one line and bumps one counter per result.
 * Schluss must come last, since it prints the totals and gives the exit status.
 */
#include "components/dbconv/Umzug.h"

#include <set>

#include "components/dbconv/Wandlung.h"
#include "platform/consoletext.h"
#include "platform/files.h"

namespace dbconv {

namespace {

// A folder's entries must match one of these patterns to be taken; a file named on the command
// line is never checked against them.
const char* const kMuster[] = {"*.mdb", "*.accdb", "*.ka1", "*.mdw"};

bool IstDatenbankname(const std::string& name) {
    for (const char* m : kMuster)
        if (plat::MatchesPattern(name, m)) return true;
    return false;
}

// Only the last path component is matched, so "/suite/korvo.mdw" is a workgroup file and
// "/a.mdw/x.mdb" is not.
bool IstArbeitsgruppe(const std::string& pfad) {
    const size_t p = plat::LastSeparator(pfad);
    return plat::MatchesPattern(p == std::string::npos ? pfad : pfad.substr(p + 1), "*.mdw");
}

std::string Gezeigt(const std::string& pfad) { return plat::ConsoleText(plat::NativePath(pfad)); }

class Lauf {
public:
    Lauf(const std::string& workgroupPassword, bool rekursiv, std::ostream& aus, std::ostream& fehler)
        : workgroupPassword_(workgroupPassword), rekursiv_(rekursiv), aus_(aus), fehler_(fehler) {}

    void Nimm(const std::string& pfad) {
        const auto st = plat::Files().Status(pfad);
        if (st && st->kind == plat::FileStatus::Kind::Directory) {
            Ordner(pfad);
        } else if (!st) {
            Fehlzeile(Gezeigt(pfad) + ": not found");
            ++fehlgeschlagen_;
        } else {
            const size_t p = plat::LastSeparator(pfad);
            // The folder to sweep: "a.mdb" gives ".", "/a.mdb" (separator at index 0) gives "/",
            // "/suite/a.mdb" gives "/suite".
            Fege(p == std::string::npos ? "." : p == 0 ? pfad.substr(0, 1) : pfad.substr(0, p));
            Datei(pfad);
        }
    }

    int Schluss() {
        aus_ << gewandelt_ << " converted, " << ersetzt_ << " workgroup " << (ersetzt_ == 1 ? "file" : "files")
             << " replaced, " << unsere_ << " already ours, " << fehlgeschlagen_ << " failed" << std::endl;
        // Any failure at all, including a path that was not found, makes the status 1.
        return fehlgeschlagen_ == 0 ? 0 : 1;
    }

private:
    // What a conversion or copy that was cut off left in a folder the run
    // converts in (a temporary name of the file layer's form, which no user's
    // file has) goes, once no writer holds it; each folder is looked at once.
    void Fege(const std::string& ordner) {
        // When Resolve throws, the folder is keyed by the string as given.
        std::string schluessel = ordner;
        try {
            schluessel = plat::Files().Resolve(ordner);
        } catch (...) {
        }
        // insert reports a duplicate, so a folder named twice, or reached both as a named folder
        // and as a file's folder, is swept once.
        if (!gefegt_.insert(schluessel).second) return;
        std::vector<std::string> namen;
        try {
            // Hidden and system entries are listed because temporary names are hidden; a folder
            // that cannot be listed is passed by without counting a failure.
            namen = plat::Files().List(ordner + "/*", plat::attrHidden | plat::attrSystem);
        } catch (...) {
            return;
        }
        for (const auto& name : namen) {
            const std::string pfad = ordner + "/" + name;
            try {
                // RemoveLeftoverTemp returning true means the file was removed, so only then is a
                // line printed.
                if (plat::IsTempFileName(name) && plat::Files().RemoveLeftoverTemp(pfad))
                    Zeile("removed leftover: " + Gezeigt(pfad));
            } catch (...) {
                // gone meanwhile, or not to be looked at: passed by
            }
        }
    }

    void Ordner(const std::string& ordner) {
        Fege(ordner);
        std::vector<std::string> namen;
        try {
            namen = plat::Files().List(ordner + "/*", plat::attrDirectory);
        } catch (...) {
            Fehlzeile(Gezeigt(ordner) + ": the folder cannot be read");
            ++fehlgeschlagen_;
            return;
        }
        std::vector<std::string> unterordner;
        for (const auto& name : namen) {
            const std::string pfad = ordner + "/" + name;
            // An entry whose status cannot be had is skipped and not counted.
            const auto st = plat::Files().Status(pfad, false);
            if (!st) continue;
            if (st->kind == plat::FileStatus::Kind::Directory) {
                if (rekursiv_) unterordner.push_back(pfad);
            } else if (st->kind == plat::FileStatus::Kind::Regular && IstDatenbankname(name)) {
                Datei(pfad);
            }
        }
        // Subfolders are visited only after every file of this folder, so the output keeps each
        // folder's files together.
        for (const auto& u : unterordner) Ordner(u);
    }

    void Datei(const std::string& pfad) {
        const bool arbeitsgruppe = IstArbeitsgruppe(pfad);
        // The choice rests on the name alone; the called function then checks the file's format
        // itself.
        const Ergebnis e = arbeitsgruppe ? ErsetzeArbeitsgruppe(pfad, workgroupPassword_)
                                         : WandleDatenbank(pfad, workgroupPassword_);
        switch (e.art) {
            case Ergebnis::Art::Gewandelt:
                if (arbeitsgruppe) {
                    Zeile("workgroup replaced: " + Gezeigt(pfad) + " (user " + kKorvoBenutzer +
                          "; Jet accounts not carried over; original kept as " + Gezeigt(e.original) + ")");
                    ++ersetzt_;
                } else {
                    Zeile("converted: " + Gezeigt(pfad) + " (" + e.format + "; original kept as " +
                          Gezeigt(e.original) + ")");
                    ++gewandelt_;
                }
                break;
            case Ergebnis::Art::SchonUnseres:
                Zeile("already ours: " + Gezeigt(pfad));
                ++unsere_;
                break;
            case Ergebnis::Art::Fehlgeschlagen:
                Fehlzeile(Gezeigt(pfad) + ": " + plat::ConsoleText(e.fehler.description));
                ++fehlgeschlagen_;
                break;
        }
    }

    void Zeile(const std::string& text) { aus_ << text << std::endl; }
    // A failure goes to standard error, in the order of the lines around it.
    void Fehlzeile(const std::string& text) {
        aus_.flush();
        fehler_ << "failed: " << text << std::endl;
    }

    const std::string workgroupPassword_;
    const bool rekursiv_;
    std::ostream& aus_;
    std::ostream& fehler_;
    // Counters for the summary line; each file adds to exactly one of them.
    int gewandelt_ = 0, ersetzt_ = 0, unsere_ = 0, fehlgeschlagen_ = 0;
    // Resolved names of the folders already swept in this run.
    std::set<std::string> gefegt_;
};

}  // namespace

// Options count until "--"; after it every argument is a path, even "-r". A lone "-" is a path,
// because an option needs more than one character. Help and version return at once, ignoring the
// arguments after them. Example: "-r a -- -x" gives recursive paths "a" and "-x".
int Kv4_1dbc(const std::vector<std::string>& argumente, const std::function<std::string()>& workgroupPassword,
             std::ostream& aus, std::ostream& fehler, const Gebrauch& gebrauch) {
    bool rekursiv = false, optionen = true;
    std::vector<std::string> pfade;
    // The help text or the version line, and whether it got there.
    auto antwort = [&aus, &fehler](const std::string& text) {
        aus << text << std::flush;
        // A stream left in a failed state after the flush turns the answer into status 1.
        if (aus) return 0;
        fehler << "Kv4_1dbc: cannot write to standard output\n";
        return 1;
    };
    for (const auto& a : argumente) {
        if (optionen && a == "--") {
            optionen = false;
        } else if (optionen && (a == "-r" || a == "--recursive")) {
            rekursiv = true;
        } else if (optionen && (a == "-h" || a == "--help")) {
            return antwort(gebrauch.hilfe);
        } else if (optionen && a == "--version") {
            return antwort(gebrauch.version);
        } else if (optionen && a.size() > 1 && a[0] == '-') {
            fehler << "Kv4_1dbc: unknown option " << plat::ConsoleText(a) << "\n" << gebrauch.verwendung;
            return 1;
        } else {
            pfade.push_back(a);
        }
    }
    // With no paths the run stops here, before the password is read.
    if (pfade.empty()) {
        fehler << gebrauch.verwendung;
        return 1;
    }
    // The deployment settings only for a run that converts.
    Lauf lauf(workgroupPassword(), rekursiv, aus, fehler);
    // Paths are taken in the order given; a failure in one does not stop the next.
    for (const auto& p : pfade) lauf.Nimm(p);
    return lauf.Schluss();
}

}  // namespace dbconv
