// Arbitrary arguments (one a line) read as a program's deterministic-mode
// options, in a scratch folder of the target's own. Arguments it refuses are
// refused with a CommandLineError; a configuration it gives keeps every
// bound (frames, a step whose run the clock can count, captures inside the
// run, a size within the surface's bound, an input script no larger than
// the cap), and written back out as arguments it gives the same
// configuration again.
#include "engine/core/command_line.hpp"
#include "engine/game/deterministic_args.hpp"
#include "engine/game/deterministic_script.hpp"

#include "scratch_folder.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The scratch folder, holding an input script; the folders and files an
// input names are made there and removed after it.
const fs::path& scratch() {
    static const bool made = [] {
        std::ofstream(fuzz_scratch_folder("qirno-fuzz-args-") / "script.txt") << "0 - - 1,2\n";
        return true;
    }();
    (void)made;
    return fuzz_scratch_folder("qirno-fuzz-args-");
}

// Works in the scratch folder for the life of one input, so that the
// relative names it gives land there while the fuzzer's own relative paths
// (corpus, artifacts) keep their meaning between inputs.
class InScratch {
public:
    InScratch() : back_(fs::current_path()) { fs::current_path(scratch()); }
    ~InScratch() {
        clean_scratch();
        fs::current_path(back_);
    }
    InScratch(const InScratch&) = delete;
    InScratch& operator=(const InScratch&) = delete;

private:
    static void clean_scratch() {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(scratch(), error))
            if (entry.path().filename() != "script.txt")
                fs::remove_all(entry.path(), error);
    }
    fs::path back_;
};

std::vector<std::string> arguments_of(const gm::DeterministicConfig& c) {
    std::vector<std::string> out = {"--deterministic",
                                    "--frames=" + std::to_string(c.frames),
                                    "--seed=" + std::to_string(c.seed),
                                    "--step-us=" + std::to_string(c.step_us),
                                    "--room=" + std::to_string(c.room),
                                    "--size=" + std::to_string(c.width) + "x" + std::to_string(c.height),
                                    "--out=" + c.output_dir};
    if (!c.capture.empty()) {
        std::string list;
        for (const std::int64_t frame : c.capture) list += (list.empty() ? "" : ",") + std::to_string(frame);
        out.push_back("--capture=" + list);
    }
    if (!c.input_script.empty())
        out.push_back("--input=" + c.input_script);
    if (!c.sound_log.empty())
        out.push_back("--sound-log=" + c.sound_log);
    return out;
}

bool same(const gm::DeterministicConfig& a, const gm::DeterministicConfig& b) {
    return a.room == b.room && a.frames == b.frames && a.step_us == b.step_us && a.seed == b.seed &&
           a.input_script == b.input_script && a.capture == b.capture && a.output_dir == b.output_dir &&
           a.sound_log == b.sound_log && a.width == b.width && a.height == b.height;
}

// The configuration the arguments give; none for --help and --version, whose
// answer must not be empty, or without --deterministic.
std::optional<gm::DeterministicConfig> read(const std::vector<std::string>& arguments) {
    gm::CommandLine line("fuzz", "", "The deterministic mode's options under a fuzzer.");
    gm::deterministic_options(line);
    std::string answer;
    const std::optional<gm::CommandLineValues> values = line.read(arguments, answer);
    if (!values) {
        if (answer.empty())
            std::abort();
        return std::nullopt;
    }
    return gm::deterministic_config_from(*values);
}

bool within_bounds(const gm::DeterministicConfig& c) {
    if (c.frames < 1 || c.step_us < 1 || c.step_us > gm::deterministic_step_us_max(c.frames) || c.room < 0)
        return false;
    for (const std::int64_t frame : c.capture)
        if (frame < 0 || frame >= c.frames)
            return false;
    if (c.width < 1 || c.height < 1 || c.width > gm::deterministic_side_max || c.height > gm::deterministic_side_max ||
        std::int64_t(c.width) * c.height > gm::deterministic_pixels_max)
        return false;
    std::error_code error;
    if (!c.input_script.empty() && fs::file_size(c.input_script, error) > gm::input_script_bytes_max)
        return false;
    return fs::path(c.output_dir).is_absolute() && fs::is_directory(c.output_dir, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        // every name an input gives stays inside the scratch folder
        if (data[i] == '/' || (data[i] == '.' && i + 1 < size && data[i + 1] == '.'))
            return 0;
        if (data[i] == '\n')
            arguments.emplace_back();
        else
            arguments.back().push_back(char(data[i]));
    }
    const InScratch in_scratch;
    std::optional<gm::DeterministicConfig> config;
    try {
        config = read(arguments);
    } catch (const gm::CommandLineError&) {
        return 0;
    }
    if (config) {
        if (!within_bounds(*config))
            std::abort();
        std::optional<gm::DeterministicConfig> again;
        try {
            again = read(arguments_of(*config));
        } catch (const gm::CommandLineError&) {
            std::abort();
        }
        if (!again || !same(*config, *again))
            std::abort();
    }
    return 0;
}
