/*
 * Gets a search index for one web, either a compiled one behind a reader or a folder on disk, and
 * answers queries from it. start() either opens a stored index on the spot or hands the work to a
 * thread, which posts its result back to the object's own thread for adopt() to install. Only
 * stop_ is shared while the thread runs; index_, error_ and stamps_ are written on the object's
 * side. A null web_ means folder mode throughout, and finished() is emitted on either outcome, so
 * listeners should connect before start().
 */
#include "web/WebSearch.h"

#include "compiler/WebCompiler.h"
#include "search/PageSource.h"
#include "search/SearchError.h"
#include "search/WebIndex.h"
#include "store/WebReader.h"

#include <QMetaObject>

namespace web {

namespace fs = std::filesystem;

TWebSearch::TWebSearch(const QString& program, store::WebReader& web, search::AccessCheck granted)
    : program_(program), web_(&web), granted_(std::move(granted)) {
    // Uses the member granted_, since the parameter has already been moved from.
    access_.emplace(web.directory(), granted_);
}

TWebSearch::TWebSearch(fs::path root) : root_(std::move(root)) {}

struct TWebSearch::IndexSource {
    // The reader is built on the file, so file must stay declared before it.
    explicit IndexSource(const std::string& program)
        : file(program, platform::FileStream::Mode::Read), reader(file) {}
    platform::FileStream file;
    store::WebReader reader;
};

TWebSearch::~TWebSearch() {
    // The flag makes the next progress report return false; the join then keeps the thread from
    // outliving the members it uses.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void TWebSearch::start() {
    if (started_) return;
    started_ = true;
    if (web_) {
        try {
            if (search::readerIndexIsStored(*web_, granted_)) {
                index_ =
                    std::make_unique<search::SearchIndex>(search::readerIndex(*web_, granted_));
                emit finished();
                return;
            }
        } catch (const search::ESearchError& e) {
            // A damaged index is reported; the web itself still reads.
            error_ = QString::fromUtf8(e.what());
            emit finished();
            return;
        }
    }
    indexInBackground();
}

void TWebSearch::indexInBackground() {
    thread_ = std::thread([this] {
        const auto report = [this](std::size_t done, std::size_t total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { emit progress(int(done), int(total)); },
                Qt::QueuedConnection);
            // False asks the indexing to stop.
            return !stop_.load();
        };
        std::shared_ptr<search::SearchIndex> index;
        std::shared_ptr<IndexSource> source;
        QString error;
        try {
            if (web_) {
                // The window's reader belongs to its thread: this one reads
                // the program file through a reader of its own, which the
                // stored parts go on reading when they are searched.
                source = std::make_shared<IndexSource>(program_.toStdString());
                index = std::make_shared<search::SearchIndex>(
                    search::readerIndex(source->reader, granted_, report));
            } else {
                // Indexed as the compiler indexes, on every core, with a
                // part of its own for the pages Reload reads again.
                search::FolderPages pages(root_);
                index = std::make_shared<search::SearchIndex>(
                    search::indexFolder(pages, compiler::defaultJobs(), report));
                index->addUpdatablePart();
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // An index cut short by stop_ is dropped here, never adopted.
        if (stop_) return;
        QMetaObject::invokeMethod(
            this, [this, index, error, source] { adopt(index, error, source); },
            Qt::QueuedConnection);
    });
}

void TWebSearch::adopt(std::shared_ptr<search::SearchIndex> index, QString error,
                       std::shared_ptr<IndexSource> source) {
    // Posting this call was the thread's last step, so the join hardly waits.
    if (thread_.joinable()) thread_.join();
    if (index) {
        indexSource_ = std::move(source);
        index_ = std::make_unique<search::SearchIndex>(std::move(*index));
        if (!web_) {
            std::error_code ec;
            // A time that cannot be read is stored as the library's minimum value, so a later
            // refresh() sees a difference and reads the page again.
            for (const std::string& name : search::FolderPages(root_).names())
                stamps_[name] = fs::last_write_time(root_ / name, ec);
        }
    }
    error_ = std::move(error);
    emit finished();
}

std::vector<search::SearchHit> TWebSearch::search(const QString& query, std::size_t limit) {
    if (!index_) throw search::ESearchError(error_.toStdString());
    if (web_) {
        search::StorePages pages(*web_);
        return index_->search(query.toStdString(), limit, pages, &*access_);
    }
    search::FolderPages pages(root_);
    return index_->search(query.toStdString(), limit, pages);
}

std::string TWebSearch::pageName(const std::string& hitName) const {
    return web_ ? hitName : (root_ / hitName).string();
}

void TWebSearch::refresh(const std::string& file) {
    if (web_ || !index_) return;
    std::error_code ec;
    const fs::path relative = fs::path(file).lexically_relative(root_);
    if (relative.empty() || *relative.begin() == "..") return;
    const std::string name = relative.generic_string();
    // Taken before the page is read: a write landing in between leaves an older stamp, so the next
    // refresh() picks it up.
    const auto stamp = fs::last_write_time(file, ec);
    if (ec || (stamps_.contains(name) && stamps_[name] == stamp)) return;
    search::FolderPages pages(root_);
    if (auto html = pages.html(name)) {
        index_->add(name, search::extractPageText(*html));
        stamps_[name] = stamp;
    }
}

} // namespace web
