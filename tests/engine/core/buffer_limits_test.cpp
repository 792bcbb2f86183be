/*
 * Drives gm buffers with offsets, counts and sizes at the ends of the int64 range or just past
 * gm::buffer_size_max. Tests mostly work on buffers of a few bytes, pass one extreme argument and
 * then compare the raw bytes, the position or the size, so arithmetic that overflowed would show
 * up as a wrong byte or a missing refusal. Direct calls refuse with a gm::Error, whose text
 * error_of hands back for searching. The async load reports failure through an event map instead,
 * so its test waits for idle before it delivers events.
 */
#include "engine/core/async.hpp"
#include "engine/core/buffer.hpp"
#include "engine/core/ds.hpp"
#include "engine/core/error.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::int64_t exact_integer_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t smallest_int64 = std::numeric_limits<std::int64_t>::min();

// Copies the bytes out, so the result can be compared or resized without touching the buffer
// behind the span.
std::vector<std::uint8_t> bytes_of(gm::Buffer b) {
    auto span = gm::buffer_get_bytes(b);
    return {span.begin(), span.end()};
}

// An empty result means nothing was thrown; a search for the expected text then finds nothing and
// the check fails. Exceptions of other types pass through and fail the test.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const gm::Error& e) {
        return e.what();
    }
    return "";
}

// INT64_MAX is 2^63 - 1, and 2^63 leaves 1 over 7: INT64_MAX - 1 stands for
// offset 6 of a 7-byte wrap buffer.
TEST(BufferLimits, WrapOffsetsNearTheTopOfTheRangeWrapLikeSmallOnes) {
    gm::UniqueBuffer b(gm::buffer_create(7, gm::buffer_wrap, 1));
    // The low byte 1 lands on offset 6, and the other three run on to offsets 0, 1 and 2.
    gm::buffer_poke(b.get(), exact_integer_max - 1, gm::buffer_u32, 0x04030201);
    EXPECT_EQ(bytes_of(b.get()), (std::vector<std::uint8_t>{2, 3, 4, 0, 0, 0, 1}));
    EXPECT_EQ(gm::buffer_peek(b.get(), exact_integer_max - 1, gm::buffer_u32), 0x04030201);
    EXPECT_EQ(gm::buffer_peek(b.get(), 6, gm::buffer_u32), 0x04030201);

    // Three bytes with the terminator: 'a' at offset 6, 'b' at 0 and the zero at 1, so reading the
    // string back has to cross the seam too.
    gm::buffer_poke(b.get(), exact_integer_max - 1, gm::buffer_string, "ab");
    EXPECT_EQ(gm::buffer_peek_string(b.get(), exact_integer_max - 1, gm::buffer_string), "ab");

    // a copy out of and into a wrap buffer at such offsets
    gm::UniqueBuffer out(gm::buffer_create(0, gm::buffer_grow, 1));
    // Length 3 takes the terminator along, which the string read from the copy needs.
    gm::buffer_copy(b.get(), exact_integer_max - 1, 3, out.get(), 0);
    EXPECT_EQ(gm::buffer_peek_string(out.get(), 0, gm::buffer_string), "ab");
    gm::UniqueBuffer ring(gm::buffer_create(7, gm::buffer_wrap, 1));
    gm::buffer_copy(out.get(), 0, 3, ring.get(), exact_integer_max - 1);
    EXPECT_EQ(bytes_of(ring.get()), (std::vector<std::uint8_t>{'b', 0, 0, 0, 0, 0, 'a'}));

    // a run longer than the ring leaves its last bytes, as writing them one by one would
    gm::UniqueBuffer long_run(gm::buffer_create(10, gm::buffer_fixed, 1));
    for (int i = 0; i < 10; ++i) {
        gm::buffer_poke(long_run.get(), i, gm::buffer_u8, i + 1);
    }
    gm::UniqueBuffer small(gm::buffer_create(4, gm::buffer_wrap, 1));
    // Source byte i goes to (1 + i) mod 4. The last four, 7 to 10 at i = 6 to 9, land on 3, 0, 1
    // and 2, which gives 8, 9, 10, 7.
    gm::buffer_copy(long_run.get(), 0, 10, small.get(), 1);
    EXPECT_EQ(bytes_of(small.get()), (std::vector<std::uint8_t>{8, 9, 10, 7}));
    // and a wrap source read past its size runs round it again
    gm::UniqueBuffer twice(gm::buffer_create(0, gm::buffer_grow, 1));
    gm::buffer_copy(small.get(), 2, 6, twice.get(), 0);
    std::vector<std::uint8_t> got = bytes_of(twice.get());
    // The growing buffer can end up larger than the six bytes copied, so any spare ones are cut
    // before comparing.
    got.resize(6);
    EXPECT_EQ(got, (std::vector<std::uint8_t>{10, 7, 8, 9, 10, 7}));
}

TEST(BufferLimits, SeekSaturatesInsteadOfOverflowing) {
    struct Case {
        const char* label;
        int kind;
        int base;
        std::int64_t offset, at;
    };
    // Adding 3 to the largest int64 would overflow. A fixed buffer stops at 0 or at its size 7,
    // while a wrap buffer takes the sum modulo 7. As 8 leaves 1 over 7, so does 2^63 = 8^21;
    // moving back by 2^63 from 3 is therefore one step back, to 2.
    const std::vector<Case> cases = {
        {"fixed, forward from 3", gm::buffer_fixed, gm::buffer_seek_relative, exact_integer_max, 7},
        {"fixed, back from 3", gm::buffer_fixed, gm::buffer_seek_relative, smallest_int64, 0},
        {"fixed, forward from the end", gm::buffer_fixed, gm::buffer_seek_end, exact_integer_max, 7},
        {"wrap, forward from 3", gm::buffer_wrap, gm::buffer_seek_relative, exact_integer_max, 3}, // 2^63 - 1 = 0 mod 7
        {"wrap, back from 3", gm::buffer_wrap, gm::buffer_seek_relative, smallest_int64, 2},       // -2^63 = -1 mod 7
        {"wrap, forward from the end", gm::buffer_wrap, gm::buffer_seek_end, exact_integer_max, 0}, // 7 + 0 = 0 mod 7
        {"wrap, back from the start", gm::buffer_wrap, gm::buffer_seek_start, smallest_int64, 6},   // -1 mod 7
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gm::UniqueBuffer b(gm::buffer_create(7, c.kind, 1));
        // The relative cases count from here; those with a start or end base do not depend on it.
        gm::buffer_seek(b.get(), gm::buffer_seek_start, 3);
        gm::buffer_seek(b.get(), c.base, c.offset);
        EXPECT_EQ(gm::buffer_tell(b.get()), c.at);
    }
}

TEST(BufferLimits, FillNearTheTopOfTheRangeStopsAtTheEnd) {
    gm::UniqueBuffer b(gm::buffer_create(6, gm::buffer_fixed, 1));
    gm::buffer_fill(b.get(), exact_integer_max - 1, gm::buffer_u8, 9, 10); // starts past the end: writes nothing
    // Offset 6 is the end itself, so not even one element fits, whatever the count.
    gm::buffer_fill(b.get(), 6, gm::buffer_u8, 9, exact_integer_max);
    EXPECT_EQ(bytes_of(b.get()), (std::vector<std::uint8_t>(6, 0)));
    // Four bytes remain from offset 2, room for two u16 values. Multiplying this count by the
    // element size would overflow.
    gm::buffer_fill(b.get(), 2, gm::buffer_u16, 0x0101, exact_integer_max); // to the end, and no further
    EXPECT_EQ(bytes_of(b.get()), (std::vector<std::uint8_t>{0, 0, 1, 1, 1, 1}));

    gm::UniqueBuffer aligned(gm::buffer_create(8, gm::buffer_fixed, 4));
    // Alignment 4 moves the start from 1 up to 4. The next element would be aligned up to 8, the
    // end, so one byte is written.
    gm::buffer_fill(aligned.get(), 1, gm::buffer_u8, 5, exact_integer_max);
    EXPECT_EQ(bytes_of(aligned.get()), (std::vector<std::uint8_t>{0, 0, 0, 0, 5, 0, 0, 0}));
}

// Each case would ask for more memory than the engine gives a buffer; each is
// refused by name before anything is allocated, and leaves the buffers as
// they were.
TEST(BufferLimits, SizesPastTheLimitAreRefusedByName) {
    // Taken from the constant, so the expected message follows the limit if that changes.
    const std::string limit = std::to_string(gm::buffer_size_max);
    gm::UniqueBuffer grow(gm::buffer_create(4, gm::buffer_grow, 1));
    gm::UniqueBuffer ring(gm::buffer_create(7, gm::buffer_wrap, 1));
    gm::UniqueBuffer fixed(gm::buffer_create(4, gm::buffer_fixed, 1));
    struct Case {
        const char* label;
        std::function<void()> call;
    };
    // The cases share the three buffers, so a call that got through could also upset the size
    // checks of later ones. Copying ring to ring needs no room beyond its 7 bytes, yet the length
    // of the run alone gets it refused. Four bytes at INT64_MAX - 2 would end at 2^63 + 1, which
    // int64 cannot hold.
    const std::vector<Case> cases = {
        {"create one byte past", [] { gm::buffer_create(gm::buffer_size_max + 1, gm::buffer_fixed, 1); }},
        {"create the largest size", [] { gm::buffer_create(exact_integer_max, gm::buffer_grow, 1); }},
        {"resize", [&] { gm::buffer_resize(grow.get(), gm::buffer_size_max + 1); }},
        {"resize a wrap buffer", [&] { gm::buffer_resize(ring.get(), exact_integer_max); }},
        {"poke a tebibyte in", [&] { gm::buffer_poke(grow.get(), std::int64_t(1) << 40, gm::buffer_u8, 1); }},
        {"poke at the top of the range",
         [&] { gm::buffer_poke(grow.get(), exact_integer_max - 1, gm::buffer_u32, 1); }},
        {"poke just past the limit", [&] { gm::buffer_poke(grow.get(), gm::buffer_size_max, gm::buffer_u8, 1); }},
        {"copy an unbounded run out of a ring",
         [&] { gm::buffer_copy(ring.get(), 0, exact_integer_max, grow.get(), 0); }},
        {"copy a run past the limit", [&] { gm::buffer_copy(ring.get(), 0, gm::buffer_size_max + 1, ring.get(), 0); }},
        {"copy to far into a growing buffer",
         [&] { gm::buffer_copy(fixed.get(), 0, 4, grow.get(), exact_integer_max - 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string message = error_of(c.call);
        EXPECT_NE(message.find("limit of " + limit + " bytes"), std::string::npos) << message;
        // An unchanged size shows that the refusal came before any growth.
        EXPECT_EQ(gm::buffer_get_size(grow.get()), 4);
        EXPECT_EQ(gm::buffer_get_size(ring.get()), 7);
    }
    // a fixed buffer far past its end is still a write past the end
    std::string message = error_of([&] { gm::buffer_poke(fixed.get(), exact_integer_max - 1, gm::buffer_u32, 1); });
    EXPECT_NE(message.find("passes the end (size 4)"), std::string::npos) << message;
}

TEST(BufferLimits, LoadingFarIntoAGrowingBufferIsRefused) {
    qirno_test::TempDir dir;
    std::string path = dir.write("four.bin", "abcd");
    gm::UniqueBuffer grow(gm::buffer_create(4, gm::buffer_grow, 1));
    // The file has four bytes, so its end would lie at 2^63 + 1, outside int64.
    std::string message = error_of([&] { gm::buffer_load_ext(grow.get(), path, exact_integer_max - 2); });
    EXPECT_NE(message.find("limit of"), std::string::npos) << message;
    EXPECT_EQ(gm::buffer_get_size(grow.get()), 4);
}

// A sparse file: its size costs no disk.
TEST(BufferLimits, AFileLargerThanAnyBufferIsRefusedUnread) {
    qirno_test::TempDir dir;
    const std::string path = dir.file("huge.bin");
    // Writing first creates the empty file; truncate then extends it to one byte past the limit
    // without storing data. The rest means nothing without that file, hence ASSERT.
    ASSERT_EQ(truncate(dir.write("huge.bin", "").c_str(), gm::buffer_size_max + 1), 0);
    std::string message = error_of([&] { gm::buffer_load(path); });
    EXPECT_NE(message.find("limit of " + std::to_string(gm::buffer_size_max) + " bytes"), std::string::npos) << message;
    gm::UniqueBuffer grow(gm::buffer_create(4, gm::buffer_grow, 1));
    EXPECT_NE(error_of([&] { gm::buffer_load_ext(grow.get(), path, 0); }).find("limit of"), std::string::npos);
    EXPECT_EQ(gm::buffer_get_size(grow.get()), 4);

    // The caller gets no exception from this form: the failure arrives later, as a single event
    // whose status is false.
    gm::buffer_load_async(grow.get(), path, 0, -1);
    // Must come before delivery, or the load may still be running and the count below would stay
    // 0.
    gm::async_wait_idle();
    int events = 0;
    gm::async_deliver([&](gm::DsMap map) {
        ++events;
        EXPECT_FALSE(gm::ds_map_find_value(map, gm::Value("status")).as_bool());
    });
    EXPECT_EQ(events, 1);
    EXPECT_EQ(gm::buffer_get_size(grow.get()), 4);
}

// An integer argument picks the number overload, not the text one.
TEST(BufferLimits, IntegerArgumentsWriteNumbers) {
    gm::UniqueBuffer b(gm::buffer_create(0, gm::buffer_grow, 1));
    // A literal 0 can also convert to a null char pointer, which makes it the likeliest integer to
    // reach a text overload by mistake.
    gm::buffer_write(b.get(), gm::buffer_u32, 0);
    gm::buffer_write(b.get(), gm::buffer_u8, 7);
    gm::buffer_write(b.get(), gm::buffer_s16, -2L);
    gm::buffer_write(b.get(), gm::buffer_u64, std::uint64_t(1) << 40);
    gm::buffer_seek(b.get(), gm::buffer_seek_start, 0);
    EXPECT_EQ(gm::buffer_read(b.get(), gm::buffer_u32), 0);
    EXPECT_EQ(gm::buffer_read(b.get(), gm::buffer_u8), 7);
    EXPECT_EQ(gm::buffer_read(b.get(), gm::buffer_s16), -2);
    // 2^40, which a double holds exactly.
    EXPECT_EQ(gm::buffer_read(b.get(), gm::buffer_u64), 1099511627776.0);
    gm::buffer_write(b.get(), gm::buffer_string, "still text");
    // The numbers before it take 4 + 1 + 2 + 8 = 15 bytes, so the text starts at 15.
    EXPECT_EQ(gm::buffer_peek_string(b.get(), 15, gm::buffer_string), "still text");
}

} // namespace
