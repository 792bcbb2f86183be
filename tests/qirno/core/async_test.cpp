/*
 * Follows asynchronous buffer and image loads from the starting call to the callback. A buffer
 * load records a request in the library's shared state, and its callback runs only when a
 * finished-load event is passed to the library's update function; an image load calls back before
 * it returns. Because the request maps are shared between tests, the fixture delivers what is
 * pending and empties both maps after each one. A loaded buffer or sprite belongs to whoever
 * receives it, so the tests delete it.
 */
#include "qirno/core/async.hpp"
#include "qirno/core/core_state.hpp"

#include "engine/core/async.hpp"
#include "engine/core/sprite.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Returns the library's own map by reference, so tests can count, alter and clear the pending
// requests.
auto& async_requests() { return qirno::detail::core_state().qirnoAsyncCallback; }
auto& sprite_requests() { return qirno::detail::core_state().qirnoSpriteCallback; }

// What a callback received.
template <class Result>
struct Outcome {
    std::optional<std::string> error; // the message, when there was an error
    // Equal to a default, empty handle when the load failed.
    Result result;
};

class AsyncTest : public ::testing::Test {
protected:
    void TearDown() override {
        // nothing may be left waiting for the next test
        deliver();
        async_requests().clear();
        sprite_requests().clear();
    }

    // Runs every finished load through the library, as the game's Async
    // Save/Load event does.
    static void deliver() {
        // Waits for running loads first; otherwise a load still in progress would have no event to
        // deliver yet.
        gm::async_wait_idle();
        gm::async_deliver([](gm::DsMap asyncLoad) { qirno_async_save_load_update(asyncLoad); });
    }

    // Builds a callback that appends what it receives to the given vector. It holds the vector by
    // reference, so the vector must outlive the request.
    template <class Result>
    static QIRNO_Callback<Result> recorder(std::vector<Outcome<Result>>& into) {
        return [&into](const QIRNO_Exception* error, const Result& result) {
            // Keeps a copy of the message instead of the pointer, so the outcome can be read after
            // the callback has ended.
            into.push_back({error ? std::optional<std::string>(error->Message) : std::nullopt, result});
        };
    }

    // Builds an event map by hand, with the two keys these tests need. The caller must destroy it.
    static gm::DsMap event(const gm::Value& id, bool status) {
        const gm::DsMap map = gm::ds_map_create();
        gm::ds_map_set(map, "id", id);
        gm::ds_map_set(map, "status", status);
        return map;
    }

    qirno_test::TempDir dir;
};

TEST_F(AsyncTest, LoadedBufferArrivesAtPositionZeroAndTheRequestIsGone) {
    const std::string file = dir.write("data.bin", std::string("abc"));
    std::vector<Outcome<gm::Buffer>> outcomes;
    qirno_buffer_load_async(file, recorder(outcomes));
    EXPECT_EQ(async_requests().size(), 1u);
    EXPECT_TRUE(outcomes.empty()); // never inside the starting call

    deliver();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].error);
    const gm::Buffer buffer = outcomes[0].result;
    ASSERT_TRUE(gm::buffer_exists(buffer));
    // The reader can start at once, without seeking back to the first byte.
    EXPECT_EQ(gm::buffer_tell(buffer), 0);
    EXPECT_EQ(gm::buffer_read(buffer, gm::buffer_u8), 'a');
    EXPECT_TRUE(async_requests().empty());
    gm::buffer_delete(buffer);
}

TEST_F(AsyncTest, FailedLoadGivesTheErrorAloneAndDeletesTheBuffer) {
    std::vector<Outcome<gm::Buffer>> outcomes;
    qirno_buffer_load_async(dir.file("missing.bin"), recorder(outcomes));
    // Taken before delivery, because the request that holds this handle is gone afterwards.
    const gm::Buffer pending = async_requests().begin()->second.Buffer;
    // Starts as true, so the check below fails if the callback never runs.
    bool existedDuringCallback = true;
    // Replaces the recorder with a callback that also looks, while it runs, at whether the buffer
    // still exists.
    async_requests().begin()->second.Callback = [&](const QIRNO_Exception* error, const gm::Buffer& result) {
        existedDuringCallback = gm::buffer_exists(pending);
        outcomes.push_back({error ? std::optional<std::string>(error->Message) : std::nullopt, result});
    };

    deliver();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].error, "Async load failed!");
    EXPECT_TRUE(outcomes[0].result.is_none());
    EXPECT_FALSE(existedDuringCallback);
    EXPECT_TRUE(async_requests().empty());
}

TEST_F(AsyncTest, EventsWithoutARequestAreIgnored) {
    std::vector<Outcome<gm::Buffer>> outcomes;
    qirno_buffer_load_async(dir.write("a.bin", std::string("a")), recorder(outcomes));
    // A number that belongs to no request, a string and undefined: neither update function may
    // throw on them or take them for the real request.
    const std::vector<gm::Value> ids = {987654321, "not a number", gm::undefined};
    for (const gm::Value& id : ids) {
        SCOPED_TRACE(gm::string(id));
        for (const bool status : {true, false}) {
            const gm::DsMap map = event(id, status);
            EXPECT_NO_THROW(qirno_async_save_load_update(map));
            EXPECT_NO_THROW(qirno_async_image_loaded_update(map));
            gm::ds_map_destroy(map);
        }
    }
    EXPECT_TRUE(outcomes.empty());
    // The real request is still waiting after the stray events, and the delivery below completes
    // it.
    EXPECT_EQ(async_requests().size(), 1u);
    deliver();
    ASSERT_EQ(outcomes.size(), 1u);
    gm::buffer_delete(outcomes[0].result);
}

TEST_F(AsyncTest, TwoLoadsOfOneFileGetTwoBuffersAndOneCallEach) {
    const std::string file = dir.write("twice.bin", std::string("xy"));
    std::vector<Outcome<gm::Buffer>> first;
    std::vector<Outcome<gm::Buffer>> second;
    qirno_buffer_load_async(file, recorder(first));
    qirno_buffer_load_async(file, recorder(second));
    EXPECT_EQ(async_requests().size(), 2u);

    deliver();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Sharing one buffer would make the second delete below act on a buffer already deleted.
    EXPECT_NE(first[0].result, second[0].result);
    for (const gm::Buffer buffer : {first[0].result, second[0].result}) {
        EXPECT_EQ(gm::buffer_get_size(buffer), 2);
        gm::buffer_delete(buffer);
    }
    EXPECT_TRUE(async_requests().empty());
}

TEST_F(AsyncTest, ThrowingCallbackLeavesNoStaleRequest) {
    const std::string file = dir.write("throw.bin", std::string("z"));
    gm::Buffer received;
    qirno_buffer_load_async(file, [&](const QIRNO_Exception*, const gm::Buffer& buffer) {
        // Stored before the throw, so the test can still find the buffer and delete it.
        received = buffer;
        throw QIRNO_Exception("callback failed");
    });
    EXPECT_THROW(deliver(), QIRNO_Exception);
    // The exception passes out through the update function, yet the request must not stay behind
    // to be served again.
    EXPECT_TRUE(async_requests().empty());
    // the buffer was handed over before the throw: the receiver owns it
    EXPECT_TRUE(gm::buffer_exists(received));
    gm::buffer_delete(received);
}

TEST_F(AsyncTest, ImageLoadsAtOnce) {
    gm::detail::SpriteImage image;
    image.width = 2;
    image.height = 1;
    // One frame of 2 * 1 pixels with 4 bytes each, 8 bytes in all.
    image.frames.push_back(std::vector<std::uint8_t>(2 * 1 * 4, 200));
    const gm::Sprite made = gm::detail::sprite_create(std::move(image));
    const std::string file = dir.file("ok.png");
    ASSERT_TRUE(gm::sprite_save_strip(made, file));
    // The file is written, so the sprite it was made from is no longer needed.
    gm::sprite_delete(made);

    std::vector<Outcome<gm::Sprite>> outcomes;
    qirno_sprite_add_async(file, recorder(outcomes));
    // No deliver() comes before this check, unlike in the buffer tests.
    ASSERT_EQ(outcomes.size(), 1u); // before the call returned
    EXPECT_FALSE(outcomes[0].error);
    EXPECT_TRUE(gm::sprite_exists(outcomes[0].result));
    EXPECT_EQ(gm::sprite_get_width(outcomes[0].result), 2);
    EXPECT_TRUE(sprite_requests().empty());
    gm::sprite_delete(outcomes[0].result);
}

TEST_F(AsyncTest, UnreadableImageIsAnErrorNamingTheFile) {
    // One file exists but holds no image, the other does not exist; both must report through the
    // callback.
    const std::vector<std::string> files = {dir.write("garbage.png", std::string("not a png")),
                                            dir.file("missing.png")};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::vector<Outcome<gm::Sprite>> outcomes;
        qirno_sprite_add_async(file, recorder(outcomes));
        ASSERT_EQ(outcomes.size(), 1u);
        // Guards the dereference on the next line.
        ASSERT_TRUE(outcomes[0].error);
        EXPECT_NE(outcomes[0].error->find(file), std::string::npos) << *outcomes[0].error;
        EXPECT_TRUE(outcomes[0].result.is_none());
    }
}

TEST_F(AsyncTest, RecordedImageRequestIsServedOnceAndForgottenFirst) {
    struct Case {
        const char* label;
        bool status;
        std::optional<std::string> error;
    };
    const std::vector<Case> cases = {{"loaded", true, std::nullopt}, {"failed", false, "Async load failed!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Outcome<gm::Sprite>> outcomes;
        bool recordedDuringCallback = true;
        // The request is entered by hand under id 42, since an ordinary image load is over before
        // it could be seen waiting.
        sprite_requests()[42].Callback = [&](const QIRNO_Exception* error, const gm::Sprite& sprite) {
            // Looks at the map from within the callback: the entry must already be gone, so a
            // repeated event cannot reach the callback again.
            recordedDuringCallback = sprite_requests().count(42) != 0;
            outcomes.push_back({error ? std::optional<std::string>(error->Message) : std::nullopt, sprite});
        };
        const gm::DsMap map = event(42, c.status);
        qirno_async_image_loaded_update(map);
        qirno_async_image_loaded_update(map); // a repeat finds nothing
        gm::ds_map_destroy(map);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].error, c.error);
        // On success the event's id is itself the sprite handle, so id 42 gives sprite 42; on
        // failure the handle is empty.
        EXPECT_EQ(outcomes[0].result, c.status ? gm::Sprite(42) : gm::Sprite());
        EXPECT_FALSE(recordedDuringCallback);
    }
}

TEST_F(AsyncTest, EmptyCallbackAcceptsEveryForm) {
    const QIRNO_Exception error("x");
    qirno_empty_callback();
    qirno_empty_callback(&error);
    qirno_empty_callback(&error, gm::Buffer());
    // The same function must also convert to a typed callback, as the library's load functions
    // take one.
    const QIRNO_Callback<gm::Sprite> asCallback = qirno_empty_callback;
    EXPECT_NO_THROW(asCallback(nullptr, gm::Sprite()));
    // Even a failed load is silent here, because the callback ignores the error it is given.
    EXPECT_NO_THROW(qirno_sprite_add_async(dir.file("missing.png"), qirno_empty_callback));
}

} // namespace
