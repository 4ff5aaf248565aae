#pragma once

#include "store/BlockIO.h"

#include <cstdint>

namespace store {

// Most-significant-bit-first bit output. Codes of up to 56 bits go in one
// call: adaptive Huffman codes outgrow 16 bits on real data.
class BitWriter {
public:
    explicit BitWriter(BlockWriter& out) : out_(out) {}

    void put(std::uint64_t code, int length) {
        std::uint64_t acc = (acc_ << length) | code;
        int count = count_ + length;
        while (count >= 8) {
            count -= 8;
            out_.put(static_cast<std::uint8_t>(acc >> count));
        }
        acc_ = acc;
        count_ = count;
    }
    // Pads the last partial byte with zero bits.
    void flush() {
        if (count_ > 0) out_.put(static_cast<std::uint8_t>(acc_ << (8 - count_)));
        count_ = 0;
    }

private:
    BlockWriter& out_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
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
