#pragma once

#include "compiler/WebCompiler.h"
#include "search/SearchIndex.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace search {

// Indexes a web's pages while the compiler compresses them, and hands the
// index image over as the web's reserved search entry. The pages' text is
// read and split into words on a few threads; one more adds them to the
// index in walk order, so the image does not depend on how fast any side
// runs.
class CompileIndexer : public store::PageCollector {
public:
    explicit CompileIndexer(unsigned readers = 2);
    ~CompileIndexer() override; // an unfinished indexer stops at once
    CompileIndexer(const CompileIndexer&) = delete;
    CompileIndexer& operator=(const CompileIndexer&) = delete;

    void addPage(const std::string& name, std::vector<std::uint8_t> bytes) override;
    std::optional<Entry> finish(const std::function<void()>& whileWaiting) override;

private:
    struct Page {
        std::size_t order;
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    void read();
    void index();
    void failed();
    void stop(); // and wait for the threads

    SearchIndex index_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Page> unread_;
    std::map<std::size_t, std::pair<std::string, SearchIndex::Prepared>> read_; // by walk order
    std::size_t added_ = 0, indexed_ = 0;
    bool last_ = false, stop_ = false, finished_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

} // namespace search
