/*
 * Checks the string helpers for testing a prefix, splitting at the first delimiter, splitting at
 * each one, and joining. The splitting functions write into an array the caller owns, so the tests
 * also look at what happens to elements already there. Empty strings, empty delimiters and
 * characters longer than one byte get their own rows.
 */
#include "qirno/core/string.hpp"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

TEST(StringStartsWith, PrefixMustMatchAtPositionOne) {
    struct Case {
        std::string string, prefix;
        bool expected;
    };
    // An empty prefix never matches, not even against an empty string, unlike the usual rule for
    // prefixes.
    const std::vector<Case> cases = {
        {"abc", "ab", true}, {"abc", "abc", true}, {"abc", "abcd", false},
        {"abc", "", false},  {"", "", false},      {"xabc", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.string + " / " + c.prefix);
        EXPECT_EQ(qirno_string_starts_with(c.string, c.prefix), c.expected);
    }
}

TEST(StringSplitOnFirst, HeadAndTail) {
    struct Case {
        std::string string, delimiter, head, tail;
    };
    // Without a delimiter in the string, or with an empty one, the whole string is the head and
    // the tail is empty. An accented letter takes more than one byte in UTF-8, so the tail has to
    // begin after all of its bytes.
    const std::vector<Case> cases = {
        {"a/b/c", "/", "a", "b/c"},
        {"/a", "/", "", "a"},
        {"a/", "/", "a", ""},
        {"abc", "/", "abc", ""},
        {"", "/", "", ""},
        {"a/b", "", "a/b", ""},
        {"f 1/2", " ", "f", "1/2"},
        {"a::b::c", "::", "a", "b::c"}, // a long delimiter goes whole
        {"\u00e9/\u00fc", "/", "\u00e9", "\u00fc"},
        {"a\u00e9b\u00e9c", "\u00e9", "a", "b\u00e9c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.string + "\" at \"" + c.delimiter + "\"");
        EXPECT_EQ(qirno_string_split_on_first(c.string, c.delimiter), (Strings{c.head, c.tail}));
    }
}

TEST(StringSplitOnFirst, WritesIntoTheCallersArray) {
    // Three elements, while a split gives two: the third must keep its value.
    Strings dest = {"old0", "old1", "keep"};
    Strings& result = qirno_string_split_on_first("x/y", "/", dest);
    EXPECT_EQ(&result, &dest);
    EXPECT_EQ(dest, (Strings{"x", "y", "keep"}));

    // A destination that is too short is grown to hold the head and the tail.
    Strings shortDest;
    qirno_string_split_on_first("x/y", "/", shortDest);
    EXPECT_EQ(shortDest, (Strings{"x", "y"}));

    // the input may be an element of the destination, as when a caller
    // splits a line's pieces further in place
    Strings pieces = {"f 1/2/3", "old"};
    // The head overwrites the very element being split, so the tail "1/2/3" must be taken out
    // before "f" is stored.
    qirno_string_split_on_first(pieces[0], " ", pieces);
    EXPECT_EQ(pieces, (Strings{"f", "1/2/3"}));
    // Now the input is the second element, which the tail replaces, so both positions have to work
    // as a source.
    qirno_string_split_on_first(pieces[1], "/", pieces);
    EXPECT_EQ(pieces, (Strings{"1", "2/3"}));
}

TEST(StringExplode, PiecesAndCount) {
    struct Case {
        std::string string;
        Strings pieces;
    };
    // A delimiter at the end closes the last piece and does not open another, so "a/b/" gives two
    // pieces and "a//" gives "a" and an empty one. A delimiter at the start does give an empty
    // first piece. An empty string still counts as one piece.
    const std::vector<Case> cases = {
        {"a/b/c", {"a", "b", "c"}},
        {"a/b/", {"a", "b"}},
        {"a//b", {"a", "", "b"}},
        {"a//", {"a", ""}},
        {"/a", {"", "a"}},
        {"abc", {"abc"}},
        {"", {""}},
        {"\u00e9/\u00fc/", {"\u00e9", "\u00fc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.string);
        Strings output;
        const std::int64_t count = qirno_string_explode(c.string, "/", output);
        EXPECT_EQ(count, static_cast<std::int64_t>(c.pieces.size()));
        EXPECT_EQ(output, c.pieces);
    }
}

TEST(StringExplode, ALongTextGivesEveryPiece) {
    // 20,001 characters: 10,000 one-letter pieces, then an empty one
    std::string text;
    // The letters repeat after 26, so a piece that was lost or shifted would show up as the wrong
    // letter.
    for (int i = 0; i < 10000; ++i) text += std::string(1, char('a' + i % 26)) + "/";
    text += "/";
    Strings output;
    // The added slash closes one empty piece after the 10,000 letters, which makes 10,001. ASSERT
    // is used because the loop below indexes the output by that count.
    ASSERT_EQ(qirno_string_explode(text, "/", output), 10001);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(output[i], std::string(1, char('a' + i % 26))) << "piece " << i;
    }
    EXPECT_EQ(output[10000], "");
}

TEST(StringExplode, LeavesTheRestOfTheOutputAlone) {
    Strings output = {"0", "1", "2", "3", "4"};
    // The array is not shortened to the result, so a caller must go by the returned count of 2 and
    // not by the array's size.
    EXPECT_EQ(qirno_string_explode("x\\y", "\\", output), 2);
    EXPECT_EQ(output, (Strings{"x", "y", "2", "3", "4"}));
}

TEST(StringJoinArray, DelimiterOnlyBetweenElements) {
    struct Case {
        const char* label;
        std::vector<gm::Value> values;
        std::string expected;
    };
    // An empty last element still gets its delimiter, so "x" and "" give "x/". Splitting that text
    // again would give only "x", so a join cannot always be undone.
    const std::vector<Case> cases = {
        {"one element", {"x"}, "x"},
        {"three", {"x", "y", "z"}, "x/y/z"},
        {"empty last element", {"x", ""}, "x/"},
        {"integral reals print bare", {1, 2}, "1/2"},
        {"empty array", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qirno_string_join_array("/", c.values), c.expected);
    }
    // The same function accepts an array of plain strings as well as one of engine values.
    EXPECT_EQ(qirno_string_join_array("\\", Strings{"C:", "a", "b"}), "C:\\a\\b");
}

} // namespace
