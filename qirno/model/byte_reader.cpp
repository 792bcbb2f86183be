/*
 * Decodes little-endian fields from memory or from a stream through one set of offsets. Each read
 * first brings its bytes into the window, then decodes them and advances the position. A memory
 * reader's window spans all the data, so it never refills; a streaming one slides its window
 * forward, keeping unread bytes. Large blocks drain the window and then bypass it.
 */
#include "qirno/model/byte_reader.hpp"

#include "qirno/core/exception.hpp"

#include <algorithm>
#include <cstring>

namespace qirno::detail {

void ByteReader::fail_(const char* field) const {
    // Reads advance the position only on success, so this offset is where the failed field starts.
    throw QIRNO_Exception("Unexpected end of data reading " + std::string(field) + " at byte " +
                          std::to_string(position_) + "!");
}

void ByteReader::require_(std::size_t count, const char* field) {
    // Subtracting from the size, rather than adding count to the position, cannot overflow.
    if (count > size_ - position_)
        fail_(field);
    if (count > windowEnd_ - position_)
        refill_(count, field);
}

void ByteReader::refill_(std::size_t count, const char* field) {
    // only a streaming reader's window ends before the data does
    const std::size_t kept = windowEnd_ - position_;
    // Never asks beyond the declared size. With default settings successive refills ask for at
    // least 4, 8, 16, 32, then 64 KiB, unless less data remains.
    const std::size_t wanted = std::min(std::max(count, nextWindow_), size_ - position_);
    nextWindow_ = std::min(nextWindow_ * 2, windowSize_);
    if (wanted > windowCapacity_) {
        auto next = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
        // Unread bytes must be copied before the old window is released, since at_() points into
        // it.
        if (kept > 0)
            std::memcpy(next.get(), at_(), kept);
        window_ = std::move(next);
        windowCapacity_ = wanted;
    } else if (kept > 0) {
        // The kept tail may overlap the front of the same window, hence memmove.
        std::memmove(window_.get(), at_(), kept);
    }
    data_ = window_.get();
    windowBase_ = position_;
    windowEnd_ = position_ + kept;
    std::size_t filled = kept;
    // A source may return less than asked, so this repeats until the window is full or the source
    // gives 0.
    while (filled < wanted) {
        const std::size_t got = source_->read(window_.get() + filled, wanted - filled);
        if (got == 0)
            break;
        filled += got;
    }
    windowEnd_ = position_ + filled;
    // A short refill is an error only if the field itself lacks bytes.
    if (filled < count)
        fail_(field);
}

std::uint8_t ByteReader::u8(const char* field) {
    require_(1, field);
    const std::uint8_t value = *at_();
    ++position_;
    return value;
}

std::uint32_t ByteReader::u32(const char* field) {
    require_(4, field);
    const std::uint8_t* p = at_();
    position_ += 4;
    // Assembled by shifts, so the host's byte order does not matter: 01 02 00 00 gives 513.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

float ByteReader::f32(const char* field) {
    const std::uint32_t bits = u32(field);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string ByteReader::string(const char* field) {
    // Guarantees at least one byte in reach, so the doubling below always grows the window.
    require_(1, field);
    std::size_t searched = 0;
    for (;;) {
        const std::size_t available = windowEnd_ - position_;
        const void* end = std::memchr(at_() + searched, 0, available - searched);
        if (end != nullptr) {
            const std::size_t length = static_cast<const std::uint8_t*>(end) - at_();
            std::string text(reinterpret_cast<const char*>(at_()), length);
            position_ += length + 1;
            return text;
        }
        // no terminator in reach: the window grows until one is, or the data ends
        if (available == size_ - position_)
            fail_(field);
        // A refill moves the unread bytes but keeps their order, so the search resumes after those
        // already checked.
        searched = available;
        // doubling, so a long string costs a few refills rather than one per window
        refill_(std::min(available * 2, size_ - position_), field);
    }
}

void ByteReader::skip(std::size_t count, const char* field) {
    if (streams() && count > windowEnd_ - position_) {
        take(count, field);
        return;
    }
    require_(count, field);
    position_ += count;
}

gm::detail::VertexBytes ByteReader::take(std::size_t count, const char* field) {
    if (count > size_ - position_)
        fail_(field);
    gm::detail::VertexBytes bytes(count);
    const std::size_t inWindow = std::min(count, windowEnd_ - position_);
    if (inWindow > 0)
        std::memcpy(bytes.data(), at_(), inWindow);
    std::size_t filled = inWindow;
    // Entered only when streaming, since in memory the window already holds every byte.
    while (filled < count) {
        const std::size_t got = source_->read(bytes.data() + filled, count - filled);
        if (got == 0)
            fail_(field);
        filled += got;
    }
    position_ += count;
    // The source now stands at the new position, so the window must be emptied there for the next
    // refill to line up.
    if (position_ > windowEnd_)
        windowBase_ = windowEnd_ = position_;
    return bytes;
}

} // namespace qirno::detail
