// The cache's threads beside the run's: a signal sent to the process is the
// run's to take, so a while in which the run holds the signals back holds
// with the cache's threads running.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cab_extract_env.h"
#include "components/dbconv/Abbruch.h"

namespace cab_test {

// The database swap holds SIGTERM back between its two renames. Sent while
// the hold lasts, and while the cache unpacks a folder on a thread of its own
// and its read-ahead thread waits for work, SIGTERM waits for the hold to
// end: what the run does inside the hold is done, and the signal ends the
// process after it.
TEST_F(CabExtract, ASignalSentInsideTheSwapsHoldWaitsForItsEndWhileTheCachesThreadsRun) {
    const Chapters made = MakeChapters(8, size_t(1) << 20, 3000);
    // One folder in the requests' order (unpacked ahead), one in reverse (a
    // thread of its own, busy with megabytes when the signal comes).
    WriteFoldersOf(src + "/Kap.cab", {{0, 1, 2, 3}, {7, 6, 5, 4}}, made.names, made.contents);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    const std::string inTheHold = tmp / "in-the-hold";
    EXPECT_EXIT(
        {
            CabCache cabs;
            cabs.WillAskFor(made.names);
            cabs.KeepOnDiskIn(scratch);
            if (ExtractFileFromCab("Kap.cab", "@" + made.names[0], dst + "/a", 1, src, &cabs) == 0) std::_Exit(2);
            {
                const dbconv::SignaleAufgeschoben hold;
                ::kill(::getpid(), SIGTERM);
                WriteBytes(inTheHold, "done");
            }
            std::_Exit(0);   // the signal ends the process as the hold ends
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(ReadBytes(inTheHold), "done");
}

}  // namespace cab_test
