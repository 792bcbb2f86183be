#pragma once

#include "engine/gpu/vertex_buffer.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qirno::detail {

// Where a streaming ByteReader takes its bytes from, in order.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `count` bytes into `out`; fewer only at the end (0 there).
    // A failure to read throws a QIRNO_Exception.
    virtual std::size_t read(std::uint8_t* out, std::size_t count) = 0;
};

// A bounded little-endian reader. Every read is checked against the end
// first and throws a QIRNO_Exception naming the field and the offset, so a
// truncated file is reported instead of read past.
//
// It reads bytes it does not own, or streams them from a source through a
// small window of its own, so that a large block (a mesh's vertices) goes
// from the source straight into the memory that keeps it.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size, std::size_t position)
        : data_(data), size_(size), position_(position), windowEnd_(size) {}
    // Streams `size` bytes from `source`, which must outlive the reader,
    // asking it for at least `window` bytes at a time (1 or more) once the
    // window has grown: the first refill asks for at most first_window bytes
    // and each later one for twice the last, so that few of a large block's
    // bytes that follow a short header pass through the window.
    ByteReader(ByteSource& source, std::size_t size, std::size_t window = 64 * 1024)
        : size_(size), source_(&source), windowSize_(window > 0 ? window : 1),
          nextWindow_(windowSize_ < first_window ? windowSize_ : first_window) {}

    static constexpr std::size_t first_window = 4 * 1024;

    std::uint8_t u8(const char* field);
    std::uint32_t u32(const char* field);
    float f32(const char* field);
    bool boolean(const char* field) { return u8(field) != 0; }
    // The bytes up to the next zero byte, which is consumed too.
    std::string string(const char* field);
    // Moves past `count` bytes after checking that they are there.
    void skip(std::size_t count, const char* field);
    // Moves past `count` bytes and returns a copy of them; when streaming,
    // they are read from the source into the returned storage directly,
    // which nothing writes before the read does.
    gm::detail::VertexBytes take(std::size_t count, const char* field);

    // Offsets count from the start of the data (of the source when streaming).
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return size_ - position_; }
    bool streams() const { return source_ != nullptr; }
    // The bytes read over; null when streaming.
    const std::uint8_t* data() const { return streams() ? nullptr : data_; }

private:
    // Makes sure `count` bytes from the position are in reach.
    void require_(std::size_t count, const char* field);
    void refill_(std::size_t count, const char* field);
    [[noreturn]] void fail_(const char* field) const;
    const std::uint8_t* at_() const { return data_ + (position_ - windowBase_); }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_;
    std::size_t position_ = 0;
    // offsets of the first byte in data_ and just past the last
    std::size_t windowBase_ = 0;
    std::size_t windowEnd_ = 0;
    ByteSource* source_ = nullptr;
    std::size_t windowSize_ = 0;
    // what the next refill asks for at least, growing to windowSize_
    std::size_t nextWindow_ = 0;
    // the streamed bytes in reach, reused from refill to refill; nothing
    // past what a refill read is ever read
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t windowCapacity_ = 0;
};

} // namespace qirno::detail
