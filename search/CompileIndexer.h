#pragma once

#include "compiler/WebCompiler.h"
#include "search/PagedIndex.h"
#include "search/SearchIndex.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace search {

// Indexes a web's pages while the compiler compresses them, and hands the
// index over as the web's reserved search entry, protected pages left out.
// Each page's words are split
// on the worker that compresses it; the pages are cut, in walk order, into
// runs of about PartBytes, and each run is indexed as a part of its own on
// one of the indexer's threads, imaged and coded there, its codes set aside
// in a temporary file until the entry is written. The runs depend on the
// pages alone, so the entry is the same on any number of threads.
//
// Memory stays bounded whatever the size of the web: at most one part more
// than there are threads holds pages, and a page that would open another
// waits until a part is done.
class CompileIndexer : public compiler::PageCollector {
public:
    static constexpr std::uint64_t PartBytes = 8'000'000;
    // Parts indexed at once at most: inserting is quick next to compressing,
    // and each part in the making holds its words in memory.
    static constexpr unsigned MaxThreads = 3;
    // Pages are handed to a part's thread in batches of this many bytes, so
    // that it takes a worker's slot once per batch, not once per page.
    static constexpr std::uint64_t BatchBytes = 1'000'000;
    // Each part's words wait in memory up to this much before FTS5 writes
    // them as a segment.
    static constexpr std::size_t WordBuffer = 2 << 20;

    // Starts min(threads, maxThreads) threads, at least one.
    explicit CompileIndexer(unsigned threads = compiler::defaultJobs(),
                            std::uint64_t partBytes = PartBytes, unsigned maxThreads = MaxThreads);
    ~CompileIndexer() override; // an unfinished indexer stops at once
    CompileIndexer(const CompileIndexer&) = delete;
    CompileIndexer& operator=(const CompileIndexer&) = delete;

    std::unique_ptr<Kept> keep(const std::string& name, std::span<const std::uint8_t> bytes,
                               const store::TCompDef& fields) const override;
    // The same for a page whose special comments are not read yet.
    std::unique_ptr<Kept> keep(const std::string& name, std::span<const std::uint8_t> bytes) const;
    void start(compiler::WorkerSlots& slots) override;
    void addPage(const std::string& name, std::unique_ptr<Kept> kept) override;
    // Keeps and adds a page in one step.
    void addPage(const std::string& name, std::span<const std::uint8_t> bytes) {
        addPage(name, keep(name, bytes));
    }
    std::optional<Entry> finish(const std::function<void()>& whileWaiting) override;

private:
    struct Page {
        std::string name;
        SearchIndex::Prepared words;
    };
    struct Part {
        std::deque<Page> pages;                    // not yet indexed
        std::uint64_t bytes = 0, waitingBytes = 0; // all pages', and those not yet indexed
        bool closed = false;                       // no more pages come
        bool waiting = false;                      // its thread waits for pages
        std::condition_variable ready;
        std::optional<CodedPart> coded;
        std::uint64_t spilledAt = 0; // where its codes stand in the spill file
    };
    void build();
    void indexPart(Part& part, std::unique_lock<std::mutex>& lock);
    void close(Part& part);
    void failed();
    void stop(); // and wait for the threads
    std::uint64_t spill(std::span<const std::uint8_t> codes);
    void copySpilled(std::uint64_t at, std::uint64_t size, platform::Stream& out);

    std::mutex mutex_;
    std::condition_variable changed_; // a part to start, or one coded
    std::deque<Part> parts_;          // where its parts stay as they are added
    std::uint64_t partBytes_;
    std::size_t started_ = 0, coded_ = 0; // parts
    bool last_ = false, stop_ = false;
    std::exception_ptr error_;
    compiler::WorkerSlots* slots_ = nullptr;
    std::mutex spillMutex_;
    std::FILE* spill_ = nullptr; // the parts' codes, in the order they were done
    std::uint64_t spilled_ = 0;
    std::vector<std::thread> threads_;
};

} // namespace search
