#include "search/CompileIndexer.h"

#include "search/IndexCodec.h"
#include "search/Tokenizer.h"
#include "store/SearchEntry.h"

#include <chrono>
#include <string_view>

namespace search {

CompileIndexer::CompileIndexer(unsigned readers) {
    try {
        threads_.emplace_back([this] { index(); });
        for (unsigned i = 0; i < std::max(1u, readers); ++i)
            threads_.emplace_back([this] { read(); });
    } catch (...) {
        // The system refused a thread: the ones running use this object.
        stop();
        throw;
    }
}

CompileIndexer::~CompileIndexer() {
    stop();
}

void CompileIndexer::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (auto& t : threads_) t.join();
}

void CompileIndexer::addPage(const std::string& name, std::vector<std::uint8_t> bytes) {
    {
        std::lock_guard lock(mutex_);
        unread_.push_back({added_++, name, std::move(bytes)});
    }
    changed_.notify_all();
}

void CompileIndexer::failed() {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = std::current_exception();
    stop_ = finished_ = true;
    changed_.notify_all();
}

void CompileIndexer::read() {
    try {
        // Each reader splits words with a tokenizer of its own connection.
        const SqliteDb db;
        const Tokenizer tokenizer(db);
        for (;;) {
            Page page;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || last_ || !unread_.empty(); });
                if (stop_ || unread_.empty()) return;
                page = std::move(unread_.front());
                unread_.pop_front();
            }
            const std::string_view html(reinterpret_cast<const char*>(page.bytes.data()),
                                        page.bytes.size());
            SearchIndex::Prepared words = SearchIndex::prepare(extractPageText(html), tokenizer);
            std::lock_guard lock(mutex_);
            read_.emplace(page.order, std::pair{std::move(page.name), std::move(words)});
            changed_.notify_all();
        }
    } catch (...) {
        failed();
    }
}

void CompileIndexer::index() {
    try {
        for (;;) {
            std::pair<std::string, SearchIndex::Prepared> page;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    return stop_ || read_.contains(indexed_) || (last_ && indexed_ == added_);
                });
                if (stop_ || !read_.contains(indexed_)) break;
                page = std::move(read_.extract(indexed_).mapped());
            }
            index_.add(page.first, page.second);
            std::lock_guard lock(mutex_);
            ++indexed_;
        }
    } catch (...) {
        failed();
        return;
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

std::optional<store::PageCollector::Entry>
CompileIndexer::finish(const std::function<void()>& whileWaiting) {
    std::unique_lock lock(mutex_);
    last_ = true;
    changed_.notify_all();
    while (!finished_) {
        lock.unlock();
        if (whileWaiting) whileWaiting();
        lock.lock();
        changed_.wait_for(lock, std::chrono::milliseconds(20), [&] { return finished_; });
    }
    if (error_) std::rethrow_exception(error_);
    return Entry{std::string(store::SearchIndexEntry), indexBlock(index_.image())};
}

} // namespace search
