/*
 * Exercises the ordinary behaviour of gm buffers: typed reads and writes, growth, wrapping,
 * alignment, seeking, copying, filling, files and the lifetime of handles. Fixture tests get most
 * buffers from make, which records the handles for TearDown to delete. Reads and writes share one
 * position, so a test seeks back before it reads what it wrote, whereas peek and poke take an
 * offset and leave the position alone. Misuse is expected to throw gm::Error; a file that is
 * missing or cannot be written gives a none handle or false.
 */
#include "engine/core/buffer.hpp"
#include "engine/core/error.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A fresh buffer per test, deleted afterwards.
class BufferTest : public ::testing::Test {
protected:
    // The handle is recorded only after creation succeeds, so TearDown has nothing to delete for a
    // create that threw. The default kind grows and alignment 1 adds no padding, which keeps
    // offsets equal to the byte counts written.
    gm::Buffer make(std::int64_t size, int kind = gm::buffer_grow, int alignment = 1) {
        gm::Buffer b = gm::buffer_create(size, kind, alignment);
        made_.push_back(b);
        return b;
    }
    std::vector<std::uint8_t> bytes(gm::Buffer b) {
        auto span = gm::buffer_get_bytes(b);
        return {span.begin(), span.end()};
    }
    // GoogleTest runs this even when an ASSERT ended the test early, so the buffers are deleted
    // then too.
    void TearDown() override {
        for (gm::Buffer b : made_) {
            gm::buffer_delete(b);
        }
    }

private:
    std::vector<gm::Buffer> made_;
};

// The message of the gm::Error that f throws, or "" when it throws none.
template <class F>
std::string error_of(F f) {
    try {
        f();
    } catch (const gm::Error& e) {
        // The text is copied into the returned string, since the pointer from what() is good only
        // as long as the exception.
        return e.what();
    }
    return "";
}

TEST_F(BufferTest, EveryNumericTypeRoundTrips) {
    const double inf = std::numeric_limits<double>::infinity();
    // written and read differ where the type cannot hold the value. size is checked twice: as the
    // position after one write and as buffer_sizeof.
    struct Case {
        const char* label;
        int type;
        double written, read;
        int size;
    };
    // Integer types drop the fraction, then keep the low bits: 263 - 256 = 7, and 200 as s8 is 200
    // - 256 = -56. Half floats round 0.1 to the nearest value they have, turn 1e6 into infinity
    // because it is above 65504, and still hold 2^-24, their smallest subnormal. 1.5 * 2^63 is too
    // large for a signed int64, so it fails if the conversion goes through one.
    const std::vector<Case> cases = {
        {"u8", gm::buffer_u8, 200, 200, 1},
        {"u8 wraps", gm::buffer_u8, 256 + 7, 7, 1},
        {"u8 of -1", gm::buffer_u8, -1, 255, 1},
        {"u8 truncates", gm::buffer_u8, 3.9, 3, 1},
        {"s8", gm::buffer_s8, -5, -5, 1},
        {"s8 wraps", gm::buffer_s8, 200, -56, 1},
        {"u16", gm::buffer_u16, 65535, 65535, 2},
        {"s16", gm::buffer_s16, -32768, -32768, 2},
        {"f16 exact", gm::buffer_f16, 1.5, 1.5, 2},
        {"f16 rounds", gm::buffer_f16, 0.1, 0.0999755859375, 2},
        {"f16 largest", gm::buffer_f16, 65504, 65504, 2},
        {"f16 overflow", gm::buffer_f16, 1e6, inf, 2},
        {"f16 subnormal", gm::buffer_f16, std::ldexp(1.0, -24), std::ldexp(1.0, -24), 2},
        {"u32", gm::buffer_u32, 4294967295.0, 4294967295.0, 4},
        {"s32", gm::buffer_s32, -2147483648.0, -2147483648.0, 4},
        {"f32 rounds to float", gm::buffer_f32, 0.1, double(0.1f), 4},
        {"f64", gm::buffer_f64, 0.1, 0.1, 8},
        {"bool true", gm::buffer_bool, 5, 1, 1},
        {"bool false", gm::buffer_bool, 0, 0, 1},
        {"u64", gm::buffer_u64, 9007199254740992.0, 9007199254740992.0, 8},
        {"u64 upper half", gm::buffer_u64, 1.5 * 9223372036854775808.0, 1.5 * 9223372036854775808.0, 8},
        {"u64 of NaN", gm::buffer_u64, std::numeric_limits<double>::quiet_NaN(), 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new empty buffer per case, so the position after the write equals the size of the
        // type.
        gm::Buffer b = make(0);
        gm::buffer_write(b, c.type, c.written);
        EXPECT_EQ(gm::buffer_tell(b), c.size);
        EXPECT_EQ(gm::buffer_sizeof(c.type), c.size);
        gm::buffer_seek(b, gm::buffer_seek_start, 0);
        // Exact comparison works because the table holds the value as stored, after rounding. NaN
        // is expected to read as 0, so no case compares NaN with itself.
        EXPECT_EQ(gm::buffer_read(b, c.type), c.read);
        EXPECT_EQ(gm::buffer_peek(b, 0, c.type), c.read);
    }
}

TEST_F(BufferTest, LittleEndianBytes) {
    gm::Buffer b = make(0);
    gm::buffer_write(b, gm::buffer_u32, 0x01020304);
    gm::buffer_write(b, gm::buffer_s16, -2);
    std::vector<std::uint8_t> got = bytes(b);
    EXPECT_EQ(got.size(), 8u); // grown to twice the 4 bytes
    got.resize(6);
    // The low byte comes first: 0x01020304 is stored as 4, 3, 2, 1, and -2, which is 0xFFFE in 16
    // bits, as FE, FF.
    EXPECT_EQ(got, (std::vector<std::uint8_t>{4, 3, 2, 1, 0xFE, 0xFF}));
}

TEST_F(BufferTest, StringsAndTexts) {
    gm::Buffer b = make(0);
    gm::buffer_write(b, gm::buffer_string, "hi");
    // A string takes its terminator along, 2 + 1 bytes, while the text after it adds just its 2.
    EXPECT_EQ(gm::buffer_tell(b), 3);
    gm::buffer_write(b, gm::buffer_text, "yo");
    EXPECT_EQ(gm::buffer_tell(b), 5);
    // Cuts off what growth left over. The text has no terminator, so its reading has to end where
    // the buffer does.
    gm::buffer_resize(b, 5);
    gm::buffer_seek(b, gm::buffer_seek_start, 0);
    EXPECT_EQ(gm::buffer_read_string(b, gm::buffer_string), "hi");
    EXPECT_EQ(gm::buffer_read_string(b, gm::buffer_text), "yo");
    EXPECT_EQ(gm::buffer_tell(b), 5);
    // a string with no terminator before the end is a read past the end
    gm::buffer_seek(b, gm::buffer_seek_start, 3);
    EXPECT_THROW(gm::buffer_read_string(b, gm::buffer_string), gm::Error);
    EXPECT_EQ(gm::buffer_peek_string(b, 0, gm::buffer_string), "hi");
    // numbers and texts do not mix
    EXPECT_THROW(gm::buffer_write(b, gm::buffer_string, 1.0), gm::Error);
    EXPECT_THROW(gm::buffer_write(b, gm::buffer_u8, "x"), gm::Error);
    EXPECT_THROW(gm::buffer_read(b, gm::buffer_text), gm::Error);
    // A type number the buffer does not know is refused like a mismatched one.
    EXPECT_THROW(gm::buffer_write(b, 99, 1.0), gm::Error);
}

TEST_F(BufferTest, GrowingBufferDoublesUntilTheWriteFits) {
    struct Case {
        const char* label;
        std::int64_t start, writeAt;
        int type;
        std::int64_t size;
    };
    // The size doubles until the end of the write fits. From 3, eight bytes need 6, then 12; from
    // 1, a byte at 100 needs 101 and gets 128. Doubling 0 would stay at 0, so an empty buffer has
    // to start from 1: 1, 2, 4 for a write that ends at 3.
    const std::vector<Case> cases = {
        {"fits: no growth", 4, 0, gm::buffer_u32, 4},    {"one doubling", 4, 4, gm::buffer_u8, 8},
        {"several doublings", 3, 0, gm::buffer_f64, 12}, {"far past the end", 1, 100, gm::buffer_u8, 128},
        {"from empty", 0, 2, gm::buffer_u8, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gm::Buffer b = make(c.start);
        gm::buffer_poke(b, c.writeAt, c.type, 1);
        EXPECT_EQ(gm::buffer_get_size(b), c.size);
        // In the case without growth this is the high byte of the u32 value 1, which is 0 as well.
        EXPECT_EQ(gm::buffer_peek(b, c.size - 1, gm::buffer_u8), 0); // new bytes are 0
    }
    gm::Buffer b = make(1);
    // Size 1 grows to 4 for this write, and the next one, ending at 5, takes it to 8.
    gm::buffer_write(b, gm::buffer_u32, 1);
    gm::buffer_write(b, gm::buffer_u8, 2);
    EXPECT_EQ(gm::buffer_get_size(b), 8);
    EXPECT_EQ(gm::buffer_tell(b), 5);
}

TEST_F(BufferTest, FixedBufferRefusesAWritePastTheEnd) {
    gm::Buffer b = make(2, gm::buffer_fixed);
    gm::buffer_write(b, gm::buffer_u8, 1);
    // Position 1 plus two bytes ends at 3, past size 2, even though the first of them would fit.
    std::string message = error_of([&] { gm::buffer_write(b, gm::buffer_u16, 1); });
    EXPECT_NE(message.find("buffer " + std::to_string(b.id)), std::string::npos) << message;
    EXPECT_NE(message.find("position 1"), std::string::npos) << message;
    EXPECT_NE(message.find("size 2"), std::string::npos) << message;
    // A refused write moves neither the position nor the size.
    EXPECT_EQ(gm::buffer_tell(b), 1);
    EXPECT_EQ(gm::buffer_get_size(b), 2);
    EXPECT_THROW(gm::buffer_poke(b, 2, gm::buffer_u8, 1), gm::Error);
}

TEST_F(BufferTest, ReadPastTheEndThrowsForEveryKind) {
    // Wrap buffers are left out because their reads run on from the start instead of passing the
    // end.
    for (int kind : {gm::buffer_fixed, gm::buffer_grow, gm::buffer_fast}) {
        SCOPED_TRACE(kind);
        gm::Buffer b = make(3, kind);
        gm::buffer_seek(b, gm::buffer_seek_start, 2);
        std::string message = error_of([&] { gm::buffer_read(b, gm::buffer_u16); });
        EXPECT_NE(message.find("position 2"), std::string::npos) << message;
        EXPECT_NE(message.find("size 3"), std::string::npos) << message;
        EXPECT_EQ(gm::buffer_tell(b), 2);
        EXPECT_THROW(gm::buffer_peek(b, 3, gm::buffer_u8), gm::Error);
        EXPECT_THROW(gm::buffer_peek(b, -1, gm::buffer_u8), gm::Error);
        // Adding the 8 bytes of an f64 to this offset would overflow, so a plain offset + size
        // check could let it through.
        EXPECT_THROW(gm::buffer_peek(b, std::numeric_limits<std::int64_t>::max(), gm::buffer_f64), gm::Error);
    }
}

TEST_F(BufferTest, WrapBufferRunsOnFromTheStart) {
    gm::Buffer b = make(4, gm::buffer_wrap);
    gm::buffer_write(b, gm::buffer_u32, 0x04030201);
    // The first write filled the ring and brought the position round to 0, so these bytes replace
    // 1 and 2, low byte first.
    gm::buffer_write(b, gm::buffer_u16, 0x0605);
    EXPECT_EQ(gm::buffer_tell(b), 2);
    EXPECT_EQ(bytes(b), (std::vector<std::uint8_t>{5, 6, 3, 4}));
    gm::buffer_seek(b, gm::buffer_seek_start, 3);
    // Reads offset 3, then offset 0: low byte 4, high byte 5.
    EXPECT_EQ(gm::buffer_read(b, gm::buffer_u16), 0x0504);
}

TEST_F(BufferTest, AlignmentPadsTypedReadsAndWrites) {
    gm::Buffer b = make(0, gm::buffer_grow, 4);
    gm::buffer_write(b, gm::buffer_u8, 1);
    gm::buffer_write(b, gm::buffer_u8, 2);
    // The second write starts at 4, not 1, and ends at 5. The position itself is not padded
    // afterwards.
    EXPECT_EQ(gm::buffer_tell(b), 5);
    EXPECT_EQ(gm::buffer_peek(b, 4, gm::buffer_u8), 2);
    gm::buffer_seek(b, gm::buffer_seek_start, 1);
    EXPECT_EQ(gm::buffer_read(b, gm::buffer_u8), 2); // aligned up to 4 first
    EXPECT_THROW(gm::buffer_create(4, gm::buffer_grow, 0), gm::Error);
}

TEST_F(BufferTest, PeekAndPokeLeaveThePosition) {
    gm::Buffer b = make(8, gm::buffer_fixed);
    gm::buffer_seek(b, gm::buffer_seek_start, 1);
    gm::buffer_poke(b, 4, gm::buffer_f32, 2.5);
    // Takes bytes 0 and 1 with its terminator, clear of the float at 4.
    gm::buffer_poke(b, 0, gm::buffer_string, "a");
    EXPECT_EQ(gm::buffer_tell(b), 1);
    EXPECT_EQ(gm::buffer_peek(b, 4, gm::buffer_f32), 2.5);
    EXPECT_EQ(gm::buffer_peek_string(b, 0, gm::buffer_string), "a");
    EXPECT_EQ(gm::buffer_tell(b), 1);
}

TEST_F(BufferTest, SeekClampsToTheBuffer) {
    gm::Buffer b = make(10, gm::buffer_fixed);
    struct Case {
        const char* label;
        int base;
        std::int64_t offset, at;
    };
    // The order matters, as one buffer serves all rows: the relative ones start where the row
    // before stopped, 4 + 3 = 7 and then 7 - 5 = 2. The size itself, 10, is a valid position.
    const std::vector<Case> cases = {
        {"start", gm::buffer_seek_start, 4, 4},
        {"relative", gm::buffer_seek_relative, 3, 7},
        {"relative back", gm::buffer_seek_relative, -5, 2},
        {"end", gm::buffer_seek_end, -1, 9},
        {"past the end", gm::buffer_seek_start, 50, 10},
        {"before the start", gm::buffer_seek_start, -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gm::buffer_seek(b, c.base, c.offset);
        EXPECT_EQ(gm::buffer_tell(b), c.at);
    }
}

TEST_F(BufferTest, CopyFillResize) {
    gm::Buffer a = make(6, gm::buffer_fixed);
    for (int i = 0; i < 6; ++i) {
        gm::buffer_poke(a, i, gm::buffer_u8, i + 1);
    }
    // Copying byte by byte from the front would read bytes already overwritten and give 1, 2, 1,
    // 2, 1, 2.
    gm::buffer_copy(a, 0, 4, a, 2); // overlapping copy reads the old bytes
    EXPECT_EQ(bytes(a), (std::vector<std::uint8_t>{1, 2, 1, 2, 3, 4}));

    gm::Buffer g = make(0);
    // Takes the bytes 3 and 4 to offset 3 of an empty buffer, which has to grow to at least 5. The
    // first is the low byte of the u16 checked next.
    gm::buffer_copy(a, 4, 2, g, 3);
    EXPECT_EQ(gm::buffer_peek(g, 3, gm::buffer_u16), 3 + 4 * 256);
    EXPECT_THROW(gm::buffer_copy(a, 5, 2, g, 0), gm::Error); // source run passes the end
    EXPECT_THROW(gm::buffer_copy(g, 0, 4, a, 4), gm::Error); // fixed destination too small

    // The last argument counts bytes, not elements: 4 bytes are two u16 values at offsets 1 to 4,
    // and the final 4 stays.
    gm::buffer_fill(a, 1, gm::buffer_u16, 0xABCD, 4);
    EXPECT_EQ(bytes(a), (std::vector<std::uint8_t>{1, 0xCD, 0xAB, 0xCD, 0xAB, 4}));
    gm::buffer_fill(a, 4, gm::buffer_u16, 0, 99); // stops at the end
    EXPECT_EQ(bytes(a), (std::vector<std::uint8_t>{1, 0xCD, 0xAB, 0xCD, 0, 0}));

    // Puts the position at 6, so that shrinking to 3 has to pull it back.
    gm::buffer_seek(a, gm::buffer_seek_end, 0);
    gm::buffer_resize(a, 3);
    EXPECT_EQ(gm::buffer_get_size(a), 3);
    EXPECT_EQ(gm::buffer_tell(a), 3);
}

TEST_F(BufferTest, SaveAndLoadReportFailure) {
    qirno_test::TempDir dir;
    gm::Buffer b = make(0);
    gm::buffer_write(b, gm::buffer_string, "saved");
    ASSERT_TRUE(gm::buffer_save(b, dir.file("b.bin")));
    // The whole buffer is saved, spare bytes from growth included, not just the part up to the
    // position.
    EXPECT_EQ(dir.read("b.bin").size(), static_cast<std::size_t>(gm::buffer_get_size(b)));

    gm::Buffer loaded = gm::buffer_load(dir.file("b.bin"));
    ASSERT_FALSE(loaded.is_none());
    EXPECT_EQ(gm::buffer_get_type(loaded), gm::buffer_grow);
    EXPECT_EQ(gm::buffer_tell(loaded), 0);
    EXPECT_EQ(gm::buffer_read_string(loaded, gm::buffer_string), "saved");
    // This handle did not come from make, so TearDown does not know it.
    gm::buffer_delete(loaded);

    ASSERT_TRUE(gm::buffer_save_ext(b, dir.file("part.bin"), 1, 3));
    EXPECT_EQ(dir.read("part.bin"), (std::vector<std::uint8_t>{'a', 'v', 'e'}));
    // A range outside the buffer is a mistake in the call and throws, unlike the file failures
    // below, which are returned.
    EXPECT_THROW(gm::buffer_save_ext(b, dir.file("part.bin"), 1, 999), gm::Error);

    EXPECT_TRUE(gm::buffer_load(dir.file("missing.bin")).is_none());
    EXPECT_TRUE(gm::buffer_load(dir.path()).is_none()); // a folder is not a file
    // Saving does not make missing parent folders.
    EXPECT_FALSE(gm::buffer_save(b, dir.file("no/such/folder/b.bin")));
    EXPECT_FALSE(gm::buffer_load_ext(b, dir.file("missing.bin"), 0));
}

TEST_F(BufferTest, StaleHandlesAreErrors) {
    gm::Buffer b = gm::buffer_create(4, gm::buffer_fixed, 1);
    gm::buffer_delete(b);
    EXPECT_FALSE(gm::buffer_exists(b));
    std::string message = error_of([&] { gm::buffer_read(b, gm::buffer_u8); });
    EXPECT_NE(message.find("does not exist"), std::string::npos) << message;
    // Created after the delete, when a reused id would let the old handle reach this new buffer.
    gm::Buffer next = make(4);
    EXPECT_NE(next.id, b.id); // ids are never reused
    EXPECT_THROW(gm::buffer_tell(gm::Buffer()), gm::Error);
    gm::buffer_delete(b); // a second delete does nothing
}

} // namespace

namespace {

TEST(UniqueBuffer, FreesOnScopeExitAndMovesOwnership) {
    // Declared outside the block, so the handles can still be tested once the owners are gone.
    gm::Buffer kept;
    gm::Buffer dropped;
    {
        gm::UniqueBuffer a(gm::buffer_create(4, gm::buffer_fixed, 1));
        gm::UniqueBuffer b(gm::buffer_create(4, gm::buffer_fixed, 1));
        dropped = a.get();
        // Ownership leaves b, which becomes none; otherwise both would delete the same buffer at
        // the end of the block.
        gm::UniqueBuffer moved = std::move(b);
        EXPECT_TRUE(b.is_none());
        // release gives up the handle without deleting the buffer, so the test has to delete it
        // itself at the end.
        kept = moved.release();
        EXPECT_TRUE(moved.is_none());
    }
    EXPECT_FALSE(gm::buffer_exists(dropped));
    EXPECT_TRUE(gm::buffer_exists(kept));
    gm::buffer_delete(kept);
}

} // namespace
