#pragma once

#include "tools/converter/converter_options.hpp"

#include <span>
#include <string>
#include <vector>

// How the library hands a conversion to the converter program: an argument
// list, never a command line, so no path or value is read by a shell.
//   qirno-convert --<option>=<value> ... -- <input> <output>
// with every option of ConverterOptions by name (dashes for underscores),
// its value written so that it reads back as the same double; the "--"
// keeps a path that starts with "-" a path.

namespace qirno_converter {

// One option: its name as the command line spells it ("disable-bone"), its
// field, what it does for the usage, and whether it is a switch (0 off, any
// other value on) rather than a level or a rate.
struct OptionField {
    const char* name;
    double ConverterOptions::*field;
    const char* help;
    bool is_switch;
};

// Every option, in declaration order.
std::span<const OptionField> option_fields();

// The "--<option>=<value>" arguments of every option, in declaration order.
std::vector<std::string> option_arguments(const ConverterOptions& options);

} // namespace qirno_converter
