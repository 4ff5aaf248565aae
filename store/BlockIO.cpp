/*
 * Moves bytes between a stream and a fixed buffer for the coders, which take or put single bytes
 * and come here only when the buffer runs empty or full. Both classes hold the hooks by reference,
 * so these must outlive them.
 */
#include "store/BlockIO.h"

#include <algorithm>
#include <numeric>

namespace store {

namespace {

std::uint32_t sum(const std::uint8_t* begin, const std::uint8_t* end, std::uint32_t start) {
    return std::accumulate(begin, end, start,
                           [](std::uint32_t s, std::uint8_t b) { return s + b; });
}

} // namespace

BlockReader::BlockReader(platform::Stream& source, std::int64_t limit, const CodingHooks& hooks)
    : source_(source), limit_(limit), hooks_(hooks) {}

bool BlockReader::refill() {
    if (taken_ >= limit_) return false;
    std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(buffer_.size(), limit_ - taken_));
    std::size_t n = source_.read(std::span(buffer_).first(want));
    if (n == 0) {
        // Later calls then return at the first test instead of reading the stream again.
        limit_ = taken_; // the stream ended before the limit
        return false;
    }
    taken_ += static_cast<std::int64_t>(n);
    cur_ = buffer_.data();
    end_ = cur_ + n;
    checksum_ = sum(cur_, end_, checksum_);
    // With a limit of 20000 and full pieces this reports 40, 81 and 100.
    if (hooks_.progress && limit_ > 0) hooks_.progress(static_cast<int>(taken_ * 100 / limit_));
    if (hooks_.yield) hooks_.yield();
    return true;
}

BlockWriter::BlockWriter(platform::Stream& target, const CodingHooks& hooks)
    : target_(target), hooks_(hooks) {}

void BlockWriter::flush() {
    std::size_t n = static_cast<std::size_t>(cur_ - buffer_.data());
    if (n == 0) return;
    // The checksum covers flushed bytes only, so flush() must come before a final checksum().
    checksum_ = sum(buffer_.data(), cur_, checksum_);
    target_.write(std::span(buffer_).first(n));
    flushed_ += static_cast<std::int64_t>(n);
    cur_ = buffer_.data();
    if (hooks_.yield) hooks_.yield();
}

} // namespace store
