#pragma once

// Array copies and the transfer of arrays of reals to and from byte buffers.

#include "engine/core/buffer.hpp"

#include <vector>

// A new array with the same elements. Shallow for value arrays: an element
// that is an engine array or struct is shared with the source.
template <class T>
std::vector<T> qirno_array_clone(const std::vector<T>& array) {
    return std::vector<T>(array.begin(), array.end());
}

// Writes every element, in index order, with gm::buffer_write of `type` at
// the buffer's position, which advances past them. No count is written: the
// reader has to know it.
void qirno_array_to_buffer(const std::vector<double>& array, gm::Buffer buffer, int type);

// Reads `size` values of `type` (truncated to a whole number; none when 0 or
// less) from the buffer's position into a new array. A buffer that does not
// hold that many values from its position throws a QIRNO_Exception naming
// the count and the bytes left, before anything is read.
std::vector<double> qirno_array_from_buffer(gm::Buffer buffer, int type, double size);
