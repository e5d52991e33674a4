// The seam between the programs and the user interface: the window module
// (Qt) when a display is present, the console when none is, a scripted one for
// tests (tests/support/scripted_ui.h).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Message box styles of the original.
enum MsgStyle : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
    vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512,
    vbApplicationModal = 0, vbSystemModal = 4096, vbMsgBoxSetForeground = 65536,
};
// Answers.
enum MsgAnswer : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Mouse pointers of the original (application-wide Screen.MousePointer).
enum MousePointer : int { vbDefault = 0, vbArrow = 1, vbHourglass = 11 };

// The buttons a style shows, in order, and the answer of its default button.
std::vector<int> ButtonsOf(int style);
int DefaultAnswerOf(int style);
// The title a box shows: the given one, or the program's name when empty.
std::string BoxTitle(const std::string& title);

struct Rect { int32_t left = 0, top = 0, right = 0, bottom = 0; };

class Ui {
public:
    virtual ~Ui() = default;
    virtual std::string Kind() const = 0;  // "qt", "console", "scripted"
    // Modal message box; title "" shows the program's name. Returns a MsgAnswer.
    virtual int MsgBox(const std::string& prompt, int style, const std::string& title) = 0;
    // Let pending window messages run.
    virtual void DoEvents() = 0;
    // Let window messages run for about `ms` milliseconds, sleeping while none
    // are pending (a wait that does not spin). The default lets them run once.
    virtual void WaitEvents(int32_t ms) { DoEvents(); }
    // Application-wide mouse pointer (a plain value, not nesting).
    virtual void SetMousePointer(int pointer) = 0;
    virtual int GetMousePointer() const = 0;
    // Screen size in twips and twips per pixel.
    virtual int32_t ScreenWidthTwips() const = 0;
    virtual int32_t ScreenHeightTwips() const = 0;
    virtual int32_t TwipsPerPixelX() const { return 15; }
    virtual int32_t TwipsPerPixelY() const { return 15; }
    // The virtual screen (all monitors) in pixels.
    virtual Rect VirtualScreenPixels() const;
    // Bits per pixel of the screen; 0 when there is no screen to ask.
    virtual int ScreenBitsPerPixel() const { return 0; }
};

// The interface in use. Created on first use: the one of the program's window
// module when a display is present and the program named its module,
// otherwise the console one.
Ui& CurrentUi();
void SetUi(std::shared_ptr<Ui> ui);  // tests and main(); nullptr restores the default choice
// Registered when the program names its window module (SetWindowModule in
// window_module.h): makes the interface of a run with a display, which opens
// the module.
void RegisterWindowModuleFactory(std::function<std::shared_ptr<Ui>()> factory);
// The factory registered last (empty when none); lets a test put it back.
std::function<std::shared_ptr<Ui>()> RegisteredWindowModuleFactory();

// The language of the interface's own texts (the buttons of boxes, on the
// console and in windows): "de", "fr", "it", ... ; "" (the default) follows
// the user's locale. Applies to windows already open and to a module opened
// later.
void SetUiLanguage(const std::string& language);
const std::string& UiLanguage();
// Told of each language set while it lives: an interface whose windows keep
// their own language (the window module's) passes it on to them.
class UiLanguageListener {
public:
    explicit UiLanguageListener(std::function<void(const std::string&)> told);
    ~UiLanguageListener();
    UiLanguageListener(const UiLanguageListener&) = delete;
    UiLanguageListener& operator=(const UiLanguageListener&) = delete;

private:
    std::function<void(const std::string&)> told_;
    friend void SetUiLanguage(const std::string& language);
};

// Console implementation: boxes to standard error with their title, questions
// take the default button (or the answer typed on a terminal), Ctrl+C stands for Esc.
// The button words follow the language of the user's locale (German, French,
// Italian, else English); every text is printed through ConsoleText.
class ConsoleUi : public Ui {
public:
    std::string Kind() const override { return "console"; }
    int MsgBox(const std::string& prompt, int style, const std::string& title) override;
    void DoEvents() override;
    void WaitEvents(int32_t ms) override;  // sleeps: the console has no messages
    void SetMousePointer(int pointer) override { pointer_ = pointer; }
    int GetMousePointer() const override { return pointer_; }
    int32_t ScreenWidthTwips() const override { return 1024 * 15; }
    int32_t ScreenHeightTwips() const override { return 768 * 15; }
    // Ctrl+C pressed since the last call (the console's Esc); clears the flag.
    static bool TakeInterrupt();
    // Makes Ctrl+C the console's Esc while a window is up. True when this call
    // installed the handler (its caller removes it when its window closes);
    // false when it was in place already. Where standard input is no terminal,
    // nobody can answer the question a Ctrl+C leads to, so a second Ctrl+C
    // ends the program as an interrupt does (the shell reports 130).
    static bool InstallInterruptHandler();
    // Puts back what Ctrl+C did before the handler was installed.
    static void RemoveInterruptHandler();
private:
    int pointer_ = vbDefault;
};

}  // namespace plat
