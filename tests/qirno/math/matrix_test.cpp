/*
 * Checks a 4x4 matrix class from element access and array or buffer transfers to products,
 * inverses, normal matrices and Euler angles. Matrices are sixteen doubles stored row by row, with
 * the translation in elements 12 to 14, and expected values are written in that layout. Tables
 * with simple numbers are mostly compared exactly, while random inputs from fixed seeds are
 * compared within tolerances against a plain double product or a long double cofactor inverse. The
 * engine's current world, view and projection matrices are state shared by the whole process, so
 * the fixture resets them around each test.
 */
#include "qirno/math/matrix.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/error.hpp"
#include "engine/core/matrix.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/math/normal_matrix.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec4.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using M = QIRNO_Matrix;
using Raw = std::array<double, 16>;

constexpr Raw identity_raw{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The offset sits in the last row because points are row vectors multiplied from the left: (px,
// py, pz, 1) picks up x, y and z through its final 1.
Raw translation(double x, double y, double z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }
Raw scaling(double x, double y, double z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }

// Accepts arrays and vectors alike. The size assertion ends only this helper, not the calling
// test, and keeps the loop from reading past the shorter container.
template <class A, class B>
void expect_near(const A& actual, const B& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t e = 0; e < actual.size(); ++e) {
        EXPECT_NEAR(actual[e], expected[e], tolerance) << "element " << e;
    }
}

// The plain double product a x b of two engine-layout matrices.
Raw product(const Raw& a, const Raw& b) {
    // With row vectors, a acts before b. For translation(1, 0, 0) times scaling(2, 2, 2), element
    // 12 is row 3, column 0: 1 * 2 plus three zero terms, so the offset is scaled to 2.
    Raw r{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double s = 0;
            for (int k = 0; k < 4; ++k) {
                s += a[row * 4 + k] * b[k * 4 + column];
            }
            r[row * 4 + column] = s;
        }
    }
    return r;
}

// Advances the caller's generator, so successive calls give different matrices and the order of
// calls decides which test sees which values.
Raw random_raw(std::mt19937& rng) {
    std::uniform_real_distribution<double> d(-3, 3);
    Raw r;
    for (double& v : r) {
        v = d(rng);
    }
    return r;
}

// Each test starts and ends with the engine's matrices at the identity.
class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override { gm::detail::reset_current_matrices(); }
    void TearDown() override { gm::detail::reset_current_matrices(); }
};

TEST_F(MatrixTest, ConstructionAndElementTransfers) {
    EXPECT_EQ(M().Raw, identity_raw);
    const std::vector<double> sixteen{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<double> source = sixteen;
    // The source is changed after construction to show that the matrix does not alias it.
    M adopted(source);
    source[0] = 99;
    EXPECT_EQ(adopted.Raw[0], 1) << "a matrix holds its own elements";
    EXPECT_THROW(M(std::vector<double>(15, 0.0)), QIRNO_OutOfRangeException);

    M m;
    // The calls chain on the same matrix, and a fractional index is truncated: 2.7 writes element
    // 2.
    m.Set(13, 5).Set(2.7, 8);
    Raw expected = identity_raw;
    expected[13] = 5;
    expected[2] = 8;
    EXPECT_EQ(m.Raw, expected);
    // NaN needs its own case because every ordered comparison with it is false, so a test such as
    // index < 0 or index >= 16 would let it through. A rejected call must also leave the elements
    // as they were.
    for (double bad : {-1.0, 16.0, std::nan("")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(m.Set(bad, 1), QIRNO_OutOfRangeException);
        EXPECT_EQ(m.Raw, expected);
    }

    M clone = m.Clone();
    clone.Set(0, 42);
    EXPECT_EQ(m.Raw, expected);
    M dest;
    // Copy writes into its argument but returns the source, so a chained call continues on m and
    // not on dest.
    EXPECT_EQ(&m.Copy(dest), &m);
    EXPECT_EQ(dest.Raw, expected);
}

TEST_F(MatrixTest, ArraysFromAndTo) {
    std::vector<double> thirtyTwo(32);
    for (int e = 0; e < 32; ++e) {
        thirtyTwo[e] = e;
    }
    M m;
    // The second argument is the position of the first element to read, here the upper half of the
    // array.
    m.FromArray(thirtyTwo, 16);
    EXPECT_EQ(m.Raw[0], 16);
    EXPECT_EQ(m.Raw[15], 31);
    // elements without a source keep their values
    M partial;
    partial.FromArray({7, 7, 7, 7, 7}, 0);
    EXPECT_EQ(partial.Raw, (Raw{7, 7, 7, 7, 7, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_THROW(partial.FromArray(thirtyTwo, -1), QIRNO_OutOfRangeException);

    EXPECT_EQ(M().ToArray(), std::vector<double>(identity_raw.begin(), identity_raw.end()));
    // Elements before the offset are filled with zeros, so the size is 4 + 16 = 20 and the
    // identity's first 1 lands at index 4.
    const std::vector<double> shifted = M().ToArray(4);
    ASSERT_EQ(shifted.size(), 20u);
    EXPECT_EQ(shifted[0] + shifted[1] + shifted[2] + shifted[3], 0);
    EXPECT_EQ(shifted[4], 1);
    std::vector<double> shortArray{3, 3};
    // The array grows from 2 to 20 elements: the two 3s stay, indices 2 and 3 become 0, and the
    // matrix follows. The returned reference is to the caller's array, so it outlives the
    // temporary matrix.
    std::vector<double>& same = M().ToArray(shortArray, 4);
    EXPECT_EQ(&same, &shortArray);
    EXPECT_EQ(shortArray.size(), 20u);
    EXPECT_EQ(shortArray[0], 3);
    EXPECT_EQ(shortArray[2], 0);
}

TEST_F(MatrixTest, RowsColumnsAndBuffers) {
    const QIRNO_Vec4 a(1, 2, 3, 4), b(5, 6, 7, 8), c(9, 10, 11, 12), d(13, 14, 15, 16);
    // FromColumns spreads each vector with a stride of four, so a lands in elements 0, 4, 8 and
    // 12; FromRows keeps each vector contiguous.
    EXPECT_EQ(M().FromColumns(a, b, c, d).Raw, (Raw{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
    EXPECT_EQ(M().FromRows(a, b, c, d).Raw, (Raw{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));

    const M m = M().RotateEuler(10, 20, 30).Translate(0.1, 0.2, 0.3);
    struct Case {
        const char* label;
        int type;
        int bytes;
    };
    for (const Case& k : {Case{"f64", gm::buffer_f64, 8}, Case{"f32", gm::buffer_f32, 4}}) {
        SCOPED_TRACE(k.label);
        const gm::Buffer buffer = gm::buffer_create(0, gm::buffer_grow, 1);
        m.ToBuffer(buffer, k.type);
        EXPECT_EQ(gm::buffer_tell(buffer), 16 * k.bytes);
        // Writing leaves the position at the end, 128 bytes for f64 or 64 for f32, so reading back
        // must first return to the start.
        gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
        M back;
        back.FromBuffer(buffer, k.type);
        EXPECT_EQ(gm::buffer_tell(buffer), 16 * k.bytes);
        for (int e = 0; e < 16; ++e) {
            // The f32 case goes through float, so the expected value is rounded the same way
            // before an exact comparison.
            const double want = k.type == gm::buffer_f64 ? m.Raw[e] : static_cast<float>(m.Raw[e]);
            EXPECT_EQ(back.Raw[e], want) << "element " << e;
        }
        // a short buffer is an engine error and leaves the matrix as it was
        gm::buffer_seek(buffer, gm::buffer_seek_start, 8);
        // From byte 8, only 15 of the 16 f64 values remain, or 14 of the f32 ones. The read
        // therefore fails part way, and no element already read may show up in the matrix.
        M untouched;
        EXPECT_THROW(untouched.FromBuffer(buffer, k.type), gm::Error);
        EXPECT_EQ(untouched.Raw, identity_raw);
        gm::buffer_delete(buffer);
    }
}

TEST_F(MatrixTest, ArithmeticTable) {
    const M t(translation(1, 0, 0));
    const M s(scaling(2, 2, 2));
    // The offset of 1 is doubled when the scale comes second; in the other order it is added after
    // scaling and stays 1.
    EXPECT_EQ(t.Mul(s).Raw[12], 2) << "translate, then scale";
    EXPECT_EQ(s.Mul(t).Raw[12], 1) << "scale, then translate";

    std::mt19937 rng(3);
    const M m1(random_raw(rng)), m2(random_raw(rng)), m3(random_raw(rng)), m0(random_raw(rng));
    // Exact equality holds only if the arguments are multiplied from left to right, since another
    // grouping would round differently.
    EXPECT_EQ(m0.Mul(m1, m2, m3).Raw, m0.Mul(m1).Mul(m2).Mul(m3).Raw);
    // the engine's single precision, against the double product
    expect_near(m0.Mul(m1).Raw, product(m0.Raw, m1.Raw), 1e-5);

    const M t123(translation(1, 2, 3));
    struct Case {
        const char* label;
        Raw result;
        Raw expected;
    };
    // Multiplying by the identity's zeros clears the other twelve elements. Some may come out as
    // -0, which still compares equal to 0.
    Raw diagonalOf = Raw{};
    diagonalOf[0] = m1.Raw[0], diagonalOf[5] = m1.Raw[5], diagonalOf[10] = m1.Raw[10], diagonalOf[15] = m1.Raw[15];
    const Case cases[] = {
        {"sub with itself", m1.SubComponentwise(m1).Raw, Raw{}},
        {"add identities", M().AddComponentwise(M()).Raw, Raw{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2}},
        {"mul by the identity keeps the diagonal", M().MulComponentwise(m1).Raw, diagonalOf},
        {"scale by 0", m1.ScaleComponentwise(0).Raw, Raw{}},
        {"scale by 2 scales every element", t123.ScaleComponentwise(2).Raw,
         Raw{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 2}},
        {"add in double precision",
         M(std::vector<double>(16, 0.1)).AddComponentwise(M(std::vector<double>(16, 0.1))).Raw,
         [] {
             // The sum is taken in double, so a result that had passed through float, about
             // 0.200000003, would fail the exact comparison.
             Raw r;
             r.fill(0.1 + 0.1);
             return r;
         }()},
        {"transpose", t123.Transpose().Raw, Raw{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}},
        {"transpose twice", m1.Transpose().Transpose().Raw, m1.Raw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST_F(MatrixTest, TransformUsesTheVectorsOwnRule) {
    const M t(translation(10, 20, 30));
    // A three-component vector is treated as a point with an implied W of 1, so the offset
    // applies: 1 + 10 = 11.
    const QIRNO_Vec3 v3 = t.Transform(QIRNO_Vec3(1, 2, 3));
    EXPECT_EQ(v3.X, 11);
    EXPECT_EQ(v3.Y, 22);
    EXPECT_EQ(v3.Z, 33);
    // W is 0, so the offset row is multiplied by 0 and the direction comes through unchanged.
    const QIRNO_Vec4 v4 = t.Transform(QIRNO_Vec4(1, 2, 3, 0));
    EXPECT_EQ(v4.X, 1);
    EXPECT_EQ(v4.W, 0);
    // A two-component vector is also moved as a point; the Z offset of 30 has no place in the
    // result.
    const QIRNO_Vec2 v2 = t.Transform(QIRNO_Vec2(1, 2));
    EXPECT_EQ(v2.X, 11);
    EXPECT_EQ(v2.Y, 22);
}

TEST_F(MatrixTest, BuildersApplyInReadingOrder) {
    const Raw t123 = translation(1, 2, 3);
    EXPECT_EQ(M().Translate(1, 2, 3).Raw, t123);
    EXPECT_EQ(M().Translate(QIRNO_Vec3(1, 2, 3)).Raw, t123);
    EXPECT_EQ(M().Scale(2, 2, 2).Translate(1, 0, 0).Raw[12], 1);
    EXPECT_EQ(M().Translate(1, 0, 0).Scale(2, 2, 2).Raw[12], 2);
    EXPECT_EQ(M().TranslateY(5).Raw, translation(0, 5, 0));
    EXPECT_EQ(M().ScaleZ(3).Raw, scaling(1, 1, 3));
    // A zero scale is accepted and gives a singular matrix, not an error.
    EXPECT_EQ(M().Scale(0, 0, 0).Determinant(), 0);

    struct Case {
        const char* label;
        M result;
        // Indices into Raw of the elements that a quarter turn makes -1 and 1. For Z, the vector
        // (1, 0, 0) selects row 0, whose element 1 is -1, giving (0, -1, 0).
        int minusOne;
        int plusOne;
    };
    const Case cases[] = {
        {"Z: (1, 0, 0) turns to (0, -1, 0)", M().RotateZ(90), 1, 4},
        {"X", M().RotateX(90), 6, 9},
        {"Y", M().RotateY(90), 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(c.result.Raw[c.minusOne], -1, 1e-7);
        EXPECT_NEAR(c.result.Raw[c.plusOne], 1, 1e-7);
    }

    const M base = M().Translate(1, 2, 3);
    // Unlike Set, the builders return a new matrix, and this copy proves that base is left alone.
    const M before = base;
    const M euler = base.RotateEuler(30, 40, 50);
    EXPECT_EQ(base.Raw, before.Raw);
    // Fixes the Euler order as Y, then X, then Z, each applied after what base already holds.
    // Another order gives a different matrix for these angles.
    expect_near(euler.Raw, base.RotateY(40).RotateX(30).RotateZ(50).Raw, 1e-6);
    // A default quaternion is the identity rotation; a tolerance of 0 turns this into an exact
    // comparison.
    expect_near(base.RotateQuat(QIRNO_Quaternion()).Raw, base.Raw, 0);
    // the quaternion and the matrix builders agree on the rotation
    expect_near(M().RotateQuat(QIRNO_Quaternion().FromEuler(30, 40, 50)).Raw, M().RotateEuler(30, 40, 50).Raw, 1e-6);
}

TEST_F(MatrixTest, EngineMatricesRoundTripInSinglePrecision) {
    // The elements, such as 0.5 * 2 = 1 and 100 * 2 = 200, are exactly representable as floats, so
    // the round trip must lose nothing.
    const M exact = M().Translate(0.5, 100, 0).Scale(2, 2, 2);
    exact.ApplyWorld();
    EXPECT_EQ(M().FromWorld().Raw, exact.Raw);

    M fine;
    // 0.1 has no exact binary form, so the engine hands back the nearest float widened to double,
    // not the double that was set.
    fine.Set(12, 0.1);
    EXPECT_EQ(&fine.ApplyView(), &fine);
    fine.Set(12, 7);
    const M view = M().FromView();
    EXPECT_EQ(view.Raw[12], static_cast<double>(0.1f)) << "later changes do not reach the engine";

    const M projection(gm::matrix_build_projection_perspective_fov(60, 1.5, 1, 100));
    projection.ApplyProjection();
    // Resetting puts world and view back to the identity, since the view was changed above; the
    // combined matrix must then equal the projection exactly.
    gm::detail::reset_current_matrices();
    projection.ApplyProjection();
    expect_near(M().FromWorldViewProjection().Raw, M().FromProjection().Raw, 0);
    // Clears the projection as well, which the world and view check below relies on: its element
    // 12 is then simply 1 * 2.
    M().ApplyProjection();
    EXPECT_EQ(M().FromWorldViewProjection().Raw, identity_raw);

    M().Translate(1, 0, 0).ApplyWorld();
    M().Scale(2, 2, 2).ApplyView();
    EXPECT_EQ(M().FromWorldViewProjection().Raw[12], 2) << "world first, then view";

    const M look = M().FromLookAt(QIRNO_Vec3(0, 0, 0), QIRNO_Vec3(1, 0, 0), QIRNO_Vec3(0, 0, 1));
    EXPECT_EQ(look.Raw, M(gm::matrix_build_lookat(0, 0, 0, 1, 0, 0, 0, 0, 1)).Raw);
}

TEST_F(MatrixTest, DeterminantAndInverseTable) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        Raw m;
        double determinant;
        Raw inverse;
    };
    const Case cases[] = {
        {"identity", identity_raw, 1, identity_raw},
        {"translation", translation(1, 2, 3), 1, translation(-1, -2, -3)},
        {"diagonal", scaling(2, 4, 8), 64, scaling(0.5, 0.25, 0.125)},
        {"rows 0 and 1 exchanged", Raw{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, -1,
         Raw{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const M m(c.m);
        EXPECT_EQ(m.Determinant(), c.determinant);
        // Exact comparison is possible because the table holds only small integers and powers of
        // two, whose reciprocals are exact.
        EXPECT_EQ(m.Inverse().Raw, c.inverse);
        EXPECT_EQ(m.Raw, c.m);
    }

    // Picks the exchanged rows by position, so a row inserted before it in the table would change
    // what is tested. Array comparison treats 0 and -0 as equal, so the signs need this separate
    // look.
    const Raw swapped = M(cases[3].m).Inverse().Raw;
    EXPECT_TRUE(std::signbit(swapped[2]) && std::signbit(swapped[12])) << "zeros come out as -0";

    // singular matrices are not detected: callers test the determinant
    const M zero(Raw{});
    EXPECT_EQ(zero.Determinant(), 0);
    // The sign of a zero determinant matters to whoever divides by it: 2 / 0 is plus infinity, but
    // 2 / -0 is minus infinity.
    EXPECT_FALSE(std::signbit(zero.Determinant()));
    for (const double v : zero.Inverse().Raw) {
        EXPECT_TRUE(std::isnan(v));
    }
    // The determinant is 0, and the only nonzero cofactor belongs to element 5: 2 * 1 * 1 = 2.
    // Dividing 2 by 0 gives infinity, while the other elements are 0 divided by 0, which is NaN.
    const Raw flat = M(scaling(2, 0, 1)).Inverse().Raw;
    for (int e = 0; e < 16; ++e) {
        if (e == 5) {
            EXPECT_EQ(flat[e], inf);
        } else {
            EXPECT_TRUE(std::isnan(flat[e])) << "element " << e;
        }
    }
}

TEST_F(MatrixTest, InverseOfRandomMatricesIsTheInverse) {
    std::mt19937 rng(21);
    int tested = 0;
    while (tested < 300) {
        const M m(random_raw(rng));
        const double d = m.Determinant();
        if (std::fabs(d) < 0.1) {
            continue;
        }
        ++tested;
        SCOPED_TRACE(tested);
        // Uses the helper's double product because Mul works in single precision, whose rounding
        // would swamp 1e-10. Both orders are checked, so the inverse must hold from the left and
        // from the right.
        expect_near(product(m.Raw, m.Inverse().Raw), identity_raw, 1e-10);
        expect_near(product(m.Inverse().Raw, m.Raw), identity_raw, 1e-10);
        // the determinant of the product is the product of the determinants
        const M n(random_raw(rng));
        // n is not filtered, as nothing is divided by its determinant. The tolerance grows with
        // the expected value once that exceeds 1.
        EXPECT_NEAR(M(product(m.Raw, n.Raw)).Determinant(), d * n.Determinant(),
                    1e-9 * std::max(1.0, std::fabs(d * n.Determinant())));
    }
}

// The inverse by cofactors of 3x3 minors, in long double.
std::array<long double, 16> reference_inverse(const Raw& m) {
    // Collects the nine elements outside the given row and column, in row order, and expands their
    // 3x3 determinant along its first row.
    auto minor = [&m](int row, int column) {
        long double e[9];
        int n = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (i != row && j != column)
                    e[n++] = m[i * 4 + j];
        return e[0] * (e[4] * e[8] - e[5] * e[7]) - e[1] * (e[3] * e[8] - e[5] * e[6]) +
               e[2] * (e[3] * e[7] - e[4] * e[6]);
    };
    long double det = 0;
    // Expands along row 0 with alternating signs. A zero result is not handled here; the caller
    // discards such matrices after the call.
    for (int j = 0; j < 4; ++j) det += (j % 2 ? -1 : 1) * m[j] * minor(0, j);
    std::array<long double, 16> inverse;
    // The inverse is the transposed cofactor matrix over the determinant, hence minor(j, i) for
    // element (i, j): element 1 is -minor(1, 0) / det.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) inverse[i * 4 + j] = ((i + j) % 2 ? -1 : 1) * minor(j, i) / det;
    return inverse;
}

TEST_F(MatrixTest, InverseAndDeterminantAgreeWithLongDoubleCofactors) {
    std::mt19937 rng(8);
    int tested = 0;
    while (tested < 300) {
        const M m(random_raw(rng));
        const auto expected = reference_inverse(m.Raw);
        long double largest = 0;
        // The largest element serves twice: it rejects matrices whose inverse is too large, and it
        // scales the tolerance below.
        for (const long double v : expected) largest = std::max(largest, std::fabs(v));
        // a well-conditioned matrix, whose inverse a double can hold to a few ulps
        if (std::fabs(m.Determinant()) < 1 || largest > 10)
            continue;
        ++tested;
        SCOPED_TRACE(tested);
        const Raw inverse = m.Inverse().Raw;
        for (int e = 0; e < 16; ++e) {
            // The error is measured against the largest element, not each element's own size,
            // because small elements arise from cancellation between larger terms. With a largest
            // element of 5, each may be off by 5e-14.
            EXPECT_NEAR(inverse[e], double(expected[e]), 1e-14 * double(largest)) << "element " << e;
        }
    }
}

TEST_F(MatrixTest, NormalMatrixTable) {
    struct Case {
        const char* label;
        std::vector<double> source;
        Raw expected;
        double tolerance;
    };
    const M rotation = M().RotateEuler(20, 30, 40);
    // Kept from before the translation is added, since the normal matrix must drop the offset. The
    // inverse transpose of a pure rotation is that rotation itself, whereas a scale of 4 becomes
    // 0.25.
    Raw rotationOnly = rotation.Raw;
    const Case cases[] = {
        {"identity", gm::matrix_build_identity(), identity_raw, 0},
        {"non-uniform scale, whatever the translation", gm::matrix_build(5, -6, 7, 0, 0, 0, 4, 4, 1),
         scaling(0.25, 0.25, 1), 0},
        {"uniform scale", gm::matrix_build(0, 0, 0, 0, 0, 0, 2, 2, 2), scaling(0.5, 0.5, 0.5), 0},
        {"rotation with translation gives the rotation back", rotation.Translate(1, 2, 3).ToArray(), rotationOnly,
         1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_near(qirno_matrix_build_normalmatrix(c.source), c.expected, c.tolerance);
    }

    // normals stay perpendicular to the surface under a non-uniform scale
    const std::vector<double> world = gm::matrix_build(0, 0, 0, 10, 20, 30, 1, 3, 0.5);
    const std::vector<double> normal = qirno_matrix_build_normalmatrix(world);
    // Before rotation, the scale turns the tangent (1, 1, 0) into (1, 3, 0) and the normal (1, -1,
    // 0) into (1, -1/3, 0), whose dot product is 1 - 1 = 0. Using the world matrix for both would
    // give 1 - 9 = -8. W is 0 so that no offset takes part.
    const QIRNO_Vec4 tangent = QIRNO_Vec4(1, 1, 0, 0).Transform(world);
    const QIRNO_Vec4 n = QIRNO_Vec4(1, -1, 0, 0).Transform(normal);
    EXPECT_NEAR(tangent.X * n.X + tangent.Y * n.Y + tangent.Z * n.Z, 0, 1e-6);

    // Filled with a marker value so that a write before offset 16 would show.
    std::vector<double> dest(32, 9.0);
    std::vector<double>& same = qirno_matrix_build_normalmatrix(world, dest, 16);
    EXPECT_EQ(&same, &dest);
    for (int e = 0; e < 16; ++e) {
        EXPECT_EQ(dest[e], 9.0);
        EXPECT_EQ(dest[16 + e], normal[e]);
    }
    std::vector<double> empty;
    // An array that is too short is extended, with zeros before the offset: 4 + 16 = 20 elements.
    qirno_matrix_build_normalmatrix(world, empty, 4);
    ASSERT_EQ(empty.size(), 20u);
    EXPECT_EQ(empty[0] + empty[1] + empty[2] + empty[3], 0);

    // A zero Y scale raises no error: the scaled part is not finite, while the last row stays that
    // of the identity.
    const std::vector<double> singular = qirno_matrix_build_normalmatrix(gm::matrix_build(0, 0, 0, 0, 0, 0, 1, 0, 1));
    EXPECT_FALSE(std::isfinite(singular[5]));
    EXPECT_EQ(singular[15], 1);
    EXPECT_EQ(singular[12], 0);
    EXPECT_THROW(qirno_matrix_build_normalmatrix(std::vector<double>(10, 1.0)), QIRNO_OutOfRangeException);
}

TEST_F(MatrixTest, ToEulerTable) {
    struct Case {
        const char* label;
        double x, y, z;
        std::array<double, 3> expected;
    };
    // An X of 120 has the same sine as 60, so it reads as 60 with Y and Z each turned by 180: 10
    // becomes 190 and 20 becomes 200. At X = 90 or -90, Y and Z turn about one axis, so only their
    // difference or sum survives; Z is reported as 0 and Y carries it: 30 - 10 = 20, or 30 + 10 =
    // 40. At 89.8 the difference 10 - 20 = -10 wraps to 350.
    const Case cases[] = {
        {"identity", 0, 0, 0, {0, 0, 0}},
        {"general", 30, 40, 50, {30, 40, 50}},
        {"negative angles wrap", -30, -40, -50, {330, 320, 310}},
        {"negative Z alone", 0, 0, -90, {0, 0, 270}},
        {"X beyond 90 reads as the equivalent triple", 120, 10, 20, {60, 190, 200}},
        {"half turn about X", 180, 0, 0, {0, 180, 180}},
        {"gimbal at +90: Y carries b - c", 90, 30, 10, {90, 20, 0}},
        {"gimbal at -90: Y carries b + c", -90, 30, 10, {270, 40, 0}},
        {"inside the band near 90", 89.8, 10, 20, {90, 350, 0}},
        {"just outside the band", 89.7, 10, 20, {89.7, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The translation is there to show that the offset row has no influence on the angles.
        const M m = M().RotateEuler(c.x, c.y, c.z).Translate(4, 5, 6);
        const std::vector<double> angles = m.ToEuler();
        ASSERT_EQ(angles.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            // a wrapped angle near 0 may read just below 360
            const double diff = std::remainder(angles[k] - c.expected[k], 360.0);
            EXPECT_NEAR(diff, 0, 0.01) << "angle " << k << " is " << angles[k];
            EXPECT_GE(angles[k], 0);
            EXPECT_LT(angles[k], 360);
        }
    }

    // rounding noise below the epsilon reads as exactly 0, not as 359.99...
    M noisy;
    // Elements 2 and 4 are 0 in a clean identity. A tiny negative value there could give a tiny
    // negative angle, which wrapping would push to just under 360.
    noisy.Set(2, -1e-12).Set(4, -1e-12);
    EXPECT_EQ(noisy.ToEuler(), (std::vector<double>{0, 0, 0}));

    std::vector<double> five{7, 7, 7, 7, 7};
    // The angles start at index 2 in X, Y, Z order, so the Z turn of 90 is the last element and
    // the two 7s in front stay.
    std::vector<double>& same = M().RotateZ(90).ToEuler(five, 2);
    EXPECT_EQ(&same, &five);
    EXPECT_EQ(five[0], 7);
    EXPECT_NEAR(five[4], 90, 1e-4);
    EXPECT_EQ(M().ToEuler(2).size(), 5u);
}

// Outside the gimbal band the angles rebuild the rotation they came from.
TEST_F(MatrixTest, ToEulerRebuildsTheRotation) {
    std::mt19937 rng(13);
    // Staying within 89 degrees avoids the band near 90, where Y and Z can no longer be told
    // apart, and also the X values beyond 90 that read back as another triple.
    std::uniform_real_distribution<double> pitch(-89, 89);
    std::uniform_real_distribution<double> turn(-180, 180);
    for (int k = 0; k < 200; ++k) {
        const M m = M().RotateEuler(pitch(rng), turn(rng), turn(rng));
        const std::vector<double> a = m.ToEuler();
        SCOPED_TRACE(k);
        // Compares matrices, not angles, since a turn of -40 comes back as 320 and is still the
        // same rotation.
        expect_near(M().RotateEuler(a[0], a[1], a[2]).Raw, m.Raw, 1e-5);
    }
}

} // namespace
