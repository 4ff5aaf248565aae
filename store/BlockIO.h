#pragma once

#include "platform/Stream.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

namespace store {

// What a long coding run calls back into: the caller's chance to process
// pending window messages, and the progress display.
struct CodingHooks {
    std::function<void()> yield;
    std::function<void(int)> progress;
};

// Reads at most `limit` bytes of a stream in 8192-byte pieces, summing them
// into a 32-bit checksum as they go.
class BlockReader {
public:
    BlockReader(platform::Stream& source, std::int64_t limit, const CodingHooks& hooks);

    int get() { return cur_ != end_ || refill() ? *cur_++ : -1; }
    std::uint32_t checksum() const { return checksum_; }

private:
    bool refill();

    platform::Stream& source_;
    std::int64_t limit_;
    std::int64_t taken_ = 0;
    const CodingHooks& hooks_;
    std::uint32_t checksum_ = 0;
    std::array<std::uint8_t, 8192> buffer_;
    const std::uint8_t* cur_ = buffer_.data();
    const std::uint8_t* end_ = buffer_.data();
};

// Writes to a stream in 8192-byte pieces, summing what it writes.
class BlockWriter {
public:
    BlockWriter(platform::Stream& target, const CodingHooks& hooks);

    void put(std::uint8_t byte) {
        *cur_++ = byte;
        if (cur_ == buffer_.end()) flush();
    }
    void put(const std::uint8_t* bytes, std::size_t n) {
        while (n > 0) {
            std::size_t room = static_cast<std::size_t>(buffer_.end() - cur_);
            std::size_t k = n < room ? n : room;
            std::memcpy(cur_, bytes, k);
            cur_ += k;
            bytes += k;
            n -= k;
            if (cur_ == buffer_.end()) flush();
        }
    }
    void flush();
    std::int64_t written() const { return flushed_ + (cur_ - buffer_.data()); }
    std::uint32_t checksum() const { return checksum_; }

private:
    platform::Stream& target_;
    const CodingHooks& hooks_;
    std::int64_t flushed_ = 0;
    std::uint32_t checksum_ = 0;
    std::array<std::uint8_t, 8192> buffer_;
    std::uint8_t* cur_ = buffer_.data();
};

} // namespace store
