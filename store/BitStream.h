#pragma once

#include "store/BlockIO.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace store {

// Most-significant-bit-first bit output. Codes of up to 56 bits go in one
// call: adaptive Huffman codes outgrow 16 bits on real data. Each call stores
// a whole word into a small buffer of its own and keeps the finished bytes,
// which spares a branch per byte; the buffer passes on when nearly full, and
// at flush().
class BitWriter {
public:
    explicit BitWriter(BlockWriter& out) : out_(out) {}

    void put(std::uint64_t code, int length) {
        // Below 8 bits wait in acc_, so at most 63 are pending here.
        std::uint64_t acc = (acc_ << length) | code;
        int count = count_ + length;
        // Left-aligned, big-endian; bytes past the finished ones are
        // overwritten by the next call.
        std::uint64_t word = acc << (63 - count) << 1;
        storeBigEndian(buffer_ + used_, word);
        used_ += static_cast<unsigned>(count) >> 3;
        acc_ = acc;
        count_ = count & 7;
        if (used_ >= Capacity) [[unlikely]] pass();
    }
    // Pads the last partial byte with zero bits and passes on all bytes.
    void flush() {
        if (count_ > 0) buffer_[used_++] = static_cast<std::uint8_t>(acc_ << (8 - count_));
        count_ = 0;
        pass();
    }

private:
    static constexpr unsigned Capacity = 256;

    static void storeBigEndian(std::uint8_t* to, std::uint64_t word) {
#if defined(__GNUC__)
        if constexpr (std::endian::native == std::endian::little) {
            word = __builtin_bswap64(word);
            std::memcpy(to, &word, 8);
            return;
        }
#endif
        for (int i = 0; i < 8; ++i) to[i] = static_cast<std::uint8_t>(word >> (56 - 8 * i));
    }

    void pass() {
        out_.put(buffer_, used_);
        used_ = 0;
    }

    BlockWriter& out_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
    unsigned used_ = 0;
    std::uint8_t buffer_[Capacity + 8];
};

// Most-significant-bit-first bit input. Past the end of the data it supplies
// zero bits and remembers that it did, so a decoder can tell truncated data
// from data that merely ends in padding.
class BitReader {
public:
    explicit BitReader(BlockReader& in) : in_(in) {}

    int bit() {
        if (count_ == 0) refill();
        int b = static_cast<int>(acc_ >> 63);
        acc_ <<= 1;
        --count_;
        return b;
    }
    // The next n (1..32) bits without consuming them.
    std::uint32_t peek(int n) {
        if (count_ < n) refill();
        return static_cast<std::uint32_t>(acc_ >> (64 - n));
    }
    void skip(int n) {
        acc_ <<= n;
        count_ -= n;
    }
    std::uint32_t get(int n) {
        std::uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // True once a bit from beyond the end of the data has been consumed.
    bool overrun() const { return count_ < padding_; }

private:
    void refill() {
        // Locals keep the accumulator in a register across the byte reads.
        std::uint64_t acc = acc_;
        int count = count_;
        while (count <= 56) {
            int c = in_.get();
            if (c < 0) {
                c = 0;
                padding_ += 8;
            }
            acc |= static_cast<std::uint64_t>(c) << (56 - count);
            count += 8;
        }
        acc_ = acc;
        count_ = count;
    }

    BlockReader& in_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
    std::int64_t padding_ = 0;
};

} // namespace store
