#pragma once

#include "compiler/WebCompiler.h"
#include "search/IndexCodec.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace search {

class Tokenizer;

// Indexes a web's pages while the compiler compresses them, and hands the
// index over as the web's reserved search entry. Protected pages are left
// out. The pages are cut, in walk
// order, into runs of about PartBytes; each run is indexed as a part of its
// own on one of the indexer's threads, imaged and coded there. The runs
// depend on the pages alone, so the entry is the same on any number of
// threads.
class CompileIndexer : public compiler::PageCollector {
public:
    static constexpr std::uint64_t PartBytes = 2'000'000;

    explicit CompileIndexer(unsigned threads = std::thread::hardware_concurrency());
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
    struct Part {
        std::deque<Page> pages; // not yet indexed
        std::uint64_t bytes = 0;
        bool closed = false;  // no more pages come
        bool waiting = false; // its thread waits for pages
        std::condition_variable ready;
        std::optional<CodedImage> coded;
    };
    void build();
    void indexPart(Part& part, std::unique_lock<std::mutex>& lock, const Tokenizer& tokenizer);
    void close(Part& part);
    void failed();
    void stop(); // and wait for the threads

    std::mutex mutex_;
    std::condition_variable changed_;     // a part to start, or one coded
    std::deque<Part> parts_;              // where its parts stay as they are added
    std::size_t started_ = 0, coded_ = 0; // parts
    bool last_ = false, stop_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

} // namespace search
