/*
 * Keeps each form's window state in twips and shows it through a Qt top-level widget, or, without
 * Qt, keeps it only as fields while the console and PumpEvents stand in for the window system.
 * Load gives the form a fresh handle in the registry, builds the widget, starts its timers and
 * then calls the Form_Load hook. Unload asks the Form_QueryUnload and Form_Unload hooks and tears
 * the same things down. The geometry fields describe the outer rectangle: ApplyGeometry pushes
 * them to the widget, and SyncFromWidget pulls user moves back, with applying_ keeping the two
 * from feeding each other. The free window functions reach forms only through the handle registry,
 * and Class exposes the form's properties and methods to automation.
 */
#include "platform/qt/form.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

#include "platform/qt/qtui.h"
#include "platform/rterror.h"

namespace plat {

namespace {

// Handle-to-form registry: Load adds the entry, and Unload and the destructor remove it, so a
// handle found here names a loaded form.
std::map<int32_t, Form*>& Windows() {
    static std::map<int32_t, Form*> w;
    return w;
}
// Load takes this value and adds 4, so every Load, including a reload of the same form, gets a
// handle not handed out before: 0x10010, then 0x10014, and so on.
int32_t g_nextHwnd = 0x10010;
// The last form made active; Hide, Unload and destruction of that form clear it, and ActiveForm
// returns it.
Form* g_active = nullptr;
// The form whose showing made Ctrl+C the console's Esc; its closing undoes that.
Form* g_interruptOwner = nullptr;

// Only the owning form gives the console handler up; a call for any other form, or when no form
// owns it, does nothing.
void DropInterruptHandlerOf(const Form* f) {
    if (g_interruptOwner != f) return;
    g_interruptOwner = nullptr;
    ConsoleUi::RemoveInterruptHandler();
}

// Widgets are built only when the current UI is the Qt one and an application object exists;
// otherwise a form lives as fields alone.
bool UseQt() {
    return CurrentUi().Kind() == "qt" && QtApplicationPresent();
}

// Rounds to the nearest pixel: 1500 twips at 15 per pixel gives 100, and 1507 gives 100.47, so
// also 100; tpp must not be zero.
int32_t Px(double twips, int32_t tpp) {
    return static_cast<int32_t>(std::lround(twips / tpp));
}

// The original's key codes for the keys a form is told about.
int16_t KeyCodeOf(int qtKey) {
    // Letters and digits become their ASCII codes and F1..F24 become 112..135, e.g. Qt::Key_C
    // gives 65 + 2 = 67; keys not listed give 0, which the callers treat as not delivered.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<int16_t>(65 + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<int16_t>(48 + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<int16_t>(112 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
        case Qt::Key_Escape: return 27;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Space: return 32;
        case Qt::Key_PageUp: return 33;
        case Qt::Key_PageDown: return 34;
        case Qt::Key_End: return 35;
        case Qt::Key_Home: return 36;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        case Qt::Key_Insert: return 45;
        case Qt::Key_Delete: return 46;
        case Qt::Key_Shift: return 16;
        case Qt::Key_Control: return 17;
        case Qt::Key_Alt: return 18;
        default: return 0;
    }
}

// Bit set: Shift 1, Control 2, Alt 4, so Ctrl+Shift gives 3; other modifiers are dropped.
int16_t ShiftOf(Qt::KeyboardModifiers m) {
    int16_t s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

// The window frame around the client area, as the window system reports it
// (nothing before the window exists on the screen).
QMargins FrameMargins(const QWidget* w) {
    // windowHandle is null until the native window is created, and then the margins are zero, so
    // the outer rectangle equals the client area.
    QWindow* h = w->windowHandle();
    return h ? h->frameMargins() : QMargins();
}

// The outer rectangle of a window in pixels: its client area plus the frame.
QRect OuterRect(const QWidget* w) {
    // A client area at (100,100) of 300x200 with margins 1,30,1,1 gives an outer rectangle at
    // (99,70) of 302x231.
    return w->geometry().marginsAdded(FrameMargins(w));
}

}  // namespace

// ------------------------------------------------------------------ Qt window

class FormWidget : public QWidget {
public:
    // A top-level window with no parent; the form, not Qt ownership, ends its life through
    // deleteLater. StrongFocus lets it receive keys itself when no child has the focus.
    explicit FormWidget(Form* f) : QWidget(nullptr, Qt::Window), form_(f) {
        setFocusPolicy(Qt::StrongFocus);
    }
    // After Detach every handler finds form_ null, so events that still arrive before the deferred
    // deletion reach no form.
    void Detach() { form_ = nullptr; }

protected:
    // A press the filter already delivered can come here again when the child leaves it unaccepted
    // and Qt passes it to this parent; the pointer check keeps the form from getting it twice.
    void keyPressEvent(QKeyEvent* e) override {
        if (e == previewed_) {  // already seen by the form through key preview
            previewed_ = nullptr;
            return;
        }
        // Cleared on every press so that a later event at a reused address never matches a stale
        // mark.
        previewed_ = nullptr;
        if (form_) {
            int16_t code = KeyCodeOf(e->key());
            if (code) form_->DeliverKey(code, ShiftOf(e->modifiers()));
        }
    }
    // Returning false lets the child still get the key after the form has seen it.
    bool eventFilter(QObject* o, QEvent* e) override {
        // Key preview: the form sees a key before the child control that has it.
        if (e->type() == QEvent::KeyPress && form_ && form_->KeyPreview()) {
            auto* ke = static_cast<QKeyEvent*>(e);
            previewed_ = e;
            int16_t code = KeyCodeOf(ke->key());
            if (code) form_->DeliverKey(code, ShiftOf(ke->modifiers()));
        }
        return false;
    }
    // Only direct children get the filter, and only those added after construction, which covers
    // the controls built by BuildWidgets during Load.
    void childEvent(QChildEvent* e) override {
        if (e->added() && e->child()->isWidgetType()) e->child()->installEventFilter(this);
        QWidget::childEvent(e);
    }
    // The close button runs a full Unload in control-menu mode; if a hook cancels it, ignoring the
    // event keeps the window open.
    void closeEvent(QCloseEvent* e) override {
        bool refuse = false;
        if (form_) form_->UserClose(refuse);
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
    // The base handler runs first, then the form takes the new size into its twips fields.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (form_) form_->SyncFromWidget();
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        if (form_) form_->SyncFromWidget();
    }
    // Only a gain of activation is passed on; losing it leaves the active form as it was.
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (!form_) return;
        if (e->type() == QEvent::WindowStateChange) form_->SyncFromWidget();
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) form_->Activate();
    }

private:
    Form* form_;
    // Only compared with later events, never dereferenced.
    QEvent* previewed_ = nullptr;
};

// ------------------------------------------------------------------ form

Form::Form(std::string name) : name_(std::move(name)) {}

// Does the teardown of Unload without asking any hooks; the widget is deleted through deleteLater,
// which DoEvents processes.
Form::~Form() {
    StopTimers();
    if (widget_) {
        widget_->Detach();
        widget_->hide();
        widget_->deleteLater();
        widget_ = nullptr;
    }
    if (hwnd_) Windows().erase(hwnd_);
    if (g_active == this) g_active = nullptr;
    DropInterruptHandlerOf(this);
}

// A reported value of 0 or less becomes 15, so Px never divides by zero.
int32_t Form::TwipsX() const {
    int32_t t = CurrentUi().TwipsPerPixelX();
    return t > 0 ? t : 15;
}
int32_t Form::TwipsY() const {
    int32_t t = CurrentUi().TwipsPerPixelY();
    return t > 0 ? t : 15;
}

// Does nothing when already loaded. Form_Load runs last, so the hook sees the handle, widget,
// geometry and running timers.
void Form::Load() {
    if (loaded_) return;
    loaded_ = true;
    hwnd_ = g_nextHwnd;
    g_nextHwnd += 4;
    Windows()[hwnd_] = this;
    if (UseQt()) {
        widget_ = new FormWidget(this);
        widget_->setWindowTitle(QString::fromStdString(caption_));
        BuildWidgets(widget_);
        ApplyGeometry();
    }
    StartTimers();
    Form_Load();
}

// Returns true when the form ends up unloaded: at once when it was not loaded, false for a nested
// call made during teardown. Either hook can cancel, and a cancel leaves all state untouched.
bool Form::Unload(int16_t mode) {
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
    // From here a nested Unload, e.g. from a resize sink or a hook, returns false instead of
    // tearing down twice.
    unloading_ = true;
    StopTimers();
    if (widget_) {
        DropWidgets();
        widget_->Detach();
        widget_->hide();
        widget_->deleteLater();  // may be inside one of its own event handlers
        widget_ = nullptr;
    }
    // The handle is gone for good; the next Load takes a new one from the counter.
    Windows().erase(hwnd_);
    hwnd_ = 0;
    if (g_active == this) g_active = nullptr;
    DropInterruptHandlerOf(this);
    // Geometry, caption, window state and registered timers stay for the next Load; only
    // visibility and the topmost flag are reset.
    visible_ = false;
    topMost_ = false;
    loaded_ = false;
    unloading_ = false;
    return true;
}

// Twips become the outer pixel rectangle, and the frame is taken off to get the client area:
// 1500,1500,4500,3000 at 15 per pixel gives (100,100) 300x200, and margins 1,30,1,1 make the
// client area (101,130) 298x169.
void Form::ApplyGeometry() {
    if (!widget_) return;
    // setGeometry can deliver move and resize events; applying_ keeps SyncFromWidget from writing
    // rounded pixels back into the twips fields meanwhile.
    applying_ = true;
    int32_t tx = TwipsX(), ty = TwipsY();
    // The form's geometry is the outer one; Qt places the client area.
    QRect outer(Px(left_, tx), Px(top_, ty), Px(width_, tx), Px(height_, ty));
    QRect client = outer.marginsRemoved(FrameMargins(widget_));
    // The client area keeps at least one pixel, even when the set size is smaller than the frame.
    client.setWidth(std::max(1, client.width()));
    client.setHeight(std::max(1, client.height()));
    widget_->setGeometry(client);
    // What was applied is recorded so that SyncFromWidget can tell its own placement from a move
    // or resize by the user.
    lastClient_ = {client.x(), client.y(), client.x() + client.width(), client.y() + client.height()};
    QMargins m = FrameMargins(widget_);
    lastMargins_ = {m.left(), m.top(), m.right(), m.bottom()};
    applying_ = false;
}

void Form::SyncFromWidget() {
    if (!widget_ || applying_) return;
    Qt::WindowStates st0 = widget_->windowState();
    // The comparison with the applied rectangle is only done in the normal state; a minimized or
    // maximized window always takes the full path below.
    if (!(st0 & (Qt::WindowMinimized | Qt::WindowMaximized)) && windowState_ == vbNormal) {
        QRect g = widget_->geometry();
        Rect now{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
        if (now.left == lastClient_.left && now.top == lastClient_.top && now.right == lastClient_.right &&
            now.bottom == lastClient_.bottom) {
            // Where we put it: only the frame may have become known; place the
            // client area again so that the outer rectangle stays as set.
            QMargins m = FrameMargins(widget_);
            if (m.left() != lastMargins_.left || m.top() != lastMargins_.top || m.right() != lastMargins_.right ||
                m.bottom() != lastMargins_.bottom) {
                // After Show the frame often becomes known only now: the client area is placed
                // again with the real margins so that the outer rectangle stays at the set twips,
                // and then the Form_FrameChanged hook runs.
                ApplyGeometry();
                Form_FrameChanged();
            }
            return;
        }
    }
    int32_t tx = TwipsX(), ty = TwipsY();
    QRect fg = OuterRect(widget_);
    // Keep the exact twips set by code unless the window really moved or changed size.
    if (fg.x() != Px(left_, tx)) left_ = double(fg.x()) * tx;
    if (fg.y() != Px(top_, ty)) top_ = double(fg.y()) * ty;
    bool sized = false;
    if (fg.width() != Px(width_, tx)) { width_ = double(fg.width()) * tx; sized = true; }
    if (fg.height() != Px(height_, ty)) { height_ = double(fg.height()) * ty; sized = true; }
    Qt::WindowStates st = widget_->windowState();
    // If both flags are set, minimized wins.
    int16_t ws = (st & Qt::WindowMinimized) ? vbMinimized : (st & Qt::WindowMaximized) ? vbMaximized : vbNormal;
    // A change of window state counts as a resize for the hook and the sinks.
    if (ws != windowState_) { windowState_ = ws; sized = true; }
    if (sized) RaiseResize();
}

void Form::SetLeft(double v) {
    left_ = v;
    ApplyGeometry();
}
void Form::SetTop(double v) {
    top_ = v;
    ApplyGeometry();
}
// Only a real change raises the resize; SetLeft, SetTop and Move never raise it.
void Form::SetWidth(double v) {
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

// The width inside the frame: 4500 twips with margins 1+1 at 15 per pixel gives 4470; without a
// widget the full width.
double Form::ScaleWidth() const {
    if (!widget_) return width_;
    QMargins m = FrameMargins(widget_);
    return width_ - double(m.left() + m.right()) * TwipsX();
}
double Form::ScaleHeight() const {
    if (!widget_) return height_;
    QMargins m = FrameMargins(widget_);
    return height_ - double(m.top() + m.bottom()) * TwipsY();
}

// Values outside vbNormal..vbMaximized go to Raise with errInvalidCall. Setting the state loads
// the form, and an unchanged state does nothing.
void Form::SetWindowState(int16_t s) {
    if (s < vbNormal || s > vbMaximized) Raise(errInvalidCall);
    Load();
    if (s == windowState_) return;
    windowState_ = s;
    if (widget_) {
        // windowState_ already holds the new state, and applying_ keeps SyncFromWidget out, so the
        // resize is raised here exactly once.
        applying_ = true;
        Qt::WindowStates st = s == vbMinimized ? Qt::WindowMinimized : s == vbMaximized ? Qt::WindowMaximized
                                                                                         : Qt::WindowNoState;
        widget_->setWindowState(st);
        applying_ = false;
    }
    RaiseResize();
}

void Form::SetCaption(const std::string& c) {
    caption_ = c;
    if (widget_) widget_->setWindowTitle(QString::fromStdString(c));
}

void Form::Show() {
    Load();
    // The Form_Load hook may have unloaded the form again, and then Show stops.
    if (!loaded_) return;
    visible_ = true;
    if (widget_) {
        widget_->show();
        widget_->raise();
        widget_->activateWindow();
        // Placed again after showing, with whatever frame margins the shown window now reports.
        ApplyGeometry();
    } else if (CurrentUi().Kind() == "console" && !g_interruptOwner) {
        // On the console Ctrl+C stands for Esc in a shown window.
        if (ConsoleUi::InstallInterruptHandler()) g_interruptOwner = this;
    }
    // In both cases Show makes this the active form.
    Activate();
}

// Hiding doesn't unload: the timers keep running and the handle stays valid.
void Form::Hide() {
    visible_ = false;
    if (widget_) widget_->hide();
    if (g_active == this) g_active = nullptr;
}

bool Form::Active() const {
    // Counts as active when the window system says so, or when it was the last form activated.
    if (widget_) return widget_->isActiveWindow() || g_active == this;
    return g_active == this;
}

void Form::Activate() {
    g_active = this;
}

// Reading the handle loads an unloaded form.
int32_t Form::hWnd() {
    Load();
    return hwnd_;
}

// The flag is stored even without a widget. A hidden window stays hidden and takes the flag when
// next shown; a shown one is shown again and placed again.
void Form::ApplyTopMost(bool on) {
    topMost_ = on;
    if (widget_) {
        bool wasVisible = widget_->isVisible();
        widget_->setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides a shown window
        if (wasVisible) {
            widget_->show();
            ApplyGeometry();
        }
    }
}

// Cookies count up and are never reused; unadvising an unknown cookie does nothing.
int Form::AdviseResize(std::function<void()> fn) {
    int c = nextResizeCookie_++;
    resizeSinks_[c] = std::move(fn);
    return c;
}
void Form::UnadviseResize(int cookie) {
    resizeSinks_.erase(cookie);
}

// The Form_Resize hook runs first, then the sinks in cookie order from a snapshot. A sink removed
// meanwhile is skipped, and one added meanwhile waits for the next resize.
void Form::RaiseResize() {
    if (!loaded_) return;
    Form_Resize();
    // A sink may unadvise itself or set a size (which notifies again).
    std::vector<int> cookies;
    for (auto& s : resizeSinks_) cookies.push_back(s.first);
    for (int c : cookies) {
        auto it = resizeSinks_.find(c);
        if (it != resizeSinks_.end()) {
            // The copy keeps the callable alive when the sink erases its own entry while running.
            auto fn = it->second;
            fn();
        }
    }
}

// A key made by code, such as the console's Esc, takes the same path as one from the window.
void Form::PressKey(int16_t keyCode, int16_t shift) {
    DeliverKey(keyCode, shift);
}

// Keys that arrive while the form is not loaded are dropped.
void Form::DeliverKey(int16_t keyCode, int16_t shift) {
    if (!loaded_) return;
    int16_t k = keyCode;
    Form_KeyDown(k, shift);
}

// A cancelled Unload turns into a refused close.
void Form::UserClose(bool& refuse) {
    refuse = !Unload(vbFormControlMenu);
}

// Ids count up and are never reused; a QTimer for it is made only by StartTimers during Load.
int Form::AddTimer(int intervalMs, std::function<void()> onTick) {
    int id = nextTimer_++;
    Timer& t = timers_[id];
    t.intervalMs = intervalMs;
    t.onTick = std::move(onTick);
    return id;
}

// Unknown ids are ignored. Every call resets the due time, so enabling it again waits a full
// interval before the console path fires it.
void Form::SetTimerEnabled(int id, bool on) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second.enabled = on;
    if (it->second.qt) {
        if (on)
            it->second.qt->start();
        else
            it->second.qt->stop();
    }
    it->second.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(it->second.intervalMs);
}
bool Form::TimerEnabled(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second.enabled;
}
int Form::TimerInterval(int id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second.intervalMs;
}

// Nothing fires while the form is unloaded.
void Form::FireTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end() || !loaded_) return;
    auto fn = it->second.onTick;
    if (fn) fn();
}

// Runs on each Load. Each QTimer is parented to the widget, and the lambda captures the id rather
// than an iterator, so a timeout finds the timer by lookup.
void Form::StartTimers() {
    auto now = std::chrono::steady_clock::now();
    for (auto& [id, t] : timers_) {
        t.due = now + std::chrono::milliseconds(t.intervalMs);
        if (widget_) {
            t.qt = new QTimer(widget_);
            t.qt->setInterval(t.intervalMs);
            int timerId = id;
            QObject::connect(t.qt, &QTimer::timeout, widget_, [this, timerId] { FireTimer(timerId); });
            if (t.enabled) t.qt->start();
        }
    }
}

// deleteLater, because Unload, which calls this, can run inside the same timer's timeout.
void Form::StopTimers() {
    for (auto& [id, t] : timers_) {
        if (t.qt) {
            t.qt->stop();
            t.qt->deleteLater();
            t.qt = nullptr;
        }
    }
}

// The console path only: with a widget the QTimers do this work. Due ids are collected first, and
// the loop stops when a callback has unloaded the form.
void Form::TickDueTimers(std::chrono::steady_clock::time_point now) {
    if (widget_ || !loaded_) return;
    std::vector<int> ids;
    for (auto& [id, t] : timers_)
        if (t.enabled && t.intervalMs > 0 && t.due <= now) ids.push_back(id);
    for (int id : ids) {
        auto it = timers_.find(id);
        if (it == timers_.end() || !loaded_) break;
        // The next due time counts from now, so a late pump fires once instead of catching up: a
        // 100 ms timer polled 350 ms late fires a single time.
        it->second.due = now + std::chrono::milliseconds(it->second.intervalMs);
        FireTimer(id);
    }
}

QWidget* Form::Widget() const {
    return widget_;
}

Form* Form::ActiveForm() {
    return g_active;
}

// An unknown or unloaded handle gives null.
Form* Form::FromHwnd(int32_t hwnd) {
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second;
}

// ------------------------------------------------------------------ automation

const automation::ClassInfo& Form::Class() const {
    using namespace automation;
    // Built once, on the first call, and shared by every form.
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
            // Dispids are 1-based positions in registration order, so a member inserted in the
            // middle renumbers every later one.
            m.dispid = static_cast<int32_t>(c.members.size() + 1);
            c.members.push_back(std::move(m));
        };
        // Each geometry property gets a get and a let of the same name, carried as Single, so the
        // twips pass through float precision.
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
        // Enabled always reads true and MDIChild always reads false.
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
            // SetFocus on a form that isn't visible goes to Raise with errInvalidCall.
            if (!f.Visible()) Raise(errInvalidCall);
            f.Activate();
            if (QWidget* w = f.Widget()) w->activateWindow();
            return Variant();
        });
        return c;
    }();
    return info;
}

// ------------------------------------------------------------------ window functions

bool GetWindowRect(int32_t hwnd, Rect& r) {
    // An unknown handle returns false and leaves r untouched. The rectangle comes from the stored
    // twips, not from the widget.
    Form* f = Form::FromHwnd(hwnd);
    if (!f) return false;
    // The form's own geometry: what code set, or where the user moved the window
    // (kept in step by the window's move and resize notifications).
    int32_t tx = CurrentUi().TwipsPerPixelX(), ty = CurrentUi().TwipsPerPixelY();
    if (tx <= 0) tx = 15;
    if (ty <= 0) ty = 15;
    int32_t l = Px(f->Left(), tx), t = Px(f->Top(), ty);
    r = {l, t, l + Px(f->Width(), tx), t + Px(f->Height(), ty)};
    return true;
}

bool GetClientOrigin(int32_t hwnd, int32_t& x, int32_t& y) {
    Form* f = Form::FromHwnd(hwnd);
    if (!f) return false;
    // With a widget this is the screen position of its client area; without one it falls back to
    // the outer corner, since there is no frame.
    if (QWidget* w = f->Widget()) {
        QPoint p = w->mapToGlobal(QPoint(0, 0));
        x = p.x();
        y = p.y();
        return true;
    }
    Rect r;
    GetWindowRect(hwnd, r);
    x = r.left;
    y = r.top;
    return true;
}

// Screen sizes are twips divided by twips per pixel, with the divisor kept at least 1; unknown
// indexes give 0.
int32_t GetSystemMetrics(int index) {
    const Ui& ui = CurrentUi();
    switch (index) {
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
    if (insertAfter == HWND_TOPMOST)
        f->ApplyTopMost(true);
    else if (insertAfter == HWND_NOTOPMOST)
        f->ApplyTopMost(false);
    else if (insertAfter == HWND_TOP && f->Widget() && f->Widget()->isVisible() && !(flags & SWP_HIDEWINDOW))
        f->Widget()->raise();
    // With SWP_HIDEWINDOW nothing is moved or sized. The width and the height are set one after
    // the other, each raising its own resize when it changes.
    int32_t tx = CurrentUi().TwipsPerPixelX(), ty = CurrentUi().TwipsPerPixelY();
    if (!(flags & SWP_HIDEWINDOW)) {
        if (!(flags & SWP_NOMOVE)) f->Move(double(x) * tx, double(y) * ty);
        if (!(flags & SWP_NOSIZE)) {
            f->SetWidth(double(cx) * tx);
            f->SetHeight(double(cy) * ty);
        }
    }
    if (flags & SWP_HIDEWINDOW) {
        f->Hide();
    } else if (flags & SWP_SHOWWINDOW) {
        if (flags & SWP_NOACTIVATE) {
            // With SWP_NOACTIVATE only the widget is shown, bypassing Show, so the form doesn't
            // become active and visible_ is not set.
            if (QWidget* w = f->Widget()) w->show();
        } else {
            f->Show();
        }
    }
    return true;
}

void PumpEvents() {
    Ui& ui = CurrentUi();
    ui.DoEvents();
    // On the console a Ctrl+C reaches the active form as Esc (27). Timers are then polled over a
    // snapshot of the handles, because a tick can unload forms and change the registry.
    if (ui.Kind() == "console") {
        if (ConsoleUi::TakeInterrupt()) {
            if (Form* f = Form::ActiveForm()) f->PressKey(27, 0);
        }
        auto now = std::chrono::steady_clock::now();
        std::vector<int32_t> handles;
        for (auto& w : Windows()) handles.push_back(w.first);
        for (int32_t h : handles)
            if (Form* f = Form::FromHwnd(h)) f->TickDueTimers(now);
    }
}

}  // namespace plat
