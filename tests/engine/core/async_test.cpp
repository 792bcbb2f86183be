/*
 * Checks that buffer loads and saves run on a worker and report back only when async_deliver() is
 * called. A test starts its operations, waits for the worker to go idle, then delivers; the
 * handler gets a map with the operation's id and status. Loaded bytes reach the buffer at
 * delivery, whereas saved bytes are copied when the save starts. Undelivered events are shared by
 * the whole process, so the fixture drains them after each test.
 */
#include "engine/core/async.hpp"
#include "engine/core/error.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plain copies of the two map values, needed because the map is destroyed once the handler
// returns.
struct Event {
    std::int64_t id;
    bool status;
};

// Starts nothing itself: each test starts loads, waits for the worker, then
// delivers, so the order of events is deterministic.
class AsyncTest : public ::testing::Test {
protected:
    // Hands over what has finished so far and does not wait, so call async_wait_idle() first when
    // a particular event is expected.
    std::vector<Event> deliver() {
        std::vector<Event> events;
        gm::async_deliver([&](gm::DsMap asyncLoad) {
            events.push_back({static_cast<std::int64_t>(gm::ds_map_find_value(asyncLoad, gm::Value("id")).as_real()),
                              gm::ds_map_find_value(asyncLoad, gm::Value("status")).as_bool()});
        });
        return events;
    }
    // Waiting comes first, since an operation still running would finish after the drain and its
    // event would turn up in the next test.
    void TearDown() override {
        gm::async_wait_idle();
        deliver();
    }
    qirno_test::TempDir dir;
};

TEST_F(AsyncTest, LoadSucceedsAndBytesArriveAtDelivery) {
    // The length is given explicitly so the bytes are taken by count, not up to a terminator.
    std::string path = dir.write("data.bin", std::string("\x01\x02\x03\x04\x05", 5));
    gm::Buffer b = gm::buffer_create(1, gm::buffer_grow, 1);
    // A size of -1 loads the whole file.
    std::int64_t id = gm::buffer_load_async(b, path, 0, -1);
    gm::async_wait_idle();
    EXPECT_EQ(gm::buffer_get_size(b), 1); // nothing is written before delivery
    std::vector<Event> events = deliver();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, id);
    EXPECT_TRUE(events[0].status);
    // The bytes 01 02 03 04 read as a little-endian number give 0x04030201.
    EXPECT_EQ(gm::buffer_peek(b, 0, gm::buffer_u32), 0x04030201);
    EXPECT_EQ(gm::buffer_get_size(b), 5); // sized to the file, not doubled
    EXPECT_EQ(gm::buffer_tell(b), 0);
    EXPECT_TRUE(deliver().empty()); // each event once
    gm::buffer_delete(b);
}

TEST_F(AsyncTest, OffsetAndSizeLimitTheLoad) {
    std::string path = dir.write("data.bin", "abcdef");
    gm::Buffer b = gm::buffer_create(2, gm::buffer_grow, 1);
    // The 2 is a position in the buffer, not in the file: the file's first three bytes, "abc",
    // land at 2 to 4 and the buffer grows to hold them.
    gm::buffer_load_async(b, path, 2, 3);
    gm::async_wait_idle();
    ASSERT_EQ(deliver().size(), 1u);
    auto bytes = gm::buffer_get_bytes(b);
    EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 5), "abc");
    gm::buffer_delete(b);
}

TEST_F(AsyncTest, FailuresReportStatusFalse) {
    std::string path = dir.write("data.bin", "abcdef");
    gm::Buffer b = gm::buffer_create(0, gm::buffer_grow, 1);
    // Fixed at two bytes, so the six-byte file cannot fit and the buffer cannot grow.
    gm::Buffer small = gm::buffer_create(2, gm::buffer_fixed, 1);
    gm::Buffer gone = gm::buffer_create(0, gm::buffer_grow, 1);
    std::int64_t missing = gm::buffer_load_async(b, dir.file("missing.bin"), 0, -1);
    std::int64_t tooSmall = gm::buffer_load_async(small, path, 0, -1);
    std::int64_t deleted = gm::buffer_load_async(gone, path, 0, -1);
    // Deleted after the load starts but before delivery, which must then report a failure and not
    // write to a buffer that is gone.
    gm::buffer_delete(gone);
    gm::async_wait_idle();
    std::vector<Event> events = deliver();
    ASSERT_EQ(events.size(), 3u);
    for (const Event& e : events) {
        SCOPED_TRACE(e.id);
        // Matched against all three ids because the order of the events is not part of the check.
        EXPECT_TRUE(e.id == missing || e.id == tooSmall || e.id == deleted);
        EXPECT_FALSE(e.status);
    }
    EXPECT_EQ(gm::buffer_get_size(b), 0);
    gm::buffer_delete(b);
    gm::buffer_delete(small);
}

TEST_F(AsyncTest, OverlappingLoadsOfOneFileGetTwoIdsAndTwoEvents) {
    std::string path = dir.write("data.bin", "xyz");
    gm::Buffer a = gm::buffer_create(0, gm::buffer_grow, 1);
    gm::Buffer b = gm::buffer_create(0, gm::buffer_grow, 1);
    std::int64_t first = gm::buffer_load_async(a, path, 0, -1);
    std::int64_t second = gm::buffer_load_async(b, path, 0, -1);
    EXPECT_NE(first, second);
    gm::async_wait_idle();
    std::vector<Event> events = deliver();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].id, events[1].id);
    EXPECT_TRUE(events[0].status && events[1].status);
    EXPECT_EQ(gm::buffer_get_size(a), 3);
    EXPECT_EQ(gm::buffer_get_size(b), 3);
    gm::buffer_delete(a);
    gm::buffer_delete(b);
}

TEST_F(AsyncTest, NothingIsDeliveredInsideTheStartingCall) {
    std::string path = dir.write("data.bin", "x");
    gm::Buffer b = gm::buffer_create(0, gm::buffer_grow, 1);
    bool delivered = false;
    gm::async_deliver([&](gm::DsMap) { delivered = true; }); // nothing started yet
    gm::buffer_load_async(b, path, 0, -1);
    // Would be true if starting a load called the handler given earlier.
    EXPECT_FALSE(delivered);
    EXPECT_EQ(gm::buffer_get_size(b), 0);
    gm::async_wait_idle();
    EXPECT_EQ(deliver().size(), 1u);
    gm::buffer_delete(b);
}

TEST_F(AsyncTest, MapGoesAfterTheHandlerAndAThrowKeepsTheRest) {
    std::string path = dir.write("data.bin", "x");
    gm::Buffer b = gm::buffer_create(0, gm::buffer_grow, 1);
    gm::buffer_load_async(b, path, 0, -1);
    gm::buffer_load_async(b, path, 0, -1);
    gm::async_wait_idle();
    // Keeps the map's handle beyond the handler, to check afterwards that the map was destroyed
    // despite the throw.
    gm::DsMap seen;
    EXPECT_THROW(gm::async_deliver([&](gm::DsMap asyncLoad) {
                     seen = asyncLoad;
                     throw gm::Error("handler failed");
                 }),
                 gm::Error);
    EXPECT_FALSE(gm::ds_map_is_map(seen));
    // Two loads were started; the event whose handler threw counts as delivered, so one is left.
    EXPECT_EQ(deliver().size(), 1u);
    gm::buffer_delete(b);
}

TEST_F(AsyncTest, SaveWritesTheBytesCopiedAtTheStart) {
    gm::Buffer b = gm::buffer_create(4, gm::buffer_fixed, 1);
    gm::buffer_poke(b, 0, gm::buffer_u32, 0x64636261); // "abcd"
    // From offset 1, two bytes: "bc" out of "abcd".
    std::int64_t id = gm::buffer_save_async(b, dir.file("out.bin"), 1, 2);
    gm::buffer_poke(b, 0, gm::buffer_u32, 0); // later changes do not reach the file
    gm::async_wait_idle();
    std::vector<Event> events = deliver();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, id);
    EXPECT_TRUE(events[0].status);
    EXPECT_EQ(dir.read("out.bin"), (std::vector<std::uint8_t>{'b', 'c'}));
    // Bytes 3 to 4 run past the four-byte buffer, so the call itself throws; the single event
    // below shows that it queued nothing.
    EXPECT_THROW(gm::buffer_save_async(b, dir.file("out.bin"), 3, 2), gm::Error);
    // A file that cannot be written is found out by the worker, so it arrives as a false status
    // and not as an exception.
    gm::buffer_save_async(b, dir.file("no/folder/out.bin"), 0, -1);
    gm::async_wait_idle();
    events = deliver();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].status);
    gm::buffer_delete(b);
}

} // namespace
