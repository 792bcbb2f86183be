/*
 * Moves reals between vectors and a buffer one element at a time, at the buffer's current
 * position. Reading settles the count and checks the space before it allocates or consumes
 * anything.
 */
#include "qirno/core/array.hpp"

#include "qirno/core/exception.hpp"

#include <cmath>
#include <string>

void qirno_array_to_buffer(const std::vector<double>& array, gm::Buffer buffer, int type) {
    for (const double element : array) {
        gm::buffer_write(buffer, type, element);
    }
}

std::vector<double> qirno_array_from_buffer(gm::Buffer buffer, int type, double size) {
    const double whole = std::trunc(size);
    // Written as a negation so that a NaN size also returns empty; 0.5 truncates to 0 and does
    // too.
    if (!(whole > 0))
        return {};
    // check the count against the bytes there before allocating for it; a
    // wrapping buffer never runs out
    const int valueSize = gm::buffer_sizeof(type);
    if (valueSize > 0 && gm::buffer_get_type(buffer) != gm::buffer_wrap) {
        const double left = static_cast<double>(gm::buffer_get_size(buffer) - gm::buffer_tell(buffer));
        // Multiplied as doubles, so a huge count cannot wrap round and pass. Three 4-byte values
        // need 12 bytes: with 10 left this throws.
        if (whole * valueSize > left) {
            throw QIRNO_Exception("Cannot read " + std::to_string(static_cast<long long>(whole)) + " values of " +
                                  std::to_string(valueSize) + " bytes: only " +
                                  std::to_string(static_cast<long long>(left)) + " bytes left in the buffer!");
        }
    }
    std::vector<double> array;
    if (valueSize > 0)
        array.reserve(static_cast<std::size_t>(whole));
    for (double i = 0; i < whole; ++i) {
        array.push_back(gm::buffer_read(buffer, type));
    }
    return array;
}
