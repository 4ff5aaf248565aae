/*
 * Acts on what a page points at: links, documents, server-side maps and pictures. A click goes
 * through web::ClassifyLink, which can call back into MapTarget, and its answer decides whether
 * the window closes, the browser starts, a page loads or a document opens. The webMode flag of the
 * shared context decides how names are resolved, either in the store of a compiled web or on the
 * disk. BitmapRequest is called by the viewers while they lay out a page, so it must not start
 * anything that could lay out again.
 */
#include "shell/Links.h"

#include "shell/Pages.h"
#include "shell/WindowContext.h"

#include "html/ImageCache.h"
#include "viewer/HtmlViewer.h"
#include "web/ImageSupply.h"
#include "web/LinkTarget.h"
#include "web/PageLookup.h"
#include "web/ServerMap.h"
#include "web/Settings.h"
#include "web/ShortPathName.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace shell {

namespace {

constexpr const char* ProductSite = "https://quillpost.example.org/";

// Either slash counts as the root. The test for an empty name comes first because front() on an
// empty string is undefined.
bool rootRelative(const std::string& name) {
    return !name.empty() && (name.front() == '/' || name.front() == '\\');
}

// Reads the bytes in the local 8-bit encoding, where QString::fromStdString would take them as
// UTF-8.
QString local(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str());
}

// A name such as "news:group": a scheme, not a file.
bool hasScheme(const std::string& name) {
    // The colon must be at index 2 or later, which keeps drive letters out: "C:\a.htm" has it at 1
    // and is no scheme, while "news:group" has it at 4 with four letters before it and is one.
    const auto colon = name.find(':');
    return colon != std::string::npos && colon > 1 &&
           std::all_of(name.begin(), name.begin() + colon,
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

} // namespace

void TLinks::HotSpotCovered(const std::string& src) {
    context_.statusLine->setText(QString::fromStdString(src));
}

void TLinks::HotSpotClick(viewer::THTMLViewer*, const std::string& src, bool& handled) {
    context_.Guarded([&] {
        const web::LinkAction link =
            web::ClassifyLink(src, context_.webFlags & store::WebFlags::CleanScreen,
                              [this](const std::string& name) { return MapTarget(name); });
        switch (link.kind) {
        case web::LinkAction::None:
            // handled keeps the value it came with, which leaves the link to the viewer.
            return;
        case web::LinkAction::Exit:
            context_.window->close();
            return;
        case web::LinkAction::Browser:
            handled = true;
            LaunchBrowser(src);
            return;
        case web::LinkAction::Page: {
            // The page left goes on the back stack only when another one
            // took its place, so Back never shows the same page again.
            const std::int32_t position = context_.viewer->ScrollPosition();
            // Page and scroll position are both read before the load, since a successful load
            // replaces them.
            const std::string left = pages_.CurrentPage();
            const bool loaded = pages_.LoadPage(link.name, context_.viewer);
            if (loaded) pages_.PushBack(left, position);
            if (loaded || context_.webMode) handled = true;
            return;
        }
        case web::LinkAction::Document:
            OpenDocument(link.name, link.params);
            handled = true;
            return;
        }
    });
}

void TLinks::OpenDocument(const std::string& name, const std::string& params) {
    // Documents linked from a compiled web lie beside the program, those of
    // a page on disk beside the page; never in the folder the reader started
    // the program from, where anyone might have left a file of that name.
    platform::LocalNames& names = context_.viewer->DiskNames();
    std::string file;
    // A name with a drive letter, such as "C:\docs\a.txt", is complete and is looked up without a
    // folder in front.
    if (name.size() > 1 && name[1] == ':') {
        file = web::ShortPathName(name, names);
    } else if (context_.webMode) {
        std::string relative = pages_.WebName(name, context_.viewer);
        // The name is joined to the program's folder with a slash, so its own leading one goes:
        // "/docs/a.pdf" becomes "docs/a.pdf".
        if (rootRelative(relative)) relative.erase(0, 1);
        file = web::ShortPathName(
            QFileInfo(context_.executable).absolutePath().toStdString() + "/" + relative, names);
    } else {
        file = web::ShortPathName(context_.viewer->ResolveName(name), names);
    }
    // An empty result is taken as no such file. The scheme is tried only now, so a file that is
    // found wins over a scheme of the same spelling.
    if (file.empty()) {
        if (hasScheme(name))
            QDesktopServices::openUrl(QUrl(local(name)));
        else
            context_.statusLine->setText("Cannot find " + local(name));
        return;
    }
    const QFileInfo info(local(file));
    // The last argument of startDetached is the working directory, so the program runs in its own
    // folder. splitCommand parts the parameters at spaces but keeps quoted text together.
    if (info.isExecutable()) {
        // Programs run with their parameters as arguments, never through a shell.
        QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(local(params)),
                                info.absolutePath());
    } else {
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
}

// Without a chosen browser the desktop's own association takes the address. A chosen one gets it
// as a single argument, so spaces in it do not split it.
void TLinks::LaunchBrowser(const std::string& url) {
    const QString browser = web::Settings::browser();
    if (browser.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl(local(url))))
            context_.showError("Cannot determine your Web Browser/Email Client - no documents are "
                               "associated with the .HTM file extension");
        return;
    }
    if (!QProcess::startDetached(browser, {local(url)}, QFileInfo(browser).absolutePath()))
        context_.showError(
            "Failed to launch your Web Browser - use File/Register Web Browser to locate it");
}

void TLinks::VisitProductSite() {
    LaunchBrowser(ProductSite);
}

void TLinks::DefineBrowser() {
    const QString file = QFileDialog::getOpenFileName(
        context_.window, "Select preferred Web Browser", {}, "Executables (*)");
    // An empty name means the file dialog was cancelled, and the earlier choice stays.
    if (!file.isEmpty()) web::Settings::setBrowser(file);
}

void TLinks::DefineEditor() {
    if (context_.webMode) return;
    const QString file = QFileDialog::getOpenFileName(
        context_.window, "Select preferred HTML Editor", {}, "Executables (*)");
    if (!file.isEmpty()) web::Settings::setEditor(file);
}

void TLinks::EditPage() {
    if (context_.webMode) return;
    const QString editor = web::Settings::editor();
    if (editor.isEmpty()) {
        context_.showError("No HTML Editor defined");
        return;
    }
    // The editor runs detached and nothing here waits for it, so the viewer keeps showing the page
    // as it was loaded.
    if (!QProcess::startDetached(editor, {local(context_.viewer->LoadedFile())}))
        context_.showError("Cannot start the HTML Editor " + editor);
}

// Parts the name into the map's own name and a point, reads the map from the store or the disk,
// and lets MapFileTarget choose by its lines and the point. A map that cannot be read gives "", on
// disk with an error box as well.
std::string TLinks::MapTarget(const std::string& name) {
    const web::MapLink link = web::SplitMapLink(name);
    const std::string mapName = pages_.LinkName(link.mapName, context_.viewer);
    std::string text;
    if (context_.webMode) {
        platform::MemoryStream map;
        if (!pages_.ExtractPage(mapName, map)) return {};
        text = map.str();
    } else {
        QFile file(local(web::ShortPathName(mapName, context_.viewer->DiskNames())));
        if (!file.open(QIODevice::ReadOnly)) {
            context_.showError("Cannot Load Mapfile");
            return {};
        }
        text = file.readAll().toStdString();
    }
    return web::MapFileTarget(web::MapFileLines(text), link.x, link.y);
}

void TLinks::BitmapRequest(viewer::THTMLViewer* sender, const std::string& src,
                           platform::BitmapPtr& bitmap, platform::Colour& color) {
    if (src.empty()) return;
    // The name is resolved for the viewer that asks, since the print viewer can hold another page
    // than the one on show.
    const std::string full = pages_.LinkName(src, sender);
    if (!context_.webMode) {
        const web::SuppliedImage image = web::ImageFromDisk(web::ShortPathName(full, sender->DiskNames()), &decoder_);
        bitmap = image.bitmap;
        color = image.color;
        return;
    }
    // The page's own folder in the store comes first; the followed link and
    // the current page are the fall-backs when it is not known.
    const std::optional<std::string> dir = pages_.PageDirectory(sender);
    // The two parts are joined without a separator, so a folder has to bring its own: "art/" and
    // "a.gif" give "art/a.gif". A name that begins with a slash is not joined to the page's
    // folder.
    const std::string name =
        dir && !rootRelative(full)
            ? *dir + full
            : web::WebImageName(full, context_.viewer->HotSpotURL(), pages_.CurrentPage());
    const int entry = web::StoredNames(context_.web->directory()).image(name, full);
    if (entry < 0) return;
    context_.statusLine->setText("Processing graphic " + local(src));
    // setText alone would be drawn when the event loop runs again, after the picture has been
    // decoded; repaint draws it now.
    context_.statusLine->repaint();
    try {
        const web::SuppliedImage image = web::ImageFromStore(*context_.web, entry, &decoder_);
        bitmap = image.bitmap;
        color = image.color;
        context_.statusLine->clear();
    } catch (const std::exception& e) {
        // Layout is running: a message box here would let it run again
        // inside itself, so the damaged image only leaves a note.
        context_.statusLine->setText(local(src) + ": " + local(e.what()));
    }
}

} // namespace shell
