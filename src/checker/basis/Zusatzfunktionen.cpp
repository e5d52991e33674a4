/*
 * Wraps the platform's file listing into yes-or-no tests and path lists; each catches every
 * failure but an allocation failure and turns it into false or an empty list. The UTF-8 padding
 * counts characters, not bytes.
 */
#include "checker/basis/Zusatzfunktionen.h"

#include <new>

#include "platform/files.h"
#include "platform/unicode.h"

namespace orvalis {
namespace {

bool EndetMitTrenner(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

}  // namespace

bool FileExists(const std::string& path) {
    // A listing of "" would list the current folder; an empty path names no file.
    if (path.empty()) return false;
    try {
        return !plat::Files().List(path, plat::attrNormal).empty();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return false;
    }
}

bool DirectoryExists(const std::string& path) {
    if (path.empty()) return false;
    try {
        // A path that ends with a separator names the folder itself; listing it
        // would list the folder's content, whose first entry was "." where the
        // checker was first written.
        if (EndetMitTrenner(path)) return plat::Files().DirExists(path);
        if (plat::Files().List(path, plat::attrDirectory).empty()) return false;
        if (path.size() >= 2 && path.compare(path.size() - 2, 2, ":\\") == 0) return true;
        // A folder entry matched; the path counts as a folder only where no normal file matches it
        // as well.
        return plat::Files().List(path, plat::attrNormal).empty();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return false;
    }
}

std::vector<std::string> GetFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> result;
    try {
        std::string basis = folder;
        // The "\" is added only where the folder lacks a separator, so "C:\data" and "C:\data\"
        // give the same paths.
        if (!EndetMitTrenner(basis)) basis += '\\';
        for (const std::string& name : plat::Files().List(basis + pattern, plat::attrNormal))
            result.push_back(basis + name);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // A listing that fails partway drops the paths already taken: the result is the whole list
        // or none.
        result.clear();
    }
    return result;
}

std::string GetFileName(const std::string& path) {
    size_t p = path.find_last_of("\\/");
    if (p != std::string::npos) return path.substr(p + 1);
    // Without a separator a drive prefix is cut: "C:report.txt" gives "report.txt".
    p = path.rfind(':');
    if (p != std::string::npos) return path.substr(p + 1);
    return path;
}

std::u16string PadLeft(const std::u16string& text, int32_t width) {
    // Compared as signed 64-bit numbers, so a negative width returns the text instead of becoming
    // a huge unsigned size.
    if (static_cast<int64_t>(text.size()) >= width) return text;
    return std::u16string(static_cast<size_t>(width) - text.size(), u' ') + text;
}

std::u16string PadRight(const std::u16string& text, int32_t width) {
    if (static_cast<int64_t>(text.size()) >= width) return text;
    return text + std::u16string(static_cast<size_t>(width) - text.size(), u' ');
}

std::string PadLeft(const std::string& text, int32_t width) {
    // Width counts characters: "ä" takes two bytes but one column, so at width 3 it gets two
    // blanks.
    const size_t n = plat::Utf8Length(text);
    if (static_cast<int64_t>(n) >= width) return text;
    return std::string(static_cast<size_t>(width) - n, ' ') + text;
}

std::string PadRight(const std::string& text, int32_t width) {
    const size_t n = plat::Utf8Length(text);
    if (static_cast<int64_t>(n) >= width) return text;
    return text + std::string(static_cast<size_t>(width) - n, ' ');
}

}  // namespace orvalis
