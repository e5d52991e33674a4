// The UI seam: the choice of implementation, the box rules shared by all of
// them, the language of their texts, and the console implementation.
#include "platform/ui.h"

#include "platform/consoletext.h"
#include "platform/progenv.h"
#include "platform/text.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <unistd.h>

namespace plat {

namespace {

// Function-local, so a layer that registers itself while static objects are
// being constructed finds them ready.
struct UiState {
    std::mutex mutex;
    std::shared_ptr<Ui> ui;
    std::function<std::shared_ptr<Ui>()> windowModuleFactory;
};
UiState& State() {
    static UiState s;
    return s;
}

// Ctrl+C: the flag the windows take as Esc, the presses since the handler was
// installed, and whether a second press ends the program.
volatile std::sig_atomic_t gInterrupt = 0;
volatile std::sig_atomic_t gInterruptCount = 0;
volatile std::sig_atomic_t gSecondEnds = 0;
struct sigaction gPreviousAction {};

extern "C" void OnInterrupt(int) {
    gInterrupt = 1;
    if (gInterruptCount < 2) gInterruptCount = gInterruptCount + 1;
    if (gInterruptCount >= 2 && gSecondEnds) {
        // End as an interrupt ends a program, so that a calling shell or script
        // sees an interrupted program (status 130) and stops too.
        ::signal(SIGINT, SIG_DFL);
        ::raise(SIGINT);
    }
}

// The words of the console's buttons in the user's language, as the message
// boxes of the platform showed them.
struct ButtonWords {
    const char* ok;
    const char* cancel;
    const char* abort;
    const char* retry;
    const char* ignore;
    const char* yes;
    const char* no;
    const char* answer;  // the prompt for a typed answer
};

const ButtonWords& WordsOfUserLanguage() {
    static const ButtonWords en{"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "answer"};
    static const ButtonWords de{"OK", "Abbrechen", "Abbrechen", "Wiederholen", "Ignorieren", "Ja", "Nein", "Antwort"};
    static const ButtonWords fr{"OK", "Annuler", "Abandonner", "Réessayer", "Ignorer", "Oui", "Non", "réponse"};
    static const ButtonWords it{"OK", "Annulla", "Interrompi", "Riprova", "Ignora", "Sì", "No", "risposta"};
    // A language the program set (ORVALIS's dialog language) before the locale's.
    const std::string lang = UiLanguage().empty() ? UserLanguage() : UiLanguage();
    if (lang == "de") return de;
    if (lang == "fr") return fr;
    if (lang == "it") return it;
    return en;
}

const char* ButtonName(int answer, const ButtonWords& w) {
    switch (answer) {
    case vbOK: return w.ok;
    case vbCancel: return w.cancel;
    case vbAbort: return w.abort;
    case vbRetry: return w.retry;
    case vbIgnore: return w.ignore;
    case vbYes: return w.yes;
    case vbNo: return w.no;
    default: return "?";
    }
}

// One line typed on the terminal, without its line end; none at the end of
// input or when Ctrl+C broke the read off.
std::optional<std::string> ReadTypedLine() {
    std::string line;
    for (;;) {
        int c = std::fgetc(stdin);
        if (c == EOF) {
            std::clearerr(stdin);
            if (line.empty() || gInterrupt) return std::nullopt;
            return line;
        }
        if (c == '\n') return line;
        line += static_cast<char>(c);
    }
}

// The button a typed answer names: the one whose word starts with it, letters
// compared regardless of case; 0 when none or more than one does.
int TypedButton(const std::string& typed, const std::vector<int>& buttons, const ButtonWords& w) {
    int found = 0;
    for (int b : buttons) {
        std::string word = ButtonName(b, w);
        if (word.size() >= typed.size() && EqualsIgnoreAsciiCase(word.substr(0, typed.size()), typed)) {
            if (found) return 0;
            found = b;
        }
    }
    return found;
}

// The answer Esc gives: Cancel where the box has it, OK on an OK-only box;
// otherwise Esc does nothing and the default button stands.
int EscapeAnswer(int style) {
    auto buttons = ButtonsOf(style);
    for (int b : buttons)
        if (b == vbCancel) return vbCancel;
    if (buttons.size() == 1) return buttons[0];
    return DefaultAnswerOf(style);
}

}  // namespace

std::vector<int> ButtonsOf(int style) {
    switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int DefaultAnswerOf(int style) {
    auto buttons = ButtonsOf(style);
    size_t index = static_cast<size_t>((style >> 8) & 3);
    // A default button beyond the last one falls back to the first, as the original's box did.
    return index < buttons.size() ? buttons[index] : buttons[0];
}

std::string BoxTitle(const std::string& title) { return title.empty() ? Program().name : title; }

Rect Ui::VirtualScreenPixels() const {
    Rect r;
    int32_t tx = TwipsPerPixelX() > 0 ? TwipsPerPixelX() : 15;
    int32_t ty = TwipsPerPixelY() > 0 ? TwipsPerPixelY() : 15;
    r.right = ScreenWidthTwips() / tx;
    r.bottom = ScreenHeightTwips() / ty;
    return r;
}

Ui& CurrentUi() {
    UiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.ui) {
        if (s.windowModuleFactory && DisplayPresent()) s.ui = s.windowModuleFactory();
        if (!s.ui) s.ui = std::make_shared<ConsoleUi>();
    }
    return *s.ui;
}

void SetUi(std::shared_ptr<Ui> ui) {
    UiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ui = std::move(ui);
}

void RegisterWindowModuleFactory(std::function<std::shared_ptr<Ui>()> factory) {
    UiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.windowModuleFactory = std::move(factory);
}

std::function<std::shared_ptr<Ui>()> RegisteredWindowModuleFactory() {
    UiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.windowModuleFactory;
}

namespace {

std::string& LanguageSetting() {
    static std::string language;
    return language;
}

// The listeners alive, so that a language set later reaches their windows
// without making an interface where none was needed. Never destroyed: the
// interface in use is released among the static objects at exit.
std::set<UiLanguageListener*>& LanguageListeners() {
    static auto* live = new std::set<UiLanguageListener*>;
    return *live;
}

}  // namespace

UiLanguageListener::UiLanguageListener(std::function<void(const std::string&)> told) : told_(std::move(told)) {
    LanguageListeners().insert(this);
}

UiLanguageListener::~UiLanguageListener() { LanguageListeners().erase(this); }

void SetUiLanguage(const std::string& language) {
    LanguageSetting() = language;
    for (UiLanguageListener* l : LanguageListeners()) l->told_(language);
}

const std::string& UiLanguage() { return LanguageSetting(); }

int ConsoleUi::MsgBox(const std::string& prompt, int style, const std::string& title) {
    const ButtonWords& words = WordsOfUserLanguage();
    auto buttons = ButtonsOf(style);
    int def = DefaultAnswerOf(style);
    std::string line;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i) line += " ";
        const std::string name = ButtonName(buttons[i], words);
        line += buttons[i] == def ? "[" + name + "]" : name;
    }
    std::fprintf(stderr, "[%s] %s\n  %s\n", ConsoleText(BoxTitle(title)).c_str(), ConsoleText(prompt).c_str(),
                 line.c_str());
    int answer = def;
    if (buttons.size() > 1 && ::isatty(STDIN_FILENO)) {
        // A person at a terminal: a button's word or its first letters, Enter
        // for the default; what names no single button is asked again.
        for (;;) {
            std::fprintf(stderr, "  %s: ", words.answer);
            std::fflush(stderr);
            std::optional<std::string> typed = ReadTypedLine();
            if (!typed) {
                if (TakeInterrupt()) answer = EscapeAnswer(style);
                break;
            }
            const std::string word = Trim(*typed, " \t\r");
            if (word.empty()) break;
            if (int b = TypedButton(word, buttons, words)) {
                answer = b;
                break;
            }
        }
    }
    std::fprintf(stderr, "  -> %s\n", ButtonName(answer, words));
    std::fflush(stderr);
    return answer;
}

void ConsoleUi::DoEvents() {}

void ConsoleUi::WaitEvents(int32_t ms) {
    if (ms > 0) ::usleep(useconds_t(ms) * 1000u);
}

bool ConsoleUi::TakeInterrupt() {
    bool was = gInterrupt != 0;
    gInterrupt = 0;
    return was;
}

bool ConsoleUi::InstallInterruptHandler() {
    struct sigaction current {};
    ::sigaction(SIGINT, nullptr, &current);
    if (current.sa_handler == OnInterrupt) return false;
    gInterrupt = 0;
    gInterruptCount = 0;
    gSecondEnds = ::isatty(STDIN_FILENO) ? 0 : 1;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a pending read on the terminal returns, so Ctrl+C answers a box
    ::sigaction(SIGINT, &sa, &gPreviousAction);
    return true;
}

void ConsoleUi::RemoveInterruptHandler() {
    struct sigaction current {};
    ::sigaction(SIGINT, nullptr, &current);
    if (current.sa_handler == OnInterrupt) ::sigaction(SIGINT, &gPreviousAction, nullptr);
    gInterrupt = 0;
    gInterruptCount = 0;
}

}  // namespace plat
