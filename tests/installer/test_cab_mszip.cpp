// The MS-ZIP folders MsZipFolder inflates: each frame reaches back into the
// window as libmspack keeps it (after a short frame, the end of the frame
// before stands behind it), a frame is as long as libmspack counts it, and a
// folder passed over or given in pieces reads as the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cab_extract_env.h"
#include "installer/cab_mszip.h"
#include "platform/files.h"

namespace cab_test {

namespace {

using lodrin4::cab::FolderTable;
using lodrin4::cab::MsZipFolder;
using lodrin4::cab::ReadFolderTable;
using lodrin4::cab::Sink;

// Bytes that do not compress: only what a frame finds in its history shrinks.
std::string Noise(size_t size, unsigned seed) {
    std::string s(size, '\0');
    unsigned x = seed * 2654435761u + 3;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 23);
    }
    return s;
}

class StringSink final : public Sink {
public:
    void Write(const char* p, size_t n) override { bytes.append(p, n); }
    std::string bytes;
};

// A stream of frames of 32 kB and of short ones, each frame but the first
// made of pieces of the window before it: of the short frame just before,
// and of the end of the full frame behind it, which only the window as
// libmspack keeps it still holds where it does.
struct Framed {
    std::vector<size_t> frames;
    std::string stream;
};
Framed ReachingBack() {
    Framed f;
    const std::string full = Noise(32768, 1), shortOne = Noise(1000, 2);
    f.frames = {32768, 1000, 32768, 500};
    f.stream = full + shortOne;
    // The window after the short frame: the short frame, then the full one from 1000 on.
    const std::string window = shortOne + full.substr(1000);
    std::string third;
    while (third.size() < 32768) third += window.substr(20000 + third.size() % 5000, 700) + shortOne.substr(0, 300);
    third.resize(32768);
    f.stream += third + Noise(500, 3) + third.substr(4000, 9000);
    return f;
}

}  // namespace

// Members over frames that reach back into the window, a short frame among
// them: libmspack unpacks them as written (the writer's window is its own),
// and so does the cache, in any order, through MsZipFolder.
TEST_F(CabExtract, FramesReachingBackIntoTheWindowUnpackAsLibmspackUnpacksThem) {
    const Framed f = ReachingBack();
    std::vector<cabfix::Member> members;
    std::vector<std::string> names;
    for (size_t at = 0, k = 0; at < f.stream.size(); at += 7000, ++k) {
        names.push_back(ChapterName(static_cast<unsigned>(k)));
        members.push_back({names.back(), f.stream.substr(at, 7000)});
    }
    const std::string cab = src + "/Kap.cab";
    cabfix::WriteMsZipFrames(cab, members, f.frames);
    for (const cabfix::Member& m : members)
        ASSERT_TRUE(LibmspackAlone(cab, m.name, tmp / "alone") == m.data) << m.name;   // the writer is right
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    for (const std::vector<std::string>* order : {&names, &reversed}) {
        CabCache cabs;
        cabs.WillAskFor(*order);
        for (const std::string& name : *order) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            const size_t k = static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == members[k].data) << name;
        }
    }
}

// A block whose header gives another size than its frame unpacks to: the
// chapters come out as libmspack unpacks them, which counts the frame as its
// stream unpacks, as they were packed.
TEST_F(CabExtract, ABlockWhoseHeaderGivesAnotherSizeUnpacksAsLibmspackUnpacksIt) {
    std::vector<cabfix::Member> members;
    std::vector<std::string> names;
    for (unsigned k = 0; k < 8; ++k) {
        names.push_back(ChapterName(k));
        members.push_back({names.back(), Data(20000, 40 + k)});
    }
    const std::string cab = src + "/Kap.cab";
    cabfix::WriteMsZipFrames(cab, members, {});
    // Block 2 (unpacked bytes 65536 on, inside chapter 3): a byte less in its header.
    cabfix::SetUnpackedSize(cab, 0, 2, 32767);
    for (size_t k : {size_t(2), size_t(3), size_t(7)})
        ASSERT_TRUE(LibmspackAlone(cab, names[k], tmp / "alone") == members[k].data) << names[k];
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    for (const std::vector<std::string>* order : {&names, &reversed}) {
        CabCache cabs;
        cabs.WillAskFor(*order);
        for (const std::string& name : *order) {
            const size_t k = static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == members[k].data) << name;
        }
    }
}

// A frame that unpacks past the window (its stream holds 40000 bytes, its
// block's header says 32768) does not end within the window: the members
// before it come out, the one in it and the one after it fail, in any order.
TEST_F(CabExtract, AFrameThatUnpacksPastTheWindowFails) {
    std::vector<std::string> names;
    for (unsigned k = 0; k < 3; ++k) names.push_back(ChapterName(k));
    const std::string data = Data(32768 + 40000, 77);
    const std::vector<cabfix::Member> members = {
        {names[0], data.substr(0, 32768)}, {names[1], data.substr(32768, 30000)}, {names[2], data.substr(62768)}};
    const std::string cab = src + "/Kap.cab";
    cabfix::WriteMsZipFrames(cab, members, {32768, 40000});
    cabfix::SetUnpackedSize(cab, 0, 1, 32768);
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    for (const std::vector<std::string>* order : {&names, &reversed}) {
        CabCache cabs;
        cabs.WillAskFor(*order);
        const Outcomes o = AskFor(*order, cabs);
        for (size_t n = 0; n < order->size(); ++n) {
            const bool first = (*order)[n] == names[0];
            EXPECT_EQ(o.results[n], first ? 1 : 0) << (*order)[n];
            if (first) {
                EXPECT_TRUE(o.contents[n] == members[0].data);
            }
        }
    }
}

// The folder on its own: passed over and given in pieces of any size, it
// reads as the stream written; past its end, or once a frame fails, nothing
// more comes, and what failed is not given.
TEST(MsZipFolder, PassedOverAndGivenInPiecesItReadsAsTheStream) {
    testutil::TempFolder tmp{"mszip"};
    const Framed f = ReachingBack();
    const std::string cab = tmp / "k.cab";
    cabfix::WriteMsZipFrames(cab, {{"a", f.stream}}, f.frames);
    std::unique_ptr<plat::FileReader> archive = plat::Files().OpenRead(cab);
    const std::optional<FolderTable> table = ReadFolderTable(*archive, 1);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->folders.at(0).count, 5u);
    for (size_t piece : {size_t(1), size_t(999), size_t(32768), size_t(40000)}) {
        SCOPED_TRACE(piece);
        MsZipFolder folder(*archive, table->folders[0], table->dataReserve, nullptr);
        StringSink sink;
        std::string expected;
        bool give = true;
        while (folder.Position() < f.stream.size()) {
            const size_t n = std::min(piece, f.stream.size() - folder.Position());
            if (give) {
                ASSERT_TRUE(folder.Give(n, sink));
                expected += f.stream.substr(folder.Position() - n, n);
            } else {
                ASSERT_TRUE(folder.Skip(n));
            }
            give = !give;
        }
        EXPECT_TRUE(sink.bytes == expected);
        EXPECT_FALSE(folder.Give(1, sink));   // nothing after the end
    }
    // The archive cut in the middle of block 2: the bytes before it come, and
    // nothing from it on.
    cabfix::CutInBlock(cab, 0, 2);
    archive = plat::Files().OpenRead(cab);
    MsZipFolder folder(*archive, table->folders[0], table->dataReserve, nullptr);
    StringSink sink;
    EXPECT_TRUE(folder.Give(33768, sink));
    EXPECT_FALSE(folder.Give(1, sink));
    EXPECT_FALSE(folder.Skip(1));
    EXPECT_TRUE(sink.bytes == f.stream.substr(0, 33768));
}

// A stop set before a frame ends the unpacking there.
TEST(MsZipFolder, AStopSetEndsItBeforeTheNextFrame) {
    testutil::TempFolder tmp{"mszip"};
    const std::string cab = tmp / "k.cab";
    const std::string data = Data(5 * 32768, 9);
    cabfix::WriteMsZipFrames(cab, {{"a", data}}, {});
    std::unique_ptr<plat::FileReader> archive = plat::Files().OpenRead(cab);
    const std::optional<FolderTable> table = ReadFolderTable(*archive, 1);
    ASSERT_TRUE(table);
    std::atomic<int64_t> read{0};
    MsZipFolder folder(*archive, table->folders[0], table->dataReserve, &read);
    std::atomic<bool> stop{false};
    StringSink sink;
    ASSERT_TRUE(folder.Give(40000, sink, &stop));
    stop = true;
    EXPECT_TRUE(folder.Give(32768 * 2 - 40000, sink, &stop));   // the frame under way is had whole
    EXPECT_FALSE(folder.Give(1, sink, &stop));
    EXPECT_TRUE(sink.bytes == data.substr(0, 32768 * 2));
    EXPECT_GT(read.load(), 0);
}

}  // namespace cab_test
