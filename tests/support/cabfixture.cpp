#include "support/cabfixture.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/progenv.h"

namespace cabfix {

namespace {

void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

void Set32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Save(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    if (!f) throw std::runtime_error("cabfix: cannot write " + path);
}

std::string Load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cabfix: cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Where a member lies relative to one part's stretch of the folder.
constexpr uint16_t kFromPrev = 0xFFFD, kToNext = 0xFFFE;  // (0xFFFF, both at once, is never written here)

constexpr uint16_t kStored = 0, kMsZip = 1;   // the folder's compression
constexpr size_t kFrame = 32768;              // what one data block unpacks to at most

// One data block of a folder: its bytes as stored and what they unpack to
// (0: the block goes on in the next part).
struct DataBlock {
    std::string bytes;
    uint16_t unpacked;
};

struct FolderData {
    uint16_t compression = kStored;
    std::vector<DataBlock> blocks;
};

// A block's checksum as the format defines it: its data taken as words of
// four bytes (the last one to three bytes high byte first) XORed, and then
// the word of its two sizes.
uint32_t Checksum(const std::string& data, uint16_t packed, uint16_t unpacked) {
    uint32_t sum = 0;
    size_t i = 0;
    auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(data[at])); };
    for (; i + 4 <= data.size(); i += 4) sum ^= byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24;
    uint32_t rest = 0;
    for (; i < data.size(); ++i) rest = rest << 8 | byte(i);
    return sum ^ rest ^ (uint32_t(packed) | uint32_t(unpacked) << 16);
}

// One part of a cabinet: the header with the names of the parts before and
// after it (when there are), the folder entries, the file entries, then each
// folder's data blocks.
struct Part {
    uint16_t index = 0;
    const std::string* prevName = nullptr;
    const std::string* nextName = nullptr;
    std::string files;   // the file entries
    uint16_t fileCount = 0;
    std::vector<FolderData> folders;
    bool checksums = false;

    void AddFile(const Member& m, uint32_t offset, uint16_t folder) {
        Put32(files, static_cast<uint32_t>(m.data.size()));
        Put32(files, offset);
        Put16(files, folder);
        Put16(files, 0x5A8E);  // date
        Put16(files, 0x6000);  // time
        Put16(files, m.attribs);
        files += m.name;
        files.push_back('\0');
        ++fileCount;
    }

    std::string Bytes() const {
        std::string head = "MSCF";
        Put32(head, 0);
        Put32(head, 0);  // size, set below
        Put32(head, 0);
        Put32(head, 0);  // offset of the files, set below
        Put32(head, 0);
        head.push_back(3);
        head.push_back(1);
        Put16(head, static_cast<uint16_t>(folders.size()));
        Put16(head, fileCount);
        Put16(head, static_cast<uint16_t>((prevName ? 1 : 0) | (nextName ? 2 : 0)));
        Put16(head, 0x1234);  // set id
        Put16(head, index);
        if (prevName) {
            head += *prevName + '\0';
            head += "Disk " + std::to_string(index) + '\0';
        }
        if (nextName) {
            head += *nextName + '\0';
            head += "Disk " + std::to_string(index + 2) + '\0';
        }
        const size_t foldersAt = head.size();
        head.resize(foldersAt + 8 * folders.size());
        Set32(head, 16, static_cast<uint32_t>(head.size()));
        std::string cab = head + files;
        for (size_t k = 0; k < folders.size(); ++k) {
            Set32(cab, foldersAt + 8 * k, static_cast<uint32_t>(cab.size()));
            const size_t blocks = folders[k].blocks.size();
            cab[foldersAt + 8 * k + 4] = static_cast<char>(blocks & 0xFF);
            cab[foldersAt + 8 * k + 5] = static_cast<char>(blocks >> 8);
            cab[foldersAt + 8 * k + 6] = static_cast<char>(folders[k].compression);
            cab[foldersAt + 8 * k + 7] = 0;
            for (const DataBlock& b : folders[k].blocks) {
                const auto packed = static_cast<uint16_t>(b.bytes.size());
                Put32(cab, checksums ? Checksum(b.bytes, packed, b.unpacked) : 0);
                Put16(cab, packed);
                Put16(cab, b.unpacked);
                cab += b.bytes;
            }
        }
        Set32(cab, 8, static_cast<uint32_t>(cab.size()));
        return cab;
    }
};

// One MS-ZIP block: the signature "CK", then the frame as raw deflate data
// ending in a final block. Each frame is compressed on its own; a reader that
// keeps the frame before as history finds none used.
std::string MsZipBlock(std::string_view frame, std::string_view history = {}) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cabfix: deflateInit2 failed");
    if (!history.empty() &&
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(history.data()), static_cast<uInt>(history.size())) != Z_OK)
        throw std::runtime_error("cabfix: deflateSetDictionary failed");
    std::string out(2 + deflateBound(&z, static_cast<uLong>(frame.size())), '\0');
    out[0] = 'C';
    out[1] = 'K';
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(frame.data()));
    z.avail_in = static_cast<uInt>(frame.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[2]);
    z.avail_out = static_cast<uInt>(out.size() - 2);
    const int r = deflate(&z, Z_FINISH);
    out.resize(2 + z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END) throw std::runtime_error("cabfix: deflate failed");
    return out;
}

// A set is written as makecab lays it out, and as libmspack reads it: at each
// seam one member lies across the cut; its folder ends with it, and the part
// after the cut goes on with the rest of that folder (the cut member alone)
// before a new folder begins. The reader moves to the next part only inside a
// data block: the block at the cut is split, its first half ending the part
// (marked by an unpacked size of 0), its second half opening the next.
void WriteParts(const std::vector<std::string>& paths, const std::vector<std::string>& storedNames,
                const std::vector<Member>& members, size_t blockSize) {
    const size_t parts = paths.size();
    size_t total = 0;
    for (const auto& m : members) total += m.data.size();

    // The member across each seam, near an even share of the data.
    std::vector<size_t> across;
    for (size_t p = 0; p + 1 < parts; ++p) {
        const size_t target = (p + 1) * total / parts;
        size_t at = 0, i = 0;
        while (i < members.size() && at + members[i].data.size() <= target) at += members[i++].data.size();
        if (i == members.size() || members[i].data.size() < 2 || (!across.empty() && across.back() >= i))
            throw std::invalid_argument("cabfix: no member to lie across seam " + std::to_string(p + 1));
        across.push_back(i);
    }

    // Folder f holds the members after the one across seam f-1, up to the one across seam f.
    struct Folder {
        size_t firstMember, endMember;
        std::string stream;
        std::vector<uint32_t> offsets;  // of its members, from firstMember on
        size_t cut = 0;                 // where the seam cuts its data (not for the last folder)
    };
    std::vector<Folder> folders;
    for (size_t f = 0; f < parts; ++f) {
        Folder fo{f == 0 ? 0 : across[f - 1] + 1, f + 1 < parts ? across[f] + 1 : members.size(), {}, {}, 0};
        for (size_t i = fo.firstMember; i < fo.endMember; ++i) {
            fo.offsets.push_back(static_cast<uint32_t>(fo.stream.size()));
            fo.stream += members[i].data;
        }
        if (f + 1 < parts) {
            const size_t len = members[across[f]].data.size(), off = fo.stream.size() - len;
            fo.cut = off + len / 2;
            if (fo.cut % blockSize == 0) fo.cut += (fo.cut + 1 < off + len) ? 1 : -1;
        }
        folders.push_back(std::move(fo));
    }

    // The stored blocks of folder f's data from `from` to `to`; the last one
    // goes on in the next part when the stretch ends at a cut.
    auto blocksOf = [&](size_t f, size_t from, size_t to, bool endsCut) {
        FolderData out;
        const std::string& st = folders[f].stream;
        for (size_t b = from / blockSize * blockSize; b < to; b += blockSize) {
            size_t at = std::max(b, from), end = std::min({b + blockSize, to, st.size()});
            size_t unpacked = std::min(b + blockSize, st.size()) - b;
            if (endsCut && end == to) unpacked = 0;
            out.blocks.push_back({st.substr(at, end - at), static_cast<uint16_t>(unpacked)});
        }
        return out;
    };

    for (size_t p = 0; p < parts; ++p) {
        const bool first = p == 0, last = p + 1 == parts;
        Part part;
        part.index = static_cast<uint16_t>(p);
        if (!first) part.prevName = &storedNames[p - 1];
        if (!last) part.nextName = &storedNames[p + 1];
        if (!first) {
            const Folder& prev = folders[p - 1];
            part.folders.push_back(blocksOf(p - 1, prev.cut, prev.stream.size(), false));
            part.AddFile(members[across[p - 1]], prev.offsets.back(), kFromPrev);
        }
        const Folder& own = folders[p];
        part.folders.push_back(blocksOf(p, 0, last ? own.stream.size() : own.cut, !last));
        for (size_t i = own.firstMember; i < own.endMember; ++i) {
            const bool cutHere = !last && i == across[p];
            part.AddFile(members[i], own.offsets[i - own.firstMember],
                         static_cast<uint16_t>(cutHere ? kToNext : first ? 0 : 1));
        }
        Save(paths[p], part.Bytes());
    }
}

}  // namespace

void Gcab(const std::string& cabPath, const std::string& folder, const std::vector<std::string>& names,
          Packing packing) {
    // Without its path (-n) each file is stored under its own name.
    std::vector<std::string> argv{"gcab", "-c", "-n", cabPath};
    if (packing == Packing::MsZip) argv.insert(argv.begin() + 2, "-z");
    for (const auto& n : names) argv.push_back(folder + "/" + n);
    if (plat::StartProcess(argv, true) != 0) throw std::runtime_error("cabfix: gcab failed for " + cabPath);
}

void WriteCab(const std::string& path, const std::vector<Member>& members) {
    WriteFolders(path, {members}, Packing::Stored);
}

void WriteFolders(const std::string& path, const std::vector<std::vector<Member>>& folders, Packing packing,
                  Checksums checksums) {
    if (folders.empty() || folders.size() > 0xFFFF) throw std::invalid_argument("cabfix: 1 to 65535 folders");
    Part part;
    part.checksums = checksums == Checksums::Written;
    for (size_t f = 0; f < folders.size(); ++f) {
        std::string stream;
        for (const Member& m : folders[f]) {
            part.AddFile(m, static_cast<uint32_t>(stream.size()), static_cast<uint16_t>(f));
            stream += m.data;
        }
        FolderData data;
        data.compression = packing == Packing::MsZip ? kMsZip : kStored;
        for (size_t at = 0; at < stream.size(); at += kFrame) {
            const std::string_view frame = std::string_view(stream).substr(at, kFrame);
            data.blocks.push_back({packing == Packing::MsZip ? MsZipBlock(frame) : std::string(frame),
                                   static_cast<uint16_t>(frame.size())});
        }
        part.folders.push_back(std::move(data));
    }
    Save(path, part.Bytes());
}

void WriteMsZipFrames(const std::string& path, const std::vector<Member>& members, const std::vector<size_t>& frames) {
    Part part;
    std::string stream;
    for (const Member& m : members) {
        part.AddFile(m, static_cast<uint32_t>(stream.size()), 0);
        stream += m.data;
    }
    FolderData data;
    data.compression = kMsZip;
    std::string window;   // empty before the first frame
    size_t at = 0;
    for (size_t f = 0; at < stream.size(); ++f) {
        const size_t n = std::min(f < frames.size() ? frames[f] : kFrame, stream.size() - at);
        // Past 32768 only for a frame no unpacker takes (a block's header holds up to 65535).
        if (n == 0 || n > 65535) throw std::invalid_argument("cabfix: a frame of 1 to 65535 bytes");
        const std::string_view frame = std::string_view(stream).substr(at, n);
        data.blocks.push_back({MsZipBlock(frame, window), static_cast<uint16_t>(n)});
        if (window.empty()) window.assign(kFrame, '\0');
        window.replace(0, std::min(n, kFrame), frame.substr(0, std::min(n, kFrame)));
        at += n;
    }
    part.folders.push_back(std::move(data));
    Save(path, part.Bytes());
}

void WriteCabSet(const std::vector<std::string>& paths, const std::vector<std::string>& storedNames,
                 const std::vector<Member>& members) {
    if (paths.size() < 2 || storedNames.size() != paths.size())
        throw std::invalid_argument("cabfix: a set needs two parts or more, each with its stored name");
    WriteParts(paths, storedNames, members, 4096);
}

void DamageData(const std::string& path) {
    std::string bytes = Load(path);
    if (bytes.size() < 200) throw std::invalid_argument("cabfix: too small to damage " + path);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    Save(path, bytes);
}

namespace {

uint32_t Get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s.at(at + static_cast<size_t>(i)));
    return v;
}
uint16_t Get16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s.at(at)) | static_cast<unsigned char>(s.at(at + 1)) << 8);
}

// Each folder's blocks in a one-part cabinet: where its data lies in the
// file, how long it is, and where it begins in the folder's unpacked bytes.
struct BlockAt {
    size_t data;
    uint16_t packed;
    uint64_t start;
    size_t head;   // where its header lies
};
std::vector<std::vector<BlockAt>> ReadBlocks(const std::string& bytes) {
    if (bytes.compare(0, 4, "MSCF") != 0) throw std::invalid_argument("cabfix: not a cabinet");
    const uint16_t folders = Get16(bytes, 26), flags = Get16(bytes, 30);
    if (flags & 0x0003) throw std::invalid_argument("cabfix: a part of a set");
    size_t at = 36, folderReserve = 0, dataReserve = 0;
    if (flags & 0x0004) {
        folderReserve = static_cast<unsigned char>(bytes.at(38));
        dataReserve = static_cast<unsigned char>(bytes.at(39));
        at = 40 + Get16(bytes, 36);
    }
    std::vector<std::vector<BlockAt>> out(folders);
    for (uint16_t f = 0; f < folders; ++f, at += 8 + folderReserve) {
        size_t block = Get32(bytes, at);
        uint64_t start = 0;
        for (uint16_t b = 0; b < Get16(bytes, at + 4); ++b) {
            const uint16_t packed = Get16(bytes, block + 4), unpacked = Get16(bytes, block + 6);
            out[f].push_back({block + 8 + dataReserve, packed, start, block});
            start += unpacked;
            block += 8 + dataReserve + packed;
        }
        out[f].push_back({block, 0, start, block});   // the end
    }
    return out;
}

}  // namespace

std::vector<std::vector<uint64_t>> BlockStarts(const std::string& path) {
    std::vector<std::vector<uint64_t>> out;
    for (const auto& folder : ReadBlocks(Load(path))) {
        out.emplace_back();
        for (const BlockAt& b : folder) out.back().push_back(b.start);
    }
    return out;
}

void DamageBlock(const std::string& path, size_t folder, size_t block, size_t bytes, unsigned seed) {
    std::string cab = Load(path);
    const BlockAt b = ReadBlocks(cab).at(folder).at(block);
    if (b.packed == 0) throw std::invalid_argument("cabfix: no such block");
    unsigned x = seed * 2654435761u + 7;
    for (size_t i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        const size_t at = b.data + (x >> 8) % b.packed;
        cab[at] = static_cast<char>(cab[at] ^ (1 + (x >> 24) % 255));
    }
    Save(path, cab);
}

void SetUnpackedSize(const std::string& path, size_t folder, size_t block, uint16_t size) {
    std::string cab = Load(path);
    const BlockAt b = ReadBlocks(cab).at(folder).at(block);
    if (b.packed == 0) throw std::invalid_argument("cabfix: no such block");
    cab[b.head + 6] = static_cast<char>(size & 0xFF);
    cab[b.head + 7] = static_cast<char>(size >> 8);
    Save(path, cab);
}

void CutInBlock(const std::string& path, size_t folder, size_t block) {
    std::string cab = Load(path);
    const BlockAt b = ReadBlocks(cab).at(folder).at(block);
    if (b.packed < 2) throw std::invalid_argument("cabfix: no such block");
    cab.resize(b.data + b.packed / 2);
    Save(path, cab);
}

void BreakSignature(const std::string& path, size_t folder, size_t block) {
    std::string cab = Load(path);
    const BlockAt b = ReadBlocks(cab).at(folder).at(block);
    if (b.packed < 2 || cab.compare(b.data, 2, "CK") != 0) throw std::invalid_argument("cabfix: no MS-ZIP block");
    cab[b.data + 1] = 'X';
    Save(path, cab);
}

void Truncate(const std::string& path, size_t size) {
    std::string bytes = Load(path);
    bytes.resize(std::min(size, bytes.size()));
    Save(path, bytes);
}

}  // namespace cabfix
