// The info window: a small always-on-top window with one text and a two-frame
// animation that alternates every 500 ms. Esc in it raises InfoAbbrechen; the
// window itself cancels nothing. Driven by CKoInfo (infoup, Infodown).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/form.h"

namespace lodrin4 {

class CFormPosition;

class frmInfo : public plat::Form {
public:
    frmInfo();
    ~frmInfo() override;

    // Events of the form, delivered to its holder.
    std::function<void()> onLoad;
    std::function<void()> onInfoAbbrechen;

    void Starten(int32_t& ParentHwnd, int32_t& RelativePosition);

    // lblInfo's text.
    void SetInfoText(const std::string& text);
    const std::string& InfoText() const { return m_text; }
    // The frame counter and the frame picInfo shows (0 or 1).
    int16_t FrameCounter() const { return m_frame; }
    int ShownFrame() const { return m_shown; }
    int TimerId() const { return m_tmrpic; }

    // Designed geometry in twips.
    static constexpr double kClientWidth = 5580, kClientHeight = 1395, kDesignHeight = 2160;

protected:
    void Form_Load() override;
    void Form_QueryUnload(int16_t& cancel, int16_t unloadMode) override;
    void Form_Unload(int16_t& cancel) override;
    void Form_KeyDown(int16_t& keyCode, int16_t shift) override;
    void Form_WindowCreated() override;
    void Form_FrameChanged() override;

private:
    void tmrpic_Timer();
    void ShowFrame(int index);

    std::shared_ptr<CFormPosition> m_pos;
    int16_t m_frame = 0;
    int m_shown = 0;
    std::string m_text;
    int m_tmrpic = 0;
    bool m_loadSized = false;
};

}  // namespace lodrin4
