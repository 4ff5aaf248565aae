// Page loading, the back stack and the history box.
#include "shell/MainForm.h"

#include "html/ImageCache.h"
#include "platform/TextCase.h"
#include "viewer/HtmlViewer.h"
#include "web/PageAccess.h"
#include "web/ShortPathName.h"
#include "web/WebSearch.h"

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

bool TMainForm::LoadPage(const std::string& name, viewer::THTMLViewer* target) {
    WaitCursor wait;
    // Pages from disk are remembered by their full names: a name relative
    // to one page means another file once a page elsewhere is shown.
    std::string loadedAs = name;
    // An anchor alone belongs to the page shown.
    if (webMode_ && !name.empty() && name.front() == '#' && target == viewer_)
        loadedAs = web::SplitAnchor(currentPage_).file + name;
    const bool loaded =
        webMode_ ? LoadFromStore(name, target) : LoadFromDisk(name, target, loadedAs);
    if (loaded && target == viewer_) Recorded(loadedAs);
    return loaded;
}

void TMainForm::Recorded(const std::string& name) {
    currentPage_ = name;
    if (!options_.pageLog.isEmpty()) {
        QFile log(options_.pageLog);
        if (log.open(QIODevice::Append)) log.write((name + "\n").c_str());
    }
    if (!history_.Add(viewer_->PageTitle(), name)) return;
    cbHistory->insertItem(0, QString::fromStdString(history_[0].text),
                          QString::fromStdString(name));
    cbHistory->setCurrentIndex(0);
    while (cbHistory->count() > static_cast<int>(history_.size()))
        cbHistory->removeItem(cbHistory->count() - 1);
}

bool TMainForm::LoadFromStore(const std::string& name, viewer::THTMLViewer* target) {
    if (name.empty()) return false;
    bool loaded = true;
    const web::AnchorSplit split = web::SplitAnchor(name);
    if (!split.file.empty()) {
        platform::MemoryStream page;
        int entry = -1;
        if (ExtractPage(split.file, page, &entry)) {
            page.seek(0);
            pageDirectory_[target] = web::DirectoryPart(web_->directory()[entry].name);
            target->LoadStream(page);
        } else {
            loaded = false;
            // Nothing changes on screen, so the status line says why.
            if (target == viewer_)
                statusLine_->setText("Not in this web: " + QString::fromStdString(split.file));
        }
    }
    if (!split.anchor.empty()) target->JumpToAnchor(split.anchor);
    return loaded;
}

bool TMainForm::LoadFromDisk(const std::string& name, viewer::THTMLViewer* target,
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

std::string TMainForm::DiskName(const std::string& name, viewer::THTMLViewer* target) const {
    const web::AnchorSplit split = web::SplitAnchor(name);
    std::string file;
    if (rootRelative(split.file)) {
        // Root-relative names start at the folder of the last File/Open; a
        // full path of this system is taken as it is.
        std::string dos = html::WebToDosPath(split.file);
        if (endsInSeparator(baseDirectory_)) dos.erase(0, 1);
        file = web::ShortPathName(baseDirectory_ + dos);
        if (file.empty() || baseDirectory_.empty()) {
            const std::string full = web::ShortPathName(split.file);
            file =
                full.empty() ? (baseDirectory_.empty() ? split.file : baseDirectory_ + dos) : full;
        }
    } else {
        file = target->ResolveName(split.file);
        if (const std::string existing = web::ShortPathName(file); !existing.empty())
            file = existing;
    }
    return file + split.anchor;
}

std::string TMainForm::WebName(const std::string& name, viewer::THTMLViewer* target) const {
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

bool TMainForm::ExtractPage(const std::string& name, platform::Stream& target, int* found) {
    if (!web_) return false;
    const web::PageGuard guard =
        web::pageGuard(OwnerNumber(), web::securityLibraryFolders(), [this] {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            Report(QString(web::RefusalMessage).replace("\r\n", "\n"));
            QApplication::restoreOverrideCursor();
        });
    return web::ExtractPage(*web_, name, currentPage_, guard, target, found);
}

bool TMainForm::ShowContextPage(std::int32_t number) {
    if (!web_) return false;
    for (const auto& entry : web_->directory()) {
        if (entry.def.HelpContext == number) {
            LoadPage(entry.name, viewer_);
            return true;
        }
    }
    return false;
}

void TMainForm::PushBack(const std::string& name, std::int32_t position) {
    backList_.PushBack(name, position);
}

void TMainForm::sbBackClick() {
    cbHistory->hidePopup();
    BringToFront();
    if (backList_.empty()) return;
    const web::BackList::Item item = backList_.pop();
    Guarded([&] { LoadPage(item.name, viewer_); });
    viewer_->SetScrollPosition(item.position);
    currentPage_ = item.name;
}

void TMainForm::mStartClick() {
    cbHistory->hidePopup();
    raise();
    if (!currentPage_.empty()) PushBack(currentPage_, viewer_->ScrollPosition());
    Guarded([&] { LoadPage(startPage_, viewer_); });
}

void TMainForm::Reload1Click() {
    if (webMode_) return;
    Guarded([&] { LoadPage(currentPage_, viewer_); });
    // An edited page is found by what it says now.
    if (webSearch_) Guarded([&] { webSearch_->refresh(viewer_->LoadedFile()); });
}

void TMainForm::FileOpen() {
    if (webMode_) return;
    const QString file = QFileDialog::getOpenFileName(
        this, "Open HTML Document", QString::fromStdString(baseDirectory_),
        "HTML Files (*.htm *.html *.HTM *.HTML);;All files (*)");
    if (file.isEmpty()) return;
    const QFileInfo info(file);
    Guarded([&] { LoadPage(info.absoluteFilePath().toStdString(), viewer_); });
    startPage_ = info.absoluteFilePath().toStdString();
    baseDirectory_ = info.absolutePath().toStdString() + "/";
}

void TMainForm::cbHistoryClick(int index) {
    if (index < 0) return;
    const std::string name = cbHistory->itemData(index).toString().toStdString();
    Guarded([&] { LoadPage(name, viewer_); });
}

} // namespace shell
