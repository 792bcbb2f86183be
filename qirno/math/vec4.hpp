#pragma once

#include "qirno/math/vec_ops.hpp"

#include <span>

// A vector of four reals: homogeneous points and directions, matrix rows and
// columns, four-real values. A plain value: operations return a new vector;
// Set, SetIndex, Copy and the From methods write and return this one. The
// shared method set is in VecOps.
class QIRNO_Vec4 : public qirno::detail::VecOps<QIRNO_Vec4, 4> {
public:
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double W = 0.0;

    // A missing x is 0; every later missing component takes x.
    constexpr QIRNO_Vec4() = default;
    constexpr explicit QIRNO_Vec4(double x) : X(x), Y(x), Z(x), W(x) {}
    constexpr QIRNO_Vec4(double x, double y) : X(x), Y(y), Z(x), W(x) {}
    constexpr QIRNO_Vec4(double x, double y, double z) : X(x), Y(y), Z(z), W(x) {}
    constexpr QIRNO_Vec4(double x, double y, double z, double w) : X(x), Y(y), Z(z), W(w) {}

    // The row vector (X, Y, Z, W) times the 16-element matrix, in double
    // precision and without a divide: W 1 transforms a point, W 0 a
    // direction. A longer array gives its first 16 elements; a shorter one
    // is an engine error (gm::Error).
    QIRNO_Vec4 Transform(std::span<const double> matrix) const;
};
