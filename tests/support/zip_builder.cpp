/*
 * Builds zip archives for the tests with libzip. Chained calls only queue entries. Write creates
 * the archive and sets up links, encryption and stored entries. It then patches the written bytes
 * for the entries that must be broken: declared sizes are rewritten and one data byte is flipped.
 * Bytes runs Write on a scratch path and reads the result back.
 */
#include "support/zip_builder.h"

#include <zip.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ziptest {

namespace {

// The libzip message is added only when an open archive is passed. Callers that discard first
// capture the message beforehand and pass nullptr.
[[noreturn]] void Fail(const std::string& what, zip_t* za) {
    std::string msg = "zip builder: " + what;
    if (za) msg += ": " + std::string(zip_strerror(za));
    throw std::runtime_error(msg);
}

// Any byte of 0x80 or above makes the name flagged as UTF-8.
bool Ascii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// A source that owns a copy of the bytes (libzip reads them at close).
zip_source_t* Source(zip_t* za, const std::string& data) {
    // Allocates at least one byte so empty data still has a buffer. The final 1 hands the buffer
    // to libzip to free.
    void* copy = std::malloc(data.size() ? data.size() : 1);
    if (!copy) Fail("out of memory", nullptr);
    if (!data.empty()) std::memcpy(copy, data.data(), data.size());
    zip_source_t* src = zip_source_buffer(za, copy, data.size(), 1);
    if (!src) {
        // The source was not made, so the copy is still ours to free.
        std::free(copy);
        Fail("source", za);
    }
    return src;
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Little-endian: the highest byte is read first. For example, the bytes 05 00 give 5. at() throws
// when the field runs past the end.
uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b.at(at + k));
    return v;
}

// Writes the size an entry declares into its local header (offset 22) and its
// central directory header (offset 24), found by their signatures and name.
void DeclareSize(std::string& bytes, const std::string& name, uint32_t declared) {
    struct Header {
        const char* signature;
        size_t sizeAt, nameLengthAt, nameAt;
    };
    // Local header: uncompressed size at 22, name length at 26, name at 30. Central header: size
    // at 24, name length at 28, name at 46.
    const Header headers[] = {{"PK\x03\x04", 22, 26, 30}, {"PK\x01\x02", 24, 28, 46}};
    for (const Header& h : headers) {
        int found = 0;
        for (size_t at = bytes.find(h.signature); at != std::string::npos; at = bytes.find(h.signature, at + 1)) {
            // A header too short to hold the name ends the search.
            if (at + h.nameAt > bytes.size()) break;
            // Both the name bytes and the name length must match, so "a.txt" does not match the
            // header of "a.txt2".
            if (bytes.compare(at + h.nameAt, name.size(), name) != 0 || Le(bytes, at + h.nameLengthAt, 2) != name.size())
                continue;
            // Writes `declared` little-endian over the four size bytes.
            for (int k = 0; k < 4; ++k) bytes[at + h.sizeAt + k] = static_cast<char>((declared >> (8 * k)) & 0xFF);
            ++found;
        }
        // Zero matches or more than one of either header kind fails.
        if (found != 1) Fail("the entry of a wrong size must have one header of each kind: " + name, nullptr);
    }
}

}  // namespace

ZipBuilder& ZipBuilder::File(const std::string& name, const std::string& data) {
    entries_.push_back({Kind::File, name, data});
    return *this;
}
ZipBuilder& ZipBuilder::RawName(const std::string& nameBytes, const std::string& data) {
    entries_.push_back({Kind::Raw, nameBytes, data});
    return *this;
}
ZipBuilder& ZipBuilder::Folder(const std::string& name) {
    entries_.push_back({Kind::Folder, name, ""});
    return *this;
}
ZipBuilder& ZipBuilder::Link(const std::string& name, const std::string& target) {
    entries_.push_back({Kind::Link, name, target});
    return *this;
}
ZipBuilder& ZipBuilder::Encrypted(const std::string& name, const std::string& data) {
    entries_.push_back({Kind::Encrypted, name, data});
    return *this;
}
ZipBuilder& ZipBuilder::BadChecksum(const std::string& name, const std::string& data) {
    entries_.push_back({Kind::BadChecksum, name, data});
    return *this;
}
ZipBuilder& ZipBuilder::WrongSize(const std::string& name, const std::string& data, uint32_t declared) {
    // Only WrongSize entries use `declared`.
    entries_.push_back({Kind::WrongSize, name, data, declared});
    return *this;
}

void ZipBuilder::Write(const std::string& path) const {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) Fail("cannot create " + path, nullptr);
    std::vector<std::string> corrupt;
    for (const auto& e : entries_) {
        // Raw names are written as CP437. Other names get the UTF-8 flag only when they are not
        // ASCII.
        zip_flags_t enc = e.kind == Kind::Raw ? ZIP_FL_ENC_CP437 : Ascii(e.name) ? 0 : ZIP_FL_ENC_UTF_8;
        zip_int64_t idx;
        if (e.kind == Kind::Folder) {
            idx = zip_dir_add(za, e.name.c_str(), enc);
        } else {
            zip_source_t* src = Source(za, e.data);
            idx = zip_file_add(za, e.name.c_str(), src, enc);
            // A failed add leaves the source with us, so it is freed here.
            if (idx < 0) zip_source_free(src);
        }
        if (idx < 0) {
            zip_discard(za);
            Fail("cannot add " + e.name, nullptr);
        }
        auto i = static_cast<zip_uint64_t>(idx);
        bool ok = true;
        switch (e.kind) {
        case Kind::Link:
            // The upper 16 bits hold the Unix mode. S_IFLNK marks a link whose data is its target.
            ok = zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16) == 0;
            break;
        case Kind::Encrypted:
            // Traditional PKWARE encryption with a fixed password.
            ok = zip_file_set_encryption(za, i, ZIP_EM_TRAD_PKWARE, "geheim") == 0;
            break;
        case Kind::BadChecksum:
            // Stored uncompressed so the data appears verbatim in the file and can be found below.
            ok = zip_set_file_compression(za, i, ZIP_CM_STORE, 0) == 0;
            corrupt.push_back(e.data);
            break;
        default:
            break;
        }
        if (!ok) {
            std::string msg = "cannot set up " + e.name + ": " + zip_strerror(za);
            zip_discard(za);
            Fail(msg, nullptr);
        }
    }
    // zip_close writes the archive. On failure the handle stays valid and must be discarded.
    if (zip_close(za) != 0) {
        std::string msg = std::string("cannot write ") + path + ": " + zip_strerror(za);
        zip_discard(za);
        Fail(msg, nullptr);
    }
    bool sizes = false;
    for (const auto& e : entries_) sizes = sizes || e.kind == Kind::WrongSize;
    // Nothing needs patching, so the file stays as libzip wrote it.
    if (corrupt.empty() && !sizes) return;
    std::string bytes = ReadAll(path);
    for (const auto& e : entries_)
        if (e.kind == Kind::WrongSize) DeclareSize(bytes, e.name, e.declared);
    for (const auto& data : corrupt) {
        size_t at = bytes.find(data);
        // The data must occur exactly once, so that the flipped byte is surely this entry's.
        if (data.empty() || at == std::string::npos || bytes.find(data, at + 1) != std::string::npos)
            Fail("the data of a bad-checksum entry must occur exactly once", nullptr);
        // Flipping bit 0x20 of the first data byte leaves the stored CRC wrong.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ZipBuilder::Bytes(const std::string& scratchPath) const {
    Write(scratchPath);
    std::string bytes = ReadAll(scratchPath);
    // The scratch file is removed after reading.
    std::remove(scratchPath.c_str());
    return bytes;
}

}  // namespace ziptest
