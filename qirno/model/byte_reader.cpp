#include "qirno/model/byte_reader.hpp"

#include "qirno/core/exception.hpp"

#include <cstring>

namespace qirno::detail {

void ByteReader::require_(std::size_t count, const char* field) const {
    if (count > size_ - position_)
        throw QIRNO_Exception("Unexpected end of data reading " + std::string(field) + " at byte " +
                              std::to_string(position_) + "!");
}

std::uint8_t ByteReader::u8(const char* field) {
    require_(1, field);
    return data_[position_++];
}

std::uint32_t ByteReader::u32(const char* field) {
    require_(4, field);
    const std::uint8_t* p = data_ + position_;
    position_ += 4;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

float ByteReader::f32(const char* field) {
    const std::uint32_t bits = u32(field);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string ByteReader::string(const char* field) {
    require_(1, field);
    const void* end = std::memchr(data_ + position_, 0, size_ - position_);
    if (end == nullptr)
        throw QIRNO_Exception("Unexpected end of data reading " + std::string(field) + " at byte " +
                              std::to_string(position_) + "!");
    const std::size_t length = static_cast<const std::uint8_t*>(end) - (data_ + position_);
    std::string text(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length + 1;
    return text;
}

void ByteReader::skip(std::size_t count, const char* field) {
    require_(count, field);
    position_ += count;
}

} // namespace qirno::detail
