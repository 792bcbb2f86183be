// Every loop of a shipped program runs a number of times fixed when it is
// compiled: a bound read from a uniform that became huge, infinite or NaN
// would keep the driver in one draw for good, and the game with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program's tokens, comments left out: names, numbers, and operators of
// one or two characters.
std::vector<std::string> tokens(const std::string& source) {
    static const std::set<std::string> pairs = {"++", "--", "+=", "-=", "*=", "/=", "==", "!=", "<=", ">=", "&&", "||"};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < source.size();) {
        const unsigned char c = static_cast<unsigned char>(source[i]);
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
        } else if (source.compare(i, 2, "/*") == 0) {
            const std::size_t close = source.find("*/", i + 2);
            i = close == std::string::npos ? close : close + 2;
        } else if (std::isspace(c)) {
            ++i;
        } else if (std::isalnum(c) || c == '_' || c == '#') {
            std::size_t j = i + 1;
            while (j < source.size() &&
                   (std::isalnum(static_cast<unsigned char>(source[j])) || source[j] == '_' || source[j] == '.'))
                ++j;
            out.push_back(source.substr(i, j - i));
            i = j;
        } else {
            const std::size_t length = pairs.count(source.substr(i, 2)) ? 2 : 1;
            out.push_back(source.substr(i, length));
            i += length;
        }
        if (i == std::string::npos)
            break;
    }
    return out;
}

bool is_integer(const std::string& token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return std::isdigit(c); });
}

// Names given a literal integer at compile time: `const int N = 8;` and
// `#define N 8`.
std::set<std::string> constant_names(const std::vector<std::string>& t) {
    std::set<std::string> names;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] == "#define" && i + 2 < t.size() && is_integer(t[i + 2]))
            names.insert(t[i + 1]);
        std::size_t at = i + 4 < t.size() && t[i] == "const" && t[i + 1] == "int" && t[i + 3] == "=" ? i + 4 : 0;
        if (at && t[at] == "-")
            ++at;
        if (at && at + 1 < t.size() && is_integer(t[at]) && t[at + 1] == ";")
            names.insert(t[i + 2]);
    }
    return names;
}

// The index past the bracket that closes the one at `open`.
std::size_t past_closing(const std::vector<std::string>& t, std::size_t open) {
    const std::string opening = t[open];
    const std::string closing = opening == "(" ? ")" : "}";
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        depth += t[i] == opening ? 1 : t[i] == closing ? -1 : 0;
        if (depth == 0)
            return i + 1;
    }
    return t.size();
}

// What is wrong with the program's loops; empty when each has a bound fixed
// at compile time: `for (int i = a; i < N ...; ++i)`, N a literal or a
// constant, further conditions only joined by && (they may end it sooner),
// and i left alone by the body. No while or do loop.
std::vector<std::string> loop_faults(const std::string& source) {
    const std::vector<std::string> t = tokens(source);
    const std::set<std::string> constants = constant_names(t);
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == "while" || t[i] == "do")
            faults.push_back("a while or do loop");
        if (t[i] != "for" || i + 1 >= t.size() || t[i + 1] != "(")
            continue;
        const std::size_t close = past_closing(t, i + 1);
        std::vector<std::vector<std::string>> parts(1);
        for (std::size_t k = i + 2; k + 1 < close; ++k) {
            if (t[k] == ";")
                parts.emplace_back();
            else
                parts.back().push_back(t[k]);
        }
        if (parts.size() != 3 || parts[0].size() < 3 || parts[0][0] != "int" || parts[0][2] != "=") {
            faults.push_back("a for loop without an int counter");
            continue;
        }
        const std::string var = parts[0][1];
        const std::vector<std::string>& condition = parts[1];
        const std::vector<std::string>& step = parts[2];
        const bool steps_by_one = step.size() == 2 && ((step[0] == var && (step[1] == "++" || step[1] == "--")) ||
                                                       (step[1] == var && (step[0] == "++" || step[0] == "--")));
        // one term of the && chain must compare the counter with a constant
        bool bounded = std::find(condition.begin(), condition.end(), "||") == condition.end();
        bool found = false;
        for (std::size_t k = 0; bounded && k + 2 < condition.size(); ++k) {
            const bool term_start = k == 0 || condition[k - 1] == "&&";
            const bool term_end = k + 3 == condition.size() || condition[k + 3] == "&&";
            const std::string& op = condition[k + 1];
            if (term_start && term_end && condition[k] == var && (op == "<" || op == "<=" || op == ">" || op == ">="))
                found = is_integer(condition[k + 2]) || constants.count(condition[k + 2]);
            if (found)
                break;
        }
        if (!steps_by_one || !bounded || !found)
            faults.push_back("loop on " + var + " without a bound fixed at compile time");
        // the body: a braced block, or one statement
        const std::size_t from = close;
        const std::size_t to = from < t.size() && t[from] == "{"
                                   ? past_closing(t, from)
                                   : std::find(t.begin() + static_cast<std::ptrdiff_t>(from), t.end(), ";") - t.begin();
        static const std::set<std::string> writes = {"=", "+=", "-=", "*=", "/=", "++", "--"};
        for (std::size_t k = from; k < to && k < t.size(); ++k)
            if (t[k] == var &&
                ((k + 1 < t.size() && writes.count(t[k + 1])) || (k > 0 && (t[k - 1] == "++" || t[k - 1] == "--")))) {
                faults.push_back("loop on " + var + " changes it in its body");
                break;
            }
        i = close - 1;
    }
    return faults;
}

TEST(ShaderLoopBounds, TheCheckTellsAFixedBoundFromOneThatCanRunAway) {
    struct Case {
        const char* label;
        const char* source;
        bool sound;
    };
    const Case cases[] = {
        {"a literal", "void main() { for (int i = 0; i < 4; ++i) x += i; }", true},
        {"a constant, an early end", "const int N = 8;\nvoid f() { for (int k = -N; k <= N && !done; k++) { y(k); } }",
         true},
        {"a uniform", "uniform int u_count;\nvoid f() { for (int i = 0; i < u_count; ++i) x += 1.0; }", false},
        {"a float uniform in the bound", "void f() { for (int i = 0; i < int(u_fRadius); ++i) x += 1.0; }", false},
        {"either of two conditions", "void f() { for (int i = 0; i < 4 || go; ++i) x += 1.0; }", false},
        {"the body moves the counter", "void f() { for (int i = 0; i < 4; ++i) { i -= 1; } }", false},
        {"a while loop", "void f() { while (x < u_limit) x += 1.0; }", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(loop_faults(c.source).empty(), c.sound);
    }
}

TEST(ShaderLoopBounds, EveryShippedProgramLoopsAFixedNumberOfTimes) {
    const std::filesystem::path folder = std::filesystem::path(QIRNO_TESTS_SOURCE_DIR).parent_path() / "data";
    std::size_t programs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".vsh" && extension != ".fsh" && extension != ".glsl")
            continue;
        ++programs;
        SCOPED_TRACE(entry.path().string());
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_EQ(loop_faults(text.str()), std::vector<std::string>{});
    }
    EXPECT_GT(programs, 0u) << "no program found under " << folder;
}

} // namespace
