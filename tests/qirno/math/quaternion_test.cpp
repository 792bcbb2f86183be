/*
 * Checks the quaternion's algebra, transfers, rotations, interpolation and exponential with fixed
 * tables and seeded random inputs. Table loops set a trace label, so a failure names its row. Two
 * conventions shape the expected values: Rotate turns right-handed about the vector part, while
 * FromAxisAngle and FromEuler store the negated angle, so 90 degrees about Z has Z = -sqrt(0.5).
 * Matrices are flat arrays read row by row and applied to row vectors. An extra draw in a random
 * test changes the inputs that follow it.
 */
#include "qirno/math/quaternion.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/matrix.hpp"
#include "qirno/core/exception.hpp"

#include "quat_expect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using Q = QIRNO_Quaternion;

const double sqrt_half = std::sqrt(0.5);

using qirno_test::expect_quat;
using qirno_test::expect_vec;

bool all_finite(const Q& q) {
    return std::isfinite(q.X) && std::isfinite(q.Y) && std::isfinite(q.Z) && std::isfinite(q.W);
}

Q random_quaternion(std::mt19937& rng, double spread = 2.0) {
    std::uniform_real_distribution<double> d(-spread, spread);
    return {d(rng), d(rng), d(rng), d(rng)};
}

Q random_unit(std::mt19937& rng) {
    Q q;
    // Draws again while the length is below 0.1, so the division below never magnifies a value
    // close to zero.
    do {
        q = random_quaternion(rng, 1.0);
    } while (q.LengthSqr() < 0.01);
    return q.Scale(1.0 / std::sqrt(q.LengthSqr()));
}

TEST(QuaternionValue, ConstructsWithPerComponentDefaults) {
    expect_quat(Q(), 0, 0, 0, 1, 0);
    expect_quat(Q(1), 1, 0, 0, 1, 0);
    expect_quat(Q(0, 2), 0, 2, 0, 1, 0);
    // values are stored as given, never normalised
    expect_quat(Q(0, 0, 0, 2), 0, 0, 0, 2, 0);
}

TEST(QuaternionValue, ArithmeticTable) {
    struct Case {
        const char* label;
        Q result;
        Q expected;
    };
    const Q q(1, 2, 3, 4);
    const Q quarterZ(0, 0, sqrt_half, sqrt_half);
    // The squared length of q is 1 + 4 + 9 + 16 = 30, which q times its conjugate leaves in W. The
    // two Normalize rows near the threshold have squared lengths 0.000016 and 0.000009, so the
    // limit must stay between those values.
    const Case cases[] = {
        {"i * j = k", Q(1, 0, 0, 0).Mul(Q(0, 1, 0, 0)), Q(0, 0, 1, 0)},
        {"j * i = -k", Q(0, 1, 0, 0).Mul(Q(1, 0, 0, 0)), Q(0, 0, -1, 0)},
        {"q * identity", q.Mul(Q()), q},
        {"identity * q", Q().Mul(q), q},
        {"q * conj(q) is the squared length", q.Mul(q.Conjugate()), Q(0, 0, 0, 30)},
        {"two quarter turns make a half turn", quarterZ.Mul(quarterZ), Q(0, 0, 1, 0)},
        {"conjugate", q.Conjugate(), Q(-1, -2, -3, 4)},
        {"add", q.Add(Q(1, 1, 1, 1)), Q(2, 3, 4, 5)},
        {"scale", q.Scale(0.5), Q(0.5, 1, 1.5, 2)},
        {"normalize (0,0,0,2)", Q(0, 0, 0, 2).Normalize(), Q(0, 0, 0, 1)},
        {"normalize (0,0,3,4)", Q(0, 0, 3, 4).Normalize(), Q(0, 0, 0.6, 0.8)},
        {"normalize just above the threshold", Q(0, 0, 0, 0.004).Normalize(), Q(0, 0, 0, 1)},
        {"normalize below the threshold copies", Q(0, 0, 0, 0.003).Normalize(), Q(0, 0, 0, 0.003)},
        {"normalize zero copies", Q(0, 0, 0, 0).Normalize(), Q(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_quat(c.result, c.expected.X, c.expected.Y, c.expected.Z, c.expected.W);
    }
    EXPECT_DOUBLE_EQ(q.Length(), std::sqrt(30.0));
    EXPECT_EQ(q.Dot(q), q.LengthSqr());
    expect_quat(q, 1, 2, 3, 4, 0); // nothing above changed q
}

TEST(QuaternionValue, RotateTurnsAboutTheVectorPartRightHanded) {
    struct Case {
        const char* label;
        Q q;
        QIRNO_Vec3 v;
        QIRNO_Vec3 expected;
        double tolerance;
    };
    // Each quarter turn moves one axis onto the next; the opposite sign convention would give the
    // negative axis. Without a correction for length, W = 2 would enlarge the vector by 2 * 2 = 4.
    // Below the threshold that correction is left out, so W = 0.003 shrinks it by 0.000009.
    const Case cases[] = {
        {"any usable length rotates without scaling", Q(0, 0, 0, 2), {1, 2, 3}, {1, 2, 3}, 1e-12},
        {"quarter turn about Z", Q(0, 0, sqrt_half, sqrt_half), {1, 0, 0}, {0, 1, 0}, 1e-12},
        {"quarter turn about Y", Q(0, sqrt_half, 0, sqrt_half), {0, 0, 1}, {1, 0, 0}, 1e-12},
        {"quarter turn about X", Q(sqrt_half, 0, 0, sqrt_half), {0, 1, 0}, {0, 0, 1}, 1e-12},
        {"below the threshold scales by the squared length",
         Q(0, 0, 0, 0.003),
         {1, 2, 3},
         {0.000009, 0.000018, 0.000027},
         1e-15},
        {"zero quaternion", Q(0, 0, 0, 0), {1, 2, 3}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_vec(c.q.Rotate(c.v), c.expected.X, c.expected.Y, c.expected.Z, c.tolerance);
    }
}

// The inverse divides by the squared length, so it is the true inverse of
// every non-zero quaternion, not only of unit ones.
TEST(QuaternionValue, InverseIsTheMultiplicativeInverse) {
    // The conjugate over the squared length: -3 / 25 = -0.12 and 4 / 25 = 0.16.
    expect_quat(Q(0, 0, 3, 4).Inverse(), 0, 0, -0.12, 0.16);
    expect_quat(Q(0, 0, 0, 2).Inverse(), 0, 0, 0, 0.5);
    std::mt19937 rng(7);
    for (int k = 0; k < 200; ++k) {
        const Q q = random_quaternion(rng);
        SCOPED_TRACE(k);
        expect_quat(q.Mul(q.Inverse()), 0, 0, 0, 1, 1e-12);
        expect_quat(q.Inverse().Mul(q), 0, 0, 0, 1, 1e-12);
    }
    // Zero is not caught: 0 / 0 gives NaN, and callers must rule out a zero quaternion themselves.
    const Q none = Q(0, 0, 0, 0).Inverse();
    EXPECT_TRUE(std::isnan(none.X) && std::isnan(none.W));
}

TEST(QuaternionTransfer, ArraysAreWrittenInPlaceAndGrow) {
    const Q q(1, 2, 3, 4);
    EXPECT_EQ(q.ToArray(), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(q.ToArray(2.0), (std::vector<double>{0, 0, 1, 2, 3, 4}));

    std::vector<double> eight{9, 9, 9, 9, 9, 9, 9, 9};
    std::vector<double>& same = q.ToArray(eight, 4);
    EXPECT_EQ(&same, &eight);
    EXPECT_EQ(eight, (std::vector<double>{9, 9, 9, 9, 1, 2, 3, 4}));

    std::vector<double> two{7, 7};
    q.ToArray(two);
    EXPECT_EQ(two, (std::vector<double>{1, 2, 3, 4}));

    Q r;
    expect_quat(r.FromArray(eight), 9, 9, 9, 9, 0);
    expect_quat(r.FromArray(eight, 4), 1, 2, 3, 4, 0);

    Q dest;
    // Copy returns the source, not the destination, so a chained call goes on with q.
    const Q& returned = q.Copy(dest);
    EXPECT_EQ(&returned, &q);
    expect_quat(dest, 1, 2, 3, 4, 0);
}

TEST(QuaternionTransfer, BadIndicesThrowAndChangeNothing) {
    const std::vector<double> six{1, 2, 3, 4, 5, 6};
    struct Case {
        const char* label;
        double index;
    };
    // Index 3 needs elements 3 to 6, but the last one is 5. The range has to be checked before the
    // first component is stored, or q would be left half overwritten.
    const Case cases[] = {{"run past the end", 3}, {"negative", -1}, {"NaN", std::nan("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Q q(5, 6, 7, 8);
        EXPECT_THROW(q.FromArray(six, c.index), QIRNO_OutOfRangeException);
        expect_quat(q, 5, 6, 7, 8, 0);
    }
    std::vector<double> out;
    EXPECT_THROW(Q().ToArray(out, -1), QIRNO_OutOfRangeException);
    EXPECT_THROW(Q().ToMatrix(out, std::nan("")), QIRNO_OutOfRangeException);
}

TEST(QuaternionTransfer, BufferRoundTripRoundsToTheType) {
    const Q q(0.1, -2.5, 3.25, 1e-3);
    struct Case {
        const char* label;
        int type;
        int bytes;
    };
    for (const Case& c : {Case{"f64", gm::buffer_f64, 8}, Case{"f32", gm::buffer_f32, 4}}) {
        SCOPED_TRACE(c.label);
        const gm::Buffer buffer = gm::buffer_create(64, gm::buffer_fixed, 1);
        q.ToBuffer(buffer, c.type);
        EXPECT_EQ(gm::buffer_tell(buffer), 4 * c.bytes);
        // The write left the position behind the fourth value; without this seek FromBuffer would
        // not read those values back.
        gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
        Q r;
        r.FromBuffer(buffer, c.type);
        EXPECT_EQ(gm::buffer_tell(buffer), 4 * c.bytes);
        if (c.type == gm::buffer_f64) {
            expect_quat(r, q.X, q.Y, q.Z, q.W, 0);
        } else {
            // 0.1 and 0.001 have no exact float form, so the expected values take the same
            // rounding and the comparison can stay exact.
            expect_quat(r, static_cast<float>(q.X), static_cast<float>(q.Y), static_cast<float>(q.Z),
                        static_cast<float>(q.W), 0);
        }
        gm::buffer_delete(buffer);
    }
}

TEST(QuaternionRotation, FromAxisAngleAndEulerTable) {
    struct Case {
        const char* label;
        Q result;
        Q expected;
    };
    // The vector part is the axis times the sine of minus half the angle, and W is the cosine. The
    // axis is used as given, so length 2 doubles the vector part and the result is no longer unit.
    // The Euler zero row starts from (1, 2, 3, 4) to show that old values do not leak through.
    const Case cases[] = {
        {"90 about Z (negated angle)", Q().FromAxisAngle(QIRNO_Vec3(0, 0, 1), 90), Q(0, 0, -sqrt_half, sqrt_half)},
        {"zero angle", Q().FromAxisAngle(QIRNO_Vec3(3, 4, 5), 0), Q(0, 0, 0, 1)},
        {"axis not normalised", Q().FromAxisAngle(QIRNO_Vec3(0, 0, 2), 90), Q(0, 0, -2 * sqrt_half, sqrt_half)},
        {"Euler zero", Q(1, 2, 3, 4).FromEuler(0, 0, 0), Q()},
        {"Euler Z", Q().FromEuler(0, 0, 90), Q().FromAxisAngle(QIRNO_Vec3(0, 0, 1), 90)},
        {"Euler X", Q().FromEuler(90, 0, 0), Q().FromAxisAngle(QIRNO_Vec3(1, 0, 0), 90)},
        {"Euler Y", Q().FromEuler(0, 90, 0), Q().FromAxisAngle(QIRNO_Vec3(0, 1, 0), 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_quat(c.result, c.expected.X, c.expected.Y, c.expected.Z, c.expected.W);
    }
}

// The quaternion and the engine's matrix builder must describe the same
// rotation, or models drawn by matrix and skinned by quaternion disagree.
TEST(QuaternionRotation, FromEulerMatchesTheEngineRotationAndRotate) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> angle(-360, 360);
    std::uniform_real_distribution<double> coord(-10, 10);
    for (int k = 0; k < 200; ++k) {
        const double x = angle(rng), y = angle(rng), z = angle(rng);
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z));
        const Q q = Q().FromEuler(x, y, z);
        const std::vector<double> m = q.ToMatrix();
        const std::vector<double> engine = gm::matrix_build(0, 0, 0, x, y, z, 1, 1, 1);
        for (int e = 0; e < 16; ++e) {
            EXPECT_NEAR(m[e], engine[e], 1e-6) << "element " << e;
        }
        // Rotate equals the row vector times the matrix
        const QIRNO_Vec3 v(coord(rng), coord(rng), coord(rng));
        const QIRNO_Vec3 r = q.Rotate(v);
        // Component i of the product takes elements i, i + 4 and i + 8. Elements 12 to 14 would
        // add a translation, which is zero here.
        expect_vec(r, v.X * m[0] + v.Y * m[4] + v.Z * m[8], v.X * m[1] + v.Y * m[5] + v.Z * m[9],
                   v.X * m[2] + v.Y * m[6] + v.Z * m[10], 1e-11);
    }
}

TEST(QuaternionRotation, ToMatrixWritesOnlyTheRotationBlock) {
    const std::vector<double> m = Q().FromAxisAngle(QIRNO_Vec3(0, 0, 1), 90).ToMatrix();
    // The first row is where X goes: (0, -1, 0), because the stored angle is negated.
    const double expected[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int e = 0; e < 16; ++e) {
        EXPECT_NEAR(m[e], expected[e], 1e-15) << "element " << e;
    }

    std::vector<double> big(32, 7.0);
    std::vector<double>& same = Q(1, 0, 0, 0).ToMatrix(big, 16);
    EXPECT_EQ(&same, &big);
    for (int e = 0; e < 32; ++e) {
        const int local = e - 16;
        // Only local elements 0 to 10 without 3 and 7 are written, nine in all: 16 to 18, 20 to 22
        // and 24 to 26. The fourth column and row stay as they were, so a reused array must
        // already hold suitable values there.
        const bool block = local >= 0 && local <= 10 && local % 4 != 3;
        if (!block) {
            EXPECT_EQ(big[e], 7.0) << "element " << e;
        }
    }
    // used as stored: (1, 0, 0, 0) gives the diagonal 1, -1, -1
    EXPECT_EQ(big[16], 1.0);
    EXPECT_EQ(big[21], -1.0);
    EXPECT_EQ(big[26], -1.0);
    const std::vector<double> two = Q(0, 0, 0, 2).ToMatrix();
    EXPECT_EQ(two, gm::matrix_build_identity());
    // a short array grows with zeros to the end of the block
    std::vector<double> small{5};
    Q().ToMatrix(small, 2);
    // At offset 2 the diagonal falls on elements 2, 7 and 12. The array ends there with 2 + 11 =
    // 13 elements, so it has no fourth row.
    EXPECT_EQ(small, (std::vector<double>{5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

// FromAxisAngle(GetAxis(), GetAngle()) is the rotation itself: the axis read
// back accounts for the negated angle of the stored form.
TEST(QuaternionRotation, AxisAndAngleReadBackTheSameRotation) {
    const Q quarter = Q().FromAxisAngle(QIRNO_Vec3(0, 0, 1), 90);
    EXPECT_NEAR(quarter.GetAngle(), 90, 1e-12);
    expect_vec(quarter.GetAxis(), 0, 0, 1);
    EXPECT_EQ(Q().GetAngle(), 0);
    // The identity has no axis and reads back as zero; with angle 0 the rebuilt quaternion is
    // still exact.
    expect_vec(Q().GetAxis(), 0, 0, 0, 0);
    expect_quat(Q().FromAxisAngle(Q().GetAxis(), Q().GetAngle()), 0, 0, 0, 1, 0);

    std::mt19937 rng(5);
    for (int k = 0; k < 200; ++k) {
        const Q q = random_unit(rng);
        SCOPED_TRACE(k);
        const Q back = Q().FromAxisAngle(q.GetAxis(), q.GetAngle());
        // the same rotation: equal up to sign
        const double sign = back.Dot(q) < 0 ? -1.0 : 1.0;
        expect_quat(back.Scale(sign), q.X, q.Y, q.Z, q.W, 1e-9);
    }
}

TEST(QuaternionRotation, FromLookRotationTable) {
    struct Case {
        const char* label;
        QIRNO_Vec3 forward;
        QIRNO_Vec3 up;
        Q expected;
    };
    // In the first row right = up x forward = (0, 1, 0), so the matrix rows are Y, Z, X with trace
    // 0, and W = sqrt(1 + 0) / 2 = 0.5. In the second, removing the part of up along forward turns
    // (1, 0, 1) into (0, 0, 1). A pair that spans no plane gives the identity.
    const Case cases[] = {
        {"X forward, Z up", {1, 0, 0}, {0, 0, 1}, Q(0.5, 0.5, 0.5, 0.5)},
        {"up made perpendicular first", {1, 0, 0}, {1, 0, 1}, Q(0.5, 0.5, 0.5, 0.5)},
        {"up parallel to forward", {1, 0, 0}, {2, 0, 0}, Q()},
        {"zero up", {1, 0, 0}, {0, 0, 0}, Q()},
        {"zero forward", {0, 0, 0}, {0, 0, 1}, Q()},
        {"unchanged rotation", {0, 0, 1}, {0, 1, 0}, Q()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QIRNO_Vec3 forward = c.forward;
        const QIRNO_Vec3 up = c.up;
        // Starting from 9s shows that the identity fallback writes all four components too. The
        // inputs are compared afterwards because they must not be orthonormalised in place.
        expect_quat(Q(9, 9, 9, 9).FromLookRotation(forward, up), c.expected.X, c.expected.Y, c.expected.Z,
                    c.expected.W);
        expect_vec(forward, c.forward.X, c.forward.Y, c.forward.Z, 0);
        expect_vec(up, c.up.X, c.up.Y, c.up.Z, 0);
    }
}

// Half turns have a zero trace: the plain trace formula divides by zero there.
// Every look rotation must be finite and have the rows right, up, forward.
TEST(QuaternionRotation, FromLookRotationIsFiniteForHalfTurns) {
    struct Case {
        const char* label;
        QIRNO_Vec3 forward;
        QIRNO_Vec3 up;
    };
    // The three half turns have the diagonals (-1, 1, -1), (1, -1, -1) and (-1, -1, 1). Each sums
    // to -1, so 1 + trace is 0 and W is 0 as well. The largest diagonal entry sits in a different
    // place each time, so X, Y and Z each become the main component once.
    std::vector<Case> cases = {
        {"half turn about Y", {0, 0, -1}, {0, 1, 0}},
        {"half turn about X", {0, 0, -1}, {0, -1, 0}},
        {"half turn about Z", {0, 0, 1}, {0, -1, 0}},
        {"near a half turn", {1e-9, 0, -1}, {0, 1, 0}},
    };
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int k = 0; k < 300; ++k) {
        cases.push_back({"random", {d(rng), d(rng), d(rng)}, {d(rng), d(rng), d(rng)}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Q q = Q().FromLookRotation(c.forward, c.up);
        ASSERT_TRUE(all_finite(q));
        QIRNO_Vec3 f = c.forward;
        QIRNO_Vec3 u = c.up;
        ASSERT_TRUE(f.Orthonormalize(u));
        // The order matters: Y x Z = X, so up = Y and forward = Z give right = +X, while f x u
        // would negate it.
        const QIRNO_Vec3 r = u.Cross(f);
        const std::vector<double> m = q.ToMatrix();
        expect_vec({m[0], m[1], m[2]}, r.X, r.Y, r.Z, 1e-9);
        expect_vec({m[4], m[5], m[6]}, u.X, u.Y, u.Z, 1e-9);
        expect_vec({m[8], m[9], m[10]}, f.X, f.Y, f.Z, 1e-9);
    }
}

TEST(QuaternionInterpolation, SlerpAndLerpTable) {
    const Q identity;
    const Q quarter = Q().FromAxisAngle(QIRNO_Vec3(0, 0, 1), 90);
    const Q eighth = Q().FromAxisAngle(QIRNO_Vec3(0, 0, 1), 45);
    struct Case {
        const char* label;
        Q result;
        Q expected;
        double tolerance;
    };
    const Q q(1, 2, 3, 4);
    const Q qUnit = q.Normalize();
    // Slerp makes both ends unit and negates q when the dot product is negative, so (0, 0, 0, -3)
    // ends at the identity. A turn of 2 degrees has the dot product cos(1 degree) = 0.99985, close
    // enough to blend component by component: Z = -0.0174524 / 2 = -0.0087262, and the result is
    // not made unit again. Lerp neither normalises nor flips, so q and -q meet at zero.
    const Case cases[] = {
        {"halfway to a quarter turn", identity.Slerp(quarter, 0.5), eighth, 1e-12},
        {"t = 0 is this, made unit", q.Slerp(quarter, 0), qUnit, 1e-12},
        {"t = 1 is q, made unit", quarter.Slerp(Q(0, 0, 0, 2), 1), identity, 1e-12},
        {"t = 1 across the sign flips q", identity.Slerp(Q(0, 0, 0, -3), 1), identity, 1e-12},
        {"unit length first", Q(0, 0, 0, 2).Slerp(Q(0, 0, 0, 3), 0.5), identity, 1e-12},
        {"q and -q: the start for every t", qUnit.Slerp(qUnit.Scale(-1), 0.7), qUnit, 1e-12},
        {"component-wise path for nearly equal rotations",
         identity.Slerp(Q().FromAxisAngle(QIRNO_Vec3(0, 0, 1), 2), 0.5), Q(0, 0, -0.0087262032, 0.9999238476), 1e-9},
        {"extrapolates past t = 1", identity.Slerp(quarter, 2), Q(0, 0, -1, 0), 1e-12},
        {"lerp halfway", identity.Lerp(Q(0, 0, -1, 0), 0.5), Q(0, 0, -0.5, 0.5), 0},
        {"lerp to the negation", q.Lerp(q.Scale(-1), 0.5), Q(0, 0, 0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_quat(c.result, c.expected.X, c.expected.Y, c.expected.Z, c.expected.W, c.tolerance);
    }
}

// The spherical blend written out step by step in long double: the result
// must agree with it to a few units in the last place of a double.
Q reference_slerp(const Q& a, const Q& b, double t) {
    using L = long double;
    // The casts come before the multiplication, or each product would already be rounded to
    // double. Both inputs must be non-zero, since the next lines divide by these lengths.
    const L la = std::sqrt(L(a.X) * a.X + L(a.Y) * a.Y + L(a.Z) * a.Z + L(a.W) * a.W);
    const L lb = std::sqrt(L(b.X) * b.X + L(b.Y) * b.Y + L(b.Z) * b.Z + L(b.W) * b.W);
    const L p[4] = {a.X / la, a.Y / la, a.Z / la, a.W / la};
    L r[4] = {b.X / lb, b.Y / lb, b.Z / lb, b.W / lb};
    L d = p[0] * r[0] + p[1] * r[1] + p[2] * r[2] + p[3] * r[3];
    if (d < 0) {
        d = -d;
        for (L& v : r) v = -v;
    }
    // Linear weights are kept for nearly equal ends, where sin(theta0) comes close to 0. The limit
    // below has to match the one in Slerp, or a pair between the two limits would be blended in
    // two ways and miss the tolerance. For d = 0.5 and t = 0.5, theta0 is 60 degrees and both
    // weights are 0.5 / 0.8660 = 0.5774.
    L s1 = 1 - L(t), s2 = t;
    if (d <= 0.9995L) {
        const L theta0 = std::acos(d);
        s1 = std::sin((1 - L(t)) * theta0) / std::sin(theta0);
        s2 = std::sin(L(t) * theta0) / std::sin(theta0);
    }
    return Q(double(p[0] * s1 + r[0] * s2), double(p[1] * s1 + r[1] * s2), double(p[2] * s1 + r[2] * s2),
             double(p[3] * s1 + r[3] * s2));
}

TEST(QuaternionInterpolation, SlerpOfRandomPairsAgreesWithTheFormula) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> component(-2, 2), factor(-0.25, 1.25);
    for (int k = 0; k < 500; ++k) {
        SCOPED_TRACE(k);
        const Q a(component(rng), component(rng), component(rng), component(rng));
        const Q b(component(rng), component(rng), component(rng), component(rng));
        const double t = factor(rng);
        const Q expected = reference_slerp(a, b, t);
        expect_quat(a.Slerp(b, t), expected.X, expected.Y, expected.Z, expected.W, 1e-14);
    }
}

// A zero-length end has no direction to normalise; the blend must stay finite.
TEST(QuaternionInterpolation, SlerpWithAZeroEndIsTheLerp) {
    const Q zero(0, 0, 0, 0);
    const Q q(1, 2, 3, 4);
    // At t = 0.25 the blend from zero gives (0.25, 0.5, 0.75, 1) and the one towards zero (0.75,
    // 1.5, 2.25, 3). The non-zero end keeps its length here instead of being made unit.
    for (double t : {0.0, 0.25, 1.0}) {
        SCOPED_TRACE(t);
        const Q a = zero.Slerp(q, t);
        const Q b = q.Slerp(zero, t);
        ASSERT_TRUE(all_finite(a) && all_finite(b));
        const Q la = zero.Lerp(q, t);
        const Q lb = q.Lerp(zero, t);
        expect_quat(a, la.X, la.Y, la.Z, la.W, 0);
        expect_quat(b, lb.X, lb.Y, lb.Z, lb.W, 0);
    }
}

TEST(QuaternionExpLog, SincExpLogTable) {
    const Q q;
    struct SincCase {
        double x;
        double expected;
    };
    // At 0.000009 the true quotient sin(x) / x is about 1.35e-11 below 1, far more than the
    // tolerance, so this row requires the shortcut to 1. A negative x takes the same shortcut: -1
    // gives 1, not 0.84.
    for (const SincCase& c : {SincCase{0, 1}, SincCase{0.000009, 1}, SincCase{-1, 1}, SincCase{1, 0.8414709848078965},
                              SincCase{std::numbers::pi / 2, 2 / std::numbers::pi}}) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(q.Sinc(c.x), c.expected, 1e-15);
    }

    const double s = sqrt_half;
    struct Case {
        const char* label;
        Q result;
        Q expected;
        double tolerance;
    };
    // Exp puts the sine of the vector part's length along the axis and the cosine in W, and Log
    // reverses this. For (0, 0, 3, 4) the length is 5, so Z is acos(4 / 5) = 0.6435 and W is ln 5
    // = 1.6094.
    const Case cases[] = {
        {"exp of zero", Q(0, 0, 0, 0).Exp(), Q(0, 0, 0, 1), 0},
        {"exp of a pure quaternion", Q(0, 0, std::numbers::pi / 4, 0).Exp(), Q(0, 0, s, s), 1e-15},
        {"log of the identity", Q().Log(), Q(0, 0, 0, 0), 0},
        {"log of a quarter turn", Q(0, 0, s, s).Log(), Q(0, 0, std::numbers::pi / 4, 0), 1e-15},
        {"exp of log of a quarter turn", Q(0, 0, s, s).Log().Exp(), Q(0, 0, s, s), 1e-15},
        {"log of (0,0,3,4)", Q(0, 0, 3, 4).Log(), Q(0, 0, std::acos(0.8), std::log(5.0)), 1e-15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_quat(c.result, c.expected.X, c.expected.Y, c.expected.Z, c.expected.W, c.tolerance);
    }
}

// The logarithm is the natural one and the exponential the exact one, so Exp
// undoes Log for quaternions of any length, not only for unit ones.
TEST(QuaternionExpLog, ExpAndLogAreExactInverses) {
    expect_quat(Q(0, 0, 0, 2).Log(), 0, 0, 0, std::log(2.0), 1e-15);
    expect_quat(Q(0, 0, 0, 1).Exp(), 0, 0, 0, std::numbers::e, 1e-15);
    expect_quat(Q(0, 0, 3, 4).Log().Exp(), 0, 0, 3, 4, 1e-12);
    std::mt19937 rng(9);
    for (int k = 0; k < 200; ++k) {
        const Q q = random_quaternion(rng, 3.0);
        SCOPED_TRACE(k);
        // Only Log followed by Exp is checked: in the other order a vector part longer than pi
        // would come back as a different one.
        const Q back = q.Log().Exp();
        expect_quat(back, q.X, q.Y, q.Z, q.W, 1e-9 * std::max(1.0, q.Length()));
    }
}

// Where the logarithm has no unique value it still gives a finite one.
TEST(QuaternionExpLog, LogOfDegenerateQuaternionsIsFinite) {
    // The natural logarithm of length 0 would be minus infinity; the expected W is exactly 0
    // instead.
    expect_quat(Q(0, 0, 0, 0).Log(), 0, 0, 0, 0, 0);
    const Q fullTurn = Q(0, 0, 0, -1).Log();
    ASSERT_TRUE(all_finite(fullTurn));
    // W = -1 means an angle of pi but gives no axis, so only the length of the vector part is
    // checked and its direction is left open.
    EXPECT_NEAR(std::sqrt(fullTurn.X * fullTurn.X + fullTurn.Y * fullTurn.Y + fullTurn.Z * fullTurn.Z),
                std::numbers::pi, 1e-15);
    expect_quat(fullTurn.Exp(), 0, 0, 0, -1, 1e-15);
    // near a full turn the engine's sine snaps to zero; the axis then comes
    // from the vector part, and Exp gives the rotation back to that snapping
    const Q nearly(1e-7, 0, 0, -1);
    const Q log = nearly.Log();
    ASSERT_TRUE(all_finite(log));
    // The angle is pi - 1e-7, and a positive X shows that the axis kept the sign of the vector
    // part.
    EXPECT_GT(log.X, 3.14);
    expect_quat(log.Exp(), nearly.X, nearly.Y, nearly.Z, nearly.W, 1e-5);
}

} // namespace
