#pragma once
// Large inputs from small ones: a fuzz input read as a list of steps, each
// a piece of a picture file repeated many times, so that a few bytes stand
// for tens of megabytes of runs, deltas or scans (files that a byte-level
// mutator with its capped input size never reaches).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

class Steps {
public:
    explicit Steps(std::string_view input) : in_(input) {}

    bool done() const { return pos_ >= in_.size(); }
    std::uint8_t byte() { return done() ? 0 : static_cast<std::uint8_t>(in_[pos_++]); }
    std::uint16_t word() {
        const std::uint16_t lo = byte();
        return static_cast<std::uint16_t>(lo | (byte() << 8));
    }
    // A repeat count: a 16-bit number shifted left by 0 to 15 places, so
    // that three bytes reach any count up to two thousand million.
    std::uint64_t repeat() {
        const unsigned shift = byte() & 15u;
        return std::uint64_t{word()} << shift;
    }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
};

// A file built in two passes: the first counts its bytes, the second
// writes them into a string of exactly that size (a growing string would
// ask for twice the memory). Output past `limit` is cut off.
class Output {
public:
    explicit Output(std::size_t limit) : limit_(limit) {}

    // Starts the writing pass.
    void write_pass() {
        total_ = size_;
        data_.clear();
        data_.reserve(total_);
        counting_ = false;
        size_ = 0;
    }
    // The whole file's size while writing (for the headers that give it);
    // 0 while counting.
    std::size_t total() const { return total_; }
    bool full() const { return size_ >= limit_; }
    void put(std::string_view bytes, std::uint64_t times = 1) {
        for (std::uint64_t i = 0; i < times && !full(); ++i) {
            const std::size_t n = std::min(bytes.size(), limit_ - size_);
            if (!counting_) data_.append(bytes.substr(0, n));
            size_ += n;
        }
    }
    void put_byte(std::uint8_t b, std::uint64_t times = 1) {
        const char c = static_cast<char>(b);
        put(std::string_view(&c, 1), times);
    }
    void put_u16(std::uint16_t v) {
        put_byte(static_cast<std::uint8_t>(v & 0xFF));
        put_byte(static_cast<std::uint8_t>(v >> 8));
    }
    void put_u32(std::uint32_t v) {
        put_u16(static_cast<std::uint16_t>(v & 0xFFFF));
        put_u16(static_cast<std::uint16_t>(v >> 16));
    }
    std::size_t size() const { return size_; }
    std::string& data() { return data_; }

private:
    std::size_t limit_;
    std::size_t size_ = 0;
    std::size_t total_ = 0;
    bool counting_ = true;
    std::string data_;
};

// Runs `build(out)` twice (count, then write) and gives the file.
template <class Build>
std::string expand(std::size_t limit, Build build) {
    Output out(limit);
    build(out);
    out.write_pass();
    build(out);
    return std::move(out.data());
}

}  // namespace fuzz
