/*
 * Puts a form's window on a top-level Qt widget. QtWindow owns a FormWidget, the controls built
 * from the form's design and one QTimer per timer id, and passes the form's requests for caption,
 * geometry, state, visibility, timers and control content on to the widget. FormWidget turns Qt's
 * key, close, move, resize, state, activation and timer events into WindowEvents calls. It
 * installs itself as event filter on each widget added as a direct child, so key preview reaches
 * the form first. Destroy must be the last call: it cuts the widget off from the events object,
 * queues the widget's deletion and deletes the QtWindow itself.
 */
#include "platform/qt/qt_window.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace plat::qt {

namespace {

// The original's key codes for the keys a form is told about.
int16_t KeyCodeOf(int qtKey) {
    // Letters, digits and function keys run in order in Qt's enumeration, so an offset maps them:
    // Qt::Key_C is two past Key_A and gives 65 + 2 = 67, and Key_F3 gives 112 + 2 = 114.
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
        // Any other key gives 0, and the handlers below then tell the form nothing.
        default: return 0;
    }
}

// Packs the modifiers as bits (Shift 1, Control 2, Alt 4), so Ctrl+Shift gives 3. Other modifiers
// such as Meta are dropped.
int16_t ShiftOf(Qt::KeyboardModifiers m) {
    int16_t s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

}  // namespace

class FormWidget : public QWidget {
public:
    // A parentless widget with the Qt::Window flag is its own top-level window. StrongFocus lets
    // it take focus by click or Tab, so it receives keys when no child control has focus.
    explicit FormWidget(WindowEvents* events) : QWidget(nullptr, Qt::Window), events_(events) {
        setFocusPolicy(Qt::StrongFocus);
    }
    // After Detach every handler sees a null events_ and does nothing, so events that arrive
    // between Destroy and the deferred deletion never reach the form.
    void Detach() { events_ = nullptr; }
    void Tick(int id) {
        if (events_) events_->TimerTick(id);
    }

protected:
    // A key that a child control ignores is passed up to this widget as the same event object. If
    // the filter already reported it for key preview, it is swallowed here so the form does not
    // get it twice.
    void keyPressEvent(QKeyEvent* e) override {
        if (e == previewed_) {  // already seen by the form through key preview
            previewed_ = nullptr;
            return;
        }
        previewed_ = nullptr;
        if (events_) {
            int16_t code = KeyCodeOf(e->key());
            if (code) events_->KeyDown(code, ShiftOf(e->modifiers()));
        }
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // Key preview: the form sees a key before the child control that has it.
        if (e->type() == QEvent::KeyPress && events_ && events_->KeyPreview()) {
            auto* ke = static_cast<QKeyEvent*>(e);
            // Remembered by address, so keyPressEvent can recognise the event if the child passes
            // it up.
            previewed_ = e;
            int16_t code = KeyCodeOf(ke->key());
            if (code) events_->KeyDown(code, ShiftOf(ke->modifiers()));
        }
        // Returning false lets the child still handle the key after the form has seen it.
        return false;
    }
    void childEvent(QChildEvent* e) override {
        // The filter goes on each widget child as Qt adds it, before the design's controls can
        // receive any keys.
        if (e->added() && e->child()->isWidgetType()) e->child()->installEventFilter(this);
        QWidget::childEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        bool refuse = false;
        // The form sets refuse to keep the window open. Ignoring the event leaves the window
        // shown.
        if (events_) events_->CloseAsked(refuse);
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (events_) events_->GeometryChanged();
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        if (events_) events_->GeometryChanged();
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (!events_) return;
        // Minimize and maximize change the state without necessarily moving or resizing, so they
        // are reported as geometry changes as well.
        if (e->type() == QEvent::WindowStateChange) events_->GeometryChanged();
        // ActivationChange comes both on gaining and on losing activation; only the gain is passed
        // on.
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) events_->Activated();
    }

private:
    WindowEvents* events_;
    QEvent* previewed_ = nullptr;
};

// The widget has no parent, so only Destroy gets rid of it. The events object must stay alive
// until then.
QtWindow::QtWindow(WindowEvents& events) : widget_(new FormWidget(&events)) {}

// The widget is not deleted here: a QtWindow ends only through Destroy, which queues the widget's
// deletion itself.
QtWindow::~QtWindow() = default;

void QtWindow::Destroy() {
    // The controls go first, while the widget they were built in still exists.
    controls_.reset();
    widget_->Detach();
    // Stopped so that no tick fires before the deferred deletion. The timers are children of the
    // widget and are deleted with it.
    for (auto& [id, t] : timers_) t->stop();
    widget_->hide();
    // May be inside one of the window's own handlers: the widget (with its
    // controls and timers) goes when the messages next run.
    widget_->deleteLater();
    // Nothing of this object may be used after this line, so callers must drop their pointer.
    delete this;
}

QWidget* QtWindow::Widget() const { return widget_; }

void QtWindow::SetCaption(const std::string& caption) { widget_->setWindowTitle(QString::fromStdString(caption)); }

Rect QtWindow::ClientRect() const {
    QRect g = widget_->geometry();
    // For a top-level widget, geometry() is the client area without the frame, in screen pixels.
    // For example, x 100 and width 300 give left 100 and right 400.
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

// Right and bottom are exclusive: {10, 20, 110, 70} becomes a widget of 100 by 50 pixels at 10,
// 20.
void QtWindow::SetClientRect(const Rect& r) { widget_->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top); }

Rect QtWindow::FrameWidths() const {
    QWindow* h = widget_->windowHandle();
    // A widget that has never been shown may have no native window yet, and zero widths are
    // returned then.
    if (!h) return {};
    QMargins m = h->frameMargins();
    return {m.left(), m.top(), m.right(), m.bottom()};
}

int16_t QtWindow::State() const {
    Qt::WindowStates st = widget_->windowState();
    // Minimized is checked first, so a window that carries both flags reports minimized. Full
    // screen and any other state read as normal.
    return (st & Qt::WindowMinimized) ? vbMinimized : (st & Qt::WindowMaximized) ? vbMaximized : vbNormal;
}

void QtWindow::SetState(int16_t s) {
    // Any value other than minimized or maximized sets the normal state.
    widget_->setWindowState(s == vbMinimized   ? Qt::WindowMinimized
                            : s == vbMaximized ? Qt::WindowMaximized
                                               : Qt::WindowNoState);
}

void QtWindow::Show(bool activate) {
    widget_->show();
    // Without activation the window is shown but focus stays where it was. With it, raise and
    // activateWindow bring the window forward and ask for focus.
    if (!activate) return;
    widget_->raise();
    widget_->activateWindow();
}

void QtWindow::Hide() { widget_->hide(); }
bool QtWindow::IsVisible() const { return widget_->isVisible(); }
void QtWindow::Raise() { widget_->raise(); }
void QtWindow::Activate() { widget_->activateWindow(); }

void QtWindow::SetTopMost(bool on) {
    // Taken before the flag change, so that the window can be shown again after it.
    const bool wasVisible = widget_->isVisible();
    widget_->setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides a shown window
    if (wasVisible) widget_->show();
}

void QtWindow::ClientOrigin(int32_t& x, int32_t& y) const {
    // The widget's top-left corner in global screen pixels, where the client area begins inside
    // the frame.
    QPoint p = widget_->mapToGlobal(QPoint(0, 0));
    x = p.x();
    y = p.y();
}

void QtWindow::SetTimer(int id, int intervalMs, bool enabled) {
    // operator[] inserts a null pointer for a new id, so the first call for an id creates the
    // timer and later calls only retune it.
    QTimer*& t = timers_[id];
    if (!t) {
        // Parented to the widget, so Qt deletes the timer together with the widget.
        t = new QTimer(widget_);
        FormWidget* w = widget_;
        // Ticks go through Tick and not to events_ directly, so a detached widget ignores them.
        // With the widget as context, the connection ends when the widget is deleted.
        QObject::connect(t, &QTimer::timeout, w, [w, id] { w->Tick(id); });
    }
    t->setInterval(intervalMs);
    // Starting a timer that is already running restarts its interval from now.
    if (enabled)
        t->start();
    else
        t->stop();
}

void QtWindow::SetControlText(const std::string& control, const std::string& text) {
    // Until SetControls gives the window its controls, the call does nothing.
    if (controls_) controls_->SetText(control, text);
}

void QtWindow::SetControlPicture(const std::string& control, int picture) {
    if (controls_) controls_->SetPicture(control, picture);
}

QWidget* WidgetOf(NativeWindow* window) {
    auto* w = dynamic_cast<QtWindow*>(window);
    // Any other kind of NativeWindow, or null, gives nullptr.
    return w ? w->Widget() : nullptr;
}

}  // namespace plat::qt
