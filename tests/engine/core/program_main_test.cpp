/*
 * Runs gm::program_main over a table of bodies and checks, for each, the status it returns and the
 * exact text it leaves on standard error. A body that returns has its number passed through in
 * silence. One that throws gives status 1 and a single line that begins with the name handed in,
 * here room.
 */
#include "engine/core/error.hpp"
#include "engine/core/program_main.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace {

TEST(ProgramMain, AnythingThrownBecomesOneLineAndExitOne) {
    struct Case {
        const char* label;
        std::function<int()> body;
        int status;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"an exit status of its own", [] { return 3; }, 3, ""},
        {"an engine error", []() -> int { throw gm::Error("font 2 does not exist"); }, 1,
         "room: font 2 does not exist\n"},
        {"a file system error",
         []() -> int {
             throw std::filesystem::filesystem_error("cannot rename", "a.png", "b.png",
                                                     std::make_error_code(std::errc::is_a_directory));
         },
         1, "room: filesystem error: cannot rename: Is a directory [a.png] [b.png]\n"},
        {"memory running out", []() -> int { throw std::bad_alloc(); }, 1, "room: std::bad_alloc\n"},
        {"no std::exception", []() -> int { throw 7; }, 1, "room: stopped by an exception of an unknown kind\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The capture has to start before the call. Reading it back also ends it, so the next case
        // starts from an empty text.
        testing::internal::CaptureStderr();
        const int status = gm::program_main("room", c.body);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(status, c.status);
    }
}

} // namespace
