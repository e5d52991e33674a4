// The UI seam: the choice of implementation, the box rules shared by all of
// them, and the console and scripted implementations.
#include "platform/ui.h"

#include "platform/progenv.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace plat {

namespace {

// Function-local, so a layer that registers itself while static objects are
// being constructed finds them ready.
struct UiState {
    std::mutex mutex;
    std::shared_ptr<Ui> ui;
    std::function<std::shared_ptr<Ui>()> qtFactory;
};
UiState& State() {
    static UiState s;
    return s;
}

volatile std::sig_atomic_t gInterrupt = 0;

extern "C" void OnInterrupt(int) { gInterrupt = 1; }

const char* ButtonName(int answer) {
    switch (answer) {
    case vbOK: return "OK";
    case vbCancel: return "Cancel";
    case vbAbort: return "Abort";
    case vbRetry: return "Retry";
    case vbIgnore: return "Ignore";
    case vbYes: return "Yes";
    case vbNo: return "No";
    default: return "?";
    }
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
        if (s.qtFactory && DisplayPresent()) s.ui = s.qtFactory();
        if (!s.ui) s.ui = std::make_shared<ConsoleUi>();
    }
    return *s.ui;
}

void SetUi(std::shared_ptr<Ui> ui) {
    UiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ui = std::move(ui);
}

void RegisterQtUiFactory(std::function<std::shared_ptr<Ui>()> factory) {
    UiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.qtFactory = std::move(factory);
}

std::function<std::shared_ptr<Ui>()> RegisteredQtUiFactory() {
    UiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.qtFactory;
}

int ConsoleUi::MsgBox(const std::string& prompt, int style, const std::string& title) {
    auto buttons = ButtonsOf(style);
    int def = DefaultAnswerOf(style);
    std::string line;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i) line += " ";
        line += buttons[i] == def ? std::string("[") + ButtonName(buttons[i]) + "]" : ButtonName(buttons[i]);
    }
    std::fprintf(stderr, "[%s] %s\n  %s\n", BoxTitle(title).c_str(), prompt.c_str(), line.c_str());
    int answer = def;
    if (buttons.size() > 1 && ::isatty(STDIN_FILENO)) {
        // A person at a terminal: the first letter of a button, Enter for the default.
        std::fprintf(stderr, "  answer: ");
        std::fflush(stderr);
        char buf[64];
        errno = 0;
        if (std::fgets(buf, sizeof buf, stdin)) {
            char c = buf[0];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            for (int b : buttons)
                if (c == ButtonName(b)[0]) answer = b;
        } else {
            std::clearerr(stdin);
            if (TakeInterrupt()) answer = EscapeAnswer(style);
        }
    }
    std::fprintf(stderr, "  -> %s\n", ButtonName(answer));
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

void ConsoleUi::InstallInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a pending read on the terminal returns, so Ctrl+C answers a box
    ::sigaction(SIGINT, &sa, nullptr);
}

int ScriptedUi::MsgBox(const std::string& prompt, int style, const std::string& title) {
    int answer = DefaultAnswerOf(style);
    if (!answers.empty()) {
        answer = answers.front();
        answers.erase(answers.begin());
    }
    boxes.push_back(Box{prompt, style, title, answer, BoxTitle(title)});
    return answer;
}

void ScriptedUi::DoEvents() {
    ++doEventsCount;
    if (onDoEvents) onDoEvents(doEventsCount);
}

}  // namespace plat
