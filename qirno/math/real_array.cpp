/*
 * Copies runs of reals between a span and a flat array at a position given as a double. Both
 * directions test the index while it is still a double and truncate it afterwards, so a rejected
 * index leaves the destination untouched.
 */
#include "qirno/math/real_array.hpp"

#include "qirno/core/exception.hpp"

#include <cmath>
#include <string>

namespace qirno::detail {

namespace {

// Far beyond any array the library builds; keeps a stray index from asking
// for an allocation of gigabytes.
constexpr double index_max = 2147483647.0;

std::string describe(double index) {
    std::string text = std::to_string(index);
    return std::isnan(index) ? "NaN" : text;
}

} // namespace

std::vector<double>& array_write(std::vector<double>& array, double index, std::span<const double> values,
                                 const char* caller) {
    // Negated so that NaN, which fails both comparisons, is rejected before the cast, where it
    // would be undefined.
    if (!(index >= 0.0 && index <= index_max)) {
        throw QIRNO_OutOfRangeException(std::string(caller) + ": array index " + describe(index) +
                                        " is negative, NaN or too large");
    }
    const auto first = static_cast<std::size_t>(index);
    // Size 2, index 4 and three values give size 7, with zeros at 2 and 3.
    if (array.size() < first + values.size()) {
        array.resize(first + values.size(), 0.0);
    }
    for (std::size_t k = 0; k < values.size(); ++k) {
        array[first + k] = values[k];
    }
    return array;
}

void array_read(const std::vector<double>& array, double index, std::span<double> values, const char* caller) {
    // Truncating first lets index 2.9 read two values from an array of four; infinity fails the
    // sum.
    if (!(index >= 0.0) || std::trunc(index) + static_cast<double>(values.size()) > static_cast<double>(array.size())) {
        throw QIRNO_OutOfRangeException(std::string(caller) + ": " + std::to_string(values.size()) +
                                        " elements from index " + describe(index) + " pass the end of an array of " +
                                        std::to_string(array.size()));
    }
    const auto first = static_cast<std::size_t>(index);
    for (std::size_t k = 0; k < values.size(); ++k) {
        values[k] = array[first + k];
    }
}

} // namespace qirno::detail
