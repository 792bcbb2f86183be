/*
 * Checks dual quaternions as values, as rigid transforms and as screw motions, and then the flat
 * array product that has to agree with Mul. A transform keeps its rotation in Real and half its
 * translation, multiplied by that rotation, in Dual; several expected values follow from this.
 * Random cases use fixed seeds and compare two routes to one answer, such as a combined transform
 * against two applied in turn. The flat product is held to identical bits, while results that go
 * through roots or trigonometry are given a tolerance.
 */
#include "qirno/math/dual_quaternion.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/error.hpp"
#include "qirno/core/exception.hpp"

#include "quat_expect.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

using DQ = QIRNO_DualQuaternion;
using Q = QIRNO_Quaternion;
using qirno::detail::qirno_dual_quaternion_array_multiply;

// Sine and cosine of 45 degrees. A quaternion stores half the angle, so (0, 0, sqrt_half,
// sqrt_half) is a quarter turn about Z.
const double sqrt_half = std::sqrt(0.5);

using qirno_test::expect_quat;
using qirno_test::expect_vec;

// A tolerance of 0 asks for exact values and is passed where the arithmetic has no rounding.
void expect_dq(const DQ& a, const DQ& b, double tolerance = 1e-12) {
    expect_quat(a.Real, b.Real.X, b.Real.Y, b.Real.Z, b.Real.W, tolerance);
    expect_quat(a.Dual, b.Dual.X, b.Dual.Y, b.Dual.Z, b.Dual.W, tolerance);
}

// Reads the members directly instead of calling ToArray, so the tests of ToArray and FromArray
// have an independent value to compare with. The order is Real X, Y, Z, W and then Dual.
std::array<double, 8> flat(const DQ& d) {
    return {d.Real.X, d.Real.Y, d.Real.Z, d.Real.W, d.Dual.X, d.Dual.Y, d.Dual.Z, d.Dual.W};
}

DQ random_rigid(std::mt19937& rng) {
    std::uniform_real_distribution<double> d(-1, 1);
    std::uniform_real_distribution<double> t(-10, 10);
    Q r(d(rng), d(rng), d(rng), d(rng));
    // A rotation shorter than 0.1 (squared length below 0.01) is replaced by the identity, because
    // a direction taken from such a small quaternion would be poorly defined.
    if (r.LengthSqr() < 0.01) {
        r = Q();
    }
    return DQ().FromTranslationRotation(QIRNO_Vec3(t(rng), t(rng), t(rng)), r);
}

// Eight unrelated numbers with no unit real part, so usually not a rigid transform. The flat
// product must match Mul for these too, which rules out a shortcut that assumes unit length.
DQ random_raw(std::mt19937& rng) {
    std::uniform_real_distribution<double> d(-5, 5);
    return DQ(d(rng), d(rng), d(rng), d(rng), d(rng), d(rng), d(rng), d(rng));
}

TEST(DualQuaternionValue, ConstructsAndTransfersTheFlatForm) {
    EXPECT_EQ(DQ().ToArray(), (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0}));
    // never normalised on construction
    expect_quat(DQ(0, 0, 0, 2).Real, 0, 0, 0, 2, 0);

    const DQ d(1, 2, 3, 4, 5, 6, 7, 8);
    std::vector<double> array(12, -1.0);
    // Eight values from index 3 fill elements 3 to 10, so the -1 entries on both sides must
    // survive. The overload that takes only an index returns a new array with zeros before the
    // values.
    std::vector<double>& same = d.ToArray(array, 3);
    EXPECT_EQ(&same, &array);
    EXPECT_EQ(array, (std::vector<double>{-1, -1, -1, 1, 2, 3, 4, 5, 6, 7, 8, -1}));
    EXPECT_EQ(d.ToArray(2.0), (std::vector<double>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));

    DQ r;
    r.FromArray(array, 3);
    EXPECT_EQ(flat(r), flat(d));
    EXPECT_EQ(flat(DQ().FromArray({8, 7, 6, 5, 4, 3, 2, 1})), (std::array<double, 8>{8, 7, 6, 5, 4, 3, 2, 1}));

    DQ untouched(1, 1, 1, 1, 1, 1, 1, 1);
    // Reading eight values from index 5 would need 13 elements and the array has 12. The check has
    // to come before the first assignment, or the value would be left half changed.
    EXPECT_THROW(untouched.FromArray(array, 5), QIRNO_OutOfRangeException);
    EXPECT_EQ(flat(untouched), flat(DQ(1, 1, 1, 1, 1, 1, 1, 1)));
}

// A clone and a copy are values of their own: changing one leaves the other.
TEST(DualQuaternionValue, ClonesAndCopiesAreIndependent) {
    DQ a(1, 2, 3, 4, 5, 6, 7, 8);
    DQ b = a.Clone();
    DQ c;
    const DQ& returned = a.Copy(c);
    EXPECT_EQ(&returned, &a);
    a.FromArray({0, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(flat(b), flat(DQ(1, 2, 3, 4, 5, 6, 7, 8)));
    EXPECT_EQ(flat(c), flat(DQ(1, 2, 3, 4, 5, 6, 7, 8)));
    // The rotation is returned by value, so changing it must not reach back into the dual
    // quaternion.
    Q rotation = a.GetRotation();
    rotation.X = 5;
    EXPECT_EQ(a.Real.X, 0);
    EXPECT_EQ(rotation.X, 5);
}

TEST(DualQuaternionValue, ArithmeticTable) {
    const double root30 = std::sqrt(30.0);
    struct Case {
        const char* label;
        DQ result;
        DQ expected;
    };
    // Add, Conjugate and FromRealDual bring the real part to unit length but leave the dual part
    // undivided; Scale leaves both as they come. For the conjugate, the real part has length
    // sqrt(1 + 4 + 9 + 16) = sqrt(30).
    const Case cases[] = {
        {"add normalises the real part only", DQ(0, 0, 0, 1, 1, 0, 0, 0).Add(DQ(0, 0, 0, 1, 0, 2, 0, 0)),
         DQ(0, 0, 0, 1, 1, 2, 0, 0)},
        {"scale normalises nothing", DQ().Scale(2), DQ(0, 0, 0, 2, 0, 0, 0, 0)},
        {"conjugate", DQ(1, 2, 3, 4, 5, 6, 7, 8).Conjugate(),
         DQ(-1 / root30, -2 / root30, -3 / root30, 4 / root30, -5, -6, -7, 8)},
        {"from real and dual", DQ().FromRealDual(Q(0, 0, 0, 2), Q(1, 2, 3, 4)), DQ(0, 0, 0, 1, 1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_dq(c.result, c.expected);
    }
    // Only the real parts enter the dot product: 1 + 4 + 9 + 16 = 30. Including the dual parts
    // would add -5 + 72 and give 97.
    EXPECT_EQ(DQ(1, 2, 3, 4, 5, 6, 7, 8).Dot(DQ(1, 2, 3, 4, -1, 0, 0, 9)), 30);
}

// Normalising divides by the length of the real part, so the real part comes
// out unit whatever its length was.
TEST(DualQuaternionValue, NormalizeMakesTheRealPartUnit) {
    struct Case {
        const char* label;
        DQ input;
        DQ expected;
    };
    // Both halves are divided by the real part's length, so a length of 0.5 doubles the dual part
    // from 1 to 2. A length of 0.004 counts as too small to divide by, and the value comes back as
    // it was.
    const Case cases[] = {
        {"real part of length 2", DQ(0, 0, 0, 2, 1, 2, 3, 4), DQ(0, 0, 0, 1, 0.5, 1, 1.5, 2)},
        {"real part of length 0.5", DQ(0, 0, 0.3, 0.4, 1, 0, 0, 0), DQ(0, 0, 0.6, 0.8, 2, 0, 0, 0)},
        {"unit real part unchanged", DQ(0, 0, sqrt_half, sqrt_half, 1, 2, 3, 4),
         DQ(0, 0, sqrt_half, sqrt_half, 1, 2, 3, 4)},
        {"below the threshold unscaled", DQ(0, 0, 0, 0.004, 1, 2, 3, 4), DQ(0, 0, 0, 0.004, 1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_dq(c.input.Normalize(), c.expected);
    }
}

TEST(DualQuaternionRigid, TranslationAndRotationRoundTrip) {
    const DQ t = DQ().FromTranslationRotation(QIRNO_Vec3(1, 2, 3), Q());
    // With no rotation the dual part is just half the translation: (1, 2, 3) gives (0.5, 1, 1.5,
    // 0). Halving is exact in doubles, hence the tolerance of 0.
    expect_dq(t, DQ(0, 0, 0, 1, 0.5, 1, 1.5, 0), 0);
    expect_vec(t.GetTranslation(), 1, 2, 3, 0);
    const Q two(0, 0, 0, 2);
    // A rotation of length 2 is brought to unit length inside the call and gives the same
    // transform. The caller's quaternion must still have length 2 afterwards.
    expect_dq(DQ().FromTranslationRotation(QIRNO_Vec3(1, 2, 3), two), t, 0);
    expect_quat(two, 0, 0, 0, 2, 0);

    std::mt19937 rng(1);
    std::uniform_real_distribution<double> d(-3, 3);
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        const QIRNO_Vec3 translation(d(rng), d(rng), d(rng));
        // The rotation is random and not of unit length, so the translation comes back only if it
        // is separated correctly from the rotation mixed into the dual part.
        const Q rotation(d(rng), d(rng), d(rng), d(rng));
        const DQ m = DQ().FromTranslationRotation(translation, rotation);
        expect_vec(m.GetTranslation(), translation.X, translation.Y, translation.Z, 1e-12);
    }
}

TEST(DualQuaternionRigid, MulAppliesThisFirst) {
    const DQ a = DQ().FromTranslationRotation(QIRNO_Vec3(1, 0, 0), Q());
    const DQ b = DQ().FromTranslationRotation(QIRNO_Vec3(0, 0, 0), Q(0, 0, sqrt_half, sqrt_half));
    // Moving by X first and then turning a quarter about Z carries (1, 0, 0) to (0, 1, 0). In the
    // other order the turn leaves the origin in place and the move ends at (1, 0, 0).
    expect_vec(a.Mul(b).GetTranslation(), 0, 1, 0);
    expect_vec(b.Mul(a).GetTranslation(), 1, 0, 0);
    expect_dq(a.Mul(DQ()), a, 0);
    expect_dq(DQ().Mul(a), a, 0);
    expect_vec(a.Mul(a).GetTranslation(), 2, 0, 0);

    std::mt19937 rng(2);
    std::uniform_real_distribution<double> p(-5, 5);
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        const DQ x = random_rigid(rng);
        const DQ y = random_rigid(rng);
        const QIRNO_Vec3 v(p(rng), p(rng), p(rng));
        // Applying x and then y must equal applying x.Mul(y) once. This ties the order of Mul to
        // Transform for general rotations, not just the simple pair above.
        const QIRNO_Vec3 twice = y.Transform(x.Transform(v));
        expect_vec(x.Mul(y).Transform(v), twice.X, twice.Y, twice.Z, 1e-10);
    }
}

TEST(DualQuaternionRigid, ToMatrixTransformsAsTransform) {
    std::vector<double> identity = DQ().ToMatrix();
    EXPECT_EQ(identity, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    const DQ t = DQ().FromTranslationRotation(QIRNO_Vec3(1, 2, 3), Q());
    // The translation sits in elements 12 to 14, so points are treated as rows multiplied from the
    // left.
    EXPECT_EQ(t.ToMatrix(), (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));

    std::vector<double> big(32, 9.0);
    // Writing starts at element 16 of 32, so the first matrix in the array has to keep its values.
    std::vector<double>& same = t.ToMatrix(big, 16);
    EXPECT_EQ(&same, &big);
    for (int e = 0; e < 16; ++e) {
        EXPECT_EQ(big[e], 9.0);
        EXPECT_EQ(big[16 + e], t.ToMatrix()[e]);
    }

    std::mt19937 rng(4);
    std::uniform_real_distribution<double> p(-5, 5);
    for (int k = 0; k < 100; ++k) {
        SCOPED_TRACE(k);
        const DQ d = random_rigid(rng);
        const std::vector<double> m = d.ToMatrix();
        const QIRNO_Vec3 v(p(rng), p(rng), p(rng));
        const QIRNO_Vec3 w = d.Transform(v);
        // The row vector product is written out by hand: the result's X takes elements 0, 4, 8 and
        // 12. A transposed matrix would fail here.
        expect_vec(w, v.X * m[0] + v.Y * m[4] + v.Z * m[8] + m[12], v.X * m[1] + v.Y * m[5] + v.Z * m[9] + m[13],
                   v.X * m[2] + v.Y * m[6] + v.Z * m[10] + m[14], 1e-11);
        // Rotate is Transform without the move, so taking the matrix's translation off the
        // transformed point must give the same vector.
        const QIRNO_Vec3 r = d.Rotate(v);
        expect_vec(r, w.X - m[12], w.Y - m[13], w.Z - m[14], 1e-11);
    }
    expect_vec(t.Rotate(QIRNO_Vec3(4, 5, 6)), 4, 5, 6, 0);
    expect_vec(DQ().Transform(QIRNO_Vec3(4, 5, 6)), 4, 5, 6, 0);
}

TEST(DualQuaternionRigid, BufferRoundTrip) {
    const DQ d(1, 2, 3, 4, 0.1, 0.2, 0.3, 0.4);
    // The buffer starts empty and grows as it is written. Eight values of 8 bytes each leave the
    // position at 64.
    const gm::Buffer buffer = gm::buffer_create(0, gm::buffer_grow, 1);
    d.ToBuffer(buffer, gm::buffer_f64);
    EXPECT_EQ(gm::buffer_tell(buffer), 64);
    gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
    DQ r;
    r.FromBuffer(buffer, gm::buffer_f64);
    EXPECT_EQ(flat(r), flat(d));
    // a buffer that ends inside the second part leaves the value whole
    gm::buffer_seek(buffer, gm::buffer_seek_start, 24);
    DQ untouched;
    // From byte 24 only 40 bytes are left: the real part takes 32, and the dual part runs out
    // after one value. Both parts must be read before either is assigned, so that the value stays
    // the identity.
    EXPECT_THROW(untouched.FromBuffer(buffer, gm::buffer_f64), gm::Error);
    EXPECT_EQ(flat(untouched), flat(DQ()));
    gm::buffer_delete(buffer);
}

// The flat product is what the animation player composes every node and bone
// with; it must give exactly Mul's bits whatever arrays it is handed.
class FlatProduct : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so each one starts from the same seed
    // whatever ran before it.
    std::mt19937 rng{17};

    // Three transforms at blocks 0, 8 and 16 of one array.
    std::vector<double> three_blocks() {
        std::vector<double> array;
        for (int k = 0; k < 3; ++k) {
            const auto f = flat(random_raw(rng));
            array.insert(array.end(), f.begin(), f.end());
        }
        return array;
    }
    static DQ block(const std::vector<double>& array, std::size_t index) {
        return DQ().FromArray(array, static_cast<double>(index));
    }
    static void expect_bits(const std::vector<double>& array, std::size_t index, const DQ& expected) {
        const auto want = flat(expected);
        // Comparing bytes is stricter than ==, which treats 0.0 and -0.0 as equal.
        EXPECT_EQ(std::memcmp(array.data() + index, want.data(), sizeof(want)), 0);
    }
};

TEST_F(FlatProduct, EqualsMulBitForBit) {
    for (int k = 0; k < 1000; ++k) {
        const DQ a = random_raw(rng);
        const DQ b = random_raw(rng);
        const auto fa = flat(a);
        const auto fb = flat(b);
        const std::vector<double> va(fa.begin(), fa.end());
        const std::vector<double> vb(fb.begin(), fb.end());
        std::vector<double> out(8);
        // Sources and destination are three separate arrays here; shared storage has its own test
        // below.
        qirno_dual_quaternion_array_multiply(va, 0, vb, 0, out, 0);
        SCOPED_TRACE(k);
        expect_bits(out, 0, a.Mul(b));
    }
}

// The vectorised kernel against the plain Hamilton products, summed left to
// right: Real = bReal aReal, Dual = bDual aReal + bReal aDual.
TEST_F(FlatProduct, EqualsTheHamiltonProductsBitForBit) {
    for (int k = 0; k < 1000; ++k) {
        const DQ a = random_raw(rng);
        const DQ b = random_raw(rng);
        DQ expected;
        // The factors are reversed against a.Mul(b) because a is applied first. The order of the
        // two products in the dual sum matters as well, since another order of additions could
        // round differently.
        expected.Real = b.Real.Mul(a.Real);
        expected.Dual = b.Dual.Mul(a.Real).Add(b.Real.Mul(a.Dual));
        SCOPED_TRACE(k);
        const auto got = flat(a.Mul(b));
        const auto want = flat(expected);
        EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof want), 0);
    }
    // signed zeros take the sign each written sum gives them
    const DQ zeros(-0.0, 0.0, -0.0, 0.0, 0.0, -0.0, 0.0, -0.0);
    // The input is made of zeros of both signs, so a kernel that starts its sums from an extra
    // +0.0, or changes a subtraction, could flip a sign that only the byte comparison sees.
    DQ expected;
    expected.Real = zeros.Real.Mul(zeros.Real);
    expected.Dual = zeros.Dual.Mul(zeros.Real).Add(zeros.Real.Mul(zeros.Dual));
    const auto got = flat(zeros.Mul(zeros));
    const auto want = flat(expected);
    EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof want), 0);
}

TEST_F(FlatProduct, EveryAliasingGivesTheSeparateResult) {
    struct Case {
        const char* label;
        std::size_t a;
        std::size_t b;
        std::size_t dst;
    };
    const Case cases[] = {
        {"destination is the first source, same block", 0, 8, 0},
        {"destination is the second source, same block", 0, 8, 8},
        {"parent case: second source, another block", 16, 8, 0},
        {"all three the same block", 8, 8, 8},
        {"both sources one block, destination another", 8, 8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<double> array = three_blocks();
        const std::vector<double> before = array;
        // The expected product is taken from the saved copy, because the call may overwrite its
        // own sources. With shared blocks, writing a result before the last read would corrupt the
        // values still needed.
        const DQ expected = block(before, c.a).Mul(block(before, c.b));
        qirno_dual_quaternion_array_multiply(array, c.a, array, c.b, array, c.dst);
        expect_bits(array, c.dst, expected);
        for (std::size_t e = 0; e < array.size(); ++e) {
            // Only the eight destination elements may change. The other two blocks are checked as
            // well, as a source that isn't the destination must stay intact.
            if (e < c.dst || e >= c.dst + 8) {
                EXPECT_EQ(array[e], before[e]) << "element " << e;
            }
        }
    }
}

TEST_F(FlatProduct, ValuesOrderAndGrowth) {
    const std::vector<double> identity{0, 0, 0, 1, 0, 0, 0, 0};
    const std::vector<double> moveX{0, 0, 0, 1, 0.5, 0, 0, 0};
    const std::vector<double> turnZ{0, 0, sqrt_half, sqrt_half, 0, 0, 0, 0};
    std::vector<double> out(8);
    qirno_dual_quaternion_array_multiply(moveX, 0, identity, 0, out, 0);
    EXPECT_EQ(out, moveX);
    qirno_dual_quaternion_array_multiply(identity, 0, moveX, 0, out, 0);
    EXPECT_EQ(out, moveX);
    // Moving by 1 along X and then turning a quarter about Z ends at (0, 1, 0). Half of that times
    // the rotation gives a dual part of 0.5 * sqrt_half = sqrt(0.125) in both X and Y.
    qirno_dual_quaternion_array_multiply(moveX, 0, turnZ, 0, out, 0);
    const double r = std::sqrt(0.125);
    const std::vector<double> expected{0, 0, sqrt_half, sqrt_half, r, r, 0, 0};
    for (int e = 0; e < 8; ++e) {
        EXPECT_NEAR(out[e], expected[e], 1e-15) << "element " << e;
    }
    expect_vec(DQ().FromArray(out).GetTranslation(), 0, 1, 0, 1e-15);

    // a destination too short grows with zeros
    std::vector<double> shortDst{5, 5};
    // The array has two elements and the product goes to index 4, so it grows to 12. Elements 2
    // and 3 are the gap and become zero.
    qirno_dual_quaternion_array_multiply(moveX, 0, identity, 0, shortDst, 4);
    EXPECT_EQ(shortDst, (std::vector<double>{5, 5, 0, 0, 0, 0, 0, 1, 0.5, 0, 0, 0}));
}

TEST_F(FlatProduct, SourcesPastTheirEndThrowBeforeWriting) {
    const std::vector<double> nine(9, 1.0);
    std::vector<double> out(8, 3.0);
    // Eight values from index 2 need ten elements and there are nine. The next call has the second
    // source at fault instead, so each source needs its own check.
    EXPECT_THROW(qirno_dual_quaternion_array_multiply(nine, 2, nine, 0, out, 0), QIRNO_OutOfRangeException);
    EXPECT_THROW(qirno_dual_quaternion_array_multiply(nine, 0, nine, 8, out, 0), QIRNO_OutOfRangeException);
    const std::vector<double> empty;
    EXPECT_THROW(qirno_dual_quaternion_array_multiply(empty, 0, nine, 0, out, 0), QIRNO_OutOfRangeException);
    // The sources are good here, but the destination index is 2 to the power 40. It must be
    // refused with the library's own exception instead of growing the array to terabytes.
    EXPECT_THROW(qirno_dual_quaternion_array_multiply(nine, 0, nine, 0, out, std::size_t(1) << 40),
                 QIRNO_OutOfRangeException);
    // After four refused calls the destination has its original size and values, so the checks
    // come before both growth and writing.
    EXPECT_EQ(out, std::vector<double>(8, 3.0));
}

TEST(DualQuaternionScrew, ExpLogPowSclerpTable) {
    const DQ quarter(0, 0, sqrt_half, sqrt_half, 0, 0, 0, 0);
    const DQ moveX2(0, 0, 0, 1, 1, 0, 0, 0);
    // Halfway round a quarter turn is 45 degrees, and half of that is pi / 8, the angle these two
    // components stand for.
    const double s8 = std::sin(std::numbers::pi / 8);
    const double c8 = std::cos(std::numbers::pi / 8);
    struct Case {
        const char* label;
        DQ result;
        DQ expected;
    };
    // The identity and the pure moves have no rotation axis, so Log and Exp must not divide by the
    // sine of a zero angle. The long-way case has a half angle of 135 degrees; half of it is 67.5,
    // whose sine is c8 and cosine s8. Switching to the shorter arc would give another result.
    const Case cases[] = {
        {"log of the identity", DQ().Log(), DQ(0, 0, 0, 0, 0, 0, 0, 0)},
        {"exp of zero", DQ(0, 0, 0, 0, 0, 0, 0, 0).Exp(), DQ()},
        {"log of a translation", moveX2.Log(), DQ(0, 0, 0, 0, 1, 0, 0, 0)},
        {"log of a quarter turn", quarter.Log(), DQ(0, 0, std::numbers::pi / 4, 0, 0, 0, 0, 0)},
        {"exp of log", quarter.Log().Exp(), quarter},
        {"pow 1", quarter.Pow(1), quarter},
        {"pow 0", quarter.Pow(0), DQ()},
        {"pow 2 is a half turn", quarter.Pow(2), DQ(0, 0, 1, 0, 0, 0, 0, 0)},
        {"sclerp halfway round", DQ().Sclerp(quarter, 0.5), DQ(0, 0, s8, c8, 0, 0, 0, 0)},
        {"sclerp keeps the long way", DQ().Sclerp(DQ(0, 0, sqrt_half, -sqrt_half, 0, 0, 0, 0), 0.5),
         DQ(0, 0, c8, s8, 0, 0, 0, 0)},
        {"sclerp halfway along", DQ().Sclerp(moveX2, 0.5), DQ(0, 0, 0, 1, 0.5, 0, 0, 0)},
        {"sclerp at 0", DQ().Sclerp(moveX2, 0), DQ()},
        {"sclerp at 1", DQ().Sclerp(moveX2, 1), moveX2},
        {"sclerp extrapolates", DQ().Sclerp(moveX2, 2), DQ(0, 0, 0, 1, 2, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The tolerance covers the rounding of the sines and roots on both sides of the
        // comparison.
        expect_dq(c.result, c.expected, 1e-12);
    }
}

TEST(DualQuaternionScrew, SclerpJoinsItsEnds) {
    std::mt19937 rng(8);
    for (int k = 0; k < 100; ++k) {
        SCOPED_TRACE(k);
        const DQ a = random_rigid(rng);
        const DQ b = random_rigid(rng);
        // At 0 and 1 the interpolation must land on its ends for arbitrary pairs of transforms.
        // The tolerance is wider than in the table, since translations here reach 10 along each
        // axis and pass through the whole power calculation.
        expect_dq(a.Sclerp(b, 0), a, 1e-9);
        expect_dq(a.Sclerp(b, 1), b, 1e-9);
    }
}

} // namespace
