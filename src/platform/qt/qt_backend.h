// The Qt 6 Widgets window backend: message boxes, pending messages, the
// pointer, the screen, Qt's own translations, and top-level windows for forms
// with the controls of their designs. It is the heart of the window modules
// (apps/*-qt): it uses nothing of the program but the interfaces of
// platform/window_backend.h, so that the modules need no symbol of it.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/window_backend.h"

class QTranslator;
class QWidget;

namespace plat::qt {

// The controls a design builds in a form's window, shown by name.
class FormControls {
public:
    virtual ~FormControls() = default;
    virtual void SetText(const std::string& control, const std::string& text) = 0;
    virtual void SetPicture(const std::string& control, int picture) = 0;
};
// Builds a design's controls in a fresh window.
using DesignBuilder = std::function<std::unique_ptr<FormControls>(QWidget* window)>;

class QtBackend : public WindowBackend {
public:
    // Starts Qt when the process has no application yet: on the first of the
    // given platforms that starts, named after the program (its windows'
    // application name and window class), with Qt's translations for the
    // language. nullptr and the reason when none of them runs: no platform
    // was given, or the display could not be opened after all.
    static std::shared_ptr<QtBackend> Start(const WindowModuleStart& start, std::string& error);
    ~QtBackend() override;

    int MessageBox(const BoxRequest& box) override;
    void DoEvents() override;
    void WaitEvents(int32_t ms) override;
    void SetPointer(int pointer) override;
    ScreenFacts Screen() const override;
    void SetLanguage(const std::string& language) override;
    NativeWindow* CreateWindow(const std::string& design, WindowEvents& events) override;
    void* Extension(const std::string& name) override;

    void AddDesign(const std::string& name, DesignBuilder builder);
    void AddExtension(const std::string& name, void* object);
    // The language whose translations are loaded ("" when none could be).
    const std::string& LoadedLanguage() const { return loadedLanguage_; }

private:
    QtBackend() = default;
    bool overridden_ = false;  // the program's pointer is set
    std::unique_ptr<QTranslator> translator_;
    std::string loadedLanguage_;
    std::map<std::string, DesignBuilder> designs_;
    std::map<std::string, void*> extensions_;
};

// The body of a module's entry function: checks the version, starts the one
// backend of the run (the first call; later calls get the same) and lets the
// module add its designs and extensions to it.
WindowBackend* StartModuleBackend(int version, const WindowModuleStart& start, std::string& error,
                                  void (*addParts)(QtBackend& backend));

// Twips per pixel of the primary screen (15 without one).
int32_t TwipsPerPixelX();
int32_t TwipsPerPixelY();
// The Qt cursor shape of one of the original's pointer values.
int CursorShapeOf(int pointer);
// The widget of a window the backend made (tests look at its controls).
QWidget* WidgetOf(NativeWindow* window);

}  // namespace plat::qt
