/*
 * Tests copying an array of values and moving numbers between arrays and a binary buffer. The
 * buffer functions work at the buffer's current position and advance it, so a test has to seek
 * back before reading what it wrote.
 */
#include "qirno/core/array.hpp"
#include "qirno/core/exception.hpp"

#include "engine/core/value.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ArrayClone, ShallowCopy) {
    EXPECT_TRUE(qirno_array_clone(std::vector<gm::Value>{}).empty());

    const gm::Value shared = gm::Value::make_struct();
    std::vector<gm::Value> source = {1, shared};
    std::vector<gm::Value> clone = qirno_array_clone(source);
    // Replacing an element touches the clone only; changing a struct through its element, as
    // below, reaches both arrays.
    clone[0] = 2;
    EXPECT_EQ(source[0], gm::Value(1));
    // a struct element is shared, not copied
    clone[1].set("x", 5);
    EXPECT_EQ(source[1].get("x"), gm::Value(5));
}

// A fresh growing buffer per test, deleted after it.
class ArrayBufferTest : public ::testing::Test {
protected:
    void TearDown() override { gm::buffer_delete(buffer); }
    // Starts at one byte, so the writes in these tests rely on the buffer growing.
    gm::Buffer buffer = gm::buffer_create(1, gm::buffer_grow, 1);
};

TEST_F(ArrayBufferTest, RoundTripWritesValuesOnly) {
    qirno_array_to_buffer({1, 2, 3}, buffer, gm::buffer_f32);
    // Three 4-byte floats and nothing else: no length is stored, so the reader must be told the
    // count.
    EXPECT_EQ(gm::buffer_tell(buffer), 12);
    gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
    EXPECT_EQ(qirno_array_from_buffer(buffer, gm::buffer_f32, 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(gm::buffer_tell(buffer), 12);
}

TEST_F(ArrayBufferTest, SizeIsTruncatedAndNoneBelowOne) {
    qirno_array_to_buffer({7, 8, 9}, buffer, gm::buffer_u8);
    struct Case {
        double size;
        std::vector<double> expected;
    };
    // 2.9 is cut to 2 and 0.5 to 0, and a count below one gives an empty array.
    const std::vector<Case> cases = {{2.9, {7, 8}}, {0, {}}, {-3, {}}, {0.5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
        EXPECT_EQ(qirno_array_from_buffer(buffer, gm::buffer_u8, c.size), c.expected);
    }
}

TEST_F(ArrayBufferTest, CountBeyondTheBytesLeftThrowsBeforeReading) {
    qirno_array_to_buffer({1, 2}, buffer, gm::buffer_f32);
    // Of the 8 bytes written 4 are left, room for one float, so even a count of 2 is too many.
    gm::buffer_seek(buffer, gm::buffer_seek_start, 4);
    for (const double size : {2.0, 1e12}) {
        SCOPED_TRACE(size);
        EXPECT_THROW(qirno_array_from_buffer(buffer, gm::buffer_f32, size), QIRNO_Exception);
        // An unmoved position shows that nothing was read before the throw.
        EXPECT_EQ(gm::buffer_tell(buffer), 4);
    }
}

} // namespace
