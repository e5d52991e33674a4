// proc.cpp: the scope of a traced procedure, as the bodies of plain property
// procedures (trace.h) use it: their labels on the trace, the one statement
// 10, and what a failing get or let leaves behind.
#include <thread>

#include "trace_test_util.h"
#include "support/scripted_report_window.h"

using namespace trace_test;

namespace {

// A value whose assignment fails, to make the one statement of a property fail.
struct Brittle {
    int v = 0;
    bool fail = false;
    Brittle(int value, bool failing) : v(value), fail(failing) {}
    Brittle(const Brittle&) = default;
    Brittle& operator=(const Brittle& o) {
        if (o.fail) plat::Raise(plat::errOutOfMemory);
        v = o.v;
        return *this;
    }
};

TEST(TracedProperty, LabelsOfGetLetAndSet) {
    auto window = testutil::ResetDefaultForTests();
    trace::Recorder rec;
    int field = 1;
    EXPECT_EQ(trace::TracedGet("CMod", "Wert", field), 1);
    trace::TracedLet("CMod", "Wert", field, 2);
    trace::TracedSet("CMod", "Objekt", field, 3);
    EXPECT_EQ(field, 3);
    EXPECT_EQ(trace::TracedGetFrom<std::string>("CMod", "Text", [] { return std::string("t"); }), "t");
    EXPECT_EQ(rec.Lines(), (std::vector<std::string>{
                               "PUSH 1 CMod : Property (Get) Wert", "POP 1 CMod : Property (Get) Wert",
                               "PUSH 1 CMod : Property (Let) Wert", "POP 1 CMod : Property (Let) Wert",
                               "PUSH 1 CMod : Property (Set) Objekt", "POP 1 CMod : Property (Set) Objekt",
                               "PUSH 1 CMod : Property (Get) Text", "POP 1 CMod : Property (Get) Text"}));
    EXPECT_TRUE(window->shown.empty());
    trace::ResetDefault();
}

TEST(TracedProperty, FailingLetKeepsTheFieldAndReportsLine10) {
    auto window = testutil::ResetDefaultForTests();
    trace::Recorder rec;
    Brittle field(4, false);
    trace::TracedLet("CMod", "Wert", field, Brittle(5, true));
    EXPECT_EQ(field.v, 4);
    EXPECT_EQ(rec.Lines(), (std::vector<std::string>{"PUSH 1 CMod : Property (Let) Wert",
                                                     "ERROR 7 CMod : Property (Let) Wert : Line 10",
                                                     "POP 1 CMod : Property (Let) Wert"}));
    ASSERT_EQ(window->shown.size(), 1u);
    EXPECT_EQ(window->shown[0].line[0], 10);
    trace::ResetDefault();
}

// Work done beside the run's steps stays out of the trace, a failure in it
// included (no line, no report window, no error pending); the procedures
// after it, and those of other threads meanwhile, are traced as ever.
TEST(TracedProperty, ProceduresRunUnseenLeaveNoTrace) {
    auto window = testutil::ResetDefaultForTests();
    trace::Recorder rec;
    int field = 1;
    Brittle brittle(4, false);
    {
        const trace::Unseen beside;
        EXPECT_EQ(trace::TracedGet("CMod", "Wert", field), 1);
        trace::TracedLet("CMod", "Wert", brittle, Brittle(5, true));
        std::thread([&] { trace::TracedGet("CMod", "Anderswo", field); }).join();
    }
    EXPECT_EQ(brittle.v, 4);
    EXPECT_EQ(plat::Err().number, 0);
    trace::TracedGet("CMod", "Danach", field);
    EXPECT_EQ(rec.Lines(), (std::vector<std::string>{
                               "PUSH 1 CMod : Property (Get) Anderswo", "POP 1 CMod : Property (Get) Anderswo",
                               "PUSH 1 CMod : Property (Get) Danach", "POP 1 CMod : Property (Get) Danach"}));
    EXPECT_TRUE(window->shown.empty());
    trace::ResetDefault();
}

}  // namespace
