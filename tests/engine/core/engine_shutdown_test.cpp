#include "engine/engine_shutdown.hpp"
#include "engine/engine_state.hpp"

#include "engine/core/async.hpp"
#include "engine/core/buffer.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/ds.hpp"
#include "engine/core/files.hpp"
#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/core/sprite.hpp"
#include "engine/core/strings.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One kind of engine resource: how a test makes one and asks after it.
struct ResourceKind {
    const char* label;
    std::function<std::int64_t()> make;
    std::function<bool(std::int64_t)> exists;
};

std::vector<ResourceKind> resource_kinds(const qirno_test::TempDir& dir) {
    return {
        {"buffer", [] { return gm::buffer_create(4, gm::buffer_grow, 1).id; },
         [](std::int64_t id) { return gm::buffer_exists(gm::Buffer(id)); }},
        {"ds_map", [] { return gm::ds_map_create().id; },
         [](std::int64_t id) { return gm::ds_map_is_map(gm::DsMap(id)); }},
        {"ds_list", [] { return gm::ds_list_create().id; },
         [](std::int64_t id) { return gm::ds_list_exists(gm::DsList(id)); }},
        {"ds_stack", [] { return gm::ds_stack_create().id; },
         [](std::int64_t id) { return gm::ds_stack_exists(gm::DsStack(id)); }},
        {"ds_grid", [] { return gm::ds_grid_create(2, 2).id; },
         [](std::int64_t id) { return gm::ds_grid_exists(gm::DsGrid(id)); }},
        {"sprite",
         [] {
             gm::detail::SpriteImage image;
             image.width = 1;
             image.height = 1;
             image.frames = {{1, 2, 3, 4}};
             return gm::detail::sprite_create(image).id;
         },
         [](std::int64_t id) { return gm::sprite_exists(gm::Sprite(id)); }},
        // a closed text file is a gm::Error to use, so it exists while writing to it works
        {"text file", [&dir] { return gm::file_text_open_write(dir.file("out.txt")).id; },
         [](std::int64_t id) {
             try {
                 gm::file_text_write_string(gm::TextFile(id), "");
                 return true;
             } catch (const gm::Error&) {
                 return false;
             }
         }},
    };
}

TEST(EngineShutdown, ResourcesAreGoneAndIdsCountFromZeroAgain) {
    qirno_test::TempDir dir;
    const std::vector<ResourceKind> kinds = resource_kinds(dir);
    gm::engine_shutdown(); // whatever earlier tests in this process left
    std::vector<std::vector<std::int64_t>> made;
    for (const ResourceKind& kind : kinds) {
        SCOPED_TRACE(kind.label);
        made.push_back({kind.make(), kind.make()});
        EXPECT_EQ(made.back(), (std::vector<std::int64_t>{0, 1}));
        EXPECT_TRUE(kind.exists(made.back()[0]));
    }
    gm::engine_shutdown();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k].label);
        for (std::int64_t id : made[k]) EXPECT_FALSE(kinds[k].exists(id)) << id;
        EXPECT_EQ(kinds[k].make(), 0);
    }
    gm::engine_shutdown();
}

TEST(EngineShutdown, ClosesOpenTextFilesWithWhatWasWritten) {
    qirno_test::TempDir dir;
    gm::TextFile file = gm::file_text_open_write(dir.file("log.txt"));
    gm::file_text_write_string(file, "kept");
    gm::engine_shutdown();
    EXPECT_EQ(dir.read("log.txt"), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_THROW(gm::file_text_close(file), gm::Error);
}

TEST(EngineShutdown, HooksAndSettingsReturnToDefaults) {
    std::vector<std::string> hooked;
    const std::string startFolder = std::filesystem::current_path().string() + "/";
    struct Case {
        const char* label;
        std::function<void()> change;
        std::function<bool()> is_default;
    };
    const std::vector<Case> cases = {
        {"debug output hook",
         [&] { gm::set_debug_output_hook([&](const std::string& line) { hooked.push_back(line); }); },
         [&] {
             gm::show_debug_message("to stderr, not the hook");
             return hooked.empty();
         }},
        {"working directory", [] { gm::set_working_directory("/somewhere/else"); },
         [&] { return gm::working_directory() == startFolder; }},
        {"os type", [] { gm::set_os_type_for_tests(gm::os_windows); }, [] { return gm::os_type() == gm::os_linux; }},
        {"game speed", [] { gm::game_set_speed(30, gm::gamespeed_fps); },
         [] { return gm::game_get_speed(gm::gamespeed_fps) == 60; }},
        // a new game draws its first sprite under the identity, not under
        // the last game's camera and model
        {"current matrices",
         [] {
             gm::matrix_set(gm::matrix_world, gm::matrix_build(1, 2, 3, 0, 0, 0, 1, 1, 1));
             gm::matrix_set(gm::matrix_view, gm::matrix_build(0, 0, 0, 10, 0, 0, 1, 1, 1));
         },
         [] {
             return gm::matrix_get(gm::matrix_world) == gm::matrix_build_identity() &&
                    gm::matrix_get(gm::matrix_view) == gm::matrix_build_identity();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.change();
        EXPECT_FALSE(c.is_default());
        hooked.clear();
        gm::engine_shutdown();
        EXPECT_TRUE(c.is_default());
    }
    EXPECT_FALSE(gm::set_debug_output_hook({})); // nothing was left to replace
}

TEST(EngineShutdown, DropsPendingAsyncRequestsAndJoinsTheWorker) {
    qirno_test::TempDir dir;
    const std::string path = dir.write("data.bin", "abcd");
    gm::engine_shutdown();
    gm::Buffer target = gm::buffer_create(0, gm::buffer_grow, 1);
    // some of these are still waiting when the shutdown comes, some done, one perhaps running
    for (int i = 0; i < 16; ++i) gm::buffer_load_async(target, path, 0, -1);
    gm::buffer_save_async(target, dir.file("saved.bin"), 0, -1);
    ASSERT_TRUE(gm::detail::core_state().async.running());
    gm::engine_shutdown();

    int delivered = 0;
    gm::async_wait_idle();
    gm::async_deliver([&](gm::DsMap) { ++delivered; });
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(gm::detail::core_state().async.running());

    // and the fresh state loads as a fresh process would, request ids from 1
    gm::Buffer fresh = gm::buffer_create(0, gm::buffer_grow, 1);
    EXPECT_EQ(gm::buffer_load_async(fresh, path, 0, -1), 1);
    gm::async_wait_idle();
    gm::async_deliver([&](gm::DsMap asyncLoad) {
        ++delivered;
        EXPECT_TRUE(gm::ds_map_find_value(asyncLoad, "status").as_bool());
    });
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(gm::buffer_get_size(fresh), 4);
    gm::engine_shutdown();
}

// A save and quit: every save asked for right before the shutdown is on the
// disk, whole, when it returns; one that cannot be written is said, since
// its completion event never comes.
TEST(EngineShutdown, WritesEverySaveAskedForBeforeIt) {
    qirno_test::TempDir dir;
    gm::engine_shutdown();
    // large enough that the worker is still on the first when the shutdown comes
    constexpr std::size_t save_size = 4u << 20;
    const std::vector<std::string> names = {"a.sav", "b.sav", "c.sav", "d.sav"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const gm::Buffer b = gm::buffer_create(static_cast<std::int64_t>(save_size), gm::buffer_fixed, 1);
        const auto bytes = gm::buffer_get_bytes(b);
        std::fill(bytes.begin(), bytes.end(), static_cast<std::uint8_t>('a' + i));
        gm::buffer_save_async(b, dir.file(names[i]), 0, -1);
        gm::buffer_delete(b); // the bytes were copied when the save was asked for
    }
    const gm::Buffer small = gm::buffer_create(4, gm::buffer_fixed, 1);
    const std::int64_t refused = gm::buffer_save_async(small, dir.file("no/folder/e.sav"), 0, -1);
    std::vector<std::string> said;
    gm::set_debug_output_hook([&said](const std::string& line) { said.push_back(line); });
    gm::engine_shutdown();

    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::vector<std::uint8_t> written = dir.read(names[i]);
        EXPECT_EQ(written.size(), save_size);
        EXPECT_EQ(std::count(written.begin(), written.end(), static_cast<std::uint8_t>('a' + i)),
                  static_cast<std::ptrdiff_t>(written.size()));
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "buffer_save_async: request " + std::to_string(refused) + " could not write " +
                           dir.file("no/folder/e.sav"));
}

TEST(EngineShutdown, FreeingAfterTheShutdownDoesNothingAndMakesNoState) {
    gm::UniqueBuffer buffer(gm::buffer_create(4, gm::buffer_fixed, 1));
    const gm::DsMap map = gm::ds_map_create();
    const gm::DsList list = gm::ds_list_create();
    const gm::Sprite sprite = gm::detail::sprite_create({});
    gm::engine_shutdown();
    gm::engine_shutdown(); // twice is harmless
    buffer.reset();
    gm::ds_map_destroy(map);
    gm::ds_list_destroy(list);
    gm::sprite_delete(sprite);
    EXPECT_FALSE(gm::buffer_exists(buffer.get()));
    EXPECT_EQ(gm::detail::existing_engine_state(), nullptr);
}

// A hook is destroyed last of the core's members; what it owns is freed
// while the rest of the state is already gone, and must find no state.
TEST(EngineShutdown, DestructorsInsideTheTeardownFindNoState) {
    using UniqueMap = gm::UniqueHandle<gm::DsMap, gm::ds_map_destroy>;
    auto owned = std::make_shared<UniqueMap>(gm::ds_map_create());
    gm::set_debug_output_hook([owned](const std::string&) {});
    owned.reset();
    gm::engine_shutdown();
    EXPECT_EQ(gm::detail::existing_engine_state(), nullptr);
}

// Destroyed at process exit after the engine state's own exit teardown,
// as a handle owner at namespace scope is: it must neither crash nor leak.
gm::UniqueBuffer lateOwner;

TEST(EngineShutdown, AHandleOwnerDestroyedAfterExitIsHarmless) {
    lateOwner.reset(gm::buffer_create(8, gm::buffer_fixed, 1));
    EXPECT_TRUE(gm::buffer_exists(lateOwner.get()));
}

} // namespace
