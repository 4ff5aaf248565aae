#pragma once

#include "platform/Stream.h"
#include "store/Compress.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace store {

// A stored file read while it is expanded: a thread of its own expands the
// block into memory and a read waits only for the bytes it asks for, so a
// page is parsed while the rest of it is still coming (the expander and the
// parser take about as long). Reads past what is there wait; a seek may go
// anywhere and a read there waits in turn; size() waits for the end. A
// damaged block ends the stream with the expander's error, thrown by the
// read that reaches the end of what could be expanded. Writing is refused.
class ExpandingStream : public platform::Stream {
public:
    // `codec`'s expansion events are kept, its yield and progress (which
    // belong to the caller's thread) dropped.
    ExpandingStream(std::vector<std::uint8_t> block, TCompress codec);
    // Stops an expansion still running and waits for its thread.
    ~ExpandingStream() override;
    ExpandingStream(const ExpandingStream&) = delete;
    ExpandingStream& operator=(const ExpandingStream&) = delete;

    std::int64_t position() const override { return position_; }
    std::int64_t size() const override;
    void seek(std::int64_t position) override;
    std::size_t read(std::span<std::uint8_t> buffer) override;
    void write(std::span<const std::uint8_t> bytes) override;
    void truncate(std::int64_t size) override;

private:
    class Sink;
    void expand(std::vector<std::uint8_t> block, TCompress codec);

    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::vector<std::uint8_t> bytes_;
    bool ended_ = false;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::int64_t position_ = 0;
    std::thread worker_;
};

} // namespace store
