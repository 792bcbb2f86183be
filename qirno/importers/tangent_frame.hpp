#pragma once

// The arithmetic of tangent generation on plain reals, shared by the mesh
// builder and the OBJ importer's direct path so that both give the same
// frames bit for bit.

#include "engine/core/math.hpp"

#include <cmath>

namespace qirno::detail {

// What one triangle adds at each of its corners: the tangent direction s and
// the bitangent direction t. p are positions, w texture coordinates (u, v).
struct TangentContribution {
    double sx, sy, sz;
    double tx, ty, tz;
};

inline TangentContribution triangle_tangent(const double* p1, const double* p2, const double* p3, const double* w1,
                                            const double* w2, const double* w3) {
    const double x1 = p2[0] - p1[0], x2 = p3[0] - p1[0];
    const double y1 = p2[1] - p1[1], y2 = p3[1] - p1[1];
    const double z1 = p2[2] - p1[2], z2 = p3[2] - p1[2];
    double s1 = w2[0] - w1[0], s2 = w3[0] - w1[0];
    double t1 = w2[1] - w1[1], t2 = w3[1] - w1[1];
    // texture coordinates without area (by an absolute tolerance) fall back
    // to the first two edges, so the frame stays finite
    if (gm::real_eq(s1 * t2, s2 * t1)) {
        s1 = 1.0;
        t1 = 0.0;
        s2 = 0.0;
        t2 = 1.0;
    }
    const double r = 1.0 / (s1 * t2 - s2 * t1);
    return {(t2 * x1 - t1 * x2) * r, (t2 * y1 - t1 * y2) * r, (t2 * z1 - t1 * z2) * r,
            (s1 * x2 - s2 * x1) * r, (s1 * y2 - s2 * y1) * r, (s1 * z2 - s2 * z1) * r};
}

// The final frame of one vertex from its normal n (used as stored), its
// summed tangent t and summed bitangent b: t made orthogonal to n and unit
// length (left as it is when its squared length is below the engine's
// epsilon), and the sign of the bitangent in out[3].
inline void tangent_frame(const double* n, const double* t, const double* b, double* out) {
    const double nt = n[0] * t[0] + n[1] * t[1] + n[2] * t[2];
    double ux = t[0] - n[0] * nt, uy = t[1] - n[1] * nt, uz = t[2] - n[2] * nt;
    const double len2 = ux * ux + uy * uy + uz * uz;
    if (!(len2 < gm::math_epsilon)) {
        const double inv = 1.0 / std::sqrt(len2);
        ux *= inv;
        uy *= inv;
        uz *= inv;
    }
    const double cx = n[1] * uz - n[2] * uy, cy = n[2] * ux - n[0] * uz, cz = n[0] * uy - n[1] * ux;
    const double d = cx * b[0] + cy * b[1] + cz * b[2];
    out[0] = ux;
    out[1] = uy;
    out[2] = uz;
    out[3] = gm::real_lt(d, 0.0) ? -1.0 : 1.0;
}

} // namespace qirno::detail
