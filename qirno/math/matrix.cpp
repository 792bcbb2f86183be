/*
 * Loads, stores and combines 4x4 matrices element by element in double precision, without the
 * engine's matrix product. The loaders treat a short source differently: the constructor throws,
 * FromArray copies what is there, and FromBuffer changes nothing unless all 16 reads succeed. The
 * arithmetic fills a fresh result, so a matrix may be its own operand.
 */
#include "qirno/math/matrix.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/matrix.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/math/real_array.hpp"

#include <cmath>
#include <string>

QIRNO_Matrix::QIRNO_Matrix(std::span<const double> raw) {
    if (raw.size() < 16) {
        throw QIRNO_OutOfRangeException("QIRNO_Matrix: a matrix needs 16 elements, the array has " +
                                        std::to_string(raw.size()));
    }
    for (std::size_t k = 0; k < 16; ++k) {
        Raw[k] = raw[k];
    }
}

QIRNO_Matrix& QIRNO_Matrix::Set(double index, double value) {
    // The cast below truncates toward zero, so -0.5 reaches element 0 and 15.9 element 15. The
    // negated test also rejects NaN.
    if (!(index > -1.0 && index < 16.0)) {
        throw QIRNO_OutOfRangeException("Set: matrix element index " + std::to_string(index) +
                                        " is not between 0 and 15");
    }
    Raw[static_cast<std::size_t>(index)] = value;
    return *this;
}

QIRNO_Matrix& QIRNO_Matrix::FromArray(const std::vector<double>& array, double index) {
    if (!(index >= 0.0)) {
        throw QIRNO_OutOfRangeException("FromArray: array index " + std::to_string(index) + " is negative or NaN");
    }
    // as the engine's array_copy: a source position past the end is skipped
    const double first = std::trunc(index);
    for (std::size_t k = 0; k < 16; ++k) {
        // Positions stay doubles until they are known to lie inside the array, so a huge or
        // infinite index is never cast. With 10 elements and index 4.7, positions 4 to 9 fill
        // Raw[0] to Raw[5] and the rest stay.
        const double at = first + static_cast<double>(k);
        if (at >= static_cast<double>(array.size())) {
            break;
        }
        Raw[k] = array[static_cast<std::size_t>(at)];
    }
    return *this;
}

std::vector<double>& QIRNO_Matrix::ToArray(std::vector<double>& array, double index) const {
    return qirno::detail::array_write(array, index, Raw, "ToArray");
}

std::vector<double> QIRNO_Matrix::ToArray(double index) const {
    std::vector<double> array(16, 0.0);
    ToArray(array, index);
    return array;
}

QIRNO_Matrix& QIRNO_Matrix::FromBuffer(gm::Buffer buffer, int type) {
    // Filled completely before Raw is touched, because a read may throw midway.
    std::array<double, 16> raw;
    for (double& v : raw) {
        v = gm::buffer_read(buffer, type);
    }
    Raw = raw;
    return *this;
}

const QIRNO_Matrix& QIRNO_Matrix::ToBuffer(gm::Buffer buffer, int type) const {
    for (const double v : Raw) {
        gm::buffer_write(buffer, type, v);
    }
    return *this;
}

// Not a composition of transforms: multiplying by the identity this way keeps the diagonal and
// zeroes the rest.
QIRNO_Matrix QIRNO_Matrix::MulComponentwise(const QIRNO_Matrix& m) const {
    QIRNO_Matrix r;
    for (std::size_t k = 0; k < 16; ++k) {
        r.Raw[k] = Raw[k] * m.Raw[k];
    }
    return r;
}

QIRNO_Matrix QIRNO_Matrix::AddComponentwise(const QIRNO_Matrix& m) const {
    QIRNO_Matrix r;
    for (std::size_t k = 0; k < 16; ++k) {
        r.Raw[k] = Raw[k] + m.Raw[k];
    }
    return r;
}

QIRNO_Matrix QIRNO_Matrix::SubComponentwise(const QIRNO_Matrix& m) const {
    QIRNO_Matrix r;
    for (std::size_t k = 0; k < 16; ++k) {
        r.Raw[k] = Raw[k] - m.Raw[k];
    }
    return r;
}

QIRNO_Matrix QIRNO_Matrix::ScaleComponentwise(double s) const {
    QIRNO_Matrix r;
    for (std::size_t k = 0; k < 16; ++k) {
        r.Raw[k] = Raw[k] * s;
    }
    return r;
}

QIRNO_Matrix QIRNO_Matrix::Transpose() const {
    QIRNO_Matrix r;
    for (std::size_t row = 0; row < 4; ++row) {
        for (std::size_t column = 0; column < 4; ++column) {
            // Raw[12], the X translation, lands in element 3.
            r.Raw[row * 4 + column] = Raw[column * 4 + row];
        }
    }
    return r;
}
