// The Qt window backend inside a test program (no module is opened), on the
// offscreen platform unless the test run chose another one.
#pragma once
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/qt_backend.h"
#include "platform/window_ui.h"

namespace testutil {

// A Qt backend (the first one starts the application) with what the test adds
// of a module's designs and extensions.
inline std::shared_ptr<plat::qt::QtBackend> MakeQtBackend(
    const std::function<void(plat::qt::QtBackend&)>& add = {}, const std::string& language = "") {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::WindowModuleStart start;
    start.program = "Lodrin4";
    start.platforms = {std::getenv("QT_QPA_PLATFORM")};
    start.language = language;
    std::string error;
    auto backend = plat::qt::QtBackend::Start(start, error);
    if (backend && add) add(*backend);
    return backend;
}

// The interface over it. Its clock moves on by the interval between two runs
// of pending messages at each look, so every DoEvents of a test runs them.
inline std::shared_ptr<plat::WindowUi> MakeQtUi(const std::function<void(plat::qt::QtBackend&)>& add = {}) {
    auto ticks = std::make_shared<std::chrono::steady_clock::time_point>();
    return std::make_shared<plat::WindowUi>(MakeQtBackend(add), [ticks] {
        *ticks += plat::WindowUi::kEventInterval;
        return *ticks;
    });
}

}  // namespace testutil
