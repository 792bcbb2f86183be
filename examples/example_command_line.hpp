#pragma once

// The command line of an example that draws one picture:
//   example_<name> [options] [--] [OUT.png]
// read through the engine's shared reader, so --help, --version and the
// refusal of unknown options work as in every program of the tree. The
// picture's path is checked before any drawing: a name ending in .png (the
// one kind the examples write) in a folder that exists and can be written.

#include "engine/core/command_line.hpp"

#include <functional>
#include <optional>
#include <string>

struct ExampleArguments {
    gm::CommandLineValues values;
    std::string png; // absolute
};

// Reads the arguments. Returns none when the program is to end at once with
// `exit_code`: 0 after the usage or the version, gm::command_line_refused
// after saying what it refuses. `more` adds options of the example's own,
// and `check` reads them, throwing gm::CommandLineError for what it
// refuses, which is said as every other refusal is.
inline std::optional<ExampleArguments>
example_arguments(int argc, char** argv, const std::string& program, const std::string& about,
                  const std::string& fallback, int& exit_code, const std::function<void(gm::CommandLine&)>& more = {},
                  const std::function<void(const gm::CommandLineValues&)>& check = {}) {
    gm::CommandLine line(program, "[OUT.png]", about + "\nOUT.png is " + fallback + " when none is given.");
    line.operands(1);
    if (more)
        more(line);
    try {
        std::optional<gm::CommandLineValues> values = line.read(argc, argv);
        exit_code = 0;
        if (!values)
            return std::nullopt;
        if (check)
            check(*values);
        const std::string given = values->operands().empty() ? fallback : values->operands().front();
        return ExampleArguments{std::move(*values), gm::command_line_output_file("", given, ".png")};
    } catch (const gm::CommandLineError& e) {
        gm::command_line_report(line, e);
        exit_code = gm::command_line_refused;
        return std::nullopt;
    }
}
