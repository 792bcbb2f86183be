/*
 * Moves matrices between Raw and the engine's world, view and projection state. The From methods
 * overwrite Raw and return this matrix for chaining, while the Apply methods hand Raw to the
 * engine and leave it unchanged. Raw holds a copy, so an engine matrix set later shows up only
 * after another From call.
 */
#include "qirno/math/matrix.hpp"

#include "engine/core/matrix.hpp"

QIRNO_Matrix& QIRNO_Matrix::from_look_at_(double ex, double ey, double ez, double tx, double ty, double tz, double ux,
                                          double uy, double uz) {
    Raw = QIRNO_Matrix(gm::matrix_build_lookat(ex, ey, ez, tx, ty, tz, ux, uy, uz)).Raw;
    return *this;
}

QIRNO_Matrix& QIRNO_Matrix::FromWorld() {
    Raw = QIRNO_Matrix(gm::matrix_get(gm::matrix_world)).Raw;
    return *this;
}

QIRNO_Matrix& QIRNO_Matrix::FromView() {
    Raw = QIRNO_Matrix(gm::matrix_get(gm::matrix_view)).Raw;
    return *this;
}

QIRNO_Matrix& QIRNO_Matrix::FromProjection() {
    Raw = QIRNO_Matrix(gm::matrix_get(gm::matrix_projection)).Raw;
    return *this;
}

QIRNO_Matrix& QIRNO_Matrix::FromWorldViewProjection() {
    const QIRNO_Matrix world(gm::matrix_get(gm::matrix_world));
    const QIRNO_Matrix view(gm::matrix_get(gm::matrix_view));
    const QIRNO_Matrix projection(gm::matrix_get(gm::matrix_projection));
    // Matrix products do not commute: world times view comes first, then that result times
    // projection. Raw is both operand and destination of the second call, which relies on
    // gm::matrix_multiply accepting the overlap.
    gm::matrix_multiply(world.Raw, view.Raw, Raw);
    gm::matrix_multiply(Raw, projection.Raw, Raw);
    return *this;
}

const QIRNO_Matrix& QIRNO_Matrix::ApplyWorld() const {
    gm::matrix_set(gm::matrix_world, Raw);
    return *this;
}

const QIRNO_Matrix& QIRNO_Matrix::ApplyView() const {
    gm::matrix_set(gm::matrix_view, Raw);
    return *this;
}

const QIRNO_Matrix& QIRNO_Matrix::ApplyProjection() const {
    gm::matrix_set(gm::matrix_projection, Raw);
    return *this;
}
