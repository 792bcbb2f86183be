/*
 * Exercises the dynamic value type and the array functions that work on it, often through tables
 * of labelled cases run under SCOPED_TRACE so that a failure names its row. The value tests cover
 * type names, typed access, equality, sharing between copies and conversion to text. The array
 * tests call the same free functions on plain std::vector<double>, so their results can be
 * compared with literal vectors. The tests keep no state between them and can run in whatever
 * order.
 */
#include "engine/core/error.hpp"
#include "engine/core/value.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using gm::Value;

TEST(Value, KindsAndTypeNames) {
    struct Case {
        const char* label;
        Value value;
        const char* type;
    };
    // The std::int64_t cast matters: a plain int such as 3 is stored as a real, so without the
    // cast the int64 row would test the same kind as the row for 3.
    const std::vector<Case> cases = {
        {"undefined", Value(), "undefined"},
        {"int literal is a real", Value(3), "number"},
        {"real", Value(2.5), "number"},
        {"int64", Value(std::int64_t(7)), "int64"},
        {"bool", Value(true), "bool"},
        {"string", Value("a"), "string"},
        {"pointer", Value(gm::pointer_null), "ptr"},
        {"array", Value::array(), "array"},
        {"struct", Value::make_struct(), "struct"},
        {"function", Value::function([](const std::vector<Value>&) { return Value(); }), "method"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(c.value.type_name(), c.type);
    }
    // Typed access does not convert between strings and numbers, and undefined has no truth value:
    // these throw instead of returning a default.
    EXPECT_THROW(Value("x").as_real(), gm::Error);
    EXPECT_THROW(Value(1).as_string(), gm::Error);
    EXPECT_THROW(Value().as_bool(), gm::Error);
    // Truth of a real is not the C++ rule of "anything but zero": 0.5 is still false and 0.6 is
    // true.
    EXPECT_TRUE(Value(0.6).as_bool());
    EXPECT_FALSE(Value(0.5).as_bool());
}

TEST(Value, EngineEquality) {
    // sameArray copies the handle and refers to the same storage, while otherArray has equal
    // contents in storage of its own. The two rows using them show that arrays compare by
    // identity.
    Value array = Value::array({Value(1)});
    Value sameArray = array;
    Value otherArray = Value::array({Value(1)});
    struct Case {
        const char* label;
        Value a, b;
        bool equal;
    };
    // The tolerance for reals lies between the first two rows: a difference of 0.000005 is equal,
    // one of 0.0001 is not. Numeric kinds compare with each other, but a number never equals its
    // text here.
    const std::vector<Case> cases = {
        {"reals within epsilon", Value(1.0), Value(1.000005), true},
        {"reals apart", Value(1.0), Value(1.0001), false},
        {"real and int64", Value(2.0), Value(std::int64_t(2)), true},
        {"true and 1", Value(true), Value(1), true},
        {"real 1 and string 1", Value(1), Value("1"), false},
        {"strings", Value("ab"), Value("ab"), true},
        {"undefined", Value(), Value(), true},
        {"undefined and 0", Value(), Value(0), false},
        {"same array", array, sameArray, true},
        {"equal but distinct arrays", array, otherArray, false},
        {"NaN", Value(std::numeric_limits<double>::quiet_NaN()), Value(std::numeric_limits<double>::quiet_NaN()),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The result of == is compared with the expected flag, so equal and unequal pairs can
        // share one loop.
        EXPECT_EQ(c.a == c.b, c.equal);
    }
}

TEST(Value, ArraysAndStructsAreShared) {
    Value a = Value::array();
    Value b = a;
    // Index 2 of an empty array makes it three long, with real zeros at 0 and 1. The write goes
    // through b and is read through a.
    gm::array_set(*b.as_array(), 2, Value("x"));
    // Fatal on purpose: the next lines index up to 2 and would read out of bounds in a shorter
    // array.
    ASSERT_EQ(a.as_array()->size(), 3u);
    EXPECT_EQ((*a.as_array())[0], Value(0));
    EXPECT_EQ((*a.as_array())[2], Value("x"));

    Value s = Value::make_struct();
    Value t = s;
    t.set("Name", Value(5));
    EXPECT_TRUE(s.has("Name"));
    EXPECT_EQ(s.get("Name"), Value(5));
    EXPECT_TRUE(s.get("Missing").is_undefined());
}

struct Thing {
    int n = 4;
};

TEST(Value, ObjectsComeBackAsTheirStoredType) {
    auto thing = std::make_shared<Thing>();
    Value v = Value::object(thing);
    EXPECT_EQ(v.object<Thing>(), thing);
    // Asking for a type other than the stored one gives null, so a caller can probe the type
    // without catching an exception.
    EXPECT_EQ(v.object<int>(), nullptr);
    EXPECT_EQ(v, Value::object(thing));
    // Both objects hold n = 4, yet they differ: objects compare by identity, not by contents.
    EXPECT_FALSE(v == Value::object(std::make_shared<Thing>()));
}

TEST(ValueString, EngineText) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        Value value;
        const char* text;
    };
    // Integral reals print without decimals and other finite ones with two, so 3.14159 becomes
    // 3.14 and 0.5 becomes 0.50. A string is bare on its own but quoted inside an array.
    const std::vector<Case> cases = {
        {"integral real", Value(1.0), "1"},
        {"negative integral", Value(-3.0), "-3"},
        {"large integral", Value(1e12), "1000000000000"},
        {"half", Value(0.5), "0.50"},
        {"two decimals", Value(3.14159), "3.14"},
        {"negative fraction", Value(-0.25), "-0.25"},
        {"negative zero", Value(-0.0), "0"},
        {"inf", Value(inf), "inf"},
        {"-inf", Value(-inf), "-inf"},
        {"NaN", Value(std::numeric_limits<double>::quiet_NaN()), "NaN"},
        {"int64", Value(std::int64_t(123456789012)), "123456789012"},
        {"bool", Value(true), "true"},
        {"string", Value("text"), "text"},
        {"undefined", Value(), "undefined"},
        {"null pointer", Value(gm::pointer_null), "null"},
        {"array", Value::array({Value(1), Value("a")}), "[ 1,\"a\" ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::string(c.value), c.text);
    }
    Value s = Value::make_struct();
    s.set("a", Value(1));
    s.set("b", Value(0.5));
    EXPECT_EQ(gm::string(s), "{ a : 1, b : 0.50 }");
}

TEST(ValueString, CyclicArrayPrintsWithoutEndlessRecursion) {
    Value a = Value::array();
    a.as_array()->push_back(a);
    // Looks for the cut-off mark alone, so the depth at which printing stops can change without
    // breaking the test.
    EXPECT_NE(gm::string(a).find("..."), std::string::npos);
    a.as_array()->clear(); // break the cycle so the array is freed
}

TEST(Arrays, SetGrowsWithZeros) {
    std::vector<double> a = gm::array_create(2, 7.0);
    // Writing index 4 of a two-element array fills the gap at 2 and 3 with 0, not with the 7 the
    // array was created with.
    gm::array_set(a, 4, 1.0);
    EXPECT_EQ(a, (std::vector<double>{7, 7, 0, 0, 1}));
    EXPECT_EQ(gm::array_length(a), 5);
    EXPECT_THROW(gm::array_set(a, -1, 1.0), gm::Error);
    // Index 5 is one past the end. Reading there throws, whereas writing there would lengthen the
    // array.
    EXPECT_THROW(gm::array_get(a, 5), gm::Error);
    gm::array_push(a, 9.0);
    EXPECT_EQ(gm::array_pop(a), 9.0);
    gm::array_resize(a, 7);
    EXPECT_EQ(a.back(), 0.0);
}

TEST(Arrays, CopyCases) {
    struct Case {
        const char* label;
        std::vector<double> dest;
        std::int64_t destIndex;
        std::vector<double> src;
        std::int64_t srcIndex, count;
        std::vector<double> want;
    };
    // In the third row only source position 1 exists of the three asked for, so 6 is copied and
    // the other two destinations keep their 9. In the last row a count of 0 does not lengthen the
    // destination, though index 3 is past its end.
    const std::vector<Case> cases = {
        {"inside", {0, 0, 0, 0}, 1, {5, 6}, 0, 2, {0, 5, 6, 0}},
        {"lengthens the destination", {1}, 2, {5, 6}, 0, 2, {1, 0, 5, 6}},
        {"skips source positions past its end", {9, 9, 9, 9}, 0, {5, 6}, 1, 3, {6, 9, 9, 9}},
        {"source index past the end copies nothing", {9}, 0, {5}, 4, 2, {9}},
        {"zero count", {9}, 3, {5}, 0, 0, {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<double> dest = c.dest;
        gm::array_copy(dest, c.destIndex, c.src, c.srcIndex, c.count);
        EXPECT_EQ(dest, c.want);
    }
}

TEST(Arrays, CopyWithinOneArrayOverlapping) {
    std::vector<double> a = {1, 2, 3, 4, 5};
    // Moving up by one needs care with the order: a plain front-to-back copy would read slots it
    // had just written and give all ones. The move down below is the mirror case, where
    // back-to-front would give all fives.
    gm::array_copy(a, 1, a, 0, 4);
    EXPECT_EQ(a, (std::vector<double>{1, 1, 2, 3, 4}));
    std::vector<double> b = {1, 2, 3, 4, 5};
    gm::array_copy(b, 0, b, 1, 4);
    EXPECT_EQ(b, (std::vector<double>{2, 3, 4, 5, 5}));
}

TEST(Arrays, DeleteInsertSort) {
    std::vector<double> a = {1, 2, 3, 4};
    gm::array_delete(a, 1, 2);
    EXPECT_EQ(a, (std::vector<double>{1, 4}));
    // A count past the end is cut to what is left, here one element. A start position past the
    // end, as in the call after it, throws.
    gm::array_delete(a, 1, 10);
    EXPECT_EQ(a, (std::vector<double>{1}));
    EXPECT_THROW(gm::array_delete(a, 3, 1), gm::Error);
    gm::array_insert(a, 0, 0.5);
    // The array holds {0.5, 1} at this point, so inserting at 4 first pads positions 2 and 3 with
    // zeros.
    gm::array_insert(a, 4, 8.0);
    EXPECT_EQ(a, (std::vector<double>{0.5, 1, 0, 0, 8}));
    // The comparator returns a signed number rather than a bool: negative puts x first, so y - x
    // sorts from largest to smallest.
    gm::array_sort(a, [](double x, double y) { return y - x; });
    EXPECT_EQ(a, (std::vector<double>{8, 1, 0.5, 0, 0}));
    // a comparator that is no order at all still leaves every element in place
    gm::array_sort(a, [](double, double) { return 1.0; });
    EXPECT_EQ(a.size(), 5u);
}

} // namespace
