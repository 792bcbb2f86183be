#pragma once

#include <cmath>
#include <cstdint>

namespace gm::detail {

// The low 32 bits of a colour real as the engine's bit operations see it
// (truncated to a 64-bit integer); NaN, infinities and reals past 64 bits
// give 0.
inline std::uint32_t colour_bits(double colour) {
    if (!std::isfinite(colour) || colour <= -9.2e18 || colour >= 9.2e18)
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(colour) & 0xFFFFFFFF);
}

} // namespace gm::detail
