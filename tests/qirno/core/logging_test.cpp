/*
 * Checks the text that the logging functions write: a time in brackets, the level's name in
 * brackets, then the library prefix and the message. Each case captures the debug output, takes
 * the one line written, and splits it so that the changing time and the fixed rest are compared
 * separately. Levels outside 0 to 3 must throw before anything is written.
 */
#include "qirno/core/exception.hpp"
#include "qirno/core/logging.hpp"

#include "engine/core/debug.hpp"

#include "support/debug_capture.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace qirno::detail;

// Splits a log line into its time field and the rest; fails the test when
// the line does not have the log's shape.
struct LogLine {
    std::string time;
    std::string rest;
};

// For "[t][INFO] QIRNO: i" the first closing bracket is at index 2, so the time is "t" and the
// rest starts at index 3 with "[INFO]".
LogLine parse(const std::string& line) {
    // "[" time "]" then the rest; the time holds no bracket
    const std::size_t close = line.find(']');
    // An index of 1 for the closing bracket means an empty time. When there is no second opening
    // bracket, find gives npos, which is never below the closing index, so that case passes.
    // ADD_FAILURE does not stop the test, hence the empty result for the caller.
    if (line.empty() || line[0] != '[' || close == std::string::npos || close == 1 || line.find('[', 1) < close) {
        ADD_FAILURE() << "not a log line: " << line;
        return {};
    }
    return {line.substr(1, close - 1), line.substr(close + 1)};
}

TEST(Logging, EachLevelWritesOneLineWithItsName) {
    struct Case {
        const char* label;
        std::function<void()> log;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"debug", [] { qirno_debug("d"); }, "[DEBUG] QIRNO: d"},
        {"info", [] { qirno_info("i"); }, "[INFO] QIRNO: i"},
        {"warning", [] { qirno_warning("w"); }, "[WARNING] QIRNO: w"},
        {"error", [] { qirno_error("e"); }, "[ERROR] QIRNO: e"},
        {"direct, level 0", [] { qirno_log(0, "x"); }, "[DEBUG] QIRNO: x"},
        {"direct, level 3", [] { qirno_log(3, "x"); }, "[ERROR] QIRNO: x"},
        {"empty message, nothing added", [] { qirno_info(""); }, "[INFO] QIRNO: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each case, so the count of one line covers this call alone.
        qirno_test::DebugCapture capture;
        // The clock may tick while the line is written. Reading the time on both sides of the call
        // and accepting either keeps the test from failing at a change of second.
        const std::string before = gm::date_time_string(gm::date_current_datetime());
        c.log();
        const std::string after = gm::date_time_string(gm::date_current_datetime());
        // ASSERT leaves the test here when nothing was captured, so the index 0 below is always
        // valid.
        ASSERT_EQ(capture.lines().size(), 1u);
        const LogLine line = parse(capture.lines()[0]);
        EXPECT_EQ(line.rest, c.rest);
        // the time of day as the engine writes it, no date
        EXPECT_TRUE(line.time == before || line.time == after) << line.time;
    }
}

TEST(Logging, PlaceholdersAreFilledOnlyFromTheValues) {
    struct Case {
        const char* label;
        std::vector<gm::Value> args;
        std::string rest;
    };
    // A placeholder without a matching value stays in the text as it is: with only 5 given, {0}
    // becomes 5 and {1} is written out.
    const std::vector<Case> cases = {
        {"no values: written as built", {}, "[WARNING] QIRNO: at {0} and {1}"},
        {"one value fills {0} only", {5}, "[WARNING] QIRNO: at 5 and {1}"},
        {"two values", {5, "x"}, "[WARNING] QIRNO: at 5 and x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qirno_test::DebugCapture capture;
        qirno_warning("at {0} and {1}", c.args);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(parse(capture.lines()[0]).rest, c.rest);
    }
}

TEST(Logging, LevelNames) {
    EXPECT_EQ(qirno_log_level_to_string(0), "DEBUG");
    EXPECT_EQ(qirno_log_level_to_string(1), "INFO");
    EXPECT_EQ(qirno_log_level_to_string(2), "WARNING");
    EXPECT_EQ(qirno_log_level_to_string(3), "ERROR");
}

TEST(Logging, BadLevelThrowsAndWritesNothing) {
    // -1 and 4 are the nearest values on either side of the valid levels.
    for (const int level : {-1, 4, 1000}) {
        SCOPED_TRACE(level);
        qirno_test::DebugCapture capture;
        try {
            qirno_log(level, "never");
            ADD_FAILURE() << "no throw";
        } catch (const QIRNO_OutOfRangeException& e) {
            // The rejected number has to appear in the message, for example "4" for level 4.
            EXPECT_NE(e.Message.find(std::to_string(level)), std::string::npos) << e.Message;
        }
        EXPECT_TRUE(capture.lines().empty());
    }
    EXPECT_THROW(qirno_log_level_to_string(4), QIRNO_OutOfRangeException);
}

} // namespace
