#pragma once

#include "search/PageAccess.h"
#include "search/SearchIndex.h"
#include "web/PageLookup.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace store {
class WebReader;
}

namespace web {

// The search index of the web the window shows, made when first wanted:
// a compiled web's stored index is opened at once; a web on disk, a
// compiled web without an index, or the protected pages the reader's
// libraries open, are indexed on a thread of its own while the reader goes
// on reading, with progress reported.
class TWebSearch : public QObject {
    Q_OBJECT
public:
    // A compiled web, read by `web` on the window's thread; a background
    // index reads the program file anew. `granted` judges protected pages.
    TWebSearch(const QString& program, store::WebReader& web, search::AccessCheck granted);
    // A web folder on disk.
    explicit TWebSearch(std::filesystem::path root);
    ~TWebSearch() override; // stops an indexing under way

    // Opens or starts indexing; does nothing once done or under way.
    void start();
    bool ready() const { return index_ != nullptr; }
    // Why there is no index, once that is known ("" otherwise).
    const QString& error() const { return error_; }

    // The best pages for the query; ESearchError for a query without words.
    std::vector<search::SearchHit> search(const QString& query, std::size_t limit);
    // The name LoadPage shows a hit's page under.
    std::string pageName(const std::string& hitName) const;
    // After Reload: a page of the folder whose file changed is read again.
    void refresh(const std::string& file);

    const std::filesystem::path& root() const { return root_; }

signals:
    void progress(int done, int total);
    void finished(); // ready() or error() tells how

private:
    void indexInBackground();
    // The program file and the reader an index made on the thread reads.
    struct IndexSource;
    void adopt(std::shared_ptr<search::SearchIndex> index, QString error,
               std::shared_ptr<IndexSource> source = {});

    QString program_;
    store::WebReader* web_ = nullptr;
    search::AccessCheck granted_;
    std::optional<SearchAccess> access_;
    std::filesystem::path root_;
    std::shared_ptr<IndexSource> indexSource_; // outlives index_, which reads it
    std::unique_ptr<search::SearchIndex> index_;
    std::map<std::string, std::filesystem::file_time_type> stamps_; // folder pages as indexed
    QString error_;
    bool started_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

} // namespace web
