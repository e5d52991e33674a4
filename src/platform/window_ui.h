// The user interface over a window backend (the Qt module when a display is
// present; tests hand in one of their own). It applies the box rules, keeps the
// program's pointer, and lets pending window messages run at most once every
// few milliseconds however often the code asks: a run with windows then costs
// little more than a silent one, and nothing waits longer than that interval.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui.h"
#include "platform/window_backend.h"

namespace plat {

class WindowUi : public Ui {
public:
    using TimeSource = std::function<std::chrono::steady_clock::time_point()>;
    // The interval between two runs of pending messages; now: the clock (tests).
    static constexpr std::chrono::milliseconds kEventInterval{5};
    explicit WindowUi(std::shared_ptr<WindowBackend> backend, TimeSource now = {});
    ~WindowUi() override;
    WindowUi(const WindowUi&) = delete;
    WindowUi& operator=(const WindowUi&) = delete;

    std::string Kind() const override { return "qt"; }
    int MsgBox(const std::string& prompt, int style, const std::string& title) override;
    void DoEvents() override;
    void WaitEvents(int32_t ms) override;
    void SetMousePointer(int pointer) override;
    int GetMousePointer() const override { return pointer_; }
    int32_t ScreenWidthTwips() const override;
    int32_t ScreenHeightTwips() const override;
    int32_t TwipsPerPixelX() const override;
    int32_t TwipsPerPixelY() const override;
    Rect VirtualScreenPixels() const override;
    int ScreenBitsPerPixel() const override { return backend_->Screen().bitsPerPixel; }

    WindowBackend& Backend() const { return *backend_; }

private:
    std::shared_ptr<WindowBackend> backend_;
    // A language set later reaches the backend in use.
    UiLanguageListener language_{[this](const std::string& l) { backend_->SetLanguage(l); }};
    TimeSource now_;
    std::chrono::steady_clock::time_point lastRun_{};
    bool ran_ = false;
    int pointer_ = vbDefault;
};

// The box a message box style asks for: its buttons, default, Esc answer and icon.
BoxRequest BoxOf(const std::string& prompt, int style, const std::string& title);

// The window backend of the interface in use; nullptr on the console and in
// scripted tests (their forms are in-memory windows).
WindowBackend* CurrentWindowBackend();

}  // namespace plat
