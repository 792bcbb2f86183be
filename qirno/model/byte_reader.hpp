#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qirno::detail {

// A bounded little-endian reader over bytes it does not own. Every read is
// checked against the end first and throws a QIRNO_Exception naming the field
// and the offset, so a truncated file is reported instead of read past.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size, std::size_t position)
        : data_(data), size_(size), position_(position) {}

    std::uint8_t u8(const char* field);
    std::uint32_t u32(const char* field);
    float f32(const char* field);
    bool boolean(const char* field) { return u8(field) != 0; }
    // The bytes up to the next zero byte, which is consumed too.
    std::string string(const char* field);
    // Moves past `count` bytes after checking that they are there.
    void skip(std::size_t count, const char* field);

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return size_ - position_; }
    const std::uint8_t* data() const { return data_; }

private:
    void require_(std::size_t count, const char* field) const;

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_;
};

} // namespace qirno::detail
