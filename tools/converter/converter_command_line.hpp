#pragma once

#include "tools/converter/converter_options.hpp"

#include "engine/core/command_line.hpp"

#include <string>

// The converter program's command line, as a user or the library writes it:
//   qirno-convert [--<option>=<value> ...] [--] <input> <output>
// read through the engine's shared reader, so a switch given alone
// (--flip-normal) is on, takes 0 or 1 only joined to it (--flip-normal=0),
// never the next argument. `qirno-convert --help` lists every option with
// its default.

namespace qirno_converter {

struct ConverterRequest {
    std::string input;
    std::string output;
    ConverterOptions options;
};

gm::CommandLine converter_command_line();

// The conversion the values ask for. Throws gm::CommandLineError for a
// missing path, or a level or a rate outside what the library's set
// function takes, quoting it with the values it may have.
ConverterRequest converter_request(const gm::CommandLineValues& values);

} // namespace qirno_converter
