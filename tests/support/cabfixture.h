// CAB archives for tests, made by code.
//
// A real archive is made by gcab (MS-ZIP compressed or stored, one folder, the
// files of `folder` in the order given, stored under their names and marked
// UTF-8 when not ASCII):
//
//   cabfix::Gcab(dir + "/Kap.cab", dir + "/inhalt", {"N2411112.ka1", "zovo_12.mdb"});
//   cabfix::Gcab(dir + "/Kap.cab", dir + "/inhalt", names, cabfix::Packing::Stored);
//
// What gcab cannot make (a cabinet set in parts, names stored in ISO-8859-1 or
// with "\" and "..", any attribute byte, several folders) comes from our own
// small writer, which stores the data uncompressed in one folder, or in the
// folders given, MS-ZIP compressed (zlib's deflate, one 32 KB frame a block):
//
//   cabfix::WriteCab(dir + "/roh.cab", {{"..\\x.ka1", "data"}, {"\xC4nderung.ka1", "d", 0x20}});
//   cabfix::WriteFolders(dir + "/Kap.cab", {{{"A.ka1", a}, {"C.ka1", c}}, {{"B.ka1", b}}});
//   cabfix::WriteCabSet({dir + "/Teil1.cab", dir + "/TEIL2.CAB"}, {"Teil1.cab", "teil2.cab"}, members);
//   cabfix::WriteMsZipFrames(dir + "/Kap.cab", members, {32768, 1000});   // frames reaching back
//   cabfix::WriteMsZipFrames(dir + "/Kap.cab", members, {32768, 40000});  // a frame past the window
//
// A block of a one-part cabinet can be damaged in place:
//
//   cabfix::DamageBlock(dir + "/Kap.cab", 0, 34, 7, seed);   // 7 bytes of block 34 of folder 0
//   cabfix::BreakSignature(dir + "/Kap.cab", 2, 5);          // no "CK" at block 5 of folder 2
//   cabfix::SetUnpackedSize(dir + "/Kap.cab", 0, 2, 32767);   // a header that gives another size
//   cabfix::CutInBlock(dir + "/Kap.cab", 0, 2);               // the file ends inside block 2
//
// In a set one member lies across each seam, split between the two parts as
// on a delivery of several disks; each part names the next (and the one
// before) by the stored name given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cabfix {

struct Member {
    std::string name;         // the bytes stored as the member's name
    std::string data;
    uint16_t attribs = 0x20;  // archive; 0x80 marks the name UTF-8
};

enum class Packing { Stored, MsZip };

// gcab -c of these files of `folder`, in this order (with -z: MS-ZIP); throws
// when gcab fails. gcab gives every block its checksum.
void Gcab(const std::string& cabPath, const std::string& folder, const std::vector<std::string>& names,
          Packing packing = Packing::MsZip);

void WriteCab(const std::string& path, const std::vector<Member>& members);

// Whether our own writer gives each data block its checksum (gcab and makecab
// do) or none (0: the reader checks nothing).
enum class Checksums { None, Written };

// A cabinet of one part whose folder f holds folders[f], in that order.
void WriteFolders(const std::string& path, const std::vector<std::vector<Member>>& folders,
                  Packing packing = Packing::MsZip, Checksums checksums = Checksums::None);

// A cabinet of one MS-ZIP folder whose members' bytes are cut into frames
// of the sizes given (then of 32 kB; the last takes what is left), each
// compressed with what a reader keeps as its history: the window of 32 kB
// into whose start each frame is unpacked, so that after a short frame the
// end of the frame before stands behind it. So each frame reaches back into
// the frames before it, as makecab's do.
void WriteMsZipFrames(const std::string& path, const std::vector<Member>& members, const std::vector<size_t>& frames);
// paths[i] is written as part i; storedNames[i] is how the other parts name it.
// The seams lie near even shares of the data, each inside a member of two
// bytes or more.
void WriteCabSet(const std::vector<std::string>& paths, const std::vector<std::string>& storedNames,
                 const std::vector<Member>& members);

// Damage for the failure cases: flips bytes in the middle of the data (the
// headers stay readable), or cuts the file to `size` bytes.
void DamageData(const std::string& path);
void Truncate(const std::string& path, size_t size);

// Where each data block of a one-part cabinet's folders begins in the folder's
// unpacked bytes: starts[f][b] for block b of folder f (its end is the next
// one's start, the last one's the folder's unpacked size, starts[f].back()).
std::vector<std::vector<uint64_t>> BlockStarts(const std::string& path);
// Changes `bytes` bytes (chosen by the seed) of the data of block b of folder
// f, its header left as it is.
void DamageBlock(const std::string& path, size_t folder, size_t block, size_t bytes, unsigned seed);
// Breaks the "CK" signature that begins an MS-ZIP block's data.
void BreakSignature(const std::string& path, size_t folder, size_t block);
// Gives block b of folder f another unpacked size in its header (its
// checksum, where it has one, left as it was).
void SetUnpackedSize(const std::string& path, size_t folder, size_t block, uint16_t size);
// Cuts the file in the middle of the data of block b of folder f.
void CutInBlock(const std::string& path, size_t folder, size_t block);

}  // namespace cabfix
