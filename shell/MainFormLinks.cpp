// Links, external programs, server-side image maps and the images of pages.
#include "shell/MainForm.h"

#include "html/ImageCache.h"
#include "viewer/HtmlViewer.h"
#include "web/ImageSupply.h"
#include "web/LinkTarget.h"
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

// Either slash counts, and an empty name is not root-relative, so front() is never read on an
// empty string.
bool rootRelative(const std::string& name) {
    return !name.empty() && (name.front() == '/' || name.front() == '\\');
}

QString local(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str());
}

// A name such as "news:group": a scheme, not a file.
bool hasScheme(const std::string& name) {
    // A colon at index 1 is left out because it follows a drive letter: "C:\a.txt" has it at 1 and
    // stays a file name, while "news:group" has it at 4 and passes. Only letters may stand before
    // the colon, so a path with a separator ahead of a later colon is refused too.
    const auto colon = name.find(':');
    return colon != std::string::npos && colon > 1 &&
           std::all_of(name.begin(), name.begin() + colon,
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

} // namespace

void TMainForm::ViewerHotSpotCovered(const std::string& src) {
    statusLine_->setText(QString::fromStdString(src));
}

void TMainForm::ViewerHotSpotClick(viewer::THTMLViewer*, const std::string& src, bool& handled) {
    Guarded([&] {
        const web::LinkAction link =
            web::ClassifyLink(src, webFlags_ & store::WebFlags::CleanScreen,
                              [this](const std::string& name) { return MapTarget(name); });
        switch (link.kind) {
        case web::LinkAction::None:
            return;
        case web::LinkAction::Exit:
            close();
            return;
        case web::LinkAction::Browser:
            handled = true;
            LaunchBrowser(src);
            return;
        case web::LinkAction::Page: {
            // The page left goes on the back stack only when another one
            // took its place, so Back never shows the same page again.
            const std::int32_t position = viewer_->ScrollPosition();
            const std::string left = currentPage_;
            const bool loaded = LoadPage(link.name, viewer_);
            if (loaded) PushBack(left, position);
            if (loaded || webMode_) handled = true;
            return;
        }
        case web::LinkAction::Document:
            OpenDocument(link.name, link.params);
            handled = true;
            return;
        }
    });
}

void TMainForm::OpenDocument(const std::string& name, const std::string& params) {
    // Documents linked from a compiled web lie beside the program, those of
    // a page on disk beside the page; never in the folder the reader started
    // the program from, where anyone might have left a file of that name.
    std::string file;
    if (name.size() > 1 && name[1] == ':') {
        file = web::ShortPathName(name);
    } else if (webMode_) {
        std::string relative = WebName(name, viewer_);
        if (rootRelative(relative)) relative.erase(0, 1);
        file = web::ShortPathName(QFileInfo(options_.executable).absolutePath().toStdString() +
                                  "/" + relative);
    } else {
        file = web::ShortPathName(viewer_->ResolveName(name));
    }
    if (file.empty()) {
        if (hasScheme(name))
            QDesktopServices::openUrl(QUrl(local(name)));
        else
            statusLine_->setText("Cannot find " + local(name));
        return;
    }
    const QFileInfo info(local(file));
    if (info.isExecutable()) {
        // Programs run with their parameters as arguments, never through a shell.
        QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(local(params)),
                                info.absolutePath());
    } else {
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
}

void TMainForm::LaunchBrowser(const std::string& url) {
    const QString browser = web::Settings::browser();
    if (browser.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl(local(url))))
            ShowError("Cannot determine your Web Browser/Email Client - no documents are "
                      "associated with the .HTM file extension");
        return;
    }
    if (!QProcess::startDetached(browser, {local(url)}, QFileInfo(browser).absolutePath()))
        ShowError("Failed to launch your Web Browser - use File/Register Web Browser to locate it");
}

void TMainForm::mVisitClick() {
    LaunchBrowser(ProductSite);
}

void TMainForm::mRegWebClick() {
    const QString file =
        QFileDialog::getOpenFileName(this, "Select preferred Web Browser", {}, "Executables (*)");
    if (!file.isEmpty()) web::Settings::setBrowser(file);
}

void TMainForm::DefineHTMLEditor1Click() {
    if (webMode_) return;
    const QString file =
        QFileDialog::getOpenFileName(this, "Select preferred HTML Editor", {}, "Executables (*)");
    if (!file.isEmpty()) web::Settings::setEditor(file);
}

void TMainForm::EditHTML1Click() {
    if (webMode_) return;
    const QString editor = web::Settings::editor();
    if (editor.isEmpty()) {
        ShowError("No HTML Editor defined");
        return;
    }
    if (!QProcess::startDetached(editor, {local(viewer_->LoadedFile())}))
        ShowError("Cannot start the HTML Editor " + editor);
}

std::string TMainForm::MapTarget(const std::string& name) {
    const web::MapLink link = web::SplitMapLink(name);
    std::string mapName;
    if (rootRelative(link.mapName) && !baseDirectory_.empty())
        mapName = baseDirectory_ + html::WebToDosPath(link.mapName);
    else
        mapName = webMode_ ? WebName(link.mapName, viewer_) : viewer_->ResolveName(link.mapName);
    std::string text;
    if (webMode_) {
        platform::MemoryStream map;
        if (!ExtractPage(mapName, map)) return {};
        text = map.str();
    } else {
        QFile file(local(web::ShortPathName(mapName)));
        if (!file.open(QIODevice::ReadOnly)) {
            ShowError("Cannot Load Mapfile");
            return {};
        }
        text = file.readAll().toStdString();
    }
    return web::MapFileTarget(web::MapFileLines(text), link.x, link.y);
}

void TMainForm::ViewerBitmapRequest(viewer::THTMLViewer* sender, const std::string& src,
                                    platform::BitmapPtr& bitmap, platform::Colour& color) {
    if (src.empty()) return;
    std::string full;
    if (rootRelative(src) && !baseDirectory_.empty())
        full = baseDirectory_ + html::WebToDosPath(src);
    if (!webMode_) {
        if (full.empty()) full = viewer_->ResolveName(src);
        const web::SuppliedImage image = web::ImageFromDisk(web::ShortPathName(full), &decoder_);
        bitmap = image.bitmap;
        color = image.color;
        return;
    }
    if (full.empty()) full = WebName(src, sender);
    // The page's own folder in the store comes first; the followed link and
    // the current page are the fall-backs when it is not known.
    const auto dir = pageDirectory_.find(sender);
    const std::string name = dir != pageDirectory_.end() && !rootRelative(full)
                                 ? dir->second + full
                                 : web::WebImageName(full, viewer_->HotSpotURL(), currentPage_);
    const web::StoredNames names(web_->directory());
    int entry = names.image(name);
    if (entry < 0 && name != full) entry = names.image(full);
    if (entry < 0) return;
    statusLine_->setText("Processing graphic " + local(src));
    statusLine_->repaint();
    try {
        const web::SuppliedImage image = web::ImageFromStore(*web_, entry, &decoder_);
        bitmap = image.bitmap;
        color = image.color;
        statusLine_->clear();
    } catch (const std::exception& e) {
        // Layout is running: a message box here would let it run again
        // inside itself, so the damaged image only leaves a note.
        statusLine_->setText(local(src) + ": " + local(e.what()));
    }
}

} // namespace shell
