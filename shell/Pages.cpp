#include "shell/Pages.h"

#include "shell/WindowContext.h"

#include "html/ImageCache.h"
#include "platform/TextCase.h"
#include "viewer/HtmlViewer.h"
#include "web/PageAccess.h"
#include "web/ShortPathName.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

namespace shell {

namespace {

// The hour-glass for the length of a scope, however it is left.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

bool rootRelative(const std::string& name) {
    return !name.empty() && (name.front() == '/' || name.front() == '\\');
}

bool endsInSeparator(const std::string& name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

} // namespace

TPages::TPages(TWindowContext& context, QComboBox* historyBox)
    : context_(context), historyBox_(historyBox) {
    QObject::connect(historyBox_, &QComboBox::activated, historyBox_,
                     [this](int index) { HistoryChosen(index); });
}

bool TPages::LoadPage(const std::string& name, viewer::THTMLViewer* target) {
    WaitCursor wait;
    // Pages from disk are remembered by their full names: a name relative
    // to one page means another file once a page elsewhere is shown.
    std::string loadedAs = name;
    // An anchor alone belongs to the page shown.
    if (context_.webMode && !name.empty() && name.front() == '#' && target == context_.viewer)
        loadedAs = web::SplitAnchor(currentPage_).file + name;
    const bool loaded =
        context_.webMode ? LoadFromStore(name, target) : LoadFromDisk(name, target, loadedAs);
    if (loaded && target == context_.viewer) Recorded(loadedAs);
    return loaded;
}

void TPages::Recorded(const std::string& name) {
    currentPage_ = name;
    context_.ShowTitle(context_.viewer->PageTitle());
    if (!context_.pageLog.isEmpty()) {
        QFile log(context_.pageLog);
        if (log.open(QIODevice::Append)) log.write((name + "\n").c_str());
    }
    if (shown) shown();
    if (!history_.Add(context_.viewer->PageTitle(), name)) return;
    historyBox_->insertItem(0, QString::fromStdString(history_[0].text),
                            QString::fromStdString(name));
    historyBox_->setCurrentIndex(0);
    while (historyBox_->count() > static_cast<int>(history_.size()))
        historyBox_->removeItem(historyBox_->count() - 1);
}

bool TPages::LoadFromStore(const std::string& name, viewer::THTMLViewer* target) {
    if (name.empty()) return false;
    bool loaded = true;
    const web::AnchorSplit split = web::SplitAnchor(name);
    if (!split.file.empty()) {
        const int entry = web::StoredNames(context_.web->directory())
                              .shown(split.file, currentPage_, Guard());
        if (entry >= 0) {
            pageDirectory_[target] = web::DirectoryPart(context_.web->directory()[entry].name);
            if (target == context_.viewer) shownEntry_ = entry;
            // The page is parsed as it expands, on two cores.
            const std::unique_ptr<platform::Stream> page = context_.web->OpenEntry(entry);
            target->LoadStream(*page);
        } else {
            loaded = false;
            // Nothing changes on screen, so the status line says why.
            if (target == context_.viewer)
                context_.statusLine->setText("Not in this web: " +
                                             QString::fromStdString(split.file));
        }
    }
    if (!split.anchor.empty()) target->JumpToAnchor(split.anchor);
    return loaded;
}

bool TPages::LoadFromDisk(const std::string& name, viewer::THTMLViewer* target,
                          std::string& loadedAs) {
    if (name.empty()) return false;
    try {
        // An anchor of the page shown needs no file.
        if (name.front() == '#') {
            target->JumpToAnchor(name);
            loadedAs = web::SplitAnchor(target->LoadedFile()).file + name;
            return true;
        }
        loadedAs = DiskName(name, target);
        target->LoadFile(loadedAs);
        return true;
    } catch (const std::exception&) {
        return false; // the viewer reports a missing file when it follows the link itself
    }
}

std::string TPages::DiskName(const std::string& name, viewer::THTMLViewer* target) const {
    const web::AnchorSplit split = web::SplitAnchor(name);
    std::string file;
    if (rootRelative(split.file)) {
        // Root-relative names start at the folder of the last File/Open; a
        // full path of this system is taken as it is.
        std::string dos = html::WebToDosPath(split.file);
        if (endsInSeparator(baseDirectory_)) dos.erase(0, 1);
        file = web::ShortPathName(baseDirectory_ + dos, target->DiskNames());
        if (file.empty() || baseDirectory_.empty()) {
            const std::string full = web::ShortPathName(split.file, target->DiskNames());
            file =
                full.empty() ? (baseDirectory_.empty() ? split.file : baseDirectory_ + dos) : full;
        }
    } else {
        file = target->ResolveName(split.file);
        if (const std::string existing = web::ShortPathName(file, target->DiskNames());
            !existing.empty())
            file = existing;
    }
    return file + split.anchor;
}

std::string TPages::LinkName(const std::string& name, viewer::THTMLViewer* target) const {
    if (rootRelative(name) && !baseDirectory_.empty())
        return baseDirectory_ + html::WebToDosPath(name);
    // The visible viewer resolves names on disk, also for the hidden one.
    return context_.webMode ? WebName(name, target) : context_.viewer->ResolveName(name);
}

std::string TPages::WebName(const std::string& name, viewer::THTMLViewer* target) const {
    // A page from the store has no file of its own: names stay relative to
    // the web, in its DOS form.
    std::string trimmed = name;
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
    std::string dos = html::WebToDosPath(trimmed);
    if (dos.size() > 1 && dos[1] == ':') return dos;
    const std::string base = html::WebToDosPath(target->BaseRef());
    if (base.empty() || platform::asciiEqualNoCase(base, "DOSPATH")) return dos;
    return base + dos;
}

web::PageGuard TPages::Guard() {
    return web::pageGuard(context_.OwnerNumber(), web::securityLibraryFolders(), [this] {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        context_.report(QString(web::RefusalMessage).replace("\r\n", "\n"));
        QApplication::restoreOverrideCursor();
    });
}

bool TPages::ExtractPage(const std::string& name, platform::Stream& target, int* found) {
    if (!context_.web) return false;
    return web::ExtractPage(*context_.web, name, currentPage_, Guard(), target, found);
}

bool TPages::ShowContextPage(std::int32_t number) {
    if (!context_.web) return false;
    for (const auto& entry : context_.web->directory()) {
        if (entry.def.HelpContext == number) {
            LoadPage(entry.name, context_.viewer);
            return true;
        }
    }
    return false;
}

void TPages::PushBack(const std::string& name, std::int32_t position) {
    backList_.PushBack(name, position);
    forwardList_ = {};
}

void TPages::HideHistoryList() {
    historyBox_->hidePopup();
}

std::filesystem::path TPages::WebFolder() const {
    namespace fs = std::filesystem;
    // The web around the page shown, as a compile takes it; but the web
    // opened (File/Open, the command line) while the page shown lies in it,
    // so that a chapter's folder does not hide the rest.
    const std::string shown = context_.viewer->LoadedFile();
    fs::path root = shown.empty() ? fs::path(baseDirectory_) : fs::path(shown).parent_path();
    const fs::path opened = fs::path(startPage_).parent_path().lexically_normal();
    const fs::path inside = root.lexically_normal().lexically_relative(opened);
    if (!startPage_.empty() && !inside.empty() && *inside.begin() != "..") root = opened;
    return root;
}

void TPages::Forget() {
    shownEntry_ = -1;
    currentPage_.clear();
    backList_ = {};
    forwardList_ = {};
    history_ = {};
    historyBox_->clear();
    context_.ShowTitle({});
}

std::optional<std::string> TPages::PageDirectory(const viewer::THTMLViewer* target) const {
    const auto it = pageDirectory_.find(target);
    return it == pageDirectory_.end() ? std::nullopt : std::optional(it->second);
}

void TPages::SetPageDirectory(const viewer::THTMLViewer* target, std::string directory) {
    pageDirectory_[target] = std::move(directory);
}

void TPages::GoBack() {
    Step(backList_, forwardList_);
}

void TPages::GoForward() {
    Step(forwardList_, backList_);
}

void TPages::Step(web::BackList& from, web::BackList& left) {
    historyBox_->hidePopup();
    context_.BringToFront();
    if (from.empty()) return;
    const web::BackList::Item item = from.pop();
    if (!currentPage_.empty()) left.PushBack(currentPage_, context_.viewer->ScrollPosition());
    context_.Guarded([&] { LoadPage(item.name, context_.viewer); });
    context_.viewer->SetScrollPosition(item.position);
    currentPage_ = item.name;
}

void TPages::GoHome() {
    historyBox_->hidePopup();
    context_.window->raise();
    if (!currentPage_.empty()) PushBack(currentPage_, context_.viewer->ScrollPosition());
    context_.Guarded([&] { LoadPage(startPage_, context_.viewer); });
}

void TPages::Reload() {
    if (context_.webMode) return;
    // Files may have come, gone or been renamed since the page was shown.
    context_.viewer->DiskNames().forget();
    context_.Guarded([&] { LoadPage(currentPage_, context_.viewer); });
    // An edited page is found by what it says now.
    if (reloaded) context_.Guarded([&] { reloaded(context_.viewer->LoadedFile()); });
}

void TPages::Open() {
    if (context_.webMode) return;
    const QString file = QFileDialog::getOpenFileName(
        context_.window, "Open HTML Document", QString::fromStdString(baseDirectory_),
        "HTML Files (*.htm *.html *.HTM *.HTML);;All files (*)");
    if (file.isEmpty()) return;
    const QFileInfo info(file);
    context_.Guarded([&] { LoadPage(info.absoluteFilePath().toStdString(), context_.viewer); });
    startPage_ = info.absoluteFilePath().toStdString();
    baseDirectory_ = info.absolutePath().toStdString() + "/";
}

void TPages::HistoryChosen(int index) {
    if (index < 0) return;
    const std::string name = historyBox_->itemData(index).toString().toStdString();
    context_.Guarded([&] { LoadPage(name, context_.viewer); });
}

} // namespace shell
