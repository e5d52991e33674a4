// A form's window on Qt (the offscreen platform): keys reach the form as the
// original's key codes with their shift state, a child's key with key preview
// first and once only; the close box asks the form, which may refuse it; a
// window destroyed tells its form nothing more and goes once messages run.
#include "platform/qt/qt_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_backend.h"

namespace {

class Recorder : public plat::WindowEvents {
public:
    bool preview = false;
    bool refuseClose = false;
    std::vector<std::string> events;

    bool KeyPreview() const override { return preview; }
    void KeyDown(int16_t keyCode, int16_t shift) override {
        events.push_back("Key " + std::to_string(keyCode) + " " + std::to_string(shift));
    }
    void CloseAsked(bool& refuse) override {
        events.push_back("Close");
        refuse = refuseClose;
    }
    void GeometryChanged() override {}
    void Activated() override {}
    void TimerTick(int) override {}
};

class QtWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        plat::WindowModuleStart start;
        start.program = "Lodrin4";
        start.platforms = {std::getenv("QT_QPA_PLATFORM")};
        std::string error;
        backend_ = plat::qt::QtBackend::Start(start, error);
        ASSERT_TRUE(backend_) << error;
        window_ = backend_->CreateWindow("", events_);
        widget_ = plat::qt::WidgetOf(window_);
        ASSERT_NE(widget_, nullptr);
    }
    void TearDown() override {
        if (window_) window_->Destroy();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &e);
    }

    Recorder events_;
    std::shared_ptr<plat::qt::QtBackend> backend_;
    plat::NativeWindow* window_ = nullptr;
    QWidget* widget_ = nullptr;
};

TEST_F(QtWindowTest, KeysReachTheFormAsTheOriginalsCodes) {
    Press(widget_, Qt::Key_Escape);
    Press(widget_, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    Press(widget_, Qt::Key_7);
    Press(widget_, Qt::Key_F2, Qt::AltModifier);
    Press(widget_, Qt::Key_Down);
    Press(widget_, Qt::Key_Pause);  // no key of the original's: not told
    EXPECT_EQ(events_.events,
              (std::vector<std::string>{"Key 27 0", "Key 65 3", "Key 55 0", "Key 113 4", "Key 40 0"}));
}

TEST_F(QtWindowTest, WithKeyPreviewTheFormSeesAChildsKeyFirstAndOnce) {
    auto* field = new QLineEdit(widget_);
    Press(field, Qt::Key_A, Qt::NoModifier, "a");  // the field takes it
    Press(field, Qt::Key_Escape);                  // the field leaves it to the form
    EXPECT_EQ(events_.events, (std::vector<std::string>{"Key 27 0"}));
    events_.events.clear();
    events_.preview = true;
    Press(field, Qt::Key_A, Qt::NoModifier, "a");
    Press(field, Qt::Key_Escape);
    EXPECT_EQ(events_.events, (std::vector<std::string>{"Key 65 0", "Key 27 0"}));
}

TEST_F(QtWindowTest, TheCloseBoxAsksTheFormWhichMayRefuseIt) {
    window_->Show(false);
    events_.refuseClose = true;
    EXPECT_FALSE(widget_->close());
    EXPECT_TRUE(window_->IsVisible());
    events_.refuseClose = false;
    EXPECT_TRUE(widget_->close());
    EXPECT_FALSE(window_->IsVisible());
    EXPECT_EQ(events_.events, (std::vector<std::string>{"Close", "Close"}));
}

TEST_F(QtWindowTest, ADestroyedWindowTellsItsFormNothingMore) {
    QPointer<QWidget> widget(widget_);
    window_->Destroy();
    window_ = nullptr;
    Press(widget, Qt::Key_Escape);
    EXPECT_TRUE(events_.events.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

}  // namespace
