#pragma once

#include "platform/Stream.h"
#include "store/WebReader.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace viewer {
class THTMLViewer;
}

namespace shell {

// What the window's commands share: the window with its two viewers and
// status line, the web of web mode and the ways to tell the reader. The
// window fills it in once its widgets exist and hands it to each command
// object; the objects keep their own state to themselves.
struct TWindowContext {
    QWidget* window = nullptr;                  // the parent of dialogs
    viewer::THTMLViewer* viewer = nullptr;      // the page shown
    viewer::THTMLViewer* printViewer = nullptr; // hidden: pages printed, templates
    QLabel* statusLine = nullptr;
    QString executable; // the program's own file, which may carry a web
    QString pageLog;    // --log-pages: each page shown is appended to it
    // The web appended to the program; none in authoring mode.
    std::unique_ptr<platform::FileStream> webStream;
    std::unique_ptr<store::WebReader> web;
    bool webMode = false;
    std::uint16_t webFlags = 0;
    // The window's own name: the web's caption in web mode.
    QString caption = "Quillpost";
    // The window's message boxes; `report` keeps what happens while the
    // window is being made until it shows.
    std::function<void(const QString&)> showMessage, showError, report;

    // True in authoring mode, and in web mode when the web was compiled
    // with every right in `flags`.
    bool Allows(std::uint16_t flags) const { return !webMode || (webFlags & flags) == flags; }
    std::int32_t OwnerNumber() const { return web ? web->options().OwnerNumber : 0; }
    // Runs a command, reporting what it throws.
    void Guarded(const std::function<void()>& work) const;
    // Restores a minimised window and brings it to the front.
    void BringToFront() const;
    // The title of the page shown before the window's own name, as in every
    // viewer; the name alone for an untitled page.
    void ShowTitle(const std::string& pageTitle) const;
};

} // namespace shell
