// Our quaternions, dual quaternions and matrices against glm's on random
// inputs. glm stores matrices by column and multiplies column vectors, so an
// engine-layout array read into a glm::dmat4 is the transpose of the matrix
// it holds: our A.Mul(B) is glm's B * A, and inverses correspond directly.

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/dual_quaternion.hpp>

#include "qirno/math/dual_quaternion.hpp"
#include "qirno/math/matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Q = QIRNO_Quaternion;

// The scalar part comes first in glm's constructor, so W leads here; passing the four fields in X,
// Y, Z, W order would still compile and compare a different rotation.
glm::dquat to_glm(const Q& q) { return glm::dquat(q.W, q.X, q.Y, q.Z); }
glm::dmat4 to_glm(const QIRNO_Matrix& m) { return glm::make_mat4(m.Raw.data()); }

// The tolerance is absolute, which suits the bounded components these tests produce.
void expect_quat(const Q& q, const glm::dquat& g, double tolerance) {
    EXPECT_NEAR(q.X, g.x, tolerance);
    EXPECT_NEAR(q.Y, g.y, tolerance);
    EXPECT_NEAR(q.Z, g.z, tolerance);
    EXPECT_NEAR(q.W, g.w, tolerance);
}

// Elements are compared in storage order. The tolerance is absolute up to magnitude 1 and relative
// above it: with 1e-5, an expected 0.2 may be off by 1e-5 and an expected 30 by 3e-4.
void expect_matrix(const QIRNO_Matrix& m, const glm::dmat4& g, double tolerance) {
    const double* values = glm::value_ptr(g);
    for (int e = 0; e < 16; ++e) {
        EXPECT_NEAR(m.Raw[e], values[e], tolerance * std::max(1.0, std::fabs(values[e]))) << "element " << e;
    }
}

class GlmCrossCheck : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts from this seed and does
    // not depend on which tests ran before it.
    std::mt19937 rng{2024};
    std::uniform_real_distribution<double> unit{-1, 1};

    Q random_quaternion() { return {unit(rng) * 2, unit(rng) * 2, unit(rng) * 2, unit(rng) * 2}; }
    // Draws again while the length is below 0.1 (squared length 0.01), because normalizing a
    // quaternion near zero would magnify rounding or divide by zero.
    Q random_unit() {
        Q q;
        do {
            q = random_quaternion();
        } while (q.LengthSqr() < 0.01);
        return q.Normalize();
    }
    QIRNO_Matrix random_matrix() {
        QIRNO_Matrix m;
        for (double& v : m.Raw) {
            v = unit(rng) * 3;
        }
        return m;
    }
};

TEST_F(GlmCrossCheck, QuaternionProduct) {
    for (int k = 0; k < 500; ++k) {
        const Q p = random_quaternion();
        const Q q = random_quaternion();
        SCOPED_TRACE(k);
        // The inputs are deliberately not normalized, with lengths up to 4, so a product that
        // silently normalized its operands or result would fail.
        expect_quat(p.Mul(q), to_glm(p) * to_glm(q), 1e-12);
    }
}

TEST_F(GlmCrossCheck, SlerpOfUnitQuaternions) {
    int tested = 0;
    while (tested < 500) {
        const Q p = random_unit();
        const Q q = random_unit();
        // nearly equal rotations take our component-wise path, which glm
        // only takes much closer to 1
        if (std::fabs(p.Dot(q)) > 0.999) {
            continue;
        }
        // Only accepted pairs count, so skipped ones cost extra draws but no coverage, and the
        // trace gives the number of the accepted pair.
        ++tested;
        // Maps the range -1 to 1 onto 0 to 1: a draw of -0.5 gives t = 0.25.
        const double t = (unit(rng) + 1) / 2;
        SCOPED_TRACE(tested);
        expect_quat(p.Slerp(q, t), glm::slerp(to_glm(p), to_glm(q), t), 1e-9);
    }
}

TEST_F(GlmCrossCheck, MatrixProductInTheEnginesPrecision) {
    for (int k = 0; k < 300; ++k) {
        const QIRNO_Matrix a = random_matrix();
        const QIRNO_Matrix b = random_matrix();
        SCOPED_TRACE(k);
        // Each element sums four products of magnitude at most 9, so it can reach 36, where
        // neighbouring floats are about 4e-6 apart; hence a far wider tolerance than for the
        // inverse.
        expect_matrix(a.Mul(b), to_glm(b) * to_glm(a), 1e-5);
    }
}

TEST_F(GlmCrossCheck, MatrixInverse) {
    int tested = 0;
    while (tested < 300) {
        const QIRNO_Matrix m = random_matrix();
        // The inverse divides by the determinant, so nearly singular matrices would magnify
        // rounding differences beyond the tolerance.
        if (std::fabs(m.Determinant()) < 0.1) {
            continue;
        }
        ++tested;
        SCOPED_TRACE(tested);
        expect_matrix(m.Inverse(), glm::inverse(to_glm(m)), 1e-9);
        // A determinant is unchanged by transposition, so the two layouts need no conversion here.
        EXPECT_NEAR(m.Determinant(), glm::determinant(to_glm(m)), 1e-9 * std::max(1.0, std::fabs(m.Determinant())));
    }
}

TEST_F(GlmCrossCheck, DualQuaternionTransformOfAPoint) {
    for (int k = 0; k < 500; ++k) {
        const Q rotation = random_unit();
        const QIRNO_Vec3 translation(unit(rng) * 10, unit(rng) * 10, unit(rng) * 10);
        const QIRNO_Vec3 point(unit(rng) * 5, unit(rng) * 5, unit(rng) * 5);
        const QIRNO_DualQuaternion d = QIRNO_DualQuaternion().FromTranslationRotation(translation, rotation);
        // The argument orders differ: glm takes the rotation first, ours takes the translation
        // first.
        const glm::tdualquat<double> g(to_glm(rotation), glm::dvec3(translation.X, translation.Y, translation.Z));
        SCOPED_TRACE(k);
        // Comparing the dual parts directly shows that both sides encode the translation with the
        // same scale and sign, which agreement on transformed points alone would not separate from
        // two errors that cancel.
        expect_quat(d.Dual, g.dual, 1e-12);
        const QIRNO_Vec3 ours = d.Transform(point);
        const glm::dvec3 theirs = g * glm::dvec3(point.X, point.Y, point.Z);
        EXPECT_NEAR(ours.X, theirs.x, 1e-9);
        EXPECT_NEAR(ours.Y, theirs.y, 1e-9);
        EXPECT_NEAR(ours.Z, theirs.z, 1e-9);

        // composition: our a.Mul(b) applies a first, glm's b * a does too
        const QIRNO_DualQuaternion e = QIRNO_DualQuaternion().FromTranslationRotation(point, random_unit());
        // Built from the two parts of e, not from a rotation and translation, so this half of the
        // check depends on Mul and Transform alone. The earlier point now serves as a translation,
        // and the earlier translation as the point to transform.
        const glm::tdualquat<double> ge(to_glm(e.Real), glm::dquat(e.Dual.W, e.Dual.X, e.Dual.Y, e.Dual.Z));
        const QIRNO_Vec3 composed = d.Mul(e).Transform(translation);
        const glm::dvec3 gComposed = (ge * g) * glm::dvec3(translation.X, translation.Y, translation.Z);
        EXPECT_NEAR(composed.X, gComposed.x, 1e-9);
        EXPECT_NEAR(composed.Y, gComposed.y, 1e-9);
        EXPECT_NEAR(composed.Z, gComposed.z, 1e-9);
    }
}

} // namespace
