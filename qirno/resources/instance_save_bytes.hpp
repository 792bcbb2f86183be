#pragma once

// The byte level of the instance save format: little-endian fields packed
// without alignment, strings as UTF-8 bytes and one zero byte. The writer
// gathers a whole block or record in memory, so a failure half-way leaves
// the destination buffer untouched; the reader checks every field against
// the bytes that are there.

#include "engine/core/buffer.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qirno::detail {

class SaveWriter {
public:
    void u8(std::uint64_t value) { put(value, 1); }
    void u16(std::uint64_t value) { put(value, 2); }
    void u32(std::uint64_t value) { put(value, 4); }
    void u64(std::uint64_t value) { put(value, 8); }
    void f32(double value);
    void boolean(bool value) { u8(value ? 1 : 0); }
    // The text must hold no zero byte (the caller checks).
    void string(const std::string& text);
    void append(const SaveWriter& other) { bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end()); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // Writes the bytes at the buffer's position in one copy and moves the
    // position behind them. A fixed buffer too small for them throws a
    // QIRNO_Exception before anything is written.
    void write_to(gm::Buffer buffer) const;

private:
    void put(std::uint64_t value, int size);
    std::vector<std::uint8_t> bytes_;
};

// Reads from a buffer's position onwards. Every read past the last byte
// throws the QIRNO_Exception "Unexpected end of save data!"; nothing moves
// the buffer's own position until commit().
class SaveReader {
public:
    explicit SaveReader(gm::Buffer buffer);

    std::uint64_t u8() { return take(1); }
    std::uint64_t u16() { return take(2); }
    std::uint64_t u32() { return take(4); }
    std::uint64_t u64() { return take(8); }
    double f32();
    // Any byte other than 0 reads as true.
    bool boolean() { return u8() != 0; }
    std::string string();

    std::size_t remaining() const { return bytes_.size() - pos_; }
    // Throws when `count` items of at least `each` bytes cannot fit in what
    // is left, naming `what` and the count: a count read from the data is
    // checked before it drives a loop or an allocation.
    void check_count(std::uint64_t count, std::size_t each, const char* what) const;

    // Moves the buffer's position behind the last byte read.
    void commit() const;

private:
    std::uint64_t take(int size);
    gm::Buffer buffer_;
    std::span<const std::uint8_t> bytes_;
    std::size_t start_ = 0;
    std::size_t pos_ = 0;
};

} // namespace qirno::detail
