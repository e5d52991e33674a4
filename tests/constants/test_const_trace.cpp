// What the constants' getters report to the error trace: one entry and one
// exit per read, FLAGS with its two nested reads, the label "Pub", and a
// failing getter that still leaves through its exit with the empty value.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "constants/constants.h"
#include "platform/automation/automation.h"
#include "trace/failsafe.h"
#include "trace/trace.h"
#include "support/scripted_report_window.h"

using namespace lodrin4;

using Lines = std::vector<std::string>;

namespace {

// Fixture that routes the trace's error reports to a scripted report window, so a test can count
// what reached the user through window_->shown; TearDown restores the default services so later
// tests do not share this window.
class ConstTrace : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_shared<testutil::ScriptedReportWindow>();
        trace::Services s;
        s.window = window_;
        // The window must be created before ResetDefault so that the trace keeps a live pointer to
        // it for the whole test.
        trace::ResetDefault(s);
    }
    void TearDown() override { trace::ResetDefault(); }
    std::shared_ptr<testutil::ScriptedReportWindow> window_;
};

}  // namespace

TEST_F(ConstTrace, FlagsShowsItsTwoReadsNested) {
    // The recorder collects trace lines from here on, each as "PUSH" or "POP", the nesting depth,
    // then "class : Property (Get) name".
    trace::Recorder rec;
    // FLAGS reads two other constants while it runs, so their entries and exits appear at depth 2
    // between FLAGS's own PUSH and POP at depth 1.
    EXPECT_EQ(gGlbConst().FLAGS(), 3);
    EXPECT_EQ(rec.Lines(), (Lines{"PUSH 1 CGlbConst : Property (Get) FLAGS",
                                  "PUSH 2 CGlbConst : Property (Get) SWP_NOMOVE",
                                  "POP 2 CGlbConst : Property (Get) SWP_NOMOVE",
                                  "PUSH 2 CGlbConst : Property (Get) SWP_NOSIZE",
                                  "POP 2 CGlbConst : Property (Get) SWP_NOSIZE",
                                  "POP 1 CGlbConst : Property (Get) FLAGS"}));
}

TEST_F(ConstTrace, FlagsThroughDispatchIsNestedToo) {
    trace::Recorder rec;
    // Reached by dispatch and in lower case, FLAGS still traces the same six lines with the same
    // nesting.
    EXPECT_EQ(automation::Predeclared("CGlbConst")->GetProperty("flags").AsLong(), 3);
    ASSERT_EQ(rec.Lines().size(), 6u);
    EXPECT_EQ(rec.Lines()[1], "PUSH 2 CGlbConst : Property (Get) SWP_NOMOVE");
    EXPECT_EQ(rec.Lines()[3], "PUSH 2 CGlbConst : Property (Get) SWP_NOSIZE");
}

TEST_F(ConstTrace, PubIsTracedWithACapitalP) {
    trace::Recorder rec;
    // The getter is called as pub(), but the trace label is "Pub".
    gGlbConst().pub();
    EXPECT_EQ(rec.Lines(), (Lines{"PUSH 1 CGlbConst : Property (Get) Pub", "POP 1 CGlbConst : Property (Get) Pub"}));
}

TEST_F(ConstTrace, EveryReadOneEntryAndOneExit) {
    trace::Recorder rec;
    gKorConst().KAT_JAHR_DIR();
    gKorConst().NoPassWord();
    gKorConst().TWIPS_TO_MM();
    gKorConst().LDP_KUERZEL();
    // A read through dispatch traces exactly like a typed getter read, with one PUSH and one POP.
    automation::Predeclared("CKorConst")->GetProperty("ZOVO_MATERIAL");
    gGlbConst().KAT_EXT();
    EXPECT_EQ(rec.Lines(), (Lines{"PUSH 1 CKorConst : Property (Get) KAT_JAHR_DIR",
                                  "POP 1 CKorConst : Property (Get) KAT_JAHR_DIR",
                                  "PUSH 1 CKorConst : Property (Get) NoPassWord",
                                  "POP 1 CKorConst : Property (Get) NoPassWord",
                                  "PUSH 1 CKorConst : Property (Get) TWIPS_TO_MM",
                                  "POP 1 CKorConst : Property (Get) TWIPS_TO_MM",
                                  "PUSH 1 CKorConst : Property (Get) LDP_KUERZEL",
                                  "POP 1 CKorConst : Property (Get) LDP_KUERZEL",
                                  "PUSH 1 CKorConst : Property (Get) ZOVO_MATERIAL",
                                  "POP 1 CKorConst : Property (Get) ZOVO_MATERIAL",
                                  "PUSH 1 CGlbConst : Property (Get) KAT_EXT",
                                  "POP 1 CGlbConst : Property (Get) KAT_EXT"}));
    // Every PUSH had a matching POP, so the depth is back to zero after the reads.
    EXPECT_EQ(trace::Default().Depth(), 0);
}

TEST_F(ConstTrace, PasswordReadIsTracedByNameOnly) {
    trace::Recorder rec;
    // The trace holds only the member name, never the value that was read.
    gKorConst().KORVO_PASSWORD();
    EXPECT_EQ(rec.Lines(), (Lines{"PUSH 1 CKorConst : Property (Get) KORVO_PASSWORD",
                                  "POP 1 CKorConst : Property (Get) KORVO_PASSWORD"}));
}

// A getter whose assignment fails: the error goes to the trace with line 10,
// the getter leaves through its exit, and the caller gets the empty value.
TEST_F(ConstTrace, FailingGetterReturnsTheEmptyValueAndReportsLine10) {
    trace::Recorder rec;
    std::string s = trace::TracedGetFrom<std::string>("CKorConst", "KAT_JAHR_DIR", []() -> std::string {
        throw std::bad_alloc();
    });
    EXPECT_EQ(s, "");
    // For int32_t the value-initialised result is 0.
    int32_t n = trace::TracedGetFrom<int32_t>("CKorConst", "PREIS_NETTO", []() -> int32_t {
        throw std::bad_alloc();
    });
    EXPECT_EQ(n, 0);
    // Each failing read gives three lines, PUSH, ERROR and POP, so two reads give 6.
    ASSERT_EQ(rec.Lines().size(), 6u);
    EXPECT_EQ(rec.Lines()[0], "PUSH 1 CKorConst : Property (Get) KAT_JAHR_DIR");
    EXPECT_EQ(rec.Lines()[1], "ERROR 7 CKorConst : Property (Get) KAT_JAHR_DIR : Line 10");
    EXPECT_EQ(rec.Lines()[2], "POP 1 CKorConst : Property (Get) KAT_JAHR_DIR");
    EXPECT_EQ(rec.Lines()[4], "ERROR 7 CKorConst : Property (Get) PREIS_NETTO : Line 10");
    // Each error is shown once in the report window, so two failures give two.
    EXPECT_EQ(window_->shown.size(), 2u);
}
