/*
 * Turns a WindowBackend into the program's Ui. BoxOf maps a message-box style to a BoxRequest,
 * which the backend shows. Screen queries ask the backend for ScreenFacts on every call and
 * multiply pixels by twips per pixel. DoEvents and WaitEvents share lastRun_ and ran_, so a wait
 * also restarts the DoEvents throttle.
 */
#include "platform/window_ui.h"

namespace plat {

BoxRequest BoxOf(const std::string& prompt, int style, const std::string& title) {
    BoxRequest box;
    box.text = prompt;
    box.title = BoxTitle(title);
    box.icon = style & 0x70;
    box.buttons = ButtonsOf(style);
    box.defaultAnswer = DefaultAnswerOf(style);
    // Esc answers Cancel where the box has it, and the only button of a one-button box.
    for (int b : box.buttons)
        if (b == vbCancel) box.escapeAnswer = vbCancel;
    // A vbOKOnly box lets Esc answer OK, while a Yes/No box keeps escapeAnswer 0, so Esc does
    // nothing there.
    if (!box.escapeAnswer && box.buttons.size() == 1) box.escapeAnswer = box.buttons[0];
    box.topMost = (style & (vbSystemModal | vbMsgBoxSetForeground)) != 0;
    return box;
}

WindowUi::WindowUi(std::shared_ptr<WindowBackend> backend, TimeSource now) : backend_(std::move(backend)), now_(std::move(now)) {
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

WindowUi::~WindowUi() = default;

int WindowUi::MsgBox(const std::string& prompt, int style, const std::string& title) {
    return backend_->MessageBox(BoxOf(prompt, style, title));
}

void WindowUi::DoEvents() {
    const auto now = now_();
    // The first call always runs because ran_ is still false. If a run ends at 10 ms, a call at 13
    // ms is skipped and one at 15 ms runs.
    if (ran_ && now - lastRun_ < kEventInterval) return;
    backend_->DoEvents();
    // Measured after the run: the interval is the program's own time between runs.
    lastRun_ = now_();
    ran_ = true;
}

void WindowUi::WaitEvents(int32_t ms) {
    backend_->WaitEvents(ms);
    lastRun_ = now_();
    ran_ = true;
}

void WindowUi::SetMousePointer(int pointer) {
    backend_->SetPointer(pointer);
    // Kept here so GetMousePointer returns the last value set without asking the backend.
    pointer_ = pointer;
}

int32_t WindowUi::ScreenWidthTwips() const {
    ScreenFacts s = backend_->Screen();
    // With the defaults, 1024 px times 15 gives 15360 twips.
    return s.widthPx * s.twipsPerPixelX;
}
int32_t WindowUi::ScreenHeightTwips() const {
    ScreenFacts s = backend_->Screen();
    return s.heightPx * s.twipsPerPixelY;
}
int32_t WindowUi::TwipsPerPixelX() const { return backend_->Screen().twipsPerPixelX; }
int32_t WindowUi::TwipsPerPixelY() const { return backend_->Screen().twipsPerPixelY; }
Rect WindowUi::VirtualScreenPixels() const { return backend_->Screen().virtualPx; }

WindowBackend* CurrentWindowBackend() {
    // The cast is null when the current interface is not a WindowUi, such as the console.
    auto* w = dynamic_cast<WindowUi*>(&CurrentUi());
    return w ? &w->Backend() : nullptr;
}

}  // namespace plat
