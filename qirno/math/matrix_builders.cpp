/*
 * Builds a matrix for one transform, with the other parts neutral (zero offsets and angles, unit
 * scales), and returns its product with this matrix through multiplied_.
 */
#include "qirno/math/matrix.hpp"

#include "engine/core/matrix.hpp"

QIRNO_Matrix QIRNO_Matrix::Translate(double x, double y, double z) const {
    return multiplied_(QIRNO_Matrix(gm::matrix_build(x, y, z, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0)).Raw);
}

QIRNO_Matrix QIRNO_Matrix::RotateEuler(double x, double y, double z) const {
    return multiplied_(QIRNO_Matrix(gm::matrix_build(0.0, 0.0, 0.0, x, y, z, 1.0, 1.0, 1.0)).Raw);
}

// ToMatrix uses q as stored, so the result is a pure rotation only for a q of unit length.
QIRNO_Matrix QIRNO_Matrix::RotateQuat(const QIRNO_Quaternion& q) const {
    return multiplied_(QIRNO_Matrix(q.ToMatrix()).Raw);
}

QIRNO_Matrix QIRNO_Matrix::Scale(double x, double y, double z) const {
    return multiplied_(QIRNO_Matrix(gm::matrix_build(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, x, y, z)).Raw);
}
