// The names of the file layer's temporary files tell their writer: the name a
// writer in progress uses carries this process, and the reader of such names
// takes only that form.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/files.h"
#include "support/test_files.h"

namespace {

TEST(TempFileWriter, AWriterInProgressNamesThisProcess) {
    testutil::TempFolder tmp;
    auto w = plat::Files().CreateAtomic(tmp / "N2411112.ka1");
    w->Write("abc", 3);
    const auto namen = testutil::Listing(tmp.path());
    ASSERT_EQ(namen.size(), 1u);
    EXPECT_EQ(plat::TempFileWriter(namen[0]), std::optional<long>(::getpid())) << namen[0];
}

TEST(TempFileWriter, OnlyTheLayersFormNamesAWriter) {
    const struct {
        const char* name;
        std::optional<long> writer;
    } cases[] = {
        {".N861112.ka1.tmp9162-86", 9162},
        {".a.tmp1-0", 1},
        {".name.tmp.tmp12-3", 12},
        {".name with blank.tmp77-0", 77},
        {"N861112.ka1.tmp9162-86", std::nullopt},   // not hidden
        {".tmp9162-86", std::nullopt},              // no target name
        {".x.tmp9162", std::nullopt},
        {".x.tmp-86", std::nullopt},
        {".x.tmp9162-", std::nullopt},
        {".x.tmp91a2-86", std::nullopt},
        {".x.tmp0-1", std::nullopt},                // no process has id 0
        {".x.tmp99999999999-1", std::nullopt},      // nor one this large
        {".x.TMP12-1", std::nullopt},
        {".~1a2b3c4d", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::TempFileWriter(c.name), c.writer) << c.name;
}

}  // namespace
