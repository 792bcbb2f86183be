// The engine's readers of whole files, given sparse files (no disk is spent
// on them) past their bounds, in a child process of bounded memory: each
// refuses such a file by its size before reading it, and sha1_file hashes a
// file larger than that memory in pieces.
#include "engine/audio/wav_file.hpp"
#include "engine/core/asset_files.hpp"
#include "engine/core/error.hpp"
#include "engine/core/files.hpp"
#include "engine/core/sprite.hpp"

#include "support/bounded_child.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// the most one allocation of the child may take; every bound here is larger
constexpr std::size_t allocation_max = std::size_t(64) << 20;

std::string sparse_file(const qirno_test::TempDir& dir, const std::string& name, std::uintmax_t size) {
    const std::string path = dir.write(name, "");
    std::filesystem::resize_file(path, size);
    return path;
}

// true when the sound reader refuses the file with a gm::Error naming it and the bound
bool sound_refused(const std::string& path) {
    try {
        gm::detail::wav_read_file(path);
    } catch (const gm::Error& e) {
        const std::string message = e.what();
        return message.find(path) != std::string::npos &&
               message.find(std::to_string(gm::detail::asset_media_bytes_max) + " bytes a read takes") !=
                   std::string::npos;
    }
    return false;
}

TEST(ReaderSizeBound, EveryWholeFileReaderRefusesAFilePastItsBoundBeforeReadingIt) {
    qirno_test::TempDir dir;
    const std::string huge = sparse_file(dir, "huge.png", std::uintmax_t(100) << 30);
    const std::string past_media = sparse_file(dir, "past_media.png", gm::detail::asset_media_bytes_max + 1);
    const std::string past_text = sparse_file(dir, "past_text.txt", gm::text_file_bytes_max + 1);
    struct Case {
        const char* label;
        std::function<bool()> refuses;
    };
    const std::vector<Case> cases = {
        {"sprite_add, 100 GiB", [&] { return gm::sprite_add(huge, 1, false, false, 0, 0).is_none(); }},
        {"sprite_add, past the media bound",
         [&] { return gm::sprite_add(past_media, 1, false, false, 0, 0).is_none(); }},
        {"file_text_open_read, 100 GiB", [&] { return gm::file_text_open_read(huge).is_none(); }},
        {"file_text_open_read, past the text bound", [&] { return gm::file_text_open_read(past_text).is_none(); }},
        {"a sound file, 100 GiB", [&] { return sound_refused(huge); }},
        {"a sound file, past the media bound", [&] { return sound_refused(past_media); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qirno_test::in_bounded_child(c.refuses, allocation_max), "");
    }
}

TEST(ReaderSizeBound, Sha1HashesAFileLargerThanItsMemoryInPieces) {
    qirno_test::TempDir dir;
    // 192 MiB of zero bytes, as sha1sum hashes them
    const std::string zeros = sparse_file(dir, "zeros.bin", 3 * allocation_max);
    const std::string digest = "ad94f9e8f401840f22e4ee7d503b83e487e6db85";
    EXPECT_EQ(qirno_test::in_bounded_child([&] { return gm::sha1_file(zeros) == digest; }, allocation_max), "");
}

} // namespace
