// The two windows of the checker behind a small interface: the progress window
// (frmORVALIS) and the about box (frmInfo). A run with a display gets the Qt
// windows, a run without one prints the window texts to standard error, and
// tests install scripted windows. A silent run creates neither.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvalis {

// The labels of the progress window that the run fills.
enum class Anzeigefeld { Austauschdatei, Projekt, Dokument, Fortschritt };

// The progress window frmORVALIS.
class Fortschrittsanzeige {
public:
    virtual ~Fortschrittsanzeige() = default;
    // Load handler: the window caption and the caption of every frame, label and
    // button pass through Uebersetze.
    virtual void Laden() = 0;
    // Window state normal, shown non-modal without an owner.
    virtual void Zeigen() = 0;
    virtual void Schliessen() = 0;
    // Caption of lblAustauschdatei, lblProjekt, lblDokument or lblFortschritt.
    virtual void SetzeText(Anzeigefeld feld, const std::string& text) = 0;
    // Inner width of the bar's track picFS, in twips.
    virtual int32_t Balkenspurbreite() const = 0;
    // Shows the bar picFSBalken with a width in twips, or hides it.
    virtual void SetzeBalken(bool sichtbar, int32_t breite) = 0;
    virtual void BalkenNeuZeichnen() = 0;
};

// The about box frmInfo.
class Infoanzeige {
public:
    virtual ~Infoanzeige() = default;
    // Load handler: translated captions, the usage notice, the maker.
    virtual void Laden() = 0;
    // Shown modal; returns when it is closed.
    virtual void ZeigeModal() = 0;
};

using Fensterfabrik = std::function<std::unique_ptr<Fortschrittsanzeige>()>;
using Infofabrik = std::function<std::unique_ptr<Infoanzeige>()>;

// New windows as the run needs them: Qt with a display, the console otherwise,
// or what a test installed (nullptr restores the default choice).
std::unique_ptr<Fortschrittsanzeige> NeuesFortschrittsfenster();
std::unique_ptr<Infoanzeige> NeueInfoanzeige();
void SetzeFensterfabrik(Fensterfabrik fabrik);
void SetzeInfofabrik(Infofabrik fabrik);

// True when the windows of this run are Qt windows (a display is present); the
// first call of a run with a display makes the application object.
bool QtFensterVerfuegbar();

// The buttons of the progress window, whichever implementation shows it.
// Info: a new about box, loaded and shown modal.
void cmdInfo_Click();
// Abbrechen: asks whether the test shall stop (Yes / No, No the default, no
// icon, no caption of its own); Yes sets Abbruch. Nothing in a silent run.
void cmdAbbrechen_Click();

// Caption of both windows; not translated.
inline constexpr const char* kFenstertitel = "NVK-Test: SIA451";

}  // namespace orvalis
