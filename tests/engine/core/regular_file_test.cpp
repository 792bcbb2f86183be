/*
 * Checks what reading does when the path does not lead to a regular file. The first test calls
 * gm::detail::read_regular_file directly and compares its fault and the bytes it leaves. The
 * second sends a FIFO through the readers built for buffers, text, hashes, sprites, fonts, assets
 * and sounds. Both make their calls inside the fifo's reads_without_waiting, which answers whether
 * the call came back without blocking, while the call's own result comes out through a captured
 * variable.
 */
#include "engine/audio/wav_file.hpp"
#include "engine/core/asset_files.hpp"
#include "engine/core/async.hpp"
#include "engine/core/buffer.hpp"
#include "engine/core/error.hpp"
#include "engine/core/files.hpp"
#include "engine/core/regular_file.hpp"
#include "engine/core/sprite.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/gpu/font.hpp"

#include "support/guarded_fifo.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using gm::detail::ReadFault;

TEST(RegularFile, TellsWhatIsAtThePath) {
    qirno_test::TempDir dir;
    // Six bytes against the bound of 4 passed below, so the successful case also shows a read that
    // stops early: abcdef gives abcd.
    const std::string file = dir.write("file.bin", "abcdef");
    std::filesystem::create_directory(dir.file("folder"));
    const qirno_test::GuardedFifo fifo(dir.file("fifo"));
    struct Case {
        const char* label;
        std::string path;
        ReadFault fault;
    };
    // The path file.bin/inner fails with a different system error (ENOTDIR) than an absent name
    // does (ENOENT), yet both must come out as missing. The last three exist but are not regular
    // files, which is a fault of its own.
    const std::vector<Case> cases = {
        {"a file", file, ReadFault::none},
        {"nothing", dir.file("none.bin"), ReadFault::missing},
        {"a file as a folder on the way", file + "/inner", ReadFault::missing},
        {"a folder", dir.file("folder"), ReadFault::not_regular},
        {"a device", "/dev/null", ReadFault::not_regular},
        {"a FIFO", fifo.path(), ReadFault::not_regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Two bytes are there beforehand so that both outcomes can be told apart: a successful
        // read must replace them, since appending would give six bytes, and a refused one must
        // leave 1, 2.
        std::vector<std::uint8_t> bytes = {1, 2};
        ReadFault fault = ReadFault::none;
        EXPECT_TRUE(fifo.reads_without_waiting([&] { fault = gm::detail::read_regular_file(c.path, bytes, 4); }));
        EXPECT_EQ(fault, c.fault);
        // read up to the bound; a refusal leaves the bytes as they were
        const std::vector<std::uint8_t> expected = c.fault == ReadFault::none
                                                       ? std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}
                                                       : std::vector<std::uint8_t>{1, 2};
        EXPECT_EQ(bytes, expected);
    }
}

// Every engine reader of files, given a FIFO for a file: each refuses it as
// it refuses what it cannot read, at once, instead of waiting for a writer.
TEST(RegularFile, EveryReaderRefusesAFifoWithoutWaiting) {
    qirno_test::TempDir dir;
    const qirno_test::GuardedFifo fifo(dir.file("fifo"));
    const std::string& path = fifo.path();
    // True when the call throws a gm::Error whose message holds both the path and the reason. An
    // exception of another type is not caught here and fails the test.
    const auto error_naming = [&path](const std::function<void()>& call) {
        try {
            call();
        } catch (const gm::Error& e) {
            const std::string message = e.what();
            return message.find(path) != std::string::npos &&
                   message.find("is not a regular file") != std::string::npos;
        }
        // Reached when the call returned without throwing, which counts as not refusing.
        return false;
    };
    struct Case {
        const char* label;
        std::function<bool()> refuses;
    };
    const std::vector<Case> cases = {
        {"buffer_load", [&] { return gm::buffer_load(path).is_none(); }},
        {"file_text_open_read", [&] { return gm::file_text_open_read(path).is_none(); }},
        {"sha1_file", [&] { return gm::sha1_file(path).empty(); }},
        {"sprite_add", [&] { return gm::sprite_add(path, 1, false, false, 0, 0).is_none(); }},
        {"font_add", [&] { return gm::font_add(path, 12, false, false, 32, 127).is_none(); }},
        {"an asset file (shaders, rooms, manifests, scripts, sounds)",
         [&] { return error_naming([&] { gm::detail::asset_file_read("room", path, 1024); }); }},
        {"a sound file", [&] { return error_naming([&] { gm::detail::wav_read_file(path); }); }},
        {"buffer_load_async",
         [&] {
             // The refusal cannot come back from the call itself, so the order matters: start the
             // load, wait until the work is done, then deliver the event and read its status. If
             // no event arrives, refused stays false and the case fails.
             const gm::Buffer buffer = gm::buffer_create(1, gm::buffer_grow, 1);
             gm::buffer_load_async(buffer, path, 0, -1);
             gm::async_wait_idle();
             bool refused = false;
             gm::async_deliver(
                 [&](gm::DsMap asyncLoad) { refused = !gm::ds_map_find_value(asyncLoad, "status").as_bool(); });
             gm::buffer_delete(buffer);
             return refused;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bool refused = false;
        EXPECT_TRUE(fifo.reads_without_waiting([&] { refused = c.refuses(); }));
        EXPECT_TRUE(refused);
    }
    gm::engine_shutdown();
}

} // namespace
