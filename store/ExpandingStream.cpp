/*
 * Expands a block on a worker thread while the owner reads the result. The worker runs
 * ExpandStream into a Sink, which appends to bytes_ under mutex_ and signals grown_; read and size
 * wait on that signal. At the end the worker publishes ended_ and any error together. position_
 * belongs to the reading side and is not locked, so reads and seeks must come from one thread at a
 * time.
 */
#include "store/ExpandingStream.h"

#include "platform/Exception.h"

#include <algorithm>
#include <cstring>

namespace store {

namespace {

// Thrown into the expander to stop it when the stream goes away.
struct Stopped {};

} // namespace

// What the expander writes to: every write is appended and wakes the reader.
class ExpandingStream::Sink : public platform::Stream {
public:
    explicit Sink(ExpandingStream& owner) : owner_(owner) {}

    // Needs no lock: written_ changes only in write, on the worker's own thread.
    std::int64_t position() const override { return written_; }
    std::int64_t size() const override { return written_; }
    void seek(std::int64_t) override {}
    std::size_t read(std::span<std::uint8_t>) override { return 0; }
    void truncate(std::int64_t) override {}
    void write(std::span<const std::uint8_t> bytes) override {
        {
            const std::lock_guard lock(owner_.mutex_);
            // Unwinds through ExpandStream to the catch in expand; a stop therefore takes effect
            // at the next write.
            if (owner_.stopping_) throw Stopped{};
            owner_.bytes_.insert(owner_.bytes_.end(), bytes.begin(), bytes.end());
            written_ = static_cast<std::int64_t>(owner_.bytes_.size());
        }
        // Signalled after the lock is released, so a woken reader can take it at once.
        owner_.grown_.notify_all();
    }

private:
    ExpandingStream& owner_;
    std::int64_t written_ = 0;
};

ExpandingStream::ExpandingStream(std::vector<std::uint8_t> block, TCompress codec) {
    // Room for the whole file at once: growing it would copy what is there
    // while the reader waits.
    bytes_.reserve(static_cast<std::size_t>(TCompress::ExpandedSize(block)));
    codec.OnYield = nullptr;
    codec.OnShowProgress = nullptr;
    // Started last, since from here on bytes_ is shared, and the block moves away after
    // ExpandedSize has read it.
    worker_ = std::thread(&ExpandingStream::expand, this, std::move(block), std::move(codec));
}

ExpandingStream::~ExpandingStream() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The lock must be released by now: the worker needs it to see the flag and to finish, and
    // joining while holding it would deadlock.
    worker_.join();
}

void ExpandingStream::expand(std::vector<std::uint8_t> block, TCompress codec) {
    std::exception_ptr error;
    try {
        platform::MemoryStream source(std::move(block));
        Sink sink(*this);
        codec.ExpandStream(sink, source);
    } catch (const Stopped&) {
    } catch (...) {
        // An exception leaving a thread's function would end the program, so it is kept for read
        // to rethrow.
        error = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        error_ = error;
    }
    grown_.notify_all();
}

std::int64_t ExpandingStream::size() const {
    std::unique_lock lock(mutex_);
    // A failed expansion also counts as ended, and gives the bytes it produced without throwing.
    grown_.wait(lock, [&] { return ended_; });
    return static_cast<std::int64_t>(bytes_.size());
}

void ExpandingStream::seek(std::int64_t position) {
    position_ = std::max<std::int64_t>(position, 0);
}

std::size_t ExpandingStream::read(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) return 0;
    std::unique_lock lock(mutex_);
    const auto at = static_cast<std::size_t>(position_);
    // At position 100 a 50-byte read waits for 150 bytes. If expansion ends at 120 it returns 20,
    // and the next read rethrows the error or returns 0.
    grown_.wait(lock, [&] { return ended_ || bytes_.size() >= at + buffer.size(); });
    if (at >= bytes_.size()) {
        if (error_) std::rethrow_exception(error_);
        return 0;
    }
    const std::size_t n = std::min(buffer.size(), bytes_.size() - at);
    // Copied under the lock, because an append may move the vector's storage.
    std::memcpy(buffer.data(), bytes_.data() + at, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
}

void ExpandingStream::write(std::span<const std::uint8_t>) {
    throw platform::EStreamError("An expanding stored file cannot be written");
}

void ExpandingStream::truncate(std::int64_t) {
    throw platform::EStreamError("An expanding stored file cannot be written");
}

} // namespace store
