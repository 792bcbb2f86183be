/*
 * Checks how asset manifests and code registrations merge into one table of entries looked up by
 * kind and index, and what is refused on the way in. The manifest tests write small JSON files
 * into a temporary data folder, add them, then read the table back or compare the text of the
 * gm::Error thrown. The table is process-wide state, so the fixture resets the engine before and
 * after a test and names the library manifest again after the reset. A last test covers the file
 * reader on its own, with its size cap and its regular-file rule.
 */
#include "engine/core/asset_files.hpp"
#include "engine/core/asset_manifest.hpp"
#include "engine/core/error.hpp"
#include "engine/engine_shutdown.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Only gm::Error is caught, so another exception type escapes and fails the test. The text for a
// call that succeeds contains none of the expected faults, so a missing refusal shows up as a
// failed find().
std::string error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const gm::Error& e) {
        return e.what();
    }
    return "(no error)";
}

// The index is text and goes in without quotes, so a case can hold a number too wide for an
// integer type, such as 18446744073709551615. An empty file leaves the list empty, giving "files":
// [] and not a list with an empty name. Nothing is escaped, so arguments must already be valid
// inside JSON strings.
std::string entry(const std::string& kind, const std::string& index, const std::string& name,
                  const std::string& file = "") {
    return R"({"kind": ")" + kind + R"(", "index": )" + index + R"(, "name": ")" + name + R"(", "files": [)" +
           (file.empty() ? "" : "\"" + file + "\"") + "]}";
}

// Commas go before each entry but the first; an empty list gives {"assets": []}, which is a valid
// manifest.
std::string manifest(const std::vector<std::string>& entries) {
    std::string text = R"({"assets": [)";
    for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? ", " : "") + entries[i];
    return text + "]}";
}

// A data folder of its own holding a library manifest, the game's
// assets.json and a manifest the game adds on top; each test starts and
// ends with a fresh engine, which forgets every manifest and registration.
class AssetManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QIRNO_DATA_DIR", dir.path().c_str(), 1);
        std::filesystem::create_directories(dir.file("QIRNO"));
        dir.write("QIRNO/test_library.json", manifest({entry("shader", "27", "ShQIRNO_Default", "shaders/a.vsh")}));
        dir.write("assets.json", manifest({entry("sound", "27", "SndTone", "sounds/tone.wav")}));
        // The reset has to come before the library manifest is added, because it forgets the
        // manifests named so far.
        gm::engine_shutdown();
        // The path is relative to the data folder, so QIRNO_DATA_DIR must be set by the time it is
        // resolved.
        gm::detail::asset_manifest_add_library("QIRNO/test_library.json");
    }
    // The variable goes too, so later tests in this process do not find this test's folder through
    // it.
    void TearDown() override {
        ::unsetenv("QIRNO_DATA_DIR");
        gm::engine_shutdown();
    }
    // Lists the table in its own order as kind:name, so comparisons check order as well as
    // content. Calling it also triggers the first read of the manifests.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const gm::AssetEntry& e : gm::detail::asset_manifest()) out.push_back(e.kind + ":" + e.name);
        return out;
    }
    // Built before SetUp() and destroyed after TearDown(), so the folder exists for as long as the
    // engine may read from it.
    qirno_test::TempDir dir;
};

// The library's manifests and the game's, read together on first use; a
// game manifest added on top joins them, once however often it is added.
TEST_F(AssetManifestTest, TheGamesManifestsSitOnTopOfTheLibrarys) {
    // Both entries have index 27; they do not clash because an index need only be unique within
    // its kind.
    EXPECT_EQ(names(), (std::vector<std::string>{"shader:ShQIRNO_Default", "sound:SndTone"}));
    const std::string game = dir.write("game.json", manifest({entry("shader", "100", "ShGame", "shaders/g.vsh")}));
    gm::asset_manifest_add(game);
    gm::asset_manifest_add(game);
    EXPECT_EQ(names(), (std::vector<std::string>{"shader:ShQIRNO_Default", "sound:SndTone", "shader:ShGame"}));
    const gm::AssetEntry* found = gm::detail::asset_find("shader", 100);
    ASSERT_NE(found, nullptr);
    // The source is the path of the manifest that supplied the entry; clash messages quote it in
    // brackets.
    EXPECT_EQ(found->source, game);
    EXPECT_EQ(gm::detail::asset_find("shader", 101), nullptr);
}

// A sprite's frame count and origin are read as given; without them a
// sprite is one frame with its origin at the top left.
TEST_F(AssetManifestTest, ReadsASpritesFramesAndOrigin) {
    gm::asset_manifest_add(dir.write("game.json", R"({"assets": [
        {"kind": "sprite", "index": 40, "name": "SprStrip", "files": ["s.png"], "frames": 3, "xorigin": -4,
         "yorigin": 12},
        {"kind": "sprite", "index": 41, "name": "SprPlain", "files": ["p.png"]}]})"));
    const gm::AssetEntry* strip = gm::detail::asset_find("sprite", 40);
    const gm::AssetEntry* plain = gm::detail::asset_find("sprite", 41);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::tuple(strip->frames, strip->xorigin, strip->yorigin), std::tuple(3, -4, 12));
    EXPECT_EQ(std::tuple(plain->frames, plain->xorigin, plain->yorigin), std::tuple(1, 0, 0));
}

// What a manifest must not hold is refused naming the fault and the value,
// and the refused manifest changes nothing.
TEST_F(AssetManifestTest, RefusesWhatItMustNotHold) {
    // a sprite whose `field` is `value`
    const auto sprite_with = [](const std::string& field, const std::string& value) {
        // The value is inserted as raw JSON, so a case can pass a number, an array, an object or a
        // string that brings its own quotes.
        return R"({"assets": [{"kind": "sprite", "index": 3, "name": "SprOdd", ")" + field + "\": " + value + "}]}";
    };
    // nested(2) gives [[7]]: the depth counts the arrays around a single number.
    const auto nested = [](int depth) { return std::string(depth, '[') + "7" + std::string(depth, ']'); };
    // The text is a whole manifest, and the fault is a fragment its error message must contain.
    struct Case {
        const char* label;
        std::string text;
        std::string fault;
    };
    // The large numbers sit where a narrowing read would go wrong: 4294967296 is 2^32 and becomes
    // 0 in 32 bits, and 18446744073709551615 is 2^64 - 1 and becomes -1 when read as signed. Of
    // the deep arrays, 500 levels plus the three around them make 503, under the limit of 512, so
    // the parse succeeds and the field check refuses the value; 300000 levels fail in the parse.
    // The long string is quoted only up to 40 characters, the opening quote and 39 letters.
    const std::vector<Case> cases = {
        {"an index that would wrap to 0", manifest({entry("sprite", "4294967296", "SprWrap")}),
         "index 4294967296 of sprite SprWrap is outside 0 to 65535"},
        {"an index past every 64-bit signed one", manifest({entry("sprite", "18446744073709551615", "SprHuge")}),
         "index 18446744073709551615 of sprite SprHuge is outside 0 to 65535"},
        {"a sound index that would size a table of 240 GiB", manifest({entry("sound", "2147483647", "SndHuge")}),
         "index 2147483647 of sound SndHuge is outside 0 to 65535"},
        {"a negative index", manifest({entry("font", "-1", "FntNeg")}), "index -1 of font FntNeg is outside"},
        {"one above the range", manifest({entry("room", "65536", "rmFar")}), "index 65536 of room rmFar"},
        {"two entries at one kind and index",
         manifest({entry("font", "3", "FntA", "a.ttf"), entry("font", "3", "FntB", "b.ttf")}),
         "entry 1: font index 3 of \"FntB\" is already used by font 3 \"FntA\""},
        {"an index the library already uses", manifest({entry("shader", "27", "ShMine", "shaders/m.vsh")}),
         "shader index 27 of \"ShMine\" is already used by shader 27 \"ShQIRNO_Default\" (" + dir.path() +
             "/QIRNO/test_library.json)"},
        {"a file name leaving the data folder", manifest({entry("sound", "1", "SndUp", "sounds/../../secret.wav")}),
         "sound SndUp names the file name \"sounds/../../secret.wav\", which leaves the data folder"},
        {"an absolute file name", manifest({entry("sound", "1", "SndAbs", "/dev/zero")}),
         "sound SndAbs names the absolute file name \"/dev/zero\""},
        {"a sprite of no frames", R"({"assets": [{"kind": "sprite", "index": 3, "name": "SprNone", "frames": 0}]})",
         "\"frames\" of sprite SprNone is 0, not a whole number from 1 to 65535"},
        {"an origin that wraps when read signed",
         R"({"assets": [{"kind": "sprite", "index": 3, "name": "SprWrapO", "xorigin": 18446744073709551615}]})",
         "\"xorigin\" of sprite SprWrapO is 18446744073709551615, not a whole number from -65535 to 65535"},
        {"an origin that is not whole",
         R"({"assets": [{"kind": "sprite", "index": 3, "name": "SprHalf", "yorigin": 0.5}]})",
         "\"yorigin\" of sprite SprHalf is 0.5"},
        {"a define that would add lines of its own",
         R"({"assets": [{"kind": "shader", "index": 3, "name": "ShLines", "defines": ["A\n#error"]}]})",
         "define \"A\n#error\" of shader ShLines is not an identifier"},
        {"a define that is not a string",
         R"({"assets": [{"kind": "shader", "index": 3, "name": "ShNum", "defines": [7]}]})",
         "define 7 of shader ShNum is not a string"},
        {"a frame count of arrays as deep as the parse takes", sprite_with("frames", nested(500)),
         "entry 0: \"frames\" of sprite SprOdd is an array of 1 item, not a whole number"},
        {"a hostile depth under the size cap", sprite_with("xorigin", nested(300000)),
         "nests arrays and objects deeper than 512"},
        {"a hostile depth in the defines", sprite_with("defines", "[" + nested(300000) + "]"),
         "nests arrays and objects deeper than 512"},
        {"an origin of a long string", sprite_with("yorigin", "\"" + std::string(100000, 'y') + "\""),
         "\"yorigin\" of sprite SprOdd is \"" + std::string(39, 'y') + "..., not a whole number"},
        {"a define of an object", sprite_with("defines", "[{\"a\": 1}]"),
         "define an object of 1 member of sprite SprOdd is not a string"},
        {"not JSON", "{\"assets\": [", "is not valid JSON"},
        {"no assets array", "{\"things\": []}", "has no \"assets\" array"},
    };
    // Taken after the library's manifest and assets.json are read, so the errors below come from
    // the added manifest alone.
    const std::vector<std::string> before = names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one path. An accepted manifest is skipped when added again, so this also
        // relies on a refused one not being remembered: otherwise the second case would report no
        // error.
        const std::string path = dir.write("game.json", c.text);
        const std::string message = error_of([&] { gm::asset_manifest_add(path); });
        EXPECT_NE(message.find("asset manifest " + path), std::string::npos) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
        EXPECT_EQ(names(), before);
    }
    // Written out by hand because entry() turns an empty file name into an empty list, which would
    // not reach this check.
    const std::string empty = dir.write("game.json", R"({"assets": [{"kind": "sound", "index": 1, "name": "SndEmpty",
                                                      "files": [""]}]})");
    EXPECT_NE(error_of([&] { gm::asset_manifest_add(empty); }).find("sound SndEmpty names an empty file name"),
              std::string::npos);
}

// A missing or unreadable manifest is an error naming it, not an empty one.
TEST_F(AssetManifestTest, AMissingOrUnreadableManifestIsAnErrorNamingIt) {
    // This works because SetUp() only names the library's manifest; assets.json is not opened
    // until the table is first asked for.
    std::filesystem::remove(dir.file("assets.json"));
    const std::string message = error_of([] { gm::detail::asset_manifest(); });
    EXPECT_NE(message.find(dir.file("assets.json") + " cannot be opened: it does not exist"), std::string::npos)
        << message;

    // The failed read above is not kept: once the file is back, the table can be read again
    // without a reset.
    dir.write("assets.json", manifest({}));
    std::filesystem::create_directory(dir.file("folder.json"));
    EXPECT_NE(error_of([&] { gm::asset_manifest_add(dir.file("folder.json")); }).find("not a regular file"),
              std::string::npos);
    // Loads a manifest by path directly, without going through the step that adds it to the table.
    EXPECT_NE(error_of([&] { gm::detail::asset_manifest_load(dir.file("nowhere.json")); }).find("nowhere.json"),
              std::string::npos);
    // The sound is gone because assets.json is now an empty list, and neither failed manifest left
    // anything behind.
    EXPECT_EQ(names(), (std::vector<std::string>{"shader:ShQIRNO_Default"}));
}

// Assets registered in code take part in the same checks: the same entry
// again changes nothing (a restart), another at its index is refused naming
// both, and so is a manifest that clashes with it.
TEST_F(AssetManifestTest, CodeRegisteredAssetsShareTheChecks) {
    gm::AssetEntry white;
    white.kind = "sprite";
    white.index = 40005;
    white.name = "SprTestWhite";
    // Free text, not a path: it is what a clash message shows in brackets in place of a manifest's
    // file name.
    white.source = "the test's images";
    gm::asset_register(white);
    gm::asset_register(white);
    // asset_registered() and asset_find() both see the entry, so a lookup need not know whether it
    // came from code or from a manifest.
    ASSERT_NE(gm::detail::asset_registered("sprite", 40005), nullptr);
    EXPECT_EQ(gm::detail::asset_find("sprite", 40005)->name, "SprTestWhite");

    // Only the name differs, which is enough to make it another entry and not a repeat of the same
    // one.
    gm::AssetEntry other = white;
    other.name = "SprTestOther";
    EXPECT_NE(error_of([&] { gm::asset_register(other); })
                  .find("sprite index 40005 of \"SprTestOther\" is already used by sprite 40005 \"SprTestWhite\" "
                        "(the test's images)"),
              std::string::npos);
    // Code registrations have the same index range as manifests, 0 to 65535.
    gm::AssetEntry far = white;
    far.index = 70000;
    EXPECT_NE(error_of([&] { gm::asset_register(far); }).find("index 70000"), std::string::npos);

    // The clash in the other direction: the code's entry is there first and the manifest is
    // refused.
    const std::string game = dir.write("game.json", manifest({entry("sprite", "40005", "SprGame")}));
    EXPECT_NE(error_of([&] { gm::asset_manifest_add(game); }).find("already used by sprite 40005 \"SprTestWhite\""),
              std::string::npos);
    EXPECT_EQ(gm::detail::asset_find("sprite", 40005)->name, "SprTestWhite");
}

// The registry ends with the engine's state: after engine_shutdown() only the
// data folder's own assets.json is read, so a later run names its manifests
// and its code assets again rather than finding the last run's.
TEST_F(AssetManifestTest, ManifestsAndRegistrationsEndWithTheEngine) {
    gm::AssetEntry white;
    white.kind = "sprite";
    white.index = 40006;
    white.name = "SprTestWhite";
    gm::asset_register(white);
    gm::asset_manifest_add(dir.write("game.json", manifest({entry("shader", "100", "ShGame", "shaders/g.vsh")})));
    // Code registrations come first, then the library's manifest, the data folder's assets.json
    // and the manifests added on top.
    ASSERT_EQ(names(), (std::vector<std::string>{"sprite:SprTestWhite", "shader:ShQIRNO_Default", "sound:SndTone",
                                                 "shader:ShGame"}));
    gm::engine_shutdown();
    // QIRNO_DATA_DIR is still set here, so assets.json is found again, while the library's
    // manifest would have to be added anew.
    EXPECT_EQ(names(), (std::vector<std::string>{"sound:SndTone"}));
    EXPECT_EQ(gm::detail::asset_registered("sprite", 40006), nullptr);
}

// Each read of an asset file takes a regular file within its cap, named in
// the error.
TEST(AssetFiles, OnlyRegularFilesWithinTheCapAreRead) {
    qirno_test::TempDir dir;
    const std::string small = dir.write("small.txt", std::string("12345"));
    // The cap is inclusive: five bytes pass a cap of 5, and the first case below refuses them at
    // 4.
    EXPECT_EQ(gm::detail::asset_file_read_text("room", small, 5), "12345");
    struct Case {
        const char* label;
        std::string path;
        std::uintmax_t cap;
        std::string fault;
    };
    // The device and the folder get a cap of 1 MiB, so the error they give is about the type of
    // file and not about its size.
    const std::vector<Case> cases = {
        {"over the cap", small, 4, "room " + small + " holds 5 bytes, more than the 4 a read takes"},
        {"a device read without end", "/dev/zero", 1 << 20,
         "room /dev/zero cannot be opened: it is not a regular file"},
        {"a folder", dir.path(), 1 << 20, "it is not a regular file"},
        {"missing", dir.file("none"), 1 << 20, "it does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string message = error_of([&] { gm::detail::asset_file_read("room", c.path, c.cap); });
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
}

} // namespace
