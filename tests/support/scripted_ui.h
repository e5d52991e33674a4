// The scripted user interface of the tests: records every box (the title as
// given and the title it shows, the program's name when none was given) and
// pointer change, answers boxes from a queue (the default button when the
// queue is empty) and runs a hook at the n-th DoEvents.
//
//   auto ui = std::make_shared<testutil::ScriptedUi>();
//   ui->answers = {plat::vbNo};
//   plat::SetUi(ui);
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace testutil {

class ScriptedUi : public plat::Ui {
public:
    struct Box {
        std::string prompt;
        int style;
        std::string title;
        int answer;
        std::string shownTitle;
    };
    std::vector<Box> boxes;
    std::vector<int> answers;  // consumed front to back
    std::vector<int> pointerChanges;
    int doEventsCount = 0;
    std::function<void(int)> onDoEvents;              // called with the running count
    int32_t screenW = 1024 * 15, screenH = 768 * 15;  // the primary screen in twips
    int32_t twipsX = 15, twipsY = 15;
    std::optional<plat::Rect> virtualScreen;  // none: the primary screen alone
    int bitsPerPixel = 0;

    std::string Kind() const override { return "scripted"; }
    int MsgBox(const std::string& prompt, int style, const std::string& title) override {
        int answer = plat::DefaultAnswerOf(style);
        if (!answers.empty()) {
            answer = answers.front();
            answers.erase(answers.begin());
        }
        boxes.push_back(Box{prompt, style, title, answer, plat::BoxTitle(title)});
        return answer;
    }
    void DoEvents() override {
        ++doEventsCount;
        if (onDoEvents) onDoEvents(doEventsCount);
    }
    void SetMousePointer(int pointer) override {
        pointer_ = pointer;
        pointerChanges.push_back(pointer);
    }
    int GetMousePointer() const override { return pointer_; }
    int32_t ScreenWidthTwips() const override { return screenW; }
    int32_t ScreenHeightTwips() const override { return screenH; }
    int32_t TwipsPerPixelX() const override { return twipsX; }
    int32_t TwipsPerPixelY() const override { return twipsY; }
    plat::Rect VirtualScreenPixels() const override {
        return virtualScreen ? *virtualScreen : Ui::VirtualScreenPixels();
    }
    int ScreenBitsPerPixel() const override { return bitsPerPixel; }

private:
    int pointer_ = plat::vbDefault;
};

}  // namespace testutil
