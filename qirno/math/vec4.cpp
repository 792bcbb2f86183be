/*
 * Multiplies a row vector by a flat matrix here, not in the engine, so it checks the length
 * itself.
 */
#include "qirno/math/vec4.hpp"

#include "engine/core/error.hpp"

#include <string>

QIRNO_Vec4 QIRNO_Vec4::Transform(std::span<const double> m) const {
    if (m.size() < 16) {
        throw gm::Error("QIRNO_Vec4.Transform: the matrix is an array of " + std::to_string(m.size()) +
                        " elements; a matrix needs 16");
    }
    // Elements 12 to 15 are scaled by W, so W 0 drops translation.
    auto column = [&](std::size_t c) { return X * m[c] + Y * m[4 + c] + Z * m[8 + c] + W * m[12 + c]; };
    return {column(0), column(1), column(2), column(3)};
}
