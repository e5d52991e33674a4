#include "platform/display.h"

#include <dlfcn.h>

#include <cstdlib>

namespace plat {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(sep, start);
        if (end == std::string::npos) end = s.size();
        if (end > start) parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The client libraries are opened only to try the connection, so that the
// program links neither: they are present wherever the toolkit's own X or
// Wayland support is.
//
// The X connection stays open: an X server without clients (a virtual one
// with no window manager) resets when its last client goes, and refuses
// connections meanwhile, so a connection closed here could make the toolkit's
// own one, right after, fail. Kept per display, it also answers later asks.
bool TryX() {
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    static void* lib = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    static auto connect = reinterpret_cast<Connect>(::dlsym(lib, "xcb_connect"));
    static auto hasError = reinterpret_cast<HasError>(::dlsym(lib, "xcb_connection_has_error"));
    static auto disconnect = reinterpret_cast<Disconnect>(::dlsym(lib, "xcb_disconnect"));
    if (!connect || !hasError || !disconnect) return false;
    static void* connection = nullptr;
    static std::string connectedTo;
    const std::string display = Env("DISPLAY");
    if (connection && connectedTo == display && hasError(connection) == 0) return true;
    if (connection) disconnect(connection);
    connection = connect(nullptr, nullptr);  // never null: a failed connection is an error object
    connectedTo = display;
    if (connection && hasError(connection) == 0) return true;
    if (connection) disconnect(connection);
    connection = nullptr;
    return false;
}

bool TryWayland() {
    void* lib = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    using Connect = void* (*)(const char*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(::dlsym(lib, "wl_display_connect"));
    auto disconnect = reinterpret_cast<Disconnect>(::dlsym(lib, "wl_display_disconnect"));
    if (!connect || !disconnect) return false;
    void* d = connect(nullptr);
    if (!d) return false;
    disconnect(d);
    return true;
}

}  // namespace

std::vector<std::string> DisplayPlatforms(const DisplayEnvironment& env) {
    std::vector<std::string> result;
    if (env.display.empty() && env.waylandDisplay.empty()) return result;
    std::vector<std::string> asked = Split(env.qtPlatform, ';');
    if (asked.empty()) {
        if (env.sessionType == "wayland")
            asked = {"wayland", "xcb"};
        else
            asked = {"xcb", "wayland"};
    }
    int x = -1, wayland = -1;  // not tried yet
    for (const std::string& entry : asked) {
        const std::string name = entry.substr(0, entry.find(':'));  // "xcb:option=value"
        bool keep = true;
        if (name == "xcb") {
            if (x < 0) x = !env.display.empty() && env.connectX && env.connectX();
            keep = x;
        } else if (name.rfind("wayland", 0) == 0) {
            if (wayland < 0) wayland = !env.waylandDisplay.empty() && env.connectWayland && env.connectWayland();
            keep = wayland;
        }
        if (keep) result.push_back(entry);
    }
    return result;
}

std::vector<std::string> ReachableDisplayPlatforms() {
    DisplayEnvironment env;
    env.display = Env("DISPLAY");
    env.waylandDisplay = Env("WAYLAND_DISPLAY");
    env.qtPlatform = Env("QT_QPA_PLATFORM");
    env.sessionType = Env("XDG_SESSION_TYPE");
    env.connectX = TryX;
    env.connectWayland = TryWayland;
    return DisplayPlatforms(env);
}

}  // namespace plat
