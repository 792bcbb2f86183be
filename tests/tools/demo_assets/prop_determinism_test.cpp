/*
 * Runs the asset generator as a child process and judges it by its exit status and by the files it
 * leaves. Each run gets its own temporary folder, which files_under turns into a map of names to
 * contents, so whole trees can be compared in memory.
 */
#include "support/temp_dir.hpp"

#include "engine/core/asset_manifest.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::vector<char>> files_under(const std::string& root) {
    std::map<std::string, std::vector<char>> out;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        if (!item.is_regular_file())
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        // The key is the path below the root, so the same file found under two different temporary
        // folders gets the same key.
        out[std::filesystem::relative(item.path(), root).string()] =
            std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// Two runs of the generator write the same files, byte for byte, and the
// same files the build put in the data folder.
TEST(DemoPropsTool, TwoRunsWriteTheSameBytes) {
    qirno_test::TempDir first, second;
    for (const auto* dir : {&first, &second}) {
        const std::string command = std::string("\"") + DEMO_PROPS_TOOL + "\" all \"" + dir->path() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const auto a = files_under(first.path());
    const auto b = files_under(second.path());
    const auto built = files_under(gm::data_directory());
    EXPECT_EQ(a.size(), 3u + 4u + 7u + 27u);
    // Equal counts, together with finding each name of a in b, prove that both runs wrote the same
    // set of names. The build's folder is checked one way, so it may hold further files.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(b.count(name));
        EXPECT_GT(bytes.size(), 0u);
        EXPECT_TRUE(bytes == b.at(name));
        ASSERT_TRUE(built.count(name));
        EXPECT_TRUE(bytes == built.at(name));
    }
}

// An unknown kind is refused by name and writes nothing.
TEST(DemoPropsTool, RefusesAnUnknownKind) {
    qirno_test::TempDir dir;
    const std::string command = std::string("\"") + DEMO_PROPS_TOOL + "\" skies \"" + dir.path() + "\" 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
