/*
 * Checks how the vectors move their components to and from arrays and engine buffers. Arrays are
 * addressed by an index and grow when written past their end, while reading needs all the
 * components to be there. Buffers are read and written at their own current position, so the tests
 * seek back to the start between writing and reading. Failing calls are expected to throw and
 * leave the target as it was.
 */
#include "engine/core/buffer.hpp"
#include "engine/core/error.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"
#include "vec_expect.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using qirno_test::expect_exact;
using Array = std::vector<double>;

namespace {

TEST(VecToArray, NewArrayHoldsTheComponentsAfterIndexZeros) {
    EXPECT_EQ(QIRNO_Vec2(1, 2).ToArray(), (Array{1, 2}));
    EXPECT_EQ(QIRNO_Vec3(1, 2, 3).ToArray(), (Array{1, 2, 3}));
    EXPECT_EQ(QIRNO_Vec4(1, 2, 3, 4).ToArray(), (Array{1, 2, 3, 4}));
    // Without a target array, the places before the index are filled with zeros, so index 2 gives
    // 2 + 3 = 5 elements.
    EXPECT_EQ(QIRNO_Vec3(1, 2, 3).ToArray(2), (Array{0, 0, 1, 2, 3}));
}

// The array grows to index plus component count only if it is shorter than that. A Vec2 at index 5
// makes two elements into seven, with zeros at 2 to 4, while at index 1 of four elements the size
// stays and the last 9 survives.
TEST(VecToArray, WritesIntoTheCallersArrayGrowingWithZeros) {
    struct Case {
        std::string label;
        bool vec4; // else the QIRNO_Vec2
        Array array;
        double index;
        Array expected;
    };
    const QIRNO_Vec2 v2(7, 8);
    const QIRNO_Vec4 v4(1, 2, 3, 4);
    const Case cases[] = {
        {"vec4 past the end", true, {9, 9, 9, 9}, 3, {9, 9, 9, 1, 2, 3, 4}},
        {"vec2 leaves a gap of zeros", false, {9, 9}, 5, {9, 9, 0, 0, 0, 7, 8}},
        {"vec2 inside, the rest kept", false, {9, 9, 9, 9}, 1, {9, 7, 8, 9}},
        {"fractional index truncates", false, {9, 9, 9, 9}, 1.75, {9, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Array array = c.array;
        // ToArray returns a reference to the array passed in, so the address can be compared with
        // the local copy.
        Array* returned = c.vec4 ? &v4.ToArray(array, c.index) : &v2.ToArray(array, c.index);
        EXPECT_EQ(returned, &array);
        EXPECT_EQ(array, c.expected);
    }
}

// The index has to be checked before the array is resized or written. NaN and 1e300 have no usable
// integer form, and the two fives show that nothing was touched.
TEST(VecToArray, BadIndexThrowsBeforeWriting) {
    const double bad[] = {-1, std::numeric_limits<double>::quiet_NaN(), 1e300};
    for (double index : bad) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        Array array{5, 5};
        EXPECT_THROW(QIRNO_Vec3(1).ToArray(array, index), QIRNO_OutOfRangeException);
        EXPECT_EQ(array, (Array{5, 5}));
    }
}

TEST(VecFromArray, ReadsFromTheIndexAndReturnsItself) {
    const Array array{1, 2, 3, 4};
    QIRNO_Vec2 v;
    EXPECT_EQ(&v.FromArray(array), &v);
    expect_exact<2>(v, {1, 2});
    v.FromArray(array, 2);
    expect_exact<2>(v, {3, 4});
    QIRNO_Vec4 w;
    w.FromArray(array);
    expect_exact<4>(w, {1, 2, 3, 4});
}

// A Vec3 needs index + 3 elements: four elements from index 2 fall one short. The vector starts as
// three nines, so a component assigned before the failure would be seen.
TEST(VecFromArray, TooShortOrBadIndexThrowsAndChangesNothing) {
    struct Case {
        std::string label;
        Array array;
        double index;
    };
    const Case cases[] = {
        {"empty array", {}, 0},
        {"one element short", {1, 2}, 0},
        {"index runs past the end", {1, 2, 3, 4}, 2},
        {"negative index", {1, 2, 3, 4}, -1},
        {"NaN index", {1, 2, 3, 4}, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Vec3 v(9);
        EXPECT_THROW(v.FromArray(c.array, c.index), QIRNO_OutOfRangeException);
        expect_exact<3>(v, {9, 9, 9});
    }
}

// Gives each test its own buffer, created before the body and deleted after it, also when a check
// fails.
class VecBuffer : public testing::Test {
protected:
    // The buffer starts with no bytes and grows as it is written. Alignment 1 adds no padding, so
    // positions are plain sums of the value sizes.
    void SetUp() override { buffer = gm::buffer_create(0, gm::buffer_grow, 1); }
    void TearDown() override { gm::buffer_delete(buffer); }
    gm::Buffer buffer;
};

TEST_F(VecBuffer, RoundTripsThroughTheType) {
    const QIRNO_Vec3 v(0.1, -2, 1e10);
    EXPECT_EQ(&v.ToBuffer(buffer, gm::buffer_f64), &v);
    // Three 8-byte values end at 24, and the three 4-byte values that follow end at 36.
    EXPECT_EQ(gm::buffer_tell(buffer), 3 * 8);
    v.ToBuffer(buffer, gm::buffer_f32);
    EXPECT_EQ(gm::buffer_tell(buffer), 3 * 8 + 3 * 4);

    gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
    QIRNO_Vec3 exact, rounded;
    EXPECT_EQ(&exact.FromBuffer(buffer, gm::buffer_f64), &exact);
    rounded.FromBuffer(buffer, gm::buffer_f32);
    expect_exact<3>(exact, {0.1, -2, 1e10});
    // Of the three values only 0.1 changes in single precision; -2 and 1e10 are exact there.
    expect_exact<3>(rounded, {double(0.1f), -2, double(1e10f)});
}

// Each call returns the vector, so the second write continues behind the first. The buffer then
// holds 1 2 3 4 1 2 3 4, which four Vec2 reads split into pairs.
TEST_F(VecBuffer, CallsChainAndWriteInComponentOrder) {
    QIRNO_Vec4 a(1, 2, 3, 4);
    a.ToBuffer(buffer, gm::buffer_u8).ToBuffer(buffer, gm::buffer_u8);
    gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
    QIRNO_Vec2 first, second, third, fourth;
    first.FromBuffer(buffer, gm::buffer_u8);
    second.FromBuffer(buffer, gm::buffer_u8);
    third.FromBuffer(buffer, gm::buffer_u8);
    fourth.FromBuffer(buffer, gm::buffer_u8);
    expect_exact<2>(first, {1, 2});
    expect_exact<2>(second, {3, 4});
    expect_exact<2>(fourth, {3, 4});
}

// Two 4-byte values are present where a Vec3 needs three. The first two reads could succeed, so
// the components must be assigned only after the last one has.
TEST_F(VecBuffer, ShortBufferIsAnEngineErrorAndLeavesTheVector) {
    gm::buffer_write(buffer, gm::buffer_f32, 5);
    gm::buffer_write(buffer, gm::buffer_f32, 6);
    gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
    QIRNO_Vec3 v(9);
    EXPECT_THROW(v.FromBuffer(buffer, gm::buffer_f32), gm::Error);
    expect_exact<3>(v, {9, 9, 9});
}

} // namespace
