#pragma once

#include "search/SearchIndex.h"
#include "compiler/WebCompiler.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace search {

// Indexes a web's pages on a thread of its own while the compiler
// compresses them, and hands the index image over as the web's reserved
// search entry. Pages go in in walk order, so the image does not depend on
// how fast either side runs.
class CompileIndexer : public store::PageCollector {
public:
    CompileIndexer();
    ~CompileIndexer() override; // an unfinished indexer stops at once
    CompileIndexer(const CompileIndexer&) = delete;
    CompileIndexer& operator=(const CompileIndexer&) = delete;

    void addPage(const std::string& name, std::vector<std::uint8_t> bytes) override;
    std::optional<Entry> finish(const std::function<void()>& whileWaiting) override;

private:
    struct Page {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    void work();

    SearchIndex index_;
    std::mutex mutex_;
    std::condition_variable ready_, done_;
    std::deque<Page> queue_;
    bool last_ = false, stop_ = false, finished_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

} // namespace search
