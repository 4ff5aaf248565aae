#pragma once

#include "search/SearchIndex.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace web {
class TWebSearch;
}

namespace shell {

class TPages;
class TSearchPanel;
class TSidePanel;
struct TWindowContext;

// Search Web: every page of the web shown, listed in the Search tab of the
// side panel. The index is made or opened when first asked for.
class TSearchDock : public QObject {
public:
    TSearchDock(TWindowContext& context, TPages& pages, TSidePanel& side);
    ~TSearchDock() override;

    // Edit/Search Web, Next Result and Previous Result.
    void Open();
    void Next();
    void Previous();
    // A page of a web on disk that may have changed.
    void Refresh(const std::string& file);
    // Another web shows in the window: its own index is made when wanted.
    void Forget();

private:
    void Run(const QString& query);
    void ShowHit(int row);

    TWindowContext& context_;
    TPages& pages_;
    TSidePanel& side_;
    TSearchPanel* panel_ = nullptr;
    std::unique_ptr<web::TWebSearch> search_;
    std::vector<search::SearchHit> hits_;
    QString pendingQuery_; // asked for while the web was being indexed
};

} // namespace shell
