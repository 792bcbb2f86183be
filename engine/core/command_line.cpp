/*
 * Turns a program's arguments into named values and operands, then checks the values that stand
 * for numbers, picture sizes, folders and files. A CommandLine must have its options, switches and
 * operand limit declared before read() runs, since read() looks names up in that list and refuses
 * what it does not find. The command_line_* readers hold no state: a program passes them the text
 * it got back from CommandLineValues, and they return a checked value or throw through refuse().
 * command_line_report() then turns such an error into the message for the user.
 */
#include "engine/core/command_line.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace gm {

namespace fs = std::filesystem;

namespace {

// Where the help texts start, counted in characters from the left edge of the usage.
constexpr std::size_t help_column = 28;

// "--size=0x0" for an option, "x.png" for an operand: the argument as the
// user wrote it, in quotes.
std::string given(std::string_view option, std::string_view value) {
    return "\"" + (option.empty() ? std::string(value) : std::string(option) + "=" + std::string(value)) + "\"";
}

[[noreturn]] void refuse(std::string_view option, std::string_view value, const std::string& why) {
    throw CommandLineError(given(option, value) + " " + why);
}

// Whether a file can be made in the folder, found out by making one: the
// permission bits alone say nothing of a read-only mount, or to root.
bool writable_folder(const fs::path& folder) {
    std::string probe = (folder / ".write-probe-XXXXXX").string();
    // mkstemp replaces the X's in probe with the name it picked, so the unlink below removes
    // exactly the file made here.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool writable_file(const fs::path& file) {
    // With neither O_CREAT nor O_TRUNC, the test makes no file and leaves the contents of an
    // existing one as they are.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

std::optional<std::string> CommandLineValues::value(std::string_view name) const {
    const auto found = values_.find(name);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

CommandLine::CommandLine(std::string program, std::string operands, std::string about)
    : program_(std::move(program)), operand_usage_(std::move(operands)), about_(std::move(about)) {}

CommandLine& CommandLine::option(std::string name, std::string value, std::string help) {
    // An empty value name is what marks an entry as a switch, so an option without one would be
    // read as a switch. This is a mistake in the program, not in what the user typed, hence the
    // plain Error.
    if (value.empty())
        throw Error("command line: the option --" + name + " needs a value name");
    entries_.push_back({std::move(name), std::move(value), std::move(help)});
    return *this;
}

CommandLine& CommandLine::flag(std::string name, std::string help) {
    entries_.push_back({std::move(name), {}, std::move(help)});
    return *this;
}

CommandLine& CommandLine::note(std::string text) {
    notes_.push_back(std::move(text));
    return *this;
}

CommandLine& CommandLine::operands(std::size_t count) {
    max_operands_ = count;
    return *this;
}

// The first entry of that name wins if it was declared twice. The pointer leads into entries_, so
// declaring another option may invalidate it.
const CommandLine::Entry* CommandLine::find_(std::string_view name) const {
    for (const Entry& entry : entries_)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::string CommandLine::usage() const {
    std::string text = "usage: " + program_ + " [options]";
    if (!operand_usage_.empty())
        text += " [--] " + operand_usage_;
    text += "\n" + about_ + "\n\noptions:\n";
    const auto line = [&](std::string left, const std::string& help) {
        left = "  " + left;
        // Keeps at least two spaces before the help. "--size=WxH" is 12 characters with its indent
        // and is padded to 28; a left part longer than 26 puts its help on the next line, at the
        // same column.
        if (left.size() + 2 > help_column)
            left += "\n" + std::string(help_column, ' ');
        else
            left.resize(help_column, ' ');
        text += left + help + "\n";
    };
    for (const Entry& entry : entries_)
        line("--" + entry.name + (entry.value.empty() ? "[=0|1]" : "=" + entry.value), entry.help);
    line("-h, --help", "print this help and exit");
    line("--version", "print the version and exit");
    for (const std::string& note : notes_) text += "\n" + note + "\n";
    return text;
}

std::string CommandLine::version() const { return program_ + " (QIRNO) " + std::string(release_version) + "\n"; }

// Goes through the arguments once, left to right, and stops at the first one that decides the
// result: a bad argument before --help throws, while one after it is never looked at.
std::optional<CommandLineValues> CommandLine::read(const std::vector<std::string>& arguments,
                                                   std::string& answer) const {
    CommandLineValues values;
    bool options_end = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Once "--" has been seen, even "--help" is an operand.
        if (options_end || argument == "-" || !argument.starts_with('-')) {
            if (values.operands_.size() == max_operands_)
                throw CommandLineError(max_operands_ == 0 ? "takes no operand, but was given \"" + argument + "\""
                                                          : "takes at most " + std::to_string(max_operands_) +
                                                                (max_operands_ == 1 ? " operand" : " operands") +
                                                                "; \"" + argument + "\" is one too many");
            values.operands_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            answer = usage();
            return std::nullopt;
        }
        if (argument == "--version") {
            answer = version();
            return std::nullopt;
        }
        const std::size_t equals = argument.find('=');
        // For "--size=0x0" equals is 6, so 4 characters from index 2 give "size"; without "=" the
        // count is npos and takes the rest. A single-dash argument such as "-x" gets an empty name
        // and is refused as unknown.
        const std::string name =
            argument.starts_with("--") ? argument.substr(2, equals == std::string::npos ? equals : equals - 2) : "";
        const Entry* entry = name.empty() ? nullptr : find_(name);
        if (entry == nullptr)
            throw CommandLineError("unknown option \"" + argument + "\"");
        if (entry->value.empty()) {
            const std::string given = equals == std::string::npos ? "1" : argument.substr(equals + 1);
            if (given != "0" && given != "1")
                throw CommandLineError("\"" + argument + "\" is not 0 or 1: the switch --" + name +
                                       " is on alone or with =1, off with =0");
            // Assigning overwrites an earlier appearance, which is how the last one wins. A bare
            // switch is stored as "1", the text on() compares with.
            values.values_[name] = given;
        } else if (equals != std::string::npos) {
            // Only the first "=" splits, so the value may contain more of them; "--name=" stores
            // an empty value.
            values.values_[name] = argument.substr(equals + 1);
        } else {
            if (i + 1 == arguments.size())
                throw CommandLineError("the option --" + name + " needs a value (" + entry->value + ")");
            // The next argument is taken whatever it looks like, a leading "-" included, and the
            // increment keeps the loop from reading it again.
            values.values_[name] = arguments[++i];
        }
    }
    return values;
}

std::optional<CommandLineValues> CommandLine::read(int argc, const char* const* argv) const {
    std::string answer;
    // min() skips the program's name, yet gives an empty range when argc is 0.
    std::optional<CommandLineValues> values =
        read(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), answer);
    if (!values)
        std::fputs(answer.c_str(), stdout);
    return values;
}

void command_line_report(const CommandLine& line, const CommandLineError& error) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for its options.\n", line.program().c_str(), error.what(),
                 line.program().c_str());
}

std::int64_t command_line_whole(std::string_view option, std::string_view value, std::int64_t low, std::int64_t high) {
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars stops at the first character that does not fit, so the end check refuses "12px".
    // It takes no leading space or "+", and a number too large for int64 comes back as an error.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || n < low || n > high)
        refuse(option, value, "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return n;
}

PictureSize command_line_size(std::string_view option, std::string_view value, int max_side, std::int64_t max_pixels) {
    const std::size_t x = value.find('x');
    // Reads one side but quotes the whole value on failure. For "640x480" it gets "640" and "480";
    // for "1x2x3" the second text is "2x3", which is refused at its "x".
    const auto side = [&](std::string_view text) -> std::int64_t {
        std::int64_t n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < 1 || n > max_side)
            refuse(option, value, "is not WxH with each side a whole number from 1 to " + std::to_string(max_side));
        return n;
    };
    if (x == std::string_view::npos)
        refuse(option, value, "is not WxH");
    const std::int64_t width = side(value.substr(0, x));
    const std::int64_t height = side(value.substr(x + 1));
    // Both sides fit in an int by now, so the 64-bit product cannot overflow and the casts below
    // lose nothing.
    if (width * height > max_pixels)
        refuse(option, value,
               "has " + std::to_string(width * height) + " pixels, past the most of " + std::to_string(max_pixels));
    return {static_cast<int>(width), static_cast<int>(height)};
}

std::string command_line_output_folder(std::string_view option, std::string_view value) {
    if (value.empty())
        refuse(option, value, "names no folder");
    std::error_code error;
    const fs::path folder = fs::absolute(fs::path(value), error);
    // The folder is made only if the absolute path was found; a failure of either step is reported
    // by the one check below.
    if (!error)
        fs::create_directories(folder, error);
    if (error)
        refuse(option, value, "cannot be made: " + error.message());
    if (!fs::is_directory(folder, error))
        refuse(option, value, "is not a folder");
    if (!writable_folder(folder))
        refuse(option, value, "cannot be written");
    fs::path normal = folder.lexically_normal();
    // A trailing slash leaves the path without a file name, and parent_path() drops it. The root
    // "/" has no relative part and is kept as it is.
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path(); // "shots/" and "." name the folder alone
    return normal.string();
}

std::string command_line_output_file(std::string_view option, std::string_view value, std::string_view extension) {
    // The last characters of value, as many as extension has. min() keeps the start in range when
    // value is shorter: "a" against ".png" gives "a".
    std::string tail(value.substr(value.size() - std::min(value.size(), extension.size())));
    // Only the tail is lowered, so extension itself must be passed in lower case. The unsigned
    // char parameter matters because tolower is undefined for negative values.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    if (value.empty() || value.ends_with('/'))
        refuse(option, value, "names no file");
    // a name that is the extension alone, in a folder, names no file either
    const bool bare = value.size() > extension.size() && value[value.size() - extension.size() - 1] == '/';
    // With ".png", both ".png" and "shots/.png" are refused, while "shots/A.PNG" passes.
    if (!extension.empty() && (value.size() <= extension.size() || tail != extension || bare))
        refuse(option, value, "is not a file name ending in " + std::string(extension) + ", the one kind written");
    std::error_code error;
    const fs::path file = fs::absolute(fs::path(value), error).lexically_normal();
    if (error)
        refuse(option, value, "cannot be written: " + error.message());
    if (fs::is_directory(file, error))
        refuse(option, value, "is a folder");
    const fs::path folder = file.parent_path();
    if (!fs::is_directory(folder, error))
        refuse(option, value, "cannot be written: there is no folder " + folder.string());
    // An existing file is tested by opening it, a missing one by making a probe file in its
    // folder, so the check never creates the output file itself.
    if (fs::exists(file, error) ? !writable_file(file) : !writable_folder(folder))
        refuse(option, value, "cannot be written");
    return file.string();
}

std::string command_line_input_file(std::string_view option, std::string_view value) {
    std::error_code error;
    const fs::path file = fs::absolute(fs::path(value), error).lexically_normal();
    // is_regular_file follows symbolic links, so a link to a file passes, while a folder, a device
    // or a pipe is refused.
    if (value.empty() || error || !fs::is_regular_file(file, error))
        refuse(option, value, "is not a file");
    if (::access(file.c_str(), R_OK) != 0)
        refuse(option, value, "cannot be read");
    return file.string();
}

} // namespace gm
