// What a program needs of a window system, as plain C++: message boxes, letting
// window messages run, the pointer, the screen, and top-level windows for forms.
//
// The Qt implementation lives in a module (a shared object) that the program
// opens only when a display is present, so that a run without windows maps no
// Qt library (platform/window_module.h). Both sides compile this header; the
// classes here are interfaces with every member inline or pure, and what
// crosses the boundary is plain data, standard strings and vectors, and calls
// through these interfaces: the module sees no symbol of the program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace plat {

// Window states of a form.
enum : int16_t { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

// A message box, with the box rules already applied by the caller.
struct BoxRequest {
    std::string text;   // lines broken by CR LF, as the original's boxes had them
    std::string title;  // the title it shows
    int icon = 0;       // vbCritical, vbQuestion, vbExclamation, vbInformation or 0
    std::vector<int> buttons;  // answers (vbOK ...), in order
    int defaultAnswer = vbOK;
    int escapeAnswer = 0;      // the answer of Esc and of the close box; 0: Esc does nothing
    bool topMost = false;
};

// The primary screen and the virtual screen (all monitors), in pixels.
struct ScreenFacts {
    int32_t widthPx = 1024, heightPx = 768;
    int32_t twipsPerPixelX = 15, twipsPerPixelY = 15;
    Rect virtualPx{0, 0, 1024, 768};
    int bitsPerPixel = 0;
};

// What a window tells its form; the form implements it.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    // With key preview the form sees a key before the control that has the focus.
    virtual bool KeyPreview() const = 0;
    virtual void KeyDown(int16_t keyCode, int16_t shift) = 0;
    // The close box or the window system's close; refuse keeps the window.
    virtual void CloseAsked(bool& refuse) = 0;
    // Moved, resized, its state or its frame changed.
    virtual void GeometryChanged() = 0;
    virtual void Activated() = 0;
    virtual void TimerTick(int id) = 0;
};

// A top-level window of a form. Rectangles are screen pixels; a frame
// rectangle holds the widths of the frame's four sides.
class NativeWindow {
public:
    // The window goes away: it tells its form nothing more, and it is deleted
    // once its own handlers (which may be running) have returned.
    virtual void Destroy() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual Rect ClientRect() const = 0;
    virtual void SetClientRect(const Rect& r) = 0;
    virtual Rect FrameWidths() const = 0;  // nothing before the window is on the screen
    virtual int16_t State() const = 0;     // vbNormal, vbMinimized, vbMaximized
    virtual void SetState(int16_t state) = 0;
    virtual void Show(bool activate) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void Raise() = 0;
    virtual void Activate() = 0;
    virtual void SetTopMost(bool on) = 0;  // a shown window stays shown
    virtual void ClientOrigin(int32_t& x, int32_t& y) const = 0;
    // Creates or changes a timer of the window; it ticks while enabled.
    virtual void SetTimer(int id, int intervalMs, bool enabled) = 0;
    // The form's own controls, built by the backend from the form's design.
    virtual void SetControlText(const std::string& control, const std::string& text) = 0;
    virtual void SetControlPicture(const std::string& control, int picture) = 0;

protected:
    ~NativeWindow() = default;  // only Destroy ends a window
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Shows a modal box; returns the answer.
    virtual int MessageBox(const BoxRequest& box) = 0;
    // Lets pending window messages run once.
    virtual void DoEvents() = 0;
    // Lets window messages run for about ms milliseconds, sleeping while none come.
    virtual void WaitEvents(int32_t ms) = 0;
    // The application-wide pointer (plat::MousePointer values and the original's others).
    virtual void SetPointer(int pointer) = 0;
    virtual ScreenFacts Screen() const = 0;
    // The language of the toolkit's own texts (box buttons): "de", "fr", "it",
    // ... ; "" for the user's locale.
    virtual void SetLanguage(const std::string& language) = 0;
    // A new hidden window for a form; design names the form whose controls
    // the backend builds in it ("" for none).
    virtual NativeWindow* CreateWindow(const std::string& design, WindowEvents& events) = 0;
    // What a module offers beyond these (the error report's view, a program's
    // own windows): an object whose type its name implies, or nullptr.
    virtual void* Extension(const std::string& name) = 0;
};

// How the program starts a module.
struct WindowModuleStart {
    std::string program;                 // the application's name and window class
    std::vector<std::string> platforms;  // the toolkit platforms to try, in order
    std::string language;                // as SetLanguage
};

// The module's one exported function, and its version: a module of another
// version is not used.
inline constexpr int kWindowModuleVersion = 1;
inline constexpr const char* kWindowModuleEntry = "lodrin_window_module";
using WindowModuleEntry = WindowBackend* (*)(int version, const WindowModuleStart& start, std::string& error);

}  // namespace plat
