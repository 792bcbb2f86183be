#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>

namespace qirno::detail {

// Bytes appended at the end, grown with realloc: a large block grows by
// remapping its pages instead of copying them, which matters for the vertex
// data of a big import. Owns its memory; move-only.
class GrowingBytes {
public:
    GrowingBytes() = default;
    GrowingBytes(const GrowingBytes&) = delete;
    GrowingBytes& operator=(const GrowingBytes&) = delete;
    ~GrowingBytes() { std::free(data_); }

    // Room for `count` more bytes at the end, uninitialised; valid until the
    // next call.
    std::uint8_t* extend(std::size_t count) {
        if (count > capacity_ - size_)
            grow(count);
        std::uint8_t* at = data_ + size_;
        size_ += count;
        return at;
    }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    // Keeps the memory for the next bytes.
    void clear() { size_ = 0; }

private:
    void grow(std::size_t count) {
        std::size_t capacity = capacity_ < 65536 ? 65536 : capacity_ * 2;
        while (capacity - size_ < count) capacity *= 2;
        void* grown = std::realloc(data_, capacity);
        if (grown == nullptr)
            throw std::bad_alloc();
        data_ = static_cast<std::uint8_t*>(grown);
        capacity_ = capacity;
    }

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace qirno::detail
