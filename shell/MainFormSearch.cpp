// Search Web: every page of the web, from a panel beside the page.
#include "shell/MainForm.h"

#include "platform/Windows1252.h"
#include "search/SearchError.h"
#include "shell/SearchPanel.h"
#include "viewer/HtmlViewer.h"
#include "web/PageAccess.h"
#include "web/WebSearch.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>

#include <filesystem>

namespace shell {

namespace {

// Pages listed for one search, at most.
constexpr std::size_t MaxHits = 100;

} // namespace

// Visibility is copied from mFind once, at this call, so mFind must have its final state before
// it. The dock starts hidden until mSearchWebClick shows it.
void TMainForm::createSearch() {
    // Search Web goes where Find goes.
    for (const char* name : {"mSearchWeb", "mNextResult", "mPrevResult"})
        action(name)->setVisible(action("mFind")->isVisible());

    // Made without a parent: setWidget below gives the panel to the dock, which the window owns.
    searchPanel_ = new TSearchPanel;
    searchDock_ = new QDockWidget("Search Web", this);
    searchDock_->setObjectName("SearchDock");
    searchDock_->setWidget(searchPanel_);
    searchDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, searchDock_);
    searchDock_->hide();
    connect(searchPanel_, &TSearchPanel::searchRequested, this, &TMainForm::RunWebSearch);
    connect(searchPanel_, &TSearchPanel::resultChosen, this, &TMainForm::ShowSearchHit);
}

void TMainForm::mSearchWebClick() {
    namespace fs = std::filesystem;
    std::unique_ptr<web::TWebSearch> made;
    if (!webMode_) {
        // The web around the page shown, as a compile takes it; but the
        // web opened (File/Open, the command line) while the page shown
        // lies in it, so that a chapter's folder does not hide the rest.
        const std::string shown = viewer_->LoadedFile();
        fs::path root = shown.empty() ? fs::path(baseDirectory_) : fs::path(shown).parent_path();
        const fs::path opened = fs::path(startPage_).parent_path().lexically_normal();
        // With /web/index.html opened and /web/ch1/a.html shown, this is "ch1" and root becomes
        // /web. With /other/b.html shown it is "../other" and root stays /other. The same folder
        // gives ".", which counts as inside; an empty path means the two cannot be related.
        const fs::path inside = root.lexically_normal().lexically_relative(opened);
        if (!startPage_.empty() && !inside.empty() && *inside.begin() != "..") root = opened;
        if (!root.empty() && (!webSearch_ || webSearch_->root() != root))
            made = std::make_unique<web::TWebSearch>(root);
    } else if (!webSearch_ && web_) {
        // The owner number is read once and captured by value, so the check of each entry uses the
        // same number.
        const std::int32_t owner = OwnerNumber();
        made = std::make_unique<web::TWebSearch>(
            options_.executable, *web_, [owner](const store::TCompDef& entry) {
                return web::CheckPageAccess(entry, owner, web::securityLibraryFolders());
            });
    }
    // An index for an unchanged root is kept. A new one needs its own connections, made before
    // start() so that no signal is missed.
    if (made) {
        webSearch_ = std::move(made);
        connect(webSearch_.get(), &web::TWebSearch::progress, this, [this](int done, int total) {
            const QString text = QString("Indexing the web: %1 of %2 pages").arg(done).arg(total);
            searchPanel_->showStatus(text + "...");
            statusLine_->setText("  " + text);
        });
        connect(webSearch_.get(), &web::TWebSearch::finished, this, [this] {
            statusLine_->clear();
            if (!webSearch_->ready()) return searchPanel_->showStatus(webSearch_->error());
            searchPanel_->showStatus("");
            // The exchange empties pendingQuery_ before the search runs, so a later finished
            // signal does not repeat it.
            if (!pendingQuery_.isEmpty()) RunWebSearch(std::exchange(pendingQuery_, QString()));
        });
    }
    searchDock_->show();
    searchPanel_->focusQuery();
    if (!webSearch_) return searchPanel_->showStatus("There is no web to search.");
    webSearch_->start();
}

// Until the index is ready a query is only stored, a newer one replacing it, and the finished
// handler runs it.
void TMainForm::RunWebSearch(const QString& query) {
    if (!webSearch_) return;
    if (!webSearch_->ready()) {
        if (!webSearch_->error().isEmpty()) return searchPanel_->showStatus(webSearch_->error());
        pendingQuery_ = query;
        return searchPanel_->showStatus("The web is being indexed; the search follows.");
    }
    try {
        searchHits_ = webSearch_->search(query, MaxHits);
    } catch (const search::ESearchError& e) {
        // Hits and listed rows are cleared together, because ShowSearchHit uses a row number as an
        // index into searchHits_.
        searchHits_.clear();
        searchPanel_->showHits({}, {});
        return searchPanel_->showStatus(QString::fromUtf8(e.what()));
    }
    // Entry names of a compiled web are in the pages' code page.
    const bool web = webMode_;
    // Only the displayed text is converted; searchHits_ keeps the names as found, which
    // ShowSearchHit passes to pageName.
    searchPanel_->showHits(searchHits_, [web](const std::string& name) {
        return QString::fromStdString(web ? platform::utf8FromWindows1252(name) : name);
    });
}

void TMainForm::ShowSearchHit(int row) {
    if (!webSearch_ || row < 0 || row >= static_cast<int>(searchHits_.size())) return;
    const search::SearchHit hit = searchHits_[static_cast<std::size_t>(row)];
    Guarded([&] {
        // The text is looked for only once its page has loaded; otherwise the search would run in
        // the page shown before.
        if (LoadPage(webSearch_->pageName(hit.name), viewer_) && !hit.firstMatch().empty())
            viewer_->SearchText(hit.firstMatch(), false);
    });
}

// Nothing is loaded here: a page opens through the panel's resultChosen signal, which createSearch
// connects to ShowSearchHit.
void TMainForm::mNextResultClick() {
    searchPanel_->step(+1);
}

void TMainForm::mPrevResultClick() {
    searchPanel_->step(-1);
}

} // namespace shell
