/*
 * Packs save data into bytes and reads it back. The writer gathers bytes in memory until write_to
 * copies them into a buffer in one go. The reader moves a position of its own and leaves the
 * buffer's alone until commit, so an abandoned read changes nothing.
 */
#include "qirno/resources/instance_save_bytes.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/value.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qirno::detail {

// Lowest byte first, whatever the machine's own order: 0x1234 in two bytes becomes 34 12. Bits
// above the given size are dropped.
void SaveWriter::put(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void SaveWriter::f32(double value) { u32(std::bit_cast<std::uint32_t>(static_cast<float>(value))); }

// The zero byte marks the end, so the text must not contain one itself.
void SaveWriter::string(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
}

void SaveWriter::write_to(gm::Buffer buffer) const {
    const auto size = static_cast<std::int64_t>(bytes_.size());
    const std::int64_t at = gm::buffer_tell(buffer);
    const int kind = gm::buffer_get_type(buffer);
    // Only these two kinds are checked for room. Ending exactly at the buffer's size is allowed: 6
    // bytes at position 10 fit in 16.
    if ((kind == gm::buffer_fixed || kind == gm::buffer_fast) && at + size > gm::buffer_get_size(buffer))
        throw QIRNO_Exception("The save data (" + gm::string(size) + " bytes) does not fit in the buffer!");
    if (size == 0)
        return;
    // Copying raw bytes keeps the target's alignment from adding padding. The copy does not move
    // the position, hence the seek after it.
    gm::UniqueBuffer staging(gm::buffer_create(size, gm::buffer_fixed, 1));
    std::memcpy(gm::buffer_get_address(staging.get()), bytes_.data(), bytes_.size());
    gm::buffer_copy(staging.get(), 0, size, buffer, at);
    gm::buffer_seek(buffer, gm::buffer_seek_relative, size);
}

SaveReader::SaveReader(gm::Buffer buffer) : buffer_(buffer), bytes_(gm::buffer_get_bytes(buffer)) {
    // Clamped so that the position never starts beyond the data.
    start_ = static_cast<std::size_t>(
        std::clamp<std::int64_t>(gm::buffer_tell(buffer), 0, static_cast<std::int64_t>(bytes_.size())));
    pos_ = start_;
}

namespace {
[[noreturn]] void unexpected_end() { throw QIRNO_Exception("Unexpected end of save data!"); }
} // namespace

std::uint64_t SaveReader::take(int size) {
    if (remaining() < static_cast<std::size_t>(size))
        unexpected_end();
    std::uint64_t value = 0;
    // Each byte is widened before the shift, because shifting a plain int by 32 or more is
    // undefined.
    for (int i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += static_cast<std::size_t>(size);
    return value;
}

double SaveReader::f32() { return std::bit_cast<float>(static_cast<std::uint32_t>(u32())); }

std::string SaveReader::string() {
    const auto rest = bytes_.subspan(pos_);
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (end == rest.end())
        unexpected_end();
    std::string text(rest.begin(), end);
    // Steps over the zero byte as well: reading "ab" moves the position by 3.
    pos_ += text.size() + 1;
    return text;
}

void SaveReader::check_count(std::uint64_t count, std::size_t each, const char* what) const {
    // Divides instead of multiplying, so a huge count cannot overflow and slip through; each must
    // not be zero.
    if (count > remaining() / each)
        throw QIRNO_Exception(std::string(what) + " " + gm::string(static_cast<double>(count)) +
                              " is more than the save data holds!");
}

void SaveReader::commit() const { gm::buffer_seek(buffer_, gm::buffer_seek_start, static_cast<std::int64_t>(pos_)); }

} // namespace qirno::detail
