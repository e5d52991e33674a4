// Where a program's windows come from: a module (a shared object) beside the
// program or library, opened the first time a window is to be shown with a
// display present. A run without windows never opens it, so it maps no
// toolkit library at all.
#pragma once
#include <memory>
#include <string>

#include "platform/ui.h"
#include "platform/window_backend.h"

namespace plat {

// Names the module of the code this platform layer is part of (a file name
// such as "ORVALIS-qt.so"), and makes it the interface chosen when a display
// is present. It is looked for in the folder of the library or program that
// holds this code (the build tree's libraries), then in the private folder
// "lodrin4" of an installed tree's library folder: below the folder of that
// library, or, for a program, the library folder as seen from its bin folder
// ("../lib/<multiarch>/lodrin4" where the libraries go there); last, as in the
// build tree, in the "lib" folder beside the program's folder.
void SetWindowModule(const std::string& fileName);

// Opens the named module and starts it for the display platforms given, under
// the program's name; nullptr (and the reason in error) when it cannot be
// found, opened or started. A module is opened once and stays.
WindowBackend* OpenWindowModule(const std::string& fileName, const WindowModuleStart& start, std::string& error);

// The folders searched for a module, in order.
std::vector<std::string> WindowModuleFolders();

// The interface of a run with a display: the module's windows, or, when the
// display cannot be opened or the module cannot be used, the console (after a
// line on standard error that says why the windows are missing).
std::shared_ptr<Ui> MakeDisplayUi(const std::string& moduleFile);

}  // namespace plat
