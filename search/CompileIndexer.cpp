#include "search/CompileIndexer.h"

#include "compiler/SpecialComments.h"
#include "search/Tokenizer.h"
#include "store/SearchEntry.h"

#include <chrono>
#include <string_view>

namespace search {

namespace {

// What the index keeps of a page: its distinct words, and its size, by
// which the pages are cut into parts.
struct KeptWords : compiler::PageCollector::Kept {
    SearchIndex::Prepared words;
    std::uint64_t bytes = 0;
};

// Words are split with a tokenizer of the thread's own connection.
const Tokenizer& threadTokenizer() {
    thread_local const SqliteDb db;
    thread_local const Tokenizer tokenizer(db);
    return tokenizer;
}

} // namespace

CompileIndexer::CompileIndexer(unsigned threads, std::uint64_t partBytes, unsigned maxThreads)
    : partBytes_(partBytes) {
    spill_ = std::tmpfile();
    if (!spill_)
        throw platform::EStreamError("Cannot create a temporary file for the search index");
    try {
        for (unsigned i = 0; i < std::clamp(threads, 1u, std::max(1u, maxThreads)); ++i)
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
    threads_.clear();
    if (spill_) std::fclose(spill_);
    spill_ = nullptr;
}

void CompileIndexer::start(compiler::WorkerSlots& slots) {
    slots_ = &slots;
}

void CompileIndexer::close(Part& part) {
    part.closed = true;
    part.ready.notify_all();
}

std::unique_ptr<compiler::PageCollector::Kept>
CompileIndexer::keep(const std::string&, std::span<const std::uint8_t> bytes,
                     const store::TCompDef& fields) const {
    // Every reader has the stored index, so a protected page stays out of
    // it: the words would tell what the page says. It is indexed on the
    // machine of a reader whose library opens it.
    if (!fields.SecurityDLL.empty()) return nullptr;
    auto kept = std::make_unique<KeptWords>();
    const std::string_view html(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    kept->words = SearchIndex::prepare(extractPageText(html), threadTokenizer());
    kept->bytes = bytes.size();
    return kept;
}

std::unique_ptr<compiler::PageCollector::Kept>
CompileIndexer::keep(const std::string& name, std::span<const std::uint8_t> bytes) const {
    store::TCompDef fields;
    compiler::scanSpecialComments(bytes, fields);
    return keep(name, bytes, fields);
}

void CompileIndexer::addPage(const std::string& name, std::unique_ptr<Kept> kept) {
    if (!kept) return; // nothing kept of a protected page
    auto& page = dynamic_cast<KeptWords&>(*kept);
    std::unique_lock lock(mutex_);
    if (parts_.empty() || parts_.back().bytes >= partBytes_) {
        // A part more than there are threads may fill while they work.
        changed_.wait(lock,
                      [&] { return error_ || stop_ || parts_.size() - coded_ <= threads_.size(); });
        if (error_) std::rethrow_exception(error_);
        if (!parts_.empty()) close(parts_.back());
        parts_.emplace_back();
        changed_.notify_all();
    }
    Part& part = parts_.back();
    part.bytes += page.bytes;
    part.waitingBytes += page.bytes;
    part.pages.push_back({name, std::move(page.words)});
    // Only a thread that waits is woken, and only for a batch.
    if (part.waiting && part.waitingBytes >= BatchBytes) part.ready.notify_one();
}

void CompileIndexer::failed() {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = std::current_exception();
    stop_ = true;
    for (Part& part : parts_) part.ready.notify_all();
    changed_.notify_all();
}

std::uint64_t CompileIndexer::spill(std::span<const std::uint8_t> codes) {
    std::lock_guard lock(spillMutex_);
    const std::uint64_t at = spilled_;
    if (std::fseek(spill_, static_cast<long>(at), SEEK_SET) != 0 ||
        std::fwrite(codes.data(), 1, codes.size(), spill_) != codes.size())
        throw platform::EStreamError("Cannot write the search index's temporary file");
    spilled_ += codes.size();
    return at;
}

void CompileIndexer::copySpilled(std::uint64_t at, std::uint64_t size, platform::Stream& out) {
    std::lock_guard lock(spillMutex_);
    std::vector<std::uint8_t> buffer(1 << 20);
    if (std::fseek(spill_, static_cast<long>(at), SEEK_SET) != 0)
        throw platform::EStreamError("Cannot read the search index's temporary file");
    while (size > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        if (std::fread(buffer.data(), 1, n, spill_) != n)
            throw platform::EStreamError("Cannot read the search index's temporary file");
        out.write(std::span(buffer).first(n));
        size -= n;
    }
}

void CompileIndexer::indexPart(Part& part, std::unique_lock<std::mutex>& lock) {
    std::optional<SearchIndex> index;
    for (;;) {
        part.waiting = true;
        part.ready.wait(lock,
                        [&] { return stop_ || part.waitingBytes >= BatchBytes || part.closed; });
        part.waiting = false;
        if (stop_) return;
        if (part.pages.empty()) break;
        std::deque<Page> pages;
        pages.swap(part.pages);
        part.waitingBytes = 0;
        lock.unlock();
        {
            // Pages waiting here hold up the compile: this worker goes first.
            const compiler::WorkerSlots::Held slot(slots_, true);
            if (!index) index.emplace(SearchIndex::Kind::Compact, WordBuffer);
            for (const Page& page : pages) index->add(page.name, page.words);
        }
        lock.lock();
    }
    lock.unlock();
    std::vector<std::uint8_t> codes;
    CodedPart coded;
    {
        const compiler::WorkerSlots::Held slot(slots_, true);
        if (!index) index.emplace(SearchIndex::Kind::Compact, WordBuffer);
        const std::vector<std::uint8_t> image = index->image();
        coded = codePages(image, index->rowLengths(), codes);
    }
    index.reset();
    const std::uint64_t at = spill(codes);
    codes = {};
    lock.lock();
    part.coded = std::move(coded);
    part.spilledAt = at;
    ++coded_;
    changed_.notify_all();
}

void CompileIndexer::build() {
    try {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || last_ || started_ < parts_.size(); });
            if (stop_ || started_ == parts_.size()) return;
            indexPart(parts_[started_++], lock);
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
    std::vector<CodedPart> coded;
    std::vector<std::uint64_t> at;
    for (Part& part : parts_) {
        coded.push_back(std::move(*part.coded));
        at.push_back(part.spilledAt);
    }
    lock.unlock();
    auto write = [this, coded = std::move(coded), at = std::move(at)](platform::Stream& out) {
        writePagedBlock(out, coded, [&](std::size_t i, platform::Stream& to) {
            copySpilled(at[i], coded[i].codedSize(), to);
        });
    };
    return Entry{std::string(store::SearchIndexEntry), std::move(write)};
}

} // namespace search
