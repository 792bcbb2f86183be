#pragma once

#include "tools/converter/converter_options.hpp"

#include <span>
#include <string>
#include <vector>

// How the library hands a conversion to the converter program: an argument
// list, never a command line, so no path or value is read by a shell.
//   qirno-convert --<option>=<value> ... -- <input> <output>
// with every option of ConverterOptions by name (dashes for underscores):
// a switch as 1 (on) or 0 (off), a level or a rate written so that it reads
// back as the same double; the "--" keeps a path that starts with "-" a
// path.

namespace qirno_converter {

// One option: its name as the command line spells it ("disable-bone"), its
// field, what it does for the usage, and what it takes. A switch is on or
// off (in the options any value but 0 is on); a level or a rate takes a
// number from `low` to `high`, a whole one if `whole`, as its set function
// does.
struct OptionField {
    const char* name;
    double ConverterOptions::*field;
    const char* help;
    bool is_switch;
    double low = 0;
    double high = 0;
    bool whole = false;
};

// Every option, in declaration order.
std::span<const OptionField> option_fields();

// The "--<option>=<value>" arguments of every option, in declaration order.
std::vector<std::string> option_arguments(const ConverterOptions& options);

} // namespace qirno_converter
