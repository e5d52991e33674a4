/*
 * Runs the info window, a form that keeps one text and a two-frame picture and positions itself
 * against a parent window through a CFormPosition. The text and frame are held in members, so
 * Form_WindowCreated can push them to the controls once a window exists. Under the console
 * interface SetInfoText writes to standard error instead. Starten loads the form and then
 * positions it, Form_Load fixes the client height and resets the animation, and Form_Unload drops
 * the positioner. Each handler runs inside a trace procedure that marks its steps and hands any
 * exception to fs.fail().
 */
#include "suite/frmInfo.h"

#include <cstdio>

#include "lodrin4/CFormPosition.h"
#include "lodrin4/enums.h"
#include "platform/consoletext.h"
#include "platform/rterror.h"
#include "platform/ui.h"
#include "trace/trace.h"

namespace lodrin4 {

namespace {

const char* const kModule = "Info";

}  // namespace

frmInfo::frmInfo() : plat::Form("frmInfo", "frmInfo") {
    SetWidth(kClientWidth);
    SetHeight(kDesignHeight);
    SetKeyPreview(true);
    // Every 500 ms the timer calls tmrpic_Timer, which flips the picture between frame 0 and frame
    // 1.
    m_tmrpic = AddTimer(500, [this] { tmrpic_Timer(); });
}

frmInfo::~frmInfo() = default;

void frmInfo::Form_WindowCreated() {
    // Values set before the window existed were stored in m_text and m_shown, and they are applied
    // here.
    SetControlText("lblInfo", m_text);
    SetControlPicture("picInfo", m_shown);
}

void frmInfo::ShowFrame(int index) {
    // Only frames 0 and 1 exist; any other index raises a subscript error before m_shown changes.
    if (index < 0 || index > 1) plat::Raise(plat::errSubscript);  // picInfoBilder(0 To 1)
    m_shown = index;
    SetControlPicture("picInfo", index);
}

void frmInfo::SetInfoText(const std::string& text) {
    m_text = text;
    // Without a window the text is only kept for Form_WindowCreated, unless the interface is the
    // console.
    if (Window()) {
        SetControlText("lblInfo", text);
    } else if (plat::CurrentUi().Kind() == "console") {
        // Without a display the window's text lines go to standard error.
        std::fprintf(stderr, "[%s] %s\n", plat::ConsoleText(Caption()).c_str(), plat::ConsoleText(text).c_str());
        std::fflush(stderr);
    }
}

void frmInfo::Starten(int32_t& ParentHwnd, int32_t& RelativePosition) {
    trace::Proc fs(kModule, "Sub Starten");
    try {
        fs.at(10);
        Load();
        fs.at(20);
        // A positioner made by an earlier Starten is reused; Form_Unload clears it.
        if (!m_pos) m_pos = std::make_shared<CFormPosition>();
        fs.at(30);
        m_pos->SetParentHwnd(ParentHwnd);
        fs.at(40);
        // shared_from_this requires the form to be owned by a shared_ptr already.
        m_pos->SetChildForm(std::static_pointer_cast<plat::Form>(shared_from_this()));
        fs.at(50);
        m_pos->Positionieren(RelativePosition);
    } catch (...) {
        fs.fail();
    }
}

void frmInfo::Form_Load() {
    {
        trace::Proc fs(kModule, "Sub Form_Load");
        try {
            fs.at(10);
            // m_loadSized stays false during this resize, so Form_FrameChanged makes no
            // corrections until the load size is set.
            m_loadSized = false;
            // Height minus ScaleHeight is the overhead of the frame and caption, so adding
            // kClientHeight gives a client area of 1395 twips.
            SetHeight(Height() - ScaleHeight() + kClientHeight);
            m_loadSized = true;
            fs.at(20);
            SetCaption("Info");
            fs.at(30);
            // With the counter at 0, the next timer tick shows frame 1.
            m_frame = 0;
            ShowFrame(0);
        } catch (...) {
            fs.fail();
        }
    }
    // onLoad runs outside the trace procedure, so its exceptions are not caught here.
    if (onLoad) onLoad();
}

void frmInfo::Form_FrameChanged() {
    // A window system tells the frame only once the window is on the screen:
    // the load step's client size is made good then.
    if (m_loadSized && ScaleWidth() != kClientWidth) SetWidth(Width() - ScaleWidth() + kClientWidth);
    if (m_loadSized && ScaleHeight() != kClientHeight) SetHeight(Height() - ScaleHeight() + kClientHeight);
}

void frmInfo::Form_KeyDown(int16_t& keyCode, int16_t shift) {
    trace::Proc fs(kModule, "Sub Form_KeyDown");
    try {
        fs.at(10);
        // 27 is the Esc key code; keyCode is left unchanged.
        if (keyCode == 27) {
            fs.at(20);
            if (onInfoAbbrechen) onInfoAbbrechen();
        }
    } catch (...) {
        fs.fail();
    }
}

void frmInfo::Form_QueryUnload(int16_t& cancel, int16_t unloadMode) {
    trace::Proc fs(kModule, "Sub Form_QueryUnload");
    try {
        fs.at(10);  // closing is never refused
    } catch (...) {
        fs.fail();
    }
}

void frmInfo::Form_Unload(int16_t& cancel) {
    trace::Proc fs(kModule, "Sub Form_Unload");
    try {
        fs.at(10);
        m_pos.reset();
    } catch (...) {
        fs.fail();
    }
}

void frmInfo::tmrpic_Timer() {
    trace::Proc fs(kModule, "Sub tmrpic_Timer");
    try {
        fs.at(10);
        // A counter of 0 becomes 1 and shows frame 1, and is then set to -1. The next tick makes
        // it 0 and shows frame 0, so the frames alternate on each tick.
        m_frame = static_cast<int16_t>(m_frame + 1);
        fs.at(20);
        ShowFrame(m_frame);
        fs.at(30);
        if (m_frame > 0) m_frame = -1;
    } catch (...) {
        fs.fail();
    }
}

}  // namespace lodrin4
