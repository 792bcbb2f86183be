#pragma once

// Moving runs of reals into and out of the flat arrays that the value types
// (vectors, colours, quaternions) share with shaders, batches and files.

#include <cstddef>
#include <span>
#include <vector>

namespace qirno::detail {

// Writes values into array from position trunc(index) on, growing the array
// with zeros where a position lies past its end; nothing else is touched.
// An index that is negative, NaN or beyond 2^31 throws
// QIRNO_OutOfRangeException naming the caller and the index, before any
// write. Returns the array.
std::vector<double>& array_write(std::vector<double>& array, double index, std::span<const double> values,
                                 const char* caller);

// Reads values.size() reals from array at trunc(index) on. An index that is
// negative or NaN, or a run that passes the end of the array, throws
// QIRNO_OutOfRangeException naming the caller, the index and the length.
void array_read(const std::vector<double>& array, double index, std::span<double> values, const char* caller);

} // namespace qirno::detail
