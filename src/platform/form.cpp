/*
 * Implements forms as top-level windows registered by handle in a process-wide map, with outer
 * geometry kept in twips and converted to pixels using the current interface's twips per pixel.
 * Load gives the form a handle, asks the window backend for a native window if there is one, then
 * starts the timers and runs Form_Load. Unload runs QueryUnload and Unload, either of which may
 * cancel, before it drops the window and the registration. Geometry flows both ways: the setters
 * push twips to the window through ApplyGeometry, and the window's GeometryChanged notification
 * pulls pixels back, with applying_ muting that echo. Without a native window, PumpEvents turns
 * the console's Ctrl+C into Esc and ticks due timers, and the window functions at the end resolve
 * handles through the same map.
 */
#include "platform/form.h"

#include <algorithm>
#include <cmath>

#include "platform/rterror.h"
#include "platform/window_ui.h"

namespace plat {

namespace {

// A function-local static, so the map exists on first use; it holds raw pointers, removed again by
// Unload and the destructor.
std::map<int32_t, Form*>& Windows() {
    static std::map<int32_t, Form*> w;
    return w;
}
// Each Load takes the next value and adds 4: the first form gets 0x10010, the second 0x10014, and
// a reloaded form never gets its old handle back.
int32_t g_nextHwnd = 0x10010;
// The form last shown or activated; cleared when it hides, unloads or is destroyed.
Form* g_active = nullptr;
// The form whose showing made Ctrl+C the console's Esc; its closing undoes that.
Form* g_interruptOwner = nullptr;

// Only the owning form removes the console handler; other forms closing leave it installed.
void DropInterruptHandlerOf(const Form* f) {
    if (g_interruptOwner != f) return;
    g_interruptOwner = nullptr;
    ConsoleUi::RemoveInterruptHandler();
}

// Rounds to the nearest pixel: at 15 twips per pixel, 4800 twips gives 320 and 7 gives 0. Callers
// pass a nonzero tpp.
int32_t Px(double twips, int32_t tpp) {
    return static_cast<int32_t>(std::lround(twips / tpp));
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The outer rectangle of a window in pixels: its client area plus the frame.
Rect OuterRect(const NativeWindow& w) {
    // FrameWidths holds the frame thickness on each side, not coordinates: client
    // {100,130,420,370} with frame {8,30,8,8} gives outer {92,100,428,378}.
    Rect c = w.ClientRect(), f = w.FrameWidths();
    return {c.left - f.left, c.top - f.top, c.right + f.right, c.bottom + f.bottom};
}

}  // namespace

// ------------------------------------------------------------------ form

Form::Form(std::string name, std::string design) : name_(std::move(name)), design_(std::move(design)) {}

// After Unload hwnd_ is 0, so the erase is skipped; the other steps leave no global pointing at
// the destroyed form.
Form::~Form() {
    DropWindow();
    if (hwnd_) Windows().erase(hwnd_);
    if (g_active == this) g_active = nullptr;
    DropInterruptHandlerOf(this);
}

// Falls back to 15 when the interface reports none, so Px never divides by zero.
int32_t Form::TwipsX() const {
    int32_t t = CurrentUi().TwipsPerPixelX();
    return t > 0 ? t : 15;
}
int32_t Form::TwipsY() const {
    int32_t t = CurrentUi().TwipsPerPixelY();
    return t > 0 ? t : 15;
}

// Loading twice does nothing. The handle is registered before the window is created, so FromHwnd
// finds the form inside Form_WindowCreated and Form_Load.
void Form::Load() {
    if (loaded_) return;
    loaded_ = true;
    hwnd_ = g_nextHwnd;
    g_nextHwnd += 4;
    Windows()[hwnd_] = this;
    // With no backend, or no window from it, the form stays loaded with window_ null and works as
    // an in-memory window.
    if (WindowBackend* backend = CurrentWindowBackend()) {
        window_ = backend->CreateWindow(design_, *this);
        if (window_) {
            window_->SetCaption(caption_);
            Form_WindowCreated();
            ApplyGeometry();
        }
    }
    // Timers get their first due time even without a window; Form_Load runs last, on a fully
    // set-up form.
    StartTimers();
    Form_Load();
}

bool Form::Unload(int16_t mode) {
    // Already unloaded gives true at once; a nested call while this one tears down gives false,
    // since loaded_ is still true.
    if (!loaded_ || unloading_) return !loaded_;
    // The unload step may drop the last outside reference (a placement object
    // holding the form); keep the form alive until the unload is done.
    std::shared_ptr<Dispatchable> keep = weak_from_this().lock();
    int16_t cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel) return false;
    cancel = 0;
    Form_Unload(cancel);
    if (cancel) return false;
    // From here on the unload can no longer be refused.
    unloading_ = true;
    DropWindow();  // may be inside one of its own event handlers: the backend deletes it later
    Windows().erase(hwnd_);
    // Cleared so the destructor skips the erase; a later Load assigns a new handle.
    hwnd_ = 0;
    if (g_active == this) g_active = nullptr;
    DropInterruptHandlerOf(this);
    visible_ = false;
    topMost_ = false;
    // The timers stay in timers_ but stop firing, as FireTimer and TickDueTimers check loaded_; a
    // reload schedules them again.
    loaded_ = false;
    unloading_ = false;
    return true;
}

// window_ is cleared before Destroy, so notifications it triggers find no window and
// GeometryChanged returns early.
void Form::DropWindow() {
    if (!window_) return;
    NativeWindow* w = window_;
    window_ = nullptr;
    w->Destroy();
}

// Example at 15 twips per pixel: left 0, top 0, 4800×3600 twips, frame {4,23,4,4} gives client
// {4,23,316,236}.
void Form::ApplyGeometry() {
    if (!window_) return;
    // applying_ makes GeometryChanged ignore what SetClientRect reports, so pixel rounding never
    // feeds back into the twips.
    applying_ = true;
    int32_t tx = TwipsX(), ty = TwipsY();
    // The form's geometry is the outer one; the window system places the client area.
    const Rect f = window_->FrameWidths();
    const int32_t left = Px(left_, tx), top = Px(top_, ty);
    Rect client{left + f.left, top + f.top, left + Px(width_, tx) - f.right, top + Px(height_, ty) - f.bottom};
    // A frame larger than the size still leaves a client area of at least one pixel.
    client.right = std::max(client.left + 1, client.right);
    client.bottom = std::max(client.top + 1, client.bottom);
    window_->SetClientRect(client);
    // Remembered so GeometryChanged can tell this placement from a move by the user.
    lastClient_ = client;
    lastMargins_ = f;
    applying_ = false;
}

void Form::GeometryChanged() {
    if (!window_ || applying_) return;
    // Normal state on both sides with an unchanged client area means the window is where
    // ApplyGeometry put it.
    if (window_->State() == vbNormal && windowState_ == vbNormal && SameRect(window_->ClientRect(), lastClient_)) {
        // Where we put it: only the frame may have become known; place the
        // client area again so that the outer rectangle stays as set.
        if (!SameRect(window_->FrameWidths(), lastMargins_)) {
            ApplyGeometry();
            Form_FrameChanged();
        }
        return;
    }
    int32_t tx = TwipsX(), ty = TwipsY();
    const Rect fg = OuterRect(*window_);
    // Keep the exact twips set by code unless the window really moved or changed size.
    if (fg.left != Px(left_, tx)) left_ = double(fg.left) * tx;
    if (fg.top != Px(top_, ty)) top_ = double(fg.top) * ty;
    bool sized = false;
    if (fg.right - fg.left != Px(width_, tx)) { width_ = double(fg.right - fg.left) * tx; sized = true; }
    if (fg.bottom - fg.top != Px(height_, ty)) { height_ = double(fg.bottom - fg.top) * ty; sized = true; }
    const int16_t ws = window_->State();
    // A state change counts as a resize even when the pixel sizes match.
    if (ws != windowState_) { windowState_ = ws; sized = true; }
    if (sized) RaiseResize();
}

// Left, Top and Move raise no resize.
void Form::SetLeft(double v) {
    left_ = v;
    ApplyGeometry();
}
void Form::SetTop(double v) {
    top_ = v;
    ApplyGeometry();
}
void Form::SetWidth(double v) {
    // Compared in twips, so a change that rounds to the same pixel size still raises a resize.
    bool changed = v != width_;
    width_ = v;
    ApplyGeometry();
    if (changed) RaiseResize();
}
void Form::SetHeight(double v) {
    bool changed = v != height_;
    height_ = v;
    ApplyGeometry();
    if (changed) RaiseResize();
}
void Form::Move(double left, double top) {
    left_ = left;
    top_ = top;
    ApplyGeometry();
}

// Without a window no frame is known, so the client area is the outer size; with one, 4800 twips
// minus an 8-pixel frame at 15 gives 4680.
double Form::ScaleWidth() const {
    if (!window_) return width_;
    const Rect f = window_->FrameWidths();
    return width_ - double(f.left + f.right) * TwipsX();
}
double Form::ScaleHeight() const {
    if (!window_) return height_;
    const Rect f = window_->FrameWidths();
    return height_ - double(f.top + f.bottom) * TwipsY();
}

void Form::SetWindowState(int16_t s) {
    // The range is checked before the form is loaded.
    if (s < vbNormal || s > vbMaximized) Raise(errInvalidCall);
    Load();
    if (s == windowState_) return;
    windowState_ = s;
    if (window_) {
        // Muted so the window's notifications neither overwrite windowState_ nor raise a second
        // resize; RaiseResize runs once below.
        applying_ = true;
        window_->SetState(s);
        applying_ = false;
    }
    RaiseResize();
}

void Form::SetCaption(const std::string& c) {
    caption_ = c;
    if (window_) window_->SetCaption(c);
}

void Form::Show() {
    Load();
    // Form_Load may unload the form again; then nothing is shown.
    if (!loaded_) return;
    visible_ = true;
    if (window_) {
        window_->Show(true);
        // Placed again after showing, because the frame widths ApplyGeometry uses may change then.
        ApplyGeometry();
    } else if (CurrentUi().Kind() == "console" && !g_interruptOwner) {
        // On the console Ctrl+C stands for Esc in a shown window.
        if (ConsoleUi::InstallInterruptHandler()) g_interruptOwner = this;
    }
    Activate();
}

// Hiding does not unload: in-memory timers keep ticking.
void Form::Hide() {
    visible_ = false;
    if (window_) window_->Hide();
    if (g_active == this) g_active = nullptr;
}

void Form::Activate() {
    g_active = this;
}

// Reading the handle of an unloaded form loads it and runs Form_Load.
int32_t Form::hWnd() {
    Load();
    return hwnd_;
}

void Form::ApplyTopMost(bool on) {
    topMost_ = on;
    if (window_) {
        window_->SetTopMost(on);
        // Placement is applied again only for a visible window.
        if (window_->IsVisible()) ApplyGeometry();
    }
}

// Cookies start at 1 and are never reused during the form's life.
int Form::AdviseResize(std::function<void()> fn) {
    int c = nextResizeCookie_++;
    resizeSinks_[c] = std::move(fn);
    return c;
}
void Form::UnadviseResize(int cookie) {
    resizeSinks_.erase(cookie);
}

void Form::RaiseResize() {
    // Nothing is raised before Load, which covers setters called on an unloaded form.
    if (!loaded_) return;
    Form_Resize();
    // A sink may unadvise itself or set a size (which notifies again).
    std::vector<int> cookies;
    for (auto& s : resizeSinks_) cookies.push_back(s.first);
    for (int c : cookies) {
        auto it = resizeSinks_.find(c);
        if (it != resizeSinks_.end()) {
            auto fn = it->second;
            fn();
        }
    }
}

void Form::PressKey(int16_t keyCode, int16_t shift) {
    DeliverKey(keyCode, shift);
}

void Form::DeliverKey(int16_t keyCode, int16_t shift) {
    if (!loaded_) return;
    // Form_KeyDown takes the code by reference; its changes stay in this copy.
    int16_t k = keyCode;
    Form_KeyDown(k, shift);
}

void Form::CloseAsked(bool& refuse) {
    // The refusal is whatever Unload reports for the close-box mode.
    refuse = !Unload(vbFormControlMenu);
}

// Ids start at 1; the timer is scheduled by StartTimers at the next Load.
int Form::AddTimer(int intervalMs, std::function<void()> onTick) {
    int id = nextTimer_++;
    Timer& t = timers_[id];
    t.intervalMs = intervalMs;
    t.onTick = std::move(onTick);
    return id;
}

bool Form::TimerEnabled(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second.enabled;
}
// Unknown ids read as interval 0 and not enabled.
int Form::TimerInterval(int id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second.intervalMs;
}

void Form::FireTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end() || !loaded_) return;
    // Copied so the callable survives a tick that changes timers_ or unloads the form.
    auto fn = it->second.onTick;
    if (fn) fn();
}

void Form::StartTimers() {
    auto now = std::chrono::steady_clock::now();
    for (auto& [id, t] : timers_) {
        t.due = now + std::chrono::milliseconds(t.intervalMs);
        // With a window, the window runs the timers and reports each tick through TimerTick.
        if (window_) window_->SetTimer(id, t.intervalMs, t.enabled);
    }
}

void Form::TickDueTimers(std::chrono::steady_clock::time_point now) {
    // Only loaded in-memory forms tick here. Due ids are collected first, since a tick can unload
    // the form or change timers_.
    if (window_ || !loaded_) return;
    std::vector<int> ids;
    for (auto& [id, t] : timers_)
        if (t.enabled && t.intervalMs > 0 && t.due <= now) ids.push_back(id);
    for (int id : ids) {
        auto it = timers_.find(id);
        if (it == timers_.end() || !loaded_) break;
        // The next due time counts from now, so a late pump fires once: 100 ms interval pumped 250
        // ms late gives one tick, then now+100.
        it->second.due = now + std::chrono::milliseconds(it->second.intervalMs);
        FireTimer(id);
    }
}

void Form::SetControlText(const std::string& control, const std::string& text) {
    if (window_) window_->SetControlText(control, text);
}

void Form::SetControlPicture(const std::string& control, int picture) {
    if (window_) window_->SetControlPicture(control, picture);
}

Form* Form::ActiveForm() {
    return g_active;
}

Form* Form::FromHwnd(int32_t hwnd) {
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second;
}

// ------------------------------------------------------------------ automation

const automation::ClassInfo& Form::Class() const {
    using namespace automation;
    // Built once, on the first call, and shared by every form. Dispids follow insertion order from
    // 1 (Left get 1, Left let 2), so reordering the adds renumbers members.
    static const ClassInfo info = [] {
        ClassInfo c;
        c.name = "Form";
        c.flags = 0;
        c.defaultInterface = {"Form", "", kDualInterfaceFlags};
        c.defined = true;
        auto F = [](Dispatchable& o) -> Form& { return static_cast<Form&>(o); };
        auto add = [&c](std::string n, MemberKind k, VarType t, Handler h, std::vector<ParamInfo> p = {}) {
            MemberInfo m;
            m.name = std::move(n);
            m.kind = k;
            m.type = t;
            m.params = std::move(p);
            m.handler = std::move(h);
            m.dispid = static_cast<int32_t>(c.members.size() + 1);
            c.members.push_back(std::move(m));
        };
        auto geo = [&](const char* n, double (Form::*get)() const, void (Form::*set)(double)) {
            add(n, MemberKind::PropertyGet, VarType::Single,
                [F, get](Dispatchable& o, Args&) { return Variant(static_cast<float>((F(o).*get)())); });
            add(n, MemberKind::PropertyLet, VarType::Single, [F, set](Dispatchable& o, Args& a) {
                (F(o).*set)(a.back().AsDouble());
                return Variant();
            });
        };
        geo("Left", &Form::Left, &Form::SetLeft);
        geo("Top", &Form::Top, &Form::SetTop);
        geo("Width", &Form::Width, &Form::SetWidth);
        geo("Height", &Form::Height, &Form::SetHeight);
        add("ScaleWidth", MemberKind::PropertyGet, VarType::Single,
            [F](Dispatchable& o, Args&) { return Variant(static_cast<float>(F(o).ScaleWidth())); });
        add("ScaleHeight", MemberKind::PropertyGet, VarType::Single,
            [F](Dispatchable& o, Args&) { return Variant(static_cast<float>(F(o).ScaleHeight())); });
        add("WindowState", MemberKind::PropertyGet, VarType::Integer,
            [F](Dispatchable& o, Args&) { return Variant(F(o).WindowState()); });
        add("WindowState", MemberKind::PropertyLet, VarType::Integer, [F](Dispatchable& o, Args& a) {
            F(o).SetWindowState(a.back().AsInteger());
            return Variant();
        });
        add("Caption", MemberKind::PropertyGet, VarType::String,
            [F](Dispatchable& o, Args&) { return Variant(F(o).Caption()); });
        add("Caption", MemberKind::PropertyLet, VarType::String, [F](Dispatchable& o, Args& a) {
            F(o).SetCaption(a.back().AsString());
            return Variant();
        });
        add("Name", MemberKind::PropertyGet, VarType::String,
            [F](Dispatchable& o, Args&) { return Variant(F(o).Name()); });
        add("Visible", MemberKind::PropertyGet, VarType::Boolean,
            [F](Dispatchable& o, Args&) { return Variant(F(o).Visible()); });
        add("Visible", MemberKind::PropertyLet, VarType::Boolean, [F](Dispatchable& o, Args& a) {
            if (a.back().AsBoolean())
                F(o).Show();
            else
                F(o).Hide();
            return Variant();
        });
        add("Enabled", MemberKind::PropertyGet, VarType::Boolean,
            [](Dispatchable&, Args&) { return Variant(true); });
        add("MDIChild", MemberKind::PropertyGet, VarType::Boolean,
            [](Dispatchable&, Args&) { return Variant(false); });
        add("hWnd", MemberKind::PropertyGet, VarType::Long,
            [F](Dispatchable& o, Args&) { return Variant(F(o).hWnd()); });
        add("KeyPreview", MemberKind::PropertyGet, VarType::Boolean,
            [F](Dispatchable& o, Args&) { return Variant(F(o).KeyPreview()); });
        add("Show", MemberKind::Method, VarType::Void, [F](Dispatchable& o, Args&) {
            F(o).Show();
            return Variant();
        });
        add("Hide", MemberKind::Method, VarType::Void, [F](Dispatchable& o, Args&) {
            F(o).Hide();
            return Variant();
        });
        add("SetFocus", MemberKind::Method, VarType::Void, [F](Dispatchable& o, Args&) {
            Form& f = F(o);
            // SetFocus on a hidden form raises errInvalidCall.
            if (!f.Visible()) Raise(errInvalidCall);
            f.Activate();
            if (NativeWindow* w = f.Window()) w->Activate();
            return Variant();
        });
        return c;
    }();
    return info;
}

// ------------------------------------------------------------------ window functions

bool GetWindowRect(int32_t hwnd, Rect& r) {
    // Reads the stored twips rather than querying the window, with the same fallback of 15 as
    // TwipsX.
    Form* f = Form::FromHwnd(hwnd);
    if (!f) return false;
    // The form's own geometry: what code set, or where the user moved the window
    // (kept in step by the window's move and resize notifications).
    int32_t tx = CurrentUi().TwipsPerPixelX(), ty = CurrentUi().TwipsPerPixelY();
    if (tx <= 0) tx = 15;
    if (ty <= 0) ty = 15;
    // Left 1500 and Width 4800 at 15 twips per pixel give left 100, right 420.
    int32_t l = Px(f->Left(), tx), t = Px(f->Top(), ty);
    r = {l, t, l + Px(f->Width(), tx), t + Px(f->Height(), ty)};
    return true;
}

bool GetClientOrigin(int32_t hwnd, int32_t& x, int32_t& y) {
    Form* f = Form::FromHwnd(hwnd);
    if (!f) return false;
    if (NativeWindow* w = f->Window()) {
        w->ClientOrigin(x, y);
        return true;
    }
    // Without a native window the outer corner stands in for the client origin; the frame is
    // ignored.
    Rect r;
    GetWindowRect(hwnd, r);
    x = r.left;
    y = r.top;
    return true;
}

int32_t GetSystemMetrics(int index) {
    const Ui& ui = CurrentUi();
    switch (index) {
        // The divisor is at least 1, so an interface reporting 0 twips per pixel never divides by
        // zero.
        case SM_CXSCREEN: return ui.ScreenWidthTwips() / std::max<int32_t>(1, ui.TwipsPerPixelX());
        case SM_CYSCREEN: return ui.ScreenHeightTwips() / std::max<int32_t>(1, ui.TwipsPerPixelY());
        case SM_XVIRTUALSCREEN: return ui.VirtualScreenPixels().left;
        case SM_YVIRTUALSCREEN: return ui.VirtualScreenPixels().top;
        case SM_CXVIRTUALSCREEN: {
            Rect v = ui.VirtualScreenPixels();
            return v.right - v.left;
        }
        case SM_CYVIRTUALSCREEN: {
            Rect v = ui.VirtualScreenPixels();
            return v.bottom - v.top;
        }
        default: return 0;
    }
}

bool SetWindowPos(int32_t hwnd, int32_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                  uint32_t flags) {
    Form* f = Form::FromHwnd(hwnd);
    if (!f) return false;
    // The topmost band and raising are exclusive; HWND_TOP raises only a visible window that is
    // not being hidden.
    if (insertAfter == HWND_TOPMOST)
        f->ApplyTopMost(true);
    else if (insertAfter == HWND_NOTOPMOST)
        f->ApplyTopMost(false);
    else if (insertAfter == HWND_TOP && f->Window() && f->Window()->IsVisible() && !(flags & SWP_HIDEWINDOW))
        f->Window()->Raise();
    // Pixels become twips by multiplying: x 100 at 15 gives 1500.
    int32_t tx = CurrentUi().TwipsPerPixelX(), ty = CurrentUi().TwipsPerPixelY();
    if (!(flags & SWP_HIDEWINDOW)) {
        if (!(flags & SWP_NOMOVE)) f->Move(double(x) * tx, double(y) * ty);
        if (!(flags & SWP_NOSIZE)) {
            // Width and height are set one by one, and each may raise a resize, so one call can
            // raise two.
            f->SetWidth(double(cx) * tx);
            f->SetHeight(double(cy) * ty);
        }
    }
    if (flags & SWP_HIDEWINDOW) {
        f->Hide();
    } else if (flags & SWP_SHOWWINDOW) {
        if (flags & SWP_NOACTIVATE) {
            // Showing without activation touches only the native window: visible_ and the active
            // form stay as they were, and an in-memory form gets nothing.
            if (NativeWindow* w = f->Window()) w->Show(false);
        } else {
            f->Show();
        }
    }
    return true;
}

void PumpEvents() {
    Ui& ui = CurrentUi();
    ui.DoEvents();
    if (ui.Kind() == "console") {
        if (ConsoleUi::TakeInterrupt()) {
            // Key 27 is Esc, delivered to the active form only.
            if (Form* f = Form::ActiveForm()) f->PressKey(27, 0);
        }
        auto now = std::chrono::steady_clock::now();
        std::vector<int32_t> handles;
        // Handles are snapshotted and looked up again, because a tick can unload a form and erase
        // it from the map.
        for (auto& w : Windows()) handles.push_back(w.first);
        for (int32_t h : handles)
            if (Form* f = Form::FromHwnd(h)) f->TickDueTimers(now);
    }
}

// Only native windows count, so without a backend this is false at once.
static bool AnyWindowShown() {
    for (const auto& w : Windows())
        if (NativeWindow* n = w.second->Window(); n && n->IsVisible()) return true;
    return false;
}

void WaitWhileWindowsOpen() {
    // Looked at again after every wait: closing a window unloads its form.
    while (AnyWindowShown()) CurrentUi().WaitEvents(100);
}

}  // namespace plat
