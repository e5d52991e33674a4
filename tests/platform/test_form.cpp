// Forms without a window backend (console runs, the scripted interface): the
// unload steps and their refusals, the geometry in twips as the window
// functions see it in pixels, the resize notification, keys and timers only
// while the form is loaded.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/rterror.h"
#include "support/error_of.h"
#include "support/scripted_ui.h"

namespace {

// A form that records the events it gets and refuses to unload when told to.
class RecordingForm : public plat::Form {
public:
    RecordingForm() : Form("frmTest") {}
    std::vector<std::string> events;
    int16_t refuseQuery = 0, refuseUnload = 0;

protected:
    void Form_Load() override { events.push_back("Load"); }
    void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
        events.push_back("QueryUnload " + std::to_string(mode));
        cancel = refuseQuery;
    }
    void Form_Unload(int16_t& cancel) override {
        events.push_back("Unload");
        cancel = refuseUnload;
    }
    void Form_KeyDown(int16_t& keyCode, int16_t shift) override {
        events.push_back("Key " + std::to_string(keyCode) + " " + std::to_string(shift));
    }
    void Form_Resize() override { events.push_back("Resize"); }
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { plat::SetUi(ui_); }
    void TearDown() override { plat::SetUi(nullptr); }
    std::shared_ptr<testutil::ScriptedUi> ui_ = std::make_shared<testutil::ScriptedUi>();
    std::shared_ptr<RecordingForm> form_ = std::make_shared<RecordingForm>();
};

TEST_F(FormTest, EitherUnloadStepMayRefuseAndTheFormThenStaysLoaded) {
    struct Case {
        int16_t refuseQuery, refuseUnload;
        bool unloaded;
        std::vector<std::string> events;
    } cases[] = {
        {1, 0, false, {"Load", "QueryUnload 1"}},
        {0, 1, false, {"Load", "QueryUnload 1", "Unload"}},
        {0, 0, true, {"Load", "QueryUnload 1", "Unload"}},
    };
    for (const Case& c : cases) {
        auto f = std::make_shared<RecordingForm>();
        f->refuseQuery = c.refuseQuery;
        f->refuseUnload = c.refuseUnload;
        const int32_t hwnd = f->hWnd();  // reading the handle loads the form
        EXPECT_EQ(f->Unload(plat::vbFormCode), c.unloaded);
        EXPECT_EQ(f->IsLoaded(), !c.unloaded);
        EXPECT_EQ(f->events, c.events);
        // The handle names the form for as long as it is loaded.
        EXPECT_EQ(plat::Form::FromHwnd(hwnd), c.unloaded ? nullptr : f.get());
    }
}

TEST_F(FormTest, TheCloseBoxAsksWithItsOwnModeAndIsRefusedWithTheForm) {
    form_->Load();
    form_->refuseQuery = 1;
    bool refuse = false;
    form_->CloseAsked(refuse);
    EXPECT_TRUE(refuse);
    form_->refuseQuery = 0;
    form_->CloseAsked(refuse);
    EXPECT_FALSE(refuse);
    EXPECT_EQ(form_->events, (std::vector<std::string>{"Load", "QueryUnload 0", "QueryUnload 0", "Unload"}));
}

TEST_F(FormTest, GeometryInTwipsIsSeenInPixelsOfTheScreensOwnFactor) {
    for (const int32_t twips : {15, 12}) {
        ui_->twipsX = ui_->twipsY = twips;
        auto f = std::make_shared<RecordingForm>();
        f->Move(100 * twips, 200 * twips);
        f->SetWidth(300 * twips);
        f->SetHeight(150 * twips);
        plat::Rect r;
        ASSERT_TRUE(plat::GetWindowRect(f->hWnd(), r));
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.top, 200);
        EXPECT_EQ(r.right, 400);
        EXPECT_EQ(r.bottom, 350);
        // Into the topmost band and placed anew, in pixels.
        ASSERT_TRUE(plat::SetWindowPos(f->hWnd(), plat::HWND_TOPMOST, 10, 20, 30, 40, 0));
        EXPECT_TRUE(f->TopMost());
        EXPECT_EQ(f->Left(), 10.0 * twips);
        EXPECT_EQ(f->Top(), 20.0 * twips);
        EXPECT_EQ(f->Width(), 30.0 * twips);
        EXPECT_EQ(f->Height(), 40.0 * twips);
        // Out of the band, neither moved nor sized; then hidden.
        ASSERT_TRUE(plat::SetWindowPos(f->hWnd(), plat::HWND_NOTOPMOST, 0, 0, 0, 0,
                                       plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_SHOWWINDOW));
        EXPECT_FALSE(f->TopMost());
        EXPECT_EQ(f->Left(), 10.0 * twips);
        EXPECT_TRUE(f->Visible());
        EXPECT_EQ(plat::Form::ActiveForm(), f.get());
        ASSERT_TRUE(plat::SetWindowPos(f->hWnd(), plat::HWND_TOP, 0, 0, 0, 0, plat::SWP_HIDEWINDOW));
        EXPECT_FALSE(f->Visible());
        EXPECT_EQ(plat::Form::ActiveForm(), nullptr);
    }
    // A handle that names no form.
    plat::Rect r{1, 2, 3, 4};
    EXPECT_FALSE(plat::GetWindowRect(0x7fff0000, r));
    EXPECT_EQ(r.left, 1);
    EXPECT_FALSE(plat::SetWindowPos(0x7fff0000, plat::HWND_TOPMOST, 0, 0, 0, 0, 0));
}

TEST_F(FormTest, AResizeIsToldOnlyOfAChangedSizeOfALoadedForm) {
    int sinkCalls = 0;
    const int cookie = form_->AdviseResize([&] { ++sinkCalls; });
    form_->SetWidth(6000);  // not loaded yet: nobody to tell
    form_->Load();
    form_->SetWidth(6000);  // the same size
    form_->Move(10, 20);    // a move is no resize
    EXPECT_EQ(sinkCalls, 0);
    form_->SetHeight(5000);
    form_->SetWindowState(plat::vbMaximized);
    EXPECT_EQ(sinkCalls, 2);
    form_->UnadviseResize(cookie);
    form_->SetHeight(4000);
    EXPECT_EQ(sinkCalls, 2);
    EXPECT_EQ(form_->events, (std::vector<std::string>{"Load", "Resize", "Resize", "Resize"}));
    EXPECT_EQ(testutil::ErrorOf([&] { form_->SetWindowState(7); }), plat::errInvalidCall);
}

TEST_F(FormTest, KeysAndTimersReachOnlyALoadedForm) {
    int ticks = 0;
    const int timer = form_->AddTimer(60000, [&] { ++ticks; });
    EXPECT_TRUE(form_->TimerEnabled(timer));
    EXPECT_EQ(form_->TimerInterval(timer), 60000);
    form_->PressKey(27);
    form_->FireTimer(timer);
    EXPECT_EQ(ticks, 0);

    form_->Load();
    const auto loaded = std::chrono::steady_clock::now();
    form_->PressKey(27, 1);
    form_->TickDueTimers(loaded);  // not due yet
    EXPECT_EQ(ticks, 0);
    form_->TickDueTimers(loaded + std::chrono::minutes(2));
    EXPECT_EQ(ticks, 1);
    form_->TickDueTimers(loaded + std::chrono::minutes(2));  // due again a minute later only
    EXPECT_EQ(ticks, 1);

    ASSERT_TRUE(form_->Unload());
    form_->PressKey(27);
    form_->FireTimer(timer);
    form_->TickDueTimers(loaded + std::chrono::hours(1));
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(form_->events, (std::vector<std::string>{"Load", "Key 27 1", "QueryUnload 1", "Unload"}));
}

}  // namespace
