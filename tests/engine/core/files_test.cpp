/*
 * Checks the engine's text files, file and folder calls, file name splitting, SHA-1 digests and
 * JSON layer, mostly with tables of cases and files made in a temporary folder. Failing to open,
 * copy or delete is reported through the return value, while using a text file handle in the wrong
 * mode or after closing throws gm::Error. The JSON tests follow a text through the reader, the
 * writer and the conversion to and from gm::Value. All of these share one nesting limit, so text
 * the writer produces can be read back.
 */
#include "engine/core/error.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/strings.hpp"
#include "engine/core/value.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// Every line of a text file as file_text_read_string gives it, walking as
// the game does: read the line, then move past it.
std::vector<std::string> read_lines(const std::string& path) {
    gm::TextFile f = gm::file_text_open_read(path);
    EXPECT_FALSE(f.is_none());
    std::vector<std::string> lines;
    // Testing for the end before each read is what gives an empty file no lines and keeps a final
    // terminator from adding an empty one.
    while (!gm::file_text_eof(f)) {
        lines.push_back(gm::file_text_read_string(f));
        // The read stops at the terminator and never passes it; without this call the loop would
        // read empty strings forever.
        gm::file_text_readln(f);
    }
    gm::file_text_close(f);
    return lines;
}

TEST(TextFile, LineEndings) {
    qirno_test::TempDir dir;
    struct Case {
        const char* label;
        std::string contents;
        std::vector<std::string> lines;
    };
    // A CR is dropped only when it directly precedes the LF; anywhere else it is part of the
    // line's text.
    const std::vector<Case> cases = {
        {"LF", "a\nbc\n", {"a", "bc"}},
        {"CRLF drops the CR", "a\r\nbc\r\n", {"a", "bc"}},
        {"no final terminator", "a\nbc", {"a", "bc"}},
        {"empty lines kept", "a\n\nb\n", {"a", "", "b"}},
        {"CR inside a line stays", "a\rb\n", {"a\rb"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(read_lines(dir.write("t.txt", c.contents)), c.lines);
    }
}

TEST(TextFile, ReadlnReturnsWhatItPassed) {
    qirno_test::TempDir dir;
    gm::TextFile f = gm::file_text_open_read(dir.write("t.txt", "ab\r\ncd"));
    EXPECT_EQ(gm::file_text_read_string(f), "ab");
    EXPECT_EQ(gm::file_text_read_string(f), ""); // the position stays on the terminator
    // readln returns the raw rest of the line, terminator included, and here only the terminator
    // is left. On the last line, which has none, it returns just the text.
    EXPECT_EQ(gm::file_text_readln(f), "\r\n");
    EXPECT_EQ(gm::file_text_readln(f), "cd");
    EXPECT_TRUE(gm::file_text_eof(f));
    // The mode is fixed at opening: a file opened for reading refuses writes, and one opened for
    // writing refuses reads.
    EXPECT_THROW(gm::file_text_write_string(f, "x"), gm::Error);
    EXPECT_TRUE(gm::file_text_close(f));
    EXPECT_THROW(gm::file_text_eof(f), gm::Error);
}

TEST(TextFile, WriteAppendAndFailure) {
    qirno_test::TempDir dir;
    gm::TextFile w = gm::file_text_open_write(dir.file("w.txt"));
    ASSERT_FALSE(w.is_none());
    gm::file_text_write_string(w, "one");
    gm::file_text_writeln(w);
    EXPECT_THROW(gm::file_text_read_string(w), gm::Error);
    EXPECT_TRUE(gm::file_text_close(w));
    // Append starts after the "one" and its terminator, so "two" becomes a second line instead of
    // replacing the first.
    gm::TextFile a = gm::file_text_open_append(dir.file("w.txt"));
    gm::file_text_write_string(a, "two");
    gm::file_text_close(a);
    EXPECT_EQ(read_lines(dir.file("w.txt")), (std::vector<std::string>{"one", "two"}));

    // A failed open gives a none handle instead of throwing, so callers must test is_none before
    // using it. Opening for writing does not create missing folders.
    EXPECT_TRUE(gm::file_text_open_read(dir.file("missing.txt")).is_none());
    EXPECT_TRUE(gm::file_text_open_write(dir.file("no/folder/w.txt")).is_none());
}

TEST(Files, ExistDeleteCopyFolders) {
    qirno_test::TempDir dir;
    std::string f = dir.write("a.bin", "abc");
    EXPECT_TRUE(gm::file_exists(f));
    EXPECT_FALSE(gm::file_exists(dir.path())); // a folder is not a file
    EXPECT_TRUE(gm::directory_exists(dir.path()));
    EXPECT_TRUE(gm::file_copy(f, dir.file("b.bin")));
    EXPECT_EQ(dir.read("b.bin"), dir.read("a.bin"));
    // A missing source is reported as false and not thrown, as is deleting a file that is already
    // gone.
    EXPECT_FALSE(gm::file_copy(dir.file("missing"), dir.file("c.bin")));
    EXPECT_TRUE(gm::file_delete(f));
    EXPECT_FALSE(gm::file_exists(f));
    EXPECT_FALSE(gm::file_delete(f));

    std::string nested = dir.file("x/y/z");
    EXPECT_FALSE(gm::directory_exists(nested));
    // Creates the missing parents x and x/y along with the last folder.
    EXPECT_TRUE(gm::directory_create(nested));
    EXPECT_TRUE(gm::directory_exists(nested));
    // Removes the folder with everything below it; x still holds y/z at this point.
    EXPECT_TRUE(gm::directory_destroy(dir.file("x")));
    EXPECT_FALSE(gm::directory_exists(nested));
}

TEST(Files, RelativePathsResolveAgainstTheWorkingDirectory) {
    qirno_test::TempDir dir;
    dir.write("rel.txt", "x");
    // The working directory is engine-wide state that outlives this test, so it is put back before
    // the end.
    std::string saved = gm::working_directory();
    gm::set_working_directory(dir.path());
    EXPECT_TRUE(gm::file_exists("rel.txt"));
    EXPECT_FALSE(gm::file_text_open_read("rel.txt").is_none());
    gm::set_working_directory(saved);
    EXPECT_FALSE(gm::file_exists("rel.txt"));
}

TEST(FileName, Parts) {
    struct Case {
        const char* label;
        // dir drops the trailing separator and pathPart keeps it, so pathPart followed by name
        // gives the whole path again in every case below.
        std::string path, dir, pathPart, name, ext;
    };
    // The extension runs from the last dot of the name alone: c.tar.gz gives .gz, and the dot in
    // a.d/c belongs to the folder and gives none.
    const std::vector<Case> cases = {
        {"plain", "a/b/c.png", "a/b", "a/b/", "c.png", ".png"},
        {"backslashes", "a\\b\\c.qimat", "a\\b", "a\\b\\", "c.qimat", ".qimat"},
        {"no folder", "c.png", "", "", "c.png", ".png"},
        {"no extension", "a/b/c", "a/b", "a/b/", "c", ""},
        {"dot in a folder only", "a.d/c", "a.d", "a.d/", "c", ""},
        {"two dots", "a/c.tar.gz", "a", "a/", "c.tar.gz", ".gz"},
        {"root", "/c.png", "", "/", "c.png", ".png"},
        {"folder only", "a/b/", "a/b", "a/b/", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::filename_dir(c.path), c.dir);
        EXPECT_EQ(gm::filename_path(c.path), c.pathPart);
        EXPECT_EQ(gm::filename_name(c.path), c.name);
        EXPECT_EQ(gm::filename_ext(c.path), c.ext);
    }
    EXPECT_EQ(gm::filename_change_ext("a/c.png", ".jpg"), "a/c.jpg");
    // With no extension to replace, the new one is appended, and the folder's dot is left alone.
    EXPECT_EQ(gm::filename_change_ext("a.d/c", ".jpg"), "a.d/c.jpg");
}

TEST(Sha1, KnownDigests) {
    qirno_test::TempDir dir;
    EXPECT_EQ(gm::sha1_file(dir.write("abc.txt", "abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Zero bytes have a digest of their own, so an empty file is not a failure.
    EXPECT_EQ(gm::sha1_file(dir.write("empty.txt", "")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(gm::sha1_file(dir.file("missing.txt")), "");
    EXPECT_EQ(gm::sha1_string_utf8("The quick brown fox jumps over the lazy dog"),
              "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12");
}

TEST(Json, ParseAndInvalidText) {
    nlohmann::json doc = gm::json_parse("{\"a\": [1, 2.5, \"x\", true, null]}");
    EXPECT_EQ(doc["a"][1].get<double>(), 2.5);
    EXPECT_EQ(doc["a"][2].get<std::string>(), "x");
    EXPECT_TRUE(gm::json_parse("{\n}\n").is_object());
    // Covers text that is cut short, a missing value, a trailing comma and a broken literal. Each
    // must surface as gm::Error, not as the JSON library's own exception.
    for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "nul"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(gm::json_parse(bad), gm::Error);
    }
}

TEST(Json, ParseRefusesNestingPastTheLimitBeforeParsing) {
    // Wraps the number 1 in depth containers, so depth is exactly the nesting the reader has to
    // count.
    const auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "1";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    const std::string brackets(100000, '[');
    struct Case {
        const char* label;
        std::string text;
        bool refused;
    };
    // The limit itself is allowed and one more is refused. Brackets inside a string must not
    // count, so the check has to follow quotes and escapes: taking the escaped quote in the last
    // case for the string's end would count 100000 brackets.
    const std::vector<Case> cases = {
        {"arrays at the limit", nested(gm::json_depth_max, "[", "]"), false},
        {"arrays one past", nested(gm::json_depth_max + 1, "[", "]"), true},
        {"objects one past", nested(gm::json_depth_max + 1, "{\"a\":", "}"), true},
        {"a hostile depth", nested(300000, "[", "]"), true},
        {"unclosed, far past", brackets, true},
        {"brackets inside a string", "[\"" + brackets + "\"]", false},
        {"brackets after an escaped quote", "[\"\\\"" + brackets + "\"]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.refused) {
            EXPECT_NO_THROW(gm::json_parse(c.text));
            continue;
        }
        // The message is checked as well as the type, because the unclosed text is also a syntax
        // error: only the depth message shows that the nesting check came first.
        try {
            gm::json_parse(c.text);
            ADD_FAILURE() << "no throw";
        } catch (const gm::Error& e) {
            EXPECT_NE(std::string(e.what()).find("deeper than 512"), std::string::npos) << e.what();
        }
    }
}

TEST(Json, ExcerptsStayShortWhateverTheValueHolds) {
    struct Case {
        const char* label;
        nlohmann::json value;
        std::string excerpt;
    };
    // A long value is cut to 40 bytes, opening quote included, hence 39 x's. With 38 x's the
    // two-byte character would straddle that cut, so it is dropped whole. A byte that is not valid
    // UTF-8 becomes the replacement character.
    const std::vector<Case> cases = {
        {"a number", 2.5, "2.5"},
        {"a short string", "ab", "\"ab\""},
        {"a long string", std::string(1000, 'x'), "\"" + std::string(39, 'x') + "..."},
        {"a string cut inside a character", std::string(38, 'x') + "\xc3\xa9", "\"" + std::string(38, 'x') + "..."},
        {"invalid UTF-8", "\xff", "\"\xef\xbf\xbd\""},
        {"an array", {1, 2}, "an array of 2 items"},
        {"an object", {{"a", 1}, {"b", 2}}, "an object of 2 members"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::json_excerpt(c.value), c.excerpt);
    }
    // made by the library's own parser, and never copied: a copy recurses
    const nlohmann::json deep = nlohmann::json::parse(std::string(300000, '[') + std::string(300000, ']'));
    // Only the outermost array is counted; descending through 300000 levels by recursion could
    // exhaust the stack.
    EXPECT_EQ(gm::json_excerpt(deep), "an array of 1 item");
}

TEST(Json, StringifyWritesWholeRealsWithoutFraction) {
    nlohmann::json doc = {{"n", 1.0}, {"half", 0.5}, {"list", {2.0, -3.0}}, {"s", "t"}};
    // 1.0 is written as 1 and -3.0 as -3, while 0.5 keeps its fraction. Keys come out sorted
    // because the library's default object type orders them.
    EXPECT_EQ(gm::json_stringify(doc), "{\"half\":0.5,\"list\":[2,-3],\"n\":1,\"s\":\"t\"}");
    // Compared after parsing, since the flag may change the layout of the text but not its
    // content.
    EXPECT_EQ(gm::json_parse(gm::json_stringify(doc, true)), gm::json_parse(gm::json_stringify(doc)));
}

TEST(Json, StringifyRefusesWhatIsTooDeepToReadBack) {
    struct Case {
        const char* label;
        int depth;
        bool refused;
    };
    // These depths are written out instead of taken from json_depth_max, so changing the limit
    // means changing them too, as well as the "deeper than 512" text expected above.
    const std::vector<Case> cases = {
        {"at the limit", 512, false},
        {"one past", 513, true},
        {"far past", 100000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // c.depth arrays round a number: the number lies at depth c.depth;
        // parsed by the library itself, since the engine's reader refuses
        // text past the limit
        std::string text = std::string(c.depth, '[') + "1" + std::string(c.depth, ']');
        nlohmann::json doc = nlohmann::json::parse(text);
        if (c.refused) {
            EXPECT_THROW(gm::json_stringify(doc), gm::Error);
            EXPECT_THROW(gm::json_to_value(doc), gm::Error);
        } else {
            // The compact form adds no spaces, so the output equals the input character for
            // character.
            EXPECT_EQ(gm::json_stringify(doc), text);
            EXPECT_NO_THROW(gm::json_to_value(doc));
        }
    }
}

TEST(Json, EngineValuesBothWays) {
    gm::Value v = gm::json_to_value(gm::json_parse("{\"a\": [1, true, false, null], \"s\": \"t\", \"o\": {}}"));
    ASSERT_TRUE(v.is_struct());
    const gm::ValueArray& a = *v.get("a").as_array();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_TRUE(a[0].is_real());
    EXPECT_TRUE(a[1].is_real());
    // JSON booleans arrive as the reals 1 and 0, and null as pointer_null. The way back is not
    // symmetric: a Value made from true is still written as true, and an undefined one as null.
    EXPECT_EQ(a[1], gm::Value(1));
    EXPECT_EQ(a[2], gm::Value(0));
    EXPECT_EQ(a[3], gm::Value(gm::pointer_null));
    EXPECT_EQ(v.get("s"), gm::Value("t"));
    EXPECT_TRUE(v.get("o").is_struct());

    gm::Value out = gm::Value::make_struct();
    out.set("flag", gm::Value(true));
    out.set("n", gm::Value(2));
    out.set("list", gm::Value::array({gm::Value(0.5), gm::Value()}));
    EXPECT_EQ(gm::json_stringify(gm::value_to_json(out)), "{\"flag\":true,\"list\":[0.5,null],\"n\":2}");
    gm::Value method = gm::Value::function([](const std::vector<gm::Value>&) { return gm::Value(); });
    EXPECT_THROW(gm::value_to_json(method), gm::Error);
    gm::Value cycle = gm::Value::array();
    // The copy pushed in shares its storage with cycle, so the array now contains itself. The
    // conversion must stop with an error instead of descending forever.
    cycle.as_array()->push_back(cycle);
    EXPECT_THROW(gm::value_to_json(cycle), gm::Error);
    // Breaks the loop of references, which would otherwise keep the array alive after the test.
    cycle.as_array()->clear();
    std::string deep = std::string(1000, '[') + std::string(1000, ']');
    // At 1000 levels json_parse throws before json_to_value is entered; the converter's own limit
    // is tested above with documents built by the library.
    EXPECT_THROW(gm::json_to_value(gm::json_parse(deep)), gm::Error);
}

} // namespace
