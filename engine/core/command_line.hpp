#pragma once

// The command line every program of the tree reads, as GNU and SDL tools
// read theirs:
//   --name=value and --name value   an option with a value (the last wins)
//   --name, --name=1 and --name=0   a switch: on, on and off (the last wins);
//                                   the next argument is never its value
//   -h, --help                      the usage, every option with its default
//   --version                       the version
//   --                              ends the options; the rest are operands
// Anything else that starts with "-" (but "-" alone) is refused, so a
// misspelt option never passes for an operand.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.hpp"

namespace gm {

// The version the programs print for --version.
inline constexpr std::string_view release_version = "0.1.0";

// A command line that cannot be read: an unknown option, a missing or bad
// value. The message names the argument as it was given, whole.
class CommandLineError : public Error {
public:
    explicit CommandLineError(const std::string& message) : Error(message) {}
};

// What one reading of the arguments gave.
class CommandLineValues {
public:
    // Whether the switch or the option was given.
    bool has(std::string_view name) const { return values_.find(name) != values_.end(); }
    // The value of the option's last appearance; none when it was not given.
    // A switch's is "1" or "0".
    std::optional<std::string> value(std::string_view name) const;
    // Whether the switch is on at its last appearance; off when not given.
    bool on(std::string_view name) const { return value(name) == "1"; }
    // The arguments that are not options, in order.
    const std::vector<std::string>& operands() const { return operands_; }

private:
    friend class CommandLine;
    std::map<std::string, std::string, std::less<>> values_;
    std::vector<std::string> operands_;
};

class CommandLine {
public:
    // `program` names the program in the usage and in messages; `operands`
    // is the usage's operand part ("[OUT.png]", "" for none); `about` is
    // one line saying what the program does.
    CommandLine(std::string program, std::string operands, std::string about);

    // An option with a value: `value` names it in the usage ("N", "PATH"),
    // `help` says what it is and its default.
    CommandLine& option(std::string name, std::string value, std::string help);
    // A switch: --name alone or --name=1 turns it on, --name=0 off; any
    // other value is refused. The usage shows it as "--name[=0|1]".
    CommandLine& flag(std::string name, std::string help);
    // A paragraph printed after the options (bounds, examples).
    CommandLine& note(std::string text);
    // At most `count` operands (none by default).
    CommandLine& operands(std::size_t count);

    const std::string& program() const { return program_; }
    std::string usage() const;
    std::string version() const;

    // Reads the arguments after the program's name. With --help or -h (or
    // --version) among the options it returns none and sets `answer` to the
    // usage (or the version), which the program prints before it ends with
    // 0. Throws CommandLineError for an argument it cannot read.
    std::optional<CommandLineValues> read(const std::vector<std::string>& arguments, std::string& answer) const;

    // The same over main's arguments: prints the answer on standard output.
    std::optional<CommandLineValues> read(int argc, const char* const* argv) const;

private:
    struct Entry {
        std::string name;
        // empty for a switch
        std::string value;
        std::string help;
    };
    const Entry* find_(std::string_view name) const;

    std::string program_;
    std::string operand_usage_;
    std::string about_;
    std::vector<Entry> entries_;
    std::vector<std::string> notes_;
    std::size_t max_operands_ = 0;
};

// What a program's main does with a CommandLineError: says it on standard
// error with a pointer to --help; the exit code for it is 2.
inline constexpr int command_line_refused = 2;
void command_line_report(const CommandLine& line, const CommandLineError& error);

// Readers of option values. Each throws CommandLineError quoting the option
// and the whole value given ("--size=0x0 ...").

// A whole number from `low` to `high`.
std::int64_t command_line_whole(std::string_view option, std::string_view value, std::int64_t low, std::int64_t high);

// WxH, each side from 1 to `max_side` and the two together at most
// `max_pixels`.
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize command_line_size(std::string_view option, std::string_view value, int max_side, std::int64_t max_pixels);

// A folder to write into, made if it is missing; refused when it cannot be
// made or written. Returns it absolute.
std::string command_line_output_folder(std::string_view option, std::string_view value);

// A file to write, in a folder that exists and can be written, whose name
// ends in `extension` (any case, ".png"; "" takes any name). Returns it
// absolute.
std::string command_line_output_file(std::string_view option, std::string_view value, std::string_view extension);

// A file that exists and can be read. Returns it absolute.
std::string command_line_input_file(std::string_view option, std::string_view value);

} // namespace gm
