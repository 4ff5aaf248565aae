#pragma once

#include "platform/Stream.h"
#include "web/History.h"
#include "web/PageLookup.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QComboBox;

namespace viewer {
class THTMLViewer;
}

namespace shell {

struct TWindowContext;

// Navigation: which page is shown and how it was reached. Pages come from
// the web's store in web mode and from disk in authoring mode; the back
// stack, the history box and the page log follow what is shown.
class TPages {
public:
    TPages(TWindowContext& context, QComboBox* historyBox);

    // Loads a page (with its anchor) into a viewer; false when it is not
    // found. Only the visible viewer's pages become the current page.
    bool LoadPage(const std::string& name, viewer::THTMLViewer* target);
    // Store look-up for pages, map files and templates, with protection.
    bool ExtractPage(const std::string& name, platform::Stream& target, int* found = nullptr);
    // The page whose HelpContext is `number`; false when none has it.
    bool ShowContextPage(std::int32_t number);
    // A page left for a new one; what Back had left is forgotten.
    void PushBack(const std::string& name, std::int32_t position);

    // Go/Back, Go/Forward, Go/Start Page, Utilities/Reload, File/Open and a
    // page chosen in the history box.
    void GoBack();
    void GoForward();
    void GoHome();
    void Reload();
    void Open();
    void HistoryChosen(int index);
    void HideHistoryList();
    // A web previewed in the window: nothing of the pages seen before.
    void Forget();

    // A page a link names, as a file on disk.
    std::string DiskName(const std::string& name, viewer::THTMLViewer* target) const;
    // Any other name of a link of target's page (a map file, a picture), as
    // a name in the store in web mode and as a file in authoring mode: one
    // starting with "/" or "\" lies in the folder of the last File/Open.
    std::string LinkName(const std::string& name, viewer::THTMLViewer* target) const;
    // A name of a link as a name in the store.
    std::string WebName(const std::string& name, viewer::THTMLViewer* target) const;
    // The folder of the store entry a viewer shows, when known.
    std::optional<std::string> PageDirectory(const viewer::THTMLViewer* target) const;
    void SetPageDirectory(const viewer::THTMLViewer* target, std::string directory);

    const std::string& CurrentPage() const { return currentPage_; }
    const std::string& StartPage() const { return startPage_; }
    void SetStartPage(std::string page) { startPage_ = std::move(page); }
    // The folder of the last File/Open, where root-relative names start.
    const std::string& BaseDirectory() const { return baseDirectory_; }
    void SetBaseDirectory(std::string directory) { baseDirectory_ = std::move(directory); }
    const web::BackList& BackList() const { return backList_; }
    // The pages Back left, the one it left last newest.
    const web::BackList& ForwardList() const { return forwardList_; }

    // Told the file shown after Reload, which may have been edited.
    std::function<void(const std::string& file)> reloaded;
    // Told each page the window shows.
    std::function<void()> shown;
    // The store entry the window shows (web mode), else -1.
    int ShownEntry() const { return shownEntry_; }
    // The web on disk (authoring mode): the folder of the page opened (File/
    // Open, the command line) while the page shown lies in it, else the
    // page's own folder; empty when nothing is shown.
    std::filesystem::path WebFolder() const;

private:
    bool LoadFromStore(const std::string& name, viewer::THTMLViewer* target);
    // The guard of the pages of the web, which tells the reader of a refusal.
    web::PageGuard Guard();
    bool LoadFromDisk(const std::string& name, viewer::THTMLViewer* target, std::string& loadedAs);
    void Recorded(const std::string& name);
    // Shows the newest page of `from`, putting the one shown on `left`.
    void Step(web::BackList& from, web::BackList& left);

    TWindowContext& context_;
    QComboBox* historyBox_;
    std::string startPage_, currentPage_, baseDirectory_;
    int shownEntry_ = -1;
    // The directory of the store entry each viewer shows: its images are
    // looked up there first.
    std::map<const viewer::THTMLViewer*, std::string> pageDirectory_;
    web::BackList backList_, forwardList_;
    web::PageHistory history_;
};

} // namespace shell
