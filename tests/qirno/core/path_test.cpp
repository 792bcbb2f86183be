/*
 * Checks the path helpers under both Linux and Windows rules, whichever platform the tests run on.
 * The fixture switches the engine's reported platform, which the helpers consult for the
 * separator, and restores it after each test. Paths are handled as lists of segments: making one
 * absolute walks from a start folder, and making one relative counts the leading segments it
 * shares with that folder. Most of the work is done by tables of path, start and expected text.
 */
#include "qirno/core/exception.hpp"
#include "qirno/core/path.hpp"

#include "engine/core/strings.hpp"

#include <gtest/gtest.h>

namespace {

// Forces the platform for one test and puts the real one back after it.
class PathTest : public ::testing::Test {
protected:
    // Runs even after a failed check, so a forced platform cannot leak into later tests.
    void TearDown() override { gm::set_os_type_for_tests(previous_); }
    void on(int os) { gm::set_os_type_for_tests(os); }

private:
    // Filled in when the fixture is built, before a test body can call on, so it holds the real
    // platform.
    int previous_ = gm::os_type();
};

struct OsCase {
    const char* label;
    int os;
};
const OsCase linux_os{"linux", gm::os_linux};
const OsCase windows_os{"windows", gm::os_windows};

TEST_F(PathTest, NormalizeUsesThePlatformSeparator) {
    on(gm::os_linux);
    EXPECT_EQ(qirno_path_normalize("a/b\\c"), "a/b/c");
    // Only separators are exchanged. Doubled separators and dot segments are kept, so this is not
    // a way to simplify a path.
    EXPECT_EQ(qirno_path_normalize("a//b/./"), "a//b/./");
    on(gm::os_windows);
    EXPECT_EQ(qirno_path_normalize("a/b\\c"), "a\\b\\c");
    EXPECT_EQ(qirno_path_normalize("C:/X/y"), "C:\\X\\y");
}

TEST_F(PathTest, RelativeOnlyWithALeadingDotSegment) {
    // Both separators count on both platforms. What matters is a first segment of one or two dots
    // followed by a separator, so "." and ".." alone end up in the other list, as do "a/./b" and
    // the empty string.
    const std::vector<std::string> relative = {"./a", ".\\a", "../a", "..\\a", "./", "../"};
    const std::vector<std::string> absolute = {".",      "..",    ".a/b",           ".../x", "a/./b",
                                               "/usr/x", "C:\\x", "Textures/a.png", ""};
    for (const OsCase& os : {linux_os, windows_os}) {
        on(os.os);
        for (const std::string& path : relative) {
            SCOPED_TRACE(std::string(os.label) + ": " + path);
            EXPECT_TRUE(qirno_path_is_relative(path));
            // The two questions are exact opposites: no path is both, and none is neither.
            EXPECT_FALSE(qirno_path_is_absolute(path));
        }
        for (const std::string& path : absolute) {
            SCOPED_TRACE(std::string(os.label) + ": " + path);
            EXPECT_FALSE(qirno_path_is_relative(path));
            EXPECT_TRUE(qirno_path_is_absolute(path));
        }
    }
}

struct ResolveCase {
    const char* label;
    int os;
    std::string path, start, expected;
};

TEST_F(PathTest, GetAbsoluteWalksTheStart) {
    // A start of "/a" splits into an empty segment and "a". For "../../x" the two climbs remove
    // both, then "x" is appended, which leaves "x" with no leading separator. In "./x/../y" the
    // climb takes away the "x" just added, giving "/s/y". A path that is already absolute ignores
    // the start.
    const std::vector<ResolveCase> cases = {
        {"absolute stays", gm::os_linux, "Textures/a.png", "/anything", "Textures/a.png"},
        {"absolute is normalised", gm::os_linux, "Textures\\a.png", "/s", "Textures/a.png"},
        {"inside the start", gm::os_linux, "./a.png", "/game/data/", "/game/data/a.png"},
        {"one up", gm::os_linux, "../b/c.png", "/game/data", "/game/b/c.png"},
        {"no trailing separator", gm::os_linux, "./", "/game/data/", "/game/data"},
        {"dot-dot removes the last appended", gm::os_linux, "./x/../y", "/s", "/s/y"},
        {"empty segment kept", gm::os_linux, ".//a", "/s", "/s//a"},
        {"up to the top", gm::os_linux, "../../x", "/a", "x"},
        {"every segment removed", gm::os_linux, "../..", "/a", ""},
        {"windows", gm::os_windows, ".\\b\\c.png", "C:\\game\\", "C:\\game\\b\\c.png"},
        {"windows, other separator normalised", gm::os_windows, "./b/c.png", "C:\\game", "C:\\game\\b\\c.png"},
        {"windows, drive removed", gm::os_windows, "..\\..\\x", "C:\\a", "x"},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.label);
        on(c.os);
        EXPECT_EQ(qirno_path_get_absolute(c.path, c.start), c.expected);
    }
}

TEST_F(PathTest, GetAbsoluteRefusesToClimbAboveTheRoot) {
    struct Case {
        int os;
        std::string path, start;
    };
    // Each start has two segments, such as "C:" and "a", and each path climbs three times, so the
    // last climb has nothing left to remove.
    const std::vector<Case> cases = {
        {gm::os_linux, "../../../etc/passwd", "/a"},
        {gm::os_linux, "./../../..", "/a"},
        {gm::os_windows, "..\\..\\..\\x", "C:\\a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        on(c.os);
        try {
            qirno_path_get_absolute(c.path, c.start);
            ADD_FAILURE() << "no throw";
        } catch (const QIRNO_Exception& e) {
            // The message must name both the path and the start, since either may be the wrong
            // one.
            EXPECT_NE(e.Message.find(c.path), std::string::npos) << e.Message;
            EXPECT_NE(e.Message.find(c.start), std::string::npos) << e.Message;
        }
    }
}

TEST_F(PathTest, GetRelativeCountsCommonSegments) {
    // From "/game/data/x" to "/game" the empty segment and "game" are shared, and the two left in
    // the start become "../..". Windows paths that share no first segment come back unchanged. The
    // comparison is by exact text, so "c:" and "C:" differ, and a Windows start written with
    // forward slashes counts as one long segment.
    const std::vector<ResolveCase> cases = {
        {"inside", gm::os_linux, "/game/data/tex/a.png", "/game/data/", "./tex/a.png"},
        {"sibling", gm::os_linux, "/game/b.png", "/game/data/", "../b.png"},
        {"above", gm::os_linux, "/game", "/game/data/x", "../.."},
        {"equal", gm::os_linux, "/game/data", "/game/data/", "."},
        {"path normalised", gm::os_linux, "\\game\\data\\a", "/game/data", "./a"},
        {"windows inside", gm::os_windows, "C:\\y\\z", "C:\\y\\", ".\\z"},
        {"windows other drive", gm::os_windows, "D:\\x", "C:\\y\\", "D:\\x"},
        {"windows drive letter case", gm::os_windows, "c:\\y\\z", "C:\\y\\", "c:\\y\\z"},
        {"windows start not split at /", gm::os_windows, "C:\\game\\data\\a.png", "C:/game/data",
         "C:\\game\\data\\a.png"},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.label);
        on(c.os);
        EXPECT_EQ(qirno_path_get_relative(c.path, c.start), c.expected);
    }
}

TEST_F(PathTest, StartDefaultsToTheWorkingDirectory) {
    on(gm::os_linux);
    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end. The checks in between use EXPECT, which carries on after a failure and still reaches
    // that last step.
    const std::string previous = gm::working_directory();
    gm::set_working_directory("/game/data");
    EXPECT_EQ(qirno_path_get_absolute("./a.png"), "/game/data/a.png");
    EXPECT_EQ(qirno_path_get_relative("/game/b.png"), "../b.png");
    gm::set_working_directory(previous);
}

} // namespace
