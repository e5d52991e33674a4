// Screenshot tests under a virtual X server: the test program runs itself
// again under xvfb-run with a filter and an environment variable naming the
// build folder, the run inside saves pictures there, and the outer run
// checks that they are not blank (and leaves them for the reviewer).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/progenv.h"
#include "support/test_files.h"

namespace testutil {

// The build folder: the parent of the folder of the built programs.
inline std::string BuildFolder() {
    if (const char* bin = std::getenv("LODRIN_TEST_BIN")) return std::filesystem::path(bin).parent_path().string();
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().parent_path().string();
}

// Not blank: several colours, and no single colour covers nearly everything.
inline void ExpectNotBlank(const std::string& file, int minColours = 8) {
    QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull()) << file;
    EXPECT_GT(img.width(), 40);
    EXPECT_GT(img.height(), 40);
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) counts[img.pixel(x, y)]++;
    int most = 0;
    for (int c : counts) most = std::max(most, c);
    EXPECT_GE(counts.size(), minColours) << file;
    EXPECT_LT(double(most) / (img.width() * img.height()), 0.97) << file;
}

// What the X server shows of a window; the widget's own rendering if that fails.
inline QPixmap CaptureWidget(QWidget* w) {
    if (QScreen* s = w->screen()) {
        QPixmap p = s->grabWindow(w->winId());
        if (!p.isNull() && p.width() > 1) return p;
    }
    return w->grab();
}

// Runs this test program again under xvfb-run, with `variable` naming the
// build folder and the further NAME=VALUE settings of `env`, for the tests
// that `filter` selects; its exit status.
inline int RunUnderXvfb(const char* variable, const std::string& filter, const std::vector<std::string>& env = {}) {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return -1;
    exe[n] = 0;
    std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "env", "QT_QPA_PLATFORM=xcb",
                                     std::string(variable) + "=" + BuildFolder()};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.insert(argv.end(), {exe, "--gtest_filter=" + filter});
    return plat::StartProcess(argv, true);
}

}  // namespace testutil
