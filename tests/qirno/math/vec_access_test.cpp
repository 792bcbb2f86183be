/*
 * Checks how the two-, three- and four-component vectors are built, set, indexed, compared and
 * copied. Indexing and comparison are tolerant: a value within a small epsilon counts as a match,
 * while NaN matches nothing. A rejected index must throw and leave the vector as it was. When the
 * other vector is wider, only the components both have take part.
 */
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

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

TEST(VecConstruction, MissingComponentsTakeTheFirst) {
    expect_exact<2>(QIRNO_Vec2(), {0, 0});
    expect_exact<2>(QIRNO_Vec2(3), {3, 3});
    expect_exact<2>(QIRNO_Vec2(0, 4), {0, 4});
    expect_exact<3>(QIRNO_Vec3(), {0, 0, 0});
    expect_exact<3>(QIRNO_Vec3(5), {5, 5, 5});
    // Z takes the first component, 1, rather than the second or 0.
    expect_exact<3>(QIRNO_Vec3(1, 2), {1, 2, 1});
    expect_exact<3>(QIRNO_Vec3(1, 2, 3), {1, 2, 3});
    expect_exact<4>(QIRNO_Vec4(), {0, 0, 0, 0});
    expect_exact<4>(QIRNO_Vec4(1, 2), {1, 2, 1, 1});
    expect_exact<4>(QIRNO_Vec4(1, 2, 3), {1, 2, 3, 1});
    expect_exact<4>(QIRNO_Vec4(1, 2, 3, 4), {1, 2, 3, 4});
}

TEST(VecSet, DefaultsAsTheConstructorAndReturnsItself) {
    QIRNO_Vec4 v(1, 2, 3, 4);
    EXPECT_EQ(&v.Set(), &v);
    expect_exact<4>(v, {0, 0, 0, 0});
    v.Set(7);
    expect_exact<4>(v, {7, 7, 7, 7});
    // Left-out components are reset, not kept: Z and W go from 7 to 1, the new X.
    v.Set(1, 2);
    expect_exact<4>(v, {1, 2, 1, 1});
    v.Set(1, 2, 3);
    expect_exact<4>(v, {1, 2, 3, 1});

    QIRNO_Vec3 w;
    // Set returns w itself; if it returned a copy, SetIndex would change that copy and Z would
    // stay 1.
    w.Set(1, 2).SetIndex(2, 9);
    expect_exact<3>(w, {1, 2, 9});
}

TEST(VecIndex, MatchesWithinTheEpsilon) {
    const QIRNO_Vec4 v(10, 20, 30, 40);
    struct Case {
        double index;
        double expected;
    };
    // An offset of 0.000001 still matches, even below 0. The next test rejects 0.0001, so the
    // epsilon has to lie between the two.
    const Case cases[] = {{0, 10}, {1, 20}, {2, 30}, {3, 40}, {1.000001, 20}, {0.999999, 20}, {-0.000001, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        EXPECT_EQ(v.Get(c.index), c.expected);
        QIRNO_Vec4 w = v;
        EXPECT_EQ(&w.SetIndex(c.index, -1), &w);
        EXPECT_EQ(w.Get(c.index), -1);
    }
}

// Indices that select no component of a vector of n components.
template <class V>
void expect_index_rejected(const V& original, const std::vector<double>& indices) {
    for (double index : indices) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        EXPECT_THROW((void)original.Get(index), QIRNO_OutOfRangeException);
        V v = original;
        // Caught by hand because the message is checked too. The value 99 occurs in none of the
        // vectors passed in, so a write before the throw would show in the comparison at the end.
        try {
            v.SetIndex(index, 99);
            ADD_FAILURE() << "SetIndex did not throw";
        } catch (const QIRNO_OutOfRangeException& e) {
            EXPECT_EQ(e.Message, "Index out of range!");
        }
        EXPECT_TRUE(v.Equals(original)) << "a rejected SetIndex changed the vector";
    }
}

TEST(VecIndex, OtherIndicesThrowAndChangeNothing) {
    // These fail for all three sizes; 4 is the first index past a four-component vector. The
    // smaller vectors add the whole indices between their own end and 4.
    const std::vector<double> common = {-1, 0.5, 1.5, 0.0001, not_a_number, infinite, 4};
    std::vector<double> v2 = common, v3 = common;
    v2.insert(v2.end(), {2, 3});
    v3.push_back(3);
    expect_index_rejected(QIRNO_Vec2(1, 2), v2);
    expect_index_rejected(QIRNO_Vec3(1, 2, 3), v3);
    expect_index_rejected(QIRNO_Vec4(1, 2, 3, 4), common);
}

TEST(VecEquals, ComparesEveryComponentTolerantly) {
    struct Case {
        std::string label;
        QIRNO_Vec3 a, b;
        bool equal;
    };
    // Infinity minus infinity is NaN, so a test on the difference alone would call equal
    // infinities different. The row with two NaNs must still come out as unequal.
    const Case cases[] = {
        {"within epsilon", {1, 2, 3}, {1.000001, 2, 3}, true},
        {"beyond epsilon", {1, 2, 3}, {1.0001, 2, 3}, false},
        {"last component differs", {1, 2, 3}, {1, 2, 3.1}, false},
        {"NaN equals nothing", {not_a_number, 0, 0}, {not_a_number, 0, 0}, false},
        {"equal infinities", {infinite, 0, -infinite}, {infinite, 0, -infinite}, true},
        {"opposite infinities", {infinite, 0, 0}, {-infinite, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.a.Equals(c.b), c.equal);
    }
    // a wider vector compares only the called vector's components
    EXPECT_TRUE(QIRNO_Vec2(1, 2).Equals(QIRNO_Vec4(1, 2, 7, 8)));
    EXPECT_FALSE(QIRNO_Vec4(1, 2, 3, 4).Equals(QIRNO_Vec4(1, 2, 3, 5)));
}

TEST(VecCopy, WritesTheDestinationAndReturnsTheSource) {
    QIRNO_Vec3 source(1, 2, 3), dest(9);
    EXPECT_EQ(&source.Copy(dest), &source);
    expect_exact<3>(dest, {1, 2, 3});
    dest.X = 5;
    EXPECT_EQ(source.X, 1);

    // into a wider vector, only the matching members
    QIRNO_Vec4 wide(0, 0, 0, 7);
    source.Copy(wide);
    expect_exact<4>(wide, {1, 2, 3, 7});

    QIRNO_Vec2 clone = QIRNO_Vec2(4, 5).Clone();
    expect_exact<2>(clone, {4, 5});
}

} // namespace
