// Arbitrary arguments (one a line) read by the programs' shared command-line
// reader. A line it refuses is refused with a CommandLineError; a line it
// accepts reads back the same when its values are written out again in the
// one canonical form (--name=value, switches joined to 0 or 1, operands
// after --), and
// the value readers either refuse a value or give one within their bounds.
#include "engine/core/command_line.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// canonical() and same() both walk these two lists, so they must name exactly the options and
// switches that reader() declares. A name missing here would drop out of the rewritten arguments
// and never be compared.
const char* const option_names[] = {"frames", "size", "out"};
const char* const flag_names[] = {"deterministic", "flip"};

gm::CommandLine reader() {
    gm::CommandLine line("fuzz", "[A] [B]", "The command-line reader under a fuzzer.");
    line.option("frames", "N", "frames (60)").option("size", "WxH", "size (320x240)").option("out", "DIR", "out (.)");
    line.flag("deterministic", "a switch (off)").flag("flip", "another (off)");
    line.operands(2);
    return line;
}

std::vector<std::string> canonical(const gm::CommandLineValues& values) {
    std::vector<std::string> arguments;
    for (const char* name : option_names)
        if (const std::optional<std::string> value = values.value(name))
            arguments.push_back(std::string("--") + name + "=" + *value);
    // A switch is written only if it was given, because same() compares has() as well as on(): an
    // explicit off has to come back as =0, not vanish.
    for (const char* name : flag_names)
        if (values.has(name))
            arguments.push_back(std::string("--") + name + (values.on(name) ? "=1" : "=0"));
    // Written even with no operands; after it, an operand such as "--flip" is not taken for a
    // switch.
    arguments.push_back("--");
    for (const std::string& operand : values.operands()) arguments.push_back(operand);
    return arguments;
}

bool same(const gm::CommandLineValues& a, const gm::CommandLineValues& b) {
    for (const char* name : option_names)
        if (a.value(name) != b.value(name))
            return false;
    // The stored value is compared too, so a bare --flip and the --flip=1 written for it must be
    // kept alike.
    for (const char* name : flag_names)
        if (a.has(name) != b.has(name) || a.on(name) != b.on(name) || a.value(name) != b.value(name))
            return false;
    return a.operands() == b.operands();
}

void check_readers(const gm::CommandLineValues& values) {
    // Each value has its own try, so a refused frames value does not skip the size check.
    try {
        if (const std::optional<std::string> frames = values.value("frames")) {
            const std::int64_t n = gm::command_line_whole("--frames", *frames, 1, 1000000);
            if (n < 1 || n > 1000000)
                __builtin_trap();
        }
    } catch (const gm::CommandLineError&) {
    }
    try {
        if (const std::optional<std::string> size = values.value("size")) {
            // The area bound is tighter than the two sides together: 4096x1024 is exactly 1 << 22,
            // while 4096x4096 is four times over.
            const gm::PictureSize s = gm::command_line_size("--size", *size, 4096, 1 << 22);
            if (s.width < 1 || s.height < 1 || s.width > 4096 || s.height > 4096 ||
                std::int64_t(s.width) * s.height > (1 << 22))
                __builtin_trap();
        }
    } catch (const gm::CommandLineError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Starts with one empty argument, so empty input gives one empty argument, not none, and "a\n"
    // gives "a" and "".
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            arguments.emplace_back();
        else
            arguments.back().push_back(char(data[i]));
    }
    const gm::CommandLine line = reader();
    std::string answer;
    std::optional<gm::CommandLineValues> values;
    try {
        values = line.read(arguments, answer);
    } catch (const gm::CommandLineError&) {
        return 0;
    }
    // No values and no exception means the reader answered by itself, so there must be text to
    // show.
    if (!values) {
        if (answer.empty())
            __builtin_trap();
        return 0;
    }
    check_readers(*values);
    std::string again_answer;
    // Outside any try: a refusal of the canonical form escapes and ends the run as a failure.
    const std::optional<gm::CommandLineValues> again = line.read(canonical(*values), again_answer);
    if (!again || !same(*values, *again))
        __builtin_trap();
    return 0;
}
