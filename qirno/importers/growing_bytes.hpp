#pragma once

#include "engine/gpu/vertex_buffer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qirno::detail {

// Bytes appended at the end, built in the vector a vertex buffer takes over,
// so that a big import's vertex data is written once and never copied (nor
// zeroed first: the room extend() hands out is the caller's to write). The
// vector grows a block at a time; reserve() with a fair guess of the final
// size spares the copies of its growth as well.
class GrowingBytes {
public:
    // Room for `count` more bytes at the end; valid until the next call.
    std::uint8_t* extend(std::size_t count) {
        if (count > bytes_.size() - used_)
            bytes_.resize(used_ + std::max(count, block_bytes_));
        std::uint8_t* at = bytes_.data() + used_;
        used_ += count;
        return at;
    }
    // Address space for `count` bytes. Pages the import never writes are
    // never touched, so a generous guess costs little; a guess the system
    // refuses is no fault, the bytes then grow as they come.
    void reserve(std::size_t count) {
        if (count <= bytes_.capacity())
            return;
        try {
            bytes_.reserve(std::min(count, reserve_max_));
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
    }
    std::size_t size() const { return used_; }
    // The bytes appended, handed over as they lie; empty again after. The
    // room reserved beyond them goes along unused: cutting it off would copy
    // every byte again, and pages never written cost no memory.
    gm::detail::VertexBytes take() {
        bytes_.resize(used_);
        used_ = 0;
        return std::exchange(bytes_, {});
    }

private:
    static constexpr std::size_t block_bytes_ = 65536;
    static constexpr std::size_t reserve_max_ = std::size_t(1) << 33;

    gm::detail::VertexBytes bytes_;
    std::size_t used_ = 0;
};

} // namespace qirno::detail
