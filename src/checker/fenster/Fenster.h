// The two windows of the checker behind a small interface: the progress window
// (frmORVALIS) and the about box (frmInfo). A run with a display gets the Qt
// windows, when they were registered; a run without one gets the console
// windows, which print their texts to standard error; tests give the run
// scripted windows. A silent run creates neither. Nothing here names Qt.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvalis {

class DialogDeFrIt;

// Caption of both windows; not translated.
inline constexpr const char* kFenstertitel = "NVK-Test: SIA451";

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

// What the buttons of the progress window do (its close box asks like
// Abbrechen).
struct Fensterknoepfe {
    std::function<void()> Info;
    std::function<void()> Abbrechen;
};

// Makers of the windows: from the window texts of the run (and, for the
// progress window, what its buttons do).
using Fensterfabrik = std::function<std::unique_ptr<Fortschrittsanzeige>(DialogDeFrIt&, Fensterknoepfe)>;
using Infofabrik = std::function<std::unique_ptr<Infoanzeige>(DialogDeFrIt&)>;
struct Fensterfabriken {
    Fensterfabrik Fortschritt;
    Infofabrik Info;
};

// The texts a window shows, as plain values and a function, so that the
// windows of the window module need nothing of the checker itself.
struct Fenstertexte {
    std::function<std::string(const std::string&)> Uebersetze;  // the run's DialogDeFrIt::Uebersetze
    std::string Nutzungshinweis;     // the about box's
    std::string Programmhersteller;  // the about box's
};
// The run's texts for a window; the about box's deployment texts only mitInfo.
Fenstertexte TexteFuerFenster(DialogDeFrIt& dialog, bool mitInfo);

// What ORVALIS's window module offers (plat::WindowBackend::Extension under
// kFensterteile): its Qt progress window and about box.
class Fensterteile {
public:
    virtual std::unique_ptr<Fortschrittsanzeige> Fortschritt(Fenstertexte texte, Fensterknoepfe knoepfe) = 0;
    virtual std::unique_ptr<Infoanzeige> Info(Fenstertexte texte) = 0;

protected:
    ~Fensterteile() = default;
};
inline constexpr const char* kFensterteile = "orvalis.fenster";

// New windows: the window module's when windows are in use, else the console
// windows. (A run may be given others: Fortschritt.h of the run.)
std::unique_ptr<Fortschrittsanzeige> NeuesFortschrittsfenster(DialogDeFrIt& dialog, Fensterknoepfe knoepfe);
std::unique_ptr<Infoanzeige> NeueInfoanzeige(DialogDeFrIt& dialog);

}  // namespace orvalis
