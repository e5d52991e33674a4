// Forms of the original user-interface layer: top-level windows whose position
// and size are twips, with load, unload, resize and key notifications, key
// preview, timers and the topmost band.
//
// A form is backed by a window of the window backend when one is in use (the
// Qt module), and by a plain in-memory window otherwise (console runs and
// tests with the scripted interface): the geometry, the notifications and the
// timers behave the same, only nothing is drawn. A form is also an automation object, so that the
// suite's classes can read and set its properties by name as COM clients did.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/ui.h"
#include "platform/window_backend.h"

namespace plat {

// The window messages and functions of the original that the suite calls.
enum : int32_t { HWND_TOP = 0, HWND_TOPMOST = -1, HWND_NOTOPMOST = -2 };
enum : uint32_t { SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOACTIVATE = 0x10, SWP_SHOWWINDOW = 0x40,
                  SWP_HIDEWINDOW = 0x80 };
enum : int { SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_XVIRTUALSCREEN = 76, SM_YVIRTUALSCREEN = 77,
             SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79 };
// Why a form unloads (QueryUnload's mode).
enum : int16_t { vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2 };

// The outer rectangle of one of our windows in screen pixels; false (and the
// rectangle untouched) for a handle that names no window.
bool GetWindowRect(int32_t hwnd, Rect& r);
// The screen position in pixels of a window's client area; false for an unknown handle.
bool GetClientOrigin(int32_t hwnd, int32_t& x, int32_t& y);
// Screen facts in pixels (the indexes above; 0 for others).
int32_t GetSystemMetrics(int index);
// Z-order, visibility and placement of one of our windows. HWND_TOPMOST and
// HWND_NOTOPMOST move it into or out of the topmost band; SWP_SHOWWINDOW shows
// it (and activates it unless SWP_NOACTIVATE), SWP_HIDEWINDOW hides it. False
// for an unknown handle.
bool SetWindowPos(int32_t hwnd, int32_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                  uint32_t flags);

// "Let pending window messages run": the interface's DoEvents, then what our
// in-memory windows have pending: a Ctrl+C on the console becomes Esc for the
// active form, and due timers tick.
void PumpEvents();

// Lets window messages run for as long as a window of the window backend is
// shown: the program ends only when its last open window is closed, as a
// window left open by a step that ended early (an info window after a
// run-time error) keeps it. Returns at once without a window backend (the
// console, tests with the scripted interface), where no window stays open.
void WaitWhileWindowsOpen();

class Form : public automation::Dispatchable, public WindowEvents {
public:
    // design: the form whose controls the window backend builds in its window.
    explicit Form(std::string name, std::string design = "");
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Automation: the properties a client of the original reached by name.
    const automation::ClassInfo& Class() const override;

    const std::string& Name() const { return name_; }
    bool IsLoaded() const { return loaded_; }
    // Loads the form when it is not loaded: creates its window (hidden) and runs Form_Load.
    void Load();
    // Unloads: QueryUnload (may refuse; then false), Unload (may refuse), then the
    // window goes away and the timers stop. True when the form is unloaded after it.
    bool Unload(int16_t mode = vbFormCode);

    // Outer geometry in twips (screen coordinates). Setting a size raises the
    // resize notification when the size changes.
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void SetLeft(double v);
    void SetTop(double v);
    void SetWidth(double v);
    void SetHeight(double v);
    void Move(double left, double top);
    // The client area in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;
    int16_t WindowState() const { return windowState_; }
    void SetWindowState(int16_t s);
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& c);
    bool Visible() const { return visible_; }
    void Show();  // loads when needed, shows and activates
    void Hide();
    bool TopMost() const { return topMost_; }
    // The window handle; loads the form, as reading hWnd did.
    int32_t hWnd();
    bool KeyPreview() const override { return keyPreview_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }

    // Resize notifications, delivered synchronously.
    int AdviseResize(std::function<void()> fn);
    void UnadviseResize(int cookie);

    // A key press as the window would receive it (a window delivers real ones;
    // the console's Ctrl+C and tests come through here).
    void PressKey(int16_t keyCode, int16_t shift = 0);

    // Timers owned by the form: enabled from the start, they run while the form
    // is loaded.
    int AddTimer(int intervalMs, std::function<void()> onTick);
    bool TimerEnabled(int id) const;
    int TimerInterval(int id) const;
    // Runs the timer's tick now (tests; the in-memory windows when due).
    void FireTimer(int id);

    // The backend's window while loaded with a window backend; nullptr otherwise.
    NativeWindow* Window() const { return window_; }

    // The form whose window is active (the last one shown or activated), or nullptr.
    static Form* ActiveForm();
    // Looks up a form by window handle.
    static Form* FromHwnd(int32_t hwnd);

    // What its window tells the form (tests stand in for a window here).
    void KeyDown(int16_t keyCode, int16_t shift) override { DeliverKey(keyCode, shift); }
    void CloseAsked(bool& refuse) override;
    void GeometryChanged() override;
    void Activated() override { Activate(); }
    void TimerTick(int id) override { FireTimer(id); }

    // Used by the window functions.
    void ApplyTopMost(bool on);
    void Activate();
    void DeliverKey(int16_t keyCode, int16_t shift);
    void RaiseResize();
    void TickDueTimers(std::chrono::steady_clock::time_point now);

protected:
    // The original's form events. Defaults do nothing.
    virtual void Form_Load() {}
    virtual void Form_QueryUnload(int16_t& cancel, int16_t unloadMode) {}
    virtual void Form_Unload(int16_t& cancel) {}
    virtual void Form_KeyDown(int16_t& keyCode, int16_t shift) {}
    virtual void Form_Resize() {}
    // The window system made the frame around the client area known (or changed
    // it) after the form was placed; the outer geometry was kept.
    virtual void Form_FrameChanged() {}
    // A window of the backend was made for the form (before Form_Load): its
    // controls show the form's state from here on.
    virtual void Form_WindowCreated() {}
    // The form's controls in its window; nothing without one.
    void SetControlText(const std::string& control, const std::string& text);
    void SetControlPicture(const std::string& control, int picture);

private:
    struct Timer {
        int intervalMs = 0;
        bool enabled = true;
        std::function<void()> onTick;
        std::chrono::steady_clock::time_point due{};
    };
    void DropWindow();
    void ApplyGeometry();
    void StartTimers();
    int32_t TwipsX() const;
    int32_t TwipsY() const;

    std::string name_;
    std::string design_;
    bool loaded_ = false;
    bool unloading_ = false;
    double left_ = 0, top_ = 0, width_ = 4800, height_ = 3600;
    int16_t windowState_ = vbNormal;
    std::string caption_;
    bool visible_ = false;
    bool topMost_ = false;
    bool keyPreview_ = false;
    int32_t hwnd_ = 0;
    bool applying_ = false;
    Rect lastClient_{-1, -1, -1, -1};  // client area last placed by code, pixels
    Rect lastMargins_;                 // the frame then
    NativeWindow* window_ = nullptr;
    std::map<int, std::function<void()>> resizeSinks_;
    int nextResizeCookie_ = 1;
    std::map<int, Timer> timers_;
    int nextTimer_ = 1;
};

}  // namespace plat
