#include "search/CompileIndexer.h"

#include "compiler/SpecialComments.h"
#include "search/SearchIndex.h"
#include "search/Tokenizer.h"
#include "store/SearchEntry.h"

#include <chrono>
#include <string_view>

namespace search {

CompileIndexer::CompileIndexer(unsigned threads) {
    try {
        for (unsigned i = 0; i < std::max(1u, threads); ++i)
            threads_.emplace_back([this] { build(); });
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
        for (Part& part : parts_) part.ready.notify_all();
    }
    changed_.notify_all();
    for (auto& t : threads_) t.join();
}

void CompileIndexer::close(Part& part) {
    part.closed = true;
    part.ready.notify_all();
}

void CompileIndexer::addPage(const std::string& name, std::vector<std::uint8_t> bytes) {
    // Every reader has the stored index, so a protected page stays out of
    // it: the words would tell what the page says. It is indexed on the
    // machine of a reader whose library opens it.
    store::TCompDef fields;
    compiler::scanSpecialComments(bytes, fields);
    if (!fields.SecurityDLL.empty()) return;
    std::lock_guard lock(mutex_);
    if (parts_.empty() || parts_.back().bytes >= PartBytes) {
        if (!parts_.empty()) close(parts_.back());
        parts_.emplace_back();
        changed_.notify_all();
    }
    Part& part = parts_.back();
    part.bytes += bytes.size();
    part.pages.push_back({name, std::move(bytes)});
    // Only a thread that waits is woken: most pages find theirs busy.
    if (part.waiting) part.ready.notify_one();
}

void CompileIndexer::failed() {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = std::current_exception();
    stop_ = true;
    for (Part& part : parts_) part.ready.notify_all();
    changed_.notify_all();
}

void CompileIndexer::indexPart(Part& part, std::unique_lock<std::mutex>& lock,
                               const Tokenizer& tokenizer) {
    SearchIndex index;
    for (;;) {
        part.waiting = true;
        part.ready.wait(lock, [&] { return stop_ || !part.pages.empty() || part.closed; });
        part.waiting = false;
        if (stop_) return;
        if (part.pages.empty()) break;
        std::deque<Page> pages;
        pages.swap(part.pages);
        lock.unlock();
        for (const Page& page : pages) {
            const std::string_view html(reinterpret_cast<const char*>(page.bytes.data()),
                                        page.bytes.size());
            index.add(page.name, SearchIndex::prepare(extractPageText(html), tokenizer));
        }
        lock.lock();
    }
    lock.unlock();
    CodedImage coded = codeImage(index.image());
    lock.lock();
    part.coded = std::move(coded);
    ++coded_;
    changed_.notify_all();
}

void CompileIndexer::build() {
    try {
        // Words are split with a tokenizer of the thread's own connection.
        const SqliteDb db;
        const Tokenizer tokenizer(db);
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || last_ || started_ < parts_.size(); });
            if (stop_ || started_ == parts_.size()) return;
            indexPart(parts_[started_++], lock, tokenizer);
        }
    } catch (...) {
        failed();
    }
}

std::optional<compiler::PageCollector::Entry>
CompileIndexer::finish(const std::function<void()>& whileWaiting) {
    std::unique_lock lock(mutex_);
    if (parts_.empty()) parts_.emplace_back(); // a web without pages has an empty index
    close(parts_.back());
    last_ = true;
    changed_.notify_all();
    while (!error_ && coded_ < parts_.size()) {
        lock.unlock();
        if (whileWaiting) whileWaiting();
        lock.lock();
        changed_.wait_for(lock, std::chrono::milliseconds(20),
                          [&] { return error_ || coded_ == parts_.size(); });
    }
    if (error_) std::rethrow_exception(error_);
    std::vector<CodedImage> coded;
    for (Part& part : parts_) coded.push_back(std::move(*part.coded));
    lock.unlock();
    return Entry{std::string(store::SearchIndexEntry), indexBlock(coded)};
}

} // namespace search
