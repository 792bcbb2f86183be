#pragma once

#include <span>
#include <vector>

// The normal matrix of a transform: the transpose of the inverse of the
// upper-left 3x3 part of source (elements 0, 1, 2, 4, 5, 6, 8, 9, 10), with
// the last row and column of the identity, in double precision. It carries
// surface normals through a scale that differs between axes. Translation
// and the last column of source play no part. A singular 3x3 part is not
// detected: its result holds infinities and NaN.
//
// Writes the 16 elements into the caller's array from index on, growing it
// with zeros where needed, and returns it. A source of fewer than 11
// elements throws QIRNO_OutOfRangeException.
std::vector<double>& qirno_matrix_build_normalmatrix(std::span<const double> source, std::vector<double>& dest,
                                                     double index = 0.0);
// Without a destination: a new array, written from index on.
std::vector<double> qirno_matrix_build_normalmatrix(std::span<const double> source, double index = 0.0);
