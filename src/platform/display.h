// Whether a display is present: one that can actually be opened. A display
// named by DISPLAY or WAYLAND_DISPLAY that cannot be reached (a stale value
// over ssh, cron or sudo) counts as none, so the programs fall back to the
// console instead of failing at their first window.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace plat {

// What the choice depends on: the environment and a way to try a connection.
struct DisplayEnvironment {
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string qtPlatform;      // QT_QPA_PLATFORM: the platforms the user asked for
    std::string sessionType;     // XDG_SESSION_TYPE
    std::function<bool()> connectX;        // true when the X display answers
    std::function<bool()> connectWayland;  // true when the Wayland compositor answers
};

// The toolkit platforms to try, in order: those the user asked for (else X and
// Wayland, Wayland first in a Wayland session), keeping an X or Wayland one
// only when its display is named and answers. Platforms that need no display
// (offscreen ...) are kept as asked. Empty when neither DISPLAY nor
// WAYLAND_DISPLAY is set: then nobody expects a window.
std::vector<std::string> DisplayPlatforms(const DisplayEnvironment& env);
// The same for this process: its environment, and real connections.
std::vector<std::string> ReachableDisplayPlatforms();

}  // namespace plat
