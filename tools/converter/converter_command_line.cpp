/*
 * Describes the converter program's command line and turns its parsed values into a request of two
 * paths and a full set of options. Both steps walk the option table of converter_arguments.cpp, so
 * an option declared for the usage is also one that is read. A value or a path count that does not
 * fit throws gm::CommandLineError.
 */
#include "tools/converter/converter_command_line.hpp"

#include "tools/converter/conversion_limits.hpp"
#include "tools/converter/converter_arguments.hpp"
#include "tools/converter/converter_time_limit.hpp"
#include "tools/converter/program_messages.hpp"

#include <charconv>
#include <cstdint>

namespace qirno_converter {

namespace {

std::string shortest(double value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// A level's or a rate's value, refused outside what its set function takes,
// before anything is read.
double level_or_rate(const OptionField& f, const std::string& text) {
    const std::string option = "--" + std::string(f.name);
    if (f.whole)
        return double(gm::command_line_whole(option, text, std::int64_t(f.low), std::int64_t(f.high)));
    double value = 0;
    // std::from_chars stops at the first character it cannot use and still reports success, so the
    // end pointer is compared as well: "1.5x" is read as 1.5 and refused for the x. It also reads
    // "nan", which the negated range below refuses.
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size() ||
        !(value >= f.low && value <= f.high))
        throw gm::CommandLineError("\"" + option + "=" + text + "\" is not a number from " + shortest(f.low) + " to " +
                                   shortest(f.high));
    return value;
}

} // namespace

// Builds the description only; the values come back through converter_request.
gm::CommandLine converter_command_line() {
    gm::CommandLine line(program_name, "<input> <output>",
                         "Converts a model file the importer reads (glTF, FBX, Collada, OBJ, ...) into a .qirno\n"
                         "model at <output>, with each animation beside it as a .qianim file.");
    // The defaults shown in the usage are taken from a fresh ConverterOptions, so they follow any
    // change made there.
    const ConverterOptions defaults;
    for (const OptionField& f : option_fields()) {
        const double value = defaults.*f.field;
        if (f.is_switch)
            line.flag(f.name, std::string(f.help) + (value != 0 ? " (on)" : " (off)"));
        else
            line.option(f.name, f.whole ? "N" : "V",
                        std::string(f.help) + (f.whole ? ", " + shortest(f.low) + " to " + shortest(f.high) : "") +
                            " (" + shortest(value) + ")");
    }
    // The shifts turn bytes into whole MiB (20) and GiB (30) and drop any remainder: 1572864
    // bytes, one and a half MiB, would be shown as 1.
    line.operands(2).note(
        "A switch given alone or with =1 is on, with =0 off. The exit code is 0 on success, 2 for an\n"
        "input that cannot be read or a command line it refuses, 3 for a failed conversion, 4 for an\n"
        "output that cannot be written, 6 for a conversion stopped at its time limit and 8 for a time\n"
        "limit setting it cannot take. The files are put in place together once all are written, and no\n"
        "stop splits that, so a failed conversion replaces none; a conversion that would write more than\n" +
        std::to_string(conversion_bytes_max >> 20) + " MiB in all, or a source file past " +
        std::to_string(conversion_input_bytes_max >> 20) +
        " MiB, is refused before it starts, and one that\n"
        "needs more than " +
        std::to_string(converter_address_space_bytes_max >> 30) +
        " GiB of address space fails and says so. It stops\nafter " + time_limit_variable + " seconds (" +
        shortest(default_time_limit) + " unless set; above 0, at most " + shortest(time_limit_max) + ").");
    return line;
}

ConverterRequest converter_request(const gm::CommandLineValues& values) {
    // Checked before the operands are indexed below, which relies on there being exactly two.
    if (values.operands().size() != 2)
        throw gm::CommandLineError("needs an input and an output path, but was given " +
                                   std::to_string(values.operands().size()) + " path(s)");
    ConverterRequest request{values.operands()[0], values.operands()[1], {}};
    for (const OptionField& f : option_fields()) {
        // An option left out keeps the default that the request was made with.
        if (!values.has(f.name))
            continue;
        // A switch is stored as exactly 1 or 0. The value may be dereferenced because has() was
        // checked just above.
        request.options.*f.field = f.is_switch ? double(values.on(f.name)) : level_or_rate(f, *values.value(f.name));
    }
    return request;
}

} // namespace qirno_converter
