/*
 * Checks that a JSON file is read into the expected value whatever line endings it uses, and that
 * a file which cannot be used raises a library exception naming it. Files are written into a
 * temporary folder that lives as long as the test. Good contents are parsed twice, once from disk
 * and once from bytes in memory, and both must agree.
 */
#include "qirno/core/exception.hpp"
#include "qirno/core/json_load.hpp"

#include "support/temp_dir.hpp"

#include "engine/core/buffer.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(JsonLoad, ParsesTheFileLineByLine) {
    qirno_test::TempDir dir;
    struct Case {
        const char* label;
        std::string contents;
        nlohmann::json expected;
    };
    const std::vector<Case> cases = {
        {"two lines", "{\n}\n", nlohmann::json::object()},
        {"no final newline", "{\n}", nlohmann::json::object()},
        {"CRLF", "{\r\n\"a\": 1,\r\n\"b\": [true, \"x\"]\r\n}\r\n", {{"a", 1}, {"b", {true, "x"}}}},
        {"array", "[1,\n2]", {1, 2}},
        {"a CR alone inside a line", "{\"a\":\r1}\r", {{"a", 1}}},
        {"blank CRLF lines", "\r\n\r\n[3]\r\n\r\n", {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qirno_json_load(dir.write("case.json", c.contents)), c.expected);
        // the bytes a caller read already parse the same
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.contents.data()),
                                                  c.contents.size());
        EXPECT_EQ(qirno::detail::qirno_json_parse_file_bytes(bytes, "case.json"), c.expected);
    }
}

TEST(JsonLoad, BadFilesThrowNamingTheFile) {
    // Some entries of the table write their file while the table is being built, so the folder has
    // to exist before it. The missing file is only named, never written.
    qirno_test::TempDir dir;
    struct Case {
        const char* label;
        std::string file;
    };
    // The strings with a 0 byte are given their length, 16 and 5, because a constructor taking
    // only the pointer would stop at that byte. The huge file starts as one byte and is stretched
    // to one past the largest buffer before the loop begins.
    const std::vector<Case> cases = {
        {"empty file", dir.write("empty.json", "")},
        {"invalid JSON", dir.write("invalid.json", "{\n\"a\": \n")},
        {"text after a 0 byte", dir.write("zero.json", std::string("{}\0{\"hidden\": 1}", 16))},
        {"a 0 byte at the end", dir.write("zero_end.json", std::string("[1]\n\0", 5))},
        {"missing file", dir.file("missing.json")},
        {"a folder", dir.path()},
        {"past the largest buffer", dir.write("huge.json", "[")},
    };
    // sparse: no disk is spent on it
    std::filesystem::resize_file(dir.file("huge.json"), std::uintmax_t(gm::buffer_size_max) + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            qirno_json_load(c.file);
            ADD_FAILURE() << "no throw";
        } catch (const QIRNO_Exception& e) {
            // The message must contain the path as it was passed in, so a user can tell which file
            // failed.
            EXPECT_NE(e.Message.find(c.file), std::string::npos) << e.Message;
        }
    }
}

} // namespace
