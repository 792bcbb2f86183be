/*
 * Pins down the string functions by tables of inputs and results, followed by the settable
 * platform values. Positions count characters from 1, with 0 for not found, and text is UTF-8, so
 * the tables include characters of two bytes. Indices and counts outside the text are clipped or
 * give an empty result, whereas gm::real throws on text that is not a number.
 */
#include "engine/core/error.hpp"
#include "engine/core/strings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StringPos, EngineArgumentOrderAndEmptyTexts) {
    struct Case {
        const char* label;
        std::string sub, str;
        std::int64_t pos;
    };
    // In the last case the first character takes two bytes, so b is the third byte but the second
    // character, and 2 is expected. Its literal is split because b is a hex digit and would
    // otherwise be read as part of the escape.
    const std::vector<Case> cases = {
        {"first character", "a", "abc", 1},
        {"later", "c", "abc", 3},
        {"first of several", "/", "a/b/c", 2},
        {"absent", "x", "abc", 0},
        {"empty sub", "", "abc", 0},
        {"empty string", "a", "", 0},
        {"both empty", "", "", 0},
        {"longer sub", "abcd", "abc", 0},
        {"counts characters", "b",
         "\xc3\xa9"
         "b",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::string_pos(c.sub, c.str), c.pos);
    }
    // The slashes stand at 2 and 4; the search from the end gives 4 where string_pos gives 2.
    EXPECT_EQ(gm::string_last_pos("/", "a/b/c"), 4);
}

TEST(StringCopyDelete, ClippingTable) {
    struct Case {
        const char* label;
        std::string str;
        std::int64_t index, count;
        std::string copy, deleted;
    };
    // Index 2 with count 3 takes characters 2 to 4 of abcdef: the copy is bcd and the deletion
    // leaves aef. An index of 0 is moved up to 1 without shortening the count, so a count of 2
    // still gives ab.
    const std::vector<Case> cases = {
        {"middle", "abcdef", 2, 3, "bcd", "aef"},
        {"from the start", "abcdef", 1, 2, "ab", "cdef"},
        {"count past the end", "abcdef", 5, 10, "ef", "abcd"},
        {"index below 1 counts from 1", "abcdef", 0, 2, "ab", "cdef"},
        {"index past the end", "abc", 4, 1, "", "abc"},
        {"zero count", "abc", 2, 0, "", "abc"},
        {"negative count", "abc", 2, -1, "", "abc"},
        {"empty string", "", 1, 1, "", ""},
        {"multi-byte characters",
         "\xc3\xa9"
         "a\xc3\xa9",
         2, 2, "a\xc3\xa9", "\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::string_copy(c.str, c.index, c.count), c.copy);
        EXPECT_EQ(gm::string_delete(c.str, c.index, c.count), c.deleted);
    }
}

TEST(StringReplace, AllAndFirst) {
    struct Case {
        const char* label;
        std::string str, sub, replacement, all;
    };
    // In aaa the first two letters become b and the search goes on behind them, where one a is
    // left: ba. Inserted text is not searched again, so replacing a by aa in ab ends at aab
    // instead of growing without end.
    const std::vector<Case> cases = {
        {"separators", "a\\b\\c", "\\", "/", "a/b/c"},
        {"absent", "abc", "x", "y", "abc"},
        {"empty sub changes nothing", "abc", "", "y", "abc"},
        {"non-overlapping, left to right", "aaa", "aa", "b", "ba"},
        {"replacement contains sub", "ab", "a", "aa", "aab"},
        {"to nothing", "a.b.c", ".", "", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::string_replace_all(c.str, c.sub, c.replacement), c.all);
    }
    EXPECT_EQ(gm::string_replace("a.b.c", ".", "/"), "a/b.c");
    // The matches in abcabab start at 1, 4 and 6.
    EXPECT_EQ(gm::string_count("ab", "abcabab"), 3);
}

TEST(StringMisc, LengthCharAtCaseInsertReal) {
    EXPECT_EQ(gm::string_length("abc"), 3);
    // Five bytes but three characters, as each accented letter takes two bytes.
    EXPECT_EQ(gm::string_length("\xc3\xa9t\xc3\xa9"), 3);
    EXPECT_EQ(gm::string_char_at("abc", 2), "b");
    EXPECT_EQ(gm::string_char_at("abc", 0), "");
    EXPECT_EQ(gm::string_char_at("abc", 4), "");
    // The accented letter passes through unchanged while the ASCII letter beside it is raised.
    EXPECT_EQ(gm::string_upper("aB1\xc3\xa9"), "AB1\xc3\xa9");
    EXPECT_EQ(gm::string_lower("AbC"), "abc");
    EXPECT_EQ(gm::string_insert("X", "abc", 2), "aXbc");
    // A position past the end appends, where string_char_at gives an empty text.
    EXPECT_EQ(gm::string_insert("X", "abc", 9), "abcX");
    EXPECT_EQ(gm::string_repeat("ab", 3), "ababab");
    // Spaces around a number are accepted, but letters after it are an error, as is an empty text.
    EXPECT_EQ(gm::real(" 1.5 "), 1.5);
    EXPECT_EQ(gm::real("-2e3"), -2000);
    EXPECT_EQ(gm::real("+4"), 4);
    EXPECT_THROW(gm::real("12abc"), gm::Error);
    EXPECT_THROW(gm::real(""), gm::Error);
}

TEST(Platform, OsTypeAndWorkingDirectoryAreSettable) {
    EXPECT_EQ(gm::os_type(), gm::os_linux);
    // This setting and the folder below are shared by the whole process, so both are put back
    // before the test ends.
    gm::set_os_type_for_tests(gm::os_windows);
    EXPECT_EQ(gm::os_type(), gm::os_windows);
    gm::set_os_type_for_tests(gm::os_linux);

    std::string saved = gm::working_directory();
    EXPECT_EQ(saved.back(), '/');
    gm::set_working_directory("/tmp/game");
    EXPECT_EQ(gm::working_directory(), "/tmp/game/");
    // A path that already ends in a slash must not gain a second one.
    gm::set_working_directory("/tmp/game/");
    EXPECT_EQ(gm::working_directory(), "/tmp/game/");
    gm::set_working_directory(saved);
}

} // namespace
