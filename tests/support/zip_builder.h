// Test zip archives made by code from a short description, with libzip:
// files, folders, and the entries a hostile archive carries (links, encrypted
// entries, names that point out of the target folder, a wrong checksum).
//
//   ziptest::ZipBuilder z;
//   z.File("a.bmp", "bytes").Folder("sub/").File("sub/b.bmp", "more")
//    .Link("up", "../outside").Encrypted("secret.txt", "x").BadChecksum("bad.bmp", "payload");
//   z.Write(dir + "/pictures.zip");
//
// Entries keep the order they were described in. Names are stored as given
// (UTF-8 flagged when they are not plain ASCII, raw bytes with RawName).
// Write throws std::runtime_error when libzip refuses something.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

class ZipBuilder {
public:
    ZipBuilder& File(const std::string& name, const std::string& data);
    // A file whose name is stored as these bytes without the UTF-8 flag, as
    // Windows tools stored names in the DOS code page.
    ZipBuilder& RawName(const std::string& nameBytes, const std::string& data);
    ZipBuilder& Folder(const std::string& name);   // a folder entry; name ends with "/"
    // A Unix symbolic link to target.
    ZipBuilder& Link(const std::string& name, const std::string& target);
    // Encrypted with the traditional method and the password "geheim".
    ZipBuilder& Encrypted(const std::string& name, const std::string& data);
    // Stored uncompressed, then one byte of its data changed in the archive so
    // its checksum fails when it is read to the end. data must occur only once
    // in the archive.
    ZipBuilder& BadChecksum(const std::string& name, const std::string& data);
    // Compressed as usual, with its checksum right, but declaring `declared`
    // bytes as its size in both of its headers. The name must be unique.
    ZipBuilder& WrongSize(const std::string& name, const std::string& data, uint32_t declared);

    void Write(const std::string& path) const;
    // The archive's bytes, written through the scratch file, which is removed.
    std::string Bytes(const std::string& scratchPath) const;

private:
    enum class Kind { File, Raw, Folder, Link, Encrypted, BadChecksum, WrongSize };
    struct Entry {
        Kind kind;
        std::string name;
        std::string data;
        uint32_t declared = 0;
    };
    std::vector<Entry> entries_;
};

}  // namespace ziptest
