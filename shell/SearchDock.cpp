/*
 * Connects the search panel with the index of the web shown. Open picks or makes the index and
 * starts it, Run turns a query into hits, and ShowHit loads the page of a chosen row. A query that
 * arrives before the index is ready waits in pendingQuery_ and is run from the finished signal.
 * The rows of the panel and the elements of hits_ share one order, so both are replaced together.
 */
#include "shell/SearchDock.h"

#include "shell/Pages.h"
#include "shell/WindowContext.h"

#include "platform/Windows1252.h"
#include "search/SearchError.h"
#include "shell/SearchPanel.h"
#include "shell/SidePanel.h"
#include "viewer/HtmlViewer.h"
#include "web/PageAccess.h"
#include "web/WebSearch.h"

#include <QAction>
#include <QLabel>

#include <filesystem>

namespace shell {

namespace {

// Pages listed for one search, at most.
constexpr std::size_t MaxHits = 100;

} // namespace

// The side panel becomes the QObject parent and so deletes the dock.
TSearchDock::TSearchDock(TWindowContext& context, TPages& pages, TSidePanel& side)
    : QObject(&side), context_(context), pages_(pages), side_(side) {
    panel_ = new TSearchPanel;
    panel_->setObjectName("SearchPanel");
    side.AddSearchTab(panel_);
    connect(panel_, &TSearchPanel::searchRequested, this, &TSearchDock::Run);
    connect(panel_, &TSearchPanel::resultChosen, this, &TSearchDock::ShowHit);
}

TSearchDock::~TSearchDock() = default;

void TSearchDock::Refresh(const std::string& file) {
    if (search_) search_->refresh(file);
}

// The old hits go with their index, since their names mean nothing in another web.
void TSearchDock::Forget() {
    search_.reset();
    hits_.clear();
}

void TSearchDock::Open() {
    namespace fs = std::filesystem;
    std::unique_ptr<web::TWebSearch> made;
    if (!context_.webMode) {
        // On disk a changed root folder is enough to replace the index. A compiled web gets one
        // only while search_ is empty, so Forget has to come before a change to another compiled
        // web.
        const fs::path root = pages_.WebFolder();
        if (!root.empty() && (!search_ || search_->root() != root))
            made = std::make_unique<web::TWebSearch>(root);
    } else if (!search_ && context_.web) {
        // The folders are found here, once: the checks also run on the
        // thread that indexes the protected pages a library opens.
        const std::int32_t owner = context_.OwnerNumber();
        made = std::make_unique<web::TWebSearch>(
            context_.executable, *context_.web,
            [owner, folders = web::securityLibraryFolders()](const store::TCompDef& entry) {
                return web::CheckPageAccess(entry, owner, folders);
            });
    }
    if (made) {
        // Replacing the pointer destroys the former index, and its signal connections end with it.
        search_ = std::move(made);
        connect(search_.get(), &web::TWebSearch::progress, this, [this](int done, int total) {
            const QString text = QString("Indexing the web: %1 of %2 pages").arg(done).arg(total);
            panel_->showStatus(text + "...");
            context_.statusLine->setText("  " + text);
        });
        connect(search_.get(), &web::TWebSearch::finished, this, [this] {
            context_.statusLine->clear();
            if (!search_->ready()) return panel_->showStatus(search_->error());
            panel_->showStatus("");
            // The exchange empties pendingQuery_ before Run starts, so a waiting query is run once
            // and not again at a later finish.
            if (!pendingQuery_.isEmpty()) Run(std::exchange(pendingQuery_, QString()));
        });
    }
    side_.ShowTab(panel_);
    panel_->focusQuery();
    if (!search_) return panel_->showStatus("There is no web to search.");
    search_->start();
}

// With no index the query is dropped; with a failed one its error is shown; with an unfinished one
// the query waits, and a newer query replaces it.
void TSearchDock::Run(const QString& query) {
    if (!search_) return;
    if (!search_->ready()) {
        if (!search_->error().isEmpty()) return panel_->showStatus(search_->error());
        pendingQuery_ = query;
        return panel_->showStatus("The web is being indexed; the search follows.");
    }
    try {
        hits_ = search_->search(query, MaxHits);
    } catch (const search::ESearchError& e) {
        hits_.clear();
        // The list is emptied first because showHits writes its own status, which the error text
        // then has to replace.
        panel_->showHits({}, {});
        return panel_->showStatus(QString::fromUtf8(e.what()));
    }
    // Entry names of a compiled web are in the pages' code page.
    const bool web = context_.webMode;
    panel_->showHits(hits_, [web](const std::string& name) {
        return QString::fromStdString(web ? platform::utf8FromWindows1252(name) : name);
    });
}

void TSearchDock::ShowHit(int row) {
    if (!search_ || row < 0 || row >= static_cast<int>(hits_.size())) return;
    // A copy keeps the hit whole should hits_ change while the page loads.
    const search::SearchHit hit = hits_[static_cast<std::size_t>(row)];
    context_.Guarded([&] {
        if (pages_.LoadPage(search_->pageName(hit.name), context_.viewer) &&
            !hit.firstMatch().empty())
            context_.viewer->SearchText(hit.firstMatch(), false);
    });
}

void TSearchDock::Next() {
    panel_->step(+1);
}

void TSearchDock::Previous() {
    panel_->step(-1);
}

} // namespace shell
