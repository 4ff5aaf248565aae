#pragma once

#include "compiler/WebCompiler.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QStatusBar;
class QWidget;

namespace shell {

class TfCompileOpt;
class TfLevel;

// What the compile command needs of the main window.
struct CompileContext {
    QWidget* window = nullptr;
    QStatusBar* statusBar = nullptr; // gets a Cancel button and a bar while compiling
    std::function<void(const QString&)> setStatus;
    std::filesystem::path program;        // the program's own file, which the web is appended to
    std::filesystem::path currentPage;    // the page shown, on disk
    compiler::CompileOptions windowState; // font size, toolbar, status bar, viewer defaults
};

// Compiles with the window kept painted: the status line names each file
// as it is stored, Cancel stops cleanly, GIFs left out and errors are shown
// in message boxes, and the end is "  Compile complete to " and a beep.
// True when the target was written. Refuses to start inside itself.
bool CompileWithStatus(const compiler::CompileRequest& request, const CompileContext& context);

// The compile command: the options dialog, the save dialog "Compile to:-"
// and the compile of the running program with the web around the page
// shown. The options chosen, when the author did not stop (the caller takes
// its mail server from them).
std::optional<compiler::CompileOptions> RunCompileCommand(TfCompileOpt& dialog,
                                                          const CompileContext& context);

// Utilities/Create Security DLL: the level dialog, the save dialog
// "Save Security DLL to:-" and the library made with this installation's
// owner number.
void RunSecurityCommand(TfLevel& dialog, QWidget* window);

} // namespace shell
