/*
 * Checks how debug messages fill their placeholders, how the output hook is handed over and back,
 * and how dates turn into a time of day. Written lines are read through a DebugCapture that lives
 * for one scope. The date checks take the C library's local time and its locale's time format as
 * the reference.
 */
#include "engine/core/debug.hpp"
#include "engine/core/value.hpp"

#include "support/debug_capture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

using gm::Value;

TEST(DebugMessage, PlaceholdersFromArguments) {
    struct Case {
        const char* label;
        std::string line;
        std::vector<Value> args;
        std::string written;
    };
    // An index past the arguments stays as written, and a fraction comes out with two decimals, so
    // 0.5 gives "0.50" while 1 gives "1". With eleven sevens, {10} picks the last one.
    const std::vector<Case> cases = {
        {"one filled", "value {0}!", {Value(1)}, "value 1!"},
        {"missing element left", "{0} and {1}", {Value("a")}, "a and {1}"},
        {"no args: verbatim", "{0} stays", {}, "{0} stays"},
        {"repeated and out of order", "{1}{0}{1}", {Value(0.5), Value("x")}, "x0.50x"},
        {"not a number", "{a} {} {-1} {0", {Value(1)}, "{a} {} {-1} {0"},
        {"two digits", "{10}", std::vector<Value>(11, Value(7)), "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        qirno_test::DebugCapture capture;
        gm::show_debug_message_ext(c.line, c.args);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0], c.written);
    }
}

TEST(DebugMessage, HookIsRestored) {
    std::vector<std::string> outer;
    // The hook holds a reference to outer, so the previous hook has to be back before outer goes
    // out of scope.
    gm::DebugOutputHook previous = gm::set_debug_output_hook([&](const std::string& l) { outer.push_back(l); });
    {
        qirno_test::DebugCapture capture;
        gm::show_debug_message("inner");
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"inner"});
    }
    gm::show_debug_message("outer");
    EXPECT_EQ(outer, std::vector<std::string>{"outer"});
    gm::set_debug_output_hook(std::move(previous));
}

TEST(DateTime, TimeOfDayOfTheCurrentDate) {
    double now = gm::date_current_datetime();
    EXPECT_GT(now, 45000); // after 2023
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    double dayFraction = now - std::floor(now);
    double localSeconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // The fraction is the share of the day gone by, so times 86400 it gives seconds since
    // midnight. The clock is read twice, hence the five seconds of tolerance.
    EXPECT_NEAR(dayFraction * 86400, localSeconds, 5);

    // the engine's date zero is 1899-12-30; 0.75 is 18:00:00
    std::string got = gm::date_time_string(45000.75); // sets the user's locale first
    std::tm evening{};
    evening.tm_hour = 18;
    char expected[64];
    // %X follows the locale in force at this moment, so this has to come after the
    // date_time_string call above.
    std::strftime(expected, sizeof expected, "%X", &evening);
    EXPECT_EQ(got, expected);
    EXPECT_NE(gm::date_time_string(now).find_first_of("0123456789"), std::string::npos);
}

} // namespace
