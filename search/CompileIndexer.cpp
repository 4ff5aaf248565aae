#include "search/CompileIndexer.h"

#include "store/SearchEntry.h"

#include <chrono>
#include <string_view>

namespace search {

CompileIndexer::CompileIndexer() : thread_([this] { work(); }) {}

CompileIndexer::~CompileIndexer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    ready_.notify_all();
    thread_.join();
}

void CompileIndexer::addPage(const std::string& name, std::vector<std::uint8_t> bytes) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({name, std::move(bytes)});
    }
    ready_.notify_one();
}

void CompileIndexer::work() {
    try {
        for (;;) {
            Page page;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stop_ || last_ || !queue_.empty(); });
                if (stop_ || queue_.empty()) break;
                page = std::move(queue_.front());
                queue_.pop_front();
            }
            const std::string_view html(reinterpret_cast<const char*>(page.bytes.data()),
                                        page.bytes.size());
            index_.add(page.name, extractPageText(html));
        }
    } catch (...) {
        error_ = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    done_.notify_all();
}

std::optional<store::PageCollector::Entry>
CompileIndexer::finish(const std::function<void()>& whileWaiting) {
    std::unique_lock lock(mutex_);
    last_ = true;
    ready_.notify_all();
    while (!finished_) {
        lock.unlock();
        if (whileWaiting) whileWaiting();
        lock.lock();
        done_.wait_for(lock, std::chrono::milliseconds(20), [&] { return finished_; });
    }
    if (error_) std::rethrow_exception(error_);
    return Entry{std::string(store::SearchIndexEntry), index_.image()};
}

} // namespace search
