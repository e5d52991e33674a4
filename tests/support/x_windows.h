// The windows of another program on an X server, for end-to-end tests under
// a virtual one: which of them are shown, and asking one to close as a
// window manager's close button does (WM_DELETE_WINDOW). The X client library
// is opened at run time, so a test program links nothing for it.
//
//   testutil::XWindows x;                          // the display of DISPLAY
//   for (uint32_t id : x.Shown("Lodrin4")) x.Close(id);
//   testutil::XWindows y(":7");                    // another display
#pragma once
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace testutil {

// Holds a dlopen handle for libxcb, one connection, and a function pointer for each xcb call it
// uses. Every public call returns empty or does nothing while the connection is missing, so a test
// without the library or a server sees no windows.
class XWindows {
public:
    // A null display makes xcb_connect use DISPLAY. A missing library or symbol leaves c_ null.
    explicit XWindows(const char* display = nullptr) {
        lib_ = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib_ || !Load()) return;
        c_ = connect_(display, nullptr);
        // xcb_connect returns an error connection instead of null on failure. That connection must
        // be detected with has_error and still disconnected.
        if (c_ && hasError_(c_) != 0) {
            disconnect_(c_);
            c_ = nullptr;
        }
    }
    // Disconnects before dlclose, because disconnect_ points into the library.
    ~XWindows() {
        if (c_) disconnect_(c_);
        if (lib_) ::dlclose(lib_);
    }
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    // False when the library, a symbol or the connection failed.
    bool Connected() const { return c_ != nullptr; }

    // The top-level windows shown on the screen whose class (WM_CLASS) is `windowClass`.
    std::vector<uint32_t> Shown(const std::string& windowClass) {
        std::vector<uint32_t> out;
        if (!c_) return out;
        // Uses only the first screen of the setup.
        const xcb_window_t root = rootsIterator_(getSetup_(c_)).data->root;
        // Only the direct children of the root are examined. A failed query yields an empty list.
        xcb_query_tree_reply_t* tree = queryTreeReply_(c_, queryTree_(c_, root), nullptr);
        if (!tree) return out;
        const xcb_window_t* children = treeChildren_(tree);
        const int n = treeChildrenLength_(tree);
        for (int i = 0; i < n; ++i) {
            // One request-and-reply round trip per child. A failed reply counts as not shown.
            xcb_get_window_attributes_reply_t* a = attributesReply_(c_, attributes_(c_, children[i]), nullptr);
            const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            // xcb replies are malloc'd and must be freed with free. A null reply is harmless here.
            std::free(a);
            // The class is fetched only for viewable windows, which saves a property request for
            // each hidden one.
            if (shown && ClassOf(children[i]) == windowClass) out.push_back(children[i]);
        }
        std::free(tree);
        return out;
    }

    // Asks the window to close, as the close button of a window manager does.
    void Close(uint32_t window) {
        if (!c_) return;
        xcb_client_message_event_t e;
        std::memset(&e, 0, sizeof e);
        // Client message with 32-bit data. data32[0] carries the WM_DELETE_WINDOW atom and
        // data32[1] the timestamp.
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = Atom("WM_PROTOCOLS");
        e.data.data32[0] = Atom("WM_DELETE_WINDOW");
        e.data.data32[1] = XCB_CURRENT_TIME;
        // With no propagation and an empty event mask, the event goes to the client that created
        // the window.
        sendEvent_(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        // xcb buffers requests, so without a flush the message may never leave. Close does not
        // wait for the window to go.
        flush_(c_);
    }

private:
    // The second string of WM_CLASS (the class), or "".
    std::string ClassOf(xcb_window_t w) {
        // Reads up to 256 four-byte units of WM_CLASS and keeps the property (delete is 0).
        xcb_get_property_reply_t* r =
            propertyReply_(c_, property_(c_, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        if (!r) return "";
        const char* value = static_cast<const char*>(propertyValue_(r));
        const std::string text(value, static_cast<size_t>(propertyValueLength_(r)));
        std::free(r);
        // WM_CLASS holds instance NUL class NUL. For example, "xterm\0XTerm\0" gives "XTerm",
        // because c_str stops at the second NUL.
        const size_t nul = text.find('\0');
        if (nul == std::string::npos) return "";
        return std::string(text.c_str() + nul + 1);
    }
    // only_if_exists is 0, so the server creates a missing atom. A failed reply gives
    // XCB_ATOM_NONE.
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            internAtomReply_(c_, internAtom_(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    template <typename F>
    bool Sym(F& f, const char* name) {
        // Casts dlsym's pointer to the member's own function-pointer type.
        f = reinterpret_cast<F>(::dlsym(lib_, name));
        return f != nullptr;
    }
    // Stops at the first missing symbol. The constructor then leaves c_ null.
    bool Load() {
        return Sym(connect_, "xcb_connect") && Sym(hasError_, "xcb_connection_has_error") &&
               Sym(disconnect_, "xcb_disconnect") && Sym(getSetup_, "xcb_get_setup") &&
               Sym(rootsIterator_, "xcb_setup_roots_iterator") && Sym(queryTree_, "xcb_query_tree") &&
               Sym(queryTreeReply_, "xcb_query_tree_reply") && Sym(treeChildren_, "xcb_query_tree_children") &&
               Sym(treeChildrenLength_, "xcb_query_tree_children_length") &&
               Sym(attributes_, "xcb_get_window_attributes") &&
               Sym(attributesReply_, "xcb_get_window_attributes_reply") && Sym(property_, "xcb_get_property") &&
               Sym(propertyReply_, "xcb_get_property_reply") && Sym(propertyValue_, "xcb_get_property_value") &&
               Sym(propertyValueLength_, "xcb_get_property_value_length") && Sym(internAtom_, "xcb_intern_atom") &&
               Sym(internAtomReply_, "xcb_intern_atom_reply") && Sym(sendEvent_, "xcb_send_event") &&
               Sym(flush_, "xcb_flush");
    }

    void* lib_ = nullptr;
    xcb_connection_t* c_ = nullptr;
    xcb_connection_t* (*connect_)(const char*, int*) = nullptr;
    int (*hasError_)(xcb_connection_t*) = nullptr;
    void (*disconnect_)(xcb_connection_t*) = nullptr;
    const xcb_setup_t* (*getSetup_)(xcb_connection_t*) = nullptr;
    xcb_screen_iterator_t (*rootsIterator_)(const xcb_setup_t*) = nullptr;
    xcb_query_tree_cookie_t (*queryTree_)(xcb_connection_t*, xcb_window_t) = nullptr;
    xcb_query_tree_reply_t* (*queryTreeReply_)(xcb_connection_t*, xcb_query_tree_cookie_t,
                                               xcb_generic_error_t**) = nullptr;
    xcb_window_t* (*treeChildren_)(const xcb_query_tree_reply_t*) = nullptr;
    int (*treeChildrenLength_)(const xcb_query_tree_reply_t*) = nullptr;
    xcb_get_window_attributes_cookie_t (*attributes_)(xcb_connection_t*, xcb_window_t) = nullptr;
    xcb_get_window_attributes_reply_t* (*attributesReply_)(xcb_connection_t*, xcb_get_window_attributes_cookie_t,
                                                           xcb_generic_error_t**) = nullptr;
    xcb_get_property_cookie_t (*property_)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_atom_t, xcb_atom_t,
                                           uint32_t, uint32_t) = nullptr;
    xcb_get_property_reply_t* (*propertyReply_)(xcb_connection_t*, xcb_get_property_cookie_t,
                                                xcb_generic_error_t**) = nullptr;
    void* (*propertyValue_)(const xcb_get_property_reply_t*) = nullptr;
    int (*propertyValueLength_)(const xcb_get_property_reply_t*) = nullptr;
    xcb_intern_atom_cookie_t (*internAtom_)(xcb_connection_t*, uint8_t, uint16_t, const char*) = nullptr;
    xcb_intern_atom_reply_t* (*internAtomReply_)(xcb_connection_t*, xcb_intern_atom_cookie_t,
                                                 xcb_generic_error_t**) = nullptr;
    xcb_void_cookie_t (*sendEvent_)(xcb_connection_t*, uint8_t, xcb_window_t, uint32_t, const char*) = nullptr;
    int (*flush_)(xcb_connection_t*) = nullptr;
};

}  // namespace testutil
