// Every loop of a shipped program runs a number of times fixed when it is
// compiled: a bound read from a uniform that became huge, infinite or NaN
// would keep the driver in one draw for good, and the game with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string without_comments(const std::string& source) {
    static const std::regex comments(R"(//[^\n]*|/\*[\s\S]*?\*/)");
    return std::regex_replace(source, comments, " ");
}

// Names given a literal integer at compile time: `const int N = 8;` and
// `#define N 8`.
std::set<std::string> constant_names(const std::string& source) {
    static const std::regex constant(R"((?:const\s+int\s+(\w+)\s*=\s*-?\d+\s*;)|(?:#define\s+(\w+)\s+-?\d+\b))");
    std::set<std::string> names;
    for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end; ++it)
        names.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    return names;
}

// The statement a loop header governs: a braced block or one statement.
std::string loop_body(const std::string& source, std::size_t from) {
    std::size_t at = source.find_first_not_of(" \t\r\n", from);
    if (at == std::string::npos)
        return "";
    if (source[at] != '{')
        return source.substr(at, source.find(';', at) - at);
    int depth = 0;
    for (std::size_t i = at; i < source.size(); ++i) {
        depth += source[i] == '{' ? 1 : source[i] == '}' ? -1 : 0;
        if (depth == 0)
            return source.substr(at, i - at + 1);
    }
    return source.substr(at);
}

// What is wrong with the program's loops; empty when each has a bound fixed
// at compile time: `for (int i = a; i < N ...; ++i)`, N a literal or a
// constant, further conditions only joined by && (they may end it sooner),
// and i left alone by the body. No while or do loop.
std::vector<std::string> loop_faults(const std::string& text) {
    const std::string source = without_comments(text);
    const std::set<std::string> constants = constant_names(source);
    std::vector<std::string> faults;
    static const std::regex other_loop(R"(\b(while|do)\b)");
    if (std::regex_search(source, other_loop))
        faults.push_back("a while or do loop");
    static const std::regex header(
        R"(\bfor\s*\(\s*int\s+(\w+)\s*=[^;]*;([^;]*);\s*(?:\+\+|--)?\s*(\w+)\s*(?:\+\+|--)?\s*\))");
    std::size_t headers = 0;
    for (std::sregex_iterator it(source.begin(), source.end(), header), end; it != end; ++it) {
        ++headers;
        const std::string var = (*it)[1];
        const std::string condition = (*it)[2];
        const std::regex bounded("(?:^|&&)\\s*" + var + "\\s*(?:<|<=|>|>=)\\s*(-?\\d+|\\w+)\\s*(?:&&|$)");
        std::smatch bound;
        if ((*it)[3] != var || !std::regex_search(condition, bound, bounded) ||
            condition.find("||") != std::string::npos)
            faults.push_back("loop on " + var + " without a plain bound: " + condition);
        else if (!std::isdigit(static_cast<unsigned char>(bound[1].str().back())) && !constants.count(bound[1]))
            faults.push_back("loop on " + var + " bounded by " + bound[1].str() + ", not a constant");
        const std::string body = loop_body(source, static_cast<std::size_t>(it->position() + it->length()));
        const std::regex written("\\b" + var + "\\s*(?:[-+*/]?=(?!=)|\\+\\+|--)|(?:\\+\\+|--)\\s*" + var + "\\b");
        if (std::regex_search(body, written))
            faults.push_back("loop on " + var + " changes it in its body");
    }
    static const std::regex any_for(R"(\bfor\s*\()");
    const auto fors =
        std::distance(std::sregex_iterator(source.begin(), source.end(), any_for), std::sregex_iterator());
    if (static_cast<std::size_t>(fors) != headers)
        faults.push_back("a for loop of another shape");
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
