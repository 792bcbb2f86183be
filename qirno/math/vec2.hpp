#pragma once

#include "qirno/math/vec_ops.hpp"

#include <span>

// A vector of two reals: screen points, texture offsets and scales, grid
// steps. A plain value: operations return a new vector; Set, SetIndex, Copy
// and the From methods write and return this one. The shared method set is
// in VecOps.
class QIRNO_Vec2 : public qirno::detail::VecOps<QIRNO_Vec2, 2> {
public:
    double X = 0.0;
    double Y = 0.0;

    // A missing x is 0; a missing y takes x.
    constexpr QIRNO_Vec2() = default;
    constexpr explicit QIRNO_Vec2(double x) : X(x), Y(x) {}
    constexpr QIRNO_Vec2(double x, double y) : X(x), Y(y) {}

    // The point (X, Y, 0, 1) times the 16-element matrix, in the engine's
    // single precision; the resulting z is dropped. A longer array gives its
    // first 16 elements; a shorter one is an engine error (gm::Error).
    QIRNO_Vec2 Transform(std::span<const double> matrix) const;
};
