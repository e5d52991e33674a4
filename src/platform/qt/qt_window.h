// A form's top-level window on Qt: a plain widget that tells the form about
// keys (with key preview), the close box, moves, resizes, state changes,
// activation and timer ticks, and holds the controls of the form's design.
#pragma once
#include <map>
#include <memory>

#include "platform/qt/qt_backend.h"

class QTimer;

namespace plat::qt {

class FormWidget;

class QtWindow final : public NativeWindow {
public:
    explicit QtWindow(WindowEvents& events);

    void Destroy() override;
    void SetCaption(const std::string& caption) override;
    Rect ClientRect() const override;
    void SetClientRect(const Rect& r) override;
    Rect FrameWidths() const override;
    int16_t State() const override;
    void SetState(int16_t state) override;
    void Show(bool activate) override;
    void Hide() override;
    bool IsVisible() const override;
    void Raise() override;
    void Activate() override;
    void SetTopMost(bool on) override;
    void ClientOrigin(int32_t& x, int32_t& y) const override;
    void SetTimer(int id, int intervalMs, bool enabled) override;
    void SetControlText(const std::string& control, const std::string& text) override;
    void SetControlPicture(const std::string& control, int picture) override;

    QWidget* Widget() const;
    void SetControls(std::unique_ptr<FormControls> controls) { controls_ = std::move(controls); }

private:
    ~QtWindow();
    FormWidget* widget_;
    std::unique_ptr<FormControls> controls_;
    std::map<int, QTimer*> timers_;
};

}  // namespace plat::qt
